// The MDI client handler on a real "MDICLIENT" window inside a form with a
// real skin provider ("MDIClients" test skin): the provider's picture under
// the client, a thumb drag that moves the children only at its release (8
// pixels per unit), tiling that marks the provider's picture changed and
// repaints the client, and with the extended border window the picture
// under the client taken from the client's place in the window's image;
// the client's frame from the same picture.
#include "SkinnedControls.h"
#include "ProviderFrameFixture.h"
#include "TacMDIWnd.h"
#include "MDIForms.h"
#include "sMDIForm.h"
#include "acProviderServices.h"
#include "sGraphUtils.h"
#include "OwnMessages.h"

using namespace skinned_controls;

namespace {

struct TMDIScene {
    TControlsScene scene;
    TOwned<TForm> Form;
    TOwned<TsSkinProvider> Provider;
    HWND Client = nullptr;
    HWND Child = nullptr;
    TacMDIWnd* Handler = nullptr;

    explicit TMDIScene(const char* SkinName = "MDIClients") : scene(SkinName)
    {
        Form.reset(New<TForm>(nullptr));
        Form->SetBounds(150, 150, 300, 240);
        Provider.reset(New<TsSkinProvider>(Form.get()));
        Form->Show();
        CLIENTCREATESTRUCT ccs{nullptr, 0xFF00};
        Client = CreateWindowExW(WS_EX_CLIENTEDGE, L"MDICLIENT", nullptr,
                                 WS_CHILD | WS_VISIBLE | WS_CLIPCHILDREN | WS_VSCROLL, 10, 10, 240, 160,
                                 Form->GetHandle(), nullptr, GetModuleHandleW(nullptr), &ccs);
        Child = CreateWindowExW(0, L"STATIC", L"", WS_CHILD | WS_VISIBLE, 20, 100, 50, 30, Client, nullptr,
                                GetModuleHandleW(nullptr), nullptr);
        Handler = new TacMDIWnd();
        Handler->FForm = Form.get();
        Handler->SkinProvider = Provider.get();
        Handler->MDISkinData = Provider->FCommonData;
        // The section the MDI form support gives: the client itself is
        // painted from the form's state.
        TacSkinParams params;
        params.SkinSection = L"CHECKBOX";
        Handler->Create(Client, true, params, scene.manager.get(), nullptr);
        testing_support::PumpMessages();
    }
    ~TMDIScene()
    {
        TacMainWnd* handler = Handler;
        UnhookScrollWndHandler(Client, true, false, handler);
        DestroyWindow(Client);
    }
    int ChildTop() const
    {
        RECT r{};
        GetWindowRect(Child, &r);
        POINT p{r.left, r.top};
        ScreenToClient(Client, &p);
        return p.y;
    }
};

using provider_frame::SkinShownForm;
} // namespace

TEST(MDIClientHandler, TheProvidersPictureLiesUnderTheClient)
{
    TMDIScene s;
    ASSERT_TRUE(s.Handler->SkinData->Skinned());
    TOwned<TBitmap> bmp(MakeBitmap32(236, 156));
    RECT all{0, 0, 236, 156};
    TBrushHandle black(CreateSolidBrush(RGB(1, 2, 3)));
    FillRect(bmp->GetCanvas()->GetHandle(), &all, black.Get());
    EXPECT_EQ(SendMessageW(s.Client, WM_ERASEBKGND, reinterpret_cast<WPARAM>(bmp->GetCanvas()->GetHandle()), 0), 1);
    TBitmap* picture = s.Provider->FCommonData->FCacheBmp;
    ASSERT_NE(picture, nullptr);
    RECT client{}, form{};
    GetWindowRect(s.Client, &client);
    GetWindowRect(s.Form->GetHandle(), &form);
    // Inside the client edge, the form picture's pixels under it.
    for (POINT p : {POINT{5, 5}, POINT{100, 80}, POINT{200, 140}}) {
        const COLORREF expected =
            PixelAt(picture, client.left - form.left + 2 + p.x, client.top - form.top + 2 + p.y);
        EXPECT_EQ(PixelAt(bmp.get(), p.x, p.y), expected);
        // The form's section, in its normal or active state.
        const COLORREF shown = PixelAt(bmp.get(), p.x, p.y);
        EXPECT_TRUE(shown == RGB(0x20, 0x30, 0x60) || shown == RGB(0x30, 0x40, 0x70)) << std::hex << shown;
    }
}

// The client's scroll bar shows the form's picture where the client window
// lies in the form: the picture is a pattern whose every pixel tells its own
// place, and the bar's see-through track shows the place it read.
TEST(MDIClientHandler, TheBarsBackgroundIsTheFormsPictureAtTheClientsPlace)
{
    TMDIScene s("MDIClientsScrolls");
    // A vertical bar with a range; the frame is measured again at once,
    // before the client would recompute its bars from its children.
    SCROLLINFO si{sizeof(si), SIF_RANGE | SIF_PAGE | SIF_POS, 0, 100, 10, 0, 0};
    SetScrollInfo(s.Client, SB_VERT, &si, FALSE);
    SetWindowPos(s.Client, nullptr, 0, 0, 0, 0, SWP_NOSIZE | SWP_NOMOVE | SWP_NOZORDER | SWP_FRAMECHANGED);
    ASSERT_TRUE(s.Handler->sBarVert->fScrollVisible);
    // The client's erase paints the form's picture first.
    TOwned<TBitmap> erased(MakeBitmap32(10, 10));
    SendMessageW(s.Client, WM_ERASEBKGND, reinterpret_cast<WPARAM>(erased->GetCanvas()->GetHandle()), 0);
    TBitmap* picture = s.Provider->FCommonData->FCacheBmp;
    ASSERT_NE(picture, nullptr);
    ASSERT_FALSE(s.Provider->FCommonData->BGChanged);
    HDC pictureDC = picture->GetCanvas()->GetHandle();
    for (int y = 0; y < picture->GetHeight(); ++y)
        for (int x = 0; x < picture->GetWidth(); ++x)
            SetPixel(pictureDC, x, y, RGB(x & 0xFF, y & 0xFF, 0x40 | (x >> 8) | ((y >> 8) << 2)));
    auto placeOf = [](COLORREF c) {
        return TPoint(GetRValue(c) | ((GetBValue(c) & 3) << 8), GetGValue(c) | (((GetBValue(c) >> 2) & 3) << 8));
    };

    RECT client{}, form{};
    GetWindowRect(s.Client, &client);
    GetWindowRect(s.Form->GetHandle(), &form);
    TRect bar;
    s.Handler->GetVertBarRect(s.Client, bar);
    TOwned<TBitmap> painted(MakeBitmap32(client.right - client.left, client.bottom - client.top));
    s.Handler->PaintScrollBars(s.Client, -1, painted->GetCanvas()->GetHandle());
    // In the track's lower part, below the thumb: the form's picture right
    // under that point of the bar, the client window lying where it lies in
    // the form.
    const TPoint inWindow(bar.left - client.left + bar.Width() / 2, bar.top - client.top + bar.Height() * 3 / 4);
    const TPoint expected(client.left - form.left + inWindow.x, client.top - form.top + inWindow.y);
    EXPECT_EQ(placeOf(PixelAt(painted.get(), inWindow.x, inWindow.y)), expected);
}

TEST(MDIClientHandler, AThumbDragScrollsOnlyAtItsReleaseByEightPixelsAUnit)
{
    TMDIScene s;
    SCROLLINFO si{sizeof(si), SIF_RANGE | SIF_PAGE | SIF_POS, 0, 40, 10, 0, 0};
    SetScrollInfo(s.Client, SB_VERT, &si, FALSE);
    const int top = s.ChildTop();
    // The bars send thumb positions in lParam: the client says so.
    EXPECT_EQ(SendOwnMessage(s.Client, SkinCommandMessage, SkinCommandWParam(SKC_REDRAW_OFF),
                           MAKELONG(SB_THUMBTRACK, WM_VSCROLL)),
              1);
    EXPECT_EQ(SendOwnMessage(s.Client, SkinCommandMessage, SkinCommandWParam(SKC_REDRAW_OFF),
                           MAKELONG(SB_LINEDOWN, WM_VSCROLL)),
              0);
    SendMessageW(s.Client, WM_VSCROLL, SB_THUMBTRACK, 2);
    SendMessageW(s.Client, WM_VSCROLL, SB_THUMBTRACK, 3);
    EXPECT_EQ(s.ChildTop(), top);
    SendMessageW(s.Client, WM_VSCROLL, SB_THUMBPOSITION, 3);
    EXPECT_EQ(s.ChildTop(), top - 3 * 8);
    si.fMask = SIF_POS;
    GetScrollInfo(s.Client, SB_VERT, &si);
    EXPECT_EQ(si.nPos, 3);
    // Back up by one unit.
    SendMessageW(s.Client, WM_VSCROLL, SB_THUMBPOSITION, 2);
    EXPECT_EQ(s.ChildTop(), top - 2 * 8);
}

TEST(MDIClientHandler, TilingAndCascadingRepaintTheClientAndMarkThePicture)
{
    TMDIScene s;
    for (UINT msg : {static_cast<UINT>(WM_MDITILE), static_cast<UINT>(WM_MDICASCADE)}) {
        SCOPED_TRACE(msg);
        testing_support::PumpMessages();
        ValidateRect(s.Client, nullptr);
        s.Provider->FCommonData->BGChanged = false;
        s.Provider->FLinesCount = 3;
        EXPECT_EQ(SendMessageW(s.Client, msg, 0, 0), 0);
        EXPECT_TRUE(s.Provider->FCommonData->BGChanged);
        EXPECT_EQ(s.Provider->FLinesCount, -1);
        RECT update{};
        EXPECT_TRUE(GetUpdateRect(s.Client, &update, FALSE));
    }
}

TEST(MDIClientHandler, PrintingGivesTheFormsPictureFromTheWindowsCorner)
{
    TMDIScene s;
    RECT client{}, form{};
    GetWindowRect(s.Client, &client);
    GetWindowRect(s.Form->GetHandle(), &form);
    // The form's picture made, then marked where the client's corner lies.
    TOwned<TBitmap> erased(MakeBitmap32(10, 10));
    SendMessageW(s.Client, WM_ERASEBKGND, reinterpret_cast<WPARAM>(erased->GetCanvas()->GetHandle()), 0);
    TBitmap* picture = s.Provider->FCommonData->FCacheBmp;
    ASSERT_NE(picture, nullptr);
    ASSERT_FALSE(s.Provider->FCommonData->BGChanged);
    const int x = client.left - form.left, y = client.top - form.top;
    SetPixel(picture->GetCanvas()->GetHandle(), x + 1, y + 1, RGB(1, 2, 3));
    TOwned<TBitmap> bmp(MakeBitmap32(client.right - client.left, client.bottom - client.top));
    SendMessageW(s.Client, WM_PRINT, reinterpret_cast<WPARAM>(bmp->GetCanvas()->GetHandle()),
                 PRF_NONCLIENT | PRF_CLIENT);
    // Printed from the window's corner: no client-edge offset.
    EXPECT_EQ(PixelAt(bmp.get(), 1, 1), RGB(1, 2, 3));
    EXPECT_EQ(PixelAt(bmp.get(), 100, 80), PixelAt(picture, x + 100, y + 80));
}

TEST(MDIClientHandler, ASkinnedMDIParentsClientGetsThisKind)
{
    TControlsScene scene{"MDIClients"};
    TOwned<TMDIParentForm> parent(New<TMDIParentForm>(nullptr));
    parent->SetBounds(80, 80, 400, 300);
    parent->Show();
    testing_support::PumpMessages();
    auto* provider = SkinShownForm(parent.get(), scene.manager.get());
    auto* support = dynamic_cast<TsMDIForm*>(provider->MDIForm);
    ASSERT_NE(support, nullptr);
    support->ConnectToClient();
    ASSERT_NE(support->ListSW, nullptr);
    EXPECT_EQ(support->ListSW->ClassName(), L"TacMDIWnd");
    EXPECT_TRUE(HasSkinHandler(parent->ClientHandle()));
}

// An MDI parent's picture shows the skin's MDI area where the MDI client
// lies, inside a top-aligned panel and the menu line, and the form's own
// section around it.
TEST(MDIClientHandler, TheParentsPictureShowsTheMDIAreaWhereTheClientLies)
{
    TControlsScene scene{"MDIClients"};
    TOwned<TMDIParentForm> parent(New<TMDIParentForm>(nullptr));
    parent->SetBounds(80, 80, 400, 300);
    auto* menu = New<TMainMenu>(parent.get());
    auto* item = New<TMenuItem>(parent.get());
    item->SetCaption(L"File");
    menu->GetItems()->Add(item);
    parent->SetMenu(menu);
    auto* panel = New<TPanel>(parent.get());
    panel->SetParent(parent.get());
    panel->SetHeight(30);
    panel->SetAlign(alTop);
    parent->Show();
    testing_support::PumpMessages();
    auto* provider = SkinShownForm(parent.get(), scene.manager.get());
    ASSERT_NE(provider->MDIForm, nullptr);
    provider->FCommonData->BGChanged = true;
    provider->RenderFormImage();
    TBitmap* picture = provider->FCommonData->FCacheBmp;
    ASSERT_NE(picture, nullptr);
    // The system's MDI client here lies under the menu line, across the
    // panel: the area starts the panel's height below the client's top.
    RECT client{}, form{};
    GetWindowRect(parent->ClientHandle(), &client);
    GetWindowRect(parent->GetHandle(), &form);
    const RECT c{client.left - form.left, client.top - form.top + 30, client.right - form.left,
                 client.bottom - form.top};
    const COLORREF area = RGB(0x70, 0xA0, 0x50);
    for (POINT p : {POINT{c.left, c.top}, POINT{(c.left + c.right) / 2, (c.top + c.bottom) / 2},
                    POINT{c.right - 1, c.bottom - 1}})
        EXPECT_EQ(PixelAt(picture, p.x, p.y), area) << p.x << "," << p.y;
    // The panel above it and the border beside and below it keep the form's section.
    for (POINT p : {POINT{(c.left + c.right) / 2, c.top - 1}, POINT{c.left - 1, (c.top + c.bottom) / 2},
                    POINT{c.right, (c.top + c.bottom) / 2}, POINT{(c.left + c.right) / 2, c.bottom}}) {
        const COLORREF shown = PixelAt(picture, p.x, p.y);
        EXPECT_TRUE(shown == RGB(0x20, 0x30, 0x60) || shown == RGB(0x30, 0x40, 0x70)) << std::hex << shown << std::dec
                                                                                       << " at " << p.x << "," << p.y;
    }
}

// With the extended border window the form's picture is the border window's
// image: the client's background comes from where the client lies in it,
// past the shadow, the wider border and the higher title.
TEST(MDIClientHandler, WithABorderWindowThePictureUnderTheClientIsTakenFromItsPlace)
{
    provider_frame::TFrameScene scene(true, "Borders");
    provider_frame::TFramedForm f(scene.manager.get());
    testing_support::PumpMessages();
    ASSERT_NE(f.BorderWnd(), nullptr);
    CLIENTCREATESTRUCT ccs{nullptr, 0xFF00};
    const HWND client = CreateWindowExW(WS_EX_CLIENTEDGE, L"MDICLIENT", nullptr,
                                        WS_CHILD | WS_VISIBLE | WS_CLIPCHILDREN, 10, 10, 200, 120, f.Wnd(),
                                        nullptr, GetModuleHandleW(nullptr), &ccs);
    auto* handler = new TacMDIWnd();
    handler->FForm = f.form.get();
    handler->SkinProvider = f.provider;
    handler->MDISkinData = f.provider->FCommonData;
    TacSkinParams params;
    params.SkinSection = L"FORM";
    handler->Create(client, true, params, scene.manager.get(), nullptr);
    testing_support::PumpMessages();
    TOwned<TBitmap> first(MakeBitmap32(10, 10));
    SendMessageW(client, WM_ERASEBKGND, reinterpret_cast<WPARAM>(first->GetCanvas()->GetHandle()), 0);
    TBitmap* picture = f.provider->FCommonData->FCacheBmp;
    ASSERT_NE(picture, nullptr);
    ASSERT_FALSE(f.provider->FCommonData->BGChanged);
    // The marker where the client's inner corner lies in the border window's image.
    const RECT border = f.BorderRect();
    RECT c{};
    GetWindowRect(client, &c);
    ASSERT_EQ(picture->GetWidth(), border.right - border.left);
    SetPixel(picture->GetCanvas()->GetHandle(), c.left - border.left + 2 + 1, c.top - border.top + 2 + 1,
             RGB(1, 2, 3));
    TOwned<TBitmap> erased(MakeBitmap32(c.right - c.left, c.bottom - c.top));
    SendMessageW(client, WM_ERASEBKGND, reinterpret_cast<WPARAM>(erased->GetCanvas()->GetHandle()), 0);
    EXPECT_EQ(PixelAt(erased.get(), 1, 1), RGB(1, 2, 3));
    TacMainWnd* h = handler;
    UnhookScrollWndHandler(client, true, false, h);
    DestroyWindow(client);
}

// The client's frame is the form's picture where the frame lies.
TEST(MDIClientHandler, TheFrameIsPaintedFromTheFormsPicture)
{
    TMDIScene s;
    TOwned<TBitmap> first(MakeBitmap32(10, 10));
    SendMessageW(s.Client, WM_ERASEBKGND, reinterpret_cast<WPARAM>(first->GetCanvas()->GetHandle()), 0);
    TBitmap* picture = s.Provider->FCommonData->FCacheBmp;
    ASSERT_NE(picture, nullptr);
    ASSERT_FALSE(s.Provider->FCommonData->BGChanged);
    RECT client{}, form{};
    GetWindowRect(s.Client, &client);
    GetWindowRect(s.Form->GetHandle(), &form);
    const int x = client.left - form.left, y = client.top - form.top;
    const int h = client.bottom - client.top;
    // A marker on the left strip of the frame.
    SetPixel(picture->GetCanvas()->GetHandle(), x + 1, y + h / 2, RGB(1, 2, 3));
    SendMessageW(s.Client, WM_NCPAINT, 1, 0);
    const TWindowDC dc(s.Client, true);
    EXPECT_EQ(GetPixel(dc.Get(), 1, h / 2), RGB(1, 2, 3));
}
