// The skinned form's frame and window-state messages beyond the border
// window's own tests: the caption cover while the system paints its caption,
// activation, style changes, the application's activation; the library commands that rename fonts, ask for a state's
// section, repaint the skin; the window re-created or floated, the close and
// the end of the session; and the border window's blur, its moving branch
// and its rounded shadow corners. Skins "Borders" and "BordersCorners".
#include "SkinnedControls.h"
#include "ProviderFrameFixture.h"
#include "OwnMessages.h"
#include "BlurBehindCheck.h"
#include "PreviewSender.h"
#include "PlatformProbe.h"
#include "ScopeExit.h"
#include "acTitleBar.h"
#include "sBorderWindow.h"
#include "sConst.h"
#include "sSkinProvider.h"
#include "sSkinProviderAnim.h"
#include "sWindowHelpers.h"
#include <algorithm>
#include <cstring>
#include <string>

using namespace skinned_controls;
using namespace provider_frame;

namespace {

bool CoverShown(TsSkinProvider* P)
{
    return P->CaptForm && P->CaptForm->HandleAllocated() && IsWindowVisible(P->CaptForm->GetHandle());
}

// Sent as the library sends.
LRESULT Command(HWND Wnd, int Code, LPARAM LParam = 0, Word Sub = 0)
{
    return LibraryCommand(Wnd, Code, LParam, Sub);
}

} // namespace

// ---------------------------------------------------------------------------
// Without a border window the system's own caption would flash while it
// takes a new text or activation: the cover lies over the frame exactly
// while the message passes on, and is gone afterwards, also when the form's
// procedure raises.
TEST(ProviderFrameMessages, TheCaptionCoverLiesOverTheFrameWhileTheSystemPaintsIt)
{
    TFrameScene scene(false);
    TFramedForm f(scene.manager.get());
    ASSERT_EQ(f.provider->BorderForm, nullptr);
    TWatchedProc watched(f.provider);
    bool coveredActivation = false, coveredText = false;
    watched.Seen = [&](TMessage& M) {
        if (M.Msg == WM_NCACTIVATE)
            coveredActivation = CoverShown(f.provider);
        if (M.Msg == WM_SETTEXT)
            coveredText = CoverShown(f.provider);
    };
    const struct {
        const char* Case;
        bool OnPaint;
        bool Expected;
    } rows[] = {{"plain form", false, true}, {"a form that paints itself", true, false}};
    for (const auto& row : rows) {
        SCOPED_TRACE(row.Case);
        if (row.OnPaint)
            f.form->OnPaint = [](TObject*) {};
        coveredActivation = coveredText = false;
        SendMessageW(f.Wnd(), WM_NCACTIVATE, FALSE, 0);
        EXPECT_EQ(coveredActivation, row.Expected);
        EXPECT_EQ(f.provider->CaptForm, nullptr);
        EXPECT_FALSE(f.provider->FormActive);
        SendMessageW(f.Wnd(), WM_SETTEXT, 0, reinterpret_cast<LPARAM>(L"A new title"));
        EXPECT_TRUE(coveredText) << "the text cover does not depend on OnPaint";
        EXPECT_EQ(f.provider->CaptForm, nullptr);
        EXPECT_EQ(f.provider->LockCount, 0) << "redraw is on again";
        f.form->OnPaint = nullptr;
    }

    // The form's procedure raises while the text is taken (the provider
    // keeps the exception inside the window procedure): no cover is left.
    bool raised = false;
    watched.Seen = [&](TMessage& M) {
        if (M.Msg == WM_SETTEXT) {
            raised = true;
            throw Exception(L"text refused");
        }
    };
    SendMessageW(f.Wnd(), WM_SETTEXT, 0, reinterpret_cast<LPARAM>(L"Refused"));
    testing_support::PumpMessages();
    EXPECT_TRUE(raised);
    EXPECT_EQ(f.provider->CaptForm, nullptr);
    EXPECT_EQ(f.provider->LockCount, 0);
}

// With a border window the frame is the border window's: activation
// repaints it in the other title colour and leaves no cover.
TEST(ProviderFrameMessages, ActivationRepaintsTheBorderWindowWithoutACover)
{
    TFrameScene scene(true);
    TFramedForm f(scene.manager.get());
    ASSERT_TRUE(f.BorderShown());
    TWatchedProc watched(f.provider);
    bool covered = true;
    watched.Seen = [&](TMessage& M) {
        if (M.Msg == WM_NCACTIVATE)
            covered = CoverShown(f.provider);
    };
    f.provider->FormActive = true;
    SendMessageW(f.Wnd(), WM_NCACTIVATE, FALSE, 0);
    EXPECT_FALSE(covered);
    EXPECT_FALSE(f.provider->FormActive);
    EXPECT_TRUE(f.BorderShown());
    EXPECT_FALSE(f.provider->FCommonData->BGChanged) << "the border window was repainted";
    EXPECT_FALSE(f.provider->GetFormState() & 0x200000);
}

// Activation of a form whose frame is not skinned ends its updating state.
TEST(ProviderFrameMessages, ActivationEndsTheUpdatingOfAnUnframedSkin)
{
    TFrameScene scene(false);
    TFramedForm f(scene.manager.get());
    f.provider->ApplyDrawNonClientArea(false);
    f.provider->FCommonData->FUpdating = true;
    SendMessageW(f.Wnd(), WM_ACTIVATE, WA_ACTIVE, 0);
    EXPECT_FALSE(f.provider->FCommonData->FUpdating);
    f.provider->FCommonData->FUpdating = true;
    SendMessageW(f.Wnd(), WM_ACTIVATE, WA_INACTIVE, 0);
    EXPECT_TRUE(f.provider->FCommonData->FUpdating) << "only on activation";
    f.provider->FCommonData->FUpdating = false;
}

// A new size without a border window cuts the skin's corners out of the
// region at once.
TEST(ProviderFrameMessages, ASizeWithoutBorderWindowAppliesTheRegionOfTheNewSize)
{
    TFrameScene scene(false, "BordersCorners");
    TFramedForm f(scene.manager.get());
    ASSERT_EQ(f.provider->BorderForm, nullptr);
    for (const SIZE size : {SIZE{360, 240}, SIZE{250, 180}}) {
        SetWindowPos(f.Wnd(), nullptr, 0, 0, size.cx, size.cy, SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
        const TRegionHandle region(CreateRectRgn(0, 0, 0, 0));
        ASSERT_NE(GetWindowRgn(f.Wnd(), region.Get()), ERROR) << size.cx;
        RECT box{};
        GetRgnBox(region.Get(), &box);
        EXPECT_EQ(box.right, size.cx);
        EXPECT_EQ(box.bottom, size.cy);
        EXPECT_FALSE(PtInRegion(region.Get(), 0, 0)) << "the keyed corner is cut out";
        EXPECT_TRUE(PtInRegion(region.Get(), size.cx / 2, size.cy / 2));
    }
}

// An extended-style change: a skinned frame without a border window loses
// the system menu style again; a border window follows a layered change.
TEST(ProviderFrameMessages, StyleChangesKeepTheSkinnedFrame)
{
    {
        TFrameScene scene(false);
        TFramedForm f(scene.manager.get());
        HWND wnd = f.Wnd();
        ASSERT_FALSE(GetWindowLongW(wnd, GWL_STYLE) & WS_SYSMENU);
        SetWindowLongW(wnd, GWL_STYLE, GetWindowLongW(wnd, GWL_STYLE) | WS_SYSMENU);
        EXPECT_TRUE(GetWindowLongW(wnd, GWL_STYLE) & WS_SYSMENU) << "a plain style change stands";
        SetWindowLongW(wnd, GWL_EXSTYLE, GetWindowLongW(wnd, GWL_EXSTYLE) | WS_EX_CONTROLPARENT);
        EXPECT_FALSE(GetWindowLongW(wnd, GWL_STYLE) & WS_SYSMENU);
    }
    {
        TFrameScene scene(true);
        TFramedForm f(scene.manager.get());
        HWND wnd = f.Wnd();
        ShowWindow(f.BorderWnd(), SW_HIDE);
        SetWindowLongW(wnd, GWL_EXSTYLE, GetWindowLongW(wnd, GWL_EXSTYLE) | WS_EX_LAYERED);
        SetLayeredWindowAttributes(wnd, 0, 255, LWA_ALPHA);
        EXPECT_TRUE(f.BorderShown()) << "placed again";
        SetWindowLongW(wnd, GWL_EXSTYLE, GetWindowLongW(wnd, GWL_EXSTYLE) & ~WS_EX_LAYERED);
    }
}

// The application's activation puts a border window that was moved away
// back at the form, unless the form is disabled-blended (bit 0x100000) or
// minimising, and only with the minimising effect on.
TEST(ProviderFrameMessages, TheApplicationsActivationPutsTheBorderBack)
{
    TFrameScene scene(true);
    TFramedForm f(scene.manager.get());
    auto placed = [&] {
        RECT form{}, border{};
        GetWindowRect(f.Wnd(), &form);
        GetWindowRect(f.BorderWnd(), &border);
        return form.left - border.left == f.Border()->OffsetX() && form.top - border.top == f.Border()->OffsetY();
    };
    ASSERT_TRUE(placed());
    const struct {
        bool Effect;
        Cardinal State;
        WPARAM Activating;
        bool Placed;
    } rows[] = {{true, 0, TRUE, true},
                {true, 0, FALSE, false},
                {true, 0x100000, TRUE, false},
                {true, 0x100, TRUE, false},
                {false, 0, TRUE, false}};
    for (const auto& row : rows) {
        SCOPED_TRACE(testing::Message() << row.Effect << " " << row.State << " " << row.Activating);
        scene.manager->AnimEffects()->Minimizing->Active = row.Effect;
        SetWindowPos(f.BorderWnd(), nullptr, 5, 5, 0, 0, SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
        f.provider->FFormState = row.State;
        SendMessageW(f.Wnd(), WM_ACTIVATEAPP, row.Activating, 0);
        f.provider->FFormState = 0;
        EXPECT_EQ(placed(), row.Placed);
    }
}

// ---------------------------------------------------------------------------
// The end of a move repaints the skinned system dialogs (a handler of the
// test's own over a bare window stands for one).
namespace {
int dialogRepaints = 0;
LRESULT CALLBACK RecordingDialogProc(HWND W, UINT Msg, WPARAM WParam, LPARAM LParam)
{
    if (Msg == SkinCommandMessage && HIWORD(WParam) == SKC_REPAINT)
        ++dialogRepaints;
    return DefWindowProcW(W, Msg, WParam, LParam);
}
struct TRecordingDialogWnd : TacDialogWnd {
    void CalcTransparentRects() override {}
    int CaptionHeight(bool) override { return 0; }
    int OffsetX() override { return 0; }
    int OffsetY() override { return 0; }
    TRect ShadowSize() override { return TRect(); }
    void PaintAll() override {}
    void UpdateRegion(bool) override {}
};
struct TRecordingProvider : TacProvider {
    void PrintHwndControls(HWND, HDC) override {}
};
} // namespace

TEST(ProviderFrameMessages, TheEndOfAMoveRepaintsTheSkinnedDialogs)
{
    WNDCLASSW wc{};
    wc.lpfnWndProc = RecordingDialogProc;
    wc.hInstance = GetModuleHandleW(nullptr);
    wc.lpszClassName = L"TavelinRecordingDialog";
    RegisterClassW(&wc);
    HWND dialog = CreateWindowExW(0, wc.lpszClassName, L"", WS_POPUP, 0, 0, 10, 10, nullptr, nullptr,
                                  wc.hInstance, nullptr);
    const TScopeExit dropDialog([&] { DestroyWindow(dialog); });
    TRecordingDialogWnd handler;
    handler.CtrlHandle = dialog;
    TRecordingProvider entry;
    entry.ListSW = &handler;
    DialogProviders.push_back(&entry);
    const TScopeExit dropEntry([&] {
        DialogProviders.erase(std::remove(DialogProviders.begin(), DialogProviders.end(), &entry),
                              DialogProviders.end());
        entry.ListSW = nullptr;
        handler.CtrlHandle = nullptr;
    });
    for (bool extended : {true, false}) {
        SCOPED_TRACE(extended);
        TFrameScene scene(extended);
        TFramedForm f(scene.manager.get());
        dialogRepaints = 0;
        SendMessageW(f.Wnd(), WM_EXITSIZEMOVE, 0, 0);
        EXPECT_EQ(dialogRepaints, extended ? 1 : 0) << "only with a border window";
    }
}

// ---------------------------------------------------------------------------
// Commands: fonts named after the old default take the new name; the
// section for a state; a skin repaint gives the class the skin's brush.
TEST(ProviderCommands, FontsChangedRenamesTheTitleFonts)
{
    TFrameScene scene(false);
    TFramedForm f(scene.manager.get());
    auto* bar = New<TsTitleBar>(f.form.get());
    TacTitleBarItem* renamed = bar->GetItems()->Add();
    renamed->Caption = L"Item";
    renamed->FontData->GetFont()->SetName(L"Old Face");
    TacTitleBarItem* kept = bar->GetItems()->Add();
    kept->FontData->GetFont()->SetName(L"Own Face");
    f.provider->FAddedTitle->Font->SetName(L"Old Face");
    scene.manager->DefOldFontName = L"Old Face";
    scene.manager->DefNewFontName = L"Tahoma";
    Command(f.Wnd(), SKC_FONTS_CHANGED, reinterpret_cast<LPARAM>(scene.manager.get()));
    EXPECT_EQ(renamed->FontData->GetFont()->GetName(), L"Tahoma");
    EXPECT_EQ(kept->FontData->GetFont()->GetName(), L"Own Face");
    EXPECT_EQ(f.provider->FAddedTitle->Font->GetName(), L"Tahoma");
}

TEST(ProviderCommands, StateSectionsAnswerForTheFormAndItsHeader)
{
    TFrameScene scene(false);
    TFramedForm f(scene.manager.get());
    const int form = f.provider->FCommonData->SkinIndex;
    ASSERT_GE(form, 0);
    const int states = scene.manager->gd[form].States;
    const struct {
        int State;
        int Top;
        int Header;   // additional height
        int Section;  // -2: the form's header section
    } rows[] = {{0, 5, 0, form}, {states - 1, 5, 0, form}, {states, 5, 0, -1}, {0, 5, 20, -2}, {0, 25, 20, form}};
    for (const auto& row : rows) {
        SCOPED_TRACE(row.State * 1000 + row.Top * 10 + row.Header);
        f.provider->FFormHeader->AdditionalHeight = row.Header;
        f.provider->FHeaderIndex = row.Header ? form : -1;
        TacStateSectionRequest request;
        request.State = row.State;
        request.SkinIndex = 12345;
        request.R = TRect(0, row.Top, 10, row.Top + 10);
        EXPECT_EQ(Command(f.Wnd(), SKC_QUERY_STATE_SECTION, reinterpret_cast<LPARAM>(&request)), 1);
        EXPECT_EQ(request.SkinIndex, row.Section == -2 ? f.provider->FHeaderIndex : row.Section);
    }
    f.provider->FFormHeader->AdditionalHeight = 0;
    f.provider->FHeaderIndex = -1;
    // Skins before 10.25 give no answer of their own.
    const double version = scene.manager->CommonSkinData.Version;
    scene.manager->CommonSkinData.Version = 10.0;
    TacStateSectionRequest old;
    old.SkinIndex = 7;
    EXPECT_EQ(Command(f.Wnd(), SKC_QUERY_STATE_SECTION, reinterpret_cast<LPARAM>(&old)), -1);
    EXPECT_EQ(old.SkinIndex, 7);
    scene.manager->CommonSkinData.Version = version;
}

TEST(ProviderCommands, RepaintAndFloatGiveTheFormTheSkinsLook)
{
    TFrameScene scene(false);
    TFramedForm f(scene.manager.get());
    SetClassLongPtrW(f.Wnd(), GCLP_HBRBACKGROUND, reinterpret_cast<LONG_PTR>(GetSysColorBrush(COLOR_BTNFACE)));
    Command(f.Wnd(), SKC_REPAINT_SKIN, reinterpret_cast<LPARAM>(scene.manager.get()));
    EXPECT_EQ(reinterpret_cast<HBRUSH>(GetClassLongPtrW(f.Wnd(), GCLP_HBRBACKGROUND)),
              scene.manager->Brushes[0].Get());
    // Floating: the form repaints its skin, and says so to its own code.
    TWatchedProc watched(f.provider);
    int updated = 0;
    watched.Seen = [&](TMessage& M) {
        if (M.Msg == SkinCommandMessage && HIWORD(M.WParam) == SKC_FORM_SKIN_UPDATED)
            ++updated;
    };
    f.form->Perform(CM_FLOAT, 0, 0);
    EXPECT_EQ(updated, 1);
}

// A skin loaded again frees the title items' fades: they ran on old images.
TEST(ProviderCommands, SkinLoadedFreesTheItemFades)
{
    TFrameScene scene(false);
    TFramedForm f(scene.manager.get());
    auto* bar = New<TsTitleBar>(f.form.get());
    TacTitleBarItem* item = bar->GetItems()->Add();
    item->Timer = New<TTimer>(nullptr);
    Command(f.Wnd(), SKC_SKIN_LOADED, reinterpret_cast<LPARAM>(scene.manager.get()));
    EXPECT_EQ(item->Timer, nullptr);
}

// ---------------------------------------------------------------------------
TEST(ProviderWindowLife, ARecreatedPreviewWindowIsAnnouncedAgain)
{
    TFrameScene scene(false);
    TFramedForm f(scene.manager.get());
    const HWND savedTarget = PreviewWnd;
    const bool savedMode = PreviewMode;
    const TScopeExit restore([&] {
        PreviewWnd = savedTarget;
        PreviewMode = savedMode;
    });
    const HWND before = f.Wnd();
    PreviewWnd = before;
    PreviewMode = false;
    f.form->Perform(CM_RECREATEWND, 0, 0);
    testing_support::PumpMessages();
    ASSERT_TRUE(f.form->HandleAllocated());
    EXPECT_NE(f.Wnd(), before);
    EXPECT_EQ(PreviewWnd, f.Wnd());
    // Another form's window is no preview target.
    PreviewWnd = reinterpret_cast<HWND>(0x1234);
    f.form->Perform(CM_RECREATEWND, 0, 0);
    EXPECT_EQ(PreviewWnd, reinterpret_cast<HWND>(0x1234));
}

TEST(ProviderWindowLife, TheEndOfTheSessionStopsAnimations)
{
    TFrameScene scene(false);
    TFramedForm f(scene.manager.get());
    const TScopeExit restore([] { SystemShuttingDown = false; });
    SystemShuttingDown = false;
    SendMessageW(f.Wnd(), WM_QUERYENDSESSION, 0, 0);
    EXPECT_TRUE(SystemShuttingDown);
    // An end that goes on keeps them stopped ...
    SendMessageW(f.Wnd(), WM_ENDSESSION, TRUE, 0);
    EXPECT_TRUE(SystemShuttingDown);
    // ... and one that was cancelled lets the session animate again.
    SendMessageW(f.Wnd(), WM_QUERYENDSESSION, 0, 0);
    ASSERT_TRUE(SystemShuttingDown);
    SendMessageW(f.Wnd(), WM_ENDSESSION, FALSE, 0);
    EXPECT_FALSE(SystemShuttingDown);
}

// A close that the form refuses leaves its border window showing a fresh
// picture of the form, with the hide state cleared again.
TEST(ProviderWindowLife, ACloseShowsTheFormsPictureOnTheBorderWindow)
{
    TFrameScene scene(true);
    TFramedForm f(scene.manager.get());
    scene.manager->AnimEffects()->FormHide->Active = true;
    f.form->OnClose = [](TObject*, TCloseAction& Action) { Action = caNone; };
    f.provider->FCommonData->BGChanged = true;
    SendMessageW(f.Wnd(), WM_CLOSE, 0, 0);
    testing_support::PumpMessages();
    EXPECT_TRUE(IsWindowVisible(f.Wnd()));
    EXPECT_TRUE(f.BorderShown());
    EXPECT_FALSE(f.provider->GetFormState() & 0x200);
    ASSERT_NE(f.provider->FCommonData->FCacheBmp, nullptr);
    EXPECT_FALSE(f.provider->FCommonData->BGChanged);
    f.form->OnClose = nullptr;
}

// ---------------------------------------------------------------------------
// Blur-behind: asked of the desktop window manager for the border window
// exactly when the manager, the skin and composition all allow it, with
// the region of the area inside the shadow.
TEST(BorderWindowBlur, BlurBehindFollowsTheManagerTheSkinAndComposition)
{
    TFrameScene scene(true);
    TFramedForm f(scene.manager.get());
    blur_behind::ExpectBlurFollowsTheManagerTheSkinAndComposition(
        scene.manager.get(), f.Border(), [&] { return f.provider->ShadowSize(); },
        [&] { return f.provider->FCommonData->FCacheBmp; });
}

// While the form moves with blending, minimises or hides, the border window
// keeps the client in its region, drops the band above the work area, and
// takes the live client picture into the image.
TEST(BorderWindowAnimations, AMovingFormsBorderWindowTakesTheLivePictureAndDropsTheBandAboveTheScreen)
{
    TFrameScene scene(true);
    TFramedForm f(scene.manager.get());
    TRect work;
    GetFormWorkArea(f.form.get(), work);
    f.form->SetBounds(160, work.top + 2, 300, 200);
    testing_support::PumpMessages();
    TWatchedProc watched(f.provider);
    int imageReady = 0;
    watched.Seen = [&](TMessage& M) {
        if (M.Msg == SkinCommandMessage && HIWORD(M.WParam) == SKC_FORM_IMAGE_READY)
            ++imageReady;
    };
    const int cx = f.provider->OffsetX() + 20, cy = f.provider->OffsetY() + 20;
    for (Cardinal bit : {0x80u, 0x100u, 0x200u}) {
        SCOPED_TRACE(bit);
        imageReady = 0;
        f.provider->FFormState = bit;
        f.Border()->UpdateExBordersPos(true, 255);
        f.provider->FFormState = 0;
        EXPECT_EQ(imageReady, bit == 0x200u ? 0 : 1) << "the live picture, sent to the form";
        EXPECT_TRUE(f.Border()->MovRgnChanged);
        if (bit == 0x80u) {
            EXPECT_FALSE(f.InBorderRegion(cx, 2)) << "above the work area";
            EXPECT_TRUE(f.InBorderRegion(cx, cy)) << "the client stays in the picture";
        }
    }
    // Back to normal: the client is a hole again.
    f.provider->FCommonData->BGChanged = true;
    f.Border()->UpdateExBordersPos(true, 255);
    EXPECT_FALSE(f.InBorderRegion(cx, cy));
}

// A hidden border window shown at alpha 0 takes the form's WS_VISIBLE away
// only for that moment.
TEST(BorderWindowAnimations, ShowingAtAlphaZeroLeavesTheFormVisible)
{
    TFrameScene scene(true);
    TFramedForm f(scene.manager.get());
    ShowWindow(f.BorderWnd(), SW_HIDE);
    f.Border()->UpdateExBordersPos(true, 0);
    EXPECT_TRUE(f.BorderShown());
    EXPECT_TRUE(GetWindowLongW(f.Wnd(), GWL_STYLE) & WS_VISIBLE);
    f.Border()->UpdateExBordersPos(true, 255);
}

// ---------------------------------------------------------------------------
// Rounded frame corners: where the title's border image is keyed, the
// image shows the shadow template instead of the title's background.
TEST(BorderWindowShadow, KeyedFrameCornersShowTheShadow)
{
    TFrameScene scene(true, "BordersCorners");
    TFramedForm f(scene.manager.get());
    ASSERT_NE(f.Border(), nullptr);
    f.provider->FormActive = true;
    f.provider->FCommonData->BGChanged = true;
    f.provider->PaintAll();
    TBitmap* cache = f.provider->FCommonData->FCacheBmp;
    TBitmap* shadow = scene.manager->ShdaTemplate();
    ASSERT_NE(shadow, nullptr);
    const TRect S = f.provider->ShadowSize();
    const int W = cache->GetWidth(), tw = shadow->GetWidth();
    auto pixel = [](TBitmap* B, int X, int Y) { return GetPixel(B->GetCanvas()->GetHandle(), X, Y); };
    // The keyed corner is 3 pixels square: its inner pixel, top-left and top-right.
    EXPECT_EQ(pixel(cache, S.left + 2, S.top + 2), pixel(shadow, S.left + 2, S.top + 2));
    EXPECT_EQ(pixel(cache, W - S.right - 3, S.top + 2), pixel(shadow, tw - S.right - 3, S.top + 2));
    // Next to it the title's own border stays.
    EXPECT_NE(pixel(cache, S.left + 4, S.top + 4), pixel(shadow, S.left + 4, S.top + 4));
}

// ---------------------------------------------------------------------------
// With composition the system commands hand minimise and restore to the
// library's animation, with the system's own switched off around them; the
// form and its border window end whole.
TEST(BorderWindowAnimations, MinimiseAndRestoreRunTheLibrarysAnimation)
{
    TFrameScene scene(true);
    TFramedForm f(scene.manager.get());
    ASSERT_NE(Application->GetMainForm(), f.form.get());
    const TPlatformProbe savedProbe = PlatformProbe();
    const TScopeExit restoreProbe([&] { PlatformProbe() = savedProbe; });
    PlatformProbe().CompositionEnabled = true;
    PlatformProbe().WindowsMajor = 10;
    ASSERT_TRUE(IsAeroEnabled());
    scene.manager->AnimEffects()->Minimizing->Active = true;
    scene.manager->Effects()->AllowAnimation = true;
    TWatchedProc watched(f.provider);
    Cardinal stateInMinimize = 0, stateInRestore = 0;
    bool imageSaved = false, borderHeld = false;
    watched.Seen = [&](TMessage& M) {
        if (M.Msg != WM_SYSCOMMAND)
            return;
        if ((M.WParam & 0xFFF0) == SC_MINIMIZE) {
            stateInMinimize = f.provider->GetFormState();
            auto* timer = dynamic_cast<TacMinTimer*>(f.provider->FormTimer);
            imageSaved = timer && timer->SavedImage;
            borderHeld = f.Border() && f.Border()->ExBorderShowing;
        }
        if ((M.WParam & 0xFFF0) == SC_RESTORE)
            stateInRestore = f.provider->GetFormState();
    };
    SendMessageW(f.Wnd(), WM_SYSCOMMAND, SC_MINIMIZE, 0);
    EXPECT_TRUE(IsIconic(f.Wnd()));
    EXPECT_NE(stateInMinimize & 0x100, 0u) << "the library minimises";
    EXPECT_TRUE(imageSaved);
    EXPECT_TRUE(borderHeld) << "the border window waits for the animation";
    for (int i = 0; i < 200 && (f.provider->GetFormState() & 0x100); ++i) {
        testing_support::PumpMessages();
        Sleep(5);
    }
    SendMessageW(f.Wnd(), WM_SYSCOMMAND, SC_RESTORE, 0);
    EXPECT_FALSE(IsIconic(f.Wnd()));
    EXPECT_NE(stateInRestore & 0x400, 0u) << "restoring";
    for (int i = 0; i < 200 && (f.provider->fAnimating || (f.provider->GetFormState() & 0x500)); ++i) {
        testing_support::PumpMessages();
        Sleep(5);
    }
    EXPECT_FALSE(f.provider->fAnimating);
    EXPECT_EQ(f.provider->GetFormState() & 0x500, 0u);
    EXPECT_FALSE(GetWindowLongW(f.Wnd(), GWL_EXSTYLE) & WS_EX_LAYERED) << "the form is opaque again";
    FreeAndNil(f.provider->FormTimer);
    PlatformProbe() = savedProbe;
    f.provider->FCommonData->BGChanged = true;
    f.Border()->ExBorderShowing = false;
    f.Border()->UpdateExBordersPos(true, 255);
    EXPECT_TRUE(f.BorderShown());
}

// ---------------------------------------------------------------------------
// Commands 51 and 52 switch the form's redraw off and on (a form repaints
// whole when it moves), through its own WM_SETREDRAW handling.
TEST(ProviderCommands, RedrawOffAndOnSwitchTheFormsRedraw)
{
    TFrameScene scene(false);
    TFramedForm f(scene.manager.get());
    f.provider->LockCount = 0;
    Command(f.Wnd(), SKC_REDRAW_OFF);
    EXPECT_EQ(f.provider->LockCount, 1);
    Command(f.Wnd(), SKC_REDRAW_ON);
    EXPECT_EQ(f.provider->LockCount, 0);
}

// ---------------------------------------------------------------------------
// The skin editor's preview block from another process.
namespace {

// Whether the library posted a command to the application (the preview's
// apply), taken then with no block to apply.
bool PreviewSkinPosted()
{
    const bool posted = OwnPostWaiting(Application->GetHandle(), SkinCommandMessage, SkinCommandMessage);
    SkinPreviewBuffer.clear();
    DeliverOwnPosts();
    return posted;
}

std::string Block(DWORD Size, DWORD Magic)
{
    std::string block(std::max<DWORD>(Size, sizeof(DWORD)), 0x5A);
    std::memcpy(block.data(), &Magic, sizeof(Magic));
    block.resize(Size);
    return block;
}

} // namespace

TEST(ProviderPreview, BlocksFromAnotherProcess)
{
    TFrameScene scene(false);
    TFramedForm f(scene.manager.get());
    const HWND savedTarget = PreviewWnd;
    const TScopeExit restore([&] {
        PreviewWnd = savedTarget;
        SkinPreviewBuffer.clear();
    });
    const struct {
        const char* Case;
        bool Target;
        DWORD Size;
        DWORD Magic;
        bool Taken;
    } rows[] = {
        {"whole", true, SkinPreviewBlockSize, SkinEditorMessage, true},
        {"short", true, 100, SkinEditorMessage, false},
        {"empty", true, 0, SkinEditorMessage, false},
        {"wrong magic", true, SkinPreviewBlockSize, 0xA401, false},
        {"not the preview target", false, SkinPreviewBlockSize, SkinEditorMessage, false},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.Case);
        PreviewWnd = row.Target ? f.Wnd() : nullptr;
        SkinPreviewBuffer.clear();
        PreviewSkinPosted();
        ASSERT_TRUE(SendFromAnotherProcess(f.Wnd(), 7, Block(row.Size, row.Magic), scene.dir.Path(), false));
        const auto taken = SkinPreviewBuffer;
        EXPECT_EQ(!taken.empty(), row.Taken);
        EXPECT_EQ(PreviewSkinPosted(), row.Taken);
        if (row.Taken) {
            ASSERT_EQ(taken.size(), SkinPreviewBlockSize);
            EXPECT_EQ(taken[SkinPreviewBlockSize - 1], 0x5A);
        }
    }
}

// ---------------------------------------------------------------------------
// With a border window the form's own non-client area keeps the menu band
// and the BorderWidth strips beside the client: they come from the image.
// Read through the form's window DC, the border window hidden.
TEST(ProviderFrameMessages, TheBorderWidthStripsComeFromTheImage)
{
    TFrameScene scene(true);
    TFramedForm f(scene.manager.get());
    f.form->SetBorderWidth(6);
    testing_support::PumpMessages();
    f.provider->FCommonData->BGChanged = true;
    f.Border()->UpdateExBordersPos(true, 255);
    // The border window would show the same pixels over the strips.
    ShowWindow(f.BorderWnd(), SW_HIDE);
    RECT wr{};
    GetWindowRect(f.Wnd(), &wr);
    POINT origin{0, 0};
    ClientToScreen(f.Wnd(), &origin);
    const int cl = origin.x - wr.left, ct = origin.y - wr.top;
    const int cw = f.form->GetClientWidth(), ch = f.form->GetClientHeight();
    TBitmap* cache = f.provider->FCommonData->FCacheBmp;
    const int ox = f.Border()->OffsetX(), oy = f.Border()->OffsetY();
    const TWindowDC dc(f.Wnd(), true);
    const POINT strips[] = {{cl - 3, ct + ch / 2}, {cl + cw + 2, ct + ch / 2}, {cl + cw / 2, ct + ch + 3}};
    // Something else in the strips first: the frame paint must replace it.
    {
        const TBrushHandle magenta(CreateSolidBrush(RGB(255, 0, 255)));
        for (const POINT& p : strips) {
            RECT r{p.x - 1, p.y - 1, p.x + 2, p.y + 2};
            FillRect(dc.Get(), &r, magenta.Get());
        }
    }
    RedrawWindow(f.Wnd(), nullptr, nullptr, RDW_FRAME | RDW_INVALIDATE | RDW_UPDATENOW);
    for (const POINT& p : strips) {
        SCOPED_TRACE(testing::Message() << p.x << "," << p.y);
        EXPECT_EQ(GetPixel(dc.Get(), p.x, p.y), GetPixel(cache->GetCanvas()->GetHandle(), p.x + ox, p.y + oy));
    }
}

// A new icon is taken with the form's redraw off, which comes back on also
// when the form's own code raises; a disabled form disables its border
// window too, so the frame takes no clicks.
TEST(ProviderFrameMessages, IconAndEnabledStateKeepTheBorderWindowInStep)
{
    TFrameScene scene(true);
    TFramedForm f(scene.manager.get());
    HICON icon = LoadIconW(nullptr, IDI_INFORMATION);
    TWatchedProc watched(f.provider);
    bool redrawOffInside = false, raise = false;
    watched.Seen = [&](TMessage& M) {
        if (M.Msg != WM_SETICON)
            return;
        redrawOffInside = f.provider->LockCount == 1;
        if (raise)
            throw Exception(L"icon refused");
    };
    for (bool raising : {false, true}) {
        SCOPED_TRACE(raising);
        raise = raising;
        f.provider->LockCount = 0;
        redrawOffInside = false;
        SendMessageW(f.Wnd(), WM_SETICON, ICON_SMALL, reinterpret_cast<LPARAM>(icon));
        EXPECT_TRUE(redrawOffInside);
        EXPECT_EQ(f.provider->LockCount, 0);
        EXPECT_TRUE(GetWindowLongW(f.Wnd(), GWL_STYLE) & WS_VISIBLE) << "redraw is on again";
        EXPECT_TRUE(f.BorderShown());
    }
    watched.Seen = nullptr;
    f.form->SetEnabled(false);
    EXPECT_FALSE(IsWindowEnabled(f.BorderWnd()));
    EXPECT_TRUE(f.BorderShown());
    f.form->SetEnabled(true);
    EXPECT_TRUE(IsWindowEnabled(f.BorderWnd()));
}
