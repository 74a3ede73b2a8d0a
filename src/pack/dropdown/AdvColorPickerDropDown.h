// The colour picker drop-down and its four choosers: a list of named colours
// (the item selector), a grid of colour boxes, a honeycomb colour cube and a
// spectrum picture to pick any pixel from.
#pragma once

#include "AdvItemPicker.h"
#include "ExtCtrls.h"

// ---------------------------------------------------------------------------
// The panels' common base.

class TAdvCustomColorSelectorPanel : public TCustomControl {
public:
    using TCustomControl::TCustomControl;
    // Raised on a mouse release over the cube or the spectrum.
    TNotifyEvent OnShouldHide;

protected:
    // The panel passes itself as the sender. With no handler assigned the call does nothing, so a
    // panel also works on its own, without a drop-down to close.
    void ShouldHide()
    {
        if (OnShouldHide)
            OnShouldHide(this);
    }
};

// ---------------------------------------------------------------------------
// The colour cube: 127 hexagonal cells of a fixed web palette, numbered 1..127.

class TAdvColorCubePanel : public TAdvCustomColorSelectorPanel {
public:
    static constexpr int CellCount = 127;

    explicit TAdvColorCubePanel(TComponent* AOwner);

    void InitCells();
    void ResetHotCell();
    // Color becomes the selection; Index in 1..127 names the cell, any other
    // value looks the colour up (-1 when no cell has it). No repaint.
    void SelectCell(TColor Color, int Index);
    int CellAtPos(int X, int Y) const;
    bool PointInCell(int Index, int X, int Y) const;
    POINT GetCellCenter(int Index) const;
    TColor GetCellColor(int Index) const;
    void DrawCell(int Index);
    void DrawCells();
    void DrawHexagon(TCanvas* Canvas, POINT Center, int X, int Y);

    TColor GetSelectedColor() const { return FSelectedColor; }
    // The -1 lies outside 1..127, so SelectCell has to look the colour up instead of trusting an
    // index. A colour that no cell has still becomes FSelectedColor, with FSelectedIndex at -1.
    // Nothing is repainted, so the caller must redraw if the change is to be seen.
    void SetSelectedColor(TColor Value) { SelectCell(Value, -1); }
    int GetSelectedIndex() const { return FSelectedIndex; }
    int GetHotIndex() const { return FHotIndex; }
    bool GetShowRGBHint() const { return FShowRGBHint; }
    void SetShowRGBHint(bool Value);

    // Separate from the inherited OnShouldHide, so a listener can take the choice through one
    // event and close the drop-down through the other.
    TNotifyEvent OnSelect;

protected:
    void Paint() override;
    void MouseDown(TMouseButton Button, TShiftState Shift, int X, int Y) override;
    void MouseMove(TShiftState Shift, int X, int Y) override;
    void MouseUp(TMouseButton Button, TShiftState Shift, int X, int Y) override;

private:
    struct Cell {
        POINT center;
        TColor color;
    };
    // Guards every use of an index on FCubeCells. Cells count from 1, so 0 is refused just like
    // the "none" value -1; 127 passes and 128 does not.
    bool IsCell(int Index) const { return Index >= 1 && Index <= CellCount; }
    void DrawFrame(TCanvas* Canvas, POINT Center, TColor Outer);

    // One element more than there are cells, so that cell n sits in element n: cell 127 is the
    // last element and element 0 is no cell. The braces zero all centres and colours until the
    // cells are filled in.
    Cell FCubeCells[CellCount + 1] = {};
    POINT FCubeSize{6, 3};
    TColor FSelectedColor = clNone;
    // -1 means no cell. Don't take it to mean that no colour is selected: FSelectedColor can hold
    // a colour that is missing from the palette.
    int FSelectedIndex = -1;
    int FHotIndex = -1;
    bool FShowRGBHint = true;
};

// ---------------------------------------------------------------------------
// The spectrum: a 128 x 128 picture with a swatch of the colour under the
// mouse and one of the chosen colour.

// The screen cursor number of the spectrum's pipette.
constexpr TCursor crPackPointer = 54;

// The picture is a TImage of its own, with its own mouse handlers, while the panel overrides
// MouseUp for itself. In the VCL each control gets mouse positions relative to its own corner, so
// coordinates from the Image handlers and from MouseUp must not be mixed without converting them.
class TAdvColorSpectrumPanel : public TAdvCustomColorSelectorPanel {
public:
    explicit TAdvColorSpectrumPanel(TComponent* AOwner);

    void ArrangeSpectrum();
    void DrawHotSwatch();
    void DrawSelectedSwatch();

    TColor GetSelectedColor() const { return FSelectedColor; }
    // Only stores the colour: OnSelect is not raised and the swatch is not redrawn, so a caller
    // that wants it shown has to call DrawSelectedSwatch or repaint.
    void SetSelectedColor(TColor Value) { FSelectedColor = Value; }
    TColor GetHotColor() const { return FHotColor; }
    TImage* GetSpectrumImage() const { return FSpectrumImage; }
    TRect GetHotRect() const { return FHotRect; }
    TRect GetSelectedRect() const { return FSelectedRect; }

    TNotifyEvent OnSelect;

protected:
    void Paint() override;
    void MouseUp(TMouseButton Button, TShiftState Shift, int X, int Y) override;

private:
    void ImageMouseMove(TObject* Sender, TShiftState Shift, int X, int Y);
    void ImageMouseDown(TObject* Sender, TMouseButton Button, TShiftState Shift, int X, int Y);
    void ImageMouseUp(TObject* Sender, TMouseButton Button, TShiftState Shift, int X, int Y);
    void DrawSwatch(const TRect& R, TColor Color);

    TImage* FSpectrumImage = nullptr;
    TColor FHotColor = clNone;
    TColor FSelectedColor = clWhite;
    TRect FHotRect;
    TRect FSelectedRect;
};

// ---------------------------------------------------------------------------
// The colour box selector.

enum TItemPos { ipStandAlone, ipTop, ipMiddle, ipBottom };

// The colours are plain public fields, so writing one directly does not raise OnChange; code that
// sets them one by one has to see to the redraw itself.
class TColorBoxAppearance : public TPersistent {
public:
    void Assign(TPersistent* Source) override;

    TNotifyEvent OnChange;
    TColor BorderColor = RGB(197, 197, 197);
    TColor OuterBorderColorHot = RGB(242, 148, 54);
    TColor InnerBorderColorHot = RGB(255, 226, 148);
    TColor OuterBorderColorSelected = RGB(255, 0, 0);
    TColor InnerBorderColorSelected = RGB(255, 226, 148);
};

class TColorBoxItem : public TCollectionItem {
public:
    using TCollectionItem::TCollectionItem;
    void Assign(TPersistent* Source) override;

    TColor GetColor() const { return FColor; }
    // A different colour is reported to the collection.
    void SetColor(TColor Value);
    bool GetEnabled() const { return FEnabled; }
    // Unlike SetColor this reports nothing to the collection. A box that is disabled while
    // selected also stays selected, since the selector's FItemIndex is not touched here.
    void SetEnabled(bool Value) { FEnabled = Value; }
    // The reference points into the item itself: it follows later SetRect calls and dangles once
    // the item is deleted. Copy the rectangle to keep it.
    const TRect& GetRect() const { return FRect; }
    void SetRect(const TRect& Value) { FRect = Value; }
    TItemPos GetColorBoxPos() const { return FColorBoxPos; }
    void SetColorBoxPos(TItemPos Value) { FColorBoxPos = Value; }

private:
    TColor FColor = clNone;
    bool FEnabled = true;
    TRect FRect;
    TItemPos FColorBoxPos = ipStandAlone;
};

class TColorBoxItems : public TTypedCollection<TColorBoxItem> {
public:
    using TTypedCollection::TTypedCollection;
    // Public so that an item can report through its collection. The sender is the collection and
    // not the item, so a handler can't tell which box changed and must treat them all as changed.
    void DoChange()
    {
        if (OnChange)
            OnChange(this);
    }

    TNotifyEvent OnChange;
};

class TCustomColorSelector : public TAdvCustomColorSelectorPanel {
public:
    explicit TCustomColorSelector(TComponent* AOwner);

    // These five are virtual so that a derived selector can replace the drawing and the layout. As
    // C++ has it, a call made from this class's constructor still runs the versions of this class
    // and not the overrides.
    virtual void DrawItem(int Index, TCanvas* Canvas);
    virtual void GetItemArea(TRect& Rect);
    virtual void GetBoxSize(TSize& Size);
    virtual void ArrangeItems();
    virtual void InvalidateItem(int Index);

    void AddDefaultColorBoxes();
    TRect GetItemRect(int Index) const;
    int ItemAtPos(int X, int Y) const;
    void SelectFirst();
    void SelectLast();
    void SelectNext();
    void SelectPrevious();
    void HotNext();
    void HotPrevious();
    void HandleKey(Word Key, bool EditorEnabled, bool DroppedDown);

    int GetItemIndex() const { return FItemIndex; }
    // An index at or beyond Count, or naming a disabled box, is ignored.
    void SetItemIndex(int Value);
    int GetItemHot() const { return FItemHot; }
    void SetItemHot(int Value);
    TColorBoxItems* GetItems() const { return FItems.get(); }
    // FItems itself is not replaced, only handed Value to assign from, so pointers obtained
    // earlier from GetItems stay valid and the selector never takes ownership of Value.
    void SetItems(TColorBoxItems* Value) { FItems->Assign(Value); }
    TColorBoxAppearance* GetColorBoxAppearance() const { return FColorBoxAppearance.get(); }
    void SetColorBoxAppearance(TColorBoxAppearance* Value) { FColorBoxAppearance->Assign(Value); }
    int GetColumns() const { return FColumns; }
    void SetColumns(int Value);
    int GetColumnGap() const { return FColumnGap; }
    void SetColumnGap(int Value);
    int GetColorBoxHeight() const { return FColorBoxHeight; }
    void SetColorBoxHeight(int Value);
    int GetColorBoxWidth() const { return FColorBoxWidth; }
    void SetColorBoxWidth(int Value);
    TSelectionColorStyle GetItemColorStyle() const { return FItemColorStyle; }
    void SetItemColorStyle(TSelectionColorStyle Value);
    TColor GetSelectedColor() const { return FSelectedColor; }
    void SetSelectedColor(TColor Value);

    TNotifyEvent OnItemSelect;

protected:
    void Paint() override;
    void MouseDown(TMouseButton Button, TShiftState Shift, int X, int Y) override;
    void MouseMove(TShiftState Shift, int X, int Y) override;
    void MouseLeave() override;

private:
    // Boxes count from 0, unlike the cells of the cube. With 40 boxes 0 to 39 pass; with an empty
    // collection no index does.
    bool IsItem(int Index) const { return Index >= 0 && Index < FItems->Count(); }
    // The range test comes first, so GetItem is never asked for -1 or for an index past the end.
    // Such an index gives false, so "not disabled" does not mean that the box exists; check IsItem
    // as well where that matters.
    bool IsDisabled(int Index) const { return IsItem(Index) && !FItems->GetItem(Index)->GetEnabled(); }

    // The selected and the hot box are tracked apart, so moving the highlight need not change the
    // selection. Both start at -1, no box.
    int FItemIndex = -1;
    int FItemHot = -1;
    int FOffSetX = 4;
    int FOffSetY = 4;
    int FColumns = 10;
    int FColumnGap = 4;
    int FColorBoxHeight = 12;
    int FColorBoxWidth = 12;
    TOwned<TColorBoxAppearance> FColorBoxAppearance;
    TOwned<TColorBoxItems> FItems;
    TSelectionColorStyle FItemColorStyle = scCustom;
    TColor FSelectedColor = clNone;
};

// ---------------------------------------------------------------------------
// The picker.

enum TColorSelectionStyle { csList, csDiscrete, csColorCube, csSpectrum };
enum TColorValueText { cvtNone, cvtHex, cvtWebName, cvtRGB, cvtHTML };

class TColorItem : public TCollectionItem {
public:
    using TCollectionItem::TCollectionItem;
    void Assign(TPersistent* Source) override;

    // These two report a different value to the collection.
    const String& GetCaption() const { return FCaption; }
    void SetCaption(const String& Value);
    TColor GetColor() const { return FColor; }
    void SetColor(TColor Value);
    bool GetEnabled() const { return FEnabled; }
    // Silent, like SetHint: only the caption and the colour are reported to the collection, so a
    // view that shows the enabled state or the hint is not told of a change.
    void SetEnabled(bool Value) { FEnabled = Value; }
    const TRect& GetRect() const { return FRect; }
    const String& GetHint() const { return FHint; }
    void SetHint(const String& Value) { FHint = Value; }

private:
    void ItemChanged();
    String FCaption;
    TColor FColor = clNone;
    bool FEnabled = true;
    TRect FRect;
    String FHint;
};

class TColorItems : public TTypedCollection<TColorItem> {
public:
    using TTypedCollection::TTypedCollection;
    void DoChange()
    {
        if (OnChange)
            OnChange(this);
    }

    TNotifyEvent OnChange;
};

using TOnDrawSelectedColor = std::function<void(TObject* Sender, TCanvas* Canvas, TRect R)>;

class TAdvColorPickerDropDown : public TAdvItemPicker<TAdvColorPickerDropDown> {
public:
    explicit TAdvColorPickerDropDown(TComponent* AOwner);
    // The VCL calls this once the outermost constructor has finished, so virtual calls made here
    // reach the overrides of a derived picker, which they would not do from the constructor.
    void AfterConstruction() override;
    ~TAdvColorPickerDropDown() override;

    void AddDefaultColors();
    // Calls nest through the counter: two of them make it 2, and one EndUpdate does not close
    // both. Pair each call with an EndUpdate, also on early returns and exceptions, or the count
    // never gets back to 0.
    void BeginUpdate() { ++FUpdateCount; }
    void EndUpdate();

    TColorItems* GetColors() const { return FColors.get(); }
    void SetColors(TColorItems* Value) { FColors->Assign(Value); }
    int GetItemIndex() const { return FItemIndex; }
    void SetItemIndex(int Value);
    TColor GetSelectedColor() const { return FSelectedColor; }
    void SetSelectedColor(TColor Value);
    // Goes through the virtual GetColorValueText, so overriding that one changes this text too.
    String GetSelectedColorText() { return GetColorValueText(); }
    virtual String GetColorValueText();

    int GetColumns() const { return FColumns; }
    // Stores the number and nothing else; a chooser that already exists is not rearranged by this
    // call. SetLayout and the two colour box setters behave the same way.
    void SetColumns(int Value) { FColumns = Value; }
    TItemLayout GetLayout() const { return FLayout; }
    void SetLayout(TItemLayout Value) { FLayout = Value; }
    int GetColorBoxHeight() const { return FColorBoxHeight; }
    void SetColorBoxHeight(int Value) { FColorBoxHeight = Value; }
    int GetColorBoxWidth() const { return FColorBoxWidth; }
    void SetColorBoxWidth(int Value) { FColorBoxWidth = Value; }
    TItemAppearance* GetItemAppearance() const { return FItemAppearance.get(); }
    void SetItemAppearance(TItemAppearance* Value) { FItemAppearance->Assign(Value); }
    bool GetShowText() const { return FShowText; }
    void SetShowText(bool Value);
    TColorValueText GetColorValueTextFormat() const { return FColorValueText; }
    void SetColorValueText(TColorValueText Value);
    TColorSelectionStyle GetColorSelectionStyle() const { return FColorSelectionStyle; }
    void SetColorSelectionStyle(TColorSelectionStyle Value);

    // This and the next three getters return null as long as the chooser in question has not been
    // created, so test the result before using it.
    TAdvCustomItemSelector* GetItemSelector() const { return FItemSelector; }
    TCustomColorSelector* GetColorSelector() const { return FColorSelector; }
    TAdvColorCubePanel* GetColorCubePanel() const { return FColorCubePanel; }
    TAdvColorSpectrumPanel* GetSpectrumPanel() const { return FSpectrumPanel; }
    // A reference to the live string, which changes with further typing; copy it to keep a value.
    const String& GetCurSearch() const { return FCurSearch; }
    TTimer* GetKeyTimer() const { return FKeyTimer; }

    void BeforeDropDown() override;
    void PlaceControl() override;
    void AdjustDropDownSize() override;
    void CloseDropDown(bool Cancel) override;
    void DropDownFormDestroyed() override;

    TNotifyEvent OnSelect;
    TOnDrawSelectedColor OnDrawSelectedColor;
    AdvDropDown::TDrawItemEvent OnDrawColor;

protected:
    void CreateDropDownForm() override;
    void Loaded() override;
    // The VCL may recreate a control's window during its life and then runs this again, so
    // whatever is done here must stand being repeated.
    void CreateWnd() override;
    // Messages that are not dealt with here have to go on to the inherited Dispatch, or the base
    // control never sees them.
    void Dispatch(TMessage& Message) override;
    void WheelDown() override;
    void WheelUp() override;
    void WheelStep(bool Down);
    void PaintEditArea() override;

private:
    void CreateItemSelector();
    void CreateColorSelector();
    void CreateCubePanel();
    void CreateSpectrumPanel();
    void CreateStyleChooser();
    void InstallStyle();
    void RefillItemSelector();
    void ConfigureItemSelector();
    void ItemSelectorSelect(TObject* Sender);
    void ColorSelectorSelect(TObject* Sender);
    void CubeSelect(TObject* Sender);
    void SpectrumSelect(TObject* Sender);
    void KeyTimerExpired(TObject* Sender);
    void PaintSelectedColor();
    void HandleColorKeyDown(TMessage& Message);
    void SelectInList(int Index);
    void SelectFirstColor();
    void SelectLastColor();
    void SelectNextColor();
    void SelectPreviousColor();
    // The choosers are of different classes, so the result is a plain TControl: enough to place
    // and size it without asking for the style again.
    TControl* StyleChooser() const;
    void SizeForChooser();

    int FUpdateCount = 0;
    // Plain pointers that do not keep the choosers alive. When a chooser is destroyed its pointer
    // must be cleared, or the getter goes on handing out a dangling address.
    TAdvCustomItemSelector* FItemSelector = nullptr;
    TAdvColorCubePanel* FColorCubePanel = nullptr;
    TAdvColorSpectrumPanel* FSpectrumPanel = nullptr;
    TCustomColorSelector* FColorSelector = nullptr;
    // The picker's own setting, apart from the FColumns of TCustomColorSelector, which starts at
    // 10. The box sizes are doubled in the same way: 14 here, 12 there.
    int FColumns = 1;
    TItemLayout FLayout = ilCaptionRight;
    // Destroyed only after the destructor's body has run, so the colours still exist there.
    // Members go in reverse order of declaration, which puts FItemAppearance before FColors.
    TOwned<TColorItems> FColors;
    int FItemIndex = -1;
    int FColorBoxWidth = 14;
    int FColorBoxHeight = 14;
    TColorSelectionStyle FColorSelectionStyle = csList;
    // Kept beside FItemIndex because a colour picked from the cube or the spectrum need not be in
    // FColors; the index alone could not name it.
    TColor FSelectedColor = clNone;
    bool FShowText = true;
    TOwned<TItemAppearance> FItemAppearance;
    bool FInternalCall = false;
    TTimer* FKeyTimer = nullptr;
    String FCurSearch;
    int FOldItemIndex = -1;
    TColor FOldSelectedColor = clNone;
    bool FDesignTime = false;
    TColorValueText FColorValueText = cvtNone;
    bool FDestroying = false;
};
