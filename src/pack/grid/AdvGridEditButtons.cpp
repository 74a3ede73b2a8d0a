// The grid's edit-with-button, unit, check-box and push-button editors.
// Like the other editor controls they hand Enter, Tab and the keys that
// leave the cell back to the grid, which validates and stores the value.
#include "AdvGrid.h"
#include "AdvGridEditors.h"
#include "AdvUtil.h"
#include "Clipbrd.h"
#include <algorithm>

namespace {

// GetKeyState sets the high bit while a key is down, which makes its SHORT result negative; the
// toggle state sits in the low bit and does not affect the test.
bool KeyHeld(int vk)
{
    return GetKeyState(vk) < 0;
}

// Left and Right are not here because they move the caret inside an edit; End is not either,
// though the drop-downs' HandlesKey has it.
bool LeavingKey(Word Key)
{
    return Key == VK_TAB || Key == VK_RETURN || Key == VK_ESCAPE || Key == VK_PRIOR || Key == VK_NEXT ||
           Key == VK_UP || Key == VK_DOWN;
}

// Used by the check box and the push button, which have no caret, so there Left and Right leave
// the cell too.
bool IsArrow(Word Key)
{
    return Key == VK_LEFT || Key == VK_RIGHT || Key == VK_UP || Key == VK_DOWN;
}

// The caret and selection of an edit window.
struct TEditSel {
    int start = 0;
    int end = 0;
};

// EM_GETSEL writes both offsets through the pointers, since its packed return value holds just 16
// bits for each. Equal offsets mean a bare caret.
TEditSel EditSelection(TWinControl* Edit)
{
    DWORD s = 0, e = 0;
    Edit->Perform(EM_GETSEL, reinterpret_cast<WPARAM>(&s), reinterpret_cast<LPARAM>(&e));
    return {static_cast<int>(s), static_cast<int>(e)};
}

// The numeric filters shared by the edit-button and unit editors; false
// drops the character (a refused "-" or digit beeps, separators do not).
bool NumericCharPasses(TEditorType Kind, wchar_t Ch, TWinControl* Edit)
{
    const bool numeric = Kind == edNumericEditBtn || Kind == edNumericUnitEditBtn;
    const bool floating = Kind == edFloatEditBtn || Kind == edFloatUnitEditBtn;
    if (!numeric && !floating)
        return true;
    const String text = Edit->GetText();
    const TEditSel sel = EditSelection(Edit);
    // The start is clamped because substr throws past the end of the text. In "12.5" with offsets
    // 2 and 3 the selected part is ".".
    const String selected = text.substr(std::min<size_t>(sel.start, text.size()),
                                        std::max(0, sel.end - sel.start));
    if (numeric) {
        if (Ch == VK_BACK || Ch == VK_TAB || Ch == VK_RETURN || Ch == VK_ESCAPE || (Ch >= L'0' && Ch <= L'9'))
            return true;
        // A minus goes in at the very start, and while the text has none yet.
        if (Ch == L'-' && text.find(L'-') == String::npos && sel.start == 0)
            return true;
        MessageBeep(0);
        return false;
    }
    // Characters that are no numeric input pass while Ctrl is held, so that the control characters
    // of shortcuts still reach the edit.
    if (!IsNumericEditKey(Ch))
        return KeyHeld(VK_CONTROL);
    // A second decimal separator is dropped unless the selection it will overwrite holds the
    // first: with "." as separator, "1.5" with ".5" selected accepts a new ".".
    if (Ch == FormatSettings.DecimalSeparator && text.find(Ch) != String::npos && selected.find(Ch) == String::npos)
        return false;
    if (Ch == FormatSettings.ThousandSeparator && Ch != FormatSettings.DecimalSeparator)
        return false;
    // The selection counts here as well: "-5" selected as a whole accepts "-", since the old minus
    // is about to be replaced, while a caret behind the 5 refuses it.
    if (Ch == L'-' && (sel.start != 0 || text.find(L'-') != String::npos) && selected.find(L'-') == String::npos) {
        MessageBeep(0);
        return false;
    }
    return true;
}

} // namespace

// --- edit with button ----------------------------------------------------------------------

TGridEditBtn::TGridEditBtn(TComponent* AOwner) : TAsgEditBtn(AOwner), FGrid(EditorGrid(AOwner))
{
    OnClickBtn = [this](TObject* Sender) { ButtonClicked(Sender); };
    WorkMode = true;
}

// The text in the edit goes to DoEllipsClick, and whatever that leaves in value replaces it. As
// value starts empty, a call that sets nothing empties the edit.
void TGridEditBtn::ButtonClicked(TObject*)
{
    String value;
    FGrid->DoEllipsClick(GetText(), value);
    SetText(value);
    SelectAll();
    Invalidate();
    if (FStopEditAfterClick) {
        FGrid->HideInplaceEdit();
        if (FGrid->CanFocus())
            FGrid->SetFocus();
    }
}

// Dispatch asks this for each WM_CHAR except Enter and Tab. The kind is read from the grid at that
// moment, so a changed EditControl changes the filter at once.
bool TGridEditBtn::CharPasses(wchar_t Ch)
{
    const TEditorType kind = FGrid->EditControl;
    if (kind == edEditBtn || kind == edMaskEditBtn)
        return true;
    return NumericCharPasses(kind, Ch, this);
}

void TGridEditBtn::Dispatch(TMessage& Message)
{
    switch (Message.Msg) {
    case CM_WANTSPECIALKEY:
        // The base answers first and the result is then raised to 1. In the other order the base
        // could overwrite the claim, and the form would take the key before KeyDown saw it.
        TAsgEditBtn::Dispatch(Message);
        if (Message.WParam == VK_RETURN || Message.WParam == VK_ESCAPE ||
            (Message.WParam == VK_TAB && FGrid->EditorWantsTab()))
            Message.Result = 1;
        return;
    case WM_CHAR: {
        const auto ch = static_cast<wchar_t>(Message.WParam);
        // KeyDown has already acted on Enter and Tab, so their characters stop here and do not
        // reach the base class.
        if (ch == VK_RETURN || ch == VK_TAB) {
            Message.Result = 1;
            return;
        }
        if (!CharPasses(ch))
            return;
        break;
    }
    case WM_PASTE:
        // The edit's own paste is not run: Paste replaces it, so that the grid's clipboard events
        // can change or refuse the text.
        Paste();
        return;
    case WM_LBUTTONDBLCLK:
        TAsgEditBtn::Dispatch(Message);
        // This event takes the row before the column, the reverse of OnEditChange and the
        // clipboard event.
        if (FGrid->OnDblClickCell)
            FGrid->OnDblClickCell(FGrid, FGrid->GetRow(), FGrid->GetCol());
        return;
    case WM_SETFOCUS:
        TAsgEditBtn::Dispatch(Message);
        // Done after the base has handled the focus, so that a selection made there does not
        // outlast it. The caret ends up behind the last character.
        if (!FGrid->GetNavigation()->GetEditSelectAll()) {
            SetSelStart(static_cast<int>(GetText().size()));
            SetSelLength(1);
        }
        return;
    default:
        break;
    }
    TAsgEditBtn::Dispatch(Message);
}

void TGridEditBtn::Paste()
{
    String value;
    // The answer starts as whether the clipboard gave any text. Each handler can then change it,
    // and the second one is asked only if the paste is still allowed.
    bool allow = Clipboard()->TryGetAsText(value);
    if (FGrid->OnClipboardPaste)
        FGrid->OnClipboardPaste(this, allow);
    if (allow && FGrid->OnClipboardBeforePasteCell)
        FGrid->OnClipboardBeforePasteCell(this, FGrid->GetCol(), FGrid->GetRow(), value, allow);
    if (!allow)
        return;
    // A line break that ends the text and is its only one is the copy's
    // end, not part of the value.
    const size_t firstBreak = value.find(L"\r\n");
    // "abc\r\n" has its first break at 3 and 3 + 2 is its size, so "abc" remains; "a\r\nb\r\n"
    // keeps both breaks, as the first one is not at the end.
    if (firstBreak != String::npos && firstBreak + 2 == value.size())
        value.erase(firstBreak);
    const String text = GetText();
    const TEditSel sel = EditSelection(this);
    const int start = std::min<int>(sel.start, static_cast<int>(text.size()));
    const int end = std::clamp(sel.end, start, static_cast<int>(text.size()));
    const bool replaced = end > start;
    // The text is spliced by hand: "hello" with 1 to 3 selected and "XY" pasted gives "h" + "XY" +
    // "lo". The clamps above keep both substr calls in range.
    const String pasted = text.substr(0, start) + value + text.substr(end);
    // Told before SetText, which can bring on Change and with it LookupTyping.TextChanged.
    LookupTyping.PasteGoesIn(TPoint(FGrid->GetCol(), FGrid->GetRow()));
    SetText(pasted);
    FGrid->SetCurrentCellEditText(pasted);
    // Text pasted over a selection stays selected; text pasted at a bare caret leaves the caret
    // behind it.
    if (replaced) {
        SetSelStart(start);
        SetSelLength(static_cast<int>(value.size()));
    } else {
        SetSelStart(start + static_cast<int>(value.size()));
        SetSelLength(0);
    }
}

void TGridEditBtn::KeyPress(wchar_t& Key)
{
    if (FGrid->OnKeyPress)
        FGrid->OnKeyPress(FGrid, Key);
    if (Key == VK_TAB)
        return;
    // The grid's handler has run by now, so the character recorded is the one it left in Key, not
    // necessarily the one typed.
    LookupTyping.CharGoesIn(Key, TPoint(FGrid->GetCol(), FGrid->GetRow()));
    TAsgEditBtn::KeyPress(Key);
}

// Keys that stay in the edit go to the base class. Keys that leave it run through commit, tab walk
// and DoneInplaceEdit in that order, and a refused value stops the sequence with the editor still
// open.
void TGridEditBtn::KeyDown(Word& Key, TShiftState Shift)
{
    TAdvStringGrid* g = FGrid;
    if (!LeavingKey(Key) && g->OnKeyDown)
        g->OnKeyDown(g, Key, Shift);
    // Backspace and Delete switch completion off; otherwise DoChange would put back the very
    // letters being erased.
    WorkMode = Key != VK_BACK && Key != VK_DELETE;
    LookupTyping.KeyWentDown();
    // KeyUp needs the caret from before the key acted. In "abc" with the caret at 1, Left ends at
    // 0, but the 1 kept here shows that it should not leave the cell yet.
    FSelKeyDown = GetSelStart();
    if (Shift.Contains(ssCtrl) || !LeavingKey(Key)) {
        TAsgEditBtn::KeyDown(Key, Shift);
        if (IsPasteChord(Key, Shift)) {
            // The message comes back through Dispatch to Paste, so the keyboard chord meets the
            // same events as a paste from a menu.
            Perform(WM_PASTE, 0, 0);
            Key = 0;
        }
        return;
    }
    if (OnKeyDown)
        OnKeyDown(this, Key, Shift);
    // Validation may change the grid's EditControl. If the value is refused the edit goes on, and
    // CharPasses must still filter by the kind it began with.
    const TEditorType kindAtKey = g->EditControl;
    if (Key == VK_TAB || Key == VK_RETURN || Key == VK_UP || Key == VK_DOWN) {
        g->SetCurrentCellText(GetText());
        const bool ok = g->ValidateCell(GetText());
        // Taken over whether or not the value passed, because validation may have put another text
        // there; the Tab step below commits what the edit shows now.
        SetText(g->FNewCellText);
        if (!ok) {
            SelectAll();
            Invalidate();
            Key = 0;
            g->EditControl = kindAtKey;
            return;
        }
    }
    if (Key == VK_TAB && g->EditorWantsTab()) {
        g->SetCurrentCellText(GetText());
        if (!g->ValidateCell(GetText())) {
            SetText(g->FNewCellText);
            SetSelStart(static_cast<int>(GetText().size()));
            Invalidate();
            Key = 0;
            return;
        }
        // True means the walk dealt with the key. On false, Tab goes on to DoneInplaceEdit like
        // the other leaving keys.
        if (g->EditorTabWalk(Shift)) {
            Key = 0;
            return;
        }
    }
    // The starting text goes back into the edit before DoneInplaceEdit, so that ending the edit
    // does not meet the abandoned one.
    if (Key == VK_ESCAPE)
        SetText(g->FCellCache);
    g->DoneInplaceEdit(Key, Shift);
    if (g->GetNavigation()->GetAdvanceOnEnter() && g->GetNavigation()->GetAdvanceAutoEdit())
        g->ShowInplaceEdit();
    Key = 0;
}

// Lets Left and Right walk out of the cell at the ends of the text, then runs the lookup
// completion, which has to wait for the release because only then is the typed character in the
// text.
void TGridEditBtn::KeyUp(Word& Key, TShiftState Shift)
{
    TAdvStringGrid* g = FGrid;
    TNavigation* nav = g->GetNavigation();
    if (g->OnKeyUp)
        g->OnKeyUp(g, Key, Shift);
    if (nav->GetCursorWalkEditor() && GetSelLength() == 0 && !Shift.Contains(ssShift)) {
        const int col = g->GetCol();
        const bool right = Key == VK_RIGHT && GetSelStart() == static_cast<int>(GetText().size());
        const bool left = Key == VK_LEFT && FSelKeyDown == 0;
        if (right || left) {
            Key = 0;
            // Going right skips the columns the cell spans: from column 2 with a span x of 1 the
            // next is 2 + 1 + 1 = 4.
            const int next = right ? col + g->CellSpan(g->RealColIndex(col), g->GetRow()).x + 1 : col - 1;
            // With 10 columns, one of them fixed on the right, Right passes up to column 7, since
            // 8 is the last one before the fixed column.
            const bool inRange = right ? col < g->GetColCount() - g->GetFixedRightCols() - 1 : col > g->GetFixedCols();
            if (inRange && g->IsControlCell(g->RealColIndex(next), g->GetRow())) {
                g->SetCurrentCellText(GetText());
                if (g->ValidateCell(GetText())) {
                    // A neighbour with its own control is entered by setting the column directly;
                    // the editor is hidden first, and a refused value leaves both where they are.
                    g->HideInplaceEdit();
                    g->SetCol(next);
                }
            } else {
                bool go = true;
                if (right) {
                    g->SetCurrentCellText(GetText());
                    go = g->ValidateCell(GetText());
                }
                if (go) {
                    if (g->CanFocus())
                        g->SetFocus();
                    // AdvanceEditCell follows the navigation's direction, so a vertical setting is
                    // swapped for left-right during the call. The inner block ends before
                    // ShowEditor, which therefore runs with the user's setting restored.
                    const TAdvanceDirection direction = nav->GetAdvanceDirection();
                    if (direction == adTopBottom || direction == adTopBottomInCol)
                        nav->SetAdvanceDirection(adLeftRight);
                    {
                        const TScopeExit restore([nav, direction] { nav->SetAdvanceDirection(direction); });
                        g->AdvanceEditCell(g->GetCol(), g->GetRow(), true, false, right, true, true);
                    }
                    if (nav->GetCursorWalkAlwaysEdit())
                        g->ShowEditor();
                }
            }
        }
    }
    if (Key != VK_RETURN)
        TAsgEditBtn::KeyUp(Key, Shift);
    if (LookupTyping.KeyTyped(TPoint(g->GetCol(), g->GetRow())))
        DoChange();
}

// Completes the typed text from the lookup list. A selection stops it, as does WorkMode after
// Backspace or Delete.
void TGridEditBtn::DoChange()
{
    if (!WorkMode || GetSelLength() != 0 || !FGrid->GetLookup() || FGrid->GetLookupItems()->Count() == 0)
        return;
    const bool caseSensitive = FGrid->GetLookupCaseSensitive();
    const String text = GetText();
    // Just the part before the caret counts as typed; whatever follows is dropped when a
    // completion goes in.
    const String typed = text.substr(0, std::clamp(GetSelStart(), 0, static_cast<int>(text.size())));
    const String prefix = caseSensitive ? typed : AnsiUpperCase(typed);
    if (prefix.empty())
        return;
    TStrings* items = FGrid->GetLookupItems();
    for (int i = 0; i < items->Count(); ++i) {
        const String item = items->Get(i);
        const String cmp = caseSensitive ? item : AnsiUpperCase(item);
        if (cmp.compare(0, prefix.size(), prefix) != 0 || cmp.size() < prefix.size())
            continue;
        // Typed "lo" with the item "London" gives "london": the user's own letters stay and "ndon"
        // is added. Those four are selected, so the next character typed replaces them. The first
        // match in list order wins.
        const String completed = typed + item.substr(typed.size(), 255);
        SetText(completed);
        SetSelStart(static_cast<int>(typed.size()));
        SetSelLength(static_cast<int>(completed.size() - typed.size()));
        return;
    }
}

void TGridEditBtn::Change()
{
    TAsgEditBtn::Change();
    LookupTyping.TextChanged();
    if (FGrid->OnEditChange)
        FGrid->OnEditChange(FGrid, FGrid->GetCol(), FGrid->GetRow(), GetText());
}

// Losing the focus by whatever route, such as a click elsewhere, also closes the grid's edit
// before the base handles the exit.
void TGridEditBtn::DoExit()
{
    FGrid->HideInplaceEdit();
    TAsgEditBtn::DoExit();
}

// --- unit edit -----------------------------------------------------------------------------

TGridUnitEditBtn::TGridUnitEditBtn(TComponent* AOwner) : TAsgUnitEditBtn(AOwner), FGrid(EditorGrid(AOwner))
{
    OnClickBtn = [this](TObject* Sender) { ButtonClicked(Sender); };
}

// Unlike in TGridEditBtn, the edit stays open after the click.
void TGridUnitEditBtn::ButtonClicked(TObject*)
{
    String value;
    FGrid->DoEllipsClick(GetText(), value);
    SetText(value);
    SelectAll();
    Invalidate();
}

void TGridUnitEditBtn::Dispatch(TMessage& Message)
{
    switch (Message.Msg) {
    case CM_WANTSPECIALKEY:
        TAsgUnitEditBtn::Dispatch(Message);
        if (Message.WParam == VK_RETURN || Message.WParam == VK_ESCAPE ||
            (Message.WParam == VK_TAB && FGrid->GetOptions().Contains(goTabs)))
            Message.Result = 1;
        return;
    case WM_CHAR: {
        const auto ch = static_cast<wchar_t>(Message.WParam);
        if (ch == VK_RETURN) {
            Message.Result = 0;
            return;
        }
        if (!NumericCharPasses(FGrid->EditControl, ch, this))
            return;
        break;
    }
    default:
        break;
    }
    TAsgUnitEditBtn::Dispatch(Message);
}

// Works with the number and its unit joined for the cell and split for the display, so each store
// goes through GetTextAndUnit.
void TGridUnitEditBtn::KeyDown(Word& Key, TShiftState Shift)
{
    if (!LeavingKey(Key)) {
        TAsgUnitEditBtn::KeyDown(Key, Shift);
        return;
    }
    TAdvStringGrid* g = FGrid;
    if (Key == VK_TAB || Key == VK_RETURN || Key == VK_UP || Key == VK_DOWN) {
        g->SetCurrentCellText(GetTextAndUnit());
        const bool ok = g->ValidateCell(GetTextAndUnit());
        // The stored text carries its unit: split it again rather than
        // showing the unit in the edit, where the next commit would add it twice.
        SetTextAndUnit(g->GetCurrentCellText());
        if (!ok)
            return;
    }
    if (Key == VK_RETURN && g->GetNavigation()->GetAdvanceOnEnter()) {
        // The editor goes and the grid has the focus before the advance, which starts from the
        // grid's current cell. The return skips DoneInplaceEdit, so the key is not acted on twice.
        g->HideInplaceEdit();
        if (g->CanFocus())
            g->SetFocus();
        Key = 0;
        g->AdvanceEditCell(g->GetCol(), g->GetRow(), true, false, true, true, false);
        return;
    }
    if (Key == VK_TAB && g->GetOptions().Contains(goTabs)) {
        g->HideInplaceEdit();
        if (g->CanFocus())
            g->SetFocus();
        g->TabKeyPressed(Shift.Contains(ssShift));
        Key = 0;
        return;
    }
    if (Key == VK_ESCAPE) {
        // The stored text goes into the edit with its unit included, so the separate unit is
        // emptied first; otherwise the joined text would hold it twice.
        SetUnitID(String());
        SetText(g->GetCurrentCellText());
    }
    g->DoneInplaceEdit(Key, Shift);
    Key = 0;
}

void TGridUnitEditBtn::DoExit()
{
    FGrid->HideInplaceEdit();
    TAsgUnitEditBtn::DoExit();
}

// --- check box -----------------------------------------------------------------------------

TGridCheckBox::TGridCheckBox(TComponent* AOwner) : TCheckBox(AOwner), FGrid(EditorGrid(AOwner)) {}

void TGridCheckBox::Dispatch(TMessage& Message)
{
    switch (Message.Msg) {
    case CM_WANTSPECIALKEY:
        // The arrows and Enter end the edit here rather than walk the dialog.
        if (IsArrow(static_cast<Word>(Message.WParam)) || Message.WParam == VK_RETURN) {
            Message.Result = 1;
            return;
        }
        break;
    case CN_COMMAND:
        // The press and Space toggle already; the click the platform sends
        // after them would toggle a second time.
        if (HIWORD(Message.WParam) == BN_CLICKED)
            return;
        break;
    case WM_LBUTTONDOWN:
        // The state changes on the press, and the base still gets the message for its own handling
        // of the mouse.
        Toggle();
        break;
    default:
        break;
    }
    TCheckBox::Dispatch(Message);
}

// Space toggles and goes on to the base. The keys listed below end the edit, and Enter then also
// moves to the next cell.
void TGridCheckBox::KeyDown(Word& Key, TShiftState Shift)
{
    if (Key == VK_SPACE)
        Toggle();
    TAdvStringGrid* g = FGrid;
    if (Key == VK_RETURN || Key == VK_PRIOR || Key == VK_NEXT || Key == VK_END || IsArrow(Key)) {
        g->HideInplaceEdit();
        if (g->CanFocus())
            g->SetFocus();
        if (Key == VK_RETURN)
            g->AdvanceEditCell(g->GetCol(), g->GetRow(), true, false, true, true, false);
        if (Key == VK_UP || Key == VK_DOWN) {
            // The grid gets a copy, after the edit has closed, so that it moves the row itself;
            // Left and Right just end the edit.
            Word key = Key;
            g->KeyDown(key, Shift);
        }
        Key = 0;
        return;
    }
    TCheckBox::KeyDown(Key, Shift);
}

void TGridCheckBox::DoExit()
{
    FGrid->HideInplaceEdit();
    TCheckBox::DoExit();
}

// --- push button ---------------------------------------------------------------------------

TGridButton::TGridButton(TComponent* AOwner) : TButton(AOwner), FGrid(EditorGrid(AOwner)) {}

// The caption doubles as the cell's value: it is handed to DoEllipsClick, and the result becomes
// both the new caption and the cell text. Under a parent that is no grid nothing happens.
void TGridButton::TakeEllipsValue()
{
    auto* grid = dynamic_cast<TAdvStringGrid*>(GetParent());
    if (!grid)
        return;
    String value;
    grid->DoEllipsClick(GetCaption(), value);
    SetCaption(value);
    grid->SetCurrentCellText(value);
}

// Claims Escape and the arrows so that KeyDown receives them; Enter and Tab keep the button's
// usual handling.
void TGridButton::Dispatch(TMessage& Message)
{
    if (Message.Msg == CM_WANTSPECIALKEY && (Message.WParam == VK_ESCAPE || IsArrow(static_cast<Word>(Message.WParam)))) {
        Message.Result = 1;
        return;
    }
    TButton::Dispatch(Message);
}

void TGridButton::MouseUp(TMouseButton Button, TShiftState Shift, int X, int Y)
{
    if (Button == mbLeft)
        TakeEllipsValue();
    TButton::MouseUp(Button, Shift, X, Y);
}

// Releasing Space counts as a click; other keys end here without reaching the base.
void TGridButton::KeyUp(Word& Key, TShiftState)
{
    if (Key != VK_SPACE)
        return;
    TakeEllipsValue();
    Invalidate();
}

void TGridButton::KeyDown(Word& Key, TShiftState Shift)
{
    TAdvStringGrid* g = FGrid;
    // Clears EditMode before the grid takes the focus, so the grid no longer counts as editing
    // when it does.
    const auto leave = [this, g] {
        SetVisible(false);
        SetEnabled(false);
        g->EditMode = false;
        if (g->CanFocus())
            g->SetFocus();
    };
    if (IsArrow(Key)) {
        const Word key = Key;
        // SendMessageW returns after the grid has handled the press, so the grid acts on the arrow
        // before the button goes. The release follows after leave, completing the pair.
        if (g->HandleAllocated())
            SendMessageW(g->GetHandle(), WM_KEYDOWN, key, 0);
        leave();
        if (g->HandleAllocated())
            SendMessageW(g->GetHandle(), WM_KEYUP, key, 0);
        Key = 0;
        return;
    }
    if (Key == VK_ESCAPE) {
        // The grid taking the focus re-reads the current cell into the
        // cache: keep the text the edit started from.
        const String cache = g->FCellCache;
        leave();
        // Put back after leave, which is the step that overwrites it, and before RestoreCellCache,
        // which needs it.
        g->FCellCache = cache;
        g->RestoreCellCache();
        if (g->HandleAllocated())
            SendMessageW(g->GetHandle(), WM_KEYDOWN, VK_ESCAPE, 0);
        Key = 0;
        return;
    }
    TButton::KeyDown(Key, Shift);
}

void TGridButton::DoExit()
{
    FGrid->HideInplaceEdit();
    TButton::DoExit();
}
