/*
 * Draws a soft shadow by computing one quarter of a circle and copying the rest. The upper-left
 * quarter is filled pixel by pixel, each row is mirrored to the right and then below, the middle
 * row is repeated for the extra height, and last the right half moves out for the extra width.
 * That order matters, as each step copies pixels the one before has finished.
 */
#include "acShadow.h"
#include "SysUtils.h"
#include "sGraphUtilsRows.h"
#include <algorithm>
#include <cmath>

TBitmap* MakeShadowBitmap(Cardinal Color, int Radius, int Offset, int ExtraHeight, int ExtraWidth, int Blur,
                          bool GreyMode)
{
    Radius = std::max(Radius, 0);
    Offset = std::max(Offset, 0);
    ExtraHeight = std::max(ExtraHeight, 0);
    ExtraWidth = std::max(ExtraWidth, 0);
    const int width = 2 * Radius + ExtraWidth + 1;
    const int height = 2 * Radius + ExtraHeight + Offset + 1;
    TBitmap* bmp = MakeBitmap32(width, height);
    TPixelRows rows = PixelRows32(bmp);
    if (!rows)
        return bmp;

    const Cardinal background = GreyMode ? 0xFFFFFFFFu : 0;
    for (int y = 0; y < height; ++y)
        std::fill_n(rows.Row(y), width, background);

    // A blur wider than the radius puts the full-strength circle inside the
    // centre (a negative inner radius): the whole shadow fades.
    int inner = 0;
    // inner is the distance from the centre at which fading starts. Radius 10 with Blur 4 gives 6;
    // without a blur the fade runs from the centre over the whole radius.
    if (Blur > 0)
        inner = Radius - Blur;
    else
        Blur = Radius;
    const int alphaIn = Color >> 24;
    const int red = Color & 0xFF, green = (Color >> 8) & 0xFF, blue = (Color >> 16) & 0xFF;
    const int centreY = Offset + Radius;

    for (int y = Offset; y <= centreY; ++y) {
        Cardinal* row = rows.Row(y);
        for (int x = 0; x <= Radius; ++x) {
            double d = std::hypot(x - Radius, y - centreY);
            if (d > Radius)
                continue;
            int strength = 255;
            if (GreyMode) {
                if (d > inner)
                    strength = static_cast<int>(Round((Radius + 1 - d) * ((1 - (d - inner) / (Blur + 1)) * 255) / (Blur + 1)));
                int h = std::clamp(strength, 0, 255);
                // Blends white with alphaIn by strength: h 255 and alphaIn 128 give grey 127.
                Cardinal g = static_cast<Cardinal>((255 * (255 - h) + h * alphaIn) >> 8);
                row[x] = 0xFF000000u | (g << 16) | (g << 8) | g;
            } else {
                if (d > inner)
                    strength = static_cast<int>(
                        Round((Radius + 1 - d) * (1 - (d - inner) / (Radius - inner)) / (Radius - inner) * 255));
                // Near the inner edge the formula overshoots a byte.
                int w = std::clamp(strength, 0, 255);
                Cardinal alpha = static_cast<Cardinal>((alphaIn * w) >> 8);
                auto channel = [&](int c) { return static_cast<Cardinal>((c * 255 * static_cast<int>(alpha)) >> 16); };
                row[x] = (alpha << 24) | (channel(red) << 16) | (channel(green) << 8) | channel(blue);
            }
        }
        // Mirror to the right and below the middle.
        for (int x = 0; x < Radius; ++x)
            row[2 * Radius - x] = row[x];
        // Radius 10, Offset 3 and ExtraHeight 5 put centreY at 13 in a 29-row bitmap, so row 3 is
        // copied to row 28, the last.
        std::copy_n(row, 2 * Radius + 1, rows.Row(2 * centreY + ExtraHeight - y));
    }
    for (int y = centreY + 1; y <= centreY + ExtraHeight; ++y)
        std::copy_n(rows.Row(centreY), 2 * Radius + 1, rows.Row(y));

    if (ExtraWidth > 0)
        for (int y = 0; y < height; ++y) {
            Cardinal* row = rows.Row(y);
            // Copying backward keeps the right half intact where its old and new places overlap;
            // the fill must follow, since it writes over the old place.
            std::copy_backward(row + Radius + 1, row + 2 * Radius + 1, row + width);
            std::fill_n(row + Radius + 1, ExtraWidth, row[Radius]);
        }
    return bmp;
}
