// The grid's text editor. Every key goes through WM_KEYDOWN here first:
// Escape gives back the text the cell had when it became current, Enter,
// Tab and the cursor keys that leave the cell validate before anything
// moves, and a refused validation keeps the editor open with the text the
// validation left. Characters and pastes pass one rule per editor kind;
// losing the focus to another window validates as Enter does.
#include "AdvGridEditing.h"
#include "AdvGrid.h"
#include "AdvUtil.h"
#include "OwnMessages.h"
#include "Clipbrd.h"
#include <algorithm>

namespace {

// Holds a flag up for a scope.
struct TFlagRaise {
    // The flag must outlive the scope. It ends as false whatever it was before, so raises of one
    // flag do not nest.
    bool& flag;
    explicit TFlagRaise(bool& f) : flag(f) { flag = true; }
    ~TFlagRaise() { flag = false; }
    TFlagRaise(const TFlagRaise&) = delete;
    TFlagRaise& operator=(const TFlagRaise&) = delete;
};

bool KeyHeld(int vk)
{
    // The high bit of the key state means down, which makes the short negative. The state belongs
    // to the message being handled, not to the moment of the call.
    return GetKeyState(vk) < 0;
}

// The characters edValidChars admits: ValidChars, or ValidCharSet when it is empty.
const String& ValidSet(TAdvStringGrid* Grid)
{
    return Grid->GetValidChars().empty() ? Grid->GetValidCharSet() : Grid->GetValidChars();
}

} // namespace

TAdvInplaceEdit::TAdvInplaceEdit(TComponent* AOwner) : TInplaceEdit(AOwner)
{
    // Any other owner leaves this null; the overrides that test FGrid then fall back to the base
    // class.
    FGrid = dynamic_cast<TAdvStringGrid*>(AOwner);
    FAltBack = false;
}

TAdvStringGrid* TAdvInplaceEdit::AdvGrid() const
{
    return FGrid;
}

// Despite the name, this flag puts ES_RIGHT into the window style, which aligns the text to the
// right. CreateParams reads it, so a change needs a new window.
void TAdvInplaceEdit::SetVAlign(bool Value)
{
    if (FValign == Value)
        return;
    FValign = Value;
    RecreateWnd();
}

// With a grid, CreateParams overwrites this value with the grid's own word wrap setting.
void TAdvInplaceEdit::SetWordWrap(bool Value)
{
    if (FWordWrap == Value)
        return;
    FWordWrap = Value;
    RecreateWnd();
}

// Gives the start of the selection, which is the caret only when nothing is selected: with
// characters 2 to 5 selected it returns 2.
int TAdvInplaceEdit::CaretPos()
{
    DWORD start = 0, end = 0;
    Perform(EM_GETSEL, reinterpret_cast<WPARAM>(&start), reinterpret_cast<LPARAM>(&end));
    return static_cast<int>(start);
}

// Lines count from 0, so the last one is LineCount() - 1; an index of -1 asks for the line holding
// the caret or the selection's start.
int TAdvInplaceEdit::CaretLine()
{
    return static_cast<int>(Perform(EM_LINEFROMCHAR, static_cast<WPARAM>(-1), 0));
}

int TAdvInplaceEdit::LineCount()
{
    return static_cast<int>(Perform(EM_GETLINECOUNT, 0, 0));
}

// --- window ---------------------------------------------------------------------------------

void TAdvInplaceEdit::CreateParams(TCreateParams& Params)
{
    TInplaceEdit::CreateParams(Params);
    if (FGrid)
        FWordWrap = FGrid->GetWordWrap();
    if (FValign)
        Params.Style |= ES_RIGHT;
    if (FGrid && FGrid->EditControl == edPassword) {
        Params.Style |= ES_PASSWORD;
        // The password style works only in a single-line edit control.
        Params.Style &= ~ES_MULTILINE;
    }
    // A multi-line edit wraps its text only when it may not scroll sideways.
    if (FWordWrap)
        Params.Style &= ~ES_AUTOHSCROLL;
    Params.Style |= ES_WANTRETURN;
    GotKey = false;
    Workmode = true;
}

void TAdvInplaceEdit::CreateWnd()
{
    TInplaceEdit::CreateWnd();
    if (!FGrid)
        return;
    if (FGrid->EditControl == edPassword) {
        const wchar_t ch = FGrid->GetPasswordChar() ? FGrid->GetPasswordChar() : L'*';
        Perform(EM_SETPASSWORDCHAR, ch, 0);
    }
    // Zero or less means no limit wherever this is tested.
    FLengthLimit = FGrid->GetMaxEditLength();
}

// Takes the colour and font the cell is painted with. The grid's canvas brush and font serve as
// the output of GetVisualProperties, so both are overwritten here.
void TAdvInplaceEdit::LoadAppearance()
{
    if (!FGrid)
        return;
    const int col = FGrid->GetCol();
    const int row = FGrid->GetRow();
    TGridDrawState state;
    TColor colorTo = clNone, mirror = clNone, mirrorTo = clNone;
    TAlignment ha = taLeftJustify;
    TVAlignment va = vtaTop;
    bool ww = false;
    TCellGradientDirection gd = GradientVertical;
    TCanvas* canvas = FGrid->GetCanvas();
    FGrid->GetVisualProperties(col, row, state, false, false, true, canvas->GetBrush(), colorTo, mirror, mirrorTo,
                               canvas->GetFont(), ha, va, ww, gd);
    // The text keeps the size the cell paints it at.
    FGrid->ZoomFont(canvas->GetFont());
    SetColor(canvas->GetBrush()->GetColor());
    GetFont()->Assign(canvas->GetFont());
    // Remembers which cell the editor stands for; WMKillFocus works from this pair, not from the
    // grid's current cell.
    FColE = col;
    FRowE = row;
}

// Brings window style, text and appearance in line with the grid's current cell, then posts a
// message so that WndProc applies the properties once more after the editor has been shown.
void TAdvInplaceEdit::UpdateContents()
{
    if (!FGrid) {
        TInplaceEdit::UpdateContents();
        return;
    }
    // Styles that only a new window takes: right alignment and the password kind.
    const int col = FGrid->GetCol();
    const int row = FGrid->GetRow();
    TAlignment ha = taLeftJustify;
    TVAlignment va = vtaTop;
    FGrid->DoGetAlignment(col, row, ha, va);
    FValign = ha == taRightJustify;
    // A window not yet created picks the styles up in CreateParams; an existing one is rebuilt
    // only when one of the two differs.
    if (HandleAllocated()) {
        const LONG style = GetWindowLongW(GetHandle(), GWL_STYLE);
        const bool isPassword = (style & ES_PASSWORD) != 0;
        const bool isRight = (style & ES_RIGHT) != 0;
        if (isPassword != (FGrid->EditControl == edPassword) || isRight != FValign)
            RecreateWnd();
    }
    {
        // Loading the text is no edit by the user, so OnEditChange stays silent. The earlier value
        // is put back because the flag may already have been up.
        const bool noChange = FGrid->FNoEditChange;
        FGrid->FNoEditChange = true;
        const TScopeExit restore([this, noChange] { FGrid->FNoEditChange = noChange; });
        TInplaceEdit::UpdateContents();
    }
    LoadAppearance();
    FGrid->DoGetEditorProp(col, row, nullptr);
    if (HandleAllocated() && AdvGrid_GridEditPropMessage() != 0)
        PostOwnMessage(GetHandle(), AdvGrid_GridEditPropMessage(), 0, 0);
}

void TAdvInplaceEdit::BoundsChanged()
{
    if (!FGrid || !HandleAllocated()) {
        TInplaceEdit::BoundsChanged();
        return;
    }
    const int col = FGrid->GetCol();
    const int row = FGrid->GetRow();
    // A merged cell's editor covers the whole block.
    TRect R = FGrid->CellRect(col, row);
    // A span counts the extra cells: column 2 with span.x of 1 ends at column 3. The end is held
    // inside the grid.
    const TPoint span = FGrid->CellSpan(FGrid->RealColIndex(col), row);
    if (span.x > 0 || span.y > 0) {
        const TRect last = FGrid->CellRect(std::min<int>(col + std::max<int>(0, span.x), FGrid->GetColCount() - 1),
                                           std::min<int>(row + std::max<int>(0, span.y), FGrid->GetRowCount() - 1));
        // An empty rectangle for the block's last cell leaves the editor on the first cell alone.
        // Taking the smaller left and larger right works whichever side the last column lies on.
        if (!last.IsEmpty())
            R = TRect(std::min(R.left, last.left), R.top, std::max(R.right, last.right), last.bottom);
    }
    if (FGrid->UseRightToLeftAlignment())
        R.left += 1;
    const int lineWidth = FGrid->GetGridLineWidth();
    // Keeps the grid lines uncovered: line widths 1, 2 and 4 give insets of 1, 2 and 3.
    const int inset = lineWidth >= 2 ? lineWidth / 2 + 1 : 1;
    SetBounds(R.left, R.top, R.Width() - inset, R.Height() - inset);

    // The full height, without the inset; SetFormatRect places the text by it.
    FCellHeight = R.Height();
    SetFormatRect();
    if (lineWidth > 1)
        FGrid->Invalidate();
    // Focus is passed on only when the grid itself has it, so placing the editor does not take it
    // from another window.
    if (FGrid->HandleAllocated() && ::GetFocus() == FGrid->GetHandle() && IsWindowVisible(GetHandle()))
        ::SetFocus(GetHandle());
}

// The text stands 2 pixels in and, without word wrap, moves down for a
// centred or bottom-aligned cell.
void TAdvInplaceEdit::SetFormatRect()
{
    int V = 0;
    if (!FGrid->GetWordWrap()) {
        TCanvas* canvas = FGrid->GetCanvas();
        // Measured with the editor's own font, on the grid's canvas.
        canvas->GetFont()->Assign(GetFont());
        const int textHeight = canvas->TextHeight(L"gh");
        switch (FGrid->GetVAlignment()) {
        // In a cell 30 high with text 14 high, centring gives 7 and bottom alignment 12; the
        // rectangle then starts 2 lower, at 9 or 14.
        case vtaCenter: V = (FCellHeight - (textHeight + 2)) / 2; break;
        case vtaBottom: V = FCellHeight - textHeight - 4; break;
        default: break;
        }
    }
    RECT fmt{2, V + 2, GetWidth() - 4, GetHeight()};
    Perform(EM_SETRECTNP, 0, reinterpret_cast<LPARAM>(&fmt));
}

void TAdvInplaceEdit::WndProc(TMessage& Message)
{
    // The test for 0 keeps an unregistered message number from matching an ordinary message 0.
    if (Message.Msg != 0 && Message.Msg == AdvGrid_GridEditPropMessage()) {
        // Changes made while the editor was being shown take effect now.
        if (FGrid && FGrid->GetEditorMode()) {
            LoadAppearance();
            FGrid->DoGetEditorProp(FGrid->GetCol(), FGrid->GetRow(), nullptr);
            // A new font resets the edit's formatting rectangle to its window.
            if (Visible())
                SetFormatRect();
        }
        return;
    }
    // While Alt+Backspace is held, WMKillFocus ends nothing.
    if (Message.Msg == WM_SYSKEYDOWN && Message.WParam == VK_BACK)
        FAltBack = true;
    if (Message.Msg == WM_SYSKEYUP && Message.WParam == VK_BACK)
        FAltBack = false;
    TInplaceEdit::WndProc(Message);
}

// Messages with a handler of their own return without the common dispatch at the end; such a
// handler decides whether the base class sees the message.
void TAdvInplaceEdit::Dispatch(TMessage& Message)
{
    if (!FGrid) {
        TInplaceEdit::Dispatch(Message);
        return;
    }
    switch (Message.Msg) {
    case CM_WANTSPECIALKEY:
        if (Message.WParam == VK_TAB && FGrid->EditorWantsTab()) {
            Message.Result = 1;
            return;
        }
        break;
    case WM_GETDLGCODE:
        TInplaceEdit::Dispatch(Message);
        // Added after the base class has answered, since its result would overwrite the flag.
        if (FGrid->EditorWantsTab())
            Message.Result |= DLGC_WANTTAB;
        return;
    case WM_KEYDOWN: WMKeyDown(Message); return;
    case WM_CHAR: WMChar(Message); return;
    case WM_PASTE: WMPaste(); return;
    case WM_COPY: {
        bool allow = true;
        // The handler can refuse the copy by clearing allow; cutting works the same way.
        if (FGrid->OnClipboardCopy)
            FGrid->OnClipboardCopy(this, allow);
        if (allow)
            TInplaceEdit::Dispatch(Message);
        return;
    }
    case WM_CUT: {
        bool allow = true;
        if (FGrid->OnClipboardCut)
            FGrid->OnClipboardCut(this, allow);
        if (allow)
            TInplaceEdit::Dispatch(Message);
        return;
    }
    case WM_KILLFOCUS: WMKillFocus(Message); return;
    case WM_SETFOCUS: WMSetFocus(Message); return;
    case WM_LBUTTONDBLCLK:
        TInplaceEdit::Dispatch(Message);
        if (FGrid->OnDblClickCell)
            FGrid->OnDblClickCell(FGrid, FGrid->GetRow(), FGrid->GetCol());
        return;
    case WM_KEYUP: {
        TInplaceEdit::Dispatch(Message);
        const int caret = CaretPos();
        if (caret > 0) {
            // The character before the caret is asked for, because at the end of the text there is
            // none after it.
            const LRESULT at = Perform(EM_POSFROMCHAR, static_cast<WPARAM>(caret - 1), 0);
            FGrid->EditCaretMoved(GetText(), TPoint(LOWORD(at), HIWORD(at)), caret);
        }
        const String text = GetText();
        FGrid->FormulaEditing(!text.empty() && text[0] == L'=');
        return;
    }
    default:
        break;
    }
    TInplaceEdit::Dispatch(Message);
}

// --- focus ---------------------------------------------------------------------------------

void TAdvInplaceEdit::WMSetFocus(TMessage& Message)
{
    TInplaceEdit::Dispatch(Message);
    SetIme();
    // Pairs with WMKillFocus, which reports EditDone at most once for each focus gained.
    FGotFocus = true;
    FGrid->FNoEditChange = false;
    FLengthLimit = FGrid->GetMaxEditLength();
    SetMaxLength(std::max(0, FLengthLimit));
    const bool clicked = FGrid->LButFlg;
    // Without a click, a masked editor can start with just its first position selected, so that
    // typing fills the mask from the left.
    if (IsMasked() && !clicked && FGrid->GetNavigation()->GetImproveMaskSel()) {
        Perform(EM_SETSEL, 0, 1);
        return;
    }
    if (FGrid->GetNavigation()->GetEditSelectAll())
        SelectAll();
    else
        Perform(EM_SETSEL, static_cast<WPARAM>(-1), -1);
    // Opened by a click: the caret goes where the click was.
    POINT at{};
    RECT client{};
    if (clicked && HandleAllocated() && GetCursorPos(&at) && ::ScreenToClient(GetHandle(), &at) &&
        ::GetClientRect(GetHandle(), &client) && PtInRect(&client, at)) {
        const LRESULT hit = Perform(EM_CHARFROMPOS, 0, MAKELPARAM(at.x, at.y));
        // The low word is the character index, the high word the line.
        const WPARAM index = LOWORD(hit);
        Perform(EM_SETSEL, index, static_cast<LPARAM>(index));
        // Used up here, so the next focus gained without a click does not follow the mouse.
        FGrid->LButFlg = false;
    }
}

// Decides what becomes of the edit by where the focus goes: to the grid, nothing is validated
// here; to another window, a running edit is validated and closed, and an editor without one is
// merely hidden.
void TAdvInplaceEdit::WMKillFocus(TMessage& Message)
{
    ResetIme();
    TAdvStringGrid* grid = FGrid;
    // Windows going away take the focus with them: nothing is edited then.
    if (grid->ComponentState().Contains(csDestroying) || ComponentState().Contains(csDestroying) ||
        !grid->HandleAllocated()) {
        TCustomMaskEdit::Dispatch(Message);
        return;
    }
    grid->FStartEditChar = 0;
    const String text = GetText();
    // With the history on, each text not yet in the lookup list joins it, before any validation.
    if (grid->GetLookupHistory() && grid->GetLookupItems()->IndexOf(text) < 0)
        grid->GetLookupItems()->Add(text);
    grid->FormulaEditing(false);
    // The class library's own ending is not wanted: the grid decides here.
    TCustomMaskEdit::Dispatch(Message);
    // Hidden by a validation that is reopening the editor: nothing ends.
    if (grid->FValidating || FAltBack)
        return;
    // The message carries the window gaining the focus, which may be null.
    const HWND to = reinterpret_cast<HWND>(Message.WParam);
    const bool toGrid = grid->HandleAllocated() && to == grid->GetHandle();
    if (!toGrid && grid->FEditing) {
        // Another window took the focus: the edit is validated as Enter
        // validates it; a refusal writes the old text back and leaves the
        // focus where the user put it.
        const String oldText = grid->FOldCellText;
        const int realCol = grid->RealColIndex(FColE);
        bool accepted = true;
        try {
            accepted = grid->ValidateCell(text);
        } catch (...) {
            // An exception from the validation counts as a refusal and does not leave the message
            // handler.
            accepted = false;
        }
        if (!accepted) {
            grid->SetCellText(realCol, FRowE, oldText);
            // The cell holds its earlier text again, so no refusal stays pending.
            grid->FLastValidation = true;
        }
        // The closing editor writes its text back: the one the cell now
        // holds, as the checker corrected it or as it was before a refusal.
        SetText(grid->GetRawCell(realCol, FRowE));
        // Stays up to the end of this branch, over the hiding and the cell selection below.
        const TFlagRaise blockFocus(grid->FBlockFocus);
        if (grid->GetEditorMode())
            grid->HideInplaceEdit();
        grid->FEditing = false;
        grid->EditMode = false;
        // Asked again, since the first hiding need not have ended editor mode.
        if (grid->GetEditorMode())
            grid->HideEditor();
        if (FColE >= 0 && FRowE >= 0 && FColE < grid->GetColCount() && FRowE < grid->GetRowCount())
            grid->CanSelectCell(FColE, FRowE);
    } else if (!toGrid) {
        if (grid->GetEditorMode())
            grid->HideInplaceEdit();
        grid->EditMode = false;
    }
    {
        const bool noChange = grid->FNoEditChange;
        grid->FNoEditChange = true;
        const TScopeExit restore([grid, noChange] { grid->FNoEditChange = noChange; });
        // The editor ends with the cell's text, whichever way the focus went; the event stays
        // silent for it.
        if (FColE >= 0 && FRowE >= 0)
            SetText(grid->GetEditText(FColE, FRowE));
    }
    // A caret of -1 tells the grid that there is none any more.
    grid->EditCaretMoved(GetText(), TPoint(-1, -1), -1);
    if (FGotFocus) {
        FGotFocus = false;
        if (!grid->FEditCellSet && FColE >= 0)
            grid->EditDone(grid->RealColIndex(FColE), FRowE);
    }
}

// --- keys ----------------------------------------------------------------------------------

void TAdvInplaceEdit::RefusedText(const String& OldText)
{
    SetText(FGrid->FNewCellText);
    if (FGrid->GetNavigation()->GetEditSelectAll())
        SelectAll();
    else
        Perform(EM_SETSEL, static_cast<WPARAM>(-1), -1);
    FGrid->FOldCellText = OldText;
}

// Does what Enter does, for callers that have no Enter key to pass on.
void TAdvInplaceEdit::EnterToGrid()
{
    const String O = FGrid->FOldCellText;
    if (!FGrid->ValidateCell(GetText())) {
        RefusedText(O);
        return;
    }
    SetText(FGrid->FNewCellText);
    wchar_t enter = L'\r';
    // The base class is called directly, because this class's KeyPress would validate a second
    // time.
    TInplaceEdit::KeyPress(enter);
}

// The order of the tests matters: Escape comes before anything that validates, and a branch that
// returns keeps the key from the base class. What reaches the dispatch near the end is handled as
// an ordinary key.
void TAdvInplaceEdit::WMKeyDown(TMessage& Message)
{
    TAdvStringGrid* grid = FGrid;
    grid->InplaceWMKeyDown(Message);
    // Lowered with each new key, so a refused Enter swallows only its own character.
    FSkipEnterChar = false;
    FOldSelStart = CaretPos();
    const Word key = static_cast<Word>(Message.WParam);
    const bool ctrl = KeyHeld(VK_CONTROL);
    const bool shift = KeyHeld(VK_SHIFT);
    TShiftState shiftState;
    if (shift)
        shiftState << ssShift;
    if (ctrl)
        shiftState << ssCtrl;
    TNavigation* nav = grid->GetNavigation();
    const bool multiLine = grid->GetWordWrap() || grid->GetMultilineCells();

    if (key == VK_ESCAPE) {
        // Set before hiding, since a closing editor writes its text back to the cell.
        SetText(grid->FCellCache);
        TInplaceEdit::Dispatch(Message);
        grid->HideInplaceEdit();
        return;
    }
    // AltGr reports Ctrl as held too; testing the right Alt key lets AltGr+A type its character.
    if (key == 'A' && ctrl && !KeyHeld(VK_RMENU)) {
        SelectAll();
        return;
    }
    // Ctrl+Enter is kept for the editor only in a multi-line cell with the option on; otherwise
    // the grid gets it as a key event.
    if (key == VK_RETURN && ctrl && !(nav->GetAllowCtrlEnter() && multiLine)) {
        grid->FireKeyDown(VK_RETURN, TShiftState{ssCtrl});
        return;
    }
    const String T = GetText();
    const String O = grid->FOldCellText;
    const int caret = CaretPos();
    const int length = static_cast<int>(T.size());

    if (key == VK_TAB && grid->EditorWantsTab()) {
        if (grid->ValidateCell(T)) {
            SetText(grid->FNewCellText);
            grid->HideInplaceEdit();
            if (grid->GetOptions().Contains(goTabs))
                grid->TabKeyPressed(shift);
            else if (grid->HandleAllocated())
                PostMessageW(grid->GetHandle(), WM_KEYDOWN, VK_TAB, 0);
        } else {
            RefusedText(O);
            grid->FireKeyDown(VK_TAB, shiftState);
        }
        return;
    }
    // Shift with an arrow that cannot go further in the text closes the editor and gives the focus
    // back to the grid.
    if (shift && nav->GetCursorWalkEditor() &&
        ((key == VK_LEFT && caret == 0) || (key == VK_RIGHT && caret == length))) {
        {
            // With the flag up, a focus change caused by writing the cell does not end the edit in
            // WMKillFocus.
            const TFlagRaise validating(grid->FValidating);
            grid->SetCellText(grid->GetRealCol(), grid->GetRow(), T);
        }
        if (grid->ValidateCell(T)) {
            SetText(grid->FNewCellText);
            grid->HideInplaceEdit();
            if (grid->CanFocus())
                grid->SetFocus();
        } else {
            RefusedText(O);
            grid->Invalidate();
        }
        return;
    }
    bool leaving = false;
    // Up leaves from the first line and Down from the last; in a one-line text both do. Accepted,
    // the key goes on to the dispatch below.
    if ((key == VK_UP && CaretLine() == 0) || (key == VK_DOWN && CaretLine() >= LineCount() - 1)) {
        {
            const TFlagRaise validating(grid->FValidating);
            grid->SetCellText(grid->GetRealCol(), grid->GetRow(), T);
        }
        if (!grid->ValidateCell(T)) {
            RefusedText(O);
            grid->Invalidate();
            return;
        }
        SetText(grid->FNewCellText);
        leaving = true;
    }
    if (key == VK_RETURN && !nav->GetLineFeedOnEnter() && !ctrl) {
        if (!grid->ValidateCell(T)) {
            RefusedText(O);
            // The key's character 13 still follows as WM_CHAR; WMChar drops it, or the refused
            // text would be validated again.
            FSkipEnterChar = true;
            return;
        }
        SetText(grid->FNewCellText);
    }
    // Both keys work on the whole text, not the line: in "ab", line break, "cd", End goes to 6.
    if ((key == VK_HOME || key == VK_END) && !ctrl && !shift) {
        const WPARAM at = key == VK_HOME ? 0 : static_cast<WPARAM>(GetText().size());
        Perform(EM_SETSEL, at, static_cast<LPARAM>(at));
        return;
    }
    // Plain Enter makes a line break under this option, so Ctrl+Enter takes its place. Only
    // multi-line cells with AllowCtrlEnter get this far.
    if (key == VK_RETURN && ctrl && nav->GetLineFeedOnEnter()) {
        EnterToGrid();
        return;
    }
    TInplaceEdit::Dispatch(Message);
    // Comes after the dispatch, so that GetRow gives the row the key has moved to.
    if (leaving && grid->GetMouseActions()->GetDisjunctRowSelect()) {
        grid->ClearDisjunctRowSelect();
        grid->SetRowSelect(grid->RowSelectKey(grid->GetRow()), true);
    }
}

void TAdvInplaceEdit::KeyDown(Word& Key, TShiftState Shift)
{
    // The caret before the key acts; KeyUp compares it to tell a caret already at the edge from
    // one just arriving there.
    FSelKeyDown = CaretPos();
    FLookupTyping.KeyWentDown();
    // Deleting switches completion off, or DoChange would refill what was removed. Enter, Up and
    // Down leave the setting as it was.
    if (Key == VK_BACK || Key == VK_DELETE)
        Workmode = false;
    else if (Key != VK_RETURN && Key != VK_UP && Key != VK_DOWN)
        Workmode = true;
    if (!FGrid) {
        TInplaceEdit::KeyDown(Key, Shift);
        return;
    }
    if (Key == VK_RETURN && !FGrid->GetNavigation()->GetAllowCtrlEnter() &&
        (FGrid->GetWordWrap() || FGrid->GetMultilineCells()))
        FGrid->FEditing = false;
    // A line break typed into a multi-line cell: the row takes one more line.
    if (Key == VK_RETURN && (Shift.Contains(ssCtrl) || Shift.Contains(ssShift)) &&
        FGrid->GetSizeWhileTyping()->GetHeight() && FGrid->GetMultilineCells())
        FGrid->SizeRowWhileTyping(FGrid->GetRow(), GetText(), true);
    // Moving between the lines of a multi-line text stays with the edit.
    if ((Key == VK_UP && CaretLine() > 0) || (Key == VK_DOWN && CaretLine() < LineCount() - 1))
        return;
    FGrid->InplaceKeyDown(Key, Shift);
    // The grid clears the key when it has used it up.
    if (Key == 0)
        return;
    TInplaceEdit::KeyDown(Key, Shift);
    if (IsPasteChord(Key, Shift)) {
        Perform(WM_PASTE, 0, 0);
        // Cleared so that nobody after this acts on the same key again.
        Key = 0;
    }
}

// Answers whether the character may go in, and may change it: the upper and lower case kinds
// convert Ch and accept. For pastes, WMPaste has its own checks on the whole text.
bool TAdvInplaceEdit::CharPasses(wchar_t& Ch)
{
    const bool ctrl = KeyHeld(VK_CONTROL);
    const String text = GetText();
    const String sel = GetSelText();
    const int caret = CaretPos();
    const bool control = Ch == 8 || Ch == 9 || Ch == 13 || Ch == 27;
    switch (FGrid->EditControl) {
    case edNumeric:
    case edPositiveNumeric:
        if (ctrl || control || (Ch >= L'0' && Ch <= L'9'))
            return true;
        // A minus goes only in front and only once: it turns "12" into "-12" with the caret at 0.
        if (FGrid->EditControl == edNumeric && Ch == L'-' && caret == 0 && text.find(L'-') == String::npos)
            return true;
        MessageBeep(0);
        return false;
    case edFloat:
    case edPositiveFloat: {
        const bool numericKey = IsNumericEditKey(Ch) && !(Ch == L'-' && FGrid->EditControl == edPositiveFloat);
        // Anything that is no number key passes only with Ctrl held, which lets shortcuts through.
        if (!numericKey)
            return ctrl;
        const wchar_t dec = GetDecimalSeparatorChar();
        const wchar_t thou = GetThousandSeparatorChar();
        // A second decimal separator is accepted when the selection it replaces holds the first.
        if (Ch == dec)
            return text.find(dec) == String::npos || sel.find(dec) != String::npos;
        if (Ch == thou)
            return false;
        if (Ch == L'-') {
            if ((caret == 0 && text.find(L'-') == String::npos) || sel.find(L'-') != String::npos)
                return true;
            MessageBeep(0);
            return false;
        }
        return true;
    }
    case edCapital:
    case edUpperCase:
        Ch = AnsiUpperCase(String(1, Ch))[0];
        return true;
    case edLowerCase:
        Ch = AnsiLowerCase(String(1, Ch))[0];
        return true;
    case edValidChars:
        if (ctrl || ValidSet(FGrid).find(Ch) != String::npos || Ch == 8 || Ch == 10 || Ch == 13)
            return true;
        MessageBeep(0);
        return false;
    default:
        return true;
    }
}

void TAdvInplaceEdit::WMChar(TMessage& Message)
{
    TAdvStringGrid* grid = FGrid;
    TNavigation* nav = grid->GetNavigation();
    wchar_t ch = static_cast<wchar_t>(Message.WParam);
    if (ch == 13 && FSkipEnterChar) {
        FSkipEnterChar = false;
        return;
    }
    // Bit 22 is part of the scan code: the keypad's point key (0x53) has it set, the main
    // keyboard's (0x34) does not. Only the keypad's point becomes the local separator.
    if (ch == L'.' && (Message.LParam & (1 << 22)) && grid->GetExcelStyleDecimalSeparator())
        ch = GetDecimalSeparatorChar();
    const bool multiLine = grid->GetWordWrap() || grid->GetMultilineCells();
    // Character 1 is Ctrl+A, already handled as a key; 10 comes from Ctrl+Enter and counts only
    // where line breaks are allowed.
    if (ch == 1 || (ch == 10 && !(nav->GetAllowCtrlEnter() && multiLine)))
        return;
    const int length = GetWindowTextLengthW(GetHandle());
    // A full text still takes a character that replaces a selection, as well as Backspace, Escape
    // and Enter.
    if (FLengthLimit > 0 && length >= FLengthLimit && GetSelLength() == 0 && ch != 8 && ch != 27 && ch != 13)
        return;
    const TEditorType kind = grid->EditControl;
    if (ch == 13 && nav->GetLineFeedOnEnter() &&
        (kind == edNormal || kind == edCapital || kind == edMixedCase || kind == edLowerCase ||
         kind == edUpperCase || kind == edValidChars)) {
        // The line break goes straight to the edit window, past KeyPress and the validation there.
        DefaultHandler(Message);
        return;
    }
    if (!CharPasses(ch))
        return;
    // CharPasses or the separator rule may have changed the character.
    Message.WParam = ch;
    const int caretBefore = CaretPos();
    TInplaceEdit::Dispatch(Message);
    if (kind == edMixedCase && ch >= L' ') {
        SetText(CapitalizeName(GetText()));
        // Rewriting the text loses the caret, so it is put behind the new character: typed at 2,
        // it stands at 3.
        Perform(EM_SETSEL, static_cast<WPARAM>(caretBefore + 1), static_cast<LPARAM>(caretBefore + 1));
    }
    const int maxLength = grid->GetMaxEditLength();
    if (nav->GetAdvanceAuto() && nav->GetAdvanceOnEnter() && maxLength > 0 && ch != 13 && HandleAllocated()) {
        const int now = GetWindowTextLengthW(GetHandle());
        // With a maximum of 3, typing "3" after "12" makes length and caret both 3, and the edit
        // ends as with Enter. A caret further left shows a correction, which does not advance.
        if (now == maxLength && GetSelLength() == 0 && CaretPos() == now)
            EnterToGrid();
    }
}

void TAdvInplaceEdit::KeyPress(wchar_t& Key)
{
    if (!FGrid) {
        TInplaceEdit::KeyPress(Key);
        return;
    }
    TNavigation* nav = FGrid->GetNavigation();
    const bool enter = Key == L'\r' && !nav->GetLineFeedOnEnter();
    if (enter && !FGrid->ValidateCell(GetText())) {
        // Here a refusal shows what the cell holds, not the text typed.
        SetText(FGrid->GetRawCell(FGrid->GetRealCol(), FGrid->GetRow()));
        Key = 0;
        return;
    }
    const wchar_t typed = Key;
    // Noted before the base class inserts it; KeyUp later asks the same object whether a lookup is
    // due.
    FLookupTyping.CharGoesIn(typed, TPoint(FGrid->GetCol(), FGrid->GetRow()));
    TInplaceEdit::KeyPress(Key);
    // The next cell's editor opens once this Enter has been handled.
    if (enter && nav->GetAdvanceOnEnter() && nav->GetAdvanceAutoEdit() && FGrid->HandleAllocated())
        PostOwnMessage(FGrid->GetHandle(), TAdvStringGrid::GridEditShowMessage(), 0, 0);
    // The mask takes the typed character itself (the key comes back as 0);
    // once it fills the last position the edit advances. Backspace, Escape
    // and the clipboard keys keep their meaning in a full mask.
    if (nav->GetAdvanceAuto() && typed >= L' ' && IsMasked() && HandleAllocated()) {
        // Text gives an untyped position as a blank; the caret counts the
        // literals the mask shows.
        if (GetText().find(L' ') == String::npos && CaretPos() == static_cast<int>(GetEditText().size())) {
            Key = 0;
            EnterToGrid();
        }
    }
}

// Handles walking out of the text with the arrows, and after other keys the lookup and the
// resizing while typing.
void TAdvInplaceEdit::KeyUp(Word& Key, TShiftState Shift)
{
    if (!FGrid) {
        TInplaceEdit::KeyUp(Key, Shift);
        return;
    }
    TNavigation* nav = FGrid->GetNavigation();
    const int caret = CaretPos();
    const int length = GetWindowTextLengthW(GetHandle());
    const bool plain = !Shift.Contains(ssShift) && !Shift.Contains(ssCtrl) && !Shift.Contains(ssAlt);
    // Walking takes a caret that was at the edge before the key went down. In "abc", Right from 2
    // to 3 stays in the editor; the next Right starts and ends at 3 and walks.
    const bool walkLeft = Key == VK_LEFT && caret == 0 && GetSelLength() == 0 && plain && FSelKeyDown == 0;
    const bool walkRight = Key == VK_RIGHT && caret == length && GetSelLength() == 0 && plain && FSelKeyDown == length;
    if ((walkLeft || walkRight) && nav->GetCursorWalkEditor()) {
        Key = 0;
        TAdvStringGrid* grid = FGrid;
        // A check box, radio or button cell next door takes the cursor without an editor.
        const int span =
            walkRight ? std::max<int>(0, grid->CellSpan(grid->GetRealCol(), grid->GetRow()).x) : 0;
        // Going right skips the merged block: column 2 with a span of 1 leads to column 4.
        const int next = walkRight ? grid->GetCol() + span + 1 : grid->GetCol() - 1;
        const bool inside =
            walkRight ? next < grid->GetColCount() - grid->GetFixedRightCols() : next >= grid->GetFixedCols();
        if (inside && grid->IsControlCell(grid->RealColIndex(next), grid->GetRow())) {
            if (grid->ValidateCell(GetText())) {
                grid->HideInplaceEdit();
                grid->SetCol(next);
            } else {
                SetText(grid->FNewCellText);
                SelectAll();
            }
            return;
        }
        if (grid->ValidateCell(GetText())) {
            if (walkLeft)
                grid->HideInplaceEdit();
            const TAdvanceDirection dir = nav->GetAdvanceDirection();
            // An arrow key must move sideways even when the grid advances downwards; the direction
            // is switched for this one step and restored on leaving the block.
            if (dir == adTopBottom || dir == adTopBottomInCol)
                nav->SetAdvanceDirection(adLeftRight);
            const TScopeExit restore([nav, dir] { nav->SetAdvanceDirection(dir); });
            grid->AdvanceEditCell(grid->GetCol(), grid->GetRow(), true, false, walkRight, true, true);
            if (nav->GetCursorWalkAlwaysEdit())
                grid->ShowInplaceEdit();
            else
                grid->HideInplaceEdit();
        } else {
            SetText(grid->FNewCellText);
            SelectAll();
        }
        return;
    }
    // Arrows that stay in the text change nothing, so neither lookup nor resizing follows.
    if (Key == VK_LEFT || Key == VK_RIGHT)
        return;
    TInplaceEdit::KeyUp(Key, Shift);
    if (FLookupTyping.KeyTyped(TPoint(FGrid->GetCol(), FGrid->GetRow())))
        DoChange();
    if (FGrid->GetSizeWhileTyping()->GetWidth())
        FGrid->FitColumnToContents(FGrid->GetCol(), true);
    if (FGrid->GetSizeWhileTyping()->GetHeight() && FGrid->GetWordWrap())
        FGrid->SizeRowWhileTyping(FGrid->GetRow(), GetText(), false);
}

// --- the row grown while typing ---------------------------------------------------------------

void TAdvStringGrid::SizeRowWhileTyping(int ARow, const String& Text, bool ExtraLine)
{
    if (ARow < 0 || ARow >= GetRowCount())
        return;
    TColumnSize* columnSize = GetColumnSize();
    const bool synch = columnSize->GetSynchWithGrid();
    // Off while this row is resized, then back to what it was.
    columnSize->SetSynchWithGrid(false);
    const TScopeExit restore([columnSize, synch] { columnSize->SetSynchWithGrid(synch); });
    if (ExtraLine) {
        // Runs on key down, before the break is in the text, so the break is added here; the space
        // gives the new line some content. "ab" thus counts as two lines.
        const int lines = CountTextLines(Text + L"\r\n ", true);
        // When the row has a cell with more lines than the edited one, the usual sizing applies.
        if (lines < GetRowMaxLineCount(ARow))
            AutoSizeRow(ARow, 0);
        else
            SetRowHeightForLines(ARow, lines, 0);
    } else {
        // The edited cell measures with the editor's text.
        AutoSizeRow(ARow, 0);
    }
    if (OnEndRowSize)
        OnEndRowSize(this, ARow);
}

// --- change, lookup and paste ----------------------------------------------------------------

void TAdvInplaceEdit::Change()
{
    TInplaceEdit::Change();
    // Told of every change, also those for which FNoEditChange silences the event.
    FLookupTyping.TextChanged();
    if (FGrid && !FGrid->FNoEditChange && FGrid->OnEditChange)
        FGrid->OnEditChange(FGrid, FGrid->GetCol(), FGrid->GetRow(), GetText());
}

// Completes the text before the caret from the lookup list; the first item that starts with it
// wins. Does nothing after a deletion or while something is selected.
void TAdvInplaceEdit::DoChange()
{
    if (!FGrid || !Workmode || GetSelLength() != 0)
        return;
    const bool caseSensitive = FGrid->GetLookupCaseSensitive();
    const String text = GetText();
    const int caret = CaretPos();
    String typed = text.substr(0, static_cast<size_t>(caret));
    if (!caseSensitive)
        typed = AnsiUpperCase(typed);
    TStringList* items = FGrid->GetLookupItems();
    if (!items || items->Count() == 0 || !FGrid->GetLookup() || typed.empty())
        return;
    for (int i = 0; i < items->Count(); ++i) {
        const String item = items->Get(i);
        const String compared = caseSensitive ? item : AnsiUpperCase(item);
        if (compared.compare(0, typed.size(), typed) != 0)
            continue;
        // The typed part keeps its own case: "be" with item "Berlin" gives "berlin" when case is
        // ignored.
        const String completed = text.substr(0, typed.size()) + item.substr(typed.size(), 255);
        SetText(completed);
        // Only the added part is selected ("rlin", 2 to 6), so the next character typed replaces
        // it.
        Perform(EM_SETSEL, typed.size(), static_cast<LPARAM>(completed.size()));
        GotKey = false;
        return;
    }
}

// Builds the text as it would be after the paste and judges that as a whole: it is taken
// completely or not at all, never cut to fit.
void TAdvInplaceEdit::WMPaste()
{
    TAdvStringGrid* grid = FGrid;
    String S;
    if (!Clipboard()->TryGetAsText(S))
        return;
    bool allow = true;
    if (grid->OnClipboardPaste)
        grid->OnClipboardPaste(this, allow);
    if (allow && grid->OnClipboardBeforePasteCell)
        grid->OnClipboardBeforePasteCell(this, grid->GetCol(), grid->GetRow(), S, allow);
    if (!allow)
        return;
    const bool limited = FLengthLimit > 0;
    if (limited && static_cast<int>(S.size()) > FLengthLimit)
        return;
    // One trailing line break goes.
    const size_t crlf = S.find(L"\r\n");
    // Holds only when the first line break is also the end: "a" with a break loses it, while a
    // text of several lines keeps all of its breaks.
    if (crlf != String::npos && crlf + 2 == S.size())
        S.erase(crlf);
    const String text = GetText();
    DWORD selStart = 0, selEnd = 0;
    Perform(EM_GETSEL, reinterpret_cast<WPARAM>(&selStart), reinterpret_cast<LPARAM>(&selEnd));
    const bool replaced = selEnd > selStart;
    // With "12345", characters 1 to 3 selected and "9" pasted, this gives "1945".
    String N = text.substr(0, selStart) + S + text.substr(selEnd);
    if (limited && static_cast<int>(N.size()) > FLengthLimit)
        return;
    Integer asInt = 0;
    double asFloat = 0;
    bool take = true;
    switch (grid->EditControl) {
    case edNumeric:
    case edPositiveNumeric:
        // The whole result has to be a number, so a paste is judged together with the text around
        // it.
        take = TryStrToInt(N, asInt) && !(grid->EditControl == edPositiveNumeric && N.find(L'-') != String::npos);
        break;
    case edFloat:
    case edPositiveFloat:
        take = (TryStrToInt(N, asInt) || TryStrToFloat(N, asFloat)) &&
               !(grid->EditControl == edPositiveFloat && N.find(L'-') != String::npos);
        break;
    case edMixedCase: N = CapitalizeName(N); break;
    case edLowerCase: N = AnsiLowerCase(N); break;
    case edUpperCase: N = AnsiUpperCase(N); break;
    case edValidChars: {
        const String& valid = ValidSet(grid);
        // Covers the characters already in the editor as well as the pasted ones.
        take = std::all_of(N.begin(), N.end(), [&](wchar_t c) { return valid.find(c) != String::npos; });
        break;
    }
    default: break;
    }
    if (take) {
        // Told before the text changes, so the change can be recognised as a paste.
        FLookupTyping.PasteGoesIn(TPoint(grid->GetCol(), grid->GetRow()));
        SetText(N);
        // A paste over a selection leaves the pasted part selected; otherwise the caret goes
        // behind it.
        if (replaced)
            Perform(EM_SETSEL, selStart, static_cast<LPARAM>(selStart + S.size()));
        else
            Perform(EM_SETSEL, selStart + S.size(), static_cast<LPARAM>(selStart + S.size()));
    }
    // Runs after a refused text too, with whatever the editor then holds.
    if (grid->OnClipboardAfterPasteCell)
        grid->OnClipboardAfterPasteCell(this, grid->GetCol(), grid->GetRow(), GetText());
}
