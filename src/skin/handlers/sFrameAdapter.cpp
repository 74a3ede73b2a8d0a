// The adapter's window method runs in two stages: the first answers the
// library's commands that apply whether the frame is skinned or not, the
// second paints and forwards while the frame is skinned.
#include "sFrameAdapter.h"
#include <algorithm>
#include <optional>
#include "GdiHandles.h"
#include "Menus.h"
#include "sCommonData.h"
#include "sConst.h"
#include "sFormAnimations.h"
#include "sGraphUtils.h"
#include "sSkinManager.h"
#include "sSkinSection.h"
#include "sStyleSimply.h"
#include "sVclUtils.h"
#include "sWindowHelpers.h"

namespace {

constexpr UINT RedrawAll = RDW_INVALIDATE | RDW_ERASE | RDW_ALLCHILDREN | RDW_UPDATENOW | RDW_FRAME;   // 0x585
constexpr UINT FrameChangeFlags = 0x737;

// Asks HandleAllocated before GetHandle, because in the VCL reading the handle of a control
// without a window creates the window. A null frame gives a null handle too.
HWND HandleOf(TCustomFrame* Frame)
{
    return Frame && Frame->HandleAllocated() ? Frame->GetHandle() : nullptr;
}

// A null component counts as having no state, so callers can test Frame without checking it first.
bool HasState(const TComponent* Component, TComponentStateItem Item)
{
    return Component && Component->ComponentState().Contains(Item);
}

// Works on a copy, so whatever the children write into the message, its result included, does not
// reach the caller, who goes on to handle the same message.
void Broadcast(TCustomFrame* Frame, TMessage& Message)
{
    TMessage copy = Message;
    BroadcastToChildren(Frame, copy);
}

} // namespace

// Moves each colour byte of Section towards Parent by Transparency/256 of their difference. With a
// section byte of 200, a parent byte of 100 and a transparency of 50, -5000 >> 8 is -20 and the
// byte becomes 180; with the two bytes swapped, 5000 >> 8 is 19 and the result is 119.
TColor MixFrameColor(TColor Section, TColor Parent, int Transparency)
{
    const Cardinal s = static_cast<Cardinal>(Section), p = static_cast<Cardinal>(Parent);
    // The top byte is taken from the parent unmixed; the loop fills in the three low bytes.
    Cardinal result = p & 0xFF000000u;
    for (int shift : {0, 8, 16}) {
        const int sc = static_cast<int>((s >> shift) & 0xFF), pc = static_cast<int>((p >> shift) & 0xFF);
        // An arithmetic shift: a darker parent pulls the channel down.
        const int mixed = std::clamp(sc + (((pc - sc) * Transparency) >> 8), 0, 255);
        result |= static_cast<Cardinal>(mixed) << shift;
    }
    return static_cast<TColor>(result);
}

TsFrameAdapter::TsFrameAdapter(TComponent* AOwner) : TComponent(AOwner)
{
    FCommonData.reset(New<TsScrollWndData>(this, true));
    FCommonData->COC = 226;
    // Thrown from the constructor: the skin state is freed with the members
    // and the owner's list loses the adapter with the base.
    Frame = dynamic_cast<TCustomFrame*>(AOwner);
    if (!Frame)
        throw Exception(StrFrameAdapterNotOnFrame);
    FCommonData->FOwnerControl = Frame;
    // A frame that already counts as skinned keeps its window method. OldWndProc then stays empty,
    // which CallOld and the destructor both test for.
    if (!IsControlSkinned(Frame, false)) {
        OldWndProc = Frame->WindowProc;
        // The lambda holds a bare pointer to the adapter, so the destructor has to put the old
        // method back before the adapter's memory goes.
        Frame->WindowProc = [this](TMessage& Message) { NewWndProc(Message); };
    }
    FCommonData->InitCommonProp();
}

// Takes things down in the reverse order of use: the scroll handler first, then the window method,
// and the skin state last, since messages may still reach the adapter while the first two steps
// run.
TsFrameAdapter::~TsFrameAdapter()
{
    if (ListSW) {
        TacMainWnd* handler = ListSW;
        // Cleared before the unhooking, so a message handled during the call finds no handler to
        // update.
        ListSW = nullptr;
        UnhookScrollWndHandler(handler->CtrlHandle, true, false, handler);
    }
    if (Frame && OldWndProc)
        Frame->WindowProc = OldWndProc;
    Frame = nullptr;
    FCommonData.reset();
}

bool TsFrameAdapter::IsDesigning() const
{
    return HasState(this, csDesigning);
}

// Finishes an adapter made in code and then sends the frame the skin-loaded command, which arrives
// in NewWndProc like one sent by the manager. At design time, or without a frame, only the
// inherited part runs.
void TsFrameAdapter::AfterConstruction()
{
    TComponent::AfterConstruction();
    if (!Frame || IsDesigning())
        return;
    // Made at run time: no streaming will finish the skin state.
    if (!HasState(this, csLoading) && !HasState(Frame, csLoading))
        FCommonData->Loaded(false);
    FCommonData->InitCommonProp();
    // The manager's pointer travels in LParam because NewWndProc acts on this command only when it
    // matches the adapter's own manager.
    if (TsSkinManager* manager = FCommonData->GetSkinManager())
        Frame->Perform(SkinCommandMessage, SkinCommandWParam(SKC_SKIN_LOADED), reinterpret_cast<LPARAM>(manager));
}

// Reaches only popup menus owned directly by the frame, and does nothing while no hook procedure
// is installed or the manager leaves popups unskinned. Manager and Frame must not be null.
void TsFrameAdapter::HookPopupMenus(TsSkinManager* Manager, bool Active)
{
    if (!HookPopupMenuProc || !Manager->GetSkinnedPopups())
        return;
    for (int i = 0; i < Frame->ComponentCount(); ++i)
        if (auto* menu = dynamic_cast<TPopupMenu*>(Frame->Components(i)))
            HookPopupMenuProc(Manager, menu, Active);
}

// Completes streaming. The loading mark is cleared in any case; the rest needs a manager and a
// window that already has a skin handler, since the check must not create the window itself.
void TsFrameAdapter::Loaded()
{
    TComponent::Loaded();
    if (FCommonData)
        FCommonData->Loading = false;
    TsSkinManager* manager = FCommonData ? FCommonData->GetSkinManager() : nullptr;
    if (!Frame || !Frame->HandleAllocated() || !HasSkinHandler(Frame->GetHandle()) || !manager)
        return;
    // The section indexes are refreshed before Skinned() is asked further down.
    FCommonData->UpdateIndexes(true);
    if (manager->CommonSkinData.Active) {
        TWinControl* parent = Frame->GetParent();
        // On this design-time host the parent takes the skin's global colour; otherwise the menus
        // are hooked and third-party children may get adapters.
        if (IsDesigning() && parent && parent->ClassName() == L"TWinControlForm") {
            const Integer global = manager->ConstData.IndexGLobalInfo;
            if (manager->IsValidSkinIndex(global))
                parent->SetColor(manager->gd[static_cast<size_t>(global)].Props[0].Color);
        } else {
            HookPopupMenus(manager, true);
            if (FCommonData->Skinned() && manager->GetSkinningRules().Contains(srThirdParty))
                RequestControlAdapter(Frame);
        }
    }
    FCommonData->InitCommonProp();
}

// Does nothing when the constructor left the frame's window method in place, as there is no saved
// method to call.
void TsFrameAdapter::CallOld(TMessage& Message)
{
    if (OldWndProc)
        OldWndProc(Message);
}

void TsFrameAdapter::NewWndProc(TMessage& Message)
{
    // Without the skin state or the frame there is nothing to skin, so the message goes straight
    // to the saved method.
    if (!FCommonData || !Frame) {
        CallOld(Message);
        return;
    }
    TsSkinManager* manager = FCommonData->GetSkinManager();
    // Noted here, ahead of the skinned stage, so a size change while unskinned also marks the
    // cached background as stale.
    if (Message.Msg == WM_SIZE)
        FCommonData->BGChanged = true;
    if (Message.Msg != SkinCommandMessage) {
        SkinnedWndProc(Message);
        return;
    }
    // Commands about loading, removing or repainting a skin count only when they name this
    // adapter's manager. One from another manager breaks out of the switch and goes to
    // SkinnedWndProc. When own is true, manager is not null.
    const bool own = manager && Message.LParam == reinterpret_cast<LPARAM>(manager);
    switch (Message.WParamHi()) {
    case SKC_SKIN_LOADED:
        if (!own)
            break;
        // The children get the command before the frame handles it; for removal and repainting the
        // frame goes first.
        Broadcast(Frame, Message);
        HandleSkinMessage(Message, FCommonData.get(), HandleOf(Frame));
        // The common handling looks the section up by its name; a frame
        // without one names it itself.
        if (FCommonData->FSkinSection.empty())
            FCommonData->UpdateIndexes(true);
        if (IsDesigning()) {
            const Integer global = manager->ConstData.IndexGLobalInfo;
            if (Frame->GetParent() && manager->IsValidSkinIndex(global)) {
                Frame->GetParent()->SetColor(manager->gd[static_cast<size_t>(global)].Props[0].Color);
                Frame->GetParent()->GetFont()->SetColor(manager->gd[static_cast<size_t>(global)].Props[0].FontColor.Color);
            }
        } else
            HookPopupMenus(manager, manager->GetActive());
        return;
    case SKC_SKIN_REMOVED:
        if (!own)
            break;
        // The scroll handler is taken off before the common handling of the removal runs.
        if (ListSW) {
            TacMainWnd* handler = ListSW;
            ListSW = nullptr;
            UnhookScrollWndHandler(handler->CtrlHandle, true, false, handler);
        }
        HandleSkinMessage(Message, FCommonData.get(), HandleOf(Frame));
        // At design time the parent was given skin colours on loading, so it gets the system
        // colours back here.
        if (IsDesigning()) {
            if (TWinControl* parent = Frame->GetParent()) {
                parent->SetColor(clBtnFace);
                parent->GetFont()->SetColor(clWindowText);
            }
        } else if (!(Application && Application->Terminated()) && Frame->HandleAllocated()) {
            const HWND wnd = Frame->GetHandle();
            // Replaces the manager's brush that the repaint command put into the window class. The
            // setting belongs to the class, so other windows of that class are affected as well.
            // The system owns the brush from GetSysColorBrush, and it must not be deleted.
            SetClassLongPtrW(wnd, GCLP_HBRBACKGROUND, reinterpret_cast<LONG_PTR>(GetSysColorBrush(COLOR_BTNFACE)));
            SetWindowPos(wnd, nullptr, 0, 0, 0, 0, FrameChangeFlags);
            if (IsWindowVisible(wnd)) {
                RedrawWindow(wnd, nullptr, nullptr, RedrawAll);
                // Messages already waiting are handled here, before the children hear of the
                // removal.
                if (Application)
                    Application->ProcessMessages();
            }
        }
        Broadcast(Frame, Message);
        return;
    case SKC_RELOAD_DATA:
        Broadcast(Frame, Message);
        return;
    case SKC_REPAINT_SKIN:
        if (!own)
            break;
        HandleSkinMessage(Message, FCommonData.get(), HandleOf(Frame));
        FCommonData->UpdateIndexes(true);
        // A low word of 1 limits the repaint to the frame itself; with another value the children
        // receive the command too.
        if (Message.WParamLo() != 1)
            Broadcast(Frame, Message);
        if (IsDesigning()) {
            const Integer global = manager->ConstData.IndexGLobalInfo;
            if (Frame->GetParent() && manager->IsValidSkinIndex(global))
                Frame->GetParent()->SetColor(manager->gd[static_cast<size_t>(global)].Props[0].Color);
        } else if (Frame->HandleAllocated()) {
            RedrawWindow(Frame->GetHandle(), nullptr, nullptr, RedrawAll);
            // The call works on a local variable, and whatever it leaves there becomes the new
            // ListSW.
            TacScrollWnd* handler = ListSW;
            UpdateScrollWndHandler(FCommonData.get(), handler);
            ListSW = handler;
            SetClassLongPtrW(Frame->GetHandle(), GCLP_HBRBACKGROUND,
                             reinterpret_cast<LONG_PTR>(manager->Brushes[0].Get()));
        }
        return;
    case SKC_QUERY_HANDLED:
        Message.Result = 1;
        return;
    // Answers the index plus one, so index 4 gives 5 and an index of -1 gives 0, the same as the
    // answer without a manager. A named section is looked up afresh; an unnamed one answers with
    // the transparent section.
    case SKC_QUERY_SKIN_INDEX:
        if (!FCommonData->FSkinSection.empty()) {
            FCommonData->UpdateIndexes(true);
            Message.Result = FCommonData->SkinIndex + 1;
        } else if (manager)
            Message.Result = manager->ConstData.Sections[ssTransparent] + 1;
        else
            Message.Result = 0;
        return;
    case SKC_FILL_SKIN_INDEX:
        // The index goes into the second integer of the caller's record; when no usable record
        // comes back, nothing is written.
        if (auto* record = LibraryArgument<Integer>(Message, Frame))
            record[1] = FCommonData->SkinIndex;
        return;
    case SKC_QUERY_SKIN_DATA:
        Message.Result = reinterpret_cast<LRESULT>(FCommonData.get());
        return;
    // Unskinned, the frame's own colour is the answer. Skinned, the command goes on to the second
    // stage, where QueryColor works it out.
    case SKC_QUERY_COLOR:
        if (!FCommonData->Skinned()) {
            Message.Result = static_cast<LRESULT>(Frame->GetColor());
            return;
        }
        break;
    case SKC_BUILD_CACHE:
        // A failed build leaves FUpdating set, so a later SKC_UPDATE_FINISHED does not return at
        // its first test and can try again.
        if (!FCommonData->CheckUpdating(false) && !PrepareCache())
            FCommonData->FUpdating = true;
        return;
    case SKC_REDRAW_OFF:
        if (QueryControlCommand(Frame, SKC_QUERY_COMPLEX_BG) != 0 || FCommonData->RepaintIfMoved())
            Frame->Perform(WM_SETREDRAW, 0, 0);
        break;
    case SKC_REDRAW_ON:
        // The same condition as for switching off, so the two commands pair up. WM_SETREDRAW does
        // not repaint what was missed in between, hence the explicit redraw.
        if (QueryControlCommand(Frame, SKC_QUERY_COMPLEX_BG) != 0 || FCommonData->RepaintIfMoved()) {
            Frame->Perform(WM_SETREDRAW, 1, 0);
            if (Frame->HandleAllocated())
                RedrawWindow(Frame->GetHandle(), nullptr, nullptr, RedrawAll);
        }
        break;
    default:
        break;
    }
    SkinnedWndProc(Message);
}

// Picks the colour by the section's transparency: 0 gives the section's colour, 100 or more the
// parent's, and values between mix the two. The parent is asked with the same command, so nested
// skinned frames resolve the colour up the chain.
LRESULT TsFrameAdapter::QueryColor()
{
    TsSkinManager* manager = FCommonData->GetSkinManager();
    if (!manager || !manager->IsValidSkinIndex(FCommonData->SkinIndex))
        return static_cast<LRESULT>(Frame->GetColor());
    const TsGenState& normal = manager->gd[static_cast<size_t>(FCommonData->SkinIndex)].Props[0];
    const TColor s = normal.Color;
    const int t = normal.Transparency;
    if (t == 0)
        return static_cast<LRESULT>(s);
    TWinControl* parent = Frame->GetParent();
    // Uses parent without a check, so both callers test it first.
    auto parentAnswer = [&]() {
        return static_cast<TColor>(parent->Perform(SkinCommandMessage, SkinCommandWParam(SKC_QUERY_COLOR), 0));
    };
    if (t >= 100) {
        if (!parent)
            return static_cast<LRESULT>(ColorToRGB(Frame->GetColor()));
        const TColor answer = parentAnswer();
        // clFuchsia serves as a marker for no usable answer, and the parent's own colour is taken
        // instead.
        return static_cast<LRESULT>(answer == clFuchsia ? parent->GetColor() : answer);
    }
    const TColor p = parent ? parentAnswer() : static_cast<TColor>(ColorToRGB(Frame->GetColor()));
    return static_cast<LRESULT>(MixFrameColor(s, p, t));
}

void TsFrameAdapter::SkinnedWndProc(TMessage& Message)
{
    TsSkinManager* manager = FCommonData->GetSkinManager();
    const bool going = HasState(this, csDestroying) || HasState(Frame, csDestroying);
    if (going || !FCommonData->Skinned(false) || !manager || !manager->CommonSkinData.Active) {
        // The frame may be shown while a skin is active but before it counts as skinned. Its
        // indexes are then looked up again and the children are told of the skin, so they can
        // catch up.
        if (manager && manager->CommonSkinData.Active && !going &&
            (Message.Msg == CM_VISIBLECHANGED || Message.Msg == CM_SHOWINGCHANGED) && Frame->HandleAllocated()) {
            FCommonData->UpdateIndexes(true);
            TMessage loaded{SkinCommandMessage, SkinCommandWParam(SKC_SKIN_LOADED),
                            reinterpret_cast<LPARAM>(manager), 0};
            BroadcastToChildren(Frame, loaded);
        }
        // Unskinned, the frame's own method answers everything, the
        // library's commands included.
        CallOld(Message);
        return;
    }
    const bool designing = IsDesigning();
    switch (Message.Msg) {
    case WM_CREATE:
    case WM_NCCREATE:
        CallOld(Message);
        if (Frame->HandleAllocated())
            FCommonData->InitCommonProp();
        return;
    case WM_MOVE:
    case WM_SIZE:
    case WM_WINDOWPOSCHANGED:
        // The mark is only ever added to here; it stays until PrepareCache succeeds. A move counts
        // only when the frame's look depends on its position.
        FCommonData->BGChanged = FCommonData->BGChanged || Message.Msg == WM_SIZE || FCommonData->RepaintIfMoved();
        if (FCommonData->BGChanged) {
            TMessage invalid{SkinCommandMessage, 0x110001, 0, 0};
            Frame->Broadcast(invalid);
            // A plain WM_MOVE leaves the frame's own window valid; a size or position change
            // invalidates it.
            if (Message.Msg != WM_MOVE && Frame->HandleAllocated())
                InvalidateRect(Frame->GetHandle(), nullptr, TRUE);
        }
        CallOld(Message);
        return;
    case WM_PAINT:
        if (designing || !Frame->GetParent() || going) {
            CallOld(Message);
            return;
        }
        AC_WMPaint(reinterpret_cast<HDC>(Message.WParam));
        Message.Result = 0;
        return;
    case WM_ERASEBKGND:
        if (designing || !Frame->Showing()) {
            CallOld(Message);
            return;
        }
        if (AnimationRunning)
            return;
        // With a stale background nothing is drawn here; the following WM_PAINT rebuilds the cache
        // and paints it. The result of 1 still tells Windows the erasing is done, so it does not
        // fill with the class brush.
        if (!FCommonData->GetUpdating() && !FCommonData->BGChanged)
            AC_WMEraseBKGnd(reinterpret_cast<HDC>(Message.WParam));
        Message.Result = 1;
        return;
    // Answered without calling the frame's method, so the default non-client drawing does not run
    // over the skin.
    case WM_NCPAINT:
        if (designing) {
            CallOld(Message);
            return;
        }
        Message.Result = 0;
        return;
    case WM_HSCROLL:
    case WM_VSCROLL:
        // The frame scrolls first, so the skinned bars are updated from the new position.
        CallOld(Message);
        if (ListSW)
            ListSW->UpdateScrollBars(true);
        return;
    case WM_PARENTNOTIFY: {
        const Word event = Message.WParamLo();
        // Child windows coming and going can change the scroll range, so the bars are updated
        // after the frame's method has run. Notifications during loading or creation are only
        // forwarded.
        if ((event == WM_CREATE || event == WM_DESTROY) && !HasState(this, csLoading) &&
            !Frame->ControlState.Contains(csCreating)) {
            if (event == WM_CREATE && manager->GetSkinningRules().Contains(srThirdParty))
                RequestControlAdapter(Frame);
            CallOld(Message);
            if (ListSW)
                ListSW->UpdateScrollBars(false);
            return;
        }
        CallOld(Message);
        return;
    }
    case WM_PRINT:
        // Drops a mark left by a postponed build before printing. The output goes to the caller's
        // DC, background first and scroll bars over it.
        FCommonData->FUpdating = false;
        if (IsControlReady(Frame)) {
            const HDC dc = reinterpret_cast<HDC>(Message.WParam);
            AC_WMEraseBKGnd(dc);
            if (ListSW)
                ListSW->PaintScrollBars(Frame->GetHandle(), -1, dc);
            if (Frame->OnResize)
                Frame->OnResize(Frame);
        }
        return;
    case CM_VISIBLECHANGED:
        FCommonData->BGChanged = true;
        CallOld(Message);
        // Carries the manager in LParam so that NewWndProc accepts it as its own and repaints the
        // frame.
        Frame->Perform(SkinCommandMessage, SkinCommandWParam(SKC_REPAINT_SKIN), reinterpret_cast<LPARAM>(manager));
        return;
    case CM_MOUSEENTER:
        if (designing)
            return;
        CallOld(Message);
        if (DefaultManager && Frame->HandleAllocated())
            DefaultManager->SetActiveControl(Frame->GetHandle());
        return;
    case CM_SHOWINGCHANGED: {
        CallOld(Message);
        TacScrollWnd* handler = ListSW;
        UpdateScrollWndHandler(FCommonData.get(), handler);
        ListSW = handler;
        if (manager->GetSkinningRules().Contains(srThirdParty))
            RequestControlAdapter(Frame);
        if (Frame->GetVisible()) {
            FCommonData->FUpdating = false;
            Frame->Repaint();
        }
        return;
    }
    default:
        break;
    }
    if (Message.Msg != SkinCommandMessage) {
        CallOld(Message);
        return;
    }
    switch (Message.WParamHi()) {
    case SKC_UPDATE_FINISHED: {
        // Only an update that was put off needs finishing. If the frame is still being recreated,
        // aligned or updated, the command ends without clearing the mark.
        if (!FCommonData->FUpdating)
            return;
        if (Frame->ControlState.Contains(csRecreating) || Frame->ControlState.Contains(csAligning) ||
            FCommonData->CheckUpdating(true))
            return;
        // Remembered beforehand because PrepareCache clears BGChanged when it succeeds, and
        // OnResize below depends on the earlier value.
        const bool changed = FCommonData->BGChanged;
        if (changed)
            PrepareCache();
        if (Frame->HandleAllocated())
            RedrawWindow(Frame->GetHandle(), nullptr, nullptr, RedrawAll);
        if (changed && Frame->OnResize)
            Frame->OnResize(Frame);
        RefreshChildControls(Frame);
        return;
    }
    case SKC_SET_UPDATING:
        FCommonData->FUpdating = Message.WParamLo() == 1;
        // Goes through Controls, which includes graphic controls without a window, so these get
        // the command as well.
        for (int i = 0; i < Frame->ControlCount(); ++i)
            Frame->Controls(i)->Perform(Message.Msg, Message.WParam, Message.LParam);
        return;
    case SKC_QUERY_COMPLEX_BG:
        if (manager->IsValidSkinIndex(FCommonData->SkinIndex)) {
            const TsGenState& normal = manager->gd[static_cast<size_t>(FCommonData->SkinIndex)].Props[0];
            // The sum is compared first, then the or applies: an image share of 30 with no
            // gradient gives 1, while with both at 0 the answer rests on RepaintIfMoved.
            Message.Result = normal.ImagePercent + normal.GradientPercent > 0 || FCommonData->RepaintIfMoved() ? 1 : 0;
        } else
            Message.Result = 0;
        return;
    case SKC_QUERY_COLOR:
        Message.Result = QueryColor();
        return;
    default:
        // An exception from the common handling ends here and does not reach whoever sent the
        // command; the message is not passed on to the frame's method either.
        try {
            HandleSkinCommand(Message, FCommonData.get(), HandleOf(Frame));
        } catch (...) {
        }
        return;
    }
}

// TPaintDC is needed even though the drawing uses another DC: beginning and ending the paint
// validates the update region, and without that Windows would keep sending WM_PAINT. Locals are
// destroyed in reverse order, so the DC's state is restored before an own DC is released and the
// paint ends.
void TsFrameAdapter::AC_WMPaint(HDC DC)
{
    TPaintDC paint(Frame->GetHandle());
    std::optional<TWindowDC> own;
    if (!DC)
        own.emplace(Frame->GetHandle());
    const HDC dc = DC ? DC : own->Get();
    const TSavedDC saved(dc);
    if (!FCommonData->CheckUpdating(false))
        AC_WMEraseBKGnd(dc);
}

// Paints the frame's background in one of two ways: from the cache, or, for a borderless, fully
// transparent section without outer effects, directly from the parent's background. Graphic
// controls go on top in both cases.
void TsFrameAdapter::AC_WMEraseBKGnd(HDC DC)
{
    // While an animation runs, only the DC set aside for printing may be painted.
    if (!DC || (AnimationRunning && DC != FCommonData->PrintDC))
        return;
    const TSavedDC saved(DC);
    if (FCommonData->CheckUpdating(false))
        return;
    TsSkinManager* manager = FCommonData->GetSkinManager();
    if (!manager || !manager->IsValidSkinIndex(FCommonData->SkinIndex))
        return;
    const TsGenState& normal = manager->gd[static_cast<size_t>(FCommonData->SkinIndex)].Props[0];
    const TRect frameRect(0, 0, Frame->GetWidth(), Frame->GetHeight());
    if (FCommonData->BorderIndex >= 0 || normal.Transparency != 100 || FCommonData->OuterEffectsAllowed()) {
        // Reads HalfVisible as the previous pass left it, before it is set anew below.
        bool rebuild = FCommonData->BGChanged || FCommonData->HalfVisible;
        RECT clip{};
        if (GetClipBox(DC, &clip) == ERROR)
            return;
        // Notes for the next pass that this one covered only part of the frame. For a frame of 200
        // by 100, a clip box of 200 by 60 sets it, provided the look depends on the position and
        // there is a parent; the next pass then rebuilds the cache.
        FCommonData->HalfVisible = FCommonData->RepaintIfMoved() && Frame->GetParent() &&
                                   (clip.right - clip.left != Frame->GetWidth() ||
                                    clip.bottom - clip.top != Frame->GetHeight());
        if (rebuild && !PrepareCache())
            return;
        PaintCacheExceptChildren(Frame, FCommonData.get(), frameRect, 0, 0, true, DC, frameRect);
    } else {
        TacBGRequest request;
        if (TWinControl* parent = Frame->GetParent())
            GetControlBGInfo(request, parent, false);
        if (request.BgKind == bgImage && request.Bmp) {
            // The frame's place in the parent's image: a Left of 10 with an offset of 5 starts
            // copying at x = 15.
            const int x = Frame->GetLeft() + request.Offset.x, y = Frame->GetTop() + request.Offset.y;
            BitBlt(DC, 0, 0, Frame->GetWidth(), Frame->GetHeight(), request.Bmp->GetCanvas()->GetHandle(), x, y,
                   SRCCOPY);
            // The same piece is kept in the cache bitmap, so the cache matches what is on screen
            // although PrepareCache did not run.
            FCommonData->EnsureCacheBmp();
            TBitmap* cache = FCommonData->FCacheBmp;
            cache->SetPixelFormat(pf32bit);
            cache->SetSize(Frame->GetWidth(), Frame->GetHeight());
            BitBlt(cache->GetCanvas()->GetHandle(), 0, 0, Frame->GetWidth(), Frame->GetHeight(),
                   request.Bmp->GetCanvas()->GetHandle(), x, y, SRCCOPY);
        } else {
            // Excluding the child controls narrows the clip region. This inner save undoes that at
            // the end of the block, before the graphic controls are drawn.
            const TSavedDC fill(DC);
            ExcludeControlsFromClip(DC, Frame, 0, 0);
            PaintSolidRect(DC, frameRect, FCommonData->BackgroundColor(0, nullptr));
        }
    }
    // Graphic controls have no window of their own, so the frame draws them, after the background
    // that would otherwise cover them.
    PaintGraphicControlsToDC(DC, Frame, TPoint(0, 0), true);
    RefreshChildControls(Frame);
}

// Rebuilds the cached picture from the parent's background and the frame's section. Returns false
// when there is no parent or its background is not ready; FUpdating is then set and BGChanged
// keeps its value, so the build can be repeated later.
bool TsFrameAdapter::PrepareCache()
{
    FCommonData->UpdateIndexes(true);
    TacBGRequest request;
    if (!Frame->GetParent())
        request.BgKind = bgNotReady;
    else
        GetControlBGInfo(request, Frame->GetParent(), false);
    if (request.BgKind == bgNotReady) {
        FCommonData->FUpdating = true;
        return false;
    }
    FCommonData->EnsureCacheBmp();
    TBitmap* cache = FCommonData->FCacheBmp;
    cache->SetPixelFormat(pf32bit);
    cache->SetSize(Frame->GetWidth(), Frame->GetHeight());
    cache->GetCanvas()->GetFont()->Assign(Frame->GetFont());
    // The frame's position in its parent is passed along so that the parent's background lines up
    // behind the skin.
    PaintControlSkin(FCommonData.get(), BGInfoToCacheInfo(request), 0, TRect(0, 0, Frame->GetWidth(), Frame->GetHeight()),
                     TPoint(Frame->GetLeft(), Frame->GetTop()), cache, true);
    FCommonData->PaintOuterEffects(Frame, TPoint(0, 0));
    // Cleared only after everything is painted, as AC_WMEraseBKGnd reuses the cache once this is
    // false.
    FCommonData->BGChanged = false;
    return true;
}
