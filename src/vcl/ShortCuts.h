// The text form of menu shortcuts read back: what a window's own menu shows
// after a tab ("Ctrl+E", "Alt+F4") becomes a shortcut value again.
#pragma once

#include "Menus.h"

// Case-insensitive; scNone for a text that names no key.
TShortCut TextToShortCut(const String& Text);
