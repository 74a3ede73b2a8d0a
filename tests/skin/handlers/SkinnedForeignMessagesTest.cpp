// The class library's control and reflected messages and the skin library's
// commands, every number of them, from where the libraries do not make
// them (another program, another thread, this thread outside them), each
// with the address of a page nobody may touch, at skinned controls: each
// kind of control with the skin library's handler hooked in, and a form
// with its skin provider. Nothing touches the page, no window is made
// again, nothing keeps repainting; the controls still measure, draw and
// notify through the class library's reflections, and a form follows the
// library's own command.
#include "ForeignCommands.h"
#include "HeldPicture.h"
#include "SkinnedKinds.h"

using namespace foreign_commands;
using namespace reflecting_controls;

namespace {

// The last command another thread or program sends (a few beyond the
// table's last, 83); this thread sends every command up to 0xFF.
constexpr int LastCommand = 90;

template <THow How>
bool CommandsFromProcess(HWND Wnd, LPARAM Address)
{
    return CommandsFromAnotherProcess(How, Wnd, 0, LastCommand, Address);
}

template <THow How>
bool CommandsFromThread(HWND Wnd, LPARAM Address)
{
    return CommandsFromAnotherThread(How, Wnd, 0, LastCommand, Address);
}

bool CommandsFromThisThread(HWND Wnd, LPARAM Address)
{
    for (int command = 0; command <= 0xFF; ++command)
        SendMessageW(Wnd, SkinCommandMessage, SkinCommandWParam(command), Address);
    return true;
}

const TSender CommandSenders[] = {
    {"posted by another program", CommandsFromProcess<hwPost>},
    {"sent by another program", CommandsFromProcess<hwSend>},
    {"sent without waiting by another program", CommandsFromProcess<hwNotify>},
    {"posted by another thread", CommandsFromThread<hwPost>},
    {"sent by another thread", CommandsFromThread<hwSend>},
    {"sent without waiting by another thread", CommandsFromThread<hwNotify>},
    {"sent by this thread outside the library", CommandsFromThisThread},
};

void ExpectEveryCommandIgnored(TWinControl* Control, TGuardPage& Page)
{
    const HWND wnd = Control->GetHandle();
    for (const TSender& sender : CommandSenders) {
        Page.Close(L"PANEL");
        EXPECT_TRUE(sender.Sweep(wnd, Page.Address())) << sender.Name;
        testing_support::PumpMessages();
        EXPECT_FALSE(Page.Touched()) << "commands " << sender.Name;
        EXPECT_EQ(Control->GetHandle(), wnd) << "commands " << sender.Name << ": the window was made again";
    }
    EXPECT_LE(PaintsWhileIdle(wnd), QuietPaints) << "keeps repainting after the commands";
}

} // namespace

TEST(SkinnedForeignMessages, NoSkinnedControlActsOnAPrivateMessageTheLibrariesDidNotMake)
{
    TGuardPage page;
    skinned_kinds::ForEachSkinnedKind([&](const TKind&, TWinControl* Control) {
        ExpectEverySweepIgnored(Control, page);
        ExpectEveryCommandIgnored(Control, page);
    });
}

TEST(SkinnedForeignMessages, AProviderFormActsOnNoPrivateMessageTheLibrariesDidNotMake)
{
    TGuardPage page;
    const skinned_kinds::TProviderForm skinned;
    TForm* form = skinned.form.get();
    ExpectEverySweepIgnored(form, page);
    ExpectEveryCommandIgnored(form, page);
    EXPECT_EQ(form->ControlCount(), 1);
    // The library's own command is still followed.
    page.Close(L"PANEL");
    SendWndRequest(form->GetHandle(), SKC_QUERY_BACKGROUND, page.Pointer());
    EXPECT_TRUE(page.Touched()) << "sent by the library";
}

// Every drawing message, posted and sent by another thread to each skinned
// control, naming the memory DC of a picture that another thread of ours is
// making: no skinned control draws into it or leaves anything behind.
TEST(SkinnedForeignMessages, NoSkinnedControlDrawsIntoAPictureOfOursItIsHandedFromElsewhere)
{
    using namespace held_picture;
    skinned_kinds::ForEachSkinnedKind([&](const TKind&, TWinControl* Control) {
        const HWND wnd = Control->GetHandle();
        for (const THow how : {hwPost, hwSend}) {
            SCOPED_TRACE(HowNames[how]);
            const THeldPicture picture(true);
            const std::string state = picture.State();
            const auto dc = reinterpret_cast<WPARAM>(picture.DC());
            EXPECT_TRUE(TryFromAnotherThread(how, wnd, Drawings, dc, PrintAll));
            EXPECT_TRUE(TryFromAnotherThread(how, GetParent(wnd), ColourRequests, dc, reinterpret_cast<LPARAM>(wnd)));
            Application->ProcessMessages();
            EXPECT_EQ(picture.ChangedPixels(), 0) << "pixels drawn on";
            EXPECT_EQ(picture.State(), state);
        }
    });
}
