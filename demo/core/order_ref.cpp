#include "demo/core/order_ref.h"

#include <cstdio>
#include <ctime>

namespace orvex::client {
namespace {
constexpr int kHalfDay = 12 * 3600;
}  // namespace

int LocalSecondsSinceMidnight() {
  const std::time_t now = std::time(nullptr);
  std::tm local{};
  localtime_r(&now, &local);
  return local.tm_hour * 3600 + local.tm_min * 60 + local.tm_sec;
}

std::string OrderRefGenerator::Candidate(int suffix) {
  int t = clock_();
  // A second borrowed earlier (or a clock step back) must not bring back old references;
  // a jump back of half a day or more is a new day.
  if (lastSecond_ >= 0 && t < lastSecond_ && lastSecond_ - t < kHalfDay) t = lastSecond_;
  if (t == lastSecond_) {
    if (++counter_ > 99) {
      ++t;
      counter_ = 1;
    }
  } else {
    counter_ = 1;
  }
  lastSecond_ = t;
  char text[32];
  std::snprintf(text, sizeof text, "%d%02d%04d", t, counter_, ((suffix % 10000) + 10000) % 10000);
  return text;
}

std::string OrderRefGenerator::Next(int suffix) {
  std::lock_guard lock(mutex_);
  for (;;) {
    std::string ref = Candidate(suffix);
    if (issued_.insert(ref).second) return ref;
  }
}

}  // namespace orvex::client
