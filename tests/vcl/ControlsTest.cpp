// Controls over real windows: alignment and anchors, the WindowProc chain,
// control messages, mouse tracking and capture, reflection, scaling.
#include <gtest/gtest.h>
#include "Controls.h"
#include "Forms.h"
#include "PointerKept.h"
#include "RealInput.h"
#include "ScopeExit.h"
#include "StdCtrls.h"
#include "ToolBar.h"
#include "TestSupport.h"
#include "VclTestSupport.h"
#include "OwnMessages.h"
#include <memory>

using namespace vcl_test;

namespace {

// A control that writes down the control messages it handles.
template <class Base>
class TJournaled : public Base {
public:
    explicit TJournaled(TComponent* AOwner) : Base(AOwner) { this->SetBounds(0, 0, 40, 20); }
    std::vector<String> journal;

protected:
    void Dispatch(TMessage& Message) override
    {
        switch (Message.Msg) {
        case CM_MOUSEENTER: journal.push_back(L"enter"); break;
        case CM_MOUSELEAVE: journal.push_back(L"leave"); break;
        case CM_ENABLEDCHANGED: journal.push_back(L"enabled"); break;
        case CM_VISIBLECHANGED: journal.push_back(L"visible"); break;
        case CM_SHOWINGCHANGED: journal.push_back(L"showing"); break;
        case CM_FONTCHANGED: journal.push_back(L"font"); break;
        case CM_COLORCHANGED: journal.push_back(L"color"); break;
        case CM_TEXTCHANGED: journal.push_back(L"text"); break;
        case CN_COMMAND: journal.push_back(L"cn_command " + IntToStr(HIWORD(Message.WParam))); break;
        case WM_APP + 1: journal.push_back(L"handler"); break;
        case WM_APP + 2: throw EInvalidOperation(L"broken handler");
        default: break;
        }
        Base::Dispatch(Message);
    }
};
using TJournaledBox = TJournaled<TBox>;
using TJournaledGraphic = TJournaled<TGraphicControl>;

// A push button window, to see its notification come back reflected.
class TPushWindow : public TJournaled<TWinControl> {
public:
    // The system button tracks the mouse itself.
    explicit TPushWindow(TComponent* AOwner) : TJournaled(AOwner) { ControlStyle = {csSetCaption, csDoubleClicks}; }

protected:
    void CreateParams(TCreateParams& Params) override
    {
        TWinControl::CreateParams(Params);
        CreateSubClass(Params, L"BUTTON");
        Params.Style |= BS_PUSHBUTTON;
    }
};

struct FormFixture : testing::Test {
    TCustomForm* form = nullptr;
    void SetUp() override
    {
        form = New<TForm>(nullptr);
        form->SetBounds(50, 50, 400, 300);
    }
    void TearDown() override
    {
        form->Free();
        Pump();
    }
    RECT Bounds(TControl* c) { return c->GetBoundsRect(); }
};

void ExpectBounds(TControl* c, int l, int t, int w, int h)
{
    EXPECT_EQ(c->GetLeft(), l) << c->GetName();
    EXPECT_EQ(c->GetTop(), t) << c->GetName();
    EXPECT_EQ(c->GetWidth(), w) << c->GetName();
    EXPECT_EQ(c->GetHeight(), h) << c->GetName();
}

// --- alignment -----------------------------------------------------------------

TEST_F(FormFixture, AlignmentLaysOutNestedPanelsAndFollowsResizes)
{
    // The main window's frame: a client panel holding a spacer on top, a
    // column on the left and a right part with a status line at the bottom.
    form->DisableAlign();
    TBox* outer = NewBox(form, alClient, 10, 10, L"Outer");
    TBox* spacer = NewBox(outer, alTop, 10, 9, L"Spacer");
    TBox* column = NewBox(outer, alLeft, 200, 10, L"Column");
    TBox* columnTop = NewBox(column, alTop, 10, 129, L"ColumnTop");
    TBox* columnRest = NewBox(column, alClient, 10, 10, L"ColumnRest");
    TBox* right = NewBox(outer, alClient, 10, 10, L"Right");
    TBox* status = NewBox(right, alBottom, 10, 46, L"Status");
    TBox* statusRight = NewBox(status, alRight, 302, 10, L"StatusRight");
    TBox* body = NewBox(right, alClient, 10, 10, L"Body");
    form->EnableAlign();
    form->SetClientWidth(974);
    form->SetClientHeight(618);
    form->Show();
    Pump();

    ExpectBounds(outer, 0, 0, 974, 618);
    ExpectBounds(spacer, 0, 0, 974, 9);
    ExpectBounds(column, 0, 9, 200, 609);
    ExpectBounds(columnTop, 0, 0, 200, 129);
    ExpectBounds(columnRest, 0, 129, 200, 480);
    ExpectBounds(right, 200, 9, 774, 609);
    ExpectBounds(status, 0, 563, 774, 46);
    ExpectBounds(statusRight, 472, 0, 302, 46);
    ExpectBounds(body, 0, 0, 774, 563);
    // The windows themselves are where the controls say.
    RECT r;
    GetWindowRect(body->Handle(), &r);
    MapWindowPoints(nullptr, right->Handle(), reinterpret_cast<POINT*>(&r), 2);
    EXPECT_EQ(r.right - r.left, 774);
    EXPECT_EQ(r.bottom - r.top, 563);

    form->SetClientWidth(800);
    form->SetClientHeight(500);
    Pump();
    ExpectBounds(outer, 0, 0, 800, 500);
    ExpectBounds(column, 0, 9, 200, 491);
    ExpectBounds(right, 200, 9, 600, 491);
    ExpectBounds(status, 0, 445, 600, 46);
    ExpectBounds(statusRight, 298, 0, 302, 46);
    ExpectBounds(body, 0, 0, 600, 445);

    // Hiding a part gives its room to the others.
    column->Hide();
    ExpectBounds(right, 0, 9, 800, 491);
    column->Show();
    ExpectBounds(right, 200, 9, 600, 491);
}

TEST_F(FormFixture, StackedControlsKeepTheirOrderAndTheMovedOneWinsATie)
{
    TBox* a = NewBox(form, alTop, 10, 20, L"A");
    TBox* b = NewBox(form, alTop, 10, 30, L"B");
    a->SetTop(0);
    b->SetTop(25);
    EXPECT_EQ(a->GetTop(), 0);
    EXPECT_EQ(b->GetTop(), 20);
    // Dragging B to the top edge puts it first.
    b->SetTop(0);
    EXPECT_EQ(b->GetTop(), 0);
    EXPECT_EQ(a->GetTop(), 30);

    TBox* l1 = NewBox(form, alLeft, 40, 10, L"L1");
    TBox* r1 = NewBox(form, alRight, 60, 10, L"R1");
    TBox* bottom = NewBox(form, alBottom, 10, 15, L"Bottom");
    RECT client = form->GetClientRect();
    EXPECT_EQ(l1->GetLeft(), 0);
    EXPECT_EQ(r1->GetLeft() + r1->GetWidth(), client.right);
    EXPECT_EQ(bottom->GetTop() + bottom->GetHeight(), client.bottom);
    // Left and right columns fill what the rows left.
    EXPECT_EQ(l1->GetTop(), 50);
    EXPECT_EQ(l1->GetHeight(), client.bottom - 50 - 15);
}

// Overlapping siblings: the one later in the child list shows on top, as a
// form lists them, also after a window is made again.
TEST_F(FormFixture, LaterSiblingsLieAboveEarlierOnes)
{
    TBox* first = NewBox(form, alNone, 100, 100, L"First");
    TBox* second = NewBox(form, alNone, 100, 100, L"Second");
    TBox* third = NewBox(form, alNone, 100, 100, L"Third");
    form->Show();
    Pump();
    const auto above = [](TWinControl* upper, TWinControl* lower) {
        for (HWND w = GetWindow(lower->Handle(), GW_HWNDPREV); w; w = GetWindow(w, GW_HWNDPREV))
            if (w == upper->Handle())
                return true;
        return false;
    };
    EXPECT_TRUE(above(second, first));
    EXPECT_TRUE(above(third, second));

    first->BringToFront();
    EXPECT_TRUE(above(first, third));
    // A window made again takes its place in the list.
    second->RecreateWnd();
    second->HandleNeeded();
    EXPECT_TRUE(above(third, second));
    EXPECT_TRUE(above(first, third));
}

// Children show with the form, in their order, whatever moment their
// windows are made: with the form, or later under a shown or hidden parent.
TEST_F(FormFixture, ChildrenShowWhenTheirWindowsAreMadeAtAnyMoment)
{
    TBox* panel = NewBox(form, alNone, 200, 200, L"Panel");
    TBox* inner = NewBox(panel, alNone, 50, 50, L"Inner");
    TBox* hidden = NewBox(form, alNone, 50, 50, L"Hidden");
    hidden->SetVisible(false);
    form->Show();
    Pump();
    EXPECT_TRUE(IsWindowVisible(panel->Handle()));
    EXPECT_TRUE(IsWindowVisible(inner->Handle()));
    EXPECT_FALSE(hidden->HandleAllocated() && IsWindowVisible(hidden->Handle()));
    EXPECT_EQ(GetWindow(form->Handle(), GW_CHILD), hidden->HandleAllocated() ? hidden->Handle() : panel->Handle());

    // Made under a shown form, and under a panel made visible again.
    TBox* late = NewBox(form, alNone, 50, 50, L"Late");
    EXPECT_TRUE(IsWindowVisible(late->Handle()));
    EXPECT_EQ(GetWindow(form->Handle(), GW_CHILD), late->Handle());
    panel->SetVisible(false);
    TBox* underHidden = NewBox(panel, alNone, 20, 20, L"UnderHidden");
    EXPECT_FALSE(underHidden->HandleAllocated() && IsWindowVisible(underHidden->Handle()));
    panel->SetVisible(true);
    EXPECT_TRUE(IsWindowVisible(underHidden->Handle()));
    EXPECT_EQ(GetWindow(panel->Handle(), GW_CHILD), underHidden->Handle());
    EXPECT_EQ(GetWindow(underHidden->Handle(), GW_HWNDNEXT), inner->Handle());

    // Hidden and shown again with its form.
    form->Hide();
    EXPECT_FALSE(IsWindowVisible(inner->Handle()));
    form->Show();
    EXPECT_TRUE(IsWindowVisible(inner->Handle()));
    EXPECT_TRUE(IsWindowVisible(underHidden->Handle()));
}

// A box whose window cannot be made while refuse is set.
class TRefusingBox : public TBox {
public:
    using TBox::TBox;
    bool refuse = true;

protected:
    void CreateWnd() override
    {
        if (refuse)
            throw EInvalidOperation(L"no window");
        TBox::CreateWnd();
    }
};

bool HasVisibleStyle(HWND Wnd) { return (GetWindowLongW(Wnd, GWL_STYLE) & WS_VISIBLE) != 0; }

// A child that cannot make its window while its form first shows: the panel
// made before it is not left shown, and hides once made invisible.
TEST_F(FormFixture, APanelWhoseChildFailedToShowHidesWhenMadeInvisible)
{
    TBox* panel = NewBox(form, alNone, 200, 200, L"Panel");
    auto* child = New<TRefusingBox>(panel);
    child->SetParent(panel);
    EXPECT_ANY_THROW(form->Show());
    Pump();
    ASSERT_TRUE(panel->HandleAllocated());
    EXPECT_EQ(HasVisibleStyle(panel->Handle()), panel->Showing());
    panel->SetVisible(false);
    child->refuse = false;
    form->Hide();
    form->Show();
    Pump();
    ASSERT_TRUE(IsWindowVisible(form->Handle()));
    EXPECT_FALSE(IsWindowVisible(panel->Handle()));
}

// A box whose own change of showing fails while fail is set: before its
// window changes, or after.
class TShowFailingBox : public TBox {
public:
    using TBox::TBox;
    enum TFail { fNone, fBefore, fAfter } fail = fNone;

protected:
    void Dispatch(TMessage& Message) override
    {
        const bool failing = Message.Msg == CM_SHOWINGCHANGED && fail != fNone;
        if (failing && fail == fBefore)
            throw EInvalidOperation(L"no change before");
        TBox::Dispatch(Message);
        if (failing)
            throw EInvalidOperation(L"no change after");
    }
};

// A panel whose own show fails, on every road: made and shown in one move
// with its form's first show (failing before or after its window's own
// change), and shown again under a shown form. It is not left on screen,
// and the next changes of Visible put it where they ask.
TEST_F(FormFixture, APanelWhoseOwnShowFailedHidesWhenMadeInvisible)
{
    const struct {
        const char* Road;
        bool ShownFirst;  // the form shows first, the panel is shown again later
        TShowFailingBox::TFail Fail;
    } roads[] = {
        {"made and shown with the form, failing before", false, TShowFailingBox::fBefore},
        {"made and shown with the form, failing after", false, TShowFailingBox::fAfter},
        {"shown again under a shown form, failing after", true, TShowFailingBox::fAfter},
    };
    for (const auto& road : roads) {
        SCOPED_TRACE(road.Road);
        TOwned<TForm> owner(New<TForm>(nullptr));
        owner->SetBounds(60, 60, 300, 200);
        auto* panel = New<TShowFailingBox>(owner.get());
        panel->SetBounds(0, 0, 100, 100);
        panel->SetParent(owner.get());
        if (road.ShownFirst) {
            owner->Show();
            panel->SetVisible(false);
        }
        panel->fail = road.Fail;
        if (road.ShownFirst)
            EXPECT_ANY_THROW(panel->SetVisible(true));
        else
            EXPECT_ANY_THROW(owner->Show());
        Pump();
        ASSERT_TRUE(panel->HandleAllocated());
        EXPECT_EQ(HasVisibleStyle(panel->Handle()), panel->Showing()) << "the window as the library reads it";

        panel->fail = TShowFailingBox::fNone;
        panel->SetVisible(false);
        owner->Hide();
        owner->Show();
        Pump();
        ASSERT_TRUE(IsWindowVisible(owner->Handle()));
        EXPECT_FALSE(IsWindowVisible(panel->Handle())) << "made invisible";
        panel->SetVisible(true);
        Pump();
        EXPECT_TRUE(IsWindowVisible(panel->Handle())) << "made visible";
    }
}

// A form placed on a panel of a form not shown yet: its OnShow runs before
// its window shows, as for a form that shows on its own.
TEST_F(FormFixture, AFormOnAPanelShowsAfterItsOnShow)
{
    TBox* panel = NewBox(form, alNone, 200, 200, L"Panel");
    auto* inner = New<TForm>(form);
    inner->SetBorderStyle(bsNone);
    inner->SetParent(panel);
    bool visibleInOnShow = true;
    inner->OnShow = [&](TObject*) { visibleInOnShow = HasVisibleStyle(inner->Handle()); };
    inner->Show();
    form->Show();
    Pump();
    EXPECT_TRUE(IsWindowVisible(inner->Handle()));
    EXPECT_FALSE(visibleInOnShow);
}

// A box with the frame styles it is given.
class TFramedBox : public TBox {
public:
    TFramedBox(TComponent* AOwner, DWORD Style, DWORD ExStyle) : TBox(AOwner), style_(Style), exStyle_(ExStyle)
    {
        SetBounds(0, 0, 200, 120);
    }

protected:
    void CreateParams(TCreateParams& Params) override
    {
        TBox::CreateParams(Params);
        Params.Style |= style_;
        Params.ExStyle |= exStyle_;
    }

private:
    DWORD style_, exStyle_;
};

// Layout before a window exists takes the frame the window will get off its
// size: the client area it works with is the one the window then has.
TEST_F(FormFixture, AControlWithoutAWindowKnowsTheClientAreaItsWindowWillHave)
{
    const struct {
        const char* Frame;
        DWORD Style, ExStyle;
    } cases[] = {
        {"none", 0, 0},
        {"border", WS_BORDER, 0},
        {"client edge", 0, WS_EX_CLIENTEDGE},
        {"static edge", 0, WS_EX_STATICEDGE},
        {"border and client edge", WS_BORDER, WS_EX_CLIENTEDGE},
        {"dialog frame", WS_DLGFRAME, 0},
        {"modal frame", 0, WS_EX_DLGMODALFRAME},
        {"thick frame", WS_THICKFRAME, 0},
        {"thick frame, client edge", WS_THICKFRAME, WS_EX_CLIENTEDGE},
        {"caption", WS_CAPTION, 0},
        {"tool caption, thick frame", WS_CAPTION | WS_THICKFRAME, WS_EX_TOOLWINDOW},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Frame);
        // Two controls of the same styles, asked before their windows exist.
        auto* box = New<TFramedBox>(form, c.Style, c.ExStyle);
        box->SetParent(form);
        auto* twin = New<TFramedBox>(form, c.Style, c.ExStyle);
        twin->SetVisible(false);
        twin->SetParent(form);
        ASSERT_FALSE(box->HandleAllocated());
        const RECT before = box->GetClientRect();
        const RECT again = twin->GetClientRect();
        EXPECT_TRUE(EqualRect(&before, &again));
        box->HandleNeeded();
        RECT made{};
        ::GetClientRect(box->Handle(), &made);
        EXPECT_EQ(before.right, made.right);
        EXPECT_EQ(before.bottom, made.bottom);
        EXPECT_EQ(twin->GetClientRect().right, made.right);
    }
}

// The system's border width is a setting the user can change while the
// program runs: a frame measured before is not used after.
TEST_F(FormFixture, AControlWithoutAWindowFollowsAChangedBorderWidth)
{
    UINT border = 0;
    ASSERT_TRUE(SystemParametersInfoW(SPI_GETBORDER, 0, &border, 0));
    const TScopeExit restored([border] { SystemParametersInfoW(SPI_SETBORDER, border, nullptr, 0); });
    for (UINT width : {border, border + 3, border + 1}) {
        SCOPED_TRACE(width);
        ASSERT_TRUE(SystemParametersInfoW(SPI_SETBORDER, width, nullptr, 0));
        auto* box = New<TFramedBox>(form, WS_THICKFRAME, 0);
        box->SetParent(form);
        ASSERT_FALSE(box->HandleAllocated());
        const RECT before = box->GetClientRect();
        box->HandleNeeded();
        RECT made{};
        ::GetClientRect(box->Handle(), &made);
        EXPECT_EQ(before.right, made.right);
        EXPECT_EQ(before.bottom, made.bottom);
    }
}

TEST_F(FormFixture, AnchorsAndConstraintsOnResize)
{
    form->SetClientWidth(300);
    form->SetClientHeight(200);
    struct Case {
        TAnchors anchors;
        int left, top, width, height;  // after the parent grows by 100 x 50
    };
    const Case cases[] = {
        {{akLeft, akTop}, 10, 10, 50, 20},
        {{akRight, akBottom}, 110, 60, 50, 20},
        {{akLeft, akTop, akRight}, 10, 10, 150, 20},
        {{akLeft, akTop, akRight, akBottom}, 10, 10, 150, 70},
    };
    std::vector<TBox*> boxes;
    for (const Case& c : cases) {
        TBox* box = NewBox(form, alNone, 50, 20);
        box->SetBounds(10, 10, 50, 20);
        box->SetAnchors(c.anchors);
        boxes.push_back(box);
    }
    form->Show();
    form->SetClientWidth(400);
    form->SetClientHeight(250);
    Pump();
    for (std::size_t i = 0; i < boxes.size(); ++i) {
        SCOPED_TRACE(i);
        ExpectBounds(boxes[i], cases[i].left, cases[i].top, cases[i].width, cases[i].height);
    }

    TBox* limited = NewBox(form, alNone, 50, 20);
    limited->GetConstraints()->SetMinWidth(30);
    limited->GetConstraints()->SetMaxHeight(40);
    limited->SetBounds(0, 0, 10, 100);
    EXPECT_EQ(limited->GetWidth(), 30);
    EXPECT_EQ(limited->GetHeight(), 40);
}

// --- the message chain -------------------------------------------------------------

TEST_F(FormFixture, WindowProcSeesMessagesFirstAndCanSwallowThem)
{
    auto* box = New<TJournaledBox>(form);
    box->SetParent(form);
    form->Show();
    box->journal.clear();
    std::vector<String> seen;
    TWndMethod original = box->WindowProc;
    bool swallow = false;
    box->WindowProc = [&](TMessage& m) {
        if (m.Msg == WM_APP + 1) {
            seen.push_back(L"hook");
            if (swallow) {
                m.Result = 7;
                return;
            }
        }
        original(m);
    };
    // Sent to the real window and performed directly: both go through the hook.
    SendOwnMessage(box->Handle(), WM_APP + 1, 0, 0);
    box->Perform(WM_APP + 1, 0, 0);
    EXPECT_EQ(seen, (std::vector<String>{L"hook", L"hook"}));
    EXPECT_EQ(box->journal, (std::vector<String>{L"handler", L"handler"}));

    swallow = true;
    EXPECT_EQ(SendOwnMessage(box->Handle(), WM_APP + 1, 0, 0), 7);
    EXPECT_EQ(box->journal.size(), 2u);
    box->WindowProc = original;
}

namespace {
WNDPROC subclassedProc = nullptr;
LRESULT CALLBACK ForwardingProc(HWND wnd, UINT msg, WPARAM wParam, LPARAM lParam)
{
    return CallWindowProcW(subclassedProc, wnd, msg, wParam, lParam);
}
} // namespace

// A window leads to its control for as long as both live: subclassed by
// someone else, recreated, and no longer once the control is freed.
TEST_F(FormFixture, WindowsLeadToTheirControlsWhileTheyLive)
{
    auto* box = New<TJournaledBox>(form);
    box->SetParent(form);
    form->Show();
    const HWND first = box->Handle();
    EXPECT_EQ(TWinControl::FromHandle(first), box);
    EXPECT_EQ(TWinControl::FromHandle(form->Handle()), form);
    const HWND foreign =
        CreateWindowExW(0, L"STATIC", L"", WS_CHILD, 0, 0, 10, 10, form->Handle(), nullptr, nullptr, nullptr);
    EXPECT_EQ(TWinControl::FromHandle(foreign), nullptr);
    DestroyWindow(foreign);

    subclassedProc = reinterpret_cast<WNDPROC>(
        SetWindowLongPtrW(first, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(&ForwardingProc)));
    EXPECT_EQ(TWinControl::FromHandle(first), box);
    box->journal.clear();
    SendOwnMessage(first, WM_APP + 1, 0, 0);
    SetWindowLongPtrW(first, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(subclassedProc));
    EXPECT_EQ(box->journal, std::vector<String>{L"handler"});

    box->RecreateWnd();
    const HWND second = box->Handle();
    ASSERT_NE(second, first);
    EXPECT_EQ(TWinControl::FromHandle(first), nullptr);
    EXPECT_EQ(TWinControl::FromHandle(second), box);
    box->journal.clear();
    SendOwnMessage(second, WM_APP + 1, 0, 0);
    EXPECT_EQ(box->journal, std::vector<String>{L"handler"});

    box->Free();
    EXPECT_EQ(TWinControl::FromHandle(second), nullptr);
}

TEST_F(FormFixture, ExceptionsStopAtTheWindowProcedure)
{
    auto* box = New<TJournaledBox>(form);
    box->SetParent(form);
    form->Show();
    String caught;
    TObject* sender = nullptr;
    Application->OnException = [&](TObject* s, const Exception& e) {
        sender = s;
        caught = e.Message();
    };
    SendOwnMessage(box->Handle(), WM_APP + 2, 0, 0);
    Application->OnException = nullptr;
    EXPECT_EQ(caught, L"broken handler");
    EXPECT_EQ(sender, box);
}

TEST_F(FormFixture, PropertyChangesSendTheirControlMessages)
{
    auto* box = New<TJournaledBox>(form);
    box->SetParent(form);
    auto* child = New<TJournaledBox>(form);
    child->SetParent(box);
    form->Show();
    box->journal.clear();
    child->journal.clear();

    box->SetEnabled(false);
    EXPECT_FALSE(IsWindowEnabled(box->Handle()));
    box->SetColor(clRed);
    box->GetFont()->SetHeight(-20);
    box->SetText(L"caption");
    EXPECT_EQ(box->GetText(), L"caption");
    wchar_t buf[32];
    GetWindowTextW(box->Handle(), buf, 32);
    EXPECT_STREQ(buf, L"caption");
    box->SetVisible(false);
    EXPECT_FALSE(IsWindowVisible(box->Handle()));
    EXPECT_FALSE(child->Showing());
    EXPECT_EQ(box->journal, (std::vector<String>{L"enabled", L"color", L"font", L"text", L"visible", L"showing"}));
    // The child follows its parent's colour and font and is told that it is hidden.
    EXPECT_EQ(child->GetColor(), clRed);
    EXPECT_EQ(child->GetFont()->GetHeight(), -20);
    EXPECT_EQ(child->journal, (std::vector<String>{L"color", L"font", L"showing"}));

    // A font set on the child itself stops it following.
    child->GetFont()->SetHeight(-9);
    EXPECT_FALSE(child->GetParentFont());
    box->GetFont()->SetHeight(-30);
    EXPECT_EQ(child->GetFont()->GetHeight(), -9);
}

TEST_F(FormFixture, ChildNotificationsComeBackReflected)
{
    auto* button = New<TPushWindow>(form);
    button->SetParent(form);
    form->Show();
    SendMessageW(button->Handle(), BM_CLICK, 0, 0);
    Pump();
    ASSERT_FALSE(button->journal.empty());
    EXPECT_EQ(button->journal.back(), L"cn_command " + IntToStr(BN_CLICKED));
}

// --- mouse ----------------------------------------------------------------------------

namespace {

// A 200 x 100 box on the shown form with a 40 x 20 graphic child at (10, 10).
std::pair<TJournaledBox*, TJournaledGraphic*> BoxWithGraphic(TCustomForm* form)
{
    auto* box = New<TJournaledBox>(form);
    box->SetBounds(0, 0, 200, 100);
    box->SetParent(form);
    auto* graphic = New<TJournaledGraphic>(form);
    graphic->SetBounds(10, 10, 40, 20);
    graphic->SetParent(box);
    form->Show();
    Pump();
    return {box, graphic};
}

} // namespace

TEST_F(FormFixture, MouseEnterAndLeaveFollowTheControlUnderTheMouse)
{
    auto [box, graphic] = BoxWithGraphic(form);
    box->journal.clear();
    graphic->journal.clear();
    int entered = 0;
    box->OnMouseEnter = [&](TObject*) { ++entered; };

    SendMessageW(box->Handle(), WM_MOUSEMOVE, 0, MAKELPARAM(100, 50));
    SendMessageW(box->Handle(), WM_MOUSEMOVE, 0, MAKELPARAM(20, 15));
    EXPECT_EQ(MouseControl(), graphic);
    EXPECT_TRUE(graphic->MouseInClient());
    SendMessageW(box->Handle(), WM_MOUSEMOVE, 0, MAKELPARAM(120, 50));
    EXPECT_FALSE(graphic->MouseInClient());
    // The window reports that the mouse left it.
    SendMessageW(box->Handle(), WM_MOUSELEAVE, 0, 0);
    EXPECT_EQ(box->journal, (std::vector<String>{L"enter", L"leave", L"enter", L"leave"}));
    EXPECT_EQ(graphic->journal, (std::vector<String>{L"enter", L"leave"}));
    EXPECT_EQ(entered, 2);
    EXPECT_EQ(MouseControl(), nullptr);
}

TEST_F(FormFixture, AParentsLeaveAfterItsWindowedChildTookTheMouseLeavesTheChildAlone)
{
    // The pointer going from a window straight onto a child window: the
    // platform reports the parent's leave after the child's first move.
    auto* box = New<TJournaledBox>(form);
    box->SetBounds(0, 0, 200, 100);
    box->SetParent(form);
    auto* child = New<TJournaledBox>(form);
    child->SetBounds(100, 20, 60, 40);
    child->SetParent(box);
    form->Show();
    Pump();
    box->journal.clear();
    child->journal.clear();

    SendMessageW(box->Handle(), WM_MOUSEMOVE, 0, MAKELPARAM(50, 50));
    SendMessageW(child->Handle(), WM_MOUSEMOVE, 0, MAKELPARAM(10, 10));
    SendMessageW(box->Handle(), WM_MOUSELEAVE, 0, 0);
    EXPECT_EQ(box->journal, (std::vector<String>{L"enter", L"leave"}));
    EXPECT_EQ(child->journal, (std::vector<String>{L"enter"}));
    EXPECT_EQ(MouseControl(), child);
    // Its own leave does.
    SendMessageW(child->Handle(), WM_MOUSELEAVE, 0, 0);
    EXPECT_EQ(child->journal, (std::vector<String>{L"enter", L"leave"}));
    EXPECT_EQ(MouseControl(), nullptr);
}

TEST_F(FormFixture, ACapturedMouseAwayFromTheControlDoesNotEnterIt)
{
    // Moves a control gets under capture while the pointer is off it report
    // no entry; back over it they do.
    auto [box, graphic] = BoxWithGraphic(form);
    HWND wnd = box->Handle();
    box->journal.clear();
    graphic->journal.clear();

    SetCapture(wnd);
    SendMessageW(wnd, WM_MOUSEMOVE, MK_LBUTTON, MAKELPARAM(100, 50));
    SendMessageW(wnd, WM_MOUSELEAVE, 0, 0);
    SendMessageW(wnd, WM_MOUSEMOVE, MK_LBUTTON, MAKELPARAM(300, 150));
    SendMessageW(wnd, WM_MOUSEMOVE, MK_LBUTTON, MAKELPARAM(static_cast<WORD>(-20), 40));
    EXPECT_EQ(box->journal, (std::vector<String>{L"enter", L"leave"}));
    EXPECT_EQ(MouseControl(), nullptr);
    SendMessageW(wnd, WM_MOUSEMOVE, MK_LBUTTON, MAKELPARAM(120, 50));
    EXPECT_EQ(box->journal, (std::vector<String>{L"enter", L"leave", L"enter"}));
    ReleaseCapture();
    SendMessageW(wnd, WM_MOUSELEAVE, 0, 0);
    box->journal.clear();

    // A graphic child holding the mouse through its parent.
    SendMessageW(wnd, WM_MOUSEMOVE, 0, MAKELPARAM(20, 15));
    SendMessageW(wnd, WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(20, 15));
    ASSERT_EQ(GetCaptureControl(), graphic);
    SendMessageW(wnd, WM_MOUSELEAVE, 0, 0);
    SendMessageW(wnd, WM_MOUSEMOVE, MK_LBUTTON, MAKELPARAM(150, 80));
    EXPECT_EQ(graphic->journal, (std::vector<String>{L"enter", L"leave"}));
    EXPECT_NE(MouseControl(), graphic);
    SendMessageW(wnd, WM_MOUSEMOVE, MK_LBUTTON, MAKELPARAM(25, 18));
    EXPECT_EQ(graphic->journal, (std::vector<String>{L"enter", L"leave", L"enter"}));
    SendMessageW(wnd, WM_LBUTTONUP, 0, MAKELPARAM(25, 18));
    SendMessageW(wnd, WM_MOUSELEAVE, 0, 0);
    EXPECT_EQ(GetCapture(), nullptr);
}

TEST_F(FormFixture, GraphicControlCapturesThroughItsParentAndClicksOnlyInside)
{
    auto* graphic = New<TJournaledGraphic>(form);
    graphic->SetBounds(10, 10, 40, 20);
    graphic->SetParent(form);
    form->Show();
    int clicks = 0;
    std::vector<POINT> moves;
    graphic->OnClick = [&](TObject*) { ++clicks; };
    graphic->OnMouseMove = [&](TObject*, TShiftState, int x, int y) { moves.push_back({x, y}); };
    HWND wnd = form->Handle();

    SendMessageW(wnd, WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(20, 15));
    EXPECT_EQ(GetCapture(), wnd);
    EXPECT_EQ(GetCaptureControl(), graphic);
    // Outside the control, the captured mouse still goes to it.
    SendMessageW(wnd, WM_MOUSEMOVE, MK_LBUTTON, MAKELPARAM(200, 100));
    ASSERT_EQ(moves.size(), 1u);
    EXPECT_EQ(moves[0].x, 190);
    EXPECT_EQ(moves[0].y, 90);
    SendMessageW(wnd, WM_LBUTTONUP, 0, MAKELPARAM(200, 100));
    EXPECT_EQ(clicks, 0);
    EXPECT_EQ(GetCapture(), nullptr);

    SendMessageW(wnd, WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(20, 15));
    SendMessageW(wnd, WM_LBUTTONUP, 0, MAKELPARAM(22, 16));
    EXPECT_EQ(clicks, 1);
}

TEST_F(FormFixture, FindsTheControlUnderAScreenPoint)
{
    form->SetPosition(poDesigned);
    TBox* panel = NewBox(form, alNone, 200, 150);
    panel->SetBounds(20, 20, 200, 150);
    auto* graphic = New<TJournaledGraphic>(form);
    graphic->SetBounds(30, 40, 50, 20);
    graphic->SetParent(panel);
    form->Show();
    Pump();
    EXPECT_EQ(FindVCLWindow(graphic->ClientToScreen({5, 5})), graphic);
    EXPECT_EQ(FindVCLWindow(panel->ClientToScreen({150, 100})), panel);
    EXPECT_EQ(FindDragTarget(panel->ClientToScreen({31, 41}), false), graphic);
    EXPECT_EQ(GetParentForm(graphic), form);
    EXPECT_EQ(panel->ControlAtPos({35, 45}, false), graphic);
    graphic->SetEnabled(false);
    EXPECT_EQ(panel->ControlAtPos({35, 45}, false), nullptr);
    EXPECT_EQ(panel->ControlAtPos({35, 45}, true), graphic);
}

// --- painting and scaling ---------------------------------------------------------------

class TSquare : public TGraphicControl {
public:
    using TGraphicControl::TGraphicControl;

protected:
    void Paint() override
    {
        GetCanvas()->GetBrush()->SetColor(clRed);
        GetCanvas()->FillRect(TRect(0, 0, GetWidth(), GetHeight()));
    }
};

TEST_F(FormFixture, PaintToDrawsTheWindowAndItsGraphicChildren)
{
    form->SetColor(clWhite);
    form->SetClientWidth(100);
    form->SetClientHeight(60);
    auto* square = New<TSquare>(form);
    square->SetBounds(10, 10, 20, 20);
    square->SetParent(form);
    form->Show();
    Pump();

    TMemoryDC dc;
    BITMAPINFO bi{};
    bi.bmiHeader = {sizeof(bi.bmiHeader), 100, -60, 1, 32, BI_RGB};
    void* bits = nullptr;
    TBitmapHandle bmp(CreateDIBSection(dc.Get(), &bi, DIB_RGB_COLORS, &bits, nullptr, 0));
    TSelectObject select(dc.Get(), bmp.Get());
    form->PaintTo(dc.Get(), 0, 0);
    GdiFlush();
    auto pixel = [&](int x, int y) { return static_cast<DWORD*>(bits)[y * 100 + x] & 0xFFFFFF; };
    EXPECT_EQ(pixel(15, 15), 0xFF0000u);  // red in a DIB's BGR order
    EXPECT_EQ(pixel(50, 50), 0xFFFFFFu);
    EXPECT_EQ(pixel(9, 9), 0xFFFFFFu);
}

TEST_F(FormFixture, ChangeScaleScalesBoundsFontsAndLimits)
{
    TBox* panel = NewBox(form, alNone, 100, 40);
    panel->SetBounds(10, 20, 100, 40);
    panel->GetConstraints()->SetMinWidth(50);
    panel->GetFont()->SetHeight(-12);
    TBox* inner = NewBox(panel, alNone, 30, 10);
    inner->SetBounds(5, 5, 30, 10);
    panel->ScaleBy(3, 2);
    ExpectBounds(panel, 15, 30, 150, 60);
    ExpectBounds(inner, 8, 8, 45, 15);
    EXPECT_EQ(panel->GetFont()->GetHeight(), -18);
    EXPECT_EQ(panel->GetConstraints()->GetMinWidth(), 75);
    // The child follows its parent's font rather than scaling its own.
    EXPECT_EQ(inner->GetFont()->GetHeight(), -18);
}

} // namespace

// --- the control under the real pointer ----------------------------------------------

namespace {

// Moves the real pointer to At (client point of Wnd) and runs the application's
// loop until Wnd has seen the move and the loop went idle twice after it.
// Waits on the move itself: a machine under load delivers it late, not never.
void MoveAndIdle(TWinControl* Wnd, POINT At, int& Idles, POINT& Seen)
{
    POINT screen = At;
    ClientToScreen(Wnd->Handle(), &screen);
    std::vector<INPUT> move{testing_support::MouseInput(MOUSEEVENTF_MOVE, screen)};
    Seen = {-1, -1};
    SendInput(1, move.data(), sizeof(INPUT));
    while (Seen.x != At.x || Seen.y != At.y) {
        MsgWaitForMultipleObjectsEx(0, nullptr, INFINITE, QS_ALLINPUT, MWMO_INPUTAVAILABLE);
        MSG msg;
        while (PeekMessageW(&msg, nullptr, 0, 0, PM_NOREMOVE) && (Seen.x != At.x || Seen.y != At.y))
            Application->HandleMessage();
    }
    const int wanted = Idles + 2;
    while (Idles < wanted)
        Application->HandleMessage();
}

} // namespace

// The pointer resting over a control and moving a little: the mouse control
// stays what it is. The window's own moves and the application's idle look at
// the same point and must name the same control, or each move is a leave and
// an enter (a hot tool button flickers, a hint is cancelled).
TEST_F(FormFixture, SmallMovesOverOneControlNeitherLeaveNorEnterIt)
{
    enum TKind { ToolButton, EditOnToolBar, DisabledGraphic };
    struct TCase {
        const char* Name;
        TKind Kind;
    } const cases[] = {{"a tool button of a bar", ToolButton},
                       {"an edit on a tool bar", EditOnToolBar},
                       {"a disabled graphic control", DisabledGraphic}};
    const testing_support::TPointerKept kept;
    const TIdleEvent oldIdle = Application->OnIdle;
    const TScopeExit restore([&] { Application->OnIdle = oldIdle; });
    int idles = 0;
    Application->OnIdle = [&](TObject*, bool& Done) {
        ++idles;
        Done = false;
    };
    for (const TCase& c : cases) {
        TCustomForm* host = New<TForm>(nullptr);
        TScopeExit freeHost([&] {
            host->Free();
            Pump();
        });
        host->SetBounds(60, 60, 320, 200);
        // Window gets the moves, Target is the control under the pointer.
        TWinControl* window = nullptr;
        TControl* target = nullptr;
        std::vector<std::pair<TControl*, String>> watched;
        if (c.Kind == ToolButton || c.Kind == EditOnToolBar) {
            auto* bar = New<TToolBar>(host);
            bar->SetBounds(0, 0, 300, 40);
            bar->SetParent(host);
            watched.emplace_back(bar, L"bar");
            if (c.Kind == ToolButton) {
                for (const wchar_t* caption : {L"A", L"B"}) {
                    auto* button = New<TToolButton>(host);
                    button->SetCaption(caption);
                    button->SetParent(bar);
                    target = target ? target : button;
                }
                window = bar;
            } else {
                auto* edit = New<TEdit>(host);
                edit->SetBounds(10, 5, 150, 25);
                edit->SetParent(bar);
                window = edit;
                target = edit;
            }
        } else {
            auto [box, graphic] = BoxWithGraphic(host);
            graphic->SetEnabled(false);
            window = box;
            target = graphic;
            watched.emplace_back(box, L"box");
        }
        watched.emplace_back(target, L"control");
        POINT seen{};
        window->OnMouseMove = [&](TObject*, TShiftState, int X, int Y) { seen = {X, Y}; };
        host->Show();
        SetForegroundWindow(host->Handle());
        Pump();
        std::vector<String> journal;
        for (const auto& [control, name] : watched) {
            control->OnMouseEnter = [&journal, name](TObject*) { journal.push_back(name + L" enter"); };
            control->OnMouseLeave = [&journal, name](TObject*) { journal.push_back(name + L" leave"); };
        }
        const RECT r = target == window ? target->GetClientRect() : target->GetBoundsRect();
        const POINT at{r.left + 5, r.top + 5};
        MoveAndIdle(window, at, idles, seen);
        TControl* const under = MouseControl();
        EXPECT_TRUE(under == window || under == target) << c.Name;
        journal.clear();
        for (int step = 1; step <= 3; ++step)
            MoveAndIdle(window, {at.x + 2 * step, at.y + step}, idles, seen);
        EXPECT_EQ(journal, std::vector<String>{}) << c.Name;
        EXPECT_EQ(MouseControl(), under) << c.Name;
    }
}
