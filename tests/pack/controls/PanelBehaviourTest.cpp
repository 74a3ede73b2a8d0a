// What a panel does at run time, through real messages and mouse input:
// collapsing and expanding, the caption buttons and the hit tests of moving
// and sizing.
#include "AdvPanel.h"
#include "PackControlsTestSupport.h"
#include <utility>

using namespace pack_test;

namespace {

// A drag with the left button from From to To (client points of Control).
// The press starts the system's move or size loop, which runs inside this
// thread's message handling until the release. So the whole drag is queued
// first, in order, each event with its own position, and only then handed
// to the loop: no second thread races it, and the loop meets the moves and
// the release in the order they were made.
void DragWithMouse(TControl* Control, POINT From, POINT To)
{
    // Both ends become screen points before the press, because SetCursorPos takes screen
    // coordinates and the drag itself shifts the client origin these points are measured from.
    const POINT from = Control->ClientToScreen(From);
    const POINT to = Control->ClientToScreen(To);
    SetCursorPos(from.x, from.y);
    // Lets the pointer's arrival at the start point be handled first, so the press that follows
    // finds the control already aware of it.
    Pump();
    // The event carries no coordinates and no move flag, so the button goes down or up wherever
    // the cursor stands at that moment. Hence the pointer has to be placed before each call.
    auto input = [](DWORD Flags) {
        INPUT in{};
        in.type = INPUT_MOUSE;
        in.mi.dwFlags = Flags;
        SendInput(1, &in, sizeof(in));
    };
    input(MOUSEEVENTF_LEFTDOWN);
    const int steps = 4;
    // Multiplying before dividing makes the last step land exactly on the target. A drag of 30
    // pixels goes through offsets 7, 15, 22 and 30.
    for (int step = 1; step <= steps; ++step)
        SetCursorPos(from.x + (to.x - from.x) * step / steps, from.y + (to.y - from.y) * step / steps);
    input(MOUSEEVENTF_LEFTUP);
    // The queued press is dispatched here, and the system's loop then consumes the moves and the
    // release. When this returns, the drag is over and the bounds can be checked.
    Pump();
}

// Each test starts from a shown panel at (100, 20), 200 wide and 150 high, with its caption
// visible. Expected places in the tests, such as a right edge at 300, are worked out from these
// numbers, so changing them here changes the results there.
class PanelBehaviour : public FormTest {
protected:
    void SetUp() override
    {
        FormTest::SetUp();
        panel = New<TAdvPanel>(form);
        panel->SetName(L"Panel1");
        panel->SetBounds(100, 20, 200, 150);
        panel->SetParent(form);
        panel->GetCaption()->SetVisible(true);
        ShowForm();
    }
    TAdvPanel* panel = nullptr;
};

// Runs the same collapse twice, first in one go and then in three steps, and compares sizes,
// colours, children and the events raised. The first half relies on the step count a new panel
// starts with.
TEST_F(PanelBehaviour, CollapsesAtOnceOrInSteps)
{
    auto* child = New<TPanel>(form);
    child->SetBounds(10, 40, 50, 50);
    child->SetParent(panel);
    // A child that was invisible before the collapse. Expanding has to tell it from the one the
    // collapse hid, so showing every child again would be wrong.
    auto* hidden = New<TPanel>(form);
    hidden->SetBounds(70, 40, 50, 50);
    hidden->SetVisible(false);
    hidden->SetParent(panel);
    int minimized = 0, maximized = 0, ended = 0;
    panel->OnMinimize = [&](TObject*) { ++minimized; };
    panel->OnMaximize = [&](TObject*) { ++maximized; };
    panel->OnEndCollapsExpand = [&](TObject*) { ++ended; };
    panel->SetColor(clWhite);

    panel->SetCollaps(true);
    // The collapsed height is the caption's 20 less two, while the expanded height of 150 is kept
    // apart so that it can be restored.
    EXPECT_EQ(panel->GetHeight(), 20 - 2);
    EXPECT_EQ(panel->GetFullHeight(), 150);
    EXPECT_EQ(panel->GetColor(), clWhite) << "no steps, no recolouring";
    EXPECT_FALSE(child->GetVisible());
    // A repeated request changes no state, so OnMinimize stays at one, yet OnEndCollapsExpand is
    // raised again.
    panel->SetCollaps(true);
    EXPECT_EQ(minimized, 1);
    EXPECT_EQ(ended, 2) << "also when the state stays";

    panel->SetCollaps(false);
    EXPECT_EQ(panel->GetHeight(), 150);
    EXPECT_TRUE(child->GetVisible());
    EXPECT_FALSE(hidden->GetVisible()) << "hidden before, hidden after";
    EXPECT_EQ(maximized, 1);

    // The example size: 20 + 2 * (2 + 2) - 2.
    panel->SetBorderWidth(2);
    panel->SetBorderShadow(true);
    panel->SetCollapsSteps(3);
    panel->SetCollapsDelay(0);
    panel->SetCollapsColor(clRed);
    std::vector<int> heights;
    // Records the height at each resize, which gives one entry per step and one for the final
    // size.
    panel->OnResize = [&](TObject*) { heights.push_back(panel->GetHeight()); };
    panel->SetCollaps(true);
    EXPECT_EQ(panel->GetHeight(), 26);
    EXPECT_EQ(panel->GetColor(), clRed);
    // (150 - 20 - 2 * 2) div 3 = 42 per step, then the final size.
    EXPECT_EQ(heights, (std::vector<int>{108, 66, 24, 26}));
    // Dropped so that the next comparison sees the expanding steps alone.
    heights.clear();
    panel->SetCollaps(false);
    EXPECT_EQ(panel->GetColor(), clWhite);
    // Expanding starts at 26 and grows by 43, which is (150 - 20) div 3: 69, 112, 155. The last
    // step overshoots, and the closing resize sets exactly 150. The collapse likewise passes its
    // goal, going down to 24 before it settles at 26.
    EXPECT_EQ(heights, (std::vector<int>{69, 112, 155, 150}));
}

// With a side caption the panel collapses in width. For a right caption the left edge has to move
// by the same amount, from 100 to 280, so that the right edge stays at 300.
TEST_F(PanelBehaviour, RightCaptionKeepsItsRightEdge)
{
    panel->GetCaption()->SetPosition(cpRight);
    // The expanded extent is a width from here on. After each round the panel must come back to
    // 200, not to the 150 it is high.
    panel->SetWidth(200);
    // No steps and three steps are both tried, since the edge must hold for the direct change as
    // well as for the stepped one. The second round also starts from what the first one restored.
    for (int steps : {0, 3}) {
        panel->SetCollapsSteps(steps);
        panel->SetCollapsDelay(0);
        panel->SetCollaps(true);
        EXPECT_EQ(panel->GetWidth(), 20) << steps;
        EXPECT_EQ(panel->GetLeft() + panel->GetWidth(), 300) << steps;
        panel->SetCollaps(false);
        EXPECT_EQ(panel->GetWidth(), 200) << steps;
        EXPECT_EQ(panel->GetLeft(), 100) << steps;
    }
}

// A panel that is to be freed on closing cannot go while its own click is still being handled. The
// test clicks the close button, lets messages run and then looks at the group, not at the panel.
TEST_F(PanelBehaviour, CloseButtonWithFreeOnCloseFreesAfterTheClick)
{
    auto* group = New<TAdvPanelGroup>(form);
    group->SetBounds(0, 0, 90, 300);
    group->SetParent(form);
    TCustomAdvPanel* closing = group->AddPanel();
    closing->GetCaption()->SetVisible(true);
    closing->GetCaption()->SetCloseButton(true);
    closing->SetFreeOnClose(true);
    int closed = 0, captionClicks = 0;
    closing->OnClose = [&](TObject*) { ++closed; };
    closing->OnCaptionClick = [&](TObject*) { ++captionClicks; };
    Pump();
    ASSERT_EQ(group->PanelCount(), 1);
    const int w = closing->GetWidth();
    // Eight pixels in from the right end of the caption lies on the close button. Press and
    // release are at the same point, so it counts as a click on it.
    ClickWithMouse(closing, {w - 8, 8}, {w - 8, 8});
    // The release of the panel waits until the click is done, so messages must run before the
    // group is counted. From here on the pointer to the panel must not be used.
    Pump();
    EXPECT_EQ(closed, 1);
    // The close button keeps the click to itself, unlike the minimize button, whose click is
    // reported as a caption click too.
    EXPECT_EQ(captionClicks, 0);
    EXPECT_EQ(group->PanelCount(), 0) << "freed, and the group forgot it";
    EXPECT_EQ(group->ControlCount(), 1) << "only the scroll bar is left";
}

// Notes when a component it watches is freed, and whether a call the test
// marks was still running then.
class TFreeWatch : public TComponent {
public:
    using TComponent::TComponent;
    // Set by a removal notice for any component other than the watch itself, so a watch should be
    // registered with one component only.
    bool Freed = false;
    // The value Inside had when the notice came. It stays false if the component goes after the
    // marked call has returned.
    bool FreedInside = false;
    // Switched on and off by the test around the call it wants to observe.
    bool Inside = false;

protected:
    void Notification(TComponent* AComponent, TOperation Operation) override
    {
        TComponent::Notification(AComponent, Operation);
        // The watch's own removal is left out, as it would look like the watched component going
        // away.
        if (Operation == opRemove && AComponent != this) {
            Freed = true;
            FreedInside = Inside;
        }
    }
};

// The collapse runs messages between its steps, so a close click can be handled in the middle of
// it. Freeing the panel right then would leave the collapse working on a destroyed object. The
// test checks that the close is reported at once but the panel lives until the call has returned.
TEST_F(PanelBehaviour, CloseDuringACollapseFreesThePanelAfterTheCollapse)
{
    auto* group = New<TAdvPanelGroup>(form);
    group->SetBounds(0, 0, 90, 300);
    group->SetParent(form);
    group->GetDefaultPanel()->GetCaption()->SetVisible(true);
    group->GetDefaultPanel()->GetCaption()->SetCloseButton(true);
    // The template is filled in before AddPanel, because new panels take their caption, button and
    // step count from it.
    group->GetDefaultPanel()->SetCollapsSteps(3);
    TCustomAdvPanel* closing = group->AddPanel();
    TCustomAdvPanel* other = group->AddPanel();
    closing->SetFreeOnClose(true);
    closing->SetCollapsDelay(0);
    // Created without an owner and held by the test, so it outlives the panel and can still be
    // read after the panel is gone.
    TOwned<TFreeWatch> watch(New<TFreeWatch>(nullptr));
    closing->FreeNotification(watch.get());
    int closed = 0, ended = 0;
    closing->OnClose = [&](TObject*) { ++closed; };
    closing->OnEndCollapsExpand = [&](TObject*) { ++ended; };
    Pump();
    // A click on the close button arrives while the collapse lets messages run.
    bool clicked = false;
    // Called on each resize of the collapse. The exchange lets the first call through and stops
    // the later ones, so just one click is queued.
    closing->OnResize = [&](TObject*) {
        if (std::exchange(clicked, true))
            return;
        const LPARAM at = MAKELPARAM(closing->GetWidth() - 8, 8);
        // Posted rather than sent: the handler returns at once, and the click waits in the queue
        // until the collapse lets messages run between steps. The point stays valid as the panel
        // shrinks, because the caption is at the top.
        PostMessageW(closing->Handle(), WM_LBUTTONDOWN, MK_LBUTTON, at);
        PostMessageW(closing->Handle(), WM_LBUTTONUP, 0, at);
    };
    watch->Inside = true;
    closing->SetCollaps(true);
    watch->Inside = false;
    // No messages were pumped since SetCollaps returned, so a count of one shows that the click
    // was handled inside the collapse.
    EXPECT_EQ(closed, 1);
    EXPECT_FALSE(watch->FreedInside) << "not freed while its collapse still runs";
    EXPECT_EQ(ended, 0) << "a panel being released reports no end of collapsing";
    // The postponed release takes place here. Afterwards the watch and the group are asked, since
    // the panel itself no longer exists.
    Pump();
    EXPECT_TRUE(watch->Freed);
    EXPECT_EQ(group->PanelCount(), 1);
    EXPECT_EQ(group->Panel(0), other);
}

// The group goes through its panels while each collapse may run messages, so the set of panels can
// change under it. Here the second one is closed during the first one's collapse, and the group
// must end up with the first alone.
TEST_F(PanelBehaviour, PanelClosedWhileTheGroupCollapsesAllIsLeftOut)
{
    auto* group = New<TAdvPanelGroup>(form);
    group->SetBounds(0, 0, 90, 300);
    group->SetParent(form);
    group->GetDefaultPanel()->GetCaption()->SetVisible(true);
    group->GetDefaultPanel()->GetCaption()->SetCloseButton(true);
    group->GetDefaultPanel()->SetCollapsSteps(3);
    TCustomAdvPanel* first = group->AddPanel();
    TCustomAdvPanel* second = group->AddPanel();
    // The panels get their places first, so that they do not lie on one another when the click is
    // posted to the second.
    group->ArrangePanels();
    first->SetCollapsDelay(0);
    second->SetFreeOnClose(true);
    Pump();
    // The second panel's close button is clicked while the first one collapses.
    bool clicked = false;
    // The click is aimed at the other panel, but it is the first one's resize that times it. Again
    // it is posted once and handled between two steps.
    first->OnResize = [&](TObject*) {
        if (std::exchange(clicked, true))
            return;
        const LPARAM at = MAKELPARAM(second->GetWidth() - 8, 8);
        PostMessageW(second->Handle(), WM_LBUTTONDOWN, MK_LBUTTON, at);
        PostMessageW(second->Handle(), WM_LBUTTONUP, 0, at);
    };
    group->CloseAllPanels();
    Pump();
    EXPECT_TRUE(first->GetCollaps());
    ASSERT_EQ(group->PanelCount(), 1);
    EXPECT_EQ(group->Panel(0), first);
}

// Three clicks are made: on the button, on the caption with MinMaxCaption off, and on the caption
// with it on. The first and the last change the state, but each one is counted as a caption click.
TEST_F(PanelBehaviour, CaptionClicksToggleAndButtonsCollapse)
{
    panel->GetCaption()->SetMinMaxButton(true);
    int clicks = 0;
    panel->OnCaptionClick = [&](TObject*) { ++clicks; };
    ClickWithMouse(panel, {200 - 8, 8}, {200 - 8, 8});
    EXPECT_TRUE(panel->GetCollaps());
    EXPECT_EQ(clicks, 1) << "a button inside the band also reports the caption click";
    ClickWithMouse(panel, {60, 8}, {60, 8});
    EXPECT_TRUE(panel->GetCollaps()) << "MinMaxCaption off";
    panel->GetCaption()->SetMinMaxCaption(true);
    ClickWithMouse(panel, {60, 8}, {60, 8});
    EXPECT_FALSE(panel->GetCollaps());
    EXPECT_EQ(clicks, 3);
}

// The child area leaves the caption band and the status bar free, on the
// side each one stands; a child lying in the caption band stays shown while
// the panel is collapsed.
TEST_F(PanelBehaviour, ChildAreaKeepsCaptionAndStatusBarFree)
{
    // No bevel: the panel's own inset would come on top of these.
    panel->SetBevelOuter(bvNone);
    // Aligned to the client area, this child fills whatever the panel leaves free, so its bounds
    // are the child area to be measured.
    auto* filler = New<TPanel>(form);
    filler->SetAlign(alClient);
    filler->SetParent(panel);
    panel->GetStatusBar()->SetVisible(true);
    const int CH = panel->GetCaption()->GetHeight();
    const int SH = panel->GetStatusBar()->GetHeight();
    // With a status bar of no height the cases below would pass without showing that any room is
    // kept for it.
    ASSERT_GT(SH, 0);
    // The bar stands opposite the caption. A top or left band takes the caption's height less two,
    // so 18 for a height of 20, while on the right the full height is taken off.
    const struct {
        TCaptionPosition position;
        TRect area;
    } cases[] = {
        {cpTop, TRect(0, CH - 2, 200, 150 - SH)},
        {cpLeft, TRect(CH - 2, 0, 200 - SH, 150)},
        {cpRight, TRect(SH, 0, 200 - CH, 150)},
    };
    for (const auto& c : cases) {
        panel->GetCaption()->SetPosition(c.position);
        panel->Realign();
        EXPECT_EQ(TRect(filler->GetBoundsRect()), c.area) << "position " << c.position;
    }
    panel->GetCaption()->SetPosition(cpTop);
    panel->GetStatusBar()->SetVisible(false);
    filler->SetVisible(false);
    auto* inCaption = New<TPanel>(form);
    // The child ends at 2 + 14 = 16, above the collapsed height of 18, so it still fits in what
    // remains visible.
    inCaption->SetBounds(150, 2, 16, 14);
    inCaption->SetParent(panel);
    panel->SetCollaps(true);
    EXPECT_TRUE(inCaption->GetVisible());
    EXPECT_FALSE(filler->GetVisible());
    panel->SetCollaps(false);
    EXPECT_TRUE(inCaption->GetVisible());
    EXPECT_FALSE(filler->GetVisible()) << "hidden before the collapse";
}

// The close cross takes its hover colour while the real pointer is over the
// button and gives it back when the pointer leaves; a double click reports
// the caption only inside its band.
TEST_F(PanelBehaviour, CloseButtonHoverAndCaptionDoubleClick)
{
    TPanelCaption* caption = panel->GetCaption();
    caption->SetCloseButton(true);
    caption->SetCloseButtonColor(clRed);
    caption->SetCloseButtonHoverColor(clYellow);
    // The cross's middle: the caption's R is 199 inside the bevel.
    const POINT cross{199 - 7, 7};
    // The order matters, because hovering is a change of state: off the button, onto it, off it
    // along the caption, onto it again, and finally straight out of the panel. The last step has
    // no further move inside the panel that could reset the colour.
    const struct {
        POINT pointer;
        TColor expected;
    } cases[] = {{{100, 80}, clRed}, {{192, 8}, clYellow}, {{150, 8}, clRed}, {{192, 8}, clYellow}, {{-20, 8}, clRed}};
    for (const auto& c : cases) {
        const POINT screen = panel->ClientToScreen(c.pointer);
        SetCursorPos(screen.x, screen.y);
        // The panel learns of the pointer through messages, so they must be handled before the
        // picture is taken.
        Pump();
        TSnapshot picture(panel);
        EXPECT_EQ(picture.Pixel(cross.x, cross.y), c.expected) << c.pointer.x << ", " << c.pointer.y;
    }
    int doubleClicks = 0;
    panel->OnCaptionDBlClick = [&](TObject*) { ++doubleClicks; };
    // The first point lies in the caption band and the second in the body, so one report is
    // expected from two double clicks.
    for (const POINT at : {POINT{60, 8}, POINT{60, 80}}) {
        const POINT screen = panel->ClientToScreen(at);
        SetCursorPos(screen.x, screen.y);
        // Sent directly, so the result does not depend on the system's double-click time. The real
        // pointer is put at the same point beforehand, so message and cursor position agree.
        SendMessageW(panel->Handle(), WM_LBUTTONDBLCLK, MK_LBUTTON, MAKELPARAM(at.x, at.y));
        SendMessageW(panel->Handle(), WM_LBUTTONUP, 0, MAKELPARAM(at.x, at.y));
        Pump();
    }
    EXPECT_EQ(doubleClicks, 1);
    // Takes the pointer off the panel, so that it does not hover over what a later test shows
    // there.
    SetCursorPos(0, 0);
    Pump();
}

TEST_F(PanelBehaviour, HitTestsForMovingAndSizing)
{
    // WM_NCHITTEST carries screen coordinates. Its answer decides whether Windows treats a press
    // there as a move, a sizing or an ordinary click.
    auto hit = [&](POINT p) {
        const POINT s = panel->ClientToScreen(p);
        return SendMessageW(panel->Handle(), WM_NCHITTEST, 0, MAKELPARAM(s.x, s.y));
    };
    EXPECT_EQ(hit({60, 8}), HTCLIENT) << "CanMove off";
    panel->SetCanMove(true);
    EXPECT_EQ(hit({60, 8}), HTCAPTION);
    EXPECT_EQ(hit({60, 60}), HTCLIENT);
    panel->SetCanSize(true);
    // The sizing zones are as wide as the system's window frame, so the probes are taken from
    // these metrics. With a frame of 4 the bottom probe lies at 150 - 4 + 1 = 147, inside the
    // zone.
    const int fx = GetSystemMetrics(SM_CXFRAME), fy = GetSystemMetrics(SM_CYFRAME);
    EXPECT_EQ(hit({199, 149}), HTBOTTOMRIGHT);
    EXPECT_EQ(hit({60, 150 - fy + 1}), HTBOTTOM);
    EXPECT_EQ(hit({200 - fx + 1, 60}), HTRIGHT);
    panel->SetFixedHeight(true);
    EXPECT_EQ(hit({199, 149}), HTRIGHT) << "a fixed height leaves the right edge";
    panel->SetFixedWidth(true);
    EXPECT_EQ(hit({199, 149}), HTCLIENT);
    // With the caption on the right, the left edge takes over the sizing, so the corner and the
    // side are now probed there.
    panel->GetCaption()->SetPosition(cpRight);
    panel->SetFixedHeight(false);
    panel->SetFixedWidth(false);
    EXPECT_EQ(hit({0, 149}), HTBOTTOMLEFT);
    EXPECT_EQ(hit({1, 60}), HTLEFT);
    panel->SetCollaps(true);
    EXPECT_NE(hit({1, 10}), HTLEFT) << "a collapsed panel does not size";
}

TEST_F(PanelBehaviour, MovedByItsCaptionWithTheMouse)
{
    panel->SetCanMove(true);
    int ended = 0;
    panel->OnEndMoveSize = [&](TObject*) { ++ended; };
    // The offset is (30, 25), which takes the panel from (100, 20) to (130, 45) with its size
    // unchanged.
    DragWithMouse(panel, {60, 8}, {90, 33});
    EXPECT_EQ(panel->GetBoundsRect(), Bounds(130, 45, 200, 150));
    EXPECT_EQ(ended, 1);

    // A pinned edge stays where the move started.
    panel->SetFixedTop(true);
    // The drag goes by (-20, 40). The left edge follows to 110, while the pinned top stays at 45.
    DragWithMouse(panel, {60, 8}, {40, 48});
    EXPECT_EQ(panel->GetBoundsRect(), Bounds(110, 45, 200, 150));
    panel->SetFixedTop(false);
    panel->SetFixedLeft(true);
    // Now the other axis is pinned: of the offset (40, -8) only the vertical part counts, giving
    // 45 - 8 = 37.
    DragWithMouse(panel, {60, 8}, {100, 0});
    EXPECT_EQ(panel->GetBoundsRect(), Bounds(110, 37, 200, 150));
    EXPECT_EQ(ended, 3);

    // Without CanMove the caption is the panel's own: a click, no move.
    panel->SetCanMove(false);
    int clicks = 0;
    panel->OnCaptionClick = [&](TObject*) { ++clicks; };
    // Press and release are at different points, both in the caption band. The panel takes this as
    // one click and stays in place, and no end of a move is reported.
    ClickWithMouse(panel, {60, 8}, {90, 12});
    EXPECT_EQ(panel->GetBoundsRect(), Bounds(110, 37, 200, 150));
    EXPECT_EQ(clicks, 1);
    EXPECT_EQ(ended, 3);
}

TEST_F(PanelBehaviour, SizedByItsBordersWithTheMouse)
{
    panel->SetCanSize(true);
    int ended = 0;
    panel->OnEndMoveSize = [&](TObject*) { ++ended; };
    // The press lands in the corner's zone, two pixels inside each edge. Thirty pixels each way
    // make 230 by 180, and the top left corner does not move.
    DragWithMouse(panel, {198, 148}, {228, 178});
    EXPECT_EQ(panel->GetBoundsRect(), Bounds(100, 20, 230, 180));
    EXPECT_EQ(panel->GetFullHeight(), 180) << "the expanded height follows the sizing";
    EXPECT_EQ(ended, 1);
    EXPECT_EQ(panel->GetShadedHeader()->GetWidth(), 230) << "the shade is built for the new width";

    // A fixed width leaves the corner to the bottom edge's sizing only.
    panel->SetFixedWidth(true);
    // The corner is now at the new size's edge. The offset is (-40, -20), of which only the height
    // takes its part: 180 - 20 = 160.
    DragWithMouse(panel, {228, 178}, {188, 158});
    EXPECT_EQ(panel->GetBoundsRect(), Bounds(100, 20, 230, 160));
    EXPECT_EQ(panel->GetFullHeight(), 160);
    panel->SetFixedWidth(false);

    // A right caption sizes from the left edge and keeps the right one.
    panel->GetCaption()->SetPosition(cpRight);
    // Pulling the left edge out by 30 moves it from 100 to 70 and widens the panel from 230 to
    // 260, so the right edge stays at 330.
    DragWithMouse(panel, {1, 60}, {-29, 60});
    EXPECT_EQ(panel->GetBoundsRect(), Bounds(70, 20, 260, 160));
    EXPECT_EQ(panel->GetFullHeight(), 260) << "a side caption's extent is the width";
    EXPECT_EQ(ended, 3);
}

TEST_F(PanelBehaviour, MovingAPanelInAGroupReordersTheGroup)
{
    auto* group = New<TAdvPanelGroup>(form);
    group->SetBounds(0, 0, 90, 380);
    group->SetParent(form);
    group->GetDefaultPanel()->SetCanMove(true);
    group->GetDefaultPanel()->GetCaption()->SetVisible(true);
    group->GetDefaultPanel()->SetHeight(100);
    TCustomAdvPanel* first = group->AddPanel();
    TCustomAdvPanel* second = group->AddPanel();
    group->ArrangePanels();
    Pump();
    // The padding of 8 comes first, then the panel's 100 and another 8 give 116. The drag distance
    // below depends on these places.
    ASSERT_EQ(first->GetTop(), 8);
    ASSERT_EQ(second->GetTop(), 116);
    int arranged = 0;
    // Attached after the first arrangement, so that it counts what the drag causes. The drag goes
    // up by 113 and takes the second panel from 116 to 3, above the first one's 8.
    group->OnArrangedControls = [&](TObject*) { ++arranged; };
    // Dragged above the first panel, the second one takes the first place.
    DragWithMouse(second, {30, 8}, {30, -105});
    EXPECT_GE(arranged, 1) << "the end of the move arranges the group";
    EXPECT_EQ(second->GetTop(), 8);
    EXPECT_EQ(first->GetTop(), 116);
    EXPECT_EQ(second->GetLeft(), 8) << "and puts it back in its column";
}

TEST_F(PanelBehaviour, AutoSizeFitsTheText)
{
    panel->GetCaption()->SetVisible(false);
    panel->GetFont()->SetName(L"Tahoma");
    panel->GetFont()->SetHeight(-11);
    panel->SetText(L"<B>Inventory</B> of the computers");
    EXPECT_EQ(panel->GetBoundsRect(), Bounds(100, 20, 200, 150)) << "auto-size is off";

    // The text's laid-out size, as the renderer gives it for this width.
    const TSize text = panel->GetHTMLSize();
    // Guards against an empty layout, with which the size checks below would say nothing about the
    // text.
    ASSERT_GT(text.cx, 60);
    ASSERT_GT(text.cy, 8);
    panel->GetAutoSizeSettings()->SetEnabled(true);
    EXPECT_EQ(panel->GetWidth(), 2 + text.cx) << "the raised bevel on both sides";
    EXPECT_EQ(panel->GetHeight(), 2 + text.cy);
    const int tw = text.cx, th = text.cy;

    // The changes add up: each case keeps what the earlier ones set, so the order is part of the
    // test. For instance, the border width of 2 adds 4 to the width but 8 to the height with a top
    // caption, and moving the caption to the left shifts its 20 and the status bar's 18 from the
    // height to the width.
    struct Case {
        const char* what;
        std::function<void()> change;
        int width, height;
    } cases[] = {
        {"indents", [&] { panel->SetIndent(7); panel->SetTopIndent(3); }, 2 + tw + 7, 2 + th + 3},
        {"top caption", [&] { panel->GetCaption()->SetVisible(true); }, 2 + tw + 7, 20 + th + 2 + 3},
        {"and status bar", [&] { panel->GetStatusBar()->SetVisible(true); }, 2 + tw + 7, 20 + th + 18 + 2 + 3},
        {"border width", [&] { panel->SetBorderWidth(2); },
         2 + tw + 4 + 7, 20 + th + 4 + 18 + 2 + 3 + 4},
        {"left caption", [&] { panel->GetCaption()->SetPosition(cpLeft); },
         20 + tw + 4 + 18 + 2 + 7, 2 + th + 4 + 3},
        {"border shadow", [&] { panel->SetBorderShadow(true); },
         20 + tw + 6 + 18 + 2 + 7, 2 + th + 6 + 3},
        {"side caption hidden", [&] { panel->GetCaption()->SetVisible(false); },
         18 + tw + 6 + 2 + 7, 2 + th + 6 + 3},
    };
    for (const Case& c : cases) {
        c.change();
        // The size follows the text again once it is set.
        panel->SetText(panel->GetText());
        EXPECT_EQ(panel->GetWidth(), c.width) << c.what;
        EXPECT_EQ(panel->GetHeight(), c.height) << c.what;
    }

    // Only the height follows, with a second line.
    panel->GetAutoSizeSettings()->SetWidth(false);
    // With width fitting switched off, a width set by hand must survive the text change that
    // follows.
    panel->SetWidth(300);
    panel->SetText(L"<B>Inventory</B> of the computers<BR>and their disks");
    EXPECT_EQ(panel->GetWidth(), 300);
    // Twice the one-line height plus bevel, border and indent would be 2 + 2 * th + 6 + 3. The
    // bound lies two pixels lower, as two lines need not measure exactly twice one.
    EXPECT_GT(panel->GetHeight(), 2 + 2 * th - 2 + 6 + 3) << "two lines";
}

TEST_F(PanelBehaviour, AutoSizedPanelMovesItsNeighboursInAGroup)
{
    auto* group = New<TAdvPanelGroup>(form);
    group->SetBounds(0, 0, 90, 380);
    group->SetParent(form);
    group->GetDefaultPanel()->SetHeight(100);
    TCustomAdvPanel* first = group->AddPanel();
    TCustomAdvPanel* second = group->AddPanel();
    group->ArrangePanels();
    ASSERT_EQ(second->GetTop(), 116);
    // Switched off before auto-size is enabled, so that enabling it leaves the width the group
    // gave the panel.
    first->GetAutoSizeSettings()->SetWidth(false);
    first->GetAutoSizeSettings()->SetEnabled(true);
    first->SetText(L"one<BR>two<BR>three");
    const int height = first->GetHeight();
    EXPECT_LT(height, 100);
    // The test makes no call to ArrangePanels after the text is set, so the second panel can have
    // moved up only because the size change made the group arrange.
    EXPECT_EQ(second->GetTop(), 8 + height + 8) << "the group arranged after the size changed";
}

} // namespace
