// The window procedure of a skinned system dialog, its hit testing and the
// hover, press and click of its title buttons. A title button acts only
// when the press and the release both happen on it: moving off it clears
// the pressed flag through the hot-button change.
#include "acDials.h"

#include <uxtheme.h>
#include "acHandlerHooks.h"
#include "sCommonData.h"
#include "sFormAnimations.h"
#include "sMessages.h"
#include "sSkinManager.h"
#include "sSkinProviderAnim.h"
#include "sVclUtils.h"
#include "sWindowHelpers.h"

namespace acDials {

namespace {

// The half word is signed: on a monitor left of the primary one, 0xFFF6 must read as -10 and not
// as 65526.
int GET_X_LPARAM(LPARAM LParam)
{
    return static_cast<short>(LOWORD(LParam));
}

int GET_Y_LPARAM(LPARAM LParam)
{
    return static_cast<short>(HIWORD(LParam));
}

// The codes a press treats as a button. ButtonByHT knows none of 101 to 103, so for those
// SetPressedHT records the code and flag without changing a button.
bool InNonClientButtonRange(int HT)
{
    return HT == HTMINBUTTON || HT == HTMAXBUTTON || HT == HTCLOSE || HT == HTHELP || (HT >= 101 && HT <= 103);
}

// RDW_UPDATENOW makes the repaint happen before RedrawWindow returns, so callers can go on with a
// window that is already drawn.
constexpr UINT RedrawAll = RDW_INVALIDATE | RDW_ERASE | RDW_ALLCHILDREN | RDW_UPDATENOW | RDW_FRAME;

// The hit code a non-client message carries; -1 (sent by a border window)
// asks the border window's own hit test at the message's screen point.
int CarriedCode(const TMessage& Message, TacBorderForm* Border)
{
    // The code is narrowed to int first, so a -1 stored in the wide unsigned parameter compares as
    // -1 again. Without a border form of the expected type it is returned as it came.
    const int code = static_cast<int>(Message.WParam);
    auto* border = dynamic_cast<TacProviderBorderForm*>(Border);
    if (code != -1 || !border)
        return code;
    return border->Ex_WMNCHitTest(TPoint(GET_X_LPARAM(Message.LParam), GET_Y_LPARAM(Message.LParam)));
}

// The border window of a shown dialog, null for none.
HWND ShownBorderWnd(TacBorderForm* Border)
{
    TacGlowForm* shown = Border ? Border->AForm : nullptr;
    return shown && shown->HandleAllocated() && IsWindowVisible(shown->GetHandle()) ? shown->GetHandle() : nullptr;
}

} // namespace

// Goes straight to the previous window procedure, past the base class, and leaves the answer in
// the message as well.
LRESULT TacDialogWnd::Default(TMessage& Message)
{
    Message.Result = CallPrevWndProc(CtrlHandle, Message.Msg, Message.LParam, Message.WParam);
    return Message.Result;
}

void TacDialogWnd::AttachControls()
{
    if (Initialized)
        return;
    // Set before the handlers are made: messages those windows cause in the dialog meanwhile find
    // the work already taken.
    Initialized = true;
    if (auto* provider = dynamic_cast<TacProvider*>(Provider))
        provider->InitHwndControls(CtrlHandle);
}

// --- Hit testing -------------------------------------------------------------

bool TacDialogWnd::AboveBorder(TMessage& Message)
{
    // True within 2 pixels of the window's edge or outside it. For a 400 by 300 window the inner
    // part covers columns 2 to 397 and rows 2 to 297. CursorToPoint has to come first, because it
    // refreshes the WndRect used next.
    const TPoint p = CursorToPoint(GET_X_LPARAM(Message.LParam), GET_Y_LPARAM(Message.LParam));
    TRect r(0, 0, WndRect.Width(), WndRect.Height());
    InflateRect(&r, -2, -2);
    if (PtInRect(&r, p))
        return false;
    SetHotHT(0);
    return true;
}

// Finds the title part under the cursor and makes it the hot one. Outside the title's button band
// it returns the Result already in the message, so a caller presets that with the answer it wants
// as a fallback.
int TacDialogWnd::HTProcess(TMessage& Message)
{
    POINT screen{GET_X_LPARAM(Message.LParam), GET_Y_LPARAM(Message.LParam)};
    // These three messages carry client coordinates, while the non-client ones already carry
    // screen coordinates.
    if (Message.Msg == WM_LBUTTONUP || Message.Msg == WM_LBUTTONDOWN || Message.Msg == WM_MOUSEMOVE)
        ClientToScreen(CtrlHandle, &screen);
    if (IsZoomed(CtrlHandle) && AboveBorder(Message))
        return -1;
    // The buttons lie in the image: with a border window its origin is not
    // the window's.
    const TPoint p = ImagePoint(screen.x, screen.y);
    if (CaptionHeight(false) == 0 || !FrameSkinned())
        return static_cast<int>(Message.Result);
    // The rectangles tested below are filled by painting. An empty close button means that no
    // layout has been made yet.
    if (!SkinData->FCacheBmp || SkinData->BGChanged || (VisibleClose() && ButtonClose.cpRect.IsEmpty()))
        PaintAll();
    const TRect shadow = ShadowSize();
    const int h = ButtonHeight(ButtonClose);
    // The band is as high as the close button and centred in the header: border 8, caption 23 and
    // a 21 high button give rows 5 to 25.
    const int bandTop = shadow.top + (BorderHeight() + CaptionHeight(true) - h) / 2;
    if (p.y < bandTop || p.y >= bandTop + h)
        return static_cast<int>(Message.Result);
    // The icon zone is where the icon is drawn, as the border window has it.
    const TRect icon = IconRect();
    int code = HTCAPTION;
    if (p.x >= icon.left && p.x < icon.right)
        code = HTSYSMENU;
    else {
        // Columns are enough here, as the rows were checked against the band above.
        auto over = [&](const TsCaptionButton& Button) {
            return p.x >= Button.cpRect.left && p.x < Button.cpRect.right;
        };
        // A disabled close button gives 0, while a disabled maximize or minimize button counts as
        // caption.
        if (VisibleClose() && over(ButtonClose))
            code = EnabledClose() ? HTCLOSE : 0;
        else if (VisibleMax() && over(ButtonMax))
            code = (EnabledMax() || EnabledRestore()) ? HTMAXBUTTON : HTCAPTION;
        else if (VisibleMin() && over(ButtonMin))
            code = (EnabledMin() || IsIconic(CtrlHandle)) ? HTMINBUTTON : HTCAPTION;
        else if (VisibleHelp() && over(ButtonHelp))
            code = HTHELP;
    }
    SetHotHT(code);
    return code;
}

void TacDialogWnd::Ac_WMNCHitTest(TMessage& Message)
{
    Message.Result = 0;
    const int code = HTProcess(Message);
    // For the caption and for places not recognized here the system's own hit test decides, which
    // also finds the sizing edges. No button stays hot then.
    if (code == 0 || code == HTCAPTION) {
        Default(Message);
        SetHotHT(0);
    } else
        Message.Result = code;
}

// --- Title buttons ---------------------------------------------------------------

void TacDialogWnd::SetHotHT(int HT, bool Repaint)
{
    // An unchanged code leaves everything alone, so small moves over a held button keep
    // ButtonPressed. Any other code clears it below, which is why a press on one button released
    // over another does nothing.
    if (HT == CurrentHT || !FrameSkinned())
        return;
    const int old = CurrentHT;
    // Both states are set before either button is painted, since one paint of the cache draws the
    // whole row.
    if (TsCaptionButton* b = ButtonByHT(old))
        b->cpState = 0;
    CurrentHT = HT;
    if (TsCaptionButton* b = ButtonByHT(HT))
        b->cpState = 1;
    ButtonPressed = false;
    if (Repaint) {
        RepaintButton(old);
        RepaintButton(HT);
    }
}

void TacDialogWnd::SetPressedHT(int HT)
{
    // Does not go through SetHotHT, which would give the button the hover state and clear the
    // pressed flag.
    if (CurrentHT != HT) {
        const int old = CurrentHT;
        if (TsCaptionButton* b = ButtonByHT(old))
            b->cpState = 0;
        CurrentHT = HT;
        RepaintButton(old);
    }
    if (TsCaptionButton* b = ButtonByHT(HT)) {
        // The maximize button gets its pressed look only if it can act: by maximizing, or by
        // restoring a maximized dialog.
        if (HT != HTMAXBUTTON || EnabledMax() || (IsZoomed(CtrlHandle) && EnabledRestore()))
            b->cpState = 2;
    }
    ButtonPressed = true;
    RepaintButton(HT);
}

// Shows a button's changed state. With glowing allowed an animation does it; otherwise the cache
// is painted anew and goes to the border window or straight to the frame.
void TacDialogWnd::RepaintButton(int HT)
{
    TsCaptionButton* button = ButtonByHT(HT);
    if (!button || button->cpState < 0 || !SkinData || !IsWindowVisible(CtrlHandle) || !FrameSkinned())
        return;
    if (SkinManager->Effects()->AllowGlowing) {
        // The button fades in its own layered window over the frame.
        switch (button->cpState) {
        case 1: StartCaptionBtnAnimation(*button, 10, this, true); break;
        case 2: StartCaptionBtnAnimation(*button, 1, this, true); break;
        default: StartCaptionBtnAnimation(*button, 10, this, false); break;
        }
        return;
    }
    // The whole band is painted again: the buttons lie over it.
    SkinData->BGChanged = true;
    PaintAll();
    TBitmap* cache = SkinData->FCacheBmp;
    if (!cache || button->cpRect.IsEmpty())
        return;
    if (BorderForm) {
        // The frame shows in the border window: the new image goes there.
        if (HWND shown = ShownBorderWnd(BorderForm))
            PaintLayeredWindow(shown, cache, 255, nullptr);
        return;
    }
    const TWindowDC dc(CtrlHandle, true);
    if (!dc.Get())
        return;
    const TRect& r = button->cpRect;
    // Without a border form the cache has the window's own origin, so the same rectangle serves as
    // source and target.
    BitBlt(dc.Get(), r.left, r.top, r.Width(), r.Height(), cache->GetCanvas()->GetHandle(), r.left, r.top, SRCCOPY);
}

// Takes screen coordinates. The items are refreshed right before the menu opens, so they match the
// window's present state.
void TacDialogWnd::DropSysMenu(int X, int Y)
{
    if (!SystemMenu)
        return;
    SystemMenu->SetWindowHandle(CtrlHandle);
    SystemMenu->UpdateItems();
    SystemMenu->Popup(X, Y);
}

// Decides what a press on the frame starts: the system menu, a held button, a move, or the default
// handling. It expects the code in wParam to have been corrected by HandleMessage.
void TacDialogWnd::Ac_WMNCLButtonDown(TMessage& Message)
{
    FreeAndNil(CoverForm);
    AnimClosing = false;
    const int code = static_cast<int>(Message.WParam);
    if (code == HTSYSMENU) {
        SetHotHT(0);
        GetWindowRect(CtrlHandle, &WndRect);
        // Opens the menu below the title icon, at the inner edge of the left border.
        DropSysMenu(BorderWidth() + WndRect.left, BorderHeight() + WndRect.top + GetSystemMetrics(SM_CYSMICON));
        return;
    }
    if (InNonClientButtonRange(code)) {
        SetPressedHT(code);
        return;
    }
    if (IsIconic(CtrlHandle)) {
        SendMessageW(CtrlHandle, WM_SYSCOMMAND, 0xF012, 0);
        return;
    }
    // A press on the header of a maximized dialog goes no further than taking the focus, so the
    // default handling starts no move from it.
    if (IsZoomed(CtrlHandle)) {
        const TPoint p = CursorToPoint(GET_X_LPARAM(Message.LParam), GET_Y_LPARAM(Message.LParam));
        if (p.y < HeaderHeight()) {
            if (!FFormActive)
                SetFocus(CtrlHandle);
            return;
        }
    }
    // With blending on, StartBlendOnMoving takes over the drag in place of the default. The image
    // is painted in its active state first.
    if (code == HTCAPTION && FrameSkinned() && SkinManager) {
        const TacBlendOnMoving& blend = *SkinManager->AnimEffects()->BlendOnMoving;
        if (blend.Active && blend.BlendValue != 255) {
            SkinData->BGChanged = true;
            FFormActive = true;
            PaintAll();
            StartBlendOnMoving(this);
            return;
        }
    }
    Default(Message);
}

// Runs the command of a button if the press began on it and it stayed hot. HT is the code at the
// release point.
void TacDialogWnd::Ac_WMLButtonUp(TMessage& Message, int HT)
{
    if (!FrameSkinned()) {
        Default(Message);
        return;
    }
    // Worked out before anything is sent, because the commands and SetHotHT can clear both values.
    const bool pressed = ButtonPressed && CurrentHT == HT;
    switch (HT) {
    case HTMINBUTTON:
        if (pressed)
            SendMessageW(CtrlHandle, WM_SYSCOMMAND, IsIconic(CtrlHandle) ? SC_RESTORE : SC_MINIMIZE, 0);
        break;
    case HTMAXBUTTON:
        if (pressed && (!IsIconic(CtrlHandle) || EnabledMax())) {
            SendMessageW(CtrlHandle, WM_SYSCOMMAND, IsZoomed(CtrlHandle) ? SC_RESTORE : SC_MAXIMIZE, 0);
            if (SystemMenu)
                SystemMenu->UpdateItems();
        }
        break;
    case HTCLOSE:
        if (pressed) {
            // The button is reset first: SendMessageW returns only after the close has been
            // handled, and the dialog may be gone by then.
            ButtonClose.cpState = 0;
            ButtonPressed = false;
            SendMessageW(CtrlHandle, WM_SYSCOMMAND, SC_CLOSE, 0);
            KillAnimations();
        }
        break;
    case HTHELP:
        if (pressed) {
            SendMessageW(CtrlHandle, WM_SYSCOMMAND, SC_CONTEXTHELP, 0);
            if (SystemMenu)
                SystemMenu->UpdateItems();
            SendMessageW(CtrlHandle, WM_NCPAINT, 0, 0);
        }
        break;
    default:
        // Not a button: the default handling gets the message with its wParam still intact, and
        // only afterwards is that cleared.
        SetHotHT(0);
        Default(Message);
        Message.WParam = 0;
        return;
    }
    SetHotHT(0);
    Message.WParam = 0;
}

void TacDialogWnd::Ac_WMSizeWithBorder(TMessage& Message, bool Visible)
{
    RECT client{};
    GetClientRect(CtrlHandle, &client);
    // Taken before the default handling, which can bring further size messages that change
    // LastClientRect.
    const TRect old = LastClientRect;
    // Needed only when the client shrinks in some direction. With an old client 400 wide and a
    // corner image 30 wide, columns 370 to 399 are marked for repainting.
    if (SkinManager && !old.IsEmpty() && (client.right < old.right || client.bottom < old.bottom) &&
        SkinManager->IsValidSkinIndex(SkinData->SkinIndex)) {
        // The right corner images stood at the old client's corners.
        const TsGeneralData& section = SkinManager->gd[SkinData->SkinIndex];
        for (const bool bottom : {false, true}) {
            const Integer image = bottom ? section.ImgBR : section.ImgTR;
            if (!SkinManager->IsValidImgIndex(image))
                continue;
            const TsMaskData& m = SkinManager->ma[image];
            const int top = bottom ? old.bottom - m.Height : old.top;
            const RECT corner{old.right - m.Width, top, old.right, top + m.Height};
            InvalidateRect(CtrlHandle, &corner, FALSE);
        }
    }
    // Under composition the window is not drawn half-sized.
    const bool quiet = IsAeroEnabled();
    if (quiet)
        SetWindowRedraw(CtrlHandle, FALSE);
    Default(Message);
    if (quiet)
        SetWindowRedraw(CtrlHandle, TRUE);
    TBitmap* cache = SkinData->FCacheBmp;
    // Must match the size PaintAll gives the cache of a dialog that is not minimized. An equal
    // size means the image still fits and the border window needs no update.
    if (!AnimationRunning && Visible && BorderForm) {
        GetWindowRect(CtrlHandle, &WndRect);
        const TRect shadow = ShadowSize();
        const int extra = BorderFormExtraBorderWidth(BorderForm, CtrlHandle);
        const int w = WndRect.Width() + 2 * extra + shadow.left + shadow.right;
        const int h = WndRect.Height() + BorderFormExtraTitleHeight(BorderForm) + extra + shadow.top + shadow.bottom;
        if (!cache || cache->GetWidth() != w || cache->GetHeight() != h) {
            RgnChanged = true;
            SkinData->BGChanged = true;
            // Without scroll bars the border window follows the new size
            // in its place in the z-order.
            const bool bars = (GetWindowLongW(CtrlHandle, GWL_STYLE) & (WS_HSCROLL | WS_VSCROLL)) != 0;
            // The bit is set just for the call below and taken off again right after it.
            if (!bars)
                FormState |= 0x1;
            BorderForm->UpdateExBordersPos(true, 255);
            FormState &= ~0x1u;
            // No repaint is asked for here, because the full redraw on the next line covers it.
            UpdateRegion(false);
            RedrawWindow(CtrlHandle, nullptr, nullptr, RedrawAll);
        }
    } else if (!Visible) {
        // Made again when it shows.
        RgnChanged = true;
        SkinData->BGChanged = true;
    }
    GetClientRect(CtrlHandle, &LastClientRect);
}

// FFormActive must already hold the new state: marking the image stale makes the redraw paint the
// frame in that state.
void TacDialogWnd::Ac_WMNCActivate()
{
    if (SkinData)
        SkinData->BGChanged = true;
    InvalidateRect(CtrlHandle, nullptr, FALSE);
    RedrawWindow(CtrlHandle, nullptr, nullptr, RDW_FRAME | RDW_INVALIDATE | RDW_ALLCHILDREN | RDW_UPDATENOW);
    // The frame in its new state shows in the border window.
    if (BorderForm && !(FormState & 0x80))
        BorderForm->UpdateExBordersPos(true, 255);
}

// --- The window procedure --------------------------------------------------------

void TacDialogWnd::acWndProc(TMessage& Message)
{
    // An exception must not travel out of a window procedure into the system code that called it.
    try {
        HandleMessage(Message);
    } catch (...) {
        // The dialog goes on with what was painted so far.
    }
}

// Skin commands, destruction and an unskinned frame are dealt with first, then the messages of the
// skinned one. A case that returns has answered in full; one that breaks goes on to the base class
// at the end.
void TacDialogWnd::HandleMessage(TMessage& Message)
{
    if (Message.Msg == SkinCommandMessage) {
        HandleSkinCommand(Message);
        return;
    }
    // Visibility as it was before the message. The default handling may show or hide the window,
    // and the cases below mean the earlier state.
    const bool visible = IsWindowVisible(CtrlHandle) != FALSE;
    switch (Message.Msg) {
    case WM_DESTROY:
    case WM_NCDESTROY:
        if (SkinData && SkinData->FCacheBmp)
            SkinData->FCacheBmp->SetSize(0, 0);
        KillAnimations();
        ::TacDialogWnd::acWndProc(Message);
        Destroyed = true;
        return;
    default:
        break;
    }
    // An unskinned frame is the system's: its messages skip the base class, while the rest go
    // through it.
    if (!FrameSkinned()) {
        switch (Message.Msg) {
        case WM_NCHITTEST:
        case WM_NCPAINT:
        case WM_NCACTIVATE:
        case WM_NCLBUTTONDOWN:
        case WM_NCLBUTTONUP:
        case WM_NCLBUTTONDBLCLK:
        case WM_NCRBUTTONUP:
            Default(Message);
            return;
        default:
            ::TacDialogWnd::acWndProc(Message);
            return;
        }
    }
    switch (Message.Msg) {
    case WM_SIZE:
        // While an update is running, the border window is not made to follow each size; the plain
        // path below just marks things stale.
        if (BorderForm && !SkinData->FUpdating) {
            Ac_WMSizeWithBorder(Message, visible);
            return;
        }
        SkinData->BGChanged = true;
        RgnChanged = true;
        SkinData->FUpdating = true;
        Default(Message);
        SkinData->FUpdating = false;
        if (visible) {
            // The corners are collected first, since UpdateRegion builds the shape from that list.
            CalcTransparentRects();
            UpdateRegion(false);
            RedrawWindow(CtrlHandle, nullptr, nullptr, RedrawAll);
        }
        GetClientRect(CtrlHandle, &LastClientRect);
        return;
    case WM_ACTIVATE:
        Default(Message);
        if (HWND active = GetActiveWindow())
            RedrawWindow(active, nullptr, nullptr, RedrawAll);
        return;
    case WM_ENABLE:
    case WM_SETTEXT:
        if (!visible)
            break;
        // The window holds the new text only after the default handling, so the caption is read
        // back from it afterwards.
        Default(Message);
        Caption = handler_util::WindowText(CtrlHandle);
        SkinData->BGChanged = true;
        if (Message.Msg == WM_SETTEXT && ShownBorderWnd(BorderForm))
            BorderForm->UpdateExBordersPos(true, 255);
        else
            SendMessageW(CtrlHandle, WM_NCPAINT, 0, 0);
        return;
    case WM_PAINT:
        if (FWMPaintForbidden) {
            { const TPaintDC validate(CtrlHandle); }
            Message.Result = 0;
        } else
            Default(Message);
        return;
    case WM_ERASEBKGND:
        GetWindowRect(CtrlHandle, &WndRect);
        AttachControls();
        Caption = handler_util::WindowText(CtrlHandle);
        Ac_WMPaint(reinterpret_cast<HDC>(Message.WParam));
        // Tells the system that the background is done, so it does not erase over it.
        Message.Result = 1;
        return;
    case WM_SHOWWINDOW:
        // The position is used for one showing: the flag is dropped before the move, so later ones
        // stay where the user left the dialog.
        if (Message.WParam && MessageBoxPosition.Pending) {
            MessageBoxPosition.Pending = false;
            SetWindowPos(CtrlHandle, nullptr, MessageBoxPosition.Pos.x, MessageBoxPosition.Pos.y, 0, 0,
                         SWP_NOSIZE | SWP_NOREDRAW | SWP_NOOWNERZORDER | SWP_NOZORDER | SWP_NOACTIVATE);
        }
        {
            // Under composition the window manager shows nothing of the
            // dialog before its frame is skinned: it is layered meanwhile.
            const LONG exStyle = GetWindowLongW(CtrlHandle, GWL_EXSTYLE);
            const bool layered = IsAeroEnabled() && !(exStyle & WS_EX_LAYERED);
            if (layered)
                SetWindowLongW(CtrlHandle, GWL_EXSTYLE, exStyle | WS_EX_LAYERED);
            Default(Message);
            // The dialog may have been destroyed while it was being shown. The style is read again
            // so that other changes made to it meanwhile are kept.
            if (layered && IsWindow(CtrlHandle))
                SetWindowLongW(CtrlHandle, GWL_EXSTYLE, GetWindowLongW(CtrlHandle, GWL_EXSTYLE) & ~WS_EX_LAYERED);
        }
        DisableDwmTransitions(CtrlHandle, true);
        if (Message.WParam && DialogAnimationAllowed(this, akDialogShow))
            ShowAnimated();
        return;
    case WM_WINDOWPOSCHANGED: {
        const auto* pos = reinterpret_cast<const WINDOWPOS*>(Message.LParam);
        const bool hiding = pos && (pos->flags & SWP_HIDEWINDOW);
        if (hiding)
            RgnChanged = true;
        Default(Message);
        // Once hidden, the dialog plays its closing animation if allowed, then gives up the cover
        // and the border window, which would otherwise stay on the screen alone.
        if (hiding) {
            if (DialogAnimationAllowed(this, akDialogHide)) {
                HideDialogAnimated(this);
                SetWindowLongW(CtrlHandle, GWL_EXSTYLE, GetWindowLongW(CtrlHandle, GWL_EXSTYLE) & ~WS_EX_LAYERED);
            }
            FreeAndNil(CoverForm);
            AnimClosing = false;
            SetExtBorders(false);
        } else if (BorderForm && !(FormState & 0x80) && SkinData && !SkinData->FUpdating && visible)
            BorderForm->UpdateExBordersPos(true, 255);
        return;
    }
    case WM_COMMAND:
        // The whole wParam is compared, so the notification in its high word must be 0, as for a
        // button click. The cover is made before the default handling, since that may close the
        // dialog.
        if ((Message.WParam == IDCANCEL || Message.WParam == IDYES) && DialogAnimationAllowed(this, akDialogHide))
            CoverForClosing();
        Default(Message);
        return;
    case WM_DRAWITEM: {
        // Just prepares the DC with the skin's font, and a transparent background for statics; the
        // drawing itself goes on through the base class.
        auto* item = reinterpret_cast<DRAWITEMSTRUCT*>(Message.LParam);
        if (item && item->hDC)
            SelectSkinMainFont(item->hDC);
        if (item && item->CtlType == ODT_STATIC)
            SetBkMode(item->hDC, TRANSPARENT);
        break;
    }
    case WM_NCHITTEST:
        Ac_WMNCHitTest(Message);
        return;
    case WM_NCPAINT:
        if (!visible)
            break;
        AttachControls();
        GetWindowRect(CtrlHandle, &WndRect);
        if (LastClientRect.IsEmpty())
            GetClientRect(CtrlHandle, &LastClientRect);
        Caption = handler_util::WindowText(CtrlHandle);
        // The first frame paint of a visible dialog is where its border window appears, if it is
        // not on the screen yet.
        if (BorderForm && !AnimationRunning) {
            TacGlowForm* shown = BorderForm->AForm;
            if (!shown || !shown->HandleAllocated() || !IsWindowVisible(shown->GetHandle())) {
                if (IsAeroEnabled()) {
                    // Under composition, image and region are made ready before the border window
                    // shows, so it does not appear with a stale picture.
                    if (SkinData->BGChanged)
                        PaintAll();
                    UpdateRegion(false);
                    BorderForm->UpdateExBordersPos(true, 255);
                    SetForegroundWindow(CtrlHandle);
                    SetActiveWindow(CtrlHandle);
                } else {
                    BorderForm->UpdateExBordersPos(true, 255);
                }
            }
        }
        Ac_WMNCPaint();
        Message.Result = 0;
        return;
    case WM_NCACTIVATE:
        // Turning redraw back on for a hidden window can make it visible, so the steps below are
        // for a shown dialog.
        if (!visible)
            break;
        // The default handling draws the system's caption on activation; with redraw off that
        // drawing does not reach the screen.
        SetWindowRedraw(CtrlHandle, FALSE);
        Default(Message);
        SetWindowRedraw(CtrlHandle, TRUE);
        FFormActive = Message.WParam != 0;
        Ac_WMNCActivate();
        // A nonzero answer lets the change go ahead; zero would refuse to deactivate the window.
        Message.Result = 1;
        return;
    case WM_GETDLGCODE:
        Message.Result = 0;
        return;
    case WM_NCLBUTTONDOWN: {
        if (BorderForm && Message.WParam == HTOBJECT) {
            Default(Message);
            return;
        }
        const int code = CarriedCode(Message, BorderForm);
        Message.WParam = static_cast<WPARAM>(code);
        // Sizing codes are kept as they came. Others are checked again against the skinned
        // buttons, whose places the system does not know.
        if (code < HTLEFT || code > HTBOTTOMRIGHT) {
            TMessage probe = Message;
            // The carried code serves as the fallback for points outside the button band: a
            // caption press there stays a caption press. A code of -1 that could not be resolved
            // becomes 0.
            probe.Result = code == -1 ? 0 : code;
            Message.WParam = static_cast<WPARAM>(HTProcess(probe));
            if (Message.WParam == 0)
                Message.WParam = static_cast<WPARAM>(code);
        }
        Ac_WMNCLButtonDown(Message);
        return;
    }
    case WM_NCLBUTTONUP:
        Ac_WMLButtonUp(Message, CarriedCode(Message, BorderForm));
        return;
    case WM_LBUTTONUP: {
        // wParam holds key flags here: the code comes from the cursor.
        TMessage probe = Message;
        probe.Result = 0;
        Ac_WMLButtonUp(Message, HTProcess(probe));
        return;
    }
    case WM_NCLBUTTONDBLCLK:
        if (Message.WParam == HTCAPTION) {
            if (EnabledMax() || EnabledRestore()) {
                // Restores a dialog that is maximized or minimized, and maximizes a normal one.
                const bool restore = IsZoomed(CtrlHandle) || IsIconic(CtrlHandle);
                SendMessageW(CtrlHandle, WM_SYSCOMMAND, restore ? SC_RESTORE : SC_MAXIMIZE, 0);
                if (SystemMenu)
                    SystemMenu->UpdateItems();
            }
        } else if (Message.WParam == HTSYSMENU)
            SendMessageW(CtrlHandle, WM_SYSCOMMAND, SC_CLOSE, 0);
        Message.Result = 0;
        return;
    case WM_NCRBUTTONDOWN:
        // The press is swallowed here because the system menu opens on the release, below.
        if (Message.WParam == HTCAPTION || Message.WParam == HTSYSMENU) {
            Message.Result = 0;
            return;
        }
        break;
    case WM_NCRBUTTONUP:
        Message.WParam = static_cast<WPARAM>(CarriedCode(Message, BorderForm));
        if (Message.WParam == HTCAPTION || Message.WParam == HTSYSMENU) {
            SetHotHT(0);
            DropSysMenu(GET_X_LPARAM(Message.LParam), GET_Y_LPARAM(Message.LParam));
            Message.Result = 0;
            return;
        }
        break;
    case WM_CTLCOLORDLG: {
        const TColor color = SkinManager ? SkinManager->GetGlobalColor() : clBtnFace;
        // The brush must outlive this message, as the system paints with it after the return. The
        // dialog owns it and makes a new one only when the skin's colour has changed.
        if (!DialogBrush.Get() || color != DialogBrushColor) {
            DialogBrush.Reset(CreateSolidBrush(ColorToRGB(color)));
            DialogBrushColor = color;
        }
        Message.Result = reinterpret_cast<LRESULT>(DialogBrush.Get());
        return;
    }
    case WM_MOUSEMOVE:
        if (IsWindowEnabled(CtrlHandle) && SkinManager)
            SkinManager->SetActiveControl(nullptr);
        break;
    case WM_MOUSELEAVE:
    case WM_NCMOUSELEAVE:
        SetHotHT(0);
        break;
    case CM_VISIBLECHANGED:
        ::TacDialogWnd::acWndProc(Message);
        if (!Message.WParam)
            KillAnimations();
        return;
    case WM_USER + 1:
        ::TacDialogWnd::acWndProc(Message);
        AttachControls();
        RedrawWindow(CtrlHandle, nullptr, nullptr, RDW_INVALIDATE | RDW_ALLCHILDREN | RDW_UPDATENOW);
        return;
    case 0x52C:
    case 0x52E:
        Default(Message);
        AttachControls();
        RedrawWindow(CtrlHandle, nullptr, nullptr, RDW_INVALIDATE | RDW_FRAME | RDW_UPDATENOW);
        return;
    case WM_SYSCOMMAND: {
        ::TacDialogWnd::acWndProc(Message);
        // The system uses the low four bits of the command itself, so they are masked off before
        // comparing.
        const WPARAM command = Message.WParam & 0xFFF0;
        if (command == SC_MAXIMIZE || command == SC_RESTORE) {
            // SetHotHT does nothing when the code is already 0. Naming the maximize button as hot
            // first makes it a real change, so that button is reset and painted with the glyph of
            // the new window state.
            if (VisibleMax())
                CurrentHT = HTMAXBUTTON;
            SetHotHT(0);
        } else if (command == (0xF012 & 0xFFF0)) {
            UpdateWindow(CtrlHandle);
            // The border window takes the place where the move has left the dialog.
            if (BorderForm && IsWindowVisible(CtrlHandle))
                BorderForm->UpdateExBordersPos(false, 255);
        }
        return;
    }
    default:
        break;
    }
    ::TacDialogWnd::acWndProc(Message);
}

// The command is in the high word of wParam, and its argument, if any, in the low word or in
// lParam. Commands that break still reach the base class afterwards.
void TacDialogWnd::HandleSkinCommand(TMessage& Message)
{
    const int command = static_cast<int>(HIWORD(Message.WParam));
    switch (command) {
    case SKC_SKIN_LOADED:
        // The borders follow the dialog's manager even if the message names another one; the
        // section lookups below run only when it is the dialog's own.
        SetExtBorders(SkinManager && SkinManager->GetExtendedBorders());
        if (reinterpret_cast<TsSkinManager*>(Message.LParam) == SkinManager && SkinManager) {
            // The dialog's own indexes are renewed before the children hear of the new skin,
            // because they may ask the dialog for its section or background.
            SkinData->UpdateIndexes();
            FCaptionSkinIndex = SkinManager->GetSkinIndex(L"CAPTION");
            UpdateIconsIndexes();
            SkinData->BGChanged = true;
            BroadcastToChildWindows(CtrlHandle, Message);
        }
        Message.Result = 1;
        return;
    case SKC_REPAINT_SKIN:
        SkinData->UpdateIndexes();
        FCaptionSkinIndex = SkinManager ? SkinManager->GetSkinIndex(L"CAPTION") : -1;
        UpdateIconsIndexes();
        SkinData->BGChanged = true;
        SetExtBorders(SkinManager && SkinManager->GetExtendedBorders());
        RedrawWindow(CtrlHandle, nullptr, nullptr, RedrawAll);
        if (BorderForm)
            BorderForm->UpdateExBordersPos(true, 255);
        return;
    case SKC_REPAINT:
        if (BorderForm && IsWindowVisible(CtrlHandle))
            BorderForm->UpdateExBordersPos(true, 255);
        break;
    case SKC_SET_UPDATING:
        // A low word of 1 starts an update and any other value ends it. Starting one also marks
        // the image stale.
        SkinData->FUpdating = LOWORD(Message.WParam) == 1;
        if (SkinData->FUpdating)
            SkinData->BGChanged = true;
        break;
    case SKC_INIT_CHILD_WINDOWS:
        // Children made since the dialog was skinned get their handlers.
        if (auto* provider = dynamic_cast<TacProvider*>(Provider))
            provider->InitHwndControls(CtrlHandle);
        // Unlike AttachControls this runs however often it is asked, and it also settles the flag
        // so that the later automatic call is skipped.
        Initialized = true;
        break;
    case SKC_QUERY_COMPLEX_BG: {
        const TsSkinManager* m = SkinManager;
        const int index = SkinData->SkinIndex;
        // The background counts as complex if its resting state has a picture or a gradient; a
        // plain colour, or no valid section, answers 0.
        const bool complex = m && m->IsValidSkinIndex(index) &&
                             (m->gd[index].Props[0].ImagePercent > 0 || m->gd[index].Props[0].GradientPercent > 0);
        Message.Result = complex ? 1 : 0;
        return;
    }
    case SKC_QUERY_STATE_SECTION: {
        auto* request = LibraryArgument<TacStateSectionRequest>(Message, CtrlHandle);
        // Without a usable request the message goes on to the base class instead of being answered
        // here.
        if (!request || !SkinManager)
            break;
        const TsSkinManager* m = SkinManager;
        const int index = SkinData->SkinIndex;
        // Older skins give a child the dialog's colours only from a section
        // that says so.
        if (m->CommonSkinData.Version < 10.25 && !(m->IsValidSkinIndex(index) && m->gd[index].GiveOwnFont)) {
            Message.Result = -1;
            return;
        }
        request->SkinIndex = index;
        Message.Result = 1;
        return;
    }
    case SKC_BUILD_CACHE:
        // The dialog's image is its own: the scroll handler over it builds none.
        if (SkinData->BGChanged)
            PaintAll();
        Message.Result = 1;
        return;
    case SKC_QUERY_UPDATING:
        Message.Result = SkinData->FUpdating ? 1 : 0;
        return;
    case SKC_QUERY_CLIENT_OFFSET:
        // Both offsets travel in one value, x in the low word and y in the high one: 8 and 31 give
        // 31 * 65536 + 8 = 2031624.
        Message.Result = MAKELONG(OffsetX(), OffsetY());
        return;
    case SKC_QUERY_FRAME_WIDTH: {
        RECT client;
        GetClientRect(CtrlHandle, &client);
        GetWindowRect(CtrlHandle, &WndRect);
        Message.Result = (WndRect.Width() - client.right) / 2;
        return;
    }
    case SKC_QUERY_BACKGROUND: {
        auto* request = LibraryArgument<TacBGRequest>(Message, CtrlHandle);
        if (!request)
            break;
        // The image is brought up to date before it is handed out, and a cache that is still empty
        // after that leaves the question to the base class.
        if (!SkinData->FCacheBmp || SkinData->BGChanged || SkinData->FCacheBmp->GetEmpty())
            PaintAll();
        if (!SkinData->FCacheBmp || SkinData->FCacheBmp->GetEmpty())
            break;
        request->BgKind = bgImage;
        // This is the dialog's own bitmap and not a copy, so the one asking must not free it or
        // keep it past the next resize.
        request->Bmp = SkinData->FCacheBmp;
        // Added to what the request already holds, so the child's own position within the dialog
        // is kept.
        request->Offset.x += OffsetX();
        request->Offset.y += OffsetY();
        Message.Result = 1;
        return;
    }
    case SKC_SET_NC_SKINNING:
        if (Message.LParam) {
            SkinData->BGChanged = true;
            SetExtBorders(SkinManager && SkinManager->GetExtendedBorders());
            RedrawWindow(CtrlHandle, nullptr, nullptr, RDW_FRAME | RDW_INVALIDATE | RDW_UPDATENOW);
        } else {
            FreeAndNil(BorderForm);
            SetWindowTheme(CtrlHandle, L"", L"");
            // A null region gives the window back its full rectangle, so the corners cut for the
            // skin return.
            SetWindowRgn(CtrlHandle, nullptr, TRUE);
            RedrawWindow(CtrlHandle, nullptr, nullptr, RedrawAll);
        }
        Message.Result = 1;
        return;
    default:
        break;
    }
    ::TacDialogWnd::acWndProc(Message);
}

} // namespace acDials
