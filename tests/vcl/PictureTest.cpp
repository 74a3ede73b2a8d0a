// TPicture with its format registry, and TIcon.
#include <gtest/gtest.h>
#include "Graphics.h"
#include "GraphicsTestSupport.h"
#include "PixelLimit.h"
#include <cstring>
#include <functional>

namespace {

using graphics_test::BytesOf;
using graphics_test::Fixture;
using graphics_test::ReadFixture;
using graphics_test::StreamOf;
using testing_support::TempDir;

// A graphic that only remembers what it read, to watch the registry choose.
class TRecordingGraphic : public TGraphic {
public:
    // Counts as empty until a load has found at least one byte, since bytes_ starts at zero.
    bool GetEmpty() const override { return bytes_ == 0; }
    int GetWidth() const override { return 1; }
    void SetWidth(int) override {}
    int GetHeight() const override { return 1; }
    void SetHeight(int) override {}
    void LoadFromStream(TStream* Stream) override
    {
        // Counts only what lies between the current position and the end, so a stream handed over
        // part way through gives the remainder and not its full size.
        bytes_ = Stream->GetSize() - Stream->GetPosition();
        // Moves to the end so that the stream looks fully read, as it would after a real graphic
        // had taken its data.
        Stream->Seek(0, soEnd);
    }
    void SaveToStream(TStream*) override {}
    void Assign(TPersistent* Source) override
    {
        // Only another recording graphic has a byte count to copy; any other source, null
        // included, goes to the base class.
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

// Registers a second class for bmp, checks what loading and the filter functions make of it, then
// removes it again. The registry is reached through static methods and outlives a single picture,
// so the test has to undo its registration or bitmaps would go on loading as recordings.
TEST_F(PictureTest, TheLastRegistrationForAnExtensionWins)
{
    TOwned<TPicture> picture(New<TPicture>());
    picture->LoadFromFile(Fixture(L"quad24.bmp"));
    EXPECT_NE(dynamic_cast<TBitmap*>(picture->GetGraphic()), nullptr);

    TGraphicClass recording = GraphicClass<TRecordingGraphic>();
    EXPECT_EQ(recording->ClassName, L"TRecordingGraphic");
    // The extension is given here with a dot and in capitals but looked up as plain "bmp" below,
    // so the registry has to treat both spellings as the same one.
    TPicture::RegisterFileFormat(L".BMP", L"Recorded bitmaps", recording);
    EXPECT_EQ(TPicture::FileFormatClass(L"bmp"), recording);
    picture->LoadFromFile(Fixture(L"quad24.bmp"));
    auto* recorded = dynamic_cast<TRecordingGraphic*>(picture->GetGraphic());
    ASSERT_NE(recorded, nullptr);
    // 78 bytes is the whole file: 14 for the file header, 40 for the bitmap header and 24 for two
    // rows of four 3-byte pixels. A smaller number would mean that something had read part of the
    // stream before the graphic got it.
    EXPECT_EQ(recorded->Bytes(), 78);
    // Filters list an extension once, under the class that wins it.
    EXPECT_EQ(GraphicFilter(recording), L"All (*.bmp)|*.bmp|Recorded bitmaps (*.bmp)|*.bmp");
    EXPECT_EQ(GraphicFilter(GraphicClass<TBitmap>()), L"") << "bmp belongs to another class now";
    EXPECT_EQ(GraphicFileMask(GraphicClass<TIcon>()), L"*.ico");
    // The extension of a class is found from the class itself, so TBitmap still answers bmp while
    // its filter is empty.
    EXPECT_EQ(GraphicExtension(GraphicClass<TBitmap>()), L"bmp");

    // Removing the winner brings the earlier registration back: it was only hidden, not
    // overwritten.
    TPicture::UnregisterGraphicClass(recording);
    EXPECT_EQ(TPicture::FileFormatClass(L"bmp"), GraphicClass<TBitmap>());
    EXPECT_EQ(GraphicFilter(GraphicClass<TBitmap>()), L"All (*.bmp)|*.bmp|Bitmaps (*.bmp)|*.bmp");
    // A null class asks for the masks of all registered formats at once; the list is searched for
    // each mask because its order is not fixed here.
    String everything = GraphicFileMask(nullptr);
    for (const wchar_t* mask : {L"*.bmp", L"*.ico", L"*.png", L"*.jpg", L"*.jpeg"})
        EXPECT_NE(everything.find(mask), String::npos) << mask;
    // The picture still holds the recording graphic at this point, so this load also shows that
    // the held graphic is exchanged for one of another class.
    picture->LoadFromFile(Fixture(L"quad24.bmp"));
    EXPECT_NE(dynamic_cast<TBitmap*>(picture->GetGraphic()), nullptr);
}

TEST_F(PictureTest, LoadsByExtensionOrByContentAndKeepsItsPictureOnFailure)
{
    TOwned<TPicture> picture(New<TPicture>());
    int changes = 0;
    // Counts notifications. The handler refers to a local variable, which is declared after the
    // picture, so the handler must not be called once the test's body has ended.
    picture->OnChange = [&](TObject*) { ++changes; };
    picture->LoadFromFile(Fixture(L"two-sizes.ico"));
    EXPECT_NE(dynamic_cast<TIcon*>(picture->GetGraphic()), nullptr);
    EXPECT_EQ(picture->GetWidth(), 32);
    // A load counts as one change, though it both creates a graphic and fills it.
    EXPECT_EQ(changes, 1);

    TempDir dir;
    try {
        // No such file was written, yet the error expected is the one about the extension: the
        // class is looked up before the file is opened. A known extension with a missing file
        // gives EFOpenError instead, as the next load shows.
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
    // The ten characters go in without the terminating zero. They match the opening bytes of no
    // registered format.
    text->WriteBuffer("plain text", 10);
    // Writing leaves the position at the end; without going back, the load would see no bytes at
    // all and the test would not reach the format check with the text.
    text->SetPosition(0);
    EXPECT_THROW(picture->LoadFromStream(text.get()), EInvalidGraphic);
    // A width of 4 is the bitmap's, so the refused text has left the last good picture in place.
    EXPECT_EQ(picture->GetWidth(), 4);

    // Saving writes the graphic's own format whatever the name says.
    picture->SaveToFile(dir.File(L"copy.dat"));
    TOwned<TBitmap> reread(New<TBitmap>());
    // The bitmap is asked directly and not through a picture, as the registry would turn down the
    // extension dat.
    reread->LoadFromFile(dir.File(L"copy.dat"));
    EXPECT_EQ(reread->GetCanvas()->GetPixels(2, 1), clAqua);
}

// Follows one picture through the ways its graphic can change: a copy set from outside, drawing on
// the held graphic, a switch to another class and clearing.
TEST_F(PictureTest, HoldsCopiesAndFollowsItsGraphicsChanges)
{
    TOwned<TBitmap> source(New<TBitmap>(3, 3));
    TOwned<TPicture> picture(New<TPicture>());
    picture->SetGraphic(source.get());
    // The picture must hold an object of its own. If it kept the pointer, both it and source would
    // lay claim to the same bitmap.
    ASSERT_NE(picture->GetGraphic(), source.get());
    EXPECT_EQ(picture->GetWidth(), 3);

    int changes = 0;
    picture->OnChange = [&](TObject*) { ++changes; };
    // Nothing is called on the picture here. The canvas tells its bitmap of the change and the
    // picture passes that on to OnChange, so drawing through GetBitmap is enough to notify the
    // owner.
    picture->GetBitmap()->GetCanvas()->FillRect(Rect(0, 0, 1, 1));
    EXPECT_EQ(changes, 1) << "drawing on the picture's bitmap";

    // Asking for the icon of a bitmap picture replaces it with an empty icon.
    TIcon* icon = picture->GetIcon();
    EXPECT_TRUE(icon->GetEmpty());
    // The pointer returned is the held graphic itself and not a copy, so it stays valid only as
    // long as the picture keeps that graphic.
    EXPECT_EQ(picture->GetGraphic(), icon);
    // The switch from bitmap to icon adds exactly one notification to the one from drawing.
    EXPECT_EQ(changes, 2);

    TOwned<TPicture> other(New<TPicture>());
    other->Assign(picture.get());
    EXPECT_NE(dynamic_cast<TIcon*>(other->GetGraphic()), nullptr);
    // Assigning null is the way to clear a picture: no graphic is left and the width reads as zero
    // instead of failing.
    other->Assign(nullptr);
    EXPECT_EQ(other->GetGraphic(), nullptr);
    EXPECT_EQ(other->GetWidth(), 0);

    // A graphic class never named cannot be copied, and says so.
    class TUnnamed : public TRecordingGraphic {};
    TOwned<TUnnamed> unnamed(New<TUnnamed>());
    EXPECT_THROW(other->SetGraphic(unnamed.get()), EInvalidGraphic);
}

// Form data begins with the class name as a length byte and its characters, followed by the
// graphic's own data. Reading uses the name to find the class, so a name that is not registered
// has to be refused.
TEST_F(PictureTest, StreamsAsFormDataWithTheClassName)
{
    TOwned<TPicture> picture(New<TPicture>());
    picture->GetBitmap()->LoadFromResourceName(HInstance(), L"TAVELIN_TEST_QUAD");
    TOwned<TMemoryStream> data(New<TMemoryStream>());
    picture->WriteData(data.get());
    // Stops the test before the next line reads eight bytes from the memory, and also requires
    // that something follows the name.
    ASSERT_GT(data->GetSize(), 8);
    // Eight bytes are the length 7 and the seven letters of TBitmap. The T after the escape is not
    // a hexadecimal digit, so the escape ends where it should.
    EXPECT_EQ(std::string(static_cast<const char*>(data->Memory()), 8), "\x07TBitmap");

    data->SetPosition(0);
    TOwned<TPicture> read(New<TPicture>());
    read->ReadData(data.get());
    ASSERT_NE(dynamic_cast<TBitmap*>(read->GetGraphic()), nullptr);
    EXPECT_EQ(read->GetBitmap()->GetCanvas()->GetPixels(3, 1), clFuchsia);

    TOwned<TPicture> empty(New<TPicture>());
    TOwned<TMemoryStream> none(New<TMemoryStream>());
    empty->WriteData(none.get());
    // A picture without a graphic still writes one byte, so a reader always finds something to
    // read where the picture stands.
    EXPECT_EQ(none->GetSize(), 1);
    none->SetPosition(0);
    // The reading picture held a bitmap until now; ending with no graphic shows that empty data
    // clears it and does not merely leave it alone.
    read->ReadData(none.get());
    EXPECT_EQ(read->GetGraphic(), nullptr);

    TOwned<TMemoryStream> unknown(New<TMemoryStream>());
    // Six bytes: the length 5 and the five letters of a class that is not registered.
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
    // Fills in all three variables; the format is the picture's choice, and the load below has to
    // be given the same one with the data.
    picture->SaveToClipboardFormat(format, data, palette);
    TOwned<TPicture> pasted(New<TPicture>());
    pasted->LoadFromClipboardFormat(format, data, palette);
    // The data belongs to the caller after saving. Freeing it before the pixel is read shows that
    // the pasted picture made its own copy and does not lean on the handle.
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
    // No size was asked for, and of the two images the 32 x 32 one is taken.
    EXPECT_EQ(icon->GetWidth(), 32);
    EXPECT_EQ(CentreAfterDrawing(icon.get(), 32), clBlue);
    // A size is a wish that counts before loading. Once an image is held it cannot be resized, and
    // trying to is an error.
    EXPECT_THROW(icon->SetWidth(16), EInvalidGraphicOperation);

    TOwned<TIcon> small(New<TIcon>());
    // Setting the size on the empty icon decides which image the load picks, so it has to come
    // before LoadFromFile.
    small->SetSize(16, 16);
    small->LoadFromFile(Fixture(L"two-sizes.ico"));
    EXPECT_EQ(small->GetHeight(), 16);
    EXPECT_EQ(CentreAfterDrawing(small.get(), 16), clRed);

    // The file is written back as it was read, every image included.
    TOwned<TMemoryStream> saved(New<TMemoryStream>());
    small->SaveToStream(saved.get());
    TOwned<TMemoryStream> original(New<TMemoryStream>());
    original->LoadFromFile(Fixture(L"two-sizes.ico"));
    // Equal sizes are a condition for the comparison below, which reads as many bytes from both
    // blocks.
    ASSERT_EQ(saved->GetSize(), original->GetSize());
    EXPECT_EQ(memcmp(saved->Memory(), original->Memory(), static_cast<size_t>(saved->GetSize())), 0);

    TOwned<TMemoryStream> broken(New<TMemoryStream>());
    // The file header takes 6 bytes and the two entries 16 each, 38 together. Cutting at 40 keeps
    // the directory whole but leaves only two bytes of the first image.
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
    // Copies the low Size bytes of Value, lowest first. Counted from the first image's header at
    // 0x26, 0x2A is the width, 0x2E the height, 0x32 the planes, 0x34 the bits a pixel, 0x36 the
    // compression and 0x46 the colours used. Offsets 12 and 14 lie in the first directory entry:
    // its depth and its byte count.
    std::memcpy(file.data() + At, &Value, Size);
    return file;
}

// An icon's image as a bitmap of Width x Height pixels (the header stating
// twice the height, for the colour and the mask rows): the left quarter
// transparent (black, which the mask's set bits leave as the ground was),
// the rest of the left half red, the right half blue. 8-bit images
// have a colour table of three colours, BI_BITFIELDS ones their three masks:
// 16-bit ones 5-6-5, 32-bit ones red in the lowest byte.
std::vector<Byte> BitmapImage(int Width, int Height, int Depth, DWORD Compression = BI_RGB)
{
    BITMAPINFOHEADER header{};
    header.biSize = sizeof header;
    header.biWidth = Width;
    header.biHeight = Height * 2;
    header.biPlanes = 1;
    header.biBitCount = static_cast<WORD>(Depth);
    header.biCompression = Compression;
    // Zero leaves the number of colours to the depth, which for 8 bits would mean a table of 256;
    // the three entries written below therefore have to be stated.
    header.biClrUsed = Depth == 8 ? 3 : 0;
    std::vector<Byte> image(sizeof header);
    std::memcpy(image.data(), &header, sizeof header);
    // Appends the lowest bytes of the value, lowest first, so one helper serves table entries,
    // masks and pixels of every depth.
    auto put = [&](DWORD value, int bytes) {
        for (int i = 0; i < bytes; ++i)
            image.push_back(static_cast<Byte>(value >> (8 * i)));
    };
    DWORD red = 0x00FF0000, blue = 0x000000FF; // as 24- and 32-bit BI_RGB store them
    if (Depth == 8) {
        put(0, 4);
        put(red, 4);
        put(blue, 4);
        // From here on red and blue hold what a pixel stores, and at 8 bits that is a place in the
        // table: 0 black, 1 red, 2 blue.
        red = 1;
        blue = 2;
    } else if (Depth == 16) {
        for (const DWORD mask : {0xF800, 0x07E0, 0x001F})
            put(mask, 4);
        red = 0xF800;
        blue = 0x001F;
    } else if (Compression == BI_BITFIELDS) {
        for (const DWORD mask : {0x000000FF, 0x0000FF00, 0x00FF0000})
            put(mask, 4);
        red = 0x000000FF;
        blue = 0x00FF0000;
    }
    // Rows of a bitmap fill whole groups of four bytes, counted from the start of the row. The
    // mask of a 16-pixel row, for example, has 2 bytes and gets 2 more.
    auto padRow = [&](size_t rowStart) {
        while ((image.size() - rowStart) % 4)
            image.push_back(0);
    };
    // All rows are alike, so it makes no difference that bitmaps store the bottom row first.
    for (int y = 0; y < Height; ++y) {
        const size_t rowStart = image.size();
        for (int x = 0; x < Width; ++x) {
            // 32-bit BI_RGB pixels carry alpha.
            const DWORD alpha = Depth == 32 && Compression == BI_RGB ? 0xFF000000 : 0;
            // The alpha belongs to the coloured branch only, as | binds tighter than the
            // conditional. Pixels of the left quarter are therefore zero throughout, alpha
            // included.
            put(x < Width / 4 ? 0 : (x < Width / 2 ? red : blue) | alpha, Depth / 8);
        }
        padRow(rowStart);
    }
    for (int y = 0; y < Height; ++y) {
        const size_t rowStart = image.size();
        for (int x = 0; x < Width; x += 8) {
            Byte bits = 0;
            // The leftmost pixel is the highest bit. At a width of 32 the first 8 pixels are
            // transparent and the row is FF 00 00 00; at 16 it is the first 4, giving F0 00 before
            // padding.
            for (int bit = 0; bit < 8; ++bit)
                if (x + bit < Width / 4)
                    bits |= static_cast<Byte>(0x80 >> bit);
            image.push_back(bits);
        }
        padRow(rowStart);
    }
    return image;
}

// BitmapImage(Width, Height, Depth) (8 or 24 bits) with the 12-byte header
// of older files: three bytes a colour, and every colour of its depth.
std::vector<Byte> CoreImage(int Width, int Height, int Depth)
{
    const std::vector<Byte> image = BitmapImage(Width, Height, Depth);
    // The three table entries take 4 bytes each in the source image. They are skipped when the
    // rows are copied, because the table is written anew in the older form.
    const size_t tableBytes = Depth == 8 ? 3 * sizeof(RGBQUAD) : 0;
    const BITMAPCOREHEADER header{sizeof(BITMAPCOREHEADER), static_cast<WORD>(Width), static_cast<WORD>(Height * 2), 1,
                                  static_cast<WORD>(Depth)};
    std::vector<Byte> core(sizeof header);
    std::memcpy(core.data(), &header, sizeof header);
    if (Depth == 8) {
        // This header has no field for the number of colours, so 8 bits always mean 256 entries,
        // 768 bytes. The first three come from the source without their fourth byte, the others
        // are black.
        for (size_t i = 0; i < 256; ++i)
            for (size_t c = 0; c < 3; ++c)
                core.push_back(i < 3 ? image[sizeof(BITMAPINFOHEADER) + 4 * i + c] : 0);
    }
    // Colour and mask rows are the same under both headers and are taken over unchanged.
    core.insert(core.end(), image.begin() + static_cast<long>(sizeof(BITMAPINFOHEADER) + tableBytes), image.end());
    return core;
}

// A file of the given images, each with its entry's width, height and depth.
struct TIconImage {
    // The entry's sides have one byte each, so 256 does not fit and is written as 0.
    BYTE Width, Height;
    WORD BitCount;
    std::vector<Byte> Bytes;
};

// Writes the 6-byte file header, a 16-byte entry for each image and then the images in the same
// order. The entries repeat what the caller says and are not compared with the images, which lets
// a test build files whose entries and headers disagree.
std::vector<Byte> IconFile(const std::vector<TIconImage>& Images)
{
    std::vector<Byte> file = {0, 0, 1, 0, static_cast<Byte>(Images.size()), 0};
    auto put = [&](DWORD value, int bytes) {
        for (int i = 0; i < bytes; ++i)
            file.push_back(static_cast<Byte>(value >> (8 * i)));
    };
    // Image data starts behind the whole directory, at 38 for two images. The offset then grows by
    // each image's length, so the entries must be written in the order in which the bytes follow.
    DWORD offset = static_cast<DWORD>(6 + 16 * Images.size());
    for (const auto& image : Images) {
        file.insert(file.end(), {image.Width, image.Height, 0, 0});
        put(1, 2);
        put(image.BitCount, 2);
        put(static_cast<DWORD>(image.Bytes.size()), 4);
        put(offset, 4);
        offset += static_cast<DWORD>(image.Bytes.size());
    }
    for (const auto& image : Images)
        file.insert(file.end(), image.Bytes.begin(), image.Bytes.end());
    return file;
}

// The size and depth go into the entry alone; the image's own header keeps what it says, and the
// tests make use of the difference.
std::vector<Byte> OneImageIcon(const std::vector<Byte>& Image, BYTE Width, BYTE Height, WORD BitCount)
{
    return IconFile({{Width, Height, BitCount, Image}});
}

// A colour that the test images do not contain, so a transparent pixel can be told from a black,
// red or blue one.
constexpr TColor DrawingGround = clGreen;

// The pixels of a Size x Size 32-bit bitmap on a green ground after Paint.
std::vector<DWORD> Drawing(int Size, const std::function<void(TCanvas*)>& Paint)
{
    TOwned<TBitmap> target(New<TBitmap>());
    target->SetPixelFormat(pf32bit);
    target->SetSize(Size, Size);
    target->GetCanvas()->GetBrush()->SetColor(DrawingGround);
    target->GetCanvas()->FillRect(Rect(0, 0, Size, Size));
    Paint(target->GetCanvas());
    std::vector<DWORD> pixels;
    // Rows are gathered from the top down, so the pixel at (x, y) is found at y * Size + x.
    for (int y = 0; y < Size; ++y) {
        const auto* row = static_cast<const DWORD*>(target->GetScanLine(y));
        pixels.insert(pixels.end(), row, row + Size);
    }
    return pixels;
}

// What the platform draws from the image of the file's entry Index, handed
// to it directly at the entry's size: the tests' files are known to be safe.
std::vector<DWORD> PlatformDrawing(const std::vector<Byte>& File, size_t Index, int Size)
{
    // Entry 0 starts at byte 6 and entry 1 at 22. Within an entry the image's byte count is at 8
    // and its offset in the file at 12.
    const Byte* entry = File.data() + 6 + 16 * Index;
    DWORD bytes = 0, offset = 0;
    std::memcpy(&bytes, entry + 8, 4);
    std::memcpy(&offset, entry + 12, 4);
    std::vector<Byte> image(File.begin() + offset, File.begin() + offset + bytes);
    TIconHandle icon(CreateIconFromResourceEx(image.data(), bytes, TRUE, 0x00030000, Size, Size, LR_DEFAULTCOLOR));
    EXPECT_TRUE(icon) << "the platform refused image " << Index + 1;
    return Drawing(Size, [&](TCanvas* canvas) {
        // DI_NORMAL draws with both colours and mask, so transparent pixels keep the green ground.
        DrawIconEx(canvas->GetHandle(), 0, 0, icon.Get(), Size, Size, 0, nullptr, DI_NORMAL);
    });
}

// The platform reads an icon's image as the image's own header states it,
// past the bytes it is given when that header lies. The image chosen is
// checked against its bytes before the platform sees it, and a file whose
// chosen image does not fit them is refused with the reason, the icon held
// before kept.
TEST_F(PictureTest, IconsWhoseImagesDoNotFitTheirEntriesAreRefused)
{
    const std::vector<Byte> png = ReadFixture(L"alpha.png");
    std::vector<Byte> pngWithoutHeader = png;
    // A PNG file opens with 8 signature bytes and the 4-byte length of the first chunk, so its
    // type stands at byte 12. The signature stays intact and the image is still recognised as a
    // PNG.
    std::memcpy(pngWithoutHeader.data() + 12, "IDAT", 4);
    // The great heights test the width of the arithmetic. Half of 0x20000040 is 0x10000020 rows;
    // at 128 bytes each that is 0x800001000, whose low 32 bits are 0x1000, just the 4096 bytes of
    // an honest 32 x 32 image. A product kept in 32 bits would therefore seem to fit.
    const struct {
        const char* what;
        std::vector<Byte> file;
        int wanted; // the image chosen: 32 the first, 16 the second
        // Only a part of the message is given, to be searched for in the whole. Messages number
        // the images from 1.
        const wchar_t* said;
    } refused[] = {
        {"the first image 0x20000040 high", ReadFixture(L"tall-header.ico"), 32, L"image 1 states 32 x 536870976"},
        {"the second image 0x20000020 high", PatchedIcon(0x10D6, 0x20000020), 16, L"image 2 states 16 x 536870944"},
        {"the first image 64 wide for an entry of 32", PatchedIcon(0x2A, 64), 32, L"image 1 states 64 x 64"},
        {"the first image 0x7FFFFFFF wide", PatchedIcon(0x2A, 0x7FFFFFFF), 32, L"image 1 states 2147483647 x 64"},
        {"the first image of 7 bits a pixel", PatchedIcon(0x34, 7, 2), 32, L"image 1 has a bitmap header"},
        {"the first image in two planes", PatchedIcon(0x32, 2, 2), 32, L"image 1 has a bitmap header"},
        {"the first image run-length coded", PatchedIcon(0x36, BI_RLE8), 32, L"image 1 has a bitmap header"},
        {"the first image's header larger than its bytes", PatchedIcon(0x26, 5000), 32, L"image 1 has a bitmap header"},
        {"the first entry too short for the colour rows", PatchedIcon(14, 40 + 32 * 32 * 4 - 1), 32,
         L"image 1 states 32 x 64 pixels, more than its 4135 bytes hold"},
        {"an 8-bit image stating 300 colours", [] {
             // Eight bits can tell 256 colours apart, so a table of 300 is more than the depth
             // allows.
             std::vector<Byte> file = PatchedIcon(0x34, 8, 2);
             const DWORD colours = 300;
             std::memcpy(file.data() + 0x46, &colours, 4);
             return file;
         }(), 32, L"image 1 states a colour table of 300 colours"},
        {"a 24-bit image with bit masks", OneImageIcon(BitmapImage(32, 32, 24, BI_BITFIELDS), 32, 32, 24), 32,
         L"image 1 has a bitmap header"},
        {"a 32-bit image with bit masks but no room for them", [] {
             std::vector<Byte> image = BitmapImage(32, 32, 32, BI_BITFIELDS);
             // What remains is 40 + 32 * 32 * 4 = 4136 bytes, enough for header and colour rows
             // alone. Only a check that also counts the 12 bytes of bit masks finds the image too
             // short.
             image.resize(image.size() - 12 - 32 * 4); // the mask rows and the room of the masks
             return OneImageIcon(image, 32, 32, 32);
         }(), 32, L"image 1 states 32 x 64 pixels, more than its"},
        {"a PNG image whose first chunk is not its header", OneImageIcon(pngWithoutHeader, 0, 0, 32), 32,
         L"image 1 is a PNG picture without its header"},
        {"a 12-byte header of 32 bits a pixel", [] {
             std::vector<Byte> image = CoreImage(32, 32, 24);
             // Byte 10 of the 12-byte header is the low byte of its bits a pixel; the planes
             // changed in the next case are at byte 8.
             image[10] = 32;
             return OneImageIcon(image, 32, 32, 32);
         }(), 32, L"image 1 has a bitmap header of an unknown kind"},
        {"a 12-byte header in two planes", [] {
             std::vector<Byte> image = CoreImage(32, 32, 24);
             image[8] = 2;
             return OneImageIcon(image, 32, 32, 24);
         }(), 32, L"image 1 has a bitmap header of an unknown kind"},
        {"an 8-bit image with the 12-byte header, cut inside its colours", [] {
             std::vector<Byte> image = CoreImage(32, 32, 8);
             // The table of 256 three-byte colours needs 768 bytes after the header, and only 700
             // are there.
             image.resize(12 + 700);
             return OneImageIcon(image, 32, 32, 8);
         }(), 32, L"image 1 states 32 x 64 pixels, more than its 712 bytes hold"},
        {"an 8-bit image with the 12-byte header, a colour row short", [] {
             std::vector<Byte> image = CoreImage(32, 32, 8);
             // Header and table are whole, but 31 of the 32 colour rows remain: 12 + 768 + 992 =
             // 1772 bytes.
             image.resize(12 + 256 * 3 + 31 * 32);
             return OneImageIcon(image, 32, 32, 8);
         }(), 32, L"image 1 states 32 x 64 pixels, more than its 1772 bytes hold"},
        {"only the first bytes of a 12-byte header", [] {
             std::vector<Byte> image = CoreImage(32, 32, 24);
             image.resize(8);
             return OneImageIcon(image, 32, 32, 24);
         }(), 32, L"image 1 is cut short"},
    };
    for (const auto& c : refused) {
        TOwned<TIcon> icon(New<TIcon>());
        // Asking for the size first steers both loads to the same image: the good one to be kept
        // and the bad one to be refused.
        icon->SetSize(c.wanted, c.wanted);
        icon->LoadFromFile(Fixture(L"two-sizes.ico"));
        try {
            icon->LoadFromStream(StreamOf(c.file).get());
            ADD_FAILURE() << c.what << ": loaded";
        } catch (const EInvalidGraphic& e) {
            EXPECT_NE(e.Message().find(c.said), String::npos) << c.what << ": " << e.Message().c_str();
        }
        EXPECT_EQ(icon->GetWidth(), c.wanted) << c.what;
        // The good file's image has to be there still, and drawable: red if 16 was wanted, blue if
        // 32.
        EXPECT_EQ(CentreAfterDrawing(icon.get(), c.wanted), c.wanted == 16 ? clRed : clBlue) << c.what;
    }
}

// What the platform reads safely loads: an image whose header states
// another size than its entry (as many older files have) within its bytes,
// one with bit masks, a file with an odd image that is not the one chosen.
// Each draws what the platform draws from the same bytes.
TEST_F(PictureTest, IconsLoadWhatThePlatformReadsSafely)
{
    const TColor red = clRed, blue = clBlue, ground = DrawingGround;
    const struct {
        const char* what;
        std::vector<Byte> file;
        int wanted;
        size_t chosen; // the entry whose image is drawn
        // Points to check by colour, one in each band of the image as drawn. At 32 pixels the
        // bands begin at 0, 8 and 16, so x is 2, 12 and 24; at 16 they begin at 0, 4 and 8.
        std::vector<std::pair<TPoint, TColor>> seen;
    } cases[] = {
        {"an 8-bit image of 16 x 16 for an entry of 32 x 32", OneImageIcon(BitmapImage(16, 16, 8), 32, 32, 8), 32,
         0, {{{2, 16}, ground}, {{12, 16}, red}, {{24, 16}, blue}}},
        {"a 32-bit image of 32 x 32 for an entry of 16 x 16", OneImageIcon(BitmapImage(32, 32, 32), 16, 16, 32), 16,
         0, {{{1, 8}, ground}, {{6, 8}, red}, {{12, 8}, blue}}},
        {"the project's first image as high as its entry, without its mask rows", PatchedIcon(0x2E, 32), 32, 0,
         {{{16, 16}, blue}}},
        // Wine draws a bit-field image without its mask: its transparent
        // quarter is left to the comparison.
        {"a 16-bit image with 5-6-5 bit masks", OneImageIcon(BitmapImage(32, 32, 16, BI_BITFIELDS), 32, 32, 16), 32,
         0, {{{12, 16}, red}, {{24, 16}, blue}}},
        {"a 32-bit image with bit masks, red lowest",
         OneImageIcon(BitmapImage(32, 32, 32, BI_BITFIELDS), 32, 32, 32), 32, 0, {{{12, 16}, red}, {{24, 16}, blue}}},
        {"the project's file, its unused 32 x 32 image 0x20000040 high", PatchedIcon(0x2E, 0x20000040), 16, 1,
         {{{8, 8}, red}}},
        {"an 8-bit image with the 12-byte header", OneImageIcon(CoreImage(32, 32, 8), 32, 32, 8), 32, 0,
         {{{2, 16}, ground}, {{12, 16}, red}, {{24, 16}, blue}}},
        {"a 24-bit image with the 12-byte header", OneImageIcon(CoreImage(16, 16, 24), 16, 16, 24), 16, 0,
         {{{1, 8}, ground}, {{6, 8}, red}, {{12, 8}, blue}}},
        {"a 24-bit image with the 12-byte header, without its mask rows", [] {
             std::vector<Byte> image = CoreImage(32, 32, 24);
             // Takes off the 32 mask rows of 4 bytes. Without them nothing marks the left quarter
             // as transparent, so it is not among the points checked by colour.
             image.resize(image.size() - 32 * 4);
             return OneImageIcon(image, 32, 32, 24);
         }(), 32, 0, {{{12, 16}, red}, {{24, 16}, blue}}},
        {"a file of 12-byte headers, its 8-bit image chosen", ReadFixture(L"core-headers.ico"), 16, 0,
         {{{2, 8}, ground}, {{6, 8}, red}, {{12, 8}, blue}}},
        {"a file of 12-byte headers, its 24-bit image chosen", ReadFixture(L"core-headers.ico"), 32, 1,
         {{{2, 16}, ground}, {{12, 16}, red}, {{24, 16}, blue}}},
        {"a file whose unused 16 x 16 image is run-length coded",
         IconFile({{16, 16, 8, [] {
                        std::vector<Byte> image = BitmapImage(16, 16, 8);
                        // Byte 16 is the lowest byte of the compression field, whose other bytes
                        // are zero already.
                        image[16] = BI_RLE8;
                        return image;
                    }()},
                   {32, 32, 16, BitmapImage(32, 32, 16, BI_BITFIELDS)}}),
         32, 1, {{{12, 16}, red}, {{24, 16}, blue}}},
    };
    for (const auto& c : cases) {
        TOwned<TIcon> icon(New<TIcon>());
        icon->SetSize(c.wanted, c.wanted);
        try {
            icon->LoadFromStream(StreamOf(c.file).get());
        } catch (const Exception& e) {
            ADD_FAILURE() << c.what << ": " << e.Message().c_str();
            // There is no icon to compare after a failed load; going on lets the remaining cases
            // still be reported.
            continue;
        }
        EXPECT_EQ(icon->GetWidth(), c.wanted) << c.what;
        const std::vector<DWORD> drawn = Drawing(c.wanted, [&](TCanvas* canvas) { canvas->Draw(0, 0, icon.get()); });
        // Every pixel is compared as a whole 32-bit value, and the points below then pin down the
        // colours, so two drawings that are wrong in the same way do not pass.
        EXPECT_EQ(drawn, PlatformDrawing(c.file, c.chosen, c.wanted)) << c.what;
        for (const auto& [at, colour] : c.seen) {
            const DWORD pixel = drawn[static_cast<size_t>(at.y * c.wanted + at.x)];
            // The bitmap's pixels hold blue in the lowest byte and a colour value holds red there,
            // so the parts are taken out and put together in the other order. The top byte is left
            // out.
            EXPECT_EQ(RGB(pixel >> 16 & 0xFF, pixel >> 8 & 0xFF, pixel & 0xFF), ColorToRGB(colour))
                << c.what << " at " << at.x << ", " << at.y;
        }
        // Saved as read, the unused images included.
        TOwned<TMemoryStream> saved(New<TMemoryStream>());
        icon->SaveToStream(saved.get());
        EXPECT_EQ(BytesOf(saved.get()), c.file) << c.what;
    }

    // Images that fit load: without their mask rows, or as a PNG picture.
    const std::vector<Byte> png = ReadFixture(L"alpha.png");
    const struct {
        const char* what;
        std::vector<Byte> file;
        // The width expected after loading without asking for a size. The first case has exactly
        // 40 + 4096 = 4136 bytes, one more than the 4135 refused in the test before.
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

// Under a pixel limit the image chosen is held to it, by the size its own
// header states (a PNG image's too); images not chosen are never made.
TEST_F(PictureTest, APixelLimitRefusesLargerIconImages)
{
    const std::vector<Byte> png = ReadFixture(L"alpha.png");
    // The width of a PNG picture is at byte 16 and the height at 20, highest byte first, unlike
    // the fields of icons and bitmaps.
    const auto pngWidth = static_cast<Int64>(png[16] << 24 | png[17] << 16 | png[18] << 8 | png[19]);
    const auto pngHeight = static_cast<Int64>(png[20] << 24 | png[21] << 16 | png[22] << 8 | png[23]);
    const struct {
        const char* what;
        std::vector<Byte> file;
        int wanted;
        // One pixel below what the image has, so each case fails by the smallest possible margin,
        // 1023 against 1024 for 32 x 32.
        Int64 limit;
        const wchar_t* said;
    } cases[] = {
        {"the larger image of two", ReadFixture(L"two-sizes.ico"), 32, 32 * 32 - 1, L"32 x 32"},
        {"an image of 32 x 32 for an entry of 16 x 16", OneImageIcon(BitmapImage(32, 32, 32), 16, 16, 32), 16,
         32 * 32 - 1, L"32 x 32"},
        {"a PNG image", OneImageIcon(png, static_cast<BYTE>(pngWidth), static_cast<BYTE>(pngHeight), 32), 32,
         pngWidth * pngHeight - 1, L"The picture is "},
    };
    for (const auto& c : cases) {
        TOwned<TIcon> icon(New<TIcon>());
        icon->SetSize(c.wanted, c.wanted);
        try {
            // The limit holds for this block only and has ended by the time the handler runs,
            // whether the load throws or not.
            TPixelLimitScope limit(c.limit);
            icon->LoadFromStream(StreamOf(c.file).get());
            ADD_FAILURE() << c.what << ": loaded";
        } catch (const EPictureTooLarge& e) {
            EXPECT_NE(e.Message().find(c.said), String::npos) << c.what << ": " << e.Message().c_str();
        }
        // The icon held nothing before, and a refused image must not leave it half filled.
        EXPECT_TRUE(icon->GetEmpty()) << c.what;
        // Now the limit equals the image's pixel count. Loading has to succeed, which makes the
        // limit itself still allowed.
        TPixelLimitScope limit(c.limit + 1);
        EXPECT_NO_THROW(icon->LoadFromStream(StreamOf(c.file).get())) << c.what;
    }

    // The smaller image of two is within a limit the larger is over.
    TOwned<TIcon> small(New<TIcon>());
    small->SetSize(16, 16);
    // 256 pixels are just enough for the 16 x 16 image, while the file's other image has 1024.
    TPixelLimitScope limit(16 * 16);
    EXPECT_NO_THROW(small->LoadFromStream(StreamOf(ReadFixture(L"two-sizes.ico")).get()));
    EXPECT_EQ(CentreAfterDrawing(small.get(), 16), clRed);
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
    // This icon came from a resource and not from an ico file, so reading the saved bytes back
    // shows that they form a complete file.
    icon->SaveToStream(saved.get());
    saved->SetPosition(0);
    TOwned<TIcon> reread(New<TIcon>());
    reread->LoadFromStream(saved.get());
    EXPECT_EQ(reread->GetWidth(), 32);
    EXPECT_EQ(CentreAfterDrawing(reread.get(), 32), clBlue);

    // A monochrome icon made from bits.
    BYTE andMask[32 * 4];
    BYTE xorMask[32 * 4];
    // A zero in the AND mask makes the pixel opaque and a one in the XOR mask makes it white, so
    // the icon is a solid white square.
    std::fill(std::begin(andMask), std::end(andMask), 0x00);
    std::fill(std::begin(xorMask), std::end(xorMask), 0xFF);
    TOwned<TIcon> mono(New<TIcon>());
    mono->SetHandle(CreateIcon(HInstance(), 32, 32, 1, 1, andMask, xorMask));
    EXPECT_EQ(mono->GetHeight(), 32);
    TOwned<TMemoryStream> monoFile(New<TMemoryStream>());
    mono->SaveToStream(monoFile.get());
    monoFile->SetPosition(0);
    // The icon read into still holds the blue image, so white at the centre can only come from the
    // new file.
    reread->LoadFromStream(monoFile.get());
    EXPECT_EQ(CentreAfterDrawing(reread.get(), 32), clWhite);

    // Copies own their handle; a bitmap gets the icon drawn on it.
    TOwned<TIcon> copy(New<TIcon>());
    copy->Assign(icon.get());
    // Different handles mean that the copy can give up or destroy its own without touching the
    // icon it came from.
    EXPECT_NE(copy->GetHandle(), icon->GetHandle());
    TOwned<TBitmap> bitmap(New<TBitmap>());
    bitmap->Assign(copy.get());
    EXPECT_EQ(bitmap->GetWidth(), 32);
    EXPECT_EQ(bitmap->GetCanvas()->GetPixels(16, 16), clBlue);
    // The handle passes to the local owner, and the copy is left empty with nothing more to
    // release.
    TIconHandle released(copy->ReleaseHandle());
    EXPECT_TRUE(copy->GetEmpty());
}

} // namespace
