// A 30-item popup opened, measured, painted and closed by the platform's
// menu code: skinned (owner-drawn through the skinned menus, the background
// prepared anew each time) against the same popup drawn by the platform
// without owner draw. Escape is queued before each opening, so the menu
// loop closes the popup right after its first painting.
#include <windows.h>
#include <cstdio>
#include "BenchClock.h"
#include "BenchSkin.h"
#include "Forms.h"
#include "Menus.h"
#include "SysUtils.h"
#include "TestSupport.h"
#include "acAlphaImageList.h"
#include "acComponentsStartup.h"
#include "acFontStore.h"
#include "acGraphicsStartup.h"
#include "sSkinManager.h"
#include "sSkinManagerStartup.h"
#include "sSkinMenus.h"

namespace {

double OpenAndCloseMicroseconds(TPopupMenu* Popup, bool ClearCache)
{
    HWND owner = Application->GetHandle();
    // The counts 40 and 5 are repeated in the text wmain prints ("best of 5 x 40"), so the two
    // have to change together.
    return bench::MicrosecondsPerRound(
        40,
        [&] {
            // Makes each skinned opening prepare its background again instead of reusing that of
            // the round before.
            if (ClearCache)
                ClearMenuInfoCache();
            // Posted, not sent: the key waits in the queue until the menu's own loop reads it.
            // Popup returns only when the menu closes, so without the key the run would stop at
            // the first opening.
            PostMessageW(owner, WM_KEYDOWN, VK_ESCAPE, 0);
            Popup->Popup(300, 100);
        },
        5);
}

} // namespace

int wmain()
{
    const bench::TStartedUnits units(bench::SkinUnits({{acFontStore_Initialize, acFontStore_Finalize},
                                                       {acAlphaImageList_Initialize, acAlphaImageList_Finalize},
                                                       {sThirdParty_Initialize, sThirdParty_Finalize},
                                                       {sSkinMenus_Initialize, sSkinMenus_Finalize}}));
    {
        testing_support::TempDir dir;
        const std::wstring name = L"Menus";
        bench::WriteDescribedSkin(dir, bench::FixtureSkin(L"Menus.skin"), name);

        TOwned<TForm> form(New<TForm>(Application));
        TPopupMenu* popup = New<TPopupMenu>(form.get());
        for (int i = 0; i < 30; ++i) {
            auto* item = New<TMenuItem>(form.get());
            // Items 9, 19 and 29 become separator lines, which leaves 27 items with text.
            item->SetCaption(i % 10 == 9 ? String(L"-") : L"Item number " + IntToStr(i));
            // Checks items 3, 10, 17 and 24, none of them a separator.
            item->SetChecked(i % 7 == 3);
            // Items 1, 6, 11, 16, 21 and 26 get Ctrl with B, G, L, Q, V and A; the remainder by 26
            // keeps the last one within the alphabet.
            if (i % 5 == 1)
                item->SetShortCut(ShortCut('A' + i % 26, TShiftState() << ssCtrl));
            popup->GetItems()->Add(item);
        }
        // A fade or slide would add its running time to each opening.
        TMenuAnimation none;
        none.Include(maNone);
        popup->SetMenuAnimation(none);

        // Has to run before the manager exists, because loading the skin turns the popup into an
        // owner-drawn one.
        const double plain = OpenAndCloseMicroseconds(popup, false);
        TOwned<TsSkinManager> manager(New<TsSkinManager>(nullptr));
        manager->SetSkinDirectory(dir.Path());
        manager->SetSkinName(name);
        // Without this check a skin that failed to load would have the platform's popup timed
        // twice and a ratio near 1 printed.
        if (!manager->CommonSkinData.Active || !popup->GetOwnerDraw()) {
            std::printf("the skin did not load or did not hook the popup\n");
            return 1;
        }
        const double skinned = OpenAndCloseMicroseconds(popup, true);
        std::printf("30-item popup opened, painted and closed (best of 5 x 40)\n");
        std::printf("%-28s %10.0f us\n", "platform, not owner-drawn", plain);
        std::printf("%-28s %10.0f us\n", "skinned", skinned);
        std::printf("%-28s %10.2f\n", "ratio skinned / platform", skinned / plain);
        // The manager goes first, while the popup it hooked still exists; the form owns that
        // popup.
        manager.reset();
        form.reset();
    }
    return 0;
}
