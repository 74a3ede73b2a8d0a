// What the fuzzers share: a seeded random source, a clock, file saving, and
// the run itself (each input saved before it is tried, a watchdog for hangs,
// outcomes counted, the slowest input kept, the GDI objects left reported).
#pragma once
#include <windows.h>
#include <atomic>
#include <cstdio>
#include <map>
#include <string>
#include <thread>
#include "TestSupport.h"

namespace fuzz {

struct TRandom {
    uint64_t State;
    uint32_t Next()
    {
        State = State * 6364136223846793005ull + 1442695040888963407ull;
        return static_cast<uint32_t>(State >> 33);
    }
    uint32_t Below(uint32_t n) { return n ? Next() % n : 0; }
};

inline double Seconds()
{
    static LARGE_INTEGER frequency = [] {
        LARGE_INTEGER f;
        QueryPerformanceFrequency(&f);
        return f;
    }();
    LARGE_INTEGER t;
    QueryPerformanceCounter(&t);
    return double(t.QuadPart) / double(frequency.QuadPart);
}

// Flushed, so that the input survives a crash of the process trying it.
inline void Save(const std::wstring& path, const std::string& bytes)
{
    HANDLE file = CreateFileW(path.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (file == INVALID_HANDLE_VALUE)
        return;
    DWORD written = 0;
    WriteFile(file, bytes.data(), static_cast<DWORD>(bytes.size()), &written, nullptr);
    FlushFileBuffers(file);
    CloseHandle(file);
}

inline std::string Load(const std::wstring& path)
{
    HANDLE file = CreateFileW(path.c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING, 0, nullptr);
    if (file == INVALID_HANDLE_VALUE)
        return {};
    std::string bytes(GetFileSize(file, nullptr), '\0');
    DWORD read = 0;
    ReadFile(file, bytes.data(), static_cast<DWORD>(bytes.size()), &read, nullptr);
    CloseHandle(file);
    bytes.resize(read);
    return bytes;
}

// One fuzzing run into a folder. The watchdog ends the process when one
// input takes longer than the hang limit; the input is then in current.bin.
class TRun {
public:
    TRun(const std::wstring& Folder, double HangSeconds = 30)
        : FFolder(Folder), FCurrent(Folder + L"\\current.bin"), FHangSeconds(HangSeconds)
    {
        CreateDirectoryW(FFolder.c_str(), nullptr);
        FWatchdog = std::thread([this] {
            while (FRunning) {
                Sleep(500);
                const double s = FStarted;
                if (s > 0 && Seconds() - s > FHangSeconds) {
                    std::printf("HANG: an input took more than %.0f s; it is in %ls\n", FHangSeconds, FCurrent.c_str());
                    std::fflush(stdout);
                    ExitProcess(2);
                }
            }
        });
    }
    ~TRun() { Stop(); }
    TRun(const TRun&) = delete;
    TRun& operator=(const TRun&) = delete;

    void MarkGdiStart() { FGdiBefore = testing_support::GdiObjectCount(); }

    // Saves the input, runs Try (which returns the outcome's name), counts it.
    template <typename TTry>
    void Timed(const std::string& Name, const std::string& Bytes, TTry&& Try)
    {
        Save(FCurrent, Bytes);
        const double start = Seconds();
        FStarted = start;
        const std::string outcome = Try();
        const double took = Seconds() - start;
        FStarted = 0;
        ++FCounts[outcome];
        ++FTried;
        if (took > FSlowest) {
            FSlowest = took;
            FSlowestName = Name + " (" + std::to_string(Bytes.size()) + " bytes, " + outcome + ")";
            Save(FFolder + L"\\slowest.bin", Bytes);
        }
    }

    void Stop()
    {
        FRunning = false;
        if (FWatchdog.joinable())
            FWatchdog.join();
    }

    void PrintCounts(double RunSeconds) const
    {
        std::printf("%ld inputs in %.0f s\n", FTried, RunSeconds);
        for (const auto& [outcome, count] : FCounts)
            std::printf("%8ld  %s\n", count, outcome.c_str());
        std::printf("slowest: %.3f s, %s\n", FSlowest, FSlowestName.c_str());
    }

    void PrintGdiLeft() const
    {
        const DWORD after = testing_support::GdiObjectCount();
        std::printf("GDI objects: %lu before, %lu after, %ld left\n", FGdiBefore, after, long(after) - long(FGdiBefore));
    }

private:
    std::wstring FFolder;
    std::wstring FCurrent;
    double FHangSeconds;
    std::atomic<double> FStarted{0};
    std::atomic<bool> FRunning{true};
    std::thread FWatchdog;
    std::map<std::string, long> FCounts;
    long FTried = 0;
    double FSlowest = 0;
    std::string FSlowestName;
    DWORD FGdiBefore = 0;
};

} // namespace fuzz
