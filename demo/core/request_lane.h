// The client's one serial path to the library's requests.
//
// The SDK lets one query be in flight (-2 while another waits for its answer) and limits the
// request rate (-3); the library also sleeps 200 ms before eleven of its queries. Every
// request of the client therefore runs here, one at a time, on the lane's own thread: a
// request refused with -2 or -3 is sent again after a short, growing pause, and no window,
// callback or polling thread ever waits for the library.
//
// A job is a list of steps run in order; a step's pause follows it (the pauses between
// requests that the trading screens prescribe). Jobs run in the order posted, except that
// urgent jobs (orders, cancels, and the market queries a trader's figures wait for) go before
// waiting ordinary ones.
#pragma once

#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <deque>
#include <functional>
#include <future>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace orvex::client {

struct LaneStep {
  std::string name;                // for the failure report
  std::function<std::int32_t()> call;
  int pauseAfterMs = 0;
  // Told the final result of a step that was not sent, in place of the lane's report (on the
  // lane thread); busy results the lane still retries never reach it.
  std::function<void(std::int32_t)> failed = {};
};

struct LaneSettings {
  int firstRetryMs = 20;   // first pause after -2/-3, doubled up to maxRetryMs
  int maxRetryMs = 200;
  int giveUpMs = 10000;    // total retry time before the step is reported as not sent
};

class RequestLane {
 public:
  static constexpr std::int32_t kCancelled = -100;
  // Called on the lane thread for a step that was refused (any result but 0 after retries).
  using FailureReport = std::function<void(const std::string& name, std::int32_t result)>;

  explicit RequestLane(FailureReport report, LaneSettings settings = {});
  ~RequestLane();
  RequestLane(const RequestLane&) = delete;
  RequestLane& operator=(const RequestLane&) = delete;

  void Post(std::vector<LaneStep> steps, bool urgent = false, int delayMs = 0);
  void Post(LaneStep step, bool urgent = false, int delayMs = 0) {
    Post(std::vector<LaneStep>{std::move(step)}, urgent, delayMs);
  }
  // Runs one step and tells its final result (kCancelled when the lane stopped first).
  std::future<std::int32_t> Run(LaneStep step, bool urgent = false);
  // Drops waiting jobs, waits for the running step, joins the thread. Idempotent.
  void Stop();
  // Drops the jobs not yet started and ends the running one after its current step (futures
  // get kCancelled): what was asked of a session that is ending. The lane goes on.
  void DropWaiting();
  bool Idle() const;

 private:
  struct Job {
    std::vector<LaneStep> steps;
    std::chrono::steady_clock::time_point due;
    std::shared_ptr<std::promise<std::int32_t>> done;
  };
  void Loop();
  bool TakeDue(Job* job, std::unique_lock<std::mutex>& lock);
  std::int32_t Send(const LaneStep& step, std::uint64_t generation);
  // Sleeps unless the lane stops or drops its jobs first; false then.
  bool Pause(int ms, std::uint64_t generation);
  bool Dropped(std::uint64_t generation) const;
  void Enqueue(Job job, bool urgent);

  FailureReport report_;
  LaneSettings settings_;
  mutable std::mutex mutex_;
  std::condition_variable changed_;
  std::deque<Job> jobs_;
  std::size_t urgentCount_ = 0;  // urgent jobs sit at the front of jobs_
  bool stopping_ = false;
  bool busy_ = false;
  std::uint64_t generation_ = 0;  // counts DropWaiting calls
  std::thread thread_;
};

}  // namespace orvex::client
