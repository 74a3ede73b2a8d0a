// The colour picker drop-down. Its popup holds one of four choosers; the
// list exists from construction, the other three are made the first time
// their style is used and then kept, hidden while another style is active.
// Selections the picker makes itself (keys, wheel, a cancel) run with
// FInternalCall set, so that the choosers' events do not close the popup.
#include "AdvColorPickerDropDown.h"

#include "GdiHandles.h"
#include "ScopeExit.h"
#include "SysUtils.h"

#include <algorithm>

namespace {

// A canvas drawing on a DC it does not own.
class TBorrowedCanvas {
public:
    // The DC has to outlive this object, so declare the canvas after the DC: locals are destroyed
    // in reverse order.
    explicit TBorrowedCanvas(HDC DC) : canvas_(New<TCanvas>()) { canvas_->SetHandle(DC); }
    // Lets go of the DC before the canvas itself is destroyed, so that the canvas does not touch a
    // DC that belongs to someone else.
    ~TBorrowedCanvas() { canvas_->SetHandle(nullptr); }
    TBorrowedCanvas(const TBorrowedCanvas&) = delete;
    TBorrowedCanvas& operator=(const TBorrowedCanvas&) = delete;
    TCanvas* operator->() const { return canvas_.get(); }
    TCanvas* Get() const { return canvas_.get(); }

private:
    TOwned<TCanvas> canvas_;
};

// The colour is written as 0xRRGGBB, as on the web. TColor keeps red in the low byte, so the value
// must not be used as a TColor directly.
struct NamedColor {
    const wchar_t* caption;
    unsigned rgb;
};

constexpr NamedColor DefaultColors[] = {
    {L"Black", 0x000000}, {L"Maroon", 0x800000}, {L"Green", 0x008000},  {L"Olive", 0x808000},
    {L"Navy", 0x000080},  {L"Purple", 0x800080}, {L"Teal", 0x008080},   {L"Gray", 0x808080},
    {L"Silver", 0xC0C0C0}, {L"Red", 0xFF0000},   {L"Lime", 0x00FF00},   {L"Yellow", 0xFFFF00},
    {L"Blue", 0x0000FF},  {L"Fuchsia", 0xFF00FF}, {L"Aqua", 0x00FFFF},  {L"White", 0xFFFFFF},
};

} // namespace

// ---------------------------------------------------------------------------
// Colour items.

void TColorItem::ItemChanged()
{
    // An item without a collection, or in one of another class, reports nothing, since the cast
    // then gives null.
    if (auto* items = dynamic_cast<TColorItems*>(GetCollection()))
        items->DoChange();
}

void TColorItem::SetCaption(const String& Value)
{
    if (Value == FCaption)
        return;
    FCaption = Value;
    ItemChanged();
}

void TColorItem::SetColor(TColor Value)
{
    if (Value == FColor)
        return;
    FColor = Value;
    ItemChanged();
}

// Caption and colour go through their setters and report a change where they differ; the enabled
// state and the hint are written without a report.
void TColorItem::Assign(TPersistent* Source)
{
    auto* s = dynamic_cast<TColorItem*>(Source);
    if (!s) {
        TCollectionItem::Assign(Source);
        return;
    }
    SetCaption(s->FCaption);
    SetColor(s->FColor);
    FEnabled = s->FEnabled;
    FHint = s->FHint;
}

// ---------------------------------------------------------------------------
// Construction.

TAdvColorPickerDropDown::TAdvColorPickerDropDown(TComponent* AOwner)
    : TAdvItemPicker(AOwner), FColors(New<TColorItems>(this)), FItemAppearance(New<TItemAppearance>(this))
{
    // A change to a single colour does not refresh the list. RefillItemSelector copies the colours
    // at set points instead: after loading, at the end of an update and when the popup opens in
    // list style.
    FColors->OnChange = [](TObject*) {};
}

void TAdvColorPickerDropDown::AfterConstruction()
{
    TAdvCustomDropDown::AfterConstruction();
    SetAutoSize(false);
    SetEditorEnabled(false);
    SetDropDownEnabled(true);
    // A one-shot timer for the type-ahead search: a key press starts it, and when it expires after
    // half a second the typed letters are forgotten.
    FKeyTimer = New<TTimer>(this);
    FKeyTimer->SetEnabled(false);
    FKeyTimer->SetInterval(500);
    FKeyTimer->OnTimer = [this](TObject* Sender) { KeyTimerExpired(Sender); };
    TComponent* owner = GetOwner();
    // True for a picker newly placed in the designer, false for one whose owner is being read from
    // a stream. A stored picker brings its own colours, and these must not be replaced by the
    // defaults.
    FDesignTime = ComponentState().Contains(csDesigning) &&
                  !(owner && (owner->ComponentState().Contains(csReading) ||
                              owner->ComponentState().Contains(csLoading)));
    SetDropDownHeight(200);
    FDropDownHeader->SetVisible(false);
    FDropDownFooter->SetVisible(false);
    SetCursor(crArrow);
}

TAdvColorPickerDropDown::~TAdvColorPickerDropDown()
{
    // Stops the timer first, so that it cannot fire into a picker that is being taken apart.
    if (FKeyTimer)
        FKeyTimer->SetEnabled(false);
}

void TAdvColorPickerDropDown::KeyTimerExpired(TObject*)
{
    FKeyTimer->SetEnabled(false);
    FCurSearch.clear();
}

void TAdvColorPickerDropDown::AddDefaultColors()
{
    // Existing colours are removed, so a second call does not double the list.
    FColors->Clear();
    for (const NamedColor& c : DefaultColors) {
        TColorItem* item = FColors->Add();
        item->SetCaption(c.caption);
        // Swaps the byte order on the way: Maroon, 0x800000 in the table, becomes RGB(128, 0, 0),
        // which is the TColor value 0x000080.
        item->SetColor(RGB((c.rgb >> 16) & 0xFF, (c.rgb >> 8) & 0xFF, c.rgb & 0xFF));
    }
}

// With nested updates the outermost call does the refill: a count of 2 drops to 1 without one,
// then to 0 with one. A call without a matching start is ignored, so the count cannot go below
// zero.
void TAdvColorPickerDropDown::EndUpdate()
{
    if (FUpdateCount == 0)
        return;
    if (--FUpdateCount == 0)
        RefillItemSelector();
}

// Colours, columns, images and the other list settings are complete only once loading is done, so
// the list is filled and set up here.
void TAdvColorPickerDropDown::Loaded()
{
    TAdvCustomDropDown::Loaded();
    if (FDesignTime)
        AddDefaultColors();
    RefillItemSelector();
    ConfigureItemSelector();
}

void TAdvColorPickerDropDown::CreateWnd()
{
    TAdvCustomDropDown::CreateWnd();
    // Gives a picker new in the designer its default colours. The flag is cleared at once, because
    // a window can be created again later, and a list the user has emptied by then should stay
    // empty.
    if (FDesignTime && FColors->Count() == 0) {
        FDesignTime = false;
        AddDefaultColors();
        RefillItemSelector();
    }
}

// ---------------------------------------------------------------------------
// The value.

void TAdvColorPickerDropDown::SetItemIndex(int Value)
{
    // An index past the end is ignored. A negative one is accepted and means that no list colour
    // is chosen; FSelectedColor then keeps its value, which the other choosers rely on.
    if (Value >= FColors->Count())
        return;
    FItemIndex = Value;
    if (Value >= 0)
        FSelectedColor = FColors->GetItem(Value)->GetColor();
    // The list keeps in step, so that its own steps (the wheel on the closed
    // edit) go on from the current colour.
    if (FItemSelector && Value < FItemSelector->GetItems()->Count() && FItemSelector->GetItemIndex() != Value) {
        // The handler is taken off while the list follows, since ItemSelectorSelect would call
        // back into this method and could close the popup.
        TNotifyEvent select = std::move(FItemSelector->OnItemSelect);
        FItemSelector->OnItemSelect = nullptr;
        FItemSelector->SetItemIndex(Value);
        FItemSelector->OnItemSelect = std::move(select);
    }
    Invalidate();
    // Raised on each accepted call, even if the index is the same as before. Callers that want a
    // single event have to compare the index first.
    if (OnSelect)
        OnSelect(this);
}

// Stores the colour and looks for it in the list. A match goes on through SetItemIndex, which
// raises OnSelect; without one the colour changes silently. If two list entries have the same
// colour, the first is taken.
void TAdvColorPickerDropDown::SetSelectedColor(TColor Value)
{
    if (Value == FSelectedColor)
        return;
    // System colours are resolved to plain RGB here and in the comparison below, so a list entry
    // given as a system colour is still found.
    FSelectedColor = static_cast<TColor>(ColorToRGB(Value));
    for (int i = 0; i < FColors->Count(); ++i)
        if (static_cast<TColor>(ColorToRGB(FColors->GetItem(i)->GetColor())) == FSelectedColor) {
            SetItemIndex(i);
            break;
        }
    Invalidate();
}

void TAdvColorPickerDropDown::SetShowText(bool Value)
{
    if (Value == FShowText)
        return;
    FShowText = Value;
    Invalidate();
}

void TAdvColorPickerDropDown::SetColorValueText(TColorValueText Value)
{
    FColorValueText = Value;
    Invalidate();
}

// In list style the caption of the chosen entry wins over the text format. Otherwise the format
// decides: for Maroon cvtRGB gives "Red:128,Green:0,Blue:0" and cvtHTML "#800000".
String TAdvColorPickerDropDown::GetColorValueText()
{
    if (FColorSelectionStyle == csList && FItemIndex >= 0 && FItemIndex < FColors->Count())
        return FColors->GetItem(FItemIndex)->GetCaption();
    const COLORREF rgb = ColorToRGB(FSelectedColor);
    switch (FColorValueText) {
    case cvtHex:
        // Shows the TColor value itself, with red in the last two digits, so Maroon reads 000080.
        // The step through unsigned keeps a negative colour value from being extended to sixteen
        // digits.
        return IntToHex(static_cast<Int64>(static_cast<unsigned>(FSelectedColor)), 6);
    case cvtWebName:
        return ColorToWebColorName(FSelectedColor);
    case cvtRGB:
        return L"Red:" + IntToStr(GetRValue(rgb)) + L",Green:" + IntToStr(GetGValue(rgb)) + L",Blue:" +
               IntToStr(GetBValue(rgb));
    case cvtHTML:
        return L"#" + IntToHex(GetRValue(rgb), 2) + IntToHex(GetGValue(rgb), 2) + IntToHex(GetBValue(rgb), 2);
    case cvtNone:
    default:
        return String();
    }
}

// ---------------------------------------------------------------------------
// The choosers.

void TAdvColorPickerDropDown::CreateItemSelector()
{
    // The chooser lives inside the popup, so nothing can be made before the form exists. Callers
    // have to expect that FItemSelector is still null afterwards.
    if (!FDropDownForm)
        return;
    if (!FItemSelector) {
        FItemSelector = New<TAdvCustomItemSelector>(this);
        FItemSelector->SetParent(FDropDownForm);
        FItemSelector->SetSelectorType(stColor);
        FItemSelector->SetHeight(150);
        FItemSelector->UpdateSelectorPanel();
        // Connected from the start: a picker built in code, which no
        // loading configures, steps through its list before it first opens.
        FItemSelector->OnItemSelect = [this](TObject* Sender) { ItemSelectorSelect(Sender); };
    }
    // Aligned to the popup last time; its own size counts again.
    FItemSelector->SetAlign(alNone);
    FItemSelector->SetParent(FDropDownForm);
    // Goes back to the upper left corner with the size it has, so that the popup can be measured
    // around it.
    FItemSelector->SetBounds(0, 0, FItemSelector->GetWidth(), FItemSelector->GetHeight());
    FItemSelector->SetColor(FDropDownColor);
    SetControl(FItemSelector);
}

void TAdvColorPickerDropDown::CreateColorSelector()
{
    if (!FDropDownForm)
        return;
    if (!FColorSelector) {
        FColorSelector = New<TCustomColorSelector>(this);
        FColorSelector->SetParent(FDropDownForm);
        // Added once, together with the chooser, so that opening the popup again does not repeat
        // the boxes. The select handler is not connected here but in InstallStyle.
        FColorSelector->AddDefaultColorBoxes();
    }
    // Aligned to the popup last time; its own size counts again.
    FColorSelector->SetAlign(alNone);
    FColorSelector->SetParent(FDropDownForm);
    FColorSelector->SetBounds(0, 0, FColorSelector->GetWidth(), FColorSelector->GetHeight());
    FColorSelector->SetColor(FDropDownColor);
    FColorSelector->ArrangeItems();
    SetControl(FColorSelector);
}

void TAdvColorPickerDropDown::CreateCubePanel()
{
    if (!FDropDownForm)
        return;
    // Made once and reused. Its cells and its select handler are set up in InstallStyle, once the
    // current colour is known to the panel.
    if (!FColorCubePanel) {
        FColorCubePanel = New<TAdvColorCubePanel>(this);
        FColorCubePanel->SetParent(FDropDownForm);
    }
    // Aligned to the popup last time; its own size counts again.
    FColorCubePanel->SetAlign(alNone);
    FColorCubePanel->SetParent(FDropDownForm);
    FColorCubePanel->SetBounds(0, 0, FColorCubePanel->GetWidth(), FColorCubePanel->GetHeight());
    FColorCubePanel->SetColor(FDropDownColor);
    SetControl(FColorCubePanel);
}

void TAdvColorPickerDropDown::CreateSpectrumPanel()
{
    if (!FDropDownForm)
        return;
    // Made once like the cube; InstallStyle arranges the spectrum and connects the handler.
    if (!FSpectrumPanel) {
        FSpectrumPanel = New<TAdvColorSpectrumPanel>(this);
        FSpectrumPanel->SetParent(FDropDownForm);
    }
    // Aligned to the popup last time; its own size counts again.
    FSpectrumPanel->SetAlign(alNone);
    FSpectrumPanel->SetParent(FDropDownForm);
    FSpectrumPanel->SetBounds(0, 0, FSpectrumPanel->GetWidth(), FSpectrumPanel->GetHeight());
    FSpectrumPanel->SetColor(FDropDownColor);
    SetControl(FSpectrumPanel);
}

void TAdvColorPickerDropDown::CreateStyleChooser()
{
    switch (FColorSelectionStyle) {
    case csList:
        CreateItemSelector();
        break;
    case csDiscrete:
        CreateColorSelector();
        break;
    case csColorCube:
        CreateCubePanel();
        break;
    case csSpectrum:
        CreateSpectrumPanel();
        break;
    }
}

// The inherited call comes first because it provides FDropDownForm, without which the Create
// methods return at once. Just the chooser of the current style is made here.
void TAdvColorPickerDropDown::CreateDropDownForm()
{
    TAdvCustomDropDown::CreateDropDownForm();
    CreateStyleChooser();
}

// Gives null while the chooser of the current style has not been made, so callers test the result.
TControl* TAdvColorPickerDropDown::StyleChooser() const
{
    switch (FColorSelectionStyle) {
    case csList:
        return FItemSelector;
    case csDiscrete:
        return FColorSelector;
    case csColorCube:
        return FColorCubePanel;
    case csSpectrum:
        return FSpectrumPanel;
    }
    return nullptr;
}

// Entry i of the list is made from colour i. ItemSelectorSelect depends on this order when it uses
// the list's index as a colour index.
void TAdvColorPickerDropDown::RefillItemSelector()
{
    if (!FItemSelector)
        return;
    FItemSelector->GetItems()->Refill(FColors->Count(), [this](int i, TSelectorItem* item) {
        TColorItem* source = FColors->GetItem(i);
        item->SetCaption(source->GetCaption());
        item->SetColor(source->GetColor());
        item->SetHint(source->GetHint());
    });
    FItemSelector->UpdateSelectorPanel();
}

void TAdvColorPickerDropDown::ConfigureItemSelector()
{
    if (!FItemSelector)
        return;
    // The handler stays off until the index has been set below. Otherwise setting up the list
    // while the popup opens would count as a choice and close it again.
    FItemSelector->OnItemSelect = nullptr;
    FItemSelector->SetColumns(FColumns);
    FItemSelector->SetImages(FImages);
    FItemSelector->SetItemLayout(FLayout);
    FItemSelector->SetColor(FDropDownColor);
    RefillItemSelector();
    FItemSelector->SetColorBoxHeight(FColorBoxHeight);
    FItemSelector->SetColorBoxWidth(FColorBoxWidth);
    FItemSelector->SetItemAppearance(FItemAppearance.get());
    FItemSelector->UpdateSelectorPanel();
    // Comes after the refill, because the index refers to the new entries.
    FItemSelector->SetItemIndex(FItemIndex);
    FItemSelector->OnItemSelect = [this](TObject* Sender) { ItemSelectorSelect(Sender); };
    FItemSelector->SetShowHint(GetShowHint());
}

// Makes the current style's chooser if needed, hides the others, brings it in step with the
// picker's value and shows it. Called when the popup opens and when the style changes, so it has
// to work on choosers that have been used before.
void TAdvColorPickerDropDown::InstallStyle()
{
    // Accepts null, since a style that was not used yet has no chooser.
    auto hide = [](TControl* Control) {
        if (Control)
            Control->SetVisible(false);
    };
    switch (FColorSelectionStyle) {
    case csList:
        CreateItemSelector();
        hide(FColorCubePanel);
        hide(FSpectrumPanel);
        hide(FColorSelector);
        ConfigureItemSelector();
        if (FItemSelector) {
            // The list gets a draw handler only if the picker has one; null leaves the drawing to
            // the list. The test inside covers an OnDrawColor that is removed while the list still
            // holds this handler.
            if (OnDrawColor)
                FItemSelector->OnDrawItem = [this](TObject*, TCanvas* Canvas, TRect R, int Index) {
                    if (OnDrawColor)
                        OnDrawColor(this, Canvas, R, Index);
                };
            else
                FItemSelector->OnDrawItem = nullptr;
            FItemSelector->SetVisible(true);
        }
        // Kept for CloseDropDown, which returns to this index on a cancel.
        FOldItemIndex = FItemIndex;
        break;
    case csDiscrete:
        CreateColorSelector();
        hide(FItemSelector);
        hide(FSpectrumPanel);
        hide(FColorCubePanel);
        if (FColorSelector) {
            // Handing over the current colour must not look like a choice by the user, so the
            // handler is connected again only after that.
            FColorSelector->OnItemSelect = nullptr;
            FColorSelector->SetSelectedColor(FSelectedColor);
            FColorSelector->ArrangeItems();
            FColorSelector->OnItemSelect = [this](TObject* Sender) { ColorSelectorSelect(Sender); };
            FColorSelector->SetItemColorStyle(FSelectionColorStyle);
            FColorSelector->SetVisible(true);
        }
        FOldItemIndex = FItemIndex;
        break;
    case csColorCube:
        CreateCubePanel();
        hide(FItemSelector);
        hide(FSpectrumPanel);
        hide(FColorSelector);
        if (FColorCubePanel) {
            FColorCubePanel->SetSelectedColor(FSelectedColor);
            FColorCubePanel->InitCells();
            FColorCubePanel->ResetHotCell();
            FColorCubePanel->OnSelect = [this](TObject* Sender) { CubeSelect(Sender); };
            FColorCubePanel->SetVisible(true);
        }
        break;
    case csSpectrum:
        CreateSpectrumPanel();
        hide(FItemSelector);
        hide(FColorSelector);
        hide(FColorCubePanel);
        if (FSpectrumPanel) {
            FSpectrumPanel->SetSelectedColor(FSelectedColor);
            FSpectrumPanel->ArrangeSpectrum();
            FSpectrumPanel->OnSelect = [this](TObject* Sender) { SpectrumSelect(Sender); };
            FSpectrumPanel->SetVisible(true);
        }
        break;
    }
}

void TAdvColorPickerDropDown::BeforeDropDown()
{
    TAdvCustomDropDown::BeforeDropDown();
    InstallStyle();
    // The colour that a cancel brings back.
    FOldSelectedColor = FSelectedColor;
}

void TAdvColorPickerDropDown::SetColorSelectionStyle(TColorSelectionStyle Value)
{
    if (Value == FColorSelectionStyle)
        return;
    FColorSelectionStyle = Value;
    // The popup size belonged to the previous style's chooser and does not carry over to the new
    // one.
    ResetUserDropDownSize();
    // In the designer the new style is just stored; no chooser is made or sized there.
    if (ComponentState().Contains(csDesigning))
        return;
    if (TControl* previous = StyleChooser())
        previous->SetAlign(alNone);
    InstallStyle();
    if (TControl* chooser = StyleChooser()) {
        // The order matters. A chooser aligned to the popup has the popup's size, so it is
        // released first, then the popup is fitted to the chooser's own size, and after that the
        // chooser fills the popup again.
        chooser->SetAlign(alNone);
        if (FColorSelectionStyle == csList)
            chooser->SetVisible(true);
        SizeForChooser();
        chooser->SetAlign(alClient);
    }
    // After a change of style a cancel returns to the colour of this moment, not to the one the
    // popup first opened with.
    FOldSelectedColor = FSelectedColor;
    if (FDropDownForm)
        FDropDownForm->Invalidate();
}

void TAdvColorPickerDropDown::SizeForChooser() { AdjustDropDownSize(); }

// ---------------------------------------------------------------------------
// Choosing.

void TAdvColorPickerDropDown::ItemSelectorSelect(TObject*)
{
    const int index = FItemSelector ? FItemSelector->GetItemIndex() : -1;
    // A list left over from before the colours changed may name no colour.
    if (index < 0 || index >= FColors->Count())
        return;
    SetItemIndex(index);
    // A click in the list, or Enter on a hot entry, comes in with the flag clear and closes the
    // popup, keeping the choice.
    if (!FInternalCall)
        CloseDropDown(false);
}

void TAdvColorPickerDropDown::ColorSelectorSelect(TObject*)
{
    if (!FColorSelector)
        return;
    SetSelectedColor(FColorSelector->GetSelectedColor());
    // Has to come second. SetSelectedColor may have found the colour in the list and set an index;
    // -1 removes that index again and leaves the colour as it is.
    SetItemIndex(-1);
    if (!FInternalCall)
        CloseDropDown(false);
}

void TAdvColorPickerDropDown::CubeSelect(TObject*)
{
    SetSelectedColor(FColorCubePanel->GetSelectedColor());
    SetItemIndex(-1);
    // No test of FInternalCall is needed, because the key and wheel code of this picker steps
    // through the list and the boxes but not through the cube or the spectrum.
    CloseDropDown(false);
}

void TAdvColorPickerDropDown::SpectrumSelect(TObject*)
{
    SetSelectedColor(FSpectrumPanel->GetSelectedColor());
    SetItemIndex(-1);
    CloseDropDown(false);
}

// ---------------------------------------------------------------------------
// Popup size and closing.

void TAdvColorPickerDropDown::PlaceControl()
{
    // The inherited placing comes first; afterwards the three styles other than the list switch
    // off resizing, and the list keeps what was set there.
    TAdvCustomDropDown::PlaceControl();
    if (FColorSelectionStyle != csList && FDropDownForm)
        FDropDownForm->SetSizeable(false);
}

// The list is measured here and then sized by the inherited method, because it can scroll inside a
// popup of a given size. The other choosers have a size of their own, and the popup is built
// around it.
void TAdvColorPickerDropDown::AdjustDropDownSize()
{
    if (FColorSelectionStyle == csList) {
        if (!FItemSelector) {
            TAdvCustomDropDown::AdjustDropDownSize();
            return;
        }
        FItemSelector->SetAlign(alNone);
        TSize size;
        FItemSelector->GetSelectorSize(size);
        // Width and height follow the contents only where no fixed value is set. AfterConstruction
        // sets a height of 200, so by default just the width adapts.
        if (FDropDownWidth <= 0)
            FItemSelector->SetWidth(size.cx);
        if (FDropDownHeight <= 0)
            FItemSelector->SetHeight(size.cy);
        TAdvCustomDropDown::AdjustDropDownSize();
        // Whether the scroll bar shows is known only after the sizing above. The popup is then
        // widened by the width of the bar, so that it does not take space from the colours.
        if (FDropDownForm && FItemSelector->GetVertScrollBar()->IsScrollBarVisible())
            FDropDownForm->SetWidth(FDropDownForm->GetWidth() + GetSystemMetrics(SM_CXVSCROLL));
        return;
    }
    if (!FDropDownForm)
        return;
    TControl* chooser = StyleChooser();
    const bool visible = chooser && chooser->GetVisible();
    // Without a visible chooser the popup becomes as wide as the edit. With one of 150 by 120, a
    // border of 1, no header and a footer of 20, it becomes 152 wide and 2 + 20 + 120 = 142 high.
    const int w = visible ? chooser->GetWidth() + 2 * FDropDownBorderWidth : GetWidth();
    int h = 2 * FDropDownBorderWidth;
    if (FDropDownHeader->GetVisible())
        h += FDropDownHeader->GetHeight();
    if (FDropDownFooter->GetVisible())
        h += FDropDownFooter->GetHeight();
    if (visible)
        h += chooser->GetHeight();
    FDropDownForm->SetBounds(FDropDownForm->GetLeft(), FDropDownForm->GetTop(), w, h);
}

void TAdvColorPickerDropDown::CloseDropDown(bool Cancel)
{
    // Read before the inherited call, which hides the popup. A cancel that finds the popup already
    // closed must not bring back old values.
    const bool open = FDropDownForm && FDropDownForm->GetVisible();
    TAdvCustomDropDown::CloseDropDown(Cancel);
    if (!Cancel || !open)
        return;
    // A cancel gives back what the popup opened with, whether or not a list
    // item or a box has that colour.
    FInternalCall = true;
    TScopeExit done([this] { FInternalCall = false; });
    // The marked box is put back even if the picker's own value is unchanged, hence before the
    // comparison below. Its handler is off meanwhile, since ColorSelectorSelect would store the
    // colour and clear the index.
    if (FColorSelectionStyle == csDiscrete && FColorSelector) {
        TNotifyEvent select = std::move(FColorSelector->OnItemSelect);
        FColorSelector->OnItemSelect = nullptr;
        FColorSelector->SetSelectedColor(FOldSelectedColor);
        FColorSelector->OnItemSelect = std::move(select);
    }
    if (FItemIndex == FOldItemIndex && FSelectedColor == FOldSelectedColor)
        return;
    // Colours may have been removed while the popup was open: an old index of 9 with 5 colours
    // left becomes -1. Both fields are written directly, because the setters would look for a
    // matching entry or replace the colour with that of the entry.
    FItemIndex = FOldItemIndex < FColors->Count() ? FOldItemIndex : -1;
    FSelectedColor = FOldSelectedColor;
    if (FItemSelector && FColorSelectionStyle == csList) {
        TNotifyEvent select = std::move(FItemSelector->OnItemSelect);
        FItemSelector->OnItemSelect = nullptr;
        FItemSelector->SetItemIndex(FItemIndex);
        FItemSelector->OnItemSelect = std::move(select);
    }
    Invalidate();
    // Tells the application about the restored value, as it may have followed the steps made while
    // the popup was open.
    if (OnSelect)
        OnSelect(this);
}

// With the pointers cleared, the Create methods build new choosers for the next popup instead of
// using destroyed ones.
void TAdvColorPickerDropDown::DropDownFormDestroyed()
{
    TAdvCustomDropDown::DropDownFormDestroyed();
    if (ComponentState().Contains(csDestroying))
        return;
    // The popup destroyed the choosers as its children.
    FItemSelector = nullptr;
    FColorSelector = nullptr;
    FColorCubePanel = nullptr;
    FSpectrumPanel = nullptr;
}

// ---------------------------------------------------------------------------
// Keys and wheel.

void TAdvColorPickerDropDown::SelectInList(int Index)
{
    // An index outside the list is ignored, so callers may pass a computed one.
    if (!FItemSelector || Index < 0 || Index >= FItemSelector->GetItems()->Count())
        return;
    FInternalCall = true;
    TScopeExit done([this] { FInternalCall = false; });
    // The list's handler is still connected, so this also passes the index on to the picker
    // through ItemSelectorSelect; the flag just keeps the popup open.
    FItemSelector->SetItemIndex(Index);
    FItemSelector->ScrollItemInView(Index);
}

void TAdvColorPickerDropDown::SelectFirstColor()
{
    if (FColors->Count() > 0)
        SetItemIndex(0);
}

void TAdvColorPickerDropDown::SelectLastColor()
{
    if (FColors->Count() > 0)
        SetItemIndex(FColors->Count() - 1);
}

void TAdvColorPickerDropDown::SelectNextColor()
{
    if (FColors->Count() == 0)
        return;
    // Without a chosen colour the first one is taken. On the last colour nothing happens: there is
    // no wrap to the start and no OnSelect.
    if (FItemIndex < 0)
        SetItemIndex(0);
    else if (FItemIndex + 1 < FColors->Count())
        SetItemIndex(FItemIndex + 1);
}

void TAdvColorPickerDropDown::SelectPreviousColor()
{
    if (FColors->Count() == 0)
        return;
    // Without a chosen colour this also starts at the first one, not at the last.
    if (FItemIndex < 0)
        SetItemIndex(0);
    else if (FItemIndex - 1 >= 0)
        SetItemIndex(FItemIndex - 1);
}

// Works in three steps: Enter on a hot entry, then the inherited handling, then the keys of the
// list or the boxes. The cube and the spectrum get no key handling beyond the inherited one.
void TAdvColorPickerDropDown::HandleColorKeyDown(TMessage& Message)
{
    const WPARAM key = Message.WParam;
    bool handled = false;
    // Has to run before the inherited handling, which may close the popup. FInternalCall is clear
    // here, so the choice closes the popup like a click does.
    if (GetEnabled() && FDroppedDown && key == VK_RETURN) {
        if (FColorSelectionStyle == csList && FItemSelector && FItemSelector->GetItemHot() >= 0) {
            FItemSelector->SetItemIndex(FItemSelector->GetItemHot());
            handled = true;
        } else if (FColorSelectionStyle == csDiscrete && FColorSelector && FColorSelector->GetItemHot() >= 0) {
            FColorSelector->SetItemIndex(FColorSelector->GetItemHot());
            handled = true;
        }
    }
    TAdvCustomDropDown::Dispatch(Message);
    // A negative key state means the key is held down. Combinations with Alt are left to the
    // inherited handling above.
    if (!GetEnabled() || GetKeyState(VK_MENU) < 0)
        return;
    // Worked out after the inherited call, so a key that has just opened or closed the popup is
    // judged by the new state.
    const bool open = FDroppedDown && FDropDownForm && FDropDownForm->GetVisible();
    if (FColorSelectionStyle == csList && FItemSelector) {
        // Runs one step of the list with the flag set, so that the resulting select event changes
        // the colour but leaves the popup open.
        auto inSelector = [this](auto Step) {
            FInternalCall = true;
            TScopeExit done([this] { FInternalCall = false; });
            Step();
        };
        auto pageStep = [&](int Direction) {
            // The colours may have changed since the list was last filled, and the limit below is
            // taken from FColors, so both counts have to agree.
            if (FItemSelector->GetItems()->Count() != FColors->Count())
                RefillItemSelector();
            const int n = FItemSelector->GetVisibleItemCount();
            if (n <= 0)
                return;
            const int index = FItemSelector->GetItemIndex();
            // Stops at the ends: with 40 colours and 12 visible, page down from 35 goes to 39 and
            // page up from 5 goes to 0.
            SelectInList(Direction < 0 ? std::max(index - n, 0) : std::min(index + n, FColors->Count() - 1));
        };
        switch (key) {
        case VK_RETURN:
            // Enter without a hot entry confirms the current colour and still raises the event. If
            // an entry was taken above, the selection has reported itself.
            if (!handled && OnSelect)
                OnSelect(this);
            return;
        case VK_PRIOR:
            pageStep(-1);
            return;
        case VK_NEXT:
            pageStep(1);
            return;
        case VK_HOME:
            if (open)
                inSelector([this] { FItemSelector->SelectFirst(); });
            else
                SelectFirstColor();
            return;
        case VK_END:
            if (open)
                inSelector([this] { FItemSelector->SelectLast(); });
            else
                SelectLastColor();
            return;
        case VK_LEFT:
        case VK_RIGHT:
            // With an editable text the arrow keys belong to the caret, so the list does not use
            // them.
            if (open && !FEditorEnabled)
                inSelector([this, key] {
                    if (key == VK_LEFT)
                        FItemSelector->SelectPrevious();
                    else
                        FItemSelector->SelectNext();
                });
            return;
        case VK_UP:
        case VK_DOWN:
            if (open) {
                const int index = FItemSelector->GetItemIndex();
                // Moves by a whole row: with 8 columns, down from 3 gives 11, while up from 3
                // gives -5, which the test below refuses, so the selection stays where it is.
                const int target = index < 0 ? 0 : index + (key == VK_UP ? -FColumns : FColumns);
                if (target >= 0 && target < FColors->Count())
                    SelectInList(target);
            } else if (key == VK_UP) {
                SelectPreviousColor();
            } else {
                SelectNextColor();
            }
            return;
        default:
            break;
        }
        // Keeps shortcuts with Ctrl out of the type-ahead search.
        if (GetKeyState(VK_CONTROL) < 0)
            return;
        const wchar_t ch = TypeAheadChar(key);
        if (!ch)
            return;
        // Letters typed before the timer expires are added up, so b followed by l searches for
        // both letters together and not for l alone.
        FCurSearch += ch;
        {
            FInternalCall = true;
            TScopeExit done([this] { FInternalCall = false; });
            if (FItemSelector->LookupItem(FCurSearch)) {
                const int index = FItemSelector->GetItemIndex();
                // The list's select event may already have passed the index on. Comparing first
                // avoids a second OnSelect for the same colour.
                if (index >= 0 && index < FColors->Count() && index != FItemIndex)
                    SetItemIndex(index);
            }
        }
        FKeyTimer->SetEnabled(true);
        return;
    }
    if (FColorSelectionStyle == csDiscrete && FColorSelector) {
        {
            // The flag covers just the key handling of the boxes. It is clear again before
            // OnSelect below, so a handler that makes its own selection is not taken for an
            // internal step.
            FInternalCall = true;
            TScopeExit done([this] { FInternalCall = false; });
            FColorSelector->HandleKey(static_cast<Word>(key), FEditorEnabled, open);
        }
        if (key == VK_RETURN && !handled && OnSelect)
            OnSelect(this);
    }
}

void TAdvColorPickerDropDown::Dispatch(TMessage& Message)
{
    if (Message.Msg == WM_KEYDOWN) {
        // HandleColorKeyDown passes the message to the inherited Dispatch itself, so returning
        // here keeps it from being handled twice.
        HandleColorKeyDown(Message);
        return;
    }
    TAdvCustomDropDown::Dispatch(Message);
}

void TAdvColorPickerDropDown::WheelDown()
{
    TAdvCustomDropDown::WheelDown();
    WheelStep(true);
}

void TAdvColorPickerDropDown::WheelUp()
{
    TAdvCustomDropDown::WheelUp();
    WheelStep(false);
}

// Open, the wheel moves the hot colour; closed, it selects.
void TAdvColorPickerDropDown::WheelStep(bool Down)
{
    // A disabled or read-only picker must not change its colour when the wheel turns over it.
    if (!GetEnabled() || GetReadOnly())
        return;
    FInternalCall = true;
    TScopeExit done([this] { FInternalCall = false; });
    if (FColorSelectionStyle == csList && FItemSelector) {
        // Moving the hot entry leaves the picker's colour alone until Enter or a click takes it.
        // The closed branch selects at once, from the index that SetItemIndex keeps in step.
        if (FDroppedDown)
            Down ? FItemSelector->HotNext() : FItemSelector->HotPrevious();
        else
            Down ? FItemSelector->SelectNext() : FItemSelector->SelectPrevious();
    } else if (FColorSelectionStyle == csDiscrete && FColorSelector) {
        if (FDroppedDown)
            Down ? FColorSelector->HotNext() : FColorSelector->HotPrevious();
        else
            Down ? FColorSelector->SelectNext() : FColorSelector->SelectPrevious();
    }
}

// ---------------------------------------------------------------------------
// The edit area.

void TAdvColorPickerDropDown::PaintEditArea()
{
    TAdvCustomDropDown::PaintEditArea();
    // Runs after the inherited painting, which would otherwise cover the colour box and the text.
    PaintSelectedColor();
}

void TAdvColorPickerDropDown::PaintSelectedColor()
{
    // Asking for Handle() could create the window, which painting must not cause.
    if (!HandleAllocated())
        return;
    TWindowDC dc(Handle());
    TBorrowedCanvas canvas(dc.Get());
    // Leaves out the border and the drop-down button: an edit of 120 by 22 with a button of 18
    // gives 1 to 100 across and 1 to 20 down.
    TRect r(1, 1, GetWidth() - FButtonWidth - 2, GetHeight() - 2);
    // A handler takes over the whole area; neither the box nor the text is drawn after it.
    if (OnDrawSelectedColor) {
        OnDrawSelectedColor(this, canvas.Get(), r);
        return;
    }
    // An editable picker shows its focus through the caret, so the highlight is used only when the
    // text cannot be edited.
    const bool focusLook = !FEditorEnabled && Focused();
    int boxRight = r.left + 4;
    if (FSelectedColor != clNone) {
        if (focusLook) {
            TRect f = r;
            InflateRect(&f, -2, -2);
            canvas->GetPen()->SetColor(clHighlight);
            canvas->GetBrush()->SetColor(clHighlight);
            canvas->Rectangle(f);
        }
        // Centres the box in the height of the control: with a height of 22 and a box of 14 it
        // starts at 1 + 8 / 2 = 5 and ends at 19.
        const int top = r.top + (GetHeight() - FColorBoxHeight) / 2;
        canvas->GetPen()->SetColor(clBlack);
        canvas->GetBrush()->SetStyle(bsSolid);
        canvas->GetBrush()->SetColor(FSelectedColor);
        canvas->Rectangle(TRect(r.left + 4, top, r.left + 4 + FColorBoxWidth, top + FColorBoxHeight));
        boxRight = r.left + 4 + FColorBoxWidth;
    }
    if (!FShowText)
        return;
    canvas->GetFont()->Assign(GetFont());
    if (focusLook)
        canvas->GetFont()->SetColor(clHighlightText);
    canvas->GetBrush()->SetStyle(bsSolid);
    // The text is drawn on an opaque background, so the brush has to match what lies under it,
    // either the highlight or the edit's own colour.
    canvas->GetBrush()->SetColor(focusLook ? clHighlight : GetColor());
    // Starts 4 pixels after the box: a box of 20 ends at 25 and the text begins at 29. For clNone
    // there is no box, and the text begins at 9.
    TRect tr(boxRight + 4, r.top, r.right, r.bottom);
    const String text = GetColorValueText();
    DrawTextW(canvas->GetHandle(), text.c_str(), static_cast<int>(text.size()), &tr,
              DT_END_ELLIPSIS | DT_SINGLELINE | DT_VCENTER | DT_NOPREFIX);
}
