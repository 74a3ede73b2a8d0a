// Colours, screen resolution, fonts, pens, brushes and the graphic base.
#include "Graphics.h"
#include "PixelLimit.h"
#include "PaintedText.h"
#include <algorithm>
#include <cstring>
#include <cwchar>
#include <iterator>
#include <unordered_map>
#include <typeindex>

namespace {

// Translates between colour values and names through constant tables, and turns font, pen and
// brush descriptions into GDI handles on demand. A setter stores a value, marks the handle stale
// and fires OnChange; the next GetHandle builds a full description and lets TakeHandle keep the
// current handle, swap in the spare or make a new one. The font colour and pen mode lie outside
// the handles, so their setters fire the event without marking anything stale. The graphic base
// builds file, comparison and bitmap conversion services on the virtual stream and draw methods of
// its subclasses. A registry keyed by runtime type maps graphics to their class values.
struct TColorName {
    TColor Color;
    const wchar_t* Name;
};

// The first entry of a colour wins when colours share a value (clGray, clDkGray).
constexpr TColorName ColorNames[] = {
    {clBlack, L"clBlack"}, {clMaroon, L"clMaroon"}, {clGreen, L"clGreen"},
    {clOlive, L"clOlive"}, {clNavy, L"clNavy"}, {clPurple, L"clPurple"},
    {clTeal, L"clTeal"}, {clGray, L"clGray"}, {clSilver, L"clSilver"},
    {clRed, L"clRed"}, {clLime, L"clLime"}, {clYellow, L"clYellow"},
    {clBlue, L"clBlue"}, {clFuchsia, L"clFuchsia"}, {clAqua, L"clAqua"},
    {clWhite, L"clWhite"}, {clMoneyGreen, L"clMoneyGreen"}, {clSkyBlue, L"clSkyBlue"},
    {clCream, L"clCream"}, {clMedGray, L"clMedGray"}, {clLtGray, L"clLtGray"},
    {clDkGray, L"clDkGray"},
    {clActiveBorder, L"clActiveBorder"}, {clActiveCaption, L"clActiveCaption"},
    {clAppWorkSpace, L"clAppWorkSpace"}, {clBackground, L"clBackground"},
    {clBtnFace, L"clBtnFace"}, {clBtnHighlight, L"clBtnHighlight"},
    {clBtnShadow, L"clBtnShadow"}, {clBtnText, L"clBtnText"},
    {clCaptionText, L"clCaptionText"}, {clDefault, L"clDefault"},
    {clGradientActiveCaption, L"clGradientActiveCaption"},
    {clGradientInactiveCaption, L"clGradientInactiveCaption"},
    {clGrayText, L"clGrayText"}, {clHighlight, L"clHighlight"},
    {clHighlightText, L"clHighlightText"}, {clHotLight, L"clHotLight"},
    {clInactiveBorder, L"clInactiveBorder"}, {clInactiveCaption, L"clInactiveCaption"},
    {clInactiveCaptionText, L"clInactiveCaptionText"}, {clInfoBk, L"clInfoBk"},
    {clInfoText, L"clInfoText"}, {clMenu, L"clMenu"}, {clMenuBar, L"clMenuBar"},
    {clMenuHighlight, L"clMenuHighlight"}, {clMenuText, L"clMenuText"},
    {clNone, L"clNone"}, {clScrollBar, L"clScrollBar"}, {cl3DDkShadow, L"cl3DDkShadow"},
    {cl3DLight, L"cl3DLight"}, {clWindow, L"clWindow"}, {clWindowFrame, L"clWindowFrame"},
    {clWindowText, L"clWindowText"},
};

// In alphabetical order, so that of two names for one colour (Aqua and
// Cyan, Fuchsia and Magenta) the first is written.
constexpr TColorName WebColorNames[] = {
    {clWebAliceBlue, L"clWebAliceBlue"},
    {clWebAntiqueWhite, L"clWebAntiqueWhite"},
    {clWebAqua, L"clWebAqua"},
    {clWebAquamarine, L"clWebAquamarine"},
    {clWebAzure, L"clWebAzure"},
    {clWebBeige, L"clWebBeige"},
    {clWebBisque, L"clWebBisque"},
    {clWebBlack, L"clWebBlack"},
    {clWebBlanchedAlmond, L"clWebBlanchedAlmond"},
    {clWebBlue, L"clWebBlue"},
    {clWebBlueViolet, L"clWebBlueViolet"},
    {clWebBrown, L"clWebBrown"},
    {clWebBurlyWood, L"clWebBurlyWood"},
    {clWebCadetBlue, L"clWebCadetBlue"},
    {clWebChartreuse, L"clWebChartreuse"},
    {clWebChocolate, L"clWebChocolate"},
    {clWebCoral, L"clWebCoral"},
    {clWebCornflowerBlue, L"clWebCornflowerBlue"},
    {clWebCornsilk, L"clWebCornsilk"},
    {clWebCrimson, L"clWebCrimson"},
    {clWebCyan, L"clWebCyan"},
    {clWebDarkBlue, L"clWebDarkBlue"},
    {clWebDarkCyan, L"clWebDarkCyan"},
    {clWebDarkGoldenRod, L"clWebDarkGoldenRod"},
    {clWebDarkGray, L"clWebDarkGray"},
    {clWebDarkGreen, L"clWebDarkGreen"},
    {clWebDarkKhaki, L"clWebDarkKhaki"},
    {clWebDarkMagenta, L"clWebDarkMagenta"},
    {clWebDarkOliveGreen, L"clWebDarkOliveGreen"},
    {clWebDarkOrange, L"clWebDarkOrange"},
    {clWebDarkOrchid, L"clWebDarkOrchid"},
    {clWebDarkRed, L"clWebDarkRed"},
    {clWebDarkSalmon, L"clWebDarkSalmon"},
    {clWebDarkSeaGreen, L"clWebDarkSeaGreen"},
    {clWebDarkSlateBlue, L"clWebDarkSlateBlue"},
    {clWebDarkSlateGray, L"clWebDarkSlateGray"},
    {clWebDarkTurquoise, L"clWebDarkTurquoise"},
    {clWebDarkViolet, L"clWebDarkViolet"},
    {clWebDeepPink, L"clWebDeepPink"},
    {clWebDeepSkyBlue, L"clWebDeepSkyBlue"},
    {clWebDimGray, L"clWebDimGray"},
    {clWebDodgerBlue, L"clWebDodgerBlue"},
    {clWebFireBrick, L"clWebFireBrick"},
    {clWebFloralWhite, L"clWebFloralWhite"},
    {clWebForestGreen, L"clWebForestGreen"},
    {clWebFuchsia, L"clWebFuchsia"},
    {clWebGainsboro, L"clWebGainsboro"},
    {clWebGhostWhite, L"clWebGhostWhite"},
    {clWebGold, L"clWebGold"},
    {clWebGoldenRod, L"clWebGoldenRod"},
    {clWebGray, L"clWebGray"},
    {clWebGreen, L"clWebGreen"},
    {clWebGreenYellow, L"clWebGreenYellow"},
    {clWebHoneyDew, L"clWebHoneyDew"},
    {clWebHotPink, L"clWebHotPink"},
    {clWebIndianRed, L"clWebIndianRed"},
    {clWebIndigo, L"clWebIndigo"},
    {clWebIvory, L"clWebIvory"},
    {clWebKhaki, L"clWebKhaki"},
    {clWebLavender, L"clWebLavender"},
    {clWebLavenderBlush, L"clWebLavenderBlush"},
    {clWebLawnGreen, L"clWebLawnGreen"},
    {clWebLemonChiffon, L"clWebLemonChiffon"},
    {clWebLightBlue, L"clWebLightBlue"},
    {clWebLightCoral, L"clWebLightCoral"},
    {clWebLightCyan, L"clWebLightCyan"},
    {clWebLightGoldenRodYellow, L"clWebLightGoldenRodYellow"},
    {clWebLightGray, L"clWebLightGray"},
    {clWebLightGreen, L"clWebLightGreen"},
    {clWebLightPink, L"clWebLightPink"},
    {clWebLightSalmon, L"clWebLightSalmon"},
    {clWebLightSeaGreen, L"clWebLightSeaGreen"},
    {clWebLightSkyBlue, L"clWebLightSkyBlue"},
    {clWebLightSlateGray, L"clWebLightSlateGray"},
    {clWebLightSteelBlue, L"clWebLightSteelBlue"},
    {clWebLightYellow, L"clWebLightYellow"},
    {clWebLime, L"clWebLime"},
    {clWebLimeGreen, L"clWebLimeGreen"},
    {clWebLinen, L"clWebLinen"},
    {clWebMagenta, L"clWebMagenta"},
    {clWebMaroon, L"clWebMaroon"},
    {clWebMediumAquamarine, L"clWebMediumAquamarine"},
    {clWebMediumBlue, L"clWebMediumBlue"},
    {clWebMediumOrchid, L"clWebMediumOrchid"},
    {clWebMediumPurple, L"clWebMediumPurple"},
    {clWebMediumSeaGreen, L"clWebMediumSeaGreen"},
    {clWebMediumSlateBlue, L"clWebMediumSlateBlue"},
    {clWebMediumSpringGreen, L"clWebMediumSpringGreen"},
    {clWebMediumTurquoise, L"clWebMediumTurquoise"},
    {clWebMediumVioletRed, L"clWebMediumVioletRed"},
    {clWebMidnightBlue, L"clWebMidnightBlue"},
    {clWebMintCream, L"clWebMintCream"},
    {clWebMistyRose, L"clWebMistyRose"},
    {clWebMoccasin, L"clWebMoccasin"},
    {clWebNavajoWhite, L"clWebNavajoWhite"},
    {clWebNavy, L"clWebNavy"},
    {clWebOldLace, L"clWebOldLace"},
    {clWebOlive, L"clWebOlive"},
    {clWebOliveDrab, L"clWebOliveDrab"},
    {clWebOrange, L"clWebOrange"},
    {clWebOrangeRed, L"clWebOrangeRed"},
    {clWebOrchid, L"clWebOrchid"},
    {clWebPaleGoldenRod, L"clWebPaleGoldenRod"},
    {clWebPaleGreen, L"clWebPaleGreen"},
    {clWebPaleTurquoise, L"clWebPaleTurquoise"},
    {clWebPaleVioletRed, L"clWebPaleVioletRed"},
    {clWebPapayaWhip, L"clWebPapayaWhip"},
    {clWebPeachPuff, L"clWebPeachPuff"},
    {clWebPeru, L"clWebPeru"},
    {clWebPink, L"clWebPink"},
    {clWebPlum, L"clWebPlum"},
    {clWebPowderBlue, L"clWebPowderBlue"},
    {clWebPurple, L"clWebPurple"},
    {clWebRed, L"clWebRed"},
    {clWebRosyBrown, L"clWebRosyBrown"},
    {clWebRoyalBlue, L"clWebRoyalBlue"},
    {clWebSaddleBrown, L"clWebSaddleBrown"},
    {clWebSalmon, L"clWebSalmon"},
    {clWebSandyBrown, L"clWebSandyBrown"},
    {clWebSeaGreen, L"clWebSeaGreen"},
    {clWebSeaShell, L"clWebSeaShell"},
    {clWebSienna, L"clWebSienna"},
    {clWebSilver, L"clWebSilver"},
    {clWebSkyBlue, L"clWebSkyBlue"},
    {clWebSlateBlue, L"clWebSlateBlue"},
    {clWebSlateGray, L"clWebSlateGray"},
    {clWebSnow, L"clWebSnow"},
    {clWebSpringGreen, L"clWebSpringGreen"},
    {clWebSteelBlue, L"clWebSteelBlue"},
    {clWebTan, L"clWebTan"},
    {clWebTeal, L"clWebTeal"},
    {clWebThistle, L"clWebThistle"},
    {clWebTomato, L"clWebTomato"},
    {clWebTurquoise, L"clWebTurquoise"},
    {clWebViolet, L"clWebViolet"},
    {clWebWheat, L"clWebWheat"},
    {clWebWhite, L"clWebWhite"},
    {clWebWhiteSmoke, L"clWebWhiteSmoke"},
    {clWebYellow, L"clWebYellow"},
    {clWebYellowGreen, L"clWebYellowGreen"},
};

// The platform's codes of the font and pen settings, by the settings' order.
constexpr BYTE FontQualities[] = {DEFAULT_QUALITY, DRAFT_QUALITY, PROOF_QUALITY, NONANTIALIASED_QUALITY,
                                  ANTIALIASED_QUALITY, CLEARTYPE_QUALITY, CLEARTYPE_NATURAL_QUALITY};
// Indexed by TFontPitch, whose order differs from the numeric order of the platform codes, so
// neither can be cast to the other: FIXED_PITCH is 1 but fpFixed is 2.
constexpr BYTE FontPitches[] = {DEFAULT_PITCH, VARIABLE_PITCH, FIXED_PITCH};
// psUserStyle has no pattern of its own here and draws solid.
constexpr UINT PenStyles[] = {PS_SOLID, PS_DASH, PS_DOT, PS_DASHDOT, PS_DASHDOTDOT,
                              PS_NULL, PS_INSIDEFRAME, PS_SOLID, PS_ALTERNATE};

// The setting whose code is Code (the first one), or Fallback.
template <class E, class C, size_t N>
E SettingOf(const C (&codes)[N], unsigned code, E fallback)
{
    // The index in the table is the enum value, so a table must follow its enum's order exactly.
    // PenStyles holds PS_SOLID twice, at 0 and 7, and the forward search makes that code read back
    // as psSolid, not psUserStyle.
    for (size_t i = 0; i < N; ++i)
        if (codes[i] == code)
            return static_cast<E>(i);
    return fallback;
}

// Zero means no override; SetScreenPixelsPerInch keeps it from going negative.
int screenPpiOverride = 0;

} // namespace

COLORREF ColorToRGB(TColor Color)
{
    // System colours carry 0xFF in the top byte, which makes the signed value negative, and their
    // low byte is the GetSysColor index. clNone and clDefault are positive and pass through with
    // their high bits still set, so callers must handle them before asking for an RGB value.
    if (Color < 0)
        return GetSysColor(Color & 0xFF);
    return static_cast<COLORREF>(Color);
}

// Matches the exact value, so a system colour is found under its own name and never under that of
// a plain colour that happens to look the same. Ident is left as it was when the result is false.
bool ColorToIdent(TColor Color, String& Ident)
{
    for (const auto& entry : ColorNames)
        if (entry.Color == Color) {
            Ident = entry.Name;
            return true;
        }
    return false;
}

// Aliases work in this direction too: both clGray and clDkGray give 0x808080, although
// ColorToIdent writes only clGray. Color is left as it was when the name is unknown.
bool IdentToColor(const String& Ident, TColor& Color)
{
    for (const auto& entry : ColorNames)
        if (SameText(Ident, entry.Name)) {
            Color = entry.Color;
            return true;
        }
    return false;
}

String ColorToString(TColor Color)
{
    String name;
    if (ColorToIdent(Color, name))
        return name;
    wchar_t buf[16];
    // The cast to unsigned prints the bit pattern of a negative value instead of converting a
    // signed number. The text takes at most ten characters with the terminator: the dollar sign,
    // eight digits and the null. For example 0x123456 becomes "$00123456".
    std::swprintf(buf, std::size(buf), L"$%.8X", static_cast<unsigned>(Color));
    return buf;
}

TColor StringToColor(const String& S)
{
    TColor color = 0;
    if (IdentToColor(S, color))
        return color;
    // Names are tried first, so StrToInt sees only text that is no known identifier, and its
    // conversion error is the one the caller gets.
    return StrToInt(S);
}

String ColorToWebColorName(TColor Color)
{
    // The raw value is compared before any system colour is resolved. A system colour is negative
    // and so matches no entry: clWindow on a white scheme gives "#FFFFFF", not "clWebWhite".
    for (const auto& entry : WebColorNames)
        if (entry.Color == Color)
            return entry.Name;
    COLORREF rgb = ColorToRGB(Color);
    // Exactly large enough for the hash sign, six digits and the terminator. Red is the low byte
    // of a TColor but comes first in the text, so 0x0000FE is written "#FE0000".
    wchar_t buf[8];
    std::swprintf(buf, std::size(buf), L"#%.2X%.2X%.2X", GetRValue(rgb), GetGValue(rgb), GetBValue(rgb));
    return buf;
}

bool WebColorNameToColor(const String& Name, TColor& Color)
{
    // The offset of 5 skips the "clWeb" prefix, so every name in the table must start with it. The
    // "#RRGGBB" form that ColorToWebColorName may write is not accepted here.
    for (const auto& entry : WebColorNames)
        if (SameText(Name, entry.Name) || SameText(Name, entry.Name + 5)) {
            Color = entry.Color;
            return true;
        }
    return false;
}

int ScreenPixelsPerInch()
{
    // Checked on every call and ahead of the cached value, so an override takes effect at once and
    // can be removed again.
    if (screenPpiOverride > 0)
        return screenPpiOverride;
    // The screen is asked once, on the first call without an override, and the answer is kept for
    // the rest of the run. Without a DC, or with a resolution that is not positive, 96 is used, so
    // callers may divide by the result.
    static const int screenPpi = [] {
        TWindowDC screen;
        int ppi = screen.Get() ? GetDeviceCaps(screen.Get(), LOGPIXELSY) : 0;
        return ppi > 0 ? ppi : 96;
    }();
    return screenPpi;
}

// Zero and negative values both remove the override. Fonts read the resolution when they are
// constructed, so existing ones keep theirs.
void SetScreenPixelsPerInch(int ppi) { screenPpiOverride = ppi > 0 ? ppi : 0; }

// MulDiv rounds to the nearest integer: at 120 pixels per inch 3 becomes 4 (3.75) and 5 becomes 6
// (6.25).
int ScaleToScreen(int value) { return MulDiv(value, ScreenPixelsPerInch(), 96); }

// Finds how far the ink of a text reaches outside its measured width, as slanted or swashed
// letters do. The text is drawn in black on a white off-screen bitmap with a margin on both sides,
// and the margins are searched for ink. The result is relative to the text's origin, with Left at
// most 0 and Right at least Measured, so ink that stays inside never shrinks the span.
TPaintedSpan PaintedTextSpan(HFONT Font, const String& Text, UINT Flags, int Measured)
{
    // The answer when nothing sticks out, and also the fallback for empty text or when the bitmap
    // can't be made.
    const TPaintedSpan advance{0, Measured};
    if (Text.empty())
        return advance;
    TMemoryDC dc;
    const TSelectObject font(dc.Get(), Font);
    TEXTMETRICW metrics{};
    GetTextMetricsW(dc.Get(), &metrics);
    // Room for an overhang of a whole letter on either side.
    const int lead = metrics.tmMaxCharWidth;
    // With a margin of 20 and a measured width of 50 the bitmap is 90 wide, and the text's own
    // columns are 20 to 69.
    const int width = Measured + 2 * lead;
    // At least one row, because a DIB section can't have height zero, which is what the zeroed
    // metrics would give if reading them failed.
    const int height = std::max<int>(1, metrics.tmHeight);
    BITMAPINFO info{};
    // The negative height makes the rows run from the top down, and 32 bits per pixel leave no
    // padding at their ends. That is why a pixel can be addressed as y * width + x.
    info.bmiHeader = {sizeof(info.bmiHeader), width, -height, 1, 32, BI_RGB};
    void* bits = nullptr;
    const TBitmapHandle bitmap(CreateDIBSection(dc.Get(), &info, DIB_RGB_COLORS, &bits, nullptr, 0));
    if (!bitmap)
        return advance;
    // Declared after the bitmap, so its destructor runs before the bitmap's; GDI doesn't delete a
    // bitmap that is still selected into a DC.
    const TSelectObject selected(dc.Get(), bitmap.Get());
    PatBlt(dc.Get(), 0, 0, width, height, WHITENESS);
    SetTextColor(dc.Get(), RGB(0, 0, 0));
    SetBkMode(dc.Get(), TRANSPARENT);
    RECT r{lead, 0, lead + Measured, height};
    // DT_CALCRECT would measure without drawing, and wrapping or alignment would move the text
    // away from the column the search counts from. DT_NOCLIP lets the ink spill out of the
    // rectangle into the margins, which is the very thing to be found.
    DrawTextW(dc.Get(), Text.c_str(), static_cast<int>(Text.size()), &r,
              (Flags & ~(DT_CALCRECT | DT_WORDBREAK | DT_RIGHT | DT_CENTER)) | DT_SINGLELINE | DT_NOCLIP);
    // GDI may batch its drawing calls, so they must be completed before the bitmap's memory is
    // read directly.
    GdiFlush();
    const auto* pixels = static_cast<const DWORD*>(bits);
    // The mask drops the fourth byte of the pixel, which is no part of the colour. Any pixel that
    // isn't pure white counts, so the grey edges of smoothed letters are ink as well.
    const auto inked = [&](int x) {
        for (int y = 0; y < height; ++y)
            if ((pixels[y * width + x] & 0xFFFFFF) != 0xFFFFFF)
                return true;
        return false;
    };
    TPaintedSpan span = advance;
    // Searches from the outer edge inwards, so the first inked column is the farthest one. With a
    // margin of 20, ink in column 17 gives a Left of -3.
    for (int x = 0; x < lead; ++x)
        if (inked(x)) {
            span.Left = x - lead;
            break;
        }
    for (int x = width - 1; x >= lead + Measured; --x)
        if (inked(x)) {
            // Right is exclusive, hence the added 1: with a margin of 20 and a width of 50, ink in
            // column 71 gives 52, two pixels past the measured end.
            span.Right = x - lead + 1;
            break;
        }
    return span;
}

// ---------------------------------------------------------------------------
namespace {

// Makes Current the handle for Wanted: kept where it was made from Wanted,
// swapped with Spare where that was, else made anew with the old one kept
// as the spare. Descriptions are whole value-initialised structures.
template <class Handle, class Description, class Make>
void TakeHandle(Handle& Current, Description& Made, Handle& Spare, Description& SpareMade,
                const Description& Wanted, Make MakeHandle)
{
    // The bytes are compared, so unused fields and the tail of a face name count too and must be
    // zero. The test for a handle comes first because an empty Made could otherwise match, and
    // because a failed creation has to be tried again.
    if (Current && std::memcmp(&Made, &Wanted, sizeof(Wanted)) == 0)
        return;
    // With two looks in turn, A, B, A, the third request ends here: A was set aside when B was
    // made and the two just change places, so nothing is created.
    if (Spare && std::memcmp(&SpareMade, &Wanted, sizeof(Wanted)) == 0) {
        std::swap(Current, Spare);
        std::swap(Made, SpareMade);
        return;
    }
    // Only one earlier handle is kept, so a third look displaces the older of the two. The
    // description moves along with its handle; if the pairs came apart, a later comparison would
    // return the wrong object.
    Spare = std::move(Current);
    SpareMade = Made;
    Current.Reset(MakeHandle());
    Made = Wanted;
}

} // namespace

void TGraphicsObject::Changed()
{
    FireEvent(OnChange, this);
}

// ---------------------------------------------------------------------------
TFont::TFont()
    : name_(L"Tahoma"), pixelsPerInch_(ScreenPixelsPerInch())
{
    // Set in the body because height_ is declared before pixelsPerInch_, so an initialiser for it
    // would run before the resolution is known. Eight points at 96 pixels per inch are 10.67
    // pixels, stored as -11; the minus sign asks for a character height.
    height_ = -MulDiv(8, pixelsPerInch_, 72);
}

void TFont::Changed()
{
    // The old handle may still be selected into a canvas's DC; the canvas
    // lets go of it in OnChange and the next GetHandle replaces it.
    stale_ = true;
    // Fired after the flag is set, so a handler that asks for the handle already gets one for the
    // new description.
    TGraphicsObject::Changed();
}

HFONT TFont::GetHandle()
{
    // Stale means only that the description may differ. If a change was undone in the meantime,
    // TakeHandle finds the same bytes and the handle stays. The font keeps ownership of what is
    // returned, so callers must not delete it.
    if (!handle_ || stale_) {
        // A new font handle must be realised again when selected, which
        // costs more than drawing a cell's text.
        const LOGFONTW lf = GetLogFont();
        TakeHandle(handle_, made_, spare_, spareMade_, lf, [&lf] { return CreateFontIndirectW(&lf); });
        stale_ = false;
    }
    return handle_.Get();
}

LOGFONTW TFont::GetLogFont() const
{
    // Zeroing the structure does two jobs: it makes descriptions comparable byte by byte in
    // TakeHandle, and it supplies the terminator of the face name, which copy() doesn't write.
    LOGFONTW lf{};
    lf.lfHeight = height_;
    // Both angles get the same value because GDI's default graphics mode expects the baseline and
    // the characters to be turned alike.
    lf.lfEscapement = orientation_;
    lf.lfOrientation = orientation_;
    lf.lfWeight = style_.Contains(fsBold) ? FW_BOLD : FW_NORMAL;
    lf.lfItalic = style_.Contains(fsItalic);
    lf.lfUnderline = style_.Contains(fsUnderline);
    lf.lfStrikeOut = style_.Contains(fsStrikeOut);
    lf.lfCharSet = charset_;
    lf.lfOutPrecision = OUT_DEFAULT_PRECIS;
    lf.lfClipPrecision = CLIP_DEFAULT_PRECIS;
    lf.lfQuality = FontQualities[quality_];
    lf.lfPitchAndFamily = FontPitches[pitch_];
    // LOGFONT names hold 31 characters and the terminator.
    name_.copy(lf.lfFaceName, LF_FACESIZE - 1);
    return lf;
}

// Copies the description field by field and makes an own handle later. Colour and resolution are
// not in a LOGFONT and stay as they are. The handle is checked before any field is written, so a
// failure leaves the font unchanged.
void TFont::SetHandle(HFONT Value)
{
    LOGFONTW lf{};
    if (!Value || GetObjectW(Value, sizeof(lf), &lf) != sizeof(lf))
        throw EInvalidGraphic(L"Invalid font handle");
    name_ = lf.lfFaceName;
    height_ = lf.lfHeight;
    orientation_ = lf.lfEscapement;
    charset_ = lf.lfCharSet;
    style_.Clear();
    // Weights are reduced to two steps: 700 and above is bold, anything lighter is normal. A font
    // of weight 900 is therefore recreated at 700.
    if (lf.lfWeight >= FW_BOLD)
        style_.Include(fsBold);
    if (lf.lfItalic)
        style_.Include(fsItalic);
    if (lf.lfUnderline)
        style_.Include(fsUnderline);
    if (lf.lfStrikeOut)
        style_.Include(fsStrikeOut);
    // The low two bits hold the pitch and the higher ones the font family, which is dropped.
    pitch_ = SettingOf(FontPitches, lf.lfPitchAndFamily & 3u, fpDefault);
    quality_ = SettingOf(FontQualities, lf.lfQuality, fqDefault);
    Changed();
}

// Between different resolutions the height goes through whole points. A source height of -16 at 96
// pixels per inch is 12 points and becomes -24 at 144. The resolution itself is not copied.
void TFont::Assign(TPersistent* Source)
{
    // The cast also gives null for a null Source, so that case goes to the inherited method as
    // well.
    auto* src = dynamic_cast<TFont*>(Source);
    if (!src) {
        TGraphicsObject::Assign(Source);
        return;
    }
    if (src == this)
        return;
    // The same point size at this font's resolution.
    const int height =
        pixelsPerInch_ == src->pixelsPerInch_ ? src->height_ : -MulDiv(src->GetSize(), pixelsPerInch_, 72);
    // Like the setters, an assignment of the same face keeps the handle and
    // reports a change only where the colour differs: painters assign their
    // font for every cell, and a new handle must be selected anew.
    if (name_ == src->name_ && style_ == src->style_ && charset_ == src->charset_ &&
        orientation_ == src->orientation_ && pitch_ == src->pitch_ && quality_ == src->quality_ && height_ == height) {
        SetColor(src->color_);
        return;
    }
    // The fields are written directly, not through the setters, so listeners get one event for the
    // whole assignment and never see a half-copied font.
    name_ = src->name_;
    style_ = src->style_;
    color_ = src->color_;
    charset_ = src->charset_;
    orientation_ = src->orientation_;
    pitch_ = src->pitch_;
    quality_ = src->quality_;
    height_ = height;
    Changed();
}

void TFont::SetName(const TFontName& Value)
{
    // An empty name is ignored, and the font keeps its face.
    if (!Value.empty() && StoreChanged(name_, Value))
        Changed();
}

// The sign is turned over along with the unit: -11 pixels at 96 per inch are 8.25 points and read
// as 8.
int TFont::GetSize() const { return -MulDiv(height_, 72, pixelsPerInch_); }

// Ten points at 96 pixels per inch are 13.33 pixels and give a height of -13. A negative size ends
// up as a positive height, which means a cell height.
void TFont::SetSize(int Value) { SetHeight(-MulDiv(Value, pixelsPerInch_, 72)); }

void TFont::SetHeight(int Value)
{
    if (StoreChanged(height_, Value))
        Changed();
}

void TFont::SetStyle(TFontStyles Value)
{
    if (StoreChanged(style_, Value))
        Changed();
}

void TFont::SetColor(TColor Value)
{
    // The colour is not part of the handle; the canvas applies it.
    if (StoreChanged(color_, Value))
        TGraphicsObject::Changed();
}

void TFont::SetCharset(TFontCharset Value)
{
    if (StoreChanged(charset_, Value))
        Changed();
}

void TFont::SetOrientation(int Value)
{
    if (StoreChanged(orientation_, Value))
        Changed();
}

void TFont::SetPitch(TFontPitch Value)
{
    if (StoreChanged(pitch_, Value))
        Changed();
}

void TFont::SetQuality(TFontQuality Value)
{
    if (StoreChanged(quality_, Value))
        Changed();
}

void TFont::SetPixelsPerInch(int Value)
{
    // Values that aren't positive are ignored, since GetSize divides by this one. No event is
    // fired because the height, and with it the handle, stays the same; only its reading in points
    // changes: -16 is 12 points at 96 and 8 at 144. Set it before SetSize for the size to use it.
    if (Value > 0)
        pixelsPerInch_ = Value;
}

// ---------------------------------------------------------------------------
void TPen::Changed()
{
    stale_ = true;
    TGraphicsObject::Changed();
}

HPEN TPen::GetHandle()
{
    if (!handle_ || stale_) {
        COLORREF rgb = ColorToRGB(color_);
        // Serves as the key for TakeHandle and is never passed to GDI. It holds the TPenStyle
        // number, not the platform's code, so psSolid and psUserStyle stay distinct although both
        // draw solid.
        LOGPEN wanted{};
        wanted.lopnStyle = style_;
        wanted.lopnWidth.x = width_;
        wanted.lopnColor = rgb;
        TakeHandle(handle_, made_, spare_, spareMade_, wanted, [this, rgb] {
            // Every other pixel is a cosmetic pen's style only.
            LOGBRUSH lb{BS_SOLID, rgb, 0};
            // The alternate style ignores width_, since a cosmetic pen is one pixel wide.
            // CreatePen in turn draws the dashed and dotted styles solid when the width is above
            // 1.
            return style_ == psAlternate ? ExtCreatePen(PS_COSMETIC | PS_ALTERNATE, 1, &lb, 0, nullptr)
                                         : CreatePen(static_cast<int>(PenStyles[style_]), width_, rgb);
        });
        stale_ = false;
    }
    return handle_.Get();
}

// Reads colour, width and style from the caller's pen. The mode isn't stored in a GDI pen and
// keeps its value. A failed read throws before any field changes.
void TPen::SetHandle(HPEN Value)
{
    LOGPEN lp{};
    if (!Value || GetObjectW(Value, sizeof(lp), &lp) != sizeof(lp))
        throw EInvalidGraphic(L"Invalid pen handle");
    color_ = static_cast<TColor>(lp.lopnColor);
    width_ = lp.lopnWidth.x;
    style_ = SettingOf(PenStyles, lp.lopnStyle & PS_STYLE_MASK, psSolid);
    Changed();
}

void TPen::Assign(TPersistent* Source)
{
    auto* src = dynamic_cast<TPen*>(Source);
    if (!src) {
        TGraphicsObject::Assign(Source);
        return;
    }
    if (src == this)
        return;
    // One event is fired for all fields, even when they are equal to the old ones. The handle
    // survives that case, because TakeHandle compares descriptions before it makes anything.
    color_ = src->color_;
    width_ = src->width_;
    style_ = src->style_;
    mode_ = src->mode_;
    Changed();
}

void TPen::SetColor(TColor Value)
{
    if (StoreChanged(color_, Value))
        Changed();
}

void TPen::SetWidth(int Value)
{
    // Negative widths are ignored. Zero is accepted; GDI draws such a pen one pixel wide whatever
    // the DC's transformation.
    if (Value >= 0 && StoreChanged(width_, Value))
        Changed();
}

void TPen::SetStyle(TPenStyle Value)
{
    if (StoreChanged(style_, Value))
        Changed();
}

void TPen::SetMode(TPenMode Value)
{
    // The mode is the DC's raster operation, not part of the handle.
    if (StoreChanged(mode_, Value))
        TGraphicsObject::Changed();
}

// ---------------------------------------------------------------------------
void TBrush::Changed()
{
    stale_ = true;
    TGraphicsObject::Changed();
}

HBRUSH TBrush::GetHandle()
{
    if (!handle_ || stale_) {
        // The solid case needs no more than this, and the switch below changes only what differs.
        LOGBRUSH lb{BS_SOLID, ColorToRGB(color_), 0};
        switch (style_) {
        case bsSolid: break;
        case bsClear: lb.lbStyle = BS_NULL; break;
        default:
            lb.lbStyle = BS_HATCHED;
            // Relies on the hatch styles of TBrushStyle standing in the order of the platform's
            // HS_ codes: bsCross is 6, bsHorizontal 2, and the difference of 4 is HS_CROSS.
            lb.lbHatch = static_cast<ULONG_PTR>(style_ - bsHorizontal + HS_HORIZONTAL);
            break;
        }
        TakeHandle(handle_, made_, spare_, spareMade_, lb, [&lb] { return CreateBrushIndirect(&lb); });
        stale_ = false;
    }
    return handle_.Get();
}

void TBrush::SetHandle(HBRUSH Value)
{
    LOGBRUSH lb{};
    if (!Value || GetObjectW(Value, sizeof(lb), &lb) != sizeof(lb))
        throw EInvalidGraphic(L"Invalid brush handle");
    color_ = static_cast<TColor>(lb.lbColor);
    // The reverse of the mapping in GetHandle. A style that is neither null nor hatched is read as
    // solid in the colour GDI reports.
    switch (lb.lbStyle) {
    case BS_NULL: style_ = bsClear; break;
    case BS_HATCHED: style_ = static_cast<TBrushStyle>(bsHorizontal + (lb.lbHatch - HS_HORIZONTAL)); break;
    default: style_ = bsSolid; break;
    }
    Changed();
}

void TBrush::Assign(TPersistent* Source)
{
    auto* src = dynamic_cast<TBrush*>(Source);
    if (!src) {
        TGraphicsObject::Assign(Source);
        return;
    }
    if (src == this)
        return;
    color_ = src->color_;
    style_ = src->style_;
    Changed();
}

void TBrush::SetColor(TColor Value)
{
    // A clear brush goes on even when the colour is the same. A white brush made clear and then
    // given clWhite becomes solid white, so a caller that wants it clear must set the style after
    // the colour.
    if (Value == color_ && style_ != bsClear)
        return;
    color_ = Value;
    // Giving a clear brush a colour means painting with it.
    if (style_ == bsClear)
        style_ = bsSolid;
    Changed();
}

void TBrush::SetStyle(TBrushStyle Value)
{
    if (StoreChanged(style_, Value))
        Changed();
}

// ---------------------------------------------------------------------------
void TGraphic::SetSize(int AWidth, int AHeight)
{
    // Two separate steps, so listeners may hear of a half-resized picture in between. A class
    // whose SetWidth and SetHeight call SetSize, as TBitmap's do, must override this method, or
    // the two would call each other without end.
    SetWidth(AWidth);
    SetHeight(AHeight);
}

void TGraphic::SetTransparent(bool Value)
{
    if (Value == transparent_)
        return;
    transparent_ = Value;
    Changed(this);
}

void TGraphic::SetModified(bool Value)
{
    // Setting the flag goes through Changed and fires OnChange even if it was set already;
    // clearing it is silent.
    if (Value)
        Changed(this);
    else
        modified_ = false;
}

void TGraphic::Changed(TObject* /*Sender*/)
{
    // Set before the event, so a handler that reads GetModified sees true and one that clears it
    // has the last word.
    modified_ = true;
    FireEvent(OnChange, this);
}

void TGraphic::LoadFromFile(const String& FileName)
{
    // The owner frees the stream, and so closes the file, also when LoadFromStream throws.
    TOwned<TFileStream> stream = OpenPictureFile(FileName);
    LoadFromStream(stream.get());
}

void TGraphic::SaveToFile(const String& FileName)
{
    TOwned<TFileStream> stream(New<TFileStream>(FileName, fmCreate));
    SaveToStream(stream.get());
}

void TGraphic::LoadFromClipboardFormat(Word, HANDLE, HPALETTE)
{
    // Raised by the base so that a class without clipboard support need not override anything; the
    // same goes for saving.
    throw EInvalidGraphic(L"Unsupported clipboard format");
}

void TGraphic::SaveToClipboardFormat(Word&, HANDLE&, HPALETTE&)
{
    throw EInvalidGraphic(L"Unsupported clipboard format");
}

bool TGraphic::Equals(TGraphic* Graphic)
{
    // The exact runtime types must agree, so a graphic of a derived class never equals one of its
    // base class.
    if (!Graphic || typeid(*Graphic) != typeid(*this))
        return false;
    if (Graphic == this)
        return true;
    // Two empty graphics are equal and an empty one never equals a filled one. This is settled
    // here so that SaveToStream is called only on graphics that have a picture.
    if (GetEmpty() || Graphic->GetEmpty())
        return GetEmpty() && Graphic->GetEmpty();
    TOwned<TMemoryStream> mine(New<TMemoryStream>());
    TOwned<TMemoryStream> theirs(New<TMemoryStream>());
    SaveToStream(mine.get());
    Graphic->SaveToStream(theirs.get());
    // The sizes are compared first, so memcmp never reads past the shorter stream. A difference
    // that the file format doesn't store goes unnoticed.
    return mine->GetSize() == theirs->GetSize() &&
           std::memcmp(mine->Memory(), theirs->Memory(), static_cast<size_t>(mine->GetSize())) == 0;
}

void TGraphic::Progress(TObject* Sender, TProgressStage Stage, Byte PercentDone, bool RedrawNow,
                        const TRect& R, const String& Msg)
{
    // Calling an empty std::function would throw, hence the test.
    if (OnProgress)
        OnProgress(Sender, Stage, PercentDone, RedrawNow, R, Msg);
}

// A class that adds its own framing to form data, as TBitmap does with a size, has to override
// this and WriteData together.
void TGraphic::ReadData(TStream* Stream) { LoadFromStream(Stream); }

void TGraphic::WriteData(TStream* Stream) { SaveToStream(Stream); }

void TGraphic::AssignTo(TPersistent* Dest)
{
    // Other destinations are left to the inherited method; only a bitmap can be drawn on.
    auto* bitmap = dynamic_cast<TBitmap*>(Dest);
    if (!bitmap) {
        TPersistent::AssignTo(Dest);
        return;
    }
    if (GetEmpty()) {
        bitmap->Assign(nullptr);
        return;
    }
    // Drawn over the bitmap's brush colour; transparent pictures get room for alpha.
    bitmap->Assign(nullptr);
    // The old picture is gone by now, so neither the format nor the size change has old pixels to
    // convert. The format comes before the size so that the image is made in its final format, and
    // the size before drawing because SetSize paints the new area with the brush.
    bitmap->SetPixelFormat(GetTransparent() ? pf32bit : pf24bit);
    bitmap->SetSize(GetWidth(), GetHeight());
    bitmap->GetCanvas()->Draw(0, 0, this);
}

// ---------------------------------------------------------------------------
namespace {

// Hashed, not ordered: MinGW's type_info::before is no strict order once
// classes of anonymous namespaces take part, and a map would lose entries.
std::unordered_map<std::type_index, TGraphicClass>& KnownGraphicClasses()
{
    // Built on first use, so GraphicClass<T>() can register a class from a static initialiser in
    // any unit, whatever the order in which units start.
    static std::unordered_map<std::type_index, TGraphicClass> classes;
    return classes;
}

} // namespace

TGraphicClass graphics_detail::RecordGraphicClass(const std::type_info& type, TGraphicClass cls)
{
    // Stores the pointer only, so cls must live as long as the registry; GraphicClass<T>() passes
    // a static. Recording a type again replaces its entry. Returning cls lets the caller record
    // and initialise in one expression.
    KnownGraphicClasses()[std::type_index(type)] = cls;
    return cls;
}

TGraphicClass graphics_detail::FindGraphicClass(const String& className)
{
    // The map is keyed by type, so a name takes a walk through all entries, ignoring case. A class
    // is found only after GraphicClass<T>() has run for it; otherwise the result is null.
    for (const auto& [type, cls] : KnownGraphicClasses())
        if (SameText(cls->ClassName, className))
            return cls;
    return nullptr;
}

TGraphicClass GraphicClassOf(const TGraphic* Graphic)
{
    if (!Graphic)
        return nullptr;
    auto& classes = KnownGraphicClasses();
    // Looks up the runtime type of the object, not the declared one. An unrecorded subclass of a
    // recorded class gives null, not its base.
    auto it = classes.find(std::type_index(typeid(*Graphic)));
    return it == classes.end() ? nullptr : it->second;
}
