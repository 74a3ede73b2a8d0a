// The grid drop-down. In items mode each grid data row carries the index of
// the item it shows as its column-0 cell object, so the grid may sort and
// filter its rows while ItemIndex keeps naming an item; in grid mode
// ItemIndex is a data-row number (row - FixedRows). The grid is reloaded and
// its events rewired at every opening.
#include "AdvCustomGridDropDown.h"

#include "AdvUtil.h"
#include "ImgList.h"
#include "ScopeExit.h"
#include "SysUtils.h"

#include <utility>
#include <algorithm>

using namespace AdvCustomGridDropDown;
using AdvMultiColumnDropDown::TMeasureCanvas;

// ---------------------------------------------------------------------------
// Columns and items.

void AdvCustomGridDropDown::TDropDownColumn::Assign(TPersistent* Source)
{
    // Only a column of this type is copied with the multi-column rules; another source skips them
    // and goes straight to the collection item's Assign.
    if (dynamic_cast<TDropDownColumn*>(Source))
        AdvMultiColumnDropDown::TDropDownColumn::Assign(Source);
    else
        TCollectionItem::Assign(Source);
}

// Each item owns its own string list, one entry per column.
TDropDownItem::TDropDownItem(TCollection* Collection) : TCollectionItem(Collection), Text(New<TStringList>()) {}

void TDropDownItem::Assign(TPersistent* Source)
{
    auto* source = dynamic_cast<TDropDownItem*>(Source);
    if (!source) {
        TCollectionItem::Assign(Source);
        return;
    }
    ImageIndex = source->ImageIndex;
    // Copies the strings into the item's own list, so the two items stay independent.
    Text->Assign(source->Text.get());
}

String TDropDownItem::CellText(int Column) const
{
    // An item may have fewer texts than the grid has columns; a missing or negative column reads
    // as empty.
    return Column >= 0 && Column < Text->Count() ? Text->Get(Column) : String();
}

namespace {

// Left and Right are not among them: they move the caret and must not end a typed search or step
// the rows.
bool IsNavigationKey(Word Key)
{
    return Key == VK_PRIOR || Key == VK_NEXT || Key == VK_END || Key == VK_HOME || Key == VK_UP || Key == VK_DOWN;
}

// Strips blanks and tabs at both ends and keeps inner ones; a text made of nothing else becomes
// empty. For "  ab " the first hit is 2 and the last 3, so two characters are taken.
String Trimmed(const String& S)
{
    const size_t first = S.find_first_not_of(L" \t");
    if (first == String::npos)
        return String();
    return S.substr(first, S.find_last_not_of(L" \t") - first + 1);
}

} // namespace

// ---------------------------------------------------------------------------
// The popup grid.

TAdvColGrid::TAdvColGrid(TComponent* AOwner)
    : TColGridBase(AOwner)
{
    SetFixedRowAlways(true);
    SetFixedRows(1);
    SetFixedCols(0);
    TGridOptions options = GetOptions();
    // The popup chooses one whole row, so range selection goes and row selection comes in.
    options >> goRangeSelect;
    options << goHorzLine << goRowSelect;
    SetOptions(options);
    SetCtl3D(false);
    SetBorderStyle(bsNone);
    OldRow = GetRow();
}

// Copies the drop-down's columns, colours and options into the grid. BeforeDropDown calls it at
// each opening, so settings made on the grid itself for these properties do not last.
void TAdvColGrid::LoadFromDropDown(TCustomAdvGridDropDown* Source)
{
    if (!Source)
        return;
    DropDown = Source;
    Columns->Assign(Source->GetColumns());
    // The column count only grows here; a grid that already has more columns than the drop-down
    // describes keeps them.
    if (GetColCount() < Columns->Count())
        SetColCount(Columns->Count());
    // One row more than there are items, for the header.
    if (Source->GetUseItems())
        SetRowCount(Source->GetItems()->Count() + 1);
    for (int c = 0; c < Columns->Count(); ++c)
        SetColWidths(c, Columns->GetItem(c)->GetWidth());
    LineColor = Source->GetLineColor();
    FixedLineColor = Source->GetFixedLineColor();
    HeaderColor = Source->GetHeaderColor();
    HeaderColorTo = Source->GetHeaderColorTo();
    HeaderHeight = Source->GetHeaderHeight();
    HeaderFont->Assign(Source->GetHeaderFont());
    Images = Source->GetImages();
    SetHoverRow(Source->GetHoverRow());
    SetHoverRowColor(Source->GetHoverRowColor());
    SetHoverRowColorTo(Source->GetHoverRowColorTo());
    // A row height of zero or less leaves the grid's own default in place.
    if (Source->GetDropDownRowHeight() > 0)
        SetDefaultRowHeight(Source->GetDropDownRowHeight());
    // Set after the default row height, so that the header's height is the last one given to row
    // 0.
    if (HeaderHeight > 0)
        SetRowHeights(0, HeaderHeight);
    // The options are read once, changed in a local copy and written back together.
    TGridOptions options = GetOptions();
    auto option = [&](TGridOption Option, bool On) {
        if (On)
            options << Option;
        else
            options >> Option;
    };
    option(goColSizing, Source->GetColumnSizing());
    option(goColMoving, Source->GetColumnMoving());
    option(goRowSizing, Source->GetRowSizing());
    option(goRowMoving, Source->GetRowMoving());
    SetOptions(options);
    if (Source->GetAutoSizeColumns()) {
        // In items mode BeforeDropDown fills the cells only after this method, so the widths are
        // not left to the grid's own sizing of its cells.
        if (Source->GetUseItems())
            AutoSizeItemColumns();
        else
            TAdvStringGrid::AutoSizeColumns(false, 4);
    }
    AutoSizeWrappedRows();
}

// Writes the header and one row per item, and marks each row with its item's index. That mark is
// what RowToItem and ItemToRow read after the grid has sorted or filtered its rows.
void TAdvColGrid::LoadItems()
{
    if (!DropDown)
        return;
    // Without any defined column the grid keeps the column count it has.
    if (GetColCount() != Columns->Count() && Columns->Count() > 0)
        SetColCount(Columns->Count());
    for (int c = 0; c < Columns->Count(); ++c) {
        SetCellText(c, 0, Columns->GetItem(c)->GetHeader());
        // The header row is marked -1 so that it can never be taken for item 0.
        SetCellObject(c, 0, -1);
    }
    TDropDownItems* items = DropDown->GetItems();
    if (items->Count() > 0)
        SetRowCount(items->Count() + GetFixedRows());
    for (int r = 0; r < items->Count(); ++r) {
        TDropDownItem* item = items->GetItem(r);
        for (int c = 0; c < Columns->Count(); ++c)
            SetCellText(c, r + 1, item->CellText(c));
        // Item r goes to row r + 1, which relies on exactly one fixed row; BeforeDropDown sets
        // that before it calls this method.
        SetCellObject(0, r + 1, r);
    }
}

void TAdvColGrid::HandleKeyDown(Word& Key, TShiftState Shift)
{
    // Any key pressed in the grid counts as a deliberate choice: CloseDropDown then takes over the
    // selected row.
    ConfirmSelection = true;
    if (Shift.Contains(ssAlt) && (Key == VK_UP || Key == VK_DOWN)) {
        // Alt with Up or Down is meant for the drop-down, not the grid. 0x20000000 is the bit of a
        // key message that says Alt is held, and the drop-down's Dispatch checks it so as not to
        // step a row.
        if (DropDown && DropDown->HandleAllocated())
            SendMessageW(DropDown->Handle(), WM_KEYDOWN, Key, 0x20000000);
        return;
    }
    if (Key == VK_RETURN) {
        // Enter chooses the row; the grid does not move on with it.
        Key = 0;
        TAdvStringGrid::HandleKeyDown(Key, Shift);
        DoSelect();
        return;
    }
    TAdvStringGrid::HandleKeyDown(Key, Shift);
}

void TAdvColGrid::MouseDown(TMouseButton Button, TShiftState Shift, int X, int Y)
{
    ConfirmSelection = true;
    // Remembers the row from before the press, since the base class may move it.
    OldRow = GetRow();
    TAdvStringGrid::MouseDown(Button, Shift, X, Y);
    // Read after the base class has seen the press, because only then does the grid state tell
    // whether a sizing or moving drag began.
    DragPress = GridState() == gsRowSizing || GridState() == gsColSizing || GridState() == gsRowMoving ||
                GridState() == gsColMoving;
}

void TAdvColGrid::HandleMouseUp(TMouseButton Button, TShiftState Shift, int X, int Y)
{
    TAdvStringGrid::HandleMouseUp(Button, Shift, X, Y);
    // The flag is read and cleared in one step before any return, so it cannot affect the next
    // click.
    const bool dragged = std::exchange(DragPress, false);
    if (Button != mbLeft || dragged)
        return;
    // With -1 preset, a release that meets no cell fails the checks below and selects nothing.
    int col = -1, row = -1;
    MouseToCell(X, Y, col, row);
    // A node's first cell opens or closes the node; it chooses nothing.
    if (row >= GetFixedRows() && row < GetRowCount() && col >= 0 && !HasCheckBox(col, row) &&
        !(col == 0 && IsNode(row)))
        DoSelect();
}

bool TAdvColGrid::HandleWheelDown(TShiftState Shift, POINT MousePos)
{
    return WheelStep([&] { return TAdvStringGrid::HandleWheelDown(Shift, MousePos); });
}

bool TAdvColGrid::HandleWheelUp(TShiftState Shift, POINT MousePos)
{
    return WheelStep([&] { return TAdvStringGrid::HandleWheelUp(Shift, MousePos); });
}

void TAdvColGrid::Dispatch(TMessage& Message)
{
    switch (Message.Msg) {
    case WM_KEYDOWN:
        // The grid asks for Tab in WM_GETDLGCODE, so the key arrives here and is dropped instead
        // of moving on through the cells.
        if (Message.WParam == VK_TAB)
            return;
        break;
    case WM_CHAR:
        // HandleKeyDown has already dealt with Enter; its character message is marked as handled
        // and goes no further.
        if (Message.WParam == VK_RETURN) {
            Message.Result = 1;
            return;
        }
        break;
    case WM_GETDLGCODE:
        Message.Result = DLGC_WANTARROWS | DLGC_WANTTAB;
        return;
    default:
        break;
    }
    TAdvStringGrid::Dispatch(Message);
}

// ---------------------------------------------------------------------------
// Construction.

TCustomAdvGridDropDown::TCustomAdvGridDropDown(TComponent* AOwner)
    : TAdvCustomDropDown(AOwner),
      Items(New<TDropDownItems>(this)),
      Columns(New<TDropDownColumns>(this)),
      LookupList(New<TStringList>()),
      Bands(New<TBands>()),
      Navigation(New<TNavigation>()),
      MouseActions(New<TMouseActions>(this))
{
}

void TCustomAdvGridDropDown::AfterConstruction()
{
    TAdvCustomDropDown::AfterConstruction();
    // Dropped in the designer, not read from a stream.
    TComponent* owner = GetOwner();
    // A control created while its owner is reading or loading comes from a stream and brings its
    // own columns, so it must not get the starting ones.
    const bool streamed =
        owner && (owner->ComponentState().Contains(csReading) || owner->ComponentState().Contains(csLoading));
    const bool designing = ComponentState().Contains(csDesigning) && !streamed;
    // This destroys the collection the constructor made, so no pointer to the earlier Items may be
    // kept beyond this point.
    Items.reset(CreateItems(this));
    SetDropDownColor(clWhite);
    SetDropDownHeight(200);
    SetAutoSelect(true);
    HeaderColorTo = 0x808080;
    HeaderColor = clWhite;
    HeaderHeight = 25;
    LineColor = clSilver;
    SetSelectionColorStyle(scOffice2007);
    // The search footer exists only from here on; the constructor does not create it, and
    // BeforeDropDown copies from it.
    SearchFooter.reset(New<TSearchFooter>(this, designing));
    Navigation->SetHomeEndKey(heFirstLastRow);
    // A control newly placed in the designer starts with three columns.
    if (designing) {
        Columns->Clear();
        for (int i = 0; i < 3; ++i)
            Columns->Add();
    }
}

TDropDownItems* TCustomAdvGridDropDown::CreateItems(TPersistent* AOwner)
{
    return New<TDropDownItems>(AOwner);
}

Cardinal TCustomAdvGridDropDown::GetVersionNr() const
{
    // Packs four numbers into the bytes of one value, highest first: 6, 0, 2, 1 gives 0x06000201.
    return (6u << 24) | (0u << 16) | (2u << 8) | 1u;
}

void TCustomAdvGridDropDown::Loaded()
{
    TAdvCustomDropDown::Loaded();
    // The items are complete only after loading, so the completion list is built now.
    BuildLookupList();
    if (Grid)
        Grid->LoadItems();
}

// Clears the pointers to components that are being destroyed. The other methods test Grid for null
// and rely on this.
void TCustomAdvGridDropDown::Notification(TComponent* AComponent, TOperation Operation)
{
    TAdvCustomDropDown::Notification(AComponent, Operation);
    if (Operation != opRemove)
        return;
    if (AComponent == GridImages)
        GridImages = nullptr;
    if (AComponent == Grid)
        Grid = nullptr;
}

void TCustomAdvGridDropDown::SetGridImages(TCustomImageList* Value)
{
    // The notification of the old list is taken back before the pointer is replaced, since the old
    // list cannot be reached through it afterwards.
    if (GridImages)
        GridImages->RemoveFreeNotification(this);
    GridImages = Value;
    if (Value)
        Value->FreeNotification(this);
    if (Grid)
        Grid->SetGridImages(Value);
}

void TCustomAdvGridDropDown::SetStyle(TDropDownStyle Value)
{
    Style = Value;
    // Only the dsDropDown style lets the user type in the edit.
    SetEditorEnabled(Value == AdvCustomGridDropDown::dsDropDown);
}

void TCustomAdvGridDropDown::CreateDropDownForm()
{
    TAdvCustomDropDown::CreateDropDownForm();
    // The grid is created once and kept; the settings below are applied again at each call.
    if (!Grid) {
        Grid = New<TAdvColGrid>(this);
        Grid->SetParent(FDropDownForm);
    }
    Grid->SetDropDown(this);
    Grid->SetLeft(0);
    Grid->SetTop(0);
    Grid->SetHeight(180);
    Grid->SetColor(FDropDownColor);
    Grid->SetDoubleBuffered(true);
    Grid->GetNavigation()->SetHomeEndKey(heFirstLastRow);
    Grid->GetMouseActions()->SetNoAutoRangeScroll(true);
    SetControl(Grid);
}

// ---------------------------------------------------------------------------
// Styles: those of the multi-column drop-down.

void TCustomAdvGridDropDown::SetSelectionColorStyle(TSelectionColorStyle Value)
{
    // The style decides both line colours, which LoadFromDropDown hands to the grid at the next
    // opening.
    AdvMultiColumnDropDown::SelectionStyleLineColors(Value, LineColor, FixedLineColor);
    TAdvCustomDropDown::SetSelectionColorStyle(Value);
}

void STDMETHODCALLTYPE TCustomAdvGridDropDown::SetComponentStyle(TPackStyle AStyle)
{
    TAdvCustomDropDown::SetComponentStyle(AStyle);
    // A style without an entry in the table changes nothing beyond what the base class does.
    if (const auto* row = AdvMultiColumnDropDown::FindColumnDropDownStyle(AStyle))
        AdvMultiColumnDropDown::ApplyColumnDropDownStyle(*this, *row);
}

// ---------------------------------------------------------------------------
// Entries.

int TCustomAdvGridDropDown::GetItemCount() const
{
    // In grid mode the entries are the rows below the fixed ones, as they stand in the grid now,
    // so a narrowed grid counts fewer. Before the grid exists there are none.
    if (UseItems)
        return Items->Count();
    return Grid ? Grid->GetRowCount() - Grid->GetFixedRows() : 0;
}

int TCustomAdvGridDropDown::RowToItem(int Row) const
{
    // The index comes from the mark on the row and not from its position. The header row yields
    // -1.
    if (Grid && Row >= 0 && Row < Grid->GetRowCount())
        return static_cast<int>(Grid->GetCellObject(0, Row));
    return Row;
}

int TCustomAdvGridDropDown::ItemToRow(int Index) const
{
    if (!Grid || Index < 0)
        return ItemIndex;
    // The row has to be searched for, because sorting and filtering move it: if item 4 has been
    // sorted to the top, it is found in row 1 and not in row 5.
    for (int r = Grid->GetFixedRows(); r < Grid->GetRowCount(); ++r)
        if (Grid->GetCellObject(0, r) == Index)
            return r;
    return ItemIndex;
}

int TCustomAdvGridDropDown::RowOfItem(int Index) const
{
    // Without a grid one header row is assumed, so item 3 is expected in row 4.
    const int fixed = Grid ? Grid->GetFixedRows() : 1;
    if (Grid)
        for (int r = fixed; r < Grid->GetRowCount(); ++r)
            if (Grid->GetCellObject(0, r) == Index)
                return r;
    // Not loaded yet: where the next loading puts it.
    return Index + fixed;
}

// ARow counts from the top of the grid with the header included. Without a grid, or for a row
// outside it, the result is empty.
String TCustomAdvGridDropDown::GridCell(int ACol, int ARow) const
{
    if (!Grid || ACol < 0 || ARow < 0 || ARow >= Grid->GetRowCount())
        return String();
    return Grid->GetCellText(ACol, ARow);
}

void TCustomAdvGridDropDown::BuildLookupList()
{
    // The list is a copy of the texts as they are now; items changed later do not appear in it
    // until it is built again.
    AdvMultiColumnDropDown::FillLookupList(LookupList.get(), Items.get(), LookupColumn);
}

void TCustomAdvGridDropDown::SetItemIndex(int Value)
{
    if (UseItems) {
        // An index past the items is ignored, while a negative one is accepted and empties the
        // text.
        if (Value >= Items->Count())
            return;
        ItemIndex = Value;
        // The text is written even if the index is unchanged, which CloseDropDown and KeyUp use to
        // bring it back in line with the item.
        SetText(Value < 0 || LookupColumn < 0 ? String() : Items->GetItem(Value)->CellText(LookupColumn));
        return;
    }
    if (!Grid) {
        // With no rows to read, only the index is remembered and the text stays.
        ItemIndex = Value;
        return;
    }
    if (Value == ItemIndex || Value >= Grid->GetRowCount())
        return;
    ItemIndex = Value;
    // Value counts data rows: with one fixed row, Value 2 reads grid row 3.
    SetText(Value < 0 ? String() : GridCell(LookupColumn, Value + Grid->GetFixedRows()));
}

// Finds the first entry whose lookup text begins with Prefix. Row then means an item index in
// items mode but a grid row, header included, in grid mode, so callers must convert it
// accordingly. On failure Text is empty and Row is -1.
bool TCustomAdvGridDropDown::FindPrefixMatch(const String& Prefix, String& Text, int& Row) const
{
    Text.clear();
    Row = -1;
    const String key = CaseCompareKey(Prefix, CaseSensitive);
    // An empty prefix would match every entry, so it counts as no match.
    if (key.empty() || LookupColumn < 0)
        return false;
    auto matches = [&](const String& S) {
        // Both sides go through the same key function and only the first key.size() characters are
        // compared; a shorter text cannot match.
        return S.size() >= key.size() && CaseCompareKey(S, CaseSensitive).compare(0, key.size(), key) == 0;
    };
    if (UseItems) {
        for (int i = 0; i < Items->Count(); ++i) {
            const String lookup = Items->GetItem(i)->CellText(LookupColumn);
            if (matches(lookup)) {
                Text = lookup;
                Row = i;
                return true;
            }
        }
        return false;
    }
    if (!Grid)
        return false;
    for (int r = Grid->GetFixedRows(); r < Grid->GetRowCount(); ++r) {
        const String lookup = GridCell(LookupColumn, r);
        if (matches(lookup)) {
            Text = lookup;
            Row = r;
            return true;
        }
    }
    return false;
}

// Selects the text from position From to its end, so the next typed character replaces it.
// Positions in the edit include the prefix: with a prefix of 2, From 3 and a text of 10 characters
// the selection runs from 5 to 12.
void TCustomAdvGridDropDown::SelectFrom(int From)
{
    if (!HandleAllocated())
        return;
    const int prefix = static_cast<int>(GetPrefix().size());
    SendMessageW(Handle(), EM_SETSEL, prefix + From, prefix + static_cast<int>(GetText().size()));
}

// Adds one character to LookupEntry and searches for the result. It returns -1 for no match; when
// narrowing, the first data row; otherwise what FindPrefixMatch found, an item index in items mode
// and a grid row in grid mode. ControlKeyPress depends on this difference.
int TCustomAdvGridDropDown::IncrementalLookup(wchar_t Key)
{
    if (LookupMethod == AdvCustomGridDropDown::lmNone)
        return -1;
    if (Key == VK_BACK) {
        const int prefix = static_cast<int>(GetPrefix().size());
        // The caret position is reduced by the length of the prefix, because the text passed along
        // does not contain it.
        const String text = AdvMultiColumnDropDown::TextAfterBackspace(
            LookupEntry, GetText(), std::max(GetSelStart() - prefix, 0), GetSelLength());
        SetText(text);
        SelectFrom(static_cast<int>(text.size()));
        // Erasing widens a narrowed grid again: an empty narrow-down brings
        // every row back, then the shorter text, if any, narrows afresh.
        if (LookupMethod == AdvCustomGridDropDown::lmNarrowDown && Grid) {
            const String search = Trimmed(LookupEntry);
            Grid->NarrowDown(String(), LookupColumn);
            Grid->RemoveAllFilters();
            if (!search.empty())
                Grid->NarrowDown(search, LookupColumn);
            return Grid->GetFixedRows();
        }
        return -1;
    }
    // A Tab character does not become part of the search.
    if (Key != VK_TAB)
        LookupEntry += Key;
    // Only the search text is trimmed. LookupEntry keeps its blanks, so a blank typed between two
    // words is still there when the second word follows.
    const String search = Trimmed(LookupEntry);
    const bool dropDown = Style == AdvCustomGridDropDown::dsDropDown;
    if (LookupMethod == AdvCustomGridDropDown::lmNarrowDown) {
        if (!Grid)
            return -1;
        // A search of blanks only shows all rows again.
        if (search.empty()) {
            Grid->RemoveAllFilters();
        } else {
            Grid->SetFixedRowAlways(true);
            Grid->NarrowDown(search, LookupColumn);
            // In the editable style the first remaining row completes the text: after "be" and a
            // first row "Berlin", the text is "Berlin" with "rlin" selected.
            if (dropDown && Grid->GetRowCount() > Grid->GetFixedRows()) {
                SetText(GridCell(LookupColumn, Grid->GetFixedRows()));
                SelectFrom(static_cast<int>(LookupEntry.size()));
            }
        }
        return Grid->GetFixedRows();
    }
    String found;
    int index = -1;
    if (FindPrefixMatch(search, found, index)) {
        // In grid mode the match is a grid row and has to lose the fixed rows to become a data-row
        // number.
        ItemIndex = UseItems || !Grid ? index : index - Grid->GetFixedRows();
        // A grid row, also in items mode, where the index names an item.
        SelectedRow = UseItems ? RowOfItem(index) : index;
        SetText(found);
        if (dropDown)
            SelectFrom(static_cast<int>(LookupEntry.size()));
        return index;
    }
    // In an editable box a text that matches nothing may stand, so the search text is kept as
    // typed.
    if (dropDown)
        return -1;
    const String single(1, Key);
    // In a pure list the key begins a new search: after "be", an "x" that makes no match for "bex"
    // is tried alone, and LookupEntry becomes "x" if that succeeds.
    if (FindPrefixMatch(single, found, index)) {
        ItemIndex = UseItems || !Grid ? index : index - Grid->GetFixedRows();
        SetText(found);
        LookupEntry = single;
        return index;
    }
    // Even the single key matches nothing, so the next key starts from an empty search.
    LookupEntry.clear();
    return -1;
}

// ---------------------------------------------------------------------------
// Row steps of the closed edit.

void TCustomAdvGridDropDown::MoveGridRow(int Row)
{
    if (!Grid || Row < Grid->GetFixedRows() || Row >= Grid->GetRowCount())
        return;
    Grid->SetRow(Row);
    // Read back from the grid, so that SelectedRow holds the row the grid really took.
    SelectedRow = Grid->GetRow();
}

void TCustomAdvGridDropDown::SelectFirst()
{
    if (GetItemCount() == 0)
        return;
    SetItemIndex(0);
    // Each of the Select methods moves the open or hidden grid along with ItemIndex, so the
    // popup's current row follows steps made in the closed edit.
    if (Grid)
        MoveGridRow(Grid->GetFixedRows());
}

void TCustomAdvGridDropDown::SelectLast()
{
    if (GetItemCount() == 0)
        return;
    SetItemIndex(GetItemCount() - 1);
    if (Grid)
        MoveGridRow(Grid->GetRowCount() - 1);
}

void TCustomAdvGridDropDown::SelectNext()
{
    if (GetItemCount() == 0)
        return;
    // With nothing selected the first step goes to the first entry and does not skip it.
    if (ItemIndex < 0) {
        SetItemIndex(0);
        if (Grid)
            MoveGridRow(Grid->GetFixedRows());
    } else if (ItemIndex + 1 < GetItemCount()) {
        SetItemIndex(ItemIndex + 1);
        // The grid moves relative to its own current row, and MoveGridRow refuses a step past the
        // end.
        if (Grid)
            MoveGridRow(Grid->GetRow() + 1);
    }
}

void TCustomAdvGridDropDown::SelectPrevious()
{
    if (GetItemCount() == 0)
        return;
    // With nothing selected a step back also lands on the first entry.
    if (ItemIndex < 0) {
        SetItemIndex(0);
        if (Grid)
            MoveGridRow(Grid->GetFixedRows());
    } else if (ItemIndex > 0) {
        SetItemIndex(ItemIndex - 1);
        if (Grid)
            MoveGridRow(Grid->GetRow() - 1);
    }
}

void TCustomAdvGridDropDown::SelectNextPage()
{
    const int n = GetItemCount();
    if (n == 0)
        return;
    if (ItemIndex < 0) {
        SetItemIndex(0);
        if (Grid)
            MoveGridRow(Grid->GetFixedRows());
    } else if (ItemIndex + 10 < n) {
        SetItemIndex(ItemIndex + 10);
        // The grid's row may be nearer to the end than ItemIndex, so it is limited by itself.
        if (Grid)
            MoveGridRow(std::min(Grid->GetRow() + 10, Grid->GetRowCount() - 1));
    } else {
        SetItemIndex(n - 1);
        if (Grid)
            MoveGridRow(Grid->GetRowCount() - 1);
    }
}

void TCustomAdvGridDropDown::SelectPreviousPage()
{
    if (GetItemCount() == 0)
        return;
    // Fewer than ten entries remain above, so the step ends at the first: 24 goes to 14, 4 and
    // then 0.
    if (ItemIndex < 0 || ItemIndex - 10 < 0) {
        SetItemIndex(0);
        if (Grid)
            MoveGridRow(Grid->GetFixedRows());
    } else {
        SetItemIndex(ItemIndex - 10);
        if (Grid)
            MoveGridRow(std::max(Grid->GetRow() - 10, Grid->GetFixedRows()));
    }
}

void TCustomAdvGridDropDown::StepKeys(Word Key, TShiftState Shift)
{
    if (!IsNavigationKey(Key))
        return;
    // Moving by key ends the typed search; the next character starts a new one.
    LookupEntry.clear();
    // Home and End choose entries only in the pure list without Shift; in the editable style they
    // are left to the caret.
    const bool list = Style == AdvCustomGridDropDown::dsDropDownList && !Shift.Contains(ssShift);
    switch (Key) {
    case VK_PRIOR: SelectPreviousPage(); break;
    case VK_NEXT: SelectNextPage(); break;
    case VK_UP: SelectPrevious(); break;
    case VK_DOWN: SelectNext(); break;
    case VK_HOME:
        if (list)
            SelectFirst();
        break;
    case VK_END:
        if (list)
            SelectLast();
        break;
    default: break;
    }
}

void TCustomAdvGridDropDown::WheelDown()
{
    TAdvCustomDropDown::WheelDown();
    // A wheel step counts as one entry, with the same limits as the arrow keys.
    SelectNext();
}

void TCustomAdvGridDropDown::WheelUp()
{
    TAdvCustomDropDown::WheelUp();
    SelectPrevious();
}

// ---------------------------------------------------------------------------
// Typing in the edit.

void TCustomAdvGridDropDown::Change()
{
    // A text this completion writes reports a change of its own; that one
    // is only passed on.
    if (completing_) {
        TAdvCustomDropDown::Change();
        return;
    }
    // A completion that KeyUp has not yet taken over is void once the text changes again.
    ItemChange = false;
    TAdvCustomDropDown::Change();
    // KeyDown switches completion off for Backspace, Delete and Escape; otherwise the character
    // just erased would be put back at once.
    if (ComponentState().Contains(csDesigning) || !CompletionEnabled || !HandleAllocated())
        return;
    const String text = GetText();
    SetModifiedFlag(!text.empty());
    // The caret is counted without the edit's prefix and kept within the text, so that the
    // substring below is valid.
    const int caret =
        std::clamp(GetSelStart() - static_cast<int>(GetPrefix().size()), 0, static_cast<int>(text.size()));
    // Only the part before the caret counts as typed.
    const String typed = text.substr(0, static_cast<size_t>(caret));
    const String prefix = CaseCompareKey(typed, MatchCase);
    // SetText below raises this method again; the flag turns that call into a plain notification.
    // The scope guard clears it on each way out, also when a handler raises.
    completing_ = true;
    TScopeExit done([this] { completing_ = false; });
    if (LookupList->Count() > 0 && !prefix.empty()) {
        for (int i = 0; i < LookupList->Count(); ++i) {
            const String entry = LookupList->Get(i);
            // The first entry that begins with the typed text wins.
            if (entry.size() < prefix.size() || CaseCompareKey(entry, MatchCase).compare(0, prefix.size(), prefix) != 0)
                continue;
            const int previous = ItemIndex;
            // The list may be older than Items: only a real item is taken.
            if (i < Items->Count()) {
                ItemIndex = i;
                CompletedItem = i;
                // Tells KeyUp to select CompletedItem properly once the key is released.
                ItemChange = true;
            }
            CompletedPrefixLength = static_cast<int>(prefix.size());
            // The typed characters stay as they are and only the missing tail is added: "be" with
            // the entry "Berlin" gives "berlin" for now, with "rlin" selected.
            SetText(typed + entry.substr(prefix.size()));
            SelectFrom(static_cast<int>(prefix.size()));
            // Raised only if the completion has led to another item.
            if (ItemIndex != previous && OnChange)
                OnChange(this);
            return;
        }
    }
    // With no match the text is cut back to the part before the caret, and the empty selection
    // puts the caret at its end.
    if (!typed.empty()) {
        if (typed != text)
            SetText(typed);
        SelectFrom(caret);
    }
}

void TCustomAdvGridDropDown::KeyDown(Word& Key, TShiftState Shift)
{
    // Enter while a grid cell is being edited ends the cell editor, takes that row as the choice
    // and uses up the key.
    if (Grid && Grid->GetEditorMode() && Key == VK_RETURN && !Shift.Contains(ssShift)) {
        Grid->HideInplaceEdit();
        const int row = Grid->GetRow();
        SetText(GridCell(LookupColumn, row));
        ItemIndex = row - Grid->GetFixedRows();
        Key = 0;
        return;
    }
    // With no lookup column or no entries there is nothing to complete or select, so only the base
    // class sees the key.
    if (LookupColumn < 0 || GetItemCount() == 0) {
        TAdvCustomDropDown::KeyDown(Key, Shift);
        return;
    }
    switch (Key) {
    case VK_BACK:
    case VK_ESCAPE:
    case VK_DELETE:
        // Deleting must not complete again.
        CompletionEnabled = false;
        break;
    case VK_RETURN: {
        const int i = LookupList->IndexOf(GetText());
        // The list can be older than Items, so an index found in it is checked against the items
        // before it is used.
        if (i >= 0 && i < Items->Count()) {
            SetText(LookupList->Get(i));
            SetItemIndex(i);
            Change();
        }
        if (ReturnIsTab) {
            // The Tab is posted, not sent, so it is handled after the current key; Enter itself is
            // cancelled.
            PostMessageW(Handle(), WM_KEYDOWN, VK_TAB, 0);
            Key = 0;
        }
        break;
    }
    default:
        // Any other key allows completion again after a deletion has turned it off.
        CompletionEnabled = true;
        break;
    }
    // The codes from VK_PRIOR to VK_DOWN are consecutive and cover paging, End, Home and the four
    // arrows, each of which ends the typed search.
    if (Key == VK_ESCAPE || (Key >= VK_PRIOR && Key <= VK_DOWN))
        LookupEntry.clear();
    // Remembered beforehand, because the base class gets Key by reference and may change it.
    const bool escape = Key == VK_ESCAPE;
    TAdvCustomDropDown::KeyDown(Key, Shift);
    if (escape) {
        // The index is made to follow the text the base class leaves after Escape; a text that is
        // not in the list gives -1.
        const int i = LookupList->IndexOf(GetText());
        SetItemIndex(i < Items->Count() ? i : -1);
    }
}

void TCustomAdvGridDropDown::KeyPress(wchar_t& Key)
{
    // KeyDown has already turned this Enter into a Tab, so its character must not be handled as
    // well.
    if (Key == VK_RETURN && ReturnIsTab) {
        Key = 0;
        return;
    }
    TAdvCustomDropDown::KeyPress(Key);
}

void TCustomAdvGridDropDown::KeyUp(Word& Key, TShiftState Shift)
{
    if (!(Key == VK_RETURN && ReturnIsTab))
        TAdvCustomDropDown::KeyUp(Key, Shift);
    if (Grid && Grid->GetOptions().Contains(goEditing) && Grid->GetEditorMode() && Key == VK_RETURN &&
        !Shift.Contains(ssShift)) {
        // Enter in the lookup column's cell completes the choice and closes the popup; in another
        // column it only ends the cell editor.
        if (Grid->GetCol() == LookupColumn)
            HideDropDown(false);
        else
            Grid->HideInplaceEdit();
    }
    if (ItemChange) {
        // Selecting the completed item writes its whole text again, which loses the selection, so
        // the completed tail is selected anew afterwards.
        SetItemIndex(CompletedItem);
        SelectFrom(CompletedPrefixLength);
        ItemChange = false;
    }
}

void TCustomAdvGridDropDown::Dispatch(TMessage& Message)
{
    switch (Message.Msg) {
    case WM_KEYDOWN: {
        // Set before the base class sees the key: if that closes the popup, CloseDropDown must
        // already know that the row is confirmed.
        if (Message.WParam == VK_RETURN && Grid)
            Grid->SetConfirmSelection(true);
        TAdvCustomDropDown::Dispatch(Message);
        // Key presses with Alt do not step through the entries. The message bit is tested too,
        // since the popup grid sends its Alt keys with that bit set.
        if (GetKeyState(VK_MENU) < 0 || (Message.LParam & 0x20000000) || !GetEnabled())
            return;
        TShiftState shift;
        if (GetKeyState(VK_SHIFT) < 0)
            shift << ssShift;
        // The steps run after the base class has handled the key.
        StepKeys(static_cast<Word>(Message.WParam), shift);
        return;
    }
    case WM_CHAR: {
        // Copied first, as the base class may change the message while handling it.
        const wchar_t key = static_cast<wchar_t>(Message.WParam);
        TAdvCustomDropDown::Dispatch(Message);
        if (key == VK_RETURN || key == VK_ESCAPE)
            return;
        // The character is already in the edit at this point, so a completed text written by the
        // lookup is not followed by the key itself.
        IncrementalLookup(key);
        if (AutoShowDropDown && !GetDroppedDown())
            ShowDropDown();
        return;
    }
    case WM_SETFOCUS:
        TAdvCustomDropDown::Dispatch(Message);
        // Entering the edit starts a new search over every row.
        if (LookupMethod == AdvCustomGridDropDown::lmNarrowDown && Grid && !Grid->GetFilterActive())
            Grid->RemoveAllFilters();
        LookupEntry.clear();
        return;
    default:
        TAdvCustomDropDown::Dispatch(Message);
    }
}

// ---------------------------------------------------------------------------
// The open grid.

void TCustomAdvGridDropDown::GridSelectCell(TObject*, int ACol, int ARow, bool&)
{
    // GridSelect reads this flag later: a click on a node must neither choose a row nor close the
    // popup.
    NodeCell = false;
    if (!Grid)
        return;
    if (ACol == 0 && Grid->IsNode(ARow)) {
        NodeCell = true;
        return;
    }
    // CloseDropDown takes its final choice from here, so the grid row is kept even in items mode.
    SelectedRow = ARow;
    if (UseItems) {
        SetItemIndex(RowToItem(ARow));
    } else {
        // In grid mode text and index are set directly from the row, with the fixed rows taken off
        // the index.
        SetText(GridCell(LookupColumn, ARow));
        ItemIndex = ARow - Grid->GetFixedRows();
    }
}

void TCustomAdvGridDropDown::GridSelect(TObject*)
{
    if (!Grid || NodeCell)
        return;
    // Without a key or mouse press in the grid the row does not count as chosen and the index
    // stays.
    if (Grid->GetConfirmSelection()) {
        // Data rows start below every fixed row, in this as in the other
        // places that turn a grid row into ItemIndex.
        if (UseItems)
            SetItemIndex(RowToItem(Grid->GetRow()));
        else
            SetItemIndex(Grid->GetRow() - Grid->GetFixedRows());
    }
    // An editable grid stays open, since a click there may begin an edit.
    if (!GridEditable)
        CloseDropDown(false);
    if (OnSelect)
        OnSelect(this);
}

void TCustomAdvGridDropDown::GridSortStart(TObject*, int, bool&)
{
    // Remembers the entry before the rows change places.
    SortItem = ItemIndex;
}

void TCustomAdvGridDropDown::GridSortDone(TObject*, int)
{
    // In items mode this finds the row the remembered item has moved to, so the same item stays
    // current after sorting. A result outside the data rows is ignored.
    const int row = ItemToRow(SortItem);
    if (Grid && row >= Grid->GetFixedRows() && row < Grid->GetRowCount())
        Grid->SetRow(row);
}

void TCustomAdvGridDropDown::ControlKeyDown(Word& Key, TShiftState Shift)
{
    // Plain navigation keys belong to the grid and do not reach the base class; with Alt they do.
    // The user's handler gets the key either way.
    if (!IsNavigationKey(Key) || Shift.Contains(ssAlt))
        TAdvCustomDropDown::ControlKeyDown(Key, Shift);
    if (OnGridKeyDown)
        OnGridKeyDown(this, Key, Shift);
}

void TCustomAdvGridDropDown::ControlKeyUp(Word& Key, TShiftState Shift)
{
    // Moving in the grid by key also ends the typed search.
    if (IsNavigationKey(Key) && !Shift.Contains(ssAlt))
        LookupEntry.clear();
    else
        TAdvCustomDropDown::ControlKeyUp(Key, Shift);
    if (OnGridKeyUp)
        OnGridKeyUp(this, Key, Shift);
}

void TCustomAdvGridDropDown::ControlKeyPress(wchar_t& Key)
{
    if (Grid) {
        // Enter and Escape are not search text, and in an editable grid characters belong to the
        // cell.
        if (Key == VK_RETURN || Key == VK_ESCAPE || Grid->GetOptions().Contains(goEditing)) {
            LookupEntry.clear();
        } else {
            int row = IncrementalLookup(Key);
            // The plain lookup answers with an item index in items mode; the grid needs the row
            // that item occupies after sorting. Narrowing already returns a row.
            if (UseItems && LookupMethod == AdvCustomGridDropDown::lmLookup && row >= 0)
                row = ItemToRow(row);
            // Nothing was found, or no data row is left, so the next character starts a new
            // search.
            if (row < Grid->GetFixedRows() || row >= Grid->GetRowCount()) {
                LookupEntry.clear();
            } else {
                // Scrolling is only needed when the rows do not all fit.
                if (Grid->GetVisibleRowCount() + Grid->GetFixedRows() < Grid->GetRowCount())
                    Grid->SetTopRow(row);
                Grid->SetRow(row);
                Grid->SetCol(0);
                Grid->RepaintRow(row);
            }
        }
    }
    if (OnGridKeyPress)
        OnGridKeyPress(this, Key);
}

// ---------------------------------------------------------------------------
// Opening and closing.

void TCustomAdvGridDropDown::BeforeDropDown()
{
    // Deactivation must not count as cancelling for this popup.
    if (FDropDownForm)
        FDropDownForm->SetCancelOnDeActivate(false);
    if (!Grid) {
        TAdvCustomDropDown::BeforeDropDown();
        // OldItemIndex is what CloseDropDown restores on cancel.
        OldItemIndex = ItemIndex;
        return;
    }
    Grid->LoadFromDropDown(this);
    Grid->SetColor(FDropDownColor);
    TSortSettings* sort = Grid->GetSortSettings();
    // The sort marks are first switched off and then on again as Sorting asks, so a setting from
    // an earlier opening does not remain.
    sort->SetShow(false);
    sort->SetIndexShow(false);
    if (Sorting != AdvCustomGridDropDown::gsNone)
        sort->SetShow(true);
    if (Sorting == AdvCustomGridDropDown::gsMultiColumn)
        sort->SetIndexShow(true);
    BalloonInit = false;
    Grid->SetGridImages(GetImages());
    Grid->OnStartBlockFocus = [this](TObject* s) { GridStartBlockFocus(s); };
    Grid->OnEndBlockFocus = [this](TObject* s) { GridEndBlockFocus(s); };
    // Disconnected while the grid is being set up, so that a row change caused by this does not
    // choose an entry. It is connected again below.
    Grid->OnSelectCell = nullptr;
    Grid->OnSelect = [this](TObject* s) { GridSelect(s); };
    WireGridEvents();
    // The drop-down's own settings objects are the source; the grid's copies are overwritten at
    // each opening.
    Grid->GetSearchFooter()->Assign(SearchFooter.get());
    Grid->GetMouseActions()->Assign(MouseActions.get());
    Grid->GetNavigation()->Assign(Navigation.get());
    Grid->GetBands()->Assign(Bands.get());
    TGridOptions options = Grid->GetOptions();
    options << goThumbTracking;
    if (RowSelect)
        options << goRowSelect;
    else
        options >> goRowSelect;
    if (GridEditable)
        options << goEditing;
    else
        options >> goEditing;
    Grid->SetOptions(options);
    Grid->SetGridImages(GridImages);
    Grid->OnCanSort = [this](TObject* s, int c, bool& d) { GridSortStart(s, c, d); };
    Grid->OnClickSort = [this](TObject* s, int c) { GridSortDone(s, c); };
    Grid->OnSelectCell = [this](TObject* s, int c, int r, bool& can) { GridSelectCell(s, c, r, can); };
    Grid->SetComponentStyle(GetComponentStyle());
    // Sorted before the chosen entry's row is looked up: sorting moves the
    // rows, not the current row.
    const auto sortRows = [&] {
        // Sorts only if a sort column is set and sorting is on display.
        if (sort->GetColumn() >= 0 && sort->GetShow())
            Grid->QSort();
    };
    if (UseItems) {
        // The handler may still fill Items.
        TAdvCustomDropDown::BeforeDropDown();
        // Row count and fixed row are set anew because the handler may have changed the number of
        // items, and LoadItems expects one header row.
        Grid->SetRowCount(Items->Count() + 1);
        Grid->SetFixedRows(1);
        Grid->LoadItems();
        sortRows();
        const int row = ItemToRow(ItemIndex);
        // With nothing selected the looked-up row can lie outside the data rows; the grid then
        // keeps its current row.
        if (row >= Grid->GetFixedRows() && row < Grid->GetRowCount())
            Grid->SetRow(row);
    } else {
        sortRows();
        String found;
        int row = -1;
        // In grid mode the row is found by the edit's text. An empty or unknown text leads to the
        // first data row.
        if (FindPrefixMatch(GetText(), found, row))
            Grid->SetRow(row);
        else if (Grid->GetRowCount() > Grid->GetFixedRows())
            Grid->SetRow(Grid->GetFixedRows());
    }
    // Taken once the rows are in place, so cancelling returns to the entry that was current when
    // the popup opened.
    OldItemIndex = ItemIndex;
    // In items mode this call has already been made above, before loading; here it makes up the
    // one call for grid mode.
    if (!UseItems)
        TAdvCustomDropDown::BeforeDropDown();
}

void TCustomAdvGridDropDown::PlaceControl()
{
    // The grid takes the place of another control; once it is the control, the base class does the
    // placing.
    if (Grid && FControl != Grid) {
        SetControl(Grid);
        return;
    }
    TAdvCustomDropDown::PlaceControl();
}

void TCustomAdvGridDropDown::AdjustDropDownSize()
{
    TAdvCustomDropDown::AdjustDropDownSize();
    // Runs after the base class, which has set the popup's size by then.
    FitPopupToGrid(FDropDownForm, Grid, FDropDownBorderWidth);
}

void TCustomAdvGridDropDown::AfterDropDown(int& Height)
{
    // A row height below 1 gives no rows to snap to.
    if (DropDownRowHeight < 1)
        return;
    int bars = 0;
    if (FDropDownHeader->GetVisible())
        bars += FDropDownHeader->GetHeight();
    if (FDropDownFooter->GetVisible())
        bars += FDropDownFooter->GetHeight();
    // Rounds the height down to whole rows. With no bars, a header of 25, rows of 20 and a height
    // of 200, (200 - 27) / 20 gives 8 rows, so the result is 27 + 160 + 4 = 191.
    Height = bars + HeaderHeight + 2 + ((Height - bars - HeaderHeight - 2) / DropDownRowHeight) * DropDownRowHeight + 4;
}

void TCustomAdvGridDropDown::OpenDropDown()
{
    TAdvCustomDropDown::OpenDropDown();
    if (!Grid)
        return;
    // The grid may have been given more columns than are described. Adding the missing ones gives
    // each grid column an entry to take its width, alignment and colour from.
    if (!UseItems)
        while (Columns->Count() < Grid->GetColCount())
            Columns->Add();
    if (FDropDownForm && FDropDownForm->GetVisible())
        SizeColumnsToDropDown();
    const int visible = Grid->GetVisibleRowCount();
    if (visible + Grid->GetFixedRows() < Grid->GetRowCount()) {
        const int row = Grid->GetRow();
        // Scrolls only if the current row is out of view, so a visible row keeps its place.
        if (row > Grid->GetTopRow() + visible || row < Grid->GetTopRow())
            Grid->SetTopRow(row);
        // The search footer takes room at the bottom: with 10 visible rows from row 1, a current
        // row of 10 exceeds 1 + 10 - 2, so the grid scrolls two rows on.
        if (Grid->GetSearchFooter()->GetVisible() && row > Grid->GetTopRow() + visible - 2)
            Grid->SetTopRow(Grid->GetTopRow() + 2);
    }
    // The selected row must never be the header: closing with a confirmed choice subtracts the
    // fixed rows and would give a negative index.
    if (SelectedRow < Grid->GetFixedRows())
        SelectedRow = Grid->GetFixedRows();
    Grid->SetTabStop(true);
    // The popup may have been closed again while it was opening, so the grid takes the focus only
    // if it is still down.
    if (FDroppedDown && Grid->CanFocus())
        Grid->SetFocus();
}

void TCustomAdvGridDropDown::CloseDropDown(bool Cancel)
{
    // With no visible popup or no grid there is no choice to settle, so the index stays untouched.
    if (!FDropDownForm || !FDropDownForm->GetVisible() || !Grid) {
        TAdvCustomDropDown::CloseDropDown(Cancel);
        return;
    }
    if (Cancel) {
        // Stepping through the open grid has already changed ItemIndex, so cancelling has to put
        // the old one back.
        SetItemIndex(OldItemIndex);
    } else if (Grid->GetConfirmSelection()) {
        // SelectedRow is a grid row; items mode translates it through the row's mark, grid mode
        // takes off the fixed rows. If nothing was confirmed, ItemIndex stays as it is.
        if (UseItems)
            SetItemIndex(RowToItem(SelectedRow));
        else
            SetItemIndex(SelectedRow - Grid->GetFixedRows());
    }
    OldItemIndex = ItemIndex;
    // Reset so that the next closing needs a key or click of its own to count as confirmed.
    Grid->SetConfirmSelection(false);
    TAdvCustomDropDown::CloseDropDown(Cancel);
}

void TCustomAdvGridDropDown::DropDownSizing()
{
    TAdvCustomDropDown::DropDownSizing();
    // The columns are fitted again at each size the popup takes while it is being dragged.
    SizeColumnsToDropDown();
}

void TCustomAdvGridDropDown::SizeColumnsToDropDown()
{
    SizeColumnsToPopup(FDropDownForm, Grid, Columns.get());
}

// ---------------------------------------------------------------------------
// The grid's events, passed on.

namespace {

// Calls a handler only if one is set. The arguments are forwarded, so a value the grid passes by
// reference reaches the handler as a reference and its change goes back to the grid; without a
// handler the value stays as the grid gave it.
template <class Event, class... Args>
void Relay(const Event& Handler, Args&&... A)
{
    if (Handler)
        Handler(std::forward<Args>(A)...);
}

} // namespace

template <class Handler>
void TCustomAdvGridDropDown::WithActivationBlocked(Handler&& handler)
{
    // A dialog the handler opens must not close the popup; afterwards the
    // popup closes on deactivation again, also when the handler raised.
    if (FDropDownForm)
        FDropDownForm->SetBlockActivate(true);
    TScopeExit unblock([this] {
        // The form is tested again at the end and not remembered from the start, since the handler
        // may have changed FDropDownForm in between.
        if (FDropDownForm)
            FDropDownForm->SetBlockActivate(false);
    });
    handler();
}

// Replaces the grid's handlers at each opening, so a handler assigned directly to one of these
// grid events is lost. Mind the argument order: some events pass the row first and others the
// column, and as both are int the compiler does not notice a swap.
void TCustomAdvGridDropDown::WireGridEvents()
{
    TAdvColGrid* g = Grid;
    g->OnButtonClick = [this](TObject* s, int c, int r) { RelayGridButtonClick(s, c, r); };
    g->OnCanSort = [this](TObject* s, int c, bool& d) { RelayGridCanSort(s, c, d); };
    g->OnClickSort = [this](TObject* s, int c) { RelayGridClickSort(s, c); };
    g->OnRowMoved = [this](TObject* s, int f, int t) { RelayGridRowMoved(s, f, t); };
    g->OnColumnMoved = [this](TObject* s, int f, int t) { RelayGridColumnMoved(s, f, t); };
    // Custom drawing costs every cell its call: connected only when wanted.
    if (OnGridCustomCellDraw)
        g->OnCustomCellDraw = [this](TObject* s, TCanvas* cv, int c, int r, TGridDrawState st, TRect rc, bool p) {
            RelayGridCustomCellDraw(s, cv, c, r, st, rc, p);
        };
    else
        g->OnCustomCellDraw = nullptr;
    // Decided at opening time: a handler assigned while the popup is open is not called until the
    // next opening.
    if (OnGridCustomCellBkgDraw)
        g->OnCustomCellBkgDraw = [this](TObject* s, TCanvas* cv, int c, int r, TGridDrawState st, TRect rc,
                                        bool p) { RelayGridCustomCellBkgDraw(s, cv, c, r, st, rc, p); };
    else
        g->OnCustomCellBkgDraw = nullptr;
    g->OnCellBalloon = [this](TObject* s, int c, int r, TBalloonIcon& i, String& t, String& ti) {
        RelayGridCellBalloon(s, c, r, i, t, ti);
    };
    g->OnGetAlignment = [this](TObject* s, int r, int c, TAlignment& h, TVAlignment& v) {
        RelayGridGetAlignment(s, r, c, h, v);
    };
    g->OnGetCellColor = [this](TObject* s, int r, int c, TGridDrawState st, TBrush* b, TFont* f) {
        RelayGridGetCellColor(s, r, c, st, b, f);
    };
    g->OnGetCellGradient = [this](TObject* s, int r, int c, TColor& a, TColor& b, TColor& m, TColor& mt,
                                  TCellGradientDirection& gd) { RelayGridGetCellGradient(s, r, c, a, b, m, mt, gd); };
    g->OnGetFloatFormat = [this](TObject* s, int c, int r, bool& f, String& ff) {
        RelayGridGetFloatFormat(s, c, r, f, ff);
    };
    g->OnGetEditorType = [this](TObject* s, int c, int r, TEditorType& e) { RelayGridGetEditorType(s, c, r, e); };
    g->OnCanEditCell = [this](TObject* s, int r, int c, bool& e) { RelayGridCanEditCell(s, r, c, e); };
    g->OnEllipsClick = [this](TObject* s, int c, int r, String& v) { RelayGridEllipsClick(s, c, r, v); };
    g->OnGetDisplText = [this](TObject* s, int c, int r, String& v) { RelayGridGetDiplText(s, c, r, v); };
    g->OnGetFormat = [this](TObject* s, int c, TSortStyle& st, String& p, String& x) {
        RelayGridGetFormat(s, c, st, p, x);
    };
    g->OnGridHint = [this](TObject* s, int r, int c, String& h) { RelayGridHint(s, r, c, h); };
    g->OnMouseMove = [this](TObject* s, TShiftState sh, int x, int y) { RelayGridMouseMove(s, sh, x, y); };
    g->OnMouseDown = [this](TObject* s, TMouseButton b, TShiftState sh, int x, int y) {
        RelayGridMouseDown(s, b, sh, x, y);
    };
    g->OnMouseUp = [this](TObject* s, TMouseButton b, TShiftState sh, int x, int y) {
        RelayGridMouseUp(s, b, sh, x, y);
    };
    // The framework takes the key events over when the popup shows.
    g->OnKeyUp = [this](TObject* s, Word& k, TShiftState sh) { RelayGridKeyUp(s, k, sh); };
    g->OnScrollHint = [this](TObject* s, int r, String& h) { RelayGridScrollHint(s, r, h); };
    g->OnTopLeftChanged = [this](TObject* s) { RelayGridTopLeftChanged(s); };
    g->OnAutoAddRow = [this](TObject* s, int r) { RelayGridAutoAddRow(s, r); };
    g->OnAutoInsertRow = [this](TObject* s, int r) { RelayGridInsertRow(s, r); };
    g->OnCanAddRow = [this](TObject* s, bool& v) { RelayGridCanAddRow(s, v); };
    g->OnCanInsertRow = [this](TObject* s, int r, bool& v) { RelayGridCanInsertRow(s, r, v); };
    g->OnCanDeleteRow = [this](TObject* s, int r, bool& v) { RelayGridCanDeleteRow(s, r, v); };
    g->OnCheckBoxClick = [this](TObject* s, int c, int r, bool& v) { RelayGridCheckBoxClick(s, c, r, v); };
    g->OnAnchorClick = [this](TObject* s, int r, int c, const String& a, bool& h) {
        RelayGridAnchorClick(s, r, c, a, h);
    };
    g->OnAnchorEnter = [this](TObject* s, int r, int c, const String& a) { RelayGridAnchorEnter(s, r, c, a); };
    g->OnAnchorExit = [this](TObject* s, int r, int c, const String& a) { RelayGridAnchorExit(s, r, c, a); };
    g->OnAnchorHint = [this](TObject* s, int r, int c, String& a) { RelayGridAnchorHint(s, r, c, a); };
    g->OnRightClickCell = [this](TObject* s, int r, int c) { RelayGridRightClickCell(s, r, c); };
    g->OnColumnSize = [this](TObject* s, int c, bool& a) { RelayGridColumnSize(s, c, a); };
    g->OnColumnSizing = [this](TObject* s, int c, int w) { RelayGridColumnSizing(s, c, w); };
    g->OnEndColumnSize = [this](TObject* s, int c) { RelayGridEndColumnSize(s, c); };
    g->OnRowSize = [this](TObject* s, int r, bool& a) { RelayGridRowSize(s, r, a); };
    g->OnRowSizing = [this](TObject* s, int r, int h) { RelayGridRowSizing(s, r, h); };
    g->OnEndRowSize = [this](TObject* s, int r) { RelayGridEndRowSize(s, r); };
    g->OnColumnMove = [this](TObject* s, int c, bool& a) { RelayGridColumnMove(s, c, a); };
    g->OnColumnMoving = [this](TObject* s, int c, bool& a) { RelayGridColumnMoving(s, c, a); };
    g->OnRowMove = [this](TObject* s, int r, bool& a) { RelayGridRowMove(s, r, a); };
    g->OnRowMoving = [this](TObject* s, int r, bool& a) { RelayGridRowMoving(s, r, a); };
    g->OnGetEditorPropInt = [this](TObject* s, int c, int r) { RelayGridGetEditorProp(s, c, r); };
    g->OnAutoInsertCol = [this](TObject* s, int c) { RelayGridInsertCol(s, c); };
    g->OnAutoDeleteRow = [this](TObject* s, int r) { RelayGridDeleteRow(s, r); };
    g->OnSearchEditChange = [this](TObject* s, const String& v, bool& d) { RelayGridSearchEditChange(s, v, d); };
    g->OnOfficeHint = [this](TObject* s, int c, int r, TAdvHintInfo* h) { RelayGridOfficeHint(s, c, r, h); };
}

void TCustomAdvGridDropDown::RelayGridAnchorClick(TObject* Sender, int ARow, int ACol, const String& Anchor,
                                                  bool& AutoHandle)
{
    // A click handler may open a window of its own, so closing on deactivation is suspended during
    // the call, as for the button and ellipsis clicks.
    WithActivationBlocked([&] { Relay(OnGridAnchorClick, Sender, ARow, ACol, Anchor, AutoHandle); });
}

void TCustomAdvGridDropDown::RelayGridAnchorEnter(TObject* Sender, int ARow, int ACol, const String& Anchor)
{
    Relay(OnGridAnchorEnter, Sender, ARow, ACol, Anchor);
}

void TCustomAdvGridDropDown::RelayGridAnchorExit(TObject* Sender, int ARow, int ACol, const String& Anchor)
{
    Relay(OnGridAnchorExit, Sender, ARow, ACol, Anchor);
}

void TCustomAdvGridDropDown::RelayGridAnchorHint(TObject* Sender, int ARow, int ACol, String& Anchor)
{
    Relay(OnGridAnchorHint, Sender, ARow, ACol, Anchor);
}

void TCustomAdvGridDropDown::RelayGridRightClickCell(TObject* Sender, int ARow, int ACol)
{
    Relay(OnGridRightClickCell, Sender, ARow, ACol);
}

void TCustomAdvGridDropDown::RelayGridColumnSize(TObject* Sender, int ACol, bool& Allow)
{
    // Allow goes through by reference, so the handler's answer decides; the same holds for the
    // other size and move requests below.
    Relay(OnGridColumnSize, Sender, ACol, Allow);
}

void TCustomAdvGridDropDown::RelayGridColumnSizing(TObject* Sender, int ACol, int ColumnSize)
{
    Relay(OnGridColumnSizing, Sender, ACol, ColumnSize);
}

void TCustomAdvGridDropDown::RelayGridEndColumnSize(TObject* Sender, int ACol)
{
    Relay(OnGridEndColumnSize, Sender, ACol);
}

void TCustomAdvGridDropDown::RelayGridRowSize(TObject* Sender, int ARow, bool& Allow)
{
    Relay(OnGridRowSize, Sender, ARow, Allow);
}

void TCustomAdvGridDropDown::RelayGridRowSizing(TObject* Sender, int ARow, int RowSize)
{
    Relay(OnGridRowSizing, Sender, ARow, RowSize);
}

void TCustomAdvGridDropDown::RelayGridEndRowSize(TObject* Sender, int ARow)
{
    Relay(OnGridEndRowSize, Sender, ARow);
}

void TCustomAdvGridDropDown::RelayGridColumnMove(TObject* Sender, int ACol, bool& Allow)
{
    Relay(OnGridColumnMove, Sender, ACol, Allow);
}

void TCustomAdvGridDropDown::RelayGridColumnMoving(TObject* Sender, int ACol, bool& Allow)
{
    Relay(OnGridColumnMoving, Sender, ACol, Allow);
}

void TCustomAdvGridDropDown::RelayGridRowMove(TObject* Sender, int ARow, bool& Allow)
{
    Relay(OnGridRowMove, Sender, ARow, Allow);
}

void TCustomAdvGridDropDown::RelayGridRowMoving(TObject* Sender, int ARow, bool& Allow)
{
    Relay(OnGridRowMoving, Sender, ARow, Allow);
}

void TCustomAdvGridDropDown::RelayGridGetEditorProp(TObject* Sender, int ACol, int ARow)
{
    Relay(OnGridGetEditorProp, Sender, ACol, ARow);
}

void TCustomAdvGridDropDown::RelayGridInsertCol(TObject* Sender, int ACol)
{
    Relay(OnGridInsertCol, Sender, ACol);
}

void TCustomAdvGridDropDown::RelayGridDeleteRow(TObject* Sender, int ARow)
{
    Relay(OnGridDeleteRow, Sender, ARow);
}

void TCustomAdvGridDropDown::RelayGridSearchEditChange(TObject* Sender, const String& Value, bool& DefaultSearch)
{
    // DefaultSearch also returns to the grid through the reference.
    Relay(OnGridSearchEditChange, Sender, Value, DefaultSearch);
}

void TCustomAdvGridDropDown::RelayGridSpinClick(TObject* Sender, int ACol, int ARow, int AValue, bool UpDown)
{
    Relay(OnGridSpinClick, Sender, ACol, ARow, AValue, UpDown);
}

void TCustomAdvGridDropDown::RelayGridOfficeHint(TObject* Sender, int ACol, int ARow, TAdvHintInfo* OfficeHint)
{
    Relay(OnGridOfficeHint, Sender, ACol, ARow, OfficeHint);
}

void TCustomAdvGridDropDown::GridStartBlockFocus(TObject*)
{
    // The grid reports the start and the end of a phase in which losing activation must not close
    // the popup; both calls are needed, or the block stays on.
    if (FDropDownForm)
        FDropDownForm->SetBlockActivate(true);
}

void TCustomAdvGridDropDown::GridEndBlockFocus(TObject*)
{
    if (FDropDownForm)
        FDropDownForm->SetBlockActivate(false);
}

void TCustomAdvGridDropDown::RelayGridButtonClick(TObject* Sender, int ACol, int ARow)
{
    WithActivationBlocked([&] { Relay(OnGridButtonClick, Sender, ACol, ARow); });
}

void TCustomAdvGridDropDown::RelayGridEllipsClick(TObject* Sender, int ACol, int ARow, String& S)
{
    // S is passed by reference into the blocked call, so a text chosen in the handler's dialog
    // gets back to the cell.
    WithActivationBlocked([&] { Relay(OnGridEllipsClick, Sender, ACol, ARow, S); });
}

void TCustomAdvGridDropDown::RelayGridCanSort(TObject* Sender, int ACol, bool& DoSort)
{
    Relay(OnGridCanSort, Sender, ACol, DoSort);
}

void TCustomAdvGridDropDown::RelayGridClickSort(TObject* Sender, int ACol)
{
    Relay(OnGridClickSort, Sender, ACol);
}

void TCustomAdvGridDropDown::RelayGridCustomCompare(TObject* Sender, const String& str1, const String& str2, int& Res)
{
    Relay(OnGridCustomCompare, Sender, str1, str2, Res);
}

void TCustomAdvGridDropDown::RelayGridRawCompare(TObject* Sender, int ACol, int Row1, int Row2, int& Res)
{
    Relay(OnGridRawCompare, Sender, ACol, Row1, Row2, Res);
}

void TCustomAdvGridDropDown::RelayGridRowMoved(TObject* Sender, int FromIndex, int ToIndex)
{
    Relay(OnGridRowMoved, Sender, FromIndex, ToIndex);
}

void TCustomAdvGridDropDown::RelayGridColumnMoved(TObject* Sender, int FromIndex, int ToIndex)
{
    Relay(OnGridColumnMoved, Sender, FromIndex, ToIndex);
}

void TCustomAdvGridDropDown::RelayGridCustomCellDraw(TObject* Sender, TCanvas* Canvas, int ACol, int ARow,
                                                     TGridDrawState AState, TRect ARect, bool Printing)
{
    // Reached only if the handler was set when the popup opened, because WireGridEvents leaves the
    // event unconnected otherwise.
    Relay(OnGridCustomCellDraw, Sender, Canvas, ACol, ARow, AState, ARect, Printing);
}

void TCustomAdvGridDropDown::RelayGridCustomCellBkgDraw(TObject* Sender, TCanvas* Canvas, int ACol, int ARow,
                                                        TGridDrawState AState, TRect ARect, bool Printing)
{
    Relay(OnGridCustomCellBkgDraw, Sender, Canvas, ACol, ARow, AState, ARect, Printing);
}

void TCustomAdvGridDropDown::RelayGridCellBalloon(TObject* Sender, int ACol, int ARow, TBalloonIcon& Icon,
                                                  String& Text, String& Title)
{
    Relay(OnGridCellBalloon, Sender, ACol, ARow, Icon, Text, Title);
}

void TCustomAdvGridDropDown::RelayGridGetAlignment(TObject* Sender, int ARow, int ACol, TAlignment& HAlign,
                                                   TVAlignment& VAlign)
{
    // The column's own alignment is set first, so the handler sees it and can override it for
    // single cells. Grid columns without a description keep the alignment the grid passed in.
    if (ACol >= 0 && ACol < Columns->Count())
        HAlign = Columns->GetItem(ACol)->GetAlignment();
    Relay(OnGridGetAlignment, Sender, ARow, ACol, HAlign, VAlign);
}

void TCustomAdvGridDropDown::RelayGridGetCellColor(TObject* Sender, int ARow, int ACol, TGridDrawState AState,
                                                   TBrush* ABrush, TFont* AFont)
{
    // As with the alignment, colour and font of the column come first and the handler has the last
    // word.
    if (ACol >= 0 && ACol < Columns->Count()) {
        ABrush->SetColor(Columns->GetItem(ACol)->GetColor());
        AFont->Assign(Columns->GetItem(ACol)->GetFont());
    }
    Relay(OnGridGetCellColor, Sender, ARow, ACol, AState, ABrush, AFont);
}

void TCustomAdvGridDropDown::RelayGridGetCellGradient(TObject* Sender, int ARow, int ACol, TColor& Color,
                                                      TColor& ColorTo, TColor& MirrorColor, TColor& MirrorColorTo,
                                                      TCellGradientDirection& GD)
{
    Relay(OnGridGetCellGradient, Sender, ARow, ACol, Color, ColorTo, MirrorColor, MirrorColorTo, GD);
}

void TCustomAdvGridDropDown::RelayGridGetFloatFormat(TObject* Sender, int ACol, int ARow, bool& IsFloat,
                                                     String& FloatFormat)
{
    // The incoming format is discarded: unless the handler sets one, the grid gets an empty format
    // back.
    FloatFormat.clear();
    Relay(OnGridGetFloatFormat, Sender, ACol, ARow, IsFloat, FloatFormat);
}

void TCustomAdvGridDropDown::RelayGridGetEditorType(TObject* Sender, int ACol, int ARow, TEditorType& AEditor)
{
    Relay(OnGridGetEditorType, Sender, ACol, ARow, AEditor);
}

void TCustomAdvGridDropDown::RelayGridCanEditCell(TObject* Sender, int ARow, int ACol, bool& CanEdit)
{
    Relay(OnGridCanEditCell, Sender, ARow, ACol, CanEdit);
}

void TCustomAdvGridDropDown::RelayGridGetDiplText(TObject* Sender, int ACol, int ARow, String& Value)
{
    Relay(OnGridGetDiplText, Sender, ACol, ARow, Value);
}

void TCustomAdvGridDropDown::RelayGridGetFormat(TObject* Sender, int ACol, TSortStyle& AStyle, String& aPrefix,
                                                String& aSuffix)
{
    Relay(OnGridGetFormat, Sender, ACol, AStyle, aPrefix, aSuffix);
}

void TCustomAdvGridDropDown::RelayGridHint(TObject* Sender, int ARow, int ACol, String& HintStr)
{
    Relay(OnGridHint, Sender, ARow, ACol, HintStr);
}

void TCustomAdvGridDropDown::RelayGridMouseMove(TObject* Sender, TShiftState Shift, int X, int Y)
{
    // BeforeDropDown clears the flag, so this runs once for each opening, at the first mouse move
    // over the grid.
    if (!BalloonInit && Grid) {
        // The balloon window is set up again for the popup's own window.
        if (Grid->GetBalloon()->GetEnable()) {
            // Switching the balloon off and on again is what renews it; one that is disabled stays
            // disabled.
            Grid->GetBalloon()->SetEnable(false);
            Grid->GetBalloon()->SetEnable(true);
        }
        BalloonInit = true;
    }
    Relay(OnGridMouseMove, Sender, Shift, X, Y);
}

void TCustomAdvGridDropDown::RelayGridMouseDown(TObject* Sender, TMouseButton Button, TShiftState Shift, int X, int Y)
{
    Relay(OnGridMouseDown, Sender, Button, Shift, X, Y);
}

void TCustomAdvGridDropDown::RelayGridMouseUp(TObject* Sender, TMouseButton Button, TShiftState Shift, int X, int Y)
{
    Relay(OnGridMouseUp, Sender, Button, Shift, X, Y);
}

void TCustomAdvGridDropDown::RelayGridKeyDown(TObject* Sender, Word& Key, TShiftState Shift)
{
    Relay(OnGridKeyDown, Sender, Key, Shift);
}

void TCustomAdvGridDropDown::RelayGridKeyUp(TObject* Sender, Word& Key, TShiftState Shift)
{
    Relay(OnGridKeyUp, Sender, Key, Shift);
}

void TCustomAdvGridDropDown::RelayGridKeyPress(TObject* Sender, wchar_t& Key)
{
    Relay(OnGridKeyPress, Sender, Key);
}

void TCustomAdvGridDropDown::RelayGridScrollHint(TObject* Sender, int ARow, String& HintStr)
{
    Relay(OnGridScrollHint, Sender, ARow, HintStr);
}

void TCustomAdvGridDropDown::RelayGridTopLeftChanged(TObject* Sender)
{
    Relay(OnGridTopLeftChanged, Sender);
}

void TCustomAdvGridDropDown::RelayGridAutoAddRow(TObject* Sender, int ARow)
{
    Relay(OnGridAutoAddRow, Sender, ARow);
}

void TCustomAdvGridDropDown::RelayGridInsertRow(TObject* Sender, int ARow)
{
    Relay(OnGridInsertRow, Sender, ARow);
}

void TCustomAdvGridDropDown::RelayGridCanAddRow(TObject* Sender, bool& Value)
{
    // As with inserting and deleting rows, the grid's own answer stands unless a handler changes
    // it.
    Relay(OnGridCanAddRow, Sender, Value);
}

void TCustomAdvGridDropDown::RelayGridCanInsertRow(TObject* Sender, int ARow, bool& CanInsert)
{
    Relay(OnGridCanInsertRow, Sender, ARow, CanInsert);
}

void TCustomAdvGridDropDown::RelayGridCanDeleteRow(TObject* Sender, int ARow, bool& CanDelete)
{
    Relay(OnGridCanDeleteRow, Sender, ARow, CanDelete);
}

void TCustomAdvGridDropDown::RelayGridCheckBoxClick(TObject* Sender, int ACol, int ARow, bool& Value)
{
    Relay(OnGridCheckBoxClick, Sender, ACol, ARow, Value);
}
