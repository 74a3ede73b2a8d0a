// Owner kinds for metafiles and the DCs that record them, beside the GDI
// kinds of GdiHandles.h; kept apart so that the many units including that
// header need not change with them.
#pragma once

#include <windows.h>
#include "UniqueHandle.h"

// A metafile that we recorded or made from bytes.
struct TEnhMetaFileTraits : TNullHandleTraits<HENHMETAFILE> {
    static void Close(HENHMETAFILE metafile) noexcept { DeleteEnhMetaFile(metafile); }
};
using TEnhMetaFileHandle = TUniqueHandle<TEnhMetaFileTraits>;

struct TMetaFileTraits : TNullHandleTraits<HMETAFILE> {
    static void Close(HMETAFILE metafile) noexcept { DeleteMetaFile(metafile); }
};
using TMetaFileHandle = TUniqueHandle<TMetaFileTraits>;

// A DC recording a metafile: Release it into CloseEnhMetaFile (or
// CloseMetaFile) to keep what it recorded; dropped, it records nothing.
struct TEnhMetaRecordingTraits : TNullHandleTraits<HDC> {
    static void Close(HDC dc) noexcept { DeleteEnhMetaFile(CloseEnhMetaFile(dc)); }
};
using TEnhMetaRecording = TUniqueHandle<TEnhMetaRecordingTraits>;

struct TMetaRecordingTraits : TNullHandleTraits<HDC> {
    static void Close(HDC dc) noexcept { DeleteMetaFile(CloseMetaFile(dc)); }
};
using TMetaRecording = TUniqueHandle<TMetaRecordingTraits>;
