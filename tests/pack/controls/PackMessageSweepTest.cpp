// Message numbers (a seeded sample; every number with TAVELIN_FULL_SWEEP=1)
// from another program, posted, sent and sent without waiting, with the
// address of a page nobody may touch, at a window of each of the pack's
// controls: none follows the address, every window stays, and each
// control keeps what it holds.
#include "AdvGaugeCircle.h"
#include "AdvGlowButton.h"
#include "AdvPanel.h"
#include "ImagePicker.h"
#include "MessageSweep.h"
#include "PackControlsTestSupport.h"

using namespace pack_test;

class PackMessageSweep : public FormTest {
protected:
    // A panel, a glow button, a gauge and an image picker on the form.
    void MakeControls()
    {
        panel = New<TAdvPanel>(form);
        panel->SetParent(form);
        panel->SetBounds(10, 10, 200, 120);
        panel->SetText(L"Panel");
        button = New<TAdvGlowButton>(form);
        button->SetParent(form);
        button->SetBounds(220, 10, 100, 30);
        gauge = New<TAdvGaugeCircle>(form);
        gauge->SetParent(form);
        gauge->SetBounds(220, 60, 100, 100);
        picker = New<TImagePicker>(form);
        picker->SetParent(form);
        picker->SetBounds(10, 150, 150, 24);
    }
    TAdvPanel* panel = nullptr;
    TAdvGlowButton* button = nullptr;
    TAdvGaugeCircle* gauge = nullptr;
    TImagePicker* picker = nullptr;
};

TEST_F(PackMessageSweep, EveryNumberFromAnotherProgramLeavesEveryControlAlone)
{
    MakeControls();
    button->SetCaption(L"Glow");
    gauge->SetPosition(40);
    for (const wchar_t* caption : {L"one", L"two"})
        picker->GetItems()->Add()->SetCaption(caption);
    picker->SetItemIndex(1);
    ShowForm();
    Pump();
    message_sweep::ExpectSweepIgnored(
        {{"panel", panel->GetHandle()},
         {"glow button", button->GetHandle()},
         {"gauge", gauge->GetHandle()},
         {"image picker", picker->GetHandle()},
         {"form", form->GetHandle()}},
        message_sweep::SweptNumbers(0x118D),
        [&]() -> std::string {
            if (button->GetCaption() != L"Glow")
                return "the button's caption changed";
            if (gauge->GetPosition() != 40)
                return "the gauge's position changed";
            if (picker->GetItemIndex() != 1 || picker->GetItems()->Count() != 2)
                return "the picker's items changed";
            return {};
        });
}

// A drawing message whose device context is a number from another program
// (a page's address) at a form and its controls: a control drew into it
// half way and kept six GDI objects each time. None is drawn on, and nothing is
// kept.
TEST_F(PackMessageSweep, ADrawingMessageFromAnotherProgramLeavesNoObjectBehind)
{
    using namespace foreign_senders;
    MakeControls();
    picker->GetItems()->Add()->SetCaption(L"one");
    ShowForm();
    TGuardPage noAccess(TGuardPage::gkNoAccess), guard(TGuardPage::gkGuard), writable(TGuardPage::gkWritable);
    const std::vector<UINT> drawing = {WM_PAINT, WM_ERASEBKGND, WM_PRINTCLIENT, WM_CTLCOLORSTATIC};
    for (const THow how : AllWays) {
        SCOPED_TRACE(HowNames[how]);
        // Counted from the second round on: the first paint after what came
        // before (a sweep) may add an entry to the platform's cache of window
        // device contexts; a control that keeps objects keeps them each round.
        DWORD before = 0;
        for (int round = 0; round < 4; ++round) {
            if (round == 1)
                before = testing_support::GdiObjectCount();
            for (TGuardPage* page : {&noAccess, &guard, &writable})
                page->Close();
            ASSERT_TRUE(TryEachValueFromAnotherProcess(how, {form->GetHandle(), panel->GetHandle(), button->GetHandle(),
                                                        gauge->GetHandle(), picker->GetHandle()},
                                                       drawing,
                                                       {noAccess.Address(), guard.Address(), writable.Address()}));
            message_sweep::ApplicationLoop();
            for (TGuardPage* page : {&noAccess, &guard, &writable})
                EXPECT_FALSE(page->Touched());
        }
        EXPECT_EQ(testing_support::GdiObjectCount(), before);
    }
}
