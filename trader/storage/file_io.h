// File helpers shared by the storage writers and readers, on the platform layer's files.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "platform/files.h"

namespace orvex::storage::io {

// Everything the library creates holds an investor's orders, trades or statements: the
// platform layer makes it readable by its owner only.
using Fd = platform::File;
using platform::CreateDirectories;
using platform::FileSize;
using platform::PathExists;
using platform::ReadAt;
using platform::WriteAll;
using platform::WriteAt;

// Rejects paths the OS would read differently from what the caller meant.
bool UsablePath(std::string_view path);

inline Fd OpenRead(const std::string& path) { return platform::Open(path, platform::OpenMode::kRead); }
inline Fd OpenReadWrite(const std::string& path) { return platform::Open(path, platform::OpenMode::kReadWrite); }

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

// Takes the library's console lines instead of the console: `stream` is 1 (standard output)
// or 2 (standard error), `line` the whole GBK line without its line feed.
using ConsoleHandler = void (*)(std::int32_t stream, const char* line);

// Installs the host's handler (null gives the lines back to the console). Safe from any thread.
void SetConsoleHandler(ConsoleHandler handler);

// One GBK line with a trailing newline, written in one piece, in the console's encoding; or, when
// the host installed a handler, the line to it.
void PrintOut(std::string_view line) noexcept;
void PrintErr(std::string_view line) noexcept;
void PrintErr(std::string_view head, std::string_view tail) noexcept;

}  // namespace orvex::storage::io
