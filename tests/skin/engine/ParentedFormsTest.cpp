// A form placed inside a skinned form (by its parent control or its parent
// window) and freed before or after that form: neither order may leave the
// other's provider, skin data or lists pointing at what went.
#include "SkinnedControls.h"
#include "sConst.h"
#include "sFormRegistry.h"
#include "sSkinManager.h"
#include "sSkinProvider.h"

using namespace skinned_controls;

namespace {

struct TScene : TControlsScene {
    TScene() : TControlsScene("Caption") { form->Hide(); }
};

TOwned<TForm> MakeForm(const wchar_t* Name, const TRect& Bounds)
{
    TOwned<TForm> form(New<TForm>(nullptr));
    form->SetName(Name);
    form->SetBorderStyle(bsSizeable);
    form->SetBounds(Bounds.left, Bounds.top, Bounds.Width(), Bounds.Height());
    form->SetCaption(Name);
    return form;
}

TsSkinProvider* SkinForm(TForm* Form, TsSkinManager* Manager)
{
    auto* provider = New<TsSkinProvider>(Form);
    provider->FCommonData->SetSkinManager(Manager);
    provider->FCommonData->UpdateIndexes(true);
    provider->PrepareForm();
    provider->FCommonData->BGChanged = true;
    if (Form->HandleAllocated())
        SendMessageW(Form->GetHandle(), WM_NCPAINT, 1, 0);
    testing_support::PumpMessages();
    return provider;
}

enum class TPlacing { ParentControl, ParentWindow };

// Child first; parent first with the child going with it (a control nobody
// owns goes with its parent control); parent first with the child kept (owned
// elsewhere, or only its window was the parent's).
enum class TOrder { ChildFirst, ParentFirst };

struct TCase {
    TPlacing Placing;
    bool ChildSkinned;
    TOrder Order;
    bool OwnedElsewhere;
};

std::string Describe(const TCase& Case)
{
    return std::string(Case.Placing == TPlacing::ParentControl ? "parent control" : "parent window") +
           (Case.ChildSkinned ? ", skinned child" : ", plain child") +
           (Case.Order == TOrder::ChildFirst ? ", child freed first" : ", parent freed first") +
           (Case.OwnedElsewhere ? ", child owned elsewhere" : "");
}

// Paints and moves the parent so that anything it kept of the child is used.
void Exercise(TForm* Form)
{
    if (!Form->HandleAllocated())
        return;
    HWND wnd = Form->GetHandle();
    RedrawWindow(wnd, nullptr, nullptr, RDW_FRAME | RDW_INVALIDATE | RDW_UPDATENOW | RDW_ALLCHILDREN);
    SetWindowPos(wnd, nullptr, 130, 110, 0, 0, SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
    SendMessageW(wnd, WM_NCACTIVATE, TRUE, 0);
    testing_support::PumpMessages();
}

} // namespace

TEST(ParentedForms, FreeingEitherFormFirstLeavesNothingBehind)
{
    TScene scene;
    std::vector<TCase> cases;
    for (TPlacing placing : {TPlacing::ParentControl, TPlacing::ParentWindow})
        for (bool skinned : {false, true})
            for (TOrder order : {TOrder::ChildFirst, TOrder::ParentFirst})
                for (bool elsewhere : {false, true})
                    cases.push_back({placing, skinned, order, elsewhere});
    for (const TCase& c : cases) {
        SCOPED_TRACE(Describe(c));
        const size_t couples = FormsCouples.size();
        const size_t skinned = SkinnedForms.size();
        TOwned<TComponent> keeper(New<TComponent>(nullptr));
        TOwned<TForm> parent = MakeForm(L"Parent", TRect(100, 100, 500, 400));
        parent->Show();
        testing_support::PumpMessages();
        SkinForm(parent.get(), scene.manager.get());

        TOwned<TForm> child(New<TForm>(c.OwnedElsewhere ? keeper.get() : nullptr));
        child->SetBorderStyle(bsSizeable);
        child->SetBounds(10, 10, 200, 150);
        child->SetCaption(L"Child");
        if (c.Placing == TPlacing::ParentControl)
            child->SetParent(parent.get());
        else
            child->SetParentWindow(parent->GetHandle());
        child->Show();
        testing_support::PumpMessages();
        if (c.ChildSkinned)
            SkinForm(child.get(), scene.manager.get());
        Exercise(parent.get());
        ASSERT_TRUE(child->HandleAllocated());
        // A parent window makes the form's window owned by the parent's.
        HWND up = c.Placing == TPlacing::ParentControl ? GetParent(child->GetHandle())
                                                       : GetWindow(child->GetHandle(), GW_OWNER);
        EXPECT_EQ(up, parent->GetHandle());
        if (c.OwnedElsewhere)
            child.release();   // the keeper frees it

        if (c.Order == TOrder::ChildFirst) {
            if (c.OwnedElsewhere)
                keeper.reset();
            else
                child.reset();
            testing_support::PumpMessages();
            Exercise(parent.get());
            parent.reset();
        } else {
            if (c.Placing == TPlacing::ParentControl && !c.OwnedElsewhere)
                child.release();   // goes with its parent control
            parent.reset();
            testing_support::PumpMessages();
            if (c.Placing == TPlacing::ParentControl && c.OwnedElsewhere) {
                auto* kept = static_cast<TForm*>(keeper->Components(0));
                EXPECT_EQ(kept->GetParent(), nullptr);
                Exercise(kept);
            }
            child.reset();
            keeper.reset();
        }
        testing_support::PumpMessages();
        EXPECT_EQ(FormsCouples.size(), couples);
        EXPECT_EQ(SkinnedForms.size(), skinned);
        EXPECT_EQ(ActiveChildProvider, nullptr);
        EXPECT_EQ(MDISkinProvider, nullptr);
    }
}
