// Panels, static texts, scroll boxes and host windows painted by their
// handlers with the "Buttons" test skin: the section a panel takes from its
// bevels, the caption centred on the height of "Wg", children left alone,
// a panel that takes no controls untouched, printing with the frame at the
// origin, static texts by their bevels, the scroll box's 2-pixel frame, and
// host windows whose frame is painted only with a client edge.
#include "ButtonHandlerScene.h"
#include "ExtCtrls.h"
#include "Forms.h"
#include "acPanelHandlers.h"
#include "sSkinManager.h"

using namespace button_scene;

namespace {

struct TBevelCase {
    TBevelCut Outer, Inner;
    TBorderStyle Border;
    const wchar_t* Section;
};
const TBevelCase BevelCases[] = {
    {bvLowered, bvRaised, bsNone, L"GROUPBOX"}, {bvLowered, bvNone, bsNone, L"PANEL_LOW"},
    {bvLowered, bvLowered, bsNone, L"PANEL_LOW"}, {bvRaised, bvLowered, bsNone, L"GROUPBOX"},
    {bvRaised, bvNone, bsNone, L"PANEL"},       {bvRaised, bvRaised, bsSingle, L"PANEL"},
    {bvNone, bvNone, bsSingle, L"PANEL_LOW"},   {bvNone, bvNone, bsNone, L"TRANSPARENT"},
    {bvSpace, bvRaised, bsNone, L"TRANSPARENT"},
};

constexpr int W = 200, H = 100;

TPanel* MakePanel(TButtonsScene& Scene, TWinControl* Parent, int X, int Y, int Width, int Height)
{
    auto* panel = New<TPanel>(Scene.form.get());
    panel->SetParent(Parent);
    panel->SetBounds(X, Y, Width, Height);
    panel->HandleNeeded();
    return panel;
}

// The client area as the handler paints it at WM_ERASEBKGND, over a marker.
TOwned<TBitmap> Erased(HWND Wnd, int Width, int Height, COLORREF Marker = RGB(1, 2, 3))
{
    TOwned<TBitmap> bmp(MakeBitmap32(Width, Height));
    PaintSolidRect(bmp->GetCanvas()->GetHandle(), TRect(0, 0, Width, Height), static_cast<TColor>(Marker));
    SendMessageW(Wnd, WM_ERASEBKGND, reinterpret_cast<WPARAM>(bmp->GetCanvas()->GetHandle()), 0);
    return bmp;
}

} // namespace

TEST(PanelHandler, SectionFromTheBevels)
{
    TButtonsScene scene;
    for (const TBevelCase& c : BevelCases) {
        TPanel* panel = MakePanel(scene, scene.host, 10, 10, W, H);
        panel->SetBevelOuter(c.Outer);
        panel->SetBevelInner(c.Inner);
        panel->SetBorderStyle(c.Border);
        EXPECT_EQ(PanelSectionFor(panel), c.Section) << c.Outer << c.Inner << c.Border;
        THooked<TacPanelWnd> h(panel->GetHandle(), panel, scene.manager.get());
        EXPECT_EQ(h->SkinData->FSkinSection, c.Section);
        panel->Free();
    }
}

TEST(PanelHandler, CaptionCentredOnTheHeightOfWg)
{
    TButtonsScene scene;
    TPanel* panel = MakePanel(scene, scene.host, 10, 10, W, H);
    panel->SetCaption(L"Text");
    THooked<TacPanelWnd> h(panel->GetHandle(), panel, scene.manager.get());
    TOwned<TBitmap> bmp = Erased(panel->GetHandle(), W, H);
    TOwned<TBitmap> measure(MakeBitmap32(1, 1));
    measure->GetCanvas()->GetFont()->Assign(panel->GetFont());
    SIZE wg{};
    GetTextExtentPoint32W(measure->GetCanvas()->GetHandle(), L"Wg", 2, &wg);
    const COLORREF body = Rgb(0x70A0A0);
    EXPECT_EQ(PixelAt(bmp.get(), 5, 5), body);
    int top = H, bottom = -1;
    for (int y = 0; y < H; ++y)
        for (int x = 0; x < W; ++x)
            if (PixelAt(bmp.get(), x, y) != body) {
                top = std::min(top, y);
                bottom = std::max(bottom, y);
            }
    const RECT client = panel->GetClientRect();
    const int bandTop = (client.top + client.bottom - wg.cy) / 2;
    ASSERT_GE(bottom, top);
    EXPECT_GE(top, bandTop);
    EXPECT_LT(bottom, bandTop + wg.cy);
}

TEST(PanelHandler, ChildrenKeepTheirPixels)
{
    TButtonsScene scene;
    TPanel* panel = MakePanel(scene, scene.host, 10, 10, W, H);
    panel->SetCaption(L"");
    TPanel* child = MakePanel(scene, panel, 20, 20, 50, 30);
    THooked<TacPanelWnd> h(panel->GetHandle(), panel, scene.manager.get());
    THooked<TacPanelWnd> hc(child->GetHandle(), child, scene.manager.get());
    TOwned<TBitmap> bmp = Erased(panel->GetHandle(), W, H);
    EXPECT_EQ(PixelAt(bmp.get(), 10, 10), Rgb(0x70A0A0));
    EXPECT_EQ(PixelAt(bmp.get(), 40, 35), RGB(1, 2, 3));
}

TEST(PanelHandler, PanelTakingNoControlsIsLeftAlone)
{
    TButtonsScene scene;
    TPanel* panel = MakePanel(scene, scene.host, 10, 10, W, H);
    panel->ControlStyle.Exclude(csAcceptsControls);
    THooked<TacPanelWnd> h(panel->GetHandle(), panel, scene.manager.get());
    TOwned<TBitmap> bmp = Erased(panel->GetHandle(), W, H);
    EXPECT_NE(PixelAt(bmp.get(), W / 2, H / 2), Rgb(0x70A0A0));
    EXPECT_TRUE(!h->SkinData->FCacheBmp || h->SkinData->FCacheBmp->GetWidth() == 0);
}

TEST(PanelHandler, PrintingDrawsTheFrameAtTheOrigin)
{
    TButtonsScene scene;
    TPanel* panel = MakePanel(scene, scene.host, 10, 10, W, H);
    panel->SetBevelOuter(bvNone);
    panel->SetBorderStyle(bsSingle);
    panel->SetCaption(L"");
    THooked<TacPanelWnd> h(panel->GetHandle(), panel, scene.manager.get());
    RECT window{}, client{};
    GetWindowRect(panel->GetHandle(), &window);
    GetClientRect(panel->GetHandle(), &client);
    const int b = ((window.right - window.left) - client.right) / 2;
    ASSERT_GT(b, 0);
    TOwned<TBitmap> bmp(MakeBitmap32(window.right - window.left, window.bottom - window.top));
    SendMessageW(panel->GetHandle(), WM_PRINT, reinterpret_cast<WPARAM>(bmp->GetCanvas()->GetHandle()),
                 PRF_NONCLIENT | PRF_CLIENT);
    // "PANEL_LOW": frame #302070, body #7070A0.
    EXPECT_EQ(PixelAt(bmp.get(), 0, 40), RGB(0x30, 0x20, 0x70));
    EXPECT_EQ(PixelAt(bmp.get(), 40, 0), RGB(0x30, 0x20, 0x70));
    EXPECT_EQ(PixelAt(bmp.get(), W / 2, H / 2), RGB(0x70, 0x70, 0xA0));
}

TEST(PanelHandler, StaticTextTakesItsSectionFromItsBevels)
{
    TButtonsScene scene;
    struct TCase {
        TBevelKind Kind;
        TBevelCut Outer;
        const wchar_t* Section;
        COLORREF Body;
    };
    for (const TCase& c : {TCase{bkNone, bvRaised, L"TRANSPARENT", FormColour()},
                           TCase{bkTile, bvRaised, L"PANEL", RGB(0x70, 0xA0, 0xA0)},
                           TCase{bkFlat, bvLowered, L"PANEL_LOW", RGB(0x70, 0x70, 0xA0)}}) {
        auto* text = New<TStaticText>(scene.form.get());
        text->SetParent(scene.host);
        text->SetBounds(10, 10, 120, 40);
        text->SetBevelKind(c.Kind);
        text->SetBevelOuter(c.Outer);
        text->SetBevelInner(bvNone);
        text->SetCaption(L"");
        THooked<TacStaticTextWnd> h(text->GetHandle(), text, scene.manager.get());
        EXPECT_EQ(h->SkinData->FSkinSection, c.Section);
        TOwned<TBitmap> bmp = Erased(text->GetHandle(), 120, 40);
        EXPECT_EQ(PixelAt(bmp.get(), 60, 20), c.Body) << c.Kind;
        text->Free();
    }
}

TEST(PanelHandler, ScrollBoxHasATwoPixelSkinFrame)
{
    TButtonsScene scene;
    auto* box = New<TScrollBox>(scene.form.get());
    box->SetParent(scene.host);
    box->SetBounds(10, 10, W, H);
    box->HandleNeeded();
    THooked<TacScrollBoxWnd> h(box->GetHandle(), box, scene.manager.get());
    EXPECT_EQ(h->SkinData->FSkinSection, L"PANEL_LOW");
    EXPECT_NE(GetWndScrollHandler(box->GetHandle()), nullptr);
    RECT window{};
    GetWindowRect(box->GetHandle(), &window);
    TOwned<TBitmap> bmp(MakeBitmap32(window.right - window.left, window.bottom - window.top));
    SendMessageW(box->GetHandle(), WM_PRINT, reinterpret_cast<WPARAM>(bmp->GetCanvas()->GetHandle()),
                 PRF_NONCLIENT | PRF_CLIENT);
    EXPECT_EQ(PixelAt(bmp.get(), 0, H / 2), RGB(0x30, 0x20, 0x70));
    EXPECT_EQ(PixelAt(bmp.get(), 1, H / 2), RGB(0x30, 0x20, 0x70));
}

namespace {

LRESULT CALLBACK HostProc(HWND Wnd, UINT Msg, WPARAM WParam, LPARAM LParam)
{
    return DefWindowProcW(Wnd, Msg, WParam, LParam);
}

// A host window class the platform lacks, registered under its name.
struct THostClass {
    explicit THostClass(const wchar_t* Name) : name_(Name)
    {
        WNDCLASSW wc{};
        wc.lpfnWndProc = HostProc;
        wc.hInstance = GetModuleHandleW(nullptr);
        wc.lpszClassName = Name;
        RegisterClassW(&wc);
    }
    ~THostClass() { UnregisterClassW(name_, GetModuleHandleW(nullptr)); }
    const wchar_t* name_;
};

} // namespace

TEST(PanelHandler, ContainerFramePaintedOnlyWithAClientEdge)
{
    TButtonsScene scene;
    THostClass host(L"universalsearchband");
    for (DWORD exStyle : {DWORD{0}, DWORD{WS_EX_CLIENTEDGE}}) {
        TBareWnd wnd(L"universalsearchband", L"", 0, exStyle, scene.FormWnd(), 10, 10, 120, 30);
        THooked<TacContainerWnd> h(wnd.Wnd, nullptr, scene.manager.get());
        h->SkinData->BGChanged = true;
        SendMessageW(wnd.Wnd, WM_NCPAINT, 1, 0);
        const bool painted = !h->SkinData->BGChanged;
        EXPECT_EQ(painted, exStyle != 0);
        // The client area is printed from inside the frame, opaque.
        TOwned<TBitmap> bmp(MakeBitmap32(120, 30));
        SendMessageW(wnd.Wnd, WM_PRINT, reinterpret_cast<WPARAM>(bmp->GetCanvas()->GetHandle()), PRF_CLIENT);
        EXPECT_EQ(PixelAt(bmp.get(), 10, 10), FormColour());
    }
}
