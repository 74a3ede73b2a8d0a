// Live popup menus under Wine: a popup opened by TrackPopupMenu runs its own
// loop, so the test's reads run from a thread timer inside that loop and end
// the menu with EndMenu when they are done. The menu window's pixels are read
// through its window DC, which holds what the window shows.
#pragma once

#include <functional>
#include "MenuScene.h"

namespace live_menu {

// Runs inside the menu loop on every timer tick while the popup window is
// shown; answers true when it is done (the menu is then ended).
using TStep = std::function<bool(HWND MenuWnd)>;

// The shown popup menu window of this thread, or null.
HWND ShownPopupWindow();

// Opens Popup at the screen point and runs Step until it is done. A popup
// that never shows, or a step that never ends, is ended after a while and
// reported as a failure.
void RunInPopup(TPopupMenu* Popup, POINT At, TStep Step);
// The same for a menu that Open shows by its own way (a message to a control).
void RunInMenuLoop(const std::function<void()>& Open, TStep Step);

// A pixel of the window as 0x00RRGGBB; 0xFFFFFFFF outside its visible area.
Cardinal WindowPixel(HWND Wnd, int X, int Y);
// Whether a point of the window lies in its window region (true without one).
bool InWindowRegion(HWND Wnd, int X, int Y);

// Moves the real mouse to a screen point.
void MoveMouseTo(POINT Screen);

// The item's rectangle in the popup window's coordinates.
RECT ItemRectInWindow(HWND MenuWnd, HMENU Menu, int Index);

} // namespace live_menu
