// Labels of the notification codes, used in error reports. 97816 has none.
#pragma once

#include <cstdint>
#include <span>

namespace orvex::trader {

struct CodeLabel {
  std::int32_t code;
  const char* label;  // GBK
};

// The label table (built once, on first use).
std::span<const CodeLabel> LabelTable();

// The label of `code`, or null when the code has none.
const char* LabelOf(std::int32_t code);

}  // namespace orvex::trader
