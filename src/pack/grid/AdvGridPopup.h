// The floating toolbar a grid shows over a cell (its PopupToolBar). This
// base keeps the grid, the cell and whether it shows; a descendant with a
// window does the showing and says where it lies.
#pragma once

#include "Classes.h"
#include "Graphics.h"

class TAdvStringGrid;

class TAdvGridPopup : public TComponent {
public:
    explicit TAdvGridPopup(TComponent* AOwner) : TComponent(AOwner) {}

    // PT is a screen point: the popup's top-left corner.
    virtual void Show(TPoint PT)
    {
        (void)PT;
        FVisible = true;
    }
    virtual void Hide() { FVisible = false; }
    bool GetVisible() const { return FVisible; }
    // Whether the screen point PT lies over the popup; a popup without a
    // window covers nothing.
    virtual bool PtOnPopup(TPoint PT) const
    {
        (void)PT;
        return false;
    }

    // The grid it shows for; a grid that goes away takes the showing along.
    TAdvStringGrid* GetGrid() const { return FGrid; }
    void SetGrid(TAdvStringGrid* Value) { FGrid = Value; }
    // The cell (display column, row) the popup belongs to.
    TPoint GetCell() const { return FCell; }
    void SetCell(TPoint Value) { FCell = Value; }

protected:
    void Notification(TComponent* AComponent, TOperation Operation) override;

private:
    bool FVisible = false;
    TAdvStringGrid* FGrid = nullptr;
    TPoint FCell{-1, -1};
};
