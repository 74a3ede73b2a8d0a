// How the analog clock paints: the face, marks, numbers and AM/PM box go
// into a cache bitmap once per full paint; every tick and hand move copies
// the cache with the hands on it to the window in one blit. Also the look
// presets, the component-style colours and the unit's drawing routines.
#include "AdvTimePickerDropDown.h"

#include "AdvGDIP.h"
#include "GdiHandles.h"
#include "ScopeExit.h"
#include "SysUtils.h"

#include <algorithm>
#include <cmath>

namespace {

constexpr double kPi = 3.14159265358979323846;

int RoundEven(double x)
{
    return static_cast<int>(std::nearbyint(x));
}

double Rad(double Degrees)
{
    return Degrees * kPi / 180.0;
}

// The point at angle a (clockwise from twelve) and distance r from C.
TGPPointF At(POINT C, double a, double r)
{
    // Screen y grows downwards, hence the minus for the cosine. With C at (90, 90) and r 40, angle
    // 0 gives (90, 50) and angle 90 gives (130, 90).
    return {static_cast<float>(C.x + r * std::sin(Rad(a))), static_cast<float>(C.y - r * std::cos(Rad(a)))};
}

// A shadow colour keeps the stored bytes as they are, system colours included.
ARGB RawShadowColor(TColor Color)
{
    // A TColor keeps red in its lowest byte. A system colour such as clBtnShadow holds an index
    // there instead of a mix, so it draws as almost black; the alpha of 80 out of 255 lets the
    // face show through.
    const auto c = static_cast<DWORD>(Color);
    return MakeGPColor(80, Byte(c & 0xFF), Byte((c >> 8) & 0xFF), Byte((c >> 16) & 0xFF));
}

void PrepareSurface(TGPGraphics& G)
{
    G.SetSmoothingMode(SmoothingModeAntiAlias);
}

Byte ClampByte(int Value)
{
    return static_cast<Byte>(std::clamp(Value, 0, 255));
}

} // namespace

// ---------------------------------------------------------------------------
// Drawing routines of the unit.

std::unique_ptr<TGPGraphicsPath> CreateRoundRectPath(const TGPRectF& R, float Radius)
{
    auto path = std::make_unique<TGPGraphicsPath>();
    // AddArc takes the box of the full ellipse, so each corner needs a square of twice the radius.
    // The angles run clockwise from three o'clock: 270 begins the upper right corner, 0 the lower
    // right, 90 the lower left and 180 the upper left. Radius may be at most half the shorter
    // side; beyond that the straight edges run backwards.
    const float d = 2 * Radius;
    const float l = R.X, t = R.Y, r = R.X + R.Width, b = R.Y + R.Height;
    path->AddLine(l + Radius, t, r - Radius, t);
    path->AddArc(r - d, t, d, d, 270, 90);
    path->AddLine(r, t + Radius, r, b - Radius);
    path->AddArc(r - d, b - d, d, d, 0, 90);
    path->AddLine(r - Radius, b, l + Radius, b);
    path->AddArc(l, b - d, d, d, 90, 90);
    path->AddLine(l, b - Radius, l, t + Radius);
    path->AddArc(l, t, d, d, 180, 90);
    path->CloseFigure();
    return path;
}

std::unique_ptr<TGPGraphicsPath> CreateRectPath(const TGPRectF& R)
{
    auto path = std::make_unique<TGPGraphicsPath>();
    path->AddLine(R.X, R.Y, R.X + R.Width, R.Y);
    path->AddLine(R.X + R.Width, R.Y, R.X + R.Width, R.Y + R.Height);
    path->AddLine(R.X + R.Width, R.Y + R.Height, R.X, R.Y + R.Height);
    path->AddLine(R.X, R.Y + R.Height, R.X, R.Y);
    path->CloseFigure();
    return path;
}

void WatchDrawRoundRect(TGPGraphics* G, TGPPen* Pen, float X, float Y, float Width, float Height, float Radius)
{
    auto path = CreateRoundRectPath({X, Y, Width, Height}, Radius);
    G->DrawPath(Pen, path.get());
}

void WatchFillRoundRect(TGPGraphics* G, TGPBrush* Brush, float X, float Y, float Width, float Height, float Radius)
{
    auto path = CreateRoundRectPath({X, Y, Width, Height}, Radius);
    G->FillPath(Brush, path.get());
}

// Measures Text in R and, with DrawIt, draws it; the result is the measured box. Mode 0 with a
// canvas goes through GDI, all else through GDI+, where Mode 1 asks for ClearType and Mode 2 for
// plain antialiasing. Alignment is 1 for right, 2 for centre and any other value for left. Empty
// text, or neither a surface nor a canvas, gives an empty rectangle.
TRect WatchDrawText(TCanvas* Canvas, TGPGraphics* G, int Alignment, const TRect& R, const String& Text,
                    TFont* Font, bool Enabled, bool DrawIt, int Mode)
{
    if ((!G && !Canvas) || Text.empty())
        return TRect();
    std::unique_ptr<TGPGraphics> own;
    if (!G) {
        own = std::make_unique<TGPGraphics>(Canvas->GetHandle());
        G = own.get();
    }
    int style = FontStyleRegular;
    if (Font->GetStyle().Contains(fsBold))
        style |= FontStyleBold;
    if (Font->GetStyle().Contains(fsItalic))
        style |= FontStyleItalic;
    if (Font->GetStyle().Contains(fsUnderline))
        style |= FontStyleUnderline;
    const float size = static_cast<float>(Font->GetSize());
    // GDI+ knows few of the faces the looks name: then "Arial", and where
    // that cannot make the font either the generic sans-serif family.
    std::unique_ptr<TGPFontFamily> family;
    std::unique_ptr<TGPFont> made;
    // Both pointers live outside the loop because the drawing below uses the font. A font that
    // fails is dropped before the next family replaces its own, and a null pointer after the loop
    // means that both names failed.
    for (const String& name : {Font->GetName(), String(L"Arial")}) {
        family = std::make_unique<TGPFontFamily>(name);
        if (family->GetLastStatus() != Ok)
            continue;
        made = std::make_unique<TGPFont>(family.get(), size, style, UnitPoint);
        if (made->GetLastStatus() == Ok)
            break;
        made.reset();
    }
    if (!made)
        made = std::make_unique<TGPFont>(TGPFontFamily::GenericSansSerif(), size, style, UnitPoint);
    TGPFont& font = *made;
    G->SetSmoothingMode(SmoothingModeAntiAlias);
    TGPStringFormat format;
    format.SetAlignment(Alignment == 1 ? StringAlignmentFar
                                       : (Alignment == 2 ? StringAlignmentCenter : StringAlignmentNear));
    format.SetLineAlignment(StringAlignmentNear);
    format.SetHotkeyPrefix(HotkeyPrefixShow);
    format.SetTrimming(StringTrimmingNone);
    TGPSolidBrush brush(Enabled ? ColorToGPColor(Font->GetColor()) : MakeOpaqueGPColor(128, 128, 128));
    if (Mode == 1)
        G->SetTextRenderingHint(TextRenderingHintClearTypeGridFit);
    else if (Mode == 2)
        G->SetTextRenderingHint(TextRenderingHintAntiAlias);
    const TGPRectF layout{static_cast<float>(R.left), static_cast<float>(R.top), static_cast<float>(R.Width()),
                          static_cast<float>(R.Height())};
    TRect bounds;
    if (Mode != 0 || !Canvas) {
        TGPRectF box;
        G->MeasureString(Text, static_cast<int>(Text.size()), &font, layout, &format, box);
        bounds = TRect(RoundEven(box.X), RoundEven(box.Y), RoundEven(box.X + box.Width),
                       RoundEven(box.Y + box.Height));
    } else {
        RECT r = R;
        // The GDI branch of the drawing below relies on this font as well, so the measuring must
        // stay ahead of it.
        Canvas->GetFont()->Assign(Font);
        DrawTextW(Canvas->GetHandle(), Text.c_str(), static_cast<int>(Text.size()), &r, DT_CALCRECT | DT_WORDBREAK);
        bounds = TRect(r);
    }
    if (DrawIt) {
        if (Mode != 0 || !Canvas) {
            G->DrawString(Text, static_cast<int>(Text.size()), &font, layout, &format, &brush);
        } else {
            Canvas->GetBrush()->SetStyle(bsClear);
            RECT r = R;
            UINT flags = DT_VCENTER | DT_SINGLELINE;
            if (Alignment == 1)
                flags |= DT_RIGHT;
            else if (Alignment == 2)
                flags |= DT_CENTER;
            DrawTextW(Canvas->GetHandle(), Text.c_str(), static_cast<int>(Text.size()), &r, flags);
        }
    }
    return bounds;
}

void DrawGraphicGDIP(TGPGraphics* G, TCanvas* Canvas, const TRect& R, TGraphic* Graphic, bool Transparent,
                     bool Stretch)
{
    if (!Graphic || Graphic->GetEmpty() || (!G && !Canvas))
        return;
    // Runs inside WM_PAINT: a picture that cannot be saved or decoded, or
    // memory that runs out, must not fail the paint, which would only be
    // asked for again at once.
    try {
        std::unique_ptr<TGPGraphics> own;
        if (!G) {
            own = std::make_unique<TGPGraphics>(Canvas->GetHandle());
            G = own.get();
        }
        // The graphic is written to memory in its own format and read back by GDI+, so no case per
        // picture class is needed. GDI+ may read from the stream as long as the image exists, so
        // both bytes and decoded stay in scope until the drawing is done.
        TOwned<TMemoryStream> bytes(New<TMemoryStream>());
        Graphic->SaveToStream(bytes.get());
        if (bytes->GetSize() == 0)
            return;
        TGPDecodedImage decoded(bytes.get());
        TGPImage* image = decoded.Image();
        if (!image || image->GetLastStatus() != Ok)
            return;
        const int w = static_cast<int>(image->GetWidth());
        const int h = static_cast<int>(image->GetHeight());
        if (w <= 0 || h <= 0)
            return;
        // An opaque picture, or a PNG with its own alpha, goes at its own size to the upper left
        // corner; Stretch counts only for the keyed drawing below.
        if (!Transparent || image->GetFormat() == ifPNG) {
            G->DrawImage(image, R.left, R.top);
            return;
        }
        // The pixel in the upper left corner names the transparent colour, and only pixels of
        // exactly that value drop out. When it cannot be read the key stays 0, fully transparent
        // black.
        ARGB key = 0;
        if (auto bitmap = TGPBitmap::FromStream(decoded.Stream()); bitmap && bitmap->GetLastStatus() == Ok)
            bitmap->GetPixel(0, 0, key);
        TGPImageAttributes attributes;
        attributes.SetColorKey(key, key);
        const TGPRectF dest = Stretch ? TGPRectF{static_cast<float>(R.left), static_cast<float>(R.top),
                                                 static_cast<float>(R.Width()), static_cast<float>(R.Height())}
                                      : TGPRectF{static_cast<float>(R.left), static_cast<float>(R.top),
                                                 static_cast<float>(w), static_cast<float>(h)};
        G->DrawImage(image, dest, 0, 0, static_cast<float>(w), static_cast<float>(h), UnitPixel, &attributes);
    } catch (...) {
    }
}

// ---------------------------------------------------------------------------
// Full paint and hands.

void TAdvWatch::Paint()
{
    TCustomControl::Paint();
    PaintAllOn(GetCanvas()->GetHandle());
}

void TAdvWatch::PaintAll()
{
    // Draws at once through a window DC instead of waiting for WM_PAINT, so the text SetAM has
    // changed is on the screen when SetAM returns. Without a window nothing happens; a later
    // WM_PAINT shows the current state.
    if (!HandleAllocated())
        return;
    TWindowDC dc(Handle());
    PaintAllOn(dc.Get());
}

void TAdvWatch::PaintAllOn(HDC Target)
{
    const int w = GetClientWidth();
    const int h = GetClientHeight();
    if (w <= 0 || h <= 0)
        return;
    if (FCache->GetWidth() != w || FCache->GetHeight() != h)
        FCache->SetSize(w, h);
    TCanvas* cache = FCache->GetCanvas();
    // The face lies on the erased background, whoever erased it (a skin, a
    // parent's picture). Inside a paint the canvas holds it; otherwise the
    // screen still shows the last hands, so the cache is erased itself.
    if (Target == GetCanvas()->GetHandle())
        BitBlt(cache->GetHandle(), 0, 0, w, h, Target, 0, 0, SRCCOPY);
    else
        Perform(WM_ERASEBKGND, reinterpret_cast<WPARAM>(cache->GetHandle()), 0);
    {
        // The block ends the GDI+ surface before GDI writes on the same DC. GDI+ may hold back
        // drawing until it is flushed or destroyed, and the marks could otherwise land on top of
        // the numbers.
        TGPGraphics g(cache->GetHandle());
        PrepareSurface(g);
        DrawBackground(&g, TRect(0, 0, w, h));
        DrawTickMarks(&g);
    }
    DrawNumbers(nullptr, cache);
    DrawAMPM(nullptr, cache);
    // The hands go on the target only. The cache must stay free of them, or each later
    // RepaintHandsOn would show the old hands next to the new.
    BitBlt(Target, 0, 0, w, h, cache->GetHandle(), 0, 0, SRCCOPY);
    TGPGraphics g(Target);
    PrepareSurface(g);
    DrawHands(&g);
}

// The short way for ticks and time changes: the face comes from the cache, so a changed appearance
// or AM flag does not show here and needs a full paint.
void TAdvWatch::RepaintHands()
{
    if (!HandleAllocated())
        return;
    TWindowDC dc(Handle());
    RepaintHandsOn(dc.Get());
}

void TAdvWatch::RepaintHandsOn(HDC Target)
{
    const int w = GetClientWidth();
    const int h = GetClientHeight();
    if (w <= 0 || h <= 0)
        return;
    // Cache and hands meet in a bitmap off the screen, so the window goes from one finished
    // picture to the next with no moment without hands. The cache must already hold a full paint
    // at this size.
    TOwned<TBitmap> frame(New<TBitmap>());
    frame->SetPixelFormat(pf32bit);
    frame->SetSize(w, h);
    BitBlt(frame->GetCanvas()->GetHandle(), 0, 0, w, h, FCache->GetCanvas()->GetHandle(), 0, 0, SRCCOPY);
    {
        TGPGraphics g(frame->GetCanvas()->GetHandle());
        PrepareSurface(g);
        DrawHands(&g);
    }
    BitBlt(Target, 0, 0, w, h, frame->GetCanvas()->GetHandle(), 0, 0, SRCCOPY);
}

void TAdvWatch::DrawBackground(TGPGraphics* G, const TRect& R)
{
    const TColor face = FAppearance->GetBackgroundColor();
    // With clNone as the second colour both ends of the gradient are the same, which gives a plain
    // face.
    const TColor rim = FAppearance->GetBackgroundColorTo() == clNone ? face : FAppearance->GetBackgroundColorTo();
    const POINT c = GetCenter();
    const float radius = static_cast<float>(GetRadius());
    const float w = static_cast<float>(R.Width());
    const float h = static_cast<float>(R.Height());
    const TGPRectF box{static_cast<float>(R.left), static_cast<float>(R.top), w, h};
    const TWatchShape shape = FAppearance->GetShape();
    TGraphic* picture = FAppearance->GetPicture()->GetGraphic();
    // A picture replaces the gradient and is laid over the whole control, not only the circle; the
    // border still goes on top of it.
    if (picture && !picture->GetEmpty()) {
        DrawGraphicGDIP(G, nullptr, R, picture, true, true);
    } else if (FAppearance->GetBackgroundGradient() == wgRadial) {
        std::unique_ptr<TGPGraphicsPath> path;
        if (shape == wsCircle) {
            path = std::make_unique<TGPGraphicsPath>();
            path->AddEllipse(c.x - radius, c.y - radius, 2 * radius, 2 * radius);
        } else if (shape == wsRect) {
            path = CreateRectPath(box);
        } else {
            path = CreateRoundRectPath(box, 8);
        }
        TGPPathGradientBrush brush(path.get());
        // Runs from the face colour at the clock's centre to the rim colour at the outline. The
        // brush paints nothing outside the path it was made from, so that path has the same shape
        // as the area filled below.
        brush.SetCenterColor(ColorToGPColor(face));
        brush.SetCenterPoint(TGPPointF{static_cast<float>(c.x), static_cast<float>(c.y)});
        // A system colour as the rim is resolved like every other colour.
        const COLORREF rimRGB = ColorToRGB(rim);
        ARGB surround = MakeOpaqueGPColor(GetRValue(rimRGB), GetGValue(rimRGB), GetBValue(rimRGB));
        int count = 1;
        brush.SetSurroundColors(&surround, count);
        if (shape == wsCircle)
            G->FillEllipse(&brush, c.x - radius, c.y - radius, 2 * radius, 2 * radius);
        else
            G->FillPath(&brush, path.get());
    } else {
        const LinearGradientMode mode = FAppearance->GetBackgroundGradient() == wgVertical
                                            ? LinearGradientModeVertical
                                            : (FAppearance->GetBackgroundGradient() == wgDiagonalForward
                                                   ? LinearGradientModeForwardDiagonal
                                                   : LinearGradientModeBackwardDiagonal);
        // The gradient spans the whole box, also for a circle. In a control of 180 by 180 with a
        // face of 160, a vertical change of colour is already 10 pixels under way where the circle
        // starts. PaintAllOn has ruled out an empty box, for which GDI+ can make no such brush.
        TGPLinearGradientBrush brush(box, ColorToGPColor(face), ColorToGPColor(rim), mode);
        if (shape == wsCircle)
            G->FillEllipse(&brush, c.x - radius, c.y - radius, 2 * radius, 2 * radius);
        else if (shape == wsRect)
            G->FillRectangle(&brush, box);
        else
            WatchFillRoundRect(G, &brush, box.X, box.Y, w, h, 8);
    }
    if (FAppearance->GetBorderStyle() == wbNone || FAppearance->GetBorderWidth() < 1)
        return;
    // GDI+ centres the pen on the outline: a width of 4 reaches 2 pixels to either side of the
    // circle. The square shapes take one pixel off width and height, so the far edges lie on the
    // last pixel row and column instead of just outside.
    TGPPen pen(ColorToGPColor(FAppearance->GetBorderColor()), static_cast<float>(FAppearance->GetBorderWidth()));
    if (shape == wsCircle)
        G->DrawEllipse(&pen, c.x - radius, c.y - radius, 2 * radius, 2 * radius);
    else if (shape == wsRect)
        G->DrawRectangle(&pen, box.X, box.Y, w - 1, h - 1);
    else
        WatchDrawRoundRect(G, &pen, box.X, box.Y, w - 1, h - 1, 8);
}

void TAdvWatch::DrawFaceMarks(TGPGraphics* G, TCanvas* Canvas)
{
    DrawTickMarks(G);
    DrawNumbers(G, Canvas);
}

void TAdvWatch::DrawTickMarks(TGPGraphics* G)
{
    const TTickMarks marks = FAppearance->GetTickMarks();
    if (marks == tmNone)
        return;
    const POINT c = GetCenter();
    // ro is the inner edge of the border, with the half width rounded down. Radius 80 and border 4
    // give 78; with no length set, an hour mark takes a tenth of that and ends at 70.2, a minute
    // mark a twentieth and ends at 74.1.
    const double ro = GetRadius() - FAppearance->GetBorderWidth() / 2;
    const double rh = FAppearance->GetHourMarkLength() > 0 ? ro - FAppearance->GetHourMarkLength() : 0.9 * ro;
    // Angles from three o'clock here.
    auto line = [&](TGPPen& pen, double a, double r1, double r2, float dx, float dy) {
        const double ca = std::cos(Rad(a)), sa = std::sin(Rad(a));
        G->DrawLine(&pen, static_cast<float>(c.x + r1 * ca) + dx, static_cast<float>(c.y + r1 * sa) + dy,
                    static_cast<float>(c.x + r2 * ca) + dx, static_cast<float>(c.y + r2 * sa) + dy);
    };
    {
        TGPPen pen(ColorToGPColor(FAppearance->GetHourColor()), FAppearance->GetHourMarkWidth());
        // The four quarter marks appear in each mode but tmNone. A double mark is two lines, 2
        // pixels to either side of the axis: at 0 and 180 degrees the mark lies flat, so they are
        // moved up and down, at 90 and 270 left and right.
        for (int q = 0; q < 4; ++q) {
            const double a = 90.0 * q;
            if (FAppearance->GetHourMarkStyle() == hmsQuartDblLine) {
                const bool horizontal = q % 2 == 0;
                line(pen, a, ro, rh, horizontal ? 0.0f : -2.0f, horizontal ? -2.0f : 0.0f);
                line(pen, a, ro, rh, horizontal ? 0.0f : 2.0f, horizontal ? 2.0f : 0.0f);
            } else {
                line(pen, a, ro, rh, 0, 0);
            }
        }
        if (marks == tmAll || marks == tmHours)
            for (int i = 1; i <= 11; ++i)
                if (i % 3 != 0)
                    line(pen, 30.0 * i, ro, rh, 0, 0);
    }
    if (marks != tmAll)
        return;
    const double rm = FAppearance->GetMinuteMarkLength() > 0 ? ro - FAppearance->GetMinuteMarkLength() : 0.95 * ro;
    TGPPen pen(ColorToGPColor(FAppearance->GetMinuteColor()), FAppearance->GetMinuteMarkWidth());
    for (int i = 0; i < 60; ++i)
        if (i % 5 != 0)
            line(pen, 6.0 * i, ro, rm, 0, 0);
}

void TAdvWatch::DrawNumbers(TGPGraphics*, TCanvas* Canvas)
{
    if (!Canvas || !FShowNumbers)
        return;
    const POINT c = GetCenter();
    const double ro = GetRadius() - FAppearance->GetBorderWidth() / 2;
    // d is the room a mark takes. With ro 78 and no length set it is 8 + 2 = 10, so rt becomes 78
    // - 20 - 2 = 56 and, with d / 2 added back below, most numbers sit at radius 61; 10 and 11 are
    // pulled a little further in.
    const int d = FAppearance->GetHourMarkLength() > 0 ? FAppearance->GetHourMarkLength()
                                                       : RoundEven(ro - 0.9 * ro) + 2;
    const double rt = ro - 2 * d - 2;
    Canvas->GetFont()->Assign(FAppearance->GetHourFont());
    Canvas->GetBrush()->SetStyle(bsClear);
    for (int i = 1; i <= 12; ++i) {
        if (FAppearance->GetTickMarks() == tmQuartHours && i % 3 != 0)
            continue;
        const String text = IntToStr(i);
        RECT box{0, 0, 1000, 500};
        DrawTextW(Canvas->GetHandle(), text.c_str(), static_cast<int>(text.size()), &box,
                  DT_CALCRECT | DT_SINGLELINE);
        const int tw = box.right - box.left;
        const int th = box.bottom - box.top;
        const int adj = i == 10 ? RoundEven(0.2 * th) : (i == 11 ? RoundEven(0.15 * th) : 0);
        const double r = rt - adj + d / 2;
        // The angle runs clockwise from twelve, 30 degrees an hour. With centre (90, 90) and r 61
        // the 3 is centred near (151, 90); the pixel added here and the one taken off in TextOut
        // cancel out.
        const int x = c.x + 1 + RoundEven(r * std::sin(Rad(30.0 * i)));
        const int y = c.y + 1 - RoundEven(r * std::cos(Rad(30.0 * i)));
        Canvas->TextOut(x - tw / 2 - 1, y - th / 2 - 1, text);
    }
}

// Draws the outline of the box, and its ground only when Fill is set. RollAMPM passes false, as a
// filled box would cover the text it has just copied in.
void TAdvWatch::DrawAMPMFrame(TCanvas* Canvas, const TRect& Box, bool Fill)
{
    const TColor fill = FAppearance->GetAMPMColor();
    const TColor border = FAppearance->GetAMPMBorderColor();
    if (Fill && fill != clNone) {
        Canvas->GetBrush()->SetStyle(bsSolid);
        Canvas->GetBrush()->SetColor(fill);
    } else {
        Canvas->GetBrush()->SetStyle(bsClear);
    }
    if (border != clNone) {
        Canvas->GetPen()->SetStyle(psSolid);
        Canvas->GetPen()->SetColor(border);
    } else {
        Canvas->GetPen()->SetStyle(TPenStyle::psClear);
    }
    if (FAppearance->GetAMPMFrame() == apRect)
        Canvas->Rectangle(Box.left, Box.top, Box.right, Box.bottom);
    else
        Canvas->RoundRect(Box.left, Box.top, Box.right, Box.bottom, 5, 5);
    Canvas->GetPen()->SetStyle(psSolid);
}

void TAdvWatch::DrawAMPM(TGPGraphics* G, TCanvas* Canvas)
{
    if (!Canvas || !FShowAMPM)
        return;
    const TRect box = GetAMPMRect();
    // With both colours clNone only the text is drawn, straight on the face.
    if (FAppearance->GetAMPMColor() != clNone || FAppearance->GetAMPMBorderColor() != clNone)
        DrawAMPMFrame(Canvas, box, true);
    Canvas->GetBrush()->SetStyle(bsClear);
    WatchDrawText(Canvas, G, 2, box, FAM ? L"AM" : L"PM", FAppearance->GetAMPMFont(), true, true, 2);
}

void TAdvWatch::DrawHands(TGPGraphics* G)
{
    const TDateTime shown = GetDisplayTime();
    Word hour = 0, m = 0, s = 0, ms = 0;
    DecodeTime(shown, hour, m, s, ms);
    if (FSettings->GetAuto()) {
        FInternalSet = true;
        TScopeExit done([this] { FInternalSet = false; });
        // The flag is written directly, as SetAM would call PaintAll and so come back into this
        // method.
        if (FAM != (hour < 12)) {
            // The flag follows the running time; the box is repainted by the
            // full paint that comes with the next invalidation.
            FAM = hour < 12;
            Invalidate();
        }
    }
    const int h = hour % 12;
    const POINT c = GetCenter();
    const double R = GetRadius();
    // 30 degrees an hour and half a degree a minute: at 22:20 the hour hand stands at 300 + 10 =
    // 310 and the minute hand at 120. The minute hand takes no account of the seconds, so it jumps
    // by 6 degrees once a minute.
    const double th = 30.0 * h + m / 2.0;
    const double tm = 6.0 * m;
    const double ts = 6.0 * s;
    TWatchAppearance* a = FAppearance.get();
    auto drawLine = [&](ARGB color, float width, TGPPointF p1, TGPPointF p2, float dx, float dy) {
        TGPPen pen(color, width);
        G->DrawLine(&pen, p1.X + dx, p1.Y + dy, p2.X + dx, p2.Y + dy);
    };
    if (a->GetPointerStyle() == psPointer) {
        // A hand with four corners: a tail a tenth of the radius behind the centre, one corner a
        // twentieth of the radius to either side, and the tip. The pointer widths of hour and
        // minute play no part in this style. Each shadow goes down first, 1 pixel right and 3
        // down, so that its hand covers it.
        auto kite = [&](double theta, double length, ARGB color, float dx, float dy) {
            TGPPointF pts[4] = {At(c, theta + 180, 0.1 * R), At(c, theta - 90, 0.05 * R), At(c, theta, length * R),
                                At(c, theta + 90, 0.05 * R)};
            for (auto& p : pts) {
                p.X += dx;
                p.Y += dy;
            }
            TGPSolidBrush brush(color);
            G->FillPolygon(&brush, pts, 4);
        };
        if (a->GetHourPointerShadow() != clNone)
            kite(th, 0.5, RawShadowColor(a->GetHourPointerShadow()), 1, 3);
        kite(th, 0.5, ColorToGPColor(a->GetHourPointer()), 0, 0);
        if (a->GetMinutePointerShadow() != clNone)
            kite(tm, 0.7, RawShadowColor(a->GetMinutePointerShadow()), 1, 3);
        kite(tm, 0.7, ColorToGPColor(a->GetMinutePointer()), 0, 0);
    } else {
        // psShortLine starts its hands at the centre; the other line styles let them reach a tenth
        // of the radius past it.
        const double tail = a->GetPointerStyle() == psShortLine ? 0.0 : 0.1;
        const float hourWidth = a->GetHourPointerSize();
        const float minuteWidth = a->GetMinutePointerSize();
        if (a->GetHourPointerShadow() != clNone)
            drawLine(RawShadowColor(a->GetHourPointerShadow()), hourWidth, At(c, th + 180, tail * R),
                     At(c, th, 0.46 * R), -1, 3);
        drawLine(ColorToGPColor(a->GetHourPointer()), hourWidth, At(c, th + 180, tail * R), At(c, th, 0.5 * R), 0,
                 0);
        if (a->GetPointerStyle() == psLineArrow) {
            TGPPen pen(ColorToGPColor(a->GetHourPointer()), hourWidth);
            // AddLine joins its line to the end of the previous one, so these two calls outline a
            // closed triangle: from the tip to a point 10 degrees to one side and a tenth of the
            // radius further in, across to the other side and back to the tip.
            TGPGraphicsPath path;
            path.AddLine(At(c, th, 0.5 * R), At(c, th + 10, 0.4 * R));
            path.AddLine(At(c, th - 10, 0.4 * R), At(c, th, 0.5 * R));
            G->DrawPath(&pen, &path);
        }
        if (a->GetMinutePointerShadow() != clNone)
            drawLine(RawShadowColor(a->GetMinutePointerShadow()), minuteWidth, At(c, tm + 180, tail * R),
                     At(c, tm, 0.65 * R), 0, 3);
        if (a->GetPointerStyle() == psLineArrow) {
            TGPPen pen(ColorToGPColor(a->GetMinutePointer()), minuteWidth);
            TGPGraphicsPath path;
            path.AddLine(At(c, tm, 0.7 * R), At(c, tm + 7, 0.6 * R));
            path.AddLine(At(c, tm - 7, 0.6 * R), At(c, tm, 0.7 * R));
            G->DrawPath(&pen, &path);
        }
        drawLine(ColorToGPColor(a->GetMinutePointer()), minuteWidth, At(c, tm + 180, tail * R), At(c, tm, 0.7 * R),
                 0, 0);
    }
    // The second hand belongs to the running clock; a time that stands still is shown without one.
    if (FSettings->GetAuto() && FSettings->GetSecond())
        drawLine(ColorToGPColor(a->GetSecondPointer()), a->GetSecondPointerSize(), At(c, ts + 180, 0.2 * R),
                 At(c, ts, 0.9 * R), 0, 0);
    const int size = a->GetCenterPointSize();
    if (size <= 0)
        return;
    const float left = c.x - size / 2.0f, top = c.y - size / 2.0f;
    if (a->GetCenterPointColor() != clNone) {
        TGPSolidBrush brush(ColorToGPColor(a->GetCenterPointColor()));
        G->FillEllipse(&brush, left, top, static_cast<float>(size), static_cast<float>(size));
    }
    // q is the width of the outer ring and stays 0 without one, so that the inner ring then takes
    // the full diameter. With size 20 the outer pen is 4 wide, and the inner ring has diameter 16
    // and a pen of 2.
    int q = 0;
    if (a->GetCenterPointOuterBorderColor() != clNone) {
        q = RoundEven(0.2 * size);
        TGPPen pen(ColorToGPColor(a->GetCenterPointOuterBorderColor()), static_cast<float>(q));
        G->DrawEllipse(&pen, left, top, static_cast<float>(size), static_cast<float>(size));
    }
    if (a->GetCenterPointBorderColor() != clNone) {
        const float inner = static_cast<float>(size - q);
        TGPPen pen(ColorToGPColor(a->GetCenterPointBorderColor()), static_cast<float>(RoundEven(0.1 * size)));
        G->DrawEllipse(&pen, c.x - inner / 2, c.y - inner / 2, inner, inner);
    }
}

// ---------------------------------------------------------------------------
// The AM flag and its roll.

void TAdvWatch::SetAM(bool Value)
{
    if (Value == FAM)
        return;
    // Set before the roll, which reads the new flag for its direction.
    FAM = Value;
    // The roll needs a box colour to fill its strip, so clNone switches it off. FInternalSet is on
    // while a stored time brings the flag along, so setting the time does not wait for a roll.
    if (FAnimation && FShowAMPM && FAppearance->GetAMPMColor() != clNone && !FInternalSet)
        RollAMPM();
    // The roll draws on the window only; this paint puts the new text into the cache, from which
    // the next tick copies.
    PaintAll();
}

// Blocks the thread for about 10 ms or more a frame, with one frame per pixel of the inner height:
// 14 pixels take some 140 ms at least. It ends one pixel short of the final position, which the
// PaintAll in SetAM supplies.
void TAdvWatch::RollAMPM()
{
    if (!HandleAllocated() || GetClientWidth() <= 0 || GetClientHeight() <= 0)
        return;
    TRect inner = GetAMPMRect();
    const TRect box = inner;
    InflateRect(&inner, -1, -1);
    const int w = inner.Width();
    const int h = inner.Height();
    if (w <= 0 || h <= 0)
        return;
    TOwned<TBitmap> strip(New<TBitmap>());
    strip->SetSize(w, 2 * h);
    TCanvas* sc = strip->GetCanvas();
    sc->GetBrush()->SetColor(FAppearance->GetAMPMColor());
    sc->GetPen()->SetColor(FAppearance->GetAMPMColor());
    sc->Rectangle(0, 0, w, 2 * h);
    WatchDrawText(sc, nullptr, 2, TRect(0, 0, w, h), L"AM", FAppearance->GetAMPMFont(), true, true, 2);
    WatchDrawText(sc, nullptr, 2, TRect(0, h, w, 2 * h), L"PM", FAppearance->GetAMPMFont(), true, true, 2);
    const int cw = GetClientWidth(), ch = GetClientHeight();
    TWindowDC screen(Handle());
    // Towards PM the window slides from "AM" down to "PM", towards AM back up.
    for (int frame = 0; frame < h; ++frame) {
        // FAM already holds the new value. Towards PM the offset runs from 0 to h - 1, from the AM
        // half of the strip into the PM half; towards AM it runs from h down to 1.
        const int offset = FAM ? h - frame : frame;
        TOwned<TBitmap> picture(New<TBitmap>());
        picture->SetPixelFormat(pf32bit);
        picture->SetSize(cw, ch);
        TCanvas* pc = picture->GetCanvas();
        BitBlt(pc->GetHandle(), 0, 0, cw, ch, FCache->GetCanvas()->GetHandle(), 0, 0, SRCCOPY);
        BitBlt(pc->GetHandle(), inner.left, inner.top, w, h, sc->GetHandle(), 0, offset, SRCCOPY);
        if (FAppearance->GetAMPMBorderColor() != clNone)
            DrawAMPMFrame(pc, box, false);
        {
            // Closed before the copy to the screen, so that the hands are on the bitmap by then.
            TGPGraphics g(pc->GetHandle());
            PrepareSurface(g);
            DrawHands(&g);
        }
        BitBlt(screen.Get(), 0, 0, cw, ch, pc->GetHandle(), 0, 0, SRCCOPY);
        Sleep(10);
    }
}

// ---------------------------------------------------------------------------
// Looks.

namespace {

// A null name, a size of 0 and clNone leave what the font has. For name and size that is what
// SetDefaults has just set; for the colour it is what the font had before, as SetDefaults does not
// touch it. The style is replaced each time, so {} takes bold off.
void SetPresetFont(TFont* Font, const wchar_t* Name, int Size, TFontStyles Style, TColor Color)
{
    if (Name)
        Font->SetName(Name);
    if (Size > 0)
        Font->SetSize(Size);
    Font->SetStyle(Style);
    if (Color != clNone)
        Font->SetColor(Color);
}

const TFontStyles kBold = TFontStyles() << fsBold;

} // namespace

void TAdvWatch::SetStyle(TWatchStyle Value)
{
    // Setting the look already chosen changes nothing, so single settings altered since then are
    // kept.
    if (Value == FStyle)
        return;
    FStyle = Value;
    TWatchAppearance* a = FAppearance.get();
    // Each look starts from the defaults, so a case need not name a value that stays at its
    // default, such as the vertical gradient. Animation, numbers and the AM/PM box are not part of
    // the appearance and keep their state unless the case sets them.
    a->SetDefaults();
    // The size at the moment of the call: looks that derive lengths from it do not follow a later
    // resize.
    const int side = std::min(GetHeight(), GetWidth());
    TFont* ampm = a->GetAMPMFont();
    TFont* hour = a->GetHourFont();
    switch (Value) {
    // Of the looks this one alone also sets the animation and its factor; the others leave both as
    // they are.
    case wsClassic:
        SetPresetFont(ampm, L"MS Sans Serif", 0, {}, clNone);
        SetPresetFont(hour, L"Comic Sans MS", 10, kBold, clNone);
        a->SetHourMarkLength(8);
        a->SetHourPointer(clBlack);
        a->SetHourPointerShadow(clBtnShadow);
        a->SetMinutePointerShadow(clBtnShadow);
        a->SetHourPointerSize(5);
        a->SetMinuteMarkLength(4);
        FAnimation = true;
        FAnimationFactor = 10;
        SetShowAMPM(true);
        SetShowNumbers(true);
        break;
    // The gradient goes from pale yellow at the upper left to a darker tone at the lower right.
    // ShowAMPM is not touched, so the box stays shown or hidden as it was.
    case wsTower:
        SetPresetFont(ampm, L"MS Sans Serif", 0, {}, clNone);
        a->SetAMPMFrame(apRect);
        a->SetBorderWidth(1);
        a->SetBackgroundColor(RGB(254, 240, 177));
        a->SetBackgroundColorTo(RGB(232, 204, 91));
        a->SetBackgroundGradient(wgDiagonalForward);
        a->SetCenterPointColor(RGB(213, 43, 0));
        a->SetCenterPointSize(6);
        SetPresetFont(hour, L"Century", 0, kBold, clWindowText);
        a->SetHourPointer(clBlack);
        a->SetHourPointerShadow(clBtnShadow);
        a->SetMinutePointerShadow(clBtnShadow);
        a->SetHourPointerSize(5);
        a->SetSecondPointer(RGB(213, 43, 0));
        a->SetShape(wsRect);
        a->SetPointerStyle(psPointer);
        a->StoreAMPMColor(RGB(254, 240, 177));
        SetShowNumbers(false);
        a->SetTickMarks(tmHours);
        break;
    case wsFluorescent:
        SetPresetFont(ampm, L"MS Sans Serif", 10, {}, clWindowText);
        a->SetAMPMFrame(apRoundRect);
        a->SetBorderColor(RGB(62, 62, 255));
        a->SetBackgroundColor(clBlack);
        a->SetBackgroundColorTo(clBlack);
        a->SetCenterPointColor(RGB(62, 62, 255));
        a->SetCenterPointBorderColor(clBlack);
        a->SetCenterPointOuterBorderColor(clBlack);
        a->SetCenterPointSize(20);
        SetPresetFont(hour, L"MS Sans Serif", 8, {}, clWindowText);
        a->SetHourColor(RGB(62, 62, 255));
        a->SetMinuteColor(RGB(62, 62, 255));
        a->SetHourMarkLength(10);
        a->SetHourPointer(RGB(62, 62, 255));
        a->SetMinutePointer(RGB(62, 62, 255));
        a->SetHourPointerShadow(clBtnShadow);
        a->SetMinutePointerShadow(clBtnShadow);
        a->SetHourPointerSize(2);
        a->SetMinutePointerSize(2);
        a->SetShape(wsRoundRect);
        a->SetHourMarkWidth(2);
        a->SetHourMarkStyle(hmsQuartDblLine);
        a->SetTickMarks(tmHours);
        SetShowAMPM(false);
        SetShowNumbers(false);
        break;
    case wsEmerald:
        SetPresetFont(ampm, L"MS Sans Serif", 0, {}, RGB(0, 0, 160));
        a->SetAMPMFrame(apRoundRect);
        a->SetBorderColor(RGB(0, 232, 58));
        a->SetBackgroundColor(RGB(0, 232, 58));
        a->SetBackgroundColorTo(clBlack);
        a->SetBackgroundGradient(wgDiagonalForward);
        a->SetCenterPointBorderColor(RGB(0, 255, 64));
        a->SetCenterPointColor(RGB(0, 225, 56));
        a->SetCenterPointSize(16);
        SetPresetFont(hour, L"MS Sans Serif", 0, {}, RGB(0, 232, 58));
        a->SetHourPointer(RGB(0, 255, 64));
        a->SetMinutePointer(RGB(0, 255, 64));
        a->SetHourPointerShadow(clBtnShadow);
        a->SetMinutePointerShadow(clBtnShadow);
        a->SetHourPointerSize(5);
        a->SetShape(wsRect);
        a->SetPointerStyle(psPointer);
        a->StoreAMPMColor(clNone);
        a->SetCenterPointOuterBorderColor(clBlack);
        a->SetHourMarkStyle(hmsQuartDblLine);
        a->SetHourColor(RGB(0, 232, 58));
        a->SetSecondPointer(clYellow);
        a->SetTickMarks(tmHours);
        SetShowNumbers(false);
        SetShowAMPM(false);
        break;
    // With both box colours clNone the AM or PM stands on the face without a frame, and SetAM
    // skips the roll, having no colour to fill its strip with.
    case wsBlueStar:
        SetPresetFont(ampm, L"MS Sans Serif", 10, {}, RGB(0, 0, 160));
        a->StoreAMPMBorderColor(clNone);
        a->SetAMPMFrame(apRoundRect);
        a->SetBorderColor(RGB(213, 213, 255));
        a->SetBackgroundColor(RGB(213, 213, 255));
        a->SetBackgroundColorTo(RGB(0, 0, 160));
        a->SetBackgroundGradient(wgRadial);
        SetPresetFont(hour, L"MS Sans Serif", 8, {}, RGB(213, 213, 255));
        a->SetHourPointer(RGB(0, 0, 160));
        a->SetMinutePointer(RGB(0, 0, 160));
        a->SetHourPointerShadow(clBtnShadow);
        a->SetMinutePointerShadow(clBtnShadow);
        a->SetHourPointerSize(5);
        a->SetShape(wsRoundRect);
        a->SetPointerStyle(psPointer);
        a->StoreAMPMColor(clNone);
        SetShowAMPM(true);
        SetShowNumbers(true);
        break;
    // tmQuartHours with the double style leaves eight lines in all, two at each quarter. The
    // centre point keeps the default black and carries two rings, a black one outside and a pink
    // one of diameter 16.
    case wsFuchsia:
        SetPresetFont(ampm, L"MS Sans Serif", 10, {}, clWindowText);
        a->SetAMPMFrame(apRoundRect);
        a->SetBorderColor(RGB(255, 208, 255));
        a->SetBackgroundColor(clBlack);
        a->SetBackgroundColorTo(clBlack);
        a->SetCenterPointBorderColor(RGB(221, 104, 221));
        a->SetCenterPointSize(20);
        SetPresetFont(hour, L"MS Sans Serif", 8, {}, clWindowText);
        a->SetHourColor(RGB(255, 208, 255));
        a->SetMinuteColor(RGB(255, 208, 255));
        a->SetHourPointer(RGB(255, 208, 255));
        a->SetMinutePointer(RGB(255, 208, 255));
        a->SetHourMarkLength(10);
        a->SetHourPointerShadow(clBtnShadow);
        a->SetMinutePointerShadow(clBtnShadow);
        a->SetHourPointerSize(2);
        a->SetMinutePointerSize(2);
        a->SetShape(wsRect);
        a->SetCenterPointOuterBorderColor(clBlack);
        a->SetHourMarkWidth(2);
        a->SetHourMarkStyle(hmsQuartDblLine);
        a->SetSecondPointer(RGB(221, 104, 221));
        a->SetTickMarks(tmQuartHours);
        SetShowAMPM(false);
        SetShowNumbers(false);
        break;
    // A second colour of clNone makes the face one flat dark grey. The minute marks are 4 pixels
    // long, while the hour marks keep the default length of 0, which stands for a tenth of the
    // inner radius.
    case wsBlack:
        SetPresetFont(ampm, L"MS Sans Serif", 0, {}, clNone);
        a->SetBackgroundColor(RGB(32, 32, 32));
        a->SetBackgroundColorTo(clNone);
        a->SetBorderColor(clBlack);
        a->SetCenterPointBorderColor(clWhite);
        a->SetCenterPointOuterBorderColor(clWhite);
        a->SetCenterPointColor(clWhite);
        a->SetHourColor(RGB(88, 88, 88));
        a->SetMinuteColor(RGB(88, 88, 88));
        SetPresetFont(hour, L"Century Gothic", 11, hour->GetStyle(), clWhite);
        a->SetHourPointer(clWhite);
        a->SetMinutePointer(clWhite);
        a->SetHourPointerShadow(clBtnShadow);
        a->SetMinutePointerShadow(clBtnShadow);
        a->SetHourPointerSize(5);
        a->SetMinuteMarkLength(4);
        SetShowAMPM(false);
        SetShowNumbers(true);
        break;
    // The border of 8 moves the start of the marks 4 pixels inwards. Only 12, 3, 6 and 9 are
    // written, as tmQuartHours also thins out the numbers.
    case wsBlackWhite:
        a->SetBackgroundColor(clWhite);
        a->SetBackgroundColorTo(clNone);
        a->SetBorderColor(clBlack);
        a->SetBorderWidth(8);
        a->SetCenterPointBorderColor(clBlack);
        a->SetCenterPointOuterBorderColor(clBlack);
        a->SetCenterPointColor(clBlack);
        a->SetCenterPointSize(8);
        a->SetHourColor(RGB(88, 88, 88));
        SetPresetFont(hour, L"Century Gothic", 14, kBold, clBlack);
        a->SetHourPointer(clBlack);
        a->SetMinutePointer(clBlack);
        a->SetHourPointerShadow(clBtnShadow);
        a->SetMinutePointerShadow(clBtnShadow);
        a->SetHourPointerSize(5);
        a->SetMinuteMarkLength(4);
        a->SetSecondPointer(clMaroon);
        a->SetPointerStyle(psPointer);
        a->SetTickMarks(tmQuartHours);
        SetShowAMPM(false);
        SetShowNumbers(true);
        break;
    // clNone for both shadows makes DrawHands leave them out.
    case wsGray:
        SetPresetFont(ampm, L"MS Sans Serif", 10, ampm->GetStyle(), clNone);
        a->SetBackgroundColor(RGB(209, 209, 209));
        a->SetBackgroundColorTo(RGB(108, 108, 108));
        a->SetBackgroundGradient(wgRadial);
        a->SetBorderColor(RGB(69, 69, 69));
        a->SetCenterPointBorderColor(RGB(69, 69, 69));
        a->SetCenterPointColor(clBlack);
        a->SetCenterPointOuterBorderColor(clNone);
        a->SetHourColor(clBlack);
        SetPresetFont(hour, L"Comic Sans MS", 8, {}, clNone);
        a->SetHourPointer(RGB(78, 78, 78));
        a->SetMinutePointer(RGB(78, 78, 78));
        a->SetHourPointerShadow(clNone);
        a->SetMinutePointerShadow(clNone);
        a->SetHourPointerSize(1);
        a->SetMinutePointerSize(1);
        a->SetMinuteColor(clGray);
        a->SetSecondPointer(clRed);
        SetShowAMPM(true);
        SetShowNumbers(true);
        break;
    case wsSuperNova:
        a->SetBackgroundColorTo(RGB(211, 211, 209));
        a->SetBorderColor(clNone);
        a->SetCenterPointOuterBorderColor(clBlack);
        a->SetCenterPointSize(10);
        // The marks are bytes: a large clock gets the longest mark there is,
        // not the computed length modulo 256.
        a->SetHourMarkLength(ClampByte(RoundEven(side / 4.5)));
        a->SetHourPointer(clBlack);
        a->SetHourPointerShadow(clBtnShadow);
        a->SetMinuteColor(clGray);
        a->SetMinuteMarkLength(ClampByte(side / 3));
        a->SetMinutePointer(clBlack);
        SetShowAMPM(false);
        SetShowNumbers(false);
        break;
    case wsSports:
        a->SetBackgroundColor(clBlack);
        a->SetBackgroundColorTo(clNone);
        a->SetBorderColor(clBlack);
        a->SetBorderWidth(1);
        a->SetCenterPointBorderColor(clBlue);
        a->SetCenterPointOuterBorderColor(clBlack);
        a->SetCenterPointColor(RGB(25, 25, 25));
        // At a side of 180 the centre point is a disc of 50, with an outer ring 10 wide and an
        // inner one of diameter 40 and width 5.
        a->SetCenterPointSize(ClampByte(RoundEven(side / 3.6)));
        a->SetHourColor(RGB(177, 176, 171));
        SetPresetFont(hour, L"Times New Roman", 9, hour->GetStyle(), RGB(121, 121, 121));
        a->SetHourPointer(clRed);
        a->SetHourPointerShadow(clNone);
        a->SetHourPointerSize(2);
        a->SetMinuteColor(clGray);
        a->SetMinutePointer(clYellow);
        a->SetMinutePointerSize(2);
        a->SetMinutePointerShadow(clNone);
        a->SetMinuteMarkLength(1);
        a->SetSecondPointer(RGB(254, 139, 24));
        a->SetTickMarks(tmQuartHours);
        SetShowAMPM(false);
        SetShowNumbers(true);
        break;
    // White at the top fades to grey at the bottom through the default vertical gradient. The
    // centre point of 6 is small enough for both rings to be 1 pixel wide, the inner one with
    // diameter 5.
    case wsSmooth:
        a->SetBackgroundColor(clWhite);
        a->SetBackgroundColorTo(RGB(177, 176, 171));
        a->SetBorderColor(RGB(88, 88, 88));
        a->SetBorderWidth(1);
        a->SetCenterPointBorderColor(clBlack);
        a->SetCenterPointOuterBorderColor(RGB(74, 74, 74));
        a->SetCenterPointColor(clWhite);
        a->SetCenterPointSize(6);
        a->SetHourColor(RGB(177, 176, 171));
        SetPresetFont(hour, L"Times New Roman", 9, hour->GetStyle(), RGB(121, 121, 121));
        a->SetHourPointer(RGB(74, 74, 74));
        a->SetMinutePointer(RGB(74, 74, 74));
        a->SetHourPointerShadow(RGB(178, 178, 178));
        a->SetMinutePointerShadow(RGB(178, 178, 178));
        a->SetHourPointerSize(2);
        a->SetMinutePointerSize(2);
        a->SetMinuteColor(clGray);
        a->SetMinuteMarkLength(1);
        a->SetSecondPointer(RGB(74, 74, 74));
        a->SetTickMarks(tmQuartHours);
        SetShowAMPM(false);
        SetShowNumbers(true);
        break;
    }
    // SetDefaults writes the plain fields without an event, so a paint is asked for here, once the
    // whole look is in place.
    Invalidate();
}

namespace {

// One row per component style. The rows are filled by position and all members but the first have
// the same type, so two swapped colours would still compile; a change of the order here must be
// carried through each row of the table.
struct TWatchStyleColors {
    TPackStyle Style;
    TColor Background, BackgroundTo, Border, AMPM, AMPMBorder, CenterPoint, CenterPointBorder, Marks, Hands,
        Shadows, Second;
};

constexpr TColor kGray = RGB(128, 128, 128);

// System colours such as clBtnFace stay unresolved here and become real colours when painted, so
// those rows follow the colours of the system. Only tsWindowsVista and tsWindows7 have two
// different face colours and so show a gradient; the other rows give a plain face.
const TWatchStyleColors kWatchStyleColors[] = {
    {tsOffice2003Blue, RGB(175, 210, 255), RGB(175, 210, 255), RGB(89, 135, 214), RGB(89, 135, 214),
     RGB(0, 45, 150), RGB(89, 135, 214), RGB(89, 135, 214), RGB(89, 135, 214), RGB(89, 135, 214), clWhite,
     clWhite},
    {tsOffice2003Silver, RGB(216, 216, 230), RGB(216, 216, 230), RGB(165, 164, 189), RGB(165, 164, 189),
     RGB(0, 45, 150), RGB(165, 164, 189), RGB(165, 164, 189), RGB(165, 164, 189), RGB(165, 164, 189), clWhite,
     clWhite},
    {tsOffice2003Olive, RGB(225, 234, 185), RGB(225, 234, 185), RGB(175, 192, 130), RGB(175, 192, 130),
     RGB(0, 45, 150), RGB(175, 192, 130), RGB(175, 192, 130), RGB(175, 192, 130), RGB(175, 192, 130), clWhite,
     clWhite},
    {tsOffice2003Classic, RGB(242, 242, 242), RGB(242, 242, 242), kGray, kGray, RGB(0, 45, 150), kGray, kGray, kGray,
     kGray, clWhite, kGray},
    {tsOffice2007Luna, RGB(227, 239, 255), RGB(227, 239, 255), RGB(208, 222, 240), RGB(208, 222, 240),
     RGB(208, 222, 240), RGB(227, 239, 255), RGB(227, 239, 255), RGB(8, 55, 114), RGB(8, 55, 114), clWhite,
     RGB(8, 55, 114)},
    {tsOffice2007Obsidian, RGB(76, 83, 92), RGB(76, 83, 92), RGB(240, 241, 242), RGB(76, 83, 92),
     RGB(240, 241, 242), RGB(227, 239, 255), RGB(227, 239, 255), RGB(240, 241, 242), RGB(240, 241, 242), clWhite,
     RGB(240, 241, 242)},
    {tsWindowsXP, clBtnFace, clBtnFace, clBlack, clBtnFace, clBlack, clBlack, clBlack, clBlack, clBlack, clWhite,
     clBlack},
    {tsWhidbey, RGB(250, 249, 245), RGB(250, 249, 245), RGB(152, 152, 126), RGB(250, 249, 245), RGB(152, 152, 126),
     RGB(152, 152, 126), RGB(152, 152, 126), RGB(152, 152, 126), RGB(152, 152, 126), clWhite, RGB(152, 152, 126)},
    {tsOffice2007Silver, RGB(241, 244, 248), RGB(241, 244, 248), RGB(219, 224, 232), RGB(241, 244, 248),
     RGB(219, 224, 232), RGB(111, 112, 116), RGB(219, 224, 232), RGB(111, 112, 116), RGB(111, 112, 116), clWhite,
     RGB(111, 112, 116)},
    {tsWindowsVista, RGB(249, 253, 255), RGB(240, 250, 255), RGB(154, 223, 254), RGB(249, 253, 255),
     RGB(154, 223, 254), RGB(154, 223, 254), RGB(154, 223, 254), RGB(154, 223, 254), RGB(154, 223, 254), clWhite,
     RGB(154, 223, 254)},
    {tsWindows7, RGB(250, 251, 253), RGB(235, 243, 253), RGB(184, 214, 251), RGB(250, 251, 253), RGB(184, 214, 251),
     RGB(184, 214, 251), RGB(184, 214, 251), RGB(184, 214, 251), RGB(184, 214, 251), clWhite, RGB(184, 214, 251)},
    {tsTerminal, clBtnFace, clBtnFace, kGray, clBtnFace, kGray, kGray, kGray, kGray, kGray, clWhite, kGray},
    {tsOffice2010Blue, RGB(239, 246, 253), RGB(239, 246, 253), RGB(159, 178, 199), RGB(199, 218, 240),
     RGB(159, 178, 199), RGB(159, 178, 199), RGB(159, 178, 199), RGB(159, 178, 199), RGB(159, 178, 199), clWhite,
     RGB(159, 178, 199)},
    {tsOffice2010Silver, clWhite, clWhite, RGB(200, 205, 210), RGB(224, 229, 237), RGB(200, 205, 210),
     RGB(200, 205, 210), RGB(200, 205, 210), RGB(200, 205, 210), RGB(200, 205, 210), clSilver, RGB(200, 205, 210)},
    {tsOffice2010Black, RGB(191, 191, 191), RGB(191, 191, 191), RGB(109, 109, 109), RGB(145, 145, 145),
     RGB(109, 109, 109), RGB(109, 109, 109), RGB(109, 109, 109), RGB(109, 109, 109), RGB(109, 109, 109), clWhite,
     RGB(109, 109, 109)},
};

} // namespace

void ApplyWatchComponentStyle(TWatchAppearance* a, TPackStyle AStyle)
{
    if (!a)
        return;
    // These three hold for any style, also one with no row in the table, which then keeps its
    // other colours.
    a->SetCenterPointOuterBorderColor(clBlack);
    a->GetHourFont()->SetColor(clBlack);
    a->GetAMPMFont()->SetColor(clBlack);
    for (const TWatchStyleColors& row : kWatchStyleColors) {
        if (row.Style != AStyle)
            continue;
        a->SetBackgroundColor(row.Background);
        a->SetBackgroundColorTo(row.BackgroundTo);
        a->SetBorderColor(row.Border);
        a->StoreAMPMColor(row.AMPM);
        a->StoreAMPMBorderColor(row.AMPMBorder);
        a->SetCenterPointColor(row.CenterPoint);
        a->SetCenterPointBorderColor(row.CenterPointBorder);
        // Marks fills both the hour and the minute colour, and Hands and Shadows serve both hands
        // likewise; only the second hand has a column of its own.
        a->SetHourColor(row.Marks);
        a->SetMinuteColor(row.Marks);
        a->SetHourPointer(row.Hands);
        a->SetMinutePointer(row.Hands);
        a->SetHourPointerShadow(row.Shadows);
        a->SetMinutePointerShadow(row.Shadows);
        a->SetSecondPointer(row.Second);
        // The one style with light text: the black set above would hardly show on its dark face.
        if (AStyle == tsOffice2007Obsidian) {
            a->GetAMPMFont()->SetColor(RGB(240, 241, 242));
            a->GetHourFont()->SetColor(RGB(240, 241, 242));
        }
        break;
    }
}

void TAdvWatch::SetComponentStyle(TPackStyle AStyle)
{
    // Recolours whatever SetStyle has set; shape, sizes and marks stay. FStyle is not changed, so
    // setting the same look again returns early and does not bring its colours back.
    ApplyWatchComponentStyle(FAppearance.get(), AStyle);
    Invalidate();
}
