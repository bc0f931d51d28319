/*
 * Carries out the primitives of the file layer with direct system calls on the descriptor a File
 * holds. A failed call leaves its reason in errno, where callers such as CreateDirectories look
 * for it. Opening, reading, writing and locking start over when a signal interrupts them, so their
 * callers need no EINTR handling. A SharedMapping is filled once, by Create or Attach; when either
 * fails it stays empty and may be tried again.
 */
#include <fcntl.h>
#include <sys/file.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

#include "platform/files.h"

namespace orvex::platform {
namespace {

constexpr mode_t kPrivateFileMode = 0600;
constexpr mode_t kPrivateDirMode = 0700;

int Fd(const File& f) { return static_cast<int>(f.native()); }

}  // namespace

char PathSeparator() { return '/'; }
bool IsPathSeparator(char c) { return c == '/'; }

bool File::Close() {
  if (native_ == kNone) return true;
  // Release empties the object before the descriptor is closed, so a second Close, or the
  // destructor after an explicit one, finds nothing to do. close is not repeated on EINTR: Linux
  // has freed the number by then, and another thread may already have it.
  const int fd = static_cast<int>(Release());
  return ::close(fd) == 0;
}

File Open(const std::string& path, OpenMode mode) {
  int flags = O_CLOEXEC;
  switch (mode) {
    case OpenMode::kRead: flags |= O_RDONLY; break;
    case OpenMode::kReadWrite: flags |= O_RDWR; break;
    case OpenMode::kWrite: flags |= O_WRONLY | O_CREAT; break;
    case OpenMode::kAppend: flags |= O_WRONLY | O_APPEND | O_CREAT; break;
    case OpenMode::kCreateNew: flags |= O_WRONLY | O_CREAT | O_EXCL; break;
  }
  int fd;
  do {
    // The mode counts only when this call creates the file, and the umask can only take bits away
    // from it; an existing file keeps its own.
    fd = ::open(path.c_str(), flags, kPrivateFileMode);
  } while (fd < 0 && errno == EINTR);
  // A failed open gives -1, the value of kNone, so the File tests false and its destructor closes
  // nothing.
  return File(fd);
}

std::int64_t ReadSome(const File& f, void* buf, std::size_t n, std::int64_t offset) {
  for (;;) {
    // pread leaves the file position alone, so reads do not disturb a later write at the current
    // position.
    const ssize_t r = ::pread(Fd(f), buf, n, static_cast<off_t>(offset));
    if (r >= 0 || errno != EINTR) return r;
  }
}

std::int64_t WriteSome(const File& f, const void* buf, std::size_t n, std::int64_t offset) {
  for (;;) {
    const ssize_t r = offset < 0 ? ::write(Fd(f), buf, n) : ::pwrite(Fd(f), buf, n, static_cast<off_t>(offset));
    if (r >= 0 || errno != EINTR) return r;
  }
}

std::int64_t FileSize(const File& f) {
  struct stat st;
  if (::fstat(Fd(f), &st) != 0) return -1;
  return static_cast<std::int64_t>(st.st_size);
}

bool Truncate(const File& f, std::int64_t size) { return ::ftruncate(Fd(f), static_cast<off_t>(size)) == 0; }

bool Sync(const File& f) { return ::fsync(Fd(f)) == 0; }

std::int64_t DataBeforeFirstHole(const File& f, std::int64_t size) {
  // A file without holes reports its end, where POSIX places a virtual hole. The call also moves
  // the file position there, which matters to a later write at -1 unless the file was opened with
  // kAppend.
  const off_t hole = ::lseek(Fd(f), 0, SEEK_HOLE);
  return hole < 0 ? size : static_cast<std::int64_t>(hole);
}

bool LockExclusive(const File& f) {
  int r;
  do {
    // The lock belongs to the open file, not to the process: two Opens of one path exclude each
    // other even within a process, and closing the descriptor gives the lock up.
    r = ::flock(Fd(f), LOCK_EX);
  } while (r != 0 && errno == EINTR);
  return r == 0;
}

void Unlock(const File& f) { ::flock(Fd(f), LOCK_UN); }

bool Identify(const File& f, FileIdentity* out) {
  struct stat st;
  if (::fstat(Fd(f), &st) != 0) return false;
  out->volume = static_cast<std::uint64_t>(st.st_dev);
  out->index = static_cast<std::uint64_t>(st.st_ino);
  return true;
}

bool PathExists(const std::string& path) {
  struct stat st;
  // lstat looks at a link itself, so a dangling one counts as present; IsDirectory uses stat and
  // follows it.
  return ::lstat(path.c_str(), &st) == 0;
}

bool IsDirectory(const std::string& path) {
  struct stat st;
  return ::stat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

bool MakeDirectory(const std::string& path) { return ::mkdir(path.c_str(), kPrivateDirMode) == 0; }

bool DirectoryWritable(const std::string& path) {
  return IsDirectory(path) && ::access(path.c_str(), W_OK | X_OK) == 0;
}

bool RemoveFile(const std::string& path) { return ::unlink(path.c_str()) == 0; }

bool ReplacesOpenFiles() { return true; }

bool RenameOver(const std::string& from, const std::string& to) { return ::rename(from.c_str(), to.c_str()) == 0; }

bool LinkFile(const std::string& existing, const std::string& link) {
  return ::link(existing.c_str(), link.c_str()) == 0;
}

void SyncDirectoryOf(const std::string& path) {
  // A new name lives in the folder's own data, so syncing the file alone could still lose the name
  // in a crash.
  const int dfd = ::open(ParentDirectory(path).c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (dfd < 0) return;
  ::fsync(dfd);
  ::close(dfd);
}

int ProcessId() { return static_cast<int>(::getpid()); }

SharedMapping::~SharedMapping() {
  if (data_ != nullptr) ::munmap(data_, size_);
  if (mapping_ != -1) ::close(static_cast<int>(mapping_));
}

namespace {
// The descriptor stays open with the mapping (closed by the destructor) or is closed at once.
void* Map(int fd, std::size_t size, std::intptr_t* kept) {
  void* p = ::mmap(nullptr, size, PROT_READ | PROT_WRITE, MAP_SHARED, fd, 0);
  if (p == MAP_FAILED) {
    ::close(fd);
    return nullptr;
  }
  *kept = fd;
  return p;
}
}  // namespace

bool SharedMapping::Create(const std::string& path, std::size_t size) {
  if (data_ != nullptr) return false;
  // O_TRUNC drops old contents and ftruncate then grows the file from nothing, which makes every
  // byte read as zero. O_NOFOLLOW refuses a symbolic link as the last name of the path.
  const int fd = ::open(path.c_str(), O_RDWR | O_CREAT | O_TRUNC | O_CLOEXEC | O_NOFOLLOW, kPrivateFileMode);
  if (fd < 0) return false;
  if (::ftruncate(fd, static_cast<off_t>(size)) != 0) {
    ::close(fd);
    return false;
  }
  data_ = Map(fd, size, &mapping_);
  size_ = size;
  return data_ != nullptr;
}

bool SharedMapping::Attach(const std::string& path, std::size_t size) {
  if (data_ != nullptr) return false;
  const int fd = ::open(path.c_str(), O_RDWR | O_CLOEXEC | O_NOFOLLOW);
  if (fd < 0) return false;
  // The size must match exactly, because touching a page mapped wholly past the end of a shorter
  // file raises SIGBUS. fstat asks about the file already opened, so a rename at the path in
  // between changes nothing.
  struct stat st {};
  // Only a trace file of this user: the variable naming it may come from anywhere.
  if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode) || st.st_uid != ::geteuid() ||
      static_cast<std::size_t>(st.st_size) != size) {
    ::close(fd);
    return false;
  }
  data_ = Map(fd, size, &mapping_);
  size_ = size;
  return data_ != nullptr;
}

}  // namespace orvex::platform
