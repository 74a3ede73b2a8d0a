// The skinned components answer the commands with an address only when
// the library sends them: posted by another thread or program, or sent
// outside the library, the address is neither read nor written. A skinned
// system dialog (its frame's handler with its own scroll bars over it) and
// a popup form whose shadow follows its opening frames.
#include "DialogScene.h"
#include "ForeignCommands.h"
#include "PopupTestScene.h"
#include "sVclUtils.h"

using namespace dialog_scene;
using namespace foreign_commands;

TEST(PostedComponentCommands, AnAddressNotSentByTheLibraryIsNeitherReadNorWritten)
{
    TDialogScene scene;
    ASSERT_TRUE(scene.Ready());
    TDialog dialog(WS_POPUP | WS_CAPTION | WS_SYSMENU, 0, L"Skinned");
    dialog.Show();
    ASSERT_NE(DialogHandler(dialog.Wnd), nullptr);
    TGuardPage page;
    for (int command : {SKC_QUERY_BACKGROUND, SKC_QUERY_STATE_SECTION}) {
        SCOPED_TRACE(testing::Message() << "command " << command);
        for (TSource source : AllSources) {
            page.Close(L"");
            Deliver(source, dialog.Wnd, command, page.Address());
            EXPECT_FALSE(page.Touched()) << SourceNames[source];
        }
        page.Close(L"");
        SendWndRequest(dialog.Wnd, command, page.Pointer());
        EXPECT_TRUE(page.Touched()) << "sent by the library";
    }
}

TEST(PostedComponentCommands, APopupsShadowFollowsOnlyTheLibrarysFrames)
{
    popuptest::TPopupScene scene;
    scene.PlaceParent(popuptest::WorkArea().left + 60, popuptest::WorkArea().top + 60);
    scene.controller->ShowForm(scene.popup.get(), scene.control);
    popuptest::Pump();
    ASSERT_NE(scene.Handler(), nullptr);
    ASSERT_NE(scene.Handler()->ShadowForm, nullptr);
    const HWND wnd = scene.popup->GetHandle();
    TGuardPage page;
    for (TSource source : AllSources) {
        page.Close(L"");
        Deliver(source, wnd, SKC_POPUP_ANIM_BOUNDS, page.Address());
        EXPECT_FALSE(page.Touched()) << SourceNames[source];
    }
    page.Close(L"");
    SendWndRequest(wnd, SKC_POPUP_ANIM_BOUNDS, page.Pointer());
    EXPECT_TRUE(page.Touched()) << "sent by the library";
}
