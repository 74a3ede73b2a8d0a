// The library's commands that set a skinned form's state from their values
// alone (translucency, frame off, coupled, rescale, painting held), from
// where the library does not deliver them: posted, sent or sent without
// waiting by another program or another thread, or posted or sent by this
// thread outside the library, and taken out of the queue by the
// application's loop or by a plain one. The form stays as it was; the
// library's own posts, sends and direct calls still set it.
#include "ForeignCommands.h"
#include "OwnMessages.h"
#include "ProviderFrameFixture.h"
#include <functional>

using namespace foreign_commands;
using provider_frame::TFramedForm;

namespace {

struct TValueCommand {
    const char* Name;
    int Command;
    Word Sub;
    LPARAM Value;
    // The form shows the command's work.
    std::function<bool(const TFramedForm&)> Done;
};

const TValueCommand ValueCommands[] = {
    {"translucency", SKC_SET_FORM_ALPHA, 0, 100,
     [](const TFramedForm& F) { return (GetWindowLongW(F.Wnd(), GWL_EXSTYLE) & WS_EX_LAYERED) != 0; }},
    {"frame off", SKC_SET_FRAME_SKINNED, 0, 0, [](const TFramedForm& F) { return !F.provider->FDrawNonClientArea; }},
    {"coupled", SKC_SET_COUPLED, 0, 1, [](const TFramedForm& F) { return (F.provider->FFormState & 0x40000) != 0; }},
    {"rescale", SKC_SET_SCALE, 0, 200,
     [](const TFramedForm& F) { return F.provider->FCommonData->ScalePercent == 200; }},
    {"painting held", SKC_SET_UPDATING, 1, 0,
     [](const TFramedForm& F) { return F.provider->FCommonData->FUpdating; }},
};

// How a command comes from elsewhere.
struct TRoad {
    const char* Name;
    std::function<bool(HWND Wnd, WPARAM WParam, LPARAM LParam)> Deliver;
};

const TRoad ForeignRoads[] = {
    {"posted by another program", CommandMessageFromAnotherProcess<hwPost>},
    {"sent by another program", CommandMessageFromAnotherProcess<hwSend>},
    {"sent without waiting by another program", CommandMessageFromAnotherProcess<hwNotify>},
    {"posted by another thread", CommandMessageFromAnotherThread<hwPost>},
    {"sent by another thread", CommandMessageFromAnotherThread<hwSend>},
    {"sent without waiting by another thread", CommandMessageFromAnotherThread<hwNotify>},
    {"posted by this thread outside the library",
     [](HWND Wnd, WPARAM WParam, LPARAM LParam) { return PostMessageW(Wnd, SkinCommandMessage, WParam, LParam) != 0; }},
    {"sent by this thread outside the library",
     [](HWND Wnd, WPARAM WParam, LPARAM LParam) {
         SendMessageW(Wnd, SkinCommandMessage, WParam, LParam);
         return true;
     }},
};

// The loop that takes the posts out of the queue.
struct TLoop {
    const char* Name;
    void (*Run)();
};

const TLoop Loops[] = {
    {"the application's loop", [] { Application->ProcessMessages(); }},
    {"a plain loop", testing_support::PumpMessages},
};

} // namespace

TEST(ProviderValueCommands, OnlyTheLibrarysOwnDeliveryChangesTheForm)
{
    TStayingPoster poster;
    provider_frame::TFrameScene scene(true);
    for (const TValueCommand& command : ValueCommands) {
        SCOPED_TRACE(command.Name);
        const WPARAM wParam = SkinCommandWParam(command.Command, command.Sub);
        for (const TLoop& loop : Loops) {
            SCOPED_TRACE(loop.Name);
            // A form of its own for each road: one that followed a command
            // would hide what the next road does.
            for (const TRoad& road : ForeignRoads) {
                TFramedForm f(scene.manager.get());
                ASSERT_FALSE(command.Done(f)) << "before any command";
                EXPECT_TRUE(road.Deliver(f.Wnd(), wParam, command.Value)) << road.Name;
                loop.Run();
                EXPECT_FALSE(command.Done(f)) << road.Name;
            }
            // The library's own post, taken by the same loop.
            TFramedForm f(scene.manager.get());
            ASSERT_TRUE(PostOwnMessage(f.Wnd(), SkinCommandMessage, wParam, command.Value));
            loop.Run();
            EXPECT_TRUE(command.Done(f)) << "posted by the library";
        }
        TFramedForm sent(scene.manager.get());
        skinned_controls::LibraryCommand(sent.Wnd(), command.Command, command.Value, command.Sub);
        EXPECT_TRUE(command.Done(sent)) << "sent by the library";
        TFramedForm performed(scene.manager.get());
        performed.form->Perform(SkinCommandMessage, wParam, command.Value);
        EXPECT_TRUE(command.Done(performed)) << "called directly";
    }
}
