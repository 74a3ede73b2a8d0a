// Which windows the dialog hook skins, and which handler the control table
// gives each child of a skinned system dialog. Every row is a real window.
#include "DialogScene.h"
#include "acTrackHandlers.h"
#include "MDIForms.h"
#include "PlatformProbe.h"
#include "ExtCtrls.h"
#include "ScopeExit.h"
#include "StdCtrls.h"
#include "sCommonData.h"
#include "sMessages.h"

#include <commctrl.h>
#include "acButtonHandlers.h"
#include "acCheckBoxHandler.h"
#include "acPanelHandlers.h"
#include "acStaticHandlers.h"
#include "OwnMessages.h"

using namespace dialog_scene;

namespace {

// Form classes of the rows (their class names are what the rules read).
class TMessageForm : public TForm {
public:
    using TForm::TForm;
};
class TfcPopup : public TForm {
public:
    using TForm::TForm;
};
class TFCPopup : public TForm {
public:
    using TForm::TForm;
};

enum TFormKind { fkForm, fkMessageForm, fkExcluded, fkExcludedOtherCase };

struct TFormRow {
    const char* Name;
    TFormKind Kind;
    intptr_t Tag;
    TacSkinningRules Rules;
    bool Answer;        // what a look at the made window says (True: handled or to stay unskinned)
    bool Provider;      // the hook gave it a provider with a run-time skin provider
};

const TFormRow FormRows[] = {
    {"tagged 256", fkForm, 256, {srStdForms, srStdDialogs}, true, false},
    {"tagged 256 + 1", fkForm, 257, {srStdForms, srStdDialogs}, true, false},
    {"tagged 1 only", fkForm, 1, {srStdForms, srStdDialogs}, false, true},
    {"excluded class", fkExcluded, 0, {srStdForms, srStdDialogs}, false, false},
    {"excluded name in another case", fkExcludedOtherCase, 0, {srStdForms}, false, true},
    {"message form under std dialogs", fkMessageForm, 0, {srStdDialogs}, false, true},
    {"message form without std dialogs", fkMessageForm, 0, {srStdForms}, false, false},
    {"other form under std dialogs only", fkForm, 0, {srStdDialogs}, false, false},
    {"other form under std forms", fkForm, 0, {srStdForms}, false, true},
};

TForm* MakeForm(TFormKind Kind)
{
    switch (Kind) {
    case fkMessageForm: return New<TMessageForm>(Application);
    case fkExcluded: return New<TfcPopup>(Application);
    case fkExcludedOtherCase: return New<TFCPopup>(Application);
    default: return New<TForm>(Application);
    }
}

} // namespace

TEST(SystemDialogHook, FormsFollowTheSkipTagTheExclusionListAndTheRules)
{
    TDialogScene scene;
    ASSERT_TRUE(scene.Ready());
    for (const TFormRow& row : FormRows) {
        SCOPED_TRACE(row.Name);
        scene.manager->SetSkinningRules(row.Rules);
        TOwned<TForm> form(MakeForm(row.Kind));
        form->SetTag(row.Tag);
        form->SetBounds(300, 200, 200, 120);
        // The hook sees the form's window made.
        HWND wnd = form->GetHandle();
        acDials::TacProvider* provider = FindWindowProvider(wnd);
        // A later look (its activation) attaches nothing more.
        EXPECT_EQ(AttachWindowProvider(wnd), row.Answer);
        EXPECT_EQ(FindWindowProvider(wnd), provider);
        EXPECT_EQ(provider != nullptr, row.Provider);
        if (provider) {
            EXPECT_NE(provider->sp, nullptr);
            EXPECT_EQ(provider->ListSW, nullptr);
            EXPECT_EQ(provider->sp->Form, form.get());
            EXPECT_FALSE(provider->sp->FMakeSkinMenu);
        }
        form.reset();
        // The form took its provider with it.
        EXPECT_EQ(FindWindowProvider(wnd), nullptr);
    }
}

// A manager streamed onto a form that was made before any manager existed
// skins that form when it has been read.
TEST(SystemDialogHook, TheManagersOwnFormIsSkinnedWhenTheManagerIsRead)
{
    TOwned<TForm> form(New<TForm>(nullptr));
    form->SetBounds(300, 200, 200, 120);
    HWND wnd = form->GetHandle();
    ASSERT_EQ(FindWindowProvider(wnd), nullptr);
    TDialogScene scene;
    ASSERT_TRUE(scene.Ready());
    auto* manager = New<TsSkinManager>(form.get());
    manager->BeginLoading();
    manager->SetSkinDirectory(scene.dir.Path());
    manager->EndLoading();
    acDials::TacProvider* provider = FindWindowProvider(wnd);
    ASSERT_NE(provider, nullptr);
    EXPECT_EQ(provider->sp->Form, form.get());
    form.reset();
    EXPECT_EQ(FindWindowProvider(wnd), nullptr);
}

TEST(SystemDialogHook, UnderCompositionAFormSkinnedWhileShownIsRepaintedAtOnce)
{
    TDialogScene scene;
    ASSERT_TRUE(scene.Ready());
    const TWindows10Probe probe;
    for (const bool composition : {false, true}) {
        SCOPED_TRACE(composition ? "composition" : "no composition");
        PlatformProbe().CompositionEnabled = composition;
        // Made and shown while forms are not skinned, then looked at again.
        scene.manager->SetSkinningRules({srStdDialogs});
        TOwned<TForm> form(New<TForm>(Application));
        form->SetBounds(300, 200, 200, 120);
        form->Show();
        testing_support::PumpMessages();
        HWND wnd = form->GetHandle();
        ASSERT_EQ(FindWindowProvider(wnd), nullptr);
        scene.manager->SetSkinningRules({srStdForms, srStdDialogs});
        ValidateRect(wnd, nullptr);
        AttachWindowProvider(wnd);
        acDials::TacProvider* provider = FindWindowProvider(wnd);
        ASSERT_NE(provider, nullptr);
        ASSERT_NE(provider->sp, nullptr);
        // Under composition the form is painted before the look returns;
        // otherwise the repaint is left to the message loop.
        RECT pending{};
        EXPECT_EQ(GetUpdateRect(wnd, &pending, FALSE) != FALSE, !composition);
        testing_support::PumpMessages();
        EXPECT_FALSE(GetUpdateRect(wnd, &pending, FALSE));
    }
}

TEST(SystemDialogHook, DialogsAreSkinnedAsTheyAreCreatedWithinTheRules)
{
    TDialogScene scene;
    ASSERT_TRUE(scene.Ready());
    constexpr DWORD style = WS_POPUP | WS_CAPTION | WS_SYSMENU | DS_MODALFRAME;

    // Two skinned dialogs are visible: a third stays as it is.
    TDialog first(style, 0, L"First"), second(style, 0, L"Second");
    ASSERT_NE(DialogHandler(first.Wnd), nullptr);
    ASSERT_NE(DialogHandler(second.Wnd), nullptr);
    first.Show();
    second.Show();
    TDialog third(style, 0, L"Third");
    EXPECT_EQ(FindWindowProvider(third.Wnd), nullptr);

    // One holding a toolbar (as the file dialog does) is skinned all the same.
    TDialog withBar(style, 0, L"With bar");
    EXPECT_EQ(FindWindowProvider(withBar.Wnd), nullptr);   // created before its children
    CreateWindowExW(0, TOOLBARCLASSNAMEW, L"", WS_CHILD | WS_VISIBLE, 0, 0, 100, 24, withBar.Wnd, nullptr, nullptr,
                    nullptr);
    withBar.Show();   // its activation looks again
    AttachWindowProvider(withBar.Wnd);
    EXPECT_NE(DialogHandler(withBar.Wnd), nullptr);
    DestroyWindow(withBar.Wnd);
    DestroyWindow(third.Wnd);

    // Closed dialogs no longer count.
    DestroyWindow(second.Wnd);
    EXPECT_EQ(CountVisibleDialogProviders(), 1);
    TDialog fourth(style, 0, L"Fourth");
    EXPECT_NE(DialogHandler(fourth.Wnd), nullptr);

    // A child "#32770" and a borderless popup are left alone.
    TDialog child(WS_CHILD | DS_CONTROL, 0, L"");
    EXPECT_EQ(FindWindowProvider(child.Wnd), nullptr);
    (void)child;
    TDialog bare(WS_POPUP, 0, L"Bare");
    EXPECT_EQ(FindWindowProvider(bare.Wnd), nullptr);
    EXPECT_FALSE(AttachWindowProvider(bare.Wnd));

    // Without the standard-dialogs rule nothing is skinned.
    DestroyWindow(fourth.Wnd);
    scene.manager->SetSkinningRules({srStdForms});
    TDialog ruled(style, 0, L"Ruled");
    EXPECT_EQ(FindWindowProvider(ruled.Wnd), nullptr);
}

// A repaint of the forms after a skin change reaches the skinned dialogs
// too: they are no forms of the application.
TEST(SystemDialogHook, RepaintingTheFormsRedrawsTheShownDialogsFrameAndChildren)
{
    TDialogScene scene;
    ASSERT_TRUE(scene.Ready());
    TDialog dialog(WS_POPUP | WS_CAPTION | WS_SYSMENU | DS_MODALFRAME, 0, L"Shown");
    ASSERT_NE(DialogHandler(dialog.Wnd), nullptr);
    const HWND child = CreateWindowExW(0, L"STATIC", L"text", WS_CHILD | WS_VISIBLE, 10, 10, 80, 20, dialog.Wnd,
                                       nullptr, nullptr, nullptr);
    dialog.Show();
    ValidateRect(dialog.Wnd, nullptr);
    ValidateRect(child, nullptr);
    ASSERT_FALSE(GetUpdateRect(dialog.Wnd, nullptr, FALSE));
    ASSERT_FALSE(GetUpdateRect(child, nullptr, FALSE));

    scene.manager->RepaintForms(false);
    EXPECT_TRUE(GetUpdateRect(dialog.Wnd, nullptr, FALSE));
    EXPECT_TRUE(GetUpdateRect(child, nullptr, FALSE));
    testing_support::PumpMessages();
}

TEST(SystemDialogHook, TheApplicationMayRefuseADialog)
{
    TDialogScene scene;
    ASSERT_TRUE(scene.Ready());
    HWND asked = nullptr;
    scene.manager->OnSysDlgInit = [&](TacSysDlgData& Data, bool& Allow) {
        asked = Data.WindowHandle;
        Allow = false;
    };
    TDialog dialog(WS_POPUP | WS_CAPTION | WS_SYSMENU, 0, L"Refused");
    EXPECT_EQ(asked, dialog.Wnd);
    EXPECT_EQ(FindWindowProvider(dialog.Wnd), nullptr);
    EXPECT_FALSE(HasSkinHandler(dialog.Wnd));
    // Refused counts as handled: nothing else is tried on it.
    EXPECT_TRUE(AttachWindowProvider(dialog.Wnd));
}

TEST(SystemDialogHook, TheChildrenOfAnMdiParentSkinnedLaterGetProvidersOfTheirOwn)
{
    TDialogScene scene;
    ASSERT_TRUE(scene.Ready());
    // Made while forms are not skinned: nobody has a provider.
    scene.manager->SetSkinningRules({srStdDialogs});
    TOwned<TMDIParentForm> parent(New<TMDIParentForm>(nullptr));
    parent->SetBounds(60, 60, 400, 300);
    parent->Show();
    std::vector<TMDIChildForm*> children;   // owned by the parent
    for (int i = 0; i < 3; ++i) {
        auto* child = New<TMDIChildForm>(parent.get(), parent.get());
        child->SetBounds(10 + 20 * i, 10 + 20 * i, 160, 120);
        child->Show();
        children.push_back(child);
    }
    // One child skinned by a provider of its own beforehand keeps it alone.
    auto* ownProvider = New<TsSkinProvider>(children[2]);
    testing_support::PumpMessages();
    ASSERT_EQ(FindWindowProvider(parent->GetHandle()), nullptr);
    ASSERT_EQ(FindWindowProvider(children[0]->GetHandle()), nullptr);
    // A child is found as a form by its handle.
    EXPECT_EQ(FindFormByHandle(children[1]->GetHandle()), children[1]);

    scene.manager->SetSkinningRules({srStdForms, srStdDialogs});
    EXPECT_TRUE(AttachWindowProvider(parent->GetHandle()));
    acDials::TacProvider* parentProvider = FindWindowProvider(parent->GetHandle());
    ASSERT_NE(parentProvider, nullptr);
    EXPECT_EQ(parentProvider->sp->Form, parent.get());
    for (int i = 0; i < 2; ++i) {
        SCOPED_TRACE(i);
        acDials::TacProvider* provider = FindWindowProvider(children[i]->GetHandle());
        ASSERT_NE(provider, nullptr);
        EXPECT_EQ(provider->GetOwner(), children[i]);
        ASSERT_NE(provider->sp, nullptr);
        EXPECT_EQ(provider->sp->Form, children[i]);
        EXPECT_NE(provider->sp, parentProvider->sp);
    }
    EXPECT_EQ(FindWindowProvider(children[2]->GetHandle()), nullptr);
    EXPECT_EQ(GetOwnerSkinProvider(children[2]), ownProvider);
    // The children take their providers with them.
    HWND first = children[0]->GetHandle();
    children[0]->Free();
    EXPECT_EQ(FindWindowProvider(first), nullptr);
    parent.reset();
    EXPECT_TRUE(std::none_of(ProviderList->begin(), ProviderList->end(), [](::TacProvider* p) { return p; }));
}

TEST(SystemDialogControlTable, ChildrenMadeLaterAreHandledWhenTheDialogIsTold)
{
    TDialogScene scene;
    ASSERT_TRUE(scene.Ready());
    TDialog dialog(WS_POPUP | WS_CAPTION | WS_SYSMENU, 0, L"Later");
    acDials::TacProvider* provider = FindWindowProvider(dialog.Wnd);
    ASSERT_NE(provider, nullptr);
    dialog.Show();
    HWND edit = CreateWindowExW(0, L"EDIT", L"", WS_CHILD | WS_VISIBLE | WS_BORDER, 10, 10, 80, 20, dialog.Wnd, nullptr,
                                nullptr, nullptr);
    ASSERT_NE(edit, nullptr);
    EXPECT_FALSE(HasSkinHandler(edit));
    SendOwnMessage(dialog.Wnd, SkinCommandMessage, SkinCommandWParam(SKC_INIT_CHILD_WINDOWS), 0);
    EXPECT_TRUE(HasSkinHandler(edit));
    EXPECT_TRUE(std::any_of(provider->acSkinnedCtrls.begin(), provider->acSkinnedCtrls.end(),
                            [edit](TacMainWnd* h) { return h && h->CtrlHandle == edit; }));
    // A child asking for the section whose colours it takes gets the
    // dialog's (the skin is newer than 10.25).
    TacStateSectionRequest request;
    request.SkinIndex = -5;
    EXPECT_EQ(QueryWndParentSkinIndex(dialog.Wnd, request), 1);
    EXPECT_EQ(request.SkinIndex, scene.manager->GetSkinIndex(L"DIALOG"));
}

TEST(SystemDialogHook, AMessageBoxIsSkinnedAndLeavesNothingBehind)
{
    TDialogScene scene;
    ASSERT_TRUE(scene.Ready());
    SetCursorPos(0, 0);
    // The first boxes make what the process keeps (fonts, classes, caches).
    for (int i = 0; i < 2; ++i) {
        testing_support::AnswerNextMessageBox([](HWND) { return IDOK; });
        MessageBoxW(nullptr, L"Warm-up", L"Box", MB_OK);
        PurgeWindowProviders();
        testing_support::PumpMessages();
    }
    const DWORD gdiBefore = testing_support::GdiObjectCount();

    bool skinned = false;
    int cacheWidth = 0;
    testing_support::AnswerNextMessageBox([&](HWND box) {
        acDials::TacDialogWnd* handler = DialogHandler(box);
        skinned = handler != nullptr;
        if (handler && handler->SkinData && handler->SkinData->FCacheBmp)
            cacheWidth = handler->SkinData->FCacheBmp->GetWidth();
        return IDOK;
    });
    EXPECT_EQ(MessageBoxW(nullptr, L"Skinned?", L"Box", MB_OK), IDOK);
    EXPECT_TRUE(skinned);
    EXPECT_GT(cacheWidth, 0);
    // The closed box's provider goes with the next look at the list.
    PurgeWindowProviders();
    EXPECT_TRUE(std::none_of(ProviderList->begin(), ProviderList->end(), [](::TacProvider* p) { return p; }));
    testing_support::PumpMessages();
    EXPECT_LE(testing_support::GdiObjectCount(), gdiBefore);
    // Nor does any further box add to them.
    for (int i = 0; i < 3; ++i) {
        testing_support::AnswerNextMessageBox([](HWND) { return IDOK; });
        MessageBoxW(nullptr, L"Again", L"Box", MB_OK);
        PurgeWindowProviders();
        testing_support::PumpMessages();
    }
    EXPECT_LE(testing_support::GdiObjectCount(), gdiBefore);
}

// ---------------------------------------------------------------------------
// The control table.

namespace {

struct TControlRow {
    const char* Name;
    const wchar_t* Class;
    DWORD Style;
    DWORD ExStyle;
    int Height;
    const wchar_t* Handler;   // empty: none
    const wchar_t* Section;   // the row's section, else the handler kind's own
};

constexpr DWORD Visible = WS_CHILD | WS_VISIBLE;

const TControlRow ControlRows[] = {
    {"static icon with edge", L"Static", Visible | SS_ICON, WS_EX_STATICEDGE, 20, L"TacEdgeWnd", L"EDIT"},
    {"static icon", L"Static", Visible | SS_ICON, 0, 20, L"TacIconWnd", L"TRANSPARENT"},
    {"static bitmap", L"Static", Visible | SS_BITMAP, 0, 20, L"TacIconWnd", L"TRANSPARENT"},
    {"static etched frame", L"Static", Visible | SS_ETCHEDFRAME, 0, 20, L"TacStaticWnd", L"TRANSPARENT"},
    {"static grey rectangle", L"Static", Visible | SS_GRAYRECT, 0, 20, L"", L""},
    {"static owner-drawn", L"Static", Visible | SS_OWNERDRAW, 0, 20, L"", L""},
    {"static text", L"Static", Visible | SS_LEFT, 0, 20, L"TacStaticWnd", L"TRANSPARENT"},
    {"nested dialog page", L"#32770", Visible | DS_CONTROL, 0, 40, L"TacTransPanelWnd", L"TRANSPARENT"},
    {"visible edit", L"Edit", Visible | WS_BORDER, 0, 20, L"TacEditWnd", L"EDIT"},
    {"hidden edit", L"Edit", WS_CHILD | WS_BORDER, 0, 20, L"", L""},
    {"push button", L"Button", Visible | BS_PUSHBUTTON, 0, 24, L"TacBtnWnd", L"BUTTON"},
    {"default button", L"Button", Visible | BS_DEFPUSHBUTTON, 0, 24, L"TacBtnWnd", L"BUTTON"},
    {"check box", L"Button", Visible | BS_AUTOCHECKBOX, 0, 20, L"TacCheckBoxWnd", L"CHECKBOX"},
    {"three-state box", L"Button", Visible | BS_3STATE, 0, 20, L"TacCheckBoxWnd", L"CHECKBOX"},
    {"automatic three-state box (type 6)", L"Button", Visible | BS_AUTO3STATE, 0, 20, L"TacBtnWnd", L"BUTTON"},
    {"radio button", L"Button", Visible | BS_AUTORADIOBUTTON, 0, 20, L"TacCheckBoxWnd", L"CHECKBOX"},
    {"group box", L"Button", Visible | BS_GROUPBOX, 0, 40, L"TacGroupBoxWnd", L"GROUPBOX"},
    {"split button", L"Button", Visible | BS_SPLITBUTTON, 0, 24, L"TacSplitBtnWnd", L"BUTTON"},
    {"user button", L"Button", Visible | BS_USERBUTTON, 0, 24, L"TacBtnWnd", L"BUTTON"},
    {"owner-drawn button", L"Button", Visible | BS_OWNERDRAW, 0, 24, L"", L""},
    {"owner-drawn tbutton", L"TButton", Visible | BS_OWNERDRAW, 0, 24, L"TacBtnWnd", L"BUTTON"},
    {"combo box", L"ComboBox", Visible | CBS_DROPDOWNLIST, 0, 100, L"TacComboBoxWnd", L"COMBOBOX"},
    {"list box", L"ListBox", Visible | WS_BORDER, 0, 40, L"TacEditWnd", L"EDIT"},
    {"size grip", L"ScrollBar", Visible | SBS_SIZEGRIP, 0, 16, L"TacSizerWnd", L"TRANSPARENT"},
    {"plain scroll bar", L"ScrollBar", Visible | SBS_HORZ, 0, 16, L"", L""},
    {"link", L"SysLink", Visible, 0, 20, L"TacLinkWnd", L"TRANSPARENT"},
    {"progress bar", L"msctls_progress32", Visible, 0, 16, L"TacContainerWnd", L"TRANSPARENT"},
    {"hidden progress bar", L"msctls_progress32", WS_CHILD, 0, 16, L"", L""},
    {"search box 24 high", L"DirectUIHWND", Visible, 0, 24, L"TacSearchWnd", L"TRANSPARENT"},
    {"search box 25 high", L"DirectUIHWND", Visible, 0, 25, L"", L""},
    {"notify sink", L"CtrlNotifySink", Visible, 0, 20, L"", L""},
};

} // namespace

TEST(SystemDialogControlTable, EachChildGetsTheHandlerAndSectionOfItsRow)
{
    TDialogScene scene;
    ASSERT_TRUE(scene.Ready());
    INITCOMMONCONTROLSEX icc{sizeof(icc), ICC_LINK_CLASS | ICC_PROGRESS_CLASS | ICC_STANDARD_CLASSES};
    InitCommonControlsEx(&icc);
    RegisterPlainClass(L"TButton");
    RegisterPlainClass(L"DirectUIHWND");
    RegisterPlainClass(L"CtrlNotifySink");

    TDialog dialog(WS_POPUP | WS_CAPTION | WS_SYSMENU | DS_MODALFRAME, 0, L"Controls", 400, 300);
    acDials::TacProvider* provider = FindWindowProvider(dialog.Wnd);
    ASSERT_NE(provider, nullptr);
    std::vector<HWND> children;
    int y = 0;
    for (const TControlRow& row : ControlRows) {
        children.push_back(CreateWindowExW(row.ExStyle, row.Class, L"x", row.Style, 0, y, 80, row.Height, dialog.Wnd,
                                           nullptr, nullptr, nullptr));
        y += 2;
    }
    // The children are attached when the dialog first paints.
    dialog.Show();
    for (size_t i = 0; i < std::size(ControlRows); ++i) {
        const TControlRow& row = ControlRows[i];
        SCOPED_TRACE(row.Name);
        ASSERT_NE(children[i], nullptr);
        TacMainWnd* handler = nullptr;
        for (TacMainWnd* h : provider->acSkinnedCtrls)
            if (h && h->CtrlHandle == children[i])
                handler = h;
        if (!*row.Handler) {
            EXPECT_EQ(handler, nullptr);
            continue;
        }
        EXPECT_NE(handler, nullptr);
        if (!handler)
            continue;
        EXPECT_EQ(handler->ClassName(), row.Handler);
        ASSERT_NE(handler->SkinData, nullptr);
        EXPECT_EQ(handler->SkinData->FSkinSection, row.Section);
        EXPECT_FALSE(handler->SkinData->FUpdating);
        EXPECT_EQ(handler->ParentWnd, dialog.Wnd);
        RECT r;
        GetWindowRect(children[i], &r);
        EXPECT_EQ(handler->WndSize.cy, r.bottom - r.top);
        EXPECT_FALSE(AddSkinHandlerFlag);
    }
    // Adding again makes nothing new; a window without a handler is still
    // answered True; only a zero handle is refused.
    const size_t made = provider->acSkinnedCtrls.size();
    EXPECT_TRUE(provider->AddControl(children[0]));
    const auto ownerDrawn = std::find_if(std::begin(ControlRows), std::end(ControlRows), [](const TControlRow& r) {
        return std::string(r.Name) == "owner-drawn button";
    });
    EXPECT_TRUE(provider->AddControl(children[static_cast<size_t>(ownerDrawn - std::begin(ControlRows))]));
    EXPECT_EQ(provider->acSkinnedCtrls.size(), made);
    EXPECT_FALSE(provider->AddControl(nullptr));
}

TEST(SystemDialogControlTable, CommonControlsGetTheirHandlersAndSections)
{
    TDialogScene scene;
    ASSERT_TRUE(scene.Ready());
    INITCOMMONCONTROLSEX icc{sizeof(icc), ICC_TAB_CLASSES | ICC_LISTVIEW_CLASSES | ICC_UPDOWN_CLASS | ICC_BAR_CLASSES};
    InitCommonControlsEx(&icc);
    TDialog dialog(WS_POPUP | WS_CAPTION | WS_SYSMENU, 0, L"Common", 300, 200);
    acDials::TacProvider* provider = FindWindowProvider(dialog.Wnd);
    ASSERT_NE(provider, nullptr);
    const struct {
        const wchar_t* Class;
        DWORD Style;
        const wchar_t* Handler;
        const wchar_t* Section;
    } rows[] = {
        {WC_TABCONTROLW, 0, L"TacTabControlWnd", L"PAGECONTROL"},
        {WC_TABCONTROLW, 0x2000, L"", L""},
        {WC_LISTVIEWW, 0, L"TacListViewWnd", L"EDIT"},
        {UPDOWN_CLASSW, 0, L"TacSpinWnd", L"SPEEDBUTTON_SMALL"},
        {TRACKBAR_CLASSW, 0, L"TacTrackWnd", L"TRACKBAR"},
        {TOOLBARCLASSNAMEW, 0x200, L"TacToolBarWnd", L"BAR"},
        {TOOLBARCLASSNAMEW, 0, L"TacToolBarWnd", L"TRANSPARENT"},
    };
    std::vector<HWND> children;
    int y = 0;
    for (const auto& row : rows) {
        children.push_back(CreateWindowExW(0, row.Class, L"", Visible | row.Style, 0, y, 60, 24, dialog.Wnd, nullptr,
                                           nullptr, nullptr));
        y += 26;
    }
    dialog.Show();
    for (size_t i = 0; i < std::size(rows); ++i) {
        SCOPED_TRACE(testing::Message() << i);
        TacMainWnd* handler = nullptr;
        for (TacMainWnd* h : provider->acSkinnedCtrls)
            if (h && h->CtrlHandle == children[i])
                handler = h;
        if (!*rows[i].Handler) {
            EXPECT_EQ(handler, nullptr);
            continue;
        }
        ASSERT_NE(handler, nullptr);
        EXPECT_EQ(handler->ClassName(), rows[i].Handler);
        ASSERT_NE(handler->SkinData, nullptr);
        EXPECT_EQ(handler->SkinData->FSkinSection, rows[i].Section);
        if (auto* spin = dynamic_cast<TacSpinWnd*>(handler))
            EXPECT_EQ(spin->lOffset, 2);
        if (std::wstring(rows[i].Class) == WC_LISTVIEWW)
            EXPECT_TRUE(handler->DlgMode);
    }
}

TEST(SystemDialogHook, TheHookLivesFromTheSkinsAnnouncementToItsRemoval)
{
    TDialogScene scene;
    ASSERT_TRUE(scene.Ready());
    {
        TDialog dialog(WS_POPUP | WS_CAPTION | WS_SYSMENU, 0, L"Skinned");
        dialog.Show();
        EXPECT_NE(FindWindowProvider(dialog.Wnd), nullptr);
        EXPECT_TRUE(HasSkinHandler(dialog.Wnd));
    }
    TDialog open(WS_POPUP | WS_CAPTION | WS_SYSMENU, 0, L"Open while the skin goes");
    open.Show();
    ASSERT_NE(FindWindowProvider(open.Wnd), nullptr);
    scene.manager->SetActive(false);
    EXPECT_FALSE(scene.manager->GlobalHookInstalled);
    EXPECT_TRUE(!ProviderList || ProviderList->empty()) << "every provider went with the hook";
    EXPECT_FALSE(HasSkinHandler(open.Wnd));
    TDialog after(WS_POPUP | WS_CAPTION | WS_SYSMENU, 0, L"After");
    after.Show();
    EXPECT_EQ(FindWindowProvider(after.Wnd), nullptr) << "a window made afterwards is left alone";
    EXPECT_FALSE(HasSkinHandler(after.Wnd));
    scene.manager->SetActive(true);
    EXPECT_TRUE(scene.manager->GlobalHookInstalled) << "once more for the next announcement";
}

// The thread hook is the platform's object: it is counted while it lives,
// and removing the skin or the manager leaves none behind.
TEST(SystemDialogHook, TheHookIsCountedWhileItLivesAndNoneStaysBehind)
{
    const DWORD hooks = testing_support::HookCount();
    {
        TDialogScene scene;
        ASSERT_TRUE(scene.Ready());
        EXPECT_EQ(testing_support::HookCount(), hooks + 1);
        scene.manager->SetActive(false);
        EXPECT_EQ(testing_support::HookCount(), hooks);
        scene.manager->SetActive(true);
        EXPECT_EQ(testing_support::HookCount(), hooks + 1);
    }
    EXPECT_EQ(testing_support::HookCount(), hooks);
}

TEST(SystemDialogControlTable, WithoutAnActiveSkinNothingIsHooked)
{
    TDialogScene scene;
    ASSERT_TRUE(scene.Ready());
    scene.manager->SetActive(false);
    TDialog dialog(WS_POPUP | WS_CAPTION | WS_SYSMENU, 0, L"Inactive");
    HWND button = CreateWindowExW(0, L"Button", L"b", Visible, 0, 0, 60, 20, dialog.Wnd, nullptr, nullptr, nullptr);
    dialog.Show();
    EXPECT_FALSE(HasSkinHandler(dialog.Wnd));
    EXPECT_FALSE(HasSkinHandler(button));
}

TEST(SystemDialogHook, DialogsWithSkinnedChildrenLeaveNoGdiObjectBehind)
{
    // A child with the dialog's font and one without (the handlers then make
    // a font from the system's): neither may keep a font per dialog.
    TDialogScene scene;
    ASSERT_TRUE(scene.Ready());
    for (const wchar_t* childClass : {L"Button", L"Static"}) {
        SCOPED_TRACE(testing::Message() << std::string(childClass, childClass + wcslen(childClass)));
        DWORD before = 0;
        for (int i = 0; i < 4; ++i) {
            {
                TDialog dialog(WS_POPUP | WS_CAPTION | WS_SYSMENU | DS_MODALFRAME, 0, L"Children");
                ASSERT_NE(DialogHandler(dialog.Wnd), nullptr);
                CreateWindowExW(0, childClass, L"x", WS_CHILD | WS_VISIBLE, 0, 0, 60, 20, dialog.Wnd, nullptr, nullptr,
                                nullptr);
                dialog.Show();
                ASSERT_FALSE(FindWindowProvider(dialog.Wnd)->acSkinnedCtrls.empty());
            }
            PurgeWindowProviders();
            testing_support::PumpMessages();
            // The first round makes what the process keeps.
            if (i == 0)
                before = testing_support::GdiObjectCount();
        }
        EXPECT_EQ(testing_support::GdiObjectCount(), before);
    }
}

// A class-library panel inside a system dialog takes the skin's colours: its
// labels the global font colour over a transparent background, its own
// colour the global colour; its windowed children are skinned with it.
TEST(SystemDialogControlTable, APanelOfTheClassLibraryTakesTheSkinsColoursForItsChildren)
{
    TDialogScene scene;
    ASSERT_TRUE(scene.Ready());
    TDialog dialog(WS_POPUP | WS_CAPTION | WS_SYSMENU | DS_MODALFRAME, 0, L"Panel", 300, 200);
    ASSERT_NE(FindWindowProvider(dialog.Wnd), nullptr);
    TOwned<TPanel> panel(New<TPanel>(nullptr));
    panel->SetParentWindow(dialog.Wnd);
    panel->SetBounds(10, 10, 200, 100);
    panel->SetColor(clRed);
    auto* label = New<TLabel>(panel.get());
    label->SetParent(panel.get());
    label->SetCaption(L"Label");
    label->GetFont()->SetColor(clLime);
    label->SetTransparent(false);
    auto* button = New<TButton>(panel.get());
    button->SetParent(panel.get());
    button->SetBounds(10, 40, 80, 24);
    panel->HandleNeeded();
    button->HandleNeeded();
    ShowWindow(panel->GetHandle(), SW_SHOW);
    dialog.Show();
    ASSERT_TRUE(HasSkinHandler(panel->GetHandle()));
    EXPECT_TRUE(HasSkinHandler(button->GetHandle()));
    EXPECT_EQ(label->GetFont()->GetColor(), scene.manager->GetGlobalFontColor());
    EXPECT_TRUE(label->GetTransparent());
    EXPECT_EQ(panel->GetColor(), scene.manager->GetGlobalColor());
    panel.reset();
    DestroyWindow(dialog.Wnd);
    testing_support::PumpMessages();
}

namespace {

// Counts the repaint commands a window gets before anything of ours sees them.
LRESULT CALLBACK CountRepaints(HWND Wnd, UINT Msg, WPARAM WParam, LPARAM LParam, UINT_PTR, DWORD_PTR Count)
{
    if (Msg == SkinCommandMessage && HIWORD(WParam) == SKC_REPAINT)
        ++*reinterpret_cast<int*>(Count);
    return DefSubclassProc(Wnd, Msg, WParam, LParam);
}

} // namespace

// A form with a border window moved or sized to its end: every window the
// dialog hook skins repaints over it, the forms it gave a run-time provider
// as well as the dialogs (here the moved form's own entry).
TEST(SystemDialogHook, EveryHookedWindowRepaintsWhenABorderedFormWasMoved)
{
    // A skin of forms with extended borders (it has no dialog section).
    TDialogScene scene(L"Borders");
    ASSERT_TRUE(scene.manager->IsDefault() && scene.manager->GlobalHookInstalled &&
                scene.manager->CommonSkinData.Active);
    scene.manager->SetExtendedBorders(true);
    scene.manager->SetSkinningRules({srStdForms, srStdDialogs});
    TOwned<TForm> form(New<TForm>(Application));
    form->SetBorderStyle(bsSizeable);
    form->SetBounds(300, 200, 260, 160);
    form->Show();
    testing_support::PumpMessages();
    HWND wnd = form->GetHandle();
    acDials::TacProvider* entry = FindWindowProvider(wnd);
    ASSERT_NE(entry, nullptr);
    ASSERT_NE(entry->sp, nullptr);
    ASSERT_NE(entry->sp->BorderForm, nullptr) << "the form has a border window";
    int repaints = 0;
    SetWindowSubclass(wnd, CountRepaints, 1, reinterpret_cast<DWORD_PTR>(&repaints));
    SendMessageW(wnd, WM_EXITSIZEMOVE, 0, 0);
    RemoveWindowSubclass(wnd, CountRepaints, 1);
    EXPECT_EQ(repaints, 1);
}
