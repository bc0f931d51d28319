// Slow hashes of passwords and authentication codes run here, never on the event loop: a few
// worker threads take jobs and hand each one's completion back to the loop, which runs it when
// the pool's descriptor turns readable. Jobs queue per key (the client's address) and the keys
// take turns: one address with a long queue gets one job in turn, like every other.
#pragma once

#include <condition_variable>
#include <cstddef>
#include <deque>
#include <functional>
#include <mutex>
#include <string>
#include <thread>
#include <unordered_map>
#include <vector>

namespace orvex::sim {

class HashPool {
 public:
  // `threads` workers, run below the loop's priority so that a flood of hashes cannot starve it.
  explicit HashPool(unsigned threads);
  ~HashPool();  // waits for the jobs being run; drops the others
  HashPool(const HashPool&) = delete;
  HashPool& operator=(const HashPool&) = delete;

  // `work` runs on a worker, then `done` on the thread that calls RunCompleted. Jobs of one
  // `key` run in the order given; the keys with jobs waiting are served in turn.
  void Submit(const std::string& key, std::function<void()> work, std::function<void()> done);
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
  Job TakeNext();  // with mu_ held and a job queued

  int event_fd_ = -1;
  std::mutex mu_;
  std::condition_variable ready_;
  std::unordered_map<std::string, std::deque<Job>> queued_;
  std::deque<std::string> turns_;  // the keys with jobs queued, the next one first
  std::deque<std::function<void()>> completed_;
  bool stopping_ = false;
  std::vector<std::thread> threads_;
};

}  // namespace orvex::sim
