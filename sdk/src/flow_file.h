// Positions in the private and public flows, kept in the flow folder so that a RESUME
// subscription continues after the last push this folder's owner received.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <utility>

#include "platform/files.h"

namespace orvex::sdk {

struct FlowPositions {
  std::string public_day;
  std::uint32_t public_seq = 0;
  std::string private_broker;
  std::string private_investor;
  std::string private_day;
  std::uint32_t private_seq = 0;
};

// File name inside the flow folder.
inline constexpr const char* kFlowFileName = "orvex_flow.pos";

// Missing or unreadable file: all positions empty.
FlowPositions LoadFlowPositions(const std::string& folder);
// Overwritten in place as one record of fixed size, smaller than a disk sector: a crash leaves
// the old or the new positions, and no update allocates or frees blocks (a rename per push freed
// them, and on discarding file systems waited for the disk each time).
inline constexpr std::size_t kFlowRecordSize = 256;

// Writes the positions of one flow folder; the file stays open between writes, as they come
// once per network read.
class FlowPositionsWriter {
 public:
  explicit FlowPositionsWriter(std::string folder) : folder_(std::move(folder)) {}
  FlowPositionsWriter(const FlowPositionsWriter&) = delete;
  FlowPositionsWriter& operator=(const FlowPositionsWriter&) = delete;
  bool Save(const FlowPositions& p);

 private:
  std::string folder_;
  orvex::platform::File file_;
};

}  // namespace orvex::sdk
