// The popup-menu window handler on popup windows with the "Menus" test
// skin: unseen (layered, alpha 0) from its show until its first frame
// paint, then opaque or at the manager's menu alpha; the frame from the
// "MAINMENU" section; the updating query; and every handler freed when the
// last popup closes. The skinned menus' side (their records, their cache
// reset, the measured flag) is played by the test through the handlers'
// menu services.
#include "ButtonHandlerScene.h"
#include "SkinnedControls.h"
#include "TacMnuWnd.h"
#include "acHandlerHooks.h"
#include "sGraphUtils.h"
#include "OwnMessages.h"

using namespace skinned_controls;
using namespace button_scene;

namespace {

bool testMeasured = false;
int cacheResets = 0;
bool RecordWithoutPicture(TsSkinManager*, HWND, TBitmap*& Bmp)
{
    Bmp = nullptr;
    return true;
}
bool NoRecord(TsSkinManager*, HWND, TBitmap*& Bmp)
{
    Bmp = nullptr;
    return false;
}
void CountReset() { ++cacheResets; }

// The menu services of the test for the scope; the components' come back after.
struct TTestMenuServices {
    TacMenuWndServices saved = MenuWndServices;
    explicit TTestMenuServices(bool (*Record)(TsSkinManager*, HWND, TBitmap*&) = RecordWithoutPicture)
    {
        testMeasured = true;
        cacheResets = 0;
        MenuWndServices.MenuRecord = Record;
        MenuWndServices.ResetMenuInfoCache = CountReset;
        MenuWndServices.SkinnedMenuMeasured = &testMeasured;
    }
    ~TTestMenuServices() { MenuWndServices = saved; }
};

// What the window showed when its first frame paint arrived.
struct TFirstFramePaint {
    HWND Wnd = nullptr;
    bool Seen = false;
    bool Layered = false;
    BYTE Alpha = 255;
};
TFirstFramePaint firstPaint;

LRESULT CALLBACK WatchFramePaint(int Code, WPARAM WParam, LPARAM LParam)
{
    const auto* msg = reinterpret_cast<const CWPSTRUCT*>(LParam);
    if (Code == HC_ACTION && msg->hwnd == firstPaint.Wnd && msg->message == WM_NCPAINT && !firstPaint.Seen) {
        firstPaint.Seen = true;
        firstPaint.Layered = (GetWindowLongPtrW(msg->hwnd, GWL_EXSTYLE) & WS_EX_LAYERED) != 0;
        COLORREF key = 0;
        DWORD flags = 0;
        if (!GetLayeredWindowAttributes(msg->hwnd, &key, &firstPaint.Alpha, &flags))
            firstPaint.Alpha = 255;
    }
    return CallNextHookEx(nullptr, Code, WParam, LParam);
}

// A hidden popup window with a menu handler, kept in MenuWndHandlers as the
// dialog hook keeps it.
struct TPopup {
    HWND Wnd = nullptr;
    TacMnuWnd* Handler = nullptr;
    TPopup(TsSkinManager* Manager, int X)
    {
        // A three-pixel system frame, as a menu window has: the erase copies
        // the picture from inside it.
        Wnd = CreateWindowExW(WS_EX_TOOLWINDOW | WS_EX_TOPMOST, L"STATIC", L"", WS_POPUP | WS_DLGFRAME, X, 100, 120, 90, nullptr,
                              nullptr, GetModuleHandleW(nullptr), nullptr);
        Handler = new TacMnuWnd();
        TacSkinParams params;
        params.SkinSection = L"MAINMENU";
        Handler->Create(Wnd, true, params, Manager, nullptr);
        MenuWndHandlers.push_back(Handler);
    }
    ~TPopup()
    {
        if (IsWindow(Wnd))
            DestroyWindow(Wnd);
    }
    void Show()
    {
        SetWindowPos(Wnd, nullptr, 0, 0, 0, 0, SWP_SHOWWINDOW | SWP_NOACTIVATE | SWP_NOMOVE | SWP_NOSIZE | SWP_NOZORDER);
        RedrawWindow(Wnd, nullptr, nullptr, RDW_FRAME | RDW_INVALIDATE | RDW_UPDATENOW);
    }
    LRESULT Command(int Command) { return SendOwnMessage(Wnd, SkinCommandMessage, SkinCommandWParam(Command), 0); }
    COLORREF FramePixel() const
    {
        HDC dc = GetWindowDC(Wnd);
        const COLORREF c = GetPixel(dc, 1, 45);
        ReleaseDC(Wnd, dc);
        return c;
    }
};

} // namespace

TEST(MenuWndHandler, UnseenUntilItsFramePaintThenOpaqueOrAtTheMenuAlpha)
{
    struct TCase {
        const char* Name;
        Byte AlphaBlend;
        bool Layered;
    } cases[] = {{"opaque", 255, false}, {"translucent", 200, true}};
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.Name);
        TControlsScene scene("Menus");
        TTestMenuServices services;
        scene.manager->MenuSupport()->AlphaBlend = c.AlphaBlend;
        TPopup popup(scene.manager.get(), 300);
        firstPaint = TFirstFramePaint{popup.Wnd};
        HHOOK hook = SetWindowsHookExW(WH_CALLWNDPROC, WatchFramePaint, nullptr, GetCurrentThreadId());
        popup.Show();
        UnhookWindowsHookEx(hook);
        ASSERT_TRUE(firstPaint.Seen);
        EXPECT_TRUE(firstPaint.Layered);
        EXPECT_EQ(firstPaint.Alpha, 0);
        EXPECT_TRUE(popup.Handler->Shown);
        const bool layered = (GetWindowLongPtrW(popup.Wnd, GWL_EXSTYLE) & WS_EX_LAYERED) != 0;
        EXPECT_EQ(layered, c.Layered);
        if (c.Layered) {
            BYTE alpha = 0;
            DWORD flags = 0;
            COLORREF key = 0;
            ASSERT_TRUE(GetLayeredWindowAttributes(popup.Wnd, &key, &alpha, &flags));
            EXPECT_EQ(alpha, c.AlphaBlend);
        } else
            // The frame from the section's border image, on an opaque window.
            EXPECT_EQ(popup.FramePixel(), Rgb(0x304050));
    }
}

TEST(MenuWndHandler, WithoutLayeredWindowsOrAFramePaintThePopupStillShows)
{
    TControlsScene scene("Menus");
    TTestMenuServices services;
    scene.manager->MenuSupport()->AlphaBlend = 255;
    {
        // No entry point: the popup is never hidden.
        auto saved = LayoutBindings().SetLayeredWindowAttributes;
        LayoutBindings().SetLayeredWindowAttributes = nullptr;
        TPopup popup(scene.manager.get(), 300);
        SetWindowPos(popup.Wnd, nullptr, 0, 0, 0, 0, SWP_SHOWWINDOW | SWP_NOACTIVATE | SWP_NOMOVE | SWP_NOSIZE | SWP_NOZORDER);
        LayoutBindings().SetLayeredWindowAttributes = saved;
        EXPECT_EQ(GetWindowLongPtrW(popup.Wnd, GWL_EXSTYLE) & WS_EX_LAYERED, 0);
    }
    {
        // Hidden at its show, then an erase before any frame paint shows it.
        testMeasured = true;   // the last popup's close cleared it
        TPopup popup(scene.manager.get(), 300);
        popup.Handler->Shown = false;
        WINDOWPOS showing{popup.Wnd, nullptr, 0, 0, 0, 0, SWP_SHOWWINDOW};
        SendMessageW(popup.Wnd, WM_WINDOWPOSCHANGING, 0, reinterpret_cast<LPARAM>(&showing));
        ASSERT_NE(GetWindowLongPtrW(popup.Wnd, GWL_EXSTYLE) & WS_EX_LAYERED, 0);
        TOwned<TBitmap> bmp(MakeBitmap32(120, 90));
        SendMessageW(popup.Wnd, WM_ERASEBKGND, reinterpret_cast<WPARAM>(bmp->GetCanvas()->GetHandle()), 0);
        EXPECT_EQ(GetWindowLongPtrW(popup.Wnd, GWL_EXSTYLE) & WS_EX_LAYERED, 0);
    }
}

TEST(MenuWndHandler, UpdatingQueryAnswersBetweenFrameDrawingAndTheNextErase)
{
    TControlsScene scene("Menus");
    TTestMenuServices services;
    TPopup popup(scene.manager.get(), 300);
    EXPECT_EQ(popup.Command(SKC_QUERY_HANDLED), 1);
    EXPECT_EQ(popup.Command(SKC_SET_UPDATING), 0);
    popup.Command(SKC_MENU_BORDER_DRAWN);   // hidden: not counted
    EXPECT_EQ(popup.Command(SKC_SET_UPDATING), 0);
    popup.Show();
    popup.Command(SKC_MENU_BORDER_DRAWN);
    EXPECT_EQ(popup.Command(SKC_SET_UPDATING), 1);
    TOwned<TBitmap> bmp(MakeBitmap32(120, 90));
    SendMessageW(popup.Wnd, WM_ERASEBKGND, reinterpret_cast<WPARAM>(bmp->GetCanvas()->GetHandle()), 0);
    EXPECT_EQ(popup.Command(SKC_SET_UPDATING), 0);
    // The erase copies the section from inside the frame.
    EXPECT_EQ(PixelAt(bmp.get(), 40, 40), Rgb(0xE8E0D0));
}

TEST(MenuWndHandler, WithoutARecordTheSystemFrameStays)
{
    TControlsScene scene("Menus");
    TTestMenuServices services(NoRecord);
    TPopup popup(scene.manager.get(), 300);
    popup.Show();
    EXPECT_TRUE(popup.Handler->Shown);
    EXPECT_NE(popup.FramePixel(), Rgb(0x304050));
}

TEST(MenuWndHandler, ClosingTheLastPopupFreesEveryHandler)
{
    TControlsScene scene("Menus");
    TTestMenuServices services;
    MenuWndHandlers.clear();
    TPopup outer(scene.manager.get(), 300);
    TPopup nested(scene.manager.get(), 430);
    outer.Show();
    nested.Show();
    DestroyWindow(nested.Wnd);
    EXPECT_EQ(MenuWndHandlers.size(), 2u);
    EXPECT_TRUE(nested.Handler->Destroyed);
    EXPECT_FALSE(outer.Handler->Destroyed);
    EXPECT_EQ(cacheResets, 1);
    EXPECT_FALSE(testMeasured);
    testMeasured = true;
    DestroyWindow(outer.Wnd);
    EXPECT_TRUE(MenuWndHandlers.empty());
    EXPECT_EQ(cacheResets, 2);
    EXPECT_FALSE(testMeasured);
}

namespace {

// A live popup opened by TrackPopupMenu: its "#32768" window gets a handler
// when it is made, as the dialog hook gives it one; a thread timer inside
// the menu loop reads the shown window and ends the menu.
struct TLiveMenu {
    TsSkinManager* Manager = nullptr;
    HWND Wnd = nullptr;
    TacMnuWnd* Handler = nullptr;
    int Ticks = 0;
    bool Read = false;
    bool Shown = false;
    bool Layered = true;
    // At the first frame paint: layered and fully transparent.
    bool FirstPaintSeen = false;
    bool HiddenAtFirstPaint = false;
};
TLiveMenu liveMenu;

LRESULT CALLBACK AttachToMenuWindows(int Code, WPARAM WParam, LPARAM LParam)
{
    const auto* msg = reinterpret_cast<const CWPSTRUCT*>(LParam);
    if (Code == HC_ACTION && msg->message == WM_CREATE && !liveMenu.Handler) {
        wchar_t name[16] = {};
        GetClassNameW(msg->hwnd, name, 16);
        if (lstrcmpW(name, L"#32768") == 0) {
            liveMenu.Wnd = msg->hwnd;
            liveMenu.Handler = new TacMnuWnd();
            TacSkinParams params;
            params.SkinSection = L"MAINMENU";
            liveMenu.Handler->Create(msg->hwnd, true, params, liveMenu.Manager, nullptr);
            MenuWndHandlers.push_back(liveMenu.Handler);
        }
    }
    if (Code == HC_ACTION && msg->message == WM_NCPAINT && msg->hwnd == liveMenu.Wnd && !liveMenu.FirstPaintSeen) {
        liveMenu.FirstPaintSeen = true;
        BYTE alpha = 255;
        COLORREF key = 0;
        DWORD flags = 0;
        liveMenu.HiddenAtFirstPaint = (GetWindowLongPtrW(msg->hwnd, GWL_EXSTYLE) & WS_EX_LAYERED) &&
                                      GetLayeredWindowAttributes(msg->hwnd, &key, &alpha, &flags) && alpha == 0;
    }
    return CallNextHookEx(nullptr, Code, WParam, LParam);
}

void CALLBACK ReadLiveMenu(HWND, UINT, UINT_PTR, DWORD)
{
    if (liveMenu.Read)
        return;
    ++liveMenu.Ticks;
    if (liveMenu.Wnd && IsWindowVisible(liveMenu.Wnd) && liveMenu.Handler && liveMenu.Handler->Shown) {
        liveMenu.Read = true;
        liveMenu.Shown = true;
        liveMenu.Layered = (GetWindowLongPtrW(liveMenu.Wnd, GWL_EXSTYLE) & WS_EX_LAYERED) != 0;
        EndMenu();
    } else if (liveMenu.Ticks > 200)
        EndMenu();
}

} // namespace

// Under Wine a real popup-menu window is shown through SWP_SHOWWINDOW and
// gets WM_NCPAINT: the handler keeps it unseen until then and shows it
// opaque after; closing it frees the handler. (The frame's pixels are the
// skinned menus' to keep: Wine's popup paints its items over the whole
// window, so they are checked on the test's own popups above.)
TEST(MenuWndHandler, ARealPopupMenuWindowIsFramedAndShown)
{
    TControlsScene scene("Menus");
    TTestMenuServices services;
    scene.manager->MenuSupport()->AlphaBlend = 255;
    MenuWndHandlers.clear();
    liveMenu = TLiveMenu{scene.manager.get()};
    HMENU menu = CreatePopupMenu();
    AppendMenuW(menu, MF_STRING, 1, L"First");
    AppendMenuW(menu, MF_STRING, 2, L"Second");
    HHOOK hook = SetWindowsHookExW(WH_CALLWNDPROC, AttachToMenuWindows, nullptr, GetCurrentThreadId());
    SetForegroundWindow(scene.form->GetHandle());
    const UINT_PTR timer = SetTimer(nullptr, 0, 25, ReadLiveMenu);
    TrackPopupMenu(menu, TPM_RETURNCMD, 300, 200, 0, scene.form->GetHandle(), nullptr);
    KillTimer(nullptr, timer);
    UnhookWindowsHookEx(hook);
    DestroyMenu(menu);
    testing_support::PumpMessages();
    ASSERT_NE(liveMenu.Wnd, nullptr) << "no menu window was made";
    EXPECT_TRUE(liveMenu.FirstPaintSeen) << "the menu window got no WM_NCPAINT";
    EXPECT_TRUE(liveMenu.HiddenAtFirstPaint);
    EXPECT_TRUE(liveMenu.Read) << "the menu window never showed after its frame paint";
    EXPECT_FALSE(liveMenu.Layered);
    // The window went with the menu, and with it every handler.
    EXPECT_TRUE(MenuWndHandlers.empty());
}
