// The in-place rich editor of edRichEdit cells: the cell's RTF loaded into a
// rich edit over the cell and stored back as RTF when the edit ends. Typing
// that needs more height grows the row under SizeWhileTyping, never past the
// grid's bottom edge.
#include "AdvGrid.h"
#include "AdvGridEditors.h"
#include <richedit.h>

// Ties one rich edit control to the grid's edit cycle. ShowRichEditor loads a cell into it and
// gives it the focus, HideRichEditor stores the text and hides it, and RichRequestResize turns the
// control's size reports into row growth. The control watches its own messages and keys to end the
// edit or pass keys to the grid. EditMode links the two sides: it decides whether text is stored,
// a focus change ends the edit, and a row may grow.
TAdvRichEdit::TAdvRichEdit(TComponent* AOwner) : TRichEdit(AOwner), FGrid(EditorGrid(AOwner)) {}

// Only the offset is masked in, so the selection's other formatting stays. The unit is twips: 60
// raises the text by 3 points, -60 lowers it.
void TAdvRichEdit::SetSelOffset(LONG Offset)
{
    if (!HandleAllocated())
        return;
    CHARFORMAT2W format{};
    format.cbSize = sizeof(format);
    format.dwMask = CFM_OFFSET;
    format.yOffset = Offset;
    SendMessageW(GetHandle(), EM_SETCHARFORMAT, SCF_SELECTION, reinterpret_cast<LPARAM>(&format));
}

LONG TAdvRichEdit::SelOffset()
{
    if (!HandleAllocated())
        return 0;
    CHARFORMAT2W format{};
    format.cbSize = sizeof(format);
    format.dwMask = CFM_OFFSET;
    SendMessageW(GetHandle(), EM_GETCHARFORMAT, SCF_SELECTION, reinterpret_cast<LPARAM>(&format));
    return format.yOffset;
}

void TAdvRichEdit::Dispatch(TMessage& Message)
{
    switch (Message.Msg) {
    case WM_GETDLGCODE:
        TRichEdit::Dispatch(Message);
        // Added to the base class's answer, so that Tab reaches KeyDown instead of moving the
        // dialog's focus.
        Message.Result |= DLGC_WANTTAB;
        return;
    case WM_KILLFOCUS:
        // An edit link's pop-up taking the focus is no end of the edit.
        if (FGrid->InvokedFocusChange)
            return;
        // WParam is the window gaining the focus, so this handler ends the edit only when the grid
        // itself takes it.
        if (FGrid->HandleAllocated() && reinterpret_cast<HWND>(Message.WParam) == FGrid->GetHandle() &&
            FGrid->EditMode && FGrid->EditControl == edRichEdit)
            FGrid->HideInplaceEdit();
        break;
    default:
        break;
    }
    TRichEdit::Dispatch(Message);
}

void TAdvRichEdit::KeyDown(Word& Key, TShiftState Shift)
{
    TRichEdit::KeyDown(Key, Shift);
    TAdvStringGrid* g = FGrid;
    if (Key == VK_TAB && g->GetOptions().Contains(goTabs)) {
        // Focus moves first: the resulting WM_KILLFOCUS closes the edit before the grid acts on
        // the key. Key is zeroed only after the grid has seen it.
        if (g->CanFocus())
            g->SetFocus();
        g->KeyDown(Key, Shift);
        Key = 0;
        g->ShowInplaceEdit();
        return;
    }
    // With wrapped or multiline cells the arrows stay in the editor to move between its lines.
    if ((Key == VK_UP || Key == VK_DOWN) && !g->GetWordWrap() && !g->GetMultilineCells()) {
        if (g->CanFocus())
            g->SetFocus();
        g->KeyDown(Key, Shift);
        Key = 0;
    }
}

// --- the grid's side -----------------------------------------------------------------------

TAdvRichEdit* TAdvStringGrid::GetInplaceRichEdit()
{
    if (!FInplaceRichEdit) {
        FInplaceRichEdit = New<TAdvRichEdit>(this);
        FInplaceRichEdit->SetVisible(false);
        FInplaceRichEdit->SetEnabled(false);
        FInplaceRichEdit->SetParent(this);
        FInplaceRichEdit->OnSelectionChange = [this](TObject* Sender) { RichEditSelectionChange(Sender); };
    }
    return FInplaceRichEdit;
}

void TAdvStringGrid::RichEditSelectionChange(TObject* Sender)
{
    if (OnRichEditSelectionChange)
        OnRichEditSelectionChange(Sender);
}

bool TAdvStringGrid::ShowRichEditor(int ACol, int ARow, const TRect& R, TColor EditorColor)
{
    if (EditControl != edRichEdit)
        return false;
    const int RC = RealColIndex(ACol);
    TAdvRichEdit* rich = GetInplaceRichEdit();
    EditMode = true;
    rich->SetParent(this);
    rich->SetBorderStyle(bsNone);
    rich->SetHideSelection(false);
    rich->SetBounds(R.left, R.top, R.right - R.left - 1, R.bottom - R.top - 1);
    DoGetEditorProp(RC, ARow, FEditLink);
    // The lock holds through loading and set-up. EditMode is already true, so without it a resize
    // request from the loaded text could grow the row.
    rich->Lock();
    CellToRich(RC, ARow, rich);
    // Typed lines that need more room are asked for as resize requests.
    SendMessageW(rich->GetHandle(), EM_SETEVENTMASK, 0,
                 SendMessageW(rich->GetHandle(), EM_GETEVENTMASK, 0, 0) | ENM_REQUESTRESIZE | ENM_CHANGE);
    if (FNavigation->GetEditSelectAll())
        rich->SelectAll();
    rich->SetVisible(true);
    rich->SetEnabled(true);
    RECT format{2, 2, R.right - R.left - 2, R.bottom - R.top - 2};
    SendMessageW(rich->GetHandle(), EM_SETRECT, 0, reinterpret_cast<LPARAM>(&format));
    rich->SetColor(EditorColor);
    if (rich->CanFocus())
        rich->SetFocus();
    // Posted, not sent: the character arrives after the lock is lifted and counts as typing,
    // replacing the text if all of it was selected.
    if (FStartEditChar != 0)
        PostMessageW(rich->GetHandle(), WM_CHAR, FStartEditChar, 0);
    EditCtrl = rich;
    rich->Unlock();
    return true;
}

bool TAdvStringGrid::HideRichEditor(int ACol, int ARow)
{
    if (EditControl != edRichEdit)
        return false;
    if (TAdvRichEdit* rich = FInplaceRichEdit) {
        if (EditMode)
            StoreEditText(ACol, ARow, RichToString(rich));
        // Cleared before the focus moves, or WM_KILLFOCUS would start hiding the editor again.
        EditMode = false;
        // Read before disabling and hiding, which can take the focus away.
        const HWND focus = GetFocus();
        const bool hadFocus = rich->HandleAllocated() && focus == rich->GetHandle();
        rich->SetEnabled(false);
        rich->SetVisible(false);
        if (hadFocus && CanFocus())
            SetFocus();
    }
    EditMode = false;
    return true;
}

void TAdvStringGrid::RichRequestResize(TMessage& Message)
{
    if (DesignTime())
        return;
    const auto* request = reinterpret_cast<const REQRESIZE*>(Message.LParam);
    TAdvRichEdit* rich = FInplaceRichEdit;
    if (!rich || !rich->HandleAllocated() || request->nmhdr.hwndFrom != rich->GetHandle())
        return;
    rich->SetReqWidth(request->rc.right - request->rc.left);
    rich->SetReqHeight(request->rc.bottom - request->rc.top);
    if (!FSizeWhileTyping->GetHeight() || rich->GetLocked() || !EditMode || EditControl != edRichEdit)
        return;
    const int H = request->rc.bottom - request->rc.top;
    const int row = GetRow();
    const TRect cell = CellRect(GetCol(), row);
    // For H = 40, a row under 45 high becomes 50 and the editor 49, provided cell.top + 45 is
    // inside the client area. The slack means the next growth waits until H reaches 46; rows never
    // shrink here.
    if (GetRowHeights(row) < H + 5 && cell.top + H + 5 < GetClientHeight()) {
        rich->SetHeight(H + 9);
        SetRowHeights(row, H + 10);
        if (OnEndRowSize)
            OnEndRowSize(this, row);
    }
}
