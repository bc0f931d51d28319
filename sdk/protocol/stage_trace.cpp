/*
 * Keeps a grid of 64-bit times in a file mapping shared between processes, with one row per order
 * key and one column per stage. A trace starts off and is turned on by Create, which makes the
 * file, or by AttachFromEnvironment, which accepts only an existing one; both end in Map. Stamp
 * then fills cells that are still zero, At reads them, and ClearRow empties a row before its key
 * is used again.
 */
#include "sdk/protocol/stage_trace.h"

#include <fcntl.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

#include <ctime>
#include <cstdlib>

namespace orvex::trace {

// Indexed by Stage, so the order must follow the enum.
const char* const kStageNames[kStageCount] = {
    "ReqOrderInsert called", "request sent",        "request read by the front", "validated",
    "matched",               "returns journaled",   "returns sent",               "first return read by the SDK",
    "callback thread has it", "OnRtnOrder entered",
};

// CLOCK_MONOTONIC is what std::chrono::steady_clock reads here; <chrono> itself does not compile
// with this library's GBK literals.
std::uint64_t Now() {
  timespec t{};
  ::clock_gettime(CLOCK_MONOTONIC, &t);
  return static_cast<std::uint64_t>(t.tv_sec) * 1000000000u + static_cast<std::uint64_t>(t.tv_nsec);
}

std::uint32_t KeyOf(const char* order_ref) {
  std::uint32_t key = 0;
  // The size bound stops the scan in a field without a NUL. Characters other than digits are
  // skipped, so a padded "  12" and "12" both give 12.
  for (std::size_t i = 0; i < sizeof(TThostFtdcOrderRefType) && order_ref[i] != '\0'; ++i)
    if (order_ref[i] >= '0' && order_ref[i] <= '9') key = key * 10 + static_cast<std::uint32_t>(order_ref[i] - '0');
  return key;
}

StageTrace::~StageTrace() {
  if (rows_ != nullptr) ::munmap(rows_, kFileSize);
}

bool StageTrace::Map(int fd) {
  // The mapping outlives the descriptor, so the descriptor is closed on success and failure alike
  // and callers must not close it again.
  void* p = ::mmap(nullptr, kFileSize, PROT_READ | PROT_WRITE, MAP_SHARED, fd, 0);
  ::close(fd);
  if (p == MAP_FAILED) return false;
  rows_ = static_cast<std::uint64_t*>(p);
  return true;
}

void StageTrace::AttachFromEnvironment() {
  const char* path = std::getenv(kEnvironment);
  if (on() || path == nullptr || path[0] == '\0') return;
  const int fd = ::open(path, O_RDWR | O_CLOEXEC | O_NOFOLLOW);
  if (fd < 0) return;
  struct stat st {};
  // The size must match exactly, because touching mapped pages beyond the end of a shorter file
  // raises SIGBUS.
  if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode) || st.st_uid != ::geteuid() ||
      static_cast<std::size_t>(st.st_size) != kFileSize) {
    ::close(fd);
    return;
  }
  Map(fd);
}

bool StageTrace::Create(const std::string& path) {
  if (on()) return false;
  const int fd = ::open(path.c_str(), O_RDWR | O_CREAT | O_TRUNC | O_CLOEXEC | O_NOFOLLOW, 0600);
  if (fd < 0) return false;
  // Extending the emptied file fills it with zeros, which Stamp reads as "not stamped yet".
  if (::ftruncate(fd, static_cast<off_t>(kFileSize)) != 0) {
    ::close(fd);
    return false;
  }
  return Map(fd);
}

void StageTrace::Stamp(Stage s, std::uint32_t key, std::uint64_t ns) {
  if (!on()) return;
  latest_.store(key, std::memory_order_relaxed);
  std::uint64_t expected = 0;
  // Swapping only from zero keeps the first stamp, even between processes. Keys 65536 apart share
  // a row: 1 and 65537 compete for the same cells.
  std::atomic_ref<std::uint64_t>(*Cell(s, key)).compare_exchange_strong(expected, ns, std::memory_order_relaxed);
}

std::uint64_t StageTrace::At(Stage s, std::uint32_t key) const {
  // Zero means either that the trace is off or that the stage has no stamp.
  return on() ? std::atomic_ref<std::uint64_t>(*Cell(s, key)).load(std::memory_order_relaxed) : 0;
}

void StageTrace::ClearRow(std::uint32_t key) {
  if (!on()) return;
  for (int s = 0; s < kStageCount; ++s)
    std::atomic_ref<std::uint64_t>(*Cell(static_cast<Stage>(s), key)).store(0, std::memory_order_relaxed);
}

StageTrace& FrontTrace() {
  static StageTrace trace;
  return trace;
}

}  // namespace orvex::trace
