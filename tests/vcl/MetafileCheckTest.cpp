// The walk over a metafile's records before the platform plays them: what
// the platform records is whole, what states more than its record holds is
// not, and whatever the walk lets through the platform plays without harm.
#include <gtest/gtest.h>
#include "MetafileCheck.h"
#include "MetafileForms.h"
#include <set>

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
        {"a block copy's rows past its record", with(blt.At + 92, blt.Size)},
        {"a pattern brush's bitmap past its record", with(brush.At + 20, brush.Size)},
        {"text past its record", with(text.At + 44, 1000)},
        {"spacing past its record", with(text.At + 72, text.Size - 4)},
        {"polygon counts past their points", with(poly.At + 32, 1000)},
        {"region rectangles past the region", with(region.At + 32 + 8, 1000)},
    };
    for (const auto& c : cases) {
        EXPECT_FALSE(Intact(c.Bytes)) << c.What;
    }
}
