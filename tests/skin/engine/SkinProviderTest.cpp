// The skin provider of a form: frame metrics of real windows against the
// system's, the window region cut from the test skin's corners, desktop
// composition through stand-ins of the DWM entry points, and the provider's
// creation, hook and removal.
#include "SkinnedControls.h"
#include "PlatformProbe.h"
#include "SkinFiles.h"
#include "sConst.h"
#include "sSkinProvider.h"
#include "sSkinProviderAnim.h"
#include "OwnMessages.h"
#include <atomic>
#include <thread>

using namespace skinned_controls;

namespace {

// A form that keeps its own region (answers 0xBC4D) and counts messages.
class TRegionForm : public TForm {
public:
    using TForm::TForm;
    bool KeepRegion = false;
    int Seen = 0;

protected:
    // The region question is answered before the base class sees it, so TForm cannot overwrite the
    // Result. Both the message and its WParam must match; the same message with another WParam
    // goes on to TForm like the rest. Seen is raised first and so counts the intercepted question
    // too.
    void WndProc(TMessage& Message) override
    {
        ++Seen;
        if (KeepRegion && Message.Msg == KeepRegionMessage && Message.WParam == KeepRegionCode) {
            Message.Result = KeepRegionCode;
            return;
        }
        TForm::WndProc(Message);
    }
};

// Style and bounds are set before HandleNeeded, so the window is made with them from the start.
// The form is left hidden; a test that needs it on screen calls Show. X moves a second form clear
// of the first: both are 240 wide, so 100 and 400 do not overlap.
TOwned<TRegionForm> MakeForm(TBorderStyle Style, int X = 100)
{
    TOwned<TRegionForm> form(New<TRegionForm>(nullptr));
    form->SetBorderStyle(Style);
    form->SetBounds(X, 100, 240, 180);
    form->HandleNeeded();
    return form;
}

// The provider's owner is Form, but the tests end its life earlier, either by Free or through a
// TOwned declared after the form's, which is destroyed before it. The manager is set before
// UpdateIndexes, so the update works with the scene's manager.
TsSkinProvider* Skin(TForm* Form, TsSkinManager* Manager)
{
    auto* provider = New<TsSkinProvider>(Form);
    provider->FCommonData->SetSkinManager(Manager);
    provider->FCommonData->UpdateIndexes(true);
    return provider;
}

// Sets the global WinVersion for one block. The member initialiser saves the old value before the
// constructor's body overwrites it, and the destructor puts it back even when a fatal assertion
// leaves the test early.
struct TWinVersionScope {
    int saved = WinVersion;
    explicit TWinVersionScope(int Level) { WinVersion = Level; }
    ~TWinVersionScope() { WinVersion = saved; }
};

// Crosses six border styles with three window states, eighteen windows in all. Most expected
// values are worked out from the window's own style bits and the system metrics, so they follow
// the theme and scaling of the machine the test runs on.
TEST(FormMetrics, BordersAndCaptionsOfRealWindows)
{
    TControlsScene scene;
    struct Row {
        TBorderStyle Style;
        TWindowState State;
    };
    const TBorderStyle styles[] = {bsNone, bsSingle, bsSizeable, bsDialog, bsToolWindow, bsSizeToolWin};
    for (TBorderStyle style : styles)
        for (TWindowState state : {wsNormal, wsMinimized, wsMaximized}) {
            auto form = MakeForm(style);
            form->SetWindowState(state);
            form->Show();
            // The messages that showing and the state change leave in the queue are handled before
            // anything is measured.
            testing_support::PumpMessages();
            TsSkinProvider* provider = Skin(form.get(), scene.manager.get());
            HWND wnd = form->GetHandle();
            const LONG s = GetWindowLongW(wnd, GWL_STYLE);
            const std::string where = "style " + std::to_string(style) + " state " + std::to_string(state);

            // The thick frame is asked for first because a sizeable window carries WS_BORDER as
            // well; the other order would expect the dialog frame for it. A window with neither
            // bit has no frame.
            const int frame = (s & WS_THICKFRAME) ? GetSystemMetrics(SM_CXFRAME)
                              : (s & WS_BORDER)   ? GetSystemMetrics(SM_CXDLGFRAME)
                                                  : 0;
            EXPECT_EQ(GetWndBorderWidth(wnd, nullptr, true), frame) << where;
            EXPECT_EQ(provider->BorderWidth(true), frame) << where;
            EXPECT_EQ(provider->BorderHeight(true), frame) << where;
            const bool tool = style == bsToolWindow || style == bsSizeToolWin;
            const bool minimized = IsIconic(wnd);
            // A tool window has the small caption only while it is not minimized; as an icon it is
            // measured with the normal caption height, like the other styles.
            const int system = GetSystemMetrics(tool && !minimized ? SM_CYSMCAPTION : SM_CYCAPTION);
            // A window without a caption counts as 0 high, but only while not minimized: even a
            // bsNone form is expected to have the system's height once it is an icon.
            // GetSysCaptionHeight, checked below, makes no such exception and gives the system's
            // height in each case.
            const int caption = (!minimized && (style == bsNone || !(s & WS_CAPTION))) ? 0 : system;
            EXPECT_EQ(provider->CaptionHeight(true), caption) << where;
            EXPECT_EQ(GetSysCaptionHeight(form.get()), system) << where;

            RECT w{}, c{};
            GetWindowRect(wnd, &w);
            GetClientRect(wnd, &c);
            // The client rectangle starts at 0, so c.right is its width and the difference is both
            // side borders together. OffsetY is what lies above the client area: with a window 180
            // high, a client area 140 high and a frame of 8, it is 180 - 140 - 8 = 32.
            EXPECT_EQ(provider->OffsetX(), ((w.right - w.left) - c.right) / 2) << where;
            EXPECT_EQ(provider->OffsetY(), (w.bottom - w.top) - c.bottom - ((s & WS_BORDER) ? frame : 0)) << where;
            EXPECT_EQ(provider->ShadowSize(), TRect(0, 0, 0, 0)) << where;
            // A minimized form reports a fixed caption width of 160, whatever its bounds were;
            // otherwise the caption is as wide as the form.
            const int expectedWidth = minimized ? 160 : form->GetWidth();
            EXPECT_EQ(provider->CaptionWidth(), expectedWidth) << where;
            EXPECT_GE(provider->HeaderHeight(), 0) << where;
            EXPECT_TRUE(provider->CacheSizeChanged()) << "no cache yet";
            // Freed by hand in each round, before the form of that round is destroyed. The checks
            // above are EXPECTs, which do not return, so a failed one still gets here.
            provider->Free();
            ResetSysCaptionHeights();
        }
}

TEST(FormMetrics, ExtendedBordersAndVersions)
{
    auto form = MakeForm(bsSizeable);
    HWND wnd = form->GetHandle();
    const int frame = GetSystemMetrics(SM_CXFRAME);
    // A border form that makes no window, paints nothing and is given no skin manager. Its
    // measures are 0 apart from the title height, so whatever it adds to a border width comes from
    // the function under test.
    struct TNoManagerBorder : public TacBorderForm {
        void CreateNewForm() override {}
        void PaintAll() override {}
        HRGN MakeRgn(int, int) override { return nullptr; }
        void UpdateExBordersPos(bool, Byte) override {}
        int OffsetY() override { return 0; }
        int SkinTitleHeight() override { return 30; }
        int SkinBorderWidth() override { return 0; }
        int ExtraTitleHeight() override { return 0; }
    } border;
    {
        // Under version 10 the mere presence of a border form widens the border by 4, while its
        // native border width is 0. The call with a null border form shows the width without it.
        TWinVersionScope win10(10);
        EXPECT_EQ(GetWndBorderWidth(wnd, nullptr, false), frame);
        EXPECT_EQ(GetWndBorderWidth(wnd, &border, false), frame + 4) << "a border form without manager";
        EXPECT_EQ(GetNativeBorderWidth(wnd, &border, false), 0);
    }
    {
        // The same window and border form as above with only the version changed: the 4 extra
        // pixels are gone.
        TWinVersionScope win7(7);
        EXPECT_EQ(GetWndBorderWidth(wnd, &border, false), frame);
    }
    // The rows stand on both sides of each step: 16 up to a height of 47, 24 from 48 to 64, and 32
    // from 65. Negative heights have a step of their own, with -100 still giving 16 and -101
    // giving 32.
    const struct {
        int Height, Size;
    } icons[] = {{-101, 32}, {-100, 16}, {0, 16}, {47, 16}, {48, 24}, {64, 24}, {65, 32}};
    for (const auto& row : icons)
        EXPECT_EQ(DefaultIconSize(row.Height), row.Size) << row.Height;
    // The offset is Value - Edge, so subtracting it puts the value on the edge: 95 - (-5) = 100
    // and 110 - 10 = 100. The distance is inclusive on both sides: 10 away still snaps, while 111
    // and 89 are 11 away and give 0.
    const struct {
        int Value, Edge, Distance, Offset;
    } snaps[] = {{95, 100, 10, -5}, {110, 100, 10, 10}, {111, 100, 10, 0}, {89, 100, 10, 0}, {100, 100, 0, 0}};
    for (const auto& row : snaps)
        EXPECT_EQ(SnapOffset(row.Value, row.Edge, row.Distance), row.Offset) << row.Value;
}

// Whether (X, Y) of the window lies in its region.
bool InRegion(HWND Wnd, int X, int Y)
{
    // GetWindowRgn copies into a region that must exist already, so an empty one is made for it.
    TRegionHandle region(CreateRectRgn(0, 0, 0, 0));
    // ERROR is the answer for a window without a region. Nothing is cut from such a window, so the
    // point counts as inside, without its coordinates being looked at.
    if (GetWindowRgn(Wnd, region.Get()) == ERROR)
        return true;
    return PtInRegion(region.Get(), X, Y) != FALSE;
}

TEST(FormRegion, CutsTheSkinsCornersOutOfTheWindow)
{
    TControlsScene scene;
    const DWORD gdiBefore = testing_support::GdiObjectCount();
    {
        auto form = MakeForm(bsSizeable);
        form->Show();
        TOwned<TsSkinProvider> provider(Skin(form.get(), scene.manager.get()));
        ASSERT_TRUE(provider->FCommonData->Skinned());
        HWND wnd = form->GetHandle();
        provider->ApplyFormRegion(false, true);
        const int w = form->GetWidth(), h = form->GetHeight();
        // The skin cuts a square of 3 x 3 pixels from the top left corner only: (2, 2) is out, (3,
        // 0) and (0, 3) are in. The other three corners belong to the window up to their last
        // pixel. Coordinates count from the window's top left, not from the client area.
        const struct {
            int X, Y;
            bool In;
        } points[] = {{0, 0, false}, {2, 0, false}, {0, 2, false}, {2, 2, false}, {3, 0, true}, {0, 3, true},
                      {w - 1, 0, true}, {0, h - 1, true}, {w - 1, h - 1, true}, {w / 2, h / 2, true}};
        for (const auto& p : points)
            EXPECT_EQ(InRegion(wnd, p.X, p.Y), p.In) << p.X << "," << p.Y;
        // Each cut row is kept as a rectangle of its own, so the 3 x 3 corner makes three of them.
        EXPECT_EQ(provider->Rects.size(), 3u) << "three one-row runs";

        // Maximized: the frame is cut away by the border widths instead.
        {
            auto big = MakeForm(bsSizeable, 300);
            big->SetWindowState(wsMaximized);
            big->Show();
            testing_support::PumpMessages();
            TOwned<TsSkinProvider> bigProvider(Skin(big.get(), scene.manager.get()));
            HWND bigWnd = big->GetHandle();
            // Fatal, because the border-width cut below is expected only of a window that really
            // is maximized.
            ASSERT_TRUE(IsZoomed(bigWnd));
            bigProvider->ApplyFormRegion(false, true);
            const int frame = GetWndBorderWidth(bigWnd, nullptr, false);
            TRegionHandle r(CreateRectRgn(0, 0, 0, 0));
            RECT box{};
            // SIMPLEREGION means the region is one rectangle, so its bounding box read below is
            // the region itself and not just its outline.
            EXPECT_EQ(GetWindowRgn(bigWnd, r.Get()), SIMPLEREGION);
            GetRgnBox(r.Get(), &box);
            // The frame is taken off on all four sides in window coordinates: with a frame of 8
            // and a width of 1936 the region runs from 8 to 1928.
            EXPECT_EQ(TRect(box), TRect(frame, frame, big->GetWidth() - frame, big->GetHeight() - frame));
        }

        // A form docked into another control gets no region at all.
        TOwned<TForm> host(New<TForm>(nullptr));
        host->SetBounds(0, 0, 400, 400);
        host->HandleNeeded();
        form->SetParent(host.get());
        // Parent and drag kind are both in place before the region is applied again. The window
        // had the cut region from above, so ERROR below shows that this call took it away.
        form->SetDragKind(dkDock);
        provider->ApplyFormRegion(false, true);
        TRegionHandle none(CreateRectRgn(0, 0, 0, 0));
        EXPECT_EQ(GetWindowRgn(wnd, none.Get()), ERROR);
        // The host was declared last and is destroyed before the form and its provider. The form
        // leaves it first, since destroying a parent window destroys its child windows too.
        form->SetParent(nullptr);
    }
    {
        // A form that keeps its own region is left alone.
        auto form = MakeForm(bsSizeable);
        // Switched on before the provider exists, so the form gives this answer whenever it is
        // asked. The window starts without a region, and ERROR below shows that none was set.
        form->KeepRegion = true;
        TOwned<TsSkinProvider> provider(Skin(form.get(), scene.manager.get()));
        provider->ApplyFormRegion(false, true);
        TRegionHandle region(CreateRectRgn(0, 0, 0, 0));
        EXPECT_EQ(GetWindowRgn(form->GetHandle(), region.Get()), ERROR);
    }
    (void)gdiBefore;
}

// Compares the process's GDI and USER object counts around the life of one provider. A first
// provider is made and dropped beforehand, so that objects created once and kept are already in
// the baseline.
TEST(FormRegion, LeavesNoObjectBehind)
{
    TControlsScene scene;
    auto form = MakeForm(bsSizeable);
    form->Show();
    testing_support::PumpMessages();
    {
        // The skin's shared pictures and fonts are made by the first paint.
        TOwned<TsSkinProvider> warm(Skin(form.get(), scene.manager.get()));
        // RDW_UPDATENOW paints during this call, while the provider is still there; a mere
        // invalidation could be painted after the block has ended. The region is then removed, so
        // the baseline is taken from a window without one.
        RedrawWindow(form->GetHandle(), nullptr, nullptr, RDW_FRAME | RDW_INVALIDATE | RDW_UPDATENOW);
        SetWindowRgn(form->GetHandle(), nullptr, FALSE);
    }
    testing_support::PumpMessages();
    const DWORD gdi = testing_support::GdiObjectCount();
    const DWORD user = testing_support::UserObjectCount();
    {
        TOwned<TsSkinProvider> provider(Skin(form.get(), scene.manager.get()));
        provider->ApplyFormRegion(true, true);
        testing_support::PumpMessages();
        // The count with one region in place. SetWindowRgn hands the region over to the system,
        // which frees the one it replaces, so five more rounds must leave the count where it is.
        const DWORD withRegion = testing_support::GdiObjectCount();
        for (int i = 0; i < 5; ++i)
            provider->ApplyFormRegion(true, i % 2 == 0);
        EXPECT_EQ(testing_support::GdiObjectCount(), withRegion) << "each new region replaces the old";
        // The window outlives the provider and would keep its region, which would then show up in
        // the comparison with the baseline.
        SetWindowRgn(form->GetHandle(), nullptr, FALSE);
    }
    testing_support::PumpMessages();
    EXPECT_EQ(testing_support::GdiObjectCount(), gdi);
    EXPECT_EQ(testing_support::UserObjectCount(), user);
}

// Stand-ins of the DWM entry points that record what they were given.
struct TDwmRecord {
    int Attributes = 0, Thumbnails = 0, Blurs = 0, Previews = 0;
    SIZE Thumb{};
    // What RecordThumbnail answers. A test sets a failure code here to see how the caller cleans
    // up; TDwmScope puts it back to S_OK along with the rest of the record.
    HRESULT ThumbResult = S_OK;
};
TDwmRecord dwmRecord;

HRESULT WINAPI RecordAttribute(HWND, DWORD, LPCVOID, DWORD)
{
    ++dwmRecord.Attributes;
    return S_OK;
}
HRESULT WINAPI RecordBlur(HWND, const void*)
{
    ++dwmRecord.Blurs;
    return S_OK;
}
// The bitmap is measured during the call, because the caller keeps it and may delete it
// afterwards. The size is recorded even when the answer is a failure.
HRESULT WINAPI RecordThumbnail(HWND, HBITMAP Bitmap, DWORD)
{
    ++dwmRecord.Thumbnails;
    BITMAP info{};
    GetObjectW(Bitmap, sizeof(info), &info);
    dwmRecord.Thumb = {info.bmWidth, std::abs(info.bmHeight)};
    return dwmRecord.ThumbResult;
}
HRESULT WINAPI RecordPreview(HWND, HBITMAP, POINT*, DWORD)
{
    ++dwmRecord.Previews;
    return S_OK;
}

struct TDwmScope {
    TDwmBindings saved = DwmBindings();
    TPlatformProbe probe = PlatformProbe();
    TDwmScope()
    {
        dwmRecord = TDwmRecord();
        TDwmBindings& dwm = DwmBindings();
        dwm.Loaded = true;
        dwm.SetWindowAttribute = RecordAttribute;
        dwm.EnableBlurBehindWindow = RecordBlur;
        dwm.SetIconicThumbnail = RecordThumbnail;
        dwm.SetIconicLivePreviewBitmap = RecordPreview;
    }
    ~TDwmScope()
    {
        DwmBindings() = saved;
        PlatformProbe() = probe;
    }
};

TEST(DesktopComposition, ThumbnailsFitTheSourceAndFailuresCleanUp)
{
    TDwmScope scope;
    auto form = MakeForm(bsSizeable);
    TOwned<TsSkinProvider> provider(New<TsSkinProvider>(form.get()));
    provider->FCommonData->EnsureCacheBmp();
    // The cache bitmap is the picture thumbnails are made from. Sizing it directly gives the test
    // its source without a skin or a paint.
    provider->FCommonData->FCacheBmp->SetSize(400, 400);
    HWND wnd = form->GetHandle();

    // Composition off: blur-behind calls nothing, and frees the region.
    PlatformProbe().CompositionEnabled = false;
    const DWORD gdiBefore = testing_support::GdiObjectCount();
    // EnableBlurBehind takes the region over. The test keeps no handle to it, so the unchanged GDI
    // count shows that it is freed both when the call is skipped and when it is made.
    EnableBlurBehind(wnd, true, CreateRectRgn(0, 0, 10, 10));
    EXPECT_EQ(dwmRecord.Blurs, 0);
    EXPECT_EQ(testing_support::GdiObjectCount(), gdiBefore);
    PlatformProbe().CompositionEnabled = true;
    PlatformProbe().WindowsMajor = 10;
    EnableBlurBehind(wnd, true, CreateRectRgn(0, 0, 10, 10));
    EXPECT_EQ(dwmRecord.Blurs, 1);
    EXPECT_EQ(testing_support::GdiObjectCount(), gdiBefore);
    DisableDwmTransitions(wnd, true);
    EXPECT_EQ(dwmRecord.Attributes, 1);

    // The source is scaled by the smaller of the two ratios: 400 x 400 into 200 x 100 gives 1/4
    // and so 100 x 100. A limit of 0 gives no thumbnail. Neither does 4000 x 1 into 100 x 100,
    // where 1/40 leaves the height at 0.
    const struct {
        int SourceW, SourceH, MaxW, MaxH, W, H;
        bool Done;
    } fits[] = {{400, 400, 200, 100, 100, 100, true}, {400, 200, 100, 100, 100, 50, true},
                {200, 400, 100, 100, 50, 100, true}, {400, 400, 0, 100, 0, 0, false},
                {4000, 1, 100, 100, 100, 0, false}};
    for (const auto& row : fits) {
        // Cleared for each row, so that a row cannot pass on the size the one before it left
        // behind.
        dwmRecord.Thumb = {};
        provider->FCommonData->FCacheBmp->SetSize(row.SourceW, row.SourceH);
        EXPECT_EQ(SetIconicThumbnail(wnd, provider.get(), row.MaxW, row.MaxH), row.Done) << row.SourceW;
        // Width and height are packed into one number, 100 x 50 becoming 100050, which is
        // unambiguous while the height stays below 1000. Refused rows have no size to compare.
        if (row.Done)
            EXPECT_EQ(dwmRecord.Thumb.cx * 1000 + dwmRecord.Thumb.cy, row.W * 1000 + row.H) << row.SourceW;
        EXPECT_FALSE(provider->FFormState & 0x800);
    }
    // A failing call: answered False, the bit clear, nothing left behind.
    dwmRecord.ThumbResult = E_FAIL;
    provider->FCommonData->FCacheBmp->SetSize(400, 400);
    const DWORD gdiMid = testing_support::GdiObjectCount();
    EXPECT_FALSE(SetIconicThumbnail(wnd, provider.get(), 200, 100));
    EXPECT_FALSE(provider->FFormState & 0x800);
    EXPECT_EQ(testing_support::GdiObjectCount(), gdiMid);
    EXPECT_TRUE(SetLivePreviewBitmap(wnd, provider.get()));
    EXPECT_EQ(dwmRecord.Previews, 1);
    EXPECT_FALSE(provider->FFormState & 0x800);
}

// A form the library's animation minimised shows the image it had before
// on the task bar, and that image is not replaced by a picture of the
// minimised form.
TEST(DesktopComposition, AMinimisedFormsThumbnailIsItsSavedImage)
{
    TDwmScope scope;
    PlatformProbe().CompositionEnabled = true;
    PlatformProbe().WindowsMajor = 10;
    auto form = MakeForm(bsSizeable);
    TOwned<TsSkinProvider> provider(New<TsSkinProvider>(form.get()));
    provider->FCommonData->EnsureCacheBmp();
    provider->FCommonData->FCacheBmp->SetSize(400, 400);
    auto* timer = New<TacMinTimer>(provider.get());
    timer->Minimized = true;
    // The shapes differ on purpose: 300 x 100 into 200 x 200 is scaled by 2/3 to 200 x 67, while
    // the square cache bitmap would give 200 x 200. The recorded size therefore tells which
    // picture was used.
    timer->SavedImage = MakeBitmap32(300, 100);
    // A timer already held is freed before its pointer is overwritten; otherwise nothing here
    // would refer to it any more.
    FreeAndNil(provider->FormTimer);
    provider->FormTimer = timer;
    EXPECT_TRUE(SetIconicThumbnail(form->GetHandle(), provider.get(), 200, 200));
    EXPECT_EQ(dwmRecord.Thumb.cx * 1000 + dwmRecord.Thumb.cy, 200 * 1000 + 67) << "the saved image's shape";
    EXPECT_EQ(dwmRecord.Thumbnails, 1) << "set once, not replaced";
    EXPECT_FALSE(provider->FFormState & 0x800);
}

TEST(SkinProvider, OnlyFormsAreHooked)
{
    TOwned<TForm> form(New<TForm>(nullptr));
    TPanel* panel = New<TPanel>(form.get());
    TsSkinProvider* provider = nullptr;
    // The provider is constructed inside the call, because its constructor shows the box and would
    // wait there for an answer.
    const std::wstring shown = AnsweringBoxes([&] { provider = New<TsSkinProvider>(panel); });
    EXPECT_NE(shown.find(L"TsSkinProvider component may be used with forms only!"), std::wstring::npos) << shown;
    ASSERT_TRUE(provider);
    // A refused provider is left without owner, form or skin data, though its 23 third-party lists
    // exist. With no owner to take it along, it is freed by hand below.
    EXPECT_EQ(provider->GetOwner(), nullptr);
    EXPECT_EQ(provider->Form, nullptr);
    EXPECT_EQ(provider->FCommonData, nullptr);
    EXPECT_EQ(provider->ThirdLists.size(), 23u);
    provider->Free();
}

TEST(SkinProvider, HooksTheFormAndGivesItBack)
{
    TControlsScene scene;
    auto form = MakeForm(bsSizeable);
    auto twin = MakeForm(bsSizeable, 400);
    form->SetColor(0x00204080);
    twin->SetColor(0x00204080);
    form->Show();
    twin->Show();
    HWND wnd = form->GetHandle();
    auto* provider = New<TsSkinProvider>(form.get());
    // The query travels through the form's window procedure and is answered with the provider's
    // address, so it shows who has the form hooked at the moment. With no provider it gives 0.
    EXPECT_EQ(SendOwnMessage(wnd, SkinCommandMessage, SkinCommandWParam(SKC_QUERY_PROVIDER), 0),
              reinterpret_cast<LRESULT>(provider));
    EXPECT_EQ(GetOwnerSkinProvider(form.get()), provider);
    EXPECT_EQ(GetWndSkinData(wnd), provider->FCommonData);
    EXPECT_EQ(provider->FCommonData->SkinIndex, scene.Section(L"FORM")) << "the default manager's";
    EXPECT_EQ(provider->FCommonData->FSkinSection, L"FORM");
    EXPECT_EQ(provider->FCommonData->COC, 224);
    EXPECT_EQ(provider->GetResizeMode(), rmStandard);
    // Setting rmBorder has no effect on this form: the mode read back is still rmStandard.
    provider->SetResizeMode(rmBorder);
    EXPECT_EQ(provider->GetResizeMode(), rmStandard);

    // A second run-time provider is empty; it takes nothing over.
    auto* second = New<TsSkinProvider>(form.get());
    EXPECT_TRUE(second->RTEmpty);
    EXPECT_EQ(GetWndSkinData(wnd), provider->FCommonData);
    // Freeing the empty provider must not undo the first one's hook, which the query below still
    // reaches.
    second->Free();
    EXPECT_EQ(SendOwnMessage(wnd, SkinCommandMessage, SkinCommandWParam(SKC_QUERY_PROVIDER), 0),
              reinterpret_cast<LRESULT>(provider));

    // A provider made at run time gives way to a new one.
    provider->RTInit = true;
    auto* replacing = New<TsSkinProvider>(form.get());
    EXPECT_FALSE(replacing->RTEmpty);
    EXPECT_EQ(SendOwnMessage(wnd, SkinCommandMessage, SkinCommandWParam(SKC_QUERY_PROVIDER), 0),
              reinterpret_cast<LRESULT>(replacing));

    // Someone hooks the form after the provider; the provider goes; the
    // later hook keeps running and no message reaches the freed provider.
    int laterHook = 0;
    // The old procedure is copied into the lambda before the assignment replaces it, so the call
    // goes down the chain and not back into itself. The provider's hook now sits below this one
    // and cannot be taken out by simply restoring the form's procedure.
    form->WindowProc = [old = form->WindowProc, &laterHook](TMessage& m) {
        ++laterHook;
        old(m);
    };
    replacing->Free();
    EXPECT_EQ(GetPropW(wnd, L"ACSDATA"), nullptr);
    EXPECT_EQ(SendOwnMessage(wnd, SkinCommandMessage, SkinCommandWParam(SKC_QUERY_PROVIDER), 0), 0);
    EXPECT_GT(laterHook, 0);
    // The skin's preparation gave the form the skin's colour: the twin
    // takes it too, so that only the painting can differ.
    twin->SetColor(form->GetColor());
    form->Invalidate();
    twin->Invalidate();
    testing_support::PumpMessages();
    // Both forms are drawn by the same means and compared at two points well inside the 240 x 180
    // window. A difference would mean that skin painting goes on after the provider has gone.
    TOwned<TBitmap> skinnedOnce = Printed(wnd);
    TOwned<TBitmap> plain = Printed(twin->GetHandle());
    for (const POINT p : {POINT{120, 100}, POINT{60, 140}})
        EXPECT_EQ(PixelAt(skinnedOnce.get(), p.x, p.y), PixelAt(plain.get(), p.x, p.y)) << p.x << "," << p.y;

    // Without a later hook the form's procedure before the provider comes back.
    auto before = [old = form->WindowProc](TMessage& m) { old(m); };
    // The lambda has a type of its own, and std::function's target gives a pointer only when
    // exactly that type is stored. Null therefore means the provider's hook is on top, and
    // non-null that this procedure is back.
    form->WindowProc = before;
    auto* last = New<TsSkinProvider>(form.get());
    EXPECT_EQ(form->WindowProc.target<decltype(before)>(), nullptr);
    last->Free();
    EXPECT_NE(form->WindowProc.target<decltype(before)>(), nullptr);
    EXPECT_EQ(SendOwnMessage(wnd, SkinCommandMessage, SkinCommandWParam(SKC_QUERY_PROVIDER), 0), 0);
}

TEST(SkinProvider, ForeignControlListsAndControlIds)
{
    auto form = MakeForm(bsSizeable);
    TOwned<TsSkinProvider> provider(New<TsSkinProvider>(form.get()));
    auto* lists = static_cast<TsThirdPartyList*>(provider->FThirdParty);
    // Two class names separated by a line break in each of the 23 strings, which is why each
    // loaded list must hold 2 entries.
    for (int i = 0; i < 23; ++i)
        lists->SetString(i, L"TClass" + IntToStr(i) + L"\r\nTOther");
    provider->LoadThirdLists();
    EXPECT_TRUE(provider->OwnThirdLists);
    for (int i = 0; i < 23; ++i) {
        ASSERT_EQ(provider->ThirdLists[i]->Count(), 2) << i;
        EXPECT_EQ(provider->ThirdLists[i]->Get(0), L"TClass" + IntToStr(i));
        // Added to the loaded list only. The name can reach the stored string just through
        // SaveThirdLists, which is what the last loop looks for.
        provider->ThirdLists[i]->Add(L"TAdded");
    }
    provider->SaveThirdLists();
    for (int i = 0; i < 23; ++i)
        EXPECT_NE(lists->GetString(i).find(L"TAdded"), String::npos) << i;

    TPanel* outer = New<TPanel>(form.get());
    outer->SetParent(form.get());
    TEdit* inner = New<TEdit>(outer);
    inner->SetParent(outer);
    // The id searched for is that of the window, so the edit needs its window before one can be
    // set. The edit is owned by the panel and not by the form, so looking through the form's own
    // components alone would miss it.
    inner->HandleNeeded();
    SetWindowLongPtrW(inner->GetHandle(), GWLP_ID, 4321);
    EXPECT_EQ(FindComponentByCtrlID(4321, form.get()), inner) << "found below a child component";
    EXPECT_EQ(FindComponentByCtrlID(9999, form.get()), nullptr);
}

// Case counts and so does position: the switch in capitals or as second parameter is not taken,
// and parameters after it do no harm. An empty list is a plain no.
TEST(SkinProvider, PreviewIsAskedByTheFirstParameterExactly)
{
    const struct {
        std::vector<String> Params;
        bool Preview;
    } rows[] = {
        {{L"/acpreview"}, true},
        {{L"/acpreview", L"more"}, true},
        {{L"/ACPREVIEW"}, false},
        {{L"/AcPreview"}, false},
        {{L"x", L"/acpreview"}, false},
        {{}, false},
    };
    for (const auto& row : rows)
        EXPECT_EQ(PreviewRequested(row.Params), row.Preview) << row.Params.size();
    // This test program was started without it.
    auto form = MakeForm(bsSizeable);
    TOwned<TsSkinProvider> provider(New<TsSkinProvider>(form.get()));
    EXPECT_FALSE(PreviewMode);
}

// A stand-in "Skin Editor" window on a thread of its own.
std::atomic<int> editorCalls{0};
// Runs on the editor's thread while the test reads the counter from its own, hence the atomic.
// Only the message with WParam 3 is counted and answered with 1.
LRESULT CALLBACK EditorProc(HWND Wnd, UINT Msg, WPARAM WParam, LPARAM LParam)
{
    if (Msg == SkinEditorMessage && WParam == 3) {
        ++editorCalls;
        return 1;
    }
    return DefWindowProcW(Wnd, Msg, WParam, LParam);
}

TEST(SkinProvider, AnnouncesThePreviewFormOnce)
{
    auto form = MakeForm(bsSizeable);
    TOwned<TsSkinProvider> provider(New<TsSkinProvider>(form.get()));
    editorCalls = 0;
    std::atomic<HWND> editor{nullptr};
    std::atomic<bool> stop{false};
    // The window is made on the thread that handles its messages, since Windows delivers a message
    // sent from another thread only when the owning thread looks for messages.
    std::thread editorThread([&] {
        WNDCLASSW cls{};
        cls.lpfnWndProc = EditorProc;
        cls.hInstance = GetModuleHandleW(nullptr);
        cls.lpszClassName = L"TavelinTestSkinEditor";
        RegisterClassW(&cls);
        // Set last, after the class is registered and the window exists; the test waits for this
        // value before it goes on.
        editor = CreateWindowW(cls.lpszClassName, L"Skin Editor", WS_OVERLAPPED, 0, 0, 10, 10, nullptr, nullptr,
                               cls.hInstance, nullptr);
        MSG msg;
        while (!stop) {
            // PeekMessage also runs the window procedure for messages sent from other threads. It
            // does not wait, so the outer loop gets to see the stop flag.
            while (PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE))
                DispatchMessageW(&msg);
            Sleep(1);
        }
        // A window can be destroyed only by the thread that made it, and its class can be
        // unregistered only once the window is gone.
        DestroyWindow(editor);
        UnregisterClassW(cls.lpszClassName, cls.hInstance);
    });
    while (!editor)
        Sleep(1);
    // Not in preview mode: nothing is sent.
    PreviewMode = false;
    // Both are globals shared with the other tests, so they are set to a known state here and
    // cleared again at the end.
    PreviewWnd = nullptr;
    provider->NotifySkinEditor(form->GetHandle());
    EXPECT_EQ(editorCalls, 0);
    PreviewMode = true;
    // The announcement switches PreviewMode off and notes the form's window in PreviewWnd.
    provider->NotifySkinEditor(form->GetHandle());
    EXPECT_EQ(editorCalls, 1);
    EXPECT_EQ(PreviewWnd, form->GetHandle());
    EXPECT_FALSE(PreviewMode);
    // The mode is switched on again while PreviewWnd still holds this form, and the editor hears
    // nothing more.
    PreviewMode = true;
    provider->NotifySkinEditor(form->GetHandle());
    EXPECT_EQ(editorCalls, 1) << "announced once";
    // The flag comes before the join, since the thread leaves its loop only when it sees it.
    stop = true;
    editorThread.join();
    PreviewMode = false;
    PreviewWnd = nullptr;
}

} // namespace

namespace {

// The editor's window exists but its thread never looks for messages. A send without a time limit
// would block the test for good.
TEST(SkinProvider, AHungEditorCostsOnlyTheTimeLimit)
{
    auto form = MakeForm(bsSizeable);
    TOwned<TsSkinProvider> provider(New<TsSkinProvider>(form.get()));
    editorCalls = 0;
    std::atomic<HWND> editor{nullptr};
    std::atomic<bool> stop{false};
    std::thread editorThread([&] {
        WNDCLASSW cls{};
        cls.lpfnWndProc = EditorProc;
        cls.hInstance = GetModuleHandleW(nullptr);
        cls.lpszClassName = L"TavelinTestHungEditor";
        RegisterClassW(&cls);
        editor = CreateWindowW(cls.lpszClassName, L"Skin Editor", WS_OVERLAPPED, 0, 0, 10, 10, nullptr, nullptr,
                               cls.hInstance, nullptr);
        // Hung: never looks at its messages until told to go.
        while (!stop)
            Sleep(5);
        DestroyWindow(editor);
        UnregisterClassW(cls.lpszClassName, cls.hInstance);
    });
    while (!editor)
        Sleep(1);
    PreviewMode = true;
    PreviewWnd = nullptr;
    // The editor ends only after stop is set further down, so a call that waited for its answer
    // would never return. Getting past this line is the main check.
    provider->NotifySkinEditor(form->GetHandle());
    EXPECT_EQ(PreviewWnd, form->GetHandle()) << "returned, with the form noted";
    // Read before stop is set, while the editor's thread is still only sleeping and cannot have
    // handled the message.
    EXPECT_EQ(editorCalls, 0);
    stop = true;
    editorThread.join();
    PreviewMode = false;
    PreviewWnd = nullptr;
}

} // namespace

namespace {

TEST(SkinProvider, SettersMarkTheImageAndRedrawTheFrame)
{
    TControlsScene scene;
    auto form = MakeForm(bsSizeable);
    form->Show();
    TOwned<TsSkinProvider> provider(Skin(form.get(), scene.manager.get()));
    testing_support::PumpMessages();
    // Each row pairs a setter call with a check that the value arrived. The call must be a change
    // the first time, so the three switches are turned off and the title section gets a new name.
    const struct {
        const char* Name;
        std::function<void()> Set;
        std::function<bool()> Stored;
    } rows[] = {
        {"AllowExtBorders", [&] { provider->SetBoolProp(0, false); }, [&] { return !provider->FAllowExtBorders; }},
        {"DrawNonClientArea", [&] { provider->SetBoolProp(1, false); }, [&] { return !provider->FDrawNonClientArea; }},
        {"ShowAppIcon", [&] { provider->SetBoolProp(2, false); }, [&] { return !provider->FShowAppIcon; }},
        {"TitleSkin", [&] { provider->SetStringProp(0, L"PANEL"); }, [&] { return provider->FTitleSkin == L"PANEL"; }},
    };
    for (const auto& row : rows) {
        provider->FCommonData->BGChanged = false;
        row.Set();
        EXPECT_TRUE(row.Stored()) << row.Name;
        EXPECT_TRUE(provider->FCommonData->BGChanged) << row.Name;
        // The mark is cleared and the same value set again: only a real change may mark the image
        // for a new drawing.
        provider->FCommonData->BGChanged = false;
        row.Set();
        EXPECT_FALSE(provider->FCommonData->BGChanged) << row.Name << " again";
    }
    // A planted index shows whether the setter touches it. PANEL is already the title section from
    // the last row, so the 5 stays; the empty name is a change and resets the index to -1.
    provider->FTitleSkinIndex = 5;
    provider->SetStringProp(0, L"PANEL");
    EXPECT_EQ(provider->FTitleSkinIndex, 5) << "set again: the index stays";
    provider->SetStringProp(0, L"");
    EXPECT_EQ(provider->FTitleSkinIndex, -1) << "a new title section is looked up again";
    // The menu line's section is only stored at run time.
    provider->FCommonData->BGChanged = false;
    provider->SetStringProp(1, L"PANEL");
    EXPECT_EQ(provider->FMenuLineSkin, L"PANEL");
    EXPECT_FALSE(provider->FCommonData->BGChanged);
    // The global colour comes with the switch turned on.
    provider->SetBoolProp(3, false);
    form->SetColor(0x00102030);
    provider->SetBoolProp(3, true);
    EXPECT_EQ(form->GetColor(), scene.manager->GetGlobalColor());
}

} // namespace

// A skinned form whose window is not made yet hears nothing of a skin
// change; it takes the skin loaded when its window is made.
TEST(SkinProvider, AFormWithoutAWindowTakesTheSkinLoadedWhenItsWindowIsMade)
{
    TControlsScene scene("Caption");
    // Written into the scene's skin folder, so that the manager can load it by name later on.
    const std::wstring next = WriteTestSkin(scene.dir, "Controls");
    TOwned<TForm> form(New<TForm>(nullptr));
    form->SetBorderStyle(bsSizeable);
    form->SetBounds(140, 120, 240, 180);
    auto* provider = New<TsSkinProvider>(form.get());
    // The form is built here without MakeForm, which would have made the window. The same check
    // after the skin change shows that loading the new skin has not made one either.
    ASSERT_FALSE(form->HandleAllocated());
    const int before = scene.Section(L"FORM");
    EXPECT_EQ(provider->FCommonData->SkinIndex, before);
    scene.manager->SetSkinName(next);
    const int after = scene.Section(L"FORM");
    // If both skins gave the section the same index, a stale index would look right and the test
    // would prove nothing.
    ASSERT_NE(before, after) << "the two skins place the form's section apart";
    ASSERT_FALSE(form->HandleAllocated());
    // Showing the form makes its window, and with it the provider moves from the old skin's index
    // to the new one.
    form->Show();
    testing_support::PumpMessages();
    EXPECT_EQ(provider->FCommonData->SkinIndex, after);
    EXPECT_EQ(provider->FCommonData->FSkinSection, L"FORM");
    form->Hide();
}
