#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace orvex::sim {

// Pushes of the public flow (investor and broker empty) and of investors' private flows
// (investor empty: every investor of the broker).
enum class Topic : int { kPublic = 0, kPrivate = 1 };
struct FlowRow {
  std::int64_t seq = 0;
  Topic topic = Topic::kPublic;
  std::string broker;
  std::string investor;
  std::string trading_day;
  int type = 0;  // wire push type
  std::string body;
};

// A row as it is appended: its fields where the caller has them.
struct FlowRowView {
  Topic topic;
  const std::string& broker;
  const std::string& investor;
  const std::string& trading_day;
  int type;
  std::string_view body;
};

}  // namespace orvex::sim
