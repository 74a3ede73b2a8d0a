// The skinned form's frame steps that wait for a moment of their own: the
// close item after a style change, the frame of an updating form, the
// printed frame of a sizing form without caption and the form's own painting
// in a print, the border window while the region changes, and the adapter,
// menu and wheel calls of the form's messages. Skin "Borders".
#include "SkinnedControls.h"
#include "ProviderFrameFixture.h"
#include "ExtCtrls.h"
#include "ScopeExit.h"
#include "acCtrlAdapter.h"
#include "sBorderWindow.h"
#include "sSkinProvider.h"
#include "sSkinProviderFrame.h"
#include "sMenuHooks.h"
#include "sSystemMenu.h"
#include "sWindowHelpers.h"

using namespace skinned_controls;
using namespace provider_frame;

namespace {

// Client and window origin of a form: where its client area lies in a
// picture of the whole window.
POINT ClientInWindow(HWND Wnd)
{
    RECT wr{};
    GetWindowRect(Wnd, &wr);
    POINT origin{0, 0};
    ClientToScreen(Wnd, &origin);
    return POINT{origin.x - wr.left, origin.y - wr.top};
}

TOwned<TBitmap> PrintedWithPaint(HWND Wnd, COLORREF Ground)
{
    RECT r{};
    GetWindowRect(Wnd, &r);
    TOwned<TBitmap> bmp(MakeBitmap32(r.right - r.left, r.bottom - r.top));
    HDC dc = bmp->GetCanvas()->GetHandle();
    const TBrushHandle brush(CreateSolidBrush(Ground));
    RECT all{0, 0, r.right - r.left, r.bottom - r.top};
    FillRect(dc, &all, brush.Get());
    SendMessageW(Wnd, WM_PRINT, reinterpret_cast<WPARAM>(dc), PRF_NONCLIENT | PRF_CLIENT);
    return bmp;
}

// A control that scrolls what it holds: it takes the wheel its form leaves.
class TWheelBox : public TCustomControl, public TacWheelTarget {
public:
    using TCustomControl::TCustomControl;
    bool Forwarding = true;
    int Wheels = 0;
    int LastDelta = 0;
    bool GetWheelForwarding() const override { return Forwarding; }
    bool DoForwardedWheel(TShiftState, int WheelDelta, POINT) override
    {
        ++Wheels;
        LastDelta = WheelDelta;
        return true;
    }
};

// The menu line hook as the skinned menus would get it: the skin state asked for.
std::vector<bool> menuLineCalls;
void RecordMenuLine(TsSkinManager*, TMainMenu*, bool A)
{
    menuLineCalls.push_back(A);
}

} // namespace

// ---------------------------------------------------------------------------
// The system menu icon goes (the form is made again without it): at the next
// style change the skinned system menu hides its close item, and shows it
// again when the icon comes back.
TEST(ProviderFrameSteps, AStyleChangeBringsTheCloseItemInStepWithTheIcon)
{
    TFrameScene scene(false);
    TFramedForm f(scene.manager.get());
    auto* menu = dynamic_cast<TsSystemMenu*>(f.provider->SystemMenu);
    ASSERT_NE(menu, nullptr);
    menu->UpdateItems();
    ASSERT_NE(menu->ItemClose, nullptr);
    ASSERT_TRUE(menu->ItemClose->GetVisible());
    const struct {
        const char* Case;
        TBorderIcons Icons;
        bool Close;
    } rows[] = {{"icon gone", TBorderIcons{biMinimize, biMaximize}, false}, {"icon back", AllIcons, true}};
    for (const auto& row : rows) {
        SCOPED_TRACE(row.Case);
        f.form->SetBorderIcons(row.Icons);
        testing_support::PumpMessages();
        HWND wnd = f.Wnd();
        SetWindowLongW(wnd, GWL_STYLE, GetWindowLongW(wnd, GWL_STYLE) ^ WS_MAXIMIZEBOX);
        SetWindowLongW(wnd, GWL_STYLE, GetWindowLongW(wnd, GWL_STYLE) ^ WS_MAXIMIZEBOX);
        EXPECT_EQ(menu->ItemClose->GetVisible(), row.Close);
        EXPECT_EQ(menu->VisibleClose(), row.Close);
    }
}

// While the form's skin state is updating its frame is not painted: the
// skinned frame swallows the paint (the image stays to be made), the
// system's own frame still gets it.
TEST(ProviderFrameSteps, AnUpdatingFormPaintsItsFrameAfterTheUpdate)
{
    TFrameScene scene(false);
    TFramedForm f(scene.manager.get());
    TWatchedProc watched(f.provider);
    bool passed = false;
    watched.Seen = [&](TMessage& M) {
        if (M.Msg == WM_NCPAINT)
            passed = true;
    };
    TsCommonData* data = f.provider->FCommonData;
    const TScopeExit done([&] { data->FUpdating = false; });
    data->FUpdating = true;
    data->BGChanged = true;
    SendMessageW(f.Wnd(), WM_NCPAINT, 1, 0);
    EXPECT_FALSE(passed);
    EXPECT_TRUE(data->BGChanged) << "no image was made while updating";
    data->FUpdating = false;
    SendMessageW(f.Wnd(), WM_NCPAINT, 1, 0);
    EXPECT_FALSE(passed);
    EXPECT_FALSE(data->BGChanged) << "painted once the update is over";

    f.provider->ApplyDrawNonClientArea(false);
    data->FUpdating = true;
    SendMessageW(f.Wnd(), WM_NCPAINT, 1, 0);
    EXPECT_TRUE(passed) << "the system's frame is painted all the same";
}

// A print of a sizing form without caption shows its edges from the form
// image, and a form that paints itself has its painting in the print, on
// top of the skin's client colour.
TEST(ProviderFrameSteps, APrintHasTheEdgesOfASizingFrameAndTheFormsOwnPainting)
{
    TFrameScene scene(false);
    constexpr COLORREF ground = RGB(255, 0, 255);
    {
        TFramedForm f(scene.manager.get(), bsNone);
        HWND wnd = f.Wnd();
        SetWindowLongW(wnd, GWL_STYLE, GetWindowLongW(wnd, GWL_STYLE) | WS_THICKFRAME);
        SetWindowPos(wnd, nullptr, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOZORDER | SWP_FRAMECHANGED);
        testing_support::PumpMessages();
        const POINT client = ClientInWindow(wnd);
        ASSERT_GT(client.x, 0) << "a sizing border";
        f.provider->FCommonData->BGChanged = true;
        const TOwned<TBitmap> printed = PrintedWithPaint(wnd, ground);
        TBitmap* cache = f.provider->FCommonData->FCacheBmp;
        ASSERT_NE(cache, nullptr);
        const int h = f.form->GetHeight(), w = f.form->GetWidth();
        const POINT edges[] = {{0, h / 2}, {w - 1, h / 2}, {w / 2, 0}, {w / 2, h - 1}};
        for (const POINT& p : edges) {
            const COLORREF c = PixelAt(printed.get(), p.x, p.y);
            EXPECT_NE(c, ground) << p.x << "," << p.y;
            EXPECT_EQ(c, PixelAt(cache, p.x, p.y)) << p.x << "," << p.y;
        }
    }
    {
        // The image was made before the form paints itself: the print shows
        // the form's painting all the same.
        TFramedForm f(scene.manager.get());
        f.provider->FCommonData->BGChanged = true;
        f.provider->PaintAll();
        ASSERT_FALSE(f.provider->FCommonData->BGChanged);
        f.form->OnPaint = [&](TObject*) {
            TCanvas* canvas = f.form->GetCanvas();
            canvas->GetBrush()->SetColor(static_cast<TColor>(RGB(10, 200, 30)));
            canvas->FillRect(TRect(10, 10, 30, 30));
        };
        const TOwned<TBitmap> printed = PrintedWithPaint(f.Wnd(), ground);
        const POINT client = ClientInWindow(f.Wnd());
        EXPECT_EQ(PixelAt(printed.get(), client.x + 20, client.y + 20), RGB(10, 200, 30)) << "the form's painting";
        const COLORREF formColor = f.provider->FormActive ? RGB(0x30, 0x40, 0x70) : RGB(0x20, 0x30, 0x60);
        EXPECT_EQ(PixelAt(printed.get(), client.x + 60, client.y + 60), formColor) << "the skin's client colour";
        f.form->OnPaint = nullptr;
    }
}

// While the region is being changed a size change of the form comes with
// its border window: the hide picture flag is dropped and the border's hole
// takes the new size.
TEST(ProviderFrameSteps, ASizeWhileTheRegionChangesKeepsTheBorderWindowBehind)
{
    TFrameScene scene(true);
    TFramedForm f(scene.manager.get());
    ASSERT_NE(f.BorderWnd(), nullptr);
    TsSkinProvider* p = f.provider;
    p->LastClientRect = TRect(0, 0, f.form->GetClientWidth(), f.form->GetClientHeight());
    p->FFormState |= 0x200;
    p->RgnChanging = true;
    const TScopeExit done([&] { p->RgnChanging = false; });
    SetWindowPos(f.Wnd(), nullptr, 170, 170, 200, 120, SWP_NOACTIVATE | SWP_NOZORDER);
    p->RgnChanging = false;
    EXPECT_FALSE(p->GetFormState() & 0x200);
    EXPECT_FALSE(p->GetFormState() & 0x1);
    EXPECT_EQ(f.form->GetWidth(), 200);
    const TRegionHandle region(CreateRectRgn(0, 0, 0, 0));
    ASSERT_NE(GetWindowRgn(f.BorderWnd(), region.Get()), ERROR);
}

// Wherever the form's messages find the control adapter missing, a skinned
// provider makes it: activation, the repaint of the skin, showing.
TEST(ProviderFrameSteps, TheAdapterIsMadeWhereItIsMissing)
{
    TFrameScene scene(false);
    TFramedForm f(scene.manager.get());
    const struct {
        const char* Case;
        std::function<void()> Send;
    } rows[] = {
        {"activation", [&] { SendMessageW(f.Wnd(), WM_NCACTIVATE, TRUE, 0); }},
        {"repaint of the skin",
         [&] {
             SendOwnMessage(f.Wnd(), SkinCommandMessage, SkinCommandWParam(SKC_REPAINT_SKIN),
                          reinterpret_cast<LPARAM>(scene.manager.get()));
         }},
        {"showing",
         [&] {
             f.form->Hide();
             testing_support::PumpMessages();
             FreeAndNil(f.provider->Adapter);
             f.form->Show();
         }},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.Case);
        FreeAndNil(f.provider->Adapter);
        row.Send();
        testing_support::PumpMessages();
        EXPECT_NE(dynamic_cast<TacCtrlAdapter*>(f.provider->Adapter), nullptr);
    }
}

// A label put on the form after the adapter's walk takes the skin's font
// colour at the next custom-draw notification; the skin's removal gives it
// its own colour back.
TEST(ProviderFrameSteps, LabelsFollowTheNotificationsAndTheSkinsRemoval)
{
    TFrameScene scene(false);
    TsSkinManager* savedDefault = DefaultManager;
    DefaultManager = scene.manager.get();
    const TScopeExit back([&] { DefaultManager = savedDefault; });
    TFramedForm f(scene.manager.get());
    if (!f.provider->Adapter)
        f.provider->CreateAdapter();
    ASSERT_NE(f.provider->Adapter, nullptr);
    auto* label = New<TLabel>(f.form.get());
    label->SetParent(f.form.get());
    label->SetBounds(10, 10, 80, 16);
    label->GetFont()->SetColor(0x00ABCDEF);
    const TColor skinColour = scene.manager->GetGlobalFontColor();
    ASSERT_NE(skinColour, 0x00ABCDEF);
    EXPECT_EQ(label->GetFont()->GetColor(), 0x00ABCDEF) << "not walked yet";

    NMHDR other{nullptr, 0, static_cast<UINT>(NM_CLICK)};
    SendMessageW(f.Wnd(), WM_NOTIFY, 0, reinterpret_cast<LPARAM>(&other));
    EXPECT_EQ(label->GetFont()->GetColor(), 0x00ABCDEF) << "only custom draw";
    NMHDR custom{nullptr, 0, static_cast<UINT>(NM_CUSTOMDRAW)};
    SendMessageW(f.Wnd(), WM_NOTIFY, 0, reinterpret_cast<LPARAM>(&custom));
    EXPECT_EQ(label->GetFont()->GetColor(), skinColour);

    SendOwnMessage(f.Wnd(), SkinCommandMessage, SkinCommandWParam(SKC_SKIN_REMOVED),
                 reinterpret_cast<LPARAM>(scene.manager.get()));
    EXPECT_EQ(label->GetFont()->GetColor(), 0x00ABCDEF) << "its own colour back";
    EXPECT_TRUE(f.provider->SavedLabelColors.empty());
}

// The wheel the form does not use goes to the innermost wheel target under
// the cursor whose forwarding is on; with forwarding off, or over no
// target, it stays unused.
TEST(ProviderFrameSteps, AnUnusedWheelGoesToTheTargetUnderTheCursor)
{
    TFrameScene scene(false);
    TFramedForm f(scene.manager.get());
    auto* box = New<TWheelBox>(f.form.get());
    box->SetParent(f.form.get());
    box->SetBounds(20, 20, 120, 100);
    auto* inner = New<TWheelBox>(f.form.get());
    inner->SetParent(box);
    inner->SetBounds(10, 10, 50, 40);
    inner->Forwarding = false;
    auto* plain = New<TPanel>(f.form.get());
    plain->SetParent(inner);
    plain->SetBounds(5, 5, 20, 20);
    plain->HandleNeeded();
    testing_support::PumpMessages();

    auto wheelAt = [&](TWinControl* Over, int Delta) {
        POINT p{5, 5};
        ClientToScreen(Over->GetHandle(), &p);
        return SendMessageW(Over->GetHandle(), WM_MOUSEWHEEL, MAKEWPARAM(0, Delta), MAKELPARAM(p.x, p.y));
    };
    EXPECT_NE(wheelAt(plain, 120), 0);
    EXPECT_EQ(box->Wheels, 1) << "the inner target does not forward: the outer one takes it";
    EXPECT_EQ(box->LastDelta, 120);
    EXPECT_EQ(inner->Wheels, 0);

    inner->Forwarding = true;
    EXPECT_NE(wheelAt(plain, -120), 0);
    EXPECT_EQ(inner->Wheels, 1) << "the innermost";
    EXPECT_EQ(inner->LastDelta, -120);
    EXPECT_EQ(box->Wheels, 1);

    inner->Forwarding = box->Forwarding = false;
    wheelAt(plain, 120);
    EXPECT_EQ(inner->Wheels + box->Wheels, 2) << "nothing forwarded";

    // Over the form itself, no target lies under the cursor.
    box->Forwarding = true;
    POINT p{250, 150};
    ClientToScreen(f.Wnd(), &p);
    EXPECT_EQ(SendMessageW(f.Wnd(), CM_MOUSEWHEEL, MAKEWPARAM(0, 120), MAKELPARAM(p.x, p.y)), 0);
    EXPECT_EQ(box->Wheels, 1);
}

// The form's menus go to the skinned menus when it is activated, and back
// to the system's when the skin is removed.
TEST(ProviderFrameSteps, ActivationAndRemovalHandTheMenusOver)
{
    TFrameScene scene(false);
    TsSkinManager* savedDefault = DefaultManager;
    DefaultManager = scene.manager.get();
    const TacMenuHooks savedHooks = MenuHooks;
    MenuHooks.InitMenuLine = &RecordMenuLine;
    const TScopeExit back([&] {
        MenuHooks = savedHooks;
        DefaultManager = savedDefault;
        menuLineCalls.clear();
    });
    TFramedForm f(scene.manager.get());
    auto* menu = New<TMainMenu>(f.form.get());
    auto* item = New<TMenuItem>(menu);
    item->SetCaption(L"File");
    menu->GetItems()->Add(item);
    f.form->SetMenu(menu);
    testing_support::PumpMessages();

    menuLineCalls.clear();
    SendMessageW(f.Wnd(), WM_ACTIVATE, WA_INACTIVE, 0);
    EXPECT_TRUE(menuLineCalls.empty()) << "only on activation";
    SendMessageW(f.Wnd(), WM_ACTIVATE, WA_ACTIVE, 0);
    ASSERT_FALSE(menuLineCalls.empty());
    EXPECT_TRUE(menuLineCalls.back()) << "skinned";

    menuLineCalls.clear();
    SendOwnMessage(f.Wnd(), SkinCommandMessage, SkinCommandWParam(SKC_SKIN_REMOVED),
                 reinterpret_cast<LPARAM>(scene.manager.get()));
    ASSERT_FALSE(menuLineCalls.empty());
    EXPECT_FALSE(menuLineCalls.back()) << "the system's own again";
}
