// The main window started with a large "pclist.txt": how long until the
// window shows and answers (goal: 1 s whatever the list), the longest wait
// of a message sent from another thread while the list fills (goal: 0.25 s),
// and how long until the list is whole. A start without a list is timed in
// the same run as the reference.
//
// bench_LargeStartBench [cases ...]   (default: none 20000 200000 line)
// A number is a list of that many names; "line" is one line of 10 MB, which
// is no computer name: the list leaves it out and a box says so, which the
// bench answers.
#include <windows.h>
#include <atomic>
#include <cstdio>
#include <mutex>
#include <string>
#include <thread>
#include <vector>
#include "BenchClock.h"
#include "ProgramUnits.h"
#include "TestSupport.h"
#include "Unit1.h"

namespace {

using bench::Seconds;

constexpr double ShowGoalSeconds = 1.0;
constexpr double WaitGoalSeconds = 0.25;

// Another thread waits for the main window to be visible, then asks it for
// its caption every few milliseconds, as a program outside would, noting
// when each answer came.
class TWindowSampler {
public:
    TWindowSampler() : thread_([this] { Run(); }) {}
    ~TWindowSampler()
    {
        stop_ = true;
        thread_.join();
    }
    TWindowSampler(const TWindowSampler&) = delete;
    TWindowSampler& operator=(const TWindowSampler&) = delete;

    // When the window first answered while visible; negative before.
    double FirstAnswer()
    {
        std::lock_guard<std::mutex> lock(lock_);
        return samples_.empty() ? -1 : samples_.front().second;
    }
    // The longest wait of a message answered from From on.
    double LongestWait(double From)
    {
        std::lock_guard<std::mutex> lock(lock_);
        double longest = 0;
        for (const auto& [sent, answered] : samples_)
            if (answered >= From)
                longest = std::max(longest, answered - sent);
        return longest;
    }

    // The window to ask, once it exists.
    void Watch(HWND Window) { window_ = Window; }

private:
    void Run()
    {
        while (!stop_) {
            const HWND window = window_;
            if (!window || !IsWindowVisible(window)) {
                Sleep(1);
                continue;
            }
            wchar_t text[64];
            DWORD_PTR result = 0;
            const double sent = Seconds();
            if (!SendMessageTimeoutW(window, WM_GETTEXT, 64, reinterpret_cast<LPARAM>(text), SMTO_NORMAL, 600000,
                                     &result))
                continue;
            const double answered = Seconds();
            {
                std::lock_guard<std::mutex> lock(lock_);
                samples_.emplace_back(sent, answered);
            }
            Sleep(5);
        }
    }

    std::atomic<HWND> window_{nullptr};
    std::atomic<bool> stop_{false};
    std::mutex lock_;
    std::vector<std::pair<double, double>> samples_;
    std::thread thread_;
};

struct TStartCase {
    std::string Name;
    std::string List;  // "pclist.txt", empty for none
    std::size_t Length = 0;  // the list's text as the list shows it
    int Boxes = 0;  // the boxes the start shows
};

// Presses OK on the message boxes of this thread while it lives, counting them.
class TBoxAnswerer {
public:
    TBoxAnswerer() : timer_(SetTimer(nullptr, 0, 20, Tick)) { answered_ = 0; }
    ~TBoxAnswerer() { KillTimer(nullptr, timer_); }
    TBoxAnswerer(const TBoxAnswerer&) = delete;
    TBoxAnswerer& operator=(const TBoxAnswerer&) = delete;
    int Answered() const { return answered_; }

private:
    static void CALLBACK Tick(HWND, UINT, UINT_PTR, DWORD)
    {
        HWND box = FindWindowW(L"#32770", nullptr);
        if (box && GetWindowThreadProcessId(box, nullptr) == GetCurrentThreadId() && IsWindowEnabled(box)) {
            // Once per box: a box answered is disabled until it goes.
            EnableWindow(box, FALSE);
            ++answered_;
            PostMessageW(box, WM_COMMAND, IDOK, 0);
        }
    }
    static inline int answered_ = 0;
    UINT_PTR timer_;
};

TStartCase Names(int Count)
{
    TStartCase c{std::to_string(Count) + " names", {}, 0};
    char name[32];
    for (int i = 1; i <= Count; ++i) {
        std::snprintf(name, sizeof name, "ws-%06d.nowhere\r\n", i);
        c.List += name;
    }
    c.Length = c.List.size();
    return c;
}

TStartCase LongLine()
{
    return {"one line of 10 MB", std::string(10u << 20, 'x'), 0, 1};
}

struct TResult {
    double Shown = -1;    // from the start to the first answer of the visible window
    double Longest = 0;   // the longest wait from then until the list was whole
    double Filled = -1;   // from the start until the list was whole
};

TResult Start(const TStartCase& c)
{
    testing_support::TempDir folder;
    if (!c.List.empty())
        testing_support::WriteBytes(folder.File(L"pclist.txt"), c.List);
    TResult result;
    TBoxAnswerer boxes;
    TWindowSampler sampler;
    const double start = Seconds();
    TForm1* form = New<TForm1>(nullptr, folder.Path());
    // The window exists hidden before it shows, as the program's start makes it.
    sampler.Watch(form->Handle());
    form->Show();
    bool whole = false;
    while (Seconds() - start < 600) {
        MsgWaitForMultipleObjects(0, nullptr, FALSE, 5, QS_ALLINPUT);
        testing_support::PumpMessages();
        whole = static_cast<std::size_t>(GetWindowTextLengthW(form->Memo2->Handle())) == c.Length &&
                boxes.Answered() >= c.Boxes;
        if (whole && sampler.FirstAnswer() >= 0)
            break;
    }
    const double filled = Seconds();
    // A little longer, so that a wait at the very end is counted too.
    while (Seconds() - filled < 0.1) {
        MsgWaitForMultipleObjects(0, nullptr, FALSE, 5, QS_ALLINPUT);
        testing_support::PumpMessages();
    }
    if (whole)
        result.Filled = filled - start;
    if (sampler.FirstAnswer() >= 0) {
        result.Shown = sampler.FirstAnswer() - start;
        result.Longest = sampler.LongestWait(sampler.FirstAnswer());
    }
    form->Free();
    testing_support::PumpMessages();
    return result;
}

} // namespace

int wmain(int argc, wchar_t** argv)
{
    std::vector<std::wstring> names;
    for (int i = 1; i < argc; ++i)
        names.push_back(argv[i]);
    if (names.empty())
        names = {L"none", L"20000", L"200000", L"line"};

    InitializeProgramUnits();
    Application->Initialize();
    bool met = true;
    std::printf("%-22s %12s %16s %14s\n", "pclist.txt", "shown after", "longest wait", "list whole");
    for (const std::wstring& name : names) {
        TStartCase c;
        if (name == L"none")
            c = {"no list (reference)", {}, 0};
        else if (name == L"line")
            c = LongLine();
        else
            c = Names(_wtoi(name.c_str()));
        const TResult r = Start(c);
        const bool shownInTime = r.Shown >= 0 && r.Shown <= ShowGoalSeconds;
        const bool answering = r.Longest <= WaitGoalSeconds;
        std::printf("%-22s %10.3f s %14.3f s %12.3f s%s%s\n", c.Name.c_str(), r.Shown, r.Longest, r.Filled,
                    shownInTime ? "" : "   SHOWN LATE", answering ? "" : "   WAITED TOO LONG");
        std::fflush(stdout);
        met = met && shownInTime && answering && r.Filled >= 0;
    }
    std::printf("goals (shown within %.2f s, every wait at most %.2f s, the list whole): %s\n", ShowGoalSeconds,
                WaitGoalSeconds, met ? "met" : "NOT MET");
    FinalizeProgramUnits();
    return 0;
}
