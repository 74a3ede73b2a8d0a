// The scene of the button-like handler tests: the "Buttons" test skin in a
// real manager, a shown form, class-library controls and bare windows with
// a handler hooked directly, and pictures of them as the handler paints.
#pragma once

#include <memory>
#include "SkinnedControls.h"
#include "acSBUtils.h"

namespace button_scene {

using skinned_controls::PixelAt;

inline COLORREF Rgb(DWORD rrggbb) { return RGB((rrggbb >> 16) & 0xFF, (rrggbb >> 8) & 0xFF, rrggbb & 0xFF); }
// The colour of the skinned parent of the controls ("HOST").
inline COLORREF FormColour() { return RGB(0x30, 0x40, 0x50); }

// A bare window of the dialog kind, destroyed with its scope.
struct TBareWnd {
    HWND Wnd = nullptr;
    TBareWnd(const wchar_t* ClassName, const wchar_t* Text, DWORD Style, DWORD ExStyle, HWND Parent, int X, int Y,
             int W, int H, int Id = 0)
    {
        Wnd = CreateWindowExW(ExStyle, ClassName, Text, WS_CHILD | WS_VISIBLE | Style, X, Y, W, H, Parent,
                              reinterpret_cast<HMENU>(static_cast<INT_PTR>(Id)), GetModuleHandleW(nullptr), nullptr);
    }
    ~TBareWnd()
    {
        if (Wnd)
            DestroyWindow(Wnd);
    }
    TBareWnd(const TBareWnd&) = delete;
    TBareWnd& operator=(const TBareWnd&) = delete;
};

// A handler of kind H hooked into Wnd (owner Control or none), freed and
// unhooked with its scope.
template <class H>
struct THooked {
    H* Handler = nullptr;
    HWND Wnd = nullptr;
    THooked(HWND AWnd, TControl* Control, TsSkinManager* Manager, const wchar_t* Section = L"") : Wnd(AWnd)
    {
        TacSkinParams params;
        params.Control = Control;
        params.SkinSection = Section;
        Handler = new H();
        Handler->Create(Wnd, true, params, Manager, nullptr);
    }
    ~THooked()
    {
        TacMainWnd* handler = Handler;
        if (handler)
            UnhookWndHandler(Wnd, true, false, handler);
    }
    THooked(const THooked&) = delete;
    THooked& operator=(const THooked&) = delete;
    H* operator->() const { return Handler; }
};

inline TSize WindowSize(HWND Wnd)
{
    RECT r{};
    GetWindowRect(Wnd, &r);
    return TSize{r.right - r.left, r.bottom - r.top};
}

// The window as its handler paints it for WM_PAINT with a DC.
inline TOwned<TBitmap> Painted(HWND Wnd, UINT Msg = WM_PAINT, LPARAM LParam = 0)
{
    const TSize size = WindowSize(Wnd);
    TOwned<TBitmap> bmp(MakeBitmap32(size.cx, size.cy));
    SendMessageW(Wnd, Msg, reinterpret_cast<WPARAM>(bmp->GetCanvas()->GetHandle()), LParam);
    return bmp;
}

// Within Tolerance on every channel (alpha blends round).
inline bool Near(COLORREF A, COLORREF B, int Tolerance = 2)
{
    return std::abs(GetRValue(A) - GetRValue(B)) <= Tolerance && std::abs(GetGValue(A) - GetGValue(B)) <= Tolerance &&
           std::abs(GetBValue(A) - GetBValue(B)) <= Tolerance;
}

// Pixels of R exactly of Colour.
inline int CountColour(TBitmap* Bmp, const TRect& R, COLORREF Colour)
{
    int n = 0;
    for (int y = std::max<LONG>(0, R.top); y < std::min<LONG>(R.bottom, Bmp->GetHeight()); ++y)
        for (int x = std::max<LONG>(0, R.left); x < std::min<LONG>(R.right, Bmp->GetWidth()); ++x)
            if (PixelAt(Bmp, x, y) == Colour)
                ++n;
    return n;
}

// A 24-bit picture in one colour; its bottom-left and top-left pixels, which
// glyphs and image-list pictures take as their transparent colour, are
// fuchsia.
inline TOwned<TBitmap> SolidBitmap(int W, int H, COLORREF Colour)
{
    TOwned<TBitmap> bmp(New<TBitmap>());
    bmp->SetPixelFormat(pf24bit);
    bmp->SetSize(W, H);
    TBrushHandle brush(CreateSolidBrush(Colour));
    RECT r{0, 0, W, H};
    FillRect(bmp->GetCanvas()->GetHandle(), &r, brush.Get());
    SetPixel(bmp->GetCanvas()->GetHandle(), 0, H - 1, RGB(0xFF, 0, 0xFF));
    SetPixel(bmp->GetCanvas()->GetHandle(), 0, 0, RGB(0xFF, 0, 0xFF));
    return bmp;
}

// The controls sit on a skinned box filling the form ("HOST"), which answers
// their background requests as a skinned form would.
struct TButtonsScene : skinned_controls::TControlsScene {
    TButtonsScene() : skinned_controls::TControlsScene("Buttons")
    {
        SetCursorPos(0, 0);
        host = Add<skinned_controls::TSkinnedBox>(form.get(), L"HOST", 0, 0, 300, 200);
        host->ControlStyle.Include(csAcceptsControls);
        host->Repaint();
        testing_support::PumpMessages();
    }
    HWND FormWnd() { return host->GetHandle(); }
    skinned_controls::TSkinnedBox* host = nullptr;
};

} // namespace button_scene
