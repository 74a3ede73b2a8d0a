// The library's commands to a skinned form (message 0xA100, the command in
// the high word of wParam), the client painting from the form image, the
// showing of the form, and the skin editor's preview messages.
//
// A command goes through three stages in order: the first stage for every
// provider, then the unskinned or the skinned handling. A command that no
// stage answers gets result 0. Some commands read lParam as a pointer, and
// the library lives on its main thread: a command sent from another thread
// gets 0 and nothing else. A command that sets the form's state from its
// values (translucency, frame, coupling, scale, painting held) is followed
// only as the library delivers it (its own sends and posts, or a direct
// call): one posted by another thread or program looks, once dispatched,
// exactly like a send of this thread's, so the mark of ours decides.
#include "sSkinProvider.h"
#include "MDIForms.h"
#include "sMDISupport.h"
#include "sMenuHooks.h"
#include "sSkinProviderFrame.h"
#include "sSkinProviderAnim.h"
#include "acCtrlAdapter.h"
#include "GdiHandles.h"
#include "OwnMessages.h"
#include "ScopeExit.h"
#include "sBorderWindow.h"
#include "sFormAnimations.h"
#include "sGraphUtils.h"
#include "sSkinSection.h"
#include "sSkinManager.h"
#include "sSystemMenu.h"
#include "acTitleBar.h"
#include "sVclUtils.h"
#include "sWindowHelpers.h"
#include <algorithm>
#include <cstring>
#include <optional>

std::vector<Byte> SkinPreviewBuffer;

namespace {

HWND HandleOf(TCustomForm* Form)
{
    return Form && Form->HandleAllocated() ? Form->GetHandle() : nullptr;
}

void ClearSkinnedMenuCache()
{
    if (MenuHooks.ClearMenuInfoCache)
        MenuHooks.ClearMenuInfoCache();
}

bool copyingPreview = false;
bool forwardingWheel = false;

// Set on a form while a walk of its controls is posted to it.
constexpr const wchar_t* AdaptPostedProp = L"ACADAPTPOSTED";

using THandler = void (TsSkinProvider::*)(TMessage&);
struct TClientRow {
    UINT Msg;
    THandler Handler;
};

// The form as it is now, pictured with bit 0x200 set (which stops the
// image's painting), shown on its border window.
void ShowFreshPicture(TsSkinProvider* P)
{
    {
        P->FFormState |= 0x200;
        const TScopeExit clear([P] { P->FFormState &= ~0x200u; });
        if (TBitmap* fresh = P->CreateFormBitmap(true))
            P->FCommonData->FCacheBmp = fresh;
    }
    P->FCommonData->BGChanged = false;
    ShowPictureOnBorderWindow(P, P->FCommonData->FCacheBmp);
}

// A hiding form's border window: freed, or, when the hide is animated,
// kept showing the form's picture while the form's window goes (the hide
// animation starts from it).
void HideBorderWithForm(TsSkinProvider* P, TsSkinManager* Manager)
{
    if (!P->BorderForm)
        return;
    const TacAnimSetting hide = ReadAnimSetting(Manager, akFormHide);
    if (!hide.Active || hide.Time < 12 || !P->FAllowAnimation || !Manager || !Manager->Effects() ||
        !Manager->Effects()->AllowAnimation) {
        FreeAndNil(P->BorderForm);
        return;
    }
    ShowFreshPicture(P);
}

} // namespace

// ---------------------------------------------------------------------------
void TsSkinProvider::HandleLibraryCommand(TMessage& Message)
{
    Message.Result = 0;
    if (PreHandleCommand(Message))
        return;
    if (HasState(Form, csDestroying) || !FCommonData || !FCommonData->Skinned(false)) {
        HandleCommandUnskinned(Message);
        return;
    }
    HandleCommand(Message);
}

bool TsSkinProvider::PreHandleCommand(TMessage& Message)
{
    TsSkinManager* manager = FCommonData ? FCommonData->GetSkinManager() : nullptr;
    HWND wnd = HandleOf(Form);
    switch (HIWORD(Message.WParam)) {
    case SKC_SKIN_LOADED:
        KillAnimations();
        if (!HasState(Form, csDestroying) && FCommonData &&
            reinterpret_cast<TsSkinManager*>(Message.LParam) == manager && !SystemMenu)
            PrepareForm();
        return false;
    case SKC_SKIN_REMOVED: {
        if (reinterpret_cast<TsSkinManager*>(Message.LParam) != manager || !manager) {
            HandleSkinCommand(Message, FCommonData, HandleOf(Form));
            if (Form)
                BroadcastToChildren(Form, Message);
            return true;
        }
        FreeAndNil(ListSW);
        if (wnd)
            DisableDwmTransitions(wnd, false);
        HandleSkinCommand(Message, FCommonData, HandleOf(Form));
        FLinesCount = -1;
        FTitleSkinIndex = FCaptionSkinIndex = -1;
        if (Form)
            BroadcastToChildren(Form, Message);
        RemoveAdapter();
        FreeAndNil(Adapter);
        KillAnimations();
        ClearSkinnedMenuCache();
        if (Form && wnd && !HasState(Form, csDestroying)) {
            InitMenuItems(false);
            UpdateSysMenuStyle(false);
            if (Form->GetFormStyle() == fsMDIForm)
                HookMDI(false);
            if (HasFrame() && !InMenu)
                SetWindowRgn(wnd, nullptr, TRUE);
            UpdateMenu();
            if (FUseGlobalColor && !FCommonData->FCustomColor)
                Form->SetColor(clBtnFace);
            FreeAndNil(BorderForm);
            FitMaximised(wnd, Form);
            if (Form->GetAlphaBlend())
                SetWindowLayered(wnd, true, Form->GetAlphaBlendValue());
            RedrawWindow(wnd, nullptr, nullptr,
                         RDW_FRAME | RDW_INVALIDATE | RDW_ERASE | RDW_ALLCHILDREN | RDW_UPDATENOW);
            if (HWND client = Form->GetFormStyle() == fsMDIForm ? MDIClientHandle(Form) : nullptr)
                RedrawWindow(client, nullptr, nullptr, 0x585);
        }
        // The labels that showed the skin's font colour get their own back.
        while (!SavedLabelColors.empty()) {
            const size_t before = SavedLabelColors.size();
            InitLabel(SavedLabelColors.back().Control, false);
            if (SavedLabelColors.size() == before)
                SavedLabelColors.pop_back();
        }
        FreeAndNil(FCommonData->FCacheBmp);
        if (wnd) {
            SetClassLongPtrW(wnd, GCLP_HBRBACKGROUND, reinterpret_cast<LONG_PTR>(GetSysColorBrush(COLOR_BTNFACE)));
            SendOwnMessage(wnd, SkinCommandMessage, SkinCommandWParam(SKC_FORM_SKIN_UPDATED), 0);
        }
        return true;
    }
    case SKC_QUERY_HANDLED:
        Message.Result = 1;
        return true;
    case SKC_UPDATE_END:
        if (FCommonData && (FCommonData->CtrlSkinState & 0x400)) {
            FCommonData->CtrlSkinState &= ~0x400u;
            if (Form)
                Form->Perform(CM_MENUCHANGED, 0, 0);
        }
        return false;
    case SKC_QUERY_BACKGROUND: {
        auto* request = LibraryArgument<TacBGRequest>(Message, HandleOf(Form));
        if (!request)
            return false;
        if (!FCommonData || !FCommonData->Skinned(false) || !manager || !Form)
            return false;
        request->Offset = TPoint(0, 0);
        if (FCommonData->BGChanged && (!FCommonData->FUpdating || FInAnimation)) {
            // A border window still to come: the asker paints its own.
            if (!BorderForm && manager->GetExtendedBorders() && wnd && !IsZoomed(wnd) &&
                Form->GetBorderStyle() != bsNone)
                return false;
            PaintAll();
        }
        TBitmap* cache = FCommonData->FCacheBmp;
        if (request->PleaseDraw)
            request->Offset = TPoint(request->Offset.x + OffsetX(), request->Offset.y + OffsetY());
        if (Form->OnPaint && cache) {
            request->Bmp = cache;
            request->Offset = TPoint(OffsetX(), OffsetY());
            request->BgKind = 2;
            Message.Result = 1;
            return true;
        }
        const TsGeneralData* section =
            manager->IsValidSkinIndex(FCommonData->SkinIndex) ? &manager->gd[FCommonData->SkinIndex] : nullptr;
        const int state = section ? std::min<int>(FormActive ? 1 : 0, section->States - 1) : 0;
        FCommonData->AnswerBGRequest(*request, std::max(0, state), wnd);
        if (request->BgKind == 2 && !request->Bmp && !request->PleaseDraw) {
            if (FCommonData->BGChanged)
                PaintAll();
            request->Bmp = FCommonData->FCacheBmp;
        }
        const int x = request->Offset.x + OffsetX(), y = request->Offset.y + OffsetY();
        request->Offset = TPoint(x, y);
        if (x != 0)
            request->FillRect.left = std::max<LONG>(0, request->FillRect.left - x);
        if (y != 0)
            request->FillRect.top = std::max<LONG>(0, request->FillRect.top - y);
        Message.Result = 1;
        return true;
    }
    case SKC_FONTS_CHANGED:
        if (manager && !manager->DefOldFontName.empty()) {
            // Fonts still named after the old default take the new one.
            const String& oldName = manager->DefOldFontName;
            if (FAddedTitle && FAddedTitle->Font && FAddedTitle->Font->GetName() == oldName)
                FAddedTitle->Font->SetName(manager->DefNewFontName);
            if (TsTitleBar* bar = dynamic_cast<TsTitleBar*>(FTitleBar))
                for (int i = 0; i < bar->GetItems()->Count(); ++i) {
                    TacTitleBarItem* item = bar->GetItems()->Items(i);
                    TFont* font = item->FontData ? item->FontData->GetFont() : nullptr;
                    if (!font || font->GetName() != oldName)
                        continue;
                    font->SetName(manager->DefNewFontName);
                    if (item->AutoSize)
                        item->UpdateSize(false);
                }
        }
        RedrawNonClientArea();
        HandleSkinCommand(Message, FCommonData, HandleOf(Form));
        return true;
    case SKC_QUERY_APPLICATION:
        Message.Result = reinterpret_cast<LRESULT>(Application);
        return true;
    case SKC_QUERY_CLIENT_OFFSET:
        Message.Result = MAKELONG(OffsetX(), OffsetY());
        return true;
    case SKC_SET_SCALE: {
        const int scale = static_cast<int>(Message.LParam);
        // A scale of 0 or less would divide by nothing or turn sizes over.
        if (scale <= 0 || !FCommonData || FCommonData->ScalePercent <= 0)
            return true;
        SetHotHT(-1, true);
        const int current = FCommonData->ScalePercent;
        if (FAddedTitle)
            FAddedTitle->Font->SetHeight(MulDiv(FAddedTitle->Font->GetHeight(), scale, current));
        if (FFormHeader)
            FFormHeader->AdditionalHeight = MulDiv(FFormHeader->AdditionalHeight, scale, current);
        HandleSkinCommand(Message, FCommonData, HandleOf(Form));
        if (auto* bar = dynamic_cast<TsTitleBar*>(FTitleBar))
            bar->UpdateScale(scale);
        if (Form)
            BroadcastToChildren(Form, Message);
        CallOldProc(Message);
        return true;
    }
    case SKC_QUERY_SCALE:
        Message.Result = AllowScale && FCommonData ? FCommonData->ScalePercent : -1;
        return true;
    case SKC_FORM_IMAGE_READY:
    case SKC_FORM_SKIN_UPDATED:
    case SKC_FORM_ALPHA_CHANGED:
    case SKC_QUERY_BORDER_ZORDER:
    case SKC_BORDER_PLACED:
    case SKC_MOVE_STARTED:
        // Notifications for the form itself.
        CallOldProc(Message);
        return true;
    default:
        return false;
    }
}

bool TsSkinProvider::HandleCommandUnskinned(TMessage& Message)
{
    TsSkinManager* manager = FCommonData ? FCommonData->GetSkinManager() : nullptr;
    switch (HIWORD(Message.WParam)) {
    case SKC_SKIN_LOADED: {
        if (HasState(Form, csDestroying) || !FCommonData ||
            reinterpret_cast<TsSkinManager*>(Message.LParam) != manager)
            return false;
        KillAnimations();
        ClearSkinnedMenuCache();
        FCommonData->UpdateIndexes(true);
        UpdateTitleIndexes();
        if (manager) {
            HWND wnd = HandleOf(Form);
            FSysExHeight = BorderForm && wnd && IsZoomed(wnd) &&
                           SkinTitleHeight(true) > GetSysCaptionHeight(Form) + 4;
            UpdateSysMenuStyle(true);
            InitCaptionButtons();
            FormActive = Form && Form->Active();
            if (!FormActive && Form && Form->GetFormStyle() == fsMDIForm && Screen) {
                TCustomForm* child = ActiveMDIChild(Form);
                FormActive = child && child == Screen->ActiveForm();
            }
            if (!HasState(manager, csLoading) && Form) {
                TMainMenu* menu = Form->GetMenu();
                if (menu && menu->GetOwnerDraw())
                    MenusInitialized = true;
                InitMenuItems(true);
                if (!MenusInitialized)
                    MenusInitialized = UpdateMenu();
                if (auto* adapter = dynamic_cast<TacCtrlAdapter*>(Adapter))
                    for (int i = 0; i < Form->ControlCount(); ++i)
                        if (adapter->IsControlSupported(Form->Controls(i)))
                            InitLabel(Form->Controls(i), true);
            }
            FCommonData->BGChanged = true;
            FLinesCount = -1;
            if (Form && Form->GetFormStyle() == fsMDIForm)
                HookMDI(true);
            UpdateTitleBar();
            if (wnd)
                DisableDwmTransitions(wnd, NonClientSkinned());
        }
        if (auto* adapter = dynamic_cast<TacCtrlAdapter*>(Adapter))
            adapter->AddAllItems(nullptr);
        else
            CreateAdapter();
        return true;
    }
    case SKC_QUERY_PROVIDER:
        Message.Result = reinterpret_cast<LRESULT>(this);
        return true;
    case SKC_BUILD_CACHE:
        if (FCommonData)
            FCommonData->BGChanged = false;
        return true;
    default:
        return false;
    }
}

bool TsSkinProvider::HandleCommand(TMessage& Message)
{
    TsSkinManager* manager = FCommonData->GetSkinManager();
    HWND wnd = HandleOf(Form);
    switch (HIWORD(Message.WParam)) {
    case SKC_SKIN_LOADED:
        if (reinterpret_cast<TsSkinManager*>(Message.LParam) != manager)
            return false;
        ClearSkinnedMenuCache();
        FCommonData->UpdateIndexes(true);
        UpdateTitleIndexes();
        if (TempBmp)
            TempBmp->SetSize(0, 0);
        InitCaptionButtons();
        UpdateSysMenuStyle(NonClientSkinned());
        FCommonData->BGChanged = true;
        FLinesCount = -1;
        UpdateTitleBar();
        RedrawNonClientArea();
        if (Form->GetFormStyle() == fsMDIForm)
            HookMDI(true);
        // The items' fades ran on the old skin's images.
        if (TsTitleBar* bar = dynamic_cast<TsTitleBar*>(FTitleBar))
            for (int i = 0; i < bar->GetItems()->Count(); ++i)
                FreeAndNil(bar->GetItems()->Items(i)->Timer);
        if (auto* adapter = dynamic_cast<TacCtrlAdapter*>(Adapter))
            adapter->AddAllItems(nullptr);
        else
            CreateAdapter();
        return true;
    case SKC_ADAPT_CONTROL: {
        // A control that is not the library's own request is not looked at.
        TControl* control = nullptr;
        if (Message.LParam != 0) {
            control = LibraryArgument<TControl>(Message, HandleOf(Form));
            if (!control)
                return true;
        }
        if (wnd && Message.LParam == 0)
            AdaptPosted.Remove();
        if (!HasState(Form, csLoading)) {
            if (!Adapter)
                CreateAdapter();
            else if (auto* adapter = dynamic_cast<TacCtrlAdapter*>(Adapter)) {
                auto* win = dynamic_cast<TWinControl*>(control);
                if (win && win->HandleAllocated() && HasSkinHandler(win->GetHandle()) && wnd) {
                    // A skinned container asks for its new children, whose
                    // controls do not know their windows yet: the form's
                    // controls are walked once the current messages are done.
                    if (!GetPropW(wnd, AdaptPostedProp)) {
                        AdaptPosted = TWindowProp(wnd, AdaptPostedProp, reinterpret_cast<HANDLE>(1));
                        PostOwnMessage(wnd, SkinCommandMessage, SkinCommandWParam(SKC_ADAPT_CONTROL), 0);
                    }
                } else if (win)
                    adapter->AddNewItem(win);
                else if (auto* button = dynamic_cast<TSpeedButton*>(control))
                    adapter->AddNewItem(button);
                else
                    adapter->AddAllItems(nullptr);
            }
        }
        return true;
    }
    case SKC_REPAINT_SKIN:
        if (reinterpret_cast<TsSkinManager*>(Message.LParam) != manager)
            return false;
        if (auto* adapter = dynamic_cast<TacCtrlAdapter*>(Adapter))
            adapter->AddAllItems(nullptr);
        else
            CreateAdapter();
        if (NonClientSkinned() && FDrawClientArea)
            UpdateScrollHandler();
        FLinesCount = -1;
        if (!HasState(manager, csLoading)) {
            UpdateMenu();
            InitMenuItems(FCommonData->Skinned(false));
        }
        if (HasFrame())
            RgnChanged = true;
        UpdateTitleBar();
        if (wnd) {
            const bool mdiParent = Form->GetFormStyle() == fsMDIForm;
            // The manager freezes the forms it repaints, which takes their
            // visible style away: a form that is showing takes the new frame.
            if (Form->Showing()) {
                FCommonData->BGChanged = true;
                UpdateExtBorders(manager->GetExtendedBorders());
                if (!AnimationRunning) {
                    TCustomForm* child = mdiParent ? ActiveMDIChild(Form) : nullptr;
                    if (child && child->HandleAllocated() && IsZoomed(child->GetHandle())) {
                        // The maximised child's buttons live in the parent's menu line.
                        SendMessageW(wnd, WM_NCPAINT, 1, 0);
                        InvalidateRect(child->GetHandle(), nullptr, TRUE);
                    } else {
                        RedrawWindow(wnd, nullptr, nullptr, 0x545);
                        if (HWND client = mdiParent ? MDIClientHandle(Form) : nullptr)
                            RedrawWindow(client, nullptr, nullptr, 0x545);
                    }
                }
            }
            if (FUseGlobalColor && !FCommonData->FCustomColor)
                Form->SetColor(manager->GetGlobalColor());
            if (auto* support = dynamic_cast<TacMDISupport*>(MDIForm))
                support->ConnectToClient();
            FCommonData->FUpdating = false;
            if (auto* menu = dynamic_cast<TsSystemMenu*>(SysMenu()))
                menu->UpdateGlyphs();
            SendToAdapter(Message);
            if (BorderForm)
                BorderForm->UpdateExBordersPos(true, 255);
            SendOwnMessage(wnd, SkinCommandMessage, SkinCommandWParam(SKC_FORM_SKIN_UPDATED), 0);
            if (HBRUSH brush = manager->Brushes[0].Get())
                SetClassLongPtrW(wnd, GCLP_HBRBACKGROUND, reinterpret_cast<LONG_PTR>(brush));
        }
        return true;
    case SKC_QUERY_PROVIDER:
        Message.Result = reinterpret_cast<LRESULT>(this);
        return true;
    case SKC_UPDATE_FINISHED:
        if (FCommonData->FUpdating && !FCommonData->CheckUpdating(true) && wnd) {
            RedrawWindow(wnd, nullptr, nullptr, RDW_FRAME | RDW_UPDATENOW | RDW_INVALIDATE);
            RefreshChildControls(Form);
        }
        return true;
    case SKC_SET_UPDATING:
        FCommonData->FUpdating = LOWORD(Message.WParam) == 1;
        if (FCommonData->GetUpdating())
            FCommonData->BGChanged = true;
        return true;
    case SKC_BG_INVALID:
        FCommonData->BGChanged = true;
        return true;
    case SKC_QUERY_UPDATING:
        Message.Result = !AnimationRunning && FCommonData->GetUpdating() ? 1 : 0;
        return true;
    case SKC_QUERY_COMPLEX_BG: {
        LRESULT answer = 0;
        if (manager->IsValidSkinIndex(FCommonData->SkinIndex)) {
            const TsGeneralData& section = manager->gd[FCommonData->SkinIndex];
            if (section.Props[0].ImagePercent + section.Props[0].GradientPercent > 0)
                answer = 1;
            else if (manager->IsValidImgIndex(section.BorderIndex) &&
                     (manager->ma[section.BorderIndex].DrawMode & 4))
                answer = 1;
        }
        Message.LParam = answer;
        Message.Result = answer;
        return true;
    }
    case SKC_QUERY_COLOR:
        Message.Result = static_cast<LRESULT>(FCommonData->BackgroundColor(0, wnd));
        return true;
    case SKC_BUILD_CACHE:
        if (!SkinChanging && FCommonData->BGChanged && !FCommonData->FUpdating)
            PaintAll();
        if (FCommonData->BGChanged && !(Form->ControlState.Contains(csCreating) || (FFormState & 0x280) ||
                                        FCommonData->SkinIndex < 0))
            FCommonData->BGChanged = false;
        return true;
    case SKC_MOUSE_OUT:
        SetHotHT(-1, true);
        biClicked = false;
        return true;
    case SKC_REDRAW_OFF:
    case SKC_REDRAW_ON:
        // Only a form whose look depends on what lies below it.
        if (wnd && FCommonData->RepaintIfMoved()) {
            const bool on = HIWORD(Message.WParam) == SKC_REDRAW_ON;
            SendMessageW(wnd, WM_SETREDRAW, on ? TRUE : FALSE, 0);
            if (on) {
                RedrawWindow(wnd, nullptr, nullptr, 0x585);
                // The children of an MDI parent live in its client window.
                if (HWND client = MDIClientHandle(Form))
                    RedrawWindow(client, nullptr, nullptr,
                                 RDW_FRAME | RDW_UPDATENOW | RDW_ALLCHILDREN | RDW_INVALIDATE);
            }
        }
        return true;
    case SKC_QUERY_STATE_SECTION: {
        auto* request = LibraryArgument<TacStateSectionRequest>(Message, HandleOf(Form));
        if (!request)
            return true;
        if (FFormHeader && FFormHeader->AdditionalHeight > 0 && manager->IsValidSkinIndex(FHeaderIndex) &&
            request->R.top < FFormHeader->AdditionalHeight) {
            request->SkinIndex = FHeaderIndex;
        } else if (manager->CommonSkinData.Version >= 10.25) {
            const bool hasState = manager->IsValidSkinIndex(FCommonData->SkinIndex) &&
                                  request->State >= 0 && request->State < manager->gd[FCommonData->SkinIndex].States;
            request->SkinIndex = hasState ? FCommonData->SkinIndex : -1;
        } else {
            Message.Result = -1;
            return true;
        }
        Message.Result = 1;
        return true;
    }
    case SKC_TITLE_CHANGED:
        if (Message.LParam == 1) {
            FCommonData->BGChanged = true;
            // The items' skin data and sizes follow what changed in the bar.
            UpdateTitleBar();
        }
        RedrawNonClientArea();
        return true;
    case SKC_SET_COUPLED:
        if (Message.LParam == 1)
            FFormState |= 0x40000;
        else
            FFormState &= ~0x40000u;
        return true;
    case SKC_QUERY_COUPLED:
        Message.Result = (FFormState & 0x40000) ? 1 : 0;
        return true;
    case SKC_SET_FORM_ALPHA: {
        if (!wnd || !IsWindowVisible(wnd))
            return true;
        const Byte alpha = static_cast<Byte>(Message.LParam);
        if (BorderForm && BorderForm->AForm && FCommonData->FCacheBmp)
            PaintLayeredWindow(BorderForm->AForm->GetHandle(), FCommonData->FCacheBmp, alpha, nullptr);
        const LONG ex = GetWindowLongW(wnd, GWL_EXSTYLE);
        if (alpha != 255) {
            SetWindowLongW(wnd, GWL_EXSTYLE, ex | WS_EX_LAYERED);
            SetLayeredWindowAttributes(wnd, 0, alpha, LWA_ALPHA);
        } else if (ex & WS_EX_LAYERED) {
            SetWindowLongW(wnd, GWL_EXSTYLE, ex & ~WS_EX_LAYERED);
        }
        return true;
    }
    case SKC_QUERY_FRAME_WIDTH: {
        // The skinned scroll bars take their room from the client: half the
        // difference of the widths would count a vertical bar as frame.
        const Integer edge = ListSW ? ListSW->MeasuredLeftEdge() : -1;
        LRESULT width = edge >= 0 ? edge - Form->GetBorderWidth()
                                  : (Form->GetWidth() - Form->GetClientWidth()) / 2 - Form->GetBorderWidth();
        if (width == 0)
            width = Message.LParam;
        Message.Result = width;
        return true;
    }
    case SKC_SET_FRAME_SKINNED:
        ApplyDrawNonClientArea(Message.LParam != 0);
        return true;
    default:
        // No answer: the sender treats 0 as none.
        Message.Result = 0;
        return false;
    }
}

// ---------------------------------------------------------------------------
bool TsSkinProvider::DispatchClientMessage(TMessage& Message)
{
    static const TClientRow rows[] = {
        {WM_PAINT, &TsSkinProvider::HandleWMPaint},
        {WM_ERASEBKGND, &TsSkinProvider::HandleWMEraseBkgnd},
        {WM_PRINT, &TsSkinProvider::HandleWMPrint},
        {CM_SHOWINGCHANGED, &TsSkinProvider::HandleCMShowingChanged},
        {WM_SHOWWINDOW, &TsSkinProvider::HandleWMShowWindow},
        {CM_VISIBLECHANGED, &TsSkinProvider::HandleCMVisibleChanged},
        {WM_COPYDATA, &TsSkinProvider::HandleWMCopyData},
        {SkinEditorMessage, &TsSkinProvider::HandleSkinEditorMessage},
        {WM_PARENTNOTIFY, &TsSkinProvider::HandleWMParentNotify},
        {CM_CONTROLLISTCHANGE, &TsSkinProvider::HandleCMControlListChange},
        {CM_RECREATEWND, &TsSkinProvider::HandleCMRecreateWnd},
        {CM_FLOAT, &TsSkinProvider::HandleCMFloat},
        {WM_CLOSE, &TsSkinProvider::HandleWMClose},
        {WM_QUERYENDSESSION, &TsSkinProvider::HandleWMQueryEndSession},
        {WM_ENDSESSION, &TsSkinProvider::HandleWMQueryEndSession},
    };
    for (const TClientRow& row : rows)
        if (row.Msg == Message.Msg) {
            (this->*row.Handler)(Message);
            return true;
        }
    if (Message.Msg == WM_NOTIFY) {
        HandleProviderNotify(this, Message);
        return true;
    }
    if (Message.Msg == CM_MOUSEWHEEL) {
        HandleProviderMouseWheel(this, Message);
        return true;
    }
    return false;
}

void TsSkinProvider::HandleWMPaint(TMessage& Message)
{
    HWND wnd = HandleOf(Form);
    if (!FDrawClientArea || (FFormState & 0x400) || !wnd) {
        CallOldProc(Message);
        return;
    }
    if (Form->ControlState.Contains(csPaintCopy)) {
        Message.Result = 0;
        return;
    }
    if (BorderForm && !FInAnimation &&
        (!BorderForm->AForm || !BorderForm->AForm->HandleAllocated() || !IsWindowVisible(BorderForm->AForm->GetHandle())))
        BorderForm->UpdateExBordersPos(false, 255);
    if (IsWindowVisible(wnd)) {
        PaintClientArea(Message);
        // A child made maximised has had its first paint.
        ChildMaximizedOnCreate = false;
        Message.Result = 0;
    } else {
        CallOldProc(Message);
    }
    // A native frame with a menu bar: the bar is drawn again over the
    // client painting that may have reached it.
    if (!NonClientSkinned() && Form->GetMenu() && IsWindow(wnd) && GetMenu(wnd))
        SendMessageW(wnd, WM_NCPAINT, 1, 0);
}

void TsSkinProvider::PaintClientArea(TMessage& Message)
{
    HWND wnd = HandleOf(Form);
    if (FInAnimation || (AnimationRunning && Message.WParam == 0) || HasState(Form, csDestroying)) {
        // Only validated: the animation shows the form.
        const TPaintDC validate(wnd);
        return;
    }
    const HDC given = reinterpret_cast<HDC>(Message.WParam);
    std::optional<TPaintDC> paint;
    if (!given && !AnimationRunning)
        paint.emplace(wnd);
    const HDC dc = given ? given : paint ? paint->Get() : nullptr;
    if (!dc)
        return;
    const TSavedDC saved(dc);
    // A form inside another waits for its parent's picture, which it shows
    // through; the refresh of the parent's children brings it back.
    TWinControl* parent = Form->GetParent();
    FCommonData->FUpdating = parent && QueryControlCommand(parent, SKC_QUERY_UPDATING) != 0;
    if (FCommonData->FUpdating || (UnderMaximisedSibling(this) && !ChildMaximizedOnCreate))
        return;
    if (FCommonData->BGChanged)
        PaintAll();
    RECT clip{};
    if (paint)
        clip = paint->Info().rcPaint;
    else
        GetClientRect(wnd, &clip);
    const TRect R(clip.left, clip.top, clip.right, clip.bottom);
    const TRect src(R.left + OffsetX(), R.top + OffsetY(), R.right + OffsetX(), R.bottom + OffsetY());
    PaintCacheExceptChildren(Form, FCommonData, src, 0, 0, false, dc, R);
    PaintGraphicControlsToDC(dc, Form, TPoint(0, 0), true);
}

void TsSkinProvider::HandleWMEraseBkgnd(TMessage& Message)
{
    HWND wnd = HandleOf(Form);
    if (!wnd || !IsWindowVisible(wnd) || !FDrawClientArea) {
        CallOldProc(Message);
        return;
    }
    Message.Result = 0;
    if ((FCommonData->CtrlSkinState & 0x800) || FCommonData->FUpdating)
        return;
    HDC dc = reinterpret_cast<HDC>(Message.WParam);
    TBitmap* cache = FCommonData->FCacheBmp;
    // The class library's paint copy passes the same DC twice: the image
    // goes there whole, the children are not touched.
    if (Form->ControlState.Contains(csPaintCopy) ||
        (Message.WParam != 0 && Message.WParam == static_cast<WPARAM>(Message.LParam))) {
        if (dc && cache && !FCommonData->BGChanged)
            BitBlt(dc, 0, 0, Form->GetWidth(), Form->GetHeight(), cache->GetCanvas()->GetHandle(), OffsetX(),
                   OffsetY(), SRCCOPY);
        Message.Result = 1;
        return;
    }
    if (Form->GetFormStyle() == fsMDIForm) {
        TCustomForm* child = ActiveMDIChild(Form);
        if (child && child->HandleAllocated() && IsZoomed(child->GetHandle())) {
            PaintMDIClientBackground(dc);
            ChildMaximizedOnCreate = false;
            Message.Result = 1;
            return;
        }
    }
    if (dc) {
        if (FCommonData->BGChanged)
            PaintAll();
        cache = FCommonData->FCacheBmp;
        if (cache && !FCommonData->BGChanged) {
            RECT client{};
            GetClientRect(wnd, &client);
            const TRect R(0, 0, client.right, client.bottom);
            PaintCacheExceptChildren(Form, FCommonData, TRect(OffsetX(), OffsetY(), OffsetX() + R.right,
                                                              OffsetY() + R.bottom),
                                     0, 0, false, dc, R);
        }
    }
    // The children left out paint themselves over the fresh background; one
    // that waited for the form's picture learns it is there, also from an
    // erase that brought no DC to paint.
    RefreshChildControls(Form);
    Message.Result = 1;
}

// The DC of an erase is given up for the form's own unless it is the one
// a print is going to: a print collects the whole picture there.
void TsSkinProvider::PaintMDIClientBackground(HDC DC)
{
    HWND wnd = HandleOf(Form);
    if (!wnd)
        return;
    if (DC && InAero) {
        RECT clip{};
        if (GetClipBox(DC, &clip) == NULLREGION)
            DC = nullptr;
    }
    std::optional<TWindowDC> own;
    if (!DC || DC != FCommonData->PrintDC) {
        own.emplace(wnd);
        DC = own->Get();
    }
    FCommonData->FUpdating = false;
    if (!DC || FInAnimation)
        return;
    if (UnderMaximisedSibling(this))
        return;
    const TSavedDC saved(DC);
    {
        // The child windows paint themselves: the background goes around them.
        const TSavedDC clipped(DC);
        ExcludeControlsFromClip(DC, Form, 0, 0);
        if (FCommonData->BGChanged)
            PaintAll();
        TBitmap* cache = FCommonData->FCacheBmp;
        if (cache && !FCommonData->BGChanged) {
            RECT client{};
            GetClientRect(wnd, &client);
            BitBlt(DC, 0, 0, client.right, client.bottom, cache->GetCanvas()->GetHandle(), OffsetX(), OffsetY(),
                   SRCCOPY);
        }
        if (GripVisible()) {
            // The grip's place is given in the form image.
            OffsetViewportOrgEx(DC, -OffsetX(), -OffsetY(), nullptr);
            PaintGripToDC(DC);
        }
    }
    PaintGraphicControlsToDC(DC, Form, TPoint(0, 0), true);
    TsSkinManager* manager = FCommonData->GetSkinManager();
    if (!manager || !manager->Effects() || !manager->Effects()->GetBoolProp(0))
        RefreshChildControls(Form);
}

void TsSkinProvider::HandleWMPrint(TMessage& Message)
{
    HWND wnd = HandleOf(Form);
    if (HasState(this, csLoading) || !wnd || Form->FormState().Contains(fsCreating) || HasState(Form, csDestroying))
        return;
    DisableDwmTransitions(wnd, true);
    if (UnderMaximisedSibling(this))
        return;
    if (!MenusInitialized && Form->GetMenu())
        MenusInitialized = UpdateMenu();
    if (Message.LParam & PRF_ERASEBKGND) {
        TMessage erase{};
        erase.Msg = WM_ERASEBKGND;
        erase.WParam = Message.WParam;
        erase.LParam = Message.LParam;
        NewWndProc(erase);
        Message.Result = erase.Result;
        return;
    }
    HDC dc = reinterpret_cast<HDC>(Message.WParam);
    if (!dc)
        return;
    FCommonData->PrintDC = dc;
    const TScopeExit clear([this] { FCommonData->PrintDC = nullptr; });
    FCommonData->FUpdating = false;
    if (!FCommonData->FCacheBmp || FCommonData->FCacheBmp->GetWidth() == 0)
        FCommonData->BGChanged = true;
    if (FCommonData->BGChanged)
        PaintAll();
    TBitmap* cache = FCommonData->FCacheBmp;
    if (!cache)
        return;
    // The client's place inside the window.
    RECT wr{};
    GetWindowRect(wnd, &wr);
    POINT origin{0, 0};
    ClientToScreen(wnd, &origin);
    const int cx = origin.x - wr.left, cy = origin.y - wr.top;
    HDC src = cache->GetCanvas()->GetHandle();
    const bool mdiParent = Form->GetFormStyle() == fsMDIForm;
    if (BorderForm) {
        const TSavedDC saved(dc);
        // The form's own window: from its top-left in the image.
        auto* border = ProviderBorderForm(this);
        BitBlt(dc, 0, 0, Form->GetWidth(), Form->GetHeight(), src, border ? border->OffsetX() : 0,
               BorderForm->OffsetY(), SRCCOPY);
        BitBlt(dc, cx, cy, Form->GetClientWidth(), Form->GetClientHeight(), src, OffsetX(), OffsetY(), SRCCOPY);
        if (!mdiParent) {
            SetViewportOrgEx(dc, cx, cy, nullptr);
            PaintGraphicControlsToDC(dc, Form, TPoint(0, 0), (FFormState & 0x200) == 0);
        }
    } else {
        if (NonClientSkinned()) {
            const TSavedDC saved(dc);
            if (HasFrame() || !(GetWindowLongW(wnd, GWL_STYLE) & WS_THICKFRAME))
                PaintNonClient(dc);
            else
                PaintEdgeStrips(this, dc);
        }
        // The client's background from the image, then its graphic controls.
        const TSavedDC saved(dc);
        BitBlt(dc, cx, cy, Form->GetClientWidth(), Form->GetClientHeight(), src, OffsetX(), OffsetY(), SRCCOPY);
        SetViewportOrgEx(dc, cx, cy, nullptr);
        PaintGraphicControlsToDC(dc, Form, TPoint(0, 0), (FFormState & 0x200) == 0);
    }
    if (mdiParent) {
        // The children live in the MDI client: it prints them at its place.
        if (HWND client = MDIClientHandle(Form)) {
            RECT r{};
            GetWindowRect(client, &r);
            const TSavedDC saved(dc);
            SetViewportOrgEx(dc, r.left - wr.left, r.top - wr.top, nullptr);
            SendMessageW(client, WM_PRINT, Message.WParam, Message.LParam);
        }
    }
    FCommonData->PrintDC = nullptr;
    if (Form->OnPaint) {
        // The form's own painting on top, in client coordinates.
        if (auto* canvas = dynamic_cast<TControlCanvas*>(Form->GetCanvas())) {
            const TSavedDC saved(dc);
            SetViewportOrgEx(dc, cx, cy, nullptr);
            canvas->PaintOn(dc, [this] {
                if (Form->OnPaint)
                    Form->OnPaint(Form);
            });
        }
    }
}

// ---------------------------------------------------------------------------
void TsSkinProvider::HandleCMShowingChanged(TMessage& Message)
{
    HWND wnd = HandleOf(Form);
    TsSkinManager* manager = FCommonData->GetSkinManager();
    auto adaptControls = [this] {
        if (auto* adapter = dynamic_cast<TacCtrlAdapter*>(Adapter))
            adapter->AddAllItems(nullptr);
        else
            CreateAdapter();
    };
    if ((!NonClientSkinned() && Form->GetBorderStyle() != bsNone) || !FDrawClientArea || !wnd) {
        if (FDrawClientArea && Form->Showing())
            adaptControls();
        CallOldProc(Message);
        // Under composition the system's own frame came with redraw off:
        // the form draws again, whole.
        const bool aero = wnd && IsAeroEnabled();
        if (aero && Form->Showing())
            Form->Perform(WM_SETREDRAW, TRUE, 0);
        FCommonData->FUpdating = false;
        if (aero)
            RedrawWindow(wnd, nullptr, nullptr, RDW_UPDATENOW | RDW_ALLCHILDREN | RDW_INVALIDATE);
        return;
    }
    if (!Form->GetVisible()) {
        HideBorderWithForm(this, manager);
        CallOldProc(Message);
        // A border window kept for a hide animation that did not take it
        // would stay on the screen without its form.
        if (BorderForm && BorderForm->AForm && BorderForm->AForm->HandleAllocated() && IsWindow(wnd) &&
            !IsWindowVisible(wnd) && !AnimationRunning && !(FFormState & 0x100) &&
            IsWindowVisible(BorderForm->AForm->GetHandle()))
            FreeAndNil(BorderForm);
        return;
    }
    ScaleMessageForm();
    // Fonts still named after the old default take the new one, the
    // children's too.
    if (manager && manager->UpdateFontName(Form)) {
        TMessage fonts{};
        fonts.Msg = SkinCommandMessage;
        fonts.WParam = SkinCommandWParam(SKC_FONTS_CHANGED);
        fonts.LParam = reinterpret_cast<LPARAM>(manager);
        BroadcastToChildren(Form, fonts);
    }
    if (Form->GetFormStyle() == fsMDIChild) {
        // An MDI child is not animated: the MDI client shows it as it is.
        adaptControls();
        CallOldProc(Message);
        UpdateScrollHandler();
        if (IsWindow(wnd) && IsZoomed(wnd))
            RefreshMDIParentFrame(true);
        return;
    }
    if (Form->GetFormStyle() == fsMDIForm)
        HookMDI(true);
    DisableDwmTransitions(wnd, NonClientSkinned());
    FFormState &= ~0x200u;
    if (BorderForm)
        BorderForm->ExBorderShowing = false;
    // A minimise animation left from before the hide has nothing to restore.
    if (dynamic_cast<TacMinTimer*>(FormTimer))
        FreeAndNil(FormTimer);
    // A skin editor waiting for its preview form learns of the main form.
    if (PreviewMode)
        NotifySkinEditor(wnd);
    PrepareMenuLine();
    adaptControls();
    const TacAnimSetting show = ReadAnimSetting(manager, akFormShow);
    fAnimating = FAllowAnimation && !Form->GetParent() && manager && manager->Effects() &&
                 manager->Effects()->AllowAnimation && show.Active && show.Time >= 12 && wnd != PreviewWnd;
    bool layered = false;
    std::vector<HWND> stopped;
    // Whatever the form's own showing code does, it ends opaque with its
    // children redrawing.
    const TScopeExit restore([&] {
        for (HWND child : stopped)
            if (IsWindow(child))
                SendMessageW(child, WM_SETREDRAW, TRUE, 0);
        if (layered && IsWindow(wnd))
            SetWindowLayered(wnd, false, 255);
        fAnimating = false;
        FInAnimation = false;
        RgnChanging = false;
    });
    if (fAnimating) {
        FCommonData->FUpdating = true;
        FInAnimation = true;
        layered = SetWindowLayered(wnd, true, 0);
        // Without a border window the form's own region cuts its corners
        // while it fades in.
        if (layered && !BorderForm) {
            FindTransparentCorners();
            if (!IsZoomed(wnd))
                ApplyFormRegion(false, true);
        }
        // A child's own visibility: the form itself is not visible yet.
        for (HWND child = GetWindow(wnd, GW_CHILD); child; child = GetWindow(child, GW_HWNDNEXT))
            if (GetWindowLongW(child, GWL_STYLE) & WS_VISIBLE) {
                SendMessageW(child, WM_SETREDRAW, FALSE, 0);
                stopped.push_back(child);
            }
    } else {
        FCommonData->FUpdating = false;
    }
    // The border window exists before the form's own showing code runs; it
    // shows only once the form is visible and not fading in.
    UpdateExtBorders(manager && manager->GetExtendedBorders());
    if (fAnimating) {
        FFormState |= 0x2000;
        const TScopeExit clear([this] { FFormState &= ~0x2000u; });
        CallOldProc(Message);
    } else {
        CallOldProc(Message);
    }
    FCommonData->FUpdating = false;
    if (fAnimating && !FCommonData->Skinned(false)) {
        // The form's own showing code took the skin away: there is no skinned
        // picture to fade in, so the form shows at once as it is.
        for (HWND child : stopped)
            if (IsWindow(child))
                SendMessageW(child, WM_SETREDRAW, TRUE, 0);
        stopped.clear();
        layered = false;
        if (IsWindow(wnd)) {
            SetWindowLongW(wnd, GWL_EXSTYLE, GetWindowLongW(wnd, GWL_EXSTYLE) & ~WS_EX_LAYERED);
            RedrawWindow(wnd, nullptr, nullptr, RDW_ERASE | RDW_FRAME | RDW_INVALIDATE | RDW_ALLCHILDREN);
        }
        return;
    }
    UpdateScrollHandler();
    if (fAnimating) {
        for (HWND child : stopped)
            if (IsWindow(child))
                SendMessageW(child, WM_SETREDRAW, TRUE, 0);
        stopped.clear();
        if (layered)
            SetWindowLayered(wnd, false, 255);
        layered = false;
        fAnimating = false;
        FInAnimation = false;
        UpdateExtBorders(manager->GetExtendedBorders());
        ShowFormAnimated(this, show.Time, Form->GetAlphaBlend() ? Form->GetAlphaBlendValue() : 255, show.Mode);
        if (!BorderForm && IsWindow(wnd) && !IsZoomed(wnd))
            ApplyFormRegion(false, true);
        RgnChanging = false;
    } else {
        // Children that waited for the form's picture while it was shown
        // paint now.
        RefreshChildControls(Form);
        UpdateExtBorders(manager->GetExtendedBorders());
        RgnChanged = BorderForm != nullptr;
        RedrawWindow(wnd, nullptr, nullptr, RDW_ALLCHILDREN | RDW_INVALIDATE | RDW_FRAME);
    }
    LastClientRect = TRect(0, 0, Form->GetClientWidth(), Form->GetClientHeight());
}

void TsSkinProvider::HandleWMShowWindow(TMessage& Message)
{
    HWND wnd = HandleOf(Form);
    const bool mdiChild = Form->GetFormStyle() == fsMDIChild;
    if (!mdiChild) {
        if (Message.WParam == 1) {
            if (BorderForm)
                BorderForm->ExBorderShowing = false;
            FFormState &= ~0x400u;
            if (wnd && IsAeroEnabled() && !AnimationRunning && !(GetWindowLongW(wnd, GWL_EXSTYLE) & WS_EX_LAYERED))
                RedrawWindow(wnd, nullptr, nullptr, RDW_FRAME | RDW_ALLCHILDREN | RDW_INVALIDATE);
        } else if (Message.LParam == SW_PARENTCLOSING && wnd) {
            // Hidden with its owner: the state it comes back in.
            Form->SetShowAction(IsIconic(wnd) ? saMinimize : IsZoomed(wnd) ? saMaximize : saRestore);
        }
    }
    CallOldProc(Message);
    if (Message.WParam != 1 || !HandleOf(Form))
        return;
    if (mdiChild) {
        if (IsZoomed(wnd) && MDISkinProvider && MDISkinProvider != this && !HasState(MDISkinProvider, csDestroying))
            MDISkinProvider->RepaintMenu();
    } else if (Form->GetFormStyle() == fsMDIForm) {
        // Children made before any skinning rule reached them are skinned now.
        if (AttachFormProviderProc)
            for (int i = 0; i < MDIChildCount(Form); ++i) {
                TCustomForm* child = MDIChildren(Form, i);
                if (child && child->HandleAllocated() && !HasSkinHandler(child->GetHandle()))
                    AttachFormProviderProc(child->GetHandle());
            }
    } else if (Form->GetParent()) {
        FCommonData->BGChanged = true;
    }
    if (IsWindowVisible(wnd))
        SetWindowPos(wnd, nullptr, 0, 0, 0, 0, 0x70F);
}

void TsSkinProvider::HandleCMVisibleChanged(TMessage& Message)
{
    if (Message.WParam && RTInit) {
        RTInit = false;
        LoadInit();
        if (TsSkinManager* manager = FCommonData->GetSkinManager())
            UpdateExtBorders(manager->GetExtendedBorders());
    }
    CallOldProc(Message);
    if (Message.WParam && Form->GetParent())
        RefreshChildControls(Form);
    if (!Message.WParam) {
        if (!HasState(Form, csDestroying) && FCommonData->FCacheBmp)
            FCommonData->FCacheBmp->SetSize(0, 0);
        KillAnimations();
    }
}

// ---------------------------------------------------------------------------
void TsSkinProvider::HandleWMCopyData(TMessage& Message)
{
    CallOldProc(Message);
    HWND wnd = HandleOf(Form);
    if (Message.Result != 0 || !wnd || wnd != PreviewWnd || copyingPreview || Message.WParam != 7)
        return;
    const auto* data = reinterpret_cast<const COPYDATASTRUCT*>(Message.LParam);
    // Another program's block: whole, with its magic, or nothing happens.
    if (!data || !data->lpData || data->cbData < SkinPreviewBlockSize || !DefaultManager)
        return;
    DWORD magic = 0;
    std::memcpy(&magic, data->lpData, sizeof(magic));
    if (magic != SkinEditorMessage)
        return;
    copyingPreview = true;
    const TScopeExit done([] { copyingPreview = false; });
    const auto* bytes = static_cast<const Byte*>(data->lpData);
    SkinPreviewBuffer.assign(bytes, bytes + SkinPreviewBlockSize);
    if (Application && Application->GetHandle())
        PostOwnMessage(Application->GetHandle(), SkinCommandMessage, SkinCommandWParam(SKC_APPLY_PREVIEW_SKIN), 0);
}

void TsSkinProvider::HandleSkinEditorMessage(TMessage& Message)
{
    switch (Message.WParam) {
    case 1:
        Message.Result = 0;
        if (Form)
            Form->Close();
        return;
    case 3:
        CallOldProc(Message);
        return;
    case 4:
        Message.Result = 1;
        return;
    default:
        Message.Result = 0;
        return;
    }
}

void TsSkinProvider::HandleWMParentNotify(TMessage& Message)
{
    CallOldProc(Message);
    const WORD event = LOWORD(Message.WParam);
    TsSkinManager* manager = FCommonData ? FCommonData->GetSkinManager() : nullptr;
    // Windows that come and go concern the form only while foreign controls
    // are skinned.
    if (!Form || HasState(Form, csLoading) || (event != WM_CREATE && event != WM_DESTROY) || !manager ||
        !manager->GetSkinningRules().Contains(srThirdParty))
        return;
    if (event == WM_CREATE)
        AdaptCreatedWindow(reinterpret_cast<HWND>(Message.LParam));
    // A child that came or went may have changed the form's scrolled area.
    if (NonClientSkinned() && ListSW)
        ListSW->UpdateScrollBars(true);
}

void TsSkinProvider::AdaptCreatedWindow(HWND Created)
{
    if (auto* adapter = dynamic_cast<TacCtrlAdapter*>(Adapter)) {
        HWND wnd = Form->HandleAllocated() ? Form->GetHandle() : nullptr;
        TWinControl* control = Created && IsWindowVisible(Created) ? FindControl(Created) : nullptr;
        if (!Created)
            adapter->AddAllItems(nullptr);
        else if (control && control->HandleAllocated())
            adapter->AddNewItem(control);
        else if (wnd && !GetPropW(wnd, AdaptPostedProp)) {
            // The system tells of a new window before it shows it and before
            // its control knows it: the form's controls are walked once the
            // current messages are done (one walk for any number of windows).
            AdaptPosted = TWindowProp(wnd, AdaptPostedProp, reinterpret_cast<HANDLE>(1));
            PostOwnMessage(wnd, SkinCommandMessage, SkinCommandWParam(SKC_ADAPT_CONTROL), 0);
        }
    }
    // The new control is found by its window: dialog ids need not be unique.
    if (Created && IsWindowVisible(Created))
        if (TsCommonData* data = GetWndSkinData(Created))
            data->BGChanged = true;
}

void HandleProviderNotify(TsSkinProvider* Provider, TMessage& Message)
{
    Provider->CallOldProc(Message);
    // A control that draws itself through custom draw came up after the
    // last walk: the form's controls are looked at again.
    const auto* header = reinterpret_cast<const NMHDR*>(Message.LParam);
    if (header && header->code == static_cast<UINT>(NM_CUSTOMDRAW))
        if (auto* adapter = dynamic_cast<TacCtrlAdapter*>(Provider->Adapter))
            adapter->AddAllItems(nullptr);
}

TWinControl* FindWheelTarget(TCustomForm* Form, POINT ScreenPoint)
{
    if (!Form || !Form->HandleAllocated())
        return nullptr;
    HWND root = Form->GetHandle();
    // The deepest visible window under the point.
    HWND deepest = root;
    for (;;) {
        POINT p = ScreenPoint;
        ScreenToClient(deepest, &p);
        HWND child = ChildWindowFromPointEx(deepest, p, CWP_SKIPINVISIBLE | CWP_SKIPTRANSPARENT);
        if (!child || child == deepest)
            break;
        deepest = child;
    }
    for (HWND w = deepest; w && w != root; w = GetParent(w))
        if (TWinControl* control = FindControl(w))
            if (auto* target = dynamic_cast<TacWheelTarget*>(control); target && target->GetWheelForwarding())
                return control;
    return nullptr;
}

void HandleProviderMouseWheel(TsSkinProvider* Provider, TMessage& Message)
{
    Provider->CallOldProc(Message);
    if (Message.Result != 0 || forwardingWheel)
        return;
    const POINT pos{static_cast<short>(LOWORD(Message.LParam)), static_cast<short>(HIWORD(Message.LParam))};
    TWinControl* control = FindWheelTarget(Provider->Form, pos);
    auto* target = dynamic_cast<TacWheelTarget*>(control);
    if (!target)
        return;
    // The target's own wheel handling may bring the message back here.
    forwardingWheel = true;
    const TScopeExit done([] { forwardingWheel = false; });
    const TShiftState shift = TShiftState::FromInt(LOWORD(Message.WParam));
    Message.Result = target->DoForwardedWheel(shift, static_cast<short>(HIWORD(Message.WParam)), pos) ? 1 : 0;
}

void TsSkinProvider::HandleCMControlListChange(TMessage& Message)
{
    CallOldProc(Message);
    // Inserted or removed alike: a removed control has no parent and is left.
    if (auto* adapter = dynamic_cast<TacCtrlAdapter*>(Adapter))
        if (auto* control = dynamic_cast<TWinControl*>(reinterpret_cast<TControl*>(Message.WParam)))
            adapter->AddNewItem(control);
}

// ---------------------------------------------------------------------------
void TsSkinProvider::HandleCMRecreateWnd(TMessage& Message)
{
    const HWND old = HandleOf(Form);
    CallOldProc(Message);
    HWND wnd = HandleOf(Form);
    // The editor previews through the window: it learns the new one.
    if (PreviewWnd && wnd && PreviewWnd == old && wnd != old) {
        PreviewWnd = nullptr;
        PreviewMode = true;
        NotifySkinEditor(wnd);
    }
}

void TsSkinProvider::HandleCMFloat(TMessage& Message)
{
    CallOldProc(Message);
    FreeAndNil(ListSW);
    if (HWND wnd = HandleOf(Form))
        SendOwnMessage(wnd, SkinCommandMessage, SkinCommandWParam(SKC_REPAINT_SKIN),
                       reinterpret_cast<LPARAM>(FCommonData->GetSkinManager()));
}

void TsSkinProvider::HandleWMClose(TMessage& Message)
{
    CallOldProc(Message);
    HWND wnd = HandleOf(Form);
    TsSkinManager* manager = FCommonData->GetSkinManager();
    if (!wnd || !manager || HasState(Form, csDestroying) || HasState(this, csDestroying))
        return;
    const TacAnimSetting hide = ReadAnimSetting(manager, akFormHide);
    if (!FAllowAnimation || !hide.Active || !manager->Effects() || !manager->Effects()->AllowAnimation ||
        !NonClientSkinned() || (FFormState & 0x200) || Form->GetParent())
        return;
    // The picture the hide animation starts from: the form as it is now.
    ShowFreshPicture(this);
}

void TsSkinProvider::HandleWMQueryEndSession(TMessage& Message)
{
    // From the query on, state changes are painted at once, not animated;
    // an end that someone cancelled (WM_ENDSESSION with FALSE) lets them
    // animate again, as the session goes on.
    if (Message.Msg == WM_QUERYENDSESSION)
        SystemShuttingDown = true;
    else if (Message.WParam == FALSE)
        SystemShuttingDown = false;
    CallOldProc(Message);
}
