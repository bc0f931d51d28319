/*
 * Wraps POSIX file calls for the storage code and reports failure through return values: an empty
 * Fd, false, -1 or a short count. The transfer loops resume after partial transfers and
 * interrupted calls. ReplacementFile builds on them and expects Open, then Write, then Commit;
 * destroying it before a successful Commit discards the temporary file. Temporary names draw on
 * one process-wide atomic counter, so concurrent replacements of the same target do not share a
 * file.
 */
#include "trader/storage/file_io.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <cstdio>

namespace orvex::storage::io {

Fd& Fd::operator=(Fd&& other) noexcept {
  // Without this check, self-assignment would close the descriptor before release could hand it
  // over.
  if (this != &other) {
    reset();
    fd_ = other.release();
  }
  return *this;
}

int Fd::release() {
  int fd = fd_;
  fd_ = -1;
  return fd;
}

void Fd::reset() {
  if (fd_ >= 0) ::close(fd_);
  fd_ = -1;
}

bool UsablePath(std::string_view path) {
  // An embedded NUL would silently cut the path short at the system call.
  return !path.empty() && path.find('\0') == std::string_view::npos;
}

Fd OpenRead(const std::string& path) {
  int fd;
  do {
    fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
  } while (fd < 0 && errno == EINTR);
  return Fd(fd);
}

Fd OpenReadWrite(const std::string& path) {
  int fd;
  do {
    fd = ::open(path.c_str(), O_RDWR | O_CLOEXEC);
  } while (fd < 0 && errno == EINTR);
  return Fd(fd);
}

bool PathExists(const std::string& path) {
  struct stat st;
  // lstat does not follow links, so a dangling symlink counts as existing. Any error, including a
  // denied search permission, reads as absent.
  return ::lstat(path.c_str(), &st) == 0;
}

bool CreateDirectories(const std::string& dir, bool* created) {
  if (created != nullptr) *created = false;
  if (!UsablePath(dir)) return false;
  struct stat st;
  if (::stat(dir.c_str(), &st) == 0) return S_ISDIR(st.st_mode);
  // Each level in turn; one that appears meanwhile is fine.
  for (std::size_t at = dir.find('/', 1);; at = dir.find('/', at + 1)) {
    // For "/a/b" the levels are "/a" and "/a/b": the search starts at index 1 to skip the root
    // slash, and npos makes substr take the whole path.
    const std::string level = dir.substr(0, at);
    if (!level.empty() && ::mkdir(level.c_str(), kPrivateDirMode) == 0) {
      // Stays true even if a deeper level fails afterwards.
      if (created != nullptr) *created = true;
    } else if (!level.empty() && errno != EEXIST) {
      return false;
    }
    if (at == std::string::npos) break;
  }
  // EEXIST is also reported for a plain file, so only this check proves a directory is there.
  return ::stat(dir.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

std::size_t ReadAt(int fd, void* buf, std::size_t n, std::int64_t offset) {
  auto* p = static_cast<unsigned char*>(buf);
  std::size_t done = 0;
  while (done < n) {
    ssize_t r = ::pread(fd, p + done, n - done, static_cast<off_t>(offset + done));
    if (r < 0) {
      if (errno == EINTR) continue;
      break;
    }
    if (r == 0) break;
    done += static_cast<std::size_t>(r);
  }
  // A short count may mean end of file or an error; callers must compare it with n.
  return done;
}

// On failure a leading part of the data may already be written.
bool WriteAt(int fd, const void* buf, std::size_t n, std::int64_t offset) {
  const auto* p = static_cast<const unsigned char*>(buf);
  std::size_t done = 0;
  while (done < n) {
    ssize_t r = ::pwrite(fd, p + done, n - done, static_cast<off_t>(offset + done));
    if (r < 0) {
      if (errno == EINTR) continue;
      return false;
    }
    done += static_cast<std::size_t>(r);
  }
  return true;
}

bool WriteAll(int fd, const void* buf, std::size_t n) {
  const auto* p = static_cast<const unsigned char*>(buf);
  std::size_t done = 0;
  while (done < n) {
    ssize_t r = ::write(fd, p + done, n - done);
    if (r < 0) {
      if (errno == EINTR) continue;
      return false;
    }
    done += static_cast<std::size_t>(r);
  }
  return true;
}

std::int64_t FileSize(int fd) {
  struct stat st;
  if (::fstat(fd, &st) != 0) return -1;
  return static_cast<std::int64_t>(st.st_size);
}

bool ReadToEnd(int fd, std::string& out) {
  // The size is only a first guess at the buffer. A 100-byte file read from its start gets a
  // 101-byte chunk, and a following read returning 0 ends the loop.
  std::int64_t size = FileSize(fd);
  // One read for a file that does not grow meanwhile; the loop picks up anything added.
  std::size_t chunk = size > 0 ? static_cast<std::size_t>(size) + 1 : 4096;
  for (;;) {
    std::size_t at = out.size();
    out.resize(at + chunk);
    ssize_t r = ::read(fd, out.data() + at, chunk);
    if (r < 0) {
      // Cuts off the bytes added for this read, so out keeps only data actually received.
      out.resize(at);
      if (errno == EINTR) continue;
      return false;
    }
    out.resize(at + static_cast<std::size_t>(r));
    if (r == 0) return true;
    chunk = 64 * 1024;
  }
}

namespace {

std::string ParentDir(const std::string& path) {
  auto slash = path.rfind('/');
  if (slash == std::string::npos) return ".";
  if (slash == 0) return "/";
  return path.substr(0, slash);
}

// Syncing a file does not guarantee that its directory entry is on disk, hence the separate fsync
// on the parent.
void SyncDir(const std::string& path) {
  int dfd = ::open(ParentDir(path).c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (dfd < 0) return;
  ::fsync(dfd);  // best effort: the rename itself already happened
  ::close(dfd);
}

std::atomic<unsigned> g_tempCounter{0};

}  // namespace

ReplacementFile::~ReplacementFile() {
  fd_.reset();
  if (!committed_ && !temp_.empty()) ::unlink(temp_.c_str());
}

bool ReplacementFile::Open() {
  if (!UsablePath(target_)) return false;
  for (int attempt = 0; attempt < 100; ++attempt) {
    // Target "a.dat", process 42 and counter 0 give "a.dat.tmp42_0". Staying in the target's
    // directory keeps rename and link within one file system. O_EXCL refuses a leftover of that
    // name, and the next attempt takes a new number.
    std::string candidate = target_ + ".tmp" + std::to_string(::getpid()) + "_" +
                            std::to_string(g_tempCounter.fetch_add(1));
    int fd = ::open(candidate.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, kPrivateFileMode);
    if (fd >= 0) {
      fd_ = Fd(fd);
      temp_ = std::move(candidate);
      return true;
    }
    if (errno != EEXIST && errno != EINTR) return false;
  }
  return false;
}

bool ReplacementFile::Write(const void* data, std::size_t n) {
  return fd_ && WriteAll(fd_.get(), data, n);
}

bool ReplacementFile::Commit(bool linkOnly) {
  if (!fd_) return false;
  // The data must reach the disk before the name is published, or a crash could leave the target
  // pointing at incomplete content.
  if (::fsync(fd_.get()) != 0) return false;
  // release gives up ownership first, so the destructor cannot close the same number again even
  // when close fails.
  if (::close(fd_.release()) != 0) return false;
  if (linkOnly) {
    // Unlike rename, link never overwrites.
    if (::link(temp_.c_str(), target_.c_str()) != 0 && errno != EEXIST) return false;
    ::unlink(temp_.c_str());
  } else {
    if (::rename(temp_.c_str(), target_.c_str()) != 0) return false;
  }
  committed_ = true;
  SyncDir(target_);
  return true;
}

namespace {
// No allocation here: the printers are also used on out-of-memory paths.
void PrintTo(std::FILE* stream, std::string_view a, std::string_view b) noexcept {
  // Holding the stream lock across all the writes keeps lines from different threads apart; the
  // unlocked calls depend on it.
  flockfile(stream);
  fwrite_unlocked(a.data(), 1, a.size(), stream);
  fwrite_unlocked(b.data(), 1, b.size(), stream);
  fputc_unlocked('\n', stream);
  fflush_unlocked(stream);
  funlockfile(stream);
}
}  // namespace

void PrintOut(std::string_view line) noexcept { PrintTo(stdout, line, {}); }
void PrintErr(std::string_view line) noexcept { PrintTo(stderr, line, {}); }
void PrintErr(std::string_view head, std::string_view tail) noexcept {
  PrintTo(stderr, head, tail);
}

}  // namespace orvex::storage::io
