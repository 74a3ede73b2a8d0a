// Every road by which a grid takes a picture from outside data: a cell
// stream, a cells file, the private clipboard block and a file picture named
// in them. In each header form its reader meets, a picture whose decoder
// reads more than 4096 x 4096 pixels is refused and the grid stays as it
// was; the same picture at its own size reads. A file larger than any
// picture within the limit is not read.
#include <gtest/gtest.h>
#include "DataGridSupport.h"
#include "MemorySupport.h"
#include "PictureForms.h"
#include "ScopeExit.h"
#include "TestSupport.h"

using namespace datagrid_test;
using pictureforms::BaseHeight;
using pictureforms::BaseWidth;
using testing_support::TempDir;

namespace {

const std::pair<uint32_t, uint32_t> OverTheLimit[] = {{4097, 4096}, {4096, 4097}, {4200, 4200}, {65535, 65535}};

// The forms of the formats a grid's cells carry.
std::vector<pictureforms::TForm> CellForms()
{
    std::vector<pictureforms::TForm> forms;
    for (auto part : {pictureforms::JpegForms(), pictureforms::PngForms(), pictureforms::IconForms(),
                      pictureforms::BmpForms()})
        forms.insert(forms.end(), part.begin(), part.end());
    return forms;
}

// The size of the picture a cell carries; 0 x 0 without one.
std::pair<int, int> CellPictureSize(TAdvStringGrid* grid, int c, int r)
{
    const TCellGraphic* g = grid->GetCellGraphic(c, r);
    if (!g)
        return {0, 0};
    if (TIcon* icon = g->GetCellIcon())
        return {icon->GetWidth(), icon->GetHeight()};
    if (auto* picture = dynamic_cast<TPicture*>(g->GetCellBitmap()))
        return {picture->GetWidth(), picture->GetHeight()};
    if (auto* bitmap = dynamic_cast<TBitmap*>(g->GetCellBitmap()))
        return {bitmap->GetWidth(), bitmap->GetHeight()};
    return {0, 0};
}

struct TRoad {
    const char* What;
    // Reads the cells into the grid; the error it raises, or empty.
    std::function<String(TAdvStringGrid* Grid, const std::string& Cells)> Read;
    // Where the cell lands, and whether a refusal says why.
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
    for (const pictureforms::TForm& form : CellForms()) {
        SCOPED_TRACE(form.What);
        for (const TRoad& road : Roads) {
            SCOPED_TRACE(road.What);
            TFilledGrid<> grid(3, 3);
            const String message =
                road.Read(grid.grid, CellsWithPicture(form.Make(BaseWidth, BaseHeight), form.Extension));
            EXPECT_EQ(message, L"");
            EXPECT_EQ(CellPictureSize(grid.grid, road.At.x, road.At.y),
                      std::make_pair(int(BaseWidth), int(BaseHeight)));
            for (const auto& [w, h] : OverTheLimit) {
                SCOPED_TRACE(std::to_string(w) + " x " + std::to_string(h));
                TFilledGrid<> target(3, 3);
                const String said = road.Read(target.grid, CellsWithPicture(form.Make(w, h), form.Extension));
                if (road.Says)
                    EXPECT_NE(said.find(IntToStr(w) + L" x " + IntToStr(h)), String::npos) << said.c_str();
                EXPECT_EQ(CellPictureSize(target.grid, road.At.x, road.At.y), std::make_pair(0, 0));
                EXPECT_EQ(target->GetCells(road.At.x, road.At.y), CellName(road.At.x, road.At.y));
                EXPECT_EQ(target->GetColCount(), 3);
            }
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
    for (const pictureforms::TForm& form : CellForms()) {
        SCOPED_TRACE(form.What);
        const String name = dir.File(L"picture" + String(form.Extension));
        testing_support::WriteBytes(name, form.Make(BaseWidth, BaseHeight));
        TOwned<TFilePicture> kept = OutsideFilePicture(name);
        EXPECT_EQ(kept->GetWidth(), int(BaseWidth));
        EXPECT_EQ(kept->GetHeight(), int(BaseHeight));
        canvas->GetCanvas()->GetBrush()->SetColor(clFuchsia);
        canvas->GetCanvas()->FillRect(TRect(0, 0, 48, 48));
        kept->DrawPicture(canvas->GetCanvas(), TRect(0, 0, 48, 48));
        EXPECT_NE(canvas->GetCanvas()->GetPixels(24, 24), clFuchsia) << "drawn";
        for (const auto& [w, h] : OverTheLimit) {
            SCOPED_TRACE(std::to_string(w) + " x " + std::to_string(h));
            testing_support::WriteBytes(name, form.Make(w, h));
            TOwned<TFilePicture> refused = OutsideFilePicture(name);
            EXPECT_EQ(refused->GetWidth(), 40);
            EXPECT_EQ(refused->GetHeight(), 30);
            canvas->GetCanvas()->FillRect(TRect(0, 0, 48, 48));
            refused->DrawPicture(canvas->GetCanvas(), TRect(0, 0, 48, 48));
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
