// The key protocol the drop-down wrappers share, as template definitions:
// the grid's own wrappers instantiate it in the grid's library, and the grid
// drop-down's library, which stands above the grid's, for its wrapper; and
// the whole hook that library registers with the grid.
#pragma once

#include "AdvGrid.h"
#include "AdvGridEditors.h"

// The grid's hook with the rebuild of the editor's lookup list once
// OnGetEditorProp may have changed its items (the grid's library does not
// reach the editor's class). The grid keeps one such hook: setting the
// grid's own part alone leaves no rebuild behind.
struct TAdvGridDropDownHookWithRebuild : TAdvStringGrid::TAdvGridDropDownHook {
    void (*Rebuild)(TAdvCustomDropDown* Editor) = nullptr;
};
void SetAdvGridDropDownHook(const TAdvGridDropDownHookWithRebuild& Hook);

// Editing began with a click: the caret of Edit goes to the character
// under the pointer when the pointer lies within Width and Height of the
// edit's client origin; false when it does not or no character is there.
inline bool CaretToPointer(HWND Edit, int Width, int Height)
{
    POINT pt{};
    GetCursorPos(&pt);
    ScreenToClient(Edit, &pt);
    if (pt.x < 0 || pt.x > Width || pt.y < 0 || pt.y > Height)
        return false;
    const LRESULT at = SendMessageW(Edit, EM_CHARFROMPOS, 0, MAKELPARAM(pt.x, pt.y));
    if (at == -1)
        return false;
    const int pos = LOWORD(at);
    SendMessageW(Edit, EM_SETSEL, pos, pos);
    return true;
}

template <class Base>
TGridDropDownEditor<Base>::TGridDropDownEditor(TComponent* AOwner) : Base(AOwner), FGrid(EditorGrid(AOwner))
{
}

template <class Base>
bool TGridDropDownEditor<Base>::HandlesKey(Word Key, TShiftState Shift)
{
    // Alt+Down opens and closes the popup.
    if (Key == VK_DOWN && Shift.Contains(ssAlt))
        return false;
    return Key == VK_TAB || Key == VK_RETURN || Key == VK_ESCAPE || Key == VK_PRIOR || Key == VK_NEXT ||
           Key == VK_END || Key == VK_UP || Key == VK_DOWN;
}

template <class Base>
void TGridDropDownEditor<Base>::Dispatch(TMessage& Message)
{
    if (Message.Msg == CM_WANTSPECIALKEY) {
        Base::Dispatch(Message);
        // Every wrapper keeps Enter and Escape from the form: both end the
        // grid's edit.
        if ((Message.WParam == VK_RETURN || Message.WParam == VK_ESCAPE) ||
            (Message.WParam == VK_TAB && FGrid->EditorWantsTab()))
            Message.Result = 1;
        return;
    }
    Base::Dispatch(Message);
    if (Message.Msg == WM_SETFOCUS && PlacesCaretOnFocus() && FGrid->LButFlg && this->HandleAllocated() &&
        CaretToPointer(this->GetHandle(), this->GetWidth(), this->GetHeight()))
        FGrid->LButFlg = false;
}

template <class Base>
void TGridDropDownEditor<Base>::KeyDown(Word& Key, TShiftState Shift)
{
    if (!HandlesKey(Key, Shift)) {
        Base::KeyDown(Key, Shift);
        return;
    }
    TAdvStringGrid* g = FGrid;
    if (Key == VK_ESCAPE) {
        BeforeEscape();
        this->SetText(g->GetCurrentCellText());
        // A drop-down's text write formats the value ("12" becomes "12.00"):
        // the cell gets back what it held, not the editor's reading of it.
        const String cache = g->FCellCache;
        g->HideInplaceEdit();
        g->FCellCache = cache;
        g->RestoreCellCache();
        if (g->CanFocus())
            g->SetFocus();
        Key = 0;
        return;
    }
    if (CommitsOn(Key)) {
        BeforeCommit(Key);
        const String text = CommitText();
        g->SetCurrentCellText(text);
        if (!g->ValidateCell(text)) {
            this->SetText(g->FNewCellText);
            this->SelectAll();
            this->Invalidate();
            Key = 0;
            return;
        }
        this->SetText(g->GetCurrentCellText());
    }
    if (Key == VK_TAB && g->EditorWantsTab()) {
        const String text = CommitText();
        g->SetCurrentCellText(text);
        if (!g->ValidateCell(text)) {
            this->SetText(g->FNewCellText);
            this->SetSelStart(static_cast<int>(this->GetText().size()));
            this->Invalidate();
            Key = 0;
            return;
        }
        if (g->EditorTabWalk(Shift)) {
            Key = 0;
            return;
        }
    }
    if (this->GetDroppedDown()) {
        g->HideInplaceEdit();
        if (Key == VK_PRIOR || Key == VK_NEXT || Key == VK_LEFT || Key == VK_RIGHT || Key == VK_UP || Key == VK_DOWN)
            Key = 0;
    } else if (Key == VK_END) {
        Base::KeyDown(Key, Shift);
        return;
    }
    g->DoneInplaceEdit(Key, Shift);
    if (g->GetNavigation()->GetAdvanceOnEnter() && g->GetNavigation()->GetAdvanceAutoEdit())
        g->ShowInplaceEdit();
    Key = 0;
    Base::KeyDown(Key, Shift);
}

template <class Base>
void TGridDropDownEditor<Base>::KeyPress(wchar_t& Key)
{
    if (FGrid->OnKeyPress)
        FGrid->OnKeyPress(this, Key);
    if (Key == VK_ESCAPE || Key == VK_RETURN || Key == VK_TAB)
        Key = 0;
    Base::KeyPress(Key);
}

template <class Base>
void TGridDropDownEditor<Base>::Change()
{
    Base::Change();
    if (FGrid->OnEditChange)
        FGrid->OnEditChange(FGrid, FGrid->GetCol(), FGrid->GetRow(), this->GetText());
}

template <class Base>
void TGridDropDownEditor<Base>::DoExit()
{
    FGrid->HideInplaceEdit();
    Base::DoExit();
}
