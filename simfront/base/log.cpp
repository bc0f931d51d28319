#include "simfront/base/log.h"

#include <sys/time.h>

#include <cstdarg>
#include <ctime>

namespace orvex::sim {

Log::~Log() {
  if (file_ != nullptr) std::fclose(file_);
}

bool Log::Open(const std::string& path) {
  file_ = std::fopen(path.c_str(), "ae");
  return file_ != nullptr;
}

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
  std::fprintf(file_, "%s.%03ld %s ", stamp, static_cast<long>(tv.tv_usec / 1000), level);
  std::vfprintf(file_, fmt, ap);
  std::fputc('\n', file_);
  std::fflush(file_);
}

}  // namespace orvex::sim
