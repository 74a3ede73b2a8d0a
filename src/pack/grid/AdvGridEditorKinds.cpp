// Each special editor kind's own steps of showing and hiding its control
// over the cell: what the control is loaded with from the cell and what
// goes back into the cell when the edit ends. The common steps around
// them are the editing life cycle's (AdvGridEditing.cpp).
#include "AdvGrid.h"
#include "AdvGridEditorTones.h"
#include "AdvGridEditing.h"
#include "AdvGridEditors.h"
#include "AdvUtil.h"
#include "ScopeExit.h"

namespace {

// These four predicates are asked by both ShowEditorControl and HideEditorControl, so a kind added
// to one of them is opened and closed by the same branch. Their sets do not overlap.
bool IsSpinKind(TEditorType e)
{
    return e == edSpinEdit || e == edFloatSpinEdit || e == edTimeSpinEdit || e == edDateSpinEdit;
}

bool IsComboKind(TEditorType e)
{
    return e == edComboEdit || e == edComboList;
}

bool IsEditBtnKind(TEditorType e)
{
    return e == edEditBtn || e == edNumericEditBtn || e == edFloatEditBtn || e == edMaskEditBtn;
}

bool IsUnitKind(TEditorType e)
{
    return e == edUnitEditBtn || e == edNumericUnitEditBtn || e == edFloatUnitEditBtn;
}

// Made on first use: a hidden, disabled child of the grid.
template <class T>
T* EnsureEditor(T*& Field, TAdvStringGrid* Grid)
{
    // Field refers to the grid's own pointer, so the control made here is kept and later calls
    // return the same one, still holding what the last edit left in it. Whoever shows it must load
    // it afresh.
    if (!Field) {
        Field = New<T>(Grid);
        // Hidden and disabled before it gets its parent, so that it does not appear in the grid
        // before an edit has placed and loaded it.
        Field->SetVisible(false);
        Field->SetEnabled(false);
        Field->SetParent(Grid);
    }
    return Field;
}

TAsgSpinType SpinTypeOf(TEditorType e)
{
    // The default stands for edSpinEdit; the caller has already checked the kind with IsSpinKind.
    switch (e) {
    case edFloatSpinEdit: return sptFloat;
    case edTimeSpinEdit: return sptTime;
    case edDateSpinEdit: return sptDate;
    default: return sptNormal;
    }
}

// Hides an editor control; the focus it held goes to the grid, so that a
// validation reopening the editor finds the grid focused, not a hidden window.
void HideEditorWindow(TWinControl* Control, TAdvStringGrid* Grid)
{
    // The focus is read before anything changes, because disabling and hiding the control can move
    // it. IsChild covers a control whose inner window has the focus, such as the edit field within
    // an editable combo.
    const HWND focus = GetFocus();
    const bool hadFocus = Control->HandleAllocated() && focus &&
                          (focus == Control->GetHandle() || IsChild(Control->GetHandle(), focus));
    Control->SetEnabled(false);
    Control->SetVisible(false);
    if (hadFocus && Grid->CanFocus())
        Grid->SetFocus();
}

} // namespace

TGridSpin* TAdvStringGrid::GetSpinEdit()
{
    if (!FSpinEdit) {
        FSpinEdit = New<TGridSpin>(this);
        FSpinEdit->SetVisible(false);
        FSpinEdit->SetEnabled(false);
        FSpinEdit->SetParent(this);
        if (FTonesSet && !DesignTime())
            ApplyEditorTones(FSpinEdit, FTones);
    }
    return FSpinEdit;
}

TGridCombo* TAdvStringGrid::GetGridCombo()
{
    // The cast is unchecked and relies on GetCombobox returning a TGridCombo; the members called
    // through it would be invalid on any other combo.
    return static_cast<TGridCombo*>(GetCombobox());
}

TGridEditBtn* TAdvStringGrid::GetEditBtn()
{
    // The outer test keeps the settings below to the first call, so a caption or border changed
    // later is not reset each time an edit opens.
    if (!FEditBtn) {
        EnsureEditor(FEditBtn, this);
        FEditBtn->SetIsWinXP(EditorIsWinXP());
        FEditBtn->SetButtonCaption(L"...");
        FEditBtn->SetBorderStyle(bsNone);
        if (FTonesSet && !DesignTime())
            ApplyEditorTones(FEditBtn, FTones);
    }
    return FEditBtn;
}

TGridUnitEditBtn* TAdvStringGrid::GetUnitEditBtn()
{
    if (!FUnitEditBtn) {
        EnsureEditor(FUnitEditBtn, this);
        FUnitEditBtn->SetIsWinXP(EditorIsWinXP());
        FUnitEditBtn->SetButtonCaption(L"...");
        FUnitEditBtn->SetBorderStyle(bsNone);
        // The grid's event is looked up when the unit changes, so a handler assigned after the
        // editor was made is still called. It gets the current cell as it is at that moment.
        FUnitEditBtn->OnUnitChanged = [this](TObject*, const String& NewUnit) {
            if (OnUnitChanged)
                OnUnitChanged(this, GetCol(), GetRow(), NewUnit);
        };
    }
    return FUnitEditBtn;
}

TGridCheckBox* TAdvStringGrid::GetGridCheckBox() { return EnsureEditor(FGridCheckBox, this); }

TGridButton* TAdvStringGrid::GetGridButton() { return EnsureEditor(FGridButton, this); }

// Returns true once EditControl's kind has been shown and false when it is none of the special
// kinds. ACol is the column as displayed; DoGetEditorProp and GetRawCell take the real column RC
// instead, and the two differ when RealColIndex maps one to another.
bool TAdvStringGrid::ShowEditorControl(int ACol, int ARow, const TRect& R, TColor EditorColor, TFont* EditorFont)
{
    // One pixel short of the cell on the right and at the bottom: a cell from 10,20 to 110,40
    // gives W 99 and H 19.
    const int W = R.right - R.left - 1;
    const int H = R.bottom - R.top - 1;
    const int RC = RealColIndex(ACol);
    const auto focusAndStart = [this](TWinControl* control) {
        if (control->CanFocus())
            control->SetFocus();
        // The character that began the edit is passed on as if typed into the editor. It is
        // posted, not sent, so the editor handles it only after this method has finished loading
        // and showing it.
        if (FStartEditChar != 0 && control->HandleAllocated())
            PostMessageW(control->GetHandle(), WM_CHAR, FStartEditChar, 0);
        EditCtrl = control;
    };

    if (IsSpinKind(EditControl)) {
        TGridSpin* spin = GetSpinEdit();
        EditMode = true;
        // Kind and separator are set before DoGetEditorProp, so what it changes on the spin editor
        // stands. The cell's text is read after it, so a text changed there is the one loaded.
        spin->SetSpinType(SpinTypeOf(EditControl));
        spin->SetExcelStyleDecimalSeparator(FExcelStyleDecimalSeparator);
        DoGetEditorProp(RC, ARow, FEditLink);
        spin->SetBounds(R.left, R.top, W, H);
        const String text = GetEditText(ACol, ARow);
        switch (EditControl) {
        case edSpinEdit:
            // Text that is no whole number loads as 0: " 12 " gives 12, "abc" gives 0. The float
            // kind falls back to 0.0 in the same way.
            spin->SetValue(StrToIntDef(Trim(text), 0));
            break;
        case edFloatSpinEdit:
            spin->SetFloatValue(StrToFloatDef(NormalizeNumberText(text), 0.0));
            break;
        case edTimeSpinEdit:
            spin->SetText(text);
            break;
        default: {
            // An empty cell starts at the present moment. So does unreadable text; the date is set
            // again after a failed parse so that nothing left in it by the attempt is used.
            TDateTime date = Now();
            if (!Trim(text).empty() && !TryStrToDate(text, date))
                date = Now();
            spin->SetDateValue(date);
            break;
        }
        }
        spin->SetColor(EditorColor);
        spin->SetFont(EditorFont);
        spin->SetVisible(true);
        spin->SetEnabled(true);
        focusAndStart(spin);
        // A flag set before the edit opened makes the editor take one step from the value just
        // loaded and report it. Both are cleared afterwards, or the next spin cell opened would
        // step as well.
        if (FSpinUpClick) {
            spin->IncrementValue(false);
            spin->FireSpinClick(true);
        }
        if (FSpinDnClick) {
            spin->DecrementValue(false);
            spin->FireSpinClick(false);
        }
        FSpinUpClick = false;
        FSpinDnClick = false;
        return true;
    }

    if (IsComboKind(EditControl)) {
        TGridCombo* combo = GetGridCombo();
        EditMode = true;
        combo->SetDropDownCount(FControlLook->GetDropDownCount());
        if (EditControl == edComboList)
            FForceComboSel = false;
        // The handler may fill the list and choose the item first.
        DoGetEditorProp(RC, ARow, FEditLink);
        combo->SetBounds(R.left, R.top, 0, 0);
        combo->SetDroppedDown(false);
        combo->SetEnabled(true);
        combo->SetStyle(EditControl == edComboEdit ? csDropDown : csDropDownList);
        // An index of -1 addresses the selection field, not the list's items. The field is made
        // six pixels lower than H, so an H of 19 gives 13.
        if (EditControl == edComboEdit && combo->HandleAllocated())
            combo->Perform(CB_SETITEMHEIGHT, static_cast<WPARAM>(-1), H - 6);
        // The height of a drop-down combo includes its dropped list. With 16-pixel items, a count
        // of 8 and H 19 it is 16 * 9 + 19 = 163.
        combo->SetBounds(R.left, R.top, W, combo->GetItemHeight() * (combo->GetDropDownCount() + 1) + H);
        TStrings* items = combo->GetItems();
        bool autoSelected = false;
        const String text = GetEditText(ACol, ARow);
        // The pick is judged against the list as the handler left it; an
        // index past it selects nothing rather than clearing the text.
        const int picked = FComboIdx >= 0 && FComboIdx < items->Count() ? FComboIdx : -1;
        if (EditControl == edComboEdit) {
            combo->SetText(text);
            // The text set above wins when it already selects an item; the picked index only fills
            // in when none is selected.
            if (picked != -1 && combo->GetItemIndex() < 0)
                combo->SetItemIndex(picked);
            combo->SetMaxLength(FMaxComboLength);
        } else {
            // A list combo looks for the raw cell first, then for the picked index. Only without a
            // valid pick does it try the edit text, and last the first item if AutoComboSelect is
            // on.
            combo->SetItemIndex(items->IndexOf(GetRawCell(RC, ARow)));
            if (picked == -1 && combo->GetItemIndex() < 0) {
                combo->SetItemIndex(items->IndexOf(text));
                if (combo->GetItemIndex() < 0 && FNavigation->GetAutoComboSelect() && items->Count() > 0) {
                    combo->SetItemIndex(0);
                    autoSelected = true;
                }
            } else if (combo->GetItemIndex() < 0 || FForceComboSel) {
                // With items A, B, C, a raw cell "B" and a pick of 2, B stays selected unless
                // FForceComboSel is set, which makes it C. The flag is cleared before
                // DoGetEditorProp and again below, so it counts for this opening only.
                combo->SetItemIndex(picked);
            }
            FForceComboSel = false;
        }
        const bool flat = FLook == glSoft || FLook == glPack || FLook == glXP || FLook == glListView ||
                          FLook == glVista || FLook == glWin7 || FLook == glOffice2007;
        combo->SetFlat(flat);
        combo->SetEtched(flat);
        // On the first open the window may not exist yet: sized without it,
        // the width would be lost and the window would start with DropWidth.
        combo->HandleNeeded();
        // A DropWidth of 0 leaves the list at the width the platform gives it.
        if (FNavigation->GetAutoComboDropSize())
            combo->SizeDropDownWidth();
        else if (combo->GetDropWidth() > 0 && combo->HandleAllocated())
            combo->Perform(CB_SETDROPPEDWIDTH, static_cast<WPARAM>(combo->GetDropWidth()), 0);
        combo->SetColor(EditorColor);
        combo->SetFont(EditorFont);
        combo->SetVisible(true);
        // Selecting an item from code sends no selection notification, so the events for the
        // automatic choice of the first item are raised here.
        if (autoSelected) {
            if (OnComboChange)
                OnComboChange(this, ACol, ARow, 0, items->Get(0));
            if (OnComboObjectChange)
                OnComboObjectChange(this, ACol, ARow, 0, items->Get(0), items->GetObject(0));
        }
        focusAndStart(combo);
        if (FMouseActions->GetDirectComboDrop() || FControlLook->GetDropDownAlwaysVisible())
            combo->SetDroppedDown(true);
        if (FMouseActions->GetDirectEdit() && FMouseActions->GetDirectComboDrop()) {
            const TGridRect sel = GetSelection();
            DoSelectionChanged(sel.Left, sel.Top, sel.Right, sel.Bottom);
        }
        return true;
    }
    if (IsEditBtnKind(EditControl) || IsUnitKind(EditControl)) {
        TAsgEditBtn* edit = IsUnitKind(EditControl) ? static_cast<TAsgEditBtn*>(GetUnitEditBtn())
                                                    : static_cast<TAsgEditBtn*>(GetEditBtn());
        EditMode = true;
        edit->SetBounds(R.left, R.top, W, edit->GetHeight());
        const String text = GetEditText(ACol, ARow);
        if (IsUnitKind(EditControl)) {
            // One control serves all unit cells. Emptying it first keeps the previous cell's unit
            // from staying when this cell's text has none.
            FUnitEditBtn->SetUnitID(String());
            FUnitEditBtn->SetText(String());
            FUnitEditBtn->SetTextAndUnit(text);
        } else {
            // The same control serves four kinds, so the others clear the mask a mask cell may
            // have left. The mask is set before the text that has to fit it.
            edit->SetEditMask(EditControl == edMaskEditBtn ? GetEditMask(ACol, ARow) : String());
            edit->SetText(text);
        }
        edit->SetMaxLength(FMaxEditLength);
        edit->SetColor(EditorColor);
        edit->SetFont(EditorFont);
        edit->SetVisible(true);
        edit->SetEnabled(true);
        // Unlike for the spin and combo kinds, this runs after the editor has its text, colour and
        // font, so what it sets on the control is not overwritten by those.
        DoGetEditorProp(RC, ARow, FEditLink);
        focusAndStart(edit);
        edit->SetHeight(H);
        return true;
    }
    if (EditControl == edCheckBox) {
        TGridCheckBox* check = GetGridCheckBox();
        EditMode = true;
        check->SetBounds(R.left, R.top, W, H);
        check->SetCaption(GetEditText(ACol, ARow));
        check->SetState(cbUnchecked);
        check->SetVisible(true);
        check->SetEnabled(true);
        if (check->CanFocus())
            check->SetFocus();
        return true;
    }
    // Each of the three tells whether it took the kind, and the first that did ends the chain.
    if (ShowDateEditor(ACol, ARow, R, EditorColor) || ShowDropDownEditor(ACol, ARow, R, EditorColor) ||
        ShowRichEditor(ACol, ARow, R, EditorColor))
        return true;
    if (EditControl == edButton) {
        TGridButton* button = GetGridButton();
        EditMode = true;
        // The button reaches one pixel beyond the cell's left and top edges: for a cell from 10,20
        // to 110,40 it starts at 9,19 and measures 101 by 21.
        button->SetBounds(R.left - 1, R.top - 1, W + 2, H + 2);
        button->SetCaption(GetEditText(ACol, ARow));
        button->SetVisible(true);
        button->SetEnabled(true);
        DoGetEditorProp(RC, ARow, FEditLink);
        if (button->CanFocus())
            button->SetFocus();
        EditCtrl = button;
        return true;
    }
    return false;
}

// Stores the editor's value, then hides the control. True means that the kind belongs here, even
// if there was no editor to close; false leaves the kind to the caller.
bool TAdvStringGrid::HideEditorControl(int ACol, int ARow)
{
    if (IsSpinKind(EditControl)) {
        if (!FSpinEdit)
            return true;
        EditMode = false;
        TGridSpin* spin = FSpinEdit;
        // An emptied spin editor that allows it stores an empty text; otherwise the numeric and
        // date kinds would write a value into a cell the user has cleared.
        if (spin->GetAllowEmptyValue() && Trim(spin->GetText()).empty()) {
            SetCellText(ACol, ARow, String());
        } else {
            switch (EditControl) {
            case edSpinEdit: SetIntegerCell(ACol, ARow, spin->GetValue()); break;
            case edFloatSpinEdit: SetFloatCell(ACol, ARow, spin->GetFloatValue()); break;
            case edTimeSpinEdit: StoreEditText(ACol, ARow, spin->GetText()); break;
            default: SetDateCell(ACol, ARow, spin->GetDateValue()); break;
            }
        }
        HideEditorWindow(spin, this);
        return true;
    }
    if (IsComboKind(EditControl)) {
        // Hiding the control takes its focus, and losing the focus ends the edit, which can lead
        // back here. EditMode is cleared before the store, so a second call returns without
        // storing twice. The edit-button branch works the same way.
        if (!EditMode || !FCombobox)
            return true;
        EditMode = false;
        StoreEditText(ACol, ARow, FCombobox->GetText());
        HideEditorWindow(FCombobox, this);
        return true;
    }
    if (IsEditBtnKind(EditControl)) {
        if (!EditMode || !FEditBtn)
            return true;
        EditMode = false;
        StoreEditText(ACol, ARow, FEditBtn->GetText());
        HideEditorWindow(FEditBtn, this);
        return true;
    }
    if (IsUnitKind(EditControl)) {
        if (FUnitEditBtn) {
            // Value and unit go back as one text, the counterpart of SetTextAndUnit on opening.
            StoreEditText(ACol, ARow, FUnitEditBtn->GetTextAndUnit());
            HideEditorWindow(FUnitEditBtn, this);
        }
        EditMode = false;
        return true;
    }
    if (HideDateEditor(ACol, ARow) || HideDropDownEditor(ACol, ARow) || HideRichEditor(ACol, ARow))
        return true;
    // Nothing is written to the cell on this path; the control is only hidden and the edit marked
    // as ended.
    if (EditControl == edCheckBox || EditControl == edButton) {
        TWinControl* control = EditControl == edCheckBox ? static_cast<TWinControl*>(FGridCheckBox)
                                                         : static_cast<TWinControl*>(FGridButton);
        if (control)
            HideEditorWindow(control, this);
        EditMode = false;
        return true;
    }
    return false;
}

void TAdvStringGrid::RelayEditLinkComboChange(TMessage& Message)
{
    // In a WM_COMMAND from a control the high word of WParam is the notification and LParam the
    // sender's window. Only the edit link's own control counts, and only while a custom edit is
    // open.
    const int code = HIWORD(Message.WParam);
    if ((code != CBN_SELCHANGE && code != CBN_EDITCHANGE) || !OnComboChange || !FEditLink || !EditMode ||
        EditControl != edCustom)
        return;
    TWinControl* control = FEditLink->GetEditControl();
    const HWND sender = reinterpret_cast<HWND>(Message.LParam);
    if (!control || !control->HandleAllocated() || control->GetHandle() != sender)
        return;
    // The index is -1 when no item is selected, for instance after free typing; the text reported
    // is then empty.
    const int index = static_cast<int>(SendMessageW(sender, CB_GETCURSEL, 0, 0));
    String text;
    if (index >= 0) {
        // The whole item, however long.
        const LRESULT length = SendMessageW(sender, CB_GETLBTEXTLEN, static_cast<WPARAM>(index), 0);
        if (length > 0) {
            // The length leaves out the terminating null that CB_GETLBTEXT also writes, so the
            // buffer is one longer and cut back afterwards: "Red" needs 4 characters and ends with
            // 3. An error length of -1 never gets here.
            text.resize(static_cast<size_t>(length) + 1);
            SendMessageW(sender, CB_GETLBTEXT, static_cast<WPARAM>(index), reinterpret_cast<LPARAM>(text.data()));
            text.resize(static_cast<size_t>(length));
        }
    }
    OnComboChange(this, GetCol(), GetRow(), index, text);
}

void TAdvStringGrid::RelayComboEditChange(TMessage& Message)
{
    // Typing in any combo box reports the grid's combo editor's text at the
    // current cell; for the combo editor itself this follows its own report.
    if (HIWORD(Message.WParam) != CBN_EDITCHANGE || !OnComboChange)
        return;
    OnComboChange(this, GetCol(), GetRow(), -1, FCombobox ? FCombobox->GetText() : String());
}

bool TAdvStringGrid::RelayEditorCommand(TMessage& Message)
{
    // The order sets the order of the events. Typing in the open combo editor raises OnComboChange
    // twice: first with the real column and the item index, then with GetCol and -1.
    RelayEditLinkComboChange(Message);
    const bool handled = RelayOwnComboCommand(Message);
    RelayComboEditChange(Message);
    return handled;
}

// Handles the notifications of the grid's own combo editor and reports them with the real column.
// It returns false on every path, so the command is never claimed as consumed.
bool TAdvStringGrid::RelayOwnComboCommand(TMessage& Message)
{
    TAsgComboBox* combo = FCombobox;
    if (!combo || !combo->HandleAllocated() || reinterpret_cast<HWND>(Message.LParam) != combo->GetHandle())
        return false;
    const int code = HIWORD(Message.WParam);
    const int col = RealColIndex(GetCol());
    const auto fireChange = [this, combo, col](int Index, const String& Text) {
        // Typed text that matches no item comes with index -1, and its object is then null.
        TObject* object = Index >= 0 && Index < combo->GetItems()->Count() ? combo->GetItems()->GetObject(Index)
                                                                           : nullptr;
        if (OnComboChange)
            OnComboChange(this, col, GetRow(), Index, Text);
        if (OnComboObjectChange)
            OnComboObjectChange(this, col, GetRow(), Index, Text, object);
    };
    const bool editing = EditMode && IsComboKind(EditControl);
    switch (code) {
    case CBN_SELCHANGE:
    case CBN_EDITCHANGE: {
        // Every pick, by a key with the list open or closed or by the mouse,
        // once; typed text whenever it changes.
        if (!editing || (code == CBN_SELCHANGE && !static_cast<TGridCombo*>(combo)->ItemPicked()))
            return false;
        // When a selection change is reported the combo's own text can still be the old one, so
        // the text is taken from the list and the combo's text serves only when no item is
        // selected.
        const int index = combo->GetItemIndex();
        const String text = index < 0 ? combo->GetText() : combo->GetItems()->Get(index);
        fireChange(index, text);
        return false;
    }
    case CBN_CLOSEUP:
        if (editing && FMouseActions->GetDirectComboClose()) {
            // The item's text is put into the combo because HideEditorControl stores what the
            // combo's GetText returns. OnComboChange is raised only if the text differs from
            // FCellCache; OnComboObjectChange has no such test.
            const int index = combo->GetItemIndex();
            const String text = index >= 0 ? combo->GetItems()->Get(index) : combo->GetText();
            if (index >= 0)
                combo->SetText(text);
            if (OnComboChange && text != FCellCache)
                OnComboChange(this, col, GetRow(), index, text);
            if (OnComboObjectChange)
                OnComboObjectChange(this, col, GetRow(), index, text,
                                    index >= 0 ? combo->GetItems()->GetObject(index) : nullptr);
            // Close after the platform finished its close-up.
            EditControl = edComboEdit;
            // The handlers above may have changed the kind or ended the edit. With both set here
            // the combo branch of HideEditorControl stores the text instead of returning at once.
            EditMode = true;
            // DirectEdit is off while the edit ends and the focus returns to the grid, so neither
            // step can act on it. It gets its former value back when this block is left, before
            // DoComboCloseUp runs.
            const bool direct = FMouseActions->GetDirectEdit();
            FMouseActions->SetDirectEdit(false);
            const TScopeExit restore([this, direct] { FMouseActions->SetDirectEdit(direct); });
            HideInplaceEdit();
            if (CanFocus())
                SetFocus();
        }
        // Reached on each close-up, whether or not an edit was ended above. The row comes first
        // here, the other way round from the change events.
        DoComboCloseUp(GetRow(), col);
        return false;
    case CBN_DROPDOWN:
        // The starting point for ItemPicked: if item 2 is shown when the list drops, a move to 3
        // is reported, and a repeated notification for 3 is not.
        static_cast<TGridCombo*>(combo)->NoteItem();
        DoComboDropDown(GetRow(), col);
        return false;
    default:
        return false;
    }
}
