// The GDI+ pictures: the format sniffer and the file-header probes over
// small good and corrupt files, the bytes kept exactly through a form
// stream, BMP keying and stretching, rotation, and the change events.
#include "AdvGDIP.h"
#include "GDIPicture.h"
#include "HTMLTestSupport.h"
#include "MetafileForms.h"
#include "StreamBytes.h"
#include "TestSupport.h"
#include <gtest/gtest.h>

using htmltest::TSurface;
using testing_support::TempDir;

namespace {

// Takes ints, so a value such as 0x89 needs no cast at the call, and appends one by one, so zero
// bytes stay in the string instead of ending it.
std::string Bytes(std::initializer_list<int> values)
{
    std::string s;
    for (int v : values)
        s.push_back(static_cast<char>(v));
    return s;
}

// Fills up with zero bytes to exactly size, so Padded(pngSignature, 43) is the 8 signature bytes
// and 35 zeros. A head longer than size would be cut.
std::string Padded(std::string head, std::size_t size)
{
    head.resize(size, '\0');
    return head;
}

std::string LE16(int v) { return Bytes({v & 0xFF, (v >> 8) & 0xFF}); }
// Takes long long because 0x9AC6CDD7 does not fit a signed 32-bit int. Masking also handles
// negatives: -8 becomes F8 FF FF FF, the height of a top-down BMP.
std::string LE32(long long v) { return Bytes({int(v & 0xFF), int((v >> 8) & 0xFF), int((v >> 16) & 0xFF), int((v >> 24) & 0xFF)}); }
std::string BE16(int v) { return Bytes({(v >> 8) & 0xFF, v & 0xFF}); }
std::string BE32(long long v) { return Bytes({int((v >> 24) & 0xFF), int((v >> 16) & 0xFF), int((v >> 8) & 0xFF), int(v & 0xFF)}); }

const std::string pngSignature = Bytes({0x89, 0x50, 0x4E, 0x47, 0x0D, 0x0A, 0x1A, 0x0A});

TEST(SniffPictureFormat, KnowsEachSignatureAndNeedsFortyFourBytes)
{
    // The near misses differ from a good case in one respect: one byte fewer, 43 instead of 42,
    // the two bytes swapped, or X for the blank before EMF. The EMF mark lies at offset 40, so
    // those two strings are 44 bytes long, the shortest length accepted.
    struct Case {
        const char* name;
        std::string data;
        TPictureFormat expected;
    } cases[] = {
        {"PNG of 44 bytes", Padded(pngSignature, 44), pfPNG},
        {"PNG of 43 bytes", Padded(pngSignature, 43), pfNone},
        {"Intel TIFF", Padded("II" + LE16(42), 44), pfTiff},
        {"II without 42 is nothing else either", Padded("II" + LE16(43), 44), pfNone},
        {"Motorola TIFF", Padded("MM" + Bytes({0, 0x2A}), 44), pfTiff},
        {"MM without 42", Padded("MM" + Bytes({0x2A, 0}), 44), pfNone},
        {"BMP", Padded("BM", 44), pfBMP},
        {"JPEG", Padded(Bytes({0xFF, 0xD8, 0xFF, 0xE0}), 44), pfJPG},
        {"GIF", Padded("GIF89a", 44), pfGIF},
        {"placeable WMF", Padded(LE32(0x9AC6CDD7), 44), pfMetaFile},
        {"EMF", Padded(LE32(1), 40) + " EMF", pfMetaFile},
        {"record 1 without EMF", Padded(LE32(1), 40) + "XEMF", pfNone},
        {"icon", Padded(Bytes({0, 0, 1, 0}), 44), pfICO},
        {"zeros", std::string(64, '\0'), pfNone},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.name);
        EXPECT_EQ(SniffPictureFormat(k.data.data(), k.data.size()), k.expected);
    }
    // The pointer has to be tested too: null with a length over 44 still gives pfNone.
    EXPECT_EQ(SniffPictureFormat(nullptr, 100), pfNone);
}

// ---------------------------------------------------------------------------
std::string JpegSof(int marker, int height, int width)
{
    // A frame segment puts the height before the width, so JpegSof(0xC0, 30, 40) is a picture 40
    // wide and 30 high. The declared length of 17 counts its own two bytes but not the marker.
    return Bytes({0xFF, marker}) + BE16(17) + Bytes({8}) + BE16(height) + BE16(width) + std::string(12, '\0');
}
// The length of 16 is its own two bytes, the four of JFIF and ten zeros, so a probe that skips by
// it lands exactly on the next marker.
const std::string jpegApp0 = Bytes({0xFF, 0xE0}) + BE16(16) + "JFIF" + std::string(10, '\0');

std::string BmpHeader(long long width, long long height)
{
    // These are 54 bytes in all, 14 of file header and 40 of info header, with no pixels behind
    // them, though the size field says 70. Width and height lie at offsets 18 and 22.
    return "BM" + LE32(70) + LE32(0) + LE32(54) + LE32(40) + LE32(width) + LE32(height) + LE16(1) + LE16(24) +
           std::string(24, '\0');
}

// Both the delay and, in the test, the transparent index are 0x2C, the byte that also introduces
// an image descriptor. A probe that searched for the first 0x2C would stop inside the extension;
// it has to skip the extension by its block lengths.
std::string GifWithControlExtension(int transparentIndex, int width, int height)
{
    // Header, logical screen (global table of 2 colours), a graphic control
    // extension, the image descriptor.
    return std::string("GIF89a") + LE16(width) + LE16(height) + Bytes({0x80, 0, 0}) + std::string(6, '\0') +
           Bytes({0x21, 0xF9, 4, 1}) + LE16(0x2C) + Bytes({transparentIndex, 0}) + Bytes({0x2C}) + LE16(0) + LE16(0) +
           LE16(width) + LE16(height) + Bytes({0});
}

// Builds one little-endian directory at offset 8, each entry a 12-byte record of type 4 (32-bit)
// and count 1. The declared number is separate from the entries given, so a test can claim more or
// fewer than there are.
std::string TiffWith(std::initializer_list<std::pair<int, long long>> entries, int declared)
{
    std::string s = "II" + LE16(42) + LE32(8) + LE16(declared);
    for (const auto& [tag, value] : entries)
        s += LE16(tag) + LE16(4) + LE32(1) + LE32(value);
    return s;
}

TEST(ImageSizeProbes, GiveTheHeaderSizeOrNothing)
{
    // The probe is chosen by the extension, in either case: the header that measures 16 x 8 as
    // a.bmp gives nothing as a.dat. A JPEG segment length includes its own two bytes, so 0 and 1
    // are impossible and end the search. In the TIFF that declares one entry the width is read and
    // the height, in the second, is not: 33 x 0.
    struct Case {
        const char* name;
        const wchar_t* file;
        std::string data;
        int width, height;
    } cases[] = {
        {"JPEG with APP0 before SOF0", L"a.jpg", Bytes({0xFF, 0xD8}) + jpegApp0 + JpegSof(0xC0, 30, 40), 40, 30},
        {"JPEG with fill bytes and a restart marker", L"b.JPEG",
         Bytes({0xFF, 0xD8, 0xFF, 0xFF, 0xD0}) + JpegSof(0xC2, 7, 9), 9, 7},
        {"JPEG whose first frame is SOF3", L"c.jpg", Bytes({0xFF, 0xD8}) + JpegSof(0xC3, 30, 40), 0, 0},
        {"JPEG with a segment length of 0", L"d.jpg", Bytes({0xFF, 0xD8, 0xFF, 0xE1, 0, 0}) + std::string(20, 'x'), 0, 0},
        {"JPEG with a segment length of 1", L"e.jpg", Bytes({0xFF, 0xD8, 0xFF, 0xE1, 0, 1, 0xFF, 0xE1}), 0, 0},
        {"JPEG cut inside its frame", L"f.jpg", Bytes({0xFF, 0xD8, 0xFF, 0xC0, 0, 17, 8, 0}), 0, 0},
        {"not a JPEG", L"g.jpg", Padded("JFIF", 30), 0, 0},
        {"PNG", L"a.png", pngSignature + BE32(13) + "IHDR" + BE32(20) + BE32(10) + std::string(9, '\0'), 20, 10},
        {"PNG wider than 16 bits", L"b.png", pngSignature + BE32(13) + "IHDR" + BE32(70000) + BE32(3) + std::string(9, '\0'), 70000, 3},
        {"PNG cut short", L"c.png", pngSignature + BE32(13) + "IHDR", 0, 0},
        {"BMP bottom-up", L"a.bmp", BmpHeader(16, 8), 16, 8},
        {"BMP top-down", L"b.bmp", BmpHeader(16, -8), 16, 8},
        {"BMP core header", L"c.bmp", "BM" + LE32(40) + LE32(0) + LE32(26) + LE32(12) + LE16(5) + LE16(6) + std::string(8, '\0'), 5, 6},
        {"not a BMP", L"d.bmp", Padded("MB", 60), 0, 0},
        {"GIF whose extension holds a 44", L"a.gif", GifWithControlExtension(0x2C, 12, 7), 12, 7},
        {"GIF without an image", L"b.gif", std::string("GIF89a") + LE16(3) + LE16(3) + Bytes({0, 0, 0, 0x3B}), 0, 0},
        {"GIF cut in its descriptor", L"c.gif", std::string("GIF87a") + LE16(3) + LE16(3) + Bytes({0, 0, 0, 0x2C, 0, 0}), 0, 0},
        {"TIFF", L"a.tif", TiffWith({{254, 0}, {256, 33}, {257, 22}}, 3), 33, 22},
        {"TIFF whose entries end before its count", L"b.TIFF", TiffWith({{254, 0}}, 1000), 0, 0},
        {"TIFF whose count ends before the sizes", L"c.tiff", TiffWith({{256, 33}, {257, 22}}, 1) + std::string(40, '\0'), 33, 0},
        {"TIFF directory past the end", L"d.tif", "II" + LE16(42) + LE32(100000) + std::string(8, '\0'), 0, 0},
        {"unknown extension", L"a.dat", BmpHeader(16, 8), 0, 0},
    };
    TempDir dir;
    for (const Case& k : cases) {
        SCOPED_TRACE(k.name);
        const std::wstring path = dir.File(k.file);
        testing_support::WriteBytes(path, k.data);
        TOwned<TAdvGDIPPicture> picture(New<TAdvGDIPPicture>());
        picture->LoadFromFile(path);
        // The bytes are held even when no size was found, so an unreadable header shows as 0 x 0
        // and not as an empty picture.
        EXPECT_FALSE(picture->GetEmpty());
        EXPECT_EQ(picture->GetWidth(), k.width);
        EXPECT_EQ(picture->GetHeight(), k.height);
    }

    // A file that cannot be read leaves the picture empty, without an error.
    TOwned<TAdvGDIPPicture> missing(New<TAdvGDIPPicture>());
    missing->LoadFromFile(dir.File(L"none.png"));
    EXPECT_TRUE(missing->GetEmpty());
}

// ---------------------------------------------------------------------------
// A 24-bit BMP of 4 x 2 pixels: the left column red (the bottom-left pixel
// is the automatic key colour), the rest blue.
std::string KeyedBmp()
{
    TOwned<TBitmap> bitmap(New<TBitmap>());
    bitmap->SetPixelFormat(pf24bit);
    bitmap->SetSize(4, 2);
    TCanvas* canvas = bitmap->GetCanvas();
    canvas->GetBrush()->SetColor(clBlue);
    canvas->FillRect(TRect(0, 0, 4, 2));
    canvas->GetBrush()->SetColor(clRed);
    canvas->FillRect(TRect(0, 0, 1, 2));
    TOwned<TMemoryStream> stream(New<TMemoryStream>());
    bitmap->SaveToStream(stream.get());
    return std::string(static_cast<const char*>(stream->Memory()), static_cast<std::size_t>(stream->GetSize()));
}

template <class Picture>
void LoadBytes(Picture* picture, const std::string& bytes)
{
    TOwned<TMemoryStream> stream(New<TMemoryStream>());
    // Writing leaves the position at the end and nothing rewinds it, so the tests count on
    // LoadFromStream taking the whole stream from its beginning.
    stream->WriteBuffer(bytes.data(), static_cast<Int64>(bytes.size()));
    picture->LoadFromStream(stream.get());
}

template <class Picture>
std::string SavedBytes(Picture* picture)
{
    TOwned<TMemoryStream> stream(New<TMemoryStream>());
    picture->SaveToStream(stream.get());
    return std::string(static_cast<const char*>(stream->Memory()), static_cast<std::size_t>(stream->GetSize()));
}

// Form streaming is protected, as the class library's is.
template <class Picture>
struct Streamed : Picture {
    using Picture::ReadData;
    using Picture::WriteData;
};

template <class Picture>
void ExpectDataRoundTrip(const std::string& bytes)
{
    TOwned<Streamed<Picture>> written(New<Streamed<Picture>>());
    LoadBytes(written.get(), bytes);
    TOwned<TMemoryStream> form(New<TMemoryStream>());
    {
        // The writer lives in an inner block, so it is finished with form before the position goes
        // back to 0 for the reader.
        TWriter writer(form.get());
        TOwned<TMemoryStream> data(New<TMemoryStream>());
        written->WriteData(data.get());
        writer.WritePropName(L"Data");
        writer.WriteBinary(data->Memory(), data->GetSize());
    }
    form->SetPosition(0);
    TReader reader(form.get());
    ASSERT_EQ(reader.ReadPropName(), L"Data");
    const std::vector<Byte> block = reader.ReadBinary();
    TOwned<TMemoryStream> data(New<TMemoryStream>());
    data->WriteBuffer(block.data(), static_cast<Int64>(block.size()));
    TOwned<Streamed<Picture>> read(New<Streamed<Picture>>());
    read->ReadData(data.get());
    EXPECT_FALSE(read->GetEmpty());
    EXPECT_EQ(SavedBytes(read.get()), bytes);
}

TEST(GDIPPictureData, TheBytesGoThroughAFormStreamUnchanged)
{
    const std::string png = testing_support::FileBytes(testing_support::SourceDir() + L"\\tests\\fixtures\\vcl\\alpha.png");
    ASSERT_FALSE(png.empty());
    ExpectDataRoundTrip<TAdvGDIPPicture>(png);
    ExpectDataRoundTrip<TGDIPPicture>(png);
    ExpectDataRoundTrip<TAdvGDIPPicture>(KeyedBmp());
    // Bytes GDI+ cannot read are kept all the same, and measure as nothing.
    const std::string junk = Padded("not a picture at all", 100);
    // The 100 bytes exceed the 44 the sniffer needs, so pfNone below comes from the content and
    // not from the length.
    ExpectDataRoundTrip<TGDIPPicture>(junk);
    TOwned<TGDIPPicture> picture(New<TGDIPPicture>());
    LoadBytes(picture.get(), junk);
    EXPECT_EQ(picture->GetWidth(), 0);
    EXPECT_EQ(picture->GetPictureFormat(), pfNone);
}

TEST(GDIPPictureDraw, ABmpIsKeyedByItsCornerAndStretchedOnlyByTheHintPicture)
{
    const std::string bmp = KeyedBmp();
    const COLORREF white = RGB(255, 255, 255), blue = RGB(0, 0, 255), red = RGB(255, 0, 0);

    // Natural size at the top-left, the red column keyed out.
    TOwned<TAdvGDIPPicture> plain(New<TAdvGDIPPicture>());
    LoadBytes(plain.get(), bmp);
    EXPECT_EQ(plain->GetWidth(), 4);
    TSurface a(40, 40);
    // The 4 x 2 image covers (10, 10) to (13, 11) inside a 20 x 20 rectangle. White at (10, 10)
    // shows the key at work, and white at (20, 20) shows that nothing was stretched.
    a.Canvas()->StretchDraw(TRect(10, 10, 30, 30), plain.get());
    EXPECT_EQ(a.Pixel(10, 10), white);
    EXPECT_EQ(a.Pixel(11, 10), blue);
    EXPECT_EQ(a.Pixel(13, 11), blue);
    EXPECT_EQ(a.Pixel(20, 20), white);

    // Stretched over the rectangle, the key colour still left out.
    TOwned<TGDIPPicture> hint(New<TGDIPPicture>());
    LoadBytes(hint.get(), bmp);
    EXPECT_EQ(hint->GetPictureFormat(), pfBMP);
    TSurface b(40, 40);
    // Here each source pixel becomes 5 wide and 10 high: x 10 to 14 is the red column, x 20 the
    // third, and (28, 28) lies in the last pixel of the lower row.
    b.Canvas()->StretchDraw(TRect(10, 10, 30, 30), hint.get());
    EXPECT_EQ(b.Pixel(11, 12), white);
    EXPECT_EQ(b.Pixel(20, 15), blue);
    EXPECT_EQ(b.Pixel(28, 28), blue);

    // On a GDI+ surface the key is the corner pixel, or the fixed colour.
    struct Case {
        const char* name;
        TTransparentMode mode;
        TColor fixed;
        COLORREF left, right;
    } cases[] = {
        {"automatic", tmAuto, clWhite, white, blue},
        {"fixed blue", tmFixed, clBlue, red, white},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.name);
        // In automatic mode the fixed colour, white here, has no part, and the red corner pixel is
        // keyed out. With fixed blue the red column stays and the blue ones go, so the two
        // expectations change over.
        plain->SetTransparent(true);
        plain->SetTransparentMode(k.mode);
        plain->SetTransparentColor(k.fixed);
        TSurface c(40, 40);
        {
            // GDI+ can hold drawing back while its graphics object lives, so the object ends with
            // this block before the pixels are read.
            TGPGraphics graphics(c.Canvas()->GetHandle());
            plain->GDIPDraw(&graphics, TGPRectF{10, 10, 4, 2});
        }
        EXPECT_EQ(c.Pixel(10, 11), k.left);
        EXPECT_EQ(c.Pixel(12, 10), k.right);
        EXPECT_EQ(plain->GetPixelDepth(), 24);
        EXPECT_FALSE(plain->GetHasAlpha());
    }
}

TEST(GDIPPictureDraw, AngleTurnsTheImageAboutItsCentreAtTheTopLeft)
{
    // 20 x 10: red left half, blue right half, drawn at its own size at
    // (50, 50). Turned by 90 degrees about (60, 55) the red half lies above
    // the blue one, both between x 55 and 65.
    TOwned<TBitmap> bitmap(New<TBitmap>());
    bitmap->SetPixelFormat(pf24bit);
    bitmap->SetSize(20, 10);
    bitmap->GetCanvas()->GetBrush()->SetColor(clBlue);
    bitmap->GetCanvas()->FillRect(TRect(0, 0, 20, 10));
    bitmap->GetCanvas()->GetBrush()->SetColor(clRed);
    bitmap->GetCanvas()->FillRect(TRect(0, 0, 10, 10));
    TOwned<TGDIPPicture> picture(New<TGDIPPicture>());
    picture->Assign(bitmap.get());
    // The bottom-left pixel is red, so with keying left on the red half would be missing at both
    // angles.
    picture->SetTransparentBitmap(false);

    for (int angle : {0, 90}) {
        SCOPED_TRACE(angle);
        picture->SetAngle(angle);
        TSurface s(100, 100);
        // The rectangle has the image's own 20 x 10 size, so no scaling mixes with the turn.
        // Turned, the image spans y 45 to 65 and x 55 to 65: (60, 48) is outside the upright
        // picture, and (52, 55) is red upright but must be white now.
        s.Canvas()->StretchDraw(TRect(50, 50, 70, 60), picture.get());
        if (angle == 0) {
            EXPECT_EQ(s.Pixel(53, 55), RGB(255, 0, 0));
            EXPECT_EQ(s.Pixel(66, 55), RGB(0, 0, 255));
        } else {
            EXPECT_EQ(s.Pixel(60, 48), RGB(255, 0, 0));
            EXPECT_EQ(s.Pixel(60, 62), RGB(0, 0, 255));
            EXPECT_EQ(s.Pixel(52, 55), RGB(255, 255, 255));
            EXPECT_EQ(s.Pixel(68, 55), RGB(255, 255, 255));
        }
    }
}

// ---------------------------------------------------------------------------
template <class Picture>
void ExpectAssignNilOrder()
{
    TOwned<Picture> picture(New<Picture>());
    LoadBytes(picture.get(), KeyedBmp());
    ASSERT_FALSE(picture->GetEmpty());
    // The handlers are set after loading, so an event raised by the load cannot enter the list,
    // and the comparison checks number and order together.
    std::vector<std::string> events;
    picture->OnChange = [&](TObject*) { events.push_back("change"); };
    picture->OnClear = [&](TObject*) { events.push_back("clear"); };
    picture->Assign(nullptr);
    EXPECT_EQ(events, (std::vector<std::string>{"change", "clear"}));
    EXPECT_TRUE(picture->GetEmpty());
    EXPECT_TRUE(SavedBytes(picture.get()).empty());
}

TEST(GDIPPictureAssign, NilChangesThenClears)
{
    ExpectAssignNilOrder<TAdvGDIPPicture>();
    ExpectAssignNilOrder<TGDIPPicture>();
}

TEST(GDIPPictureAssign, PicturesAndGraphicsGiveTheirBytes)
{
    const std::string bmp = KeyedBmp();
    TOwned<TAdvGDIPPicture> source(New<TAdvGDIPPicture>());
    LoadBytes(source.get(), bmp);
    TOwned<TAdvGDIPPicture> copy(New<TAdvGDIPPicture>());
    copy->Assign(source.get());
    EXPECT_EQ(SavedBytes(copy.get()), bmp);
    EXPECT_EQ(copy->GetWidth(), 4);
    EXPECT_EQ(copy->GetHeight(), 2);
    // A picture assigned to itself keeps its bytes.
    copy->Assign(copy.get());
    // An Assign that cleared its target before reading the source would lose the bytes here, since
    // both are one object.
    EXPECT_EQ(SavedBytes(copy.get()), bmp);

    // A class-library picture gives its graphic's file.
    GraphicClass<TBitmap>();
    TOwned<TPicture> holder(New<TPicture>());
    TOwned<TBitmap> bitmap(New<TBitmap>());
    TOwned<TMemoryStream> stream(New<TMemoryStream>());
    stream->WriteBuffer(bmp.data(), static_cast<Int64>(bmp.size()));
    // TBitmap reads from the current position, which stands at the end after WriteBuffer, so the
    // rewind is needed.
    stream->SetPosition(0);
    bitmap->LoadFromStream(stream.get());
    holder->SetGraphic(bitmap.get());
    TOwned<TGDIPPicture> fromHolder(New<TGDIPPicture>());
    fromHolder->Assign(holder.get());
    EXPECT_FALSE(fromHolder->GetEmpty());
    EXPECT_EQ(fromHolder->GetPictureFormat(), pfBMP);
    EXPECT_EQ(fromHolder->GetWidth(), 4);
}

TEST(GDIPPictureLoad, UrlsByPrefixInAnyCase)
{
    TOwned<TGDIPPicture> picture(New<TGDIPPicture>());
    picture->LoadFromURL(L"res://tavelin_test_png");
    EXPECT_FALSE(picture->GetEmpty());
    EXPECT_EQ(picture->GetPictureFormat(), pfPNG);
    EXPECT_GT(picture->GetWidth(), 0);

    TOwned<TAdvGDIPPicture> other(New<TAdvGDIPPicture>());
    // Neither an address with another prefix nor a bare prefix without a name may load anything or
    // throw; one check covers both calls.
    other->LoadFromURL(L"http://example.invalid/x.png");
    other->LoadFromURL(L"Res://");
    EXPECT_TRUE(other->GetEmpty());
    other->LoadFromURL(L"RES://TAVELIN_TEST_PNG");
    EXPECT_FALSE(other->GetEmpty());
    EXPECT_GT(other->GetWidth(), 0);
}

} // namespace

// Every picture class that hands bytes to the platform's metafile code
// walks them first: a damaged metafile has no size and draws nothing.
TEST(GDIPicture, ADamagedMetafileIsNoPicture)
{
    const std::string damaged = metafileforms::ShortCopyRecordEmf();
    TOwned<TGDIPPicture> plain(New<TGDIPPicture>());
    // The temporary stream is gone once this statement ends, so the picture has to keep its own
    // copy of the bytes.
    plain->LoadFromStream(testing_support::StreamOf(damaged).get());
    TOwned<TAdvGDIPPicture> advanced(New<TAdvGDIPPicture>());
    advanced->LoadFromStream(testing_support::StreamOf(damaged).get());
    TOwned<TBitmap> canvas(New<TBitmap>(48, 48));
    for (TGraphic* picture : std::initializer_list<TGraphic*>{plain.get(), advanced.get()}) {
        EXPECT_EQ(picture->GetWidth(), 0);
        canvas->GetCanvas()->StretchDraw(TRect(0, 0, 48, 48), picture);
    }
    TOwned<TGDIPPicture> whole(New<TGDIPPicture>());
    // A whole metafile must have a width; without this, code that rejected every metafile would
    // pass the checks above.
    whole->LoadFromStream(testing_support::StreamOf(metafileforms::RecordedEmf()).get());
    EXPECT_GT(whole->GetWidth(), 0);
}
