#include "simfront/net/heap_prefault.h"

#include <malloc.h>
#include <sys/mman.h>
#include <unistd.h>

#include <cerrno>

namespace orvex::sim {
namespace {

constexpr int kGrowthStep = 8 << 20;

std::uintptr_t Break() { return reinterpret_cast<std::uintptr_t>(sbrk(0)); }

}  // namespace

HeapPrefault::HeapPrefault() : done_(Break()) { mallopt(M_TOP_PAD, kGrowthStep); }

void HeapPrefault::Run() {
  const std::uintptr_t end = Break();
  if (end <= done_) {
    done_ = end;  // given back: what grows again is new
    return;
  }
  if (!on_) return;
  const std::uintptr_t page = static_cast<std::uintptr_t>(sysconf(_SC_PAGESIZE));
  const std::uintptr_t from = done_ & ~(page - 1);
  // Populating neither changes nor moves what is there: pages in use are left as they are.
  if (madvise(reinterpret_cast<void*>(from), end - from, MADV_POPULATE_WRITE) != 0 && errno == EINVAL) on_ = false;
  done_ = end;
}

}  // namespace orvex::sim
