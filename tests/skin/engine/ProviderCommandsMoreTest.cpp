// More of the provider's commands and client messages, with the "Borders"
// test skin: the frame width a form with a skinned vertical scroll bar
// reports (and the border window sized by it), the background marked changed
// on activation while blend moving holds the active state, by what the
// form's section can show, the show of a form whose frame is the system's
// under composition, what a skinned show does before the form's own showing
// code, and an MDI parent's client painted from the skin under a maximised
// child.
#include "SkinnedControls.h"
#include "ProviderFrameFixture.h"
#include "ExtCtrls.h"
#include "MDIForms.h"
#include "Menus.h"
#include "PlatformProbe.h"
#include "ScopeExit.h"
#include "acHandlersStartup.h"
#include "sBorderWindow.h"
#include "sMDISupport.h"
#include "sMessages.h"
#include "sSkinProvider.h"
#include "sSkinProviderAnim.h"
#include "sWindowHelpers.h"
#include "OwnMessages.h"
#include <vector>

using namespace skinned_controls;
using namespace provider_frame;

namespace {

LRESULT FrameWidth(HWND Wnd, LPARAM Default)
{
    return SendOwnMessage(Wnd, SkinCommandMessage, SkinCommandWParam(SKC_QUERY_FRAME_WIDTH), Default);
}

int WidthOf(HWND Wnd)
{
    RECT r{};
    GetWindowRect(Wnd, &r);
    return r.right - r.left;
}

void Refresh(TFramedForm& F)
{
    F.provider->FCommonData->BGChanged = true;
    F.Border()->UpdateExBordersPos(true, 255);
    testing_support::PumpMessages();
}

} // namespace

// ---------------------------------------------------------------------------
// A skinned vertical bar takes its width from the client, not from the
// frame: the frame width and the border window stay as without the bar.
TEST(ProviderCommandsMore, TheFrameWidthLeavesOutASkinnedVerticalBar)
{
    acSBUtils_Initialize();
    const TScopeExit stop([] { acSBUtils_Finalize(); });
    TFrameScene scene(true);
    TFramedForm f(scene.manager.get());
    f.provider->UpdateScrollHandler();
    ASSERT_NE(f.provider->ListSW, nullptr);
    const TScopeExit freeBars([&] { FreeAndNil(f.provider->ListSW); });
    ASSERT_NE(f.Border(), nullptr);
    Refresh(f);
    const LRESULT plain = FrameWidth(f.Wnd(), 99);
    const int plainBorder = WidthOf(f.BorderWnd());
    const int plainImage = f.provider->FCommonData->FCacheBmp->GetWidth();
    EXPECT_GE(plain, 0);
    EXPECT_EQ(plain, (f.form->GetWidth() - f.form->GetClientWidth()) / 2) << "the frame of the form alone";

    SetScrollStyle(f.Wnd(), WS_VSCROLL);
    Refresh(f);
    ASSERT_LT(f.form->GetClientWidth(), f.form->GetWidth() - 2 * plain - 4) << "the bar took its room from the client";
    EXPECT_EQ(FrameWidth(f.Wnd(), 99), plain);
    EXPECT_EQ(WidthOf(f.BorderWnd()), plainBorder);
    EXPECT_EQ(f.provider->FCommonData->FCacheBmp->GetWidth(), plainImage);

    // Both bars: still the same frame.
    SetScrollStyle(f.Wnd(), WS_VSCROLL | WS_HSCROLL);
    Refresh(f);
    EXPECT_EQ(FrameWidth(f.Wnd(), 99), plain);
    EXPECT_EQ(WidthOf(f.BorderWnd()), plainBorder);
    SetScrollStyle(f.Wnd(), 0);
}

// Without a scroll handler the half of the width difference answers, and a
// form without frame gets the caller's default.
TEST(ProviderCommandsMore, TheFrameWidthWithoutScrollHandler)
{
    TFrameScene scene(false);
    TFramedForm f(scene.manager.get());
    FreeAndNil(f.provider->ListSW);
    const LRESULT framed = FrameWidth(f.Wnd(), 99);
    EXPECT_EQ(framed, (f.form->GetWidth() - f.form->GetClientWidth()) / 2);
    EXPECT_NE(framed, 99);
    TFramedForm bare(scene.manager.get(), bsNone);
    FreeAndNil(bare.provider->ListSW);
    EXPECT_EQ(FrameWidth(bare.Wnd(), 7), 7);
}

// ---------------------------------------------------------------------------
// While blend moving (form-state 0x80) the active state is kept; the image
// is still marked changed when the section can look different when active.
namespace {

struct TActivationRow {
    const char* Name;
    bool BorderImage;     // the section has a border image
    int States;
    int ImageCount;       // of the border image
    bool Restoring;       // form-state 0x400000
    bool Changes;         // the activation changes FormActive
    bool Marked;
};

const TActivationRow ActivationRows[] = {
    {"no border image, one state", false, 1, 1, false, true, false},
    {"no border image, two states", false, 2, 1, false, true, true},
    {"border image of one frame, one state", true, 1, 1, false, true, false},
    {"border image of two frames", true, 1, 2, false, true, true},
    {"border image, two states", true, 2, 1, false, true, true},
    {"border image of two frames while restoring", true, 2, 2, true, true, false},
    {"no border image, two states, restoring", false, 2, 1, true, true, true},
    {"no change", false, 3, 1, false, false, false},
};

} // namespace

TEST(ProviderCommandsMore, ActivationMarksTheImageByWhatTheSectionCanShow)
{
    TFrameScene scene(false);
    TFramedForm f(scene.manager.get());
    f.form->Hide();
    testing_support::PumpMessages();
    TsSkinManager* m = scene.manager.get();
    TsCommonData* data = f.provider->FCommonData;
    const int index = data->SkinIndex;
    ASSERT_TRUE(m->IsValidSkinIndex(index));
    TsGeneralData& section = m->gd[index];
    const Integer savedBorder = section.BorderIndex;
    const Integer savedStates = section.States;
    // Any image of the skin serves as the section's border image.
    const Integer someImage = m->IsValidImgIndex(savedBorder) ? savedBorder : 0;
    ASSERT_TRUE(m->IsValidImgIndex(someImage));
    TsMaskData& border = m->ma[someImage];
    const auto savedCount = border.ImageCount;
    const TScopeExit restore([&] {
        section.BorderIndex = savedBorder;
        section.States = savedStates;
        border.ImageCount = savedCount;
        f.provider->FFormState &= ~(0x80u | 0x400000u);
    });
    bool seenMarked = false, seen = false;
    TWatchedProc watched(f.provider);
    watched.Seen = [&](TMessage& M) {
        if (M.Msg == WM_NCACTIVATE) {
            seen = true;
            seenMarked = data->BGChanged;
        }
    };
    for (const TActivationRow& row : ActivationRows) {
        SCOPED_TRACE(row.Name);
        section.BorderIndex = row.BorderImage ? someImage : -1;
        section.States = row.States;
        border.ImageCount = static_cast<std::int16_t>(row.ImageCount);
        f.provider->FFormState |= 0x80;
        if (row.Restoring)
            f.provider->FFormState |= 0x400000;
        else
            f.provider->FFormState &= ~0x400000u;
        f.provider->FormActive = !row.Changes;
        data->BGChanged = false;
        seen = false;
        SendMessageW(f.Wnd(), WM_NCACTIVATE, TRUE, 0);
        ASSERT_TRUE(seen);
        EXPECT_EQ(seenMarked, row.Marked);
        EXPECT_EQ(f.provider->FormActive, !row.Changes) << "blend moving keeps the state";
    }
    // Without blend moving a change always marks it.
    f.provider->FFormState &= ~(0x80u | 0x400000u);
    section.BorderIndex = -1;
    section.States = 1;
    f.provider->FormActive = false;
    data->BGChanged = false;
    SendMessageW(f.Wnd(), WM_NCACTIVATE, TRUE, 0);
    EXPECT_TRUE(seenMarked);
    EXPECT_TRUE(f.provider->FormActive);
}

// ---------------------------------------------------------------------------
// A form whose frame the system draws: under composition the show switches
// its redraw on and repaints it with its children; without, neither.
TEST(ProviderCommandsMore, ASystemFramedShowRedrawsUnderComposition)
{
    TFrameScene scene(false);
    TFramedForm f(scene.manager.get());
    f.provider->ApplyDrawNonClientArea(false);
    testing_support::PumpMessages();
    ASSERT_FALSE(f.provider->NonClientSkinned());
    const TPlatformProbe savedProbe = PlatformProbe();
    const TScopeExit restoreProbe([&] { PlatformProbe() = savedProbe; });
    for (const bool aero : {true, false}) {
        SCOPED_TRACE(aero ? "composition" : "no composition");
        PlatformProbe().CompositionEnabled = aero;
        PlatformProbe().WindowsMajor = aero ? 10 : savedProbe.WindowsMajor;
        ASSERT_EQ(IsAeroEnabled(), aero);
        f.form->Hide();
        testing_support::PumpMessages();
        bool inShowing = false, redrawOn = false;
        TWatchedProc watched(f.provider);
        watched.Seen = [&](TMessage& M) {
            if (M.Msg == CM_SHOWINGCHANGED)
                inShowing = true;
            else if (M.Msg == WM_SETREDRAW && M.WParam == TRUE && inShowing)
                redrawOn = true;
        };
        // A redraw waiting from the show: the pending update region.
        f.form->Show();
        inShowing = false;
        const bool updatePending = GetUpdateRect(f.Wnd(), nullptr, FALSE) != FALSE;
        testing_support::PumpMessages();
        EXPECT_EQ(redrawOn, aero);
        // Under composition the form is redrawn at once (RDW_UPDATENOW);
        // otherwise its paint waits for the message loop.
        EXPECT_EQ(updatePending, !aero);
        EXPECT_FALSE(f.provider->FCommonData->FUpdating);
    }
}

// A skinned show frees a minimise animation left from before and has the
// border window before the form's own showing code runs.
TEST(ProviderCommandsMore, AShowDropsAMinimiseTimerAndMakesTheBorderFirst)
{
    TFrameScene scene(true);
    TFramedForm f(scene.manager.get());
    scene.manager->AnimEffects()->FormHide->Active = false;
    scene.manager->AnimEffects()->FormShow->Active = false;
    f.form->Hide();
    testing_support::PumpMessages();
    EXPECT_EQ(f.provider->BorderForm, nullptr) << "a hide without effect frees the border window";
    FreeAndNil(f.provider->FormTimer);
    auto* timer = New<TacMinTimer>(f.provider);
    f.provider->FormTimer = timer;
    bool seen = false, borderDuringShow = false;
    TWatchedProc watched(f.provider);
    watched.Seen = [&](TMessage& M) {
        if (M.Msg == CM_SHOWINGCHANGED && !seen) {
            seen = true;
            borderDuringShow = f.provider->BorderForm != nullptr;
        }
    };
    f.form->Show();
    testing_support::PumpMessages();
    ASSERT_TRUE(seen);
    EXPECT_EQ(f.provider->FormTimer, nullptr) << "the minimise timer is freed";
    EXPECT_TRUE(borderDuringShow);
    EXPECT_TRUE(f.BorderShown()) << "placed once the form is visible";

    // Another timer (a move fade) is not the show's to free.
    f.form->Hide();
    testing_support::PumpMessages();
    auto* move = New<TacMoveTimer>(f.provider);
    f.provider->FormTimer = move;
    f.form->Show();
    testing_support::PumpMessages();
    EXPECT_EQ(f.provider->FormTimer, move);
    FreeAndNil(f.provider->FormTimer);
}

// ---------------------------------------------------------------------------
// An MDI parent under a maximised child erases its client from the skin:
// into the DC a print goes to, around its child windows, with its graphic
// controls and its grip; another DC is not the one painted.
namespace {

const TColor PanelColor = 0x0000C0FF;
const COLORREF Marker = RGB(1, 2, 3);

struct TMDIScene {
    TFrameScene scene{false};
    TOwned<TMDIParentForm> parent;
    TsSkinProvider* provider = nullptr;   // owned by the parent
    TMDIChildForm* child = nullptr;       // owned by the parent
    TPanel* panel = nullptr;              // owned by the parent
    TPaintBox* box = nullptr;             // owned by the parent

    TMDIScene()
    {
        parent.reset(MakeMDIParent());
        panel = New<TPanel>(parent.get());
        panel->SetParent(parent.get());
        panel->SetBevelOuter(bvNone);
        panel->SetCaption(L"");
        panel->SetParentBackground(false);
        panel->SetColor(PanelColor);
        panel->SetBounds(0, 0, 520, 40);
        panel->SetAlign(alTop);
        box = New<TPaintBox>(parent.get());
        box->SetParent(parent.get());
        box->SetBounds(300, 60, 20, 20);
        box->OnPaint = [this](TObject*) {
            box->GetCanvas()->GetBrush()->SetColor(clRed);
            box->GetCanvas()->FillRect(TRect(0, 0, 20, 20));
        };
        parent->Show();
        testing_support::PumpMessages();
        provider = New<TsSkinProvider>(parent.get());
        provider->FCommonData->SetSkinManager(scene.manager.get());
        provider->FCommonData->UpdateIndexes(true);
        provider->PrepareForm();
        child = ShowMDIChild(parent.get());
    }
    ~TMDIScene()
    {
        parent.reset();
        testing_support::PumpMessages();
    }
    HWND Wnd() const { return parent->GetHandle(); }
};

COLORREF At(TBitmap* Bmp, int X, int Y)
{
    return GetPixel(Bmp->GetCanvas()->GetHandle(), X, Y);
}

} // namespace

TEST(ProviderCommandsMore, AnMDIParentUnderAMaximisedChildErasesFromTheSkin)
{
    TMDIScene s;
    s.provider->SetGripMode(gmRightBottom);
    SendMessageW(s.child->GetHandle(), WM_SYSCOMMAND, SC_MAXIMIZE, 0);
    testing_support::PumpMessages();
    ASSERT_TRUE(IsZoomed(s.child->GetHandle()));
    ASSERT_EQ(ActiveMDIChild(s.parent.get()), s.child);
    const int W = s.parent->GetClientWidth(), H = s.parent->GetClientHeight();
    ASSERT_GT(H, 100);
    const TOwned<TBitmap> target(MakeBitmap32(W, H));
    HDC dc = target->GetCanvas()->GetHandle();
    auto fill = [&] {
        const TBrushHandle brush(CreateSolidBrush(Marker));
        const RECT all{0, 0, W, H};
        FillRect(dc, &all, brush.Get());
    };

    // A DC that is not the print's is not painted.
    fill();
    s.provider->FCommonData->PrintDC = nullptr;
    SendMessageW(s.Wnd(), WM_ERASEBKGND, reinterpret_cast<WPARAM>(dc), 0);
    GdiFlush();
    EXPECT_EQ(At(target.get(), 150, 200), Marker);
    EXPECT_EQ(At(target.get(), 305, 65), Marker);

    fill();
    ChildMaximizedOnCreate = true;
    s.provider->FCommonData->FUpdating = false;
    s.provider->FCommonData->PrintDC = dc;
    const LRESULT result = SendMessageW(s.Wnd(), WM_ERASEBKGND, reinterpret_cast<WPARAM>(dc), 0);
    s.provider->FCommonData->PrintDC = nullptr;
    GdiFlush();
    EXPECT_EQ(result, 1);
    EXPECT_FALSE(ChildMaximizedOnCreate);
    TBitmap* cache = s.provider->FCommonData->FCacheBmp;
    ASSERT_NE(cache, nullptr);
    const int ox = s.provider->OffsetX(), oy = s.provider->OffsetY();
    // Below the panel: the client background of the form image.
    for (const POINT p : {POINT{150, 200}, POINT{20, 60}, POINT{W - 40, H - 40}}) {
        EXPECT_NE(At(target.get(), p.x, p.y), Marker) << p.x << "," << p.y;
        EXPECT_EQ(At(target.get(), p.x, p.y), At(cache, p.x + ox, p.y + oy)) << p.x << "," << p.y;
    }
    EXPECT_EQ(At(target.get(), 150, 20), Marker) << "the panel's place is left to the panel";
    EXPECT_EQ(At(target.get(), 305, 65), RGB(255, 0, 0)) << "the graphic control painted";
    // The grip, at its place in the form image moved to the client.
    const Integer grip = s.scene.manager->ConstData.GripRightBottom;
    ASSERT_TRUE(s.scene.manager->IsValidImgIndex(grip));
    ASSERT_TRUE(s.provider->GripVisible());
    const TPoint g = s.provider->GripPosition(grip);
    const TsMaskData& m = s.scene.manager->ma[grip];
    const TOwned<TBitmap> withGrip(MakeBitmap32(cache->GetWidth(), cache->GetHeight()));
    BitBlt(withGrip->GetCanvas()->GetHandle(), 0, 0, cache->GetWidth(), cache->GetHeight(),
           cache->GetCanvas()->GetHandle(), 0, 0, SRCCOPY);
    s.provider->PaintGripToDC(withGrip->GetCanvas()->GetHandle());
    int differing = 0;
    for (int y = 1; y < m.Height - 1; ++y)
        for (int x = 1; x < m.Width - 1; ++x) {
            const int cx = g.x - ox + x, cy = g.y - oy + y;
            ASSERT_TRUE(cx >= 0 && cx < W && cy >= 0 && cy < H);
            EXPECT_EQ(At(target.get(), cx, cy), At(withGrip.get(), g.x + x, g.y + y)) << x << "," << y;
            differing += At(withGrip.get(), g.x + x, g.y + y) != At(cache, g.x + x, g.y + y);
        }
    EXPECT_GT(differing, 0) << "the grip shows where the image has none";
}

// With the child not maximised the erase is the ordinary one: the DC given
// is painted around the child windows, the maximised child's flag stays.
TEST(ProviderCommandsMore, AnMDIParentWithARestoredChildErasesAsAnyForm)
{
    TMDIScene s;
    ASSERT_FALSE(IsZoomed(s.child->GetHandle()));
    const int W = s.parent->GetClientWidth(), H = s.parent->GetClientHeight();
    const TOwned<TBitmap> target(MakeBitmap32(W, H));
    HDC dc = target->GetCanvas()->GetHandle();
    const TBrushHandle brush(CreateSolidBrush(Marker));
    const RECT all{0, 0, W, H};
    FillRect(dc, &all, brush.Get());
    ChildMaximizedOnCreate = true;
    s.provider->FCommonData->FUpdating = false;
    EXPECT_EQ(SendMessageW(s.Wnd(), WM_ERASEBKGND, reinterpret_cast<WPARAM>(dc), 0), 1);
    GdiFlush();
    EXPECT_TRUE(ChildMaximizedOnCreate);
    ChildMaximizedOnCreate = false;
    EXPECT_NE(At(target.get(), 150, 200), Marker);
    EXPECT_EQ(At(target.get(), 150, 20), Marker);
}

// Without border window the form's image starts at the window's corner: the
// client lies in it where it lies in the window, with or without skinned
// scroll bars beside it, and the header above it keeps its height.
TEST(ProviderCommandsMore, TheClientOffsetsLeaveTheSkinnedScrollBarsOut)
{
    acSBUtils_Initialize();
    const TScopeExit stop([] { acSBUtils_Finalize(); });
    TFrameScene scene(false);
    TFramedForm f(scene.manager.get());
    f.provider->UpdateScrollHandler();
    ASSERT_NE(f.provider->ListSW, nullptr);
    const TScopeExit freeBars([&] { FreeAndNil(f.provider->ListSW); });
    ASSERT_EQ(f.Border(), nullptr);
    const int header = f.provider->HeaderHeight();
    for (const LONG bars : {0L, static_cast<LONG>(WS_VSCROLL), static_cast<LONG>(WS_HSCROLL),
                            static_cast<LONG>(WS_VSCROLL | WS_HSCROLL)}) {
        SCOPED_TRACE(bars);
        SetScrollStyle(f.Wnd(), bars);
        RECT wr{};
        GetWindowRect(f.Wnd(), &wr);
        POINT client{0, 0};
        ClientToScreen(f.Wnd(), &client);
        EXPECT_EQ(f.provider->OffsetX(), client.x - wr.left);
        EXPECT_EQ(f.provider->OffsetY(), client.y - wr.top);
        EXPECT_EQ(f.provider->HeaderHeight(), header);
    }
    SetScrollStyle(f.Wnd(), 0);
}

// A provider initialised under an active skin gives its window class the
// skin's first brush, which the system erases with.
TEST(ProviderCommandsMore, InitialisationGivesTheWindowClassTheSkinsFirstBrush)
{
    TFrameScene scene(false);
    TFramedForm f(scene.manager.get());
    HBRUSH brush = scene.manager->Brushes[0].Get();
    ASSERT_NE(brush, nullptr);
    SetClassLongPtrW(f.Wnd(), GCLP_HBRBACKGROUND, reinterpret_cast<LONG_PTR>(GetSysColorBrush(COLOR_BTNFACE)));
    f.provider->LoadInit();
    EXPECT_EQ(reinterpret_cast<HBRUSH>(GetClassLongPtrW(f.Wnd(), GCLP_HBRBACKGROUND)), brush);
}
