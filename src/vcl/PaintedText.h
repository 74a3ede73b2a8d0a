// The pixels a text paints, as against the advance it measures.
#pragma once

#include <windows.h>
#include "System.h"

// Where a single line of text paints when drawn with DrawText's Flags in
// Font from x = 0, against the advance Measured it measures: from Left (0,
// or less where a letter's ink starts before its advance, as an italic or a
// serif "j" does) to Right (Measured, or more where the platform's smoothed
// or slanted glyphs reach past it), so that a box sized to its text and
// drawing it -Left in shows every pixel of it.
struct TPaintedSpan {
    int Left;
    int Right;
    int Width() const { return Right - Left; }
};
TPaintedSpan PaintedTextSpan(HFONT Font, const String& Text, UINT Flags, int Measured);
