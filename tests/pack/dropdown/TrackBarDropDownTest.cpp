// The track bar editor and the platform track bar under it: values read back
// from the track bar, the arrow keys, drags over the edit, the popup's track
// bar moved by its own keys and thumb, and texts that are no number.
#include "AdvTrackBarDropDown.h"
#include "DropDownInput.h"
#include "SysUtils.h"
#include <commctrl.h>

using namespace pack_test;
using namespace dropdown_input;

namespace {

// A table of setter calls on one bar, where each row builds on the state left by the rows before.
// Positions are clamped into the range, while a Min above Max or a Max below Min is refused and
// leaves the range alone. A Min above the position pushes it up: with Max at 30, Min 20 moves 0 to
// 20 and counts as a change.
TEST(TrackBarTest, KeepsThePositionInsideTheRangeAndReportsRealMovesOnly)
{
    // Created without an owner, so TOwned has to free it. It has no parent either: the rules are
    // tested on the control by itself.
    TOwned<TTrackBar> bar(New<TTrackBar>(nullptr));
    int changes = 0;
    bar->OnChange = [&](TObject*) { ++changes; };
    struct Step {
        const char* what;
        // A pointer to the setter lets one table drive SetPosition, SetMin and SetMax.
        void (TTrackBar::*set)(int);
        // The value passed, then the state expected afterwards. changes is the running total since
        // the start, not the count for the row, so a row that repeats the number above it expects
        // no OnChange.
        int value, min, max, position, changes;
    } steps[] = {
        {"position inside", &TTrackBar::SetPosition, 4, 0, 10, 4, 1},
        {"same position", &TTrackBar::SetPosition, 4, 0, 10, 4, 1},
        {"position past Max", &TTrackBar::SetPosition, 15, 0, 10, 10, 2},
        {"position below Min", &TTrackBar::SetPosition, -5, 0, 10, 0, 3},
        {"Min above Max", &TTrackBar::SetMin, 20, 0, 10, 0, 3},
        {"Max below Min", &TTrackBar::SetMax, -1, 0, 10, 0, 3},
        {"Max raised", &TTrackBar::SetMax, 30, 0, 30, 0, 3},
        {"Min moving the position", &TTrackBar::SetMin, 20, 20, 30, 20, 4},
        {"Max moving the position", &TTrackBar::SetMax, 25, 20, 25, 20, 4},
        {"Min equal to Max", &TTrackBar::SetMin, 25, 25, 25, 25, 5},
    };
    for (const Step& s : steps) {
        (bar.get()->*s.set)(s.value);
        EXPECT_EQ(bar->GetMin(), s.min) << s.what;
        EXPECT_EQ(bar->GetMax(), s.max) << s.what;
        EXPECT_EQ(bar->GetPosition(), s.position) << s.what;
        EXPECT_EQ(changes, s.changes) << s.what;
    }
}

// Fixture with a new edit on a shown form, focused last because only a control in a visible window
// can take the focus. The form is passed as its owner.
class TrackBarDropDownTest : public FormTest {
protected:
    void SetUp() override
    {
        FormTest::SetUp();
        edit = New<TAdvTrackBarDropDown>(form);
        edit->SetBounds(20, 20, 150, 21);
        edit->SetParent(form);
        edit->SetTabStop(true);
        ShowForm();
        edit->SetFocus();
        Pump();
    }
    TAdvTrackBarDropDown* edit = nullptr;
};

TEST_F(TrackBarDropDownTest, StartsWithTheTrackBarDefaultsAndTypingOff)
{
    EXPECT_EQ(edit->GetMin(), 0);
    EXPECT_EQ(edit->GetMax(), 10);
    EXPECT_EQ(edit->GetPosition(), 0);
    EXPECT_EQ(edit->GetPageSize(), 2);
    EXPECT_EQ(edit->GetFrequency(), 1);
    EXPECT_FALSE(edit->GetEditorEnabled());
    EXPECT_EQ(edit->GetEditType(), etNumeric);
    EXPECT_FALSE(edit->GetDropDownHeader()->GetVisible());
    EXPECT_FALSE(edit->GetDropDownFooter()->GetVisible());
    ASSERT_NE(edit->GetTrackBar(), nullptr);
    EXPECT_EQ(edit->GetTrackBar()->GetHeight(), 40);
}

// Values set on the edit go through the track bar's rules, and the getters return what the bar
// accepted: 15 with Max 10 reads back as 10, in Position and in the text.
TEST_F(TrackBarDropDownTest, ValuesAreReadBackFromTheTrackBar)
{
    std::vector<std::string> events;
    edit->OnChange = [&](TObject*) { events.push_back("OnChange"); };
    edit->OnTrackChange = [&](TObject*) { events.push_back("OnTrackChange"); };
    edit->SetPosition(15);
    EXPECT_EQ(edit->GetPosition(), 10);
    EXPECT_EQ(edit->GetText(), L"10");
    // The number of OnChange calls is left open; only the first and the last event are fixed.
    ASSERT_GE(events.size(), 2u);
    EXPECT_EQ(events[0], "OnChange") << "the text is written before OnTrackChange";
    EXPECT_EQ(events.back(), "OnTrackChange");
    // Refused, not clamped: 20 lies above Max 10, so Min stays 0. The -2 for Max below Min is
    // refused in the same way.
    edit->SetMin(20);
    EXPECT_EQ(edit->GetMin(), 0);
    edit->SetMax(-2);
    EXPECT_EQ(edit->GetMax(), 10);
    // Max has to be raised first, or Min 20 would be refused again. The new Min then pushes the
    // position from 10 to 20, and the text follows.
    edit->SetMax(30);
    edit->SetMin(20);
    EXPECT_EQ(edit->GetMin(), 20);
    EXPECT_EQ(edit->GetPosition(), 20);
    EXPECT_EQ(edit->GetText(), L"20");
    edit->SetFrequency(5);
    edit->SetPageSize(3);
    EXPECT_EQ(edit->GetTrackBar()->GetFrequency(), 5);
    EXPECT_EQ(edit->GetTrackBar()->GetPageSize(), 3);
}

TEST_F(TrackBarDropDownTest, TextsThatAreNoNumberKeepPositionAndText)
{
    edit->SetPosition(7);
    // 99999999999 does not fit a 32-bit int, and 1.5 is not a whole number. Each text stays in the
    // edit as typed while Position keeps 7, so the two may differ.
    for (const wchar_t* text : {L"-", L"99999999999", L"abc", L"1.5"}) {
        EXPECT_NO_THROW(edit->SetRawText(text));
        Pump();
        EXPECT_EQ(edit->GetPosition(), 7) << std::string(text, text + wcslen(text));
        EXPECT_EQ(edit->GetText(), text);
    }
    // A valid number after refused texts moves the position again.
    edit->SetRawText(L"3");
    EXPECT_EQ(edit->GetPosition(), 3);
    edit->SetRawText(L"");
    EXPECT_EQ(edit->GetPosition(), 0) << "an empty text is 0";
}

TEST_F(TrackBarDropDownTest, UpAndDownStepByTheFrequencyWhileTypingIsOff)
{
    edit->SetFrequency(3);
    edit->SetPosition(9);
    // 9 + 3 is 12, past Max 10. The key is ignored and not cut to 10, unlike SetPosition with a
    // value past Max.
    Key(VK_DOWN);
    EXPECT_EQ(edit->GetPosition(), 9) << "a step past Max is refused";
    Key(VK_UP);
    EXPECT_EQ(edit->GetPosition(), 6);
    Key(VK_DOWN);
    EXPECT_EQ(edit->GetPosition(), 9);
    Key(VK_UP, VK_MENU);
    EXPECT_EQ(edit->GetPosition(), 9) << "not with Alt";
    // Closes the popup, whether or not the Alt key opened it, so that the last key meets the edit
    // with only typing changed.
    edit->HideDropDown(false);
    Pump();
    edit->SetEditorEnabled(true);
    Key(VK_UP);
    EXPECT_EQ(edit->GetPosition(), 9) << "not with typing on";
}

// Each mouse move is measured from the one before and divided by the page size, here 2, dropping
// the remainder: 7 px give 3 steps, so 5 becomes 8, and 3 px back give 1, so 8 becomes 7.
TEST_F(TrackBarDropDownTest, DraggingOverTheEditStepsByThePageSize)
{
    edit->SetPosition(5);
    MoveMouse(edit, {20, 10});
    MouseButton(MOUSEEVENTF_LEFTDOWN);
    EXPECT_TRUE(edit->GetDroppedDown()) << "the press opens the popup as well";
    MoveMouse(edit, {27, 10});
    EXPECT_EQ(edit->GetPosition(), 8) << "7 px right: +3";
    MoveMouse(edit, {24, 10});
    EXPECT_EQ(edit->GetPosition(), 7) << "3 px left: -1";
    // 1 px divided by 2 is 0, and the remainder is not carried over, so even seven such moves in
    // one direction add up to nothing.
    for (int x = 25; x <= 31; ++x)
        MoveMouse(edit, {x, 10});
    EXPECT_EQ(edit->GetPosition(), 7) << "seven moves of 1 px: nothing";
    MouseButton(MOUSEEVENTF_LEFTUP);
    MoveMouse(edit, {60, 10});
    EXPECT_EQ(edit->GetPosition(), 7) << "the release ends the drag";
    EXPECT_EQ(edit->GetTrackBar()->GetPosition(), 7);

    edit->SetPageSize(0);
    MoveMouse(edit, {20, 10});
    MouseButton(MOUSEEVENTF_LEFTDOWN);
    MoveMouse(edit, {40, 10});
    MouseButton(MOUSEEVENTF_LEFTUP);
    EXPECT_EQ(edit->GetPosition(), 7) << "no page size, no steps";
    edit->HideDropDown(false);
    Pump();

    // A drag steps only while the popup may open and typing is off.
    edit->SetPageSize(2);
    // Each row takes away just one of the two conditions. The page size is back at 2, since with 0
    // the position would stay put for a different reason.
    const struct {
        const char* what;
        bool editorEnabled, dropDownEnabled;
    } still[] = {
        {"typing on", true, true},
        {"no popup", false, false},
    };
    for (const auto& c : still) {
        edit->SetEditorEnabled(c.editorEnabled);
        edit->SetDropDownEnabled(c.dropDownEnabled);
        MoveMouse(edit, {20, 10});
        MouseButton(MOUSEEVENTF_LEFTDOWN);
        MoveMouse(edit, {40, 10});
        MouseButton(MOUSEEVENTF_LEFTUP);
        EXPECT_EQ(edit->GetPosition(), 7) << c.what;
        // The press may have opened the popup, so it is closed before the next row changes the
        // settings.
        edit->HideDropDown(false);
        Pump();
    }
}

TEST_F(TrackBarDropDownTest, ThePopupTrackBarMovesByItsKeysAndThumb)
{
    edit->SetPosition(2);
    edit->ShowDropDown();
    Pump();
    ASSERT_TRUE(edit->GetDroppedDown());
    RECT popup{}, editRect{};
    GetWindowRect(edit->GetDropDownForm()->Handle(), &popup);
    GetWindowRect(edit->Handle(), &editRect);
    EXPECT_EQ(popup.right - popup.left, editRect.right - editRect.left) << "as wide as the edit";
    EXPECT_EQ(popup.bottom - popup.top, 50) << "2 + 40, raised to the popup's least height";
    TTrackBar* bar = edit->GetTrackBar();
    EXPECT_EQ(bar->GetPosition(), 2);
    // Attached after the position was set and the popup opened, so the events recorded start with
    // the first key below.
    std::vector<std::string> events;
    edit->OnChange = [&](TObject*) { events.push_back("OnChange"); };
    edit->OnTrackChange = [&](TObject*) { events.push_back("OnTrackChange"); };
    // The keys now go to the track bar itself and not to the edit. There Right raises the value,
    // and the edit's position and text follow the bar.
    bar->SetFocus();
    Pump();
    Key(VK_RIGHT);
    EXPECT_EQ(edit->GetPosition(), 3);
    EXPECT_EQ(edit->GetText(), L"3");
    ASSERT_FALSE(events.empty());
    EXPECT_EQ(events.front(), "OnChange");
    EXPECT_EQ(events.back(), "OnTrackChange");
    // End goes to Max and Home to Min, here 10 and 0.
    Key(VK_END);
    EXPECT_EQ(edit->GetPosition(), 10);
    Key(VK_HOME);
    EXPECT_EQ(edit->GetPosition(), 0);
    // The thumb dragged to the right end.
    RECT thumb{};
    // The bar fills in the thumb's rectangle in its own client coordinates, the same ones
    // MoveMouse takes for the bar, so the middle of it can be grabbed directly.
    SendMessageW(bar->Handle(), TBM_GETTHUMBRECT, 0, reinterpret_cast<LPARAM>(&thumb));
    const POINT grab{(thumb.left + thumb.right) / 2, (thumb.top + thumb.bottom) / 2};
    MoveMouse(bar, grab);
    MouseButton(MOUSEEVENTF_LEFTDOWN);
    MoveMouse(bar, {bar->GetWidth() / 2, grab.y});
    // The drag goes 30 px beyond the bar's right edge. The thumb still follows while the button is
    // down, and stops at Max.
    MoveMouse(bar, {bar->GetWidth() + 30, grab.y});
    MouseButton(MOUSEEVENTF_LEFTUP);
    EXPECT_EQ(edit->GetPosition(), 10);
    EXPECT_EQ(edit->GetText(), L"10");
    // Clicking elsewhere closes the popup and keeps the value.
    Click(form, {400, 300});
    EXPECT_FALSE(edit->GetDroppedDown());
    EXPECT_EQ(edit->GetPosition(), 10);
}

} // namespace
