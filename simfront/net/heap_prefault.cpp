#include "simfront/net/heap_prefault.h"

#include <malloc.h>
#include <sys/mman.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>

namespace orvex::sim {
namespace {

constexpr int kGrowthStep = 8 << 20;
// About 50 us here: well under a first return, and hundreds of turns a second keep ahead of a
// day's growth.
constexpr std::uintptr_t kSlice = 256 << 10;

std::uintptr_t Break() { return reinterpret_cast<std::uintptr_t>(sbrk(0)); }

}  // namespace

HeapPrefault::HeapPrefault() : done_(Break()) { mallopt(M_TOP_PAD, kGrowthStep); }

bool HeapPrefault::Run() {
  const std::uintptr_t end = Break();
  if (end <= done_) {
    done_ = end;  // given back: what grows again is new
    return false;
  }
  if (!on_) return false;
  const std::uintptr_t page = static_cast<std::uintptr_t>(sysconf(_SC_PAGESIZE));
  const std::uintptr_t from = done_ & ~(page - 1);
  const std::uintptr_t to = std::min(end, from + kSlice);
  // Populating neither changes nor moves what is there: pages in use are left as they are.
  if (madvise(reinterpret_cast<void*>(from), to - from, MADV_POPULATE_WRITE) != 0 && errno == EINVAL) {
    on_ = false;
    return false;
  }
  done_ = to;
  return to < end;
}

}  // namespace orvex::sim
