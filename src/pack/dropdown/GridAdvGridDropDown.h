// The grid's editor of edAdvGridDropDown cells: a grid drop-down keeping the
// key protocol of the grid's other drop-down editors. It lives with the grid
// drop-down, above the grid's library, and GridAdvGridDropDown_Initialize
// tells the grid how to make and load it.
#pragma once

#include "AdvCustomGridDropDown.h"
#include "AdvGridEditors.h"

class TGridAdvGridDropDown : public TGridDropDownEditor<TCustomAdvGridDropDown> {
public:
    using TGridDropDownEditor::TGridDropDownEditor;
    // The drop-down's popup grid; nil until the list first opens.
    TAdvStringGrid* GetGrid() const { return GetPopupGrid(); }
    // The grid that edits with it.
    TAdvStringGrid* GetEditedGrid() const { return FGrid; }
};

void GridAdvGridDropDown_Initialize();
