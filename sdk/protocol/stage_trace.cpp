/*
 * Keeps a table of kRows rows by kStageCount 64-bit times in a mapped file, so that processes
 * sharing the file fill in the same order's row. Create makes the table, AttachFromEnvironment
 * joins one, and until either succeeds stamps do nothing and reads give 0. Zero in a cell means
 * not stamped yet.
 */
#include "sdk/protocol/stage_trace.h"

#include <cstdlib>

#include "platform/clock.h"

namespace orvex::trace {

const char* const kStageNames[kStageCount] = {
    "ReqOrderInsert called", "request sent",        "request read by the front", "validated",
    "matched",               "returns journaled",   "returns sent",               "first return read by the SDK",
    "callback thread has it", "OnRtnOrder entered",
};

std::uint64_t Now() { return orvex::platform::MonotonicNanoseconds(); }

std::uint32_t KeyOf(const char* order_ref) {
  std::uint32_t key = 0;
  // The field's width bounds the loop because a full field has no NUL. Characters other than
  // digits are skipped, so "  42" gives 42. Numbers past 32 bits wrap, which leaves the row
  // unchanged because kRows divides 2^32.
  for (std::size_t i = 0; i < sizeof(TThostFtdcOrderRefType) && order_ref[i] != '\0'; ++i)
    if (order_ref[i] >= '0' && order_ref[i] <= '9') key = key * 10 + static_cast<std::uint32_t>(order_ref[i] - '0');
  return key;
}

void StageTrace::AttachFromEnvironment() {
  const char* path = std::getenv(kEnvironment);
  if (on() || path == nullptr || path[0] == '\0') return;
  if (mapping_.Attach(path, kFileSize)) rows_ = static_cast<std::uint64_t*>(mapping_.data());
}

bool StageTrace::Create(const std::string& path) {
  if (on() || !mapping_.Create(path, kFileSize)) return false;
  rows_ = static_cast<std::uint64_t*>(mapping_.data());
  return true;
}

void StageTrace::Stamp(Stage s, std::uint32_t key, std::uint64_t ns) {
  if (!on()) return;
  // Kept in this object, not in the file, so StampLatest follows only orders stamped through the
  // same StageTrace.
  latest_.store(key, std::memory_order_relaxed);
  std::uint64_t expected = 0;
  // The exchange succeeds only on a zero cell, so one stamp wins even when threads or processes
  // race.
  std::atomic_ref<std::uint64_t>(*Cell(s, key)).compare_exchange_strong(expected, ns, std::memory_order_relaxed);
}

std::uint64_t StageTrace::At(Stage s, std::uint32_t key) const {
  return on() ? std::atomic_ref<std::uint64_t>(*Cell(s, key)).load(std::memory_order_relaxed) : 0;
}

// Keys kRows apart share a row, as 1 and 65537 do; without clearing, the second order would show
// the first one's times.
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
