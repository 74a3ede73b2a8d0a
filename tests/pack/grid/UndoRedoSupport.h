// A shown grid whose changes go through a history, and a picture of every
// stored cell, for the tests of undo and redo.
#pragma once

#include "DataGridSupport.h"
#include "GridKeyInput.h"
#include "Clipbrd.h"

namespace datagrid_test {

// A shown grid of five columns and five rows (one fixed of each) whose
// changes go through a history, on a form in front so that mouse and keys
// reach it.
struct TMovesGrid : TShownGrid<> {
    TAdvGridUndoRedo* history = New<TAdvGridUndoRedo>(form);
    TMovesGrid() : TShownGrid<>(5, 5)
    {
        grid->SetUndoRedo(history);
        SetForegroundWindow(form->Handle());
        grid->SetFocus();
        PumpKeys();
    }
    // A change as an edit makes it: recorded, then written.
    void Change(int c, int r, const String& text)
    {
        history->RegisterChange(c, r, grid->GetCellText(c, r), text);
        grid->SetCellText(c, r, text);
    }
    POINT Centre(int col, int row) const
    {
        const TRect r = grid->CellRect(col, row);
        POINT p{(r.left + r.right) / 2, (r.top + r.bottom) / 2};
        ::ClientToScreen(grid->GetHandle(), &p);
        return p;
    }
    void Select(int left, int top, int right, int bottom)
    {
        grid->SetSelection({left, top, right, bottom});
    }
};

// Every stored cell, row by real row and column by real column, hidden rows
// and columns included, written as the table writes grids: "12" for the
// text "r1c2", "-" for an empty cell, any other text as it is; cells parted
// by blanks and rows by "|".
inline String StoredPicture(TAdvStringGrid* g)
{
    String picture;
    for (int r = 0; r < g->TotalRowCount(); ++r) {
        TStrings* hidden = g->GetHiddenRowStrings(r);
        const int display = g->DisplRowIndex(r);
        if (r > 0)
            picture += L"|";
        for (int c = 0; c < g->TotalColCount(); ++c) {
            const String text = hidden ? (c < hidden->Count() ? hidden->Get(c) : String()) : g->GetCells(c, display);
            const bool name = text.size() == 4 && text[0] == L'r' && text[2] == L'c' && iswdigit(text[1]) &&
                              iswdigit(text[3]);
            if (c > 0)
                picture += L" ";
            picture += text.empty() ? String(L"-") : name ? text.substr(1, 1) + text.substr(3, 1) : text;
        }
    }
    return picture;
}

inline void PutOnClipboard(const String& text)
{
    Clipboard()->SetAsText(text);
}

} // namespace datagrid_test
