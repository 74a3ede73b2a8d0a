// The scene of the value, tab and toolbar handler tests: a test skin in a
// real manager and a skinned box ("HOST") filling a shown form, which
// answers the controls' background requests as a skinned form would.
#pragma once

#include "ButtonHandlerScene.h"

namespace value_scene {

using namespace button_scene;

struct THostScene : skinned_controls::TControlsScene {
    explicit THostScene(const char* SkinName) : skinned_controls::TControlsScene(SkinName)
    {
        SetCursorPos(0, 0);
        host = Add<skinned_controls::TSkinnedBox>(form.get(), L"HOST", 0, 0, 300, 200);
        host->ControlStyle.Include(csAcceptsControls);
        host->Repaint();
        testing_support::PumpMessages();
    }
    HWND HostWnd() { return host->GetHandle(); }
    skinned_controls::TSkinnedBox* host = nullptr;
};

// The screen point of client point (X, Y) of Wnd.
inline POINT ScreenPoint(HWND Wnd, int X, int Y)
{
    POINT p{X, Y};
    ClientToScreen(Wnd, &p);
    return p;
}

} // namespace value_scene
