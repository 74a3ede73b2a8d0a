// The update lock counted in real WM_PAINT messages, the validation of an
// edit when it ends, the grid timer's work, and column scaling on resize.
#include "AdvGrid.h"
#include "DataGridSupport.h"
#include "TestSupport.h"
#include <gtest/gtest.h>

using namespace datagrid_test;
using testing_support::PumpMessages;

namespace {

// Counts the paint messages that reach the grid and the paints it does.
struct TCountingGrid : TAdvStringGrid {
    using TAdvStringGrid::TAdvStringGrid;
    // Can be higher than paints: while StartUpdate holds the lock, paint messages still arrive but
    // the grid does not paint.
    int paintMessages = 0;
    int paints = 0;
    void WndProc(TMessage& Message) override
    {
        // Counted before the inherited procedure runs, so a message counts whether or not it leads
        // to a Paint.
        if (Message.Msg == WM_PAINT)
            ++paintMessages;
        TAdvStringGrid::WndProc(Message);
    }
    void Paint() override
    {
        ++paints;
        TAdvStringGrid::Paint();
    }
};

struct UpdateLock : testing::Test {
    TShownGrid<TCountingGrid> g{4, 30};
    // Lets outstanding paints finish before the counters go to 0, so that the first paints of a
    // new window are not counted in a test.
    void Settle()
    {
        PumpMessages();
        g->paintMessages = 0;
        g->paints = 0;
    }
    // Asks for a repaint of everything and lets the messages through.
    void Change()
    {
        g->SetCells(1, 1, L"changed");
        g->Invalidate();
        PumpMessages();
    }
};

} // namespace

TEST_F(UpdateLock, BeginAndEndUpdateNestAndRepaintOnceAtTheEnd)
{
    Settle();
    g->BeginUpdate();
    // The lock is a count: two BeginUpdates need two EndUpdates, and only the last one lets paints
    // through.
    g->BeginUpdate();
    EXPECT_TRUE(g->GetLockUpdate());
    Change();
    Change();
    g->EndUpdate();
    Change();
    EXPECT_EQ(g->paints, 0) << "still locked after the inner EndUpdate";
    g->EndUpdate();
    EXPECT_FALSE(g->GetLockUpdate());
    PumpMessages();
    // Three changes were made under the lock, but they end in one paint message and one paint.
    EXPECT_EQ(g->paintMessages, 1);
    EXPECT_EQ(g->paints, 1);

    // More EndUpdates than BeginUpdates leave the count at 0.
    g->EndUpdate();
    EXPECT_EQ(g->UpdateCount(), 0);
    // Ordinary painting has to work again: one change, one paint.
    Settle();
    Change();
    EXPECT_EQ(g->paints, 1);
}

TEST_F(UpdateLock, AHiddenGridNeverCounts)
{
    g->SetVisible(false);
    // Taking the lock on a hidden grid leaves the count at 0, so nothing is owed when the grid is
    // shown later.
    g->BeginUpdate();
    EXPECT_FALSE(g->GetLockUpdate());
    g->SetLockUpdate(true);
    EXPECT_EQ(g->UpdateCount(), 0);
    g->SetVisible(true);
    g->SetLockUpdate(true);
    // 1 and not 3: the two attempts made while hidden are not made up for.
    EXPECT_EQ(g->UpdateCount(), 1);
    g->SetLockUpdate(false);
    EXPECT_EQ(g->UpdateCount(), 0);
}

TEST_F(UpdateLock, StartUpdateRefusesPaintsAndResetUpdateOwesThem)
{
    Settle();
    g->StartUpdate();
    Change();
    EXPECT_GE(g->paintMessages, 1) << "without WM_SETREDRAW the paint message still comes";
    EXPECT_EQ(g->paints, 0);
    // The number of refused messages is not fixed, so it is kept and compared after another round
    // of pumping.
    const int refused = g->paintMessages;
    PumpMessages();
    EXPECT_EQ(g->paintMessages, refused) << "a refused paint is not asked for again and again";
    // No Invalidate follows here, so the paint checked below comes from ResetUpdate itself.
    g->ResetUpdate();
    PumpMessages();
    EXPECT_EQ(g->paints, 1) << "the area refused meanwhile is painted once the lock is off";
}

// ---------------------------------------------------------------------------

namespace {

struct Validation : testing::Test {
    TShownGrid<> g{4, 6};
    // The values the handler was given, in the order of the calls; empty means it was not asked.
    std::vector<String> validated;
    // Counts OnCellsChanged, which is how a test tells a written value from one that was merely
    // validated.
    int changes = 0;
    void SetUp() override
    {
        g->SetOptions(g->GetOptions() + goEditing);
        g->OnCellsChanged = [this](TObject*, const TRect&) { ++changes; };
        // ValidateCell takes no cell but works on the current one, so this fixes column 2, row 3
        // for the tests below.
        g->GotoCell(2, 3);
    }
};

} // namespace

TEST_F(Validation, WithoutAnOpenEditNothingIsValidated)
{
    g->OnCellValidate = [this](TObject*, int, int, String& v, bool&) { validated.push_back(v); };
    // True although "other" is not stored: with no edit open there is nothing to refuse.
    EXPECT_TRUE(g->ValidateCell(L"other"));
    EXPECT_TRUE(validated.empty());
    EXPECT_EQ(g->GetCells(2, 3), CellName(2, 3));
}

TEST_F(Validation, TheSameTextAsksNoOneUnlessAlwaysValidate)
{
    g->OnCellValidate = [this](TObject*, int, int, String& v, bool&) { validated.push_back(v); };
    g->ShowInplaceEdit();
    EXPECT_TRUE(g->ValidateCell(CellName(2, 3)));
    EXPECT_TRUE(validated.empty());
    EXPECT_EQ(changes, 0);

    g->SetAlwaysValidate(true);
    // Opened again for the second check, because without an open edit ValidateCell asks nobody and
    // the result would prove nothing.
    g->ShowInplaceEdit();
    EXPECT_TRUE(g->ValidateCell(CellName(2, 3)));
    EXPECT_EQ(validated.size(), 1u);
    EXPECT_EQ(changes, 0) << "validated, but nothing changed";
}

TEST_F(Validation, AValidValueIsWrittenMarkedAndAnnounced)
{
    g->OnCellValidate = [this](TObject*, int c, int r, String& v, bool&) {
        // Recorded before the handler changes the value, so the list holds "typed" while the cell
        // ends up with "typed!".
        validated.push_back(IntToStr(c) + L"," + IntToStr(r) + L":" + v);
        v = v + L"!";
    };
    g->ShowInplaceEdit();
    EXPECT_TRUE(g->ValidateCell(L"typed"));
    EXPECT_EQ(validated, (std::vector<String>{L"2,3:typed"}));
    EXPECT_EQ(g->GetCells(2, 3), L"typed!");
    EXPECT_EQ(changes, 1);
    EXPECT_TRUE(g->GetGridModified());
    EXPECT_TRUE(g->GetRowModified(3));
    EXPECT_FALSE(g->IsEditing());
}

TEST_F(Validation, ARefusalGivesTheOldTextBackOrKeepsTheCorrection)
{
    g->SetInvalidEntryTitle(L"Wrong");
    g->SetInvalidEntryText(L"Numbers only");
    bool correct = false;
    g->OnCellValidate = [&](TObject*, int, int, String& v, bool& valid) {
        // Refuses in both rounds. The second round also changes the text, and that decides whether
        // the old text or the handler's comes back.
        valid = false;
        if (correct)
            v = L"42";
    };
    g->ShowInplaceEdit();
    EXPECT_FALSE(g->ValidateCell(L"abc"));
    EXPECT_EQ(g->GetCells(2, 3), CellName(2, 3)) << "the old text is back";
    EXPECT_TRUE(g->IsEditing()) << "the editor is open again";
    EXPECT_TRUE(g->GetEditorMode());
    EXPECT_EQ(changes, 0);

    correct = true;
    // No ShowInplaceEdit is needed before this call, since the refusal above left the editor open.
    EXPECT_FALSE(g->ValidateCell(L"abc"));
    EXPECT_EQ(g->GetCells(2, 3), L"42") << "the corrected text stays for more editing";
    // Cell and editor have to agree, so that the user goes on from the corrected text.
    EXPECT_EQ(g->InplaceEditor()->GetText(), L"42");
    EXPECT_TRUE(g->IsEditing());
}

TEST_F(Validation, AHandlerThatEndsTheEditAgainIsNotValidatedTwice)
{
    int calls = 0;
    g->OnCellValidate = [&](TObject*, int, int, String&, bool&) {
        ++calls;
        // Ends the edit from inside its own validation. This inner call returns true without
        // asking the handler again and without leaving "inner" in the cell.
        EXPECT_TRUE(g->ValidateCell(L"inner"));
    };
    g->ShowInplaceEdit();
    EXPECT_TRUE(g->ValidateCell(L"outer"));
    EXPECT_EQ(calls, 1);
    EXPECT_EQ(g->GetCells(2, 3), L"outer");
}

TEST_F(Validation, AnExceptionFromTheHandlerStillEndsTheValidation)
{
    g->OnCellValidate = [](TObject*, int, int, String&, bool&) { throw Exception(L"handler failed"); };
    g->ShowInplaceEdit();
    EXPECT_THROW(g->ValidateCell(L"x"), Exception);
    // The handler is removed so that the next call can succeed. It would fail if the exception had
    // left the grid marked as validating.
    g->OnCellValidate = nullptr;
    g->ShowInplaceEdit();
    EXPECT_TRUE(g->ValidateCell(L"y")) << "not stuck in validation";
    EXPECT_EQ(g->GetCells(2, 3), L"y");
}

TEST_F(Validation, WideTextIsValidatedWithItsOwnEvent)
{
    int narrow = 0;
    g->OnCellValidate = [&](TObject*, int, int, String&, bool&) { ++narrow; };
    // Refuses one letter, U+0416, and accepts others, so one handler serves both halves of the
    // test.
    g->OnCellValidateWide = [](TObject*, int, int, String& v, bool& valid) { valid = v != L"\u0416"; };
    g->ShowInplaceEdit();
    EXPECT_TRUE(g->ValidateCellWide(L"\u042F"));
    EXPECT_EQ(g->GetCellWideText(2, 3), L"\u042F");
    g->ShowInplaceEdit();
    EXPECT_FALSE(g->ValidateCellWide(L"\u0416"));
    // The refused letter is gone and the text accepted before it is back.
    EXPECT_EQ(g->GetCellWideText(2, 3), L"\u042F");
    // The wide path does not ask the narrow event as well.
    EXPECT_EQ(narrow, 0);
}

// ---------------------------------------------------------------------------

TEST(GridTimer, TheIncrementalSearchTextGoesOnTheFourthTick)
{
    TShownGrid<> g(3, 5);
    g->GetNavigation()->SetAutoGotoIncremental(true);
    g->SetIncrSearchText(L"ab");
    for (int tick = 1; tick <= 3; ++tick) {
        // The ticks are sent directly and the loop does not pump messages. No real timer message
        // can slip in, and the count is exact without waiting.
        SendMessageW(g->GetHandle(), WM_TIMER, 111, 0);
        EXPECT_EQ(g->GetIncrSearchText(), L"ab") << "tick " << tick;
    }
    SendMessageW(g->GetHandle(), WM_TIMER, 111, 0);
    EXPECT_EQ(g->GetIncrSearchText(), L"");
}

TEST(GridTimer, HoveringMakesTheNormalCellUnderTheMouseCurrent)
{
    TShownGrid<> g(5, 10);
    g->SetHovering(true);
    g->FocusCell(1, 1);
    // The test moves the real mouse pointer, so its place is kept and restored at the end.
    POINT saved{};
    GetCursorPos(&saved);
    // Puts the pointer in the middle of a cell and sends one tick. The cell's rectangle is in
    // client coordinates and SetCursorPos wants screen ones, hence the conversion.
    auto hover = [&](int c, int r) {
        const TRect rect = g->TStringGrid::CellRect(c, r);
        POINT p{(rect.left + rect.right) / 2, (rect.top + rect.bottom) / 2};
        ClientToScreen(g->GetHandle(), &p);
        SetCursorPos(p.x, p.y);
        SendMessageW(g->GetHandle(), WM_TIMER, 111, 0);
    };
    hover(3, 4);
    EXPECT_EQ(g->GetCol(), 3);
    EXPECT_EQ(g->GetRow(), 4);
    // Column 0 and row 0 are fixed, so neither move may change the current cell.
    hover(0, 2);
    hover(2, 0);
    EXPECT_EQ(g->GetCol(), 3) << "fixed cells are not taken";
    EXPECT_EQ(g->GetRow(), 4);
    SetCursorPos(saved.x, saved.y);
}

TEST(GridResize, ColumnsFollowTheGridsWidthFromTheirRememberedSizes)
{
    TShownGrid<> g(4, 5);
    g->SetBorderStyle(bsSingle);
    for (int c = 0; c < 4; ++c)
        g->SetColWidths(c, 50 + c);
    // Remembers the widths 50 to 53 as the base for scaling, so it has to come after they are set
    // and before the resize. They differ so that a mixed-up column would show.
    g->InitOrigColSizes();
    const int oldWidth = g->GetWidth();
    g->GetColumnSize()->SetSynchWithGrid(true);
    g->SetBounds(0, 0, oldWidth * 2 - 2, 300);
    RECT client{};
    GetClientRect(g->GetHandle(), &client);
    // The factor is taken from the new client width plus 2 and the old full width. Results are
    // cut, not rounded: with a factor of 1.995 a width of 50 would give 99.75 and so 99.
    const double factor = (client.right + 2) / double(oldWidth);
    for (int c = 0; c < 4; ++c)
        EXPECT_EQ(g->GetColWidths(c), static_cast<int>((50 + c) * factor)) << "column " << c;
}

TEST(GridResize, AStretchedColumnFillsTheClientWidth)
{
    TShownGrid<> g(4, 5);
    for (int c = 0; c < 4; ++c)
        g->SetColWidths(c, 60);
    // Where the last column ends on screen.
    auto filled = [&] { return g->CellRect(3, 1).right; };
    // The column is named before stretching is turned on, so the first stretch already goes to
    // column 2.
    g->GetColumnSize()->SetStretchColumn(2);
    g->GetColumnSize()->SetStretch(true);
    EXPECT_EQ(filled(), g->GetClientWidth());
    EXPECT_EQ(g->GetColWidths(1), 60);
    EXPECT_GT(g->GetColWidths(2), 60);

    // Growing the grid widens the same column again.
    const int before = g->GetColWidths(2);
    g->SetBounds(0, 0, g->GetWidth() + 50, g->GetHeight());
    // The whole 50 pixels go to the stretched column; the others get no share.
    EXPECT_EQ(g->GetColWidths(2), before + 50);
    EXPECT_EQ(filled(), g->GetClientWidth());
}
