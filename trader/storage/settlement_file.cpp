/*
 * Keeps one settlement text per trading day, stamped with the time of writing, and hands it back
 * with uniform CR LF line ends. The day becomes part of the file name, so reading and writing both
 * check its form before a path is built. GetSettlementText wraps ReadSettlementFile for callers
 * that need a C string. Exceptions are turned into return values here.
 */
#include "trader/storage/settlement_file.h"

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <exception>
#include <system_error>

#include "trader/storage/file_io.h"
#include "trader/storage/record_file.h"

namespace orvex::storage {

namespace {

// CR LF, a lone CR and a lone LF each become one CR LF: "a\r\nb\nc\r" gives "a\r\nb\r\nc\r\n". The
// LF after a CR is skipped, or it would count as a second line end. Scanning by bytes works
// because neither GBK nor UTF-8 uses these two values inside a multi-byte character.
std::string CrLfLineEnds(std::string_view in) {
  std::string out;
  out.reserve(in.size() + in.size() / 16 + 2);
  for (std::size_t i = 0; i < in.size(); ++i) {
    char c = in[i];
    if (c == '\r') {
      out += "\r\n";
      if (i + 1 < in.size() && in[i + 1] == '\n') ++i;
    } else if (c == '\n') {
      out += "\r\n";
    } else {
      out += c;
    }
  }
  return out;
}


}  // namespace

// Checks the form only, not the calendar: 99999999 passes. Digits alone also keep path separators
// out of the file name.
bool IsTradingDay(std::string_view day) {
  if (day.size() != 8) return false;
  for (char c : day)
    if (c < '0' || c > '9') return false;
  return true;
}

std::string SettlementFilePath(std::string_view dataDir, std::string_view tradingDay) {
  std::string name = "DSS_";
  name += tradingDay;
  name += ".dat";
  return DataFilePath(dataDir, name);
}

bool WriteSettlementFile(std::string_view dataDir, std::string_view tradingDay,
                         std::string_view text) {
  try {
    // Refusing empty text keeps it from replacing a statement already stored for that day.
    if (tradingDay.empty() || text.empty()) {
      io::PrintErr("[结算文件] 交易日或内容为空，写入失败");
      return false;
    }
    if (!IsTradingDay(tradingDay)) {
      io::PrintErr("[结算文件] 交易日无效，写入失败");
      return false;
    }
    if (!io::UsablePath(dataDir)) {
      io::PrintErr("[结算文件] 数据目录无效");
      return false;
    }
    const std::string path = SettlementFilePath(dataDir, tradingDay);

    const std::string dir = platform::ParentDirectory(path);
    bool created = false;
    // A directory that cannot be created is not reported here; opening the file below then fails
    // and says so.
    if (!dir.empty() && io::CreateDirectories(dir, &created) && created)
      io::PrintErr("[结算文件] 创建目录：", dir);

    // This line is part of the stored content, so readers get it back ahead of the text.
    std::string content = "[" + UpdateTimeNow() + "] \n";
    content += text;
    content += '\n';

    // Built aside and renamed into place: a reader never sees a half-written statement and a
    // failed write leaves the earlier one of that day intact.
    io::ReplacementFile out(path);
    if (!out.Open()) {
      io::PrintErr("[结算文件] 打开失败：", path);
      return false;
    }
    if (!out.Write(content.data(), content.size()) || !out.Commit()) {
      io::PrintErr("[结算文件] 写入异常：", std::strerror(errno));
      return false;
    }
    return true;
  } catch (const std::exception& e) {
    io::PrintErr("[结算文件] 写入异常：", e.what());
    return false;
  } catch (...) {
    io::PrintErr("[结算文件] 写入未知异常");
    return false;
  }
}

std::string ReadSettlementFile(std::string_view dataDir, std::string_view tradingDay) {
  try {
    if (!IsTradingDay(tradingDay)) {
      io::PrintErr("[结算文件] 交易日无效，读取失败");
      return {};
    }
    if (!io::UsablePath(dataDir)) {
      io::PrintErr("[结算文件] 数据目录无效");
      return {};
    }
    const std::string path = SettlementFilePath(dataDir, tradingDay);
    // A missing file gives empty text, whereas one that exists but cannot be opened or read gives
    // a message as the text.
    if (!io::PathExists(path)) {
      io::PrintErr("[结算文件] 文件不存在：", path);
      return {};
    }
    io::Fd fd = io::OpenRead(path);
    if (!fd) {
      io::PrintErr("[结算文件] 读取失败：", path);
      // Being non-empty, this message passes through GetSettlementText as content, with true as
      // the result.
      return "[结算文件] 读取失败!";
    }
    std::string raw;
    // The handler below turns this into the printed reason and the message text.
    if (!platform::ReadAll(fd, raw)) throw std::system_error(errno, std::generic_category());
    return CrLfLineEnds(raw);
  } catch (const std::exception& e) {
    io::PrintErr("[结算文件] 读取异常：", e.what());
    // Building the message may itself run out of memory, and an exception thrown inside a handler
    // is not caught by its neighbours.
    try {
      return "[结算文件] 读取异常!";
    } catch (...) {
      return {};
    }
  } catch (...) {
    return {};
  }
}

bool GetSettlementText(std::string_view dataDir, const char* tradingDay, char** out) {
  // Once out is known to be valid it is cleared before any other check, so it is null after every
  // failure.
  if (out == nullptr) return false;
  *out = nullptr;
  if (tradingDay == nullptr || tradingDay[0] == '\0') return false;
  try {
    std::string text = ReadSettlementFile(dataDir, tradingDay);
    if (text.empty()) return false;
    // The block comes from malloc, so it has to be released with free. The extra byte takes the
    // terminating NUL that c_str() supplies. No length is returned, so a caller sees the text only
    // up to its first NUL.
    char* copy = static_cast<char*>(std::malloc(text.size() + 1));
    if (copy == nullptr) {
      io::PrintErr("[File_GetSettlementText] 内存分配失败，长度：", std::to_string(text.size()));
      return false;
    }
    std::memcpy(copy, text.c_str(), text.size() + 1);
    *out = copy;
    return true;
  } catch (const std::exception& e) {
    io::PrintErr("[File_GetSettlementText] 异常：", e.what());
    return false;
  } catch (...) {
    io::PrintErr("[File_GetSettlementText] 未知异常");
    return false;
  }
}

}  // namespace orvex::storage
