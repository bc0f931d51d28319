#include "trader/storage/file_io.h"

#include <atomic>
#include <cerrno>

#include "platform/console.h"

namespace orvex::storage::io {

bool UsablePath(std::string_view path) {
  // An embedded NUL would silently cut the path short at the system call.
  return !path.empty() && path.find('\0') == std::string_view::npos;
}

namespace {
std::atomic<unsigned> g_tempCounter{0};
}  // namespace

ReplacementFile::~ReplacementFile() {
  fd_.Close();
  if (!committed_ && !temp_.empty()) platform::RemoveFile(temp_);
}

bool ReplacementFile::Open() {
  if (!UsablePath(target_)) return false;
  for (int attempt = 0; attempt < 100; ++attempt) {
    std::string candidate = target_ + ".tmp" + std::to_string(platform::ProcessId()) + "_" +
                            std::to_string(g_tempCounter.fetch_add(1));
    Fd fd = platform::Open(candidate, platform::OpenMode::kCreateNew);
    if (fd) {
      fd_ = std::move(fd);
      temp_ = std::move(candidate);
      return true;
    }
    if (errno != EEXIST && errno != EINTR) return false;
  }
  return false;
}

bool ReplacementFile::Write(const void* data, std::size_t n) {
  return fd_ && WriteAll(fd_, data, n);
}

bool ReplacementFile::Commit(bool linkOnly) {
  if (!fd_) return false;
  if (!platform::Sync(fd_)) return false;
  if (!fd_.Close()) return false;
  if (linkOnly) {
    if (!platform::LinkFile(temp_, target_) && errno != EEXIST) return false;
    platform::RemoveFile(temp_);
  } else {
    if (!platform::RenameOver(temp_, target_)) return false;
  }
  committed_ = true;
  platform::SyncDirectoryOf(target_);
  return true;
}

void PrintOut(std::string_view line) noexcept {
  platform::ConsoleWrite(platform::Stream::kOut, platform::Encoding::kGbk, line);
}
void PrintErr(std::string_view line) noexcept {
  platform::ConsoleWrite(platform::Stream::kErr, platform::Encoding::kGbk, line);
}
void PrintErr(std::string_view head, std::string_view tail) noexcept {
  platform::ConsoleWrite(platform::Stream::kErr, platform::Encoding::kGbk, head, tail);
}

}  // namespace orvex::storage::io
