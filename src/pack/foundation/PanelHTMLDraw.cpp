// The panel variant's entry, and the banded gradient its backgrounds use.
#include "PanelHTML.h"

#include "GridHTMLEngine.h"
#include "ScopeExit.h"
#include "SysUtils.h"
#include <algorithm>

using namespace gridhtml;

// Draws panel markup by handing it to the grid variant's engine, and paints gradients as a row of
// plain rectangles. The panel entry saves the canvas's brush, clears result parameters, packs its
// arguments into one call record with the panel options set, and returns what the engine's run
// returns. The gradient routine keeps no state of its own and does not put back the pen and brush
// it changes, so its callers must expect both to differ afterwards.
bool PanelHTMLDraw(TCanvas* Canvas, const String& Text, const TRect& Rect, TCustomImageList* Images,
                   int HitX, int HitY, int FocusLink, int HoverLink, int ShadowOffset,
                   bool CheckHotSpot, bool CheckHeight, bool Print, bool Selected, bool Blink,
                   bool HoverStyle, bool WordWrap, double ResFactor, TColor URLColor,
                   TColor HoverColor, TColor HoverFontColor, TColor ShadowColor, String& AnchorVal,
                   String& StripVal, String& FocusAnchor, int& XSize, int& YSize, int& HyperLinks,
                   int& MouseLink, TRect& HoverRect, THTMLPictureCache* PictureCache,
                   TPictureContainer* PictureContainer, int LineSpacing, TBiDiMode BiDiMode)
{
    TBrush* brush = Canvas->GetBrush();
    // Colour and style are read before the style is changed below; read later, the caller's style
    // would be lost.
    const TColor brushColor = brush->GetColor();
    const TBrushStyle brushStyle = brush->GetStyle();
    brush->SetStyle(bsClear);

    StripVal.clear();
    FocusAnchor.clear();
    XSize = YSize = HyperLinks = 0;
    MouseLink = -1;

    // No form controls: their outputs go nowhere. The anchor's TITLE goes to
    // FocusAnchor, the panel's only text output besides the HREF.
    TRect controlRect;
    String controlID, controlValue, controlType;
    // The values are matched to the record's members by position, so a member added or moved there
    // must be matched here.
    TDrawCall call{Canvas, Text, Rect, Images, HitX, HitY, FocusLink, HoverLink, ShadowOffset,
                   CheckHotSpot, CheckHeight, Print, Selected, Blink, HoverStyle, WordWrap, false,
                   String(), ResFactor, URLColor, HoverColor, HoverFontColor, ShadowColor,
                   PictureCache, PictureContainer, nullptr, BiDiMode,
                   AnchorVal, StripVal, FocusAnchor, FocusAnchor, XSize, YSize, HyperLinks,
                   MouseLink, HoverRect, controlRect, controlID, controlValue, controlType};
    call.Panel = true;
    call.LineSpacing = LineSpacing;

    // The engine styles a copy of the canvas font and gives back the DC's text colours.
    const TScopeExit restore([&] {
        Canvas->GetBrush()->SetColor(brushColor);
        Canvas->GetBrush()->SetStyle(brushStyle);
    });

    // Declared after the restorer, so the engine is destroyed first and the brush is put back
    // last, also when the run throws.
    TEngine engine(call);
    return engine.Run();
}

void GradientFillRect(TCanvas* Canvas, TColor FromColor, TColor ToColor, bool Horizontal,
                      const TRect& Rect, int Steps, TColor BorderColor)
{
    Steps = std::max(Steps, 1);
    // System colours are resolved to plain RGB first, as the channels are split from the value
    // below.
    const COLORREF from = ColorToRGB(FromColor);
    const COLORREF to = ColorToRGB(ToColor);
    const double band =
        static_cast<double>(Horizontal ? Rect.right - Rect.left : Rect.bottom - Rect.top) / Steps;
    // Blends one channel for band i. From 200 to 100 in 4 steps, band 1 gets 200 + 1 * -100 / 4 =
    // 175, and the last band, 3, gets 125: the end colour itself is not reached.
    auto channel = [Steps](int a, int b, int i) {
        return static_cast<int>(Round(a + static_cast<double>(i) * (b - a) / Steps));
    };
    TPen* pen = Canvas->GetPen();
    TBrush* brush = Canvas->GetBrush();
    pen->SetWidth(1); // a wider pen would spill out of the rectangle
    brush->SetStyle(bsSolid);
    for (int i = 0; i < Steps; ++i) {
        const TColor color = static_cast<TColor>(RGB(channel(GetRValue(from), GetRValue(to), i),
                                                     channel(GetGValue(from), GetGValue(to), i),
                                                     channel(GetBValue(from), GetBValue(to), i)));
        // Rectangle outlines with the pen, so the pen takes the band's colour too; otherwise each
        // band would show a frame.
        pen->SetColor(color);
        brush->SetColor(color);
        // Each band reaches one pixel past its share, so that rounding leaves no gap.
        if (Horizontal) {
            const int x0 = Rect.left + static_cast<int>(Round(i * band));
            // For a width of 100 in 3 steps, band 1 runs from 33 to 67 and band 2 from 67 to 100,
            // where the minimum cuts off 101.
            Canvas->Rectangle(x0, Rect.top, std::min<int>(Rect.right, x0 + static_cast<int>(band) + 1), Rect.bottom);
        } else {
            const int y0 = Rect.top + static_cast<int>(Round(i * band));
            Canvas->Rectangle(Rect.left, y0, Rect.right, std::min<int>(Rect.bottom, y0 + static_cast<int>(band) + 1));
        }
    }
    if (BorderColor != clNone) {
        // A clear brush leaves the bands visible inside the outline.
        brush->SetStyle(bsClear);
        pen->SetColor(BorderColor);
        Canvas->Rectangle(Rect);
    }
}
