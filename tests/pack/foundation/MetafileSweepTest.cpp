// Metafiles the platform recorded, damaged at every byte place and cut to
// every length, through a text's picture: each is refused by the walk over
// its records (no size, nothing drawn) or loads and draws into a real
// bitmap without harm, within a cost bound. A plain Windows metafile, which
// the platform's picture code does not read here, goes to the platform's
// metafile player instead.
//
// The suite runs a seeded sample of each form. The whole sweep:
//   TAVELIN_METAFILE_SWEEP=full         every damage of every form
//   TAVELIN_METAFILE_SWEEP=full:2/4     the second of four parts of it
//   TAVELIN_METAFILE_SWEEP=sample:500+7 500 of each form from seed 7
// with ",tell" added, each damage the walk lets through is named before it
// is played, for one that takes the process down; with ",bounds" a damage
// over the cost bound fails the run (otherwise it is counted); ",only=WMF"
// sweeps the forms whose names hold "WMF".
#include <gtest/gtest.h>

#include "ByteSweep.h"
#include "MetafileCheck.h"
#include "MetafileForms.h"
#include "PictureContainer.h"
#include "StreamBytes.h"
#include "TestSupport.h"
#include "ThreadTime.h"
#include <algorithm>
#include <cstdlib>
#include <cstring>

using namespace metafileforms;

namespace {

struct TSweepRun {
    bool Full = false;
    std::size_t Part = 1, Parts = 1;
    std::size_t Sample = 60;
    uint64_t Seed = 1;
    bool Tell = false;
    bool Bounds = false;
    std::string Only; // the forms whose names hold it
};

TSweepRun AskedRun()
{
    TSweepRun run;
    const char* asked = std::getenv("TAVELIN_METAFILE_SWEEP");
    if (!asked)
        return run;
    const std::string text = asked;
    run.Tell = text.find(",tell") != std::string::npos;
    run.Bounds = text.find(",bounds") != std::string::npos;
    if (const std::size_t at = text.find(",only="); at != std::string::npos)
        run.Only = text.substr(at + 6, text.find(',', at + 6) - (at + 6));
    unsigned long long a = 0, b = 0;
    if (text.rfind("full", 0) == 0) {
        run.Full = true;
        if (std::sscanf(text.c_str(), "full:%llu/%llu", &a, &b) == 2 && a >= 1 && a <= b) {
            run.Part = a;
            run.Parts = b;
        }
    } else if (std::sscanf(text.c_str(), "sample:%llu+%llu", &a, &b) >= 1) {
        run.Sample = a;
        run.Seed = b ? b : 1;
    }
    return run;
}

uint64_t NextRandom(uint64_t& State)
{
    uint64_t z = (State += 0x9E3779B97F4A7C15ull);
    z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
    z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
    return z ^ (z >> 31);
}

constexpr int Side = 48;

int PaintedPixels(TBitmap* Canvas)
{
    int painted = 0;
    for (int y = 0; y < Side; ++y)
        for (int x = 0; x < Side; ++x)
            painted += Canvas->GetCanvas()->GetPixels(x, y) != clFuchsia;
    return painted;
}

// Plays a plain Windows metafile with the platform's player on a 32-bit
// bitmap: the program's picture code hands such files to the platform,
// which here does not read them itself.
int PlayedPixels(const std::string& Bytes, TBitmap* Canvas)
{
    const TMetaFileHandle metafile(
        SetMetaFileBitsEx(static_cast<UINT>(Bytes.size()), reinterpret_cast<const BYTE*>(Bytes.data())));
    if (!metafile)
        return 0;
    const TSavedDC saved(Canvas->GetCanvas()->GetHandle());
    SetMapMode(Canvas->GetCanvas()->GetHandle(), MM_ANISOTROPIC);
    SetViewportExtEx(Canvas->GetCanvas()->GetHandle(), Side, Side, nullptr);
    PlayMetaFile(Canvas->GetCanvas()->GetHandle(), metafile.Get());
    return PaintedPixels(Canvas);
}

struct TForm {
    std::string What;
    std::string Bytes;
    std::size_t Align; // where fields lie: 4 bytes in enhanced records, words in Windows ones
    bool Plain;        // a Windows metafile without its placeable header
};

std::vector<TForm> Forms()
{
    std::vector<TForm> forms;
    for (const TDrawn what : AllDrawn) {
        forms.push_back({std::string("EMF ") + NameOf(what), RecordedEmf(what), 4, false});
        forms.push_back({std::string("placeable WMF ") + NameOf(what), RecordedWmf(what, true), 2, false});
        forms.push_back({std::string("WMF ") + NameOf(what), RecordedWmf(what, false), 2, true});
    }
    // The extended form, made here by hand: the picture code plays its own records.
    forms.push_back({"EMF+ rectangles", EmfPlusFile(EmfPlusRedRectangle() + EmfPlusRedRectangle()), 4, false});
    return forms;
}

struct TTally {
    std::size_t Refused = 0, Drawn = 0, Undrawn = 0, OverBound = 0;
    double MostSeconds = 0;
    std::string Costliest;
};

// One damage through the program's road; what the walk refused must leave
// the picture empty and draw nothing.
void Try(const TForm& Form, const bytesweep::TDamage& Damage, const TSweepRun& Run, TBitmap* Canvas, TTally& Tally,
         bool CountObjects = true)
{
    const bool intact = MetafileIntact(Damage.Bytes.data(), Damage.Bytes.size());
    if (Run.Tell && intact) {
        std::fprintf(stderr, "%s, %s\n", Form.What.c_str(), Damage.What.c_str());
        std::fflush(stderr);
    }
    Canvas->GetCanvas()->GetBrush()->SetColor(clFuchsia);
    Canvas->GetCanvas()->FillRect(TRect(0, 0, Side, Side));
    const DWORD objects = testing_support::GdiObjectCount();
    const double start = ThreadSeconds();
    int painted = 0;
    int width = 0;
    if (Form.Plain) {
        if (intact)
            painted = PlayedPixels(Damage.Bytes, Canvas);
    } else {
        TOwned<THTMLPicture> picture(New<THTMLPicture>());
        picture->LoadFromStream(testing_support::StreamOf(Damage.Bytes).get());
        width = picture->GetWidth();
        Canvas->GetCanvas()->StretchDraw(TRect(0, 0, Side, Side), picture.get());
        painted = PaintedPixels(Canvas);
    }
    const double seconds = ThreadSeconds() - start;
    // What a play makes it lets go: a file played at every paint must not
    // leave objects behind.
    if (CountObjects)
        EXPECT_EQ(testing_support::GdiObjectCount(), objects) << Form.What << ", " << Damage.What;
    if (!intact) {
        ++Tally.Refused;
        EXPECT_EQ(width, 0) << Form.What << ", " << Damage.What;
        EXPECT_EQ(painted, 0) << Form.What << ", " << Damage.What;
    } else {
        ++(painted ? Tally.Drawn : Tally.Undrawn);
    }
    // The fuzzer's bound: a floor for a load's fixed cost and 2 us a byte.
    // Shapes of huge sizes cost the platform's drawing their size at every
    // paint; they are counted, and fail the run only when asked.
    if (seconds >= 0.5 + 2e-6 * static_cast<double>(Damage.Bytes.size())) {
        ++Tally.OverBound;
        std::printf("over the cost bound (%.3f s): %s, %s\n", seconds, Form.What.c_str(), Damage.What.c_str());
        EXPECT_FALSE(Run.Bounds) << Form.What << ", " << Damage.What;
    }
    if (seconds > Tally.MostSeconds) {
        Tally.MostSeconds = seconds;
        Tally.Costliest = Form.What + ", " + Damage.What;
    }
}

} // namespace

// Each form as the platform recorded it is whole, loads and draws.
TEST(MetafileSweep, TheRecordedFormsLoadAndDraw)
{
    TOwned<TBitmap> canvas(New<TBitmap>(Side, Side));
    for (const TForm& form : Forms()) {
        SCOPED_TRACE(form.What);
        EXPECT_TRUE(MetafileIntact(form.Bytes.data(), form.Bytes.size()));
        TTally tally;
        Try(form, {form.Bytes, "as recorded"}, TSweepRun{}, canvas.get(), tally, false);
        // Taken; what the platform's player draws of each kind here varies
        // (regions through the picture code draw nothing).
        EXPECT_EQ(tally.Drawn + tally.Undrawn, 1u);
        if (form.What.find("shapes") != std::string::npos)
            EXPECT_EQ(tally.Drawn, 1u);
        if (!form.Plain) {
            TOwned<THTMLPicture> picture(New<THTMLPicture>());
            picture->LoadFromStream(testing_support::StreamOf(form.Bytes).get());
            EXPECT_GT(picture->GetWidth(), 0);
        }
    }
}

// Damage at every byte place and every cut: refused by the walk, or
// loaded and drawn without harm.
TEST(MetafileSweep, EveryDamageIsRefusedOrDrawnWithoutHarm)
{
    const TSweepRun run = AskedRun();
    TOwned<TBitmap> canvas(New<TBitmap>(Side, Side));
    TTally all;
    std::size_t tried = 0;
    for (const TForm& form : Forms()) {
        if (form.What.find(run.Only) == std::string::npos)
            continue;
        const bytesweep::TByteSweep sweep(form.Bytes, form.Align);
        TTally tally;
        TTally first; // the platform's first use of a form keeps what it reuses
        Try(form, {form.Bytes, "as recorded"}, run, canvas.get(), first, false);
        if (run.Full) {
            const std::size_t first = sweep.Count() * (run.Part - 1) / run.Parts;
            const std::size_t last = sweep.Count() * run.Part / run.Parts;
            for (std::size_t i = first; i < last && !HasFatalFailure(); ++i)
                Try(form, sweep[i], run, canvas.get(), tally);
            tried += last - first;
        } else {
            uint64_t state = run.Seed;
            for (std::size_t n = 0; n < run.Sample; ++n)
                Try(form, sweep[NextRandom(state) % sweep.Count()], run, canvas.get(), tally);
            tried += run.Sample;
            // The sample reaches both sides of the walk.
            EXPECT_GT(tally.Refused, 0u) << form.What;
            EXPECT_GT(tally.Drawn + tally.Undrawn, 0u) << form.What;
        }
        if (run.Full || std::getenv("TAVELIN_METAFILE_SWEEP"))
            std::printf("%s: %zu damages, %zu refused, %zu drawn, %zu taken but drawing nothing, %zu over the "
                        "cost bound, most %.3f s\n",
                        form.What.c_str(), sweep.Count(), tally.Refused, tally.Drawn, tally.Undrawn, tally.OverBound,
                        tally.MostSeconds);
        all.Refused += tally.Refused;
        all.OverBound += tally.OverBound;
        if (tally.MostSeconds > all.MostSeconds) {
            all.MostSeconds = tally.MostSeconds;
            all.Costliest = tally.Costliest;
        }
    }
    std::printf("%zu damages tried, %zu refused, %zu over the cost bound; costliest %.3f s (%s)\n", tried,
                all.Refused, all.OverBound, all.MostSeconds, all.Costliest.c_str());
}

// Every byte place of every record that carries or copies a bitmap, in the
// recorded files of bitmaps, brushes and pens, set to 0, 1, 0x7F, 0x80,
// 0xFF and one more: the player follows these records' headers, offsets,
// bounds, source rectangles and transforms. The suite tries one place in 16
// at one of the values, by seed; TAVELIN_METAFILE_SWEEP=records sets every
// place to every value.
TEST(MetafileSweep, EveryByteOfABitmapRecordIsRefusedOrDrawnWithoutHarm)
{
    const char* asked = std::getenv("TAVELIN_METAFILE_SWEEP");
    const bool whole = asked && std::strstr(asked, "records");
    const TSweepRun run = AskedRun();
    constexpr uint32_t bitmapRecords[] = {76, 77, 78, 79, 80, 81, 93, 94, 95, 114, 116};
    TOwned<TBitmap> canvas(New<TBitmap>(Side, Side));
    uint64_t state = run.Seed;
    std::size_t places = 0;
    TTally tally;
    for (const TDrawn what : {TDrawn::Bitmaps, TDrawn::Brushes, TDrawn::Pens}) {
        const TForm form{std::string("EMF ") + NameOf(what), RecordedEmf(what), 4, false};
        TTally first;
        Try(form, {form.Bytes, "as recorded"}, run, canvas.get(), first, false);
        for (std::size_t at = 0; at + 8 <= form.Bytes.size();) {
            uint32_t type = 0, size = 0;
            std::memcpy(&type, form.Bytes.data() + at, 4);
            std::memcpy(&size, form.Bytes.data() + at + 4, 4);
            if (size < 8 || size > form.Bytes.size() - at)
                break;
            if (std::find(std::begin(bitmapRecords), std::end(bitmapRecords), type) != std::end(bitmapRecords))
                for (std::size_t place = at; place < at + size && !HasFatalFailure(); ++place) {
                    ++places;
                    const auto old = static_cast<uint8_t>(form.Bytes[place]);
                    const uint8_t values[] = {0, 1, 0x7F, 0x80, 0xFF, uint8_t(old + 1)};
                    // The suite tries one place in 16, at one value, by seed.
                    const bool sampled = NextRandom(state) % 16 == 0;
                    const std::size_t picked = NextRandom(state) % std::size(values);
                    for (std::size_t v = 0; v < std::size(values); ++v) {
                        if (!whole && (!sampled || v != picked))
                            continue;
                        bytesweep::TDamage damage{form.Bytes, {}};
                        damage.Bytes[place] = static_cast<char>(values[v]);
                        char named[64];
                        std::snprintf(named, sizeof named, "record %u, byte %zu: %02X -> %02X", type, place, old,
                                      values[v]);
                        damage.What = named;
                        Try(form, damage, run, canvas.get(), tally);
                    }
                }
            at += size;
        }
    }
    EXPECT_GT(places, 1000u);
    EXPECT_GT(tally.Refused, 0u);
    EXPECT_GT(tally.Drawn, 0u);
    std::printf("%zu byte places of bitmap records: %zu refused, %zu drawn, %zu taken but drawing nothing, %zu over "
                "the cost bound, most %.3f s\n",
                places, tally.Refused, tally.Drawn, tally.Undrawn, tally.OverBound, tally.MostSeconds);
}

// The bytes the sweep found: a skew copy's bounds, which the player fills on
// its source device, with its left edge at 2^24 + 108, and a copy's source
// height at 2^24 + 4, which the player stretched for seconds and then wrote
// through a null address.
TEST(MetafileSweep, ACopysSourceFillIsHeldToTheExtent)
{
    TOwned<TBitmap> canvas(New<TBitmap>(Side, Side));
    const TForm form{"EMF bitmaps", RecordedEmf(TDrawn::Bitmaps), 4, false};
    for (std::size_t at = 0; at + 8 <= form.Bytes.size();) {
        uint32_t type = 0, size = 0;
        std::memcpy(&type, form.Bytes.data() + at, 4);
        std::memcpy(&size, form.Bytes.data() + at + 4, 4);
        ASSERT_GE(size, 8u);
        // Where each copy states its source rectangle's height.
        const struct {
            uint32_t Type;
            std::size_t SourceHeight;
        } sources[] = {{77, 104}, {79, 60}, {80, 44}, {81, 44}, {114, 104}, {116, 104}};
        for (const auto& source : sources)
            if (source.Type == type) {
                bytesweep::TDamage damage{form.Bytes,
                                          "the source height of record " + std::to_string(type) + " at 2^24"};
                damage.Bytes[at + source.SourceHeight + 3] = 1;
                EXPECT_FALSE(MetafileIntact(damage.Bytes.data(), damage.Bytes.size())) << damage.What;
                TTally tally;
                Try(form, damage, TSweepRun{}, canvas.get(), tally);
            }
        if (type == 78 || type == 79) {
            for (const std::size_t edge : {8, 12, 16, 20}) {
                bytesweep::TDamage damage{form.Bytes, "an edge of record " + std::to_string(type) + " at 2^24"};
                damage.Bytes[at + edge + 3] = 1;
                EXPECT_FALSE(MetafileIntact(damage.Bytes.data(), damage.Bytes.size())) << damage.What;
                TTally tally;
                Try(form, damage, TSweepRun{}, canvas.get(), tally);
            }
        }
        at += size;
    }
}
