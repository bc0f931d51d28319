// Positions in the private and public flows, kept in the flow folder so that a RESUME
// subscription continues after the last push this folder's owner received.
#pragma once

#include <cstdint>
#include <string>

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
// Written to a temporary file and renamed, so a crash leaves the old or the new positions.
bool SaveFlowPositions(const std::string& folder, const FlowPositions& p);

}  // namespace orvex::sdk
