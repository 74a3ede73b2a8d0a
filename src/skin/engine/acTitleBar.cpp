// The title bar's items: their size, layout in the caption stretch, the
// Down groups and the mouse. Painting is the provider's (sTitleBarPaint.cpp).
#include "acTitleBar.h"
#include "ImgList.h"
#include "acLibraryGlobals.h"
#include "acntUtils.h"
#include "sGraphUtils.h"
#include "sGraphUtilsRows.h"
#include "sMessages.h"
#include "sSkinManager.h"
#include "sSkinText.h"
#include "sVclUtils.h"
#include "sWindowHelpers.h"
#include <algorithm>

namespace {

// The default menu-button image: the module's "MENUBTN" bitmap, three
// frames side by side (normal, hot, pressed) rounded by fuchsia corners,
// its alpha stored inverted (PrepareMenuButtonBitmap turns it round). A
// module without it gets an empty image: menu items then draw no button.
TBitmap* LoadDefaultMenuButton()
{
    // Owned here until release hands it on: the receiver frees it, as TsTitleBar's destructor does
    // with FDefaultMenuBtn. The conversion is needed because PrepareMenuButtonBitmap works on
    // 32-bit rows.
    TOwned<TBitmap> bmp(New<TBitmap>());
    try {
        bmp->LoadFromResourceName(HInstance(), L"MENUBTN");
        bmp->SetPixelFormat(pf32bit);
    } catch (const Exception&) {
        bmp.reset(MakeBitmap32(0, 0));
    }
    return bmp.release();
}

} // namespace

// ---------------------------------------------------------------------------
TacFontData::TacFontData() : UsedFont(New<TFont>()), GlowMask(nullptr), FFont(New<TFont>()) {}

TacFontData::~TacFontData()
{
    FreeAndNil(FFont);
    FreeAndNil(UsedFont);
    FreeAndNil(GlowMask);
}

void TacFontData::SetFont(TFont* Value)
{
    FFont->Assign(Value);
    Invalidate();
}

HWND TacFontData::WndHandle() const
{
    return Form && Form->HandleAllocated() ? Form->GetHandle() : nullptr;
}

void TacFontData::Invalidate()
{
    if (HWND wnd = WndHandle())
        SendWndCommand(wnd, SKC_TITLE_CHANGED, 1);
}

namespace {

// The place in this table is the Index of GetBoolProp and SetBoolProp: 0 is UseSysColor, 3 is
// UseSysSize. Reordering it would make callers switch other flags, and a longer table needs the
// bounds tests raised too.
bool TacFontData::* const FontDataFlags[5] = {&TacFontData::UseSysColor, &TacFontData::UseSysFontName,
                                              &TacFontData::UseSysGlowing, &TacFontData::UseSysSize,
                                              &TacFontData::UseSysStyle};

} // namespace

bool TacFontData::GetBoolProp(int Index) const
{
    return Index >= 0 && Index < 5 && this->*FontDataFlags[Index];
}

void TacFontData::SetBoolProp(int Index, bool Value)
{
    if (Index < 0 || Index >= 5)
        return;
    this->*FontDataFlags[Index] = Value;
    Invalidate();
}

void TacFontData::SetGlowColor(TColor Value)
{
    if (GlowColor == Value)
        return;
    GlowColor = Value;
    Invalidate();
}

void TacFontData::SetGlowSize(Integer Value)
{
    if (GlowSize == Value)
        return;
    GlowSize = Value;
    Invalidate();
}

// ---------------------------------------------------------------------------
TacTitleBarItem::TacTitleBarItem(TCollection* Collection)
    : TCollectionItem(Collection), Glyph(New<TBitmap>()), FontData(New<TacFontData>())
{
    if (auto* items = dynamic_cast<TacTitleItems*>(Collection); items && items->FOwner)
        FontData->Form = items->FOwner->Form;
}

TacTitleBarItem::~TacTitleBarItem()
{
    *Alive = false;
    // Alive is already false here, so a mouse handler still running for this item learns of its
    // end through its own copy of the shared pointer.
    FreeAndNil(Timer);
    FreeAndNil(Glyph);
    FreeAndNil(FontData);
    FreeAndNil(HintWnd);
    FreeAndNil(Data);
}

TsTitleBar* TacTitleBarItem::TitleBar() const
{
    auto* items = dynamic_cast<TacTitleItems*>(GetCollection());
    return items ? items->FOwner : nullptr;
}

namespace {

// Stores a changed value; the item then repaints, resized when it sizes itself.
template <class T>
void Store(TacTitleBarItem* Item, T& Field, const T& Value, bool RecalcSize = true)
{
    if (Field == Value)
        return;
    Field = Value;
    Item->Invalidate(RecalcSize);
}

// The integer setters first let go of a pressed item.
void ReleasePressed(TacTitleBarItem* Item)
{
    if (Item->FState == 2)
        Item->FState = 0;
}

} // namespace

void TacTitleBarItem::SetCaption(const String& Value) { Store(this, Caption, Value); }
void TacTitleBarItem::SetAlign(TacItemAlign Value) { Store(this, Align, Value); }
void TacTitleBarItem::SetStyle(TacBtnStyle Value) { Store(this, Style, Value); }
void TacTitleBarItem::SetAutoSize(bool Value) { Store(this, AutoSize, Value); }
void TacTitleBarItem::SetEnabled(bool Value) { Store(this, Enabled, Value); }
void TacTitleBarItem::SetVisible(bool Value) { Store(this, Visible, Value); }
void TacTitleBarItem::SetAlignment(TAlignment Value) { Store(this, Alignment, Value, false); }

void TacTitleBarItem::SetGlyph(TBitmap* Value)
{
    Glyph->Assign(Value);
    Invalidate(true);
}

void TacTitleBarItem::SetImageIndex(Integer Value)
{
    ReleasePressed(this);
    Store(this, ImageIndex, Value);
}

void TacTitleBarItem::SetHotImageIndex(Integer Value)
{
    ReleasePressed(this);
    Store(this, HotImageIndex, Value);
}

void TacTitleBarItem::SetPressedImageIndex(Integer Value)
{
    ReleasePressed(this);
    Store(this, PressedImageIndex, Value);
}

void TacTitleBarItem::SetDisabledImageIndex(Integer Value)
{
    ReleasePressed(this);
    Store(this, DisabledImageIndex, Value);
}

void TacTitleBarItem::SetNumGlyphs(Integer Value)
{
    ReleasePressed(this);
    Store(this, NumGlyphs, std::max<Integer>(1, Value));
}

void TacTitleBarItem::SetSpacing(Integer Value)
{
    ReleasePressed(this);
    Store(this, Spacing, Value);
}

void TacTitleBarItem::SetHeight(Integer Value)
{
    ReleasePressed(this);
    Store(this, Height, Value);
}

void TacTitleBarItem::SetWidth(Integer Value)
{
    ReleasePressed(this);
    Store(this, Width, Value);
}

void TacTitleBarItem::SetGroupIndex(Integer Value)
{
    ReleasePressed(this);
    Store(this, GroupIndex, Value);
}

// Does not use Store, because OnChanged has to run between the assignment and the repaint request.
// The section has no part in the measurement, hence the false.
void TacTitleBarItem::SetSkinSection(const String& Value)
{
    if (SkinSection == Value)
        return;
    SkinSection = Value;
    if (OnChanged)
        OnChanged(this);
    Invalidate(false);
}

void TacTitleBarItem::SetDropdownMenu(TPopupMenu* Value)
{
    if (DropdownMenu == Value)
        return;
    DropdownMenu = Value;
    // Has the bar told when the menu is freed; TsTitleBar::Notification then clears DropdownMenu,
    // which would otherwise dangle.
    if (Value)
        if (TsTitleBar* bar = TitleBar())
            Value->FreeNotification(bar);
    Invalidate(true);
}

// Font height and spacing are scaled first, because UpdateSize measures with them. A self-sizing
// item takes its new Width and Height from that measurement, while a fixed one is multiplied: a
// Width of 80 going from 96 to 144 becomes 120.
void TacTitleBarItem::ScaleItem(Integer New, Integer Old)
{
    if (New <= 0 || Old <= 0)
        return;
    FontData->GetFont()->SetHeight(MulDiv(FontData->GetFont()->GetHeight(), New, Old));
    Spacing = MulDiv(Spacing, New, Old);
    UpdateSize(!AutoSize);
    if (!AutoSize) {
        Width = MulDiv(Width, New, Old);
        Height = MulDiv(Height, New, Old);
    }
}

// Copies a chosen set of values straight into the fields, past the setters, so no resize or
// repaint is requested from here. A target of another class goes to the base method.
void TacTitleBarItem::AssignTo(TPersistent* Dest)
{
    auto* item = dynamic_cast<TacTitleBarItem*>(Dest);
    if (!item) {
        TCollectionItem::AssignTo(Dest);
        return;
    }
    item->AutoSize = AutoSize;
    item->Align = Align;
    item->Caption = Caption;
    item->Enabled = Enabled;
    item->Glyph->Assign(Glyph);
    item->GroupIndex = GroupIndex;
    item->Hint = Hint;
    item->ImageIndex = ImageIndex;
    item->Name = Name;
    item->NumGlyphs = NumGlyphs;
    item->Style = Style;
    item->Visible = Visible;
    item->OnMouseDown = OnMouseDown;
    item->OnMouseUp = OnMouseUp;
}

// While the menu is open the item stays pressed (2), whatever other state is asked for.
void TacTitleBarItem::SetState(Integer Value)
{
    if (Value != FState)
        FState = FDroppedDown ? 2 : Value;
}

// Going down lifts the others of the same GroupIndex by writing their fields, which saves a
// SetDown and a repaint request for each. A button in group 0 lifts nobody, but a tab in group 0
// still lifts the other items of that group. Going up leaves the others alone.
void TacTitleBarItem::SetDown(bool Value)
{
    if (Value == FDown)
        return;
    FDown = Value;
    FState = Value ? 2 : 0;
    TsTitleBar* bar = TitleBar();
    if (Value && bar && (GroupIndex != 0 || Style == bsTab))
        for (int i = 0; i < bar->GetItems()->Count(); ++i) {
            TacTitleBarItem* other = bar->GetItems()->Items(i);
            if (other != this && other->GroupIndex == GroupIndex) {
                other->FDown = false;
                other->FState = 0;
            }
        }
    Invalidate(false);
}

// Rebuilds UsedFont on each call: the font from CreateCaptionFont is the base, and values of the
// item's own font replace it where the matching UseSys flag is off. Changes made to UsedFont
// elsewhere are therefore lost, while the own font is only read.
void TacTitleBarItem::InitFont()
{
    const TFontHandle caption(CreateCaptionFont());
    if (caption)
        FontData->UsedFont->SetHandle(caption.Get());
    TFont* own = FontData->GetFont();
    if (!FontData->UseSysStyle)
        FontData->UsedFont->SetStyle(own->GetStyle());
    if (!FontData->UseSysFontName) {
        FontData->UsedFont->SetCharset(own->GetCharset());
        FontData->UsedFont->SetName(own->GetName());
    }
    // There are three cases: the system size is scaled when there is a manager, stays as the base
    // font brought it when there is none, and an own size is taken as it is.
    if (FontData->UseSysSize && DefaultManager)
        FontData->UsedFont->SetHeight(DefaultManager->ScaleInt(GetCaptionFontHeight(), DefaultManager->SysFontScale));
    else if (!FontData->UseSysSize)
        FontData->UsedFont->SetHeight(own->GetHeight());
}

// Measures the picture, then the caption beside it, then the drop-down arrow, and stores the sum
// in FContentSize. ContentOnly leaves Width and Height alone, as an item of fixed size needs. A
// hidden item keeps its old measures.
void TacTitleBarItem::UpdateSize(bool ContentOnly)
{
    if (!Visible)
        return;
    TsTitleBar* bar = TitleBar();
    TSize content{0, 0};
    // The bar's image list goes before the item's glyph. A glyph counts with one frame: 48 pixels
    // with NumGlyphs 3 are 16 wide.
    if (bar && bar->Images && ImageIndex >= 0 && ImageIndex < bar->Images->Count())
        content = TSize{bar->Images->GetWidth(), bar->Images->GetHeight()};
    else if (Glyph && !Glyph->GetEmpty())
        content = TSize{Glyph->GetWidth() / std::max(1, static_cast<int>(NumGlyphs)), Glyph->GetHeight()};
    bool fontReady = false;
    if (!Caption.empty()) {
        InitFont();
        fontReady = true;
        TSize text{0, 0};
        if (!GetTextSize(nullptr, Caption, text, FontData->UsedFont->GetHandle()))
            text = TSize{0, 0};
        // Spacing only separates picture and text: a picture of 16, a Spacing of 4 and a text of
        // 40 make 60, the text alone 40. A tab adds its margin to that.
        if (content.cx != 0)
            content.cx += Spacing;
        content.cy = std::max(content.cy, text.cy);
        content.cx = (Style == bsTab ? TitleBarMargin4() : 0) + content.cx + text.cx;
    }
    if ((Style == bsButton || Style == bsMenu) && DropdownMenu) {
        if (!fontReady)
            InitFont();
        content.cx += (Style == bsMenu ? TitleBarMargin4() : 1) + TitleBarArrowSize() + TitleBarMargin4();
    }
    if (Style == bsMenu || Style == bsTab)
        content.cy += 1;
    FContentSize = content;
    if (!ContentOnly && Style != bsSpacing) {
        const int margin = bar ? bar->ItemsMargin : 3;
        // With an IntXMargin of 2 and a margin of 3, a content of 60 gives 2 * 5 + 60 = 70, while
        // a content of 4 would give 14 and is raised to 16. A bsSpacing item keeps the size it was
        // given.
        Width = std::max(16, 2 * (IntXMargin() + margin) + static_cast<int>(content.cx));
        Height = std::max(16, 2 * margin + static_cast<int>(content.cy));
    }
}

void TacTitleBarItem::Invalidate(bool RecalcSize)
{
    TsTitleBar* bar = TitleBar();
    // Nothing is measured while the form loads; TsTitleBar::Loaded sizes the self-sizing items
    // afterwards.
    if (!bar || !bar->Form || TsSkinProvider::HasState(bar->Form, csLoading))
        return;
    if (AutoSize)
        UpdateSize(!RecalcSize);
    // A running animation holds frames drawn before the change, so it is dropped and not
    // continued.
    FreeAndNil(Timer);
    // A form in a bulk update repaints once at its end.
    if (!bar->FUpdating &&
        !(bar->Form->HandleAllocated() && SendWndCommand(bar->Form->GetHandle(), SKC_QUERY_UPDATING, 0) != 0))
        bar->Invalidate();
}

void TacTitleBarItem::DoClick()
{
    // Cleared before the event, because the handler may free the item and no member may be touched
    // after that.
    FPressed = false;
    if (OnClick)
        OnClick(this);
}

namespace {

// Set while a drop-down menu closes under its own item: the press that
// closed it must not open it again.
bool MenuJustClosed = false;

// The screen position of the window an item is shown in.
TPoint ItemWindowOrigin(TacTitleBarItem* Item)
{
    // Rect counts from the window that shows the item: a provider's border form when that has a
    // handle, otherwise the form itself. With neither the origin is 0, 0.
    TsTitleBar* bar = Item->TitleBar();
    HWND wnd = nullptr;
    if (bar && bar->Form)
        for (int i = 0; i < bar->Form->ComponentCount() && !wnd; ++i)
            if (auto* provider = dynamic_cast<TsSkinProvider*>(bar->Form->Components(i)); provider && !provider->RTEmpty)
                if (provider->BorderForm && provider->BorderForm->AForm && provider->BorderForm->AForm->HandleAllocated())
                    wnd = provider->BorderForm->AForm->GetHandle();
    if (!wnd && bar && bar->Form && bar->Form->HandleAllocated())
        wnd = bar->Form->GetHandle();
    RECT r{};
    if (wnd)
        GetWindowRect(wnd, &r);
    return TPoint(r.left, r.top);
}

} // namespace

void TacTitleBarItem::DoMouseDown(TMouseButton Button, TShiftState Shift, int X, int Y)
{
    if (FPressed || !Enabled)
        return;
    // This copy of the shared flag outlives the item. The handlers and menu commands below may
    // free it, so the flag must be tested after each of them before a member is used again.
    const std::shared_ptr<bool> alive = Alive;
    FPressed = true;
    if (OnMouseDown) {
        OnMouseDown(this, Button, Shift, X, Y);
        if (!*alive)
            return;
    }
    if (Style == bsButton || Style == bsMenu) {
        if (!DropdownMenu || !DropdownMenu->GetItems() || DropdownMenu->GetItems()->Count() == 0)
            return;
        // This is the press that has just closed the menu. It is used up here, and the next one
        // opens the menu again.
        if (MenuJustClosed) {
            MenuJustClosed = false;
            FPressed = false;
            return;
        }
        // Set before Popup, which returns only once the menu is closed, so that the closing press
        // already finds the flag.
        MenuJustClosed = true;
        const TPoint origin = ItemWindowOrigin(this);
        FDroppedDown = true;
        FreeAndNil(Timer);
        Invalidate(false);
        try {
            DropdownMenu->Popup(origin.x + Rect.left, origin.y + Rect.bottom);
        } catch (...) {
            MenuJustClosed = false;
            if (*alive) {
                FDroppedDown = false;
                FPressed = false;
            }
            throw;
        }
        // A menu command may have freed the item (or its form).
        if (!*alive) {
            MenuJustClosed = false;
            return;
        }
        FDroppedDown = false;
        FPressed = false;
        POINT cursor{};
        GetCursorPos(&cursor);
        // With the pointer over the item the flag stays set, to swallow the press that closed the
        // menu. Elsewhere no such press is due, so the flag is cleared after the click event.
        const bool over = cursor.x >= origin.x + Rect.left && cursor.x < origin.x + Rect.right &&
                          cursor.y >= origin.y + Rect.top && cursor.y < origin.y + Rect.bottom;
        if (over) {
            FState = 1;
            return;
        }
        FState = 0;
        Invalidate(false);
        DoClick();
        MenuJustClosed = false;
        return;
    }
    if (Style != bsTab)
        return;
    if (FDown)
        return;
    // A tab clicks on the press and before it goes down, so the handler still finds the earlier
    // tab of the group down.
    DoClick();
    if (!*alive)
        return;
    TsTitleBar* bar = TitleBar();
    // A tab with a negative GroupIndex, or without a bar, takes no part in the exclusion: it is
    // repainted but not set down.
    if (GroupIndex < 0 || !bar) {
        Invalidate(false);
        return;
    }
    // The others of the group go up quietly; this one going down asks once.
    bar->FUpdating = true;
    for (int i = 0; i < bar->GetItems()->Count(); ++i) {
        TacTitleBarItem* other = bar->GetItems()->Items(i);
        if (other != this && other->Visible && other->GroupIndex == GroupIndex && other->FDown)
            other->SetDown(false);
    }
    bar->FUpdating = false;
    SetDown(true);
}

// Completes the click of buttons and menu items; a tab had its click on the press. When a
// drop-down menu was shown, DoMouseDown has already cleared FPressed, so the release does not
// click a second time.
void TacTitleBarItem::DoMouseUp(TMouseButton Button, TShiftState Shift, int X, int Y)
{
    if (!Enabled)
        return;
    const std::shared_ptr<bool> alive = Alive;
    if (OnMouseUp) {
        OnMouseUp(this, Button, Shift, X, Y);
        if (!*alive)
            return;
    }
    if (Button == mbRight)
        return;
    if (FPressed && Style != bsTab) {
        DoClick();
        if (!*alive)
            return;
    }
    FPressed = false;
    FState = 1;
}

// ---------------------------------------------------------------------------
TacTitleItems::TacTitleItems(TsTitleBar* AOwner)
    : TCollection(TCollection::ItemClass<TacTitleBarItem>(), AOwner), FOwner(AOwner)
{
}

TacTitleBarItem* TacTitleItems::Insert(int Index)
{
    if (FOwner && FOwner->Form)
        for (int i = 0; i < FOwner->Form->ComponentCount(); ++i)
            if (auto* provider = dynamic_cast<TsSkinProvider*>(FOwner->Form->Components(i)); provider && provider->biClicked)
                provider->KillAnimations();
    return static_cast<TacTitleBarItem*>(TCollection::Insert(Index));
}

// ---------------------------------------------------------------------------
TsTitleBar::TsTitleBar(TComponent* AOwner) : TComponent(AOwner)
{
    Form = dynamic_cast<TCustomForm*>(AOwner);
    if (!Form)
        throw EAbort(L"TsTitleBar component may be used with forms only!");
    FDefaultMenuBtn = LoadDefaultMenuButton();
    PrepareMenuButtonBitmap(FDefaultMenuBtn);
    FImageChangeLink = New<TChangeLink>();
    // The link calls back into this object, so the destructor takes it off the image list before
    // freeing it.
    FImageChangeLink->OnChange = [this](TObject*) { ImagesChanged(); };
    FItems = New<TacTitleItems>(this);
}

TsTitleBar::~TsTitleBar()
{
    FreeAndNil(FItems);
    FreeAndNil(FDefaultMenuBtn);
    if (Images)
        Images->UnRegisterChanges(FImageChangeLink);
    FreeAndNil(FImageChangeLink);
}

void TsTitleBar::Loaded()
{
    TComponent::Loaded();
    for (int i = 0; i < FItems->Count(); ++i)
        if (FItems->Items(i)->AutoSize)
            FItems->Items(i)->UpdateSize(false);
}

void TsTitleBar::Notification(TComponent* AComponent, TOperation Operation)
{
    TComponent::Notification(AComponent, Operation);
    if (Operation != opRemove || !AComponent)
        return;
    // Clears the plain pointers to a component that is going; SetImages and SetDropdownMenu ask
    // for this call through FreeNotification. FItems is tested because it is null until the
    // constructor has made it and once the destructor has freed it.
    if (AComponent == Images)
        Images = nullptr;
    if (FItems)
        for (int i = 0; i < FItems->Count(); ++i)
            if (FItems->Items(i)->DropdownMenu == AComponent)
                FItems->Items(i)->DropdownMenu = nullptr;
}

void TsTitleBar::SetImages(TCustomImageList* Value)
{
    if (Images == Value)
        return;
    if (Images)
        Images->UnRegisterChanges(FImageChangeLink);
    Images = Value;
    if (Images) {
        Images->RegisterChanges(FImageChangeLink);
        Images->FreeNotification(this);
    }
    // Sizes come first, then positions, then the repaint: CalcSizes adds up the widths that
    // UpdateSize has just set.
    for (int i = 0; i < FItems->Count(); ++i)
        if (FItems->Items(i)->AutoSize)
            FItems->Items(i)->UpdateSize(false);
    CalcSizes();
    Invalidate();
}

void TsTitleBar::ImagesChanged()
{
    for (int i = 0; i < FItems->Count(); ++i)
        if (FItems->Items(i)->AutoSize)
            FItems->Items(i)->UpdateSize(false);
    Invalidate();
}

void TsTitleBar::SetShowCaption(bool Value)
{
    if (ShowCaption == Value)
        return;
    ShowCaption = Value;
    Invalidate();
}

void TsTitleBar::SetItems(TacTitleItems* Value)
{
    if (Value && Value != FItems)
        FItems->Assign(Value);
}

// Works by the ratio to the last scale, so OldScaleValue may be replaced only after the items have
// used it. From 96 to 144 a Spacing of 4 becomes 6.
void TsTitleBar::UpdateScale(Integer NewValue)
{
    if (NewValue <= 0 || OldScaleValue <= 0)
        return;
    for (int i = 0; i < FItems->Count(); ++i)
        FItems->Items(i)->ScaleItem(NewValue, OldScaleValue);
    CalcSizes();
    OldScaleValue = NewValue;
}

void TsTitleBar::AfterConstruction()
{
    TComponent::AfterConstruction();
    // Stops at the first provider whose RTEmpty is false. A title bar already set on that provider
    // is kept.
    for (int i = 0; i < Form->ComponentCount(); ++i)
        if (auto* provider = dynamic_cast<TsSkinProvider*>(Form->Components(i)); provider && !provider->RTEmpty) {
            if (!provider->FTitleBar)
                provider->SetTitleBar(this);
            break;
        }
}

void TsTitleBar::Invalidate()
{
    if (Form && !TsSkinProvider::HasState(Form, csLoading) && Form->HandleAllocated())
        SendWndCommand(Form->GetHandle(), SKC_TITLE_CHANGED, 1);
}

// Adds up the widths per alignment, then places the items in list order, each alignment with its
// own running x. The items' Width and the bar rectangle must be current; hidden items take no
// space and keep their old Rect.
void TsTitleBar::CalcSizes()
{
    FLeftWidth = 0;
    // Starting with RightSpacing leaves a gap at the right end: in a bar ending at 410 with a
    // spacing of 5 and right items of 20 and 30, the first starts at 355 and the second ends at
    // 405.
    FRightWidth = RightSpacing;
    FCenterWidth = 0;
    FCenterWidthS = 0;
    for (int i = 0; i < FItems->Count(); ++i) {
        const TacTitleBarItem* item = FItems->Items(i);
        if (!item->Visible)
            continue;
        switch (item->Align) {
        case tbaLeft: FLeftWidth += item->Width; break;
        case tbaRight: FRightWidth += item->Width; break;
        case tbaCenter: FCenterWidth += item->Width; break;
        case tbaCenterInSpace: FCenterWidthS += item->Width; break;
        }
    }
    int left = FBarRect.left;
    int right = FBarRect.right - FRightWidth;
    // Centred in the whole caption, or in the space the side items leave.
    int center = FBarRect.left + (FFullRight - FBarRect.left - FCenterWidth) / 2;
    // In a bar from 0 to 400 with side widths of 100 and 60, an item of 40 starts at 100 + 200 / 2
    // = 200. With an FFullRight of 500, tbaCenter would put it at 230.
    int centerS = FBarRect.left + FLeftWidth +
                  (FBarRect.right - FBarRect.left - FRightWidth - FLeftWidth - FCenterWidthS) / 2;
    for (int i = 0; i < FItems->Count(); ++i) {
        TacTitleBarItem* item = FItems->Items(i);
        if (!item->Visible)
            continue;
        int top;
        // Menu items hang from the top edge, tabs stand on the bottom edge, and the others are
        // centred on FBarVCenter.
        switch (item->Style) {
        case bsMenu: top = FBarRect.top; break;
        case bsTab: top = FBarRect.bottom - item->Height; break;
        default: top = FBarVCenter - item->Height / 2; break;
        }
        int* x = item->Align == tbaLeft ? &left : item->Align == tbaRight ? &right
                                                  : item->Align == tbaCenter ? &center
                                                                             : &centerS;
        item->Rect = TRect(*x, top, *x + item->Width, top + item->Height);
        *x += item->Width;
    }
}

// ---------------------------------------------------------------------------
TsTitleBar* TitleBarOf(const TsSkinProvider* Provider)
{
    return Provider ? dynamic_cast<TsTitleBar*>(Provider->FTitleBar) : nullptr;
}

TacTitleBarItem* TitleBarItemOfHitCode(const TsSkinProvider* Provider, int HitCode)
{
    TsTitleBar* bar = TitleBarOf(Provider);
    if (!bar || HitCode < 2000 || HitCode > 2255)
        return nullptr;
    return bar->GetItems()->Items(HitCode - 2000);
}

int TitleBarMargin4()
{
    return LibraryMetrics.SmallMargin;
}

int TitleBarMargin5()
{
    return LibraryMetrics.SmallMargin2;
}

int TitleBarArrowSize()
{
    return LibraryMetrics.ArrowSize;
}

// Works in place and must run once per bitmap, since a second pass would invert the alpha again.
void PrepareMenuButtonBitmap(TBitmap* Bmp)
{
    const TPixelRows rows = PixelRows32(Bmp);
    if (!rows)
        return;
    for (int y = 0; y < Bmp->GetHeight(); ++y) {
        Cardinal* row = rows.Row(y);
        for (int x = 0; x < Bmp->GetWidth(); ++x) {
            const Cardinal c = row[x];
            // DrawMenuButtonImage recognises the see-through corners by this very colour, so these
            // pixels must stay as they are.
            if ((c & 0xFFFFFF) == 0xFF00FF)
                continue;
            // Colours end up multiplied by the inverted alpha. A stored 0x40FF8000 has alpha 64,
            // which becomes 191; red 255 then gives 190 and green 128 gives 95, together
            // 0xBFBE5F00.
            const Cardinal a = 255 - (c >> 24);
            const Cardinal r = ((c >> 16) & 0xFF) * a / 256, g = ((c >> 8) & 0xFF) * a / 256, b = (c & 0xFF) * a / 256;
            row[x] = (a << 24) | (r << 16) | (g << 8) | b;
        }
    }
}

// Draws the picture in nine parts. The corners are copied pixel by pixel in their own size so that
// fuchsia can be left out; edges and middle go through StretchBlt, which skips no colour, so
// fuchsia outside the corners would show.
void DrawMenuButtonImage(TBitmap* Dst, TBitmap* Src, const TRect& DstRect, const TRect& Margins, const TRect& SrcRect)
{
    if (!Dst || !Src || DstRect.IsEmpty() || SrcRect.IsEmpty())
        return;
    // Corners never larger than half the target: a small rectangle keeps
    // its corners apart.
    const int ml = std::min<int>(Margins.left, DstRect.Width() / 2), mr = std::min<int>(Margins.right, DstRect.Width() / 2);
    // For example, margins of 4 in a target 6 wide or high are cut to 3 each, which leaves no
    // middle to stretch.
    const int mt = std::min<int>(Margins.top, DstRect.Height() / 2),
              mb = std::min<int>(Margins.bottom, DstRect.Height() / 2);
    const TPixelRows dst = PixelRows32(Dst), src = PixelRows32(Src);
    if (!dst || !src)
        return;
    auto corner = [&](int dx, int dy, int sx, int sy, int w, int h) {
        for (int y = 0; y < h; ++y) {
            const int ty = dy + y, fy = sy + y;
            if (ty < 0 || ty >= Dst->GetHeight() || fy < 0 || fy >= Src->GetHeight())
                continue;
            for (int x = 0; x < w; ++x) {
                const int tx = dx + x, fx = sx + x;
                if (tx < 0 || tx >= Dst->GetWidth() || fx < 0 || fx >= Src->GetWidth())
                    continue;
                const Cardinal c = src.Row(fy)[fx];
                if ((c & 0xFFFFFF) != 0xFF00FF)
                    dst.Row(ty)[tx] = c;
            }
        }
    };
    const TRect& d = DstRect;
    const TRect& s = SrcRect;
    corner(d.left, d.top, s.left, s.top, ml, mt);
    corner(d.right - mr, d.top, s.right - mr, s.top, mr, mt);
    corner(d.left, d.bottom - mb, s.left, s.bottom - mb, ml, mb);
    corner(d.right - mr, d.bottom - mb, s.right - mr, s.bottom - mb, mr, mb);
    HDC dc = Dst->GetCanvas()->GetHandle();
    HDC sdc = Src->GetCanvas()->GetHandle();
    const int oldMode = SetStretchBltMode(dc, COLORONCOLOR);
    auto stretch = [&](int dx, int dy, int dw, int dh, int sx, int sy, int sw, int sh) {
        if (dw > 0 && dh > 0 && sw > 0 && sh > 0)
            StretchBlt(dc, dx, dy, dw, dh, sdc, sx, sy, sw, sh, SRCCOPY);
    };
    // The source needs a limit of its own: the corners were cut to the target's size, but the
    // strips read here must not overlap within the source frame.
    const int sml = std::min<int>(Margins.left, s.Width() / 2), smr = std::min<int>(Margins.right, s.Width() / 2);
    const int smt = std::min<int>(Margins.top, s.Height() / 2), smb = std::min<int>(Margins.bottom, s.Height() / 2);
    stretch(d.left, d.top + mt, ml, d.Height() - mt - mb, s.left, s.top + smt, sml, s.Height() - smt - smb);
    stretch(d.right - mr, d.top + mt, mr, d.Height() - mt - mb, s.right - smr, s.top + smt, smr,
            s.Height() - smt - smb);
    stretch(d.left + ml, d.top, d.Width() - ml - mr, mt, s.left + sml, s.top, s.Width() - sml - smr, smt);
    stretch(d.left + ml, d.bottom - mb, d.Width() - ml - mr, mb, s.left + sml, s.bottom - smb, s.Width() - sml - smr,
            smb);
    stretch(d.left + ml, d.top + mt, d.Width() - ml - mr, d.Height() - mt - mb, s.left + sml, s.top + smt,
            s.Width() - sml - smr, s.Height() - smt - smb);
    SetStretchBltMode(dc, oldMode);
}

// ---------------------------------------------------------------------------
TacItemAnimation::~TacItemAnimation()
{
    // Stops the ticks before the frames go. The item's pointer is cleared only where it still
    // refers to this timer, as it may refer to another by now.
    SetEnabled(false);
    FreeAndNil(OldForm);
    if (Item && Item->Timer == this)
        Item->Timer = nullptr;
}

void TacItemAnimation::FreeFrames()
{
    TacFadeTimer::FreeFrames();
    FreeAndNil(OldForm);
}

HWND TacItemAnimation::OwnerWindow() const
{
    return ExtForm && ExtForm->HandleAllocated() ? ExtForm->GetHandle() : FormHandle;
}

const TRect* TacItemAnimation::ElementRect() const
{
    return Item ? &Item->Rect : nullptr;
}

TPoint TacItemAnimation::FramePlace(const TRect& Bounds) const
{
    // A frame of another width than the item is centred over it: 30 pixels over 20 start 5 further
    // left. With equal widths the place is not corrected, not even for the height.
    TPoint at(Bounds.left, Bounds.top);
    if (ABmp && ABmp->GetWidth() != Bounds.Width()) {
        at.x -= (ABmp->GetWidth() - Bounds.Width()) / 2;
        at.y -= (ABmp->GetHeight() - Bounds.Height()) / 2;
    }
    return at;
}

void TacItemAnimation::MakeImg()
{
    // In the normal state an existing picture is kept, so the last hot or pressed look is still
    // there to fade out. It is drawn anew for the other states, or when there is none yet.
    if (!Item || (Item->GetState() == 0 && NewBmp))
        return;
    const TRect bounds = GetFormBounds();
    if (!NewBmp)
        NewBmp = MakeBitmap32(bounds.Width(), bounds.Height());
    else
        NewBmp->SetSize(bounds.Width(), bounds.Height());
    if (Item->OnInternalDraw)
        Item->OnInternalDraw(Item, TRect(0, 0, bounds.Width(), bounds.Height()), NewBmp);
    else {
        // With no painter attached the picture gets one solid colour, so that it holds no earlier
        // pixels.
        const TPixelRows rows = PixelRows32(NewBmp);
        if (rows)
            for (int y = 0; y < NewBmp->GetHeight(); ++y)
                std::fill(rows.Row(y), rows.Row(y) + NewBmp->GetWidth(), 0xFFFFFF00u);
    }
}

// Goes on with the timer the item already has, or makes one that the item then owns through Timer
// and frees in its destructor or in Invalidate. Without a window for the form no new timer is
// made.
void StartTitleItemAnimation(TacTitleBarItem* Item, Integer Iterations, bool ToShow, TacGlowForm* ExtForm)
{
    if (!Item)
        return;
    const Integer state = Item->GetState();
    if (auto* timer = dynamic_cast<TacItemAnimation*>(Item->Timer)) {
        // Pressing, or going back from pressed to hot, needs another picture. The form shown so
        // far moves to OldForm, AForm is nulled so that it has one owner, and dropping NewBmp
        // makes MakeImg create a new bitmap.
        if ((state == 1 && timer->CurrentState == 2) || state == 2) {
            FreeAndNil(timer->OldForm);
            timer->OldForm = timer->AForm;
            timer->AForm = nullptr;
            FreeAndNil(timer->NewBmp);
        }
        if (ToShow)
            timer->CurrentState = state;
        timer->MaxIterations = Iterations;
        timer->ToShow = ToShow;
        timer->SetEnabled(true);
        timer->ExtForm = ExtForm;
        timer->StartAnimation(state, true);
        // Set after StartAnimation, so that a press stands at its final level at once and does not
        // fade in.
        if (state == 2)
            timer->CurrentLevel = Iterations;
        return;
    }
    TsTitleBar* bar = Item->TitleBar();
    if (!bar || !bar->Form || !bar->Form->HandleAllocated())
        return;
    auto* timer = New<TacItemAnimation>(nullptr);
    timer->FormHandle = bar->Form->GetHandle();
    timer->ExtForm = ExtForm;
    timer->Item = Item;
    timer->MaxIterations = Iterations;
    timer->SetInterval(12);
    Item->Timer = timer;
    timer->StartAnimation(state, true);
}

void ShowTitleItemHint(TacTitleBarItem* Item)
{
    if (!Item || Item->HintWnd)
        return;
    POINT p{};
    GetCursorPos(&p);
    Item->HintWnd = ShowHintAt(Item->Hint, TRect(p.x, p.y, p.x, p.y));
    // The alpha hints keep their own window.
    if (AlphaHints && AlphaHints->Active())
        Item->HintWnd = nullptr;
}

void HideTitleItemHint(TacTitleBarItem* Item)
{
    // HintWnd is null after an alpha hint, which keeps its own window; there is then nothing to
    // free here.
    if (Item)
        FreeAndNil(Item->HintWnd);
}
