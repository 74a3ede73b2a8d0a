// The circular gauge: its values, its painting through GDI+ and its step
// pictures.
#include "AdvGaugeCircle.h"
#include "GdiHandles.h"
#include "SysUtils.h"
#include <algorithm>
#include <cmath>

// Holds the value of a ring gauge and repaints when it changes. Most setters go through Store,
// which invalidates only on a real change. Paint turns the position into a sweep angle, draws the
// ring, value, step pictures and caption, and records in FRectUp and FRectDown where the pictures
// landed. MouseDown tests clicks against those two rectangles, so a step needs an earlier paint
// that showed the pictures. StepPicture loads the built-in pictures the first time either one is
// asked for.
TAdvGaugeCircle::TAdvGaugeCircle(TComponent* AOwner) : TCustomControl(AOwner)
{
    // The colours are set before OnChange is attached, so they do not ask for a repaint during
    // construction.
    FBackground.reset(New<TGDIPFill>());
    FBackground->SetColor(clWhite);
    FBackground->SetColorTo(clWhite);
    FBackground->OnChange = [this](TObject*) { Invalidate(); };
    FPictureUp.reset(New<TAdvGDIPPicture>());
    FPictureDown.reset(New<TAdvGDIPPicture>());
    FPictureUp->OnChange = [this](TObject*) { Invalidate(); };
    FPictureDown->OnChange = [this](TObject*) { Invalidate(); };
    SetBounds(GetLeft(), GetTop(), 100, 100);
    SetDoubleBuffered(true);
    GetFont()->SetName(L"Trebuchet Sans MS");
    GetFont()->SetSize(14);
    GetFont()->SetColor(clBlack);
}

TAdvGaugeCircle::~TAdvGaugeCircle() = default;

TAdvGDIPPicture* TAdvGaugeCircle::StepPicture(TAdvGDIPPicture* Picture) const
{
    // One flag covers both pictures, whichever is asked for first. It is raised before the load,
    // so a missing resource is not looked up again on every paint.
    if (!FStepPicturesLoaded) {
        FStepPicturesLoaded = true;
        // A missing resource leaves the picture empty: neither drawn nor
        // clickable. The load happens while painting, which it must not
        // ask for again.
        const std::pair<TAdvGDIPPicture*, const wchar_t*> defaults[] = {{FPictureUp.get(), L"PACKGUP"},
                                                                        {FPictureDown.get(), L"PACKGDOWN"}};
        for (auto [picture, name] : defaults) {
            // The handler is cleared explicitly after the move, because a move alone need not
            // leave the source empty.
            auto onChange = std::move(picture->OnChange);
            picture->OnChange = nullptr;
            picture->LoadFromResourceName(HInstance(), name);
            picture->OnChange = std::move(onChange);
        }
    }
    return Picture;
}

void TAdvGaugeCircle::SetMaximum(double Value)
{
    // A Maximum at or below Minimum is dropped, so the order of calls matters when the range
    // moves. To go from 0..100 to 200..300, set Maximum first: SetMinimum(200) is refused while
    // Maximum is still 100.
    if (Value != FMaximum && Value > FMinimum)
        Store(FMaximum, Value);
}

void TAdvGaugeCircle::SetMinimum(double Value)
{
    if (Value != FMinimum && Value < FMaximum)
        Store(FMinimum, Value);
}

void TAdvGaugeCircle::SetPosition(double Value)
{
    // Values outside the range are dropped, not clamped, and a NaN fails both comparisons. Callers
    // that want to stop at an end must clamp first, as MouseDown does.
    if (Value >= FMinimum && Value <= FMaximum)
        Store(FPosition, Value);
}

void TAdvGaugeCircle::SetIncrement(double Value) { Store(FIncrement, Value); }
void TAdvGaugeCircle::SetEndPosition(double Value) { Store(FEndPosition, Value); }
void TAdvGaugeCircle::SetMinText(const String& Value) { Store(FMinText, Value); }
void TAdvGaugeCircle::SetMaxText(const String& Value) { Store(FMaxText, Value); }
void TAdvGaugeCircle::SetInnerMargin(int Value) { Store(FInnerMargin, Value); }
void TAdvGaugeCircle::SetArcWidth(double Value) { Store(FArcWidth, Value); }
void TAdvGaugeCircle::SetPenColor(TColor Value) { Store(FPenColor, Value); }
void TAdvGaugeCircle::SetPenOpacity(Byte Value) { Store(FPenOpacity, Value); }
void TAdvGaugeCircle::SetCircleBackgroundColor(TColor Value) { Store(FCircleBackgroundColor, Value); }
void TAdvGaugeCircle::SetFormat(const String& Value) { Store(FFormat, Value); }
void TAdvGaugeCircle::SetText(const String& Value) { Store(FText, Value); }
void TAdvGaugeCircle::SetShowUpDown(bool Value) { Store(FShowUpDown, Value); }

void TAdvGaugeCircle::SetPictureUp(TAdvGDIPPicture* Value)
{
    // The getter also loads the built-in pictures if that has not happened yet. Without it, a
    // later first load would overwrite the picture assigned here.
    if (Value != GetPictureUp())
        FPictureUp->Assign(Value);
    Invalidate();
}

void TAdvGaugeCircle::SetPictureDown(TAdvGDIPPicture* Value)
{
    if (Value != GetPictureDown())
        FPictureDown->Assign(Value);
    Invalidate();
}

String TAdvGaugeCircle::ValueText() const
{
    if (FFormat.empty())
        return FloatToStr(FPosition);
    // A format that does not take a floating argument would otherwise raise
    // out of every paint.
    try {
        return Format(FFormat, FPosition);
    } catch (const EConvertError&) {
        return FloatToStr(FPosition);
    }
}

void TAdvGaugeCircle::Dispatch(TMessage& Message)
{
    // The background fill covers the whole client area.
    if (Message.Msg == WM_ERASEBKGND) {
        // A nonzero result tells the platform that the background is already erased, which avoids
        // a flash before Paint fills it.
        Message.Result = 1;
        return;
    }
    TCustomControl::Dispatch(Message);
}

namespace {

bool Drawable(TAdvGDIPPicture* Picture) { return Picture && !Picture->GetEmpty(); }

// The picture's size scaled down to fit Space high and Side wide; no size
// when there is no room at all.
void ScaleStep(double& w, double& h, double Space, double Side)
{
    if (Space <= 0 || Side <= 0) {
        w = h = 0;
        return;
    }
    // Height is fitted first, then width; the second step only shrinks further, so the height
    // still fits. A 40 by 20 picture with Space 10 and Side 15 becomes 20 by 10, then 15 by 7.5.
    // Small pictures are never enlarged.
    if (Space < h && h != 0) {
        w = w * Space / h;
        h = Space;
    }
    if (w > Side && w != 0) {
        h = h * Side / w;
        w = Side;
    }
}

} // namespace

void TAdvGaugeCircle::Paint()
{
    TCanvas* canvas = GetCanvas();
    const HDC dc = canvas->GetHandle();
    const int w = GetWidth();
    const int h = GetHeight();

    TGPGraphics graphics(dc);
    graphics.SetSmoothingMode(SmoothingModeAntiAlias);
    graphics.SetTextRenderingHint(TextRenderingHintClearTypeGridFit);
    FBackground->Fill(&graphics, TGPRectF{0, 0, static_cast<float>(w), static_cast<float>(h)}, 255, 255, 255, 255,
                      255);

    // The ring's square, centred in the client area.
    const double side = std::min(w, h) - 2.0 * FInnerMargin - FArcWidth;
    // The pen straddles the arc's path, so the square is inset by half its width. In a 100 by 100
    // control with margin 10 and arc width 2, side is 78 and left is 11; the path runs from 11 to
    // 89 and the ink from 10 to 90.
    const double halfPen = std::trunc(FArcWidth / 2);
    const double left = std::max(0.0, (w - h) / 2.0) + FInnerMargin + halfPen;
    const double top = std::max(0.0, (h - w) / 2.0) + FInnerMargin + halfPen;
    const float fl = static_cast<float>(left), ft = static_cast<float>(top), fs = static_cast<float>(side);

    // A Maximum lowered (or a Minimum raised) past Position leaves Position
    // where it was: the ring shows it as full (or empty).
    double fraction = FMaximum == FMinimum ? 0.0 : (FPosition - FMinimum) / (FMaximum - FMinimum);
    fraction = std::clamp(fraction, 0.0, 1.0);
    // Position 25 in 0..100 gives a fraction of 0.25 and a sweep of 90 degrees.
    const float sweep = static_cast<float>(fraction * 360.0);
    TGPPen valuePen(ColorToGPColorAlpha(FPenOpacity, FPenColor), static_cast<float>(FArcWidth));
    TGPPen ringPen(ColorToGPColorAlpha(FPenOpacity, FCircleBackgroundColor), static_cast<float>(FArcWidth));
    // GDI+ measures angles clockwise from the right, so 270 is the top. The ring covers only what
    // the value arc leaves free; overlapping arcs would blend twice when PenOpacity is below 255.
    if (sweep < 360)
        graphics.DrawArc(&ringPen, fl, ft, fs, fs, 270 + sweep, 360 - sweep);
    if (sweep > 0)
        graphics.DrawArc(&valuePen, fl, ft, fs, fs, 270, sweep);

    // The font as GDI realises it, so that a face that is not installed
    // takes the platform's substitute rather than failing.
    std::unique_ptr<TGPFont> font;
    {
        // GDI+ builds the font from whatever is selected in the DC, so the selection must last
        // until the constructor has run.
        const TSelectObject selected(dc, GetFont()->GetHandle());
        font = std::make_unique<TGPFont>(dc);
    }
    // GDI+ does not accept every GDI font, bitmap faces for example, so a failed status falls back
    // to MakeFont.
    if (font->GetLastStatus() != Ok)
        font = graphics.MakeFont(GetFont());
    TGPSolidBrush textBrush(ColorToGPColorAlpha(255, GetFont()->GetColor()));
    // Large enough that ordinary text is measured without wrapping or clipping.
    const TGPRectF layout{0, 0, 10000, 10000};

    const String value = ValueText();
    TGPRectF valueBox;
    graphics.MeasureString(value, -1, font.get(), layout, valueBox);
    const float valueLeft = fl + fs / 2 - valueBox.Width / 2;
    const float valueTop = ft + fs / 2 - valueBox.Height / 2;
    graphics.DrawString(value, -1, font.get(), TGPPointF{valueLeft, valueTop}, &textBrush);
    const float valueBottom = valueTop + valueBox.Height;

    // The hit areas are what this paint draws: nothing when the pictures
    // are off or missing.
    FRectUp = TGPRectF{};
    // Even without a picture the rectangle keeps the value's bottom as its Y, because the caption
    // is placed at Y plus Height. The zero size keeps it from being hit.
    FRectDown = TGPRectF{0, valueBottom, 0, 0};
    if (FShowUpDown) {
        // The value is centred vertically, so the gap above it equals the gap below and serves
        // both pictures. With side 78 and text 24 high it is 27.
        const double space = valueTop - top;
        if (Drawable(GetPictureUp())) {
            double pw = FPictureUp->GetWidth(), ph = FPictureUp->GetHeight();
            ScaleStep(pw, ph, space, side);
            if (pw > 0 && ph > 0) {
                FRectUp = TGPRectF{static_cast<float>(left + side / 2 - pw / 2), static_cast<float>(valueTop - ph),
                                   static_cast<float>(pw), static_cast<float>(ph)};
                FPictureUp->GDIPDraw(&graphics, FRectUp);
            }
        }
        if (Drawable(GetPictureDown())) {
            double pw = FPictureDown->GetWidth(), ph = FPictureDown->GetHeight();
            ScaleStep(pw, ph, space, side);
            if (pw > 0 && ph > 0) {
                FRectDown = TGPRectF{static_cast<float>(left + side / 2 - pw / 2), valueBottom,
                                     static_cast<float>(pw), static_cast<float>(ph)};
                FPictureDown->GDIPDraw(&graphics, FRectDown);
            }
        }
    }

    // The caption under the value (or under the down picture), when it
    // stays inside the ring's square.
    if (!FText.empty()) {
        TGPRectF textBox;
        graphics.MeasureString(FText, -1, font.get(), layout, textBox);
        const float x = fl + fs / 2 - textBox.Width / 2;
        const float y = FRectDown.Y + FRectDown.Height;
        // A caption that would reach the bottom of the square is left out whole, not clipped.
        if (y + textBox.Height < ft + fs)
            graphics.DrawString(FText, -1, font.get(), TGPPointF{x, y}, &textBrush);
    }
}

bool TAdvGaugeCircle::Hits(const TGPRectF& Area, int X, int Y) const
{
    // FShowUpDown is tested again because it may have changed since the paint that set the areas.
    if (!FShowUpDown || Area.Width <= 0 || Area.Height <= 0)
        return false;
    return X >= Area.X && X <= Area.X + Area.Width && Y >= Area.Y && Y <= Area.Y + Area.Height;
}

void TAdvGaugeCircle::MouseDown(TMouseButton Button, TShiftState Shift, int X, int Y)
{
    if (Drawable(GetPictureDown()) && Hits(FRectDown, X, Y)) {
        // Clamped here because SetPosition would refuse an overshoot: from 3 with Increment 5 the
        // step ends at 0. The click event fires even when the position is already at the end.
        SetPosition(std::max(FMinimum, FPosition - FIncrement));
        FireEvent(OnClickDown, this);
    }
    if (Drawable(GetPictureUp()) && Hits(FRectUp, X, Y)) {
        SetPosition(std::min(FMaximum, FPosition + FIncrement));
        FireEvent(OnClickUp, this);
    }
    TCustomControl::MouseDown(Button, Shift, X, Y);
}
