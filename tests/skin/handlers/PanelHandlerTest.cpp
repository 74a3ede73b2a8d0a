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

// What a window or control paints of its own.
constexpr COLORREF NativeColour = RGB(0x11, 0x99, 0x22);
// "PANEL_LOW": a 2-pixel frame around the body.
constexpr COLORREF LowFrame = RGB(0x30, 0x20, 0x70), LowBody = RGB(0x70, 0x70, 0xA0);
constexpr COLORREF Marker = RGB(1, 2, 3);

void FillClient(HWND Wnd, HDC DC)
{
    RECT r{};
    GetClientRect(Wnd, &r);
    TBrushHandle brush(CreateSolidBrush(NativeColour));
    FillRect(DC, &r, brush.Get());
}

// A window that paints its client area itself, also when printed.
LRESULT CALLBACK SolidProc(HWND Wnd, UINT Msg, WPARAM WParam, LPARAM LParam)
{
    switch (Msg) {
    case WM_ERASEBKGND:
        FillClient(Wnd, reinterpret_cast<HDC>(WParam));
        return 1;
    case WM_PRINTCLIENT:
        FillClient(Wnd, reinterpret_cast<HDC>(WParam));
        return 0;
    case WM_PAINT: {
        PAINTSTRUCT ps{};
        HDC dc = WParam ? reinterpret_cast<HDC>(WParam) : BeginPaint(Wnd, &ps);
        FillClient(Wnd, dc);
        if (!WParam)
            EndPaint(Wnd, &ps);
        return 0;
    }
    default:
        return DefWindowProcW(Wnd, Msg, WParam, LParam);
    }
}

// A control that paints its whole client area itself, also when printed.
class TSelfPainted : public TCustomControl {
public:
    TSelfPainted(TComponent* AOwner, bool ClientEdge) : TCustomControl(AOwner), clientEdge_(ClientEdge) {}

protected:
    void CreateParams(TCreateParams& Params) override
    {
        TCustomControl::CreateParams(Params);
        if (clientEdge_)
            Params.ExStyle |= WS_EX_CLIENTEDGE;
    }
    void Paint() override { FillClient(GetHandle(), GetCanvas()->GetHandle()); }
    void WndProc(TMessage& Message) override
    {
        if (Message.Msg == WM_PRINTCLIENT) {
            FillClient(GetHandle(), reinterpret_cast<HDC>(Message.WParam));
            Message.Result = 0;
            return;
        }
        TCustomControl::WndProc(Message);
    }

private:
    bool clientEdge_;
};

// The window as PrintWindow gets it (frame and client), over the marker.
TOwned<TBitmap> Printed(HWND Wnd)
{
    const TSize size = WindowSize(Wnd);
    TOwned<TBitmap> bmp(MakeBitmap32(size.cx, size.cy));
    PaintSolidRect(bmp->GetCanvas()->GetHandle(), TRect(0, 0, size.cx, size.cy), static_cast<TColor>(Marker));
    EXPECT_TRUE(PrintWindow(Wnd, bmp->GetCanvas()->GetHandle(), 0));
    return bmp;
}

// The window as its handler answers Msg with a DC, over the marker.
TOwned<TBitmap> SentOver(HWND Wnd, UINT Msg, LRESULT* Result = nullptr)
{
    const TSize size = WindowSize(Wnd);
    TOwned<TBitmap> bmp(MakeBitmap32(size.cx, size.cy));
    PaintSolidRect(bmp->GetCanvas()->GetHandle(), TRect(0, 0, size.cx, size.cy), static_cast<TColor>(Marker));
    const LRESULT r = SendMessageW(Wnd, Msg, reinterpret_cast<WPARAM>(bmp->GetCanvas()->GetHandle()), 0);
    if (Result)
        *Result = r;
    return bmp;
}

int BorderOf(HWND Wnd)
{
    RECT window{}, client{};
    GetWindowRect(Wnd, &window);
    GetClientRect(Wnd, &client);
    return ((window.right - window.left) - client.right) / 2;
}

// A host window class the platform lacks, registered under its name.
struct THostClass {
    explicit THostClass(const wchar_t* Name, WNDPROC Proc = HostProc) : name_(Name)
    {
        WNDCLASSW wc{};
        wc.lpfnWndProc = Proc;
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

// Printed, a container shows the skinned frame only with a client edge; its
// client area (the parent's background under the section) lies inside the
// frame. A plain border stays the platform's.
TEST(PanelHandler, PrintedContainerHasASkinnedFrameOnlyWithAClientEdge)
{
    TButtonsScene scene;
    THostClass host(L"travelband");
    struct TCase {
        DWORD Style, ExStyle;
    };
    for (const TCase& c : {TCase{0, WS_EX_CLIENTEDGE}, TCase{WS_BORDER, 0}, TCase{0, 0}}) {
        TBareWnd wnd(L"travelband", L"", c.Style, c.ExStyle, scene.FormWnd(), 10, 10, 120, 40);
        THooked<TacContainerWnd> h(wnd.Wnd, nullptr, scene.manager.get(), L"PANEL_LOW");
        const int b = BorderOf(wnd.Wnd);
        const TSize size = WindowSize(wnd.Wnd);
        TOwned<TBitmap> bmp = Printed(wnd.Wnd);
        const bool edge = c.ExStyle != 0;
        EXPECT_EQ(b, edge ? 2 : (c.Style ? 1 : 0));
        for (const POINT p : {POINT{0, 20}, POINT{size.cx - 1, 20}, POINT{60, 0}, POINT{60, size.cy - 1}}) {
            if (edge)
                EXPECT_EQ(PixelAt(bmp.get(), p.x, p.y), LowFrame) << p.x << "," << p.y;
            else if (c.Style)
                EXPECT_NE(PixelAt(bmp.get(), p.x, p.y), LowFrame) << p.x << "," << p.y;
        }
        if (edge) {
            // The client area begins right inside the frame.
            EXPECT_EQ(PixelAt(bmp.get(), b, 20), LowBody);
            EXPECT_EQ(PixelAt(bmp.get(), size.cx - 1 - b, 20), LowBody);
        }
        EXPECT_EQ(PixelAt(bmp.get(), size.cx / 2, size.cy / 2), LowBody) << c.Style << "," << c.ExStyle;
        // Painted (WM_PAINT's own printing), the client area starts at the origin.
        TOwned<TBitmap> client = SentOver(wnd.Wnd, WM_PRINT);
        EXPECT_EQ(PixelAt(client.get(), size.cx / 2, size.cy / 2), LowBody);
        EXPECT_EQ(PixelAt(client.get(), size.cx - 1, size.cy / 2), b ? Marker : LowFrame);
    }
}

// A native-paint control keeps its own client area, printed too; only a
// client edge becomes the skinned 2-pixel frame, whether the control takes
// children or not.
TEST(PanelHandler, NativePaintKeepsItsClientAndSkinsOnlyAClientEdge)
{
    TButtonsScene scene;
    struct TCase {
        bool Edge, Accepts;
    };
    for (const TCase& c : {TCase{true, false}, TCase{false, false}, TCase{true, true}, TCase{false, true}}) {
        auto* control = New<TSelfPainted>(scene.form.get(), c.Edge);
        control->SetParent(scene.host);
        control->SetBounds(10, 10, 120, 60);
        // The control's own erasing fills with its colour.
        control->SetColor(static_cast<TColor>(NativeColour));
        if (c.Accepts)
            control->ControlStyle.Include(csAcceptsControls);
        else
            control->ControlStyle.Exclude(csAcceptsControls);
        control->HandleNeeded();
        {
            THooked<TacNativePaint> h(control->GetHandle(), control, scene.manager.get(), L"PANEL_LOW");
            const int b = BorderOf(control->GetHandle());
            const TSize size = WindowSize(control->GetHandle());
            EXPECT_EQ(b, c.Edge ? 2 : 0);
            TOwned<TBitmap> bmp = Printed(control->GetHandle());
            const COLORREF edge = c.Edge ? LowFrame : NativeColour;
            for (const POINT p : {POINT{0, 30}, POINT{1, 30}, POINT{size.cx - 1, 30}, POINT{60, 0},
                                  POINT{60, size.cy - 1}})
                EXPECT_EQ(PixelAt(bmp.get(), p.x, p.y), edge) << c.Edge << c.Accepts << " " << p.x << "," << p.y;
            for (const POINT p : {POINT{b, 30}, POINT{size.cx - 1 - b, 30}, POINT{60, b}, POINT{60, 30}})
                EXPECT_EQ(PixelAt(bmp.get(), p.x, p.y), NativeColour)
                    << c.Edge << c.Accepts << " " << p.x << "," << p.y;
            // Erasing and painting stay the control's own.
            for (UINT msg : {UINT{WM_ERASEBKGND}, UINT{WM_PAINT}})
                EXPECT_EQ(PixelAt(SentOver(control->GetHandle(), msg).get(), 30, 30), NativeColour) << msg;
        }
        control->Free();
    }
}

// A transparent panel (a nested dialog page) shows the parent's background
// instead of its own, except where its child windows lie; unskinned it
// paints itself again.
TEST(PanelHandler, TransparentPanelShowsTheParentsBackgroundAroundItsChildren)
{
    TButtonsScene scene;
    THostClass host(L"shbrowseforfolder", SolidProc);
    TBareWnd wnd(L"shbrowseforfolder", L"", 0, 0, scene.FormWnd(), 10, 10, 120, 60);
    TBareWnd child(L"shbrowseforfolder", L"", 0, 0, wnd.Wnd, 20, 20, 40, 20);
    ASSERT_EQ(PixelAt(SentOver(wnd.Wnd, WM_ERASEBKGND).get(), 5, 5), NativeColour);
    {
        THooked<TacTransPanelWnd> h(wnd.Wnd, nullptr, scene.manager.get());
        EXPECT_EQ(h->SkinData->FSkinSection, L"TRANSPARENT");
        for (UINT msg : {UINT{WM_ERASEBKGND}, UINT{WM_PAINT}}) {
            LRESULT result = -1;
            TOwned<TBitmap> bmp = SentOver(wnd.Wnd, msg, &result);
            EXPECT_EQ(result, msg == WM_ERASEBKGND ? 1 : 0);
            for (const POINT p : {POINT{2, 2}, POINT{117, 57}, POINT{70, 30}, POINT{30, 10}})
                EXPECT_EQ(PixelAt(bmp.get(), p.x, p.y), FormColour()) << msg << " " << p.x << "," << p.y;
            EXPECT_EQ(PixelAt(bmp.get(), 40, 30), Marker) << msg;
        }
    }
    EXPECT_EQ(PixelAt(SentOver(wnd.Wnd, WM_ERASEBKGND).get(), 5, 5), NativeColour);
}

// The search box keeps its own client area (erasing paints nothing) and
// takes its frame strips from a cache of the section over the parent.
TEST(PanelHandler, SearchBoxKeepsItsClientAndCachesItsFrame)
{
    TButtonsScene scene;
    THostClass host(L"directuihwnd", SolidProc);
    TBareWnd wnd(L"directuihwnd", L"", 0, WS_EX_CLIENTEDGE, scene.FormWnd(), 10, 10, 120, 24);
    THooked<TacSearchWnd> h(wnd.Wnd, nullptr, scene.manager.get(), L"PANEL_LOW");
    LRESULT result = 0;
    TOwned<TBitmap> erased = SentOver(wnd.Wnd, WM_ERASEBKGND, &result);
    EXPECT_EQ(result, 1);
    EXPECT_EQ(PixelAt(erased.get(), 30, 10), Marker);
    h->SkinData->BGChanged = true;
    SendMessageW(wnd.Wnd, WM_NCPAINT, 1, 0);
    EXPECT_FALSE(h->SkinData->BGChanged);
    TBitmap* cache = h->SkinData->FCacheBmp;
    ASSERT_NE(cache, nullptr);
    ASSERT_EQ(cache->GetWidth(), 120);
    ASSERT_EQ(cache->GetHeight(), 24);
    EXPECT_EQ(PixelAt(cache, 0, 12), LowFrame);
    EXPECT_EQ(PixelAt(cache, 60, 12), LowBody);
}

TEST(PanelHandler, ScrollBoxBarsAreSkinned)
{
    skinned_controls::TControlsScene scene("ScrollBoxes");
    auto* box = New<TScrollBox>(scene.form.get());
    box->SetParent(scene.form.get());
    box->SetBounds(10, 10, 150, 100);
    auto* lower = New<TPanel>(scene.form.get());
    lower->SetParent(box);
    lower->SetBounds(10, 300, 40, 20);   // below the box: a vertical bar
    box->HandleNeeded();
    testing_support::PumpMessages();
    THooked<TacScrollBoxWnd> h(box->GetHandle(), box, scene.manager.get());
    auto* handler = GetWndScrollHandler(box->GetHandle());
    ASSERT_NE(handler, nullptr);
    // The bars' layout comes with the next frame calculation.
    SetWindowPos(box->GetHandle(), nullptr, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOZORDER | SWP_FRAMECHANGED);
    ASSERT_TRUE(handler->sBarVert && handler->sBarVert->fScrollVisible);
    RECT window{};
    GetWindowRect(box->GetHandle(), &window);
    TOwned<TBitmap> bmp(MakeBitmap32(window.right - window.left, window.bottom - window.top));
    SendMessageW(box->GetHandle(), WM_PRINT, reinterpret_cast<WPARAM>(bmp->GetCanvas()->GetHandle()),
                 PRF_NONCLIENT | PRF_CLIENT);
    TRect bar;
    handler->GetBarRect(SB_VERT, box->GetHandle(), bar);
    OffsetRect(&bar, -window.left, -window.top);
    const int x = (bar.left + bar.right) / 2;
    EXPECT_EQ(PixelAt(bmp.get(), x, bar.top + 2), RGB(0, 0, 0xC0));      // the up arrow
    EXPECT_EQ(PixelAt(bmp.get(), x, bar.bottom - 3), RGB(0, 0, 0xD0));   // the down arrow
    // The frame beside the bar stays the section's.
    EXPECT_EQ(PixelAt(bmp.get(), 0, (bar.top + bar.bottom) / 2), RGB(0x30, 0x20, 0x70));
}

namespace {

// Swaps this program's import of a user32 function while it lives: the
// library is linked into the program, so each of its calls goes through the
// program's import slot.
class TUser32ImportSwap {
public:
    TUser32ImportSwap(const char* Name, void* Replacement)
    {
        auto* base = reinterpret_cast<BYTE*>(GetModuleHandleW(nullptr));
        const auto* nt = reinterpret_cast<const IMAGE_NT_HEADERS*>(
            base + reinterpret_cast<const IMAGE_DOS_HEADER*>(base)->e_lfanew);
        const IMAGE_DATA_DIRECTORY& imports = nt->OptionalHeader.DataDirectory[IMAGE_DIRECTORY_ENTRY_IMPORT];
        for (auto* d = reinterpret_cast<IMAGE_IMPORT_DESCRIPTOR*>(base + imports.VirtualAddress); d->Name; ++d) {
            if (lstrcmpiA(reinterpret_cast<const char*>(base + d->Name), "user32.dll") != 0)
                continue;
            auto* names = reinterpret_cast<IMAGE_THUNK_DATA*>(base + d->OriginalFirstThunk);
            auto* slots = reinterpret_cast<IMAGE_THUNK_DATA*>(base + d->FirstThunk);
            for (; names->u1.AddressOfData; ++names, ++slots)
                if (!IMAGE_SNAP_BY_ORDINAL(names->u1.Ordinal) &&
                    strcmp(reinterpret_cast<const char*>(
                               reinterpret_cast<IMAGE_IMPORT_BY_NAME*>(base + names->u1.AddressOfData)->Name),
                           Name) == 0)
                    slot_ = &slots->u1.Function;
        }
        if (slot_) {
            original_ = *slot_;
            Write(reinterpret_cast<ULONG_PTR>(Replacement));
        }
    }
    ~TUser32ImportSwap()
    {
        if (slot_)
            Write(original_);
    }
    TUser32ImportSwap(const TUser32ImportSwap&) = delete;
    TUser32ImportSwap& operator=(const TUser32ImportSwap&) = delete;
    bool Swapped() const { return slot_ != nullptr; }
    template <class F>
    F Original() const
    {
        return reinterpret_cast<F>(original_);
    }

private:
    void Write(ULONG_PTR Value)
    {
        DWORD old = 0;
        VirtualProtect(slot_, sizeof *slot_, PAGE_READWRITE, &old);
        *slot_ = Value;
        VirtualProtect(slot_, sizeof *slot_, old, &old);
    }
    ULONG_PTR* slot_ = nullptr;
    ULONG_PTR original_ = 0;
};

// The screen's DC, asked for by the program.
int ScreenDCs = 0;
TUser32ImportSwap* GetDCSwap = nullptr;
TUser32ImportSwap* GetWindowDCSwap = nullptr;
HDC WINAPI CountingGetDC(HWND Wnd)
{
    ScreenDCs += Wnd == nullptr;
    return GetDCSwap->Original<decltype(&GetDC)>()(Wnd);
}
HDC WINAPI CountingGetWindowDC(HWND Wnd)
{
    ScreenDCs += Wnd == nullptr;
    return GetWindowDCSwap->Original<decltype(&GetWindowDC)>()(Wnd);
}

} // namespace

// Printing hands the handlers a DC: panel, static text and scroll box (its
// frame and its skinned bars) paint into it and take no screen DC beside.
TEST(PanelHandler, PrintingIntoAGivenDCTakesNoScreenDC)
{
    skinned_controls::TControlsScene scene("ScrollBoxes");
    auto* panel = New<TPanel>(scene.form.get());
    panel->SetParent(scene.form.get());
    panel->SetBounds(10, 10, 120, 60);
    panel->SetBevelOuter(bvNone);
    panel->SetBevelInner(bvNone);
    panel->SetBorderStyle(bsSingle);
    auto* text = New<TStaticText>(scene.form.get());
    text->SetParent(scene.form.get());
    text->SetBounds(10, 80, 120, 30);
    text->SetBevelKind(bkFlat);
    text->SetBevelOuter(bvLowered);
    text->SetBevelInner(bvNone);
    auto* box = New<TScrollBox>(scene.form.get());
    box->SetParent(scene.form.get());
    box->SetBounds(150, 10, 150, 100);
    auto* lower = New<TPanel>(scene.form.get());
    lower->SetParent(box);
    lower->SetBounds(10, 300, 40, 20);
    for (TWinControl* control : std::initializer_list<TWinControl*>{panel, text, box})
        control->HandleNeeded();
    testing_support::PumpMessages();
    THooked<TacPanelWnd> panelHandler(panel->GetHandle(), panel, scene.manager.get());
    THooked<TacStaticTextWnd> textHandler(text->GetHandle(), text, scene.manager.get());
    THooked<TacScrollBoxWnd> boxHandler(box->GetHandle(), box, scene.manager.get());
    SetWindowPos(box->GetHandle(), nullptr, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOZORDER | SWP_FRAMECHANGED);
    ASSERT_TRUE(GetWndScrollHandler(box->GetHandle())->sBarVert->fScrollVisible);
    // All three in the skin's one framed section, so each paints skinned.
    for (TacMainWnd* handler : {static_cast<TacMainWnd*>(panelHandler.Handler),
                                static_cast<TacMainWnd*>(textHandler.Handler), static_cast<TacMainWnd*>(boxHandler.Handler)})
        ASSERT_EQ(handler->SkinData->SkinIndex, scene.Section(L"PANEL_LOW")) << handler->ClassName();
    TUser32ImportSwap getDC("GetDC", reinterpret_cast<void*>(&CountingGetDC));
    TUser32ImportSwap getWindowDC("GetWindowDC", reinterpret_cast<void*>(&CountingGetWindowDC));
    GetDCSwap = &getDC;
    GetWindowDCSwap = &getWindowDC;
    ASSERT_TRUE(getDC.Swapped() && getWindowDC.Swapped());
    for (TWinControl* control : std::initializer_list<TWinControl*>{panel, text, box}) {
        ScreenDCs = 0;
        const TSize size = WindowSize(control->GetHandle());
        TOwned<TBitmap> bmp(MakeBitmap32(size.cx, size.cy));
        SendMessageW(control->GetHandle(), WM_PRINT, reinterpret_cast<WPARAM>(bmp->GetCanvas()->GetHandle()),
                     PRF_NONCLIENT | PRF_CLIENT);
        EXPECT_EQ(ScreenDCs, 0) << control->ClassName();
    }
    // The program's own calls are the ones counted.
    ScreenDCs = 0;
    ReleaseDC(nullptr, GetDC(nullptr));
    EXPECT_EQ(ScreenDCs, 1);
    GetDCSwap = GetWindowDCSwap = nullptr;
}

// ---------------------------------------------------------------------------
// A new text, a move of a see-through section and a text change make the
// picture of a panel-model control stale: the cache (marked here with a
// colour no skin paints) is built again, at once for a shown window's text
// and a move, at the next paint for the class library's text change. The
// scroll box shares these rows with the panel.
namespace {

constexpr COLORREF StaleMark = RGB(0x0B, 0xAD, 0x0C);

void MarkCacheStale(TsCommonData* Data)
{
    TBitmap* cache = Data->FCacheBmp;
    ASSERT_NE(cache, nullptr);
    PaintSolidRect(cache->GetCanvas()->GetHandle(), TRect(0, 0, cache->GetWidth(), cache->GetHeight()),
                   static_cast<TColor>(StaleMark));
    Data->BGChanged = false;
}

struct TStaleRow {
    const char* Name;
    const wchar_t* Section;
    int Change;   // 0 text sent, 1 moved by a pixel, 2 text changed in the class library
    bool Rebuilt; // the cache no longer holds the mark
    bool Marked;  // the background is left marked changed
};
const TStaleRow StaleRows[] = {
    {"new text", L"PANEL_LOW", 0, true, false},
    // The frame is painted again in the move; the move's end marks it again.
    {"moved, see-through", L"TRANSPARENT", 1, true, true},
    {"text changed", L"PANEL_LOW", 2, false, true},
};

template <class Handler, class Control>
void CheckStaleRows(TButtonsScene& Scene)
{
    for (const auto& row : StaleRows) {
        SCOPED_TRACE(row.Name);
        auto* control = New<Control>(Scene.form.get());
        control->SetParent(Scene.host);
        control->SetBounds(10, 10, W, H);
        control->HandleNeeded();
        {
            THooked<Handler> h(control->GetHandle(), control, Scene.manager.get(), row.Section);
            RedrawWindow(control->GetHandle(), nullptr, nullptr, RDW_INVALIDATE | RDW_ERASE | RDW_FRAME | RDW_UPDATENOW);
            testing_support::PumpMessages();
            MarkCacheStale(h->SkinData);
            if (row.Change == 0)
                SendMessageW(control->GetHandle(), WM_SETTEXT, 0, reinterpret_cast<LPARAM>(L"Renamed"));
            else if (row.Change == 1)
                SetWindowPos(control->GetHandle(), nullptr, 11, 10, 0, 0, SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
            else
                control->Perform(CM_TEXTCHANGED, 0, 0);
            EXPECT_EQ(h->SkinData->BGChanged, row.Marked);
            EXPECT_EQ(PixelAt(h->SkinData->FCacheBmp, W / 2, H / 2) != StaleMark, row.Rebuilt);
            testing_support::PumpMessages();
        }
        control->Free();
    }
}

} // namespace

TEST(PanelHandler, TextAndMovesMakeThePictureStale)
{
    TButtonsScene scene;
    {
        SCOPED_TRACE("panel");
        CheckStaleRows<TacPanelWnd, TPanel>(scene);
    }
    {
        SCOPED_TRACE("scroll box");
        CheckStaleRows<TacScrollBoxWnd, TScrollBox>(scene);
    }
}
