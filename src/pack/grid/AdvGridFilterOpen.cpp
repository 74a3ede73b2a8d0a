// A release over a header opens what its buttons offer: the filter-type
// menu of the filter-edit row (press and release in its top-left square)
// and the list of a column's values under the filter button at the right
// of the header, checked where the column's active filter names them.
#include "AdvGrid.h"
#include <algorithm>

namespace {

// The button is only a hit area: FilterReleaseStep measures this width from the right edge of the
// header cell and this height from its top.
constexpr int FilterButtonWidth = 16;
constexpr int FilterButtonHeight = 19;

String ShownText(const String& Entry)
{
    const size_t tab = Entry.find(L'\t');
    return tab == String::npos ? Entry : Entry.substr(0, tab);
}

} // namespace

TCustomListBox* TAdvStringGrid::GetOpenFilterList() const
{
    // Either list pointer may be null, so each is tested before its visibility is asked.
    if (FDropCheckList && FDropCheckList->GetVisible())
        return FDropCheckList;
    if (FDropList && FDropList->GetVisible())
        return FDropList;
    return nullptr;
}

void TAdvStringGrid::CloseFilterList()
{
    for (TCustomListBox* list : {static_cast<TCustomListBox*>(FDropList), static_cast<TCustomListBox*>(FDropCheckList)}) {
        if (list && list->GetVisible()) {
            list->SetVisible(false);
            // The close event gets the column the list belonged to, so FFilterColumn may be reset
            // only after the loop.
            DoFilterClose(FFilterColumn);
        }
    }
    FFilterColumn = -1;
}

bool TAdvStringGrid::FilterReleaseStep(int X, int Y)
{
    int ACol = -1, ARow = -1;
    MouseToCell(X, Y, ACol, ARow);
    if (ACol < 0 || ARow < 0 || ACol >= GetColCount() || ARow >= GetRowCount()) {
        CloseFilterList();
        return false;
    }
    // ACol is the column as displayed and serves for cell geometry; filters, the value list and
    // FFilterColumn go by the real index RC.
    const int RC = RealColIndex(ACol);
    const TRect cell = CellRect(ACol, ARow);
    const bool sizing = FGridState == gsColSizing;

    if (DoHasFilterEdit(ACol, ARow) && !sizing) {
        // The release counts only if the press was recorded for the same column.
        if (X > cell.left && X < cell.left + 16 && Y < cell.top + 16 && FFltrPopPressCol == ACol) {
            // FilterTypeMenuClick reads the column back from this tag, so it must hold the real
            // index.
            FFltrPopup->SetTag(RC);
            TStringList* names = FFilterEdit->GetTypeNames();
            TMenuItem* items = FFltrPopup->GetItems();
            for (int i = 0; i < std::min(items->Count(), names->Count()); ++i)
                items->Items(i)->SetCaption(names->Get(i));
            GetFilterImages();
            POINT at = ClientToScreen(POINT{cell.left, cell.bottom});
            FFltrPopup->Popup(at.x, at.y);
            return true;
        }
    }

    // A release on the header whose list is open closes it instead of opening it again. The lists'
    // WndProc leaves them open for a press just above them, so FFilterColumn still names the
    // column here.
    if (ARow != FFilterDropDownRow || FFilterColumn == RC || sizing) {
        CloseFilterList();
        return false;
    }
    // With cell.right at 100, X from 85 to 96 hits the button.
    const bool onButton = X > cell.right - FilterButtonWidth && X < cell.right - 3 && Y < cell.top + FilterButtonHeight;
    if (!onButton) {
        CloseFilterList();
        return false;
    }
    // This fills FFilterList, which ShowFilterList then reads; a column without entries opens
    // nothing.
    if (!BuildFilterList(RC, false)) {
        CloseFilterList();
        return false;
    }
    ShowFilterList(ACol, ARow, X, Y);
    return false;
}

void TAdvStringGrid::ShowFilterList(int ACol, int ARow, int, int)
{
    // Must come before FFilterColumn is set, since closing resets it to -1.
    CloseFilterList();
    const int RC = RealColIndex(ACol);
    FFilterColumn = RC;
    const bool checks = FFilterDropDownCheck;
    TCustomListBox* list = checks ? static_cast<TCustomListBox*>(FDropCheckList) : static_cast<TCustomListBox*>(FDropList);
    TFilterDropDown* drop = FFilterDropDown.get();
    list->SetColor(drop->GetColor());
    list->GetFont()->Assign(drop->GetFont());
    list->GetCanvas()->GetFont()->Assign(drop->GetFont());
    list->GetItems()->Clear();

    int maxWidth = 0;
    for (int i = 0; i < FFilterList->Count(); ++i) {
        // Only the part before the tab is shown. Items follow the order of FFilterList because the
        // selection handlers use the clicked index to look up the entry there.
        const String shown = ShownText(FFilterList->Get(i));
        const int index = list->GetItems()->Add(shown);
        if (checks)
            FDropCheckList->SetChecked(index, FilterValueChosen(RC, shown));
        maxWidth = std::max(maxWidth, list->GetCanvas()->TextWidth(shown) + (checks ? 24 : 8));
    }
    if (!checks && list->Count() > 0)
        FDropList->SetItemIndex(0);

    int width = drop->GetWidth();
    int height = drop->GetHeight();
    if (drop->GetAutoSize()) {
        int available = GetHeight() - GetRowHeights(0);
        if (GetVisibleColCount() + GetFixedCols() < GetColCount())
            available -= GetSystemMetrics(SM_CYHSCROLL);
        const int itemHeight = checks ? FDropCheckList->GetItemHeight() : FDropList->GetItemHeight();
        // Five items of 16 pixels with 2-pixel edges need 84; if only 60 are available, the list
        // is 60 high and scrolls, so its width gains a scroll bar.
        const int needed = list->Count() * itemHeight + 2 * GetSystemMetrics(SM_CYEDGE);
        // A grid too short for the list still shows one item.
        height = std::max(std::min(available, needed), itemHeight + 2 * GetSystemMetrics(SM_CYEDGE));
        if (available < needed)
            maxWidth += GetSystemMetrics(SM_CXVSCROLL);
        width = maxWidth + 2 * GetSystemMetrics(SM_CXEDGE);
    }
    const TRect cell = CellRect(ACol, ARow);
    int top = cell.top + 16;
    int left = cell.right - 16;
    // Column width overrides the automatic width too, but leaves the height as computed.
    if (drop->GetColumnWidth()) {
        width = cell.right - cell.left;
        left = cell.left;
    }

    bool allow = true;
    DoFilterShow(ACol, allow);
    if (!allow)
        return;
    // A list that would pass the grid's right side is aligned to the column's right edge instead:
    // with that edge at 300 and a width of 120 it starts at 180, and never left of 0.
    if (left + width > GetWidth())
        left = std::max(0, static_cast<int>(CellRect(ACol, 0).right) - width);
    list->SetBounds(left, top, width, height);
    // CloseList finds the grid through the list's parent.
    if (list->GetParent() != this)
        list->SetParent(this);
    list->SetVisible(true);
    list->BringToFront();
    if (list->CanFocus())
        list->SetFocus();
}
