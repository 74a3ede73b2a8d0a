// The message guard's table read back cell by cell against what happens: a
// message of each class sent from another thread to a window of ours, and
// posted to a window of ours and to a platform window as a loop of ours
// takes it out of the queue.
#include <gtest/gtest.h>
#include "OwnMessageRules.h"
#include "OwnMessages.h"
#include "ForeignSenders.h"
#include "GdiHandles.h"
#include <string>

namespace {

const char* const ClassNames[MessageClasses] = {
    "private",       "thread only",          "handle request", "unusable address", "address", "small address",
    "edit command with values", "other device context", "timer call", "other"};

// A window of ours that notes the last message its procedure let through.
class TNotingWindow {
public:
    TNotingWindow()
    {
        static const ATOM registered = [] {
            WNDCLASSW wc{};
            wc.lpfnWndProc = &Proc;
            wc.hInstance = GetModuleHandleW(nullptr);
            wc.lpszClassName = L"TavelinRulesProbe";
            return RegisterClassW(&wc);
        }();
        wnd_.Reset(CreateWindowExW(0, MAKEINTATOM(registered), L"", 0, 0, 0, 0, 0, HWND_MESSAGE, nullptr,
                                   GetModuleHandleW(nullptr), nullptr));
    }
    HWND Wnd() const { return wnd_.Get(); }
    static inline UINT Admitted = WM_NULL;

private:
    static LRESULT CALLBACK Proc(HWND Wnd, UINT Msg, WPARAM WParam, LPARAM LParam)
    {
        const TMessageEntry entry(Wnd, Msg, WParam, LParam);
        if (!entry.Admitted())
            return entry.Result();
        Admitted = Msg;
        // Nothing below may follow what a sample carries.
        return Msg == WM_NCCREATE || Msg == WM_CREATE ? DefWindowProcW(Wnd, Msg, WParam, LParam) : 0;
    }
    TWindowHandle wnd_;
};

void NoTimer() {}

} // namespace

TEST(OwnMessageRules, EveryCellIsWhatHappensToAMessageOfItsClass)
{
    TNotingWindow ours;
    TWindowHandle platform(CreateWindowExW(0, L"STATIC", L"", 0, 0, 0, 0, 0, HWND_MESSAGE, nullptr, nullptr, nullptr));
    foreign_senders::TGuardPage unusable;
    unusable.Close();
    const TMemoryDC memory;
    static int record = 0;
    const auto heap = reinterpret_cast<LPARAM>(&record);
    const struct {
        TMessageClass Class;
        UINT Msg;
        WPARAM WParam;
        LPARAM LParam;
    } samples[] = {
        {mcPrivate, WM_APP + 5, 0, 0},
        {mcThreadOnly, WM_NOTIFY, 0, 0},
        {mcHandleRequest, EM_SETHANDLE, 0, 0},
        {mcUnusableAddress, WM_USER + 0x300, 0, unusable.Address()},
        {mcAddress, WM_USER + 0x300, 0, heap},
        {mcSmallAddress, EM_CHARFROMPOS, 0, 1},
        {mcEditCommandWithValues, WM_UNDO, 1, 0},
        {mcOtherDeviceContext, WM_ERASEBKGND, reinterpret_cast<WPARAM>(memory.Get()), 0},
        {mcTimerCall, WM_TIMER, 1, reinterpret_cast<LPARAM>(&NoTimer)},
        {mcOther, WM_GETDLGCODE, 0, 0},
    };
    static_assert(std::size(samples) == MessageClasses);
    for (const auto& sample : samples) {
        SCOPED_TRACE(ClassNames[sample.Class]);
        ASSERT_EQ(ClassOf(ours.Wnd(), sample.Msg, sample.WParam, sample.LParam), sample.Class);

        TNotingWindow::Admitted = WM_NULL;
        foreign_senders::OnAnotherThread([&] {
            SendMessageW(ours.Wnd(), sample.Msg, sample.WParam, sample.LParam);
            return true;
        });
        EXPECT_EQ(TNotingWindow::Admitted == sample.Msg, Rule(sample.Class, rwSentToOurs) == 'A') << "sent to ours";

        for (const TWay way : {rwPostedToOurs, rwPostedElsewhere}) {
            MSG taken{way == rwPostedToOurs ? ours.Wnd() : platform.Get(), sample.Msg, sample.WParam, sample.LParam};
            RefuseForeignPost(taken);
            EXPECT_EQ(taken.message == sample.Msg, Rule(sample.Class, way) == 'A')
                << (way == rwPostedToOurs ? "posted to ours" : "posted elsewhere");
        }
    }
}

// The procedure of a window of ours reads the private row's posted cell for
// what comes from within the thread through the window system: the thread's
// own plain send looks like a post that a loop not ours dispatched.
TEST(OwnMessageRules, APrivateNumberFromWithinTheThreadIsReadAsAPost)
{
    TNotingWindow ours;
    for (const bool own : {false, true}) {
        TNotingWindow::Admitted = WM_NULL;
        if (own)
            SendOwnMessage(ours.Wnd(), WM_APP + 5, 0, 0);
        else
            SendMessageW(ours.Wnd(), WM_APP + 5, 0, 0);
        EXPECT_EQ(TNotingWindow::Admitted == WM_APP + 5, own || Rule(mcPrivate, rwPostedToOurs) == 'A') << own;
    }
}
