// The theme notifier with real registry change notifications in the
// project's Wine prefix and real windows receiving its message.
#include <gtest/gtest.h>

#include "AdvStyleIF.h"
#include "ForeignSenders.h"
#include "Registry.h"
#include "TestSupport.h"

namespace {

// A message-only window that counts the notifier's messages.
class TRecorder : public TWinControl {
public:
    // With HWND_MESSAGE as parent the window receives messages sent to it but never appears on
    // screen.
    explicit TRecorder(TComponent* AOwner) : TWinControl(AOwner) { SetParentWindow(HWND_MESSAGE); }
    // Notes the message and then hands it on, so the normal handling still takes place. LParam is
    // read as a pointer to text, so a message with a bad pointer must not get this far. The text
    // is copied into Path because the pointer may not outlive the message.
    void Dispatch(TMessage& Message) override
    {
        if (Message.Msg == WM_OFFICE_THEME_CHANGED) {
            ++Received;
            RootKey = reinterpret_cast<HKEY>(Message.WParam);
            Path = reinterpret_cast<const wchar_t*>(Message.LParam);
        }
        TWinControl::Dispatch(Message);
    }
    int Received = 0;
    HKEY RootKey = nullptr;
    String Path;
};

// Lets messages sent from other threads in until Done or the time is up.
template <class Done>
bool WaitFor(Done done, DWORD milliseconds = 5000)
{
    const DWORD until = GetTickCount() + milliseconds;
    while (!done() && GetTickCount() < until) {
        // Waits for messages only, with no handles, and for 50 ms at most. The condition is thus
        // tested again even when no message arrives.
        MsgWaitForMultipleObjects(0, nullptr, FALSE, 50, QS_ALLINPUT);
        testing_support::PumpMessages();
    }
    // Calls the condition once more after the loop, so a condition with side effects runs again
    // even after it has succeeded.
    return done();
}

class ThemeNotifierTest : public testing::Test {
protected:
    // Follows the skip rule of leaving existing Office keys alone: after a skip neither the owner
    // nor created_ is set.
    void SetUp() override
    {
        reg_.reset(New<TRegistry>());
        reg_->SetRootKey(HKEY_CURRENT_USER);
        if (reg_->KeyExists(L"Software\\Microsoft\\Office"))
            GTEST_SKIP() << "an Office key exists already; it is left alone";
        created_ = true;
        owner_.reset(New<TRecorder>(nullptr));
        // The notifier's window is made as a child of this one, so the handle must exist before a
        // test creates a notifier.
        owner_->HandleNeeded();
    }
    void TearDown() override
    {
        owner_.reset();
        if (created_)
            reg_->DeleteKey(L"\\Software\\Microsoft\\Office");
    }
    // Creates the key when needed. The notification reports writes to values, so the caller must
    // pass a changed number to be sure of a change.
    void WriteTheme(Integer value)
    {
        ASSERT_TRUE(reg_->OpenKey(L"\\Software\\Microsoft\\Office\\15.0\\Common", true));
        reg_->WriteInteger(L"UI Theme", value);
        reg_->CloseKey();
    }

    TOwned<TRegistry> reg_;
    TOwned<TRecorder> owner_;
    bool created_ = false;
};

// With no installed version there is no key to watch, so neither a thread nor a window is created.
// Registering a window must still be harmless, since controls do it without asking first.
TEST_F(ThemeNotifierTest, WithoutOfficeNothingWatches)
{
    TOwned<TThemeNotifier> notifier(New<TThemeNotifier>(owner_.get()));
    EXPECT_EQ(notifier->RegMonitorThread(), nullptr);
    EXPECT_EQ(notifier->Notifier(), nullptr);
    EXPECT_NO_THROW(notifier->RegisterWindow(owner_->Handle()));
    EXPECT_NO_THROW(notifier->UnRegisterWindow(owner_->Handle()));
}

TEST_F(ThemeNotifierTest, AnOwnerWithoutAWindowGetsAMessageOnlyNotifier)
{
    ASSERT_TRUE(reg_->CreateKey(L"\\Software\\Microsoft\\Office\\12.0\\Common\\General"));
    TOwned<TComponent> plain(New<TComponent>(nullptr));
    TOwned<TThemeNotifier> notifier(New<TThemeNotifier>(plain.get()));
    ASSERT_NE(notifier->Notifier(), nullptr);
    EXPECT_NE(notifier->Notifier()->Handle(), nullptr);
    // The General key decides which version is installed, but the watch is on its parent Common,
    // where the theme value is kept.
    EXPECT_EQ(notifier->RegMonitorThread()->GetKey(), L"Software\\Microsoft\\Office\\12.0\\Common");
}

TEST_F(ThemeNotifierTest, ChangesReachTheNotifierAndRegisteredWindows)
{
    ASSERT_TRUE(reg_->CreateKey(L"\\Software\\Microsoft\\Office\\15.0\\Common\\General"));
    TOwned<TThemeNotifier> notifier(New<TThemeNotifier>(owner_.get()));
    TRegMonitorThread* thread = notifier->RegMonitorThread();
    ASSERT_NE(thread, nullptr);
    EXPECT_EQ(thread->GetKey(), L"Software\\Microsoft\\Office\\15.0\\Common");
    EXPECT_EQ(thread->GetFilter(), REG_NOTIFY_CHANGE_LAST_SET);
    EXPECT_TRUE(thread->GetWatchSub());
    // The notifier's window is a hidden child of the owner's window here, unlike the message-only
    // one for an owner without a window.
    EXPECT_EQ(GetParent(notifier->Notifier()->Handle()), owner_->Handle());
    EXPECT_FALSE(IsWindowVisible(notifier->Notifier()->Handle()));

    int events = 0;
    notifier->OnOfficeThemeChange = [&events, expected = notifier.get()](TObject* sender) {
        EXPECT_EQ(sender, expected);
        ++events;
    };
    TOwned<TRecorder> listener(New<TRecorder>(nullptr));
    notifier->RegisterWindow(listener->Handle());
    // Registering the same window twice keeps one entry, so it receives one message for each
    // change.
    notifier->RegisterWindow(listener->Handle());
    EXPECT_EQ(thread->GetWinList()->Count(), 1);

    // The thread arms its watch once it runs, so write until a change
    // arrives; then let the messages still on their way in.
    Integer theme = 0;
    // Writes a new number on each poll, because a write made before the watch is armed goes
    // unnoticed. The second wait never succeeds on purpose and spends 300 ms letting late messages
    // in, so the counts are steady when compared.
    auto changeUntil = [&](auto arrived) {
        const bool ok = WaitFor([&] {
            WriteTheme(++theme);
            return arrived();
        });
        WaitFor([] { return false; }, 300);
        return ok;
    };
    ASSERT_TRUE(changeUntil([&] { return listener->Received > 0; }));
    // The event and the registered window must hear of the same changes, however many writes were
    // needed.
    EXPECT_EQ(listener->Received, events);
    EXPECT_EQ(listener->RootKey, HKEY_CURRENT_USER);
    EXPECT_EQ(listener->Path, L"Software\\Microsoft\\Office\\15.0\\Common");

    // The same message from another program or thread, with the watched
    // root and a path that is none or no memory at all, is nobody's.
    using namespace foreign_senders;
    // Both counts are taken once the queue is quiet, so any rise below comes from the foreign
    // messages.
    const int received = listener->Received;
    const int changes = events;
    for (const THow how : AllWays)
        for (const LPARAM path : {LPARAM(0), LPARAM(0x7FFF0000)})
            for (const HWND target : {listener->Handle(), notifier->Notifier()->Handle()}) {
                const WPARAM root = reinterpret_cast<WPARAM>(HKEY_CURRENT_USER);
                EXPECT_TRUE(ListFromAnotherProcess(how, target, {WM_OFFICE_THEME_CHANGED}, root, path));
                EXPECT_TRUE(ListFromAnotherThread(how, target, {WM_OFFICE_THEME_CHANGED}, root, path));
            }
    // Some of these messages may still be waiting in the queue, so they are handled before the
    // counts are compared.
    testing_support::PumpMessages();
    EXPECT_EQ(listener->Received, received);
    EXPECT_EQ(events, changes);

    notifier->UnRegisterWindow(listener->Handle());
    const int heard = listener->Received;
    const int before = events;
    // The event shows that a change did arrive. Without waiting for it, an unchanged count at the
    // listener would prove nothing.
    ASSERT_TRUE(changeUntil([&] { return events > before; }));
    EXPECT_EQ(listener->Received, heard);
    notifier.reset(); // stops the watch and lets the thread go
}

TEST_F(ThemeNotifierTest, TheProcessHasOneNotifier)
{
    TThemeNotifier* first = GetThemeNotifier(owner_.get());
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(first->GetOwner(), owner_.get());
    TOwned<TRecorder> other(New<TRecorder>(nullptr));
    // The owner passed to a later call is ignored while a notifier exists, so the first caller
    // decides whose it is.
    EXPECT_EQ(GetThemeNotifier(other.get()), first);
    // Freeing the notifier also clears the shared one, so the next call makes a new notifier with
    // its own owner instead of returning a dangling pointer.
    first->Free();
    TThemeNotifier* second = GetThemeNotifier(other.get());
    EXPECT_EQ(second->GetOwner(), other.get());
    second->Free();
}

TEST(RegMonitorThread, FilterDefaultsAndAKeyThatCannotBeOpened)
{
    TOwned<TRegMonitorThread> thread(New<TRegMonitorThread>());
    // 15 is the sum of the four notification bits 1, 2, 4 and 8, and 4 alone is
    // REG_NOTIFY_CHANGE_LAST_SET.
    EXPECT_EQ(thread->GetFilter(), 15);
    thread->SetFilter(4);
    EXPECT_EQ(thread->GetFilter(), 4);
    thread->SetKey(L"Software\\Tavelin\\No such key");
    thread->Start();
    // The exception is raised on the other thread and kept there, so it may be read only after
    // that thread has ended.
    thread->WaitFor();
    // Has to be an ASSERT, because rethrowing an empty exception pointer is undefined.
    ASSERT_TRUE(thread->FatalException);
    try {
        std::rethrow_exception(thread->FatalException);
    } catch (const Exception& e) {
        EXPECT_EQ(e.Message(), L"Unable to open registry key Software\\Tavelin\\No such key");
    }

    // Stopped before it runs, it ends without waiting for a change.
    TOwned<TRegMonitorThread> stopped(New<TRegMonitorThread>());
    // This key can be opened, so the thread would wait for a change if the earlier Stop were
    // forgotten at Start, and WaitFor would hang.
    stopped->SetKey(L"Software");
    stopped->Stop();
    stopped->Start();
    EXPECT_EQ(stopped->WaitFor(), 0);
}

TEST(HandleList, KeepsWindowHandles)
{
    TOwned<THandleList> list(New<THandleList>());
    // Made-up numbers are enough, since the list is only asked to store and compare them.
    HWND a = reinterpret_cast<HWND>(0x10), b = reinterpret_cast<HWND>(0x20);
    list->Add(a);
    list->Add(b);
    // The list is now b, a, b. DeleteValue below removes the first match only and leaves a, b.
    list->Insert(0, b);
    EXPECT_TRUE(list->HasValue(a));
    list->DeleteValue(b);
    ASSERT_EQ(list->Count(), 2);
    EXPECT_EQ(list->GetHandleItem(0), a);
    EXPECT_EQ(list->GetHandleItem(1), b);
    // A value that is not in the list is ignored and raises no error.
    list->DeleteValue(reinterpret_cast<HWND>(0x30));
    EXPECT_EQ(list->Count(), 2);
    list->Delete(0);
    EXPECT_FALSE(list->HasValue(a));
}

} // namespace
