// A cell picture known by its file name: measured when named, read again
// once the file has changed, silent about files that are missing or
// unreadable, and held to local files and the cell picture limit when the
// name came from outside data.
#include "AdvGridObjects.h"
#include "DataGridSupport.h"
#include "MemorySupport.h"
#include "PngImage.h"
#include "PngWriter.h"
#include "ScopeExit.h"
#include "TestSupport.h"
#include "UniqueHandle.h"
#include <gtest/gtest.h>
#include <algorithm>
#include <random>
#include <sstream>
#include <vector>

namespace {

using testing_support::FileBytes;
using testing_support::GdiObjectCount;
using testing_support::TempDir;
using testing_support::WriteBytes;

// Sets a file's time of writing.
void SetWritten(const String& file, const FILETIME& written)
{
    const TKernelHandle handle(CreateFileW(file.c_str(), FILE_WRITE_ATTRIBUTES, FILE_SHARE_READ, nullptr, OPEN_EXISTING, 0,
                                     nullptr));
    ASSERT_TRUE(handle);
    ASSERT_TRUE(SetFileTime(handle.Get(), nullptr, nullptr, &written));
}

FILETIME Written(const String& file)
{
    WIN32_FILE_ATTRIBUTE_DATA data{};
    EXPECT_TRUE(GetFileAttributesExW(file.c_str(), GetFileExInfoStandard, &data));
    return data.ftLastWriteTime;
}

// Writes a bitmap file of Width x Height whose left half is Left and whose
// right half is Right.
void WriteBitmap(const String& file, int width, int height, TColor left, TColor right)
{
    TOwned<TBitmap> bitmap(New<TBitmap>(width, height));
    bitmap->SetPixelFormat(pf24bit);
    TCanvas* canvas = bitmap->GetCanvas();
    canvas->GetBrush()->SetColor(left);
    canvas->FillRect(Rect(0, 0, width / 2, height));
    canvas->GetBrush()->SetColor(right);
    canvas->FillRect(Rect(width / 2, 0, width, height));
    bitmap->SaveToFile(file);
}

class FilePictureTest : public testing::Test {
protected:
    void SetUp() override
    {
        WriteBitmap(red_blue_, 4, 2, clRed, clBlue);
        target_->SetPixelFormat(pf32bit);
        ClearTarget();
    }

    void ClearTarget()
    {
        target_->GetCanvas()->GetBrush()->SetColor(clWhite);
        target_->GetCanvas()->FillRect(Rect(0, 0, 50, 30));
    }
    TColor At(int x, int y) { return target_->GetCanvas()->GetPixels(x, y); }
    void Draw(TFilePicture* picture) { picture->DrawPicture(target_->GetCanvas(), Rect(0, 0, 40, 20)); }

    TempDir dir_;
    const String red_blue_ = dir_.File(L"red-blue.bmp");
    TOwned<TBitmap> target_{New<TBitmap>(50, 30)};
    TOwned<TFilePicture> picture_{New<TFilePicture>()};
};

TEST_F(FilePictureTest, NamingAFileTakesItsSize)
{
    EXPECT_EQ(picture_->GetWidth(), 0);
    EXPECT_EQ(picture_->GetHeight(), 0);
    picture_->SetFilename(red_blue_);
    EXPECT_EQ(picture_->GetFilename(), red_blue_);
    EXPECT_EQ(picture_->GetWidth(), 4);
    EXPECT_EQ(picture_->GetHeight(), 2);
}

TEST_F(FilePictureTest, AFileThatCannotBeReadKeepsTheSizeAndRaisesNothing)
{
    const String garbage = dir_.File(L"garbage.bmp");
    WriteBytes(garbage, "this is no bitmap");
    const String unknown = dir_.File(L"picture.xyz");
    WriteBytes(unknown, "BM");

    picture_->SetFilename(red_blue_);
    for (const String& name : {dir_.File(L"missing.bmp"), garbage, unknown, String()}) {
        SCOPED_TRACE(name);
        EXPECT_NO_THROW(picture_->SetFilename(name));
        EXPECT_EQ(picture_->GetFilename(), name);
        EXPECT_EQ(picture_->GetWidth(), 4);
        EXPECT_EQ(picture_->GetHeight(), 2);
    }
}

TEST_F(FilePictureTest, DrawingStretchesTheFileIntoTheRectangle)
{
    picture_->SetFilename(red_blue_);
    Draw(picture_.get());
    EXPECT_EQ(At(2, 2), clRed);
    EXPECT_EQ(At(17, 17), clRed);
    EXPECT_EQ(At(22, 2), clBlue);
    EXPECT_EQ(At(39, 19), clBlue);
    EXPECT_EQ(At(40, 10), clWhite);
    EXPECT_EQ(At(10, 20), clWhite);
}

TEST_F(FilePictureTest, ADrawAfterTheFileChangedReadsItAgain)
{
    picture_->SetFilename(red_blue_);
    Draw(picture_.get());
    WriteBitmap(red_blue_, 8, 8, clLime, clLime);
    Draw(picture_.get());
    EXPECT_EQ(At(2, 2), clLime);
    EXPECT_EQ(At(39, 19), clLime);
    // The size is the one taken when the file was named.
    EXPECT_EQ(picture_->GetWidth(), 4);
}

TEST_F(FilePictureTest, MissingOrUnreadableFilesDrawNothing)
{
    const String garbage = dir_.File(L"garbage.bmp");
    WriteBytes(garbage, "BM but not really");
    picture_->SetFilename(red_blue_);
    ASSERT_TRUE(DeleteFileW(red_blue_.c_str()));

    TOwned<TFilePicture> unreadable(New<TFilePicture>());
    unreadable->SetFilename(garbage);
    TOwned<TFilePicture> unnamed(New<TFilePicture>());
    // The first draw lets go of the picture read before the file went.
    DWORD gdiBefore = 0;
    for (int round = 0; round < 2; ++round) {
        if (round == 1)
            gdiBefore = GdiObjectCount();
        for (TFilePicture* p : {picture_.get(), unreadable.get(), unnamed.get()}) {
            EXPECT_NO_THROW(Draw(p));
            EXPECT_EQ(At(2, 2), clWhite);
            EXPECT_EQ(At(39, 19), clWhite);
        }
    }
    EXPECT_EQ(GdiObjectCount(), gdiBefore);
}

// A paint draws the picture read before while the file stays as it was: the
// file is not opened again, and repeated draws hold nothing more.
TEST_F(FilePictureTest, RepeatedDrawsReadTheFileOnce)
{
    picture_->SetFilename(red_blue_);
    Draw(picture_.get());
    {
        // Held open by another, with no sharing: it could not be read now.
        const TKernelHandle held(CreateFileW(red_blue_.c_str(), GENERIC_READ, 0, nullptr, OPEN_EXISTING, 0, nullptr));
        ASSERT_TRUE(held);
        ClearTarget();
        Draw(picture_.get());
        EXPECT_EQ(At(2, 2), clRed);
        EXPECT_EQ(At(39, 19), clBlue);
    }
    const DWORD gdiBefore = GdiObjectCount();
    const SIZE_T before = testing_support::MemoryInUse();
    for (int i = 0; i < 1000; ++i)
        Draw(picture_.get());
    EXPECT_EQ(GdiObjectCount(), gdiBefore);
    EXPECT_LT(static_cast<Int64>(testing_support::MemoryInUse()) - static_cast<Int64>(before), 64 * 1024);
}

// A file that cannot be read is tried again once it has changed, also
// where the writer set its size and time of writing back as they were.
TEST_F(FilePictureTest, AnUnreadableFileIsTriedAgainOnceItChanges)
{
    const std::string good = FileBytes(red_blue_);
    const String file = dir_.File(L"later.bmp");
    WriteBytes(file, std::string(good.size(), 'x'));
    const FILETIME unreadableAt = Written(file);
    picture_->SetFilename(file);
    Draw(picture_.get());
    EXPECT_EQ(At(2, 2), clWhite);
    Draw(picture_.get());
    EXPECT_EQ(At(2, 2), clWhite);
    WriteBytes(file, good);
    SetWritten(file, unreadableAt);
    Draw(picture_.get());
    EXPECT_EQ(At(2, 2), clRed) << "the same size and time of writing hid the change";
}

// A name from outside data (a cells file, the clipboard block, a drop) is
// read only when it names a file on a local drive: never a server's share,
// a device or a name of the platform's namespaces, however it is written.
// The program's own names may be any of these.
TEST_F(FilePictureTest, AnOutsideNameReadsOnlyALocalFile)
{
    std::wstring bare = red_blue_;
    std::wstring forward = red_blue_;
    std::replace(forward.begin(), forward.end(), L'\\', L'/');
    const String names[] = {
        L"\\\\?\\" + bare,
        L"\\\\.\\" + bare,
        L"//?/" + forward,
        L"/\\?\\" + bare,
        L"\\??\\" + bare,
        L"\\\\?\\GLOBALROOT\\??\\" + bare,
        L"\\\\server\\share\\red-blue.bmp",
        L"//server/share/red-blue.bmp",
        L"\\\\?\\UNC\\server\\share\\red-blue.bmp",
        L"NUL",
    };
    for (const String& name : names) {
        SCOPED_TRACE(name);
        TOwned<TFilePicture> outside(New<TFilePicture>());
        outside->SetFromOutside(true);
        outside->SetFilename(name);
        EXPECT_EQ(outside->GetWidth(), 0);
        ClearTarget();
        Draw(outside.get());
        EXPECT_EQ(At(2, 2), clWhite);
    }
    TOwned<TFilePicture> own(New<TFilePicture>());
    own->SetFilename(names[0]);
    EXPECT_EQ(own->GetWidth(), 4) << "a name of the program's own";
    TOwned<TFilePicture> local(New<TFilePicture>());
    local->SetFromOutside(true);
    local->SetFilename(forward);
    EXPECT_EQ(local->GetWidth(), 4) << "a local file written with forward slashes";
    // A copy keeps where its name came from.
    TOwned<TFilePicture> copy(New<TFilePicture>());
    TOwned<TFilePicture> source(New<TFilePicture>());
    source->SetFromOutside(true);
    source->SetFilename(names[0]);
    copy->Assign(source.get());
    ClearTarget();
    Draw(copy.get());
    EXPECT_EQ(At(2, 2), clWhite);
}

// A local file named from outside takes the cell picture limit: a larger
// picture is refused from its header, once for each state of the file.
TEST_F(FilePictureTest, AnOutsideNameTakesTheCellPictureLimit)
{
    PngImage_Initialize(); // the program reads PNG files
    const TScopeExit unregister([] { PngImage_Finalize(); });
    const String big = dir_.File(L"big.png");
    WriteBytes(big, pngwriter::RepeatedRowFile(8192, 8192, 8, 0, std::string(8192, '\x80')));
    TOwned<TFilePicture> outside(New<TFilePicture>());
    outside->SetFromOutside(true);
    const SIZE_T grown = testing_support::PeakMemoryRise([&] {
        outside->SetFilename(big);
        for (int i = 0; i < 10; ++i)
            Draw(outside.get());
    });
    EXPECT_EQ(outside->GetWidth(), 0);
    EXPECT_LT(grown, SIZE_T(16) << 20) << "the picture is 64 MB";
    TOwned<TFilePicture> own(New<TFilePicture>());
    own->SetFilename(big);
    EXPECT_EQ(own->GetWidth(), 8192) << "a name of the program's own";
}

TEST_F(FilePictureTest, AssignCopiesNameAndSizeWithoutReading)
{
    picture_->SetFilename(red_blue_);
    ASSERT_TRUE(DeleteFileW(red_blue_.c_str()));
    TOwned<TFilePicture> copy(New<TFilePicture>());
    copy->Assign(picture_.get());
    EXPECT_EQ(copy->GetFilename(), red_blue_);
    EXPECT_EQ(copy->GetWidth(), 4);
    EXPECT_EQ(copy->GetHeight(), 2);
}

// Another file under a name, a name for another file: whatever the names
// and files did since, a draw shows the file the picture names now and
// naming a file takes that file's size. The files are pictures of 4 x 2 and
// 8 x 1 pixels, which take the same bytes on disk, all with one time of
// writing, so that only the name and the file itself tell them apart.
struct TPictureFile {
    bool exists = false;
    int width = 0;
    TColor left = clWhite, right = clWhite;
};

enum class TPictureStep { Name, Replace, Delete, AssignFromOther, Draw };

struct TPictureOp {
    TPictureStep step;
    int file;
    int width;
    TColor left, right;
};

std::string Describe(const std::vector<TPictureOp>& ops)
{
    static const char* const names[] = {"name", "replace", "delete", "assign from other", "draw"};
    std::ostringstream text;
    for (const TPictureOp& op : ops)
        text << names[static_cast<int>(op.step)] << " " << op.file << " (" << op.width << ", " << std::hex
             << op.left << ", " << op.right << std::dec << "); ";
    return text.str();
}

// Runs the steps on real files; the first step whose outcome differs from
// the model's, described, or empty when none does.
std::string RunPictureSteps(const std::vector<TPictureOp>& ops)
{
    TempDir dir;
    const String files[] = {dir.File(L"a.bmp"), dir.File(L"b.bmp"), dir.File(L"c.bmp")};
    const String spare = dir.File(L"spare.bmp");
    TPictureFile model[3];
    const FILETIME written{0x12345678u, 0x01D00000u};
    TOwned<TFilePicture> picture(New<TFilePicture>());
    TOwned<TFilePicture> other(New<TFilePicture>());
    int named = -1;
    int size = 0;
    TOwned<TBitmap> target(New<TBitmap>(40, 20));
    target->SetPixelFormat(pf32bit);
    for (std::size_t i = 0; i < ops.size(); ++i) {
        const TPictureOp& op = ops[i];
        std::ostringstream where;
        where << "step " << i << ": ";
        switch (op.step) {
        case TPictureStep::Name:
            picture->SetFilename(files[op.file]);
            named = op.file;
            if (model[named].exists)
                size = model[named].width;
            if (picture->GetWidth() != size)
                return where.str() + "width " + std::to_string(picture->GetWidth()) + ", not " + std::to_string(size);
            break;
        case TPictureStep::Replace:
            // Written apart and moved over the name, as a program saving safely does.
            WriteBitmap(spare, op.width, 8 / op.width, op.left, op.right);
            SetWritten(spare, written);
            if (!MoveFileExW(spare.c_str(), files[op.file].c_str(), MOVEFILE_REPLACE_EXISTING))
                return where.str() + "could not move";
            model[op.file] = {true, op.width, op.left, op.right};
            break;
        case TPictureStep::Delete:
            DeleteFileW(files[op.file].c_str());
            model[op.file] = {};
            break;
        case TPictureStep::AssignFromOther:
            // A copy of a picture that named another file; it names what that one named.
            other->SetFilename(files[op.file]);
            picture->Assign(other.get());
            named = op.file;
            size = other->GetWidth();
            break;
        case TPictureStep::Draw: {
            target->GetCanvas()->GetBrush()->SetColor(clWhite);
            target->GetCanvas()->FillRect(Rect(0, 0, 40, 20));
            picture->DrawPicture(target->GetCanvas(), Rect(0, 0, 40, 20));
            const TPictureFile shown = named >= 0 ? model[named] : TPictureFile{};
            const TColor left = target->GetCanvas()->GetPixels(2, 10);
            const TColor right = target->GetCanvas()->GetPixels(37, 10);
            if (left != shown.left || right != shown.right) {
                std::ostringstream got;
                got << std::hex << "drew " << left << ", " << right << ", not " << shown.left << ", " << shown.right;
                return where.str() + got.str();
            }
            break;
        }
        }
    }
    return {};
}

std::vector<TPictureOp> RandomPictureSteps(std::mt19937& random, int count)
{
    static const TColor colours[] = {clRed, clBlue, clLime, clYellow, clBlack};
    std::vector<TPictureOp> ops;
    for (int i = 0; i < count; ++i) {
        TPictureOp op;
        op.step = static_cast<TPictureStep>(random() % 5);
        op.file = static_cast<int>(random() % 3);
        op.width = random() % 2 ? 4 : 8;
        op.left = colours[random() % 5];
        op.right = colours[random() % 5];
        ops.push_back(op);
    }
    return ops;
}

// The fewest steps, taken away one at a time, that still fail.
std::vector<TPictureOp> ShrinkPictureSteps(std::vector<TPictureOp> ops)
{
    for (bool shorter = true; shorter;) {
        shorter = false;
        for (std::size_t i = 0; i < ops.size(); ++i) {
            std::vector<TPictureOp> fewer = ops;
            fewer.erase(fewer.begin() + static_cast<std::ptrdiff_t>(i));
            if (!RunPictureSteps(fewer).empty()) {
                ops = std::move(fewer);
                shorter = true;
                break;
            }
        }
    }
    return ops;
}

TEST_F(FilePictureTest, ADrawShowsTheFileTheNameNamesNowWhateverTheFilesDid)
{
    // TAVELIN_FILE_PICTURE_RUN=200x40+51 runs 200 seeds of 40 steps from seed 51.
    const datagrid_test::TLongRun run =
        datagrid_test::AskedLongRun("TAVELIN_FILE_PICTURE_RUN", 200, 40).value_or(datagrid_test::TLongRun{20, 16, 1});
    for (unsigned seed = run.first; seed < run.first + static_cast<unsigned>(run.seeds); ++seed) {
        std::mt19937 random(static_cast<unsigned>(seed));
        const std::vector<TPictureOp> ops = RandomPictureSteps(random, run.steps);
        const std::string failure = RunPictureSteps(ops);
        if (failure.empty())
            continue;
        const std::vector<TPictureOp> least = ShrinkPictureSteps(ops);
        ADD_FAILURE() << "seed " << seed << ": " << RunPictureSteps(least) << "\n  steps: " << Describe(least);
        return;
    }
}

} // namespace
