// Small POSIX file helpers shared by the storage writers and readers.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <sys/types.h>

namespace orvex::storage::io {

// Everything the library creates holds an investor's orders, trades or statements: readable by
// its owner only.
inline constexpr mode_t kPrivateFileMode = 0600;
inline constexpr mode_t kPrivateDirMode = 0700;

// Owns a file descriptor.
class Fd {
 public:
  Fd() = default;
  explicit Fd(int fd) : fd_(fd) {}
  Fd(Fd&& other) noexcept : fd_(other.release()) {}
  Fd& operator=(Fd&& other) noexcept;
  Fd(const Fd&) = delete;
  Fd& operator=(const Fd&) = delete;
  ~Fd() { reset(); }

  int get() const { return fd_; }
  explicit operator bool() const { return fd_ >= 0; }
  int release();
  void reset();

 private:
  int fd_ = -1;
};

// Rejects paths the OS would read differently from what the caller meant.
bool UsablePath(std::string_view path);

Fd OpenRead(const std::string& path);
Fd OpenReadWrite(const std::string& path);

bool PathExists(const std::string& path);

// Creates `dir` and every missing parent (owner-only); true when it exists as a directory
// afterwards. `created` tells whether anything was made.
bool CreateDirectories(const std::string& dir, bool* created = nullptr);

// Reads up to n bytes at offset; stops early only at end of file or on an error.
std::size_t ReadAt(int fd, void* buf, std::size_t n, std::int64_t offset);
bool WriteAt(int fd, const void* buf, std::size_t n, std::int64_t offset);
bool WriteAll(int fd, const void* buf, std::size_t n);
std::int64_t FileSize(int fd);  // -1 on failure
// Appends everything from the current position to the end; false (errno set) on a read error.
bool ReadToEnd(int fd, std::string& out);

// Builds a file beside `target` and moves it over the target only once it is complete and on
// disk, so readers see either the old content or the new one, never a mix. Dropped unfinished,
// the temporary file is removed.
class ReplacementFile {
 public:
  explicit ReplacementFile(std::string target) : target_(std::move(target)) {}
  ~ReplacementFile();
  ReplacementFile(const ReplacementFile&) = delete;
  ReplacementFile& operator=(const ReplacementFile&) = delete;

  bool Open();
  bool Write(const void* data, std::size_t n);
  // Syncs, closes and renames over the target. `linkOnly` publishes only when nothing exists at
  // the target yet (succeeds, publishing nothing, when something does).
  bool Commit(bool linkOnly = false);

 private:
  std::string target_;
  std::string temp_;
  Fd fd_;
  bool committed_ = false;
};

// One GBK line with a trailing newline, written in one piece.
void PrintOut(std::string_view line) noexcept;
void PrintErr(std::string_view line) noexcept;
void PrintErr(std::string_view head, std::string_view tail) noexcept;

}  // namespace orvex::storage::io
