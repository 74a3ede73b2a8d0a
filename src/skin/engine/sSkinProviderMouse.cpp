// What the provider does with each message of its form (the dispatch), and
// the caption mouse: hover and press of the caption buttons, and the clicks
// that minimise, maximise, restore, close or drop the system menu.
//
// A message "passes on" to the form's procedure as the provider found it
// (OldWndProc); a swallowed one reaches neither it nor the default procedure.
#include "sSkinProvider.h"
#include "sMDISupport.h"
#include "sSkinProviderFrame.h"
#include "sVclUtils.h"
#include "acTitleBar.h"
#include "sBorderWindow.h"
#include "Messages.h"
#include "sConst.h"
#include "sFrameHooks.h"
#include "sSkinManager.h"
#include "sSystemMenu.h"
#include "sTitleButtons.h"
#include "acLibraryGlobals.h"
#include "acntUtils.h"
#include <algorithm>

namespace {

// Icon double-clicks seen: a click's wait for a double-click learns of one.
unsigned IconDoubleClicks = 0;

// Learns whether a component was freed while messages ran.
class TFreeWatch : public TComponent {
public:
    explicit TFreeWatch(TComponent* Watched) : TComponent(nullptr), watched_(Watched)
    {
        watched_->FreeNotification(this);
    }
    bool Gone() const { return !watched_; }

protected:
    void Notification(TComponent* AComponent, TOperation Operation) override
    {
        TComponent::Notification(AComponent, Operation);
        if (Operation == opRemove && AComponent == watched_)
            watched_ = nullptr;
    }

private:
    TComponent* watched_;
};

HWND HandleOf(TCustomForm* Form)
{
    return Form && Form->HandleAllocated() ? Form->GetHandle() : nullptr;
}

TPoint MessagePoint(const TMessage& Message)
{
    return TPoint(static_cast<short>(LOWORD(Message.LParam)), static_cast<short>(HIWORD(Message.LParam)));
}

bool IsCaptionButtonCode(int Code)
{
    return Code == HTMINBUTTON || Code == HTMAXBUTTON || Code == HTCLOSE || Code == HTHELP ||
           (Code >= 101 && Code <= 103);
}

// When the form's procedure runs, relative to the handler.
enum TPass {
    psInside, // the handler passes on itself, or not
    psFirst,  // the form's procedure first, then the handler
    psLast,   // the handler, then the form's procedure
    psNever,  // swallowed
};

using THandler = void (TsSkinProvider::*)(TMessage&);

struct TDispatchRow {
    UINT Msg;
    THandler Handler;
    TPass Pass;
};

constexpr UINT TaskbarSysMenuRequest = 0x313;

} // namespace

// ---------------------------------------------------------------------------
void TsSkinProvider::ProcessMessage(UINT Msg, WPARAM WParam, LPARAM LParam)
{
    TMessage message{};
    message.Msg = Msg;
    message.WParam = WParam;
    message.LParam = LParam;
    message.Result = 0;
    NewWndProc(message);
}

void TsSkinProvider::CallOldProc(TMessage& Message)
{
    if (OldWndProc)
        OldWndProc(Message);
}

void TsSkinProvider::DispatchFormMessage(TMessage& Message)
{
    static const TDispatchRow rows[] = {
        {WM_SETFOCUS, &TsSkinProvider::HandleWMSetFocus, psFirst},
        {WM_SETCURSOR, &TsSkinProvider::HandleWMSetCursor, psInside},
        {WM_NCHITTEST, &TsSkinProvider::HandleWMNCHitTest, psInside},
        {WM_NCPAINT, &TsSkinProvider::HandleWMNCPaint, psInside},
        {WM_NCACTIVATE, &TsSkinProvider::HandleWMNCActivate, psInside},
        {WM_NCMOUSEMOVE, &TsSkinProvider::HandleWMNCMouseMove, psInside},
        {WM_NCLBUTTONDOWN, &TsSkinProvider::HandleWMNCLButtonDown, psInside},
        {WM_NCLBUTTONUP, &TsSkinProvider::HandleWMNCLButtonUp, psInside},
        {WM_LBUTTONUP, &TsSkinProvider::HandleWMNCLButtonUp, psInside},
        {WM_NCLBUTTONDBLCLK, &TsSkinProvider::HandleWMNCLButtonDblClk, psInside},
        {WM_NCRBUTTONDOWN, &TsSkinProvider::HandleWMNCRButtonDown, psInside},
        {WM_NCRBUTTONUP, &TsSkinProvider::HandleWMNCRButtonUp, psInside},
        {WM_ENTERIDLE, &TsSkinProvider::HandleWMEnterIdle, psInside},
        {WM_CONTEXTMENU, &TsSkinProvider::HandleWMContextMenu, psLast},
        {WM_MOUSEMOVE, &TsSkinProvider::HandleWMMouseMove, psFirst},
        {WM_MOUSELEAVE, &TsSkinProvider::HandleWMMouseLeave, psLast},
        {CM_MOUSELEAVE, &TsSkinProvider::HandleWMMouseLeave, psLast},
        {CM_MOUSEENTER, &TsSkinProvider::HandleCMMouseEnter, psInside},
        {TaskbarSysMenuRequest, &TsSkinProvider::HandleSysMenuRequest, psNever},
        {WM_PRINTCLIENT, nullptr, psNever},
        {CM_COLORCHANGED, &TsSkinProvider::HandleCMColorChanged, psNever},
        {WM_DWMSENDICONICTHUMBNAIL, &TsSkinProvider::HandleIconicThumbnail, psNever},
        {WM_DWMSENDICONICLIVEPREVIEWBITMAP, &TsSkinProvider::HandleLivePreviewBitmap, psNever},
        {CM_WININICHANGE, &TsSkinProvider::HandleCMWinIniChange, psFirst},
        {CM_SYSFONTCHANGED, &TsSkinProvider::HandleSysFontChanged, psNever},
        {CM_CONTROLLISTCHANGING, nullptr, psNever},
        {KeepRegionMessage, &TsSkinProvider::HandleKeepRegionQuery, psInside},
        {WM_ENABLE, &TsSkinProvider::HandleWMEnable, psFirst},
        {WM_NCCREATE, &TsSkinProvider::HandleWMNCCreate, psFirst},
    };

    if (HasState(Form, csDestroying) || !FCommonData || !FCommonData->Skinned(false)) {
        DispatchUnskinned(Message);
        return;
    }
    if (DispatchFrameMessage(Message) || DispatchClientMessage(Message) || DispatchMenuMessage(Message))
        return;
    for (const TDispatchRow& row : rows) {
        if (row.Msg != Message.Msg)
            continue;
        if (row.Pass == psFirst)
            CallOldProc(Message);
        if (row.Handler)
            (this->*row.Handler)(Message);
        else
            Message.Result = 0;
        if (row.Pass == psLast)
            CallOldProc(Message);
        return;
    }
    CallOldProc(Message);
}

void TsSkinProvider::DispatchUnskinned(TMessage& Message)
{
    switch (Message.Msg) {
    case WM_PRINT:
        if (Message.WParam) {
            HDC dc = reinterpret_cast<HDC>(Message.WParam);
            const TBrushHandle brush(CreateSolidBrush(ColorToRGB(Form->GetColor())));
            RECT r{0, 0, Form->GetWidth(), Form->GetHeight()};
            FillRect(dc, &r, brush.Get());
            Form->Perform(WM_PAINT, Message.WParam, 0);
            return;
        }
        break;
    case CM_VISIBLECHANGED:
        HandleCMVisibleChangedUnskinned(Message);
        break;
    case CM_SYSFONTCHANGED:
        DoReinit = true;
        break;
    case CM_MOUSEWHEEL:
        HandleProviderMouseWheel(this, Message);
        return;
    default:
        break;
    }
    CallOldProc(Message);
    if (Message.Msg == WM_WINDOWPOSCHANGED)
        HandleWMWindowPosChangedUnskinned(Message);
    else if (Message.Msg == WM_NCDESTROY)
        HandleWMNCDestroy(Message);
}

bool TsSkinProvider::HasState(const TComponent* Component, int Item)
{
    return Component && Component->ComponentState().Contains(static_cast<TComponentStateItem>(Item));
}

// ---------------------------------------------------------------------------
void TsSkinProvider::HandleWMSetFocus(TMessage&)
{
    if (Form->GetVisible() && BorderForm && (!BorderForm->AForm || !IsWindowVisible(BorderForm->AForm->GetHandle()))) {
        FInAnimation = false;
        BorderForm->UpdateExBordersPos(true, 255);
    }
}

void TsSkinProvider::HandleWMSetCursor(TMessage& Message)
{
    // Over a hot title-bar item the cursor its hover set stays.
    if (TitleBarItemOfHitCode(this, CurrentHT)) {
        Message.Result = TRUE;
        return;
    }
    CallOldProc(Message);
}

void TsSkinProvider::HandleWMContextMenu(TMessage&)
{
    // The form's popup menu is skinned before the class library pops it up.
    TPopupMenu* menu = Form ? Form->GetPopupMenu() : nullptr;
    TsSkinManager* manager = FCommonData ? FCommonData->GetSkinManager() : nullptr;
    if (menu && manager && HookPopupMenuProc)
        HookPopupMenuProc(manager, menu, manager->GetSkinnedPopups());
}

void TsSkinProvider::HandleWMEnterIdle(TMessage& Message)
{
    if (Message.WParam != 0) {
        Message.Result = 0;
        return;
    }
    CallOldProc(Message);
}

void TsSkinProvider::HandleCMWinIniChange(TMessage&)
{
    if (BorderForm)
        BorderForm->UpdateExBordersPos(true, 255);
}

void TsSkinProvider::HandleSysFontChanged(TMessage&)
{
    DoReinit = true;
}

void TsSkinProvider::HandleKeepRegionQuery(TMessage& Message)
{
    // The form's own answer to the keep-region question must reach the
    // region code; the message is swallowed otherwise.
    if (Message.WParam == KeepRegionCode)
        CallOldProc(Message);
    else
        Message.Result = 0;
}

void TsSkinProvider::HandleSysMenuRequest(TMessage&)
{
    POINT p{};
    GetCursorPos(&p);
    DropSysMenu(p.x, p.y);
}

void TsSkinProvider::HandleCMColorChanged(TMessage& Message)
{
    // The form's procedure does not see it, but what it would do is still
    // needed: the brush and the children keep up for the time the form is
    // unskinned, and the form is painted again (a form prepared while shown
    // gets its first skinned picture so).
    Form->GetBrush()->SetColor(Form->GetColor());
    Form->NotifyControls(CM_PARENTCOLORCHANGED);
    Form->Invalidate();
    Message.Result = 0;
}

void TsSkinProvider::HandleIconicThumbnail(TMessage& Message)
{
    Message.Result = 0;
    if (TaskbarThumbnails && HIWORD(Message.LParam) && LOWORD(Message.LParam))
        Message.Result = SetIconicThumbnail(Form->GetHandle(), this, HIWORD(Message.LParam), LOWORD(Message.LParam));
}

void TsSkinProvider::HandleLivePreviewBitmap(TMessage& Message)
{
    Message.Result = TaskbarThumbnails && SetLivePreviewBitmap(Form->GetHandle(), this);
}

// ---------------------------------------------------------------------------
void TsSkinProvider::HandleWMNCHitTest(TMessage& Message)
{
    if (RTInit) {
        RTInit = false;
        LoadInit();
    }
    if (CaptionHeight(true) == 0 || !NonClientSkinned()) {
        CallOldProc(Message);
        return;
    }
    if (!SysMenu()) {
        PrepareForm();
        if (!SysMenu()) {
            CallOldProc(Message);
            return;
        }
    }
    const TPoint point = MessagePoint(Message);
    const int code = HitTest(point);
    if (Form->GetFormStyle() == fsMDIChild && (code == HTMINBUTTON || code == HTMAXBUTTON || code == HTCLOSE))
        UpdateSysMenuStyle(true);
    const bool standard = code == HTNOWHERE || code == HTCLIENT || code == HTCAPTION || code == HTMENU ||
                          (code >= HTLEFT && code <= HTBOTTOMRIGHT);
    if (!standard) {
        Message.Result = code;
        return;
    }
    TsSkinManager* manager = FCommonData->GetSkinManager();
    const Integer grip = manager->ConstData.GripRightBottom;
    if (GripVisible() && manager->IsValidImgIndex(grip)) {
        const TPoint p = PointToForm(point.x, point.y);
        TPoint g = GripPosition(grip);
        if (BorderForm) {
            g.y -= BorderFormExtraTitleHeight(BorderForm) + ShadowSize().top;
            g.x -= BorderFormExtraBorderWidth(BorderForm, HandleOf(Form)) + ShadowSize().left;
        }
        if (p.x > g.x && p.y > g.y) {
            Message.Result = HTBOTTOMRIGHT;
            return;
        }
    }
    CallOldProc(Message);
}

void TsSkinProvider::HandleWMNCMouseMove(TMessage& Message)
{
    if (!Form->GetEnabled())
        return;
    if (TsSkinManager* manager = FCommonData->GetSkinManager())
        manager->SetActiveControl(HandleOf(Form));
    const int code = HitTest(MessagePoint(Message));
    Message.WParam = static_cast<WPARAM>(code);
    if (IsCaptionButtonCode(code) || (code >= 1000 && ButtonOfHitCode(code)) || TitleBarItemOfHitCode(this, code)) {
        SetHotHT(code, true);
        return;
    }
    SetHotHT(0, true);
    CallOldProc(Message);
}

void TsSkinProvider::HandleWMNCLButtonDown(TMessage& Message)
{
    HWND wnd = HandleOf(Form);
    const int code = static_cast<int>(Message.WParam);
    const TPoint origin = GetFormOrigin();
    if (!NonClientSkinned() || (Application && Application->Terminated())) {
        if (code == HTSYSMENU) {
            SetHotHT(0, true);
            biClicked = false;
            if (Form->GetFormStyle() == fsMDIChild && MDISkinProvider)
                DropSysMenu(origin.x, origin.y + CaptionHeight(true) + 4);
            else
                DropSysMenu(origin.x + GetWndBorderWidth(wnd, BorderForm, true),
                            origin.y + BorderHeight(true) + FIconRect.Height() +
                                GetNativeBorderWidth(wnd, BorderForm, false));
            return;
        }
        CallOldProc(Message);
        return;
    }
    // A press on the form's own frame is outside every library popup.
    if (FrameHooks.CloseLibraryPopups)
        FrameHooks.CloseLibraryPopups();
    // The border window's own frame: the system sizes the form.
    if (BorderForm && code == HTOBJECT) {
        CallOldProc(Message);
        return;
    }
    switch (code) {
    case HTSYSMENU: {
        Message.Result = 0;
        CallOldProc(Message);
        if (Message.Result != 0)
            return;
        SetHotHT(0, true);
        biClicked = false;
        TsSkinManager* manager = FCommonData->GetSkinManager();
        if (manager && !manager->GetSkinnedPopups()) {
            // A double-click on the icon closes the form: it is waited for
            // before the menu drops, and may free the form and this provider.
            const unsigned doubleClicks = IconDoubleClicks;
            TOwned<TFreeWatch> watch(New<TFreeWatch>(this));
            DelayWithMessages(200);
            if (watch->Gone() || IconDoubleClicks != doubleClicks || FCommonData->FUpdating ||
                HasState(Form, csDestroying) || !IsWindow(wnd))
                return;
        }
        if (Form->GetFormStyle() == fsMDIChild)
            // Below the child's caption, which a minimised child shows shorter.
            DropSysMenu(origin.x, origin.y + GetSystemMetrics(SM_CYCAPTION) + 4 - (IsIconic(wnd) ? 16 : 0));
        else
            DropSysMenu(origin.x + GetWndBorderWidth(wnd, BorderForm, false),
                        origin.y + BorderHeight(true) + FIconRect.Height() +
                            GetNativeBorderWidth(wnd, BorderForm, false));
        return;
    }
    case HTMENU:
        CallOldProc(Message);
        return;
    case HTMINBUTTON:
    case HTMAXBUTTON:
    case HTCLOSE:
    case HTHELP:
        SetPressedHT(code);
        return;
    case 101:
    case 102:
    case 103:
        // The buttons of the maximised MDI child in the menu line; its
        // minimise button only when the child may go down and come back.
        if (code == 103) {
            TsCustomSysMenu* childMenu = ActiveChildProvider ? ActiveChildProvider->SysMenu() : nullptr;
            if (!childMenu || !childMenu->EnabledMin() || !childMenu->EnabledRestore()) {
                Message.Result = 0;
                return;
            }
        }
        SetPressedHT(code);
        return;
    default:
        if (code >= 1000 && code < 2000) {
            // A user title button, when it is still there: pressed, told,
            // and its hover fade dropped.
            if (ButtonOfHitCode(code)) {
                SetPressedHT(code);
                TsTitleButton* button = TitleButtonsOf(this)->Items(code - 1000);
                FreeAndNil(button->HintWnd);
                const TPoint p = MessagePoint(Message);
                if (button->OnMouseDown)
                    button->OnMouseDown(button, mbLeft, TShiftState(), p.x, p.y);
                // The event may have removed it.
                if (TsTitleButtons* buttons = TitleButtonsOf(this); buttons && buttons->Items(code - 1000) == button)
                    FreeAndNil(button->Data.cpTimer);
            }
            return;
        }
        if (code >= 2000 && code <= 2255) {
            if (TacTitleBarItem* item = TitleBarItemOfHitCode(this, code))
                PressTitleBarItem(item, code, MessagePoint(Message));
            return;
        }
        break;
    }
    if (IsIconic(wnd)) {
        Form->Perform(WM_SYSCOMMAND, 0xF012, 0);
        return;
    }
    SetHotHT(0, true);
    const TPoint p = PointToForm(MessagePoint(Message).x, MessagePoint(Message).y);
    if (IsZoomed(wnd) && p.y <= GetNativeBorderWidth(wnd, BorderForm, false) + CaptionHeight(true)) {
        CallOldProc(Message);
        if (!Form->Active() && Form->GetEnabled() && Form->CanFocus())
            SetForegroundWindow(wnd);
        return;
    }
    // The forms touching this one now follow its drag.
    FindGluedForms();
    if (code == HTCAPTION && StartBlendedMove())
        return;
    CallOldProc(Message);
}

void TsSkinProvider::HandleWMNCLButtonUp(TMessage& Message)
{
    HWND wnd = HandleOf(Form);
    if (!NonClientSkinned() || !Form->GetEnabled()) {
        CallOldProc(Message);
        return;
    }
    // WM_LBUTTONUP carries key flags in wParam and a client point: it is a
    // release over the client area.
    const bool client = Message.Msg == WM_LBUTTONUP;
    const int code = client ? HTCLIENT : static_cast<int>(Message.WParam);
    TsCustomSysMenu* menu = SysMenu();
    switch (code) {
    case HTMINBUTTON: {
        const TPoint p = PointToForm(MessagePoint(Message).x, MessagePoint(Message).y);
        if (!biClicked) {
            SetHotHT(0, true);
            CallOldProc(Message);
            return;
        }
        if (!(p.x >= ButtonMin.cpRect.left && p.x < ButtonMin.cpRect.right && p.y >= ButtonMin.cpRect.top &&
              p.y < ButtonMin.cpRect.bottom)) {
            biClicked = false;
            SetHotHT(0, true);
            CallOldProc(Message);
            return;
        }
        SetHotHT(0, true);
        biClicked = false;
        if (Application && Application->GetMainForm() == Form) {
            SkipAnimation = true;
            Form->Perform(WM_SYSCOMMAND, SC_MINIMIZE, 0);
            SkipAnimation = false;
        } else
            Form->Perform(WM_SYSCOMMAND, IsIconic(wnd) ? SC_RESTORE : SC_MINIMIZE, 0);
        FCommonData->BGChanged = true;
        return;
    }
    case HTMAXBUTTON:
        if (!menu || !(menu->EnabledMax() || (IsZoomed(wnd) && menu->EnabledRestore())))
            return;
        if (biClicked) {
            SetHotHT(0, true);
            RgnChanged = true;
            biClicked = false;
            // A child maximised again names itself anew; restored, it is no
            // longer the maximised one.
            if (Form->GetFormStyle() == fsMDIChild)
                ActiveChildProvider = nullptr;
            Form->Perform(WM_SYSCOMMAND, IsZoomed(wnd) ? SC_RESTORE : SC_MAXIMIZE, 0);
            if (auto* sys = dynamic_cast<TsSystemMenu*>(menu))
                sys->UpdateItems();
        } else {
            SetHotHT(0, true);
            CallOldProc(Message);
        }
        return;
    case HTCLOSE:
        if (menu && static_cast<TsSystemMenu*>(menu)->EnabledClose() && biClicked) {
            ButtonClose.cpState = 0;
            biClicked = false;
            Form->Perform(WM_SYSCOMMAND, SC_CLOSE, 0);
            if (HasState(Form, csDestroying) || !Form->HandleAllocated())
                return;
            KillAnimations();
        }
        biClicked = false;
        if (IsWindowVisible(wnd))
            SetHotHT(0, true);
        return;
    case HTHELP:
        if (biClicked) {
            biClicked = false;
            Form->Perform(WM_SYSCOMMAND, SC_CONTEXTHELP, 0);
            SetHotHT(0, true);
            ProcessMessage(WM_NCPAINT, 0, 0);
        }
        SetHotHT(0, true);
        return;
    case 101:
    case 102:
    case 103: {
        const bool clicked = biClicked && CurrentHT == code;
        biClicked = false;
        SetHotHT(0, true);
        if (clicked)
            ClickMDIChildButton(this, code);
        return;
    }
    default:
        if (code >= 1000 && code < 2000) {
            // A user title button clicks when released where it was pressed.
            TsTitleButtons* buttons = TitleButtonsOf(this);
            TsTitleButton* button = buttons ? buttons->Items(code - 1000) : nullptr;
            const bool clicked = biClicked && button && CurrentHT == code;
            biClicked = false;
            if (button)
                button->Data.cpState = 0;
            SetHotHT(0, true);
            if (clicked && button->Enabled) {
                const TPoint p = MessagePoint(Message);
                button->DoMouseUp(mbLeft, TShiftState(), p.x, p.y);
            }
            return;
        }
        if (code >= 2000 && code <= 2255) {
            if (TacTitleBarItem* item = TitleBarItemOfHitCode(this, code); item && biClicked)
                ReleaseTitleBarItem(item, code, MessagePoint(Message));
            biClicked = false;
            return;
        }
        break;
    }
    const bool wasClicked = biClicked;
    biClicked = false;
    if (wasClicked)
        SetHotHT(0, true);
    CallOldProc(Message);
}

void TsSkinProvider::HandleWMNCLButtonDblClk(TMessage& Message)
{
    HWND wnd = HandleOf(Form);
    TsCustomSysMenu* menu = SysMenu();
    switch (Message.WParam) {
    case HTCAPTION: {
        const bool minimized = IsIconic(wnd);
        if ((SystemMenuAllowed() && menu && (menu->EnabledMax() || menu->EnabledRestore())) ||
            (!HasFrame() && minimized))
            Form->Perform(WM_SYSCOMMAND, IsZoomed(wnd) || minimized ? SC_RESTORE : SC_MAXIMIZE, 0);
        else if (minimized)
            Form->Perform(WM_SYSCOMMAND, SC_RESTORE, 0);
        Message.WParam = HTNOWHERE;
        return;
    }
    case HTSYSMENU:
        ++IconDoubleClicks;
        Form->Close();
        return;
    default:
        CallOldProc(Message);
    }
}

void TsSkinProvider::HandleWMNCRButtonDown(TMessage& Message)
{
    if (Message.WParam == HTCAPTION || Message.WParam == HTSYSMENU) {
        RightPressed = true;
        return;
    }
    if (Message.WParam >= 2000 && Message.WParam <= 2255) {
        if (TacTitleBarItem* item = TitleBarItemOfHitCode(this, static_cast<int>(Message.WParam))) {
            RightPressed = true;
            const TPoint p = MessagePoint(Message);
            if (item->OnMouseDown)
                item->OnMouseDown(item, mbRight, TShiftState(), p.x, p.y);
        }
        return;
    }
    CallOldProc(Message);
}

void TsSkinProvider::HandleWMNCRButtonUp(TMessage& Message)
{
    if (!HasFrame()) {
        RightPressed = false;
        CallOldProc(Message);
        return;
    }
    const TPoint point = MessagePoint(Message);
    const int code = HitTest(point);
    if ((code == HTCAPTION || code == HTSYSMENU) && RightPressed) {
        RightPressed = false;
        SetHotHT(0, true);
        biClicked = false;
        DropSysMenu(point.x, point.y);
    } else if (TacTitleBarItem* item = TitleBarItemOfHitCode(this, code))
        item->DoMouseUp(mbRight, TShiftState(), point.x, point.y);
    RightPressed = false;
}

namespace {

// The cursor still lies on the hot element of the provider's frame (on the
// form's window or its border window, not under another window).
bool CursorOnHotElement(TsSkinProvider* Provider)
{
    if (Provider->CurrentHT <= HTCLIENT || !Provider->Form || !Provider->Form->HandleAllocated())
        return false;
    POINT cursor{};
    if (!GetCursorPos(&cursor))
        return false;
    HWND under = WindowFromPoint(cursor);
    const TacBorderForm* border = Provider->BorderForm;
    const bool ours = under == Provider->Form->GetHandle() ||
                      (border && border->AForm && border->AForm->HandleAllocated() && under == border->AForm->GetHandle());
    return ours && Provider->HitTest(TPoint(cursor.x, cursor.y)) == Provider->CurrentHT;
}

} // namespace

void TsSkinProvider::HandleWMMouseLeave(TMessage&)
{
    // The mouse left the client area for the frame, or a fade noticed late
    // that it left its button for another one: the system tells the client
    // area's leave when it polls, which can be after the element now under
    // the cursor became hot. That element stays hot and pressable.
    if (CursorOnHotElement(this))
        return;
    // The border window keeps a hot item: the mouse left the form for it.
    if (!(BorderForm && TitleBarItemOfHitCode(this, CurrentHT)))
        SetHotHT(-1, true);
    biClicked = false;
}

namespace {

// Whether Provider still hooks the window Wnd (asked through the window,
// never through the provider, which may be gone).
bool StillProviderOf(HWND Wnd, TsSkinProvider* Provider)
{
    return Wnd && IsWindow(Wnd) &&
           reinterpret_cast<TsSkinProvider*>(SendWndCommand(Wnd, SKC_QUERY_PROVIDER, 0)) == Provider;
}

} // namespace

void TsSkinProvider::PressTitleBarItem(TacTitleBarItem* Item, int HitCode, const TPoint& Point)
{
    FreeAndNil(FHintTimer);
    HideTitleItemHint(Item);
    const bool hasMenu = Item->DropdownMenu && Item->DropdownMenu->GetItems() &&
                         Item->DropdownMenu->GetItems()->Count() > 0;
    if (Item->Style != bsTab && !(Item->Style == bsMenu && hasMenu))
        SetPressedHT(HitCode);
    TsSkinManager* manager = FCommonData->GetSkinManager();
    if (manager && manager->GetSkinnedPopups() && (Item->Style == bsButton || Item->Style == bsMenu) &&
        Item->DropdownMenu && HookPopupMenuProc)
        HookPopupMenuProc(manager, Item->DropdownMenu, true);
    const std::shared_ptr<bool> alive = Item->Alive;
    HWND wnd = HandleOf(Form);
    Item->DoMouseDown(mbLeft, TShiftState(), Point.x, Point.y);
    // Its events or its menu's command may have removed it, or its form
    // with this provider: the form's window says whether we are still here.
    if (!*alive) {
        if (StillProviderOf(wnd, this))
            biClicked = false;
        return;
    }
    TacTitleBarItem* still = TitleBarItemOfHitCode(this, HitCode);
    biClicked = still == Item && Item->FPressed;
    FCommonData->BGChanged = true;
    RedrawNonClientArea();
}

void TsSkinProvider::ReleaseTitleBarItem(TacTitleBarItem* Item, int HitCode, const TPoint& Point)
{
    Item->SetState(0);
    const std::shared_ptr<bool> alive = Item->Alive;
    HWND wnd = HandleOf(Form);
    Item->DoMouseUp(mbLeft, TShiftState(), Point.x, Point.y);
    if (!*alive) {
        if (StillProviderOf(wnd, this))
            biClicked = false;
        return;
    }
    TacTitleBarItem* still = TitleBarItemOfHitCode(this, HitCode);
    if (still != Item)
        return;
    if (!Item->Visible)
        FreeAndNil(Item->Timer);
    POINT cursor{};
    GetCursorPos(&cursor);
    // Still under the mouse: it stays hot; elsewhere it rests.
    if (!Item->GetDown() && HitTest(TPoint(cursor.x, cursor.y)) == HitCode)
        Item->FState = 1;
    else
        Item->FState = 0;
    FCommonData->BGChanged = true;
    RedrawNonClientArea();
}

void TsSkinProvider::HandleCMMouseEnter(TMessage& Message)
{
    if (BorderForm)
        SetHotHT(0, true);
    biClicked = false;
    CallOldProc(Message);
    if (TsSkinManager* manager = FCommonData->GetSkinManager())
        manager->SetActiveControl(HandleOf(Form));
    // The pointer came from the shadow, which let it through pixel by pixel.
    if (auto* border = ProviderBorderForm(this); border && border->ResetRgn && !(FFormState & 0x1))
        border->UpdateRgn();
}

void TsSkinProvider::HandleWMMouseMove(TMessage&)
{
    SetHotHT(0, true);
    if (TsSkinManager* manager = FCommonData->GetSkinManager())
        manager->SetActiveControl(HandleOf(Form));
}

