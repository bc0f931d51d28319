#include "simfront/front/hash_pool.h"

#include <sys/eventfd.h>
#include <sys/resource.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <cmath>
#include <cstdint>
#include <iterator>

#include "simfront/base/clock.h"

namespace orvex::sim {

HashPool::HashPool(unsigned threads) {
  event_fd_ = ::eventfd(0, EFD_NONBLOCK | EFD_CLOEXEC);
  for (unsigned i = 0; i < threads; ++i) threads_.emplace_back([this] { Worker(); });
}

HashPool::~HashPool() {
  {
    std::lock_guard<std::mutex> lock(mu_);
    stopping_ = true;
    queued_.clear();
    turns_.clear();
  }
  ready_.notify_all();
  for (auto& t : threads_) t.join();
  if (event_fd_ >= 0) ::close(event_fd_);
}

void HashPool::Submit(const std::string& key, std::function<void()> work, std::function<void()> done) {
  if (threads_.empty()) {  // no workers: the caller's thread does it all
    work();
    done();
    return;
  }
  {
    std::lock_guard<std::mutex> lock(mu_);
    std::deque<Job>& q = queued_[key];
    if (q.empty()) turns_.push_back(key);
    q.push_back({std::move(work), std::move(done)});
  }
  ready_.notify_one();
}

void HashPool::Worker() {
  // Linux keeps a nice value per thread: the event loop stays ahead of the hashing.
  setpriority(PRIO_PROCESS, static_cast<id_t>(::syscall(SYS_gettid)), 10);
  std::unique_lock<std::mutex> lock(mu_);
  for (;;) {
    ready_.wait(lock, [&] { return stopping_ || !turns_.empty(); });
    if (stopping_) return;
    Job job = TakeNext();
    lock.unlock();
    job.work();
    lock.lock();
    completed_.push_back(std::move(job.done));
    const std::uint64_t one = 1;
    [[maybe_unused]] ssize_t w = ::write(event_fd_, &one, sizeof(one));
  }
}

namespace {
constexpr double kHalfLifeSec = 10;
constexpr std::size_t kKeptUsages = 4096;
}  // namespace

double HashPool::Used(const std::string& key, std::int64_t now_ms) {
  auto it = usage_.find(key);
  if (it == usage_.end()) return 0;
  const double age = static_cast<double>(now_ms - it->second.at_ms) / 1000;
  it->second.jobs *= std::exp2(-age / kHalfLifeSec);
  it->second.at_ms = now_ms;
  return it->second.jobs;
}

HashPool::Job HashPool::TakeNext() {
  const std::int64_t now = NowMs();
  auto next = turns_.begin();
  double least = Used(*next, now);
  for (auto t = std::next(turns_.begin()); t != turns_.end() && least > 0; ++t) {
    const double used = Used(*t, now);
    if (used < least) {
      least = used;
      next = t;
    }
  }
  const std::string key = std::move(*next);
  turns_.erase(next);
  auto it = queued_.find(key);
  Job job = std::move(it->second.front());
  it->second.pop_front();
  // A key with more jobs goes to the back of the turns: among equals, the others are served first.
  if (it->second.empty()) queued_.erase(it);
  else turns_.push_back(key);
  if (usage_.size() > kKeptUsages) {
    for (auto u = usage_.begin(); u != usage_.end();)
      u = Used(u->first, now) < 0.01 && queued_.count(u->first) == 0 ? usage_.erase(u) : std::next(u);
  }
  Usage& u = usage_[key];
  u.jobs = Used(key, now) + 1;
  u.at_ms = now;
  return job;
}

void HashPool::RunCompleted() {
  std::uint64_t count = 0;
  [[maybe_unused]] ssize_t r = ::read(event_fd_, &count, sizeof(count));
  std::deque<std::function<void()>> ready;
  {
    std::lock_guard<std::mutex> lock(mu_);
    ready.swap(completed_);
  }
  for (auto& done : ready) done();
}

}  // namespace orvex::sim
