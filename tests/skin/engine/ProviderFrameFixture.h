// The frame message tests' scene and form: a test skin loaded (its own
// form hidden) with extended borders on or off, a sizeable form with a
// prepared provider, and the form's own procedure watched behind it.
#pragma once

#include "SkinnedControls.h"
#include "MDIForms.h"
#include "sBorderWindow.h"
#include "sSkinProvider.h"
#include "sWindowHelpers.h"
#include <functional>

namespace provider_frame {

// A provider skinning a form already shown, its image prepared.
inline TsSkinProvider* SkinShownForm(TCustomForm* Form, TsSkinManager* Manager)
{
    auto* provider = New<TsSkinProvider>(Form);
    provider->FCommonData->SetSkinManager(Manager);
    provider->FCommonData->UpdateIndexes(true);
    provider->PrepareForm();
    testing_support::PumpMessages();
    return provider;
}

const TBorderIcons AllIcons{biSystemMenu, biMinimize, biMaximize};

// The screen pixel in the middle of the caption band, just above the client.
inline COLORREF CaptionPixel(HWND Wnd)
{
    SetForegroundWindow(Wnd);
    // An active window need not be the top one: the pixel is read on top.
    BringWindowToTop(Wnd);
    RedrawWindow(Wnd, nullptr, nullptr, RDW_FRAME | RDW_INVALIDATE | RDW_UPDATENOW);
    testing_support::PumpMessages();
    RECT wr{};
    GetWindowRect(Wnd, &wr);
    POINT client{0, 0};
    ClientToScreen(Wnd, &client);
    const TWindowDC screen(nullptr);
    const POINT at{(wr.left + wr.right) / 2, client.y - 8};
    // A window just shown (a border window made again) stays black on the
    // display until the platform has answered the display's expose of it,
    // which the display sends back some time after the show. A first read
    // is a round trip to the display, so the expose has arrived after it;
    // the wait hands it to the platform without handling any message of
    // the program's; the second read sees what the window shows.
    GetPixel(screen.Get(), at.x, at.y);
    MsgWaitForMultipleObjectsEx(0, nullptr, 0, QS_ALLINPUT, 0);
    return GetPixel(screen.Get(), at.x, at.y) & 0xFFFFFF;
}

// The "Borders" skins' title band: #506020 inactive, #607030 active.
inline bool SkinCaption(COLORREF Pixel)
{
    return Pixel == RGB(0x50, 0x60, 0x20) || Pixel == RGB(0x60, 0x70, 0x30);
}

struct TFrameScene : skinned_controls::TControlsScene {
    explicit TFrameScene(bool ExtendedBorders, const char* Skin = "Borders") : TControlsScene(Skin)
    {
        form->Hide();
        manager->SetExtendedBorders(ExtendedBorders);
        testing_support::PumpMessages();
    }
};

struct TFramedForm {
    TOwned<TForm> form;
    TsSkinProvider* provider = nullptr;   // owned by the form

    explicit TFramedForm(TsSkinManager* Manager, TBorderStyle Style = bsSizeable) { Make(Manager, Style); }
    HWND Wnd() const { return form->GetHandle(); }
    TacProviderBorderForm* Border() const { return ProviderBorderForm(provider); }
    HWND BorderWnd() const
    {
        return Border() && Border()->AForm && Border()->AForm->HandleAllocated() ? Border()->AForm->GetHandle()
                                                                                 : nullptr;
    }
    bool BorderShown() const { return BorderWnd() && IsWindowVisible(BorderWnd()); }
    RECT BorderRect() const
    {
        RECT r{};
        GetWindowRect(BorderWnd(), &r);
        return r;
    }
    // A screen point of the border window's image, and the border window's
    // hit code there.
    POINT At(int X, int Y) const
    {
        const RECT r = BorderRect();
        return POINT{r.left + X, r.top + Y};
    }
    int Hit(int X, int Y) const
    {
        const POINT p = At(X, Y);
        return Border()->Ex_WMNCHitTest(TPoint(p.x, p.y));
    }
    bool InBorderRegion(int X, int Y) const
    {
        const TRegionHandle region(CreateRectRgn(0, 0, 0, 0));
        if (GetWindowRgn(BorderWnd(), region.Get()) == ERROR)
            return true;
        return PtInRegion(region.Get(), X, Y) != FALSE;
    }

protected:
    // For a form type that makes its form itself, with Make.
    TFramedForm() = default;
    // BeforeShow sets the form up before its window shows; BeforeProvider
    // makes what has to be there before the provider (a title bar, say).
    void Make(TsSkinManager* Manager, TBorderStyle Style, const std::function<void(TForm*)>& BeforeShow = nullptr,
              const std::function<void()>& BeforeProvider = nullptr)
    {
        form.reset(New<TForm>(nullptr));
        form->SetBorderStyle(Style);
        form->SetBorderIcons(AllIcons);
        form->SetBounds(160, 160, 300, 200);
        form->SetCaption(L"");
        if (BeforeShow)
            BeforeShow(form.get());
        form->Show();
        testing_support::PumpMessages();
        if (BeforeProvider)
            BeforeProvider();
        provider = SkinShownForm(form.get(), Manager);
    }
};

inline COLORREF CaptionPixel(const TFramedForm& F)
{
    return CaptionPixel(F.Wnd());
}

// The form's own procedure behind the provider, watched: Seen runs for
// every message the provider passes on, before the form's procedure.
struct TWatchedProc {
    TsSkinProvider* provider;
    TWndMethod original;
    std::function<void(TMessage&)> Seen;
    explicit TWatchedProc(TsSkinProvider* P) : provider(P), original(P->OldWndProc)
    {
        provider->OldWndProc = [this](TMessage& M) {
            if (Seen)
                Seen(M);
            original(M);
        };
    }
    ~TWatchedProc() { provider->OldWndProc = original; }
};

// The window's scroll-bar styles set to Bars (WS_VSCROLL, WS_HSCROLL or
// both), its frame recomputed.
inline void SetScrollStyle(HWND Wnd, LONG Bars)
{
    const LONG style = GetWindowLongW(Wnd, GWL_STYLE) & ~(WS_VSCROLL | WS_HSCROLL);
    SetWindowLongW(Wnd, GWL_STYLE, style | Bars);
    SetWindowPos(Wnd, nullptr, 0, 0, 0, 0, SWP_FRAMECHANGED | SWP_NOMOVE | SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
    testing_support::PumpMessages();
}

// An MDI parent at the scenes' usual place, not shown yet.
inline TMDIParentForm* MakeMDIParent()
{
    auto* parent = New<TMDIParentForm>(nullptr);
    parent->SetBorderIcons(AllIcons);
    parent->SetBounds(80, 80, 520, 380);
    parent->SetCaption(L"");
    return parent;
}

// A shown MDI child of Parent, owned by it.
inline TMDIChildForm* ShowMDIChild(TMDIParentForm* Parent)
{
    auto* child = New<TMDIChildForm>(Parent, Parent);
    child->SetBorderIcons(AllIcons);
    child->SetCaption(L"");
    child->SetBounds(10, 10, 200, 150);
    child->Show();
    testing_support::PumpMessages();
    return child;
}

} // namespace provider_frame
