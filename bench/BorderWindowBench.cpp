// The extended border window of a skinned form ("Borders" test skin):
// a drag step (UpdateExBordersPos without redraw, what every move of the
// form costs) against a plain SetWindowPos of the same window, and a full
// update (redraw: region and UpdateLayeredWindow of the form image) against
// a plain UpdateLayeredWindow of the same bitmap. Prints the ratios.
#include <windows.h>
#include <cstdio>
#include "BenchClock.h"
#include "BenchSkin.h"
#include "Forms.h"
#include "GdiHandles.h"
#include "SysUtils.h"
#include "TestSupport.h"
#include "acGraphicsStartup.h"
#include "sBorderWindow.h"
#include "sSkinManager.h"
#include "sSkinManagerStartup.h"

// Puts one skinned form on screen, takes the window its provider made for the borders, and times
// four operations on that same window handle. The drag step and its plain counterpart run first,
// then the full update and its counterpart, which reuses the form image already lying in the
// provider's cache. Results are held in seconds per call and become microseconds at printing. The
// units are started outside the inner block, so form, manager and skin folder are gone before the
// finalizers run, on the early return too.
int wmain()
{
    const bench::TStartedUnits units(bench::SkinUnits());
    {
        testing_support::TempDir dir;
        TOwned<TsSkinManager> manager(bench::LoadDescribedSkin(dir, bench::FixtureSkin(L"Borders.skin"), L"Borders"));
        manager->SetExtendedBorders(true);
        TOwned<TForm> form(New<TForm>(nullptr));
        form->SetBounds(100, 100, 500, 360);
        form->Show();
        // The form owns the provider, so it is freed with the form and before the manager it
        // points to.
        auto* provider = New<TsSkinProvider>(form.get());
        // The order matters: the indexes are looked up in the manager's skin, and PrepareForm
        // builds on both.
        provider->FCommonData->SetSkinManager(manager.get());
        provider->FCommonData->UpdateIndexes(true);
        provider->PrepareForm();
        TacProviderBorderForm* border = ProviderBorderForm(provider);
        if (!border || !border->AForm) {
            std::printf("no border window\n");
            return 1;
        }
        HWND wnd = border->AForm->GetHandle();
        TBitmap* cache = provider->FCommonData->FCacheBmp;
        RECT r{};
        GetWindowRect(wnd, &r);
        constexpr int steps = 300;
        // Hands the step index to f, which MicrosecondsPerRound does not do and the plain move
        // needs. Five runs of 300 steps make 1500 calls per figure.
        auto timed = [](auto&& f) {
            return bench::Best(5, [&] {
                const double start = bench::Seconds();
                for (int i = 0; i < steps; ++i)
                    f(i);
                return (bench::Seconds() - start) / steps;
            });
        };
        const double drag = timed([&](int) { border->UpdateExBordersPos(false, 255); });
        const double plainMove = timed([&](int i) {
            // The window must change place on each call, or the system would have nothing to move:
            // even steps put it at r.left, odd ones one pixel to the right. Step 299 ends on the
            // right and the next run's step 0 goes back, so this holds across runs.
            SetWindowPos(wnd, form->GetHandle(), r.left + (i & 1), r.top, 0, 0,
                         SWP_NOACTIVATE | SWP_NOOWNERZORDER | SWP_NOSENDCHANGING | SWP_NOSIZE | SWP_NOREDRAW);
        });
        const double full = timed([&](int) { border->UpdateExBordersPos(true, 255); });
        const double plainUpdate = timed([&](int) {
            const TWindowDC screen(nullptr);
            POINT at{r.left, r.top}, source{0, 0};
            SIZE size{cache->GetWidth(), cache->GetHeight()};
            // A constant alpha of 255 leaves the bitmap's own per-pixel alpha as the sole blend
            // factor.
            BLENDFUNCTION blend{AC_SRC_OVER, 0, 255, AC_SRC_ALPHA};
            UpdateLayeredWindow(wnd, screen.Get(), &at, &size, cache->GetCanvas()->GetHandle(), &source, 0, &blend,
                                ULW_ALPHA);
        });
        std::printf("border window %d x %d\n", cache->GetWidth(), cache->GetHeight());
        std::printf("%-12s %12s %12s %7s\n", "step", "border us", "plain us", "ratio");
        std::printf("%-12s %12.1f %12.1f %7.2f\n", "drag", drag * 1e6, plainMove * 1e6, drag / plainMove);
        std::printf("%-12s %12.1f %12.1f %7.2f\n", "full update", full * 1e6, plainUpdate * 1e6, full / plainUpdate);
    }
    return 0;
}
