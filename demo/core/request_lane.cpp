#include "demo/core/request_lane.h"

#include <algorithm>

namespace orvex::client {

// thread_ is declared last, so the mutex, queue and flags that Loop uses exist before the thread
// starts.
RequestLane::RequestLane(FailureReport report, LaneSettings settings)
    : report_(std::move(report)), settings_(settings), thread_([this] { Loop(); }) {}

RequestLane::~RequestLane() { Stop(); }

void RequestLane::Enqueue(Job job, bool urgent) {
  {
    std::lock_guard lock(mutex_);
    if (stopping_) {
      if (job.done) job.done->set_value(kCancelled);
      return;
    }
    if (urgent) {
      // Goes behind the urgent jobs already waiting, so these keep their order: with urgentCount_
      // 2 the new job lands at index 2.
      jobs_.insert(jobs_.begin() + static_cast<std::ptrdiff_t>(urgentCount_), std::move(job));
      ++urgentCount_;
    } else {
      jobs_.push_back(std::move(job));
    }
  }
  changed_.notify_all();
}

void RequestLane::Post(std::vector<LaneStep> steps, bool urgent, int delayMs) {
  Enqueue(Job{std::move(steps), std::chrono::steady_clock::now() + std::chrono::milliseconds(delayMs), nullptr},
          urgent);
}

std::future<std::int32_t> RequestLane::Run(LaneStep step, bool urgent) {
  auto done = std::make_shared<std::promise<std::int32_t>>();
  std::future<std::int32_t> result = done->get_future();
  Enqueue(Job{{std::move(step)}, std::chrono::steady_clock::now(), done}, urgent);
  return result;
}

bool RequestLane::Idle() const {
  std::lock_guard lock(mutex_);
  return jobs_.empty() && !busy_;
}

void RequestLane::Stop() {
  {
    std::lock_guard lock(mutex_);
    if (stopping_ && !thread_.joinable()) return;
    stopping_ = true;
    for (Job& job : jobs_) {
      if (job.done) job.done->set_value(kCancelled);
    }
    jobs_.clear();
    urgentCount_ = 0;
  }
  changed_.notify_all();
  // Called on the lane thread itself, a join would wait for its own end.
  if (thread_.joinable() && thread_.get_id() != std::this_thread::get_id()) thread_.join();
}

void RequestLane::DropWaiting() {
  {
    std::lock_guard lock(mutex_);
    ++generation_;
    for (Job& job : jobs_) {
      if (job.done) job.done->set_value(kCancelled);
    }
    jobs_.clear();
    urgentCount_ = 0;
  }
  changed_.notify_all();
}

bool RequestLane::Dropped(std::uint64_t generation) const {
  std::lock_guard lock(mutex_);
  return stopping_ || generation_ != generation;
}

// Takes the first job that is due; otherwise waits until one is, or something changes.
bool RequestLane::TakeDue(Job* job, std::unique_lock<std::mutex>& lock) {
  const auto now = std::chrono::steady_clock::now();
  auto earliest = std::chrono::steady_clock::time_point::max();
  // A job still delayed is passed over, so a later one that is due overtakes it.
  for (std::size_t i = 0; i < jobs_.size(); ++i) {
    if (jobs_[i].due <= now) {
      *job = std::move(jobs_[i]);
      jobs_.erase(jobs_.begin() + static_cast<std::ptrdiff_t>(i));
      if (i < urgentCount_) --urgentCount_;
      return true;
    }
    earliest = std::min(earliest, jobs_[i].due);
  }
  if (jobs_.empty()) {
    changed_.wait(lock);
  } else {
    changed_.wait_until(lock, earliest);
  }
  return false;
}

void RequestLane::Loop() {
  std::unique_lock lock(mutex_);
  while (!stopping_) {
    Job job;
    if (!TakeDue(&job, lock)) continue;
    busy_ = true;
    const std::uint64_t generation = generation_;
    lock.unlock();
    std::int32_t result = 0;
    for (const LaneStep& step : job.steps) {
      if (Dropped(generation)) {
        result = kCancelled;
        break;
      }
      result = Send(step, generation);
      if (result == kCancelled) break;
      if (result != 0 && step.failed) {
        step.failed(result);
      } else if (result != 0 && report_) {
        report_(step.name, result);
      }
      if (step.pauseAfterMs > 0 && !Pause(step.pauseAfterMs, generation)) {
        result = result == 0 ? kCancelled : result;
        break;
      }
    }
    if (job.done) job.done->set_value(result);
    lock.lock();
    busy_ = false;
  }
}

std::int32_t RequestLane::Send(const LaneStep& step, std::uint64_t generation) {
  int waited = 0;
  int pause = settings_.firstRetryMs;
  for (;;) {
    const std::int32_t result = step.call ? step.call() : 0;
    const bool busy = result == -2 || result == -3;
    // waited adds up the pauses only, not the time spent in calls. With the default settings the
    // pauses are 20, 40, 80, 160, then 200 ms each, and the last refusal is returned once they
    // total 10100 ms.
    if (!busy || waited >= settings_.giveUpMs) return result;
    if (!Pause(pause, generation)) return kCancelled;
    waited += pause;
    pause = std::min(pause * 2, settings_.maxRetryMs);
  }
}

bool RequestLane::Pause(int ms, std::uint64_t generation) {
  std::unique_lock lock(mutex_);
  return !changed_.wait_for(lock, std::chrono::milliseconds(ms),
                            [&] { return stopping_ || generation_ != generation; });
}

}  // namespace orvex::client
