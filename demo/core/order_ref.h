// Order references: seconds since local midnight, a two-digit counter within that second, and
// a four-digit suffix ("34215" "01" "8888"). No reference repeats in a session: past 99 orders
// in one second the counter borrows the next second, and a reference handed out before is
// never handed out again.
#pragma once

#include <functional>
#include <mutex>
#include <string>
#include <unordered_set>

namespace orvex::client {

int LocalSecondsSinceMidnight();

// Threads: the client draws references on the window thread; the mutex lets any other thread
// draw one too without a race.
class OrderRefGenerator {
 public:
  using Clock = std::function<int()>;
  explicit OrderRefGenerator(Clock clock = LocalSecondsSinceMidnight) : clock_(std::move(clock)) {}
  std::string Next(int suffix);

 private:
  std::string Candidate(int suffix);

  Clock clock_;
  std::mutex mutex_;
  int lastSecond_ = -1;
  int counter_ = 0;
  std::unordered_set<std::string> issued_;
};

}  // namespace orvex::client
