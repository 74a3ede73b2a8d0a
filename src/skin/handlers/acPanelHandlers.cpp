// Panels, static texts, scroll boxes and host windows. The panel model
// paints its client area at WM_ERASEBKGND (WM_PAINT only validates) and its
// frame at WM_NCPAINT, both from one cache; children paint themselves.
#include "acPanelHandlers.h"
#include <algorithm>
#include "ExtCtrls.h"
#include "Forms.h"
#include "GdiHandles.h"
#include "TypInfo.h"
#include "sAlphaGraph.h"
#include "sFormAnimations.h"
#include "sGraphUtils.h"
#include "sSkinManager.h"
#include "sSkinSection.h"
#include "sSkinText.h"
#include "sVclUtils.h"
#include "sWindowHelpers.h"

using namespace handler_util;

namespace {

// Draws skinned host windows in two parts from one picture: PrepareCache paints section and text
// into SkinData->FCacheBmp at full window size, the client area is copied from inside the frame
// width and the frame from the outer strips. AfterCreation comes first and settles the section
// name before the skin indexes are looked up. After that acWndProc steers everything: what it does
// not answer itself goes to the base class. BGChanged asks for a new picture, and FUpdating holds
// painting back while the parent has no background to offer.
constexpr UINT RedrawAllNow = RDW_INVALIDATE | RDW_ERASE | RDW_ALLCHILDREN | RDW_UPDATENOW | RDW_FRAME;
constexpr UINT FrameChangeFlags = 0x737;

// Null SkinData and a missing manager give the same null answer, so callers test one pointer.
TsSkinManager* ManagerOf(TacMainWnd* Handler)
{
    return Handler->SkinData ? Handler->SkinData->GetSkinManager() : nullptr;
}

// False sends a window's messages to its base class, so this test stands in front of the code that
// relies on a skinned section.
bool Active(TacMainWnd* Handler)
{
    TsSkinManager* manager = ManagerOf(Handler);
    return manager && manager->GetActive() && Handler->SkinData->Skinned();
}

// A section name that is already set wins; only an empty one takes the default. Of two calls in a
// row the first therefore decides.
void SetDefaultSection(TacMainWnd* Handler, const String& Section)
{
    if (Handler->SkinData->FSkinSection.empty())
        Handler->SkinData->FSkinSection = Section;
}

void FinishCreation(TacMainWnd* Handler)
{
    // The qualified name avoids virtual dispatch. A plain call would land in the derived
    // AfterCreation that called this function and recurse without end.
    Handler->TacMainWnd::AfterCreation();
    // The section must be chosen by now, because the indexes are looked up from its name.
    if (!Handler->OwnSkinData)
        Handler->SkinData->UpdateIndexes(true);
}

// The outer bevel decides first, and an inner bevel of the opposite kind turns the result into a
// group box: raised outside and lowered inside gives GROUPBOX, raised twice gives PANEL. Without a
// lowered or raised outer bevel, only a panel with no border at all is see-through.
String SectionForBevels(TBevelCut Outer, TBevelCut Inner, bool BorderNone)
{
    if (Outer == bvLowered)
        return Inner == bvRaised ? L"GROUPBOX" : L"PANEL_LOW";
    if (Outer == bvRaised)
        return Inner == bvLowered ? L"GROUPBOX" : L"PANEL";
    return BorderNone ? L"TRANSPARENT" : L"PANEL_LOW";
}

void SendToChildren(TControl* Owner, int Command, LPARAM LParam)
{
    // An owner that is not a TWinControl has no child windows, so nothing is sent. The command
    // travels in the high word of WParam, where the receivers read it with WParamHi.
    if (auto* parent = dynamic_cast<TWinControl*>(Owner)) {
        TMessage message{SkinCommandMessage, MAKEWPARAM(0, Command), LParam, 0};
        BroadcastToChildren(parent, message);
    }
}

// While the parent is still being created its picture cannot be relied on, so the paint methods
// leave early on this answer.
bool ParentCreating(TControl* Control)
{
    TWinControl* parent = Control ? Control->GetParent() : nullptr;
    return parent && parent->ControlState.Contains(csCreating);
}

// Half the difference between window and client width: the frame's width.
int FrameWidth(HWND Wnd)
{
    RECT window{}, client{};
    GetWindowRect(Wnd, &window);
    GetClientRect(Wnd, &client);
    // A window 200 pixels wide with a client of 196 has a frame of 2. Anything else that narrows
    // the client counts as well, such as a vertical scroll bar.
    return std::max<int>(0, ((window.right - window.left) - client.right) / 2);
}

// Only a client edge gets the skinned frame; other frames stay the
// platform's and a frameless window's outer pixels are its client.
bool HasClientEdge(HWND Wnd)
{
    return (GetWindowLongPtrW(Wnd, GWL_EXSTYLE) & WS_EX_CLIENTEDGE) != 0;
}

// Only the sizes are compared. A smaller clip box means that part of the control is covered or
// outside its parent, and the paint methods keep that in HalfVisible.
bool ClipDiffers(HDC DC, TControl* Owner)
{
    RECT clip{};
    GetClipBox(DC, &clip);
    return clip.right - clip.left != Owner->GetWidth() || clip.bottom - clip.top != Owner->GetHeight();
}

// The common part of the panel model's painting: the cache around the
// children, graphic children over it, and then the children told.
void PaintAroundChildren(TacMainWnd* Handler, TWinControl* Owner, HDC DC, int B)
{
    // Two rectangles of one size in two systems: for an owner of 200 x 100 and B = 2 the client is
    // (0, 0) to (196, 96), while the matching part of the cache is (2, 2) to (198, 98).
    const TRect client(0, 0, Owner->GetWidth() - 2 * B, Owner->GetHeight() - 2 * B);
    PaintCacheExceptChildren(Owner, Handler->SkinData, TRect(B, B, Owner->GetWidth() - B, Owner->GetHeight() - B),
                             0, 0, false, DC, client);
    // Graphic controls have no window of their own and are drawn straight into this DC, so they
    // must follow the background, which would otherwise cover them.
    PaintGraphicControlsToDC(DC, Owner, TPoint(0, 0), true);
    RefreshChildControls(Owner);
}

// The panel model's text, paint and erase: a visible window takes its new
// text behind a redraw lock and is painted once; WM_PAINT only validates,
// since the client area is painted from the cache by EraseBackground while
// the background is erased. False when the message is none of these (or
// the text of a hidden window), for the caller's own handling.
bool AnswerTextAndPaint(TacMainWnd* Handler, TMessage& Message, const std::function<void()>& Base,
                        const std::function<void(HDC)>& EraseBackground)
{
    const HWND wnd = Handler->CtrlHandle;
    switch (Message.Msg) {
    case WM_SETTEXT:
        // A hidden window must not go through the lock: WM_SETREDRAW with TRUE gives a window the
        // visible style back and would show it.
        if (!IsVisible(Handler))
            return false;
        {
            TRedrawLock lock(wnd);
            // The native control may draw its new text at once while storing it. With redraw off
            // that unskinned text does not reach the screen.
            Base();
        }
        Handler->SkinData->BGChanged = true;
        // Sent and not posted, so the new text is on screen before WM_SETTEXT returns. It comes
        // back through the window procedure to the WM_PAINT case below.
        SendMessageW(wnd, WM_PAINT, 0, 0);
        return true;
    case WM_PAINT: {
        // Invalidating with erase makes the start of painting send WM_ERASEBKGND, which draws the
        // whole client through EraseBackground. The end of painting then empties the update
        // region, without which WM_PAINT would keep coming.
        InvalidateRect(wnd, nullptr, TRUE);
        { const TPaintDC validate(wnd); }
        Message.Result = 0;
        return true;
    }
    case WM_ERASEBKGND:
        EraseBackground(reinterpret_cast<HDC>(Message.WParam));
        // A nonzero result says that the background is done, so the system does not keep the
        // window marked for erasing.
        Message.Result = 1;
        return true;
    default:
        return false;
    }
}

// A see-through section shows what lies behind it, so a move changes the
// panel model's picture; the frame is painted again once the move is known.
bool AnswerWindowPos(TacMainWnd* Handler, TMessage& Message, const std::function<void()>& Base)
{
    // True means that Base has already run for this message; the caller must return and not pass
    // it on a second time.
    if (Message.Msg != WM_WINDOWPOSCHANGING && Message.Msg != WM_WINDOWPOSCHANGED)
        return false;
    TsCommonData* data = Handler->SkinData;
    TsSkinManager* manager = ManagerOf(Handler);
    // The index is checked before it is used in gd. An opaque section keeps its cache, since a
    // move does not alter its picture.
    if (manager && manager->IsValidSkinIndex(data->SkinIndex) &&
        manager->gd[static_cast<size_t>(data->SkinIndex)].Props[0].Transparency != 0)
        data->BGChanged = true;
    Base();
    if (Message.Msg == WM_WINDOWPOSCHANGING)
        SendMessageW(Handler->CtrlHandle, WM_NCPAINT, 0, 0);
    return true;
}

// The panel model's frame: copied from the client's cache into the window
// DC (or aDC); a cache that cannot be made yet leaves the window updating.
void PaintFrameFromCache(TacMainWnd* Handler, HDC aDC, const std::function<bool()>& PrepareCache)
{
    TsCommonData* data = Handler->SkinData;
    if (data->CheckUpdating(false))
        return;
    const HWND wnd = Handler->CtrlHandle;
    // Size and rectangle are read afresh here, as a frame paint can come without the client paint
    // that calls RefreshGeometry.
    GetWindowRect(wnd, &Handler->WndRect);
    Handler->WndSize = TSize{Handler->WndRect.Width(), Handler->WndRect.Height()};
    const TGivenOrWindowDC target(aDC, wnd, true);
    HDC dc = target.Get();
    if (!dc)
        return;
    // The picture is made again for every frame paint, whatever BGChanged says. The PrepareCache
    // methods passed in clear that flag, so an erase that follows can copy the same picture.
    if (!PrepareCache()) {
        data->FUpdating = true;
        return;
    }
    // With a width of 0 the whole window is client area, and there are no strips left to copy.
    const int b = FrameWidth(wnd);
    if (b > 0)
        BitBltBorder(dc, 0, 0, Handler->WndSize.cx, Handler->WndSize.cy, data->FCacheBmp->GetCanvas()->GetHandle(), 0,
                     0, b);
}

// Fills CI as well as answering, and the callers go on to paint with it. A parent without a
// picture is still good enough when it has a plain fill colour; only fuchsia, the mark for no
// colour, means that nothing can be drawn yet.
bool ParentNotReady(TsCommonData* SkinData, TCacheInfo& CI)
{
    SkinData->GetParentCacheInfo(CI);
    return !CI.Ready && CI.FillColor == static_cast<TColor>(0xFF00FF);
}

} // namespace

String PanelSectionFor(TControl* Control)
{
    if (auto* panel = dynamic_cast<TCustomPanel*>(Control))
        return SectionForBevels(panel->GetBevelOuter(), panel->GetBevelInner(), panel->GetBorderStyle() == bsNone);
    return L"TRANSPARENT";
}

String StaticTextSectionFor(TWinControl* Control)
{
    // Bevel cuts count only when a bevel kind is set: a control with bkNone and a lowered outer
    // bevel is still TRANSPARENT.
    if (!Control || Control->GetBevelKind() == bkNone)
        return L"TRANSPARENT";
    const TBevelCut outer = Control->GetBevelOuter();
    if (outer == bvLowered)
        return Control->GetBevelInner() == bvRaised ? L"GROUPBOX" : L"PANEL_LOW";
    if (outer == bvRaised)
        return Control->GetBevelInner() == bvLowered ? L"GROUPBOX" : L"PANEL";
    return L"TRANSPARENT";
}

// ---------------------------------------------------------------------------
// TacPanelWnd

void TacPanelWnd::AfterCreation()
{
    TControl* owner = SkinData->FOwnerControl;
    if (owner) {
        // FUpdating is raised while the section is chosen and the children hear of the skin. The
        // earlier value is put back and not simply false, so an update begun elsewhere does not
        // end here.
        const bool updating = SkinData->FUpdating;
        SkinData->FUpdating = true;
        // Stays null for an owner that is not a TCustomPanel. WriteText and AC_WMPaint take their
        // simpler paths on that.
        Panel = dynamic_cast<TCustomPanel*>(owner);
        SetDefaultSection(this, PanelSectionFor(owner));
        SendToChildren(owner, SKC_SKIN_LOADED, reinterpret_cast<LPARAM>(SkinData->GetSkinManager()));
        SkinData->FUpdating = updating;
    } else {
        Panel = nullptr;
        SetDefaultSection(this, L"TRANSPARENT");
    }
    FinishCreation(this);
}

bool TacPanelWnd::PrepareCache()
{
    TControl* owner = SkinData->FOwnerControl;
    SkinData->EnsureCacheBmp();
    TCacheInfo ci;
    // Nothing can show through from a parent that is not ready, so the panel stays in the updating
    // state and reports failure. SKC_UPDATE_FINISHED, a change of visibility or a print clears the
    // state again.
    if (ParentNotReady(SkinData, ci)) {
        SkinData->FUpdating = true;
        return false;
    }
    const int w = owner ? owner->GetWidth() : WndSize.cx, h = owner ? owner->GetHeight() : WndSize.cy;
    TBitmap* cache = SkinData->FCacheBmp;
    cache->SetPixelFormat(pf32bit);
    cache->SetSize(w, h);
    // The panel's place in its parent tells which piece of the parent's picture lies behind it.
    // Without an owner the window position from the last geometry refresh serves.
    const TPoint offset = owner ? TPoint(owner->GetLeft(), owner->GetTop()) : WndPos;
    PaintControlSkin(SkinData, ci, 0, TRect(0, 0, w, h), offset, cache, true);
    RECT client{0, 0, w, h};
    if (auto* winControl = dynamic_cast<TWinControl*>(owner))
        client = winControl->GetClientRect();
    TRect r(client);
    if (Panel) {
        // The text keeps clear of border and bevels: a border width of 3 and two bevels 1 pixel
        // wide shrink the rectangle by 5 on each side, so a 200 x 100 client leaves (5, 5) to
        // (195, 95).
        int shrink = Panel->GetBorderWidth();
        if (Panel->GetBevelInner() != bvNone)
            shrink += Panel->GetBevelWidth();
        if (Panel->GetBevelOuter() != bvNone)
            shrink += Panel->GetBevelWidth();
        InflateRect(&r, -shrink, -shrink);
    }
    WriteText(r, cache->GetCanvas());
    SkinData->BGChanged = false;
    return true;
}

void TacPanelWnd::WriteText(TRect R, TCanvas* aCanvas)
{
    TControl* owner = SkinData->FOwnerControl;
    // A Tag of 999 switches the caption off while the background is still painted.
    if (!owner || owner->GetTag() == 999)
        return;
    const String text = owner->GetText();
    if (text.empty())
        return;
    aCanvas->GetFont()->Assign(owner->GetFont());
    aCanvas->GetBrush()->SetStyle(bsClear);
    TSize size{};
    // The line height comes from a fixed sample with a capital and a descender, so it does not
    // depend on the caption. With R from 0 to 100 and a height of 16 the line runs from 42 to 58.
    GetTextExtentOf(aCanvas, L"Wg", size);
    R.top = (R.top + R.bottom - size.cy) / 2;
    R.bottom = R.top + size.cy;
    // These are the values for an owner that is not a TCustomPanel: centred, and drawn as enabled
    // whatever its state.
    UINT flags = DT_CENTER | DT_VCENTER;
    bool enabled = true;
    if (Panel) {
        flags = TextFlagsForAlignment(Panel, Panel->GetAlignment()) | DT_WORDBREAK | DT_VCENTER;
        enabled = owner->GetEnabled();
    }
    WriteControlText(aCanvas, text, enabled, R, flags, SkinData, 0, true);
}

void TacPanelWnd::AC_WMPaint(HDC aDC)
{
    auto* owner = dynamic_cast<TWinControl*>(SkinData->FOwnerControl);
    if (!owner || Destroying(owner) || ParentCreating(owner) || SkinData->CheckUpdating(false))
        return;
    RefreshGeometry(this);
    const TGivenOrWindowDC target(aDC, owner->GetHandle());
    HDC dc = target.Get();
    if (!dc)
        return;
    TSavedDC saved(dc);
    // Read before HalfVisible is set anew: a paint that follows a partly clipped one rebuilds the
    // cache even when BGChanged is false.
    const bool repaint = SkinData->HalfVisible || SkinData->BGChanged;
    SkinData->HalfVisible = SkinData->RepaintIfMoved() && ClipDiffers(dc, owner);
    if (repaint && !PrepareCache())
        return;
    // Such an owner gets the whole picture in one copy, without children being left out or told to
    // refresh.
    if (!Panel) {
        BitBlt(dc, 0, 0, owner->GetWidth(), owner->GetHeight(), SkinData->FCacheBmp->GetCanvas()->GetHandle(), 0,
               0, SRCCOPY);
        return;
    }
    PaintAroundChildren(this, owner, dc, FrameWidth(CtrlHandle));
}

void TacPanelWnd::AC_WMNCPaint(HDC aDC)
{
    PaintFrameFromCache(this, aDC, [this] { return PrepareCache(); });
}

void TacPanelWnd::acWndProc(TMessage& Message)
{
    TControl* owner = SkinData ? SkinData->FOwnerControl : nullptr;
    if (!owner || !owner->ControlStyle.Contains(csAcceptsControls) || !ManagerOf(this)) {
        TacMainWnd::acWndProc(Message);
        return;
    }
    auto base = [&] { TacMainWnd::acWndProc(Message); };
    TsSkinManager* manager = ManagerOf(this);
    if (Message.Msg == SkinCommandMessage) {
        if (AnswerCommonCommand(Message, [this] { PrepareCache(); }, base))
            return;
        switch (Message.WParamHi()) {
        case SKC_SKIN_LOADED:
        case SKC_REPAINT_SKIN:
            // The base handles the command for this window before the children hear of it, since a
            // see-through child takes its background from here.
            base();
            BroadcastSkinMessage(owner, CtrlHandle, Message);
            return;
        case SKC_SKIN_REMOVED:
            SkinData->SkinIndex = -1;
            // Without csOpaque the VCL erases behind the control again, which native painting
            // needs once the skin is gone.
            owner->ControlStyle.Exclude(csOpaque);
            base();
            return;
        case SKC_UPDATE_FINISHED:
            // Only a panel that was held back needs the full redraw. The children are refreshed
            // either way, and the command ends here without reaching the base.
            if (SkinData->FUpdating) {
                SkinData->FUpdating = false;
                RedrawWindow(CtrlHandle, nullptr, nullptr, RedrawAllNow);
            }
            if (auto* parent = dynamic_cast<TWinControl*>(owner))
                RefreshChildControls(parent);
            return;
        default:
            base();
            return;
        }
    }
    // Tested after the skin commands and not before: a panel without a skin is not active, yet has
    // to receive SKC_SKIN_LOADED to get one.
    if (!Active(this)) {
        base();
        return;
    }
    // Hidden, the panel leaves its background alone.
    if (AnswerTextAndPaint(this, Message, base, [this](HDC DC) {
            if (IsVisible(this))
                AC_WMPaint(DC);
        }))
        return;
    if (AnswerWindowPos(this, Message, base))
        return;
    switch (Message.Msg) {
    case WM_UPDATEUISTATE:
        // The message ends here, so the base does not act on a change of the keyboard cues.
        Message.Result = 1;
        return;
    case WM_NCPAINT:
        if (IsVisible(this))
            AC_WMNCPaint(nullptr);
        Message.Result = 0;
        return;
    case WM_PARENTNOTIFY:
        if (LOWORD(Message.WParam) == WM_CREATE || LOWORD(Message.WParam) == WM_DESTROY) {
            // The base goes first so that the child's creation is dealt with before an adapter is
            // requested for it. A destroyed child needs no adapter.
            base();
            if (LOWORD(Message.WParam) == WM_CREATE)
                RequestControlAdapter(owner);
            return;
        }
        break;
    case WM_PRINT: {
        // A print must give a full picture even while the panel is held back, hence both flags are
        // set before anything is drawn.
        SkinData->BGChanged = true;
        SkinData->FUpdating = false;
        auto dc = reinterpret_cast<HDC>(Message.WParam);
        AC_WMNCPaint(dc);
        const int b = FrameWidth(CtrlHandle);
        TSavedDC saved(dc);
        // The frame was drawn from the window's corner; the client painting counts from the
        // client's corner, so the origin moves in by the frame width. TSavedDC undoes the shift
        // for the caller.
        OffsetViewportOrgEx(dc, b, b, nullptr);
        AC_WMPaint(dc);
        return;
    }
    case CM_VISIBLECHANGED:
        SkinData->BGChanged = true;
        SkinData->FUpdating = false;
        if (Message.WParam == 1) {
            // Built before the base shows the window, so the first erase finds a picture ready.
            // Hiding takes the ordinary way to the base.
            PrepareCache();
            base();
            if (auto* parent = dynamic_cast<TWinControl*>(owner))
                RefreshChildControls(parent);
            return;
        }
        break;
    case CM_TEXTCHANGED:
        SkinData->BGChanged = true;
        break;
    case CM_SHOWINGCHANGED:
        if (owner->GetVisible()) {
            if (manager->Options.OptimizingPriority == opMemory)
                SkinData->FUpdating = false;
            // The adapters are requested before the two commands are sent, so that children added
            // in the meantime can answer them. Loading precedes repainting for the same reason.
            RequestControlAdapter(owner);
            SendToChildren(owner, SKC_SKIN_LOADED, reinterpret_cast<LPARAM>(manager));
            SendToChildren(owner, SKC_REPAINT_SKIN, reinterpret_cast<LPARAM>(manager));
        }
        break;
    default:
        break;
    }
    base();
}

// ---------------------------------------------------------------------------
// TacStaticTextWnd

void TacStaticTextWnd::AfterCreation()
{
    // Null when the owner is not a windowed control. acWndProc then hands everything to the base,
    // which is why PrepareCache and WriteText use Control without testing it.
    Control = dynamic_cast<TWinControl*>(SkinData->FOwnerControl);
    if (Control) {
        const bool updating = SkinData->FUpdating;
        SkinData->FUpdating = true;
        SetDefaultSection(this, StaticTextSectionFor(Control));
        SkinData->FUpdating = updating;
    } else
        SetDefaultSection(this, L"TRANSPARENT");
    FinishCreation(this);
}

bool TacStaticTextWnd::PrepareCache()
{
    SkinData->EnsureCacheBmp();
    TCacheInfo ci;
    // As with the panel, a parent with neither picture nor colour puts the paint off. Callers must
    // not copy from the cache after false.
    if (ParentNotReady(SkinData, ci)) {
        SkinData->FUpdating = true;
        return false;
    }
    const int w = Control->GetWidth(), h = Control->GetHeight();
    TBitmap* cache = SkinData->FCacheBmp;
    cache->SetPixelFormat(pf32bit);
    cache->SetSize(w, h);
    // A control with its own colour gets a plain fill in place of the section; the text is written
    // over either one.
    if (SkinData->FCustomColor)
        PaintSolidRect(cache->GetCanvas()->GetHandle(), TRect(0, 0, w, h), Control->GetColor());
    else
        PaintControlSkin(SkinData, ci, 0, TRect(0, 0, w, h), TPoint(Control->GetLeft(), Control->GetTop()), cache,
                         true);
    WriteText(TRect(Control->GetClientRect()), cache->GetCanvas());
    SkinData->BGChanged = false;
    return true;
}

void TacStaticTextWnd::WriteText(TRect R, TCanvas* aCanvas)
{
    if (Control->GetTag() == 999)
        return;
    const String text = Control->GetText();
    if (text.empty())
        return;
    aCanvas->GetFont()->Assign(Control->GetFont());
    aCanvas->GetBrush()->SetStyle(bsClear);
    // The property is read by name through type information, because a plain TWinControl pointer
    // offers no Alignment. The owner therefore has to have a property of that name.
    const auto alignment = static_cast<TAlignment>(GetCtrlOrdProp(Control, L"Alignment"));
    // No vertical centring is asked for here, unlike the panel: static text wraps and starts at
    // the top.
    const UINT flags = TextFlagsForAlignment(Control, alignment) | DT_WORDBREAK;
    WriteControlText(aCanvas, text, Control->GetEnabled(), R, flags, SkinData, 0, true);
}

void TacStaticTextWnd::AC_WMPaint(HDC aDC)
{
    if (!Control || Destroying(Control) || ParentCreating(Control) || SkinData->CheckUpdating(false))
        return;
    RefreshGeometry(this);
    const TGivenOrWindowDC target(aDC, Control->GetHandle());
    HDC dc = target.Get();
    if (!dc)
        return;
    TSavedDC saved(dc);
    const bool repaint = SkinData->HalfVisible || SkinData->BGChanged;
    // The new value is meant for the next paint; this one goes by the value saved in repaint.
    SkinData->HalfVisible = SkinData->RepaintIfMoved() && ClipDiffers(dc, Control);
    if (repaint && !PrepareCache())
        return;
    PaintAroundChildren(this, Control, dc, FrameWidth(CtrlHandle));
}

void TacStaticTextWnd::AC_WMNCPaint(HDC aDC)
{
    PaintFrameFromCache(this, aDC, [this] { return PrepareCache(); });
}

void TacStaticTextWnd::acWndProc(TMessage& Message)
{
    if (!Control || !ManagerOf(this)) {
        TacMainWnd::acWndProc(Message);
        return;
    }
    auto base = [&] { TacMainWnd::acWndProc(Message); };
    TsSkinManager* manager = ManagerOf(this);
    if (Message.Msg == SkinCommandMessage) {
        // The last argument lets the base see SKC_BUILD_CACHE after the cache is built, where the
        // panel stops the command.
        if (AnswerCommonCommand(Message, [this] { PrepareCache(); }, base, true))
            return;
        switch (Message.WParamHi()) {
        case SKC_SKIN_LOADED:
        case SKC_REPAINT_SKIN:
            base();
            BroadcastSkinMessage(Control, CtrlHandle, Message);
            return;
        case SKC_SKIN_REMOVED:
            SkinData->SkinIndex = -1;
            Control->ControlStyle.Exclude(csOpaque);
            base();
            return;
        default:
            base();
            return;
        }
    }
    if (!Active(this)) {
        base();
        return;
    }
    // A hidden static text still erases from its cache, as no visibility test stands here.
    // AnswerWindowPos is tried only when the first function has left the message alone.
    if (AnswerTextAndPaint(this, Message, base, [this](HDC DC) { AC_WMPaint(DC); }) ||
        AnswerWindowPos(this, Message, base))
        return;
    switch (Message.Msg) {
    case WM_UPDATEUISTATE:
        Message.Result = 1;
        return;
    case WM_NCPAINT:
        AC_WMNCPaint(nullptr);
        Message.Result = 0;
        return;
    case WM_PARENTNOTIFY:
        if (LOWORD(Message.WParam) == WM_CREATE || LOWORD(Message.WParam) == WM_DESTROY) {
            base();
            if (LOWORD(Message.WParam) == WM_CREATE)
                RequestControlAdapter(Control);
            return;
        }
        break;
    case WM_PRINT:
        // The client is drawn before the frame, so the frame strips lie on top wherever the two
        // meet.
        AC_WMPaint(reinterpret_cast<HDC>(Message.WParam));
        AC_WMNCPaint(reinterpret_cast<HDC>(Message.WParam));
        return;
    case CM_ENABLEDCHANGED:
        {
            // The native control's own redraw for the enabled state is kept off the screen. The
            // invalidation below is needed because the end of the lock repaints nothing.
            TRedrawLock lock(CtrlHandle);
            base();
        }
        InvalidateRect(CtrlHandle, nullptr, TRUE);
        return;
    case CM_TEXTCHANGED:
        SkinData->BGChanged = true;
        break;
    case CM_SHOWINGCHANGED:
        if (Control->GetVisible()) {
            RequestControlAdapter(Control);
            SendToChildren(Control, SKC_SKIN_LOADED, reinterpret_cast<LPARAM>(manager));
            SendToChildren(Control, SKC_REPAINT_SKIN, reinterpret_cast<LPARAM>(manager));
        }
        break;
    default:
        break;
    }
    base();
}

// ---------------------------------------------------------------------------
// TacScrollBoxWnd

void TacScrollBoxWnd::AfterCreation()
{
    SetDefaultSection(this, L"PANEL_LOW");
    RefreshWndFrame(CtrlHandle, true);
    FinishCreation(this);
}

void TacScrollBoxWnd::PrepareCache()
{
    TControl* owner = SkinData->FOwnerControl;
    // Comes first, because size and offset fall back on WndSize and WndPos when the window has no
    // owner control.
    RefreshGeometry(this);
    const int w = owner ? owner->GetWidth() : WndSize.cx, h = owner ? owner->GetHeight() : WndSize.cy;
    SkinData->EnsureCacheBmp();
    TBitmap* cache = SkinData->FCacheBmp;
    cache->SetPixelFormat(pf32bit);
    cache->SetSize(w, h);
    // A control asks its SkinData for the parent's picture, a bare window looks the parent up by
    // handle. There is no test for a parent that is not ready, so this method draws in any case
    // and returns nothing.
    TCacheInfo ci;
    if (owner)
        SkinData->GetParentCacheInfo(ci);
    else
        GetParentWndCacheInfo(CtrlHandle, ci);
    const TPoint offset = owner ? TPoint(owner->GetLeft(), owner->GetTop()) : WndPos;
    PaintControlSkin(SkinData, ci, 0, TRect(0, 0, w, h), offset, cache, true);
    SkinData->BGChanged = false;
}

void TacScrollBoxWnd::AC_WMPaint(HDC aDC)
{
    auto* owner = dynamic_cast<TWinControl*>(SkinData->FOwnerControl);
    if (!owner || Destroying(owner) || ParentCreating(owner) || SkinData->CheckUpdating(false))
        return;
    const TGivenOrWindowDC target(aDC, owner->GetHandle());
    HDC dc = target.Get();
    if (!dc)
        return;
    TSavedDC saved(dc);
    const bool repaint = SkinData->HalfVisible || SkinData->BGChanged;
    SkinData->HalfVisible = SkinData->RepaintIfMoved() && ClipDiffers(dc, owner);
    if (repaint)
        PrepareCache();
    // A fixed 2 stands here in place of FrameWidth, which would take a vertical scroll bar for
    // frame: a window of 200 with a client of 179 would give 10.
    PaintAroundChildren(this, owner, dc, 2);
}

void TacScrollBoxWnd::AC_WMNCPaint(HDC aDC)
{
    const TGivenOrWindowDC target(aDC, CtrlHandle, true);
    HDC dc = target.Get();
    if (!dc)
        return;
    // Besides the picture this refreshes WndSize, which the border copy below depends on. The
    // rebuild happens on every call, unlike in PaintFrame.
    PrepareCache();
    TSavedDC saved(dc);
    PaintScrollBars(CtrlHandle, -1, dc);
    if (HasClientEdge(CtrlHandle))
        BitBltBorder(dc, 0, 0, WndSize.cx, WndSize.cy, SkinData->FCacheBmp->GetCanvas()->GetHandle(), 0, 0, 2);
}

void TacScrollBoxWnd::PaintFrame()
{
    UpdateScrollBars(false);
    if (AnimationRunning)
        return;
    // Needed here as well as in PrepareCache, since that call is skipped when the picture is
    // current and the border copy still needs the window size.
    RefreshGeometry(this);
    if (SkinData->CheckUpdating(false))
        return;
    TWindowDC window(CtrlHandle, true);
    HDC dc = window.Get();
    if (!dc)
        return;
    RECT clip{};
    // An empty clip region means that nothing drawn would show, so the work is saved. The DC used
    // for printing is exempt from the test.
    if (dc != SkinData->PrintDC && GetClipBox(dc, &clip) == NULLREGION)
        return;
    if (SkinData->BGChanged) {
        // The skin parameters are set before the cache is drawn, unless ParamsChanged says
        // otherwise.
        if (!ParamsChanged)
            SetSkinParams();
        PrepareCache();
    }
    TSavedDC saved(dc);
    PaintScrollBars(CtrlHandle, -1, dc);
    if (HasClientEdge(CtrlHandle))
        BitBltBorder(dc, 0, 0, WndSize.cx, WndSize.cy, SkinData->FCacheBmp->GetCanvas()->GetHandle(), 0, 0, 2);
}

void TacScrollBoxWnd::acWndProc(TMessage& Message)
{
    TControl* owner = SkinData ? SkinData->FOwnerControl : nullptr;
    TsSkinManager* manager = ManagerOf(this);
    auto base = [&] { TacScrollWnd::acWndProc(Message); };
    if (!manager) {
        base();
        return;
    }
    if (Message.Msg == SkinCommandMessage) {
        if (AnswerCommonCommand(Message, [this] { PrepareCache(); }, base))
            return;
        switch (Message.WParamHi()) {
        case SKC_SKIN_LOADED:
        case SKC_REPAINT_SKIN: {
            // Kept aside because the base receives the message by reference and the command is
            // needed again further down.
            const int command = Message.WParamHi();
            base();
            HandleSkinCommand(Message, SkinData, CtrlHandle);
            if (owner)
                BroadcastSkinMessage(owner, CtrlHandle, Message);
            if (command == SKC_REPAINT_SKIN)
                SetWindowPos(CtrlHandle, nullptr, 0, 0, 0, 0, FrameChangeFlags);
            return;
        }
        case SKC_SKIN_REMOVED:
            SkinData->SkinIndex = -1;
            if (owner)
                owner->ControlStyle.Exclude(csOpaque);
            HandleSkinCommand(Message, SkinData, CtrlHandle);
            SetWindowPos(CtrlHandle, nullptr, 0, 0, 0, 0, FrameChangeFlags);
            return;
        default:
            base();
            return;
        }
    }
    // Skin commands are already answered above, so they also reach a box that takes no children or
    // has no skin yet.
    if (!owner || !owner->ControlStyle.Contains(csAcceptsControls) || !Active(this)) {
        base();
        return;
    }
    // Hidden or not, the box erases from its cache.
    if (AnswerTextAndPaint(this, Message, base, [this](HDC DC) { AC_WMPaint(DC); }) ||
        AnswerWindowPos(this, Message, base))
        return;
    switch (Message.Msg) {
    case WM_SIZE:
    case CM_TEXTCHANGED:
        SkinData->BGChanged = true;
        break;
    case WM_UPDATEUISTATE:
        Message.Result = 1;
        return;
    case WM_NCPAINT:
        // While bPreventStyleChange is set the frame is left to the base class, as it is for a
        // hidden box.
        if (IsVisible(this) && !bPreventStyleChange) {
            PaintFrame();
            Message.Result = 0;
            return;
        }
        break;
    case WM_PARENTNOTIFY:
        if (LOWORD(Message.WParam) == WM_CREATE || LOWORD(Message.WParam) == WM_DESTROY) {
            base();
            if (LOWORD(Message.WParam) == WM_CREATE)
                RequestControlAdapter(owner);
            // A child that comes or goes can change the scroll range, so the bars are brought up
            // to date once the base has dealt with it. DontRepaint holds this back.
            if (!DontRepaint)
                UpdateScrollBars(true);
            return;
        }
        break;
    case WM_PRINT:
        AC_WMPaint(reinterpret_cast<HDC>(Message.WParam));
        AC_WMNCPaint(reinterpret_cast<HDC>(Message.WParam));
        return;
    case CM_SHOWINGCHANGED:
        if (owner->GetVisible()) {
            RequestControlAdapter(owner);
            SendToChildren(owner, SKC_SKIN_LOADED, reinterpret_cast<LPARAM>(manager));
            SendToChildren(owner, SKC_REPAINT_SKIN, reinterpret_cast<LPARAM>(manager));
        }
        break;
    default:
        break;
    }
    base();
}

// ---------------------------------------------------------------------------
// TacNativePaint

void TacNativePaint::AfterCreation()
{
    // Set before the inherited method runs: its own default of PANEL_LOW then finds a name in
    // place and changes nothing.
    SetDefaultSection(this, L"TRANSPARENT");
    TacScrollBoxWnd::AfterCreation();
}

void TacNativePaint::acWndProc(TMessage& Message)
{
    if (!Active(this)) {
        TacScrollBoxWnd::acWndProc(Message);
        return;
    }
    // CallPrevWndProc takes LParam before WParam, the reverse of the usual Windows order; swapping
    // them would compile and pass wrong values.
    auto prev = [&] { return CallPrevWndProc(CtrlHandle, Message.Msg, Message.LParam, Message.WParam); };
    switch (Message.Msg) {
    case WM_PAINT:
    case WM_ERASEBKGND:
        // The control draws its own client, so both messages go to its previous procedure, past
        // the cache painting of the scroll box.
        prev();
        Message.Result = 0;
        return;
    // The frame is skinned whether or not the control takes children; a
    // window without a client edge keeps the platform's frame.
    case WM_NCPAINT:
        if (HasClientEdge(CtrlHandle) && IsVisible(this) && !bPreventStyleChange) {
            PaintFrame();
            Message.Result = 0;
            return;
        }
        break;
    case WM_PRINT: {
        // The control prints its own client area (moved inside the skinned
        // frame); the bars and the frame are drawn over the non-client part.
        const auto dc = reinterpret_cast<HDC>(Message.WParam);
        const bool nonClient = (Message.LParam & PRF_NONCLIENT) != 0;
        if (nonClient && HasClientEdge(CtrlHandle)) {
            // The non-client flag is taken out so that the control does not print the platform's
            // frame where the skinned one goes. With a frame of 2 its client output starts at (2,
            // 2).
            LPARAM flags = Message.LParam & ~static_cast<LPARAM>(PRF_NONCLIENT);
            const int b = FrameWidth(CtrlHandle);
            // Ends with this block, so the origin is back at the window's corner when AC_WMNCPaint
            // draws the frame.
            TSavedDC saved(dc);
            OffsetViewportOrgEx(dc, b, b, nullptr);
            Message.Result = CallPrevWndProc(CtrlHandle, WM_PRINT, flags, Message.WParam);
        } else
            Message.Result = prev();
        if (nonClient)
            AC_WMNCPaint(dc);
        return;
    }
    case SkinCommandMessage:
        if (Message.WParamHi() == SKC_BUILD_CACHE) {
            Message.Result = prev();
            if (SkinData->BGChanged) {
                RefreshGeometry(this);
                // The corners are painted on the finished picture, so this has to come before
                // PaintBorderCorners. It also clears BGChanged, and a second command in a row then
                // builds nothing.
                TacScrollBoxWnd::PrepareCache();
                PaintBorderCorners(SkinData, 0, this);
            }
            return;
        }
        break;
    default:
        break;
    }
    TacScrollBoxWnd::acWndProc(Message);
}

// ---------------------------------------------------------------------------
// TacTransPanelWnd

void TacTransPanelWnd::AfterCreation()
{
    SetDefaultSection(this, L"TRANSPARENT");
    FinishCreation(this);
}

void TacTransPanelWnd::AC_WMPaint(TMessage& Message)
{
    GetWindowRect(CtrlHandle, &WndRect);
    WndSize = TSize{WndRect.Width(), WndRect.Height()};
    const TGivenOrWindowDC target(reinterpret_cast<HDC>(Message.WParam), CtrlHandle);
    HDC dc = target.Get();
    if (!dc)
        return;
    // Forced on every paint: with a see-through section the picture depends on what lies behind,
    // which can change without a message to this window.
    SkinData->BGChanged = true;
    PrepareCtrlCache(SkinData, CtrlHandle, false);
    const TRect whole(0, 0, WndSize.cx, WndSize.cy);
    // Source and target are the same rectangle from 0, as this kind has no frame to allow for.
    PaintCacheExceptChildWnds(CtrlHandle, SkinData, whole, 0, 0, false, dc, whole);
}

void TacTransPanelWnd::acWndProc(TMessage& Message)
{
    if (!Active(this)) {
        TacMainWnd::acWndProc(Message);
        return;
    }
    switch (Message.Msg) {
    case WM_PAINT: {
        {
            // Needed even when WParam brings a DC to draw in: it validates the window, and without
            // it WM_PAINT would be sent again and again.
            const TPaintDC dc(CtrlHandle);
            TMessage paint{WM_PAINT,
                           reinterpret_cast<WPARAM>(Message.WParam ? reinterpret_cast<HDC>(Message.WParam) : dc.Get()),
                           0, 0};
            AC_WMPaint(paint);
        }
        Message.Result = 0;
        return;
    }
    case WM_ERASEBKGND:
        // WM_ERASEBKGND carries its DC in WParam, just where AC_WMPaint looks for one, so the
        // message can be passed on unchanged.
        AC_WMPaint(Message);
        Message.Result = 1;
        return;
    case WM_NCPAINT:
        Message.Result = 0;
        return;
    default:
        TacMainWnd::acWndProc(Message);
        return;
    }
}

// ---------------------------------------------------------------------------
// TacContainerWnd

void TacContainerWnd::AfterCreation()
{
    SetDefaultSection(this, L"TRANSPARENT");
    FinishCreation(this);
}

void TacContainerWnd::PrepareCache()
{
    // Refreshed even when the picture is current, because the callers use WndSize for their
    // copies.
    RefreshGeometry(this);
    if (!SkinData->BGChanged)
        return;
    GetClientRect(CtrlHandle, &ClientRect);
    PrepareCtrlCache(SkinData, CtrlHandle, false);
    PaintBorderCorners(SkinData, 0, this);
    // Taken from the heights: a window 100 high with a client of 96 has a border of 2.
    BorderWidth = (WndSize.cy - ClientRect.Height()) / 2;
    SkinData->BGChanged = false;
}

void TacContainerWnd::AC_WMPrint(TMessage& Message)
{
    if (!IsWindowVisible(CtrlHandle))
        return;
    // A print does not trust the existing picture; PrepareCache would return early without this.
    SkinData->BGChanged = true;
    PrepareCache();
    TBitmap* cache = SkinData->FCacheBmp;
    if (!cache || cache->GetWidth() == 0)
        return;
    const TGivenOrWindowDC target(reinterpret_cast<HDC>(Message.WParam), CtrlHandle);
    HDC dc = target.Get();
    if (!dc)
        return;
    const int w = cache->GetWidth() - 2 * BorderWidth, h = cache->GetHeight() - 2 * BorderWidth;
    SetBitmap32Alpha(cache, TRect(0, 0, w, h), 255, static_cast<Cardinal>(clNone));
    // Printed with its frame (PrintWindow), the client area lies inside the
    // frame: the skinned strips with a client edge, the platform's frame
    // otherwise.
    int at = 0;
    if (Message.LParam & PRF_NONCLIENT) {
        at = BorderWidth;
        if (HasClientEdge(CtrlHandle))
            BitBltBorder(dc, 0, 0, WndSize.cx, WndSize.cy, cache->GetCanvas()->GetHandle(), 0, 0, BorderWidth);
        else if (BorderWidth > 0) {
            // Only the frame is asked for, so the window's own client painting does not come into
            // the picture.
            LPARAM frameOnly = PRF_NONCLIENT;
            CallPrevWndProc(CtrlHandle, WM_PRINT, frameOnly, Message.WParam);
        }
    }
    // The source starts inside the frame in either case; only the target differs. With a window of
    // 200 x 100 and a border of 2, 196 x 96 pixels go to (2, 2) when the frame is printed too and
    // to (0, 0) in a client DC.
    BitBlt(dc, at, at, w, h, cache->GetCanvas()->GetHandle(), BorderWidth, BorderWidth, SRCCOPY);
}

void TacContainerWnd::AC_WMPaint(TMessage& Message)
{
    (void)Message;
    // Opened before the test, so the window is validated even while it is held back and draws
    // nothing.
    const TPaintDC dc(CtrlHandle);
    if (!SkinData->CheckUpdating(false)) {
        // The LParam of 0 leaves out the non-client flag, so AC_WMPrint draws at the client's
        // corner.
        TMessage print{WM_PRINT, reinterpret_cast<WPARAM>(dc.Get()), 0, 0};
        AC_WMPrint(print);
    }
}

void TacContainerWnd::AC_WMNCPaint()
{
    if (!(GetWindowLongPtrW(CtrlHandle, GWL_EXSTYLE) & WS_EX_CLIENTEDGE) || SkinData->CheckUpdating(false))
        return;
    PrepareCache();
    TWindowDC window(CtrlHandle, true);
    if (!window.Get() || !SkinData->FCacheBmp)
        return;
    TSavedDC saved(window.Get());
    RECT client{};
    GetClientRect(CtrlHandle, &client);
    // Measured from a fresh client rectangle, because PrepareCache renews ClientRect and
    // BorderWidth only when the picture was stale.
    const int b = (WndSize.cx - client.right) / 2;
    BitBltBorder(window.Get(), 0, 0, WndSize.cx, WndSize.cy, SkinData->FCacheBmp->GetCanvas()->GetHandle(), 0, 0,
                 b);
}

void TacContainerWnd::acWndProc(TMessage& Message)
{
    if (!Active(this)) {
        TacMainWnd::acWndProc(Message);
        return;
    }
    switch (Message.Msg) {
    case WM_SIZE:
    case WM_WINDOWPOSCHANGED:
        // Marked before the base sees the message, so that a paint it causes already builds a
        // picture of the new size.
        SkinData->BGChanged = true;
        break;
    case WM_PAINT:
        if (IsWindowVisible(CtrlHandle)) {
            AC_WMPaint(Message);
            Message.Result = 0;
            return;
        }
        break;
    case WM_ERASEBKGND:
        // Reported as done without drawing: WM_PAINT covers the whole client from the cache, and
        // erasing first would flicker.
        Message.Result = 1;
        return;
    case WM_NCPAINT:
        if (IsWindowVisible(CtrlHandle)) {
            AC_WMNCPaint();
            Message.Result = 0;
            return;
        }
        break;
    case WM_PRINT:
        AC_WMPrint(Message);
        return;
    default:
        break;
    }
    TacMainWnd::acWndProc(Message);
    switch (Message.Msg) {
    case WM_SIZE:
        // Marked a second time, as a paint during the base call may have cleared the flag.
        SkinData->BGChanged = true;
        break;
    case WM_WINDOWPOSCHANGED:
        // Comes back through this procedure to AC_WMNCPaint and draws the frame at its new place.
        SendMessageW(CtrlHandle, WM_NCPAINT, 0, 0);
        break;
    case WM_MOUSEMOVE:
        // Makes this the manager's active control, which the hover commands compare with. Windows
        // in the designer or disabled ones do not take part.
        if (TsSkinManager* manager = ManagerOf(this);
            manager && !manager->ComponentState().Contains(csDesigning) && IsWindowEnabled(CtrlHandle))
            manager->SetActiveControl(CtrlHandle);
        break;
    default:
        break;
    }
}

// ---------------------------------------------------------------------------
// TacSearchWnd

void TacSearchWnd::AfterCreation()
{
    SetDefaultSection(this, L"TRANSPARENT");
    FinishCreation(this);
}

void TacSearchWnd::PrepareCache()
{
    RefreshGeometry(this);
    if (!SkinData->BGChanged)
        return;
    GetClientRect(CtrlHandle, &ClientRect);
    // The corners need a finished picture, so the cache is prepared first.
    PrepareCtrlCache(SkinData, CtrlHandle, false);
    PaintBorderCorners(SkinData, 0, this);
    SkinData->BGChanged = false;
}

void TacSearchWnd::AC_WMNCPaint()
{
    if (SkinData->CheckUpdating(false))
        return;
    PrepareCache();
    TWindowDC window(CtrlHandle, true);
    // Strips of a fixed 3 pixels are copied and the inside is not touched, since the client
    // belongs to the window's own painting.
    if (window.Get() && SkinData->FCacheBmp)
        BitBltBorder(window.Get(), 0, 0, WndSize.cx, WndSize.cy, SkinData->FCacheBmp->GetCanvas()->GetHandle(), 0,
                     0, 3);
}

void TacSearchWnd::acWndProc(TMessage& Message)
{
    if (!Active(this)) {
        TacMainWnd::acWndProc(Message);
        return;
    }
    switch (Message.Msg) {
    case WM_PAINT:
        // The window paints first and the frame goes over the result; the other way round native
        // drawing could cover the strips.
        TacMainWnd::acWndProc(Message);
        AC_WMNCPaint();
        return;
    case WM_ERASEBKGND:
        Message.Result = 1;
        return;
    case WM_NCPAINT:
        AC_WMNCPaint();
        Message.Result = 0;
        return;
    default:
        break;
    }
    TacMainWnd::acWndProc(Message);
    if (Message.Msg == WM_SIZE) {
        SkinData->BGChanged = true;
        // RDW_UPDATENOW brings WM_PAINT before this call returns, and that case draws the frame
        // again from the picture just marked stale.
        RedrawWindow(CtrlHandle, nullptr, nullptr, RDW_INVALIDATE | RDW_UPDATENOW);
    } else if (Message.Msg == WM_MOUSEMOVE) {
        if (TsSkinManager* manager = ManagerOf(this);
            manager && !manager->ComponentState().Contains(csDesigning) && IsWindowEnabled(CtrlHandle))
            manager->SetActiveControl(CtrlHandle);
    }
}

// The caller owns the new object, as with the three functions below. AfterCreation is not called
// here and is left to the caller.
TacMainWnd* MakePanelHandler()
{
    return new TacPanelWnd();
}

TacMainWnd* MakeStaticTextHandler()
{
    return new TacStaticTextWnd();
}

TacMainWnd* MakeScrollBoxHandler()
{
    return new TacScrollBoxWnd();
}

TacMainWnd* MakeNativePaintHandler()
{
    return new TacNativePaint();
}
