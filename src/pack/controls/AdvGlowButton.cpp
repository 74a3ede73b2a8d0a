// The glow button: its appearance, the colour helpers, the style presets,
// construction and properties.
#include "AdvGlowButton.h"
#include "Forms.h"
#include "ImgList.h"
#include "ScopeExit.h"
#include "SysUtils.h"
#include "ToolBarMessages.h"
#include <cmath>
#include <span>

// ---------------------------------------------------------------------------
void TGlowButtonAppearance::Assign(TPersistent* Source)
{
    // The cast gives null for any other class, and the base class then decides what to do with the
    // source.
    auto* src = dynamic_cast<TGlowButtonAppearance*>(Source);
    if (!src) {
        TPersistent::Assign(Source);
        return;
    }
    SetBorderColor(src->FBorderColor);
    SetBorderColorHot(src->FBorderColorHot);
    FBorderColorCheckedHot = src->FBorderColorCheckedHot;
    SetBorderColorDown(src->FBorderColorDown);
    SetBorderColorChecked(src->FBorderColorChecked);
    SetBorderColorDisabled(src->FBorderColorDisabled);
    // BorderColorFocused stays the target's own.
    SetColor(src->FColor);
    SetColorTo(src->FColorTo);
    SetColorChecked(src->FColorChecked);
    SetColorCheckedTo(src->FColorCheckedTo);
    SetColorDisabled(src->FColorDisabled);
    SetColorDisabledTo(src->FColorDisabledTo);
    SetColorDown(src->FColorDown);
    SetColorDownTo(src->FColorDownTo);
    SetColorHot(src->FColorHot);
    SetColorHotTo(src->FColorHotTo);
    SetColorMirror(src->FColorMirror);
    SetColorMirrorTo(src->FColorMirrorTo);
    SetColorMirrorHot(src->FColorMirrorHot);
    SetColorMirrorHotTo(src->FColorMirrorHotTo);
    SetColorMirrorDown(src->FColorMirrorDown);
    SetColorMirrorDownTo(src->FColorMirrorDownTo);
    SetColorMirrorChecked(src->FColorMirrorChecked);
    SetColorMirrorCheckedTo(src->FColorMirrorCheckedTo);
    SetColorMirrorDisabled(src->FColorMirrorDisabled);
    SetColorMirrorDisabledTo(src->FColorMirrorDisabledTo);
    SetGradient(src->FGradient);
    SetGradientMirror(src->FGradientMirror);
    SetGradientHot(src->FGradientHot);
    SetGradientMirrorHot(src->FGradientMirrorHot);
    SetGradientDown(src->FGradientDown);
    SetGradientMirrorDown(src->FGradientMirrorDown);
    SetGradientChecked(src->FGradientChecked);
    SetGradientMirrorChecked(src->FGradientMirrorChecked);
    SetGradientDisabled(src->FGradientDisabled);
    SetGradientMirrorDisabled(src->FGradientMirrorDisabled);
    SetTextColorChecked(src->FTextColorChecked);
    SetTextColorDown(src->FTextColorDown);
    SetTextColorHot(src->FTextColorHot);
    TextColor = src->TextColor;
    SetSystemFont(src->FSystemFont);
    TranspHover = src->TranspHover;
    NoBorderDefault = src->NoBorderDefault;
}

// ---------------------------------------------------------------------------
namespace {

// Kept once per process, not per button, so a change through SetGlowFadeInterval reaches every
// glow button.
int fadeInterval = 20;

int ClampByte(double v)
{
    // nearbyint follows the current rounding mode, by default halves to even: 127.5 becomes 128
    // and 126.5 becomes 126. The clamp keeps the result within one colour channel.
    return std::min(255, std::max(0, static_cast<int>(std::nearbyint(v))));
}

} // namespace

int GetGlowFadeInterval()
{
    return fadeInterval;
}

void SetGlowFadeInterval(int Value)
{
    fadeInterval = Value;
}

// Percent is the share of Color1. The ends are tested first, so 100 or more returns Color1 even
// when it is clNone, and 0 or less returns Color2. In between, a clNone on one side yields the
// other colour unmixed. White over black at 50 gives 127.5 per channel, rounded to 128.
TColor AdvGlowButton::BlendColor(TColor Color1, TColor Color2, int Percent)
{
    if (Percent >= 100)
        return Color1;
    if (Percent <= 0 || Color1 == clNone)
        return Color2;
    if (Color2 == clNone)
        return Color1;
    const COLORREF c1 = ColorToRGB(Color1);
    const COLORREF c2 = ColorToRGB(Color2);
    const double p = Percent / 100.0;
    auto mix = [p](int a, int b) { return ClampByte(p * a + (1 - p) * b); };
    return static_cast<TColor>(RGB(mix(GetRValue(c1), GetRValue(c2)), mix(GetGValue(c1), GetGValue(c2)),
                                   mix(GetBValue(c1), GetBValue(c2))));
}

// A negative Percent darkens: at -30 the factor is 0.7 and a channel of 200 becomes 140. The
// factor is capped at 1, so a positive Percent leaves nonzero channels alone and only lifts
// channels that are 0 to Percent itself.
TColor AdvGlowButton::DarkenColor(TColor Color, int Percent)
{
    const COLORREF c = ColorToRGB(Color);
    const double factor = std::min(100, 100 + Percent) / 100.0;
    auto darken = [&](int x) { return x > 0 ? ClampByte(factor * x) : std::max(0, Percent); };
    return static_cast<TColor>(RGB(darken(GetRValue(c)), darken(GetGValue(c)), darken(GetBValue(c))));
}

// --- style presets ---------------------------------------------------------------------
namespace {

using A = TGlowButtonAppearance;
using TColorSetter = void (A::*)(TColor);
// One step of a preset: the appearance setter to call and the colour to pass. Presets are plain
// tables of these, so a new style needs data and no code. A colour that a table does not list is
// not touched by it.
struct TColorValue {
    TColorSetter Set;
    TColor Value;
};
// A colour a preset leaves as it is.
constexpr TColor Keep = static_cast<TColor>(0x2FFFFFFF);

// These macros take the face pair, the mirror pair and then the border, and expand to one table
// entry for each argument. They are undefined again after the tables.
#define GLOW_HOT(c, cTo, m, mTo, b)                                                                                   \
    {&A::SetColorHot, c}, {&A::SetColorHotTo, cTo}, {&A::SetColorMirrorHot, m}, {&A::SetColorMirrorHotTo, mTo},       \
        {&A::SetBorderColorHot, b}
#define GLOW_DOWN(c, cTo, m, mTo, b)                                                                                  \
    {&A::SetColorDown, c}, {&A::SetColorDownTo, cTo}, {&A::SetColorMirrorDown, m},                                    \
        {&A::SetColorMirrorDownTo, mTo}, {&A::SetBorderColorDown, b}
// Unlike the other two this one has no border argument; a table that needs a checked border adds
// its own SetBorderColorChecked entry.
#define GLOW_CHECKED(c, cTo, m, mTo)                                                                                  \
    {&A::SetColorChecked, c}, {&A::SetColorCheckedTo, cTo}, {&A::SetColorMirrorChecked, m},                           \
        {&A::SetColorMirrorCheckedTo, mTo}

// The shared highlight sets: orange Office, Office 2010, Office 2013,
// Windows 8 and Office 2016.
constexpr TColorValue SetO[] = {
    GLOW_HOT(0xEBFDFF, 0xACECFF, 0x59DAFF, 0xA4E9FF, 0x99CEDB),
    GLOW_DOWN(0x76AFF1, 0x4190F3, 0x0E72F1, 0x4C9FFD, 0x45667B),
    GLOW_CHECKED(0xB5DBFB, 0x78C7FE, 0x9FEBFD, 0x56B4FE),
};
// Includes the checked border, so the Office 2010 rows that use this set need no extras.
constexpr TColorValue SetP[] = {
    GLOW_HOT(0x8AE3FD, 0xD9F9FD, 0xD9F9FD, 0x8AE3FD, 0x58CAF1),
    GLOW_DOWN(0x6CD0FF, 0x7BEEFF, 0x7BEEFF, 0x6CD0FF, 0x308AC2),
    GLOW_CHECKED(0xD9F9FD, 0x6CD0FF, 0x6CD0FF, 0x6CD0FF), {&A::SetBorderColorChecked, 0x308AC2},
};
// The checked colours are spelled out because GLOW_CHECKED would also write the second mirror
// colour, which this set leaves alone.
constexpr TColorValue SetQ[] = {
    GLOW_HOT(0xFCF0E4, clNone, 0xFCF0E4, clNone, 0xEAB47E),
    GLOW_DOWN(0xFCE2C8, clNone, 0xFCE2C8, clNone, 0xE59D56),
    {&A::SetColorChecked, 0xFF9933}, {&A::SetColorCheckedTo, clNone}, {&A::SetColorMirrorChecked, 0xEEEEEE},
};
// The white checked text has to be listed, since SetComponentStyle resets that colour to 0 before
// it applies a table.
constexpr TColorValue SetR[] = {
    GLOW_HOT(0xF7EFE8, clNone, 0xF7EFE8, clNone, 0xF9CEA4),
    GLOW_DOWN(0xF7E0C9, clNone, 0xF7E0C9, clNone, 0xE4A262),
    {&A::SetColorChecked, 0xDAA026}, {&A::SetColorCheckedTo, clNone}, {&A::SetColorMirrorChecked, 0xF7F7F7},
    {&A::SetTextColorChecked, 0xFFFFFF},
};
// Has no first mirror colour for the checked state, because the two styles that share the set
// differ there and supply it in their extras. The last entry replaces the clNone that
// SetComponentStyle puts in first.
constexpr TColorValue SetS[] = {
    GLOW_HOT(0xF2E1D5, clNone, 0xF2E1D5, clNone, 0xF2E1D5),
    GLOW_DOWN(0xE3BDA3, clNone, 0xE3BDA3, clNone, 0xE3BDA3),
    {&A::SetColorChecked, 0xF2D5C2}, {&A::SetColorCheckedTo, clNone}, {&A::SetBorderColorCheckedHot, 0xE3BDA3},
};
// Highlights of one style each.
constexpr TColorValue WindowsXP[] = {
    GLOW_HOT(0xEFD3C6, 0xEFD3C6, 0xEFD3C6, 0xEFD3C6, clHighlight),
    GLOW_DOWN(0xB59284, 0xB59284, 0xB59284, 0xB59284, clHighlight),
    GLOW_CHECKED(0xB9D8DC, 0xB9D8DC, 0xB9D8DC, 0xB9D8DC), {&A::SetBorderColorChecked, 0x000000},
};
constexpr TColorValue WindowsVista[] = {
    GLOW_HOT(clNone, 0xFFFAF0, 0xFFFAF0, 0xFFFAF0, 0xFCF2DA),
    GLOW_DOWN(0xFCEFD5, 0xFCEFD5, 0xFDF4E3, 0xFDF4E3, 0xFEDF9A),
    GLOW_CHECKED(0xFCEFD5, 0xFAE9C6, 0xF7DAA2, 0xFBEDD3), {&A::SetBorderColorChecked, 0xFEDF9A},
};
constexpr TColorValue Windows7[] = {
    GLOW_HOT(0xFDFBFA, 0xFDF3EB, 0xFDF3EB, 0xFDFBFA, 0xFBD6B8),
    GLOW_DOWN(0xFCEBDC, 0xFCDBC1, 0xFCDBC1, 0xFCEBDC, 0xCEA27D),
    GLOW_CHECKED(0xFDFBFA, 0xFDF3EB, 0xFCEBDC, 0xFCEBDC), {&A::SetBorderColorChecked, clHighlight},
};
// clHighlight is a system colour, so the pressed look follows the user's colour scheme while the
// greys stay fixed.
constexpr TColorValue Terminal[] = {
    GLOW_HOT(0xC0C0C0, 0xC0C0C0, 0xC0C0C0, 0xC0C0C0, 0x808080),
    GLOW_DOWN(clHighlight, clHighlight, clHighlight, clHighlight, clHighlight),
    GLOW_CHECKED(0x808080, 0x808080, 0x808080, 0x808080), {&A::SetBorderColorChecked, 0x808080},
};
// Used by a single style, so it carries the text and disabled border colours itself instead of
// splitting them into extras.
constexpr TColorValue Office2016Black[] = {
    GLOW_HOT(0x6A6A6A, 0x6A6A6A, 0x6A6A6A, 0x6A6A6A, 0x6A6A6A),
    GLOW_DOWN(0x444444, 0x444444, 0x444444, 0x444444, 0x444444),
    {&A::SetColorChecked, 0x575757}, {&A::SetColorCheckedTo, 0x575757}, {&A::SetColorMirrorChecked, 0x363636},
    {&A::SetBorderColorDisabled, 0x444444}, {&A::SetTextColorHot, 0xA6A6A6}, {&A::SetTextColorDown, 0xA6A6A6},
    {&A::SetTextColorChecked, 0xC8C8C8},
};
#undef GLOW_HOT
#undef GLOW_DOWN
#undef GLOW_CHECKED

// Extras some styles add to a shared set.
constexpr TColorValue CheckedBorder2007[] = {{&A::SetBorderColorChecked, 0x45667B}};
constexpr TColorValue Office2013[] = {{&A::SetBorderColorDisabled, 0xACACAC}, {&A::SetTextColorChecked, 0xFFFFFF}};
// Completes SetS with what differs between the white and gray styles: the checked mirror, the
// disabled border and the text colours.
constexpr TColorValue Office2016White[] = {
    {&A::SetColorMirrorChecked, 0xFFFFFF}, {&A::SetBorderColorDisabled, 0xD4D4D4}, {&A::SetTextColorChecked, 0x505050},
    {&A::SetTextColorHot, 0x505050}, {&A::SetTextColorDown, 0x505050},
};
constexpr TColorValue Office2016Gray[] = {
    {&A::SetColorMirrorChecked, 0xB2B2B2}, {&A::SetBorderColorDisabled, 0x444444}, {&A::SetTextColorChecked, 0x424242},
    {&A::SetTextColorHot, 0x424242}, {&A::SetTextColorDown, 0x424242},
};

// Which gradient kinds a style makes vertical.
enum TPresetGradients { pgNone, pgAll, pgAllButChecked };

// One row for each style, applied by SetComponentStyle. The spans only point at the constant
// tables above and own nothing, so a table named in a row must have static lifetime.
struct TStylePreset {
    TPackStyle Style;
    TColor Base[5]; // Color, ColorTo, ColorMirror, ColorMirrorTo, BorderColor
    // Usually shared between related styles; an empty span adds nothing.
    std::span<const TColorValue> Highlight;
    // Applied after Highlight, so an extra would win over a highlight entry for the same setter.
    std::span<const TColorValue> Extras;
    // pgNone leaves all gradient directions as they were, and pgAllButChecked leaves only the two
    // checked ones.
    TPresetGradients Gradients;
    // Keep here means the font stays at clWindowText, which SetComponentStyle sets before it looks
    // up the row.
    TColor FontColor;
};

// Rows are found by Style, so their order does not matter. A style without a row still gets the
// common resets of SetComponentStyle, but no colours. The tsCustom row keeps everything, so the
// colours already chosen survive a switch to it.
const TStylePreset StylePresets[] = {
    {tsOffice2003Blue, {0xEEDBC8, 0xF6DDC9, 0xEDD4C0, 0xF7E1D0, 0xE0B99B}, SetO, {}, pgAll, Keep},
    {tsOffice2003Silver, {0xE6E9E2, 0xE6D8D8, 0xE6E9E2, 0xC8B2B3, 0x927476}, SetO, {}, pgAll, Keep},
    {tsOffice2003Olive, {0xCFF0EA, 0xCFF0EA, 0xCFF0EA, 0x8CC0B1, 0x8CC0B1}, SetO, {}, pgAll, Keep},
    {tsOffice2003Classic, {0xFFFFFF, 0xC9D1D5, 0xFFFFFF, 0xC9D1D5, 0x000000}, SetO, {}, pgAll, Keep},
    {tsOffice2007Luna, {0xEEDBC8, 0xF6DDC9, 0xEDD4C0, 0xF7E1D0, 0xE0B99B}, SetO, CheckedBorder2007, pgAll, Keep},
    {tsOffice2007Obsidian, {0xDFDED6, 0xE4E2DB, 0xD7D5CE, 0xE7E5E0, 0xC0BCB2}, SetO, CheckedBorder2007, pgAll, Keep},
    {tsWindowsXP, {0xFFFFFF, 0xB9D8DC, 0xB9D8DC, 0xB9D8DC, 0xB9D8DC}, WindowsXP, {}, pgAll, Keep},
    {tsWhidbey, {0xFFFFFF, 0xDFEDF0, 0xDFEDF0, 0xDFEDF0, 0x99A8AC}, SetO, {}, pgAll, Keep},
    {tsCustom, {Keep, Keep, Keep, Keep, Keep}, {}, {}, pgNone, Keep},
    {tsOffice2007Silver, {0xF3F3F1, 0xF5F5F3, 0xEEEAE7, 0xF8F7F6, 0xCCCAC9}, SetO, CheckedBorder2007, pgAll, Keep},
    {tsWindowsVista, {0xFDF8F1, 0xFDF8F1, 0xFCEFD5, 0xFDF8F1, 0xFDDE99}, WindowsVista, {}, pgAll, Keep},
    {tsWindows7, {0xFCEBDC, 0xFCDBC1, 0xFCDBC1, 0xFCDBC1, 0xCEA27D}, Windows7, {}, pgAll, Keep},
    {tsTerminal, {clBtnFace, clBtnFace, clBtnFace, clBtnFace, Keep}, Terminal, {}, pgNone, Keep},
    {tsOffice2010Blue, {0xFDF6EF, 0xF0DAC7, 0xF0DAC7, 0xF0DAC7, 0xC7B29F}, SetP, {}, pgAll, Keep},
    {tsOffice2010Silver, {0xFFFFFF, 0xEDE5E0, 0xEDE5E0, 0xEDE5E0, 0xD2CDC8}, SetP, {}, pgAll, Keep},
    {tsOffice2010Black, {0xBFBFBF, 0x919191, 0x919191, 0x919191, 0x6D6D6D}, SetP, {}, pgAll, Keep},
    {tsWindows8, {0xF7F6F5, clNone, 0xF7F6F5, clNone, 0xE4E3E2}, SetR, {}, pgAllButChecked, Keep},
    {tsOffice2013White, {0xFFFFFF, clNone, 0xFFFFFF, clNone, 0xD4D4D4}, SetQ, Office2013, pgAllButChecked, Keep},
    {tsOffice2013LightGray, {0xF6F6F6, clNone, 0xF6F6F6, clNone, 0xC6C6C6}, SetQ, Office2013, pgAllButChecked, Keep},
    {tsOffice2013Gray, {0xE5E5E5, clNone, 0xE5E5E5, clNone, 0xABABAB}, SetQ, Office2013, pgAllButChecked, Keep},
    {tsWindows10, {0xF7F6F5, clNone, 0xF7F6F5, clNone, 0xE4E3E2}, SetR, {}, pgAllButChecked, Keep},
    {tsOffice2016White, {0xFFFFFF, clNone, 0xFFFFFF, clNone, 0xD4D4D4}, SetS, Office2016White, pgAllButChecked,
     0x505050},
    {tsOffice2016Gray, {0xB2B2B2, clNone, 0xB2B2B2, clNone, 0x444444}, SetS, Office2016Gray, pgAllButChecked,
     0x424242},
    {tsOffice2016Black, {0x363636, 0x363636, 0x363636, 0x363636, 0x444444}, Office2016Black, {}, pgAllButChecked,
     0xA6A6A6},
};

// Membership alone decides TranspHover, which SetComponentStyle writes for every style. Leaving a
// new style out therefore turns the flag off.
constexpr TPackStyle TranspHoverStyles[] = {
    tsOffice2010Blue, tsOffice2010Silver, tsOffice2010Black, tsOffice2013White, tsOffice2013LightGray,
    tsOffice2013Gray, tsOffice2016White, tsOffice2016Gray, tsOffice2016Black,
};

} // namespace

// Applies a style in two stages. First it resets what the rows do not all mention, then it plays
// the matching row through the appearance's setters: base colours, highlight, extras, font colour
// and gradients. The resets must stay ahead of the row, or they would wipe out what it sets.
void TAdvCustomGlowButton::SetComponentStyle(TPackStyle AStyle)
{
    TGlowButtonAppearance* a = FAppearance.get();
    GetFont()->SetColor(clWindowText);
    // Only some rows set text colours. Without this reset, going from tsOffice2016Black to
    // tsOffice2003Blue would keep the light 0xC8C8C8 checked text on a light face.
    a->SetTextColorChecked(0);
    a->SetTextColorHot(0);
    a->SetTextColorDown(0);
    a->TranspHover = std::find(std::begin(TranspHoverStyles), std::end(TranspHoverStyles), AStyle) !=
                     std::end(TranspHoverStyles);
    FCompStyle = AStyle;
    a->SetBorderColorCheckedHot(clNone);
    // Relies on the order of TPackStyle: tsCustom and everything from tsWindows8 upwards get
    // square corners. A value added after tsWindows8 becomes square as well.
    SetRounded(!(AStyle == tsCustom || AStyle >= tsWindows8));

    for (const TStylePreset& preset : StylePresets) {
        if (preset.Style != AStyle)
            continue;
        // Must stay in the same order as TStylePreset::Base, because the loop below pairs the two
        // by index.
        const TColorSetter base[] = {&A::SetColor, &A::SetColorTo, &A::SetColorMirror, &A::SetColorMirrorTo,
                                     &A::SetBorderColor};
        for (int i = 0; i < 5; ++i)
            if (preset.Base[i] != Keep)
                (a->*base[i])(preset.Base[i]);
        for (const TColorValue& v : preset.Highlight)
            (a->*v.Set)(v.Value);
        for (const TColorValue& v : preset.Extras)
            (a->*v.Set)(v.Value);
        if (preset.FontColor != Keep)
            GetFont()->SetColor(preset.FontColor);
        if (preset.Gradients != pgNone) {
            // The six normal, hot and down directions are set together; the checked pair follows
            // only for pgAll.
            for (auto set : {&A::SetGradient, &A::SetGradientMirror, &A::SetGradientHot, &A::SetGradientMirrorHot,
                             &A::SetGradientDown, &A::SetGradientMirrorDown})
                (a->*set)(ggVertical);
            if (preset.Gradients == pgAll) {
                a->SetGradientChecked(ggVertical);
                a->SetGradientMirrorChecked(ggVertical);
            }
        }
    }
    Invalidate();
    // The hint window may not exist yet. If it does, its fill runs from white to the new face
    // colour, as in AppearanceChanged.
    if (FShortCutHint) {
        FShortCutHint->SetColor(0xFFFFFF);
        FShortCutHint->SetColorTo(a->GetColor());
    }
}

// Gives the button a flat look from a set of tones. The normal, hot and down states take one brush
// for both face and mirror, and their second colours become clNone. Unlike SetComponentStyle it
// does not change FCompStyle, so the stored style no longer describes the colours after this call.
void TAdvCustomGlowButton::SetColorTones(TColorTones ATones)
{
    TGlowButtonAppearance* a = FAppearance.get();
    const TColor background = ATones.Background.BrushColor;
    // The disabled state takes the same background as the normal one, including its second
    // colours, so its face does not change when the button is disabled.
    for (auto set : {&A::SetColor, &A::SetColorMirror, &A::SetColorDisabled, &A::SetColorDisabledTo,
                     &A::SetColorMirrorDisabled, &A::SetColorMirrorDisabledTo})
        (a->*set)(background);
    a->SetColorTo(clNone);
    a->SetColorMirrorTo(clNone);
    a->SetBorderColor(ATones.Background.BorderColor);
    a->SetColorHot(ATones.Hover.BrushColor);
    a->SetColorMirrorHot(ATones.Hover.BrushColor);
    a->SetColorHotTo(clNone);
    a->SetColorMirrorHotTo(clNone);
    a->SetBorderColorHot(ATones.Hover.BorderColor);
    a->SetTextColorHot(ATones.Hover.TextColor);
    a->SetTextColorDown(ATones.Selected.TextColor);
    a->SetColorDown(ATones.Selected.BrushColor);
    a->SetColorMirrorDown(ATones.Selected.BrushColor);
    a->SetColorDownTo(clNone);
    a->SetColorMirrorDownTo(clNone);
    a->SetBorderColorDown(ATones.Selected.BorderColor);
    a->SetBorderColorDisabled(ATones.Disabled.TextColor);
    // Checked shares the Selected tone with the pressed state for its face and border.
    a->SetColorChecked(ATones.Selected.BrushColor);
    a->SetColorCheckedTo(clNone);
    a->SetColorMirrorChecked(clNone);
    a->SetColorMirrorCheckedTo(clNone);
    a->SetBorderColorChecked(ATones.Selected.BorderColor);
    // One interval for all glow buttons: none of them fades from now on.
    SetGlowFadeInterval(0);
    SetRounded(false);
    GetFont()->SetColor(ATones.Background.TextColor);
    GetFont()->SetName(GetDefaultUIFontName());
}

// --- construction ------------------------------------------------------------------------
TAdvCustomGlowButton::TAdvCustomGlowButton(TComponent* AOwner) : TCustomControl(AOwner)
{
    // Double clicks arrive as ordinary presses.
    ControlStyle = {csCaptureMouse, csClickEvents, csSetCaption, csOpaque};
    // The helper objects are created before their handlers are attached. The lambdas capture this,
    // which holds because the button owns the objects that call them.
    FAppearance.reset(New<TGlowButtonAppearance>());
    FAppearance->OnChange = [this](TObject* Sender) { AppearanceChanged(Sender); };
    FNotesFont.reset(New<TFont>());
    // Name and size are set before OnChange is attached, so the default notes font does not
    // trigger ContentChanged on a half-built button.
    FNotesFont->SetName(L"Tahoma");
    FNotesFont->SetSize(8);
    FNotesFont->OnChange = [this](TObject*) { ContentChanged(); };
    FNotes.reset(New<TStringList>());
    FNotes->OnChange = [this](TObject*) { ContentChanged(); };
    FOfficeHint.reset(New<TAdvHintInfo>());
    FIcon.reset(New<TIcon>());
    // All three pictures report to PictureChanged, so a new picture in any of them leads to a new
    // measure when AutoSize is on.
    for (TOwned<TGDIPPicture>* picture : {&FIPicture, &FIHotPicture, &FIDisabledPicture}) {
        picture->reset(New<TGDIPPicture>());
        (*picture)->OnChange = [this](TObject* Sender) { PictureChanged(Sender); };
    }
    FImageChangeLink.reset(New<TChangeLink>());
    // A change in the main image list can alter the size the content needs, so it goes through
    // ContentChanged. The hot and disabled lists below only ask for a repaint.
    FImageChangeLink->OnChange = [this](TObject*) { ContentChanged(); };
    for (TOwned<TChangeLink>* link : {&FHotImageChangeLink, &FDisabledImageChangeLink}) {
        link->reset(New<TChangeLink>());
        (*link)->OnChange = [this](TObject*) { Invalidate(); };
    }
    SetBounds(GetLeft(), GetTop(), 100, 41);
    SetDoubleBuffered(true);
    SetTabStop(false);
}

// Here, where TChangeLink is complete; the owned members go by themselves,
// the hint window with the button that owns it.
TAdvCustomGlowButton::~TAdvCustomGlowButton() = default;

// Packs the four numbers into one DWORD and reads them back from the highest byte down, which
// gives 2.4.1.1. Each part must fit in a byte, so none may exceed 255.
String TAdvCustomGlowButton::GetVersion() const
{
    const int major = 2, minor = 4, release = 1, build = 1;
    const DWORD version = MAKELONG(MAKEWORD(build, release), MAKEWORD(minor, major));
    return IntToStr(HIBYTE(HIWORD(version))) + L"." + IntToStr(LOBYTE(HIWORD(version))) + L"." +
           IntToStr(HIBYTE(LOWORD(version))) + L"." + IntToStr(LOBYTE(LOWORD(version)));
}

// Copies the listed properties from another glow button without calling the inherited Assign. What
// is not listed stays the target's own, such as the appearance, Style, Layout and the drop-down
// settings. A new property must be added here if it is to be copied.
void TAdvCustomGlowButton::Assign(TPersistent* Source)
{
    auto* src = dynamic_cast<TAdvCustomGlowButton*>(Source);
    if (!src) {
        TCustomControl::Assign(Source);
        return;
    }
    SetAlign(src->GetAlign());
    // Comes before Caption and ImageIndex on purpose: SetAction takes both from the action, and
    // the later calls put the source's own values back. A source without an action removes the
    // target's link.
    SetAction(src->GetAction());
    SetAnchors(src->GetAnchors());
    SetAntiAlias(src->FAntiAlias);
    SetAutoSize(src->GetAutoSize());
    SetBorderStyle(src->FBorderStyle);
    FCancel = src->FCancel;
    SetCaption(src->GetCaption());
    GetConstraints()->Assign(src->GetConstraints());
    SetDefault(src->FDefault);
    GetFont()->Assign(src->GetFont());
    SetImageIndex(src->FImageIndex);
    // Image lists are shared by pointer and SetImages registers this button with them, whereas the
    // pictures, notes and notes font are assigned into objects this button owns.
    SetImages(src->FImages);
    SetDisabledImages(src->FDisabledImages);
    FIDisabledPicture->Assign(src->FIDisabledPicture.get());
    SetFocusType(src->FFocusType);
    SetHotImages(src->FHotImages);
    FIHotPicture->Assign(src->FIHotPicture.get());
    SetMarginHorz(src->FMarginHorz);
    SetMarginVert(src->FMarginVert);
    FModalResult = src->FModalResult;
    FNotes->Assign(src->FNotes.get());
    FNotesFont->Assign(src->FNotesFont.get());
    FOfficeHint->Assign(src->FOfficeHint.get());
    SetParentFont(src->GetParentFont());
    FIPicture->Assign(src->FIPicture.get());
    SetPopupMenu(src->GetPopupMenu());
    SetPosition(src->FButtonPosition);
    FInitRepeatPause = src->FInitRepeatPause;
    FRepeatPause = src->FRepeatPause;
    FRepeatClick = src->FRepeatClick;
    SetRounded(src->FRounded);
    SetShortCutHint(src->FShortCutHintText);
    FShortCutHintPos = src->FShortCutHintPos;
    SetShowCaption(src->FShowCaption);
    SetShowDisabled(src->FShowDisabled);
    SetSpacing(src->FSpacing);
    SetTransparent(src->FTransparent);
    SetTrimming(src->FTrimming);
    SetWordWrap(src->FWordWrap);
    SetShowHint(src->GetShowHint());
    SetParentShowHint(src->GetParentShowHint());
    SetTabOrder(src->GetTabOrder());
    SetTabStop(src->GetTabStop());
    SetVisible(src->GetVisible());
}

// Runs whenever the appearance reports a change. An existing shortcut hint window takes the new
// face colour as the end of its fill, so hint and button keep matching.
void TAdvCustomGlowButton::AppearanceChanged(TObject*)
{
    Invalidate();
    if (FShortCutHint) {
        FShortCutHint->SetColor(0xFFFFFF);
        FShortCutHint->SetColorTo(FAppearance->GetColor());
    }
}

void TAdvCustomGlowButton::PictureChanged(TObject*)
{
    ContentChanged();
}

// Common path for changes that can alter the size the content needs. Without AutoSize a repaint is
// enough. With it, FDoAutoSize is raised before any painting is asked for, so that the next paint
// finds it set.
void TAdvCustomGlowButton::ContentChanged()
{
    if (!GetAutoSize()) {
        Invalidate();
        return;
    }
    FDoAutoSize = true;
    Invalidate();
    const TComponentState state = ComponentState();
    // Painting at once needs a parent and a window handle. While a form is loading, properties
    // arrive one by one and each would force a paint, so there, as in the designer, the Invalidate
    // above has to do.
    if (GetParent() && HandleAllocated() && !state.Contains(csDesigning) && !state.Contains(csLoading))
        Repaint();
}

// Swaps one of the three image lists. Field is a reference, so the same steps serve each property.
// The old list must be left before Field is overwritten, since afterwards its pointer is gone and
// it would go on calling Link.
void TAdvCustomGlowButton::SetImageList(TCustomImageList*& Field, TChangeLink* Link, TCustomImageList* Value)
{
    if (Field == Value)
        return;
    if (Field) {
        Field->UnRegisterChanges(Link);
        Field->RemoveFreeNotification(this);
    }
    Field = Value;
    if (Field) {
        Field->RegisterChanges(Link);
        // Has the list announce its destruction, upon which Notification sets the property back to
        // null.
        Field->FreeNotification(this);
    }
}

void TAdvCustomGlowButton::SetImages(TCustomImageList* Value)
{
    // Tested here as well as in SetImageList, which does not report whether anything changed;
    // otherwise setting the same list again would trigger a new measure.
    if (Value == FImages)
        return;
    SetImageList(FImages, FImageChangeLink.get(), Value);
    ContentChanged();
}

void TAdvCustomGlowButton::SetHotImages(TCustomImageList* Value)
{
    // The hot list only affects what is drawn, so a repaint is enough and no new measure is asked
    // for.
    SetImageList(FHotImages, FHotImageChangeLink.get(), Value);
    Invalidate();
}

void TAdvCustomGlowButton::SetDisabledImages(TCustomImageList* Value)
{
    SetImageList(FDisabledImages, FDisabledImageChangeLink.get(), Value);
    Invalidate();
}

void TAdvCustomGlowButton::SetDropDownMenu(TPopupMenu* Value)
{
    if (FDropDownMenu == Value)
        return;
    // The menu is not owned. The button swaps its free notification from the old menu to the new
    // one, so that Notification can clear the pointer when the menu is destroyed.
    if (FDropDownMenu)
        FDropDownMenu->RemoveFreeNotification(this);
    FDropDownMenu = Value;
    if (FDropDownMenu)
        FDropDownMenu->FreeNotification(this);
}

void TAdvCustomGlowButton::Notification(TComponent* AComponent, TOperation Operation)
{
    TCustomControl::Notification(AComponent, Operation);
    if (Operation != opRemove)
        return;
    // Separate tests rather than an else chain, because one list may serve several of these
    // properties and each has to let go of it. Going through the setters also unregisters the
    // change link and repaints.
    if (AComponent == FImages)
        SetImages(nullptr);
    if (AComponent == FHotImages)
        SetHotImages(nullptr);
    if (AComponent == FDisabledImages)
        SetDisabledImages(nullptr);
    // The menu is going away by itself, so clearing the pointer is enough.
    if (AComponent == FDropDownMenu)
        FDropDownMenu = nullptr;
    // Drops the whole link along with its action. GetAction then returns null, and Click no longer
    // tries to run it.
    if (FActionLink && AComponent == FActionLink->GetAction())
        FActionLink.reset();
}

// --- properties --------------------------------------------------------------------------
void TAdvCustomGlowButton::SetImageIndex(int Value)
{
    // StoreChanged is true only when the value differs, so setting the same value again costs
    // nothing. Setters in this section call ContentChanged where a new measure may be needed and
    // Invalidate where a repaint will do.
    if (StoreChanged(FImageIndex, Value))
        ContentChanged();
}

void TAdvCustomGlowButton::SetImageListType(TImageListType Value)
{
    if (StoreChanged(FImageListType, Value))
        ContentChanged();
}

void TAdvCustomGlowButton::SetStyle(TAdvButtonStyle Value)
{
    if (StoreChanged(FStyle, Value))
        Invalidate();
}

void TAdvCustomGlowButton::SetGroupIndex(int Value)
{
    // This setter and the one for AllowAllUp act only through BroadcastGroup and ask for no
    // repaint or measure themselves.
    if (StoreChanged(FGroupIndex, Value))
        BroadcastGroup();
}

void TAdvCustomGlowButton::SetAllowAllUp(bool Value)
{
    if (StoreChanged(FAllowAllUp, Value))
        BroadcastGroup();
}

void TAdvCustomGlowButton::SetTransparent(bool Value)
{
    if (StoreChanged(FTransparent, Value))
        Invalidate();
}

void TAdvCustomGlowButton::SetLayout(AdvGlowButton::TButtonLayout Value)
{
    if (StoreChanged(FLayout, Value))
        ContentChanged();
}

void TAdvCustomGlowButton::SetDropDownButton(bool Value)
{
    if (!StoreChanged(FDropDownButton, Value))
        return;
    // The parent arranges its children again before the repaint, since showing or hiding the
    // drop-down part can change the room the button needs.
    if (GetParent())
        GetParent()->Realign();
    Invalidate();
}

void TAdvCustomGlowButton::SetDropDownSplit(bool Value)
{
    if (StoreChanged(FDropDownSplit, Value))
        Invalidate();
}

void TAdvCustomGlowButton::SetDropDownPosition(TDropDownPosition Value)
{
    if (!StoreChanged(FDropDownPosition, Value))
        return;
    // The position matters to the parent's arrangement only while the drop-down button is shown;
    // otherwise a repaint is enough.
    if (FDropDownButton && GetParent())
        GetParent()->Realign();
    Invalidate();
}

void TAdvCustomGlowButton::SetDropDownDirection(TDropDownDirection Value)
{
    if (StoreChanged(FDropDownDirection, Value))
        Invalidate();
}

void TAdvCustomGlowButton::SetShowCaption(bool Value)
{
    if (StoreChanged(FShowCaption, Value))
        ContentChanged();
}

void TAdvCustomGlowButton::SetAntiAlias(TAntiAlias Value)
{
    if (StoreChanged(FAntiAlias, Value))
        Invalidate();
}

void TAdvCustomGlowButton::SetBorderStyle(TBorderStyle Value)
{
    if (StoreChanged(FBorderStyle, Value))
        Invalidate();
}

void TAdvCustomGlowButton::SetPosition(TButtonPosition Value)
{
    if (StoreChanged(FButtonPosition, Value))
        Invalidate();
}

void TAdvCustomGlowButton::SetFocusType(TFocusType Value)
{
    if (StoreChanged(FFocusType, Value))
        Invalidate();
}

void TAdvCustomGlowButton::SetShowDisabled(bool Value)
{
    if (StoreChanged(FShowDisabled, Value))
        Invalidate();
}

void TAdvCustomGlowButton::SetSpacing(int Value)
{
    if (StoreChanged(FSpacing, Value))
        Invalidate();
}

void TAdvCustomGlowButton::SetAutoSize(bool Value)
{
    // The value lives in the base class, so it is compared through the getter instead of
    // StoreChanged. ContentChanged must follow the base call, as it reads the new state: turning
    // AutoSize on asks for a measure, turning it off only repaints.
    if (Value == GetAutoSize())
        return;
    TCustomControl::SetAutoSize(Value);
    ContentChanged();
}

void TAdvCustomGlowButton::SetWordWrap(bool Value)
{
    if (StoreChanged(FWordWrap, Value))
        Invalidate();
}

void TAdvCustomGlowButton::SetMarginVert(int Value)
{
    if (StoreChanged(FMarginVert, Value))
        ContentChanged();
}

void TAdvCustomGlowButton::SetMarginHorz(int Value)
{
    if (StoreChanged(FMarginHorz, Value))
        ContentChanged();
}

void TAdvCustomGlowButton::SetRounded(bool Value)
{
    if (StoreChanged(FRounded, Value))
        Invalidate();
}

void TAdvCustomGlowButton::SetTrimming(StringTrimming Value)
{
    if (StoreChanged(FTrimming, Value))
        Invalidate();
}

void TAdvCustomGlowButton::SetAlwaysShowAccel(bool Value)
{
    if (StoreChanged(FAlwaysShowAccel, Value))
        Invalidate();
}

void TAdvCustomGlowButton::SetWideCaption(const String& Value)
{
    if (StoreChanged(FWideCaption, Value))
        ContentChanged();
}

void TAdvCustomGlowButton::SetDefault(bool Value)
{
    FDefault = Value;
    // FActive follows only once the window exists. Before that just the property is stored and
    // FActive stays as it was.
    if (HandleAllocated())
        FActive = Value;
}

void TAdvCustomGlowButton::SetShortCutHint(const String& Value)
{
    // The text is kept even without a hint window; one that already exists is updated at once.
    FShortCutHintText = Value;
    if (FShortCutHint)
        FShortCutHint->SetCaption(Value);
}

// --- size states ------------------------------------------------------------------------
void TAdvCustomGlowButton::SetMaxButtonSizeState(TButtonSizeState Value)
{
    if (!StoreChanged(FMaxButtonSizeState, Value))
        return;
    // A new maximum takes effect immediately, so the button goes to that state whether it is
    // larger or smaller than the current one.
    ApplySizeState(Value);
}

void TAdvCustomGlowButton::SetMinButtonSizeState(TButtonSizeState Value)
{
    if (!StoreChanged(FMinButtonSizeState, Value))
        return;
    // The minimum only pushes the button up. One already at or above it keeps its state. The
    // comparison relies on TButtonSizeState being declared from small to large.
    if (FButtonSizeState < Value)
        ApplySizeState(Value);
}

// Moves the button to another size state. With AutoSize on, every state but bsLarge forces the
// glyph to the left and the drop-down to the right, so the user's own layout is saved on leaving
// bsLarge and restored on return.
void TAdvCustomGlowButton::ApplySizeState(TButtonSizeState Value)
{
    using namespace AdvGlowButton;
    if (FButtonSizeState == Value)
        return;
    // The early return above means that a button in bsLarge is leaving it here. Moves between the
    // smaller states skip this, so the saved values are not overwritten by the forced ones.
    if (FButtonSizeState == bsLarge) {
        FOldLayout = FLayout;
        FOldDropDownPosition = FDropDownPosition;
    }
    FButtonSizeState = Value;
    if (GetAutoSize()) {
        if (Value == bsLarge) {
            // The fields are written directly, as the setters would each trigger their own
            // measure, parent realign or repaint halfway through the change.
            FLayout = FOldLayout;
            FDropDownPosition = FOldDropDownPosition;
        } else {
            FLayout = blGlyphLeft;
            FDropDownPosition = dpRight;
        }
    }
    // Raised before the repaint below, so that the paint which shows the new state already sees
    // it.
    FFirstPaint = true;
    Invalidate();
    if (HandleAllocated())
        Repaint();
}

void TAdvCustomGlowButton::ChangeScale(int M, int D)
{
    TCustomControl::ChangeScale(M, D);
    // The notes font belongs to the button, so it is scaled here by the same ratio. MulDiv rounds
    // to the nearest whole number: a height of -11 scaled by 120/96 is -13.75 and becomes -14.
    // With M equal to D there is nothing to do.
    if (M != D)
        FNotesFont->SetHeight(MulDiv(FNotesFont->GetHeight(), M, D));
}

// --- actions ------------------------------------------------------------------------------
TBasicAction* TAdvCustomGlowButton::GetAction() const
{
    // The link exists only while an action is set, so no link means no action.
    return FActionLink ? FActionLink->GetAction() : nullptr;
}

void TAdvCustomGlowButton::SetAction(TBasicAction* Value)
{
    // Removing the action drops the link but keeps the caption, image and state that the action
    // had supplied.
    if (!Value) {
        FActionLink.reset();
        return;
    }
    // The link is created once and then pointed at each later action.
    if (!FActionLink)
        FActionLink.reset(New<TAdvGlowButtonActionLink>(this));
    FActionLink->SetAction(Value);
    // Lets Notification drop the link when the action is destroyed before the button.
    Value->FreeNotification(this);
    // The action's group, image and checked state, then a new measure.
    if (auto* action = dynamic_cast<TCustomAction*>(Value)) {
        // A group set on the button itself wins; the action's group is taken only while the index
        // is still 0.
        if (FGroupIndex == 0)
            SetGroupIndex(action->GetGroupIndex());
        SetImageIndex(action->GetImageIndex());
        SetDown(action->GetChecked());
        // An action without a caption does not erase the one the button has.
        if (action->GetCaption().size())
            SetCaption(action->GetCaption());
        SetEnabled(action->GetEnabled());
    }
    // Asked for even when none of the setters above saw a change, and also for actions that are
    // not a TCustomAction.
    ContentChanged();
}

// Runs one click in a fixed order: the form's modal result, OnInternalClick, then either the
// action or the inherited click handling.
void TAdvCustomGlowButton::Click()
{
    // Set before any handler runs, so a handler can still change the form's result and keep the
    // dialog open.
    if (TCustomForm* form = GetParentForm(this))
        form->SetModalResult(FModalResult);
    if (OnInternalClick)
        OnInternalClick(this);
    // With an action and no handler of its own, the button runs the action.
    if (!OnClick && FActionLink && FActionLink->GetAction()) {
        // Returns right after the action, so that the inherited Click does not handle the same
        // click again.
        FActionLink->Execute(this);
        return;
    }
    // Reached when the button has its own OnClick, even if an action is set, or when it has no
    // action.
    TCustomControl::Click();
}
