// A full repaint (RedrawWindow with RDW_ERASE and RDW_UPDATENOW) of a
// multi-row tab control of 40 tabs skinned against the same control
// unskinned. Prints both times and the ratio.
#include <windows.h>
#include <commctrl.h>
#include <cstdio>
#include "BenchClock.h"
#include "BenchSkin.h"
#include "Forms.h"
#include "SysUtils.h"
#include "TabControls.h"
#include "TestSupport.h"
#include "acGraphicsStartup.h"
#include "acHandlersStartup.h"
#include "acSBUtils.h"
#include "sSkinManager.h"
#include "sSkinManagerStartup.h"

namespace {

TTabControl* MakeTabs(TForm* Form, int X)
{
    auto* tabs = New<TTabControl>(Form);
    tabs->SetParent(Form);
    tabs->SetBounds(X, 10, 330, 400);
    // Without several rows the 40 tabs would stand in a single row, most of them scrolled out of
    // sight and not painted.
    tabs->SetMultiLine(true);
    for (int i = 0; i < 40; ++i)
        tabs->AddTab(L"Tab " + IntToStr(i));
    tabs->HandleNeeded();
    // Both controls select the same tab, so both paint the same arrangement of rows.
    tabs->SetTabIndex(17);
    return tabs;
}

} // namespace

int wmain()
{
    // Outlives the inner block, so the scene is destroyed before the units are finalized.
    const bench::TStartedUnits units(bench::SkinUnits({{acSBUtils_Initialize, acSBUtils_Finalize}}));
    {
        bench::TSkinScene scene(bench::FixtureSkin(L"Tabs.skin"), L"Tabs", 720, 460);
        // The two controls span 10 to 340 and 360 to 690 across and do not overlap.
        TTabControl* plain = MakeTabs(scene.form.get(), 10);
        TTabControl* skinned = MakeTabs(scene.form.get(), 360);
        TacSkinParams params;
        params.Control = skinned;
        TacMainWnd* handler =
            CreateThirdPartyHandler(14, skinned->GetHandle(), true, params, scene.manager.get(), nullptr);
        // Clears pending messages, so that paints left from creation and hooking stay out of the
        // timed rounds.
        testing_support::PumpMessages();
        // The platform decides how the tabs wrap, so the count is asked for and goes only into the
        // printed title.
        const int rows = static_cast<int>(SendMessageW(skinned->GetHandle(), TCM_GETROWCOUNT, 0, 0));

        // RDW_INVALIDATE marks the whole control, since no rectangle or region is given, and
        // RDW_UPDATENOW paints it before the call returns. Both controls go through this same
        // call, so the ratio compares only their painting.
        auto repaint = [](HWND Wnd) {
            RedrawWindow(Wnd, nullptr, nullptr, RDW_INVALIDATE | RDW_ERASE | RDW_FRAME | RDW_UPDATENOW);
        };
        constexpr int rounds = 20;
        const double system = bench::MicrosecondsPerRound(rounds, [&] { repaint(plain->GetHandle()); });
        const double ours = bench::MicrosecondsPerRound(rounds, [&] { repaint(skinned->GetHandle()); });
        std::printf("tab control 330 x 400, 40 tabs in %d rows      us/paint\n", rows);
        std::printf("%-34s %10.1f\n", "unskinned full repaint", system);
        std::printf("%-34s %10.1f\n", "skinned full repaint", ours);
        std::printf("ratio skinned / unskinned: %.2f\n", ours / system);

        // Unhooking needs a live window, so it comes before Free; the unskinned control never had
        // a handler.
        UnhookWndHandler(skinned->GetHandle(), true, false, handler);
        skinned->Free();
        plain->Free();
    }
    return 0;
}
