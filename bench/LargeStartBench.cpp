// The main window started with a large "pclist.txt": how long until the
// window shows and answers (goal: 1 s whatever the list), the longest wait
// of a message sent from another thread while the list fills (goal: 1 s),
// how long from the shown window until the list is whole (goal: 5 s), and
// how long "Start inventory", clicked a second after the window showed,
// waits before its run starts (goal: 1 s) and whether the run took every
// name. A start without a list is timed in the same run as the reference.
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
#include "ScriptedWmiClient.h"
#include "TestSupport.h"
#include "Unit1.h"

namespace {

using bench::Seconds;

constexpr double ShowGoalSeconds = 1.0;
constexpr double WaitGoalSeconds = 1.0;
constexpr double WholeGoalSeconds = 5.0;
constexpr double ClickGoalSeconds = 1.0;
// When "Start inventory" is clicked, counted from the shown window.
constexpr double ClickAfterSeconds = 1.0;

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
    int Names = 0;  // the names a run takes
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
    TStartCase c{std::to_string(Count) + " names", {}, 0, 0, Count};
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
    double Clicked = -1;  // from the click on "Start inventory" until its run started
    bool RanWhole = false;  // the run had a row for every name
};

// A click of the left button in the middle of Button, as the window's
// queue gets one.
void PostClick(TWinControl* Button)
{
    const LPARAM middle = MAKELPARAM(Button->GetWidth() / 2, Button->GetHeight() / 2);
    PostMessageW(Button->Handle(), WM_MOUSEMOVE, 0, middle);
    PostMessageW(Button->Handle(), WM_LBUTTONDOWN, MK_LBUTTON, middle);
    PostMessageW(Button->Handle(), WM_LBUTTONUP, 0, middle);
}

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
    // Every computer fails at once: the run's start is what is timed.
    form->WmiClient = std::make_shared<TScriptedWmiClient>();
    // The window exists hidden before it shows, as the program's start makes it.
    sampler.Watch(form->Handle());
    form->Show();
    bool whole = false;
    double clickedAt = -1;
    while (Seconds() - start < 600) {
        MsgWaitForMultipleObjects(0, nullptr, FALSE, 5, QS_ALLINPUT);
        testing_support::PumpMessages();
        const double shown = sampler.FirstAnswer();
        if (c.Names > 0 && clickedAt < 0 && shown >= 0 && Seconds() - shown >= ClickAfterSeconds) {
            PostClick(form->BtnHDD);
            clickedAt = Seconds();
        }
        if (clickedAt >= 0 && result.Clicked < 0 && form->InventoryRun()) {
            result.Clicked = Seconds() - clickedAt;
            result.RanWhole = form->StringGrid1->GetRowCount() == c.Names + 1;
        }
        whole = static_cast<std::size_t>(GetWindowTextLengthW(form->Memo2->Handle())) == c.Length &&
                boxes.Answered() >= c.Boxes;
        if (whole && shown >= 0 && (c.Names == 0 || result.Clicked >= 0))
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
    if (form->InventoryRun())
        form->InventoryRun()->WaitForWorker(60000);
    form->Free();
    testing_support::PumpMessages();
    return result;
}

// The platform's own floor: the same text put into a memo like the list's in
// one piece, the window answering nothing meanwhile.
double WholeAtOnce(const TStartCase& c)
{
    TForm* form = New<TForm>(nullptr);
    TMemo* memo = New<TMemo>(form);
    memo->SetBounds(15, 6, 169, 218);
    memo->SetScrollBars(ssBoth);
    memo->SetWordWrap(false);
    memo->SetParent(form);
    form->Show();
    testing_support::PumpMessages();
    const String text(c.List.begin(), c.List.end());
    const double start = Seconds();
    memo->Perform(WM_SETTEXT, 0, reinterpret_cast<LPARAM>(text.c_str()));
    const double took = Seconds() - start;
    form->Free();
    testing_support::PumpMessages();
    return took;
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
    std::printf("load average at the start: %s\n", bench::LoadAverage().c_str());
    std::printf("%-22s %12s %14s %12s %13s %12s\n", "pclist.txt", "shown after", "longest wait", "list whole",
                "after shown", "run started");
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
        const double afterShown = r.Filled >= 0 && r.Shown >= 0 ? r.Filled - r.Shown : -1;
        const bool wholeInTime = afterShown >= 0 && afterShown <= WholeGoalSeconds;
        const bool clickInTime = c.Names == 0 || (r.Clicked >= 0 && r.Clicked <= ClickGoalSeconds && r.RanWhole);
        char clicked[32] = "-";
        if (c.Names > 0)
            std::snprintf(clicked, sizeof clicked, "%.3f s%s", r.Clicked, r.RanWhole ? "" : " PART");
        std::printf("%-22s %10.3f s %12.3f s %10.3f s %11.3f s %12s%s%s%s%s\n", c.Name.c_str(), r.Shown, r.Longest,
                    r.Filled, afterShown, clicked, shownInTime ? "" : "   SHOWN LATE",
                    answering ? "" : "   WAITED TOO LONG", wholeInTime ? "" : "   WHOLE LATE",
                    clickInTime ? "" : "   CLICK LATE");
        if (c.Names >= 100000) {
            const double floor = WholeAtOnce(c);
            std::printf("  the same names put into a bare memo at once: %.3f s (the list took %.2f times that)\n",
                        floor, afterShown / floor);
        }
        std::fflush(stdout);
        met = met && shownInTime && answering && wholeInTime && clickInTime;
    }
    std::printf("load average at the end: %s\n", bench::LoadAverage().c_str());
    std::printf("goals (shown within %.2f s, every wait at most %.2f s, the list whole within %.2f s of the shown "
                "window, a click on \"Start inventory\" acting within %.2f s on every name): %s\n",
                ShowGoalSeconds, WaitGoalSeconds, WholeGoalSeconds, ClickGoalSeconds, met ? "met" : "NOT MET");
    FinalizeProgramUnits();
    return 0;
}
