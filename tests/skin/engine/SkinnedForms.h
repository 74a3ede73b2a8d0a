// Skinned test forms of the caption, animation and gluing tests: a scene
// with a test skin loaded (its own form hidden), a sizeable form with a
// prepared provider, a form with a title bar, and what the tests read from
// the screen.
#pragma once

#include "PlatformProbe.h"
#include "SkinnedControls.h"
#include "acTitleBar.h"
#include "sSkinProvider.h"

namespace skinned_forms {

// A manager with a test skin ("Caption" unless told).
struct TCaptionScene : skinned_controls::TControlsScene {
    explicit TCaptionScene(const char* Skin = "Caption") : TControlsScene(Skin) { form->Hide(); }
};

// A sizeable form shown at Bounds; Skin gives it a prepared provider.
struct TSkinnedForm {
    TOwned<TForm> form;
    TsSkinProvider* provider = nullptr;   // owned by the form

    TSkinnedForm(const TRect& Bounds, const wchar_t* Caption, const wchar_t* Name = nullptr)
    {
        form.reset(New<TForm>(nullptr));
        if (Name)
            form->SetName(Name);
        form->SetBorderStyle(bsSizeable);
        form->SetBounds(Bounds.left, Bounds.top, Bounds.Width(), Bounds.Height());
        form->SetCaption(Caption);
        form->Show();
        testing_support::PumpMessages();
    }
    void Skin(TsSkinManager* Manager)
    {
        provider = New<TsSkinProvider>(form.get());
        provider->FCommonData->SetSkinManager(Manager);
        provider->FCommonData->UpdateIndexes(true);
        provider->PrepareForm();
    }
    // The frame painted afresh from a new image.
    void Repaint()
    {
        provider->FCommonData->BGChanged = true;
        SendMessageW(Wnd(), WM_NCPAINT, 1, 0);
        testing_support::PumpMessages();
    }
    HWND Wnd() const { return form->GetHandle(); }
    RECT Rect() const
    {
        RECT r{};
        GetWindowRect(Wnd(), &r);
        return r;
    }
    // Moves the form as a drag does: through its position messages.
    void MoveTo(int X, int Y) { SetWindowPos(Wnd(), nullptr, X, Y, 0, 0, SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE); }
    bool Layered() const { return GetWindowLongW(Wnd(), GWL_EXSTYLE) & WS_EX_LAYERED; }
    Byte Alpha() const
    {
        BYTE alpha = 0;
        DWORD flags = 0;
        GetLayeredWindowAttributes(Wnd(), nullptr, &alpha, &flags);
        return alpha;
    }
};

// A skinned form with a title bar made before its provider (which takes it).
struct TBarForm : TSkinnedForm {
    TsTitleBar* bar = nullptr;   // owned by the form

    explicit TBarForm(TsSkinManager* Manager, int Width = 460) : TSkinnedForm(TRect(120, 120, 120 + Width, 320), L"")
    {
        bar = New<TsTitleBar>(form.get());
        Skin(Manager);
    }
    TacTitleBarItem* Add(TacBtnStyle Style, TacItemAlign Align, int Width, int Height = 18)
    {
        TacTitleBarItem* item = bar->GetItems()->Add();
        item->Style = Style;
        item->Align = Align;
        item->AutoSize = false;
        item->Width = Width;
        item->Height = Height;
        return item;
    }
    POINT Screen(const TRect& R) const
    {
        const RECT w = Rect();
        return POINT{w.left + (R.left + R.right) / 2, w.top + (R.top + R.bottom) / 2};
    }
    LPARAM At(const TRect& R) const
    {
        const POINT p = Screen(R);
        return MAKELPARAM(p.x, p.y);
    }
    int HitAt(const TRect& R) const { return static_cast<int>(SendMessageW(Wnd(), WM_NCHITTEST, 0, At(R))); }
    // The form image's pixel at the centre of R (the frame is copied from it).
    COLORREF Pixel(const TRect& R) const
    {
        TBitmap* cache = provider->FCommonData->FCacheBmp;
        return cache ? GetPixel(cache->GetCanvas()->GetHandle(), (R.left + R.right) / 2, (R.top + R.bottom) / 2)
                     : CLR_INVALID;
    }
};

// The probe's composition switch, put back afterwards.
struct TComposition {
    bool saved;
    explicit TComposition(bool On) : saved(PlatformProbe().CompositionEnabled) { PlatformProbe().CompositionEnabled = On; }
    ~TComposition() { PlatformProbe().CompositionEnabled = saved; }
};

// One screen pixel with its alpha byte (a layered window's pixels
// premultiplied by its alpha); with Pump once the window system caught up.
inline DWORD ScreenPixel(int X, int Y, bool Pump = true)
{
    if (Pump)
        testing_support::PumpMessages();
    const TOwned<TBitmap> bmp(MakeBitmap32(1, 1));
    const TWindowDC screen(nullptr, false);
    BitBlt(bmp->GetCanvas()->GetHandle(), 0, 0, 1, 1, screen.Get(), X, Y, SRCCOPY);
    GdiFlush();
    return *static_cast<DWORD*>(bmp->GetScanLine(0));
}

// A W x H picture whose every pixel differs from its neighbours.
inline TOwned<TBitmap> Pattern(int W, int H)
{
    TOwned<TBitmap> bmp(New<TBitmap>());
    bmp->SetPixelFormat(pf24bit);
    bmp->SetSize(W, H);
    HDC dc = bmp->GetCanvas()->GetHandle();
    for (int y = 0; y < H; ++y)
        for (int x = 0; x < W; ++x)
            SetPixel(dc, x, y, RGB(x * 20, y * 30, (x + y) * 10));
    return bmp;
}

inline bool SamePixels(TBitmap* A, TBitmap* B)
{
    if (A->GetWidth() != B->GetWidth() || A->GetHeight() != B->GetHeight())
        return false;
    for (int y = 0; y < A->GetHeight(); ++y)
        for (int x = 0; x < A->GetWidth(); ++x)
            if (GetPixel(A->GetCanvas()->GetHandle(), x, y) != GetPixel(B->GetCanvas()->GetHandle(), x, y))
                return false;
    return true;
}

inline BOOL CALLBACK CountVisibleWindow(HWND W, LPARAM P)
{
    if (IsWindowVisible(W))
        ++*reinterpret_cast<int*>(P);
    return TRUE;
}

inline int VisibleThreadWindows()
{
    int count = 0;
    EnumThreadWindows(GetCurrentThreadId(), CountVisibleWindow, reinterpret_cast<LPARAM>(&count));
    return count;
}

} // namespace skinned_forms
