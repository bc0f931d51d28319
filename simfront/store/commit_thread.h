// Runs the store's group commits on a thread of its own. A commit writes the pages of every row
// of its group (about 2 us a row: most of a millisecond for 10 ms of steady traffic); on the
// event loop, each request arriving meanwhile waited for it. Thread: Start, Wait and busy are
// called from the event loop, the job runs on the commit thread, and the loop does not touch
// the connection again until Wait has returned (Store::Use).
#pragma once

#include <condition_variable>
#include <functional>
#include <mutex>
#include <thread>

namespace orvex::sim {

class CommitThread {
 public:
  CommitThread();
  ~CommitThread();  // after the job in progress
  CommitThread(const CommitThread&) = delete;
  CommitThread& operator=(const CommitThread&) = delete;

  // Hands over a job; the one before must have been waited for.
  void Start(std::function<void()> job);
  // Returns once the job started last has run; what it wrote is then visible to the caller.
  void Wait();
  // A job was started and not yet waited for.
  bool busy() const { return busy_; }

 private:
  void Loop();

  std::mutex mutex_;
  std::condition_variable wake_;
  std::condition_variable done_;
  std::function<void()> job_;
  bool running_ = false;  // a job is handed over or running
  bool stop_ = false;
  bool busy_ = false;     // the caller's side: started, not waited for
  std::thread thread_;
};

}  // namespace orvex::sim
