// The data grid's edAdvGridDropDown editor: a grid drop-down made through
// the hook this library registers, opened at the first item the cell's text
// starts, storing its text on Enter and restoring the cell on Escape; with
// no hook registered the kind opens nothing.
#include "DropDownInput.h"
#include "GridAdvGridDropDown.h"

using namespace pack_test;
using namespace dropdown_input;

namespace {

// Gives each test a shown, focused grid in which column 2 alone uses the drop-down editor. Tests
// fill the editor through FilledEditor and open it through Edit, as a user would with F2.
class GridAdvGridDropDownEditorTest : public FormTest {
protected:
    void SetUp() override
    {
        FormTest::SetUp();
        // Registers the hook through which the grid gets its editor, so it has to run before a
        // test asks the grid for one.
        GridAdvGridDropDown_Initialize();
        grid = New<TAdvStringGrid>(form);
        grid->SetParent(form);
        grid->SetBounds(10, 10, 460, 300);
        grid->SetColCount(4);
        grid->SetRowCount(6);
        grid->SetDefaultColWidth(100);
        // F2 opens a cell editor just when the grid may be edited. The other options stay as the
        // grid set them.
        grid->SetOptions(grid->GetOptions() + goEditing);
        grid->OnGetEditorType = [](TObject*, int ACol, int, TEditorType& AEditor) {
            if (ACol == 2)
                AEditor = edAdvGridDropDown;
        };
        ShowForm();
        grid->SetFocus();
        Pump();
    }
    void TearDown() override
    {
        // The hook is static and so shared by all grids of the process; an empty one is put back
        // so that later tests start without it.
        TAdvStringGrid::SetAdvGridDropDownHook({});
        FormTest::TearDown();
    }
    TGridAdvGridDropDown* FilledEditor()
    {
        TGridAdvGridDropDown* drop = grid->GetAdvGridDropDown();
        drop->GetColumns()->Add()->SetWidth(80);
        for (const wchar_t* name : {L"Apple", L"Banana", L"Cherry"})
            drop->GetItems()->Add()->GetText()->Add(name);
        drop->EndUpdate();
        return drop;
    }
    // Makes the cell current and gives the grid the focus before F2, because the key goes to the
    // focused window and acts on the current cell.
    void Edit(int col, int row)
    {
        grid->FocusCell(col, row);
        grid->SetFocus();
        Pump();
        Key(VK_F2);
        Pump();
    }
    // Checks that the control exists and has a window before asking for its handle.
    // IsWindowVisible also needs the parents to be visible, so this means really on show.
    bool Shown(TWinControl* c) const { return c && c->HandleAllocated() && IsWindowVisible(c->GetHandle()); }
    TAdvStringGrid* grid = nullptr;
};

} // namespace

TEST_F(GridAdvGridDropDownEditorTest, OpensAtThePrefixMatchOverTheCell)
{
    TGridAdvGridDropDown* drop = FilledEditor();
    EXPECT_EQ(drop->GetOwner(), grid);
    EXPECT_EQ(drop->GetEditedGrid(), grid);
    EXPECT_FALSE(drop->GetVisible()) << "made hidden";
    struct Case {
        const wchar_t* cell;
        int itemIndex;
    };
    // Matching goes by the start of the item and ignores case: "cher" finds Cherry, item 2. An
    // empty text starts any item, so the first one, 0, is taken; nothing starts with "Zed", which
    // gives -1.
    const Case cases[] = {{L"Ban", 1}, {L"cher", 2}, {L"", 0}, {L"Zed", -1}};
    for (const Case& c : cases) {
        SCOPED_TRACE(String(c.cell).c_str());
        grid->SetCells(2, 3, c.cell);
        Edit(2, 3);
        ASSERT_TRUE(Shown(drop));
        EXPECT_EQ(GetFocus(), drop->GetHandle());
        EXPECT_EQ(grid->GetCellEditorControl(), drop);
        const TRect cell = grid->CellRect(2, 3);
        EXPECT_EQ(drop->GetLeft(), cell.left);
        EXPECT_EQ(drop->GetTop(), cell.top);
        EXPECT_EQ(drop->GetItemIndex(), c.itemIndex);
        EXPECT_EQ(drop->GetText(), c.cell) << "the cell's text, not the item's";
        Key(VK_ESCAPE);
        Pump();
        EXPECT_FALSE(Shown(drop));
        EXPECT_EQ(grid->GetCells(2, 3), c.cell);
    }
}

TEST_F(GridAdvGridDropDownEditorTest, EnterStoresTheTextAndEscapeRestoresTheCell)
{
    TGridAdvGridDropDown* drop = FilledEditor();
    grid->SetCells(2, 1, L"Apple");
    Edit(2, 1);
    ASSERT_TRUE(Shown(drop));
    // End drops any selection and puts the caret last, so the typed s makes "Apples" out of
    // "Apple". Escape must then throw that away.
    Key(VK_END);
    TypeKeys(L"s");
    Pump();
    Key(VK_ESCAPE);
    Pump();
    EXPECT_EQ(grid->GetCells(2, 1), L"Apple");
    Edit(2, 1);
    // A text set from code counts like a typed one: Enter stores what the editor shows.
    drop->SetText(L"Cherry");
    Key(VK_RETURN);
    Pump();
    EXPECT_FALSE(Shown(drop));
    EXPECT_EQ(grid->GetCells(2, 1), L"Cherry");
    EXPECT_EQ(GetFocus(), grid->GetHandle());
}

// Items the application gives while the editor opens are the ones typing
// completes and Enter stores: an item it took away is not offered.
TEST_F(GridAdvGridDropDownEditorTest, ItemsGivenWhileTheEditorOpensAreTheOnesTypingFinds)
{
    TGridAdvGridDropDown* drop = FilledEditor();
    // Runs at each opening and replaces the fruits from FilledEditor. The last case shows that the
    // old list is gone: "a" would have become Apple, but none of the new items starts with it, so
    // the text stays as typed.
    grid->OnGetEditorProp = [drop](TObject*, int, int, TEditLink*) {
        drop->GetItems()->Clear();
        for (const wchar_t* name : {L"Date", L"Elderberry", L"Fig"})
            drop->GetItems()->Add()->GetText()->Add(name);
    };
    struct Case {
        const wchar_t* typed;
        const wchar_t* shown;
        const wchar_t* stored;
    };
    const Case cases[] = {{L"f", L"Fig", L"Fig"}, {L"el", L"Elderberry", L"Elderberry"}, {L"a", L"a", L"a"}};
    for (const Case& c : cases) {
        SCOPED_TRACE(String(c.typed).c_str());
        grid->SetCells(2, 1, L"");
        Edit(2, 1);
        ASSERT_TRUE(Shown(drop));
        TypeKeys(c.typed);
        Pump();
        EXPECT_EQ(drop->GetText(), c.shown);
        Key(VK_RETURN);
        Pump();
        EXPECT_FALSE(Shown(drop));
        EXPECT_EQ(grid->GetCells(2, 1), c.stored);
    }
}

TEST_F(GridAdvGridDropDownEditorTest, WithoutTheHookTheKindOpensNothing)
{
    // Taken away before the grid was asked for an editor, so there is none left over from earlier
    // that the grid could still hand out.
    TAdvStringGrid::SetAdvGridDropDownHook({});
    grid->SetCells(2, 1, L"Apple");
    Edit(2, 1);
    EXPECT_EQ(grid->GetAdvGridDropDown(), nullptr);
    EXPECT_EQ(grid->DropDownEditorOf(edAdvGridDropDown, false), nullptr);
    EXPECT_EQ(grid->GetCells(2, 1), L"Apple");
}
