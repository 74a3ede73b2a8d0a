// The skinned frame of a system dialog: what it paints (the handler's
// image, which is what goes to the window, and the window itself read back
// from the screen), its region, its hit codes and title buttons under real
// messages and real input, and its system menu.
#include "DialogScene.h"

#include "PlatformProbe.h"
#include "ScopeExit.h"
#include "sGraphUtils.h"
#include "sSkinMenus.h"

using namespace dialog_scene;

namespace {

// A fixed frame with a close button and nothing else on the right. Tests that need minimize and
// maximize buttons or a sizing border take AllButtons instead.
constexpr DWORD BoxStyle = WS_POPUP | WS_CAPTION | WS_SYSMENU | DS_MODALFRAME;
constexpr DWORD AllButtons = WS_POPUP | WS_CAPTION | WS_SYSMENU | WS_MINIMIZEBOX | WS_MAXIMIZEBOX | WS_THICKFRAME;

// Colours of the "Dialog" test skin (0x00RRGGBB).
constexpr Cardinal TitleActive = 0x607030, TitleInactive = 0x506020;
constexpr Cardinal CaptionPlateActive = 0x803060;
constexpr Cardinal BorderActive = 0x102050;   // the border image's second frame
// The close glyph of a caption without maximize and minimize boxes.
constexpr Cardinal CloseNormal = 0xE00000, CloseHot = 0xE00010;

// Reads the image the handler painted, not the screen. The coordinates count from the window's top
// left corner, frame included, and the top byte is masked off so that the result compares directly
// with the 0x00RRGGBB constants above.
Cardinal CachePixel(acDials::TacDialogWnd* Handler, int X, int Y)
{
    return GetBitmap32Pixel(Handler->SkinData->FCacheBmp, X, Y) & 0xFFFFFF;
}

// The window's pixel at a window point, from the screen.
Cardinal ScreenPixel(HWND Wnd, int X, int Y)
{
    RECT r;
    GetWindowRect(Wnd, &r);
    // The device context of the whole screen is read, so the window's origin is added to the
    // point, and whatever lies on top of the window there is what gets read.
    HDC screen = GetDC(nullptr);
    const COLORREF c = GetPixel(screen, r.left + X, r.top + Y);
    ReleaseDC(nullptr, screen);
    // COLORREF holds blue in its high byte, so red and blue are swapped: 0x307060 read from the
    // screen becomes 0x607030, which is TitleActive. A failed GetPixel (CLR_INVALID) comes out as
    // 0xFFFFFF and matches none of the skin colours.
    return ((c & 0xFF) << 16) | (c & 0xFF00) | ((c >> 16) & 0xFF);
}

// Integer halves, so a rectangle from 10 to 21 gives 15. A rectangle left at all zeros gives the
// point 0, 0, the window's corner, and not an error.
TPoint Middle(const TRect& R)
{
    return TPoint((R.left + R.right) / 2, (R.top + R.bottom) / 2);
}

// Mouse messages of the non-client area carry screen coordinates, so the window's origin is added
// before packing. Each coordinate keeps 16 bits.
LPARAM ScreenPoint(HWND Wnd, const TPoint& WindowPoint)
{
    RECT r;
    GetWindowRect(Wnd, &r);
    return MAKELPARAM(r.left + WindowPoint.x, r.top + WindowPoint.y);
}

// Sent, not posted, so the answer is there on return. It is more than a query: the hit test also
// updates which title button is hot, and the tests use it to stand for a mouse move over the
// point.
int HitCode(HWND Wnd, const TPoint& WindowPoint)
{
    return static_cast<int>(SendMessageW(Wnd, WM_NCHITTEST, 0, ScreenPoint(Wnd, WindowPoint)));
}

// The middle of the header band, in window coordinates.
int HeaderMiddle(acDials::TacDialogWnd* H)
{
    // Takes the border and the caption as one band from the top of the window: a border of 4 and a
    // caption of 22 would give 13.
    return (H->BorderHeight() + H->CaptionHeight(true)) / 2;
}

// Real input in screen coordinates: it goes to whatever window lies under the cursor, and the
// cursor stays there afterwards. SendInput only queues the events, so the click takes effect when
// the target's thread next handles its messages. Both events go in one call so that no other input
// can come between press and release.
void Click(const TPoint& Screen)
{
    SetCursorPos(Screen.x, Screen.y);
    INPUT in[2]{};
    in[0].type = in[1].type = INPUT_MOUSE;
    in[0].mi.dwFlags = MOUSEEVENTF_LEFTDOWN;
    in[1].mi.dwFlags = MOUSEEVENTF_LEFTUP;
    SendInput(2, in, sizeof(INPUT));
}

} // namespace

TEST(SystemDialogFrame, AMessageBoxIsPaintedFromTheSkinActiveAndInactive)
{
    TDialogScene scene;
    ASSERT_TRUE(scene.Ready());
    // Without glowing a hot button is painted into the frame itself (with
    // it, the button fades in a window of its own: SystemDialogAnimTest).
    scene.manager->Effects()->AllowGlowing = false;
    SetCursorPos(0, 0);   // no real hover on the box
    // Filled while the box is up and judged after it has closed. The callback has to return a
    // button code, and the ASSERT macros cannot be used in a function that returns a value.
    struct TSeen {
        bool Handler = false;
        Cardinal Border = 0, Title = 0, Plate = 0, Close = 0, CloseHot = 0, ScreenTitle = 0, ScreenClose = 0;
        Cardinal TitleOff = 0, CloseOff = 0;
        bool CornerCut = false, InsideKept = false;
    } seen;
    // Registered before MessageBoxW, because that call blocks in a message loop of its own until
    // the box is answered. The code the callback returns is the button that closes the box.
    testing_support::AnswerNextMessageBox([&](HWND box) {
        acDials::TacDialogWnd* h = DialogHandler(box);
        seen.Handler = h != nullptr;
        if (!h)
            return IDOK;
        // RDW_UPDATENOW paints frame and content before the call returns, so that the cached image
        // and the screen are both current for the reads below.
        RedrawWindow(box, nullptr, nullptr, RDW_FRAME | RDW_INVALIDATE | RDW_UPDATENOW);
        RECT wr;
        GetWindowRect(box, &wr);
        const int w = wr.right - wr.left, hgt = wr.bottom - wr.top;
        const int mid = HeaderMiddle(h);
        const TRect close = h->ButtonClose.cpRect;
        // One pixel in from the left edge and halfway down, away from the corners and the header
        // band.
        seen.Border = CachePixel(h, 1, hgt / 2);
        // Near the bottom of the header band and 6 pixels left of the close button, where a short
        // caption leaves the bare title background showing.
        const TPoint titlePoint(close.left - 6, h->BorderHeight() + h->CaptionHeight(true) - 2);
        seen.Title = CachePixel(h, titlePoint.x, titlePoint.y);
        // The caption plate reaches 4 pixels left of the text.
        const int textLeft = h->BorderWidth() + (h->TitleIcon ? GetSystemMetrics(SM_CXSMICON) : 0) + 2 + 4;
        seen.Plate = CachePixel(h, textLeft - 2, mid);
        seen.Close = CachePixel(h, Middle(close).x, Middle(close).y);
        // The screen is read before the hit test below, because that one turns the close button
        // hot and ScreenClose is expected in the normal colour.
        seen.ScreenTitle = ScreenPixel(box, titlePoint.x, titlePoint.y);
        seen.ScreenClose = ScreenPixel(box, Middle(close).x, Middle(close).y);
        // Hovered by a hit test, the close button shows its hot frame.
        EXPECT_EQ(HitCode(box, Middle(close)), HTCLOSE);
        seen.CloseHot = CachePixel(h, Middle(close).x, Middle(close).y);
        // Inactive.
        SendMessageW(box, WM_NCACTIVATE, FALSE, 0);
        // The same two points as before, so a difference can come only from the change to the
        // inactive state.
        seen.TitleOff = CachePixel(h, titlePoint.x, titlePoint.y);
        seen.CloseOff = CachePixel(h, Middle(close).x, Middle(close).y);
        SendMessageW(box, WM_NCACTIVATE, TRUE, 0);
        // The keyed corners are out of the window region.
        HRGN rgn = CreateRectRgn(0, 0, 0, 0);
        // GetWindowRgn copies into a region that must already exist, and answers ERROR when the
        // window has none. Both flags then stay false and the expectations at the end fail. The
        // copy belongs to the test and is deleted here.
        if (GetWindowRgn(box, rgn) != ERROR) {
            // The last pixel of the window is w - 1, hgt - 1; a point at w, hgt would lie outside
            // in any case and prove nothing.
            seen.CornerCut = !PtInRegion(rgn, 0, 0) && !PtInRegion(rgn, w - 1, hgt - 1);
            seen.InsideKept = PtInRegion(rgn, w / 2, hgt / 2) && PtInRegion(rgn, 3, 3);
        }
        DeleteObject(rgn);
        return IDOK;
    });
    MessageBoxW(nullptr, L"Painted from the skin", L"Box", MB_OK);
    // Checked first and fatally: without a handler the callback left early and the colours below
    // would all be zeros.
    ASSERT_TRUE(seen.Handler);
    EXPECT_EQ(seen.Border, BorderActive);
    EXPECT_EQ(seen.Title, TitleActive);
    EXPECT_EQ(seen.Plate, CaptionPlateActive);
    EXPECT_EQ(seen.Close, CloseNormal);
    EXPECT_EQ(seen.CloseHot, CloseHot);
    EXPECT_EQ(seen.ScreenTitle, TitleActive);
    EXPECT_EQ(seen.ScreenClose, CloseNormal);
    EXPECT_EQ(seen.TitleOff, TitleInactive);
    // Only a difference from the active frame is asked for here; no exact colour is fixed for the
    // inactive glyph.
    EXPECT_NE(seen.CloseOff, CloseNormal);
    EXPECT_TRUE(seen.CornerCut);
    EXPECT_TRUE(seen.InsideKept);
}

// Finds the alignment from the painted image by looking for the first plate pixel along the middle
// of the header, then checks the pixels on both sides of the title buttons.
TEST(SystemDialogFrame, ALongCaptionStaysInItsBandAndRightToLeftAlignsRight)
{
    TDialogScene scene;
    ASSERT_TRUE(scene.Ready());
    SetCursorPos(0, 0);
    struct TCase {
        const char* Name;
        DWORD ExStyle;
        const wchar_t* Title;
        bool RightAligned;
        Cardinal BeforeButtons;   // just left of the close button
    };
    const TCase cases[] = {
        {"left to right", 0, L"Short", false, TitleActive},
        {"right to left", WS_EX_RTLREADING, L"Short", true, 0},
        {"long", 0, L"A caption far too long for the title band of this small dialog window", false,
         CaptionPlateActive},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.Name);
        TDialog dialog(BoxStyle, c.ExStyle, c.Title, 120, 60);
        acDials::TacDialogWnd* h = DialogHandler(dialog.Wnd);
        ASSERT_NE(h, nullptr);
        dialog.Show();
        // The painter is called directly, since the checks read the cached image alone and need no
        // paint message. The background is flagged as changed before the call, not after it.
        h->SkinData->BGChanged = true;
        h->PaintAll();
        const int mid = HeaderMiddle(h);
        const int w = h->SkinData->FCacheBmp->GetWidth();
        const int textLeft = h->BorderWidth() + (h->TitleIcon ? GetSystemMetrics(SM_CXSMICON) : 0) + 2 + 4;
        // Where the caption plate starts tells the alignment: 4 pixels left of
        // a left-aligned text, well to the right for a right-aligned one.
        int plateStart = -1;
        // Stops at the first match and searches only up to the close button. Without a plate the
        // start stays -1, which fails both the right-aligned and the left-aligned expectation.
        for (int x = 0; x < h->ButtonClose.cpRect.left && plateStart < 0; ++x)
            if (CachePixel(h, x, mid) == CaptionPlateActive)
                plateStart = x;
        if (c.RightAligned) {
            EXPECT_GT(plateStart, w / 2);
        } else {
            // With textLeft at 26 the plate has to start at exactly 22.
            EXPECT_EQ(plateStart, textLeft - 4);
        }
        // Zero means that the row makes no claim about this pixel, as for the right-to-left
        // caption. A long caption has its plate running right up to the button, a short one leaves
        // the title background there.
        if (c.BeforeButtons) {
            EXPECT_EQ(CachePixel(h, h->ButtonClose.cpRect.left - 1, mid), c.BeforeButtons);
        }
        // Right of the buttons the band is untouched: the text and its plate
        // end where the band for the text ends.
        EXPECT_EQ(CachePixel(h, w - 4, mid), TitleActive);
    }
}

TEST(SystemDialogFrame, WithoutNonClientDrawingNothingOfTheFrameIsPainted)
{
    TDialogScene scene;
    ASSERT_TRUE(scene.Ready());
    // Set before the dialog is created, so that its handler works without non-client drawing from
    // the start.
    scene.manager->Options.DrawNonClientArea = false;
    TDialog dialog(BoxStyle, 0, L"Native");
    acDials::TacDialogWnd* h = DialogHandler(dialog.Wnd);
    ASSERT_NE(h, nullptr);
    dialog.Show();
    // A wParam of 1 asks for the whole frame to be painted, not for a clipped part.
    SendMessageW(dialog.Wnd, WM_NCPAINT, 1, 0);
    // The dialog keeps its system menu style and its own frame.
    EXPECT_TRUE(GetWindowLongW(dialog.Wnd, GWL_STYLE) & WS_SYSMENU);
    HRGN rgn = CreateRectRgn(0, 0, 0, 0);
    // ERROR here means that no region was ever set on the window, so the frame keeps its native
    // shape.
    EXPECT_EQ(GetWindowRgn(dialog.Wnd, rgn), ERROR);
    DeleteObject(rgn);
    // An empty rectangle shows that the skinned title buttons were not laid out either.
    EXPECT_TRUE(h->ButtonClose.cpRect.IsEmpty());
    RECT wr;
    GetWindowRect(dialog.Wnd, &wr);
    // A point halfway across the native caption. The check asks only that it is not the skin's
    // title colour, because the native colour depends on the system.
    EXPECT_NE(ScreenPixel(dialog.Wnd, (wr.right - wr.left) / 2, GetSystemMetrics(SM_CYCAPTION) / 2 + 3), TitleActive);
}

TEST(SystemDialogFrame, ARegionIsKeptByAPopupWithoutCaption)
{
    TDialogScene scene;
    ASSERT_TRUE(scene.Ready());
    // WS_CAPTION includes WS_BORDER, so this style differs from BoxStyle in lacking the title and
    // not the thin border. Both dialogs have a handler; only the captioned one may get a region.
    TDialog plain(WS_POPUP | WS_BORDER, 0, L"");
    TDialog captioned(BoxStyle, 0, L"Captioned");
    ASSERT_NE(DialogHandler(plain.Wnd), nullptr);
    ASSERT_NE(DialogHandler(captioned.Wnd), nullptr);
    EXPECT_EQ(DialogHandler(plain.Wnd)->BorderStyle, acDials::acbsNone);
    plain.Show();
    captioned.Show();
    HRGN rgn = CreateRectRgn(0, 0, 0, 0);
    EXPECT_EQ(GetWindowRgn(plain.Wnd, rgn), ERROR);
    EXPECT_NE(GetWindowRgn(captioned.Wnd, rgn), ERROR);
    DeleteObject(rgn);
}

TEST(SystemDialogInput, HitCodesOfIconButtonsAndCaption)
{
    TDialogScene scene;
    ASSERT_TRUE(scene.Ready());
    // The native frame does not show a help button together with minimize and maximize boxes. The
    // skinned one is expected to offer all four, which puts every title button into one dialog.
    TDialog dialog(AllButtons, WS_EX_CONTEXTHELP, L"Buttons", 200, 80);
    acDials::TacDialogWnd* h = DialogHandler(dialog.Wnd);
    ASSERT_NE(h, nullptr);
    dialog.Show();
    const int mid = HeaderMiddle(h);
    struct TRow {
        const char* Name;
        TPoint Point;
        int Code;
    };
    const TRow rows[] = {
        {"icon", TPoint(h->BorderWidth() + 2, mid), HTSYSMENU},
        {"close", Middle(h->ButtonClose.cpRect), HTCLOSE},
        {"maximize", Middle(h->ButtonMax.cpRect), HTMAXBUTTON},
        {"minimize", Middle(h->ButtonMin.cpRect), HTMINBUTTON},
        {"help", Middle(h->ButtonHelp.cpRect), HTHELP},
        {"caption", TPoint(h->ButtonHelp.cpRect.left - 20, mid), HTCAPTION},
    };
    // The points come from the handler's own rectangles, so the rows check that layout and hit
    // test agree, whatever the button sizes are.
    for (const TRow& row : rows) {
        SCOPED_TRACE(row.Name);
        EXPECT_EQ(HitCode(dialog.Wnd, row.Point), row.Code);
    }
    // The buttons lie right to left in that order.
    EXPECT_LT(h->ButtonMax.cpRect.right, h->ButtonClose.cpRect.right);
    // Right edges are compared, which proves the order but says nothing about gaps between the
    // buttons.
    EXPECT_LT(h->ButtonMin.cpRect.right, h->ButtonMax.cpRect.right);
    EXPECT_LT(h->ButtonHelp.cpRect.right, h->ButtonMin.cpRect.right);
}

TEST(SystemDialogInput, AClassWithoutCloseHasADisabledCloseButton)
{
    TDialogScene scene;
    ASSERT_TRUE(scene.Ready());
    TDialog dialog(BoxStyle, 0, L"No close");
    acDials::TacDialogWnd* h = DialogHandler(dialog.Wnd);
    ASSERT_NE(h, nullptr);
    // The class style is the dialog class's own: put it back afterwards.
    const ULONG_PTR classStyle = GetClassLongPtrW(dialog.Wnd, GCL_STYLE);
    // This changes the class and not the one window, so it touches other dialogs of the class too.
    // Nothing between here and the restoring call may leave the test early, which is why the
    // results are stored first and checked after it.
    SetClassLongPtrW(dialog.Wnd, GCL_STYLE, classStyle | CS_NOCLOSE);
    dialog.Show();
    h->SkinData->BGChanged = true;
    h->PaintAll();
    const TPoint close = Middle(h->ButtonClose.cpRect);
    // The handler's hit test is called directly, so that its own answer is seen, before anything
    // else in the window's message handling could replace it. Zero is HTNOWHERE: the disabled
    // button claims no hit.
    TMessage probe{WM_NCHITTEST, 0, ScreenPoint(dialog.Wnd, close), 0};
    const int code = h->HTProcess(probe);
    const Cardinal pixel = CachePixel(h, close.x, close.y);
    SetClassLongPtrW(dialog.Wnd, GCL_STYLE, classStyle);
    EXPECT_EQ(code, 0);
    EXPECT_NE(pixel, CloseNormal);   // drawn disabled
}

TEST(SystemDialogInput, ARealClickOnCloseEndsTheBoxWithCancel)
{
    TDialogScene scene;
    ASSERT_TRUE(scene.Ready());
    bool clicked = false;
    testing_support::AnswerNextMessageBox([&](HWND box) {
        acDials::TacDialogWnd* h = DialogHandler(box);
        // Without a handler the box is closed with OK, and both expectations at the end fail
        // instead of the test hanging.
        if (!h)
            return IDOK;
        // The box has to be in front, or the click could land on another window lying over it.
        SetForegroundWindow(box);
        RECT r;
        GetWindowRect(box, &r);
        const TPoint close = Middle(h->ButtonClose.cpRect);
        // The click is only queued here. The box's own message loop handles it after the callback
        // has returned.
        Click(TPoint(r.left + close.x, r.top + close.y));
        clicked = true;
        return 0;   // no button: the click decides
    });
    // A Cancel button is needed for this to prove anything: a box with OK alone reports IDOK even
    // when it is closed from the title bar.
    const int answer = MessageBoxW(nullptr, L"Close me", L"Box", MB_OKCANCEL);
    EXPECT_TRUE(clicked);
    EXPECT_EQ(answer, IDCANCEL);
}

TEST(SystemDialogInput, APressOnCloseReleasedElsewhereIssuesNothing)
{
    TDialogScene scene;
    ASSERT_TRUE(scene.Ready());
    TDialog dialog(BoxStyle, 0, L"Press");
    acDials::TacDialogWnd* h = DialogHandler(dialog.Wnd);
    ASSERT_NE(h, nullptr);
    dialog.Show();
    const TPoint close = Middle(h->ButtonClose.cpRect);
    // Assumes at least 30 pixels of free caption to the left of the close button.
    const TPoint caption(h->ButtonClose.cpRect.left - 30, HeaderMiddle(h));
    // The mouse comes over the button, may press, moves to where it lets
    // go (a move over the caption clears the press) and lets go there.
    const struct {
        // The order of the rows matters, since one dialog serves them all. If the first row left
        // its press behind, the second row, which releases on the button without pressing, would
        // count a cancel.
        const char* Name;
        bool Press;
        bool ReleasedOnClose;
        int Cancels;
    } rows[] = {
        {"pressed, released over the caption", true, false, 0},
        {"released over it without a new press", false, true, 0},
        {"pressed and released on it", true, true, 1},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.Name);
        // The counter is shared by the tests and would otherwise carry over from the row before.
        CancelCommands = 0;
        // Puts the button into its hot state first, as a real mouse would before it presses.
        ASSERT_EQ(HitCode(dialog.Wnd, close), HTCLOSE);
        if (row.Press) {
            SendMessageW(dialog.Wnd, WM_NCLBUTTONDOWN, HTCLOSE, ScreenPoint(dialog.Wnd, close));
            // State 2 is the pressed one.
            EXPECT_EQ(h->ButtonClose.cpState, 2);
        }
        const TPoint up = row.ReleasedOnClose ? close : caption;
        // Called for its effect and not its answer: it is the mouse move to the release point, and
        // over the caption it clears the press.
        HitCode(dialog.Wnd, up);
        SendMessageW(dialog.Wnd, WM_NCLBUTTONUP, row.ReleasedOnClose ? HTCLOSE : HTCAPTION, ScreenPoint(dialog.Wnd, up));
        // The messages are pumped before counting, so that a cancel command that was posted is
        // counted as well as one that was sent.
        testing_support::PumpMessages();
        EXPECT_EQ(CancelCommands, row.Cancels);
    }
    // A client release whose key flags hold MK_CONTROL (8, the minimize
    // code) is not taken for the minimize button.
    SendMessageW(dialog.Wnd, WM_LBUTTONUP, MK_CONTROL, MAKELPARAM(20, 20));
    EXPECT_FALSE(IsIconic(dialog.Wnd));
}

TEST(SystemDialogInput, ACaptionDoubleClickMaximizesOnlyWithAMaximizeBox)
{
    TDialogScene scene;
    ASSERT_TRUE(scene.Ready());
    for (const DWORD style : {BoxStyle, AllButtons}) {
        TDialog dialog(style, 0, L"Double");
        ASSERT_NE(DialogHandler(dialog.Wnd), nullptr);
        dialog.Show();
        // The answer is 0 whether or not the dialog maximizes, so the zoomed state below is what
        // tells the two styles apart.
        EXPECT_EQ(SendMessageW(dialog.Wnd, WM_NCLBUTTONDBLCLK, HTCAPTION, 0), 0);
        EXPECT_EQ(IsZoomed(dialog.Wnd) != FALSE, style == AllButtons);
    }
}

// ---------------------------------------------------------------------------
// The system menu.

namespace {

// Serves both as the state read from a dropped menu and as the expected state of a table row.
// Everything starts false, so a menu that never popped up shows as Dropped being false.
struct TMenuState {
    bool Dropped = false;
    bool RestoreVisible = false, RestoreEnabled = false;
    bool MoveEnabled = false;
    bool SizeVisible = false, SizeEnabled = false;
    bool MaxVisible = false, MaxEnabled = false;
    bool MinVisible = false;
};

// Drops the menu by a right button release on the caption and returns what its items showed at
// that moment. The menu runs its own loop inside the SendMessageW call, so the items are read in
// OnPopup, and the Escape that ends the loop is queued there too. Without that key the call would
// not return until somebody closed the menu.
TMenuState DropMenu(HWND Wnd, acDials::TacDialogWnd* H)
{
    TMenuState s;
    acDials::TacSystemMenu* menu = H->SystemMenu;
    menu->OnPopup = [&](TObject*) {
        s.Dropped = true;
        s.RestoreVisible = menu->ItemRestore->GetVisible();
        s.RestoreEnabled = menu->ItemRestore->GetEnabled();
        s.MoveEnabled = menu->ItemMove->GetEnabled();
        s.SizeVisible = menu->ItemSize->GetVisible();
        s.SizeEnabled = menu->ItemSize->GetEnabled();
        s.MaxVisible = menu->ItemMaximize->GetVisible();
        s.MaxEnabled = menu->ItemMaximize->GetEnabled();
        s.MinVisible = menu->ItemMinimize->GetVisible();
        // The menu closes by the keyboard once it tracks.
        INPUT in[2]{};
        in[0].type = in[1].type = INPUT_KEYBOARD;
        in[0].ki.wVk = in[1].ki.wVk = VK_ESCAPE;
        in[1].ki.dwFlags = KEYEVENTF_KEYUP;
        SendInput(2, in, sizeof(INPUT));
    };
    // Keyboard input goes to the foreground window, so the dialog has to be in front for the
    // queued Escape to reach the menu.
    SetForegroundWindow(Wnd);
    const TPoint caption(H->ButtonClose.cpRect.left - 30, HeaderMiddle(H));
    SendMessageW(Wnd, WM_NCRBUTTONUP, HTCAPTION, ScreenPoint(Wnd, caption));
    // The callback refers to the local variables of this function and must be gone before they
    // are.
    menu->OnPopup = nullptr;
    return s;
}

} // namespace

TEST(SystemDialogMenu, ARightClickOnTheCaptionDropsTheMenuWithItemsByStyleAndState)
{
    TDialogScene scene;
    ASSERT_TRUE(scene.Ready());
    const struct {
        const char* Name;
        DWORD Style;
        bool Zoomed;
        TMenuState Menu;   // what the dropped menu shows
    } rows[] = {
        // Zoomed: Move off, Restore on, Maximize off.
        {"sizeable, zoomed", AllButtons, true,
         {.Dropped = true, .RestoreVisible = true, .RestoreEnabled = true, .MoveEnabled = false, .SizeVisible = true,
          .SizeEnabled = true, .MaxVisible = true, .MaxEnabled = false, .MinVisible = true}},
        // A modal frame: no Restore, Size, Maximize or Minimize.
        {"modal frame", BoxStyle, false,
         {.Dropped = true, .RestoreVisible = false, .RestoreEnabled = false, .MoveEnabled = true, .SizeVisible = false,
          .SizeEnabled = true, .MaxVisible = false, .MaxEnabled = false, .MinVisible = false}},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.Name);
        TDialog dialog(row.Style, 0, L"Menu");
        acDials::TacDialogWnd* h = DialogHandler(dialog.Wnd);
        ASSERT_NE(h, nullptr);
        dialog.Show();
        if (row.Zoomed) {
            // Read at once: without a window manager the display driver soon
            // restores a maximized window.
            SendMessageW(dialog.Wnd, WM_SYSCOMMAND, SC_MAXIMIZE, 0);
            // Fatal, because the zoomed row's expectations mean nothing for a dialog that did not
            // maximize.
            ASSERT_TRUE(IsZoomed(dialog.Wnd));
        }
        const TMenuState s = DropMenu(dialog.Wnd, h);
        const TMenuState& want = row.Menu;
        EXPECT_EQ(s.Dropped, want.Dropped);
        EXPECT_EQ(s.RestoreVisible, want.RestoreVisible);
        EXPECT_EQ(s.RestoreEnabled, want.RestoreEnabled);
        EXPECT_EQ(s.MoveEnabled, want.MoveEnabled);
        EXPECT_EQ(s.SizeVisible, want.SizeVisible);
        // Visible and enabled are checked apart: in the modal row Size is hidden and yet still
        // enabled.
        EXPECT_EQ(s.SizeEnabled, want.SizeEnabled);
        EXPECT_EQ(s.MaxVisible, want.MaxVisible);
        EXPECT_EQ(s.MaxEnabled, want.MaxEnabled);
        EXPECT_EQ(s.MinVisible, want.MinVisible);
        // Painted by the skinned menus: its items are owner-drawn.
        MENUITEMINFOW info{sizeof(info), MIIM_FTYPE};
        // TRUE makes the 0 a position, the first item, and not a command identifier.
        ASSERT_TRUE(GetMenuItemInfoW(h->SystemMenu->GetHandle(), 0, TRUE, &info));
        EXPECT_TRUE(info.fType & MFT_OWNERDRAW);
    }
    {
        // A single-border dialog: Size visible but disabled.
        TDialog dialog(BoxStyle, 0, L"Single");
        acDials::TacDialogWnd* h = DialogHandler(dialog.Wnd);
        ASSERT_NE(h, nullptr);
        // The border style is overwritten on the handler and the items are renewed by hand, so
        // this case needs neither a window of that style nor a dropped menu.
        h->BorderStyle = acDials::acbsSingle;
        h->SystemMenu->UpdateItems();
        EXPECT_TRUE(h->SystemMenu->ItemSize->GetVisible());
        EXPECT_FALSE(h->SystemMenu->ItemSize->GetEnabled());
    }
}

TEST(SystemDialogMenu, ItemsActOnTheDialogWhileItLivesAndNothingAfter)
{
    TDialogScene scene;
    ASSERT_TRUE(scene.Ready());
    TDialog dialog(BoxStyle, 0, L"Menu");
    acDials::TacDialogWnd* h = DialogHandler(dialog.Wnd);
    ASSERT_NE(h, nullptr);
    dialog.Show();
    CancelCommands = 0;
    ASSERT_NE(h->SystemMenu->ItemClose->OnClick, nullptr);
    // The click handler is called directly with the item as sender, so no menu has to be dropped.
    h->SystemMenu->ItemClose->OnClick(h->SystemMenu->ItemClose);
    testing_support::PumpMessages();
    EXPECT_EQ(CancelCommands, 1);
    DestroyWindow(dialog.Wnd);
    // The handler object is still used after its window is gone. It has to outlive the window,
    // marked as destroyed, for as long as its menu can be clicked.
    EXPECT_TRUE(h->Destroyed);
    h->SystemMenu->ItemClose->OnClick(h->SystemMenu->ItemClose);
    testing_support::PumpMessages();
    // Still 1, the count from the first click: the second click issued nothing.
    EXPECT_EQ(CancelCommands, 1);
}

namespace {

// What the dialog's own procedure saw of its show.
int ShowsSeen = 0;
// Kept in globals because a dialog procedure is a plain function and cannot capture the test's
// variables.
bool LayeredAtShow = false;
INT_PTR CALLBACK ShowWatchingDlgProc(HWND Wnd, UINT Msg, WPARAM WParam, LPARAM)
{
    if (Msg == WM_INITDIALOG)
        return TRUE;
    // A nonzero WParam means that the window is being shown; messages about hiding are left out of
    // the count. The layered style is read right here because it is expected to be gone again once
    // the show is over.
    if (Msg == WM_SHOWWINDOW && WParam) {
        ++ShowsSeen;
        LayeredAtShow = (GetWindowLongW(Wnd, GWL_EXSTYLE) & WS_EX_LAYERED) != 0;
    }
    return FALSE;
}

} // namespace

TEST(SystemDialogFrame, UnderCompositionADialogIsLayeredOnlyWhileItsProcedureShowsIt)
{
    TDialogScene scene;
    ASSERT_TRUE(scene.Ready());
    const TWindows10Probe probe;
    for (const bool composition : {false, true}) {
        SCOPED_TRACE(composition ? "composition" : "no composition");
        // Set before the dialog is created, so that handler and window see the same setting from
        // the beginning.
        PlatformProbe().CompositionEnabled = composition;
        const std::vector<WORD> t = DialogTemplate(BoxStyle, 0, L"Shown", 160, 60);
        HWND wnd = CreateDialogIndirectParamW(GetModuleHandleW(nullptr), reinterpret_cast<const DLGTEMPLATE*>(t.data()),
                                              nullptr, ShowWatchingDlgProc, 0);
        // Destroys the window on every way out of the loop body, a failed ASSERT included.
        const TScopeExit destroy([wnd] { DestroyWindow(wnd); });
        ASSERT_NE(DialogHandler(wnd), nullptr);
        // Reset after the creation, so that only what the ShowWindow call below causes is counted.
        ShowsSeen = 0;
        LayeredAtShow = false;
        ShowWindow(wnd, SW_SHOW);
        testing_support::PumpMessages();
        EXPECT_EQ(ShowsSeen, 1);
        EXPECT_EQ(LayeredAtShow, composition);
        EXPECT_TRUE(IsWindowVisible(wnd));
        // Checked in both rounds: even where the dialog was layered for its show, the style must
        // not stay on.
        EXPECT_EQ(GetWindowLongW(wnd, GWL_EXSTYLE) & WS_EX_LAYERED, 0);
    }
}

TEST(SystemDialogFrame, OwnerDrawnItemsAreDrawnInTheSkinsMainFontWhenItNamesOne)
{
    TDialogScene scene;
    ASSERT_TRUE(scene.Ready());
    TDialog dialog(BoxStyle, 0, L"Items");
    ASSERT_NE(DialogHandler(dialog.Wnd), nullptr);
    TacFonts* fonts = scene.manager->Fonts();
    // The current mode and face are captured now, before the rows change them. Declared after the
    // scene, this runs before the scene is torn down, while the fonts object is still there.
    const TScopeExit restore([fonts, mode = fonts->GetMainMode(), face = fonts->GetMainFont()] {
        fonts->SetMainMode(mode);
        fonts->SetMainFont(face);
    });
    HDC dc = CreateCompatibleDC(nullptr);
    const TScopeExit drop([dc] { DeleteDC(dc); });
    // The face the item's DC holds after the dialog heard of the item.
    auto faceAfterDraw = [&] {
        // One DC serves all rows, so each starts from the system font; a face left over from the
        // row before could pass for a fresh result.
        SelectObject(dc, GetStockObject(SYSTEM_FONT));
        DRAWITEMSTRUCT item{};
        item.CtlType = ODT_STATIC;
        item.hDC = dc;
        // Only the control type and the DC are filled in. The test looks at the font that the
        // dialog selects, not at any drawing of the item.
        SendMessageW(dialog.Wnd, WM_DRAWITEM, 0, reinterpret_cast<LPARAM>(&item));
        LOGFONTW font{};
        GetObjectW(GetCurrentObject(dc, OBJ_FONT), sizeof(font), &font);
        return std::wstring(font.lfFaceName);
    };
    LOGFONTW system{};
    // The face is asked from the system instead of being written down, since it is not the same on
    // every installation.
    GetObjectW(GetStockObject(SYSTEM_FONT), sizeof(system), &system);
    const struct {
        const char* Name;
        TacFontMode Mode;
        const wchar_t* Face;
        std::wstring Expected;
    } rows[] = {
        {"the default font: the item's own", fmDefault, L"Courier New", system.lfFaceName},
        {"a custom main font", fmCustom, L"Courier New", L"Courier New"},
        {"another one", fmCustom, L"Arial", L"Arial"},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.Name);
        // In the first row Courier New is set as well, but with the default mode. The name alone
        // must not change the item's font.
        fonts->SetMainFont(row.Face);
        fonts->SetMainMode(row.Mode);
        EXPECT_EQ(faceAfterDraw(), row.Expected);
    }
}

TEST(SystemDialogFrame, TheDialogBrushIsOneBrushKeptUntilTheColourChanges)
{
    TDialogScene scene;
    ASSERT_TRUE(scene.Ready());
    TDialog dialog(BoxStyle, 0, L"Brush");
    ASSERT_NE(DialogHandler(dialog.Wnd), nullptr);
    dialog.Show();
    HDC dc = GetDC(dialog.Wnd);
    // The answer to this message is a brush handle, so equal results mean the very same brush.
    const auto first = SendMessageW(dialog.Wnd, WM_CTLCOLORDLG, reinterpret_cast<WPARAM>(dc), 0);
    // Counted after the first request, which may still have to create the brush. From here on 20
    // further requests must leave the number of GDI objects unchanged.
    const DWORD gdi = testing_support::GdiObjectCount();
    for (int i = 0; i < 20; ++i)
        EXPECT_EQ(SendMessageW(dialog.Wnd, WM_CTLCOLORDLG, reinterpret_cast<WPARAM>(dc), 0), first);
    EXPECT_EQ(testing_support::GdiObjectCount(), gdi);
    ReleaseDC(dialog.Wnd, dc);
    LOGBRUSH brush{};
    // GetObjectW returns the number of bytes it filled in, so a full size also shows that the
    // handle still names a living brush.
    ASSERT_EQ(GetObjectW(reinterpret_cast<HBRUSH>(first), sizeof(brush), &brush), static_cast<int>(sizeof(brush)));
    EXPECT_EQ(brush.lbColor, ColorToRGB(scene.manager->GetGlobalColor()));
}

TEST(SystemDialogFrame, APendingMessageBoxPositionMovesTheNextDialogOnly)
{
    TDialogScene scene;
    ASSERT_TRUE(scene.Ready());
    // A request in shared state: the next dialog to be shown takes the position and clears the
    // flag, so the one after it must stay where it was created.
    MessageBoxPosition.Pending = true;
    MessageBoxPosition.Pos = TPoint(37, 41);
    TDialog placed(BoxStyle, 0, L"Placed");
    placed.Show();
    RECT r;
    GetWindowRect(placed.Wnd, &r);
    EXPECT_EQ(r.left, 37);
    EXPECT_EQ(r.top, 41);
    EXPECT_FALSE(MessageBoxPosition.Pending);
    TDialog next(BoxStyle, 0, L"Next");
    // Read before the show, because that is the moment when a leftover position would move the
    // dialog.
    const RECT before = [&] { RECT b; GetWindowRect(next.Wnd, &b); return b; }();
    next.Show();
    GetWindowRect(next.Wnd, &r);
    EXPECT_EQ(r.left, before.left);
    EXPECT_EQ(r.top, before.top);
}

TEST(SystemDialogFrame, PaintMessagesAreAnsweredEmptyFromVersionSixOn)
{
    TDialogScene scene;
    ASSERT_TRUE(scene.Ready());
    TPlatformProbe& probe = PlatformProbe();
    const int saved = probe.WindowsMajor;
    for (const int major : {5, 6}) {
        // Changed before the dialog is created, and each version gets a dialog of its own, since
        // the flag is checked on a new handler.
        probe.WindowsMajor = major;
        TDialog dialog(BoxStyle, 0, L"Version");
        acDials::TacDialogWnd* h = DialogHandler(dialog.Wnd);
        ASSERT_NE(h, nullptr);
        EXPECT_EQ(h->FWMPaintForbidden, major > 5);
    }
    probe.WindowsMajor = saved;
}

TEST(SystemDialogFrame, TheDialogsOwnScrollBarIsSkinnedUnderTheFrame)
{
    TDialogScene scene;
    ASSERT_TRUE(scene.Ready());
    SetCursorPos(0, 0);
    TDialog dialog(BoxStyle | WS_VSCROLL, 0, L"Scrolled", 160, 100);
    acDials::TacDialogWnd* h = DialogHandler(dialog.Wnd);
    ASSERT_NE(h, nullptr);
    TacScrollWnd* bars = GetWndScrollHandler(dialog.Wnd);
    ASSERT_NE(bars, nullptr);
    // The scroll bar handler and the frame handler work on one and the same skin data object.
    EXPECT_EQ(bars->SkinData, h->SkinData);
    // With a range of 0 to 99, a page of 10 and position 0 the thumb takes up about a tenth of the
    // track at its top, which leaves the lower part free for the colour check.
    SCROLLINFO info{sizeof(info), SIF_RANGE | SIF_PAGE | SIF_POS, 0, 99, 10, 0, 0};
    SetScrollInfo(dialog.Wnd, SB_VERT, &info, TRUE);
    dialog.Show();
    RedrawWindow(dialog.Wnd, nullptr, nullptr, RDW_FRAME | RDW_INVALIDATE | RDW_UPDATENOW);
    testing_support::PumpMessages();
    // The bar lies right of the client area; below the thumb at the top
    // the track shows the skin's colour.
    RECT wr, client;
    GetWindowRect(dialog.Wnd, &wr);
    GetClientRect(dialog.Wnd, &client);
    POINT origin{0, 0};
    ClientToScreen(dialog.Wnd, &origin);
    // Turns the client origin into window coordinates and steps to the middle of the bar: a client
    // area starting at 4 and 240 wide with a 17 pixel bar gives 4 + 240 + 8 = 252.
    const int barX = origin.x - wr.left + client.right + GetSystemMetrics(SM_CXVSCROLL) / 2;
    // Three quarters of the way down the client area, well below the thumb.
    const int trackY = origin.y - wr.top + client.bottom * 3 / 4;
    const Cardinal track = ScreenPixel(dialog.Wnd, barX, trackY);
    // Either of two track colours is accepted, and a failure prints the pixel in hexadecimal for
    // comparison with the skin.
    EXPECT_TRUE(track == 0x00B000 || track == 0x00A000) << std::hex << track;
    EXPECT_EQ(HitCode(dialog.Wnd, TPoint(barX, trackY)), HTVSCROLL);
    // The frame still answers over its title.
    EXPECT_EQ(HitCode(dialog.Wnd, Middle(h->ButtonClose.cpRect)), HTCLOSE);
    EXPECT_EQ(ScreenPixel(dialog.Wnd, h->ButtonClose.cpRect.left - 6, h->BorderHeight() + h->CaptionHeight(true) - 2),
              TitleActive);
    // With the dialog, both handlers go.
    DestroyWindow(dialog.Wnd);
    // Clears out the providers of destroyed windows, so h and bars must not be used after this
    // line. The lookup works by handle value and is still allowed.
    PurgeWindowProviders();
    EXPECT_EQ(FindWindowProvider(dialog.Wnd), nullptr);
}

namespace {

// The system commands that reach the dialog's window, swallowed so that no
// move or size loop starts.
std::vector<WPARAM> SysCommands;
// The window procedure that was in place when the test put its own on top.
WNDPROC HandledProc = nullptr;
LRESULT CALLBACK RecordSysCommand(HWND Wnd, UINT Msg, WPARAM WParam, LPARAM LParam)
{
    if (Msg == WM_SYSCOMMAND) {
        // The system uses the low four bits of this parameter for itself, so they are masked off:
        // 0xF012 becomes 0xF010, which is SC_MOVE.
        SysCommands.push_back(WParam & 0xFFF0);
        return 0;
    }
    // Everything else goes on to the former procedure, so the dialog still behaves as a skinned
    // one.
    return CallWindowProcW(HandledProc, Wnd, Msg, WParam, LParam);
}

} // namespace

TEST(SystemDialogMenu, EachItemSendsItsCommandAndRestoreAndMaximizeRenewTheItems)
{
    TDialogScene scene;
    ASSERT_TRUE(scene.Ready());
    TDialog dialog(AllButtons, 0, L"Commands");
    acDials::TacDialogWnd* h = DialogHandler(dialog.Wnd);
    ASSERT_NE(h, nullptr);
    acDials::TacSystemMenu* menu = h->SystemMenu;
    // Installed after the handler has attached itself, so the recorder sees a command first and
    // can keep it from both the handler and the system.
    HandledProc = reinterpret_cast<WNDPROC>(
        SetWindowLongPtrW(dialog.Wnd, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(&RecordSysCommand)));
    const struct {
        const wchar_t* Name;
        WPARAM Command;
        bool RenewsItems;
    } rows[] = {
        {L"miRestore", SC_RESTORE, true}, {L"miMove", SC_MOVE, false},         {L"miSize", SC_SIZE, false},
        {L"miMinimize", SC_MINIMIZE, false}, {L"miMaximize", SC_MAXIMIZE, true}, {L"-", 0, false},
        {L"miClose", SC_CLOSE, false},
    };
    // Fatal, because the loop below uses the item's index to pick its row from the table.
    ASSERT_EQ(menu->GetItems()->Count(), static_cast<int>(std::size(rows)));
    for (int i = 0; i < menu->GetItems()->Count(); ++i) {
        const auto& row = rows[i];
        TMenuItem* item = menu->GetItems()->Items(i);
        SCOPED_TRACE(testing::Message() << "item " << i);
        // A command of 0 marks the separator, which has neither a name to compare nor a click to
        // issue.
        if (row.Command == 0) {
            EXPECT_TRUE(item->IsLine());
            continue;
        }
        EXPECT_EQ(item->GetName(), row.Name);
        // Size hidden until the items are renewed: only Restore and
        // Maximize bring it back.
        h->BorderStyle = acDials::acbsDialog;
        // Renewed with the dialog border, which hides Size. The style is then set to sizeable
        // without another renewal, so the menu is left out of date on purpose, and Size shows
        // again only if the click itself renews the items.
        menu->UpdateItems();
        h->BorderStyle = acDials::acbsSizeable;
        SysCommands.clear();
        ASSERT_NE(item->OnClick, nullptr);
        item->OnClick(item);
        // Exactly one command is expected. No messages are pumped before the check, so the item
        // must have sent it and not posted it.
        EXPECT_EQ(SysCommands, std::vector<WPARAM>{row.Command});
        EXPECT_EQ(menu->ItemSize->GetVisible(), row.RenewsItems);
    }
    // 0x73 is the virtual key code of F4 and 0x8000 the flag for Alt.
    EXPECT_EQ(menu->ItemClose->GetShortCut(), 0x8073) << "Alt+F4";
    // The former procedure goes back before the dialog is torn down, so that the recorder takes no
    // part in its destruction.
    SetWindowLongPtrW(dialog.Wnd, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(HandledProc));
}
