// Metafile mutants: the platform's recordings of every kind the walk knows
// (enhanced, placeable and plain Windows metafiles, and the extended form in
// comments, alone and beside the file's own records), with records
// inserted, cut and resized, and their fields, coordinates and the headers'
// extents set to extremes. Each is loaded as a text's picture and drawn at
// two sizes: nothing ends the process, no draw costs more than the bound,
// and what the walk refuses is refused at the load and draws nothing. The
// recordings themselves draw as the platform plays them.
//
// The suite runs a short seeded run. A long one:
//   TAVELIN_METAFILE_MUTANTS=5000      5,000 mutants from a fresh seed
//   TAVELIN_METAFILE_MUTANTS=5000+7    5,000 from seed 7
// with ",tell" added, each mutant the walk lets through is named before it
// is drawn, for one that takes the process down.
#include <gtest/gtest.h>

#include "AdvGDIP.h"
#include "MetafileCheck.h"
#include "MetafileForms.h"
#include "PictureContainer.h"
#include "StreamBytes.h"
#include "TestSupport.h"
#include "ThreadTime.h"
#include <chrono>
#include <cstdlib>
#include <cstring>

using namespace metafileforms;

namespace {

uint64_t NextRandom(uint64_t& State)
{
    uint64_t z = (State += 0x9E3779B97F4A7C15ull);
    z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
    z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
    return z ^ (z >> 31);
}

void Set16(std::string& s, std::size_t at, uint32_t v)
{
    s[at] = static_cast<char>(v & 0xFF);
    s[at + 1] = static_cast<char>((v >> 8) & 0xFF);
}

uint32_t FloatBits(float v)
{
    uint32_t bits = 0;
    std::memcpy(&bits, &v, 4);
    return bits;
}

// Values that mislead a reader of coordinates, sizes and counts.
const uint32_t Extremes32[] = {0, 1, 0xFFFFFFFF, 0x7FFFFFFF, 0x80000000, 1000000, static_cast<uint32_t>(-1000000),
                               30000000, static_cast<uint32_t>(-30000000), 0x40000000, 872436480, 32767,
                               0xFFFF8000, 8000, FloatBits(1e30f), FloatBits(-1e30f), 0x7FC00000, 0x7F800000,
                               FloatBits(1e-30f), FloatBits(1000.0f)};
const uint32_t Extremes16[] = {0, 1, 0xFFFF, 0x7FFF, 0x8000, 8000, 0xE0C0, 30000, 1000};

enum class TFamily { Enhanced, Placeable, Plain };

// A metafile as its header and its records, end record last.
struct TModel {
    TFamily Family;
    std::string Head; // an enhanced header; a placeable header and the Windows header
    std::vector<std::string> Records;

    static TModel Of(TFamily Family, const std::string& Bytes)
    {
        TModel m{Family, {}, {}};
        if (Family == TFamily::Enhanced) {
            const std::vector<TPlace> places = EmfRecords(Bytes);
            m.Head = Bytes.substr(0, places.front().Size);
            for (std::size_t i = 1; i < places.size(); ++i)
                m.Records.push_back(Bytes.substr(places[i].At, places[i].Size));
        } else {
            const std::size_t base = Family == TFamily::Placeable ? 22 : 0;
            m.Head = Bytes.substr(0, base + 18);
            for (const TPlace& p : WmfRecords(Bytes, base))
                m.Records.push_back(Bytes.substr(p.At, p.Size));
        }
        return m;
    }

    // The bytes, the header's sizes and counts made to agree when asked.
    std::string Bytes(bool Agree) const
    {
        std::string body;
        uint32_t largest = 3;
        for (const std::string& r : Records) {
            body += r;
            largest = std::max<uint32_t>(largest, static_cast<uint32_t>(r.size() / 2));
        }
        std::string head = Head;
        if (Agree && Family == TFamily::Enhanced && head.size() >= 56) {
            Set32(head, 48, static_cast<uint32_t>(head.size() + body.size()));
            Set32(head, 52, static_cast<uint32_t>(1 + Records.size()));
        } else if (Agree && head.size() >= 18) {
            const std::size_t base = head.size() - 18;
            Set32(head, base + 6, static_cast<uint32_t>((18 + body.size()) / 2));
            Set32(head, base + 12, largest);
        }
        return head + body;
    }
};

// The extended form's records of several checked kinds, and a solid brush
// and plain pen object.
std::string ExtendedRecords()
{
    std::string brush;
    Put(brush, 0xDBC01002);
    Put(brush, 0);
    Put(brush, 0xFF0000FF);
    std::string pen;
    for (const uint32_t v : {0xDBC01002u, 0u, 0u, 2u, FloatBits(2.0f)})
        Put(pen, v);
    pen += brush;
    std::string ellipse;
    for (const float v : {4.0f, 4.0f, 30.0f, 20.0f})
        Put(ellipse, FloatBits(v));
    std::string lines;
    Put(lines, 3);
    for (const float v : {1.0f, 1.0f, 40.0f, 30.0f, 10.0f, 50.0f})
        Put(lines, FloatBits(v));
    std::string index;
    Put(index, 1);
    return EmfPlusRecord(0x4008, 0x0100, brush) + EmfPlusRecord(0x4008, 0x0201, pen) +
           EmfPlusRecord(0x4025, 0, index) + EmfPlusRedRectangle() + EmfPlusRecord(0x400F, 0x0001, ellipse) +
           EmfPlusRecord(0x400D, 0x0001, lines) + EmfPlusRecord(0x4026, 0, index);
}

// A recorded file with the extended form's comments after its header: its
// picture in both forms.
std::string BothForms(const std::string& Recorded)
{
    TModel m = TModel::Of(TFamily::Enhanced, Recorded);
    m.Records.insert(m.Records.begin(), {EmfPlusComment(EmfPlusHeader(1)), EmfPlusComment(ExtendedRecords())});
    m.Records.insert(m.Records.end() - 1, EmfPlusComment(EmfPlusEnd()));
    return m.Bytes(true);
}

struct TSeed {
    std::string What;
    TFamily Family;
    std::string Bytes;
};

std::vector<TSeed> Seeds()
{
    std::vector<TSeed> seeds;
    for (const TDrawn what : AllDrawn) {
        seeds.push_back({std::string("EMF ") + NameOf(what), TFamily::Enhanced, RecordedEmf(what)});
        seeds.push_back({std::string("placeable WMF ") + NameOf(what), TFamily::Placeable, RecordedWmf(what, true)});
        seeds.push_back({std::string("WMF ") + NameOf(what), TFamily::Plain, RecordedWmf(what, false)});
    }
    seeds.push_back({"EMF of both forms", TFamily::Enhanced, BothForms(RecordedEmf(TDrawn::Shapes))});
    seeds.push_back({"EMF of the extended form", TFamily::Enhanced, EmfPlusFile(ExtendedRecords())});
    return seeds;
}

// One mutant: a seed and the changes made to it, named.
struct TMutant {
    std::string What;
    TFamily Family;
    std::string Bytes;
};

TMutant Mutate(const std::vector<TSeed>& Seeds, uint64_t& State)
{
    const TSeed& seed = Seeds[NextRandom(State) % Seeds.size()];
    TModel m = TModel::Of(seed.Family, seed.Bytes);
    const bool enhanced = seed.Family == TFamily::Enhanced;
    std::string what = seed.What;
    char step[160];
    const auto pick = [&](std::size_t n) { return n ? static_cast<std::size_t>(NextRandom(State) % n) : 0; };
    const auto extreme = [&] {
        return enhanced ? Extremes32[pick(std::size(Extremes32))] : Extremes16[pick(std::size(Extremes16))];
    };
    const std::size_t changes = 1 + pick(3);
    for (std::size_t c = 0; c < changes && !m.Records.empty(); ++c) {
        const std::size_t last = m.Records.size() - 1; // the end record stays last
        const std::size_t at = pick(last + (last == 0));
        switch (pick(6)) {
        case 0: { // a record of another recording of the family inserted
            const TSeed& other = Seeds[pick(Seeds.size())];
            if (other.Family == TFamily::Enhanced) {
                if (!enhanced)
                    break;
            } else if (enhanced) {
                break;
            }
            const TModel donor = TModel::Of(other.Family, other.Bytes);
            if (donor.Records.size() < 2)
                break;
            const std::size_t from = pick(donor.Records.size() - 1);
            m.Records.insert(m.Records.begin() + static_cast<std::ptrdiff_t>(at), donor.Records[from]);
            std::snprintf(step, sizeof step, "; record %zu of %s inserted at %zu", from, other.What.c_str(), at);
            what += step;
            break;
        }
        case 1:
            if (last == 0)
                break;
            m.Records.erase(m.Records.begin() + static_cast<std::ptrdiff_t>(at));
            std::snprintf(step, sizeof step, "; record %zu cut", at);
            what += step;
            break;
        case 2: { // a record made longer or shorter, its size stating so or not
            std::string& r = m.Records[at];
            const std::size_t unit = enhanced ? 4 : 2;
            const bool longer = pick(2);
            const std::size_t by = unit * (1 + pick(4));
            if (longer)
                r.append(by, '\0');
            else if (r.size() > by + 4)
                r.resize(r.size() - by);
            const bool stated = pick(4) != 0;
            if (stated)
                enhanced ? Set32(r, 4, static_cast<uint32_t>(r.size())) : Set32(r, 0, static_cast<uint32_t>(r.size() / 2));
            std::snprintf(step, sizeof step, "; record %zu %s by %zu bytes%s", at, longer ? "longer" : "shorter", by,
                          stated ? "" : ", its size as before");
            what += step;
            break;
        }
        case 3: { // a field of a record set to an extreme
            std::string& r = m.Records[at];
            const std::size_t first = enhanced ? 8 : 6, unit = enhanced ? 4 : 2;
            if (r.size() < first + unit)
                break;
            const std::size_t field = first + unit * pick((r.size() - first) / unit);
            const uint32_t value = extreme();
            enhanced ? Set32(r, field, value) : Set16(r, field, value);
            std::snprintf(step, sizeof step, "; record %zu at %zu set to %08X", at, field, value);
            what += step;
            break;
        }
        case 4: { // the header's extents: bounds, frame, device, millimetres, micrometres; placeable bounds
            const std::size_t base = seed.Family == TFamily::Placeable ? 6 : 0;
            if (seed.Family == TFamily::Plain)
                break;
            const std::size_t field = enhanced ? 8 + 4 * pick(8) : base + 2 * pick(5);
            const std::size_t extra = enhanced ? 72 + 4 * pick(4) : field;
            const std::size_t place = enhanced && pick(2) ? extra : field;
            const uint32_t value = extreme();
            enhanced ? Set32(m.Head, place, value) : Set16(m.Head, place, value);
            std::snprintf(step, sizeof step, "; header at %zu set to %08X", place, value);
            what += step;
            break;
        }
        case 5: { // inside a comment of the extended form: a field, or a record of any kind and a short length
            if (!enhanced)
                break;
            std::vector<std::size_t> comments;
            for (std::size_t i = 0; i < m.Records.size(); ++i)
                if (m.Records[i].size() >= 16 && At32(m.Records[i], 0) == 70 && m.Records[i].compare(12, 4, "EMF+") == 0)
                    comments.push_back(i);
            if (comments.empty())
                break;
            std::string& r = m.Records[comments[pick(comments.size())]];
            if (pick(2)) {
                const std::size_t field = 16 + 2 * pick((r.size() - 16) / 2);
                const uint32_t value = pick(2) ? Extremes16[pick(std::size(Extremes16))] : Extremes32[pick(std::size(Extremes32))];
                if (field + 4 <= r.size())
                    Set32(r, field, value);
                std::snprintf(step, sizeof step, "; extended field at %zu set to %08X", field, value);
            } else {
                const uint32_t type = 0x4000 + static_cast<uint32_t>(pick(0x40));
                std::string data(4 * pick(10), '\0');
                for (std::size_t i = 0; i + 4 <= data.size(); i += 4)
                    Set32(data, i, pick(3) ? static_cast<uint32_t>(pick(8)) : Extremes32[pick(std::size(Extremes32))]);
                const std::string record = EmfPlusRecord(type, static_cast<uint32_t>(pick(0x10000)), data);
                r.insert(16, record);
                Set32(r, 4, static_cast<uint32_t>(r.size()));
                Set32(r, 8, At32(r, 8) + static_cast<uint32_t>(record.size()));
                std::snprintf(step, sizeof step, "; extended record %04X of %zu bytes inserted", type, data.size());
            }
            what += step;
            break;
        }
        }
    }
    const bool agree = pick(8) != 0;
    return {what + (agree ? "" : "; header as before"), seed.Family, m.Bytes(agree)};
}

constexpr int Sides[][2] = {{48, 48}, {200, 130}};

int PaintedPixels(TBitmap* Canvas, int Width, int Height)
{
    int painted = 0;
    for (int y = 0; y < Height; ++y)
        for (int x = 0; x < Width; ++x)
            painted += Canvas->GetCanvas()->GetPixels(x, y) != clFuchsia;
    return painted;
}

void Clear(TBitmap* Canvas)
{
    Canvas->GetCanvas()->GetBrush()->SetColor(clFuchsia);
    Canvas->GetCanvas()->GetBrush()->SetStyle(bsSolid);
    Canvas->GetCanvas()->FillRect(TRect(0, 0, 200, 130));
}

// A plain Windows metafile played by the platform's player on the canvas at
// Width x Height, as its callers play it: the program's picture code does
// not read such files.
void PlayPlain(const std::string& Bytes, TBitmap* Canvas, int Width, int Height)
{
    const TMetaFileHandle metafile(
        SetMetaFileBitsEx(static_cast<UINT>(Bytes.size()), reinterpret_cast<const BYTE*>(Bytes.data())));
    if (!metafile)
        return;
    const HDC dc = Canvas->GetCanvas()->GetHandle();
    const TSavedDC saved(dc);
    SetMapMode(dc, MM_ANISOTROPIC);
    SetViewportExtEx(dc, Width, Height, nullptr);
    PlayMetaFile(dc, metafile.Get());
}

struct TTally {
    std::size_t Refused = 0, Drawn = 0, Undrawn = 0;
    double MostSeconds = 0;
    std::string Costliest;
};

// One mutant through the program's road; what the walk refuses must be
// refused at the load and draw nothing.
void Try(const TMutant& Mutant, bool Tell, TBitmap* Canvas, TTally& Tally, bool CountObjects = true)
{
    const bool intact = MetafileIntact(Mutant.Bytes.data(), Mutant.Bytes.size());
    if (Tell && intact) {
        std::fprintf(stderr, "%s\n", Mutant.What.c_str());
        std::fflush(stderr);
    }
    const DWORD objects = testing_support::GdiObjectCount();
    // The fuzzers' bound: a floor for a load's fixed cost and 2 us a byte, for
    // the load and each draw.
    const double bound = 0.5 + 2e-6 * static_cast<double>(Mutant.Bytes.size());
    int painted = 0;
    {
        TOwned<THTMLPicture> picture;
        double seconds = ThreadSeconds();
        if (Mutant.Family != TFamily::Plain) {
            picture.reset(New<THTMLPicture>());
            picture->LoadFromStream(testing_support::StreamOf(Mutant.Bytes).get());
            if (!intact) {
                EXPECT_EQ(picture->GetWidth(), 0) << Mutant.What;
                EXPECT_EQ(picture->GetHeight(), 0) << Mutant.What;
            }
        }
        for (const auto& side : Sides) {
            Clear(Canvas);
            if (picture)
                Canvas->GetCanvas()->StretchDraw(TRect(0, 0, side[0], side[1]), picture.get());
            else if (intact)
                PlayPlain(Mutant.Bytes, Canvas, side[0], side[1]);
            painted += PaintedPixels(Canvas, side[0], side[1]);
            seconds = ThreadSeconds() - seconds;
            EXPECT_LT(seconds, bound) << Mutant.What;
            if (seconds > Tally.MostSeconds) {
                Tally.MostSeconds = seconds;
                Tally.Costliest = Mutant.What;
            }
            seconds = ThreadSeconds();
        }
    }
    // What a play makes it lets go.
    if (CountObjects) {
        EXPECT_EQ(testing_support::GdiObjectCount(), objects) << Mutant.What;
    }
    if (!intact) {
        ++Tally.Refused;
        EXPECT_EQ(painted, 0) << Mutant.What;
    } else {
        ++(painted ? Tally.Drawn : Tally.Undrawn);
    }
}

// The platform's first use of each form keeps what it reuses after.
void WarmUp(TBitmap* Canvas)
{
    TTally ignored;
    for (const TSeed& seed : Seeds())
        Try({seed.What, seed.Family, seed.Bytes}, false, Canvas, ignored, false);
}

} // namespace

// The recordings of every kind draw through a text's picture as the
// platform's own player draws them, within a few levels of a colour: the
// walk lets each through whole.
TEST(MetafileMutants, RecordingsDrawAsThePlatformPlaysThem)
{
    TOwned<TBitmap> ours(New<TBitmap>(200, 130)), platform(New<TBitmap>(200, 130));
    for (const TSeed& seed : Seeds()) {
        SCOPED_TRACE(seed.What);
        const std::vector<unsigned char> playable = PlayableMetafile(seed.Bytes.data(), seed.Bytes.size());
        if (seed.Family == TFamily::Plain) {
            EXPECT_TRUE(MetafileIntact(seed.Bytes.data(), seed.Bytes.size()));
            continue;
        }
        EXPECT_EQ(std::string(playable.begin(), playable.end()), seed.Bytes);
        // Regions invert what lies below, which a kept playing does not show.
        if (seed.What.find("regions") != std::string::npos)
            continue;
        for (const auto& side : Sides) {
            for (TBitmap* canvas : {ours.get(), platform.get()}) {
                canvas->GetCanvas()->GetBrush()->SetColor(clWhite);
                canvas->GetCanvas()->FillRect(TRect(0, 0, 200, 130));
            }
            TOwned<THTMLPicture> picture(New<THTMLPicture>());
            picture->LoadFromStream(testing_support::StreamOf(seed.Bytes).get());
            ASSERT_GT(picture->GetWidth(), 0);
            ours->GetCanvas()->StretchDraw(TRect(0, 0, side[0], side[1]), picture.get());
            {
                const TGPDecodedImage image(seed.Bytes.data(), seed.Bytes.size());
                ASSERT_NE(image.Image(), nullptr);
                TGPGraphics graphics(platform->GetCanvas()->GetHandle());
                graphics.DrawImageRect(image.Image(), 0, 0, side[0], side[1]);
            }
            GdiFlush();
            int differing = 0, painted = 0, most = 0;
            for (int y = 0; y < side[1]; ++y)
                for (int x = 0; x < side[0]; ++x) {
                    const TColor a = ColorToRGB(ours->GetCanvas()->GetPixels(x, y));
                    const TColor b = ColorToRGB(platform->GetCanvas()->GetPixels(x, y));
                    painted += b != clWhite;
                    int worst = 0;
                    for (int shift = 0; shift < 24; shift += 8)
                        worst = std::max(worst, std::abs(int((a >> shift) & 0xFF) - int((b >> shift) & 0xFF)));
                    differing += worst > 8;
                    most = std::max(most, worst);
                }
            EXPECT_GT(painted, 0) << side[0];
            // The hand-made files of the extended form are no recording: here
            // the platform's own play of them differs from one play to the
            // next (the red rectangle drawn blue where a play onto a fresh
            // bitmap draws it red), so only their drawing is asked.
            if (seed.What.find("extended") == std::string::npos && seed.What.find("both") == std::string::npos)
                EXPECT_EQ(differing, 0) << side[0] << ", most " << most;
        }
    }
}

// Every kind of extended record the player may meet, of every short
// length, in a file of both forms and in one of the extended form alone:
// played only when checked, else from the file's own records or refused.
TEST(MetafileMutants, EveryExtendedKindOfEveryShortLength)
{
    TOwned<TBitmap> canvas(New<TBitmap>(200, 130));
    WarmUp(canvas.get());
    TTally tally;
    for (uint32_t type = 0x4000; type <= 0x4040; ++type)
        for (std::size_t length = 0; length <= 28; length += 4)
            for (const uint32_t flags : {0x0101u, 0x4000u})
                for (const bool both : {true, false}) {
                    std::string data(length, '\0');
                    for (std::size_t i = 0; i + 4 <= length; i += 4)
                        Set32(data, i, i < 8 ? 1 : FloatBits(10.0f));
                    const std::string records = EmfPlusRecord(type, flags, data);
                    std::string bytes =
                        both ? BothForms(RecordedEmf(TDrawn::Shapes)) : EmfPlusFile(records);
                    if (both) {
                        TModel m = TModel::Of(TFamily::Enhanced, bytes);
                        m.Records.insert(m.Records.begin() + 2, EmfPlusComment(records));
                        bytes = m.Bytes(true);
                    }
                    char what[96];
                    std::snprintf(what, sizeof what, "extended %04X, %zu bytes, flags %04X%s", type, length, flags,
                                  both ? ", both forms" : "");
                    Try({what, TFamily::Enhanced, bytes}, false, canvas.get(), tally);
                }
    EXPECT_GT(tally.Refused, 0u);
    EXPECT_GT(tally.Drawn, 0u);
}

// Mutants of every recording: a short seeded run, or a long one when asked.
TEST(MetafileMutants, MutantsAreRefusedAtTheLoadOrDrawnWithinTheBound)
{
    std::size_t count = 150;
    uint64_t seed = 140;
    bool tell = false;
    if (const char* asked = std::getenv("TAVELIN_METAFILE_MUTANTS")) {
        unsigned long long n = 0, s = 0;
        const int read = std::sscanf(asked, "%llu+%llu", &n, &s);
        if (read >= 1 && n > 0)
            count = n;
        seed = read == 2 ? s
                         : static_cast<uint64_t>(std::chrono::steady_clock::now().time_since_epoch().count());
        tell = std::strstr(asked, ",tell") != nullptr;
    }
    std::printf("%zu mutants from seed %llu\n", count, static_cast<unsigned long long>(seed));
    const std::vector<TSeed> seeds = Seeds();
    TOwned<TBitmap> canvas(New<TBitmap>(200, 130));
    WarmUp(canvas.get());
    TTally tally;
    uint64_t state = seed;
    for (std::size_t i = 0; i < count && !HasFailure(); ++i)
        Try(Mutate(seeds, state), tell, canvas.get(), tally);
    std::printf("%zu refused, %zu drawn, %zu taken but drawing nothing; costliest %.3f s (%s)\n", tally.Refused,
                tally.Drawn, tally.Undrawn, tally.MostSeconds, tally.Costliest.c_str());
    // The run reaches both sides of the walk.
    EXPECT_GT(tally.Refused, 0u);
    EXPECT_GT(tally.Drawn, 0u);
}
