// The pixels a text paints, as against the advance it measures.
#pragma once

#include <windows.h>
#include "System.h"

// The width a single line of text covers when drawn with DrawText's Flags
// in Font: at least its measured advance Measured, and more where the
// platform's smoothed glyphs reach past it (here a few pixels at some
// sizes), so that a box sized to its text shows every pixel of it.
int PaintedTextWidth(HFONT Font, const String& Text, UINT Flags, int Measured);
