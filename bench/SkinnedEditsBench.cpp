// A full repaint (RedrawWindow with RDW_FRAME and RDW_UPDATENOW) of a
// skinned memo and of a skinned report list view (its header drawn from
// the skin) against the same controls unskinned. Prints the times and the
// ratios.
#include <windows.h>
#include <cstdio>
#include "BenchClock.h"
#include "BenchSkin.h"
#include "Forms.h"
#include "ListViews.h"
#include "StdCtrls.h"
#include "SysUtils.h"
#include "TestSupport.h"
#include "acGraphicsStartup.h"
#include "acHandlersStartup.h"
#include "acSBUtils.h"
#include "sSkinManager.h"
#include "sSkinManagerStartup.h"

namespace {

// The tests' "Edits" skin: a two-state edit section with a border image.
const char EditSkin[] = R"(skin Edits version=13.0 author=Tavelin-bench
palette COLOR=#C0C8D0 FONTCOLOR=#101010 BORDERCOLOR=#405060
global BORDERWIDTH=2
section GLOBALINFO
section EDIT states=2 colors=#F0E0D0,#D0E0F0 fonts=#102030,#203040
image EDIT BORDERSMASK border frames=2 size=12x12 margins=4 color=#C04000
section COLHEADER states=3 colors=#30A060,#40B070,#50C080 fonts=#FFFFF0,#FFFFF1,#FFFFF2
)";

// Passed as the first argument of CreateThirdPartyHandler for the list view, where the memo passes
// 0.
constexpr int ListViewKind = 7;

TMemo* MakeMemo(TForm* Form, int X)
{
    auto* memo = New<TMemo>(Form);
    memo->SetParent(Form);
    memo->SetBounds(X, 10, 300, 400);
    memo->SetScrollBars(ssVertical);
    String text;
    // 200 lines cannot fit in a height of 400 pixels, so the vertical bar has a real range to
    // draw.
    for (int i = 0; i < 200; ++i)
        text += L"a line of the memo, long enough to see\r\n";
    memo->SetText(text);
    // The window is created here, so its creation never falls into a timed round.
    memo->HandleNeeded();
    return memo;
}

TListView* MakeList(TForm* Form, int X)
{
    auto* list = New<TListView>(Form);
    list->SetParent(Form);
    list->SetBounds(X, 10, 300, 400);
    list->SetViewStyle(vsReport);
    // The columns add up to 120 + 80 + 80 = 280 of the list's 300 pixels.
    list->AddColumn(L"Name", 120);
    list->AddColumn(L"Size", 80, taRightJustify);
    list->AddColumn(L"Kind", 80);
    for (int i = 0; i < 200; ++i)
        list->AddItem(L"row " + IntToStr(i), {IntToStr(i * 10), L"text"});
    list->HandleNeeded();
    return list;
}

void Measure(const char* Title, HWND Plain, HWND Skinned)
{
    // RDW_UPDATENOW makes the painting happen before RedrawWindow returns, so the clock covers it;
    // without it only the invalidation would be timed. RDW_FRAME adds the border and scroll bars
    // and takes effect only together with RDW_INVALIDATE. RDW_ALLCHILDREN brings in the list
    // view's header, which is a child window.
    auto repaint = [](HWND Wnd) {
        RedrawWindow(Wnd, nullptr, nullptr, RDW_INVALIDATE | RDW_ERASE | RDW_FRAME | RDW_UPDATENOW | RDW_ALLCHILDREN);
    };
    constexpr int rounds = 200;
    const double system = bench::MicrosecondsPerRound(rounds, [&] { repaint(Plain); });
    const double ours = bench::MicrosecondsPerRound(rounds, [&] { repaint(Skinned); });
    std::printf("%-34s %10s\n", Title, "us/paint");
    std::printf("%-34s %10.1f\n", "unskinned full repaint", system);
    std::printf("%-34s %10.1f\n", "skinned full repaint", ours);
    std::printf("ratio skinned / unskinned: %.2f\n", ours / system);
}

} // namespace

int wmain()
{
    // Declared outside the inner block, so the units are finalized only after the scene and its
    // controls are gone.
    const bench::TStartedUnits units(bench::SkinUnits({{acSBUtils_Initialize, acSBUtils_Finalize}}));
    {
        bench::TSkinScene scene(EditSkin, L"Edits", 700, 480);
        // The controls span 10 to 310 and 340 to 640 across, so neither one covers the other while
        // it paints.
        TMemo* plain = MakeMemo(scene.form.get(), 10);
        TMemo* skinned = MakeMemo(scene.form.get(), 340);
        TacSkinParams params;
        params.Control = skinned;
        TacMainWnd* handler =
            CreateThirdPartyHandler(0, skinned->GetHandle(), true, params, scene.manager.get(), nullptr);
        // Size, place and order stay as they are; SWP_FRAMECHANGED alone makes the window
        // recalculate its non-client area, now with the handler attached.
        SetWindowPos(skinned->GetHandle(), nullptr, 0, 0, 0, 0,
                     SWP_NOSIZE | SWP_NOMOVE | SWP_NOZORDER | SWP_FRAMECHANGED);
        // Handles what creation and hooking left in the queue, so that the first timed round does
        // not pay for it.
        testing_support::PumpMessages();

        Measure("memo 300 x 400, vertical bar", plain->GetHandle(), skinned->GetHandle());

        // The lists get the same bounds as the memos, which still exist, so the memo pair has to
        // be measured before this point.
        TListView* plainList = MakeList(scene.form.get(), 10);
        TListView* skinnedList = MakeList(scene.form.get(), 340);
        // The other parameters are shared with the memo's handler; only the control changes.
        params.Control = skinnedList;
        TacMainWnd* listHandler =
            CreateThirdPartyHandler(ListViewKind, skinnedList->GetHandle(), true, params, scene.manager.get(), nullptr);
        SetWindowPos(skinnedList->GetHandle(), nullptr, 0, 0, 0, 0,
                     SWP_NOSIZE | SWP_NOMOVE | SWP_NOZORDER | SWP_FRAMECHANGED);
        testing_support::PumpMessages();
        Measure("report list 300 x 400, 200 rows", plainList->GetHandle(), skinnedList->GetHandle());
        // The handler is detached while the window still exists; after Free there would be no
        // handle to unhook it from.
        UnhookScrollWndHandler(skinnedList->GetHandle(), true, false, listHandler);
        skinnedList->Free();
        plainList->Free();

        UnhookScrollWndHandler(skinned->GetHandle(), true, false, handler);
        skinned->Free();
        plain->Free();
    }
    return 0;
}
