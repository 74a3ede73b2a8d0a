// The class library's control and reflected messages (CM_BASE up to the
// registered messages) from where the library does not make them: another
// program and another thread send or post each number the libraries give a
// meaning, this thread outside the library sends every number, to a window
// of each kind of control, with the address of a page that nobody may
// touch in wParam and lParam. None is
// acted on: the page stays untouched, the control keeps its window (the
// recreate message makes none), and nothing keeps repainting. The control
// still measures, draws and notifies through the library's own reflections
// afterwards.
#include <gtest/gtest.h>
#include "OwnMessages.h"
#include "ReflectingControls.h"
#include "VclTestSupport.h"

using namespace reflecting_controls;

TEST(ForeignMessages, NoControlActsOnAControlMessageItDidNotGetFromTheLibrary)
{
    TGuardPage page;
    for (const TKind& kind : Kinds) {
        SCOPED_TRACE(kind.Name);
        TOwned<TForm> form(New<TForm>(nullptr));
        form->SetBounds(100, 100, 400, 300);
        TWinControl* control = kind.Make(form.get());
        form->Show();
        ExpectEverySweepIgnored(control, page);
        ExpectReflectionsWork(kind, control);
    }
}

// The same numbers at the form and at the application's window: the
// release message, which frees the form its lParam names, frees nothing
// when another program sends it the form's own address.
TEST(ForeignMessages, AFormIsFreedOnlyByItsOwnRelease)
{
    TGuardPage page;
    TForm* form = New<TForm>(nullptr);
    form->Show();
    testing_support::PumpMessages();
    const auto formExists = [&] {
        for (int i = 0; i < Screen->FormCount(); ++i)
            if (Screen->Forms(i) == form)
                return true;
        return false;
    };
    for (const HWND wnd : {Application->GetHandle(), form->GetHandle()})
        for (const TSender& sender : Senders) {
            page.Close();
            EXPECT_TRUE(sender.Sweep(wnd, page.Address())) << sender.Name;
            testing_support::PumpMessages();
            EXPECT_FALSE(page.Touched()) << sender.Name;
        }
    const LPARAM address = reinterpret_cast<LPARAM>(static_cast<TCustomForm*>(form));
    for (const THow how : AllWays) {
        EXPECT_TRUE(ListFromAnotherProcess(how, Application->GetHandle(), {CM_RELEASE}, 0, address));
        testing_support::PumpMessages();
        ASSERT_TRUE(formExists()) << HowNames[how];
    }
    form->Release();
    testing_support::PumpMessages();
    const bool freed = !formExists();
    EXPECT_TRUE(freed) << "the form's own release";
    if (!freed)
        form->Free();
    EXPECT_EQ(PendingOwnPosts(), 0u);
}

namespace {

constexpr UINT Posted = CM_BASE + 0xFF;

// An edit that counts the keys the application hands it as reflected keys,
// and the posts that reach it.
class TCountingEdit : public TEdit {
public:
    using TEdit::TEdit;
    int Keys = 0;
    int Posts = 0;

protected:
    void Dispatch(TMessage& Message) override
    {
        if (Message.Msg == CN_KEYDOWN)
            ++Keys;
        if (Message.Msg == Posted)
            ++Posts;
        TEdit::Dispatch(Message);
    }
};

} // namespace

// The library's own sends and posts through the window system still
// arrive: keys the application's loop routes to their control as reflected
// keys, and posts of ours. A thousand of them leave no note behind, and
// posts to a window that goes before taking them are forgotten with it.
TEST(ForeignMessages, OwnSendsAndPostsArriveAndLeaveNothingBehind)
{
    TOwned<TForm> form(New<TForm>(nullptr));
    auto* edit = Placed<TCountingEdit>(form.get(), 120, 24);
    form->Show();
    testing_support::PumpMessages();
    for (int i = 0; i < 1000; ++i) {
        EXPECT_TRUE(PostOwnMessage(edit->GetHandle(), Posted, 0, i));
        PostMessageW(edit->GetHandle(), WM_KEYDOWN, VK_SHIFT, 1);
    }
    Application->ProcessMessages();
    EXPECT_EQ(edit->Keys, 1000);
    EXPECT_EQ(edit->Posts, 1000);
    EXPECT_EQ(PendingOwnPosts(), 0u);

    auto* going = Placed<TEdit>(form.get(), 120, 24);
    const HWND gone = going->GetHandle();
    for (int i = 0; i < 1000; ++i)
        PostOwnMessage(gone, Posted, 0, i);
    EXPECT_EQ(PendingOwnPosts(), 1000u);
    going->Free();
    EXPECT_FALSE(IsWindow(gone));
    EXPECT_EQ(PendingOwnPosts(), 0u);
}
