/*
 * Reads the system's real-time and monotonic clocks and sleeps a given time, with no state shared
 * between the functions.
 */
#include <time.h>

#include <cerrno>

#include "platform/clock.h"

namespace orvex::platform {

LocalTime NowLocal() {
  timespec ts{};
  clock_gettime(CLOCK_REALTIME, &ts);
  tm t{};
  localtime_r(&ts.tv_sec, &t);
  return {t.tm_year + 1900, t.tm_mon + 1, t.tm_mday, t.tm_hour, t.tm_min, t.tm_sec,
          static_cast<int>(ts.tv_nsec / 1000000)};
}

std::uint64_t MonotonicNanoseconds() {
  timespec t{};
  clock_gettime(CLOCK_MONOTONIC, &t);
  return static_cast<std::uint64_t>(t.tv_sec) * 1000000000u + static_cast<std::uint64_t>(t.tv_nsec);
}

void SleepMilliseconds(int ms) {
  timespec pause{ms / 1000, (ms % 1000) * 1000000L};
  // nanosleep writes the unslept time back into pause, so a signal only splits the wait: 1500 ms
  // interrupted after 1000 goes on with 500.
  while (nanosleep(&pause, &pause) != 0 && errno == EINTR) {
  }
}

}  // namespace orvex::platform
