// The child control adapter of a skinned form: which controls get which
// handler (or none) and section, by the class-name lists, the skip tag and
// the provider's events; a second walk adds nothing, a re-created window gets
// a fresh handler, controls made at run time are adapted through the form's
// notifications, and the provider's removal gives every window back.
#include "ButtonHandlerScene.h"
#include "ExtCtrls.h"
#include "Frames.h"
#include "sFrameAdapter.h"
#include "acCtrlAdapter.h"
#include "sSkinProvider.h"

using namespace button_scene;

namespace {

// The lists the test form's controls are named in (kinds 0, 3, 8, 17).
void NameTestClasses(TsSkinManager* Manager)
{
    Manager->ThirdLists(0)->Add(L"TEdit");
    Manager->ThirdLists(3)->Add(L"TCheckBox");
    Manager->ThirdLists(8)->Add(L"TPanel");
    Manager->ThirdLists(17)->Add(L"TSpeedButton");
}

struct TAdaptedForm {
    TButtonsScene scene;
    TsSkinProvider* provider = nullptr;   // owned by the form

    TAdaptedForm() { NameTestClasses(scene.manager.get()); }

    template <class T>
    T* Make(TWinControl* Parent, int X, int Y, TComponent* Owner = nullptr)
    {
        auto* c = New<T>(Owner ? Owner : scene.form.get());
        c->SetParent(Parent);
        c->SetBounds(X, Y, 60, 24);
        return c;
    }
    // The provider made last, after the controls, as a form's stream would.
    void Skin()
    {
        provider = New<TsSkinProvider>(scene.form.get());
        provider->FCommonData->SetSkinManager(scene.manager.get());
        provider->FCommonData->SetSkinSection(L"HOST");
        provider->FCommonData->UpdateIndexes(true);
    }
    TacCtrlAdapter* Adapter() const { return dynamic_cast<TacCtrlAdapter*>(provider->Adapter); }
    // The handler kind of a windowed control, "none" without one.
    std::wstring Kind(TWinControl* Control) const
    {
        TacAdapterItem* item = Adapter()->GetItem(Adapter()->IndexOf(Control));
        return item && item->ScrollWnd ? item->ScrollWnd->ClassName() : L"none";
    }
};

} // namespace

TEST(CtrlAdapter, HandlersAndSectionsOfTheFormsControls)
{
    TAdaptedForm f;
    TForm* form = f.scene.form.get();
    auto* edit = f.Make<TEdit>(form, 10, 10);
    auto* button = f.Make<TButton>(form, 80, 10);
    auto* check = f.Make<TCheckBox>(form, 150, 10);
    auto* panel = f.Make<TPanel>(form, 10, 40);
    auto* inPanel = f.Make<TEdit>(panel, 2, 2);
    auto* list = f.Make<TListBox>(form, 80, 40);
    auto* tagged = f.Make<TEdit>(form, 150, 40);
    tagged->SetTag(256);
    auto* refused = f.Make<TEdit>(form, 220, 40);
    refused->SetName(L"Refused");
    auto* label = f.Make<TLabel>(form, 10, 70);
    auto* flat = f.Make<TSpeedButton>(form, 80, 70);
    flat->SetFlat(true);
    auto* normal = f.Make<TSpeedButton>(form, 150, 70);
    auto* frame = f.Make<TFrame>(form, 10, 100);
    frame->SetBounds(10, 100, 100, 50);
    auto* inFrame = f.Make<TEdit>(frame, 2, 2, frame);
    auto* embedded = f.Make<TForm>(form, 120, 100);
    embedded->SetBorderStyle(bsNone);
    embedded->SetBounds(120, 100, 80, 40);
    embedded->Show();
    testing_support::PumpMessages();

    f.Skin();
    std::vector<std::wstring> asked;
    f.provider->OnSkinItem = [&](TObject* Item, bool& Allow, String&) {
        asked.push_back(static_cast<TComponent*>(Item)->GetName());
        if (Item == refused)
            Allow = false;
    };
    f.provider->OnSkinItemEx = [&](TObject* Item, bool&, TacSkinParams& Params) {
        if (Item == embedded)
            Params.SkinSection = L"PANEL";
        if (dynamic_cast<TSpeedButton*>(Item))
            Params.SkinSection = L"BUTTON";   // not taken: the flatness decides
    };
    f.provider->CreateAdapter();
    ASSERT_NE(f.Adapter(), nullptr);

    const struct {
        TWinControl* Control;
        const wchar_t* Kind;
    } rows[] = {
        {edit, L"TacEditWnd"},   {button, L"TacButtonWnd"}, {check, L"TacCheckBoxWnd"}, {panel, L"TacPanelWnd"},
        {inPanel, L"TacEditWnd"}, {list, L"none"},           {tagged, L"none"},         {refused, L"none"},
        {inFrame, L"TacEditWnd"},
    };
    for (const auto& row : rows)
        EXPECT_EQ(f.Kind(row.Control), row.Kind) << row.Control->ClassName() << " at " << row.Control->GetLeft();
    EXPECT_FALSE(HasSkinHandler(tagged->GetHandle()));
    EXPECT_FALSE(HasSkinHandler(refused->GetHandle()));
    EXPECT_EQ(f.Adapter()->Count(), 6);

    // Speed buttons: one graph item each, the section by flatness.
    ASSERT_EQ(f.Adapter()->GraphItems.size(), 2u);
    for (TacGraphItem* item : f.Adapter()->GraphItems)
        EXPECT_EQ(item->SkinData->GetSkinSection(), item->Ctrl == flat ? L"SPEEDBUTTON_SMALL" : L"SPEEDBUTTON");
    EXPECT_EQ(normal->Perform(SkinCommandMessage, SkinCommandWParam(SKC_QUERY_HANDLED), 0), 1)
        << "its handler answers for it";

    // The plain label takes the skin's font colour; the embedded form its own provider.
    ASSERT_EQ(f.provider->SavedLabelColors.size(), 1u);
    EXPECT_EQ(f.provider->SavedLabelColors[0].Control, label);
    TsSkinProvider* inner = GetOwnerSkinProvider(embedded);
    ASSERT_NE(inner, nullptr);
    EXPECT_NE(inner, f.provider);
    EXPECT_EQ(inner->FCommonData->GetSkinSection(), L"PANEL");
    EXPECT_NE(std::find(asked.begin(), asked.end(), L"Refused"), asked.end());

    // The frame gets one frame adapter of its own, however often it is walked.
    auto frameAdapters = [frame] {
        int n = 0;
        for (int i = 0; i < frame->ComponentCount(); ++i)
            n += dynamic_cast<TsFrameAdapter*>(frame->Components(i)) != nullptr;
        return n;
    };
    EXPECT_EQ(frameAdapters(), 1);
    f.Adapter()->AddAllItems(nullptr);
    EXPECT_EQ(frameAdapters(), 1);

    // A second walk makes no second handler.
    std::vector<TacMainWnd*> before;
    for (int i = 0; i < f.Adapter()->Count(); ++i)
        before.push_back(f.Adapter()->GetItem(i)->ScrollWnd);
    f.Adapter()->AddAllItems(nullptr);
    ASSERT_EQ(f.Adapter()->Count(), 6);
    for (int i = 0; i < f.Adapter()->Count(); ++i)
        EXPECT_EQ(f.Adapter()->GetItem(i)->ScrollWnd, before[static_cast<size_t>(i)]);
    EXPECT_EQ(f.Adapter()->GraphItems.size(), 2u);
}

TEST(CtrlAdapter, RecreatedAndRunTimeControls)
{
    TAdaptedForm f;
    TForm* form = f.scene.form.get();
    auto* edit = f.Make<TEdit>(form, 10, 10);
    testing_support::PumpMessages();
    f.Skin();
    f.provider->CreateAdapter();
    ASSERT_EQ(f.Kind(edit), L"TacEditWnd");
    TacMainWnd* first = f.Adapter()->GetItem(f.Adapter()->IndexOf(edit))->ScrollWnd;

    // The old handler dies with its window; the next walk hooks the new one.
    edit->RecreateWnd();
    edit->HandleNeeded();
    testing_support::PumpMessages();
    f.Adapter()->AddAllItems(nullptr);
    TacAdapterItem* item = f.Adapter()->GetItem(f.Adapter()->IndexOf(edit));
    ASSERT_NE(item, nullptr);
    ASSERT_NE(item->ScrollWnd, nullptr);
    EXPECT_FALSE(item->ScrollWnd->Destroyed);
    EXPECT_EQ(item->ScrollWnd->CtrlHandle, edit->GetHandle());
    (void)first;

    // On the form: the control list change adapts it.
    auto* late = f.Make<TEdit>(form, 200, 10);
    late->HandleNeeded();
    testing_support::PumpMessages();
    EXPECT_EQ(f.Kind(late), L"TacEditWnd");
    // Hidden when it joins, its window made later: the form hears of the
    // window before the system shows it, and walks its controls afterwards.
    auto* hidden = New<TEdit>(form);
    hidden->SetVisible(false);
    hidden->SetParent(form);
    hidden->SetBounds(200, 40, 60, 24);
    EXPECT_EQ(f.Kind(hidden), L"none");
    hidden->HandleNeeded();
    hidden->SetVisible(true);
    testing_support::PumpMessages();
    EXPECT_EQ(f.Kind(hidden), L"TacEditWnd");
    // In a skinned panel: the panel's handler asks for it.
    auto* panel = f.Make<TPanel>(form, 10, 130);
    panel->SetBounds(10, 130, 150, 60);
    testing_support::PumpMessages();
    ASSERT_EQ(f.Kind(panel), L"TacPanelWnd");
    auto* nested = f.Make<TEdit>(panel, 10, 20);
    nested->HandleNeeded();
    testing_support::PumpMessages();
    EXPECT_EQ(f.Kind(nested), L"TacEditWnd");
}

TEST(CtrlAdapter, RemovalGivesEveryWindowBack)
{
    TAdaptedForm f;
    TForm* form = f.scene.form.get();
    auto* edit = f.Make<TEdit>(form, 10, 10);
    auto* check = f.Make<TCheckBox>(form, 80, 10);
    auto* normal = f.Make<TSpeedButton>(form, 150, 10);
    testing_support::PumpMessages();
    const LONG_PTR editProc = GetWindowLongPtrW(edit->GetHandle(), GWLP_WNDPROC);
    const LONG_PTR checkProc = GetWindowLongPtrW(check->GetHandle(), GWLP_WNDPROC);
    f.Skin();
    f.provider->CreateAdapter();
    ASSERT_EQ(f.Adapter()->Count(), 2);
    ASSERT_EQ(f.Adapter()->GraphItems.size(), 1u);
    EXPECT_TRUE(HasSkinHandler(edit->GetHandle()));

    f.provider->Free();
    testing_support::PumpMessages();
    for (TWinControl* c : {static_cast<TWinControl*>(edit), static_cast<TWinControl*>(check)}) {
        EXPECT_FALSE(HasSkinHandler(c->GetHandle())) << c->ClassName();
        EXPECT_EQ(GetPropW(c->GetHandle(), L"ACSBSC"), nullptr);
    }
    EXPECT_EQ(GetWindowLongPtrW(edit->GetHandle(), GWLP_WNDPROC), editProc);
    EXPECT_EQ(GetWindowLongPtrW(check->GetHandle(), GWLP_WNDPROC), checkProc);
    // The speed button paints as itself again: the handler's cache is gone.
    normal->Repaint();
    testing_support::PumpMessages();
}

TEST(CtrlAdapter, NothingWithoutForeignControlSkinning)
{
    for (int row = 0; row < 2; ++row) {
        TAdaptedForm f;
        auto* edit = f.Make<TEdit>(f.scene.form.get(), 10, 10);
        testing_support::PumpMessages();
        f.Skin();
        if (row == 0)
            f.provider->FAllowSkin3rdParty = false;
        else
            f.scene.manager->SetSkinningRules(TacSkinningRules{srStdForms, srStdDialogs});
        f.provider->CreateAdapter();
        ASSERT_NE(f.Adapter(), nullptr) << row;
        EXPECT_EQ(f.Adapter()->Count(), 0) << row;
        EXPECT_FALSE(HasSkinHandler(edit->GetHandle())) << row;
        f.Adapter()->AddNewItem(edit);
        EXPECT_EQ(f.Adapter()->Count(), row == 0 ? 0 : 1) << "AddNewItem asks the provider only";
    }
}

TEST(CtrlAdapter, RemoveItemMovesTheLastIntoThePlace)
{
    TAdaptedForm f;
    TForm* form = f.scene.form.get();
    TEdit* edits[3];
    for (int i = 0; i < 3; ++i)
        edits[i] = f.Make<TEdit>(form, 10 + 70 * i, 10);
    testing_support::PumpMessages();
    f.Skin();
    f.provider->CreateAdapter();
    ASSERT_EQ(f.Adapter()->Count(), 3);
    f.Adapter()->RemoveItem(0);
    ASSERT_EQ(f.Adapter()->Count(), 2);
    EXPECT_EQ(f.Adapter()->GetItem(0)->WinCtrl, edits[2]);
    EXPECT_EQ(f.Adapter()->GetItem(1)->WinCtrl, edits[1]);
    EXPECT_FALSE(HasSkinHandler(edits[0]->GetHandle()));
    f.Adapter()->RemoveItem(5);
    EXPECT_EQ(f.Adapter()->GetItem(7), nullptr);
    EXPECT_EQ(f.Adapter()->Count(), 2);
}

// Letting all handlers go at once while the skin stays (the form closing)
// leaves the controls' window methods as they are; when the skin is being
// removed, or one item goes alone, the control gets its own method back.
TEST(CtrlAdapter, FreeingAllHandlersRestoresOnlyWhileTheSkinIsRemoved)
{
    enum TRemoval { rAllSkinStays, rAllSkinRemoving, rOneItem };
    for (TRemoval removal : {rAllSkinStays, rAllSkinRemoving, rOneItem}) {
        SCOPED_TRACE(removal);
        TAdaptedForm f;
        auto* edit = f.Make<TEdit>(f.scene.form.get(), 10, 10);
        testing_support::PumpMessages();
        const std::type_info& own = edit->WindowProc.target_type();
        f.Skin();
        f.provider->CreateAdapter();
        ASSERT_EQ(f.Adapter()->Count(), 1);
        ASSERT_NE(edit->WindowProc.target_type(), own) << "the handler sits in the method";
        f.scene.manager->SkinRemoving = removal == rAllSkinRemoving;
        if (removal == rOneItem)
            f.Adapter()->RemoveItem(0);
        else
            f.Adapter()->RemoveAllItems();
        f.scene.manager->SkinRemoving = false;
        EXPECT_EQ(edit->WindowProc.target_type() == own, removal != rAllSkinStays);
        // Whatever stayed in the control's method passes messages on.
        const HWND wnd = edit->GetHandle();
        SendMessageW(wnd, WM_SETTEXT, 0, reinterpret_cast<LPARAM>(L"still works"));
        EXPECT_EQ(testing_support::WindowText(wnd), L"still works");
    }
}

// The form's notification of a new child window reaches the form's own
// procedure in any case; only while foreign controls are skinned does it
// adapt the window and make the form's skinned scroll bars read their state
// again (a child may have changed the scrolled area).
TEST(CtrlAdapter, TheFormsChildNotification)
{
    for (const bool foreign : {true, false}) {
        SCOPED_TRACE(foreign ? "foreign controls skinned" : "foreign controls not skinned");
        TAdaptedForm f;
        TForm* form = f.scene.form.get();
        auto* edit = f.Make<TEdit>(form, 10, 10);
        testing_support::PumpMessages();
        f.Skin();
        const HWND wnd = form->GetHandle();
        SetWindowLongW(wnd, GWL_STYLE, GetWindowLongW(wnd, GWL_STYLE) | WS_VSCROLL);
        SetWindowPos(wnd, nullptr, 0, 0, 0, 0, SWP_FRAMECHANGED | SWP_NOMOVE | SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
        f.provider->UpdateScrollHandler();
        TacScrollBar* bar = GetWndScrollBar(wnd, SB_VERT);
        ASSERT_NE(bar, nullptr);
        SCROLLINFO info{sizeof(info), SIF_ALL, 0, 99, 10, 0, 0};
        SetScrollInfo(wnd, SB_VERT, &info, TRUE);
        GetWndScrollHandler(wnd)->UpdateScrollBars(false);
        ASSERT_EQ(bar->ScrollInfo.nPos, 0);
        // Moved without telling the window's bars.
        info.fMask = SIF_POS;
        info.nPos = 40;
        SetScrollInfo(wnd, SB_VERT, &info, FALSE);
        ASSERT_EQ(bar->ScrollInfo.nPos, 0);

        // Made before foreign controls were skinned, the edit has no handler yet.
        f.scene.manager->SetSkinningRules(TacSkinningRules{srStdForms, srStdDialogs});
        f.provider->CreateAdapter();
        ASSERT_EQ(f.Kind(edit), L"none");
        if (foreign)
            f.scene.manager->SetSkinningRules(TacSkinningRules{srStdForms, srStdDialogs, srThirdParty});
        int reached = 0;
        const TWndMethod formProc = f.provider->OldWndProc;
        f.provider->OldWndProc = [&](TMessage& M) {
            if (M.Msg == WM_PARENTNOTIFY)
                ++reached;
            formProc(M);
        };
        SendMessageW(wnd, WM_PARENTNOTIFY, MAKEWPARAM(WM_CREATE, 0), reinterpret_cast<LPARAM>(edit->GetHandle()));
        f.provider->OldWndProc = formProc;
        EXPECT_EQ(reached, 1);
        EXPECT_EQ(f.Kind(edit), foreign ? L"TacEditWnd" : L"none");
        EXPECT_EQ(HasSkinHandler(edit->GetHandle()), foreign);
        if (!foreign)
            continue;
        EXPECT_EQ(bar->ScrollInfo.nPos, 40);
        // A child that goes does the same.
        info.nPos = 70;
        SetScrollInfo(wnd, SB_VERT, &info, FALSE);
        SendMessageW(wnd, WM_PARENTNOTIFY, MAKEWPARAM(WM_DESTROY, 0), reinterpret_cast<LPARAM>(edit->GetHandle()));
        EXPECT_EQ(bar->ScrollInfo.nPos, 70);
    }
}
