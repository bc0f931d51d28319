#include "simfront/store/commit_thread.h"

#include <pthread.h>
#include <sched.h>
#include <sys/resource.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <utility>

namespace orvex::sim {

namespace {
constexpr int kNice = 19;
}  // namespace

CommitThread::CommitThread() : thread_([this] { Loop(); }) {}

CommitThread::~CommitThread() {
  {
    std::lock_guard lock(mutex_);
    stop_ = true;
  }
  wake_.notify_one();
  thread_.join();
}

void CommitThread::Start(std::function<void()> job) {
  {
    std::lock_guard lock(mutex_);
    job_ = std::move(job);
    running_ = true;
  }
  busy_ = true;
  wake_.notify_one();
}

void CommitThread::Wait() {
  if (!busy_) return;
  std::unique_lock lock(mutex_);
  done_.wait(lock, [this] { return !running_; });
  busy_ = false;
}

// A job handed over before the stop still runs: the rows it commits have been sent.
void CommitThread::Loop() {
  // On a front pinned to one CPU the thread shares it with the event loop. As a batch thread it
  // does not take the CPU from the loop when woken (at the default policy the loop, preempted
  // by the Start that woke it, waited out most of the commit), and at the lowest nice level a
  // request arriving during a commit takes the CPU at once. Not SCHED_IDLE: the loop may have
  // to wait for this job, and an idle-class thread gets no CPU while anything else runs.
  sched_param batch{};
  pthread_setschedparam(pthread_self(), SCHED_BATCH, &batch);
  setpriority(PRIO_PROCESS, static_cast<id_t>(syscall(SYS_gettid)), kNice);
  std::unique_lock lock(mutex_);
  for (;;) {
    wake_.wait(lock, [this] { return running_ || stop_; });
    if (!running_) return;
    std::function<void()> job = std::move(job_);
    lock.unlock();
    job();
    lock.lock();
    running_ = false;
    done_.notify_all();
  }
}

}  // namespace orvex::sim
