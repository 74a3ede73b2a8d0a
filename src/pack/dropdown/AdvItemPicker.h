// What the pickers of items (colours, details, images) share: their item
// appearance and their open list follow the component and selection styles.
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
