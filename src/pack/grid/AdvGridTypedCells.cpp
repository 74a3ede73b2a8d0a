// Typed views on cell texts (whole numbers, floats, dates), the current
// cell's and hidden rows' readers, the in-place editor's text, and the
// accessors of one cell property for a cell, a row or a block.
#include "AdvGrid.h"
#include "AdvUtil.h"
#include "GridHTML.h"
#include "HTMLUtils.h"
#include "SysUtils.h"
#include <algorithm>
#include <cmath>
#include <limits>

namespace {

// Converts with "." as the only decimal point, whatever the locale says.
bool PointTextToFloat(const String& Text, double& Value)
{
    // Refused before conversion, so what an empty text means is left to the callers: both treat an
    // empty or lone "-" text as 0 in their own checks.
    if (Text.empty())
        return false;
    int code = 0;
    Val(Text, Value, code);
    // Val leaves code at 0 only when it could read the whole text; the isfinite test also turns
    // away a number too large for a double.
    return code == 0 && std::isfinite(Value);
}

// Both ends of the int range are allowed: 2147483647 passes and 2147483648 does not. A NaN fails
// too, since every comparison with it is false.
bool FitsInteger(double Value)
{
    return Value >= std::numeric_limits<int>::min() && Value <= std::numeric_limits<int>::max();
}

// Looks a hidden row up by the row number stored with it, not by its place in the list. The search
// is linear, and null means that the row is not among the hidden ones. The item found still
// belongs to the collection.
TGridItem* HiddenItem(THiddenRowItems* Items, int ARealRow)
{
    for (int i = 0; i < Items->Count(); ++i)
        if (TGridItem* item = Items->Item(i); item->GetIdx() == ARealRow)
            return item;
    return nullptr;
}

} // namespace

double CellTextToFloat(const String& Text)
{
    // Normalised first: a text with no number in it ("abc") reads as 0 like an
    // empty cell, while one whose number cannot be read ("EUR") raises.
    const String number = NormalizeNumberText(Text);
    // This test has to come before the conversion, which would reject both texts and make the
    // function raise instead of returning 0.
    if (number.empty() || number == L"-")
        return 0;
    double value = 0;
    if (!PointTextToFloat(number, value))
        throw EAdvGridError(L"Cell does not contain a float value");
    return value;
}

// --- whole numbers, floats and dates ----------------------------------------------------

int TAdvStringGrid::GetIntegerCell(int ACol, int ARow)
{
    // Tags go first and blanks second, so that blanks inside the markup are trimmed as well: "<b>
    // 12 </b>" becomes "12".
    const String text = Trim(StripHTMLTags(GetCellText(ACol, ARow)));
    if (text.empty() || text == L"-")
        return 0;
    const wchar_t decimal = FormatSettings.DecimalSeparator;
    const wchar_t thousand = FormatSettings.ThousandSeparator;
    double value = 0;
    // A text with a locale separator takes the float route and is rounded; one without must be a
    // plain whole number, so "12abc" raises in the other branch. A thousand separator of zero
    // means that there is none and is not searched for.
    if (text.find(decimal) != String::npos || (thousand && text.find(thousand) != String::npos)) {
        // Separators of the locale: read as GetFloatCell reads, then rounded.
        if (!PointTextToFloat(NormalizeNumberText(text), value))
            throw EAdvGridError(L"Cell does not contain integer value");
        // In the default rounding mode halves go to the even neighbour: 2.5 gives 2 and 3.5 gives
        // 4.
        value = std::nearbyint(value);
    } else {
        Int64 whole = 0;
        if (!TryStrToInt64(text, whole))
            throw EAdvGridError(L"Cell does not contain integer value");
        // A double cannot hold every Int64 exactly, but only values beyond 2^53 are rounded, and
        // those are far outside the int range that is checked next.
        value = static_cast<double>(whole);
    }
    // The range must be checked before the cast, because converting a double that does not fit an
    // int is undefined behaviour. A text such as "3000000000" is read without trouble above and
    // raises here.
    if (!FitsInteger(value))
        throw EAdvGridError(L"Cell does not contain integer value");
    return static_cast<int>(value);
}

void TAdvStringGrid::SetIntegerCell(int ACol, int ARow, int Value)
{
    SetCellText(ACol, ARow, IntToStr(Value));
    if (NumHiddenColumns() > 0)
        RepaintCell(DisplColIndex(ACol), ARow);
}

void TAdvStringGrid::SetFloatCell(int ACol, int ARow, double Value)
{
    String pattern;
    // The pattern is the grid's own float format unless an OnGetFloatFormat handler supplies one
    // for this cell.
    GetColumnFloatFormat(ACol, ARow, pattern);
    // Formatted before anything is written: a bad pattern leaves the cell.
    const String text = Format(pattern, {Value});
    SetCellText(ACol, ARow, text);
}

void TAdvStringGrid::SetDateCell(int ACol, int ARow, TDateTime Value)
{
    // A TDateTime counts days from 30 December 1899, so zero and everything before it leave the
    // cell blank unless FShowNullDates is set.
    if (Value > 0 || FShowNullDates)
        SetCellText(ACol, ARow, DateToStr(Value));
    else
        SetCellText(ACol, ARow, L"");
}

void TAdvStringGrid::GetColumnFloatFormat(int ACol, int ARow, String& Format)
{
    // Set before the handler is considered, so that the caller gets a usable pattern on every
    // path. The handler's format replaces it only when the handler also sets isFloat to true; a
    // format given without the flag is ignored.
    Format = FFloatFormat;
    if (!OnGetFloatFormat)
        return;
    bool isFloat = false;
    String floatFormat;
    OnGetFloatFormat(this, ACol, ARow, isFloat, floatFormat);
    if (isFloat)
        Format = floatFormat;
}

// --- the current cell, hidden rows and sorted rows --------------------------------------

String TAdvStringGrid::GetCurrentCellText()
{
    // With FVirtualEdit the text comes through GetCellText, as for display; otherwise it is the
    // raw text of the base cell.
    if (FVirtualEdit)
        return GetCurrentCellDisplText();
    // GetCol counts displayed columns while the cell readers take real ones, hence the conversion
    // before the base cell is looked up.
    const TPoint base = BaseCell(RealColIndex(GetCol()), GetRow());
    return GetRawCell(base.x, base.y);
}

void TAdvStringGrid::SetCurrentCellText(const String& Value) { SetCellText(RealColIndex(GetCol()), GetRow(), Value); }

String TAdvStringGrid::GetCurrentCellDisplText() { return GetCellText(RealColIndex(GetCol()), GetRow()); }

// The displayed column is passed on unconverted because SetEditText maps it to the real column
// itself; converting it here would do so twice.
void TAdvStringGrid::SetCurrentCellEditText(const String& Value) { SetEditText(GetCol(), GetRow(), Value); }

String TAdvStringGrid::GetStrippedCellText(int ACol, int ARow) { return GridHTMLToText(GetCellText(ACol, ARow)); }

String TAdvStringGrid::GetRealRowCellText(int ACol, int ARealRow)
{
    if (ACol < 0 || ARealRow < 0)
        return L"";
    // Hidden rows are tried first, since their strings are held in the hidden item. Only a row not
    // found there is mapped to a displayed row and read from the grid.
    if (TGridItem* item = HiddenItem(FGridItems.get(), ARealRow)) {
        TStrings* items = item->GetItems();
        // A stored row may hold fewer strings than the grid has columns; a column past its end
        // starts as an empty text and still goes through GetStoredRowDisplText.
        String text = ACol < items->Count() ? items->Get(ACol) : String();
        GetStoredRowDisplText(ACol, ARealRow, text);
        return text;
    }
    return GetCellText(ACol, DisplRowIndex(ARealRow));
}

TObject* TAdvStringGrid::GetRealRowObject(int ACol, int ARealRow)
{
    if (ACol < 0 || ARealRow < 0)
        return nullptr;
    if (TGridItem* item = HiddenItem(FGridItems.get(), ARealRow)) {
        TStrings* items = item->GetItems();
        // As with the texts, a column past the end of the stored row has nothing to return and
        // gives null.
        return ACol < items->Count() ? items->GetObject(ACol) : nullptr;
    }
    const int row = DisplRowIndex(ARealRow);
    // The mapped row and the column are checked against the grid's upper bounds before the raw
    // read.
    if (ACol >= TotalColCount() || row >= GetRowCount())
        return nullptr;
    return GetRawObject(ACol, row);
}

// Hands out the strings that GetRealRowCellText reads for a hidden row, so the caller must not
// free them. Null means that the row is not hidden.
TStrings* TAdvStringGrid::GetHiddenRowStrings(int ARealRow)
{
    TGridItem* item = HiddenItem(FGridItems.get(), ARealRow);
    return item ? item->GetItems() : nullptr;
}

TControl* TAdvStringGrid::GetCellControl(int ACol, int ARow)
{
    const TCellProperties* props = PropertiesOf(ACol, ARow);
    return props ? props->GetControl() : nullptr;
}

int TAdvStringGrid::SortedRowIndex(int ARow)
{
    if (ARow < 0)
        return ARow;
    // The sort list is applied first and the hidden rows are accounted for second. With a list of
    // 0, 3, 1, 2, row 1 becomes 3 and RealRowIndex(3) is returned. A row past the end of the list
    // skips the first step.
    if (ARow < FSortRowXRef->Count())
        ARow = FSortRowXRef->GetItem(ARow);
    return RealRowIndex(ARow);
}

// Searches the sort list for the entry equal to ARow and returns its position: with 0, 3, 1, 2,
// row 3 gives 1. Entries are compared as they stand in the list, before the RealRowIndex step of
// SortedRowIndex. Without a list the row comes back unchanged, and a row not found gives the
// list's count, here 4, which is no valid position.
int TAdvStringGrid::UnSortedRowIndex(int ARow)
{
    if (FSortRowXRef->Count() == 0)
        return ARow;
    for (int i = 0; i < FSortRowXRef->Count(); ++i)
        if (FSortRowXRef->GetItem(i) == ARow)
            return i;
    return FSortRowXRef->Count();
}

// --- the in-place editor's text ---------------------------------------------------------

String TAdvStringGrid::GetEditText(int ACol, int ARow)
{
    // The editor works with displayed columns; the text belongs to the base cell, so both mappings
    // are made here and repeated in SetEditText, which keeps reading and writing on the same cell.
    const TPoint base = BaseCell(RealColIndex(ACol), ARow);
    String text = TBaseGrid::GetEditText(base.x, base.y);
    return FEditWithTags ? text : StripHTMLTags(text);
}

void TAdvStringGrid::SetEditText(int ACol, int ARow, const String& Value)
{
    const TPoint base = BaseCell(RealColIndex(ACol), ARow);
    TBaseGrid::SetEditText(base.x, base.y, Value);
}

// --- alignment --------------------------------------------------------------------------

void TAdvStringGrid::GetCellAlignment(int ACol, int ARow, TAlignment& HA, TVAlignment& VA)
{
    // The alignment is settled in layers: the grid's defaults, then either the kind of value or
    // the cell's own properties, and last DoGetAlignment. With FAutoNumAlign on, the cell's own
    // alignment is not consulted at all.
    HA = FDefaultAlignment;
    VA = FVAlignment;
    if (FAutoNumAlign) {
        String text = GetCellText(ACol, ARow);
        if (!text.empty()) {
            const bool formula = text[0] == L'=';
            // The size test guards the read at index 3, where a packed text is checked for the "="
            // of a formula.
            const bool packedFormula = text.size() > 3 && IsPackedWideText(text) && text[3] == L'=';
            // The formula is exchanged for the text GetCellTextForSave supplies, so that the kind
            // of value is judged on that text and not on the "=" expression.
            if (formula || packedFormula)
                GetCellTextForSave(ACol, ARow, text);
            const Byte kind = DetectValueKind(Trim(text));
            if (kind == vkInteger || kind == vkFloat || kind == vkFloatExponent)
                HA = taRightJustify;
        }
    } else if (const TCellProperties* props = PropertiesOf(ACol, ARow)) {
        HA = props->GetAlignment();
    }
    // Called last and with both values, so it can override whatever was chosen above.
    DoGetAlignment(ACol, ARow, HA, VA);
}

// --- one property of a cell -------------------------------------------------------------

TCellProperties* TAdvStringGrid::WritableProperties(int ACol, int ARow)
{
    // The property setters below get their record here and do nothing on null, so a cell outside
    // the storage is ignored without an error. The getters use PropertiesOf instead and fall back
    // to a default when a cell has no record.
    return IsStorageCell(ACol, ARow) ? GetCellProperties(ACol, ARow) : nullptr;
}

void TAdvStringGrid::RepaintUnlessUpdating(int ACol, int ARow)
{
    // While an update is in progress the property is still stored and only the repaint is skipped;
    // no note of the skipped cell is kept here.
    if (FUpdateCount == 0)
        RepaintCell(DisplColIndex(ACol), ARow);
}

TColor TAdvStringGrid::GetCellBrushColor(int ACol, int ARow)
{
    const TCellProperties* props = PropertiesOf(ACol, ARow);
    return props ? props->GetBrushColor() : clNone;
}

void TAdvStringGrid::SetCellBrushColor(int ACol, int ARow, TColor Value)
{
    if (TCellProperties* props = WritableProperties(ACol, ARow)) {
        props->SetBrushColor(Value);
        RepaintUnlessUpdating(ACol, ARow);
    }
}

void TAdvStringGrid::SetCellBrushColorTo(int ACol, int ARow, TColor Value)
{
    if (TCellProperties* props = WritableProperties(ACol, ARow)) {
        props->SetBrushColorTo(Value);
        RepaintCell(DisplColIndex(ACol), ARow);
    }
}

void TAdvStringGrid::SetCellFontColor(int ACol, int ARow, TColor Value)
{
    if (TCellProperties* props = WritableProperties(ACol, ARow)) {
        props->SetFontColor(Value);
        RepaintUnlessUpdating(ACol, ARow);
    }
}

TFontStyles TAdvStringGrid::GetCellFontStyle(int ACol, int ARow)
{
    const TCellProperties* props = PropertiesOf(ACol, ARow);
    return props ? props->GetFontStyle() : TFontStyles();
}

void TAdvStringGrid::SetCellFontStyle(int ACol, int ARow, TFontStyles Value)
{
    if (TCellProperties* props = WritableProperties(ACol, ARow)) {
        props->SetFontStyle(Value);
        RepaintUnlessUpdating(ACol, ARow);
    }
}

void TAdvStringGrid::SetCellFontFace(int ACol, int ARow, const String& Value)
{
    if (TCellProperties* props = WritableProperties(ACol, ARow)) {
        props->SetFontName(Value);
        RepaintUnlessUpdating(ACol, ARow);
    }
}

void TAdvStringGrid::SetCellFontPointSize(int ACol, int ARow, int Value)
{
    if (TCellProperties* props = WritableProperties(ACol, ARow)) {
        props->SetFontSize(Value);
        RepaintUnlessUpdating(ACol, ARow);
    }
}

TAlignment TAdvStringGrid::GetCellTextAlignment(int ACol, int ARow)
{
    const TCellProperties* props = PropertiesOf(ACol, ARow);
    // A cell without properties counts as left-aligned here, whatever the grid's default alignment
    // is; IsAlignment relies on this answer too.
    return props ? props->GetAlignment() : taLeftJustify;
}

void TAdvStringGrid::SetCellTextAlignment(int ACol, int ARow, TAlignment Value)
{
    if (TCellProperties* props = WritableProperties(ACol, ARow)) {
        props->SetAlignment(Value);
        RepaintUnlessUpdating(ACol, ARow);
    }
}

bool TAdvStringGrid::GetCellReadOnly(int ACol, int ARow)
{
    const TCellProperties* props = PropertiesOf(ACol, ARow);
    return props && props->GetReadOnly();
}

// --- rows -------------------------------------------------------------------------------

namespace {

// A cell whose properties carry more than looks: they stay when a row's
// colour is taken off.
bool KeepsProperties(TAdvStringGrid* Grid, int ACol, int ARow)
{
    return !Grid->HasNoCellGraphic(ACol, ARow) || Grid->GetCellObject(ACol, ARow) != 0 ||
           Grid->IsMergedCell(ACol, ARow);
}

} // namespace

void TAdvStringGrid::SetRowColor(int ARow, TColor Value)
{
    if (ARow < 0 || ARow >= GetRowCount())
        return;
    // Fixed columns are left out, so row headers keep their look.
    for (int c = GetFixedCols(); c < GetAllColCount(); ++c) {
        // A real colour is stored in every cell of the row. Taking the colour off with clNone only
        // visits cells that already have properties, so no records are made just to hold nothing.
        if (Value != clNone)
            GetCellProperties(c, ARow)->SetBrushColor(Value);
        else if (TCellProperties* props = PropertiesOf(c, ARow)) {
            // Freeing discards the whole record and not just the colour, so it is done only where
            // no graphic, object or merge depends on it.
            if (KeepsProperties(this, c, ARow))
                props->SetBrushColor(clNone);
            else
                FreeCellProperties(c, ARow);
        }
    }
    RepaintRow(ARow);
}

void TAdvStringGrid::SetRowColorTo(int ARow, TColor Value)
{
    if (ARow < 0 || ARow >= GetRowCount())
        return;
    for (int c = GetFixedCols(); c < GetAllColCount(); ++c) {
        // The same cases as in SetRowColor, applied to the second brush colour.
        if (Value != clNone)
            GetCellProperties(c, ARow)->SetBrushColorTo(Value);
        else if (TCellProperties* props = PropertiesOf(c, ARow)) {
            if (KeepsProperties(this, c, ARow))
                props->SetBrushColorTo(clNone);
            else
                FreeCellProperties(c, ARow);
        }
    }
    RepaintRow(ARow);
}

void TAdvStringGrid::SetRowFontColor(int ARow, TColor Value)
{
    if (ARow < 0 || ARow >= GetRowCount())
        return;
    for (int c = GetFixedCols(); c < GetAllColCount(); ++c) {
        // When the font colour is taken off, only cells without a brush colour are touched:
        // freeing the record of a coloured cell would lose its background along with the font
        // colour.
        if (Value != clNone)
            GetCellProperties(c, ARow)->SetFontColor(Value);
        else if (TCellProperties* props = PropertiesOf(c, ARow); props && props->GetBrushColor() == clNone) {
            if (KeepsProperties(this, c, ARow))
                props->SetFontColor(clNone);
            else
                FreeCellProperties(c, ARow);
        }
    }
    RepaintRow(ARow);
}

// --- blocks -----------------------------------------------------------------------------

namespace {

// Runs Visit over the cells of R inside the grid, columns outside, rows
// inside; Visit returning false ends that column.
template <class F>
void ForBlock(TAdvStringGrid* Grid, const TGridRect& R, F Visit)
{
    // The block is cut to the grid, so callers may pass rectangles that reach beyond it: columns
    // -1 to 5 in a grid of four become 0 to 3. A block wholly outside leaves the loops empty and
    // Visit is not called.
    const int left = std::max(R.Left, 0);
    const int right = std::min(R.Right, Grid->GetAllColCount() - 1);
    const int top = std::max(R.Top, 0);
    const int bottom = std::min(R.Bottom, Grid->GetRowCount() - 1);
    for (int c = left; c <= right; ++c)
        for (int r = top; r <= bottom; ++r)
            if (!Visit(c, r))
                break;
}

} // namespace

void TAdvStringGrid::SetCellColor(const TGridRect& GridRect, TColor AColor)
{
    // The comma expression makes the setter's call yield true, which keeps ForBlock going through
    // the whole block.
    ForBlock(this, GridRect, [&](int c, int r) { return SetCellBrushColor(c, r, AColor), true; });
}

void TAdvStringGrid::SetCellTextColor(const TGridRect& GridRect, TColor AColor)
{
    ForBlock(this, GridRect, [&](int c, int r) { return SetCellFontColor(c, r, AColor), true; });
}

void TAdvStringGrid::SetCellFontName(const TGridRect& GridRect, const String& AFontName)
{
    ForBlock(this, GridRect, [&](int c, int r) { return SetCellFontFace(c, r, AFontName), true; });
}

void TAdvStringGrid::SetCellFontSize(const TGridRect& GridRect, int AFontSize)
{
    ForBlock(this, GridRect, [&](int c, int r) { return SetCellFontPointSize(c, r, AFontSize), true; });
}

void TAdvStringGrid::SetAlignment(const TGridRect& GridRect, TAlignment AAlignment)
{
    ForBlock(this, GridRect, [&](int c, int r) { return SetCellTextAlignment(c, r, AAlignment), true; });
}

void TAdvStringGrid::SetFontStyle(const TGridRect& GridRect, TFontStyle AStyle, bool DoSet)
{
    ForBlock(this, GridRect, [&](int c, int r) {
        // The present set is read and changed rather than replaced, so the cell's other styles
        // survive: adding italic to a bold cell leaves it both bold and italic.
        TFontStyles style = GetCellFontStyle(c, r);
        if (DoSet)
            style.Include(AStyle);
        else
            style.Exclude(AStyle);
        SetCellFontStyle(c, r, style);
        return true;
    });
}

bool TAdvStringGrid::IsFontStyle(const TGridRect& GridRect, TFontStyle AStyle)
{
    // Starting from true, a block with no cells inside the grid reports that it has the style.
    bool all = true;
    ForBlock(this, GridRect, [&](int c, int r) {
        if (!GetCellFontStyle(c, r).Contains(AStyle))
            all = false;
        // The first cell without the style ends its column. Later columns still start, but all
        // stays false and each ends after one cell.
        return all;
    });
    return all;
}

bool TAdvStringGrid::IsAlignment(const TGridRect& GridRect, TAlignment AAlignment)
{
    // Works like IsFontStyle: an empty block gives true, and the first cell that differs settles
    // the answer.
    bool all = true;
    ForBlock(this, GridRect, [&](int c, int r) {
        if (GetCellTextAlignment(c, r) != AAlignment)
            all = false;
        return all;
    });
    return all;
}

void TAdvStringGrid::SetCellChecker(TAdvStringGridCheck* Value)
{
    // Setting the same checker again must not register this grid with it a second time.
    if (FCellChecker == Value)
        return;
    // The notification is withdrawn from the old checker while FCellChecker still points to it;
    // after the assignment below it could no longer be reached.
    if (FCellChecker)
        FCellChecker->RemoveFreeNotification(this);
    FCellChecker = Value;
    if (FCellChecker) {
        // Asks the checker to tell this grid when it is destroyed, since the grid keeps only a
        // plain pointer to it.
        FCellChecker->FreeNotification(this);
        FCellChecker->SetGrid(this);
    }
}

// The renderer's HI colours are process-wide: the grid that changes its
// colours last decides them for every grid.
void TAdvStringGrid::SetHighlightColor(TColor Value)
{
    if (Value == FHighlightColor)
        return;
    FHighlightColor = Value;
    // The renderer takes both colours in one call, so the unchanged text colour is sent along with
    // the new one.
    SetHTMLHighlightColors(FHighlightColor, FHighlightTextColor);
    Invalidate();
}

void TAdvStringGrid::SetHighlightTextColor(TColor Value)
{
    if (Value == FHighlightTextColor)
        return;
    FHighlightTextColor = Value;
    // Sent only after the field has been updated, so that the renderer receives the new text
    // colour paired with the current background.
    SetHTMLHighlightColors(FHighlightColor, FHighlightTextColor);
    Invalidate();
}

// Like the HI colours, the switch is process-wide: the grid that sets it
// last decides how every grid breaks marked-up lines.
void TAdvStringGrid::SetHTMLKeepLineBreak(bool Value)
{
    // There is no early return for an equal value, so assigning it again makes this grid's setting
    // the one in force after another grid has changed it.
    FHTMLKeepLineBreak = Value;
    SetGridHTMLKeepLineBreak(Value);
}
