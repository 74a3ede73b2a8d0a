// The image picker. The popup's selector is refilled from Items at every
// opening (and by a page key when the counts differ). Selections the editor
// makes itself run with InternalCall set, so that they do not close the
// popup; a pick by mouse or Enter closes it.
#include "AdvImagePickerDropDown.h"

#include "GdiHandles.h"
#include "ImgList.h"
#include "ScopeExit.h"
#include "SysUtils.h"

#include <algorithm>

// ---------------------------------------------------------------------------
// Items.

void TImageItem::Assign(TPersistent* Source)
{
    // The base class copies what it knows; the hint is added only when the source is an image item
    // too.
    TDropDownPictureItem::Assign(Source);
    if (auto* source = dynamic_cast<TImageItem*>(Source))
        hint_ = source->hint_;
}

// ---------------------------------------------------------------------------
// Construction.

TAdvImagePickerDropDown::TAdvImagePickerDropDown(TComponent* AOwner)
    : TAdvItemPicker(AOwner), Items(New<TImageItems>(this)), ItemAppearance(New<TItemAppearance>(this))
{
    // The popup is refilled at every opening instead.
    Items->OnChange = [](TObject*) {};
}

// The timer's handler uses this object, so the timer is stopped before the members go. It is null
// if AfterConstruction never ran.
TAdvImagePickerDropDown::~TAdvImagePickerDropDown()
{
    if (KeyTimer)
        KeyTimer->SetEnabled(false);
}

// Sets the picker's defaults after the base class has done its own step. The editor is off, so
// keys choose items instead of typing text.
void TAdvImagePickerDropDown::AfterConstruction()
{
    TAdvCustomDropDown::AfterConstruction();
    SetAutoSize(false);
    SetEditorEnabled(false);
    SetDropDownEnabled(true);
    KeyTimer = New<TTimer>(this);
    KeyTimer->SetEnabled(false);
    KeyTimer->SetInterval(500);
    // One shot: it stops itself and drops the collected letters, so the next key starts a new
    // search.
    KeyTimer->OnTimer = [this](TObject*) {
        KeyTimer->SetEnabled(false);
        SearchText.clear();
    };
    SetCursor(crArrow);
}

void TAdvImagePickerDropDown::CreateDropDownForm()
{
    TAdvCustomDropDown::CreateDropDownForm();
    // The selector is made once and kept. Colour, panel and control are set again on each call.
    if (!ItemSelector) {
        ItemSelector = New<TAdvCustomItemSelector>(this);
        ItemSelector->SetParent(FDropDownForm);
        ItemSelector->SetSelectorType(stImage);
        ItemSelector->SetLeft(0);
        ItemSelector->SetTop(0);
        ItemSelector->SetHeight(150);
    }
    ItemSelector->SetColor(FDropDownColor);
    ItemSelector->UpdateSelectorPanel();
    SetControl(ItemSelector);
}

// ---------------------------------------------------------------------------
// Selection.

void TAdvImagePickerDropDown::SetItemIndex(int Value)
{
    if (Value == ItemIndex || Value >= Items->Count())
        return;
    // Any negative value is stored as -1. The index is changed before Change and OnSelect run, so
    // their handlers already read the new choice.
    ItemIndex = Value < 0 ? -1 : Value;
    Invalidate();
    Change();
    if (OnSelect)
        OnSelect(this);
}

int TAdvImagePickerDropDown::GetImageIndex() const
{
    return ItemIndex < 0 ? -1 : Items->GetItem(ItemIndex)->GetImageIndex();
}

void TAdvImagePickerDropDown::SetImageIndex(int Value)
{
    for (int i = 0; i < Items->Count(); ++i)
        if (Items->GetItem(i)->GetImageIndex() == Value) {
            SetItemIndex(i);
            return;
        }
    SetItemIndex(-1);
}

void TAdvImagePickerDropDown::SelectorItemSelected(TObject*)
{
    // A stale selector may select past the items; SetItemIndex ignores that.
    SetItemIndex(ItemSelector->GetItemIndex());
    // Without this test, moving through an open popup by arrow or page keys would close it at the
    // first step.
    if (!InternalCall)
        CloseDropDown(false);
}

// Moves the selector without closing the popup and scrolls the item into view. An index out of
// range is ignored, which the arrow keys rely on at the first and last rows.
void TAdvImagePickerDropDown::InternalSelect(int Index)
{
    if (!ItemSelector || Index < 0 || Index >= ItemSelector->GetItems()->Count())
        return;
    InternalCall = true;
    // Clears the flag even when a handler throws; left set, it would keep later mouse picks from
    // closing the popup. It resets to false and not to the former value, so flagged calls must not
    // be nested.
    TScopeExit done([this] { InternalCall = false; });
    ItemSelector->SetItemIndex(Index);
    ItemSelector->ScrollItemInView(Index);
}

// ---------------------------------------------------------------------------
// Filling.

void TAdvImagePickerDropDown::AddImagesFromImageList()
{
    // Items are appended to those already there, so a second call adds the images again.
    if (!FImages)
        return;
    for (int i = 0; i < FImages->Count(); ++i)
        Items->Add()->SetImageIndex(i);
}

void TAdvImagePickerDropDown::AddImagesFromFolder(const String& Pattern, bool SetImageCaption)
{
    // The search returns bare file names, so the folder is cut from the pattern and put in front
    // of each one.
    const String folder = ExtractFilePath(Pattern);
    TSearchRec found; // its search ends with it
    if (FindFirst(Pattern, faAnyFile, found) != 0)
        return;
    do {
        // "." and "..", and folders in general, hold no picture.
        if (found.Attr & faDirectory)
            continue;
        // The item is added before the file is read, which is why a failed load still leaves an
        // item in the list.
        TImageItem* item = Items->Add();
        const String path = folder + found.Name;
        try {
            item->GetImage()->LoadFromFile(path);
            if (SetImageCaption)
                item->StoreCaption(ExtractFileName(path));
        } catch (...) {
            // The file comes from outside: what cannot be read leaves the
            // item without a picture and without a caption.
            item->GetImage()->SetGraphic(nullptr);
        }
        // A loader that swallowed the failure may leave a graphic without pixels.
        if (TGraphic* g = item->GetImage()->GetGraphic(); g && (g->GetEmpty() || g->GetWidth() <= 0)) {
            item->GetImage()->SetGraphic(nullptr);
            item->StoreCaption(String());
        }
    } while (FindNext(found) == 0);
}

// ---------------------------------------------------------------------------
// The popup.

void TAdvImagePickerDropDown::LoadSelector()
{
    if (!ItemSelector)
        return;
    // The handler is taken off while the selector is rebuilt, so that setting its index below
    // cannot reach SelectorItemSelected and close the popup or raise OnSelect.
    ItemSelector->OnItemSelect = nullptr;
    ItemSelector->SetColumns(Columns);
    ItemSelector->SetImages(FImages);
    ItemSelector->SetItemLayout(Layout);
    ItemSelector->SetColor(FDropDownColor);
    ItemSelector->SetItemAppearance(ItemAppearance.get());
    // Selector item i always mirrors Items entry i. SelectorItemSelected uses the selector's index
    // directly as ItemIndex, so filtering or sorting here would choose the wrong item.
    ItemSelector->GetItems()->Refill(Items->Count(), [this](int i, TSelectorItem* item) {
        TImageItem* source = Items->GetItem(i);
        item->SetCaption(source->GetCaption());
        item->SetImage(source->GetImage());
        item->SetImageIndex(source->GetImageIndex());
        item->SetHint(source->GetHint());
    });
    ItemSelector->UpdateSelectorPanel();
    ItemSelector->SetItemIndex(ItemIndex);
    ItemSelector->OnItemSelect = [this](TObject* Sender) { SelectorItemSelected(Sender); };
    ItemSelector->SetShowHint(GetShowHint());
}

void TAdvImagePickerDropDown::BeforeDropDown()
{
    TAdvCustomDropDown::BeforeDropDown();
    LoadSelector();
    if (ItemSelector) {
        // The wrapper passes the picker as sender in place of the selector. It is set at each
        // opening, so a handler assigned later is used from the next one.
        if (OnDrawItem)
            ItemSelector->OnDrawItem = [this](TObject*, TCanvas* c, TRect r, int i) { OnDrawItem(this, c, r, i); };
        else
            ItemSelector->OnDrawItem = nullptr;
    }
    // Remembered for CloseDropDown, which returns to this index when the popup is cancelled.
    OldItemIndex = ItemIndex;
}

// Sizes the selector to its contents before the base class sizes the popup. A width or height of 1
// or more set by the user is left alone.
void TAdvImagePickerDropDown::AdjustDropDownSize()
{
    if (!ItemSelector) {
        TAdvCustomDropDown::AdjustDropDownSize();
        return;
    }
    // An aligned control takes its size from its parent, so alignment is switched off before the
    // size is set.
    ItemSelector->SetAlign(alNone);
    TSize size{100, 50};
    ItemSelector->GetSelectorSize(size);
    if (FDropDownWidth < 1)
        ItemSelector->SetWidth(size.cx);
    if (FDropDownHeight < 1)
        ItemSelector->SetHeight(size.cy);
    TAdvCustomDropDown::AdjustDropDownSize();
    // The scroll bar would cover part of the items, so the form is widened by its width. This is
    // known only after the base class has set the final size.
    if (ItemSelector->GetVertScrollBar()->IsScrollBarVisible() && FDropDownForm)
        FDropDownForm->SetWidth(FDropDownForm->GetWidth() + GetSystemMetrics(SM_CXVSCROLL));
}

void TAdvImagePickerDropDown::CloseDropDown(bool Cancel)
{
    TAdvCustomDropDown::CloseDropDown(Cancel);
    // Keys change ItemIndex while the popup is still open, so cancelling has to put the old one
    // back. If that differs from the current index, Change and OnSelect run once more.
    if (Cancel && ItemSelector)
        SetItemIndex(OldItemIndex);
}

// ---------------------------------------------------------------------------
// Wheel and keys.

void TAdvImagePickerDropDown::WheelDown()
{
    TAdvCustomDropDown::WheelDown();
    if (!GetEnabled() || GetReadOnly() || !ItemSelector)
        return;
    // With the popup open the wheel moves only the highlight; closed, it changes the selection
    // itself, with the flag set as for keys.
    if (FDroppedDown) {
        ItemSelector->HotNext();
        return;
    }
    InternalCall = true;
    TScopeExit done([this] { InternalCall = false; });
    ItemSelector->SelectNext();
}

void TAdvImagePickerDropDown::WheelUp()
{
    TAdvCustomDropDown::WheelUp();
    if (!GetEnabled() || GetReadOnly() || !ItemSelector)
        return;
    if (FDroppedDown) {
        ItemSelector->HotPrevious();
        return;
    }
    InternalCall = true;
    TScopeExit done([this] { InternalCall = false; });
    ItemSelector->SelectPrevious();
}

// Runs after the base class has seen the key. HandledBefore tells that Dispatch already turned
// Enter into a pick, so OnSelect is not raised here a second time.
void TAdvImagePickerDropDown::HandleImageKeyDown(TMessage& Message, bool HandledBefore)
{
    // Keys pressed together with Alt are left to the base class.
    if (!GetEnabled() || GetKeyState(VK_MENU) < 0)
        return;
    const WPARAM key = Message.WParam;
    const bool open = FDroppedDown && ItemSelector;
    auto flagged = [this](auto&& Step) {
        InternalCall = true;
        TScopeExit done([this] { InternalCall = false; });
        Step();
    };
    switch (key) {
    case VK_RETURN:
        if (!HandledBefore && OnSelect)
            OnSelect(this);
        return;
    case VK_PRIOR:
    case VK_NEXT: {
        if (!ItemSelector)
            return;
        // Page keys also work with the popup closed, when the selector may lag behind Items. Only
        // the counts are compared; a changed caption waits for the next opening.
        if (ItemSelector->GetItems()->Count() != Items->Count())
            LoadSelector();
        const int n = ItemSelector->GetVisibleItemCount();
        if (n < 1)
            return;
        const int current = ItemSelector->GetItemIndex();
        // With 10 items, 4 visible and item 7 current, page down gives min(11, 9), the last item,
        // and page up gives 3.
        InternalSelect(key == VK_PRIOR ? std::max(current - n, 0) : std::min(current + n, Items->Count() - 1));
        return;
    }
    case VK_END:
    case VK_HOME:
        if (open)
            flagged([&] {
                if (key == VK_END)
                    ItemSelector->SelectLast();
                else
                    ItemSelector->SelectFirst();
            });
        else if (key == VK_END)
            SelectLast();
        else
            SelectFirst();
        return;
    case VK_LEFT:
    case VK_RIGHT:
        // With the editor on, left and right do nothing here.
        if (!FEditorEnabled && open)
            flagged([&] {
                if (key == VK_LEFT)
                    ItemSelector->SelectPrevious();
                else
                    ItemSelector->SelectNext();
            });
        return;
    case VK_UP:
    case VK_DOWN:
        if (open) {
            const int current = ItemSelector->GetItemIndex();
            // Up and down move by a whole row. With 3 columns, item 4 goes to 1 or 7; from item 1,
            // up gives -2, which InternalSelect ignores. With nothing selected, both keys go to
            // the first item.
            const int v = current < 0 ? 0 : current + (key == VK_UP ? -Columns : Columns);
            InternalSelect(v);
        } else if (key == VK_UP) {
            SelectPrevious();
        } else {
            SelectNext();
        }
        return;
    default:
        break;
    }
    if (GetKeyState(VK_CONTROL) < 0 || !ItemSelector)
        return;
    const wchar_t ch = TypeAheadChar(key);
    if (!ch)
        return;
    // Letters add up, so typing "a" and then "b" looks for "ab".
    SearchText += ch;
    flagged([&] { ItemSelector->LookupItem(SearchText); });
    // A running timer is not restarted, so the 500 ms count from the first letter, not from the
    // latest.
    if (!KeyTimer->GetEnabled())
        KeyTimer->SetEnabled(true);
}

void TAdvImagePickerDropDown::Dispatch(TMessage& Message)
{
    if (Message.Msg != WM_KEYDOWN) {
        TAdvCustomDropDown::Dispatch(Message);
        return;
    }
    bool handled = false;
    // The highlighted item is taken before the base class gets Enter, while the popup is still
    // open. The flag is not set, so this pick closes the popup.
    if (GetEnabled() && FDroppedDown && Message.WParam == VK_RETURN && ItemSelector &&
        ItemSelector->GetItemHot() >= 0) {
        ItemSelector->SetItemIndex(ItemSelector->GetItemHot());
        handled = true;
    }
    TAdvCustomDropDown::Dispatch(Message);
    HandleImageKeyDown(Message, handled);
}

// ---------------------------------------------------------------------------
// The chosen image in the edit.

void TAdvImagePickerDropDown::PaintEditArea()
{
    // The base class paints first; the image goes on top of its result.
    TAdvCustomDropDown::PaintEditArea();
    DrawSelectedImage();
}

void TAdvImagePickerDropDown::DrawSelectedImage()
{
    if (!HandleAllocated())
        return;
    // The edit rectangle is in client coordinates, so the client DC centres
    // the image in it whatever the border.
    TWindowDC dc(Handle());
    // The canvas only borrows the DC. Locals are destroyed in reverse order, so the handle is
    // taken back first, then the canvas goes, and the DC is released last.
    TOwned<TCanvas> canvas(New<TCanvas>());
    canvas->SetHandle(dc.Get());
    TScopeExit unlend([&] { canvas->SetHandle(nullptr); });
    const TRect r = GetEditRect();
    // A handler replaces the default drawing entirely and is called even when nothing is selected.
    if (OnDrawSelectedImage) {
        OnDrawSelectedImage(this, canvas.get(), r);
        return;
    }
    if (ItemIndex < 0 || ItemIndex >= Items->Count())
        return;
    TImageItem* item = Items->GetItem(ItemIndex);
    TGraphic* graphic = item->GetImage()->GetGraphic();
    if (graphic && !graphic->GetEmpty()) {
        // The item's own picture wins over the image list. A 16 pixel image in a 100 pixel wide
        // area starting at 2 is drawn at 2 + 84 / 2 = 44; a larger one sticks out evenly on both
        // sides.
        canvas->Draw(r.left + (r.Width() - graphic->GetWidth()) / 2, r.top + (r.Height() - graphic->GetHeight()) / 2,
                     graphic);
    } else if (FImages && item->GetImageIndex() >= 0) {
        FImages->Draw(canvas.get(), r.left + (r.Width() - FImages->GetWidth()) / 2,
                      r.top + (r.Height() - FImages->GetHeight()) / 2, item->GetImageIndex(), true);
    }
}
