#include "trader/storage/trade_log.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <exception>
#include <mutex>
#include <stdexcept>

#include "platform/clock.h"
#include "platform/console.h"
#include "platform/text.h"
#include "trader/storage/file_io.h"
#include "trader/storage/message_box.h"

namespace orvex::storage {

namespace {

// Made at its first use (a thread-safe local static: std::mutex is not constant-initialised
// everywhere, winpthreads' is not), so it exists before any code of the library locks it.
std::mutex& LogMutex() {
  static std::mutex mutex;
  return mutex;
}

constexpr std::string_view kBom = "\xEF\xBB\xBF";

std::string Timestamp() {
  const platform::LocalTime t = platform::NowLocal();
  char buf[40];
  int n = std::snprintf(buf, sizeof buf, "%04d-%02d-%02d %02d:%02d:%02d.%03d", t.year, t.month, t.day, t.hour,
                        t.minute, t.second, t.millisecond);
  return std::string(buf, static_cast<std::size_t>(n));
}

}  // namespace

TradeLog& TradeLog::Instance() {
  std::lock_guard<std::mutex> lock(LogMutex());
  static TradeLog log;
  return log;
}

void TradeLog::SetSwitches(bool enable, bool echo) {
  std::lock_guard<std::mutex> lock(LogMutex());
  enable_ = enable;
  echo_ = echo;
}

void TradeLog::SetFilePathForTesting(std::string path) {
  std::lock_guard<std::mutex> lock(LogMutex());
  path_ = std::move(path);
}

void TradeLog::Write(std::string_view tagGbk, std::string_view messageGbk) {
  std::string failure;  // shown once the lock is released, so a handler may log in turn
  {
    std::lock_guard<std::mutex> lock(LogMutex());
    if (!enable_) return;
    try {
      std::string line = "[" + Timestamp() + "] |";
      line += tagGbk;
      line += " | ";
      line += messageGbk;
      line += "\r\n";
      std::string utf8 = platform::GbkToUtf8(line);

      io::Fd fd;
      if (io::UsablePath(path_)) fd = platform::Open(path_, platform::OpenMode::kAppend);
      if (!fd) {
        failure = "日志文件打开失败：" + path_;
      } else {
        std::int64_t size = io::FileSize(fd);
        if (size < 0) throw std::runtime_error(std::strerror(errno));
        // BOM and first line go out in one write so no reader sees a BOM-only file.
        std::string data = size == 0 ? std::string(kBom) + utf8 : std::move(utf8);
        if (!io::WriteAll(fd, data.data(), data.size())) throw std::runtime_error(std::strerror(errno));
        if (!fd.Close()) throw std::runtime_error(std::strerror(errno));
        if (echo_) {
          std::string_view shown(data);
          if (size == 0) shown.remove_prefix(kBom.size());
          platform::ConsoleWrite(platform::Stream::kOut, platform::Encoding::kUtf8, shown, {}, false);
        }
      }
    } catch (const std::exception& e) {
      try {
        failure = std::string("日志写入失败：") + e.what();
      } catch (...) {
        failure.clear();
      }
    } catch (...) {
      try {
        failure = "日志写入失败：";
      } catch (...) {
        failure.clear();
      }
    }
  }
  if (!failure.empty()) ShowMessageBox(failure, "错误");
}

// Folds type and detail into one message under a fixed tag, so the switches and failure handling
// of Write apply. The literals pass through the same conversion as the arguments and must
// therefore be GBK too.
void TradeLog::WriteError(std::string_view typeGbk, std::string_view detailGbk) {
  try {
    std::string message = "错误类型：";
    message += typeGbk;
    message += " | 错误详情：";
    message += detailGbk;
    Write("通用错误", message);
  } catch (...) {
    ShowMessageBox("日志写入失败：", "错误");
  }
}

}  // namespace orvex::storage
