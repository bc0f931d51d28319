// Monotonic milliseconds. (<chrono> is kept out of the files compiled with GBK literals: the
// library header holds a character GBK cannot encode.)
#pragma once

#include <time.h>

#include <cstdint>

namespace orvex::sim {

inline std::int64_t NowMs() {
  timespec ts{};
  clock_gettime(CLOCK_MONOTONIC, &ts);
  return static_cast<std::int64_t>(ts.tv_sec) * 1000 + ts.tv_nsec / 1000000;
}

}  // namespace orvex::sim
