// Stamps of one order's way from ReqOrderInsert to its first OnRtnOrder, for the breakdown of the
// engine benchmark. Off unless the environment variable ORVEX_STAGE_TRACE names a trace file the
// benchmark made: then the SDK stand-in and the front each write the monotonic time of their
// stages into the file's row of the order (its OrderRef as a number, modulo kRows). Off, a stamp
// costs the test of a pointer.
#pragma once

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <string>

#include "ThostFtdcUserApiDataType.h"
#include "platform/files.h"

namespace orvex::trace {

enum Stage : std::uint8_t {
  kRequested,        // ReqOrderInsert called (the benchmark)
  kRequestSent,      // the SDK's send of the request returned
  kFrontRead,        // the front's read of the request returned
  kValidated,        // the engine accepted the order
  kMatched,          // the engine is done with it: matched, rested or cancelled
  kJournaled,        // the batch's returns are in the flow journal
  kReturnSent,       // the front's send of the returns returned
  kReturnRead,       // the SDK's read of the first return returned
  kCallbackWoken,    // the SDK's callback thread took it from its queue
  kCallbackEntered,  // OnRtnOrder was called (the benchmark)
  kStageCount
};

// Names of the stages, for reports.
extern const char* const kStageNames[kStageCount];

constexpr std::size_t kRows = 1u << 16;
constexpr std::size_t kFileSize = kRows * kStageCount * sizeof(std::uint64_t);
constexpr const char* kEnvironment = "ORVEX_STAGE_TRACE";

// Nanoseconds of the steady clock, which is the same for every process of the machine.
std::uint64_t Now();

// The key of an order: its OrderRef read as a number (the field need not be terminated).
std::uint32_t KeyOf(const char* order_ref);

class StageTrace {
 public:
  StageTrace() = default;
  StageTrace(const StageTrace&) = delete;
  StageTrace& operator=(const StageTrace&) = delete;

  // Maps the file ORVEX_STAGE_TRACE names, when it is a trace file; off otherwise.
  void AttachFromEnvironment();
  // Makes `path` a zeroed trace file and maps it. False (and off) when it cannot.
  bool Create(const std::string& path);

  bool on() const { return rows_ != nullptr; }
  // The first stamp of a stage in a row stays: later returns of the same order leave it.
  void Stamp(Stage s, std::uint32_t key, std::uint64_t ns);
  void Stamp(Stage s, std::uint32_t key) {
    if (on()) Stamp(s, key, Now());
  }
  // Stamps the row of the order stamped last, for stages of a whole batch.
  void StampLatest(Stage s) {
    if (on()) Stamp(s, latest_.load(std::memory_order_relaxed), Now());
  }
  std::uint64_t At(Stage s, std::uint32_t key) const;
  void ClearRow(std::uint32_t key);

 private:
  std::uint64_t* Cell(Stage s, std::uint32_t key) const { return rows_ + (key % kRows) * kStageCount + s; }

  orvex::platform::SharedMapping mapping_;
  std::uint64_t* rows_ = nullptr;
  std::atomic<std::uint32_t> latest_{0};
};

// The front's trace: one front per process, attached once at its start.
StageTrace& FrontTrace();

}  // namespace orvex::trace
