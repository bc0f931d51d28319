// Files and folders. Paths are the library's narrow texts: bytes on POSIX, GBK on Windows, where
// they are opened by their UTF-16 form (so a data directory in Chinese works whatever the
// system's code page). Everything created is its owner's only: mode 0600/0700 on POSIX, a
// protected access list for the user, SYSTEM and Administrators on Windows.
// On failure errno tells why: ENOENT, EEXIST, EACCES, ENOSPC, or EIO for the rest.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

namespace orvex::platform {

// '/' on POSIX; '\' on Windows, where '/' separates as well.
char PathSeparator();
bool IsPathSeparator(char c);

// Owns an open file (a descriptor or a HANDLE).
class File {
 public:
  File() = default;
  explicit File(std::intptr_t native) : native_(native) {}
  File(File&& other) noexcept : native_(other.Release()) {}
  File& operator=(File&& other) noexcept;
  File(const File&) = delete;
  File& operator=(const File&) = delete;
  ~File() { Close(); }

  explicit operator bool() const { return native_ != kNone; }
  std::intptr_t native() const { return native_; }
  std::intptr_t Release();
  // False when the system reported an error on closing (the data may not have been written).
  bool Close();

 private:
  static constexpr std::intptr_t kNone = -1;  // -1 and INVALID_HANDLE_VALUE alike
  std::intptr_t native_ = kNone;
};

enum class OpenMode {
  kRead,       // an existing file, read only
  kReadWrite,  // an existing file
  kWrite,      // write, created when missing, never truncated
  kAppend,     // every write goes to the end; created when missing
  kCreateNew,  // write; fails with EEXIST when anything is at the path
};

// Other openers may read, write, rename and remove the file meanwhile, as on POSIX.
File Open(const std::string& path, OpenMode mode);

// One read or write at `offset` (a write at -1 goes to the current position, the end in
// kAppend): the bytes moved, 0 at end of file, -1 on an error. Interrupted calls are retried.
std::int64_t ReadSome(const File& f, void* buf, std::size_t n, std::int64_t offset);
std::int64_t WriteSome(const File& f, const void* buf, std::size_t n, std::int64_t offset);

// Reads up to n bytes at offset; stops early only at end of file or on an error.
std::size_t ReadAt(const File& f, void* buf, std::size_t n, std::int64_t offset);
bool WriteAt(const File& f, const void* buf, std::size_t n, std::int64_t offset);
// At the current position (the end in kAppend).
bool WriteAll(const File& f, const void* buf, std::size_t n);
// Appends the whole file, from its start, to `out`; false on a read error.
bool ReadAll(const File& f, std::string& out);

std::int64_t FileSize(const File& f);  // -1 on failure
bool Truncate(const File& f, std::int64_t size);
// Down to the disk.
bool Sync(const File& f);
// Where the file's first hole starts, or `size` where the system cannot tell.
std::int64_t DataBeforeFirstHole(const File& f, std::int64_t size);

// An exclusive lock that only other lockers wait for: readers and writers that do not lock are
// not held up (Windows locks a byte far past any data, as its locks bar reads and writes).
bool LockExclusive(const File& f);
void Unlock(const File& f);

// Tells a file from one that replaced it at the same path.
struct FileIdentity {
  std::uint64_t volume = 0;
  std::uint64_t index = 0;
  bool operator==(const FileIdentity&) const = default;
};
bool Identify(const File& f, FileIdentity* out);

bool PathExists(const std::string& path);  // anything, a dangling link included
bool IsDirectory(const std::string& path);
// One level, owner-only; EEXIST when something is already there.
bool MakeDirectory(const std::string& path);
// A folder this process may create files in.
bool DirectoryWritable(const std::string& path);
// `dir` and every missing parent; true when it is a folder afterwards. `created` tells whether
// anything was made.
bool CreateDirectories(const std::string& dir, bool* created = nullptr);

bool RemoveFile(const std::string& path);
// Renames `from` over `to`, replacing it in one step.
bool RenameOver(const std::string& from, const std::string& to);
// Whether RenameOver replaces a file that is open: on POSIX it does, and the opener keeps the
// old content; on Windows the name stays taken while anyone holds the file open, and RenameOver
// fails (EACCES) after trying for about 100 ms. Either way no reader ever sees a mix.
bool ReplacesOpenFiles();
// A second name for `existing`; EEXIST when `link` is taken (the file there stays).
bool LinkFile(const std::string& existing, const std::string& link);
// Makes a rename or link in the folder of `path` durable, where the system needs that (best effort).
void SyncDirectoryOf(const std::string& path);

// The folder part of `path` ("." when there is none).
std::string ParentDirectory(const std::string& path);
// `dir`, one separator unless it ends with one, then `name`.
std::string JoinPath(std::string_view dir, std::string_view name);

int ProcessId();

// A file shared between processes as memory, for traces: `size` bytes of a regular file of this
// user, created (zeroed) or attached. Null when that is not possible.
class SharedMapping {
 public:
  SharedMapping() = default;
  ~SharedMapping();
  SharedMapping(const SharedMapping&) = delete;
  SharedMapping& operator=(const SharedMapping&) = delete;

  bool Create(const std::string& path, std::size_t size);
  bool Attach(const std::string& path, std::size_t size);
  void* data() const { return data_; }

 private:
  void* data_ = nullptr;
  std::size_t size_ = 0;
  std::intptr_t mapping_ = -1;  // the mapped file's descriptor, or the Windows mapping object
};

}  // namespace orvex::platform
