/*
 * Takes wall time from GetLocalTime and monotonic time from the performance counter, whose
 * frequency is asked for once and kept.
 */
#include <windows.h>

#include "platform/clock.h"

namespace orvex::platform {

LocalTime NowLocal() {
  SYSTEMTIME t;
  GetLocalTime(&t);
  return {t.wYear, t.wMonth, t.wDay, t.wHour, t.wMinute, t.wSecond, t.wMilliseconds};
}

std::uint64_t MonotonicNanoseconds() {
  static const std::uint64_t frequency = [] {
    LARGE_INTEGER f;
    QueryPerformanceFrequency(&f);
    return static_cast<std::uint64_t>(f.QuadPart);
  }();
  LARGE_INTEGER now;
  QueryPerformanceCounter(&now);
  const auto ticks = static_cast<std::uint64_t>(now.QuadPart);
  // Seconds and remainder are scaled apart, as ticks * 1000000000 would soon overflow 64 bits: at
  // 10,000,000 ticks a second, 25,000,000 ticks give 2 s plus 500,000,000 ns.
  return ticks / frequency * 1000000000u + ticks % frequency * 1000000000u / frequency;
}

void SleepMilliseconds(int ms) { Sleep(static_cast<DWORD>(ms)); }

}  // namespace orvex::platform
