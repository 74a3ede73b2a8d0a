// The common answers of a skinned window to the library command and to the
// shared window messages, its hover glow and its outer effect.
//
// The command message is a private number: only the library's own
// deliveries reach a window (OwnMessages.h), and a command whose lParam is
// an address is followed only while the library itself sends it on this
// thread; anything else, lParam 0 included, does nothing.
#include "sCommonData.h"
#include "Forms.h"
#include "PlatformProbe.h"
#include "StdCtrls.h"
#include "acLibraryGlobals.h"
#include "acProviderServices.h"
#include "sAlphaGraph.h"
#include "sGraphUtils.h"
#include "sSkinImage.h"
#include "sSkinManager.h"
#include "sSkinProvider.h"
#include "sVclUtils.h"
#include "sWindowHelpers.h"
#include "OwnMessages.h"
#include <uxtheme.h>
#include <algorithm>

namespace {

// A null component counts as not having the state, so callers may pass a failed cast or an absent
// manager.
bool HasState(const TComponent* Component, TComponentStateItem Item)
{
    return Component && Component->ComponentState().Contains(Item);
}

// The zero position and size passed along with these flags are ignored. SWP_FRAMECHANGED makes
// Windows work out the non-client area again although nothing moves, and SWP_NOSENDCHANGING keeps
// WM_WINDOWPOSCHANGING from being sent for it.
constexpr UINT FrameChangeFlags = SWP_NOSIZE | SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE | SWP_FRAMECHANGED |
                                  SWP_NOOWNERZORDER | SWP_NOSENDCHANGING;

// Null both for a state without an owner control and for an owner that has no window of its own,
// such as a label, so callers must test the result.
TWinControl* WinOwner(const TsCommonData& Data)
{
    return dynamic_cast<TWinControl*>(Data.FOwnerControl);
}

// HandleAllocated is asked first because GetHandle would create the window when there is none yet,
// and a mere repaint must not do that.
HWND WinOwnerHandle(const TsCommonData& Data)
{
    TWinControl* w = WinOwner(Data);
    return w && w->HandleAllocated() ? w->GetHandle() : nullptr;
}

// A bitmap object of size 0 x 0 is as empty as a missing one, since EmptyCache shrinks the bitmap
// and keeps the object.
bool CacheEmpty(const TsCommonData& Data)
{
    return !Data.FCacheBmp || Data.FCacheBmp->GetWidth() == 0 || Data.FCacheBmp->GetHeight() == 0;
}

// The object stays alive, so pointers to the bitmap remain valid while its pixels are given up.
void EmptyCache(TsCommonData& Data)
{
    if (Data.FCacheBmp)
        Data.FCacheBmp->SetSize(0, 0);
}

// Reads the section by index without a check, so it may be called only after Skinned(false) has
// answered true. When the normal and the hot state both have transparency 100, the section's own
// colours never show, and the focus and hover code has nothing to switch.
bool BothFullyTransparent(const TsCommonData& Data)
{
    const TsGeneralData& section = Data.GetSkinManager()->gd[Data.SkinIndex];
    return section.Props[0].Transparency == 100 && section.Props[1].Transparency == 100;
}

// Writes the state's colours into the owner (each only when it differs);
// true when anything changed.
bool WriteStateColors(TsCommonData& Data, int State)
{
    TControl* owner = Data.FOwnerControl;
    const TsGenState& props = Data.GetSkinManager()->gd[Data.SkinIndex].Props[State];
    bool changed = false;
    // A colour or font the owner chose for itself is left alone, and an equal value is not written
    // again, so the result tells whether a repaint is worth it.
    if (!Data.FCustomColor && owner->GetColor() != props.Color) {
        owner->SetColor(props.Color);
        changed = true;
    }
    if (!Data.FCustomFont && owner->GetFont()->GetColor() != props.FontColor.Color) {
        // The bit is up just while the font colour is being set, so code that runs from inside
        // SetColor can tell this change from one made elsewhere.
        Data.CtrlSkinState |= 0x2000;
        owner->GetFont()->SetColor(props.FontColor.Color);
        Data.CtrlSkinState &= ~0x2000u;
        changed = true;
    }
    return changed;
}

// A GlowID of 0 or more stands for a glow that is shown. The effect procedure is a replaceable
// pointer and may be null, in which case nothing happens.
void HideGlow(TsCommonData& Data, bool Animate)
{
    if (Data.GlowID >= 0 && HideGlowEffectProc)
        HideGlowEffectProc(Data.GlowID, Animate);
}

// Perform also reaches graphic controls, which have no window to send to. The low word 1 asks each
// windowed child to invalidate itself, and a child that finds it has moved passes the command on
// to its own children.
void SendParentMovedToChildren(TWinControl* Owner)
{
    for (int i = 0; i < Owner->ControlCount(); ++i) {
        TControl* child = Owner->Controls(i);
        if (!HasState(child, csDestroying))
            child->Perform(SkinCommandMessage, SkinCommandWParam(SKC_PARENT_MOVED, 1), 0);
    }
}

// Finds the colour seen behind the owner. An opaque section answers its own colour, a fully
// transparent one hands the question to the parent, and the values between mix the two. A skinned
// parent is asked with the same command, so the question can climb through several levels until
// one is opaque.
LRESULT QueryColor(TsCommonData& Data)
{
    TControl* owner = Data.FOwnerControl;
    // Without a valid section there is no entry to read below, so the control's plain colour is
    // the answer.
    if (!Data.Skinned(false))
        return ColorToRGB(owner->GetColor());
    const TsGenState& normal = Data.GetSkinManager()->gd[Data.SkinIndex].Props[0];
    const TColor s = normal.Color;
    const Integer t = normal.Transparency;
    TWinControl* parent = owner->GetParent();
    if (t <= 0)
        return s;
    if (t >= 100) {
        if (!parent)
            return ColorToRGB(owner->GetColor());
        if (parent->HandleAllocated() && HasSkinHandler(parent->GetHandle()))
            return SendWndMessage(parent->GetHandle(), SkinCommandMessage, SkinCommandWParam(SKC_QUERY_COLOR), 0);
        return parent->GetColor();
    }
    // A system colour index answered by an unskinned parent is turned into
    // its colour before the channels are mixed.
    // A parent that does not answer the command gives its own colour.
    Cardinal p;
    if (parent && parent->HandleAllocated() && HasSkinHandler(parent->GetHandle()))
        p = static_cast<Cardinal>(ColorToRGB(static_cast<TColor>(
            SendWndMessage(parent->GetHandle(), SkinCommandMessage, SkinCommandWParam(SKC_QUERY_COLOR), 0))));
    else if (parent)
        p = static_cast<Cardinal>(ColorToRGB(parent->GetColor()));
    else
        p = static_cast<Cardinal>(ColorToRGB(owner->GetColor()));
    // The percentage becomes a weight out of 256 for the parent's share. With t = 50, w is 127; a
    // section channel of 200 over a parent channel of 100 gives (200 * 256 - 100 * 127) >> 8 =
    // 150. Here t lies between 1 and 99, so w runs from 2 to 252.
    const int w = t * 255 / 100;
    const auto sc = static_cast<Cardinal>(s);
    // The top byte is carried over from the parent's colour; the loop fills the three colour bytes
    // below it.
    Cardinal result = p & 0xFF000000u;
    for (int shift = 0; shift <= 16; shift += 8) {
        const int sv = static_cast<int>((sc >> shift) & 0xFF);
        const int pv = static_cast<int>((p >> shift) & 0xFF);
        result |= static_cast<Cardinal>(((sv * 256 + (pv - sv) * w) >> 8) & 0xFF) << shift;
    }
    return static_cast<LRESULT>(result);
}

// The argument of the library's own send to this state's window or control.
template <class T>
T* FromLibrary(const TMessage& Message, const TsCommonData& Data, HWND Receiver)
{
    return Receiver ? LibraryArgument<T>(Message, Receiver) : LibraryArgument<T>(Message, Data.FOwnerControl);
}

// Answers which section paints a given state. Where this state shows its parent, the question
// moves up the parent chain, by control if there is an owner control and by window handle
// otherwise. An argument that is not the library's own leaves the message untouched.
void StateSectionQuery(TMessage& Message, TsCommonData& Data, HWND Receiver)
{
    auto* request = Data.Skinned(false) ? FromLibrary<TacStateSectionRequest>(Message, Data, Receiver) : nullptr;
    if (!request)
        return;
    if (Data.ShowsParentAt(request->State)) {
        // The own index is stored before the parent is asked, so the request holds a usable index
        // even when there is neither an owner control nor a window to go up from.
        request->SkinIndex = Data.SkinIndex;
        if (Data.FOwnerControl)
            Message.Result = QueryParentSkinIndex(Data.FOwnerControl->GetParent(), *request);
        else if (Data.FSWHandle)
            Message.Result = QueryWndParentSkinIndex(GetParent(Data.FSWHandle), *request);
        return;
    }
    request->SkinIndex = Data.SkinIndex;
    Message.Result = 1;
}

// Brings the state and its owner back to the unskinned look. The two indexes become -1, which also
// keeps a second SKC_SKIN_REMOVED from running this again, and FUpdating stays set until a later
// command such as SKC_REPAINT_SKIN clears it.
void SkinRemoved(TsCommonData& Data)
{
    Data.StopAnimation();
    // A manager that is being destroyed will soon be a dangling pointer, so it is dropped here; a
    // living one is kept for the next skin.
    if (TsSkinManager* manager = Data.GetSkinManager(); manager && HasState(manager, csDestroying))
        Data.FSkinManager = nullptr;
    Data.BorderIndex = -1;
    Data.SkinIndex = -1;
    Data.FUpdating = true;
    EmptyCache(Data);
    TWinControl* winOwner = WinOwner(Data);
    if (!winOwner)
        return;
    // The background brush belongs to the window class, so this changes it for each window of that
    // class and not just for this one.
    if (winOwner->HandleAllocated())
        SetClassLongPtrW(winOwner->GetHandle(), GCLP_HBRBACKGROUND,
                         reinterpret_cast<LONG_PTR>(GetSysColorBrush(COLOR_BTNFACE)));
    // Edits use the window colours instead of the button face ones. They return early because the
    // label pass below is meant for containers.
    if (dynamic_cast<TCustomEdit*>(winOwner)) {
        if (!Data.FCustomColor)
            winOwner->SetColor(clWindow);
        if (!Data.FCustomFont)
            winOwner->GetFont()->SetColor(clWindowText);
        if (winOwner->HandleAllocated())
            RedrawWindow(winOwner->GetHandle(), nullptr, nullptr, RDW_INVALIDATE | RDW_NOERASE | RDW_FRAME);
        return;
    }
    // Covers the direct children alone; labels deeper down are reached when their own parent
    // handles the removal.
    for (int i = 0; i < winOwner->ControlCount(); ++i)
        if (auto* label = dynamic_cast<TLabel*>(winOwner->Controls(i)))
            label->GetFont()->SetColor(clWindowText);
}

// Answers 1 while the owner's cache can't be used yet and 0 when a child may draw from it. The
// tests go from cheap to costly: the updating flag, a custom colour that needs no cache, the cache
// itself, and last its size.
void QueryUpdating(TMessage& Message, TsCommonData& Data)
{
    if (Data.CheckUpdating(false)) {
        Message.Result = 1;
        return;
    }
    if (Data.FCustomColor) {
        Message.Result = 0;
        return;
    }
    TWinControl* winOwner = WinOwner(Data);
    if (!winOwner) {
        Message.Result = 0;
        return;
    }
    // The owner is asked to build its cache on the spot. The common answer to SKC_BUILD_CACHE
    // merely clears BGChanged, so the result stays 1 unless the owner's own handling has filled
    // the bitmap.
    if (CacheEmpty(Data) || Data.BGChanged) {
        if (winOwner->HandleAllocated())
            SendWndCommand(winOwner->GetHandle(), SKC_BUILD_CACHE, 0);
        Message.Result = CacheEmpty(Data) ? 1 : 0;
        return;
    }
    // A cache of another size than the control was built before a resize and counts as not ready.
    Message.Result = Data.FCacheBmp->GetWidth() != winOwner->GetWidth() ||
                             Data.FCacheBmp->GetHeight() != winOwner->GetHeight()
                         ? 1
                         : 0;
}

} // namespace

// ---------------------------------------------------------------------------
bool HandleSkinCommand(TMessage& Message, TsCommonData* SkinData, HWND Receiver)
{
    // True tells the caller that the message is finished, and a null state or a foreign message
    // ends here in the same way. False is returned for SKC_SET_SCALE and for commands not listed
    // below.
    if (!SkinData || Message.Msg != SkinCommandMessage)
        return true;
    TsCommonData& data = *SkinData;
    // The command travels in the high word and a small flag in the low one:
    // SkinCommandWParam(SKC_PARENT_MOVED, 1) arrives as that command with low = 1.
    const int command = HIWORD(Message.WParam);
    const Word low = LOWORD(Message.WParam);
    TsSkinManager* manager = data.GetSkinManager();
    // The lParam is compared with the manager's address and not followed, so a broadcast by
    // another manager leaves this state alone.
    const bool fromManager = Message.LParam == reinterpret_cast<LPARAM>(manager);
    TWinControl* winOwner = WinOwner(data);

    switch (command) {
    case SKC_SKIN_LOADED:
        if (fromManager) {
            data.StopAnimation();
            data.ResolveSkinSection();
            // FindSectionIndex gets the address of a copy, so the name it reads stays the same
            // even if FSkinSection changes during the call.
            const String name = data.FSkinSection;
            data.FindSectionIndex(&name, 0);
            EmptyCache(data);
        }
        return true;
    case SKC_SKIN_REMOVED:
        // SkinIndex is already -1 after the first removal, so a repeated command does no more
        // work.
        if (fromManager && data.SkinIndex >= 0)
            SkinRemoved(data);
        return true;
    case SKC_REPAINT_SKIN:
        if (fromManager) {
            data.StopAnimation();
            data.BGChanged = true;
            // Updating ends before the colours are written and the frame is recalculated, so
            // repaints caused by those steps find the state ready.
            data.FUpdating = false;
            data.UpdateControlColors(true);
            if (HWND wnd = WinOwnerHandle(data); wnd && IsFrameRepaintKind(data.COC))
                SetWindowPos(wnd, nullptr, 0, 0, 0, 0, FrameChangeFlags);
        }
        return true;
    case SKC_UPDATE_FINISHED:
        if (data.FUpdating && winOwner) {
            // If CheckUpdating still reports an update, the redraw is left out, but the children
            // are refreshed in either case.
            if (!data.CheckUpdating(true) && winOwner->HandleAllocated())
                RedrawWindow(winOwner->GetHandle(), nullptr, nullptr,
                             RDW_INVALIDATE | RDW_ERASE | RDW_FRAME | RDW_ALLCHILDREN | RDW_UPDATENOW);
            RefreshChildControls(winOwner);
        }
        return true;
    case SKC_QUERY_HANDLED:
        Message.Result = 1;
        return true;
    case SKC_SET_UPDATING:
        data.FUpdating = low == 1;
        return true;
    case SKC_QUERY_UPDATING:
        QueryUpdating(Message, data);
        return true;
    case SKC_QUERY_HALF_VISIBLE:
        Message.Result = data.HalfVisible ? 1 : 0;
        return true;
    case SKC_SECTION_CHANGED:
        // Just the own section name is put in capitals, so the sender must pass its name in
        // capitals for the two to match.
        if (const auto* section = FromLibrary<const wchar_t>(Message, data, Receiver);
            section && AnsiUpperCase(data.FSkinSection) == String(section))
            data.Invalidate(false);
        return true;
    case SKC_SET_SECTION:
        if (const auto* section = FromLibrary<const wchar_t>(Message, data, Receiver)) {
            data.SetSkinSection(section);
            Message.Result = 1;
        } else {
            Message.Result = 0;
        }
        return true;
    case SKC_RELOAD_DATA:
        data.StopAnimation();
        return true;
    case SKC_BG_INVALID:
        data.BGChanged = true;
        return true;
    case SKC_REPAINT:
        data.Invalidate(false);
        return true;
    case SKC_QUERY_COMPLEX_BG:
        Message.Result = data.ChildRepaintNeeded() ? 1 : 0;
        return true;
    case SKC_PARENT_MOVED: {
        // The result is combined with the old mark, so a background that was already invalid stays
        // so even if the control hasn't moved.
        const bool moved = data.RepaintIfMoved();
        data.BGChanged = data.BGChanged || moved;
        data.StopAnimation();
        if (winOwner) {
            if (low == 1 && winOwner->HandleAllocated())
                RedrawWindow(winOwner->GetHandle(), nullptr, nullptr,
                             RDW_INVALIDATE | RDW_NOINTERNALPAINT | RDW_NOERASE | RDW_ALLCHILDREN);
            // The command goes further down only from a control that has moved, which ends the
            // walk at the first level where nothing changed.
            if (moved)
                SendParentMovedToChildren(winOwner);
        }
        return true;
    }
    case SKC_QUERY_COLOR:
        if (data.FOwnerControl)
            Message.Result = QueryColor(data);
        return true;
    case SKC_SET_HALF_VISIBLE:
        data.HalfVisible = true;
        return true;
    case SKC_BUILD_CACHE:
        data.BGChanged = false;
        return true;
    case SKC_FILL_SKIN_INDEX:
        // The argument is an array of integers and the answer goes into its second element, so the
        // sender must supply at least two.
        if (auto* record = FromLibrary<Integer>(Message, data, Receiver))
            record[1] = data.SkinIndex;
        else
            Message.Result = 0;
        return true;
    case SKC_DROP_CACHES:
        // A state without a cache bitmap ends the walk here. Otherwise the windowed children drop
        // their caches first, each passing the command on in the same way, and then this one is
        // emptied and marked for rebuilding.
        if (data.FCacheBmp) {
            if (winOwner)
                for (int i = 0; i < winOwner->ControlCount(); ++i)
                    if (auto* child = dynamic_cast<TWinControl*>(winOwner->Controls(i)); child && child->HandleAllocated())
                        SendWndCommand(child->GetHandle(), SKC_DROP_CACHES, 0);
            EmptyCache(data);
            data.BGChanged = true;
        }
        return true;
    case SKC_QUERY_BACKGROUND:
        if (auto* request = FromLibrary<TacBGRequest>(Message, data, Receiver)) {
            // State 1, the hot look, applies to a focused control or to one under the mouse,
            // except that hover does not count for kinds that never glow.
            const int state = data.FFocused || (data.FMouseAbove && !IsNoGlowKind(data.COC)) ? 1 : 0;
            data.AnswerBGRequest(*request, state, data.OwnerHandle());
        } else {
            Message.Result = 0;
        }
        return true;
    case SKC_FONTS_CHANGED:
        if (fromManager) {
            data.BGChanged = true;
            TControl* c = data.FOwnerControl;
            // For a form's own state the owner object is its skin provider, so the font goes to
            // the provider's form rather than to FOwnerControl.
            if (auto* provider = dynamic_cast<TsSkinProvider*>(data.FOwnerObject))
                c = provider->Form;
            if (c && manager) {
                manager->UpdateFontName(c);
                // The same message is forwarded, lParam included, so each child again checks that
                // it comes from its own manager.
                if (auto* w = dynamic_cast<TWinControl*>(c))
                    BroadcastToChildren(w, Message);
            }
        }
        return true;
    case SKC_QUERY_SKIN_DATA:
        // The caller gets the live state, not a copy. Ownership stays here, so the pointer must
        // not be kept beyond the life of the owner.
        Message.Result = reinterpret_cast<LRESULT>(&data);
        return true;
    case SKC_SET_PRINTING:
        // The lParam is a device context that is stored but not owned. Bit 0x200 is set exactly
        // while PrintDC is not null, and the sender ends printing by sending 0.
        if (Message.LParam)
            data.CtrlSkinState |= 0x200;
        else
            data.CtrlSkinState &= ~0x200u;
        data.PrintDC = reinterpret_cast<HDC>(Message.LParam);
        return true;
    case SKC_PAINT_OUTER_EFFECT:
        if (const auto* request = FromLibrary<const TacBGRequest>(Message, data, Receiver))
            data.PaintOuterEffect(*request, low);
        else
            Message.Result = 0;
        return true;
    case SKC_SCROLLBARS_CHANGED:
        if (winOwner) {
            if (winOwner->HandleAllocated())
                SetWindowPos(winOwner->GetHandle(), nullptr, 0, 0, 0, 0, FrameChangeFlags);
            BroadcastToChildren(winOwner, Message);
        }
        return true;
    case SKC_QUERY_APPLICATION:
        Message.Result = reinterpret_cast<LRESULT>(Application);
        return true;
    case SKC_QUERY_STATE_SECTION:
        StateSectionQuery(Message, data, Receiver);
        return true;
    case SKC_SET_SCALE:
        // The scale is stored and passed to the children, yet the answer is false, so a caller
        // that stops at true still carries on with the message.
        data.ScalePercent = static_cast<Integer>(Message.LParam);
        if (winOwner)
            BroadcastToChildren(winOwner, Message);
        return false;
    case SKC_QUERY_SCALE:
        Message.Result = data.ScalePercent;
        return true;
    case SKC_QUERY_BOUNDS:
        if (auto* bounds = FromLibrary<RECT>(Message, data, Receiver))
            *bounds = data.FOwnerControl ? data.FOwnerControl->GetBoundsRect() : RECT{};
        else
            Message.Result = 0;
        return true;
    default:
        return false;
    }
}

// ---------------------------------------------------------------------------
namespace {

// Asked on both gaining and losing focus, so that a control outside the tab order doesn't take the
// focus look.
bool CanTakeFocusHere(const TsCommonData& Data)
{
    TWinControl* w = WinOwner(Data);
    return w && w->CanFocus() && w->GetTabStop();
}

// Marks the control as focused and, for edits, switches to the hot colours. The states count is
// tested because Props[1] is read, and the frame is repainted even if no colour differed, since
// the border can change on its own.
void SetFocusColors(TsCommonData& Data)
{
    if (!Data.Skinned(false) || !CanTakeFocusHere(Data) || BothFullyTransparent(Data))
        return;
    Data.BGChanged = true;
    Data.FFocused = true;
    const TsGeneralData& section = Data.GetSkinManager()->gd[Data.SkinIndex];
    HWND wnd = WinOwnerHandle(Data);
    if (IsEditKind(Data.COC) && section.States > 1) {
        if (WriteStateColors(Data, 1) && wnd)
            RedrawWindow(wnd, nullptr, nullptr, RDW_INVALIDATE | RDW_ERASE | RDW_FRAME | RDW_ALLCHILDREN | RDW_UPDATENOW);
        if (wnd)
            SendWndMessage(wnd, WM_NCPAINT, 0, 0);
    }
}

// Back to the normal colours once neither focus nor hover holds the hot ones.
void RestoreNormalColors(TsCommonData& Data, bool Invalidate)
{
    // The caller must clear FFocused or FMouseAbove first, because GetHotState decides whether the
    // other one still holds the hot colours. An edit that loses focus under the mouse therefore
    // keeps them until the mouse leaves.
    bool changed = false;
    if (IsEditKind(Data.COC) && Data.GetHotState() == 0 && !BothFullyTransparent(Data))
        changed = WriteStateColors(Data, 0);
    HWND wnd = WinOwnerHandle(Data);
    if (Data.FOwnerControl->GetVisible() && IsEditKind(Data.COC) && wnd) {
        Data.BGChanged = true;
        // Losing the mouse invalidates and lets the paint come later; losing the focus repaints at
        // once.
        if (changed) {
            if (Invalidate)
                InvalidateRect(wnd, nullptr, TRUE);
            else
                RedrawWindow(wnd, nullptr, nullptr,
                             RDW_INVALIDATE | RDW_ERASE | RDW_FRAME | RDW_ALLCHILDREN | RDW_UPDATENOW);
        }
        SendWndMessage(wnd, WM_NCPAINT, 0, 0);
    }
}

// FMouseAbove guards against repeated enter messages: while it is set, a second one does nothing.
void MouseEnter(TsCommonData& Data)
{
    if (!Data.Skinned(false) || Data.FMouseAbove)
        return;
    TsSkinManager* manager = Data.GetSkinManager();
    TWinControl* winOwner = WinOwner(Data);
    HWND wnd = WinOwnerHandle(Data);
    if (!HasState(manager, csDesigning) && !manager->Options.NoMouseHover && !BothFullyTransparent(Data) &&
        winOwner && !HasState(winOwner, csDesigning)) {
        // The flag must be set before UpdateGlow is called, because UpdateGlow takes a cleared
        // flag as the order to hide the glow.
        if (!IsNoHoverKind(Data.COC))
            Data.FMouseAbove = true;
        if (DefaultManager && wnd)
            DefaultManager->SetActiveControl(wnd);
        // With animation allowed the glow starts invisible at 0 and the fade raises it; without it
        // the glow appears at full strength, 255.
        if (!IsNoGlowKind(Data.COC) && !IsOwnGlowKind(Data.COC))
            Data.UpdateGlow(false, wnd, -1, true, manager->Effects()->AllowAnimation ? 0 : 255);
        const TsGeneralData& section = manager->gd[Data.SkinIndex];
        // Only edits take the hot colours, and the leave gives back only theirs.
        if (IsEditKind(Data.COC) && HoverEditColors && section.States > 1) {
            Data.BGChanged = true;
            if (WriteStateColors(Data, 1) && wnd)
                InvalidateRect(wnd, nullptr, TRUE);
            if (wnd)
                SendWndMessage(wnd, WM_NCPAINT, 0, 0);
        }
        return;
    }
    // Reached at design time, with hovering switched off, or for a section that is fully
    // transparent. The active control and the hover flag are still kept up to date, but no glow or
    // colour follows.
    if (DefaultManager && wnd)
        DefaultManager->SetActiveControl(wnd);
    if (!IsNoHoverKind(Data.COC))
        Data.FMouseAbove = true;
}

void MouseLeave(TsCommonData& Data)
{
    if (!Data.Skinned(false) || !Data.FOwnerControl)
        return;
    TsSkinManager* manager = Data.GetSkinManager();
    // A leave that arrives while the mouse is still inside, as when it passes onto a child, must
    // not end the hover look.
    if (manager->Options.NoMouseHover || HasState(manager, csDesigning) || Data.IsMouseInside())
        return;
    if (!IsNoHoverKind(Data.COC))
        Data.FMouseAbove = false;
    if (!IsNoGlowKind(Data.COC) && !IsOwnGlowKind(Data.COC))
        HideGlow(Data, true);
    RestoreNormalColors(Data, true);
}

} // namespace

// Stays null until a menu module installs its handler; WM_CONTEXTMENU tests it before the call.
THookPopupMenu HookPopupMenuProc = nullptr;

bool HandleSkinMessage(TMessage& Message, TsCommonData* SkinData, HWND Receiver)
{
    // Most messages return false so that the normal handling still runs after the state has been
    // brought up to date. Besides the library command, just WM_UPDATEUISTATE on a skinned window
    // and a WM_PRINT painted here return true.
    if (!SkinData)
        return false;
    TsCommonData& data = *SkinData;
    TWinControl* winOwner = WinOwner(data);
    switch (Message.Msg) {
    case SkinCommandMessage:
        return HandleSkinCommand(Message, SkinData, Receiver);
    case WM_CREATE:
    case WM_NCCREATE:
        data.InitCommonProp();
        return false;
    case WM_MOVE:
        if (data.Skinned(false)) {
            // The parent's cache also holds the outer effect drawn around this control, so it has
            // to be rebuilt when the control moves away.
            if (data.OuterEffectsAllowed())
                data.RebuildParentCache();
            if (data.RepaintIfMoved()) {
                data.BGChanged = true;
                if (data.FOwnerControl)
                    data.FOwnerControl->Perform(SkinCommandMessage, SkinCommandWParam(SKC_PARENT_MOVED, 1), 0);
            }
            // The glow was placed at a screen position, so it is removed at once instead of fading
            // at the old place.
            HideGlow(data, false);
        }
        return false;
    case WM_SIZE:
        if (data.Skinned(false)) {
            data.BGChanged = true;
            if (data.OuterEffectsAllowed())
                data.RebuildParentCache();
            if (data.BGNeedsRepaintOnSize()) {
                if (winOwner)
                    SendParentMovedToChildren(winOwner);
                // The two bits say that the width or the height was about to change and were
                // raised in WM_WINDOWPOSCHANGING. They are cleared once the children have been
                // told, so they don't count for the next resize.
                data.CtrlSkinState &= ~(0x8000u | 0x10000u);
            }
            // While an animation runs, the glow is left for the animation to deal with.
            if (!data.IsAnimating())
                HideGlow(data, false);
        }
        return false;
    case WM_WINDOWPOSCHANGING: {
        RECT r{};
        HWND wnd = data.OwnerHandle();
        // This message comes before the change, so GetWindowRect still gives the old size to
        // compare with. A 200 x 50 window asked to become 200 x 80 raises 0x10000 alone.
        if (wnd && Message.LParam && GetWindowRect(wnd, &r)) {
            const auto* pos = reinterpret_cast<const WINDOWPOS*>(Message.LParam);
            // With SWP_NOSIZE the cx and cy fields carry no meaning and must not be compared.
            if (!(pos->flags & SWP_NOSIZE)) {
                if (pos->cx != r.right - r.left)
                    data.CtrlSkinState |= 0x8000;
                if (pos->cy != r.bottom - r.top)
                    data.CtrlSkinState |= 0x10000;
            }
        }
        return false;
    }
    case WM_SETFOCUS:
        SetFocusColors(data);
        return false;
    case WM_KILLFOCUS:
        if (data.Skinned(false) && CanTakeFocusHere(data) && !BothFullyTransparent(data)) {
            data.BGChanged = true;
            // Cleared before the colours are restored, since RestoreNormalColors looks at the
            // remaining hot state.
            data.FFocused = false;
            RestoreNormalColors(data, false);
        }
        return false;
    case WM_SHOWWINDOW:
        data.StopAnimation();
        return false;
    case WM_FONTCHANGE:
    case CM_ENABLEDCHANGED:
        // Hover and focus are forgotten because a disabled control gets no leave message that
        // would clear them later.
        data.FMouseAbove = false;
        data.FFocused = false;
        data.BGChanged = true;
        if (data.FOwnerControl && !data.FOwnerControl->GetEnabled())
            HideGlow(data, false);
        return false;
    case WM_CONTEXTMENU:
        // The menu is skinned before the class library pops it up.
        if (TPopupMenu* menu = data.FOwnerControl ? data.FOwnerControl->GetPopupMenu() : nullptr)
            if (TsSkinManager* manager = data.GetSkinManager(); manager && HookPopupMenuProc)
                HookPopupMenuProc(manager, menu, manager->GetActive());
        return false;
    case WM_UPDATEUISTATE:
        // A skinned window draws its own focus and accelerator cues, so the message stops here. An
        // unskinned one has its theme set back to the default instead.
        if (data.Skinned(false))
            return true;
        if (PlatformProbe().ThemeActive && winOwner && winOwner->HandleAllocated())
            SetWindowTheme(winOwner->GetHandle(), nullptr, nullptr);
        return false;
    case WM_PARENTNOTIFY:
        // Windows reports a newly created child this way, which is the moment to ask for adapters
        // for controls added at run time.
        if (winOwner && LOWORD(Message.WParam) == WM_CREATE)
            RequestControlAdapter(winOwner);
        return false;
    case WM_PRINT:
        if (!data.Skinned(false) && Message.WParam && winOwner && winOwner->HandleAllocated()) {
            // A sunken client edge is two pixels wide, so the graphic controls are shifted by that
            // much to land in the client area.
            const bool edge = GetWindowLongW(winOwner->GetHandle(), GWL_EXSTYLE) & WS_EX_CLIENTEDGE;
            PaintGraphicControlsToDC(reinterpret_cast<HDC>(Message.WParam), winOwner,
                                     edge ? TPoint(2, 2) : TPoint(0, 0), true);
            return true;
        }
        return false;
    case CM_VISIBLECHANGED: {
        if (Message.WParam == 0)
            HideGlow(data, false);
        TsSkinManager* manager = data.GetSkinManager();
        // The rest applies when the manager prefers saving memory: a hidden control gives up its
        // cache, and showing it again marks the background for rebuilding.
        if (!manager || manager->Options.OptimizingPriority != opMemory || !data.FOwnerControl ||
            HasState(data.FOwnerControl, csDestroying) || !data.FCacheBmp)
            return false;
        if (Message.WParam) {
            data.FUpdating = false;
        } else {
            data.FCacheBmp->SetSize(0, 0);
            if (winOwner)
                for (int i = 0; i < winOwner->ControlCount(); ++i) {
                    // A windowed child is reached through its handle and a graphic one through
                    // Perform. A windowed child whose handle doesn't exist yet is passed over.
                    TControl* child = winOwner->Controls(i);
                    if (auto* w = dynamic_cast<TWinControl*>(child); w && w->HandleAllocated())
                        SendWndCommand(w->GetHandle(), SKC_DROP_CACHES, 0);
                    else if (!dynamic_cast<TWinControl*>(child))
                        child->Perform(SkinCommandMessage, SkinCommandWParam(SKC_DROP_CACHES), 0);
                }
        }
        data.BGChanged = true;
        return false;
    }
    case CM_MOUSEENTER:
        MouseEnter(data);
        return false;
    case CM_MOUSELEAVE:
        MouseLeave(data);
        return false;
    case CM_SHOWINGCHANGED:
        if (data.FOwnerControl && data.FOwnerControl->GetVisible())
            data.Loaded(true);
        return false;
    default:
        return false;
    }
}

// ---------------------------------------------------------------------------
void TsCommonData::UpdateGlow(bool HideOnly, HWND Wnd, Integer ASkinIndex, bool Animate, Byte Alpha)
{
    TsSkinManager* manager = GetSkinManager();
    // A negative index means the state's own section; MouseEnter passes -1 for that.
    const Integer index = ASkinIndex < 0 ? SkinIndex : ASkinIndex;
    // These conditions stop hiding as well as showing. While a window of this thread holds the
    // mouse capture, as during a drag, the glow stays as it is.
    if (!manager || !manager->Effects()->AllowGlowing || !manager->IsValidSkinIndex(index) ||
        manager->Options.NoMouseHover || GetCapture() || manager->gd[index].GlowCount < 1)
        return;
    const TsGeneralData& section = manager->gd[index];
    // A state tied to a bare window has no control to take bounds from, so the glow follows the
    // visible part of the window passed in, and a glow already shown is not made twice.
    if (!FOwnerControl) {
        if (!Wnd)
            return;
        if (FMouseAbove && !HideOnly) {
            if (GlowID >= 0 || !ShowGlowEffectProc)
                return;
            RECT clip{};
            {
                const TWindowDC dc(Wnd, true);
                GetClipBox(dc.Get(), &clip);
            }
            RECT window{};
            GetWindowRect(Wnd, &window);
            // The clip box counts from the window's top left corner, but the glow needs screen
            // coordinates. A box of (0, 0, 80, 24) in a window at (300, 200) becomes (300, 200,
            // 380, 224).
            OffsetRect(&clip, window.left, window.top);
            GlowID = ShowGlowEffectProc(TRect(clip), FSkinSection, L"GLOW", section.GlowMargin, Alpha,
                                        GetAncestor(Wnd, GA_ROOT), this);
        } else {
            HideGlow(*this, false);
        }
        return;
    }
    if (!FMouseAbove) {
        HideGlow(*this, Animate);
        return;
    }
    // While the left button is held on the control, the glow is neither created nor faded in.
    if (FOwnerControl->ControlState.Contains(csLButtonDown))
        return;
    if (HideOnly && GlowID >= 0)
        return;
    TCustomForm* form = GetParentForm(FOwnerControl);
    if (!form)
        return;
    if (!manager->Effects()->AllowAnimation)
        Animate = false;
    // A fade has to start from nothing, so the caller's alpha is replaced by 0 when animation is
    // really going to run.
    if (Animate)
        Alpha = 0;
    const bool wasShown = GlowID >= 0;
    if (!wasShown && ShowGlowEffectProc) {
        // A form docked inside another control has no top-level window of its own, so the glow is
        // attached to the window that contains it.
        HWND parentWnd = form->GetParent() && form->GetParent()->HandleAllocated() ? form->GetParent()->GetHandle()
                                                                                  : form->GetHandle();
        // A control of an MDI child glows on the MDI main form, which the
        // child's window lies in.
        if (form->GetFormStyle() == fsMDIChild && MDISkinProvider && MDISkinProvider->Form &&
            MDISkinProvider->Form->HandleAllocated())
            parentWnd = MDISkinProvider->Form->GetHandle();
        if (auto* winControl = dynamic_cast<TWinControl*>(FOwnerControl); winControl && winControl->HandleAllocated()) {
            HWND wnd = winControl->GetHandle();
            RECT window{}, clip{};
            GetWindowRect(wnd, &window);
            {
                const TWindowDC dc(wnd, true);
                GetClipBox(dc.Get(), &clip);
            }
            OffsetRect(&clip, window.left, window.top);
            RECT r{};
            // Limits the glow to the part of the control that can be seen, so a control cut off by
            // its parent doesn't glow outside it.
            IntersectRect(&r, &window, &clip);
            GlowID = ShowGlowEffectProc(TRect(r), section.ClassName, L"GLOW", section.GlowMargin, Alpha, parentWnd,
                                        this);
        } else if (TWinControl* parent = FOwnerControl->GetParent(); parent && parent->HandleAllocated()) {
            RECT bounds = FOwnerControl->GetBoundsRect();
            // A graphic control's bounds are in its parent's client coordinates, so both corners
            // are mapped to the screen. Bounds of (10, 10, 110, 40) with the client origin at
            // (500, 300) become (510, 310, 610, 340); if the client area is 80 wide, the right
            // side is cut to 580.
            MapWindowPoints(parent->GetHandle(), nullptr, reinterpret_cast<POINT*>(&bounds), 2);
            RECT clip{};
            GetClientRect(parent->GetHandle(), &clip);
            MapWindowPoints(parent->GetHandle(), nullptr, reinterpret_cast<POINT*>(&clip), 2);
            RECT r{};
            IntersectRect(&r, &bounds, &clip);
            GlowID = ShowGlowEffectProc(TRect(r), FSkinSection, L"GLOW", section.GlowMargin, Alpha, parentWnd, this);
        }
    }
    if (Animate && GlowID >= 0 && StartGlowFadeProc) {
        BGChanged = false;
        StartGlowFadeProc(this);
        if (AnimTimer)
            AnimTimer->ThreadType = 1;
    }
}

// Draws the shadow-like effect around this control into a bitmap of the parent, after saving what
// lies beneath it in FOuterCache. That saved background lets a later call with flag 0x100 draw the
// effect afresh without building up on the old one.
void TsCommonData::PaintOuterEffect(const TacBGRequest& Request, Word Flags)
{
    TsSkinManager* manager = GetSkinManager();
    if (!Skinned(false) || !FOuterEffects || FOuterEffects->FVisibility != ovAlways)
        return;
    const TsGeneralData& section = manager->gd[SkinIndex];
    if (section.OuterMode < 1)
        return;
    Integer mask;
    TRect margins;
    Integer opacity;
    // A mask of the section's own goes before the manager's shared effects, and offsets and
    // opacity come from the same source as the mask.
    if (section.OuterMask >= 0) {
        mask = section.OuterMask;
        margins = section.OuterOffset;
        opacity = section.OuterOpacity;
    } else {
        // OuterMode counts from 1 and the list from 0, so mode 3 reads oe[2]. The return for modes
        // below 1 keeps the subtraction from wrapping round.
        const std::size_t entry = static_cast<std::size_t>(section.OuterMode - 1);
        if (entry >= manager->oe.size() || manager->oe[entry].Source == 0)
            return;
        const TacOutEffData& effect = manager->oe[entry];
        mask = effect.Mask;
        margins = TRect(effect.OffsetL, effect.OffsetT, effect.OffsetR, effect.OffsetB);
        opacity = effect.Opacity;
    }
    if (!manager->IsValidImgIndex(mask))
        return;
    TBitmap* target = Request.Bmp;
    TControl* control = FOwnerControl;
    if (auto* provider = dynamic_cast<TsSkinProvider*>(FOwnerObject))
        control = provider->Form;
    if (!target || !control)
        return;
    RECT bounds = control->GetBoundsRect();
    // The request's offset turns the control's bounds into positions in the target bitmap, and the
    // margins then widen them. Bounds of (20, 20, 120, 50) with margins of 4 give (16, 16, 124,
    // 54), an area of 108 x 38.
    OffsetRect(&bounds, Request.Offset.x, Request.Offset.y);
    const TRect e(bounds.left - margins.left, bounds.top - margins.top, bounds.right + margins.right,
                  bounds.bottom + margins.bottom);
    if (e.Width() <= 0 || e.Height() <= 0)
        return;
    const TsMaskData& image = manager->ma[mask];
    // Clamped before the cast, because a Byte would turn 300 into 44 instead of 255.
    const Byte alpha = static_cast<Byte>(std::clamp(opacity, 0, 255));
    TCacheInfo info;
    if ((Flags & 0x100) && FOuterCache) {
        // The old outer cache holds the background saved last time; the new
        // one saves what lies under the effect now.
        TOwned<TBitmap> old(FOuterCache);
        FOuterCache = MakeBitmap32(e.Width(), e.Height());
        // The target is saved before the last copy writes the effect into it, so the new cache
        // holds the bare background.
        BitBlt(FOuterCache->GetCanvas()->GetHandle(), 0, 0, e.Width(), e.Height(), target->GetCanvas()->GetHandle(),
               e.left, e.top, SRCCOPY);
        // The effect is laid over the old background off screen, and the finished picture then
        // goes to the target in a single copy.
        PaintSkinImageWithMargins(old.get(), TRect(0, 0, FOuterCache->GetWidth(), FOuterCache->GetHeight()), info,
                                  image, 0, margins, alpha);
        BitBlt(target->GetCanvas()->GetHandle(), e.left, e.top, old->GetWidth(), old->GetHeight(),
               old->GetCanvas()->GetHandle(), 0, 0, SRCCOPY);
        return;
    }
    if (!FOuterCache)
        FOuterCache = MakeBitmap32(e.Width(), e.Height());
    else
        FOuterCache->SetSize(e.Width(), e.Height());
    // The copy has to come before the painting below; otherwise the saved background would already
    // contain the effect.
    BitBlt(FOuterCache->GetCanvas()->GetHandle(), 0, 0, e.Width(), e.Height(), target->GetCanvas()->GetHandle(),
           e.left, e.top, SRCCOPY);
    PaintSkinImageWithMargins(target, e, info, image, 0, margins, alpha);
}

// Lets each visible child draw its outer effect into this state's own cache, since the effect lies
// outside the child's bounds, on the parent's surface.
void TsCommonData::PaintOuterEffects(TWinControl* OwnerCtrl, const TPoint& Offset)
{
    TsSkinManager* manager = GetSkinManager();
    if (!OwnerCtrl || !Skinned(false) || !manager->Effects()->GetBoolProp(0))
        return;
    // The request lives on the stack and lends out the cache bitmap, so a child may use it only
    // while the call lasts.
    TacBGRequest request;
    request.Bmp = FCacheBmp;
    request.Offset = Offset;
    for (int i = 0; i < OwnerCtrl->ControlCount(); ++i) {
        TControl* child = OwnerCtrl->Controls(i);
        if (IsControlReady(child) && child->GetVisible())
            SendControlRequest(child, SKC_PAINT_OUTER_EFFECT, &request);
    }
}

// ---------------------------------------------------------------------------
namespace {

int ResolveParentSkinIndexBridge(TControl* Control, int SkinIndex, TsSkinManager* Manager, int State)
{
    return EngineResolveParentSkinIndex(Control, SkinIndex, Manager, State);
}

} // namespace

void sCommonData_Initialize()
{
    // Installs the engine's resolver behind a pointer, so code that calls through the pointer
    // needs no direct link to the engine.
    ResolveParentSkinIndexProc = ResolveParentSkinIndexBridge;
    // Another program, the skin editor, sends it by design.
    DeclarePublicMessage(SkinEditorMessage);
}

void sCommonData_Finalize()
{
    // Taken back at shutdown so that no later call goes through the pointer into the engine.
    ResolveParentSkinIndexProc = nullptr;
}
