/*
 * Carries messages and skin commands to controls and windows, asks them for colours and
 * backgrounds, and paints a parent's graphic controls through a memory bitmap. Sends to windows
 * mostly pass SendWndMessage, which calls a window's skin handler directly when it has one. A
 * command with a pointer argument carries only a serial in lParam; the pointer waits in a
 * TLibraryRequest on the sender's stack, and the receiver fetches it with LibraryRequestArgument
 * while that send is still open. PaintGraphicControlsToDC builds on this: it requests the parent's
 * background, lays it under the children, lets them paint and copies the result.
 */
#include "sVclUtils.h"
#include "Buttons.h"
#include "Forms.h"
#include "GdiHandles.h"
#include "acntUtils.h"
#include "ScopeExit.h"
#include "ToolBar.h"
#include "sConst.h"
#include "sGraphUtils.h"
#include <ntsecapi.h>
#include <algorithm>
#include <atomic>
#include <cstdint>
#include <utility>
#include <vector>

// While this is true, RefreshChildControls returns without telling any child. RefreshChildWindows
// does not look at it.
bool SkinChangeAnimating = false;
// Returning true for a child keeps BroadcastToChildren out of that child's own children; the child
// itself has had the message by then. Null filters nothing.
TBroadcastFilter BroadcastChildFilter = nullptr;

namespace {

bool IsGoing(const TComponent* Component)
{
    return Component->ComponentState().Contains(csDestroying);
}

// True while PaintGraphicControlsToDC runs. A call made from inside it, say by a child's paint
// handler, returns at once, even for a different parent.
bool paintingGraphicControls = false;

} // namespace

// ---------------------------------------------------------------------------
LRESULT SendWndMessage(HWND Wnd, UINT Msg, WPARAM WParam, LPARAM LParam)
{
    // The direct call returns whatever the handler leaves in Result, which starts at 0, so a
    // handler that ignores the message answers 0.
    TsCommonData* data = GetWndSkinData(Wnd);
    if (data && data->WndProc) {
        TMessage message{Msg, WParam, LParam, 0};
        data->WndProc(message);
        return message.Result;
    }
    return SendOwnMessage(Wnd, Msg, WParam, LParam);
}

// Chooses the route by kind of control: one without a window is reached by Perform, a windowed one
// through its handle. A windowed control that is being destroyed or has no handle yet gets nothing
// and the answer is 0, since asking for the handle would create the window.
LRESULT SendControlMessage(TControl* Control, UINT Msg, WPARAM WParam, LPARAM LParam)
{
    if (!Control)
        return 0;
    auto* winControl = dynamic_cast<TWinControl*>(Control);
    if (!winControl)
        return Control->Perform(Msg, WParam, LParam);
    if (IsGoing(winControl) || !winControl->HandleAllocated())
        return 0;
    return SendWndMessage(winControl->GetHandle(), Msg, WParam, LParam);
}

LRESULT SendWndCommand(HWND Wnd, int Command, LPARAM LParam)
{
    return SendWndMessage(Wnd, SkinCommandMessage, SkinCommandWParam(Command), LParam);
}

LRESULT SendControlCommand(TControl* Control, int Command, LPARAM LParam)
{
    return SendControlMessage(Control, SkinCommandMessage, SkinCommandWParam(Command), LParam);
}

LRESULT QueryControlCommand(TControl* Control, int Command)
{
    return SendControlCommand(Control, Command, 0);
}

// Only an answer of exactly 1 counts as yes; any other value, nonzero ones included, is a no.
bool QueryWndCommand(HWND Wnd, int Command)
{
    return SendWndCommand(Wnd, Command, 0) == 1;
}

void SetWindowRedraw(HWND Wnd, WPARAM Redraw)
{
    SendWndMessage(Wnd, WM_SETREDRAW, Redraw, 0);
}

// ---------------------------------------------------------------------------
namespace {
// The library's sends of pointer commands in progress on this thread, the
// innermost first.
thread_local const TLibraryRequest* currentRequest = nullptr;

// A copy of an old send's message, delivered late, names no send open
// now: serials come round only after every other value of lParam. They
// follow a count turned by a key of this process, so another program
// cannot name the send open now by counting on from one it saw.
std::atomic<uintptr_t> sendCount{0};

// A serial is the count times Factor, then xor Mask. Both steps can be undone within the word
// size, so two counts share a serial only after the count has wrapped. With Factor 5 and Mask 3,
// the counts 1, 2, 3 give 6, 9, 12.
struct TSerialKey {
    uintptr_t Factor;   // odd: the turn gives every value once
    uintptr_t Mask;
};

TSerialKey MakeSerialKey()
{
    TSerialKey key{0, 0};
    // If no random bytes are to be had, the key is mixed from the performance counter, a stack
    // address and the process id, so a key exists in either case.
    if (!RtlGenRandom(&key, sizeof key)) {
        LARGE_INTEGER now{};
        QueryPerformanceCounter(&now);
        key.Factor = static_cast<uintptr_t>(now.QuadPart) * 0x9E3779B9u;
        key.Mask = reinterpret_cast<uintptr_t>(&now) ^ GetCurrentProcessId();
    }
    // Applied after both branches, because either may leave an even factor. An even one would give
    // two counts the same product: with 2, the counts 1 and 1 plus half the range collide.
    key.Factor |= 1;
    return key;
}

// The key is made once, on the first call, and the atomic count gives every thread its own value.
// One count in a full cycle turns into 0, so the loop runs a second time at most.
LPARAM NextSerial()
{
    static const TSerialKey key = MakeSerialKey();
    for (;;) {
        const uintptr_t serial = (++sendCount * key.Factor) ^ key.Mask;
        if (serial != 0)   // lParam 0 is a command without an argument
            return static_cast<LPARAM>(serial);
    }
}

// Null for a null control, for one without a window of its own and for one whose handle is not
// made yet.
HWND WindowOf(const TControl* Control)
{
    // Asking for the handle of a control without one would make it.
    auto* winControl = dynamic_cast<TWinControl*>(const_cast<TControl*>(Control));
    return winControl && winControl->HandleAllocated() ? winControl->GetHandle() : nullptr;
}
} // namespace

// Puts the request at the head of this thread's list and remembers the former head. The other two
// constructors run this one first and then add the target.
TLibraryRequest::TLibraryRequest(int Command, const void* Argument)
    : wParam_(SkinCommandWParam(Command)),
      argument_(const_cast<void*>(Argument)),
      serial_(NextSerial()),
      outer_(currentRequest)
{
    currentRequest = this;
}

TLibraryRequest::TLibraryRequest(int Command, const void* Argument, HWND Target)
    : TLibraryRequest(Command, Argument)
{
    wnd_ = Target;
}

// Keeps both the control and its window, because the receiver may identify itself by either one.
// The window is read here, so a handle created after this point is not recognised.
TLibraryRequest::TLibraryRequest(int Command, const void* Argument, const TControl* Target)
    : TLibraryRequest(Command, Argument)
{
    control_ = Target;
    wnd_ = WindowOf(Target);
}

// Requests must end in the reverse order of their making and on the thread that made them; local
// variables around a send do so by themselves, also when the send throws.
TLibraryRequest::~TLibraryRequest()
{
    currentRequest = outer_;
}

// Compares only the parameters; both callers have already checked that Msg is the skin command
// message.
bool TLibraryRequest::Covers(const TMessage& Message) const
{
    return Message.WParam == wParam_ && Message.LParam == serial_ && sent_.Reached();
}

// Searches from the innermost open send outwards, so nested sends each find their own argument. A
// request without a target accepts any receiver, otherwise Receiver must be its window. The list
// belongs to one thread, so a handler running on another finds nothing; callers must expect null.
void* LibraryRequestArgument(const TMessage& Message, HWND Receiver)
{
    if (Message.Msg != SkinCommandMessage || Message.LParam == 0)
        return nullptr;
    for (const TLibraryRequest* request = currentRequest; request; request = request->outer_)
        if (request->Covers(Message) &&
            ((!request->wnd_ && !request->control_) || (Receiver && request->wnd_ == Receiver)))
            return request->argument_;
    return nullptr;
}

// As above, but the receiver may match by control or by window. A graphic control has no window
// and can match only by the control itself.
void* LibraryRequestArgument(const TMessage& Message, const TControl* Receiver)
{
    if (Message.Msg != SkinCommandMessage || Message.LParam == 0)
        return nullptr;
    const HWND receiverWnd = WindowOf(Receiver);
    for (const TLibraryRequest* request = currentRequest; request; request = request->outer_)
        if (request->Covers(Message) &&
            ((!request->wnd_ && !request->control_) || (Receiver && request->control_ == Receiver) ||
             (receiverWnd && request->wnd_ == receiverWnd)))
            return request->argument_;
    return nullptr;
}

// The request has to outlive the send, hence the local variable. Once this returns, the serial
// leads to nothing, so a receiver must do its work with Argument during the call.
LRESULT SendWndRequest(HWND Wnd, int Command, const void* Argument)
{
    const TLibraryRequest request(Command, Argument, Wnd);
    return SendWndCommand(Wnd, Command, request.Param());
}

// A windowed control without a handle is not reached: the answer is 0 and whatever Argument points
// to stays as the caller set it.
LRESULT SendControlRequest(TControl* Control, int Command, const void* Argument)
{
    const TLibraryRequest request(Command, Argument, Control);
    return SendControlCommand(Control, Command, request.Param());
}

// Perform needs no window, so this also reaches a windowed control whose handle does not exist
// yet. Control must not be null.
LRESULT PerformRequest(TControl* Control, int Command, const void* Argument)
{
    const TLibraryRequest request(Command, Argument, Control);
    return Control->Perform(SkinCommandMessage, SkinCommandWParam(Command), request.Param());
}

// Goes straight to SendOwnMessage, without the look at the window's skin data that SendWndRequest
// gets from SendWndMessage.
LRESULT SendMessageRequest(HWND Wnd, int Command, const void* Argument)
{
    const TLibraryRequest request(Command, Argument, Wnd);
    return SendOwnMessage(Wnd, SkinCommandMessage, SkinCommandWParam(Command), request.Param());
}

// ---------------------------------------------------------------------------
void RefreshChildControls(TWinControl* Parent)
{
    if (!Parent || Parent->ComponentState().Contains(csDesigning) || SkinChangeAnimating)
        return;
    // Only direct children are told. A windowed child must have a handle and be showing, while a
    // graphic child is told even when hidden.
    for (int i = 0; i < Parent->ControlCount(); ++i) {
        TControl* child = Parent->Controls(i);
        if (IsGoing(child))
            continue;
        if (auto* winChild = dynamic_cast<TWinControl*>(child)) {
            if (winChild->HandleAllocated() && winChild->Showing())
                SendWndCommand(winChild->GetHandle(), SKC_UPDATE_FINISHED, 0);
        } else {
            child->Perform(SkinCommandMessage, SkinCommandWParam(SKC_UPDATE_FINISHED), 0);
        }
    }
}

void RefreshChildWindows(HWND ParentWnd)
{
    // Walks the direct children in z-order. The style test matters for a null ParentWnd, where
    // GetTopWindow starts among the top-level windows.
    for (HWND child = GetTopWindow(ParentWnd); child; child = GetWindow(child, GW_HWNDNEXT))
        if (GetWindowLongW(child, GWL_STYLE) & WS_CHILD)
            SendWndCommand(child, SKC_UPDATE_FINISHED, 0);
}

void BroadcastToChildren(TWinControl* Parent, TMessage& Message)
{
    if (!Parent)
        return;
    // The count is read at every step: a handler may add or remove children.
    for (int i = 0; i < Parent->ControlCount(); ++i) {
        TControl* child = Parent->Controls(i);
        if (IsGoing(child))
            return;
        auto* winChild = dynamic_cast<TWinControl*>(child);
        if (!winChild || !winChild->HandleAllocated()) {
            Message.Result = child->Perform(Message.Msg, Message.WParam, Message.LParam);
            continue;
        }
        HWND wnd = winChild->GetHandle();
        // Each answer overwrites the one before, so the caller ends up with that of the last
        // control reached, and no answer stops the broadcast.
        Message.Result = SendWndMessage(wnd, Message.Msg, Message.WParam, Message.LParam);
        // The message goes deeper only below a child that has no skin handler and that the filter,
        // if set, does not hold back.
        if (!HasSkinHandler(wnd) && !(BroadcastChildFilter && BroadcastChildFilter(winChild)))
            BroadcastToChildren(winChild, Message);
    }
}

namespace {

// Passed by address through the enumeration's LPARAM. EnumChildWindows returns only when it is
// done, so the caller's local variables live long enough.
struct TChildWindowsBroadcast {
    HWND Parent;
    const TMessage* Message;
};

BOOL CALLBACK SendToDirectChild(HWND Wnd, LPARAM Param)
{
    auto* broadcast = reinterpret_cast<TChildWindowsBroadcast*>(Param);
    // EnumChildWindows also visits grandchildren and deeper windows; this test leaves only the
    // direct children.
    if (GetParent(Wnd) == broadcast->Parent)
        SendWndMessage(Wnd, broadcast->Message->Msg, broadcast->Message->WParam, broadcast->Message->LParam);
    return TRUE;
}

} // namespace

// The answers are dropped and Message stays unchanged, unlike in BroadcastToChildren.
void BroadcastToChildWindows(HWND ParentWnd, const TMessage& Message)
{
    TChildWindowsBroadcast broadcast{ParentWnd, &Message};
    EnumChildWindows(ParentWnd, SendToDirectChild, reinterpret_cast<LPARAM>(&broadcast));
}

// ---------------------------------------------------------------------------
TColor GetControlColor(TControl* Control)
{
    if (!Control)
        return clFuchsia;
    // Only a skinned control is asked by command; the others give their Color property. ColorToRGB
    // turns system colour constants into real RGB values in both cases.
    if (IsControlSkinned(Control))
        return ColorToRGB(static_cast<TColor>(
            Control->Perform(SkinCommandMessage, SkinCommandWParam(SKC_QUERY_COLOR), clFuchsia)));
    return ColorToRGB(Control->GetColor());
}

// A bare window handle has no Color property to fall back on, so the window is asked in every case
// but null.
TColor GetWindowColor(HWND Wnd)
{
    if (!Wnd)
        return clFuchsia;
    return ColorToRGB(static_cast<TColor>(
        SendWndMessage(Wnd, SkinCommandMessage, SkinCommandWParam(SKC_QUERY_COLOR), clFuchsia)));
}

// ---------------------------------------------------------------------------
bool IsControlReady(TControl* Control)
{
    // A control without a parent is never ready, which includes an ordinary top-level form.
    if (!Control || !Control->GetParent())
        return false;
    if (auto* winControl = dynamic_cast<TWinControl*>(Control); winControl && !winControl->HandleAllocated())
        return false;
    TComponentState state = Control->ComponentState();
    return !state.Contains(csLoading) && !state.Contains(csDestroying) &&
           !Control->ControlState.Contains(csReadingState) && !Control->ControlState.Contains(csCreating);
}

// Follows owners, not parents, and starts with Component itself. A button owned by a frame that a
// form owns gives that form; null when no owner up the chain is a form.
TCustomForm* FindOwnerForm(TComponent* Component)
{
    for (TComponent* c = Component; c; c = c->GetOwner())
        if (auto* form = dynamic_cast<TCustomForm*>(c))
            return form;
    return nullptr;
}

UINT TextFlagsForAlignment(TControl* Control, TAlignment Alignment)
{
    // The class library here reads left to right only, so the control's
    // bidirectional mode adds nothing.
    (void)Control;
    // Indexed by the order of TAlignment: left, right, centre. So taCenter, 2, picks DT_CENTER.
    // DT_VCENTER takes effect only together with DT_SINGLELINE, which the caller has to add.
    static constexpr UINT alignments[] = {DT_LEFT, DT_RIGHT, DT_CENTER};
    return alignments[Alignment] | DT_EXPANDTABS | DT_VCENTER;
}

// Gives the client area in coordinates that start at the window's outer top left corner, as a
// window DC uses them. A window at (100, 50) whose 300 by 200 client area starts at screen point
// (108, 81) gives (8, 31, 308, 231).
void GetClientRectInWindow(HWND Wnd, TRect& R)
{
    GetClientRect(Wnd, &R);
    POINT origin{0, 0};
    ClientToScreen(Wnd, &origin);
    RECT window{};
    GetWindowRect(Wnd, &window);
    OffsetRect(&R, origin.x - window.left, origin.y - window.top);
}

void GetWndClassName(HWND Wnd, String& Name)
{
    // Room for 128 characters and the terminator; a longer class name comes back cut, and a failed
    // call gives an empty name.
    wchar_t buffer[129] = {};
    int length = GetClassNameW(Wnd, buffer, 129);
    Name.assign(buffer, length > 0 ? static_cast<std::size_t>(length) : 0);
}

// Compares Font with the parent's font or, when there is no parent, with the defaults of a new
// TFont. Any difference in style, size, colour or name means it must be stored.
bool FontNeedsStoring(TControl* Control, TFont* Font, bool CompareColor)
{
    TOwned<TFont> reference(New<TFont>());
    if (Control && Control->GetParent()) {
        reference->Assign(Control->GetParent()->GetFont());
        if (!CompareColor)
            reference->SetColor(Control->GetFont()->GetColor());
    } else if (!CompareColor) {
        // Taking over the font's own colour makes the colour comparison below come out equal, so
        // it cannot decide the result.
        reference->SetColor(Font->GetColor());
    }
    return Font->GetStyle() != reference->GetStyle() || Font->GetSize() != reference->GetSize() ||
           Font->GetColor() != reference->GetColor() || Font->GetName() != reference->GetName();
}

// ---------------------------------------------------------------------------
namespace {

// Decides which children PaintGraphicControlsToDC handles; hidden ones pass at design time only.
// It is asked both when laying backgrounds and when painting.
bool IsPaintableChild(HDC DC, TControl* Child, const TPoint& Offset)
{
    if (!dynamic_cast<TGraphicControl*>(Child) || IsGoing(Child))
        return false;
    if (!Child->GetVisible() && !Child->ComponentState().Contains(csDesigning))
        return false;
    if (Child->GetWidth() <= 0 || Child->GetHeight() <= 0 || Child->ControlStyle.Contains(csNoDesignVisible))
        return false;
    // The tool bar paints its own buttons; only separators and dividers are left.
    if (auto* button = dynamic_cast<TToolButton*>(Child);
        button && (button->GetStyle() == tbsButton || button->GetStyle() == tbsCheck ||
                   button->GetStyle() == tbsDropDown))
        return false;
    RECT bounds = Child->GetBoundsRect();
    // The child lands at its bounds moved by Offset: that is the part of DC to test.
    OffsetRect(&bounds, Offset.x, Offset.y);
    // True if any part of the rectangle lies in the clip region, so a child wholly outside costs
    // no painting.
    return RectVisible(DC, &bounds) != FALSE;
}

// The parent's background under one child, into the memory DC.
void LayBackground(HDC MemDC, TControl* Child, const TacBGRequest& Request)
{
    // The memory bitmap uses the parent's coordinates, so the child's bounds serve unchanged as
    // the target.
    TRect r = Child->GetBoundsRect();
    if (Child->ControlStyle.Contains(csOpaque)) {
        PaintSolidRect(MemDC, r, GetControlColor(Child));
        return;
    }
    if (!Request.Bmp) {
        PaintSolidRect(MemDC, r, Request.Color);
        return;
    }
    HDC imageDC = Request.Bmp->GetCanvas()->GetHandle();
    // A point x of the parent is found at x + dx in the background image.
    const int dx = Request.Offset.x, dy = Request.Offset.y;
    if (Request.BgKind == bgImage) {
        BitBlt(MemDC, r.left, r.top, r.Width(), r.Height(), imageDC, r.left + dx, r.top + dy, SRCCOPY);
        return;
    }
    // An image that is not ready holds real content only in its border strips.
    PaintSolidRect(MemDC, r, Request.Color);
    const int w = Request.Bmp->GetWidth(), h = Request.Bmp->GetHeight();
    // The members of FillRect are the widths of the border strips, not coordinates. With an image
    // 200 wide and a right border of 10, the right strip starts at 190; a child covering 150 to
    // 198 gets its colour up to 190 and image pixels from there on.
    const TRect& fill = Request.FillRect;
    const TRect inImage = OffsetRectCopy(r, dx, dy);
    const TRect strips[] = {
        {inImage.left, inImage.top, inImage.right, fill.top},
        {inImage.left, inImage.top, fill.left, inImage.bottom},
        {inImage.left, h - fill.bottom, inImage.right, inImage.bottom},
        {w - fill.right, inImage.top, inImage.right, inImage.bottom},
    };
    for (const TRect& strip : strips) {
        TRect part;
        // A child away from an edge yields a strip that is turned inside out, such as top 20 and
        // bottom 4; the intersection is then empty and nothing is copied.
        if (IntersectRect(&part, &strip, &inImage))
            BitBlt(MemDC, part.left - dx, part.top - dy, part.Width(), part.Height(), imageDC, part.left,
                   part.top, SRCCOPY);
    }
}

void PaintChild(HDC MemDC, TWinControl* Parent, TControl* Child)
{
    TSavedDC saved(MemDC);
    POINT origin{};
    GetWindowOrgEx(MemDC, &origin);
    // Moves the origin so that the child's own (0, 0) lands on its place in the parent: with an
    // origin of 0 and Left 30 it becomes -30, and logical 0 falls on pixel 30. The clip is set
    // afterwards because it is given in these new coordinates.
    SetWindowOrgEx(MemDC, origin.x - Child->GetLeft(), origin.y - Child->GetTop(), nullptr);
    IntersectClipRect(MemDC, 0, 0, Child->GetWidth(), Child->GetHeight());
    // A child painted while its parent is in custom painting carries the same state for the length
    // of its paint. One that already has it is left alone, so that it is not taken away
    // afterwards.
    const bool lend = Parent->ControlState.Contains(csCustomPaint) && !Child->ControlState.Contains(csCustomPaint);
    if (lend)
        Child->ControlState << csCustomPaint;
    // A destructor does the taking back, so the flag goes even if the child's painting throws.
    struct TTakeBack {
        TControl* Child;
        bool Lent;
        ~TTakeBack()
        {
            if (Lent)
                Child->ControlState >> csCustomPaint;
        }
    } takeBack{Child, lend};
    TMessage paint{WM_PAINT, reinterpret_cast<WPARAM>(MemDC), 0, 0};
    // A speed button being designed paints itself, past any skin handling.
    if (dynamic_cast<TSpeedButton*>(Child) && Child->ComponentState().Contains(csDesigning))
        Child->Dispatch(paint);
    else
        Child->Perform(WM_PAINT, paint.WParam, 0);
}

} // namespace

void PaintGraphicControlsToDC(HDC DC, TWinControl* Parent, const TPoint& Offset, bool OnlyIfVisible)
{
    if (paintingGraphicControls || !Parent)
        return;
    TFlagGuard guard(paintingGraphicControls);
    if (OnlyIfVisible && !Parent->GetVisible() && !Parent->ComponentState().Contains(csDesigning))
        return;
    if (Parent->ControlCount() == 0)
        return;
    RECT clip{};
    // With nothing left to paint on, the parent is told by command and no child is touched.
    int clipKind = GetClipBox(DC, &clip);
    if (clipKind == NULLREGION || IsRectEmpty(&clip)) {
        SendControlCommand(Parent, SKC_SET_HALF_VISIBLE, 0);
        return;
    }
    TacBGRequest request;
    // Asks only for a description of the background; LayBackground later paints from it under each
    // child.
    GetControlBGInfo(request, Parent, false);

    auto* form = dynamic_cast<TCustomForm*>(Parent);
    const bool mdiMain = form && form->GetFormStyle() == fsMDIForm;
    std::vector<TControl*> paintable;
    // The DC goes first, letting go of the bitmap selected into it.
    TBitmapHandle bitmap;
    TMemoryDC memDC;
    for (int i = 0; i < Parent->ControlCount(); ++i) {
        TControl* child = Parent->Controls(i);
        if (!IsPaintableChild(DC, child, Offset))
            continue;
        if (mdiMain && child->GetAlign() != alNone)
            child->Perform(SkinCommandMessage, SkinCommandWParam(SKC_REPAINT), 0);
        // The bitmap is made at the first child that needs it, so a parent without one costs
        // nothing. The backgrounds of this child and all later ones are laid before any child
        // paints: laid one at a time, a later background would wipe out what an overlapping
        // earlier child had painted.
        if (paintable.empty()) {
            TWindowDC screen(nullptr);
            // As large as the whole parent, so children are painted and copied at their own
            // coordinates.
            bitmap.Reset(CreateCompatibleBitmap(screen.Get(), Parent->GetWidth(), Parent->GetHeight()));
            if (!bitmap || !memDC)
                return;
            SelectObject(memDC.Get(), bitmap.Get());
            for (int j = i; j < Parent->ControlCount(); ++j) {
                TControl* later = Parent->Controls(j);
                if (IsPaintableChild(DC, later, Offset))
                    LayBackground(memDC.Get(), later, request);
            }
        }
        paintable.push_back(child);
        PaintChild(memDC.Get(), Parent, child);
    }
    // Copying waits until all have painted, so DC receives only finished pictures. Offset is added
    // on the DC side alone.
    for (TControl* child : paintable) {
        // A child that left its area transparent keeps what DC shows.
        if (GetPixel(memDC.Get(), child->GetLeft(), child->GetTop()) == 0xFF00FF)
            continue;
        BitBlt(DC, child->GetLeft() + Offset.x, child->GetTop() + Offset.y, child->GetWidth(), child->GetHeight(),
               memDC.Get(), child->GetLeft(), child->GetTop(), SRCCOPY);
    }
}

// ---------------------------------------------------------------------------
namespace {

// Steps shared by both requests: the asker's origin moved so that the
// answerer paints R where the asker wants it.
template <class Send>
void DrawBackgroundInto(TacBGRequest& Request, Send SendPaint)
{
    TSavedDC saved(Request.DrawDC);
    // The two shifts cancel out on the device: with Offset.x 20 and R.left 5, R.left becomes 25
    // while the viewport moves by -20, so the pixel is still 5. Request.R stays shifted when this
    // returns.
    OffsetViewportOrgEx(Request.DrawDC, -Request.Offset.x, -Request.Offset.y, nullptr);
    OffsetRect(&Request.R, Request.Offset.x, Request.Offset.y);
    IntersectClipRect(Request.DrawDC, Request.R.left, Request.R.top, Request.R.right, Request.R.bottom);
    // The erase comes first, as the paint goes on top of it.
    SendPaint(WM_ERASEBKGND, reinterpret_cast<WPARAM>(Request.DrawDC));
    SendPaint(WM_PAINT, reinterpret_cast<WPARAM>(Request.DrawDC));
}

} // namespace

bool GetWindowBGInfo(TacBGRequest& Request, HWND Wnd, bool PleaseDraw)
{
    // bgNone marks the request as unanswered. It must be set before the send, because a kind other
    // than bgNone afterwards is taken as the answer.
    Request.BgKind = bgNone;
    Request.PleaseDraw = PleaseDraw;
    Request.FillRect = TRect();
    SendWndRequest(Wnd, SKC_QUERY_BACKGROUND, &Request);
    if (Request.BgKind != bgNone)
        return true;
    if (PleaseDraw) {
        // The window has now painted itself into DrawDC. BgKind is not set here and the result is
        // false, so false does not mean that nothing was drawn.
        DrawBackgroundInto(Request, [Wnd](UINT msg, WPARAM dc) { SendMessageW(Wnd, msg, dc, 0); });
        return false;
    }
    TsSkinManager* manager = DefaultManager;
    // Without an active skin manager the plain button face colour stands in.
    Request.Color = manager && manager->CommonSkinData.Active ? manager->GetGlobalColor() : clBtnFace;
    Request.BgKind = bgColor;
    return false;
}

// Returns true on every path, so callers must look at BgKind to learn what they got. Control must
// not be null: the fallbacks use it directly.
bool GetControlBGInfo(TacBGRequest& Request, TControl* Control, bool PleaseDraw)
{
    // Cleared because LayBackground takes a null Bmp to mean a plain fill with Color.
    Request.Bmp = nullptr;
    Request.BgKind = bgNone;
    Request.PleaseDraw = PleaseDraw;
    Request.FillRect = TRect();
    SendControlRequest(Control, SKC_QUERY_BACKGROUND, &Request);
    if (Request.BgKind != bgNone)
        return true;
    if (PleaseDraw) {
        DrawBackgroundInto(Request, [Control](UINT msg, WPARAM dc) { Control->Perform(msg, dc, 0); });
    } else {
        Request.BgKind = bgColor;
        // An answer of 0 is read as no answer, and the control's Color property is used instead.
        auto answer = static_cast<TColor>(Control->Perform(SkinCommandMessage, SkinCommandWParam(SKC_QUERY_COLOR), 0));
        Request.Color = answer != 0 ? answer : ColorToRGB(Control->GetColor());
    }
    return true;
}

// Only a bgImage request becomes cache info that is ready. Any other kind is marked not ready and
// carries the fill colour and the border widths, so a plain colour and an unfinished image take
// the same form.
TCacheInfo BGInfoToCacheInfo(const TacBGRequest& Request)
{
    if (Request.BgKind == bgImage)
        return MakeCacheInfo(Request.Bmp, Request.Offset.x, Request.Offset.y);
    TCacheInfo info;
    info.Bmp = Request.Bmp;
    info.X = Request.Offset.x;
    info.Y = Request.Offset.y;
    info.Ready = false;
    info.FillColor = ColorToRGB(Request.Color);
    info.FillRect = Request.FillRect;
    return info;
}
