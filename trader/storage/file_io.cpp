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

namespace {

std::atomic<ConsoleHandler> g_consoleHandler{nullptr};

void Print(platform::Stream stream, std::string_view head, std::string_view tail) noexcept {
  if (ConsoleHandler handler = g_consoleHandler.load(std::memory_order_acquire)) {
    try {
      std::string line;
      line.reserve(head.size() + tail.size());
      line.append(head).append(tail);
      handler(stream == platform::Stream::kOut ? 1 : 2, line.c_str());
      return;
    } catch (...) {
      // Out of memory (or a handler that threw): the console still shows the line.
    }
  }
  platform::ConsoleWrite(stream, platform::Encoding::kGbk, head, tail);
}

}  // namespace

void SetConsoleHandler(ConsoleHandler handler) { g_consoleHandler.store(handler, std::memory_order_release); }

void PrintOut(std::string_view line) noexcept { Print(platform::Stream::kOut, line, {}); }
void PrintErr(std::string_view line) noexcept { Print(platform::Stream::kErr, line, {}); }
void PrintErr(std::string_view head, std::string_view tail) noexcept { Print(platform::Stream::kErr, head, tail); }

}  // namespace orvex::storage::io
