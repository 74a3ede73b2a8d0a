// The grid's spin and combo editors. Both hand Enter, Escape and Tab back
// to the grid: the value goes into the cell, the grid validates it, and a
// refused value keeps the editor open with the text validation left.
#include "AdvGrid.h"
#include "AdvGridDropDownProtocol.h"
#include "AdvGridEditors.h"
#include "AdvUtil.h"
#include "OwnMessages.h"
#include <algorithm>
#include <cwctype>

namespace {

bool KeyHeld(int vk)
{
    return GetKeyState(vk) < 0;
}

// DoChange passes both the typed prefix and each list item through here, so the two sides of a
// comparison get the same treatment.
String UpperUnless(const String& s, bool caseSensitive)
{
    return caseSensitive ? s : AnsiUpperCase(s);
}

// An empty prefix matches every string, so DoChange returns before searching when nothing stands
// before the caret.
bool StartsWith(const String& s, const String& prefix)
{
    return s.size() >= prefix.size() && s.compare(0, prefix.size(), prefix) == 0;
}

} // namespace

// --- spin ----------------------------------------------------------------------------------

TGridSpin::TGridSpin(TComponent* AOwner) : TAsgSpinEdit(AOwner), FGrid(EditorGrid(AOwner))
{
    SetMaxValue(100);
    SetMinValue(0);
    SetIncrement(1);
}

// Pulls an integer or float value back inside the range and writes only when it lies outside: with
// 0 to 100, 150 becomes 100 and 40 is left alone. Equal limits mean no range at all, so the value
// then stays as typed.
void TGridSpin::ClampToRange()
{
    switch (GetSpinType()) {
    case sptNormal:
        if (GetMinValue() != GetMaxValue()) {
            const int v = GetValue();
            if (v < GetMinValue())
                SetValue(GetMinValue());
            else if (v > GetMaxValue())
                SetValue(GetMaxValue());
        }
        break;
    case sptFloat:
        if (GetMinFloatValue() != GetMaxFloatValue()) {
            const double v = GetFloatValue();
            if (v < GetMinFloatValue())
                SetFloatValue(GetMinFloatValue());
            else if (v > GetMaxFloatValue())
                SetFloatValue(GetMaxFloatValue());
        }
        break;
    default:
        // Dates and times are clamped by the spin edit's own exit.
        break;
    }
}

// Reports a step through the event that matches the spin type, each with its own value type. The
// cell is named by the grid's current column and row, read at the moment of the call.
void TGridSpin::FireSpinClick(bool Up)
{
    TAdvStringGrid* g = FGrid;
    const int col = g->GetCol();
    const int row = g->GetRow();
    switch (GetSpinType()) {
    case sptNormal:
        if (g->OnSpinClick)
            g->OnSpinClick(g, col, row, GetValue(), Up);
        break;
    case sptFloat:
        if (g->OnFloatSpinClick)
            g->OnFloatSpinClick(g, col, row, GetFloatValue(), Up);
        break;
    case sptDate:
        if (g->OnDateSpinClick)
            g->OnDateSpinClick(g, col, row, GetDateValue(), Up);
        break;
    case sptTime:
        if (g->OnTimeSpinClick)
            g->OnTimeSpinClick(g, col, row, GetTimeValue(), Up);
        break;
    }
}

void TGridSpin::HandleSpinUp(TObject* Sender)
{
    // The base makes the step first, so the event raised afterwards carries the new value, not the
    // one before the click.
    TAsgSpinEdit::HandleSpinUp(Sender);
    FireSpinClick(true);
}

void TGridSpin::HandleSpinDown(TObject* Sender)
{
    TAsgSpinEdit::HandleSpinDown(Sender);
    FireSpinClick(false);
}

void TGridSpin::Dispatch(TMessage& Message)
{
    switch (Message.Msg) {
    // The base answers first and its result is then overridden, so Enter and Escape reach KeyDown
    // whatever it said. Tab is claimed only with goTabs set; otherwise the base's answer stands.
    case CM_WANTSPECIALKEY:
        TAsgSpinEdit::Dispatch(Message);
        if (Message.WParam == VK_RETURN || Message.WParam == VK_ESCAPE ||
            (Message.WParam == VK_TAB && FGrid->GetOptions().Contains(goTabs)))
            Message.Result = 1;
        return;
    case WM_CHAR:
        // KeyDown has already acted on these two keys. Their characters are dropped here so that
        // they don't reach the edit as input.
        if (Message.WParam == VK_TAB || Message.WParam == VK_RETURN) {
            Message.Result = 0;
            return;
        }
        break;
    default:
        break;
    }
    TAsgSpinEdit::Dispatch(Message);
}

void TGridSpin::KeyPress(wchar_t& Key)
{
    if (Key == VK_ESCAPE)
        Key = 0;
    if (Key == VK_RETURN || Key == 0)
        return;
    TAsgSpinEdit::KeyPress(Key);
}

void TGridSpin::KeyDown(Word& Key, TShiftState Shift)
{
    TAdvStringGrid* g = FGrid;
    // Home jumps to the maximum and End to the minimum, so with 0 to 100 Home gives 100. Home is
    // reported as a step up, End as a step down. Date and time values are not moved.
    if (Key == VK_HOME || Key == VK_END) {
        const bool home = Key == VK_HOME;
        if (GetSpinType() == sptNormal)
            SetValue(home ? GetMaxValue() : GetMinValue());
        else if (GetSpinType() == sptFloat)
            SetFloatValue(home ? GetMaxFloatValue() : GetMinFloatValue());
        if (g->OnSpinClick)
            g->OnSpinClick(g, g->GetCol(), g->GetRow(), GetValue(), home);
    }
    // Escape puts the cached cell text back and skips both the clamp and the validation below. It
    // then joins Enter at DoneInplaceEdit, which closes the edit.
    if (Key == VK_ESCAPE) {
        SetText(g->FCellCache);
        // The spin's own reading: a text that is no number falls back to
        // the range's start instead of raising in the key handler.
        if (GetSpinType() == sptNormal)
            SetValue(GetValue());
        else if (GetSpinType() == sptFloat)
            SetFloatValue(GetFloatValue());
    }
    // The order matters: the value is clamped, written to the cell and only then validated, so 150
    // typed in a 0 to 100 range is validated as 100. In both outcomes the text is read back from
    // the cell, which shows whatever validation left there.
    if (Key == VK_TAB || Key == VK_RETURN) {
        ClampToRange();
        g->SetCurrentCellText(GetText());
        if (!g->ValidateCell(GetText())) {
            SetText(g->GetCurrentCellText());
            SetSelStart(static_cast<int>(GetText().size()));
            SetSelLength(0);
            // A zeroed key and the early return keep the refused value from reaching the code
            // below that closes the editor and moves on.
            Key = 0;
            Invalidate();
            return;
        }
        SetText(g->GetCurrentCellText());
    }
    // With goTabs the grid does the walking: the editor is hidden and the grid focused before
    // TabKeyPressed runs, and Shift is passed on as its argument. Without goTabs, Tab ends the
    // edit through DoneInplaceEdit like Enter.
    if (Key == VK_TAB && g->GetOptions().Contains(goTabs)) {
        g->HideInplaceEdit();
        if (g->CanFocus())
            g->SetFocus();
        g->TabKeyPressed(Shift.Contains(ssShift));
        Key = 0;
        return;
    }
    if (Key == VK_RETURN || Key == VK_ESCAPE || Key == VK_TAB) {
        g->DoneInplaceEdit(Key, Shift);
        if (g->GetNavigation()->GetAdvanceOnEnter() && g->GetNavigation()->GetAdvanceAutoEdit())
            g->ShowInplaceEdit();
        Key = 0;
    }
    TAsgSpinEdit::KeyDown(Key, Shift);
}

void TGridSpin::Change()
{
    TAsgSpinEdit::Change();
    if (FGrid->OnEditChange)
        FGrid->OnEditChange(FGrid, FGrid->GetCol(), FGrid->GetRow(), GetText());
}

void TGridSpin::DoExit()
{
    // Clamping comes before hiding, so the grid closes an editor that already holds a value within
    // its range.
    ClampToRange();
    FGrid->HideInplaceEdit();
    TAsgSpinEdit::DoExit();
}

// --- combo ---------------------------------------------------------------------------------

TGridCombo::TGridCombo(TComponent* AOwner) : TAsgComboBox(AOwner), FGrid(EditorGrid(AOwner))
{
    WorkMode = true;
    SetButtonWidth(16);
}

bool TGridCombo::IsListOrDropped()
{
    return GetStyle() == csDropDownList || GetDroppedDown();
}

// Shows the cell's text in the combo. A pure list has no free text, so the item is looked up
// instead; a text not in the list gives index -1, which leaves no item selected.
void TGridCombo::TakeCellText()
{
    const String cell = FGrid->GetCurrentCellText();
    if (GetStyle() == csDropDownList)
        SetItemIndex(GetItems()->IndexOf(cell));
    else
        SetText(cell);
}

void TGridCombo::Dispatch(TMessage& Message)
{
    if (Message.Msg == CM_WANTSPECIALKEY) {
        if (Message.WParam == VK_RETURN || Message.WParam == VK_ESCAPE ||
            (Message.WParam == VK_TAB && FGrid->EditorWantsTab())) {
            Message.Result = 1;
            return;
        }
    }
    // A wheelmsg of 0 means there is no such message. Without that test, message number 0 would
    // count as a wheel turn. The wheel is consumed here and never reaches the base.
    if (Message.Msg == WM_MOUSEWHEEL || (FGrid->wheelmsg != 0 && Message.Msg == FGrid->wheelmsg)) {
        // The high word holds a signed distance, so the cast to short is needed: 0xFF88 must read
        // as -120, a step down, and not as 65416.
        WheelStep(static_cast<short>(HIWORD(Message.WParam)));
        Message.Result = 0;
        return;
    }
    // The base handles the focus first; the caret and selection are set afterwards so that its
    // handling can't overwrite them.
    if (Message.Msg == WM_SETFOCUS) {
        TAsgComboBox::Dispatch(Message);
        FocusCaret();
        return;
    }
    // A key picks an item in the platform's own handling, which reports it
    // to the grid as a selection change: the pick starts from the item
    // shown when the key came.
    if (Message.Msg == WM_KEYDOWN || Message.Msg == WM_SYSKEYDOWN || Message.Msg == WM_CHAR)
        NoteItem();
    TAsgComboBox::Dispatch(Message);
}

void TGridCombo::EditWndProc(TMessage& Message)
{
    // A paste types, whichever way it comes.
    if (Message.Msg == WM_PASTE)
        LookupTyping.PasteGoesIn(TPoint(FGrid->GetCol(), FGrid->GetRow()));
    TAsgComboBox::EditWndProc(Message);
}

// Answers true once for each change of item, because it notes the new item as it compares. Going
// from item 2 to 3 gives true, and asking again gives false until the index changes.
bool TGridCombo::ItemPicked()
{
    const int item = GetItemIndex();
    if (item == FNotedItem)
        return false;
    FNotedItem = item;
    return true;
}

void TGridCombo::FocusCaret()
{
    if (!FGrid->GetNavigation()->GetEditSelectAll() && GetStyle() != csDropDownList) {
        SetSelStart(static_cast<int>(GetText().size()));
        SetSelLength(1);
    }
    // The flag is cleared only when the caret was really placed at the pointer. A pure list has no
    // child edit window, so there the flag stays set.
    if (!FGrid->LButFlg || !HandleAllocated())
        return;
    // The text is typed in the combo's own edit window.
    if (const HWND edit = GetWindow(GetHandle(), GW_CHILD); edit && CaretToPointer(edit, GetWidth(), GetHeight()))
        FGrid->LButFlg = false;
}

// Steps one item per message, whatever the size of Delta, and stops at both ends. With nothing
// selected, a step down picks item 0, while a step up leaves index -1 and reports an empty text
// and a null object. The events fire even when the index did not move.
void TGridCombo::WheelStep(int Delta)
{
    TStrings* items = GetItems();
    // An empty list has no item to step to or to report.
    if (items->Count() == 0)
        return;
    int index = GetItemIndex();
    if (Delta < 0)
        index = std::min(index + 1, items->Count() - 1);
    else if (index > 0)
        --index;
    if (index >= 0)
        SetItemIndex(index);
    const String text = index >= 0 ? items->Get(index) : String();
    TObject* object = index >= 0 ? items->GetObject(index) : nullptr;
    TAdvStringGrid* g = FGrid;
    const int col = g->RealColIndex(g->GetCol());
    if (g->OnEditChange)
        g->OnEditChange(g, col, g->GetRow(), text);
    if (g->OnComboChange)
        g->OnComboChange(g, col, g->GetRow(), index, text);
    if (g->OnComboObjectChange)
        g->OnComboObjectChange(g, col, g->GetRow(), index, text, object);
}

void TGridCombo::KeyDown(Word& Key, TShiftState Shift)
{
    TAdvStringGrid* g = FGrid;
    TNavigation* nav = g->GetNavigation();
    // These keys are kept from the grid's OnKeyDown. For the others the handler runs first and may
    // change Key, so everything below works with the key it left.
    const bool passed = Key == VK_TAB || Key == VK_RETURN || Key == VK_ESCAPE || Key == VK_PRIOR ||
                        Key == VK_NEXT || Key == VK_UP || Key == VK_DOWN;
    if (!passed && g->OnKeyDown)
        g->OnKeyDown(g, Key, Shift);
    // Backspace and Delete switch completion off until another key goes down. Otherwise DoChange
    // would put the deleted ending straight back.
    WorkMode = Key != VK_BACK && Key != VK_DELETE;
    // LookupTyping follows one keystroke through the handlers: down here, the character in
    // KeyPress, the new text in Change. KeyUp then asks it whether DoChange should run.
    LookupTyping.KeyWentDown();

    const bool listMode = IsListOrDropped();
    // A pure list or an open list keeps Up, Down, Page Up and Page Down for moving among its
    // items. A closed edit combo gives them to the grid but keeps Left and Right for its caret.
    bool handled = listMode ? (Key == VK_TAB || Key == VK_RETURN || Key == VK_ESCAPE || Key == VK_LEFT ||
                               Key == VK_RIGHT)
                            : (Key == VK_TAB || Key == VK_RETURN || Key == VK_ESCAPE || Key == VK_PRIOR ||
                               Key == VK_NEXT || Key == VK_END || Key == VK_UP || Key == VK_DOWN);
    // Alt+Down is the platform's key for opening the list, so it must go to the base.
    if (Key == VK_DOWN && Shift.Contains(ssAlt))
        handled = false;

    if ((Key == VK_UP || Key == VK_DOWN) && !Shift.Contains(ssAlt) && !nav->GetComboGetUpDown() &&
        !GetDroppedDown()) {
        // The value goes into the cell and the cursor moves as on the grid.
        g->HideInplaceEdit();
        // AlwaysEdit is off only while the grid takes the focus. It is put back before the grid
        // handles the arrow, so the move itself runs under the real setting.
        const bool alwaysEdit = nav->GetAlwaysEdit();
        nav->SetAlwaysEdit(false);
        if (g->CanFocus())
            g->SetFocus();
        nav->SetAlwaysEdit(alwaysEdit);
        Word key = Key;
        g->KeyDown(key, Shift);
        Key = 0;
        return;
    }
    if (!handled) {
        TAsgComboBox::KeyDown(Key, Shift);
        // The paste is sent to the edit window as WM_PASTE, the message EditWndProc watches for to
        // tell LookupTyping. Key is zeroed because the chord has then been dealt with.
        if (IsPasteChord(Key, Shift) && EditHandle()) {
            SendMessageW(EditHandle(), WM_PASTE, 0, 0);
            Key = 0;
        }
        return;
    }
    // Escape restores the cell's text before the editor is hidden, so the abandoned input is gone
    // by then. The index is set only if the cell's text is in the list.
    if (Key == VK_ESCAPE) {
        const String cell = g->GetCurrentCellText();
        const int index = GetItems()->IndexOf(cell);
        if (GetStyle() != csDropDownList)
            SetText(cell);
        if (index >= 0)
            SetItemIndex(index);
        g->HideInplaceEdit();
        if (g->CanFocus())
            g->SetFocus();
        Key = 0;
        return;
    }
    // Up and Down get this far only in a closed edit combo, with GetComboGetUpDown on or, for Up,
    // with Alt held. Page Up and Page Down skip this step and go on to DoneInplaceEdit.
    if (Key == VK_RETURN || Key == VK_UP || Key == VK_DOWN) {
        g->SetCurrentCellText(GetText());
        if (!g->ValidateCell(GetText())) {
            if (GetStyle() == csDropDownList)
                SetItemIndex(GetItems()->IndexOf(g->FNewCellText));
            else {
                SetText(g->FNewCellText);
                SelectAll();
            }
            Key = 0;
            return;
        }
        // The cell is read back because validation may have changed its text.
        TakeCellText();
    }
    if (Key == VK_TAB && g->EditorWantsTab()) {
        g->SetCurrentCellText(GetText());
        if (!g->ValidateCell(GetText())) {
            if (GetStyle() == csDropDownList)
                SetItemIndex(GetItems()->IndexOf(g->FNewCellText));
            else {
                SetText(g->FNewCellText);
                SetSelStart(static_cast<int>(GetText().size()));
                SetSelLength(0);
            }
            Invalidate();
            Key = 0;
            return;
        }
        TakeCellText();
        // True means the walk has dealt with the Tab. Otherwise the key goes on and ends the edit
        // as Enter does.
        if (g->EditorTabWalk(Shift)) {
            Key = 0;
            return;
        }
    }
    if (listMode) {
        TMouseActions* mouse = g->GetMouseActions();
        const bool directClose = mouse->GetDirectComboClose();
        // DirectComboClose is off just while the editor is hidden. The scope guard puts it back
        // even if hiding raises an exception.
        mouse->SetDirectComboClose(false);
        {
            const TScopeExit restore([mouse, directClose] { mouse->SetDirectComboClose(directClose); });
            g->HideInplaceEdit();
        }
        // The grid moves its cursor with its own copy of the key. Key is then zeroed, so
        // DoneInplaceEdit below doesn't get the same arrow a second time.
        if (Key == VK_LEFT || Key == VK_RIGHT) {
            Word key = Key;
            g->KeyDown(key, Shift);
        }
        if (Key == VK_PRIOR || Key == VK_NEXT || Key == VK_LEFT || Key == VK_RIGHT || Key == VK_UP ||
            Key == VK_DOWN)
            Key = 0;
    } else if (Key == VK_END) {
        // In a closed edit combo End belongs to the text, so the editor stays open and nothing is
        // written or validated.
        TAsgComboBox::KeyDown(Key, Shift);
        return;
    }
    g->DoneInplaceEdit(Key, Shift);
    Key = 0;
    // Posted rather than called, so the next editor opens after this key handler has returned.
    if (nav->GetAdvanceOnEnter() && nav->GetAdvanceAutoEdit() && g->HandleAllocated())
        PostOwnMessage(g->GetHandle(), TAdvStringGrid::GridEditShowMessage(), 0, 0);
    TAsgComboBox::KeyDown(Key, Shift);
}

void TGridCombo::KeyPress(wchar_t& Key)
{
    // The grid's handler sees the character first and may replace it; the checks below and
    // LookupTyping work with what it leaves.
    if (FGrid->OnKeyPress)
        FGrid->OnKeyPress(this, Key);
    if (Key == VK_ESCAPE)
        Key = 0;
    if (Key == VK_RETURN && OnReturnKey)
        OnReturnKey(this);
    if (Key == VK_RETURN || Key == VK_TAB)
        Key = 0;
    LookupTyping.CharGoesIn(Key, TPoint(FGrid->GetCol(), FGrid->GetRow()));
    TAsgComboBox::KeyPress(Key);
}

void TGridCombo::KeyUp(Word& Key, TShiftState Shift)
{
    TAdvStringGrid* g = FGrid;
    TNavigation* nav = g->GetNavigation();
    // Left and Right walk to the next cell only from the edges of the text with nothing selected:
    // in "abc", Left at caret 0 and Right at caret 3. The caret is read on key up, after the key
    // has had its effect.
    if (nav->GetCursorWalkEditor() && GetStyle() == csDropDown && GetSelLength() == 0 &&
        !Shift.Contains(ssShift)) {
        const int caret = GetSelStart();
        const bool left = Key == VK_LEFT && caret == 0;
        const bool right = Key == VK_RIGHT && caret == static_cast<int>(GetText().size());
        if (left || right) {
            Key = 0;
            const int col = g->GetCol();
            // A step right must clear the columns the cell is merged over. From column 3 with a
            // span of 1 the next is 5, and with a span of 0 it is 4.
            const int next = left ? col - 1 : col + g->CellSpan(g->RealColIndex(col), g->GetRow()).x + 1;
            const bool inRange = left ? col > g->GetFixedCols()
                                      : col < g->GetColCount() - g->GetFixedRightCols() - 1;
            if (inRange && g->IsControlCell(g->RealColIndex(next), g->GetRow())) {
                g->SetCurrentCellText(GetText());
                // A refused value keeps the editor open in the same cell.
                if (g->ValidateCell(GetText())) {
                    g->HideInplaceEdit();
                    g->SetCol(next);
                }
            } else {
                if (g->CanFocus())
                    g->SetFocus();
                const TAdvanceDirection direction = nav->GetAdvanceDirection();
                // The step has to run along the row, so a top-to-bottom direction is replaced for
                // its duration. The guard restores it at the end of this block, after ShowEditor.
                if (left || direction == adTopBottom || direction == adTopBottomInCol)
                    nav->SetAdvanceDirection(adLeftRight);
                const TScopeExit restore([nav, direction] { nav->SetAdvanceDirection(direction); });
                g->AdvanceEditCell(g->GetCol(), g->GetRow(), true, false, right, true, true);
                if (nav->GetCursorWalkAlwaysEdit())
                    g->ShowEditor();
            }
        }
    }
    if (Key != VK_RETURN)
        TAsgComboBox::KeyUp(Key, Shift);
    // Completion runs on key up, when the typed character is already in the text and the caret
    // stands behind it.
    if (LookupTyping.KeyTyped(TPoint(g->GetCol(), g->GetRow())))
        DoChange();
}

// Completes the text before the caret from the first item that starts with it, the combo's own
// items before the grid's lookup items. Typing "be" with "Berlin" in the list gives "berlin" with
// "rlin" selected, so the next character typed replaces the proposed ending.
void TGridCombo::DoChange()
{
    if (!WorkMode || !FGrid->GetLookup() || GetStyle() == csDropDownList)
        return;
    const bool caseSensitive = FGrid->GetLookupCaseSensitive();
    const String text = GetText();
    const int caret = std::clamp(GetSelStart(), 0, static_cast<int>(text.size()));
    const String typed = text.substr(0, caret);
    const String prefix = UpperUnless(typed, caseSensitive);
    if (prefix.empty())
        return;
    const auto complete = [&](TStrings* list, bool select) {
        for (int i = 0; i < list->Count(); ++i) {
            const String item = list->Get(i);
            if (!StartsWith(UpperUnless(item, caseSensitive), prefix))
                continue;
            // The typed part keeps its own case and only the rest comes from the item.
            const String completed = typed + item.substr(typed.size(), 255);
            if (select)
                SetItemIndex(i);
            // Set after the item is selected, since selecting puts the item's own spelling in the
            // edit.
            SetText(completed);
            SetSelStart(static_cast<int>(typed.size()));
            SetSelLength(static_cast<int>(completed.size() - typed.size()));
            return true;
        }
        return false;
    };
    // The lookup items are a separate list, so their index means nothing in the combo and no item
    // is selected for them.
    if (!complete(GetItems(), true))
        complete(FGrid->GetLookupItems(), false);
}

void TGridCombo::Change()
{
    TAsgComboBox::Change();
    LookupTyping.TextChanged();
    if (FGrid->OnEditChange)
        FGrid->OnEditChange(FGrid, FGrid->GetCol(), FGrid->GetRow(), GetText());
}

void TGridCombo::DoExit()
{
    const String text = GetText();
    // With lookup history on, a new text joins the list as the combo is left, so it can be picked
    // or completed next time. Empty texts and those already listed are not added.
    if (FGrid->GetLookupHistory() && !text.empty() && GetItems()->IndexOf(text) < 0)
        GetItems()->Add(text);
    FGrid->HideInplaceEdit();
    TAsgComboBox::DoExit();
}

// Widens the open list to fit its longest item, never below the combo's own width. At width 100
// without a scroll bar, a text of 96 pixels gives 104; with one, a text of 76 gives 101. The
// scroll bar counts once there are more items than the list shows at a time.
void TGridCombo::SizeDropDownWidth()
{
    if (!HandleAllocated())
        return;
    int width = GetWidth();
    TStrings* items = GetItems();
    const bool scrollBar = items->Count() > GetDropDownCount();
    TCanvas* canvas = FGrid->GetCanvas();
    for (int i = 0; i < items->Count(); ++i) {
        const int w = canvas->TextWidth(items->Get(i));
        if (scrollBar) {
            if (w > width - 25)
                width = w + 25;
        } else if (w > width - 5) {
            width = w + 8;
        }
    }
    Perform(CB_SETDROPPEDWIDTH, static_cast<WPARAM>(width), 0);
}
