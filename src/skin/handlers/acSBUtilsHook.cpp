// The handler base: how a handler is hooked into a window and out again,
// and the message and command handling every kind inherits.
//
// A handler gives back the procedure (or method) it replaced only while its
// own is the one on top. Under a later subclass it stays in the chain; once
// it is freed, what it left there forwards to the replaced procedure, so the
// later subclass never calls into a freed handler and never gets cut out.
#include "acSBUtils.h"
#include "acCtrlAdapter.h"
#include "acOwnProps.h"
#include "WndProcInstance.h"
#include "TacSBWnd.h"
#include "TacEditWnd.h"
#include "TacComboBoxWnd.h"
#include "TacStatusBarWnd.h"
#include "TacWWComboBoxWnd.h"
#include "TacTreeViewWnd.h"
#include "TacListViewWnd.h"
#include "TacGridWnd.h"
#include "TacVirtualTreeViewWnd.h"
#include "Buttons.h"
#include "Forms.h"
#include "sFormAnimations.h"
#include "sVclUtils.h"
#include <uxtheme.h>
#include <algorithm>
#include <memory>
#include <vector>
#include "acButtonHandlers.h"
#include "acCheckBoxHandler.h"
#include "acPanelHandlers.h"
#include "acStaticHandlers.h"
#include "acTabHandlers.h"
#include "acToolBarHandlers.h"
#include "acTrackHandlers.h"
#include "OwnMessages.h"

bool acDlgMode = false;

namespace {

constexpr UINT FrameChangeFlags = 0x737;
const wchar_t InstanceProp[] = L"ACWPI";
const wchar_t ScrollHandlerProp[] = L"ACSBSC";

// The handlers of one bare window, lowest first, and the procedure the
// window had before the first of them. The chain has a window procedure of
// its own, made for it alone: the window, or a subclass that saved it,
// reaches exactly this chain, which gives each message to its top handler;
// each handler passes on to the one below it at the time of the call, the
// lowest to the procedure the chain replaced, so handlers may go in any
// order and nothing keeps the address of another. Under a later subclass
// the chain outlives its last handler and forwards until the window goes.
//
// A handler hooked while something else is on top of the window starts a
// chain of its own there. That chain calls what it replaced, which may in
// turn call an older chain through its own procedure: every chain only
// ever calls what was there before it, so no message can come round again,
// whatever the subclasses between them answer or pass on.
struct TWndChain {
    HWND Wnd = nullptr;      // null once the window has let go of the chain
    HWND Handle = nullptr;   // the window it was made for
    WNDPROC OldProc = nullptr;
    TWndProcInstance Proc;   // the chain's own procedure
    std::vector<TacMainWnd*> Handlers;
    TWindowProp Prop;        // the mark others may look for
    int Depth = 0;           // calls running through the chain
};

// The chains that still hold a window: a handler joins the one whose
// procedure is the window's now, and one left under a subclass that cut
// it out is let go of once its window is gone, which it is never told.
std::vector<TWndChain*>& AttachedChains()
{
    static auto* chains = new std::vector<TWndChain*>;
    return *chains;
}

TWndChain* ChainOf(const TacMainWnd* Handler)
{
    return static_cast<TWndChain*>(Handler->NewWndProcInstance);
}

WNDPROC WindowProcOf(HWND Wnd)
{
    return reinterpret_cast<WNDPROC>(GetWindowLongPtrW(Wnd, GWLP_WNDPROC));
}

// The window's procedure was given back, or the window is gone.
void DetachWindow(TWndChain* Chain)
{
    auto& chains = AttachedChains();
    chains.erase(std::remove(chains.begin(), chains.end(), Chain), chains.end());
    Chain->Prop.RemoveIfStill(Chain);
    // The window stays marked while an older chain still holds it.
    if (IsWindow(Chain->Wnd) && !GetPropW(Chain->Wnd, InstanceProp))
        for (TWndChain* other : chains)
            if (other->Wnd == Chain->Wnd) {
                other->Prop = TWindowProp(other->Wnd, InstanceProp, other);
                break;
            }
    Chain->Wnd = nullptr;
}

void ReleaseIfUnused(TWndChain* Chain)
{
    if (!Chain->Wnd && Chain->Handlers.empty() && Chain->Depth == 0)
        delete Chain;
}

// Chains without handlers whose window went without telling them (nothing
// on top of it passed the window's end on) are not called any more.
void ReleaseChainsOfGoneWindows()
{
    std::vector<TWndChain*> gone;
    for (TWndChain* chain : AttachedChains())
        if (chain->Handlers.empty() && chain->Depth == 0 && !IsWindow(chain->Wnd))
            gone.push_back(chain);
    for (TWndChain* chain : gone) {
        DetachWindow(chain);
        ReleaseIfUnused(chain);
    }
}

LRESULT CallWindowOwn(const TWndChain* Chain, HWND Wnd, UINT Msg, WPARAM WParam, LPARAM LParam)
{
    return Chain->OldProc ? CallOwnWindowProc(Chain->OldProc, Wnd, Msg, WParam, LParam)
                          : DefWindowProcW(Wnd, Msg, WParam, LParam);
}

LRESULT CALLBACK InstanceWndProc(void* Data, UINT Msg, WPARAM WParam, LPARAM LParam)
{
    auto* chain = static_cast<TWndChain*>(Data);
    const HWND wnd = chain->Handle;
    const TMessageEntry entry(wnd, Msg, WParam, LParam);
    if (!entry.Admitted())
        return entry.Result();
    ++chain->Depth;
    LRESULT result = 0;
    if (chain->Handlers.empty())
        result = CallWindowOwn(chain, wnd, Msg, WParam, LParam);
    else {
        TMessage message{Msg, WParam, LParam, 0};
        try {
            chain->Handlers.back()->acWndProc(message);
        } catch (...) {
            message.Result = 0;
        }
        result = message.Result;
    }
    --chain->Depth;
    if (Msg == WM_NCDESTROY && chain->Wnd)
        DetachWindow(chain);
    ReleaseIfUnused(chain);
    return result;
}

// What lies below Handler in its chain answers.
LRESULT PassBelow(TWndChain* Chain, const TacMainWnd* Handler, HWND Handle, UINT Msg, WPARAM WParam, LPARAM& LParam)
{
    const auto& handlers = Chain->Handlers;
    const auto at = std::find(handlers.begin(), handlers.end(), Handler);
    if (at == handlers.begin() || at == handlers.end())
        return CallWindowOwn(Chain, Handle, Msg, WParam, LParam);
    TacMainWnd* below = *(at - 1);
    TMessage message{Msg, WParam, LParam, 0};
    ++Chain->Depth;
    try {
        below->acWndProc(message);
    } catch (...) {
        message.Result = 0;
    }
    --Chain->Depth;
    ReleaseIfUnused(Chain);
    LParam = message.LParam;
    return message.Result;
}

// Whether the chain's procedure is the window's: only then can it give the
// window back what it replaced, and only then does a handler join it. Under
// anything else it may still be called (a subclass passes messages on to
// it) or never again (a subclass put on before it put its own old
// procedure back); which, nobody can tell without a message, and a message
// can be answered on the way. Either way a chain that is not on top is
// left as it is.
bool ChainOnTop(const TWndChain* Chain)
{
    return Chain->Wnd && WindowProcOf(Chain->Wnd) == Chain->Proc.Get();
}

void JoinChain(TacMainWnd* Handler, HWND Handle)
{
    ReleaseChainsOfGoneWindows();
    TWndChain* chain = nullptr;
    for (TWndChain* attached : AttachedChains())
        if (attached->Wnd == Handle && ChainOnTop(attached))
            chain = attached;
    if (!chain) {
        auto made = std::make_unique<TWndChain>();
        made->OldProc = WindowProcOf(Handle);
        made->Proc = TWndProcInstance(MakeWndProcInstance(&InstanceWndProc, made.get(), Handle, made->OldProc));
        if (!made->Proc)
            return;
        AttachedChains().push_back(made.get());
        chain = made.release();
        chain->Wnd = chain->Handle = Handle;
        chain->Prop = TWindowProp(Handle, InstanceProp, chain);
        SetWindowLongPtrW(Handle, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(chain->Proc.Get()));
    }
    chain->Handlers.push_back(Handler);
    Handler->OldWndProc = nullptr;
    Handler->OldProc = chain->OldProc;
    Handler->NewWndProcInstance = chain;
}

// Takes the handler out of its window's chain; true when it left. The last
// one gives the window its procedure back, which it can only while the
// chain's procedure is on top; under a later subclass it stays hooked,
// unless Forced (it is being freed) and the chain forwards alone.
bool LeaveChain(TacMainWnd* Handler, bool Forced)
{
    TWndChain* chain = ChainOf(Handler);
    if (!chain)
        return false;
    ReleaseChainsOfGoneWindows();
    auto& handlers = chain->Handlers;
    bool restored = true;
    if (handlers.size() == 1 && chain->Wnd) {
        if (!IsWindow(chain->Wnd))
            // Gone without telling the chain: nothing to give back.
            DetachWindow(chain);
        else if (ChainOnTop(chain)) {
            SetWindowLongPtrW(chain->Wnd, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(chain->OldProc));
            DetachWindow(chain);
        } else if (!Forced)
            return false;
        else
            restored = false;
    }
    handlers.erase(std::remove(handlers.begin(), handlers.end(), Handler), handlers.end());
    Handler->NewWndProcInstance = nullptr;
    ReleaseIfUnused(chain);
    return restored;
}

// The method a control's WindowProc holds while hooked.
struct TMethodLink {
    TacMainWnd* Handler = nullptr;
    TWndMethod Old;
};
struct TMethodForwarder {
    std::shared_ptr<TMethodLink> Link;
    void operator()(TMessage& Message) const
    {
        if (Link->Handler)
            Link->Handler->acWndProc(Message);
        else if (Link->Old)
            Link->Old(Message);
    }
};

TsSkinProvider* ProviderOwner(const TacMainWnd* Handler)
{
    return Handler->SkinData ? dynamic_cast<TsSkinProvider*>(Handler->SkinData->FOwnerObject) : nullptr;
}

TControl* OwnerControl(const TacMainWnd* Handler)
{
    return Handler->SkinData ? Handler->SkinData->FOwnerControl : nullptr;
}

bool HasState(const TComponent* Component, TComponentStateItem Item)
{
    return Component && Component->ComponentState().Contains(Item);
}

// The WindowProc the method of the handler sits in: the provider's form's,
// else the owner control's.
TWndMethod* HookedMethodSlot(const TacMainWnd* Handler)
{
    if (TsSkinProvider* provider = ProviderOwner(Handler))
        return provider->Form ? &provider->Form->WindowProc : nullptr;
    if (TControl* control = OwnerControl(Handler))
        return &control->WindowProc;
    return nullptr;
}

// Gives back what the handler replaced, while its own is on top; true then.
bool RestoreReplaced(TacMainWnd* Handler, bool ClearOldProc)
{
    if (ChainOf(Handler)) {
        if (!LeaveChain(Handler, false))
            return false;
        if (ClearOldProc)
            Handler->OldProc = nullptr;
        return true;
    }
    if (Handler->OldWndProc) {
        auto* link = static_cast<TMethodLink*>(Handler->MethodLink.get());
        TWndMethod* slot = HookedMethodSlot(Handler);
        const auto* ours = slot ? slot->target<TMethodForwarder>() : nullptr;
        if (ours && link && ours->Link.get() == link) {
            if (Handler->SkinData)
                Handler->SkinData->WndProc = Handler->OldWndProc;
            *slot = Handler->OldWndProc;
            link->Handler = nullptr;
            Handler->MethodLink.reset();
            return true;
        }
        // A later subclass holds our method: it keeps working through it.
        return slot == nullptr;
    }
    return false;
}

// The handler lets go of whatever it left in a chain: its place in a bare
// window's chain, and a control's method, which forwards from now on.
void Orphan(TacMainWnd* Handler)
{
    LeaveChain(Handler, true);
    if (auto* link = static_cast<TMethodLink*>(Handler->MethodLink.get()))
        link->Handler = nullptr;
    Handler->MethodLink.reset();
}

bool Visible(const TacMainWnd* Handler)
{
    if (TControl* control = OwnerControl(Handler))
        return control->GetVisible();
    return IsWindowVisible(Handler->CtrlHandle) != FALSE;
}

String GetWindowCaption(HWND Wnd)
{
    const int length = GetWindowTextLengthW(Wnd);
    String text(static_cast<size_t>(length) + 1, L'\0');
    const int copied = GetWindowTextW(Wnd, text.data(), length + 1);
    text.resize(static_cast<size_t>(std::max(copied, 0)));
    return text;
}

void DestroySpeedButtons(TControl* Owner)
{
    auto* parent = dynamic_cast<TWinControl*>(Owner);
    if (!parent)
        return;
    for (int i = parent->ControlCount() - 1; i >= 0; --i)
        if (auto* button = dynamic_cast<TSpeedButton*>(parent->Controls(i)))
            button->Perform(WM_DESTROY, 0, 0);
}

} // namespace

// ---------------------------------------------------------------------------
// Construction and destruction.

void TacMainWnd::Create(HWND AHandle, bool Repaint, const TacSkinParams& Params, TsSkinManager* ASkinManager,
                        TsCommonData* ASkinData)
{
    CtrlHandle = AHandle;
    OldWndProc = nullptr;
    OldProc = nullptr;
    if (GetModuleHandleW(L"uxtheme.dll") && (!ASkinData || ASkinData->COC != 224) && ClassName() != L"TacPanelWnd" &&
        ClassName() != L"TacMnuWnd" && Params.SkinSection != L"DIALOG" && !acDlgMode)
        SetWindowTheme(AHandle, L" ", L" ");
    NewWndProcInstance = nullptr;
    SkinManager = ASkinManager;
    Destroyed = false;
    if (ASkinData)
        SkinData = ASkinData;
    else {
        OwnSkinData = true;
        InitSkinData();
        if (!Params.SkinSection.empty())
            SkinData->FSkinSection = Params.SkinSection;
        SkinData->FOwnerControl = Params.Control;
        SkinData->FOwnerObject = Params.Control;
        SkinData->FCustomFont = !Params.UseSkinFontColor;
        SkinData->FCustomColor = !Params.UseSkinColor;
        SkinData->FSkinManager = ASkinManager;
    }
    SkinData->SetBoolProp(1, SkinData->FCustomFont);
    SkinData->FSWHandle = AHandle;
    Tag = 0;
    DlgMode = acDlgMode;
    SaveStdParams();
    ParamsChanged = false;
    Caption = GetWindowCaption(AHandle);
    if (IsScrollKind())
        HookScrollWndHandler(static_cast<TacScrollWnd*>(this), AHandle, Repaint);
    else
        HookWndHandler(this, AHandle);
    if (TControl* control = SkinData->FOwnerControl) {
        OldCtrlStyle = control->ControlStyle;
        control->ControlStyle.Include(csOpaque);
    }
    AfterCreation();
}

void TacMainWnd::AfterCreation()
{
    SkinData->Loading = false;
    // The section named at creation is found now that loading is over.
    if (OwnSkinData)
        SkinData->UpdateIndexes(true);
    SkinData->InitCommonProp();
}

void HookOwnerPopupMenu(TacMainWnd* Handler)
{
    TControl* control = OwnerControl(Handler);
    TsSkinManager* manager = Handler->SkinManager;
    if (control && control->GetPopupMenu() && manager && HookPopupMenuProc)
        HookPopupMenuProc(manager, control->GetPopupMenu(), manager->GetActive());
}

void TacMainWnd::InitSkinData()
{
    if (!SkinData) {
        SkinData = New<TsCommonData>(nullptr, true);
        SkinData->Loading = true;
    }
}

void TacMainWnd::SaveStdParams() {}

void TacMainWnd::RestoreStdParams()
{
    if (SkinData && OwnSkinData)
        SkinData->RemoveCommonProp();
    ScrollProp.Remove();
    ForgetOwnProp(ScrollHandlerProp, this);
    if (IsWindow(CtrlHandle))
        SetClassLongPtrW(CtrlHandle, GCLP_HBRBACKGROUND, reinterpret_cast<LONG_PTR>(GetSysColorBrush(COLOR_BTNFACE)));
}

void TacMainWnd::SetSkinParams()
{
    ParamsChanged = true;
    if (SkinManager && IsWindow(CtrlHandle))
        SetClassLongPtrW(CtrlHandle, GCLP_HBRBACKGROUND, reinterpret_cast<LONG_PTR>(SkinManager->Brushes[0].Get()));
}

namespace {

// The form's adapter lets all its handlers go at once while the skin stays
// (the form closes or is adapted anew): the controls keep their skinned
// look and method, which passes on once the handler is gone.
bool KeepsSkinnedLook(const TacMainWnd* Handler)
{
    const auto* adapter = dynamic_cast<const TacCtrlAdapter*>(Handler->Adapter);
    if (!adapter || !adapter->RemovingAll())
        return false;
    if (Handler->SkinManager && Handler->SkinManager->SkinRemoving)
        return false;
    const TsSkinManager* providerManager =
        adapter->Provider && adapter->Provider->FCommonData ? adapter->Provider->FCommonData->GetSkinManager() : nullptr;
    return !(providerManager && providerManager->SkinRemoving);
}

} // namespace

void TacMainWnd::BeforeDestruction()
{
    InDestroying = true;
    if (SkinData && SkinManager) {
        TControl* control = OwnerControl(this);
        if (Destroyed) {
            if (control && !HasState(control, csDestroying))
                RestoreStdParams();
        } else {
            if (control && !OldCtrlStyle.Empty())
                control->ControlStyle = OldCtrlStyle;
            if (!KeepsSkinnedLook(this)) {
                RestoreReplaced(this, true);
                RestoreStdParams();
            }
            if (GetModuleHandleW(L"uxtheme.dll") && IsWindow(CtrlHandle)) {
                TsSkinProvider* provider = ProviderOwner(this);
                const bool giveBack = provider ? provider->FDrawNonClientArea
                                               : SkinData->COC != 10 || !IsAeroEnabled();
                if (giveBack)
                    SetWindowTheme(CtrlHandle, nullptr, nullptr);
            }
            Destroyed = true;
        }
        if (OwnSkinData) {
            TsCommonData* data = SkinData;
            SkinData = nullptr;
            data->RemoveCommonProp();
            data->Free();
        } else
            SkinData = nullptr;
        ScrollProp.RemoveIfStill(this);
        ForgetOwnProp(ScrollHandlerProp, this);
        SkinManager = nullptr;
    }
    // Whatever is still in a chain passes on from now on.
    Orphan(this);
    TObject::BeforeDestruction();
}

TacMainWnd::~TacMainWnd()
{
    Orphan(this);
    ForgetOwnProp(ScrollHandlerProp, this);
    if (OwnSkinData && SkinData)
        SkinData->Free();
}

// ---------------------------------------------------------------------------
// Messages.

LRESULT TacMainWnd::ProcessMessage(UINT Msg, WPARAM WParam, LPARAM LParam)
{
    TMessage message{Msg, WParam, LParam, 0};
    acWndProc(message);
    return message.Result;
}

LRESULT TacMainWnd::CallPrevWndProc(HWND Handle, UINT Msg, LPARAM& LParam, WPARAM WParam)
{
    if (TWndChain* chain = ChainOf(this))
        return PassBelow(chain, this, Handle, Msg, WParam, LParam);
    if (OldWndProc) {
        TMessage message{Msg, WParam, LParam, 0};
        OldWndProc(message);
        LParam = message.LParam;
        return message.Result;
    }
    if (OldProc) {
        try {
            return CallOwnWindowProc(OldProc, Handle, Msg, WParam, LParam);
        } catch (...) {
            return 0;
        }
    }
    return 0;
}

void TacMainWnd::acWndProc(TMessage& Message)
{
    auto prev = [&] { return CallPrevWndProc(CtrlHandle, Message.Msg, Message.LParam, Message.WParam); };
    TControl* control = OwnerControl(this);
    switch (Message.Msg) {
    case WM_CREATE:
    case WM_NCCREATE:
        Message.Result = prev();
        if (SkinData)
            SkinData->InitCommonProp();
        return;
    case WM_DESTROY:
    case WM_NCDESTROY: {
        if (SkinData) {
            SkinData->StopAnimation();
            if (HideGlowEffectProc && SkinData->GlowID >= 0)
                HideGlowEffectProc(SkinData->GlowID, false);
        }
        DestroySpeedButtons(control);
        TacMainWnd* self = this;
        if (OldWndProc || OldProc) {
            try {
                if (control) {
                    UnhookWndHandler(CtrlHandle, false, false, self);
                    SendOwnMessage(CtrlHandle, Message.Msg, Message.WParam, Message.LParam);
                } else {
                    Message.Result = prev();
                    if (Message.Result == 0)
                        UnhookWndHandler(CtrlHandle, false, false, self);
                }
            } catch (...) {
            }
            Message.Result = 1;
        } else
            Message.Result = SendOwnMessage(CtrlHandle, Message.Msg, Message.WParam, Message.LParam);
        if (SkinData && SkinData->FCacheBmp)
            SkinData->FCacheBmp->SetSize(0, 0);
        return;
    }
    case WM_UPDATEUISTATE:
        return;
    case WM_SIZE:
        if (SkinData)
            SkinData->BGChanged = true;
        break;
    case WM_SETTEXT:
        Message.Result = prev();
        Caption = GetWindowCaption(CtrlHandle);
        return;
    case WM_CONTEXTMENU:
        HookOwnerPopupMenu(this);
        break;
    case WM_MOUSEMOVE:
        if (DefaultManager && !HasState(DefaultManager, csDesigning) && IsWindowEnabled(CtrlHandle) &&
            DefaultManager->GetActiveControl() != CtrlHandle)
            DefaultManager->SetActiveControl(CtrlHandle);
        break;
    case WM_PRINT:
        Message.Result = SendMessageW(CtrlHandle, WM_PAINT, Message.WParam, Message.LParam);
        return;
    default:
        break;
    }
    if (!SkinData || !SkinManager || !SkinManager->GetActive() || Message.Msg != SkinCommandMessage) {
        Message.Result = prev();
        return;
    }
    const LPARAM fromManager = reinterpret_cast<LPARAM>(SkinManager);
    bool pass = true;
    switch (Message.WParamHi()) {
    case SKC_SKIN_LOADED:
        if (Message.LParam == fromManager) {
            SkinData->UpdateIndexes(true);
            SkinData->BGChanged = true;
            BroadcastSkinMessage(control, CtrlHandle, Message);
        }
        break;
    case SKC_SKIN_REMOVED:
        if (Message.LParam == fromManager)
            RestoreStdParams();
        break;
    case SKC_REPAINT_SKIN:
        if (Message.LParam == fromManager) {
            SkinData->UpdateIndexes(true);
            SkinData->BGChanged = true;
            SkinData->FUpdating = false;
            if (!AnimationRunning && Visible(this))
                SendMessageW(CtrlHandle, WM_PAINT, 0, 0);
            BroadcastSkinMessage(control, CtrlHandle, Message);
            pass = false;
        }
        break;
    case SKC_UPDATE_FINISHED:
        if (SkinData->FUpdating) {
            if (!SkinData->CheckUpdating(true)) {
                SendMessageW(CtrlHandle, WM_NCPAINT, 0, 0);
                RedrawWindow(CtrlHandle, nullptr, nullptr, 0x585);
            }
            if (auto* parent = dynamic_cast<TWinControl*>(control))
                RefreshChildControls(parent);
            pass = false;
        }
        break;
    case SKC_QUERY_HANDLED:
        Message.Result = 1;
        pass = false;
        break;
    case SKC_QUERY_UPDATING:
        Message.Result = SkinData->GetUpdating() ? 1 : 0;
        pass = false;
        break;
    case SKC_QUERY_HANDLER:
        Message.Result = reinterpret_cast<LRESULT>(this);
        pass = false;
        break;
    case SKC_SET_SECTION:
        if (const auto* section = LibraryArgument<const wchar_t>(Message, CtrlHandle)) {
            SkinData->SetSkinSection(section);
            Message.Result = 1;
        } else
            Message.Result = 0;
        pass = false;
        break;
    case SKC_QUERY_COMPLEX_BG:
        if (control) {
            HandleSkinCommand(Message, SkinData, CtrlHandle);
            pass = false;
        }
        break;
    case SKC_QUERY_COLOR:
        Message.Result = prev();
        if (Message.Result == 0)
            Message.Result = static_cast<LRESULT>(SkinData->BackgroundColor(0, CtrlHandle));
        pass = false;
        break;
    case SKC_BUILD_CACHE:
        PrepareCtrlCache(SkinData, CtrlHandle, false);
        break;
    case SKC_QUERY_BACKGROUND:
        if (auto* request = LibraryArgument<TacBGRequest>(Message, CtrlHandle))
            SkinData->AnswerBGRequest(*request, 0, CtrlHandle);
        else
            Message.Result = 0;
        pass = false;
        break;
    case SKC_QUERY_SKIN_DATA:
        Message.Result = reinterpret_cast<LRESULT>(SkinData);
        pass = false;
        break;
    case SKC_SET_PRINTING:
        if (Message.LParam != 0)
            SkinData->CtrlSkinState |= 0x200;
        else
            SkinData->CtrlSkinState &= ~0x200u;
        SkinData->PrintDC = reinterpret_cast<HDC>(Message.LParam);
        break;
    case SKC_QUERY_APPLICATION:
        Message.Result = reinterpret_cast<LRESULT>(Application);
        pass = false;
        break;
    case SKC_FILL_SKIN_INDEX:
        if (!LibraryArgument<Integer>(Message, CtrlHandle)) {
            Message.Result = 0;
            pass = false;
            break;
        }
        [[fallthrough]];
    default:
        if (HandleSkinCommand(Message, SkinData, CtrlHandle))
            pass = false;
        break;
    }
    if (pass)
        Message.Result = prev();
}

// ---------------------------------------------------------------------------
// Hooking.

void HookWndHandler(TacMainWnd* Handler, HWND Handle)
{
    Handler->DontRepaint = false;
    Handler->CtrlHandle = Handle;
    if (TWndMethod* slot = HookedMethodSlot(Handler)) {
        auto link = std::make_shared<TMethodLink>();
        link->Handler = Handler;
        link->Old = *slot;
        Handler->OldWndProc = *slot;
        Handler->MethodLink = link;
        TMethodForwarder forwarder{link};
        Handler->SkinData->WndProc = forwarder;
        *slot = forwarder;
        return;
    }
    JoinChain(Handler, Handle);
}

void UnhookWndHandler(HWND Handle, bool FreeIt, bool FrameChanged, TacMainWnd*& Handler)
{
    if (!Handler)
        return;
    if (!Handler->Destroyed) {
        const bool restored = RestoreReplaced(Handler, true);
        Handler->RestoreStdParams();
        if (IsWindowVisible(Handle))
            RefreshWndFrame(Handle, FrameChanged);
        if (Handler->OwnSkinData && Handler->SkinData)
            Handler->SkinData->ClearLinks();
        Handler->Destroyed = restored;
    }
    if (FreeIt) {
        Handler->OldProc = nullptr;
        Handler->OldWndProc = nullptr;
        FreeAndNil(Handler);
    }
}

void RefreshWndFrame(HWND Handle, bool FrameChanged)
{
    if (FrameChanged)
        SetWindowPos(Handle, nullptr, 0, 0, 0, 0, FrameChangeFlags);
    else
        SendWndMessage(Handle, WM_NCPAINT, 1, 0);
}

TacScrollWnd* GetWndScrollHandler(HWND Handle)
{
    return static_cast<TacScrollWnd*>(FindOwnProp(Handle, ScrollHandlerProp));
}

TacScrollBar* GetWndScrollBar(HWND Handle, int Kind)
{
    TacScrollWnd* handler = GetWndScrollHandler(Handle);
    if (!handler)
        return nullptr;
    return Kind == SB_HORZ ? handler->sBarHorz : Kind == SB_VERT ? handler->sBarVert : nullptr;
}

bool SetWndScrollBarFlags(HWND Handle, int Which, Word Flags)
{
    TacScrollWnd* handler = GetWndScrollHandler(Handle);
    if (!handler)
        return false;
    if ((Which == SB_HORZ || Which == 3) && handler->sBarHorz)
        handler->sBarHorz->fScrollFlags = Flags;
    if ((Which == SB_VERT || Which == 3) && handler->sBarVert)
        handler->sBarVert->fScrollFlags = Flags;
    return true;
}

void SendAdaptToTopWindow(HWND Handle)
{
    HWND top = Handle;
    while (HWND parent = GetParent(top)) {
        if (!(GetWindowLongPtrW(top, GWL_STYLE) & WS_CHILD))
            break;
        top = parent;
    }
    SendOwnMessage(top, SkinCommandMessage, SkinCommandWParam(SKC_ADAPT_CONTROL), 0);
}

// ---------------------------------------------------------------------------
// The scroll-bar kind's hooking.

void HookScrollWndHandler(TacScrollWnd* Handler, HWND Handle, bool Repaint)
{
    (void)Repaint;
    for (TacScrollBar** bar : {&Handler->sBarHorz, &Handler->sBarVert}) {
        *bar = New<TacScrollBar>();
        (*bar)->sw = Handler;
        (*bar)->fScrollFlags = 16;
        (*bar)->nArrowWidth = -1;
        (*bar)->nArrowLength = -1;
        (*bar)->ScrollInfo.cbSize = sizeof(SCROLLINFO);
    }
    Handler->sBarHorz->nBarType = SB_HORZ;
    Handler->sBarVert->nBarType = SB_VERT;
    Handler->fLeftScrollbar = (GetWindowLongPtrW(Handle, GWL_EXSTYLE) & WS_EX_LEFTSCROLLBAR) != 0;
    HookWndHandler(Handler, Handle);
    Handler->ScrollProp = TWindowProp(Handle, ScrollHandlerProp, Handler);
    ForgetOwnProp(ScrollHandlerProp, Handler);
    NoteOwnProp(Handle, ScrollHandlerProp, Handler);
}

void UnhookScrollWndHandler(HWND Handle, bool FreeIt, bool FrameChanged, TacMainWnd*& Handler)
{
    auto* handler = static_cast<TacScrollWnd*>(Handler);
    if (!handler)
        return;
    EndScrollTracking(Handle);
    if (!handler->Destroyed) {
        if (handler->SkinData && handler->SkinData->FOwnerControl) {
            RestoreReplaced(handler, false);
            handler->RestoreStdParams();
            if (IsWindowVisible(Handle))
                RefreshWndFrame(Handle, FrameChanged);
        }
        for (TacScrollBar** bar : {&handler->sBarHorz, &handler->sBarVert})
            if (*bar) {
                (*bar)->sw = nullptr;
                FreeAndNil(*bar);
            }
        if (handler->OwnSkinData && handler->SkinData) {
            handler->SkinData->FOwnerControl = nullptr;
            handler->SkinData->FOwnerObject = nullptr;
            handler->SkinData->FSWHandle = nullptr;
        }
        handler->Destroyed = true;
    }
    if (FreeIt) {
        // The bare window's procedure goes back only while ours is on top;
        // otherwise the chain forwards to it until the window goes.
        if (ChainOf(handler))
            RestoreReplaced(handler, true);
        handler->OldProc = nullptr;
        handler->OldWndProc = nullptr;
        FreeAndNil(Handler);
    }
}

void UpdateScrollWndHandler(TsScrollWndData* SkinData, TacScrollWnd*& Handler)
{
    auto* owner = dynamic_cast<TWinControl*>(SkinData ? SkinData->FOwnerControl : nullptr);
    if (!owner || HasState(owner, csLoading) || HasState(owner, csDestroying) || HasState(owner, csDesigning))
        return;
    if (SkinData->Skinned()) {
        if (acUninitializeFlatSB && owner->HandleAllocated())
            acUninitializeFlatSB(owner->GetHandle());
        if (Handler && Handler->Destroyed)
            FreeAndNil(Handler);
        if (!Handler && owner->HandleAllocated()) {
            auto* handler = new TacScrollWnd();
            TacSkinParams params;
            params.Control = owner;
            handler->Create(owner->GetHandle(), true, params, SkinData->GetSkinManager(), SkinData);
            Handler = handler;
        }
    } else {
        FreeAndNil(Handler);
        if (acInitializeFlatSB && owner->HandleAllocated())
            acInitializeFlatSB(owner->GetHandle());
    }
}

void UpdateEditWndHandler(TsCommonData* SkinData, TacMainWnd*& Handler)
{
    auto* owner = dynamic_cast<TWinControl*>(SkinData ? SkinData->FOwnerControl : nullptr);
    if (!owner || HasState(owner, csLoading) || HasState(owner, csDestroying) || HasState(owner, csDesigning))
        return;
    if (SkinData->Skinned()) {
        if (Handler && Handler->Destroyed)
            FreeAndNil(Handler);
        if (!Handler && owner->HandleAllocated()) {
            TacSkinParams params;
            params.Control = owner;
            Handler = CreateThirdPartyHandler(0, owner->GetHandle(), true, params, SkinData->GetSkinManager(), SkinData);
        }
    } else
        FreeAndNil(Handler);
}

// ---------------------------------------------------------------------------
// Handler selection.


const TacHandlerClass ThirdPartyHandlerClasses[ThirdPartyKindCount] = {
    {L"TacEditWnd", &MakeEditHandler},
    {L"TacButtonWnd", &MakeHandler<TacButtonWnd>},
    {L"TacBitBtnWnd", &MakeHandler<TacBitBtnWnd>},
    {L"TacCheckBoxWnd", &MakeHandler<TacCheckBoxWnd>},
    {L"TacComboBoxWnd", &MakeComboBoxHandler},
    {L"TacGridWnd", &MakeGridHandler},
    {L"TacGroupBoxWnd", &MakeHandler<TacGroupBoxWnd>},
    {L"TacListViewWnd", &MakeListViewHandler},
    {L"TacPanelWnd", &MakeHandler<TacPanelWnd>},
    {L"TacTreeViewWnd", &MakeTreeViewHandler},
    {L"TacWWComboBoxWnd", &MakeWWComboBoxHandler},
    {L"TacGridEhWnd", &MakeGridEhHandler},
    {L"TacVirtualTreeViewWnd", &MakeVirtualTreeHandler},
    {L"TacPageControlWnd", &MakeHandler<TacPageControlWnd>},
    {L"TacTabControlWnd", &MakeHandler<TacTabControlWnd>},
    {L"TacToolBarVCLWnd", &MakeHandler<TacToolBarVCLWnd>},
    {L"TacStatusBarWnd", &MakeStatusBarHandler},
    {L"TacEditWnd", &MakeEditHandler},
    {L"TacScrollBoxWnd", &MakeHandler<TacScrollBoxWnd>},
    {L"TacSpinWnd", &MakeHandler<TacSpinWnd>},
    {L"TacSBWnd", &MakeScrollBarControlHandler},
    {L"TacStaticTextWnd", &MakeHandler<TacStaticTextWnd>},
    {L"TacNativePaint", &MakeHandler<TacNativePaint>},
};

TacMainWnd* CreateThirdPartyHandler(int Index, HWND Handle, bool Repaint, const TacSkinParams& Params,
                                    TsSkinManager* Manager, TsCommonData* SkinData)
{
    if (Index < 0 || Index >= ThirdPartyKindCount || !ThirdPartyHandlerClasses[Index].Factory)
        return nullptr;
    TacMainWnd* handler = ThirdPartyHandlerClasses[Index].Factory();
    handler->Create(Handle, Repaint, Params, Manager, SkinData);
    return handler;
}

int FindThirdPartyKind(TsSkinManager* Manager, const String& ClassName)
{
    if (!Manager)
        return -1;
    for (int i = 0; i < ThirdPartyKindCount; ++i)
        if (TStringList* list = Manager->ThirdLists(i))
            for (int j = 0; j < list->Count(); ++j)
                if (list->Get(j) == ClassName)
                    return i;
    return -1;
}
