// A grid going away while something of it is open: its in-place editor,
// a dropped list, a drop-down form, a hint or its toolbar popup. Nothing
// of it may stay on the screen, and what outlives it must not point at it.
// Also the flags the grid hands its editors when it makes them.
#include "AdvDropDown.h"
#include "AdvGridEditors.h"
#include "AdvGridPopup.h"
#include "GridEditorFixture.h"
#include "PlatformProbe.h"
#include "TestSupport.h"
#include <gtest/gtest.h>
#include <functional>
#include <vector>

using namespace datagrid_test;

namespace {

// The visible top-level windows of this thread other than Except.
std::vector<HWND> ShownWindows(HWND Except)
{
    // The callback captures nothing so that it converts to the plain function pointer
    // EnumThreadWindows takes, and the state travels through LPARAM instead. The struct can live
    // on the stack because the enumeration ends before the call returns.
    struct Found {
        HWND except;
        std::vector<HWND> windows;
    } found{Except, {}};
    EnumThreadWindows(
        GetCurrentThreadId(),
        [](HWND Wnd, LPARAM Param) -> BOOL {
            auto* f = reinterpret_cast<Found*>(Param);
            if (Wnd != f->except && IsWindowVisible(Wnd))
                f->windows.push_back(Wnd);
            return TRUE;
        },
        reinterpret_cast<LPARAM>(&found));
    return found.windows;
}

struct TLoggingPopup : TAdvGridPopup {
    using TAdvGridPopup::TAdvGridPopup;
};

} // namespace

TEST(GridLifetime, AGridFreedWithSomethingOpenTakesItAlong)
{
    struct Case {
        const char* name;
        TEditorType kind;
        // Opens the thing; answers whether it shows.
        std::function<bool(TEditorGrid&)> open;
    };
    const Case cases[] = {
        {"text editor with typed text", edNormal,
         [](TEditorGrid& g) {
             g.Edit(2, 2);
             // Goes through SendInput, so the key lands in whatever window has the focus and not
             // in a handle named here; the editor must be open and focused first.
             PressChord({'X'});
             PumpEditors();
             return g->GetEditorMode();
         }},
        {"dropped combo list", edComboList,
         [](TEditorGrid& g) {
             g->AddComboString(L"one");
             g.Edit(2, 2);
             g->GetGridCombo()->SetDroppedDown(true);
             PumpEditors();
             return g->GetGridCombo()->GetDroppedDown();
         }},
        {"dropped calculator", edCalculatorDropDown,
         [](TEditorGrid& g) {
             g.Edit(2, 2);
             TAdvCustomDropDown* editor = g->DropDownEditorOf(edCalculatorDropDown, false);
             // A missing editor becomes a failed open in the caller's ASSERT_TRUE, not a null
             // dereference.
             if (!editor)
                 return false;
             editor->ShowDropDown();
             PumpEditors();
             return editor->GetDroppedDown();
         }},
        {"scroll hint", edNormal,
         [](TEditorGrid& g) {
             g->SetRowCount(200);
             g->SetScrollHints(shVertical);
             // The low word is the scroll code and the high word the thumb position, here 60.
             // SendMessageW returns after the grid has handled it, so the hint can be checked
             // without pumping.
             SendMessageW(g->GetHandle(), WM_VSCROLL, MAKEWPARAM(SB_THUMBTRACK, 60), 0);
             return g->GetScrollHintWindow() != nullptr;
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TEditorGrid g(90);
        g.KindInColumn(c.kind);
        // Taken before anything opens, so windows the thread already shows are not blamed on the
        // grid. The form is left out of both lists.
        const std::vector<HWND> before = ShownWindows(g.form->GetHandle());
        // If nothing opened, the checks below would pass without proving anything, so the test
        // stops here.
        ASSERT_TRUE(c.open(g));
        g.grid->Free();
        g.grid = nullptr;
        PumpEditors();
        EXPECT_EQ(ShownWindows(g.form->GetHandle()), before);
        // Catches an editor left behind as a child of the form, which the list of top-level
        // windows would not show.
        EXPECT_EQ(g.form->ControlCount(), 0);
    }
}

TEST(GridLifetime, AToolbarPopupOutlivingItsGridForgetsIt)
{
    TShownGrid<> g(5, 8);
    // Made without an owner and held here, so freeing the grid does not free the popup with it.
    TOwned<TLoggingPopup> popup(New<TLoggingPopup>(nullptr));
    g->SetPopupToolBar(popup.get());
    g->FocusCell(2, 3);
    const TRect r = g->CellRect(2, 3);
    SendMessageW(g->GetHandle(), WM_MOUSEMOVE, 0, MAKELPARAM((r.left + r.right) / 2, (r.top + r.bottom) / 2));
    ASSERT_TRUE(popup->GetVisible());
    ASSERT_EQ(popup->GetGrid(), g.grid);
    g.grid->Free();
    g.grid = nullptr;
    EXPECT_FALSE(popup->GetVisible()) << "its grid is gone";
    EXPECT_EQ(popup->GetGrid(), nullptr);

    // A popup shown by another grid is that grid's.
    TShownGrid<> other(5, 8);
    TShownGrid<> shower(5, 8);
    // Both grids refer to the same popup, but the mouse move goes to shower alone, so that is the
    // grid the popup must report.
    other->SetPopupToolBar(popup.get());
    shower->SetPopupToolBar(popup.get());
    shower->FocusCell(2, 3);
    // The rectangle is a plain copy from the first grid, so it outlived it. It is reused because
    // this grid has the same 5 by 8 layout.
    SendMessageW(shower->GetHandle(), WM_MOUSEMOVE, 0,
                 MAKELPARAM((r.left + r.right) / 2, (r.top + r.bottom) / 2));
    ASSERT_EQ(popup->GetGrid(), shower.grid);
    other.grid->Free();
    other.grid = nullptr;
    EXPECT_TRUE(popup->GetVisible());
    EXPECT_EQ(popup->GetGrid(), shower.grid);
}

TEST(GridLifetime, EditorsTakeThePlatformFlagsOfTheGrid)
{
    struct Case {
        DWORD major, minor;
        int comctl;
        bool xp, vista;
    };
    // The XP flag starts at 5.1. The Vista flag needs major version 6 and common controls 6
    // together: 6.0 with comctl 5 still gives XP without Vista.
    const Case cases[] = {
        {5, 0, 6, false, false},
        {5, 1, 6, true, false},
        {6, 0, 5, true, false},
        {6, 0, 6, true, true},
        {10, 0, 6, true, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.major << "." << c.minor << " comctl " << c.comctl);
        PlatformProbe().WindowsMajor = c.major;
        PlatformProbe().WindowsMinor = c.minor;
        PlatformProbe().ComCtlMajor = c.comctl;
        // Created after the probe is set, since the editors get their flags when the grid makes
        // them.
        TShownGrid<> g(4, 4);
        TGridCombo* combo = g->GetGridCombo();
        EXPECT_EQ(combo->GetIsWinXP(), c.xp);
        EXPECT_EQ(combo->GetIsVista(), c.vista);
        EXPECT_EQ(g->GetEditBtn()->GetIsWinXP(), c.xp);
        EXPECT_EQ(g->GetUnitEditBtn()->GetIsWinXP(), c.xp);
    }
    // The probe is shared beyond this test. The loop uses EXPECT, not ASSERT, so a failed check
    // still reaches this reset.
    ResetPlatformProbe();
}
