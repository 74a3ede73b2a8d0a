// Message numbers (a seeded sample; every number with TAVELIN_FULL_SWEEP=1)
// from another program, posted, sent and sent without waiting, with the
// address of a page nobody may touch, at skinned windows: each kind of
// control with the skin library's handler hooked in, and a form with its
// skin provider. None follows the address and every window stays; the
// controls still measure, draw and notify afterwards.
#include "MessageSweep.h"
#include "ReflectingControls.h"
#include "SkinnedControls.h"
#include "acSBUtils.h"
#include "sSkinProvider.h"

using namespace reflecting_controls;

TEST(SkinnedMessageSweep, EveryNumberFromAnotherProgramLeavesEverySkinnedWindowAlone)
{
    const std::vector<UINT> numbers = message_sweep::SweptNumbers(0x118C);
    for (const TKind& kind : Kinds) {
        if (kind.HandlerKind < 0)
            continue;
        SCOPED_TRACE(kind.Name);
        skinned_controls::TControlsScene scene("Controls");
        TWinControl* control = kind.Make(scene.form.get());
        TacSkinParams params;
        params.Control = control;
        TacMainWnd* handler =
            CreateThirdPartyHandler(kind.HandlerKind, control->GetHandle(), true, params, scene.manager.get(), nullptr);
        ASSERT_NE(handler, nullptr);
        CountInFrontOfTheSkin(control);
        message_sweep::ExpectSweepIgnored({{kind.Name, control->GetHandle()}}, numbers);
        ExpectReflectionsWork(kind, control);
        if (handler->IsScrollKind())
            UnhookScrollWndHandler(control->GetHandle(), true, false, handler);
        else
            UnhookWndHandler(control->GetHandle(), true, false, handler);
        control->Free();
    }
    skinned_controls::TControlsScene scene("Controls");
    TOwned<TForm> form(New<TForm>(nullptr));
    form->SetBounds(150, 150, 240, 180);
    New<TsSkinProvider>(form.get());
    auto* panel = New<TPanel>(form.get());
    panel->SetParent(form.get());
    panel->SetBounds(10, 10, 60, 40);
    form->Show();
    testing_support::PumpMessages();
    message_sweep::ExpectSweepIgnored({{"skinned form", form->GetHandle()}, {"its panel", panel->GetHandle()}},
                                      numbers);
    EXPECT_EQ(form->ControlCount(), 1);
}
