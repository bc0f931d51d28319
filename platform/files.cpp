// The parts of the file layer written in terms of its primitives.
#include <cerrno>

#include "platform/files.h"

namespace orvex::platform {

File& File::operator=(File&& other) noexcept {
  if (this != &other) {
    Close();
    native_ = other.Release();
  }
  return *this;
}

std::intptr_t File::Release() {
  const std::intptr_t n = native_;
  native_ = kNone;
  return n;
}

std::size_t ReadAt(const File& f, void* buf, std::size_t n, std::int64_t offset) {
  auto* p = static_cast<unsigned char*>(buf);
  std::size_t done = 0;
  while (done < n) {
    const std::int64_t r = ReadSome(f, p + done, n - done, offset + static_cast<std::int64_t>(done));
    if (r <= 0) break;
    done += static_cast<std::size_t>(r);
  }
  return done;
}

namespace {
bool WriteFrom(const File& f, const void* buf, std::size_t n, std::int64_t offset) {
  const auto* p = static_cast<const unsigned char*>(buf);
  std::size_t done = 0;
  while (done < n) {
    const std::int64_t at = offset < 0 ? -1 : offset + static_cast<std::int64_t>(done);
    const std::int64_t r = WriteSome(f, p + done, n - done, at);
    if (r <= 0) {
      if (r == 0) errno = EIO;
      return false;
    }
    done += static_cast<std::size_t>(r);
  }
  return true;
}
}  // namespace

bool WriteAt(const File& f, const void* buf, std::size_t n, std::int64_t offset) {
  return WriteFrom(f, buf, n, offset < 0 ? 0 : offset);
}

bool WriteAll(const File& f, const void* buf, std::size_t n) { return WriteFrom(f, buf, n, -1); }

bool ReadAll(const File& f, std::string& out) {
  const std::int64_t size = FileSize(f);
  // One read for a file that does not grow meanwhile; the loop picks up anything added.
  std::size_t chunk = size > 0 ? static_cast<std::size_t>(size) + 1 : 4096;
  std::int64_t offset = 0;
  for (;;) {
    const std::size_t at = out.size();
    out.resize(at + chunk);
    const std::int64_t r = ReadSome(f, out.data() + at, chunk, offset);
    if (r < 0) {
      out.resize(at);
      return false;
    }
    out.resize(at + static_cast<std::size_t>(r));
    if (r == 0) return true;
    offset += r;
    chunk = 64 * 1024;
  }
}

bool CreateDirectories(const std::string& dir, bool* created) {
  if (created != nullptr) *created = false;
  if (dir.empty() || dir.find('\0') != std::string::npos) return false;
  if (IsDirectory(dir)) return true;
  // The levels below the deepest one that exists, made from the top down; one that appears
  // meanwhile is fine. Roots and drives are never made, only found.
  std::size_t existing = dir.size();
  while (existing > 0 && !IsDirectory(dir.substr(0, existing))) {
    std::size_t at = existing;
    while (at > 0 && !IsPathSeparator(dir[at - 1])) --at;  // the start of the last name
    while (at > 0 && IsPathSeparator(dir[at - 1])) --at;   // and the separators before it
    existing = at;
  }
  for (std::size_t at = existing; at < dir.size();) {
    while (at < dir.size() && IsPathSeparator(dir[at])) ++at;
    while (at < dir.size() && !IsPathSeparator(dir[at])) ++at;
    const std::string level = dir.substr(0, at);
    if (MakeDirectory(level)) {
      if (created != nullptr) *created = true;
    } else if (errno != EEXIST) {
      return false;
    }
  }
  return IsDirectory(dir);
}

std::string ParentDirectory(const std::string& path) {
  std::size_t end = path.size();
  while (end > 0 && !IsPathSeparator(path[end - 1])) --end;  // drop the last name
  if (end == 0) return ".";
  const std::size_t separator = end;
  while (end > 1 && IsPathSeparator(path[end - 2])) --end;   // and the separators before it
  --end;
  if (end == 0) return path.substr(0, separator);            // the root itself
  return path.substr(0, end);
}

std::string JoinPath(std::string_view dir, std::string_view name) {
  std::string path(dir);
  if (!path.empty() && !IsPathSeparator(path.back())) path += PathSeparator();
  path += name;
  return path;
}

}  // namespace orvex::platform
