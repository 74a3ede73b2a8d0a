// The base grid's cell store: covered cells of merged blocks read and write
// their base cell, merges and splits round-trip, the block queries, cell
// properties on demand and the display-text hooks.
#include "DataGridSupport.h"
#include "AdvUtil.h"
#include "TestSupport.h"
#include <gtest/gtest.h>
#include <functional>
#include <string>

using namespace datagrid_test;

namespace {

using TBaseFilled = TFilledGrid<TBaseGrid>;

// ---------------------------------------------------------------------------
// A 3 x 2 block based at (1, 1) on a 6 x 5 grid.

struct TBlockCase {
    // The cell asked about, as column and row. The block stays the same throughout the table, so
    // the other fields are the answers expected from this cell.
    int col, row;
    TPoint base;
    // Columns and rows of the block beyond its base: a 3 x 2 block gives (2, 1) whichever of its
    // cells is asked, and a cell without a merge gives (0, 0).
    TPoint span;
    // What is left of the block to the right of and below the cell: last column 3 minus the
    // column, last row 2 minus the row. Cell (2, 1) gives (1, 1) and cell (1, 2) gives (2, 0).
    TPoint ext;
    bool merged;
    // Merged but not the base. IsBaseCell is expected to be the exact opposite, so a plain cell
    // counts as a base too.
    bool covered;
};

const TBlockCase BlockCases[] = {
    // base cell
    {1, 1, {1, 1}, {2, 1}, {2, 1}, true, false},
    // covered cells: first row, second row, last cell
    {2, 1, {1, 1}, {2, 1}, {1, 1}, true, true},
    {1, 2, {1, 1}, {2, 1}, {2, 0}, true, true},
    {3, 2, {1, 1}, {2, 1}, {0, 0}, true, true},
    // neighbours outside the block
    {4, 1, {4, 1}, {0, 0}, {0, 0}, false, false},
    {1, 3, {1, 3}, {0, 0}, {0, 0}, false, false},
    {0, 0, {0, 0}, {0, 0}, {0, 0}, false, false},
};

TEST(CellStore, EveryCellOfABlockAnswersForTheWholeBlock)
{
    // The filled grid starts with CellName(column, row) in its cells, so a text read back tells
    // which cell it was taken from.
    TBaseFilled g(6, 5);
    g->MergeCells(1, 1, 3, 2);
    for (const TBlockCase& c : BlockCases) {
        SCOPED_TRACE(testing::Message() << "cell " << c.col << "," << c.row);
        EXPECT_EQ(g->BaseCell(c.col, c.row), c.base);
        EXPECT_EQ(g->CellSpan(c.col, c.row), c.span);
        EXPECT_EQ(g->CellExt(c.col, c.row), c.ext);
        EXPECT_EQ(g->IsMergedCell(c.col, c.row), c.merged);
        EXPECT_EQ(g->IsMergedNonBaseCell(c.col, c.row), c.covered);
        EXPECT_EQ(g->IsBaseCell(c.col, c.row), !c.covered);
        // Starting from -1 shows that ResolveBaseCell fills in both outputs whether it returns
        // true or false; its result tells if the cell was a base already.
        int baseCol = -1, baseRow = -1;
        EXPECT_EQ(g->ResolveBaseCell(c.col, c.row, baseCol, baseRow), !c.covered);
        EXPECT_EQ(TPoint(baseCol, baseRow), c.base);
        // Every text read goes to the base cell; storage keeps its own.
        EXPECT_EQ(g->GetCellText(c.col, c.row), CellName(c.base.x, c.base.y));
        EXPECT_EQ(g->GetRawCell(c.col, c.row), CellName(c.col, c.row));
    }
    EXPECT_TRUE(g->IsXMergedCell(3, 2));
    EXPECT_TRUE(g->IsYMergedCell(3, 2));
    // The rectangle is inclusive: its right and bottom are the last column and row, 1 + 3 - 1 = 3
    // and 1 + 2 - 1 = 2, not one past them.
    EXPECT_EQ(g->FullCell(2, 2), TRect(1, 1, 3, 2));
}

TEST(CellStore, WritingACoveredCellStoresInTheBaseCell)
{
    TBaseFilled g(6, 5);
    g->MergeCells(1, 1, 3, 2);
    g->SetCellText(3, 2, L"x");
    EXPECT_EQ(g->GetRawCell(1, 1), L"x");
    // The covered cell's own text has to survive the write, because a later split shows it again.
    EXPECT_EQ(g->GetRawCell(3, 2), CellName(3, 2));
    for (TPoint p : {TPoint(1, 1), TPoint(2, 1), TPoint(3, 2)})
        EXPECT_EQ(g->GetCellText(p.x, p.y), L"x");
}

TEST(CellStore, SplittingFromAnyCellGivesEveryCellItsOwnTextBack)
{
    // A new grid for each split position, so that the base, a cell beside it and the last cell are
    // each tried on an untouched block.
    for (TPoint splitAt : {TPoint(1, 1), TPoint(2, 1), TPoint(3, 2)}) {
        TBaseFilled g(6, 5);
        g->MergeCells(1, 1, 3, 2);
        g->SplitCells(splitAt.x, splitAt.y);
        for (int r = 0; r < 5; ++r)
            for (int c = 0; c < 6; ++c) {
                EXPECT_EQ(g->GetCellText(c, r), CellName(c, r));
                EXPECT_FALSE(g->IsMergedCell(c, r));
                // The span must go back to (0, 0), or the merge that follows would meet the
                // remains of the old block.
                EXPECT_EQ(g->CellSpan(c, r), TPoint(0, 0));
            }
        // Merging again after the split works as the first time did.
        g->MergeCells(1, 1, 3, 2);
        EXPECT_EQ(g->GetCellText(3, 2), CellName(1, 1));
    }
}

TEST(CellStore, AOneCellBlockIsNoMerge)
{
    TShownGrid<TBaseGrid> g(6, 5);
    // Taken before the merge, so that the comparison at the end shows that the cell's place and
    // size did not move.
    const TRect plain = g->CellRect(2, 2);
    g->MergeCells(2, 2, 1, 1);
    EXPECT_FALSE(g->IsMergedCell(2, 2));
    EXPECT_TRUE(g->IsBaseCell(2, 2));
    EXPECT_EQ(g->CellSpan(2, 2), TPoint(0, 0));
    EXPECT_EQ(g->CellRect(2, 2), plain);
}

TEST(CellStore, APlainCellIsItsOwnBaseAndSplittingItCreatesNothing)
{
    TBaseFilled g(6, 5);
    EXPECT_TRUE(g->IsBaseCell(2, 2));
    EXPECT_EQ(g->BaseCell(2, 2), TPoint(2, 2));
    // Asking for the object of a cell without properties gives 0 and must not create them; the
    // last check of this test would notice.
    EXPECT_EQ(g->GetCellObject(2, 2), 0);
    g->SplitCells(2, 2);
    EXPECT_FALSE(g->HasCellProperties(2, 2));
}

TEST(CellStore, ANewBlockOverlappingAnOldOneSplitsTheOldOneFirst)
{
    TBaseFilled g(6, 5);
    // Covers (1, 1) to (2, 2), and the next block (2, 2) to (3, 3). They share just the cell (2,
    // 2), which is enough to dissolve the older block.
    g->MergeCells(1, 1, 2, 2);
    g->MergeCells(2, 2, 2, 2);
    // The old block is gone entirely, not left half covered.
    for (TPoint p : {TPoint(1, 1), TPoint(2, 1), TPoint(1, 2)}) {
        EXPECT_FALSE(g->IsMergedCell(p.x, p.y));
        EXPECT_EQ(g->GetCellText(p.x, p.y), CellName(p.x, p.y));
    }
    for (TPoint p : {TPoint(2, 2), TPoint(3, 2), TPoint(2, 3), TPoint(3, 3)})
        EXPECT_EQ(g->GetCellText(p.x, p.y), CellName(2, 2));
    // Asked from the last cell of the new block: two columns and two rows are one beyond the base
    // in each direction.
    EXPECT_EQ(g->CellSpan(3, 3), TPoint(1, 1));
}

TEST(CellStore, BlocksThatDoNotFitTheGridAreIgnored)
{
    struct Case {
        int c, r, spanx, spany;
    };
    // In turn: columns 4 to 6 on a grid ending at 5, rows 4 to 5 on a grid ending at 4, a negative
    // column, a negative row, no columns at all, and a negative number of rows.
    for (const Case& m : {Case{4, 1, 3, 1}, Case{1, 4, 1, 2}, Case{-1, 1, 2, 1}, Case{1, -1, 1, 2}, Case{1, 1, 0, 2},
                          Case{1, 1, 2, -1}}) {
        TBaseFilled g(6, 5);
        g->MergeCells(m.c, m.r, m.spanx, m.spany);
        // Looking for properties instead of merges is the stricter check: a rejected block must
        // not leave a record behind in a single cell.
        for (int r = 0; r < 5; ++r)
            for (int c = 0; c < 6; ++c)
                EXPECT_FALSE(g->HasCellProperties(c, r)) << m.c << "," << m.r << " " << m.spanx << "x" << m.spany;
    }
}

TEST(CellStore, SpanQueriesCompareTheMergesOfTwoRowsOrColumns)
{
    TBaseFilled g(6, 6);
    // Column 1: rows 1-2 and rows 3-4 merged; column 2: rows 1-2 merged.
    g->MergeCells(1, 1, 1, 2);
    g->MergeCells(1, 3, 1, 2);
    g->MergeCells(2, 1, 1, 2);
    // Rows 1 and 2 lie in the same block in column 1 and again in column 2, so wherever a merge is
    // met the two rows agree.
    EXPECT_TRUE(g->RowSpanIdentical(1, 2));
    EXPECT_FALSE(g->RowSpanIdentical(2, 3)) << "different blocks in column 1";
    EXPECT_FALSE(g->RowSpanIdentical(0, 5)) << "no merge met at all";
    // Spans are counted beyond the base, so a block of two rows has a row span of 1. Both blocks
    // that start in row 1 have it, which makes minimum and maximum equal.
    EXPECT_EQ(g->MinRowSpan(1), 1);
    EXPECT_EQ(g->MaxRowSpan(1), 1);
    // A row without merges leaves the minimum at the row count, here 6, and the maximum at 0. A
    // minimum above the maximum therefore means that nothing was found.
    EXPECT_EQ(g->MinRowSpan(0), g->GetRowCount());
    EXPECT_EQ(g->MaxRowSpan(0), 0);

    // Rows 1 and 2 of columns 3 and 4 merged across, as one block each row.
    g->MergeCells(3, 4, 2, 1);
    // With the call before it, this gives row 4 and row 5 one block each over columns 3 and 4,
    // clear of the vertical blocks in columns 1 and 2.
    g->MergeCells(3, 5, 2, 1);
    EXPECT_TRUE(g->ColSpanIdentical(3, 4));
    EXPECT_FALSE(g->ColSpanIdentical(4, 5)) << "column 5 has no horizontal merge where 4 has";
    EXPECT_FALSE(g->ColSpanIdentical(0, 5)) << "no merge met at all";
}

// ---------------------------------------------------------------------------
// Cell properties

TEST(CellStore, PropertiesMadeOnDemandStartFromTheGridsLook)
{
    TBaseFilled g(4, 4);
    // The grid's look has to be set before the cell is first asked for its properties, since they
    // take their starting values at that moment.
    g->GetFont()->SetName(L"Tahoma");
    g->GetFont()->SetColor(clNavy);
    g->SetColor(clCream);
    g->SetWordWrap(false);
    TCellProperties* props = g->GetCellProperties(2, 3);
    EXPECT_TRUE(g->HasCellProperties(2, 3));
    EXPECT_EQ(props->GetFontName(), L"Tahoma");
    EXPECT_EQ(props->GetFontColor(), clNavy);
    EXPECT_EQ(props->GetBrushColor(), clCream);
    EXPECT_EQ(props->GetBrushColorTo(), clNone);
    EXPECT_FALSE(props->GetWordWrap());
    EXPECT_EQ(props->GetAlignment(), taLeftJustify);
    // New properties hold -1 for a cell that was never merged, while the grid's own CellSpan
    // answers (0, 0) for a plain cell.
    EXPECT_EQ(props->GetCellSpanX(), -1);
    EXPECT_TRUE(props->GetIsBaseCell());
    // Compares pointers: a second request must hand out the same object, or changes made through
    // the first one would be lost.
    EXPECT_EQ(g->GetCellProperties(2, 3), props) << "made once";
    // The text stays where it was, and so does everything else.
    EXPECT_EQ(g->GetCellText(2, 3), CellName(2, 3));
    g->SetCellObject(2, 3, 42);
    EXPECT_EQ(g->GetCellObject(2, 3), 42);
}

TEST(CellStore, CellsOutsideTheGridGetNoProperties)
{
    TBaseFilled g(4, 4);
    // One step past each edge of the 4 x 4 grid. The call that would have to create properties
    // throws, while the two that merely look answer false and 0.
    for (TPoint p : {TPoint(4, 1), TPoint(1, 4), TPoint(-1, 1), TPoint(1, -1)}) {
        EXPECT_THROW(g->GetCellProperties(p.x, p.y), EInvalidGridOperation) << p.x << "," << p.y;
        EXPECT_FALSE(g->HasCellProperties(p.x, p.y));
        EXPECT_EQ(g->GetCellObject(p.x, p.y), 0);
    }
}

TEST(CellStore, AssignCopiesTheSpansAndLookButNotTheGradientOrGraphic)
{
    TBaseFilled g(4, 4);
    TCellProperties* source = g->GetCellProperties(1, 1);
    source->SetCellSpanX(2);
    source->SetCellSpanY(3);
    // While collapsed, the source reports a row span of 0 in place of its 3. Assign takes the
    // reported value, so the 3 does not reach the copy.
    source->SetMergeCollaps(true);
    source->SetFontName(L"Arial");
    source->SetReadOnly(true);
    source->SetBrushColorTo(clRed);
    source->SetGradientDirection(GradientHorizontal);
    TObject graphic;
    source->SetGraphicObject(&graphic);
    TCellProperties* dest = g->GetCellProperties(2, 2);
    dest->Assign(source);
    EXPECT_EQ(dest->GetCellSpanX(), 2);
    // Opening the copy first makes the next check meaningful: a collapsed copy would read 0 rows
    // even if it had stored 3.
    dest->SetMergeCollaps(false);
    EXPECT_EQ(dest->GetCellSpanY(), 0) << "a collapsed source reads 0 rows";
    EXPECT_EQ(dest->GetFontName(), L"Arial");
    EXPECT_TRUE(dest->GetReadOnly());
    EXPECT_EQ(dest->GetBrushColorTo(), clNone);
    EXPECT_EQ(dest->GetGradientDirection(), GradientVertical);
    EXPECT_EQ(dest->GetGraphicObject(), nullptr);
    // The graphic is a local declared after the grid, so it is destroyed first. Without this line
    // the grid would go while a cell still pointed at a dead object.
    source->SetGraphicObject(nullptr);
}

// Freeing a range frees the grid's own cell graphics only.
int freedGraphics = 0;
// Both counters are shared by the whole file, so a test sets those it reads back to 0 before it
// makes its objects.
int freedOthers = 0;

// The grid's own record, counted as it goes.
class TCellGraphic : public ::TCellGraphic {
public:
    // Within this namespace the bare name TCellGraphic means this counting class; the grid's own
    // class has to be written with a leading ::.
    ~TCellGraphic() override { ++freedGraphics; }
};

// Stands for an object of the application's that was put in a cell's graphic slot. It is no cell
// graphic, so freeing the cell must leave it alone.
class TPictureTag : public TObject {
public:
    ~TPictureTag() override { ++freedOthers; }
};

TEST(CellStore, FreeingARangeFreesCellGraphicsButNotOtherObjects)
{
    freedGraphics = freedOthers = 0;
    // Made outside the inner block so that it outlives the grid, and freed by the test itself at
    // the end.
    TPictureTag* tag = New<TPictureTag>();
    {
        TBaseFilled g(4, 4);
        g->SetCellGraphicObject(1, 1, New<TCellGraphic>());
        g->SetCellGraphicObject(2, 2, tag);
        // Both corners are included, so 0 to 3 takes in the whole 4 x 4 grid.
        g->FreeCellPropertiesRange(0, 0, 3, 3);
        EXPECT_FALSE(g->HasCellProperties(1, 1));
        EXPECT_FALSE(g->HasCellProperties(2, 2));
        EXPECT_EQ(freedGraphics, 1);
        EXPECT_EQ(freedOthers, 0);
    }
    tag->Free();
    EXPECT_EQ(freedOthers, 1);
}

TEST(CellStore, TheGridFreesItsCellsPropertiesAndGraphicsWhenItGoes)
{
    freedGraphics = 0;
    {
        TBaseFilled g(4, 4);
        g->SetCellGraphicObject(3, 3, New<TCellGraphic>());
        // The block adds properties to covered cells as well, so the grid goes with more records
        // than the one that holds the graphic.
        g->MergeCells(0, 0, 2, 2);
    }
    EXPECT_EQ(freedGraphics, 1);
}

// Every way a cell's properties go takes the graphic the cell owns along; a
// check box shared by many cells stays for its owner, and the grid going
// frees no graphic twice.
TEST(CellStore, ACellsOwnGraphicGoesWithItsPropertiesButASharedOneStays)
{
    // The ways in which a cell can lose its properties: freed alone, replaced by new ones, or
    // freed as part of a range. Each is run with each kind of graphic below.
    const struct {
        const char* name;
        std::function<void(TBaseGrid*)> release;
    } releases[] = {
        {"FreeCellProperties", [](TBaseGrid* g) { g->FreeCellProperties(1, 1); }},
        {"SetCellProperties", [](TBaseGrid* g) { g->SetCellProperties(1, 1, New<TCellProperties>(g, 1, 1)); }},
        {"FreeCellPropertiesRange", [](TBaseGrid* g) { g->FreeCellPropertiesRange(0, 0, 3, 3); }},
    };
    // The shared kinds are also put in a second cell, (2, 2), which still refers to the graphic
    // after (1, 1) has let it go.
    const struct {
        TCellType type;
        bool shared;
    } kinds[] = {{ctBitmap, false}, {ctCheckBox, false}, {ctVirtCheckBox, true}, {ctRowCheckBox, true}};
    for (const auto& release : releases)
        for (const auto& kind : kinds) {
            SCOPED_TRACE(std::string(release.name) + " kind " + std::to_string(kind.type));
            freedGraphics = 0;
            // Made before the grid and held by a plain pointer, so that a shared graphic can still
            // be reached and freed after the grid is gone.
            auto* graphic = New<TCellGraphic>();
            graphic->SetCellType(kind.type);
            {
                TBaseFilled g(4, 4);
                g->SetCellGraphicObject(1, 1, graphic);
                if (kind.shared)
                    g->SetCellGraphicObject(2, 2, graphic);
                release.release(g.grid);
                EXPECT_EQ(g->GetCellGraphicObject(1, 1), nullptr);
                EXPECT_EQ(freedGraphics, kind.shared ? 0 : 1);
            }
            // Counted again after the grid's destructor: an owned graphic must still stand at 1,
            // not 2, and a shared one at 0 although cell (2, 2) held it to the end.
            EXPECT_EQ(freedGraphics, kind.shared ? 0 : 1) << "after the grid went";
            if (freedGraphics == 0)
                graphic->Free();
        }
}

TEST(CellStore, StoringPropertiesKeepsTheGraphicTheyHoldAlive)
{
    freedGraphics = 0;
    {
        TBaseFilled g(4, 4);
        auto* graphic = New<TCellGraphic>();
        g->SetCellGraphicObject(1, 1, graphic);
        TCellProperties* props = g->GetCellProperties(1, 1);
        props->SetCellObject(7);

        // The cell's own properties again: nothing to free.
        g->SetCellProperties(1, 1, props);
        EXPECT_EQ(g->GetCellProperties(1, 1), props);
        EXPECT_EQ(g->GetCellObject(1, 1), 7);
        // The old and the new properties are the same object here. Freeing the old before storing
        // the new would destroy both the record and its graphic.
        EXPECT_EQ(freedGraphics, 0);

        // New properties that took the graphic over keep it.
        auto* next = New<TCellProperties>(g.grid, 1, 1);
        // For a moment two records point at one graphic. SetCellProperties has to notice this and
        // drop the old record without the graphic.
        next->SetGraphicObject(graphic);
        g->SetCellProperties(1, 1, next);
        EXPECT_EQ(g->GetCellGraphicObject(1, 1), graphic);
        // The 7 belonged to the old record, so reading 0 proves that the record was really
        // exchanged and not kept.
        EXPECT_EQ(g->GetCellObject(1, 1), 0);
        EXPECT_EQ(freedGraphics, 0);
    }
    EXPECT_EQ(freedGraphics, 1);
}

// The data grid's graphics own real pictures: every way a cell's properties
// go, visible or in a hidden row, gives the picture's GDI object back.
TEST(CellStore, DataGridCellsGiveTheirGraphicsPicturesBack)
{
    // The pointer is passed by reference so that an entry can free the grid and set it to null;
    // the checks after the call depend on that.
    const struct {
        const char* name;
        std::function<void(TAdvStringGrid*&)> release;
    } releases[] = {
        {"properties freed", [](TAdvStringGrid*& g) { g->FreeCellProperties(1, 2); }},
        {"properties replaced", [](TAdvStringGrid*& g) { g->SetCellProperties(1, 2, New<TCellProperties>(g, 1, 2)); }},
        {"grid goes while the row is hidden",
         [](TAdvStringGrid*& g) {
             g->HideRow(2);
             FreeAndNil(g);
         }},
        {"column removed while its row is hidden",
         [](TAdvStringGrid*& g) {
             // The picture sits in column 1 of the hidden row, so removing the column must reach
             // into hidden rows as well as the visible ones.
             g->HideRow(2);
             g->RemoveCols(1, 1);
         }},
        {"rows inserted over the rows cut off",
         [](TAdvStringGrid*& g) {
             // Lowering the count to 2 cuts off rows 2 to 4, the picture's row among them.
             // Inserting two rows at 2 then puts new rows where the old cell was.
             g->SetRowCount(2);
             g->InsertRows(2, 2);
         }},
    };
    for (const auto& release : releases) {
        SCOPED_TRACE(release.name);
        // A grid that goes takes its own objects (fonts, filter icons) along.
        const DWORD beforeGrid = testing_support::GdiObjectCount();
        auto* grid = New<TAdvStringGrid>(nullptr);
        grid->SetColCount(4);
        grid->SetRowCount(5);
        grid->SetCells(1, 2, L"picture");
        // A second starting count, taken when the grid is complete but has no picture yet. It
        // serves the entries that leave the grid alive.
        const DWORD before = testing_support::GdiObjectCount();
        auto* bitmap = New<TBitmap>();
        bitmap->SetSize(16, 16);
        bitmap->GetCanvas()->FillRect(TRect(0, 0, 16, 16));
        ::TCellGraphic* graphic = grid->CreateCellGraphic(1, 2);
        graphic->SetBitmap(bitmap, false, haLeft, vaTop);
        // Marks the bitmap as the cell's own, so that it is freed together with the graphic.
        graphic->SetCellCreated(true);
        ASSERT_GT(testing_support::GdiObjectCount(), before) << "the picture holds a GDI object";
        release.release(grid);
        // A living grid still holds its own objects and must be back at the count before the
        // picture; a freed one must be back at the count before the grid.
        EXPECT_EQ(testing_support::GdiObjectCount(), grid ? before : beforeGrid);
        if (grid)
            grid->Free();
    }
}

// ---------------------------------------------------------------------------
// Display-text hooks

TEST(CellStore, DisplayHooksApplyToRowsBelowTheRowCount)
{
    TBaseFilled g(3, 4);
    std::vector<int> asked;
    // Notes the row it is asked for and changes the text, so that both the number of calls and
    // their effect can be checked.
    g->OnGetDisplText = [&](TObject*, int, int ARow, String& Value) {
        asked.push_back(ARow);
        Value += L"!";
    };
    EXPECT_EQ(g->GetCellText(1, 3), CellName(1, 3) + L"!");
    // A row past the end (its storage outlives a lowered count) is not asked for.
    g->SetRawCell(1, 6, L"beyond");
    EXPECT_EQ(g->GetCellText(1, 6), L"beyond");
    // Raising the count from 4 to 8 brings row 6 inside the grid; the same stored text now passes
    // through the hook.
    g->SetRowCount(8);
    EXPECT_EQ(g->GetCellText(1, 6), L"beyond!");
    // Two entries for three reads: the read of row 6 under the lower count did not call the hook.
    EXPECT_EQ(asked, (std::vector<int>{3, 6}));
    // A covered cell asks for its base cell.
    g->MergeCells(0, 1, 2, 2);
    asked.clear();
    g->GetCellText(1, 2);
    EXPECT_EQ(asked, (std::vector<int>{1}));
}

TEST(CellStore, TheWideHookSeesUnpackedTextAndItsAnswerComesBackPacked)
{
    TBaseFilled g(3, 4);
    // The x ends the escape \x0416 because it is no hexadecimal digit; a letter from a to f would
    // be taken as part of the number.
    g->SetCellText(1, 1, PackWideText(L"\x0416x"));
    String seen;
    // The hook may add a plain wide character because it works on unpacked text; packing the whole
    // answer again is left to GetCellText.
    g->OnGetDisplWideText = [&](TObject*, int, int, String& Value) {
        seen = Value;
        Value += L"\x0436";
    };
    EXPECT_EQ(g->GetCellText(1, 1), PackWideText(L"\x0416x\x0436"));
    EXPECT_EQ(seen, L"\x0416x");
}

// ---------------------------------------------------------------------------
// Moving over blocks with the keys, through real key messages

TEST(CellStore, ArrowKeysStepOverABlockAndLandOnBaseCells)
{
    TShownGrid<TBaseGrid> g(7, 6);
    g->MergeCells(2, 1, 2, 2);  // columns 2-3, rows 1-2
    struct Step {
        WPARAM key;
        TPoint expected;
    };
    // From (1, 1): right into the block, right out of it, back left, down
    // out of it from its base, up into it again.
    const Step steps[] = {
        {VK_RIGHT, {2, 1}}, {VK_RIGHT, {4, 1}}, {VK_LEFT, {2, 1}},
        {VK_DOWN, {2, 3}},  {VK_UP, {2, 1}},    {VK_LEFT, {1, 1}},
    };
    g->SetCol(1);
    g->SetRow(1);
    // The steps form one walk: each starts where the one before ended, so changing their order
    // changes the expected cells.
    for (const Step& s : steps) {
        SendMessageW(g->GetHandle(), WM_KEYDOWN, s.key, 0);
        EXPECT_EQ(TPoint(g->GetCol(), g->GetRow()), s.expected) << "after key " << s.key;
    }
}

TEST(CellStore, AKeyFromACellInsideABlockLeavesTheBlockOrEndsOnItsBase)
{
    TShownGrid<TBaseGrid> g(7, 6);
    g->MergeCells(2, 2, 3, 3);  // columns 2-4, rows 2-4
    struct Case {
        TPoint start;
        WPARAM key;
        TPoint expected;
    };
    // The block spans 2 to 4 in both directions, so leaving it ends on column or row 1 or 5. The
    // other coordinate stays at 3, the start cell's, not the base's 2.
    const Case cases[] = {
        {{3, 3}, VK_LEFT, {1, 3}},
        {{3, 3}, VK_UP, {3, 1}},
        {{3, 3}, VK_RIGHT, {5, 3}},
        {{3, 3}, VK_DOWN, {3, 5}},
    };
    for (const Case& c : cases) {
        // The application may put the current cell inside a block.
        g->SetCol(c.start.x);
        // The start is set again for each case because the key before has moved the current cell
        // out of the block.
        g->SetRow(c.start.y);
        SendMessageW(g->GetHandle(), WM_KEYDOWN, c.key, 0);
        EXPECT_EQ(TPoint(g->GetCol(), g->GetRow()), c.expected) << "key " << c.key;
    }
}

TEST(CellStore, ABlocksRectangleCoversAllItsCells)
{
    TShownGrid<TBaseGrid> g(7, 6);
    const TRect first = g->CellRect(2, 1);
    const TRect last = g->CellRect(3, 2);
    g->MergeCells(2, 1, 2, 2);
    // Joins the top left of the first cell and the bottom right of the last, both measured before
    // the merge, which takes in the grid lines between them.
    const TRect block(first.left, first.top, last.right, last.bottom);
    for (TPoint p : {TPoint(2, 1), TPoint(3, 1), TPoint(2, 2), TPoint(3, 2)})
        EXPECT_EQ(g->CellRect(p.x, p.y), block);
    EXPECT_EQ(g->CellSize(3, 2), TPoint(block.Width(), block.Height()));
}

} // namespace

// ---------------------------------------------------------------------------
// Writes the grid must hear of: the last row under the floating footer, and
// the look of a cell that shows at once

struct TFooterWatchGrid : TBaseGrid {
    using TBaseGrid::TBaseGrid;
    int lastRowWrites = 0;
    // Counts and does not call the base class, so a report has no other effect in these tests.
    void LastRowChanged() override { ++lastRowWrites; }
    // Sets the flag directly, so that the footer can be switched on without the rest of what a
    // floating footer needs.
    void SetFooterRow(bool Value) { FHideLastRow = Value; }
};

TEST(CellStore, AWriteToTheLastRowIsReportedOnlyWhileTheFooterHoldsIt)
{
    // A report depends on the row written to, not on the row that stores the text: (3, 5) stores
    // in (2, 4) and is reported, while writing to (2, 4) itself is not.
    struct Case {
        const char* name;
        bool footer;
        int col, row;
        int reports;
    };
    // A 6 x 6 grid with a block covering columns 2-3 of rows 4-5.
    const Case cases[] = {
        {"last row, plain cell", true, 1, 5, 1},
        {"last row, covered cell of a block based above", true, 3, 5, 1},
        {"the block's base above the last row", true, 2, 4, 0},
        {"another row", true, 1, 3, 0},
        {"last row without the footer", false, 1, 5, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TShownGrid<TFooterWatchGrid> g(6, 6);
        g->MergeCells(2, 4, 2, 2);
        g->SetFooterRow(c.footer);
        g->SetCellText(c.col, c.row, L"x");
        EXPECT_EQ(g->lastRowWrites, c.reports);
    }
}

TEST(CellStore, ACellsColoursVerticalAlignmentAndWrappingRepaintItAtOnce)
{
    struct Case {
        const char* name;
        std::function<void(TCellProperties*)> set;
        bool repaints;
    };
    // The last two entries are the counterpart: setting the alignment or the font colour through
    // the properties leaves the window as it is.
    const Case cases[] = {
        {"brush colour", [](TCellProperties* p) { p->SetBrushColor(clRed); }, true},
        {"brush colour to", [](TCellProperties* p) { p->SetBrushColorTo(clRed); }, true},
        {"vertical alignment", [](TCellProperties* p) { p->SetVAlignment(vtaBottom); }, true},
        {"word wrap", [](TCellProperties* p) { p->SetWordWrap(false); }, true},
        {"alignment", [](TCellProperties* p) { p->SetAlignment(taCenter); }, false},
        {"font colour", [](TCellProperties* p) { p->SetFontColor(clRed); }, false},
    };
    TShownGrid<TBaseGrid> g(6, 6);
    // A block, so that the repaint is seen to take the whole block.
    g->MergeCells(2, 2, 2, 1);
    TCellProperties* props = g->GetCellProperties(2, 2);
    const TRect block = g->CellRect(2, 2);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Clears what is still waiting to be painted, so that the update rectangle read below
        // comes from this one setter.
        ValidateRect(g->GetHandle(), nullptr);
        c.set(props);
        RECT update{};
        GetUpdateRect(g->GetHandle(), &update, FALSE);
        // No message is handled in between, so the request is still pending. Without one,
        // GetUpdateRect gives an empty rectangle, which equals TRect().
        EXPECT_EQ(TRect(update.left, update.top, update.right, update.bottom), c.repaints ? block : TRect());
    }
}
