// The class library's reflecting controls that the skin library has a
// handler for, each made in turn on a scene's form with the handler hooked
// into its window: a test looks at the control, then its reflections still
// work through the handler, and the handler goes with the control. And a
// form skinned by its provider, with a panel on it.
#pragma once

#include "ReflectingControls.h"
#include "SkinnedControls.h"
#include "acSBUtils.h"
#include "sSkinProvider.h"
#include <functional>

namespace skinned_kinds {

using namespace reflecting_controls;

// The tool bar's skin handler draws through the bar's custom-draw event,
// which it takes over from the program: once the handler is hooked, the
// count goes in front of it.
inline void CountInFrontOfTheSkin(TWinControl* Control)
{
    if (auto* bar = dynamic_cast<TToolBar*>(Control))
        bar->OnAdvancedCustomDraw = [skins = bar->OnAdvancedCustomDraw](TToolBar* Sender, const TRect& R,
                                                                        TCustomDrawStage Stage, bool& Default) {
            ++Reflected.Notified;
            if (skins)
                skins(Sender, R, Stage, Default);
        };
}

// Check runs at each skinned kind's control, its handler hooked.
inline void ForEachSkinnedKind(const std::function<void(const TKind& Kind, TWinControl* Control)>& Check)
{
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
        ASSERT_TRUE(HasSkinHandler(control->GetHandle()));
        CountInFrontOfTheSkin(control);
        Check(kind, control);
        ExpectReflectionsWork(kind, control);
        if (handler->IsScrollKind())
            UnhookScrollWndHandler(control->GetHandle(), true, false, handler);
        else
            UnhookWndHandler(control->GetHandle(), true, false, handler);
        control->Free();
    }
}

// Shown; the test skin "Controls" loaded first.
struct TProviderForm {
    TProviderForm()
    {
        form->SetBounds(150, 150, 240, 180);
        New<TsSkinProvider>(form.get());
        panel->SetParent(form.get());
        panel->SetBounds(10, 10, 60, 40);
        form->Show();
    }
    skinned_controls::TControlsScene scene{"Controls"};
    TOwned<TForm> form{New<TForm>(nullptr)};
    TPanel* panel = New<TPanel>(form.get());
};

} // namespace skinned_kinds
