// HTML pictures over real GIF, PNG and BMP bytes from the test program's
// resources and from files; the picture cache and the picture container.
#include <gtest/gtest.h>

#include "AdvGDIP.h"
#include "FileCallWatch.h"
#include "HTMLTestSupport.h"
#include "InkJpeg.h"
#include "LargeFile.h"
#include "MemorySupport.h"
#include "MetafileDestination.h"
#include "MetafileForms.h"
#include "PictureContainer.h"
#include "PictureForms.h"
#include "PngImage.h"
#include "StreamBytes.h"
#include "SysUtils.h"
#include "TestSupport.h"
#include "ThreadTime.h"
#include "TiffDirectories.h"
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <iterator>
#include <random>
#include <tuple>
#include <wincodec.h>

using namespace htmltest;

namespace {

std::vector<Byte> FixtureBytes(const wchar_t* relative)
{
    const std::wstring path = testing_support::SourceDir() + L"\\tests\\fixtures\\" + relative;
    std::ifstream in(path.c_str(), std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

TOwned<THTMLPicture> Resource(const wchar_t* name)
{
    TOwned<THTMLPicture> picture(New<THTMLPicture>());
    picture->LoadFromResourceName(HInstance(), name);
    return picture;
}

TEST(HTMLPicture, StartsEmpty)
{
    TOwned<THTMLPicture> picture(New<THTMLPicture>());
    EXPECT_TRUE(picture->GetEmpty());
    EXPECT_TRUE(picture->GetAsynch());
    EXPECT_EQ(picture->GetFrame(), 1);
    EXPECT_EQ(picture->FrameCount(), -1);
    EXPECT_EQ(picture->GetWidth(), 0);
    EXPECT_FALSE(picture->Step());
}

TEST(HTMLPicture, ReadsSizeAndFramesOfAnAnimatedGif)
{
    auto gif = Resource(L"TAVELIN_TEST_GIF");
    ASSERT_FALSE(gif->GetEmpty());
    EXPECT_TRUE(gif->IsGIF());
    EXPECT_EQ(gif->GetWidth(), 20);
    EXPECT_EQ(gif->GetHeight(), 10);
    EXPECT_EQ(gif->FrameCount(), 3);

    int frameChanges = 0;
    gif->OnFrameChange = [&](TObject*) { ++frameChanges; };
    const struct {
        int Frame;
        int X, Y;
    } frames[] = {{2, 5, 2}, {3, 12, 4}, {1, 0, 0}};
    // The first frame covers the whole picture, the others parts of it.
    for (const auto& f : frames) {
        gif->SetFrame(f.Frame);
        EXPECT_EQ(gif->FrameXPos(), f.X) << f.Frame;
        EXPECT_EQ(gif->FrameYPos(), f.Y) << f.Frame;
    }
    EXPECT_EQ(frameChanges, 3);

    gif->SetFrame(3);
    gif->FrameNext();
    EXPECT_EQ(gif->GetFrame(), 1);
    gif->FramePrev();
    EXPECT_EQ(gif->GetFrame(), 3);

    auto png = Resource(L"TAVELIN_TEST_PNG");
    EXPECT_FALSE(png->IsGIF());
    EXPECT_EQ(png->FrameCount(), -1);
    EXPECT_EQ(png->GetWidth(), 4);
    EXPECT_EQ(png->GetHeight(), 4);
}

TEST(HTMLPicture, StepsFollowTheRecordedDelays)
{
    // Frame delays are 10, 20 and 30 hundredths; a step stands for 100 ms.
    auto gif = Resource(L"TAVELIN_TEST_GIF");
    const bool expected[] = {false, false, true, false, true, false, false, true};
    const int frames[] = {1, 1, 2, 2, 3, 3, 3, 1};
    for (std::size_t i = 0; i < std::size(expected); ++i) {
        EXPECT_EQ(gif->Step(), expected[i]) << i;
        EXPECT_EQ(gif->GetFrame(), frames[i]) << i;
    }
    auto png = Resource(L"TAVELIN_TEST_PNG");
    for (int i = 0; i < 5; ++i)
        EXPECT_FALSE(png->Step());
}

TEST(HTMLPicture, LoadsFromResourcesFilesAndURLs)
{
    TOwned<THTMLPicture> picture(New<THTMLPicture>());
    picture->LoadFromResourceName(HInstance(), L"NO_SUCH_PICTURE");
    EXPECT_TRUE(picture->GetEmpty());
    EXPECT_THROW(picture->LoadFromResourceID(HInstance(), 9999), EResNotFound);
    picture->LoadFromResourceID(HInstance(), 301);
    EXPECT_EQ(picture->GetWidth(), 4);

    // The scheme is recognised in any case; the ID keeps the reference as given.
    TOwned<THTMLPicture> fromRes(New<THTMLPicture>());
    fromRes->LoadFromURL(L"res://TAVELIN_TEST_GIF");
    EXPECT_FALSE(fromRes->GetEmpty());
    EXPECT_EQ(fromRes->GetID(), L"res://TAVELIN_TEST_GIF");

    testing_support::TempDir dir;
    const std::vector<Byte> bytes = FixtureBytes(L"pack\\foundation\\three-frames.gif");
    ASSERT_FALSE(bytes.empty());
    {
        std::ofstream out(dir.File(L"anim.gif").c_str(), std::ios::binary);
        out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
    }
    TOwned<THTMLPicture> fromFile(New<THTMLPicture>());
    fromFile->LoadFromURL(L"FILE://" + dir.File(L"anim.gif"));
    EXPECT_EQ(fromFile->FrameCount(), 3);
    TOwned<TMemoryStream> saved(New<TMemoryStream>());
    fromFile->SaveToStream(saved.get());
    ASSERT_EQ(saved->GetSize(), static_cast<Int64>(bytes.size()));
    EXPECT_EQ(std::memcmp(saved->Memory(), bytes.data(), bytes.size()), 0);

    // A file address in a text may come from outside data: only a local
    // drive's file is read, never one named through a server, a device or
    // the platform's namespaces.
    for (const String& name : {L"\\\\?\\" + dir.File(L"anim.gif"), L"\\??\\" + dir.File(L"anim.gif"),
                               String(L"\\\\server\\share\\anim.gif"), String(L"//server/share/anim.gif")}) {
        TOwned<THTMLPicture> outside(New<THTMLPicture>());
        outside->LoadFromURL(L"FILE://" + name);
        EXPECT_TRUE(outside->GetEmpty()) << name.c_str();
        EXPECT_EQ(outside->GetID(), L"FILE://" + name);
    }

    TOwned<THTMLPicture> missing(New<THTMLPicture>());
    EXPECT_NO_THROW(missing->LoadFromURL(L"FILE://" + dir.File(L"none.gif")));
    EXPECT_TRUE(missing->GetEmpty());
    EXPECT_NO_THROW(missing->LoadFromFile(dir.Path()));
    EXPECT_TRUE(missing->GetEmpty());

    // Other schemes are recorded and load nothing.
    TOwned<THTMLPicture> web(New<THTMLPicture>());
    web->SetAsynch(false);
    web->LoadFromURL(L"http://example.org/a.png");
    EXPECT_TRUE(web->GetEmpty());
    EXPECT_EQ(web->GetURL(), L"http://example.org/a.png");
    EXPECT_EQ(web->GetID(), L"http://example.org/a.png");
    EXPECT_FALSE(web->Busy());
    TOwned<THTMLPicture> download(New<THTMLPicture>());
    download->LoadFromURL(L"http://example.org/a.png");
    EXPECT_TRUE(download->Busy());
    EXPECT_TRUE(download->GetEmpty());
    EXPECT_EQ(download->GetID(), L"");
}

TEST(HTMLPicture, AssignResetsThenCopies)
{
    auto gif = Resource(L"TAVELIN_TEST_GIF");
    gif->SetFrame(2);
    gif->SetID(L"anim");
    gif->SetStretch(true);
    TOwned<THTMLPicture> copy(New<THTMLPicture>());
    int changes = 0;
    copy->OnChange = [&](TObject*) { ++changes; };
    copy->Assign(gif.get());
    EXPECT_EQ(changes, 1);
    EXPECT_EQ(copy->GetFrame(), 2);
    EXPECT_EQ(copy->FrameXPos(), 5);
    EXPECT_EQ(copy->GetID(), L"anim");
    EXPECT_TRUE(copy->GetStretch());
    EXPECT_EQ(copy->FrameCount(), 3);

    copy->Assign(nullptr);
    EXPECT_TRUE(copy->GetEmpty());
    EXPECT_EQ(copy->GetFrame(), 1);

    // Any graphic comes over in its file format.
    TOwned<TBitmap> bitmap(New<TBitmap>());
    bitmap->LoadFromResourceName(HInstance(), L"TAVELIN_TEST_QUAD");
    copy->Assign(bitmap.get());
    EXPECT_FALSE(copy->GetEmpty());
    EXPECT_EQ(copy->GetWidth(), 4);
    EXPECT_EQ(copy->GetHeight(), 2);
}

TEST(HTMLPicture, AssignedToItselfKeepsItsBytesAndNilEmptiesIt)
{
    auto gif = Resource(L"TAVELIN_TEST_GIF");
    gif->SetFrame(2);
    gif->SetID(L"anim");
    TOwned<TMemoryStream> before(New<TMemoryStream>());
    gif->SaveToStream(before.get());
    ASSERT_GT(before->GetSize(), 0);

    // What a container item does when it is given its own picture.
    gif->Assign(gif.get());
    EXPECT_FALSE(gif->GetEmpty());
    EXPECT_EQ(gif->GetWidth(), 20);
    EXPECT_EQ(gif->GetHeight(), 10);
    EXPECT_EQ(gif->GetFrame(), 2);
    EXPECT_EQ(gif->FrameXPos(), 5);
    EXPECT_EQ(gif->GetID(), L"anim");
    TOwned<TMemoryStream> after(New<TMemoryStream>());
    gif->SaveToStream(after.get());
    ASSERT_EQ(after->GetSize(), before->GetSize());
    EXPECT_EQ(std::memcmp(after->Memory(), before->Memory(), static_cast<size_t>(before->GetSize())), 0);

    TOwned<TPictureContainer> container(New<TPictureContainer>(nullptr));
    TPictureItem* item = container->GetItems()->Add();
    item->GetPicture()->Assign(gif.get());
    item->SetPicture(item->GetPicture());
    EXPECT_EQ(item->GetPicture()->GetWidth(), 20);
    EXPECT_FALSE(item->GetPicture()->GetEmpty());

    gif->Assign(nullptr);
    EXPECT_TRUE(gif->GetEmpty());
    EXPECT_EQ(gif->GetWidth(), 0);
    EXPECT_EQ(gif->GetHeight(), 0);
    TOwned<TMemoryStream> none(New<TMemoryStream>());
    gif->SaveToStream(none.get());
    EXPECT_EQ(none->GetSize(), 0);
}

TEST(HTMLPicture, DrawsThroughGdiPlusAndBitmapsWithTransparency)
{
    TSurface surface(40, 20);
    auto gif = Resource(L"TAVELIN_TEST_GIF");
    surface.Canvas()->Draw(0, 0, gif.get());
    EXPECT_EQ(surface.Pixel(3, 3), RGB(255, 0, 0)); // the first frame
    EXPECT_EQ(surface.Pixel(30, 5), RGB(255, 255, 255));

    surface.Clear(RGB(0, 0, 255));
    auto bmp = Resource(L"TAVELIN_TEST_BMP");
    surface.Canvas()->StretchDraw(TRect(0, 0, 8, 4), bmp.get());
    EXPECT_EQ(surface.Pixel(0, 0), RGB(255, 0, 0));
    EXPECT_EQ(surface.Pixel(3, 1), RGB(0, 255, 0));
    EXPECT_EQ(surface.Pixel(0, 3), RGB(0, 0, 255)); // black, the bottom-left colour, shows through
    EXPECT_EQ(surface.Pixel(3, 3), RGB(255, 255, 0));
}

TEST(PictureCache, FindsByExactIDAndOwnsItsPictures)
{
    TOwned<THTMLPictureCache> cache(New<THTMLPictureCache>());
    THTMLPicture* a = cache->AddPicture();
    a->LoadFromURL(L"RES://TAVELIN_TEST_GIF");
    THTMLPicture* b = cache->AddPicture();
    b->SetID(L"still");
    EXPECT_EQ(cache->FindPicture(L"RES://TAVELIN_TEST_GIF"), a);
    EXPECT_EQ(cache->FindPicture(L"res://TAVELIN_TEST_GIF"), nullptr);
    EXPECT_EQ(cache->FindPicture(L"still"), b);
    EXPECT_EQ(cache->GetPicture(1), b);
    EXPECT_FALSE(cache->Animate());
    EXPECT_FALSE(cache->Animate());
    EXPECT_TRUE(cache->Animate());
    cache->ClearPictures();
    EXPECT_EQ(cache->Count(), 0);
}

TEST(PictureContainer, FindsPicturesByNameInAnyCase)
{
    TOwned<TPictureContainer> container(New<TPictureContainer>(nullptr));
    EXPECT_EQ(container->GetVersion(), L"2.0.0.0");
    container->SetVersion(L"9.9");
    EXPECT_EQ(container->GetVersion(), L"2.0.0.0");

    TPictureItem* first = container->GetItems()->Add();
    first->SetName(L"Logo");
    static_cast<THTMLPicture*>(first->GetPicture())->LoadFromResourceName(HInstance(), L"TAVELIN_TEST_GIF");
    TPictureItem* second = container->GetItems()->Add();
    second->SetName(L"logo");
    EXPECT_EQ(container->GetItems()->GetOwner(), container.get());
    EXPECT_EQ(container->FindPicture(L"logo"), first->GetPicture());
    EXPECT_EQ(container->FindPicture(L"LOGO"), first->GetPicture());
    EXPECT_EQ(container->FindPicture(L"other"), nullptr);
    // Animating steps every item's picture; the animation advances on the third step.
    EXPECT_FALSE(container->GetItems()->Animate());
    EXPECT_FALSE(container->GetItems()->Animate());
    EXPECT_TRUE(container->GetItems()->Animate());

    // Items copy their name, tag and picture bytes into their own picture.
    TOwned<TPictureContainer> other(New<TPictureContainer>(nullptr));
    first->SetTag(7);
    other->SetItems(container->GetItems());
    ASSERT_EQ(other->GetItems()->Count(), 2);
    TPictureItem* copied = other->GetItems()->GetItem(0);
    EXPECT_EQ(copied->GetName(), L"Logo");
    EXPECT_EQ(copied->GetTag(), 7);
    EXPECT_NE(copied->GetPicture(), first->GetPicture());
    EXPECT_EQ(copied->GetPicture()->GetWidth(), 20);
    EXPECT_TRUE(other->GetItems()->GetItem(1)->GetPicture()->GetEmpty());
}

} // namespace

namespace {

using pictureforms::BaseHeight;
using pictureforms::BaseWidth;

// Loads Bytes from a file named by a text's file address; whether a picture
// is kept, and its size.
struct TFileAddressed {
    testing_support::TempDir Dir;

    TOwned<THTMLPicture> Load(const std::string& Bytes, const wchar_t* Extension)
    {
        const std::wstring name = Dir.File(std::wstring(L"picture") + Extension);
        testing_support::WriteBytes(name, Bytes);
        TOwned<THTMLPicture> picture(New<THTMLPicture>());
        EXPECT_NO_THROW(picture->LoadFromURL(L"FILE://" + name));
        return picture;
    }
};

// Sizes over the limit of 4096 x 4096 pixels, as headers state them.
const std::pair<uint32_t, uint32_t> OverTheLimit[] = {{4097, 4096}, {4096, 4097}, {4200, 4200}, {65535, 65535}};

} // namespace

// A picture a text names by a file address is held to the limit by the
// reader that decodes it: in every header form, a picture whose decoder
// reads more than 4096 x 4096 pixels is refused before anything is decoded,
// whatever a second reading of its header would find, and the same picture
// at its own size loads and draws.
TEST(HTMLPicture, AFileAddressedPictureIsJudgedByTheReaderThatDecodesIt)
{
    TFileAddressed road;
    TOwned<TBitmap> canvas(New<TBitmap>(48, 48));
    for (const pictureforms::TForm& form : pictureforms::AllForms()) {
        SCOPED_TRACE(form.What);
        TOwned<THTMLPicture> kept = road.Load(form.Make(BaseWidth, BaseHeight), form.Extension);
        EXPECT_FALSE(kept->GetEmpty());
        EXPECT_EQ(kept->GetWidth(), int(BaseWidth));
        EXPECT_EQ(kept->GetHeight(), int(BaseHeight));
        canvas->GetCanvas()->GetBrush()->SetColor(clFuchsia);
        canvas->GetCanvas()->FillRect(TRect(0, 0, 48, 48));
        canvas->GetCanvas()->Draw(0, 0, kept.get());
        EXPECT_NE(canvas->GetCanvas()->GetPixels(BaseWidth / 2, BaseHeight / 2), clFuchsia) << "drawn";
        for (const auto& [w, h] : OverTheLimit)
            EXPECT_TRUE(road.Load(form.Make(w, h), form.Extension)->GetEmpty()) << w << " x " << h;
    }
    // At the limit a picture loads.
    const std::string atTheLimit = pngwriter::RepeatedRowFile(4096, 4096, 8, 0, std::string(4096, '\x80'));
    EXPECT_EQ(road.Load(atTheLimit, L".png")->GetWidth(), 4096);
}

// Under a limit a picture that its reader cannot read is not kept for the
// platform to try on every paint; read from a stream, where no limit is in
// force, the same bytes are kept as they are.
TEST(HTMLPicture, AFileAddressedPictureItsReaderCannotReadIsRefused)
{
    TFileAddressed road;
    std::string noSize = pictureforms::Tiff(true, BaseWidth, BaseHeight, 0);
    noSize[10] = 0x17; // the width tag becomes another
    noSize[22] = 0x17; // and so does the height tag
    const struct {
        const char* What;
        std::string Bytes;
    } unreadable[] = {
        {"TIFF without its size", noSize},
        {"JPEG without a frame", std::string("\xFF\xD8\xFF\xD9", 4)},
        {"PNG cut after its header", pictureforms::PngStating(6, 8, 0, BaseWidth, BaseHeight).substr(0, 33)},
        {"GIF without a frame", std::string("GIF89a\x18\x00\x10\x00\x00\x00\x00;", 14)},
    };
    for (const auto& c : unreadable) {
        EXPECT_TRUE(road.Load(c.Bytes, L".pic")->GetEmpty()) << c.What;
        TOwned<THTMLPicture> fromStream(New<THTMLPicture>());
        TOwned<TMemoryStream> stream = testing_support::StreamOf(c.Bytes);
        fromStream->LoadFromStream(stream.get());
        EXPECT_FALSE(fromStream->GetEmpty()) << c.What;
        EXPECT_EQ(fromStream->GetWidth(), 0) << c.What;
        TOwned<TBitmap> canvas(New<TBitmap>(8, 8));
        EXPECT_NO_THROW(canvas->GetCanvas()->Draw(0, 0, fromStream.get())) << c.What;
    }
}

// A large file named by a file address is judged before it is read: one of
// 512 MB that starts as a small picture is refused without being read into
// memory, as a picture within the limit could never be that large.
TEST(HTMLPicture, AFileAddressedPictureLargerThanAnyWithinTheLimitIsNotRead)
{
    testing_support::TempDir dir;
    const std::wstring name = dir.File(L"large.png");
    testing_support::WriteLargeFile(name, pictureforms::PngStating(6, 8, 0, BaseWidth, BaseHeight), 512ull << 20);
    bool empty = false;
    const SIZE_T grown = testing_support::PeakMemoryRise([&] {
        TOwned<THTMLPicture> picture(New<THTMLPicture>());
        picture->LoadFromURL(L"FILE://" + name);
        empty = picture->GetEmpty();
    });
    EXPECT_TRUE(empty);
    EXPECT_LT(grown, SIZE_T(16) << 20);
}

namespace {

int PaintedPixels(THTMLPicture* Picture, int Side)
{
    TOwned<TBitmap> canvas(New<TBitmap>(Side, Side));
    canvas->GetCanvas()->GetBrush()->SetColor(clFuchsia);
    canvas->GetCanvas()->FillRect(TRect(0, 0, Side, Side));
    canvas->GetCanvas()->StretchDraw(TRect(0, 0, Side, Side), Picture);
    int painted = 0;
    for (int y = 0; y < Side; ++y)
        for (int x = 0; x < Side; ++x)
            painted += canvas->GetCanvas()->GetPixels(x, y) != clFuchsia;
    return painted;
}

} // namespace

// A metafile named by a file address is walked before the platform plays
// it: one whose records state more than they hold (the 128-byte file whose
// copy record states 20 of its 76 bytes) is refused as damage, where it
// loaded as 96 x 95 and ended the process at its first draw; one the
// platform recorded loads and draws. From a stream, with no limit in force,
// the damaged one keeps its bytes and draws nothing.
TEST(HTMLPicture, AFileAddressedMetafileIsWalkedBeforeItIsPlayed)
{
    TFileAddressed road;
    const struct {
        const char* What;
        std::string Bytes;
        const wchar_t* Extension;
    } damaged[] = {
        {"EMF with a short copy record", metafileforms::ShortCopyRecordEmf(), L".emf"},
        {"EMF stating one record more", [] {
             std::string s = metafileforms::RecordedEmf();
             metafileforms::Set32(s, 52, metafileforms::At32(s, 52) + 1);
             return s;
         }(), L".emf"},
    };
    for (const auto& c : damaged) {
        TOwned<THTMLPicture> picture = road.Load(c.Bytes, c.Extension);
        EXPECT_TRUE(picture->GetEmpty()) << c.What;
        EXPECT_EQ(PaintedPixels(picture.get(), 48), 0) << c.What;
        TOwned<THTMLPicture> fromStream(New<THTMLPicture>());
        fromStream->LoadFromStream(testing_support::StreamOf(c.Bytes).get());
        EXPECT_EQ(fromStream->GetWidth(), 0) << c.What;
        EXPECT_EQ(PaintedPixels(fromStream.get(), 48), 0) << c.What;
    }
    for (const auto& [what, bytes] : {std::pair{"recorded EMF", metafileforms::RecordedEmf()},
                                      std::pair{"recorded placeable WMF", metafileforms::RecordedWmf(true)}}) {
        TOwned<THTMLPicture> picture = road.Load(bytes, L".emf");
        EXPECT_FALSE(picture->GetEmpty()) << what;
        EXPECT_GT(picture->GetWidth(), 0) << what;
        EXPECT_GT(PaintedPixels(picture.get(), 48), 0) << what;
    }
}

// The review's metafiles through a file address: an extended record
// shorter than its kind (Save, a container without data, 156 bytes, which
// ended the process at the first draw) loads and draws at two sizes from
// the file's own records, or is refused when the file has only the
// extended form; whole records stating huge shapes and fonts (which did not
// end a draw in 900 s, damaged memory or took 130 MB) are refused at the
// load, drawing nothing.
TEST(HTMLPicture, AFileAddressedMetafilePlaysOnlyWhatIsChecked)
{
    using namespace metafileforms;
    TFileAddressed road;
    const struct {
        const char* What;
        std::string Bytes;
        bool Loads;
    } cases[] = {
        {"Save without data", ShortExtendedRecordEmf(0x4025), true},
        {"a container without data", ShortExtendedRecordEmf(0x4028), true},
        {"a container without data after a header of both forms", ShortExtendedRecordEmf(0x4028, true, 1), true},
        {"a container without data after a header of the extended form", ShortExtendedRecordEmf(0x4028, true), false},
        {"an ellipse of 60,000,000 units", HugeEllipseEmf(), false},
        {"an arc box to 872,436,480", HugeArcToEmf(), false},
        {"a font of 8,000 units", FontEmf(8000), false},
        {"a font of 14 units", FontEmf(14), true},
    };
    for (const auto& c : cases) {
        TOwned<THTMLPicture> picture = road.Load(c.Bytes, L".emf");
        EXPECT_EQ(!picture->GetEmpty(), c.Loads) << c.What;
        if (!c.Loads) {
            EXPECT_EQ(picture->GetWidth(), 0) << c.What;
            EXPECT_EQ(PaintedPixels(picture.get(), 48), 0) << c.What;
            continue;
        }
        EXPECT_EQ(picture->GetWidth(), 169) << c.What;
        EXPECT_EQ(picture->GetHeight(), 110) << c.What;
        for (const int side : {48, 200})
            PaintedPixels(picture.get(), side);
    }
}

// A metafile's size is held to the pixel limit as a raster picture's is,
// and must be positive: framed 100 m square (320,000 x 320,000), a
// placeable one of bounds 32,767 at one unit an inch, one framed 4,233 x
// 4,233 and one on negative millimetres (-169 x -110) are refused through a
// file address; from a stream, with no limit in force, the large ones keep
// their size and the negative one has none.
TEST(HTMLPicture, AMetafileSizeIsHeldToThePixelLimit)
{
    using namespace metafileforms;
    TFileAddressed road;
    const std::string hundredMetres = OnePointEmf(10000000, 10000000);
    EXPECT_EQ(hundredMetres.size(), 160u);
    EXPECT_EQ(WideWmf().size(), 66u);
    const struct {
        const char* What;
        std::string Bytes;
        const wchar_t* Extension;
        bool Sized; // from a stream
    } cases[] = {
        {"EMF framed 100 m square", hundredMetres, L".emf", true},
        {"placeable WMF of bounds 32,767 at one unit an inch", WideWmf(), L".wmf", true},
        {"EMF framed 4,233 x 4,233", OnePointEmf(132282, 132282), L".emf", true},
        {"EMF on negative millimetres", OnePointEmf(5292, 3440, -320, -240), L".emf", false},
    };
    for (const auto& c : cases) {
        TOwned<THTMLPicture> picture = road.Load(c.Bytes, c.Extension);
        EXPECT_TRUE(picture->GetEmpty()) << c.What << " " << picture->GetWidth() << " x " << picture->GetHeight();
        TOwned<THTMLPicture> fromStream(New<THTMLPicture>());
        fromStream->LoadFromStream(testing_support::StreamOf(c.Bytes).get());
        EXPECT_EQ(fromStream->GetWidth() > 4096, c.Sized) << c.What << " " << fromStream->GetWidth();
        EXPECT_GE(fromStream->GetWidth(), 0) << c.What;
        EXPECT_GE(fromStream->GetHeight(), 0) << c.What;
    }
    // Within the limit the same file loads at its size.
    TOwned<THTMLPicture> framed = road.Load(OnePointEmf(5292, 3440), L".emf");
    EXPECT_EQ(framed->GetWidth(), 169);
    EXPECT_EQ(framed->GetHeight(), 110);
}

// A TIFF's tiles and directories are judged before the platform's codec
// reads them: a 16 x 16 picture stating a tile of 65,536 x 65,536 (which
// ended the process in the codec), a tile larger than its picture rounded
// up to whole tiles, a strip or tile whose bytes lie past the file, and a
// chain of directories that loops (a directory naming itself, the last
// naming the first) are damage; the same picture in a strip, in a tile of
// 16 x 16 and in a chain of three directories loads.
TEST(HTMLPicture, AFileAddressedTiffIsWalkedBeforeItsCodecReadsIt)
{
    using pictureforms::TiffChain;
    using pictureforms::TTiffChain;
    TFileAddressed road;
    const struct {
        const char* What;
        TTiffChain Shape;
        bool Loads;
    } cases[] = {
        {"a strip", {}, true},
        {"a tile of 16 x 16", {1, 0, 16, 16}, true},
        {"three directories", {3, 0}, true},
        {"a tile of 65536 x 65536", {1, 0, 65536, 65536}, false},
        {"a tile of 32 x 16", {1, 0, 32, 16}, false},
        {"a tile of 16 x 32", {1, 0, 16, 32}, false},
        {"a strip past the file", {1, 0, 0, 0, 100000}, false},
        {"a tile past the file", {1, 0, 16, 16, 100000}, false},
        {"a directory naming itself", {1, 1}, false},
        {"the last of three naming the first", {3, 1}, false},
        {"the last of three naming the second", {3, 2}, false},
    };
    for (const auto& c : cases) {
        TOwned<THTMLPicture> picture = road.Load(TiffChain(c.Shape), L".tif");
        EXPECT_EQ(!picture->GetEmpty(), c.Loads) << c.What;
        if (c.Loads) {
            EXPECT_EQ(picture->GetWidth(), 16) << c.What;
            EXPECT_GT(PaintedPixels(picture.get(), 16), 0) << c.What;
        }
    }
}

namespace {

// A little-endian TIFF of one strip: its width as a SHORT, its height as a
// BYTE (which the codec reads as a size too), Bits a pixel, Strip bytes of
// strip after the directory (314 bytes for the 192 of the review's file).
std::string TiffOfStrip(uint32_t Width, uint32_t Height, uint32_t Bits, uint32_t Compression, uint32_t Strip)
{
    using pictureforms::PutLE;
    const struct {
        uint32_t Tag, Type, Value;
    } entries[] = {{256, 3, Width}, {257, 1, Height}, {258, 3, Bits}, {259, 3, Compression}, {262, 3, 1},
                   {273, 4, 8 + 2 + 9 * 12 + 4}, {277, 3, 1}, {278, 3, Height}, {279, 4, Strip}};
    std::string s("II*\0", 4);
    PutLE(s, 8, 4);
    PutLE(s, 9, 2);
    for (const auto& e : entries) {
        PutLE(s, e.Tag, 2);
        PutLE(s, e.Type, 2);
        PutLE(s, 1, 4);
        PutLE(s, e.Value, 4);
    }
    PutLE(s, 0, 4);
    for (uint32_t i = 0; i < Strip; ++i)
        s.push_back(static_cast<char>(Compression == 32773 ? (i % 2 ? 0x40 : 0x81) : i * 7));
    return s;
}

} // namespace

// A TIFF whose strip cannot hold its picture is refused by the walk over
// its directory, before the codec makes a bitmap of the size it states
// (65,534 x 255 stated by 314 bytes made one of 64 MB); the height is read
// as the codec reads it, a BYTE included. Pictures whose strip holds them,
// uncompressed and in PackBits runs, load.
TEST(HTMLPicture, ATiffWhoseStripsCannotHoldItIsRefusedByTheWalk)
{
    TFileAddressed road;
    const struct {
        const char* What;
        std::string Bytes;
        bool Loads;
    } cases[] = {
        {"65,534 x 255 in 192 bytes", TiffOfStrip(65534, 255, 8, 1, 192), false},
        {"65,534 x 255 of 1 bit in 192 bytes", TiffOfStrip(65534, 255, 1, 1, 192), false},
        {"65,534 x 255 in 192 bytes of PackBits", TiffOfStrip(65534, 255, 8, 32773, 192), false},
        {"64 x 3 in 191 bytes", TiffOfStrip(64, 3, 8, 1, 191), false},
        {"64 x 3 in 192 bytes", TiffOfStrip(64, 3, 8, 1, 192), true},
        {"64 x 3 of 1 bit in 24 bytes", TiffOfStrip(64, 3, 1, 1, 24), true},
        {"64 x 3 in 6 bytes of PackBits", TiffOfStrip(64, 3, 8, 32773, 6), true},
    };
    for (const auto& c : cases) {
        const std::vector<Byte> bytes(c.Bytes.begin(), c.Bytes.end());
        if (c.Loads) {
            EXPECT_NO_THROW(CheckTiffDirectories(bytes, L"invalid")) << c.What;
        } else {
            EXPECT_THROW(CheckTiffDirectories(bytes, L"invalid"), EInvalidGraphic) << c.What;
        }
        TOwned<THTMLPicture> picture = road.Load(c.Bytes, L".tif");
        EXPECT_EQ(!picture->GetEmpty(), c.Loads) << c.What;
        if (c.Loads) {
            EXPECT_EQ(picture->GetWidth(), 64) << c.What;
            EXPECT_EQ(picture->GetHeight(), 3) << c.What;
        }
    }
    EXPECT_EQ(TiffOfStrip(65534, 255, 8, 1, 192).size(), 314u);
}

// A TIFF of 8,000 directories costs about what opening it and decoding its
// first frame cost: each directory is looked at once, in order (it cost
// the square of their count, 4.6 s here).
TEST(HTMLPicture, ATiffOfManyDirectoriesCostsItsFirstFrame)
{
    TFileAddressed road;
    road.Load(pictureforms::TiffChain({}), L".tif"); // the codec's first use
    const std::string many = pictureforms::TiffChain({8000, 0});
    double seconds = ThreadSeconds();
    TOwned<THTMLPicture> picture = road.Load(many, L".tif");
    seconds = ThreadSeconds() - seconds;
    EXPECT_EQ(picture->GetWidth(), 16);
    EXPECT_LT(seconds, 1.0);
}

// Pictures of inks (CMYK, YCCK, with or without an Adobe marker) show at
// their size in their colours, from a file address as from a stream.
TEST(HTMLPicture, InkJpegsShowAtTheirSize)
{
    TFileAddressed road;
    for (const inkjpeg::TInkForm form :
         {inkjpeg::TInkForm::AdobeCmyk, inkjpeg::TInkForm::AdobeYcck, inkjpeg::TInkForm::PlainCmyk}) {
        const std::vector<unsigned char> file = inkjpeg::InkJpeg(64, 48, form);
        const std::string bytes(file.begin(), file.end());
        TOwned<THTMLPicture> fromStream(New<THTMLPicture>());
        fromStream->LoadFromStream(testing_support::StreamOf(bytes).get());
        const TOwned<THTMLPicture> fromFile = road.Load(bytes, L".jpg");
        for (THTMLPicture* picture : {fromFile.get(), fromStream.get()}) {
            EXPECT_EQ(picture->GetWidth(), 64) << inkjpeg::FormName(form);
            EXPECT_EQ(picture->GetHeight(), 48) << inkjpeg::FormName(form);
            TOwned<TBitmap> canvas(New<TBitmap>(64, 48));
            canvas->GetCanvas()->Draw(0, 0, picture);
            const TColor red = canvas->GetCanvas()->GetPixels(16, 12);
            EXPECT_GT(GetRValue(red), 200) << inkjpeg::FormName(form);
            EXPECT_LT(GetGValue(red), 56) << inkjpeg::FormName(form);
        }
    }
}

namespace {

// How many pictures the platform's imaging component decoded meanwhile.
int ImagingDecodes(const testing_support::TFileCallWatch& watch)
{
    wchar_t id[40] = L"";
    StringFromGUID2(CLSID_WICImagingFactory, id, 40);
    return static_cast<int>(watch.SeenWith(std::wstring(L"CoCreateInstance: ") + id).size());
}

// A grey PNG of one level.
std::string GreyPng(uint32_t width, uint32_t height, Byte level)
{
    return pngwriter::RepeatedRowFile(width, height, 8, 0, std::string(width, static_cast<char>(level)));
}

constexpr SIZE_T MB = SIZE_T(1) << 20;

// A picture is decoded when it loads and drawn from that decoding on every
// road to its drawing, as long as it is kept.
TEST(HTMLPicture, AFileAddressedPictureIsDrawnWithoutDecodingItAgain)
{
    TFileAddressed road;
    TOwned<THTMLPicture> picture = road.Load(GreyPng(64, 64, 0x40), L".png");
    TOwned<THTMLPicture> copied(New<THTMLPicture>());
    copied->Assign(picture.get());
    const struct {
        const char* Road;
        std::function<void(TCanvas*)> Paint;
        POINT Inside;
    } roads[] = {
        {"drawn", [&](TCanvas* c) { c->Draw(3, 4, picture.get()); }, {60, 60}},
        {"stretched down", [&](TCanvas* c) { c->StretchDraw(TRect(0, 0, 16, 16), picture.get()); }, {8, 8}},
        {"stretched up", [&](TCanvas* c) { c->StretchDraw(TRect(0, 0, 100, 90), picture.get()); }, {90, 80}},
        {"a copy", [&](TCanvas* c) { c->Draw(0, 0, copied.get()); }, {32, 32}},
    };
    for (const auto& r : roads) {
        SCOPED_TRACE(r.Road);
        TSurface surface(100, 100);
        testing_support::TFileCallWatch watch;
        ASSERT_TRUE(watch.Watches("CoCreateInstance"));
        for (int paint = 0; paint < 3; ++paint)
            r.Paint(surface.Canvas());
        EXPECT_EQ(ImagingDecodes(watch), 0);
        EXPECT_EQ(surface.Pixel(r.Inside.x, r.Inside.y), RGB(0x40, 0x40, 0x40));
        EXPECT_EQ(surface.Pixel(99, 99), RGB(255, 255, 255));
    }
}

// A paint of a picture at the limit after the first takes no second bitmap
// of its size (64 MB) for a decoding.
TEST(HTMLPicture, APictureAtTheLimitIsPaintedAgainWithoutItsSizeInMemory)
{
    TFileAddressed road;
    TOwned<THTMLPicture> picture = road.Load(GreyPng(4096, 4096, 0x40), L".png");
    ASSERT_EQ(picture->GetWidth(), 4096);
    TSurface surface(64, 64);
    surface.Canvas()->StretchDraw(TRect(0, 0, 64, 64), picture.get());
    surface.Clear();
    const SIZE_T grown =
        testing_support::PeakMemoryRise([&] { surface.Canvas()->StretchDraw(TRect(0, 0, 64, 64), picture.get()); });
    EXPECT_LT(grown, 16 * MB);
    EXPECT_EQ(surface.Count(surface.All(), RGB(0x40, 0x40, 0x40)), 64 * 64);
}

// What is kept decoded for 1,000 different pictures drawn in turn stays
// within one picture at the limit (64 MB; each of these decodes to 256 KB,
// 250 MB together), the least recently drawn let go first and decoded
// again when drawn; all of it goes with the pictures.
TEST(HTMLPicture, KeptDecodingsStayWithinOnePictureAtTheLimit)
{
    TFileAddressed road;
    const std::wstring name = road.Dir.File(L"grey.png");
    testing_support::WriteBytes(name, GreyPng(256, 256, 0x40));
    TSurface surface(8, 8);
    const SIZE_T before = testing_support::MemoryInUse();
    std::vector<TOwned<THTMLPicture>> pictures;
    for (int i = 0; i < 1000; ++i) {
        pictures.emplace_back(New<THTMLPicture>());
        pictures.back()->LoadFromURL(L"FILE://" + name);
        surface.Canvas()->Draw(0, 0, pictures.back().get());
    }
    const SIZE_T held = testing_support::MemoryInUse();
    EXPECT_LT(held - before, 64 * MB + 16 * MB);
    {
        testing_support::TFileCallWatch watch;
        surface.Clear(RGB(0, 0, 0));
        surface.Canvas()->Draw(0, 0, pictures.front().get());
        surface.Canvas()->Draw(0, 0, pictures.back().get());
        EXPECT_EQ(ImagingDecodes(watch), 1) << "the first let go, the last kept";
        EXPECT_EQ(surface.Pixel(4, 4), RGB(0x40, 0x40, 0x40));
    }
    pictures.clear();
    EXPECT_LT(static_cast<Int64>(testing_support::MemoryInUse()) - static_cast<Int64>(before), Int64(4 * MB));
}

// A GIF whose first frame passes its screen (1 x 1 here, the frame 1024 x
// 1024): 80 of them stay within the keep's bound besides the files' own
// bytes (they held 4 MB each beyond it, counted as 4 bytes).
TEST(HTMLPicture, KeptGifFramesLargerThanTheirScreenStayWithinTheKeep)
{
    TFileAddressed road;
    TSurface surface(8, 8);
    std::vector<std::wstring> names;
    SIZE_T fileBytes = 0;
    for (uint32_t i = 0; i < 80; ++i) {
        std::string gif = "GIF89a";
        pictureforms::PutLE(gif, 1, 2);
        pictureforms::PutLE(gif, 1, 2);
        gif += std::string("\x81\x00\x00", 3);
        gif += std::string("\xFF\x00\x00\x00\xFF\x00\x00\x00\xFF\xFF\xFF\xFF", 12);
        gif += "\x2C";
        pictureforms::PutLE(gif, 0, 4);
        pictureforms::PutLE(gif, 1024, 2);
        pictureforms::PutLE(gif, 1024, 2);
        gif.push_back('\0');
        gif += pictureforms::GifImageData(1024, 1024, i) + ";";
        names.push_back(road.Dir.File(L"frame" + std::to_wstring(i) + L".gif"));
        testing_support::WriteBytes(names.back(), gif);
        fileBytes += gif.size();
    }
    const SIZE_T before = testing_support::MemoryInUse();
    std::vector<TOwned<THTMLPicture>> pictures;
    for (const std::wstring& name : names) {
        pictures.emplace_back(New<THTMLPicture>());
        pictures.back()->LoadFromURL(L"FILE://" + name);
        ASSERT_FALSE(pictures.back()->GetEmpty());
        surface.Canvas()->Draw(0, 0, pictures.back().get());
    }
    // Each picture holds its file's bytes besides.
    EXPECT_LT(testing_support::MemoryInUse() - before, 64 * MB + fileBytes + 32 * MB);
    pictures.clear();
}

// A decoding kept goes when its picture goes or takes other bytes, and with
// the cache of a grid that goes.
TEST(HTMLPicture, AKeptDecodingGoesWithItsPicture)
{
    TFileAddressed road;
    const std::wstring name = road.Dir.File(L"large.png");
    testing_support::WriteBytes(name, pngwriter::RepeatedRowFile(4096, 4096, 1, 0, std::string(512, '\x55')));
    TSurface surface(8, 8);
    const struct {
        const char* Road;
        std::function<void(TOwned<THTMLPictureCache>&)> LetGo;
    } roads[] = {
        {"the cache goes", [](TOwned<THTMLPictureCache>& cache) { cache.reset(); }},
        {"the cache is cleared", [](TOwned<THTMLPictureCache>& cache) { cache->ClearPictures(); }},
        {"other bytes", [](TOwned<THTMLPictureCache>& cache) {
             TOwned<TMemoryStream> small = testing_support::StreamOf(GreyPng(4, 4, 0x40));
             cache->GetPicture(0)->LoadFromStream(small.get());
         }},
        {"assigned nothing", [](TOwned<THTMLPictureCache>& cache) { cache->GetPicture(0)->Assign(nullptr); }},
    };
    for (const auto& r : roads) {
        SCOPED_TRACE(r.Road);
        TOwned<THTMLPictureCache> cache(New<THTMLPictureCache>());
        const SIZE_T before = testing_support::MemoryInUse();
        THTMLPicture* picture = cache->AddPicture();
        picture->LoadFromURL(L"FILE://" + name);
        // At its own size, a road that takes the whole decoding.
        surface.Canvas()->Draw(0, 0, picture);
        EXPECT_GT(testing_support::MemoryInUse(), before + 60 * MB) << "kept";
        r.LetGo(cache);
        EXPECT_LT(testing_support::MemoryInUse(), before + 4 * MB);
    }
}

namespace {

// An 8-bit grey TIFF of one level, in one uncompressed strip.
std::string GreyTiff(uint32_t Width, uint32_t Height, Byte Level)
{
    using pictureforms::PutLE;
    const uint32_t entries = 9, strip = 8 + 2 + 12 * entries + 4;
    std::string s("II*\0", 4);
    PutLE(s, 8, 4);
    PutLE(s, entries, 2);
    const uint32_t tags[entries][3] = {{256, 4, Width}, {257, 4, Height}, {258, 3, 8},
                                       {259, 3, 1},     {262, 3, 1},      {273, 4, strip},
                                       {277, 3, 1},     {278, 4, Height}, {279, 4, Width * Height}};
    for (const auto& tag : tags) {
        PutLE(s, tag[0], 2);
        PutLE(s, tag[1], 2);
        PutLE(s, 1, 4);
        PutLE(s, tag[2], tag[1] == 3 ? 2 : 4);
        if (tag[1] == 3)
            PutLE(s, 0, 2);
    }
    PutLE(s, 0, 4);
    return s + std::string(static_cast<std::size_t>(Width) * Height, static_cast<char>(Level));
}

// A PNG of straight red at half alpha (128 of 255) throughout.
std::string HalfRedPng(uint32_t Width, uint32_t Height)
{
    std::string row;
    for (uint32_t x = 0; x < Width; ++x)
        row += std::string("\xFF\x00\x00\x80", 4);
    return pngwriter::RepeatedRowFile(Width, Height, 8, 6, row);
}

// Bytes drawn over Background into a 32-bit bitmap of Side x Side, stretched
// to Rect, through an HTML picture or, the class library's own road, a PNG
// picture.
TOwned<TBitmap> DrawnOver(const std::string& Bytes, bool Html, COLORREF Background, int Side, const TRect& Rect)
{
    TOwned<TGraphic> picture(Html ? static_cast<TGraphic*>(New<THTMLPicture>()) : New<TPngImage>());
    picture->LoadFromStream(testing_support::StreamOf(Bytes).get());
    TOwned<TBitmap> canvas(New<TBitmap>());
    canvas->SetPixelFormat(pf32bit);
    canvas->SetSize(Side, Side);
    canvas->GetCanvas()->GetBrush()->SetColor(static_cast<TColor>(Background));
    canvas->GetCanvas()->FillRect(TRect(0, 0, Side, Side));
    canvas->GetCanvas()->StretchDraw(Rect, picture.get());
    return canvas;
}

// The first pixel where two drawings differ, "" when none does.
std::string FirstDifference(TBitmap* A, TBitmap* B)
{
    for (int y = 0; y < A->GetHeight(); ++y) {
        const auto* a = static_cast<const DWORD*>(A->GetScanLine(y));
        const auto* b = static_cast<const DWORD*>(B->GetScanLine(y));
        for (int x = 0; x < A->GetWidth(); ++x)
            if ((a[x] & 0xFFFFFF) != (b[x] & 0xFFFFFF))
                return "(" + std::to_string(x) + ", " + std::to_string(y) + ")";
    }
    return "";
}

} // namespace

// A translucent picture is drawn over what lies below as its alpha says:
// red at 128 of 255 over blue gives about half of each (128 red, 127 blue),
// over green half red and half green; fully transparent pixels show the
// background and opaque ones their own colour. The picture container draws
// it pixel for pixel as the class library's PNG picture does, at its own
// size and stretched.
TEST(HTMLPicture, ATranslucentPictureBlendsAsTheClassLibraryDrawsIt)
{
    const struct {
        COLORREF Background, Expected;
    } blends[] = {{RGB(0, 0, 255), RGB(128, 0, 127)}, {RGB(0, 255, 0), RGB(128, 127, 0)}};
    for (const auto& b : blends) {
        TOwned<TBitmap> drawn = DrawnOver(HalfRedPng(8, 8), true, b.Background, 12, TRect(2, 2, 10, 10));
        for (const POINT p : {POINT{2, 2}, POINT{9, 9}, POINT{5, 6}}) {
            const TColor seen = drawn->GetCanvas()->GetPixels(p.x, p.y);
            EXPECT_NEAR(GetRValue(seen), GetRValue(b.Expected), 1) << p.x << ", " << p.y;
            EXPECT_NEAR(GetGValue(seen), GetGValue(b.Expected), 1) << p.x << ", " << p.y;
            EXPECT_NEAR(GetBValue(seen), GetBValue(b.Expected), 1) << p.x << ", " << p.y;
        }
        EXPECT_EQ(drawn->GetCanvas()->GetPixels(1, 1), static_cast<TColor>(b.Background)) << "outside";
    }
    // Transparent and opaque pixels: the second row clear, the third opaque white.
    pngwriter::Image image = pngwriter::MakeImage(4, 3, 6, 8);
    for (uint32_t x = 0; x < 4; ++x)
        for (int c = 0; c < 4; ++c) {
            image.Samples[(4 + x) * 4 + c] = 0;
            image.Samples[(8 + x) * 4 + c] = 255;
        }
    TOwned<TBitmap> drawn = DrawnOver(pngwriter::Encode(image), true, RGB(10, 200, 30), 4, TRect(0, 0, 4, 3));
    EXPECT_EQ(drawn->GetCanvas()->GetPixels(2, 1), static_cast<TColor>(RGB(10, 200, 30)));
    EXPECT_EQ(drawn->GetCanvas()->GetPixels(2, 2), clWhite);

    // Pictures of every alpha at own size, stretched up and down and placed
    // off the corner, over two backgrounds: the same pixels either way.
    const struct {
        uint32_t Width, Height;
        TRect Rect;
    } draws[] = {{16, 16, TRect(0, 0, 16, 16)}, {16, 16, TRect(3, 5, 19, 21)}, {16, 8, TRect(0, 0, 40, 24)},
                 {40, 40, TRect(1, 2, 13, 9)},  {7, 33, TRect(5, 0, 30, 40)}};
    uint32_t seed = 1;
    for (const auto& d : draws)
        for (const COLORREF background : {RGB(255, 255, 255), RGB(30, 90, 200)}) {
            const std::string bytes = pngwriter::Encode(pngwriter::MakeImage(d.Width, d.Height, 6, 8, seed++));
            TOwned<TBitmap> html = DrawnOver(bytes, true, background, 48, d.Rect);
            TOwned<TBitmap> png = DrawnOver(bytes, false, background, 48, d.Rect);
            EXPECT_EQ(FirstDifference(html.get(), png.get()), "") << d.Width << " x " << d.Height;
        }
}

// Random translucent pictures drawn into random rectangles over random
// backgrounds show the same pixels through the picture container as
// through the class library's PNG picture; a failing case is shrunk and
// printed. TAVELIN_ALPHA_DRAWS="cases[+seed]" runs more (the suite: 40 from
// seed 1).
TEST(HTMLPicture, RandomTranslucentPicturesDrawAsTheClassLibraryDraws)
{
    struct TCase {
        uint32_t Width, Height, Seed;
        TRect Rect;
        COLORREF Background;
    };
    const auto difference = [](const TCase& c) {
        const std::string bytes = pngwriter::Encode(pngwriter::MakeImage(c.Width, c.Height, 6, 8, c.Seed));
        TOwned<TBitmap> html = DrawnOver(bytes, true, c.Background, 64, c.Rect);
        TOwned<TBitmap> png = DrawnOver(bytes, false, c.Background, 64, c.Rect);
        return FirstDifference(html.get(), png.get());
    };
    const auto describe = [](const TCase& c) {
        return std::to_string(c.Width) + " x " + std::to_string(c.Height) + " seed " + std::to_string(c.Seed) +
               " into (" + std::to_string(c.Rect.left) + ", " + std::to_string(c.Rect.top) + ", " +
               std::to_string(c.Rect.right) + ", " + std::to_string(c.Rect.bottom) + ")";
    };
    int cases = 40;
    unsigned seed = 1;
    if (const char* value = std::getenv("TAVELIN_ALPHA_DRAWS")) {
        cases = std::atoi(value);
        if (const char* plus = std::strchr(value, '+'))
            seed = static_cast<unsigned>(std::strtoul(plus + 1, nullptr, 10));
    }
    std::mt19937 random(seed);
    const auto upTo = [&](int most) { return static_cast<int>(random() % static_cast<unsigned>(most + 1)); };
    for (int i = 0; i < cases; ++i) {
        TCase c{static_cast<uint32_t>(1 + upTo(40)), static_cast<uint32_t>(1 + upTo(40)), static_cast<uint32_t>(random())};
        const int left = upTo(30), top = upTo(30);
        c.Rect = TRect(left, top, left + 1 + upTo(33), top + 1 + upTo(33));
        c.Background = RGB(upTo(255), upTo(255), upTo(255));
        if (difference(c).empty())
            continue;
        // Halves the picture and the rectangle while the difference stays.
        for (bool smaller = true; smaller;) {
            smaller = false;
            for (int part = 0; part < 4 && !smaller; ++part) {
                TCase t = c;
                if (part == 0)
                    t.Width = std::max(1u, t.Width / 2);
                else if (part == 1)
                    t.Height = std::max(1u, t.Height / 2);
                else if (part == 2)
                    t.Rect.right = t.Rect.left + std::max(1L, t.Rect.Width() / 2);
                else
                    t.Rect.bottom = t.Rect.top + std::max(1L, t.Rect.Height() / 2);
                if (describe(t) != describe(c) && !difference(t).empty()) {
                    c = t;
                    smaller = true;
                }
            }
        }
        FAIL() << "case " << i << " of seed " << seed << ", shrunk: " << describe(c) << " differs at "
               << difference(c);
    }
}

// A translucent picture at the limit (4096 x 4096, 64 MB) and a TIFF at the
// limit (the imaging component gives its pixels with alpha) are painted
// from their whole decoding (at their own size) without a premultiplied
// copy of their size, from a file address and from a stream; 1,000 paints
// of a small one hold nothing more.
TEST(HTMLPicture, APictureWithAlphaIsPaintedWithoutACopyOfItsSize)
{
    TFileAddressed road;
    const struct {
        const char* What;
        std::function<TOwned<THTMLPicture>()> Load;
        COLORREF Shown;
    } roads[] = {
        {"translucent PNG from a file address", [&] { return road.Load(HalfRedPng(4096, 4096), L".png"); },
         RGB(255, 127, 127)},
        {"TIFF from a file address", [&] { return road.Load(GreyTiff(4096, 4096, 0x40), L".tif"); },
         RGB(0x40, 0x40, 0x40)},
        {"translucent PNG from a stream",
         [&] {
             TOwned<THTMLPicture> picture(New<THTMLPicture>());
             picture->LoadFromStream(testing_support::StreamOf(HalfRedPng(4096, 4096)).get());
             return picture;
         },
         RGB(255, 127, 127)},
    };
    for (const auto& r : roads) {
        SCOPED_TRACE(r.What);
        TOwned<THTMLPicture> picture = r.Load();
        ASSERT_EQ(picture->GetWidth(), 4096);
        TSurface surface(64, 64);
        const SIZE_T grown = testing_support::PeakMemoryRise([&] {
            surface.Clear();
            surface.Canvas()->Draw(0, 0, picture.get());
        });
        EXPECT_LT(grown, 16 * MB);
        const COLORREF seen = surface.Pixel(32, 32);
        EXPECT_NEAR(GetRValue(seen), GetRValue(r.Shown), 1);
        EXPECT_NEAR(GetGValue(seen), GetGValue(r.Shown), 1);
        EXPECT_NEAR(GetBValue(seen), GetBValue(r.Shown), 1);
    }

    TOwned<THTMLPicture> small(New<THTMLPicture>());
    small->LoadFromStream(testing_support::StreamOf(HalfRedPng(32, 32)).get());
    TSurface surface(32, 32);
    surface.Canvas()->Draw(0, 0, small.get());
    const SIZE_T before = testing_support::MemoryInUse();
    for (int paint = 0; paint < 1000; ++paint)
        surface.Canvas()->Draw(0, 0, small.get());
    EXPECT_LT(static_cast<Int64>(testing_support::MemoryInUse()) - static_cast<Int64>(before), Int64(64 * 1024));
}

// A picture holds its file's bytes once, however large they are beside what
// it shows (a GIF with a comment, a PNG with a private chunk, a JPEG with
// comments and an icon whose image is followed by 16 MB, of a few pixels),
// kept decoded after a draw, from a
// file address and from a stream.
TEST(HTMLPicture, AKeptPictureHoldsItsBytesOnce)
{
    TFileAddressed road;
    const std::string filler(16 * MB, 'f');
    std::string gif = "GIF89a";
    pictureforms::PutLE(gif, 4, 2);
    pictureforms::PutLE(gif, 4, 2);
    gif += std::string("\x81\x00\x00", 3);
    gif += std::string("\xFF\x00\x00\x00\xFF\x00\x00\x00\xFF\xFF\xFF\xFF", 12);
    gif += std::string("\x2C\0\0\0\0\4\0\4\0\0", 10);
    gif += pictureforms::GifImageData(4, 4, 1);
    gif += "\x21\xFE";
    for (std::size_t at = 0; at < filler.size(); at += 255) {
        const std::string block = filler.substr(at, 255);
        gif += static_cast<char>(block.size()) + block;
    }
    gif += std::string("\0;", 2);
    pngwriter::Image grey = pngwriter::MakeImage(4, 4, 2, 8);
    std::fill(grey.Samples.begin(), grey.Samples.end(), uint16_t(0x40));
    std::vector<pngwriter::Chunk> chunks = pngwriter::Chunks(grey);
    chunks.insert(chunks.begin() + 1, pngwriter::Chunk{"prVt", filler});
    const std::string png = pngwriter::FileOf(chunks);
    const std::vector<unsigned char> ink = inkjpeg::InkJpeg(8, 8, inkjpeg::TInkForm::AdobeCmyk);
    std::string jpeg(ink.begin(), ink.begin() + 2);
    for (std::size_t at = 0; at < filler.size(); at += 65533) {
        const std::string part = filler.substr(at, 65533);
        jpeg += "\xFF\xFE";
        pictureforms::PutBE(jpeg, static_cast<uint32_t>(part.size() + 2), 2);
        jpeg += part;
    }
    jpeg.append(ink.begin() + 2, ink.end());
    // An icon whose one image is followed by the filler inside its entry's bytes.
    const std::string icon = pictureforms::IconHolding(
        pictureforms::DibStating(false, pictureforms::BaseWidth, pictureforms::BaseHeight, true) + filler,
        pictureforms::BaseWidth, pictureforms::BaseHeight);
    for (const auto& [what, bytes, extension] :
         {std::tuple{"GIF", gif, L".gif"}, std::tuple{"PNG", png, L".png"}, std::tuple{"JPEG", jpeg, L".jpg"},
          std::tuple{"icon", icon, L".ico"}}) {
        for (const bool fromFile : {true, false}) {
            SCOPED_TRACE(std::string(what) + (fromFile ? " from a file address" : " from a stream"));
            TSurface surface(8, 8);
            TOwned<TMemoryStream> stream = testing_support::StreamOf(bytes);
            const SIZE_T before = testing_support::MemoryInUse();
            TOwned<THTMLPicture> picture;
            if (fromFile) {
                picture = road.Load(bytes, extension);
            } else {
                picture.reset(New<THTMLPicture>());
                picture->LoadFromStream(stream.get());
            }
            ASSERT_GE(picture->GetWidth(), 4);
            surface.Canvas()->Draw(0, 0, picture.get());
            EXPECT_LT(surface.Count(TRect(0, 0, 4, 4), RGB(255, 255, 255)), 16) << "drawn";
            const SIZE_T held = testing_support::MemoryInUse() - before;
            EXPECT_GT(held, bytes.size()) << "its bytes";
            EXPECT_LT(held, bytes.size() + 4 * MB) << "its bytes twice";
        }
    }
}


namespace {

// A canvas of Side x Side filled with Background.
TOwned<TBitmap> FilledCanvas(COLORREF Background, int Side)
{
    TOwned<TBitmap> canvas(New<TBitmap>());
    canvas->SetPixelFormat(pf32bit);
    canvas->SetSize(Side, Side);
    canvas->GetCanvas()->GetBrush()->SetColor(static_cast<TColor>(Background));
    canvas->GetCanvas()->FillRect(TRect(0, 0, Side, Side));
    return canvas;
}

// A metafile's bytes played by the platform straight onto a canvas over
// Background, stretched to Rect: what a metafile picture looked like when
// it was played at every paint.
TOwned<TBitmap> PlayedStraight(const std::string& Bytes, COLORREF Background, int Side, const TRect& Rect)
{
    TOwned<TBitmap> canvas = FilledCanvas(Background, Side);
    const TGPDecodedImage image(Bytes.data(), Bytes.size());
    if (image.Image()) {
        TGPGraphics graphics(canvas->GetCanvas()->GetHandle());
        graphics.DrawImageRect(image.Image(), Rect.left, Rect.top, Rect.Width(), Rect.Height());
    }
    GdiFlush();
    return canvas;
}

// The picture drawn onto a canvas over Background, stretched to Rect.
TOwned<TBitmap> DrawnPicture(THTMLPicture* Picture, COLORREF Background, int Side, const TRect& Rect)
{
    TOwned<TBitmap> canvas = FilledCanvas(Background, Side);
    canvas->GetCanvas()->StretchDraw(Rect, Picture);
    GdiFlush();
    return canvas;
}

// The most a pixel at the edge of what a metafile paints (drawn partly over
// its background, as smoothed text is) may differ from playing it straight.
constexpr int EdgeTolerance = 48;

// Where the picture drawn over Background into Rect differs from the
// platform playing Bytes straight onto the canvas, "" when it does not:
// inside Rect by more than a step of rounding where the metafile paints
// fully or not at all (as playing it over black and over white shows), by
// more than EdgeTolerance at its edges; outside Rect at all (the platform
// plays records past the rectangle; the picture stays inside it).
std::string MetafileDifference(THTMLPicture* Picture, const std::string& Bytes, COLORREF Background, int Side,
                               const TRect& Rect, int* WorstEdge = nullptr)
{
    const TOwned<TBitmap> drawn = DrawnPicture(Picture, Background, Side, Rect);
    const TOwned<TBitmap> straight = PlayedStraight(Bytes, Background, Side, Rect);
    const TOwned<TBitmap> black = PlayedStraight(Bytes, RGB(0, 0, 0), Side, Rect);
    const TOwned<TBitmap> white = PlayedStraight(Bytes, RGB(255, 255, 255), Side, Rect);
    const DWORD background = (GetRValue(Background) << 16) | (GetGValue(Background) << 8) | GetBValue(Background);
    for (int y = 0; y < Side; ++y) {
        const auto* d = static_cast<const Byte*>(drawn->GetScanLine(y));
        const auto* s = static_cast<const Byte*>(straight->GetScanLine(y));
        const auto* k = static_cast<const Byte*>(black->GetScanLine(y));
        const auto* w = static_cast<const Byte*>(white->GetScanLine(y));
        for (int x = 0; x < Side; ++x, d += 4, s += 4, k += 4, w += 4) {
            const bool inside = x >= Rect.left && x < Rect.right && y >= Rect.top && y < Rect.bottom;
            const auto where = [&](const char* what) {
                return std::string(what) + " (" + std::to_string(x) + ", " + std::to_string(y) + ") " +
                       std::to_string(d[2]) + "," + std::to_string(d[1]) + "," + std::to_string(d[0]) +
                       " against " + std::to_string(s[2]) + "," + std::to_string(s[1]) + "," + std::to_string(s[0]);
            };
            if (!inside) {
                if ((*reinterpret_cast<const DWORD*>(d) & 0xFFFFFF) != background)
                    return where("outside");
                continue;
            }
            const bool none = k[0] == 0 && k[1] == 0 && k[2] == 0 && w[0] == 255 && w[1] == 255 && w[2] == 255;
            const bool whole = k[0] == w[0] && k[1] == w[1] && k[2] == w[2];
            int most = 0;
            for (int c = 0; c < 3; ++c)
                most = std::max(most, std::abs(d[c] - s[c]));
            if (!none && !whole && WorstEdge)
                *WorstEdge = std::max(*WorstEdge, most);
            if (most > (none || whole ? 1 : EdgeTolerance))
                return where(none ? "unpainted" : whole ? "painted" : "edge");
        }
    }
    return "";
}

// Text in a smoothed font on a transparent background, and a filled shape:
// the background shows between the letters and through their smoothed edges.
std::string TransparentTextEmf()
{
    return metafileforms::RecordedEmfOf([](HDC dc, bool) {
        SetBkMode(dc, TRANSPARENT);
        SetTextColor(dc, RGB(0, 0, 160));
        const TFontHandle font(CreateFontW(40, 0, 0, 0, FW_BOLD, FALSE, FALSE, FALSE, DEFAULT_CHARSET, 0, 0,
                                           ANTIALIASED_QUALITY, 0, L"Tahoma"));
        const TSelectObject selected(dc, font.Get());
        TextOutW(dc, 4, 10, L"Wave", 4);
        const TBrushHandle green(CreateSolidBrush(RGB(0, 150, 0)));
        const TSelectObject brush(dc, green.Get());
        Ellipse(dc, 120, 60, 190, 120);
    });
}

// Metafiles as the platform records them, by what they draw.
const std::vector<std::pair<std::string, std::string>>& RecordedMetafiles()
{
    static const std::vector<std::pair<std::string, std::string>> metafiles = [] {
        std::vector<std::pair<std::string, std::string>> m;
        for (const metafileforms::TDrawn what : metafileforms::AllDrawn)
            if (what != metafileforms::TDrawn::Bitmaps)
                m.emplace_back(std::string("EMF of ") + metafileforms::NameOf(what), metafileforms::RecordedEmf(what));
        // Copied bitmaps, but for the skewed copy, which the platform
        // places without the offset of where the metafile is played.
        m.emplace_back("EMF of bitmaps", metafileforms::RecordedEmfOf([](HDC dc, bool) {
            const metafileforms::TRedDib dib;
            StretchDIBits(dc, 50, 2, 20, 20, 0, 0, 4, 4, dib.Rows, &dib.Info, DIB_RGB_COLORS, SRCCOPY);
            SetDIBitsToDevice(dc, 50, 30, 4, 4, 0, 0, 0, 4, dib.Rows, &dib.Info, DIB_RGB_COLORS);
            const TMemoryDC memory;
            void* pixels = nullptr;
            const TBitmapHandle bitmap(
                CreateDIBSection(memory.Get(), &dib.Info, DIB_RGB_COLORS, &pixels, nullptr, 0));
            std::memcpy(pixels, dib.Rows, sizeof dib.Rows);
            const TSelectObject source(memory.Get(), bitmap.Get());
            StretchBlt(dc, 80, 20, 16, 16, memory.Get(), 0, 0, 4, 4, SRCCOPY);
            const BLENDFUNCTION half{AC_SRC_OVER, 0, 128, 0};
            AlphaBlend(dc, 120, 40, 30, 30, memory.Get(), 0, 0, 4, 4, half);
        }));
        m.emplace_back("EMF of text on a transparent background", TransparentTextEmf());
        m.emplace_back("placeable WMF of shapes", metafileforms::RecordedWmf(metafileforms::TDrawn::Shapes, true));
        m.emplace_back("placeable WMF of text", metafileforms::RecordedWmf(metafileforms::TDrawn::Text, true));
        m.emplace_back("EMF of the extended form",
                       metafileforms::EmfPlusFile(metafileforms::EmfPlusRedRectangle()));
        return m;
    }();
    return metafiles;
}

TOwned<THTMLPicture> PictureOf(const std::string& Bytes)
{
    TOwned<THTMLPicture> picture(New<THTMLPicture>());
    picture->LoadFromStream(testing_support::StreamOf(Bytes).get());
    return picture;
}

} // namespace

// A metafile is played once for the size it is drawn at and copied from
// that playing at later paints: a metafile of thousands of shapes costs the
// processor at its first paint, and 20 paints after it together cost less
// than half of that one, where each cost as much as the first when every
// paint played it. Drawn at another size it is played again.
TEST(HTMLPicture, AMetafileIsPlayedOnceForTheSizeItIsDrawnAt)
{
    const std::string costly = metafileforms::RecordedEmfOf([](HDC dc, bool) {
        for (int i = 0; i < 24000; ++i) {
            const int x = (i * 7) % 180, y = (i * 13) % 110;
            Ellipse(dc, x, y, x + 20, y + 20);
            TextOutW(dc, y, x % 110, L"cost", 4);
        }
    });
    TFileAddressed road;
    for (const bool fromFile : {true, false}) {
        SCOPED_TRACE(fromFile ? "from a file address" : "from a stream");
        TOwned<THTMLPicture> picture = fromFile ? road.Load(costly, L".emf") : PictureOf(costly);
        ASSERT_GT(picture->GetWidth(), 0);
        TSurface surface(200, 150);
        const auto paint = [&](const TRect& rect) {
            const double started = ThreadSeconds();
            surface.Canvas()->StretchDraw(rect, picture.get());
            GdiFlush();
            return ThreadSeconds() - started;
        };
        for (const TRect& rect : {TRect(0, 0, 180, 120), TRect(10, 5, 110, 65)}) {
            surface.Clear();
            const double first = paint(rect);
            ASSERT_GT(first, 0.1) << "a play this costly is measured";
            double later = 0;
            for (int i = 0; i < 20; ++i)
                later += paint(rect);
            EXPECT_LT(later, first / 2) << "first " << first << " s";
            EXPECT_LT(surface.Count(rect, RGB(255, 255, 255)), rect.Width() * rect.Height()) << "painted";
        }
    }
}

// Recorded metafiles drawn through the picture show the same pixels as the
// platform playing them straight onto the canvas: at their own size,
// stretched down and up, placed off the corner, over white and over a
// colour (which shows where they paint nothing), at the first paint and at
// those after it.
TEST(HTMLPicture, AMetafileDrawsAsThePlatformPlaysIt)
{
    const TRect rects[] = {TRect(0, 0, 200, 130), TRect(8, 16, 108, 81), TRect(3, 2, 403, 262),
                           TRect(13, 9, 213, 139), TRect(0, 0, 37, 200)};
    int worstEdge = 0;
    for (const auto& [what, bytes] : RecordedMetafiles()) {
        TOwned<THTMLPicture> picture = PictureOf(bytes);
        ASSERT_GT(picture->GetWidth(), 0) << what;
        for (const TRect& rect : rects) {
            // Hatches and patterns repeat from the picture's corner, not the canvas's.
            if (what == "EMF of brushes" && (rect.left % 8 || rect.top % 8))
                continue;
            for (const COLORREF background : {RGB(255, 255, 255), RGB(30, 90, 200)})
                for (int paint = 0; paint < 2; ++paint)
                    EXPECT_EQ(MetafileDifference(picture.get(), bytes, background, 410, rect, &worstEdge), "")
                        << what << " into (" << rect.left << ", " << rect.top << ", " << rect.right << ", "
                        << rect.bottom << ") paint " << paint;
        }
    }
    std::printf("most an edge pixel differs: %d\n", worstEdge);
}

// A metafile drawn 1,000 times holds nothing more, at one size and
// changing between two; what its playing held goes when the picture takes
// other bytes or goes.
TEST(HTMLPicture, AMetafileDrawnOverAndOverHoldsNoMore)
{
    TOwned<THTMLPicture> picture = PictureOf(metafileforms::RecordedEmf(metafileforms::TDrawn::Shapes));
    TSurface surface(200, 150);
    const TRect rect(0, 0, 180, 120), other(0, 0, 90, 60);
    surface.Canvas()->StretchDraw(rect, picture.get());
    const SIZE_T before = testing_support::MemoryInUse();
    for (int paint = 0; paint < 1000; ++paint)
        surface.Canvas()->StretchDraw(paint % 100 < 98 ? rect : (paint % 2 ? rect : other), picture.get());
    surface.Canvas()->StretchDraw(rect, picture.get());
    EXPECT_LT(static_cast<Int64>(testing_support::MemoryInUse()) - static_cast<Int64>(before), Int64(64 * 1024));

    const struct {
        const char* Road;
        std::function<void(TOwned<THTMLPicture>&)> LetGo;
    } roads[] = {
        {"other bytes", [](TOwned<THTMLPicture>& p) {
             p->LoadFromStream(testing_support::StreamOf(metafileforms::RecordedEmf(metafileforms::TDrawn::Pens)).get());
         }},
        {"assigned nothing", [](TOwned<THTMLPicture>& p) { p->Assign(nullptr); }},
        {"the picture goes", [](TOwned<THTMLPicture>& p) { p.reset(); }},
    };
    for (const auto& r : roads) {
        SCOPED_TRACE(r.Road);
        TOwned<THTMLPicture> large = PictureOf(metafileforms::RecordedEmf(metafileforms::TDrawn::Shapes));
        const SIZE_T start = testing_support::MemoryInUse();
        TOwned<TBitmap> canvas = FilledCanvas(RGB(255, 255, 255), 8);
        canvas->GetCanvas()->StretchDraw(TRect(0, 0, 2048, 2048), large.get());
        const SIZE_T drawn = testing_support::MemoryInUse();
        EXPECT_GT(drawn, start + 15 * MB) << "kept while shown";
        r.LetGo(large);
        EXPECT_LT(static_cast<Int64>(testing_support::MemoryInUse()) - static_cast<Int64>(start), Int64(4 * MB))
            << "held " << (drawn - start) / MB << " MB after the draw";
    }
}

// A metafile drawn at a new size every time, down to a single pixel,
// holds one playing at most: each size's playing gives way to the next.
TEST(HTMLPicture, AMetafileDrawnAtEverNewSizesHoldsOnePlaying)
{
    TOwned<THTMLPicture> picture = PictureOf(metafileforms::RecordedEmf(metafileforms::TDrawn::Shapes));
    TSurface surface(200, 150);
    surface.Canvas()->StretchDraw(TRect(0, 0, 1, 1), picture.get());
    surface.Canvas()->StretchDraw(TRect(0, 0, 180, 120), picture.get());
    const SIZE_T before = testing_support::MemoryInUse();
    for (int paint = 0; paint < 1000; ++paint)
        surface.Canvas()->StretchDraw(TRect(0, 0, 1 + paint % 180, 1 + (paint * 7) % 120), picture.get());
    surface.Canvas()->StretchDraw(TRect(0, 0, 180, 120), picture.get());
    EXPECT_LT(static_cast<Int64>(testing_support::MemoryInUse()) - static_cast<Int64>(before), Int64(64 * 1024));
}

// Random sequences of draws (random places, sizes and backgrounds) and
// changes of a picture (other bytes from a stream, a file address or
// another picture, and nothing) show what the platform playing the
// picture's bytes at that moment straight onto the canvas shows; a failing
// sequence is shrunk to the fewest steps and printed.
// TAVELIN_METAFILE_DRAWS="sequences[+seed]" runs more (the suite: 12 from seed 1).
TEST(HTMLPicture, RandomDrawsAndChangesOfAMetafileShowItsBytesAtThatMoment)
{
    // Hatches and patterns repeat from the picture's corner, which random places move.
    std::vector<std::pair<std::string, std::string>> metafiles;
    for (const auto& m : RecordedMetafiles())
        if (m.first != "EMF of brushes")
            metafiles.push_back(m);
    TFileAddressed road;
    std::vector<std::wstring> files;
    for (std::size_t i = 0; i < metafiles.size(); ++i) {
        files.push_back(road.Dir.File(L"metafile" + std::to_wstring(i) + L".emf"));
        testing_support::WriteBytes(files.back(), metafiles[i].second);
    }
    enum TRoad { Draw, FromStream, FromFile, FromPicture, Nothing };
    struct TStep {
        TRoad Road;
        std::size_t Metafile;
        TRect Rect;
        COLORREF Background;
    };
    const auto describe = [&](const TStep& s) {
        switch (s.Road) {
        case Draw:
            return "draw into (" + std::to_string(s.Rect.left) + ", " + std::to_string(s.Rect.top) + ", " +
                   std::to_string(s.Rect.right) + ", " + std::to_string(s.Rect.bottom) + ")";
        case FromStream:
            return "stream " + metafiles[s.Metafile].first;
        case FromFile:
            return "file " + metafiles[s.Metafile].first;
        case FromPicture:
            return "assign " + metafiles[s.Metafile].first;
        case Nothing:
            return std::string("assign nothing");
        }
        return std::string();
    };
    // The first step where the picture shows other than its bytes, -1 when none.
    const auto failing = [&](const std::vector<TStep>& steps) {
        TOwned<THTMLPicture> picture(New<THTMLPicture>());
        std::string bytes;
        for (std::size_t i = 0; i < steps.size(); ++i) {
            const TStep& s = steps[i];
            if (s.Road == Draw) {
                if (!MetafileDifference(picture.get(), bytes, s.Background, 160, s.Rect).empty())
                    return static_cast<int>(i);
                continue;
            }
            bytes = s.Road == Nothing ? std::string() : metafiles[s.Metafile].second;
            if (s.Road == FromStream) {
                picture->LoadFromStream(testing_support::StreamOf(bytes).get());
            } else if (s.Road == FromFile) {
                picture->LoadFromURL(L"FILE://" + files[s.Metafile]);
            } else if (s.Road == FromPicture) {
                const TOwned<THTMLPicture> other = PictureOf(bytes);
                picture->Assign(other.get());
            } else {
                picture->Assign(nullptr);
            }
        }
        return -1;
    };
    int sequences = 12;
    unsigned seed = 1;
    if (const char* value = std::getenv("TAVELIN_METAFILE_DRAWS")) {
        sequences = std::atoi(value);
        if (const char* plus = std::strchr(value, '+'))
            seed = static_cast<unsigned>(std::strtoul(plus + 1, nullptr, 10));
    }
    std::mt19937 random(seed);
    const auto upTo = [&](int most) { return static_cast<int>(random() % static_cast<unsigned>(most + 1)); };
    for (int n = 0; n < sequences; ++n) {
        std::vector<TStep> steps;
        const int count = 4 + upTo(8);
        for (int i = 0; i < count; ++i) {
            TStep s{};
            // Draws twice as often as changes, so that a picture is drawn again at a size it was drawn at.
            const int pick = upTo(7);
            s.Road = pick < 4 ? Draw : static_cast<TRoad>(pick - 3);
            s.Metafile = static_cast<std::size_t>(upTo(static_cast<int>(metafiles.size()) - 1));
            const int left = upTo(20), top = upTo(20);
            const bool again = !steps.empty() && steps.back().Road == Draw && upTo(1) == 0;
            s.Rect = again ? steps.back().Rect : TRect(left, top, left + 1 + upTo(139), top + 1 + upTo(139));
            s.Background = RGB(upTo(255), upTo(255), upTo(255));
            steps.push_back(s);
        }
        if (failing(steps) < 0)
            continue;
        // Drops one step at a time while the sequence still fails.
        for (bool smaller = true; smaller;) {
            smaller = false;
            for (std::size_t i = 0; i < steps.size() && !smaller; ++i) {
                std::vector<TStep> fewer = steps;
                fewer.erase(fewer.begin() + static_cast<std::ptrdiff_t>(i));
                if (failing(fewer) >= 0) {
                    steps = fewer;
                    smaller = true;
                }
            }
        }
        std::string shown;
        for (const TStep& s : steps)
            shown += "\n  " + describe(s);
        ADD_FAILURE() << "sequence " << n << " of seed " << seed << " fails at step " << failing(steps)
                      << ", shrunk:" << shown;
        return;
    }
}

} // namespace

namespace {

// A canvas of Side x Side whose every pixel differs from its neighbours in
// each colour, so that what a metafile does to what lies below shows.
TOwned<TBitmap> PatternedCanvas(int Side)
{
    TOwned<TBitmap> canvas = FilledCanvas(RGB(0, 0, 0), Side);
    for (int y = 0; y < Side; ++y) {
        auto* row = static_cast<DWORD*>(canvas->GetScanLine(y));
        for (int x = 0; x < Side; ++x)
            row[x] = DWORD((x * 37) & 0xFF) << 16 | DWORD((y * 53) & 0xFF) << 8 | DWORD(((x + y) * 11 + 7) & 0xFF);
    }
    return canvas;
}

// Where the picture drawn into Rect over the pattern differs from the
// platform playing Bytes straight there by more than a step of rounding
// inside Rect, or outside it from both that play and the pattern (a kept
// playing draws nothing outside the picture's rectangle, where the
// platform may); "" when nowhere.
std::string PatternedDifference(THTMLPicture* Picture, const std::string& Bytes, int Side, const TRect& Rect)
{
    const TOwned<TBitmap> drawn = PatternedCanvas(Side);
    drawn->GetCanvas()->StretchDraw(Rect, Picture);
    GdiFlush();
    const TOwned<TBitmap> straight = PatternedCanvas(Side);
    {
        const TGPDecodedImage image(Bytes.data(), Bytes.size());
        if (image.Image()) {
            TGPGraphics graphics(straight->GetCanvas()->GetHandle());
            graphics.DrawImageRect(image.Image(), Rect.left, Rect.top, Rect.Width(), Rect.Height());
        }
    }
    GdiFlush();
    const TOwned<TBitmap> pattern = PatternedCanvas(Side);
    for (int y = 0; y < Side; ++y) {
        const auto* d = static_cast<const Byte*>(drawn->GetScanLine(y));
        const auto* s = static_cast<const Byte*>(straight->GetScanLine(y));
        const auto* p = static_cast<const Byte*>(pattern->GetScanLine(y));
        for (int x = 0; x < Side; ++x, d += 4, s += 4, p += 4) {
            const bool inside = x >= Rect.left && x < Rect.right && y >= Rect.top && y < Rect.bottom;
            if (!inside && std::memcmp(d, p, 3) == 0)
                continue;
            for (int c = 0; c < 3; ++c)
                if (std::abs(d[c] - s[c]) > 1)
                    return "(" + std::to_string(x) + ", " + std::to_string(y) + ") " + std::to_string(d[2]) + "," +
                           std::to_string(d[1]) + "," + std::to_string(d[0]) + " against " + std::to_string(s[2]) +
                           "," + std::to_string(s[1]) + "," + std::to_string(s[0]);
        }
    }
    return "";
}

// One drawing call a metafile records, with what it paints.
struct TDestinationStep {
    enum TKind {
        Mix,          // SetROP2(Value % 16 + 1)
        Box,          // a filled rectangle by the pen mix
        Round,        // an ellipse
        Line,         // a wide line
        Pattern,      // PatBlt with raster operation Value
        Copy,         // BitBlt from a bitmap
        Stretch,      // StretchBlt from a bitmap
        DibStretch,   // StretchDIBits
        DibSet,       // SetDIBitsToDevice
        Invert,       // InvertRgn
        Paint,        // PaintRgn by the pen mix
        Flood,        // ExtFloodFill at a point of what lies below
        Masked,       // MaskBlt of two raster operations (enhanced only)
        Skewed,       // PlgBlt with a mask (enhanced only)
        Blend,        // AlphaBlend at half (enhanced only)
        Keyed,        // TransparentBlt (enhanced only)
        Kinds
    };
    TKind Kind;
    uint32_t Value;
    RECT Area;
    COLORREF Colour;
};

// The raster operations of three operands as the platform names them, and
// any other by its index.
uint32_t RopOf(uint32_t Value)
{
    static const uint32_t named[] = {PATCOPY, PATINVERT, DSTINVERT, BLACKNESS, WHITENESS, 0x00A000C9 /* PATAND */,
                                     SRCCOPY, SRCINVERT, SRCAND,    SRCPAINT,  NOTSRCCOPY, MERGEPAINT,
                                     MERGECOPY, SRCERASE, NOTSRCERASE, 0x00AA0029 /* the target as it is */};
    const uint32_t count = sizeof named / sizeof named[0];
    return Value % 2 ? named[(Value / 2) % count] : ((Value / 2) % 256) << 16;
}

void DrawDestinationStep(HDC dc, const TDestinationStep& s, bool Enhanced)
{
    const metafileforms::TRedDib dib;
    const RECT& b = s.Area;
    const int w = b.right - b.left, h = b.bottom - b.top;
    const TBrushHandle brush(CreateSolidBrush(s.Colour));
    const TPenHandle pen(CreatePen(PS_SOLID, 3, s.Colour ^ 0xFFFFFF));
    const TSelectObject selectBrush(dc, brush.Get());
    const TSelectObject selectPen(dc, pen.Get());
    // A source of four colours, and a mask of its left half.
    const TMemoryDC memory;
    void* pixels = nullptr;
    BITMAPINFO info{};
    info.bmiHeader = {sizeof(BITMAPINFOHEADER), 4, 4, 1, 32, BI_RGB, 0, 0, 0, 0, 0};
    const TBitmapHandle source(CreateDIBSection(memory.Get(), &info, DIB_RGB_COLORS, &pixels, nullptr, 0));
    for (int i = 0; i < 16; ++i)
        static_cast<DWORD*>(pixels)[i] = (i % 4 < 2 ? 0x80FF0000u : 0x8000C0FFu) ^ (i / 4 * 0x00203040u);
    const TSelectObject selectSource(memory.Get(), source.Get());
    const TBitmapHandle mask(CreateBitmap(4, 4, 1, 1, "\xC0\0\xC0\0\xC0\0\xC0\0"));
    const TRegionHandle region(CreateEllipticRgn(b.left, b.top, b.right, b.bottom));
    switch (s.Kind) {
    case TDestinationStep::Mix:
        SetROP2(dc, static_cast<int>(s.Value % 16 + 1));
        break;
    case TDestinationStep::Box:
        Rectangle(dc, b.left, b.top, b.right, b.bottom);
        break;
    case TDestinationStep::Round:
        Ellipse(dc, b.left, b.top, b.right, b.bottom);
        break;
    case TDestinationStep::Line:
        MoveToEx(dc, b.left, b.top, nullptr);
        LineTo(dc, b.right, b.bottom);
        break;
    case TDestinationStep::Pattern:
        PatBlt(dc, b.left, b.top, w, h, RopOf(s.Value));
        break;
    case TDestinationStep::Copy:
        BitBlt(dc, b.left, b.top, 4, 4, memory.Get(), 0, 0, RopOf(s.Value));
        break;
    case TDestinationStep::Stretch:
        StretchBlt(dc, b.left, b.top, w, h, memory.Get(), 0, 0, 4, 4, RopOf(s.Value));
        break;
    case TDestinationStep::DibStretch:
        StretchDIBits(dc, b.left, b.top, w, h, 0, 0, 4, 4, dib.Rows, &dib.Info, DIB_RGB_COLORS, RopOf(s.Value));
        break;
    case TDestinationStep::DibSet:
        SetDIBitsToDevice(dc, b.left, b.top, 4, 4, 0, 0, 0, 4, dib.Rows, &dib.Info, DIB_RGB_COLORS);
        break;
    case TDestinationStep::Invert:
        InvertRgn(dc, region.Get());
        break;
    case TDestinationStep::Paint:
        PaintRgn(dc, region.Get());
        break;
    case TDestinationStep::Flood:
        ExtFloodFill(dc, b.left, b.top, s.Colour, FLOODFILLSURFACE);
        break;
    case TDestinationStep::Masked:
        if (Enhanced)
            MaskBlt(dc, b.left, b.top, 4, 4, memory.Get(), 0, 0, mask.Get(), 0, 0,
                    MAKEROP4(RopOf(s.Value), RopOf(s.Value / 7 + 1)));
        break;
    case TDestinationStep::Skewed:
        if (Enhanced) {
            const POINT corners[3] = {{b.left, b.top}, {b.right, b.top + 3}, {b.left + 2, b.bottom}};
            PlgBlt(dc, corners, memory.Get(), 0, 0, 4, 4, mask.Get(), 0, 0);
        }
        break;
    case TDestinationStep::Blend:
        if (Enhanced) {
            const BLENDFUNCTION half{AC_SRC_OVER, 0, 128, 0};
            AlphaBlend(dc, b.left, b.top, w, h, memory.Get(), 0, 0, 4, 4, half);
        }
        break;
    case TDestinationStep::Keyed:
        if (Enhanced)
            TransparentBlt(dc, b.left, b.top, w, h, memory.Get(), 0, 0, 4, 4, 0xFF0000);
        break;
    case TDestinationStep::Kinds:
        break;
    }
}

std::string MetafileOfSteps(const std::vector<TDestinationStep>& Steps, bool Enhanced, bool Placeable)
{
    const auto drawing = [&](HDC dc, bool enhanced) {
        for (const TDestinationStep& s : Steps)
            DrawDestinationStep(dc, s, enhanced);
    };
    return Enhanced ? metafileforms::RecordedEmfOf(drawing) : metafileforms::RecordedWmfOf(drawing, Placeable);
}

} // namespace

// Metafiles that paint relative to what lies below (a pen that inverts, an
// inverting fill, a pattern that masks) draw what the platform's own play
// draws over a pattern, at their first paint and at later ones: they drew
// grey or nothing when their playing was kept.
TEST(HTMLPicture, AMetafileThatReadsWhatLiesBelowDrawsAsThePlatformPlaysIt)
{
    const RECT box{20, 15, 150, 100};
    const struct {
        const char* What;
        std::vector<TDestinationStep> Steps;
    } cases[] = {
        {"an inverting pen", {{TDestinationStep::Mix, R2_NOT - 1, {}, 0}, {TDestinationStep::Box, 0, box, RGB(0, 0, 255)}}},
        {"an inverting fill", {{TDestinationStep::Pattern, 5, box, RGB(0, 0, 255)}}},
        {"a masking pattern", {{TDestinationStep::Pattern, 11, box, RGB(0, 200, 90)}}},
        {"a region inverted", {{TDestinationStep::Invert, 0, box, 0}}},
    };
    ASSERT_EQ(RopOf(5), DSTINVERT);
    ASSERT_EQ(RopOf(11), 0x00A000C9u);
    for (const auto& c : cases)
        for (const bool enhanced : {true, false}) {
            const std::string bytes = MetafileOfSteps(c.Steps, enhanced, true);
            TOwned<THTMLPicture> picture = PictureOf(bytes);
            ASSERT_GT(picture->GetWidth(), 0) << c.What;
            for (const TRect& rect : {TRect(0, 0, 200, 130), TRect(7, 11, 107, 76)})
                for (int paint = 0; paint < 2; ++paint)
                    EXPECT_EQ(PatternedDifference(picture.get(), bytes, 210, rect), "")
                        << c.What << (enhanced ? " enhanced" : " placeable") << " into (" << rect.left << ", "
                        << rect.top << ", " << rect.right << ", " << rect.bottom << ") paint " << paint;
        }
}

// Random metafiles of every drawing call that may paint relative to what
// lies below or not (pen mixes, raster operations of every copy, masks,
// blends, transparent colours, inverted and painted regions, flood fills),
// enhanced and placeable, drawn into random rectangles over a pattern, show
// what the platform's straight play shows there, at the first paint and a
// later one; a failing metafile is shrunk to its fewest calls and printed.
// TAVELIN_DESTINATION_DRAWS="metafiles[+seed]" runs more (the suite: 30 from seed 1).
TEST(HTMLPicture, RandomMetafilesDrawWhatTheyDoToWhatLiesBelow)
{
    struct TCase {
        std::vector<TDestinationStep> Steps;
        bool Enhanced;
        TRect Rect;
    };
    const auto difference = [](const TCase& c) {
        const std::string bytes = MetafileOfSteps(c.Steps, c.Enhanced, true);
        TOwned<THTMLPicture> picture = PictureOf(bytes);
        std::string first = PatternedDifference(picture.get(), bytes, 170, c.Rect);
        return first.empty() ? PatternedDifference(picture.get(), bytes, 170, c.Rect) : first;
    };
    const auto describe = [](const TCase& c) {
        std::string shown = c.Enhanced ? "enhanced" : "placeable";
        shown += " into (" + std::to_string(c.Rect.left) + ", " + std::to_string(c.Rect.top) + ", " +
                 std::to_string(c.Rect.right) + ", " + std::to_string(c.Rect.bottom) + "):";
        for (const TDestinationStep& s : c.Steps)
            shown += "\n  kind " + std::to_string(s.Kind) + " value " + std::to_string(s.Value) + " box (" +
                     std::to_string(s.Area.left) + ", " + std::to_string(s.Area.top) + ", " +
                     std::to_string(s.Area.right) + ", " + std::to_string(s.Area.bottom) + ")";
        return shown;
    };
    int cases = 30;
    unsigned seed = 1;
    if (const char* value = std::getenv("TAVELIN_DESTINATION_DRAWS")) {
        cases = std::atoi(value);
        if (const char* plus = std::strchr(value, '+'))
            seed = static_cast<unsigned>(std::strtoul(plus + 1, nullptr, 10));
    }
    std::mt19937 random(seed);
    const auto upTo = [&](int most) { return static_cast<int>(random() % static_cast<unsigned>(most + 1)); };
    for (int n = 0; n < cases; ++n) {
        TCase c{{}, upTo(2) != 0, {}};
        const int count = 1 + upTo(6);
        for (int i = 0; i < count; ++i) {
            TDestinationStep s{};
            s.Kind = static_cast<TDestinationStep::TKind>(upTo(TDestinationStep::Kinds - 1));
            s.Value = static_cast<uint32_t>(random());
            const int left = upTo(150), top = upTo(100);
            s.Area = RECT{LONG(left), LONG(top), LONG(left + 4 + upTo(195 - left)), LONG(top + 4 + upTo(125 - top))};
            s.Colour = RGB(upTo(255), upTo(255), upTo(255));
            c.Steps.push_back(s);
        }
        const int left = upTo(30), top = upTo(30);
        c.Rect = TRect(left, top, left + 8 + upTo(130), top + 8 + upTo(130));
        if (difference(c).empty())
            continue;
        for (bool smaller = true; smaller;) {
            smaller = false;
            for (std::size_t i = 0; i < c.Steps.size() && !smaller; ++i) {
                TCase fewer = c;
                fewer.Steps.erase(fewer.Steps.begin() + static_cast<std::ptrdiff_t>(i));
                if (!fewer.Steps.empty() && !difference(fewer).empty()) {
                    c = fewer;
                    smaller = true;
                }
            }
        }
        FAIL() << "metafile " << n << " of seed " << seed << ", shrunk: " << describe(c) << "\ndiffers at "
               << difference(c);
    }
}

// A picture that a cell shows small keeps those pixels, and the roads that
// draw it otherwise (a mapped canvas, a transformed one, larger than it
// is) take its whole decoding: each shows what the class library's PNG
// picture shows on that road, in any order of roads, and once each road
// has drawn, the picture is drawn again on the small road and one other
// without decoding it again.
TEST(HTMLPicture, APictureShownSmallIsDrawnWholeWhereARoadNeedsIt)
{
    const std::string bytes = pngwriter::Encode(pngwriter::MakeImage(64, 48, 6, 8, 7));
    TFileAddressed road;
    TOwned<THTMLPicture> picture = road.Load(bytes, L".png");
    TOwned<TPngImage> reference(New<TPngImage>());
    reference->LoadFromStream(testing_support::StreamOf(bytes).get());
    const auto mapped = [](HDC dc) {
        SetMapMode(dc, MM_ANISOTROPIC);
        SetWindowExtEx(dc, 1, 1, nullptr);
        SetViewportExtEx(dc, 2, 3, nullptr);
    };
    const auto transformed = [](HDC dc) {
        SetGraphicsMode(dc, GM_ADVANCED);
        const XFORM twice{2, 0, 0, 2, 3, 1};
        SetWorldTransform(dc, &twice);
    };
    const struct {
        const char* Road;
        std::function<void(HDC)> Set;
        TRect Rect;
    } roads[] = {
        {"small", nullptr, TRect(3, 5, 19, 17)},
        {"mapped", mapped, TRect(1, 1, 17, 13)},
        {"transformed", transformed, TRect(2, 2, 34, 26)},
        {"larger", nullptr, TRect(0, 0, 90, 70)},
        {"small", nullptr, TRect(3, 5, 19, 17)},
        {"mapped", mapped, TRect(1, 1, 17, 13)},
    };
    const auto drawn = [](TGraphic* graphic, const std::function<void(HDC)>& set, const TRect& rect) {
        TOwned<TBitmap> canvas = FilledCanvas(RGB(30, 90, 200), 100);
        if (set)
            set(canvas->GetCanvas()->GetHandle());
        canvas->GetCanvas()->StretchDraw(rect, graphic);
        GdiFlush();
        return canvas;
    };
    for (const auto& r : roads) {
        const TOwned<TBitmap> html = drawn(picture.get(), r.Set, r.Rect);
        const TOwned<TBitmap> png = drawn(reference.get(), r.Set, r.Rect);
        EXPECT_EQ(FirstDifference(html.get(), png.get()), "") << r.Road;
    }
    testing_support::TFileCallWatch watch;
    ASSERT_TRUE(watch.Watches("CoCreateInstance"));
    for (int again = 0; again < 3; ++again) {
        drawn(picture.get(), nullptr, roads[0].Rect);
        drawn(picture.get(), mapped, roads[1].Rect);
    }
    EXPECT_EQ(ImagingDecodes(watch), 0);
}

// The walk that decides which metafiles are played at every paint keeps
// every recorded metafile that only lays its colour over what lies below
// (shapes, text, copies, blends, transparent copies, pens, brushes, the
// extended form; enhanced and placeable), so that those are
// played once per size; a record that reads the target, cut short
// metafiles and a compositing mode that replaces what lies below make it
// play at every paint.
TEST(HTMLPicture, OnlyMetafilesThatReadWhatLiesBelowArePlayedAtEveryPaint)
{
    // The recording of regions inverts one.
    for (const auto& [what, bytes] : RecordedMetafiles())
        EXPECT_EQ(MetafileReadsDestination(bytes.data(), bytes.size()), what == "EMF of regions") << what;
    const RECT box{20, 15, 150, 100};
    for (const bool enhanced : {true, false}) {
        const std::string inverted =
            MetafileOfSteps({{TDestinationStep::Pattern, 5, box, RGB(0, 0, 255)}}, enhanced, true);
        EXPECT_TRUE(MetafileReadsDestination(inverted.data(), inverted.size())) << enhanced;
        const std::string copied =
            MetafileOfSteps({{TDestinationStep::Pattern, 1, box, RGB(0, 0, 255)}}, enhanced, true);
        EXPECT_FALSE(MetafileReadsDestination(copied.data(), copied.size())) << enhanced;
        EXPECT_TRUE(MetafileReadsDestination(copied.data(), copied.size() - 20)) << "cut short " << enhanced;
    }
    const std::string replacing = metafileforms::EmfPlusFile(
        metafileforms::EmfPlusRecord(0x4023, 1, "") + metafileforms::EmfPlusRedRectangle());
    EXPECT_TRUE(MetafileReadsDestination(replacing.data(), replacing.size()));
}

// An icon whose mask lets its colour invert what lies below (mask 1, colour
// white, the right half here; the left half opaque red), shown smaller than
// it is, shows what the platform's icon drawing shows there: what lies
// below inverted, not a colour worked out over black and white.
TEST(HTMLPicture, AnIconThatInvertsWhatLiesBelowDrawsAsThePlatformDrawsIt)
{
    constexpr int side = 16;
    std::string ico;
    const auto put16 = [&](int v) { ico += char(v & 0xFF); ico += char((v >> 8) & 0xFF); };
    const auto put32 = [&](uint32_t v) { put16(int(v & 0xFFFF)); put16(int(v >> 16)); };
    const uint32_t xorBytes = side * side * 3, andBytes = side * 4;
    put16(0); put16(1); put16(1);
    ico += char(side); ico += char(side); ico += '\0'; ico += '\0';
    put16(1); put16(24); put32(40 + xorBytes + andBytes); put32(22);
    put32(40); put32(side); put32(side * 2); put16(1); put16(24); put32(0); put32(xorBytes + andBytes);
    put32(0); put32(0); put32(0); put32(0);
    for (int y = 0; y < side; ++y)
        for (int x = 0; x < side; ++x)
            ico += x < side / 2 ? std::string("\0\0\xFF", 3) : std::string("\xFF\xFF\xFF", 3);
    for (int y = 0; y < side; ++y)
        ico += std::string("\x00\xFF\0\0", 4);
    TOwned<THTMLPicture> picture = PictureOf(ico);
    ASSERT_EQ(picture->GetWidth(), side);
    TOwned<TIcon> reference(New<TIcon>());
    reference->LoadFromStream(testing_support::StreamOf(ico).get());
    const COLORREF below = RGB(30, 90, 200);
    for (int paint = 0; paint < 2; ++paint) {
        const TOwned<TBitmap> html = FilledCanvas(below, 20);
        html->GetCanvas()->StretchDraw(TRect(0, 0, 8, 8), picture.get());
        const TOwned<TBitmap> platform = FilledCanvas(below, 20);
        platform->GetCanvas()->StretchDraw(TRect(0, 0, 8, 8), reference.get());
        GdiFlush();
        EXPECT_EQ(ColorToRGB(platform->GetCanvas()->GetPixels(6, 4)), RGB(225, 165, 55)) << "the platform inverts";
        EXPECT_EQ(ColorToRGB(html->GetCanvas()->GetPixels(6, 4)), ColorToRGB(platform->GetCanvas()->GetPixels(6, 4)))
            << "paint " << paint;
        EXPECT_EQ(ColorToRGB(html->GetCanvas()->GetPixels(1, 4)), RGB(255, 0, 0)) << "paint " << paint;
    }
}

// A picture shown small at three sizes in turn (a cell, a hint, a preview)
// is decoded once, not at every paint, and holds no more for 1,000 paints.
TEST(HTMLPicture, APictureShownAtThreeSizesIsNotDecodedAtEveryPaint)
{
    TFileAddressed road;
    const std::wstring name = road.Dir.File(L"grey.png");
    testing_support::WriteBytes(name, GreyPng(256, 256, 0x40));
    TSurface surface(300, 300);
    TOwned<THTMLPicture> picture(New<THTMLPicture>());
    picture->LoadFromURL(L"FILE://" + name);
    const TRect sizes[] = {TRect(0, 0, 100, 100), TRect(0, 0, 50, 60), TRect(0, 0, 200, 20)};
    for (const TRect& r : sizes)
        surface.Canvas()->StretchDraw(r, picture.get());
    {
        testing_support::TFileCallWatch watch;
        for (int paint = 0; paint < 30; ++paint) {
            surface.Clear(RGB(255, 255, 255));
            surface.Canvas()->StretchDraw(sizes[paint % 3], picture.get());
            EXPECT_EQ(surface.Pixel(10, 10), RGB(0x40, 0x40, 0x40)) << paint;
        }
        EXPECT_LE(ImagingDecodes(watch), 1);
    }
    const SIZE_T before = testing_support::MemoryInUse();
    for (int paint = 0; paint < 1000; ++paint)
        surface.Canvas()->StretchDraw(sizes[paint % 3], picture.get());
    EXPECT_LT(static_cast<Int64>(testing_support::MemoryInUse()) - static_cast<Int64>(before), Int64(64 * 1024));
}
