// The user's own buttons in a skinned form's title, left of the system
// buttons, as the caption layout, hit test, painting and mouse use them.
// Changing what shows (Visible, Glyph) repaints the owner's frame.
#pragma once

#include "Controls.h"
#include "sSkinProvider.h"
#include <functional>
#include <vector>

class TsTitleButton : public TObject {
public:
    TsTitleButton() : Glyph(New<TBitmap>())
    {
        // The running fade shows the old picture: any change of the glyph,
        // also one made in place, ends it.
        Glyph->OnChange = [this](TObject*) { FreeAndNil(Data.cpTimer); };
    }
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
    TMouseEvent OnMouseUp;                           // a completed click
    TMouseEvent OnMouseDown;                         // a left press on it
    String Hint;                                     // shown while it is hot
    String Name = L"TsTitleButton";
    THintWindow* HintWnd = nullptr;                  // owned: its hint while shown
    TsSkinProvider* FOwner = nullptr;                // the provider of the collection

    String GetDisplayName() const { return Name; }
    void SetName(const String& Value) { Name = Value.empty() ? String(L"TsTitleButton") : Value; }
    // Stores a change and repaints the owner's frame.
    void SetVisible(bool Value)
    {
        if (Visible == Value)
            return;
        Visible = Value;
        RepaintOwner();
    }
    void SetGlyph(TBitmap* Value)
    {
        Glyph->Assign(Value);
        RepaintOwner();
    }
    // Copies everything but Visible, which stays the destination's own.
    void AssignTo(TsTitleButton* Dest) const
    {
        if (!Dest)
            throw EConvertError(L"Cannot assign a TsTitleButton to nothing");
        Dest->Enabled = Enabled;
        Dest->Glyph->Assign(Glyph);
        Dest->Hint = Hint;
        Dest->Name = Name;
        Dest->UseSkinData = UseSkinData;
        Dest->OnMouseDown = OnMouseDown;
        Dest->OnMouseUp = OnMouseUp;
    }
    void DoMouseDown(TMouseButton Button, TShiftState Shift, int X, int Y)
    {
        if (OnMouseDown)
            OnMouseDown(this, Button, Shift, X, Y);
    }
    void DoMouseUp(TMouseButton Button, TShiftState Shift, int X, int Y)
    {
        if (OnMouseUp)
            OnMouseUp(this, Button, Shift, X, Y);
    }
    // Its stored properties in a component stream (the glyph's bitmap file
    // as "Glyph.Data", only when there is one).
    void WriteProperties(TWriter& Writer) const;
    // False for a name it does not know; a bad value raises EReadError.
    bool ReadProperty(TReader& Reader, const String& Name);

private:
    void RepaintOwner()
    {
        if (!FOwner || !FOwner->Form || !FOwner->Form->HandleAllocated() || !FOwner->FCommonData)
            return;
        FOwner->FCommonData->BGChanged = true;
        FOwner->RedrawNonClientArea();
    }
};

class TsTitleButtons : public TPersistent {
public:
    explicit TsTitleButtons(TsSkinProvider* AOwner = nullptr) : FOwner(AOwner) {}
    ~TsTitleButtons() override
    {
        FOwner = nullptr;
        Clear();
    }
    // The collection value of a component stream.
    void WriteItems(TWriter& Writer) const;
    // Replaces the buttons by the stream's; a bad value raises EReadError
    // and leaves the buttons as they were.
    void ReadItems(TReader& Reader);
    // Its own buttons go; From's come in their place (From is left empty).
    void TakeItems(TsTitleButtons& From);
    TsTitleButton* Add()
    {
        items_.push_back(New<TsTitleButton>());
        items_.back()->FOwner = FOwner;
        return items_.back();
    }
    TsSkinProvider* GetOwner() const { return FOwner; }
    TsSkinProvider* FOwner = nullptr;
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
