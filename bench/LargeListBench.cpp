// The main window with a long computer list. For each thing a user does
// (load the list from a file, type a name at its end, "Start inventory", the
// run, sort the table, both exports, "Save the list", "Cancel", "Clear the
// list", close) it shows the longest time a message from another thread
// waited for the window (goal: 0.25 s at most). It times the run from
// "Start inventory" to its end over names that all fail at once (a scripted
// client that reaches no computer) and prints the ratio of the longest list's
// run to the shortest one's (goal: at most 12 for 20,000 against 2,000).
//
// bench_LargeListBench [runs] [names in each list ...]   (default: 2000 20000)
// Each list goes through a window of its own, in the order given. With
// "runs", only the run is timed. Under tools/ldap/with-directory with
// TAVELIN_DIRECTORY_LARGE=<workstations>, the list of a domain of that many
// computers is taken from the test directory last (goal for the longest wait
// meanwhile: 1 s), and the same names are then listed by ldapsearch from the
// same server in pages of 1,000, as the reference: the bench prints the
// ratio of the two. The platform's LDAP client under Wine makes three round
// trips through the Wine server for every message it reads, which ldapsearch
// does not: no goal is set for that ratio. The same query is then run once
// more with no window waiting for it, and the bench prints what the window's
// wait (and the messages it answers meanwhile) adds to that. Last, a fresh
// window of its own lists the same domain with the same questions coming:
// the ratio of the two listings shows what the phase's actions left behind,
// and the window thread's processor time for each message it answered shows
// it with no regard to the machine's load, which moves each time several-fold.
#include <windows.h>
#include <commdlg.h>
#include <dlgs.h>
#include <algorithm>
#include <atomic>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <vector>
#include "ADODB.h"
#include "BenchClock.h"
#include "DirectoryQuery.h"
#include "ProgramUnits.h"
#include "ScriptedWmiClient.h"
#include "StandIn.h"
#include "TestSupport.h"
#include "UniqueHandle.h"
#include "Unit1.h"

namespace {

using bench::Seconds;

constexpr double GoalSeconds = 0.25;
// The goal for the longest wait while the directory is listed.
constexpr double ListingGoalSeconds = 1.0;

// Another thread asks the list for its text every few milliseconds, as a
// program outside would, and notes when each answer came.
class TAnswerSampler {
public:
    explicit TAnswerSampler(HWND Target) : target_(Target), thread_([this] { Run(); }) {}
    ~TAnswerSampler()
    {
        stop_ = true;
        thread_.join();
    }
    TAnswerSampler(const TAnswerSampler&) = delete;
    TAnswerSampler& operator=(const TAnswerSampler&) = delete;

    // The messages answered so far.
    std::size_t Answered()
    {
        std::lock_guard<std::mutex> lock(lock_);
        return samples_.size();
    }
    // The longest wait of a message sent or answered between From and To.
    double LongestWait(double From, double To)
    {
        std::lock_guard<std::mutex> lock(lock_);
        double longest = 0;
        for (const auto& [sent, answered] : samples_)
            if (answered >= From && sent <= To)
                longest = std::max(longest, answered - sent);
        return longest;
    }
    // The waits over Goal between From and To: when each began after From, and how long it was.
    std::vector<std::pair<double, double>> LongWaits(double From, double To, double Goal)
    {
        std::lock_guard<std::mutex> lock(lock_);
        std::vector<std::pair<double, double>> waits;
        for (const auto& [sent, answered] : samples_)
            if (answered >= From && sent <= To && answered - sent > Goal)
                waits.emplace_back(sent - From, answered - sent);
        return waits;
    }

private:
    void Run()
    {
        while (!stop_) {
            wchar_t text[64];
            DWORD_PTR result = 0;
            const double sent = Seconds();
            if (!SendMessageTimeoutW(target_, WM_GETTEXT, 64, reinterpret_cast<LPARAM>(text), SMTO_NORMAL,
                                     600000, &result) &&
                !IsWindow(target_))
                return;
            const double answered = Seconds();
            {
                std::lock_guard<std::mutex> lock(lock_);
                samples_.emplace_back(sent, answered);
            }
            Sleep(5);
        }
    }

    HWND target_;
    std::atomic<bool> stop_{false};
    std::mutex lock_;
    std::vector<std::pair<double, double>> samples_;
    std::thread thread_;
};

// Lets the window handle what waits for it, for about Milliseconds.
void Pump(DWORD Milliseconds)
{
    const DWORD start = GetTickCount();
    do {
        MsgWaitForMultipleObjects(0, nullptr, FALSE, 5, QS_ALLINPUT);
        testing_support::PumpMessages();
    } while (GetTickCount() - start < Milliseconds);
}

bool PumpUntil(const std::function<bool()>& Done, double TimeoutSeconds)
{
    const double start = Seconds();
    while (!Done()) {
        if (Seconds() - start > TimeoutSeconds)
            return false;
        MsgWaitForMultipleObjects(0, nullptr, FALSE, 5, QS_ALLINPUT);
        testing_support::PumpMessages();
    }
    return true;
}

void Click(TWinControl* Control, int X, int Y)
{
    const LPARAM at = MAKELPARAM(X, Y);
    SendMessageW(Control->Handle(), WM_MOUSEMOVE, 0, at);
    SendMessageW(Control->Handle(), WM_LBUTTONDOWN, MK_LBUTTON, at);
    SendMessageW(Control->Handle(), WM_LBUTTONUP, 0, at);
}

void Click(TWinControl* Control) { Click(Control, Control->GetWidth() / 2, Control->GetHeight() / 2); }

// Presses OK on the message boxes of this thread while it lives.
class TBoxAnswerer {
public:
    TBoxAnswerer() : timer_(SetTimer(nullptr, 0, 20, Tick)) {}
    ~TBoxAnswerer() { KillTimer(nullptr, timer_); }
    TBoxAnswerer(const TBoxAnswerer&) = delete;
    TBoxAnswerer& operator=(const TBoxAnswerer&) = delete;

private:
    static void CALLBACK Tick(HWND, UINT, UINT_PTR, DWORD)
    {
        HWND box = FindWindowW(L"#32770", nullptr);
        if (box && GetWindowThreadProcessId(box, nullptr) == GetCurrentThreadId())
            PostMessageW(box, WM_COMMAND, IDOK, 0);
    }
    UINT_PTR timer_;
};

// Answers the dialog's next showing with Name, then the boxes after it.
void AnswerFileDialog(TOpenDialog* Dialog, const String& Name, std::unique_ptr<TBoxAnswerer>& Boxes)
{
    Dialog->OnShow = [Dialog, Name](TObject*) {
        HWND wnd = Dialog->GetHandle();
        SendMessageW(wnd, CDM_SETCONTROLTEXT, cmb13, reinterpret_cast<LPARAM>(Name.c_str()));
        PostMessageW(wnd, WM_COMMAND, IDOK, 0);
    };
    Dialog->OnClose = [&Boxes](TObject*) { Boxes = std::make_unique<TBoxAnswerer>(); };
}

std::string ListOfNames(int Count)
{
    std::string list;
    char name[32];
    for (int i = 1; i <= Count; ++i) {
        std::snprintf(name, sizeof name, "ws-%05d.nowhere\r\n", i);
        list += name;
    }
    return list;
}

// The reference listing: ldapsearch (a program of this machine, run through
// its shell) asks the test directory for the same computers in pages of
// 1,000, the names into a file. Wine starts such a program without a handle
// to wait on, so the shell times the search itself and writes the time and
// the number of names last, under a name of its own when all is written.
// Returns the seconds, or a negative number when no time came.
double ReferenceListing(int& Names)
{
    Names = 0;
    wchar_t address[64] = {};
    if (!GetEnvironmentVariableW(L"TAVELIN_TEST_DIRECTORY", address, 64))
        return -1;
    const std::wstring unixFolder = L"/tmp/tavelin-listing-" + std::to_wstring(GetCurrentProcessId());
    const std::wstring folder = L"Z:" + unixFolder;
    CreateDirectoryW(folder.c_str(), nullptr);
    const std::wstring done = folder + L"\\done";
    DeleteFileW(done.c_str());
    const std::wstring script =
        L"cd " + unixFolder + L" && s=$(date +%s%N) && ldapsearch -x -LLL -H ldap://" + address +
        L"/ -b dc=large,dc=example,dc=net -E pr=1000/noprompt '(objectClass=computer)' name operatingSystem "
        L">names.ldif && e=$(date +%s%N) && echo $((e - s)) $(grep -c '^name:' names.ldif) >time && mv time done";
    std::wstring command = L"sh -c \"" + script + L"\"";
    STARTUPINFOW startup{};
    startup.cb = sizeof startup;
    PROCESS_INFORMATION process{};
    if (!CreateProcessW(L"Z:\\bin\\sh", command.data(), nullptr, nullptr, FALSE, 0, nullptr, nullptr, &startup,
                        &process))
        return -1;
    const TKernelHandle processHandle(process.hProcess), threadHandle(process.hThread);
    const double start = Seconds();
    while (GetFileAttributesW(done.c_str()) == INVALID_FILE_ATTRIBUTES) {
        if (Seconds() - start > 600)
            return -1;
        Sleep(20);
    }
    long long nanoseconds = 0;
    if (std::ifstream times{std::filesystem::path(done)}; !(times >> nanoseconds >> Names))
        nanoseconds = -1;
    for (const wchar_t* name : {L"\\done", L"\\names.ldif"})
        DeleteFileW((folder + name).c_str());
    RemoveDirectoryW(folder.c_str());
    return nanoseconds < 0 ? -1 : nanoseconds / 1e9;
}

// The directory's query of the window's listing, run on this thread with
// nothing else going on: what the platform's client alone takes. Returns the
// seconds, or a negative number when it failed.
double ListingAlone(int& Names)
{
    Names = 0;
    try {
        const double start = Seconds();
        const TDirectoryQuery query = ParseDirectoryQuery(DirectoryQueryText(L"large.example.net", true, true));
        Names = RunDirectoryQuery(query, 1000, 0, 0)->RecordCount();
        return Seconds() - start;
    } catch (const Exception& e) {
        std::printf("  (the query alone failed: %ls)\n", e.Message().c_str());
        return -1;
    }
}

// The processor time this thread has used, in seconds.
double ThreadSeconds()
{
    FILETIME created, ended, kernel, user;
    if (!GetThreadTimes(GetCurrentThread(), &created, &ended, &kernel, &user))
        return 0;
    const auto seconds = [](const FILETIME& t) {
        return static_cast<double>((static_cast<ULONGLONG>(t.dwHighDateTime) << 32) | t.dwLowDateTime) / 1e7;
    };
    return seconds(kernel) + seconds(user);
}

// A listing from the directory through a window, with the other thread
// asking the list for its text meanwhile.
struct TWindowListing {
    double Took = 0;         // from the click to the names in the list, in seconds
    double Longest = 0;      // the longest wait of a message meanwhile
    std::size_t Answered = 0;  // the messages answered meanwhile
    double WindowThread = 0;   // the window thread's processor time, in seconds

    double PerMessage() const { return Answered ? WindowThread / static_cast<double>(Answered) : 0; }
};

TWindowListing ListThroughWindow(TForm1* Form, TAnswerSampler& Sampler)
{
    Form->UserNameText = [](int) { return String(L"large.example.net\\bench"); };
    TWindowListing listing;
    const std::size_t answered = Sampler.Answered();
    const double busy = ThreadSeconds();
    const double start = Seconds();
    Click(Form->BtnFromAD);
    listing.Took = Seconds() - start;
    listing.WindowThread = ThreadSeconds() - busy;
    listing.Answered = Sampler.Answered() - answered;
    Pump(60);
    listing.Longest = Sampler.LongestWait(start, Seconds());
    return listing;
}

struct TPhase {
    std::string Name;
    double Longest = 0;  // the longest wait of a message, in seconds
    double Took = 0;     // from the action to its end, in seconds
    double Goal = GoalSeconds;
};

class TLargeList {
public:
    explicit TLargeList(int Names) : names_(Names) {}

    // Every action in turn; returns the run's time from the click to its end.
    double Measure(bool RunOnly)
    {
        const String listFile = folder_.File(L"names.txt");
        testing_support::WriteBytes(listFile, ListOfNames(names_));
        if (!RunOnly)
            testing_support::WriteBytes(folder_.File(L"pclist.txt"), ListOfNames(names_));

        // The start loads "pclist.txt" before the window shows: nobody can
        // ask it anything yet, so the start is timed whole and counts as no wait.
        double t = Seconds();
        form_ = New<TForm1>(nullptr, folder_.Path());
        form_->Show();
        Pump(50);
        phases_.push_back({"start with pclist.txt", -1, Seconds() - t});
        form_->WmiClient = std::make_shared<TScriptedWmiClient>();
        form_->ShellOpen = [](const String&, const String&, int) {};
        TAnswerSampler sampler(form_->Memo2->Handle());
        sampler_ = &sampler;
        std::optional<TWindowListing> late;

        if (RunOnly) {
            form_->Memo2->GetLines()->LoadFromFile(listFile);
        } else {
            Action("load from a text file", [&] {
                AnswerFileDialog(form_->OpenDialog1, listFile, boxes_);
                Click(form_->BtnFromTXT);
            });
            Action("type a name at the end", [&] {
                form_->Memo2->SetFocus();
                const int end = GetWindowTextLengthW(form_->Memo2->Handle());
                SendMessageW(form_->Memo2->Handle(), EM_SETSEL, static_cast<WPARAM>(end), end);
                // Keys come one after another through the message loop.
                for (wchar_t key : String(L"ws-new.nowhere\r")) {
                    PostMessageW(form_->Memo2->Handle(), WM_CHAR, key, 1);
                    testing_support::PumpMessages();
                }
            });
        }
        const double run = Run("Start inventory and the run");
        if (!RunOnly) {
            TAdvStringGrid* grid = form_->StringGrid1;
            Action("sort by a column", [&] {
                const TRect title = grid->CellRect(1, 0);
                Click(grid, (title.left + title.right) / 2, (title.top + title.bottom) / 2);
            });
            Action("Export to HTML", [&] {
                AnswerFileDialog(form_->SaveDialog2, folder_.File(L"inventory.html"), boxes_);
                Click(form_->BtnHTML);
            });
            if (server_.Registered())
                Action("Export to Excel", [&] {
                    AnswerFileDialog(form_->SaveDialog1, folder_.File(L"inventory.xlsx"), boxes_);
                    Click(form_->BtnExcel);
                });
            else
                std::printf("  (the spreadsheet stand-in is not registered: no Excel export)\n");
            Action("Save the list", [&] { Click(form_->BtnSave); });
            Action("Start, and Cancel during the run", [&] {
                Click(form_->BtnHDD);
                PumpUntil([&] { return !form_->StringGrid1->GetCells(0, names_ / 2).empty(); }, 600);
                Click(form_->BtnStop);
            });
            Run("Start inventory and the run again");
            Action("Clear the list", [&] { Click(form_->BtnClear); });
            // Under tools/ldap/with-directory with TAVELIN_DIRECTORY_LARGE set,
            // the test directory has a domain of that many workstations.
            if (GetEnvironmentVariableW(L"TAVELIN_DIRECTORY_LARGE", nullptr, 0) > 0) {
                Action("list from the directory", [&] { late = ListThroughWindow(form_, sampler); },
                       ListingGoalSeconds);
                const double listing = late->Took;
                std::printf("  (the directory gave %ls names)\n", form_->Label2->GetCaption().c_str());
                int names = 0;
                const double reference = ReferenceListing(names);
                if (reference > 0)
                    std::printf("  directory listing %.2f s; ldapsearch of the same names, paged by 1,000: %d names in "
                                "%.2f s; ratio %.1f\n",
                                listing, names, reference, listing / reference);
                else
                    std::printf("  (ldapsearch gave no time: no reference)\n");
                const double alone = ListingAlone(names);
                if (alone > 0)
                    std::printf("  the same query with no window waiting: %d names in %.2f s; the listing through the "
                                "window took %.1f times that\n",
                                names, alone, listing / alone);
            }
        }
        sampler_ = nullptr;
        t = Seconds();
        form_->Close();
        form_->Free();
        form_ = nullptr;
        testing_support::PumpMessages();
        phases_.push_back({"close after the run", Seconds() - t, Seconds() - t});
        if (late)
            CompareWithFreshWindow(*late);
        return run;
    }

    const std::vector<TPhase>& Phases() const { return phases_; }

private:
    // The same listing from a window that has done nothing else, in the
    // same run right after, against the listing at the end of the phase.
    void CompareWithFreshWindow(const TWindowListing& Late)
    {
        TForm1* form = New<TForm1>(nullptr, folder_.Path());
        form->Show();
        Pump(50);
        TWindowListing fresh;
        {
            // The window goes first: the sampler's last question then fails at once.
            TAnswerSampler sampler(form->Memo2->Handle());
            fresh = ListThroughWindow(form, sampler);
            form->Close();
            form->Free();
            testing_support::PumpMessages();
        }
        std::printf("  the same listing from a fresh window: %.2f s (longest wait %.3f s); after this phase's actions it "
                    "took %.2f times that\n",
                    fresh.Took, fresh.Longest, Late.Took / fresh.Took);
        std::printf("  the window thread's processor time for each message answered: %.2f ms over %zu messages after "
                    "the actions, %.2f ms over %zu from the fresh window (ratio %.2f)\n",
                    Late.PerMessage() * 1000, Late.Answered, fresh.PerMessage() * 1000, fresh.Answered,
                    fresh.PerMessage() > 0 ? Late.PerMessage() / fresh.PerMessage() : 0.0);
    }

    template <class F>
    void Action(const char* Name, F Do, double Goal = GoalSeconds)
    {
        const double start = Seconds();
        Do();
        boxes_.reset();
        const double done = Seconds();
        Pump(60);
        phases_.push_back({Name, sampler_->LongestWait(start, Seconds()), done - start, Goal});
        for (const auto& [at, wait] : sampler_->LongWaits(start, Seconds(), Goal))
            std::printf("    a wait of %.3f s, %.3f s into \"%s\"\n", wait, at, Name);
    }

    double Run(const char* Name)
    {
        const double start = Seconds();
        Click(form_->BtnHDD);
        if (!PumpUntil([&] { return !form_->BtnStop->GetEnabled(); }, 3600))
            std::printf("  the run did not end\n");
        const double ended = Seconds();
        form_->InventoryRun()->WaitForWorker(60000);
        Pump(60);
        phases_.push_back({Name, sampler_->LongestWait(start, Seconds()), ended - start});
        return ended - start;
    }

    int names_;
    // Registered before the window is asked anything: registering and
    // unregistering hold up the bench's own thread, the window's.
    xlserver::StandInRegistration server_;
    testing_support::TempDir folder_;
    TForm1* form_ = nullptr;
    TAnswerSampler* sampler_ = nullptr;
    std::unique_ptr<TBoxAnswerer> boxes_;
    std::vector<TPhase> phases_;
};

} // namespace

int wmain(int argc, wchar_t** argv)
{
    bool runOnly = false;
    std::vector<int> sizes;
    for (int i = 1; i < argc; ++i) {
        if (std::wstring(argv[i]) == L"runs")
            runOnly = true;
        else if (_wtoi(argv[i]) > 0)
            sizes.push_back(_wtoi(argv[i]));
    }
    if (sizes.empty())
        sizes = {2000, 20000};

    InitializeProgramUnits();
    Application->Initialize();
    std::vector<double> runs;
    bool answering = true;
    for (int names : sizes) {
        std::printf("%d names (longest wait of a message to the list / the action's own time)\n", names);
        TLargeList list(names);
        runs.push_back(list.Measure(runOnly));
        for (const TPhase& phase : list.Phases()) {
            if (phase.Longest < 0)
                std::printf("  %-36s %10s  %8.3f s\n", phase.Name.c_str(), "-", phase.Took);
            else
                std::printf("  %-36s %8.3f s  %8.3f s%s\n", phase.Name.c_str(), phase.Longest, phase.Took,
                            phase.Longest > phase.Goal ? "   OVER THE GOAL" : "");
            answering = answering && phase.Longest <= phase.Goal;
        }
        std::fflush(stdout);
    }
    if (runs.size() > 1) {
        const double ratio = runs.back() / runs.front();
        std::printf("run from the click to its end: %d names %.2f s, %d names %.2f s, ratio %.1f for %.0f times "
                    "the names (goal: at most 12 for 10 times)\n",
                    sizes.front(), runs.front(), sizes.back(), runs.back(), ratio,
                    static_cast<double>(sizes.back()) / sizes.front());
    }
    std::printf("every wait at most %.2f s (%.2f s while the directory is listed): %s\n", GoalSeconds,
                ListingGoalSeconds, answering ? "yes" : "NO");
    FinalizeProgramUnits();
    return 0;
}
