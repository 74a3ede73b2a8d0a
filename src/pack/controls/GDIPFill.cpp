// The fill description: its values and its painting through GDI+.
#include "GDIPFill.h"
#include <cmath>

using namespace GDIPFill;

// Paints a described fill into a rectangle through GDI+. Picture changes end in Changed, which
// calls OnChange unless an update batch is open. Fill paints in a fixed order, later layers
// covering earlier ones: shadow, body in one piece or two halves, border, glow, focus outline and
// foreground picture, with the background picture either under the border or above the focus
// outline. The shadow shrinks the working rectangle, so the later steps and the returned rectangle
// use what it leaves.
TGDIPFill::TGDIPFill()
{
    FPicture.reset(New<TAdvGDIPPicture>());
    FBackGroundPicture.reset(New<TAdvGDIPPicture>());
    FPicture->OnChange = [this](TObject*) { Changed(); };
    FBackGroundPicture->OnChange = [this](TObject*) { Changed(); };
}

TGDIPFill::~TGDIPFill() = default;

// Each fill keeps its own picture objects and takes over their content. FFocus, FFocusColor and
// the computed FFocusRect are not copied.
void TGDIPFill::Assign(TPersistent* Source)
{
    auto* src = dynamic_cast<TGDIPFill*>(Source);
    if (!src || src == this)
        return;
    // Through the setters, each changed value notifying as set, and one
    // notification more once everything is copied.
    SetColor(src->FColor);
    SetColorTo(src->FColorTo);
    SetColorMirror(src->FColorMirror);
    SetColorMirrorTo(src->FColorMirrorTo);
    SetGradientType(src->FGradientType);
    SetGradientMirrorType(src->FGradientMirrorType);
    SetHatchStyle(src->FHatchStyle);
    SetHatchStyleMirror(src->FHatchStyleMirror);
    SetBackGroundPictureAspectRatio(src->FBackGroundPictureAspectRatio);
    SetBackGroundPictureMode(src->FBackGroundPictureMode);
    FBackGroundPicture->Assign(src->FBackGroundPicture.get());
    SetBackGroundPicturePosition(src->FBackGroundPicturePosition);
    SetBackGroundPictureLeft(src->FBackGroundPictureLeft);
    SetBackGroundPictureTop(src->FBackGroundPictureTop);
    SetBackGroundPictureAspectMode(src->FBackGroundPictureAspectMode);
    FPicture->Assign(src->FPicture.get());
    SetPicturePosition(src->FPicturePosition);
    SetPictureLeft(src->FPictureLeft);
    SetPictureTop(src->FPictureTop);
    SetPictureSize(src->FPictureSize);
    SetPictureWidth(src->FPictureWidth);
    SetPictureHeight(src->FPictureHeight);
    SetPictureAspectRatio(src->FPictureAspectRatio);
    SetPictureAspectMode(src->FPictureAspectMode);
    SetOpacity(src->FOpacity);
    SetOpacityTo(src->FOpacityTo);
    SetOpacityMirror(src->FOpacityMirror);
    SetOpacityMirrorTo(src->FOpacityMirrorTo);
    SetBorderColor(src->FBorderColor);
    SetBorderOpacity(src->FBorderOpacity);
    SetBorderWidth(src->FBorderWidth);
    SetRounding(src->FRounding);
    SetRoundingType(src->FRoundingType);
    SetShadowColor(src->FShadowColor);
    SetShadowOffset(src->FShadowOffset);
    SetShadowType(src->FShadowType);
    SetAngle(src->FAngle);
    SetGlow(src->FGlow);
    SetGlowGradientColor(src->FGlowGradientColor);
    SetGlowRadialColor(src->FGlowRadialColor);
    Changed();
}

// Lowers the count and raises no OnChange itself, so listeners hear of batched changes at the next
// Changed. Extra calls at 0 are ignored.
void TGDIPFill::EndUpdate()
{
    if (FUpdateCount > 0)
        --FUpdateCount;
}

void TGDIPFill::Changed()
{
    if (FUpdateCount == 0 && OnChange)
        OnChange(this);
}

// Copies the content into the fill's own picture. Handing back that same object skips the copy but
// still notifies.
void TGDIPFill::SetBackGroundPicture(TAdvGDIPPicture* Value)
{
    if (Value != FBackGroundPicture.get())
        FBackGroundPicture->Assign(Value);
    Changed();
}

void TGDIPFill::SetPicture(TAdvGDIPPicture* Value)
{
    if (Value != FPicture.get())
        FPicture->Assign(Value);
    Changed();
}

// --- geometry ---------------------------------------------------------------------------

std::unique_ptr<TGPGraphicsPath> TGDIPFill::CreateRoundedPath(const TGPRectF& R, int Radius,
                                                              TFillRoundingType RoundingType)
{
    // The outline runs clockwise from the top-left corner. GDI+ joins the end of one piece to the
    // start of the next with a straight line, so the sides need no calls of their own.
    auto path = std::make_unique<TGPGraphicsPath>(FillModeAlternate);
    // The type is the index into the table below, so a value outside rtNone to rtRight is turned
    // away with an empty path. The table's rows have to stay in the order of the enumerators.
    if (RoundingType < rtNone || RoundingType > rtRight) {
        path->CloseFigure();
        return path;
    }
    // Which corners are round: top-left, top-right, bottom-right, bottom-left.
    static constexpr bool round[6][4] = {
        {false, false, false, false}, {true, true, false, false}, {false, false, true, true},
        {true, true, true, true},     {true, false, false, true}, {false, true, true, false},
    };
    // Each arc is a quarter of a circle of diameter d. For 100 by 50 at 0,0 and a radius of 10, d
    // is 20 and the top-right arc uses the square at 80,0. It starts at 270 degrees, the top, and
    // since GDI+ counts clockwise, its 90 degrees end at the right side.
    const float d = 2.0f * static_cast<float>(Radius);
    const float x = R.X, y = R.Y, right = R.X + R.Width, bottom = R.Y + R.Height;
    struct Corner {
        float px, py;    // the corner point
        float ax, ay;    // the arc square's top-left
        float start;
    };
    const Corner corners[4] = {
        {x, y, x, y, 180}, {right, y, right - d, y, 270}, {right, bottom, right - d, bottom - d, 0},
        {x, bottom, x, bottom - d, 90}};
    for (int i = 0; i < 4; ++i) {
        const Corner& c = corners[i];
        // A square corner, or a radius of 0 or less, adds a line of no length: a point where the
        // neighbouring sides meet.
        if (Radius > 0 && round[RoundingType][i])
            path->AddArc(c.ax, c.ay, d, d, c.start, 90);
        else
            path->AddLine(c.px, c.py, c.px, c.py);
    }
    path->CloseFigure();
    return path;
}

// Fits a w by h picture into a width by height area with its proportions kept. For 200 by 100 in
// 100 by 100 the area's ratio 1 is below the picture's 2, so the width limits it and the result is
// 100 by 50; 100 by 200 gives 50 by 100.
TSize TGDIPFill::FitPictureToRect(int w, int h, int width, int height, TPictureMode AspectMode)
{
    if (w <= 0 || h <= 0 || width <= 0 || height <= 0)
        return TSize(0, 0);
    // In pmNormal a picture that is smaller on both sides is not enlarged.
    if (w < width && h < height && AspectMode == pmNormal)
        return TSize(w, h);
    if (static_cast<double>(width) / height > static_cast<double>(w) / h)
        return TSize(static_cast<int>(std::lround(static_cast<double>(w) * height / h)), height);
    return TSize(width, static_cast<int>(std::lround(static_cast<double>(h) * width / w)));
}

// --- painting ---------------------------------------------------------------------------

namespace {

// The smoothing mode for one stretch of drawing, put back afterwards.
class TSmoothing {
public:
    TSmoothing(TGPGraphics* Graphics, SmoothingMode Mode) : graphics_(Graphics), saved_(Graphics->GetSmoothingMode())
    {
        graphics_->SetSmoothingMode(Mode);
    }
    ~TSmoothing()
    {
        // SmoothingModeInvalid means the mode could not be read, so there is nothing to put back.
        if (saved_ != SmoothingModeInvalid)
            graphics_->SetSmoothingMode(saved_);
    }
    TSmoothing(const TSmoothing&) = delete;
    TSmoothing& operator=(const TSmoothing&) = delete;

private:
    TGPGraphics* graphics_;
    SmoothingMode saved_;
};

// Widens a rectangle on its four sides. DrawGlow makes its gradients one pixel larger than the
// bands they fill, because a GDI+ linear gradient repeats at its edge and could show a line of the
// opposite colour there.
TGPRectF Grown(const TGPRectF& r, float by)
{
    return {r.X - by, r.Y - by, r.Width + 2 * by, r.Height + 2 * by};
}

} // namespace

// Draws a glow centred on the middle of the top or bottom edge. AtTop puts ColorTo in the centre
// and Color around it; otherwise the two swap roles. Neither colour is checked for clNone here, so
// Fill has to replace or skip it beforehand.
void TGDIPFill::FillRadialArea(TGPGraphics* Graphics, const TGPRectF& R, TColor Color, TColor ColorTo,
                               Byte AlphaColor, Byte AlphaColorTo, bool AtTop, int Radius,
                               TFillRoundingType RoundingType)
{
    // The background in the surround colour, which then clips the glow of
    // the centre colour.
    const std::unique_ptr<TGPGraphicsPath> outline = CreateRoundedPath(R, Radius, RoundingType);
    const ARGB background = AtTop ? ColorToGPColorAlpha(AlphaColor, Color) : ColorToGPColorAlpha(AlphaColorTo, ColorTo);
    TGPSolidBrush solid(background);
    Graphics->FillPath(&solid, outline.get());
    Graphics->SetClip(outline.get());

    TGPGraphicsPath ellipse;
    // The ellipse is one and a half times as high as R and sticks out past the glowing edge. With
    // Y 0 and height 40 it runs from -20 to 40 for the top and from 0 to 60 for the bottom. The
    // path gradient paints nothing outside it, so the solid background shows in the corners.
    if (AtTop)
        ellipse.AddEllipse(R.X, R.Y - R.Height / 2, R.Width, 1.5f * R.Height);
    else
        ellipse.AddEllipse(R.X, R.Y, R.Width, 1.5f * R.Height);
    TGPPathGradientBrush brush(&ellipse);
    brush.SetCenterPoint(TGPPointF{R.X + R.Width / 2, AtTop ? R.Y : R.Y + R.Height});
    ARGB centre, surround;
    if (AtTop) {
        centre = ColorToGPColorAlpha(AlphaColorTo, ColorTo);
        surround = ColorToGPColorAlpha(AlphaColor, Color);
    } else {
        centre = ColorToGPColorAlpha(AlphaColor, Color);
        surround = ColorToGPColorAlpha(AlphaColorTo, ColorTo);
    }
    brush.SetCenterColor(centre);
    int count = 1;
    brush.SetSurroundColors(&surround, count);
    Graphics->FillRectangle(&brush, R);
    // Removes the clip altogether instead of restoring an earlier one, so a caller with a clip of
    // its own has to set it again. DrawGlow ends the same way.
    Graphics->ResetClip();
}

void TGDIPFill::DrawGradientBackGround(TGPGraphics* Graphics, const TGPRectF& R, bool Mirror, Byte oc, Byte octo,
                                       Byte ocmr, Byte ocmrto)
{
    if (!Graphics)
        return;
    TAdvGradientType kind = Mirror ? FGradientMirrorType : FGradientType;
    const TColor from = Mirror ? FColorMirror : FColor;
    const TColor to = Mirror ? FColorMirrorTo : FColorTo;
    // The colours overrule the chosen type: without a first colour nothing is filled, and without
    // a second one the fill is solid.
    if (from == clNone)
        kind = gtNone;
    else if (to == clNone)
        kind = gtSolid;

    TGradientFillParams params;
    params.Graphics = Graphics;
    params.Rect = R;
    params.Kind = kind;
    params.Color = from;
    params.ColorTo = to;
    params.Opacity = Mirror ? ocmr : oc;
    params.OpacityTo = Mirror ? ocmrto : octo;
    params.HatchStyle = Mirror ? FHatchStyleMirror : FHatchStyle;
    params.Angle = FAngle;
    params.Picture = FBackGroundPicturePosition == ppTiled ? FBackGroundPicture.get() : nullptr;
    // Fill strokes the border itself later; drawn here, it would also run along the seam between
    // two halves.
    params.BorderColor = clNone;
    params.BorderWidth = 0;
    params.BorderDashStyle = DashStyleSolid;
    params.IsMirror = Mirror;

    if (FRounding == 0) {
        FillGradientTypeArea(params);
        return;
    }
    // Two halves round only their own outer corners.
    TFillRoundingType corners = FRoundingType;
    // With rtBoth the upper half gets rtTop and the lower rtBottom, so the seam stays straight.
    // With rtTop the lower half has no round corner left and gets rtNone.
    if (FColorMirror != clNone) {
        if (Mirror)
            corners = (corners == rtNone || corners == rtTop) ? rtNone
                      : (corners == rtBottom || corners == rtBoth) ? rtBottom : corners;
        else
            corners = (corners == rtNone || corners == rtBottom) ? rtNone
                      : (corners == rtTop || corners == rtBoth) ? rtTop : corners;
    }
    const std::unique_ptr<TGPGraphicsPath> outline = CreateRoundedPath(R, FRounding, corners);
    const TSmoothing smoothing(Graphics, SmoothingModeAntiAlias);
    // The parameters hold a bare pointer, so outline has to live until FillGradientTypeArea
    // returns.
    params.Path = outline.get();
    params.UsePath = true;
    FillGradientTypeArea(params);
}

// Lays light over the body: gmGradient draws a thin outline with soft bands at top and bottom,
// gmRadial an ellipse, gmRadialGradient both. The clip to R matters for the ellipse, which is
// taller than R.
void TGDIPFill::DrawGlow(TGPGraphics* Graphics, const TGPRectF& R)
{
    if (!Graphics || FGlow == gmNone || FGlow < gmNone || FGlow > gmRadialGradient)
        return;
    const TGPRegion clip(R);
    Graphics->SetClip(&clip);
    const TGPRectF in{R.X + 1, R.Y + 1, R.Width - 2, R.Height - 2};

    if (FGlow == gmGradient || FGlow == gmRadialGradient) {
        const std::unique_ptr<TGPGraphicsPath> outline = CreateRoundedPath(in, FRounding, FRoundingType);
        TGPPen pen(ColorToGPColorAlpha(200, FGlowGradientColor), 1);
        Graphics->DrawPath(&pen, outline.get());

        // A band along the top, fading downwards, with its two end triangles.
        const float right = in.X + in.Width;
        {
            // The band stops 5 short of each end, and the triangles taper from its full height of
            // 4 to nothing at the corners. They touch the band without overlapping it, so one path
            // can hold the three shapes.
            const TGPRectF band{in.X + 5, in.Y, in.Width - 10, 4};
            TGPGraphicsPath shape;
            shape.AddRectangle(band);
            const TGPPointF left[3] = {{in.X, in.Y}, {in.X + 5, in.Y}, {in.X + 5, in.Y + 4}};
            const TGPPointF rightEnd[3] = {{right, in.Y}, {right - 5, in.Y}, {right - 5, in.Y + 4}};
            shape.AddPolygon(left, 3);
            shape.AddPolygon(rightEnd, 3);
            TGPLinearGradientBrush brush(Grown(band, 1), ColorToGPColorAlpha(175, FGlowGradientColor),
                                         ColorToGPColorAlpha(0, FGlowGradientColor), LinearGradientModeVertical);
            Graphics->FillPath(&brush, &shape);
        }
        // And along the bottom, growing downwards.
        {
            const float b = in.Y + in.Height;
            const TGPRectF band{in.X + 5, b - 7, in.Width - 10, 7};
            TGPGraphicsPath shape;
            shape.AddRectangle(band);
            const TGPPointF left[3] = {{in.X, b}, {in.X + 5, b}, {in.X + 5, b - 7}};
            const TGPPointF rightEnd[3] = {{right, b}, {right - 5, b}, {right - 5, b - 7}};
            shape.AddPolygon(left, 3);
            shape.AddPolygon(rightEnd, 3);
            TGPLinearGradientBrush brush(Grown(band, 1), ColorToGPColorAlpha(0, FGlowGradientColor),
                                         ColorToGPColorAlpha(220, FGlowGradientColor), LinearGradientModeVertical);
            Graphics->FillPath(&brush, &shape);
        }
    }
    if (FGlow == gmRadial || FGlow == gmRadialGradient) {
        TGPGraphicsPath ellipse;
        // Three heights tall and starting half a height above, the ellipse has its centre on the
        // bottom edge: with Y 1 and height 38 it runs from -18 to 96, with the centre at 39. What
        // shows is a glow rising from below.
        const TGPRectF e{in.X + 10, in.Y - in.Height / 2, in.Width - 20, 3 * in.Height};
        ellipse.AddEllipse(e);
        TGPPathGradientBrush brush(&ellipse);
        brush.SetCenterPoint(TGPPointF{e.X + e.Width / 2, e.Y + e.Height / 2});
        brush.SetCenterColor(ColorToGPColorAlpha(150, FGlowRadialColor));
        // Alpha 0 lets the glow fade out towards the ellipse's edge.
        const ARGB surround = ColorToGPColorAlpha(0, FColor);
        int count = 1;
        brush.SetSurroundColors(&surround, count);
        Graphics->FillPath(&brush, &ellipse);
    }
    Graphics->ResetClip();
}

// Places a picture of w by h. X and Y shift the area for the other positions, but for ppCustom
// they are the picture's own corner and R plays no part.
void TGDIPFill::DrawFillPicture(TGPGraphics* Graphics, bool AspectRatio, TPictureMode AspectMode,
                                TAdvGDIPPicture* Picture, TFillPicturePosition Position, int w, int h,
                                const TGPRectF& R, int X, int Y)
{
    if (!Picture || Picture->GetEmpty())
        return;
    int left = static_cast<int>(std::lround(R.X));
    int top = static_cast<int>(std::lround(R.Y));
    const int width = static_cast<int>(std::lround(R.Width));
    const int height = static_cast<int>(std::lround(R.Height));
    int x = X, y = Y;
    if (Position != ppCustom) {
        left += X;
        top += Y;
        x = left;
        y = top;
    }
    // Taken after the shift, so the right and bottom positions move with X and Y too. In 100 by 50
    // at 0,0 a 20 by 10 picture lands at 80,40 for ppBottomRight, and at 75,40 with X at -5.
    const int right = left + width;
    const int bottom = top + height;
    auto draw = [&](int px, int py, int pw, int ph) { Picture->GDIPDraw(Graphics, TRect(px, py, px + pw, py + ph)); };
    switch (Position) {
    case ppTopLeft: draw(left, top, w, h); break;
    // Half the spare room goes to each side. For a picture wider than the area the difference is
    // negative, so it sticks out on both sides.
    case ppTopCenter: draw(left + (width - w) / 2, top, w, h); break;
    case ppTopRight: draw(right - w, top, w, h); break;
    case ppBottomLeft: draw(left, bottom - h, w, h); break;
    case ppBottomCenter: draw(left + (width - w) / 2, bottom - h, w, h); break;
    case ppBottomRight: draw(right - w, bottom - h, w, h); break;
    case ppCenterLeft: draw(left, top + (height - h) / 2, w, h); break;
    case ppCenterCenter: draw(left + (width - w) / 2, top + (height - h) / 2, w, h); break;
    case ppCenterRight: draw(right - w, top + (height - h) / 2, w, h); break;
    case ppCustom: draw(x, y, w, h); break;
    // Repeats the picture as a texture over the shifted area; w and h are not used.
    case ppTiled: {
        TGradientFillParams params;
        params.Graphics = Graphics;
        params.Rect = TGPRectF{static_cast<float>(left), static_cast<float>(top), static_cast<float>(width),
                               static_cast<float>(height)};
        params.Kind = gtTexture;
        params.Picture = Picture;
        params.BorderColor = clNone;
        FillGradientTypeArea(params);
        break;
    }
    case ppStretched: {
        // With the ratio kept, a 200 by 100 picture in 100 by 100 becomes 100 by 50, with 25 free
        // above and below. Otherwise the picture takes the area's size and w and h do not count.
        const TSize size = AspectRatio ? FitPictureToRect(w, h, width, height, AspectMode) : TSize(width, height);
        const int px = left + static_cast<int>(std::lround((width - size.cx) / 2.0));
        const int py = top + static_cast<int>(std::lround((height - size.cy) / 2.0));
        draw(px, py, size.cx, size.cy);
        break;
    }
    }
}

// Returns the rectangle left for the body once the shadow has taken its share. FFocusRect is that
// rectangle inset by the border width, and keeps its former value when Graphics is null.
TGPRectF TGDIPFill::Fill(TGPGraphics* Graphics, const TGPRectF& Rect, Byte ABorderOpacity, Byte AOpacity,
                         Byte AOpacityTo, Byte AOpacityMirror, Byte AOpacityMirrorTo)
{
    // An argument of 255 stands for the fill's own value, so it cannot force full opacity: with
    // FOpacity 128, an AOpacity of 255 gives 128 and one of 64 gives 64.
    const Byte borderAlpha = ABorderOpacity == 255 ? FBorderOpacity : ABorderOpacity;
    const Byte o = AOpacity == 255 ? FOpacity : AOpacity;
    const Byte ot = AOpacityTo == 255 ? FOpacityTo : AOpacityTo;
    const Byte m = AOpacityMirror == 255 ? FOpacityMirror : AOpacityMirror;
    const Byte mt = AOpacityMirrorTo == 255 ? FOpacityMirrorTo : AOpacityMirrorTo;
    TGPRectF R = Rect;
    if (!Graphics)
        return R;
    const float b = static_cast<float>(FBorderWidth);
    // A rectangle turned inside out has no inside: its shadow, body and
    // border would land beside it, where the caller did not ask for paint.
    // It still leaves its focus rectangle, as an empty one does.
    if (R.Width < 0 || R.Height < 0) {
        FFocusRect = TGPRectF{R.X + b, R.Y + b, R.Width - 2 * b, R.Height - 2 * b};
        return R;
    }

    if (R.Height == 1 || R.Width == 1) {
        // Too thin for a body: only the border, as a line.
        if (FBorderWidth > 0 && FBorderColor != clNone) {
            TGPPen pen(ColorToGPColorAlpha(borderAlpha, FBorderColor), static_cast<float>(FBorderWidth));
            Graphics->DrawLine(&pen, R.X, R.Y, R.X + R.Width, R.Y + R.Height);
        }
    } else {
        // Shadow.
        const int so = FShadowOffset;
        if (so > 0 && FShadowColor != clNone) {
            const float off = static_cast<float>(so);
            // The shadow is painted over the whole rectangle and the body then covers it except
            // for a margin. With offset 4, a 100 by 50 rectangle at 0,0 leaves 96 by 46 at 0,0 for
            // stRightBottom and 92 by 42 at 4,4 for stSurround.
            if (FShadowType == stRightBottom || FShadowType == stSurround) {
                const std::unique_ptr<TGPGraphicsPath> outline =
                    FShadowType == stRightBottom ? CreateRoundedPath(R, FRounding, FRoundingType)
                                                 : CreateRoundedPath(R, so, rtBoth);
                TGPPathGradientBrush brush(outline.get());
                brush.SetWrapMode(WrapModeClamp);
                const ARGB shade = ColorToGPColorAlpha(180, FShadowColor);
                // Position 0 is the outline and 1 the centre, so the shade reaches its full
                // strength within the first tenth of the way in.
                const ARGB colours[3] = {0, shade, shade};
                const float positions[3] = {0.0f, 0.1f, 1.0f};
                // Wine's GDI+ has no preset blend for path gradients: the same
                // shadow without its narrow transparent rim, from centre and
                // surround colours, is what shows there.
                brush.SetCenterColor(shade);
                ARGB rim = 0;
                int count = 1;
                brush.SetSurroundColors(&rim, count);
                brush.SetInterpolationColors(colours, positions, 3);
                Graphics->FillPath(&brush, outline.get());
                if (FShadowType == stSurround)
                    R = TGPRectF{R.X + off, R.Y + off, R.Width - 2 * off, R.Height - 2 * off};
                else
                    R = TGPRectF{R.X, R.Y, R.Width - off, R.Height - off};
            } else if (FShadowType == stBottom) {
                // Alpha 0 around and 255 at the centre make the one shadow colour fade out. The
                // strip is twice the offset high and the body covers its upper half: with offset 5
                // and height 100 at Y 0 it spans 90 to 100, and the body ends at 95.
                FillRadialArea(Graphics, TGPRectF{R.X, R.Y + R.Height - 2 * off, R.Width, 2 * off}, FShadowColor,
                               FShadowColor, 0, 255, true, FRounding, rtBottom);
                R.Height -= off;
            }
        }

        // Body.
        const TColor radialTo = FColorTo == clNone ? FColor : FColorTo;
        // Hatch and texture cover the area in one piece whatever the mirror colour is; the other
        // types split into halves once one is set.
        if (FGradientType == gtHatch || FGradientType == gtTexture || FColorMirror == clNone) {
            if (FGradientType == gtRadial) {
                if (FColor != clNone)
                    FillRadialArea(Graphics, R, FColor, radialTo, o, ot, true, FRounding, FRoundingType);
            } else {
                DrawGradientBackGround(Graphics, R, false, o, ot, m, mt);
            }
        } else {
            // The halves overlap by two pixels around the middle.
            const float h = R.Height / 2;
            // For a height of 40 at Y 0, h is 20: the upper part covers 0 to 21 and the lower 19
            // to 40, so no gap opens at the seam.
            const TGPRectF upper{R.X, R.Y, R.Width, R.Height - h + 1};
            const TGPRectF lower{R.X, R.Y + h - 1, R.Width, R.Height - h + 1};
            if (FGradientType == gtRadial) {
                if (FColor != clNone)
                    FillRadialArea(Graphics, upper, FColor, radialTo, o, ot, true, FRounding, rtTop);
            } else {
                DrawGradientBackGround(Graphics, upper, false, o, ot, m, mt);
            }
            if (FGradientMirrorType == gtRadial && FColorMirror != clNone)
                FillRadialArea(Graphics, lower, FColorMirror, FColorMirrorTo == clNone ? FColorMirror : FColorMirrorTo,
                               m, mt, false, FRounding, rtBottom);
            else
                DrawGradientBackGround(Graphics, lower, true, o, ot, m, mt);
        }

        // Background picture inside the outline.
        if (FBackGroundPictureMode == pmInsideFill && !FBackGroundPicture->GetEmpty() && FGradientType == gtTexture) {
            // Painted before the border, so the border covers the picture's edge; the clip cuts
            // the picture to the rounded outline.
            const std::unique_ptr<TGPGraphicsPath> outline = CreateRoundedPath(R, FRounding, FRoundingType);
            Graphics->SetClip(outline.get());
            DrawFillPicture(Graphics, FBackGroundPictureAspectRatio, FBackGroundPictureAspectMode,
                            FBackGroundPicture.get(), FBackGroundPicturePosition, FBackGroundPicture->GetWidth(),
                            FBackGroundPicture->GetHeight(), R, FBackGroundPictureLeft, FBackGroundPictureTop);
            Graphics->ResetClip();
        }

        // Border.
        if (FBorderWidth > 0 && FBorderColor != clNone) {
            const std::unique_ptr<TGPGraphicsPath> outline = CreateRoundedPath(R, FRounding, FRoundingType);
            // A GDI+ pen is centred on its path by default, so half of the border's width falls
            // outside R.
            TGPPen pen(ColorToGPColorAlpha(borderAlpha, FBorderColor), static_cast<float>(FBorderWidth));
            Graphics->DrawPath(&pen, outline.get());
        }
    }

    DrawGlow(Graphics, R);

    FFocusRect = TGPRectF{R.X + b, R.Y + b, R.Width - 2 * b, R.Height - 2 * b};
    if (FFocus) {
        // A negative radius (rounding inside a wider border) means square corners.
        const int radius = FRounding - FBorderWidth;
        // Taking the border width off the radius keeps the dotted outline parallel to the border:
        // rounding 8 with border 2 gives 6.
        const std::unique_ptr<TGPGraphicsPath> outline =
            CreateRoundedPath(FFocusRect, radius, radius > 0 ? FRoundingType : rtNone);
        TGPPen pen(ColorToGPColorAlpha(o, FFocusColor), 1);
        pen.SetDashStyle(DashStyleDot);
        const TSmoothing smoothing(Graphics, SmoothingModeDefault);
        Graphics->DrawPath(&pen, outline.get());
    }

    // At this later point the picture lies over border, glow and focus outline, and it is not
    // clipped to the rounded corners.
    if (FBackGroundPictureMode == pmOutsideFill && !FBackGroundPicture->GetEmpty() &&
        FGradientType == gtTexture)
        DrawFillPicture(Graphics, FBackGroundPictureAspectRatio, FBackGroundPictureAspectMode, FBackGroundPicture.get(),
                        FBackGroundPicturePosition, FBackGroundPicture->GetWidth(), FBackGroundPicture->GetHeight(), R,
                        FBackGroundPictureLeft, FBackGroundPictureTop);

    // Painted last, so it lies on top of the other layers. Unlike the background picture it does
    // not depend on the gradient type.
    if (!FPicture->GetEmpty()) {
        int w = 0, h = 0;
        if (FPictureSize == psOriginal) {
            w = FPicture->GetWidth();
            h = FPicture->GetHeight();
        } else if (FPictureSize == psCustom) {
            w = FPictureWidth;
            h = FPictureHeight;
        }
        DrawFillPicture(Graphics, FPictureAspectRatio, FPictureAspectMode, FPicture.get(), FPicturePosition, w, h, R,
                        FPictureLeft, FPictureTop);
    }
    return R;
}
