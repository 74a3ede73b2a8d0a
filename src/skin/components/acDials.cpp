// The hook, the rules by which a window gets a provider, the providers and
// the control table that picks a handler for each child of a system dialog.
//
// A provider either skins everything it set out to skin or nothing: when a
// child cannot be handled, the handlers made so far are unhooked and freed
// before the provider goes, so no live window keeps a handler of a freed
// provider.
#include "acDials.h"
#include "acHandlerHooks.h"
#include "acSBUtils.h"

#include "MDIForms.h"
#include "PlatformProbe.h"
#include "StdCtrls.h"
#include "TacComboBoxWnd.h"
#include "TacEditWnd.h"
#include "TacListViewWnd.h"
#include "TacMnuWnd.h"
#include "acTabHandlers.h"
#include "acToolBarHandlers.h"
#include "acTrackHandlers.h"
#include "acButtonHandlers.h"
#include "acCheckBoxHandler.h"
#include "acPanelHandlers.h"
#include "acStaticHandlers.h"
#include "sMDISupport.h"
#include "sMessages.h"
#include "ScopeExit.h"
#include "sSkinManager.h"
#include "sThirdParty.h"
#include "sVclUtils.h"
#include "OwnMessages.h"

// A thread hook watches windows being created and activated and passes candidates to
// AttachWindowProvider, which applies the skinning rules. A form gets a provider wrapping a
// TsSkinProvider; a system dialog gets a frame handler, then a handler for each suitable child
// through AddControl, then scroll bars over the frame. ProviderList is the shared register that
// the searches, purges and shut-down work on. acDials_Initialize has to run first, since it sets
// the list and the hook pointers, and acDials_Finalize frees what is left before it drops the
// list.
TacMessageBoxPosition MessageBoxPosition;
// Null before acDials_Initialize and after acDials_Finalize, so users test it first. It points at
// DialogProviders and does not own it. Entries may be null, because a dying provider blanks its
// slot.
std::vector<::TacProvider*>* ProviderList = nullptr;
bool AddSkinHandlerFlag = false;

namespace {

String ClassNameOf(HWND Wnd)
{
    String name;
    GetWndClassName(Wnd, name);
    return name;
}

String LowerClassNameOf(HWND Wnd)
{
    return LowerCase(ClassNameOf(Wnd));
}

bool ApplicationGoing()
{
    return !Application || Application->ComponentState().Contains(csDestroying);
}

void AddToProviderList(::TacProvider* Provider)
{
    if (ProviderList)
        ProviderList->push_back(Provider);
}

// The slot is blanked rather than erased, so a loop or index over the list stays valid when a
// provider dies in the middle of it. PurgeProviders takes the empty slots out later.
void ForgetProvider(::TacProvider* Provider)
{
    if (!ProviderList)
        return;
    for (::TacProvider*& entry : *ProviderList)
        if (entry == Provider)
            entry = nullptr;
}

template <class T>
TacMainWnd* MakeAndHook(HWND Wnd, bool Repaint, const TacSkinParams& Params, TsSkinManager* Manager)
{
    // The handler stays owned until Create has returned, so an exception while hooking frees it.
    // After that the caller must keep it and unhook it.
    TOwned<TacMainWnd> handler(new T());
    handler->Create(Wnd, Repaint, Params, Manager, nullptr);
    return handler.release();
}

TacMainWnd* MakeAndHook(TacHandlerFactory Factory, HWND Wnd, bool Repaint, const TacSkinParams& Params,
                        TsSkinManager* Manager)
{
    TOwned<TacMainWnd> handler(Factory());
    handler->Create(Wnd, Repaint, Params, Manager, nullptr);
    return handler.release();
}

// A native button is refused when the bits of BS_OWNERDRAW (0xB) are all set, since its parent
// paints it. A tbutton is accepted whatever its style. Name must already be in lower case.
bool IsButtonClass(const String& Name, LONG Style)
{
    return (Name == L"button" && (Style & 0xB) != 0xB) || Name == L"tbutton";
}

bool IsContainerClass(const String& Name)
{
    static const wchar_t* const names[] = {L"rebarwindow32", L"msctls_progress32", L"universalsearchband",
                                           L"address band root", L"workerw", L"search box", L"travelband",
                                           L"breadcrumb parent"};
    for (const wchar_t* n : names)
        if (Name == n)
            return true;
    return false;
}

// The scroll bars of a dialog, over its frame handler: whether the dialog's
// background is complex is the frame's to answer (its section's image or
// gradient), not the bars'.
class TacDialogScrollWnd : public TacScrollWnd {
public:
    void acWndProc(TMessage& Message) override
    {
        if (Message.Msg == SkinCommandMessage && HIWORD(Message.WParam) == SKC_QUERY_COMPLEX_BG) {
            // Prev leads to the procedure hooked before this one. That is the frame handler,
            // because InitSkin attaches the frame first and adds the bars last.
            Prev(Message);
            return;
        }
        TacScrollWnd::acWndProc(Message);
    }
};

} // namespace

// ---------------------------------------------------------------------------
// The common controls' handlers.

TacMainWnd* CreateControlHandler(TacControlHandlerKind Kind, HWND Wnd, bool Repaint, const TacSkinParams& Params,
                                 TsSkinManager* Manager)
{
    // The caller fills in the skin section beforehand and owns the result: AddControl keeps it in
    // acSkinnedCtrls, the hook keeps a popup menu's in MenuWndHandlers. An unknown kind gives
    // null.
    switch (Kind) {
    case phTabControl:
        return MakeAndHook<TacTabControlWnd>(Wnd, Repaint, Params, Manager);
    case phListView:
        return MakeAndHook<TacListViewWnd>(Wnd, Repaint, Params, Manager);
    case phSpin: {
        // Its creation sets its own offset first.
        TacMainWnd* handler = MakeAndHook<TacSpinWnd>(Wnd, Repaint, Params, Manager);
        static_cast<TacSpinWnd*>(handler)->lOffset = 2;
        // Create may already have painted with the old offset, so the window is drawn again.
        InvalidateRect(Wnd, nullptr, FALSE);
        return handler;
    }
    case phTrackBar:
        return MakeAndHook<TacTrackWnd>(Wnd, Repaint, Params, Manager);
    case phToolBar:
        return MakeAndHook<TacToolBarWnd>(Wnd, Repaint, Params, Manager);
    case phPopupMenu:
        return MakeAndHook<TacMnuWnd>(Wnd, Repaint, Params, Manager);
    }
    return nullptr;
}

// ---------------------------------------------------------------------------
// The provider.

namespace acDials {

// A form's provider only leaves the list. A dialog's provider unhooks the child handlers before
// the frame handler, because the scroll bars among them sit over the frame on the same window and
// paint from its skin data.
TacProvider::~TacProvider()
{
    if (sp) {
        // The form owns its skin provider.
        ForgetProvider(this);
        return;
    }
    ForgetProvider(this);
    FreeChildHandlers();
    // ListSW is cleared before the unhooking, so code reached through messages meanwhile finds no
    // half-freed frame. A window that is already gone has nothing to unhook, and the handler is
    // just freed.
    if (ListSW) {
        ::TacMainWnd* handler = ListSW;
        ListSW = nullptr;
        if (!handler->Destroyed && IsWindow(handler->CtrlHandle))
            UnhookWndHandler(handler->CtrlHandle, true, false, handler);
        else
            handler->Free();
    }
}

void TacProvider::FreeChildHandlers()
{
    // Last made first: a handler made for a panel's child goes before the panel's.
    while (!acSkinnedCtrls.empty()) {
        // Taken off the list before it is freed, so no nested call can meet the same handler
        // twice.
        TacMainWnd* handler = acSkinnedCtrls.back();
        acSkinnedCtrls.pop_back();
        if (!handler)
            continue;
        if (!handler->Destroyed && IsWindow(handler->CtrlHandle)) {
            // The dialog's own window carries both a frame handler and a scroll handler, so the
            // kind decides which of the two hooks is undone.
            if (handler->IsScrollKind())
                UnhookScrollWndHandler(handler->CtrlHandle, true, false, handler);
            else
                UnhookWndHandler(handler->CtrlHandle, true, false, handler);
        } else
            handler->Free();
    }
}

void TacProvider::InitForm(TCustomForm* Form)
{
    sp = TsSkinProvider::CreateRT(Form, true);
    sp->SetBoolProp(3, false);
    sp->Form = Form;
    if (Form->HandleAllocated())
        CtrlHandle = Form->GetHandle();
    if (PlatformProbe().CompositionEnabled) {
        // Under composition the frame is prepared at once rather than at
        // the first hit test or frame paint.
        if (!sp->Adapter)
            sp->Loaded();
        if (CtrlHandle && IsWindowVisible(CtrlHandle)) {
            // This paints the client area and the children at once. RDW_FRAME is not among the
            // flags, so the frame is asked for separately with WM_NCPAINT.
            RedrawWindow(CtrlHandle, nullptr, nullptr, RDW_INVALIDATE | RDW_ERASE | RDW_ALLCHILDREN | RDW_UPDATENOW);
            SendMessageW(CtrlHandle, WM_NCPAINT, 0, 0);
        }
    } else if (CtrlHandle && IsWindowVisible(CtrlHandle)) {
        // Pending painting is finished first. The whole window with its frame is then only marked,
        // and repainted when its next paint messages are handled.
        UpdateWindow(CtrlHandle);
        RedrawWindow(CtrlHandle, nullptr, nullptr, RDW_INVALIDATE | RDW_ERASE | RDW_ALLCHILDREN | RDW_FRAME);
    }
    sp->FMakeSkinMenu = false;
}

// True means the provider may be kept, not that the window is skinned: with no active skin it
// returns true without a frame handler, and the next PurgeWindowProviders drops such a provider.
// On false everything is unhooked again and the caller frees the provider.
bool TacProvider::InitSkin(HWND aHandle)
{
    CtrlHandle = aHandle;
    acSkinnedCtrls.clear();
    if (ListSW || !DefaultManager || !DefaultManager->GetActive() || !DefaultManager->CommonSkinData.Active)
        return true;
    TacDialogWnd* handler = nullptr;
    AttachDialogHandler(aHandle, handler);
    ListSW = handler;
    if (!handler)
        return false;
    // The back link is set before the children are walked, so the frame handler knows its provider
    // while they are being hooked.
    handler->Provider = this;
    if (!InitHwndControls(aHandle)) {
        // Nothing stays hooked on the live windows.
        FreeChildHandlers();
        ::TacMainWnd* frame = ListSW;
        ListSW = nullptr;
        UnhookScrollWndHandler(aHandle, true, false, frame);
        // The caller still owns the provider here. Its destructor will find no child handlers and
        // no frame, so nothing is unhooked twice.
        ForgetProvider(this);
        return false;
    }
    handler->InitParams();
    AddScrollBars(aHandle, handler);
    // Sent last, when the frame, the children and the bars are all in place, so whatever answers
    // it sees the complete set.
    SendOwnMessage(aHandle, SkinCommandMessage, SkinCommandWParam(SKC_SKIN_LOADED),
                   reinterpret_cast<LPARAM>(handler->SkinManager));
    return true;
}

void TacProvider::AddScrollBars(HWND aHandle, TacDialogWnd* Frame)
{
    // A window that already has a scroll handler keeps it; a second one would paint the same bars
    // again.
    if (GetWndScrollHandler(aHandle))
        return;
    // The dialog's own bars: a scroll handler over the frame handler,
    // painting from the frame's skin state. Kept with the child handlers,
    // after the frame's, so it is unhooked before the frame's.
    TacSkinParams params;
    TOwned<TacScrollWnd> bars(new TacDialogScrollWnd());
    bars->Create(aHandle, true, params, Frame->SkinManager, Frame->SkinData);
    acSkinnedCtrls.push_back(bars.release());
}

// Goes depth first: the descendants of a window are handled before the window itself, so the edit
// inside a combo box comes before the combo box. Windows without WS_CHILD are searched but get no
// handler themselves. The first false ends the whole walk.
bool TacProvider::InitHwndControls(HWND hWnd)
{
    for (HWND child = GetTopWindow(hWnd); child; child = GetWindow(child, GW_HWNDNEXT)) {
        if (!InitHwndControls(child))
            return false;
        if ((GetWindowLongW(child, GWL_STYLE) & WS_CHILD) && !AddControl(child))
            return false;
    }
    return true;
}

// Expects the origin of DC at the client area's top left corner of hWnd, and leaves DC as it found
// it.
void TacProvider::PrintHwndControls(HWND hWnd, HDC DC)
{
    // Each level after its parent, so that nested children (the pages of a
    // property sheet) lie over what holds them; the children are printed
    // here, not by the parent's WM_PRINT.
    for (HWND child = GetTopWindow(hWnd); child; child = GetWindow(child, GW_HWNDNEXT)) {
        // Each child moves the origin, so the state is saved per child and the next sibling starts
        // again from the parent's origin.
        const int saved = SaveDC(DC);
        RECT r;
        GetWindowRect(child, &r);
        // From screen coordinates to the client area of hWnd: a child at 110, 220 in a parent
        // whose client area starts at 100, 200 moves the origin by 10, 20.
        MapWindowPoints(nullptr, hWnd, reinterpret_cast<POINT*>(&r), 2);
        POINT old;
        OffsetViewportOrgEx(DC, r.left, r.top, &old);
        const LONG style = GetWindowLongW(child, GWL_STYLE);
        // A hidden child is skipped together with everything inside it, since the recursion is in
        // this branch too.
        if ((style & WS_CHILD) && (style & WS_VISIBLE)) {
            // The child's handler is told which DC is being printed to before WM_PRINT arrives.
            // The zero sent afterwards takes it back, so no handler keeps a DC that will soon be
            // invalid.
            SendOwnMessage(child, SkinCommandMessage, SkinCommandWParam(SKC_SET_PRINTING),
                           reinterpret_cast<LPARAM>(DC));
            SendMessageW(child, WM_PRINT, reinterpret_cast<WPARAM>(DC),
                         PRF_CHECKVISIBLE | PRF_NONCLIENT | PRF_CLIENT | PRF_ERASEBKGND);
            SendOwnMessage(child, SkinCommandMessage, SkinCommandWParam(SKC_SET_PRINTING), 0);
            // The grandchildren lie in the child's client area.
            RECT outer;
            GetWindowRect(child, &outer);
            POINT client{0, 0};
            ClientToScreen(child, &client);
            // WM_PRINT starts at the window's corner, the grandchildren at the client area's. With
            // the window at 100 and its client area at 102, the origin moves 2 further.
            OffsetViewportOrgEx(DC, client.x - outer.left, client.y - outer.top, nullptr);
            PrintHwndControls(child, DC);
        }
        RestoreDC(DC, saved);
    }
}

// Chooses the handler by class name and style. True also covers a window left alone on purpose, so
// one unknown control does not stop the dialog from being skinned; a null handle gives false.
bool TacProvider::AddControl(HWND aHwnd)
{
    if (!aHwnd)
        return false;
    // A panel's children are reached twice, by the walk and by the panel branch below. This test
    // keeps them from being hooked twice.
    if (HasSkinHandler(aHwnd))
        return true;
    const TFlagGuard adding(AddSkinHandlerFlag);
    const String name = LowerClassNameOf(aHwnd);
    const LONG style = GetWindowLongW(aHwnd, GWL_STYLE);
    const LONG exStyle = GetWindowLongW(aHwnd, GWL_EXSTYLE);
    // The frame's manager comes first, so the children follow the same skin as the dialog around
    // them.
    TsSkinManager* manager = ListSW ? ListSW->SkinManager : DefaultManager;
    // Edits and combo boxes are repainted on hooking only if the frame's cached picture already
    // holds something.
    const bool cacheReady = ListSW && ListSW->SkinData && ListSW->SkinData->FCacheBmp &&
                            !ListSW->SkinData->FCacheBmp->GetEmpty();
    TacSkinParams params;
    // The lambda changes only the section in the shared params, so a Control set earlier by the
    // panel branch reaches Create as well.
    auto make = [&](auto Factory, const wchar_t* Section, bool Repaint = true) -> TacMainWnd* {
        params.SkinSection = Section;
        return MakeAndHook(Factory, aHwnd, Repaint, params, manager);
    };
    TacMainWnd* handler = nullptr;
    bool dlgMode = false;
    if (name == L"static") {
        // SS_ICON (3) passes the first test and SS_BITMAP (0xE) the second. Further down,
        // owner-drawn statics (0xD) and the filled rectangles 5 and 6 are left without a handler.
        const bool iconLike = (style & 3) == 3 || (style & 0xE) == 0xE;
        if (iconLike && (exStyle & WS_EX_STATICEDGE))
            handler = make(&MakeHandler<TacEdgeWnd>, L"EDIT");
        else if (iconLike)
            handler = make(&MakeHandler<TacIconWnd>, L"");
        else if ((style & 0xD) == 0xD || (style & 0x1F) == 5 || (style & 0x1F) == 6)
            handler = nullptr;
        else
            handler = make(&MakeHandler<TacStaticWnd>, L"");
    } else if (name == L"#32770")
        handler = make(&MakeHandler<TacTransPanelWnd>, L"");
    else if (name == L"tpanel" || name == L"tsilentpaintpanel") {
        // Null when the window belongs to no control of this program, which is why each later use
        // tests it.
        TWinControl* control = FindControl(aHwnd);
        params.Control = control;
        const bool silent = name == L"tsilentpaintpanel";
        if (silent && control)
            control->SetTag(999);
        handler = make(&MakePanelHandler, silent ? L"GROUPBOX" : L"TRANSPARENT");
        if (auto* panel = dynamic_cast<TacPanelWnd*>(handler)) {
            if (silent) {
                panel->Panel = dynamic_cast<TCustomPanel*>(control);
                if (control)
                    control->SetText(L"");
                if (panel->SkinData)
                    panel->SkinData->BGChanged = true;
            } else if (control) {
                for (int i = 0; i < control->ControlCount(); ++i) {
                    TControl* child = control->Controls(i);
                    // Labels have no window, so the walk by handles cannot find them. They are
                    // recoloured here and made transparent to let the skinned panel show through.
                    if (auto* label = dynamic_cast<TCustomLabel*>(child)) {
                        label->GetFont()->SetColor(manager ? manager->GetGlobalFontColor() : clWindowText);
                        label->SetTransparent(true);
                    } else if (auto* windowed = dynamic_cast<TWinControl*>(child))
                        if (windowed->HandleAllocated())
                            AddControl(windowed->GetHandle());
                }
                if (manager)
                    control->SetColor(manager->GetGlobalColor());
            }
        }
    } else if (name == L"edit") {
        // A hidden edit gets no handler, and the true returned at the end lets the walk go on.
        if (IsWindowVisible(aHwnd)) {
            handler = make(&MakeEditHandler, L"EDIT", cacheReady);
            dlgMode = true;
        }
    } else if (IsButtonClass(name, style)) {
        const int kind = style & 0xFF;
        if (kind == 2 || kind == 3 || kind == 5 || kind == 4 || kind == 9)
            handler = make(&MakeCheckBoxHandler, L"");
        else if (kind == 7)
            handler = make(&MakeGroupBoxHandler, L"GROUPBOX");
        else if (kind >= 12 && kind <= 15)
            handler = make(&MakeHandler<TacSplitBtnWnd>, L"");
        else
            handler = make(&MakeHandler<TacBtnWnd>, L"");
    } else if (name == L"combobox") {
        handler = make(&MakeComboBoxHandler, L"COMBOBOX", cacheReady);
        dlgMode = true;
    } else if (name == L"combolbox")
        handler = make(&MakeEditHandler, L"COMBOBOX");
    else if (name == L"comboboxex32")
        handler = make(&MakeComboBoxHandler, L"COMBOBOX");
    else if (name == L"scrollbar") {
        // Only a size grip is handled; other scroll bar controls keep their own painting.
        if (style & SBS_SIZEGRIP)
            handler = make(&MakeHandler<TacSizerWnd>, L"");
    } else if (name == L"systabcontrol32") {
        // 0x2000 is TCS_OWNERDRAWFIXED: tabs that their owner draws are left to it.
        if (!(style & 0x2000)) {
            params.SkinSection = L"PAGECONTROL";
            handler = CreateControlHandler(phTabControl, aHwnd, true, params, manager);
        }
    } else if (name == L"syslistview32") {
        params.SkinSection = L"EDIT";
        handler = CreateControlHandler(phListView, aHwnd, true, params, manager);
        dlgMode = true;
    } else if (name == L"msctls_updown32") {
        params.SkinSection = L"SPEEDBUTTON_SMALL";
        handler = CreateControlHandler(phSpin, aHwnd, true, params, manager);
    } else if (name == L"msctls_trackbar32") {
        params.SkinSection = L"TRACKBAR";
        handler = CreateControlHandler(phTrackBar, aHwnd, true, params, manager);
    } else if (name == L"listbox") {
        handler = make(&MakeEditHandler, L"EDIT");
        dlgMode = true;
    } else if (name == L"link window" || name == L"syslink")
        handler = make(&MakeHandler<TacLinkWnd>, L"");
    else if (name == L"toolbarwindow32") {
        // 0x200 is TBSTYLE_WRAPABLE: such a toolbar gets the section of a bar, the others let
        // their parent's background through.
        params.SkinSection = (style & 0x200) ? L"BAR" : L"TRANSPARENT";
        handler = CreateControlHandler(phToolBar, aHwnd, true, params, manager);
    } else if (name == L"shbrowseforfolder")
        handler = make(&MakeHandler<TacTransPanelWnd>, L"");
    else if (IsContainerClass(name)) {
        if (IsWindowVisible(aHwnd))
            handler = make(&MakeHandler<TacContainerWnd>, L"");
    } else if (name == L"directuihwnd") {
        RECT r;
        GetWindowRect(aHwnd, &r);
        // The class name alone does not tell this window from others of its kind, so the height
        // decides: one from 100 to 124 is taken, one from 100 to 125 is not.
        if (r.bottom - r.top == 24)
            handler = make(&MakeHandler<TacSearchWnd>, L"");
    }
    if (!handler)
        return true;
    // From here the provider owns the handler, so if a later step throws, FreeChildHandlers still
    // unhooks it.
    acSkinnedCtrls.push_back(handler);
    if (dlgMode)
        handler->DlgMode = true;
    TPoint pos, size;
    // The handler starts with the window's present position, size and parent instead of waiting
    // for the first move or resize to report them.
    GetWindowGeometry(aHwnd, handler->ParentWnd, handler->WndRect, pos, size, handler->ParentRect);
    handler->WndPos = pos;
    handler->WndSize = TSize{size.x, size.y};
    if (handler->SkinData)
        handler->SkinData->FUpdating = false;
    return true;
}

} // namespace acDials

// ---------------------------------------------------------------------------
// Hook and rules.

TCustomForm* FindFormByHandle(HWND Wnd)
{
    if (!Screen || !Wnd)
        return nullptr;
    for (int i = 0; i < Screen->CustomFormCount(); ++i) {
        TCustomForm* form = Screen->CustomForms(i);
        // HandleAllocated has to be asked before GetHandle, which would create the window of a
        // form that has none yet.
        if (!form || form->ComponentState().Contains(csDestroying) || !form->HandleAllocated())
            continue;
        if (form->GetHandle() == Wnd)
            return form;
        for (int j = 0; j < MDIChildCount(form); ++j) {
            TCustomForm* child = MDIChildren(form, j);
            if (child && child->HandleAllocated() && child->GetHandle() == Wnd)
                return child;
        }
    }
    return nullptr;
}

// Returns null once the application has terminated, even for a window that is still listed. Blank
// slots fail the cast and are passed over.
acDials::TacProvider* FindWindowProvider(HWND Wnd)
{
    if (!ProviderList || (Application && Application->Terminated()))
        return nullptr;
    for (::TacProvider* entry : *ProviderList)
        if (auto* provider = dynamic_cast<acDials::TacProvider*>(entry))
            if (provider->CtrlHandle == Wnd)
                return provider;
    return nullptr;
}

void PurgeProviders(bool (*Live)(::TacProvider* Provider))
{
    if (!ProviderList)
        return;
    // Runs backwards, so an erased entry shifts only those already visited.
    for (std::size_t i = ProviderList->size(); i-- > 0;) {
        // Freeing a provider can shorten the list further. If 3 entries shrink to 1 while index 2
        // is handled, index 1 is skipped here and index 0 is still looked at.
        if (i >= ProviderList->size())
            continue;
        ::TacProvider* provider = (*ProviderList)[i];
        if (provider && Live(provider))
            continue;
        // Erased before it is freed, so neither the destructor nor a nested purge meets a provider
        // that is going.
        ProviderList->erase(ProviderList->begin() + static_cast<std::ptrdiff_t>(i));
        if (provider)
            provider->Free();
    }
}

void PurgeWindowProviders()
{
    // A provider that never got a frame handler counts as dead, as does one whose frame's window
    // has been destroyed.
    PurgeProviders([](::TacProvider* provider) { return provider->ListSW && !provider->ListSW->Destroyed; });
}

int CountVisibleDialogProviders()
{
    // Dead dialogs go first, so they do not use up places under MaxSkinnedDialogs.
    PurgeWindowProviders();
    int count = 0;
    if (ProviderList)
        for (::TacProvider* provider : *ProviderList)
            if (provider && provider->ListSW && IsWindowVisible(provider->ListSW->CtrlHandle))
                ++count;
    return count;
}

void RedrawShownDialogs()
{
    PurgeWindowProviders();
    if (!ProviderList)
        return;
    std::vector<HWND> shown;
    for (::TacProvider* provider : *ProviderList)
        if (provider && provider->ListSW && IsWindowVisible(provider->ListSW->CtrlHandle))
            shown.push_back(provider->ListSW->CtrlHandle);
    // Painting may close a dialog and change the list: the windows are taken first.
    for (HWND wnd : shown)
        if (IsWindow(wnd))
            RedrawWindow(wnd, nullptr, nullptr, RDW_FRAME | RDW_ALLCHILDREN | RDW_ERASE | RDW_INVALIDATE);
}

// Searches all levels below Wnd, not Wnd itself. LowerClassName must be in lower case, or it can
// never match.
bool HasDescendantOfClass(HWND Wnd, const String& LowerClassName)
{
    for (HWND child = GetTopWindow(Wnd); child; child = GetWindow(child, GW_HWNDNEXT))
        if (LowerClassNameOf(child) == LowerClassName || HasDescendantOfClass(child, LowerClassName))
            return true;
    return false;
}

// Brings Handler in line with the manager. Without an active skin it is freed and set to null, and
// flat scroll bars are switched on again where that function is available. With one, a live
// handler is kept and a destroyed one replaced, so repeated calls do not hook the window twice.
void AttachDialogHandler(HWND Wnd, acDials::TacDialogWnd*& Handler)
{
    if (!DefaultManager || !DefaultManager->GetActive()) {
        FreeAndNil(Handler);
        if (acInitializeFlatSB)
            acInitializeFlatSB(Wnd);
        return;
    }
    if (acUninitializeFlatSB)
        acUninitializeFlatSB(Wnd);
    if (Handler && Handler->Destroyed)
        FreeAndNil(Handler);
    if (Handler)
        return;
    TacSkinParams params;
    params.SkinSection = L"DIALOG";
    TOwned<acDials::TacDialogWnd> handler(new acDials::TacDialogWnd());
    handler->Create(Wnd, false, params, DefaultManager, nullptr);
    handler->CtrlHandle = Wnd;
    SetWindowLongW(Wnd, GWL_STYLE, GetWindowLongW(Wnd, GWL_STYLE) & ~0x100);
    Handler = handler.release();
}

// Reaches the direct children only. The parameters are passed on unchanged and the children's
// results are dropped.
void BroadcastToChildWindows(HWND Wnd, TMessage& Message)
{
    for (HWND child = GetTopWindow(Wnd); child; child = GetWindow(child, GW_HWNDNEXT))
        SendOwnMessage(child, Message.Msg, Message.WParam, Message.LParam);
}

// True does not mean that the window is skinned: it is also the answer for forms tagged to be
// skipped, for windows that are no dialogs and for dialogs the event declined.
bool AttachWindowProvider(HWND Wnd)
{
    TsSkinManager* manager = DefaultManager;
    if (!manager || ApplicationGoing() || HasSkinHandler(Wnd))
        return false;
    const String className = ClassNameOf(Wnd);
    const LONG style = GetWindowLongW(Wnd, GWL_STYLE);
    // Popups without a border, such as hint or drop-down windows, are left out. WS_CAPTION
    // includes WS_BORDER, so a dialog with a title bar passes.
    if (((style & WS_POPUP) && !(style & WS_BORDER)) || FindWindowProvider(Wnd))
        return false;
    const TacSkinningRules rules = manager->GetSkinningRules();
    if (TCustomForm* form = FindFormByHandle(Wnd)) {
        if ((form->GetTag() & SkipSkinTag) == SkipSkinTag)
            return true;
        const String formClass = form->ClassName();
        if (IsExcludedFormClass(formClass))
            return false;
        // A message box built as a TMessageForm is a form in code but a dialog to the user, so it
        // follows the rule for dialogs.
        if (!(formClass == L"TMessageForm" ? rules.Contains(srStdDialogs) : rules.Contains(srStdForms)))
            return false;
        // The form is the owner and frees this provider with itself. FreeDialogSkinning relies on
        // that owner to leave it alone.
        auto* provider = New<acDials::TacProvider>(form);
        AddToProviderList(provider);
        provider->InitForm(form);
        // The children of an MDI parent skinned now were made before it:
        // nothing else would give them a provider (they are child windows).
        for (int i = 0; i < MDIChildCount(form); ++i) {
            TCustomForm* child = MDIChildren(form, i);
            // A child whose window does not exist yet is still given a provider; only one already
            // hooked is passed over.
            if (!child || (child->HandleAllocated() && HasSkinHandler(child->GetHandle())))
                continue;
            auto* childProvider = New<acDials::TacProvider>(child);
            AddToProviderList(childProvider);
            childProvider->InitForm(child);
        }
        return true;
    }
    // For a popup window GetParent returns the owner, so an owned dialog ends here as well as a
    // child window.
    if ((className != L"#32770" && className != L"NativeHWNDHost") || GetParent(Wnd))
        return true;
    if (!rules.Contains(srStdDialogs))
        return false;
    // Past the limit a dialog is still taken if it holds a toolbar at some depth.
    if (CountVisibleDialogProviders() >= MaxSkinnedDialogs && !HasDescendantOfClass(Wnd, L"toolbarwindow32"))
        return false;
    // Starts as true, so an event handler that leaves it untouched lets the dialog be skinned.
    bool allow = true;
    if (manager->OnSysDlgInit) {
        TacSysDlgData data;
        data.WindowHandle = Wnd;
        manager->OnSysDlgInit(data, allow);
    }
    if (!allow)
        return true;
    // Owned here until it is listed: if InitSkin returns false or throws, the provider is
    // destroyed and its destructor unhooks what was already hooked.
    TOwned<acDials::TacProvider> provider(New<acDials::TacProvider>(nullptr));
    provider->CtrlHandle = Wnd;
    if (!provider->InitSkin(Wnd))
        return true;
    AddToProviderList(provider.release());
    return true;
}

LRESULT CALLBACK DialogHookProc(int Code, WPARAM wParam, LPARAM lParam)
{
    // The next hook is called first and its answer returned whatever happens below, so this hook
    // never blocks a window itself. Exceptions are caught because they must not pass through the
    // system's callback.
    const LRESULT result = CallNextHookEx(nullptr, Code, wParam, lParam);
    try {
        if (ApplicationGoing())
            return result;
        HWND wnd = reinterpret_cast<HWND>(wParam);
        if (Code == HCBT_ACTIVATE)
            AttachWindowProvider(wnd);
        else if (Code == HCBT_CREATEWND && wnd) {
            const auto* create = reinterpret_cast<const CBT_CREATEWNDW*>(lParam);
            const CREATESTRUCTW* cs = create ? create->lpcs : nullptr;
            if (!cs)
                return result;
            const auto atom = reinterpret_cast<uintptr_t>(cs->lpszClass);
            // lpszClass is either a string pointer or a class atom, and an atom fits in 16 bits.
            // It must not be read as text before this test.
            if (atom <= 0xFFFF) {
                // 0x8002 is 32770, the system's dialog class; 0x8000 below is 32768, the class of
                // popup menus.
                if (atom == 0x8002)
                    AttachWindowProvider(wnd);
                else if (atom == 0x8000 && PlatformProbe().WindowsMajor > 5 && DefaultManager &&
                         DefaultManager->GetSkinnedPopups() && !HasSkinHandler(wnd)) {
                    TacSkinParams params;
                    params.SkinSection = L"MAINMENU";
                    if (TacMainWnd* handler = CreateControlHandler(phPopupMenu, wnd, true, params, DefaultManager))
                        MenuWndHandlers.push_back(handler);
                }
            } else if (ClassNameOf(wnd) != L"TPUtilWindow" && cs->dwExStyle != 0 && cs->style != 0 && !cs->hwndParent &&
                       !GetParent(wnd)) {
                TCustomForm* mainForm = Application->GetMainForm();
                // If the main form exists but has no handle yet, the window being created may be
                // its own, so it is left alone. With no main form, or with another window as the
                // main form's, it is attached.
                if (!mainForm || (mainForm->HandleAllocated() && mainForm->GetHandle() != wnd))
                    AttachWindowProvider(wnd);
            }
        }
    } catch (...) {
        // A window that cannot be skinned stays as it is.
    }
    return result;
}

// ---------------------------------------------------------------------------

namespace {

// What the default manager's hook removal frees: the popup windows'
// handlers and every provider (a form's provider belongs to its form).
void FreeDialogSkinning()
{
    FreeMenuWndHandlers();
    if (!ProviderList)
        return;
    std::vector<::TacProvider*> providers;
    // The shared list is emptied before anything is freed, so the destructors find no entries
    // there and this loop cannot be disturbed by them. Providers with an owner leave the list but
    // live on with their form.
    providers.swap(*ProviderList);
    for (::TacProvider* provider : providers)
        if (provider && !provider->GetOwner())
            provider->Free();
}

// A window the MDI client's handler saw made by WM_MDICREATE.
void AttachMDICreated(HWND Wnd)
{
    AttachWindowProvider(Wnd);
}

} // namespace

// Until these pointers are set, the code that installs the hook has nothing to call here. The
// cleanup is registered with the hook procedure so that removing the hook can also free what it
// made.
void acDials_Initialize()
{
    ProviderList = &DialogProviders;
    AttachFormProviderProc = &AttachWindowProvider;
    AttachWindowProviderProc = &AttachMDICreated;
    ThreadWindowHookProc = &DialogHookProc;
    ThreadWindowHookCleanup = &FreeDialogSkinning;
}

void acDials_Finalize()
{
    // Cleared only if it still points here, so a function installed by someone else in the
    // meantime stays.
    if (AttachFormProviderProc == &AttachWindowProvider)
        AttachFormProviderProc = nullptr;
    if (AttachWindowProviderProc == &AttachMDICreated)
        AttachWindowProviderProc = nullptr;
    ThreadWindowHookProc = nullptr;
    ThreadWindowHookCleanup = nullptr;
    if (!ProviderList)
        return;
    // Has to come before the list pointer is cleared, since FreeDialogSkinning frees no providers
    // when it is null.
    FreeDialogSkinning();
    ProviderList = nullptr;
}
