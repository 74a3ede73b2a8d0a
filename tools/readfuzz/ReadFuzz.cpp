// readfuzz: every reader of outside data under damaged inputs. Each reader
// starts from seeds made from the project's fixtures, and each input is
// damaged one to three times and then loaded into a target holding a good
// value. Per input it checks: no crash (the input is saved before it is
// tried, and a fault ends the run naming it), no hang (a watchdog), a cost
// bounded by the input (processor time and memory each within a floor plus
// a multiple of its size), and that a refused input left the target as it
// was. Every input that breaks a rule is saved as fault-<reader>-<n>.bin;
// the run then fails.
//
// Usage: readfuzz <reader>|all|list [inputs] [--seed N] [--out folder]
//                 [--no-bounds] [--no-time-bound] [--no-keep] [--hang seconds]
//   inputs      per reader (default 5000)
//   --no-bounds counts inputs over the cost bounds without failing the run
//   --no-time-bound counts inputs over the time bound only, the memory
//               bound still failing the run
//   --no-keep   counts refused inputs that changed the target without failing
//   --seed      another random sequence (default 1, the suites' short runs)
//
// Long runs of every reader (all 5000) have run clean under seeds 20261214,
// 4459 and 8675309. Seeds 4242 and 31415 found faults in the picture readers
// since mended, their inputs now fixtures of those readers' tests. Seed 70117
// found a language file of 129,430 bytes over its time (each text read
// through the profile functions parsed the whole file again), since mended
// and a fixture of the language file's tests; language 5000 under 70117 and
// language 1000 under 90210 then ran clean. A change to a reader is run under
// two seeds not used before, added here once clean.
#include "ReadFuzz.h"
#include <psapi.h>
#include <algorithm>
#include <atomic>
#include <cstdio>
#include <cstring>
#include <map>
#include <thread>
#include "ProgramUnits.h"
#include "SysUtils.h"
#include "TestSupport.h"
#include "UniqueHandle.h"

namespace readfuzz {

// ---------------------------------------------------------------------------
// Damage

namespace {

const char* const Words[] = {
    "\r\n", "\n", "\r", ",", ";", "\t", "\"", "\"\"", "=", "[", "]", "#", "<", ">", "</", "/>", "&#", "&#x10FFFF;",
    "&amp;", "<?xml version=\"1.0\"?>", "<![CDATA[", "]]>", "0", "-1", "-2147483648", "2147483647", "4294967296",
    "99999999999999999999", "1e308", "$FFFFFFFF", "0x7FFFFFFF", "\xEF\xBB\xBF", "\xFF\xFE", "\x00", "%s%n", "..\\"};

const uint32_t Numbers[] = {0,      1,      2,      0x7F,       0x80,       0xFF,       0x100,     0x7FFF,
                            0x8000, 0xFFFF, 16384,  0x10000,    200000000,  0x7FFFFFFF, 0x80000000, 0xFFFFFFFF,
                            0xFFFFFFFE, 4096, 8192, 0x3FFFFFFF};

void PutNumber(std::string& Bytes, std::size_t At, uint32_t Value, int Width, bool BigEndian)
{
    for (int i = 0; i < Width && At + i < Bytes.size(); ++i) {
        const int shift = 8 * (BigEndian ? Width - 1 - i : i);
        Bytes[At + i] = static_cast<char>(Value >> shift);
    }
}

} // namespace

std::string Mutate(std::string Bytes, TRandom& Random, std::string& Name)
{
    const auto size = [&] { return static_cast<uint32_t>(Bytes.size()); };
    if (Bytes.empty()) {
        Name = "words into nothing";
        return Words[Random.Below(std::size(Words))];
    }
    switch (Random.Below(9)) {
    case 0:
        Name = "bit flips";
        for (uint32_t n = 1 + Random.Below(8); n > 0; --n)
            Bytes[Random.Below(size())] ^= static_cast<char>(1u << Random.Below(8));
        break;
    case 1:
        Name = "cut";
        Bytes.resize(Random.Below(size()));
        break;
    case 2: {
        Name = "number";
        const int widths[] = {1, 2, 4};
        PutNumber(Bytes, Random.Below(size()), Numbers[Random.Below(std::size(Numbers))], widths[Random.Below(3)],
                  Random.Below(2) != 0);
        break;
    }
    case 3:
        Name = "random bytes";
        for (uint32_t n = 1 + Random.Below(4); n > 0; --n)
            Bytes[Random.Below(size())] = static_cast<char>(Random.Below(256));
        break;
    case 4: {
        Name = "copied block";
        const uint32_t at = Random.Below(size());
        const uint32_t n = 1 + Random.Below(std::min<uint32_t>(size() - at, 4096));
        const std::string block = Bytes.substr(at, n);
        for (uint32_t copies = Random.Below(8) == 0 ? 1 + Random.Below(50) : 1; copies > 0; --copies)
            Bytes.insert(Random.Below(size() + 1), block);
        break;
    }
    case 5: {
        Name = "removed block";
        const uint32_t at = Random.Below(size());
        Bytes.erase(at, 1 + Random.Below(std::min<uint32_t>(size() - at, 256)));
        break;
    }
    case 6: {
        Name = "junk";
        std::string junk;
        for (uint32_t n = 1 + Random.Below(32); n > 0; --n)
            junk += static_cast<char>(Random.Below(256));
        Bytes.insert(Random.Below(size() + 1), junk);
        break;
    }
    default: {
        Name = "word";
        const char* word = Words[Random.Below(std::size(Words))];
        const std::string w = *word ? std::string(word) : std::string(1, '\0');
        if (Random.Below(2))
            Bytes.insert(Random.Below(size() + 1), w);
        else
            Bytes.replace(Random.Below(size()), std::min<std::size_t>(w.size(), 1 + Random.Below(4)), w);
        break;
    }
    }
    return Bytes;
}

// ---------------------------------------------------------------------------
// Shared helpers

std::string Narrow(const std::wstring& Text)
{
    std::string s;
    for (wchar_t c : Text)
        s += c < 0x80 ? static_cast<char>(c) : '?';
    return s;
}

std::wstring Widen(const std::string& Bytes)
{
    return std::wstring(Bytes.begin(), Bytes.end());
}

std::string Hash(const void* Data, std::size_t Size)
{
    uint64_t h = 1469598103934665603ull;
    for (std::size_t i = 0; i < Size; ++i)
        h = (h ^ static_cast<const Byte*>(Data)[i]) * 1099511628211ull;
    char text[40];
    std::snprintf(text, sizeof(text), "%zu:%016llx", Size, static_cast<unsigned long long>(h));
    return text;
}

std::string ErrorOutcome(const std::exception& E)
{
    if (const auto* e = dynamic_cast<const Exception*>(&E)) {
        // The text a message quotes from the input would make every input an outcome of its own.
        std::string message = Narrow(e->Message());
        message = message.substr(0, message.find('\''));
        for (char& c : message)
            if (c >= '0' && c <= '9')
                c = '#';
        if (message.size() > 70)
            message = message.substr(0, 70) + "...";
        return Narrow(e->ClassName()) + ": " + message;
    }
    return std::string("std: ") + E.what();
}

std::wstring FixturesDir() { return testing_support::SourceDir() + L"\\tests\\fixtures"; }

std::string FixtureBytes(const std::wstring& RelativePath)
{
    return fuzz::Load(FixturesDir() + L"\\" + RelativePath);
}

namespace {

std::wstring boxTexts;

// Each message box the loaders show is answered as it activates: no timer
// to wait for.
LRESULT CALLBACK AnswerBoxHook(int Code, WPARAM W, LPARAM L)
{
    if (Code == HCBT_ACTIVATE) {
        const HWND wnd = reinterpret_cast<HWND>(W);
        wchar_t cls[16]{};
        GetClassNameW(wnd, cls, 16);
        if (std::wcscmp(cls, L"#32770") == 0) {
            wchar_t text[512]{};
            if (HWND label = GetDlgItem(wnd, 0xFFFF))
                GetWindowTextW(label, text, 512);
            if (!boxTexts.empty())
                boxTexts += L"|";
            boxTexts += text[0] ? text : L"(a box)";
            PostMessageW(wnd, WM_COMMAND, IDOK, 0);
        }
    }
    return CallNextHookEx(nullptr, Code, W, L);
}

} // namespace

std::wstring AnsweringBoxes(const std::function<void()>& Action)
{
    boxTexts.clear();
    const THookHandle hook(SetWindowsHookExW(WH_CBT, AnswerBoxHook, nullptr, GetCurrentThreadId()));
    Action();
    return boxTexts;
}

// ---------------------------------------------------------------------------
// The run: cost measured per input, faults saved.

double ThreadSeconds()
{
    FILETIME created, exited, kernel, user;
    GetThreadTimes(GetCurrentThread(), &created, &exited, &kernel, &user);
    auto value = [](const FILETIME& t) { return (uint64_t(t.dwHighDateTime) << 32 | t.dwLowDateTime) * 1e-7; };
    return value(kernel) + value(user);
}

namespace {

SIZE_T WorkingSet()
{
    PROCESS_MEMORY_COUNTERS counters{sizeof(counters)};
    GetProcessMemoryInfo(GetCurrentProcess(), &counters, sizeof(counters));
    return counters.WorkingSetSize;
}

// The bounds: a floor for the fixed cost of a load plus a multiple of the
// input. A 1 KB input may cost half a second of processor time and 64 MB.
constexpr double SecondsFloor = 0.5;
constexpr double SecondsPerByte = 2e-6;
constexpr double BytesFloor = 64.0 * (1 << 20);
constexpr double BytesPerByte = 64;

std::wstring currentInput;

LONG WINAPI ReportFault(EXCEPTION_POINTERS* Info)
{
    std::printf("CRASH: exception %08lx at %p; the input is in %ls\n", Info->ExceptionRecord->ExceptionCode,
                Info->ExceptionRecord->ExceptionAddress, currentInput.c_str());
    std::fflush(stdout);
    ExitProcess(3);
}

class TCostWatch {
public:
    explicit TCostWatch(double HangSeconds) : FHangSeconds(HangSeconds)
    {
        FThread = std::thread([this] {
            while (FRunning) {
                Sleep(1);
                if (!FMeasuring)
                    continue;
                const SIZE_T now = WorkingSet();
                if (now > FPeak)
                    FPeak = now;
                if (fuzz::Seconds() - FStarted > FHangSeconds) {
                    std::printf("HANG: an input took more than %.0f s; it is in %ls\n", FHangSeconds,
                                currentInput.c_str());
                    std::fflush(stdout);
                    ExitProcess(2);
                }
            }
        });
    }
    ~TCostWatch()
    {
        FRunning = false;
        FThread.join();
    }
    void Start()
    {
        FBase = WorkingSet();
        FPeak = FBase.load();
        FStarted = fuzz::Seconds();
        FMeasuring = true;
    }
    // The memory grown above the start, at its highest.
    double Stop()
    {
        FMeasuring = false;
        const SIZE_T now = WorkingSet();
        const SIZE_T peak = std::max<SIZE_T>(FPeak, now);
        return peak > FBase ? double(peak - FBase) : 0.0;
    }

private:
    double FHangSeconds;
    std::atomic<bool> FRunning{true};
    std::atomic<bool> FMeasuring{false};
    std::atomic<double> FStarted{0};
    std::atomic<SIZE_T> FBase{0};
    std::atomic<SIZE_T> FPeak{0};
    std::thread FThread;
};

struct TOptions {
    long Inputs = 5000;
    uint64_t Seed = 1;
    std::wstring Folder = L"readfuzz-out";
    bool Bounds = true;
    bool TimeBound = true;
    bool Keep = true;
    double HangSeconds = 30;
};

struct TTally {
    std::map<std::string, long> Outcomes;
    long Inputs = 0, Faults = 0, OverBounds = 0, Changed = 0;
    double MostSeconds = 0, MostBytes = 0, WorstShare = 0;
    std::string Worst;
};

class TRun {
public:
    TRun(const TReaderInfo& Info, TReader& Reader, const TOptions& Options, TCostWatch& Watch)
        : FInfo(Info), FReader(Reader), FOptions(Options), FWatch(Watch)
    {
    }

    // One input: saved, loaded, used, measured and checked.
    void Try(const std::string& Name, const std::string& Bytes, bool MustLoad)
    {
        fuzz::Save(currentInput, Bytes);
        const std::string before = FReader.Fingerprint();
        std::string outcome;
        bool loaded = false;
        std::string fault;
        FWatch.Start();
        const double cpuStart = ThreadSeconds();
        try {
            loaded = FReader.Load(Bytes, outcome);
            if (loaded) {
                outcome = "loaded";
                FReader.Use();
            }
        } catch (const Exception& e) {
            // A picture class may read its data when it is first drawn, and
            // raise then: the load took the input, the draw refused it.
            outcome = (loaded ? "drawing raised " : "") + ErrorOutcome(e);
        } catch (const std::exception& e) {
            outcome = ErrorOutcome(e);
            fault = "an exception that is not the class library's escaped";
        }
        const double seconds = ThreadSeconds() - cpuStart;
        const double bytes = FWatch.Stop();
        if (!loaded && fault.empty() && FReader.Fingerprint() != before) {
            ++FTally.Changed;
            if (FOptions.Keep)
                fault = "a refused input changed the target";
        }
        if (MustLoad && !loaded)
            fault = "a seed was refused";
        if (loaded)
            FReader.Restore();

        const double size = double(Bytes.size());
        const double secondsLimit = SecondsFloor + SecondsPerByte * size;
        const double bytesLimit = BytesFloor + BytesPerByte * size;
        const double share = std::max(seconds / secondsLimit, bytes / bytesLimit);
        char cost[160];
        std::snprintf(cost, sizeof(cost), "%.0f bytes: %.3f s of %.3f s, %.1f MB of %.1f MB", size, seconds,
                      secondsLimit, bytes / (1 << 20), bytesLimit / (1 << 20));
        if (share > 1) {
            ++FTally.OverBounds;
            const bool checked = FOptions.TimeBound || bytes > bytesLimit;
            if (FOptions.Bounds && checked && fault.empty())
                fault = std::string("over its cost bounds (") + cost + ")";
        }
        ++FTally.Inputs;
        ++FTally.Outcomes[outcome];
        FTally.MostSeconds = std::max(FTally.MostSeconds, seconds);
        FTally.MostBytes = std::max(FTally.MostBytes, bytes);
        if (share > FTally.WorstShare) {
            FTally.WorstShare = share;
            FTally.Worst = Name + ", " + cost + ", " + outcome;
            fuzz::Save(FOptions.Folder + L"\\costliest-" + Widen(FInfo.Name) + L".bin", Bytes);
        }
        if (!fault.empty()) {
            ++FTally.Faults;
            const std::wstring saved =
                FOptions.Folder + L"\\fault-" + Widen(FInfo.Name) + L"-" + std::to_wstring(FTally.Faults) + L".bin";
            fuzz::Save(saved, Bytes);
            if (FTally.Faults <= 20)
                std::printf("FAULT %s: %s (%s; %s); input in %ls\n", FInfo.Name, fault.c_str(), Name.c_str(),
                            outcome.c_str(), saved.c_str());
        }
    }

    const TTally& Tally() const { return FTally; }

private:
    const TReaderInfo& FInfo;
    TReader& FReader;
    const TOptions& FOptions;
    TCostWatch& FWatch;
    TTally FTally;
};

bool RunReader(const TReaderInfo& Info, const TOptions& Options, TCostWatch& Watch)
{
    const std::wstring folder = Options.Folder + L"\\" + Widen(Info.Name);
    CreateDirectoryW(folder.c_str(), nullptr);
    std::unique_ptr<TReader> reader = Info.Make(folder);
    const std::vector<std::string> seeds = reader->Seeds();
    TRun run(Info, *reader, Options, Watch);
    TRandom random{Options.Seed};
    const double started = fuzz::Seconds();
    for (const std::string& seed : seeds)
        run.Try("seed", seed, true);
    for (long i = 0; i < Options.Inputs; ++i) {
        std::string bytes = seeds[random.Below(static_cast<uint32_t>(seeds.size()))];
        std::string name;
        for (uint32_t n = 1 + random.Below(3); n > 0; --n) {
            std::string step;
            bytes = reader->Damage(bytes, random, step);
            name += name.empty() ? step : " + " + step;
        }
        run.Try(name, bytes, false);
    }
    const double took = fuzz::Seconds() - started;
    const TTally& t = run.Tally();
    std::printf("%s (%s): %zu seeds and %ld inputs in %.1f s, %.0f inputs/s\n", Info.Name, Info.What, seeds.size(),
                t.Inputs - long(seeds.size()), took, t.Inputs / std::max(took, 1e-9));
    for (const auto& [outcome, count] : t.Outcomes)
        std::printf("  %7ld  %s\n", count, outcome.c_str());
    std::printf("  most: %.3f s, %.1f MB; costliest for its size (%.0f%% of its bounds): %s\n", t.MostSeconds,
                t.MostBytes / (1 << 20), t.WorstShare * 100, t.Worst.c_str());
    std::printf("  %ld over the cost bounds%s; %ld refused inputs changed the target%s; %ld faults\n",
                t.OverBounds,
                !Options.Bounds      ? " (not checked in this run)"
                : !Options.TimeBound ? " (only memory checked in this run)"
                                     : "",
                t.Changed,
                Options.Keep ? "" : " (not checked in this run)", t.Faults);
    std::fflush(stdout);
    return t.Faults == 0;
}

} // namespace

} // namespace readfuzz

int wmain(int argc, wchar_t** argv)
{
    using namespace readfuzz;
    if (argc < 2) {
        std::printf("usage: readfuzz <reader>|all|list [inputs] [--seed N] [--out folder] [--no-bounds]"
                    " [--no-time-bound] [--no-keep] [--hang s]\n");
        return 1;
    }
    const std::wstring which = argv[1];
    TOptions options;
    for (int i = 2; i < argc; ++i) {
        const std::wstring a = argv[i];
        if (a == L"--seed" && i + 1 < argc)
            options.Seed = static_cast<uint64_t>(_wtoi64(argv[++i]));
        else if (a == L"--out" && i + 1 < argc)
            options.Folder = argv[++i];
        else if (a == L"--hang" && i + 1 < argc)
            options.HangSeconds = _wtof(argv[++i]);
        else if (a == L"--no-bounds")
            options.Bounds = false;
        else if (a == L"--no-time-bound")
            options.TimeBound = false;
        else if (a == L"--no-keep")
            options.Keep = false;
        else
            options.Inputs = _wtol(a.c_str());
    }
    if (which == L"list") {
        for (const TReaderInfo& r : Readers())
            std::printf("%-12s %s\n", r.Name, r.What);
        return 0;
    }
    CreateDirectoryW(options.Folder.c_str(), nullptr);
    currentInput = options.Folder + L"\\current.bin";
    SetUnhandledExceptionFilter(ReportFault);
    InitializeProgramUnits();
    bool ok = true, found = false;
    {
        TCostWatch watch(options.HangSeconds);
        for (const TReaderInfo& r : Readers())
            if (which == L"all" || which == Widen(r.Name)) {
                found = true;
                ok = RunReader(r, options, watch) && ok;
            }
    }
    FinalizeProgramUnits();
    if (!found)
        std::printf("no reader named %ls (readfuzz list names them)\n", which.c_str());
    return found && ok ? 0 : 1;
}
