// postbench: what a posted message costs a window of ours against a window
// of the platform's alone, post, take and dispatch, best of five runs of
// 20,000 each (not part of ./test), and what a post of ours (PostOwnMessage)
// costs. Prints each and their ratios.
#include <windows.h>
#include <algorithm>
#include <cstdio>
#include "Forms.h"
#include "OwnMessages.h"
#include "UniqueHandle.h"

namespace {

// Times the same work three ways through Measure, which posts in batches and lets the given pump
// empty the queue. The plain case runs on a thread of its own with a bare message loop; the other
// two share one window on the main thread, pumped by Application, and differ in the function that
// posts. The main thread waits for the plain case, so the measurements do not overlap.
constexpr UINT Posted = WM_APP + 0x300;
constexpr int Count = 20000;
constexpr int Runs = 5;

LRESULT CALLBACK PlainProc(HWND Wnd, UINT Msg, WPARAM WParam, LPARAM LParam)
{
    return Msg == Posted ? 1 : DefWindowProcW(Wnd, Msg, WParam, LParam);
}

LRESULT CALLBACK OwnProc(HWND Wnd, UINT Msg, WPARAM WParam, LPARAM LParam)
{
    // Built for every message and alive until the procedure returns, so its cost, destruction
    // included, is part of what is measured. A message not admitted is answered with the entry's
    // result and goes no further.
    const TMessageEntry entry(Wnd, Msg, WParam, LParam);
    if (!entry.Admitted())
        return entry.Result();
    return Msg == Posted ? 1 : DefWindowProcW(Wnd, Msg, WParam, LParam);
}

TWindowHandle MakeWindow(const wchar_t* Class, WNDPROC Proc)
{
    WNDCLASSW wc{};
    wc.lpfnWndProc = Proc;
    wc.hInstance = GetModuleHandleW(nullptr);
    wc.lpszClassName = Class;
    RegisterClassW(&wc);
    // A message-only window belongs to the thread that creates it, and only that thread can take
    // its messages, so creation and pumping must stay on one thread.
    return TWindowHandle(
        CreateWindowExW(0, Class, L"", 0, 0, 0, 0, 0, HWND_MESSAGE, nullptr, GetModuleHandleW(nullptr), nullptr));
}

double Seconds(LARGE_INTEGER From, LARGE_INTEGER To)
{
    LARGE_INTEGER frequency;
    QueryPerformanceFrequency(&frequency);
    return double(To.QuadPart - From.QuadPart) / double(frequency.QuadPart);
}

// Microseconds per message, best of the runs.
template <typename Pump>
double Measure(HWND Wnd, Pump&& PumpAll, bool (*Post)(HWND, UINT, WPARAM, LPARAM) = nullptr)
{
    double best = 1e9;
    for (int run = 0; run < Runs; ++run) {
        LARGE_INTEGER from, to;
        QueryPerformanceCounter(&from);
        for (int done = 0; done < Count;) {
            // Windows limits a queue to 10,000 posted messages by default, so 20,000 at once would
            // not all fit; batches of 1000 stay well below.
            const int batch = std::min(1000, Count - done);
            for (int i = 0; i < batch; ++i)
                Post ? Post(Wnd, Posted, 0, 0) : PostMessageW(Wnd, Posted, 0, 0);
            PumpAll();
            done += batch;
        }
        QueryPerformanceCounter(&to);
        // Seconds for the whole run to microseconds per message: 0.02 s for 20,000 messages gives
        // 1.
        best = std::min(best, Seconds(from, to) * 1e6 / Count);
    }
    return best;
}

// The platform's alone, on a thread without a window of ours.
DWORD WINAPI PlainThread(LPVOID Result)
{
    const TWindowHandle wnd = MakeWindow(L"TavelinPostBenchPlain", PlainProc);
    *static_cast<double*>(Result) = Measure(wnd.Get(), [] {
        MSG msg;
        while (PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE)) {
            TranslateMessage(&msg);
            DispatchMessageW(&msg);
        }
    });
    return 0;
}

} // namespace

int wmain()
{
    Controls_Initialize();
    Forms_Initialize();
    Application->Initialize();
    double plain = 0;
    const TKernelHandle thread(CreateThread(nullptr, 0, PlainThread, &plain, 0, nullptr));
    // The thread writes to plain on this stack, so it must have ended before plain is read.
    WaitForSingleObject(thread.Get(), INFINITE);
    double own = 0, ours = 0;
    {
        const TWindowHandle wnd = MakeWindow(L"TavelinPostBenchOwn", OwnProc);
        own = Measure(wnd.Get(), [] { Application->ProcessMessages(); });
        ours = Measure(wnd.Get(), [] { Application->ProcessMessages(); }, &PostOwnMessage);
    }
    std::printf("platform's window, platform's loop: %.2f us per post, take and dispatch\n", plain);
    std::printf("window of ours, application's loop: %.2f us per post, take and dispatch\n", own);
    std::printf("ratio: %.2f\n", own / plain);
    std::printf("post of ours, application's loop: %.2f us per post, take and dispatch (ratio %.2f)\n", ours,
                ours / plain);
    Forms_Finalize();
    Controls_Finalize();
    return 0;
}
