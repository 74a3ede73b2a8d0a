// How a cell looks before it is painted, printed or measured: its font,
// brush, gradient, alignment and word wrap. The sources are consulted in a
// fixed order (grid defaults, cell properties, bands, the look's fixed-cell
// colours, the filter edit row, automatic number colours, the colour and
// gradient events, the selection, disabled rows); a later source wins.
#include "AdvGrid.h"
#include "AdvGridEditing.h"
#include "AdvUtil.h"
#include "SysUtils.h"
#include <algorithm>
#include <cmath>

namespace {

// Cells without a graphic of their own, whose own colour nothing replaces.
bool IsPlainKind(const TCellGraphic* Graphic)
{
    // A cell without a graphic counts as plain, so its own brush colour is as binding as that of a
    // text cell.
    if (!Graphic)
        return true;
    const TCellType kind = Graphic->GetCellType();
    return kind == ctNone || kind == ctRotated || kind == ctEmpty;
}

// The looks that paint fixed cells with the header gradient.
bool HasGradientHeaders(TGridLook Look)
{
    return Look == glPack || Look == glXP || Look == glVista || Look == glWin7 || Look == glOffice2007 ||
           Look == glCustom;
}

} // namespace

// Blends each channel as Factor percent of the selection colour and the rest of the cell colour.
// With Factor 75, a selection channel of 200 over a cell channel of 100 gives 150 + 25 = 175. The
// limits 100 and 0 return one colour untouched.
TColor MixSelectionColor(TColor SelColor, TColor CellColor, int Factor)
{
    if (Factor >= 100)
        return SelColor;
    if (Factor <= 0 || SelColor == clNone)
        return CellColor;
    // Both clNone cases must be settled before ColorToRGB, because "no colour" has no channels to
    // blend. The side that has a colour is returned whole.
    if (CellColor == clNone)
        return SelColor;
    const COLORREF sel = ColorToRGB(SelColor);
    const COLORREF cell = ColorToRGB(CellColor);
    const double f = Factor / 100.0;
    // Halves go to the even neighbour, as the platform's rounding does.
    const auto mix = [f](int s, int c) {
        // An exact half such as 127.5 becomes 128 and 0.5 becomes 0, under the default rounding
        // mode.
        return std::min(255, static_cast<int>(std::nearbyint(f * s + (1 - f) * c)));
    };
    return RGB(mix(GetRValue(sel), GetRValue(cell)), mix(GetGValue(sel), GetGValue(cell)),
               mix(GetBValue(sel), GetBValue(cell)));
}

TColor ApplySelectionMixer(TColor SelColor, TColor CellColor, bool Mixer, int Factor)
{
    return Mixer ? MixSelectionColor(SelColor, CellColor, Factor) : SelColor;
}

// FShowSelection switches the selection off outright. FAutoHideSelection ties it to the focus, and
// without it the selection shows whether or not the grid is focused.
bool TAdvStringGrid::IsSelectionShown()
{
    if (!FShowSelection)
        return false;
    if (!FAutoHideSelection)
        return true;
    return HasGridFocus();
}

// ACol is a displayed column. It is turned into a real index to find the base cell of a merged
// block and back again for the fixed test, so a covered cell answers as its base does. A cell
// outside the storage stands for itself.
bool TAdvStringGrid::IsFixed(int ACol, int ARow)
{
    const int realCol = RealColIndex(ACol);
    const TPoint base = IsStorageCell(realCol, ARow) ? BaseCell(realCol, ARow) : TPoint(realCol, ARow);
    return IsFixedCell(DisplColIndex(base.x), base.y);
}

// Turning the mode on switches on what a spreadsheet needs. Turning it off only clears the flag:
// the selection, clipboard and editing settings made here stay as they are.
void TAdvStringGrid::SetSpreadSheet(bool Value)
{
    FSpreadSheet = Value;
    if (!Value)
        return;
    SetSelectionRectangle(true);
    SetSelectionResizer(true);
    FNavigation->SetAllowSmartClipboard(true);
    SetOptions(GetOptions() + goRangeSelect + goEditing);
    FMouseActions->SetRangeSelectAndEdit(true);
}

void TAdvStringGrid::SetSizeWithForm(bool Value)
{
    // An unchanged value must leave the anchors alone, or setting the property again would
    // overwrite anchors chosen elsewhere.
    if (Value == FSizeWithForm)
        return;
    FSizeWithForm = Value;
    SetAnchors(Value ? TAnchors{akLeft, akTop, akRight, akBottom} : TAnchors{akLeft, akTop});
}

void TAdvStringGrid::SetAutoSize(bool Value)
{
    TBaseGrid::SetAutoSize(Value);
    // While the grid is loading only the setting is stored. Otherwise the non-fixed columns are
    // sized at once with a padding of 10.
    if (Value && !LoadingNow())
        AutoSizeColumns(false, 10);
}

void TAdvStringGrid::SetMaxEditLength(int Value)
{
    FMaxEditLength = Value;
    // The cast yields null when there is no editor or it is of another class, and the stored
    // length is then all that changes. A live window also gets the limit directly, with negative
    // values passed as 0.
    if (auto* editor = dynamic_cast<TAdvInplaceEdit*>(InplaceEditor())) {
        editor->SetLengthLimit(Value);
        if (editor->HandleAllocated())
            editor->SetMaxLength(std::max(0, Value));
    }
}

void TAdvStringGrid::SetRowIndicator(TBitmap* Value)
{
    FRowIndicator->Assign(Value);
    RepaintCell(0, GetRow());
}

// The clamp keeps the factor in the 0 to 100 range that MixSelectionColor blends over.
void TAdvStringGrid::SetSelectionColorMixerFactor(int Value)
{
    StoreAndInvalidate(FSelectionColorMixerFactor, std::clamp(Value, 0, 100));
}

// Runs GetVisualProperties with an empty state and without selection or remapping, so ACol is
// taken as a real column index here. HAlign, VAlign and WordWrap are handed on as the caller set
// them.
void TAdvStringGrid::GetCellDefaults(int ACol, int ARow, TFont* AFont, TBrush* ABrush, TColor& ColorTo,
                                     TColor& MirrorColor, TColor& MirrorColorTo, TAlignment& HAlign,
                                     TVAlignment& VAlign, bool& WordWrap, TCellGradientDirection& GradientDirection)
{
    // GetVisualProperties leaves the direction alone for a cell without properties, so it needs a
    // value beforehand.
    GradientDirection = GradientVertical;
    TGridDrawState state;
    // The defaults a cell keeps are its look without the disabled-row font.
    const bool useDisabledFont = FUseDisabledFont;
    // GetVisualProperties reads this flag from the grid, not from a parameter, so it is lowered
    // for the call. The scope guard puts it back even if an event handler throws.
    FUseDisabledFont = false;
    const TScopeExit restore([this, useDisabledFont] { FUseDisabledFont = useDisabledFont; });
    GetVisualProperties(ACol, ARow, state, false, false, false, ABrush, ColorTo, MirrorColor, MirrorColorTo, AFont,
                        HAlign, VAlign, WordWrap, GradientDirection);
    const bool gradientBackground =
        FBackGround->GetDisplay() == bdGradientHorz || FBackGround->GetDisplay() == bdGradientVert;
    // In these cases the computed fill comes from the cell's place or state and not from the cell
    // itself. It is reported as clNone, the value that makes GetVisualProperties work the fill out
    // afresh.
    if (ACol < GetFixedCols() || ARow < GetFixedRows() || IsFixed(ACol, ARow) || FBands->GetActive() ||
        gradientBackground || state.Contains(gdSelected)) {
        ABrush->SetColor(clNone);
        ColorTo = clNone;
    }
}

// A cell in the grid's own colour takes the pure selection colour. Only a cell with a different
// fill is blended, and only while the mixer is on.
TColor TAdvStringGrid::SelectionFill(TColor Brush)
{
    if (Brush == GetColor())
        return FSelectionColor;
    return ApplySelectionMixer(FSelectionColor, Brush, FSelectionColorMixer, FSelectionColorMixerFactor);
}

// AState, WW and GD go in and out: WW and GD keep the caller's value unless the cell has
// properties or a later step sets them, and AState leaves with gdSelected and gdFixed brought up
// to date. The order of the steps is the order of precedence, so moving a block changes which
// source wins.
void TAdvStringGrid::GetVisualProperties(int ACol, int ARow, TGridDrawState& AState, bool Print, bool Select,
                                         bool Remap, TBrush* ABrush, TColor& AColorTo, TColor& AMirrorColor,
                                         TColor& AMirrorColorTo, TFont* AFont, TAlignment& HA, TVAlignment& VA,
                                         bool& WW, TCellGradientDirection& GD)
{
    const int fixedCols = GetFixedCols();
    const int fixedRows = GetFixedRows();
    const bool inFixedBand = ACol < fixedCols || ARow < fixedRows;
    TPrintSettings* print = FPrintSettings.get();
    const bool printFonts = Print && !print->GetUseDisplayFont();
    if (inFixedBand)
        AFont->Assign(printFonts ? print->GetFixedFont() : FFixedFont.get());
    else
        AFont->Assign(printFonts ? print->GetFont() : GetFont());

    // ACol serves the questions of position, such as fixed, selected or current. RCol serves the
    // lookups of cell data and the events. Without Remap the two are the same.
    const int RCol = Remap ? RealColIndex(ACol) : ACol;
    TMouseActions* actions = FMouseActions.get();

    ABrush->SetColor(clNone);
    AColorTo = clNone;
    AMirrorColor = clNone;
    AMirrorColorTo = clNone;
    // Set when a plain cell has a brush colour of its own. It then keeps that colour, and its
    // font, against the fixed-cell colours and the header gradient further down.
    bool final = false;

    if (HasCellProperties(RCol, ARow)) {
        TCellProperties* props = GetCellProperties(RCol, ARow);
        if (IsPlainKind(GetCellGraphic(RCol, ARow))) {
            if (props->GetBrushColor() != clNone) {
                ABrush->SetColor(props->GetBrushColor());
                final = true;
            }
        } else {
            // Cells with a real graphic also take their brush colour, but without becoming final,
            // so in a fixed cell the fixed colour still replaces it.
            ABrush->SetColor(props->GetBrushColor());
        }
        if (props->GetFontColor() != clNone)
            AFont->SetColor(props->GetFontColor());
        if (!props->GetFontStyle().Empty())
            AFont->SetStyle(props->GetFontStyle());
        if (print->GetUseDisplayFont()) {
            if (props->GetFontSize() != 0)
                AFont->SetSize(props->GetFontSize());
            if (!props->GetFontName().empty())
                AFont->SetName(props->GetFontName());
        }
        // Unlike the font values above, these are taken without a test for "unset": a cell with
        // properties overrides the caller's word wrap and gradient direction.
        WW = props->GetWordWrap();
        AColorTo = props->GetBrushColorTo();
        GD = props->GetGradientDirection();
    }
    // Only a state passed in as selected forces the vertical direction. A selection found further
    // down does not, and the gradient event may still change it.
    if (AState.Contains(gdSelected))
        GD = GradientVertical;

    const int colCount = GetColCount();
    const int rowCount = GetRowCount();
    // Without a cell colour the fill falls back to the grid colour, then the band colour, then the
    // fixed colour. The fixed test comes last so that headers, footers and right-hand fixed
    // columns are not striped.
    if (ABrush->GetColor() == clNone) {
        ABrush->SetColor(GetColor());
        TBands* bands = FBands.get();
        const bool normal = ACol >= fixedCols && ACol < colCount + FNumHidden - FFixedRightCols &&
                            ARow >= fixedRows && ARow < rowCount - FFixedFooters;
        // On screen active bands always apply, in print only if the bands are set to print. The
        // positive total length guards the modulo. With one fixed row, a total of 3 and a primary
        // length of 2, rows 1 and 2 are primary, row 3 is secondary and row 4 starts over.
        if (bands->GetActive() && (bands->GetPrint() == Print || !Print) && normal && bands->GetTotalLength() > 0)
            ABrush->SetColor((ARow - fixedRows) % bands->GetTotalLength() < bands->GetPrimaryLength()
                                 ? bands->GetPrimaryColor()
                                 : bands->GetSecondaryColor());
        if (inFixedBand || ACol >= colCount - FFixedRightCols || ARow >= rowCount - FFixedFooters)
            ABrush->SetColor(GetFixedColor());
    }

    const bool fixed = IsFixed(ACol, ARow) || inFixedBand;
    // On screen a fixed cell without its own fill starts again from the fixed colour and font,
    // which drops the font properties read above.
    if (fixed && !Print && !final) {
        ABrush->SetColor(GetFixedColor());
        AFont->Assign(FFixedFont.get());
        AState << gdFixed;
    }
    // This test does not look at Print, so printed headers get the gradient as well.
    if (fixed && !final && HasGradientHeaders(FLook)) {
        ABrush->SetColor(FPackGradFrom);
        AColorTo = FPackGradTo;
        AMirrorColor = FPackGradMirrorFrom;
        AMirrorColorTo = FPackGradMirrorTo;
    }

    // All four colours are set alike, so a gradient left by the header look shows as one flat
    // colour.
    if (ARow == FFilterEdit->GetRow() && DoHasFilterEdit(RCol, ARow)) {
        const TColor filterColor = FFilterEdit->GetColor();
        ABrush->SetColor(filterColor);
        AColorTo = filterColor;
        AMirrorColor = filterColor;
        AMirrorColorTo = filterColor;
    }

    if (FAutoColor->IsActive()) {
        const String text = GetCellText(RCol, ARow);
        const Byte kind = DetectValueKind(text);
        double value = 0;
        // The text must both look like a number and parse as one. "-3.5" takes the negative
        // setting, while 0 counts as positive because only values below zero are negative. A
        // setting of clNone leaves the present colour.
        if ((kind == vkInteger || kind == vkFloat) && TryStrToFloat(Trim(text), value)) {
            const TColorSetting* setting =
                value < 0 ? FAutoColor->GetNegativeNumber() : FAutoColor->GetPositiveNumber();
            if (setting->GetTextColor() != clNone)
                AFont->SetColor(setting->GetTextColor());
            if (setting->GetBkgColor() != clNone)
                ABrush->SetColor(setting->GetBkgColor());
        }
    }

    // The colour events run after the automatic colours and before the selection, so a handler can
    // override the former while a selected cell still ends in the selection's fill.
    if (Print)
        DoGetCellPrintColor(RCol, ARow, AState, ABrush, AFont);
    else
        DoGetCellColor(RCol, ARow, AState, ABrush, AFont);

    if (OnGetCellGradient) {
        // The handler works on a local copy, since the brush gives its colour only through a
        // getter. The copy has to be written back afterwards.
        TColor color = ABrush->GetColor();
        OnGetCellGradient(this, ARow, RCol, color, AColorTo, AMirrorColor, AMirrorColorTo, GD);
        ABrush->SetColor(color);
    }

    // The look before any selection, kept so that the disjunct cell selection below can undo a
    // selection already applied.
    const TColor cellColor = ABrush->GetColor();
    const TColor cellFontColor = AFont->GetColor();
    const bool mouseDown = FPress.FMouseDown;
    const bool shown = IsSelectionShown();
    const auto takeSelection = [&](TColor fill) {
        ABrush->SetColor(fill);
        AColorTo = FSelectionColorTo;
        AMirrorColor = FSelectionMirrorColor;
        AMirrorColorTo = FSelectionMirrorColorTo;
        if (FSelectionTextColor != clNone)
            AFont->SetColor(FSelectionTextColor);
    };

    if (!fixed && actions->GetDisjunctRowSelect() && !Print && Select && shown) {
        // The row's own marks, whichever index the selection keys them by.
        const bool flagged = IsRowSelected(ARow);
        // With the button up, a row shows selected exactly when it is flagged. With the button
        // down, a flagged row shows selected unless it is the current row, and an unflagged one
        // only if the state came in selected.
        if ((( mouseDown && ARow == GetRow()) || !flagged) && (!mouseDown || flagged || !AState.Contains(gdSelected))) {
            AState >> gdSelected;
        } else {
            // The state is replaced, not extended, so other flags such as focus are dropped for a
            // marked row.
            AState = TGridDrawState{gdSelected};
            takeSelection(SelectionFill(ABrush->GetColor()));
        }
    }
    if (!fixed && actions->GetDisjunctColSelect() && !Print && Select && shown) {
        const bool flagged = GetColSelect(ACol);
        // The same cases as for rows, with the current column in place of the current row. Here
        // the fill is the plain selection colour, without the mixer.
        if (((!mouseDown || ACol != GetCol()) && flagged) ||
            (mouseDown && !flagged && AState.Contains(gdSelected))) {
            AState = TGridDrawState{gdSelected};
            takeSelection(FSelectionColor);
        }
    }
    const bool disjunct = actions->GetDisjunctRowSelect() || actions->GetDisjunctColSelect();
    // The first half is the ordinary selection rectangle, which does not count while rows or
    // columns are selected one by one. The second half takes up cells that are selected while the
    // mouse button is down, in any selection mode.
    if ((Select && !Print && shown && !fixed && GetSelection().Contains(ACol, ARow) && !disjunct) ||
        (AState.Contains(gdSelected) && mouseDown && shown)) {
        takeSelection(SelectionFill(ABrush->GetColor()));
        AState << gdSelected;
    }
    if (actions->GetDisjunctCellSelect() && shown) {
        const bool listed = IsSelected(ACol, ARow);
        // The current cell is not selected merely by being current: unless it is listed, it gets
        // back the colours saved before the selection.
        if (!listed && ACol == GetCol() && ARow == GetRow()) {
            AState >> gdSelected;
            ABrush->SetColor(cellColor);
            AFont->SetColor(cellFontColor);
        } else if (listed) {
            takeSelection(FSelectionColor);
            AState << gdSelected;
        }
    }

    // Coming after the selection, the disabled colour also wins over the selection's text colour.
    // One disabled row or a disabled grid is enough.
    if (FUseDisabledFont && (!GetRowEnabled(ARow) || !GetEnabled()))
        AFont->SetColor(FDisabledFontColor);

    // Marked rows other than the current one get a shifted shade, so the current row can be told
    // apart. With a gradient end colour set, the fill is left as it is.
    if (AState.Contains(gdSelected) && shown && !Print && ARow != GetRow() && actions->GetDisjunctRowSelect() &&
        FSelectionColorTo == clNone)
        ABrush->SetColor(BrightenColor(ABrush->GetColor(), -10));

    DoGetWordWrap(RCol, ARow, WW);
    GetCellAlignment(RCol, ARow, HA, VA);
}

// ACol is a displayed column. The zoom is added last, on top of the size that the cell properties
// and events arrived at.
void TAdvStringGrid::GetPaintedFont(int ACol, int ARow, TFont* AFont)
{
    TGridDrawState state;
    TOwned<TBrush> brush(New<TBrush>());
    TColor colorTo = clNone, mirror = clNone, mirrorTo = clNone;
    TAlignment ha = taLeftJustify;
    TVAlignment va = vtaTop;
    bool ww = GetWordWrap();
    TCellGradientDirection gd = GradientVertical;
    GetVisualProperties(ACol, ARow, state, false, false, true, brush.get(), colorTo, mirror, mirrorTo, AFont, ha, va,
                        ww, gd);
    ZoomFont(AFont);
}

void TAdvStringGrid::ZoomFont(TFont* AFont) const
{
    // The zoom is added to the size, not multiplied: size 8 with zoom 3 gives 11. A zoom of -10
    // would give -2 and is held at 1.
    if (FZoomFactor != 0)
        AFont->SetSize(std::max(1, AFont->GetSize() + FZoomFactor));
}

// A shorter path than GetVisualProperties: base font, cell properties, then the colour event, with
// no bands, selection or print fonts. ACol decides whether the cell is fixed, RCol finds its
// properties.
void TAdvStringGrid::GetFontProperties(int ACol, int RCol, int ARow, TGridDrawState AState, TFont* AFont,
                                       TBrush* ABrush, bool Remap)
{
    const bool fixed = IsFixed(ACol, ARow) || ACol < GetFixedCols() || ARow < GetFixedRows();
    AFont->Assign(fixed ? FFixedFont.get() : GetFont());
    if (HasCellProperties(RCol, ARow)) {
        TCellProperties* props = GetCellProperties(RCol, ARow);
        if (props->GetFontColor() != clNone)
            AFont->SetColor(props->GetFontColor());
        if (!props->GetFontStyle().Empty())
            AFont->SetStyle(props->GetFontStyle());
        if (props->GetFontSize() != 0)
            AFont->SetSize(props->GetFontSize());
        if (!props->GetFontName().empty())
            AFont->SetName(props->GetFontName());
    }
    DoGetCellColor(RCol, ARow, AState, ABrush, AFont);
}
