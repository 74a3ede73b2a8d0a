// The data grid's option objects: navigation, mouse actions, the search
// footer, bands, grid synchronisation and the focus helper.
#pragma once

#include "AdvGridLists.h"

// Unscoped enumerators share one namespace with every other enum in this header, so each name has
// to be unique across all of them. The type serves two separate settings, AdvanceDirection and
// TabAdvanceDirection, which both start at adLeftRight and are stored independently of each other.
enum TAdvanceDirection { adLeftRight, adTopBottom, adLeftRightInRow, adTopBottomInCol };
enum TInsertPosition { pInsertBefore, pInsertAfter };
// The ca prefix is also used by TCursorAdvance further down. Since neither enum is scoped, a new
// value here must not reuse a name such as caDefault, or the header stops compiling.
enum TClipboardCutAction { caClear, caRemove };
enum TClipboardPasteAction { paReplace, paInsert };
// The last clipboard operation of a grid.
enum TClipOperation { coCut, coCopy };
// caDefault comes first and is also the initial value of CursorAdvance, so a value-initialised
// variable of this type agrees with a fresh TNavigation.
enum TCursorAdvance { caDefault, caSnake, caLoop };
// heDefault is the last enumerator, with value 3, and is not what a new TNavigation holds:
// homeEndKey_ starts at heFirstLastColumn, value 0. Code that wants heDefault has to set it
// explicitly, and a zeroed variable does not mean heDefault.
enum THomeEndAction { heFirstLastColumn, heFirstLastRow, heFirstLastCell, heDefault };

// Keyboard and clipboard options.
class TNavigation : public TPersistent {
public:
    // Copies the option fields of another TNavigation without events;
    // other sources are ignored.
    void Assign(TPersistent* Source) override;

    // Most accessors below are plain reads and stores: they neither check the value nor raise
    // OnChange. Code that uses such an option has to read it again when it needs it, because a
    // write gives no signal.
    bool GetAllowInsertRow() const { return allowInsertRow_; }
    void SetAllowInsertRow(bool Value) { allowInsertRow_ = Value; }
    bool GetAllowDeleteRow() const { return allowDeleteRow_; }
    void SetAllowDeleteRow(bool Value) { allowDeleteRow_ = Value; }
    bool GetAlwaysEdit() const { return alwaysEdit_; }
    void SetAlwaysEdit(bool Value) { alwaysEdit_ = Value; }
    bool GetAdvanceOnEnter() const { return advanceOnEnter_; }
    void SetAdvanceOnEnter(bool Value) { advanceOnEnter_ = Value; }
    bool GetAdvanceOnEnterLoop() const { return advanceOnEnterLoop_; }
    void SetAdvanceOnEnterLoop(bool Value) { advanceOnEnterLoop_ = Value; }
    bool GetAdvanceInsert() const { return advanceInsert_; }
    // Defined out of line because a change has to be reported through OnChange, which a plain
    // store would skip. An owner that caches anything derived from this option depends on that
    // event.
    void SetAdvanceInsert(bool Value);
    bool GetAdvanceAutoEdit() const { return advanceAutoEdit_; }
    void SetAdvanceAutoEdit(bool Value) { advanceAutoEdit_ = Value; }
    bool GetAdvanceSkipReadOnlyCells() const { return advanceSkipReadOnlyCells_; }
    void SetAdvanceSkipReadOnlyCells(bool Value) { advanceSkipReadOnlyCells_ = Value; }
    // Turning it on turns AdvanceOnEnter on as well.
    bool GetAdvanceAuto() const { return advanceAuto_; }
    // The link to AdvanceOnEnter works at the moment of the write and is not a lasting rule. After
    // SetAdvanceAuto(true) both flags are on, but a later SetAdvanceOnEnter(false) is a plain
    // store and leaves AdvanceAuto true beside AdvanceOnEnter false. Write AdvanceAuto last when
    // both must be on.
    void SetAdvanceAuto(bool Value);
    TAdvanceDirection GetAdvanceDirection() const { return advanceDirection_; }
    // Reports a change through OnChange, while the tab counterpart below is stored silently. The
    // two directions are not synchronised, so setting this one to adTopBottom leaves
    // TabAdvanceDirection at adLeftRight until it is set as well.
    void SetAdvanceDirection(TAdvanceDirection Value);
    TAdvanceDirection GetTabAdvanceDirection() const { return tabAdvanceDirection_; }
    void SetTabAdvanceDirection(TAdvanceDirection Value) { tabAdvanceDirection_ = Value; }
    bool GetAutoGotoWhenSorted() const { return autoGotoWhenSorted_; }
    void SetAutoGotoWhenSorted(bool Value) { autoGotoWhenSorted_ = Value; }
    bool GetAutoGotoIncremental() const { return autoGotoIncremental_; }
    void SetAutoGotoIncremental(bool Value) { autoGotoIncremental_ = Value; }
    bool GetAutoComboDropSize() const { return autoComboDropSize_; }
    void SetAutoComboDropSize(bool Value) { autoComboDropSize_ = Value; }
    bool GetAutoComboSelect() const { return autoComboSelect_; }
    void SetAutoComboSelect(bool Value) { autoComboSelect_ = Value; }
    bool GetAllowCtrlEnter() const { return allowCtrlEnter_; }
    void SetAllowCtrlEnter(bool Value) { allowCtrlEnter_ = Value; }
    bool GetAllowClipboardShortCuts() const { return allowClipboardShortCuts_; }
    void SetAllowClipboardShortCuts(bool Value) { allowClipboardShortCuts_ = Value; }
    bool GetAllowSmartClipboard() const { return allowSmartClipboard_; }
    void SetAllowSmartClipboard(bool Value) { allowSmartClipboard_ = Value; }
    bool GetAllowRTFClipboard() const { return allowRTFClipboard_; }
    void SetAllowRTFClipboard(bool Value) { allowRTFClipboard_ = Value; }
    bool GetAllowFmtClipboard() const { return allowFmtClipboard_; }
    void SetAllowFmtClipboard(bool Value) { allowFmtClipboard_ = Value; }
    bool GetAllowClipboardAlways() const { return allowClipboardAlways_; }
    void SetAllowClipboardAlways(bool Value) { allowClipboardAlways_ = Value; }
    bool GetAllowClipboardRowGrow() const { return allowClipboardRowGrow_; }
    // Row and column growth are two separate flags, so a paste may be allowed to extend the grid
    // in one dimension and not in the other. Both start on.
    void SetAllowClipboardRowGrow(bool Value) { allowClipboardRowGrow_ = Value; }
    bool GetAllowClipboardColGrow() const { return allowClipboardColGrow_; }
    void SetAllowClipboardColGrow(bool Value) { allowClipboardColGrow_ = Value; }
    bool GetAllowEditButtonCells() const { return allowEditButtonCells_; }
    void SetAllowEditButtonCells(bool Value) { allowEditButtonCells_ = Value; }
    bool GetAppendOnArrowDown() const { return appendOnArrowDown_; }
    void SetAppendOnArrowDown(bool Value) { appendOnArrowDown_ = Value; }
    bool GetEditSelectAll() const { return editSelectAll_; }
    void SetEditSelectAll(bool Value) { editSelectAll_ = Value; }
    bool GetComboGetUpDown() const { return comboGetUpDown_; }
    void SetComboGetUpDown(bool Value) { comboGetUpDown_ = Value; }
    bool GetCursorWalkEditor() const { return cursorWalkEditor_; }
    void SetCursorWalkEditor(bool Value) { cursorWalkEditor_ = Value; }
    bool GetCursorWalkAlwaysEdit() const { return cursorWalkAlwaysEdit_; }
    void SetCursorWalkAlwaysEdit(bool Value) { cursorWalkAlwaysEdit_ = Value; }
    bool GetCursorMoveRows() const { return cursorMoveRows_; }
    void SetCursorMoveRows(bool Value) { cursorMoveRows_ = Value; }
    bool GetLeftRightRowSelect() const { return leftRightRowSelect_; }
    void SetLeftRightRowSelect(bool Value) { leftRightRowSelect_ = Value; }
    bool GetCopyHTMLTagsToClipboard() const { return copyHTMLTagsToClipboard_; }
    void SetCopyHTMLTagsToClipboard(bool Value) { copyHTMLTagsToClipboard_ = Value; }
    bool GetMoveRowOnSort() const { return moveRowOnSort_; }
    void SetMoveRowOnSort(bool Value) { moveRowOnSort_ = Value; }
    bool GetKeepScrollOnSort() const { return keepScrollOnSort_; }
    void SetKeepScrollOnSort(bool Value) { keepScrollOnSort_ = Value; }
    bool GetMoveScrollOnly() const { return moveScrollOnly_; }
    void SetMoveScrollOnly(bool Value) { moveScrollOnly_ = Value; }
    bool GetImproveMaskSel() const { return improveMaskSel_; }
    void SetImproveMaskSel(bool Value) { improveMaskSel_ = Value; }
    bool GetKeepHorizScroll() const { return keepHorizScroll_; }
    void SetKeepHorizScroll(bool Value) { keepHorizScroll_ = Value; }
    bool GetLineFeedOnEnter() const { return lineFeedOnEnter_; }
    void SetLineFeedOnEnter(bool Value) { lineFeedOnEnter_ = Value; }
    bool GetSkipFixedCells() const { return skipFixedCells_; }
    void SetSkipFixedCells(bool Value) { skipFixedCells_ = Value; }
    bool GetSkipDisabledRows() const { return skipDisabledRows_; }
    void SetSkipDisabledRows(bool Value) { skipDisabledRows_ = Value; }
    bool GetTabToNextAtEnd() const { return tabToNextAtEnd_; }
    void SetTabToNextAtEnd(bool Value) { tabToNextAtEnd_ = Value; }
    TInsertPosition GetInsertPosition() const { return insertPosition_; }
    void SetInsertPosition(TInsertPosition Value) { insertPosition_ = Value; }
    TClipboardCutAction GetClipboardCutAction() const { return clipboardCutAction_; }
    void SetClipboardCutAction(TClipboardCutAction Value) { clipboardCutAction_ = Value; }
    TClipboardPasteAction GetClipboardPasteAction() const { return clipboardPasteAction_; }
    void SetClipboardPasteAction(TClipboardPasteAction Value) { clipboardPasteAction_ = Value; }
    TCursorAdvance GetCursorAdvance() const { return cursorAdvance_; }
    void SetCursorAdvance(TCursorAdvance Value) { cursorAdvance_ = Value; }
    THomeEndAction GetHomeEndKey() const { return homeEndKey_; }
    void SetHomeEndKey(THomeEndAction Value) { homeEndKey_ = Value; }

    // Fired by AdvanceDirection and AdvanceInsert when they change.
    TNotifyEvent OnChange;

private:
    // Common notification point for the setters that report a change. Assign is meant to stay
    // silent, so a copy has to write the fields directly or otherwise avoid this path; routing it
    // through the notifying setters would raise events during the copy.
    void Changed();

    // The class declares no constructor, so these initialisers are the complete set of defaults. A
    // new option needs its default here and its own line in Assign; without the latter, copying a
    // TNavigation would silently leave the target's old value in place.
    bool allowInsertRow_ = false;
    bool allowDeleteRow_ = false;
    bool alwaysEdit_ = false;
    bool advanceOnEnter_ = false;
    // Starts on although advanceOnEnter_ starts off. A caller who turns on AdvanceOnEnter alone
    // therefore has the loop flag set too, and must clear it explicitly if looping is not wanted.
    bool advanceOnEnterLoop_ = true;
    bool advanceInsert_ = false;
    // This flag and the next one start on while advanceOnEnter_ and advanceAuto_ start off. They
    // are refinements already in place when advancing gets enabled, so changing these defaults
    // alters the result for callers who set nothing but AdvanceOnEnter.
    bool advanceAutoEdit_ = true;
    bool advanceSkipReadOnlyCells_ = true;
    bool advanceAuto_ = false;
    TAdvanceDirection advanceDirection_ = adLeftRight;
    TAdvanceDirection tabAdvanceDirection_ = adLeftRight;
    bool autoGotoWhenSorted_ = false;
    bool autoGotoIncremental_ = false;
    bool autoComboDropSize_ = false;
    bool autoComboSelect_ = true;
    bool allowCtrlEnter_ = true;
    bool allowClipboardShortCuts_ = false;
    bool allowSmartClipboard_ = false;
    bool allowRTFClipboard_ = false;
    bool allowFmtClipboard_ = false;
    bool allowClipboardAlways_ = false;
    // Growth is permitted by default even though allowClipboardShortCuts_ starts off. Enabling the
    // shortcuts by itself therefore leaves both grow flags true; clear them separately where the
    // grid must keep its size.
    bool allowClipboardRowGrow_ = true;
    bool allowClipboardColGrow_ = true;
    bool allowEditButtonCells_ = false;
    bool appendOnArrowDown_ = false;
    bool editSelectAll_ = true;
    bool comboGetUpDown_ = true;
    bool cursorWalkEditor_ = false;
    // Starts on beside a cursorWalkEditor_ that starts off. The two are stored separately, so
    // enabling CursorWalkEditor yields both flags true unless this one is cleared.
    bool cursorWalkAlwaysEdit_ = true;
    bool cursorMoveRows_ = false;
    bool leftRightRowSelect_ = true;
    bool copyHTMLTagsToClipboard_ = true;
    bool moveRowOnSort_ = false;
    bool keepScrollOnSort_ = false;
    bool moveScrollOnly_ = false;
    bool improveMaskSel_ = false;
    bool keepHorizScroll_ = false;
    bool lineFeedOnEnter_ = false;
    bool skipFixedCells_ = true;
    bool skipDisabledRows_ = true;
    bool tabToNextAtEnd_ = false;
    TInsertPosition insertPosition_ = pInsertBefore;
    TClipboardCutAction clipboardCutAction_ = caClear;
    TClipboardPasteAction clipboardPasteAction_ = paReplace;
    TCursorAdvance cursorAdvance_ = caDefault;
    THomeEndAction homeEndKey_ = heFirstLastColumn;
};

// Two enums share the fce prefix: this one selects the action that starts editing in a fixed cell,
// the next one the kind of editor. They are distinct types, so passing fceEdit where a
// TGridFixedCellEdit is expected does not compile.
enum TGridFixedCellEdit { fceNone, fceDblClick, fceLeftClick, fceRightClick };
enum TGridFixedCellEditor { fceEdit, fceComboEdit, fceComboList };
enum TWheelAction { waMoveSelection, waScroll };
enum TWheelActive { waFocus, waMouseOver };

using TIsDesigningEvent = std::function<void(TObject* Sender, bool& IsDesigning)>;

// Mouse options.
class TMouseActions : public TPersistent {
public:
    // Marked explicit so that a component pointer never turns into a temporary TMouseActions by
    // accident. The list behind FixedComboValues has to exist once construction ends, because its
    // setter dereferences it without a test.
    explicit TMouseActions(TComponent* AOwner);
    // Copies the option fields of another TMouseActions without events;
    // other sources are ignored.
    void Assign(TPersistent* Source) override;
    TPersistent* GetOwner() const override { return owner_; }

    bool GetAllColumnSize() const { return allColumnSize_; }
    void SetAllColumnSize(bool Value) { allColumnSize_ = Value; }
    bool GetAllRowSize() const { return allRowSize_; }
    void SetAllRowSize(bool Value) { allRowSize_ = Value; }
    bool GetAllSelect() const { return allSelect_; }
    void SetAllSelect(bool Value) { allSelect_ = Value; }
    bool GetAutoFocus() const { return autoFocus_; }
    void SetAutoFocus(bool Value) { autoFocus_ = Value; }
    bool GetAutoSizeColOnDblClick() const { return autoSizeColOnDblClick_; }
    void SetAutoSizeColOnDblClick(bool Value) { autoSizeColOnDblClick_ = Value; }
    bool GetCaretPositioning() const { return caretPositioning_; }
    void SetCaretPositioning(bool Value) { caretPositioning_ = Value; }
    bool GetCheckAllCheck() const { return checkAllCheck_; }
    void SetCheckAllCheck(bool Value) { checkAllCheck_ = Value; }
    bool GetColSelect() const { return colSelect_; }
    void SetColSelect(bool Value) { colSelect_ = Value; }
    bool GetDirectComboClose() const { return directComboClose_; }
    void SetDirectComboClose(bool Value) { directComboClose_ = Value; }
    bool GetDirectComboDrop() const { return directComboDrop_; }
    void SetDirectComboDrop(bool Value) { directComboDrop_ = Value; }
    bool GetDirectDateClose() const { return directDateClose_; }
    void SetDirectDateClose(bool Value) { directDateClose_ = Value; }
    bool GetDirectDateDrop() const { return directDateDrop_; }
    void SetDirectDateDrop(bool Value) { directDateDrop_ = Value; }
    bool GetDirectEdit() const { return directEdit_; }
    void SetDirectEdit(bool Value) { directEdit_ = Value; }
    // The three disjunct selections exclude one another only while the
    // owner is being designed.
    bool GetDisjunctRowSelect() const { return disjunctRowSelect_; }
    // Because the exclusion depends on design mode, run-time code may find several of these flags
    // set: turning on row selection and then cell selection in a running program leaves both true.
    // Code that reads them has to cope with combinations instead of stopping at the first flag it
    // finds.
    void SetDisjunctRowSelect(bool Value);
    bool GetDisjunctColSelect() const { return disjunctColSelect_; }
    void SetDisjunctColSelect(bool Value);
    bool GetDisjunctCellSelect() const { return disjunctCellSelect_; }
    void SetDisjunctCellSelect(bool Value);
    bool GetDisjunctRowSelectNoCtrl() const { return disjunctRowSelectNoCtrl_; }
    // A plain store that takes no part in the exclusion between the three selections above.
    // Setting it does not turn DisjunctRowSelect on, so a caller who wants both has to write both.
    void SetDisjunctRowSelectNoCtrl(bool Value) { disjunctRowSelectNoCtrl_ = Value; }
    // Turning it on disables editing on a single click (OnDisableEdit).
    bool GetEditOnDblClickOnly() const { return editOnDblClickOnly_; }
    // The side effect reaches the owner through OnDisableEdit, since this class holds no reference
    // to the grid's own edit option. With no handler attached the flag is still an option value,
    // but nothing outside this object learns of the change.
    void SetEditOnDblClickOnly(bool Value);
    // Turning it on turns DisjunctRowSelect and CheckAllCheck on; every
    // write asks for a repaint (OnInvalidate).
    bool GetHotmailRowSelect() const { return hotmailRowSelect_; }
    // The two flags it turns on remain ordinary options afterwards. SetHotmailRowSelect(true)
    // followed by SetCheckAllCheck(false) leaves HotmailRowSelect true and CheckAllCheck false, so
    // apply individual overrides after this call, not before it.
    void SetHotmailRowSelect(bool Value);
    bool GetMoveRowOnNodeClick() const { return moveRowOnNodeClick_; }
    void SetMoveRowOnNodeClick(bool Value) { moveRowOnNodeClick_ = Value; }
    bool GetNoAutoRangeScroll() const { return noAutoRangeScroll_; }
    void SetNoAutoRangeScroll(bool Value) { noAutoRangeScroll_ = Value; }
    bool GetNodeAllExpandContract() const { return nodeAllExpandContract_; }
    void SetNodeAllExpandContract(bool Value) { nodeAllExpandContract_ = Value; }
    bool GetNoScrollOnPartialRow() const { return noScrollOnPartialRow_; }
    void SetNoScrollOnPartialRow(bool Value) { noScrollOnPartialRow_ = Value; }
    bool GetNoScrollOnPartialCol() const { return noScrollOnPartialCol_; }
    void SetNoScrollOnPartialCol(bool Value) { noScrollOnPartialCol_ = Value; }
    bool GetPreciseCheckBoxCheck() const { return preciseCheckBoxCheck_; }
    void SetPreciseCheckBoxCheck(bool Value) { preciseCheckBoxCheck_ = Value; }
    bool GetPreciseNodeClick() const { return preciseNodeClick_; }
    void SetPreciseNodeClick(bool Value) { preciseNodeClick_ = Value; }
    bool GetRangeSelectAndEdit() const { return rangeSelectAndEdit_; }
    void SetRangeSelectAndEdit(bool Value) { rangeSelectAndEdit_ = Value; }
    bool GetRowSelect() const { return rowSelect_; }
    void SetRowSelect(bool Value) { rowSelect_ = Value; }
    bool GetRowSelectPersistent() const { return rowSelectPersistent_; }
    void SetRowSelectPersistent(bool Value) { rowSelectPersistent_ = Value; }
    bool GetSelectOnRightClick() const { return selectOnRightClick_; }
    void SetSelectOnRightClick(bool Value) { selectOnRightClick_ = Value; }
    bool GetSizeFixedCol() const { return sizeFixedCol_; }
    void SetSizeFixedCol(bool Value) { sizeFixedCol_ = Value; }
    bool GetSizeFixedRow() const { return sizeFixedRow_; }
    void SetSizeFixedRow(bool Value) { sizeFixedRow_ = Value; }
    bool GetTouchScroll() const { return touchScroll_; }
    void SetTouchScroll(bool Value) { touchScroll_ = Value; }
    int GetPartialScrollDelta() const { return partialScrollDelta_; }
    // Stored without a range check, so a negative number is kept as given. The default is 0.
    void SetPartialScrollDelta(int Value) { partialScrollDelta_ = Value; }
    // Rows moved per wheel notch; 0 leaves it to the system setting.
    int GetWheelIncrement() const { return wheelIncrement_; }
    // No clamping takes place here. A value of 3 asks for three rows per notch, and writing 0
    // returns the choice to the system; a negative value is stored unchanged, so keep to zero or
    // above.
    void SetWheelIncrement(int Value) { wheelIncrement_ = Value; }
    TGridFixedCellEdit GetFixedRowsEdit() const { return fixedRowsEdit_; }
    void SetFixedRowsEdit(TGridFixedCellEdit Value) { fixedRowsEdit_ = Value; }
    TGridFixedCellEdit GetFixedColsEdit() const { return fixedColsEdit_; }
    void SetFixedColsEdit(TGridFixedCellEdit Value) { fixedColsEdit_ = Value; }
    TGridFixedCellEditor GetFixedRowsEditor() const { return fixedRowsEditor_; }
    void SetFixedRowsEditor(TGridFixedCellEditor Value) { fixedRowsEditor_ = Value; }
    TGridFixedCellEditor GetFixedColsEditor() const { return fixedColsEditor_; }
    void SetFixedColsEditor(TGridFixedCellEditor Value) { fixedColsEditor_ = Value; }
    TWheelAction GetWheelAction() const { return wheelAction_; }
    void SetWheelAction(TWheelAction Value);
    TWheelActive GetWheelActive() const { return wheelActive_; }
    void SetWheelActive(TWheelActive Value) { wheelActive_ = Value; }
    // Writing copies the lines.
    TStringList* GetFixedComboValues() const { return fixedComboValues_.get(); }
    // The caller keeps ownership of Value, and the pointer handed out by GetFixedComboValues stays
    // valid because the existing list is refilled, not replaced. Lines may also be edited through
    // that pointer, in which case this setter does not run.
    void SetFixedComboValues(TStrings* Value) { fixedComboValues_->Assign(Value); }

    // The events keep this class independent of the grid: each one carries a request or a question
    // to whoever owns the options. They are separate because a repaint, a changed option and the
    // disabling of editing call for different reactions.
    TNotifyEvent OnChange;
    TNotifyEvent OnInvalidate;
    // The handler answers by writing to its bool reference, not by returning a value. The type is
    // a std::function, and calling an empty one throws std::bad_function_call, so it has to be
    // tested before each call, and the bool needs a defined value before it is passed.
    TIsDesigningEvent OnIsDesigning;
    TNotifyEvent OnDisableEdit;

private:
    // Supplies the design-time answer on which the exclusion between the disjunct selections
    // rests. It is asked for at the moment of a write instead of being stored, as the state
    // belongs to the owner and can change during the life of this object.
    bool IsDesigning();
    void Changed();

    TComponent* owner_ = nullptr;
    bool allColumnSize_ = false;
    bool allRowSize_ = false;
    bool allSelect_ = false;
    bool autoFocus_ = false;
    bool autoSizeColOnDblClick_ = true;
    bool caretPositioning_ = false;
    bool checkAllCheck_ = false;
    bool colSelect_ = false;
    bool directComboClose_ = false;
    bool directComboDrop_ = false;
    bool directDateClose_ = false;
    bool directDateDrop_ = false;
    bool directEdit_ = false;
    bool disjunctRowSelect_ = false;
    bool disjunctColSelect_ = false;
    bool disjunctCellSelect_ = false;
    bool disjunctRowSelectNoCtrl_ = false;
    bool editOnDblClickOnly_ = false;
    bool hotmailRowSelect_ = false;
    bool moveRowOnNodeClick_ = false;
    bool noAutoRangeScroll_ = false;
    bool nodeAllExpandContract_ = false;
    bool noScrollOnPartialRow_ = false;
    bool noScrollOnPartialCol_ = false;
    bool preciseCheckBoxCheck_ = false;
    // On by default, unlike preciseCheckBoxCheck_ just above. The two are separate options, so
    // changing the precision for nodes leaves check boxes as they were.
    bool preciseNodeClick_ = true;
    bool rangeSelectAndEdit_ = false;
    bool rowSelect_ = false;
    bool rowSelectPersistent_ = false;
    bool selectOnRightClick_ = false;
    bool sizeFixedCol_ = false;
    bool sizeFixedRow_ = false;
    bool touchScroll_ = false;
    int partialScrollDelta_ = 0;
    int wheelIncrement_ = 0;
    TGridFixedCellEdit fixedRowsEdit_ = fceNone;
    TGridFixedCellEdit fixedColsEdit_ = fceNone;
    TGridFixedCellEditor fixedRowsEditor_ = fceEdit;
    TGridFixedCellEditor fixedColsEditor_ = fceEdit;
    TWheelAction wheelAction_ = waMoveSelection;
    TWheelActive wheelActive_ = waFocus;
    // Held through an owning wrapper, unlike owner_, which is a plain pointer. Callers receive the
    // raw pointer from the getter and must not delete it.
    TOwned<TStringList> fixedComboValues_;
};

// hMatchingText comes first and is the default. The choice is independent of AlwaysHighLight and
// ShowHighLight, which are stored as flags of their own.
enum THighlightType { hMatchingText, hFullCell };
enum TSearchDirection { sdTopBottom, sdLeftRight };

// Settings of the search bar under the grid.
class TSearchFooter : public TPersistent {
public:
    // InitDesign: the grid was just dropped in the designer, and the
    // captions and hints take their English texts.
    TSearchFooter(TComponent* AOwner, bool InitDesign);
    // Copies the settings of another TSearchFooter without OnChange; other
    // sources are ignored.
    void Assign(TPersistent* Source) override;
    TPersistent* GetOwner() const override { return owner_; }

    TColor GetColor() const { return color_; }
    void SetColor(TColor Value);
    TColor GetColorTo() const { return colorTo_; }
    void SetColorTo(TColor Value);
    // Writing copies the font.
    TFont* GetFont() const { return font_.get(); }
    // The copy leaves the caller as owner of Value. A pointer obtained from GetFont belongs to
    // this object and must not be deleted by whoever receives it.
    void SetFont(TFont* Value);
    bool GetVisible() const { return visible_; }
    void SetVisible(bool Value);
    // Writing forgets the last search text.
    bool GetAutoSearch() const { return autoSearch_; }
    // The reset makes the order of calls matter: SetLastSearch followed by SetAutoSearch loses the
    // text, while the reverse order keeps it. Restore the search text last when bringing back a
    // saved state.
    void SetAutoSearch(bool Value);
    bool GetAlwaysHighLight() const { return alwaysHighLight_; }
    // From here to SearchDirection the setters store the value without OnChange, in contrast to
    // the appearance settings around them. They describe how a search is carried out, so a search
    // has to read them when it runs and cannot rely on being told of a change.
    void SetAlwaysHighLight(bool Value) { alwaysHighLight_ = Value; }
    THighlightType GetHighLight() const { return highLight_; }
    void SetHighLight(THighlightType Value) { highLight_ = Value; }
    bool GetSearchActiveColumnOnly() const { return searchActiveColumnOnly_; }
    void SetSearchActiveColumnOnly(bool Value) { searchActiveColumnOnly_ = Value; }
    // -1: every column.
    int GetSearchColumn() const { return searchColumn_; }
    // The value is not compared with the number of columns, which this class does not know.
    // SearchActiveColumnOnly is separate, too: picking column 2 here does not clear that flag, and
    // setting that flag does not put this back to -1.
    void SetSearchColumn(int Value) { searchColumn_ = Value; }
    bool GetSearchMatchStart() const { return searchMatchStart_; }
    void SetSearchMatchStart(bool Value) { searchMatchStart_ = Value; }
    bool GetSearchFixedCells() const { return searchFixedCells_; }
    void SetSearchFixedCells(bool Value) { searchFixedCells_ = Value; }
    bool GetSearchHiddenRows() const { return searchHiddenRows_; }
    void SetSearchHiddenRows(bool Value) { searchHiddenRows_ = Value; }
    TSearchDirection GetSearchDirection() const { return searchDirection_; }
    void SetSearchDirection(TSearchDirection Value) { searchDirection_ = Value; }
    bool GetShowClose() const { return showClose_; }
    // The five Show switches start on and are defined out of line, since changing one alters what
    // the footer displays and its owner has to hear of it. A plain inline store would leave the
    // bar showing its former buttons.
    void SetShowClose(bool Value);
    bool GetShowFindNext() const { return showFindNext_; }
    void SetShowFindNext(bool Value);
    bool GetShowFindPrev() const { return showFindPrev_; }
    void SetShowFindPrev(bool Value);
    bool GetShowHighLight() const { return showHighLight_; }
    void SetShowHighLight(bool Value);
    bool GetShowMatchCase() const { return showMatchCase_; }
    void SetShowMatchCase(bool Value);
    const String& GetFindNextCaption() const { return findNextCaption_; }
    void SetFindNextCaption(const String& Value);
    const String& GetFindPrevCaption() const { return findPrevCaption_; }
    void SetFindPrevCaption(const String& Value);
    const String& GetHighLightCaption() const { return highLightCaption_; }
    void SetHighLightCaption(const String& Value);
    const String& GetMatchCaseCaption() const { return matchCaseCaption_; }
    void SetMatchCaseCaption(const String& Value);
    const String& GetHintClose() const { return hintClose_; }
    void SetHintClose(const String& Value);
    const String& GetHintFindNext() const { return hintFindNext_; }
    void SetHintFindNext(const String& Value);
    const String& GetHintFindPrev() const { return hintFindPrev_; }
    void SetHintFindPrev(const String& Value);
    const String& GetHintHighlight() const { return hintHighlight_; }
    void SetHintHighlight(const String& Value);
    bool GetAutoThemeAdapt() const { return autoThemeAdapt_; }
    void SetAutoThemeAdapt(bool Value);

    // The text the incremental search last looked for.
    const String& GetLastSearch() const { return lastSearch_; }
    // Working state of the search, stored without an event because it changes nothing in the
    // footer's layout. Besides this setter, writing AutoSearch also affects it.
    void SetLastSearch(const String& Value) { lastSearch_ = Value; }

    TNotifyEvent OnChange;

private:
    void Changed();
    // Takes the field by reference so that one body can serve several bool settings. Pass a member
    // of this same object, as the notification that belongs to the write is sent in this object's
    // name.
    void StoreSwitch(bool& field, bool Value);
    // The text counterpart of StoreSwitch, for captions and hints. Value is a const reference and
    // may refer to a string held elsewhere, so the field needs its own copy.
    void StoreText(String& field, const String& Value);

    TComponent* owner_ = nullptr;
    TColor color_ = clWhite;
    TColor colorTo_ = clBtnFace;
    TOwned<TFont> font_;
    bool visible_ = false;
    bool autoSearch_ = true;
    bool alwaysHighLight_ = false;
    THighlightType highLight_ = hMatchingText;
    bool searchActiveColumnOnly_ = false;
    // -1 is used as the marker because 0 is a valid column index. Resetting this to 0 would narrow
    // the search to the first column instead of widening it to all.
    int searchColumn_ = -1;
    bool searchMatchStart_ = false;
    bool searchFixedCells_ = false;
    bool searchHiddenRows_ = false;
    TSearchDirection searchDirection_ = sdTopBottom;
    bool showClose_ = true;
    bool showFindNext_ = true;
    bool showFindPrev_ = true;
    bool showHighLight_ = true;
    bool showMatchCase_ = true;
    // The captions and hints have no initialiser, so each begins as an empty string. Whether the
    // English texts replace that is decided by the InitDesign argument of the constructor, which
    // keeps the defaults out of footers that were not just dropped in the designer.
    String findNextCaption_;
    String findPrevCaption_;
    String highLightCaption_;
    String matchCaseCaption_;
    String hintClose_;
    String hintFindNext_;
    String hintFindPrev_;
    String hintHighlight_;
    bool autoThemeAdapt_ = false;
    String lastSearch_;
};

// Alternating colours of the normal rows.
class TBands : public TPersistent {
public:
    // Copies the settings of another TBands without OnChange; other sources
    // are ignored.
    void Assign(TPersistent* Source) override;

    bool GetActive() const { return active_; }
    // Colours and lengths changed while the bands are off raise no event, so the change of this
    // switch is what tells a listener to pick them up. Setting colours and lengths first and
    // activating last thus avoids a notification for each single step.
    void SetActive(bool Value);
    TColor GetPrimaryColor() const { return primaryColor_; }
    void SetPrimaryColor(TColor Value);
    int GetPrimaryLength() const { return primaryLength_; }
    // Besides the field itself, the cached total has to follow: TotalLength must equal
    // PrimaryLength plus SecondaryLength after every change. Going from 1 and 1 to a primary
    // length of 3 moves the total from 2 to 4.
    void SetPrimaryLength(int Value);
    TColor GetSecondaryColor() const { return secondaryColor_; }
    void SetSecondaryColor(TColor Value);
    int GetSecondaryLength() const { return secondaryLength_; }
    void SetSecondaryLength(int Value);
    bool GetPrint() const { return print_; }
    // Stored silently whether or not the bands are active, as it concerns printing and not the
    // display on screen.
    void SetPrint(bool Value) { print_ = Value; }
    // The length of one full colour cycle, with no setter because it is derived. With lengths 2
    // and 3 it is 5: given one fixed row, rows 1 and 2 take the primary colour, rows 3 to 5 the
    // secondary one, and row 6 lies 5 rows into the normal area, where the cycle starts again with
    // the primary colour.
    int GetTotalLength() const { return totalLength_; }

    // The band colour of normal row Row: PrimaryLength rows of the primary
    // colour, then SecondaryLength rows of the secondary one, counted from
    // the first row below the FixedRows fixed rows.
    TColor RowColor(int Row, int FixedRows) const;

    // Colour and length changes fire it only while the bands are active.
    TNotifyEvent OnChange;

private:
    void Changed();
    // Shared by both length setters, which differ just in the field they pass by reference.
    // Keeping the update of totalLength_ in one place prevents the sum from going stale when one
    // of the two lengths changes.
    void SetLength(int& field, int Value);

    bool active_ = false;
    TColor primaryColor_ = clInfoBk;
    int primaryLength_ = 1;
    TColor secondaryColor_ = clWindow;
    int secondaryLength_ = 1;
    // Has to match the two length defaults above, 1 + 1. Changing either of those initialisers
    // requires changing this one, since nothing in the declaration computes it.
    int totalLength_ = 2;
    bool print_ = false;
};

// A second grid kept in step with the owner grid.
class TSyncGrid : public TPersistent {
public:
    // Keeps the owner as a plain pointer and leaves grid_ null, so a new object is not linked to a
    // second grid. The owner is needed later for the self-reference test in SetGrid.
    explicit TSyncGrid(TStringGrid* AOwner) : owner_(AOwner) {}
    void Assign(TPersistent* Source) override;

    // Null until a grid has been set, so callers have to test the result before using it.
    TStringGrid* GetGrid() const { return grid_; }
    // The owner grid itself is refused: a grid cannot follow itself.
    void SetGrid(TStringGrid* Value);
    bool GetScrollVertical() const { return scrollVertical_; }
    // The six flags are independent and each setter merely stores its value. Scrolling, selection
    // and moves can be followed separately per direction, for example vertical scrolling without
    // horizontal; a write does not bring the two grids into line by itself.
    void SetScrollVertical(bool Value) { scrollVertical_ = Value; }
    bool GetScrollHorizontal() const { return scrollHorizontal_; }
    void SetScrollHorizontal(bool Value) { scrollHorizontal_ = Value; }
    bool GetSelectionColumn() const { return selectionColumn_; }
    void SetSelectionColumn(bool Value) { selectionColumn_ = Value; }
    bool GetSelectionRow() const { return selectionRow_; }
    void SetSelectionRow(bool Value) { selectionRow_ = Value; }
    bool GetMoveColumn() const { return moveColumn_; }
    void SetMoveColumn(bool Value) { moveColumn_ = Value; }
    bool GetMoveRow() const { return moveRow_; }
    void SetMoveRow(bool Value) { moveRow_ = Value; }

private:
    TStringGrid* owner_ = nullptr;
    // A plain pointer that this class does not own, and it declares no destructor to release it.
    // The second grid must stay alive for as long as it is set here.
    TStringGrid* grid_ = nullptr;
    // All six start false, so linking a grid does not by itself request any kind of
    // synchronisation. The wanted flags have to be turned on in addition to calling SetGrid.
    bool scrollVertical_ = false;
    bool scrollHorizontal_ = false;
    bool selectionColumn_ = false;
    bool selectionRow_ = false;
    bool moveColumn_ = false;
    bool moveRow_ = false;
};

// The focus frame shown around the cell being edited.
class TFocusHelper : public TPersistent {
public:
    // Stores the owner without taking it over; the frame starts disabled, whatever the owner is.
    // As the constructor is explicit, a component pointer is not converted to a TFocusHelper
    // implicitly.
    explicit TFocusHelper(TComponent* AOwner) : owner_(AOwner) {}
    void Assign(TPersistent* Source) override;
    TPersistent* GetOwner() const override { return owner_; }

    bool GetEnabled() const { return enabled_; }
    // A plain store with no event, so a frame already on screen is not updated by this call. The
    // new value counts from the next time the owner reads it.
    void SetEnabled(bool Value) { enabled_ = Value; }

private:
    TComponent* owner_ = nullptr;
    bool enabled_ = false;
};
