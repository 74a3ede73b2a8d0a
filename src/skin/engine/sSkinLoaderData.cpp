// The third load pass: the skin-wide values of "GLOBALINFO", the two outer
// effects, every section with its three paint states, the sections of
// CommonSections, the palette and the colour adjustments.
//
// Keys are read with section inheritance: a key missing in a section is
// looked up in the section its "PARENTCLASS" names. Parent chains may loop
// (A names B, B names A); every read remembers the sections it has visited
// and ends with the default when it meets one again.
#include "sSkinLoaderParts.h"
#include "acShadow.h"
#include "acntUtils.h"
#include "sAlphaGraph.h"
#include "sGradient.h"
#include "sGraphUtils.h"
#include "sSkinManager.h"
#include "sWindowHelpers.h"
#include <climits>
#include <algorithm>

using namespace skinload;

namespace {

// Values read straight from this section through the ini have no inheritance: a PARENTCLASS in it
// is not followed for them.
const String GlobalInfo = L"GLOBALINFO";
// A value of "?" stands for no value, both as a parent name and as a flag. Str does not treat it
// so and returns it as written.
const String Absent = L"?";

// The readers of one option text. A read follows "PARENTCLASS" from
// section to section; each section's parent is found once. A chain longer
// than the number of sections has met a loop and ends there.
class TReaders {
public:
    // Resolves each section's parent name to an index once, so that a read only follows integers.
    // A section ends up with -1 when it names no parent, names "?", or names a section that the
    // text lacks.
    explicit TReaders(const TacSkinIni& Ini) : ini(Ini)
    {
        parents.assign(static_cast<std::size_t>(ini.SectionCount()), -1);
        for (int i = 0; i < ini.SectionCount(); ++i) {
            String parent;
            // The search by index looks in section i alone, so the parent name itself is not
            // inherited.
            if (ini.Find(i, L"PARENTCLASS", parent) && !parent.empty() && parent != Absent) {
                const int index = ini.FindSection(parent);
                // A section naming itself becomes a root here. Longer loops stay in the table and
                // are cut off by the step limit in Int and Found.
                parents[static_cast<std::size_t>(i)] = index == i ? -1 : index;
            }
        }
    }

    // Default is used only when no section of the chain has the key; a key present with an empty
    // text gives that empty text.
    String Str(const String& Section, const String& Key, const String& Default) const
    {
        String value;
        return Found(ini.FindSection(Section), Key, value) ? value : Default;
    }

    // The nearest section with the key decides. If it holds "?", the result is Default and the
    // parents are not asked. The comparison is by case, so "TRUE" and "1" are true, while "true"
    // or "yes" is false.
    bool Bool(const String& Section, const String& Key, bool Default) const
    {
        String value;
        if (!Found(ini.FindSection(Section), Key, value) || value == Absent)
            return Default;
        return value == L"TRUE" || value == L"1";
    }

    // Unlike Str and Bool, this goes on to the parent when a key is present but unusable: with
    // "abc" or -5 in the child and 12 in the parent the result is 12. With Raw a missing value
    // comes back as -1 whatever Default says, so that the caller can tell it from 0.
    Integer Int(const String& Section, const String& Key, Integer Default, Integer Bound = INT_MAX,
                bool Raw = false) const
    {
        Integer value = -1;
        String text;
        int section = ini.FindSection(Section);
        // A chain without a loop visits at most as many sections as there are, so the limit never
        // cuts a valid one short. With two sections, A naming B and B naming A, the walk is A, B,
        // A and then ends.
        for (int steps = 0; section >= 0 && steps <= ini.SectionCount(); ++steps, section = parents[section])
            if (ini.Find(section, Key, text)) {
                // A text that is no number turns into -1 and so falls under the same rule as a
                // negative one.
                value = StrToIntDef(text, -1);
                // A negative value counts as missing.
                if (value >= 0)
                    break;
            }
        if (value < 0)
            value = Raw ? -1 : Default;
        // The upper limit also applies to Default. With a bound of 255 a value of 300 becomes 255,
        // while the -1 of a Raw read passes unchanged.
        return std::min(value, Bound);
    }

private:
    // Stops at the first section that has the key, whatever its text is. A Section of -1, an
    // unknown name, gives false at once and leaves Value alone.
    bool Found(int Section, const String& Key, String& Value) const
    {
        for (int steps = 0; Section >= 0 && steps <= ini.SectionCount(); ++steps, Section = parents[Section])
            if (ini.Find(Section, Key, Value))
                return true;
        return false;
    }

    // Held by reference: the option text must outlive the readers and keep its sections, since
    // parents holds indexes into it.
    const TacSkinIni& ini;
    // By section index, the index of the parent section, or -1 where the chain ends.
    std::vector<int> parents;
};

// The starting point for a section without a parent to copy. Three states is also the default used
// when a skin section has no STATES key.
TsGeneralData DefaultSection()
{
    TsGeneralData section;
    section.States = 3;
    return section;
}

// The keys of each paint state: normal, hot, and the third state.
struct TStateKeys {
    const wchar_t* Color;
    const wchar_t* Font;
    // In the order left, top, right, bottom; ReadStateKeys pairs these by position with the fields
    // of the font colour.
    const wchar_t* Contour[4];
    const wchar_t* GlowColor;
    const wchar_t* GlowSize;
    const wchar_t* GradientPercent;
    const wchar_t* Gradient;
    const wchar_t* ImagePercent;
    const wchar_t* Transparency;
};
// Indexed by paint state, the same index as Props of a section. The rows are filled by position,
// so a new field in TStateKeys needs its text at the same place in all three.
const TStateKeys StateKeys[3] = {
    {L"COLOR", L"FONTCOLOR", {L"TCLEFT", L"TCTOP", L"TCRIGHT", L"TCBOTTOM"}, L"GCOL", L"GSIZE",
     L"GRADIENTPERCENT", L"GRADIENTDATA", L"IMAGEPERCENT", L"TRANSPARENCY"},
    {L"HOTCOLOR", L"HOTFONTCOLOR", {L"HOTTCLEFT", L"HOTTCTOP", L"HOTTCRIGHT", L"HOTTCBOTTOM"}, L"HGCOL",
     L"HGSIZE", L"HOTGRADIENTPERCENT", L"HOTGRADIENTDATA", L"HOTIMAGEPERCENT", L"HOTTRANSPARENCY"},
    {L"COLOR2", L"FONTCOLOR2", {L"TCLEFT2", L"TCTOP2", L"TCRIGHT2", L"TCBOTTOM2"}, L"GCOL2", L"GSIZE2",
     L"GRADIENTPERCENT2", L"GRADIENTDATA2", L"IMAGEPERCENT2", L"TRANSPARENCY2"},
};

// One paint state's keys over Target: Int reads a number (a missing key
// keeps the value given), Text the gradient's text (false: no such key).
template <typename TInt, typename TText>
void ReadStateKeys(int State, TsGenState& Target, const TInt& Int, const TText& Text)
{
    const TStateKeys& k = StateKeys[State];
    // The present value of each field is handed over as the default, so what Target holds before
    // the call decides what a missing key gives.
    Target.Color = Int(k.Color, Target.Color);
    Target.FontColor.Color = Int(k.Font, Target.FontColor.Color);
    TColor* contour[4] = {&Target.FontColor.Left, &Target.FontColor.Top, &Target.FontColor.Right,
                          &Target.FontColor.Bottom};
    for (int i = 0; i < 4; ++i)
        *contour[i] = Int(k.Contour[i], *contour[i]);
    Target.GlowColor = Int(k.GlowColor, Target.GlowColor);
    Target.GlowSize = Int(k.GlowSize, Target.GlowSize);
    Target.GradientPercent = Int(k.GradientPercent, Target.GradientPercent);
    // Comes after the gradient percent is read, because a text shorter than four characters means
    // no gradient and must override that percent with 0. When Text returns false, the gradient
    // already in Target stays.
    if (String gradient; Text(k.Gradient, gradient)) {
        Target.GradientArray.clear();
        if (gradient.size() < 4)
            Target.GradientPercent = 0;
        else
            ParseGradientString(gradient, Target.GradientArray);
    }
    Target.ImagePercent = Int(k.ImagePercent, Target.ImagePercent);
    Target.Transparency = Int(k.Transparency, Target.Transparency);
}

// The keys of one paint state, over Base; a missing gradient is none.
void ReadState(const TReaders& r, const String& Section, int State, TsGenState& Target)
{
    // The text reader here always answers true and gives a single space for a missing key. That is
    // shorter than four characters, so the gradient list is emptied and the percent becomes 0,
    // even if a GRADIENTPERCENT key was found.
    ReadStateKeys(
        State, Target, [&](const wchar_t* Key, Integer Value) { return r.Int(Section, Key, Value); },
        [&](const wchar_t* Key, String& Text) {
            Text = r.Str(Section, Key, L" ");
            return true;
        });
}

// A common section's integer: "0x" for hexadecimal; missing or negative
// keeps Current.
Integer CommonInt(const TacSkinIni& Ini, int Section, const String& Key, Integer Current)
{
    // Looks in this one section only. Inheritance for common sections comes from copying the
    // parent entry beforehand and passing its values as Current.
    String text;
    if (!Ini.Find(Section, Key, text))
        return Current;
    // StrToInt takes "$" as the hexadecimal prefix, so "0x1F" is rewritten to "$1F" and read as
    // 31.
    if (text.size() > 2 && text[0] == L'0' && (text[1] == L'x' || text[1] == L'X'))
        text.replace(0, 2, 1, L'$');
    const Integer value = StrToIntDef(text, -1);
    return value < 0 ? Current : value;
}

void ReadCommonState(const TacSkinIni& Ini, int Section, int State, TsGenState& Target)
{
    // Here a missing gradient key returns false, so a gradient copied from the parent section
    // survives, unlike in ReadState.
    ReadStateKeys(
        State, Target, [&](const wchar_t* Key, Integer Value) { return CommonInt(Ini, Section, Key, Value); },
        [&](const wchar_t* Key, String& Text) { return Ini.Find(Section, Key, Text); });
}

// Sets the top byte to full opacity and keeps the colour below it: 0x00123456 becomes 0xFF123456.
Cardinal WithAlpha(Cardinal Color)
{
    return Color | 0xFF000000;
}

} // namespace

// Fills CommonSkinData, the outer effects, gd and the palette in that order, since later steps
// read what earlier ones stored. Without an option text gd is emptied, yet the common sections are
// still added and the palette is built from defaults. The skin version and the master bitmap are
// only read here, so they must be set before the call. An exception leaves the tables partly
// filled, and the caller has to deal with that.
void TsSkinManager::LoadAllGeneralData(const TacSkinSource& Source)
{
    if (Source.Ini) {
        const TacSkinIni& ini = *Source.Ini;
        const TReaders r(ini);
        // Index of the scale step, used for both the key suffix and the percentage; 0 means that
        // no suffixed keys are looked up.
        const Integer scale = GetScale();
        const String suffix = ScaleSuffixes[scale];
        const int globalIndex = ini.FindSection(GlobalInfo);
        TsSkinData& d = CommonSkinData;
        auto plain = [&](const wchar_t* key, Integer def) { return ini.ReadInteger(GlobalInfo, key, def); };
        // A key with the scale's suffix wins and is taken as it stands, being meant for that
        // scale. Otherwise the plain key, or its default, is multiplied by the percentage: at 150
        // percent a TITLEHEIGHT of 30 gives 45. The division drops fractions, and a suffixed text
        // that is no number gives the scaled default without trying the plain key.
        auto scaled = [&](const String& key, Integer def) {
            if (scale > 0) {
                String text;
                if (ini.Find(GlobalInfo, key + suffix, text))
                    return StrToIntDef(text, def * ScalePercents[scale] / 100);
            }
            return plain(key.c_str(), def) * ScalePercents[scale] / 100;
        };

        d.Author = ini.ReadString(GlobalInfo, L"AUTHOR", String());
        d.Description = ini.ReadString(GlobalInfo, L"DESCRIPTION", String());
        d.MainFont = ini.ReadString(GlobalInfo, L"MainFont", String());
        d.ExBorderWidth = plain(L"BORDERWIDTH", 4);
        d.ExTitleHeight = scaled(L"TITLEHEIGHT", 30);
        if (d.ExTitleHeight <= 0)
            d.ExTitleHeight = 30;
        // Falls back to the title height when missing, zero or negative, which is why the title
        // height has to be settled first.
        d.ExMaxHeight = scaled(L"MAXHEIGHT", 0);
        if (d.ExMaxHeight <= 0)
            d.ExMaxHeight = d.ExTitleHeight;
        d.ExCenterOffs = scaled(L"CENTEROFFSET", 0);
        // Without the key, the window frame width that the system reports is used.
        d.ExContentOffs = plain(L"FORMOFFSET", GetSystemMetrics(SM_CXFRAME));
        d.ExDrawMode = plain(L"BORDERMODE", 0);
        d.BrightMin = plain(L"BRIGHTMIN", -50);
        d.BrightMax = plain(L"BRIGHTMAX", 50);
        d.ExShadowOffs = plain(L"ALIGNOFFSET", 0);
        // The three side offsets default to the common ALIGNOFFSET value, so that one must be read
        // before them.
        d.ExShadowOffsR = plain(L"ALIGNOFFSETR", d.ExShadowOffs);
        d.ExShadowOffsT = plain(L"ALIGNOFFSETT", d.ExShadowOffs);
        d.ExShadowOffsB = plain(L"ALIGNOFFSETB", d.ExShadowOffs);
        // Scaling is applied after the read, so the default grows with the scale as well as a
        // value from the skin.
        d.WndShadowRadius = ScaleInt(plain(L"WSHRAD", 17));
        d.WndShadowOffset = ScaleInt(plain(L"WSHOFFS", 2));
        d.WndShadowSize = ScaleInt(plain(L"WSHSIZE", 13));
        d.WndShadowColorN = static_cast<TColor>(plain(L"WSHCOLN", static_cast<Integer>(0x44000000)));
        // The default lies above the signed range; it passes through Integer as a negative number
        // and returns to the same bits in the colour.
        d.WndShadowColorA = static_cast<TColor>(plain(L"WSHCOLA", static_cast<Integer>(0x99000000)));
        d.BISpacing = ScaleInt(plain(L"BISPACE", 0));
        d.BIVAlign = plain(L"BIVALIGN", 0);
        d.BIRightMargin = plain(L"BIRIGHT", 0);
        d.BILeftMargin = plain(L"BILEFT", 0);
        d.BITopMargin = plain(L"BITOP", 0);
        d.BIKeepHUE = plain(L"BIKEEPHUE", 0);
        d.UseAeroBluring = plain(L"AEROBLUR", 0) != 0;
        // One glow-frame count for the five large title glyphs, never more
        // frames than the section has keys to name them.
        const Integer glowKeys = globalIndex < 0 ? 0 : static_cast<Integer>(ini.Section(globalIndex).Keys.size());
        // The lower limit matters as much as the upper: a negative count would turn into a huge
        // size in the assign below. With 40 keys in the section, a count of 1000 becomes 40 and a
        // count of -1 becomes 0.
        const Integer glowFrames = std::clamp<Integer>(plain(L"BICONCLOSEGLOW", 0), 0, glowKeys);
        for (int i = 0; i < GlowTitleGlyphCount; ++i) {
            ConstData.GlowMargins[i] = scaled(String(TitleGlyphNames[i]) + L"GLOWMARGIN", 0);
            ConstData.TitleGlows[i].assign(static_cast<std::size_t>(glowFrames), -1);
        }
        d.Shadow1Color = plain(L"SHADOW1COLOR", 0);
        d.Shadow1Offset = plain(L"SHADOW1OFFSET", 0);
        d.Shadow1Blur = plain(L"SHADOW1BLUR", -1);
        d.Shadow1Transparency = plain(L"SHADOW1TRANSPARENCY", 0);
        d.ComboBoxMargin = plain(L"COMBOMARGIN", 2);
        d.SliderMargin = plain(L"SLIDERMARGIN", 1);

        // The outer effects: entry 0 the light outline, entry 1 the shadow.
        oe.assign(2, TacOutEffData());
        {
            TacOutEffData& sh = oe[1];
            // A width of -1 asks for a value worked out from the generated shadow bitmap further
            // down, which happens for source 2 only.
            sh.WidthL = plain(L"SH_WIDTHL", -1);
            sh.WidthR = plain(L"SH_WIDTHR", -1);
            sh.WidthT = plain(L"SH_WIDTHT", -1);
            sh.WidthB = plain(L"SH_WIDTHB", -1);
            sh.OffsetL = ScaleInt(plain(L"SH_OFFSETL", 3));
            sh.OffsetR = ScaleInt(plain(L"SH_OFFSETR", 3));
            sh.OffsetT = ScaleInt(plain(L"SH_OFFSETT", 2));
            sh.OffsetB = ScaleInt(plain(L"SH_OFFSETB", 5));
            sh.ColorL = plain(L"SH_COLORL", 0);
            // This colour is a marker and not a visible one: it makes the drawing below fill the
            // whole image with ColorL, so the other side colours of the shadow are not needed.
            sh.ColorT = 0xFF00FF;
            sh.Opacity = plain(L"SH_OPACITY", 60);
            sh.Source = plain(L"SH_SOURCE", 2);
            sh.Radius = ScaleInt(plain(L"SH_RADIUS_OE", 9));
            sh.Blur = ScaleInt(plain(L"SH_BLUR_OE", 5));

            TacOutEffData& lo = oe[0];
            // The outline can have a colour for each side. Unless the top colour comes out as the
            // marker 0xFF00FF, the image for source 2 is painted in four parts.
            lo.ColorL = ColorToSkinColor(plain(L"LO_COLORL", 0xFFFFFF), this);
            lo.ColorR = ColorToSkinColor(plain(L"LO_COLORR", 0xFFFFFF), this);
            lo.ColorT = ColorToSkinColor(plain(L"LO_COLORT", 0), this);
            lo.ColorB = ColorToSkinColor(plain(L"LO_COLORB", 0xFFFFFF), this);
            lo.WidthL = plain(L"LO_WIDTHL", -1);
            lo.WidthR = plain(L"LO_WIDTHR", -1);
            lo.WidthT = plain(L"LO_WIDTHT", -1);
            lo.WidthB = plain(L"LO_WIDTHB", -1);
            lo.OffsetL = ScaleInt(plain(L"LO_OFFSETL", 2));
            lo.OffsetR = ScaleInt(plain(L"LO_OFFSETR", 2));
            lo.OffsetT = ScaleInt(plain(L"LO_OFFSETT", 2));
            lo.OffsetB = ScaleInt(plain(L"LO_OFFSETB", 4));
            lo.Radius = ScaleInt(plain(L"LO_RADIUS_OE", 9));
            lo.Blur = ScaleInt(plain(L"LO_BLUR_OE", 5));
            lo.Source = plain(L"LO_SOURCE", 2);
            lo.Opacity = plain(L"LO_OPACITY", 200);
        }
        static const wchar_t* const effectKeys[2] = {L"LO_MASK", L"SH_MASK"};
        for (int e = 0; e < 2; ++e) {
            TacOutEffData& effect = oe[e];
            // Only positive widths are scaled, so that the -1 marker reaches the calculation below
            // unchanged.
            for (Integer* width : {&effect.WidthL, &effect.WidthT, &effect.WidthR, &effect.WidthB})
                if (*width > 0)
                    *width = ScaleInt(*width);
            const String key = effectKeys[e];
            // Stays -1 when the effect gets no image: source 1 without a key in the skin, or a
            // source other than 1 and 2, which is then set to 0.
            effect.Mask = -1;
            if (effect.Source == 1) {
                String value;
                bool plainKey = false;
                // An image made for the current scale is preferred. plainKey records that only the
                // unscaled one was found, which then has to be resampled if the scale is above 0.
                if (scale == 0 || !ini.Find(GlobalInfo, key + suffix, value)) {
                    plainKey = ini.Find(GlobalInfo, key, value);
                    if (!plainKey)
                        continue;
                }
                TsMaskData image;
                ParseBorderEntry(UpperCase(value), image);
                image.PropertyName = key;
                image.ClassName = GlobalInfo;
                // Not -1 at this point, because the key has just been found in that section.
                image.SkinIndex = globalIndex;
                image.Manager = this;
                image.CornerType = 0;
                if (plainKey && scale > 0) {
                    // The unscaled image, resampled to the scale.
                    for (std::int16_t* v : {&image.WL, &image.WT, &image.WR, &image.WB, &image.BorderWidth})
                        *v = static_cast<std::int16_t>(ScaleInt(*v));
                    if (TBitmap* from = MasterBitmap; from && !image.R.IsEmpty()) {
                        TOwned<TBitmap> alpha;
                        // An image with a separate mask part is first joined into one bitmap with
                        // alpha, so that colour and mask are resampled together. It is split again
                        // afterwards, because the entry keeps its mask type.
                        if (image.MaskType == 1)
                            alpha.reset(MaskedImageToAlpha(from, image.R));
                        else {
                            alpha.reset(MakeBitmap32(image.R.Width(), image.R.Height()));
                            BitBlt(alpha->GetCanvas()->GetHandle(), 0, 0, image.R.Width(), image.R.Height(),
                                   from->GetCanvas()->GetHandle(), image.R.left, image.R.top, SRCCOPY);
                        }
                        if (alpha) {
                            const int w = ScaleInt(alpha->GetWidth()), h = ScaleInt(alpha->GetHeight());
                            TOwned<TBitmap> resized(MakeBitmap32(w, h));
                            ResampleBitmap(alpha.get(), resized.get(), w, h, 0);
                            if (image.MaskType == 1)
                                resized.reset(AlphaToMaskedImage(resized.get()));
                            if (resized) {
                                // From here on the rectangle refers to the entry's own bitmap and
                                // no longer to the master bitmap, so the two fields must change
                                // together.
                                image.R = TRect(0, 0, resized->GetWidth(), resized->GetHeight());
                                // Hands the bitmap over to the entry; without the release it would
                                // be freed at the end of this block.
                                image.Bmp = resized.release();
                            }
                        }
                    }
                }
                ma.push_back(std::move(image));
                // The new entry is the last one, so its index is one less than the count.
                effect.Mask = static_cast<Integer>(ma.size()) - 1;
            } else if (effect.Source == 2) {
                // The extra size of the shadow: the offsets of both sides of
                // each direction.
                TOwned<TBitmap> shadow(MakeShadowBitmap(0, effect.Radius, 0, effect.OffsetT + effect.OffsetB,
                                                        effect.OffsetL + effect.OffsetR, effect.Blur, true));
                const int w = shadow->GetWidth(), h = shadow->GetHeight();
                // The fixed borders follow the offsets and leave at least one pixel between them
                // to stretch. With h = 40, OffsetT = 2 and OffsetB = 5, the top is (40 + 2 - 5 -
                // 1) / 2 = 18 and the bottom (40 + 5 - 2 - 1) / 2 = 21, together 39.
                if (effect.WidthL == -1)
                    effect.WidthL = (w + effect.OffsetL - effect.OffsetR - 1) / 2;
                if (effect.WidthR == -1)
                    effect.WidthR = (w + effect.OffsetR - effect.OffsetL - 1) / 2;
                if (effect.WidthT == -1)
                    effect.WidthT = (h + effect.OffsetT - effect.OffsetB - 1) / 2;
                if (effect.WidthB == -1)
                    effect.WidthB = (h + effect.OffsetB - effect.OffsetT - 1) / 2;
                // Twice the height of the shadow: the colours go into the upper half and the
                // shadow image itself into the lower half.
                TOwned<TBitmap> bmp(MakeBitmap32(w, h * 2));
                BitBlt(bmp->GetCanvas()->GetHandle(), 0, h, w, h, shadow->GetCanvas()->GetHandle(), 0, 0, SRCCOPY);
                if (effect.ColorT == 0xFF00FF)
                    FillBitmap32Rect(bmp.get(), TRect(0, 0, w, h), effect.ColorL, 255);
                else {
                    // Top and bottom colours fill the two halves first, as the side triangles are
                    // painted over them.
                    FillBitmap32Rect(bmp.get(), TRect(0, 0, w, h / 2), effect.ColorT, 255);
                    FillBitmap32Rect(bmp.get(), TRect(0, h / 2, w, h), effect.ColorB, 255);
                    // Triangles from the side edges to the middle.
                    for (int y = 0; y < h; ++y) {
                        // The triangle is one pixel wider with each row towards the middle and
                        // narrows again after it. For h = 10, row 0 reaches 0 pixels, rows 4 and 5
                        // reach 4, and row 9 reaches 0. Half the width is the limit, so the left
                        // and right sides do not overlap.
                        const int reach = std::min(y, h - 1 - y);
                        FillBitmap32Rect(bmp.get(), TRect(0, y, std::min(reach, w / 2), y + 1), effect.ColorL, 255);
                        FillBitmap32Rect(bmp.get(), TRect(w - std::min(reach, w / 2), y, w, y + 1), effect.ColorR, 255);
                    }
                }
                const Integer index = MakeNewItem(globalIndex, key, GlobalInfo, itisaBorder, TRect(0, 0, w, h * 2), 1, 1, 1);
                TsMaskData& image = ma[index];
                // Replaces the border sizes of the new entry with the widths found above, whether
                // they came from the skin or from the calculation.
                image.WL = static_cast<std::int16_t>(effect.WidthL);
                image.WT = static_cast<std::int16_t>(effect.WidthT);
                image.WR = static_cast<std::int16_t>(effect.WidthR);
                image.WB = static_cast<std::int16_t>(effect.WidthB);
                image.Bmp = bmp.release();
                effect.Mask = index;
            } else
                effect.Source = 0;
        }

        // The version is not set in this function. From 8.45 to 13.99 the notice keeps the value
        // it had.
        if (d.Version < 8.45)
            FVersionNotice = -1;
        else if (d.Version > 13.99)
            FVersionNotice = 1;
        d.TabsCovering = static_cast<Byte>(ini.ReadInteger(L"TABTOP", L"TABSCOVERING", 0));
        d.RibbonCovering = static_cast<Byte>(ini.ReadInteger(L"RIBBONTAB", L"TABSCOVERING", 0));
        // Numbers outside the range are pulled to its ends before the cast, so a negative one
        // gives 0 and a large one arsDefault.
        d.ArrowStyle = static_cast<TacArrowsStyle>(std::clamp<Integer>(plain(L"ARROWSTYLE", 0), 0, arsDefault));

        // Sections in file order.
        gd.clear();
        for (int s = 0; s < ini.SectionCount(); ++s) {
            const String& name = ini.Section(s).Name;
            TsGeneralData section = DefaultSection();
            section.ClassName = name;
            // Only the section's own key is stored, as written; the name is not checked against
            // the sections that exist.
            section.ParentClass = ini.ReadString(name, L"PARENTCLASS", String());
            section.ReservedBoolean = r.Bool(name, L"RESERVEDBOOLEAN", false);
            section.GiveOwnFont = r.Bool(name, L"GIVEOWNFONT", false);
            section.ShiftOnClick = r.Bool(name, L"SHIFTCLICK", false);
            section.GlowCount = r.Int(name, L"GLOW", 0, 255);
            section.GlowMargin = r.Int(name, L"GLOWMARGIN", 0, 255);
            section.States = r.Int(name, L"STATES", 3, 255);
            // Read raw, so an offset that is missing along the whole chain stays -1 and can be
            // told from an offset of 0.
            section.OuterOffset = TRect(r.Int(name, L"OUTOFFSL", -1, 255, true), r.Int(name, L"OUTOFFST", -1, 255, true),
                                        r.Int(name, L"OUTOFFSR", -1, 255, true), r.Int(name, L"OUTOFFSB", -1, 255, true));
            section.OuterOpacity = r.Int(name, L"OUTOPACITY", 200, 255);
            section.OuterMode = r.Int(name, L"OUTERMODE", 2);
            section.UseState2 = r.Int(name, L"USESTATE2", 0) == 1;
            ReadState(r, name, 0, section.Props[0]);
            // A section with fewer than two states looks the same when hot. Otherwise the hot keys
            // are read over the type's defaults and not over the normal state, so a missing hot
            // key does not take the normal colour.
            if (section.States < 2)
                section.Props[1] = section.Props[0];
            else
                ReadState(r, name, 1, section.Props[1]);
            // The third state needs a USESTATE2 of exactly 1; without it the state repeats the hot
            // one, so Props[2] is filled either way.
            if (section.UseState2)
                ReadState(r, name, 2, section.Props[2]);
            else
                section.Props[2] = section.Props[1];
            gd.push_back(std::move(section));
        }
    } else
        gd.clear();

    // Sections of CommonSections that the skin lacks.
    if (FCommonSections->Count() > 0) {
        const TacSkinIni common(FCommonSections->GetText());
        for (int s = 0; s < common.SectionCount(); ++s) {
            const String& name = common.Section(s).Name;
            // The skin's own section wins as a whole; no keys of the common one are merged into
            // it.
            if (GetSkinIndex(name) >= 0)
                continue;
            const String parentName = UpperCase(common.ReadString(name, L"PARENTCLASS", L"-1"));
            Integer parent = -1;
            // Takes the first match without regard to case. Common sections added earlier in this
            // loop are found too, so a common parent must stand before its children in the text.
            for (std::size_t i = 0; i < gd.size() && parent < 0; ++i)
                if (UpperCase(gd[i].ClassName) == parentName)
                    parent = static_cast<Integer>(i);
            // Inheritance by copy: all values of the parent come along, and the keys below replace
            // only what they name. The entry is built apart and added at the end, after the last
            // read of gd[parent].
            TsGeneralData section = parent >= 0 ? gd[parent] : DefaultSection();
            section.ClassName = name;
            section.ParentClass = parent >= 0 ? UpperCase(gd[parent].ClassName) : String();
            section.States = CommonInt(common, s, L"STATES", section.States);
            ReadCommonState(common, s, 0, section.Props[0]);
            if (section.States > 1)
                ReadCommonState(common, s, 1, section.Props[1]);
            else
                section.Props[1] = section.Props[0];
            // Not taken from the parent: without its own key the section has no third state, and
            // the copied one is replaced by the hot state.
            section.UseState2 = CommonInt(common, s, L"USESTATE2", 0) == 1;
            if (section.UseState2)
                ReadCommonState(common, s, 2, section.Props[2]);
            else
                section.Props[2] = section.Props[1];
            // The text is put in upper case first, so "true" counts here, unlike in the skin's own
            // sections. A key with some other text gives false and not the current value.
            auto flag = [&](const wchar_t* key, bool current) {
                String text;
                if (!common.Find(s, key, text))
                    return current;
                text = UpperCase(text);
                return text == L"1" || text == L"TRUE";
            };
            section.ReservedBoolean = flag(L"RESERVEDBOOLEAN", section.ReservedBoolean);
            section.GiveOwnFont = flag(L"GIVEOWNFONT", section.GiveOwnFont);
            section.GlowCount = CommonInt(common, s, L"GLOW", section.GlowCount);
            section.GlowMargin = CommonInt(common, s, L"GLOWMARGIN", section.GlowMargin);
            gd.push_back(std::move(section));
        }
    }

    // The palette.
    {
        // Many entries below use earlier ones as their defaults, so the order of the assignments
        // matters.
        TColor* p = Palette;
        auto key = [&](const wchar_t* name, Integer def) {
            return Source.Ini ? Source.Ini->ReadInteger(GlobalInfo, name, def) : def;
        };
        // Button colours are 32-bit values that may exceed the signed range.
        auto buttonKey = [&](const wchar_t* name, Cardinal def) -> TColor {
            String text;
            if (!Source.Ini || !Source.Ini->Find(GlobalInfo, name, text))
                return static_cast<TColor>(def);
            try {
                return static_cast<TColor>(static_cast<Cardinal>(StrToInt64(text) & 0xFFFFFFFF));
            } catch (Exception& e) {
                skinload::AddLoadPlace(e, skinload::KeyPlace(GlobalInfo, name));
                throw;
            }
        };
        auto sectionOf = [&](const wchar_t* name) { return GetSkinIndex(name); };

        p[pcMainColor] = key(L"COLOR", ColorToRGB(clBtnFace));
        p[pcLabelText] = key(L"FONTCOLOR", 0);
        // Colours here are in the order blue, green, red: the default 0xFF0000 is blue and the hot
        // 0x0000FF is red.
        p[pcWebText] = key(L"TCBOTTOM", 0xFF0000);
        p[pcWebTextHot] = key(L"TCTOP", 0x0000FF);
        if (const Integer edit = sectionOf(L"EDIT"); edit >= 0) {
            p[pcEditText] = ColorToRGB(gd[edit].Props[0].FontColor.Color);
            p[pcEditBG] = ColorToRGB(gd[edit].Props[0].Color);
        } else {
            p[pcEditText] = ColorToRGB(clWindowText);
            p[pcEditBG] = ColorToRGB(clWindow);
        }
        if (const Integer sel = sectionOf(L"SELECTION"); sel >= 0) {
            const TsGeneralData& s = gd[sel];
            const TsGenState& focused = s.States < 2 ? s.Props[0] : s.Props[1];
            p[pcSelectionBG] = s.Props[0].Color;
            p[pcSelectionText] = s.Props[0].FontColor.Color;
            p[pcSelectionBG_Focused] = focused.Color;
            p[pcSelectionText_Focused] = focused.FontColor.Color;
        } else
            p[pcSelectionBG] = p[pcSelectionText] = p[pcSelectionBG_Focused] = p[pcSelectionText_Focused] = -1;
        // Both -1 and 0xFF00FF count as no text colour. The background is then replaced together
        // with the text, so that the two always come from the same source and stay readable as a
        // pair.
        if (p[pcSelectionText] == -1 || p[pcSelectionText] == 0xFF00FF) {
            if (const Integer menu = sectionOf(L"MENUITEM"); menu >= 0) {
                const TsGenState& hot = gd[menu].Props[1];
                p[pcSelectionBG] = p[pcSelectionBG_Focused] = hot.Color;
                const TColor text = hot.FontColor.Color;
                // The palette holds colours: the system's is read now, and
                // the colour functions answer it as it is.
                p[pcSelectionText] = ColorToRGB(text == -1 || text == 0xFF00FF ? clHighlightText : text);
                p[pcSelectionText_Focused] = p[pcSelectionText];
            } else {
                p[pcSelectionText] = p[pcSelectionText_Focused] = ColorToRGB(clHighlightText);
                p[pcSelectionBG] = p[pcSelectionBG_Focused] = ColorToRGB(clHighlight);
            }
        }
        // The inverted pair defaults to the edit colours swapped, so both must already be known.
        p[pcEditBG_Inverted] = key(L"EDITBG_INV", p[pcEditText]);
        p[pcEditText_Inverted] = key(L"EDITTEXT_INV", p[pcEditBG]);
        p[pcEditBG_OddRow] = key(L"EDITBG_ODD", p[pcEditBG]);
        p[pcEditBG_EvenRow] = key(L"EDITBG_EVEN", MixColors(p[pcEditText], p[pcEditBG], 13));
        p[pcEditText_Ok] = key(L"EDITTEXT_OK", 0x404000);
        p[pcEditText_Warning] = key(L"EDITTEXT_WARN", 0x004C4C);
        p[pcEditText_Alert] = p[pcEditText_Caution] = p[pcEditText_Bypassed] = key(L"EDITTEXT_ALERT", 0x00006C);
        p[pcEditBG_Ok] = key(L"EDITBG_OK", 0xC9FFD2);
        p[pcEditBG_Warning] = key(L"EDITBG_WARN", 0xBAFFFF);
        p[pcEditBG_Alert] = p[pcEditBG_Caution] = p[pcEditBG_Bypassed] = key(L"EDITBG_ALERT", 0xDBDBFF);
        p[pcEditText_Highlight1] = key(L"EDITTEXT_H1", 0);
        p[pcEditText_Highlight2] = key(L"EDITTEXT_H2", 0);
        p[pcEditText_Highlight3] = key(L"EDITTEXT_H3", 0);
        p[pcBorder] = key(L"BORDERCOLOR", 0);
        const Cardinal main = static_cast<Cardinal>(p[pcMainColor]);
        // Only the defaults are made opaque. A colour given in the skin is used as written and has
        // to carry its own alpha byte.
        p[pcBtnColor1Active] = buttonKey(L"BTNCOLOR1ACTIVE", WithAlpha(MixColors(main, 0xFFFFFF, 177)));
        p[pcBtnColor2Active] = buttonKey(L"BTNCOLOR2ACTIVE", WithAlpha(main));
        p[pcBtnBorderActive] = key(L"BTNBORDERACTIVE", p[pcBorder]);
        p[pcBtnFontActive] = key(L"BTNFONTACTIVE", p[pcLabelText]);
        p[pcBtnColor1Normal] = buttonKey(L"BTNCOLOR1NORMAL", WithAlpha(main));
        p[pcBtnColor2Normal] = buttonKey(L"BTNCOLOR2NORMAL", WithAlpha(MixColors(main, 0, 244)));
        p[pcBtnBorderNormal] = key(L"BTNBORDERNORMAL", p[pcBorder]);
        p[pcBtnFontNormal] = key(L"BTNFONTNORMAL", p[pcLabelText]);
        p[pcBtnColor1Pressed] = buttonKey(L"BTNCOLOR1PRESSED", WithAlpha(MixColors(main, 0, 233)));
        p[pcBtnColor2Pressed] = buttonKey(L"BTNCOLOR2PRESSED", WithAlpha(MixColors(main, 0, 233)));
        p[pcBtnBorderPressed] = key(L"BTNBORDERPRESSED", p[pcBorder]);
        p[pcBtnFontPressed] = key(L"BTNFONTPRESSED", p[pcLabelText]);
        p[pcBtnToneRed] = key(L"COLORTONERED", 0xD5D5FF);
        p[pcBtnToneGreen] = key(L"COLORTONEGREEN", 0xE1FFD2);
        p[pcBtnToneBlue] = key(L"COLORTONEBLUE", 0xFFEDC9);
        // The active tones repeat the normal ones unless the skin gives them, so the normal ones
        // come first.
        p[pcBtnToneRedActive] = key(L"COLORTONEREDACTIVE", p[pcBtnToneRed]);
        p[pcBtnToneGreenActive] = key(L"COLORTONEGREENACTIVE", p[pcBtnToneGreen]);
        p[pcBtnToneBlueActive] = key(L"COLORTONEBLUEACTIVE", p[pcBtnToneBlue]);
        p[pcBtnRedText] = key(L"COLORTONEREDTEXT", 0x0000B4);
        p[pcBtnGreenText] = key(L"COLORTONEGREENTEXT", 0x28851A);
        p[pcBtnBlueText] = key(L"COLORTONEBLUETEXT", 0xAE7400);
        p[pcBtnRedTextActive] = key(L"COLORTONEREDTEXTACTIVE", p[pcBtnRedText]);
        p[pcBtnGreenTextActive] = key(L"COLORTONEGREENTEXTACTIVE", p[pcBtnGreenText]);
        p[pcBtnBlueTextActive] = key(L"COLORTONEBLUETEXTActive", p[pcBtnBlueText]);
        p[pcGrid] = key(L"GRIDLINE", -1);
        // With no grid colour the line is mixed from the edit text and background, which keeps it
        // in tune with the edit fields.
        if (p[pcGrid] == -1)
            p[pcGrid] = MixColors(p[pcEditText], p[pcEditBG], 30);
        if (const Integer hint = sectionOf(L"HINT"); hint >= 0) {
            p[pcHintBG] = ColorToRGB(gd[hint].Props[0].Color);
            p[pcHintText] = ColorToRGB(gd[hint].Props[0].FontColor.Color);
        } else {
            p[pcHintBG] = ColorToRGB(clInfoBk);
            p[pcHintText] = ColorToRGB(clInfoText);
        }
        CreateBrushes();
    }

    // These two sections must wait for the palette, as their colours come from it. A section of
    // the same name from the skin or the common sections is kept.
    if (GetSkinIndex(L"TRANSPARENT") < 0)
        AddNewSection(L"TRANSPARENT", -1, 1, 100, 0xFFFFFF, Palette[pcLabelText]);
    if (GetSkinIndex(L"MAINCOLOR") < 0)
        AddNewSection(L"MAINCOLOR", -1, 1, 0, Palette[pcMainColor], Palette[pcLabelText]);

    // Placed last so that the adjustments find the sections and the palette complete, including
    // the two sections added just above.
    ChangeSkinHue(FHueOffset);
    ChangeSkinSaturation(FSaturation);
    ChangeSkinBrightness(FBrightness);
}
