// The grid's looks and colour sets. A look decides how fixed cells, the
// selection and the border are painted; a style writes one colour set into
// the grid, its control look, the sort header and the search footer, and
// may switch the look. The order of the writes matters: the control look
// hands its gradient colours on to the grid, and a look switched inside a
// style applies its own colour set first, which the style then overwrites.
#include "AdvGrid.h"
#include "AdvGridEditorTones.h"
#include "AdvGridEditors.h"
#include "AdvUtil.h"
#include "AdvStyleIF.h"
#include <array>

// A colour set's value that the style leaves as it is.
constexpr TColor Keep = 0x7FFFFFFF;
// Stands for ShadeColor(AppColor, -60) and ShadeColor(AppColor, -20).
constexpr TColor AppLight60 = 0x7FFFFFFE;
// The three markers count down from 0x7FFFFFFF and so lie far above the 24-bit colours of the
// table, the highest of which is 0xFFFFFF. They are no colours themselves: AppShade or a test
// against Keep has to catch them before a value reaches the grid.
constexpr TColor AppLight20 = 0x7FFFFFFD;

// How a style writes its colours.
enum TSetKind {
    // The grid fields directly, after the look.
    skDirect,
    // Through the control look, whose hover and down colours reach the grid.
    skControlLook,
};

// One row of the style table. Kind decides which columns count: ApplyDirectColors does not read
// Border, Hover, Down, SortHeader or the two flags, and ApplyControlLookColors does not read
// SelectionTo, which is clNone in the rows it handles.
struct TStyleColors {
    TPackStyle Style;
    TSetKind Kind;
    int Look; // -1: the style does not change the look
    // Keep leaves the border that SetLook has set. Only ApplyControlLookColors writes this one.
    TColor Border;
    std::array<TColor, 4> Header;
    TColor GridLine, FixedLine;
    // Keep is understood here by ApplyDirectColors alone. In a skControlLook row these need real
    // colours, since they go to the setters untested.
    TColor Selection, SelectionTo, SelectionText;
    // Written without a Keep test by both kinds, so each row needs a value here.
    TColor ActiveFrom, ActiveTo;
    TGridSelectionStyle SelectionStyle;
    // Only for skControlLook: From, To, MirrorFrom, MirrorTo, Border.
    std::array<TColor, 5> Hover;
    // In the order of Hover. The first four of each may be application-colour markers; the fifth,
    // the border, is written unshaded and must be a real colour.
    std::array<TColor, 5> Down;
    // Only the first entry is tested for Keep, and then all four are written, so a row gives
    // either four colours or NoSort.
    std::array<TColor, 4> SortHeader;
    // The control look's From and To go back to clNone at the end.
    bool ClearLookGradient;
    // The grid's hover fields are emptied before the control look writes them.
    bool ResetHover;
};


namespace {

// The identifier of a look and the text shown for it. The table below is indexed directly by
// TGridLook, so its rows must stay in the order of that enumeration.
struct TLookText {
    const wchar_t* Name;
    const wchar_t* Caption;
};
// By TGridLook up to glCustom, which has neither.
constexpr TLookText LookTexts[] = {
    {L"glStandard", L"Standard"}, {L"glSoft", L"Soft"},       {L"glClassic", L"Classic"},
    {L"glPack", L"Pack"},         {L"glXP", L"Windows XP"},   {L"glListView", L"ListView"},
    {L"glVista", L"Windows Vista"}, {L"glWin7", L"Windows 7"}, {L"glOffice2007", L"Office2007"},
};

// For flat looks, where the gradient has one colour throughout. Same5 adds the border:
// Same5(0xF7EFE8, 0xF9CEA4) gives four times 0xF7EFE8 and then 0xF9CEA4.
constexpr std::array<TColor, 4> Same4(TColor c) { return {c, c, c, c}; }
constexpr std::array<TColor, 5> Same5(TColor c, TColor border) { return {c, c, c, c, border}; }
// Fills the hover and down columns of the direct rows, which are not read for them.
constexpr std::array<TColor, 5> NoGrad{Keep, Keep, Keep, Keep, Keep};
constexpr std::array<TColor, 4> NoSort{Keep, Keep, Keep, Keep};

// Selection Keep: the prelude's clHighlight / clHighlightText stay.
constexpr TStyleColors StyleSets[] = {
    {tsOffice2003Blue, skDirect, glXP, Keep, {0xFCE1CB, 0xE0A57D, clNone, clNone}, 0xC0C0C0, 0x808080,
     0x94E6FB, 0x1595EE, 0x000000, 0x94E6FB, 0x1595EE, ssDefault, NoGrad, NoGrad, NoSort, false, false},
    {tsOffice2003Silver, skDirect, glXP, Keep, {0xECE2E1, 0xB39698, clNone, clNone}, 0xC0C0C0, 0x808080,
     0x94E6FB, 0x1595EE, 0x000000, 0x94E6FB, 0x1595EE, ssDefault, NoGrad, NoGrad, NoSort, false, false},
    {tsOffice2003Olive, skDirect, glXP, Keep, {0xCFF0EA, 0x8CC0B1, clNone, clNone}, 0xC0C0C0, 0x808080,
     0x94E6FB, 0x1595EE, 0x000000, 0x94E6FB, 0x1595EE, ssDefault, NoGrad, NoGrad, NoSort, false, false},
    {tsOffice2003Classic, skDirect, glXP, Keep, {0xFFFFFF, 0xCCD4D8, clNone, clNone}, 0xC0C0C0, 0x808080, Keep,
     Keep, Keep, 0xD8D5D4, 0xD8D5D4, ssDefault, NoGrad, NoGrad, NoSort, false, false},
    {tsOffice2007Luna, skControlLook, glOffice2007, Keep, {0xFBF9F6, 0xE8DBD2, clNone, clNone}, 0xF1EDEB, 0xD1BBA4,
     0x5EC1F1, clNone, 0x000000, 0x9DD8F9, 0x5EC1F1, ssOffice2007, {0xE4E2DF, 0xDBD3CD, 0xDBD3CD, 0xD2C5BC, 0xB79F87},
     Same5(0xE4C19D, 0xE4C19D), NoSort, false, false},
    {tsOffice2007Obsidian, skDirect, glOffice2007, Keep, {0xF7F7F7, 0xDEDEDE, clNone, clNone}, 0xE5D7D0, 0x808080,
     0x5EC1F1, clNone, 0x000000, 0x9DD8F9, 0x5EC1F1, ssDefault, NoGrad, NoGrad, NoSort, false, false},
    {tsWindowsXP, skDirect, glXP, Keep, {clBtnFace, clBtnFace, clNone, clNone}, 0xC0C0C0, 0x808080, Keep, Keep,
     Keep, clBtnFace, clBtnFace, ssDefault, NoGrad, NoGrad, NoSort, false, false},
    {tsWhidbey, skDirect, -1, Keep, {0xFFFFFF, clBtnFace, clNone, clNone}, 0xC0C0C0, 0x808080, Keep, Keep, Keep,
     0x94E6FB, 0x1595EE, ssDefault, NoGrad, NoGrad, NoSort, false, false},
    {tsOffice2007Silver, skDirect, glOffice2007, Keep, {0xF3F3F1, 0xCAC9C8, Keep, Keep}, 0xE5D7D0, 0x808080,
     0x95C7F5, clNone, 0x000000, 0x99CCFF, 0x699CFF, ssDefault, NoGrad, NoGrad, NoSort, false, false},
    {tsWindowsVista, skControlLook, glVista, Keep, {0xFFFFFF, 0xFFFFFF, 0xFAF8F7, 0xF4F2F1}, 0xECECF0, 0xD4D2D1,
     0xEACAB6, clNone, 0x000000, 0xFDF8F1, 0xFCEFD5, ssVista, {0xFFF7E3, 0xFFF7E3, 0xFFEDBD, 0xFBE7B7, 0xE3C993},
     {0xF9E4BC, 0xF9E4BC, 0xF7D68D, 0xF5D18A, 0xAE904F}, {0xFCF9F2, 0xFCF9F2, 0xF9F1E1, 0xF6ECD8}, true, false},
    {tsWindows7, skControlLook, glWin7, Keep, {0xFDFCFA, 0xFAF0E6, 0xF4E6DC, 0xF7E9DD}, 0xECECF0, 0xD4D2D1,
     0xEACAB6, clNone, 0x000000, 0xFCEBDC, 0xFCDBC1, ssWin7, {0xFEFBF8, 0xFAF2ED, 0xF4E4D7, 0xE8D2C1, 0xEEE8E3},
     {0xF1E8DD, 0xF1E4D8, 0xECDBCF, 0xEDDCCF, 0xD5BCAA}, {0xFCF9F2, 0xFCF9F2, 0xF9F1E1, 0xF6ECD8}, true, false},
    {tsOffice2010Blue, skControlLook, glOffice2007, Keep, Same4(0xF5E7DA), 0xC0C0C0, 0xC7B0A0, 0xFFDBB7, clNone,
     0x000000, 0x5BD5FF, 0x71EFFF, ssDefault, {0x6BDFFF, 0xAFEFFF, 0xAFEFFF, 0xE6FCFF, 0x3ABFE8},
     {0x5BD5FF, 0x64E0FF, 0x64E0FF, 0x71EFFF, 0x308AC2}, Same4(0xD6CEC7), true, true},
    {tsOffice2010Silver, skControlLook, glOffice2007, Keep, Same4(0xE8E3DF), 0xC0C0C0, 0xBAB5B1, 0xFFDBB7, clNone,
     0x000000, 0x5BD5FF, 0x71EFFF, ssDefault, {0x6BDFFF, 0xAFEFFF, 0xAFEFFF, 0xE6FCFF, 0x3ABFE8},
     {0x5BD5FF, 0x64E0FF, 0x64E0FF, 0x71EFFF, 0x308AC2}, Same4(0xAAAAAA), true, true},
    {tsOffice2010Black, skControlLook, glOffice2007, Keep, Same4(0x6A6A6A), 0xC0C0C0, 0x444444, 0xFFDBB7, clNone,
     0x000000, 0x5BD5FF, 0x71EFFF, ssDefault, {0x6BDFFF, 0xAFEFFF, 0xAFEFFF, 0xE6FCFF, 0x3ABFE8},
     {0x5BD5FF, 0x64E0FF, 0x64E0FF, 0x71EFFF, 0x308AC2}, Same4(0xBABABA), true, true},
    {tsWindows8, skControlLook, glOffice2007, 0xE4E3E2, Same4(0xF7F6F5), 0xDCDBDA, 0xDCDBDA, 0xDAA026, clNone,
     0xFFFFFF, 0xF7F6F5, 0xF7F6F5, ssDefault, Same5(0xF7EFE8, 0xF9CEA4), Same5(0xF7E0C9, 0xE4A262),
     Same4(0xF7F6F5), true, true},
    {tsWindows10, skControlLook, glOffice2007, 0xE4E3E2, Same4(0xF7F6F5), 0xDCDBDA, 0xDCDBDA, 0xDAA026, clNone,
     0xFFFFFF, 0xF7F6F5, 0xF7F6F5, ssDefault, Same5(0xF7EFE8, 0xF9CEA4), Same5(0xF7E0C9, 0xE4A262),
     Same4(0xF7F6F5), true, true},
    {tsOffice2013White, skControlLook, glOffice2007, 0xD4D4D4, Same4(0xEEEEEE), 0xD4D4D4, 0xD4D4D4, 0xDAA026,
     clNone, 0xFFFFFF, 0xEEEEEE, 0xEEEEEE, ssDefault, Same5(0xFCF0E4, 0xEAB47E), Same5(0xFCE2C8, 0xE59D56),
     Same4(0xEEEEEE), true, true},
    {tsOffice2013LightGray, skControlLook, glOffice2007, 0xC6C6C6, Same4(0xFAFAFA), 0xC6C6C6, 0xC6C6C6, 0xDAA026,
     clNone, 0xFFFFFF, 0xFAFAFA, 0xFAFAFA, ssDefault, Same5(0xFCF0E4, 0xEAB47E), Same5(0xFCE2C8, 0xE59D56),
     Same4(0xFAFAFA), true, true},
    {tsOffice2013Gray, skControlLook, glOffice2007, 0xABABAB, Same4(0xF3F3F3), 0xABABAB, 0xABABAB, 0xDAA026,
     clNone, 0xFFFFFF, 0xF3F3F3, 0xF3F3F3, ssDefault, Same5(0xFCF0E4, 0xEAB47E), Same5(0xFCE2C8, 0xE59D56),
     Same4(0xF3F3F3), true, true},
    {tsOffice2016White, skControlLook, glOffice2007, 0xABABAB, Same4(0xFFFFFF), 0xD4D4D4, 0xD5D5D5, 0xC6C6C6,
     clNone, 0x000000, 0xE1E1E1, 0xE1E1E1, ssDefault, Same5(AppLight60, 0xB1B1B1), Same5(AppLight20, 0xABABAB),
     Same4(0xFFFFFF), true, true},
    {tsOffice2016Gray, skControlLook, glOffice2007, 0x999999, Same4(0x6A6A6A), 0xD4D4D4, 0xD3D3D3, 0xC6C6C6,
     clNone, 0x000000, 0x262626, 0x262626, ssDefault, Same5(AppLight60, 0xB1B1B1), Same5(AppLight20, 0xABABAB),
     Same4(0x6A6A6A), true, true},
    {tsOffice2016Black, skControlLook, glOffice2007, 0x999999, Same4(0x252525), 0xD4D4D4, 0xB0B0B0, 0xC6C6C6,
     clNone, 0x000000, 0x646464, 0x646464, ssDefault, Same5(AppLight60, 0xB1B1B1), Same5(AppLight20, 0xABABAB),
     Same4(0x252525), true, true},
};

// A linear search that returns the row inside the constant table, so the pointer never expires.
// Styles without a row, such as tsCustom and tsTerminal, give nullptr, and the caller then leaves
// them with the starting colours.
const TStyleColors* FindStyleSet(TPackStyle Style)
{
    for (const TStyleColors& set : StyleSets)
        if (set.Style == Style)
            return &set;
    return nullptr;
}

// Turns the two application-colour markers into shades of AppColor and passes other values through
// unchanged. Hover and down cells of the Office 2016 rows use it: AppLight60 for hover and
// AppLight20 for down.
TColor AppShade(TColor Value, TColor AppColor)
{
    if (Value == AppLight60)
        return ShadeColor(AppColor, -60);
    if (Value == AppLight20)
        return ShadeColor(AppColor, -20);
    return Value;
}

// Set is any callable taking a colour; with Keep it is not called at all, so the field behind it
// stays untouched.
template <class Setter>
void WriteUnlessKept(TColor Value, Setter Set)
{
    if (Value != Keep)
        Set(Value);
}

} // namespace

void TAdvStringGrid::GetLookName(TGridLook Look, String& Name)
{
    // Keeps the index within the nine rows. For glCustom the caller's string is left as it was, so
    // it should hold a sensible value beforehand.
    if (Look < glCustom)
        Name = LookTexts[Look].Name;
}

void TAdvStringGrid::GetLookCaption(TGridLook Look, String& Caption)
{
    if (Look < glCustom)
        Caption = LookTexts[Look].Caption;
}

// Switches the look and brings the colours along. The Vista, Windows 7 and Office 2007 looks do so
// by applying a whole style, which calls back into this method; the others write their colours
// here. glCustom leaves the colours alone but still resets the scroll type and repaints.
void TAdvStringGrid::SetLook(TGridLook Value)
{
    // Stored first: a style applied below sets the same look again, which
    // must return here.
    if (!StoreChanged(FLook, Value))
        return;
    TControlLook* look = FControlLook.get();
    if (Value != glCustom) {
        look->SetFixedGradientMirrorFrom(clNone);
        look->SetFixedGradientMirrorTo(clNone);
        look->SetFixedGradientFrom(clNone);
        look->SetFixedGradientTo(clNone);
        // Emptied directly, because the control look does not hand on a From or To of clNone.
        // Without these lines the old header gradient would survive the switch.
        FPackGradFrom = clNone;
        FPackGradTo = clNone;
        FPackGradMirrorFrom = clNone;
        FPackGradMirrorTo = clNone;
        FSortSettings->SetHeaderColor(clNone);
    }
    switch (Value) {
    case glVista:
        SetStyle(tsWindowsVista);
        // SetStyle does not record the style itself, so it is noted here.
        // SetComponentStyleAndAppColor later puts its own style back over this one.
        FStyle = tsWindowsVista;
        SetSelectionStyle(ssVista);
        break;
    case glWin7:
        SetStyle(tsWindows7);
        FStyle = tsWindows7;
        SetSelectionStyle(ssWin7);
        break;
    case glOffice2007:
        SetStyle(tsOffice2007Luna);
        FStyle = tsOffice2007Luna;
        SetSelectionStyle(ssOffice2007);
        break;
    case glCustom:
        break;
    default:
        // Drop-down editors are brought back to the XP style for the looks that have no style of
        // their own. A style that switched the look from SetComponentStyleAndAppColor propagates
        // itself afterwards and so wins.
        if (!DesignTime())
            PropagateComponentStyle(tsWindowsXP);
        SetSelectionStyle(ssDefault);
        // Streamed colours win over the look's own.
        if (LoadingNow())
            break;
        const bool packOrXP = Value == glPack || Value == glXP;
        // These three get one plain header colour, with clNone as the end colour. The rest,
        // glListView included, get a gradient from white to clBtnFace.
        if (Value == glStandard || Value == glSoft || Value == glClassic) {
            SetFixedColor(clBtnFace);
            look->SetFixedGradientFrom(clBtnFace);
            look->SetFixedGradientTo(clNone);
        } else {
            look->SetFixedGradientFrom(0xFFFFFF);
            look->SetFixedGradientTo(clBtnFace);
        }
        SetGridFixedLineColor(0x808080);
        look->SetFixedGradientMirrorFrom(clNone);
        look->SetFixedGradientMirrorTo(clNone);
        FPackGradMirrorFrom = clNone;
        FPackGradMirrorTo = clNone;
        SetGridFixedLineColor(0x808080);
        SetGridLineColor(0xC0C0C0);
        if (!packOrXP) {
            SetActiveCellColor(0x808080);
            SetActiveCellColorTo(clNone);
            SetSelectionColor(clHighlight);
            SetSelectionTextColor(clHighlightText);
            FSearchFooter->SetColor(clBtnFace);
            FSearchFooter->SetColorTo(clBtnFace);
        } else {
            SetActiveCellColor(0xEACAB6);
            SetActiveCellColorTo(clNone);
            SetSelectionColor(0xEACAB6);
            SetSelectionColorTo(clNone);
            SetSelectionTextColor(0x000000);
            // Reads the gradient that the control look handed to the grid a few lines above, white
            // to clBtnFace, before the header gets its final colours below. For glPack the footer
            // therefore ends in clBtnFace while the header ends in 0xC0C0C0; moving these lines
            // down would change that.
            FSearchFooter->SetColor(FPackGradFrom);
            FSearchFooter->SetColorTo(FPackGradTo);
            look->SetFixedGradientFrom(0xFFFFFF);
            look->SetFixedGradientTo(Value == glXP ? clBtnFace : 0xC0C0C0);
            look->SetFixedGradientHoverFrom(0xCFD0D1);
            look->SetFixedGradientHoverTo(0xBEC6C8);
            look->SetFixedGradientHoverMirrorFrom(0xBEC6C8);
            look->SetFixedGradientHoverMirrorTo(0xABBCBF);
            look->SetFixedGradientDownFrom(0x868788);
            look->SetFixedGradientDownTo(0x737C7E);
            look->SetFixedGradientDownMirrorFrom(0x737C7E);
            look->SetFixedGradientDownMirrorTo(0x627376);
        }
        break;
    }
    // Runs for each real change of look, so a caller that wants ssMetro, such as SetColorTones,
    // has to set it after SetLook.
    SetScrollType(ssNormal);
    // Comes after the switch and so overrides a border written there. Styles with a border of
    // their own write it after SetLook has returned: tsOffice2013White ends with 0xD4D4D4, not
    // this colour.
    if (Value != glCustom)
        SetBorderColor(0xB99D7F);
    Invalidate();
    if (!LoadingNow() && FFooterPanel)
        FFooterPanel->Invalidate();
}

void TAdvStringGrid::SetStyle(TPackStyle AStyle)
{
    // The application colour matters just to the three Office 2016 sets; the other rows hold no
    // shade markers and ignore it.
    SetStyleAndAppColor(AStyle, clNone);
}

// Applies a style in layers: common starting colours, then the look, then the colour set, then the
// search footer, which reads the result. Each layer may overwrite the one before, so the order
// must stay. FStyle is not set here directly, though a look switched on the way can change it.
void TAdvStringGrid::SetStyleAndAppColor(TPackStyle AStyle, TColor AppColor)
{
    // What every style starts from, tsCustom included.
    SetSelectionColor(clHighlight);
    SetSelectionColorTo(clNone);
    SetSelectionMirrorColor(clNone);
    SetSelectionMirrorColorTo(clNone);
    SetSelectionTextColor(clHighlightText);
    SetSelectionStyle(ssDefault);
    FSortSettings->SetHeaderColor(clNone);
    FSortSettings->SetHeaderColorTo(clNone);
    FSortSettings->SetHeaderMirrorColor(clNone);
    FSortSettings->SetHeaderMirrorColorTo(clNone);
    FActiveCellFont->SetColor(clWindowText);
    FFixedFont->SetColor(0x000000);
    // Resets the control look before any set is applied; run later, it would replace the gradient
    // colours the set has just written.
    FControlLook->Init();

    if (AStyle == tsTerminal)
        SetLook(glStandard);
    if (const TStyleColors* set = FindStyleSet(AStyle)) {
        // If the look really changes to glOffice2007, a full Luna style runs inside this call. For
        // tsOffice2010Blue coming from glXP, the header first becomes 0xFBF9F6 to 0xE8DBD2 and is
        // then overwritten with 0xF5E7DA.
        if (set->Look >= 0)
            SetLook(static_cast<TGridLook>(set->Look));
        if (AStyle == tsWindowsXP)
            SetLook(glXP);
        if (set->Kind == skDirect)
            ApplyDirectColors(*set);
        else
            ApplyControlLookColors(*set, AppColor);
        // Taken from the grid's fields, so it must follow the set. The end colour is the header's
        // last mirror colour: tsWindowsVista gives 0xFFFFFF to 0xF4F2F1, and a set without mirror
        // colours gives clNone.
        FSearchFooter->SetColor(FPackGradFrom);
        FSearchFooter->SetColorTo(FPackGradMirrorTo);
    }
    Invalidate();
}

// For sets that give no hover or down colours. Header, selection and active cell fields are
// written directly, and the caller's final Invalidate makes them show.
void TAdvStringGrid::ApplyDirectColors(const TStyleColors& Set)
{
    // The pointers follow the order of the Header column, so entry i of the row lands in field i.
    // tsOffice2007Silver has Keep in the last two places and leaves the mirror fields as they are.
    TColor* header[] = {&FPackGradFrom, &FPackGradTo, &FPackGradMirrorFrom, &FPackGradMirrorTo};
    for (std::size_t i = 0; i < 4; ++i)
        if (Set.Header[i] != Keep)
            *header[i] = Set.Header[i];
    SetGridLineColor(Set.GridLine);
    SetGridFixedLineColor(Set.FixedLine);
    // Keep leaves what is there: clHighlight from the starting colours or, if the look has just
    // switched to glXP outside loading, the 0xEACAB6 of that look. tsWhidbey changes no look and
    // so stays with clHighlight.
    WriteUnlessKept(Set.Selection, [this](TColor c) { FSelectionColor = c; });
    WriteUnlessKept(Set.SelectionTo, [this](TColor c) { FSelectionColorTo = c; });
    WriteUnlessKept(Set.SelectionText, [this](TColor c) { FSelectionTextColor = c; });
    FActiveCellColor = Set.ActiveFrom;
    FActiveCellColorTo = Set.ActiveTo;
    SetSelectionStyle(Set.SelectionStyle);
}

// For sets with hover and down colours, which reach the grid by way of the control look. Header
// values are not tested for Keep here, so rows of this kind must give all four.
void TAdvStringGrid::ApplyControlLookColors(const TStyleColors& Set, TColor AppColor)
{
    TControlLook* look = FControlLook.get();
    SetPackGradientFrom(Set.Header[0]);
    SetPackGradientTo(Set.Header[1]);
    SetPackGradientMirrorFrom(Set.Header[2]);
    SetPackGradientMirrorTo(Set.Header[3]);
    // The look is filled from the grid's fields, not from the row, so both hold the same header
    // gradient once these four calls are done.
    look->SetFixedGradientFrom(FPackGradFrom);
    look->SetFixedGradientTo(FPackGradTo);
    look->SetFixedGradientMirrorFrom(FPackGradMirrorFrom);
    look->SetFixedGradientMirrorTo(FPackGradMirrorTo);
    // Done before the hover colours are written, because the control look would hold back a clNone
    // and could not clear the old From, To and border itself.
    if (Set.ResetHover) {
        FPackGradHoverFrom = clNone;
        FPackGradHoverTo = clNone;
        FPackGradHoverMirrorFrom = clNone;
        FPackGradHoverMirrorTo = clNone;
        FPackGradHoverBorder = clNone;
    }
    const auto shade = [AppColor](TColor c) { return AppShade(c, AppColor); };
    look->SetFixedGradientHoverFrom(shade(Set.Hover[0]));
    look->SetFixedGradientHoverTo(shade(Set.Hover[1]));
    look->SetFixedGradientHoverMirrorFrom(shade(Set.Hover[2]));
    look->SetFixedGradientHoverMirrorTo(shade(Set.Hover[3]));
    look->SetFixedGradientHoverBorder(Set.Hover[4]);
    look->SetFixedGradientDownFrom(shade(Set.Down[0]));
    look->SetFixedGradientDownTo(shade(Set.Down[1]));
    look->SetFixedGradientDownMirrorFrom(shade(Set.Down[2]));
    look->SetFixedGradientDownMirrorTo(shade(Set.Down[3]));
    look->SetFixedGradientDownBorder(Set.Down[4]);
    if (Set.SortHeader[0] != Keep) {
        FSortSettings->SetHeaderColor(Set.SortHeader[0]);
        FSortSettings->SetHeaderColorTo(Set.SortHeader[1]);
        FSortSettings->SetHeaderMirrorColor(Set.SortHeader[2]);
        FSortSettings->SetHeaderMirrorColorTo(Set.SortHeader[3]);
    }
    SetActiveCellColor(Set.ActiveFrom);
    SetActiveCellColorTo(Set.ActiveTo);
    // Empties the gradient in the control look alone: as it does not hand on clNone for From and
    // To, the grid goes on painting the header colours set above. The mirror colours are left out
    // because their clNone would reach the grid.
    if (Set.ClearLookGradient) {
        look->SetFixedGradientFrom(clNone);
        look->SetFixedGradientTo(clNone);
    }
    SetSelectionColor(Set.Selection);
    SetSelectionTextColor(Set.SelectionText);
    SetSelectionStyle(Set.SelectionStyle);
    if (Set.Border != Keep)
        SetBorderColor(Set.Border);
    switch (Set.Style) {
    case tsOffice2016White:
        FActiveCellFont->SetColor(AppColor);
        break;
    // The headers of these two sets are dark, 0x6A6A6A and 0x252525, so the black fixed font from
    // the starting colours is replaced with white.
    case tsOffice2016Gray:
    case tsOffice2016Black:
        FFixedFont->SetColor(0xFFFFFF);
        FActiveCellFont->SetColor(0xFFFFFF);
        break;
    default:
        break;
    }
    SetGridLineColor(Set.GridLine);
    SetGridFixedLineColor(Set.FixedLine);
}

void TAdvStringGrid::SetComponentStyle(TPackStyle AStyle)
{
    SetComponentStyleAndAppColor(AStyle, clNone);
}

// The full style change: colours, recorded style, drop-down editors and scroll type.
// SetStyleAndAppColor alone covers the colours and leaves existing editors as they are.
void TAdvStringGrid::SetComponentStyleAndAppColor(TPackStyle AStyle, TColor AppColor)
{
    FStyle = AStyle;
    SetStyleAndAppColor(AStyle, AppColor);
    // A look switched inside the style notes the look's own style; the grid
    // keeps the one it was given, which editors created later take.
    FStyle = AStyle;
    // Has to follow the colours, since a look switched inside them may already have sent
    // tsWindowsXP to the same editors.
    if (!DesignTime())
        PropagateComponentStyle(AStyle);
    // Metro scrolling comes from SetColorTones and does not go with a named style. tsCustom keeps
    // it.
    if (AStyle != tsCustom && FScrollType == ssMetro)
        SetScrollType(ssNormal);
}

void TAdvStringGrid::PropagateComponentStyle(TPackStyle AStyle)
{
    // Editors not made yet take the grid's style when they are made.
    ForEachDropDownEditor([AStyle](TAdvCustomDropDown* Editor) { Editor->SetComponentStyle(AStyle); });
}

void TAdvStringGrid::SetTheme(TXPColorScheme Scheme)
{
    struct TScheme {
        TColor From, To, MirrorFrom, MirrorTo, FooterFrom, FooterTo;
    };
    // Indexed by the distance from xpBlue, so the order of rows must match the enumeration, and a
    // scheme added there needs a row here.
    constexpr TScheme schemes[] = {
        {0xFCE1CB, 0xE0A57D, clNone, clNone, 0xFCE1CB, 0xE0A57D},
        {0xCFF0EA, 0x8CC0B1, clNone, clNone, 0xCFF0EA, 0x8CC0B1},
        {0xECE2E1, 0xB39698, clNone, clNone, 0xECE2E1, 0xB39698},
        {0xFFFFFF, 0xFFFFFF, 0xFAF8F7, 0xF4F2F1, 0xECE2E1, 0xB39698},
    };
    if (Scheme == xpNone) {
        FActiveCellColor = 0xFFFFFF;
        FActiveCellColorTo = 0xFFD9B3;
        FPackGradFrom = 0xFFFFFF;
        FPackGradTo = clBtnFace;
        FPackGradMirrorFrom = clNone;
        FPackGradMirrorTo = clNone;
        // Clears the look's copy only. The white to clBtnFace gradient written to the grid above
        // stays, because clNone is not handed on.
        FControlLook->SetFixedGradientFrom(clNone);
        FControlLook->SetFixedGradientTo(clNone);
        FSearchFooter->SetColor(0xFFFFFF);
        FSearchFooter->SetColorTo(0xFFD9B3);
        return;
    }
    // xpBlue itself picks row 0. xpNone has returned by now and must never reach this subtraction.
    const TScheme& s = schemes[Scheme - xpBlue];
    FPackGradFrom = s.From;
    FPackGradTo = s.To;
    FPackGradMirrorFrom = s.MirrorFrom;
    FPackGradMirrorTo = s.MirrorTo;
    FActiveCellColor = 0x94E6FB;
    FActiveCellColorTo = 0x1595EE;
    FControlLook->SetFixedGradientFrom(FPackGradFrom);
    FControlLook->SetFixedGradientTo(FPackGradTo);
    // The footer has its own pair because it does not always match the header: the fourth scheme
    // has a white header but takes the third one's 0xECE2E1 to 0xB39698 for the footer.
    FSearchFooter->SetColor(s.FooterFrom);
    FSearchFooter->SetColorTo(s.FooterTo);
}

void TAdvStringGrid::SetColorTones(const TColorTones& ATones)
{
    FTones = ATones;
    // Has to come first. A change to glClassic resets fixed, selection, line and footer colours as
    // well as the scroll type, and would undo the tones if it ran later.
    SetLook(glClassic);
    SetFlat(true);
    SetScrollType(ssMetro);
    SetFixedColor(ATones.Foreground.BrushColor);
    FFixedFont->SetColor(ATones.Foreground.TextColor);
    FFixedFont->SetName(GetDefaultUIFontName());
    SetColor(ATones.Background.BrushColor);
    GetFont()->SetName(GetDefaultUIFontName());
    GetFont()->SetColor(ATones.Background.TextColor);
    SetSelectionColor(ATones.Selected.BrushColor);
    SetSelectionTextColor(ATones.Selected.TextColor);
    SetSelectionColorTo(clNone);
    SetGridLineColor(RGB(230, 230, 230));
    SetGridFixedLineColor(BrightenColor(ATones.Foreground.BrushColor, -20));
    SetBorderStyle(bsNone);
    FControlLook->SetControlStyle(csGlyph);
    // Loads each image from the module's resources into a bitmap the control look already owns.
    // The four names below must exist in the linked resources.
    const auto load = [](TBitmap* Glyph, const wchar_t* Name) { Glyph->LoadFromResourceName(HInstance(), Name); };
    load(FControlLook->GetCheckedGlyph(), L"metrocheckon");
    load(FControlLook->GetUnCheckedGlyph(), L"metrocheckoff");
    load(FControlLook->GetRadioOffGlyph(), L"metroradiooff");
    load(FControlLook->GetRadioOnGlyph(), L"metroradioon");
    // Editors made later take the tones when they are made.
    FTonesSet = true;
    // In-place editors may not exist yet, hence the null tests; those missing now rely on FTones
    // and FTonesSet.
    if (!DesignTime()) {
        if (FEditBtn)
            ApplyEditorTones(FEditBtn, ATones);
        // The field is held under another type, and the cast selects the overload that also takes
        // the grid colour. SetColor has already run above, so GetColor returns the new background
        // and the combo's border blends into the cell.
        if (FCombobox)
            ApplyEditorTones(static_cast<TGridCombo*>(FCombobox), ATones, GetColor());
        if (FSpinEdit)
            ApplyEditorTones(FSpinEdit, ATones);
        if (FDateTimePicker)
            ApplyEditorTones(FDateTimePicker, ATones);
    }
    ForEachDropDownEditor([&ATones](TAdvCustomDropDown* Editor) { Editor->SetColorTones(ATones); });
    FControlLook->SetFlatButton(true);
    FFloatingFooter->SetColor(ATones.Foreground.BrushColor);
    // Both ends get the same colour, which turns the footer's gradient into a flat fill.
    FSearchFooter->SetColor(ATones.Foreground.BrushColor);
    FSearchFooter->SetColorTo(ATones.Foreground.BrushColor);
    FCellNode->SetNodeType(cnFlat);
}

void TAdvStringGrid::SetFlat(bool Value)
{
    FIsFlat = Value;
    // The flag is stored in either case; during loading just the repaint is skipped.
    if (!LoadingNow())
        Invalidate();
}

// --- the in-place editors' buttons ------------------------------------------------------

namespace {

// Normal, hot, down and border colours of one editor's button.
void ToneButton(auto* Button, const TColorTones& Tones)
{
    // Works for any class that has these four setters. The edit and spin editors pass their
    // separate button object, while the combo and the date picker draw their own button and pass
    // themselves.
    Button->SetButtonColor(Tones.Background.BrushColor);
    Button->SetButtonColorHot(Tones.Hover.BrushColor);
    Button->SetButtonColorDown(Tones.Selected.BrushColor);
    Button->SetButtonBorderColor(Tones.Background.BorderColor);
}

} // namespace

void ApplyEditorTones(TGridEditBtn* Editor, const TColorTones& Tones) { ToneButton(Editor->GetButton(), Tones); }

void ApplyEditorTones(TGridSpin* Editor, const TColorTones& Tones) { ToneButton(Editor->GetButton(), Tones); }

void ApplyEditorTones(TGridCombo* Editor, const TColorTones& Tones, TColor GridColor)
{
    ToneButton(Editor, Tones);
    // The frame of the combo is separate from the button border toned above; giving it the grid's
    // colour makes it disappear against the cells.
    Editor->SetBorderColor(GridColor);
    Editor->SetFlat(true);
}

void ApplyEditorTones(TGridDatePicker* Editor, const TColorTones& Tones)
{
    ToneButton(Editor, Tones);
    // The frame takes the background tone, the same colour SetColorTones gives the grid, so no
    // extra grid colour parameter is needed as it is for the combo.
    Editor->SetBorderColor(Tones.Background.BrushColor);
    Editor->SetMetroStyle(true);
}
