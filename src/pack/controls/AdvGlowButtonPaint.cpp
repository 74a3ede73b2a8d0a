// The glow button's painting: the colour set of the state (blended while a
// fade runs), two gradient halves, the border by group position, the focus
// frame, caption and notes through GDI+ or GDI, the glyph, the drop-down
// arrow and split part, the automatic size and the parent's background at
// the rounded corners.
//
// Paint chooses everything first (TGlowPaint) and the renderer only draws:
// it runs once to measure an auto-sized button and once to draw. Nothing
// raises out of painting; a picture that cannot be decoded is skipped.
#include "AdvGlowButton.h"
#include "Forms.h"
#include "GdiHandles.h"
#include "ImgList.h"
#include "PaintedText.h"
#include "ScopeExit.h"
#include "ToolBarMessages.h"
#include <cmath>
#include <cstring>

using namespace AdvGlowButton;

namespace {

// One state's look: the upper pair of colours, the lower (mirror) pair, the border and a gradient
// for each half. clNone means "not set", not a colour; the drawing code falls back on a
// neighbouring colour or leaves that part out. The defaulted comparison serves the face cache,
// whose key holds a TFace.
struct TFace {
    TColor Color = clNone, ColorTo = clNone, ColorMirror = clNone, ColorMirrorTo = clNone, Border = clNone;
    TGDIPGradient Gradient = ggVertical, GradientMirror = ggVertical;
    bool operator==(const TFace&) const = default;
};

TFace NormalFace(const TGlowButtonAppearance& a)
{
    // The values are placed by position, so their order has to match the fields of TFace: Color,
    // ColorTo, ColorMirror, ColorMirrorTo, Border, then the two gradients. The four functions
    // below rely on the same order; a field inserted into the struct would shift colours without a
    // compile error in places.
    return {a.GetColor(), a.GetColorTo(), a.GetColorMirror(), a.GetColorMirrorTo(), a.GetBorderColor(),
            a.GetGradient(), a.GetGradientMirror()};
}
TFace HotFace(const TGlowButtonAppearance& a)
{
    return {a.GetColorHot(), a.GetColorHotTo(), a.GetColorMirrorHot(), a.GetColorMirrorHotTo(),
            a.GetBorderColorHot(), a.GetGradientHot(), a.GetGradientMirrorHot()};
}
TFace DownFace(const TGlowButtonAppearance& a)
{
    return {a.GetColorDown(), a.GetColorDownTo(), a.GetColorMirrorDown(), a.GetColorMirrorDownTo(),
            a.GetBorderColorDown(), a.GetGradientDown(), a.GetGradientMirrorDown()};
}
TFace CheckedFace(const TGlowButtonAppearance& a)
{
    return {a.GetColorChecked(), a.GetColorCheckedTo(), a.GetColorMirrorChecked(), a.GetColorMirrorCheckedTo(),
            a.GetBorderColorChecked(), a.GetGradientChecked(), a.GetGradientMirrorChecked()};
}
TFace DisabledFace(const TGlowButtonAppearance& a)
{
    return {a.GetColorDisabled(), a.GetColorDisabledTo(), a.GetColorMirrorDisabled(), a.GetColorMirrorDisabledTo(),
            a.GetBorderColorDisabled(), a.GetGradientDisabled(), a.GetGradientMirrorDisabled()};
}

// The four colours of From blended towards To; the border too when asked.
void BlendFace(TFace& Face, const TFace& From, const TFace& To, int Percent, bool Border)
{
    // Only colours are blended. The gradient kinds stay those already in Face, because there is
    // nothing halfway between two kinds; the same goes for Face.Border when Border is false.
    Face.Color = BlendColor(From.Color, To.Color, Percent);
    Face.ColorTo = BlendColor(From.ColorTo, To.ColorTo, Percent);
    Face.ColorMirror = BlendColor(From.ColorMirror, To.ColorMirror, Percent);
    Face.ColorMirrorTo = BlendColor(From.ColorMirrorTo, To.ColorMirrorTo, Percent);
    if (Border)
        Face.Border = BlendColor(From.Border, To.Border, Percent);
}

// Works on a copy, so the caller can paint one part with the original face and the other with the
// dark one. clNone is skipped since it is a marker and arithmetic on it would give a real colour.
// The border is left as it is.
TFace Darkened(const TFace& Face)
{
    TFace d = Face;
    for (TColor* c : {&d.Color, &d.ColorTo, &d.ColorMirror, &d.ColorMirrorTo})
        if (*c != clNone)
            *c = DarkenColor(*c, -10);
    return d;
}

// Layouts with the glyph beside the text: glyph and text widths add up, and the height is the
// larger of the two. For the layouts of IsVertical it is the other way round. Measuring depends on
// the eight layouts falling into exactly one of the two groups.
bool IsHorizontal(TButtonLayout Layout)
{
    return Layout == blGlyphLeft || Layout == blGlyphRight || Layout == blGlyphLeftAdjusted ||
           Layout == blGlyphRightAdjusted;
}

bool IsVertical(TButtonLayout Layout)
{
    return Layout == blGlyphTop || Layout == blGlyphBottom || Layout == blGlyphTopAdjusted ||
           Layout == blGlyphBottomAdjusted;
}

TGPRectF RectF(const TRect& R)
{
    return {static_cast<float>(R.left), static_cast<float>(R.top), static_cast<float>(R.Width()),
            static_cast<float>(R.Height())};
}

// One half of the background: a solid fill, then the gradient over it.
void DrawGlowHalf(TGPGraphics& G, const TRect& R, bool Upper, TGDIPGradient Gradient, TColor C1, TColor C2)
{
    // An empty rectangle is skipped because GDI+ cannot build a gradient brush on one.
    if (R.Width() <= 0 || R.Height() <= 0)
        return;
    // With one colour set, the half becomes plain in that colour; with neither set nothing is
    // painted and what lies beneath stays visible. PaintFace uses the same rule to decide whether
    // a face is opaque.
    if (C1 == clNone)
        C1 = C2;
    if (C2 == clNone)
        C2 = C1;
    if (C1 == clNone)
        return;
    // The solid colour is the one the radial gradient ends with at its rim. The path brush paints
    // only inside its ellipse, so without this fill the corners of the rectangle would stay
    // unpainted.
    const TGPSolidBrush solid(ColorToARGB(Upper ? C2 : C1));
    G.FillRectangle(&solid, RectF(R));
    if (Gradient == ggRadial) {
        // The glow of the upper half sits at its top edge, so its ellipse is moved up by half the
        // height less 2: a half 20 pixels high gets an ellipse from -8 to 12. The lower half keeps
        // the ellipse in place and puts the bright centre on the bottom edge.
        TRect ellipse = R;
        if (Upper) {
            ellipse.top -= R.Height() / 2 - 2;
            ellipse.bottom -= R.Height() / 2 - 2;
        }
        TGPGraphicsPath path;
        path.AddEllipse(RectF(ellipse));
        TGPPathGradientBrush brush(&path);
        const float centreX = static_cast<float>(R.left) + R.Width() / 2.0f;
        brush.SetCenterPoint(TGPPointF{centreX, static_cast<float>(Upper ? R.top : R.bottom)});
        brush.SetCenterColor(ColorToARGB(Upper ? C1 : C2));
        ARGB surround = ColorToARGB(Upper ? C2 : C1);
        int count = 1;
        brush.SetSurroundColors(&surround, count);
        G.FillRectangle(&brush, RectF(R));
        return;
    }
    const LinearGradientMode mode = Gradient == ggDiagonalForward    ? LinearGradientModeForwardDiagonal
                                    : Gradient == ggDiagonalBackward ? LinearGradientModeBackwardDiagonal
                                                                     : LinearGradientModeVertical;
    // The brush runs from C2 at the top to C1 at the bottom. Gradient kinds other than the two
    // diagonals and the radial one are drawn as vertical.
    const TGPLinearGradientBrush brush(RectF(R), ColorToARGB(C2), ColorToARGB(C1), mode);
    G.FillRectangle(&brush, RectF(R));
}

// The outline of a rectangle (x, y, w, h) with corners of Radius, the
// corners named in Rounded rounded (top-left, top-right, bottom-right,
// bottom-left), the others square.
void AddRoundRect(TGPGraphicsPath& Path, float X, float Y, float W, float H, int Radius, const bool (&Rounded)[4])
{
    // AddArc takes the box of the whole circle, hence the diameter, and angles that run clockwise
    // from the right: 180 begins the top-left corner, 270 the top-right, 0 the bottom-right and 90
    // the bottom-left.
    const float d = 2.0f * Radius;
    auto corner = [&](int i, float cx, float cy, float start, float px, float py) {
        if (Radius > 0 && Rounded[i])
            Path.AddArc(cx, cy, d, d, start, 90);
        else
            Path.AddLine(px, py, px, py);
    };
    // The corners must be added in clockwise order, because GDI+ joins each piece to the one
    // before with a straight line and those lines are the sides. A square corner is a line of no
    // length that merely gives the joins a point to meet.
    corner(0, X, Y, 180, X, Y);
    corner(1, X + W - d, Y, 270, X + W, Y);
    corner(2, X + W - d, Y + H - d, 0, X + W, Y + H);
    corner(3, X, Y + H - d, 90, X, Y + H);
    Path.CloseFigure();
}

void DrawButtonBorder(TGPGraphics& G, const TRect& R, TColor Color, int Radius, DashStyle Dash = DashStyleSolid)
{
    TGPPen pen(ColorToARGB(Color), 1);
    pen.SetDashStyle(Dash);
    // A plain rectangle needs no path. GDI+ draws the right and bottom sides on the coordinate X +
    // W and Y + H themselves, so callers pass a rectangle one pixel smaller than the area to be
    // framed.
    if (Radius == 0) {
        G.DrawRectangle(&pen, RectF(R));
        return;
    }
    TGPGraphicsPath path;
    const bool all[4] = {true, true, true, true};
    AddRoundRect(path, static_cast<float>(R.left), static_cast<float>(R.top), static_cast<float>(R.Width()),
                 static_cast<float>(R.Height()), Radius, all);
    G.DrawPath(&pen, &path);
}

void DrawLine(TGPGraphics& G, TColor Color, float X1, float Y1, float X2, float Y2)
{
    const TGPPen pen(ColorToARGB(Color), 1);
    G.DrawLine(&pen, X1, Y1, X2, Y2);
}

// A segment of a button group: the outer corners rounded, the inner edges
// as separator lines, lighter when the segment is idle.
void DrawPieceBorder(TGPGraphics& G, const TRect& R, TColor Border, int Radius, TButtonPosition Position,
                     bool Lit)
{
    const float l = static_cast<float>(R.left), t = static_cast<float>(R.top);
    const float r = static_cast<float>(R.right), b = static_cast<float>(R.bottom);
    // The separator is derived from the border colour, while the left edge of an idle segment is
    // derived from white, so that it reads as a faint highlight and not as a second border next to
    // the neighbour's separator.
    const TColor separator = DarkenColor(Border, -5);
    const TColor inner = Lit ? separator : DarkenColor(clWhite, -10);
    switch (Position) {
    case bpLeft: {
        const TGPPen pen(ColorToARGB(Border), 1);
        TGPGraphicsPath path;
        const bool left[4] = {true, false, false, true};
        AddRoundRect(path, l, t, r - l, b - t, Radius, left);
        G.DrawPath(&pen, &path);
        // Drawn after the outline, so that it covers the border colour on the side shared with the
        // next segment.
        DrawLine(G, separator, r, t, r, b);
        break;
    }
    case bpMiddle:
        DrawLine(G, Border, l, t, r, t);
        DrawLine(G, Border, l, b, r, b);
        DrawLine(G, separator, r, t, r, b);
        // An idle segment's inner line stops 2 pixels short at both ends: with t = 0 and b = 21 it
        // runs from 2 to 19 and leaves the top and bottom borders untouched. A lit segment gets
        // the full height.
        if (Lit)
            DrawLine(G, inner, l, t, l, b);
        else
            DrawLine(G, inner, l, t + 2, l, b - 2);
        break;
    case bpRight: {
        const TGPPen pen(ColorToARGB(Border), 1);
        TGPGraphicsPath path;
        const bool right[4] = {false, true, true, false};
        AddRoundRect(path, l, t, r - l, b - t, Radius, right);
        G.DrawPath(&pen, &path);
        if (Lit)
            DrawLine(G, inner, l, t, l, b);
        else
            DrawLine(G, inner, l, t + 2, l, b - 2);
        break;
    }
    // A standalone button has no segment border; DrawGlowButton sends it to DrawButtonBorder
    // instead.
    default:
        break;
    }
}

// A filled triangle of N rows (down) or columns (right) from (X, Y).
void DrawDropDownArrow(HDC DC, int X, int Y, int N, bool Down, TColor Color)
{
    // FillRect leaves out the right and bottom edges, so for N = 3 pointing down the rows are 5, 3
    // and 1 pixels wide, starting at X, X + 1 and X + 2. The arrow is therefore 2N - 1 across and
    // N deep; pointing right, the two are swapped.
    const TBrushHandle brush(CreateSolidBrush(ColorToRGB(Color)));
    for (int i = 0; i < N; ++i) {
        const RECT row = Down ? RECT{X + i, Y + i, X + 2 * N - 1 - i, Y + i + 1}
                              : RECT{X + i, Y + i, X + i + 1, Y + 2 * N - 1 - i};
        FillRect(DC, &row, brush.Get());
    }
}

// A disabled image-list entry drawn saturated (grey), as from Vista on.
void DrawImageSaturated(TCanvas* Canvas, TCustomImageList* Images, int Index, int X, int Y)
{
    // The structure is zeroed first, and the zero width and height that remain ask for the whole
    // image. ILS_SATURATE is what turns it grey; the caller checks the Windows version before
    // coming here and otherwise lets the image list draw its own disabled look.
    IMAGELISTDRAWPARAMS params{};
    params.cbSize = sizeof(params);
    params.himl = Images->GetHandle();
    params.i = Index;
    params.hdcDst = Canvas->GetHandle();
    params.x = X;
    params.y = Y;
    params.rgbBk = CLR_NONE;
    params.rgbFg = CLR_NONE;
    params.fStyle = ILD_TRANSPARENT;
    params.fState = ILS_SATURATE;
    ImageList_DrawIndirect(&params);
}

// Decides whether the caption may go through GDI+, which handles TrueType fonts but not bitmap
// ones. A name missing from the screen's font list is refused before it is selected, since Windows
// would substitute another font and the metrics would describe that one. When the name is found,
// Font stays assigned to the canvas afterwards.
bool IsTrueTypeOnScreen(TCanvas* Canvas, TFont* Font)
{
    if (!Screen || Screen->Fonts()->IndexOf(Font->GetName()) < 0)
        return false;
    Canvas->GetFont()->Assign(Font);
    TEXTMETRICW metrics{};
    GetTextMetricsW(Canvas->GetHandle(), &metrics);
    return (metrics.tmPitchAndFamily & TMPF_TRUETYPE) != 0;
}

constexpr int StringFormatFlagsNoWrap = 0x00001000;

} // namespace

// ---------------------------------------------------------------------------
struct TAdvCustomGlowButton::TGlowPaint {
    TFace Face;
    bool Highlighted = false;
    // 0 when the pointer plays no part, 1 when it is on the arrow part, 2 when it is on the button
    // part. For a highlighted split button the renderer tests for 2 only, so 0 lights the arrow
    // part as 1 does.
    int SplitState = 0;
    bool FocusFrame = false;
    bool HotFocus = false;
    // Images and Picture are borrowed: they belong to the button, an action list or whoever
    // supplied them, and only need to live until the end of this paint. Caption, Font and Glyph
    // are this paint's own copies and may be altered.
    TCustomImageList* Images = nullptr;
    bool ImagesEnabled = true;
    TGDIPPicture* Picture = nullptr;
    String Caption;
    TOwned<TFont> Font;
    // What a descendant's glyph hook drew; used only when larger than 1 x 1.
    TOwned<TBitmap> Glyph;
    // Auto-sized buttons below the large state draw a 16 x 16 glyph.
    TSize ForcedGlyph;
    // The room the measuring pass gives caption and glyph: what the maximum
    // width and height constraints leave after margins and spacing (0: no
    // limit).
    TSize MaxContent;
};

// Windows keeps the "hide accelerator underlines" state per top-level window, so the search climbs
// to the outermost parent and asks that one. Without a window handle there is nothing to ask, and
// the underlines count as visible.
bool TAdvCustomGlowButton::HidePrefix() const
{
    const TWinControl* top = this;
    while (top->GetParent())
        top = top->GetParent();
    if (!top->HandleAllocated())
        return false;
    const LRESULT state = SendMessageW(const_cast<TWinControl*>(top)->Handle(), WM_QUERYUISTATE, 0, 0);
    return (state & UISF_HIDEACCEL) != 0;
}

void TAdvCustomGlowButton::PaintParentInto(HDC DC, HRGN Clip)
{
    TWinControl* parent = GetParent();
    if (!parent || !parent->HandleAllocated())
        return;
    // The clipping and the origin are both changed below; the saved state puts them back on
    // leaving, so the button's own drawing continues in button pixels.
    const TSavedDC saved(DC);
    POINT viewport{}, window{};
    GetViewportOrgEx(DC, &viewport);
    GetWindowOrgEx(DC, &window);
    if (Clip) {
        // The region is in button pixels; clipping works in device pixels.
        OffsetRgn(Clip, viewport.x - window.x, viewport.y - window.y);
        ExtSelectClipRgn(DC, Clip, RGN_AND);
        OffsetRgn(Clip, window.x - viewport.x, window.y - viewport.y);
    } else {
        // Without a region the parent is still confined to the button's rectangle, since its
        // painting covers its whole client area.
        IntersectClipRect(DC, 0, 0, GetWidth(), GetHeight());
    }
    // The parent paints at its own origin: shift ours by the button's place.
    OffsetWindowOrgEx(DC, GetLeft(), GetTop(), nullptr);
    // The background has to come before the paint, as in a normal window update. Both messages
    // carry the DC in WPARAM, so the parent draws into the button's canvas and not on its own
    // window.
    parent->Perform(WM_ERASEBKGND, reinterpret_cast<WPARAM>(DC), 0);
    parent->Perform(WM_PAINT, reinterpret_cast<WPARAM>(DC), 0);
}

// Settles the face in stages, each able to override the one before: the face of the state, the
// fade, the border of pressed group segments, the disabled face, and last the focus face. The
// order matters, and so does Paint having brought FState and FDown up to date beforehand.
void TAdvCustomGlowButton::ChooseFace(TGlowPaint& P)
{
    const TGlowButtonAppearance& a = *FAppearance;
    const bool fading = FTimer != nullptr;
    const bool enabled = GetEnabled();
    const bool checkDown = FStyle == bsCheck && FState == absDown;
    TFace& face = P.Face;
    // With FShowDisabled off, a disabled button is coloured as if it were enabled: absDisabled
    // matches none of the special states, so it ends with the hot or the normal face.
    if ((FState != absDisabled && enabled) || !FShowDisabled) {
        if (FState == absDown && FStyle == bsButton) {
            face = DownFace(a);
            P.Highlighted = true;
        } else if (FState == absExclusive || checkDown) {
            face = CheckedFace(a);
            if (FHot && a.GetBorderColorCheckedHot() != clNone && !FMouseDown)
                face.Border = a.GetBorderColorCheckedHot();
            // A checked face moves towards the pressed one during a fade when the pointer is
            // involved, or for a button that is not of check style and either has no group or is
            // down.
            const bool blend = (FMouseInControl || (FStyle != bsCheck && (FGroupIndex < 1 || FState == absDown))) ||
                               (FMouseEnter && checkDown);
            if (fading && blend)
                BlendFace(face, CheckedFace(a), DownFace(a), FStepPush, false);
        } else if (FHot) {
            face = HotFace(a);
            P.Highlighted = true;
        } else {
            face = NormalFace(a);
        }
    } else {
        face = DisabledFace(a);
    }
    // Done before the fade and before the disabled and focus faces replace the whole set, so those
    // later faces can still reach the renderer without mirror colours; DrawGlowButton has its own
    // fallback for them.
    if (face.ColorMirror == clNone)
        face.ColorMirror = face.Color;

    // The existence of the timer is what marks a running fade. Pressing advances by FStepPush and
    // hovering by FStepHover, and the two endpoints are taken afresh from the appearance, so
    // blended colours do not accumulate from one paint to the next.
    if (fading) {
        if (FDown || FTransparent || FState == absExclusive || checkDown) {
            // A checked button that is pressed blends from checked to pressed while the pointer is
            // on it, and between the same two faces in reverse once the pointer has left.
            if (checkDown && FDown) {
                if (FMouseEnter)
                    BlendFace(face, CheckedFace(a), DownFace(a), FStepPush, false);
                else
                    BlendFace(face, DownFace(a), CheckedFace(a), FStepPush, false);
            } else if (FDown && FState != absExclusive && !FKeepDown) {
                BlendFace(face, DownFace(a), HotFace(a), FStepPush, true);
            }
        } else {
            BlendFace(face, HotFace(a), NormalFace(a), FStepHover, true);
        }
    }

    if (FDropDownButton && (FMouseInControl || FMouseEnter || FMouseDown))
        P.SplitState = FInButton ? 1 : 2;
    // In the styles up to tsOffice2003Classic a pressed segment keeps the normal border, so the
    // group's outline stays even. The comparison depends on the order of the style enumeration.
    if (FButtonPosition != bpStandalone && FMouseDown && FCompStyle <= tsOffice2003Classic)
        face.Border = a.GetBorderColor();
    // Applied again after the fade, which would otherwise have mixed normal or hot colours into a
    // disabled face.
    if ((FState == absDisabled || !enabled) && FShowDisabled)
        face = DisabledFace(a);
    P.HotFocus = FHasFocus && (FFocusType == ftHot || FFocusType == ftHotBorder) && !FDown;
    if (P.HotFocus) {
        face = HotFace(a);
        P.Highlighted = true;
    }
    P.FocusFrame = FHasFocus && (FFocusType == ftBorder || FFocusType == ftHotBorder);
}

void TAdvCustomGlowButton::ChooseGlyph(TGlowPaint& P)
{
    const bool enabled = GetEnabled();
    // Images made for the disabled state are drawn as enabled, because greying them a second time
    // would wash them out. Without such a list the ordinary images are used and marked for
    // greying.
    if (enabled || !FDisabledImages) {
        P.Images = FHot && FHotImages ? FHotImages : FImages;
        P.ImagesEnabled = enabled;
    } else {
        P.Images = FDisabledImages;
        P.ImagesEnabled = true;
    }
    if (!enabled && !FIDisabledPicture->GetEmpty())
        P.Picture = FIDisabledPicture.get();
    else if (FHot && !FIHotPicture->GetEmpty())
        P.Picture = FIHotPicture.get();
    else
        P.Picture = FIPicture.get();
    ChoosePicture(P.Picture);

    // An action's images stand in for the button's own.
    auto* action = dynamic_cast<TCustomAction*>(GetAction());
    // An action with an image supplies only the list; the renderer still picks the entry by
    // FImageIndex. An action manager can offer large and disabled lists, and a missing large list
    // falls back on its small one. A plain action list steps in when the button has no images or
    // asks for them with ipActionList.
    if (action && action->GetImageIndex() >= 0) {
        TCustomActionList* list = action->GetActionList();
        if (auto* manager = dynamic_cast<TActionManager*>(list)) {
            const bool large = FButtonSizeState == bsLarge;
            if (!enabled && manager->GetDisabledImages()) {
                P.Images = large && manager->GetLargeDisabledImages() ? manager->GetLargeDisabledImages()
                                                                      : manager->GetDisabledImages();
                P.ImagesEnabled = true;
            } else if (manager->GetImages()) {
                P.Images = large && manager->GetLargeImages() ? manager->GetLargeImages() : manager->GetImages();
            }
        } else if (list && list->GetImages() && (!P.Images || FImageListType == ipActionList)) {
            P.Images = list->GetImages();
        }
    }
    if (GetAutoSize() && FButtonSizeState < bsLarge) {
        // The renderer prefers a picture to an image list, so the picture is dropped here when an
        // image is available for the small size. At bsGlyph the caption goes too, which is why
        // Paint has to set the caption before it calls ChooseGlyph.
        P.ForcedGlyph = TSize(16, 16);
        if (P.Images && FImageIndex >= 0)
            P.Picture = nullptr;
        if (FButtonSizeState == bsGlyph)
            P.Caption.clear();
    }
}

void TAdvCustomGlowButton::Paint()
{
    // Painting can call itself through SetBounds, the parent's painting or an event handler. The
    // inner call returns at once, and the guard is released on every way out of the outer one.
    if (FPainting)
        return;
    FPainting = true;
    const TScopeExit painted([this] { FPainting = false; });
    TCanvas* canvas = GetCanvas();
    const TRect client(0, 0, GetWidth(), GetHeight());

    if (FTransparent && (FAppearance->TranspHover || !FMouseEnter || FStaticButton))
        PaintParentInto(canvas->GetHandle(), nullptr);

    // FState is brought into line with Enabled here: a button enabled again returns to
    // absExclusive if it was checked in a group, otherwise to absUp. The check style and then
    // FKeepDown may still turn the result into absDown.
    if (GetEnabled()) {
        if (FState == absDisabled)
            FState = FDownChecked && FGroupIndex != 0 ? absExclusive : absUp;
    } else {
        FState = absDisabled;
        FDragging = false;
    }
    if (FStyle == bsCheck && FDownChecked)
        FState = absDown;
    if (FKeepDown) {
        FState = absDown;
        FDown = true;
    }

    TGlowPaint p;
    ChooseFace(p);
    if (FShowCaption)
        p.Caption = GetCaption().empty() ? FWideCaption : GetCaption();
    ChooseGlyph(p);
    // The hook gets a bitmap of 1 x 1, so one that is still that size afterwards shows that no
    // glyph was supplied.
    p.Glyph.reset(New<TBitmap>());
    p.Glyph->SetSize(1, 1);
    GetGlyphBitmap(p.Glyph.get());
    // A copy is coloured, not the button's own font, since changing that one would alter the
    // property itself. The later assignments win: a checked button under the pointer ends with the
    // checked text colour.
    p.Font.reset(New<TFont>());
    p.Font->Assign(GetFont());
    if (FHot)
        p.Font->SetColor(FAppearance->GetTextColorHot());
    if (FState == absDown)
        p.Font->SetColor(FAppearance->GetTextColorDown());
    if (FStyle == bsCheck && FState == absDown)
        p.Font->SetColor(FAppearance->GetTextColorChecked());
    if (FAppearance->GetSystemFont())
        p.Font->SetName(GetDefaultUIFontName());

    if (FDoAutoSize || (FFirstPaint && GetAutoSize())) {
        // What the button adds around its content, so that a caption wrapped
        // to the maximum size still fits the button that size gives.
        int frameW = 3 * FSpacing + 2 * FMarginHorz + 2;
        int frameH = IsVertical(FLayout) ? 2 * FMarginVert : 2 * FSpacing + 2 * FMarginVert;
        if (FDropDownButton) {
            if (FDropDownPosition == dpBottom)
                frameH += 14;
            else
                frameW += 14;
        }
        // With spacing 2 and horizontal margin 2 the frame is 3 * 2 + 2 * 2 + 2 = 12 wide, so a
        // maximum width of 100 leaves 88 for the content. The result is kept at 1 or more, because
        // 0 would mean "no limit" and lift the constraint just where space is tightest.
        const TSizeConstraints* limits = GetConstraints();
        if (limits->GetMaxWidth() > 0)
            p.MaxContent.cx = std::max(1, limits->GetMaxWidth() - frameW);
        if (limits->GetMaxHeight() > 0)
            p.MaxContent.cy = std::max(1, limits->GetMaxHeight() - frameH);
        const TSize content = DrawGlowButton(canvas, TRect(0, 0, GetWidth(), 4096), p, true);
        int w = frameW + content.cx;
        int h = frameH + content.cy;
        if (OnSetButtonSize)
            OnSetButtonSize(this, w, h);
        // Cleared before the bounds change, so that a new request made while the button resizes is
        // kept for the next paint. The handler above may already have replaced w and h.
        FDoAutoSize = false;
        if (w != GetWidth() || h != GetHeight())
            SetBounds(GetLeft(), GetTop(), w, h);
    }
    FFirstPaint = false;

    // The size is read again because SetBounds may have changed it just now, and the final size
    // need not be the one asked for.
    const TRect drawn(0, 0, GetWidth(), GetHeight());
    PaintFace(canvas, drawn, p);
    AfterPaint();
    if (OnDrawButton) {
        // The handler draws over the finished face but before the corner pixels are restored, so
        // the parent still shows at the corners whatever the handler painted there.
        const TGlowButtonState state = FState == absDown ? gsDown : FMouseEnter ? gsHot : gsNormal;
        OnDrawButton(this, canvas, drawn, state);
    }

    // Rounded corners: the parent shows through the single corner pixels.
    if (GetParent() && FRounded && (!FTransparent || FMouseEnter || FState == absDown || FHot) &&
        FButtonPosition != bpMiddle) {
        const int r = drawn.right - 1, b = drawn.bottom - 1;
        // Both arrays go clockwise from the top-left. A left segment has its two left corners
        // rounded and a right segment its two right ones. On an 80 x 22 button the pixels are
        // (0,0), (79,0), (79,21) and (0,21). CombineRgn needs an existing target, hence the empty
        // region to start with.
        const bool corners[4] = {FButtonPosition != bpRight, FButtonPosition != bpLeft, FButtonPosition != bpLeft,
                                 FButtonPosition != bpRight};
        const POINT at[4] = {{0, 0}, {r, 0}, {r, b}, {0, b}};
        const TRegionHandle region(CreateRectRgn(0, 0, 0, 0));
        for (int i = 0; i < 4; ++i) {
            if (!corners[i])
                continue;
            const TRegionHandle pixel(CreateRectRgn(at[i].x, at[i].y, at[i].x + 1, at[i].y + 1));
            CombineRgn(region.Get(), region.Get(), pixel.Get(), RGN_OR);
        }
        PaintParentInto(canvas->GetHandle(), region.Get());
    }
}

// ---------------------------------------------------------------------------
namespace {

// A font as it draws: its description and its colour as shown now.
struct TFontKey {
    LOGFONTW Log{};
    COLORREF Color = 0;
    TFontKey() = default;
    explicit TFontKey(const TFont* Font) : Log(Font->GetLogFont()), Color(ColorToRGB(Font->GetColor())) {}
    bool operator==(const TFontKey& Other) const
    {
        // The descriptions are compared byte by byte, including whatever follows the end of the
        // face name. Two equal fonts could thus count as different, which costs one redraw; fonts
        // that differ do not count as equal.
        return std::memcmp(&Log, &Other.Log, sizeof Log) == 0 && Color == Other.Color;
    }
};

// Keeps "not set" apart from a real colour such as black, and resolves system colours to what they
// are at the moment.
COLORREF Shown(TColor Color) { return Color == clNone ? CLR_NONE : ColorToRGB(Color); }

} // namespace

// Everything DrawGlowButton reads, with colours as the system shows them
// now, so that a change of system colours counts too.
struct TAdvCustomGlowButton::TFaceCache {
    // Whatever DrawGlowButton comes to depend on must be added here and in PaintFace where the key
    // is filled, or an outdated face is shown. Images and Picture are compared by address, so a
    // change inside them goes unnoticed until InvalidateFaceCache is called.
    struct TKey {
        int Width = 0, Height = 0;
        float Scale = 1;
        TFace Face;
        bool Highlighted = false, FocusFrame = false, HotFocus = false, ImagesEnabled = false, Enabled = false;
        int SplitState = 0;
        TCustomImageList* Images = nullptr;
        TGDIPPicture* Picture = nullptr;
        String Caption, Notes;
        TFontKey Font, NotesFont;
        TSize ForcedGlyph;
        TAdvButtonState State = absUp;
        bool MouseEnter = false, DroppedDown = false, DownChecked = false, Rounded = false;
        bool NoBorderDefault = false, DropDownButton = false, DropDownSplit = false, WordWrap = false;
        bool OverlappedText = false, HidePrefix = false;
        COLORREF FocusedBorder = 0;
        TBorderStyle BorderStyle = bsSingle;
        TButtonPosition Position = bpStandalone;
        TDropDownPosition DropDownPosition = dpRight;
        TDropDownDirection DropDownDirection = ddDown;
        TButtonLayout Layout = blGlyphLeft;
        int Spacing = 0, MarginHorz = 0, ImageIndex = -1;
        StringTrimming Trimming = StringTrimmingNone;
        TAntiAlias AntiAlias = aaNone;
        bool operator==(const TKey&) const = default;
    };
    TKey Key;
    // The picture holds the face of Key; a request to repaint, or a face
    // that cannot be kept, clears it.
    bool Valid = false;
    // Serves as the drawing surface for every face that goes through the buffer, including those
    // that cannot be kept; Valid alone tells whether its contents may be shown again.
    TOwned<TBitmap> Picture{New<TBitmap>()};
    // What drawing left on the canvas, which the OnDrawButton handler finds.
    TOwned<TFont> Font{New<TFont>()};
    bool Transparent = false; // the caption set a transparent background
};

void TAdvCustomGlowButton::TFaceCacheDeleter::operator()(TFaceCache* Cache) const
{
    // The deleter is defined in this source because TFaceCache is complete only here, and delete
    // needs the complete type to run its destructor.
    delete Cache;
}

void TAdvCustomGlowButton::InvalidateFaceCache()
{
    if (FFaceCache)
        FFaceCache->Valid = false;
}

void TAdvCustomGlowButton::PaintFace(TCanvas* Canvas, const TRect& R, const TGlowPaint& P)
{
    // There is no bitmap of no size to draw on, so such a button goes straight to the renderer.
    if (R.Width() <= 0 || R.Height() <= 0) {
        DrawGlowButton(Canvas, R, P, false);
        return;
    }
    const TFace& f = P.Face;
    // Each half fills its rectangle with whichever of its two colours is set.
    const bool opaque = !FTransparent && (!FStaticButton || FDroppedDown || FDownChecked) &&
                        (f.Color != clNone || f.ColorTo != clNone) &&
                        (f.ColorMirror != clNone || f.ColorMirrorTo != clNone);
    // Only an opaque face of the button's own parts can be kept: a
    // transparent one shows the parent through it, and the hooks' glyph, an
    // icon or the images of an action may change unseen.
    const bool ownImages = !P.Images || P.Images == FImages || P.Images == FHotImages || P.Images == FDisabledImages;
    const bool ownPicture = !P.Picture || P.Picture == FIPicture.get() || P.Picture == FIHotPicture.get() ||
                            P.Picture == FIDisabledPicture.get();
    // The hook hands over a fresh bitmap at each paint, so there is nothing stable to compare it
    // by.
    const bool hookGlyph = P.Glyph && (P.Glyph->GetWidth() > 1 || P.Glyph->GetHeight() > 1);
    const bool keepable = opaque && ownImages && ownPicture && !hookGlyph && FIcon->GetEmpty();

    if (!FFaceCache)
        FFaceCache.reset(new TFaceCache);
    TFaceCache& cache = *FFaceCache;
    const auto show = [&] {
        BitBlt(Canvas->GetHandle(), R.left, R.top, R.Width(), R.Height(), cache.Picture->GetCanvas()->GetHandle(),
               0, 0, SRCCOPY);
        // Blitting pixels alone would leave the canvas as it was before the paint. Font and
        // background mode are set as drawing would have left them, so a handler finds the same
        // canvas whether the face was redrawn or reused.
        Canvas->GetFont()->Assign(cache.Font.get());
        if (cache.Transparent)
            SetBkMode(Canvas->GetHandle(), TRANSPARENT);
    };
    if (keepable) {
        // The key stores resolved colours, not the TColor values: a face using a system colour
        // then stops matching once the user changes the colour scheme. The face used for drawing
        // is left alone.
        TFace shown = f;
        for (TColor* c : {&shown.Color, &shown.ColorTo, &shown.ColorMirror, &shown.ColorMirrorTo, &shown.Border})
            *c = static_cast<TColor>(Shown(*c));
        TFaceCache::TKey key{.Width = R.Width(),
                             .Height = R.Height(),
                             .Scale = GetGlowDPIScale(),
                             .Face = shown,
                             .Highlighted = P.Highlighted,
                             .FocusFrame = P.FocusFrame,
                             .HotFocus = P.HotFocus,
                             .ImagesEnabled = P.ImagesEnabled,
                             .Enabled = GetEnabled(),
                             .SplitState = P.SplitState,
                             .Images = P.Images,
                             .Picture = P.Picture,
                             .Caption = P.Caption,
                             .Notes = FNotes->Count() > 0 ? FNotes->GetText() : String(),
                             .Font = TFontKey(P.Font.get()),
                             .NotesFont = TFontKey(FNotesFont.get()),
                             .ForcedGlyph = P.ForcedGlyph,
                             .State = FState,
                             .MouseEnter = FMouseEnter,
                             .DroppedDown = FDroppedDown,
                             .DownChecked = FDownChecked,
                             .Rounded = FRounded,
                             .NoBorderDefault = FAppearance->NoBorderDefault,
                             .DropDownButton = FDropDownButton,
                             .DropDownSplit = FDropDownSplit,
                             .WordWrap = FWordWrap,
                             .OverlappedText = FOverlappedText,
                             .HidePrefix = HidePrefix() && !FAlwaysShowAccel,
                             .FocusedBorder = Shown(FAppearance->GetBorderColorFocused()),
                             .BorderStyle = FBorderStyle,
                             .Position = FButtonPosition,
                             .DropDownPosition = FDropDownPosition,
                             .DropDownDirection = FDropDownDirection,
                             .Layout = FLayout,
                             .Spacing = FSpacing,
                             .MarginHorz = FMarginHorz,
                             .ImageIndex = FImageIndex,
                             .Trimming = FTrimming,
                             .AntiAlias = FAntiAlias};
        // On a match the stored picture is copied and nothing is drawn. Validity is tested as
        // well, because the key alone may belong to a picture that was since invalidated or never
        // finished.
        if (cache.Valid && cache.Key == key) {
            show();
            return;
        }
        cache.Key = std::move(key);
    }
    // The bitmap is about to be overwritten. It stays marked invalid until drawing is complete, so
    // leaving early cannot pair the new key with an old or half-drawn picture.
    cache.Valid = false;

    // The platform's GDI+ smooths edges on a 32-bit picture but not on the
    // window's device-compatible double buffer: the face is drawn there.
    TBitmap* picture = cache.Picture.get();
    picture->SetPixelFormat(pf32bit);
    picture->SetSize(R.Width(), R.Height());
    TCanvas* drawOn = picture->GetCanvas();
    const HDC dc = drawOn->GetHandle();
    // What shows through a face that is not opaque comes along; a canvas
    // that cannot be read (a metafile, say) is drawn on directly.
    if (!opaque && !BitBlt(dc, 0, 0, R.Width(), R.Height(), Canvas->GetHandle(), R.left, R.top, SRCCOPY)) {
        DrawGlowButton(Canvas, R, P, false);
        return;
    }
    drawOn->GetFont()->Assign(Canvas->GetFont());
    // The bitmap's canvas is reused and may still be transparent from an earlier face. Starting
    // from OPAQUE lets the test after drawing show whether this caption set the mode.
    SetBkMode(dc, OPAQUE);
    DrawGlowButton(drawOn, TRect(0, 0, R.Width(), R.Height()), P, false);
    cache.Font->Assign(drawOn->GetFont());
    cache.Transparent = GetBkMode(dc) == TRANSPARENT;
    cache.Valid = keepable;
    show();
}

// One routine measures and draws, so both passes use the same glyph size, caption and layout. With
// Measure it paints nothing and returns the content size including glyph and spacing; otherwise it
// draws and returns the size of the caption alone, which PaintFace ignores.
TSize TAdvCustomGlowButton::DrawGlowButton(TCanvas* Canvas, const TRect& R, const TGlowPaint& P, bool Measure)
{
    const HDC dc = Canvas->GetHandle();
    const float scale = GetGlowDPIScale();
    const int area = static_cast<int>(std::lround(14 * scale));
    const TGlowButtonAppearance& a = *FAppearance;
    TFace face = P.Face;
    const bool enabled = GetEnabled();

    // An arrow on the right takes its strip from the content in any case. One at the bottom does
    // so only when the button is split; otherwise caption and glyph are laid out over the full
    // height.
    TRect content = R;
    TRect arrowArea;
    if (FDropDownButton) {
        if (FDropDownPosition == dpBottom) {
            arrowArea = TRect(R.left, R.bottom - area, R.right, R.bottom);
            if (FDropDownSplit)
                content.bottom -= area;
        } else {
            arrowArea = TRect(R.right - area, R.top, R.right, R.bottom);
            content.right -= area;
        }
    }
    // Notes need a column of text beside the glyph, so their presence overrides the layout the
    // button was given.
    const TButtonLayout layout = FNotes->Count() > 0 ? blGlyphLeftAdjusted : FLayout;
    // Catches the faces set late in ChooseFace. One mirror colour is enough, since DrawGlowHalf
    // uses it for both ends.
    if (face.ColorMirrorTo == clNone && face.ColorMirror == clNone)
        face.ColorMirrorTo = face.Color;

    // Background, border and focus frame through GDI+; the object goes (and
    // flushes) before GDI draws text and glyphs over it.
    bool background = false;
    if (!Measure) {
        TGPGraphics g(dc);
        // A static button, or a transparent one that is idle, shows no background of its own. An
        // open drop-down or a checked button gets one regardless.
        background = !(FStaticButton || (FTransparent && !FMouseEnter && !P.HotFocus && FState != absDown)) ||
                     FDroppedDown || FDownChecked;
        if (background) {
            // The halves overlap so that no row between them is left unpainted. For a height of
            // 22, h is 11: the lower half covers rows 10 to 21 and is drawn first, then the upper
            // one covers rows 0 to 10.
            auto halves = [&](const TRect& part, const TFace& f, bool radialUpper) {
                const int h = part.Height() / 2;
                DrawGlowHalf(g, TRect(part.left, part.top + h - 1, part.right, part.bottom), false, f.GradientMirror,
                             f.ColorMirror, f.ColorMirrorTo);
                // The upper colours are passed in reverse, so that a vertical gradient starts with
                // Color at the top edge and reaches ColorTo in the middle. The lower half goes on
                // from ColorMirrorTo to ColorMirror at the bottom.
                DrawGlowHalf(g, TRect(part.left, part.top, part.right, part.bottom - h), true,
                             radialUpper ? ggRadial : f.Gradient, f.ColorTo, f.Color);
            };
            if (FDropDownButton && FDropDownSplit && P.Highlighted) {
                // With a transparent hover only the part under the pointer is painted, and the
                // parent stays visible in the other. Otherwise the other part gets the darkened
                // face, so that the two can be told apart.
                const bool transpHover = FTransparent && a.TranspHover;
                TRect button = R, arrow = arrowArea;
                if (FDropDownPosition == dpRight)
                    button.right = arrowArea.left;
                else
                    button.bottom = arrowArea.top;
                const TFace dark = Darkened(face);
                auto drawArrowPart = [&](const TFace& f, bool radialUpper) {
                    // A strip on the right has the button's full height and takes both halves. The
                    // strip at the bottom is too low for that and is painted as a single upper
                    // half.
                    if (FDropDownPosition == dpRight)
                        halves(arrow, f, radialUpper);
                    else
                        DrawGlowHalf(g, arrow, true, radialUpper ? ggRadial : f.Gradient, f.ColorTo, f.Color);
                };
                if (P.SplitState == 2) {
                    halves(button, face, false);
                    if (!transpHover)
                        drawArrowPart(dark, false);
                } else {
                    if (!transpHover)
                        halves(button, dark, false);
                    drawArrowPart(face, true);
                }
            } else {
                halves(R, face, false);
            }
        }
        g.SetSmoothingMode(SmoothingModeAntiAlias);
        const int radius = FRounded ? 3 : 0;
        if (background && FBorderStyle == bsSingle && face.Border != clNone &&
            (!a.NoBorderDefault || FMouseEnter || FDroppedDown)) {
            // One pixel less on the right and bottom, because the pen draws on those coordinates:
            // on an 80 pixel wide button the last column is 79.
            const TRect frame(R.left, R.top, R.right - 1, R.bottom - 1);
            if (FButtonPosition == bpStandalone)
                DrawButtonBorder(g, frame, face.Border, radius);
            else
                DrawPieceBorder(g, frame, face.Border, radius, FButtonPosition, FMouseEnter || FDownChecked);
        }
        if (P.FocusFrame) {
            // The focus frame lies directly inside the border, with a dotted grey one inside that.
            // At a width of 80 they run from 1 to 78 and from 2 to 77, so neither covers the
            // border at 0 and 79.
            DrawButtonBorder(g, TRect(R.left + 1, R.top + 1, R.left + R.Width() - 2, R.top + R.Height() - 2),
                             a.GetBorderColorFocused(), radius);
            DrawButtonBorder(g, TRect(R.left + 2, R.top + 2, R.left + R.Width() - 3, R.top + R.Height() - 3),
                             0x808080, radius, DashStyleDot);
        }
    }

    // Glyph size, with the spacing to the caption.
    int gw = 0, gh = 0;
    const bool hasImage = P.Images && FImageIndex >= 0 && FImageIndex < P.Images->Count();
    const bool hookGlyph = P.Glyph && !P.Glyph->GetEmpty() && (P.Glyph->GetWidth() > 1 || P.Glyph->GetHeight() > 1);
    // The order of preference is hook glyph, picture, image list, and the drawing code further
    // down follows the same order; changing one without the other would place a glyph by the size
    // of another. A forced size counts only if there is something to draw.
    if (hookGlyph && P.ForcedGlyph.cx <= 0) {
        gw = P.Glyph->GetWidth();
        gh = P.Glyph->GetHeight();
    } else if (P.ForcedGlyph.cx > 0 && (hookGlyph || hasImage || (P.Picture && !P.Picture->GetEmpty()))) {
        gw = P.ForcedGlyph.cx;
        gh = P.ForcedGlyph.cy;
    } else if (P.Picture && !P.Picture->GetEmpty()) {
        gw = P.Picture->GetWidth();
        gh = P.Picture->GetHeight();
    } else if (hasImage) {
        gw = P.Images->GetWidth();
        gh = P.Images->GetHeight();
    }
    const bool hasGlyph = gw > 0 && gh > 0;
    String caption = P.Caption;
    const bool forced = P.ForcedGlyph.cx > 0;
    // The caption may hold a backslash followed by n as two characters. They become a line break,
    // or a space on a small auto-sized button, which is meant to stay on one line. The loop ends
    // because neither replacement contains the pair.
    for (std::size_t at; (at = caption.find(L"\\n")) != String::npos;)
        caption.replace(at, 2, forced ? L" " : L"\n\r");
    const bool hasCaption = !caption.empty();
    // wq and hq are the glyph's size with the gap to the caption added in the direction the layout
    // stacks them: a 16 pixel glyph on the left with spacing 2 gives wq = 18. The two bottom
    // layouts get no gap in hq.
    int wq = gw, hq = gh;
    if (hasCaption && hasGlyph) {
        if (IsHorizontal(layout))
            wq += FSpacing;
        else if (layout == blGlyphTop || layout == blGlyphTopAdjusted)
            hq += FSpacing;
    }
    if (Measure && caption.empty())
        caption = L"!";
    // The caption's measuring box: the content room less the glyph beside or
    // above it and the spacing the content size adds.
    int boxW = 4096, boxH = 4096;
    // With 88 pixels of content, spacing 2 and wq = 18, the caption may be 68 wide. Adding 18 and
    // 2 again when the size is returned gives exactly 88, so a wrapped caption stays within the
    // maximum width.
    if (P.MaxContent.cx > 0)
        boxW = std::max<int>(1, P.MaxContent.cx - FSpacing - (IsHorizontal(layout) ? wq : 0));
    if (P.MaxContent.cy > 0)
        boxH = std::max<int>(1, P.MaxContent.cy - FSpacing - (IsHorizontal(layout) ? 0 : hq));

    const int x0 = content.left + (layout == blGlyphLeftAdjusted && !Measure ? FMarginHorz : 0);
    const int y0 = content.top;
    const int W = content.Width(), H = content.Height();
    int tw = 0, th = 0, tx = 0, notesH = 0, notesW = 0;
    TPoint glyphAt;
    TRect textRect = content;
    const String notes = FNotes->Count() > 0 ? FNotes->GetText() : String();
    const bool gdiplus = FAntiAlias != aaNone && IsTrueTypeOnScreen(Canvas, P.Font.get());

    // Where glyph and text go, from the measured text.
    auto place = [&](bool viaGdiplus) {
        // Several cases below count from 0 and not from the content's corner, so they need R to
        // start at (0,0). Both Paint and PaintFace pass such a rectangle.
        textRect = content;
        switch (layout) {
        case blGlyphLeft:
            textRect = TRect(x0 + wq + 2, y0, x0 + W, y0 + H);
            // tx means different things in the two paths. GDI computes the left edge of glyph and
            // text together, whereas GDI+ reports where the text alone would start when centred.
            // With W = 100, text 40 and wq = 20, GDI has (100 - 60) / 2 = 20 and GDI+ has 30, less
            // half of wq, which is also 20.
            glyphAt.x = std::max(2, viaGdiplus ? tx - wq / 2 : tx);
            glyphAt.y = y0 + std::max(0, (H - hq) / 2);
            break;
        case blGlyphTop:
            textRect = TRect(x0, y0 + hq, x0 + W, y0 + H - 2);
            glyphAt.x = x0 + std::max(0, (W - wq) / 2);
            glyphAt.y = std::max(2, y0 + hq + std::max(0, (H - hq - 2 - th) / 2) - hq - (viaGdiplus ? 0 : 4));
            break;
        case blGlyphRight: {
            textRect = TRect(2, y0, 2 + W - wq - 4, y0 + H);
            // The glyph follows the centred text at a distance of 4. With W = 100, wq = 18 and
            // text 40 this is (78 - 40) / 2 + 44 = 63. If the text is too wide, the glyph is held
            // at the right edge instead of being pushed out.
            int x = std::max(0, (W - wq - 4 - tw) / 2) + tw + 4;
            if (x > W - wq)
                x = W - wq - 2;
            glyphAt.x = x + FSpacing;
            glyphAt.y = y0 + std::max(0, (H - hq) / 2);
            break;
        }
        case blGlyphBottom: {
            textRect = TRect(x0, 2, x0 + W, 2 + H - hq - 2);
            glyphAt.x = x0 + std::max(0, (W - wq) / 2);
            int y = std::max(0, (H - hq - 2 - th) / 2) + th + (viaGdiplus ? 2 : 5);
            if (y > H - hq)
                y = H - hq - 2;
            glyphAt.y = y;
            break;
        }
        case blGlyphLeftAdjusted:
            textRect = TRect(x0 + wq + 2, y0, x0 + W, y0 + H);
            glyphAt.x = std::max(2, x0 - wq / 2) + FMarginHorz;
            glyphAt.y = y0 + std::max(0, (H - hq) / 2);
            break;
        case blGlyphRightAdjusted:
            textRect = TRect(2, y0, 2 + W - wq - 4, y0 + H);
            glyphAt.x = W - wq - 2 + FSpacing;
            glyphAt.y = y0 + std::max(0, (H - hq) / 2);
            break;
        case blGlyphTopAdjusted:
            textRect = TRect(x0, y0 + hq, x0 + W, y0 + H - 2);
            glyphAt.x = x0 + std::max(0, (W - wq) / 2);
            glyphAt.y = std::max(2, y0);
            break;
        case blGlyphBottomAdjusted:
            textRect = TRect(x0, 2, x0 + W, 2 + H - hq - (viaGdiplus ? 2 : 4));
            glyphAt.x = x0 + std::max(0, (W - wq) / 2);
            if (viaGdiplus) {
                const int y = H / 2 + th + 2;
                glyphAt.y = y > H - hq ? H - hq - 2 : y;
            } else {
                glyphAt.y = H - hq - 2;
            }
            break;
        }
        // Overlapped text ignores the glyph and gets the whole button, arrow strip included; the
        // glyph keeps the place worked out above.
        if (FOverlappedText)
            textRect = R;
    };

    const TColor textColor = enabled ? P.Font->GetColor() : static_cast<TColor>(0x808080);
    const bool hidePrefix = HidePrefix() && !FAlwaysShowAccel;
    // The marks are removed before measuring, so they take up no width. After that both paths are
    // told to treat an ampersand as ordinary text.
    if (hidePrefix)
        caption = WithoutPrefixes(caption);
    if (gdiplus) {
        TGPGraphics g(dc);
        g.SetTextRenderingHint(FAntiAlias == aaAntiAlias ? TextRenderingHintAntiAlias
                                                         : TextRenderingHintClearTypeGridFit);
        const std::unique_ptr<TGPFont> font = g.MakeFont(P.Font.get());
        TGPStringFormat format(FWordWrap ? 0 : StringFormatFlagsNoWrap);
        format.SetAlignment(layout == blGlyphLeftAdjusted    ? StringAlignmentNear
                            : layout == blGlyphRightAdjusted ? StringAlignmentFar
                                                             : StringAlignmentCenter);
        format.SetLineAlignment(layout == blGlyphTopAdjusted      ? StringAlignmentNear
                                : layout == blGlyphBottomAdjusted ? StringAlignmentFar
                                                                  : StringAlignmentCenter);
        format.SetHotkeyPrefix(hidePrefix ? HotkeyPrefixNone : HotkeyPrefixShow);
        format.SetTrimming(FTrimming);
        // Measuring uses the room the constraints allow, drawing uses the room the button really
        // has, so the wrapping follows the actual width.
        const TGPRectF layoutBox =
            Measure ? TGPRectF{0, 0, static_cast<float>(boxW), static_cast<float>(boxH)} : RectF(content);
        TGPRectF box;
        g.MeasureString(caption, -1, font.get(), layoutBox, &format, box);
        // Rounded up, since cutting 40.2 down to 40 would make the button too narrow for its own
        // caption.
        tw = static_cast<int>(std::ceil(box.Width));
        th = static_cast<int>(std::ceil(box.Height));
        tx = static_cast<int>(box.X);
        std::unique_ptr<TGPFont> notesFont;
        if (!notes.empty()) {
            notesFont = g.MakeFont(FNotesFont.get());
            TGPRectF notesBox;
            g.MeasureString(notes, -1, notesFont.get(), layoutBox, &format, notesBox);
            notesW = static_cast<int>(std::ceil(notesBox.Width));
            notesH = static_cast<int>(std::ceil(notesBox.Height));
        }
        place(true);
        // Notes are drawn only together with a caption; without one they still count towards the
        // measured size.
        if (!Measure && hasCaption) {
            const TGPSolidBrush brush(ColorToARGB(textColor));
            TGPRectF at = RectF(textRect);
            at.X -= 1;
            if (!notes.empty()) {
                // Caption and notes as one block, centred vertically.
                const float top = at.Y + (at.Height - th - notesH) / 2.0f;
                // The block's top is worked out by hand, so each text has to start at the top of
                // its own box. In a height of 60, a caption of 14 and notes of 26 start 10 down,
                // and the notes follow at 24.
                format.SetLineAlignment(StringAlignmentNear);
                g.DrawString(caption, -1, font.get(), TGPRectF{at.X, top, at.Width, static_cast<float>(th)}, &format,
                             &brush);
                const TGPSolidBrush notesBrush(ColorToARGB(enabled ? FNotesFont->GetColor() : 0x808080));
                g.DrawString(notes, -1, notesFont.get(),
                             TGPRectF{at.X, top + th, at.Width, static_cast<float>(notesH)}, &format, &notesBrush);
            } else {
                g.DrawString(caption, -1, font.get(), at, &format, &brush);
            }
        }
    } else {
        Canvas->GetFont()->Assign(P.Font.get());
        Canvas->GetFont()->SetColor(textColor);
        UINT flags = FWordWrap ? DT_WORDBREAK : DT_SINGLELINE;
        if (hidePrefix)
            flags |= DT_NOPREFIX;
        // DT_CALCRECT draws nothing. With word wrap it keeps the width and extends the height; for
        // a single line it sets the width to that of the text. The width is at least 1, even if
        // the glyph fills the button.
        RECT measured{0, 0, Measure ? boxW : std::max(1, W - wq - 2), 0};
        DrawTextW(Canvas->GetHandle(), caption.c_str(), -1, &measured, flags | DT_CALCRECT);
        tw = measured.right - measured.left;
        th = measured.bottom - measured.top;
        tx = (W - tw - wq) / 2;
        if (!notes.empty()) {
            // The notes are measured in their own font, and then the caption's font and colour
            // have to be put back, because the caption is drawn next with whatever the canvas
            // holds.
            Canvas->GetFont()->Assign(FNotesFont.get());
            RECT notesRect{0, 0, Measure ? boxW : std::max(1, W), 0};
            DrawTextW(Canvas->GetHandle(), notes.c_str(), -1, &notesRect, DT_CALCRECT | DT_WORDBREAK);
            notesW = notesRect.right;
            notesH = notesRect.bottom;
            Canvas->GetFont()->Assign(P.Font.get());
            Canvas->GetFont()->SetColor(textColor);
        }
        place(false);
        if (!Measure && hasCaption) {
            UINT align = DT_CENTER;
            bool vcentre = false;
            RECT r = textRect;
            switch (layout) {
            case blGlyphLeft:
            case blGlyphRight:
            case blGlyphBottom: vcentre = true; break;
            case blGlyphTop:
            case blGlyphTopAdjusted: break;
            case blGlyphLeftAdjusted:
                align = DT_LEFT;
                vcentre = true;
                r.left += 2;
                break;
            case blGlyphRightAdjusted:
                align = DT_RIGHT;
                vcentre = true;
                break;
            // DT_BOTTOM works only together with DT_SINGLELINE, so a caption in this layout stays
            // on one line even with word wrap on.
            case blGlyphBottomAdjusted: align = DT_CENTER | DT_BOTTOM | DT_SINGLELINE; break;
            }
            SetBkMode(Canvas->GetHandle(), TRANSPARENT);
            const int block = th + notesH;
            if (vcentre) {
                // DT_VCENTER serves single lines only: wrapped text is placed by hand.
                r.top = r.top + std::max(0, (static_cast<int>(r.bottom - r.top) - block) / 2);
            }
            // DrawTextW gets a copy, so that r still gives the block's top for placing the notes
            // below the caption.
            RECT textAt = r;
            DrawTextW(Canvas->GetHandle(), caption.c_str(), -1, &textAt, flags | align);
            if (!notes.empty()) {
                Canvas->GetFont()->Assign(FNotesFont.get());
                if (!enabled)
                    Canvas->GetFont()->SetColor(0x808080);
                RECT notesAt{r.left, r.top + th, r.right, r.bottom};
                SetBkMode(Canvas->GetHandle(), TRANSPARENT);
                DrawTextW(Canvas->GetHandle(), notes.c_str(), -1, &notesAt, DT_WORDBREAK | align);
            }
        }
    }
    // The measuring pass keeps the size of the "!" that stood in for an
    // empty caption: a button without one still holds a line of text.
    if (!hasCaption && !Measure)
        tw = th = 0;

    if (Measure) {
        // Side by side, the widths add and the larger height counts: text 40 x 13 with wq = 18, hq
        // = 16 and spacing 2 gives 60 x 18. Stacked, the larger width counts and the heights add.
        // Paint then puts its frame around this.
        if (IsHorizontal(layout))
            return TSize(std::max(tw, notesW) + wq + FSpacing, std::max(th + notesH + FSpacing, hq + FSpacing));
        return TSize(std::max(std::max(tw, notesW) + FSpacing, wq + FSpacing), th + notesH + hq + FSpacing);
    }

    // The glyph, at the layout's place or centred when there is no caption.
    if (hasGlyph) {
        // Without a caption the glyph is centred in slightly more room than the content: up to 12
        // pixels from the right edge, or 8 from the bottom, so that it does not look pushed away
        // from the arrow.
        TRect centring = content;
        if (FDropDownButton) {
            if (FDropDownPosition == dpBottom)
                centring.bottom = std::max(centring.top, static_cast<LONG>(R.bottom - 8));
            else
                centring.right = std::max(centring.left, static_cast<LONG>(R.right - 12));
        }
        // A picture is drawn at its own size but cut to the content, so it
        // is centred by the part that shows.
        const bool cutPicture = !hookGlyph && !forced && P.Picture && !P.Picture->GetEmpty();
        const int shownW = cutPicture ? std::min<int>(gw, content.Width()) : gw;
        const int shownH = cutPicture ? std::min<int>(gh, content.Height()) : gh;
        TPoint at = glyphAt;
        if (!hasCaption)
            at = TPoint(centring.left + (centring.Width() - shownW) / 2,
                        centring.top + (centring.Height() - shownH) / 2);
        if (hookGlyph) {
            if (forced) {
                P.Glyph->SetTransparent(true);
                Canvas->StretchDraw(TRect(at.x, at.y, at.x + gw, at.y + gh), P.Glyph.get());
            } else {
                Canvas->Draw(at.x, at.y, P.Glyph.get());
            }
        } else if (P.Picture && !P.Picture->GetEmpty()) {
            // An icon stands in for the picture only on a button without caption, and only when a
            // picture is present as well.
            if (!hasCaption && !FIcon->GetEmpty()) {
                Canvas->Draw(at.x, at.y, FIcon.get());
            } else if (forced) {
                Canvas->StretchDraw(TRect(at.x, at.y, at.x + gw, at.y + gh), P.Picture);
            } else {
                // The picture keeps its full size and is merely clipped. Shrinking the target
                // rectangle instead would scale it. The clipping ends with this block, so the
                // arrow is not affected.
                const TClipToRect shown(Canvas->GetHandle(), TRect(at.x, at.y, at.x + shownW, at.y + shownH));
                Canvas->StretchDraw(TRect(at.x, at.y, at.x + gw, at.y + gh), P.Picture);
            }
        } else if (hasImage) {
            if (!P.ImagesEnabled && IsWindowsVistaOrLater())
                DrawImageSaturated(Canvas, P.Images, FImageIndex, at.x, at.y);
            else
                P.Images->Draw(Canvas, at.x, at.y, FImageIndex, P.ImagesEnabled);
        }
    }

    if (FDropDownButton) {
        // The dividing line between button and arrow appears only while the button is highlighted,
        // in the same border colour as the frame.
        if (P.Highlighted && FDropDownSplit) {
            TGPGraphics g(dc);
            if (FDropDownPosition == dpBottom)
                DrawLine(g, face.Border, static_cast<float>(arrowArea.left), static_cast<float>(arrowArea.top),
                         static_cast<float>(arrowArea.right), static_cast<float>(arrowArea.top));
            else
                DrawLine(g, face.Border, static_cast<float>(arrowArea.left), static_cast<float>(arrowArea.top),
                         static_cast<float>(arrowArea.left), static_cast<float>(arrowArea.bottom));
        }
        // The arrow is 3 deep at normal scale and 6 at double scale. The position is worked out
        // for the small arrow first, with a width of 3 or 5, and then moved back by half the
        // growth to keep it near the middle. In a strip 14 wide a downward arrow starts at (14 -
        // 5) / 2 = 4.
        const int n = static_cast<int>(std::lround(3 * scale));
        const bool down = FDropDownDirection == ddDown;
        const bool narrow = (down && FDroppedDown) || (!down && !FDroppedDown);
        int x = arrowArea.left + (arrowArea.Width() - (narrow ? 3 : 5)) / 2;
        int y = arrowArea.top + (arrowArea.Height() - 3) / 2 + 1;
        x -= (n - 3) / 2;
        y -= (n - 3) / 2;
        DrawDropDownArrow(dc, x, y, n, down, enabled ? clBlack : static_cast<TColor>(0x808080));
    }
    return TSize(tw, th);
}
