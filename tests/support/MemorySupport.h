// How much memory a piece of work touched, for tests that bound the cost of
// a load by the data it was given.
#pragma once
#include <windows.h>
#include <functional>

namespace testing_support {

// How far the process's peak working set rose while Action ran. The peak
// cannot be set back from inside the process here (under Wine, /proc/self
// is not this process), so the rise is what Action touched beyond the
// highest the process ever held: a test bounding it catches a fault that
// takes far more than any earlier test did (a gigabyte, say), never one
// that stays below that old peak. Memory committed but never touched does
// not count. A failed reading answers SIZE_MAX, so that a bound fails.
SIZE_T PeakMemoryRise(const std::function<void()>& Action);

} // namespace testing_support
