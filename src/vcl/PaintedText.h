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

// Text as the platform shows it with its prefixes hidden: each single "&"
// goes and the character after it stays ("&&" shows one "&"); a last "&"
// marks nothing and shows. Drawn this
// way by hand, since the platform here underlines the accelerator despite
// DT_HIDEPREFIX.
template <typename TText>
TText WithoutPrefixes(const TText& Text)
{
    TText shown;
    shown.reserve(Text.size());
    for (std::size_t i = 0; i < Text.size(); ++i) {
        if (Text[i] == '&' && i + 1 < Text.size())
            ++i;
        shown.push_back(Text[i]);
    }
    return shown;
}
