// Small helpers of the library's tests: UTF-8 literals as bytes and a monotonic clock.
#pragma once

#include <time.h>

#include <string>

namespace orvex::testing {

// UTF-8 text of a u8"" literal as plain bytes (other narrow literals of these tests are GBK).
inline std::string U8(const char8_t* s) { return std::string(reinterpret_cast<const char*>(s)); }

// Milliseconds on the monotonic clock (<chrono> has literals without a GBK form).
inline double NowMs() {
  timespec t{};
  clock_gettime(CLOCK_MONOTONIC, &t);
  return t.tv_sec * 1000.0 + t.tv_nsec / 1e6;
}

}  // namespace orvex::testing
