// A drop-down whose popup is a whole data grid. The grid shows the drop-down's
// Items and Columns (items mode) or whatever the application puts into it
// (grid mode); LookupColumn gives a row's edit text. Typing completes, searches
// by prefix or narrows the grid down; the grid sorts, edits and passes its
// events on to the drop-down's OnGrid... events.
//
// This unit is built into a library of its own above the grid's, since the
// grid's library already links the drop-down folder.
#pragma once

#include "AdvGrid.h"
#include "AdvMultiColumnDropDown.h"

// Puts a full data grid in the popup of a drop-down edit. Columns and items live in collections
// owned by the drop-down; the grid copies them in through LoadFromDropDown and LoadItems and tags
// each data row with its item index, so rows can be traced back to items after their order
// changes. The UseItems flag decides whether an entry number means an item or a grid row. Grid
// events reach the application through protected relay methods that pass them to the matching
// OnGrid fields. The class is named ahead of its definition because the popup grid's base template
// takes it as an argument, while the drop-down in turn needs the grid's type.
class TCustomAdvGridDropDown;

namespace AdvCustomGridDropDown {

using AdvMultiColumnDropDown::ctImage;
using AdvMultiColumnDropDown::ctText;
using AdvMultiColumnDropDown::TColumnType;

// One grid column: the multi-column drop-down's column, as a type of its own.
class TDropDownColumn : public AdvMultiColumnDropDown::TDropDownColumn {
public:
    using AdvMultiColumnDropDown::TDropDownColumn::TDropDownColumn;
    // From another column of this unit; any other source raises EConvertError.
    void Assign(TPersistent* Source) override;
};

class TDropDownColumns : public TTypedCollection<TDropDownColumn> {
public:
    using TTypedCollection::TTypedCollection;

    TNotifyEvent OnChange;
};

// An entry of items mode: one image index and a list of strings, one for each column. The strings
// are matched to columns by position alone, so inserting a string at the front shifts every later
// cell of the entry by one column.
class TDropDownItem : public TCollectionItem {
public:
    explicit TDropDownItem(TCollection* Collection);
    // From another item of this unit; any other source raises EConvertError.
    void Assign(TPersistent* Source) override;

    int GetImageIndex() const { return ImageIndex; }
    // Only stores the number; no change notification starts here, and a grid row already written
    // keeps what it was given.
    void SetImageIndex(int Value) { ImageIndex = Value; }
    // Hands out the item's own list, not a copy. The item keeps ownership, so the caller must not
    // free it or hold on to it after the item is gone.
    TStringList* GetText() const { return Text.get(); }
    // Copies the strings into the existing list. The caller still owns Value, and pointers
    // obtained earlier from GetText stay valid.
    void SetText(TStrings* Value) { Text->Assign(Value); }
    // String Column, empty for a column the item has no string for.
    String CellText(int Column) const;

private:
    // -1 is the usual VCL index for "no image", since 0 already names the first image of a list.
    int ImageIndex = -1;
    // With the strings "Paris" and "France", CellText(0) gives "Paris", CellText(1) gives "France"
    // and CellText(2) gives an empty string, so the list may be shorter than the column
    // collection.
    TOwned<TStringList> Text;
};

// Typed collection of entries that can be extended with a derived item class. The factory handed
// to the base constructor and the one returned by GetItemClass are set separately, so a subclass
// with its own item type has to supply both and keep them in agreement.
class TDropDownItems : public TTypedCollection<TDropDownItem> {
public:
    // Delegates to the protected constructor with the factory for plain items. It names the class
    // directly instead of asking GetItemClass, because a virtual call made during construction
    // cannot reach a subclass's override.
    explicit TDropDownItems(TPersistent* AOwner) : TDropDownItems(AOwner, ItemClass<TDropDownItem>()) {}
    // The class of the items this collection makes.
    virtual ItemFactory GetItemClass() const { return ItemClass<TDropDownItem>(); }

    TNotifyEvent OnChange;

protected:
    // For collections of items derived from TDropDownItem.
    TDropDownItems(TPersistent* AOwner, ItemFactory Factory) : TTypedCollection(std::move(Factory), AOwner) {}
};

// These three enumerations are unscoped, so their values belong to the namespace. The aliases
// inside the drop-down class bring in the type names only, which is why its field defaults spell
// out the namespace, as in AdvCustomGridDropDown::lmLookup.
enum TLookupMethod { lmLookup, lmNarrowDown, lmNone };
enum TDropDownStyle { dsDropDown, dsDropDownList };
enum TGridSorting { gsNone, gsSingleColumn, gsMultiColumn };

using TCustomCellDrawEvent = std::function<void(TObject* Sender, TCanvas* Canvas, int ACol, int ARow,
                                                TGridDrawState AState, TRect ARect, bool Printing)>;
using TGridGradientEvent = std::function<void(TObject* Sender, int ARow, int ACol, TColor& Color, TColor& ColorTo,
                                              TColor& MirrorColor, TColor& MirrorColorTo,
                                              TCellGradientDirection& GD)>;
using TAutoAddRowEvent = std::function<void(TObject* Sender, int ARow)>;
using TAutoInsertRowEvent = std::function<void(TObject* Sender, int ARow)>;

// The popup grid.
class TAdvColGrid
    : public AdvMultiColumnDropDown::TColGridBase<TAdvStringGrid, TCustomAdvGridDropDown, TDropDownColumns> {
public:
    explicit TAdvColGrid(TComponent* AOwner);

    // Copies the drop-down's columns, sizes, colours and options (nothing for null).
    void LoadFromDropDown(TCustomAdvGridDropDown* DropDown);
    // Writes Items into the rows, each data row tagged with its item index.
    void LoadItems();

protected:
    void HandleKeyDown(Word& Key, TShiftState Shift) override;
    // Works as a pair with HandleMouseUp through DragPress: the press settles whether a row or
    // column drag has begun, and the release depends on that to tell a drag from a pick. Keep the
    // two in step when changing either.
    void MouseDown(TMouseButton Button, TShiftState Shift, int X, int Y) override;
    void HandleMouseUp(TMouseButton Button, TShiftState Shift, int X, int Y) override;
    bool HandleWheelDown(TShiftState Shift, POINT MousePos) override;
    bool HandleWheelUp(TShiftState Shift, POINT MousePos) override;
    void Dispatch(TMessage& Message) override;

private:
    // The drop-down wires the grid's protected events.
    friend class ::TCustomAdvGridDropDown;
    // The press began sizing or moving a row or column: its release picks nothing.
    bool DragPress = false;
};

} // namespace AdvCustomGridDropDown

// The edit control and the source of the popup grid's settings in one object. Entry numbers follow
// the mode: in items mode ItemIndex counts items from 0, in grid mode it is a grid row, which also
// counts the fixed rows. Code that passes an index to the grid therefore has to check the mode or
// go through RowToItem and ItemToRow.
class TCustomAdvGridDropDown : public TAdvCustomDropDown, public TGridPopupSettings {
public:
    using TDropDownColumns = AdvCustomGridDropDown::TDropDownColumns;
    using TDropDownItems = AdvCustomGridDropDown::TDropDownItems;
    using TAdvColGrid = AdvCustomGridDropDown::TAdvColGrid;
    using TLookupMethod = AdvCustomGridDropDown::TLookupMethod;
    using TDropDownStyle = AdvCustomGridDropDown::TDropDownStyle;
    using TGridSorting = AdvCustomGridDropDown::TGridSorting;

    explicit TCustomAdvGridDropDown(TComponent* AOwner);
    // Runs once the whole object is built, so virtual calls made from here reach a subclass's
    // override. The same call from the constructor would stop at this class, which matters for
    // hooks such as CreateItems.
    void AfterConstruction() override;

    // --- entries
    TDropDownColumns* GetColumns() const { return Columns.get(); }
    // Copies the columns into the collection the drop-down already owns; the pointer itself is not
    // kept, so the caller remains responsible for Value. SetItems works the same way.
    void SetColumns(TDropDownColumns* Value) { Columns->Assign(Value); }
    TDropDownItems* GetItems() const { return Items.get(); }
    void SetItems(TDropDownItems* Value) { Items->Assign(Value); }
    bool GetUseItems() const { return UseItems; }
    // Changes the flag and nothing else. ItemIndex is not converted, although the same number
    // means an item in one mode and a grid row in the other.
    void SetUseItems(bool Value) { UseItems = Value; }
    int GetLookupColumn() const { return LookupColumn; }
    // Stored without a range check and without rebuilding the lookup list; BuildLookupList or
    // EndUpdate does the rebuild.
    void SetLookupColumn(int Value) { LookupColumn = Value; }
    TLookupMethod GetLookupMethod() const { return LookupMethod; }
    void SetLookupMethod(TLookupMethod Value) { LookupMethod = Value; }
    int GetItemIndex() const { return ItemIndex; }
    // Items mode: ignored at or past the item count. Grid mode: ignored when
    // unchanged or past the grid's rows; the text is the row's lookup cell.
    void SetItemIndex(int Value);
    // Items.Count in both modes.
    int GetRowCount() const { return Items->Count(); }
    // May be null, as the pointer starts out that way. The grid is reached through a plain pointer
    // here, so the caller must not delete it.
    TAdvColGrid* GetPopupGrid() const { return Grid; }
    // Does nothing, and no nesting is counted: each EndUpdate rebuilds the lookup list at once.
    // With two nested pairs the list is built twice, the first time while the outer pair is still
    // open.
    void BeginUpdate() {}
    void EndUpdate() { BuildLookupList(); }
    // Items mode: Row is the item index; grid mode: the grid row.
    bool FindPrefixMatch(const String& Prefix, String& Text, int& Row) const;
    int IncrementalLookup(wchar_t Key);
    // Returns a reference to the member, so the text seen through it changes with later lookups.
    // Copy it if the earlier value is needed.
    const String& GetLookupEntry() const { return LookupEntry; }

    // Entries in either mode; rows of the grid and the items they show.
    int GetItemCount() const;
    // Rows and items are numbered differently, because fixed rows take up row numbers and sorting
    // moves rows but not items. With one header row and items A, B, C sorted in descending order,
    // rows 1 to 3 show C, B, A: row 1 is item 2, and item 0 is on row 3.
    int RowToItem(int Row) const;
    int ItemToRow(int Index) const;

    // --- settings
    TDropDownStyle GetStyle() const { return Style; }
    void SetStyle(TDropDownStyle Value);
    bool GetAutoShowDropDown() const { return AutoShowDropDown; }
    void SetAutoShowDropDown(bool Value) { AutoShowDropDown = Value; }
    bool GetAutoSizeColumns() const { return AutoSizeColumns; }
    // Like the other inline setters of this group, it stores the value without touching the grid.
    // LoadFromDropDown is the step that carries options over to it.
    void SetAutoSizeColumns(bool Value) { AutoSizeColumns = Value; }
    bool GetCaseSensitive() const { return CaseSensitive; }
    void SetCaseSensitive(bool Value) { CaseSensitive = Value; }
    bool GetColumnMoving() const { return ColumnMoving; }
    void SetColumnMoving(bool Value) { ColumnMoving = Value; }
    bool GetRowSizing() const { return RowSizing; }
    void SetRowSizing(bool Value) { RowSizing = Value; }
    bool GetRowMoving() const { return RowMoving; }
    void SetRowMoving(bool Value) { RowMoving = Value; }
    bool GetGridEditable() const { return GridEditable; }
    void SetGridEditable(bool Value) { GridEditable = Value; }
    TCustomImageList* GetGridImages() const { return GridImages; }
    // The image list is borrowed, not owned. The VCL announces the destruction of a component that
    // has another owner only to those who asked for it with FreeNotification, so the stored
    // pointer depends on that registration.
    void SetGridImages(TCustomImageList* Value);
    bool GetRowSelect() const { return RowSelect; }
    void SetRowSelect(bool Value) { RowSelect = Value; }
    TGridSorting GetSorting() const { return Sorting; }
    void SetSorting(TGridSorting Value) { Sorting = Value; }
    TSearchFooter* GetSearchFooter() const { return SearchFooter.get(); }
    // Copies the settings into the object owned here, so a pointer taken earlier from the getter
    // stays valid. Bands, navigation and mouse actions follow the same rule.
    void SetSearchFooter(TSearchFooter* Value) { SearchFooter->Assign(Value); }
    TBands* GetBands() const { return Bands.get(); }
    void SetBands(TBands* Value) { Bands->Assign(Value); }
    TNavigation* GetNavigation() const { return Navigation.get(); }
    void SetNavigation(TNavigation* Value) { Navigation->Assign(Value); }
    TMouseActions* GetMouseActions() const { return MouseActions.get(); }
    void SetMouseActions(TMouseActions* Value) { MouseActions->Assign(Value); }

    // --- row steps of the closed edit
    void SelectFirst();
    void SelectLast();
    void SelectNext();
    void SelectPrevious();
    void SelectNextPage();
    void SelectPreviousPage();
    void SizeColumnsToDropDown();
    // EndUpdate calls this; after changes made outside a BeginUpdate and EndUpdate pair it has to
    // be called directly to refresh the lookup list.
    void BuildLookupList();

    // --- framework hooks
    void SetSelectionColorStyle(TSelectionColorStyle Value) override;
    // The calling convention is part of the signature: on 32-bit Windows it is stdcall, and an
    // override has to repeat it to match the method it overrides.
    void STDMETHODCALLTYPE SetComponentStyle(TPackStyle AStyle) override;
    void BeforeDropDown() override;
    void AfterDropDown(int& Height) override;
    void OpenDropDown() override;
    void PlaceControl() override;
    void AdjustDropDownSize() override;
    void CloseDropDown(bool Cancel) override;
    // Key is a reference, and by VCL convention setting it to 0 swallows the key. ControlKeyPress
    // does the same with its character.
    void ControlKeyDown(Word& Key, TShiftState Shift) override;
    void ControlKeyUp(Word& Key, TShiftState Shift) override;
    void ControlKeyPress(wchar_t& Key) override;
    void DropDownSizing() override;

    bool ReturnIsTab = false;
    // Held apart from CaseSensitive, which has its own field and accessors; setting one leaves the
    // other as it was.
    bool MatchCase = false;
    bool MatchStart = true;
    TNotifyEvent OnSelect;

    // --- the grid's events, passed on
    TColRowEvent OnGridButtonClick;
    TCanSortEvent OnGridCanSort;
    TClickSortEvent OnGridClickSort;
    TCustomCompareEvent OnGridCustomCompare;
    // The handler gets two row numbers, while OnGridCustomCompare gets two strings. This one suits
    // an order that depends on more than the text of a single cell; both return their verdict
    // through Res.
    TRawCompareEvent OnGridRawCompare;
    AdvCustomGridDropDown::TCustomCellDrawEvent OnGridCustomCellDraw;
    AdvCustomGridDropDown::TCustomCellDrawEvent OnGridCustomCellBkgDraw;
    TGetAlignmentEvent OnGridGetAlignment;
    TCellColorEvent OnGridGetCellColor;
    AdvCustomGridDropDown::TGridGradientEvent OnGridGetCellGradient;
    TGetDisplTextEvent OnGridGetDiplText;
    TGetFloatFormatEvent OnGridGetFloatFormat;
    TGridFormatEvent OnGridGetFormat;
    TGridHintEvent OnGridHint;
    TScrollHintEvent OnGridScrollHint;
    TMouseMoveEvent OnGridMouseMove;
    TMouseEvent OnGridMouseDown;
    TMouseEvent OnGridMouseUp;
    TKeyEvent OnGridKeyDown;
    TKeyEvent OnGridKeyUp;
    TKeyPressEvent OnGridKeyPress;
    TColRowBoolEvent OnGridCheckBoxClick;
    TGetEditorTypeEvent OnGridGetEditorType;
    TCanEditCellEvent OnGridCanEditCell;
    TEllipsClickEvent OnGridEllipsClick;
    TCellBalloonEvent OnGridCellBalloon;
    AdvCustomGridDropDown::TAutoInsertRowEvent OnGridInsertRow;
    AdvCustomGridDropDown::TAutoAddRowEvent OnGridAutoAddRow;
    TBoolVarEvent OnGridCanAddRow;
    TCanInsertRowEvent OnGridCanDeleteRow;
    TCanInsertRowEvent OnGridCanInsertRow;
    TMovedEvent OnGridColumnMoved;
    TMovedEvent OnGridRowMoved;
    TNotifyEvent OnGridTopLeftChanged;
    // Taking the type from the grid's own event keeps the handler signature equal to the grid's.
    // The relay methods spell their parameters out by hand, so a change to a grid event still has
    // to be repeated there.
    decltype(TAdvStringGrid::OnAnchorClick) OnGridAnchorClick;
    decltype(TAdvStringGrid::OnAnchorEnter) OnGridAnchorEnter;
    decltype(TAdvStringGrid::OnAnchorExit) OnGridAnchorExit;
    decltype(TAdvStringGrid::OnAnchorHint) OnGridAnchorHint;
    decltype(TAdvStringGrid::OnRightClickCell) OnGridRightClickCell;
    decltype(TAdvStringGrid::OnColumnSize) OnGridColumnSize;
    decltype(TAdvStringGrid::OnColumnSizing) OnGridColumnSizing;
    decltype(TAdvStringGrid::OnEndColumnSize) OnGridEndColumnSize;
    decltype(TAdvStringGrid::OnRowSize) OnGridRowSize;
    decltype(TAdvStringGrid::OnRowSizing) OnGridRowSizing;
    decltype(TAdvStringGrid::OnEndRowSize) OnGridEndRowSize;
    decltype(TAdvStringGrid::OnColumnMove) OnGridColumnMove;
    decltype(TAdvStringGrid::OnColumnMoving) OnGridColumnMoving;
    decltype(TAdvStringGrid::OnRowMove) OnGridRowMove;
    decltype(TAdvStringGrid::OnRowMoving) OnGridRowMoving;
    // The drop-down's event names do not always mirror the grid's: this one follows
    // OnGetEditorPropInt, and the next two follow OnAutoInsertCol and OnAutoDeleteRow. Check the
    // type named here before wiring an event by its name.
    decltype(TAdvStringGrid::OnGetEditorPropInt) OnGridGetEditorProp;
    decltype(TAdvStringGrid::OnAutoInsertCol) OnGridInsertCol;
    decltype(TAdvStringGrid::OnAutoDeleteRow) OnGridDeleteRow;
    decltype(TAdvStringGrid::OnSearchEditChange) OnGridSearchEditChange;
    // Published for stored forms; the drop-down never raises it.
    decltype(TAdvStringGrid::OnSpinClick) OnGridSpinClick;
    decltype(TAdvStringGrid::OnOfficeHint) OnGridOfficeHint;

    // --- the popup grid's hover row
    bool GetHoverRow() const { return HoverRow; }
    void SetHoverRow(bool Value) { HoverRow = Value; }
    TColor GetHoverRowColor() const { return HoverRowColor; }
    void SetHoverRowColor(TColor Value) { HoverRowColor = Value; }
    TColor GetHoverRowColorTo() const { return HoverRowColorTo; }
    void SetHoverRowColorTo(TColor Value) { HoverRowColorTo = Value; }

protected:
    // The VCL calls this after all stored properties have been read. Until then setters run in the
    // order of the form file, so work that needs several properties together belongs here.
    void Loaded() override;
    // Called with opRemove when a component is being destroyed. This is the point at which a
    // borrowed pointer such as GridImages has to be cleared before it dangles.
    void Notification(TComponent* AComponent, TOperation Operation) override;
    Cardinal GetVersionNr() const override;
    void CreateDropDownForm() override;
    // The item collection this drop-down keeps; a subclass may supply its own.
    virtual TDropDownItems* CreateItems(TPersistent* AOwner);
    void WheelDown() override;
    void WheelUp() override;
    // Windows also reports a change when a program sets the edit's text, so this can run for text
    // the control wrote itself and not only for typing.
    void Change() override;
    void KeyDown(Word& Key, TShiftState Shift) override;
    void KeyUp(Word& Key, TShiftState Shift) override;
    void KeyPress(wchar_t& Key) override;
    // Messages not fully dealt with here have to go on to the inherited Dispatch, or the control
    // loses its default behaviour for them.
    void Dispatch(TMessage& Message) override;

    // The relays: each passes the grid's event on with the grid's arguments.
    virtual void RelayGridButtonClick(TObject* Sender, int ACol, int ARow);
    virtual void RelayGridCanSort(TObject* Sender, int ACol, bool& DoSort);
    virtual void RelayGridClickSort(TObject* Sender, int ACol);
    virtual void RelayGridCustomCompare(TObject* Sender, const String& str1, const String& str2, int& Res);
    virtual void RelayGridRawCompare(TObject* Sender, int ACol, int Row1, int Row2, int& Res);
    virtual void RelayGridRowMoved(TObject* Sender, int FromIndex, int ToIndex);
    virtual void RelayGridColumnMoved(TObject* Sender, int FromIndex, int ToIndex);
    virtual void RelayGridCustomCellDraw(TObject* Sender, TCanvas* Canvas, int ACol, int ARow, TGridDrawState AState,
                                         TRect ARect, bool Printing);
    virtual void RelayGridCustomCellBkgDraw(TObject* Sender, TCanvas* Canvas, int ACol, int ARow,
                                            TGridDrawState AState, TRect ARect, bool Printing);
    virtual void RelayGridCellBalloon(TObject* Sender, int ACol, int ARow, TBalloonIcon& Icon, String& Text,
                                      String& Title);
    // Mind the argument order: this relay takes the row first, while others, such as
    // RelayGridGetFloatFormat, take the column first. Both are plain integers, so a swapped pair
    // compiles without complaint.
    virtual void RelayGridGetAlignment(TObject* Sender, int ARow, int ACol, TAlignment& HAlign, TVAlignment& VAlign);
    // Brush and font are passed as pointers to be changed in place; the handler does not own them
    // and must not free them.
    virtual void RelayGridGetCellColor(TObject* Sender, int ARow, int ACol, TGridDrawState AState, TBrush* ABrush,
                                       TFont* AFont);
    virtual void RelayGridGetCellGradient(TObject* Sender, int ARow, int ACol, TColor& Color, TColor& ColorTo,
                                          TColor& MirrorColor, TColor& MirrorColorTo, TCellGradientDirection& GD);
    virtual void RelayGridGetFloatFormat(TObject* Sender, int ACol, int ARow, bool& IsFloat, String& FloatFormat);
    virtual void RelayGridGetEditorType(TObject* Sender, int ACol, int ARow, TEditorType& AEditor);
    virtual void RelayGridCanEditCell(TObject* Sender, int ARow, int ACol, bool& CanEdit);
    virtual void RelayGridEllipsClick(TObject* Sender, int ACol, int ARow, String& S);
    virtual void RelayGridGetDiplText(TObject* Sender, int ACol, int ARow, String& Value);
    virtual void RelayGridGetFormat(TObject* Sender, int ACol, TSortStyle& AStyle, String& aPrefix, String& aSuffix);
    virtual void RelayGridHint(TObject* Sender, int ARow, int ACol, String& HintStr);
    virtual void RelayGridMouseMove(TObject* Sender, TShiftState Shift, int X, int Y);
    virtual void RelayGridMouseDown(TObject* Sender, TMouseButton Button, TShiftState Shift, int X, int Y);
    virtual void RelayGridMouseUp(TObject* Sender, TMouseButton Button, TShiftState Shift, int X, int Y);
    virtual void RelayGridKeyDown(TObject* Sender, Word& Key, TShiftState Shift);
    virtual void RelayGridKeyUp(TObject* Sender, Word& Key, TShiftState Shift);
    virtual void RelayGridKeyPress(TObject* Sender, wchar_t& Key);
    virtual void RelayGridScrollHint(TObject* Sender, int ARow, String& HintStr);
    virtual void RelayGridTopLeftChanged(TObject* Sender);
    virtual void RelayGridAutoAddRow(TObject* Sender, int ARow);
    virtual void RelayGridInsertRow(TObject* Sender, int ARow);
    virtual void RelayGridCanAddRow(TObject* Sender, bool& Value);
    // The answer travels back through the reference, so a handler can refuse the row by setting it
    // to false. RelayGridInsertRow has no such parameter and can only report.
    virtual void RelayGridCanInsertRow(TObject* Sender, int ARow, bool& CanInsert);
    virtual void RelayGridCanDeleteRow(TObject* Sender, int ARow, bool& CanDelete);
    virtual void RelayGridAnchorClick(TObject* Sender, int ARow, int ACol, const String& Anchor, bool& AutoHandle);
    virtual void RelayGridAnchorEnter(TObject* Sender, int ARow, int ACol, const String& Anchor);
    virtual void RelayGridAnchorExit(TObject* Sender, int ARow, int ACol, const String& Anchor);
    // Anchor is a modifiable reference here, unlike the const one in the click, enter and exit
    // relays, so the handler can replace the text.
    virtual void RelayGridAnchorHint(TObject* Sender, int ARow, int ACol, String& Anchor);
    virtual void RelayGridRightClickCell(TObject* Sender, int ARow, int ACol);
    virtual void RelayGridColumnSize(TObject* Sender, int ACol, bool& Allow);
    virtual void RelayGridColumnSizing(TObject* Sender, int ACol, int ColumnSize);
    virtual void RelayGridEndColumnSize(TObject* Sender, int ACol);
    virtual void RelayGridRowSize(TObject* Sender, int ARow, bool& Allow);
    virtual void RelayGridRowSizing(TObject* Sender, int ARow, int RowSize);
    virtual void RelayGridEndRowSize(TObject* Sender, int ARow);
    virtual void RelayGridColumnMove(TObject* Sender, int ACol, bool& Allow);
    virtual void RelayGridColumnMoving(TObject* Sender, int ACol, bool& Allow);
    virtual void RelayGridRowMove(TObject* Sender, int ARow, bool& Allow);
    virtual void RelayGridRowMoving(TObject* Sender, int ARow, bool& Allow);
    virtual void RelayGridGetEditorProp(TObject* Sender, int ACol, int ARow);
    virtual void RelayGridInsertCol(TObject* Sender, int ACol);
    virtual void RelayGridDeleteRow(TObject* Sender, int ARow);
    virtual void RelayGridSearchEditChange(TObject* Sender, const String& Value, bool& DefaultSearch);
    virtual void RelayGridSpinClick(TObject* Sender, int ACol, int ARow, int AValue, bool UpDown);
    virtual void RelayGridOfficeHint(TObject* Sender, int ACol, int ARow, TAdvHintInfo* OfficeHint);
    // The one relay that is not virtual. A method of the same name in a subclass would hide it,
    // and the wiring made in this class would still call this one.
    void RelayGridCheckBoxClick(TObject* Sender, int ACol, int ARow, bool& Value);

private:
    // Connects the grid's events to the relays and to the private Grid handlers below. A new
    // passed-on event needs three parts that agree: the OnGrid field, its relay and a connection
    // here. The grid's friend declaration is what gives access to its protected events.
    void WireGridEvents();
    // The VCL asks this before the current cell moves, and a false CanSelect keeps the old cell;
    // the grid's current row is still the previous one at that time.
    void GridSelectCell(TObject* Sender, int ACol, int ARow, bool& CanSelect);
    void GridSelect(TObject* Sender);
    // A row number noted before a sort may show another item afterwards. In items mode keep the
    // item index across the sort and look its row up again: item 0 may be on row 1 before and on
    // row 3 after.
    void GridSortStart(TObject* Sender, int ACol, bool& DoSort);
    void GridSortDone(TObject* Sender, int ACol);
    void GridStartBlockFocus(TObject* Sender);
    void GridEndBlockFocus(TObject* Sender);
    // Runs Handler with the popup kept open on deactivation, and lets go
    // of that however the handler ends.
    template <class Handler>
    void WithActivationBlocked(Handler&& handler);
    // Key comes by value, so this cannot swallow the keystroke; a caller that wants that has to
    // clear its own Key.
    void StepKeys(Word Key, TShiftState Shift);
    // Moves the grid's current row to Row when it is a data row.
    void MoveGridRow(int Row);
    // The data row showing item Index, or where loading the items puts it.
    int RowOfItem(int Index) const;
    String GridCell(int ACol, int ARow) const;
    void SelectFrom(int From);

    bool BalloonInit = false;
    bool CaseSensitive = false;
    bool ColumnMoving = false;
    int LookupColumn = 0;
    TLookupMethod LookupMethod = AdvCustomGridDropDown::lmLookup;
    bool UseItems = true;
    // Holds whatever collection CreateItems supplies, which may be of a derived class, so code
    // here should rely on the base interface only.
    TOwned<TDropDownItems> Items;
    TOwned<TDropDownColumns> Columns;
    // Starts at -1 because 0 is a valid entry; test for a negative value before using it as an
    // index.
    int ItemIndex = -1;
    TAdvColGrid* Grid = nullptr;
    int SelectedRow = 0;
    bool CompletionEnabled = true;
    bool RowSelect = true;
    TOwned<TStringList> LookupList;
    bool ItemChange = false;
    int CompletedItem = 0;
    int CompletedPrefixLength = 0;
    TOwned<TSearchFooter> SearchFooter;
    TOwned<TBands> Bands;
    TOwned<TNavigation> Navigation;
    TOwned<TMouseActions> MouseActions;
    int OldItemIndex = -1;
    int SortItem = -1;
    TDropDownStyle Style = AdvCustomGridDropDown::dsDropDown;
    String LookupEntry;
    TGridSorting Sorting = AdvCustomGridDropDown::gsNone;
    bool GridEditable = false;
    TCustomImageList* GridImages = nullptr;
    bool RowMoving = false;
    bool RowSizing = false;
    bool AutoShowDropDown = false;
    bool AutoSizeColumns = true;
    bool NodeCell = false;
    bool completing_ = false;
    bool HoverRow = false;
    TColor HoverRowColor = clInfoBk;
    // clNone is the VCL's "no colour", so the hover row has no second colour until one is set.
    TColor HoverRowColorTo = clNone;
};
