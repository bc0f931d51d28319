// Clocks: local wall time with milliseconds, and a monotonic clock shared by all processes of
// the machine.
#pragma once

#include <cstdint>

namespace orvex::platform {

struct LocalTime {
  int year, month, day, hour, minute, second, millisecond;
};

LocalTime NowLocal();

// Nanoseconds since an arbitrary start that is the same for every process.
std::uint64_t MonotonicNanoseconds();

}  // namespace orvex::platform
