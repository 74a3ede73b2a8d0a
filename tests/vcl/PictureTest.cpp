// TPicture with its format registry, and TIcon.
#include <gtest/gtest.h>
#include "Graphics.h"
#include "GraphicsTestSupport.h"
#include "PixelLimit.h"
#include <cstring>

namespace {

using graphics_test::Fixture;
using graphics_test::ReadFixture;
using graphics_test::StreamOf;
using testing_support::TempDir;

// A graphic that only remembers what it read, to watch the registry choose.
class TRecordingGraphic : public TGraphic {
public:
    bool GetEmpty() const override { return bytes_ == 0; }
    int GetWidth() const override { return 1; }
    void SetWidth(int) override {}
    int GetHeight() const override { return 1; }
    void SetHeight(int) override {}
    void LoadFromStream(TStream* Stream) override
    {
        bytes_ = Stream->GetSize() - Stream->GetPosition();
        Stream->Seek(0, soEnd);
    }
    void SaveToStream(TStream*) override {}
    void Assign(TPersistent* Source) override
    {
        if (auto* other = dynamic_cast<TRecordingGraphic*>(Source))
            bytes_ = other->bytes_;
        else
            TGraphic::Assign(Source);
    }
    Int64 Bytes() const { return bytes_; }

protected:
    void Draw(TCanvas*, const TRect&) override {}

private:
    Int64 bytes_ = 0;
};

using PictureTest = graphics_test::GdiLeakTest;

TEST_F(PictureTest, TheLastRegistrationForAnExtensionWins)
{
    TOwned<TPicture> picture(New<TPicture>());
    picture->LoadFromFile(Fixture(L"quad24.bmp"));
    EXPECT_NE(dynamic_cast<TBitmap*>(picture->GetGraphic()), nullptr);

    TGraphicClass recording = GraphicClass<TRecordingGraphic>();
    EXPECT_EQ(recording->ClassName, L"TRecordingGraphic");
    TPicture::RegisterFileFormat(L".BMP", L"Recorded bitmaps", recording);
    EXPECT_EQ(TPicture::FileFormatClass(L"bmp"), recording);
    picture->LoadFromFile(Fixture(L"quad24.bmp"));
    auto* recorded = dynamic_cast<TRecordingGraphic*>(picture->GetGraphic());
    ASSERT_NE(recorded, nullptr);
    EXPECT_EQ(recorded->Bytes(), 78);
    // Filters list an extension once, under the class that wins it.
    EXPECT_EQ(GraphicFilter(recording), L"All (*.bmp)|*.bmp|Recorded bitmaps (*.bmp)|*.bmp");
    EXPECT_EQ(GraphicFilter(GraphicClass<TBitmap>()), L"") << "bmp belongs to another class now";
    EXPECT_EQ(GraphicFileMask(GraphicClass<TIcon>()), L"*.ico");
    EXPECT_EQ(GraphicExtension(GraphicClass<TBitmap>()), L"bmp");

    TPicture::UnregisterGraphicClass(recording);
    EXPECT_EQ(TPicture::FileFormatClass(L"bmp"), GraphicClass<TBitmap>());
    EXPECT_EQ(GraphicFilter(GraphicClass<TBitmap>()), L"All (*.bmp)|*.bmp|Bitmaps (*.bmp)|*.bmp");
    String everything = GraphicFileMask(nullptr);
    for (const wchar_t* mask : {L"*.bmp", L"*.ico", L"*.png", L"*.jpg", L"*.jpeg"})
        EXPECT_NE(everything.find(mask), String::npos) << mask;
    picture->LoadFromFile(Fixture(L"quad24.bmp"));
    EXPECT_NE(dynamic_cast<TBitmap*>(picture->GetGraphic()), nullptr);
}

TEST_F(PictureTest, LoadsByExtensionOrByContentAndKeepsItsPictureOnFailure)
{
    TOwned<TPicture> picture(New<TPicture>());
    int changes = 0;
    picture->OnChange = [&](TObject*) { ++changes; };
    picture->LoadFromFile(Fixture(L"two-sizes.ico"));
    EXPECT_NE(dynamic_cast<TIcon*>(picture->GetGraphic()), nullptr);
    EXPECT_EQ(picture->GetWidth(), 32);
    EXPECT_EQ(changes, 1);

    TempDir dir;
    try {
        picture->LoadFromFile(dir.File(L"notes.xyz"));
        ADD_FAILURE() << "an unknown extension was accepted";
    } catch (const EInvalidGraphic& e) {
        EXPECT_EQ(e.Message(), L"Unknown picture file extension (.xyz)");
    }
    EXPECT_THROW(picture->LoadFromFile(dir.File(L"missing.bmp")), EFOpenError);
    EXPECT_NE(dynamic_cast<TIcon*>(picture->GetGraphic()), nullptr) << "a failed load replaced the picture";

    // Streams carry no name: the first bytes tell the format.
    TOwned<TMemoryStream> stream(New<TMemoryStream>());
    stream->LoadFromFile(Fixture(L"quad24.bmp"));
    picture->LoadFromStream(stream.get());
    EXPECT_NE(dynamic_cast<TBitmap*>(picture->GetGraphic()), nullptr);
    EXPECT_EQ(picture->GetWidth(), 4);
    TOwned<TMemoryStream> text(New<TMemoryStream>());
    text->WriteBuffer("plain text", 10);
    text->SetPosition(0);
    EXPECT_THROW(picture->LoadFromStream(text.get()), EInvalidGraphic);
    EXPECT_EQ(picture->GetWidth(), 4);

    // Saving writes the graphic's own format whatever the name says.
    picture->SaveToFile(dir.File(L"copy.dat"));
    TOwned<TBitmap> reread(New<TBitmap>());
    reread->LoadFromFile(dir.File(L"copy.dat"));
    EXPECT_EQ(reread->GetCanvas()->GetPixels(2, 1), clAqua);
}

TEST_F(PictureTest, HoldsCopiesAndFollowsItsGraphicsChanges)
{
    TOwned<TBitmap> source(New<TBitmap>(3, 3));
    TOwned<TPicture> picture(New<TPicture>());
    picture->SetGraphic(source.get());
    ASSERT_NE(picture->GetGraphic(), source.get());
    EXPECT_EQ(picture->GetWidth(), 3);

    int changes = 0;
    picture->OnChange = [&](TObject*) { ++changes; };
    picture->GetBitmap()->GetCanvas()->FillRect(Rect(0, 0, 1, 1));
    EXPECT_EQ(changes, 1) << "drawing on the picture's bitmap";

    // Asking for the icon of a bitmap picture replaces it with an empty icon.
    TIcon* icon = picture->GetIcon();
    EXPECT_TRUE(icon->GetEmpty());
    EXPECT_EQ(picture->GetGraphic(), icon);
    EXPECT_EQ(changes, 2);

    TOwned<TPicture> other(New<TPicture>());
    other->Assign(picture.get());
    EXPECT_NE(dynamic_cast<TIcon*>(other->GetGraphic()), nullptr);
    other->Assign(nullptr);
    EXPECT_EQ(other->GetGraphic(), nullptr);
    EXPECT_EQ(other->GetWidth(), 0);

    // A graphic class never named cannot be copied, and says so.
    class TUnnamed : public TRecordingGraphic {};
    TOwned<TUnnamed> unnamed(New<TUnnamed>());
    EXPECT_THROW(other->SetGraphic(unnamed.get()), EInvalidGraphic);
}

TEST_F(PictureTest, StreamsAsFormDataWithTheClassName)
{
    TOwned<TPicture> picture(New<TPicture>());
    picture->GetBitmap()->LoadFromResourceName(HInstance(), L"TAVELIN_TEST_QUAD");
    TOwned<TMemoryStream> data(New<TMemoryStream>());
    picture->WriteData(data.get());
    ASSERT_GT(data->GetSize(), 8);
    EXPECT_EQ(std::string(static_cast<const char*>(data->Memory()), 8), "\x07TBitmap");

    data->SetPosition(0);
    TOwned<TPicture> read(New<TPicture>());
    read->ReadData(data.get());
    ASSERT_NE(dynamic_cast<TBitmap*>(read->GetGraphic()), nullptr);
    EXPECT_EQ(read->GetBitmap()->GetCanvas()->GetPixels(3, 1), clFuchsia);

    TOwned<TPicture> empty(New<TPicture>());
    TOwned<TMemoryStream> none(New<TMemoryStream>());
    empty->WriteData(none.get());
    EXPECT_EQ(none->GetSize(), 1);
    none->SetPosition(0);
    read->ReadData(none.get());
    EXPECT_EQ(read->GetGraphic(), nullptr);

    TOwned<TMemoryStream> unknown(New<TMemoryStream>());
    unknown->WriteBuffer("\x05TNope", 6);
    unknown->SetPosition(0);
    EXPECT_THROW(read->ReadData(unknown.get()), EInvalidGraphic);
}

TEST_F(PictureTest, ExchangesClipboardFormatsThroughTheRegistry)
{
    EXPECT_TRUE(TPicture::SupportsClipboardFormat(CF_BITMAP));
    EXPECT_TRUE(TPicture::SupportsClipboardFormat(CF_DIB));
    EXPECT_FALSE(TPicture::SupportsClipboardFormat(CF_UNICODETEXT));
    TOwned<TPicture> picture(New<TPicture>());
    picture->GetBitmap()->LoadFromResourceName(HInstance(), L"TAVELIN_TEST_QUAD");
    Word format = 0;
    HANDLE data = nullptr;
    HPALETTE palette = nullptr;
    picture->SaveToClipboardFormat(format, data, palette);
    TOwned<TPicture> pasted(New<TPicture>());
    pasted->LoadFromClipboardFormat(format, data, palette);
    GlobalFree(data);
    EXPECT_EQ(pasted->GetBitmap()->GetCanvas()->GetPixels(1, 0), clLime);
    EXPECT_THROW(pasted->LoadFromClipboardFormat(CF_UNICODETEXT, nullptr, nullptr), EInvalidGraphic);
}

// ---------------------------------------------------------------------------
TColor CentreAfterDrawing(TGraphic* graphic, int size)
{
    TOwned<TBitmap> target(New<TBitmap>());
    target->SetPixelFormat(pf32bit);
    target->SetSize(size, size);
    target->GetCanvas()->Draw(0, 0, graphic);
    return target->GetCanvas()->GetPixels(size / 2, size / 2);
}

TEST_F(PictureTest, IconsChooseTheirSizeFromTheFile)
{
    TOwned<TIcon> icon(New<TIcon>());
    EXPECT_TRUE(icon->GetEmpty());
    icon->LoadFromFile(Fixture(L"two-sizes.ico"));
    EXPECT_EQ(icon->GetWidth(), 32);
    EXPECT_EQ(CentreAfterDrawing(icon.get(), 32), clBlue);
    EXPECT_THROW(icon->SetWidth(16), EInvalidGraphicOperation);

    TOwned<TIcon> small(New<TIcon>());
    small->SetSize(16, 16);
    small->LoadFromFile(Fixture(L"two-sizes.ico"));
    EXPECT_EQ(small->GetHeight(), 16);
    EXPECT_EQ(CentreAfterDrawing(small.get(), 16), clRed);

    // The file is written back as it was read, every image included.
    TOwned<TMemoryStream> saved(New<TMemoryStream>());
    small->SaveToStream(saved.get());
    TOwned<TMemoryStream> original(New<TMemoryStream>());
    original->LoadFromFile(Fixture(L"two-sizes.ico"));
    ASSERT_EQ(saved->GetSize(), original->GetSize());
    EXPECT_EQ(memcmp(saved->Memory(), original->Memory(), static_cast<size_t>(saved->GetSize())), 0);

    TOwned<TMemoryStream> broken(New<TMemoryStream>());
    broken->WriteBuffer(original->Memory(), 40);
    broken->SetPosition(0);
    EXPECT_THROW(small->LoadFromStream(broken.get()), EInvalidGraphic);
    EXPECT_EQ(CentreAfterDrawing(small.get(), 16), clRed);
}

// The project's icon (32 x 32 and 16 x 16, both 32-bit, the first image's
// header at 0x26, the second's at 0x10CE) with Size bytes at At set to Value.
std::vector<Byte> PatchedIcon(size_t At, DWORD Value, size_t Size = 4)
{
    std::vector<Byte> file = ReadFixture(L"two-sizes.ico");
    std::memcpy(file.data() + At, &Value, Size);
    return file;
}

// A file of one image: the directory, its entry and the image's bytes.
std::vector<Byte> OneImageIcon(const std::vector<Byte>& Image, BYTE Width, BYTE Height, WORD BitCount)
{
    std::vector<Byte> file = {0, 0, 1, 0, 1, 0, Width, Height, 0, 0, 1, 0,
                              static_cast<Byte>(BitCount), static_cast<Byte>(BitCount >> 8)};
    for (const DWORD value : {static_cast<DWORD>(Image.size()), DWORD(22)}) // its size and place
        for (int shift = 0; shift < 32; shift += 8)
            file.push_back(static_cast<Byte>(value >> shift));
    file.insert(file.end(), Image.begin(), Image.end());
    return file;
}

// The platform reads an icon's image as the image's own header states it;
// every image of a file is checked against its entry and its bytes before
// the platform sees any, and a file with one that does not fit is refused
// with the reason, the icon held before kept.
TEST_F(PictureTest, IconsWhoseImagesDoNotFitTheirEntriesAreRefused)
{
    const std::vector<Byte> png = ReadFixture(L"alpha.png");
    std::vector<Byte> pngWithoutHeader = png;
    std::memcpy(pngWithoutHeader.data() + 12, "IDAT", 4);
    const struct {
        const char* what;
        std::vector<Byte> file;
        const wchar_t* said;
    } refused[] = {
        {"the first image 0x20000040 high", ReadFixture(L"tall-header.ico"), L"image 1 states 32 x 536870976"},
        {"the second image 0x20000020 high", PatchedIcon(0x10D6, 0x20000020), L"image 2 states 16 x 536870944"},
        {"the first image as high as its entry, without its mask rows", PatchedIcon(0x2E, 32), L"image 1 states"},
        {"the first image 64 wide for an entry of 32", PatchedIcon(0x2A, 64), L"image 1 states 64 x 64"},
        {"the first image of 7 bits a pixel", PatchedIcon(0x34, 7, 2), L"image 1 has a bitmap header"},
        {"the first image in two planes", PatchedIcon(0x32, 2, 2), L"image 1 has a bitmap header"},
        {"the first image run-length coded", PatchedIcon(0x36, BI_RLE8), L"image 1 has a bitmap header"},
        {"the first image's header larger than its bytes", PatchedIcon(0x26, 5000), L"image 1 has a bitmap header"},
        {"the first entry too short for the colour rows", PatchedIcon(14, 40 + 32 * 32 * 4 - 1),
         L"image 1 is cut short"},
        {"an 8-bit image stating 300 colours", [] {
             std::vector<Byte> file = PatchedIcon(0x34, 8, 2);
             const DWORD colours = 300;
             std::memcpy(file.data() + 0x46, &colours, 4);
             return file;
         }(), L"image 1 states a colour table of 300 colours"},
        {"a PNG image whose first chunk is not its header", OneImageIcon(pngWithoutHeader, 0, 0, 32),
         L"image 1 is a PNG picture without its header"},
    };
    TOwned<TIcon> icon(New<TIcon>());
    icon->SetSize(16, 16);
    icon->LoadFromFile(Fixture(L"two-sizes.ico"));
    for (const auto& c : refused) {
        try {
            icon->LoadFromStream(StreamOf(c.file).get());
            ADD_FAILURE() << c.what << ": loaded";
        } catch (const EInvalidGraphic& e) {
            EXPECT_NE(e.Message().find(c.said), String::npos) << c.what << ": " << e.Message().c_str();
        }
        EXPECT_EQ(icon->GetWidth(), 16) << c.what;
        EXPECT_EQ(CentreAfterDrawing(icon.get(), 16), clRed) << c.what;
    }

    // Images that fit load: without their mask rows, or as a PNG picture.
    const struct {
        const char* what;
        std::vector<Byte> file;
        int size;
    } loaded[] = {
        {"the first image without its mask rows", PatchedIcon(14, 40 + 32 * 32 * 4), 32},
        // The entry's depth only weighs in the choice of an image.
        {"the first entry's depth 7", PatchedIcon(12, 7, 2), 32},
        {"a PNG image", OneImageIcon(png, 0, 0, 32), 256},
    };
    for (const auto& c : loaded) {
        TOwned<TIcon> other(New<TIcon>());
        try {
            other->LoadFromStream(StreamOf(c.file).get());
        } catch (const Exception& e) {
            ADD_FAILURE() << c.what << ": " << e.Message().c_str();
            continue;
        }
        EXPECT_EQ(other->GetWidth(), c.size) << c.what;
    }
}

// Under a pixel limit an icon's images are held to it, a PNG image by the
// size its header states.
TEST_F(PictureTest, APixelLimitRefusesLargerIconImages)
{
    const std::vector<Byte> png = ReadFixture(L"alpha.png");
    const auto pngWidth = static_cast<Int64>(png[16] << 24 | png[17] << 16 | png[18] << 8 | png[19]);
    const auto pngHeight = static_cast<Int64>(png[20] << 24 | png[21] << 16 | png[22] << 8 | png[23]);
    const struct {
        const char* what;
        std::vector<Byte> file;
        Int64 limit;
        const wchar_t* said;
    } cases[] = {
        {"the larger image of two", ReadFixture(L"two-sizes.ico"), 32 * 32 - 1, L"32 x 32"},
        {"a PNG image", OneImageIcon(png, 0, 0, 32), pngWidth * pngHeight - 1,
         L"The picture is "},
    };
    for (const auto& c : cases) {
        TOwned<TIcon> icon(New<TIcon>());
        icon->SetSize(16, 16);
        try {
            TPixelLimitScope limit(c.limit);
            icon->LoadFromStream(StreamOf(c.file).get());
            ADD_FAILURE() << c.what << ": loaded";
        } catch (const EPictureTooLarge& e) {
            EXPECT_NE(e.Message().find(c.said), String::npos) << c.what << ": " << e.Message().c_str();
        }
        EXPECT_TRUE(icon->GetEmpty()) << c.what;
        TPixelLimitScope limit(c.limit + 1);
        EXPECT_NO_THROW(icon->LoadFromStream(StreamOf(c.file).get())) << c.what;
    }
}

TEST_F(PictureTest, IconsFromHandlesAndResourcesSaveAsIcoFiles)
{
    TOwned<TIcon> icon(New<TIcon>());
    icon->SetSize(32, 32);
    icon->LoadFromResourceName(HInstance(), L"TAVELIN_TEST_ICON");
    EXPECT_EQ(icon->GetWidth(), 32);
    EXPECT_EQ(CentreAfterDrawing(icon.get(), 32), clBlue);
    EXPECT_THROW(icon->LoadFromResourceName(HInstance(), L"NO_SUCH_ICON"), EResNotFound);

    TOwned<TMemoryStream> saved(New<TMemoryStream>());
    icon->SaveToStream(saved.get());
    saved->SetPosition(0);
    TOwned<TIcon> reread(New<TIcon>());
    reread->LoadFromStream(saved.get());
    EXPECT_EQ(reread->GetWidth(), 32);
    EXPECT_EQ(CentreAfterDrawing(reread.get(), 32), clBlue);

    // A monochrome icon made from bits.
    BYTE andMask[32 * 4];
    BYTE xorMask[32 * 4];
    std::fill(std::begin(andMask), std::end(andMask), 0x00);
    std::fill(std::begin(xorMask), std::end(xorMask), 0xFF);
    TOwned<TIcon> mono(New<TIcon>());
    mono->SetHandle(CreateIcon(HInstance(), 32, 32, 1, 1, andMask, xorMask));
    EXPECT_EQ(mono->GetHeight(), 32);
    TOwned<TMemoryStream> monoFile(New<TMemoryStream>());
    mono->SaveToStream(monoFile.get());
    monoFile->SetPosition(0);
    reread->LoadFromStream(monoFile.get());
    EXPECT_EQ(CentreAfterDrawing(reread.get(), 32), clWhite);

    // Copies own their handle; a bitmap gets the icon drawn on it.
    TOwned<TIcon> copy(New<TIcon>());
    copy->Assign(icon.get());
    EXPECT_NE(copy->GetHandle(), icon->GetHandle());
    TOwned<TBitmap> bitmap(New<TBitmap>());
    bitmap->Assign(copy.get());
    EXPECT_EQ(bitmap->GetWidth(), 32);
    EXPECT_EQ(bitmap->GetCanvas()->GetPixels(16, 16), clBlue);
    TIconHandle released(copy->ReleaseHandle());
    EXPECT_TRUE(copy->GetEmpty());
}

} // namespace
