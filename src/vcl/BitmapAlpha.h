// Straight and premultiplied alpha of 32-bit bitmaps.
#pragma once
#include "Graphics.h"

// Turns a 32-bit bitmap of straight alpha (afDefined) into premultiplied
// alpha in place, the form AlphaBlend takes: drawn pixel for pixel as
// before, but with no premultiplied copy made at each draw. Other bitmaps
// are left as they are.
void PremultiplyAlpha(TBitmap* Bitmap);
