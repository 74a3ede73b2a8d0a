// The menu line of a skinned form and its MDI support with the "Caption"
// test skin: the lines a narrowed form's menu bar wraps to, counted from the
// real bar; the rebuild of the bar guarded against re-entry; an MDI parent
// with three children over the system's MDI client: the window list made
// afresh at each opening, a click bringing a child to the front, the MDI
// client's handler attached once, the active child's commands, and the
// "acMDIIcons" window that lives only while a menu of the parent tracks.
#include "MDIForms.h"
#include "ScopeExit.h"
#include "SkinnedControls.h"
#include "acDials.h"
#include "acSBUtils.h"
#include "sMDIForm.h"
#include "sGraphUtils.h"
#include "sMDISupport.h"
#include "sSkinMenus.h"
#include "sSkinProvider.h"
#include <map>
#include <memory>

using namespace skinned_controls;

namespace {

TsSkinProvider* SkinForm(TCustomForm* Form, TsSkinManager* Manager)
{
    auto* provider = New<TsSkinProvider>(Form);
    provider->FCommonData->SetSkinManager(Manager);
    provider->FCommonData->UpdateIndexes(true);
    provider->PrepareForm();
    return provider;
}

TMenuItem* AddItem(TComponent* Owner, TMenuItem* Parent, const wchar_t* Caption)
{
    auto* item = New<TMenuItem>(Owner);
    item->SetCaption(Caption);
    Parent->Add(item);
    return item;
}

// The distinct rows the bar's items lie on, read from the system.
int RowsOfBar(HWND Wnd)
{
    HMENU bar = GetMenu(Wnd);
    std::vector<LONG> tops;
    for (int i = 0; i < GetMenuItemCount(bar); ++i) {
        RECT r{};
        if (GetMenuItemRect(Wnd, bar, static_cast<UINT>(i), &r) &&
            std::find(tops.begin(), tops.end(), r.top) == tops.end())
            tops.push_back(r.top);
    }
    return static_cast<int>(tops.size());
}

// The MDI client's handler as the tests make it: a real handler of the
// native-paint kind stands in for the MDI client's own kind.
int madeClientHandlers = 0;
TacMainWnd* MakeClientHandler(HWND Client, const TacSkinParams& Params, TsSkinManager* Manager, TsSkinProvider*)
{
    ++madeClientHandlers;
    return CreateThirdPartyHandler(22, Client, true, Params, Manager, nullptr);
}

// A child that records, while the system handles them, its system commands
// and what the skin showed at that moment.
class TRecordingChild : public TMDIChildForm {
public:
    using TMDIChildForm::TMDIChildForm;
    std::function<void(WPARAM Command)> OnCommand;   // as the command is passed on

protected:
    void WndProc(TMessage& Message) override
    {
        if (Message.Msg == WM_SYSCOMMAND && OnCommand)
            OnCommand(Message.WParam & 0xFFF0);
        TMDIChildForm::WndProc(Message);
    }
};

struct TMDIScene {
    TControlsScene scene{"Caption"};
    TOwned<TMDIParentForm> parent;
    TMainMenu* menu = nullptr;
    TMenuItem* windowItem = nullptr;
    TsSkinProvider* provider = nullptr;
    std::vector<TRecordingChild*> children;   // owned by the parent
    std::vector<TsSkinProvider*> childProviders;
    TacMDIClientHandlerMaker savedMaker = MDIClientHandlerMaker;
    TacMDISupportMaker savedSupportMaker = MDISupportMaker;

    TMDIScene()
    {
        scene.form->Hide();
        madeClientHandlers = 0;
        // The window handlers' start-up is not this suite's: their MDI
        // support is made as the program's start-up would make it.
        sMDIForm_Initialize();
        MDIClientHandlerMaker = &MakeClientHandler;
        parent.reset(New<TMDIParentForm>(nullptr));
        parent->SetBounds(80, 80, 520, 380);
        parent->SetCaption(L"");
        menu = New<TMainMenu>(parent.get());
        AddItem(parent.get(), menu->GetItems(), L"File");
        windowItem = AddItem(parent.get(), menu->GetItems(), L"Window");
        AddItem(parent.get(), windowItem, L"Tile");
        parent->WindowMenu = windowItem;
        parent->SetMenu(menu);
        parent->Show();
        testing_support::PumpMessages();
        provider = SkinForm(parent.get(), scene.manager.get());
        for (int i = 0; i < 3; ++i) {
            auto* child = New<TRecordingChild>(parent.get(), parent.get());
            child->SetCaption(L"Child " + std::to_wstring(i));
            child->SetBounds(10 + 30 * i, 10 + 30 * i, 200, 150);
            child->Show();
            childProviders.push_back(SkinForm(child, scene.manager.get()));
            children.push_back(child);
        }
        testing_support::PumpMessages();
    }
    ~TMDIScene()
    {
        parent.reset();
        MDIClientHandlerMaker = savedMaker;
        MDISupportMaker = savedSupportMaker;
        testing_support::PumpMessages();
    }
    TsSkinProvider* ProviderOf(TCustomForm* Child) const
    {
        for (size_t i = 0; i < children.size(); ++i)
            if (children[i] == Child)
                return childProviders[i];
        return nullptr;
    }
    // The provider's window-list entries: caption and check mark.
    std::vector<std::pair<std::wstring, bool>> WindowList() const
    {
        std::vector<std::pair<std::wstring, bool>> list;
        for (int i = 0; i < windowItem->Count(); ++i)
            if ((windowItem->Items(i)->GetTag() & 0x200) && !windowItem->Items(i)->IsLine())
                list.emplace_back(windowItem->Items(i)->GetCaption(), windowItem->Items(i)->GetChecked());
        return list;
    }
};

} // namespace

TEST(MenuLine, LinesOfANarrowedFormAndTheRebuildGuard)
{
    TControlsScene scene("Caption");
    scene.form->Hide();
    TOwned<TForm> form(New<TForm>(nullptr));
    form->SetBounds(100, 100, 600, 200);
    form->SetCaption(L"");
    auto* menu = New<TMainMenu>(form.get());
    for (int i = 0; i < 9; ++i)
        AddItem(form.get(), menu->GetItems(), (L"Item number " + std::to_wstring(i)).c_str());
    form->SetMenu(menu);
    form->Show();
    testing_support::PumpMessages();
    TsSkinProvider* provider = SkinForm(form.get(), scene.manager.get());
    EXPECT_EQ(provider->MenuHeight(), GetSystemMetrics(SM_CYMENU) - 1);
    EXPECT_TRUE(provider->MenuPresent());
    std::vector<int> seen;
    for (int width : {1000, 600, 420, 300, 220}) {
        form->SetWidth(width);
        testing_support::PumpMessages();
        provider->FLinesCount = -1;
        const int rows = RowsOfBar(form->GetHandle());
        EXPECT_EQ(provider->GetLinesCount(), rows) << "width " << width;
        seen.push_back(rows);
    }
    EXPECT_NE(std::find(seen.begin(), seen.end(), 2), seen.end()) << "the bar wrapped to two lines";
    EXPECT_NE(std::find(seen.begin(), seen.end(), 3), seen.end()) << "and to three";

    // A horizontal scroll bar below the client takes height from it, not
    // from the bar: the count stays with the rows.
    HWND wnd = form->GetHandle();
    for (int width : {1000, 420}) {
        form->SetWidth(width);
        ShowScrollBar(wnd, SB_HORZ, TRUE);
        testing_support::PumpMessages();
        ASSERT_TRUE(GetWindowLongW(wnd, GWL_STYLE) & WS_HSCROLL);
        provider->FLinesCount = -1;
        EXPECT_EQ(provider->GetLinesCount(), RowsOfBar(wnd)) << "width " << width << " with a scroll bar";
        ShowScrollBar(wnd, SB_HORZ, FALSE);
        testing_support::PumpMessages();
    }

    // The rebuild answers False while it runs (a frame change it causes
    // reaches the form, which asks again).
    std::vector<bool> inner;
    auto previous = form->WindowProc;
    form->WindowProc = [&](TMessage& Message) {
        if (Message.Msg == WM_NCCALCSIZE)
            inner.push_back(provider->UpdateMenu());
        previous(Message);
    };
    EXPECT_TRUE(provider->UpdateMenu());
    form->WindowProc = previous;
    EXPECT_FALSE(inner.empty()) << "the rebuild changed the frame";
    EXPECT_EQ(std::count(inner.begin(), inner.end(), true), 0);

    // A dialog has no menu line.
    form->SetBorderStyle(bsDialog);
    EXPECT_EQ(provider->MenuHeight(), 0);
    EXPECT_FALSE(provider->MenuPresent());
}

TEST(MDISupport, WindowListMadeAfreshAndAClickActivates)
{
    TMDIScene s;
    ASSERT_EQ(MDIChildCount(s.parent.get()), 3);
    ASSERT_EQ(MDISkinProvider, s.provider);
    TCustomForm* active = ActiveMDIChild(s.parent.get());
    ASSERT_NE(active, nullptr);
    for (int opening = 0; opening < 2; ++opening) {
        SendMessageW(s.parent->GetHandle(), WM_INITMENUPOPUP, reinterpret_cast<WPARAM>(s.windowItem->GetHandle()),
                     MAKELPARAM(1, 0));
        const auto list = s.WindowList();
        ASSERT_EQ(list.size(), 3u) << "opening " << opening;
        for (int i = 0; i < 3; ++i) {
            const std::wstring caption = L"Child " + std::to_wstring(i);
            const auto n = std::count_if(list.begin(), list.end(), [&](const auto& e) { return e.first == caption; });
            EXPECT_EQ(n, 1) << caption;
        }
        for (const auto& entry : list)
            EXPECT_EQ(entry.second, entry.first == active->GetCaption()) << entry.first;
    }
    // A click on another child's entry brings it to the front.
    TMenuItem* other = nullptr;
    for (int i = 0; i < s.windowItem->Count(); ++i)
        if (s.windowItem->Items(i)->GetCaption() != active->GetCaption() && (s.windowItem->Items(i)->GetTag() & 0x200) &&
            !s.windowItem->Items(i)->IsLine())
            other = s.windowItem->Items(i);
    ASSERT_NE(other, nullptr);
    const std::wstring wanted = other->GetCaption();
    other->Click();
    testing_support::PumpMessages();
    ASSERT_NE(ActiveMDIChild(s.parent.get()), nullptr);
    EXPECT_EQ(ActiveMDIChild(s.parent.get())->GetCaption(), wanted);
}

TEST(MDISupport, ClientHandlerOnceAndTheActiveChildsCommands)
{
    TMDIScene s;
    auto* support = dynamic_cast<TsMDIForm*>(s.provider->MDIForm);
    ASSERT_NE(support, nullptr);
    EXPECT_EQ(madeClientHandlers, 1);
    support->ConnectToClient();
    support->ConnectToClient();
    EXPECT_EQ(madeClientHandlers, 1) << "attached once";
    EXPECT_TRUE(HasSkinHandler(s.parent->ClientHandle()));

    // The close goes through the child's own close query.
    TCustomForm* active = ActiveMDIChild(s.parent.get());
    ASSERT_NE(active, nullptr);
    int asked = 0;
    active->OnCloseQuery = [&](TObject*, bool& CanClose) {
        ++asked;
        CanClose = false;
    };
    support->CloseClick(nullptr);
    testing_support::PumpMessages();
    EXPECT_EQ(asked, 1);
    EXPECT_TRUE(IsWindowVisible(active->GetHandle()));
    active->OnCloseQuery = nullptr;
    support->MinClick(nullptr);
    testing_support::PumpMessages();
    EXPECT_TRUE(IsIconic(active->GetHandle()));
    // The minimised child made active again is the one restored.
    SendMessageW(s.parent->ClientHandle(), WM_MDIACTIVATE, reinterpret_cast<WPARAM>(active->GetHandle()), 0);
    ASSERT_EQ(ActiveMDIChild(s.parent.get()), active);
    support->RestoreClick(nullptr);
    testing_support::PumpMessages();
    EXPECT_FALSE(IsIconic(active->GetHandle()));

    // A form in design mode gets no handler, however often it is asked.
    support->DestroyScrolls();
    EXPECT_FALSE(HasSkinHandler(s.parent->ClientHandle()));
    s.parent->SetDesigning(true);
    support->ConnectToClient();
    s.parent->SetDesigning(false);
    EXPECT_EQ(support->ListSW, nullptr);
    EXPECT_EQ(madeClientHandlers, 1) << "none made in design mode";
    support->ConnectToClient();
    EXPECT_TRUE(HasSkinHandler(s.parent->ClientHandle()));
    EXPECT_EQ(madeClientHandlers, 2);

    // Without the skin the handler goes and none is made.
    s.provider->FCommonData->SkinIndex = -1;
    support->RefreshMDIScrolls();
    EXPECT_EQ(support->ListSW, nullptr);
    EXPECT_FALSE(HasSkinHandler(s.parent->ClientHandle()));
    EXPECT_EQ(madeClientHandlers, 2);
}

TEST(MDISupport, IconsWindowOnlyWhileAMenuTracks)
{
    TMDIScene s;
    TCustomForm* active = ActiveMDIChild(s.parent.get());
    ASSERT_NE(active, nullptr);
    SendMessageW(active->GetHandle(), WM_SYSCOMMAND, SC_MAXIMIZE, 0);
    testing_support::PumpMessages();
    ASSERT_TRUE(IsZoomed(active->GetHandle()));
    EXPECT_EQ(FindWindowW(nullptr, L"acMDIIcons"), nullptr);
    SendMessageW(s.parent->GetHandle(), WM_CAPTURECHANGED, 0, 0);
    HWND icons = FindWindowW(nullptr, L"acMDIIcons");
    ASSERT_NE(icons, nullptr);
    RECT r{};
    GetWindowRect(icons, &r);
    EXPECT_EQ(r.right - r.left, 60);
    EXPECT_EQ(r.bottom - r.top, GetSystemMetrics(SM_CYMENU) + 3);
    SendMessageW(s.parent->GetHandle(), WM_EXITMENULOOP, 0, 0);
    EXPECT_EQ(FindWindowW(nullptr, L"acMDIIcons"), nullptr);
    EXPECT_EQ(MDIIconsForm, nullptr);
}

TEST(MDISupport, MaximisedChildsButtonsInTheMenuLine)
{
    TMDIScene s;
    TCustomForm* active = ActiveMDIChild(s.parent.get());
    ASSERT_NE(active, nullptr);
    EXPECT_FALSE(s.provider->MDIChildButtonsInMenu());
    SendMessageW(active->GetHandle(), WM_SYSCOMMAND, SC_MAXIMIZE, 0);
    testing_support::PumpMessages();
    ASSERT_TRUE(s.provider->MDIChildButtonsInMenu());
    s.provider->FCommonData->BGChanged = true;
    s.provider->PaintAll();
    TBitmap* image = s.provider->FCommonData->FCacheBmp;
    ASSERT_NE(image, nullptr);
    const TsCaptionButton* buttons[] = {&s.provider->MDIClose, &s.provider->MDIMax, &s.provider->MDIMin};
    for (const TsCaptionButton* b : buttons)
        ASSERT_FALSE(b->cpRect.IsEmpty());
    EXPECT_LT(s.provider->MDIMax.cpRect.right, s.provider->MDIClose.cpRect.left + 1);
    EXPECT_LT(s.provider->MDIMin.cpRect.right, s.provider->MDIMax.cpRect.left + 1);
    // The close glyph of the test skin (#800000, blue by state) in its place.
    const TRect close = s.provider->MDIClose.cpRect;
    const COLORREF c = PixelAt(image, (close.left + close.right) / 2, (close.top + close.bottom) / 2);
    EXPECT_EQ(GetRValue(c), 0x80);
    EXPECT_EQ(GetGValue(c), 0x00);
    // The buttons answer the hit test and act on the active child.
    const TPoint origin = s.provider->GetFormOrigin();
    const TRect min = s.provider->MDIMin.cpRect;
    EXPECT_EQ(s.provider->HitTest(TPoint(origin.x + (close.left + close.right) / 2,
                                         origin.y + (close.top + close.bottom) / 2)),
              101);
    EXPECT_EQ(s.provider->HitTest(TPoint(origin.x + (min.left + min.right) / 2, origin.y + (min.top + min.bottom) / 2)),
              103);
    SendMessageW(s.parent->GetHandle(), WM_NCLBUTTONDOWN, 102, 0);
    SendMessageW(s.parent->GetHandle(), WM_NCLBUTTONUP, 102, 0);
    testing_support::PumpMessages();
    EXPECT_FALSE(IsZoomed(active->GetHandle())) << "restored through its own command";
    EXPECT_FALSE(s.provider->MDIChildButtonsInMenu());
}

// The menu line starts with the active child's icon while that child is
// maximised and shows a system menu with an icon; the skinned menus ask the
// MDI main form's provider.
namespace {

// Whether the middle of the first item of the MDI parent's bar (the
// maximised child's icon) shows nothing but the "Caption" skin's menu line
// (#A08020 inactive, #B09030 active) in the parent's image painted afresh.
bool IconPlaceShowsOnlyTheLine(TsSkinProvider* P)
{
    P->FCommonData->BGChanged = true;
    P->PaintAll();
    HWND wnd = P->Form->GetHandle();
    RECT r{}, window{};
    GetMenuItemRect(wnd, GetMenu(wnd), 0, &r);
    GetWindowRect(wnd, &window);
    const TPoint o = P->MenuLineImageOffset();
    OffsetRect(&r, o.x - window.left, o.y - window.top);
    TBitmap* image = P->FCommonData->FCacheBmp;
    const int cx = (r.left + r.right) / 2, cy = (r.top + r.bottom) / 2;
    for (int y = cy - 3; y <= cy + 3; ++y)
        for (int x = cx - 3; x <= cx + 3; ++x) {
            const Cardinal pixel = GetBitmap32Pixel(image, x, y) & 0xFFFFFF;
            if (pixel != 0xA08020 && pixel != 0xB09030)
                return false;
        }
    return true;
}

} // namespace

TEST(MDISupport, TheMaximisedChildsIconIsAskedOfTheMainFormsProvider)
{
    TMDIScene s;
    TsSkinableMenus* menus = SkinableMenusOf(s.scene.manager.get());
    ASSERT_EQ(MDISkinProvider, s.provider);
    TCustomForm* active = ActiveMDIChild(s.parent.get());
    ASSERT_NE(active, nullptr);
    EXPECT_FALSE(menus->HasMaximizedMDIChildIcon()) << "not maximised";
    SendMessageW(active->GetHandle(), WM_SYSCOMMAND, SC_MAXIMIZE, 0);
    testing_support::PumpMessages();
    ASSERT_TRUE(IsZoomed(active->GetHandle()));
    EXPECT_TRUE(menus->HasMaximizedMDIChildIcon());
    EXPECT_FALSE(IconPlaceShowsOnlyTheLine(s.provider)) << "the child's icon in the menu line";
    {
        // Neither the window nor its class with an icon: none to show.
        HWND wnd = active->GetHandle();
        ASSERT_EQ(SendMessageW(wnd, WM_GETICON, ICON_SMALL, 0), 0);
        ASSERT_EQ(SendMessageW(wnd, WM_GETICON, ICON_BIG, 0), 0);
        const ULONG_PTR big = GetClassLongPtrW(wnd, GCLP_HICON), small = GetClassLongPtrW(wnd, GCLP_HICONSM);
        SetClassLongPtrW(wnd, GCLP_HICON, 0);
        SetClassLongPtrW(wnd, GCLP_HICONSM, 0);
        const bool withoutIcon = menus->HasMaximizedMDIChildIcon();
        // Nor does the menu line: no icon of the application in its place.
        const bool onlyTheLine = IconPlaceShowsOnlyTheLine(s.provider);
        SetClassLongPtrW(wnd, GCLP_HICON, static_cast<LONG_PTR>(big));
        SetClassLongPtrW(wnd, GCLP_HICONSM, static_cast<LONG_PTR>(small));
        EXPECT_FALSE(withoutIcon);
        EXPECT_TRUE(onlyTheLine);
    }
    MDISkinProvider = nullptr;
    EXPECT_FALSE(menus->HasMaximizedMDIChildIcon()) << "no main form's provider";
    MDISkinProvider = s.provider;

    // A child without a system menu, maximised, shows no icon.
    auto* bare = New<TRecordingChild>(s.parent.get(), s.parent.get());
    bare->SetBorderIcons(TBorderIcons{biMinimize, biMaximize});
    bare->Show();
    testing_support::PumpMessages();
    ASSERT_EQ(ActiveMDIChild(s.parent.get()), bare);
    SendMessageW(bare->GetHandle(), WM_SYSCOMMAND, SC_MAXIMIZE, 0);
    testing_support::PumpMessages();
    ASSERT_TRUE(IsZoomed(bare->GetHandle()));
    EXPECT_FALSE(menus->HasMaximizedMDIChildIcon());
}

TEST(MenuLine, PopupsStillReachTheFormsOwnHandlers)
{
    TControlsScene scene("Caption");
    scene.form->Hide();
    int seen = 0;   // outlives the form, whose procedure counts into it
    TOwned<TForm> form(New<TForm>(nullptr));
    form->SetBounds(100, 100, 400, 200);
    auto* menu = New<TMainMenu>(form.get());
    TMenuItem* file = AddItem(form.get(), menu->GetItems(), L"File");
    AddItem(form.get(), file, L"Open");
    form->SetMenu(menu);
    form->Show();
    testing_support::PumpMessages();
    // The form's own procedure, under the provider's hook.
    auto own = form->WindowProc;
    form->WindowProc = [&seen, own](TMessage& Message) {
        if (Message.Msg == WM_INITMENUPOPUP)
            ++seen;
        own(Message);
    };
    SkinForm(form.get(), scene.manager.get());
    for (bool skinned : {true, false}) {
        scene.manager->SetSkinnedPopups(skinned);
        const int before = seen;
        SendMessageW(form->GetHandle(), WM_INITMENUPOPUP, reinterpret_cast<WPARAM>(file->GetHandle()), 0);
        EXPECT_EQ(seen, before + 1) << "skinned popups " << skinned;
    }
}

namespace {

HWND paintedWindow = nullptr;
int childPaints = 0;
LRESULT CALLBACK CountChildPaints(int Code, WPARAM WParam, LPARAM LParam)
{
    const auto* msg = reinterpret_cast<const CWPSTRUCT*>(LParam);
    if (Code == HC_ACTION && msg->hwnd == paintedWindow && msg->message == WM_PAINT)
        ++childPaints;
    return CallNextHookEx(nullptr, Code, WParam, LParam);
}

} // namespace

TEST(MDISupport, ChildCommandsAsTheSkinSeesThem)
{
    TMDIScene s;
    auto* active = dynamic_cast<TRecordingChild*>(ActiveMDIChild(s.parent.get()));
    ASSERT_NE(active, nullptr);
    TsSkinProvider* childProvider = s.ProviderOf(active);
    ASSERT_NE(childProvider, nullptr);
    HWND wnd = active->GetHandle();
    struct TSeen {
        WPARAM Command;
        bool Visible;          // WS_VISIBLE while the system handles it
        bool ParentUpdating;   // the MDI parent's image held meanwhile
        bool InMenu;           // the child's menu flag
    };
    std::vector<TSeen> seen;
    active->OnCommand = [&](WPARAM Command) {
        seen.push_back({Command, (GetWindowLongW(wnd, GWL_STYLE) & WS_VISIBLE) != 0,
                        s.provider->FCommonData->FUpdateCount > 0, childProvider->InMenu});
    };
    paintedWindow = wnd;
    childPaints = 0;
    HHOOK hook = SetWindowsHookExW(WH_CALLWNDPROC, CountChildPaints, nullptr, GetCurrentThreadId());
    ASSERT_TRUE(hook);
    SendMessageW(wnd, WM_SYSCOMMAND, SC_MAXIMIZE, 0);
    UnhookWindowsHookEx(hook);
    ASSERT_EQ(seen.size(), 1u);
    EXPECT_FALSE(seen[0].Visible) << "hidden while the system maximises it";
    EXPECT_FALSE(seen[0].ParentUpdating) << "a maximise does not hold the parent";
    EXPECT_TRUE(IsZoomed(wnd));
    EXPECT_TRUE(IsWindowVisible(wnd)) << "shown again";
    EXPECT_GT(childPaints, 0) << "and painted";
    EXPECT_EQ(ActiveChildProvider, childProvider);

    // The menu key of a child goes nowhere.
    seen.clear();
    SendMessageW(wnd, WM_SYSCOMMAND, SC_KEYMENU, ' ');
    EXPECT_TRUE(seen.empty());

    // A close runs with the child's menu flag up; refused, the flag is down
    // again and the child still there.
    int asked = 0;
    active->OnCloseQuery = [&](TObject*, bool& CanClose) {
        ++asked;
        CanClose = false;
    };
    SendMessageW(wnd, WM_SYSCOMMAND, SC_CLOSE, 0);
    testing_support::PumpMessages();
    ASSERT_EQ(seen.size(), 1u);
    EXPECT_TRUE(seen[0].InMenu);
    EXPECT_TRUE(seen[0].ParentUpdating) << "a maximised child's close holds the parent";
    EXPECT_EQ(asked, 1);
    EXPECT_FALSE(childProvider->InMenu);
    EXPECT_TRUE(IsWindowVisible(wnd));
    active->OnCloseQuery = nullptr;

    // A maximised child that minimises holds the parent's image meanwhile,
    // and lets it go afterwards.
    seen.clear();
    SendMessageW(wnd, WM_SYSCOMMAND, SC_MINIMIZE, 0);
    testing_support::PumpMessages();
    ASSERT_EQ(seen.size(), 1u);
    EXPECT_TRUE(seen[0].ParentUpdating);
    EXPECT_TRUE(IsIconic(wnd));
    EXPECT_EQ(s.provider->FCommonData->FUpdateCount, 0);
    EXPECT_EQ(s.provider->FCommonData->CtrlSkinState & 0x800, 0u);
}

TEST(MDISupport, ARestoredChildLeavesNoOtherMaximised)
{
    TMDIScene s;
    TRecordingChild* first = s.children[0];
    TRecordingChild* second = s.children[1];
    SendMessageW(first->GetHandle(), WM_SYSCOMMAND, SC_MAXIMIZE, 0);
    testing_support::PumpMessages();
    ASSERT_TRUE(IsZoomed(first->GetHandle()));
    SendMessageW(second->GetHandle(), WM_SYSCOMMAND, SC_RESTORE, 0);
    testing_support::PumpMessages();
    for (TRecordingChild* child : s.children)
        EXPECT_FALSE(child != second && IsZoomed(child->GetHandle())) << child->GetCaption();
}

TEST(MDISupport, IconsWindowShowsTheChildsButtons)
{
    TMDIScene s;
    TCustomForm* active = ActiveMDIChild(s.parent.get());
    ASSERT_NE(active, nullptr);
    SendMessageW(active->GetHandle(), WM_SYSCOMMAND, SC_MAXIMIZE, 0);
    testing_support::PumpMessages();
    s.provider->FCommonData->BGChanged = true;
    s.provider->PaintAll();
    TBitmap* image = s.provider->FCommonData->FCacheBmp;
    ASSERT_NE(image, nullptr);
    SendMessageW(s.parent->GetHandle(), WM_CAPTURECHANGED, 0, 0);
    ASSERT_NE(MDIIconsForm, nullptr);
    HWND icons = MDIIconsForm->GetHandle();
    RECT iconsRect{}, formRect{};
    GetWindowRect(icons, &iconsRect);
    GetWindowRect(s.parent->GetHandle(), &formRect);
    const int w = iconsRect.right - iconsRect.left, h = iconsRect.bottom - iconsRect.top;
    // Its painting, as WM_PAINT gives it, into a picture of our own.
    TOwned<TBitmap> shown(MakeBitmap32(w, h));
    static_cast<TControlCanvas*>(MDIIconsForm->GetCanvas())->PaintOn(shown->GetCanvas()->GetHandle(), [&] {
        MDIIconsForm->OnPaint(MDIIconsForm);
    });
    // The close button of the child lies under the window and shows in it
    // (the test skin's small close glyph: #800000, blue by state).
    const TPoint offset = s.provider->MenuLineImageOffset();
    const TRect close = s.provider->MDIClose.cpRect;
    const int x = (close.left + close.right) / 2 - offset.x - (iconsRect.left - formRect.left);
    const int y = (close.top + close.bottom) / 2 - offset.y - (iconsRect.top - formRect.top);
    ASSERT_TRUE(x >= 0 && x < w && y >= 0 && y < h) << x << "," << y;
    const COLORREF c = PixelAt(shown.get(), x, y);
    EXPECT_EQ(GetRValue(c), 0x80);
    EXPECT_EQ(GetGValue(c), 0x00);
    SendMessageW(s.parent->GetHandle(), WM_EXITMENULOOP, 0, 0);
    EXPECT_EQ(MDIIconsForm, nullptr);
}

namespace {

// Top items that fill their place with a colour of their own, recording
// each drawing's canvas and state.
// The record lives as long as the last item's handler: a form freed after
// this object still draws its bar through them (a record on the stack gone
// by then was written into freed memory).
struct TColouredItems {
    struct TDraw {
        TMenuItem* Item;
        HDC DC;
        TRect Rect;
        UINT State;
    };
    struct TRecord {
        std::vector<TDraw> Draws;
        std::map<TMenuItem*, COLORREF> Colours;
    };
    std::shared_ptr<TRecord> Record = std::make_shared<TRecord>();
    std::vector<TDraw>& Draws = Record->Draws;
    std::map<TMenuItem*, COLORREF>& Colours = Record->Colours;

    void Take(TMenuItem* Item, COLORREF Colour)
    {
        Colours[Item] = Colour;
        Item->OnMeasureItem = [](TObject*, TCanvas*, int& Width, int& Height) {
            Width = 70;
            Height = GetSystemMetrics(SM_CYMENU) - 1;
        };
        Item->OnAdvancedDrawItem = [record = Record](TObject* Sender, TCanvas* Canvas, RECT R, TOwnerDrawState State) {
            auto* item = static_cast<TMenuItem*>(Sender);
            record->Draws.push_back({item, Canvas->GetHandle(), TRect(R), State});
            TBrushHandle brush(CreateSolidBrush(record->Colours[item]));
            FillRect(Canvas->GetHandle(), &R, brush.Get());
        };
    }
};

// An item's place in the form image, from the window's real bar.
TRect ImageRectOf(TsSkinProvider* Provider, HWND Wnd, int Position)
{
    RECT item{}, window{};
    GetMenuItemRect(Wnd, GetMenu(Wnd), static_cast<UINT>(Position), &item);
    GetWindowRect(Wnd, &window);
    const TPoint o = Provider->MenuLineImageOffset();
    return TRect(item.left - window.left + o.x, item.top - window.top + o.y, item.right - window.left + o.x,
                 item.bottom - window.top + o.y);
}

COLORREF CentreOf(TBitmap* Image, const TRect& R)
{
    return PixelAt(Image, (R.left + R.right) / 2, (R.top + R.bottom) / 2);
}

} // namespace

TEST(MenuLine, ItemsDrawnIntoTheImageAndOneRedrawnAlone)
{
    TControlsScene scene("Caption");
    scene.form->Hide();
    // The items' drawing handlers go before the form: its hide at the end
    // must not paint a picture through them.
    scene.manager->AnimEffects()->FormHide->Active = false;
    TOwned<TForm> form(New<TForm>(nullptr));
    form->SetBounds(100, 100, 500, 220);
    form->SetCaption(L"");
    auto* menu = New<TMainMenu>(form.get());
    TMenuItem* items[] = {AddItem(form.get(), menu->GetItems(), L"File"),
                          AddItem(form.get(), menu->GetItems(), L"Hidden"),
                          AddItem(form.get(), menu->GetItems(), L"Edit")};
    items[1]->SetVisible(false);
    form->SetMenu(menu);
    form->Show();
    testing_support::PumpMessages();
    TsSkinProvider* provider = SkinForm(form.get(), scene.manager.get());
    testing_support::PumpMessages();
    ASSERT_TRUE(provider->MenusInitialized);
    ASSERT_TRUE(items[0]->OnAdvancedDrawItem) << "the skinned menus draw the line";
    TColouredItems coloured;
    const COLORREF colours[] = {RGB(0xE0, 0x10, 0x20), RGB(0x10, 0xE0, 0x20), RGB(0x20, 0x10, 0xE0)};
    for (int i = 0; i < 3; ++i)
        coloured.Take(items[i], colours[i]);
    provider->RepaintMenu();
    provider->FCommonData->BGChanged = true;
    provider->PaintAll();
    TBitmap* image = provider->FCommonData->FCacheBmp;
    ASSERT_NE(image, nullptr);
    HWND wnd = form->GetHandle();
    ASSERT_EQ(GetMenuItemCount(GetMenu(wnd)), 2);
    // Each shown item at its place in the bar; the hidden one nowhere.
    EXPECT_EQ(CentreOf(image, ImageRectOf(provider, wnd, 0)), colours[0]);
    EXPECT_EQ(CentreOf(image, ImageRectOf(provider, wnd, 1)), colours[2]);
    for (const auto& draw : coloured.Draws) {
        EXPECT_NE(draw.Item, items[1]);
        EXPECT_EQ(draw.DC, image->GetCanvas()->GetHandle());
        EXPECT_EQ(draw.State, static_cast<UINT>(odNoAccel | 0x400));
    }

    // One item drawn again alone, in the state asked for.
    coloured.Draws.clear();
    coloured.Colours[items[2]] = RGB(0x70, 0x70, 0x05);
    const TRect edit = ImageRectOf(provider, wnd, 1);
    provider->RedrawMenuLineItem(items[2], edit, odSelected);
    ASSERT_EQ(coloured.Draws.size(), 1u);
    EXPECT_EQ(coloured.Draws[0].State, static_cast<UINT>(odSelected));
    EXPECT_EQ(coloured.Draws[0].Rect, edit);
    EXPECT_EQ(CentreOf(image, edit), RGB(0x70, 0x70, 0x05));
    EXPECT_EQ(CentreOf(image, ImageRectOf(provider, wnd, 0)), colours[0]) << "the others untouched";

    // Not an item of the window's bar: the hidden one, another menu's.
    TOwned<TPopupMenu> other(New<TPopupMenu>(nullptr));
    auto* foreign = New<TMenuItem>(other.get());
    other->GetItems()->Add(foreign);
    coloured.Take(foreign, RGB(1, 2, 3));
    provider->RedrawMenuLineItem(items[1], edit, 0);
    provider->RedrawMenuLineItem(foreign, edit, 0);
    EXPECT_TRUE(coloured.Draws.size() == 1u);
    EXPECT_EQ(CentreOf(image, edit), RGB(0x70, 0x70, 0x05));
}

TEST(MenuLine, MergedMenusAndTheActiveChildsMenu)
{
    // A merged menu is no bar of the form's own, and no line of the skin.
    {
        TControlsScene scene("Caption");
        scene.form->Hide();
        TOwned<TForm> form(New<TForm>(nullptr));
        form->SetBounds(100, 100, 400, 200);
        auto* menu = New<TMainMenu>(form.get());
        AddItem(form.get(), menu->GetItems(), L"File");
        form->SetMenu(menu);
        form->Show();
        testing_support::PumpMessages();
        TsSkinProvider* provider = SkinForm(form.get(), scene.manager.get());
        ASSERT_NE(GetMenu(form->GetHandle()), nullptr);
        EXPECT_TRUE(provider->MenuPresent());
        menu->SetAutoMerge(true);
        EXPECT_EQ(GetMenu(form->GetHandle()), nullptr);
        EXPECT_FALSE(provider->MenuPresent());
        EXPECT_FALSE(provider->HasMainMenuLine());
        EXPECT_EQ(provider->MenuHeight(), 0);
        menu->SetAutoMerge(false);
        EXPECT_NE(GetMenu(form->GetHandle()), nullptr);
        EXPECT_TRUE(provider->MenuPresent());
    }
    // An MDI parent whose own items are all hidden has a line while its
    // active child's menu shows an item; merged, its bar stays but no line.
    TMDIScene s;
    TMenuItem* top = s.parent->GetMenu()->GetItems();
    for (int i = 0; i < top->Count(); ++i)
        top->Items(i)->SetVisible(false);
    EXPECT_FALSE(s.provider->MenuPresent()) << "no child has a menu";
    TCustomForm* active = ActiveMDIChild(s.parent.get());
    ASSERT_NE(active, nullptr);
    auto* childMenu = New<TMainMenu>(active);
    TMenuItem* childItem = AddItem(active, childMenu->GetItems(), L"Document");
    active->SetMenu(childMenu);
    EXPECT_TRUE(s.provider->MenuPresent());
    childItem->SetVisible(false);
    EXPECT_FALSE(s.provider->MenuPresent());
    childItem->SetVisible(true);
    top->Items(0)->SetVisible(true);
    s.parent->GetMenu()->SetAutoMerge(true);
    EXPECT_NE(GetMenu(s.parent->GetHandle()), nullptr) << "an MDI parent keeps its bar";
    EXPECT_FALSE(s.provider->MenuPresent());
}

TEST(MDISupport, AChildMadeBeforeItsParentIsSkinnedSkinsTheMainForm)
{
    TControlsScene scene("Caption");
    scene.form->Hide();
    ASSERT_EQ(DefaultManager, scene.manager.get());
    scene.manager->SetSkinningRules({srStdForms});
    TOwned<TMDIParentForm> parent(New<TMDIParentForm>(nullptr));
    parent->SetBounds(80, 80, 420, 300);
    parent->Show();
    testing_support::PumpMessages();
    TCustomForm* savedMain = Application->GetMainForm();
    Application->SetMainForm(parent.get());
    ASSERT_EQ(FindWindowProvider(parent->GetHandle()), nullptr);
    // A child whose provider is there before its window.
    auto* child = New<TMDIChildForm>(parent.get(), parent.get());
    auto* provider = New<TsSkinProvider>(child);
    provider->FCommonData->SetSkinManager(scene.manager.get());
    child->SetBounds(10, 10, 200, 150);
    child->Show();
    testing_support::PumpMessages();
    EXPECT_NE(FindWindowProvider(parent->GetHandle()), nullptr) << "the main form was given one at the child's creation";
    Application->SetMainForm(savedMain);
    parent.reset();
    testing_support::PumpMessages();
}

namespace {

// The form scroll-bar handlers made, as the program's start-up makes them.
std::vector<HWND> scrollHandlerWindows;
TacMainWnd* MakeRecordedScrollHandler(HWND Wnd, TControl* Form, TsSkinManager* Manager, TsCommonData* SkinData)
{
    scrollHandlerWindows.push_back(Wnd);
    auto* handler = new TacScrollWnd();
    TacSkinParams params;
    params.Control = Form;
    handler->Create(Wnd, true, params, Manager, SkinData);
    return handler;
}

} // namespace

TEST(MDISupport, AShownChildMakesItsScrollBarHandler)
{
    TacFormScrollHandlerFactory savedFactory = FormScrollHandlerFactory;
    FormScrollHandlerFactory = &MakeRecordedScrollHandler;
    const TScopeExit restore([savedFactory] { FormScrollHandlerFactory = savedFactory; });
    scrollHandlerWindows.clear();
    {
        TMDIScene s;
        // A child whose provider is there before it shows: its showing alone
        // makes the handler (a child gets no activation of its own).
        auto* child = New<TRecordingChild>(s.parent.get(), s.parent.get());
        auto* provider = New<TsSkinProvider>(child);
        provider->FCommonData->SetSkinManager(s.scene.manager.get());
        child->SetBounds(40, 40, 200, 150);
        ASSERT_EQ(provider->ListSW, nullptr);
        child->Show();
        testing_support::PumpMessages();
        HWND wnd = child->GetHandle();
        ASSERT_NE(provider->ListSW, nullptr);
        EXPECT_EQ(GetWndScrollHandler(wnd), provider->ListSW);
        EXPECT_EQ(std::count(scrollHandlerWindows.begin(), scrollHandlerWindows.end(), wnd), 1);
        // Shown again, the same handler stays.
        child->Hide();
        child->Show();
        testing_support::PumpMessages();
        EXPECT_EQ(std::count(scrollHandlerWindows.begin(), scrollHandlerWindows.end(), wnd), 1);
        EXPECT_EQ(GetWndScrollHandler(wnd), provider->ListSW);
    }
    // The parent and its children went with their handlers hooked.
    testing_support::PumpMessages();
}

namespace {

// The top items of the window's bar, by their item data.
std::vector<TMenuItem*> BarItemsOf(HWND Wnd)
{
    std::vector<TMenuItem*> items;
    HMENU bar = GetMenu(Wnd);
    for (int i = 0; i < GetMenuItemCount(bar); ++i) {
        MENUITEMINFOW info{};
        info.cbSize = sizeof(info);
        info.fMask = MIIM_DATA;
        GetMenuItemInfoW(bar, static_cast<UINT>(i), TRUE, &info);
        items.push_back(reinterpret_cast<TMenuItem*>(info.dwItemData));
    }
    return items;
}

} // namespace

TEST(MDISupport, TheActiveChildsMenuMergesIntoTheParentsBarAndLine)
{
    TMDIScene s;
    TMenuItem* file = s.parent->GetMenu()->GetItems()->Items(0);
    s.windowItem->SetGroupIndex(9);
    TRecordingChild* child = s.children[0];
    auto* childMenu = New<TMainMenu>(child);
    TMenuItem* document = AddItem(child, childMenu->GetItems(), L"Document");
    document->SetGroupIndex(5);
    TMenuItem* print = AddItem(child, document, L"Print");
    int printed = 0;
    print->OnClick = [&printed](TObject*) { ++printed; };
    child->SetMenu(childMenu);
    HWND parentWnd = s.parent->GetHandle();

    // Active, its items join the parent's bar by group.
    SendMessageW(s.parent->ClientHandle(), WM_MDIACTIVATE, reinterpret_cast<WPARAM>(child->GetHandle()), 0);
    testing_support::PumpMessages();
    ASSERT_EQ(ActiveMDIChild(s.parent.get()), child);
    EXPECT_EQ(BarItemsOf(parentWnd), (std::vector<TMenuItem*>{file, document, s.windowItem}));
    // A command of a merged item reaches it.
    SendMessageW(parentWnd, WM_COMMAND, print->Command(), 0);
    EXPECT_EQ(printed, 1);
    // The skinned line draws it at its place in the bar. Coloured only now:
    // activation gives a bar's top items the skin's own drawing again.
    TColouredItems coloured;
    const COLORREF colour = RGB(0xD0, 0x30, 0x90);
    coloured.Take(document, colour);
    s.provider->RepaintMenu();
    s.provider->FCommonData->BGChanged = true;
    s.provider->PaintAll();
    EXPECT_EQ(CentreOf(s.provider->FCommonData->FCacheBmp, ImageRectOf(s.provider, parentWnd, 1)), colour);

    // Another child active: the parent's own bar again.
    SendMessageW(s.parent->ClientHandle(), WM_MDIACTIVATE, reinterpret_cast<WPARAM>(s.children[1]->GetHandle()), 0);
    testing_support::PumpMessages();
    EXPECT_EQ(BarItemsOf(parentWnd), (std::vector<TMenuItem*>{file, s.windowItem}));

    // A group the child has replaces the parent's items of that group.
    document->SetGroupIndex(0);
    SendMessageW(s.parent->ClientHandle(), WM_MDIACTIVATE, reinterpret_cast<WPARAM>(child->GetHandle()), 0);
    testing_support::PumpMessages();
    EXPECT_EQ(BarItemsOf(parentWnd), (std::vector<TMenuItem*>{document, s.windowItem}));

    // Maximised, the system's icon and buttons stay in the bar as it changes.
    SendMessageW(child->GetHandle(), WM_SYSCOMMAND, SC_MAXIMIZE, 0);
    testing_support::PumpMessages();
    const int withButtons = GetMenuItemCount(GetMenu(parentWnd));
    EXPECT_GT(withButtons, 2);
    SendMessageW(s.parent->ClientHandle(), WM_MDIACTIVATE, reinterpret_cast<WPARAM>(s.children[1]->GetHandle()), 0);
    testing_support::PumpMessages();
    ASSERT_TRUE(IsZoomed(s.children[1]->GetHandle()));
    const std::vector<TMenuItem*> bar = BarItemsOf(parentWnd);
    EXPECT_EQ(static_cast<int>(bar.size()), withButtons) << "the buttons kept";
    EXPECT_EQ(std::count(bar.begin(), bar.end(), file), 1) << "the parent's own item back";
    EXPECT_EQ(std::count(bar.begin(), bar.end(), document), 0);

    // The child gone, nothing of it stays merged.
    SendMessageW(s.parent->ClientHandle(), WM_MDIACTIVATE, reinterpret_cast<WPARAM>(child->GetHandle()), 0);
    testing_support::PumpMessages();
    child->Free();
    s.children[0] = nullptr;
    testing_support::PumpMessages();
    EXPECT_EQ(s.parent->GetMenu()->GetMerged(), nullptr);
}
