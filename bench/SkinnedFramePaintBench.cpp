// A skinned form's frame paint (WM_NCPAINT through the skin provider)
// against the platform's own frame paint of the same window (the provider's
// non-client skinning off: DefWindowProc's WM_NCPAINT), at dialog, form and
// maximised sizes: once copying from a valid form image, once rendering the
// image first. Prints the times and the ratios.
#include <windows.h>
#include <cstdio>
#include "BenchClock.h"
#include "BenchSkin.h"
#include "Forms.h"
#include "SysUtils.h"
#include "TestSupport.h"
#include "acGraphicsStartup.h"
#include "sSkinManager.h"
#include "sSkinManagerStartup.h"
#include "sSkinProvider.h"

namespace {

// The tests' "Caption" skin: border, title band, caption, menu line,
// title-bar sections, glyphs and grip.
const char CaptionSkin[] = R"(skin Caption version=13.0 author=Tavelin-bench
palette COLOR=#2080C0 FONTCOLOR=#101010
global BORDERWIDTH=4 BILEFT=2 BIRIGHT=3 BISPACE=1
section GLOBALINFO
section FORM states=2 colors=#203060,#304070 fonts=#FFFFF1,#FFFFF2
section FORMTITLE states=2 colors=#506020,#607030 fonts=#E0E000,#00E0E0
section CAPTION states=2 colors=#702050,#803060 fonts=#F0F000,#00F0F0 textglow=0,2 textglowcolors=#000000,#FF0000
section MENULINE states=2 colors=#A08020,#B09030 fonts=#000001,#000002
section TB_BTN states=3 colors=#20A0A0,#30B0B0,#40C0C0 fonts=#000011,#000012,#000013
section TB_MENUBTN states=3 colors=#A020A0,#B030B0,#C040C0 fonts=#000021,#000022,#000023
section TB_TAB states=3 colors=#A0A020,#B0B030,#C0C040 fonts=#000031,#000032,#000033
image FORM BORDERSMASK border frames=2 size=12x12 margins=4 color=#102040
image FORM TITLEBAR border frames=2 size=12x12 margins=4 color=#401020
image GLOBALINFO BICONCLOSE glyph frames=3 size=18x14 mask=1 color=#C00000
image GLOBALINFO BICONMAX glyph frames=3 size=17x14 mask=1 color=#00C000
image GLOBALINFO BICONMIN glyph frames=3 size=16x14 mask=1 color=#C0C000
image GLOBALINFO BICONNORM glyph frames=3 size=17x14 mask=1 color=#00C0C0
image GLOBALINFO BICONHELP glyph frames=3 size=15x14 mask=1 color=#C000C0
image GLOBALINFO SICONCLOSE glyph frames=3 size=12x10 mask=1 color=#800000
image GLOBALINFO GRIPIMAGE glyph frames=1 size=10x10 color=#808000
)";

// One row of the result table. Width and Height are the bounds given before the form is shown, so
// for a maximised form they are not the size that gets painted.
struct TSize2 {
    const char* Name;
    TBorderStyle Style;
    int Width, Height;
    bool Maximised;
};

} // namespace

int wmain()
{
    const bench::TStartedUnits units(bench::SkinUnits());
    {
        testing_support::TempDir dir;
        // The manager is declared after the folder and before the forms: each form goes at the end
        // of its round of the loop, then the manager, then the folder with the skin.
        TOwned<TsSkinManager> manager(bench::LoadDescribedSkin(dir, CaptionSkin, L"Caption"));

        const TSize2 sizes[] = {
            {"dialog 360 x 240", bsDialog, 360, 240, false},
            {"form 800 x 600", bsSizeable, 800, 600, false},
            {"maximised", bsSizeable, 800, 600, true},
        };
        std::printf("%-18s %12s %12s %12s %10s %10s\n", "window", "system us", "image us", "render us",
                    "image/sys", "render/sys");
        for (const TSize2& size : sizes) {
            TOwned<TForm> form(New<TForm>(nullptr));
            form->SetBorderStyle(size.Style);
            form->SetBounds(20, 20, size.Width, size.Height);
            form->SetCaption(L"A skinned form's caption");
            form->Show();
            // Maximising follows Show, so the provider below is attached to a window that already
            // has its final size.
            if (size.Maximised)
                ShowWindow(form->GetHandle(), SW_MAXIMIZE);
            testing_support::PumpMessages();
            // The form is passed as the owner, and nothing here frees the provider itself.
            auto* provider = New<TsSkinProvider>(form.get());
            provider->FCommonData->SetSkinManager(manager.get());
            provider->FCommonData->UpdateIndexes(true);
            provider->PrepareForm();
            HWND wnd = form->GetHandle();
            // One untimed paint with the flag set renders the form image, so that the first series
            // below finds it valid and only copies from it.
            provider->FCommonData->BGChanged = true;
            // A wParam of 1 stands for the whole frame instead of an update region. SendMessageW
            // returns after the window procedure has run, so a timed call contains the complete
            // paint.
            SendMessageW(wnd, WM_NCPAINT, 1, 0);
            testing_support::PumpMessages();

            constexpr int rounds = 200;
            const double image = bench::MicrosecondsPerRound(rounds, [&] { SendMessageW(wnd, WM_NCPAINT, 1, 0); });
            // The flag is set again before every paint, otherwise only the first one would render
            // the image. This series runs 200 / 4 = 50 rounds; the result is still a time per
            // round and compares directly with the others.
            const double render = bench::MicrosecondsPerRound(rounds / 4, [&] {
                provider->FCommonData->BGChanged = true;
                SendMessageW(wnd, WM_NCPAINT, 1, 0);
            });
            // From here the same message reaches the platform's own frame painting. The switch
            // comes after both skinned series, since they need the provider's painting on.
            provider->ApplyDrawNonClientArea(false);
            testing_support::PumpMessages();
            const double system = bench::MicrosecondsPerRound(rounds, [&] { SendMessageW(wnd, WM_NCPAINT, 1, 0); });
            provider->ApplyDrawNonClientArea(true);
            // The system time is printed first although it is measured last, as both ratios divide
            // by it: 100 us system, 50 us image and 400 us render give 0.50 and 4.00.
            std::printf("%-18s %12.1f %12.1f %12.1f %10.2f %10.2f\n", size.Name, system, image, render,
                        image / system, render / system);
        }
    }
    return 0;
}
