// TJPEGImage: decoding, scaling and encoding through libjpeg.
#include <gtest/gtest.h>
#include "MemorySupport.h"
#include "GraphicsTestSupport.h"
#include "InkJpeg.h"
#include "Jpeg.h"
#include "PixelLimit.h"
#include <cstdlib>
#include <cstring>
#include <functional>

extern "C" {
#include <jpeglib.h>
}

namespace {

using graphics_test::BytesOf;
using graphics_test::Fixture;
using graphics_test::ReadFixture;
using graphics_test::StreamOf;
using JpegTest = graphics_test::GdiLeakTest;

// Colours survive lossy coding only approximately.
void ExpectNear(TColor actual, TColor expected, const char* where)
{
    EXPECT_NEAR(GetRValue(actual), GetRValue(expected), 24) << where;
    EXPECT_NEAR(GetGValue(actual), GetGValue(expected), 24) << where;
    EXPECT_NEAR(GetBValue(actual), GetBValue(expected), 24) << where;
}

TOwned<TBitmap> Decoded(TJPEGImage* jpeg)
{
    TOwned<TBitmap> bitmap(New<TBitmap>());
    bitmap->Assign(jpeg);
    return bitmap;
}

// Four coloured quarters, odd sizes so that no block boundary lines up.
TOwned<TBitmap> Quarters(int width, int height)
{
    TOwned<TBitmap> bitmap(New<TBitmap>());
    bitmap->SetPixelFormat(pf24bit);
    bitmap->SetSize(width, height);
    const TColor colors[] = {clRed, clLime, clBlue, clYellow};
    for (int i = 0; i < 4; ++i) {
        bitmap->GetCanvas()->GetBrush()->SetColor(colors[i]);
        int left = i % 2 ? width / 2 : 0, top = i / 2 ? height / 2 : 0;
        bitmap->GetCanvas()->FillRect(Rect(left, top, i % 2 ? width : width / 2, i / 2 ? height : height / 2));
    }
    return bitmap;
}

// The JPEG file of Quarters(width, height) as the class writes it.
std::vector<Byte> Encoded(int width, int height, bool progressive)
{
    TOwned<TBitmap> source = Quarters(width, height);
    TOwned<TJPEGImage> encoder(New<TJPEGImage>());
    encoder->SetProgressiveEncoding(progressive);
    encoder->Assign(source.get());
    TOwned<TMemoryStream> file(New<TMemoryStream>());
    encoder->SaveToStream(file.get());
    return BytesOf(file.get());
}

// The colour in the middle of each quarter, and one pixel inside each
// corner of the picture.
void ExpectQuarters(TBitmap* decoded, int width, int height, const char* what)
{
    EXPECT_EQ(decoded->GetWidth(), width) << what;
    EXPECT_EQ(decoded->GetHeight(), height) << what;
    const TColor colors[] = {clRed, clLime, clBlue, clYellow};
    for (int i = 0; i < 4; ++i) {
        const int left = i % 2 ? width / 2 : 0, top = i / 2 ? height / 2 : 0;
        const int right = i % 2 ? width - 1 : width / 2 - 1, bottom = i / 2 ? height - 1 : height / 2 - 1;
        TCanvas* canvas = decoded->GetCanvas();
        ExpectNear(canvas->GetPixels((left + right) / 2, (top + bottom) / 2), colors[i], what);
        ExpectNear(canvas->GetPixels(i % 2 ? right - 4 : left + 4, i / 2 ? bottom - 4 : top + 4), colors[i], what);
    }
}

TEST_F(JpegTest, DecodesAFileAtEveryScale)
{
    TOwned<TJPEGImage> jpeg(New<TJPEGImage>());
    jpeg->LoadFromFile(Fixture(L"photo.jpg"));
    EXPECT_FALSE(jpeg->GetEmpty());
    EXPECT_EQ(jpeg->GetWidth(), 64);
    EXPECT_EQ(jpeg->GetHeight(), 48);

    // The fixture fades from red at the top to blue at the bottom.
    TOwned<TBitmap> full = Decoded(jpeg.get());
    EXPECT_EQ(full->GetPixelFormat(), pf24bit);
    ExpectNear(full->GetCanvas()->GetPixels(32, 0), clRed, "top");
    ExpectNear(full->GetCanvas()->GetPixels(32, 47), clBlue, "bottom");

    const std::pair<TJPEGScale, int> scales[] = {{jsHalf, 32}, {jsQuarter, 16}, {jsEighth, 8}, {jsFullSize, 64}};
    for (auto [scale, width] : scales) {
        jpeg->SetScale(scale);
        EXPECT_EQ(jpeg->GetWidth(), width);
        EXPECT_EQ(Decoded(jpeg.get())->GetWidth(), width);
        EXPECT_EQ(Decoded(jpeg.get())->GetHeight(), width * 3 / 4);
    }

    jpeg->SetGrayscale(true);
    TColor grey = Decoded(jpeg.get())->GetCanvas()->GetPixels(32, 0);
    EXPECT_EQ(GetRValue(grey), GetGValue(grey));
    EXPECT_EQ(GetGValue(grey), GetBValue(grey));
    EXPECT_THROW(jpeg->SetWidth(10), EInvalidGraphicOperation);
}

TEST_F(JpegTest, AnImageWrittenByTheClassReadsBackAtTheSameSize)
{
    TOwned<TBitmap> source = Quarters(37, 21);
    TOwned<TJPEGImage> jpeg(New<TJPEGImage>());
    jpeg->Assign(source.get());
    EXPECT_EQ(jpeg->GetWidth(), 37);

    TOwned<TMemoryStream> file(New<TMemoryStream>());
    jpeg->SaveToStream(file.get());
    std::vector<Byte> bytes = BytesOf(file.get());
    ASSERT_GT(bytes.size(), 4u);
    EXPECT_EQ(bytes[0], 0xFF);
    EXPECT_EQ(bytes[1], 0xD8);

    TOwned<TJPEGImage> reread(New<TJPEGImage>());
    reread->LoadFromStream(StreamOf(bytes).get());
    EXPECT_EQ(reread->GetWidth(), 37);
    EXPECT_EQ(reread->GetHeight(), 21);
    TOwned<TBitmap> decoded = Decoded(reread.get());
    ExpectNear(decoded->GetCanvas()->GetPixels(4, 4), clRed, "red quarter");
    ExpectNear(decoded->GetCanvas()->GetPixels(33, 4), clLime, "lime quarter");
    ExpectNear(decoded->GetCanvas()->GetPixels(4, 18), clBlue, "blue quarter");
    ExpectNear(decoded->GetCanvas()->GetPixels(33, 18), clYellow, "yellow quarter");

    // Saving again writes the same bytes; the encoding is not redone.
    TOwned<TMemoryStream> again(New<TMemoryStream>());
    reread->SaveToStream(again.get());
    EXPECT_EQ(BytesOf(again.get()), bytes);
}

TEST_F(JpegTest, EncodingFollowsQualityGreyAndProgression)
{
    TOwned<TBitmap> source = Quarters(64, 64);
    source->GetCanvas()->GetFont()->SetSize(20);
    source->GetCanvas()->GetBrush()->SetStyle(bsClear);
    source->GetCanvas()->TextOut(4, 20, L"Detail");

    auto encode = [&](int quality, bool grey, bool progressive) {
        TOwned<TJPEGImage> jpeg(New<TJPEGImage>());
        jpeg->SetCompressionQuality(quality);
        jpeg->SetGrayscale(grey);
        jpeg->SetProgressiveEncoding(progressive);
        jpeg->Assign(source.get());
        TOwned<TMemoryStream> file(New<TMemoryStream>());
        jpeg->SaveToStream(file.get());
        return BytesOf(file.get());
    };
    auto hasMarker = [](const std::vector<Byte>& bytes, Byte marker) {
        for (size_t i = 0; i + 1 < bytes.size(); ++i)
            if (bytes[i] == 0xFF && bytes[i + 1] == marker)
                return true;
        return false;
    };
    std::vector<Byte> low = encode(10, false, false);
    std::vector<Byte> high = encode(95, false, false);
    EXPECT_LT(low.size(), high.size());
    EXPECT_TRUE(hasMarker(high, 0xC0)) << "baseline frame";
    EXPECT_TRUE(hasMarker(encode(90, false, true), 0xC2)) << "progressive frame";

    TOwned<TJPEGImage> grey(New<TJPEGImage>());
    grey->LoadFromStream(StreamOf(encode(90, true, false)).get());
    TColor pixel = Decoded(grey.get())->GetCanvas()->GetPixels(4, 4);
    EXPECT_EQ(GetRValue(pixel), GetBValue(pixel)) << "a grey file has one channel";

    // Out-of-range qualities are brought into 1 .. 100.
    TOwned<TJPEGImage> jpeg(New<TJPEGImage>());
    jpeg->SetCompressionQuality(0);
    EXPECT_EQ(jpeg->GetCompressionQuality(), 1);
    jpeg->SetCompressionQuality(250);
    EXPECT_EQ(jpeg->GetCompressionQuality(), 100);
}

TEST_F(JpegTest, RefusesWhatIsNoJpegAndKeepsItsImage)
{
    TOwned<TJPEGImage> jpeg(New<TJPEGImage>());
    jpeg->LoadFromFile(Fixture(L"photo.jpg"));
    std::vector<Byte> notJpeg = ReadFixture(L"quad24.bmp");
    std::vector<Byte> noFrame = {0xFF, 0xD8, 0xFF, 0xD9}; // start and end, nothing between
    for (const auto& bytes : {notJpeg, noFrame, std::vector<Byte>{}}) {
        try {
            jpeg->LoadFromStream(StreamOf(bytes).get());
            ADD_FAILURE() << "accepted " << bytes.size() << " bytes";
        } catch (const EInvalidGraphic& e) {
            EXPECT_FALSE(e.Message().empty());
        }
        EXPECT_EQ(jpeg->GetWidth(), 64);
    }
}

// The offset of the height in the first frame header (baseline or progressive).
size_t FrameSizeAt(const std::vector<Byte>& bytes)
{
    for (size_t i = 0; i + 9 < bytes.size(); ++i)
        if (bytes[i] == 0xFF && (bytes[i + 1] == 0xC0 || bytes[i + 1] == 0xC2))
            return i + 5;
    ADD_FAILURE() << "no frame header";
    return 0;
}

std::vector<Byte> WithFrameSize(std::vector<Byte> bytes, int width, int height)
{
    const size_t at = FrameSizeAt(bytes);
    bytes[at] = static_cast<Byte>(height >> 8);
    bytes[at + 1] = static_cast<Byte>(height);
    bytes[at + 2] = static_cast<Byte>(width >> 8);
    bytes[at + 3] = static_cast<Byte>(width);
    return bytes;
}

// Data that ends before the picture does is an error of the load, raised
// where the data runs out: nothing is filled in for the missing part, the
// cost stays that of the data there is, and the image held before stays.
TEST_F(JpegTest, DataEndingBeforeThePictureIsAnErrorOfTheLoad)
{
    const std::vector<Byte> photo = ReadFixture(L"photo.jpg");
    std::vector<Byte> cut(photo.begin(), photo.begin() + static_cast<long>(photo.size() * 2 / 3));
    std::vector<Byte> cutWithEnd = cut;
    cutWithEnd.insert(cutWithEnd.end(), {0xFF, 0xD9});
    const std::vector<Byte> progressive = Encoded(64, 48, true);
    std::vector<Byte> progressiveCut(progressive.begin(), progressive.begin() + static_cast<long>(progressive.size() / 2));
    const std::pair<const char*, std::vector<Byte>> cases[] = {
        {"cut at two thirds", cut},
        {"cut, then an end marker", cutWithEnd},
        {"its frame stating 16384 x 16384", WithFrameSize(photo, 16384, 16384)},
        {"its frame stating 65000 x 8", WithFrameSize(photo, 65000, 8)},
        {"progressive, cut in half", progressiveCut},
        {"progressive, its frame stating 16384 x 16384", WithFrameSize(progressive, 16384, 16384)},
    };
    TOwned<TJPEGImage> jpeg(New<TJPEGImage>());
    jpeg->LoadFromFile(Fixture(L"photo.jpg"));
    for (const auto& [what, bytes] : cases) {
        bool refused = false;
        const SIZE_T grown = testing_support::PeakMemoryRise([&] {
            try {
                jpeg->LoadFromStream(StreamOf(bytes).get());
            } catch (const EInvalidGraphic&) {
                refused = true;
            }
        });
        EXPECT_TRUE(refused) << what;
        EXPECT_LT(grown, SIZE_T(32) << 20) << what;
        EXPECT_EQ(jpeg->GetWidth(), 64) << what;
        EXPECT_EQ(jpeg->GetHeight(), 48) << what;
        ExpectNear(Decoded(jpeg.get())->GetCanvas()->GetPixels(32, 47), clBlue, what);
    }
    // The whole files still read.
    jpeg->LoadFromStream(StreamOf(progressive).get());
    EXPECT_EQ(jpeg->GetWidth(), 64);
    ExpectNear(Decoded(jpeg.get())->GetCanvas()->GetPixels(60, 44), clYellow, "progressive");
}

// A progressive file keeps every coefficient of its picture while it is
// read, which a well compressed file of a large picture can need many times
// its own size for: what a picture may take is the size its header states,
// up to the pixel limit where one is in force, however well it compresses.
TEST_F(JpegTest, PicturesUpToTheLimitReadBackWhateverTheirCoding)
{
    const struct {
        const char* what;
        int side;
        bool progressive;
        Int64 limit;
    } cases[] = {
        {"progressive, 4000 x 4000 under the limit", 4000, true, 4096 * 4096},
        {"progressive, 4096 x 4096 under the limit", 4096, true, 4096 * 4096},
        {"baseline, 4096 x 4096 under the limit", 4096, false, 4096 * 4096},
        {"progressive, 6000 x 6000 with no limit", 6000, true, 0},
    };
    for (const auto& c : cases) {
        const std::vector<Byte> file = Encoded(c.side, c.side, c.progressive);
        TOwned<TJPEGImage> jpeg(New<TJPEGImage>());
        try {
            TPixelLimitScope limit(c.limit);
            jpeg->LoadFromStream(StreamOf(file).get());
        } catch (const Exception& e) {
            ADD_FAILURE() << c.what << " (" << file.size() << " bytes) refused: " << e.Message().c_str();
            continue;
        }
        ExpectQuarters(Decoded(jpeg.get()).get(), c.side, c.side, c.what);
    }
}

// Where each scan of a JPEG file lies: from its header's marker to the
// marker that ends its coded data.
struct TScanPlace {
    size_t Begin, End;
};

std::vector<TScanPlace> ScanPlaces(const std::vector<Byte>& file)
{
    std::vector<TScanPlace> scans;
    for (size_t at = 2; at + 3 < file.size() && file[at + 1] != 0xD9;) {
        if (file[at] != 0xFF) {
            ADD_FAILURE() << "no marker at " << at;
            break;
        }
        size_t end = at + 2 + (file[at + 2] << 8 | file[at + 3]);
        if (file[at + 1] == 0xDA) {
            auto endsData = [&](size_t i) {
                return file[i] == 0xFF && file[i + 1] != 0 && (file[i + 1] < 0xD0 || file[i + 1] > 0xD7);
            };
            while (end + 1 < file.size() && !endsData(end))
                ++end;
            scans.push_back({at, end});
        }
        at = end;
    }
    return scans;
}

std::vector<Byte> WithoutEndMarker(std::vector<Byte> file)
{
    EXPECT_TRUE(file.size() > 2 && file[file.size() - 2] == 0xFF && file.back() == 0xD9) << "no end marker";
    file.resize(file.size() - 2);
    return file;
}

std::vector<Byte> FirstBytes(const std::vector<Byte>& file, size_t count)
{
    return std::vector<Byte>(file.begin(), file.begin() + static_cast<long>(count));
}

std::vector<Byte> WithoutScan(std::vector<Byte> file, size_t index)
{
    const TScanPlace scan = ScanPlaces(file).at(index);
    file.erase(file.begin() + static_cast<long>(scan.Begin), file.begin() + static_cast<long>(scan.End));
    return file;
}

// The JPEG file of Quarters(width, height) in grey, as the class writes it.
std::vector<Byte> EncodedGrey(int width, int height, bool progressive)
{
    TOwned<TJPEGImage> encoder(New<TJPEGImage>());
    encoder->SetGrayscale(true);
    encoder->SetProgressiveEncoding(progressive);
    encoder->Assign(Quarters(width, height).get());
    TOwned<TMemoryStream> file(New<TMemoryStream>());
    encoder->SaveToStream(file.get());
    return BytesOf(file.get());
}

// Quarters(width, height) coded as the class never writes it (arithmetic
// coding, a scan for each component), through libjpeg itself.
std::vector<Byte> EncodedWith(int width, int height, const std::function<void(jpeg_compress_struct&)>& Setup)
{
    TOwned<TBitmap> source = Quarters(width, height);
    return inkjpeg::Compressed(width, height, 3, JCS_EXT_BGR, Setup, [&](int y, unsigned char* row) {
        std::memcpy(row, source->GetScanLine(y), static_cast<size_t>(width) * 3);
    });
}

// The end marker is all a whole file may miss: files that stop after their
// last coded byte (cut-off downloads, some cameras) read as the whole file
// does, while data that stops where rows are still due (inside a scan, or
// before a progressive file's last scan) is refused as ending early.
TEST_F(JpegTest, AFileWithoutItsEndMarkerReadsWhenEveryRowIsThere)
{
    const std::vector<Byte> photo = ReadFixture(L"photo.jpg");
    const std::vector<Byte> baseline = Encoded(64, 48, false);
    const std::vector<Byte> progressive = Encoded(64, 48, true);
    const std::vector<Byte> greyProgressive = EncodedGrey(64, 48, true);
    const std::vector<Byte> arithmetic = EncodedWith(64, 48, [](jpeg_compress_struct& info) { info.arith_code = TRUE; });
    static const jpeg_scan_info scanEach[] = {{1, {0}, 0, 63, 0, 0}, {1, {1}, 0, 63, 0, 0}, {1, {2}, 0, 63, 0, 0}};
    const std::vector<Byte> scanEachComponent = EncodedWith(64, 48, [](jpeg_compress_struct& info) {
        info.scan_info = scanEach;
        info.num_scans = 3;
    });
    const std::vector<TScanPlace> scans = ScanPlaces(progressive);
    ASSERT_GE(scans.size(), 3u);
    const TScanPlace last = scans.back();
    const struct {
        const char* what;
        std::vector<Byte> whole;
        std::vector<Byte> read;
    } reads[] = {
        {"the photo, baseline", photo, WithoutEndMarker(photo)},
        {"four quarters, baseline", baseline, WithoutEndMarker(baseline)},
        {"four quarters, progressive", progressive, WithoutEndMarker(progressive)},
        {"four grey quarters, progressive", greyProgressive, WithoutEndMarker(greyProgressive)},
        {"four quarters, a scan for each component", scanEachComponent, WithoutEndMarker(scanEachComponent)},
        {"four quarters, progressive, bytes after the last scan", progressive, [&] {
             std::vector<Byte> file = WithoutEndMarker(progressive);
             file.insert(file.end(), {0x12, 0x34, 0x56});
             return file;
         }()},
    };
    for (const auto& c : reads) {
        TOwned<TJPEGImage> whole(New<TJPEGImage>());
        whole->LoadFromStream(StreamOf(c.whole).get());
        TOwned<TJPEGImage> jpeg(New<TJPEGImage>());
        try {
            jpeg->LoadFromStream(StreamOf(c.read).get());
        } catch (const Exception& e) {
            ADD_FAILURE() << c.what << ": " << e.Message().c_str();
            continue;
        }
        TOwned<TBitmap> expected = Decoded(whole.get()), decoded = Decoded(jpeg.get());
        ASSERT_EQ(decoded->GetWidth(), expected->GetWidth()) << c.what;
        for (int y = 0; y < decoded->GetHeight(); ++y)
            ASSERT_EQ(std::memcmp(decoded->GetScanLine(y), expected->GetScanLine(y), decoded->GetWidth() * 3), 0)
                << c.what << ", row " << y;
    }

    const struct {
        const char* what;
        std::vector<Byte> bytes;
    } refused[] = {
        {"baseline, its last coded byte missing too", FirstBytes(baseline, baseline.size() - 3)},
        {"the photo, cut in its scan", FirstBytes(photo, (ScanPlaces(photo).at(0).Begin + photo.size()) / 2)},
        {"progressive, its last scan missing", FirstBytes(progressive, last.Begin)},
        {"progressive, its last scan's header only", FirstBytes(progressive, last.Begin + 2 +
                                                                   (progressive[last.Begin + 2] << 8 |
                                                                    progressive[last.Begin + 3]))},
        {"progressive, its last coded byte missing too", FirstBytes(progressive, progressive.size() - 3)},
        {"grey progressive, its last coded byte missing too",
         FirstBytes(greyProgressive, greyProgressive.size() - 3)},
        {"progressive, its first scan only", FirstBytes(progressive, scans[1].Begin)},
        {"a scan for each component, the last missing",
         FirstBytes(scanEachComponent, ScanPlaces(scanEachComponent).at(2).Begin)},
        // Arithmetic coding reads missing data as zeros without a word.
        {"arithmetic coded, cut in its scan", FirstBytes(arithmetic, arithmetic.size() - 20)},
    };
    TOwned<TJPEGImage> jpeg(New<TJPEGImage>());
    jpeg->LoadFromFile(Fixture(L"photo.jpg"));
    for (const auto& c : refused) {
        try {
            jpeg->LoadFromStream(StreamOf(c.bytes).get());
            ADD_FAILURE() << c.what << ": loaded";
        } catch (const EInvalidGraphic& e) {
            EXPECT_NE(e.Message().find(L"Premature end of JPEG file"), String::npos)
                << c.what << ": " << e.Message().c_str();
        }
        EXPECT_EQ(jpeg->GetWidth(), 64) << c.what;
        ExpectNear(Decoded(jpeg.get())->GetCanvas()->GetPixels(32, 47), clBlue, c.what);
    }
}

// Data that ends before the picture does costs no more than the data: a
// progressive file's store is not made for a file cut before its last scan.
// Whether the last scan itself is whole only its decoding shows: a cut there
// is refused at no more than what the whole file costs.
TEST_F(JpegTest, ACutProgressiveFileIsRefusedAtTheCostOfItsData)
{
    const std::vector<Byte> file = Encoded(4096, 4096, true);
    const size_t lastScan = ScanPlaces(file).back().Begin;
    TOwned<TJPEGImage> jpeg(New<TJPEGImage>());
    jpeg->LoadFromFile(Fixture(L"photo.jpg"));
    const SIZE_T wholeCost = testing_support::PeakMemoryRise([&] {
        TOwned<TJPEGImage> whole(New<TJPEGImage>());
        TPixelLimitScope limit(4096 * 4096);
        whole->LoadFromStream(StreamOf(file).get());
    });
    const struct {
        size_t cut;
        SIZE_T bound;
    } cases[] = {
        {file.size() / 2, SIZE_T(8) << 20},
        {lastScan, SIZE_T(8) << 20},
        {file.size() - 3, wholeCost + (SIZE_T(2) << 20)},
    };
    for (const auto& c : cases) {
        const std::vector<Byte> bytes = FirstBytes(file, c.cut);
        String message;
        const SIZE_T grown = testing_support::PeakMemoryRise([&] {
            try {
                TPixelLimitScope limit(4096 * 4096);
                jpeg->LoadFromStream(StreamOf(bytes).get());
            } catch (const EInvalidGraphic& e) {
                message = e.Message();
            }
        });
        EXPECT_NE(message.find(L"Premature end"), String::npos) << c.cut << ": " << message.c_str();
        EXPECT_LT(grown, c.bound) << "cut at " << c.cut << " of " << file.size();
        EXPECT_EQ(jpeg->GetWidth(), 64);
    }
}

// A progressive file whose later scans never come costs the whole store of
// coefficients and the picture for what its first scans hold, whether it
// stops there or closes with an end marker: both are refused as ending
// early, at the cost of their data.
TEST_F(JpegTest, AProgressiveFileClosedBeforeItsLaterScansIsRefusedAtTheCostOfItsData)
{
    const std::vector<Byte> file = Encoded(4096, 4096, true);
    const std::vector<TScanPlace> scans = ScanPlaces(file);
    ASSERT_GE(scans.size(), 3u);
    const auto closed = [&](size_t cut) {
        std::vector<Byte> bytes = FirstBytes(file, cut);
        bytes.insert(bytes.end(), {0xFF, 0xD9});
        return bytes;
    };
    const struct {
        const char* what;
        std::vector<Byte> bytes;
    } cases[] = {
        {"only its DC scan, then the end marker", closed(scans[1].Begin)},
        {"all but its last scan, then the end marker", closed(scans.back().Begin)},
    };
    for (const auto& c : cases) {
        TOwned<TJPEGImage> jpeg(New<TJPEGImage>());
        String message;
        const SIZE_T grown = testing_support::PeakMemoryRise([&] {
            try {
                TPixelLimitScope limit(4096 * 4096);
                jpeg->LoadFromStream(StreamOf(c.bytes).get());
            } catch (const EInvalidGraphic& e) {
                message = e.Message();
            }
        });
        EXPECT_NE(message.find(L"Premature end"), String::npos) << c.what << ": " << message.c_str();
        EXPECT_LT(grown, SIZE_T(8) << 20) << c.what;
        EXPECT_TRUE(jpeg->GetEmpty()) << c.what;
    }
    // The whole file, with its end marker, still reads.
    TOwned<TJPEGImage> whole(New<TJPEGImage>());
    whole->LoadFromStream(StreamOf(file).get());
    EXPECT_EQ(whole->GetWidth(), 4096);
}

// Files of inks show in their colours at their size, in every form they
// come in, sequential or progressive, and in grey when asked.
TEST_F(JpegTest, InkFilesReadAsColoursAtTheirSize)
{
    for (const inkjpeg::TInkForm form :
         {inkjpeg::TInkForm::AdobeCmyk, inkjpeg::TInkForm::AdobeYcck, inkjpeg::TInkForm::PlainCmyk}) {
        for (const bool progressive : {false, true}) {
            const std::string what = std::string(inkjpeg::FormName(form)) + (progressive ? ", progressive" : "");
            const std::vector<unsigned char> file = inkjpeg::InkJpeg(64, 48, form, progressive);
            TOwned<TJPEGImage> jpeg(New<TJPEGImage>());
            jpeg->LoadFromStream(StreamOf(std::vector<Byte>(file.begin(), file.end())).get());
            EXPECT_EQ(jpeg->GetWidth(), 64) << what;
            EXPECT_EQ(jpeg->GetHeight(), 48) << what;
            TOwned<TBitmap> decoded = Decoded(jpeg.get());
            for (const auto& [x, y] : {std::pair{16, 12}, std::pair{48, 12}, std::pair{16, 36}, std::pair{48, 36}})
                ExpectNear(decoded->GetCanvas()->GetPixels(x, y), inkjpeg::QuarterColour(x, y, 64, 48),
                           (what + " at " + std::to_string(x) + ", " + std::to_string(y)).c_str());
            jpeg->SetGrayscale(true);
            TOwned<TBitmap> grey = Decoded(jpeg.get());
            const TColor red = grey->GetCanvas()->GetPixels(16, 12);
            EXPECT_NEAR(GetRValue(red), 76, 24) << what << " in grey"; // 0.299 of full red
            EXPECT_EQ(GetRValue(red), GetBValue(red)) << what << " in grey";
        }
    }
}

// Writes bits into coded data, a stuffed zero after each 0xFF byte, the last
// byte filled with ones.
class TBitWriter {
public:
    void Put(unsigned Value, int Count)
    {
        for (int i = Count - 1; i >= 0; --i) {
            byte_ = static_cast<Byte>(byte_ << 1 | (Value >> i & 1));
            if (++filled_ == 8)
                Flush();
        }
    }
    std::vector<Byte> Finish()
    {
        while (filled_ != 0)
            Put(1, 1);
        return bytes_;
    }

private:
    void Flush()
    {
        bytes_.push_back(byte_);
        if (byte_ == 0xFF)
            bytes_.push_back(0);
        byte_ = 0;
        filled_ = 0;
    }
    std::vector<Byte> bytes_;
    Byte byte_ = 0;
    int filled_ = 0;
};

// A progressive grey file of Side x Side whose only scan sends the first
// band of every block's AC coefficients as end-of-band runs, with no scan of
// its DC coefficients before it: a few hundred bytes for any size.
std::vector<Byte> EndOfBandRunsOnly(int Side)
{
    std::vector<Byte> file = {0xFF, 0xD8};
    auto segment = [&](Byte marker, std::vector<Byte> body) {
        const size_t length = body.size() + 2;
        file.insert(file.end(), {0xFF, marker, static_cast<Byte>(length >> 8), static_cast<Byte>(length)});
        file.insert(file.end(), body.begin(), body.end());
    };
    std::vector<Byte> quantization(65, 1);
    quantization[0] = 0; // 8-bit table 0
    segment(0xDB, quantization);
    segment(0xC2, {8, static_cast<Byte>(Side >> 8), static_cast<Byte>(Side), static_cast<Byte>(Side >> 8),
                   static_cast<Byte>(Side), 1, 1, 0x11, 0});
    // AC table 0: a run of 2^14 + 14 bits in one bit ("0"), of 2^r + r bits
    // for the rest in two ("10").
    std::vector<Byte> table = {0x10, 1, 1};
    table.resize(1 + 16);
    table.insert(table.end(), {0xE0, 0x70});
    segment(0xC4, table);
    segment(0xDA, {1, 1, 0x00, 1, 63, 0x00});
    TBitWriter bits;
    Int64 blocks = Int64(Side / 8) * (Side / 8);
    for (; blocks >= 1 << 14; blocks -= std::min<Int64>(blocks, (1 << 15) - 1)) {
        bits.Put(0, 1);
        bits.Put(static_cast<unsigned>(std::min<Int64>(blocks, (1 << 15) - 1) - (1 << 14)), 14);
    }
    if (blocks != 0) {
        EXPECT_TRUE(blocks >= 1 << 7 && blocks < 1 << 8) << "a side whose last run the table has no code for";
        bits.Put(2, 2);
        bits.Put(static_cast<unsigned>(blocks - (1 << 7)), 7);
    }
    const std::vector<Byte> data = bits.Finish();
    file.insert(file.end(), data.begin(), data.end());
    file.insert(file.end(), {0xFF, 0xD9});
    return file;
}

// Scans that send coefficients out of order (a band before its DC
// coefficients, a refinement of precision never sent) are no file an encoder
// writes, and each would cost a pass over the whole picture's coefficients
// for the few bytes it takes: damage, refused at the start of such a scan,
// with an end marker or without.
TEST_F(JpegTest, ScansOutOfOrderAreDamage)
{
    const std::vector<Byte> progressive = Encoded(64, 48, true);
    const std::vector<Byte> runsOnly = EndOfBandRunsOnly(16384);
    const struct {
        const char* what;
        std::vector<Byte> bytes;
    } cases[] = {
        {"16384 x 16384, one scan of end-of-band runs", runsOnly},
        {"16384 x 16384, one scan of end-of-band runs, without its end marker", WithoutEndMarker(runsOnly)},
        {"progressive, its DC scan taken out", WithoutScan(progressive, 0)},
        {"progressive, a refinement taken out", WithoutScan(progressive, 5)},
        {"progressive, a refinement taken out, without its end marker",
         WithoutEndMarker(WithoutScan(progressive, 5))},
    };
    ASSERT_LT(runsOnly.size(), 600u);
    TOwned<TJPEGImage> jpeg(New<TJPEGImage>());
    jpeg->LoadFromFile(Fixture(L"photo.jpg"));
    for (const auto& c : cases) {
        String message;
        const SIZE_T grown = testing_support::PeakMemoryRise([&] {
            try {
                jpeg->LoadFromStream(StreamOf(c.bytes).get());
            } catch (const EInvalidGraphic& e) {
                message = e.Message();
            }
        });
        EXPECT_FALSE(message.empty()) << c.what << ": loaded";
        EXPECT_LT(grown, SIZE_T(16) << 20) << c.what;
        EXPECT_EQ(jpeg->GetWidth(), 64) << c.what;
        ExpectNear(Decoded(jpeg.get())->GetCanvas()->GetPixels(32, 47), clBlue, c.what);
    }
    // The whole progression reads, its end marker there or not.
    for (const auto& bytes : {progressive, WithoutEndMarker(progressive)}) {
        jpeg->LoadFromStream(StreamOf(bytes).get());
        ExpectQuarters(Decoded(jpeg.get()).get(), 64, 48, "the whole progression");
    }
}

// A loaded picture that is never drawn holds its file, not a bitmap: the
// bitmap is made when the picture is first drawn or asked for, at the scale
// set by then.
TEST_F(JpegTest, ALoadedPictureHoldsItsFileUntilItIsDrawn)
{
    const std::vector<Byte> file = Encoded(1024, 1024, false);
    std::vector<TOwned<TJPEGImage>> loaded;
    const auto before = static_cast<Int64>(testing_support::MemoryInUse());
    for (int i = 0; i < 20; ++i) {
        loaded.emplace_back(New<TJPEGImage>());
        loaded.back()->LoadFromStream(StreamOf(file).get());
    }
    const Int64 held = static_cast<Int64>(testing_support::MemoryInUse()) - before;
    EXPECT_LT(held, 20 * static_cast<Int64>(file.size()) + (1 << 20)) << "20 files of " << file.size() << " bytes";
    ExpectQuarters(Decoded(loaded.front().get()).get(), 1024, 1024, "drawn after the loads");

    // A scale set after the load is the only one decoded.
    const std::vector<Byte> large = Encoded(4096, 4096, false);
    TOwned<TJPEGImage> jpeg(New<TJPEGImage>());
    TOwned<TBitmap> eighth;
    const SIZE_T grown = testing_support::PeakMemoryRise([&] {
        jpeg->LoadFromStream(StreamOf(large).get());
        jpeg->SetScale(jsEighth);
        eighth = Decoded(jpeg.get());
    });
    ExpectQuarters(eighth.get(), 512, 512, "an eighth");
    EXPECT_LT(grown, SIZE_T(16) << 20) << "a full-size bitmap is 48 MB";
}

// A picture that states more than can be held says so in words, with its size.
TEST_F(JpegTest, APictureTooLargeToHoldIsRefusedInWords)
{
    TOwned<TJPEGImage> jpeg(New<TJPEGImage>());
    try {
        jpeg->LoadFromStream(StreamOf(WithFrameSize(Encoded(64, 48, true), 65000, 65000)).get());
        ADD_FAILURE() << "loaded";
    } catch (const EInvalidGraphic& e) {
        EXPECT_NE(e.Message().find(L"65000 x 65000 pixels"), String::npos) << e.Message().c_str();
    }
    EXPECT_TRUE(jpeg->GetEmpty());
}

// Under a pixel limit a larger picture is refused from its header.
TEST_F(JpegTest, APixelLimitRefusesLargerPictures)
{
    TOwned<TJPEGImage> jpeg(New<TJPEGImage>());
    try {
        TPixelLimitScope limit(64 * 48 - 1);
        jpeg->LoadFromStream(StreamOf(ReadFixture(L"photo.jpg")).get());
        ADD_FAILURE() << "a picture over the limit loaded";
    } catch (const EPictureTooLarge& e) {
        EXPECT_EQ(e.Width, 64);
        EXPECT_EQ(e.Height, 48);
        EXPECT_NE(e.Message().find(L"64 x 48"), String::npos);
    }
    EXPECT_TRUE(jpeg->GetEmpty());
    TPixelLimitScope limit(64 * 48);
    jpeg->LoadFromStream(StreamOf(ReadFixture(L"photo.jpg")).get());
    EXPECT_EQ(jpeg->GetWidth(), 64);
}

TEST_F(JpegTest, PicturesPickTheJpegClassByNameOrContent)
{
    TOwned<TPicture> picture(New<TPicture>());
    picture->LoadFromFile(Fixture(L"photo.jpg"));
    EXPECT_NE(dynamic_cast<TJPEGImage*>(picture->GetGraphic()), nullptr);
    picture->LoadFromStream(StreamOf(ReadFixture(L"photo.jpg")).get());
    ASSERT_NE(dynamic_cast<TJPEGImage*>(picture->GetGraphic()), nullptr);
    EXPECT_EQ(picture->GetHeight(), 48);

    TOwned<TBitmap> target(New<TBitmap>());
    target->SetPixelFormat(pf24bit);
    target->SetSize(16, 12);
    target->GetCanvas()->StretchDraw(Rect(0, 0, 16, 12), picture->GetGraphic());
    ExpectNear(target->GetCanvas()->GetPixels(8, 11), clBlue, "drawn bottom");

    TOwned<TJPEGImage> copy(New<TJPEGImage>());
    copy->Assign(picture->GetGraphic());
    EXPECT_TRUE(copy->Equals(picture->GetGraphic()));
}

} // namespace
