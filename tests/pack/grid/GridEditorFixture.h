// The shown editing grid the editor tests share: 6 x 8 with one fixed row
// and column, goEditing and the focus; one column edits with a chosen kind.
#pragma once

#include "DataGridSupport.h"
#include "GridKeyInput.h"

namespace datagrid_test {

inline void PumpEditors()
{
    for (int i = 0; i < 4; ++i)
        Application->ProcessMessages();
}

struct TEditorGrid : TShownGrid<> {
    // ColWidth: the default column width, 0 to keep the grid's.
    explicit TEditorGrid(int ColWidth = 0) : TShownGrid<>(6, 8)
    {
        grid->SetOptions(grid->GetOptions() + goEditing);
        if (ColWidth > 0)
            grid->SetDefaultColWidth(ColWidth);
        SetForegroundWindow(form->Handle());
        grid->SetFocus();
        PumpEditors();
    }
    // Column edits with Kind; the others with the text editor.
    void KindInColumn(TEditorType Kind, int Column = 2)
    {
        grid->OnGetEditorType = [Kind, Column](TObject*, int ACol, int, TEditorType& AEditor) {
            if (ACol == Column)
                AEditor = Kind;
        };
    }
    // Opens the cell's editor with a real F2.
    void Edit(int col, int row)
    {
        grid->FocusCell(col, row);
        grid->SetFocus();
        PumpEditors();
        PressChord({VK_F2});
        PumpEditors();
    }
    bool Shown(TWinControl* c) const { return c && c->HandleAllocated() && IsWindowVisible(c->GetHandle()); }
    bool Focused(TWinControl* c) const
    {
        const HWND focus = GetFocus();
        return c && c->HandleAllocated() && (focus == c->GetHandle() || IsChild(c->GetHandle(), focus));
    }
};

} // namespace datagrid_test
