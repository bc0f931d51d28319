// What the library's callback thread hands to the window thread, in arrival order.
//
// Any thread pushes; the window thread drains. The wake function (which posts one drain to
// the window thread) is called only when the queue turns non-empty, so a burst of returns
// costs one wake-up, and a drain that runs out of time budget wakes again for the rest
// instead of holding the window thread.
#pragma once

#include <chrono>
#include <cstddef>
#include <deque>
#include <functional>
#include <mutex>

namespace orvex::client {

class EventQueue {
 public:
  using Item = std::function<void()>;
  using Wake = std::function<void()>;

  void SetWake(Wake wake);
  void Push(Item item);
  // Runs items in order until the queue is empty or `budget` is spent; true when some remain
  // (a wake-up for them has been requested).
  bool Drain(std::chrono::microseconds budget);
  std::size_t Pending() const;

 private:
  mutable std::mutex mutex_;
  std::deque<Item> items_;
  Wake wake_;
  bool wakePending_ = false;
};

}  // namespace orvex::client
