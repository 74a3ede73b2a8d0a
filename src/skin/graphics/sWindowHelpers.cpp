/*
 * Draws controls, with their children and overlapping siblings, into bitmaps, and answers
 * questions about skin colours, the mouse, hints, layered windows and monitor work areas. Painting
 * runs in a circle: PaintControlToBitmap chooses between the control itself and its parent's
 * background, the full path prints the window and calls PaintChildWindowsToBitmap, and that
 * returns to PaintControlToBitmap for the children. Position travels in the DC's window origin,
 * which callers move to the control's corner beforehand and restore afterwards.
 * sWindowHelpers_Initialize must run before the theme module and the hint animation can be used;
 * sWindowHelpers_Finalize gives the module back.
 */
#include "sWindowHelpers.h"
#include "Forms.h"
#include "GdiHandles.h"
#include "MDIForms.h"
#include "PlatformProbe.h"
#include "ProcBinding.h"
#include "ScopeExit.h"
#include "TabControls.h"
#include "UniqueHandle.h"
#include "acntUtils.h"
#include "sAlphaGraph.h"
#include "sVclUtils.h"
#include <algorithm>

// Null until sWindowHelpers_Initialize binds it, and null again after sWindowHelpers_Finalize, so
// test it before a call.
TSetWindowTheme SetWindowThemeProc = nullptr;
TRects SkinChangeRects;

namespace {

// Owns the loaded module that SetWindowThemeProc points into; the pointer is therefore cleared
// before this handle is reset.
TModuleHandle uxTheme;

using TAnimateWindow = BOOL(WINAPI*)(HWND, DWORD, DWORD);
// Stays null when user32 has no such function; ShowHintAt then shows the hint without the fade.
TAnimateWindow animateWindowProc = nullptr;

// Null for a graphic control and for a null argument alike.
TWinControl* AsWinControl(TControl* Control) { return dynamic_cast<TWinControl*>(Control); }

bool InDesignOrLoading(const TControl* Control)
{
    const TComponentState state = Control->ComponentState();
    return state.Contains(csLoading) || state.Contains(csDesigning);
}

// The title section's normal or hot state, when the skin has that section.
const TsGenState* SectionState(const TsSkinManager* Manager, TacSection Section, int State)
{
    // A negative index means the skin lacks the section. The callers take the null result as the
    // sign to use a palette colour instead.
    const int index = Manager->ConstData.Sections[Section];
    if (index < 0 || !Manager->IsValidSkinIndex(index))
        return nullptr;
    // The address lies inside the manager's gd array, so use it at once and do not keep it across
    // a change of that array.
    return &Manager->gd[static_cast<std::size_t>(index)].Props[State];
}

// Matches the whole 32-bit value, top byte included, and leaves Result untouched when it answers
// false.
bool SkinColorOfConstant(const TsSkinManager* m, Cardinal Color, TColor& Result)
{
    static const struct {
        Cardinal Value;
        TacPaletteColors Entry;
    } table[] = {
        {0xFF00006C, pcEditText_Alert},    {0xFF003E0A, pcEditText_Ok},     {0xFF004C4C, pcEditText_Warning},
        {0xFFC9FFD2, pcEditBG_Ok},         {0xFFBAFFFF, pcEditBG_Warning},  {0xFFDBDBFF, pcEditBG_Alert},
        {0xFFD5D5FF, pcBtnToneRed},        {0xFFBDBDFF, pcBtnToneRedActive}, {0xFFE1FFD2, pcBtnToneGreen},
        {0xFFCDFFB4, pcBtnToneGreenActive}, {0xFFFFEDC9, pcBtnToneBlue},    {0xFFFFE9BE, pcBtnToneBlueActive},
        {0xFF0000B4, pcBtnRedText},        {0xFF0000A2, pcBtnRedTextActive}, {0xFF28851A, pcBtnGreenText},
        {0xFF008E00, pcBtnGreenTextActive}, {0xFFAE7400, pcBtnBlueText},    {0xFF916000, pcBtnBlueTextActive},
    };
    for (const auto& entry : table)
        if (entry.Value == Color) {
            Result = m->Palette[entry.Entry];
            return true;
        }
    return false;
}

// The low byte alone picks the case: clBtnFace, 0xFF00000F, gives 15, which is COLOR_BTNFACE, and
// so the palette's main colour. Title and hint colours come from their skin sections, with a
// palette entry standing in when a section is absent.
TColor SkinColorOfSystem(const TsSkinManager* m, TColor Color)
{
    const TColor* p = m->Palette;
    const TsGenState* titleHot = SectionState(m, ssFormTitle, 1);
    const TsGenState* titleNormal = SectionState(m, ssFormTitle, 0);
    const TsGenState* hint = SectionState(m, ssHint, 0);
    switch (Color & 0xFF) {
    case COLOR_SCROLLBAR: case COLOR_BACKGROUND: case COLOR_MENU: case COLOR_APPWORKSPACE:
    case COLOR_BTNFACE: case COLOR_MENUBAR:
        return p[pcMainColor];
    case COLOR_ACTIVECAPTION: case COLOR_GRADIENTACTIVECAPTION:
        return titleHot ? titleHot->Color : p[pcMainColor];
    case COLOR_INACTIVECAPTION: case COLOR_GRADIENTINACTIVECAPTION:
        return titleNormal ? titleNormal->Color : p[pcMainColor];
    case COLOR_WINDOW:
        return p[pcEditBG];
    case COLOR_WINDOWFRAME: case COLOR_ACTIVEBORDER: case COLOR_INACTIVEBORDER:
        return p[pcBorder];
    case COLOR_MENUTEXT: case COLOR_BTNTEXT:
        return p[pcLabelText];
    case COLOR_WINDOWTEXT:
        return p[pcEditText];
    case COLOR_CAPTIONTEXT:
        return titleHot ? titleHot->FontColor.Color : p[pcLabelText];
    case COLOR_HIGHLIGHT: case COLOR_MENUHILIGHT:
        return p[pcSelectionBG_Focused];
    case COLOR_HIGHLIGHTTEXT:
        return p[pcSelectionText_Focused];
    case COLOR_BTNSHADOW: case COLOR_3DDKSHADOW:
        return static_cast<TColor>(MixColors(p[pcMainColor], 0, 180));
    case COLOR_GRAYTEXT:
        return static_cast<TColor>(MixColors(p[pcMainColor], p[pcLabelText], 127));
    case COLOR_INACTIVECAPTIONTEXT:
        return titleNormal ? titleNormal->FontColor.Color : p[pcLabelText];
    case COLOR_BTNHIGHLIGHT:
        return static_cast<TColor>(MixColors(p[pcMainColor], p[pcSelectionBG_Focused], 127));
    case COLOR_3DLIGHT:
        return static_cast<TColor>(MixColors(p[pcMainColor], 0xFFFFFF, 180));
    case COLOR_INFOTEXT:
        return hint ? hint->FontColor.Color : p[pcEditText];
    case COLOR_INFOBK:
        return hint ? hint->Color : p[pcEditBG];
    case COLOR_HOTLIGHT:
        return p[pcWebTextHot];
    default:
        // An index without a skin counterpart keeps the colour Windows has for it.
        return static_cast<TColor>(ColorToRGB(Color));
    }
}

// The caller placed the DC's origin at the control: its place there is
// (0, 0), whatever X and Y say of the bitmap.
void PaintHiddenControl(TBitmap* Bitmap, TControl* Control)
{
    TacBGRequest request;
    request.Offset = TPoint(0, 0);
    request.R = ControlRect(Control);
    // The parent is asked, since its background is what shows where the control is hidden.
    // PaintControlToBitmap comes here only when there is a parent.
    GetControlBGInfo(request, Control->GetParent(), false);
    HDC dc = Bitmap->GetCanvas()->GetHandle();
    if (request.BgKind == bgImage && request.Bmp) {
        // The source point is the control's place in the parent plus the offset in the answer: a
        // control at (10, 20) with an answered offset of (3, 4) is copied from (13, 24).
        BitBlt(dc, 0, 0, Control->GetWidth(), Control->GetHeight(), request.Bmp->GetCanvas()->GetHandle(),
               Control->GetLeft() + request.Offset.x, Control->GetTop() + request.Offset.y, SRCCOPY);
    } else {
        PaintSolidRect(dc, Bounds(0, 0, Control->GetWidth(), Control->GetHeight()), request.Color);
    }
}

// Windowed controls are reached through their window, graphic ones by Perform. In both cases the
// DC announced with SKC_SET_PRINTING must be taken back with a 0 after WM_PRINT, or the control
// would go on holding a DC that is no longer meant for it.
void PaintVisibleControl(TBitmap* Bitmap, TControl* Control, TsSkinProvider* Provider)
{
    TCanvas* canvas = Bitmap->GetCanvas();
    // The VCL may free the DC of an unlocked bitmap canvas while messages are handled, and
    // messages are sent below while dc is in use. The DC state is declared after the lock, so it
    // is restored before the canvas is unlocked.
    canvas->Lock();
    const TScopeExit unlock([canvas] { canvas->Unlock(); });
    HDC dc = canvas->GetHandle();
    const TSavedDC saved(dc);
    const LPARAM dcParam = reinterpret_cast<LPARAM>(dc);
    if (TWinControl* win = AsWinControl(Control)) {
        // The children of an MDI client are no controls of the form: they
        // are painted first, each at its own place.
        if (auto* form = dynamic_cast<TCustomForm*>(win); form && form->GetFormStyle() == fsMDIForm)
            for (int i = 0; i < MDIChildCount(form); ++i) {
                TCustomForm* child = MDIChildren(form, i);
                if (!child)
                    continue;
                // Saved anew for each child, so that the offsets of several children do not add
                // up.
                const TSavedDC childSaved(dc);
                // A negative window origin moves the drawing right and down: for a child at (30,
                // 40) the origin drops by 30 and 40, and the child's (0, 0) lands 30 right of and
                // 40 below the form's.
                OffsetWindowOrgEx(dc, -child->GetLeft(), -child->GetTop(), nullptr);
                PaintControlToBitmap(Bitmap, child, child->GetLeft(), child->GetTop(), nullptr, false);
            }
        // A tab sheet's children lie inside its border width; the saved DC
        // takes the origin back at the end.
        if (const int border = dynamic_cast<TTabSheet*>(win) ? win->GetBorderWidth() : 0)
            OffsetWindowOrgEx(dc, -border, -border, nullptr);
        // GetHandle creates the window if the control has none yet.
        HWND wnd = win->GetHandle();
        LRESULT answer = SendWndCommand(wnd, SKC_SET_PRINTING, dcParam);
        // A window that accepts the printing command or has a skin handler prints itself by
        // WM_PRINT; others go through the VCL's PaintTo.
        if (answer == 1 || HasSkinHandler(wnd)) {
            answer = SendWndMessage(wnd, WM_PRINT, reinterpret_cast<WPARAM>(dc), 0);
            SendWndCommand(wnd, SKC_SET_PRINTING, 0);
        } else {
            win->PaintTo(dc, 0, 0);
        }
        // After WM_PRINT this is the answer to WM_PRINT, after PaintTo still the one to
        // SKC_SET_PRINTING. In both cases -2 keeps the child windows from being painted here.
        if (answer != -2)
            PaintChildWindowsToBitmap(win, Bitmap);
        if (Provider) {
            if (Provider->BorderForm) {
                TRect r = win->GetClientRect();
                OffsetRect(&r, Provider->OffsetX(), Provider->OffsetY());
                // The last row of the bitmap is left out: with a height of 300 the bottom is at
                // most 299, and the rectangle ends before that row.
                r.bottom = std::min<LONG>(r.bottom, Bitmap->GetHeight() - 1);
                // Plain GDI drawing does not maintain the alpha channel, so the client area is
                // made opaque once the window and its children are painted.
                SetBitmap32Alpha(Bitmap, r, 255, clNone);
            }
            // Sent last, so that the receiver finds the finished picture. The bitmap goes as a
            // library request, whose argument can be looked up only while this send is open.
            SendWndRequest(wnd, SKC_FORM_IMAGE_READY, Bitmap);
        }
    } else {
        Control->Perform(SkinCommandMessage, SkinCommandWParam(SKC_SET_PRINTING), dcParam);
        Control->Perform(WM_PRINT, reinterpret_cast<WPARAM>(dc), 0);
        Control->Perform(SkinCommandMessage, SkinCommandWParam(SKC_SET_PRINTING), 0);
    }
}

} // namespace

// ---------------------------------------------------------------------------
TOutputWindow::TOutputWindow(TComponent*) : TCustomControl(nullptr) {}

// The constructor hands no owner on, so no owner frees this window; that is left to whoever
// creates it.
void TOutputWindow::AfterConstruction()
{
    TCustomControl::AfterConstruction();
    SetCaption(L"acOutputWindow");
    SetVisible(false);
    SetColor(clFuchsia);
    SetTag(NoSkinTag);
}

void TOutputWindow::CreateParams(TCreateParams& Params)
{
    TCustomControl::CreateParams(Params);
    // Windows refuses to create a child window without a parent. The style is replaced as a whole,
    // not added to, which also drops WS_CHILD, and the application's window becomes the owner.
    if (!GetParent() && !GetParentWindow()) {
        Params.Style = WS_POPUP;
        Params.WndParent = Application ? Application->GetHandle() : nullptr;
    }
}

void TOutputWindow::WndProc(TMessage& Message)
{
    switch (Message.Msg) {
    // The answer 1 reports the background as erased, so nothing is filled in ahead of the
    // painting.
    case WM_ERASEBKGND:
        Message.Result = 1;
        return;
    case WM_NCPAINT:
        Message.Result = 0;
        return;
    }
    TCustomControl::WndProc(Message);
}

// ---------------------------------------------------------------------------
void GetMousePos(TPoint& Point)
{
    // A failed query gives (0, 0), which callers cannot tell from a cursor in that corner.
    POINT p;
    Point = GetCursorPos(&p) ? TPoint(p) : TPoint(0, 0);
}

TColor ColorToSkinColor(TColor Color, TsSkinManager* Manager)
{
    // System colours and the skin's constants have the top bit set and are negative here; other
    // values are plain RGB and stay free of the skin.
    if (Color >= 0)
        return static_cast<TColor>(ColorToRGB(Color));
    TsSkinManager* m = Manager ? Manager : DefaultManager;
    if (m && m->CommonSkinData.Active) {
        TColor result = 0;
        // Must come before the system colours, which look at the low byte alone: 0xFF003E0A would
        // be read as index 10, COLOR_ACTIVEBORDER, and give the border colour instead of
        // pcEditText_Ok.
        if (SkinColorOfConstant(m, static_cast<Cardinal>(Color), result))
            return result;
        if (m->Options.ChangeSysColors)
            return SkinColorOfSystem(m, Color);
        return static_cast<TColor>(ColorToRGB(Color));
    }
    // Without an active skin, the skin's constants serve as their own RGB: 0xFF00006C has 108 in
    // the low 24 bits, above 100, and becomes 0x00006C. clBtnFace has 15 there and is looked up as
    // a system colour.
    const Cardinal low = static_cast<Cardinal>(Color) & 0xFFFFFF;
    return low > 100 ? static_cast<TColor>(low) : static_cast<TColor>(ColorToRGB(Color));
}

HWND GetTopParentWnd(HWND Wnd)
{
    // For a popup window GetParent answers the owner, so the climb goes on through owners as well
    // as parents.
    while (HWND parent = GetParent(Wnd))
        Wnd = parent;
    return Wnd;
}

// Wnd itself counts, and so do owners of popup windows; a null Wnd answers false.
bool IsSameOrChildWindow(HWND Wnd, HWND Ancestor)
{
    for (; Wnd; Wnd = GetParent(Wnd))
        if (Wnd == Ancestor)
            return true;
    return false;
}

bool IsMouseOverWindow(HWND Wnd)
{
    if (!Wnd)
        return false;
    TWindowDC dc(Wnd, true);
    RECT clip;
    // Only a plain rectangular visible region passes. A window that is fully covered, or covered
    // so that an irregular shape remains, answers false.
    if (!dc.Get() || GetClipBox(dc.Get(), &clip) != SIMPLEREGION)
        return false;
    RECT window;
    GetWindowRect(Wnd, &window);
    // The clip box is relative to the window and the cursor to the screen: a box (0, 0, 200, 50)
    // in a window at (100, 300) becomes (100, 300, 300, 350).
    OffsetRect(&clip, window.left, window.top);
    TPoint p;
    GetMousePos(p);
    return PtInRect(&clip, p) != 0;
}

bool IsMouseOverControl(TControl* Control)
{
    if (!Control)
        return false;
    TPoint cursor;
    GetMousePos(cursor);
    TWinControl* win = AsWinControl(Control);
    if (win) {
        if (!win->HandleAllocated())
            return false;
        RECT r;
        GetWindowRect(win->GetHandle(), &r);
        if (!PtInRect(&r, cursor))
            return false;
        // The rectangle test says nothing of windows lying on top, so the window under the cursor
        // must be this one or lie below it in the parent chain.
        HWND under = WindowFromPoint(cursor);
        return !under || IsSameOrChildWindow(under, win->GetHandle());
    }
    TWinControl* parent = Control->GetParent();
    if (!parent || !parent->HandleAllocated() || !IsWindowEnabled(GetTopParentWnd(parent->GetHandle())))
        return false;
    const TPoint local = Control->ScreenToClient(cursor);
    if (!TRect(0, 0, Control->GetWidth(), Control->GetHeight()).Contains(local))
        return false;
    TWindowDC dc(parent->GetHandle());
    RECT clip;
    if (!dc.Get() || GetClipBox(dc.Get(), &clip) == ERROR)
        return false;
    // The clip box is in the parent's coordinates, the cursor in the control's: with clip.left 15
    // and the control at 10, local.x must be 5 or more.
    return local.x >= clip.left - Control->GetLeft() && local.y >= clip.top - Control->GetTop();
}

TControl* FindControlUnderMouse()
{
    // An active graphic control in the default manager wins without a look at the cursor.
    if (DefaultManager && DefaultManager->GetActiveGraphControl())
        return DefaultManager->GetActiveGraphControl();
    TPoint cursor;
    GetMousePos(cursor);
    TControl* found = FindVCLWindow(cursor);
    TWinControl* win = AsWinControl(found);
    if (!win)
        return found;
    const TPoint local = win->ScreenToClient(cursor);
    // Runs from the end of the list, because later children lie over earlier ones. Direct children
    // are tested, not their own children.
    for (int i = win->ControlCount() - 1; i >= 0; --i) {
        TControl* child = win->Controls(i);
        if (TRect(child->GetBoundsRect()).Contains(local))
            return child;
    }
    return win;
}

void RequestControlAdapter(TControl* Control)
{
    if (!Control || InDesignOrLoading(Control))
        return;
    // The form gets the control as a library request, so a message from elsewhere cannot pass it a
    // pointer in the same way.
    if (TCustomForm* form = GetParentForm(Control, true))
        SendControlRequest(form, SKC_ADAPT_CONTROL, Control);
}

// Proc sees a parent before its children and may free, move or remove the child it is given.
void ForEachChildControl(TWinControl* Parent, void* Data, const TChildControlProc& Proc)
{
    if (!Parent)
        return;
    int i = 0;
    // The count is read again on each turn because Proc can change the list. With A, B, C and A
    // removed at slot 0, B moves to slot 0 and i stays 0; stepping on would skip B.
    while (i < Parent->ControlCount()) {
        TControl* child = Parent->Controls(i);
        Proc(child, Data);
        const bool stillHere = i < Parent->ControlCount() && Parent->Controls(i) == child;
        if (stillHere) {
            if (TWinControl* win = AsWinControl(child))
                ForEachChildControl(win, Data, Proc);
            ++i;
        } else if (Parent->ContainsControl(child)) {
            // Moved elsewhere in the list: it was visited, go on with the next slot.
            ++i;
        }
        // Freed or taken away: the next child has moved into slot i.
    }
}

// The DC's window origin must already be at the control's corner; X and Y are merely handed on and
// place nothing. A Provider is given for the form being captured, not for children or siblings.
void PaintControlToBitmap(TBitmap* Bitmap, TControl* Control, int X, int Y, TsSkinProvider* Provider,
                          bool WithSiblings)
{
    if (!Bitmap || !Control)
        return;
    TWinControl* parent = Control->GetParent();
    HDC dc = Bitmap->GetCanvas()->GetHandle();
    // The clip holds the later siblings to the control's own area too,
    // shown or hidden; it stays with this call: the caller's DC goes on
    // unclipped.
    const TSavedDC saved(dc);
    if (!Provider || !Provider->BorderForm)
        IntersectClipRect(dc, 0, 0, Control->GetWidth(), Control->GetHeight());
    // A hidden control is still painted in full when it has a Provider, no parent or is being
    // designed. The hidden path can therefore count on a parent.
    if (Provider || !parent || Control->GetVisible() || Control->ComponentState().Contains(csDesigning))
        PaintVisibleControl(Bitmap, Control, Provider);
    else
        PaintHiddenControl(Bitmap, Control);
    if (!WithSiblings || !parent)
        return;
    const TRect bounds = Control->GetBoundsRect();
    for (int i = 0; i < parent->ControlCount(); ++i) {
        if (parent->Controls(i) != Control)
            continue;
        // Siblings further on in the list lie over the control, so they are drawn afterwards, in
        // list order. Earlier ones are beneath it and are left out.
        for (int k = i + 1; k < parent->ControlCount(); ++k) {
            TControl* sibling = parent->Controls(k);
            RECT overlap;
            const TRect siblingBounds = sibling->GetBoundsRect();
            if (dynamic_cast<TOutputWindow*>(sibling) || !sibling->GetVisible() ||
                !IntersectRect(&overlap, &siblingBounds, &bounds))
                continue;
            // For a control at (10, 10) and a sibling at (30, 15) this is (20, 5): the origin goes
            // from (0, 0) to (-20, -5), and the sibling's corner is drawn at (20, 5) of the
            // control.
            const int dx = sibling->GetLeft() - Control->GetLeft(), dy = sibling->GetTop() - Control->GetTop();
            POINT org;
            GetWindowOrgEx(dc, &org);
            SetWindowOrgEx(dc, org.x - dx, org.y - dy, nullptr);
            // Runs at the end of each turn, so the next sibling is again measured from the
            // control's own origin.
            const TScopeExit back([dc, org] { SetWindowOrgEx(dc, org.x, org.y, nullptr); });
            // Without siblings of its own: this loop already reaches the later ones, and they
            // would be painted repeatedly.
            PaintControlToBitmap(Bitmap, sibling, X + dx, Y + dy, nullptr, false);
        }
        break;
    }
}

// Paints the windowed children in list order, so a later child covers an earlier one without the
// sibling pass.
void PaintChildWindowsToBitmap(TWinControl* Control, TBitmap* Bitmap)
{
    if (!Control || !Bitmap)
        return;
    for (int i = 0; i < Control->ControlCount(); ++i) {
        TWinControl* child = AsWinControl(Control->Controls(i));
        // Hidden children are included at design time. A child without a handle is skipped, so its
        // window is not created just for the picture.
        if (!child || !(child->GetVisible() || child->ComponentState().Contains(csDesigning)) ||
            !child->HandleAllocated())
            continue;
        HDC dc = Bitmap->GetCanvas()->GetHandle();
        const TSavedDC saved(dc);
        auto* form = dynamic_cast<TCustomForm*>(child);
        if (!form || child->GetParent()) {
            POINT org;
            GetWindowOrgEx(dc, &org);
            SetWindowOrgEx(dc, org.x - child->GetLeft(), org.y - child->GetTop(), nullptr);
        }
        PaintControlToBitmap(Bitmap, child, child->GetLeft(), child->GetTop(), nullptr, false);
    }
}

void MoveControlBehind(TControl* Control, TControl* Sibling)
{
    TWinControl* parent = Control ? Control->GetParent() : nullptr;
    if (!parent)
        return;
    // Control ends up directly after Sibling in the list. With A, B, C, D, moving A (0) to C (2)
    // asks for place 2 and gives B, C, A, D; moving D (3) to A (0) asks for place 1 and gives A,
    // D, B, C.
    int own = -1, sibling = -1;
    for (int i = 0; i < parent->ControlCount(); ++i) {
        if (parent->Controls(i) == Control)
            own = i;
        if (parent->Controls(i) == Sibling)
            sibling = i;
    }
    // A null Sibling, or one with another parent, is not found and leaves the order as it was.
    if (sibling < 0 || own < 0 || own == sibling)
        return;
    // Taking the control out first shifts a later sibling one place down.
    parent->SetChildOrder(Control, own < sibling ? sibling : sibling + 1);
}

void ClearBitmapRects(const TRects& Rects, TBitmap* Bitmap)
{
    for (const TRect& r : Rects)
        FillBitmap32Rect(Bitmap, r, 0, 0);
}

// True only when this call added the layered style, so the caller can tell whether it is the one
// to take it off again.
bool SetWindowLayered(HWND Wnd, bool Layered, Byte Alpha)
{
    if (Layered && LayeredWindowsAvailable()) {
        bool added = false;
        const LONG exStyle = GetWindowLongW(Wnd, GWL_EXSTYLE);
        if (!(exStyle & WS_EX_LAYERED)) {
            SetWindowLongW(Wnd, GWL_EXSTYLE, exStyle | WS_EX_LAYERED);
            added = true;
        }
        if (auto setAttributes = LayoutBindings().SetLayeredWindowAttributes)
            setAttributes(Wnd, clNone, Alpha, LWA_ALPHA);
        return added;
    }
    // Reached also when layering is asked for but not available. Either way the window is left
    // without WS_VISIBLE, and the caller has to show it again.
    SetWindowLongW(Wnd, GWL_STYLE, GetWindowLongW(Wnd, GWL_STYLE) & ~WS_VISIBLE);
    SetWindowLongW(Wnd, GWL_EXSTYLE, GetWindowLongW(Wnd, GWL_EXSTYLE) & ~WS_EX_LAYERED);
    return false;
}

// Windows rejects UpdateLayeredWindow after SetLayeredWindowAttributes until the layered style has
// been cleared and set again. A window given its alpha by SetWindowLayered must first go through
// that function with Layered false.
void PaintLayeredWindow(HWND Wnd, TBitmap* Bitmap, Byte Alpha, const TPoint* Position)
{
    // Holds the substitute bitmap, as large as the window, until the update below has copied it.
    TOwned<TBitmap> own;
    if (!Bitmap) {
        RECT r;
        GetWindowRect(Wnd, &r);
        own.reset(MakeBitmap32(r.right - r.left, r.bottom - r.top));
        Bitmap = own.get();
    }
    BLENDFUNCTION blend;
    InitBlendFunction(blend, Alpha);
    SIZE size{Bitmap->GetWidth(), Bitmap->GetHeight()};
    POINT source{0, 0};
    const TWindowDC screen(nullptr);
    const LONG exStyle = GetWindowLongW(Wnd, GWL_EXSTYLE);
    if (!(exStyle & WS_EX_LAYERED)) {
        const bool aero = IsAeroEnabled();
        // Without Aero the window is hidden while its style changes, the area beneath is redrawn
        // at once, and then it is marked visible again, so that its old picture does not stay on
        // the screen.
        if (!aero)
            SetWindowLongW(Wnd, GWL_STYLE, GetWindowLongW(Wnd, GWL_STYLE) & ~WS_VISIBLE);
        SetWindowLongW(Wnd, GWL_EXSTYLE, exStyle | WS_EX_LAYERED);
        if (!aero) {
            RECT r;
            GetWindowRect(Wnd, &r);
            RedrawWindow(GetDesktopWindow(), &r, nullptr, RDW_UPDATENOW | RDW_ALLCHILDREN | RDW_INVALIDATE);
            SetWindowLongW(Wnd, GWL_STYLE, GetWindowLongW(Wnd, GWL_STYLE) | WS_VISIBLE);
        }
    }
    if (auto update = LayoutBindings().UpdateLayeredWindow) {
        POINT position = Position ? POINT(*Position) : POINT{};
        // A null position leaves the window where it is and changes its picture and size.
        update(Wnd, screen.Get(), Position ? &position : nullptr, &size, Bitmap->GetCanvas()->GetHandle(), &source,
               clNone, &blend, ULW_ALPHA);
    }
}

// The plain path releases a new window to the caller, who then has to free it; the other path
// returns the window AlphaHints works with. Of R, the top left corner is used.
THintWindow* ShowHintAt(const String& Text, const TRect& R)
{
    const TPoint at(R.left, R.top);
    if (AlphaHints && AlphaHints->Active()) {
        AlphaHints->ShowHint(at, Text, Application ? Application->GetHintHidePause() : 2500);
        return AlphaHints->HintWindow();
    }
    if (Text.empty())
        return nullptr;
    TOwned<THintWindow> hint(HintWindowClass(nullptr));
    hint->SetVisible(false);
    hint->SetColor(clInfoBk);
    TRect r = hint->CalcHintRect(800, Text, nullptr);
    // For R at (100, 200) the hint moves by (108, 216), which puts it below and to the right of
    // the point.
    OffsetRect(&r, at.x + 8, at.y + 16);
    TRect work;
    GetWorkAreaAt(at, work);
    // Empty when no monitor's work area holds the point; the hint then stays where it is.
    // Otherwise a right edge of 1950 in an area ending at 1920 moves the hint 30 to the left.
    if (!work.IsEmpty()) {
        if (r.right > work.right)
            OffsetRect(&r, work.right - r.right, 0);
        if (r.bottom > work.bottom)
            OffsetRect(&r, 0, work.bottom - r.bottom);
    }
    HWND wnd = hint->GetHandle();
    // A hint window that answers 1 shows itself in ActivateHint, so the manual placing and showing
    // below must not run as well.
    if (QueryWndCommand(wnd, SKC_QUERY_HANDLED)) {
        hint->ActivateHint(r, Text);
        return hint.release();
    }
    hint->SetCaption(Text);
    r.bottom += 4;
    hint->SetParentWindow(Application ? Application->GetHandle() : nullptr);
    hint->SetBoundsRect(r);
    // A new parent window may have made a new window.
    wnd = hint->GetHandle();
    // Topmost without activation, so the window the user is working in keeps the focus.
    SetWindowPos(wnd, HWND_TOPMOST, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE);
    BOOL animation = FALSE, fade = FALSE;
    // The fade takes a text under 100 characters, the bound function and both system settings. The
    // showing below happens with or without it.
    if (Text.size() < 100 && animateWindowProc && SystemParametersInfoW(SPI_GETTOOLTIPANIMATION, 0, &animation, 0) &&
        animation && SystemParametersInfoW(SPI_GETTOOLTIPFADE, 0, &fade, 0) && fade)
        animateWindowProc(wnd, 200, AW_BLEND);
    ShowWindow(wnd, SW_SHOWNOACTIVATE);
    InvalidateRect(wnd, nullptr, TRUE);
    return hint.release();
}

// Gives an empty rectangle when there is no Screen, no Form or no monitor for it.
void GetFormWorkArea(TCustomForm* Form, TRect& R)
{
    TMonitor* monitor = Screen && Form ? Screen->MonitorFromWindow(Form->GetHandle()) : nullptr;
    R = monitor ? TRect(monitor->WorkareaRect()) : TRect();
}

void GetWorkAreaAt(const TPoint& Point, TRect& R)
{
    // Emptied first, so that an empty rectangle means no work area holds the point; ShowHintAt
    // relies on this.
    R = TRect();
    if (!Screen)
        return;
    for (int i = 0; i < Screen->MonitorCount(); ++i) {
        const TRect work = Screen->Monitors(i)->WorkareaRect();
        if (work.Contains(Point)) {
            R = work;
            return;
        }
    }
}

int SumAlignedChildSizes(TWinControl* Parent, TAlign Alignment, bool WithGraphicControls)
{
    // Heights add up for top and bottom, widths for left and right: visible alTop children of 20
    // and 30 give 50. Other alignments give 0.
    const bool vertical = Alignment == alTop || Alignment == alBottom;
    if (!Parent || !(vertical || Alignment == alLeft || Alignment == alRight))
        return 0;
    int sum = 0;
    for (int i = 0; i < Parent->ControlCount(); ++i) {
        TControl* child = Parent->Controls(i);
        if (!child->GetVisible() || child->GetAlign() != Alignment || (!WithGraphicControls && !AsWinControl(child)))
            continue;
        sum += vertical ? child->GetHeight() : child->GetWidth();
    }
    return sum;
}

bool AreThemesEnabled()
{
    return PlatformProbe().ThemeActive;
}

HMODULE UxThemeModule()
{
    // Null when the module is not loaded. The handle still belongs to uxTheme, so callers must not
    // free it.
    return uxTheme.Get();
}

void sWindowHelpers_Initialize()
{
    HMODULE module = LoadLibraryW(L"UXTHEME");
    // Old systems answered failures with small values instead of null.
    if (reinterpret_cast<ULONG_PTR>(module) > 32) {
        uxTheme.Reset(module);
        BindProc(SetWindowThemeProc, module, "SetWindowTheme");
    }
    // user32 is not loaded here, just looked up, so there is no handle to release in
    // sWindowHelpers_Finalize.
    animateWindowProc = BindProc<TAnimateWindow>(GetModuleHandleW(L"user32.dll"), "AnimateWindow");
}

void sWindowHelpers_Finalize()
{
    SetWindowThemeProc = nullptr;
    uxTheme.Reset();
    SkinChangeRects.clear();
}
