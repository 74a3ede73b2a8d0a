// One owner type per kind of GDI and USER handle, so that every handle the
// class library creates is released on every path, exceptions included.
// Those that own one handle are TUniqueHandle kinds (src/rtl/UniqueHandle.h);
// the rest restore a DC's state or pair a handle with the window it came from.
#pragma once

#include <windows.h>
#include <commctrl.h>
#include <cwchar>
#include <utility>
#include "UniqueHandle.h"
#include "OwnTimers.h"

// A GDI object that we created (font, pen, brush, bitmap, region, palette).
template <class H>
struct TGdiObjectTraits : TNullHandleTraits<H> {
    static void Close(H object) noexcept { DeleteObject(object); }
};

template <class H>
using TGdiHandle = TUniqueHandle<TGdiObjectTraits<H>>;

using TFontHandle = TGdiHandle<HFONT>;
using TPenHandle = TGdiHandle<HPEN>;
using TBrushHandle = TGdiHandle<HBRUSH>;
using TBitmapHandle = TGdiHandle<HBITMAP>;
using TRegionHandle = TGdiHandle<HRGN>;
using TPaletteHandle = TGdiHandle<HPALETTE>;

// Selects an object into a DC and puts the previous one back.
class TSelectObject {
public:
    TSelectObject(HDC dc, HGDIOBJ object) : dc_(dc), old_(object ? SelectObject(dc, object) : nullptr) {}
    ~TSelectObject()
    {
        if (old_)
            SelectObject(dc_, old_);
    }
    TSelectObject(const TSelectObject&) = delete;
    TSelectObject& operator=(const TSelectObject&) = delete;

private:
    HDC dc_;
    HGDIOBJ old_;
};

// Selects a palette into a DC (palettes do not go through SelectObject).
class TSelectPalette {
public:
    TSelectPalette(HDC dc, HPALETTE palette, bool background = true)
        : dc_(dc), old_(palette ? SelectPalette(dc, palette, background) : nullptr)
    {
        if (old_)
            RealizePalette(dc);
    }
    ~TSelectPalette()
    {
        if (old_)
            SelectPalette(dc_, old_, TRUE);
    }
    TSelectPalette(const TSelectPalette&) = delete;
    TSelectPalette& operator=(const TSelectPalette&) = delete;

private:
    HDC dc_;
    HPALETTE old_;
};

// Narrows a DC's clipping to a rectangle (logical coordinates) and gives
// the DC its earlier clip region back, or none if it had none.
class TClipToRect {
public:
    TClipToRect(HDC dc, const RECT& r) : dc_(dc), saved_(CreateRectRgn(0, 0, 0, 0))
    {
        hadClip_ = GetClipRgn(dc, saved_.Get()) == 1;
        IntersectClipRect(dc, r.left, r.top, r.right, r.bottom);
    }
    ~TClipToRect() { SelectClipRgn(dc_, hadClip_ ? saved_.Get() : nullptr); }
    TClipToRect(const TClipToRect&) = delete;
    TClipToRect& operator=(const TClipToRect&) = delete;

private:
    HDC dc_;
    TRegionHandle saved_;
    bool hadClip_ = false;
};

// Saves a DC's state (objects, modes, clipping) and restores it.
class TSavedDC {
public:
    explicit TSavedDC(HDC dc) : dc_(dc), saved_(SaveDC(dc)) {}
    ~TSavedDC()
    {
        if (saved_)
            RestoreDC(dc_, saved_);
    }
    TSavedDC(const TSavedDC&) = delete;
    TSavedDC& operator=(const TSavedDC&) = delete;

private:
    HDC dc_;
    int saved_;
};

// Black text on white for the life of the object: a monochrome source then
// blits onto the DC as all-zero or all-one bits, which mask operations need.
class TMonochromeColors {
public:
    explicit TMonochromeColors(HDC dc)
        : dc_(dc), oldText_(SetTextColor(dc, RGB(0, 0, 0))), oldBk_(SetBkColor(dc, RGB(255, 255, 255)))
    {
    }
    ~TMonochromeColors()
    {
        SetTextColor(dc_, oldText_);
        SetBkColor(dc_, oldBk_);
    }
    TMonochromeColors(const TMonochromeColors&) = delete;
    TMonochromeColors& operator=(const TMonochromeColors&) = delete;

private:
    HDC dc_;
    COLORREF oldText_;
    COLORREF oldBk_;
};

// A window's DC (or the screen's, for a null window) from GetDC, or with
// the non-client area from GetWindowDC.
class TWindowDC {
public:
    explicit TWindowDC(HWND wnd = nullptr, bool wholeWindow = false)
        : wnd_(wnd), dc_(wholeWindow ? GetWindowDC(wnd) : GetDC(wnd))
    {
    }
    // Takes over a DC that GetDCEx gave for the window.
    TWindowDC(HWND wnd, HDC dc) : wnd_(wnd), dc_(dc) {}
    ~TWindowDC()
    {
        if (dc_)
            ReleaseDC(wnd_, dc_);
    }
    TWindowDC(const TWindowDC&) = delete;
    TWindowDC& operator=(const TWindowDC&) = delete;
    HDC Get() const { return dc_; }

private:
    HWND wnd_;
    HDC dc_;
};

// The DC a paint routine was handed, else the window's own (the whole
// window's with WholeWindow), released after. A handed DC takes no other:
// TWindowDC with a null window would take the screen's.
class TGivenOrWindowDC {
public:
    TGivenOrWindowDC(HDC given, HWND wnd, bool wholeWindow = false)
        : wnd_(wnd), own_(given ? nullptr : wholeWindow ? GetWindowDC(wnd) : GetDC(wnd)), dc_(given ? given : own_)
    {
    }
    ~TGivenOrWindowDC()
    {
        if (own_)
            ReleaseDC(wnd_, own_);
    }
    TGivenOrWindowDC(const TGivenOrWindowDC&) = delete;
    TGivenOrWindowDC& operator=(const TGivenOrWindowDC&) = delete;
    HDC Get() const { return dc_; }

private:
    HWND wnd_;
    HDC own_;
    HDC dc_;
};

// A region handed to a window: once SetWindowRgn accepts it the window owns
// it, and only a refused one is deleted here.
inline bool SetWindowRegion(HWND wnd, TRegionHandle region, bool redraw)
{
    if (!SetWindowRgn(wnd, region.Get(), redraw ? TRUE : FALSE))
        return false;
    region.Release();
    return true;
}

// The DC of a WM_PAINT, from BeginPaint.
class TPaintDC {
public:
    explicit TPaintDC(HWND wnd) : wnd_(wnd), dc_(BeginPaint(wnd, &ps_)), begun_(true) {}
    // A WM_PAINT whose wParam brings a DC paints on that one; a paint is
    // begun (and ended) only when none was given.
    TPaintDC(HWND wnd, HDC given) : wnd_(wnd), dc_(given ? given : BeginPaint(wnd, &ps_)), begun_(!given) {}
    ~TPaintDC()
    {
        if (begun_ && dc_)
            EndPaint(wnd_, &ps_);
    }
    TPaintDC(const TPaintDC&) = delete;
    TPaintDC& operator=(const TPaintDC&) = delete;
    HDC Get() const { return dc_; }
    const PAINTSTRUCT& Info() const { return ps_; }

private:
    HWND wnd_;
    PAINTSTRUCT ps_{};
    HDC dc_;
    bool begun_;
};

// A DC that we created (CreateDC, CreateCompatibleDC); GetDC's are released instead.
struct TCreatedDCTraits : TNullHandleTraits<HDC> {
    static void Close(HDC dc) noexcept { DeleteDC(dc); }
};
using TCreatedDCHandle = TUniqueHandle<TCreatedDCTraits>;

// A memory DC compatible with another DC (the screen for null).
class TMemoryDC : public TCreatedDCHandle {
public:
    explicit TMemoryDC(HDC compatibleWith = nullptr) : TCreatedDCHandle(CreateCompatibleDC(compatibleWith)) {}
};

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

// An icon or cursor that we created (CreateIconIndirect, LoadImage without LR_SHARED).
struct TIconTraits : TNullHandleTraits<HICON> {
    static void Close(HICON icon) noexcept { DestroyIcon(icon); }
};
using TIconHandle = TUniqueHandle<TIconTraits>;

// A cursor that we loaded or created; shared system cursors are not ours.
struct TCursorTraits : TNullHandleTraits<HCURSOR> {
    static void Close(HCURSOR cursor) noexcept { DestroyCursor(cursor); }
};
using TCursorHandle = TUniqueHandle<TCursorTraits>;

// The two bitmaps GetIconInfo hands out, which the caller must delete.
struct TIconInfo {
    explicit TIconInfo(HICON icon)
    {
        ICONINFO info{};
        if (icon && GetIconInfo(icon, &info)) {
            Valid = true;
            IsIcon = info.fIcon != FALSE;
            HotSpot = {static_cast<LONG>(info.xHotspot), static_cast<LONG>(info.yHotspot)};
            Color.Reset(info.hbmColor);
            Mask.Reset(info.hbmMask);
        }
    }
    bool Valid = false;
    bool IsIcon = true;
    POINT HotSpot{};
    TBitmapHandle Color;
    TBitmapHandle Mask;
};

// Global memory (clipboard data); freed unless ownership passed on.
struct TGlobalMemoryTraits : TNullHandleTraits<HGLOBAL> {
    static void Close(HGLOBAL mem) noexcept { GlobalFree(mem); }
};

class TGlobalMemory : public TUniqueHandle<TGlobalMemoryTraits> {
public:
    TGlobalMemory() = default;
    TGlobalMemory(UINT flags, SIZE_T size) : TUniqueHandle<TGlobalMemoryTraits>(GlobalAlloc(flags, size)) {}
    // Takes over a block that we allocated.
    explicit TGlobalMemory(HGLOBAL mem) : TUniqueHandle<TGlobalMemoryTraits>(mem) {}
};

// GlobalLock for the lifetime of the object.
class TGlobalLock {
public:
    explicit TGlobalLock(HGLOBAL mem) : mem_(mem), data_(mem ? GlobalLock(mem) : nullptr) {}
    ~TGlobalLock()
    {
        if (data_)
            GlobalUnlock(mem_);
    }
    TGlobalLock(const TGlobalLock&) = delete;
    TGlobalLock& operator=(const TGlobalLock&) = delete;
    void* Data() const { return data_; }
    SIZE_T Size() const { return data_ ? GlobalSize(mem_) : 0; }

private:
    HGLOBAL mem_;
    void* data_;
};

// A window that we created and destroy (hidden helper windows).
struct TWindowTraits : TNullHandleTraits<HWND> {
    static void Close(HWND wnd) noexcept { DestroyWindow(wnd); }
};
using TWindowHandle = TUniqueHandle<TWindowTraits>;

// A menu that we created and no window holds (a popup for TrackPopupMenu).
struct TMenuTraits : TNullHandleTraits<HMENU> {
    static void Close(HMENU menu) noexcept { DestroyMenu(menu); }
};
using TMenuHandle = TUniqueHandle<TMenuTraits>;

// An accelerator table from CreateAcceleratorTable.
struct TAcceleratorTraits : TNullHandleTraits<HACCEL> {
    static void Close(HACCEL table) noexcept { DestroyAcceleratorTable(table); }
};
using TAcceleratorHandle = TUniqueHandle<TAcceleratorTraits>;

// A comctl32 image list that we created (not one shared with another owner).
struct TImageListTraits : TNullHandleTraits<HIMAGELIST> {
    static void Close(HIMAGELIST list) noexcept { ImageList_Destroy(list); }
};
using TImageListHandle = TUniqueHandle<TImageListTraits>;

// A timer of a window (or of the thread, for a null window and a procedure),
// killed with the object. The id is the one SetTimer answered: for a window
// timer the one asked for, for a thread timer the one the system chose.
// A timer with a procedure is noted as the program's own (SetOwnTimer): a
// timer message naming the procedure is followed only where it was made.
class TWindowTimer {
public:
    TWindowTimer() = default;
    TWindowTimer(HWND wnd, UINT_PTR id, UINT elapse, TIMERPROC proc = nullptr)
        : wnd_(wnd), id_(SetOwnTimer(wnd, id, elapse, proc))
    {
    }
    ~TWindowTimer() { Kill(); }
    TWindowTimer(TWindowTimer&& other) noexcept : wnd_(other.wnd_), id_(std::exchange(other.id_, 0)) {}
    // Setting a window's timer again under its id replaced the one held:
    // that one is not killed then, or the new one would go with it.
    TWindowTimer& operator=(TWindowTimer&& other) noexcept
    {
        if (this != &other) {
            if (other.wnd_ == wnd_ && other.id_ == id_)
                id_ = 0;
            Kill();
            wnd_ = other.wnd_;
            id_ = std::exchange(other.id_, 0);
        }
        return *this;
    }
    TWindowTimer(const TWindowTimer&) = delete;
    TWindowTimer& operator=(const TWindowTimer&) = delete;

    explicit operator bool() const noexcept { return id_ != 0; }
    UINT_PTR Id() const noexcept { return id_; }
    void Kill() noexcept
    {
        if (id_)
            KillOwnTimer(wnd_, std::exchange(id_, 0));
    }

private:
    HWND wnd_ = nullptr;
    UINT_PTR id_ = 0;
};

// A property set on a window for the life of the object, removed with it.
class TWindowProp {
public:
    TWindowProp() = default;
    TWindowProp(HWND wnd, const wchar_t* name, HANDLE value)
        : wnd_(wnd), name_(name), set_(SetPropW(wnd, name, value) != FALSE)
    {
    }
    ~TWindowProp() { Remove(); }
    TWindowProp(TWindowProp&& other) noexcept
        : wnd_(other.wnd_), name_(other.name_), set_(std::exchange(other.set_, false))
    {
    }
    // Setting a window's property again under its name replaced the value
    // held: that one is not removed then, or the new one would go with it.
    TWindowProp& operator=(TWindowProp&& other) noexcept
    {
        if (this != &other) {
            if (other.set_ && other.wnd_ == wnd_ && SameName(other.name_, name_))
                set_ = false;
            Remove();
            wnd_ = other.wnd_;
            name_ = other.name_;
            set_ = std::exchange(other.set_, false);
        }
        return *this;
    }
    TWindowProp(const TWindowProp&) = delete;
    TWindowProp& operator=(const TWindowProp&) = delete;

    explicit operator bool() const noexcept { return set_; }
    HWND Window() const noexcept { return set_ ? wnd_ : nullptr; }
    void Remove() noexcept
    {
        if (std::exchange(set_, false))
            RemovePropW(wnd_, name_);
    }
    // Removes the property while it still holds Value; one that another
    // owner set again under the name since is theirs and stays.
    void RemoveIfStill(HANDLE Value) noexcept
    {
        if (set_ && GetPropW(wnd_, name_) != Value)
            set_ = false;
        Remove();
    }

private:
    static bool SameName(const wchar_t* a, const wchar_t* b) noexcept
    {
        if (a == b)
            return true;
        return a && b && !IS_INTRESOURCE(a) && !IS_INTRESOURCE(b) && wcscmp(a, b) == 0;
    }

    HWND wnd_ = nullptr;
    const wchar_t* name_ = nullptr;
    bool set_ = false;
};
