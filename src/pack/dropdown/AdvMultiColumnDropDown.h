// A drop-down whose popup is a read-only list of several columns. One column,
// LookupColumn, gives a row's edit text: typing completes from it, typing in
// the open list searches it by prefix, and keys, mouse and wheel move through
// the rows.
#pragma once

#include "AdvDropDown.h"
#include "GridPopupSettings.h"
#include "Grids.h"
#include "ImgList.h"
#include "ScopeExit.h"

class TAdvMultiColumnDropDown;

namespace AdvMultiColumnDropDown {

enum TColumnType { ctText, ctImage };

// One list column.
class TDropDownColumn : public TCollectionItem {
public:
    explicit TDropDownColumn(TCollection* Collection);
    // From another column; any other source raises EConvertError.
    void Assign(TPersistent* Source) override;

    int GetWidth() const { return Width; }
    void SetWidth(int Value) { Width = Value; }
    TColor GetColor() const { return Color; }
    void SetColor(TColor Value) { Color = Value; }
    TAlignment GetAlignment() const { return Alignment; }
    void SetAlignment(TAlignment Value) { Alignment = Value; }
    bool GetEllipsis() const { return Ellipsis; }
    void SetEllipsis(bool Value) { Ellipsis = Value; }
    TFont* GetFont() const { return Font.get(); }
    void SetFont(TFont* Value) { Font->Assign(Value); }
    TColumnType GetColumnType() const { return ColumnType; }
    void SetColumnType(TColumnType Value) { ColumnType = Value; }
    const String& GetHeader() const { return Header; }
    void SetHeader(const String& Value) { Header = Value; }
    bool GetWordwrap() const { return Wordwrap; }
    void SetWordwrap(bool Value) { Wordwrap = Value; }
    bool GetAutoSize() const { return AutoSize; }
    void SetAutoSize(bool Value) { AutoSize = Value; }

private:
    bool Wordwrap = false;
    int Width = 80;
    bool AutoSize = false;
    String Header;
    TAlignment Alignment = taLeftJustify;
    TColor Color = clWhite;
    TColumnType ColumnType = ctText;
    TOwned<TFont> Font;
    bool Ellipsis = false;
};

class TDropDownColumns : public TTypedCollection<TDropDownColumn> {
public:
    using TTypedCollection::TTypedCollection;

    TNotifyEvent OnChange;
};

// One list row: a string per column.
class TDropDownItem : public TCollectionItem {
public:
    explicit TDropDownItem(TCollection* Collection);
    // From another item; any other source is ignored.
    void Assign(TPersistent* Source) override;

    int GetImageIndex() const { return ImageIndex; }
    void SetImageIndex(int Value) { ImageIndex = Value; }
    TStringList* GetText() const { return Text.get(); }
    void SetText(TStrings* Value) { Text->Assign(Value); }
    int GetTag() const { return Tag; }
    void SetTag(int Value) { Tag = Value; }
    // String Column, empty for a column the item has no string for.
    String CellText(int Column) const;

private:
    int ImageIndex = -1;
    TOwned<TStringList> Text;
    int Tag = 0;
};

class TDropDownItems : public TTypedCollection<TDropDownItem> {
public:
    using TTypedCollection::TTypedCollection;
    // The first item whose string Column is exactly Value, -1 for none.
    int IndexInColumn(int Column, const String& Value) const;

    TNotifyEvent OnChange;
};

using TDrawCellEvent = std::function<void(TObject* Sender, int Column, int Row, TCanvas* ACanvas, TRect ARect)>;
using TGetCellTextEvent = std::function<void(TObject* Sender, int Column, int Row, String& Text)>;
using TGetCellPropEvent =
    std::function<void(TObject* Sender, int Column, int Row, TFont* Font, TColor& AColor, TColor& AColorTo)>;

// Measuring shared by the column drop-downs' lists.
// The popup form's canvas in a font; its DC goes when the measure ends.
class TMeasureCanvas {
public:
    TMeasureCanvas(TDropDownForm* Form, TFont* Font);
    ~TMeasureCanvas();
    TMeasureCanvas(const TMeasureCanvas&) = delete;
    TMeasureCanvas& operator=(const TMeasureCanvas&) = delete;
    void SetFont(TFont* Font) { canvas_->GetFont()->Assign(Font); }
    TCanvas* Get() const { return canvas_; }

private:
    TCanvas* canvas_;
};
// What an auto-sized column needs for one cell: the image (ImageIndex not
// negative, Images set) and 4, the one-line text and 6.
int ItemCellWidth(TCanvas* Canvas, const String& Text, int ImageIndex, TCustomImageList* Images);
// What a word-wrapped cell needs: the image and 6 when HasImage, the text
// wrapped at Width and 6, whichever is more.
int WrappedCellHeight(TCanvas* Canvas, const String& Text, int Width, bool HasImage, TCustomImageList* Images);

// What the popup grids of both column drop-downs share: the columns, the
// header look, the image list, sizing item columns and wrapped rows, and the
// width that shows every column. TDropDownT is the drop-down (its GetItems()),
// TColumnsT its column collection.
template <class TGridBase, class TDropDownT, class TColumnsT>
class TColGridBase : public TGridBase {
public:
    explicit TColGridBase(TComponent* AOwner)
        : TGridBase(AOwner), Columns(New<TColumnsT>(this)), HeaderFont(New<TFont>())
    {
    }

    void SetDropDown(TDropDownT* Value) { DropDown = Value; }
    TDropDownT* GetDropDown() const { return DropDown; }

    void AutoSizeItemColumns()
    {
        for (int c = 0; c < Columns->Count(); ++c)
            if (Columns->GetItem(c)->GetAutoSize())
                AutoSizeItemColumn(c);
    }

    void AutoSizeItemColumn(int ACol)
    {
        auto* form = dynamic_cast<TDropDownForm*>(this->GetParent());
        if (!form || !DropDown || ACol < 0 || ACol >= Columns->Count())
            return;
        auto* column = Columns->GetItem(ACol);
        if (!column->GetAutoSize())
            return;
        TMeasureCanvas canvas(form, column->GetFont());
        auto* items = DropDown->GetItems();
        int widest = 0;
        for (int r = 1; r < this->GetRowCount(); ++r) {
            String text;
            int imageIndex = -1;
            if (r - 1 < items->Count()) {
                auto* item = items->GetItem(r - 1);
                if (ACol < item->GetText()->Count()) {
                    text = item->GetText()->Get(ACol);
                    if (column->GetColumnType() == ctImage)
                        imageIndex = item->GetImageIndex();
                }
            }
            widest = std::max(widest, ItemCellWidth(canvas.Get(), text, imageIndex, Images));
        }
        column->SetWidth(widest);
        this->SetColWidths(ACol, widest);
    }

    void AutoSizeWrappedRows()
    {
        auto* form = dynamic_cast<TDropDownForm*>(this->GetParent());
        if (!form || !DropDown)
            return;
        bool anyWrap = false;
        for (int c = 0; c < Columns->Count(); ++c)
            anyWrap = anyWrap || Columns->GetItem(c)->GetWordwrap();
        if (!anyWrap)
            return;
        TMeasureCanvas canvas(form, HeaderFont.get());
        auto* items = DropDown->GetItems();
        for (int r = this->GetFixedRows(); r < this->GetRowCount(); ++r) {
            // A grid row without an item measures as empty text.
            const int index = r - this->GetFixedRows();
            auto* item = index < items->Count() ? items->GetItem(index) : nullptr;
            int h = 24;
            for (int c = 0; c < Columns->Count(); ++c) {
                auto* column = Columns->GetItem(c);
                if (!column->GetWordwrap())
                    continue;
                canvas.SetFont(column->GetFont());
                const bool image = item && column->GetColumnType() == ctImage && item->GetImageIndex() >= 0;
                h = std::max(h, WrappedCellHeight(canvas.Get(), item ? item->CellText(c) : String(),
                                                  this->GetColWidths(c), image, Images));
            }
            this->SetRowHeights(r, h);
        }
    }

    // The width that shows every column: borders, columns and, when not all
    // rows show, the vertical scroll bar.
    int GetTotalWidth()
    {
        int width = 2 * this->GetBorderWidth();
        for (int c = 0; c < this->GetColCount(); ++c)
            width += this->GetColWidths(c);
        if (this->GetVisibleRowCount() + this->GetFixedRows() != this->GetRowCount())
            width += GetSystemMetrics(SM_CXVSCROLL);
        return width;
    }

    TColumnsT* GetColumns() const { return Columns.get(); }
    void SetColumns(TColumnsT* Value) { Columns->Assign(Value); }
    TColor GetHeaderColor() const { return HeaderColor; }
    void SetHeaderColor(TColor Value) { HeaderColor = Value; }
    TColor GetHeaderColorTo() const { return HeaderColorTo; }
    void SetHeaderColorTo(TColor Value) { HeaderColorTo = Value; }
    TColor GetLineColor() const { return LineColor; }
    void SetLineColor(TColor Value) { LineColor = Value; }
    TColor GetFixedLineColor() const { return FixedLineColor; }
    void SetFixedLineColor(TColor Value) { FixedLineColor = Value; }
    int GetHeaderHeight() const { return HeaderHeight; }
    void SetHeaderHeight(int Value) { HeaderHeight = Value; }
    TFont* GetHeaderFont() const { return HeaderFont.get(); }
    void SetHeaderFont(TFont* Value) { HeaderFont->Assign(Value); }
    TCustomImageList* GetImages() const { return Images; }
    void SetImages(TCustomImageList* Value) { Images = Value; }
    bool GetConfirmSelection() const { return ConfirmSelection; }
    void SetConfirmSelection(bool Value) { ConfirmSelection = Value; }
    bool GetWheelSelection() const { return WheelSelection; }

    TNotifyEvent OnSelect;

protected:
    void Notification(TComponent* AComponent, TOperation Operation) override
    {
        TGridBase::Notification(AComponent, Operation);
        if (Operation == opRemove && AComponent == Images)
            Images = nullptr;
    }

    virtual void DoSelect()
    {
        if (OnSelect)
            OnSelect(this);
    }

    // A wheel step (the base grid's, run by Step) moves the selection without
    // choosing it: the select handling reads the flags while it runs.
    template <class TStep>
    bool WheelStep(TStep Step)
    {
        WheelSelection = true;
        ConfirmSelection = false;
        const TScopeExit done([this] { WheelSelection = false; });
        return Step();
    }

    TDropDownT* DropDown = nullptr;
    TOwned<TColumnsT> Columns;
    TColor HeaderColor = clWhite;
    TColor HeaderColorTo = 0x808080;
    TColor LineColor = 0x808080;
    TCustomImageList* Images = nullptr;
    int HeaderHeight = 25;
    TOwned<TFont> HeaderFont;
    TColor FixedLineColor = clGray;
    int OldRow = 0;
    bool WheelSelection = false;
    bool ConfirmSelection = false;
};

// The popup list.
class TAdvColGrid : public TColGridBase<TStringGrid, TAdvMultiColumnDropDown, TDropDownColumns> {
public:
    explicit TAdvColGrid(TComponent* AOwner);

    // Copies the drop-down's columns, rows, sizes and colours (nothing for null).
    void LoadFromDropDown(TAdvMultiColumnDropDown* DropDown);
    // The cell's left/top with its column width and row height; empty for a
    // negative index.
    void GetFullCellRect(int ACol, int ARow, TRect& Rect);
    // Draws one cell through the list's own painter (the window paints it so).
    void PaintCell(int ACol, int ARow, const TRect& ARect, TGridDrawState AState)
    {
        DrawCell(ACol, ARow, ARect, AState);
    }

    int GetOwnGridLineWidth() const { return GridLineWidth; }
    // The width of the lines the list draws itself; the grid's own stay 0.
    void SetOwnGridLineWidth(int Value);

    TDrawCellEvent OnDrawCell;
    TGetCellPropEvent OnGetCellProp;
    TGetCellTextEvent OnGetCellText;

protected:
    void DrawCell(int ACol, int ARow, const TRect& ARect, TGridDrawState AState) override;
    void KeyDown(Word& Key, TShiftState Shift) override;
    void MouseDown(TMouseButton Button, TShiftState Shift, int X, int Y) override;
    void MouseUp(TMouseButton Button, TShiftState Shift, int X, int Y) override;
    bool DoMouseWheelDown(TShiftState Shift, POINT MousePos) override;
    bool DoMouseWheelUp(TShiftState Shift, POINT MousePos) override;
    void Dispatch(TMessage& Message) override;

private:
    void HandleLButtonDown(TMessage& Message);

    int GridLineWidth = 1;
};

// The colours a component style gives the column drop-downs (this one and the
// grid drop-down).
struct TColumnDropDownStyle {
    TPackStyle Style;
    TColor HeaderColor;
    TColor HeaderColorTo;
    TColor LineColor;
    TColor FixedLineColor;
    TSelectionColorStyle Selection;
    // The selection colour of a custom selection style, both ends.
    TColor SelectionColor;
    // clDefault: the header font keeps its colour.
    TColor HeaderFontColor;
    TColor SelectionTextColor;
};
// The style's row; null for tsCustom, which changes nothing.
const TColumnDropDownStyle* FindColumnDropDownStyle(TPackStyle Style);

// The grid lines' colours a selection colour style brings; the other styles
// keep them.
void SelectionStyleLineColors(TSelectionColorStyle Style, TColor& LineColor, TColor& FixedLineColor);

// A column drop-down's header, selection and line colours from its style's row.
template <class TDropDown>
void ApplyColumnDropDownStyle(TDropDown& DropDown, const TColumnDropDownStyle& Row)
{
    DropDown.SetHeaderColor(Row.HeaderColor);
    DropDown.SetHeaderColorTo(Row.HeaderColorTo);
    DropDown.SetSelectionColorStyle(Row.Selection);
    if (Row.Selection == scCustom) {
        DropDown.SetSelectionColor(Row.SelectionColor);
        DropDown.SetSelectionColorTo(Row.SelectionColor);
    }
    if (Row.HeaderFontColor != clDefault)
        DropDown.GetHeaderFont()->SetColor(Row.HeaderFontColor);
    DropDown.SetSelectionTextColor(Row.SelectionTextColor);
    DropDown.SetLineColor(Row.LineColor);
    DropDown.SetFixedLineColor(Row.FixedLineColor);
}

// The lookup strings: each item's text in the lookup column.
template <class TItems>
void FillLookupList(TStringList* LookupList, TItems* Items, int LookupColumn)
{
    if (LookupColumn < 0 || Items->Count() == 0)
        return;
    LookupList->Clear();
    for (int i = 0; i < Items->Count(); ++i)
        LookupList->Add(Items->GetItem(i)->CellText(LookupColumn));
}

// The edit's text after a backspace while looking up: the selected characters
// (Start and Length in Text) go, as they would in the edit; without a
// selection the last typed character leaves LookupEntry, which is the text.
String TextAfterBackspace(String& LookupEntry, const String& Text, int Start, int Length);

} // namespace AdvMultiColumnDropDown

class TAdvMultiColumnDropDown : public TAdvCustomDropDown,
                                public TGridPopupSettings,
                                public TItemStepping<TAdvMultiColumnDropDown> {
public:
    using TDropDownColumns = AdvMultiColumnDropDown::TDropDownColumns;
    using TDropDownItems = AdvMultiColumnDropDown::TDropDownItems;
    using TAdvColGrid = AdvMultiColumnDropDown::TAdvColGrid;

    explicit TAdvMultiColumnDropDown(TComponent* AOwner);
    void AfterConstruction() override;
    void Assign(TPersistent* Source) override;

    TDropDownColumns* GetColumns() const { return Columns.get(); }
    void SetColumns(TDropDownColumns* Value) { Columns->Assign(Value); }
    TDropDownItems* GetItems() const { return Items.get(); }
    void SetItems(TDropDownItems* Value) { Items->Assign(Value); }
    int GetLookupColumn() const { return LookupColumn; }
    void SetLookupColumn(int Value);
    int GetItemIndex() const { return ItemIndex; }
    // Ignored at or past the item count; otherwise the row's lookup text (or
    // none for a negative index) becomes the text.
    void SetItemIndex(int Value);
    int GetRowCount() const { return Items->Count(); }
    // The first item whose lookup string is exactly Value, -1 for none.
    int GetItemIndex(const String& Value) const;
    void BeginUpdate() {}
    void EndUpdate() { BuildLookupList(); }

    bool GetCaseSensitive() const { return CaseSensitive; }
    void SetCaseSensitive(bool Value) { CaseSensitive = Value; }
    TAdvColGrid* GetListGrid() const { return List; }
    const String& GetLookupEntry() const { return LookupEntry; }

    // Searches the items' lookup strings by prefix.
    bool FindPrefixMatch(const String& Prefix, String& Text, int& Index) const;
    // The prefix search of characters typed into the open list.
    int IncrementalLookup(wchar_t Key);
    void SizeColumnsToDropDown();
    void BuildLookupList();
    // The step keys' SelectFirst and SelectNext, not a parent window's focus
    // moves of those names.
    using TItemStepping::SelectFirst;
    using TItemStepping::SelectNext;
    void SelectNextPage();
    void SelectPreviousPage();

    void SetSelectionColorStyle(TSelectionColorStyle Value) override;
    void STDMETHODCALLTYPE SetComponentStyle(TPackStyle AStyle) override;
    void BeforeDropDown() override;
    void AfterDropDown(int& Height) override;
    void OpenDropDown() override;
    void PlaceControl() override;
    void AdjustDropDownSize() override;
    void CloseDropDown(bool Cancel) override;
    void ControlKeyDown(Word& Key, TShiftState Shift) override;
    void ControlKeyUp(Word& Key, TShiftState Shift) override;
    void ControlKeyPress(wchar_t& Key) override;
    void DropDownSizing() override;

    bool ReturnIsTab = false;
    bool MatchCase = false;
    bool MatchStart = true;
    TNotifyEvent OnSelect;
    AdvMultiColumnDropDown::TDrawCellEvent OnDropDownDrawItem;
    AdvMultiColumnDropDown::TGetCellPropEvent OnDropDownGetItemProp;
    AdvMultiColumnDropDown::TGetCellTextEvent OnDropDownGetItemText;

protected:
    void Loaded() override;
    void CreateDropDownForm() override;
    void WheelDown() override;
    void WheelUp() override;
    void Change() override;
    void KeyDown(Word& Key, TShiftState Shift) override;
    void KeyUp(Word& Key, TShiftState Shift) override;
    void KeyPress(wchar_t& Key) override;
    void Dispatch(TMessage& Message) override;

private:
    void GridSelectCell(TObject* Sender, int ACol, int ARow, bool& CanSelect);
    void GridSelect(TObject* Sender);
    void StepKeys(Word Key);
    int SelectionStartOf(int Index) const;

    bool Showing = false;
    int LookupColumn = 0;
    TOwned<TDropDownItems> Items;
    TOwned<TDropDownColumns> Columns;
    int ItemIndex = -1;
    TAdvColGrid* List = nullptr;
    TOwned<TStringList> LookupList;
    bool ItemChange = false;
    int CompletedItem = 0;
    int CompletedPrefixLength = 0;
    int OldItemIndex = -1;
    String LookupEntry;
    bool CaseSensitive = false;
    // ItemIndex at the last opening; none before the first one.
    int OpeningIndex = -1;
    bool Opened = false;
    bool completing_ = false;
};
