// Straight and premultiplied alpha of 32-bit bitmaps.
#pragma once
#include "Graphics.h"

// Turns a 32-bit bitmap of straight alpha (afDefined) into premultiplied
// alpha in place, the form AlphaBlend takes: drawn pixel for pixel as
// before, but with no premultiplied copy made at each draw. Other bitmaps
// are left as they are.
void PremultiplyAlpha(TBitmap* Bitmap);

// Turns a 32-bit bitmap of a drawing over black into that drawing in
// premultiplied alpha, given the same drawing over white: where the two
// differ the drawing let its background show, by as much as they differ,
// so that drawn with alpha it shows what lies below there (a transparent
// colour, a mask or a metafile's unpainted parts alike).
void AlphaFromBlackAndWhite(TBitmap* OverBlack, TBitmap* OverWhite);
