// A drop-down whose value is one image of a list: the edit shows the chosen
// image centred, the popup shows all items in an item selector, and the
// keys, the wheel and typed captions move the choice.
#pragma once

#include "AdvDetailDropDown.h"
#include "AdvItemPicker.h"

class TImageItem : public TDropDownPictureItem {
public:
    explicit TImageItem(TCollection* Collection) : TDropDownPictureItem(Collection) {}
    void Assign(TPersistent* Source) override;

    const String& GetHint() const { return hint_; }
    void SetHint(const String& Value) { hint_ = Value; }

private:
    String hint_;
};

class TImageItems : public TDropDownPictureItems<TImageItem> {
public:
    using TDropDownPictureItems::TDropDownPictureItems;
};

class TAdvImagePickerDropDown : public TAdvItemPicker<TAdvImagePickerDropDown>,
                                public TItemStepping<TAdvImagePickerDropDown> {
public:
    explicit TAdvImagePickerDropDown(TComponent* AOwner);
    ~TAdvImagePickerDropDown() override;
    void AfterConstruction() override;

    TImageItems* GetItems() const { return Items.get(); }
    void SetItems(TImageItems* Value) { Items->Assign(Value); }
    int GetItemIndex() const { return ItemIndex; }
    // Nothing for the current index or one past the items; -1 clears.
    void SetItemIndex(int Value);
    // The selected item's image index, -1 for none; writing selects the
    // first item with that image index, or none.
    int GetImageIndex() const;
    void SetImageIndex(int Value);
    int GetColumns() const { return Columns; }
    void SetColumns(int Value) { Columns = Value; }
    TItemLayout GetLayout() const { return Layout; }
    void SetLayout(TItemLayout Value) { Layout = Value; }
    TItemAppearance* GetItemAppearance() const { return ItemAppearance.get(); }
    void SetItemAppearance(TItemAppearance* Value) { ItemAppearance->Assign(Value); }
    TAdvCustomItemSelector* GetItemSelector() const { return ItemSelector; }
    const String& GetSearchText() const { return SearchText; }
    TTimer* GetKeyTimer() const { return KeyTimer; }

    // The step keys' SelectFirst and SelectNext, not a parent window's focus
    // moves of those names.
    using TItemStepping::SelectFirst;
    using TItemStepping::SelectNext;

    // One item per image of Images.
    void AddImagesFromImageList();
    // One item per file that Pattern matches; folders are left out. A file
    // that cannot be read as a picture gives an item without an image.
    void AddImagesFromFolder(const String& Pattern, bool SetImageCaption);

    void BeforeDropDown() override;
    void AdjustDropDownSize() override;
    void CloseDropDown(bool Cancel) override;

    TNotifyEvent OnSelect;
    TOnDrawSelectedItem OnDrawSelectedImage;
    AdvDropDown::TDrawItemEvent OnDrawItem;

protected:
    void CreateDropDownForm() override;
    void WheelDown() override;
    void WheelUp() override;
    void PaintEditArea() override;
    void Dispatch(TMessage& Message) override;

private:
    void LoadSelector();
    void SelectorItemSelected(TObject* Sender);
    void InternalSelect(int Index);
    void HandleImageKeyDown(TMessage& Message, bool HandledBefore);
    void DrawSelectedImage();

    TAdvCustomItemSelector* ItemSelector = nullptr;
    int Columns = 1;
    TItemLayout Layout = ilCaptionRight;
    TOwned<TImageItems> Items;
    int ItemIndex = -1;
    TOwned<TItemAppearance> ItemAppearance;
    bool InternalCall = false;
    TTimer* KeyTimer = nullptr;
    String SearchText;
    int OldItemIndex = -1;
};
