// Skinned menus: hooking items and measuring them. Our handlers are
// function objects of types of our own, so that unhooking can tell them
// from handlers the application assigned and removes only ours.
#include "sSkinMenus.h"
#include "sMenuHooks.h"
#include "sCommonData.h"
#include <algorithm>
#include "Forms.h"
#include "Frames.h"
#include "MDIForms.h"
#include "PaintedText.h"
#include "ScopeExit.h"
#include "StdCtrls.h"
#include "sGraphUtils.h"
#include "sMDISupport.h"
#include "sSkinManager.h"
#include "sSkinProvider.h"
#include "sThirdParty.h"

// GetMenuInfo adds records here, Notification drops the one whose first item is freed, and a skin
// change or the last Finalize empties the whole list. Code that holds a PacMenuInfo across any of
// these must check it again with IsCachedMenuInfo.
std::vector<std::unique_ptr<TacMenuInfo>> MenuInfoCache;
// Null means no shared font is set, and InitItemFont then takes the caption font or the screen's
// menu font. MenuSupportFontChanged creates, refills and frees it.
TFont* SharedMenuFont = nullptr;
String ExtraLineSection;
String ExtraLineCaption;
TBitmap* ExtraLineGlyph = nullptr;
// Raised by every sMeasureItem call that gets past its checks, and lowered through the
// ResetMeasuring hook, so a caller can tell whether a popup was measured in between.
bool SkinnedMenuMeasured = false;
int GlyphColumnWidth = 0;
int IcoLineWidth = 0;
int DefaultMenuGlyphSize = 16;
// When false, popup items keep a handler they already have. When true, ours replaces it, and as
// the old one is not kept, unhooking leaves the item with no handler at all.
bool ReplaceMenuHandlers = false;

namespace {

// Set while the application's extra line event runs. If that handler causes another popup to be
// measured, FetchExtraLineData returns at once instead of calling the event again.
bool extraLineQuerying = false;

// Menus is a bare pointer, so items must be unhooked before that object goes; this is what the
// destructor's InitItems(false) is for. The same holds for the three types below.
struct SkinnedDraw {
    TsSkinableMenus* Menus;
    void operator()(TObject* Sender, TCanvas* ACanvas, RECT ARect, TOwnerDrawState State) const
    {
        Menus->sAdvancedDrawItem(Sender, ACanvas, ARect, State);
    }
};
struct SkinnedLineDraw {
    TsSkinableMenus* Menus;
    void operator()(TObject* Sender, TCanvas* ACanvas, RECT ARect, TOwnerDrawState State) const
    {
        Menus->sAdvancedDrawLineItem(Sender, ACanvas, ARect, State);
    }
};
struct SkinnedMeasure {
    TsSkinableMenus* Menus;
    void operator()(TObject* Sender, TCanvas* ACanvas, int& Width, int& Height) const
    {
        Menus->sMeasureItem(Sender, ACanvas, Width, Height);
    }
};
struct SkinnedLineMeasure {
    TsSkinableMenus* Menus;
    void operator()(TObject* Sender, TCanvas* ACanvas, int& Width, int& Height) const
    {
        Menus->sMeasureLineItem(Sender, ACanvas, Width, Height);
    }
};

// target() gives null unless the stored callable has exactly this type, so an empty event and an
// application handler both answer false.
bool IsPopupDraw(const TAdvancedMenuDrawItemEvent& h)
{
    return h.target<SkinnedDraw>() != nullptr;
}
bool IsPopupMeasure(const TMenuMeasureItemEvent& h)
{
    return h.target<SkinnedMeasure>() != nullptr;
}
bool IsLineDraw(const TAdvancedMenuDrawItemEvent& h)
{
    return h.target<SkinnedLineDraw>() != nullptr;
}
bool IsLineMeasure(const TMenuMeasureItemEvent& h)
{
    return h.target<SkinnedLineMeasure>() != nullptr;
}

// Null counts as going, so callers can pass the result of a failed dynamic_cast and need just one
// test.
bool IsGoing(TComponent* c)
{
    return !c || c->ComponentState().Contains(csDestroying);
}

// All items of one popup yield the same result, which is why it serves as the cache key.
// Visibility plays no part: a hidden item at index 0 is still the key. Null for a null item or one
// without a parent.
TMenuItem* FirstOfParent(TMenuItem* Item)
{
    TMenuItem* parent = Item ? Item->GetParent() : nullptr;
    return parent && parent->Count() > 0 ? parent->Items(0) : nullptr;
}

// The text of a normal item as it is measured: the caption with its
// shortcut right after it.
String MeasuredText(TMenuItem* Item)
{
    return Item->GetCaption() + ShortCutToText(Item->GetShortCut());
}

TRect CalcText(TCanvas* Canvas, const String& Text, int Width)
{
    // DT_CALCRECT draws nothing and just adjusts r. With DT_WORDBREAK the given width is a
    // wrapping limit, so text wider than it comes back with more lines and a greater height.
    RECT r{0, 0, Width, 0};
    DrawTextW(Canvas->GetHandle(), Text.c_str(), static_cast<int>(Text.size()), &r,
              DT_CALCRECT | DT_NOCLIP | DT_EXPANDTABS | DT_WORDBREAK);
    return r;
}

// The menu handle that shows Parent's items, found from the menu's own
// handle down; asking an item for its handle would make a new menu.
HMENU ShownMenuOf(TMenuItem* Parent)
{
    // Works by recursion: the parent's menu handle is found first, then the submenu at Parent's
    // position in it. The recursion ends at the item without a parent, which must be the root of
    // its menu; otherwise the result is null.
    TMenuItem* outer = Parent->GetParent();
    if (!outer) {
        TMenu* menu = Parent->GetParentMenu();
        return menu && menu->GetItems() == Parent ? menu->GetHandle() : nullptr;
    }
    HMENU outerMenu = ShownMenuOf(outer);
    if (!outerMenu || !Parent->GetVisible())
        return nullptr;
    // Hidden items have no entry in the native menu, so only visible siblings before Parent are
    // counted. With a hidden item at index 0, a visible one at 1 and Parent at 2, the position is
    // 1.
    int position = 0;
    for (int i = 0; i < outer->Count() && outer->Items(i) != Parent; ++i)
        if (outer->Items(i)->GetVisible())
            ++position;
    return GetSubMenu(outerMenu, position);
}

} // namespace

TCustomFrame* OwningFrame(TMenuItem* Item)
{
    TMenu* menu = Item ? Item->GetParentMenu() : nullptr;
    return menu ? dynamic_cast<TCustomFrame*>(menu->GetOwner()) : nullptr;
}

// ---------------------------------------------------------------------------

bool IsCaptionItem(TMenuItem* Item)
{
    // The length test keeps a lone "-" out, since that is a divider. "-Edit-" is a caption item,
    // and so is "--".
    const String& c = Item->GetCaption();
    return c.size() >= 2 && c.front() == L'-' && c.back() == L'-';
}

bool IsInLaterColumn(TMenuItem* Item)
{
    TMenuItem* parent = Item->GetParent();
    if (!parent)
        return false;
    // The scan starts at 1 because a break on the first item opens no further column. With a break
    // on index 3, items 0 to 2 give false and items from 3 on give true.
    const int own = parent->IndexOf(Item);
    for (int i = 1; i <= own; ++i)
        if (parent->Items(i)->GetBreak() != mbNone)
            return true;
    return false;
}

bool IsCachedMenuInfo(const TacMenuInfo* Info)
{
    // Compares addresses and does not read through Info, so it may be asked about a pointer whose
    // record has already been erased.
    return Info && std::any_of(MenuInfoCache.begin(), MenuInfoCache.end(),
                               [Info](const std::unique_ptr<TacMenuInfo>& r) { return r.get() == Info; });
}

PacMenuInfo FindCachedMenuInfo(TMenuItem* FirstItem)
{
    // A null FirstItem matches nothing, although a record whose key is not set yet also holds
    // null.
    for (const auto& r : MenuInfoCache)
        if (FirstItem && r->FirstItem == FirstItem)
            return r.get();
    return nullptr;
}

void ClearMenuInfoCache()
{
    MenuInfoCache.clear();
}

void ResetMenuInfoCache()
{
    ClearMenuInfoCache();
}

TsSkinableMenus* SkinableMenusOf(TsSkinManager* Manager)
{
    if (!Manager)
        return nullptr;
    // The menus object is found among the manager's own components. A new one gets the manager as
    // its owner, so the next call finds it here instead of making a second.
    for (int i = 0; i < Manager->ComponentCount(); ++i)
        if (auto* menus = dynamic_cast<TsSkinableMenus*>(Manager->Components(i)))
            return menus;
    return New<TsSkinableMenus>(Manager);
}

// ---------------------------------------------------------------------------

TsSkinableMenus::TsSkinableMenus(TComponent* AOwner) : TComponent(AOwner), FCaptionFont(New<TFont>()) {}

// InitItems walks the application's components, so the unhooking is left out when there is no
// application or it is being destroyed itself.
TsSkinableMenus::~TsSkinableMenus()
{
    // No item may keep a handler that points here.
    if (FActive && Application && !IsGoing(Application))
        InitItems(false);
}

// The owner is the link to the manager. With an owner of another type the result is null, so
// callers test it before use.
TsSkinManager* TsSkinableMenus::Manager() const
{
    return dynamic_cast<TsSkinManager*>(GetOwner());
}

TFont* TsSkinableMenus::GetCaptionFont() const
{
    if (SharedMenuFont)
        return SharedMenuFont;
    // FCaptionFont, the font that SetCaptionFont fills, is returned just when there is neither a
    // shared font nor a Screen.
    return Screen ? Screen->GetMenuFont() : FCaptionFont.get();
}

void TsSkinableMenus::SetCaptionFont(TFont* Value)
{
    FCaptionFont->Assign(Value);
}

// Does nothing when the state is unchanged. Code that must hook again in the same state, such as
// SkinnedPopupsChanged, calls InitItems directly.
void TsSkinableMenus::SetActive(bool Value)
{
    if (Value != FActive)
        InitItems(Value);
}

void TsSkinableMenus::UpdateMenus()
{
    if (TsSkinManager* m = Manager())
        SetActive(m->CommonSkinData.Active);
}

void TsSkinableMenus::InitItems(bool A)
{
    // Set before the early return, so the state is recorded even in the designer or without an
    // application, where no item is touched.
    FActive = A;
    TsSkinManager* m = Manager();
    if (!m || m->ComponentState().Contains(csDesigning) || !Application)
        return;
    // With the option off this is false even when A is true, so the calls below then take our
    // popup handlers away rather than set them.
    const bool popups = A && m->GetSkinnedPopups();
    // Components owned by the application, and theirs, depth first.
    std::vector<TComponent*> stack;
    // Pushed from last to first, so that they come off the stack in their original order.
    for (int i = Application->ComponentCount() - 1; i >= 0; --i)
        stack.push_back(Application->Components(i));
    while (!stack.empty()) {
        TComponent* c = stack.back();
        stack.pop_back();
        if (auto* mainMenu = dynamic_cast<TMainMenu*>(c)) {
            InitMenuLine(mainMenu, A);
            // HookItem treats an item's children and not the item itself. The bar items get their
            // line handlers from InitMenuLine, and this loop reaches the popups below them.
            if (TMenuItem* root = mainMenu->GetItems())
                for (int i = 0; i < root->Count(); ++i)
                    HookItem(root->Items(i), popups);
        } else if (auto* popup = dynamic_cast<TPopupMenu*>(c)) {
            HookPopupMenu(popup, popups);
        } else if (auto* item = dynamic_cast<TMenuItem*>(c)) {
            // Items of a main menu are skipped because the main menu branch covers them from the
            // root down.
            if (!dynamic_cast<TMainMenu*>(item->GetParentMenu()))
                HookItem(item, popups);
        }
        for (int i = c->ComponentCount() - 1; i >= 0; --i)
            stack.push_back(c->Components(i));
    }
}

void TsSkinableMenus::InitMenuLine(TMainMenu* Menu, bool A)
{
    if (IsGoing(Menu) || !Menu->GetItems())
        return;
    TsSkinManager* m = Manager();
    TMenuItem* root = Menu->GetItems();
    for (int i = 0; i < root->Count(); ++i) {
        TMenuItem* item = root->Items(i);
        if (A) {
            if (!m || !m->CommonSkinData.Active)
                continue;
            // Popups unskinned: the bar stays as the application made it.
            if (!m->GetSkinnedPopups())
                return;
            // Unlike in HookItem, the line handlers are set whatever the item had before, and
            // ReplaceMenuHandlers is not consulted.
            item->OnAdvancedDrawItem = SkinnedLineDraw{this};
            item->OnMeasureItem = SkinnedLineMeasure{this};
        } else {
            if (IsLineDraw(item->OnAdvancedDrawItem))
                item->OnAdvancedDrawItem = nullptr;
            if (IsLineMeasure(item->OnMeasureItem))
                item->OnMeasureItem = nullptr;
        }
    }
    // An empty menu keeps its setting. The early return above for unskinned popups also leaves
    // OwnerDraw untouched.
    if (root->Count() > 0)
        Menu->SetOwnerDraw(A);
}

void TsSkinableMenus::HookItem(TMenuItem* MenuItem, bool AActive)
{
    if (IsGoing(MenuItem))
        return;
    // Goes through everything below MenuItem but leaves MenuItem itself alone; callers that want
    // it hooked do that themselves, as HookPopupMenu does for its top level.
    for (int i = 0; i < MenuItem->Count(); ++i) {
        TMenuItem* sub = MenuItem->Items(i);
        if (AActive) {
            // Bar items belong to the line handlers, so they are passed over here, but the
            // recursion below still enters their submenus.
            if (!IsTopLine(sub)) {
                if (!sub->OnAdvancedDrawItem || ReplaceMenuHandlers)
                    sub->OnAdvancedDrawItem = SkinnedDraw{this};
                if (!sub->OnMeasureItem || ReplaceMenuHandlers)
                    sub->OnMeasureItem = SkinnedMeasure{this};
            }
        } else {
            // Drawing and measuring are tested apart, because an item may have our handler for one
            // and the application's for the other.
            if (IsPopupDraw(sub->OnAdvancedDrawItem))
                sub->OnAdvancedDrawItem = nullptr;
            if (IsPopupMeasure(sub->OnMeasureItem))
                sub->OnMeasureItem = nullptr;
        }
        HookItem(sub, AActive);
    }
}

void TsSkinableMenus::HookPopupMenu(TPopupMenu* Menu, bool Active)
{
    if (IsGoing(Menu))
        return;
    TsSkinManager* m = Manager();
    // Owner drawing also needs the manager's option, while the menu animation and the handlers
    // below follow Active alone.
    const bool skinned = Active && m && m->GetSkinnedPopups();
    Menu->SetOwnerDraw(skinned);
    TMenuAnimation animation = Menu->GetMenuAnimation();
    if (Active)
        animation.Include(maNone);
    else
        animation.Exclude(maNone);
    Menu->SetMenuAnimation(animation);
    if (!Menu->GetItems())
        return;
    // Every item of the menu, top level included.
    TMenuItem* root = Menu->GetItems();
    for (int i = 0; i < root->Count(); ++i) {
        TMenuItem* item = root->Items(i);
        if (Active) {
            if (!item->OnAdvancedDrawItem || ReplaceMenuHandlers)
                item->OnAdvancedDrawItem = SkinnedDraw{this};
            if (!item->OnMeasureItem || ReplaceMenuHandlers)
                item->OnMeasureItem = SkinnedMeasure{this};
        } else {
            if (IsPopupDraw(item->OnAdvancedDrawItem))
                item->OnAdvancedDrawItem = nullptr;
            if (IsPopupMeasure(item->OnMeasureItem))
                item->OnMeasureItem = nullptr;
        }
        // The loop covers the top level; this call covers the deeper levels.
        HookItem(item, Active);
    }
}

void TsSkinableMenus::InitItem(TMenuItem* Item, bool A)
{
    // Treats this one item and does not enter its submenu. The unhooking branch looks for popup
    // handlers; those of the menu bar are taken off by InitMenuLine.
    if (IsGoing(Item))
        return;
    if (!A) {
        if (IsPopupDraw(Item->OnAdvancedDrawItem))
            Item->OnAdvancedDrawItem = nullptr;
        if (IsPopupMeasure(Item->OnMeasureItem))
            Item->OnMeasureItem = nullptr;
        return;
    }
    // Bar items are hooked without asking for the skinned popups option, which is tested further
    // down for popup items.
    if (IsTopLine(Item)) {
        Item->OnAdvancedDrawItem = SkinnedLineDraw{this};
        Item->OnMeasureItem = SkinnedLineMeasure{this};
        return;
    }
    TsSkinManager* m = Manager();
    if (m && m->GetSkinnedPopups()) {
        if (!Item->OnAdvancedDrawItem || ReplaceMenuHandlers)
            Item->OnAdvancedDrawItem = SkinnedDraw{this};
        if (!Item->OnMeasureItem || ReplaceMenuHandlers)
            Item->OnMeasureItem = SkinnedMeasure{this};
    }
}

bool TsSkinableMenus::IsTopLine(TMenuItem* Item) const
{
    TMenu* menu = Item ? Item->GetParentMenu() : nullptr;
    // An item without a menu gives a null menu; the cast then fails and menu is not read. In a
    // main menu, a "File" item on the bar passes, while an "Open" item below it does not.
    return dynamic_cast<TMainMenu*>(menu) && Item->GetParent() == menu->GetItems();
}

bool TsSkinableMenus::IsPopupItem(TMenuItem* Item) const
{
    return Item && dynamic_cast<TPopupMenu*>(Item->GetParentMenu());
}

bool TsSkinableMenus::IsSkinnedDrawHandler(const TAdvancedMenuDrawItemEvent& Handler)
{
    return IsPopupDraw(Handler) || IsLineDraw(Handler);
}

bool TsSkinableMenus::IsSkinnedMeasureHandler(const TMenuMeasureItemEvent& Handler)
{
    return IsPopupMeasure(Handler) || IsLineMeasure(Handler);
}

// ---------------------------------------------------------------------------

bool TsSkinableMenus::NoBorder() const
{
    TsSkinManager* m = Manager();
    const int section = m ? m->GetSkinIndex(L"MAINMENU") : -1;
    // Without a manager the section is -1, so the first test answers true and m is not read.
    return section < 0 || m->gd[static_cast<size_t>(section)].BorderIndex < 0;
}

int TsSkinableMenus::RealBorderWidth() const
{
    return NoBorder() ? 0 : FBorderWidth;
}

int TsSkinableMenus::GetSkinBorderWidth()
{
    // Any value from 0 up is a finished result. A negative one means not worked out yet, and
    // ManagerSkinChanged sets -1 to force a new look at the skin.
    if (FSkinBorderWidth >= 0)
        return FSkinBorderWidth;
    TsSkinManager* m = Manager();
    const int section = m ? m->GetSkinIndex(L"MAINMENU") : -1;
    const int border = section >= 0 ? m->gd[static_cast<size_t>(section)].BorderIndex : -1;
    if (border < 0 || !m->IsValidImgIndex(border))
        FSkinBorderWidth = 0;
    else {
        const int w = m->ma[static_cast<size_t>(border)].BorderWidth;
        // A border image without a positive width counts as 3 wide: 0 gives 3, while 5 stays 5. A
        // skin without a valid border image gets 0 above.
        FSkinBorderWidth = w > 0 ? w : 3;
    }
    return FSkinBorderWidth;
}

int TsSkinableMenus::ExtraWidth(PacMenuInfo mip) const
{
    TsSkinManager* m = Manager();
    if (!mip || !m || !m->MenuSupport()->UseExtraLine || !mip->HaveExtraLine)
        return 0;
    // The setting is in unscaled pixels and is scaled to the manager's size here, so callers add
    // the result as it is.
    return m->ScaleInt(m->MenuSupport()->ExtraLineWidth);
}

bool TsSkinableMenus::HasMaximizedMDIChildIcon() const
{
    return MaximizedMDIChildIcon() != nullptr;
}

void TsSkinableMenus::InitItemFont(TCanvas* Canvas, TMenuItem* Item, bool UseCaptionFont, bool Bold) const
{
    // Assign replaces the whole font, so the charset, the bold style and the scaling have to come
    // after it.
    TFont* font = Canvas->GetFont();
    if (SharedMenuFont)
        font->Assign(SharedMenuFont);
    else if (UseCaptionFont)
        font->Assign(GetCaptionFont());
    else if (Screen && Screen->GetMenuFont())
        font->Assign(Screen->GetMenuFont());
    if (TCustomFrame* frame = OwningFrame(Item))
        font->SetCharset(frame->GetFont()->GetCharset());
    if (Bold) {
        TFontStyles style = font->GetStyle();
        style.Include(fsBold);
        font->SetStyle(style);
    }
    if (TsSkinManager* m = Manager())
        font->SetHeight(m->ScaleInt(font->GetHeight()));
}

TPoint TsSkinableMenus::GetItemGlyphSize(TMenuItem* Item) const
{
    // The item's own bitmap comes first, then the parent's submenu images, then the menu's images,
    // then the default size. Image indexes are not looked at, so an item without an icon reserves
    // the same glyph width as its neighbours.
    if (Item->HasBitmap()) {
        TBitmap* b = Item->GetBitmap();
        return {b->GetWidth(), b->GetHeight()};
    }
    if (TMenuItem* parent = Item->GetParent(); parent && parent->GetSubMenuImages())
        return {parent->GetSubMenuImages()->GetWidth(), 0};
    if (TMenu* menu = Item->GetParentMenu(); menu && menu->GetImages())
        return {menu->GetImages()->GetWidth(), menu->GetImages()->GetHeight()};
    return {DefaultMenuGlyphSize, DefaultMenuGlyphSize};
}

int TsSkinableMenus::ItemHeight(TCanvas* Canvas, TMenuItem* Item)
{
    // Returns before any font is set up. Every other item leaves its own font in the canvas.
    if (Item->GetCaption() == L"-")
        return 2;
    const bool caption = IsCaptionItem(Item);
    const String text = caption ? Item->GetCaption() : MeasuredText(Item);
    InitItemFont(Canvas, Item, false, Item->GetDefault());
    const int textHeight = CalcText(Canvas, text, 800).Height();
    if (caption)
        return textHeight + 2 * FMargin + 3;
    // The taller of text and glyph decides. With the default margin of 2, text 15 high and a glyph
    // 16 high give 16 + 4 + 2 = 22. A caption item ignores the glyph: 15 + 4 + 3 = 22.
    return std::max<int>(textHeight, GetItemGlyphSize(Item).y) + 2 * FMargin + 2;
}

void TsSkinableMenus::FetchExtraLineData(PacMenuInfo mi, TMenuItem* FirstItem)
{
    TsSkinManager* m = Manager();
    if (extraLineQuerying || !m || m->ComponentState().Contains(csDesigning) || !FirstItem)
        return;
    if (FirstItem->GetName() == L"SkinSelectItem") {
        mi->HaveExtraLine = false;
        return;
    }
    extraLineQuerying = true;
    // Lowers the flag on every way out, an exception from the application's handler included;
    // otherwise no later popup could ask for its extra line.
    TScopeExit done([] { extraLineQuerying = false; });
    // The section, caption and glyph are globals that serve one popup at a time, so the glyph of
    // the previous fetch is freed first.
    FreeAndNil(ExtraLineGlyph);
    // The line is on by default, and the handler may switch it off through this field.
    mi->HaveExtraLine = true;
    if (m->OnGetPopupLineData) {
        ExtraLineSection = L"EXTRALINE";
        ExtraLineCaption = L"Use OnGetExtraLineData event";
        m->OnGetPopupLineData(FirstItem, ExtraLineSection, ExtraLineCaption, ExtraLineGlyph, mi->HaveExtraLine);
        ExtraLineCaption = WithoutPrefixes(ExtraLineCaption);
    }
    // A handler may supply a glyph and still decline the line; the glyph is then of no use and is
    // freed.
    if (!mi->HaveExtraLine)
        FreeAndNil(ExtraLineGlyph);
}

void TsSkinableMenus::sMeasureItem(TObject* Sender, TCanvas* ACanvas, int& Width, int& Height)
{
    auto* item = dynamic_cast<TMenuItem*>(Sender);
    if (IsGoing(item) || !ACanvas)
        return;
    SkinnedMenuMeasured = true;
    // The null canvas matters: with one, GetMenuInfo may build the background, which measures the
    // popup through PopupWidth and so comes back here. As the item is not null, a record is
    // returned in any case.
    PacMenuInfo mi = GetMenuInfo(item, 0, 0, nullptr);
    const String& caption = item->GetCaption();
    it = caption == L"-" ? smDivider : IsCaptionItem(item) ? smCaption : smNormal;
    // A record just made has no key yet. Setting it here lets the popup's other items find the
    // same record, so the extra line is asked for once and not for each item.
    if (!mi->FirstItem) {
        SetCacheKey(mi, FirstOfParent(item));
        FetchExtraLineData(mi, mi->FirstItem);
    }
    InitItemFont(ACanvas, item, false, item->GetDefault());
    String text;
    int rectWidth = 800;
    if (it == smCaption) {
        text = caption;
        // A caption item is given its own text width as the limit, so that it is not wrapped;
        // normal items wrap at 800.
        rectWidth = ACanvas->TextWidth(caption);
    } else if (it == smDivider) {
        rectWidth = 1;
    } else
        text = MeasuredText(item);
    TsSkinManager* m = Manager();
    if (m && m->OnGetPopupItemData) {
        TacMenuItemData data;
        data.Font = ACanvas->GetFont();
        m->OnGetPopupItemData(item, 0, data);
        // The event may change the canvas font through data.Font. Its handle is selected into the
        // DC again so that DrawTextW in CalcText measures with the changed font.
        SelectObject(ACanvas->GetHandle(), ACanvas->GetFont()->GetHandle());
    }
    const int glyphWidth = GetItemGlyphSize(item).x;
    if (!text.empty()) {
        const TRect r = CalcText(ACanvas, text, std::max(rectWidth, 1));
        // With a glyph 16 wide, text 100 wide, margin 2 and spacing 8 this gives 32 + 100 + 6 + 8
        // = 146. A skin without a menu border takes off twice the border width of 3, leaving 140.
        Width = 2 * glyphWidth + r.Width() + 3 * FMargin + FSpacing;
        if (NoBorder())
            Width -= 2 * FBorderWidth;
    } else
        Width = 2 * glyphWidth + 3 * FMargin + FSpacing;
    // Only items of the first column make room for the extra line; adding it elsewhere would widen
    // the later columns too.
    if (mi->HaveExtraLine && (!IsInLaterColumn(item) || FirstOfParent(item) == item))
        Width += ExtraWidth(mi);
    Height = ItemHeight(ACanvas, item);
}

void TsSkinableMenus::sMeasureLineItem(TObject* Sender, TCanvas* ACanvas, int& Width, int& Height)
{
    auto* item = dynamic_cast<TMenuItem*>(Sender);
    if (IsGoing(item) || !ACanvas)
        return;
    Height = GetSystemMetrics(SM_CYMENU) - 1;
    InitItemFont(ACanvas, item, false, false);
    Width = ACanvas->TextWidth(WithoutPrefixes(item->GetCaption()));
    TMenu* menu = item->GetParentMenu();
    // An image from the menu's list wins over the item's own bitmap, and here the item must really
    // have an image index. Text 30 wide with images 16 wide gives 30 + 16 + 6 = 52.
    if (menu && menu->GetImages() && item->GetImageIndex() >= 0)
        Width += menu->GetImages()->GetWidth() + 6;
    else if (item->HasBitmap())
        Width += item->GetBitmap()->GetWidth() + 6;
}

int TsSkinableMenus::PopupHeight(TCanvas* Canvas, TMenuItem* Item)
{
    TMenuItem* parent = Item->GetParent();
    if (!parent)
        return 0;
    // The popup is as high as its tallest column. A break closes the running column and starts the
    // next with the breaking item: heights 22, 22 and then 22 with a break make columns of 44 and
    // 22, so 44.
    int best = 0, column = 0;
    for (int i = 0; i < parent->Count(); ++i) {
        TMenuItem* child = parent->Items(i);
        if (!child->GetVisible())
            continue;
        if (child->GetBreak() != mbNone) {
            best = std::max(best, column);
            column = ItemHeight(Canvas, child);
        } else
            column += ItemHeight(Canvas, child);
    }
    return std::max(best, column);
}

int TsSkinableMenus::PopupWidth(TCanvas* Canvas, TMenuItem* Item)
{
    RECT clip{};
    // A canvas with a clip area that is not empty gives the width directly, and no item is
    // measured.
    if (GetClipBox(Canvas->GetHandle(), &clip) != NULLREGION && clip.right > clip.left && clip.bottom > clip.top)
        return clip.right - clip.left;
    TMenuItem* parent = Item->GetParent();
    if (!parent)
        return 0;
    int total = 0, column = 0;
    for (int i = 0; i < parent->Count(); ++i) {
        TMenuItem* child = parent->Items(i);
        if (!child->GetVisible())
            continue;
        if (child->GetBreak() != mbNone) {
            total += column + 4;
            column = 0;
        }
        int w = 0, h = 0;
        sMeasureItem(child, Canvas, w, h);
        // Each column is as wide as its widest item plus 12, and each closed column adds 4. Widest
        // items of 100 and 80 in two columns give 112 + 4 + 92 = 208.
        column = std::max(column, w + 12);
    }
    return column + total;
}

// ---------------------------------------------------------------------------

void TsSkinableMenus::SetCacheKey(PacMenuInfo Info, TMenuItem* FirstItem)
{
    Info->FirstItem = FirstItem;
    // Asks the item to report its destruction to this component. Without it, Notification would
    // not hear of the item and the record would keep a key to a freed object.
    if (FirstItem)
        FreeNotification(FirstItem);
}

void TsSkinableMenus::Notification(TComponent* AComponent, TOperation Operation)
{
    TComponent::Notification(AComponent, Operation);
    // Runs for removed components of any kind; those that are no record's first item match
    // nothing. The comparison is by address, so the component, which may be half destroyed, is not
    // read.
    if (Operation == opRemove)
        std::erase_if(MenuInfoCache, [AComponent](const std::unique_ptr<TacMenuInfo>& r) {
            return r->FirstItem == AComponent;
        });
}

PacMenuInfo TsSkinableMenus::GetMenuInfo(TMenuItem* Item, int, int, TCanvas* aCanvas, HWND aWnd)
{
    // Without an item this is a plain search by window, which creates nothing and may return null.
    if (!Item) {
        if (!aWnd)
            return nullptr;
        for (const auto& r : MenuInfoCache)
            if (r->Wnd == aWnd)
                return r.get();
        return nullptr;
    }
    TMenuItem* first = FirstOfParent(Item);
    PacMenuInfo mi = nullptr;
    for (const auto& r : MenuInfoCache)
        if (r->FirstItem == first && first) {
            mi = r.get();
            break;
        }
    if (!mi) {
        // The new record is still without a key, and the search above cannot find it until
        // SetCacheKey has been called.
        MenuInfoCache.push_back(std::make_unique<TacMenuInfo>());
        mi = MenuInfoCache.back().get();
    }
    // The background is built once per record, and only for a caller that brings a canvas.
    if (!mi->Bmp && aCanvas) {
        int w = 0, h = 0;
        if (aWnd) {
            RECT r{};
            if (GetWindowRect(aWnd, &r)) {
                w = r.right - r.left;
                h = r.bottom - r.top;
            }
        } else {
            // Without a window the size is worked out from the items, with the frame added on both
            // sides: with the default border of 3, 6 more each way.
            w = PopupWidth(aCanvas, Item) + 2 * FBorderWidth;
            h = PopupHeight(aCanvas, Item) + 2 * FBorderWidth;
        }
        PrepareMenuBG(mi, first, w, h, aWnd);
    }
    return mi;
}

bool HandleMenuBorderMessage(UINT Msg, LPARAM LParam)
{
    if (Msg == MenuBorderWndMessage) {
        // This message carries the window itself. It is acted on if a cached record knows that
        // window, has a background and the window still exists.
        auto wnd = reinterpret_cast<HWND>(LParam);
        for (const auto& r : MenuInfoCache)
            if (r->Wnd == wnd && r->Bmp && IsWindow(wnd))
                if (auto* menus = SkinableMenusOf(DefaultManager)) {
                    menus->DrawWndBorder(wnd, r->Bmp.get());
                    return true;
                }
        return false;
    }
    if (Msg != MenuBorderItemMessage)
        return false;
    // The item may have gone since the message was posted: only an item
    // that is still the first item of a cached popup is looked at.
    auto* item = reinterpret_cast<TMenuItem*>(LParam);
    PacMenuInfo mi = nullptr;
    // The pointer from the message is just compared, not read. The second test also finds a popup
    // in which another item has moved to index 0 since the record was keyed.
    for (const auto& r : MenuInfoCache)
        if (r->FirstItem && (r->FirstItem == item || FirstOfParent(r->FirstItem) == item))
            mi = r.get();
    if (!mi || !mi->Bmp)
        return false;
    TMenuItem* parent = mi->FirstItem->GetParent();
    HMENU menu = parent ? ShownMenuOf(parent) : nullptr;
    RECT r{};
    // The rectangle of the popup's first entry is asked for without a window first, then with the
    // window remembered from an earlier message.
    if (!menu || (!GetMenuItemRect(nullptr, menu, 0, &r) && !(mi->Wnd && GetMenuItemRect(mi->Wnd, menu, 0, &r))))
        return false;
    const POINT centre{(r.left + r.right) / 2, (r.top + r.bottom) / 2};
    HWND wnd = WindowFromPoint(centre);
    wchar_t cls[16] = {};
    // "#32768" is the Windows class name of popup menu windows. If another window covers the
    // middle of the item, the class differs and nothing is drawn.
    if (!wnd || !GetClassNameW(wnd, cls, 16) || String(cls) != L"#32768")
        return false;
    // Remembered so that a later MenuBorderWndMessage can find this record by its window alone.
    mi->Wnd = wnd;
    if (auto* menus = SkinableMenusOf(DefaultManager))
        menus->DrawWndBorder(wnd, mi->Bmp.get());
    return true;
}

// ---------------------------------------------------------------------------

namespace {

void ManagerSkinChanged(TsSkinManager* Manager)
{
    TsSkinableMenus* menus = SkinableMenusOf(Manager);
    // A new skin may have another frame.
    menus->SetSkinBorderWidth(-1);
    // The cached backgrounds were prepared from the previous skin. They are made again when the
    // popups are next measured and drawn.
    ClearMenuInfoCache();
    menus->UpdateMenus();
}

// Counts nested starts: the first Initialize installs the callbacks and the matching last Finalize
// removes them.
int skinMenusStarts = 0;

// The shared menu font follows the menu support's font settings.
void MenuSupportFontChanged(TacMenuSupport* Support, TacMenuFontChange Change)
{
    if (Change == mfcFreed) {
        FreeAndNil(SharedMenuFont);
        return;
    }
    if (Change == mfcFont) {
        if (!SharedMenuFont)
            SharedMenuFont = New<TFont>();
        SharedMenuFont->Assign(Support->GetFont());
        return;
    }
    // Stays empty without a default manager or in another font mode. Together with no custom font,
    // that frees the shared font below, and menus go back to the screen's menu font.
    String name;
    if (DefaultManager) {
        if (DefaultManager->Fonts()->GetMainMode() == fmFromSkin)
            name = DefaultManager->CommonSkinData.MainFont;
        else if (DefaultManager->Fonts()->GetMainMode() == fmCustom)
            name = DefaultManager->Fonts()->GetMainFont();
    }
    if (Support->GetCustomFont() || !name.empty()) {
        if (!SharedMenuFont)
            SharedMenuFont = New<TFont>();
        SharedMenuFont->Assign(Support->GetFont());
        // Without a name from the skin or the manager the custom font keeps its own.
        if (!name.empty())
            SharedMenuFont->SetName(name);
    } else
        FreeAndNil(SharedMenuFont);
}

// The provider's way in (sMenuHooks.h).
void HookLine(TsSkinManager* Manager, TMainMenu* Menu, bool A)
{
    // A null manager gives no menus object, so this and the wrappers below then do nothing.
    if (TsSkinableMenus* menus = SkinableMenusOf(Manager))
        menus->InitMenuLine(Menu, A);
}

void HookOneItem(TsSkinManager* Manager, TMenuItem* Item, bool A)
{
    if (TsSkinableMenus* menus = SkinableMenusOf(Manager))
        menus->HookItem(Item, A);
}

void InitOneItem(TsSkinManager* Manager, TMenuItem* Item, bool A)
{
    if (TsSkinableMenus* menus = SkinableMenusOf(Manager))
        menus->InitItem(Item, A);
}

void HookPopup(TsSkinManager* Manager, TPopupMenu* Menu, bool A)
{
    if (TsSkinableMenus* menus = SkinableMenusOf(Manager))
        menus->HookPopupMenu(Menu, A);
}

void ResetMeasuring()
{
    SkinnedMenuMeasured = false;
}

void SetMenuProvider(TsSkinManager* Manager, TObject* Provider)
{
    if (TsSkinableMenus* menus = SkinableMenusOf(Manager))
        menus->MenuProvider = Provider;
}

void SkinnedPopupsChanged(TsSkinManager* Manager, bool Skinned)
{
    TsSkinableMenus* menus = SkinableMenusOf(Manager);
    if (!menus)
        return;
    // Hooked afresh: a load while the option was off marked the menus
    // active without hooking them.
    menus->InitItems(Skinned && Manager->CommonSkinData.Active);
}

} // namespace

void sSkinMenus_Initialize()
{
    if (skinMenusStarts++ == 0) {
        // The functions are matched to the hooks by position, so their order must follow the
        // members of MenuHooks.
        MenuHooks = {&HookLine,        &HookOneItem,        &InitOneItem,          &ResetMeasuring,
                     &SetMenuProvider, &ClearMenuInfoCache, &SkinnedPopupsChanged};
        // A popup hook that is already installed is kept, and for the same reason Finalize clears
        // this pointer only if it is still ours.
        if (!HookPopupMenuProc)
            HookPopupMenuProc = &HookPopup;
        SkinnedMenusStateProc = ManagerSkinChanged;
        MenuSupportFontProc = MenuSupportFontChanged;
        MenuBorderMessageProc = HandleMenuBorderMessage;
    }
}

void sSkinMenus_Finalize()
{
    // A call without a matching start is ignored. After two starts, the first call merely lowers
    // the count to 1 and the second does the clean-up.
    if (skinMenusStarts == 0 || --skinMenusStarts > 0)
        return;
    // The callbacks are taken out before the data is freed; a font change arriving later could
    // otherwise create SharedMenuFont again.
    SkinnedMenusStateProc = nullptr;
    MenuSupportFontProc = nullptr;
    MenuBorderMessageProc = nullptr;
    MenuHooks = {};
    if (HookPopupMenuProc == &HookPopup)
        HookPopupMenuProc = nullptr;
    ResetMenuInfoCache();
    // Freed once here; nothing else frees it.
    FreeAndNil(SharedMenuFont);
    FreeAndNil(ExtraLineGlyph);
    ExtraLineSection.clear();
    ExtraLineCaption.clear();
}
