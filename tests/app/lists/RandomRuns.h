// What the random runs of list files share: their seeded start, and the
// shrinking of a file that shows a fault to the smallest that still does.
#pragma once

#include "ListFileForms.h"
#include <cstddef>
#include <random>
#include <utility>

namespace list_forms {

// A random run's start: its seed from the environment variable SeedName
// (Default where unset), recorded with the test's result, and how many
// files it tries, from CountName (DefaultCount where unset).
struct TRandomRun {
    std::size_t Seed, Count;
    std::mt19937 Random;

    TRandomRun(const char* SeedName, std::size_t Default, const char* CountName, std::size_t DefaultCount)
        : Seed(FromEnvironment(SeedName, Default)), Count(FromEnvironment(CountName, DefaultCount)),
          Random(static_cast<std::mt19937::result_type>(Seed))
    {
        testing::Test::RecordProperty("seed", static_cast<int>(Seed));
    }
};

// The smallest file of the same fault: characters of File taken away one at
// a time, the first whose going still leaves a fault each time, until none
// does. Characters(File): how many there are; Without(File, i): File
// without character i; Fault(File): what went wrong, empty where nothing.
template <class TFile, class TCharacters, class TWithout, class TFault>
TFile Smallest(TFile File, TCharacters Characters, TWithout Without, TFault Fault)
{
    for (bool smaller = true; smaller;) {
        smaller = false;
        for (std::size_t i = 0; i < Characters(File) && !smaller; ++i) {
            TFile less = Without(File, i);
            if (!Fault(less).empty()) {
                File = std::move(less);
                smaller = true;
            }
        }
    }
    return File;
}

// A place in a text, Within bytes into character Character, kept among the
// characters left once character Taken is taken away: at the start of the
// character that follows where its own is taken.
inline void KeepPlace(std::size_t Taken, std::size_t& Character, std::size_t& Within)
{
    if (Taken < Character)
        --Character;
    else if (Taken == Character)
        Within = 0;
}

} // namespace list_forms
