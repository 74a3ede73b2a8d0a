// The hint windows of the alpha hints component and the show animation.
// The class library's hint window has no content of its own (a layered
// window never given a picture); the hint's picture, with per-pixel alpha,
// is shown in the component's display window, which TsShowTimer fades in
// and glides from the previous hint's place.
#include "acAlphaHints.h"
#include "Forms.h"
#include "Frames.h"
#include "ScopeExit.h"
#include "acntUtils.h"
#include "GdiHandles.h"
#include "sAlphaGraph.h"
#include "sGraphUtils.h"
#include "sHtmlParse.h"
#include "sMessages.h"
#include "sSkinSection.h"
#include "sVclUtils.h"
#include "sWindowHelpers.h"
#include <algorithm>
#include <cmath>

namespace acAlphaHints {

namespace {

// A border mask's width on one side: its stated width, else a third of a frame.
int MaskWidth(const TsMaskData& Mask, int Stated, bool Vertical)
{
    // Example: a mask 60 high with MaskType 1 gives 60 / (2 * 3) = 10 for an unstated top or
    // bottom; one 60 wide with two images gives 60 / (2 * 3) = 10 for a side.
    if (Stated > 0)
        return Stated;
    if (Vertical)
        return Mask.R.Height() / ((Mask.MaskType + 1) * 3);
    // An image count of zero gives no border instead of a division by zero.
    return Mask.ImageCount > 0 ? Mask.R.Width() / (Mask.ImageCount * 3) : 0;
}

// Without a skin manager there is no scale to apply, so the value comes back as it is.
int Scaled(int Value)
{
    return DefaultManager ? DefaultManager->ScaleInt(Value) : Value;
}

UINT AlignmentFlag(TAlignment Alignment)
{
    switch (Alignment) {
    case taLeftJustify:
        return DT_LEFT;
    case taRightJustify:
        return DT_RIGHT;
    default:
        return DT_CENTER;
    }
}

bool ApplicationRightToLeft()
{
    return Application && Application->UseRightToLeftReading();
}

// The section's transparency and border mask decide whether the skin's
// picture carries its own alpha.
bool SkinPictureHasAlpha(int SkinIndex, int BorderIndex)
{
    // The order matters: the section index is checked before it is used to read gd.
    return DefaultManager && DefaultManager->IsValidSkinIndex(SkinIndex) &&
           DefaultManager->gd[SkinIndex].Props[0].Transparency == 100 &&
           DefaultManager->IsValidImgIndex(BorderIndex);
}

// Unskinned pictures count as having their own alpha. The answer is stored in a display window's
// OwnAlpha, and the show timer compares it to tell whether that window can take the next picture.
bool PictureHasOwnAlpha(TacCustomHintWindow* Window)
{
    return !Skinned() || SkinPictureHasAlpha(Window->SkinIndex, Window->BorderIndex);
}

// The caller owns the copy. The blit between two 32-bit bitmaps carries the alpha byte along with
// the colours, which the painting code relies on when it saves a shape and restores it later.
TBitmap* CopyOf(TBitmap* Bmp)
{
    TBitmap* copy = MakeBitmap32(Bmp->GetWidth(), Bmp->GetHeight());
    BitBlt(copy->GetCanvas()->GetHandle(), 0, 0, Bmp->GetWidth(), Bmp->GetHeight(), Bmp->GetCanvas()->GetHandle(),
           0, 0, SRCCOPY);
    return copy;
}

} // namespace

// ---------------------------------------------------------------------------
TacCustomHintWindow::TacCustomHintWindow(TComponent* AOwner) : THintWindow(AOwner)
{
    // The window made last is the current one; showing or activating another moves the pointer on.
    CurrentHintWindow = this;
    SetBorderWidth(0);
}

TacCustomHintWindow::~TacCustomHintWindow()
{
    // The window goes while this class still answers its messages.
    if (HandleAllocated())
        DestroyHandle();
    // A newer hint window may have taken the pointer over by now, and it must keep it.
    if (CurrentHintWindow == this)
        CurrentHintWindow = nullptr;
}

void TacCustomHintWindow::CreateParams(TCreateParams& Params)
{
    THintWindow::CreateParams(Params);
    // The flag is cleared after the base has filled in the style, since the base would otherwise
    // have the last word.
    Params.Style &= ~WS_BORDER;
}

// How far the picture reaches beyond the hint's body on each side. Placement works on the body, so
// these margins are taken off before a position is chosen and added again afterwards.
TRect TacCustomHintWindow::ShadowMargins() const
{
    TsAlphaHints* hints = CurrentHints();
    if (!hints)
        return TRect();
    if (Skinned()) {
        // Without an alpha border the skin's shape is cut by a region and has no soft edge to
        // leave out.
        if (!SkinPictureHasAlpha(SkinIndex, BorderIndex))
            return TRect();
        const TsMaskData& mask = DefaultManager->ma[BorderIndex];
        // All but one pixel of the border counts as shadow: a left border of 8 gives a margin of
        // 7, and a border of 0 stays at 0 instead of becoming -1.
        return TRect(std::max(0, MaskWidth(mask, mask.WL, false) - 1), std::max(0, MaskWidth(mask, mask.WT, true) - 1),
                     std::max(0, MaskWidth(mask, mask.WR, false) - 1),
                     std::max(0, MaskWidth(mask, mask.WB, true) - 1));
    }
    if (!TemplateInUse)
        return TRect();
    // The image for the current corner may have no picture; the margins then come from the image
    // in use, or from the template's default when none is chosen yet.
    TacHintImage* image = TemplateInUse->ImageFor(FMousePos);
    if (!image->HasPicture())
        image = ImageInUse ? ImageInUse : TemplateInUse->GetImageDefault();
    return image->GetShadowSizes()->AsRect();
}

// Takes the window rectangle, shadow included, with its body's top-left at the pointer, and moves
// it so that the body fits on the monitor. Returns the body's corner that faces the pointer. The
// corner passed in is ignored: the search starts from the component's default each time, so an
// earlier result has no effect.
TacMousePosition TacCustomHintWindow::GetArrowPos(TRect& Rect, TacMousePosition)
{
    TsAlphaHints* hints = CurrentHints();
    const TacMousePosition start = hints ? hints->GetDefaultMousePos() : mpLeftTop;
    const TRect shadow = ShadowMargins();
    // The hint's body, placed for the default corner around the pointer.
    TRect r(Rect.left + shadow.left, Rect.top + shadow.top, Rect.right - shadow.right, Rect.bottom - shadow.bottom);
    const int w = r.Width(), h = r.Height();
    bool bottom = start == mpLeftBottom || start == mpRightBottom;
    bool right = start == mpRightTop || start == mpRightBottom;
    // Kept before the body is shifted for the default corner, because a later flip is measured
    // from the pointer.
    const TPoint pointer(r.left, r.top);
    // A bottom corner at the pointer means the body stands above it, a right corner that it stands
    // to the left.
    if (bottom)
        OffsetRect(&r, 0, -h);
    if (right)
        OffsetRect(&r, -w, 0);
    HMONITOR monitor = MonitorFromPoint(POINT{r.left, r.top}, MONITOR_DEFAULTTONULL);
    if (!monitor)
        monitor = MonitorFromPoint(POINT{r.left, r.top}, MONITOR_DEFAULTTONEAREST);
    MONITORINFO info{sizeof(info)};
    // With no monitor to fit into, the hint keeps its default place and corner.
    if (!monitor || !GetMonitorInfoW(monitor, &info)) {
        Rect = TRect(r.left - shadow.left, r.top - shadow.top, r.right + shadow.right, r.bottom + shadow.bottom);
        return start;
    }
    const TRect mon(info.rcMonitor);
    const bool skinned = Skinned();
    const bool single = !TemplateInUse || TemplateInUse->SingleImageUsed();
    bool moved = false;
    // Example: monitor bottom 1080, pointer at 1060, body 50 high, so its bottom is at 1110. A
    // skinned hint or a single-image template slides up to 1030 and may cover the pointer; a
    // template with an image per corner flips to 1010 and ends at the pointer.
    if (r.bottom > mon.bottom) {
        int top;
        if (skinned)
            top = mon.bottom - h;
        else if (single)
            top = r.top + (mon.bottom - r.bottom);
        else
            top = pointer.y - h;
        OffsetRect(&r, 0, top - r.top);
        bottom = true;
        moved = true;
    } else if (r.top < mon.top) {
        // Off the top, the body is pushed down to the monitor's edge, and the corner becomes a top
        // one.
        OffsetRect(&r, 0, mon.top - r.top);
        bottom = false;
        moved = true;
    }
    // The same choice as for the height: slide back to the edge, or flip to the pointer's left
    // when the template has corner images.
    if (r.right > mon.right) {
        int left;
        if (skinned)
            left = mon.right - w;
        else if (single)
            left = r.left + (mon.right - r.right);
        else
            left = pointer.x - w;
        OffsetRect(&r, left - r.left, 0);
        right = true;
        moved = true;
    } else if (r.left < mon.left) {
        OffsetRect(&r, mon.left - r.left, 0);
        right = false;
        moved = true;
    }
    // The corner follows the two flags when the body had to move; otherwise the default stands.
    TacMousePosition result = start;
    if (moved)
        result = right ? (bottom ? mpRightBottom : mpRightTop) : (bottom ? mpLeftBottom : mpLeftTop);
    Rect = TRect(r.left - shadow.left, r.top - shadow.top, r.right + shadow.right, r.bottom + shadow.bottom);
    return result;
}

// The size of the content alone, without borders, padding or margins. The sources are tried in
// order: a size given with the show data, the hint frame, then the measured text. CalcHintRect
// calls it once it knows the component exists, and the text branch depends on that.
TRect TacCustomHintWindow::MeasureContent(int MaxWidth, const String& AHint)
{
    TsAlphaHints* hints = CurrentHints();
    // A width other than zero marks show data that brings its own size, so nothing is measured and
    // OnMeasure is not asked.
    if (hints && hints->TmpShowData.Width != 0)
        return TRect(0, 0, hints->TmpShowData.Width, hints->TmpShowData.Height);
    if (hints && hints->HintFrame) {
        TRect r(0, 0, hints->HintFrame->GetWidth(), hints->HintFrame->GetHeight());
        if (hints->OnMeasure) {
            Integer w = r.right, h = r.bottom;
            hints->OnMeasure(this, AHint, hints->CurrentHintInfo, w, h);
            r = TRect(0, 0, w, h);
        }
        return r;
    }
    // A limit of zero or less means no limit was given; the primary screen's width is used so that
    // long text still wraps.
    const int limit = MaxWidth <= 0 ? GetSystemMetrics(SM_CXSCREEN) : MaxWidth;
    // One pixel is enough here: the bitmap serves as a device context and font holder for
    // measuring, and nothing is drawn that will be seen.
    if (!hints->FCacheBmp)
        hints->FCacheBmp.reset(MakeBitmap32(1, 1));
    TBitmap* cache = hints->FCacheBmp.get();
    TCanvas* canvas = cache->GetCanvas();
    // An unskinned hint measures with the font already on this canvas;
    // TacPngHintWindow::CalcHintRect puts the template's font there first.
    if (Skinned()) {
        canvas->GetFont()->Assign(Screen->GetHintFont());
        canvas->GetFont()->SetHeight(Scaled(Screen->GetHintFont()->GetHeight()));
    }
    TRect r(0, 0, limit, 0);
    if (hints->GetHTMLMode()) {
        TsHtml html;
        html.Init(cache, AHint, -1, -1, r);
        TacLinks links;
        r = html.HTMLText(links, true);
    } else {
        const HDC dc = canvas->GetHandle();
        const TSelectObject font(dc, canvas->GetFont()->GetHandle());
        // DT_CALCRECT draws nothing: with DT_WORDBREAK it keeps to the limit's width and extends
        // the height to fit the lines. DT_NOPREFIX counts an ampersand as an ordinary character.
        UINT flags = AlignmentFlag(hints->GetTextAlignment()) | DT_CALCRECT | DT_VCENTER | DT_WORDBREAK | DT_NOPREFIX;
        if (ApplicationRightToLeft())
            flags |= DT_RTLREADING;
        RECT calc = RECT(r);
        DrawTextW(dc, AHint.c_str(), static_cast<int>(AHint.size()), &calc, flags);
        r = TRect(calc);
    }
    // The handler sees the measured size and can change it; the borders are added later by the
    // callers.
    if (hints->OnMeasure) {
        Integer w = r.Width(), h = r.Height();
        hints->OnMeasure(this, AHint, hints->CurrentHintInfo, w, h);
        r = TRect(r.left, r.top, r.left + w, r.top + h);
    }
    return r;
}

// Besides returning the size, this stores the text and the skin indexes that ShadowMargins,
// PaintContent and CreateAlphaBmp read later, so it has to run before the hint is activated.
RECT TacCustomHintWindow::CalcHintRect(int MaxWidth, const String& AHint, void*)
{
    TsAlphaHints* hints = CurrentHints();
    if (!hints)
        return THintWindow::CalcHintRect(MaxWidth, AHint, nullptr);
    Text = AHint;
    if (Skinned()) {
        SkinIndex = DefaultManager->GetSkinIndex(hints->GetSkinSection());
        BorderIndex = DefaultManager->GetMaskIndex(SkinIndex, L"BORDERSMASK");
        BGIndex = DefaultManager->GetTextureIndex(SkinIndex, L"PATTERN");
    }
    TRect r = MeasureContent(MaxWidth, AHint);
    if (Skinned()) {
        // The content is painted inside the border and a padding of 4 on
        // each side, whether the section has a border image or not.
        const int pad = 2 * Scaled(4);
        // CreateAlphaBmp takes off the same padding and borders again. Example: content of 100 by
        // 20, a padding of 4 and borders of 6 give 120 by 40, and the client area comes back to
        // 100 by 20. Change both places together.
        r.right += pad;
        r.bottom += pad;
        if (DefaultManager->IsValidImgIndex(BorderIndex)) {
            const TsMaskData& mask = DefaultManager->ma[BorderIndex];
            r.right += MaskWidth(mask, mask.WL, false) + MaskWidth(mask, mask.WR, false);
            r.bottom += MaskWidth(mask, mask.WT, true) + MaskWidth(mask, mask.WB, true);
        }
    }
    return RECT(r);
}

// Places this invisible window, settles the final corner and bounds, prepares the display window,
// then shows the picture at once or hands it to the show timer.
void TacCustomHintWindow::ActivateHint(RECT Rect, const String& AHint)
{
    TsAlphaHints* hints = CurrentHints();
    if (!hints)
        return;
    // While the state is hsInit, WndProc does not pass this window's moves on to the display
    // window, which has to stay at the previous hint's place for the glide.
    hints->State = hsInit;
    hints->CheckTimer.reset();
    hints->HintShowing = true;
    CurrentHintWindow = this;
    // A display window left from the previous hint is reused as the starting point of the
    // animation if it has a real place on the screen.
    if (hints->AnimWindow) {
        RECT at{};
        const HWND display = hints->AnimWindow->HandleAllocated() ? hints->AnimWindow->GetHandle() : nullptr;
        if (display)
            GetWindowRect(display, &at);
        // No handle, no width or a position at the origin means there is no place to glide from,
        // so timer and both display windows are dropped and a new one is made below.
        if (!display || at.right - at.left == 0 || (at.left == 0 && at.top == 0)) {
            hints->KillTimer();
            hints->NewWindow.reset();
            hints->AnimWindow.reset();
        } else {
            // A running animation is brought to its end first. The picture then kept is the one
            // that fades out under the new hint.
            hints->FinishAnimation();
            if (!hints->NewWindow && AlphaBmp)
                hints->OldAlphaBmp.reset(CopyOf(AlphaBmp.get()));
        }
    }
    Text = hints->Active() ? AHint : GetCaption();

    TRect r(Rect);
    // A preset location counts when both of its coordinates are other than zero; otherwise the
    // caller's rectangle gives the point.
    const TPoint point = (hints->FHintLocation.x != 0 && hints->FHintLocation.y != 0) ? hints->FHintLocation
                                                                                      : TPoint(r.left, r.top);
    const TRect shadow = ShadowMargins();
    // The rectangle starts above and to the left of the point by the shadow's size, so the body's
    // corner, not the shadow's, lands on it.
    OffsetRect(&r, point.x - shadow.left - r.left, point.y - shadow.top - r.top);

    // The class library's window itself shows nothing: layered, never given a picture.
    HWND wnd = GetHandle();
    SetWindowLongW(wnd, GWL_EXSTYLE, GetWindowLongW(wnd, GWL_EXSTYLE) | WS_EX_NOACTIVATE | WS_EX_LAYERED);
    SetBounds(r.left, r.top, r.Width(), r.Height());
    // The class style is shared by every window of this class, so the system's drop shadow goes
    // for all of them, and later activations find the flag already cleared.
    const ULONG_PTR classStyle = GetClassLongPtrW(wnd, GCL_STYLE);
    if (classStyle & CS_DROPSHADOW)
        SetClassLongPtrW(wnd, GCL_STYLE, static_cast<LONG_PTR>(classStyle & ~ULONG_PTR(CS_DROPSHADOW)));
    SetWindowPos(wnd, HWND_TOPMOST, r.left, r.top, r.Width(), r.Height(), SWP_SHOWWINDOW | SWP_NOACTIVATE);

    // The corner was chosen during measuring, but the position is settled here: the call changes r
    // to the rectangle that fits the monitor.
    FMousePos = GetArrowPos(r, FMousePos);
    if (!Skinned() && (FMousePos == mpLeftBottom || FMousePos == mpRightBottom) && !hints->GetAutoAlignment())
        OffsetRect(&r, 0, -16);
    hints->FCacheBmp.reset(MakeBitmap32(std::max<int>(1, r.Width()), std::max<int>(1, r.Height())));
    // The target of the glide. The timer reads it again at each step, and WndProc updates it when
    // the window moves.
    hints->NewBounds = r;

    if (hints->AnimWindow) {
        RECT at{};
        GetWindowRect(hints->AnimWindow->GetHandle(), &at);
        // Only the size changes. Moving the window here would lose the place the animation starts
        // from.
        SetWindowPos(hints->AnimWindow->GetHandle(), nullptr, 0, 0, r.Width(), r.Height(),
                     SWP_NOMOVE | SWP_NOACTIVATE | SWP_NOZORDER);
    } else {
        hints->AnimWindow.reset(CreateHintWindow(r));
    }

    if (LayeredWindowsAvailable()) {
        // The timer paints the picture itself in Init. Without animation it is painted here and
        // shown at full strength in its final place.
        if (hints->GetAnimated()) {
            hints->ShowTimer.reset(New<TsShowTimer>(nullptr));
            hints->ShowTimer->Init(this, r.Width(), r.Height());
        } else {
            CreateAlphaBmp(r.Width(), r.Height());
            const TPoint at(r.left, r.top);
            hints->ShowPicture(hints->AnimWindow.get(), AlphaBmp.get(), 255, &at);
            SetWindowPos(hints->AnimWindow->GetHandle(), HWND_TOPMOST, r.left, r.top, r.Width(), r.Height(),
                         SWP_SHOWWINDOW | SWP_NOACTIVATE);
            // Kept as a copy, because this window's own bitmap is replaced when the next hint is
            // painted.
            if (AlphaBmp)
                hints->OldAlphaBmp.reset(CopyOf(AlphaBmp.get()));
        }
    } else {
        SetWindowPos(hints->AnimWindow->GetHandle(), HWND_TOPMOST, r.left, r.top, r.Width(), r.Height(),
                     SWP_SHOWWINDOW | SWP_NOACTIVATE);
    }
    // From here on, a move of this window takes the display window along again.
    hints->State = hsNormal;
    // An x of -1 marks the stored position as unset; the next CalcHintRect then falls back to the
    // mouse.
    hints->FHintPos.x = -1;
    hints->SetHintTimeCtrl(hints->TmpShowData.Control ? hints->TmpShowData.Control : FindControlUnderMouse());
    hints->StartHideTimer(0);
}

// Makes the window that carries the picture. The caller owns the result; until the release at the
// end, an exception frees the form.
TacHintDisplayForm* TacCustomHintWindow::CreateHintWindow(const TRect& R)
{
    TOwned<TacHintDisplayForm> form(New<TacHintDisplayForm>(nullptr));
    form->OwnAlpha = PictureHasOwnAlpha(this);
    form->SetBounds(R.left, R.top, R.Width(), R.Height());
    const HWND wnd = form->GetHandle();
    // Layered for the per-pixel alpha, transparent so that mouse input goes to what lies beneath,
    // and not activating so that the focus stays where it is.
    SetWindowLongW(wnd, GWL_EXSTYLE,
                   GetWindowLongW(wnd, GWL_EXSTYLE) | WS_EX_NOACTIVATE | WS_EX_LAYERED | WS_EX_TRANSPARENT |
                       WS_EX_TOPMOST);
    SetWindowPos(wnd, HWND_TOPMOST, R.left, R.top, R.Width(), R.Height(), SWP_NOACTIVATE);
    ShowWindow(wnd, SW_SHOWNOACTIVATE);
    return form.release();
}

// While the controls paint, the frame's window procedure and that of its skin data are replaced by
// ones that answer background queries with this window's picture or colour and pass other messages
// on.
void TacCustomHintWindow::PaintFrame(TFrame* Frame, TBitmap* Bmp, const TRect& ClientRect)
{
    // The frame stands inside this window (which shows nothing itself) at the
    // client area's top-left; its controls are painted into the picture one
    // by one, asking the picture for their background.
    Frame->SetParent(this);
    Frame->SetBounds(ClientRect.left, ClientRect.top, Frame->GetWidth(), Frame->GetHeight());
    Frame->SetVisible(true);
    TBitmap* picture = AlphaBmp ? AlphaBmp.get() : nullptr;
    const TColor windowColor = GetColor();
    const TPoint origin(ClientRect.left, ClientRect.top);
    // Everything is captured by value, so the handlers hold no reference to this function's
    // locals. A false result tells them to pass the message on.
    auto answer = [picture, windowColor, origin, Frame](TMessage& Message) {
        if (Message.Msg != SkinCommandMessage || HIWORD(Message.WParam) != SKC_QUERY_BACKGROUND)
            return false;
        if (auto* request = LibraryArgument<TacBGRequest>(Message, Frame)) {
            if (picture) {
                request->BgKind = bgImage;
                request->Bmp = picture;
                request->Offset = origin;
            } else {
                request->BgKind = bgColor;
                request->Color = windowColor;
            }
        }
        Message.Result = 1;
        return true;
    };
    // Both procedures go back on every path, an exception from a control's
    // painting included.
    const TWndMethod oldFrameProc = Frame->WindowProc;
    TsCommonData* skinData =
        Frame->HandleAllocated() ? GetWndSkinData(Frame->GetHandle()) : nullptr;
    const TWndMethod oldSDProc = skinData ? skinData->WndProc : TWndMethod();
    const TScopeExit restore([&] {
        Frame->WindowProc = oldFrameProc;
        if (skinData)
            skinData->WndProc = oldSDProc;
    });
    Frame->WindowProc = [answer, oldFrameProc](TMessage& Message) {
        if (!answer(Message) && oldFrameProc)
            oldFrameProc(Message);
    };
    if (skinData && oldSDProc)
        skinData->WndProc = [answer, oldSDProc](TMessage& Message) {
            if (!answer(Message))
                oldSDProc(Message);
        };
    const HDC dc = Bmp->GetCanvas()->GetHandle();
    // The alpha is written straight into the pixels, so the area must not reach beyond the bitmap,
    // even if the client rectangle does.
    const TRect area(ClientRect.left, ClientRect.top, std::min<int>(ClientRect.right, Bmp->GetWidth()),
                     std::min<int>(ClientRect.bottom, Bmp->GetHeight()));
    for (int i = 0; i < Frame->ControlCount(); ++i) {
        TControl* control = Frame->Controls(i);
        if (!control->GetVisible())
            continue;
        {
            // Origin and clipping are restored after each control, so the next one starts from the
            // bitmap's own coordinates.
            const TSavedDC saved(dc);
            // The origin moves first, because the clip rectangle is given in the control's
            // coordinates. The control then paints as if its top-left were at zero and cannot draw
            // outside its bounds.
            SetViewportOrgEx(dc, origin.x + control->GetLeft(), origin.y + control->GetTop(), nullptr);
            IntersectClipRect(dc, 0, 0, control->GetWidth(), control->GetHeight());
            control->Perform(WM_PAINT, reinterpret_cast<WPARAM>(dc), 0);
        }
        // GDI may still hold drawing calls in its batch; they have to reach the bitmap before its
        // pixels are touched directly.
        GdiFlush();
        // GDI drawing leaves the alpha byte at zero, which would make the controls see-through, so
        // the whole area is set opaque again.
        if (!area.IsEmpty())
            SetBitmap32Alpha(Bmp, area, 255, clNone);
    }
}

void TacCustomHintWindow::ApplyRegion(TRegionHandle Region)
{
    // Without a window the region goes with the handle.
    if (HandleAllocated())
        SetWindowRegion(GetHandle(), std::move(Region), false);
}

// Draws what MeasureContent measured, with the same order of choice: show data with a size, the
// frame, then the text. OnPaint comes before the last two and can replace them. GDI text spoils
// the alpha, which the callers put right afterwards.
void TacCustomHintWindow::PaintContent(TBitmap* Bmp, const TRect& ClientRect)
{
    TsAlphaHints* hints = CurrentHints();
    if (!hints)
        return;
    const bool skinned = Skinned();
    const HDC dc = Bmp->GetCanvas()->GetHandle();
    SetBkMode(dc, TRANSPARENT);
    const TacShowHintData& data = hints->TmpShowData;
    if (data.Width != 0) {
        // The image takes its strip off this rectangle, with a gap of 4, and the caption is
        // centred in what remains.
        TRect textArea = ClientRect;
        if (TBitmap* image = data.Image) {
            const int iw = image->GetWidth(), ih = image->GetHeight();
            TRect at;
            // Example: a client area of 200 by 50 and an image of 32 by 32 on the left put the
            // image at (0, 9) and start the text area at 36. Right and bottom are filled in after
            // the switch.
            switch (data.ImageAlignment) {
            case asLeft:
                at = TRect(ClientRect.left, ClientRect.top + (ClientRect.Height() - ih) / 2, 0, 0);
                textArea.left = at.left + iw + 4;
                break;
            case asTop:
                at = TRect(ClientRect.left + (ClientRect.Width() - iw) / 2, ClientRect.top, 0, 0);
                textArea.top = at.top + ih + 4;
                break;
            case asRight:
                at = TRect(ClientRect.right - iw, ClientRect.top + (ClientRect.Height() - ih) / 2, 0, 0);
                textArea.right = at.left - 4;
                break;
            default:
                at = TRect(ClientRect.left + (ClientRect.Width() - iw) / 2, ClientRect.bottom - ih, 0, 0);
                textArea.bottom = at.top - 4;
                break;
            }
            at.right = at.left + iw;
            at.bottom = at.top + ih;
            // A 32-bit image is blended through its alpha; other formats have none and are drawn
            // as they are.
            if (image->GetPixelFormat() == pf32bit)
                CopyRectWithAlpha(at, TRect(0, 0, iw, ih), Bmp, false, 0, clNone, false, TCacheInfo(), image);
            else
                Bmp->GetCanvas()->Draw(at.left, at.top, image);
        }
        if (data.Caption.empty())
            return;
        const TSelectObject font(dc, Bmp->GetCanvas()->GetFont()->GetHandle());
        // The caption is measured from a zero origin, so right and bottom are its width and
        // height. In a text area from 36 to 200, a caption 100 wide starts at 36 + (164 - 100) / 2
        // = 68.
        RECT calc{0, 0, textArea.Width(), 0};
        DrawTextW(dc, data.Caption.c_str(), static_cast<int>(data.Caption.size()), &calc,
                  DT_CALCRECT | DT_WORDBREAK | DT_NOPREFIX);
        TRect r(textArea.left + (textArea.Width() - calc.right) / 2,
                textArea.top + (textArea.Height() - calc.bottom) / 2, 0, 0);
        r.right = r.left + calc.right;
        r.bottom = r.top + calc.bottom;
        const UINT align = AlignmentFlag(hints->GetTextAlignment());
        if (hints->GetHTMLMode()) {
            TsHtml html;
            html.Init(Bmp, data.Caption, -1, -1, r);
            TacLinks links;
            html.HTMLText(links, false);
        } else if (skinned) {
            UINT flags = align | DT_WORDBREAK | DT_EXPANDTABS | DT_NOCLIP | DT_VCENTER;
            if (ApplicationRightToLeft())
                flags |= DT_RTLREADING;
            DrawSkinTextOnBitmap32(Bmp, data.Caption, false, r, flags, SkinIndex, 0, DefaultManager);
        } else {
            SetTextColor(dc, ColorToRGB(Bmp->GetCanvas()->GetFont()->GetColor()));
            RECT rr = RECT(r);
            DrawTextW(dc, data.Caption.c_str(), static_cast<int>(data.Caption.size()), &rr,
                      align | DT_WORDBREAK | DT_NOPREFIX | DT_VCENTER);
        }
        return;
    }
    bool defaultDraw = true;
    if (hints->OnPaint)
        hints->OnPaint(this, Text, hints->CurrentHintInfo, ClientRect, Bmp, defaultDraw);
    // The handler clears the flag when it has painted everything itself.
    if (!defaultDraw)
        return;
    if (hints->HintFrame) {
        PaintFrame(hints->HintFrame, Bmp, ClientRect);
        return;
    }
    const String text = Text.empty() ? GetCaption() : Text;
    TFont* font = Bmp->GetCanvas()->GetFont();
    // An unskinned hint keeps the font that TacPngHintWindow::CreateAlphaBmp has set on this
    // canvas.
    if (skinned) {
        font->Assign(Screen->GetHintFont());
        font->SetHeight(Scaled(Screen->GetHintFont()->GetHeight()));
    }
    if (hints->GetHTMLMode()) {
        // The HTML painter takes its colour from the canvas font, so the skin's colour is set
        // here; plain skinned text gets it through the section index.
        if (skinned)
            font->SetColor(DefaultManager->gd[SkinIndex].Props[0].FontColor.Color);
        TsHtml html;
        html.Init(Bmp, text, -1, -1, ClientRect);
        TacLinks links;
        html.HTMLText(links, false);
        return;
    }
    UINT flags = AlignmentFlag(hints->GetTextAlignment()) | DT_WORDBREAK | DT_NOPREFIX;
    if (ApplicationRightToLeft())
        flags |= DT_RTLREADING;
    if (skinned) {
        DrawSkinTextOnBitmap32(Bmp, text, false, ClientRect, flags | DT_EXPANDTABS | DT_NOCLIP | DT_VCENTER,
                               SkinIndex, 0, DefaultManager);
        return;
    }
    TRect r = ClientRect;
    OffsetRect(&r, -1, 0);
    const TSelectObject selected(dc, font->GetHandle());
    SetTextColor(dc, ColorToRGB(font->GetColor()));
    RECT rr = RECT(r);
    DrawTextW(dc, text.c_str(), static_cast<int>(text.size()), &rr, flags);
}

// Composes the whole picture into AlphaBmp in one of two ways: a border mask with alpha gives soft
// edges, other sections are painted on a key colour and cut out by it. Without a valid skin the
// bitmap stays blank.
void TacCustomHintWindow::CreateAlphaBmp(int Width, int Height)
{
    AlphaBmp.reset(MakeBitmap32(std::max(1, Width), std::max(1, Height)));
    if (!Skinned() || !DefaultManager->IsValidSkinIndex(SkinIndex))
        return;
    TsSkinManager* manager = DefaultManager;
    const TRect all(0, 0, AlphaBmp->GetWidth(), AlphaBmp->GetHeight());
    const bool maskAlpha = SkinPictureHasAlpha(SkinIndex, BorderIndex);
    int bl = 0, bt = 0, br = 0, bb = 0;
    if (manager->IsValidImgIndex(BorderIndex)) {
        const TsMaskData& mask = manager->ma[BorderIndex];
        bl = MaskWidth(mask, mask.WL, false);
        bt = MaskWidth(mask, mask.WT, true);
        br = MaskWidth(mask, mask.WR, false);
        bb = MaskWidth(mask, mask.WB, true);
    }
    const int pad = Scaled(4);
    const TRect client(bl + pad, bt + pad, all.right - br - pad, all.bottom - bb - pad);
    // While BodyBmp exists, WndProc answers background queries with it, so controls painted
    // meanwhile see the unfinished picture.
    BodyBmp.reset(MakeBitmap32(all.right, all.bottom));
    if (maskAlpha) {
        // The mask image's upper half holds the colours, its lower half their alpha.
        const TsMaskData& mask = manager->ma[BorderIndex];
        TBitmap* source = mask.Bmp ? mask.Bmp : manager->MasterBitmap;
        TRect frame = mask.R;
        // The images for the states stand side by side, and the first is used: three images in a
        // width of 90 give a frame of 30.
        frame.right = frame.left + (mask.ImageCount > 0 ? frame.Width() / mask.ImageCount : frame.Width());
        TOwned<TBitmap> alpha(MaskedImageToAlpha(source, frame));
        if (alpha) {
            PaintBitmapByMargins(BodyBmp.get(), alpha.get(), all, TRect(0, 0, alpha->GetWidth(), alpha->GetHeight()),
                                 TRect(bl, bt, br, bb), TRect(255, 255, 255, 255), TRect(1, 1, 1, 1), true, true);
        }
        // The order is fixed: save the alpha, paint the content, which damages it, copy channel 3
        // back, and multiply the colours last. Layered windows expect premultiplied colours, and
        // doing it earlier would leave the text out.
        const TOwned<TBitmap> shape(CopyOf(BodyBmp.get()));
        PaintContent(BodyBmp.get(), client);
        CopyBitmapChannel(BodyBmp.get(), shape.get(), 3);
        PremultiplyBitmap32(BodyBmp.get());
        // Ownership moves to AlphaBmp and BodyBmp is empty again, so later queries get the
        // finished picture.
        AlphaBmp.reset(BodyBmp.release());
        return;
    }
    // The key colour marks what lies outside the skin's shape.
    constexpr TColor Key = clFuchsia;
    MaskBmp.reset(MakeBitmap32(all.right, all.bottom));
    FillBitmap32Rect(MaskBmp.get(), all, Key, 255);
    TCacheInfo keyed;
    keyed.FillColor = Key;
    PaintSkinItemWithBorderImage(SkinIndex, BorderIndex, BGIndex, keyed, 0, all, TPoint(0, 0), MaskBmp.get(),
                                 manager);
    BitBlt(BodyBmp->GetCanvas()->GetHandle(), 0, 0, all.right, all.bottom, MaskBmp->GetCanvas()->GetHandle(), 0, 0,
           SRCCOPY);
    // The content goes on the body alone. The mask keeps the bare skin shape, so text cannot
    // change the region.
    PaintContent(BodyBmp.get(), client);
    // The region is cut where the key colour stayed.
    ApplyRegion(TRegionHandle(MakeBitmapRegion(MaskBmp.get(), static_cast<Cardinal>(ColorToRGB(Key)))));
    for (int y = 0; y < all.bottom; ++y) {
        const DWORD* mask = static_cast<const DWORD*>(MaskBmp->GetScanLine(y));
        const DWORD* body = static_cast<const DWORD*>(BodyBmp->GetScanLine(y));
        DWORD* out = static_cast<DWORD*>(AlphaBmp->GetScanLine(y));
        for (int x = 0; x < all.right; ++x) {
            // The top byte is masked off, since it says nothing about the key. Fuchsia has equal
            // red and blue, so the byte order of colour values and of pixels makes no difference.
            const DWORD m = mask[x] & 0xFFFFFF;
            // A pixel becomes clear if the skin left the key there or the content painted it with
            // a zero alpha; others become opaque, and at alpha 255 the colours need no
            // multiplying.
            if (m == 0xFF00FF || body[x] == 0x00FF00FF)
                out[x] = 0;
            else
                out[x] = (body[x] & 0xFFFFFF) | 0xFF000000;
        }
    }
    BodyBmp.reset();
}

// Paints the template's image stretched by its borders, with the content inside the client
// margins. A skinned hint goes to the base class.
void TacPngHintWindow::CreateAlphaBmp(int Width, int Height)
{
    if (Skinned()) {
        TacCustomHintWindow::CreateAlphaBmp(Width, Height);
        return;
    }
    // A region cut for an earlier skinned picture would clip this one, so the window gets its full
    // rectangle back.
    if (HandleAllocated())
        ApplyRegion(TRegionHandle());
    AlphaBmp.reset(MakeBitmap32(std::max(1, Width), std::max(1, Height)));
    TsAlphaHints* hints = CurrentHints();
    if (!hints || !TemplateInUse || !ImageInUse)
        return;
    TacHintImage* image = ImageInUse;
    TPNGGraphic* picture = image->GetImage();
    // The picture is decoded from its stored data when first needed.
    if (picture->GetEmpty() && image->GetImageData()->GetSize() > 0)
        image->StreamChanged();
    const TRect all(0, 0, AlphaBmp->GetWidth(), AlphaBmp->GetHeight());
    if (!picture->GetEmpty()) {
        const TacBorderDrawModes* modes = image->GetBorderDrawModes();
        const TEdgeModes edges(modes->GetLeft(), modes->GetTop(), modes->GetRight(), modes->GetBottom());
        PaintBitmapByMargins(AlphaBmp.get(), picture, all, TRect(0, 0, picture->GetWidth(), picture->GetHeight()),
                             image->GetBordersWidths()->AsRect(), TRect(255, 255, 255, 255), edges,
                             modes->GetCenter() == dmStretch, true);
    }
    // As in the skinned case, the image's alpha is saved before the text is drawn and restored
    // before the colours are multiplied. The text therefore shows where the image itself is
    // visible.
    const TOwned<TBitmap> shape(CopyOf(AlphaBmp.get()));
    TFont* font = AlphaBmp->GetCanvas()->GetFont();
    font->Assign(TemplateInUse->GetFont());
    font->SetHeight(Scaled(TemplateInUse->GetFont()->GetHeight()));
    const TRect margins = image->GetClientMargins()->AsRect();
    PaintContent(AlphaBmp.get(),
                 TRect(margins.left, margins.top, all.right - margins.right, all.bottom - margins.bottom));
    CopyBitmapChannel(AlphaBmp.get(), shape.get(), 3);
    PremultiplyBitmap32(AlphaBmp.get());
}

// Measures with the template's font, adds the image's client margins, then finds the corner the
// hint will have, since each corner can have an image with margins of its own.
RECT TacPngHintWindow::CalcHintRect(int MaxWidth, const String& AHint, void* AData)
{
    TsAlphaHints* hints = CurrentHints();
    if (!hints)
        return THintWindow::CalcHintRect(MaxWidth, AHint, AData);
    if (Skinned()) {
        TRect r(TacCustomHintWindow::CalcHintRect(MaxWidth, AHint, AData));
        if (hints->TmpShowData.Control) {
            hints->FHintLocation = hints->TmpShowData.Position;
            hints->SetHintTimeCtrl(hints->TmpShowData.Control);
            hints->CheckAutoHintPos();
        }
        return RECT(r);
    }
    hints->InitTemplate();
    if (!hints->FCacheBmp)
        hints->FCacheBmp.reset(MakeBitmap32(1, 1));
    // This has to come before the base class measures, which uses whatever font is on the cache
    // bitmap when there is no skin.
    if (TemplateInUse) {
        TFont* font = hints->FCacheBmp->GetCanvas()->GetFont();
        font->Assign(TemplateInUse->GetFont());
        font->SetHeight(Scaled(TemplateInUse->GetFont()->GetHeight()));
    }
    const TRect content(TacCustomHintWindow::CalcHintRect(MaxWidth, AHint, AData));
    // A function rather than a value, because ImageInUse can change below and the margins must
    // then be taken again.
    auto withMargins = [&content] {
        const TRect m = ImageInUse ? ImageInUse->GetClientMargins()->AsRect() : TRect();
        return TRect(0, 0, content.Width() + m.left + m.right, content.Height() + m.top + m.bottom);
    };
    TRect r = withMargins();
    // The pointer corner is chosen where the hint will stand; the caller places the rectangle.
    if (hints->TmpShowData.Control) {
        hints->FHintLocation = hints->TmpShowData.Position;
        hints->SetHintTimeCtrl(hints->TmpShowData.Control);
        hints->CheckAutoHintPos();
    } else if (hints->TmpShowData.Width == 0) {
        // The place is guessed in the order of preset location, stored position, mouse. Only the
        // corner is kept from this trial; ActivateHint works out the real position.
        TPoint at;
        if (hints->FHintLocation.x != 0 && hints->FHintLocation.y != 0)
            at = hints->FHintLocation;
        else if (hints->FHintPos.x != -1)
            at = hints->FHintPos;
        else
            GetMousePos(at);
        TRect placed = r;
        OffsetRect(&placed, at.x, at.y);
        FMousePos = GetArrowPos(placed, FMousePos);
    }
    if (TemplateInUse && FMousePos != mpLeftTop) {
        TacHintImage* corner = TemplateInUse->ImageFor(FMousePos);
        if (corner->GetImage()->GetEmpty() && corner->GetImageData()->GetSize() > 0)
            corner->StreamChanged();
        // The image changes only if the corner has a picture; otherwise the one already chosen
        // serves for this corner too.
        if (!corner->GetImage()->GetEmpty()) {
            ImageInUse = corner;
            hints->CheckAutoHintPos();
        }
    }
    return RECT(withMargins());
}

void TacCustomHintWindow::WndProc(TMessage& Message)
{
    if (Message.Msg == SkinCommandMessage) {
        switch (HIWORD(Message.WParam)) {
        case SKC_QUERY_HANDLED:
            Message.Result = 1;
            return;
        case SKC_QUERY_COMPLEX_BG:
            // Unlike the other two queries, this one goes on to the base class with its answer
            // set.
            Message.LParam = 1;
            break;
        case SKC_QUERY_BACKGROUND:
            if (auto* request = LibraryArgument<TacBGRequest>(Message, this)) {
                TBitmap* picture = BodyBmp ? BodyBmp.get() : AlphaBmp.get();
                if (picture) {
                    request->BgKind = bgImage;
                    request->Bmp = picture;
                    request->Offset = TPoint(0, 0);
                } else {
                    request->BgKind = bgColor;
                    request->Color = GetColor();
                }
            }
            Message.Result = 1;
            return;
        default:
            break;
        }
    }
    switch (Message.Msg) {
    case WM_ERASEBKGND:
        // Erasing and the frame are reported as done, so the window paints nothing of its own
        // behind the picture.
        Message.Result = 1;
        return;
    case WM_NCPAINT:
        Message.Result = 1;
        return;
    case WM_DESTROY:
        // Cleanup runs before the base class handles the message, while the window still exists.
        DoDestroy();
        break;
    default:
        break;
    }
    THintWindow::WndProc(Message);
    // Fetched after the base call, whose handling may have run other code; once destroyed_ is set,
    // nothing further is done.
    TsAlphaHints* hints = CurrentHints();
    if (!hints || destroyed_)
        return;
    switch (Message.Msg) {
    case WM_MOVE:
    case WM_SIZE:
        // Outside activation the display window follows this one. The target keeps its size and
        // takes the new origin, so a running glide changes course.
        if (hints->State != hsInit && hints->AnimWindow && hints->AnimWindow->HandleAllocated() && HandleAllocated()) {
            RECT r;
            GetWindowRect(GetHandle(), &r);
            SetWindowPos(hints->AnimWindow->GetHandle(), nullptr, r.left, r.top, 0, 0,
                         SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
            hints->NewBounds = TRect(r.left, r.top, r.left + hints->NewBounds.Width(),
                                     r.top + hints->NewBounds.Height());
        }
        break;
    case WM_SHOWWINDOW:
        if (Message.WParam == 0)
            OnCloseHint();
        else
            CurrentHintWindow = this;
        break;
    default:
        break;
    }
}

// Runs when the window is hidden and again when it is destroyed. The animation ends first, so no
// step draws after the frame is freed, and the check timer starts last.
void TacCustomHintWindow::OnCloseHint()
{
    TsAlphaHints* hints = CurrentHints();
    if (!hints)
        return;
    hints->FinishAnimation();
    hints->FreeHintFrame();
    if (CurrentHintWindow == this)
        CurrentHintWindow = nullptr;
    if (hints->OnHideHint)
        hints->OnHideHint(hints);
    hints->StartCheckTimer();
}

// The flag lets the cleanup run once, however many times it is called.
void TacCustomHintWindow::DoDestroy()
{
    if (destroyed_)
        return;
    OnCloseHint();
    destroyed_ = true;
    // The picture is handed over, not copied, so the next hint can fade it out although this
    // window is gone.
    if (TsAlphaHints* hints = CurrentHints(); hints && AlphaBmp)
        hints->OldAlphaBmp.reset(AlphaBmp.release());
    AlphaBmp.reset();
    MaskBmp.reset();
    BodyBmp.reset();
}

// The picture is dropped first, so the base class finds none to hand over and OldAlphaBmp keeps
// the copy it already holds.
void TacPngHintWindow::DoDestroy()
{
    AlphaBmp.reset();
    TacCustomHintWindow::DoDestroy();
}

// Repaints the picture for a hint already on display. If either size is zero, both are taken from
// the window.
void TacCustomHintWindow::UpdateWnd(int w, int h)
{
    TsAlphaHints* hints = CurrentHints();
    if (!hints || !hints->AnimWindow || !hints->AnimWindow->HandleAllocated())
        return;
    RECT own{};
    if (w == 0 || h == 0) {
        GetWindowRect(HandleAllocated() ? GetHandle() : hints->AnimWindow->GetHandle(), &own);
        w = own.right - own.left;
        h = own.bottom - own.top;
    }
    CreateAlphaBmp(w, h);
    TacHintDisplayForm* display = hints->AnimWindow.get();
    const HWND wnd = display->GetHandle();
    // A hint not yet showing starts fully transparent, so the window does not flash the old
    // picture at its old place.
    if (!hints->HintShowing)
        hints->ShowPicture(display, AlphaBmp.get(), 0, nullptr);
    if (hints->GetAnimated() && !hints->HintShowing) {
        RECT from{};
        GetWindowRect(wnd, &from);
        const TRect to = hints->NewBounds;
        for (int i = 1; i <= 10; ++i) {
            const DWORD tick = GetTickCount();
            // Multiplying before dividing makes the last step land exactly: from 100 to 200 the
            // steps give 110, 120 and so on up to 200. The loop runs to its end before the caller
            // goes on.
            const TPoint at(from.left + (to.left - from.left) * i / 10, from.top + (to.top - from.top) * i / 10);
            hints->ShowPicture(display, AlphaBmp.get(), 255, &at);
            WaitUntilTick(tick, 12);
        }
        hints->NewWindow.reset();
    } else {
        hints->ShowPicture(display, AlphaBmp.get(), 255, nullptr);
    }
    hints->HintShowing = true;
    if (AlphaBmp)
        hints->OldAlphaBmp.reset(CopyOf(AlphaBmp.get()));
}

// ---------------------------------------------------------------------------
TsShowTimer::TsShowTimer(TComponent* AOwner) : TacThreadedTimer(AOwner)
{
}

// Paints the picture and sets up 20 steps from the display window's present place to NewBounds.
// ActivateHint must have set those bounds and created the display window before this.
void TsShowTimer::Init(TacCustomHintWindow* HintForm, int w, int h)
{
    TsAlphaHints* hints = CurrentHints();
    CurrentHintForm = HintForm;
    HintWidth = w;
    HintHeight = h;
    SetInterval(12);
    StepCount = 20;
    Step = 0;
    Transparency = 0;
    if (Skinned() && DefaultManager->IsValidSkinIndex(HintForm->SkinIndex)) {
        const int t = DefaultManager->gd[HintForm->SkinIndex].Props[0].Transparency;
        // A percentage becomes a byte: 40 gives 102, so the hint ends at level 255 - 102 = 153 in
        // steps of 153 / 20 = 7.65. A value of 100 marks a picture with its own alpha and leaves
        // Transparency at 0.
        if (t != 100)
            Transparency = std::clamp(static_cast<int>(std::lround(t * 2.55)), 0, 255);
    }
    HintForm->CreateAlphaBmp(w, h);
    // The timer keeps its own copy, so the fade does not depend on the hint window or its bitmap.
    Picture.reset(HintForm->AlphaBmp ? CopyOf(HintForm->AlphaBmp.get()) : MakeBitmap32(std::max(1, w), std::max(1, h)));
    StepB = (255.0 - Transparency) / StepCount;
    RECT src{};
    if (hints && hints->AnimWindow && hints->AnimWindow->HandleAllocated())
        GetWindowRect(hints->AnimWindow->GetHandle(), &src);
    SrcRect = TRect(src);
    const TRect& to = hints ? hints->NewBounds : SrcRect;
    // Towards the new place whatever the pointer's corner: a step reversed
    // for the right and bottom corners would first move the hint away.
    dx = (to.left - SrcRect.left) / 5.0;
    dy = (to.top - SrcRect.top) / 5.0;
    x = SrcRect.left;
    y = SrcRect.top;
    SetOnTimer([this](TObject* Sender) { IntOnTimer(Sender); });
    SetEnabled(true);
    // The application's pause is saved once. Without the flag, a second hint would save the
    // shortened value of 100 as the original.
    if (hints && Application && !hints->HintPauseChanged) {
        hints->FOldHintPause = Application->GetHintPause();
        hints->HintPauseChanged = true;
        Application->SetHintPause(100);
    }
}

// One step of the fade. The old picture gets weaker in AnimWindow while the new one gets stronger
// in NewWindow, both at the same moving point; Finish follows when the steps are used up.
void TsShowTimer::IntOnTimer(TObject*)
{
    TsAlphaHints* hints = CurrentHints();
    if (Destroyed || !hints || !hints->AnimWindow || !hints->AnimWindow->HandleAllocated() || !Picture)
        return;
    // The small tolerance absorbs the rounding error of repeated adding, which could otherwise
    // drop the last step.
    if (Step < StepCount && hints->Blend + StepB <= 255 - Transparency + 1e-9) {
        ++Step;
        hints->Blend += StepB;
        const Byte level = static_cast<Byte>(std::clamp(std::lround(hints->Blend), 0L, 255L));
        // With no way to go, the new picture fades in within the existing window and no second one
        // is needed.
        if (dx == 0 && dy == 0) {
            hints->ShowPicture(hints->AnimWindow.get(), Picture.get(), level, nullptr);
            return;
        }
        x += dx;
        y += dy;
        // Each step covers a fifth of what is left: from 0 to 100, x goes to 20, 36, 48.8 and so
        // on. It slows down without quite arriving, so Finish sets the exact place.
        dx = (hints->NewBounds.left - x) / 5.0;
        dy = (hints->NewBounds.top - y) / 5.0;
        const bool ownAlpha = PictureHasOwnAlpha(CurrentHintForm);
        // A window made for the other kind of alpha cannot take this picture and is made anew.
        if (hints->NewWindow && hints->NewWindow->OwnAlpha != ownAlpha)
            hints->NewWindow.reset();
        if (!hints->NewWindow) {
            hints->NewWindow.reset(New<TacHintDisplayForm>(nullptr));
            hints->NewWindow->OwnAlpha = ownAlpha;
            hints->NewWindow->SetBounds(SrcRect.left, SrcRect.top, SrcRect.Width(), SrcRect.Height());
            ShowWindow(hints->NewWindow->GetHandle(), SW_SHOWNOACTIVATE);
        }
        const TPoint at(static_cast<int>(std::lround(x)), static_cast<int>(std::lround(y)));
        // The two levels add up to 255: at 51 for the new picture, the old one has 204.
        hints->ShowPicture(hints->AnimWindow.get(), hints->OldAlphaBmp.get(), static_cast<Byte>(255 - level), &at);
        hints->ShowPicture(hints->NewWindow.get(), Picture.get(), level, &at);
        // The new window goes directly beneath the old one, which covers it until it has faded.
        SetWindowPos(hints->NewWindow->GetHandle(), hints->AnimWindow->GetHandle(), 0, 0, 0, 0,
                     SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE);
        return;
    }
    Finish();
}

// Ends the animation at any step by showing the picture at its final level and place. A second
// call finds no picture and changes nothing more.
void TsShowTimer::Finish()
{
    SetEnabled(false);
    TsAlphaHints* hints = CurrentHints();
    if (!hints || !Picture)
        return;
    // The new window becomes the display window, and the old one is freed with its faded picture.
    if (hints->NewWindow)
        hints->AnimWindow.reset(hints->NewWindow.release());
    if (hints->AnimWindow && hints->AnimWindow->HandleAllocated()) {
        const TRect& to = hints->NewBounds;
        const TPoint at(to.left, to.top);
        hints->ShowPicture(hints->AnimWindow.get(), Picture.get(), static_cast<Byte>(255 - Transparency), &at);
        SetWindowPos(hints->AnimWindow->GetHandle(), HWND_TOPMOST, to.left, to.top, 0, 0,
                     SWP_NOSIZE | SWP_NOACTIVATE | SWP_SHOWWINDOW);
    }
    hints->Blend = 0;
    // The picture becomes the one the next hint fades out. Giving it away also makes a late timer
    // step return at once.
    hints->OldAlphaBmp.reset(Picture.release());
}

} // namespace acAlphaHints
