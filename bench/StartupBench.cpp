// Start-up of the program to its shown main window: whole processes of
// tavelin.exe started in a program folder of their own until the window is
// visible and answering, against the 400 ms a user should wait at most and
// against an empty window program (a plain form created and shown the same
// way, bench_EmptyWindow beside this program), which may take two thirds of
// the program's time at least; then, inside this process, what the units,
// the window's creation and its first show each take.
//
// bench_StartupBench [path of tavelin.exe [path of a reference program]]
// (default: tavelin.exe in the folder above this one, bench_EmptyWindow.exe
// beside this one). The two programs start in turn, so that the machine's
// drift during the run weighs on both alike.
#include <windows.h>
#include <algorithm>
#include <cstdio>
#include <memory>
#include <vector>
#include "BenchClock.h"
#include "ProgramUnits.h"
#include "TestSupport.h"
#include "UniqueHandle.h"
#include "Unit1.h"

namespace {

using bench::Median;

constexpr double TargetSeconds = 0.4;
// The most the program may take of the empty window program's time.
constexpr double ReferenceRatio = 1.5;

struct TFound {
    DWORD ProcessId;
    HWND Window;
    std::wstring ClassName;
};

// The main window's class: the program's own form, or the reference's plain one.
std::wstring MainWindowClass(const std::wstring& Exe)
{
    const std::wstring name = Exe.substr(Exe.find_last_of(L"\\/") + 1);
    return name == L"tavelin.exe" ? L"TForm1" : L"TForm";
}


BOOL CALLBACK FindMainWindow(HWND wnd, LPARAM data)
{
    auto* found = reinterpret_cast<TFound*>(data);
    DWORD pid = 0;
    GetWindowThreadProcessId(wnd, &pid);
    wchar_t className[32] = {};
    GetClassNameW(wnd, className, 32);
    if (pid == found->ProcessId && IsWindowVisible(wnd) && found->ClassName == className) {
        found->Window = wnd;
        return FALSE;
    }
    return TRUE;
}

// Seconds from CreateProcess until the main window shows and its thread
// answers; -1 when it did not show within ten seconds.
double StartProcess(const std::wstring& Exe, const std::wstring& Folder)
{
    STARTUPINFOW si{sizeof si};
    PROCESS_INFORMATION pi{};
    std::wstring commandLine = L"\"" + Exe + L"\"";
    const double start = bench::Seconds();
    if (!CreateProcessW(Exe.c_str(), commandLine.data(), nullptr, nullptr, FALSE, 0, nullptr, Folder.c_str(),
                        &si, &pi))
        return -1;
    const TKernelHandle process(pi.hProcess), thread(pi.hThread);
    TFound found{pi.dwProcessId, nullptr, MainWindowClass(Exe)};
    double shown = -1;
    while (bench::Seconds() - start < 10) {
        EnumWindows(FindMainWindow, reinterpret_cast<LPARAM>(&found));
        if (found.Window) {
            DWORD_PTR result = 0;
            SendMessageTimeoutW(found.Window, WM_NULL, 0, 0, SMTO_NORMAL, 5000, &result);
            shown = bench::Seconds() - start;
            break;
        }
        Sleep(1);
    }
    if (found.Window)
        PostMessageW(found.Window, WM_CLOSE, 0, 0);
    if (WaitForSingleObject(process.Get(), 10000) != WAIT_OBJECT_0)
        TerminateProcess(process.Get(), 1);
    return shown;
}

// A program folder of its own: the language file beside the copy, so that
// the start reads it; settings and list are what the runs leave.
struct TProgramCopy {
    explicit TProgramCopy(const std::wstring& Exe)
    {
        const std::wstring exeFolder = Exe.substr(0, Exe.find_last_of(L"\\/") + 1);
        Copy = Folder.File(Exe.substr(Exe.find_last_of(L"\\/") + 1));
        Ready = CopyFileW(Exe.c_str(), Copy.c_str(), FALSE) != FALSE;
        if (!Ready)
            std::printf("cannot copy %ls\n", Exe.c_str());
        CopyFileW((exeFolder + L"languages.lng").c_str(), Folder.File(L"languages.lng").c_str(), FALSE);
    }
    testing_support::TempDir Folder;
    std::wstring Copy;
    bool Ready = false;
};

void MeasureProcesses(const std::wstring& Exe, const std::wstring& Reference)
{
    std::vector<std::unique_ptr<TProgramCopy>> programs;
    programs.push_back(std::make_unique<TProgramCopy>(Exe));
    if (!Reference.empty())
        programs.push_back(std::make_unique<TProgramCopy>(Reference));
    for (const auto& p : programs)
        if (!p->Ready)
            return;

    // The first start maps the program and the platform's modules from disk.
    std::vector<double> cold, best, median;
    std::vector<std::vector<double>> warm(programs.size());
    for (const auto& p : programs)
        cold.push_back(StartProcess(p->Copy, p->Folder.Path()));
    // Enough starts for a median that a busy neighbour on the machine does
    // not move much.
    for (int i = 0; i < 21; ++i)
        for (std::size_t k = 0; k < programs.size(); ++k)
            warm[k].push_back(StartProcess(programs[k]->Copy, programs[k]->Folder.Path()));
    for (std::size_t k = 0; k < programs.size(); ++k) {
        if (cold[k] < 0 || *std::min_element(warm[k].begin(), warm[k].end()) < 0) {
            std::printf("the main window of %ls did not show\n", programs[k]->Copy.c_str());
            return;
        }
        best.push_back(*std::min_element(warm[k].begin(), warm[k].end()));
        median.push_back(Median(warm[k]));
    }
    std::printf("load average at the start: %s\n", bench::LoadAverage().c_str());
    std::printf("process start to the shown main window (%zu starts)\n", warm[0].size());
    std::printf("  first start        %7.1f ms\n", cold[0] * 1e3);
    std::printf("  best               %7.1f ms\n", best[0] * 1e3);
    std::printf("  median             %7.1f ms   %.2f of the %.0f ms target\n", median[0] * 1e3,
                median[0] / TargetSeconds, TargetSeconds * 1e3);
    if (programs.size() > 1) {
        std::printf("the reference, started in turn with it\n");
        std::printf("  first start        %7.1f ms\n", cold[1] * 1e3);
        std::printf("  best               %7.1f ms\n", best[1] * 1e3);
        std::printf("  median             %7.1f ms   the program takes %.2f of it (at most %.2f)\n", median[1] * 1e3,
                    median[0] / median[1], ReferenceRatio);
    }
    std::printf("load average at the end: %s\n", bench::LoadAverage().c_str());
    const bool met = median[0] <= TargetSeconds && (programs.size() < 2 || median[0] <= ReferenceRatio * median[1]);
    std::printf("goals (median within %.0f ms%s): %s\n", TargetSeconds * 1e3,
                programs.size() > 1 ? " and within 1.5 times the reference's" : "", met ? "met" : "NOT MET");
}

void MeasureInProcess(const std::wstring& LanguageFilePath)
{
    double t = bench::Seconds();
    InitializeProgramUnits();
    Application->Initialize();
    const double units = bench::Seconds() - t;

    testing_support::TempDir folder;
    CopyFileW(LanguageFilePath.c_str(), folder.File(L"languages.lng").c_str(), FALSE);
    std::vector<double> create, show, close;
    for (int i = 0; i < 20; ++i) {
        t = bench::Seconds();
        TForm1* form = New<TForm1>(nullptr, folder.Path());
        create.push_back(bench::Seconds() - t);
        t = bench::Seconds();
        form->Show();
        SetForegroundWindow(form->Handle());
        UpdateWindow(form->Handle());
        RedrawWindow(form->Handle(), nullptr, nullptr, RDW_UPDATENOW | RDW_ALLCHILDREN);
        testing_support::PumpMessages();
        show.push_back(bench::Seconds() - t);
        t = bench::Seconds();
        form->Close();
        form->Free();
        testing_support::PumpMessages();
        close.push_back(bench::Seconds() - t);
    }
    const double total = units + Median(create) + Median(show);
    std::printf("inside one process (median of %zu windows)\n", create.size());
    std::printf("  unit start-up      %7.1f ms   %4.1f %%\n", units * 1e3, 100 * units / total);
    std::printf("  window creation    %7.1f ms   %4.1f %%\n", Median(create) * 1e3, 100 * Median(create) / total);
    std::printf("  first show, paint  %7.1f ms   %4.1f %%\n", Median(show) * 1e3, 100 * Median(show) / total);
    std::printf("  close and free     %7.1f ms\n", Median(close) * 1e3);
    FinalizeProgramUnits();
}

} // namespace

int wmain(int argc, wchar_t** argv)
{
    wchar_t self[MAX_PATH * 2];
    const DWORD n = GetModuleFileNameW(nullptr, self, MAX_PATH * 2);
    const std::wstring here = std::wstring(self, n).substr(0, std::wstring(self, n).find_last_of(L"\\/"));
    std::wstring exe = here.substr(0, here.find_last_of(L"\\/") + 1) + L"tavelin.exe";
    std::wstring reference = here + L"\\bench_EmptyWindow.exe";
    if (argc > 1)
        exe = argv[1];
    if (argc > 2)
        reference = argv[2];
    MeasureProcesses(exe, reference);
    MeasureInProcess(exe.substr(0, exe.find_last_of(L"\\/") + 1) + L"languages.lng");
    return 0;
}
