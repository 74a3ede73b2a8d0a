// What noting a timer of ours costs as timers pile up. The program's timers
// with a procedure are set and killed through the noting that the message
// filter reads (SetOwnTimer, KillOwnTimer); a set and a kill of one more timer on a window are timed per call
// with 1,000 and then 4,000 timers alive on it, through the noting and
// past it (the platform's own functions), and the ratio of the per-call
// cost at 4,000 to that at 1,000 is printed for each. The noting's ratio
// should be about 1: its work per call does not grow with the timers alive.
// The platform's may grow (a server that keeps a window's timers in a
// list), so the noting's own share, the difference of the two, is printed
// beside.
//
// Run: scripts/build x86_64 bench_TimerNotesBench, then under the project's
// Wine prefix: wine build/x86_64/bench/bench_TimerNotesBench.exe
#include <windows.h>
#include <cstdio>
#include <string>
#include <vector>
#include "BenchClock.h"
#include "BenchStartup.h"
#include "Forms.h"
#include "OwnMessages.h"

namespace {

using bench::Median;
using bench::Seconds;

void CALLBACK Tick(HWND, UINT, UINT_PTR, DWORD) {}

// Far enough never to tick while the benchmark runs.
constexpr UINT Never = 0x7FFFFFFF;
constexpr int Rounds = 2000;
constexpr int Samples = 7;
constexpr UINT_PTR FirstMeasured = 1000000;

struct TCost {
    double Noted;
    double Platform;
};

// Microseconds per call of a set and a kill of one more timer, through the
// noting and straight to the platform, the middle of Samples tries each.
TCost PerCall(HWND Wnd)
{
    static const auto platformSet =
        reinterpret_cast<decltype(&SetTimer)>(GetProcAddress(GetModuleHandleW(L"user32.dll"), "SetTimer"));
    static const auto platformKill =
        reinterpret_cast<decltype(&KillTimer)>(GetProcAddress(GetModuleHandleW(L"user32.dll"), "KillTimer"));
    std::vector<double> noted, platform;
    for (int s = 0; s < Samples; ++s) {
        double start = Seconds();
        for (int i = 0; i < Rounds; ++i) {
            SetOwnTimer(Wnd, FirstMeasured + i, Never, &Tick);
            KillOwnTimer(Wnd, FirstMeasured + i);
        }
        noted.push_back((Seconds() - start) * 1e6 / (2 * Rounds));
        start = Seconds();
        for (int i = 0; i < Rounds; ++i) {
            platformSet(Wnd, FirstMeasured + i, Never, &Tick);
            platformKill(Wnd, FirstMeasured + i);
        }
        platform.push_back((Seconds() - start) * 1e6 / (2 * Rounds));
    }
    return {Median(noted), Median(platform)};
}

// Timers of ours on Wnd up to Count, ids 1 to Count.
void FillTo(HWND Wnd, int From, int Count)
{
    for (int id = From + 1; id <= Count; ++id)
        SetOwnTimer(Wnd, id, Never, &Tick);
}

} // namespace

int wmain()
{
    const bench::TStartedUnits units(bench::VisualUnits());
    TOwned<TForm> form(New<TForm>(nullptr));
    form->SetBounds(100, 100, 300, 200);
    form->Show();
    Application->ProcessMessages();
    const HWND wnd = form->GetHandle();
    const size_t before = OwnTimerNotes();
    FillTo(wnd, 0, 1000);
    if (OwnTimerNotes() != before + 1000) {
        std::printf("the timers are not noted: %zu notes for 1000 timers\n", OwnTimerNotes() - before);
        return 1;
    }
    const TCost small = PerCall(wnd);
    FillTo(wnd, 1000, 4000);
    const TCost large = PerCall(wnd);
    const std::string load = bench::LoadAverage();
    std::printf("load average: %s\n", load.empty() ? "unknown" : load.c_str());
    std::printf("per call (set or kill), 1000 timers alive: noted %.2f us, platform %.2f us, noting's share %.2f us\n",
                small.Noted, small.Platform, small.Noted - small.Platform);
    std::printf("per call (set or kill), 4000 timers alive: noted %.2f us, platform %.2f us, noting's share %.2f us\n",
                large.Noted, large.Platform, large.Noted - large.Platform);
    std::printf("ratio 4000 / 1000: noted %.2f, platform %.2f\n", large.Noted / small.Noted,
                large.Platform / small.Platform);
    for (int id = 1; id <= 4000; ++id)
        KillOwnTimer(wnd, id);
    return OwnTimerNotes() == before ? 0 : 1;
}
