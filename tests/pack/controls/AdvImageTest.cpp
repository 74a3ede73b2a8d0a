// The OLE picture graphic against oleaut32's real picture loader: sizes per
// file format, drawing upright, failures that leave the graphic empty, and
// copying from other graphics.
#include "AdvImage.h"
#include "ExtCtrls.h"
#include "Jpeg.h"
#include "MetafileForms.h"
#include "PackControlsTestSupport.h"
#include "PngImage.h"
#include "SysUtils.h"

using namespace pack_test;

namespace {

// A Width x Height bitmap, red over its top half and blue below.
TBitmap* TwoColourBitmap(int Width, int Height)
{
    auto* bitmap = New<TBitmap>(Width, Height);
    TCanvas* canvas = bitmap->GetCanvas();
    canvas->GetBrush()->SetColor(clRed);
    // FillRect leaves out the right and bottom edges, so the two halves meet without overlapping:
    // with a Height of 50, red takes rows 0 to 24 and blue rows 25 to 49.
    canvas->FillRect(TRect(0, 0, Width, Height / 2));
    canvas->GetBrush()->SetColor(clBlue);
    canvas->FillRect(TRect(0, Height / 2, Width, Height));
    return bitmap;
}

// The file bytes of Graphic.
TMemoryStream* BytesOf(TGraphic* Graphic)
{
    auto* bytes = New<TMemoryStream>();
    Graphic->SaveToStream(bytes);
    // Saving leaves the position at the end of what was written; without the rewind a caller's
    // LoadFromStream would find nothing left to read.
    bytes->SetPosition(0);
    return bytes;
}

std::string Contents(TMemoryStream* Stream)
{
    // The length is passed because file bytes may contain zeros, which would otherwise end the
    // string early. Reading from Memory() takes the whole stream whatever its position, so callers
    // need not rewind first.
    return std::string(static_cast<const char*>(Stream->Memory()), static_cast<std::size_t>(Stream->GetSize()));
}

// Each source graphic is turned into its own file format by BytesOf and loaded into a fresh image,
// so that the size found can only come from those bytes.
TEST(AdvImage, ReportsThePictureSizeOfEveryFormat)
{
    TOwned<TBitmap> source(TwoColourBitmap(100, 50));
    TOwned<TPngImage> png(New<TPngImage>());
    png->Assign(source.get());
    TOwned<TJPEGImage> jpeg(New<TJPEGImage>());
    jpeg->Assign(source.get());
    TOwned<TIcon> icon(New<TIcon>());
    {
        TOwned<TBitmap> square(TwoColourBitmap(32, 32));
        TOwned<TBitmap> mask(New<TBitmap>(32, 32));
        mask->SetMonochrome(true);
        // TRUE asks for an icon rather than a cursor, for which the two hotspot zeros are ignored.
        // CreateIconIndirect copies both bitmaps, so square and mask may be freed at the end of
        // this block while the icon lives on.
        ICONINFO info{TRUE, 0, 0, mask->GetHandle(), square->GetHandle()};
        icon->SetHandle(CreateIconIndirect(&info));
    }
    // The graphic pointers are borrowed from the owners above, which must outlive the loop.
    struct Case {
        const char* format;
        TGraphic* graphic;
        int width, height;
    } cases[] = {{"BMP", source.get(), 100, 50}, {"PNG", png.get(), 100, 50}, {"JPEG", jpeg.get(), 100, 50},
                 {"ICO", icon.get(), 32, 32}};
    for (const Case& c : cases) {
        TOwned<TAdvImage> image(New<TAdvImage>());
        // Counted anew for each format: a load has to report exactly one change, neither none nor
        // one per step of loading.
        int changes = 0;
        image->OnChange = [&](TObject*) { ++changes; };
        TOwned<TMemoryStream> bytes(BytesOf(c.graphic));
        image->LoadFromStream(bytes.get());
        EXPECT_FALSE(image->GetEmpty()) << c.format;
        EXPECT_EQ(image->GetWidth(), c.width) << c.format;
        EXPECT_EQ(image->GetHeight(), c.height) << c.format;
        EXPECT_EQ(changes, 1) << c.format;
    }
}

TEST(AdvImage, DrawsThePictureUprightAndStretched)
{
    TOwned<TBitmap> source(TwoColourBitmap(100, 50));
    TOwned<TMemoryStream> bytes(BytesOf(source.get()));
    TOwned<TAdvImage> image(New<TAdvImage>());
    image->LoadFromStream(bytes.get());
    TSnapshot picture(200, 100);
    TOwned<TCanvas> canvas(New<TCanvas>());
    canvas->SetHandle(picture.DC());
    // Twice the source's size each way, so the colour border at source row 25 lands on row 50. The
    // probes at rows 5 and 45 must be red, those at 55 and 95 blue; an upside-down picture would
    // swap them, and an unstretched one would not reach column 190.
    canvas->StretchDraw(TRect(0, 0, 200, 100), image.get());
    // The DC belongs to the snapshot, so the canvas lets go of it before either is destroyed.
    canvas->SetHandle(nullptr);
    EXPECT_EQ(picture.Pixel(10, 5), clRed);
    EXPECT_EQ(picture.Pixel(190, 45), clRed);
    EXPECT_EQ(picture.Pixel(10, 55), clBlue);
    EXPECT_EQ(picture.Pixel(190, 95), clBlue);
}

namespace {

// Bytes is taken by value, so the caller's recording stays intact and only the returned copy has
// the 32-bit Value at offset At.
std::string WithQuad(std::string Bytes, std::size_t At, uint32_t Value)
{
    metafileforms::Set32(Bytes, At, Value);
    return Bytes;
}

// A placeable Windows metafile whose last record before its end states
// more words than the file has.
std::string WmfRecordPastItsEnd()
{
    const std::string wmf = metafileforms::RecordedWmf(true);
    const std::vector<metafileforms::TPlace> records = metafileforms::WmfRecords(wmf, 22);
    const metafileforms::TPlace& last = records[records.size() - 2];
    // Size is in bytes while the record states its length in 16-bit words, hence the halving. A
    // record of 20 bytes would state 18 words instead of 10; the end record after it fills only 3
    // of the 8 extra words, so the stated length runs past the file.
    return WithQuad(wmf, last.At, last.Size / 2 + 8);
}

} // namespace

// Bytes the platform's picture loader must not be given: not a picture at
// all, and metafiles whose records state more than they hold, which the
// loader would play as they state themselves.
TEST(AdvImage, BytesThatAreNoPictureLeaveItEmpty)
{
    // An enhanced metafile's header keeps its record count at offset 52. Raising it by one below
    // makes the header disagree with the records, which are themselves unchanged.
    const std::string emf = metafileforms::RecordedEmf();
    const struct {
        const char* What;
        std::string Bytes;
    } cases[] = {
        {"text", "this is not a picture at all"},
        {"EMF with a short copy record", metafileforms::ShortCopyRecordEmf()},
        {"EMF stating one record more", WithQuad(emf, 52, metafileforms::At32(emf, 52) + 1)},
        {"placeable WMF with a record past its end", WmfRecordPastItsEnd()},
    };
    const testing_support::TempDir dir;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.What);
        TOwned<TMemoryStream> bytes(New<TMemoryStream>());
        bytes->WriteBuffer(c.Bytes.data(), static_cast<Int64>(c.Bytes.size()));
        bytes->SetPosition(0);
        TOwned<TAdvImage> image(New<TAdvImage>());
        try {
            image->LoadFromStream(bytes.get());
            // ADD_FAILURE records the failure without throwing, so the checks after the catch
            // still run for this case.
            ADD_FAILURE() << "no exception";
        } catch (const Exception& e) {
            EXPECT_EQ(e.Message(), L"Could not load image. Invalid format");
        }
        EXPECT_TRUE(image->GetEmpty());
        EXPECT_EQ(image->GetWidth(), 0);
        TOwned<TMemoryStream> saved(New<TMemoryStream>());
        // Saving an empty image must succeed and write nothing, which shows that the rejected
        // bytes were dropped and not just left undrawn.
        image->SaveToStream(saved.get());
        EXPECT_EQ(saved->GetSize(), 0) << "no undrawable bytes kept";

        testing_support::WriteBytes(dir.File(L"junk.bmp"), c.Bytes);
        // Loading from a file reports bad bytes differently from loading from a stream: no
        // exception is expected, and one escaping here would fail the test.
        image->LoadFromFile(dir.File(L"junk.bmp"));
        EXPECT_TRUE(image->GetEmpty());
    }
    TOwned<TAdvImage> image(New<TAdvImage>());
    // No case writes this name, so the file does not exist; that too must leave the image empty
    // without an exception.
    image->LoadFromFile(dir.File(L"missing.bmp"));
    EXPECT_TRUE(image->GetEmpty());
}

// Metafiles the platform recorded, enhanced and placeable, load.
TEST(AdvImage, MetafilesThePlatformRecordedLoad)
{
    for (const std::string& whole : {metafileforms::RecordedEmf(), metafileforms::RecordedWmf(true)}) {
        TOwned<TMemoryStream> bytes(New<TMemoryStream>());
        bytes->WriteBuffer(whole.data(), static_cast<Int64>(whole.size()));
        bytes->SetPosition(0);
        TOwned<TAdvImage> image(New<TAdvImage>());
        image->LoadFromStream(bytes.get());
        // The first byte tells the two apart for the message: an enhanced metafile opens with its
        // header record, whose type is 1, stored low byte first.
        EXPECT_FALSE(image->GetEmpty()) << (whole[0] == 1 ? "EMF" : "WMF");
        EXPECT_GT(image->GetWidth(), 0) << (whole[0] == 1 ? "EMF" : "WMF");
    }
}

TEST(AdvImage, AssignDecodesAtOnceAndKeepsEmptyEmpty)
{
    TOwned<TBitmap> source(TwoColourBitmap(40, 20));
    TOwned<TAdvImage> image(New<TAdvImage>());
    int changes = 0;
    image->OnChange = [&](TObject*) { ++changes; };

    image->Assign(source.get());
    EXPECT_EQ(changes, 1);
    EXPECT_FALSE(image->GetEmpty());
    EXPECT_EQ(image->GetWidth(), 40);
    TSnapshot picture(40, 20);
    TOwned<TCanvas> canvas(New<TCanvas>());
    canvas->SetHandle(picture.DC());
    // Drawn with no other call in between, so Assign itself must have made the picture ready. The
    // 20 rows split at row 10, which puts row 2 in red and row 18 in blue.
    canvas->Draw(0, 0, image.get());
    canvas->SetHandle(nullptr);
    EXPECT_EQ(picture.Pixel(20, 2), clRed) << "drawn right after Assign";
    EXPECT_EQ(picture.Pixel(20, 18), clBlue);

    GraphicClass<TBitmap>();
    TOwned<TImage> control(New<TImage>(nullptr));
    control->GetPicture()->Assign(source.get());
    TOwned<TAdvImage> fromControl(New<TAdvImage>());
    // The control itself is the source here, not its picture; Assign has to reach the bitmap
    // inside it.
    fromControl->Assign(control.get());
    EXPECT_EQ(fromControl->GetHeight(), 20);

    TOwned<TAdvImage> copy(New<TAdvImage>());
    copy->Assign(image.get());
    EXPECT_EQ(copy->GetWidth(), 40);

    TOwned<TAdvImage> empty(New<TAdvImage>());
    changes = 0;
    // The image still holds the bitmap from above, so this shows that an empty source clears it,
    // and that the clearing counts as one change.
    image->Assign(empty.get());
    EXPECT_TRUE(image->GetEmpty()) << "an empty source leaves it empty";
    EXPECT_EQ(changes, 1);

    copy->OnChange = [&](TObject*) { ++changes; };
    changes = 0;
    // A null source clears the image just as an empty one does, again with a single change.
    copy->Assign(nullptr);
    EXPECT_TRUE(copy->GetEmpty());
    EXPECT_EQ(copy->GetWidth(), 0);
    EXPECT_EQ(changes, 1);
}

// The form stream's "Data": what is written reads back byte for byte.
class TDataAccess : public TAdvImage {
public:
    using TAdvImage::ReadData;
    using TAdvImage::WriteData;
};

TEST(AdvImage, DataRoundTripKeepsTheFileBytes)
{
    TOwned<TBitmap> source(TwoColourBitmap(30, 10));
    TOwned<TPngImage> png(New<TPngImage>());
    png->Assign(source.get());
    TOwned<TMemoryStream> original(BytesOf(png.get()));
    TOwned<TDataAccess> image(New<TDataAccess>());
    image->LoadFromStream(original.get());
    TOwned<TMemoryStream> written(New<TMemoryStream>());
    image->WriteData(written.get());
    // Comparing with the PNG's own bytes shows that the image passes on what it loaded rather than
    // encoding the picture again.
    EXPECT_EQ(Contents(written.get()), Contents(original.get()));

    TOwned<TDataAccess> reread(New<TDataAccess>());
    int changes = 0;
    reread->OnChange = [&](TObject*) { ++changes; };
    // WriteData left the position at the end, and ReadData reads from the current position.
    written->SetPosition(0);
    reread->ReadData(written.get());
    // Unlike LoadFromStream, reading the form stream's data must not fire OnChange, though the
    // width below shows that the picture did arrive.
    EXPECT_EQ(changes, 0);
    EXPECT_EQ(reread->GetWidth(), 30);
    TOwned<TMemoryStream> again(New<TMemoryStream>());
    reread->SaveToStream(again.get());
    EXPECT_EQ(Contents(again.get()), Contents(original.get()));
}

} // namespace
