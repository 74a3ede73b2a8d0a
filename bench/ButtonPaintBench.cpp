// Skinned buttons against the platform's own painting: building a push
// button's hot image in its cache (PrepareCache: section, caption) against
// the system painting the same button unskinned (WM_PRINTCLIENT), and a
// speed button's repaint on mouse enter (skinned) against an unskinned
// speed button's repaint. Prints both times and the ratios.
#include <windows.h>
#include <cstdio>
#include "BenchClock.h"
#include "BenchSkin.h"
#include "Buttons.h"
#include "Forms.h"
#include "SysUtils.h"
#include "TestSupport.h"
#include "acButtonHandlers.h"
#include "acComponentsStartup.h"
#include "acGraphicsStartup.h"
#include "acHandlersStartup.h"
#include "acSpeedButtonHandler.h"
#include "sGraphUtils.h"
#include "sSkinManager.h"
#include "sSkinManagerStartup.h"

namespace {

// Times two pairs of buttons under a skin written out here as text: a push button painted by the
// system against one with a skin handler, then an unskinned speed button against a skinned one.
// The scene loads the skin and shows the form that owns the four buttons, while the handlers and
// the speed button's skin data are made by hand and attached to them. Waiting messages are handled
// before each pair is timed, and the handlers are detached while their buttons still exist.
const char ButtonSkin[] = R"(skin Buttons version=13.0 author=Tavelin-bench
palette COLOR=#506070 FONTCOLOR=#101010
global BORDERWIDTH=4
section GLOBALINFO
section BUTTON states=4 colors=#A0A0A0,#B0B0B0,#C0C0C0 fonts=#000010,#000020,#000030 set=SHIFTCLICK:1
image BUTTON BORDERSMASK border frames=4 size=12x12 margins=4 color=#204060 keycorner=2
section SPEEDBUTTON states=3 colors=#D0A000,#D0B000,#D0C000 fonts=#000050,#000060,#000070
image SPEEDBUTTON BORDERSMASK border frames=3 size=12x12 margins=2 color=#402000
)";

} // namespace

int wmain()
{
    // The three added units start after the skin manager's and so are finalized before it.
    const bench::TStartedUnits units(bench::SkinUnits({{acSBUtils_Initialize, acSBUtils_Finalize},
                                                       {acGlow_Initialize, acGlow_Finalize},
                                                       {sThirdParty_Initialize, sThirdParty_Finalize}}));
    {
        bench::TSkinScene scene(ButtonSkin, L"Buttons", 500, 300);

        auto* plain = New<TButton>(scene.form.get());
        plain->SetParent(scene.form.get());
        plain->SetBounds(10, 10, 120, 30);
        plain->SetCaption(L"Button caption");
        auto* skinned = New<TButton>(scene.form.get());
        skinned->SetParent(scene.form.get());
        skinned->SetBounds(10, 60, 120, 30);
        skinned->SetCaption(L"Button caption");
        auto* handler = new TacButtonWnd();
        TacSkinParams params;
        params.Control = skinned;
        handler->Create(skinned->GetHandle(), true, params, scene.manager.get(), nullptr);
        // Sets the hot state directly, so the result does not depend on where the real mouse
        // pointer is.
        handler->SkinData->FMouseAbove = true;
        testing_support::PumpMessages();
        // Has the size of the button, 120 x 30, so the system paints a whole image into memory
        // instead of onto the screen.
        TOwned<TBitmap> target(MakeBitmap32(120, 30));

        constexpr int rounds = 300;
        const double system = bench::MicrosecondsPerRound(rounds, [&] {
            // SendMessage returns after the button has handled the message, so the whole painting
            // falls inside the measured time.
            SendMessageW(plain->GetHandle(), WM_PRINTCLIENT, reinterpret_cast<WPARAM>(target->GetCanvas()->GetHandle()),
                         PRF_CLIENT);
        });
        const double ours = bench::MicrosecondsPerRound(rounds, [&] { handler->PrepareCache(); });
        std::printf("%-40s %10s\n", "push button 120 x 30, hot", "us/image");
        std::printf("%-40s %10.1f\n", "system WM_PRINTCLIENT (unskinned)", system);
        std::printf("%-40s %10.1f\n", "PrepareCache (skinned)", ours);
        // A ratio above 1 means the skinned image takes longer: 30 us against 20 us prints 1.50.
        std::printf("ratio skinned / system: %.2f\n", ours / system);

        auto* plainSpeed = New<TSpeedButton>(scene.form.get());
        plainSpeed->SetParent(scene.form.get());
        plainSpeed->SetBounds(200, 10, 80, 26);
        plainSpeed->SetCaption(L"Speed");
        // A flat speed button draws its frame while the mouse is over it, so enter and leave give
        // two different pictures.
        plainSpeed->SetFlat(true);
        auto* skinnedSpeed = New<TSpeedButton>(scene.form.get());
        skinnedSpeed->SetParent(scene.form.get());
        skinnedSpeed->SetBounds(200, 60, 80, 26);
        skinnedSpeed->SetCaption(L"Speed");
        // Owned here, while the speed handler below gets a plain pointer to it, so it has to
        // outlive that handler.
        TOwned<TsCommonData> data(New<TsCommonData>(skinnedSpeed, true));
        data->FSkinManager = scene.manager.get();
        data->SetSkinSection(L"SPEEDBUTTON");
        data->Loaded(false);
        auto speedHandler = std::make_unique<TacSpeedButtonHandler>(skinnedSpeed, true, L"SPEEDBUTTON",
                                                                    scene.manager.get(), data.get());
        // Paints still waiting from the set-up are done now and do not land in the first timed
        // run.
        testing_support::PumpMessages();
        // Enter and leave alternate; each repaints the button at once.
        const double plainEnter = bench::MicrosecondsPerRound(rounds, [&] {
            // Perform calls the control directly without the message queue, which also suits a
            // speed button, as it has no window of its own.
            plainSpeed->Perform(CM_MOUSEENTER, 0, 0);
            plainSpeed->Repaint();
            plainSpeed->Perform(CM_MOUSELEAVE, 0, 0);
            plainSpeed->Repaint();
        });
        // No Repaint calls here, since the handler paints in answer to the two messages. One round
        // is a pair of paints on both sides, so a figure of 40 us/pair means about 20 us per
        // paint.
        const double skinnedEnter = bench::MicrosecondsPerRound(rounds, [&] {
            skinnedSpeed->Perform(CM_MOUSEENTER, 0, 0);
            skinnedSpeed->Perform(CM_MOUSELEAVE, 0, 0);
        });
        std::printf("%-40s %10s\n", "speed button 80 x 26, enter + leave", "us/pair");
        std::printf("%-40s %10.1f\n", "unskinned TSpeedButton repaint", plainEnter);
        std::printf("%-40s %10.1f\n", "skinned (handler) repaint", skinnedEnter);
        std::printf("ratio skinned / unskinned: %.2f\n", skinnedEnter / plainEnter);
        // The handler goes before the data it was given, and both go before the button, which the
        // form frees at the end of the block.
        speedHandler.reset();
        data.reset();

        // The push button's handler is passed on as its base type, and is unhooked while the
        // button's window handle is still valid.
        TacMainWnd* h = handler;
        UnhookWndHandler(skinned->GetHandle(), true, false, h);
    }
    return 0;
}
