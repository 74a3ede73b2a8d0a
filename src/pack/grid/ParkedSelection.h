// A selection parked just past the last column (HideSelection) would land
// on a cell once the column count changes: it is shown for the change and
// parked again after it.
#pragma once

#include "AdvGrid.h"

class TParkedSelection {
public:
    explicit TParkedSelection(TAdvStringGrid* Grid) : grid_(Grid), parked_(Grid->IsSelectionHidden())
    {
        if (parked_)
            grid_->UnHideSelection();
    }
    ~TParkedSelection()
    {
        if (parked_)
            grid_->HideSelection();
    }
    TParkedSelection(const TParkedSelection&) = delete;
    TParkedSelection& operator=(const TParkedSelection&) = delete;

private:
    TAdvStringGrid* grid_;
    bool parked_;
};
