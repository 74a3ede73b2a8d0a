// The grid's window procedure through real messages: the wheel with its own
// row step, Ctrl+wheel zoom, the parent's veto and mouse-over activation,
// middle-button panning, the registered editor messages and the balloon
// tooltip.
#include "AdvGrid.h"
#include "AdvGridEditors.h"
#include "DataGridSupport.h"
#include "Forms.h"
#include "StdCtrls.h"
#include "ExtCtrls.h"
#include "asgdd.h"
#include "TestSupport.h"
#include "GdiHandles.h"
#include "ForeignSenders.h"
#include "OwnMessages.h"
#include <gtest/gtest.h>
#include <algorithm>

using namespace datagrid_test;

namespace {

// A form that answers the grid's question to its parent about the wheel.
struct TVetoForm : TForm {
    using TForm::TForm;
    // What the grid gets back when it asks: 0 leaves the wheel to the grid, 1 takes it away.
    LRESULT answer = 0;
    // Shows that the grid did ask, and how often.
    int asked = 0;
    void WndProc(TMessage& Message) override
    {
        // Answered here without the inherited procedure, so that the result is exactly the one the
        // test chose.
        if (Message.Msg == 0xB043) {
            ++asked;
            Message.Result = answer;
            return;
        }
        TForm::WndProc(Message);
    }
};

// A grid that keeps the distance each wheel message was confirmed with.
struct TWheelGrid : TAdvStringGrid {
    using TAdvStringGrid::TAdvStringGrid;
    // One entry for each confirmed message. A test that compares the whole list empties it first
    // if it turns the wheel more than once.
    std::vector<int> deltas;
    bool ConfirmMessageHandled(int Delta, bool& Handled) override
    {
        deltas.push_back(Delta);
        // The inherited answer is passed on, so recording does not change how the grid treats the
        // message.
        return TAdvStringGrid::ConfirmMessageHandled(Delta, Handled);
    }
};

struct Wheel : testing::Test {
    // Has to stay the first member: the two pointers below are taken from it, and members are
    // initialised in the order of their declaration.
    TShownGrid<TWheelGrid, TVetoForm> shown{5, 40};
    TVetoForm* form = shown.form;
    TWheelGrid* grid = shown.grid;
    void SetUp() override
    {
        // A fixed step makes the results independent of the system's wheel setting. The start in
        // row 5 leaves room in both directions.
        grid->GetMouseActions()->SetWheelIncrement(1);
        grid->FocusCell(1, 5);
    }

    // Notches towards the user are positive here: they move down the grid.
    void Turn(int notches, WPARAM keys = 0, POINT at = {-1, -1})
    {
        // The wheel message carries screen coordinates, hence the window's rectangle on the
        // screen.
        RECT r{};
        GetWindowRect(grid->GetHandle(), &r);
        // A negative x means no point was given; a spot well inside the grid is used then.
        if (at.x < 0)
            at = {r.left + 60, r.top + 60};
        // Windows counts turns away from the user as positive, so the sign is reversed: Turn(1)
        // sends -120 and Turn(-5) sends 600 in one message. The keys go into the low word.
        SendMessageW(grid->GetHandle(), WM_MOUSEWHEEL, MAKEWPARAM(keys, static_cast<WORD>(-WHEEL_DELTA * notches)),
                     MAKELPARAM(at.x, at.y));
    }
};

} // namespace

TEST_F(Wheel, EachNotchMovesTheCurrentRowByTheIncrementAndStopsAtTheEnd)
{
    Turn(1);
    EXPECT_EQ(grid->GetRow(), 6);
    Turn(-1);
    Turn(-1);
    // From 6 the two notches up lead through 5 to 4.
    EXPECT_EQ(grid->GetRow(), 4);
    grid->GetMouseActions()->SetWheelIncrement(3);
    Turn(1);
    // 4 and a step of 3 make 7.
    EXPECT_EQ(grid->GetRow(), 7);

    grid->GetMouseActions()->SetWheelIncrement(1);
    // Row 39 is the last of the 40 rows, so the step has nowhere to go.
    grid->FocusCell(1, 39);
    Turn(1);
    EXPECT_EQ(grid->GetRow(), 39);
    grid->FocusCell(1, 1);
    Turn(-1);
    EXPECT_EQ(grid->GetRow(), 1) << "never into the fixed rows";
}

TEST_F(Wheel, WithoutAnIncrementTheSystemsLinesPerNotchApply)
{
    grid->GetMouseActions()->SetWheelIncrement(0);
    Turn(1);
    // The grid reports the system's number itself, so the test holds on machines with other mouse
    // settings.
    EXPECT_EQ(grid->GetRow(), 5 + grid->GetWheelScrollLines());
}

TEST_F(Wheel, ScrollingMovesTheViewAndKeepsTheCurrentRow)
{
    grid->GetMouseActions()->SetWheelAction(waScroll);
    Turn(1);
    Turn(1);
    // The view starts at row 1, the first row below the fixed one, and each notch moves it by one:
    // 1, 2, 3.
    EXPECT_EQ(grid->GetTopRow(), 3);
    EXPECT_EQ(grid->GetRow(), 5);
    Turn(-5);
    EXPECT_EQ(grid->GetTopRow(), 2) << "a message is one step of the increment, whatever its delta";
    Turn(-1);
    Turn(-1);
    // The first of these notches goes from 2 to 1; the second changes nothing.
    EXPECT_EQ(grid->GetTopRow(), 1) << "never above the fixed rows";
}

TEST_F(Wheel, ARefusedRowIsSteppedOver)
{
    // Row 6 is the target of one notch from row 5. As it is refused, the same step is taken once
    // more, to 7.
    grid->OnSelectCell = [](TObject*, int, int r, bool& can) { can = r != 6; };
    Turn(1);
    EXPECT_EQ(grid->GetRow(), 7);
}

// Rows 1 .. 39 are normal rows; a notch down is +1.
TEST_F(Wheel, ARefusedTargetIsPushedOnByTheSameShortfallThenHalfway)
{
    struct Case {
        int start, increment, notches;
        // Rows that OnSelectCell turns down. In the third case 34 and 38 are refused and the next
        // step, 42, is outside the grid. Half of the distance from 30 is 6, which gives row 36.
        std::vector<int> refused;
        // In the last case the halfway row 36 is refused too, so the row stays at 30, while delta
        // is still the 4 that was asked for.
        int row, delta;
    };
    const Case cases[] = {
        {1, 3, 1, {4}, 7, 3},             // past the refused row by a whole step
        {5, 1, 1, {6}, 7, 1},
        {30, 4, 1, {34, 38}, 36, 4},      // the target left the grid at 42: half of 12
        {33, 3, 1, {36, 39}, 37, 3},      // half of 9 is 4.5, which goes to the even 4
        {30, 4, 1, {34, 35, 36, 37, 38, 39}, 30, 4}, // nowhere to go: the row stays
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.start);
        grid->GetMouseActions()->SetWheelIncrement(c.increment);
        // Taken off before FocusCell, so that the refusals of the case before cannot keep the grid
        // from the new start row.
        grid->OnSelectCell = nullptr;
        grid->FocusCell(1, c.start);
        // All cases share one grid, so the distance from the case before, and anything from
        // placing the cell, is dropped.
        grid->deltas.clear();
        grid->OnSelectCell = [&c](TObject*, int, int r, bool& can) {
            can = std::find(c.refused.begin(), c.refused.end(), r) == c.refused.end();
        };
        Turn(c.notches);
        EXPECT_EQ(grid->GetRow(), c.row);
        // One entry also means one confirmation for the message, however many rows were tried.
        EXPECT_EQ(grid->deltas, std::vector<int>{c.delta}) << "the distance asked for, not the one moved";
    }
}

TEST_F(Wheel, UpwardsHalfwayTheViewRisesOneMoreRow)
{
    grid->GetMouseActions()->SetWheelIncrement(3);
    grid->FocusCell(1, 9);
    // Set after FocusCell, so that the view has a known start to compare with whatever focusing
    // did.
    grid->SetTopRow(5);
    grid->OnSelectCell = [](TObject*, int, int r, bool& can) { can = r != 6 && r != 3; };
    // The tries are 6, 3 and 0. Half of 9 is 4.5, taken as 4, so the row goes from 9 to 5.
    Turn(-1);
    // 6 and 3 are refused and 0 lies outside: half of the 9 rows left is 4.
    EXPECT_EQ(grid->GetRow(), 5);
    EXPECT_EQ(grid->GetTopRow(), 4);
    EXPECT_EQ(grid->deltas, std::vector<int>{-3});

    grid->OnSelectCell = nullptr;
    grid->FocusCell(1, 9);
    grid->SetTopRow(5);
    Turn(-1);
    // The counterpart without refusals: 9 less 3 is 6 at the first try, and the view stays put.
    EXPECT_EQ(grid->GetRow(), 6);
    EXPECT_EQ(grid->GetTopRow(), 5) << "a row that was reached leaves the view alone";
}

TEST_F(Wheel, CtrlZoomsWhenIntelliZoomIsOnAndScrollsWhenOff)
{
    const int width = grid->GetColWidths(2);
    int zooms = 0;
    grid->OnIntelliZoom = [&](TObject*) { ++zooms; };
    // Away from the user with Ctrl enlarges. The current row stays where it is, so one message
    // does not zoom and scroll as well.
    Turn(-1, MK_CONTROL);
    EXPECT_EQ(grid->GetRow(), 5);
    EXPECT_EQ(zooms, 1);
    EXPECT_EQ(grid->GetZoomFactor(), grid->GetWheelScrollLines());
    // The zoom step is the system's lines per notch, not the increment of 1 set in SetUp; each
    // step adds one pixel to the column.
    EXPECT_EQ(grid->GetColWidths(2), width + grid->GetWheelScrollLines());

    grid->SetIntelliZoom(false);
    // With zooming off, Ctrl no longer matters and the notch moves the row as usual.
    Turn(1, MK_CONTROL);
    EXPECT_EQ(grid->GetRow(), 6);
    EXPECT_EQ(zooms, 1);
}

TEST_F(Wheel, MouseOverActivationIgnoresTheWheelOutsideTheGrid)
{
    grid->GetMouseActions()->SetWheelActive(waMouseOver);
    RECT r{};
    GetWindowRect(grid->GetHandle(), &r);
    // A point 10 pixels beyond the right edge. The message still goes to the grid's own window, so
    // it is the position that makes the grid ignore it.
    Turn(1, 0, {r.right + 10, r.top + 10});
    EXPECT_EQ(grid->GetRow(), 5);
    Turn(1, 0, {r.left + 30, r.top + 30});
    EXPECT_EQ(grid->GetRow(), 6);
}

TEST_F(Wheel, TheParentMayTakeTheWheel)
{
    form->answer = 1;
    // The parent takes this notch, so the row stays at 5. The grid asked once for one message.
    Turn(1);
    EXPECT_EQ(grid->GetRow(), 5);
    EXPECT_EQ(form->asked, 1);
    form->answer = 0;
    Turn(1);
    EXPECT_EQ(grid->GetRow(), 6);
}

TEST_F(Wheel, TheWheelEventsAndTheSwitchOff)
{
    std::vector<std::string> events;
    // Neither handler sets its bool parameter, so the grid goes on to move the row after the
    // event.
    grid->OnMouseWheelDown = [&](TObject*, TShiftState, POINT, bool&) { events.push_back("down"); };
    grid->OnMouseWheelUp = [&](TObject*, TShiftState, POINT, bool&) { events.push_back("up"); };
    std::vector<int> selections;
    // Keeps the second of the four numbers, which follows the current row: 6 after the notch down,
    // 5 after the one up.
    grid->OnSelectionChanged = [&](TObject*, int, int t, int, int) { selections.push_back(t); };
    Turn(1);
    Turn(-1);
    EXPECT_EQ(events, (std::vector<std::string>{"down", "up"}));
    EXPECT_EQ(selections, (std::vector<int>{6, 5}));

    grid->SetEnableWheel(false);
    // Switched off, the wheel leaves the row at 5.
    Turn(1);
    EXPECT_EQ(grid->GetRow(), 5);
}

TEST(Zoom, ColumnsAndRowsGrowWithinTwentyStepsAndHiddenOnesStayHidden)
{
    TShownGrid<> g(4, 5);
    // A width of 0 is a hidden column. Adding the zoom step to it would bring it back into view.
    g->SetColWidths(2, 0);
    const int width = g->GetColWidths(1);
    const int height = g->GetRowHeights(1);
    g->Zoom(5);
    EXPECT_EQ(g->GetZoomFactor(), 5);
    EXPECT_EQ(g->GetColWidths(1), width + 5);
    EXPECT_EQ(g->GetRowHeights(1), height + 5);
    EXPECT_EQ(g->GetColWidths(2), 0);
    // 5 and 16 would make 21. The step is dropped as a whole, not cut down to reach 20.
    g->Zoom(16);
    EXPECT_EQ(g->GetZoomFactor(), 5) << "beyond 20 nothing happens";
    EXPECT_EQ(g->GetColWidths(1), width + 5);
    // 5 less 25 is exactly -20, which is still within the limit.
    g->Zoom(-25);
    EXPECT_EQ(g->GetZoomFactor(), -20);
}

TEST(Panning, TheMiddleButtonPansVerticallyUntilAnyPressOrKey)
{
    TShownGrid<> g(5, 40);
    g->FocusCell(1, 5);
    const HWND wnd = g->GetHandle();
    // Client coordinates; the offsets of the ticks below are measured from this point.
    const LPARAM anchor = MAKELPARAM(100, 100);
    SendMessageW(wnd, WM_MBUTTONDOWN, MK_MBUTTON, anchor);
    ASSERT_TRUE(g->IsPanning());
    // The grid holds the mouse while it pans, so it has to let go when panning ends, which is
    // checked after the key.
    EXPECT_EQ(GetCapture(), wnd);

    POINT saved{};
    GetCursorPos(&saved);
    // A tick looks at where the pointer really is, so the pointer is moved first. The timer
    // message is sent directly, which makes one call exactly one tick.
    auto tickWithMouseAt = [&](int dx, int dy) {
        POINT p{100 + dx, 100 + dy};
        ClientToScreen(wnd, &p);
        SetCursorPos(p.x, p.y);
        SendMessageW(wnd, WM_TIMER, 999, 0);
    };
    tickWithMouseAt(0, 40);
    EXPECT_EQ(g->GetPanCursor(), 8001);
    // One tick below the anchor moves down one row, from 5 to 6.
    EXPECT_EQ(g->GetRow(), 6);
    tickWithMouseAt(40, 40);
    EXPECT_EQ(g->GetPanCursor(), 8001) << "vertical panning never goes sideways";
    EXPECT_EQ(g->GetCol(), 1);
    tickWithMouseAt(-40, -40);
    EXPECT_EQ(g->GetPanCursor(), 8004);
    // The tick before had moved on to row 7, and this one, above the anchor, comes back to 6.
    EXPECT_EQ(g->GetRow(), 6);
    // So close to the anchor no direction applies, and the pan cursor shows its neutral form.
    tickWithMouseAt(2, 3);
    EXPECT_EQ(g->GetPanCursor(), 8000);

    // Shift types nothing and moves nothing, so the end of panning is the only effect to look for.
    SendMessageW(wnd, WM_KEYDOWN, VK_SHIFT, 1);
    EXPECT_FALSE(g->IsPanning());
    EXPECT_NE(GetCapture(), wnd);
    SetCursorPos(saved.x, saved.y);

    // With panning switched off the same button press must start nothing.
    g->SetIntelliPan(ipNone);
    SendMessageW(wnd, WM_MBUTTONDOWN, MK_MBUTTON, anchor);
    EXPECT_FALSE(g->IsPanning());
}

// The mark drawn on the window at the anchor, read back from the screen.
TEST(Panning, TheDirectionMarkShowsAtTheAnchorWhilePanning)
{
    const COLORREF green = RGB(0, 128, 0);
    const COLORREF white = RGB(255, 255, 255);
    const COLORREF black = RGB(0, 0, 0);
    struct Case {
        TIntelliPan pan;
        // Which pair of arrows the mark should show for this way of panning.
        bool vertical, horizontal;
    };
    const Case cases[] = {{ipVertical, true, false}, {ipHorizontal, false, true}, {ipBoth, true, true}};
    for (const Case& c : cases) {
        SCOPED_TRACE(static_cast<int>(c.pan));
        TShownGrid<> g(20, 40);
        // Text in the cells could lie under the pixels read below.
        g->ClearNormalCells();
        // A colour that the mark itself does not use, so that a green pixel means there is no
        // mark.
        g->SetColor(green);
        g->SetIntelliPan(c.pan);
        // The current cell away from the mark, so that no selection colour lies under it.
        g->FocusCell(4, 5);
        const HWND wnd = g->GetHandle();
        // The pixels are read from the window itself, so the form is brought to the front before
        // it is painted.
        SetForegroundWindow(g.form->GetHandle());
        // Paints now instead of when the message loop next runs, which this test does not do.
        UpdateWindow(wnd);
        const POINT anchor{100, 100};
        // Offsets count from the anchor, which is the mark's top-left corner: its middle is at 16,
        // 16.
        const auto pixel = [&](int dx, int dy) {
            const TWindowDC dc(wnd);
            return GetPixel(dc.Get(), anchor.x + dx, anchor.y + dy);
        };
        // Checked before the press, so that the white found afterwards must come from the mark.
        ASSERT_EQ(pixel(0, 0), green);
        SendMessageW(wnd, WM_MBUTTONDOWN, MK_MBUTTON, MAKELPARAM(anchor.x, anchor.y));
        ASSERT_TRUE(g->IsPanning());
        // Its background turned white; a dot in the middle; the arrows it pans by.
        const auto expectMark = [&] {
            EXPECT_EQ(pixel(0, 0), white);
            EXPECT_EQ(pixel(16, 16), black);
            EXPECT_EQ(pixel(16, 7), c.vertical ? black : white) << "the upper arrow";
            EXPECT_EQ(pixel(16, 24), c.vertical ? black : white) << "the lower arrow";
            EXPECT_EQ(pixel(7, 16), c.horizontal ? black : white) << "the left arrow";
            EXPECT_EQ(pixel(24, 16), c.horizontal ? black : white) << "the right arrow";
        };
        expectMark();

        // A tick that moves the current cell and one that scrolls the view
        // repaint the grid; the mark is drawn again over them.
        POINT saved{};
        GetCursorPos(&saved);
        // Below and to the right at once, so that one position serves vertical, horizontal and
        // free panning.
        POINT below{anchor.x + 40, anchor.y + 40};
        ClientToScreen(wnd, &below);
        SetCursorPos(below.x, below.y);
        SendMessageW(wnd, WM_TIMER, 999, 0);
        expectMark();
        // From here a tick scrolls the view instead of moving the current cell, which repaints the
        // grid in another way.
        g->GetMouseActions()->SetWheelAction(waScroll);
        const int top = g->GetTopRow();
        const int left = g->GetLeftCol();
        SendMessageW(wnd, WM_TIMER, 999, 0);
        // Which of the two changes depends on the direction of panning, so either will do.
        EXPECT_TRUE(g->GetTopRow() != top || g->GetLeftCol() != left) << "the view scrolled";
        expectMark();
        SetCursorPos(saved.x, saved.y);

        // Stopping takes the mark away with the next paint.
        SendMessageW(wnd, WM_KEYDOWN, VK_SHIFT, 1);
        EXPECT_FALSE(g->IsPanning());
        // The area of the mark is only marked for painting by then; this carries the paint out
        // before the pixels are read.
        UpdateWindow(wnd);
        EXPECT_EQ(pixel(0, 0), green);
        EXPECT_EQ(pixel(16, 16), green);
    }
}

// The grid's own show and done messages start and end an edit; the same
// numbers from another program, posted, sent or sent without waiting, do
// nothing.
TEST(EditorMessages, ShowAndDoneArriveThroughTheRegisteredMessages)
{
    using namespace foreign_senders;
    TShownGrid<> g(4, 6);
    g->SetOptions(g->GetOptions() + goEditing);
    g->FocusCell(2, 3);
    // Windows gives the same number for the same name to whoever registers it, so these are the
    // numbers the grid listens for.
    const UINT show = RegisterWindowMessageW(L"GridEditShow");
    const UINT done = RegisterWindowMessageW(L"GridEditDone");
    EXPECT_EQ(show, TAdvStringGrid::GridEditShowMessage());
    std::vector<std::pair<int, int>> ended;
    g->OnEditCellDone = [&](TObject*, int c, int r) { ended.emplace_back(c, r); };
    for (const THow how : AllWays) {
        EXPECT_TRUE(ListFromAnotherProcess(how, g->GetHandle(), {show}, 0, 0)) << HowNames[how];
        EXPECT_TRUE(ListFromAnotherProcess(how, g->GetHandle(), {done}, 2, 3)) << HowNames[how];
        // Posted messages are handled only when the queue is run. Without this the checks below
        // would come too early to notice them.
        testing_support::PumpMessages();
        EXPECT_FALSE(g->GetEditorMode()) << HowNames[how];
        EXPECT_TRUE(ended.empty()) << HowNames[how];
    }

    // The same number, now sent by the test's own process, opens the editor.
    SendOwnMessage(g->GetHandle(), show, 0, 0);
    EXPECT_TRUE(g->GetEditorMode());
    ASSERT_NE(g->GetCellEditor(), nullptr);

    // Set while the edit is already open, so it takes effect when the edit ends: goEditing is then
    // removed from the options.
    g->GetMouseActions()->SetEditOnDblClickOnly(true);
    // The two parameters carry column and row and come back in the event as 2, 3.
    SendOwnMessage(g->GetHandle(), done, 2, 3);
    EXPECT_EQ(ended, (std::vector<std::pair<int, int>>{{2, 3}}));
    EXPECT_FALSE(g->GetEditorMode());
    EXPECT_FALSE(g->GetOptions().Contains(goEditing)) << "double click only: editing is off again";
    EXPECT_EQ(g->GetCellEditor(), nullptr);
}

TEST(Balloon, EnablingMakesTheTooltipWindowAndDisablingRemovesIt)
{
    TShownGrid<> g(3, 4);
    // Set before there is a tooltip window, so the value has to be handed over when the window is
    // made.
    g->GetBalloon()->SetInitialDelay(123);
    g->GetBalloon()->SetEnable(true);
    const HWND tip = g->GetBalloonWindow();
    ASSERT_NE(tip, nullptr);
    wchar_t cls[64] = {};
    GetClassNameW(tip, cls, 64);
    // Compared without regard to case, since window class names are not case-sensitive.
    EXPECT_EQ(_wcsicmp(cls, L"tooltips_class32"), 0);
    EXPECT_EQ(GetWindowLongPtrW(tip, GWL_STYLE) & 0x43, 0x43);
    // The grid must be registered as a tool once, or the tooltip would have nothing to show for.
    EXPECT_EQ(SendMessageW(tip, TTM_GETTOOLCOUNT, 0, 0), 1);
    EXPECT_EQ(SendMessageW(tip, TTM_GETDELAYTIME, TTDT_INITIAL, 0), 123);

    g->GetBalloon()->SetEnable(false);
    EXPECT_EQ(g->GetBalloonWindow(), nullptr);
    // The window itself has to be destroyed; forgetting its handle would not be enough.
    EXPECT_FALSE(IsWindow(tip));
}

// The balloon window's delays and translucency as the settings give them; a
// delay of -1 keeps the platform's own. (The platform here reads no title back.)
TEST(Balloon, TheDelaysAndTranslucencyFollowTheSettings)
{
    struct Case {
        const char* name;
        int reshow, autoHide;
        Byte transparency;
    };
    const Case cases[] = {{"set", 77, 4321, 55}, {"platform's delays, opaque", -1, -1, 0}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TShownGrid<> g(3, 4);
        // A plain tooltip window without any settings tells the platform's own delays, so they
        // need not be written into the test.
        const HWND probe = CreateWindowExW(0, TOOLTIPS_CLASSW, nullptr, 0, 0, 0, 0, 0, nullptr, nullptr, nullptr, nullptr);
        const int platformReshow = static_cast<int>(SendMessageW(probe, TTM_GETDELAYTIME, TTDT_RESHOW, 0));
        const int platformAutoHide = static_cast<int>(SendMessageW(probe, TTM_GETDELAYTIME, TTDT_AUTOPOP, 0));
        DestroyWindow(probe);
        // The settings come before SetEnable, because that is when the window is made from them.
        g->GetBalloon()->SetReshowDelay(c.reshow);
        g->GetBalloon()->SetAutoHideDelay(c.autoHide);
        g->GetBalloon()->SetTransparency(c.transparency);
        g->GetBalloon()->SetEnable(true);
        const HWND tip = g->GetBalloonWindow();
        ASSERT_NE(tip, nullptr);
        EXPECT_EQ(SendMessageW(tip, TTM_GETDELAYTIME, TTDT_RESHOW, 0), c.reshow < 0 ? platformReshow : c.reshow);
        EXPECT_EQ(SendMessageW(tip, TTM_GETDELAYTIME, TTDT_AUTOPOP, 0), c.autoHide < 0 ? platformAutoHide : c.autoHide);
        // The window is layered only when some transparency is asked for; at 0 it stays an
        // ordinary opaque one.
        const bool layered = GetWindowLongW(tip, GWL_EXSTYLE) & WS_EX_LAYERED;
        EXPECT_EQ(layered, c.transparency != 0);
        BYTE alpha = 0;
        DWORD flags = 0;
        // Transparency is the reverse of alpha: 55 gives 255 - 55 = 200. It is compared only when
        // Windows can tell the value.
        if (layered && GetLayeredWindowAttributes(tip, nullptr, &alpha, &flags))
            EXPECT_EQ(alpha, 255 - c.transparency);
        EXPECT_EQ(GetWindowLongW(tip, GWL_EXSTYLE) & WS_EX_TOPMOST, WS_EX_TOPMOST);
    }
}

TEST(EditorMessages, OnceATextEditHasBegunTheCellFollowsTheTyping)
{
    TShownGrid<> g(4, 6);
    g->SetOptions(g->GetOptions() + goEditing);
    g->FocusCell(2, 3);
    g->ShowInplaceEdit();
    const HWND edit = g->InplaceEditor()->GetHandle();
    // Selects the whole text, so that the first letter replaces the cell's old content instead of
    // adding to it.
    SendMessageW(edit, EM_SETSEL, 0, -1);
    // Sent straight to the editor's window, so the test does not depend on the keyboard focus.
    SendMessageW(edit, WM_CHAR, L'a', 1);
    // The switch was not set by this test; typing into the plain text editor turned it on.
    EXPECT_TRUE(g->GetShowEditProcess()) << "a text edit has begun";
    EXPECT_EQ(g->GetCells(2, 3), L"a");
    SendMessageW(edit, WM_CHAR, L'b', 1);
    EXPECT_EQ(g->GetCells(2, 3), L"ab");
}

TEST(EditorMessages, WithShowEditProcessTheCellFollowsSpinAndButtonEditors)
{
    for (const TEditorType kind : {edSpinEdit, edFloatSpinEdit, edEditBtn, edNumericEditBtn}) {
        SCOPED_TRACE(static_cast<int>(kind));
        TShownGrid<> g(4, 6);
        g->SetOptions(g->GetOptions() + goEditing);
        g->OnGetEditorType = [kind](TObject*, int, int, TEditorType& AEditor) { AEditor = kind; };
        g->SetCells(2, 3, L"12");
        g->FocusCell(2, 3);
        g->ShowInplaceEdit();
        // The two spin kinds share one editor control and the two button kinds another, so the
        // kind decides which one to look at.
        const bool spin = kind == edSpinEdit || kind == edFloatSpinEdit;
        TWinControl* editor = spin ? static_cast<TWinControl*>(g->GetSpinEdit()) : g->GetEditBtn();
        ASSERT_TRUE(editor->HandleAllocated() && IsWindowVisible(editor->GetHandle()));
        const HWND edit = editor->GetHandle();
        // Puts the caret before "12", so the editor holds "312" after the first key and "3412"
        // after the second.
        SendMessageW(edit, EM_SETSEL, 0, 0);
        SendMessageW(edit, WM_CHAR, L'3', 1);
        EXPECT_EQ(g->GetCells(2, 3), L"12") << "by default the cell waits for the edit to end";
        // Turned on in the middle of an edit. The next key stores the editor's whole text,
        // including the 3 that the cell had not received.
        g->SetShowEditProcess(true);
        SendMessageW(edit, WM_CHAR, L'4', 1);
        EXPECT_EQ(g->GetCells(2, 3), L"3412");
    }
}

TEST(CellControls, ControlsInCellsFollowTheirCellsAndHideWhenScrolledAway)
{
    TShownGrid<> g(4, 60);
    // The grid is owner and parent of the control, so it is freed together with the grid.
    auto* edit = New<TEdit>(g.grid);
    edit->SetParent(g.grid);
    g->GetCellProperties(2, 5)->SetControl(edit);
    // Attaching the control to the cell's properties does not place it yet. This call puts it in
    // the grid's list and over its cell.
    g->CellControlsUpdate(true);
    ASSERT_EQ(g->GetControlList()->Count(), 1);
    TRect cell = g->TStringGrid::CellRect(2, 5);
    EXPECT_TRUE(edit->GetVisible());
    EXPECT_EQ(edit->GetLeft(), cell.left);
    EXPECT_EQ(edit->GetTop(), cell.top);
    // One pixel less than the cell in both directions.
    EXPECT_EQ(edit->GetWidth(), cell.Width() - 1);
    EXPECT_EQ(edit->GetHeight(), cell.Height() - 1);

    // A scroll takes the control along, and away with its cell.
    g->SetTopRow(3);
    cell = g->TStringGrid::CellRect(2, 5);
    EXPECT_EQ(edit->GetTop(), cell.top);
    // Row 5 is above the view now, so there is no place for its control. Going back to row 1 has
    // to show it again.
    g->SetTopRow(20);
    EXPECT_FALSE(edit->GetVisible());
    g->SetTopRow(1);
    EXPECT_TRUE(edit->GetVisible());
    g->HideColumn(2);
    // Hiding a column is followed by an explicit update here, whereas the scrolls above moved the
    // control by themselves.
    g->CellControlsUpdate(false);
    EXPECT_FALSE(edit->GetVisible()) << "its column is hidden";
}

TEST(SyncGrid, AFollowingGridScrollsAlong)
{
    TShownGrid<> g(20, 60);
    // Without an owner, the test has to free it. As it is declared after g, it goes while the form
    // it sits on still exists.
    TOwned<TAdvStringGrid> other(New<TAdvStringGrid>(nullptr));
    other->SetParent(g.form);
    other->SetBounds(0, 300, 600, 90);
    // As many columns and rows as the leading grid, so that each position there also exists here.
    other->SetColCount(20);
    other->SetRowCount(60);
    g->GetSyncGrid()->SetGrid(other.get());
    g->GetSyncGrid()->SetScrollVertical(true);
    g->SetTopRow(12);
    EXPECT_EQ(other->GetTopRow(), 12);
    EXPECT_EQ(other->GetLeftCol(), 1) << "horizontal scrolling not followed";
    // The two directions are switched separately, and column scrolling is followed from here on.
    g->GetSyncGrid()->SetScrollHorizontal(true);
    g->SetLeftCol(5);
    EXPECT_EQ(other->GetLeftCol(), 5);
}

TEST(SelectionSnapshot, AOneCellRangeGivesAFormOneCellInSizeAndTranslucent)
{
    TShownGrid<> g(4, 6);
    // The caller owns the returned form, hence TOwned. The range includes both corners, so equal
    // corners mean one cell.
    TOwned<TForm> form(g->SelectionToForm({1, 1, 1, 1}));
    const TRect cell = g->TStringGrid::CellRect(1, 1);
    // One pixel more than the cell in each direction.
    EXPECT_EQ(form->GetClientWidth(), cell.Width() + 1);
    EXPECT_EQ(form->GetClientHeight(), cell.Height() + 1);
    EXPECT_TRUE(form->GetAlphaBlend());
    EXPECT_EQ(form->GetAlphaBlendValue(), 192);
    EXPECT_EQ(form->GetBorderStyle(), bsNone);
    EXPECT_FALSE(form->GetVisible()) << "the caller shows it";
}

TEST(EditorMessages, EndingAnEditWithAKeyMovesOnAndMayAppendARow)
{
    TShownGrid<> g(4, 6);
    g->SetOptions(g->GetOptions() + goEditing);
    g->FocusCell(2, 4);
    g->ShowInplaceEdit();
    g->DoneInplaceEdit(VK_DOWN, {});
    EXPECT_FALSE(g->GetEditorMode());
    EXPECT_FALSE(g->IsEditing());
    // The Down key that ended the edit moves on from row 4 to 5, the last of the six rows.
    EXPECT_EQ(g->GetRow(), 5);
    g->ShowInplaceEdit();
    g->DoneInplaceEdit(VK_DOWN, {});
    EXPECT_EQ(g->GetRowCount(), 6) << "no new row unless asked";
    // Ending the edit in the last row now adds a seventh row and goes to it, which is row 6
    // counted from 0.
    g->GetNavigation()->SetAppendOnArrowDown(true);
    g->ShowInplaceEdit();
    g->DoneInplaceEdit(VK_DOWN, {});
    EXPECT_EQ(g->GetRowCount(), 7);
    EXPECT_EQ(g->GetRow(), 6);
    g->ShowInplaceEdit();
    g->DoneInplaceEdit(VK_RETURN, {});
    EXPECT_EQ(g->GetRow(), 6) << "Enter moves nothing here";
    EXPECT_TRUE(g->Focused());

    // Above a footer the last data row appends as the Down key does: the
    // new row comes before the footer, and the application may refuse it.
    struct Case {
        const char* name;
        // Selects the kind of footer. Both take the last row, so the expected numbers are the
        // same.
        bool floating;
        bool refused;
        int rows;
        int row;
    };
    const Case cases[] = {{"fixed footer", false, false, 7, 5},
                          {"floating footer", true, false, 7, 5},
                          {"refused", false, true, 6, 4}};
    for (const Case& c : cases) {
        TShownGrid<> f(4, 6);
        f->SetOptions(f->GetOptions() + goEditing);
        f->GetNavigation()->SetAppendOnArrowDown(true);
        if (c.floating)
            f->GetFloatingFooter()->SetVisible(true);
        else
            f->SetFixedFooters(1);
        // The footer is row 5 of the six, so row 4 is the last row with data and the one to append
        // from.
        f->SetCells(1, 5, L"footer");
        int added = 0;
        // The application's say on each new row; refusing leaves the six rows and the current row
        // 4 as they are.
        f->OnCanAddRow = [&](TObject*, bool& Allow) { Allow = !c.refused; };
        f->OnAutoAddRow = [&](TObject*, int) { ++added; };
        f->FocusCell(2, 4);
        f->ShowInplaceEdit();
        f->DoneInplaceEdit(VK_DOWN, {});
        EXPECT_EQ(f->GetRowCount(), c.rows) << c.name;
        EXPECT_EQ(f->GetRow(), c.row) << c.name;
        // The event comes once for an added row and not for a refused one: 7 - 6 = 1 and 6 - 6 =
        // 0.
        EXPECT_EQ(added, c.rows - 6) << c.name;
        // The footer keeps its text on the last row; the new row is empty.
        EXPECT_EQ(f->GetCells(1, f->GetRowCount() - 1), L"footer") << c.name;
        if (!c.refused)
            EXPECT_EQ(f->GetCells(1, 5), L"") << c.name;
    }
}

TEST(SelectionSnapshot, TheDragPictureShowsSelectedCellsUnselected)
{
    TShownGrid<> g(4, 6);
    // Two clearly different colours, so that one pixel tells whether a cell was drawn as selected.
    g->SetColor(RGB(0x20, 0xC0, 0x40));
    g->SetSelectionColor(RGB(0xE0, 0x10, 0x10));
    g->SetSelection({1, 1, 2, 2});
    g->Repaint();
    // Reads a pixel in the corner of the first cell from the image that the form shows. If the
    // form's first control is no image, the result is CLR_INVALID, which matches neither colour.
    auto pixelOf = [&](TForm* Form) {
        auto* image = dynamic_cast<TImage*>(Form->Controls(0));
        return image ? GetPixel(image->GetPicture()->GetBitmap()->GetCanvas()->GetHandle(), 3, 3) : CLR_INVALID;
    };
    TOwned<TForm> plain(g->SelectionToForm({1, 1, 2, 2}));
    EXPECT_EQ(pixelOf(plain.get()), RGB(0xE0, 0x10, 0x10)) << "the snapshot itself shows the selection";
    // The same range as above, so the two forms differ only in how the selection is drawn.
    TOwned<TForm> drag(g->DragImageForm({1, 1, 2, 2}));
    EXPECT_EQ(pixelOf(drag.get()), RGB(0x20, 0xC0, 0x40)) << "the drag's picture shows the cells' own colour";
    EXPECT_TRUE(g->GetShowSelection()) << "selection painting is back";
}

TEST(DragDropSettings, RichTextDropFollowsTheGridsSwitch)
{
    TShownGrid<> g(4, 6);
    // The switch is asked for without naming a grid, so it is shared. It is kept here and put back
    // at the end for the tests that follow.
    const bool saved = RTFDropEnabled();
    g->GetDragDropSettings()->SetOleDropRTF(true);
    EXPECT_TRUE(RTFDropEnabled());
    // Both directions are tried, so the result does not depend on how the switch stood before.
    g->GetDragDropSettings()->SetOleDropRTF(false);
    EXPECT_FALSE(RTFDropEnabled());
    SetRTFDropEnabled(saved);
}
