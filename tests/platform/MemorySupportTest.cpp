// The memory readings that the other suites bound their work by: each must
// see a deliberate leak or spike whatever the process held before.
#include <gtest/gtest.h>
#include <windows.h>
#include <algorithm>
#include <cstring>
#include <memory>
#include <string>
#include <vector>
#include "MemorySupport.h"

namespace {

using testing_support::MemoryInUse;
using testing_support::PeakMemoryRise;

constexpr SIZE_T MB = SIZE_T(1) << 20;

// Many small blocks, as a store of texts would hold them.
std::vector<std::unique_ptr<char[]>> SmallBlocks(SIZE_T total)
{
    std::vector<std::unique_ptr<char[]>> blocks;
    for (SIZE_T held = 0; held < total; held += 100) {
        blocks.emplace_back(new char[100]);
        std::memset(blocks.back().get(), 1, 100);
    }
    return blocks;
}

// Every page written, through volatile so that the compiler keeps the block.
void Touch(void* memory, SIZE_T size)
{
    volatile char* bytes = static_cast<char*>(memory);
    for (SIZE_T i = 0; i < size; i += 4096)
        bytes[i] = 1;
}

TEST(MemoryInUse, SeesWhatIsHeldNowAndNotWhatWasFreed)
{
    struct Case {
        const char* what;
        std::function<std::shared_ptr<void>()> hold;
    } cases[] = {
        {"one 24 MB block from the heap",
         [] {
             std::shared_ptr<char[]> block(new char[24 * MB]);
             Touch(block.get(), 24 * MB);
             return std::shared_ptr<void>(block, block.get());
         }},
        {"24 MB in blocks of 100 bytes",
         [] {
             auto blocks = std::make_shared<std::vector<std::unique_ptr<char[]>>>(SmallBlocks(24 * MB));
             return std::shared_ptr<void>(blocks, blocks.get());
         }},
        {"a 24 MB virtual allocation",
         [] {
             void* memory = VirtualAlloc(nullptr, 24 * MB, MEM_COMMIT | MEM_RESERVE, PAGE_READWRITE);
             return std::shared_ptr<void>(memory, [](void* m) { VirtualFree(m, 0, MEM_RELEASE); });
         }},
        {"a DIB section of 2048 x 3072 x 32 bits",
         [] {
             BITMAPINFO info{};
             info.bmiHeader.biSize = sizeof(info.bmiHeader);
             info.bmiHeader.biWidth = 2048;
             info.bmiHeader.biHeight = 3072;
             info.bmiHeader.biPlanes = 1;
             info.bmiHeader.biBitCount = 32;
             void* bits = nullptr;
             HBITMAP bitmap = CreateDIBSection(nullptr, &info, DIB_RGB_COLORS, &bits, nullptr, 0);
             return std::shared_ptr<void>(bitmap, [](void* b) { DeleteObject(static_cast<HBITMAP>(b)); });
         }},
    };
    for (const auto& c : cases) {
        // Something larger held and freed first must not hide the next one.
        SmallBlocks(32 * MB);
        const SIZE_T before = MemoryInUse();
        auto held = c.hold();
        const SIZE_T holding = MemoryInUse();
        held.reset();
        const SIZE_T after = MemoryInUse();
        EXPECT_GT(holding, before + 20 * MB) << c.what;
        EXPECT_LT(holding, before + 40 * MB) << c.what;
        EXPECT_LT(after, before + 2 * MB) << c.what;
    }
}

// The process reaches a peak far above what the next test's work takes; a
// reading of the process's own peak would see nothing of that work.
TEST(PeakMemoryRise, AnEarlierTestRaisesThePeak)
{
    std::unique_ptr<char[]> earlier(new char[256 * MB]);
    Touch(earlier.get(), 256 * MB);
}

TEST(PeakMemoryRise, SeesASpikeBelowThePeakOfAnEarlierTest)
{
    int ran = 0;
    const SIZE_T spike = PeakMemoryRise([&] {
        std::unique_ptr<char[]> block(new char[64 * MB]);
        Touch(block.get(), 64 * MB);
        ++ran;
    });
    EXPECT_GT(spike, 60 * MB);
    EXPECT_LT(spike, 100 * MB);
    const SIZE_T quiet = PeakMemoryRise([&] { ++ran; });
    EXPECT_LT(quiet, 4 * MB);
    // The work also ran here, for its effects.
    EXPECT_EQ(ran, 2);
}

// A test that measures several times: the child that measures one call
// has run the test up to it, the earlier calls' work and the test's own
// work in between included, and each of those left the peak higher than
// the next spike reaches. Every call still sees its own spike, the first
// as much as a later one, and a quiet call after a spike sees none.
TEST(PeakMemoryRise, EveryCallOfATestSeesItsOwnSpike)
{
    std::vector<std::unique_ptr<char[]>> kept;
    const auto spike = [](SIZE_T size) {
        std::unique_ptr<char[]> block(new char[size]);
        Touch(block.get(), size);
    };
    const struct {
        const char* what;
        SIZE_T testSpikeFirst; // the test's own work before the call
        SIZE_T spike;          // what the measured work takes and gives back
        SIZE_T leak;           // what it keeps
    } calls[] = {
        {"the first call, after 48 MB of the test's own", 48 * MB, 32 * MB, 0},
        {"a second call, after the first's 32 MB", 0, 32 * MB, 0},
        {"a third, smaller than the ones before", 0, 16 * MB, 0},
        {"a quiet call", 0, 0, 0},
        {"a leak", 0, 0, 24 * MB},
    };
    for (const auto& c : calls) {
        SCOPED_TRACE(c.what);
        if (c.testSpikeFirst)
            spike(c.testSpikeFirst);
        const SIZE_T rise = PeakMemoryRise([&] {
            if (c.spike)
                spike(c.spike);
            if (c.leak) {
                kept.emplace_back(new char[c.leak]);
                Touch(kept.back().get(), c.leak);
            }
        });
        const SIZE_T taken = std::max(c.spike, c.leak);
        if (taken) {
            EXPECT_GT(rise, taken - 4 * MB);
            EXPECT_LT(rise, taken + 16 * MB);
        } else {
            EXPECT_LT(rise, 4 * MB);
        }
    }
}

TEST(PeakMemoryRise, ACrashInTheWorkFailsAnyBound)
{
    // Only the measuring child crashes: it runs with the death test's flag.
    const bool inChild = std::wstring(GetCommandLineW()).find(L"internal_run_death_test") != std::wstring::npos;
    const SIZE_T rise = PeakMemoryRise([inChild] {
        if (inChild)
            RaiseException(EXCEPTION_ACCESS_VIOLATION, EXCEPTION_NONCONTINUABLE, 0, nullptr);
    });
    EXPECT_EQ(rise, SIZE_MAX);
}

} // namespace
