// A form hidden with its owner: the system hides the owner's forms when the
// owner goes (minimised) and shows them when it comes back. The form notes
// its own state on the way out and takes it back on the way in.
#include <gtest/gtest.h>
#include "Forms.h"
#include "TestSupport.h"
#include "VclTestSupport.h"

using namespace vcl_test;

namespace {

enum TOwnedState { osNormal, osMaximized, osMinimized };

struct TOwnedForms {
    TOwned<TForm> owner;
    TOwned<TForm> owned;
    TOwnedForms()
    {
        owner.reset(New<TForm>(nullptr));
        owner->SetBounds(100, 100, 300, 200);
        owner->Show();
        owned.reset(New<TForm>(nullptr));
        // The owner is taken when the window is made.
        owned->SetParentWindow(owner->GetHandle());
        owned->SetBounds(160, 160, 240, 160);
        owned->Show();
        Pump();
    }
    HWND Owned() const { return owned->GetHandle(); }
    TOwnedState State() const
    {
        return IsIconic(Owned()) ? osMinimized : IsZoomed(Owned()) ? osMaximized : osNormal;
    }
};

} // namespace

TEST(FormShowAction, AFormHiddenWithItsOwnerComesBackInTheStateItHad)
{
    const struct {
        const char* Case;
        int Command;
        TOwnedState State;
        TShowAction Pending;
    } rows[] = {
        {"normal", SW_SHOWNORMAL, osNormal, saRestore},
        {"maximised", SW_SHOWMAXIMIZED, osMaximized, saMaximize},
        {"minimised", SW_SHOWMINNOACTIVE, osMinimized, saMinimize},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.Case);
        TOwnedForms f;
        ASSERT_EQ(GetWindow(f.Owned(), GW_OWNER), f.owner->GetHandle());
        ShowWindow(f.Owned(), row.Command);
        Pump();
        ASSERT_EQ(f.State(), row.State);
        EXPECT_EQ(f.owned->GetShowAction(), saIgnore) << "nothing pending while shown";

        ShowOwnedPopups(f.owner->GetHandle(), FALSE);
        Pump();
        EXPECT_FALSE(IsWindowVisible(f.Owned()));
        EXPECT_EQ(f.owned->GetShowAction(), row.Pending);

        ShowOwnedPopups(f.owner->GetHandle(), TRUE);
        Pump();
        EXPECT_TRUE(IsWindowVisible(f.Owned()));
        EXPECT_EQ(f.State(), row.State);
        EXPECT_EQ(f.owned->GetShowAction(), saIgnore) << "taken back once";
    }
}

// Nothing pending (the skin library cancels a pending maximise of an
// inactive form): the system shows the form in its normal size; it must not
// stay hidden behind its owner.
TEST(FormShowAction, ACancelledActionStillShowsTheForm)
{
    TOwnedForms f;
    ShowWindow(f.Owned(), SW_SHOWMAXIMIZED);
    Pump();
    ShowOwnedPopups(f.owner->GetHandle(), FALSE);
    Pump();
    ASSERT_EQ(f.owned->GetShowAction(), saMaximize);
    f.owned->SetShowAction(saIgnore);
    ShowOwnedPopups(f.owner->GetHandle(), TRUE);
    Pump();
    EXPECT_TRUE(IsWindowVisible(f.Owned()));
    EXPECT_EQ(f.State(), osNormal);
    EXPECT_EQ(f.owned->GetShowAction(), saIgnore);
}

// The same through the owner's own minimise and restore commands.
TEST(FormShowAction, TheOwnersMinimiseAndRestoreHideAndShowTheMaximisedForm)
{
    TOwnedForms f;
    ShowWindow(f.Owned(), SW_SHOWMAXIMIZED);
    SetActiveWindow(f.owner->GetHandle());
    Pump();
    ASSERT_EQ(GetActiveWindow(), f.owner->GetHandle());
    SendMessageW(f.owner->GetHandle(), WM_SYSCOMMAND, SC_MINIMIZE, 0);
    Pump();
    ASSERT_TRUE(IsIconic(f.owner->GetHandle()));
    EXPECT_FALSE(IsWindowVisible(f.Owned()));
    EXPECT_EQ(f.owned->GetShowAction(), saMaximize);
    SendMessageW(f.owner->GetHandle(), WM_SYSCOMMAND, SC_RESTORE, 0);
    Pump();
    EXPECT_FALSE(IsIconic(f.owner->GetHandle()));
    EXPECT_TRUE(IsWindowVisible(f.Owned()));
    EXPECT_EQ(f.State(), osMaximized);
    EXPECT_EQ(f.owned->GetShowAction(), saIgnore);
}
