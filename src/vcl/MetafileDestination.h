// Which metafiles paint relative to what lies below them. Played once into
// a bitmap over black and over white, a metafile keeps what it does only
// where each pixel it touches is its own colour laid over what lies below
// (covered, partly covered by alpha, or left alone); a pen in an inverting
// mix, an inverting or masking copy, a fill up to a colour, escapes to the
// device and extended-form copies that replace alpha do not.
#pragma once
#include <cstddef>

// Whether a metafile (enhanced, placeable or plain Windows) may paint any
// pixel from what lies below it other than by laying its own colour over it.
// Judged by construction: only records known to paint without reading the
// target, and raster operations and pen mixes whose result does not depend
// on it, answer false; any other record, and bytes that are not whole
// records, answer true.
bool MetafileReadsDestination(const void* Data, std::size_t Size);
