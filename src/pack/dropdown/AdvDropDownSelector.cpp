// The item selector. Every item has the same size; ArrangeItems lays them out
// row by row and sizes the panel with the top-left margins repeated at the
// bottom and right. Rectangles are valid only after ArrangeItems, which every
// change of items, type, box size, images or columns runs, and which clears
// the hot item. A hot or selection change redraws only the two items
// concerned: the old one by invalidation, the new one at once.
#include "AdvDropDownSelector.h"

#include "AdvUtil.h"
#include "HTMLUtils.h"
#include "ImgList.h"
#include "ScopeExit.h"
#include "SysUtils.h"

#include <algorithm>

// ---------------------------------------------------------------------------
// Items.

TDropDownPictureItem::TDropDownPictureItem(TCollection* Collection) : TCollectionItem(Collection), image_(New<TPicture>()) {}

// In the selector OnChange leads to a new layout of the whole panel, so setters call this only for
// a real change. An item outside such a collection notifies nobody.
void TDropDownPictureItem::Notify()
{
    if (auto* items = dynamic_cast<TDropDownItemsEvent*>(GetCollection()); items && items->OnChange)
        items->OnChange(this);
}

void TDropDownPictureItem::SetCaption(const String& Value)
{
    if (Value == caption_)
        return;
    caption_ = Value;
    Notify();
}

void TDropDownPictureItem::SetImageIndex(int Value)
{
    if (Value == imageIndex_)
        return;
    imageIndex_ = Value;
    Notify();
}

// A picture that exists but is empty counts as none, which lets the item fall back to its image
// list index.
TGraphic* TDropDownPictureItem::OwnGraphic() const
{
    TGraphic* graphic = image_->GetGraphic();
    return graphic && !graphic->GetEmpty() ? graphic : nullptr;
}

// Caption and image index go through their setters and so notify; the picture and the enabled
// state are copied directly.
void TDropDownPictureItem::Assign(TPersistent* Source)
{
    auto* source = dynamic_cast<TDropDownPictureItem*>(Source);
    if (!source) {
        TCollectionItem::Assign(Source);
        return;
    }
    SetCaption(source->caption_);
    SetImageIndex(source->imageIndex_);
    image_->Assign(source->image_.get());
    enabled_ = source->enabled_;
}

void TSelectorItem::SetColor(TColor Value)
{
    if (Value == color_)
        return;
    color_ = Value;
    Notify();
}

// The source may be a plain picture item. Then only the common part is taken over, and colour and
// hint stay as they are.
void TSelectorItem::Assign(TPersistent* Source)
{
    TDropDownPictureItem::Assign(Source);
    if (auto* source = dynamic_cast<TSelectorItem*>(Source)) {
        SetColor(source->color_);
        hint_ = source->hint_;
    }
}

// ---------------------------------------------------------------------------
// Appearance.

namespace {

// Filled by position, and the order is not that of the style rows in the dropdown's style table:
// here the border colours stand between the hot and the selected ones.
struct TItemPreset {
    TSelectionColorStyle Style;
    TColor Hot, HotTo, MirrorHot, MirrorHotTo, BorderTop, BorderBottom, Border, Edge, Selected, SelectedTo,
        MirrorSelected, MirrorSelectedTo;
};

// A style missing here is still recorded by SetColorStyle but changes no colour.
constexpr TItemPreset ItemPresets[] = {
    {scOffice2007, 0xD7FFFD, 0x58D4FC, 0x58D4FC, 0xB3F1FC, 0xF4FEFF, 0xCAF8FF, 0x8DD7D3, 0xC3D9DF, 0xA6FFFB, 0x04B9F4,
     0x15C1FB, 0x68E3F9},
    {scWindowsVista, 0xFDF8F1, 0xFCEFD5, clNone, clNone, 0xFDFBF6, 0xFDF5E7, 0xFDDE99, 0xFCEDCB, 0xFAEEDE, 0xFAE3B4,
     clNone, clNone},
    {scWindows7, 0xFCEBDC, 0xFCDBC1, clNone, clNone, 0xFDF4EB, 0xFDEADB, 0xCEA27D, 0xE0C5AE, 0xF9D8B9, 0xFBCAA2,
     clNone, clNone},
};

} // namespace

// Virtual key codes of letters and digits equal their upper-case characters, so a cast is enough.
// The numeric pad has codes of its own: VK_NUMPAD7 lies 7 above VK_NUMPAD0 and gives '7'. Other
// keys give 0.
wchar_t TypeAheadChar(WPARAM Key)
{
    if ((Key >= 'A' && Key <= 'Z') || (Key >= '0' && Key <= '9') || Key == VK_SPACE)
        return static_cast<wchar_t>(Key);
    if (Key >= VK_NUMPAD0 && Key <= VK_NUMPAD9)
        return static_cast<wchar_t>(L'0' + (Key - VK_NUMPAD0));
    return 0;
}

// Replaces all items with the change handler taken off, since otherwise each added item and each
// property set by Fill would lay out the panel again. The handler comes back only after EndUpdate
// and isn't called here, so the caller has to start the layout.
void TSelectorItems::Refill(int Count, const std::function<void(int Index, TSelectorItem* Item)>& Fill)
{
    TNotifyEvent relayout = std::move(OnChange);
    // Moving from a handler need not leave it empty, so it is cleared explicitly.
    OnChange = nullptr;
    TScopeExit reconnect([&] { OnChange = std::move(relayout); });
    BeginUpdate();
    Clear();
    for (int i = 0; i < Count; ++i)
        Fill(i, Add());
    EndUpdate();
}

TItemAppearance::TItemAppearance(TComponent* AOwner) : owner_(AOwner), font_(New<TFont>())
{
    font_->SetName(L"Tahoma");
    SetColorStyle(scOffice2007);
    // The presets hold no values for these four, so they are set here. clNone for the two borders
    // means no override, and DrawItem then uses the plain border colours.
    ColorSelectedText = 0;
    ColorHotText = 0;
    BorderColorHot = clNone;
    BorderColorSelected = clNone;
}

// Setting the current style again does nothing, so colours changed by hand since then survive.
void TItemAppearance::SetColorStyle(TSelectionColorStyle Value)
{
    if (Value == ColorStyle)
        return;
    ColorStyle = Value;
    for (const TItemPreset& p : ItemPresets) {
        if (p.Style != Value)
            continue;
        ColorHot = p.Hot;
        ColorHotTo = p.HotTo;
        ColorMirrorHot = p.MirrorHot;
        ColorMirrorHotTo = p.MirrorHotTo;
        BorderColorTop = p.BorderTop;
        BorderColorBottom = p.BorderBottom;
        BorderColor = p.Border;
        EdgeColor = p.Edge;
        ColorSelected = p.Selected;
        ColorSelectedTo = p.SelectedTo;
        ColorMirrorSelected = p.MirrorSelected;
        ColorMirrorSelectedTo = p.MirrorSelectedTo;
    }
}

void TItemAppearance::Assign(TPersistent* Source)
{
    auto* source = dynamic_cast<TItemAppearance*>(Source);
    if (!source) {
        TPersistent::Assign(Source);
        return;
    }
    ColorMirrorHotTo = source->ColorMirrorHotTo;
    BorderColor = source->BorderColor;
    ColorMirrorHot = source->ColorMirrorHot;
    ColorSelectedTo = source->ColorSelectedTo;
    ColorSelected = source->ColorSelected;
    EdgeColor = source->EdgeColor;
    ColorHotTo = source->ColorHotTo;
    BorderColorBottom = source->BorderColorBottom;
    ColorHot = source->ColorHot;
    BorderColorTop = source->BorderColorTop;
    ColorMirrorSelectedTo = source->ColorMirrorSelectedTo;
    ColorMirrorSelected = source->ColorMirrorSelected;
    font_->Assign(source->font_.get());
    // A different preset style overwrites the colours just copied.
    SetColorStyle(source->ColorStyle);
    // No preset touches these four, so they may be copied after the style.
    ColorSelectedText = source->ColorSelectedText;
    ColorHotText = source->ColorHotText;
    BorderColorHot = source->BorderColorHot;
    BorderColorSelected = source->BorderColorSelected;
}

// ---------------------------------------------------------------------------
// The panel.

TCustomItemSelector::TCustomItemSelector(TComponent* AOwner) : TCustomControl(AOwner)
{
    // The panel reads items, images, colours and layout through this pointer without testing it
    // again, so any other kind of owner is refused at once.
    AdvItemSelector = dynamic_cast<TAdvCustomItemSelector*>(AOwner);
    if (!AdvItemSelector)
        throw EInvalidOperation(L"Invalid parent");
    SetParentColor(true);
}

// An index outside the list counts as not disabled. SetItemIndex and SetItemHot rely on that, as
// -1 has to pass in order to clear the selection or the hot item.
bool TCustomItemSelector::IsDisabledItem(int Index) const
{
    TSelectorItems* items = AdvItemSelector->GetItems();
    return Index >= 0 && Index < items->Count() && !items->GetItem(Index)->GetEnabled();
}

// The all-negative rectangle stands for no item; DrawItem skips rectangles of that kind.
TRect TCustomItemSelector::ItemRect(int Index) const
{
    TSelectorItems* items = AdvItemSelector->GetItems();
    if (Index < 0 || Index >= items->Count())
        return TRect(-1, -1, -1, -1);
    return items->GetItem(Index)->GetRect();
}

// PtInRect leaves out the right and bottom edges, so neighbours sharing an edge don't both match:
// with items at 0 to 50 and 50 to 100, x = 50 belongs to the second.
int TCustomItemSelector::ItemAtPos(int X, int Y) const
{
    TSelectorItems* items = AdvItemSelector->GetItems();
    for (int i = 0; i < items->Count(); ++i)
        if (PtInRect(&items->GetItem(i)->GetRect(), POINT{X, Y}))
            return i;
    return -1;
}

// ArrangeItems uses only the left and top of this, because it sets the panel's size itself from
// the items.
void TCustomItemSelector::GetContentRect(TRect& R)
{
    R = GetClientRect();
    InflateRect(&R, -OffSetX, -OffSetY);
}

// Finds the largest picture and the largest caption separately and adds them up as the layout
// demands, so the result fits every item even if no single one has both. An OnItemSize handler
// replaces the whole calculation.
void TCustomItemSelector::GetItemSize(TSize& Size)
{
    if (AdvItemSelector->OnItemSize) {
        AdvItemSelector->OnItemSize(this, Size);
        return;
    }
    TSelectorItems* items = AdvItemSelector->GetItems();
    TCustomImageList* images = AdvItemSelector->GetImages();
    const bool colorBoxes = AdvItemSelector->GetSelectorType() == stColor;
    int bw = colorBoxes ? AdvItemSelector->GetColorBoxWidth() : 0;
    int bh = colorBoxes ? AdvItemSelector->GetColorBoxHeight() : 0;
    int tw = 0, th = 0;
    // Captions are measured on this canvas, so it needs the item font first.
    GetCanvas()->GetFont()->Assign(AdvItemSelector->GetItemAppearance()->GetFont());
    for (int i = 0; i < items->Count(); ++i) {
        TSelectorItem* item = items->GetItem(i);
        // Colour boxes have one fixed size, so pictures count only in the other selector types.
        if (!colorBoxes) {
            if (TGraphic* graphic = item->OwnGraphic()) {
                bw = std::max(bw, graphic->GetWidth());
                bh = std::max(bh, graphic->GetHeight());
            } else if (images && item->GetImageIndex() >= 0) {
                bw = std::max(bw, images->GetWidth());
                bh = std::max(bh, images->GetHeight());
            }
        }
        // Measures without drawing, within a room of 1000 by 500.
        const TSize text =
            DrawHTMLText(GetCanvas(), item->GetCaption(), TRect(0, 0, 1000, 500), images, false, Handle());
        tw = std::max<int>(tw, text.cx);
        th = std::max<int>(th, text.cy);
    }
    // Four spare pixels, added only if some item has a caption, so that a list of pure images
    // stays tight.
    if (tw > 0)
        tw += 4;
    switch (AdvItemSelector->GetItemLayout()) {
    case ilCaptionLeft:
    case ilCaptionRight:
        // An image 16 wide and a widest caption of 40 give 16 + CaptionGap + 44 plus ItemOffSetX
        // on both sides. The gap drops out when either part is missing.
        Size.cx = 2 * ItemOffSetX + (bw > 0 ? bw : 0) + (bw > 0 && tw > 0 ? CaptionGap : 0) + tw;
        Size.cy = std::max(th, bh) + 2 * ItemOffSetY;
        break;
    case ilCaptionTop:
    case ilCaptionBottom:
        Size.cx = std::max(tw, bw) + 2 * ItemOffSetX;
        // Picture and caption are stacked here, so the gap moves from the width to the height.
        Size.cy = 2 * ItemOffSetY + (bh > 0 ? bh : 0) + (bh > 0 && th > 0 ? CaptionGap : 0) + th;
        break;
    }
}

// Places items from left to right and starts a new row after Columns of them. Five items of 50 by
// 20 in two columns with margins of 3 end with x at 53 at most and y at 43, so the panel becomes
// 53 + 50 + 3 = 106 wide and 43 + 20 + 3 = 66 high.
void TCustomItemSelector::ArrangeItems()
{
    TSelectorItems* items = AdvItemSelector->GetItems();
    // An empty panel still gets a size, as there is no item to derive one from.
    if (items->Count() == 0) {
        SetHeight(50);
        SetWidth(100);
        return;
    }
    // The rectangles are about to move, so the item under the mouse may be another one.
    ItemHot = -1;
    TSize size{};
    GetItemSize(size);
    TRect area;
    GetContentRect(area);
    const int columns = AdvItemSelector->GetColumns();
    int x = area.left, y = area.top, column = 0, maxX = 0;
    for (int i = 0; i < items->Count(); ++i) {
        items->GetItem(i)->SetRect(TRect(x, y, x + size.cx, y + size.cy));
        ++column;
        // Leaving before the wrap keeps a full last row from adding an empty one below it.
        if (i == items->Count() - 1)
            break;
        if (columns > column) {
            x += size.cx;
        } else {
            maxX = std::max(maxX, x);
            x = area.left;
            y += size.cy;
            column = 0;
        }
    }
    // Counts the last row, which never reaches the wrap above. With fewer items than columns it is
    // the only row.
    maxX = std::max(maxX, x);
    SetHeight(y + size.cy + area.top);
    SetWidth(maxX + size.cx + area.left);
}

// Only marks the area; the drawing follows with the next paint message. Without a window there is
// nothing to mark.
void TCustomItemSelector::InvalidateItem(int Index)
{
    TSelectorItems* items = AdvItemSelector->GetItems();
    if (Index < 0 || Index >= items->Count() || !HandleAllocated())
        return;
    const TRect r = items->GetItem(Index)->GetRect();
    InvalidateRect(Handle(), &r, TRUE);
}

void TCustomItemSelector::Paint()
{
    TCustomControl::Paint();
    TCanvas* canvas = GetCanvas();
    canvas->GetBrush()->SetColor(GetColor());
    canvas->FillRect(GetClientRect());
    for (int i = 0; i < AdvItemSelector->GetItems()->Count(); ++i)
        DrawItem(i, canvas);
}

namespace {

// The picture's graphic or the list's image of an item, and its size.
TSize ItemImageSize(TSelectorItem* Item, TCustomImageList* Images)
{
    // The picture goes before the image list here, in DrawItemImage and in GetItemSize. The three
    // must agree, or an item would be placed by the size of an image it doesn't show.
    if (TGraphic* graphic = Item->OwnGraphic())
        return {graphic->GetWidth(), graphic->GetHeight()};
    if (Images && Item->GetImageIndex() >= 0)
        return {Images->GetWidth(), Images->GetHeight()};
    return {0, 0};
}

// Draws the item's image at (X, Y); false when it has none.
bool DrawItemImage(TCanvas* Canvas, TSelectorItem* Item, TCustomImageList* Images, int X, int Y)
{
    if (TGraphic* graphic = Item->OwnGraphic()) {
        Canvas->Draw(X, Y, graphic);
        return true;
    }
    if (Images && Item->GetImageIndex() >= 0) {
        // The list is told whether the item is enabled; an item's own picture above is drawn the
        // same either way.
        Images->Draw(Canvas, X, Y, Item->GetImageIndex(), Item->GetEnabled());
        return true;
    }
    return false;
}

// Shrinks B to the box itself. Callers go on using its left and top, which stay unchanged.
void DrawColorBox(TCanvas* Canvas, TRect& B, int bw, int bh, TColor Color)
{
    B.right = B.left + bw;
    B.bottom = B.top + bh;
    Canvas->GetPen()->SetColor(clBlack);
    Canvas->GetBrush()->SetColor(Color);
    Canvas->Rectangle(B);
}

} // namespace

// Runs from Paint for every item and directly from SetItemIndex and SetItemHot for a single one.
// It therefore has to repaint the full rectangle, background included, and can't count on a
// cleared panel.
void TCustomItemSelector::DrawItem(int Index, TCanvas* ACanvas)
{
    TSelectorItems* items = AdvItemSelector->GetItems();
    if (Index < 0 || Index >= items->Count() || !ACanvas)
        return;
    TSelectorItem* item = items->GetItem(Index);
    TRect R = item->GetRect();
    if (R.left < 0 && R.right < 0)
        return;
    TItemAppearance* app = AdvItemSelector->GetItemAppearance();
    TColor border = app->BorderColor, topLine = app->BorderColorTop, bottomLine = app->BorderColorBottom,
           edge = app->EdgeColor;
    TColor from = clNone, to = clNone, mirrorFrom = clNone, mirrorTo = clNone;
    bool decorated = false;
    // clNone means no override. Any other colour replaces the border and drops the three extra
    // lines, and the missing top line then selects the simple gradient further down.
    auto useBorder = [&](TColor Special) {
        if (Special == clNone)
            return;
        border = Special;
        topLine = bottomLine = edge = clNone;
    };
    if (Index == ItemHot) {
        from = app->ColorHot;
        to = app->ColorHotTo;
        mirrorFrom = app->ColorMirrorHot;
        mirrorTo = app->ColorMirrorHotTo;
        useBorder(app->BorderColorHot);
        decorated = true;
    }
    // Comes after the hot case so that an item both hot and selected looks selected.
    if (Index == ItemIndex) {
        from = app->ColorSelected;
        to = app->ColorSelectedTo;
        mirrorFrom = app->ColorMirrorSelected;
        mirrorTo = app->ColorMirrorSelectedTo;
        // The hot case may have replaced these. Without setting them again, an item both hot and
        // selected would show the hot border whenever BorderColorSelected is clNone.
        border = app->BorderColor;
        topLine = app->BorderColorTop;
        bottomLine = app->BorderColorBottom;
        edge = app->EdgeColor;
        useBorder(app->BorderColorSelected);
        decorated = true;
    }
    TCanvas* canvas = GetCanvas();
    // The top line decides the look: if present the item gets the mirrored four-colour rectangle,
    // if not a plain vertical gradient. An ordinary item is filled with the panel colour, which
    // also wipes an earlier highlight.
    if (decorated && topLine != clNone) {
        DrawStyledSelectionRect(canvas, from, to, mirrorFrom, mirrorTo, topLine, bottomLine, border, edge, GetColor(),
                                R, 0);
    } else if (decorated) {
        FillGradientRect(canvas, R, from, to, border, 1, AdvDropDown::gdVertical);
    } else {
        canvas->GetBrush()->SetColor(GetColor());
        canvas->FillRect(R);
    }
    // The handler draws on the finished background and takes over the rest, so no caption or image
    // follows.
    if (AdvItemSelector->OnDrawItem) {
        AdvItemSelector->OnDrawItem(this, canvas, R, Index);
        return;
    }

    TCustomImageList* images = AdvItemSelector->GetImages();
    const bool colorBox = AdvItemSelector->GetSelectorType() == stColor;
    // T is the room for the caption and B the room for the box or image. Both start as the whole
    // inner area, and the layouts below cut them apart.
    TRect T = R;
    InflateRect(&T, -ItemOffSetX, -ItemOffSetY);
    TRect B = T;
    const TSize box = colorBox ? TSize{AdvItemSelector->GetColorBoxWidth(), AdvItemSelector->GetColorBoxHeight()}
                               : ItemImageSize(item, images);
    const int bw = box.cx, bh = box.cy;
    // Assigned anew for each item, which also removes the hot or selected text colour left by the
    // item drawn before.
    canvas->GetFont()->Assign(app->GetFont());
    if (Index == ItemHot)
        canvas->GetFont()->SetColor(app->ColorHotText);
    if (Index == ItemIndex)
        canvas->GetFont()->SetColor(app->ColorSelectedText);
    // Text must not paint its own background over the gradient.
    canvas->GetBrush()->SetStyle(bsClear);
    const String& caption = item->GetCaption();
    const HWND wnd = Handle();
    // Measures, moves Area down by half the spare height and draws: a caption 14 high in an area
    // of 24 starts 5 lower. One that is too tall starts at the top. The size is returned for
    // placing the image after it.
    auto centreCaption = [&](TRect& Area) {
        const TSize size = DrawHTMLText(canvas, caption, Area, images, false, wnd);
        if (Area.Height() > size.cy)
            Area.top += (Area.Height() - size.cy) / 2;
        DrawHTMLText(canvas, caption, Area, images, true, wnd);
        return size;
    };
    switch (AdvItemSelector->GetItemLayout()) {
    case ilCaptionLeft:
        if (!caption.empty()) {
            // Keeps room for the image on the right. The image then follows this item's own
            // caption, not the widest one, and without a caption it starts at the left edge.
            T.right -= bw;
            const TSize size = centreCaption(T);
            B.left = T.left + size.cx + CaptionGap;
        }
        if (colorBox)
            DrawColorBox(canvas, B, bw, bh, item->GetColor());
        else
            DrawItemImage(canvas, item, images, B.left, B.top + (B.Height() - bh) / 2);
        break;
    case ilCaptionRight:
        if (colorBox) {
            DrawColorBox(canvas, B, bw, bh, item->GetColor());
            // The caption moves right only if something was drawn; an item without an image has it
            // at the left edge.
            T.left = B.left + bw + CaptionGap;
        } else if (DrawItemImage(canvas, item, images, B.left, B.top + (B.Height() - bh) / 2)) {
            T.left = B.left + bw + CaptionGap;
        }
        if (!caption.empty())
            centreCaption(T);
        break;
    case ilCaptionTop:
        if (!caption.empty()) {
            // The image's height is taken off first so that a long caption can't claim its room.
            // The image then goes below the height the caption really used.
            T.bottom -= bh;
            const TSize size = DrawHTMLText(canvas, caption, T, images, true, wnd);
            B.top = T.top + size.cy + CaptionGap;
        } else {
            // With no caption the image is centred in the full height.
            B.top += (B.Height() - bh) / 2;
        }
        B.left += (B.Width() - bw) / 2;
        if (colorBox)
            DrawColorBox(canvas, B, bw, bh, item->GetColor());
        else
            DrawItemImage(canvas, item, images, B.left, B.top);
        break;
    case ilCaptionBottom:
        if (caption.empty())
            B.top += (B.Height() - bh) / 2;
        B.left += (B.Width() - bw) / 2;
        // The caption goes below the box as well as below an image: the
        // item's size reserves that room for both.
        if (colorBox) {
            DrawColorBox(canvas, B, bw, bh, item->GetColor());
            T.top = B.top + bh + CaptionGap;
        } else if (DrawItemImage(canvas, item, images, B.left, B.top)) {
            T.top = B.top + bh + CaptionGap;
        }
        if (!caption.empty())
            DrawHTMLText(canvas, caption, T, images, true, wnd);
        break;
    }
    // The next item may be filled with this brush, and a clear one would paint nothing.
    canvas->GetBrush()->SetStyle(bsSolid);
}

// A disabled item is refused and the selection stays; -1 clears it. Choosing the selected item
// again still draws it and fires OnItemSelect, unlike SetItemHot, which ignores a repeated value.
void TCustomItemSelector::SetItemIndex(int Value)
{
    if (IsDisabledItem(Value))
        return;
    if (ItemIndex >= 0 && ItemIndex != Value) {
        const int old = ItemIndex;
        // Cleared before the old item is invalidated, so that a repaint at this point already
        // shows it unselected.
        ItemIndex = -1;
        InvalidateItem(old);
    }
    // Has to be set before DrawItem, which compares the index with this field to choose the
    // colours.
    ItemIndex = Value;
    if (Value >= 0) {
        if (HandleAllocated())
            DrawItem(Value, GetCanvas());
        if (OnItemSelect)
            OnItemSelect(this);
    }
}

// The panel keeps no copies: this and the following getters read the host, so a changed setting is
// seen at once.
int TCustomItemSelector::GetColumns() const { return AdvItemSelector->GetColumns(); }
TSelectorItems* TCustomItemSelector::GetItems() const { return AdvItemSelector->GetItems(); }
TSelectorType TCustomItemSelector::GetSelectorType() const { return AdvItemSelector->GetSelectorType(); }
TItemLayout TCustomItemSelector::GetItemLayout() const { return AdvItemSelector->GetItemLayout(); }
TCustomImageList* TCustomItemSelector::GetImages() const { return AdvItemSelector->GetImages(); }
int TCustomItemSelector::GetColorBoxHeight() const { return AdvItemSelector->GetColorBoxHeight(); }
int TCustomItemSelector::GetColorBoxWidth() const { return AdvItemSelector->GetColorBoxWidth(); }
TSelectionColorStyle TCustomItemSelector::GetItemColorStyle() const
{
    return AdvItemSelector->GetItemAppearance()->GetColorStyle();
}
TColor TCustomItemSelector::GetItemColorHot() const { return AdvItemSelector->GetItemAppearance()->ColorHot; }
TColor TCustomItemSelector::GetItemColorHotTo() const { return AdvItemSelector->GetItemAppearance()->ColorHotTo; }
TColor TCustomItemSelector::GetItemColorSelected() const
{
    return AdvItemSelector->GetItemAppearance()->ColorSelected;
}
TColor TCustomItemSelector::GetItemColorSelectedTo() const
{
    return AdvItemSelector->GetItemAppearance()->ColorSelectedTo;
}

// Moves the highlight without selecting and without an event. As for the selection, the field
// changes first and the drawing follows.
void TCustomItemSelector::SetItemHot(int Value)
{
    if (Value == ItemHot || IsDisabledItem(Value))
        return;
    if (ItemHot >= 0) {
        const int old = ItemHot;
        ItemHot = -1;
        InvalidateItem(old);
    }
    ItemHot = Value;
    if (Value >= 0 && HandleAllocated())
        DrawItem(Value, GetCanvas());
}

void TCustomItemSelector::MouseDown(TMouseButton Button, TShiftState Shift, int X, int Y)
{
    TCustomControl::MouseDown(Button, Shift, X, Y);
    const int i = ItemAtPos(X, Y);
    if (i >= 0 && !IsDisabledItem(i))
        SetItemIndex(i);
}

void TCustomItemSelector::MouseMove(TShiftState Shift, int X, int Y)
{
    TCustomControl::MouseMove(Shift, X, Y);
    const int i = ItemAtPos(X, Y);
    // Between or beside the items nothing is hot.
    if (i < 0) {
        if (ItemHot >= 0)
            SetItemHot(-1);
        return;
    }
    if (i == ItemHot)
        return;
    // A disabled item can't become hot, and the previous one has to lose its highlight, hence -1
    // and not a plain return.
    SetItemHot(IsDisabledItem(i) ? -1 : i);
    // The hint text follows the item under the mouse, and CancelHint takes down one shown for the
    // item before.
    SetHint(AdvItemSelector->GetItems()->GetItem(i)->GetHint());
    Application->CancelHint();
}

void TCustomItemSelector::MouseLeave()
{
    TCustomControl::MouseLeave();
    if (ItemHot >= 0)
        SetItemHot(-1);
}

namespace {

// Moves Index by Delta and tells whether to apply it. With nothing current the first step goes to
// item 0 in either direction. At the ends it stays: with 5 items, 4 plus 1 gives false and the
// caller does nothing.
bool StepIndex(int Count, int& Index, int Delta)
{
    if (Count == 0)
        return false;
    if (Index < 0) {
        Index = 0;
        return true;
    }
    const int next = Index + Delta;
    if (next < 0 || next >= Count)
        return false;
    Index = next;
    return true;
}

} // namespace

void TCustomItemSelector::SelectFirst()
{
    if (AdvItemSelector->GetItems()->Count() > 0)
        SetItemIndex(0);
}

void TCustomItemSelector::SelectLast()
{
    if (const int n = AdvItemSelector->GetItems()->Count(); n > 0)
        SetItemIndex(n - 1);
}

void TCustomItemSelector::SelectNext()
{
    // Steps a copy, because SetItemIndex still needs the old ItemIndex to redraw the item that
    // loses the selection.
    int i = ItemIndex;
    if (StepIndex(AdvItemSelector->GetItems()->Count(), i, 1))
        SetItemIndex(i);
}

void TCustomItemSelector::SelectPrevious()
{
    int i = ItemIndex;
    if (StepIndex(AdvItemSelector->GetItems()->Count(), i, -1))
        SetItemIndex(i);
}

// Steps from the hot item, independent of the selection, and fires no event.
void TCustomItemSelector::HotNext()
{
    int i = ItemHot;
    if (StepIndex(AdvItemSelector->GetItems()->Count(), i, 1))
        SetItemHot(i);
}

void TCustomItemSelector::HotPrevious()
{
    int i = ItemHot;
    if (StepIndex(AdvItemSelector->GetItems()->Count(), i, -1))
        SetItemHot(i);
}

// Selects the next item whose caption begins with s. The search starts at the current item, leaves
// it out and then wraps to the top, so repeating a letter cycles: with Apple, Avocado and Banana
// and Apple selected, "A" goes to Avocado and a second "A" back to Apple.
bool TCustomItemSelector::LookupItem(const String& s)
{
    TSelectorItems* items = AdvItemSelector->GetItems();
    // A plain "starts with" would let the empty text match every item.
    if (items->Count() == 0 || s.empty())
        return false;
    auto matches = [&](int i) {
        // Tags and outer blanks are removed so that only the visible text counts. The key is upper
        // case and s is compared as it comes, so s must be upper case too, as TypeAheadChar
        // delivers it.
        const String key = AnsiUpperCase(Trim(GridHTMLToText(items->GetItem(i)->GetCaption())));
        return key.compare(0, s.size(), s) == 0;
    };
    // With nothing selected ItemIndex is -1 and the search begins at 0.
    const int start = std::max(0, ItemIndex);
    for (int i = start; i < items->Count(); ++i)
        if (i != ItemIndex && matches(i)) {
            SetItemIndex(i);
            return true;
        }
    // Starting from 0, the first pass has already covered the list.
    if (start > 0)
        for (int i = 0; i < items->Count(); ++i)
            if (matches(i)) {
                SetItemIndex(i);
                return true;
            }
    return false;
}

// ---------------------------------------------------------------------------
// The host.

TAdvCustomItemSelector::TAdvCustomItemSelector(TComponent* AOwner)
    : TScrollingWinControl(AOwner), Items(New<TSelectorItems>(this)), ItemAppearance(New<TItemAppearance>(this))
{
    Items->OnChange = [this](TObject*) { UpdateSelectorPanel(); };
    ItemAppearance->OnChange = [](TObject*) {};
    SetAutoScroll(true);
    SetAutoSize(false);
    // The panel accepts only a TAdvCustomItemSelector as owner. The cast succeeds here because
    // inside this constructor body the object already has that type.
    ItemSelectorPanel = New<TCustomItemSelector>(this);
    ItemSelectorPanel->SetParent(this);
    // Passes the event on with the host as sender, so that users of the host never deal with the
    // inner panel.
    ItemSelectorPanel->OnItemSelect = [this](TObject*) {
        if (OnItemSelect)
            OnItemSelect(this);
    };
    // Gives the still empty panel its starting size.
    UpdateSelectorPanel();
}

TAdvCustomItemSelector::~TAdvCustomItemSelector() = default;

void TAdvCustomItemSelector::SetSelectorType(TSelectorType Value)
{
    if (Value == SelectorType)
        return;
    SelectorType = Value;
    UpdateSelectorPanel();
}

// Values of 0 or less are ignored, so this setter can't store a column count that would make
// GetVisibleItemCount return 0 for a filled list.
void TAdvCustomItemSelector::SetColumns(int Value)
{
    if (Value <= 0 || Value == Columns)
        return;
    Columns = Value;
    UpdateSelectorPanel();
}

void TAdvCustomItemSelector::SetColorBoxWidth(int Value)
{
    if (Value == ColorBoxWidth)
        return;
    ColorBoxWidth = Value;
    UpdateSelectorPanel();
}

void TAdvCustomItemSelector::SetColorBoxHeight(int Value)
{
    if (Value == ColorBoxHeight)
        return;
    ColorBoxHeight = Value;
    UpdateSelectorPanel();
}

// The request to be told of the list's destruction moves from the old list to the new one.
// Notification depends on it to drop the pointer in time.
void TAdvCustomItemSelector::SetImages(TCustomImageList* Value)
{
    if (Value == Images)
        return;
    if (Images)
        Images->RemoveFreeNotification(this);
    Images = Value;
    if (Images)
        Images->FreeNotification(this);
    UpdateSelectorPanel();
}

void TAdvCustomItemSelector::Notification(TComponent* AComponent, TOperation Operation)
{
    TScrollingWinControl::Notification(AComponent, Operation);
    // The panel goes with its parent, before the items it reads.
    if (Operation == opRemove && AComponent == ItemSelectorPanel)
        ItemSelectorPanel = nullptr;
    // From here on items are measured and drawn without a list instead of through a dead pointer.
    if (Operation == opRemove && AComponent == Images && !ComponentState().Contains(csDestroying))
        Images = nullptr;
}

// After the panel has gone, -1 is reported, the same as for no selection.
int TAdvCustomItemSelector::GetItemIndex() const
{
    return ItemSelectorPanel ? ItemSelectorPanel->GetItemIndex() : -1;
}

void TAdvCustomItemSelector::SetItemIndex(int Value)
{
    if (!ItemSelectorPanel)
        return;
    ItemSelectorPanel->SetItemIndex(Value);
    // Reads the index back instead of using Value, since the panel refuses disabled items and then
    // keeps the old one.
    ScrollItemInView(ItemSelectorPanel->GetItemIndex());
}

int TAdvCustomItemSelector::GetItemHot() const
{
    return ItemSelectorPanel ? ItemSelectorPanel->GetItemHot() : -1;
}

// Changed items and all the layout settings above end up here. The test covers the time before the
// panel is created and after it has gone.
void TAdvCustomItemSelector::UpdateSelectorPanel()
{
    if (ItemSelectorPanel)
        ItemSelectorPanel->ArrangeItems();
}

// The panel moves the selection and the host scrolls, because only the host has the scroll bars.
// The index is read back, since the panel may have left it unchanged; the methods that follow work
// the same way.
void TAdvCustomItemSelector::SelectFirst()
{
    if (!ItemSelectorPanel)
        return;
    ItemSelectorPanel->SelectFirst();
    ScrollItemInView(GetItemIndex());
}

void TAdvCustomItemSelector::SelectLast()
{
    if (!ItemSelectorPanel)
        return;
    ItemSelectorPanel->SelectLast();
    ScrollItemInView(GetItemIndex());
}

void TAdvCustomItemSelector::SelectNext()
{
    if (!ItemSelectorPanel)
        return;
    ItemSelectorPanel->SelectNext();
    ScrollItemInView(GetItemIndex());
}

void TAdvCustomItemSelector::SelectPrevious()
{
    if (!ItemSelectorPanel)
        return;
    ItemSelectorPanel->SelectPrevious();
    ScrollItemInView(GetItemIndex());
}

void TAdvCustomItemSelector::HotNext()
{
    if (!ItemSelectorPanel)
        return;
    ItemSelectorPanel->HotNext();
    // Scrolls to the hot item, not to the selected one, so that moving the highlight by key keeps
    // it in sight.
    ScrollItemInView(GetItemHot());
}

void TAdvCustomItemSelector::HotPrevious()
{
    if (!ItemSelectorPanel)
        return;
    ItemSelectorPanel->HotPrevious();
    ScrollItemInView(GetItemHot());
}

bool TAdvCustomItemSelector::LookupItem(const String& s)
{
    return ItemSelectorPanel && ItemSelectorPanel->LookupItem(s);
}

// Scrolls vertically by the smallest amount that shows the item with the bar's margin above and
// below. An item already fully in view causes no movement.
void TAdvCustomItemSelector::ScrollItemInView(int Index)
{
    if (!ItemSelectorPanel || Index < 0 || Index >= Items->Count())
        return;
    TControlScrollBar* bar = GetVertScrollBar();
    if (!bar->IsScrollBarVisible())
        return;
    TRect R = ItemSelectorPanel->ItemRect(Index);
    const int itemHeight = R.Height();
    InflateRect(&R, 0, bar->GetMargin());
    // Item rectangles are relative to the panel, whose Top turns negative as it scrolls. Adding
    // its position gives coordinates in the visible area, where 0 is the upper edge.
    OffsetRect(&R, ItemSelectorPanel->GetLeft(), ItemSelectorPanel->GetTop());
    const int clientHeight = GetClientHeight();
    if (R.top < 0) {
        // R.top is negative, so this scrolls back: position 100 and a top of -30 give 70.
        bar->SetPosition(bar->GetPosition() + R.top);
    } else if (R.bottom > clientHeight) {
        // An item taller than the view can't fit, so its upper end is brought to the top instead
        // of its lower end to the bottom.
        if (itemHeight > clientHeight)
            R.bottom = clientHeight + R.top;
        // A bottom of 230 in a view of 200 moves position 100 to 130.
        bar->SetPosition(bar->GetPosition() + R.bottom - clientHeight);
    }
}

// Full rows times columns, with a partly visible row left out: a height of 110 with items of 25
// and 3 columns gives 4 * 3 = 12. All items are equally high, so the first one stands for the
// rest.
int TAdvCustomItemSelector::GetVisibleItemCount()
{
    if (!ItemSelectorPanel || Items->Count() == 0)
        return 0;
    int h = GetHeight();
    // Allows 20 pixels for the horizontal bar, as GetHeight includes it.
    if (GetHorzScrollBar()->IsScrollBarVisible())
        h -= 20;
    // An item without height (an OnItemSize of 0) makes no page.
    const int itemHeight = Items->GetItem(0)->GetRect().Height();
    // Also avoids a division by zero below.
    if (itemHeight <= 0)
        return 0;
    return h / itemHeight * Columns;
}

// Without a panel this reports the same 100 by 50 that ArrangeItems gives an empty one, so callers
// needn't tell the cases apart.
void TAdvCustomItemSelector::GetSelectorSize(TSize& Size)
{
    if (!ItemSelectorPanel) {
        Size = {100, 50};
        return;
    }
    Size = {ItemSelectorPanel->GetWidth(), ItemSelectorPanel->GetHeight()};
}

void TAdvCustomItemSelector::Dispatch(TMessage& Message)
{
    // Asks for arrows and all other keys, which a dialog would otherwise use to move between
    // controls.
    if (Message.Msg == WM_GETDLGCODE) {
        Message.Result = DLGC_WANTARROWS | DLGC_WANTALLKEYS;
        return;
    }
    TScrollingWinControl::Dispatch(Message);
}

bool TAdvCustomItemSelector::DoMouseWheel(TShiftState Shift, int WheelDelta, POINT MousePos)
{
    // Calls the TWinControl version directly, past TScrollingWinControl, so wheel handling in the
    // scrolling base doesn't run.
    return TWinControl::DoMouseWheel(Shift, WheelDelta, MousePos);
}
