#include "simfront/base/log.h"

#include <sys/time.h>
#include <unistd.h>

#include <cstdarg>
#include <cstdio>
#include <ctime>

#include "simfront/base/private_files.h"

namespace orvex::sim {

Log::~Log() {
  if (file_ != nullptr) std::fclose(file_);
}

bool Log::Open(const std::string& path, std::string* error) {
  const int fd = OpenPrivateAppend(path, error);
  if (fd < 0) return false;
  file_ = ::fdopen(fd, "a");
  if (file_ == nullptr) {
    ::close(fd);
    *error = "cannot write " + path;
  }
  return file_ != nullptr;
}

namespace {

// Bytes below 0x20 and DEL as \xNN. Everything else stays: GBK's second bytes run from 0x40 up
// (a backslash among them), so no character of a name is touched.
std::string Escaped(const std::string& text) {
  std::string out;
  out.reserve(text.size());
  for (const char ch : text) {
    const auto c = static_cast<unsigned char>(ch);
    if (c >= 0x20 && c != 0x7f) {
      out += static_cast<char>(c);
      continue;
    }
    char esc[5];
    std::snprintf(esc, sizeof(esc), "\\x%02x", c);
    out += esc;
  }
  return out;
}

}  // namespace

void Log::Info(const char* fmt, ...) {
  va_list ap;
  va_start(ap, fmt);
  Write("INFO", fmt, ap);
  va_end(ap);
}

void Log::Warn(const char* fmt, ...) {
  va_list ap;
  va_start(ap, fmt);
  Write("WARN", fmt, ap);
  va_end(ap);
}

void Log::Write(const char* level, const char* fmt, va_list ap) {
  std::lock_guard<std::mutex> lock(mu_);
  if (file_ == nullptr) return;
  timeval tv{};
  gettimeofday(&tv, nullptr);
  std::tm tm{};
  localtime_r(&tv.tv_sec, &tm);
  char stamp[32];
  std::strftime(stamp, sizeof(stamp), "%Y-%m-%d %H:%M:%S", &tm);
  va_list again;
  va_copy(again, ap);
  const int n = std::vsnprintf(nullptr, 0, fmt, ap);
  std::string text(n > 0 ? static_cast<std::size_t>(n) : 0, '\0');
  if (n > 0) std::vsnprintf(text.data(), text.size() + 1, fmt, again);
  va_end(again);
  const std::string line = Escaped(text);
  std::fprintf(file_, "%s.%03ld %s %s\n", stamp, static_cast<long>(tv.tv_usec / 1000), level, line.c_str());
  std::fflush(file_);
}

}  // namespace orvex::sim
