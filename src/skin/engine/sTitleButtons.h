// The user's own buttons in a skinned form's title, left of the system
// buttons: for now what the caption layout, hit test, painting and mouse
// need of them. Their streaming and designer come with the title buttons
// themselves.
#pragma once

#include "Controls.h"
#include "sSkinProvider.h"
#include <functional>
#include <vector>

class TsTitleButton : public TObject {
public:
    TsTitleButton() : Glyph(New<TBitmap>()) {}
    ~TsTitleButton() override
    {
        FreeAndNil(Data.cpTimer);
        FreeAndNil(Glyph);
        FreeAndNil(HintWnd);
    }

    bool Visible = true;
    bool Enabled = true;
    bool UseSkinData = true;   // drawn on the skin's title-button image
    TBitmap* Glyph = nullptr;  // owned; empty: none
    TsCaptionButton Data;      // place, state and hit code in the caption
    std::function<void(TsTitleButton*)> OnMouseUp;   // a completed click
    TMouseEvent OnMouseDown;                         // a left press on it
    String Hint;                                     // shown while it is hot
    String Name = L"TsTitleButton";
    THintWindow* HintWnd = nullptr;                  // owned: its hint while shown
};

class TsTitleButtons : public TPersistent {
public:
    ~TsTitleButtons() override { Clear(); }
    TsTitleButton* Add()
    {
        items_.push_back(New<TsTitleButton>());
        return items_.back();
    }
    void Clear()
    {
        for (TsTitleButton* item : items_)
            item->Free();
        items_.clear();
    }
    int Count() const { return static_cast<int>(items_.size()); }
    // Null outside 0 .. Count - 1.
    TsTitleButton* Items(int Index) const
    {
        return Index >= 0 && Index < Count() ? items_[static_cast<size_t>(Index)] : nullptr;
    }

private:
    std::vector<TsTitleButton*> items_;
};

// The provider's title buttons (FTitleButtons); null for none.
inline TsTitleButtons* TitleButtonsOf(const TsSkinProvider* Provider)
{
    return Provider ? dynamic_cast<TsTitleButtons*>(Provider->FTitleButtons) : nullptr;
}
