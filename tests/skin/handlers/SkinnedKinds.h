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

// Check runs at each skinned kind's control, its handler hooked; then the
// control's reflections work through the handler. After a sweep of every
// number from another program (AfterEveryNumber), a window the sweep left
// silent is made again from the control's own data and hooked anew
// (ExpectReflectionsWorkOnceRemade).
inline void ForEachSkinnedKind(const std::function<void(const TKind& Kind, TWinControl* Control)>& Check,
                               bool AfterEveryNumber = false)
{
    for (const TKind& kind : Kinds) {
        if (kind.HandlerKind < 0)
            continue;
        SCOPED_TRACE(kind.Name);
        skinned_controls::TControlsScene scene("Controls");
        TWinControl* control = kind.Make(scene.form.get());
        const auto hook = [&] {
            TacSkinParams params;
            params.Control = control;
            TacMainWnd* handler = CreateThirdPartyHandler(kind.HandlerKind, control->GetHandle(), true, params,
                                                          scene.manager.get(), nullptr);
            EXPECT_TRUE(handler && HasSkinHandler(control->GetHandle()));
            CountInFrontOfTheSkin(control);
            return handler;
        };
        const auto unhook = [&](TacMainWnd*& Handler) {
            if (Handler->IsScrollKind())
                UnhookScrollWndHandler(control->GetHandle(), true, false, Handler);
            else
                UnhookWndHandler(control->GetHandle(), true, false, Handler);
        };
        TacMainWnd* handler = hook();
        ASSERT_NE(handler, nullptr);
        ASSERT_TRUE(HasSkinHandler(control->GetHandle()));
        const TSweptWindow before(control);
        Check(kind, control);
        if (AfterEveryNumber)
            ExpectReflectionsWorkOnceRemade(kind, control, before, [&] {
                unhook(handler);
                control->RecreateWnd();
                handler = hook();
            });
        else
            ExpectReflectionsWork(kind, control);
        if (handler)
            unhook(handler);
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
