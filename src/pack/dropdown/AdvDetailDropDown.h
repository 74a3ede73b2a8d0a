// A drop-down listing detail items (image, caption, notes below it). The
// edit completes typed text from the captions, Enter accepts an exactly typed
// caption, and the popup list moves with the arrow and page keys, the wheel
// and typed initials.
#pragma once

#include "AdvItemPicker.h"

enum TVerticalAlignment { taAlignTop, taAlignBottom, taVerticalCenter };

class TDetailItem : public TDropDownPictureItem {
public:
    explicit TDetailItem(TCollection* Collection) : TDropDownPictureItem(Collection) {}
    void Assign(TPersistent* Source) override;

    // Mini-HTML drawn below the caption.
    const String& GetNotes() const { return notes_; }
    void SetNotes(const String& Value) { notes_ = Value; }
    TObject* GetItemObject() const { return itemObject_; }
    void SetItemObject(TObject* Value) { itemObject_ = Value; }
    int GetTag() const { return tag_; }
    void SetTag(int Value) { tag_ = Value; }

private:
    String notes_;
    TObject* itemObject_ = nullptr;
    int tag_ = 0;
};

class TDetailItems : public TDropDownPictureItems<TDetailItem> {
public:
    using TDropDownPictureItems::TDropDownPictureItems;
    // The first item whose caption is exactly AValue, -1 for none.
    int IndexOf(const String& AValue) const;
};

using TOnDrawSelectedItem = std::function<void(TObject* Sender, TCanvas* Canvas, TRect R)>;

class TAdvDetailDropDown : public TAdvItemPicker<TAdvDetailDropDown>,
                           public TItemStepping<TAdvDetailDropDown> {
public:
    explicit TAdvDetailDropDown(TComponent* AOwner);
    void AfterConstruction() override;

    TDetailItems* GetItems() const { return Items.get(); }
    void SetItems(TDetailItems* Value) { Items->Assign(Value); }
    int GetItemIndex() const { return ItemIndex; }
    // A valid item: its caption becomes the text and OnSelect fires; -1
    // empties the text; anything else is ignored.
    void SetItemIndex(int Value);
    int GetItemHeight() const { return ItemHeight; }
    void SetItemHeight(int Value) { ItemHeight = Value; }
    TItemLayout GetLayout() const { return Layout; }
    void SetLayout(TItemLayout Value) { Layout = Value; }
    TItemAppearance* GetItemAppearance() const { return ItemAppearance.get(); }
    void SetItemAppearance(TItemAppearance* Value) { ItemAppearance->Assign(Value); }
    TFont* GetCaptionFont() const { return CaptionFont.get(); }
    void SetCaptionFont(TFont* Value) { CaptionFont->Assign(Value); }
    TFont* GetNotesFont() const { return NotesFont.get(); }
    void SetNotesFont(TFont* Value) { NotesFont->Assign(Value); }
    TVerticalAlignment GetImageVAlign() const { return ImageVAlign; }
    void SetImageVAlign(TVerticalAlignment Value) { ImageVAlign = Value; }
    TAdvCustomItemSelector* GetItemSelector() const { return ItemSelector; }
    const String& GetCurSearch() const { return CurSearch; }
    TTimer* GetKeyTimer() const { return KeyTimer; }

    // The step keys' SelectFirst and SelectNext, not a parent window's focus
    // moves of those names.
    using TItemStepping::SelectFirst;
    using TItemStepping::SelectNext;

    void BeforeDropDown() override;
    void OpenDropDown() override;
    void AdjustDropDownSize() override;
    void CloseDropDown(bool Cancel) override;
    void DropDownSizing() override;

    bool MatchCase = false;
    bool MatchStart = false;
    TNotifyEvent OnSelect;
    TOnDrawSelectedItem OnDrawSelectedImage;

protected:
    void CreateDropDownForm() override;
    void WheelDown() override;
    void WheelUp() override;
    void Dispatch(TMessage& Message) override;
    // Completion of the typed text from the captions.
    void Change() override;
    void KeyDown(Word& Key, TShiftState Shift) override;
    void KeyUp(Word& Key, TShiftState Shift) override;

private:
    void LoadSelector();
    void SelectorItemSelect(TObject* Sender);
    void DrawListItem(TObject* Sender, TCanvas* Canvas, TRect R, int Index);
    void ListItemSize(TObject* Sender, TSize& Size);
    // Moves the open list's selection without closing the popup.
    void MoveListIndex(int Index);
    void HandleDetailKeyDown(TMessage& Message);

    TAdvCustomItemSelector* ItemSelector = nullptr;
    TItemLayout Layout = ilCaptionRight;
    TOwned<TDetailItems> Items;
    int ItemIndex = -1;
    TOwned<TItemAppearance> ItemAppearance;
    bool InternalCall = false;
    TTimer* KeyTimer = nullptr;
    String CurSearch;
    int OldItemIndex = -1;
    int ItemHeight = 22;
    TOwned<TFont> CaptionFont;
    TOwned<TFont> NotesFont;
    bool WorkMode = true;
    bool ItemChange = false;
    int ItemIdx = 0;
    int ItemSel = 0;
    String OldValue;
    TVerticalAlignment ImageVAlign = taVerticalCenter;
    bool completing_ = false;
};
