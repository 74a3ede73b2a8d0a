// What a skinned form with an extended border window asks of the popup
// controller and of the system-dialog skinning: while a popup opened from
// one of its controls shows, the form keeps its active caption; a press on
// its border window or on its own frame and a switch of application close
// the popups; an
// activation change sweeps the providers of dialogs that went.
#include "PopupTestScene.h"
#include "ScopeExit.h"
#include "acDials.h"
#include "sBorderWindow.h"
#include "sSkinProvider.h"

using namespace popuptest;

namespace {

// The title colours of the "Borders" test skin.
const COLORREF ActiveTitle = RGB(0x60, 0x70, 0x30), InactiveTitle = RGB(0x50, 0x60, 0x20);

// The "Borders" test skin with extended borders (or without them), a
// skinned sizeable form with a panel, a popup form and the application's
// popup controller.
struct TFramePopupScene {
    explicit TFramePopupScene(bool ExtendedBorders = true)
    {
        std::istringstream in(
            testing_support::FileBytes(testing_support::SourceDir() + L"\\tests\\fixtures\\skins\\Borders.skin"));
        const skindesc::Skin skin = skindesc::Parse(in);
        CreateDirectoryW(dir.File(L"Borders").c_str(), nullptr);
        for (const auto& [name, bytes] : skinwriter::SkinFiles(skin))
            testing_support::WriteBytes(dir.File(L"Borders\\" + std::wstring(name.begin(), name.end())), bytes);
        manager.reset(New<TsSkinManager>(nullptr));
        manager->SetSkinDirectory(dir.Path());
        manager->SetSkinName(L"Borders");
        manager->SetExtendedBorders(ExtendedBorders);

        form.reset(New<TForm>(nullptr));
        form->SetBorderStyle(bsSizeable);
        form->SetBounds(160, 160, 320, 220);
        control = New<TPanel>(form.get());
        control->SetParent(form.get());
        control->SetBounds(10, 10, 80, 24);
        form->Show();
        Pump();
        provider = New<TsSkinProvider>(form.get());
        provider->FCommonData->SetSkinManager(manager.get());
        provider->FCommonData->UpdateIndexes(true);
        provider->PrepareForm();
        SetForegroundWindow(form->GetHandle());
        Pump();

        popup.reset(New<TForm>(nullptr));
        popup->SetBorderStyle(bsNone);
        popup->SetBounds(0, 0, 160, 90);
        saved = PopupController;
        PopupController = New<TsPopupController>(nullptr);
    }
    ~TFramePopupScene()
    {
        FreeAndNil(PopupController);
        PopupController = saved;
        popup.reset();
        form.reset();
        manager.reset();
        Pump();
    }
    void ShowPopup()
    {
        PopupController->ShowForm(popup.get(), control);
        Pump();
    }
    bool PopupShows() const { return popup->HandleAllocated() && IsWindowVisible(popup->GetHandle()); }
    // The title band's colour in the form image, painted afresh.
    COLORREF TitlePixel() const
    {
        provider->FCommonData->BGChanged = true;
        provider->PaintAll();
        TBitmap* cache = provider->FCommonData->FCacheBmp;
        return cache ? GetPixel(cache->GetCanvas()->GetHandle(), cache->GetWidth() / 2, 14) : CLR_INVALID;
    }
    HWND BorderWnd() const
    {
        auto* border = ProviderBorderForm(provider);
        return border && border->AForm && border->AForm->HandleAllocated() ? border->AForm->GetHandle() : nullptr;
    }

    testing_support::TempDir dir;
    TOwned<TsSkinManager> manager;
    TOwned<TForm> form;
    TPanel* control = nullptr;
    TsSkinProvider* provider = nullptr;   // owned by the form
    TOwned<TForm> popup;
    TsPopupController* saved = nullptr;
};

} // namespace

TEST(FramePopupLinks, AnOpenPopupKeepsItsFormsCaptionActive)
{
    TFramePopupScene scene;
    HWND wnd = scene.form->GetHandle();
    SendMessageW(wnd, WM_NCACTIVATE, TRUE, 0);
    ASSERT_TRUE(scene.provider->FormActive);
    scene.ShowPopup();
    ASSERT_TRUE(scene.PopupShows());
    SendMessageW(wnd, WM_NCACTIVATE, FALSE, 0);
    EXPECT_TRUE(scene.provider->FormActive) << "the popup has the mouse, the form stays active";
    EXPECT_EQ(scene.TitlePixel(), ActiveTitle) << "the title drawn active";
    PopupController->KillAllForms();
    Pump();
    ASSERT_FALSE(scene.PopupShows());
    SendMessageW(wnd, WM_NCACTIVATE, FALSE, 0);
    EXPECT_FALSE(scene.provider->FormActive) << "without the popup the form goes inactive";
    EXPECT_EQ(scene.TitlePixel(), InactiveTitle);
}

TEST(FramePopupLinks, APressOnTheBorderWindowClosesThePopup)
{
    TFramePopupScene scene;
    HWND border = scene.BorderWnd();
    ASSERT_NE(border, nullptr);
    scene.ShowPopup();
    ASSERT_TRUE(scene.PopupShows());
    // A point of the client hole: no caption move, no button, not the shadow.
    POINT p{40, 60};
    ClientToScreen(scene.form->GetHandle(), &p);
    SendMessageW(border, WM_NCLBUTTONDOWN, HTOBJECT, MAKELPARAM(p.x, p.y));
    Pump();
    EXPECT_FALSE(scene.PopupShows());
    // Over the outer shadow the press is not the form's: nothing closes.
    scene.ShowPopup();
    ASSERT_TRUE(scene.PopupShows());
    RECT r{};
    GetWindowRect(border, &r);
    SendMessageW(border, WM_NCLBUTTONDOWN, HTOBJECT, MAKELPARAM(r.left + 1, (r.top + r.bottom) / 2));
    Pump();
    EXPECT_TRUE(scene.PopupShows());
}

TEST(FramePopupLinks, APressOnTheFormsOwnFrameClosesThePopup)
{
    TFramePopupScene scene(false);
    ASSERT_EQ(scene.BorderWnd(), nullptr) << "the form draws its own frame";
    HWND wnd = scene.form->GetHandle();
    // The form's own procedure takes the caption press without the system's
    // move loop, which would wait for a real button.
    int passedOn = 0;
    TWndMethod original = scene.provider->OldWndProc;
    const TScopeExit back([&] { scene.provider->OldWndProc = original; });
    scene.provider->OldWndProc = [&](TMessage& M) {
        if (M.Msg == WM_NCLBUTTONDOWN) {
            ++passedOn;
            M.Result = 0;
            return;
        }
        original(M);
    };
    RECT r{};
    GetWindowRect(wnd, &r);
    const LPARAM caption = MAKELPARAM((r.left + r.right) / 2, r.top + 10);
    // The caption passes on to the form, a caption button is the provider's
    // own: either press closes the popup first.
    const struct {
        WPARAM Code;
        int PassedOn;
    } presses[] = {{HTCAPTION, 1}, {HTMAXBUTTON, 0}};
    for (const auto& press : presses) {
        scene.ShowPopup();
        ASSERT_TRUE(scene.PopupShows()) << press.Code;
        passedOn = 0;
        SendMessageW(wnd, WM_NCLBUTTONDOWN, press.Code, caption);
        Pump();
        EXPECT_FALSE(scene.PopupShows()) << press.Code;
        EXPECT_EQ(passedOn, press.PassedOn) << press.Code;
        scene.provider->SetHotHT(0, false);
    }
}

TEST(FramePopupLinks, ASwitchOfApplicationClosesThePopup)
{
    TFramePopupScene scene;
    scene.ShowPopup();
    ASSERT_TRUE(scene.PopupShows());
    SendMessageW(scene.form->GetHandle(), WM_ACTIVATEAPP, FALSE, 0);
    Pump();
    EXPECT_FALSE(scene.PopupShows());
}

TEST(FramePopupLinks, AnActivationChangeSweepsProvidersOfDialogsThatWent)
{
    TFramePopupScene scene;
    ASSERT_NE(ProviderList, nullptr);
    // A provider whose dialog window went: no handler is left on it. A
    // form's entry has no dialog handler either, but its form lives on.
    auto* gone = New<acDials::TacProvider>(nullptr);
    auto* formEntry = New<acDials::TacProvider>(nullptr);
    formEntry->sp = scene.provider;   // not owned: the form owns its provider
    ProviderList->push_back(gone);
    ProviderList->push_back(formEntry);
    const auto listed = [&](::TacProvider* P) {
        return std::find(ProviderList->begin(), ProviderList->end(), P) != ProviderList->end();
    };
    ASSERT_TRUE(listed(gone));
    SendMessageW(scene.form->GetHandle(), WM_NCACTIVATE, FALSE, 0);
    EXPECT_FALSE(listed(gone));
    EXPECT_TRUE(listed(formEntry)) << "a form's entry stays";
    if (listed(formEntry)) {
        ProviderList->erase(std::find(ProviderList->begin(), ProviderList->end(), formEntry));
        formEntry->Free();
    }
}
