// How a glow button answers real mouse input and keys: click repeat,
// radio groups, the split drop-down, Default and Cancel, accelerators, the
// shortcut hint's 17 positions and the action link.
#include "AdvGlowButton.h"
#include "PackControlsTestSupport.h"
#include "ExtCtrls.h"
#include "Menus.h"
#include "ScopeExit.h"
#include "StdCtrls.h"
#include "SysUtils.h"
#include <cmath>

using namespace pack_test;

namespace {

// A key held on the real keyboard state while Action runs.
// Only this thread's key state is changed: a key sent as real input may be
// let go again by the display server, which knows it is not held, as soon
// as the window's focus event comes in.
void WithKeyHeld(WORD Key, const std::function<void()>& Action)
{
    // SetKeyboardState replaces the whole 256-byte table at once, so the table is read first and
    // only the byte of Key is changed in it.
    BYTE keys[256]{};
    GetKeyboardState(keys);
    const BYTE before = keys[Key];
    // The high bit means "down". It is or-ed in, so the toggle state in the low bit of the same
    // byte stays as it was.
    keys[Key] |= 0x80;
    SetKeyboardState(keys);
    Action();
    // The table is read again rather than reused: whatever Action changed for other keys is kept,
    // and only Key returns to its earlier byte.
    GetKeyboardState(keys);
    keys[Key] = before;
    SetKeyboardState(keys);
}

// Sends a button event without movement, so it lands wherever the cursor stands: callers place the
// cursor with SetCursorPos and pump first. ExtraInfo travels with the input, which is how a press
// can carry the mark of another device; 0 is an ordinary mouse.
void MouseButton(DWORD Flags, ULONG_PTR ExtraInfo = 0)
{
    INPUT in{};
    in.type = INPUT_MOUSE;
    in.mi.dwFlags = Flags;
    in.mi.dwExtraInfo = ExtraInfo;
    SendInput(1, &in, sizeof(in));
}

// Runs the loop for about Ms milliseconds.
void PumpFor(DWORD Ms)
{
    // The unsigned difference stays right when the tick count wraps: from 0xFFFFFFF0 to 0x10 it
    // gives 0x20, that is 32 ms.
    const DWORD start = GetTickCount();
    while (GetTickCount() - start < Ms) {
        Pump();
        // The short sleep leaves the processor free between pumps. The wait can overrun Ms by
        // about one sleep, or by as long as a handler takes, so tests that count timer events
        // allow a range.
        Sleep(5);
    }
}

// Fixture for the input tests: the buttons it makes count their own clicks, and the tests compare
// these counts with what the mouse and keys should have caused.
class GlowBehaviour : public FormTest {
protected:
    // Height is fixed at 30, so {60, 15} is the centre at the default width and any y of 30 or
    // more lies outside. OnClick is taken by the counter; a test that sets its own handler loses
    // the count for that button.
    TAdvGlowButton* NewButton(TWinControl* Parent, const String& Caption, int Left, int Top, int Width = 120)
    {
        auto* b = New<TAdvGlowButton>(form);
        b->SetBounds(Left, Top, Width, 30);
        b->SetCaption(Caption);
        b->SetParent(Parent);
        b->OnClick = [this, b](TObject*) { ++clicks[b]; };
        return b;
    }
    // Keyed by button. Reading a button that was never clicked inserts 0, so a test may compare
    // its count without preparing it.
    std::map<TAdvGlowButton*, int> clicks;
};

// Runs on real timers. After 250 ms nothing may have repeated; after 900 ms in all, repeats are
// due at about 400, 500, 600, 700, 800 and 900 ms. The range of 3 to 7 leaves room for a slow or
// uneven timer.
TEST_F(GlowBehaviour, RepeatClicksWhileHeldAndStopsOnRelease)
{
    auto* button = NewButton(form, L"Repeat", 20, 20);
    button->SetRepeatClick(true);
    ShowForm();
    const POINT centre = button->ClientToScreen(POINT{60, 15});
    SetCursorPos(centre.x, centre.y);
    Pump();
    MouseButton(MOUSEEVENTF_LEFTDOWN);
    PumpFor(250);
    EXPECT_EQ(clicks[button], 0) << "the first repeat waits 400 ms";
    PumpFor(650);
    // Read before the release, so that the one click the release adds can be told from the
    // repeats.
    const int held = clicks[button];
    EXPECT_GE(held, 3) << "after 400 ms, then every 100 ms";
    EXPECT_LE(held, 7);
    MouseButton(MOUSEEVENTF_LEFTUP);
    Pump();
    const int released = clicks[button];
    EXPECT_EQ(released, held + 1) << "the release inside is the usual click";
    // Four repeat periods long: a timer left running would raise the count here.
    PumpFor(400);
    EXPECT_EQ(clicks[button], released) << "none after the release";
}

// A press made by pen or touch, which brings no hover before it, enters the
// button itself and fades in at 20 ms even with the fades switched off.
TEST_F(GlowBehaviour, APenOrTouchPressEntersAndFadesWhateverTheInterval)
{
    // The touch and pen rows share the upper 24 bits of extraInfo and differ in the last byte, yet
    // expect the same. The last row changes one of the upper bytes and must behave like the plain
    // mouse.
    struct Case {
        const char* name;
        ULONG_PTR extraInfo;
        int enters;
        bool fading;
    } cases[] = {
        {"mouse", 0, 0, false},
        {"touch", 0xFF515700, 1, true},
        {"pen", 0xFF515780, 1, true},
        {"another signature", 0xFF515600, 0, false},
    };
    auto* button = NewButton(form, L"Touch", 20, 20);
    int enters = 0;
    button->OnMouseEnter = [&](TObject*) { ++enters; };
    // With the interval at 0 an ordinary hover or press does not fade, so a fade seen below comes
    // from the pen or touch path. The setting is global; the scope exit puts 20 back on each way
    // out of the test.
    SetGlowFadeInterval(0);
    const TScopeExit restore([] { SetGlowFadeInterval(20); });
    ShowForm();
    const POINT centre = button->ClientToScreen(POINT{60, 15});
    // The cursor is placed and its messages are handled before the first row, so a real hover
    // cannot be counted as an enter made by a press.
    SetCursorPos(centre.x, centre.y);
    Pump();
    for (const Case& c : cases) {
        // Left without a move, as a finger lifted elsewhere leaves it.
        button->Perform(CM_MOUSELEAVE, 0, 0);
        // Reset after the leave and just before the press, so that the count belongs to this press
        // alone.
        enters = 0;
        MouseButton(MOUSEEVENTF_LEFTDOWN, c.extraInfo);
        Pump();
        EXPECT_EQ(enters, c.enters) << c.name;
        EXPECT_EQ(button->GetFading(), c.fading) << c.name;
        EXPECT_EQ(button->GetGlowState(), gsPush) << c.name;
        MouseButton(MOUSEEVENTF_LEFTUP, c.extraInfo);
        // Gives a fade begun by the press or the release time to run out before the next row reads
        // the fading flag.
        PumpFor(300);
    }
    // The real cursor outlives the test, so it is moved away from where the next form's buttons
    // may appear.
    SetCursorPos(0, 0);
    Pump();
}

// The shared group index makes the three buttons act as radio buttons: checking one releases the
// one that was down, and its state goes from absExclusive back to absUp.
TEST_F(GlowBehaviour, GroupedButtonsCheckOneAtATime)
{
    TAdvGlowButton* group[3];
    for (int i = 0; i < 3; ++i) {
        group[i] = NewButton(form, L"Option " + IntToStr(i), 20, 20 + 40 * i);
        group[i]->SetGroupIndex(1);
    }
    ShowForm();
    // Reads the three buttons afresh at each call, so one comparison shows both the newly checked
    // button and the release of the others.
    auto downs = [&] {
        return std::vector<bool>{group[0]->GetDown(), group[1]->GetDown(), group[2]->GetDown()};
    };
    ClickWithMouse(group[1], {60, 15}, {60, 15});
    EXPECT_EQ(downs(), (std::vector<bool>{false, true, false}));
    EXPECT_EQ(group[1]->GetState(), absExclusive);
    ClickWithMouse(group[2], {60, 15}, {60, 15});
    EXPECT_EQ(downs(), (std::vector<bool>{false, false, true}));
    EXPECT_EQ(group[1]->GetState(), absUp);
    group[2]->SetDown(false);
    EXPECT_TRUE(group[2]->GetDown()) << "a checked radio button stays down without AllowAllUp";
    // y = 45 is 15 pixels below button 0. On the form that is y = 65, within button 1, which spans
    // 60 to 90. So the release also shows that a neighbour under the pointer does not take over a
    // press begun elsewhere.
    ClickWithMouse(group[0], {60, 15}, {60, 45});
    EXPECT_EQ(downs(), (std::vector<bool>{false, false, true})) << "released outside: nothing changes";
    EXPECT_EQ(clicks[group[0]], 0);
    // One click each from the two completed clicks; neither SetDown nor the press released outside
    // added one.
    EXPECT_EQ(clicks[group[1]] + clicks[group[2]], 2);
}

// In the check style the press already toggles the button. A release inside keeps the new state
// and clicks; a release outside toggles it back without a click, which is why three presses end
// with a count of 2.
TEST_F(GlowBehaviour, CheckButtonTogglesAndRoundsAPressOutside)
{
    auto* check = NewButton(form, L"Check", 20, 20);
    check->SetStyle(bsCheck);
    ShowForm();
    ClickWithMouse(check, {60, 15}, {60, 15});
    EXPECT_TRUE(check->GetDown());
    EXPECT_EQ(check->GetState(), absDown);
    ClickWithMouse(check, {60, 15}, {60, 15});
    EXPECT_FALSE(check->GetDown());
    ClickWithMouse(check, {60, 15}, {60, 60});
    EXPECT_FALSE(check->GetDown()) << "checked by the press, unchecked by a release outside";
    EXPECT_EQ(clicks[check], 2);
}

TEST_F(GlowBehaviour, SplitButtonDropsItsMenuOnlyFromTheArrow)
{
    auto* button = NewButton(form, L"Split", 20, 20, 120);
    button->SetDropDownButton(true);
    auto* menu = New<TPopupMenu>(form);
    menu->GetItems()->Add(NewItem(form, L"One", 0, false, true, nullptr));
    int popups = 0, dropDowns = 0;
    // The handler runs before the menu takes over the message loop, so the keys are posted and not
    // sent: they wait in the queue until the menu reads them. Without them the modal menu would
    // hold up the test.
    menu->OnPopup = [&](TObject*) {
        ++popups;
        // The menu is real and modal: a posted Escape closes it.
        PostMessageW(Application->GetHandle(), WM_KEYDOWN, VK_ESCAPE, 0);
        PostMessageW(Application->GetHandle(), WM_KEYDOWN, VK_ESCAPE, 0);
    };
    button->OnDropDown = [&](TObject*) { ++dropDowns; };
    button->SetDropDownMenu(menu);
    ShowForm();
    // Popups is also the expected number of OnDropDown calls, since the event and the menu go
    // together. The rows 105 and 106 pin the edge: 120 - 14 = 106 is the first column that drops
    // the menu and no longer clicks.
    struct Case {
        int x;
        int popups, clicks;
    } cases[] = {
        {60, 0, 1},
        {105, 0, 1},  // the last column before the arrow area
        {106, 1, 0},  // the arrow area's first drawn column: 120 - 14
        {118, 1, 0},
    };
    for (const Case& c : cases) {
        // All three counters start from zero for each row, so the expected numbers are for a
        // single click.
        popups = dropDowns = 0;
        clicks.clear();
        ClickWithMouse(button, {c.x, 15}, {c.x, 15});
        // Gives the menu time to read its Escape and close before the counters are read and the
        // next click is sent.
        PumpFor(50);
        EXPECT_EQ(popups, c.popups) << c.x;
        EXPECT_EQ(dropDowns, c.popups) << c.x;
        EXPECT_EQ(clicks[button], c.clicks) << c.x;
        // Only rows that pop up pin the component to the button; in the others the menu may still
        // hold what an earlier row left.
        EXPECT_EQ(menu->GetPopupComponent(), c.popups ? button : menu->GetPopupComponent());
    }
    // Without the split the whole button drops down.
    button->SetDropDownSplit(false);
    popups = 0;
    // x = 30 is far from the arrow area, so the popup shows that the button part now drops the
    // menu too.
    ClickWithMouse(button, {30, 15}, {30, 15});
    PumpFor(50);
    EXPECT_EQ(popups, 1);
}

// The click counts are running totals through the whole test: 1 and 1 after the plain keys,
// unchanged with Shift, then 1 and 2 after Enter on the focused Cancel button.
TEST_F(GlowBehaviour, EnterAndEscapeClickDefaultAndCancelUnlessShifted)
{
    // Takes the focus, so that neither glow button has it and the keys can reach them only through
    // their Default and Cancel roles.
    auto* edit = New<TEdit>(form);
    edit->SetBounds(20, 100, 100, 21);
    edit->SetParent(form);
    auto* ok = NewButton(form, L"OK", 20, 20);
    ok->SetDefault(true);
    auto* cancel = NewButton(form, L"Cancel", 150, 20);
    cancel->SetCancel(true);
    ShowForm();
    edit->SetFocus();
    Pump();
    PressKey(VK_RETURN);
    PressKey(VK_ESCAPE);
    EXPECT_EQ(clicks[ok], 1) << "Default: Enter with the focus on another control";
    EXPECT_EQ(clicks[cancel], 1) << "Cancel: Escape";
    // PressKey runs inside the action, while Shift is marked down; the mark is gone again when
    // WithKeyHeld returns.
    WithKeyHeld(VK_SHIFT, [] {
        PressKey(VK_RETURN);
        PressKey(VK_ESCAPE);
    });
    EXPECT_EQ(clicks[ok], 1) << "not with Shift";
    EXPECT_EQ(clicks[cancel], 1);
    // Focus on another glow button makes that one the active one.
    cancel->SetTabStop(true);
    cancel->SetFocus();
    Pump();
    // Enter now clicks the focused Cancel button, and OK, although it is the Default, must stay at
    // 1.
    PressKey(VK_RETURN);
    EXPECT_EQ(clicks[ok], 1);
    EXPECT_EQ(clicks[cancel], 2);
}

// A parent that calls itself by the toolbar's class name.
class TAdvToolBar : public TPanel {
public:
    using TPanel::TPanel;
};

TEST_F(GlowBehaviour, AcceleratorsClickWithoutAltExceptOnAToolbar)
{
    // The focus on a control that wants no characters: letters become
    // dialog characters.
    auto* focus = NewButton(form, L"Focus", 200, 200);
    focus->SetTabStop(true);
    auto* plain = NewButton(form, L"&Go", 20, 20);
    auto* bar = New<TAdvToolBar>(form);
    bar->SetBounds(20, 60, 300, 50);
    bar->SetParent(form);
    // The parent is the bar and not the form; that is the only difference in kind from the plain
    // button, and it decides whether the letter works without Alt.
    auto* onBar = NewButton(bar, L"&Run", 5, 5);
    // With an empty caption the accelerator can come only from the hint title set on the next
    // line.
    auto* byHint = NewButton(form, L"", 200, 20);
    byHint->GetOfficeHint()->SetTitle(L"&Xtra");
    ShowForm();
    ASSERT_EQ(bar->ClassName(), L"TAdvToolBar");
    focus->SetFocus();
    Pump();
    // Lower-case letters on purpose: g, r and x must match the accelerators G, R and X.
    TypeChars(L"grx");
    EXPECT_EQ(clicks[plain], 1);
    EXPECT_EQ(clicks[onBar], 0) << "a toolbar's buttons want Alt";
    EXPECT_EQ(clicks[byHint], 1) << "the hint title's accelerator";
    EXPECT_EQ(clicks[focus], 0);
    // Alt held in this thread's key state (a real Alt press and release
    // would open the window menu).
    BYTE keys[256]{};
    GetKeyboardState(keys);
    keys[VK_MENU] = 0x80;
    SetKeyboardState(keys);
    // Asked directly, so no other control sees the letter. The key data is 0 and carries no Alt
    // flag, so Alt can be known only from the key state set just before.
    onBar->Perform(CM_DIALOGCHAR, L'r', 0);
    keys[VK_MENU] = 0;
    SetKeyboardState(keys);
    EXPECT_EQ(clicks[onBar], 1) << "with Alt held";
}

TEST_F(GlowBehaviour, ShortCutHintTakesEachOfItsPositions)
{
    auto* button = NewButton(form, L"Hint", 150, 150, 100);
    button->SetShortCutHint(L"H");
    ShowForm();
    button->ShowShortCutHint();
    TShortCutHintWindow* hint = button->GetShortCutHintWindow();
    ASSERT_NE(hint, nullptr);
    const POINT origin = button->ClientToScreen(POINT{0, 0});
    // Screen coordinates, as GetWindowRect gives them for the hint below.
    const int X = origin.x, Y = origin.y, W = 100, H = 30;
    // Whole-pixel division, which the expected values share: a hint 17 wide over the 100 wide
    // button starts at X + 41.
    auto centreX = [&](int w) { return X + (W - w) / 2; };
    auto centreY = [&](int h) { return Y + (H - h) / 2; };
    // Each row turns the hint's real size into the expected top left corner, because that size
    // depends on the font. A hint 17 high at shpTop starts at Y - 8. Rows aligned to the right
    // edge end one pixel beyond the button. shpAuto expects the same place as shpTop, and
    // shpBelowBottomCenter the same as shpBelowBottom.
    const std::pair<TShortCutHintPos, std::function<POINT(int, int)>> cases[] = {
        {shpLeft, [&](int, int h) { return POINT{X + 6, centreY(h)}; }},
        {shpTop, [&](int w, int h) { return POINT{centreX(w), Y - h / 2}; }},
        {shpRight, [&](int w, int h) { return POINT{X + W - w / 2, centreY(h)}; }},
        {shpBottom, [&](int w, int h) { return POINT{centreX(w), Y + H - h / 2}; }},
        {shpCenter, [&](int w, int h) { return POINT{centreX(w), centreY(h)}; }},
        {shpAuto, [&](int w, int h) { return POINT{centreX(w), Y - h / 2}; }},
        {shpTopLeft, [&](int, int h) { return POINT{X + 6, Y - h / 2}; }},
        {shpTopRight, [&](int w, int h) { return POINT{X + W - w + 1, Y - h / 2}; }},
        {shpAboveTop, [&](int w, int h) { return POINT{centreX(w), Y - h}; }},
        {shpAboveTopLeft, [&](int, int h) { return POINT{X + 6, Y - h}; }},
        {shpAboveTopRight, [&](int w, int h) { return POINT{X + W - w + 1, Y - h}; }},
        {shpBottomLeft, [&](int, int h) { return POINT{X + 6, Y + H - h / 2}; }},
        {shpBottomRight, [&](int w, int h) { return POINT{X + W - w + 1, Y + H - h / 2}; }},
        {shpBelowBottom, [&](int w, int) { return POINT{centreX(w), Y + H}; }},
        {shpBelowBottomLeft, [&](int, int) { return POINT{X + 6, Y + H}; }},
        {shpBelowBottomRight, [&](int w, int) { return POINT{X + W - w + 1, Y + H}; }},
        {shpBelowBottomCenter, [&](int w, int) { return POINT{centreX(w), Y + H}; }},
    };
    for (const auto& [position, expected] : cases) {
        button->SetShortCutHintPos(position);
        // Shown again after each change, and measured only then, so that position and size come
        // from the same showing.
        button->ShowShortCutHint();
        RECT r{};
        GetWindowRect(hint->Handle(), &r);
        const POINT want = expected(r.right - r.left, r.bottom - r.top);
        EXPECT_EQ(r.left, want.x) << position;
        EXPECT_EQ(r.top, want.y) << position;
        EXPECT_TRUE(IsWindowVisible(hint->Handle())) << position;
        EXPECT_TRUE(GetWindowLongW(hint->Handle(), GWL_EXSTYLE) & WS_EX_TOPMOST);
    }
    // The position event has the last word.
    button->OnGetShortCutHintPos = [](TObject*, TButtonSizeState, TShortCutHintPos& p) { p = shpBelowBottomLeft; };
    button->ShowShortCutHint();
    RECT r{};
    GetWindowRect(hint->Handle(), &r);
    EXPECT_EQ(r.left, X + 6);
    EXPECT_EQ(r.top, Y + H);
    EXPECT_GE(r.right - r.left, 8) << "at least as wide as \"O\" plus 8";
    button->HideShortCutHint();
    EXPECT_FALSE(IsWindowVisible(hint->Handle()));
    // The hint follows the appearance's colour.
    button->GetAppearance()->SetColor(clYellow);
    EXPECT_EQ(hint->GetColorTo(), clYellow);
    // Red is set by hand first, so that the white found below must have been written by the style
    // preset.
    hint->SetColor(clRed);
    button->SetComponentStyle(tsOffice2003Blue);
    EXPECT_EQ(hint->GetColor(), 0xFFFFFF) << "a style preset whitens the hint's top again";
    EXPECT_EQ(hint->GetColorTo(), 0xEEDBC8);
}

TEST_F(GlowBehaviour, ShortCutHintPaintsSixteenBandsUnderAGreyOutline)
{
    auto* button = NewButton(form, L"Hint", 150, 150, 100);
    button->SetShortCutHint(L"W");
    // A TColor keeps red in its lowest byte, so this is a dark red: the red channel falls only to
    // 128 while green and blue fall to 0.
    button->GetAppearance()->SetColor(0x000080);
    ShowForm();
    button->ShowShortCutHint();
    TShortCutHintWindow* hint = button->GetShortCutHintWindow();
    // 32 rows make the 16 bands exactly two rows high, which lets the loop below find a band by
    // its number.
    hint->SetBounds(hint->GetLeft(), hint->GetTop(), 40, 32);
    TSnapshot face(hint);
    // Band n of 32 rows: rows 2n and 2n + 1, white down to $000080.
    for (int n : {0, 5, 14}) {
        const int red = static_cast<int>(std::lround(255 + (0x80 - 255) * n / 16.0));
        const int other = static_cast<int>(std::lround(255 - 255 * n / 16.0));
        EXPECT_EQ(face.Pixel(3, 2 * n + 1), static_cast<TColor>(RGB(red, other, other))) << "band " << n;
    }
    EXPECT_EQ(face.Pixel(20, 0), 0x808080) << "the outline";
    EXPECT_EQ(face.Pixel(0, 16), 0x808080);
    EXPECT_NE(face.Pixel(0, 0), 0x808080) << "rounded corners";
}

// The values set on the source differ from those a new button has, so finding them on the target
// shows that they were copied.
TEST_F(GlowBehaviour, AssignCopiesAllButTheAppearance)
{
    auto* source = NewButton(form, L"Source", 20, 20);
    source->SetRounded(false);
    source->SetShortCutHint(L"S");
    source->SetRepeatClick(true);
    source->SetSpacing(7);
    source->GetNotes()->SetText(L"note");
    source->GetAppearance()->SetColor(clLime);
    auto* target = NewButton(form, L"Target", 20, 60);
    target->Assign(source);
    EXPECT_EQ(target->GetCaption(), L"Source");
    EXPECT_FALSE(target->GetRounded());
    EXPECT_EQ(target->GetShortCutHint(), L"S");
    EXPECT_TRUE(target->GetRepeatClick());
    EXPECT_EQ(target->GetSpacing(), 7);
    // Compared with the source's own text and not with "note", because a string list's text may
    // carry a line break at its end.
    EXPECT_EQ(target->GetNotes()->GetText(), source->GetNotes()->GetText());
    EXPECT_EQ(target->GetAppearance()->GetColor(), clWhite) << "the appearance stays";
    TOwned<TFont> font(New<TFont>());
    // A font is not a glow button, so Assign has nothing to copy from it and ends in the usual
    // conversion error.
    EXPECT_THROW(target->Assign(font.get()), EConvertError);
}

TEST_F(GlowBehaviour, ActionLinkCarriesCheckedGroupImageAndClick)
{
    auto* list = New<TActionList>(form);
    // Two images in different colours: index 0 is red and index 1 lime, so the colour on the face
    // tells which index reached the button.
    auto* images = NewImageList(form, 16, 16, {clRed, clLime});
    list->SetImages(images);
    auto* action = New<TAction>(form);
    action->SetActionList(list);
    action->SetCaption(L"Act");
    action->SetGroupIndex(3);
    action->SetImageIndex(1);
    int executed = 0;
    action->OnExecute = [&](TObject*) { ++executed; };
    // Made without NewButton, so it has no caption and no click handler of its own: what is read
    // below came through the action.
    auto* button = New<TAdvGlowButton>(form);
    button->SetBounds(20, 20, 120, 30);
    button->SetParent(form);
    button->SetAction(action);
    ShowForm();
    EXPECT_EQ(button->GetGroupIndex(), 3);
    EXPECT_EQ(button->GetImageIndex(), 1);
    EXPECT_EQ(button->GetCaption(), L"Act");
    EXPECT_EQ(TSnapshot(button).Extent(clLime, TRect(0, 0, 120, 30)).Width(), 16) << "the list's image";

    // From here the action is changed while linked, which tests the passing on of single changes
    // and not only the first copy.
    action->SetChecked(true);
    EXPECT_TRUE(button->GetDown()) << "checked follows the action";
    action->SetImageIndex(0);
    EXPECT_EQ(button->GetImageIndex(), 0);
    action->SetCaption(L"Renamed");
    EXPECT_EQ(button->GetCaption(), L"Renamed");
    action->SetEnabled(false);
    EXPECT_FALSE(button->GetEnabled());
    // Enabled again, because a disabled button would not take the click that follows.
    action->SetEnabled(true);

    // With OnClick cleared, the execution counted below must come from the action itself.
    button->OnClick = nullptr;
    ClickWithMouse(button, {60, 15}, {60, 15});
    EXPECT_EQ(executed, 1) << "the click runs the action";
    // Last step of the test, as the action is gone afterwards. The button must drop its pointer
    // when told, or it would be left with a freed object.
    action->Free();
    EXPECT_EQ(button->GetAction(), nullptr) << "a freed action lets go";
}

} // namespace
