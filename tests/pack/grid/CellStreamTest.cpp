// The binary cell stream: a grid with texts, merged cells, cell properties
// and every kind of carried graphic saved and read back; where a partial and
// a whole-grid stream land; the bytes of a small stream; progress and the
// writers' notifications; and streams from outside that cannot be read,
// each refused with an error before the grid changes.
#include <gtest/gtest.h>
#include "MemorySupport.h"
#include "DataGridSupport.h"
#include "Jpeg.h"
#include "PixelLimit.h"
#include "PngImage.h"
#include "PngWriter.h"
#include "ScopeExit.h"
#include "StreamBytes.h"
#include "TestSupport.h"
#include <functional>
#include <sstream>

using namespace datagrid_test;
using testing_support::SourceDir;
using testing_support::TempDir;

namespace {

using testing_support::BytesOf;
using testing_support::StreamOf;

// The rectangle counts cells and includes both corners, so TRect(1, 1, 2, 2) saves four cells. The
// result is a partial stream, which does not resize the grid that reads it.
std::vector<Byte> SavedRect(TAdvStringGrid* grid, const TRect& rect)
{
    TOwned<TMemoryStream> m(New<TMemoryStream>());
    grid->SaveRectToBinStream(rect, m.get());
    return BytesOf<std::vector<Byte>>(m.get());
}

// Saves the grid as a whole, with its sizes; whether the fixed cells go along depends on
// SetSaveFixedCells, which the tests set beforehand.
std::vector<Byte> Saved(TAdvStringGrid* grid)
{
    TOwned<TMemoryStream> m(New<TMemoryStream>());
    grid->SaveToBinStream(m.get());
    return BytesOf<std::vector<Byte>>(m.get());
}

// A partial stream puts its first cell at this point, and a whole grid is shifted by it. Errors
// pass through to the caller, and the stream is freed either way.
void Load(TAdvStringGrid* grid, const std::vector<Byte>& bytes, TPoint at = TPoint(0, 0))
{
    TOwned<TMemoryStream> m = StreamOf(bytes);
    grid->LoadAtPointFromBinStream(at, m.get());
}

// Everything a cell holds, as text, so that two cells compare at once.
std::wstring CellState(TAdvStringGrid* grid, int c, int r)
{
    std::wostringstream s;
    s << L"text[" << grid->GetCellText(c, r) << L"]";
    // Stops here because GetCellProperties creates what it does not find: taking a snapshot would
    // otherwise change the grid being checked.
    if (!grid->HasCellProperties(c, r))
        return s.str();
    TCellProperties* p = grid->GetCellProperties(c, r);
    s << L" base " << p->GetIsBaseCell() << L" span " << p->GetCellSpanX() << L"," << p->GetCellSpanY()
      << L" align " << p->GetAlignment() << L" border " << p->GetBorderColor() << L"/" << p->GetBorderWidth()
      << L" brush " << p->GetBrushColor() << L"-" << p->GetBrushColorTo() << L"/" << p->GetBrushStyle()
      << L" tag " << p->GetCellObject() << L" font " << p->GetFontName() << L"/" << p->GetFontSize() << L"/"
      << p->GetFontColor() << L"/" << p->GetFontStyle().ToInt() << L" editor " << p->GetEditor() << L" gradient "
      << p->GetGradientDirection() << L" readonly " << p->GetReadOnly() << L" valign " << p->GetVAlignment()
      << L" wrap " << p->GetWordWrap() << L" level " << p->GetNodeLevel() << L" owner " << p->GetOwnerCol() << L","
      << p->GetOwnerRow();
    // A comment or a picture can be missing while the properties exist, so the graphic's part of
    // the text is added just when there is one.
    const TCellGraphic* g = grid->GetCellGraphic(c, r);
    if (!g)
        return s.str();
    s << L" graphic " << g->GetCellType() << L"/" << g->GetCellVAlign() << L"/" << g->GetCellHAlign() << L"/"
      << g->GetCellIndex() << L"/" << g->GetCellTransparent() << L"/" << g->GetCellBoolean() << L"/"
      << g->GetCellCheckBoxState() << L"/" << g->GetCellAngle() << L"/" << g->GetCellValue() << L"/"
      << g->GetCellErrFrom() << L"/" << g->GetCellErrLen() << L"/[" << g->GetCellText() << L"] comment ["
      << g->GetCellComment() << L"]/" << g->GetCommentColor();
    // One slot holds objects of different classes depending on the kind of graphic, so the class
    // found decides what is printed. An empty slot fails each cast and adds nothing.
    TObject* slot = g->GetCellBitmap();
    // The last pixel stands for the contents: SmallBitmap colours exactly that one, so a picture
    // whose pixels were lost or shifted prints another number.
    if (auto* bitmap = dynamic_cast<TBitmap*>(slot))
        s << L" bitmap " << bitmap->GetWidth() << L"x" << bitmap->GetHeight() << L" corner "
          << bitmap->GetCanvas()->GetPixels(bitmap->GetWidth() - 1, bitmap->GetHeight() - 1);
    else if (auto* picture = dynamic_cast<TPicture*>(slot))
        s << L" picture " << picture->GetGraphic()->ClassName() << L" " << picture->GetWidth() << L"x"
          << picture->GetHeight();
    else if (auto* file = dynamic_cast<TFilePicture*>(slot))
        s << L" file " << file->GetFilename() << L" " << file->GetWidth() << L"x" << file->GetHeight();
    else if (auto* strings = dynamic_cast<TStrings*>(slot))
        s << L" strings [" << strings->GetCommaText() << L"]";
    else if (auto* indexes = dynamic_cast<TIntList*>(slot))
        s << L" indexes [" << indexes->GetStrValue() << L"] of " << indexes->GetCol() << L"," << indexes->GetRow();
    // The icon has a place of its own beside the slot and is therefore asked for separately.
    if (TIcon* icon = g->GetCellIcon())
        s << L" icon " << icon->GetWidth() << L"x" << icon->GetHeight();
    return s.str();
}

void ExpectSameCells(TAdvStringGrid* expected, TAdvStringGrid* actual)
{
    // The sizes are compared first, since the loops run over the expected grid and would ask a
    // smaller one for cells it does not have. A failed ASSERT leaves this helper, not the test
    // that called it.
    ASSERT_EQ(actual->GetColCount(), expected->GetColCount());
    ASSERT_EQ(actual->GetRowCount(), expected->GetRowCount());
    for (int r = 0; r < expected->GetRowCount(); ++r)
        for (int c = 0; c < expected->GetColCount(); ++c)
            EXPECT_EQ(CellState(actual, c, r), CellState(expected, c, r)) << "cell " << c << "," << r;
}

// A snapshot for tests that expect no change: the grid's size, then the cells row by row, then the
// column widths. Two snapshots are equal when nothing of this differs.
std::vector<std::wstring> AllStates(TAdvStringGrid* grid)
{
    std::vector<std::wstring> states{std::to_wstring(grid->GetColCount()) + L"x" +
                                     std::to_wstring(grid->GetRowCount())};
    for (int r = 0; r < grid->GetRowCount(); ++r)
        for (int c = 0; c < grid->GetColCount(); ++c)
            states.push_back(CellState(grid, c, r));
    for (int c = 0; c < grid->GetColCount(); ++c)
        states.push_back(L"w" + std::to_wstring(grid->GetColWidths(c)));
    return states;
}

// Makes a 5 x 3 bitmap with its last pixel, (4, 2), in the given colour. The caller owns the
// result.
TBitmap* SmallBitmap(TColor corner)
{
    auto* bitmap = New<TBitmap>();
    bitmap->SetPixelFormat(pf24bit);
    bitmap->SetSize(5, 3);
    bitmap->GetCanvas()->SetPixels(4, 2, corner);
    return bitmap;
}

// One cell of every kind the stream carries a picture or list for, besides
// texts, a merged block and cell properties of every sort.
void FillRichGrid(TAdvStringGrid* grid, const TempDir& dir)
{
    grid->SetColCount(6);
    grid->SetRowCount(6);
    grid->SetColWidths(2, 91);
    grid->SetRowHeights(3, 33);
    grid->SetCells(0, 0, L"plain");
    // Characters outside ASCII, two of them outside Latin-1, so that a text narrowed to one byte
    // per character would not come back.
    grid->SetCells(1, 0, L"Z\u00FCrich \u6771\u4EAC");
    grid->SetCells(2, 0, L"two\r\nlines");
    // More than the 255 characters that a length of one byte can state, so the long form of a text
    // is written and read as well.
    grid->SetCells(3, 0, String(300, L'x'));
    grid->SetCells(2, 2, L"merged");
    // Covers (2, 2) to (4, 3); the round-trip test asks the last of these cells for the text of
    // the base.
    grid->MergeCells(2, 2, 3, 2);

    // CellState prints each of the fields set here, so one that comes back with another value
    // fails the comparison.
    TCellProperties* p = grid->GetCellProperties(0, 1);
    p->SetAlignment(taCenter);
    p->SetVAlignment(vtaBottom);
    p->SetBrushColor(0x336699);
    p->SetBrushColorTo(clWindow);
    p->SetBrushStyle(bsCross);
    p->SetBorderColor(clRed);
    p->SetBorderWidth(2);
    p->SetFontName(L"Courier New");
    p->SetFontSize(14);
    p->SetFontColor(0x00123456);
    p->SetFontStyle(TFontStyles{fsBold, fsStrikeOut});
    p->SetEditor(edFloatSpinEdit);
    p->SetGradientDirection(GradientHorizontal);
    p->SetReadOnly(true);
    p->SetWordWrap(false);
    p->SetNodeLevel(3);
    p->SetCellObject(77);

    TCellGraphic* g = grid->CreateCellGraphic(1, 1);
    g->SetBitmap(SmallBitmap(clLime), true, haRight, vaCenter);
    // Makes the cell the owner of the bitmap, which nobody else holds a pointer to.
    g->SetCellCreated(true);
    g = grid->CreateCellGraphic(2, 1);
    g->SetCheckBox(true, false, true, haCenter, vaTop);
    g = grid->CreateCellGraphic(3, 1);
    g->SetCheckBox(cbGrayed, false, haLeft, vaBottom);
    g = grid->CreateCellGraphic(4, 1);
    g->SetCellType(ctRadio);
    // A radio cell keeps its choices as a string list in the slot that holds a bitmap for other
    // kinds. The quoted entry has a space in it, which the comma text has to preserve.
    auto* choices = New<TStringList>();
    choices->SetCommaText(L"one,\"two words\",three");
    g->SetCellBitmap(choices);
    g->SetCellCreated(true);
    g->SetCellIndex(1);
    g->SetCellAngle(3);
    g = grid->CreateCellGraphic(5, 1);
    g->SetMultiImage(5, 1, 0, haLeft, vaTop);
    // SetMultiImage has already made the list for this cell, so just its numbers are filled in.
    grid->GetMultiImageList(5, 1)->SetStrValue(L"3,1,4");

    g = grid->CreateCellGraphic(0, 3);
    auto* picture = New<TPicture>();
    // Freed when this function returns, while the picture lives on in the cell; SetGraphic
    // therefore has to take a copy.
    TOwned<TBitmap> drawn(SmallBitmap(clBlue));
    picture->SetGraphic(drawn.get());
    g->SetPicture(picture, false, 2, 4, haFull, vaFull);
    g->SetCellCreated(true);
    g = grid->CreateCellGraphic(1, 3);
    auto* icon = New<TIcon>();
    icon->LoadFromFile(SourceDir() + L"\\tests\\fixtures\\vcl\\two-sizes.ico");
    g->SetIcon(icon, haBeforeText, vaCenter);
    g->SetCellCreated(true);
    g = grid->CreateCellGraphic(0, 4);
    auto* file = New<TFilePicture>();
    TOwned<TBitmap> onDisk(SmallBitmap(clRed));
    // The cell stores the path and not the pixels. The tests declare the directory before their
    // grids, so the file is still there when a copy of the grid asks for its size.
    onDisk->SaveToFile(dir.File(L"pic.bmp"));
    file->SetFilename(dir.File(L"pic.bmp"));
    g->SetFilePicture(file, true, 1, 2, haCenter, vaCenter);
    g->SetCellCreated(true);
    g = grid->CreateCellGraphic(1, 4);
    g->SetCellType(ctProgress);
    // A negative number with a fraction, which would be changed if the value were carried as a
    // whole or unsigned number.
    g->SetCellValue(-2.5);
    g->SetCellErrFrom(10);
    g->SetCellErrLen(90);
    g->SetCellText(L"%d%%");
    g = grid->CreateCellGraphic(0, 5);
    // Just a comment, with no kind of picture set; it has to come back on a graphic whose type is
    // ctNone.
    g->SetCellComment(L"note \u00E9");
    g->SetCommentColor(clYellow);
}

} // namespace

TEST(CellStream, AGridWithEveryKindOfCellReadsBackAsItWas)
{
    TempDir dir;
    TFilledGrid<> source(1, 1);
    // Without this the fixed cells would be left out and the comparison of all cells could not
    // succeed.
    source->SetSaveFixedCells(true);
    FillRichGrid(source.grid, dir);

    TFilledGrid<> target(2, 2);
    // The target starts smaller and with contents of its own, so that leftovers from before the
    // load would show up as differences.
    target->SetCells(0, 0, L"old");
    target->GetCellProperties(1, 1)->SetBrushColor(clRed);
    Load(target.grid, Saved(source.grid));

    ExpectSameCells(source.grid, target.grid);
    EXPECT_TRUE(target->IsMergedCell(4, 3)) << "the merged block is whole again";
    EXPECT_EQ(target->GetCellText(4, 3), L"merged");
    EXPECT_EQ(target->GetColWidths(2), 91);
    EXPECT_EQ(target->GetRowHeights(3), 33);
    EXPECT_TRUE(target->GetCellGraphic(1, 1)->GetCellCreated()) << "the bitmap read belongs to the cell";
    EXPECT_EQ(target->GetCellGraphicType(0, 5), ctNone) << "a comment comes back on a bare graphic";
}

TEST(CellStream, PartialStreamsLandAtThePointAndWholeGridsKeepTheirPlaces)
{
    TFilledGrid<> source(5, 5);
    source->GetCellProperties(2, 2)->SetBrushColor(clAqua);
    // Holds r1c1, r1c2, r2c1 and r2c2, the names giving the row first and then the column.
    const std::vector<Byte> part = SavedRect(source.grid, TRect(1, 1, 2, 2));

    struct Case {
        TPoint at;
        std::vector<std::pair<TPoint, String>> expected;
    };
    // Places shift by the point minus the saved corner. At (3, 2), cell (2, 2) goes to (3 + 1, 2 +
    // 1) = (4, 3); at (4, 4) just the first cell fits, and its neighbour (3, 4) keeps r4c3.
    const Case cases[] = {
        {TPoint(0, 0), {{TPoint(0, 0), L"r1c1"}, {TPoint(1, 0), L"r1c2"}, {TPoint(1, 1), L"r2c2"}}},
        {TPoint(3, 2), {{TPoint(3, 2), L"r1c1"}, {TPoint(4, 3), L"r2c2"}}},
        // Cells past the grid's edge are not pasted.
        {TPoint(4, 4), {{TPoint(4, 4), L"r1c1"}, {TPoint(3, 4), L"r4c3"}}},
    };
    for (const Case& c : cases) {
        TFilledGrid<> target(5, 5);
        Load(target.grid, part, c.at);
        for (const auto& [cell, text] : c.expected)
            EXPECT_EQ(target->GetCells(cell.x, cell.y), text) << "pasted at " << c.at.x << "," << c.at.y;
        EXPECT_EQ(target->GetColCount(), 5) << "a partial stream does not resize";
    }
    TFilledGrid<> target(5, 5);
    Load(target.grid, part, TPoint(3, 2));
    EXPECT_EQ(target->GetCellProperties(4, 3)->GetBrushColor(), clAqua) << "properties travel with the text";
    // Properties know the cell they belong to. After the paste this has to be the new column 4,
    // not the 2 they were saved from.
    EXPECT_EQ(target->GetCellProperties(4, 3)->GetOwnerCol(), 4);

    // A whole grid keeps its first cell where it was, shifted by the point.
    TFilledGrid<> whole(3, 2);
    whole->SetSaveFixedCells(true);
    TFilledGrid<> into(7, 7);
    Load(into.grid, Saved(whole.grid), TPoint(1, 1));
    EXPECT_EQ(into->GetCells(1, 1), L"r0c0");
    EXPECT_EQ(into->GetCells(3, 2), L"r1c2");
    EXPECT_EQ(into->GetCells(0, 0), L"") << "the grid was emptied first";
    // The grid takes the size of the stream plus the shift: 3 + 1 columns and 2 + 1 rows, even
    // though it had 7 of each before.
    EXPECT_EQ(into->GetColCount(), 4);
    EXPECT_EQ(into->GetRowCount(), 3);
}

TEST(CellStream, AGridSavedWithoutItsFixedCellsComesBackWhole)
{
    TFilledGrid<> source(4, 5);
    source->SetFixedRows(1);
    source->SetFixedCols(1);
    source->SetColWidths(1, 40);
    source->SetColWidths(3, 120);
    // Leaves out row 0 and column 0, so the first cell in the stream is (1, 1) although the grid
    // is described with its full size.
    source->SetSaveFixedCells(false);
    TFilledGrid<> target(2, 2);
    Load(target.grid, Saved(source.grid));

    // Four rows were saved, but the count has to include the fixed one; taking the number of saved
    // rows would lose row 4.
    EXPECT_EQ(target->GetRowCount(), 5) << "the last row is not cut off";
    EXPECT_EQ(target->GetColCount(), 4);
    EXPECT_EQ(target->GetCells(3, 4), L"r4c3");
    EXPECT_EQ(target->GetCells(0, 0), L"") << "fixed cells were not saved";
    // The widths 40 and 120 belong to columns 1 and 3. Counting them from the first saved column
    // would put them one place off.
    EXPECT_EQ(target->GetColWidths(1), 40) << "each width goes to the column it was saved from";
    EXPECT_EQ(target->GetColWidths(3), 120);
}

TEST(CellStream, ASmallGridWritesExactlyTheseBytes)
{
    // Two by two: an empty cell without properties, a plain text, a text
    // with properties and a comment, and a check box beside its text. The
    // look that new cell properties start from is set here, not left to the
    // grid's defaults; properties of a fixed cell start without a colour.
    TFilledGrid<> grid(2, 2);
    grid->SetSaveFixedCells(true);
    grid->GetFont()->SetName(L"Tahoma");
    grid->GetFont()->SetSize(8);
    grid->GetFont()->SetColor(clWindowText);
    grid->GetFont()->SetStyle({});
    grid->SetColor(clWindow);
    grid->SetColWidths(0, 30);
    grid->SetColWidths(1, 64);
    grid->SetRowHeights(0, 24);
    grid->SetRowHeights(1, 24);
    // The filled grid has names in its cells, so this one must be emptied by hand. Cell (1, 1) is
    // left alone and keeps its name beside the check box.
    grid->SetCells(0, 0, L"");
    grid->SetCells(1, 0, L"AB");
    grid->SetCells(0, 1, L"\u00E9");
    TCellProperties* p = grid->GetCellProperties(0, 1);
    p->SetFontName(L"Arial");
    p->SetFontStyle(TFontStyles{fsItalic});
    TCellGraphic* g = grid->CreateCellGraphic(0, 1);
    g->SetCellComment(L"c");
    g->SetCommentColor(clRed);
    grid->CreateCellGraphic(1, 1)->SetCheckBox(true, false, false, haLeft, vaTop);

    TOwned<TMemoryStream> file(New<TMemoryStream>());
    file->LoadFromFile(SourceDir() + L"\\tests\\fixtures\\pack\\grid\\two-by-two.cells");
    const std::vector<Byte> fixture = BytesOf<std::vector<Byte>>(file.get());
    // Saving and loading could change together and still agree with each other; comparing with
    // stored bytes catches a change of the format itself.
    EXPECT_EQ(Saved(grid.grid), fixture);

    TFilledGrid<> back(1, 1);
    // Reads the stored file and not the bytes just saved, so the reader is checked against the
    // same fixed format as the writer.
    Load(back.grid, fixture);
    ExpectSameCells(grid.grid, back.grid);
}

TEST(CellStream, WritersReportProgressAndTheirRowsInOrder)
{
    struct NotifiedGrid : TAdvStringGrid {
        using TAdvStringGrid::TAdvStringGrid;
        std::vector<std::pair<int, int>> calls;
        // Records the calls in the order they arrive, so the test can check their sequence as well
        // as their number.
        void ExportNotification(int AState, int ARow) override { calls.emplace_back(AState, ARow); }
    };
    TFilledGrid<NotifiedGrid> grid(3, 10);
    grid->SetFixedRows(1);
    grid->SetSaveFixedCells(true);
    std::vector<int> progress;
    grid->OnFileProgress = [&](TObject*, short p) { progress.push_back(p); };
    const std::vector<Byte> bytes = Saved(grid.grid);

    // One report per row, rounded from 100 * row / 9 so that the last of ten rows gives 100: row 4
    // gives 44.4, so 44, and row 5 gives 55.6, so 56.
    EXPECT_EQ(progress, (std::vector<int>{0, 11, 22, 33, 44, 56, 67, 78, 89, 100}));
    // One call with (0, 0) before the rows, one with state 5 for each row from 0 to 9, and one
    // with (2, -1) after them.
    std::vector<std::pair<int, int>> expected{{0, 0}};
    for (int r = 0; r < 10; ++r)
        expected.emplace_back(5, r);
    expected.emplace_back(2, -1);
    EXPECT_EQ(grid->calls, expected);

    progress.clear();
    TFilledGrid<> target(1, 1);
    target->OnFileProgress = [&](TObject*, short p) { progress.push_back(p); };
    Load(target.grid, bytes);
    // Reading divides by the number of rows instead, 100 * row / 10, so it starts at 0 and its
    // last report is 90.
    EXPECT_EQ(progress, (std::vector<int>{0, 10, 20, 30, 40, 50, 60, 70, 80, 90}));
}

TEST(CellStream, RowsPastTheSixteenBitLimitAreRefusedBeforeAnythingIsWritten)
{
    TFilledGrid<> grid(2, 2);
    TOwned<TMemoryStream> m(New<TMemoryStream>());
    // The range begins with rows that would still fit, so the limit has to be checked for the
    // whole rectangle first; the empty stream below shows that no row was written.
    EXPECT_THROW(grid->SaveRectToBinStream(TRect(0, 65530, 1, 65536), m.get()), EWriteError);
    EXPECT_EQ(m->GetSize(), 0);
    // Row 65535 is the last one allowed. The grid has two rows, so saving cells past its end is
    // accepted too.
    EXPECT_NO_THROW(grid->SaveRectToBinStream(TRect(0, 65534, 1, 65535), m.get()));
}

TEST(CellStream, ATagFromAnotherGridIsNotTakenByAGridThatOwnsItsObjects)
{
    TFilledGrid<> source(1, 1);
    source->GetCellProperties(0, 0)->SetCellObject(0x1234);
    const std::vector<Byte> bytes = SavedRect(source.grid, TRect(0, 0, 0, 0));
    TFilledGrid<> plain(1, 1);
    Load(plain.grid, bytes);
    EXPECT_EQ(plain->GetCellObject(0, 0), 0x1234);
    TFilledGrid<> owning(1, 1);
    // A grid that owns its objects would treat the number as one of them and free it. A value from
    // another grid names no object here, so it is dropped and reads 0.
    owning->SetOwnsObjects(true);
    Load(owning.grid, bytes);
    EXPECT_EQ(owning->GetCellObject(0, 0), 0);
}

TEST(CellStream, FilesHoldTheStream)
{
    TempDir dir;
    TFilledGrid<> source(3, 3);
    source->SetSaveFixedCells(true);
    source->SaveToBinFile(dir.File(L"grid.cells"));
    TFilledGrid<> target(1, 1);
    target->LoadFromBinFile(dir.File(L"grid.cells"));
    ExpectSameCells(source.grid, target.grid);
    // A file that does not exist fails on opening, before there is a stream to read.
    EXPECT_THROW(target->LoadFromBinFile(dir.File(L"missing.cells")), EFOpenError);
}

// --- streams that cannot be read ------------------------------------------------------

namespace {

// Joins records in the order given. The order matters to the reader: a header, then cells, each
// followed by its properties and graphic if announced.
std::vector<Byte> Concat(std::initializer_list<std::vector<Byte>> parts)
{
    std::vector<Byte> all;
    for (const auto& part : parts)
        all.insert(all.end(), part.begin(), part.end());
    return all;
}

// Works by the string's length and not up to a zero, since the records contain zero bytes.
std::vector<Byte> Raw(const std::string& s)
{
    return {s.begin(), s.end()};
}

// A component image of one class with the given property bytes.
std::vector<Byte> Image(const std::string& className, const std::string& properties, bool children = false)
{
    // The binary component layout: the signature, the class name after its length byte, an empty
    // component name, the properties, and a zero that ends them.
    std::string s = "TPF0" + std::string(1, static_cast<char>(className.size())) + className + std::string(1, '\0') +
                    properties + std::string(1, '\0');
    // Puts other bytes where the zero ending the list of children is expected. The reader has to
    // refuse the record because something is there.
    if (children)
        s += std::string("\x07\x01x", 3);
    s += std::string(1, '\0');
    return Raw(s);
}

std::string Prop(const std::string& name, const std::string& value)
{
    // The name follows its length byte; the value must already start with the byte that gives its
    // type.
    return std::string(1, static_cast<char>(name.size())) + name + value;
}

std::string Int8(int v)
{
    // The braces build a string of two characters, the type and the value. In parentheses the
    // first would be taken as a count, giving the value twice. The range is -128 to 127.
    return std::string{'\x02', static_cast<char>(v)};
}

std::string Text(const std::string& v)
{
    // The short text form with a length of one byte, good for up to 255 characters.
    return std::string{'\x06', static_cast<char>(v.size())} + v;
}

// A Boolean is a type byte alone, without a value after it. True and False are therefore equally
// long, which the tests of whole-grid streams rely on.
const std::string True{'\x09'};
const std::string False{'\x08'};

// The smallest usable header, for a 2 x 2 grid. Extra properties go at the end, so a bad one is
// met after the good ones have been read.
std::vector<Byte> Header(const std::string& extra = "", bool fullGrid = false)
{
    return Image("TGridPropIO", Prop("ColCount", Int8(2)) + Prop("RowCount", Int8(2)) +
                                    Prop("ColWidths", Text("64,64")) + Prop("FullGrid", fullGrid ? True : False) +
                                    extra);
}

// With hasProp set, the record announces that cell properties follow; the caller has to add them,
// or leave them out to test that they are missed.
std::vector<Byte> CellRecord(int col, int row, const std::string& text, bool hasProp = false)
{
    return Image("TGridCellIO", Prop("Col", Int8(col)) + Prop("Row", Int8(row)) + Prop("Cell", Text(text)) +
                                    Prop("HasProp", hasProp ? True : False));
}

} // namespace

TEST(CellStream, StreamsThatCannotBeReadFailAndChangeNothing)
{
    // One header and one cell, the base from which several of the damaged streams are cut or
    // assembled.
    const std::vector<Byte> good = Concat({Header(), CellRecord(0, 0, "a")});
    struct Case {
        const char* what;
        std::vector<Byte> bytes;
    };
    // Each entry has one fault, many of them behind a valid header or cell, so that a reader which
    // stores as it goes would be caught. Some literals are split, as in "\x08" "ctBitmap", because
    // the c would otherwise be read as part of the hexadecimal number.
    const Case cases[] = {
        {"an empty stream", {}},
        {"another signature", Concat({Raw("TPF1"), std::vector<Byte>(good.begin() + 4, good.end())})},
        {"another class first", Concat({CellRecord(0, 0, "a"), Header()})},
        {"a property the header does not have", Concat({Header(Prop("Colour", Int8(1))), CellRecord(0, 0, "a")})},
        {"text where a count belongs",
         Concat({Image("TGridPropIO", Prop("ColCount", Text("2"))), CellRecord(0, 0, "a")})},
        {"a negative count", Concat({Image("TGridPropIO", Prop("RowCount", Int8(-1))), CellRecord(0, 0, "a")})},
        {"a width that is no number", Concat({Header(Prop("RowHeights", Text("20,x"))), CellRecord(0, 0, "a")})},
        {"a header with children", Concat({Image("TGridPropIO", "", true), CellRecord(0, 0, "a")})},
        {"a column past 16 bits",
         Concat({Header(), Image("TGridCellIO", Prop("Col", std::string("\x04\x00\x00\x01\x00", 5)))})},
        {"a good cell, then a truncated one",
         Concat({good, std::vector<Byte>(good.begin() + static_cast<long>(Header().size()), good.end() - 3)})},
        {"properties announced and missing", Concat({Header(), CellRecord(0, 0, "a", true)})},
        {"an unknown cell property",
         Concat({Header(), CellRecord(0, 0, "a", true),
                 Image("TGridCellPropIO", Prop("CellProperties.Colour", Int8(1)) + Prop("HasGraphic", False))})},
        {"an unknown alignment",
         Concat({Header(), CellRecord(0, 0, "a", true),
                 Image("TGridCellPropIO",
                       Prop("CellProperties.Alignment", std::string("\x07\x06taDown", 8)) + Prop("HasGraphic", False))})},
        {"an unknown graphic kind",
         Concat({Header(), CellRecord(0, 0, "a", true), Image("TGridCellPropIO", Prop("HasGraphic", True)),
                 Image("TGridGraphicIO", Prop("CellGraphic.CellType", std::string("\x07\x06" "ctTree", 8)))})},
        {"a bitmap kind without its picture",
         Concat({Header(), CellRecord(0, 0, "a", true), Image("TGridCellPropIO", Prop("HasGraphic", True)),
                 Image("TGridGraphicIO", Prop("CellGraphic.CellType", std::string("\x07\x08" "ctBitmap", 10)))})},
        {"bitmap data that is no bitmap",
         Concat({Header(), CellRecord(0, 0, "a", true), Image("TGridCellPropIO", Prop("HasGraphic", True)),
                 Image("TGridGraphicIO", Prop("CellGraphic.CellType", std::string("\x07\x08" "ctBitmap", 10))),
                 Image("TGridBMPIO", Prop("Bitmap.Data", std::string("\x0A\x08\x00\x00\x00\x04\x00\x00\x00JUNK", 13)))})},
        {"a text longer than the stream",
         Concat({Header(), Image("TGridCellIO", Prop("Cell", std::string("\x0C\xFF\xFF\xFF\x0F" "abc", 8)))})},
        {"a value type that does not exist", Concat({Header(), Image("TGridCellIO", Prop("Col", "\x30"))})},
    };

    TempDir dir;
    for (bool whole : {false, true}) {
        TFilledGrid<> grid(3, 3);
        grid->SetSaveFixedCells(true);
        FillRichGrid(grid.grid, dir);
        // Taken once for the whole table. The grid is reused, so a change made by one stream would
        // also show in the cases after it.
        const std::vector<std::wstring> before = AllStates(grid.grid);
        for (const Case& c : cases) {
            std::vector<Byte> bytes = c.bytes;
            // The same fault in a stream that would replace the whole grid.
            const std::vector<Byte> partial = Header(), full = Header("", true);
            // Swaps the header in place, which works because both versions have the same length. A
            // stream that does not begin with this header is run as it is.
            if (whole && bytes.size() >= partial.size() && std::equal(partial.begin(), partial.end(), bytes.begin()))
                std::copy(full.begin(), full.end(), bytes.begin());
            EXPECT_THROW(Load(grid.grid, bytes), Exception) << c.what << (whole ? " (whole grid)" : "");
            // The error alone is not enough: the reader must have gone through the entire stream
            // before it touches the grid, even where the first cell was good.
            EXPECT_EQ(AllStates(grid.grid), before) << c.what << (whole ? " (whole grid)" : "");
        }
    }
}

TEST(CellStream, AStreamCutAnywhereReadsOrLeavesTheGridAsItWas)
{
    TempDir dir;
    TFilledGrid<> source(1, 1);
    source->SetSaveFixedCells(true);
    FillRichGrid(source.grid, dir);
    // Row 1 holds the cell properties, the bitmap, two check boxes, the radio choices and the
    // image list, so the cuts fall inside each of these records.
    const std::vector<Byte> bytes = SavedRect(source.grid, TRect(0, 1, 5, 1)); // a row of graphics

    auto grid = std::make_unique<TFilledGrid<>>(6, 2);
    const std::vector<std::wstring> before = AllStates(grid->grid);
    // Tries the lengths from 0 up to one byte short of the whole stream.
    for (std::size_t n = 0; n < bytes.size(); ++n) {
        try {
            Load(grid->grid, std::vector<Byte>(bytes.begin(), bytes.begin() + static_cast<long>(n)));
            // A load that succeeds has changed the grid, so a new one is made. It is filled the
            // same way, which keeps the snapshot valid for it.
            grid = std::make_unique<TFilledGrid<>>(6, 2); // a cut between two cells reads
        } catch (const Exception&) {
            ASSERT_EQ(AllStates(grid->grid), before) << "cut after " << n << " bytes";
        }
    }
    Load(grid->grid, bytes);
    // The stream is partial and lands at (0, 0), so the image cell saved from row 1 is now in row
    // 0.
    EXPECT_EQ(grid->grid->GetCellGraphicType(5, 0), ctImages) << "the whole stream reads";
}

namespace {

// The offset of the first JPEG frame header's height in Bytes.
std::size_t FrameSizeAt(const std::vector<Byte>& bytes)
{
    // A frame header is the marker FF C0, two bytes of length, one of precision, then height and
    // width, so the height lies 5 bytes after the marker. The bound keeps the four size bytes
    // inside the data.
    for (std::size_t i = 0; i + 9 < bytes.size(); ++i)
        if (bytes[i] == 0xFF && bytes[i + 1] == 0xC0)
            return i + 5;
    // The failure is recorded without ending the test; offset 0 lets the caller go on writing
    // inside its data.
    ADD_FAILURE() << "no frame header";
    return 0;
}

} // namespace

// A cells file, the private clipboard block and a drop carry pictures from
// outside: one of more than 4096 x 4096 pixels is refused from its header,
// before anything of its size is made, and the grid stays as it was.
TEST(CellStream, PicturesOverTheCellLimitAreRefusedFromTheirHeader)
{
    auto withBitmap = [](int width, int height) {
        TFilledGrid<> source(1, 1);
        TOwned<TBitmap> bitmap(New<TBitmap>());
        // One bit per pixel keeps the picture small: 4096 x 4096 takes 2 MB here, against 48 MB at
        // 24 bits.
        bitmap->SetPixelFormat(pf1bit);
        bitmap->SetSize(width, height);
        TCellGraphic* g = source->CreateCellGraphic(0, 0);
        // The cell becomes the owner: release gives up the pointer, and the line after next marks
        // the bitmap as created for the cell.
        g->SetBitmap(bitmap.release(), true, haLeft, vaTop);
        g->SetCellCreated(true);
        return SavedRect(source.grid, TRect(0, 0, 0, 0));
    };
    // The project's photograph in a picture cell, its frame then stating 8192 x 8192.
    auto withPhoto = [](int side) {
        TFilledGrid<> source(1, 1);
        GraphicClass<TJPEGImage>(); // known by its name to the picture that reads it
        TOwned<TJPEGImage> jpeg(New<TJPEGImage>());
        jpeg->LoadFromFile(SourceDir() + L"\\tests\\fixtures\\vcl\\photo.jpg");
        auto* picture = New<TPicture>();
        picture->SetGraphic(jpeg.get());
        TCellGraphic* g = source->CreateCellGraphic(0, 0);
        g->SetPicture(picture, false, 0, 0, haFull, vaFull);
        g->SetCellCreated(true);
        std::vector<Byte> bytes = SavedRect(source.grid, TRect(0, 0, 0, 0));
        const std::size_t at = FrameSizeAt(bytes);
        // Writes the side as height and again, two bytes on, as width. JPEG stores the high byte
        // first, so 8192 = 0x2000 becomes 20 00.
        for (std::size_t i : {at, at + 2}) {
            bytes[i] = static_cast<Byte>(side >> 8);
            bytes[i + 1] = static_cast<Byte>(side);
        }
        return bytes;
    };

    TempDir dir;
    TFilledGrid<> grid(3, 3);
    FillRichGrid(grid.grid, dir);
    const std::vector<std::wstring> before = AllStates(grid.grid);
    // The limit is 4096 x 4096 = 16,777,216 pixels. The first two pictures pass it narrowly, with
    // 16,781,312 and 16,785,408; the message has to name the size that was refused.
    const struct {
        const char* what;
        std::vector<Byte> bytes;
        const wchar_t* said;
    } refused[] = {
        {"a bitmap of 4097 x 4096", withBitmap(4097, 4096), L"4097 x 4096"},
        {"a bitmap of 8192 x 2049", withBitmap(8192, 2049), L"8192 x 2049"},
        {"a photograph of 8192 x 8192", withPhoto(8192), L"8192 x 8192"},
    };
    for (const auto& c : refused) {
        std::wstring message;
        // The exception is caught inside the measured call, so that the measurement is completed
        // for a load that fails.
        const SIZE_T grown = testing_support::PeakMemoryRise([&] {
            try {
                Load(grid.grid, c.bytes);
            } catch (const Exception& e) {
                message = e.Message();
            }
        });
        EXPECT_NE(message.find(c.said), std::wstring::npos) << c.what << ": " << message.c_str();
        // Decoding 8192 x 8192 pixels at three bytes each would take 192 MB, so staying under 32
        // MB shows that the photograph was refused before that.
        EXPECT_LT(grown, SIZE_T(32) << 20) << c.what;
        EXPECT_EQ(AllStates(grid.grid), before) << c.what;
    }
    // At the limit a picture reads.
    Load(grid.grid, withBitmap(4096, 4096));
    TObject* slot = grid->GetCellGraphic(0, 0)->GetCellBitmap();
    ASSERT_NE(dynamic_cast<TBitmap*>(slot), nullptr);
    EXPECT_EQ(static_cast<TBitmap*>(slot)->GetWidth(), 4096);
}

namespace {

// A one-image .ico file of a 1-bit bitmap of Width x Height whose entry says
// 0 (256 or more): its colour rows and no mask rows.
std::string LargeIcon(int width, int height)
{
    // Rows of a bitmap are padded to four bytes: 4096 pixels take 512 bytes, and 4097 take 129 * 4
    // = 516.
    const DWORD stride = (DWORD(width) + 31) / 32 * 4;
    // An icon's bitmap header states twice the height, because it counts the mask rows together
    // with the colour rows.
    BITMAPINFOHEADER info{sizeof(BITMAPINFOHEADER), width, height * 2, 1, 1, BI_RGB};
    std::string image(reinterpret_cast<const char*>(&info), sizeof info);
    // The colour table of a 1-bit image: black and white, four bytes each. The length is given
    // because the text contains zeros.
    image += std::string("\0\0\0\0\xFF\xFF\xFF\0", 8);
    image += std::string(size_t(stride) * height, '\x55');
    std::string file("\0\0\1\0\1\0\0\0\0\0\1\0\1\0", 14);
    // The image starts right after the directory: 14 bytes above plus 4 for the size and 4 for the
    // offset make 22.
    const DWORD size = DWORD(image.size()), offset = 22;
    file.append(reinterpret_cast<const char*>(&size), 4);
    file.append(reinterpret_cast<const char*>(&offset), 4);
    return file + image;
}

std::vector<Byte> Bytes(const std::string& s) { return {s.begin(), s.end()}; }

} // namespace

// An icon in a cell stream reaches the platform only once each of its
// images has been checked against its entry and the cell picture limit: the
// project's icon with its first image stated 0x20000040 high, which the
// platform would read far past its data, is refused with the reason, from a
// cells file and a stream alike, and the grid stays as it was.
TEST(CellStream, IconsAreCheckedBeforeThePlatformSeesThem)
{
    TempDir dir;
    const std::string tall =
        CellsWithIconFile(testing_support::FileBytes(SourceDir() + L"\\tests\\fixtures\\vcl\\tall-header.ico"));
    testing_support::WriteBytes(dir.File(L"tall.cells"), tall);
    TFilledGrid<> grid(3, 3);
    FillRichGrid(grid.grid, dir);
    const std::vector<std::wstring> before = AllStates(grid.grid);
    // 0x20000040 is 536870976 in decimal, the height that the first two messages must quote. The
    // third icon has a believable header and fails on the pixel limit instead.
    const struct {
        const char* what;
        std::function<void()> read;
        const wchar_t* said;
    } refused[] = {
        {"a cells file", [&] { grid->LoadFromBinFile(dir.File(L"tall.cells")); }, L"image 1 states 32 x 536870976"},
        {"a stream at a point", [&] { Load(grid.grid, Bytes(tall), TPoint(1, 1)); }, L"image 1 states 32 x 536870976"},
        {"an icon of 4097 x 4096", [&] { Load(grid.grid, Bytes(CellsWithIconFile(LargeIcon(4097, 4096)))); },
         L"4097 x 4096"},
    };
    for (const auto& c : refused) {
        std::wstring message;
        try {
            c.read();
        } catch (const Exception& e) {
            message = e.Message();
        }
        EXPECT_NE(message.find(c.said), std::wstring::npos) << c.what << ": " << message.c_str();
        // An error from a file or at another point must leave the grid just as untouched as one
        // from a stream at (0, 0).
        EXPECT_EQ(AllStates(grid.grid), before) << c.what;
    }
    Load(grid.grid, Bytes(CellsWithIconFile(LargeIcon(4096, 4096))));
    ASSERT_NE(grid->GetCellGraphic(0, 0)->GetCellIcon(), nullptr);
    // The icon is exactly at the limit and is accepted. Its width comes from the directory entry,
    // where 0 means 256, and not from the 4096 in the image.
    EXPECT_EQ(grid->GetCellGraphic(0, 0)->GetCellIcon()->GetWidth(), 256) << "an entry of 0";
}

// A reader's limit never raises its caller's: under a smaller limit of the
// caller's, a cell picture within the cell limit is refused.
TEST(CellStream, ACallersSmallerPixelLimitHolds)
{
    TFilledGrid<> source(1, 1);
    TOwned<TBitmap> bitmap(New<TBitmap>());
    bitmap->SetPixelFormat(pf24bit);
    bitmap->SetSize(5, 5);
    TCellGraphic* g = source->CreateCellGraphic(0, 0);
    g->SetBitmap(bitmap.release(), true, haLeft, vaTop);
    g->SetCellCreated(true);
    const std::vector<Byte> bytes = SavedRect(source.grid, TRect(0, 0, 0, 0));
    TFilledGrid<> target(1, 1);
    {
        // Holds until the end of this block, so the load after it runs under the normal limit
        // again. The picture's 5 x 5 = 25 pixels are one more than allowed here.
        TPixelLimitScope limit(24);
        try {
            Load(target.grid, bytes);
            ADD_FAILURE() << "a picture of 25 pixels read under a limit of 24";
        } catch (const Exception& e) {
            // The message must give the caller's 24 as the limit, which shows that the reader did
            // not put its own larger limit in its place.
            EXPECT_NE(e.Message().find(L"5 x 5 pixels; at most 24 pixels"), String::npos) << e.Message().c_str();
        }
    }
    // The same bytes now load, so it was the limit that refused them and not the stream.
    Load(target.grid, bytes);
    EXPECT_NE(dynamic_cast<TBitmap*>(target->GetCellGraphic(0, 0)->GetCellBitmap()), nullptr);
}

// A file picture's name comes from the stream: one that names a server, a
// device or the platform's namespaces is kept with the size the stream gives
// and never read; a local file is read once, under the cell picture limit,
// and not again on each draw.
TEST(CellStream, FilePicturesFromAStreamReadOnlyLocalFilesUnderTheLimit)
{
    TempDir dir;
    PngImage_Initialize(); // the program reads PNG files
    // Takes PNG support away again however the test ends, so that later tests do not find it
    // registered.
    const TScopeExit unregister([] { PngImage_Finalize(); });
    const String big = dir.File(L"big.png");
    // One byte per pixel: the file is small because its rows repeat, but decoded it needs 8192 *
    // 8192 bytes, which is 64 MB.
    testing_support::WriteBytes(big, pngwriter::RepeatedRowFile(8192, 8192, 8, 0, std::string(8192, '\x80')));
    auto streamNaming = [](const String& name) {
        TFilledGrid<> source(1, 1);
        TFilePicture* file = source->CreateFilePicture(0, 0, true, noStretch, 0, haLeft, vaTop);
        // Has to come before the name is set, so that the picture is already marked when it learns
        // its path. The size is then given by hand.
        file->SetFromOutside(true); // not read here either
        file->SetFilename(name);
        file->SetWidth(40);
        file->SetHeight(30);
        return SavedRect(source.grid, TRect(0, 0, 0, 0));
    };
    TOwned<TBitmap> canvas(New<TBitmap>(50, 50));
    // The first four names lead to a server or into the platform's namespaces, two of them to the
    // real file by another route. The last is a plain local path, which may be opened but exceeds
    // the pixel limit.
    for (const String& name : {String(L"\\\\server\\share\\pic.png"), String(L"//server/share/pic.png"),
                               String(L"\\\\?\\") + big, String(L"\\??\\") + big, big}) {
        SCOPED_TRACE(name);
        TFilledGrid<> target(1, 1);
        const std::vector<Byte> bytes = streamNaming(name);
        // The drawing is measured together with the load, since a file picture might put off
        // reading until it is first drawn. Five draws would also show repeated attempts.
        const SIZE_T grown = testing_support::PeakMemoryRise([&] {
            Load(target.grid, bytes);
            auto* file = dynamic_cast<TFilePicture*>(target->GetCellGraphic(0, 0)->GetCellBitmap());
            // The check for null keeps the loop from running if the cast failed; the ASSERT after
            // the measurement then reports it.
            for (int i = 0; file && i < 5; ++i)
                file->DrawPicture(canvas->GetCanvas(), Rect(0, 0, 50, 50));
        });
        auto* file = dynamic_cast<TFilePicture*>(target->GetCellGraphic(0, 0)->GetCellBitmap());
        ASSERT_NE(file, nullptr);
        EXPECT_EQ(file->GetFilename(), name);
        EXPECT_TRUE(file->GetFromOutside());
        // The size is still the one from the stream, 40 x 30. Had the file been decoded, it would
        // be 8192 in each direction.
        EXPECT_EQ(file->GetWidth(), 40);
        EXPECT_EQ(file->GetHeight(), 30);
        EXPECT_LT(grown, SIZE_T(16) << 20) << "the picture is 64 MB";
    }
}
