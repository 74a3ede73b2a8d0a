// The date-time pickers over the platform's picker: the time part made and
// freed by the kind, a null date as today, auto-tab with real digit keys, Tab
// inside a grid, user strings, the metro button's pixels, the focus
// timer's click and the borders drawn when the frame is painted.
#include <gtest/gtest.h>
#include "AdvDateTimePicker.h"
#include "EditorTestSupport.h"
#include "GdiHandles.h"
#include "PlatformProbe.h"
#include "SysUtils.h"
#include <cmath>
#include <commctrl.h>
#include <vector>

namespace {

using pack_test::Pump;
using pack_test::TSnapshot;

// SendInput feeds the system's input queue, so the key goes to whatever window has the focus in
// the foreground. The form has to be shown and the picker focused before this is called.
void RealKey(WORD Key)
{
    INPUT in[2]{};
    for (auto& i : in) {
        i.type = INPUT_KEYBOARD;
        i.ki.wVk = Key;
        // The scan code is derived from the virtual key through the current keyboard layout, so
        // both fields of the event name the same key.
        i.ki.wScan = static_cast<WORD>(MapVirtualKeyW(Key, MAPVK_VK_TO_VSC));
    }
    // The zeroed flags of the first entry mean a press, and this makes the second the release.
    // Both go in with one SendInput call, so no other input can come between them.
    in[1].ki.dwFlags = KEYEVENTF_KEYUP;
    SendInput(2, in, sizeof(INPUT));
    Pump();
    // Handling a key can post further messages, and the second round gives those a turn before the
    // caller looks at the result.
    Pump();
}

// The shift key as the thread's key state reports it, for the scope.
class TShiftHeld {
public:
    // Bit 0x80 of an entry in the key table means the key is down. The change touches the calling
    // thread's table, which GetKeyState reads; the real keyboard is not involved and
    // GetAsyncKeyState does not see it.
    explicit TShiftHeld(bool Down)
    {
        GetKeyboardState(keys_);
        saved_ = keys_[VK_SHIFT];
        keys_[VK_SHIFT] = Down ? 0x80 : 0;
        SetKeyboardState(keys_);
    }
    ~TShiftHeld()
    {
        // The rest of keys_ still holds what was read in the constructor, so the whole table goes
        // back to that moment. A key change the thread takes in during the scope is undone as
        // well.
        keys_[VK_SHIFT] = saved_;
        SetKeyboardState(keys_);
    }

private:
    BYTE keys_[256]{};
    BYTE saved_ = 0;
};

class DateTimePickerTest : public pack_test::FormTest {
protected:
    void SetUp() override
    {
        editor_test::WarmUpPlatformControls();
        FormTest::SetUp();
    }
    template <class T>
    T* NewPicker(int Top = 40)
    {
        // The form owns the picker, so a test frees it itself only when it needs the place for
        // another one. With a height of 24 a picker at the default top ends at 64, which leaves a
        // second one at 80 clear of it.
        auto* picker = New<T>(form);
        picker->SetParent(form);
        picker->SetBounds(120, Top, 240, 24);
        return picker;
    }
    // A user string sent as the parent reflects the picker's notification.
    static DWORD SendUserString(TWinControl* Picker, const wchar_t* Text, SYSTEMTIME& Result)
    {
        NMDATETIMESTRINGW user{};
        user.nmhdr.hwndFrom = Picker->Handle();
        user.nmhdr.code = DTN_USERSTRINGW;
        user.pszUserString = Text;
        // 0xFF is neither GDT_VALID (0) nor GDT_ERROR (-1, which is 0xFFFFFFFF as a DWORD). A
        // picker that leaves the notification unanswered therefore fails either expectation
        // instead of passing by chance.
        user.dwFlags = 0xFF;
        Picker->Perform(CN_NOTIFY, 0, reinterpret_cast<LPARAM>(&user));
        // The structure started zeroed, so a refused text gives back a zero time unless the picker
        // wrote one.
        Result = user.st;
        return user.dwFlags;
    }
};

TEST_F(DateTimePickerTest, VersionsReadAsTheirOwn)
{
    auto* grid = NewPicker<TAsgDateTimePicker>();
    auto* adv = NewPicker<TAdvDateTimePicker>(80);
    // The setter takes the text but must not change what the getter reports.
    grid->SetVersion(L"9.9.9.9");
    EXPECT_EQ(grid->GetVersion(), L"1.0.0.0");
    EXPECT_EQ(adv->GetVersion(), L"1.2.2.0");
}

TEST_F(DateTimePickerTest, TimePartIsMadeAndFreedByTheKind)
{
    auto* picker = NewPicker<TAdvDateTimePicker>();
    ShowForm();
    ASSERT_NE(picker->TimePicker(), nullptr) << "the default kind shows a time part";
    // This pointer dies with the change to dkDate below, so the later checks ask the picker for
    // its time part again instead of using it.
    TCustomDateTimePicker* part = picker->TimePicker();
    EXPECT_EQ(part->GetParent(), picker);
    EXPECT_TRUE(part->GetVisible());
    EXPECT_TRUE(part->IsTimePicker());
    // The qualified call reads the base picker's own kind (dtkDate or dtkTime), which is a
    // different type from the dk kinds that SetKind takes on the outer picker.
    EXPECT_EQ(part->TDateTimePicker::GetKind(), dtkTime);
    EXPECT_LT(part->GetLeft() + part->GetWidth(), picker->GetWidth()) << "left of the drop button";
    picker->SetKind(dkDate);
    EXPECT_EQ(picker->TimePicker(), nullptr);
    picker->SetKind(dkDateTime);
    ASSERT_NE(picker->TimePicker(), nullptr);
    picker->SetKind(dkTime);
    EXPECT_EQ(picker->TimePicker(), nullptr);
    // With dkTime there is no separate part: the picker itself has become a time picker.
    EXPECT_EQ(picker->TDateTimePicker::GetKind(), dtkTime);
}

// A bevel set on the picker moves the time part in by 4 pixels and makes it
// 4 pixels lower; a bevel kind without a cut, or a cut without a kind, does not.
struct BevelCase {
    TBevelKind kind;
    TBevelCut inner, outer;
    // One number serves two checks: how far the left edge moves and how much height is lost.
    int inset;
};

TEST_F(DateTimePickerTest, ABevelTakesFourPixelsFromTheTimePart)
{
    // The first two rows each lack one half of a bevel and must change nothing. The other two set
    // a kind and a single cut, inner in one and outer in the other, and either is enough for the 4
    // pixels.
    const BevelCase cases[] = {
        {bkNone, bvRaised, bvRaised, 0},
        {bkFlat, bvNone, bvNone, 0},
        {bkFlat, bvLowered, bvNone, 4},
        {bkTile, bvNone, bvRaised, 4},
    };
    auto* picker = NewPicker<TAdvDateTimePicker>();
    picker->SetDateTime(45000.5);
    ShowForm();
    // A size change lays the time part out again with the bevel of the moment.
    auto place = [&](TBevelKind kind, TBevelCut inner, TBevelCut outer) {
        picker->SetBevelKind(kind);
        picker->SetBevelInner(inner);
        picker->SetBevelOuter(outer);
        // The picker is already 240 wide, so setting 240 alone would be no size change. Going
        // through 241 forces one and ends at the old width, which keeps the measurements
        // comparable.
        picker->SetWidth(241);
        picker->SetWidth(240);
        Pump();
        const TCustomDateTimePicker* part = picker->TimePicker();
        // The rectangle is used as four plain numbers: right holds the part's width and bottom its
        // height, not edges. Without a time part it comes back empty.
        return part ? TRect(part->GetLeft(), part->GetTop(), part->GetWidth(), part->GetHeight()) : TRect();
    };
    const TRect plain = place(bkNone, bvNone, bvNone);
    // A height of zero would mean there is no time part, and the differences below would then
    // compare nothing.
    ASSERT_GT(plain.bottom, 0);
    for (const BevelCase& c : cases) {
        const TRect part = place(c.kind, c.inner, c.outer);
        // The part moves left, so the plain position is the larger one: from a left of 150 a case
        // with inset 4 has to land on 146.
        EXPECT_EQ(plain.left - part.left, c.inset) << c.kind << c.inner << c.outer;
        EXPECT_EQ(plain.bottom - part.bottom, c.inset) << c.kind << c.inner << c.outer;
        EXPECT_EQ(part.right, plain.right) << c.kind << c.inner << c.outer;
    }
}

TEST_F(DateTimePickerTest, DateTimeGoesThroughTheTimePart)
{
    auto* picker = NewPicker<TAdvDateTimePicker>();
    ShowForm();
    const TDateTime value = EncodeDate(2024, 3, 15) + EncodeTime(10, 20, 30, 400);
    picker->SetDateTime(value);
    EXPECT_DOUBLE_EQ(picker->GetDate(), EncodeDate(2024, 3, 15));
    // The tolerance is in days, and 1e-9 of a day is under a tenth of a millisecond. The 400 ms in
    // the value are about 4.6e-6 of a day, so keeping them would fail here.
    EXPECT_NEAR(picker->GetTime(), EncodeTime(10, 20, 30, 0), 1e-9) << "milliseconds dropped";
    // A time typed into the time part is the picker's time.
    picker->TimePicker()->TDateTimePicker::SetDateTime(EncodeDate(2024, 3, 15) + EncodeTime(8, 0, 0, 0));
    EXPECT_NEAR(picker->GetDateTime(), EncodeDate(2024, 3, 15) + EncodeTime(8, 0, 0, 0), 1e-6);
    picker->SetDate(EncodeDate(2025, 1, 2));
    // Setting the date replaces the day alone; the 8:00 that came in through the time part has to
    // survive it.
    EXPECT_NEAR(picker->GetDateTime(), EncodeDate(2025, 1, 2) + EncodeTime(8, 0, 0, 0), 1e-6);
}

TEST_F(DateTimePickerTest, NullDateIsTodayOnlyWhenAsked)
{
    struct Case {
        bool nullIsToday;
        TDateTime day;
    };
    for (const Case& c : {Case{true, Date()}, Case{false, 0.0}}) {
        auto* picker = NewPicker<TAdvDateTimePicker>();
        picker->SetNullDateIsToday(c.nullIsToday);
        ShowForm();
        // 0.5 has a zero date part and noon as its time. The result is today at noon when null
        // means today, and stays 0.5 otherwise; the time is kept in both cases.
        picker->SetDateTime(0.5);
        EXPECT_NEAR(picker->GetDateTime(), c.day + 0.5, 1e-6) << c.nullIsToday;
        // Each round puts its picker at the same place on the same form, so the old one goes
        // first.
        picker->Free();
    }
}

TEST_F(DateTimePickerTest, UnparsableUserStringIsRefusedAndTheDateStays)
{
    auto* picker = NewPicker<TAdvDateTimePicker>();
    picker->SetShowCheckbox(true);
    ShowForm();
    const TDateTime before = EncodeDate(2024, 3, 15);
    picker->SetDateTime(before);
    SYSTEMTIME st{};
    EXPECT_EQ(SendUserString(picker, L"no date at all", st), DWORD(GDT_ERROR));
    EXPECT_NEAR(picker->GetDate(), before, 1e-9);

    // A handler decides.
    picker->OnUserInput = [](TObject*, const String& Text, TDateTime& Value, bool& Allow) {
        // For other texts the handler leaves Allow alone. That "later" is refused below shows that
        // Allow arrives as false for a text the picker cannot read.
        if (Text == L"tomorrow") {
            Value = EncodeDate(2024, 3, 16);
            Allow = true;
        }
    };
    EXPECT_EQ(SendUserString(picker, L"tomorrow", st), DWORD(GDT_VALID));
    // The day comes from the handler's Value, so the answer carries the handler's date and not the
    // picker's 15th.
    EXPECT_EQ(st.wDay, 16);
    EXPECT_EQ(SendUserString(picker, L"later", st), DWORD(GDT_ERROR));

    // The plain picker without a check box answers the same way.
    auto* plain = NewPicker<TDateTimePicker>(120);
    Pump();
    // FormatSettings is global. It is put back before the last expectation, and the checks in
    // between are EXPECTs, which do not leave the test early and skip the restoring.
    const TFormatSettings saved = FormatSettings;
    EXPECT_EQ(SendUserString(plain, L"nonsense", st), DWORD(GDT_ERROR));
    FormatSettings.ShortDateFormat = L"d.M.yyyy";
    FormatSettings.DateSeparator = L'.';
    EXPECT_EQ(SendUserString(plain, L"3.4.2024", st), DWORD(GDT_VALID));
    FormatSettings = saved;
    // Read as d.M.yyyy, "3.4.2024" is the 3rd of April, month 4. A month-first reading would give
    // 3.
    EXPECT_EQ(st.wMonth, 4);
}

TEST_F(DateTimePickerTest, TabStaysInsideAGridCell)
{
    auto* picker = NewPicker<TAdvDateTimePicker>();
    picker->SetGridTabHandling(true);
    ShowForm();
    // The time part takes its setting when it is made; make it again.
    picker->SetKind(dkDate);
    // Going to dkDate freed the old part; this makes a new one, which picks up the tab handling
    // set above.
    picker->SetKind(dkDateTime);
    TCustomDateTimePicker* part = picker->TimePicker();
    ASSERT_NE(part, nullptr);
    // WM_GETDLGCODE is how dialog navigation asks a control whether it wants a key for itself.
    // Without DLGC_WANTTAB, Tab moves the focus on.
    auto wantsTab = [](TWinControl* c) { return (c->Perform(WM_GETDLGCODE, VK_TAB, 0) & DLGC_WANTTAB) != 0; };
    {
        TShiftHeld shift(false);
        EXPECT_FALSE(wantsTab(picker)) << "Tab leaves the date part";
        EXPECT_TRUE(wantsTab(part)) << "Tab stays in the time part";
    }
    {
        // With Shift the direction turns round, so the two answers swap: the date part is now the
        // first stop in the cell and the time part the last.
        TShiftHeld shift(true);
        EXPECT_TRUE(wantsTab(picker)) << "Shift+Tab stays in the date part";
        EXPECT_FALSE(wantsTab(part));
    }
    picker->SetGridTabHandling(false);
    // Shift stays down to the end of the test. This is the state in which the date part wanted Tab
    // a moment ago, so the false below comes from the setting alone.
    TShiftHeld shift(true);
    EXPECT_FALSE(wantsTab(picker));
}

TEST_F(DateTimePickerTest, AutoTabMovesOnWithRealDigitKeys)
{
    // Each digit typed, then the date and whether the time part has the focus.
    struct Case {
        TAdvDateTimeKind kind;
        // One entry per key, each ending in a space, with a T before it once the time part has the
        // focus. The day changes at the second digit (15 to 12), the month at the fourth (3 to 5)
        // and the year at the eighth (2024 to 2025).
        std::string seen;
    };
    const Case cases[] = {
        {dkDateTime, "15.3.2024 12.3.2024 12.3.2024 12.5.2024 12.5.2024 12.5.2024 12.5.2024 12.5.2025T "},
        {dkDate, "15.3.2024 12.3.2024 12.3.2024 12.5.2024 12.5.2024 12.5.2024 12.5.2024 12.5.2025 "},
    };
    for (const Case& c : cases) {
        auto* picker = NewPicker<TAdvDateTimePicker>();
        picker->SetKind(c.kind);
        picker->SetFormat(L"dd.MM.yyyy");
        picker->SetAutoTab(true);
        picker->SetDateTime(EncodeDate(2024, 3, 15) + 0.5);
        ShowForm();
        picker->SetFocus();
        Pump();
        std::string seen;
        // The virtual key codes of the digit keys equal their characters, so '1' can be sent as a
        // key. No separators or arrow keys are sent: moving from day to month to year is left to
        // auto-tab.
        for (WORD key : {'1', '2', '0', '5', '2', '0', '2', '5'}) {
            RealKey(key);
            Word y = 0, m = 0, d = 0;
            DecodeDate(picker->GetDateTime(), y, m, d);
            // A dkDate picker has no time part, so the pointer is checked before its focus is
            // asked for.
            seen += std::to_string(d) + "." + std::to_string(m) + "." + std::to_string(y)
                    + (picker->TimePicker() && picker->TimePicker()->Focused() ? "T " : " ");
        }
        EXPECT_EQ(seen, c.seen) << c.kind;
        if (c.kind == dkDate)
            EXPECT_TRUE(picker->Focused()) << "the last field of a date picker keeps the focus";
        picker->Free();
    }
}

TEST_F(DateTimePickerTest, TimePartMovesToTheNextControlWhenOnlyTheSecondsChanged)
{
    auto* picker = NewPicker<TCustomDateTimePicker>();
    auto* next = New<TEdit>(form);
    next->SetParent(form);
    next->SetTabStop(true);
    next->SetBounds(120, 120, 100, 24);
    picker->SetTabStop(true);
    picker->SetKind(dtkTime);
    picker->SetFormat(L"HH:mm:ss");
    ShowForm();
    picker->SetDateTime(EncodeDate(2024, 3, 15) + EncodeTime(10, 20, 30, 0));
    picker->SetFocus();
    Pump();
    // Hours changed: the next field, the focus stays.
    picker->SetAutoTab(true);
    picker->Perform(WM_KEYDOWN, '0', 0);  // remembers, hands on, posts the shift
    // This stands in for the native field taking the digit. It has to come between the key message
    // and Pump, because the posted step compares the time remembered at the key with the time it
    // finds: 10:20:30 against 11:20:30, the hours.
    picker->TDateTimePicker::SetDateTime(EncodeDate(2024, 3, 15) + EncodeTime(11, 20, 30, 0));
    Pump();
    EXPECT_TRUE(picker->Focused());
    // Only the seconds changed: the next control.
    picker->Perform(WM_KEYDOWN, '0', 0);
    // Now 11:20:30 is compared with 11:20:31. The seconds are the last field of HH:mm:ss, so there
    // is no field left to move to and the focus leaves the picker.
    picker->TDateTimePicker::SetDateTime(EncodeDate(2024, 3, 15) + EncodeTime(11, 20, 31, 0));
    Pump();
    EXPECT_TRUE(next->Focused());
}

TEST_F(DateTimePickerTest, MetroButtonDrawsItsArrowFiveToElevenPixelsIn)
{
    auto* picker = NewPicker<TAsgDateTimePicker>();
    picker->SetButtonColor(clRed);
    picker->SetButtonTextColor(clBlack);
    ShowForm();
    const int left = picker->GetClientWidth() - picker->GetButtonWidth() + 3;  // the button's inner left
    const int row = 1 + 7;
    {
        // The snapshot is taken before the metro style is set, to show that the button colour has
        // no effect on this pixel until then.
        TSnapshot native(picker->Handle());
        EXPECT_NE(native.Pixel(left + 8, row), ColorToRGB(clRed)) << "without the metro look the native button";
    }
    picker->SetMetroStyle(true);
    TSnapshot metro(picker->Handle());
    for (int x = left + 5; x <= left + 11; ++x)
        EXPECT_EQ(metro.Pixel(x, row), ColorToRGB(clBlack)) << x - left;
    // The pixels on either side of the seven black ones keep the button's colour, so the arrow is
    // exactly 7 wide in this row.
    EXPECT_EQ(metro.Pixel(left + 4, row), ColorToRGB(clRed));
    EXPECT_EQ(metro.Pixel(left + 12, row), ColorToRGB(clRed));
    EXPECT_EQ(metro.Pixel(left + 8, row + 3), ColorToRGB(clBlack)) << "the tip";
    EXPECT_EQ(metro.Pixel(left + 8, row - 2), ColorToRGB(clRed));
}

TEST_F(DateTimePickerTest, FocusTimerClicksOnlyWhenThePickerIsUnderThePoint)
{
    auto* picker = NewPicker<TAdvDateTimePicker>();
    picker->SetKind(dkDate);
    picker->SetShowCheckbox(true);
    ShowForm();
    picker->SetDateTime(EncodeDate(2024, 3, 15));
    int pickerPresses = 0;
    picker->OnMouseDown = [&](TObject*, TMouseButton, TShiftState, int, int) { ++pickerPresses; };
    auto changeDay = [&](Word Day) {
        // The notification is sent by hand, as if the user had picked a day, and starts the timer
        // that later clicks.
        NMDATETIMECHANGE change{};
        change.nmhdr.hwndFrom = picker->Handle();
        change.nmhdr.code = DTN_DATETIMECHANGE;
        change.dwFlags = GDT_VALID;
        DateTimeToSystemTime(EncodeDate(2024, 3, Day), change.st);
        picker->Perform(CN_NOTIFY, 0, reinterpret_cast<LPARAM>(&change));
        // Twenty rounds of 10 ms give the timer at least 200 ms. Timer messages are delivered
        // while pumping, so one long Sleep would not do.
        for (int i = 0; i < 20; ++i) {
            Sleep(10);
            Pump();
        }
    };

    // Another window over the field: nothing is clicked there.
    TOwned<TForm> cover(New<TForm>(nullptr));
    int coverPresses = 0;
    cover->OnMouseDown = [&](TObject*, TMouseButton, TShiftState, int, int) { ++coverPresses; };
    const POINT field = picker->ClientToScreen(POINT{28, 5});
    // The cover starts 20 pixels left of and above the point and is 120 by 80, so the point lies
    // well inside it.
    cover->SetBounds(field.x - 20, field.y - 20, 120, 80);
    cover->SetBorderStyle(bsNone);
    cover->Show();
    // Topmost keeps the cover above the form whichever of them is active. The zeros for position
    // and size are ignored because of the two flags.
    SetWindowPos(cover->Handle(), HWND_TOPMOST, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE);
    Pump();
    changeDay(16);
    EXPECT_EQ(coverPresses, 0);
    EXPECT_EQ(pickerPresses, 0);
    cover->Hide();
    Pump();

    // The day differs from the 16th sent before, so this counts as a new change. With the cover
    // hidden the same point belongs to the picker again.
    changeDay(17);
    EXPECT_EQ(pickerPresses, 1) << "the field under the point is the picker's";
}

} // namespace

namespace {

TEST_F(DateTimePickerTest, LabelStandsBesideThePicker)
{
    using namespace AdvDateTimePicker;
    auto* picker = NewPicker<TAdvDateTimePicker>(100);
    picker->SetLabelCaption(L"Due:");
    ShowForm();
    TLabel* label = picker->GetPickerLabel();
    ASSERT_NE(label, nullptr);
    EXPECT_EQ(label->GetFocusControl(), picker);
    const int T = picker->GetTop(), L = picker->GetLeft(), H = picker->GetHeight(), W = picker->GetWidth();
    // Sizes are read from the live label, since they depend on the font. M is the margin the label
    // has when none is set.
    const int LH = label->GetHeight(), LW = label->GetWidth(), M = 4;
    struct Case {
        TLabelPosition position;
        int top, left;
    };
    // For lpLeftCenter with a picker 24 high and a label 13 high, the top is T + (24 - 2 - 13) /
    // 2, which is T + 4 in whole numbers.
    const Case cases[] = {
        {lpLeftTop, T, L - LW - M},
        {lpLeftCenter, T + (H - 2 - LH) / 2, L - LW - M},  // a single border counts 2 pixels
        {lpTopRight, T - LH - M, L + W - LW},
        {lpBottomRight, T + H + M, L + W - LW},
        {lpBottomCenter, T + H + M, L + (W - LW) / 2},
    };
    for (const Case& c : cases) {
        picker->SetLabelPosition(c.position);
        EXPECT_EQ(label->GetTop(), c.top) << c.position;
        EXPECT_EQ(label->GetLeft(), c.left) << c.position;
    }
    int clicks = 0;
    picker->OnLabelClick = [&](TObject* Sender) {
        EXPECT_EQ(Sender, picker);
        ++clicks;
    };
    // The label's handler is called directly. The picker passes the click on with itself as the
    // sender, which the lambda checks.
    label->OnClick(label);
    EXPECT_EQ(clicks, 1);
    picker->SetEnabled(false);
    EXPECT_FALSE(label->GetEnabled());
    picker->SetVisible(false);
    EXPECT_FALSE(label->GetVisible());
}

} // namespace

namespace {

// The label turns bold while the picker has the focus with FocusLabel, keeps
// its margin, and stays enabled with a disabled picker only when asked; the
// time part follows the picker's enabled state.
TEST_F(DateTimePickerTest, TheLabelShowsTheFocusAndFollowsTheEnabledState)
{
    using namespace AdvDateTimePicker;
    auto* picker = NewPicker<TAdvDateTimePicker>(100);
    // A second control that can take the focus, so that the picker can lose it.
    auto* other = New<TEdit>(form);
    other->SetParent(form);
    other->SetBounds(10, 200, 80, 22);
    picker->SetLabelCaption(L"Due:");
    picker->SetFocusLabel(true);
    picker->SetLabelMargin(9);
    ShowForm();
    TLabel* label = picker->GetPickerLabel();
    ASSERT_NE(label, nullptr);
    EXPECT_EQ(label->GetLeft(), picker->GetLeft() - label->GetWidth() - 9);
    picker->SetFocus();
    Pump();
    EXPECT_TRUE(label->GetFont()->GetStyle().Contains(fsBold));
    other->SetFocus();
    Pump();
    EXPECT_FALSE(label->GetFont()->GetStyle().Contains(fsBold));

    ASSERT_NE(picker->TimePicker(), nullptr);
    picker->SetEnabled(false);
    EXPECT_FALSE(label->GetEnabled());
    EXPECT_FALSE(picker->TimePicker()->GetEnabled());
    picker->SetEnabled(true);
    EXPECT_TRUE(label->GetEnabled());
    EXPECT_TRUE(picker->TimePicker()->GetEnabled());
    // The option is set while the picker is enabled; disabling it afterwards must now leave the
    // label as it is.
    picker->SetLabelAlwaysEnabled(true);
    picker->SetEnabled(false);
    EXPECT_TRUE(label->GetEnabled());
}

TEST_F(DateTimePickerTest, AlignedPickerLeavesRoomForItsLabel)
{
    using namespace AdvDateTimePicker;
    auto* picker = New<TAdvDateTimePicker>(form);
    picker->SetParent(form);
    picker->SetLabelCaption(L"Due:");
    // The room is the label's width plus the default margin of 4. A label 30 wide gives 34: the
    // picker starts at 34, loses 34 of the form's client width, and its label stands at 34 - 30 -
    // 4 = 0.
    const int room = picker->GetPickerLabel()->GetWidth() + 4;
    picker->SetAlign(alTop);
    ShowForm();
    EXPECT_EQ(picker->GetLeft(), room);
    EXPECT_EQ(picker->GetWidth(), form->GetClientWidth() - room);
    EXPECT_EQ(picker->GetPickerLabel()->GetLeft(), 0);
}

} // namespace

namespace {

// Paints the whole window yellow on its window DC, then lets the picker
// paint its frame: what the frame painting draws is then what is not yellow.
std::unique_ptr<TSnapshot> FramePaintedOverYellow(TWinControl* Picker)
{
    {
        // The block ends before the frame message is sent, so the window DC and the brush are
        // released by the time the picker paints.
        TWindowDC dc(Picker->Handle(), true);
        RECT window{};
        GetWindowRect(Picker->Handle(), &window);
        // A window DC has its origin at the window's top left corner, frame included, so the
        // screen rectangle is reduced to its width and height.
        const RECT all{0, 0, window.right - window.left, window.bottom - window.top};
        TBrushHandle yellow(CreateSolidBrush(ColorToRGB(clYellow)));
        FillRect(dc.Get(), &all, yellow.Get());
    }
    // A wParam of 1 asks for the whole frame to be painted, and a result of 0 means the message
    // was handled.
    EXPECT_EQ(SendMessageW(Picker->Handle(), WM_NCPAINT, 1, 0), 0);
    // The pixels have to be taken without painting the picker again, or the yellow would be lost.
    return TSnapshot::AsItIs(Picker->Handle());
}

TEST_F(DateTimePickerTest, FramePaintingDrawsTheFlatBorderAndTheColouredBorders)
{
    // The parent's colour must differ from the yellow and from the border colours, so that a line
    // drawn in it can be told apart.
    form->SetColor(clMoneyGreen);
    const TColor red = ColorToRGB(clRed), blue = ColorToRGB(clBlue), parent = ColorToRGB(clMoneyGreen),
                 themed = static_cast<TColor>(RGB(127, 157, 185)),
                 black = ColorToRGB(clBlack);
    enum Kind { grids, composite };
    struct Case {
        const char* what;
        Kind kind;
        int comCtl;
        bool ctl3D;
        TBorderStyle style;
        TColor borderColor;  // clDefault: as the picker starts
        bool metro;
        TColor focusBorderColor;
        bool focused;
        // The outline is the outermost line of the window on its four sides, and inner is the line
        // one pixel further in.
        TColor outline;  // clNone: nothing drawn there
        TColor inner;
    };
    const Case cases[] = {
        {"flat, single border, classic", grids, 5, false, bsSingle, clRed, false, clNone, false, red, parent},
        {"flat, no border style: the parent's colour", grids, 5, false, bsNone, clRed, false, clNone, false, parent,
         parent},
        {"flat, single border, themed common controls", grids, 6, false, bsSingle, clRed, false, clNone, false, themed,
         parent},
        {"3D: no flat border", grids, 5, true, bsSingle, clRed, false, clNone, false, clNone, clNone},
        {"flat without a border colour", grids, 5, false, bsSingle, clNone, false, clNone, false, clNone, clNone},
        {"metro with a border colour", grids, 5, true, bsSingle, clRed, true, clNone, false, red, clNone},
        {"metro, focus border colour, focused", grids, 5, true, bsSingle, clNone, true, clBlue, true, blue, clNone},
        {"metro, focus border colour, not focused", grids, 5, true, bsSingle, clNone, true, clBlue, false, clNone,
         clNone},
        {"composite picker made flat: its black border", composite, 5, false, bsSingle, clDefault, false, clNone,
         false, black, parent},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // The probe replaces the common controls version the pickers see. It is set before they
        // are made and reset once the frame has been painted, so the other cases and tests do not
        // inherit it.
        PlatformProbe().ComCtlMajor = c.comCtl;
        TDateTimePickerLook* picker = nullptr;
        if (c.kind == grids)
            picker = NewPicker<TAsgDateTimePicker>();
        else
            picker = NewPicker<TAdvDateTimePicker>();
        // Takes the focus in the cases where the picker under test must not have it.
        auto* other = NewPicker<TAsgDateTimePicker>(120);
        picker->SetCtl3D(c.ctl3D);
        picker->SetBorderStyle(c.style);
        // clDefault marks the case that checks the colour the picker starts with, so the setter
        // must not be called at all.
        if (c.borderColor != clDefault)
            picker->SetBorderColor(c.borderColor);
        picker->SetMetroStyle(c.metro);
        picker->SetFocusBorderColor(c.focusBorderColor);
        ShowForm();
        (c.focused ? picker : other)->SetFocus();
        Pump();
        const auto shot = FramePaintedOverYellow(picker);
        ResetPlatformProbe();
        const int w = shot->Width(), h = shot->Height();
        // For a window of 240 by 24 the points are (0,12), (80,0), (80,23) and (239,12) on the
        // outline, and (1,12) and (80,1) on the inner line.
        const struct {
            const char* where;
            POINT at;
            TColor expected;
        } spots[] = {
            {"left edge", {0, h / 2}, c.outline},      {"top edge", {w / 3, 0}, c.outline},
            {"bottom edge", {w / 3, h - 1}, c.outline}, {"right edge", {w - 1, h / 2}, c.outline},
            {"inner left line", {1, h / 2}, c.inner},  {"inner top line", {w / 3, 1}, c.inner},
        };
        for (const auto& spot : spots) {
            const TColor seen = shot->Pixel(spot.at.x, spot.at.y);
            if (spot.expected != clNone) {
                EXPECT_EQ(seen, spot.expected) << spot.where;
            } else {
                // Nothing drawn there: neither of the colours a case could give.
                EXPECT_NE(seen, red) << spot.where;
                EXPECT_NE(seen, blue) << spot.where;
            }
        }
        other->Free();
        // Both pickers go before the next case, which puts new ones in the same places.
        picker->Free();
    }
}

} // namespace
