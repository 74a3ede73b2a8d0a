// The detail drop-down. The popup list is an item selector with this
// editor's item size and drawing; it is reloaded from Items at every opening
// (and by a page key when the counts differ), so it may be stale while open:
// a list index that names no item is ignored. Selections the editor makes
// itself run with InternalCall set, so that they do not close the popup.
#include "AdvDetailDropDown.h"

#include "GridHTML.h"
#include "ImgList.h"
#include "ScopeExit.h"
#include "SysUtils.h"

#include <algorithm>

// ---------------------------------------------------------------------------
// Items.

void TDetailItem::Assign(TPersistent* Source)
{
    TDropDownPictureItem::Assign(Source);
    // A source of another class still hands over what the base copies. The object pointer is
    // copied as it stands, so both items then refer to the same object, which this class does not
    // delete.
    if (auto* source = dynamic_cast<TDetailItem*>(Source)) {
        itemObject_ = source->itemObject_;
        notes_ = source->notes_;
        tag_ = source->tag_;
    }
}

int TDetailItems::IndexOf(const String& AValue) const
{
    // Compares the full caption and does not consult MatchCase, unlike the completion in Change.
    // With duplicate captions the lowest index wins, so a later duplicate cannot be reached by its
    // text.
    for (int i = 0; i < Count(); ++i)
        if (GetItem(i)->GetCaption() == AValue)
            return i;
    return -1;
}

// ---------------------------------------------------------------------------
// Construction.

TAdvDetailDropDown::TAdvDetailDropDown(TComponent* AOwner)
    : TAdvItemPicker(AOwner),
      Items(New<TDetailItems>(this)),
      ItemAppearance(New<TItemAppearance>(this)),
      CaptionFont(New<TFont>()),
      NotesFont(New<TFont>())
{
    // The handler does nothing, so editing Items leaves ItemIndex, the text and an open list as
    // they are until the next load.
    Items->OnChange = [](TObject*) {};
    // Both fonts start as copies of the control's font; nothing here copies it again when that
    // font changes later.
    CaptionFont->Assign(GetFont());
    NotesFont->Assign(GetFont());
}

void TAdvDetailDropDown::AfterConstruction()
{
    TAdvCustomDropDown::AfterConstruction();
    KeyTimer = New<TTimer>(this);
    KeyTimer->SetEnabled(false);
    KeyTimer->SetInterval(500);
    // Fires once per enabling: it switches itself off and forgets the typed initials, so that a
    // letter typed after a pause starts a new search instead of extending the old one.
    KeyTimer->OnTimer = [this](TObject*) {
        KeyTimer->SetEnabled(false);
        CurSearch.clear();
    };
    SetAutoSize(false);
    SetEditorEnabled(true);
    SetDropDownEnabled(true);
}

void TAdvDetailDropDown::CreateDropDownForm()
{
    TAdvCustomDropDown::CreateDropDownForm();
    // Built on the first call only, after the base call, because the popup form becomes its
    // parent. The colour and panel updates below the block run at every call.
    if (!ItemSelector) {
        ItemSelector = New<TAdvCustomItemSelector>(this);
        ItemSelector->SetParent(FDropDownForm);
        ItemSelector->SetSelectorType(stImage);
        ItemSelector->SetLeft(0);
        ItemSelector->SetTop(0);
        ItemSelector->SetHeight(150);
        ItemSelector->SetDoubleBuffered(true);
        ItemSelector->OnDrawItem = [this](TObject* s, TCanvas* c, TRect r, int i) { DrawListItem(s, c, r, i); };
        ItemSelector->OnItemSize = [this](TObject* s, TSize& size) { ListItemSize(s, size); };
        ItemSelector->UpdateSelectorPanel();
        ItemSelector->OnResize = [this](TObject*) { ItemSelector->UpdateSelectorPanel(); };
    }
    ItemSelector->SetColor(FDropDownColor);
    ItemSelector->UpdateSelectorPanel();
    SetControl(ItemSelector);
}

// ---------------------------------------------------------------------------
// Selection.

void TAdvDetailDropDown::SetItemIndex(int Value)
{
    // Choosing the current item again does not rewrite the text or fire OnSelect. Callers that
    // need the caption back after the user typed over it must therefore call SetText themselves,
    // as SelectorItemSelect and KeyDown do.
    if (Value == ItemIndex)
        return;
    if (Value >= 0 && Value < Items->Count()) {
        // Stored before the text is written and OnSelect fires, so a handler that reads
        // GetItemIndex gets the new item.
        ItemIndex = Value;
        SetText(Items->GetItem(Value)->GetCaption());
        if (HandleAllocated())
            TAdvCustomDropDown::SelectAll();
        Invalidate();
        if (ItemSelector)
            ItemSelector->Invalidate();
        if (OnSelect)
            OnSelect(this);
    } else if (Value == -1) {
        // Clearing the selection does not fire OnSelect.
        SetText(String());
        ItemIndex = -1;
    }
}

void TAdvDetailDropDown::SelectorItemSelect(TObject*)
{
    // The list is stale after Items changed while open, and selects indexes
    // past its items: only a real item is taken.
    const int index = ItemSelector->GetItemIndex();
    if (index < 0 || index >= Items->Count())
        return;
    SetItemIndex(index);
    // Needed when the picked item is already ItemIndex: with item 2 current and its text typed
    // over, SetItemIndex(2) returns at once and only this line restores the caption.
    SetText(Items->GetItem(index)->GetCaption());
    if (HandleAllocated())
        TAdvCustomDropDown::SelectAll();
    if (!InternalCall)
        CloseDropDown(false);
}

void TAdvDetailDropDown::MoveListIndex(int Index)
{
    // The range is that of the list, which may differ from Items; SelectorItemSelect checks
    // against Items afterwards. Callers rely on an index past the end being ignored, so a step
    // down from the last row stays there.
    if (!ItemSelector || Index < 0 || Index >= ItemSelector->GetItems()->Count())
        return;
    // The new list index comes back through OnItemSelect to SelectorItemSelect, which updates the
    // editor and reads this flag to leave the popup open. It is a plain flag, not a counter: a
    // nested use would clear it for the outer one.
    InternalCall = true;
    TScopeExit done([this] { InternalCall = false; });
    ItemSelector->SetItemIndex(Index);
}

// ---------------------------------------------------------------------------
// The popup.

void TAdvDetailDropDown::LoadSelector()
{
    if (!ItemSelector)
        return;
    // Detached during the load, because setting the list's index below would otherwise count as a
    // user's pick and close the popup. It is attached again as the last step.
    ItemSelector->OnItemSelect = nullptr;
    ItemSelector->SetColumns(1);
    ItemSelector->SetImages(FImages);
    ItemSelector->SetItemLayout(Layout);
    ItemSelector->SetColor(FDropDownColor);
    ItemSelector->SetItemAppearance(ItemAppearance.get());
    // Row i must stand for Items[i]: only the caption and image are copied, while DrawListItem
    // fetches the notes from Items by the row's index.
    ItemSelector->GetItems()->Refill(Items->Count(), [this](int i, TSelectorItem* item) {
        TDetailItem* source = Items->GetItem(i);
        item->SetCaption(source->GetCaption());
        item->SetImage(source->GetImage());
        item->SetImageIndex(source->GetImageIndex());
    });
    ItemSelector->UpdateSelectorPanel();
    ItemSelector->SetItemIndex(ItemIndex);
    ItemSelector->OnItemSelect = [this](TObject* Sender) { SelectorItemSelect(Sender); };
}

void TAdvDetailDropDown::BeforeDropDown()
{
    TAdvCustomDropDown::BeforeDropDown();
    LoadSelector();
    // Kept for CloseDropDown, since moving through the open list already changes ItemIndex.
    OldItemIndex = ItemIndex;
}

void TAdvDetailDropDown::AdjustDropDownSize()
{
    if (ItemSelector) {
        // Without alignment the list can take its own size: the editor's width and a height of 100
        // where no popup size is set. The base adjusts the popup after that.
        ItemSelector->SetAlign(alNone);
        if (FDropDownWidth <= 0)
            ItemSelector->SetWidth(GetWidth());
        if (FDropDownHeight <= 0)
            ItemSelector->SetHeight(100);
    }
    TAdvCustomDropDown::AdjustDropDownSize();
}

void TAdvDetailDropDown::OpenDropDown()
{
    TAdvCustomDropDown::OpenDropDown();
    // Tested after the base call, as the opening may have been refused; focus moves only to a list
    // that is really showing.
    if (ItemSelector && FDroppedDown && ItemSelector->CanFocus())
        ItemSelector->SetFocus();
}

void TAdvDetailDropDown::CloseDropDown(bool Cancel)
{
    TAdvCustomDropDown::CloseDropDown(Cancel);
    // Moves in the open list took effect at once, so cancelling has to undo them: opened on item 2
    // and moved to 4, the editor returns to 2, and OnSelect fires for that too.
    if (Cancel && ItemSelector && OldItemIndex != -1)
        SetItemIndex(OldItemIndex);
}

void TAdvDetailDropDown::DropDownSizing()
{
    TAdvCustomDropDown::DropDownSizing();
    if (ItemSelector)
        ItemSelector->UpdateSelectorPanel();
}

void TAdvDetailDropDown::ListItemSize(TObject*, TSize& Size)
{
    // A set DropDownWidth wins over the form's width, and that over the editor's. For a base of
    // 200 with 1-pixel borders a row is 200 - 2 - 4 = 194 wide, less the scroll bar when it shows.
    const int base = FDropDownWidth > 0 ? FDropDownWidth : (FDropDownForm ? FDropDownForm->GetWidth() : GetWidth());
    int width = base - 2 * GetSystemMetrics(SM_CXBORDER) - 4;
    if (ItemSelector && ItemSelector->GetVertScrollBar()->IsScrollBarVisible())
        width -= GetSystemMetrics(SM_CXVSCROLL);
    Size = {width, ItemHeight};
}

void TAdvDetailDropDown::DrawListItem(TObject*, TCanvas* Canvas, TRect R, int Index)
{
    // A handler replaces the whole drawing of the row, and is not told the row's index.
    if (OnDrawSelectedImage) {
        OnDrawSelectedImage(this, Canvas, R);
        return;
    }
    if (Index < 0 || Index >= Items->Count())
        return;
    TDetailItem* item = Items->GetItem(Index);
    // For a 16-pixel image in a 22-pixel row this gives 0 at the top, 6 at the bottom and 3 in the
    // centre. An image taller than the row gets a negative offset unless aligned to the top.
    auto verticalOffset = [&](int ImageHeight) {
        switch (ImageVAlign) {
        case taAlignTop: return 0;
        case taAlignBottom: return static_cast<int>(R.Height()) - ImageHeight;
        default: return (static_cast<int>(R.Height()) - ImageHeight) / 2;
        }
    };
    TGraphic* graphic = item->GetImage()->GetGraphic();
    // The item's own picture goes before the image list. Without a caption the image is centred:
    // 16 pixels in a 100-pixel row start at 42.
    if (graphic && !graphic->GetEmpty()) {
        const int x = !item->GetCaption().empty() ? R.left + 2 : R.left + (R.Width() - graphic->GetWidth()) / 2;
        if (auto* bitmap = dynamic_cast<TBitmap*>(graphic)) {
            bitmap->SetTransparentMode(tmAuto);
            bitmap->SetTransparent(true);
        }
        Canvas->Draw(x, R.top + verticalOffset(graphic->GetHeight()), graphic);
        R.left += graphic->GetWidth() + 4;
    } else if (FImages && item->GetImageIndex() >= 0) {
        const int x = !item->GetCaption().empty() ? R.left + 2 : R.left + (R.Width() - FImages->GetWidth()) / 2;
        FImages->Draw(Canvas, x, R.top + verticalOffset(FImages->GetHeight()), item->GetImageIndex(), true);
        R.left += FImages->GetWidth() + 4;
    }
    const int hot = ItemSelector ? ItemSelector->GetItemHot() : -1;
    // The font is assigned afresh each time so that no colour carries over from the text drawn
    // before. The selected colour is set last and so wins on a row that is also hot.
    auto applyFont = [&](TFont* Font) {
        Canvas->GetFont()->Assign(Font);
        if (Index == hot)
            Canvas->GetFont()->SetColor(ItemAppearance->ColorHotText);
        if (Index == ItemIndex)
            Canvas->GetFont()->SetColor(ItemAppearance->ColorSelectedText);
    };
    applyFont(CaptionFont.get());
    Canvas->GetBrush()->SetStyle(bsClear);
    R.left += 4;
    R.top += 2;
    R.right -= 4;
    String caption = item->GetCaption();
    DrawTextW(Canvas->GetHandle(), caption.c_str(), static_cast<int>(caption.size()), &R,
              DT_LEFT | DT_TOP | DT_END_ELLIPSIS | DT_NOPREFIX);
    if (!item->GetNotes().empty()) {
        // Must be measured before the notes font is applied, since the step down is the height of
        // the caption's line.
        R.top += Canvas->TextHeight(L"gh");
        applyFont(NotesFont.get());
        // These only receive results that GridHTMLDraw hands back; none is used after the drawing.
        String anchor, strip, focusAnchor, anchorHint, controlId, controlValue, controlType;
        int xSize = 0, ySize = 0, hyperLinks = 0, mouseLink = 0;
        TRect hoverRect, controlRect;
        GridHTMLDraw(Canvas, item->GetNotes(), R, FImages, -1, -1, -1, -1, 1, false, false, false, false, true, false,
                     true, false, String(), 1.0, clBlue, clNone, clNone, clGray, anchor, strip, focusAnchor,
                     anchorHint, xSize, ySize, hyperLinks, mouseLink, hoverRect, controlRect, controlId,
                     controlValue, controlType, nullptr, nullptr, nullptr, bdLeftToRight);
    }
    Canvas->GetBrush()->SetStyle(bsSolid);
}

// ---------------------------------------------------------------------------
// Typing.

void TAdvDetailDropDown::Change()
{
    // Writing the completed text reports a change of its own; that one is
    // only passed on, or it would undo the completion with the caret at 0.
    if (completing_) {
        TAdvCustomDropDown::Change();
        return;
    }
    ItemChange = false;
    TAdvCustomDropDown::Change();
    if (ComponentState().Contains(csDesigning) || !WorkMode || !HandleAllocated())
        return;
    const String text = GetText();
    // OldValue is the text at the moment the edit got the focus, so typing back to it clears the
    // flag.
    SetModifiedFlag(text != OldValue);
    const int caret = std::clamp(GetSelStart(), 0, static_cast<int>(text.size()));
    const String typed = text.substr(0, static_cast<size_t>(caret));
    const String key = CaseCompareKey(typed, MatchCase);
    TScopeExit done([this] { completing_ = false; });
    completing_ = true;
    if (!key.empty()) {
        for (int i = 0; i < Items->Count(); ++i) {
            const String& caption = Items->GetItem(i)->GetCaption();
            // Only the start of the caption is compared, and a caption shorter than the key never
            // matches. The first match in item order is taken.
            if (CaseCompareKey(caption, MatchCase).compare(0, key.size(), key) != 0)
                continue;
            // Set directly rather than through SetItemIndex, which would replace the typed text
            // with the caption and fire OnSelect on each keystroke.
            ItemIndex = i;
            ItemIdx = i;
            ItemSel = static_cast<int>(key.size());
            ItemChange = true;
            // The whole tail of the caption, however long.
            const String completed = typed + (caption.size() > key.size() ? caption.substr(key.size()) : String());
            if (completed != text)
                SetRawText(completed);
            // The anchor is at the end and the caret after the typed part, so the next letter
            // replaces the completed tail. Without MatchCase, "ber" and the caption "Berlin" give
            // "berlin" with "lin" selected and the caret at 3.
            SendMessageW(Handle(), EM_SETSEL, completed.size(), key.size());
            return;
        }
    }
    // No caption matches: whatever stands right of the caret is dropped, while ItemIndex stays as
    // it was.
    if (!typed.empty() && typed != text) {
        SetRawText(typed);
        SendMessageW(Handle(), EM_SETSEL, typed.size(), typed.size());
    }
}

void TAdvDetailDropDown::KeyDown(Word& Key, TShiftState Shift)
{
    if (Items->Count() == 0) {
        TAdvCustomDropDown::KeyDown(Key, Shift);
        return;
    }
    switch (Key) {
    case VK_BACK:
    case VK_ESCAPE:
    case VK_DELETE:
        // Deleting must not complete again.
        WorkMode = false;
        break;
    case VK_RETURN:
        // The text is written first because SetItemIndex does nothing when the item is already
        // current.
        if (const int i = Items->IndexOf(GetText()); i >= 0) {
            SetText(Items->GetItem(i)->GetCaption());
            SetItemIndex(i);
            Change();
        }
        break;
    default:
        WorkMode = true;
        break;
    }
    TAdvCustomDropDown::KeyDown(Key, Shift);
    // Key is passed by reference, so this runs only if the base left it in place. It brings
    // ItemIndex in line with the text as the base left it.
    if (Key == VK_ESCAPE)
        if (const int i = Items->IndexOf(GetText()); i >= 0)
            SetItemIndex(i);
}

void TAdvDetailDropDown::KeyUp(Word& Key, TShiftState Shift)
{
    TAdvCustomDropDown::KeyUp(Key, Shift);
    // Set only by a completion in Change; other keys leave the selection alone. The tail from
    // ItemSel to the end is then selected again.
    if (!ItemChange)
        return;
    SetItemIndex(ItemIdx);
    SendMessageW(Handle(), EM_SETSEL, ItemSel, GetTextBuf().size());
    ItemChange = false;
}

void TAdvDetailDropDown::WheelDown()
{
    TAdvCustomDropDown::WheelDown();
    // With no open list the wheel steps the editor's own item.
    if (!FDroppedDown || !ItemSelector) {
        SelectNext();
        return;
    }
    MoveListIndex(std::max(ItemSelector->GetItemIndex() + 1, 0));
    Invalidate();
}

void TAdvDetailDropDown::WheelUp()
{
    TAdvCustomDropDown::WheelUp();
    if (!FDroppedDown || !ItemSelector) {
        SelectPrevious();
        return;
    }
    MoveListIndex(std::max(ItemSelector->GetItemIndex() - 1, 0));
    Invalidate();
}

void TAdvDetailDropDown::HandleDetailKeyDown(TMessage& Message)
{
    if (!GetEnabled() || GetKeyState(VK_MENU) < 0)
        return;
    const WPARAM key = Message.WParam;
    const bool open = FDroppedDown && ItemSelector;
    auto pageStep = [&](int Direction) {
        if (!ItemSelector)
            return;
        // A list with another number of rows than Items is reloaded first, so that the page step
        // lands on a real item.
        if (ItemSelector->GetItems()->Count() != Items->Count())
            LoadSelector();
        const int n = ItemSelector->GetVisibleItemCount();
        if (n <= 0)
            return;
        const int current = ItemSelector->GetItemIndex();
        // Clamped to both ends: with 20 items and 6 visible, down from 17 gives 19 and up from 3
        // gives 0. With no items the result is -1, which MoveListIndex ignores.
        MoveListIndex(Direction < 0 ? std::max(current - n, 0) : std::min(current + n, Items->Count() - 1));
    };
    switch (key) {
    case VK_UP:
    case VK_DOWN:
        if (open) {
            MoveListIndex(std::max(ItemSelector->GetItemIndex() + (key == VK_UP ? -1 : 1), 0));
            Invalidate();
        } else if (key == VK_UP) {
            SelectPrevious();
        } else {
            SelectNext();
        }
        return;
    case VK_LEFT:
    case VK_RIGHT:
        // With an editable text these keys do not move the list.
        if (open && !FEditorEnabled) {
            InternalCall = true;
            TScopeExit done([this] { InternalCall = false; });
            if (key == VK_LEFT)
                ItemSelector->SelectPrevious();
            else
                ItemSelector->SelectNext();
        }
        return;
    case VK_HOME:
    case VK_END:
        if (open) {
            InternalCall = true;
            TScopeExit done([this] { InternalCall = false; });
            if (key == VK_HOME)
                ItemSelector->SelectFirst();
            else
                ItemSelector->SelectLast();
        } else if (!FEditorEnabled) {
            if (key == VK_HOME)
                SelectFirst();
            else
                SelectLast();
        }
        return;
    case VK_PRIOR:
        pageStep(-1);
        return;
    case VK_NEXT:
        pageStep(1);
        return;
    default:
        break;
    }
    // Key combinations with Ctrl are commands, not initials to search for.
    if (GetKeyState(VK_CONTROL) < 0 || !ItemSelector)
        return;
    const wchar_t ch = TypeAheadChar(key);
    if (!ch)
        return;
    // Letters add up until KeyTimer clears them, so "b" then "e" looks up "be".
    CurSearch += ch;
    {
        InternalCall = true;
        TScopeExit done([this] { InternalCall = false; });
        ItemSelector->LookupItem(CurSearch);
    }
    KeyTimer->SetEnabled(true);
}

void TAdvDetailDropDown::Dispatch(TMessage& Message)
{
    if (Message.Msg == WM_SETFOCUS) {
        TAdvCustomDropDown::Dispatch(Message);
        // Read after the base has handled the focus, as the reference for the modified flag in
        // Change.
        OldValue = GetText();
        return;
    }
    if (Message.Msg != WM_KEYDOWN) {
        TAdvCustomDropDown::Dispatch(Message);
        return;
    }
    HandleDetailKeyDown(Message);
    const WPARAM key = Message.WParam;
    // HandleDetailKeyDown has already dealt with these keys; passing them on would let the base
    // act on them a second time. Home and End are not in the list and still reach it.
    if (FDroppedDown && (key == VK_PRIOR || key == VK_NEXT || key == VK_LEFT || key == VK_UP || key == VK_RIGHT ||
                         key == VK_DOWN)) {
        Message.WParam = 0;
        Message.Result = 1;
        return;
    }
    TAdvCustomDropDown::Dispatch(Message);
}
