// Pictures decoded by the platform's imaging component (WIC).
#pragma once
#include "ComObj.h"
#include "Graphics.h"
#include <vector>
#include <wincodec.h>

TComPtr<IWICImagingFactory> ImagingFactory();

// The first frame of Bytes, decoded by the platform's codec for Container
// into a 32-bit bitmap with straight alpha. The size of every frame, as that
// codec reads it (for TIFF, as the walk over its directories reads it, and
// the tiles and strips checked), is held against the pixel limit in force
// before a pixel is copied; EInvalidGraphic with Invalid when the codec cannot read them.
// Some codecs decode a whole frame before they tell its size: a caller whose
// format says its size at a fixed place checks it first.
TOwned<TBitmap> DecodeWithCodec(const std::vector<Byte>& Bytes, const GUID& Container, const wchar_t* Invalid);
