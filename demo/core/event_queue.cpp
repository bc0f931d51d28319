/*
 * A mutex-guarded FIFO of callables in which wakePending_ stays set from the first push until a
 * drain finds the queue empty, so pushes in between request no wake-up.
 */
#include "demo/core/event_queue.h"

namespace orvex::client {

void EventQueue::SetWake(Wake wake) {
  std::lock_guard lock(mutex_);
  wake_ = std::move(wake);
}

void EventQueue::Push(Item item) {
  Wake wake;
  {
    std::lock_guard lock(mutex_);
    items_.push_back(std::move(item));
    if (wakePending_) return;
    wakePending_ = true;
    wake = wake_;
  }
  if (wake) wake();
}

bool EventQueue::Drain(std::chrono::microseconds budget) {
  const auto deadline = std::chrono::steady_clock::now() + budget;
  for (;;) {
    Item item;
    Wake wake;
    {
      std::lock_guard lock(mutex_);
      if (items_.empty()) {
        wakePending_ = false;
        return false;
      }
      // Checked before an item is taken, so a started item always finishes, even past the budget.
      if (std::chrono::steady_clock::now() >= deadline) {
        wake = wake_;
      } else {
        item = std::move(items_.front());
        items_.pop_front();
      }
    }
    if (!item) {
      // wakePending_ is still true, so pushes stay silent and only this call brings the next
      // drain.
      if (wake) wake();
      return true;
    }
    item();
  }
}

std::size_t EventQueue::Pending() const {
  std::lock_guard lock(mutex_);
  return items_.size();
}

}  // namespace orvex::client
