// The frame messages of skinned MDI forms over the system's own MDI, with
// the "Borders" test skin and no border window: an MDI parent with a menu
// whose maximised child shows its buttons in the parent's menu line keeps an
// active frame while that child is active; a child's activation and a
// maximised child's new text paint the parent's frame afresh (the text under
// the parent's caption cover); the non-client paint waits for the menu bar
// the child's buttons go into, and leaves an MDI child's frame to the system
// during an animation; a moved parented form has its parent's frame redrawn.
#include "SkinnedControls.h"
#include "ProviderFrameFixture.h"
#include "MDIForms.h"
#include "ScopeExit.h"
#include "sFormAnimations.h"
#include "sSkinProvider.h"
#include <functional>
#include <string>
#include <vector>

using namespace skinned_controls;
using namespace provider_frame;

namespace {

// The title colours of the "Borders" test skin.
const COLORREF ActiveTitle = RGB(0x60, 0x70, 0x30), InactiveTitle = RGB(0x50, 0x60, 0x20);
const COLORREF Marker = RGB(1, 2, 3);

TsSkinProvider* Skin(TCustomForm* Form, TsSkinManager* Manager)
{
    auto* provider = New<TsSkinProvider>(Form);
    provider->FCommonData->SetSkinManager(Manager);
    provider->FCommonData->UpdateIndexes(true);
    provider->PrepareForm();
    return provider;
}

bool CoverShown(TsSkinProvider* P)
{
    return P->CaptForm && P->CaptForm->HandleAllocated() && IsWindowVisible(P->CaptForm->GetHandle());
}

// A skinned MDI parent with a one-item menu bar and one skinned child.
struct TMDIFrameScene {
    TFrameScene scene;
    TOwned<TMDIParentForm> parent;
    TsSkinProvider* provider = nullptr;        // owned by the parent
    TMDIChildForm* child = nullptr;            // owned by the parent
    TsSkinProvider* childProvider = nullptr;   // owned by the child

    explicit TMDIFrameScene(bool ExtendedBorders = false) : scene(ExtendedBorders)
    {
        parent.reset(MakeMDIParent());
        auto* menu = New<TMainMenu>(parent.get());
        auto* item = New<TMenuItem>(parent.get());
        item->SetCaption(L"File");
        menu->GetItems()->Add(item);
        parent->SetMenu(menu);
        parent->Show();
        testing_support::PumpMessages();
        provider = Skin(parent.get(), scene.manager.get());
        child = ShowMDIChild(parent.get());
        childProvider = Skin(child, scene.manager.get());
        SetForegroundWindow(parent->GetHandle());
        testing_support::PumpMessages();
    }
    ~TMDIFrameScene()
    {
        parent.reset();
        testing_support::PumpMessages();
    }
    HWND Wnd() const { return parent->GetHandle(); }
    HWND ChildWnd() const { return child->GetHandle(); }
    HWND ClientWnd() const { return parent->ClientHandle(); }
    void Command(WPARAM C)
    {
        SendMessageW(ChildWnd(), WM_SYSCOMMAND, C, 0);
        testing_support::PumpMessages();
    }
    // The parent's image with a marker pixel that only a fresh render removes.
    void MarkImage()
    {
        SendMessageW(Wnd(), WM_NCPAINT, 1, 0);
        TBitmap* image = provider->FCommonData->FCacheBmp;
        ASSERT_NE(image, nullptr);
        SetPixel(image->GetCanvas()->GetHandle(), 40, 10, Marker);
        provider->FCommonData->BGChanged = false;
    }
    bool ImageMarked() const
    {
        TBitmap* image = provider->FCommonData->FCacheBmp;
        return image && GetPixel(image->GetCanvas()->GetHandle(), 40, 10) == Marker;
    }
    // The title band of the parent's image as it was last rendered, beside
    // the caption text and left of the buttons.
    COLORREF TitlePixel() const
    {
        TBitmap* image = provider->FCommonData->FCacheBmp;
        return image ? GetPixel(image->GetCanvas()->GetHandle(), image->GetWidth() * 3 / 4, 14) : CLR_INVALID;
    }
};

// The menu windows that open while Action runs: each is seen, its place
// kept, and closed (a timer of the menu loop looks for them).
std::vector<RECT>* openedMenus = nullptr;

BOOL CALLBACK FindOpenMenu(HWND Wnd, LPARAM Param)
{
    wchar_t cls[16] = {};
    if (IsWindowVisible(Wnd) && GetClassNameW(Wnd, cls, 16) && std::wstring(cls) == L"#32768") {
        *reinterpret_cast<HWND*>(Param) = Wnd;
        return FALSE;
    }
    return TRUE;
}

void CALLBACK CloseOpenMenu(HWND, UINT, UINT_PTR, DWORD)
{
    HWND menu = nullptr;
    EnumThreadWindows(GetCurrentThreadId(), FindOpenMenu, reinterpret_cast<LPARAM>(&menu));
    if (menu && openedMenus) {
        RECT r{};
        GetWindowRect(menu, &r);
        openedMenus->push_back(r);
        EndMenu();
    }
}

std::vector<RECT> MenusOpenedBy(const std::function<void()>& Action)
{
    std::vector<RECT> opened;
    openedMenus = &opened;
    const UINT_PTR timer = SetTimer(nullptr, 0, 20, CloseOpenMenu);
    Action();
    KillTimer(nullptr, timer);
    openedMenus = nullptr;
    testing_support::PumpMessages();
    return opened;
}

} // namespace

// While the maximised child's buttons sit in the parent's menu line, the
// parent's frame stays active as long as that child is, whatever the parent
// itself is told; a restored child leaves the parent to its own activation.
// The child keeps the state the case gives it (a bulk update holds it).
TEST(ProviderMDIFrame, AParentShowingTheChildsButtonsStaysActiveWithTheChild)
{
    TMDIFrameScene s;
    const struct {
        const char* Case;
        bool Maximized;
        bool ChildActive;
        WPARAM Activate;
        bool Expected;
    } cases[] = {
        {"maximised, child active, parent told inactive", true, true, FALSE, true},
        {"maximised, child inactive, parent told inactive", true, false, FALSE, false},
        {"maximised, child inactive, parent told active", true, false, TRUE, true},
        {"restored, child active, parent told inactive", false, true, FALSE, false},
        {"restored, child inactive, parent told active", false, false, TRUE, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Case);
        s.Command(c.Maximized ? SC_MAXIMIZE : SC_RESTORE);
        ASSERT_EQ(IsZoomed(s.ChildWnd()) != FALSE, c.Maximized);
        ASSERT_EQ(s.provider->MDIChildButtonsInMenu(), c.Maximized);
        // The parent starts from the opposite of what it should end with.
        SendMessageW(s.Wnd(), WM_NCACTIVATE, c.Expected ? FALSE : TRUE, 0);
        s.childProvider->FormActive = c.ChildActive;
        s.childProvider->FFormState |= 0x400;
        SendMessageW(s.Wnd(), WM_NCACTIVATE, c.Activate, 0);
        s.childProvider->FFormState &= ~0x400u;
        EXPECT_EQ(s.provider->FormActive, c.Expected);
        EXPECT_EQ(s.TitlePixel(), c.Expected ? ActiveTitle : InactiveTitle) << "the frame painted as it is";
    }
}

// A child's activation shows in its parent's menu line: the parent's frame
// is rendered again, also when the parent's own state did not change.
TEST(ProviderMDIFrame, AChildsActivationPaintsTheParentsFrameAfresh)
{
    TMDIFrameScene s;
    for (bool maximized : {false, true}) {
        SCOPED_TRACE(maximized ? "maximised" : "restored");
        s.Command(maximized ? SC_MAXIMIZE : SC_RESTORE);
        for (WPARAM activate : {FALSE, TRUE}) {
            s.MarkImage();
            ASSERT_TRUE(s.ImageMarked());
            s.provider->FLinesCount = 7;
            SendMessageW(s.ChildWnd(), WM_NCACTIVATE, activate, 0);
            EXPECT_FALSE(s.ImageMarked()) << activate;
            EXPECT_NE(s.provider->FLinesCount, 7) << "the parent's menu lines counted again";
        }
    }
    // A parent's own activation does not ask itself again through a child
    // that is no MDI child.
    TOwned<TForm> plain(New<TForm>(nullptr));
    plain->SetBounds(600, 100, 200, 150);
    plain->Show();
    testing_support::PumpMessages();
    Skin(plain.get(), s.scene.manager.get());
    s.MarkImage();
    SendMessageW(plain->GetHandle(), WM_NCACTIVATE, TRUE, 0);
    EXPECT_TRUE(s.ImageMarked()) << "another form's activation leaves the MDI parent alone";
}

// A maximised child's text is part of the parent's caption, which the
// system paints while the child takes it: the parent's cover lies over it
// meanwhile, and the parent's image is made again with the new caption.
TEST(ProviderMDIFrame, AMaximisedChildsNewTextRepaintsTheParentsCaptionUnderItsCover)
{
    TMDIFrameScene s;
    TWatchedProc watched(s.childProvider);
    bool parentCovered = false;
    watched.Seen = [&](TMessage& M) {
        if (M.Msg == WM_SETTEXT)
            parentCovered = CoverShown(s.provider);
    };
    const struct {
        const char* Case;
        bool Maximized;
        bool ParentCovered;
        bool ParentRendered;
    } cases[] = {
        {"maximised", true, true, true},
        {"restored", false, false, false},
    };
    int n = 0;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Case);
        s.Command(c.Maximized ? SC_MAXIMIZE : SC_RESTORE);
        ASSERT_EQ(IsZoomed(s.ChildWnd()) != FALSE, c.Maximized);
        s.MarkImage();
        parentCovered = false;
        const std::wstring text = L"Text " + std::to_wstring(++n);
        SetWindowTextW(s.ChildWnd(), text.c_str());
        EXPECT_EQ(parentCovered, c.ParentCovered);
        EXPECT_FALSE(CoverShown(s.provider)) << "the cover goes with the message";
        testing_support::PumpMessages();
        EXPECT_EQ(!s.ImageMarked(), c.ParentRendered);
        EXPECT_EQ(s.child->GetCaption(), text);
    }
}

// The parent's non-client paint waits, in a menu state of the skin, while the
// maximised child's buttons are wanted in a menu bar the window does not have
// yet. Only that combination holds the paint back.
TEST(ProviderMDIFrame, TheParentsFramePaintWaitsForTheMenuBarOfTheChildsButtons)
{
    TMDIFrameScene s;
    HWND wnd = s.Wnd();
    const HMENU bar = GetMenu(wnd);
    ASSERT_NE(bar, nullptr);
    const struct {
        const char* Case;
        bool Maximized;
        Cardinal Flags;
        bool BarAttached;
        bool Painted;
    } cases[] = {
        {"buttons wanted, no bar, menu state", true, 0x400, false, false},
        {"buttons wanted, no bar, other menu state", true, 0x800, false, false},
        {"buttons wanted, bar attached", true, 0x400, true, true},
        {"buttons wanted, no bar, no menu state", true, 0, false, true},
        {"restored child, no bar, menu state", false, 0x400, false, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Case);
        s.Command(c.Maximized ? SC_MAXIMIZE : SC_RESTORE);
        if (!c.BarAttached)
            SetMenu(wnd, nullptr);
        testing_support::PumpMessages();
        const Cardinal saved = s.provider->FCommonData->CtrlSkinState;
        s.provider->FCommonData->CtrlSkinState = (saved & ~0xC00u) | c.Flags;
        s.provider->FCommonData->BGChanged = true;
        SendMessageW(wnd, WM_NCPAINT, 1, 0);
        const bool painted = !s.provider->FCommonData->BGChanged;
        s.provider->FCommonData->CtrlSkinState = saved;
        if (!c.BarAttached)
            SetMenu(wnd, bar);
        testing_support::PumpMessages();
        EXPECT_EQ(painted, c.Painted);
    }
}

// While a form animation runs, an MDI child's frame is the system's: its
// non-client paint passes on. Other forms keep theirs swallowed.
// While the maximised active child is still being shown, the parent's image
// waits for the menu line that takes the child's buttons; once shown, it is
// rendered again.
TEST(ProviderMDIFrame, TheParentsImageWaitsWhileAMaximisedChildIsStillShowing)
{
    TMDIFrameScene s;
    s.Command(SC_MAXIMIZE);
    ASSERT_TRUE(IsZoomed(s.ChildWnd()));
    s.child->Hide();
    testing_support::PumpMessages();
    struct TSeen {
        bool Called = false;
        bool Zoomed = false;
        bool KeptWithMenuChange = false;
        bool RenderedWithoutMenuChange = false;
    } seen;
    s.child->OnShow = [&](TObject*) {
        seen.Called = true;
        seen.Zoomed = IsZoomed(s.ChildWnd()) != 0;
        s.MarkImage();
        s.provider->MenuChanged = true;
        s.provider->FCommonData->BGChanged = true;
        s.provider->RenderFormImage();
        seen.KeptWithMenuChange = s.ImageMarked();
        s.MarkImage();
        s.provider->MenuChanged = false;
        s.provider->FCommonData->BGChanged = true;
        s.provider->RenderFormImage();
        seen.RenderedWithoutMenuChange = !s.ImageMarked();
    };
    s.child->Show();
    testing_support::PumpMessages();
    s.child->OnShow = nullptr;
    ASSERT_TRUE(seen.Called);
    ASSERT_TRUE(seen.Zoomed);
    EXPECT_TRUE(seen.KeptWithMenuChange);
    EXPECT_TRUE(seen.RenderedWithoutMenuChange);

    // Shown: a menu change renders at once.
    s.MarkImage();
    s.provider->MenuChanged = true;
    s.provider->FCommonData->BGChanged = true;
    s.provider->RenderFormImage();
    EXPECT_FALSE(s.ImageMarked());
}

TEST(ProviderMDIFrame, AnMDIChildsFramePaintPassesOnDuringAnAnimation)
{
    TMDIFrameScene s;
    TWatchedProc childProc(s.childProvider);
    TWatchedProc parentProc(s.provider);
    int childSeen = 0, parentSeen = 0;
    childProc.Seen = [&](TMessage& M) { childSeen += M.Msg == WM_NCPAINT; };
    parentProc.Seen = [&](TMessage& M) { parentSeen += M.Msg == WM_NCPAINT; };
    for (bool animation : {false, true}) {
        SCOPED_TRACE(animation ? "animation" : "no animation");
        childSeen = parentSeen = 0;
        {
            const bool saved = AnimationRunning;
            AnimationRunning = animation;
            const TScopeExit back([saved] { AnimationRunning = saved; });
            SendMessageW(s.ChildWnd(), WM_NCPAINT, 1, 0);
            SendMessageW(s.Wnd(), WM_NCPAINT, 1, 0);
        }
        EXPECT_EQ(childSeen, animation ? 1 : 0);
        EXPECT_EQ(parentSeen, 0);
    }
}

// A form inside another control: its move leaves the parent's frame to be
// painted again (the frame shows through the form's old place in the
// parent's non-client paint).
TEST(ProviderMDIFrame, AMovedParentedFormHasItsParentsFrameRedrawn)
{
    TFrameScene scene(false);
    TOwned<TForm> host(New<TForm>(nullptr));
    host->SetBounds(100, 100, 400, 300);
    host->Show();
    testing_support::PumpMessages();
    int hostFramePaints = 0;
    auto previous = host->WindowProc;
    const TScopeExit back([&] { host->WindowProc = previous; });
    host->WindowProc = [&](TMessage& M) {
        hostFramePaints += M.Msg == WM_NCPAINT;
        previous(M);
    };
    auto* inner = New<TForm>(host.get());
    inner->SetBorderStyle(bsSizeable);
    inner->SetParent(host.get());
    inner->SetBounds(10, 10, 200, 150);
    inner->Show();
    testing_support::PumpMessages();
    TsSkinProvider* provider = Skin(inner, scene.manager.get());
    testing_support::PumpMessages();
    ASSERT_EQ(provider->BorderForm, nullptr);
    for (int x : {40, 70}) {
        hostFramePaints = 0;
        inner->SetLeft(x);
        testing_support::PumpMessages();
        EXPECT_GE(hostFramePaints, 1) << x;
    }
    // A parentless form has nothing to redraw.
    TFramedForm lone(scene.manager.get());
    hostFramePaints = 0;
    lone.form->SetLeft(lone.form->GetLeft() + 20);
    testing_support::PumpMessages();
    EXPECT_EQ(hostFramePaints, 0);
}

// A press on the maximised child's buttons in the parent's menu line holds
// the button pressed; its minimise button only when the child may be
// minimised and restored.
TEST(ProviderMDIFrame, TheChildsMinimiseButtonInTheMenuLinePressesOnlyWhenTheChildMayMinimise)
{
    TMDIFrameScene s;
    s.Command(SC_MAXIMIZE);
    ASSERT_TRUE(s.provider->MDIChildButtonsInMenu());
    const struct {
        const char* Case;
        TBorderIcons Icons;
        WPARAM Code;
        bool Pressed;
    } cases[] = {
        {"minimise, all icons", AllIcons, 103, true},
        {"minimise, no minimise icon", TBorderIcons{biSystemMenu, biMaximize}, 103, false},
        {"restore, no minimise icon", TBorderIcons{biSystemMenu, biMaximize}, 102, true},
        {"close, no minimise icon", TBorderIcons{biSystemMenu, biMaximize}, 101, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Case);
        s.child->SetBorderIcons(c.Icons);
        testing_support::PumpMessages();
        s.provider->SetHotHT(0, false);
        s.provider->biClicked = false;
        SendMessageW(s.Wnd(), WM_NCLBUTTONDOWN, c.Code, 0);
        EXPECT_EQ(s.provider->biClicked, c.Pressed);
        EXPECT_EQ(s.provider->CurrentHT == static_cast<int>(c.Code), c.Pressed);
        s.provider->SetHotHT(0, false);
        s.provider->biClicked = false;
    }
}

// A press on an MDI child's icon drops its system menu just below the
// child's caption at its left edge (a minimised child's caption is
// shorter), not below the icon as on other forms.
// An MDI child's caption cover spans its header only, and a child that its
// parent's client hides altogether gets none.
TEST(ProviderMDIFrame, AnMDIChildsCaptionCoverIsItsHeaderWhereItShows)
{
    TMDIFrameScene s;
    ASSERT_EQ(s.childProvider->BorderForm, nullptr);
    const TWndMethod old = s.childProvider->OldWndProc;
    bool covered = false;
    RECT coverRect{};
    s.childProvider->OldWndProc = [&](TMessage& M) {
        if (M.Msg == WM_SETTEXT) {
            covered = CoverShown(s.childProvider);
            if (covered)
                GetWindowRect(s.childProvider->CaptForm->GetHandle(), &coverRect);
        }
        old(M);
    };
    SendMessageW(s.ChildWnd(), WM_SETTEXT, 0, reinterpret_cast<LPARAM>(L"Shown"));
    ASSERT_TRUE(covered);
    EXPECT_EQ(coverRect.bottom - coverRect.top, s.childProvider->HeaderHeight());
    EXPECT_EQ(coverRect.right - coverRect.left, s.child->GetWidth());

    // Moved beyond the parent's client area: nothing of it shows.
    SetWindowPos(s.ChildWnd(), nullptr, 3000, 3000, 0, 0, SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
    testing_support::PumpMessages();
    SendMessageW(s.ChildWnd(), WM_SETTEXT, 0, reinterpret_cast<LPARAM>(L"Hidden"));
    EXPECT_FALSE(covered);
    EXPECT_EQ(s.childProvider->CaptForm, nullptr);
    s.childProvider->OldWndProc = old;
}

TEST(ProviderMDIFrame, AnMDIChildsSystemMenuDropsBelowItsCaption)
{
    TMDIFrameScene s;
    auto* edit = New<TEdit>(s.child);
    edit->SetParent(s.child);
    edit->SetBounds(4, 4, 80, 22);
    for (WPARAM command : {SC_RESTORE, SC_MINIMIZE}) {
        SCOPED_TRACE(command == SC_MINIMIZE ? "minimised" : "restored");
        s.Command(command);
        SendMessageW(s.ClientWnd(), WM_MDIACTIVATE, reinterpret_cast<WPARAM>(s.ChildWnd()), 0);
        if (command != SC_MINIMIZE)
            edit->SetFocus();
        testing_support::PumpMessages();
        ASSERT_EQ(Screen->ActiveForm(), s.child);
        RECT r{};
        GetWindowRect(s.ChildWnd(), &r);
        const std::vector<RECT> opened =
            MenusOpenedBy([&] { SendMessageW(s.ChildWnd(), WM_NCLBUTTONDOWN, HTSYSMENU, MAKELPARAM(r.left + 8, r.top + 8)); });
        ASSERT_EQ(opened.size(), 1u) << "the skin's menu, not the system's too";
        // The form's origin as the provider finds it on the screen.
        const TPoint origin = s.childProvider->GetFormOrigin();
        const int expectedTop = origin.y + GetSystemMetrics(SM_CYCAPTION) + 4 - (command == SC_MINIMIZE ? 16 : 0);
        EXPECT_EQ(opened.back().left, origin.x);
        EXPECT_EQ(opened.back().top, expectedTop);
    }
}

// Maximising a child that is maximised already is handed on to the MDI
// parent by the system, which maximises the parent: so it goes with the
// skin, with the skin off, and without any provider (the reference).
TEST(ProviderMDIFrame, MaximisingAMaximisedChildMaximisesTheParent)
{
    for (const char* row : {"skinned", "the skin off", "without providers"}) {
        SCOPED_TRACE(row);
        TMDIFrameScene s;
        if (row[0] == 't') {
            s.scene.manager->SetActive(false);
            testing_support::PumpMessages();
        } else if (row[0] == 'w') {
            s.childProvider->Free();
            s.provider->Free();
            testing_support::PumpMessages();
        }
        s.Command(SC_MAXIMIZE);
        ASSERT_TRUE(IsZoomed(s.ChildWnd()));
        ASSERT_FALSE(IsZoomed(s.Wnd()));
        s.Command(SC_MAXIMIZE);
        EXPECT_TRUE(IsZoomed(s.Wnd()));
        EXPECT_TRUE(IsZoomed(s.ChildWnd()));
        EXPECT_EQ(s.parent->GetWindowState(), wsMaximized);
    }
}

// Minimised, an MDI parent takes its border window along (nothing of its
// frame stays beside the minimised window), a freshly made one as one that
// was restored before, with its child maximised or not; restored, the
// border window is back around it.
TEST(ProviderMDIFrame, AMinimisedMDIParentTakesItsBorderWindowAlong)
{
    for (const bool childMaximised : {false, true})
        for (const bool restoredBefore : {false, true}) {
            SCOPED_TRACE(std::string(childMaximised ? "child maximised" : "child normal") +
                         (restoredBefore ? ", minimised and restored before" : ", freshly made"));
            TMDIFrameScene s(true);
            if (childMaximised)
                s.Command(SC_MAXIMIZE);
            auto border = [&s]() -> HWND {
                const TacProviderBorderForm* b = ProviderBorderForm(s.provider);
                return b && b->AForm && b->AForm->HandleAllocated() ? b->AForm->GetHandle() : nullptr;
            };
            ASSERT_NE(border(), nullptr);
            ASSERT_TRUE(IsWindowVisible(border()));
            for (int round = restoredBefore ? 0 : 1; round < 2; ++round) {
                SendMessageW(s.Wnd(), WM_SYSCOMMAND, SC_MINIMIZE, 0);
                testing_support::PumpMessages();
                ASSERT_TRUE(IsIconic(s.Wnd()));
                EXPECT_TRUE(!border() || !IsWindowVisible(border())) << "a border window beside the minimised parent";
                SendMessageW(s.Wnd(), WM_SYSCOMMAND, SC_RESTORE, 0);
                testing_support::PumpMessages();
                ASSERT_FALSE(IsIconic(s.Wnd()));
                ASSERT_NE(border(), nullptr);
                EXPECT_TRUE(IsWindowVisible(border()));
                RECT framed{}, parent{};
                GetWindowRect(border(), &framed);
                GetWindowRect(s.Wnd(), &parent);
                EXPECT_TRUE(framed.left < parent.left && framed.top < parent.top && framed.right > parent.right &&
                            framed.bottom > parent.bottom)
                    << "the border window around the parent";
                EXPECT_EQ(IsZoomed(s.ChildWnd()) != FALSE, childMaximised);
            }
        }
}

// The child's maximise button restores it, and then no child is the
// maximised one any more.
TEST(ProviderMDIFrame, AChildRestoredByItsButtonIsNoLongerTheMaximisedOne)
{
    TMDIFrameScene s;
    s.Command(SC_MAXIMIZE);
    ASSERT_TRUE(IsZoomed(s.ChildWnd()));
    ASSERT_EQ(ActiveChildProvider, s.childProvider);
    s.childProvider->biClicked = true;
    SendMessageW(s.ChildWnd(), WM_NCLBUTTONUP, HTMAXBUTTON, 0);
    testing_support::PumpMessages();
    EXPECT_FALSE(IsZoomed(s.ChildWnd()));
    EXPECT_EQ(ActiveChildProvider, nullptr);
}
