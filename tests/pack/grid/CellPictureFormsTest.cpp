// Every road by which a grid takes a picture from outside data: a cell
// stream, a cells file, the private clipboard block and a file picture named
// in them (a drop is tried with the drag tests). In each header form its
// reader meets, and whole, a picture whose decoder reads more than 4096 x
// 4096 pixels is refused and the grid stays as it was; the same picture at
// its own size reads. A file larger than any picture within the limit is
// not read.
#include <gtest/gtest.h>
#include "CellPictureSupport.h"
#include "LargeFile.h"
#include "MemorySupport.h"
#include "PictureForms.h"
#include "TestSupport.h"

using namespace datagrid_test;
using pictureforms::BaseHeight;
using pictureforms::BaseWidth;
using testing_support::TempDir;

namespace {

struct TRoad {
    const char* What;
    // Reads the cells into the grid; the error it raises, or empty.
    std::function<String(TAdvStringGrid* Grid, const std::string& Cells)> Read;
    // Where the cell lands, and whether the road reports a refusal.
    TPoint At;
    bool Says;
};

const TRoad Roads[] = {
    {"a stream",
     [](TAdvStringGrid* grid, const std::string& cells) {
         TOwned<TMemoryStream> stream = testing_support::StreamOf(cells);
         try {
             grid->LoadAtPointFromBinStream(TPoint(1, 1), stream.get());
         } catch (const Exception& e) {
             return e.Message();
         }
         return String();
     },
     TPoint(1, 1), true},
    {"a cells file",
     [](TAdvStringGrid* grid, const std::string& cells) {
         TempDir dir;
         testing_support::WriteBytes(dir.File(L"picture.cells"), cells);
         try {
             grid->LoadFromBinFile(dir.File(L"picture.cells"));
         } catch (const Exception& e) {
             return e.Message();
         }
         return String();
     },
     TPoint(0, 0), true},
    {"the clipboard's private block",
     [](TAdvStringGrid* grid, const std::string& cells) {
         PutOnClipboard({{AdvGrid_CellsClipboardFormat(), cells}});
         grid->GetNavigation()->SetAllowFmtClipboard(true);
         grid->SetSelection({1, 1, 1, 1});
         grid->PasteSelectionFromClipboard();
         return String();
     },
     TPoint(1, 1), false},
};

} // namespace

TEST(CellPictureForms, EveryFormOverTheLimitIsRefusedOnEveryCellRoad)
{
    struct TCase {
        std::string What;
        std::pair<uint32_t, uint32_t> Size;
        std::string Cells;
    };
    std::vector<TCase> under, over;
    for (const TSizedForm& form : CellPictureCases())
        (form.Within ? under : over)
            .push_back({form.What, {form.Width, form.Height},
                        CellsWithPicture(form.Picture(), form.Extension, form.InPicture)});
    // Every picture over the limit is refused before its pixels are made:
    // one kept at 4097 x 4096 in 24 bits alone would take 48 MB.
    const SIZE_T rise = testing_support::PeakMemoryRise([&] {
        for (const TRoad& road : Roads) {
            SCOPED_TRACE(road.What);
            for (const TCase& c : over) {
                SCOPED_TRACE(c.What);
                TFilledGrid<> target(3, 3);
                const String said = road.Read(target.grid, c.Cells);
                // A refusal is reported; it names what the reader finds
                // wrong first: too many pixels, too few bytes for them, or a
                // side past the format's own largest.
                if (road.Says) {
                    EXPECT_NE(said, L"");
                }
                EXPECT_EQ(CellPictureSize(target.grid, road.At.x, road.At.y), std::make_pair(0, 0));
                EXPECT_EQ(target->GetCells(road.At.x, road.At.y), CellName(road.At.x, road.At.y));
                EXPECT_EQ(target->GetColCount(), 3);
            }
        }
    });
    EXPECT_LT(rise, SIZE_T(24) << 20);
    for (const TRoad& road : Roads) {
        SCOPED_TRACE(road.What);
        for (const TCase& c : under) {
            SCOPED_TRACE(c.What);
            TFilledGrid<> grid(3, 3);
            EXPECT_EQ(road.Read(grid.grid, c.Cells), L"");
            EXPECT_EQ(CellPictureSize(grid.grid, road.At.x, road.At.y),
                      std::make_pair(int(c.Size.first), int(c.Size.second)));
        }
    }
}

namespace {

// A file picture named in a cell stream, read as the stream reads it.
TOwned<TFilePicture> OutsideFilePicture(const String& Name)
{
    TOwned<TFilePicture> file(New<TFilePicture>());
    file->SetFromOutside(true);
    file->SetWidth(40);
    file->SetHeight(30);
    file->SetFilename(Name);
    return file;
}

struct TFileFormats {
    TFileFormats()
    {
        PngImage_Initialize();
        Jpeg_Initialize();
    }
    ~TFileFormats()
    {
        Jpeg_Finalize();
        PngImage_Finalize();
    }
};

} // namespace

// A file picture named in a stream takes the size its reader reads; one over
// the limit keeps the size the stream gave and draws nothing.
TEST(CellPictureForms, AFilePictureFromOutsideIsRefusedOverTheLimitInEveryForm)
{
    TFileFormats formats;
    TempDir dir;
    TOwned<TBitmap> canvas(New<TBitmap>(48, 48));
    for (const TSizedForm& form : CellPictureCases()) {
        // A file is read alike whatever kind of cell named it.
        if (form.InPicture)
            continue;
        SCOPED_TRACE(form.What);
        const String name = dir.File(L"picture" + String(form.Extension));
        testing_support::WriteBytes(name, form.Picture());
        TOwned<TFilePicture> file = OutsideFilePicture(name);
        canvas->GetCanvas()->GetBrush()->SetColor(clFuchsia);
        canvas->GetCanvas()->FillRect(TRect(0, 0, 48, 48));
        file->DrawPicture(canvas->GetCanvas(), TRect(0, 0, 48, 48));
        if (form.Within) {
            EXPECT_EQ(file->GetWidth(), int(form.Width));
            EXPECT_EQ(file->GetHeight(), int(form.Height));
            EXPECT_NE(canvas->GetCanvas()->GetPixels(24, 24), clFuchsia) << "drawn";
        } else {
            EXPECT_EQ(file->GetWidth(), 40);
            EXPECT_EQ(file->GetHeight(), 30);
            EXPECT_EQ(canvas->GetCanvas()->GetPixels(24, 24), clFuchsia) << "not drawn";
        }
    }
}

// A file of 512 MB named as a picture from outside data is refused from its
// size, without being read: no picture within the limit is that large.
TEST(CellPictureForms, AFilePictureLargerThanAnyWithinTheLimitIsNotRead)
{
    TFileFormats formats;
    TempDir dir;
    const String name = dir.File(L"large.png");
    testing_support::WriteLargeFile(name, pictureforms::PngStating(6, 8, 0, BaseWidth, BaseHeight), 512ull << 20);
    int width = 0;
    const SIZE_T grown = testing_support::PeakMemoryRise([&] {
        TOwned<TFilePicture> file = OutsideFilePicture(name);
        width = file->GetWidth();
    });
    EXPECT_EQ(width, 40);
    EXPECT_LT(grown, SIZE_T(16) << 20);
}
