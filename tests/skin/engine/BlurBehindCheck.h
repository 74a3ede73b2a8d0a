// Blur-behind as a border window asks the desktop window manager for it:
// the manager's entry points replaced by a recorder, and the check that the
// request follows the manager's effects, the skin and composition.
#pragma once

#include "PlatformProbe.h"
#include "ScopeExit.h"
#include "TestSupport.h"
#include "sBorderWindow.h"
#include "sSkinManager.h"
#include "sSkinProvider.h"
#include <functional>
#include <gtest/gtest.h>

namespace blur_behind {

struct TBlurCall {
    int Calls = 0;
    BOOL Enabled = FALSE;
    RECT Box{};
    bool HasRegion = false;
};
inline TBlurCall blurCall;

struct TBlurBehindRecord {
    DWORD Flags;
    BOOL Enable;
    HRGN Region;
    BOOL Transition;
};

inline HRESULT WINAPI RecordBlurBehind(HWND, const void* Data)
{
    const auto* blur = static_cast<const TBlurBehindRecord*>(Data);
    ++blurCall.Calls;
    blurCall.Enabled = blur->Enable;
    blurCall.HasRegion = blur->Region != nullptr;
    if (blur->Region)
        GetRgnBox(blur->Region, &blurCall.Box);
    return S_OK;
}

inline HRESULT WINAPI CompositionOn(BOOL* Enabled)
{
    *Enabled = TRUE;
    return S_OK;
}

// Border's update asks for blur-behind exactly when the manager's effects,
// the skin and composition allow it, with the region of the area inside the
// shadow, one pixel wider on each side; without composition nothing is
// asked. Shadow and Image give the owner's shadow size and image.
inline void ExpectBlurFollowsTheManagerTheSkinAndComposition(TsSkinManager* Manager, TacBorderForm* Border,
                                                             const std::function<TRect()>& Shadow,
                                                             const std::function<TBitmap*()>& Image)
{
    const TDwmBindings savedDwm = DwmBindings();
    const TPlatformProbe savedProbe = PlatformProbe();
    const bool savedSkin = Manager->CommonSkinData.UseAeroBluring;
    const TScopeExit restore([&] {
        DwmBindings() = savedDwm;
        PlatformProbe() = savedProbe;
        Manager->CommonSkinData.UseAeroBluring = savedSkin;
        Manager->Effects()->AllowAeroBluring = true;
    });
    TDwmBindings& dwm = DwmBindings();
    dwm.Loaded = true;
    dwm.EnableBlurBehindWindow = RecordBlurBehind;
    dwm.IsCompositionEnabled = CompositionOn;
    const struct {
        bool Composition, Effects, Skin, Blur;
    } rows[] = {{true, true, true, true}, {true, false, true, false}, {true, true, false, false}};
    for (const auto& row : rows) {
        SCOPED_TRACE(row.Effects * 10 + row.Skin);
        PlatformProbe().CompositionEnabled = row.Composition;
        PlatformProbe().WindowsMajor = 10;
        Manager->Effects()->AllowAeroBluring = row.Effects;
        Manager->CommonSkinData.UseAeroBluring = row.Skin;
        blurCall = TBlurCall();
        Border->UpdateExBordersPos(true, 255);
        ASSERT_EQ(blurCall.Calls, 1);
        EXPECT_EQ(blurCall.Enabled != FALSE, row.Blur);
        EXPECT_EQ(blurCall.HasRegion, row.Blur);
        if (row.Blur) {
            const TRect S = Shadow();
            TBitmap* cache = Image();
            EXPECT_EQ(blurCall.Box.left, S.left - 1);
            EXPECT_EQ(blurCall.Box.top, S.top - 1);
            EXPECT_EQ(blurCall.Box.right, cache->GetWidth() - S.right + 1);
            EXPECT_EQ(blurCall.Box.bottom, cache->GetHeight() - S.bottom + 1);
        }
    }
    PlatformProbe().CompositionEnabled = false;
    blurCall = TBlurCall();
    Border->UpdateExBordersPos(true, 255);
    EXPECT_EQ(blurCall.Calls, 0);
}

} // namespace blur_behind
