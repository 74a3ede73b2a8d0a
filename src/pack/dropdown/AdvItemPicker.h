// What the pickers of items (colours, details, images) share: their item
// appearance and their open list follow the component and selection styles,
// and the step keys move the selection over their items.
#pragma once

#include "AdvDropDownSelector.h"

// Derived gives GetItemAppearance() and GetItemSelector() (null while the
// popup is not made).
template <class Derived>
class TAdvItemPicker : public TAdvCustomDropDown {
public:
    using TAdvCustomDropDown::TAdvCustomDropDown;

    void STDMETHODCALLTYPE SetComponentStyle(TPackStyle AStyle) override
    {
        TAdvCustomDropDown::SetComponentStyle(AStyle);
        ApplyItemAppearanceStyle(Self().GetItemAppearance(), AStyle);
    }

    void SetSelectionColorStyle(TSelectionColorStyle Value) override
    {
        TAdvCustomDropDown::SetSelectionColorStyle(Value);
        if (TAdvCustomItemSelector* selector = Self().GetItemSelector())
            selector->GetItemAppearance()->SetColorStyle(Value);
    }

private:
    Derived& Self() { return static_cast<Derived&>(*this); }
};

// The step keys of a picker: Derived gives GetItems()->Count(),
// GetItemIndex() and SetItemIndex().
template <class Derived>
class TItemStepping {
public:
    void SelectFirst() { StepItem(TItemStep::First); }
    void SelectLast() { StepItem(TItemStep::Last); }
    void SelectNext() { StepItem(TItemStep::Next); }
    void SelectPrevious() { StepItem(TItemStep::Previous); }

    void StepItem(TItemStep Step)
    {
        auto& self = static_cast<Derived&>(*this);
        const int index = SteppedItemIndex(self.GetItems()->Count(), self.GetItemIndex(), Step);
        if (index >= 0)
            self.SetItemIndex(index);
    }
};
