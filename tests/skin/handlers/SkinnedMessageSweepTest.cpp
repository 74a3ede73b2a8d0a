// Message numbers (a seeded sample; every number with TAVELIN_FULL_SWEEP=1)
// from another program, posted, sent and sent without waiting, with the
// address of a page nobody may touch, at skinned windows: each kind of
// control with the skin library's handler hooked in, and a form with its
// skin provider. None follows the address and every window stays; the
// controls still measure, draw and notify afterwards.
#include "MessageSweep.h"
#include "SkinnedKinds.h"

using namespace reflecting_controls;

TEST(SkinnedMessageSweep, EveryNumberFromAnotherProgramLeavesEverySkinnedWindowAlone)
{
    const std::vector<UINT> numbers = message_sweep::SweptNumbers(0x118C);
    skinned_kinds::ForEachSkinnedKind(
        [&](const TKind& Kind, TWinControl* Control) {
            message_sweep::ExpectSweepIgnored({{Kind.Name, Control->GetHandle()}}, numbers);
        },
        true);
    const skinned_kinds::TProviderForm skinned;
    testing_support::PumpMessages();
    message_sweep::ExpectSweepIgnored(
        {{"skinned form", skinned.form->GetHandle()}, {"its panel", skinned.panel->GetHandle()}}, numbers);
    EXPECT_EQ(skinned.form->ControlCount(), 1);
}

// Requests that anyone may ask of the platform's controls with small
// values, as every number swept brings them (an edit made read-only, a
// tool bar's notifications sent to another window, its buttons taken):
// they change the window as the platform says they do, and the sweep
// still passes the skinned kinds they are asked of.
TEST(SkinnedMessageSweep, RequestsAnyoneMayAskLeaveTheSweepPassing)
{
    const std::vector<UINT> numbers = {EM_SETREADONLY, EM_SETLIMITTEXT, TB_DELETEBUTTON, TB_SETPARENT,
                                       TB_SETSTYLE,    TB_SETEXTENDEDSTYLE, TB_HIDEBUTTON, TB_ENABLEBUTTON};
    skinned_kinds::ForEachSkinnedKind(
        [&](const TKind& Kind, TWinControl* Control) {
            if (std::string(Kind.Name) == "edit" || std::string(Kind.Name) == "tool bar" ||
                std::string(Kind.Name) == "rich edit")
                message_sweep::ExpectSweepIgnored({{Kind.Name, Control->GetHandle()}}, numbers);
        },
        true);
}
