// The detail drop-down through real keys, wheel and clicks: completion of
// typed text, Enter, the arrow and page keys with the popup open and closed,
// type-ahead in real time, a click on an item, Escape, and the painting of
// captions and notes.
#include "AdvDetailDropDown.h"
#include "DropDownInput.h"
#include "SysUtils.h"

using namespace pack_test;
using namespace dropdown_input;

namespace {

// Fixture with a focused editor whose three captions overlap on purpose: Alpha is a prefix of
// Alphabet, so completion and type-ahead have two candidates, and Beta has its first letter to
// itself. Tests read the choice twice, from the editor and from the popup's list.
class DetailDropDownTest : public FormTest {
protected:
    void SetUp() override
    {
        FormTest::SetUp();
        edit = New<TAdvDetailDropDown>(form);
        edit->SetBounds(20, 20, 200, 21);
        edit->SetParent(form);
        edit->SetTabStop(true);
        // The order decides the results below: Alpha at 0 comes before Alphabet at 2, so a shared
        // prefix resolves to Alpha first.
        SetCaptions({L"Alpha", L"Beta", L"Alphabet"});
        edit->OnSelect = [this](TObject*) { ++selects; };
        ShowForm();
        // Focus comes after ShowForm because a window must be visible to take it, and the
        // simulated keys go to whatever has the focus.
        edit->SetFocus();
        Pump();
    }
    // Replaces the items instead of adding to them, so indices restart at 0 in the order given. It
    // may also be called while the popup is open, as the stale list test does.
    void SetCaptions(std::initializer_list<const wchar_t*> Captions)
    {
        edit->GetItems()->Clear();
        for (const wchar_t* caption : Captions)
            edit->GetItems()->Add()->SetCaption(caption);
    }
    void Open()
    {
        edit->ShowDropDown();
        Pump();
        ASSERT_TRUE(edit->GetDroppedDown());
    }
    TAdvCustomItemSelector* List() const { return edit->GetItemSelector(); }
    // The list's own index, kept apart from the editor's, so that a test can tell whether the two
    // agree.
    int ListIndex() const { return List()->GetItemIndex(); }

    TAdvDetailDropDown* edit = nullptr;
    int selects = 0;
};

TEST_F(DetailDropDownTest, TypedTextIsCompletedFromTheFirstMatchingCaption)
{
    Key('A');
    EXPECT_EQ(edit->GetText(), L"alpha") << "the typed a keeps its case";
    // The caret stands after the typed letter and the added "lpha" is selected, 4 characters, so
    // the next key overwrites it.
    EXPECT_EQ(edit->GetSelStart(), 1);
    EXPECT_EQ(edit->GetSelLength(), 4);
    EXPECT_EQ(edit->GetItemIndex(), 0);
    // Backspace removes the completed tail and completes nothing again.
    Key(VK_BACK);
    EXPECT_EQ(edit->GetText(), L"a");
    Key('L');
    Key('P');
    Key('H');
    Key('A');
    Key('B');
    EXPECT_EQ(edit->GetText(), L"alphabet") << "Alphabet follows Alpha";
    // By now "alphab" is typed. Up to "alpha" the first caption still matched; the b rules it out,
    // and Alphabet supplies the selected "et".
    EXPECT_EQ(edit->GetSelLength(), 2);
    EXPECT_EQ(edit->GetItemIndex(), 2);
    // Nothing matches: what was typed stays, anything after the caret goes.
    Key('X');
    EXPECT_EQ(edit->GetText(), L"alphabx");

    // Index -1 also empties the text, so the MatchCase part starts from nothing.
    edit->SetItemIndex(-1);
    edit->MatchCase = true;
    Key('A');
    EXPECT_EQ(edit->GetText(), L"a") << "a does not match Alpha with MatchCase";
    Key(VK_BACK);
    Key('A', VK_SHIFT);
    EXPECT_EQ(edit->GetText(), L"Alpha");
}

TEST_F(DetailDropDownTest, EnterAcceptsOnlyAnExactCaption)
{
    // The text is set without keystrokes and differs from the caption in case alone. Completion
    // ignores case here, but Enter does not: no index, no OnSelect.
    edit->SetRawText(L"beta");
    Key(VK_RETURN);
    EXPECT_EQ(edit->GetItemIndex(), -1);
    EXPECT_EQ(selects, 0);
    edit->SetRawText(L"Beta");
    Key(VK_RETURN);
    EXPECT_EQ(edit->GetItemIndex(), 1);
    EXPECT_EQ(selects, 1);
    EXPECT_EQ(edit->GetText(), L"Beta");
    // With three items the valid indices are 0 to 2, so 7 is ignored and 1 stays. -1 is no error:
    // it means no choice and clears the text as well.
    edit->SetItemIndex(7);
    EXPECT_EQ(edit->GetItemIndex(), 1);
    edit->SetItemIndex(-1);
    EXPECT_EQ(edit->GetItemIndex(), -1);
    EXPECT_EQ(edit->GetText(), L"");
}

TEST_F(DetailDropDownTest, ALongCaptionIsCompletedWholeAndFoundByEnter)
{
    // 1 + 300 + 3 = 304 characters, which neither completion nor the comparison on Enter may cut
    // short.
    const String longCaption = L"Q" + String(300, L'x') + L"end";
    SetCaptions({L"Alpha", longCaption.c_str()});
    // Shift is needed: typed letters keep their case, so a plain q would give a text that differs
    // from the caption, and Enter would refuse it.
    Key('Q', VK_SHIFT);
    EXPECT_EQ(edit->GetText(), longCaption);
    Key(VK_RETURN);
    EXPECT_EQ(edit->GetItemIndex(), 1);
    EXPECT_EQ(edit->GetText(), longCaption);
}

TEST_F(DetailDropDownTest, ArrowsPagesAndWheelOpenAndClosed)
{
    SetCaptions({L"i0", L"i1", L"i2", L"i3", L"i4", L"i5", L"i6", L"i7", L"i8", L"i9"});
    // From no choice the first Down goes to 0, two more go to 2, and Up returns to 1. The popup
    // stays closed, and the text follows the index.
    Key(VK_DOWN);
    EXPECT_EQ(edit->GetItemIndex(), 0);
    Key(VK_DOWN);
    Key(VK_DOWN);
    EXPECT_EQ(edit->GetItemIndex(), 2);
    EXPECT_EQ(edit->GetText(), L"i2");
    Key(VK_UP);
    EXPECT_EQ(edit->GetItemIndex(), 1);
    MoveMouse(edit, {30, 10});
    Wheel(-1);
    EXPECT_EQ(edit->GetItemIndex(), 2);
    Wheel(1);
    EXPECT_EQ(edit->GetItemIndex(), 1);

    edit->SetItemIndex(-1);
    Open();
    // The page size is read from the list, so the expectations are formulas capped at the last
    // index, 9. With n = 4 the keys give: Page Down 3, Page Down 7, Page Up 3, Down 4, two Ups 2.
    const int n = List()->GetVisibleItemCount();
    ASSERT_GT(n, 0);
    Key(VK_NEXT);
    EXPECT_EQ(ListIndex(), std::min(n - 1, 9));
    EXPECT_EQ(edit->GetItemIndex(), ListIndex()) << "the list's choice is the editor's";
    EXPECT_TRUE(edit->GetDroppedDown());
    Key(VK_NEXT);
    EXPECT_EQ(ListIndex(), std::min(2 * n - 1, 9));
    Key(VK_PRIOR);
    EXPECT_EQ(ListIndex(), std::min(n - 1, 9));
    Key(VK_DOWN);
    EXPECT_EQ(ListIndex(), std::min(n, 9));
    Key(VK_UP);
    Key(VK_UP);
    EXPECT_EQ(ListIndex(), std::min(n - 2, 9));
    Key(VK_END);
    EXPECT_EQ(ListIndex(), 9);
    Key(VK_HOME);
    EXPECT_EQ(ListIndex(), 0);
    // The pointer moves onto the list before the wheel turns. One notch down goes from 0 to 1, and
    // the editor's text follows while the popup stays open.
    MoveMouse(List(), {20, 10});
    Wheel(-1);
    EXPECT_EQ(ListIndex(), 1);
    EXPECT_EQ(edit->GetText(), L"i1");
    EXPECT_TRUE(edit->GetDroppedDown());
    edit->HideDropDown(false);
    Pump();
    // Closed, the page keys move too.
    edit->SetFocus();
    Pump();
    Key(VK_NEXT);
    // Closing with false kept index 1, so the closed page step starts there: with n = 4 it lands
    // on 5.
    EXPECT_EQ(edit->GetItemIndex(), std::min(1 + n, 9));
}

TEST_F(DetailDropDownTest, TypeAheadCollectsKeysForHalfASecond)
{
    // Beta and Bear share "Be", so a second letter can move the choice on; Echo stands before
    // Bear, so finding it from there means wrapping round to the start.
    SetCaptions({L"Alpha", L"Beta", L"Echo", L"Bear", L"1 one"});
    Open();
    Key('B');
    EXPECT_EQ(edit->GetCurSearch(), L"B");
    EXPECT_EQ(ListIndex(), 1);
    EXPECT_TRUE(edit->GetDroppedDown()) << "its own selection keeps the popup open";
    Key('E');
    EXPECT_EQ(edit->GetCurSearch(), L"BE");
    EXPECT_EQ(ListIndex(), 3) << "BE: the next item starting so";
    // The timer empties the search text; E alone then.
    const DWORD start = GetTickCount();
    // Pump has to run inside the loop, because the timer's message is handled there; the limit
    // keeps a timer that never fires from hanging the test.
    while (!edit->GetCurSearch().empty() && GetTickCount() - start < 5000) {
        Sleep(20);
        Pump();
    }
    ASSERT_TRUE(edit->GetCurSearch().empty());
    EXPECT_FALSE(edit->GetKeyTimer()->GetEnabled());
    Key('E');
    // The search went on from Bear at 3, passed the end and found Echo at 2. Had "BE" still been
    // kept, the text would be "BEE" and match nothing.
    EXPECT_EQ(ListIndex(), 2);
    // Shift joins nothing; a number-pad digit is a digit.
    while (!edit->GetCurSearch().empty() && GetTickCount() - start < 10000) {
        Sleep(20);
        Pump();
    }
    Key('B', VK_SHIFT);
    EXPECT_EQ(edit->GetCurSearch(), L"B");
    while (!edit->GetCurSearch().empty() && GetTickCount() - start < 15000) {
        Sleep(20);
        Pump();
    }
    Key(VK_NUMPAD1);
    EXPECT_EQ(edit->GetCurSearch(), L"1");
    EXPECT_EQ(ListIndex(), 4);
    edit->HideDropDown(false);
    Pump();
}

TEST_F(DetailDropDownTest, AClickTakesTheItemAndEscapeRestoresTheIndex)
{
    edit->SetItemIndex(0);
    Open();
    // Moving in the open popup changes the editor's index at once, so Escape has to put back the
    // index from before the opening, here 0.
    Key(VK_DOWN);
    EXPECT_EQ(edit->GetItemIndex(), 1);
    Key(VK_ESCAPE);
    EXPECT_FALSE(edit->GetDroppedDown());
    EXPECT_EQ(edit->GetItemIndex(), 0);
    EXPECT_EQ(edit->GetText(), L"Alpha");

    Sleep(260);
    Open();
    // Item rectangles are in the coordinates of the inner panel, so the click goes to that panel
    // and not to the list around it.
    const TRect third = List()->GetItems()->GetItem(2)->GetRect();
    Click(List()->GetItemSelectorPanel(), {third.left + 20, third.top + 8});
    EXPECT_FALSE(edit->GetDroppedDown());
    EXPECT_EQ(edit->GetItemIndex(), 2);
    EXPECT_EQ(edit->GetText(), L"Alphabet");
}

// A pick goes through the editor's text setter: the prefix and suffix stay
// around the caption, and the text kept for a cancel is the picked one.
TEST_F(DetailDropDownTest, APickKeepsPrefixAndSuffix)
{
    edit->SetPrefix(L"<");
    edit->SetSuffix(L">");
    edit->SetItemIndex(0);
    // Reads the text from the window itself, since GetText returns the caption without prefix and
    // suffix. The buffer holds 63 characters and the terminating zero.
    auto windowText = [this] {
        wchar_t text[64] = {};
        GetWindowTextW(edit->Handle(), text, 64);
        return std::wstring(text);
    };
    EXPECT_EQ(windowText(), L"<Alpha>");
    Open();
    Key(VK_DOWN);
    EXPECT_EQ(windowText(), L"<Beta>");
    const TRect first = List()->GetItems()->GetItem(0)->GetRect();
    // Beta is the index now; clicking Alpha picks it back.
    Click(List()->GetItemSelectorPanel(), {first.left + 20, first.top + 8});
    EXPECT_FALSE(edit->GetDroppedDown());
    EXPECT_EQ(edit->GetText(), L"Alpha");
    EXPECT_EQ(windowText(), L"<Alpha>");
    // Picking the item already chosen writes its caption through the setter too.
    edit->SetText(L"Alp");
    Sleep(260);
    Open();
    Click(List()->GetItemSelectorPanel(), {first.left + 20, first.top + 8});
    EXPECT_EQ(windowText(), L"<Alpha>");
    // A cancelled opening brings back the picked text.
    Sleep(260);
    Open();
    Key(VK_DOWN);
    Key(VK_ESCAPE);
    EXPECT_EQ(edit->GetText(), L"Alpha");
    EXPECT_EQ(windowText(), L"<Alpha>");
}

TEST_F(DetailDropDownTest, AStaleListAndPagesWithoutHeightChangeNothing)
{
    Open();
    // Items changed while open: the list still shows three.
    SetCaptions({L"Only"});
    ASSERT_EQ(List()->GetItems()->Count(), 3);
    const TRect third = List()->GetItems()->GetItem(2)->GetRect();
    Click(List()->GetItemSelectorPanel(), {third.left + 20, third.top + 8});
    EXPECT_EQ(edit->GetItemIndex(), -1) << "an index that is no item is ignored";
    // 9 lies outside both the three items shown and the single one the editor now has, and the
    // editor's index stays at -1.
    List()->SetItemIndex(9);
    EXPECT_EQ(edit->GetItemIndex(), -1);
    edit->HideDropDown(false);
    Pump();
    Sleep(260);
    SetCaptions({L"Alpha", L"Beta", L"Alphabet"});
    // Without a height no row count can be worked out: the list reports 0 visible items, and a
    // page key must leave the index at -1.
    edit->SetItemHeight(0);
    Open();
    EXPECT_EQ(List()->GetVisibleItemCount(), 0);
    Key(VK_NEXT);
    EXPECT_EQ(ListIndex(), -1) << "no page without an item height";
    edit->HideDropDown(false);
    Pump();
}

TEST_F(DetailDropDownTest, CaptionsAndNotesArePainted)
{
    edit->GetItems()->GetItem(0)->SetNotes(L"<b>notes</b> here");
    // Caption and notes get different colours, so the extent of each can be measured on its own in
    // one picture.
    edit->GetCaptionFont()->SetColor(RGB(200, 0, 0));
    edit->GetNotesFont()->SetColor(RGB(0, 0, 200));
    edit->SetItemHeight(40);
    Open();
    TCustomItemSelector* panel = List()->GetItemSelectorPanel();
    TSnapshot picture(panel);
    const TRect item = List()->GetItems()->GetItem(0)->GetRect();
    const TRect caption = picture.Extent(RGB(200, 0, 0), item);
    const TRect notes = picture.Extent(RGB(0, 0, 200), item);
    ASSERT_FALSE(caption.IsEmpty());
    ASSERT_FALSE(notes.IsEmpty());
    EXPECT_GE(caption.left, item.left + 4);
    EXPECT_GE(notes.top, caption.bottom - 2) << "notes below the caption";
    const TRect second = List()->GetItems()->GetItem(1)->GetRect();
    EXPECT_TRUE(picture.Extent(RGB(0, 0, 200), second).IsEmpty()) << "no notes, none drawn";
    // The second item's caption is there, which shows that the item was painted and that the
    // missing notes are not just an empty picture.
    EXPECT_FALSE(picture.Extent(RGB(200, 0, 0), second).IsEmpty());
    edit->HideDropDown(false);
    Pump();
}

TEST_F(DetailDropDownTest, StylesColourTheItems)
{
    edit->SetComponentStyle(tsOffice2016Black);
    EXPECT_EQ(edit->GetItemAppearance()->BorderColorHot, 0x6A6A6A);
    EXPECT_EQ(edit->GetItemAppearance()->GetFont()->GetColor(), 0xFFFFFF);
    Open();
    EXPECT_EQ(List()->GetItemAppearance()->ColorHot, 0x6A6A6A) << "loaded into the list at opening";
    edit->HideDropDown(false);
    Pump();
    // Set with the popup closed, this reaches the list's appearance directly and leaves the
    // editor's untouched, the reverse of the component style above, which the list took over at
    // opening.
    edit->SetSelectionColorStyle(scWindows7);
    EXPECT_EQ(List()->GetItemAppearance()->ColorHot, 0xFCEBDC);
    EXPECT_EQ(edit->GetItemAppearance()->ColorHot, 0x6A6A6A) << "the editor's own appearance stays";
}

} // namespace
