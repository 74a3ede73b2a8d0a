// The menu line of a skinned form and its MDI support with the "Caption"
// test skin: the lines a narrowed form's menu bar wraps to, counted from the
// real bar; the rebuild of the bar guarded against re-entry; an MDI parent
// with three children over the system's MDI client: the window list made
// afresh at each opening, a click bringing a child to the front, the MDI
// client's handler attached once, the active child's commands, and the
// "acMDIIcons" window that lives only while a menu of the parent tracks.
#include "MDIForms.h"
#include "SkinnedControls.h"
#include "acSBUtils.h"
#include "sMDIForm.h"
#include "sMDISupport.h"
#include "sSkinProvider.h"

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

struct TMDIScene {
    TControlsScene scene{"Caption"};
    TOwned<TMDIParentForm> parent;
    TMainMenu* menu = nullptr;
    TMenuItem* windowItem = nullptr;
    TsSkinProvider* provider = nullptr;
    std::vector<TMDIChildForm*> children;   // owned by the parent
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
            auto* child = New<TMDIChildForm>(parent.get(), parent.get());
            child->SetCaption(L"Child " + std::to_wstring(i));
            child->SetBounds(10 + 30 * i, 10 + 30 * i, 200, 150);
            child->Show();
            SkinForm(child, scene.manager.get());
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

    // Without the skin the handler goes and none is made.
    s.provider->FCommonData->SkinIndex = -1;
    support->RefreshMDIScrolls();
    EXPECT_EQ(support->ListSW, nullptr);
    EXPECT_FALSE(HasSkinHandler(s.parent->ClientHandle()));
    EXPECT_EQ(madeClientHandlers, 1);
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
