// The multi-column drop-down on a shown form: completion and row steps through
// real keys, the list opened by its button and used with keys, mouse and
// typed prefixes, the popup's sizes, the list's cells in a 32-bit DIB and the
// component styles.
#include "AdvMultiColumnDropDown.h"
#include "DropDownInput.h"
#include "ImgList.h"
#include "SysUtils.h"

using namespace pack_test;
using namespace dropdown_input;
using AdvMultiColumnDropDown::TAdvColGrid;
using AdvMultiColumnDropDown::TDropDownColumn;

namespace {

// The tests start with the focus in the edit, two columns and four items, of which none is chosen.
// Items count from 0, while the list's row 0 is its header, so item n stands in list row n + 1:
// Banana is item 2 and row 3. The selects counter tells how often OnSelect has fired since SetUp.
class MultiColumnDropDownTest : public FormTest {
protected:
    void SetUp() override
    {
        FormTest::SetUp();
        edit = New<TAdvMultiColumnDropDown>(form);
        edit->SetBounds(20, 20, 200, 21);
        edit->SetParent(form);
        edit->SetTabStop(true);
        AddColumn(L"Name", 80);
        AddColumn(L"Colour", 80);
        SetRows({{L"Apple", L"red"}, {L"Apricot", L"orange"}, {L"Banana", L"yellow"}, {L"Cherry", L"dark red"}});
        edit->OnSelect = [this](TObject* Sender) {
            EXPECT_EQ(Sender, edit);
            ++selects;
        };
        ShowForm();
        edit->SetFocus();
        Pump();
    }
    TDropDownColumn* AddColumn(const wchar_t* Header, int Width)
    {
        TDropDownColumn* column = edit->GetColumns()->Add();
        column->SetHeader(Header);
        column->SetWidth(Width);
        return column;
    }
    // EndUpdate has to follow the changes, because it renews the list of texts that completion
    // reads. Without it completion goes on matching the earlier items. A row may have fewer texts
    // than there are columns, or none.
    void SetRows(std::initializer_list<std::initializer_list<const wchar_t*>> Rows)
    {
        edit->GetItems()->Clear();
        for (const auto& row : Rows) {
            auto* item = edit->GetItems()->Add();
            for (const wchar_t* text : row)
                item->GetText()->Add(text);
        }
        edit->EndUpdate();
    }
    // The format pads to two digits, so item 5 with the stem i reads i05. Up to 100 items the
    // texts have equal length and the number in the text is the item's index.
    void SetNumberedRows(int Count, const String& Stem)
    {
        edit->GetItems()->Clear();
        for (int i = 0; i < Count; ++i)
            edit->GetItems()->Add()->GetText()->Add(Stem + Format(L"%.2d", {i}));
        edit->EndUpdate();
    }
    void ClickButton()
    {
        Click(edit->GetButton(), {8, 8});
    }
    TAdvColGrid* List() const { return edit->GetListGrid(); }
    // Both the control's own state and the popup window must agree, so a popup that is flagged as
    // open but not visible counts as closed.
    bool Open() const { return edit->GetDroppedDown() && edit->GetDropDownForm()->GetVisible(); }

    TAdvMultiColumnDropDown* edit = nullptr;
    int selects = 0;
};

TEST_F(MultiColumnDropDownTest, TypedTextCompletesFromTheLookupColumn)
{
    // Both Apple and Apricot begin with ap, and the earlier item wins. The two typed letters stay
    // in front, and the added "ple" is selected from position 2, so further typing replaces it.
    TypeKeys(L"ap");
    EXPECT_EQ(edit->GetText(), L"apple") << "the typed part keeps its case, the tail is the item's";
    EXPECT_EQ(edit->GetSelStart(), 2);
    EXPECT_EQ(edit->GetSelLength(), 3);
    EXPECT_EQ(edit->GetItemIndex(), 0);

    // Backspace removes the completed tail and completes nothing; the next
    // key release does.
    Key(VK_BACK);
    EXPECT_EQ(edit->GetText(), L"ap");
    // Shift types no character, so the text can change here only through the completion that runs
    // when the key is released.
    Key(VK_SHIFT);
    EXPECT_EQ(edit->GetText(), L"apple");

    // The caret at 0 is an empty prefix, which matches nothing.
    edit->SetRawText(L"b");
    // With the caret at 0 nothing stands before it. Although the text is b, it is not completed to
    // banana.
    SendMessageW(edit->Handle(), EM_SETSEL, 0, 0);
    Key(VK_HOME);
    EXPECT_EQ(edit->GetText(), L"b");

    // Nothing matches: what was typed stays.
    edit->SetRawText(L"");
    // The a is completed to apple with "pple" selected, and the x then replaces that tail. No item
    // begins with ax, so the two letters stand alone.
    TypeKeys(L"ax");
    EXPECT_EQ(edit->GetText(), L"ax");
}

TEST_F(MultiColumnDropDownTest, EnterFoldsCaseToTheEntryAndEscapeKeepsAnUnopenedItem)
{
    edit->SetRawText(L"BANANA");
    // Puts the caret behind the sixth letter with nothing selected, as if the word had just been
    // typed to its end.
    SendMessageW(edit->Handle(), EM_SETSEL, 6, 6);
    Key(VK_RETURN);
    EXPECT_EQ(edit->GetText(), L"Banana");
    EXPECT_EQ(edit->GetItemIndex(), 2);

    // Never opened: Escape keeps the item and its text.
    Key(VK_ESCAPE);
    EXPECT_EQ(edit->GetItemIndex(), 2);
    EXPECT_EQ(edit->GetText(), L"Banana");

    // Opened at Apricot: Escape in the edit goes back there.
    edit->SetItemIndex(1);
    ClickButton();
    ASSERT_TRUE(Open());
    // Closing the list does not forget the item it opened on. Down then moves from 1 to 2 in the
    // closed edit, and Escape still goes back to 1.
    edit->HideDropDown(false);
    Pump();
    edit->SetFocus();
    Key(VK_DOWN);
    EXPECT_EQ(edit->GetItemIndex(), 2);
    Key(VK_ESCAPE);
    EXPECT_EQ(edit->GetItemIndex(), 1);
    EXPECT_EQ(edit->GetText(), L"Apricot");
}

TEST_F(MultiColumnDropDownTest, ArrowPageKeysAndWheelStepTheClosedEdit)
{
    SetNumberedRows(100, L"i");
    struct Step {
        int From;
        WORD Key;
        int To;
    };
    // A page is ten items and the steps stop at the ends: 20 goes to 30, 95 would be 105 and stops
    // at 99, and 5 stops at 0. From -1 each of the four stepping keys lands on item 0, even Up and
    // Page Up. Home and End leave 40 alone because typing is on and they belong to the caret.
    const Step steps[] = {
        {-1, VK_DOWN, 0}, {-1, VK_UP, 0},     {0, VK_UP, 0},     {4, VK_DOWN, 5},    {99, VK_DOWN, 99},
        {-1, VK_NEXT, 0}, {20, VK_NEXT, 30},  {95, VK_NEXT, 99}, {5, VK_PRIOR, 0},   {-1, VK_PRIOR, 0},
        {40, VK_PRIOR, 30}, {40, VK_HOME, 40}, {40, VK_END, 40},
    };
    for (const Step& step : steps) {
        edit->SetItemIndex(step.From);
        Key(step.Key);
        EXPECT_EQ(edit->GetItemIndex(), step.To) << "from " << step.From << " key " << step.Key;
    }
    EXPECT_EQ(edit->GetText(), L"i40");

    // Home and End step only when typing is off.
    edit->SetEditorEnabled(false);
    Key(VK_END);
    EXPECT_EQ(edit->GetItemIndex(), 99);
    Key(VK_HOME);
    EXPECT_EQ(edit->GetItemIndex(), 0);
    edit->SetEditorEnabled(true);

    // The pointer is placed over the edit before the wheel turns. A notch of -1 goes forward, from
    // 0 to 1, and the pair after it goes to 2 and back to 1.
    MoveMouse(edit, {30, 10});
    Wheel(-1);
    EXPECT_EQ(edit->GetItemIndex(), 1);
    Wheel(-1);
    Wheel(1);
    EXPECT_EQ(edit->GetItemIndex(), 1);
    EXPECT_EQ(edit->GetText(), L"i01");
}

TEST_F(MultiColumnDropDownTest, WithoutItemsAndByExactText)
{
    // The exact lookup is case-sensitive and skips items without the string.
    edit->GetItems()->Add();
    // This overload looks up a text and leaves the chosen item alone. It compares case, unlike
    // completion and Enter, which take banana for Banana.
    EXPECT_EQ(edit->GetItemIndex(L"Banana"), 2);
    EXPECT_EQ(edit->GetItemIndex(L"banana"), -1);
    EXPECT_EQ(edit->GetItemIndex(L""), -1) << "the item without strings";

    // No items: a non-negative index is ignored, a negative one stored with
    // the text cleared, the steps do nothing.
    edit->SetItemIndex(1);
    // Clearing the items does not touch the index or the text, so item 1 and Apricot remain
    // although nothing is behind them. The next two calls show the difference: 0 is refused and
    // changes nothing, while -2 is stored as given and empties the text.
    edit->GetItems()->Clear();
    edit->SetItemIndex(0);
    EXPECT_EQ(edit->GetItemIndex(), 1);
    EXPECT_EQ(edit->GetText(), L"Apricot");
    edit->SetItemIndex(-2);
    EXPECT_EQ(edit->GetItemIndex(), -2);
    EXPECT_EQ(edit->GetText(), L"");
    for (WORD key : {VK_DOWN, VK_UP, VK_NEXT, VK_PRIOR}) {
        Key(key);
        EXPECT_EQ(edit->GetItemIndex(), -2) << key;
    }
}

TEST_F(MultiColumnDropDownTest, TabInTheOpenListClosesKeepingTheRowAndReturnCanBeTab)
{
    // A second edit gives Enter somewhere to send the focus in the last part of this test.
    auto* next = New<TEdit>(form);
    next->SetBounds(20, 60, 80, 21);
    next->SetParent(form);
    Sleep(260);
    ClickButton();
    ASSERT_TRUE(Open());
    Key(VK_DOWN);
    Key(VK_DOWN);
    // The index reached is read and not fixed in the test, because only its survival through Tab
    // matters here.
    const int chosen = edit->GetItemIndex();
    Key(VK_TAB);
    EXPECT_FALSE(Open());
    EXPECT_EQ(edit->GetItemIndex(), chosen);
    EXPECT_EQ(edit->GetSelLength(), static_cast<int>(edit->GetText().size())) << "the whole text selected";

    // Enter as Tab: the focus moves on and the typed text finds its item.
    edit->SetFocus();
    Pump();
    edit->ReturnIsTab = true;
    // The lower-case text is set without choosing an item. Enter must therefore do both jobs in
    // one press: find Cherry as item 3, and then move the focus as Tab would.
    edit->SetText(L"cherry");
    Key(VK_RETURN);
    EXPECT_EQ(edit->GetText(), L"Cherry");
    EXPECT_EQ(edit->GetItemIndex(), 3);
    EXPECT_TRUE(next->Focused());
}

TEST_F(MultiColumnDropDownTest, TheButtonOpensTheListAndAClickedRowIsChosen)
{
    ClickButton();
    ASSERT_TRUE(Open());
    // Four items and the header make five rows. Column 1 of row 3 is the second text of item 2,
    // which is yellow.
    EXPECT_EQ(List()->GetRowCount(), 5);
    EXPECT_EQ(List()->GetFixedRows(), 1);
    EXPECT_EQ(List()->GetCells(1, 3), L"yellow");
    // The click lands in the Colour column, yet the edit takes Banana, the text of the lookup
    // column. The whole row is chosen, and OnSelect fires once for it.
    const TRect cell = List()->CellRect(1, 3);
    Click(List(), {cell.left + 5, cell.top + cell.Height() / 2});
    EXPECT_FALSE(Open());
    EXPECT_EQ(edit->GetItemIndex(), 2);
    EXPECT_EQ(edit->GetText(), L"Banana");
    EXPECT_EQ(selects, 1);

    // Keys in the list: Down moves the row and the text; Enter takes it.
    ClickButton();
    ASSERT_TRUE(Open());
    EXPECT_EQ(List()->GetRow(), 3) << "the list opens on the chosen row";
    Key(VK_DOWN);
    EXPECT_EQ(edit->GetItemIndex(), 3);
    EXPECT_TRUE(Open());
    Key(VK_RETURN);
    EXPECT_FALSE(Open());
    EXPECT_EQ(edit->GetText(), L"Cherry");

    // Escape in the list returns to the item the list opened on.
    ClickButton();
    ASSERT_TRUE(Open());
    // Up moves the choice to item 2 straight away, so the edit has already changed when Escape
    // arrives. Escape has to undo that step and go back to item 3, on which the list opened.
    Key(VK_UP);
    EXPECT_EQ(edit->GetItemIndex(), 2);
    Key(VK_ESCAPE);
    EXPECT_FALSE(Open());
    EXPECT_EQ(edit->GetItemIndex(), 3);
    EXPECT_EQ(edit->GetText(), L"Cherry");
}

TEST_F(MultiColumnDropDownTest, APrefixTypedInTheOpenListScrollsItsRowIntoView)
{
    // Items 0 to 98 read a00 to a98 and zebra becomes item 99, which is list row 100. EndUpdate
    // runs again because zebra is added after the helper has made its own call.
    SetNumberedRows(99, L"a");
    edit->GetItems()->Add()->GetText()->Add(L"zebra");
    edit->EndUpdate();
    edit->SetItemIndex(0);
    ClickButton();
    ASSERT_TRUE(Open());
    // Fewer than 50 visible rows guarantee that row 100 is out of sight at first. Without this the
    // checks on the top row could pass with no scrolling at all.
    ASSERT_LT(List()->GetVisibleRowCount(), 50);
    Key('Z');
    EXPECT_EQ(edit->GetItemIndex(), 99);
    EXPECT_EQ(List()->GetRow(), 100);
    EXPECT_GE(100, List()->GetTopRow());
    // The top row plus the count of visible rows is the partly shown row at the bottom, so the
    // bound accepts the found row there too.
    EXPECT_LE(100, List()->GetTopRow() + List()->GetVisibleRowCount());
    EXPECT_EQ(edit->GetText(), L"zebra");
    EXPECT_TRUE(Open());

    // A letter that continues nothing starts a new search with itself.
    Key('A');
    // The search held z, and za begins no item. It therefore restarts with the a alone and finds
    // a00, which is item 0 in row 1.
    EXPECT_EQ(edit->GetLookupEntry(), L"a");
    EXPECT_EQ(edit->GetItemIndex(), 0);
    EXPECT_EQ(List()->GetRow(), 1);
    Key(VK_ESCAPE);
}

TEST_F(MultiColumnDropDownTest, BackspaceInTheSearchRemovesTheSelectedCharacters)
{
    ClickButton();
    ASSERT_TRUE(Open());
    edit->SetRawText(L"Apricot");
    // Positions 2 to 5 cover the letters r, i and c. Removing them leaves Ap and ot, joined to
    // Apot, with the caret at its end, position 4. The result of -1 means that no item was found
    // for this key.
    SendMessageW(edit->Handle(), EM_SETSEL, 2, 5);
    EXPECT_EQ(edit->IncrementalLookup(VK_BACK), -1);
    EXPECT_EQ(edit->GetText(), L"Apot");
    EXPECT_EQ(edit->GetSelStart(), 4);
    Key(VK_ESCAPE);
}

TEST_F(MultiColumnDropDownTest, ShortItemsAndAStaleLookupListEndEverySearchWithoutFault)
{
    // Items with no string in the lookup column read as empty texts.
    SetRows({{L"Apple", L"red"}, {L"Pear"}, {}});
    edit->SetLookupColumn(1);
    String found;
    // Starting from 7 shows that the call writes the index both times: 0 for the match with red,
    // and -1 when nothing matches.
    int index = 7;
    EXPECT_TRUE(edit->FindPrefixMatch(L"r", found, index));
    EXPECT_EQ(index, 0);
    EXPECT_FALSE(edit->FindPrefixMatch(L"x", found, index));
    EXPECT_EQ(index, -1);
    edit->SetItemIndex(1);
    EXPECT_EQ(edit->GetText(), L"");
    EXPECT_EQ(edit->GetItemIndex(L""), -1) << "a missing string is no match";
    ClickButton();
    ASSERT_TRUE(Open());
    // Nothing in the lookup column begins with q, so the search ends and the item stays at 1. Two
    // of the three items have no text there, and the search has to pass them.
    Key('Q');
    EXPECT_EQ(edit->GetItemIndex(), 1);
    Key(VK_ESCAPE);

    // Items cleared without EndUpdate: completion still reads the old list
    // but takes no position past the items.
    edit->SetLookupColumn(0);
    SetRows({{L"Apple"}, {L"Apricot"}, {L"Banana"}});
    // The old list still offers Banana at position 2, so ba is completed to banana. With no items
    // left that position is not valid, and the index must stay at -1 through typing, Enter and
    // SetItemIndex.
    edit->GetItems()->Clear();
    edit->SetItemIndex(-1);
    edit->SetFocus();
    TypeKeys(L"ba");
    EXPECT_EQ(edit->GetText(), L"banana");
    EXPECT_EQ(edit->GetItemIndex(), -1);
    Key(VK_RETURN);
    EXPECT_EQ(edit->GetItemIndex(), -1);
    edit->SetItemIndex(2);
    EXPECT_EQ(edit->GetItemIndex(), -1);
    ClickButton();
    ASSERT_TRUE(Open());
    // The list still opens without items and then holds its header row alone.
    EXPECT_EQ(List()->GetRowCount(), 1);
    Key(VK_ESCAPE);
    EXPECT_EQ(edit->GetItemIndex(), -1);
}

// ---------------------------------------------------------------------------
// Sizes.

TEST_F(MultiColumnDropDownTest, PopupHeightSnapsToWholeRowsOnlyWhenFixedAndRowsHaveHeight)
{
    // With the popup's header and footer hidden, 27 pixels of the height do not belong to rows. Of
    // 200 that leaves 173, which holds 7 rows of 22, or 154, and 154 + 27 gives 181. A height of 1
    // divides evenly and keeps 200. Row heights of 0 and below leave the value alone, as does a
    // sizeable popup.
    edit->GetDropDownHeader()->SetVisible(false);
    edit->GetDropDownFooter()->SetVisible(false);
    struct Case {
        bool Sizeable;
        int RowHeight;
        int Height;
        int Expected;
    };
    const Case cases[] = {
        {false, 22, 200, 181}, {true, 22, 200, 200}, {false, 0, 200, 200}, {false, -3, 200, 200}, {false, 1, 200, 200},
    };
    for (const Case& c : cases) {
        edit->SetDropDownSizeable(c.Sizeable);
        edit->SetDropDownRowHeight(c.RowHeight);
        int h = c.Height;
        // The height is passed by reference: it goes in as proposed and comes back snapped.
        edit->AfterDropDown(h);
        EXPECT_EQ(h, c.Expected) << "sizeable " << c.Sizeable << " row height " << c.RowHeight;
    }
    edit->GetDropDownHeader()->SetVisible(true);
    edit->GetDropDownHeader()->SetHeight(30);
    edit->SetDropDownSizeable(false);
    edit->SetDropDownRowHeight(22);
    int h = 200;
    edit->AfterDropDown(h);
    // The visible popup header takes 30 more pixels, so 200 - 57 leaves 143 for the rows. Six rows
    // of 22 fit, which makes 132, and the result is 189.
    EXPECT_EQ(h, 30 + 25 + 2 + (143 / 22) * 22);

    // Opened: the popup takes the snapped height.
    edit->SetDropDownRowHeight(0);
    ClickButton();
    ASSERT_TRUE(Open());
    EXPECT_GT(edit->GetDropDownForm()->GetHeight(), 0);
    Key(VK_ESCAPE);
}

TEST_F(MultiColumnDropDownTest, ColumnsAreScaledToThePopupWidth)
{
    edit->GetColumns()->Clear();
    for (int i = 0; i < 3; ++i)
        AddColumn(L"c", 80);
    SetRows({{L"a", L"b", L"c"}});
    edit->SetDropDownAutoWidth(false);
    // The stored widths add up to 240 and the popup is 300 wide, so each 80 becomes 80 * 300 / 240
    // = 100. Automatic width has to be off, since the popup would otherwise not be bound to the
    // 300. The list has columns of its own, which is why the scaling leaves the edit's columns at
    // 80.
    edit->SetDropDownWidth(300);
    ClickButton();
    ASSERT_TRUE(Open());
    ASSERT_EQ(edit->GetDropDownForm()->GetWidth(), 300);
    for (int c = 0; c < 3; ++c)
        EXPECT_EQ(List()->GetColWidths(c), 100) << c;
    EXPECT_EQ(edit->GetColumns()->GetItem(0)->GetWidth(), 80) << "the stored widths stay";
    Key(VK_ESCAPE);
}

TEST_F(MultiColumnDropDownTest, AnAutoWidthPopupFollowsTheColumns)
{
    edit->GetColumns()->Clear();
    for (int i = 0; i < 3; ++i)
        AddColumn(L"c", 80);
    SetRows({{L"a", L"b", L"c"}});
    // With scaling off the dependence turns round: the columns keep their widths and the popup is
    // made to fit them, three times 80 plus a border on both sides.
    edit->SetColumnSizeWithDropDown(false);
    ClickButton();
    ASSERT_TRUE(Open());
    EXPECT_EQ(edit->GetDropDownForm()->GetWidth(), 240 + 2 * edit->GetDropDownBorderWidth());
    Key(VK_ESCAPE);
}

TEST_F(MultiColumnDropDownTest, AutoSizedAndWrappedColumnsFollowTheMeasuredText)
{
    edit->GetColumns()->Clear();
    // The header is longer than every entry, so a width that included it would miss the expected
    // value. The font size of 14 likewise reveals a measurement made in some other font.
    TDropDownColumn* sized = AddColumn(L"a very long header that is not measured", 10);
    sized->SetAutoSize(true);
    sized->GetFont()->SetSize(14);
    TDropDownColumn* wrapped = AddColumn(L"Notes", 60);
    wrapped->SetWordwrap(true);
    const String longNote = L"one two three four five six seven eight nine ten";
    // The three items cover a text on one line, a note that wraps and empty texts. They stand in
    // list rows 1, 2 and 3.
    SetRows({{L"short", L"x"}, {L"the widest entry", longNote.c_str()}, {L"", L""}});
    edit->SetColumnSizeWithDropDown(false);
    ClickButton();
    ASSERT_TRUE(Open());

    auto* canvas = static_cast<TControlCanvas*>(edit->GetDropDownForm()->GetCanvas());
    canvas->GetFont()->Assign(sized->GetFont());
    // DT_CALCRECT draws nothing and shrinks the rectangle to the text, so r.right is the width of
    // the widest entry. The column has to be that plus 6, both in the grid and in the list's own
    // column object.
    RECT r{0, 0, 1000, 500};
    const String widest = L"the widest entry";
    DrawTextW(canvas->GetHandle(), widest.c_str(), static_cast<int>(widest.size()), &r, DT_SINGLELINE | DT_CALCRECT);
    EXPECT_EQ(List()->GetColWidths(0), r.right + 6);
    EXPECT_EQ(List()->GetColumns()->GetItem(0)->GetWidth(), r.right + 6);

    canvas->GetFont()->Assign(wrapped->GetFont());
    // For the wrapped column the width of 60 is given and the height is the result: DT_WORDBREAK
    // breaks the note into lines and w.bottom receives their total height.
    RECT w{0, 0, 60, 500};
    DrawTextW(canvas->GetHandle(), longNote.c_str(), static_cast<int>(longNote.size()), &w, DT_WORDBREAK | DT_CALCRECT);
    // The note must need more than the least row height of 24. If it did not, the row would be 24
    // high with or without wrapping and the next check would prove nothing.
    ASSERT_GT(w.bottom + 6, 24);
    canvas->FreeHandle();
    EXPECT_EQ(List()->GetRowHeights(2), w.bottom + 6);
    EXPECT_EQ(List()->GetRowHeights(1), 24) << "a one-line row keeps the least height";
    EXPECT_EQ(List()->GetRowHeights(3), 24) << "an empty row too";
    EXPECT_EQ(List()->GetRowHeights(0), 25) << "the header row";
    Key(VK_ESCAPE);
}

// ---------------------------------------------------------------------------
// Cells in a DIB.

class MultiColumnPaintTest : public MultiColumnDropDownTest {
protected:
    // The settings have to be made before this call, since the snapshot holds the list as it
    // looked on opening. To see a later change, a test drops the snapshot, closes the list and
    // calls this again.
    void OpenAndSnap()
    {
        ClickButton();
        ASSERT_TRUE(Open());
        snap = std::make_unique<TSnapshot>(List());
    }
    void TearDown() override
    {
        // The snapshot goes before the popup it was taken from, and the popup is closed before the
        // base class takes down the form. A test may therefore end with the list still open.
        snap.reset();
        if (Open())
            edit->HideDropDown(true);
        MultiColumnDropDownTest::TearDown();
    }
    std::unique_ptr<TSnapshot> snap;
};

TEST_F(MultiColumnPaintTest, HeaderGradientSelectionBandAndLines)
{
    // A TColor holds blue in its high byte and red in its low byte, so this is pure blue and the
    // next one pure red. That is why the top of the header is checked for blue and the bottom for
    // red.
    edit->SetHeaderColor(0xFF0000);
    edit->SetHeaderColorTo(0x0000FF);
    edit->SetSelectionColorStyle(scCustom);
    edit->SetSelectionColor(clLime);
    edit->SetItemIndex(1);
    // Scaling is switched off so that the first column stays 80 wide and the fixed positions 40,
    // 60 and 70 lie inside it.
    edit->SetColumnSizeWithDropDown(false);
    OpenAndSnap();
    const TRect header = List()->CellRect(0, 0);
    const TColor top = snap->Pixel(60, header.top);
    EXPECT_GE(GetBValue(top), 0xF0);
    EXPECT_LE(GetRValue(top), 0x10) << "the gradient starts in HeaderColor";
    const TColor bottom = snap->Pixel(60, header.bottom - 3);
    EXPECT_LE(GetBValue(bottom), 0x10);
    EXPECT_GE(GetRValue(bottom), 0xE0) << "and ends near HeaderColorTo";
    EXPECT_EQ(snap->Pixel(60, header.bottom - 1), 0xD1BBA4) << "fixed line colour below the header";

    // Item 1 is chosen and stands in row 2. Row 3 serves as the unchosen row beside it, with a
    // white background.
    const TRect chosen = List()->CellRect(0, 2);
    EXPECT_EQ(snap->Pixel(70, chosen.top + 3), clLime) << "the selection band";
    const TRect plain = List()->CellRect(0, 3);
    EXPECT_EQ(snap->Pixel(70, plain.top + 3), clWhite);
    EXPECT_EQ(snap->Pixel(40, plain.bottom - 1), 0xF1EDEB) << "data line colour of the Office 2007 selection";
    // The vertical lines the grid keeps from its defaults: data and header cells end in one.
    EXPECT_EQ(snap->Pixel(plain.right - 1, plain.top + 5), 0xF1EDEB);
    // The pixel next to the line is white again, so the vertical line is exactly one pixel wide.
    EXPECT_EQ(snap->Pixel(plain.right - 2, plain.top + 5), clWhite);
    EXPECT_EQ(snap->Pixel(header.right - 1, header.top + 5), 0xD1BBA4);
}

TEST_F(MultiColumnPaintTest, LineColoursFollowTheSelectionStyle)
{
    struct Row {
        TSelectionColorStyle Style;
        TColor Line;
    };
    const Row rows[] = {{scOffice2007, 0xF1EDEB}, {scWindowsVista, 0xECECF0}, {scWindows7, 0xECECF0}};
    edit->SetColumnSizeWithDropDown(false);
    for (const Row& row : rows) {
        edit->SetSelectionColorStyle(row.Style);
        OpenAndSnap();
        const TRect plain = List()->CellRect(0, 3);
        EXPECT_EQ(snap->Pixel(40, plain.bottom - 1), row.Line) << row.Style;
        // The snapshot and the popup both go before the next style is set, so every style is seen
        // on a freshly opened list.
        snap.reset();
        Key(VK_ESCAPE);
    }
}

TEST_F(MultiColumnPaintTest, ImageColumnDrawsItemImagesButNotInItsHeader)
{
    TImageList* images = NewImageList(form, 16, 16, {clRed});
    edit->SetImages(images);
    edit->GetColumns()->GetItem(0)->SetColumnType(AdvMultiColumnDropDown::ctImage);
    // The image list holds a single red square of 16 by 16. Item 0 is given it, while the item in
    // row 2 is left without an image.
    edit->GetItems()->GetItem(0)->SetImageIndex(0);
    edit->SetColumnSizeWithDropDown(false);
    OpenAndSnap();
    const TRect header = List()->CellRect(0, 0);
    const TRect first = List()->CellRect(0, 1);
    // The terms are the 1 pixel of the line, 2 of margin and half of the 16 pixel image, so the
    // point is the middle of the image. The header and the row without an image are probed at the
    // same x.
    const int x = first.left + 1 + 2 + 8;
    EXPECT_EQ(snap->Pixel(x, first.top + first.Height() / 2), clRed);
    EXPECT_NE(snap->Pixel(x, header.top + header.Height() / 2), clRed);
    const TRect second = List()->CellRect(0, 2);
    EXPECT_NE(snap->Pixel(x, second.top + second.Height() / 2), clRed) << "an item without image";
}

TEST_F(MultiColumnPaintTest, EllipsisEndsTextThatDoesNotFit)
{
    const String wide(30, L'W');
    SetRows({{wide.c_str(), L""}, {wide.c_str(), L""}});
    TDropDownColumn* column = edit->GetColumns()->GetItem(0);
    column->GetFont()->SetColor(clRed);
    column->SetWidth(70);
    edit->SetColumnSizeWithDropDown(false);
    // No item is chosen, since a selected row would be drawn in the selection's text colour and
    // the count of red pixels would say nothing.
    edit->SetItemIndex(-1);
    OpenAndSnap();
    const TRect cell = List()->CellRect(0, 2);
    const TRect area(cell.left, cell.top, cell.right, cell.bottom);
    const int clipped = snap->Count(clRed, area);
    EXPECT_EQ(snap->Count(clRed, TRect(cell.right, cell.top, cell.right + 40, cell.bottom)), 0)
        << "nothing spills into the next column";
    snap.reset();
    Key(VK_ESCAPE);
    column->SetEllipsis(true);
    OpenAndSnap();
    // Dots have far fewer pixels than the letters W they replace, so the count drops. It must not
    // reach zero, which would mean that the text had vanished.
    const int ended = snap->Count(clRed, area);
    EXPECT_GT(ended, 0);
    EXPECT_LT(ended, clipped) << "the dots replace the last letters";
}

// A cell's text in its column's alignment, data cells in the column's font,
// the header in the header font, the selected row in SelectionTextColor, and
// the text event's word last.
TEST_F(MultiColumnPaintTest, CellsTakeTheColumnsAlignmentTheirFontsAndTheTextEvent)
{
    // Four different colours let the pixels tell which font drew them: the first column, the
    // header, the second column or the selected row.
    const TColor data = RGB(200, 0, 0), head = RGB(0, 0, 200), other = RGB(0, 130, 0), chosen = RGB(130, 0, 130);
    edit->GetColumns()->GetItem(0)->GetFont()->SetColor(data);
    edit->GetColumns()->GetItem(1)->GetFont()->SetColor(other);
    edit->GetHeaderFont()->SetColor(head);
    edit->SetHeaderColorTo(clNone);
    edit->SetSelectionTextColor(chosen);
    edit->SetColumnSizeWithDropDown(false);
    edit->SetItemIndex(1);
    std::vector<std::pair<int, int>> asked;
    // The row passed to the event counts the header, so row 4 is Cherry, and its "dark red" is the
    // one text removed. Recording the cells asked for shows later that the event really reached
    // that cell.
    edit->OnDropDownGetItemText = [&](TObject* Sender, int Column, int Row, String& Text) {
        EXPECT_EQ(Sender, edit);
        asked.emplace_back(Column, Row);
        if (Column == 1 && Row == 4)
            Text.clear();
    };
    struct Case {
        TAlignment alignment;
        const char* name;
    };
    const Case cases[] = {{taLeftJustify, "left"}, {taRightJustify, "right"}, {taCenter, "centre"}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        edit->GetColumns()->GetItem(0)->SetAlignment(c.alignment);
        asked.clear();
        OpenAndSnap();
        // Row 0 is checked in the header font's colour and row 3 in the column's, so one set of
        // limits covers both the header and an ordinary data cell.
        for (const auto& [row, colour] : {std::pair<int, TColor>{0, head}, {3, data}}) {
            const TRect cell = List()->CellRect(0, row);
            const TRect ink = snap->Extent(colour, cell);
            ASSERT_FALSE(ink.IsEmpty()) << "row " << row;
            // Inside the line width of 1, 2 from the left. The letters'
            // smoothed edges are not of the font's colour: a few pixels of
            // room at the ends.
            const int left = cell.left + 1 + 2, right = cell.right - 1;
            switch (c.alignment) {
            case taLeftJustify:
                EXPECT_GE(ink.left, left) << "row " << row;
                EXPECT_LE(ink.left, left + 3) << "row " << row;
                break;
            case taRightJustify:
                EXPECT_LE(ink.right, right) << "row " << row;
                EXPECT_GE(ink.right, right - 8) << "row " << row;
                break;
            default:
                // The sums are twice the centres, which avoids halving odd numbers. A difference
                // of 8 therefore allows the text to lie 4 pixels off the middle.
                EXPECT_LE(std::abs((ink.left + ink.right) - (left + right)), 8) << "row " << row;
                break;
            }
        }
        EXPECT_EQ(snap->Count(data, List()->CellRect(0, 0)), 0) << "the header in the header font";
        EXPECT_GT(snap->Count(chosen, List()->CellRect(0, 2)), 0) << "the selected row";
        // The selected row must have lost the column's colour altogether, and not just have gained
        // the selection's.
        EXPECT_EQ(snap->Count(data, List()->CellRect(0, 2)), 0);
        EXPECT_GT(snap->Count(other, List()->CellRect(1, 3)), 0);
        EXPECT_EQ(snap->Count(other, List()->CellRect(1, 4)), 0) << "the event cleared it";
        EXPECT_NE(std::find(asked.begin(), asked.end(), std::make_pair(1, 4)), asked.end());
        snap.reset();
        Key(VK_ESCAPE);
    }
}

TEST_F(MultiColumnPaintTest, AnOwnerDrawnCellIsTheHandlersAlone)
{
    std::vector<std::pair<int, int>> drawn;
    edit->OnDropDownDrawItem = [&](TObject* Sender, int Column, int Row, TCanvas* ACanvas, TRect ARect) {
        EXPECT_EQ(Sender, edit);
        drawn.emplace_back(Column, Row);
        // Every cell gets a colour made from its position: column 1 in row 4 becomes RGB(10, 80,
        // 99). A cell painted with the arguments of another one would be noticed.
        ACanvas->GetBrush()->SetColor(RGB(10 * Column, 20 * Row, 99));
        ACanvas->FillRect(ARect);
    };
    OpenAndSnap();
    for (int row = 0; row < 5; ++row)
        for (int col = 0; col < 2; ++col) {
            SCOPED_TRACE(testing::Message() << col << "," << row);
            EXPECT_NE(std::find(drawn.begin(), drawn.end(), std::make_pair(col, row)), drawn.end());
            const TRect cell = List()->CellRect(col, row);
            // The count has to equal the full area of the cell, so a single pixel drawn over the
            // handler's fill makes it fail. Row 0 is included, which means the header is left to
            // the handler too.
            EXPECT_EQ(snap->Count(RGB(10 * col, 20 * row, 99), cell), cell.Width() * cell.Height())
                << "no text, line or band of the list's";
        }
}

// The wheel moves the open list's row without choosing it; Enter chooses;
// Alt+Up closes the list from within.
TEST_F(MultiColumnDropDownTest, TheWheelInTheOpenListMovesWithoutChoosing)
{
    edit->SetItemIndex(0);
    ClickButton();
    ASSERT_TRUE(Open());
    // The list opens on row 1, the row of Apple, and the pointer is put there so that the wheel
    // acts on the list and not on the edit.
    const TRect cell = List()->CellRect(0, 1);
    MoveMouse(List(), {cell.left + 5, cell.top + 5});
    Wheel(-1);
    Wheel(-1);
    // Two notches lead from row 1 to row 3 while the edit keeps Apple. Enter then takes the row as
    // it stands, which is item 2, and OnSelect fires once for the whole sequence.
    EXPECT_EQ(List()->GetRow(), 3);
    EXPECT_EQ(edit->GetItemIndex(), 0) << "not chosen by the wheel";
    EXPECT_EQ(edit->GetText(), L"Apple");
    EXPECT_TRUE(Open());
    Key(VK_RETURN);
    EXPECT_FALSE(Open());
    EXPECT_EQ(edit->GetItemIndex(), 2);
    EXPECT_EQ(edit->GetText(), L"Banana");
    EXPECT_EQ(selects, 1);

    Sleep(260);
    ClickButton();
    ASSERT_TRUE(Open());
    EXPECT_TRUE(List()->Focused());
    Key(VK_UP, VK_MENU);
    EXPECT_FALSE(Open());
    EXPECT_EQ(edit->GetItemIndex(), 2);
}

// A press on the partly shown last row scrolls it in; the row the release
// then lies over does not replace it.
TEST_F(MultiColumnDropDownTest, AClickOnThePartlyShownRowChoosesThatRow)
{
    SetNumberedRows(30, L"i");
    edit->SetDropDownHeight(200);
    ClickButton();
    ASSERT_TRUE(Open());
    // The rows counted as visible are the fully shown ones, so the row right after them is the one
    // cut off by the lower edge.
    const int partly = List()->GetTopRow() + List()->GetVisibleRowCount();
    const POINT at{10, List()->GetClientHeight() - 2};
    int col = -1, row = -1;
    // Confirms that the lower edge does cut a row. If the rows filled the list exactly, the click
    // would not test what it is meant to.
    List()->MouseToCell(at.x, at.y, col, row);
    ASSERT_EQ(row, partly) << "the point lies on the partly shown row";
    Click(List(), at);
    EXPECT_FALSE(Open());
    // Scrolling during the press moves another row under the pointer before the release. The
    // choice must stay with the pressed row, whose item is one less because of the header.
    EXPECT_EQ(edit->GetItemIndex(), partly - 1);
    EXPECT_EQ(edit->GetText(), L"i" + Format(L"%.2d", {partly - 1}));
}

TEST_F(MultiColumnDropDownTest, AssignCopiesTheSettingsAndTheIndexButNotTheText)
{
    auto* copy = New<TAdvMultiColumnDropDown>(form);
    copy->SetParent(form);
    // The settings get values that differ from one another, so a setting copied into the wrong
    // place shows up. Turning the flags away from what a new control has is meant to do the same
    // for a setting left out.
    edit->SetCaseSensitive(true);
    edit->SetDropDownAutoWidth(false);
    edit->SetDropDownRowHeight(30);
    edit->SetLineColor(RGB(1, 2, 3));
    edit->SetFixedLineColor(RGB(4, 5, 6));
    edit->SetColumnSizing(true);
    edit->SetColumnSizeWithDropDown(false);
    edit->SetHeaderColor(RGB(7, 8, 9));
    edit->SetHeaderColorTo(RGB(10, 11, 12));
    edit->SetHeaderHeight(33);
    edit->GetHeaderFont()->SetColor(RGB(13, 14, 15));
    edit->SetLookupColumn(1);
    edit->SetSelectionTextColor(RGB(16, 17, 18));
    edit->SetItemIndex(2);
    // The lookup column is now the second one, so item 2 shows yellow. The copy could only show
    // that text by taking it over or looking it up, and its own "kept" rules out both.
    ASSERT_EQ(edit->GetText(), L"yellow");
    copy->SetText(L"kept");
    copy->Assign(edit);
    EXPECT_TRUE(copy->GetCaseSensitive());
    EXPECT_FALSE(copy->GetDropDownAutoWidth());
    EXPECT_EQ(copy->GetDropDownRowHeight(), 30);
    EXPECT_EQ(copy->GetLineColor(), RGB(1, 2, 3));
    EXPECT_EQ(copy->GetFixedLineColor(), RGB(4, 5, 6));
    EXPECT_TRUE(copy->GetColumnSizing());
    EXPECT_FALSE(copy->GetColumnSizeWithDropDown());
    EXPECT_EQ(copy->GetHeaderColor(), RGB(7, 8, 9));
    EXPECT_EQ(copy->GetHeaderColorTo(), RGB(10, 11, 12));
    EXPECT_EQ(copy->GetHeaderHeight(), 33);
    EXPECT_EQ(copy->GetHeaderFont()->GetColor(), RGB(13, 14, 15));
    EXPECT_EQ(copy->GetLookupColumn(), 1);
    EXPECT_EQ(copy->GetSelectionTextColor(), RGB(16, 17, 18));
    // Columns and items are compared down to a header and a cell text, so equal counts with empty
    // contents would not pass.
    ASSERT_EQ(copy->GetColumns()->Count(), 2);
    EXPECT_EQ(copy->GetColumns()->GetItem(1)->GetHeader(), L"Colour");
    ASSERT_EQ(copy->GetItems()->Count(), 4);
    EXPECT_EQ(copy->GetItems()->GetItem(3)->GetText()->Get(1), L"dark red");
    EXPECT_EQ(copy->GetItemIndex(), 2);
    EXPECT_EQ(copy->GetText(), L"kept") << "the index alone";
    copy->Free();
}

// ---------------------------------------------------------------------------
// Component styles.

TEST_F(MultiColumnDropDownTest, ComponentStylesSetTheListColours)
{
    struct Row {
        TPackStyle Style;
        TColor HeaderColor, HeaderColorTo, Line, FixedLine, Selection, SelectionTo, HeaderFont, SelectionText;
    };
    const Row rows[] = {
        {tsOffice2003Blue, 0xD68759, 0x933803, 0x962D00, 0x962D00, 0xD7FFFD, 0x58D4FC, 0xFFFFFF, clBlack},
        {tsOffice2003Silver, 0xBDA4A5, 0x957475, 0x947C7C, 0x947C7C, 0xD7FFFD, 0x58D4FC, 0xFFFFFF, clBlack},
        {tsWindowsXP, clBtnFace, clBtnFace, 0xC0C0C0, clBlack, clHighlight, clHighlight, clBlack, clHighlightText},
        {tsWindows7, 0xFDFBFA, 0xFDF3EB, 0xFBD6B8, 0xFBD6B8, 0xFCEBDC, 0xFCDBC1, clBlack, clBlack},
        {tsOffice2010Blue, 0xEDDBCD, clNone, 0xEEDDCF, 0xEEDDCF, 0x6CD0FF, 0x6CD0FF, 0x5B391E, clBlack},
        {tsOffice2016Black, 0x444444, clNone, 0x6A6A6A, 0x6A6A6A, 0x444444, 0x444444, 0xFFFFFF, 0xFFFFFF},
        {tsCustom, 0x444444, clNone, 0x6A6A6A, 0x6A6A6A, 0x444444, 0x444444, 0xFFFFFF, 0xFFFFFF},
    };
    // Rows run in order: Silver keeps the header font colour Blue gave, and
    // tsCustom changes nothing of Office 2016 Black.
    for (const Row& row : rows) {
        edit->SetComponentStyle(row.Style);
        EXPECT_EQ(edit->GetHeaderColor(), row.HeaderColor) << int(row.Style);
        EXPECT_EQ(edit->GetHeaderColorTo(), row.HeaderColorTo) << int(row.Style);
        EXPECT_EQ(edit->GetLineColor(), row.Line) << int(row.Style);
        EXPECT_EQ(edit->GetFixedLineColor(), row.FixedLine) << int(row.Style);
        EXPECT_EQ(edit->GetSelectionColor(), row.Selection) << int(row.Style);
        EXPECT_EQ(edit->GetSelectionColorTo(), row.SelectionTo) << int(row.Style);
        EXPECT_EQ(edit->GetHeaderFont()->GetColor(), row.HeaderFont) << int(row.Style);
        EXPECT_EQ(edit->GetSelectionTextColor(), row.SelectionText) << int(row.Style);
    }
}

TEST(MultiColumnDropDownDefaults, ConstructionLeavesTheLunaColours)
{
    // There is no owner and no form, so the values read here are those the constructor alone sets.
    // TOwned frees the control at the end.
    TOwned<TAdvMultiColumnDropDown> edit(New<TAdvMultiColumnDropDown>(nullptr));
    EXPECT_EQ(edit->GetLineColor(), 0xF1EDEB);
    EXPECT_EQ(edit->GetFixedLineColor(), 0xD1BBA4);
    EXPECT_EQ(edit->GetSelectionColor(), 0xD7FFFD);
    EXPECT_EQ(edit->GetSelectionColorTo(), 0x58D4FC);
    EXPECT_EQ(edit->GetHeaderFont()->GetColor(), 0x723708);
    EXPECT_EQ(edit->GetHeaderColor(), clWhite);
    EXPECT_EQ(edit->GetHeaderColorTo(), 0x808080);
    EXPECT_EQ(edit->GetItemIndex(), -1);
    EXPECT_EQ(edit->GetDropDownHeight(), 200);
    // The list already exists and sits in the popup's form before the first opening, so it can be
    // set up without showing anything.
    ASSERT_NE(edit->GetListGrid(), nullptr);
    EXPECT_EQ(edit->GetListGrid()->GetParent(), edit->GetDropDownForm());
    // The list: a flat, borderless grid that draws its own lines.
    auto* list = edit->GetListGrid();
    EXPECT_FALSE(list->GetCtl3D());
    EXPECT_EQ(list->GetBorderStyle(), bsNone);
    // The grid's own line width is 0, so the base class leaves no room for lines. The width of 1
    // is kept separately and used when the cells paint their lines themselves, inside the cell.
    EXPECT_EQ(list->GetGridLineWidth(), 0);
    EXPECT_EQ(list->GetOwnGridLineWidth(), 1);
    EXPECT_EQ(list->GetFixedRows(), 1);
    EXPECT_EQ(list->GetFixedCols(), 0);
    EXPECT_FALSE(list->GetDefaultDrawing());
    const TGridOptions options = list->GetOptions();
    EXPECT_TRUE(options.Contains(goHorzLine) && options.Contains(goTabs) && options.Contains(goRowSelect));
    EXPECT_FALSE(options.Contains(goRangeSelect) || options.Contains(goDrawFocusSelected));
}

} // namespace
