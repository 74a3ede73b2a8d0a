// The walk over a metafile's records before the platform plays them: what
// the platform records is whole, what states more than its record holds is
// not, and whatever the walk lets through the platform plays without harm.
#include <gtest/gtest.h>
#include "MetafileCheck.h"
#include "MemorySupport.h"
#include "MetafileForms.h"
#include <cstring>
#include <set>
#include <functional>
#include "TestSupport.h"

using namespace metafileforms;

namespace {

bool Intact(const std::string& Bytes) { return MetafileIntact(Bytes.data(), Bytes.size()); }

// Plays Bytes on a memory bitmap, as the platform's picture code would.
[[maybe_unused]] void Play(const std::string& Bytes)
{
    const TMemoryDC dc;
    BITMAPINFO info{};
    info.bmiHeader = {sizeof(BITMAPINFOHEADER), 64, 64, 1, 32, BI_RGB, 0, 0, 0, 0, 0};
    void* pixels = nullptr;
    const TBitmapHandle bitmap(CreateDIBSection(dc.Get(), &info, DIB_RGB_COLORS, &pixels, nullptr, 0));
    const TSelectObject target(dc.Get(), bitmap.Get());
    const RECT all{0, 0, 64, 64};
    if (At32(Bytes, 0) == 1) {
        const TEnhMetaFileHandle metafile(
            SetEnhMetaFileBits(static_cast<UINT>(Bytes.size()), reinterpret_cast<const BYTE*>(Bytes.data())));
        if (metafile)
            PlayEnhMetaFile(dc.Get(), metafile.Get(), &all);
    } else {
        const std::size_t base = At32(Bytes, 0) == 0x9AC6CDD7 ? 22 : 0;
        const TMetaFileHandle metafile(SetMetaFileBitsEx(static_cast<UINT>(Bytes.size() - base),
                                                         reinterpret_cast<const BYTE*>(Bytes.data() + base)));
        if (metafile)
            PlayMetaFile(dc.Get(), metafile.Get());
    }
}

// An enhanced metafile of one copy from a 4 x 4 bitmap of 32 bits a pixel.
std::string RecordedCopyFrom4x4(const std::function<void(HDC, HDC)>& Copy)
{
    return RecordedEmfOf([&](HDC dc, bool) {
        const TMemoryDC memory;
        BITMAPINFO info{};
        info.bmiHeader = {sizeof(BITMAPINFOHEADER), 4, 4, 1, 32, BI_RGB, 0, 0, 0, 0, 0};
        void* pixels = nullptr;
        const TBitmapHandle bitmap(CreateDIBSection(memory.Get(), &info, DIB_RGB_COLORS, &pixels, nullptr, 0));
        const TSelectObject source(memory.Get(), bitmap.Get());
        Copy(dc, memory.Get());
    });
}

// Where the last record of Type starts; 0 when there is none.
std::size_t LastRecordOf(const std::string& Bytes, uint32_t Type)
{
    std::size_t record = 0;
    for (std::size_t at = 0; at + 8 <= Bytes.size() && At32(Bytes, at + 4) >= 8; at += At32(Bytes, at + 4))
        if (At32(Bytes, at) == Type)
            record = at;
    return record;
}

std::set<uint32_t> TypesOf(const std::vector<TPlace>& Places)
{
    std::set<uint32_t> types;
    for (const TPlace& p : Places)
        types.insert(p.Type);
    return types;
}

} // namespace

// What the platform records, every record kind that states counts or
// bitmaps among it, is whole; so is the smallest file.
TEST(MetafileCheck, WhatThePlatformRecordsIsWhole)
{
    const std::string emf = RecordedEmf();
    EXPECT_TRUE(Intact(emf));
    const std::set<uint32_t> types = TypesOf(EmfRecords(emf));
    // Polygons, text, the copy records, pattern brush, styled pen, gradient, regions.
    for (const uint32_t type : {3u, 4u, 8u, 84u, 76u, 77u, 79u, 80u, 81u, 94u, 114u, 116u, 118u, 71u, 72u,
                                73u, 74u, 75u})
        // Points that fit in 16 bits may come in the 16-bit form.
        EXPECT_TRUE(types.count(type) || (type < 10 && types.count(type + 83))) << "record type " << type;
    EXPECT_TRUE(Intact(EmfOf(EmfEnd(), 2)));
    for (const TDrawn what : AllDrawn)
        EXPECT_TRUE(Intact(RecordedEmf(what))) << NameOf(what);
}

// What the platform records in a Windows metafile, each kind alone and all
// together, behind a placeable header and without, is whole.
TEST(MetafileCheck, WindowsMetafilesThePlatformRecordsAreWhole)
{
    for (const bool placeable : {true, false}) {
        const std::string wmf = RecordedWmf(placeable);
        EXPECT_TRUE(Intact(wmf)) << placeable;
        const std::set<uint32_t> types = TypesOf(WmfRecords(wmf, placeable ? 22 : 0));
        // Shapes, text, font, pen, brushes, bitmaps, regions and their objects.
        for (const uint32_t function : {0x041Bu, 0x0324u, 0x0538u, 0x0A32u, 0x02FBu, 0x02FAu, 0x02FCu, 0x0142u,
                                        0x0F43u, 0x0D33u, 0x06FFu, 0x012Du, 0x01F0u, 0x0228u, 0x0429u})
            EXPECT_TRUE(types.count(function)) << std::hex << "function " << function;
        for (const TDrawn what : AllDrawn)
            EXPECT_TRUE(Intact(RecordedWmf(what, placeable))) << NameOf(what) << " " << placeable;
    }
}

// Each way a file can state more than its records hold.
TEST(MetafileCheck, RecordsStatingMoreThanTheyHoldAreDamage)
{
    const std::string emf = RecordedEmf();
    const std::vector<TPlace> records = EmfRecords(emf);
    const auto record = [&](uint32_t type) {
        for (const TPlace& p : records)
            if (p.Type == type || (type < 10 && p.Type == type + 83))
                return p;
        ADD_FAILURE() << "no record of type " << type;
        return records.back();
    };
    const auto with = [&](std::size_t at, uint32_t value) {
        std::string bytes = emf;
        Set32(bytes, at, value);
        return bytes;
    };
    const TPlace stretch = record(81), blt = record(76), text = record(84), poly = record(8), region = record(71);
    const TPlace brush = record(94);
    std::string described = with(60, 10); // characters
    Set32(described, 64, At32(emf, 4) - 4);
    const struct {
        const char* What;
        std::string Bytes;
    } cases[] = {
        {"a copy record stating 20 bytes of its 76 (128 bytes)", ShortCopyRecordEmf()},
        {"a copy record's size under its fixed part", with(stretch.At + 4, 76)},
        {"a record reaching past the file", with(text.At + 4, text.Size + 8)},
        {"the header's file size past the bytes", with(48, static_cast<uint32_t>(emf.size() + 4))},
        {"the header's file size short of the records", with(48, static_cast<uint32_t>(emf.size() - 20))},
        {"the header's record count one more", with(52, At32(emf, 52) + 1)},
        {"the header's record count one less", with(52, At32(emf, 52) - 1)},
        {"no end record", EmfOf(EmfRecord(27, std::string(8, '\0')), 2)},
        {"a description past the header", described},
        {"a copy's bitmap header past its record", with(stretch.At + 48, stretch.Size - 8)},
        {"a copy's rows past its record", with(stretch.At + 60, stretch.Size)},
        {"a copy's rows fewer than its bitmap has", with(stretch.At + 60, At32(emf, stretch.At + 60) - 4)},
        {"a copy's bitmap wider than its rows", with(stretch.At + At32(emf, stretch.At + 48) + 4, 4000)},
        // The player writes through a form it does not know.
        {"a copy's bitmap of an unknown compression",
         with(stretch.At + At32(emf, stretch.At + 48) + 16, 0x0DA24260)},
        {"a copy's bitmap in 8-bit runs of 24-bit pixels", with(stretch.At + At32(emf, stretch.At + 48) + 16, 1)},
        // The platform places a top-down bitmap's scans from its whole height.
        {"a top-down bitmap set to the device of more rows than it holds",
         with(record(80).At + At32(emf, record(80).At + 48) + 8, 0xFF000004)},
        {"a block copy's rows past its record", with(blt.At + 92, blt.Size)},
        {"a pattern brush's bitmap past its record", with(brush.At + 20, brush.Size)},
        {"text past its record", with(text.At + 44, 1000)},
        {"spacing past its record", with(text.At + 72, text.Size - 4)},
        {"polygon counts past their points", with(poly.At + 32, 1000)},
        {"region rectangles past the region", with(region.At + 32 + 8, 1000)},
        // Slot 0 is the metafile's own; a stock object only in a selection.
        {"a region filled with a stock brush", with(region.At + 28, 0x80000000)},
        {"a region filled with slot 0", with(region.At + 28, 0)},
        {"a stock object deleted", with(record(40).At + 8, 0x80000005)},
        {"slot 0 deleted", with(record(40).At + 8, 0)},
    };
    for (const auto& c : cases) {
        EXPECT_FALSE(Intact(c.Bytes)) << c.What;
    }
}

namespace {

void Set16(std::string& s, std::size_t at, uint32_t v)
{
    s[at] = static_cast<char>(v & 0xFF);
    s[at + 1] = static_cast<char>((v >> 8) & 0xFF);
}

uint32_t At16(const std::string& s, std::size_t at)
{
    return static_cast<uint8_t>(s[at]) | static_cast<uint8_t>(s[at + 1]) << 8;
}

} // namespace

// Each way a Windows metafile can state more than its records hold, behind
// a placeable header and without.
TEST(MetafileCheck, WindowsRecordsStatingMoreThanTheyHoldAreDamage)
{
    for (const std::size_t base : {std::size_t(22), std::size_t(0)}) {
        const std::string wmf = RecordedWmf(base != 0);
        const std::vector<TPlace> records = WmfRecords(wmf, base);
        const auto record = [&](uint32_t function) {
            for (const TPlace& p : records)
                if (p.Type == function)
                    return p;
            ADD_FAILURE() << "no record of function " << std::hex << function;
            return records.back();
        };
        const auto with = [&](std::size_t at, uint32_t value, int bytes = 2) {
            std::string s = wmf;
            (bytes == 4 ? Set32 : Set16)(s, at, value);
            return s;
        };
        // A parameter of a record, in words from its function.
        const auto parm = [](const TPlace& p, std::size_t k) { return p.At + 6 + 2 * k; };
        const TPlace end = records.back(), rect = record(0x041B), poly = record(0x0324), polys = record(0x0538);
        const TPlace text = record(0x0A32), stretch = record(0x0F43), brush = record(0x0142);
        const TPlace region = record(0x06FF), select = record(0x012D), fill = record(0x0228);
        const std::size_t words = At32(wmf, base + 6), objects = At16(wmf, base + 10);
        std::size_t largest = 0;
        for (const TPlace& p : records)
            largest = std::max<std::size_t>(largest, p.Size / 2);
        std::string afterEnd = wmf + wmf.substr(rect.At, rect.Size);
        Set32(afterEnd, base + 6, static_cast<uint32_t>(words + rect.Size / 2));
        std::string noEnd = wmf.substr(0, end.At);
        Set32(noEnd, base + 6, static_cast<uint32_t>(words - 3));
        const struct {
            const char* What;
            std::string Bytes;
        } cases[] = {
            {"a record under its function's fixed part", with(rect.At, 6, 4)},
            {"a record of no words", with(rect.At, 0, 4)},
            {"a record reaching past the file", with(end.At, 3 + 1, 4)},
            {"a record past the header's largest", with(base + 12, static_cast<uint32_t>(largest - 1), 4)},
            {"the header's size past the bytes", with(base + 6, static_cast<uint32_t>(words + 1), 4)},
            {"the header's size short of the records", with(base + 6, static_cast<uint32_t>(words - 1), 4)},
            {"a record after the end record", afterEnd},
            {"no end record", noEnd},
            {"an object slot past the header's count", with(parm(select, 0), static_cast<uint32_t>(objects))},
            {"a region slot past the header's count", with(parm(fill, 0), static_cast<uint32_t>(objects))},
            {"a frame's brush slot past the header's count",
             with(parm(record(0x0429), 2), static_cast<uint32_t>(objects))},
            {"a frame's region slot past the header's count",
             with(parm(record(0x0429), 3), static_cast<uint32_t>(objects))},
            {"an object made with no slot free", with(base + 10, static_cast<uint32_t>(objects - 1))},
            {"a header of another size", with(base + 2, 10)},
            {"polygon points past the record", with(parm(poly, 0), 1000)},
            {"polygon counts past their points", with(parm(polys, 1), 1000)},
            {"text past its record", with(parm(text, 2), 1000)},
            {"a bitmap's rows past its record", with(parm(stretch, 11) + 8, 1000)},
            {"a bitmap's header past its record", with(parm(stretch, 11), 4000)},
            {"a top-down bitmap set to the device of more rows than it holds",
             with(parm(record(0x0D33), 9) + 8, 0xFF000004, 4)},
            {"a pattern brush's bitmap past its record", with(parm(brush, 2) + 4, 1000)},
            {"region scans past the region", with(parm(region, 5), 1000)},
        };
        for (const auto& c : cases)
            EXPECT_FALSE(Intact(c.Bytes)) << c.What << (base ? " (placeable)" : "");
    }
}

// The records of the extended form a comment carries: each one's size at
// least its header and within the comment, its data within its size. A
// record of no size would hold a reader that steps by it in place.
TEST(MetafileCheck, ExtendedRecordsStatingMoreThanTheyHoldAreDamage)
{
    const std::string red = EmfPlusRedRectangle();
    EXPECT_TRUE(Intact(EmfPlusFile(red)));
    EXPECT_TRUE(Intact(EmfPlusFile(red + red)));
    // A comment that is no extended record is the platform's to read.
    EXPECT_TRUE(Intact(EmfOf(EmfRecord(70, [] {
                                 std::string body;
                                 Put(body, 8);
                                 return body + "TEXT" + std::string(4, '\xFF');
                             }()) + EmfEnd(),
                             3)));
    const std::string data = red.substr(12);
    const struct {
        const char* What;
        std::string Records;
    } cases[] = {
        {"a record of no size", [&] {
             std::string record = red;
             Set32(record, 4, 0);
             return record;
         }()},
        {"a record under its header", EmfPlusRecord(0x400A, 0x8000, data, 8)},
        {"a record past the comment", EmfPlusRecord(0x400A, 0x8000, data, 12 + 28)},
        {"a record's data past its size", EmfPlusRecord(0x400A, 0x8000, data, 0, 28)},
        {"a huge data size", EmfPlusRecord(0x400A, 0x8000, data, 0, 0xFFFFFFF0)},
        {"a second record past the comment", red + EmfPlusRecord(0x400A, 0x8000, data, 0x7FFFFFFF)},
    };
    for (const auto& c : cases)
        EXPECT_FALSE(Intact(EmfPlusFile(c.Records))) << c.What;
}

// The walk keeps nothing from one call to the next: a thousand walks of
// each form, enhanced and Windows, hold no more memory after them than
// before.
TEST(MetafileCheck, AThousandWalksKeepNothing)
{
    std::vector<std::string> forms{EmfPlusFile(EmfPlusRedRectangle())};
    for (const TDrawn what : AllDrawn)
        for (const std::string& form : {RecordedEmf(what), RecordedWmf(what, true), RecordedWmf(what, false)})
            forms.push_back(form);
    for (const std::string& form : forms)
        EXPECT_TRUE(Intact(form));
    const SIZE_T before = testing_support::MemoryInUse();
    for (int i = 0; i < 1000; ++i)
        for (const std::string& form : forms)
            Intact(form);
    const SIZE_T after = testing_support::MemoryInUse();
    EXPECT_LT(after > before ? after - before : 0, SIZE_T(4096));
}

namespace {

// Whether the bytes hold a comment of the extended form.
bool CarriesExtended(const std::vector<unsigned char>& Bytes)
{
    const std::string text(Bytes.begin(), Bytes.end());
    for (const TPlace& p : EmfRecords(text))
        if (p.Type == 70 && p.Size >= 16 && text.compare(p.At + 12, 4, "EMF+") == 0)
            return true;
    return false;
}

std::vector<unsigned char> Playable(const std::string& Bytes) { return PlayableMetafile(Bytes.data(), Bytes.size()); }

} // namespace

// An extended record shorter than its kind's fixed part is never played: a
// Save or a container without its stack index (which ended the process in
// the platform's player), alone or after the extended header. A file that
// carries its picture in its own records too plays them without the
// comments; one of the extended form alone is refused.
TEST(MetafileCheck, ExtendedRecordsShorterThanTheirKindAreNotPlayed)
{
    const std::string save = ShortExtendedRecordEmf(0x4025);
    EXPECT_EQ(save.size(), 156u);
    const struct {
        const char* What;
        std::string Bytes;
        bool Refused;
    } cases[] = {
        {"Save without data", save, false},
        {"a container without data", ShortExtendedRecordEmf(0x4028), false},
        {"Save after a header of both forms", ShortExtendedRecordEmf(0x4025, true, 1), false},
        {"a container after a header of both forms", ShortExtendedRecordEmf(0x4028, true, 1), false},
        {"Save after a header of the extended form alone", ShortExtendedRecordEmf(0x4025, true, 0), true},
        {"a container after a header of the extended form alone", ShortExtendedRecordEmf(0x4028, true, 0), true},
    };
    for (const auto& c : cases) {
        const std::vector<unsigned char> playable = Playable(c.Bytes);
        EXPECT_EQ(playable.empty(), c.Refused) << c.What;
        EXPECT_EQ(Intact(c.Bytes), !c.Refused) << c.What;
        if (playable.empty())
            continue;
        EXPECT_FALSE(CarriesExtended(playable)) << c.What;
        // What is left is a whole file of the header and the end record.
        const std::string left(playable.begin(), playable.end());
        EXPECT_TRUE(Intact(left)) << c.What;
        EXPECT_EQ(EmfRecords(left).size(), 2u) << c.What;
        EXPECT_EQ(At32(left, 52), 2u) << c.What;
        Play(left);
    }
    // Whole extended records of a checked kind are played as they are.
    const std::string dual = EmfFramed(EmfPlusComment(EmfPlusHeader(1)) + EmfPlusComment(EmfPlusRedRectangle()) +
                                           EmfRecord(43, Values({2, 2, 40, 30})) + EmfPlusComment(EmfPlusEnd()),
                                       6);
    const std::vector<unsigned char> played = Playable(dual);
    EXPECT_EQ(std::string(played.begin(), played.end()), dual);
}

// What whole records state is held to the picture's own extent: the
// review's ellipse of 60,000,000 units, arc box to 872,436,480 and font of
// 8,000 units in a picture of 169 x 110, a recorded shape's edge set to
// 1,000,000 and the reference millimetres set to 0x40000000, -2^31 or 0;
// the same records within the picture are whole. Through a mapping too:
// a small ellipse a world transform or the window and viewport extents
// make huge, and one they make small.
TEST(MetafileCheck, WhatWholeRecordsStateIsHeldToThePictureExtent)
{
    const std::string shapes = RecordedEmf(TDrawn::Shapes);
    std::size_t rectangle = 0;
    for (const TPlace& p : EmfRecords(shapes))
        if (p.Type == 43)
            rectangle = p.At;
    ASSERT_NE(rectangle, 0u);
    const auto with = [](std::string bytes, std::size_t at, uint32_t value) {
        Set32(bytes, at, value);
        return bytes;
    };
    const std::string ellipse = EmfRecord(42, Values({10, 10, 60, 40}));
    const std::string worldTimes1000 = EmfRecord(35, [] {
        std::string s;
        for (const float v : {1000.0f, 0.0f, 0.0f, 1000.0f, 0.0f, 0.0f}) {
            uint32_t bits = 0;
            std::memcpy(&bits, &v, 4);
            Put(s, bits);
        }
        return s;
    }());
    const std::string worldHalf = EmfRecord(35, [] {
        std::string s;
        for (const float v : {0.5f, 0.0f, 0.0f, 0.5f, 0.0f, 0.0f}) {
            uint32_t bits = 0;
            std::memcpy(&bits, &v, 4);
            Put(s, bits);
        }
        return s;
    }());
    const std::string anisotropic = EmfRecord(17, Values({8}));
    const std::string window = EmfRecord(9, Values({1, 1})), viewport = EmfRecord(11, Values({1000, 1000}));
    const std::string saved = EmfRecord(33, ""), restored = EmfRecord(34, Values({-1}));
    const struct {
        const char* What;
        std::string Bytes;
        bool Whole;
    } cases[] = {
        {"an ellipse of 60,000,000 units", HugeEllipseEmf(), false},
        {"an arc box to 872,436,480", HugeArcToEmf(), false},
        {"a font of 8,000 units", FontEmf(8000), false},
        {"a shape's edge at 1,000,000", with(shapes, rectangle + 16, 1000000), false},
        {"millimetres of 0x40000000", with(shapes, 80, 0x40000000), false},
        {"millimetres of -2^31", with(shapes, 84, 0x80000000), false},
        {"millimetres of 0", with(shapes, 80, 0), false},
        {"a device of no pixels", with(shapes, 72, 0), false},
        {"a frame of no width", with(shapes, 32, At32(shapes, 24)), false},
        {"an ellipse a world transform makes huge", EmfFramed(worldTimes1000 + ellipse, 4), false},
        {"an ellipse the extents make huge", EmfFramed(anisotropic + window + viewport + ellipse, 6), false},
        {"an ellipse after the huge mapping was restored away",
         EmfFramed(saved + anisotropic + window + viewport + restored + ellipse, 8), true},
        {"an ellipse a world transform makes small",
         EmfFramed(worldHalf + EmfRecord(42, Values({10, 10, 300, 200})), 4), true},
        {"the ellipse within the picture", EmfFramed(ellipse, 3), true},
        {"an arc within the picture", EmfFramed(EmfRecord(55, Values({0, 0, 160, 100, 0, 0, 160, 100})), 3), true},
        {"a font of 14 units", FontEmf(14), true},
        {"the recorded shapes", shapes, true},
    };
    for (const auto& c : cases)
        EXPECT_EQ(Intact(c.Bytes), c.Whole) << c.What;
    EXPECT_EQ(HugeEllipseEmf().size(), 152u);
    EXPECT_EQ(HugeArcToEmf().size(), 168u);
    EXPECT_EQ(FontEmf(8000).size(), 328u);
}

// A Windows metafile's coordinates are held to the window its records
// set (at first its placeable bounds): shapes past it, a pen or font
// larger than it, and records that map by the device's own units are not
// played; the same shapes within it are.
TEST(MetafileCheck, WhatWindowsRecordsStateIsHeldToTheirWindow)
{
    const std::string window = WmfRecord(0x020B, {0, 0}) + WmfRecord(0x020C, {130, 200});
    const auto placeable = [&](const std::string& records) { return PlaceableWmf(200, 130, 96, window + records); };
    const struct {
        const char* What;
        std::string Bytes;
        bool Whole;
    } cases[] = {
        {"an ellipse within the window", placeable(WmfRecord(0x0418, {120, 190, 10, 10})), true},
        {"an ellipse to 32,000", placeable(WmfRecord(0x0418, {32000, 32000, 10, 10})), false},
        {"an ellipse within a window made small",
         placeable(WmfRecord(0x020C, {13, 20}) + WmfRecord(0x0418, {120, 190, 10, 10})), false},
        {"a line to -32,000", placeable(WmfRecord(0x0213, {-32000, 5})), false},
        {"a polygon past the window", placeable(WmfRecord(0x0324, {3, 0, 0, 10, 10, 30000, 5})), false},
        {"the viewport's extent set", placeable(WmfRecord(0x020E, {1000, 1000})), false},
        {"the text map mode", placeable(WmfRecord(0x0103, {1})), false},
        {"the anisotropic map mode", placeable(WmfRecord(0x0103, {8})), true},
        {"bounds of no width", PlaceableWmf(0, 130, 96, window), false},
        {"bounds, no unit an inch", PlaceableWmf(200, 130, 0, window), false},
    };
    for (const auto& c : cases)
        EXPECT_EQ(Intact(c.Bytes), c.Whole) << c.What;
    for (const bool isPlaceable : {true, false})
        for (const TDrawn what : AllDrawn)
            EXPECT_TRUE(Intact(RecordedWmf(what, isPlaceable))) << NameOf(what);
}

// An object made into a slot that holds one is kept nowhere by the player
// and never deleted (each play of it lost two objects); made after the
// slot's object was deleted, it is whole.
TEST(MetafileCheck, AnObjectMadeOverAnotherIsDamage)
{
    const std::string pen = EmfRecord(38, Values({1, PS_SOLID, 1, 0, 0xFF}));
    const std::string brush = EmfRecord(39, Values({1, BS_SOLID, 0xFF, 0}));
    const std::string deleted = EmfRecord(40, Values({1}));
    const auto file = [](const std::string& records, uint32_t count) {
        return EmfFramed(records, count, 5292, 3440, 320, 240, 2);
    };
    EXPECT_FALSE(Intact(file(pen + pen, 4)));
    EXPECT_FALSE(Intact(file(pen + brush, 4)));
    EXPECT_TRUE(Intact(file(pen + deleted + brush, 5)));
    EXPECT_TRUE(Intact(file(pen, 3)));
}

// Copies the platform records from a bitmap at its edges, past them (a plain
// copy larger than a small bitmap), mirrored and through a source transform
// are whole, and play.
TEST(MetafileCheck, CopiesAsTheProgramAskedThemAreWhole)
{
    struct TCase { const char* Name; int W, H; std::function<void(HDC, HDC)> Copy; };
    const TCase cases[] = {
        {"bitblt 4x4 edge", 4, 4, [](HDC d, HDC s) { BitBlt(d, 0, 0, 4, 4, s, 0, 0, SRCCOPY); }},
        {"bitblt larger than bitmap", 4, 4, [](HDC d, HDC s) { BitBlt(d, 0, 0, 32, 32, s, 0, 0, SRCCOPY); }},
        {"bitblt 1x1 to 16", 1, 1, [](HDC d, HDC s) { BitBlt(d, 0, 0, 16, 16, s, 0, 0, SRCCOPY); }},
        {"bitblt offset", 16, 16, [](HDC d, HDC s) { BitBlt(d, 0, 0, 8, 8, s, 8, 8, SRCCOPY); }},
        {"stretch mirrored x", 16, 16, [](HDC d, HDC s) { StretchBlt(d, 0, 0, 32, 32, s, 15, 0, -16, 16, SRCCOPY); }},
        {"stretch mirrored dst", 16, 16, [](HDC d, HDC s) { StretchBlt(d, 32, 32, -32, -32, s, 0, 0, 16, 16, SRCCOPY); }},
        {"stretch mirrored y", 16, 16, [](HDC d, HDC s) { StretchBlt(d, 0, 0, 32, 32, s, 0, 16, 16, -16, SRCCOPY); }},
        {"stretch 1x1 to 100", 1, 1, [](HDC d, HDC s) { StretchBlt(d, 0, 0, 100, 100, s, 0, 0, 1, 1, SRCCOPY); }},
        {"source transform", 16, 16, [](HDC d, HDC s) {
             SetGraphicsMode(s, GM_ADVANCED); XFORM x{0.5f, 0, 0, 0.5f, 0, 0}; SetWorldTransform(s, &x);
             StretchBlt(d, 0, 0, 32, 32, s, 0, 0, 32, 32, SRCCOPY); }},
        {"source transform scale 4", 16, 16, [](HDC d, HDC s) {
             SetGraphicsMode(s, GM_ADVANCED); XFORM x{0.25f, 0, 0, 0.25f, 0, 0}; SetWorldTransform(s, &x);
             BitBlt(d, 0, 0, 64, 64, s, 0, 0, SRCCOPY); }},
        {"source map mode", 16, 16, [](HDC d, HDC s) {
             SetMapMode(s, MM_ANISOTROPIC); SetWindowExtEx(s, 100, 100, nullptr); SetViewportExtEx(s, 16, 16, nullptr);
             StretchBlt(d, 0, 0, 32, 32, s, 0, 0, 100, 100, SRCCOPY); }},
        {"transparentblt", 16, 16, [](HDC d, HDC s) { TransparentBlt(d, 0, 0, 32, 32, s, 0, 0, 16, 16, 0); }},
        {"alphablend edge", 16, 16, [](HDC d, HDC s) { BLENDFUNCTION b{AC_SRC_OVER, 0, 128, 0}; AlphaBlend(d, 0, 0, 32, 32, s, 0, 0, 16, 16, b); }},
        {"plgblt mirrored", 16, 16, [](HDC d, HDC s) { POINT p[] = {{32, 0}, {0, 0}, {32, 32}}; PlgBlt(d, p, s, 0, 0, 16, 16, nullptr, 0, 0); }},
        {"stretchdibits mirrored", 16, 16, [](HDC d, HDC) {
             BITMAPINFO i{}; i.bmiHeader = {sizeof(BITMAPINFOHEADER), 16, 16, 1, 32, BI_RGB, 0, 0, 0, 0, 0};
             std::vector<uint32_t> px(256, 0xFF0000);
             StretchDIBits(d, 0, 0, 32, 32, 16, 0, -16, 16, px.data(), &i, DIB_RGB_COLORS, SRCCOPY); }},
        {"stretchdibits plain", 16, 16, [](HDC d, HDC) {
             BITMAPINFO i{}; i.bmiHeader = {sizeof(BITMAPINFOHEADER), 16, 16, 1, 32, BI_RGB, 0, 0, 0, 0, 0};
             std::vector<uint32_t> px(256, 0xFF0000);
             StretchDIBits(d, 0, 0, 32, 32, 0, 0, 16, 16, px.data(), &i, DIB_RGB_COLORS, SRCCOPY); }},
        {"stretchdibits source past", 16, 16, [](HDC d, HDC) {
             BITMAPINFO i{}; i.bmiHeader = {sizeof(BITMAPINFOHEADER), 16, 16, 1, 32, BI_RGB, 0, 0, 0, 0, 0};
             std::vector<uint32_t> px(256, 0xFF0000);
             StretchDIBits(d, 0, 0, 64, 64, 0, 0, 64, 64, px.data(), &i, DIB_RGB_COLORS, SRCCOPY); }},
        {"stretchdibits 24 plain", 16, 16, [](HDC d, HDC) {
             BITMAPINFO i{}; i.bmiHeader = {sizeof(BITMAPINFOHEADER), 16, 16, 1, 24, BI_RGB, 0, 0, 0, 0, 0};
             std::vector<uint8_t> px(16*48, 0x80);
             StretchDIBits(d, 0, 0, 32, 32, 0, 0, 16, 16, px.data(), &i, DIB_RGB_COLORS, SRCCOPY); }},
        {"maskblt null mask", 16, 16, [](HDC d, HDC s) {
             MaskBlt(d, 0, 0, 16, 16, s, 0, 0, nullptr, 0, 0, MAKEROP4(SRCCOPY, SRCPAINT)); }},
        {"stretchdibits top-down", 16, 16, [](HDC d, HDC) {
             BITMAPINFO i{}; i.bmiHeader = {sizeof(BITMAPINFOHEADER), 16, -16, 1, 32, BI_RGB, 0, 0, 0, 0, 0};
             std::vector<uint32_t> px(256, 0xFF0000);
             StretchDIBits(d, 0, 0, 32, 32, 0, 0, 16, 16, px.data(), &i, DIB_RGB_COLORS, SRCCOPY); }},
        {"setdibits partial scans", 16, 16, [](HDC d, HDC) {
             BITMAPINFO i{}; i.bmiHeader = {sizeof(BITMAPINFOHEADER), 16, 16, 1, 32, BI_RGB, 0, 0, 0, 0, 0};
             std::vector<uint32_t> px(256, 0xFF0000);
             SetDIBitsToDevice(d, 0, 0, 16, 16, 0, 0, 8, 8, px.data(), &i, DIB_RGB_COLORS); }},
    };
    for (const bool enhanced : {true, false})
    for (const TCase& c : cases) {
        // The Windows recorder here sizes a device-independent copy's rows
        // by biSizeImage, 0 in these, and leaves them out of its file.
        if (!enhanced && std::strstr(c.Name, "dibits"))
            continue;
        auto draw = [&](HDC dc, bool) {
            const TMemoryDC memory;
            BITMAPINFO info{};
            info.bmiHeader = {sizeof(BITMAPINFOHEADER), c.W, c.H, 1, 24, BI_RGB, 0, 0, 0, 0, 0};
            void* pixels = nullptr;
            const TBitmapHandle bitmap(CreateDIBSection(memory.Get(), &info, DIB_RGB_COLORS, &pixels, nullptr, 0));
            const TSelectObject source(memory.Get(), bitmap.Get());
            c.Copy(dc, memory.Get());
        };
        const std::string bytes = enhanced ? RecordedEmfOf(draw) : RecordedWmfOf(draw, true);
        EXPECT_TRUE(Intact(bytes)) << c.Name << " enhanced " << enhanced << " size " << bytes.size();
        Play(bytes);
    }
}

// Copies through a mask as the platform recorded them here (a 16 x 16 mask
// of one bit a pixel, black and white without a colour table; fixtures, as
// the recorder keeps two objects of each such recording) are whole and play.
TEST(MetafileCheck, CopiesThroughAMaskAreWhole)
{
    for (const wchar_t* name : {L"maskblt.emf", L"maskblt-offset.emf"}) {
        const std::string bytes =
            testing_support::FileBytes(testing_support::SourceDir() + L"\\tests\\fixtures\\vcl\\" + name);
        ASSERT_FALSE(bytes.empty());
        EXPECT_TRUE(Intact(bytes)) << std::string(name, name + wcslen(name));
        Play(bytes);
        // Every byte of the copy record at each value that changes a form,
        // refused or played without harm.
        const std::size_t record = At32(bytes, 4), length = At32(bytes, record + 4);
        for (std::size_t at = record; at < record + length; ++at)
            for (const uint8_t value : {0x00, 0x01, 0x02, 0x80, 0xFF}) {
                std::string damaged = bytes;
                damaged[at] = static_cast<char>(value);
                if (Intact(damaged))
                    Play(damaged);
            }
    }
}

// A copy from a bitmap of no width or no height is refused, however small
// its source rectangle: the player makes no bitmap of it and writes
// through the null it gets.
TEST(MetafileCheck, ACopyFromABitmapOfNoPixelsIsRefused)
{
    struct TCase { const char* Name; uint32_t Type; std::vector<std::size_t> InfoAt; std::function<void(HDC, HDC)> Copy; };
    const BLENDFUNCTION half{AC_SRC_OVER, 0, 128, 0};
    const TCase cases[] = {
        {"bitblt", 76, {84}, [](HDC d, HDC s) { BitBlt(d, 0, 0, 4, 4, s, 0, 0, SRCCOPY); }},
        {"stretchblt", 77, {84}, [](HDC d, HDC s) { StretchBlt(d, 0, 0, 8, 8, s, 0, 0, 4, 4, SRCCOPY); }},
        {"alphablend", 114, {84}, [&](HDC d, HDC s) { AlphaBlend(d, 0, 0, 8, 8, s, 0, 0, 4, 4, half); }},
        {"transparentblt", 116, {84}, [](HDC d, HDC s) { TransparentBlt(d, 0, 0, 8, 8, s, 0, 0, 4, 4, 0); }},
        {"plgblt", 79, {96}, [](HDC d, HDC s) { POINT p[] = {{8, 0}, {0, 0}, {8, 8}}; PlgBlt(d, p, s, 0, 0, 4, 4, nullptr, 0, 0); }},
        {"stretchdibits", 81, {48}, [](HDC d, HDC) {
             BITMAPINFO i{}; i.bmiHeader = {sizeof(BITMAPINFOHEADER), 4, 4, 1, 32, BI_RGB, 0, 0, 0, 0, 0};
             std::vector<uint32_t> px(16, 0xFF0000);
             StretchDIBits(d, 0, 0, 8, 8, 0, 0, 4, 4, px.data(), &i, DIB_RGB_COLORS, SRCCOPY); }},
        {"setdibitstodevice", 80, {48}, [](HDC d, HDC) {
             BITMAPINFO i{}; i.bmiHeader = {sizeof(BITMAPINFOHEADER), 4, 4, 1, 32, BI_RGB, 0, 0, 0, 0, 0};
             std::vector<uint32_t> px(16, 0xFF0000);
             SetDIBitsToDevice(d, 0, 0, 4, 4, 0, 0, 0, 4, px.data(), &i, DIB_RGB_COLORS); }},
    };
    for (const TCase& c : cases) {
        const std::string bytes = RecordedCopyFrom4x4(c.Copy);
        ASSERT_TRUE(Intact(bytes)) << c.Name;
        const std::size_t record = LastRecordOf(bytes, c.Type);
        ASSERT_NE(record, 0u) << c.Name;
        for (const std::size_t infoAt : c.InfoAt)
            for (const std::size_t side : {4u, 8u}) {
                std::string damaged = bytes;
                const std::size_t field = record + At32(bytes, record + infoAt) + side;
                ASSERT_LT(field + 4, bytes.size()) << c.Name;
                std::memset(&damaged[field], 0, 4);
                EXPECT_FALSE(Intact(damaged)) << c.Name << (side == 4 ? " width" : " height") << " 0";
                if (Intact(damaged))
                    Play(damaged);
            }
    }
}

// A masked or skew copy is played through bitmaps of its source's size,
// made before anything is clipped: its source covers no more pixels than its
// bitmap or the picture's own extent (counted up to 4096 x 4096), so a frame
// 2^25 pixels long and 4 high no longer lets a copy of 2^24 x 4 from a 4 x 4
// bitmap take seconds at each paint. Copies the player clips first keep
// what their frame allows.
TEST(MetafileCheck, AMaskedOrSkewCopyCoversNoMoreThanItsBitmapOrThePicture)
{
    struct TCase {
        const char* Name;
        uint32_t Type;
        bool LongThin;
        std::vector<std::pair<std::size_t, int32_t>> Set;
        bool Whole;
    };
    const std::function<void(HDC, HDC)> copies[] = {
        [](HDC d, HDC s) { MaskBlt(d, 0, 0, 4, 4, s, 0, 0, nullptr, 0, 0, MAKEROP4(SRCCOPY, SRCPAINT)); },
        [](HDC d, HDC s) { POINT p[] = {{8, 0}, {0, 0}, {8, 8}}; PlgBlt(d, p, s, 0, 0, 4, 4, nullptr, 0, 0); },
        [](HDC d, HDC s) { StretchBlt(d, 0, 0, 8, 8, s, 0, 0, 4, 4, SRCCOPY); },
        [](HDC d, HDC s) { BitBlt(d, 0, 0, 4, 4, s, 0, 0, SRCCOPY); },
    };
    const int32_t long24 = 1 << 24, long22 = 1 << 22;
    const TCase cases[] = {
        {"maskblt 2^24 x 4 in a long frame", 78, true, {{32, long24}, {36, 4}}, false},
        {"plgblt 2^24 x 4 in a long frame", 79, true, {{56, long24}, {60, 4}}, false},
        {"maskblt 2^22 x 4 (4096 x 4096 pixels) in a long frame", 78, true, {{32, long22}, {36, 4}}, true},
        {"plgblt 2^22 x 4 (4096 x 4096 pixels) in a long frame", 79, true, {{56, long22}, {60, 4}}, true},
        {"maskblt of the picture's extent from 4 x 4", 78, false, {{32, 169}, {36, 110}}, true},
        {"plgblt of the picture's extent from 4 x 4", 79, false, {{56, 169}, {60, 110}}, true},
        {"maskblt of twice the extent from 4 x 4", 78, false, {{32, 338}, {36, 110}}, false},
        {"stretchblt 2^24 x 4 in a long frame", 77, true, {{100, long24}, {104, 4}}, true},
        {"bitblt 2^24 x 4 in a long frame", 76, true, {{32, long24}, {36, 4}}, true},
    };
    for (const TCase& c : cases) {
        const auto& copy = copies[c.Type == 78 ? 0 : c.Type == 79 ? 1 : c.Type == 77 ? 2 : 3];
        std::string bytes = RecordedCopyFrom4x4(copy);
        // The recorder's device: 1024 pixels over 320 mm, 0.032 pixels a
        // hundredth of a millimetre; the frame is 169 x 110 pixels, or
        // 2^25 x 4 when long.
        Set32(bytes, 24, 0);
        Set32(bytes, 28, 0);
        Set32(bytes, 32, c.LongThin ? 1048576000 : 5292);
        Set32(bytes, 36, c.LongThin ? 125 : 3440);
        const std::size_t record = LastRecordOf(bytes, c.Type);
        ASSERT_NE(record, 0u) << c.Name;
        for (const auto& [at, value] : c.Set)
            Set32(bytes, record + at, static_cast<uint32_t>(value));
        EXPECT_EQ(Intact(bytes), c.Whole) << c.Name;
        // What the player clips first, or copies of the picture's size, play
        // at once; the largest masked copy allowed is not played here.
        if (Intact(bytes) && (c.Type == 76 || c.Type == 77 || !c.LongThin))
            Play(bytes);
    }
}
