// Labels of the notification codes, used in error reports: a record callback's code is labelled
// in its entry of the callback list (trader/spi/record_callbacks.h). 97816 has none.
#pragma once

#include <cstdint>
#include <span>

namespace orvex::trader {

struct CodeLabel {
  std::int32_t code;
  const char* label;  // GBK
};

// Texts that hosts take apart. An error report reads: the code's label (kUnknownLabel for a code
// without one), kErrorIdLead, CTP's ErrorID, kErrorMessageLead, CTP's message. The status note of
// a lost connection carries kDisconnectedTag. GBK, like every text of the library.
inline constexpr const char kUnknownLabel[] = "未知操作";
inline constexpr const char kErrorIdLead[] = "错误：";
inline constexpr const char kErrorMessageLead[] = " 原因：";
inline constexpr const char kDisconnectedTag[] = "CTP连接";
// The messages of 97817: the replay's end as the SDK marked it, or an SDK that cannot mark it.
inline constexpr const char kCaughtUpText[] = "私有流回放完毕";
inline constexpr const char kCaughtUpUnknownText[] = "无法判断回放结束";

// The label table (built once, on first use).
std::span<const CodeLabel> LabelTable();

// The label of `code`, or null when the code has none.
const char* LabelOf(std::int32_t code);

}  // namespace orvex::trader
