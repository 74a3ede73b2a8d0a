// The skinned form as it shows and hides: the border window that keeps the
// form's picture while a hide is animated, the picture of the form with its
// windowed children, the font names and the corners a show takes care of, an
// MDI child shown as it is, the children an MDI parent skins when it shows,
// and the commands that rescale or change the title bar. Skins "Borders",
// "BordersCorners" and "Caption".
#include "SkinnedControls.h"
#include "ProviderFrameFixture.h"
#include "SkinnedForms.h"
#include "ExtCtrls.h"
#include "MDIForms.h"
#include "Menus.h"
#include "ScopeExit.h"
#include "acTitleBar.h"
#include "sBorderWindow.h"
#include "sMDISupport.h"
#include "sSkinProvider.h"
#include "sWindowHelpers.h"
#include "OwnMessages.h"
#include <vector>

using namespace skinned_controls;
using namespace provider_frame;

namespace {

const TColor PanelColor = 0x0000C0FF;   // BGR: an orange no skin colour comes near

TPanel* AddPanel(TWinControl* Parent, int X, int Y, int W, int H)
{
    auto* panel = New<TPanel>(Parent);
    panel->SetParent(Parent);
    panel->SetBevelOuter(bvNone);
    panel->SetCaption(L"");
    panel->SetParentBackground(false);
    panel->SetColor(PanelColor);
    panel->SetBounds(X, Y, W, H);
    panel->HandleNeeded();
    return panel;
}

COLORREF BitmapRGB(TBitmap* Bmp, int X, int Y)
{
    return GetPixel(Bmp->GetCanvas()->GetHandle(), X, Y);
}

bool Near(COLORREF A, COLORREF B, int Tolerance = 3)
{
    return std::abs(GetRValue(A) - GetRValue(B)) <= Tolerance && std::abs(GetGValue(A) - GetGValue(B)) <= Tolerance &&
           std::abs(GetBValue(A) - GetBValue(B)) <= Tolerance;
}

// A screen pixel read as a DWORD holds red in its third byte; COLORREF in its first.
COLORREF FromScreen(DWORD Pixel)
{
    return RGB((Pixel >> 16) & 0xFF, (Pixel >> 8) & 0xFF, Pixel & 0xFF);
}

void SetHideEffect(TsSkinManager* Manager, bool Active, int Time)
{
    Manager->AnimEffects()->FormHide->Active = Active;
    Manager->AnimEffects()->FormHide->Time = Time;
    Manager->Effects()->AllowAnimation = true;
}

} // namespace

// ---------------------------------------------------------------------------
// A hide with the hide effect keeps the border window: once the form's window
// is gone its picture still shows there, fresh from the form (the child panel
// in it) with the background counted unchanged. Without the effect, or with
// one too short to show, the border window goes with the form.
TEST(ProviderShowing, AnAnimatedHideKeepsTheFormsPictureOnTheBorderWindow)
{
    const struct {
        const char* Name;
        bool Active;
        int Time;
        bool Kept;
    } rows[] = {
        {"effect on", true, 120, true},
        {"effect off", false, 120, false},
        {"shorter than a step", true, 10, false},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.Name);
        TFrameScene scene(true);
        TFramedForm f(scene.manager.get());
        TPanel* panel = AddPanel(f.form.get(), 20, 20, 60, 40);
        testing_support::PumpMessages();
        ASSERT_TRUE(f.BorderShown());
        SetHideEffect(scene.manager.get(), row.Active, row.Time);
        TsSkinProvider* p = f.provider;

        bool seen = false, borderShown = false, fresh = false, unchanged = false;
        COLORREF titleOnScreen = CLR_INVALID, titleInImage = CLR_INVALID;
        TWatchedProc watch(p);
        watch.Seen = [&](TMessage& M) {
            const auto* pos = reinterpret_cast<const WINDOWPOS*>(M.LParam);
            if (seen || M.Msg != WM_WINDOWPOSCHANGED || !pos || !(pos->flags & SWP_HIDEWINDOW))
                return;
            // The form's window is hidden now.
            seen = true;
            borderShown = f.BorderShown();
            unchanged = !p->FCommonData->BGChanged;
            TBitmap* cache = p->FCommonData->FCacheBmp;
            if (!cache || !borderShown)
                return;
            // The panel's place in the image: the client lies at the offsets.
            fresh = BitmapRGB(cache, p->OffsetX() + panel->GetLeft() + 30, p->OffsetY() + panel->GetTop() + 20) ==
                    ColorToRGB(PanelColor);
            // A point of the title: the border window's image on the screen.
            RECT br{};
            GetWindowRect(f.BorderWnd(), &br);
            auto* border = f.Border();
            const int x = border->OffsetX() + 60, y = border->OffsetY() + 10;
            titleInImage = BitmapRGB(cache, x, y);
            titleOnScreen = FromScreen(skinned_forms::ScreenPixel(br.left + x, br.top + y, false));
        };
        f.form->Hide();
        testing_support::PumpMessages();
        ASSERT_TRUE(seen) << "the form's window was hidden";
        EXPECT_EQ(borderShown, row.Kept);
        if (row.Kept) {
            EXPECT_TRUE(fresh) << "the fresh picture holds the child panel";
            EXPECT_TRUE(unchanged);
            EXPECT_TRUE(Near(titleOnScreen, titleInImage)) << std::hex << titleOnScreen << " on the screen, "
                                                            << titleInImage << " in the image";
        }
        EXPECT_FALSE(f.BorderShown()) << "nothing of the form stays on the screen after the hide";
        // The hide state lasts through the window's hide and no longer.
        f.form->Show();
        testing_support::PumpMessages();
        EXPECT_FALSE(p->GetFormState() & 0x200) << "showing again ends the hide state";
    }
}

// The picture of the form is the form with its windowed children painted
// into it, where they sit on the screen, with or without border window.
TEST(ProviderShowing, TheFormsPictureHoldsItsWindowedChildren)
{
    for (const bool extended : {false, true}) {
        SCOPED_TRACE(extended ? "border window" : "no border window");
        TFrameScene scene(extended);
        TFramedForm f(scene.manager.get());
        TPanel* panel = AddPanel(f.form.get(), 30, 40, 50, 30);
        testing_support::PumpMessages();
        TsSkinProvider* p = f.provider;
        ASSERT_NE(p->FCommonData->FCacheBmp, nullptr);
        ASSERT_EQ(p->BorderForm != nullptr, extended);
        const TOwned<TBitmap> image(p->CreateFormBitmap(false));
        ASSERT_NE(image.get(), nullptr);
        EXPECT_EQ(image->GetWidth(), p->FCommonData->FCacheBmp->GetWidth()) << "the cache kept (not freed)";
        // The client's place in the picture.
        const int cx = p->OffsetX(), cy = p->OffsetY();
        EXPECT_EQ(BitmapRGB(image.get(), cx + panel->GetLeft() + 25, cy + panel->GetTop() + 15),
                  ColorToRGB(PanelColor));
        // Beside the panel: the form's own client.
        EXPECT_EQ(BitmapRGB(image.get(), cx + 5, cy + 5), BitmapRGB(p->FCommonData->FCacheBmp, cx + 5, cy + 5));
        EXPECT_NE(BitmapRGB(image.get(), cx + 5, cy + 5), ColorToRGB(PanelColor));
        if (!extended)
            EXPECT_EQ(GetBitmap32Pixel(image.get(), cx + 5, cy + 5) >> 24, 255u) << "opaque without border window";
        TOwned<TBitmap> freed(p->CreateFormBitmap(true));
        EXPECT_EQ(p->FCommonData->FCacheBmp, nullptr) << "freed when asked";
        EXPECT_NE(freed.get(), nullptr);
    }
}

// ---------------------------------------------------------------------------
// A form still named after the old default font takes the new name as it
// shows, and its children are told (they follow with their own fonts).
TEST(ProviderShowing, AShowGivesTheFormTheNewFontNameAndTellsItsChildren)
{
    TFrameScene scene(false);
    TFramedForm f(scene.manager.get());
    auto* box = scene.Add<TSkinnedBox>(f.form.get(), L"FORM", 10, 10, 40, 30);
    TsSkinManager* m = scene.manager.get();
    const String oldName = f.form->GetFont()->GetName();
    const TScopeExit restore([m, saved = m->DefOldFontName, savedNew = m->DefNewFontName] {
        m->DefOldFontName = saved;
        m->DefNewFontName = savedNew;
    });
    f.form->Hide();
    testing_support::PumpMessages();
    m->DefOldFontName = oldName;
    m->DefNewFontName = L"Courier New";
    box->Commands.clear();
    f.form->Show();
    testing_support::PumpMessages();
    EXPECT_EQ(f.form->GetFont()->GetName(), L"Courier New");
    EXPECT_NE(std::find(box->Commands.begin(), box->Commands.end(), SKC_FONTS_CHANGED), box->Commands.end());

    // A font of the form's own choosing stays, and nobody is told.
    f.form->Hide();
    testing_support::PumpMessages();
    f.form->GetFont()->SetName(L"Arial");
    box->Commands.clear();
    f.form->Show();
    testing_support::PumpMessages();
    EXPECT_EQ(f.form->GetFont()->GetName(), L"Arial");
    EXPECT_EQ(std::find(box->Commands.begin(), box->Commands.end(), SKC_FONTS_CHANGED), box->Commands.end());
}

// Shown with the show effect, a form without border window whose skin keys
// its corners fades in through its region: the corners are cut while the
// form's own showing runs, and stay cut once it is shown.
TEST(ProviderShowing, AnAnimatedShowCutsTheCornersWithoutBorderWindow)
{
    TFrameScene scene(false, "BordersCorners");
    TFramedForm f(scene.manager.get());
    scene.manager->AnimEffects()->FormShow->Active = true;
    scene.manager->AnimEffects()->FormShow->Time = 24;
    scene.manager->Effects()->AllowAnimation = true;
    f.form->Hide();
    testing_support::PumpMessages();
    SetWindowRgn(f.Wnd(), nullptr, FALSE);
    auto cornerCut = [&] {
        const TRegionHandle region(CreateRectRgn(0, 0, 0, 0));
        if (GetWindowRgn(f.Wnd(), region.Get()) == ERROR)
            return false;
        RECT r{};
        GetWindowRect(f.Wnd(), &r);
        return !PtInRegion(region.Get(), 0, 0) && PtInRegion(region.Get(), (r.right - r.left) / 2, 0);
    };
    bool seen = false, cutWhileShowing = false, layered = false;
    TWatchedProc watch(f.provider);
    watch.Seen = [&](TMessage& M) {
        if (M.Msg != CM_SHOWINGCHANGED || seen)
            return;
        seen = true;
        cutWhileShowing = cornerCut();
        layered = GetWindowLongW(f.Wnd(), GWL_EXSTYLE) & WS_EX_LAYERED;
    };
    f.form->Show();
    testing_support::PumpMessages();
    ASSERT_TRUE(seen);
    EXPECT_TRUE(layered) << "the show was animated";
    EXPECT_TRUE(cutWhileShowing);
    EXPECT_TRUE(cornerCut());
    EXPECT_FALSE(GetWindowLongW(f.Wnd(), GWL_EXSTYLE) & WS_EX_LAYERED);
}

// ---------------------------------------------------------------------------
// The title bar's items follow a new scale; a changed bar takes its items'
// sections again.
TEST(ProviderShowing, TheTitleBarFollowsTheScaleAndItsChanges)
{
    skinned_forms::TCaptionScene scene;
    skinned_forms::TBarForm f(scene.manager.get());
    TacTitleBarItem* item = f.Add(bsButton, tbaLeft, 30, 18);
    f.Repaint();
    TsSkinProvider* p = f.provider;
    ASSERT_GT(p->FCommonData->ScalePercent, 0);
    const int scale = p->FCommonData->ScalePercent;
    skinned_controls::LibraryCommand(f.Wnd(), SKC_SET_SCALE, scale * 2);
    EXPECT_EQ(item->Width, 60);
    EXPECT_EQ(item->Height, 36);
    skinned_controls::LibraryCommand(f.Wnd(), SKC_SET_SCALE, scale);
    EXPECT_EQ(item->Width, 30) << "back from the scale it went to";

    ASSERT_NE(item->Data, nullptr);
    const int tab = scene.manager->GetSkinIndex(L"TB_TAB");
    ASSERT_GE(tab, 0);
    ASSERT_NE(item->Data->SkinIndex, tab);
    item->SkinSection = L"TB_TAB";
    SendOwnMessage(f.Wnd(), SkinCommandMessage, SkinCommandWParam(SKC_TITLE_CHANGED), 1);
    EXPECT_EQ(item->Data->SkinIndex, tab);
}

// A form whose frame is the system's but whose client the skin paints draws
// its menu bar again after each client painting.
TEST(ProviderShowing, ANativeFrameWithAMenuRepaintsItAfterTheClient)
{
    TFrameScene scene(false);
    TFramedForm f(scene.manager.get());
    auto* menu = New<TMainMenu>(f.form.get());
    TMenuItem* item = New<TMenuItem>(f.form.get());
    item->SetCaption(L"File");
    menu->GetItems()->Add(item);
    f.form->SetMenu(menu);
    f.provider->ApplyDrawNonClientArea(false);
    testing_support::PumpMessages();
    ASSERT_FALSE(f.provider->NonClientSkinned());
    ASSERT_NE(GetMenu(f.Wnd()), nullptr);
    std::vector<UINT> order;
    TWatchedProc watch(f.provider);
    watch.Seen = [&](TMessage& M) {
        if (M.Msg == WM_NCPAINT)
            order.push_back(M.Msg);
    };
    const TScopeExit stop([&] { watch.Seen = nullptr; });
    order.clear();
    InvalidateRect(f.Wnd(), nullptr, FALSE);
    SendMessageW(f.Wnd(), WM_PAINT, 0, 0);
    EXPECT_FALSE(order.empty()) << "the frame with its menu painted after the client";

    // Without a menu nothing more is painted.
    f.form->SetMenu(nullptr);
    testing_support::PumpMessages();
    order.clear();
    InvalidateRect(f.Wnd(), nullptr, FALSE);
    SendMessageW(f.Wnd(), WM_PAINT, 0, 0);
    EXPECT_TRUE(order.empty());
}

// ---------------------------------------------------------------------------
namespace {

std::vector<HWND> attachedWindows;
bool RecordAttach(HWND Wnd)
{
    attachedWindows.push_back(Wnd);
    return true;
}

TsSkinProvider* SkinWith(TCustomForm* Form, TsSkinManager* Manager)
{
    auto* p = New<TsSkinProvider>(Form);
    p->FCommonData->SetSkinManager(Manager);
    p->FCommonData->UpdateIndexes(true);
    p->PrepareForm();
    return p;
}

} // namespace

// An MDI child comes as it is: no layering and no fade of its own while it
// shows, whatever the show effect. Its MDI parent, shown again, gives every
// child without skin handling a provider through the dialog skinning's hook.
TEST(ProviderShowing, MDIChildrenShowUnanimatedAndTheParentSkinsTheRest)
{
    skinned_forms::TCaptionScene scene;
    scene.manager->AnimEffects()->FormShow->Active = true;
    scene.manager->AnimEffects()->FormShow->Time = 120;
    scene.manager->Effects()->AllowAnimation = true;
    TOwned<TMDIParentForm> parent(New<TMDIParentForm>(nullptr));
    parent->SetBounds(80, 80, 520, 380);
    parent->SetCaption(L"");
    parent->Show();
    testing_support::PumpMessages();
    SkinWith(parent.get(), scene.manager.get());
    testing_support::PumpMessages();

    auto* skinned = New<TMDIChildForm>(parent.get(), parent.get());
    skinned->SetBounds(10, 10, 200, 150);
    skinned->HandleNeeded();
    TsSkinProvider* childProvider = SkinWith(skinned, scene.manager.get());
    bool seen = false, layered = true, animating = true;
    TWatchedProc watch(childProvider);
    watch.Seen = [&](TMessage& M) {
        if (M.Msg != CM_SHOWINGCHANGED || seen)
            return;
        seen = true;
        layered = GetWindowLongW(skinned->GetHandle(), GWL_EXSTYLE) & WS_EX_LAYERED;
        animating = childProvider->FInAnimation;
    };
    skinned->Show();
    testing_support::PumpMessages();
    ASSERT_TRUE(seen);
    EXPECT_FALSE(layered);
    EXPECT_FALSE(animating);
    EXPECT_TRUE(IsWindowVisible(skinned->GetHandle()));
    watch.Seen = nullptr;

    auto* plain = New<TMDIChildForm>(parent.get(), parent.get());
    plain->SetBounds(40, 40, 200, 150);
    plain->Show();
    testing_support::PumpMessages();
    ASSERT_FALSE(HasSkinHandler(plain->GetHandle()));

    const TacAttachFormProviderProc saved = AttachFormProviderProc;
    const TScopeExit back([saved] { AttachFormProviderProc = saved; });
    AttachFormProviderProc = &RecordAttach;
    attachedWindows.clear();
    parent->Hide();
    testing_support::PumpMessages();
    EXPECT_TRUE(attachedWindows.empty()) << "nothing on a hide";
    parent->Show();
    testing_support::PumpMessages();
    // Each show asks again for a child the hook left as it was.
    ASSERT_FALSE(attachedWindows.empty());
    for (HWND wnd : attachedWindows)
        EXPECT_EQ(wnd, plain->GetHandle()) << "only the child without skin handling";
    AttachFormProviderProc = saved;
    parent.reset();
    testing_support::PumpMessages();
}

// In preview mode the application's main form is announced as the preview
// target as it shows (no editor runs here: only the target is kept); another
// form is not, and the target then shows without the show effect.
TEST(ProviderShowing, TheMainFormShownInPreviewModeBecomesThePreviewTarget)
{
    TFrameScene scene(false);
    TFramedForm f(scene.manager.get());
    TFramedForm other(scene.manager.get());
    scene.manager->AnimEffects()->FormShow->Active = true;
    scene.manager->AnimEffects()->FormShow->Time = 24;
    scene.manager->Effects()->AllowAnimation = true;
    TCustomForm* savedMain = Application->GetMainForm();
    const bool savedMode = PreviewMode;
    const HWND savedWnd = PreviewWnd;
    const TScopeExit restore([&] {
        Application->SetMainForm(savedMain);
        PreviewMode = savedMode;
        PreviewWnd = savedWnd;
    });
    Application->SetMainForm(f.form.get());
    f.form->Hide();
    other.form->Hide();
    testing_support::PumpMessages();
    PreviewMode = true;
    PreviewWnd = nullptr;
    other.form->Show();
    testing_support::PumpMessages();
    EXPECT_EQ(PreviewWnd, nullptr) << "not the main form";
    EXPECT_TRUE(PreviewMode);
    bool animating = true;
    TWatchedProc watch(f.provider);
    watch.Seen = [&](TMessage& M) {
        if (M.Msg == CM_SHOWINGCHANGED)
            animating = f.provider->FInAnimation;
    };
    f.form->Show();
    testing_support::PumpMessages();
    EXPECT_EQ(PreviewWnd, f.Wnd());
    EXPECT_FALSE(PreviewMode) << "announced once";
    EXPECT_FALSE(animating) << "the preview target is not animated";
}
