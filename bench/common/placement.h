// Where a benchmark's threads run. On a shared 2-vCPU machine the scheduler sometimes keeps two
// talking threads on one CPU (a round trip of a few microseconds) and sometimes not (tens): a
// latency measured unpinned is a mix of the two. Pinned, each placement is measured on its own.
#pragma once

#include <sched.h>

#include <vector>

namespace orvex::bench {

enum class Placement { kUnpinned = 0, kCrossCpu = 1, kOneCpu = 2 };

inline const char* PlacementName(Placement p) {
  switch (p) {
    case Placement::kCrossCpu: return "cross-CPU";
    case Placement::kOneCpu: return "one CPU";
    default: return "unpinned";
  }
}

// The CPUs this process may run on.
inline std::vector<int> AllowedCpus() {
  cpu_set_t set;
  CPU_ZERO(&set);
  std::vector<int> cpus;
  if (sched_getaffinity(0, sizeof(set), &set) != 0) return cpus;
  for (int c = 0; c < CPU_SETSIZE; ++c)
    if (CPU_ISSET(c, &set)) cpus.push_back(c);
  return cpus;
}

// The CPUs of the two sides of a placement: -1 for unpinned; false when it cannot be had.
inline bool CpusFor(Placement p, int* near, int* far) {
  *near = *far = -1;
  if (p == Placement::kUnpinned) return true;
  const std::vector<int> cpus = AllowedCpus();
  if (cpus.empty() || (p == Placement::kCrossCpu && cpus.size() < 2)) return false;
  *near = cpus[0];
  *far = p == Placement::kCrossCpu ? cpus[1] : cpus[0];
  return true;
}

inline bool PinCallingThread(int cpu) {
  if (cpu < 0) return true;
  cpu_set_t set;
  CPU_ZERO(&set);
  CPU_SET(cpu, &set);
  return sched_setaffinity(0, sizeof(set), &set) == 0;
}

// Pins the calling thread (and the threads it starts meanwhile, which inherit it) to one CPU;
// the thread's former CPUs are restored when it goes.
class PinnedThread {
 public:
  explicit PinnedThread(int cpu) {
    CPU_ZERO(&saved_);
    if (cpu < 0) return;
    saved_ok_ = sched_getaffinity(0, sizeof(saved_), &saved_) == 0;
    ok_ = saved_ok_ && PinCallingThread(cpu);
    saved_ok_ = ok_;
  }
  ~PinnedThread() {
    if (saved_ok_) sched_setaffinity(0, sizeof(saved_), &saved_);
  }
  PinnedThread(const PinnedThread&) = delete;
  PinnedThread& operator=(const PinnedThread&) = delete;

  // False when a pin was asked for and refused.
  bool ok() const { return ok_; }

 private:
  cpu_set_t saved_;
  bool saved_ok_ = false;
  bool ok_ = true;
};

}  // namespace orvex::bench
