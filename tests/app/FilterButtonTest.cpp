// The inventory table's filter buttons in the main window: a release on a
// title's button opens the check list of the column's values under it, the
// values of the column's active filter checked (one with blanks through its
// quotes), and a second release there hides the list's window again.
#include <gtest/gtest.h>
#include "PointerKept.h"
#include "StartedWindow.h"
#include <algorithm>

using testing_support::TempDir;

TEST(MainWindowFilterButton, OpensTheColumnsValuesWithTheFiltersOnesCheckedAndASecondReleaseClosesIt)
{
    const testing_support::TPointerKept pointer;
    TempDir folder;
    TStartedWindow window(folder.Path());
    TAdvStringGrid* grid = window->StringGrid1;
    const String unavailable = L"Computer or WMI service is unavailable.";
    grid->SetRowCount(4);
    grid->SetCells(1, 1, L"Wine");
    grid->SetCells(1, 2, unavailable);
    grid->SetCells(1, 3, L"Wine");
    TFilterData* filter = grid->GetFilter()->Add();
    filter->SetColumn(1);
    filter->SetCondition(L"\"" + unavailable + L"\"");

    const TRect title = grid->CellRect(1, 0);
    const POINT button{title.right - 8, title.top + 9};
    // The list closes on a press away from it, read where the pointer is.
    const POINT screen = grid->ClientToScreen(button);
    SetCursorPos(screen.x, screen.y);
    ClickAt(grid, button.x, button.y);
    TDropCheckList* list = grid->GetDropCheckList();
    ASSERT_EQ(grid->GetOpenFilterList(), list);
    ASSERT_TRUE(IsWindowVisible(list->Handle()));
    std::vector<String> items;
    for (int i = 0; i < list->Count(); ++i)
        items.push_back((list->GetChecked(i) ? L"+" : L"-") + list->GetItems()->Get(i));
    std::sort(items.begin(), items.end());
    EXPECT_EQ(items, (std::vector<String>{L"+" + unavailable, L"-Wine"}));
    EXPECT_EQ(list->GetTop(), title.top + 16) << "under the button";

    ClickAt(grid, button.x, button.y);
    EXPECT_EQ(grid->GetOpenFilterList(), nullptr);
    EXPECT_FALSE(IsWindowVisible(list->Handle()));
}
