// Clocks: local wall time with milliseconds, and a monotonic clock shared by all processes of
// the machine.
#pragma once

#include <cstdint>

namespace orvex::platform {

struct LocalTime {
  int year, month, day, hour, minute, second, millisecond;
};

LocalTime NowLocal();

// Nanoseconds since an arbitrary start that is the same for every process (CLOCK_MONOTONIC on
// POSIX, which std::chrono::steady_clock reads too).
std::uint64_t MonotonicNanoseconds();

// Sleeps the calling thread at least `ms` milliseconds. (For code compiled with GBK literals,
// where <chrono> does not compile.)
void SleepMilliseconds(int ms);

}  // namespace orvex::platform
