// Graphics in cells: every kind put in, read back, changed and taken out,
// who frees the objects they hold, the record's own rules (Assign, angles,
// picture sizes) and cells outside the storage.
#include "DataGridSupport.h"
#include "AdvGridLists.h"
#include "AdvUtil.h"
#include <gtest/gtest.h>
#include <functional>

using namespace datagrid_test;

namespace {

// A bitmap with a real GDI bitmap behind it: once freed, the handle is gone.
HBITMAP RealHandle(TBitmap* Bitmap)
{
    // The size is set before the handle is fetched, so the handle returned belongs to the 4 x 4
    // bitmap. It is owned by Bitmap, and callers only keep its value to ask about later.
    Bitmap->SetSize(4, 4);
    return Bitmap->GetHandle();
}

// GetObjectType returns 0 for a handle that no longer exists, so a freed bitmap compares unequal
// to OBJ_BITMAP. Ask right after the step under test, because Windows may give the same value to a
// later object.
bool HandleAlive(HBITMAP Handle) { return GetObjectType(Handle) == OBJ_BITMAP; }

// One row of the table in the test below. The loop checks only change for null before it calls
// both change and changed, so a row must set the two together or leave both null.
struct TKindCase {
    const char* name;
    TCellType kind;
    std::function<void(TAdvStringGrid*)> add;     // into cell (1, 1)
    std::function<bool(TAdvStringGrid*)> read;    // the kind's own reader answers
    std::function<void(TAdvStringGrid*)> change;  // its changer, when it has one
    std::function<bool(TAdvStringGrid*)> changed; // ... and what the change shows
    std::function<void(TAdvStringGrid*)> remove;
};

} // namespace

// Each row runs on a grid of its own: a button is put into cell (1, 1), add has to replace it with
// the row's kind, read has to answer, change and changed run when present, and remove has to leave
// the cell empty.
TEST(CellGraphics, EveryKindIsAddedReadChangedAndRemoved)
{
    // The lambdas in the table capture these objects by reference, so they must be declared before
    // it. They also outlive the grids, which are local to one pass of the loop, and so no cell is
    // left holding a dead object.
    TOwned<TBitmap> bitmap(New<TBitmap>());
    TOwned<TPicture> picture(New<TPicture>());
    TOwned<TFilePicture> filePicture(New<TFilePicture>());
    TOwned<TIcon> icon(New<TIcon>());
    TOwned<TInterfacedPersistent> drawn(New<TInterfacedPersistent>());
    TOwned<TImageList> images(New<TImageList>(nullptr));
    const TKindCase cases[] = {
        {"bitmap", ctBitmap, [&](auto* g) { g->AddBitmap(1, 1, bitmap.get(), true, haLeft, vaTop); },
         [&](auto* g) { return g->GetBitmap(1, 1) == bitmap.get() && g->HasBitmap(1, 1); }, nullptr, nullptr,
         [](auto* g) { g->RemoveBitmap(1, 1); }},
        {"picture", ctPicture,
         [&](auto* g) { g->AddPicture(1, 1, picture.get(), false, Shrink, 2, haCenter, vaCenter); },
         [&](auto* g) { return g->GetPicture(1, 1) == picture.get() && g->GetCellGraphic(1, 1)->GetCellAngle() == Shrink; },
         nullptr, nullptr, [](auto* g) { g->RemovePicture(1, 1); }},
        {"file picture", ctFilePicture,
         [&](auto* g) { g->AddFilePicture(1, 1, filePicture.get(), false, Stretch, 0, haLeft, vaTop); },
         [&](auto* g) { return g->GetFilePicture(1, 1) == filePicture.get() && g->HasFilePicture(1, 1); }, nullptr,
         nullptr, [](auto* g) { g->RemoveFilePicture(1, 1); }},
        {"icon", ctIcon, [&](auto* g) { g->AddIcon(1, 1, icon.get(), haLeft, vaTop); },
         [&](auto* g) { return g->GetCellGraphic(1, 1)->GetCellIcon() == icon.get(); }, nullptr, nullptr,
         [](auto* g) { g->RemoveIcon(1, 1); }},
        {"image index", ctImageList, [](auto* g) { g->AddImageIdx(1, 1, 3, haLeft, vaTop); },
         [](auto* g) { int i = -1; return g->GetImageIdx(1, 1, i) && i == 3; },
         [](auto* g) { g->SetImageIdx(1, 1, 5); }, [](auto* g) { int i = -1; return g->GetImageIdx(1, 1, i) && i == 5; },
         [](auto* g) { g->RemoveImageIdx(1, 1); }},
        {"data image", ctDataImage, [](auto* g) { g->AddDataImage(1, 1, 2, haLeft, vaTop); },
         [](auto* g) { return g->HasDataImage(1, 1); }, nullptr, nullptr, [](auto* g) { g->RemoveDataImage(1, 1); }},
        {"image strip", ctImages, [](auto* g) { g->AddMultiImage(1, 1, 0, haLeft, vaTop); },
         [](auto* g) { return g->GetMultiImageList(1, 1) != nullptr && g->GetCellGraphic(1, 1)->GetCellBoolean(); },
         [](auto* g) { g->GetMultiImageList(1, 1)->Add(4); },
         [](auto* g) { return g->GetMultiImageList(1, 1)->GetItem(0) == 4; },
         [](auto* g) { g->RemoveMultiImage(1, 1); }},
        {"interfaced", ctInterface, [&](auto* g) { g->AddInterfacedCell(1, 1, drawn.get()); },
         [&](auto* g) { return g->GetInterfacedCell(1, 1) == drawn.get(); }, nullptr, nullptr,
         [](auto* g) { g->RemoveInterfacedCell(1, 1); }},
        {"progress", ctProgress, [](auto* g) { g->AddProgressFormatted(1, 1, 1, 2, 3, 4, L"%d%%", 10, 20); },
         [](auto* g) {
             // The record has no fields named after progress, so the arguments come back through
             // general ones: the second of the four numbers (2) as the cell index, the limits 10
             // and 20 as ErrFrom and ErrLen. The format is kept as written, with its percent signs
             // unexpanded.
             TCellGraphic* p = g->GetCellGraphic(1, 1);
             return g->HasProgress(1, 1) && p->GetCellErrFrom() == 10 && p->GetCellErrLen() == 20 &&
                    p->GetCellText() == L"%d%%" && p->GetCellBoolean() && p->GetCellIndex() == 2;
         },
         nullptr, nullptr, [](auto* g) { g->RemoveProgress(1, 1); }},
        {"advanced progress", ctXPProgress, [](auto* g) { g->AddAdvProgress(1, 1, 5, 50); },
         [](auto* g) { return g->GetCellGraphic(1, 1)->GetCellErrLen() == 50; }, nullptr, nullptr,
         [](auto* g) { g->RemoveAdvProgress(1, 1); }},
        {"pie", ctProgressPie, [](auto* g) { g->AddProgressPie(1, 1, 0xFF, 30); },
         [](auto* g) { return g->GetCellGraphic(1, 1)->GetCellAngle() == 30; },
         [](auto* g) { g->SetProgressPie(1, 1, 70); },
         [](auto* g) { return g->GetCellGraphic(1, 1)->GetCellAngle() == 70; },
         [](auto* g) { g->RemoveProgressPie(1, 1); }},
        {"range", ctRangeIndicator, [](auto* g) { g->AddRangeIndicator(1, 1, 100, 0xFF, 0xFF00, true); },
         [](auto* g) { return g->GetCellGraphic(1, 1)->GetCellIndex() == 100; }, nullptr, nullptr,
         [](auto* g) { g->RemoveRangeIndicator(1, 1); }},
        {"shape", ctShape, [](auto* g) { g->AddShape(1, 1, csCircle, 0x123456, 0, haLeft, vaTop); },
         [](auto* g) { return g->HasShape(1, 1) && g->GetShapeColor(1, 1) == 0x123456; },
         [](auto* g) { g->SetShapeColor(1, 1, 0x654321); },
         [](auto* g) { return g->GetShapeColor(1, 1) == 0x654321; }, [](auto* g) { g->RemoveShape(1, 1); }},
        {"rating", ctRating, [](auto* g) { g->AddRating(1, 1, 5, 0xFF, 0x80); },
         [](auto* g) { return g->HasRating(1, 1) && g->GetCellGraphic(1, 1)->GetCellHAlign() == haFull; }, nullptr,
         nullptr, [](auto* g) { g->RemoveRating(1, 1); }},
        {"button", ctButton, [](auto* g) { g->AddButton(1, 1, 40, 18, L"Go", haLeft, vaTop); },
         [](auto* g) { return g->HasButton(1, 1) && g->GetButtonText(1, 1) == L"Go"; },
         [](auto* g) {
             // Both the text and the pressed state are changed, because the next lambda reads
             // both. These calls take displayed columns; with no column hidden here, displayed
             // column 1 is also real column 1.
             g->SetButtonText(1, 1, L"Stop");
             g->PushButton(1, 1, true);
         },
         [](auto* g) { return g->GetButtonText(1, 1) == L"Stop" && g->GetCellGraphic(1, 1)->GetCellBoolean(); },
         [](auto* g) { g->RemoveButton(1, 1); }},
        {"scroll bar", ctScrollbar, [](auto* g) { g->AddScrollBar(1, 1, false); },
         [](auto* g) {
             // Without auto-range a new bar starts at position 0 with a page of 0 and a range of
             // 100, whatever text the cell holds.
             const TScrollProp p = g->GetScrollProp(1, 1);
             return g->HasScrollBar(1, 1) && g->GetScrollPosition(1, 1) == 0 && p.PageSize == 0 && p.Range == 100;
         },
         [](auto* g) {
             // Position and properties are stored by separate calls, and the reader below checks
             // that setting the properties second does not reset the position. In the braces the
             // second number is the range, which is read back as 50.
             g->SetScrollPosition(1, 1, 7);
             g->SetScrollProp(1, 1, {10, 50});
         },
         [](auto* g) { return g->GetScrollPosition(1, 1) == 7 && g->GetScrollProp(1, 1).Range == 50; },
         [](auto* g) { g->RemoveScrollBar(1, 1); }},
        {"balloon", ctBalloon, [](auto* g) {
             g->RemoveButton(1, 1); // a balloon goes only on a cell without graphic
             g->AddBalloon(1, 1, L"T", L"X", biWarning);
         },
         [](auto* g) {
             // The outputs start empty and at biNone, so the values compared below can only have
             // been written by IsBalloon.
             String t, x;
             TBalloonIcon i = biNone;
             return g->HasBalloon(1, 1) && g->IsBalloon(1, 1, t, x, i) && t == L"T" && x == L"X" && i == biWarning;
         },
         nullptr, nullptr, [](auto* g) { g->RemoveBalloon(1, 1); }},
        {"expand", ctExpand, [](auto* g) { g->AddExpand(1, 1, 60); },
         [](auto* g) { return g->HasExpand(1, 1) && !g->GetExpandState(1, 1) && g->GetExpandHeight(1, 1, true) == 60; },
         [](auto* g) { g->ToggleExpand(1, 1); }, [](auto* g) { return g->GetExpandState(1, 1); },
         [](auto* g) { g->RemoveExpand(1, 1); }},
        {"rotated", ctRotated, [](auto* g) { g->AddRotated(1, 1, 45, L"up"); },
         [](auto* g) { int a = 0; return g->IsRotated(1, 1, a) && a == 45 && g->GetCells(1, 1) == L"up"; },
         [](auto* g) { g->SetRotated(1, 1, -90); }, [](auto* g) { int a = 0; return g->IsRotated(1, 1, a) && a == 270; },
         [](auto* g) { g->RemoveRotated(1, 1); }},
    };
    for (const TKindCase& c : cases) {
        SCOPED_TRACE(c.name);
        // A fresh grid for each kind keeps text, graphics and settings of one row from reaching
        // the next.
        TFilledGrid<> g(3, 3);
        // The list has to be set before add runs: without one, AddDataImage puts no graphic into
        // the cell, as DataImagesAndTheRowCheckBox checks.
        g->SetGridImages(images.get());
        // The cell is occupied on purpose, so that adding is tested as a replacement. The balloon
        // row is the exception and removes this button itself first.
        g->AddButton(1, 1, 10, 10, L"old", haLeft, vaTop);
        c.add(g.grid);
        EXPECT_EQ(g->GetCellGraphicType(1, 1), c.kind);
        EXPECT_TRUE(c.read(g.grid));
        // A neighbour of another kind answers none of it.
        EXPECT_EQ(g->GetCellGraphicType(2, 2), ctEmpty);
        // Kinds without a changer skip this step; calling an empty std::function would throw
        // std::bad_function_call.
        if (c.change) {
            c.change(g.grid);
            EXPECT_TRUE(c.changed(g.grid));
        }
        c.remove(g.grid);
        EXPECT_EQ(g->GetCellGraphicType(1, 1), ctEmpty);
        // This is asked besides the type because the two answers are not the same thing: a cell of
        // type ctNone also counts as having no graphic, as the comment test below shows.
        EXPECT_TRUE(g->HasNoCellGraphic(1, 1));
    }
}

// An auto-range bar spans the height the cell's text takes as painted:
// marked-up breaks are lines, and text written later is measured again.
TEST(CellGraphics, AutoRangeScrollBarsSpanTheTextAsPainted)
{
    TFilledGrid<> g(3, 3);
    // The scratch bitmap only lends a canvas to measure with, as this grid is not a shown one. The
    // canvas needs the grid's font before TextHeight is asked, or the line height would be that of
    // another font.
    TOwned<TBitmap> scratch(New<TBitmap>());
    scratch->SetSize(1, 1);
    scratch->GetCanvas()->GetFont()->Assign(g->GetFont());
    const int line = scratch->GetCanvas()->TextHeight(L"gh");
    // The row height is fixed before the bar is added, since the page size is expected to be
    // exactly this number.
    g->SetRowHeights(1, 20);
    g->SetCells(1, 1, L"one<br>two<br>three<br>four");
    g->AddScrollBar(1, 1, true);
    EXPECT_EQ(g->GetScrollProp(1, 1).PageSize, 20) << "a page is the row";
    // Three breaks make four lines. The range may exceed four line heights by some spacing but
    // must stay under five: with a line of 13 it has to lie from 52 to 64.
    EXPECT_GE(g->GetScrollProp(1, 1).Range, 4 * line);
    EXPECT_LT(g->GetScrollProp(1, 1).Range, 5 * line);

    g->SetMultilineCells(true);
    // The bar is not added again, so the range must follow the new text by itself. Two lines are
    // expected now, between 2 and 3 line heights, where a range kept from before would still be at
    // least 4.
    g->SetCellText(1, 1, L"a\r\nb");
    EXPECT_GE(g->GetScrollProp(1, 1).Range, 2 * line);
    EXPECT_LT(g->GetScrollProp(1, 1).Range, 3 * line);
}

// A remover has to check the kind before it acts: called on a cell with another graphic it changes
// nothing, so callers may call it without asking first.
TEST(CellGraphics, RemoversTakeOnlyTheirOwnKind)
{
    TFilledGrid<> g(3, 3);
    g->AddButton(1, 1, 10, 10, L"b", haLeft, vaTop);
    g->RemoveBitmap(1, 1);
    g->RemovePicture(1, 1);
    g->RemoveShape(1, 1);
    EXPECT_EQ(g->GetCellGraphicType(1, 1), ctButton);
    // Readers of a kind the cell does not hold answer with a value that means none. For the scroll
    // position that is -1, because 0 is the real position of a new bar.
    EXPECT_EQ(g->GetShapeColor(1, 1), clNone);
    EXPECT_EQ(g->GetScrollPosition(1, 1), -1);
    EXPECT_EQ(g->GetScrollProp(1, 1).PageSize, -1);
}

// Ownership is watched through GDI handles. After a removal the TBitmap pointer may be dead and
// must not be followed, but the handle's value, saved beforehand, can still be looked up.
TEST(CellGraphics, WhatTheCellCreatedItFreesAndWhatItWasGivenItLeaves)
{
    TFilledGrid<> g(3, 3);
    // Created: removal frees it.
    const HBITMAP created = RealHandle(g->CreateBitmap(1, 1, false, haLeft, vaTop));
    // The pointer returned by CreateBitmap belongs to the cell, so it is not kept beyond the line
    // that reads its handle.
    g->RemoveBitmap(1, 1);
    EXPECT_FALSE(HandleAlive(created));
    // Given: removal leaves it to its owner.
    TOwned<TBitmap> mine(New<TBitmap>());
    // The same steps with a bitmap the test owns. Were the cell to free it too, the TOwned would
    // free it a second time at the end of the test.
    const HBITMAP given = RealHandle(mine.get());
    g->AddBitmap(1, 1, mine.get(), false, haLeft, vaTop);
    g->RemoveBitmap(1, 1);
    EXPECT_TRUE(HandleAlive(given));
    // A kind replaced by another is freed with it.
    const HBITMAP glyph = RealHandle(g->CreateBitButton(2, 2, 20, 20, L"g", haLeft, vaTop));
    // No remover is called for the button: storing the shape has to release the glyph that
    // CreateBitButton made.
    g->AddShape(2, 2, csCircle, 0, 0, haLeft, vaTop);
    EXPECT_FALSE(HandleAlive(glyph));
    // A radio group's own option list goes with the cell's properties.
    TStrings* options = g->CreateRadio(0, 0, 0, -1);
    options->Add(L"a");
    // The list returned by CreateRadio belongs to the cell, so options must not be used after this
    // call.
    g->FreeCellProperties(0, 0);
    EXPECT_EQ(g->GetCellGraphicType(0, 0), ctEmpty);
}

// Assign is tried in both directions between a cell that was given its bitmap, (1, 1), and one
// that created its own, (2, 2). In both, the caller's bitmap must outlive the records that pointed
// to it.
TEST(CellGraphics, AssignNeverLeavesARecordOwningWhatItWasGiven)
{
    TFilledGrid<> g(3, 3);
    TOwned<TBitmap> mine(New<TBitmap>());
    const HBITMAP given = RealHandle(mine.get());
    g->AddBitmap(1, 1, mine.get(), false, haLeft, vaTop);
    const HBITMAP owned = RealHandle(g->CreateBitmap(2, 2, false, haLeft, vaTop));
    // The caller's record takes the created one's fields: it must not come
    // to own the caller's bitmap.
    g->GetCellGraphic(1, 1)->Assign(g->GetCellGraphic(2, 2));
    // This removal is the real test of the Assign above: had the record also copied the mark of
    // ownership, it would free the caller's bitmap here.
    g->RemoveBitmap(1, 1);
    EXPECT_TRUE(HandleAlive(given));
    // The created one's record takes the caller's: what it owned is freed now.
    g->AddBitmap(1, 1, mine.get(), false, haLeft, vaTop);
    // The receiving record has to release its own bitmap before its fields are overwritten, as
    // nothing else would point to that bitmap afterwards.
    g->GetCellGraphic(2, 2)->Assign(g->GetCellGraphic(1, 1));
    EXPECT_FALSE(HandleAlive(owned));
    // The record ends up without a bitmap instead of sharing the caller's, so the removal that
    // follows has nothing to free.
    EXPECT_EQ(g->GetCellGraphic(2, 2)->GetCellBitmap(), nullptr);
    g->RemoveBitmap(2, 2);
    EXPECT_TRUE(HandleAlive(given));
}

TEST(CellGraphics, AnglesAndPictureSizes)
{
    struct AngleCase {
        int given, stored;
    };
    // The expected angles lie from 0 to 360, both included, and are reached by whole turns: -90 +
    // 360 = 270, 450 - 360 = 90, and -450 takes two turns to reach 270. 720 stops at 360 and 360
    // stays as it is, while -360 becomes 0, so a full turn and no turn remain different values.
    for (const AngleCase& c : {AngleCase{-90, 270}, {720, 360}, {360, 360}, {0, 0}, {-360, 0}, {450, 90}, {-450, 270}}) {
        TCellGraphic graphic;
        graphic.SetAngle(c.given);
        EXPECT_EQ(graphic.GetCellAngle(), c.stored) << c.given;
        // Setting an angle also sets the kind, even for an angle of 0.
        EXPECT_EQ(graphic.GetCellType(), ctRotated);
    }

    // A 100 x 50 picture, padding 0, in a 60 x 60 cell and in a 200 x 200 cell.
    TOwned<TPicture> picture(New<TPicture>());
    // The sides differ, two to one, so that a swap of width and height or a lost aspect ratio
    // shows in the result.
    TOwned<TBitmap> bitmap(New<TBitmap>(100, 50));
    picture->SetBitmap(bitmap.get());
    struct SizeCase {
        TStretchMode mode;
        int cw, rh;
        TPoint size;
    };
    // With the ratio kept, the tighter side decides: in 60 x 60 the factors are 0.6 and 1.2, so
    // 0.6 gives 60 x 30, and in 200 x 200 the factor 2 gives 200 x 100. The shrinking modes leave
    // a picture that fits at 100 x 50. Plain Shrink fills the cell once the picture is too wide,
    // so its height even grows from 50 to 60.
    const SizeCase cases[] = {
        {noStretch, 60, 60, {100, 50}},
        {Stretch, 60, 60, {60, 60}},
        {StretchWithAspectRatio, 60, 60, {60, 30}},
        {StretchWithAspectRatio, 200, 200, {200, 100}},
        {Shrink, 60, 60, {60, 60}},
        {Shrink, 200, 200, {100, 50}},
        {ShrinkWithAspectRatio, 60, 60, {60, 30}},
        {ShrinkWithAspectRatio, 200, 200, {100, 50}},
    };
    for (const SizeCase& c : cases) {
        TCellGraphic graphic;
        graphic.SetPicture(picture.get(), false, c.mode, 0, haLeft, vaTop);
        // Starting at -1 makes a mode that writes no result fail the comparison.
        TPoint size(-1, -1);
        graphic.GetPictureSize(c.cw, c.rh, false, size);
        EXPECT_EQ(size, c.size) << "mode " << c.mode << " in " << c.cw;
    }
    // Padding comes off the room; other kinds leave the result alone.
    TCellGraphic padded;
    // The padding is taken off once in each direction, not once per side: 60 - 10 = 50 across and
    // 40 - 10 = 30 down.
    padded.SetPicture(picture.get(), false, Stretch, 10, haLeft, vaTop);
    TPoint size;
    padded.GetPictureSize(60, 40, false, size);
    EXPECT_EQ(size, TPoint(50, 30));
    TCellGraphic other;
    other.SetImageIdx(1, haLeft, vaTop);
    // 7 x 7 matches neither the cell nor the picture, so finding it again shows that nothing was
    // written. A caller therefore has to set a start value before asking about a record that may
    // be of another kind.
    size = TPoint(7, 7);
    other.GetPictureSize(60, 40, false, size);
    EXPECT_EQ(size, TPoint(7, 7));
}

TEST(CellGraphics, CellsOutsideTheStorageTakeNothing)
{
    TFilledGrid<> g(3, 3);
    // Hiding a row takes it out of the storage, which now has columns 0 to 2 and rows 0 and 1.
    // That is why (0, 2) counts as outside although the grid was made with three rows.
    g->HideRow(2);
    // Columns and rows past the storage, negative ones, and the hidden row's index.
    const TPoint outside[] = {{-1, 0}, {0, -1}, {3, 0}, {0, 2}, {0, 3}};
    for (const TPoint& at : outside) {
        SCOPED_TRACE(testing::Message() << at.x << "," << at.y);
        // These four calls ignore a cell outside the storage without an error, and the readers
        // that follow answer null, ctEmpty or false.
        g->AddButton(at.x, at.y, 10, 10, L"x", haLeft, vaTop);
        g->AddComment(at.x, at.y, L"c");
        g->AddMarker(at.x, at.y, 1, 1);
        g->SetRotated(at.x, at.y, 90);
        EXPECT_EQ(g->GetCellGraphic(at.x, at.y), nullptr);
        EXPECT_EQ(g->GetCellGraphicType(at.x, at.y), ctEmpty);
        EXPECT_FALSE(g->HasGraphicOfKinds(at.x, at.y, {ctButton}));
        // These three refuse with an exception instead, so code that calls them has to check the
        // cell first or be ready to catch.
        EXPECT_THROW(g->CreateBitmap(at.x, at.y, false, haLeft, vaTop), Exception);
        EXPECT_THROW(g->AddCheckBox(at.x, at.y, true, false), Exception);
        EXPECT_THROW(g->AddRadioButton(at.x, at.y, true), Exception);
    }
    // Block accessors are clipped to the grid.
    g->SetCellColor(TGridRect{-5, -5, 10, 10}, 0xFF);
    // The rectangle runs from -5 to 10 in both directions. Cell (2, 1) is the last column of the
    // last row left, so clipping must not cut off the far corner.
    EXPECT_EQ(g->GetCellBrushColor(2, 1), 0xFF);
}

// The steps share one grid, but each uses a cell of its own, so that no step depends on what
// another left behind.
TEST(CellGraphics, CommentsMarkersBalloonsAndRotation)
{
    TFilledGrid<> g(3, 3);
    g->AddComment(1, 1, L"note");
    String comment;
    EXPECT_TRUE(g->IsComment(1, 1, comment));
    EXPECT_EQ(comment, L"note");
    // A comment alone already counts as a graphic here. Removing it leaves the type at ctNone, not
    // ctEmpty, and yet the cell reports no graphic; code that looks for free cells should ask
    // HasNoCellGraphic and not compare with ctEmpty.
    EXPECT_FALSE(g->HasNoCellGraphic(1, 1));
    g->RemoveComment(1, 1);
    EXPECT_EQ(g->GetCellGraphicType(1, 1), ctNone);
    EXPECT_TRUE(g->HasNoCellGraphic(1, 1));

    int pos = -1, len = -1;
    g->GetMarker(2, 2, pos, len);
    // For a cell without a marker GetMarker still writes its outputs: the -1 set above becomes 0.
    EXPECT_EQ(pos, 0);
    g->AddMarker(2, 2, 3, 4);
    g->GetMarker(2, 2, pos, len);
    EXPECT_EQ(pos, 3);
    EXPECT_EQ(len, 4);
    // Unlike RemoveComment above, this is expected to bring the cell back to ctEmpty.
    g->RemoveAllMarkers();
    EXPECT_EQ(g->GetCellGraphicType(2, 2), ctEmpty);

    // A balloon on a picture cell is refused; on a radio button it leaves the group alone.
    TOwned<TPicture> picture(New<TPicture>());
    g->AddPicture(0, 0, picture.get(), false, noStretch, 0, haLeft, vaTop);
    g->AddBalloon(0, 0, L"t", L"x", biInfo);
    String t, x;
    TBalloonIcon icon = biNone;
    EXPECT_FALSE(g->IsBalloon(0, 0, t, x, icon));
    // A radio button group and a balloon can live in the same cell. The checks below hold the
    // group fixed while the balloon is added and then removed.
    g->AddRadioButtonGroup(0, 1, rgRow, false);
    g->AddBalloon(0, 1, L"t", L"x", biInfo);
    EXPECT_TRUE(g->IsBalloon(0, 1, t, x, icon));
    EXPECT_TRUE(g->HasRadioButtonGroup(0, 1, rgRow));
    g->RemoveBalloon(0, 1);
    EXPECT_FALSE(g->IsBalloon(0, 1, t, x, icon));
    EXPECT_TRUE(g->HasRadioButtonGroup(0, 1, rgRow));

    // Rotation takes over a check box, releasing its balloon.
    g->AddCheckBox(2, 0, true, false);
    g->AddBalloon(2, 0, L"t", L"x", biInfo);
    g->SetRotated(2, 0, 90);
    int angle = 0;
    EXPECT_TRUE(g->IsRotated(2, 0, angle));
    EXPECT_EQ(angle, 90);
    // The type alone would not show a leftover, so the bitmap field is checked as well: a rotated
    // cell must not keep an object there.
    EXPECT_EQ(g->GetCellGraphic(2, 0)->GetCellBitmap(), nullptr);
    // Asked about a cell without an expander, GetExpandHeight answers the default row height, so
    // callers get a usable height for any kind.
    EXPECT_EQ(g->GetExpandHeight(2, 0, true), g->GetDefaultRowHeight());
}

TEST(CellGraphics, DataImagesAndTheRowCheckBox)
{
    // Eleven rows leave ten to select once row 0 is a header.
    TFilledGrid<> g(3, 11);
    TOwned<TImageList> images(New<TImageList>(nullptr));
    g->AddDataImage(1, 1, 3, haLeft, vaTop);
    EXPECT_EQ(g->GetCells(1, 1), CellName(1, 1));
    g->SetCells(1, 2, L"");
    g->AddDataImage(1, 2, 3, haLeft, vaTop);
    EXPECT_EQ(g->GetCellGraphicType(1, 2), ctEmpty) << "no image list";
    g->SetGridImages(images.get());
    g->AddDataImage(1, 2, 3, haLeft, vaTop);
    // A data image keeps its index as the cell's text, so adding one overwrites the text and
    // removing it empties the cell. The text that was there before does not come back.
    EXPECT_EQ(g->GetCells(1, 2), L"3");
    g->RemoveDataImage(1, 2);
    EXPECT_EQ(g->GetCells(1, 2), L"");

    g->SetFixedRows(1);
    g->GetMouseActions()->SetHotmailRowSelect(true);
    EXPECT_EQ(g->GetCellGraphicType(0, 0), ctRowCheckBox);
    g->SetRowSelect(3, true);
    // The header box has three states. With row 3 of ten selected it is mixed, shown by an angle
    // of 1 with the boolean off; with all ten selected the angle is 0 and the boolean on. Rows use
    // the boolean alone.
    EXPECT_EQ(g->GetCellGraphic(0, 0)->GetCellAngle(), 1);
    EXPECT_FALSE(g->GetCellGraphic(0, 0)->GetCellBoolean());
    EXPECT_TRUE(g->GetCellGraphic(0, 3)->GetCellBoolean());
    // The loop starts at 1 because row 0 is the header. Row 3 is already selected, and selecting
    // it again must not upset the state.
    for (int r = 1; r < 11; ++r)
        g->SetRowSelect(r, true);
    EXPECT_EQ(g->GetCellGraphic(0, 0)->GetCellAngle(), 0);
    EXPECT_TRUE(g->GetCellGraphic(0, 0)->GetCellBoolean());
    // The shared box is let go of, never freed, by a removal.
    TCellGraphic* shared = g->GetCellGraphic(0, 4);
    // The call reports success although this cell has no graphic of its own, only the box shown
    // for the column.
    EXPECT_TRUE(g->RemoveCellGraphic(0, 4));
    // Rows 4 and 5 answer with the same record, so freeing it for one row would leave the others
    // with a dead pointer.
    EXPECT_EQ(g->GetCellGraphic(0, 5), shared);
}

TEST(CellGraphics, Measurement)
{
    TShownGrid<> g(3, 3);
    TSize size(-1, -1);
    g->MeasureCellGraphic(g->GetCanvas(), 1, 1, size, 1.0, 0);
    // A cell without graphic gets a size of 0 x 0 written over the -1, so callers can add the
    // result to a text width without asking first.
    EXPECT_EQ(size, TSize(0, 0));
    g->AddCheckBox(1, 1, true, false);
    g->CellGraphicSize(1, 1, size);
    // The size is taken from the control look and not written as a number, because it follows the
    // look in use.
    EXPECT_EQ(size, TSize(g->GetControlLook()->GetCheckSize(), g->GetControlLook()->GetCheckSize()));
    g->MeasureCellGraphic(g->GetCanvas(), 1, 1, size, 0, 0);
    EXPECT_EQ(size, TSize(0, 0)) << "a scale of 0";
    g->AddRating(1, 2, 5, 0, 0);
    g->CellGraphicSize(1, 2, size);
    // A rating takes 18 pixels for each step of its maximum: 5 x 18 = 90 here, and 4 x 18 = 72 in
    // the table further down.
    EXPECT_EQ(size, TSize(90, 16));
    g->AddButton(2, 1, 30, 12, L"b", haLeft, vaTop);
    g->CellGraphicSize(2, 1, size);
    EXPECT_EQ(size, TSize(30, 0)) << "beside nothing: no height above the text";
    g->AddExpand(2, 2, 40);
    TRect r;
    g->GetExpandButtonRect(2, 2, r);
    const TRect cell = g->CellRect(2, 2);
    // The button is a square of 11 pixels, 2 away from the cell's top and right edges: 13 - 2 = 11
    // both ways.
    EXPECT_EQ(r, TRect(cell.right - 13, cell.top + 2, cell.right - 2, cell.top + 13));
    g->GetExpandButtonRect(1, 1, r);
    // Cell (1, 1) holds a check box and no expander, so the rectangle of the previous call has to
    // be overwritten with an empty one.
    EXPECT_TRUE(r.IsEmpty());
}

namespace {

// A drawn object of a fixed size; 0 in a dimension asks for the cell's.
struct TSizedObject : TInterfacedPersistent {
    TSize size;
    TSizedObject(int w, int h) : size(w, h) {}
    TSize GetCellSize() const override { return size; }
};

} // namespace

// The room each kind asks for beside its text on screen, and what the print
// renderer reserves for it on paper (cell (1, 1) holds text unless a row
// empties it).
TEST(CellGraphics, MeasuredSizesByKindOnScreenAndOnPaper)
{
    // A shown grid is used because the expected sizes rest on its canvas and on real cell sizes.
    // They are worked out before the table, since its rows take these values when it is built.
    TShownGrid<> g(3, 3);
    TOwned<TBitmap> bitmap(New<TBitmap>(20, 10));
    TOwned<TIcon> icon(New<TIcon>());
    icon->LoadFromFile(testing_support::SourceDir() + L"\\tests\\fixtures\\vcl\\two-sizes.ico");
    TOwned<TImageList> images(New<TImageList>(nullptr, 16, 14));
    TOwned<TPicture> picture(New<TPicture>());
    picture->SetBitmap(bitmap.get());
    // Both objects live on the stack and are passed by address, which works only because a cell
    // never frees an interfaced object it was given.
    TSizedObject flat(0, 5), sized(7, 5);
    TStringList options;
    options.Add(L"one");
    options.Add(L"three");
    options.Add(L"x");
    g->SetGridImages(images.get());
    // The two offsets differ, so a mix-up of the directions would show in the stretched size
    // below.
    g->SetXYOffset(TPoint(2, 3));

    TCanvas* canvas = g->GetCanvas();
    // The canvas may still hold another font, and each text size below must come from the same one
    // the grid measures with.
    canvas->GetFont()->Assign(g->GetFont());
    const int line = canvas->TextHeight(L"gh");
    int across = 0, widest = 12;
    for (int i = 0; i < options.Count(); ++i) {
        // Each option takes its text and 12 pixels more. With texts 20, 28 and 6 wide, the options
        // need 32 + 40 + 18 = 90 side by side, but 40 when stacked. Starting widest at 12 also
        // covers a group without options.
        across += canvas->TextWidth(options.Get(i)) + 12;
        widest = std::max(widest, canvas->TextWidth(options.Get(i)) + 12);
    }
    const int captionWide = canvas->TextWidth(L"Caption") + 8;
    const TPoint cell = g->CellSize(1, 1);
    const int check = g->GetControlLook()->GetCheckSize();
    const int radio = g->GetControlLook()->GetRadioSize();
    const int ih = icon->GetHeight(), iw = icon->GetWidth();
    // Room for a stretched picture: the cell less the text offsets (2 x 2
    // across, 2 x 3 down) and one pixel.
    const TSize stretched(cell.x - 4 - 1, cell.y - 6 - 1);

    struct SizeCase {
        const char* name;
        bool text;
        std::function<void(TAdvStringGrid*)> add;
        TSize screen, paper;
    };
    // The screen size is the room needed beside the text, so it changes with the alignment: the
    // same 20 x 10 bitmap asks for nothing over text, its width before text and its height under
    // text. On paper it stays 20 x 10. Stacked radio options add 3 pixels a line and at least 16
    // in all on screen only: with a line of 13, 48 on screen and 39 on paper.
    const SizeCase cases[] = {
        {"bitmap over text", true, [&](auto* x) { x->AddBitmap(1, 1, bitmap.get(), false, haLeft, vaTop); },
         {0, 0}, {20, 10}},
        {"bitmap alone", false, [&](auto* x) { x->AddBitmap(1, 1, bitmap.get(), false, haLeft, vaTop); },
         {20, 10}, {20, 10}},
        {"bitmap before text", true, [&](auto* x) { x->AddBitmap(1, 1, bitmap.get(), false, haBeforeText, vaTop); },
         {20, 0}, {20, 10}},
        {"bitmap under text", true, [&](auto* x) { x->AddBitmap(1, 1, bitmap.get(), false, haRight, vaUnderText); },
         {0, 10}, {20, 10}},
        {"bitmap filling the cell", true, [&](auto* x) { x->AddBitmap(1, 1, bitmap.get(), false, haFull, vaFull); },
         {cell.x, cell.y}, {20, 10}},
        {"icon over text", true, [&](auto* x) { x->AddIcon(1, 1, icon.get(), haLeft, vaTop); }, {0, ih}, {iw, ih}},
        {"icon after text", true, [&](auto* x) { x->AddIcon(1, 1, icon.get(), haAfterText, vaTop); },
         {iw, ih}, {iw, ih}},
        {"image over text", true, [](auto* x) { x->AddImageIdx(1, 1, 0, haLeft, vaTop); }, {0, 0}, {0, 14}},
        {"image above text", true, [](auto* x) { x->AddImageIdx(1, 1, 0, haLeft, vaAboveText); }, {0, 14}, {0, 14}},
        {"data image", true, [](auto* x) { x->AddDataImage(1, 1, 0, haLeft, vaTop); }, {0, 0}, {16, 14}},
        {"check box", true, [](auto* x) { x->AddCheckBox(1, 1, true, false); }, {check, check}, {check, check}},
        {"radio button", true, [](auto* x) { x->AddRadioButton(1, 1, true); }, {radio, radio}, {radio, radio}},
        {"radio across", true, [&](auto* x) { x->AddRadio(1, 1, 1, 0, &options); }, {across, line}, {across, line}},
        {"radio down", true, [&](auto* x) { x->AddRadio(1, 1, 0, 0, &options); },
         {widest, std::max(16, (line + 3) * 3)}, {widest, line * 3}},
        {"radio of no options", true, [](auto* x) { x->CreateRadio(1, 1, 0, 0); }, {12, 16}, {12, 0}},
        {"strip across", true,
         [](auto* x) {
             // The third argument gives the direction: 0 sets the images side by side, so three of
             // 16 x 14 need 48 x 14. The row after this one passes 1 and gets 16 x 42.
             x->AddMultiImage(1, 1, 0, haLeft, vaTop);
             for (int i = 0; i < 3; ++i)
                 x->GetMultiImageList(1, 1)->Add(i);
         },
         {48, 14}, {48, 14}},
        {"strip down", true,
         [](auto* x) {
             // The strip starts without images, so its size comes wholly from the three added
             // through its list.
             x->AddMultiImage(1, 1, 1, haLeft, vaTop);
             for (int i = 0; i < 3; ++i)
                 x->GetMultiImageList(1, 1)->Add(i);
         },
         {16, 42}, {16, 42}},
        {"picture at its size", true,
         [&](auto* x) { x->AddPicture(1, 1, picture.get(), false, noStretch, 0, haLeft, vaTop); }, {20, 10}, {20, 10}},
        {"picture stretched", true,
         [&](auto* x) { x->AddPicture(1, 1, picture.get(), false, Stretch, 0, haLeft, vaTop); }, stretched, {61, 30}},
        {"button beside text", true, [](auto* x) { x->AddButton(1, 1, 30, 12, L"Caption", haBeforeText, vaTop); },
         {30, 12}, {30, 12}},
        {"button centred over text", true, [](auto* x) { x->AddButton(1, 1, 30, 12, L"Caption", haCenter, vaTop); },
         {0, 0}, {30, 12}},
        {"button under text", true, [](auto* x) { x->AddButton(1, 1, 30, 12, L"Caption", haLeft, vaUnderText); },
         {0, 12}, {30, 12}},
        {"button across a cell with text", true,
         [](auto* x) { x->AddButton(1, 1, 30, 12, L"Caption", haFull, vaTop); }, {cell.x, 0}, {30, 12}},
        {"button across a cell without text", false,
         [](auto* x) { x->AddButton(1, 1, 30, 12, L"Caption", haFull, vaFull); }, {captionWide, 12}, {30, 12}},
        {"button of no caption across a cell without text", false,
         [](auto* x) { x->AddButton(1, 1, 30, 12, L"", haFull, vaFull); }, {cell.x, cell.y}, {30, 12}},
        {"pie", true, [](auto* x) { x->AddProgressPie(1, 1, 0xFF, 30); }, {20, 20}, {20, 20}},
        {"progress", true, [](auto* x) { x->AddProgress(1, 1, 0xFF, 0xFF00); }, {0, 0}, {cell.x, cell.y}},
        {"drawn object of its own size", true, [&](auto* x) { x->AddInterfacedCell(1, 1, &sized); }, {7, 5}, {7, 5}},
        {"drawn object of no width", true, [&](auto* x) { x->AddInterfacedCell(1, 1, &flat); },
         {cell.x, cell.y}, {cell.x, 5}},
        {"shape", true, [](auto* x) { x->AddShape(1, 1, csCircle, 0, 0, haLeft, vaTop); },
         {g->GetDefaultRowHeight() - 4, g->GetDefaultRowHeight() - 4}, {cell.y - 6, cell.y - 6}},
        {"rating", true, [](auto* x) { x->AddRating(1, 1, 4, 0, 0); }, {72, 16}, {0, 0}},
        {"node", true, [](auto* x) { x->CreateCellGraphic(1, 1)->SetCellType(ctNode); }, {0, 0}, {20, 20}},
    };
    for (const SizeCase& c : cases) {
        SCOPED_TRACE(c.name);
        g->RemoveCellGraphic(1, 1);
        // The text is written after the old graphic is gone and before the new one is added. A
        // data image stores its index as the text, so writing the text later would destroy the
        // index, and not writing it on each pass would leave the index to the next row.
        g->SetCells(1, 1, c.text ? L"text" : L"");
        c.add(g.grid);
        TSize size(-1, -1);
        canvas->GetFont()->Assign(g->GetFont());
        g->MeasureCellGraphic(canvas, 1, 1, size, 1.0, 0);
        EXPECT_EQ(size, c.screen) << "on screen";
        // The font is set again so that the paper size does not depend on what the screen
        // measurement left in the canvas.
        canvas->GetFont()->Assign(g->GetFont());
        // Cell width and height are passed as fractions and rounded to the nearest pixel: the
        // stretched picture gets 61 from 61.4 and 30 from 29.5. The two values rule out both
        // cutting off and rounding up.
        g->MeasurePrintCellGraphic(1, 1, size, 61.4, 29.5);
        EXPECT_EQ(size, c.paper) << "on paper";
    }
}

// While column 0 shows the row check box, a cell there may still hold a
// graphic of its own: replacing or removing "the" graphic must free that
// one, not drop it from the cell and keep it alive.
TEST(CellGraphics, ACellUnderTheRowCheckBoxFreesItsOwnGraphic)
{
    // Both acts run while the row check box covers the cell; left is what must be found there once
    // the box is off again.
    struct OwnCase {
        const char* name;
        std::function<void(TAdvStringGrid*)> act;
        TCellType left; // the cell's own kind once the row check box is off
    };
    const OwnCase cases[] = {
        {"removed", [](auto* x) { EXPECT_TRUE(x->RemoveCellGraphic(0, 2)); }, ctEmpty},
        {"replaced", [](auto* x) { x->AddShape(0, 2, csCircle, 0, 0, haLeft, vaTop); }, ctShape},
    };
    for (const OwnCase& c : cases) {
        SCOPED_TRACE(c.name);
        TFilledGrid<> g(3, 5);
        // The bitmap goes in before the row check box is switched on. From then on GetCellGraphic
        // answers with the shared box, so the cell's own graphic can be followed only by this
        // handle.
        const HBITMAP own = RealHandle(g->CreateBitmap(0, 2, false, haLeft, vaTop));
        g->GetMouseActions()->SetHotmailRowSelect(true);
        TCellGraphic* shared = g->GetCellGraphic(0, 2);
        c.act(g.grid);
        EXPECT_FALSE(HandleAlive(own));
        EXPECT_EQ(g->GetCellGraphic(0, 3), shared) << "the shared box stays";
        // Switching the box off uncovers what the cell itself holds, which shows that the act
        // reached the cell's own graphic and not the shared box.
        g->GetMouseActions()->SetHotmailRowSelect(false);
        EXPECT_EQ(g->GetCellGraphicType(0, 2), c.left);
    }
}

// A graphic at a free place in its cell, read by displayed column, and the
// header cells that carry the sort arrow.
TEST(CellGraphics, PlacedGraphicsAndSortIndicators)
{
    TShownGrid<> g(5, 4);
    g->HideColumn(1);
    struct PlaceCase {
        const char* name;
        TCellHAlign ha;
        TCellVAlign va;
        bool graphic;
        int dx, dy, w, h; // from the cell's left and top; -1: the cell's edge
    };
    const PlaceCase places[] = {
        {"placed", haLeft, vaTop, true, 5, 3, 10, 8},
        {"full height", haLeft, vaFull, true, 5, 0, 10, -1},
        {"full width", haFull, vaTop, true, 0, 3, -1, 8},
        {"no graphic", haLeft, vaTop, false, 0, 0, 0, 0},
    };
    for (const PlaceCase& p : places) {
        SCOPED_TRACE(p.name);
        // Graphics are stored by real column, 3 here, while GetCellGraphicRect below takes
        // displayed column 2. Both name the same cell because column 1 is hidden.
        g->RemoveCellGraphic(3, 2);
        if (p.graphic) {
            TCellGraphic* graphic = g->CreateCellGraphic(3, 2); // real column 3, shown as column 2
            graphic->SetCellHAlign(p.ha);
            graphic->SetCellVAlign(p.va);
            // Two numbers are packed into each field, the horizontal one in the low 16 bits and
            // the vertical one above it. 5 + (3 << 16) = 196613 means 5 across and 3 down, and the
            // index below holds 10 wide and 8 high in the same way.
            graphic->SetCellValue(5 + (3 << 16));
            graphic->SetCellIndex(10 + (8 << 16));
        }
        TRect r(-1, -1, -1, -1);
        g->GetCellGraphicRect(2, 2, r);
        const TRect cell = g->CellRect(2, 2);
        // A full alignment ignores the stored place and size in its direction only. At full height
        // the rectangle keeps left + 5 and left + 15 but runs from the cell's top to its bottom.
        // Without a graphic an empty rectangle must replace the -1 values.
        const TRect expected = p.graphic ? TRect(cell.left + p.dx, cell.top + p.dy,
                                                 p.w < 0 ? cell.right : cell.left + p.dx + p.w,
                                                 p.h < 0 ? cell.bottom : cell.top + p.dy + p.h)
                                         : TRect();
        EXPECT_EQ(r, expected);
    }

    TFilledGrid<> s(4, 4);
    s->SetFixedRows(2);
    s->MergeCells(1, 0, 1, 2); // a header two rows high
    // The sort row is the second header row, which the merged cell with its base at (1, 0) also
    // covers. That base is expected to carry the arrow for column 1 although it lies in row 0.
    s->GetSortSettings()->SetRow(1);
    struct SortCase {
        bool show;
        int rows, col, row;
        bool indicator;
    };
    // Two of the rows are headers, so four rows leave two to sort and three rows leave one.
    const SortCase sorts[] = {
        {true, 4, 2, 1, true},   // the sort row
        {true, 4, 2, 0, false},  // another header row
        {true, 4, 1, 0, true},   // a block's base reaching down to the sort row
        {false, 4, 2, 1, false}, // not shown
        {true, 3, 2, 1, false},  // one normal row: nothing to sort
    };
    for (const SortCase& c : sorts) {
        // The grid is shared by the cases, so both settings are written on each pass and none is
        // inherited from the case before.
        s->GetSortSettings()->SetShow(c.show);
        s->SetRowCount(c.rows);
        EXPECT_EQ(s->HasSortIndicator(c.col, c.row), c.indicator)
            << c.col << "," << c.row << " of " << c.rows << " rows, show " << c.show;
    }
}

// Button texts and presses are addressed by displayed column; a strip's
// own list repaints the cell it was made for; progress bars right-align
// their cell only while numbers do.
TEST(CellGraphics, DisplayedColumnsRepaintsAndProgressAlignment)
{
    TShownGrid<> g(5, 4);
    g->HideColumn(1);
    g->AddButton(3, 1, 30, 12, L"Go", haLeft, vaTop); // real column 3, shown as 2
    EXPECT_EQ(g->GetButtonText(2, 1), L"Go");
    g->SetButtonText(2, 1, L"Stop");
    g->PushButton(2, 1, true);
    // The change made through displayed column 2 is read back through real column 3, since
    // GetCellGraphic takes real columns. Had the setters used the number as a real column, this
    // record would still say Go.
    EXPECT_EQ(g->GetCellGraphic(3, 1)->GetCellText(), L"Stop");
    EXPECT_TRUE(g->GetCellGraphic(3, 1)->GetCellBoolean());
    EXPECT_EQ(g->GetButtonText(3, 1), L"") << "shown column 3 is real column 4, without graphic";

    TOwned<TImageList> images(New<TImageList>(nullptr));
    g->SetGridImages(images.get());
    g->AddMultiImage(4, 2, 0, haLeft, vaTop); // shown as column 3
    const HWND wnd = g->GetHandle();
    // Pending painting is done and the rest of the update region cleared, so that what is dirty
    // after the next Add was caused by it.
    UpdateWindow(wnd);
    ValidateRect(wnd, nullptr);
    g->GetMultiImageList(4, 2)->Add(0);
    RECT dirty{};
    RECT both{};
    const TRect cell = g->CellRect(3, 2);
    const RECT cellRect{cell.left, cell.top, cell.right, cell.bottom};
    // GetUpdateRect gives the rectangle around the whole dirty region, which may be larger than
    // one cell, so an overlap with the cell is all that is asked. The cell is looked up by
    // displayed column 3, the strip having been added at real column 4.
    EXPECT_TRUE(GetUpdateRect(wnd, &dirty, FALSE) && IntersectRect(&both, &dirty, &cellRect))
        << "the strip's cell is repainted";
    UpdateWindow(wnd);

    using Adder = std::function<void(TAdvStringGrid*, int, int)>;
    // The last field tells whether the kind follows number alignment; the advanced bar does not.
    const struct {
        const char* name;
        Adder add;
        bool aligns;
    } bars[] = {
        {"progress", [](auto* x, int c, int r) { x->AddProgress(c, r, 0xFF, 0xFF00); }, true},
        {"with text colours", [](auto* x, int c, int r) { x->AddProgressEx(c, r, 0xFF, 0, 0xFF00, 0); }, true},
        {"formatted", [](auto* x, int c, int r) { x->AddProgressFormatted(c, r, 0xFF, 0, 0xFF00, 0, L"%d", 0, 9); },
         true},
        {"advanced", [](auto* x, int c, int r) { x->AddAdvProgress(c, r, 0, 100); }, false},
    };
    for (const auto& b : bars)
        for (const bool numbers : {false, true}) {
            SCOPED_TRACE(testing::Message() << b.name << (numbers ? " with" : " without") << " number alignment");
            TFilledGrid<> f(3, 3);
            f->SetAutoNumAlign(numbers);
            b.add(f.grid, 1, 1);
            // Right alignment needs both the grid's setting and a kind that follows it. Of the
            // eight combinations three give taRightJustify; the advanced bar stays left even with
            // the setting on.
            EXPECT_EQ(f->GetCellTextAlignment(1, 1), numbers && b.aligns ? taRightJustify : taLeftJustify);
        }
}
