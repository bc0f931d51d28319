// The front's activity log, a file in the data folder. Callers never pass secrets: passwords,
// authentication codes and their hashes stay out of every line. Control characters in a line
// (a client's text may hold a newline) are written escaped, so that no line can forge another.
#pragma once

#include <cstdio>
#include <mutex>
#include <string>

namespace orvex::sim {

class Log {
 public:
  Log() = default;
  ~Log();
  Log(const Log&) = delete;
  Log& operator=(const Log&) = delete;

  // Never through a symlink, and only a file of this user's alone (see private_files.h).
  bool Open(const std::string& path, std::string* error);
  // printf-style; one line with a local timestamp and the level.
  void Info(const char* fmt, ...) __attribute__((format(printf, 2, 3)));
  void Warn(const char* fmt, ...) __attribute__((format(printf, 2, 3)));

 private:
  void Write(const char* level, const char* fmt, va_list ap);
  std::mutex mu_;
  std::FILE* file_ = nullptr;
};

}  // namespace orvex::sim
