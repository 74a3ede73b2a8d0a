// The extended border window of a skinned form: its geometry, its region,
// how it follows the form, and the mouse over it.
//
// The window paints nothing of its own: it shows the provider's cache image
// with UpdateLayeredWindow. ExBorderShowing keeps an update from re-entering
// through the messages that its own SetWindowPos and UpdateLayeredWindow
// calls cause; acInMouseMsg keeps the picture while a mouse message edits
// the region.
#include "sBorderWindow.h"
#include "acTitleBar.h"
#include "GdiHandles.h"
#include "ScopeExit.h"
#include "sAlphaGraph.h"
#include "sFormAnimations.h"
#include "sFrameHooks.h"
#include "sGraphUtils.h"
#include "sGraphUtilsRows.h"
#include "sSkinManager.h"
#include "sSkinProviderFrame.h"
#include "sSystemMenu.h"
#include "sTitleButtons.h"
#include "sVclUtils.h"
#include "sWindowHelpers.h"
#include "OwnMessages.h"
#include <algorithm>

namespace {

// Watches the pointer while a pixel of the shadow is cut out.
constexpr UINT_PTR HoleWatchTimer = 0x6B0D;

bool HasState(const TComponent* Component, TComponentStateItem Item)
{
    // Without a component no state is set, so callers can pass a pointer that may be null.
    return Component && Component->ComponentState().Contains(Item);
}

TPoint MessagePoint(LPARAM LParam)
{
    // The words are read as signed numbers because a screen left of or above the primary one has
    // negative coordinates: 0xFFF6 means -10, not 65526.
    return TPoint(static_cast<short>(LOWORD(LParam)), static_cast<short>(HIWORD(LParam)));
}

bool Inside(const TRect& R, const TPoint& P)
{
    // The right and bottom edges lie outside, so two rectangles that share an edge never both
    // claim a point: a width of 10 from 0 covers 0 to 9.
    return P.x >= R.left && P.x < R.right && P.y >= R.top && P.y < R.bottom;
}

// Inclusive bounds, as the resize bands are measured.
bool InsideInclusive(const TRect& R, const TPoint& P)
{
    return P.x >= R.left && P.x <= R.right && P.y >= R.top && P.y <= R.bottom;
}

bool IsMainForm(TCustomForm* Form)
{
    return Application && Application->GetMainForm() == Form;
}

bool Terminating()
{
    return Application && Application->Terminated();
}

// The square where both skinned scroll bars of the form meet, P an image point.
bool InScrollBarsCorner(TacProviderBorderForm* Border, const TPoint& P)
{
    HWND owner = Border->OwnerHandle();
    // One missing bar is enough for there to be no corner. Otherwise the square starts where the
    // client area ends in the image: with offsets 10 and 30, a client of 400 by 300 and bars of
    // 17, it runs from (410, 330) to (427, 347).
    const TSize bars = SkinnedScrollBars(Border->sp, owner);
    if (bars.cx <= 0 || bars.cy <= 0)
        return false;
    RECT client{};
    GetClientRect(owner, &client);
    const int x = Border->sp->OffsetX() + client.right, y = Border->sp->OffsetY() + client.bottom;
    return Inside(TRect(x, y, x + bars.cx, y + bars.cy), P);
}

// Where the visible form lies inside the border window.
TPoint VisibleFormOffset(TacProviderBorderForm* Border)
{
    TsSkinManager* manager = Border->SkinManager();
    const TRect S = Border->ShadowSize();
    // Draw mode 0, or no skin manager, places the form behind the shadow margin. The other modes
    // use the skin's content offset in place of the shadow on both axes.
    if (!manager || manager->CommonSkinData.ExDrawMode == 0)
        return TPoint(S.left + Border->ExtraBorderWidth(), S.top + Border->ExtraTitleHeight());
    const int content = manager->CommonSkinData.ExContentOffs;
    return TPoint(Border->ExtraBorderWidth() + content, Border->ExtraTitleHeight() + content);
}

} // namespace

// The frame around client and bars is equally wide on every side.
TSize SkinnedScrollBars(TsSkinProvider* Provider, HWND Owner)
{
    // Without a live scroll bar list or a window there are no skinned bars, and the zero size adds
    // nothing to the callers' sums.
    if (!Provider || !Provider->ListSW || Provider->ListSW->Destroyed || !Owner)
        return TSize{0, 0};
    const LONG style = GetWindowLongW(Owner, GWL_STYLE);
    RECT wr{}, client{};
    GetWindowRect(Owner, &wr);
    GetClientRect(Owner, &client);
    POINT origin{0, 0};
    ClientToScreen(Owner, &origin);
    const int side = origin.x - wr.left;
    // What remains at the right beyond the client area and the frame is the bar. With a window
    // from 0 to 400, a client starting at 8 and 367 wide, 400 - 375 - 8 leaves 17. A negative
    // remainder counts as no bar.
    const int vert = (style & WS_VSCROLL) ? std::max<int>(0, wr.right - (origin.x + client.right) - side) : 0;
    const int horz = (style & WS_HSCROLL) ? std::max<int>(0, wr.bottom - (origin.y + client.bottom) - side) : 0;
    return TSize{vert, horz};
}

// ---------------------------------------------------------------------------
TacProviderBorderForm::TacProviderBorderForm(TsSkinProvider* AOwner)
    : sp(AOwner), SkinData(AOwner ? AOwner->FCommonData : nullptr),
      link_(std::make_shared<TacProviderBorderForm*>(this))
{
    ParentHandle = nullptr;
    CreateNewForm();
}

TacProviderBorderForm::TacProviderBorderForm(TacBorderOwner* AOwner)
    : SkinData(AOwner ? AOwner->BorderSkinData() : nullptr), Owner(AOwner),
      link_(std::make_shared<TacProviderBorderForm*>(this))
{
    ParentHandle = nullptr;
    CreateNewForm();
}

// The shared link is cleared before anything else. Messages that arrive while the window is being
// freed then go to the old procedure instead of into this object. Animations are left alone when
// the provider is itself being destroyed.
TacProviderBorderForm::~TacProviderBorderForm()
{
    *link_ = nullptr;
    if (sp && !HasState(sp, csDestroying))
        sp->KillAnimations();
    FreeBorderWindow(this);
}

// Gives null both when there is no provider and when its border form is of another type.
TacProviderBorderForm* ProviderBorderForm(const TsSkinProvider* Provider)
{
    return Provider ? dynamic_cast<TacProviderBorderForm*>(Provider->BorderForm) : nullptr;
}

void TacProviderBorderForm::CreateNewForm()
{
    // In this state no window is made and AForm stays as it was, which is why callers test AForm
    // again after the call.
    if (FormState() & 0x2000)
        return;
    // The form's region has to be applied anew for each new window; UpdateExBordersPos does so
    // once and then sets the flag.
    MainRgnReady = false;
    auto* form = New<TacGlowForm>(nullptr);
    form->TransparentMouse = false;
    form->HandleNeeded();
    HWND wnd = form->GetHandle();
    // Replaces the whole extended style, so no other extended bit survives. The layered bit is
    // what UpdateLayeredWindow needs.
    SetWindowLongW(wnd, GWL_EXSTYLE, WS_EX_LAYERED);
    HWND owner = OwnerHandle();
    // For a top-level window this sets the owner, which keeps the border above the form in the
    // window order unless it is placed otherwise. The call returns the previous owner, and that is
    // what ParentHandle stores.
    ParentHandle = reinterpret_cast<HWND>(
        SetWindowLongPtrW(wnd, GWLP_HWNDPARENT, reinterpret_cast<LONG_PTR>(owner)));
    OldBorderProc = form->WindowProc;
    // The handler captures copies of the link and of the old procedure, not this. It can therefore
    // still run after the object is gone, and it then sees a null link.
    std::shared_ptr<TacProviderBorderForm*> link = link_;
    TWndMethod old = OldBorderProc;
    form->WindowProc = [link, old](TMessage& Message) {
        if (*link) {
            try {
                (*link)->BorderProc(Message);
            } catch (...) {
                // Nothing raised by a handler leaves the window procedure.
            }
        } else if (old) {
            old(Message);
        }
    };
    AForm = form;
}

// ---------------------------------------------------------------------------
HWND TacProviderBorderForm::OwnerHandle()
{
    if (Owner)
        return Owner->BorderOwnerWnd();
    // The handle is taken only if the form already has one, since asking for it would create the
    // window. Callers have to expect null.
    return sp && sp->Form && sp->Form->HandleAllocated() ? sp->Form->GetHandle() : nullptr;
}

Cardinal TacProviderBorderForm::FormState()
{
    if (Owner)
        return Owner->BorderOwnerState();
    return sp ? sp->GetFormState() : 0;
}

TsSkinManager* TacProviderBorderForm::SkinManager()
{
    return SkinData ? SkinData->GetSkinManager() : nullptr;
}

void TacProviderBorderForm::PaintAll()
{
    if (Owner)
        Owner->BorderPaintAll();
    if (sp)
        sp->PaintAll();
}

bool TacProviderBorderForm::OwnerMaximized()
{
    HWND owner = OwnerHandle();
    return owner && IsZoomed(owner);
}

bool TacProviderBorderForm::OwnerMinimized()
{
    HWND owner = OwnerHandle();
    return owner && IsIconic(owner);
}

TRect TacProviderBorderForm::ShadowSize()
{
    if (Owner)
        return Owner->BorderShadowSize();
    return sp ? sp->ShadowSize() : TRect(0, 0, 0, 0);
}

int TacProviderBorderForm::SkinTitleHeight()
{
    TsSkinManager* manager = SkinManager();
    return manager ? SkinTitleHeightOf(manager->CommonSkinData, OwnerMaximized()) : 0;
}

int SkinTitleHeightOf(const TsSkinDataValues& Skin, bool Maximized)
{
    // A damaged skin's value must not make a picture, or a maximised place,
    // of absurd size.
    return std::clamp<int>(Maximized && Skin.ExMaxHeight != 0 ? Skin.ExMaxHeight : Skin.ExTitleHeight, 0,
                           MaxExtendedSize);
}

int TacProviderBorderForm::SkinBorderWidth()
{
    TsSkinManager* manager = SkinManager();
    return manager ? std::clamp<int>(manager->CommonSkinData.ExBorderWidth, 0, MaxExtendedSize) : 0;
}

int TacProviderBorderForm::ExtraTitleHeight()
{
    // The extra height is what the extended caption has over the normal one, less the window
    // border. With 40, 23 and a border of 8 that makes 9.
    if (Owner)
        return Owner->BorderCaptionHeight(true) - Owner->BorderCaptionHeight(false) -
               GetWndBorderWidth(OwnerHandle(), this, false);
    if (!sp)
        return 0;
    return sp->CaptionHeight(true) - sp->CaptionHeight(false) - GetWndBorderWidth(OwnerHandle(), this, false);
}

int TacProviderBorderForm::ExtraBorderWidth()
{
    return BorderFormExtraBorderWidth(this, OwnerHandle());
}

int TacProviderBorderForm::OffsetX()
{
    if (Owner)
        return Owner->BorderWindowOffset().x;
    // The distance from the border window's left edge to the form's. With a skin border of 6, a
    // shadow of 10 and a window border of 8 the window starts 8 pixels left of the form.
    return SkinBorderWidth() + ShadowSize().left - GetWndBorderWidth(OwnerHandle(), this, false);
}

int TacProviderBorderForm::OffsetY()
{
    if (Owner)
        return Owner->BorderWindowOffset().y;
    const TRect S = ShadowSize();
    if (sp && sp->FSysExHeight)
        return S.top + ExtraTitleHeight() + 4;
    // A form without a caption gets no skin title either. With a top shadow of 10, a title of 40,
    // a border of 8 and a caption of 23 the offset is 19; without a caption it is 10 - 8 = 2.
    const int C = sp ? sp->CaptionHeight(false) : 0;
    const int T = C != 0 ? SkinTitleHeight() : 0;
    return S.top + T - GetWndBorderWidth(OwnerHandle(), this, false) - C;
}

int TacProviderBorderForm::MinTopCoord()
{
    TRect R;
    if (AForm && AForm->HandleAllocated()) {
        RECT w{};
        GetWindowRect(AForm->GetHandle(), &w);
        // The monitor is chosen by the centre of the border window, then by its top left corner if
        // that gave no area, and last by the form itself.
        GetWorkAreaAt(TPoint(w.left + (w.right - w.left) / 2, w.top + (w.bottom - w.top) / 2), R);
        if (R.IsEmpty())
            GetWorkAreaAt(TPoint(w.left, w.top), R);
    }
    if (R.IsEmpty() && sp && sp->Form)
        GetFormWorkArea(sp->Form, R);
    return R.top;
}

HWND TacProviderBorderForm::GetTopWnd()
{
    HWND owner = OwnerHandle();
    if (sp && sp->Form && sp->Form->GetFormStyle() == fsStayOnTop)
        return HWND_TOP;
    if (owner && (GetWindowLongW(owner, GWL_EXSTYLE) & WS_EX_TOPMOST))
        return HWND_TOPMOST;
    // Used as the window to insert behind, so with the form's own handle the border comes to lie
    // directly below the form.
    return owner;
}

// ---------------------------------------------------------------------------
HRGN TacProviderBorderForm::MakeRgn(int NewWidth, int NewHeight)
{
    if (Owner)
        return OwnerMakeRgn();
    // Null stands for no region, which shows the window whole. A handle that is returned belongs
    // to the caller until SetWindowRgn has accepted it.
    if (!AForm || !AForm->HandleAllocated() || !sp || !sp->Form)
        return nullptr;
    HWND wnd = AForm->GetHandle();
    HWND owner = OwnerHandle();
    RECT wr{};
    GetWindowRect(wnd, &wr);
    const int W = wr.right - wr.left, H = wr.bottom - wr.top;
    const TRect S = ShadowSize();
    const int B = GetWndBorderWidth(owner, this, false) + ExtraBorderWidth();
    TRegionHandle region;
    if (OwnerMaximized())
        // The shadow and borders of a maximised form are not shown.
        region.Reset(CreateRectRgn(S.left + B, S.top + 4, W - B - S.right, H - B - S.bottom));
    const Cardinal fs = FormState();
    // Creates the full rectangle only where no region exists yet, so the smaller one of a
    // maximised form is not overwritten.
    auto whole = [&] {
        if (!region)
            region.Reset(CreateRectRgn(0, 0, W, H));
    };
    if (!(fs & 0x1000)) {
        if (fs & (0x80 | 0x100 | 0x200)) {
            // In these states the client area is not cut out; what may go is the band above the
            // work area. With the window at -20 and a work area from 0, the upper 20 rows are
            // removed. MovRgnChanged remembers the cut, so that WM_MOVE rebuilds the region once
            // more when the window has come down again.
            const int minTop = MinTopCoord();
            if (wr.top < minTop) {
                whole();
                const TRegionHandle band(CreateRectRgn(0, 0, W, minTop - wr.top));
                CombineRgn(region.Get(), region.Get(), band.Get(), RGN_DIFF);
                MovRgnChanged = true;
            } else {
                MovRgnChanged = false;
            }
        } else {
            // The client area shows the form itself.
            RECT client{};
            if (owner)
                GetClientRect(owner, &client);
            int cw = client.right, ch = client.bottom;
            if ((fs & 0x1) && (NewWidth > 0 || NewHeight > 0)) {
                // The size being applied: the client follows the new frame.
                RECT win{};
                GetWindowRect(owner, &win);
                TSizeConstraints* limits = sp->Form->GetConstraints();
                int nw = NewWidth, nh = NewHeight;
                // A maximum of 0 means no limit. The minimum is applied after the maximum and so
                // wins if the two contradict each other.
                if (limits->GetMaxWidth() > 0)
                    nw = std::min(nw, limits->GetMaxWidth());
                if (limits->GetMaxHeight() > 0)
                    nh = std::min(nh, limits->GetMaxHeight());
                nw = std::max(nw, limits->GetMinWidth());
                nh = std::max(nh, limits->GetMinHeight());
                // The frame keeps its thickness, so the client grows by as much as the window: a
                // window going from 500 to 600 turns a client width of 484 into 584.
                cw += nw - (win.right - win.left);
                ch += nh - (win.bottom - win.top);
            }
            // The skinned scroll bars are the form's own too.
            const TSize bars = SkinnedScrollBars(sp, owner);
            cw += bars.cx;
            ch += bars.cy;
            const int x = sp->OffsetX();
            int y = sp->OffsetY();
            if (!(fs & 0x2000)) {
                // The menu rows lie above the client area and are drawn by the form too. The hole
                // starts higher and grows by the same amount, so its lower edge stays where it
                // was.
                const int menu = sp->MenuLines() * sp->MenuHeight();
                y -= menu;
                ch += menu;
            }
            whole();
            // Sizes below zero are raised to zero. CreateRectRgn would otherwise swap the edges
            // and cut a hole on the wrong side.
            const TRegionHandle hole(CreateRectRgn(x, y, x + std::max(0, cw), y + std::max(0, ch)));
            CombineRgn(region.Get(), region.Get(), hole.Get(), RGN_DIFF);
        }
    } else {
        whole();
    }
    return region.Release();
}

// Puts back the full region after CutPixelUnderMouse or a move has asked for it through ResetRgn.
// Without that request it returns at once, so it can be called on each mouse message.
void TacProviderBorderForm::UpdateRgn()
{
    if (!ResetRgn || !AForm || !AForm->HandleAllocated())
        return;
    ResetRgn = false;
    // An empty timer object replaces the running one and so ends the watch on the cut pixel, which
    // the new region closes.
    holeWatch_ = {};
    TRegionHandle region(MakeRgn(0, 0));
    // On success the system owns the region, and it must not be deleted here. On failure the
    // handle object still holds it and frees it.
    if (SetWindowRgn(AForm->GetHandle(), region.Get(), FALSE))
        region.Release();
}

HRGN TacProviderBorderForm::BlurRegion()
{
    TBitmap* cache = SkinData ? SkinData->FCacheBmp : nullptr;
    if (!cache)
        return nullptr;
    const int W = cache->GetWidth(), H = cache->GetHeight();
    const TRect S = ShadowSize();
    // The rectangle reaches one pixel beyond the visible form on each side. The caller gets the
    // handle, and without a cache image it gets null.
    HRGN region = CreateRectRgn(S.left - 1, S.top - 1, W - S.right + 1, H - S.bottom + 1);
    TsSkinManager* manager = SkinManager();
    const int side = manager ? manager->CommonSkinData.ExContentOffs : 0;
    const TPixelRows rows = PixelRows32(cache);
    if (!rows || side <= 0)
        return region;
    // Pure black pixels in the corner squares stay clear of the blur.
    const TRect corners[] = {
        TRect(S.left - 1, S.top - 1, S.left - 1 + side, S.top - 1 + side),
        TRect(W - S.right + 1 - side, S.top - 1, W - S.right + 1, S.top - 1 + side),
        TRect(S.left - 1, H - S.bottom + 1 - side, S.left - 1 + side, H - S.bottom + 1),
        TRect(W - S.right + 1 - side, H - S.bottom + 1 - side, W - S.right + 1, H - S.bottom + 1)};
    for (const TRect& c : corners)
        for (int y = std::max<int>(c.top, 0); y < std::min<int>(c.bottom, H); ++y)
            for (int x = std::max<int>(c.left, 0); x < std::min<int>(c.right, W); ++x)
                if ((rows.Row(y)[x] & 0xFFFFFF) == 0) {
                    // The test masks out the alpha byte, so a black pixel counts whatever its
                    // opacity.
                    const TRegionHandle dot(CreateRectRgn(x, y, x + 1, y + 1));
                    CombineRgn(region, region, dot.Get(), RGN_DIFF);
                }
    return region;
}

// ---------------------------------------------------------------------------
void TacProviderBorderForm::UpdateExBordersPos(bool Redraw, Byte Blend)
{
    if (Owner) {
        OwnerUpdatePos(Redraw, Blend);
        return;
    }
    // Leaves early while an update is already running: the window calls further down cause
    // messages that lead back here.
    if (Terminating() || ExBorderShowing || !sp || !sp->Form || !SkinData)
        return;
    HWND owner = OwnerHandle();
    RECT ownerRect{};
    if (!owner || !GetWindowRect(owner, &ownerRect))
        return;
    if (SkinData->PrintDC || AnimationRunning)
        return;
    // The stand-in's Left lags the window only while a move is being applied.
    if (!IsIconic(owner) && sp->Form->GetLeft() != ownerRect.left)
        return;
    if (FormState() & 0x2000)
        return;
    // A minimised form has no border window: its restore makes it again.
    if (!AForm && IsIconic(owner))
        return;
    if (!AForm)
        CreateNewForm();
    if (!AForm)
        return;
    if ((SkinData->CtrlSkinState & 0x800) || sp->FInAnimation || SkinData->FUpdating || !sp->NonClientSkinned())
        return;
    if (HasState(sp, csDestroying) || HasState(sp->Form, csDestroying)) {
        // The form is going: its extended borders go first. This frees
        // this object; nothing of it is touched after.
        sp->UpdateExtBorders(false);
        return;
    }
    if (!IsWindowVisible(owner) && (FormState() == 0 || FormState() == 0x200000)) {
        // A hidden form keeps no border window; the next update makes it again.
        FreeBorderWindow(this);
        // The window is gone but this object stays. Marking the image as changed makes the next
        // update paint it afresh for the new window.
        SkinData->BGChanged = true;
        return;
    }
    // Reset by the scope guard on each way out, including an exception from painting; left set, it
    // would block all later updates.
    ExBorderShowing = true;
    const TScopeExit showing([this] { ExBorderShowing = false; });
    constexpr UINT KeepAll = SWP_NOMOVE | SWP_NOSIZE | SWP_NOREDRAW | SWP_NOACTIVATE | SWP_NOOWNERZORDER |
                             SWP_NOSENDCHANGING;
    if (sp->Form->GetFormStyle() == fsStayOnTop && GetActiveWindow() == owner)
        SetWindowPos(owner, HWND_TOP, 0, 0, 0, 0, KeepAll);
    else if (GetWindowLongW(owner, GWL_EXSTYLE) & WS_EX_TOPMOST)
        SetWindowPos(owner, HWND_TOPMOST, 0, 0, 0, 0, KeepAll);
    // The calls above send messages to the form, and their handlers may have freed the border
    // window. AForm is therefore checked again here, and once more after the painting.
    if (!AForm)
        CreateNewForm();
    if (!AForm)
        return;
    // Null is a placeholder for now: in this state the place in the window order is looked up
    // further down, after the image is ready.
    HWND after = (FormState() & 0x1) ? nullptr : GetTopWnd();

    TsSkinManager* manager = SkinManager();
    if ((FormState() & 0x1180) || SkinChanging) {
        if (SkinData->BGChanged)
            PaintAll();
        Redraw = true;
        TBitmap* cache = SkinData->FCacheBmp;
        TRect work;
        GetFormWorkArea(sp->Form, work);
        // The picture is copied from the window only if its right and bottom edges lie within the
        // work area. Otherwise the form is drawn into a new bitmap.
        if (!sp->FInAnimation && cache && ownerRect.right <= work.right && ownerRect.bottom <= work.bottom) {
            // The live client picture goes into the image.
            RECT client{};
            GetClientRect(owner, &client);
            POINT origin{0, 0};
            ClientToScreen(owner, &origin);
            // The image offset gives the form's corner, and the frame thickness leads on to its
            // client area. An offset of 8 and a frame of 8 put the copy at 16.
            const int x = OffsetX() + (origin.x - ownerRect.left), y = OffsetY() + (origin.y - ownerRect.top);
            const TWindowDC dc(owner, true);
            BitBlt(cache->GetCanvas()->GetHandle(), x, y, client.right, client.bottom, dc.Get(),
                   origin.x - ownerRect.left, origin.y - ownerRect.top, SRCCOPY);
            // GDI copies do not produce usable alpha values, and UpdateLayeredWindow blends by
            // them. Without this step the copied client area could show through.
            SetBitmap32Alpha(cache, TRect(x, y, x + client.right, y + client.bottom), 255, clNone);
        } else {
            TBitmap* fresh = sp->CreateFormBitmap(false);
            // If no bitmap could be made, the old image stays in use. Where it is replaced, the
            // local cache pointer is out of date, so the pointer is fetched again below.
            if (fresh) {
                FreeAndNil(SkinData->FCacheBmp);
                SkinData->FCacheBmp = fresh;
            }
        }
        if (SkinData->FCacheBmp)
            SendMessageRequest(owner, SKC_FORM_IMAGE_READY, SkinData->FCacheBmp);
    } else if (SkinData->BGChanged) {
        PaintAll();
        Redraw = true;
    }
    if (!AForm)
        return;
    // With a minimised form, or while the 0x1 bit is set, the border goes behind the window that
    // precedes the form and so ends up directly above the form. In the other cases it goes
    // directly below it.
    if (!after)
        after = IsIconic(owner) || (FormState() & 0x1) ? GetWindow(owner, GW_HWNDPREV) : owner;

    HWND wnd = AForm->GetHandle();
    TBitmap* cache = SkinData->FCacheBmp;
    RECT borderRect{};
    GetWindowRect(wnd, &borderRect);
    // Compares the image with the window as it stands. A difference forces a new picture even if
    // the caller did not ask for a redraw.
    const bool sizeChanged = cache && (cache->GetWidth() != borderRect.right - borderRect.left ||
                                       cache->GetHeight() != borderRect.bottom - borderRect.top);
    UINT flags = SWP_NOACTIVATE | SWP_NOOWNERZORDER | SWP_NOSENDCHANGING;
    if (FormState() & 0x1)
        flags |= SWP_NOZORDER;
    if (!Redraw && !sizeChanged)
        flags |= SWP_NOSIZE;
    if (!Redraw)
        flags |= SWP_NOREDRAW;
    // Placed so that the form's corner in the image falls on the real one: a form at 200 with an
    // offset of 8 puts the window at 192.
    const POINT pos{ownerRect.left - OffsetX(), ownerRect.top - OffsetY()};

    if (LayeredWindowsAvailable() && (Redraw || sizeChanged) && !acInMouseMsg && cache && cache->GetWidth() > 0 &&
        cache->GetHeight() > 0) {
        // A form with its own alpha blending keeps that value, and Blend is ignored for it.
        const Byte alpha = sp->Form->GetAlphaBlend() ? sp->Form->GetAlphaBlendValue() : Blend;
        if (sizeChanged)
            SetWindowPos(wnd, nullptr, pos.x, pos.y, cache->GetWidth(), cache->GetHeight(),
                         SWP_NOACTIVATE | SWP_NOZORDER | SWP_NOREDRAW | SWP_NOOWNERZORDER | SWP_NOSENDCHANGING);
        const bool blur = manager && manager->Effects() && manager->Effects()->AllowAeroBluring &&
                          manager->CommonSkinData.UseAeroBluring && IsAeroEnabled();
        EnableBlurBehind(wnd, blur, blur ? BlurRegion() : nullptr);
        // Follows the same ownership rule as UpdateRgn: the region is let go only when the system
        // has taken it.
        auto setRegion = [&](BOOL Repaint) {
            TRegionHandle region(MakeRgn());
            if (SetWindowRgn(wnd, region.Get(), Repaint))
                region.Release();
        };
        // In the 0x80 state the region is set before the new picture, without a repaint. The
        // second call below, after the picture, is for updates with none of the bits 0x80, 0x100
        // and 0x1000, so the two never both run for the same state.
        if (FormState() & 0x80)
            setRegion(FALSE);
        {
            const TWindowDC screen(nullptr);
            POINT source{0, 0};
            SIZE size{cache->GetWidth(), cache->GetHeight()};
            POINT at = pos;
            BLENDFUNCTION blend{AC_SRC_OVER, 0, alpha, AC_SRC_ALPHA};
            // Position, size and picture change in one call, so the window is not seen at its new
            // place with the old image. The source alpha works per pixel, and the constant alpha
            // is applied on top of it.
            UpdateLayeredWindow(wnd, screen.Get(), &at, &size, cache->GetCanvas()->GetHandle(), &source, 0, &blend,
                                ULW_ALPHA);
        }
        if (!(FormState() & 0x1180))
            setRegion(TRUE);
        const bool wasVisible = IsWindowVisible(wnd);
        if (wasVisible) {
            SetWindowPos(wnd, after, 0, 0, 0, 0, flags | SWP_NOMOVE | SWP_NOSIZE);
        } else {
            // A border shown at alpha 0 must not let the system paint the form.
            const LONG style = GetWindowLongW(owner, GWL_STYLE);
            // Only done if the form has the visible style, so that the guard does not show a form
            // that was hidden. The guard reads the style again because the call between may have
            // changed other bits, and it tests the window because that call may have ended it.
            const bool strip = Blend == 0 && (style & WS_VISIBLE);
            if (strip)
                SetWindowLongW(owner, GWL_STYLE, style & ~WS_VISIBLE);
            const TScopeExit restore([&] {
                if (strip && IsWindow(owner))
                    SetWindowLongW(owner, GWL_STYLE, GetWindowLongW(owner, GWL_STYLE) | WS_VISIBLE);
            });
            SetWindowPos(wnd, after, 0, 0, 0, 0, SWP_SHOWWINDOW | SWP_NOACTIVATE | SWP_NOMOVE | SWP_NOSIZE);
        }
        // Runs once per border window, and not before the border is fully opaque. CreateNewForm
        // clears the flag again.
        if (!MainRgnReady && Blend == 255 && !(FormState() & 0x1)) {
            sp->ApplyFormRegion(!wasVisible, true);
            MainRgnReady = true;
        }
        if (sp->Form->GetAlphaBlend() && (GetWindowLongW(owner, GWL_EXSTYLE) & WS_EX_LAYERED))
            SetWindowLayered(owner, true, sp->Form->GetAlphaBlendValue());
    } else {
        // Without a new picture the window just follows the form in place and order. This is also
        // the way taken while acInMouseMsg holds the picture back.
        SetWindowPos(wnd, after, pos.x, pos.y, 0, 0, flags | SWP_NOSIZE);
    }
}

// ---------------------------------------------------------------------------
TRect TacProviderBorderForm::ResizeZoneRect(int W, int H)
{
    // The manager is used without a test, so callers must have one; both callers in this code
    // check it first.
    TsSkinManager* manager = SkinManager();
    const TRect S = ShadowSize();
    const TsSkinDataValues& d = manager->CommonSkinData;
    if (d.ExDrawMode == 1)
        return TRect(S.left - d.ExShadowOffs, S.top - d.ExShadowOffsT, W + d.ExShadowOffsR - S.right,
                     H + d.ExShadowOffsB - S.bottom);
    // The band is at least 6 pixels wide so that a thin skin border can still be grabbed. With a
    // shadow of 10 and a border of 4 the zone runs from 4 to W - 4.
    const int w = std::max(6, static_cast<int>(d.ExBorderWidth));
    return TRect(S.left - w, S.top - w, W + w - S.right, H + w - S.bottom);
}

int TacProviderBorderForm::Ex_WMNCHitTest(const TPoint& ScreenPoint)
{
    // The tests run from the smallest target to the largest and the first match wins: buttons
    // before resize bands, bands before the caption. The result is a system hit code, 1000 plus
    // the index for a title button, 2000 plus the index for a title bar item, or -1 for nothing.
    HWND owner = OwnerHandle();
    TsSkinManager* manager = SkinManager();
    if (!owner || !AForm || !AForm->HandleAllocated() || !manager || (!sp && !Owner))
        return -1;
    if (sp && sp->OnExtHitTest) {
        // The handler is asked before the other tests, even for a disabled form. A result other
        // than zero is final.
        TMessage message{};
        message.Msg = WM_NCHITTEST;
        message.LParam = MAKELPARAM(ScreenPoint.x, ScreenPoint.y);
        sp->OnExtHitTest(message);
        if (message.Result != 0)
            return static_cast<int>(message.Result);
    }
    if (!IsWindowEnabled(owner))
        return -1;
    RECT wr{};
    GetWindowRect(AForm->GetHandle(), &wr);
    const TPoint P(ScreenPoint.x - wr.left, ScreenPoint.y - wr.top);
    const int W = wr.right - wr.left, H = wr.bottom - wr.top;
    // Off the window nothing is hit (above it the bands below would answer).
    if (!Inside(TRect(0, 0, W, H), P))
        return -1;
    const TRect S = ShadowSize();
    const bool minimized = IsIconic(owner);

    // Caption buttons. Each answers by what it is; a hidden one is never hit.
    if (Owner) {
        // A dialog's buttons are its own, in image coordinates.
        for (const int HT : {HTCLOSE, HTMAXBUTTON, HTMINBUTTON, HTHELP}) {
            int code = -1;
            const TsCaptionButton* button = Owner->BorderTitleButton(HT, code);
            if (button && Inside(button->cpRect, P))
                return code;
        }
    } else if (auto* menu = dynamic_cast<TsSystemMenu*>(sp->SysMenu()); menu && sp->SystemMenuAllowed()) {
        // A button that is visible but disabled answers as caption, so the form can still be
        // dragged by it.
        if (Inside(sp->ButtonClose.cpRect, P))
            return menu->VisibleClose() ? (menu->EnabledClose() ? HTCLOSE : HTCAPTION) : HTNOWHERE;
        if (menu->VisibleMax() && Inside(sp->ButtonMax.cpRect, P))
            return menu->EnabledMax() || (menu->EnabledRestore() && !minimized) ? HTMAXBUTTON : HTCAPTION;
        // On a minimised form this button counts as present and enabled whatever the system menu
        // says.
        if ((menu->VisibleMin() || minimized) && Inside(sp->ButtonMin.cpRect, P))
            return minimized || menu->EnabledMin() ? HTMINBUTTON : HTCAPTION;
        if (sp->Form->GetBorderIcons().Contains(biHelp) && Inside(sp->ButtonHelp.cpRect, P))
            return (GetWindowLongW(owner, GWL_EXSTYLE) & WS_EX_CONTEXTHELP) ? HTHELP : -1;
    }
    if (TsTitleButtons* buttons = sp ? TitleButtonsOf(sp) : nullptr)
        for (int i = 0; i < buttons->Count(); ++i) {
            const TsTitleButton& button = *buttons->Items(i);
            // The code carries the collection index: hidden ones shift nothing.
            if (button.Visible && Inside(button.Data.cpRect, P)) {
                // A disabled title button ends the search, and the point goes on to the tests
                // below.
                if (button.Enabled)
                    return 1000 + i;
                break;
            }
        }
    // Title-bar items: a spacer or a label ends the search with none; so
    // does a disabled item or a tab that is down, which leaves the point to
    // the caption below, as on a form without border window.
    if (TsTitleBar* bar = sp ? TitleBarOf(sp) : nullptr)
        for (int i = 0; i < bar->GetItems()->Count() && i < 256; ++i) {
            const TacTitleBarItem* item = bar->GetItems()->Items(i);
            if (!item->Visible || !Inside(item->Rect, P))
                continue;
            if (item->Style == bsSpacing || item->Style == bsInfo || !item->Enabled ||
                (item->Style == bsTab && item->GetDown()))
                break;
            return 2000 + i;
        }

    // Resize zones.
    if (!IsZoomed(owner) && (GetWindowLongW(owner, GWL_STYLE) & WS_THICKFRAME)) {
        const TsSkinDataValues& d = manager->CommonSkinData;
        int code = -1;
        TRect top, bottom, left, right;
        bool tested = true;
        if (d.ExDrawMode == 1) {
            const TRect R = ResizeZoneRect(W, H);
            const int b = GetWndBorderWidth(owner, nullptr, false);
            // In this mode the bands lie along the inner edges of the zone, so a point outside the
            // zone must not be compared with them. In the other modes the bands run across the
            // whole window, and no such test is made.
            tested = InsideInclusive(R, P);
            top = TRect(R.left, R.top, R.right, R.top + 4);
            bottom = TRect(R.left, R.bottom - b, R.right, R.bottom);
            left = TRect(R.left, R.top, R.left + b, R.bottom);
            right = TRect(R.right - b, R.top, R.right, R.bottom);
        } else {
            const int w = std::max(6, static_cast<int>(d.ExBorderWidth));
            top = TRect(0, S.top - w, W, S.top);
            bottom = TRect(0, H - S.bottom, W, H - S.bottom + w);
            left = TRect(S.left - w, 0, S.left, H);
            right = TRect(W - S.right, 0, W - S.right + w, H);
        }
        if (tested) {
            if (P.y >= top.top && P.y <= top.bottom)
                code = HTTOP;
            if (P.y >= bottom.top && P.y <= bottom.bottom)
                code = HTBOTTOM;
            // The vertical result is already in code, and a side hit turns it into a corner: a
            // point in the top and left bands goes from HTTOP to HTTOPLEFT. With no vertical hit
            // the plain side remains.
            if (P.x >= left.left && P.x <= left.right)
                code = code == HTTOP ? HTTOPLEFT : code == HTBOTTOM ? HTBOTTOMLEFT : HTLEFT;
            else if (P.x >= right.left && P.x <= right.right)
                code = code == HTTOP ? HTTOPRIGHT : code == HTBOTTOM ? HTBOTTOMRIGHT : HTRIGHT;
            if (code != -1)
                return code;
        }
    }
    const int caption = sp ? sp->CaptionHeight(true) : Owner->BorderCaptionHeight(true);
    if (P.y >= 0 && P.y <= caption + S.top)
        return Inside(sp ? sp->FIconRect : Owner->BorderIconRect(), P) ? HTSYSMENU : HTCAPTION;
    if (P.y <= caption + (sp ? sp->MenuHeight() : 0))
        return HTMENU;
    if (!Inside(TRect(S.left, S.top, W - S.right, H - S.bottom), P))
        return -1;
    const Integer grip = manager->ConstData.GripRightBottom;
    if (sp && (sp->GripVisible() || InScrollBarsCorner(this, P)) && manager->IsValidImgIndex(grip) && SkinData &&
        SkinData->FCacheBmp) {
        const TsMaskData& m = manager->ma[grip];
        TBitmap* cache = SkinData->FCacheBmp;
        // The grip sits inside the shadow and the skin border. With an image of 500, a grip of 16,
        // a border of 4 and a shadow of 10, gx is 469 and the grip starts at 470.
        const int gx = cache->GetWidth() - m.Width - SkinBorderWidth() - S.right - 1;
        const int gy = cache->GetHeight() - m.Height - SkinBorderWidth() - S.bottom - 1;
        if (P.x > gx && P.y > gy)
            return HTBOTTOMRIGHT;
    }
    return -1;
}

bool TacProviderBorderForm::Ex_WMSetCursor(TMessage& Message)
{
    POINT cursor{};
    GetCursorPos(&cursor);
    const int code = Ex_WMNCHitTest(TPoint(cursor.x, cursor.y));
    // The low word gets the code found here, so that the old procedure works with it if this
    // method returns false.
    Message.LParam = MAKELPARAM(code, HIWORD(Message.LParam));
    // Built as a hit test because MouseAboveTheShadow decides by the message number whether the
    // point is in screen coordinates.
    TMessage probe{};
    probe.Msg = WM_NCHITTEST;
    probe.LParam = MAKELPARAM(cursor.x, cursor.y);
    if (MouseAboveTheShadow(probe))
        return false;
    LPCWSTR cursorName = nullptr;
    switch (code) {
    case HTCAPTION:
    case HTMENU:
        cursorName = IDC_ARROW;
        break;
    case HTLEFT:
    case HTRIGHT:
        cursorName = IDC_SIZEWE;
        break;
    case HTTOP:
    case HTBOTTOM:
        cursorName = IDC_SIZENS;
        break;
    case HTTOPLEFT:
    case HTBOTTOMRIGHT:
        cursorName = IDC_SIZENWSE;
        break;
    case HTTOPRIGHT:
    case HTBOTTOMLEFT:
        cursorName = IDC_SIZENESW;
        break;
    default:
        return false;
    }
    SetCursor(SystemCursor(cursorName));
    // Tells the system that the cursor is set; otherwise it could be replaced by the window's
    // default one.
    Message.Result = 1;
    return true;
}

// True for a point outside the resize zone, where input belongs to whatever lies below. It also
// has side effects: it restores a cut region first, and on a hit it clears the provider's hot
// element.
bool TacProviderBorderForm::MouseAboveTheShadow(const TMessage& Message)
{
    if (FormState() & 0x80)
        return false;
    UpdateRgn();
    TsSkinManager* manager = SkinManager();
    if (Terminating() || !SkinData || !AForm || !AForm->HandleAllocated() || !manager || !manager->GetActive())
        return false;
    RECT wr{};
    GetWindowRect(AForm->GetHandle(), &wr);
    TPoint P = MessagePoint(Message.LParam);
    // Client mouse messages carry window points; non-client ones and the
    // hit test carry screen points.
    const bool screenPoint = Message.Msg == WM_NCHITTEST || (Message.Msg >= WM_NCMOUSEMOVE && Message.Msg <= WM_NCMBUTTONDBLCLK) ||
                             Message.Msg == WM_SETCURSOR;
    if (screenPoint) {
        P.x -= wr.left;
        P.y -= wr.top;
    }
    if (OwnerMaximized())
        return false;
    if (InsideInclusive(ResizeZoneRect(wr.right - wr.left, wr.bottom - wr.top), P))
        return false;
    if (sp)
        sp->SetHotHT(-1, true);
    return true;
}

// ---------------------------------------------------------------------------
// The main form that has the task bar button takes its border along when it
// is minimised or hidden; a hide while the library animates the form keeps
// the picture on screen, and a plain hide becomes the hide animation's start.
void TacProviderBorderForm::HandleShowWindow(TMessage& Message)
{
    auto old = [&] {
        if (OldBorderProc)
            OldBorderProc(Message);
    };
    const bool taskBarMain = IsMainForm(sp->Form) && MainFormOnTaskBar();
    if (taskBarMain && LayeredWindowsAvailable() && sp->NonClientSkinned() && !AnimationRunning) {
        // A hide caused by something else, such as another window being maximised, has a different
        // LParam and is passed on like a show.
        const bool hide = Message.WParam == 0 && (Message.LParam == 0 || Message.LParam == SW_PARENTCLOSING);
        if (!hide) {
            old();
            return;
        }
        const Cardinal state = sp->GetFormState();
        if (state & 0x100) {
            Message.Result = 0;
            return;
        }
        // The hide animation has already begun, so a repeated hide is dropped instead of starting
        // it again.
        if (state & 0x200)
            return;
        TsSkinManager* manager = SkinData ? SkinData->GetSkinManager() : nullptr;
        if (manager && sp->FAllowAnimation && ReadAnimSetting(manager, akFormHide).Active && manager->Effects() &&
            manager->Effects()->AllowAnimation && manager->ShowState != saMinimize) {
            sp->FFormState |= 0x200;
            if (TBitmap* fresh = sp->CreateFormBitmap(true))
                SkinData->FCacheBmp = fresh;
            // Left set on purpose of the return below, it makes UpdateExBordersPos do nothing, so
            // the picture stays until the flag is cleared elsewhere.
            ExBorderShowing = true;
            return;
        }
        old();
        return;
    }
    // Only the main form's border follows the system's own show and hide.
    if (!IsMainForm(sp->Form))
        return;
    // A show is passed on in either case. A hide is dropped while the program ends, and also for a
    // main form with the task bar button that did not qualify for the branch above.
    if ((!Terminating() && !taskBarMain) || Message.WParam == 1)
        old();
}

// ---------------------------------------------------------------------------
void TacProviderBorderForm::ForwardToOwner(UINT Msg, WPARAM WParam, LPARAM LParam)
{
    if (HWND owner = OwnerHandle())
        SendOwnMessage(owner, Msg, WParam, LParam);
}

void TacProviderBorderForm::BorderProc(TMessage& Message)
{
    // Once its pixel is cut out, the window gets no mouse messages from that point and cannot
    // notice the pointer leaving. The timer compares positions instead and closes the hole on the
    // first difference, or if the position cannot be read.
    if (Message.Msg == WM_TIMER && Message.WParam == HoleWatchTimer) {
        POINT cursor{};
        if (!GetCursorPos(&cursor) || cursor.x != holeAt_.x || cursor.y != holeAt_.y)
            UpdateRgn();
        return;
    }
    if (Owner) {
        OwnerBorderProc(Message);
        return;
    }
    HWND owner = OwnerHandle();
    auto old = [&] {
        if (OldBorderProc)
            OldBorderProc(Message);
    };
    // Without a form there is nothing to follow, and the messages get their default treatment. The
    // cases below rely on this test and use sp and its form directly.
    if (!owner || !sp || !sp->Form) {
        old();
        return;
    }
    switch (Message.Msg) {
    case WM_MOVE:
        old();
        sp->MoveGluedForms(true);
        if ((FormState() & 0x80) && AForm) {
            RECT wr{};
            GetWindowRect(AForm->GetHandle(), &wr);
            // The second condition covers the way back: once the window is below the edge again,
            // the region still lacks the cut band and has to be rebuilt one more time.
            if (wr.top < MinTopCoord() || MovRgnChanged) {
                ResetRgn = true;
                UpdateRgn();
            }
        }
        return;
    case WM_SETFOCUS:
        // The border passes the focus on to the form. The tests come first because SetFocus on a
        // hidden or disabled form would fail.
        if (IsWindowVisible(owner) && sp->Form->CanFocus() && sp->Form->GetEnabled() && sp->Form->GetVisible())
            SetFocus(owner);
        return;
    case WM_ERASEBKGND:
    case WM_NCPAINT:
        Message.Result = 0;
        return;
    case WM_SHOWWINDOW:
        HandleShowWindow(Message);
        return;
    case WM_SETCURSOR:
        // Over a hot title-bar item the cursor its hover set stays.
        if (TitleBarItemOfHitCode(sp, sp->CurrentHT)) {
            Message.Result = TRUE;
            return;
        }
        if (!Ex_WMSetCursor(Message))
            old();
        return;
    case WM_MOUSEACTIVATE:
        // The border itself is not activated by a click; the form is brought to the front in its
        // place.
        Message.Result = MA_NOACTIVATE;
        if (sp->Form->GetEnabled())
            SetForegroundWindow(owner);
        return;
    case WM_WINDOWPOSCHANGING: {
        auto* pos = reinterpret_cast<WINDOWPOS*>(Message.LParam);
        if (pos && (FormState() & 0x80) && sp->FScreenSnap && !IsZoomed(owner) && !(pos->flags & SWP_NOMOVE) &&
            (pos->x != 0 || pos->y != 0)) {
            // Dragged translucently, the window moves instead of the form:
            // the form's place inside it is what docks to the screen edges.
            const TPoint inside = VisibleFormOffset(this);
            int x = pos->x + inside.x, y = pos->y + inside.y;
            sp->SnapToEdges(x, y);
            // Turns the docked form position back into a window position. With an inner offset of
            // 10 a window at -7 has its form at 3; if that snaps to 0, the window goes to -10.
            pos->x = x - inside.x;
            pos->y = y - inside.y;
        }
        old();
        if (pos)
            LastTopLeft = TPoint(pos->x, pos->y);
        return;
    }
    case WM_WINDOWPOSCHANGED:
        sp->KillAnimations();
        old();
        // The old procedure may have begun the form's destruction, so the state is tested after it
        // and nothing more is done then.
        if (HasState(sp, csDestroying) || HasState(sp->Form, csDestroying))
            return;
        if (IsIconic(owner) && !sp->FormTimer && !(FormState() & 0x100)) {
            SkinData->BGChanged = true;
            UpdateExBordersPos(false, 255);
        } else if (sp->Form->GetFormStyle() == fsStayOnTop && AForm && !ExBorderShowing) {
            const HWND after = IsAeroEnabled() && IsMainForm(sp->Form) && sp->Form->Active() ? HWND_TOP : owner;
            // The call below sends this same message again. The flag makes the nested one skip
            // this branch, which would otherwise call itself without end.
            ExBorderShowing = true;
            const TScopeExit done([this] { ExBorderShowing = false; });
            SetWindowPos(AForm->GetHandle(), after, 0, 0, 0, 0, 0x65B);
        }
        return;
    case WM_NCHITTEST:
        if (MouseAboveTheShadow(Message)) {
            old();
            // The system does not pass this input on to another thread's
            // window, nor always to our own: the pixel under the mouse leaves
            // the region, so the next input there reaches what lies below.
            CutPixelUnderMouse(MessagePoint(Message.LParam), true);
            Message.Result = HTTRANSPARENT;
            return;
        }
        old();
        // All mouse input over the borders arrives as non-client messages.
        Message.Result = HTOBJECT;
        return;
    case WM_NCMOUSEMOVE:
        HandleNCMouseMove(Message);
        return;
    case WM_NCLBUTTONDOWN:
        HandleNCLButtonDown(Message);
        return;
    case WM_NCLBUTTONUP:
    case WM_NCRBUTTONUP:
        if (MouseAboveTheShadow(Message))
            return;
        if (Message.Msg == WM_NCLBUTTONUP)
            MaxMoving = false;
        ForwardToOwner(Message.Msg, static_cast<WPARAM>(-1), Message.LParam);
        return;
    case WM_NCRBUTTONDOWN:
        if (MouseAboveTheShadow(Message))
            return;
        // A right press carries the hit code found here, while the release above is forwarded with
        // -1.
        ForwardToOwner(Message.Msg, static_cast<WPARAM>(Ex_WMNCHitTest(MessagePoint(Message.LParam))),
                       Message.LParam);
        return;
    case WM_NCLBUTTONDBLCLK:
        HandleNCLButtonDblClk(Message);
        return;
    default:
        // The range covers the move and the press, release and double click of the three main
        // buttons. Their points are relative to the client area, hence false for the screen point.
        if (Message.Msg >= WM_MOUSEFIRST && Message.Msg <= WM_MOUSEFIRST + 9) {
            if (MouseAboveTheShadow(Message) && AForm) {
                if (TsSkinManager* manager = SkinManager())
                    manager->SetActiveControl(nullptr);
                CutPixelUnderMouse(MessagePoint(Message.LParam), false);
                return;
            }
        }
        old();
        return;
    }
}

void TacProviderBorderForm::CutPixelUnderMouse(const TPoint& Point, bool ScreenPoint)
{
    if (!AForm || !AForm->HandleAllocated())
        return;
    HWND wnd = AForm->GetHandle();
    RECT wr{};
    GetWindowRect(wnd, &wr);
    const TPoint p = ScreenPoint ? TPoint(Point.x - wr.left, Point.y - wr.top) : Point;
    // A modally shown form keeps no region on its border: the input goes on.
    if (sp && sp->Form && sp->Form->FormState().Contains(fsModal)) {
        SetWindowRgn(wnd, nullptr, FALSE);
        ResetRgn = true;
        return;
    }
    // Starts from a complete region on each call, so an earlier hole closes and one pixel at most
    // is missing. Null would mean the whole window, and as nothing can be subtracted from null a
    // full rectangle takes its place.
    TRegionHandle region(MakeRgn());
    if (!region)
        region.Reset(CreateRectRgn(0, 0, wr.right - wr.left, wr.bottom - wr.top));
    const TRegionHandle dot(CreateRectRgn(p.x, p.y, p.x + 1, p.y + 1));
    CombineRgn(region.Get(), region.Get(), dot.Get(), RGN_DIFF);
    // Changing the region can cause messages that lead to an update. While the flag is set,
    // UpdateExBordersPos leaves the picture alone.
    acInMouseMsg = true;
    const TScopeExit done([this] { acInMouseMsg = false; });
    if (SetWindowRgn(wnd, region.Get(), FALSE))
        region.Release();
    // Asks the next UpdateRgn to close the hole, whether a mouse message or the timer gets there
    // first.
    ResetRgn = true;
    // Kept in screen coordinates, as the timer compares it with GetCursorPos. A timer that is
    // already running is kept and simply watches the new place.
    holeAt_ = {wr.left + p.x, wr.top + p.y};
    if (!holeWatch_)
        holeWatch_ = TWindowTimer(wnd, HoleWatchTimer, 100);
}

void TacProviderBorderForm::HandleNCMouseMove(TMessage& Message)
{
    if (TsSkinManager* manager = SkinManager())
        manager->SetActiveControl(nullptr);
    const int code = Ex_WMNCHitTest(MessagePoint(Message.LParam));
    Message.Result = code;
    // System buttons and the provider's own codes become the hot element, and the move ends there.
    // Anything else clears the hot element and may go on to drag a maximised form.
    if (code == HTMINBUTTON || code == HTMAXBUTTON || code == HTCLOSE || code == HTHELP ||
        (code >= 1000 && code <= 2100)) {
        sp->SetHotHT(code, true);
        return;
    }
    sp->SetHotHT(0, true);
    HWND owner = OwnerHandle();
    if (!MaxMoving || !IsZoomed(owner))
        return;
    POINT cursor{};
    GetCursorPos(&cursor);
    // Small movements do not count as dragging: 5 pixels on both axes still leave the form
    // maximised, 6 on one of them restore it.
    if (std::abs(cursor.x - LastMousePos.x) <= 5 && std::abs(cursor.y - LastMousePos.y) <= 5)
        return;
    // Dragged off the maximised place: restored under the cursor.
    {
        ExBorderShowing = true;
        const TScopeExit done([this] { ExBorderShowing = false; });
        sp->Form->SetWindowState(wsNormal);
    }
    const int width = sp->Form->GetWidth();
    // Near the top of the screen the form goes to a fixed -8; further down it follows the pointer,
    // so 30 gives 22. Horizontally it is centred on the pointer: 400 wide at 1000 starts at 800.
    const int top = cursor.y >= 0 && cursor.y <= 24 ? -8 : cursor.y - 8;
    sp->Form->SetBounds(cursor.x - width / 2, top, width, sp->Form->GetHeight());
    // Cleared before the press is repeated below, because HandleNCLButtonDown does not forward a
    // press while it is set.
    MaxMoving = false;
    // If the blended move does not start, a press on the caption is played again. The form is no
    // longer maximised, so it takes the way of an ordinary caption press.
    if (!sp->StartBlendedMove()) {
        TMessage down{};
        down.Msg = WM_NCLBUTTONDOWN;
        down.WParam = HTCAPTION;
        down.LParam = MAKELPARAM(cursor.x, cursor.y);
        BorderProc(down);
    }
}

void TacProviderBorderForm::HandleNCLButtonDown(TMessage& Message)
{
    if (MouseAboveTheShadow(Message))
        return;
    if (FrameHooks.CloseLibraryPopups)
        FrameHooks.CloseLibraryPopups();
    // HandleShowWindow can leave this set after its return. A press on the border ends that, so
    // updates work again.
    ExBorderShowing = false;
    HWND owner = OwnerHandle();
    const int code = Ex_WMNCHitTest(MessagePoint(Message.LParam));
    if (code == HTCAPTION) {
        if (IsZoomed(owner)) {
            // A press on a maximised caption moves nothing yet. It records the start point, and
            // HandleNCMouseMove restores the form once the pointer has gone far enough.
            MaxMoving = true;
            POINT cursor{};
            GetCursorPos(&cursor);
            LastMousePos = TPoint(cursor.x, cursor.y);
            return;
        }
        TsSkinManager* manager = SkinManager();
        const TacBlendOnMoving* blend =
            manager && manager->AnimEffects() ? manager->AnimEffects()->BlendOnMoving.get() : nullptr;
        // Without Aero the Active setting is enough. With Aero the blend value must also differ
        // from 255 and the provider must allow it. If the move does not start, the press is
        // forwarded like others.
        if (blend && blend->Active && !IsIconic(owner) &&
            (!IsAeroEnabled() || (blend->BlendValue != 255 && sp->FAllowBlendOnMoving)) && sp->StartBlendedMove())
            return;
    }
    if (code == HTSYSMENU) {
        ForwardToOwner(WM_NCLBUTTONDOWN, HTSYSMENU, Message.LParam);
        return;
    }
    if (!MaxMoving)
        ForwardToOwner(WM_NCLBUTTONDOWN, static_cast<WPARAM>(-1), Message.LParam);
}

void TacProviderBorderForm::HandleNCLButtonDblClk(TMessage& Message)
{
    // The first press of a double click on a maximised caption has set this. Left on, the next
    // mouse move would drag the form off its place.
    MaxMoving = false;
    HWND owner = OwnerHandle();
    const int code = Ex_WMNCHitTest(MessagePoint(Message.LParam));
    Message.WParam = static_cast<WPARAM>(code);
    TCustomForm* form = sp->Form;
    auto* menu = dynamic_cast<TsSystemMenu*>(sp->SysMenu());
    switch (code) {
    case HTCAPTION: {
        const bool minimized = IsIconic(owner);
        // A minimised form is restored in either branch; a form that is not minimised changes only
        // if the system menu allows maximising or restoring.
        if ((sp->SystemMenuAllowed() && menu && (menu->EnabledMax() || menu->EnabledRestore())) ||
            (minimized && sp->SystemMenuAllowed()))
            form->Perform(WM_SYSCOMMAND, IsZoomed(owner) || minimized ? SC_RESTORE : SC_MAXIMIZE, 0);
        else if (minimized)
            form->Perform(WM_SYSCOMMAND, SC_RESTORE, 0);
        if (menu)
            menu->UpdateItems();
        Message.WParam = 0;
        return;
    }
    case HTSYSMENU:
        form->Perform(WM_SYSCOMMAND, SC_CLOSE, 0);
        return;
    case HTLEFT:
    case HTRIGHT:
    case HTTOP:
    case HTBOTTOM: {
        if (form->GetBorderStyle() != bsSizeable)
            return;
        const bool horizontal = code == HTLEFT || code == HTRIGHT;
        // Width and height have a bit each, so a form can be stretched in one direction and then
        // in the other, and each is undone separately.
        const Cardinal bit = horizontal ? 0x8000 : 0x4000;
        TRect work;
        GetFormWorkArea(form, work);
        // Not used as a rectangle with four edges: left and top hold the position, right holds the
        // width and bottom the height.
        TRect& saved = sp->NormalBounds;
        const int extra = ExtraBorderWidth();
        if (!(sp->GetFormState() & bit)) {
            if (horizontal) {
                saved.left = form->GetLeft();
                saved.right = form->GetWidth();
                // The extended borders stay on the screen: with a work area of 1920 and an extra
                // of 6 the form starts at 6 and is 1908 wide.
                form->SetBounds(work.left + extra, form->GetTop(), work.Width() - 2 * extra, form->GetHeight());
            } else {
                saved.top = form->GetTop();
                saved.bottom = form->GetHeight();
                // The top leaves room for the extended title and the bottom for the border. With a
                // title of 9, an extra of 6 and a work area ending at 1040 the height is 1025.
                const int top = work.top + ExtraTitleHeight();
                form->SetBounds(form->GetLeft(), top, form->GetWidth(), work.bottom - extra - top);
            }
            // Set once the form stands there: its own move must not end it.
            sp->SetFormState(sp->GetFormState() | bit);
        } else {
            sp->SetFormState(sp->GetFormState() & ~bit);
            if (horizontal)
                form->SetBounds(saved.left, form->GetTop(), saved.right, form->GetHeight());
            else
                form->SetBounds(form->GetLeft(), saved.top, form->GetWidth(), saved.bottom);
        }
        return;
    }
    default:
        if (code >= 1000 && code < 2000) {
            // A double click on a user title button is a second click.
            ForwardToOwner(WM_NCLBUTTONDOWN, static_cast<WPARAM>(-1), Message.LParam);
            ForwardToOwner(WM_NCLBUTTONUP, static_cast<WPARAM>(-1), Message.LParam);
        } else if (TacTitleBarItem* item = TitleBarItemOfHitCode(sp, code)) {
            // Ends a timer still pending from the first click before the second one is handled.
            FreeAndNil(item->Timer);
            TMenuItem* dropped = item->DropdownMenu ? item->DropdownMenu->GetItems() : nullptr;
            const bool hasMenu = dropped && dropped->Count() > 0;
            if ((item->Style == bsButton || item->Style == bsMenu) && !hasMenu) {
                // A double click on a button item is a second click.
                HWND wnd = AForm && AForm->HandleAllocated() ? AForm->GetHandle() : nullptr;
                // A copy of the shared flag outlives the item, so it can still be read after the
                // press has freed the item.
                const std::shared_ptr<bool> alive = item->Alive;
                if (wnd)
                    SendMessageW(wnd, WM_NCLBUTTONDOWN, static_cast<WPARAM>(code), Message.LParam);
                // The click may have taken the form and this window with it.
                if (wnd && *alive && IsWindow(wnd))
                    SendMessageW(wnd, WM_NCLBUTTONUP, static_cast<WPARAM>(code), Message.LParam);
            } else {
                const TPoint p = MessagePoint(Message.LParam);
                // Items that open a menu, and the other styles that get here, receive a single
                // press with the screen point and no release.
                item->DoMouseDown(mbLeft, TShiftState(), p.x, p.y);
            }
        }
        return;
    }
}
