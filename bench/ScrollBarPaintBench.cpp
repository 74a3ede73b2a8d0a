// The skinned non-client scroll bars of a list box with both bars
// (PaintScrollBars: both bars and the corner, each composed off-screen and
// copied to the window DC) against the system's own non-client painting
// (WM_NCPAINT) of the same list box unskinned. Prints both times and the
// ratio.
#include <windows.h>
#include <cstdio>
#include "BenchClock.h"
#include "BenchSkin.h"
#include "Forms.h"
#include "SysUtils.h"
#include "TestSupport.h"
#include "acGraphicsStartup.h"
#include "acHandlersStartup.h"
#include "acSBUtils.h"
#include "sSkinManager.h"
#include "sSkinManagerStartup.h"

namespace {

// The scroll elements of the tests' "Scrolls" skin.
const char ScrollSkin[] = R"(skin Scrolls version=13.0 author=Tavelin-bench
palette COLOR=#406080 FONTCOLOR=#101010
global BORDERWIDTH=2
section GLOBALINFO
section EDIT states=3 colors=#F0F0F0,#F0F0F1,#F0F0F2 fonts=#000000,#000000,#000000
section SCROLLBAR1H states=3 colors=#A00000,#A00010,#A00020 fonts=#000000,#000000,#000000
section SCROLLBAR2H states=3 colors=#B00000,#B00010,#B00020 fonts=#000000,#000000,#000000
section SCROLLBAR1V states=3 colors=#00A000,#00A010,#00A020 fonts=#000000,#000000,#000000
section SCROLLBAR2V states=3 colors=#00B000,#00B010,#00B020 fonts=#000000,#000000,#000000
section SCROLLBTNLEFT states=3 colors=#0000A0,#0010A0,#0020A0 fonts=#FFFFFF,#FFFFFF,#FFFFFF
section SCROLLBTNRIGHT states=3 colors=#0000B0,#0010B0,#0020B0 fonts=#FFFFFF,#FFFFFF,#FFFFFF
section SCROLLBTNTOP states=3 colors=#0000C0,#0010C0,#0020C0 fonts=#FFFFFF,#FFFFFF,#FFFFFF
section SCROLLBTNBOTTOM states=3 colors=#0000D0,#0010D0,#0020D0 fonts=#FFFFFF,#FFFFFF,#FFFFFF
section SCROLLSLIDERH states=3 colors=#C0C000,#C0C010,#C0C020 fonts=#000000,#000000,#000000
section SCROLLSLIDERV states=3 colors=#D0D000,#D0D010,#D0D020 fonts=#000000,#000000,#000000
image GLOBALINFO GRIPIMAGE glyph frames=1 size=6x6 color=#E0E0E0
)";

// A list box whose content overflows both ways, so that both bars are live: 200 lines are far more
// than 400 pixels of height can show, and the extent of 900 is wider than the 300 pixel box.
HWND MakeList(HWND Parent, int X)
{
    HWND wnd = CreateWindowExW(WS_EX_CLIENTEDGE, L"LISTBOX", L"", WS_CHILD | WS_VISIBLE | WS_VSCROLL | WS_HSCROLL, X,
                               10, 300, 400, Parent, nullptr, GetModuleHandleW(nullptr), nullptr);
    for (int i = 0; i < 200; ++i)
        SendMessageW(wnd, LB_ADDSTRING, 0, reinterpret_cast<LPARAM>(L"a line of the list box, long enough to scroll"));
    // A list box does not work out its horizontal extent from its strings; without this message
    // the horizontal bar would have nothing to scroll, however long the lines are.
    SendMessageW(wnd, LB_SETHORIZONTALEXTENT, 900, 0);
    return wnd;
}

} // namespace

int wmain()
{
    const bench::TStartedUnits units(bench::SkinUnits({{acSBUtils_Initialize, acSBUtils_Finalize}}));
    {
        bench::TSkinScene scene(ScrollSkin, L"Scrolls", 700, 480);
        HWND plain = MakeList(scene.form->GetHandle(), 10);
        // The boxes stand side by side: the first covers x 10 to 310, this one 340 to 640, so
        // neither covers bars that the other paints.
        HWND skinned = MakeList(scene.form->GetHandle(), 340);
        auto* handler = new TacScrollWnd();
        TacSkinParams params;
        params.SkinSection = L"EDIT";
        handler->Create(skinned, true, params, scene.manager.get(), nullptr);
        // Nothing moves or resizes here. SWP_FRAMECHANGED makes Windows recalculate the non-client
        // area now that the handler is attached, and the pump then delivers what is queued, so
        // that none of it falls into the timed rounds.
        SetWindowPos(skinned, nullptr, 0, 0, 0, 0, SWP_NOSIZE | SWP_NOMOVE | SWP_NOZORDER | SWP_FRAMECHANGED);
        testing_support::PumpMessages();

        constexpr int rounds = 300;
        // A wParam of 1 asks for the whole frame, so this time also includes the client edge.
        // SendMessageW returns only when the painting is done.
        const double system = bench::MicrosecondsPerRound(rounds, [&] { SendMessageW(plain, WM_NCPAINT, 1, 0); });
        // Called directly on the handler, so no message dispatch is in this time.
        const double ours = bench::MicrosecondsPerRound(rounds, [&] { handler->PaintScrollBars(skinned, -1, nullptr); });
        std::printf("%-34s %10s\n", "list box 300 x 400, both bars", "us/paint");
        std::printf("%-34s %10.1f\n", "system WM_NCPAINT (unskinned)", system);
        std::printf("%-34s %10.1f\n", "PaintScrollBars (skinned)", ours);
        std::printf("ratio skinned / system: %.2f\n", ours / system);

        TacMainWnd* h = handler;
        // The handler comes off while its window still exists; only then are the windows
        // destroyed.
        UnhookScrollWndHandler(skinned, true, false, h);
        DestroyWindow(skinned);
        DestroyWindow(plain);
    }
    return 0;
}
