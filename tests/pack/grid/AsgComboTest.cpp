// The combo box under the grid's combo editors: the button width's range,
// the label at each of its 13 places, the focus colour, the flat look while
// disabled, the coloured button's pixels at rest, hot and down, the focus
// taken when the pointer comes in, the focus border and flat line, and the
// width of the opened list.
#include <gtest/gtest.h>
#include "EditorTestSupport.h"
#include "AsgCombo.h"
#include "PlatformProbe.h"

namespace {

using namespace AsgCombo;
using pack_test::Pump;
using pack_test::TSnapshot;

class AsgComboTest : public pack_test::FormTest {
protected:
    void SetUp() override
    {
        editor_test::WarmUpPlatformControls();
        WarmUpDroppedList();
        FormTest::SetUp();
    }
    // The platform keeps a GDI object made while the first combo lists of a
    // process are opened by a click and freed; made here once, a test's
    // count sees only what it leaves behind.
    static void WarmUpDroppedList()
    {
        static bool done = false;
        if (done)
            return;
        done = true;
        TOwned<TForm> warm(New<TForm>(nullptr));
        warm->SetBounds(40, 40, 500, 400);
        for (int i = 0; i < 3; ++i) {
            auto* combo = New<TAsgComboBox>(warm.get());
            combo->SetParent(warm.get());
            combo->SetBounds(150, 100, 140, 24);
            combo->GetItems()->SetCommaText(L"one,two,three");
            warm->Show();
            SetForegroundWindow(warm->Handle());
            Pump();
            combo->SetDropWidth(200);
            combo->SetFocus();
            Pump();
            const POINT button{combo->GetWidth() - 6, combo->GetHeight() / 2};
            pack_test::ClickWithMouse(combo, button, button);
            pack_test::PressKey(VK_ESCAPE);
            SetCursorPos(0, 0);
            Pump();
            combo->Free();
        }
        warm.reset();
        Pump();
    }
    TAsgComboBox* NewCombo(int Left = 150, int Top = 100)
    {
        auto* combo = New<TAsgComboBox>(form);
        combo->SetParent(form);
        combo->SetBounds(Left, Top, 140, 24);
        combo->GetItems()->SetCommaText(L"one,two,three");
        return combo;
    }
};

TEST_F(AsgComboTest, ButtonWidthTakesOnly14To32)
{
    auto* combo = NewCombo();
    const int start = combo->GetButtonWidth();
    EXPECT_EQ(start, GetSystemMetrics(SM_CXVSCROLL) + 2);
    struct Case {
        int given, kept;
    };
    int expected = start;
    for (const Case& c : {Case{13, -1}, Case{14, 14}, Case{32, 32}, Case{33, -1}, Case{0, -1}, Case{20, 20}}) {
        combo->SetButtonWidth(c.given);
        if (c.kept >= 0)
            expected = c.kept;
        EXPECT_EQ(combo->GetButtonWidth(), expected) << c.given;
    }
}

TEST_F(AsgComboTest, LabelStandsAtEachOfItsThirteenPlaces)
{
    auto* combo = NewCombo();
    combo->SetLabelCaption(L"Name:");
    TLabel* label = combo->GetComboLabel();
    ASSERT_NE(label, nullptr);
    EXPECT_EQ(label->GetParent(), form);
    EXPECT_EQ(label->GetFocusControl(), combo);
    EXPECT_EQ(combo->GetLabelCaption(), L"Name:");
    const int T = combo->GetTop(), L = combo->GetLeft(), H = combo->GetHeight(), W = combo->GetWidth();
    const int LH = label->GetHeight(), LW = label->GetWidth(), M = 4;
    ASSERT_GT(LW, 10);
    ASSERT_LT(LH, H) << "the table below takes the label lower than the combo";
    struct Case {
        TLabelPosition position;
        int top, left;
    };
    const Case cases[] = {
        {lpLeftTop, T, L - LW - M},
        {lpLeftCenter, T + (H - LH) / 2, L - LW - M},
        {lpLeftBottom, T + H - LH, L - LW - M},
        {lpTopLeft, T - LH - M, L},
        {lpBottomLeft, T + H + M, L},
        {lpLeftTopLeft, T, L - M},
        {lpLeftCenterLeft, T + (H - LH) / 2, L - M},
        {lpLeftBottomLeft, T + H - LH, L - M},
        {lpTopCenter, T - LH - M, L + (W - LW) / 2},
        {lpBottomCenter, T + H + M, L + (W - LW) / 2},
        {lpRightTop, T, L + W + M},
        {lpRightCenter, T + (H - LH) / 2, L + W + M},
        {lpRighBottom, T + H - LH, L + W + M},
    };
    for (const Case& c : cases) {
        combo->SetLabelPosition(c.position);
        EXPECT_EQ(label->GetTop(), c.top) << c.position;
        EXPECT_EQ(label->GetLeft(), c.left) << c.position;
        EXPECT_EQ(label->GetWidth(), LW);
        EXPECT_EQ(label->GetHeight(), LH);
    }
    // The label follows the combo when it moves, hides and is disabled.
    combo->SetLabelPosition(lpLeftTop);
    combo->SetLabelMargin(10);
    combo->SetBounds(200, 50, 140, 24);
    EXPECT_EQ(label->GetLeft(), 200 - LW - 10);
    EXPECT_EQ(label->GetTop(), 50);
    combo->SetVisible(false);
    EXPECT_FALSE(label->GetVisible());
    combo->SetVisible(true);
    ShowForm();
    combo->SetEnabled(false);
    EXPECT_FALSE(label->GetEnabled());
    combo->SetLabelAlwaysEnabled(true);
    EXPECT_TRUE(label->GetEnabled());
}

TEST_F(AsgComboTest, FocusColourComesAndGoesBack)
{
    auto* combo = NewCombo();
    auto* other = NewCombo(150, 200);
    combo->SetColor(clAqua);
    combo->Init();
    combo->SetFocusColor(clYellow);
    combo->SetFocusLabel(true);
    combo->SetLabelCaption(L"Name:");
    ShowForm();
    combo->SetFocus();
    Pump();
    EXPECT_EQ(combo->GetColor(), clYellow);
    EXPECT_TRUE(combo->GetComboLabel()->GetFont()->GetStyle().Contains(fsBold));
    other->SetFocus();
    Pump();
    EXPECT_EQ(combo->GetColor(), clAqua);
    EXPECT_FALSE(combo->GetComboLabel()->GetFont()->GetStyle().Contains(fsBold));

    // Made at run time and never loaded: the colour it had comes back.
    other->SetFocusColor(clYellow);
    other->SetFocus();
    Pump();
    EXPECT_EQ(other->GetColor(), clYellow);
    combo->SetFocus();
    Pump();
    EXPECT_EQ(other->GetColor(), clWindow);
}

TEST_F(AsgComboTest, FlatComboTakesItsParentsColourWhileDisabled)
{
    form->SetColor(clMoneyGreen);
    auto* combo = NewCombo();
    combo->SetFlatParentColor(false);
    combo->SetFlat(true);
    combo->SetColor(clAqua);
    ShowForm();
    EXPECT_EQ(combo->GetColor(), clAqua);
    combo->SetEnabled(false);
    EXPECT_TRUE(combo->GetParentColor());
    EXPECT_EQ(combo->GetColor(), clMoneyGreen);
    combo->SetEnabled(true);
    EXPECT_FALSE(combo->GetParentColor());
    EXPECT_EQ(combo->GetColor(), clAqua);
    // With the parent's colour on, the flat look starts in it.
    auto* second = NewCombo(150, 200);
    second->SetFlat(true);
    EXPECT_EQ(second->GetColor(), clMoneyGreen);
}

TEST_F(AsgComboTest, ColouredButtonAtRestHotAndDown)
{
    auto* combo = NewCombo();
    combo->SetButtonColor(clRed);
    combo->SetButtonColorHot(clLime);
    combo->SetButtonColorDown(clBlue);
    combo->SetButtonTextColor(clBlack);
    combo->SetButtonBorderColor(clFuchsia);
    ShowForm();
    const int cw = combo->GetClientWidth(), bw = combo->GetButtonWidth();
    RECT window{};
    GetWindowRect(combo->Handle(), &window);
    // The button rectangle as painted: the right part of the window at the origin.
    const int left = cw - bw + 2 + 1 - 1, top = 1 + 1, right = (window.right - window.left) - 1 - 1;
    const POINT fill{right - 2, top + 2};
    {
        TSnapshot rest(combo);
        EXPECT_EQ(rest.Pixel(fill.x, fill.y), ColorToRGB(clRed));
        EXPECT_EQ(rest.Pixel(left, top + 3), ColorToRGB(clFuchsia)) << "the button's border line";
        EXPECT_EQ(rest.Pixel(left + 7, top + 8), ColorToRGB(clBlack)) << "the arrow";
        EXPECT_EQ(rest.Pixel(left + 7, top + 5), ColorToRGB(clRed)) << "above the arrow";
    }
    combo->Perform(WM_MOUSEMOVE, 0, MAKELPARAM(combo->GetWidth() - 5, 5));
    EXPECT_EQ(TSnapshot(combo).Pixel(fill.x, fill.y), ColorToRGB(clLime));
    // The left button held, as the thread's key state tells it.
    BYTE keys[256]{};
    GetKeyboardState(keys);
    keys[VK_LBUTTON] |= 0x80;
    SetKeyboardState(keys);
    EXPECT_EQ(TSnapshot(combo).Pixel(fill.x, fill.y), ColorToRGB(clBlue));
    keys[VK_LBUTTON] &= ~0x80;
    SetKeyboardState(keys);
    combo->Perform(WM_MOUSEMOVE, 0, MAKELPARAM(5, 5));
    EXPECT_EQ(TSnapshot(combo).Pixel(fill.x, fill.y), ColorToRGB(clRed));
}

TEST_F(AsgComboTest, BorderColourFramesTheWindowWithoutTheFlatLook)
{
    auto* combo = NewCombo();
    auto* other = NewCombo(150, 200);
    combo->SetBorderColor(clRed);
    ShowForm();
    {
        TSnapshot shot(combo->Handle());
        EXPECT_EQ(shot.Pixel(0, 0), ColorToRGB(clRed));
        EXPECT_EQ(shot.Pixel(shot.Width() / 2, shot.Height() - 1), ColorToRGB(clRed));
    }
    other->SetFocusBorderColor(clBlue);
    EXPECT_NE(TSnapshot(other->Handle()).Pixel(0, 0), ColorToRGB(clBlue)) << "no frame without the focus";
    other->SetFocus();
    Pump();
    EXPECT_EQ(TSnapshot(other->Handle()).Pixel(0, 0), ColorToRGB(clBlue));
}

TEST_F(AsgComboTest, SelectItemChoosesByTextOnly)
{
    auto* combo = NewCombo();
    ShowForm();
    combo->SelectItem(L"two");
    EXPECT_EQ(combo->GetItemIndex(), 1);
    combo->SelectItem(L"four");
    EXPECT_EQ(combo->GetItemIndex(), 1);
}

// The real pointer moved onto a point of a control (or of the screen) from
// this thread, so the loop sees the move as a user's.
void MovePointerTo(TControl* Control, POINT At)
{
    const POINT screen = Control ? Control->ClientToScreen(At) : At;
    SetCursorPos(screen.x, screen.y);
    INPUT in{};
    in.type = INPUT_MOUSE;
    in.mi.dwFlags = MOUSEEVENTF_MOVE;
    SendInput(1, &in, sizeof in);
    Pump();
}

// The focus is on the combo or on its edit field.
bool HoldsTheFocus(TWinControl* Combo)
{
    const HWND focus = GetFocus();
    return focus && (focus == Combo->Handle() || IsChild(Combo->Handle(), focus));
}

TEST_F(AsgComboTest, AutoFocusTakesTheFocusWhenThePointerComesIn)
{
    for (const bool autoFocus : {false, true}) {
        SCOPED_TRACE(autoFocus ? "AutoFocus on" : "AutoFocus off");
        auto* combo = NewCombo();
        auto* other = NewCombo(150, 200);
        combo->SetAutoFocus(autoFocus);
        ShowForm();
        other->SetFocus();
        Pump();
        ASSERT_TRUE(HoldsTheFocus(other));
        // Onto the drop-down button, which is the combo's own window.
        MovePointerTo(combo, POINT{combo->GetWidth() - 5, combo->GetHeight() / 2});
        EXPECT_EQ(HoldsTheFocus(combo), autoFocus);
        EXPECT_EQ(HoldsTheFocus(other), !autoFocus);
        MovePointerTo(nullptr, POINT{0, 0});
        combo->Free();
        other->Free();
    }
}

TEST_F(AsgComboTest, FocusBorderShowsASunkenEdgeWhileThePointerIsInOrTheFocus)
{
    // The parent's colour differs from the button face, so the two frames tell apart.
    form->SetColor(clMoneyGreen);
    auto* combo = NewCombo();
    auto* other = NewCombo(150, 200);
    combo->SetFlat(true);
    combo->SetFlatParentColor(false);
    ShowForm();
    const TColor parent = ColorToRGB(clMoneyGreen), shadow = ColorToRGB(clBtnShadow),
                 light = ColorToRGB(clBtnHighlight), face = ColorToRGB(clBtnFace);
    struct Case {
        const char* what;
        bool focusBorder;
        bool pointerIn;
        bool focused;
        TColor corner, farCorner, second;
    };
    const Case cases[] = {
        {"flat frame at rest", true, false, false, parent, parent, parent},
        {"pointer inside", true, true, false, shadow, light, face},
        {"focused", true, false, true, shadow, light, face},
        {"without FocusBorder, focused", false, false, true, parent, parent, parent},
        {"without FocusBorder, pointer inside", false, true, false, parent, parent, parent},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        combo->SetFocusBorder(c.focusBorder);
        (c.focused ? static_cast<TWinControl*>(combo) : other)->SetFocus();
        Pump();
        // Inside means on the drop-down button, the combo's own window.
        MovePointerTo(c.pointerIn ? combo : nullptr,
                      c.pointerIn ? POINT{combo->GetWidth() - 5, combo->GetHeight() / 2} : POINT{0, 0});
        TSnapshot shot(combo->Handle());
        const int w = shot.Width(), h = shot.Height();
        EXPECT_EQ(shot.Pixel(0, h / 2), c.corner) << "left edge";
        EXPECT_EQ(shot.Pixel(w / 3, 0), c.corner) << "top edge";
        EXPECT_EQ(shot.Pixel(w / 3, h - 1), c.farCorner) << "bottom edge";
        EXPECT_EQ(shot.Pixel(1, h / 2), c.second) << "the frame inside it";
    }
    MovePointerTo(nullptr, POINT{0, 0});
}

TEST_F(AsgComboTest, FlatLineColorDrawsALineUnderTheTextOnlyWhenFlat)
{
    struct Case {
        bool flat;
        TColor line;
        bool drawn;
    };
    for (const Case& c : {Case{true, clRed, true}, Case{false, clRed, false}, Case{true, clNone, false}}) {
        SCOPED_TRACE(testing::Message() << "flat " << c.flat << " line " << c.line);
        auto* combo = NewCombo();
        combo->SetColor(clWhite);
        combo->SetFlat(c.flat);
        combo->SetFlatLineColor(c.line);
        ShowForm();
        TSnapshot shot(combo->Handle());
        const int w = shot.Width(), h = shot.Height(), bw = combo->GetButtonWidth();
        const TRect red = shot.Extent(ColorToRGB(clRed), TRect(0, 0, w, h));
        if (!c.drawn) {
            EXPECT_TRUE(red.IsEmpty());
        } else {
            // From the inner frame's left - 2 (the window's left edge) to its
            // right - ButtonWidth - 1, one pixel high, at the bottom.
            EXPECT_EQ(red.left, 0);
            EXPECT_EQ(red.right, (w - 2) - bw - 1);
            EXPECT_EQ(red.Height(), 1);
            EXPECT_GE(red.top, h - 3);
            EXPECT_EQ(shot.Count(ColorToRGB(clRed), red), red.Width()) << "an unbroken line";
        }
        combo->Free();
    }
}

TEST_F(AsgComboTest, DropWidthSizesTheOpenList)
{
    struct Case {
        bool beforeTheWindow;
        int dropWidth;
        int listWidth;  // -1: the combo's own width
    };
    for (const Case& c : {Case{false, 260, 260}, Case{true, 230, 230}, Case{false, 0, -1}}) {
        SCOPED_TRACE(testing::Message() << "DropWidth " << c.dropWidth << (c.beforeTheWindow ? " before" : " after")
                                        << " the window");
        auto* combo = New<TAsgComboBox>(form);
        if (c.beforeTheWindow)
            combo->SetDropWidth(c.dropWidth);
        combo->SetParent(form);
        combo->SetBounds(150, 100, 140, 24);
        combo->GetItems()->SetCommaText(L"one,two,three");
        ShowForm();
        if (!c.beforeTheWindow)
            combo->SetDropWidth(c.dropWidth);
        EXPECT_EQ(combo->GetDropWidth(), c.dropWidth);
        const int expected = c.listWidth < 0 ? combo->GetWidth() : c.listWidth;
        EXPECT_EQ(static_cast<int>(combo->Perform(CB_GETDROPPEDWIDTH, 0, 0)), expected);
        // Open the list by a real click on its button and measure the list.
        combo->SetFocus();
        Pump();
        pack_test::ClickWithMouse(combo, POINT{combo->GetWidth() - 6, combo->GetHeight() / 2},
                                  POINT{combo->GetWidth() - 6, combo->GetHeight() / 2});
        COMBOBOXINFO info{};
        info.cbSize = sizeof info;
        ASSERT_TRUE(GetComboBoxInfo(combo->Handle(), &info));
        ASSERT_TRUE(IsWindowVisible(info.hwndList)) << "the list is open";
        RECT list{};
        GetWindowRect(info.hwndList, &list);
        EXPECT_EQ(list.right - list.left, expected);
        pack_test::PressKey(VK_ESCAPE);
        EXPECT_FALSE(IsWindowVisible(info.hwndList));
        MovePointerTo(nullptr, POINT{0, 0});
        combo->Free();
        Pump();
    }
}

} // namespace

// A combo with a font of its own keeps its label's focus mark when it is
// moved or its label placed again while it has the focus.
TEST_F(AsgComboTest, TheLabelsFocusMarkOutlivesAMove)
{
    auto* combo = NewCombo();
    TOwned<TFont> own(New<TFont>());
    own->Assign(combo->GetFont());
    own->SetSize(own->GetSize() + 1);
    combo->SetFont(own.get());
    ASSERT_FALSE(combo->GetParentFont());
    combo->SetFocusLabel(true);
    combo->SetLabelCaption(L"Name:");
    ShowForm();
    combo->SetFocus();
    Pump();
    TLabel* label = combo->GetComboLabel();
    EXPECT_TRUE(label->GetFont()->GetStyle().Contains(fsBold));
    combo->SetLeft(combo->GetLeft() + 10);
    EXPECT_TRUE(label->GetFont()->GetStyle().Contains(fsBold)) << "moved";
    combo->SetLabelPosition(lpLeftCenter);
    EXPECT_TRUE(label->GetFont()->GetStyle().Contains(fsBold)) << "placed again";
}
