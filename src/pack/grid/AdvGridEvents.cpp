// The data grid's event dispatch: every event goes through a virtual
// Do-method that applies the grid's own default first and then asks the
// handler, so that descendants can change either; and the base grid's hooks.
#include "AdvGrid.h"
#include "AdvUtil.h"
#include "Forms.h"
#include <algorithm>
#include <cwctype>

namespace {

// Lvalue arguments are forwarded as references, so a bool&, String& or int& given by a dispatcher
// is the caller's own variable and a handler can change it. With no handler assigned nothing is
// called, and the variable keeps the default it came with.
template <class Event, class... Args>
void Fire(const Event& event, Args&&... args)
{
    if (event)
        event(std::forward<Args>(args)...);
}

// The first kind of address a text holds, in this order, as a link; the
// rest of the text shows as written, tags included.
String LinkFirstAddress(const String& text)
{
    String html;
    for (const wchar_t* prefix : {L"HTTP://", L"WWW.", L"MAILTO:", L"HTTPS://", L"NNTP://", L"FILE://", L"FTP://"})
        if (InsertURLLink(text, prefix, html))
            return html;
    return text;
}

bool IsSpinEditor(TEditorType e)
{
    return e == edSpinEdit || e == edFloatSpinEdit || e == edTimeSpinEdit || e == edDateSpinEdit;
}

} // namespace

// --- plain dispatchers -----------------------------------------------------------------

void TAdvStringGrid::DoClickCell(int ARow, int ACol) { Fire(OnClickCell, this, ARow, ACol); }
// Mind the order of the indexes: this method takes column then row, but the event receives row
// then column. The other dispatchers differ among themselves too, so compare both signatures
// before copying a line.
void TAdvStringGrid::DoCanEditCell(int ACol, int ARow, bool& CanEdit) { Fire(OnCanEditCell, this, ARow, ACol, CanEdit); }
void TAdvStringGrid::DoCanSort(int ACol, bool& DoSort) { Fire(OnCanSort, this, ACol, DoSort); }
void TAdvStringGrid::DoSearchFooterAction(const String& Value, int ACol, int ARow, TSearchAction SearchAction)
{
    Fire(OnSearchFooterAction, this, Value, ACol, ARow, SearchAction);
}
void TAdvStringGrid::DoSearchFooterSearchEnd(bool& ContinueFromStart)
{
    Fire(OnSearchFooterSearchEnd, this, ContinueFromStart);
}
void TAdvStringGrid::DoButtonClick(int ACol, int ARow) { Fire(OnButtonClick, this, ACol, ARow); }
// Reports the current cell, whereas DoButtonClick reports the cell it is given; both end in the
// same event.
void TAdvStringGrid::ButtonClick() { Fire(OnButtonClick, this, GetCol(), GetRow()); }
void TAdvStringGrid::DoComboCloseUp(int ARow, int ACol) { Fire(OnComboCloseUp, this, ARow, ACol); }
void TAdvStringGrid::DoComboDropDown(int ARow, int ACol) { Fire(OnComboDropDown, this, ARow, ACol); }
void TAdvStringGrid::DoGetCellPrintColor(int ACol, int ARow, TGridDrawState AState, TBrush* ABrush, TFont* AFont)
{
    Fire(OnGetCellPrintColor, this, ARow, ACol, AState, ABrush, AFont);
}
void TAdvStringGrid::DoGetCellPrintBorder(int ACol, int ARow, TPen* APen, TCellBorders& Borders)
{
    Fire(OnGetCellPrintBorder, this, ARow, ACol, APen, Borders);
}
void TAdvStringGrid::DoGetEditorType(int ACol, int ARow, TEditorType& AEditor)
{
    Fire(OnGetEditorType, this, ACol, ARow, AEditor);
}
// Raises the same event as DoGetEditorType. The separate virtual method lets a descendant answer
// differently when the editor type is asked for display, which HasEditorButton selects through
// ForShow.
void TAdvStringGrid::DoGetEditorTypeForShow(int ACol, int ARow, TEditorType& AEditor)
{
    Fire(OnGetEditorType, this, ACol, ARow, AEditor);
}
void TAdvStringGrid::DoIsPasswordCell(int ACol, int ARow, bool& IsPassword)
{
    Fire(OnIsPasswordCell, this, ARow, ACol, IsPassword);
}
void TAdvStringGrid::DoGetWordWrap(int ACol, int ARow, bool& WordWrap) { Fire(OnGetWordWrap, this, ACol, ARow, WordWrap); }
void TAdvStringGrid::DoFilterEditUpdate(int ACol, const String& Condition, TFilterType FilterType)
{
    Fire(OnFilterEditUpdate, this, ACol, Condition, FilterType);
}
void TAdvStringGrid::DoCanAddRow(bool& CanAdd) { Fire(OnCanAddRow, this, CanAdd); }
void TAdvStringGrid::DoCanAddCol(bool& CanAdd) { Fire(OnCanAddCol, this, CanAdd); }
void TAdvStringGrid::DoCanInsertRow(int ARow, bool& CanInsert) { Fire(OnCanInsertRow, this, ARow, CanInsert); }
void TAdvStringGrid::DoCheckBoxChange(int ACol, int ARow, bool State) { Fire(OnCheckBoxChange, this, ACol, ARow, State); }
void TAdvStringGrid::DoColumnResized(int ACol, int& AWidth) { Fire(OnUpdateColumnSize, this, ACol, AWidth); }
// Shares its event with DoColumnResized, so a handler cannot tell the two causes apart, but a
// descendant can override them separately. AWidth is a reference in both, which lets the handler
// correct the new width.
void TAdvStringGrid::DoColumnAutoSized(int ACol, int& AWidth) { Fire(OnUpdateColumnSize, this, ACol, AWidth); }

// --- dispatchers with their own logic ----------------------------------------------------

void TAdvStringGrid::DoGridHint(int ACol, int ARow, String& WideHint, String& Hint)
{
    // The steps build on each other. The plain handler's text also becomes the notes of the office
    // hint; a non-empty wide text then replaces Hint in packed form, leaving those notes as they
    // are; the office hint handler runs last and sees the notes already filled.
    if (OnGridHint) {
        OnGridHint(this, ARow, ACol, Hint);
        FOfficeHint->GetNotes()->SetText(Hint);
    }
    if (OnGridWideHint) {
        OnGridWideHint(this, ARow, ACol, WideHint);
        if (!WideHint.empty())
            Hint = PackWideText(WideHint);
    }
    Fire(OnOfficeHint, this, ACol, ARow, FOfficeHint.get());
}

// Colours are applied in layers, later ones winning: the highlight of the active cell's headers,
// then the cell's own properties, then the handler. Brush and font are changed in place, so
// whatever no layer touches stays as the painter prepared it.
void TAdvStringGrid::DoGetCellColor(int ACol, int ARow, TGridDrawState AState, TBrush* ABrush, TFont* AFont)
{
    // ACol is a real column: the cell properties are found by it, while the
    // current cell and the fixed band are counted on screen.
    if (FActiveCellShow) {
        // The highlighted headers are those next to the data. With two fixed columns, displayCol +
        // 1 == 2 holds for display column 1, so the row header lights up there and not in column
        // 0. The fixed row is chosen the same way.
        const int displayCol = DisplColIndex(ACol);
        const bool rowHeader = ARow == GetRow() && GetFixedCols() > 0 && displayCol + 1 == GetFixedCols();
        const bool colHeader = displayCol == GetCol() && GetFixedRows() > 0 && ARow + 1 == GetFixedRows();
        if (rowHeader || colHeader) {
            AFont->Assign(FActiveCellFont.get());
            ABrush->SetColor(FActiveCellColor);
        }
    }
    if (HasCellProperties(ACol, ARow)) {
        TCellProperties* props = GetCellProperties(ACol, ARow);
        // Graphics that cover the cell (progress bars, pictures, buttons)
        // keep the painter's brush; small glyphs beside the text show the
        // cell's own colour.
        const TCellGraphic* graphic = GetCellGraphic(ACol, ARow);
        // An object of another class in the graphic slot covers the cell too.
        const bool foreign = !graphic && props->GetGraphicObject();
        // A cell with no graphic at all counts as ctEmpty and so takes its own colour, unless the
        // slot holds a foreign object.
        const TCellType kind = graphic ? graphic->GetCellType() : ctEmpty;
        const bool ownColour = !foreign && (kind == ctIcon || kind == ctNone || kind == ctImageList || kind == ctCheckBox ||
                               kind == ctEmpty || kind == ctImages || kind == ctComment || kind == ctRadioButton);
        if (ownColour && props->GetBrushColor() != clNone)
            ABrush->SetColor(props->GetBrushColor());
        // Font settings apply whatever the graphic is, unlike the brush. clNone, an empty style,
        // size 0 and an empty name mean "not set" and leave the font's value alone, so a cell
        // cannot use an empty style to remove bold given by an earlier layer.
        if (props->GetFontColor() != clNone)
            AFont->SetColor(props->GetFontColor());
        if (!props->GetFontStyle().Empty())
            AFont->SetStyle(props->GetFontStyle());
        if (props->GetFontSize() != 0)
            AFont->SetSize(props->GetFontSize());
        if (!props->GetFontName().empty())
            AFont->SetName(props->GetFontName());
    }
    Fire(OnGetCellColor, this, ARow, ACol, AState, ABrush, AFont);
}

// Node and summary lines replace the border set instead of adding to it. A row that is both a node
// and a summary ends with the summary's top line, since that test comes second. The handler sees
// the result and can still change pen and borders.
void TAdvStringGrid::DoGetCellBorder(int ACol, int ARow, TPen* APen, TCellBorders& Borders)
{
    // Column 0 carries the node button: its lines would cut through it.
    const TGrouping* grouping = FGrouping.get();
    if (ACol > 0 && grouping->GetHeaderUnderline() && IsNode(ARow)) {
        Borders = TCellBorders{cbBottom};
        APen->SetColor(grouping->GetHeaderLineColor());
        APen->SetWidth(grouping->GetHeaderLineWidth());
    }
    if (ACol > 0 && grouping->GetSummaryLine() && IsSummary(ARow)) {
        Borders = TCellBorders{cbTop};
        APen->SetColor(grouping->GetSummaryLineColor());
        APen->SetWidth(grouping->GetSummaryLineWidth());
    }
    Fire(OnGetCellBorder, this, ARow, ACol, APen, Borders);
}

void TAdvStringGrid::DoGetAlignment(int ACol, int ARow, TAlignment& HAlign, TVAlignment& VAlign)
{
    // Only a default: the handler below receives taCenter and may set something else.
    if (ACol == 0 && FMouseActions->GetHotmailRowSelect())
        HAlign = taCenter;
    Fire(OnGetAlignment, this, ARow, ACol, HAlign, VAlign);
}

void TAdvStringGrid::DoGetCellCursor(int ACol, int ARow, int X, int Y)
{
    if (!OnGetCellCursor)
        return;
    // The handler starts from the cursor the screen shows now. Its answer is compared with the
    // grid's own cursor, and a different one is handed straight to Windows, leaving the Cursor
    // properties of grid and screen unwritten.
    TCursor cursor = Screen->GetCursor();
    OnGetCellCursor(this, ACol, ARow, X, Y, cursor);
    if (cursor != GetCursor())
        ::SetCursor(Screen->GetCursors(cursor));
}

bool TAdvStringGrid::DoRatingChange(int ACol, int ARow, double& NewRate)
{
    // Without a handler the change is allowed. A handler can refuse it through allow or adjust
    // NewRate, so the caller has to look at both the result and the rate.
    bool allow = true;
    Fire(OnRatingChange, this, ACol, ARow, NewRate, allow);
    return allow;
}

void TAdvStringGrid::DoGetCheckTrue(int ACol, int ARow, String& Value)
{
    // The grid-wide value is stored first, so whatever Value held on entry is lost and a handler
    // needs to act only for cells that differ. DoGetCheckFalse works the same way.
    Value = FCheckTrue;
    Fire(OnGetCheckTrue, this, ACol, ARow, Value);
}

void TAdvStringGrid::DoGetCheckFalse(int ACol, int ARow, String& Value)
{
    Value = FCheckFalse;
    Fire(OnGetCheckFalse, this, ACol, ARow, Value);
}

void TAdvStringGrid::DoIsFixedCell(int ARow, int ACol, bool& IsFixed)
{
    // An incoming true is kept. The handler is asked only while the cell is not fixed by these
    // rules, so it can fix further cells but cannot release one.
    IsFixed = IsFixed || ARow < GetFixedRows() || ACol < GetFixedCols() ||
              (FFixedRowAlways && GetRowCount() == FFixedRowsMin) ||
              (FFixedColAlways && GetColCount() == FFixedColsMin && ACol < FFixedColsMin);
    if (!IsFixed)
        Fire(OnIsFixedCell, this, ARow, ACol, IsFixed);
}

bool TAdvStringGrid::IsFixedCell(int ACol, int ARow)
{
    // Footer rows and right-hand fixed columns are counted from the end: with 10 rows and 1 fixed
    // footer, row 9 answers true. This test comes first, so neither DoIsFixedCell nor the handler
    // is consulted for them.
    if (ARow >= GetRowCount() - FFixedFooters || ACol >= GetColCount() - FFixedRightCols)
        return true;
    bool fixed = false;
    if (ARow >= GetFixedRows() && ACol >= GetFixedCols())
        DoIsFixedCell(ARow, ACol, fixed);
    return fixed;
}

void TAdvStringGrid::QueryCellEditable(int ACol, int ARow, bool& CanEdit)
{
    // For a merged cell the question is put to its base cell, whose properties and indexes are
    // used from here on.
    const TPoint base = BaseCell(ACol, ARow);
    const int bc = base.x;
    const int br = base.y;
    // The base column is compared with the count including hidden columns: with 5 shown and 2
    // hidden, columns 0 to 6 are in the grid.
    const bool inGrid = bc < GetColCount() + NumHiddenColumns();
    // A cell with properties that arrives as editable is first judged by its read-only flag and
    // the grid's editing options; the handler then has the last word and may reverse that. A cell
    // that arrives with CanEdit false skips this block and goes to the handler below.
    if (HasCellProperties(bc, br) && CanEdit) {
        CanEdit = !GetCellProperties(bc, br)->GetReadOnly();
        if (!GetOptions().Contains(goEditing) && !FEditDisable && !FMouseActions->GetRangeSelectAndEdit())
            CanEdit = false;
        if (inGrid)
            DoCanEditCell(bc, br, CanEdit);
        return;
    }
    if (inGrid)
        DoCanEditCell(bc, br, CanEdit);
    else
        CanEdit = true;
}

bool TAdvStringGrid::HasNoEditor(int ACol, int ARow)
{
    if (!OnGetEditorType)
        return false;
    // Starting from edNormal means a handler that leaves the type alone counts as having an
    // editor. The event is called directly, so overrides of DoGetEditorType take no part in this
    // answer.
    TEditorType editor = edNormal;
    OnGetEditorType(this, ACol, ARow, editor);
    return editor == edNone;
}

bool TAdvStringGrid::HasEditorButton(int ACol, int ARow, TEditorType Editor, const TColRowBoolEvent& Handler,
                                     bool AlwaysVisible, bool ForShow, bool (*Shows)(TEditorType))
{
    // An assigned handler decides alone: its answer starts as false, and neither AlwaysVisible nor
    // the editor type is looked at.
    if (Handler) {
        bool has = false;
        Handler(this, ACol, ARow, has);
        return has;
    }
    if (!AlwaysVisible)
        return false;
    // edNone stands for "type not known yet": the grid's default editor is taken and the type
    // event may change it. Any other value is trusted as given and saves raising that event again.
    if (Editor == edNone) {
        Editor = FDefaultEditor;
        if (ForShow)
            DoGetEditorTypeForShow(ACol, ARow, Editor);
        else
            DoGetEditorType(ACol, ARow, Editor);
    }
    return Shows(Editor);
}

bool TAdvStringGrid::DoHasComboBox(int ACol, int ARow, TEditorType Editor)
{
    return HasEditorButton(ACol, ARow, Editor, OnHasComboBox, FControlLook->GetDropDownAlwaysVisible(), true,
                           [](TEditorType e) { return e == edComboEdit || e == edComboList; });
}

bool TAdvStringGrid::DoHasEditBtn(int ACol, int ARow, TEditorType Editor)
{
    return HasEditorButton(ACol, ARow, Editor, OnHasEditBtn, FControlLook->GetDropDownAlwaysVisible(), true,
                           [](TEditorType e) { return e == edEditBtn; });
}

bool TAdvStringGrid::DoHasSpinEdit(int ACol, int ARow, TEditorType Editor)
{
    // Fixed cells are refused before the handler is asked, unlike in DoHasComboBox and
    // DoHasEditBtn. The type is also looked up with ForShow false, so it goes through
    // DoGetEditorType.
    if (ACol < GetFixedCols() || ARow < GetFixedRows())
        return false;
    return HasEditorButton(ACol, ARow, Editor, OnHasSpinEdit, FControlLook->GetSpinButtonsAlwaysVisible(), false,
                           IsSpinEditor);
}

bool TAdvStringGrid::DoHasFilterEdit(int ACol, int ARow)
{
    if (!FFilterEdit->GetEnabled() || ARow != FFilterEdit->GetRow())
        return false;
    // With fdNormal the filter row leaves out both fixed bands. For 8 columns in all and 1 fixed
    // on the right, the last column accepted is 8 - 1 - 1 = 6. Other settings of Columns skip this
    // limit, and the handler can then refuse a column in either case.
    if (FFilterEdit->GetColumns() == fdNormal &&
        (ACol < GetFixedCols() || ACol > GetAllColCount() - FFixedRightCols - 1))
        return false;
    bool has = true;
    Fire(OnHasFilterEdit, this, ACol, has);
    return has;
}

void TAdvStringGrid::DoSelectionChanged(int ALeft, int ATop, int ARight, int ABottom)
{
    // These looks draw the selection band from its neighbours.
    if (FLook == glVista || FLook == glWin7 || FLook == glOffice2007)
        InvalidateCellRange({ALeft, ATop, ARight, ABottom});
    // Flag and remembered selection are stored before the handler runs, so code called from it
    // finds them up to date.
    FSelectionChanged = true;
    FLastSelection = GetSelection();
    Fire(OnSelectionChanged, this, ALeft, ATop, ARight, ABottom);
}

void TAdvStringGrid::DoHoverButtonClick(TObject* Sender)
{
    auto* button = dynamic_cast<TComponent*>(Sender);
    if (!OnHoverButtonClick || !button)
        return;
    THoverButtonsCollection* buttons = FHoverButtons->GetButtons();
    // The button's Tag is its index in the collection. It is checked against the present count, so
    // a tag outside the collection raises no event.
    const int index = static_cast<int>(button->GetTag());
    if (index >= 0 && index < buttons->Count())
        OnHoverButtonClick(this, FHoverButtonRow, buttons->GetItem(index));
}

void TAdvStringGrid::DoEllipsClick(const String& Text, String& Value)
{
    // Value starts as the current text, so without a handler the text comes back unchanged. The
    // handler gets the real column, not the one counted on screen.
    Value = Text;
    Fire(OnEllipsClick, this, RealColIndex(GetCol()), GetRow(), Value);
}


bool TAdvStringGrid::IsHoverFixedCell(int ACol, int ARow) const
{
    if (FHoverFixedCells == hfNone)
        return false;
    // The corner where both bands cross passes with any setting but hfNone: by its column for
    // hfFixedColumns, by its row for hfFixedRows.
    if (ACol < GetFixedCols() && (FHoverFixedCells == hfAll || FHoverFixedCells == hfFixedColumns))
        return true;
    return ARow < GetFixedRows() && (FHoverFixedCells == hfAll || FHoverFixedCells == hfFixedRows);
}

// --- base grid hooks -------------------------------------------------------------------

void TAdvStringGrid::GetStoredRowDisplText(int ACol, int ARealRow, String& Value)
{
    // The base grid's text is fetched first because the link is built from the displayed value,
    // not the stored one.
    TBaseGrid::GetDisplText(ACol, ARealRow, Value);
    if (FURLShowInText)
        Value = LinkFirstAddress(Value);
}

void TAdvStringGrid::GetDisplText(int ACol, int ARow, String& Value)
{
    GetStoredRowDisplText(ACol, ARow, Value);
    if (ACol == 1 && FGrouping->GetShowGroupCount() && IsNode(ARow)) {
        // Sub-nodes and one further row come off the span: a span of 6 with 1 sub-node gives 6 - 1
        // - 1 = 4, shown as " (4)" when no format is set. The count is added after link
        // conversion, so it never becomes part of a link.
        const int count = GetNodeSpan(ARow) - GetSubNodeCount(ARow) - 1;
        const String& format = FGrouping->GetGroupCountFormat();
        Value += format.empty() ? L" (" + IntToStr(count) + L")" : Format(format, {count});
    }
}

void TAdvStringGrid::LastRowChanged()
{
    // The footer panel paints itself separately, so it is asked to repaint once the base grid has
    // handled the change; it may not exist yet.
    TBaseGrid::LastRowChanged();
    if (FFooterPanel)
        FFooterPanel->Invalidate();
}

int TAdvStringGrid::GetRowNodeIndent(int ARow)
{
    // The level is kept with the properties of column 0, so a row without them has no indent.
    // Level 2 with an indent of 10 gives 20.
    if (!HasNodes() || ARow < 0 || !HasCellProperties(0, ARow))
        return 0;
    return GetCellProperties(0, ARow)->GetNodeLevel() * FCellNode->GetNodeIndent();
}

TCustomForm* TAdvStringGrid::FindParentForm(TControl* Control)
{
    // False stops at the nearest form around the control instead of climbing to the outermost one,
    // which matters when a form is embedded in another.
    return GetParentForm(Control, false);
}
