// The extended border window under the mouse and at its edges, with the
// "Borders" test skin (shadow 10 on each side, border width 6, title 34):
// a resize band dragged with real input, a maximised caption dragged off
// its place, a translucent drag docking to the screen edges, title-bar items
// under the cursor and double-clicked, the menu line and a form without
// caption in the geometry, skinned scroll bars in the client hole, what the
// screen shows of the band and of the form in the hole, and a border update
// while the form goes.
#include "SkinnedForms.h"
#include "ProviderFrameFixture.h"
#include "RealDrag.h"
#include "ScopeExit.h"
#include "acHandlersStartup.h"
#include "acTitleBar.h"
#include "acntUtils.h"
#include "sWindowHelpers.h"
#include "sBorderWindow.h"
#include "sConst.h"
#include "sSkinManager.h"
#include "sSkinProvider.h"
#include "sSkinProviderAnim.h"
#include <functional>

using namespace skinned_controls;

namespace {

struct TBorderScene : provider_frame::TFrameScene {
    explicit TBorderScene(const char* Skin = "Borders") : TFrameScene(true, Skin) {}
};

// Translucent moves on for as long as this lives.
struct TTranslucentMoves {
    TacBlendOnMoving& blend;
    explicit TTranslucentMoves(TsSkinManager* Manager) : blend(*Manager->AnimEffects()->BlendOnMoving)
    {
        blend.Active = true;
        blend.BlendValue = 170;
        blend.Time = 120;
    }
    ~TTranslucentMoves() { blend.Active = false; }
    TTranslucentMoves(const TTranslucentMoves&) = delete;
    TTranslucentMoves& operator=(const TTranslucentMoves&) = delete;
};

// A sizeable skinned form with its border window; WithBar gives it a title
// bar made before its provider.
struct TBorderedForm : provider_frame::TFramedForm {
    TsTitleBar* bar = nullptr;   // owned by the form

    explicit TBorderedForm(TsSkinManager* Manager, bool WithBar = false,
                           const std::function<void(TForm*)>& Before = nullptr)
    {
        Make(Manager, bsSizeable, Before, [this, WithBar] {
            if (WithBar)
                bar = New<TsTitleBar>(form.get());
        });
    }
    RECT FormRect() const
    {
        RECT r{};
        GetWindowRect(Wnd(), &r);
        return r;
    }
    int W() const { return BorderRect().right - BorderRect().left; }
    int H() const { return BorderRect().bottom - BorderRect().top; }
    // The border window sits where the form says.
    bool Placed() const
    {
        const RECT f = FormRect(), b = BorderRect();
        return f.left - b.left == Border()->OffsetX() && f.top - b.top == Border()->OffsetY();
    }
    void Refresh()
    {
        provider->FCommonData->BGChanged = true;
        Border()->UpdateExBordersPos(true, 255);
        testing_support::PumpMessages();
    }
    // The form active and its border window showing the active frame.
    void Activate()
    {
        SetActiveWindow(Wnd());
        SetForegroundWindow(Wnd());
        testing_support::PumpMessages();
        provider->FormActive = true;
        Refresh();
    }
    TacTitleBarItem* AddItem(TacBtnStyle Style)
    {
        TacTitleBarItem* item = bar->GetItems()->Add();
        item->Style = Style;
        item->AutoSize = false;
        item->Width = 30;
        item->Height = 18;
        Refresh();
        return item;
    }
};

// --- Real input -------------------------------------------------------------
using real_drag::SendMouseInput;

void WaitUntil(const std::function<bool()>& Done)
{
    for (int i = 0; i < 400 && !Done(); ++i) {
        testing_support::PumpMessages();
        Sleep(5);
    }
    testing_support::PumpMessages();
}

bool CursorAt(POINT P)
{
    POINT c{};
    GetCursorPos(&c);
    return c.x == P.x && c.y == P.y;
}

void MoveCursor(POINT P)
{
    SendMouseInput(MOUSEEVENTF_MOVE, P);
    WaitUntil([P] { return CursorAt(P); });
}

// A drag run by a timer of this thread: the system's move and size loops
// run inside the press, and the timer moves the mouse and lets go there.
std::vector<POINT> dragPath;
int dragStep = 0;

void CALLBACK DragTimerProc(HWND, UINT, UINT_PTR Id, DWORD)
{
    ++dragStep;
    const std::size_t moves = dragPath.size();
    if (dragStep % 2 == 0 && static_cast<std::size_t>(dragStep / 2) <= moves)
        SendMouseInput(MOUSEEVENTF_MOVE, dragPath[dragStep / 2 - 1]);
    else if (dragStep == static_cast<int>(moves) * 2 + 3) {
        SendMouseInput(MOUSEEVENTF_LEFTUP);
        KillTimer(nullptr, Id);
    }
}

// Presses at the cursor, follows Path and lets go.
void Drag(std::vector<POINT> Path)
{
    dragPath = std::move(Path);
    dragStep = 0;
    const int last = static_cast<int>(dragPath.size()) * 2 + 3;
    SetTimer(nullptr, 0, 40, DragTimerProc);
    SendMouseInput(MOUSEEVENTF_LEFTDOWN);
    WaitUntil([last] { return dragStep >= last && !(GetAsyncKeyState(VK_LBUTTON) & 0x8000); });
}

COLORREF ScreenColor(POINT P)
{
    testing_support::PumpMessages();
    const TWindowDC dc(nullptr);
    return GetPixel(dc.Get(), P.x, P.y);
}

void ExpectColorNear(COLORREF Actual, COLORREF Expected)
{
    EXPECT_NEAR(GetRValue(Actual), GetRValue(Expected), 3);
    EXPECT_NEAR(GetGValue(Actual), GetGValue(Expected), 3);
    EXPECT_NEAR(GetBValue(Actual), GetBValue(Expected), 3);
}

} // namespace

// ---------------------------------------------------------------------------
// The right band pressed and dragged: the system sizes the form and the
// border window follows its new size.
TEST(BorderWindowDrag, ABandDragResizesTheFormAndTheBorderFollows)
{
    TBorderScene scene;
    TBorderedForm f(scene.manager.get());
    const RECT before = f.FormRect();
    const RECT borderBefore = f.BorderRect();
    const int rightMargin = borderBefore.right - before.right;
    const POINT start = f.At(f.W() - 6, f.H() / 2);
    ASSERT_EQ(f.Hit(f.W() - 6, f.H() / 2), HTRIGHT);
    MoveCursor(start);
    ASSERT_EQ(WindowFromPoint(start), f.BorderWnd()) << "the band belongs to the border window";
    Drag({POINT{start.x + 20, start.y}, POINT{start.x + 40, start.y}});
    const RECT after = f.FormRect();
    EXPECT_EQ(after.left, before.left);
    EXPECT_EQ(after.top, before.top);
    EXPECT_EQ(after.right - after.left, before.right - before.left + 40);
    EXPECT_EQ(after.bottom - after.top, before.bottom - before.top);
    EXPECT_TRUE(f.Placed()) << "the border follows";
    const RECT border = f.BorderRect();
    EXPECT_EQ(border.right - after.right, rightMargin) << "the band is outside the grown form again";
    TBitmap* cache = f.provider->FCommonData->FCacheBmp;
    ASSERT_NE(cache, nullptr);
    EXPECT_EQ(border.right - border.left, cache->GetWidth());
    // The hole follows the new client: a point of the new client area is the form's.
    EXPECT_FALSE(f.InBorderRegion(f.provider->OffsetX() + f.form->GetClientWidth() - 5, f.provider->OffsetY() + 20));
    EXPECT_TRUE(f.InBorderRegion(border.right - border.left - 12, f.H() / 2)) << "the new right border";
}

// The caption of a maximised form pressed and dragged past five pixels: the
// form comes back to its normal size under the cursor, the system's move
// going on from there.
TEST(BorderWindowDrag, AMaximisedCaptionDraggedAwayRestoresTheFormUnderTheCursor)
{
    TBorderScene scene;
    TBorderedForm f(scene.manager.get());
    SendMessageW(f.Wnd(), WM_SYSCOMMAND, SC_MAXIMIZE, 0);
    testing_support::PumpMessages();
    ASSERT_TRUE(IsZoomed(f.Wnd()));
    const TRect S = f.provider->ShadowSize();
    // A caption point of the border window on the screen, away from the buttons.
    const int x = f.W() / 3;
    POINT start{-1, -1};
    for (int py = S.top + 4; py <= f.provider->CaptionHeight(true) + S.top && start.y < 0; ++py) {
        const POINT p = f.At(x, py);
        if (p.y >= 0 && f.Hit(x, py) == HTCAPTION && WindowFromPoint(p) == f.BorderWnd())
            start = p;
    }
    ASSERT_GE(start.y, 0) << "the maximised caption belongs to the border window";
    MoveCursor(start);

    // Pressed and moved a little: still maximised, the press remembered.
    SendMouseInput(MOUSEEVENTF_LEFTDOWN);
    WaitUntil([&] { return f.Border()->MaxMoving; });
    EXPECT_TRUE(f.Border()->MaxMoving);
    MoveCursor(POINT{start.x + 4, start.y + 3});
    EXPECT_TRUE(IsZoomed(f.Wnd())) << "within five pixels";
    EXPECT_TRUE(f.Border()->MaxMoving);
    SendMouseInput(MOUSEEVENTF_LEFTUP);
    WaitUntil([] { return !(GetAsyncKeyState(VK_LBUTTON) & 0x8000); });
    WaitUntil([&] { return !f.Border()->MaxMoving; });
    EXPECT_TRUE(IsZoomed(f.Wnd()));
    EXPECT_FALSE(f.Border()->MaxMoving) << "the release ends it";

    // Pressed again (far enough from the first press not to make a double
    // click) and dragged further: restored under the cursor, the system's
    // move going on from there to the end of the drag.
    const POINT again{start.x + 40, start.y};
    ASSERT_EQ(f.Hit(x + 40, again.y - f.BorderRect().top), HTCAPTION);
    MoveCursor(again);
    // Along the caption strip (the border window sees the mouse only there),
    // then down with the system's move.
    const POINT turn{again.x + 20, again.y}, target{again.x + 40, again.y + 40};
    Drag({turn, target});
    EXPECT_FALSE(IsZoomed(f.Wnd()));
    EXPECT_FALSE(f.Border()->MaxMoving);
    const RECT r = f.FormRect();
    const int width = r.right - r.left;
    EXPECT_EQ(width, 300) << "its normal size";
    EXPECT_EQ(r.bottom - r.top, 200);
    // Placed with its middle under the cursor (8 pixels above the screen's
    // top while the cursor is near it), then moved with the mouse.
    const int placedTop = turn.y <= 24 ? -8 : turn.y - 8;
    EXPECT_EQ(r.left, target.x - width / 2);
    EXPECT_EQ(r.top, placedTop + (target.y - turn.y));
    EXPECT_TRUE(f.Placed());
}

// While the form is dragged translucently the border window moves; the
// form's place inside it docks to the work area's edges.
TEST(BorderWindowDrag, ATranslucentDragDocksTheFormsPlaceToTheScreenEdges)
{
    for (const char* skin : {"Borders", "BordersMode1"}) {
        SCOPED_TRACE(skin);
        TBorderScene scene(skin);
        TBorderedForm f(scene.manager.get());
        f.provider->FScreenSnap = true;
        TRect work;
        GetFormWorkArea(f.form.get(), work);
        const TsSkinDataValues& d = scene.manager->CommonSkinData;
        const TRect S = f.provider->ShadowSize();
        const int extra = f.Border()->ExtraBorderWidth();
        const int dock = work.left + extra + d.ExShadowOffs;
        // Where the visible form lies in the window: after the shadow and the
        // extra border, or (mode 1) after the extra border and the content offset.
        const int inside = d.ExDrawMode == 0 ? S.left + extra : extra + d.ExContentOffs;
        const int y = work.top + 150;
        const struct {
            const char* Case;
            Cardinal State;
            int VisibleLeft;   // where the form's place is moved
            int Expected;      // where it stays
        } rows[] = {
            {"near the left edge, translucent", 0x80, dock + 3, dock},
            {"far from the edges, translucent", 0x80, dock + 80, dock + 80},
            {"near the left edge, not translucent", 0, dock + 3, dock + 3},
        };
        for (const auto& row : rows) {
            SCOPED_TRACE(row.Case);
            f.provider->SetFormState(f.provider->GetFormState() | row.State);
            SetWindowPos(f.BorderWnd(), nullptr, row.VisibleLeft - inside, y, 0, 0,
                         SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
            f.provider->SetFormState(f.provider->GetFormState() & ~0x80u);
            const RECT r = f.BorderRect();
            EXPECT_EQ(r.left + inside, row.Expected);
            EXPECT_EQ(r.top, y);
            EXPECT_EQ(f.Border()->LastTopLeft, TPoint(r.left, r.top));
        }
    }
}

// ---------------------------------------------------------------------------
// A translucent drag of a form with a border window shows the form's frame
// image in that window; a size change during the drag makes the image again
// at the new size, and the drag ends with the border around the new size.
TEST(BorderWindowDrag, ATranslucentDragShowsTheFrameAndFollowsASizeChange)
{
    TBorderScene scene;
    const TTranslucentMoves translucent(scene.manager.get());
    TBorderedForm f(scene.manager.get());
    f.Activate();
    const TRect S = f.provider->ShadowSize();
    const int W = f.W(), H = f.H();
    const COLORREF band = RGB(0xA0, 0x30, 0x20);

    // Started as a press on the caption starts it, without the system's
    // move loop; the steps run here one at a time.
    StartMoveAnimation(f.provider, false);
    auto* timer = dynamic_cast<TacMoveTimer*>(f.provider->FormTimer);
    ASSERT_NE(timer, nullptr);
    ASSERT_NE(f.provider->GetFormState() & 0x80, 0u);
    timer->SetEnabled(false);
    {
        SCOPED_TRACE("the form waits unseen right behind the window that carries the drag");
        EXPECT_EQ(GetWindow(f.BorderWnd(), GW_HWNDNEXT), f.Wnd());
        EXPECT_NE(GetWindowLongW(f.Wnd(), GWL_EXSTYLE) & WS_EX_LAYERED, 0);
    }
    timer->TimeHandler();
    {
        SCOPED_TRACE("the first step shows the frame opaque");
        ExpectColorNear(ScreenColor(f.At(S.left + 1, H / 2)), band);
    }

    SetWindowPos(f.Wnd(), nullptr, 0, 0, 360, 240, SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
    testing_support::PumpMessages();
    ASSERT_NE(f.provider->GetFormState() & 0x80, 0u) << "still dragged";
    EXPECT_EQ(f.W(), W + 60);
    EXPECT_EQ(f.H(), H + 40);
    {
        // Shown at the drag's alpha (247 after one step from 255 towards 170).
        SCOPED_TRACE("the right band of the new size");
        const COLORREF c = ScreenColor(f.At(W + 60 - S.right - 2, (H + 40) / 2));
        EXPECT_NEAR(GetRValue(c), 0xA0, 12);
        EXPECT_NEAR(GetGValue(c), 0x30, 12);
        EXPECT_NEAR(GetBValue(c), 0x20, 12);
    }

    FinishFormAnimation(f.provider, nullptr);
    testing_support::PumpMessages();
    EXPECT_EQ(f.provider->GetFormState() & 0x80, 0u);
    EXPECT_EQ(GetWindowLongW(f.Wnd(), GWL_EXSTYLE) & WS_EX_LAYERED, 0) << "the form shows itself again";
    EXPECT_EQ(GetWindow(f.BorderWnd(), GW_HWNDNEXT), f.Wnd());
    EXPECT_EQ(f.W(), W + 60);
    EXPECT_EQ(f.H(), H + 40);
    EXPECT_TRUE(f.Placed());
}

// ---------------------------------------------------------------------------
// A translucent drag by the border window's caption, with the system's move
// loop: the border window carries the drag and, when the mouse is let go,
// the form is where the border window went, the border around it and the
// form glued to it beside it again. Let go on the top edge of the work area,
// the sizeable form is maximised.
TEST(BorderWindowDrag, ATranslucentCaptionDragMovesTheFormAndItsGluedForm)
{
    const real_drag::TFullWindowDrag fullDrag;
    if (!fullDrag.Available)
        GTEST_SKIP() << "the system drags an outline here";
    TBorderScene scene;
    const TTranslucentMoves translucent(scene.manager.get());
    TBorderedForm f(scene.manager.get());
    f.form->SetName(L"Master");
    f.provider->FGluedForms->Add(L"Glued");
    provider_frame::TFramedForm glued(scene.manager.get());
    glued.form->SetName(L"Glued");
    {
        // Glued where the border windows touch, the glued form right of the master.
        const int extra = BorderFormExtraBorderWidth(f.provider->BorderForm, f.Wnd());
        const RECT m = f.FormRect();
        RECT s{};
        GetWindowRect(glued.Wnd(), &s);
        TRect mine, theirs;
        f.provider->InflateByExtBorders(extra, TRect(m.left, m.top, m.right, m.bottom), mine, true);
        f.provider->InflateByExtBorders(extra, TRect(s.left, s.top, s.right, s.bottom), theirs, true);
        glued.form->SetBounds(s.left + mine.right - theirs.left, m.top, s.right - s.left, s.bottom - s.top);
        testing_support::PumpMessages();
    }
    f.Activate();
    const RECT before = f.FormRect();
    RECT gluedBefore{};
    GetWindowRect(glued.Wnd(), &gluedBefore);

    // A caption point of the border window, away from the buttons.
    auto captionPoint = [&f](int x) {
        const TRect S = f.provider->ShadowSize();
        for (int py = S.top + 4; py <= f.provider->CaptionHeight(true) + S.top; ++py) {
            const POINT p = f.At(x, py);
            if (f.Hit(x, py) == HTCAPTION && WindowFromPoint(p) == f.BorderWnd())
                return p;
        }
        return POINT{-1, -1};
    };
    const POINT start = captionPoint(f.W() / 3);
    ASSERT_GE(start.y, 0) << "the caption belongs to the border window";
    MoveCursor(start);
    Drag({POINT{start.x + 20, start.y + 15}, POINT{start.x + 40, start.y + 30}});
    {
        SCOPED_TRACE("let go in the middle of the screen");
        const RECT after = f.FormRect();
        EXPECT_EQ(after.left, before.left + 40);
        EXPECT_EQ(after.top, before.top + 30);
        EXPECT_EQ(after.right - after.left, 300);
        EXPECT_EQ(after.bottom - after.top, 200);
        EXPECT_TRUE(f.Placed()) << "the border stays around the form";
        ASSERT_TRUE(f.provider->IsGluedSlave(glued.form.get())) << "the drag glued the form beside it";
        RECT g{};
        GetWindowRect(glued.Wnd(), &g);
        EXPECT_EQ(g.left, gluedBefore.left + 40) << "the glued form followed";
        EXPECT_EQ(g.top, gluedBefore.top + 30);
        EXPECT_FALSE(IsZoomed(f.Wnd()));
        EXPECT_EQ(f.provider->GetFormState() & 0x80, 0u);
        EXPECT_EQ(GetWindowLongW(f.Wnd(), GWL_EXSTYLE) & WS_EX_LAYERED, 0);
        EXPECT_EQ(GetWindow(f.BorderWnd(), GW_HWNDNEXT), f.Wnd());
    }

    // Again, let go with the cursor on the work area's top edge (pressed far
    // enough from the first press not to make a double click).
    TRect work;
    const POINT again = captionPoint(f.W() / 2);
    ASSERT_GE(again.y, 0);
    GetWorkAreaAt(TPoint(again.x, again.y), work);
    MoveCursor(again);
    Drag({POINT{again.x + 10, (again.y + work.top) / 2}, POINT{again.x + 20, work.top}});
    EXPECT_TRUE(IsZoomed(f.Wnd())) << "let go on the top edge";
}

// ---------------------------------------------------------------------------
// Over a hot title-bar item the border window leaves the cursor as the
// item's hover set it; elsewhere it sets the cursor of the place.
TEST(BorderWindowTitleItems, SetCursorKeepsTheCursorOfAHotItem)
{
    TBorderScene scene;
    TBorderedForm f(scene.manager.get(), true);
    f.AddItem(bsButton);
    const POINT caption = f.At(f.W() / 2, 14);
    SetCursorPos(caption.x, caption.y);
    testing_support::PumpMessages();
    const HCURSOR hand = LoadCursorW(nullptr, IDC_HAND), arrow = LoadCursorW(nullptr, IDC_ARROW);
    const struct {
        const char* Case;
        int Hot;
        LRESULT Result;
        HCURSOR Cursor;
    } rows[] = {
        {"hot item", 2000, TRUE, hand},
        {"no hot item: the caption's arrow", 0, TRUE, arrow},
        {"a code past the items", 2001, TRUE, arrow},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.Case);
        f.provider->CurrentHT = row.Hot;
        SetCursor(hand);
        const LRESULT result = SendMessageW(f.BorderWnd(), WM_SETCURSOR, reinterpret_cast<WPARAM>(f.BorderWnd()),
                                            MAKELPARAM(HTOBJECT, WM_MOUSEMOVE));
        EXPECT_EQ(result, row.Result);
        EXPECT_EQ(GetCursor(), row.Cursor);
    }
    f.provider->CurrentHT = 0;
}

// A double click on a title-bar item: a button item takes it as a second
// click, a tab item its press (which selects it); the item's running fade goes.
TEST(BorderWindowTitleItems, ADoubleClickOnAButtonItemIsASecondClick)
{
    TBorderScene scene;
    const struct {
        const char* Case;
        TacBtnStyle Style;
        int Clicks;
        int Downs;
        bool Down;
    } rows[] = {
        {"button", bsButton, 1, 1, false},
        {"menu without a menu", bsMenu, 1, 1, false},
        {"tab: its press selects it", bsTab, 1, 1, true},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.Case);
        TBorderedForm f(scene.manager.get(), true);
        TacTitleBarItem* item = f.AddItem(row.Style);
        int clicks = 0, downs = 0;
        item->OnClick = [&](TObject*) { ++clicks; };
        item->OnMouseDown = [&](TObject*, TMouseButton, TShiftState, int, int) { ++downs; };
        item->Timer = New<TacThreadedTimer>(nullptr);
        ASSERT_FALSE(item->Rect.IsEmpty());
        const int x = (item->Rect.left + item->Rect.right) / 2, y = (item->Rect.top + item->Rect.bottom) / 2;
        ASSERT_EQ(f.Hit(x, y), 2000);
        const POINT p = f.At(x, y);
        SendMessageW(f.BorderWnd(), WM_NCLBUTTONDBLCLK, HTOBJECT, MAKELPARAM(p.x, p.y));
        testing_support::PumpMessages();
        EXPECT_EQ(clicks, row.Clicks);
        EXPECT_EQ(downs, row.Downs);
        EXPECT_EQ(item->GetDown(), row.Down);
        EXPECT_EQ(item->Timer, nullptr) << "its fade is gone";
        f.provider->CurrentHT = 0;
    }
}

// The border window's answer over each kind of title-bar item: an item that
// is no element there (a spacer, a label, a disabled item, a tab that is
// down) leaves the point to the caption, as the form's own window answers
// without a border window.
TEST(BorderWindowTitleItems, ItemsThatAreNoElementLeaveThePointToTheCaption)
{
    TBorderScene scene;
    TBorderedForm f(scene.manager.get(), true);
    // Wide enough for every item left of the caption buttons.
    f.form->SetWidth(560);
    testing_support::PumpMessages();
    const struct {
        const char* Case;
        TacBtnStyle Style;
        bool Enabled;
        bool Down;
        bool Element;   // answers 2000 + its index, else the caption
    } rows[] = {
        {"button", bsButton, true, false, true},
        {"disabled button", bsButton, false, false, false},
        {"menu", bsMenu, true, false, true},
        {"disabled menu", bsMenu, false, false, false},
        {"tab that is up", bsTab, true, false, true},
        {"tab that is down", bsTab, true, true, false},
        {"spacer", bsSpacing, true, false, false},
        {"label", bsInfo, true, false, false},
    };
    std::vector<TacTitleBarItem*> items;
    for (const auto& row : rows) {
        TacTitleBarItem* item = f.AddItem(row.Style);
        item->SetEnabled(row.Enabled);
        // Each tab in a group of its own: setting one down leaves the others.
        item->SetGroupIndex(static_cast<int>(items.size()) + 1);
        items.push_back(item);
    }
    for (std::size_t i = 0; i < items.size(); ++i)
        if (rows[i].Down)
            items[i]->SetDown(true);
    f.Refresh();
    for (std::size_t i = 0; i < items.size(); ++i) {
        SCOPED_TRACE(rows[i].Case);
        const TRect r = items[i]->Rect;
        ASSERT_FALSE(r.IsEmpty());
        EXPECT_EQ(f.Hit((r.left + r.right) / 2, (r.top + r.bottom) / 2),
                  rows[i].Element ? 2000 + static_cast<int>(i) : HTCAPTION);
    }
}

// ---------------------------------------------------------------------------
// The hit test and the hole for a form with a menu line and for a sizeable
// form without caption.
TEST(BorderWindowGeometry, MenuLineAndAFormWithoutCaption)
{
    TBorderScene scene;
    {
        TBorderedForm f(scene.manager.get(), false, [](TForm* Form) {
            auto* menu = New<TMainMenu>(Form);
            auto* item = New<TMenuItem>(menu);
            item->SetCaption(L"File");
            menu->GetItems()->Add(item);
            Form->SetMenu(menu);
        });
        f.Refresh();
        const TRect S = f.provider->ShadowSize();
        const int caption = f.provider->CaptionHeight(true), menu = f.provider->MenuHeight();
        ASSERT_GT(menu, S.top) << "the menu line reaches below the caption band";
        const int x = f.W() / 3;
        EXPECT_EQ(f.Hit(x, caption + S.top), HTCAPTION);
        EXPECT_EQ(f.Hit(x, caption + S.top + 1), HTMENU);
        EXPECT_EQ(f.Hit(x, caption + menu), HTMENU);
        EXPECT_EQ(f.Hit(x, caption + menu + 1), -1);
        // The hole reaches up over the menu line: the form paints it.
        const int holeTop = f.provider->OffsetY() - f.provider->MenuLines() * menu;
        EXPECT_TRUE(f.InBorderRegion(x, holeTop - 1));
        EXPECT_FALSE(f.InBorderRegion(x, holeTop));
        EXPECT_FALSE(f.InBorderRegion(x, f.provider->OffsetY() - 1));
    }
    {
        TBorderedForm f(scene.manager.get());
        const LONG style = GetWindowLongW(f.Wnd(), GWL_STYLE);
        SetWindowLongW(f.Wnd(), GWL_STYLE, (style & ~WS_CAPTION) | WS_THICKFRAME);
        SetWindowPos(f.Wnd(), nullptr, 0, 0, 0, 0,
                     SWP_FRAMECHANGED | SWP_NOMOVE | SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
        testing_support::PumpMessages();
        ASSERT_NE(f.Border(), nullptr);
        f.Refresh();
        const TRect S = f.provider->ShadowSize();
        // The frame the system gives a sizeable window without caption.
        const RECT wr = f.FormRect();
        POINT origin{0, 0};
        ClientToScreen(f.Wnd(), &origin);
        const int native = origin.y - wr.top;
        EXPECT_EQ(f.provider->CaptionHeight(true), 0);
        EXPECT_EQ(f.Border()->OffsetY(), S.top - native) << "no title above the form";
        EXPECT_TRUE(f.Placed());
        const int x = f.W() / 3;
        EXPECT_EQ(f.Hit(x, S.top - 3), HTTOP);
        EXPECT_EQ(f.Hit(x, S.top + 3), -1) << "no caption band below the top edge";
        EXPECT_EQ(f.Hit(f.W() - 6, f.H() / 2), HTRIGHT);
        // The hole starts right under the top border.
        const RECT b = f.BorderRect();
        const int clientTop = origin.y - b.top;
        EXPECT_TRUE(f.InBorderRegion(x, clientTop - 1));
        EXPECT_FALSE(f.InBorderRegion(x, clientTop + 1));
    }
}

// The form's skinned scroll bars lie in the hole with its client; the
// square where both meet answers as a size grip.
TEST(BorderWindowGeometry, SkinnedScrollBarsAreInTheHoleAndTheirCornerIsAGrip)
{
    acSBUtils_Initialize();
    const TScopeExit stop([] { acSBUtils_Finalize(); });
    TBorderScene scene;
    TBorderedForm f(scene.manager.get());
    f.provider->UpdateScrollHandler();
    ASSERT_NE(f.provider->ListSW, nullptr);
    f.Refresh();
    const int x = f.provider->OffsetX() + f.form->GetClientWidth() / 2;
    const int bottom = f.provider->OffsetY() + f.form->GetClientHeight();
    // Without bars: below the client is the border's.
    EXPECT_TRUE(f.InBorderRegion(x, bottom + 2));

    // The horizontal bar: in the hole, the border below it stays.
    provider_frame::SetScrollStyle(f.Wnd(), WS_HSCROLL);
    f.Refresh();
    const int barTop = f.provider->OffsetY() + f.form->GetClientHeight();
    const int horz = bottom - barTop;
    ASSERT_GT(horz, 4) << "the skinned bar took its height from the client";
    EXPECT_FALSE(f.InBorderRegion(x, barTop + 1));
    EXPECT_FALSE(f.InBorderRegion(x, barTop + horz - 1));
    EXPECT_TRUE(f.InBorderRegion(x, bottom + 2));

    // Both bars: the square where they meet, past the grip image's place
    // (10 x 10 in the skin, inside the border of 6 and the shadow), is a grip.
    provider_frame::SetScrollStyle(f.Wnd(), WS_VSCROLL | WS_HSCROLL);
    f.Refresh();
    TBitmap* cache = f.provider->FCommonData->FCacheBmp;
    ASSERT_NE(cache, nullptr);
    const TRect S = f.provider->ShadowSize();
    const int gx = cache->GetWidth() - 10 - 6 - S.right - 1, gy = cache->GetHeight() - 10 - 6 - S.bottom - 1;
    const int cornerLeft = f.provider->OffsetX() + f.form->GetClientWidth();
    const int cornerTop = f.provider->OffsetY() + f.form->GetClientHeight();
    const int px = std::max(cornerLeft, gx + 1), py = std::max(cornerTop, gy + 1);
    ASSERT_LT(px, std::min<int>(cornerLeft + horz, f.W() - S.right)) << "a point of the square past the grip's place";
    ASSERT_LT(py, std::min<int>(cornerTop + horz, f.H() - S.bottom));
    EXPECT_EQ(f.Hit(px, py), HTBOTTOMRIGHT);
    EXPECT_EQ(f.Hit(px, cornerTop - 2), -1) << "the vertical bar above the square";
    // Without the bars the same point is no grip (the form shows none).
    provider_frame::SetScrollStyle(f.Wnd(), 0);
    f.Refresh();
    EXPECT_EQ(f.Hit(px, py), -1);
    FreeAndNil(f.provider->ListSW);
}

// ---------------------------------------------------------------------------
// What the screen shows at the band (the active frame colour, opaque inside
// the shadow rings) and in the hole (the form's own client).
TEST(BorderWindowScreen, TheBandAndTheFormInTheHole)
{
    TBorderScene scene;
    TBorderedForm f(scene.manager.get());
    f.Activate();
    RedrawWindow(f.Wnd(), nullptr, nullptr, RDW_INVALIDATE | RDW_ERASE | RDW_UPDATENOW | RDW_ALLCHILDREN);
    const TRect S = f.provider->ShadowSize();
    const int H = f.H(), W = f.W();
    // The left and right bands beside the form's window, beyond the three
    // shadow rings.
    const RECT form = f.FormRect(), border = f.BorderRect();
    ASSERT_GT(form.left - border.left, S.left + 1);
    ExpectColorNear(ScreenColor(f.At(S.left + 1, H / 2)), RGB(0xA0, 0x30, 0x20));
    ASSERT_LT(form.right - border.left, W - S.right - 1);
    ExpectColorNear(ScreenColor(f.At(W - S.right - 2, H / 2)), RGB(0xA0, 0x30, 0x20));
    // The client area: the form itself in its active colour.
    const POINT client = f.At(f.provider->OffsetX() + 30, f.provider->OffsetY() + 30);
    EXPECT_EQ(WindowFromPoint(client), f.Wnd());
    ExpectColorNear(ScreenColor(client), RGB(0x30, 0x40, 0x70));
}

// ---------------------------------------------------------------------------
// An update of the border window while its form is being destroyed turns the
// extended borders off: the object and its window go at once.
TEST(BorderWindowLifetime, AnUpdateWhileTheFormGoesFreesTheBorder)
{
    TBorderScene scene;
    // No hide picture: a border window showing one takes no update, and
    // this is about the update that meets a form being destroyed.
    scene.manager->AnimEffects()->FormHide->Active = false;
    struct TLastWords : TComponent {
        using TComponent::TComponent;
        std::function<void()> Said;
        ~TLastWords() override
        {
            if (Said)
                Said();
        }
    };
    TBorderedForm f(scene.manager.get());
    ASSERT_NE(f.Border(), nullptr);
    HWND border = f.BorderWnd();
    ASSERT_TRUE(IsWindow(border));
    TsSkinProvider* provider = f.provider;
    bool called = false, freed = false, windowGone = false, destroying = false;
    // Made after the provider: it goes first, while the provider is whole.
    auto* words = New<TLastWords>(f.form.get());
    words->Said = [&] {
        called = true;
        destroying = provider->ComponentState().Contains(csDestroying);
        if (TacBorderForm* b = provider->BorderForm)
            b->UpdateExBordersPos(true, 255);
        freed = provider->BorderForm == nullptr;
        windowGone = !IsWindow(border);
    };
    f.form.reset();
    testing_support::PumpMessages();
    EXPECT_TRUE(called);
    EXPECT_TRUE(destroying);
    EXPECT_TRUE(freed);
    EXPECT_TRUE(windowGone);
}

// ---------------------------------------------------------------------------
// The minimised main form while its animation timer runs: commands other
// than minimise, maximise and restore go to the application window.
namespace {

UINT seenAppCommand = 0;
HWND appWindow = nullptr;

LRESULT CALLBACK WatchAppWindow(int Code, WPARAM WParam, LPARAM LParam)
{
    if (Code == HC_ACTION) {
        const auto* msg = reinterpret_cast<const CWPSTRUCT*>(LParam);
        if (msg->hwnd == appWindow && msg->message == WM_SYSCOMMAND)
            seenAppCommand = static_cast<UINT>(msg->wParam);
    }
    return CallNextHookEx(nullptr, Code, WParam, LParam);
}

} // namespace

TEST(BorderWindowCommands, TheMinimisedMainFormHandsCommandsToTheApplicationWhileItsTimerRuns)
{
    TBorderScene scene;
    TBorderedForm f(scene.manager.get());
    TCustomForm* savedMain = Application->GetMainForm();
    Application->SetMainForm(f.form.get());
    const TScopeExit back([&] { Application->SetMainForm(savedMain); });
    SendMessageW(f.Wnd(), WM_SYSCOMMAND, SC_MINIMIZE, 0);
    testing_support::PumpMessages();
    ASSERT_TRUE(IsIconic(f.Wnd()));
    appWindow = Application->GetHandle();
    HHOOK hook = SetWindowsHookExW(WH_CALLWNDPROC, WatchAppWindow, nullptr, GetCurrentThreadId());
    const TScopeExit unhook([hook] { UnhookWindowsHookEx(hook); });

    // A harmless command: arranging the minimised windows.
    seenAppCommand = 0;
    SendMessageW(f.Wnd(), WM_SYSCOMMAND, SC_ARRANGE, 0);
    EXPECT_EQ(seenAppCommand, 0u) << "no timer: the form's own";

    auto* timer = New<TacThreadedTimer>(nullptr);
    timer->SetInterval(100000);
    timer->SetEnabled(true);
    TObject* savedTimer = f.provider->FormTimer;
    f.provider->FormTimer = timer;
    SendMessageW(f.Wnd(), WM_SYSCOMMAND, SC_ARRANGE, 0);
    EXPECT_EQ(seenAppCommand, static_cast<UINT>(SC_ARRANGE)) << "the application window answers";
    EXPECT_TRUE(IsIconic(f.Wnd()));
    f.provider->FormTimer = savedTimer;
    timer->Free();
    SendMessageW(f.Wnd(), WM_SYSCOMMAND, SC_RESTORE, 0);
    testing_support::PumpMessages();
}

// Maximised from the task bar while the minimise timer waits to restore:
// the system maximises with its own animation off and the form state says
// so meanwhile; both come back afterwards.
TEST(BorderWindowCommands, MaximiseFromMinimisedWithARestoringTimer)
{
    TBorderScene scene;
    TBorderedForm f(scene.manager.get());
    scene.manager->AnimEffects()->Minimizing->Active = false;
    SendMessageW(f.Wnd(), WM_SYSCOMMAND, SC_MINIMIZE, 0);
    testing_support::PumpMessages();
    ASSERT_TRUE(IsIconic(f.Wnd()));
    const bool savedAnimation = IsMinAnimationOn();
    SetMinAnimation(true);
    const bool before = IsMinAnimationOn();
    const TScopeExit back([&] { SetMinAnimation(savedAnimation); });
    auto* timer = New<TacMinTimer>(f.provider);
    timer->Minimized = true;
    FreeAndNil(f.provider->FormTimer);
    f.provider->FormTimer = timer;
    bool stateSeen = false, animationOffSeen = false;
    f.form->OnResize = [&](TObject*) {
        stateSeen = stateSeen || (f.provider->GetFormState() & 0x80000) != 0;
        animationOffSeen = animationOffSeen || !IsMinAnimationOn();
    };
    SendMessageW(f.Wnd(), WM_SYSCOMMAND, SC_MAXIMIZE, 0);
    testing_support::PumpMessages();
    f.form->OnResize = nullptr;
    EXPECT_TRUE(IsZoomed(f.Wnd()));
    EXPECT_TRUE(stateSeen);
    if (before) {
        EXPECT_TRUE(animationOffSeen);
    }
    EXPECT_EQ(IsMinAnimationOn(), before);
    EXPECT_FALSE(f.provider->GetFormState() & 0x80000);
}
