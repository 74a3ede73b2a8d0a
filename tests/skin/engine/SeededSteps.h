// The random steps of the seeded sequences: a generator of the tests' own,
// so that a seed gives the same steps with any standard library.
#pragma once

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <vector>

struct TSeededSteps {
    uint32_t state;
    // A number below Count.
    uint32_t Next(uint32_t Count)
    {
        state = state * 1664525u + 1013904223u;
        return (state >> 16) % Count;
    }
};

// The seeds a sequence test runs: the suite's own, or, when the variable
// Name holds <first>:<count>, count seeds from first instead (the long runs).
inline std::vector<uint32_t> SeedsToRun(const char* Name, std::vector<uint32_t> Suite)
{
    const char* range = std::getenv(Name);
    unsigned first = 0, count = 0;
    if (!range || std::sscanf(range, "%u:%u", &first, &count) != 2)
        return Suite;
    std::vector<uint32_t> seeds;
    for (unsigned i = 0; i < count; ++i)
        seeds.push_back(first + i);
    return seeds;
}
