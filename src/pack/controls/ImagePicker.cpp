// The image picker: its items, the list entries built from them, selection
// and plain item drawing.
#include "ImagePicker.h"
#include "GdiHandles.h"
#include "ImgList.h"
#include "SysUtils.h"
#include <algorithm>
#include "System.h"

namespace {

// One delimiter for every picker of the program.
wchar_t pickerDelimiter = L'|';

// Field 0 (image index), 1 (caption) or 2 (position) of an entry
// "image|caption|position". A caption may hold the delimiter itself, so the
// image index ends at the first delimiter, the position starts after the
// last, and the caption is everything between.
String Field(const String& Entry, int FieldIndex, wchar_t Delimiter)
{
    // With "3|a|b|0" the first delimiter is at 1 and the last at 5, so the fields are "3", "a|b"
    // and "0".
    const std::size_t first = Entry.find(Delimiter);
    const std::size_t last = Entry.rfind(Delimiter);
    if (first == String::npos)
        return FieldIndex == 0 ? Entry : String();
    switch (FieldIndex) {
    case 0: return Entry.substr(0, first);
    // With a single delimiter, as in "3|a", the rest is the caption and field 2 is empty.
    case 1: return last == first ? Entry.substr(first + 1) : Entry.substr(first + 1, last - first - 1);
    case 2: return last == first ? String() : Entry.substr(last + 1);
    default: return {};
    }
}

} // namespace

// ---------------------------------------------------------------------------
void TImagePickerItem::Assign(TPersistent* Source)
{
    auto* src = dynamic_cast<TImagePickerItem*>(Source);
    if (!src) {
        TCollectionItem::Assign(Source);
        return;
    }
    FImageIndex = src->FImageIndex;
    FCaption = src->FCaption;
    FTag = src->FTag;
    // The fields are copied directly rather than through the setters, so one notification covers
    // all three.
    Changed(true);
}

void TImagePickerItem::SetImageIndex(int Value)
{
    if (StoreChanged(FImageIndex, Value))
        Changed(false);
}

void TImagePickerItem::SetCaption(const String& Value)
{
    if (StoreChanged(FCaption, Value))
        Changed(false);
}

String TImagePickerItem::GetDisplayName() const
{
    // Built from the current index, so the name changes when the item moves: the first item is
    // "Item0".
    return L"Item" + IntToStr(GetIndex());
}

TImagePickerItemCollection::TImagePickerItemCollection(TImagePicker* AOwner)
    : TTypedCollection(AOwner), FOwner(AOwner)
{
}

// Exact, case-sensitive match; the first of several equal captions wins, and -1 means none.
int TImagePickerItemCollection::IndexOf(const String& Caption) const
{
    for (int i = 0; i < Count(); ++i)
        if (Items(i)->GetCaption() == Caption)
            return i;
    return -1;
}

// Ignores which item changed: the whole entry list is rewritten, because each entry also holds its
// item's position.
void TImagePickerItemCollection::Update(TCollectionItem*)
{
    FOwner->BuildItems();
    FOwner->Invalidate();
}

// ---------------------------------------------------------------------------
TImagePicker::TImagePicker(TComponent* AOwner) : TAdvCustomCombo(AOwner)
{
    FImagePickerItems.reset(New<TImagePickerItemCollection>(this));
    // The entries are coded text such as "3|Red|0", so the control must draw them itself; DrawItem
    // takes them apart again.
    SetStyle(csOwnerDrawFixed);
    SetWidth(48);
}

TImagePicker::~TImagePicker()
{
    // The items go first, so that removing them rebuilds nothing.
    FUpdateCount = 1;
    FImagePickerItems.reset();
}

wchar_t TImagePicker::GetDelimiter()
{
    return pickerDelimiter;
}

void TImagePicker::SetDelimiter(wchar_t Value)
{
    pickerDelimiter = Value;
}

int TImagePicker::GetComponentVersion() const
{
    return (1 << 24) | (1 << 16) | (2 << 8) | 1;
}

// The picker doesn't own the list. It asks to be told when the list is freed, and Notification
// then clears the pointer, so the old list must be released from that before the new one is
// stored.
void TImagePicker::SetImages(TCustomImageList* Value)
{
    if (FImages == Value)
        return;
    if (FImages)
        FImages->RemoveFreeNotification(this);
    FImages = Value;
    if (FImages)
        FImages->FreeNotification(this);
    Invalidate();
}

void TImagePicker::Notification(TComponent* AComponent, TOperation Operation)
{
    TAdvCustomCombo::Notification(AComponent, Operation);
    if (Operation == opRemove && AComponent == FImages) {
        FImages = nullptr;
        Invalidate();
    }
}

void TImagePicker::SetShowCaption(bool Value)
{
    FShowCaption = Value;
    Invalidate();
}

void TImagePicker::SetEditHeight(int Value)
{
    FEditHeight = Value;
    // Only a positive height counts as set and then applies to the list's items too; otherwise
    // ListItemHeight measures text.
    FEditHeightSet = Value > 0;
    ApplyEditHeight();
}

int TImagePicker::ListItemHeight()
{
    if (FEditHeightSet || !HandleAllocated())
        return FEditHeight;
    // A new canvas on the control's DC, with a default font.
    TWindowDC dc(GetHandle());
    TOwned<TCanvas> canvas(New<TCanvas>());
    canvas->SetHandle(dc.Get());
    // Four pixels are added to the text height, so text 13 high gives items 17 high.
    const int height = canvas->TextHeight(L"gh") + 4;
    // The canvas must let go of the DC before TWindowDC, declared first and so destroyed last,
    // gives it up.
    canvas->SetHandle(nullptr);
    return height;
}

// The heights live in the window, so without one there is nothing to do; CreateWnd calls this
// again once it exists.
void TImagePicker::ApplyEditHeight()
{
    if (!HandleAllocated())
        return;
    // The selection field (-1) and the list's items (0).
    SendMessageW(GetHandle(), CB_SETITEMHEIGHT, static_cast<WPARAM>(-1), FEditHeight);
    SendMessageW(GetHandle(), CB_SETITEMHEIGHT, 0, ListItemHeight());
}

void TImagePicker::CreateWnd()
{
    TAdvCustomCombo::CreateWnd();
    // The default fills FEditHeight but leaves FEditHeightSet alone, so the list's items are still
    // measured from text.
    if (FEditHeight == 0)
        FEditHeight = 18;
    BuildItems();
    ApplyEditHeight();
    // FItemIndex holds an index that may have been set before the window existed; it can be
    // applied only after BuildItems has added the entries.
    if (FItemIndex >= 0)
        TCustomComboBox::SetItemIndex(FItemIndex);
}

void TImagePicker::Loaded()
{
    // The base call has to come first: BuildItems does nothing while csLoading is set.
    TAdvCustomCombo::Loaded();
    BuildItems();
    TCustomComboBox::SetItemIndex(FItemIndex);
    if (FSortedEx)
        SortItems();
    ApplyEditHeight();
}

void TImagePicker::SetSorted(bool Value)
{
    FSortedEx = Value;
    // While loading, only the flag is kept, and Loaded does the sorting. Turning sorting off
    // leaves the entries as they stand until the next BuildItems.
    if (Value && !ComponentState().Contains(csLoading))
        SortItems();
}

// Orders the entries by caption and keeps the same item selected. The selection is remembered by
// its object, since its index may change: "0|b|0", "1|a|1" becomes "1|a|1", "0|b|0", and a
// selected "b" moves from 0 to 1.
void TImagePicker::SortItems()
{
    TStrings* entries = TCustomComboBox::GetItems();
    TObject* selected = nullptr;
    if (const int index = TCustomComboBox::GetItemIndex(); index >= 0 && index < entries->Count())
        selected = entries->GetObject(index);
    // Sorting happens in a separate string list, which offers CustomSort and carries the objects
    // along with their strings.
    TOwned<TStringList> sorted(New<TStringList>());
    sorted->Assign(entries);
    const wchar_t delimiter = pickerDelimiter;
    sorted->CustomSort([delimiter](TStringList* list, int a, int b) {
        return AnsiCompareStr(Field(list->Get(a), 1, delimiter), Field(list->Get(b), 1, delimiter));
    });
    entries->Assign(sorted.get());
    if (selected)
        TCustomComboBox::SetItemIndex(entries->IndexOfObject(selected));
}

void TImagePicker::EndUpdate()
{
    // Only the call that takes the count from 1 to 0 rebuilds; a call without an open update is
    // ignored, so the count can't go negative.
    if (FUpdateCount == 0 || --FUpdateCount > 0)
        return;
    BuildItems();
}

// Rewrites the combo's entries from the item collection, reusing existing entries and trimming or
// adding at the end. It waits while loading or inside an update; EndUpdate and Loaded call it
// afterwards.
void TImagePicker::BuildItems()
{
    if (ComponentState().Contains(csLoading) || FUpdateCount > 0 || !FImagePickerItems)
        return;
    TStrings* entries = TCustomComboBox::GetItems();
    const int selected = TCustomComboBox::GetItemIndex();
    // A sorted list keeps its selected item rather than its place.
    TObject* selectedItem = FSortedEx && selected >= 0 && selected < entries->Count() ? entries->GetObject(selected)
                                                                                    : nullptr;
    const int count = FImagePickerItems->Count();
    while (entries->Count() > count)
        entries->Delete(entries->Count() - 1);
    for (int i = 0; i < count; ++i) {
        TImagePickerItem* item = FImagePickerItems->Items(i);
        // The last field is the item's place in the collection. It stays with the entry through
        // sorting, which is how Selection finds the item again.
        const String text = IntToStr(item->GetImageIndex()) + pickerDelimiter + item->GetCaption() +
                            pickerDelimiter + IntToStr(i);
        if (entries->Count() < i + 1) {
            entries->AddObject(text, item);
        } else {
            entries->Put(i, text);
            entries->PutObject(i, item);
        }
    }
    if (!FSortedEx) {
        // An index of -1 passes this test too and keeps the box empty; an index past the new end
        // isn't restored.
        if (selected < count)
            TCustomComboBox::SetItemIndex(selected);
        return;
    }
    // The rebuild wrote the entries in the items' order.
    TCustomComboBox::SetItemIndex(-1);
    SortItems();
    if (selectedItem)
        TCustomComboBox::SetItemIndex(entries->IndexOfObject(selectedItem));
}

// An index out of range, including -1 for no selection, gives an empty string, which callers see
// as a failed number or an unmatched caption.
String TImagePicker::EntryField(int Index, int FieldIndex) const
{
    TStrings* entries = TCustomComboBox::GetItems();
    if (Index < 0 || Index >= entries->Count())
        return {};
    return Field(entries->Get(Index), FieldIndex, pickerDelimiter);
}

int TImagePicker::GetItemIndex()
{
    return TCustomComboBox::GetItemIndex();
}

void TImagePicker::SetItemIndex(int Value)
{
    // Stored as the last known selection, so a later CBN_SELCHANGE for the same index isn't
    // reported as a change.
    FItemIndex = Value;
    TCustomComboBox::SetItemIndex(Value);
}

// Goes through the entry's position field, not the combo index, because the two differ once
// sorted: if entry 0 is "1|a|1", the result is item 1. Null when nothing is selected or the
// position doesn't fit the collection.
TImagePickerItem* TImagePicker::Selection()
{
    int position = 0;
    if (!TryStrToInt(EntryField(GetItemIndex(), 2), position))
        return nullptr;
    if (position < 0 || position >= FImagePickerItems->Count())
        return nullptr;
    return FImagePickerItems->Items(position);
}

// Takes the first exact match in list order; without one the selection stays. Like the other two
// searches, it doesn't call Change.
void TImagePicker::SelectByCaption(const String& Value)
{
    const int count = TCustomComboBox::GetItems()->Count();
    for (int i = 0; i < count; ++i)
        if (EntryField(i, 1) == Value) {
            SetItemIndex(i);
            return;
        }
}

void TImagePicker::SelectByImageIdx(int Value)
{
    const int count = TCustomComboBox::GetItems()->Count();
    // Compared as text, which works because BuildItems writes the index with IntToStr.
    for (int i = 0; i < count; ++i)
        if (EntryField(i, 0) == IntToStr(Value)) {
            SetItemIndex(i);
            return;
        }
}

void TImagePicker::SelectByTag(int Value)
{
    TStrings* entries = TCustomComboBox::GetItems();
    for (int i = 0; i < entries->Count(); ++i) {
        // The tag isn't part of the entry's text, so it is read from the item attached to the
        // entry.
        auto* item = dynamic_cast<TImagePickerItem*>(entries->GetObject(i));
        if (item && item->GetTag() == Value) {
            SetItemIndex(i);
            return;
        }
    }
}

void TImagePicker::DropDown()
{
    TAdvCustomCombo::DropDown();
    // The window's height is the selection field and the dropped list.
    SetWindowPos(GetHandle(), nullptr, 0, 0, GetWidth(), FEditHeight + FDropHeight,
                 SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
    // Marks a list opened without a choice yet; a selection change clears it, and WM_LBUTTONUP
    // checks it.
    FDropped = true;
    TCustomComboBox::SetItemIndex(TCustomComboBox::GetItemIndex());
    Click();
}

void TImagePicker::Dispatch(TMessage& Message)
{
    switch (Message.Msg) {
    case CN_COMMAND:
        // Other notifications go on to the base class; the selection change is handled completely
        // here.
        if (HIWORD(Message.WParam) != CBN_SELCHANGE)
            break;
        FDropped = false;
        // Some platforms also report a key that left the selection where it
        // was; only a new selection is a change.
        if (StoreChanged(FItemIndex, GetItemIndex()))
            Change();
        return;
    case CM_FONTCHANGED:
        // A new font makes the platform measure the selection field again.
        TAdvCustomCombo::Dispatch(Message);
        ApplyEditHeight();
        return;
    case CN_MEASUREITEM: {
        auto* measure = reinterpret_cast<MEASUREITEMSTRUCT*>(Message.LParam);
        // itemID is unsigned, and the selection field is reported as -1, so the cast is what makes
        // the test for it work.
        const int height = static_cast<int>(measure->itemID) < 0 ? (FEditHeight > 0 ? FEditHeight : 18)
                                                                 : ListItemHeight();
        measure->itemHeight = static_cast<UINT>(std::max(height, 1));
        Message.Result = TRUE;
        return;
    }
    case WM_CHAR:
        // The base class handles the key first, so the lookup starts from the selection it leaves.
        TAdvCustomCombo::Dispatch(Message);
        LookupTyped(static_cast<wchar_t>(Message.WParam));
        return;
    case WM_KEYDOWN:
        switch (Message.WParam) {
        case VK_ESCAPE: case VK_PRIOR: case VK_NEXT: case VK_END: case VK_HOME:
        case VK_LEFT: case VK_UP: case VK_RIGHT: case VK_DOWN:
            // Moving by key ends the typed search, so the next character starts a new one. The key
            // itself still reaches the base class.
            FLookup.clear();
            break;
        case VK_BACK:
            if (!FLookup.empty())
                FLookup.pop_back();
            break;
        default:
            break;
        }
        break;
    case WM_LBUTTONUP:
        TAdvCustomCombo::Dispatch(Message);
        // A list closed without a choice leaves the item chosen before it.
        if (FDropped && !GetDroppedDown()) {
            TCustomComboBox::SetItemIndex(FItemIndex);
            FDropped = false;
        }
        return;
    default:
        break;
    }
    TAdvCustomCombo::Dispatch(Message);
}

// Selects an entry whose caption starts with the typed text, ignoring case. With FLookupIncr, keys
// add up to a longer prefix; without it, each key replaces the last.
void TImagePicker::LookupTyped(wchar_t Key)
{
    // Enter, Escape, Tab and Backspace arrive as characters too.
    if (Key < L' ')
        return;
    FLookup = FLookupIncr ? FLookup + Key : String(1, Key);
    const int count = TCustomComboBox::GetItems()->Count();
    auto startsWith = [this](int Index, const String& Lookup, bool LocaleUpper) {
        const String caption = EntryField(Index, 1);
        if (caption.empty() || caption.size() < Lookup.size())
            return false;
        const String start = caption.substr(0, Lookup.size());
        return LocaleUpper ? AnsiUpperCase(start) == AnsiUpperCase(Lookup) : UpperCase(start) == UpperCase(Lookup);
    };
    const int selected = GetItemIndex();
    int found = -1;
    if (selected >= 0 || FLookupIncr) {
        // From the selected item on, then round to the top.
        const int from = std::max(selected, 0);
        // The selected entry is tried first, so a longer prefix can stay on it. With 5 entries and
        // 3 selected, the order is 3, 4, 0, 1, 2. An empty list never enters the loop, so there is
        // no division by zero.
        for (int n = 0; n < count && found < 0; ++n)
            if (startsWith((from + n) % count, FLookup, true))
                found = (from + n) % count;
    } else {
        for (int i = 0; i < count && found < 0; ++i)
            if (startsWith(i, FLookup, false))
                found = i;
    }
    // When the longer prefix matches nothing, the new key begins a fresh search from the top: "ab"
    // followed by "x" fails as "abx" and is retried as "x".
    if (found < 0 && FLookupIncr) {
        FLookup = String(1, Key);
        for (int i = 0; i < count && found < 0; ++i)
            if (startsWith(i, FLookup, true))
                found = i;
    }
    if (found < 0 || found == selected)
        return;
    SetItemIndex(found);
    // Selecting from code sends no CBN_SELCHANGE, so the change has to be reported here.
    Change();
}

void TImagePicker::DrawItem(int Index, TRect Rect, UINT State)
{
    TCanvas* canvas = GetCanvas();
    const TColor back = (State & ODS_SELECTED) ? clHighlight : GetColor();
    canvas->GetBrush()->SetColor(back);
    canvas->GetPen()->SetColor(back);
    canvas->GetFont()->SetColor((State & ODS_SELECTED) ? clHighlightText : GetFont()->GetColor());
    canvas->FillRect(Rect);
    // A negative index is the empty selection field, which gets its background only.
    if (Index >= 0) {
        int left = Rect.left + 2;
        int image = -1;
        if (FImages && TryStrToInt(EntryField(Index, 0), image) && image >= 0 && image < FImages->Count())
            FImages->Draw(canvas, left, Rect.top, image);
        // The closed box shows the image alone unless ShowCaption.
        if (!(State & ODS_COMBOBOXEDIT) || FShowCaption) {
            // Moves past the list's image width even if this entry has no valid image, so captions
            // line up: from Rect.left 0 and 16-pixel images, text starts at 2 + 16 + 4 = 22.
            left += (FImages ? FImages->GetWidth() : 0) + 4;
            const String caption = EntryField(Index, 1);
            RECT textRect = TRect(left, Rect.top, Rect.right, Rect.bottom);
            const HDC dc = canvas->GetHandle();
            // Transparent mode keeps the filled background behind the text; the old mode is put
            // back since the DC isn't this method's own.
            const int oldMode = SetBkMode(dc, TRANSPARENT);
            DrawTextW(dc, caption.c_str(), static_cast<int>(caption.size()), &textRect,
                      DT_SINGLELINE | DT_VCENTER | DT_END_ELLIPSIS | DT_NOPREFIX);
            SetBkMode(dc, oldMode);
        }
    }
    canvas->GetBrush()->SetColor(GetColor());
    canvas->GetPen()->SetColor(GetColor());
}
