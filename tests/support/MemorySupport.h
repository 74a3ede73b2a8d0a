// How much memory a piece of work takes, measured so that a bound can fail
// whatever ran before it in the same test program.
#pragma once
#include <windows.h>
#include <functional>

namespace testing_support {

// The bytes this process holds now: every block in use in every heap, and
// private memory committed outside the heaps (DIB sections, large pixel
// stores). Memory a heap keeps after a free does not count, so a check of
// what is held after some work (a store that grows with every call, a
// picture kept decoded) compares two readings and fails in any test order.
SIZE_T MemoryInUse();

// How far the peak working set rose while Action ran above what the
// process held when it began, measured in a child process of this test
// program: no earlier test, no work of this test before the call and no
// earlier call in it hides a rise, so every call can fail on its own.
// Action runs there first and then once more here, so that its effects on
// this process stay as a caller expects; it must give the same result on
// the same state. Call it only from a test body (it is a death test); a
// failed reading answers SIZE_MAX, so that a bound fails.
SIZE_T PeakMemoryRise(const std::function<void()>& Action);

} // namespace testing_support
