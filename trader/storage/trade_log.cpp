/*
 * Appends time-stamped lines to a log file, converting them from GBK to UTF-8, and can echo them
 * to stdout. One mutex guards the switches, the path, the converter and the whole of each write,
 * so lines from several threads stay intact. The file is opened and closed for every line, which
 * lets a changed path or a repaired directory take effect at once. Failures are gathered as text
 * under the lock and shown as a message box after it is released.
 */
#include "trader/storage/trade_log.h"

#include <fcntl.h>
#include <iconv.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <ctime>
#include <exception>
#include <mutex>
#include <stdexcept>

#include "trader/storage/file_io.h"
#include "trader/storage/message_box.h"

namespace orvex::storage {

namespace {

// Constant-initialised, so it exists before any code of the library runs.
constinit std::mutex g_logMutex;

constexpr std::string_view kBom = "\xEF\xBB\xBF";

// Local time with milliseconds cut off, not rounded, so the fraction stays within 000 to 999.
std::string Timestamp() {
  timespec ts{};
  clock_gettime(CLOCK_REALTIME, &ts);
  std::tm tm{};
  localtime_r(&ts.tv_sec, &tm);
  char buf[40];
  int n = std::snprintf(buf, sizeof buf, "%04d-%02d-%02d %02d:%02d:%02d.%03d", tm.tm_year + 1900,
                        tm.tm_mon + 1, tm.tm_mday, tm.tm_hour, tm.tm_min, tm.tm_sec,
                        static_cast<int>(ts.tv_nsec / 1000000));
  return std::string(buf, static_cast<std::size_t>(n));
}

// Bytes that are not valid GBK become U+FFFD rather than losing the whole line.
std::string GbkToUtf8(iconv_t cd, std::string_view in) {
  std::string src(in);
  // A two-byte GBK character gives at most three UTF-8 bytes and a replaced byte gives three, so
  // ten input bytes get 34 bytes of room. The growth branches below cover anything beyond that.
  std::string out(src.size() * 3 + 4, '\0');
  char* inPtr = src.data();
  std::size_t inLeft = src.size();
  char* outPtr = out.data();
  std::size_t outLeft = out.size();
  // The descriptor is reused between lines, so state left by an earlier one is reset first.
  iconv(cd, nullptr, nullptr, nullptr, nullptr);
  while (inLeft > 0) {
    // iconv advances the pointers and counts as it goes, so after an error they stand at the
    // offending input and the loop can resume there.
    if (iconv(cd, &inPtr, &inLeft, &outPtr, &outLeft) != static_cast<std::size_t>(-1)) break;
    if (errno == E2BIG) {
      // Resizing may move the buffer, so the write position is kept as an offset and the pointer
      // rebuilt from it.
      std::size_t used = out.size() - outLeft;
      out.resize(out.size() * 2);
      outPtr = out.data() + used;
      outLeft = out.size() - used;
      continue;
    }
    // EILSEQ is an invalid sequence and EINVAL one cut off at the end of the input; both are
    // replaced. Other errors go to the caller.
    if (errno != EILSEQ && errno != EINVAL) throw std::runtime_error(std::strerror(errno));
    if (outLeft < 3) {
      std::size_t used = out.size() - outLeft;
      out.resize(out.size() + 16);
      outPtr = out.data() + used;
      outLeft = out.size() - used;
    }
    std::memcpy(outPtr, "\xEF\xBF\xBD", 3);
    outPtr += 3;
    outLeft -= 3;
    // Skips a single byte, so a valid character right after a bad lead byte is still converted.
    ++inPtr;
    --inLeft;
    iconv(cd, nullptr, nullptr, nullptr, nullptr);
  }
  out.resize(out.size() - outLeft);
  return out;
}

}  // namespace

TradeLog& TradeLog::Instance() {
  // The mutex is not recursive, so this must not be called while it is held.
  std::lock_guard<std::mutex> lock(g_logMutex);
  static TradeLog log;
  return log;
}

TradeLog::~TradeLog() {
  // Null means that no line was ever converted: a failed iconv_open is not stored.
  if (iconv_ != nullptr) iconv_close(static_cast<iconv_t>(iconv_));
}

void TradeLog::SetSwitches(bool enable, bool echo) {
  // Both switches change under one lock, so a line sees them as a pair.
  std::lock_guard<std::mutex> lock(g_logMutex);
  enable_ = enable;
  echo_ = echo;
}

void TradeLog::SetFilePathForTesting(std::string path) {
  std::lock_guard<std::mutex> lock(g_logMutex);
  path_ = std::move(path);
}

void TradeLog::Write(std::string_view tagGbk, std::string_view messageGbk) {
  std::string failure;  // shown once the lock is released, so a handler may log in turn
  {
    std::lock_guard<std::mutex> lock(g_logMutex);
    if (!enable_) return;
    try {
      // Stamped under the lock, so lines are stamped in the order in which they are written.
      std::string line = "[" + Timestamp() + "] |";
      line += tagGbk;
      line += " | ";
      line += messageGbk;
      line += "\r\n";
      if (iconv_ == nullptr) {
        iconv_t cd = iconv_open("UTF-8", "GBK");
        // iconv_open reports failure as -1, not null. Throwing before the assignment lets the next
        // line try again.
        if (cd == reinterpret_cast<iconv_t>(-1)) throw std::runtime_error("iconv GBK->UTF-8");
        iconv_ = cd;
      }
      std::string utf8 = GbkToUtf8(static_cast<iconv_t>(iconv_), line);

      // Stays empty if the path is unusable or the open fails, and both end in the same message.
      io::Fd fd;
      if (io::UsablePath(path_))
        fd = io::Fd(::open(path_.c_str(), O_WRONLY | O_APPEND | O_CREAT | O_CLOEXEC, io::kPrivateFileMode));
      if (!fd) {
        failure = "日志文件打开失败：" + path_;
      } else {
        std::int64_t size = io::FileSize(fd.get());
        if (size < 0) throw std::runtime_error(std::strerror(errno));
        // BOM and first line go out in one write so no reader sees a BOM-only file.
        std::string data = size == 0 ? std::string(kBom) + utf8 : std::move(utf8);
        if (!io::WriteAll(fd.get(), data.data(), data.size()))
          throw std::runtime_error(std::strerror(errno));
        // Some file systems report a write error only on close, so the result is checked.
        // release() gives up ownership first, which prevents a second close by the destructor.
        if (::close(fd.release()) != 0) throw std::runtime_error(std::strerror(errno));
        // Reached after a successful close, so a line that failed to be written is not echoed.
        if (echo_) {
          std::string_view shown(data);
          if (size == 0) shown.remove_prefix(kBom.size());
          std::fwrite(shown.data(), 1, shown.size(), stdout);
          std::fflush(stdout);
        }
      }
    } catch (const std::exception& e) {
      // Building the message may itself run out of memory. It is then cleared, and nothing is
      // shown.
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
