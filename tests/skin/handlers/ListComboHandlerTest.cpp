// Combo boxes whose list is a list-box child control: the button
// rectangle by style and reading order, and the list box skinned when it
// is created, with one skin state and handler however often children come.
#include "SkinnedControls.h"
#include "TacWWComboBoxWnd.h"

using namespace skinned_controls;

namespace {

// Shown set to false still expects a rectangle, but one of zero width.
struct TButtonCase {
    const char* Name;
    TComboBoxStyle Style;
    bool RightToLeft;
    bool Shown;
};
const TButtonCase ButtonCases[] = {
    {"DropDown", csDropDown, false, true},
    {"DropDownList", csDropDownList, false, true},
    {"Simple", csSimple, false, false},
    {"OwnerDrawFixed", csOwnerDrawFixed, false, false},
    {"DropDownRightToLeft", csDropDown, true, true},
};

class ListComboButtonTest : public testing::TestWithParam<TButtonCase> {};

// The handler returned here has to go back to UnhookScrollWndHandler while the combo still has its
// window, so each test unhooks before it frees the combo.
TacMainWnd* Attach(TControlsScene& Scene, TComboBox* Combo)
{
    TacSkinParams params;
    params.Control = Combo;
    return CreateThirdPartyHandler(10, Combo->GetHandle(), true, params, Scene.manager.get(), nullptr);
}

} // namespace

TEST_P(ListComboButtonTest, ButtonRectByStyle)
{
    const TButtonCase& c = GetParam();
    TControlsScene scene("Combos");
    auto* combo = New<TComboBox>(scene.form.get());
    combo->SetParent(scene.form.get());
    combo->SetStyle(c.Style);
    combo->SetBounds(10, 10, 150, 24);
    combo->HandleNeeded();
    // The reading-order bit is written straight to the window, so it needs the handle to exist,
    // and it is set before Attach so that the handler meets it from the start.
    if (c.RightToLeft)
        SetWindowLongPtrW(combo->GetHandle(), GWL_EXSTYLE,
                          GetWindowLongPtrW(combo->GetHandle(), GWL_EXSTYLE) | WS_EX_RTLREADING);
    TacMainWnd* handler = Attach(scene, combo);
    ASSERT_NE(handler, nullptr);
    EXPECT_EQ(handler->ClassName(), L"TacWWComboBoxWnd");
    RECT wr;
    GetWindowRect(combo->GetHandle(), &wr);
    // The size is read back from the window because a combo box may settle on a height other than
    // the 24 asked for.
    const int width = wr.right - wr.left, height = wr.bottom - wr.top;
    // With a window of 150 by 24 and a scroll bar 17 wide, the button is (131, 2, 148, 22), or (2,
    // 2, 19, 22) for right-to-left reading. Without a button w is 0, which gives (148, 2, 148,
    // 22).
    const int w = c.Shown ? GetSystemMetrics(SM_CXVSCROLL) : 0;
    const int left = c.RightToLeft ? 2 : width - w - 2;
    EXPECT_EQ(static_cast<TacWWComboBoxWnd*>(handler)->ButtonRect(), TRect(left, 2, left + w, height - 2));
    UnhookScrollWndHandler(combo->GetHandle(), true, false, handler);
    combo->Free();
}

INSTANTIATE_TEST_SUITE_P(ListCombos, ListComboButtonTest, testing::ValuesIn(ButtonCases),
                         [](const testing::TestParamInfo<TButtonCase>& Info) { return std::string(Info.param.Name); });

TEST(ListComboHandler, TheListBoxIsSkinnedWhenCreatedWithOneStateAndHandler)
{
    TControlsScene scene("Combos");
    auto* combo = New<TComboBox>(scene.form.get());
    combo->SetParent(scene.form.get());
    combo->SetBounds(10, 10, 150, 24);
    combo->HandleNeeded();
    TacMainWnd* handler = Attach(scene, combo);
    auto* ww = static_cast<TacWWComboBoxWnd*>(handler);
    // Checked before any child exists, so that a later non-null value can only come from the list
    // box's creation.
    EXPECT_EQ(ww->ListBoxSW, nullptr);

    auto* list = New<TListBox>(scene.form.get());
    list->SetParent(combo);
    list->SetBounds(0, 0, 100, 60);
    list->HandleNeeded();
    testing_support::PumpMessages();
    ASSERT_NE(ww->ListBoxSW, nullptr);
    EXPECT_EQ(ww->ListBox, list);
    EXPECT_EQ(ww->ListBoxSW->ClassName(), L"TacEditWnd");
    EXPECT_EQ(ww->ListBoxSW->CtrlHandle, list->GetHandle());
    EXPECT_EQ(GetWndScrollHandler(list->GetHandle()), ww->ListBoxSW);
    // Skinned: the list box took the edit section's colour.
    EXPECT_EQ(list->GetColor(), scene.manager->gd[scene.Section(L"EDIT")].Props[0].Color);

    // Another child's creation keeps the list box's state and handler.
    TsScrollWndData* data = ww->ListBoxSkinData;
    TacMainWnd* listHandler = ww->ListBoxSW;
    auto* other = New<TButton>(scene.form.get());
    other->SetParent(combo);
    other->HandleNeeded();
    testing_support::PumpMessages();
    // Comparing the pointers, not the contents, shows that the state and handler were kept and not
    // rebuilt with equal values.
    EXPECT_EQ(ww->ListBoxSkinData, data);
    EXPECT_EQ(ww->ListBoxSW, listHandler);

    // The combo's handler takes the list box's handler with it.
    UnhookScrollWndHandler(combo->GetHandle(), true, false, handler);
    // The list box's window is still alive here, so the null answer comes from the combo's
    // unhooking and not from the end of the window.
    EXPECT_EQ(GetWndScrollHandler(list->GetHandle()), nullptr);
    other->Free();
    list->Free();
    combo->Free();
}
