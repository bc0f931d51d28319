// Slow hashes of passwords and authentication codes run here, never on the event loop: a few
// worker threads take jobs in order and hand each one's completion back to the loop, which
// runs it when the pool's descriptor turns readable.
#pragma once

#include <condition_variable>
#include <cstddef>
#include <deque>
#include <functional>
#include <mutex>
#include <thread>
#include <vector>

namespace orvex::sim {

class HashPool {
 public:
  // `threads` workers, run below the loop's priority so that a flood of hashes cannot starve it.
  explicit HashPool(unsigned threads);
  ~HashPool();  // waits for the jobs being run; drops the others
  HashPool(const HashPool&) = delete;
  HashPool& operator=(const HashPool&) = delete;

  // `work` runs on a worker, then `done` on the thread that calls RunCompleted.
  void Submit(std::function<void()> work, std::function<void()> done);
  // Readable while completions wait (an eventfd).
  int event_fd() const { return event_fd_; }
  // Runs the completions that are ready, in the order their work finished.
  void RunCompleted();

 private:
  struct Job {
    std::function<void()> work;
    std::function<void()> done;
  };
  void Worker();

  int event_fd_ = -1;
  std::mutex mu_;
  std::condition_variable ready_;
  std::deque<Job> queued_;
  std::deque<std::function<void()>> completed_;
  bool stopping_ = false;
  std::vector<std::thread> threads_;
};

}  // namespace orvex::sim
