// The library's diagnostic log: one timestamped UTF-8 line per event, appended to
// "UserTradelog.log" in the current directory.
#pragma once

#include <string>
#include <string_view>

namespace orvex::storage {

// Threads: any; one process-wide mutex orders the lines (CTP's callback thread and host threads
// write side by side).
class TradeLog {
 public:
  static TradeLog& Instance();

  // Appends "[YYYY-MM-DD HH:MM:SS.mmm] |tag | message" CR LF. Tag and message are GBK; the
  // line is stored, and echoed to stdout, as UTF-8. A new file starts with a UTF-8 BOM.
  void Write(std::string_view tagGbk, std::string_view messageGbk);

  // Tag "通用错误", message "错误类型：<type> | 错误详情：<detail>".
  void WriteError(std::string_view typeGbk, std::string_view detailGbk);

  void SetSwitches(bool enable, bool echo);

  // Points the log somewhere else; the default is "UserTradelog.log".
  void SetFilePathForTesting(std::string path);

  TradeLog(const TradeLog&) = delete;
  TradeLog& operator=(const TradeLog&) = delete;

 private:
  TradeLog() = default;
  ~TradeLog() = default;

  std::string path_ = "UserTradelog.log";
  bool enable_ = true;
  bool echo_ = true;
};

}  // namespace orvex::storage
