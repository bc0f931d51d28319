// Slow hashes of passwords and authentication codes run here, never on the event loop: a few
// worker threads take jobs and hand each one's completion back to the loop, which runs it when
// the pool's descriptor turns readable. Jobs queue per key (the client's address, or connection)
// and the next job is of the waiting key that has had the fewest jobs lately (counted with a
// half-life of ten seconds), the keys taking turns among equals: a key that has not been
// hashing, such as a fresh login's, goes before every key that has, however many of them wait.
#pragma once

#include <condition_variable>
#include <cstdint>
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
  // A key's jobs taken lately, decayed to `now`.
  struct Usage {
    double jobs = 0;
    std::int64_t at_ms = 0;
  };
  double Used(const std::string& key, std::int64_t now_ms);

  int event_fd_ = -1;
  std::mutex mu_;
  std::condition_variable ready_;
  std::unordered_map<std::string, std::deque<Job>> queued_;
  std::deque<std::string> turns_;  // the keys with jobs queued, in their turns among equals
  std::unordered_map<std::string, Usage> usage_;
  std::deque<std::function<void()>> completed_;
  bool stopping_ = false;
  std::vector<std::thread> threads_;
};

}  // namespace orvex::sim
