// Check boxes (two-state, data, tri-state, the row-select box) and radio
// controls (one button per cell, grouped along a column or row; a group of
// options in one cell): adding, states, toggling with its events, automatic
// checking of grouped rows, and the hit test of the box.
#include "AdvGrid.h"
#include "HTMLUtils.h"
#include "SysUtils.h"
#include <algorithm>

namespace {

bool IsCheckKind(TCellType Kind)
{
    // Radio buttons and radio groups are left out: they have their own click methods further down.
    return Kind == ctCheckBox || Kind == ctDataCheckBox || Kind == ctVirtCheckBox || Kind == ctRowCheckBox ||
           Kind == ctTriStateCheckBox;
}

// The kinds whose state is their cell's text.
bool IsTextBox(TCellType Kind) { return Kind == ctDataCheckBox || Kind == ctVirtCheckBox; }

} // namespace

// --- shared steps -----------------------------------------------------------------------

TCellVAlign TAdvStringGrid::NewControlVAlign() const
{
    // Turns the grid's vertical alignment into that of a cell graphic, so new controls line up
    // with the text. Anything but centre and bottom becomes top.
    switch (FVAlignment) {
    case vtaCenter:
        return vaCenter;
    case vtaBottom:
        return vaBottom;
    default:
        return vaTop;
    }
}

TCellGraphic* TAdvStringGrid::CheckGraphicAtRealRow(int ACol, int ARealRow)
{
    // ARealRow counts hidden rows too. When rows are hidden the graphic is taken from the stored
    // row object, so it is found whether or not the row shows; otherwise the displayed cell is
    // asked.
    if (NumHiddenRows() == 0 || (ACol == 0 && FMouseActions->GetHotmailRowSelect()))
        return GetCellGraphic(ACol, DisplRowIndex(ARealRow));
    // A hidden row keeps its properties with its texts; past its entries it has none.
    auto* props = dynamic_cast<TCellProperties*>(GetRealRowObject(ACol, ARealRow));
    return props ? dynamic_cast<TCellGraphic*>(props->GetGraphicObject()) : nullptr;
}

void TAdvStringGrid::SetRealRowCellText(int ACol, int ARealRow, const String& Value)
{
    // A shown row goes through SetCellText under its display index. A hidden row has no display
    // index, so its stored strings are written directly, and a column outside them is ignored.
    if (!IsHiddenRow(ARealRow)) {
        SetCellText(ACol, DisplRowIndex(ARealRow), Value);
        return;
    }
    if (TStrings* items = GetHiddenRowStrings(ARealRow); items && ACol >= 0 && ACol < items->Count())
        items->Put(ACol, Value);
}

bool TAdvStringGrid::NodeAt(int ARow, int& Span, bool& Contracted)
{
    // Nodes sit in column 0. Span and Contracted are written only on success, so callers must
    // initialise them or test the result.
    if (!IsStorageCell(0, ARow))
        return false;
    const auto* node = dynamic_cast<TCellGraphic*>(GetCellGraphicObject(0, ARow));
    if (!node || node->GetCellType() != ctNode)
        return false;
    Span = node->GetCellIndex();
    Contracted = node->GetCellBoolean();
    return true;
}

int TAdvStringGrid::ParentNodeRow(int ARow, int& Span)
{
    // Looks upwards for the nearest node and stops there. Span includes the node's own row: a node
    // at row 5 with span 4 covers rows 5..8, so row 8 gets 5 and row 9 gets -1.
    for (int r = ARow - 1; r >= GetFixedRows(); --r) {
        bool contracted = false;
        if (NodeAt(r, Span, contracted))
            return r + Span - 1 >= ARow ? r : -1;
    }
    return -1;
}

// --- adding and removing check boxes ----------------------------------------------------

void TAdvStringGrid::AddCheckBox(int ACol, int ARow, bool State, bool Data)
{
    TCellGraphic* graphic = NewOwnedGraphicFor(ACol, ARow);
    graphic->SetCheckBox(State, Data, true, haBeforeText, NewControlVAlign());
    if (!Data)
        return;
    // A data box shows its cell's text, so the text must be one of the two values. One that
    // already matches wins over State: with values "Y" and "N", a cell holding "N" stays unchecked
    // even if State is true, while an empty cell is given "Y".
    String checkTrue, checkFalse;
    DoGetCheckTrue(ACol, ARow, checkTrue);
    DoGetCheckFalse(ACol, ARow, checkFalse);
    const String text = GetCellText(ACol, ARow);
    if (text != checkTrue && text != checkFalse)
        SetCellText(ACol, ARow, State ? checkTrue : checkFalse);
}

void TAdvStringGrid::AddCheckBox(int ACol, int ARow, TCheckBoxState State)
{
    NewOwnedGraphicFor(ACol, ARow)->SetCheckBox(State, true, haBeforeText, NewControlVAlign());
}

void TAdvStringGrid::AddCheckBoxColumn(int ACol, bool DefaultState, bool DataCheckBox)
{
    // With the check-all option on, the header rows get a box too. Footers and summary rows are
    // left without one.
    const int first = FMouseActions->GetCheckAllCheck() ? 0 : GetFixedRows();
    for (int r = first; r < GetRowCount() - FFixedFooters; ++r) {
        if (GetCellGraphicType(0, r) == ctSummary)
            continue;
        int span = 0;
        bool contracted = false;
        // A node row gets a tri-state box, because ToggleCheckCell grays it when the rows below it
        // differ, which a two-state box cannot show.
        if (NodeAt(r, span, contracted))
            AddCheckBox(ACol, r, DefaultState ? cbChecked : cbUnchecked);
        else
            AddCheckBox(ACol, r, DefaultState, DataCheckBox);
    }
}

void TAdvStringGrid::AddTriStateCheckBoxColumn(int ACol, TCheckBoxState State)
{
    const int first = FMouseActions->GetCheckAllCheck() ? 0 : GetFixedRows();
    for (int r = first; r < GetRowCount(); ++r)
        AddCheckBox(ACol, r, State);
}

void TAdvStringGrid::RemoveCheckBoxColumn(int ACol)
{
    // Runs through to the last row, since AddTriStateCheckBoxColumn puts boxes in the footer rows
    // as well.
    const int first = FMouseActions->GetCheckAllCheck() ? 0 : GetFixedRows();
    for (int r = first; r < GetRowCount(); ++r)
        if (HasCheckBox(ACol, r))
            RemoveCheckBox(ACol, r);
}

void TAdvStringGrid::RemoveCheckBox(int ACol, int ARow)
{
    // Virtual and row-select boxes count as check boxes in HasCheckBox but are not removed here,
    // so RemoveCheckBoxColumn leaves them standing too.
    const TCellType kind = GetCellGraphicType(ACol, ARow);
    if (kind != ctCheckBox && kind != ctDataCheckBox && kind != ctTriStateCheckBox)
        return;
    // The record frees an attached balloon with itself.
    RemoveCellGraphic(ACol, ARow);
    RepaintCell(DisplColIndex(ACol), ARow);
}

bool TAdvStringGrid::HasCheckBox(int ACol, int ARow)
{
    return HasGraphicOfKinds(ACol, ARow, {ctCheckBox, ctDataCheckBox, ctVirtCheckBox, ctRowCheckBox, ctTriStateCheckBox});
}

bool TAdvStringGrid::HasDataCheckBox(int ACol, int ARow)
{
    return HasGraphicOfKinds(ACol, ARow, {ctDataCheckBox, ctVirtCheckBox, ctRowCheckBox});
}

bool TAdvStringGrid::IsDataCheckBoxColumn(int ACol)
{
    // Judges the column by its first two rows below the header; with fewer than two such rows the
    // answer is false.
    const int r = GetFixedRows();
    return r + 1 < GetRowCount() && HasDataCheckBox(ACol, r) && HasDataCheckBox(ACol, r + 1);
}

// --- states -----------------------------------------------------------------------------

bool TAdvStringGrid::GetCheckBoxState(int ACol, int ARow, TCheckBoxState& State)
{
    // ARow is a real row, counting hidden ones. State is left as it was whenever the result is
    // false.
    const TCellGraphic* graphic = CheckGraphicAtRealRow(ACol, ARow);
    if (!graphic)
        return false;
    switch (graphic->GetCellType()) {
    case ctCheckBox:
        State = BoolToCheckBoxState(graphic->GetCellBoolean());
        return true;
    case ctDataCheckBox:
    case ctVirtCheckBox: {
        String checkTrue;
        DoGetCheckTrue(ACol, ARow, checkTrue);
        // Only the exact "checked" text counts as checked; every other text, an empty one
        // included, reads as unchecked.
        State = BoolToCheckBoxState(GetRealRowCellText(ACol, ARow) == checkTrue);
        return true;
    }
    case ctTriStateCheckBox:
        State = graphic->GetCellCheckBoxState();
        return true;
    case ctRowCheckBox:
        // The row-select box stands for the whole row and is valid in column 0 only.
        if (ACol != 0)
            return false;
        State = BoolToCheckBoxState(RecordSelected(ARow));
        return true;
    default:
        return false;
    }
}

bool TAdvStringGrid::GetCheckBoxState(int ACol, int ARow, bool& State)
{
    const int hidden = NumHiddenRows();
    // The row check boxes show the rows' selection, which hidden rows keep too.
    if (hidden > 0 && ACol == 0 && FMouseActions->GetHotmailRowSelect()) {
        // ARow is a real row, so the limit includes the hidden rows: with 10 shown and 3 hidden,
        // rows 0..12 are accepted.
        if (ARow < 0 || ARow >= GetRowCount() + hidden)
            return false;
        State = RecordSelected(ARow);
        return true;
    }
    // Under a narrow-down the shown cell answers for the rows left in view,
    // but the answer does not count as found.
    if (FNarrowDownActive && hidden > 0) {
        const TCellGraphic* shown = GetCellGraphic(ACol, DisplRowIndex(ARow));
        if (shown && (shown->GetCellType() == ctCheckBox || shown->GetCellType() == ctDataCheckBox ||
                      shown->GetCellType() == ctVirtCheckBox))
            State = shown->GetCellBoolean();
        return false;
    }
    // The tri-state overload does the reading and its answer is reduced to a bool here. The
    // caller's State changes only when that succeeds.
    TCheckBoxState state = cbUnchecked;
    const TCellGraphic* graphic = CheckGraphicAtRealRow(ACol, ARow);
    // A tri-state box has no two-state answer while every row shows; with
    // rows hidden it answers checked or not (grayed is not) from its state,
    // since toggling it never changes its text.
    if (!graphic || (graphic->GetCellType() == ctTriStateCheckBox && hidden == 0) ||
        !GetCheckBoxState(ACol, ARow, state))
        return false;
    State = state == cbChecked;
    return true;
}

bool TAdvStringGrid::IsChecked(int ACol, int ARow)
{
    // The state, not whether it was found: a narrow-down reports its state unfound.
    bool state = false;
    // A cell without a box leaves the initial false, so it reads as unchecked.
    GetCheckBoxState(ACol, ARow, state);
    return state;
}

bool TAdvStringGrid::SetCheckBoxState(int ACol, int ARow, TCheckBoxState State)
{
    // This overload writes tri-state boxes only; any other kind is refused and left unchanged,
    // which ToggleCheckCell meets when a node row holds a two-state box.
    TCellGraphic* graphic = CheckGraphicAtRealRow(ACol, ARow);
    if (!graphic || graphic->GetCellType() != ctTriStateCheckBox)
        return false;
    graphic->SetCellCheckBoxState(State);
    RepaintCell(DisplColIndex(ACol), DisplRowIndex(ARow));
    return true;
}

bool TAdvStringGrid::SetCheckBoxState(int ACol, int ARow, bool State)
{
    // Takes a storage column and a real row, and works for hidden rows too. It does not call
    // DoCheckBoxChange; SetCheckStateNotify and ToggleCheckCell do that themselves.
    TCellGraphic* graphic = CheckGraphicAtRealRow(ACol, ARow);
    if (!graphic)
        return false;
    switch (graphic->GetCellType()) {
    case ctCheckBox:
        graphic->SetCellBoolean(State);
        RepaintCell(DisplColIndex(ACol), DisplRowIndex(ARow));
        return true;
    case ctTriStateCheckBox:
        graphic->SetCellCheckBoxState(BoolToCheckBoxState(State));
        RepaintCell(DisplColIndex(ACol), DisplRowIndex(ARow));
        return true;
    case ctDataCheckBox:
    case ctVirtCheckBox: {
        // The state of these kinds is their text, so checking means writing the matching text,
        // into the stored strings if the row is hidden.
        String text;
        if (State)
            DoGetCheckTrue(ACol, ARow, text);
        else
            DoGetCheckFalse(ACol, ARow, text);
        SetRealRowCellText(ACol, ARow, text);
        return true;
    }
    case ctRowCheckBox:
        if (ACol != 0)
            return false;
        SetRecordSelected(ARow, State);
        return true;
    default:
        return false;
    }
}

// --- toggling ---------------------------------------------------------------------------

bool TAdvStringGrid::ToggleCheckCell(int ACol, int ARow, bool FromClick)
{
    TCellGraphic* graphic = GetCellGraphic(ACol, ARow);
    if (!graphic)
        return false;
    bool allow = true;
    // The handler can refuse the toggle before anything has changed; it is given the graphic's
    // boolean as it stands.
    if (OnCheckBoxCanToggle)
        OnCheckBoxCanToggle(this, ACol, ARow, graphic->GetCellBoolean(), allow);
    if (!allow)
        return false;

    // Finds the row's place in its group. A node row passes its state down to its rows and a
    // normal row updates its node above; the parent is looked up for non-node rows only, so a
    // toggle does one or the other.
    const bool grouped = FGrouping->GetAutoCheckGroup() && ARow >= GetFixedRows();
    int span = 0;
    bool contracted = false;
    const bool nodeRow = grouped && NodeAt(ARow, span, contracted);
    int parentSpan = 0;
    const int parent = grouped && !nodeRow ? ParentNodeRow(ARow, parentSpan) : -1;

    const TCellType kind = graphic->GetCellType();
    if (!IsCheckKind(kind))
        return false;
    // Only a user's click has to pass the edit check, and CheckAlwaysActive waives it. Calls from
    // code go straight on.
    if (FromClick && !FControlLook->GetCheckAlwaysActive()) {
        bool canEdit = true;
        QueryCellEditable(ACol, ARow, canEdit);
        if (!canEdit)
            return false;
    }

    bool newState = false;
    String oldText, newText;
    if (kind == ctCheckBox) {
        newState = !graphic->GetCellBoolean();
        graphic->SetCellBoolean(newState);
    } else if (kind == ctTriStateCheckBox) {
        // A normal row cycles unchecked, grayed, checked, unchecked. A node row skips grayed,
        // since there it means that the rows below differ: from unchecked or grayed it goes to
        // checked. Grayed counts as false in newState.
        const TCheckBoxState state = graphic->GetCellCheckBoxState();
        TCheckBoxState next = cbChecked;
        if (state == cbUnchecked)
            next = nodeRow ? cbChecked : cbGrayed;
        else if (state == cbChecked)
            next = cbUnchecked;
        graphic->SetCellCheckBoxState(next);
        newState = next == cbChecked;
    } else if (kind == ctRowCheckBox) {
        newState = !GetRowSelect(RowSelectKey(ARow));
        SetRowSelect(RowSelectKey(ARow), newState);
    } else {
        // Any text other than the "checked" one toggles to checked, so an empty or foreign text is
        // replaced by a valid value. Both texts are kept for the undo entry at the end.
        String checkTrue, checkFalse;
        DoGetCheckTrue(ACol, ARow, checkTrue);
        DoGetCheckFalse(ACol, ARow, checkFalse);
        oldText = GetCellText(ACol, ARow);
        newState = oldText != checkTrue;
        newText = newState ? checkTrue : checkFalse;
        SetCellText(ACol, ARow, newText);
    }
    RepaintCell(DisplColIndex(ACol), ARow);
    // The handler runs with this box already changed but before the group is brought into line, so
    // it still sees the old states of the node or of the rows below it.
    DoCheckBoxChange(ACol, ARow, newState);

    if (nodeRow) {
        // i starts at 1 because the span includes the node row. The rows of a contracted node are
        // hidden and have no display index, so they are counted on from the node's real row: real
        // row 5 with span 4 gives 6, 7 and 8. With the node open, each displayed row is translated
        // by itself. These boxes change without their own DoCheckBoxChange.
        for (int i = 1; i < span; ++i) {
            const int row = contracted ? RealRowIndex(ARow) + i : RealRowIndex(ARow + i);
            SetCheckBoxState(ACol, row, newState);
        }
    } else if (parent >= 0) {
        // Compares each row of the group with the first one. Checked, checked, unchecked gives
        // grayed; all alike gives that common state. A row without a box counts as unchecked.
        // ParentNodeRow returns a node only if its span reaches this row, so the loop runs at
        // least once.
        const int parentReal = RealRowIndex(parent);
        bool first = false;
        bool mixed = false;
        for (int i = 1; i < parentSpan; ++i) {
            bool state = false;
            GetCheckBoxState(ACol, parentReal + i, state);
            if (i == 1)
                first = state;
            else if (state != first)
                mixed = true;
        }
        SetCheckBoxState(ACol, parentReal, mixed ? cbGrayed : BoolToCheckBoxState(first));
    }

    // Only a box whose state is its text can be put back by the history of
    // texts; the change recorded is the one just made.
    if (GetUndoRedo() && IsTextBox(kind))
        GetUndoRedo()->RegisterChange(ACol, ARow, oldText, newText);
    return true;
}

bool TAdvStringGrid::SetCheckStateNotify(int ACol, int ARow, bool State)
{
    // ARow is a displayed row. The graphic is looked up by real row, while the event and the
    // repaint use the displayed one.
    const int realRow = RealRowIndex(ARow);
    TCellGraphic* graphic = CheckGraphicAtRealRow(ACol, realRow);
    if (!graphic)
        return false;
    switch (graphic->GetCellType()) {
    case ctCheckBox:
        if (graphic->GetCellBoolean() != State) {
            graphic->SetCellBoolean(State);
            DoCheckBoxChange(ACol, ARow, State);
            RepaintCell(DisplColIndex(ACol), ARow);
        }
        return true;
    case ctTriStateCheckBox:
        graphic->SetCellCheckBoxState(BoolToCheckBoxState(State));
        return false;
    case ctDataCheckBox:
    case ctVirtCheckBox: {
        // The old state must be read before the write, because the text is the state. The text is
        // written even if the state stays the same: unchecking an empty cell puts in the
        // "unchecked" text but raises no event, as it already read as unchecked.
        const bool was = IsChecked(ACol, realRow);
        SetCheckBoxState(ACol, realRow, State);
        if (was != State)
            DoCheckBoxChange(ACol, ARow, State);
        return true;
    }
    case ctRowCheckBox:
        if (ACol != 0)
            return false;
        // Selecting a row that is already selected raises no event.
        if (State != GetRowSelect(RowSelectKey(ARow))) {
            SetRowSelect(RowSelectKey(ARow), State);
            DoCheckBoxChange(ACol, ARow, State);
        }
        return true;
    default:
        return false;
    }
}

void TAdvStringGrid::CheckAll(int ACol)
{
    // Starts below the fixed rows, so a box in the header keeps its state. Boxes that are already
    // checked raise no event.
    for (int r = GetFixedRows(); r < GetRowCount(); ++r)
        SetCheckStateNotify(ACol, r, true);
    if (NumHiddenColumns() > 0)
        RepaintCol(DisplColIndex(ACol));
}

void TAdvStringGrid::UnCheckAll(int ACol)
{
    for (int r = GetFixedRows(); r < GetRowCount(); ++r)
        SetCheckStateNotify(ACol, r, false);
}

bool TAdvStringGrid::IsInCheckBox(int ACol, int ARow, int XPos, int YPos)
{
    const TCellGraphic* graphic = GetCellGraphic(ACol, ARow);
    if (!graphic || !(IsCheckKind(graphic->GetCellType()) || graphic->GetCellType() == ctRadioButton))
        return false;
    // Without the precise option a hit anywhere in the cell counts as a hit on the box.
    if (!FMouseActions->GetPreciseCheckBoxCheck())
        return true;
    const int size = FControlLook->GetCheckSize();
    const TRect cell = CellRect(DisplColIndex(ACol), ARow);
    // Top and bottom placement keep a margin of 2 pixels. Centred, a box of 15 in a cell of height
    // 22 starting at 100 gets 100 + 7 / 2 = 103, as the division drops the fraction.
    int top = cell.top + 2;
    if (graphic->GetCellVAlign() == vaBottom)
        top = cell.bottom - size - 2;
    else if (graphic->GetCellVAlign() == vaCenter)
        top = cell.top + (cell.Height() - size) / 2;
    TAlignment ha = taLeftJustify;
    TVAlignment va = vtaTop;
    GetCellAlignment(ACol, ARow, ha, va);
    int left = cell.left + 2;
    // Right-aligned, the box stands to the left of the text, so the width of the text is taken off
    // as well: a right edge of 200, size 15 and a text 40 wide give 200 - 15 - 2 - 40 = 143. Tags
    // are stripped because they take no room on screen.
    if (ha == taRightJustify) {
        left = cell.right - size - 2;
        const String text = StripHTMLTags(GetCellText(ACol, ARow));
        if (!text.empty()) {
            // TextWidth measures with the canvas's current font, which may be left over from other
            // drawing, so the grid's font is set first.
            GetCanvas()->GetFont()->Assign(GetFont());
            left -= GetCanvas()->TextWidth(text);
        }
    } else if (ha == taCenter) {
        left = cell.left + (cell.Width() - size) / 2;
    }
    return TRect(left, top, left + size, top + size).Contains(TPoint(XPos, YPos));
}

// --- radio buttons ----------------------------------------------------------------------

void TAdvStringGrid::AddRadioButtonGroup(int ACol, int ARow, TRadioButtonGroup Group, bool State)
{
    // Group sets the direction in which a click clears other buttons; it is read back later as the
    // graphic's angle.
    NewOwnedGraphicFor(ACol, ARow)->SetRadioButton(State, true, haBeforeText, NewControlVAlign(), Group);
}

void TAdvStringGrid::AddRadioButtonColumn(int ACol)
{
    // rgCol makes the column one group: one choice among its rows.
    for (int r = GetFixedRows(); r < GetRowCount(); ++r)
        AddRadioButtonGroup(ACol, r, rgCol, false);
}

void TAdvStringGrid::AddRadioButtonGroupColumn(int ACol)
{
    // rgRow makes each row a group of its own. Calling this for several neighbouring columns gives
    // one choice per row among them.
    for (int r = GetFixedRows(); r < GetRowCount(); ++r)
        AddRadioButtonGroup(ACol, r, rgRow, false);
}

void TAdvStringGrid::RemoveRadioButton(int ACol, int ARow)
{
    if (RemoveCellGraphicOfType(ACol, ARow, ctRadioButton))
        RepaintCell(DisplColIndex(ACol), ARow);
}

void TAdvStringGrid::RemoveRadioButtonColumn(int ACol)
{
    for (int r = GetFixedRows(); r < GetRowCount(); ++r)
        RemoveRadioButton(ACol, r);
}

namespace {

TCellGraphic* BaseRadioButton(TAdvStringGrid* Grid, int ACol, int ARow)
{
    // The button of a merged range belongs to its base cell, so any cell of the range finds it.
    // Null means the cell is outside the storage or holds something else.
    if (!Grid->IsStorageCell(ACol, ARow))
        return nullptr;
    const TPoint base = Grid->BaseCell(ACol, ARow);
    TCellGraphic* graphic = Grid->GetCellGraphic(base.x, base.y);
    return graphic && graphic->GetCellType() == ctRadioButton ? graphic : nullptr;
}

} // namespace

bool TAdvStringGrid::HasRadioButton(int ACol, int ARow) { return BaseRadioButton(this, ACol, ARow) != nullptr; }

bool TAdvStringGrid::HasRadioButtonGroup(int ACol, int ARow, TRadioButtonGroup Group)
{
    const TCellGraphic* graphic = BaseRadioButton(this, ACol, ARow);
    return graphic && graphic->GetCellAngle() == Group;
}

bool TAdvStringGrid::IsRadioButtonChecked(int ACol, int ARow)
{
    const TCellGraphic* graphic = BaseRadioButton(this, ACol, ARow);
    return graphic && graphic->GetCellBoolean();
}

bool TAdvStringGrid::SetRadioButtonState(int ACol, int ARow, bool State)
{
    // Changes this one button and leaves its neighbours alone, so the caller has to keep the group
    // to one choice. The result tells whether a button exists, not whether it changed.
    TCellGraphic* graphic = BaseRadioButton(this, ACol, ARow);
    if (!graphic)
        return false;
    if (graphic->GetCellBoolean() != State) {
        graphic->SetCellBoolean(State);
        RepaintCell(DisplColIndex(ACol), ARow);
    }
    return true;
}

void TAdvStringGrid::SetRadioButtonRowIndex(int ARow, int Index)
{
    // Index is a grid column, not a position in the group: with one fixed column the first button
    // is 1. An index that matches no column, such as -1, clears the whole row.
    for (int c = GetFixedCols(); c < GetColCount(); ++c)
        SetRadioButtonState(c, ARow, c == Index);
}

void TAdvStringGrid::SetRadioButtonColumnIndex(int ACol, int Index)
{
    for (int r = GetFixedRows(); r < GetRowCount(); ++r)
        SetRadioButtonState(ACol, r, r == Index);
}

int TAdvStringGrid::GetRadioButtonColumnIndex(int ACol)
{
    // The topmost checked button wins if several are checked; -1 means that none is.
    for (int r = GetFixedRows(); r < GetRowCount(); ++r)
        if (IsRadioButtonChecked(ACol, r))
            return r;
    return -1;
}

bool TAdvStringGrid::ClickRadioButtonCell(int ACol, int ARow, bool FromClick)
{
    TCellGraphic* graphic = GetCellGraphic(ACol, ARow);
    if (!graphic || graphic->GetCellType() != ctRadioButton)
        return false;
    if (FromClick && !FControlLook->GetCheckAlwaysActive()) {
        bool canEdit = true;
        QueryCellEditable(ACol, ARow, canEdit);
        if (!canEdit)
            return false;
    }
    // Clicking a checked button counts as handled but does not uncheck it.
    if (graphic->GetCellBoolean())
        return true;
    graphic->SetCellBoolean(true);
    RepaintCell(DisplColIndex(ACol), ARow);
    // Walks away from the button while the cells hold radio buttons.
    auto walk = [this](int c, int r, int dc, int dr) {
        // Steps before it looks, so the button just checked is not cleared again. The first cell
        // without a radio button ends the walk, which lets one column hold several groups: with
        // buttons in rows 1..3 and 5..7, a click in row 2 can clear 1 and 3 but not 5..7.
        for (c += dc, r += dr; IsStorageCell(c, r); c += dc, r += dr) {
            TCellGraphic* other = GetCellGraphic(c, r);
            if (!other || other->GetCellType() != ctRadioButton)
                break;
            if (other->GetCellBoolean()) {
                other->SetCellBoolean(false);
                RepaintCell(DisplColIndex(c), r);
            }
        }
    };
    // The group may extend to both sides of the clicked cell, so each direction is walked. Without
    // a column or row group no other button is touched.
    switch (graphic->GetCellAngle()) {
    case rgCol:
        walk(ACol, ARow, 0, 1);
        walk(ACol, ARow, 0, -1);
        break;
    case rgRow:
        walk(ACol, ARow, 1, 0);
        walk(ACol, ARow, -1, 0);
        break;
    default:
        break;
    }
    return true;
}

// --- radio groups -----------------------------------------------------------------------

void TAdvStringGrid::AddRadio(int ACol, int ARow, int DirRadio, int IdxRadio, TStrings* sl)
{
    TCellGraphic* graphic = NewGraphicFor(ACol, ARow);
    if (!graphic)
        return;
    graphic->SetCellType(ctRadio);
    // Stores the caller's own list, without the created flag that CreateRadio sets for the list it
    // makes. The list may be null.
    graphic->SetCellBitmap(sl);
    // The option count is taken at this moment; options added to the list later are not counted
    // here.
    graphic->SetCellAngle(sl ? sl->Count() : 0);
    graphic->SetCellBoolean(DirRadio != 0);
    graphic->SetCellIndex(IdxRadio);
}

TStrings* TAdvStringGrid::CreateRadio(int ACol, int ARow, int DirRadio, int IdxRadio)
{
    TCellGraphic* graphic = NewOwnedGraphicFor(ACol, ARow);
    // The new list starts empty, so the count kept in the angle is 0. The caller fills the
    // returned list with the options.
    auto* options = New<TStringList>();
    graphic->SetCellType(ctRadio);
    graphic->SetCellBitmap(options);
    graphic->SetCellCreated(true);
    graphic->SetCellAngle(0);
    graphic->SetCellBoolean(DirRadio != 0);
    graphic->SetCellIndex(IdxRadio);
    return options;
}

bool TAdvStringGrid::GetRadioIdx(int ACol, int ARow, int& IdxRadio)
{
    const TCellGraphic* graphic = GetCellGraphic(ACol, ARow);
    if (!graphic)
        return false;
    // The index is written for any kind of graphic, so it is a radio choice only when the result
    // is true.
    IdxRadio = graphic->GetCellIndex();
    return graphic->GetCellType() == ctRadio;
}

bool TAdvStringGrid::SetRadioIdx(int ACol, int ARow, int IdxRadio)
{
    TCellGraphic* graphic = GetCellGraphic(ACol, ARow);
    // The index of other kinds is their size, colour or image: not ours to set.
    if (!graphic || graphic->GetCellType() != ctRadio)
        return false;
    graphic->SetCellIndex(IdxRadio);
    // -1 means no choice, so the text of the former option is removed too.
    if (IdxRadio == -1)
        SetCellText(ACol, ARow, L"");
    RepaintCell(DisplColIndex(ACol), ARow);
    return true;
}

TStrings* TAdvStringGrid::GetRadioStrings(int ACol, int ARow)
{
    if (!IsRadio(ACol, ARow))
        return nullptr;
    // The options of a merged range hang on its base cell.
    const TPoint base = BaseCell(ACol, ARow);
    return dynamic_cast<TStrings*>(GetCellGraphic(base.x, base.y)->GetCellBitmap());
}

bool TAdvStringGrid::IsRadio(int ACol, int ARow) { return HasGraphicOfKinds(ACol, ARow, {ctRadio}); }

bool TAdvStringGrid::AdvanceRadioSelection(int ACol, int ARow, bool FromKey)
{
    TCellGraphic* graphic = GetCellGraphic(ACol, ARow);
    if (!graphic || graphic->GetCellType() != ctRadio)
        return false;
    // Only a key press has to pass the edit check, and RadioAlwaysActive waives it.
    if (FromKey && !FControlLook->GetRadioAlwaysActive()) {
        bool canEdit = true;
        QueryCellEditable(ACol, ARow, canEdit);
        if (!canEdit)
            return false;
    }
    auto* options = dynamic_cast<TStrings*>(graphic->GetCellBitmap());
    if (!options || options->Count() == 0)
        return false;
    // Moves on by one and wraps: with 3 options, index 2 gives 3 and then 0. A negative index
    // holds no position, so the current option is found by the cell's text. A text equal to option
    // 1 leads to 2, and an unknown text gives IndexOf -1 and so option 0.
    int next = graphic->GetCellIndex() + 1;
    if (graphic->GetCellIndex() < 0)
        next = options->IndexOf(GetCellText(ACol, ARow)) + 1;
    if (next >= options->Count())
        next = 0;
    // An index below -1 is left in place, so such a cell keeps finding its current option by its
    // text. From -1 upwards the index is updated.
    if (graphic->GetCellIndex() >= -1)
        graphic->SetCellIndex(next);
    graphic->CellVar = Variant(next);
    SetCellText(ACol, ARow, options->Get(next));
    return false;
}

bool TAdvStringGrid::IsControlCell(int ACol, int ARow)
{
    if (HasGraphicOfKinds(ACol, ARow, {ctCheckBox, ctDataCheckBox, ctRadio, ctVirtCheckBox, ctRowCheckBox,
                                        ctRadioButton, ctTriStateCheckBox}))
        return true;
    // Buttons count as controls only while editing in button cells is not allowed.
    return !FNavigation->GetAllowEditButtonCells() && HasGraphicOfKinds(ACol, ARow, {ctButton, ctBitButton});
}

bool TAdvStringGrid::HasDataDrivenGraphic(int ACol, int ARow)
{
    // Plain and tri-state check boxes are left out, because their state is kept in the graphic
    // itself and not in the cell's text or the row's selection.
    return HasGraphicOfKinds(ACol, ARow, {ctDataCheckBox, ctDataImage, ctVirtCheckBox, ctRowCheckBox});
}
