/*
 * Carries out the primitives of the file layer with Win32 calls, turning each path from GBK into
 * UTF-16 on the way in. Most failures return through Failed, so that shared code such as
 * CreateDirectories finds the reason in errno as on POSIX. Whatever is created here asks
 * PrivateSecurity for its access list, which is built on first use and then serves the whole
 * process. Read, write and lock offsets travel in an OVERLAPPED, although the handles are opened
 * for ordinary waiting calls.
 */
#include <windows.h>
#include <sddl.h>

#include <cerrno>
#include <mutex>

#include "platform/files.h"
#include "platform/win32_error.h"
#include "platform/win32_text.h"

namespace orvex::platform {
namespace {

using win32::Failed;

HANDLE Handle(const File& f) { return reinterpret_cast<HANDLE>(f.native()); }

std::wstring Wide(const std::string& path) { return win32::GbkToWide(path); }

// Owner-only, as 0600/0700 on POSIX: a protected list (nothing inherited from the folder) that
// lets in the user, SYSTEM and the Administrators. Folders pass it on to what is made in them.
class PrivateSecurity {
 public:
  // Null when the descriptor could not be built. The creating call then takes null attributes and
  // Windows applies its default security, so creation still works.
  static SECURITY_ATTRIBUTES* ForFile() { return Instance().file_.lpSecurityDescriptor ? &Instance().file_ : nullptr; }
  static SECURITY_ATTRIBUTES* ForFolder() {
    return Instance().folder_.lpSecurityDescriptor ? &Instance().folder_ : nullptr;
  }

 private:
  PrivateSecurity() {
    std::wstring user = UserSid();
    if (user.empty()) return;  // then the folder's own inherited list applies
    // P bars inherited entries, and each A entry grants full access (FA) to one party: the user,
    // SYSTEM (SY) and the Administrators (BA). The folder's list adds OICI, which hands the entry
    // on to files and subfolders made inside.
    Build(L"D:P(A;;FA;;;" + user + L")(A;;FA;;;SY)(A;;FA;;;BA)", &file_);
    Build(L"D:P(A;OICI;FA;;;" + user + L")(A;OICI;FA;;;SY)(A;OICI;FA;;;BA)", &folder_);
  }
  static PrivateSecurity& Instance() {
    static PrivateSecurity security;  // never freed: used until the process ends
    return security;
  }
  static std::wstring UserSid() {
    HANDLE token = nullptr;
    if (!OpenProcessToken(GetCurrentProcess(), TOKEN_QUERY, &token)) return {};
    // TOKEN_USER holds only a pointer to the SID, and the system puts the SID itself behind the
    // structure in the same buffer. The byte array makes room for the longest one, and the union
    // gives it the right alignment.
    union {
      TOKEN_USER user;
      unsigned char bytes[sizeof(TOKEN_USER) + SECURITY_MAX_SID_SIZE];
    } info;
    DWORD size = 0;
    std::wstring sid;
    if (GetTokenInformation(token, TokenUser, &info, sizeof info, &size)) {
      wchar_t* text = nullptr;
      if (ConvertSidToStringSidW(info.user.User.Sid, &text)) {
        // The text belongs to the system's allocator, so it is copied before LocalFree.
        sid = text;
        LocalFree(text);
      }
    }
    CloseHandle(token);
    return sid;
  }
  static void Build(const std::wstring& sddl, SECURITY_ATTRIBUTES* out) {
    PSECURITY_DESCRIPTOR descriptor = nullptr;
    // On failure `out` stays zeroed, and its null descriptor is what ForFile and ForFolder test
    // for.
    if (!ConvertStringSecurityDescriptorToSecurityDescriptorW(sddl.c_str(), SDDL_REVISION_1, &descriptor, nullptr))
      return;
    out->nLength = sizeof *out;
    out->lpSecurityDescriptor = descriptor;
    out->bInheritHandle = FALSE;
  }

  SECURITY_ATTRIBUTES file_{};
  SECURITY_ATTRIBUTES folder_{};
};

OVERLAPPED At(std::int64_t offset) {
  // The offset is handed over in two 32-bit halves: 5,000,000,000 becomes OffsetHigh 1 and Offset
  // 705,032,704.
  OVERLAPPED o{};
  o.Offset = static_cast<DWORD>(static_cast<std::uint64_t>(offset));
  o.OffsetHigh = static_cast<DWORD>(static_cast<std::uint64_t>(offset) >> 32);
  return o;
}

// The system takes a 32-bit count. A plain cast would turn 4 GiB into 0, which a reader takes for
// end of file; capped at 1 GiB the call merely moves less, and the loops in ReadAt and WriteFrom
// ask for the rest.
DWORD Chunk(std::size_t n) { return n > (1u << 30) ? (1u << 30) : static_cast<DWORD>(n); }

// Far past any data: a lock there bars no reader or writer.
constexpr std::int64_t kLockOffset = std::int64_t{1} << 62;

}  // namespace

char PathSeparator() { return '\\'; }
bool IsPathSeparator(char c) { return c == '\\' || c == '/'; }

bool File::Close() {
  if (native_ == kNone) return true;
  // Release comes first, so the destructor cannot close the same handle again after an explicit
  // Close.
  return CloseHandle(reinterpret_cast<HANDLE>(Release())) != 0;
}

File Open(const std::string& path, OpenMode mode) {
  DWORD access = 0;
  DWORD disposition = OPEN_EXISTING;
  switch (mode) {
    case OpenMode::kRead: access = GENERIC_READ; break;
    case OpenMode::kReadWrite: access = GENERIC_READ | GENERIC_WRITE; break;
    case OpenMode::kWrite: access = GENERIC_WRITE; disposition = OPEN_ALWAYS; break;
    // Append access without the right to write data elsewhere makes the system put each write at
    // the end. GENERIC_WRITE would include that right and lose the guarantee. The other two rights
    // let calls wait on the handle and query the file's attributes.
    case OpenMode::kAppend: access = FILE_APPEND_DATA | SYNCHRONIZE | FILE_READ_ATTRIBUTES; disposition = OPEN_ALWAYS; break;
    case OpenMode::kCreateNew: access = GENERIC_WRITE; disposition = CREATE_NEW; break;
  }
  // Sharing for deletion is what lets others rename or remove the file while it is open here;
  // without it their calls fail with a sharing violation.
  const DWORD share = FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE;
  SECURITY_ATTRIBUTES* security = disposition == OPEN_EXISTING ? nullptr : PrivateSecurity::ForFile();
  const std::wstring wide = Wide(path);
  HANDLE h = CreateFileW(wide.c_str(), access, share, security, disposition, FILE_ATTRIBUTE_NORMAL, nullptr);
  if (h == INVALID_HANDLE_VALUE) return Failed(File());
  return File(reinterpret_cast<std::intptr_t>(h));
}

std::int64_t ReadSome(const File& f, void* buf, std::size_t n, std::int64_t offset) {
  OVERLAPPED o = At(offset);
  DWORD got = 0;
  // The handle is not opened for overlapped use, so the call waits and takes just its offset from
  // `o`. Unlike pread, it also moves the file position.
  if (ReadFile(Handle(f), buf, Chunk(n), &got, &o)) return got;
  // With an OVERLAPPED, a read starting at or past the end fails with this error instead of
  // succeeding with 0 bytes. It has to become 0, or ReadAll would report a failure at the end of
  // each file.
  if (GetLastError() == ERROR_HANDLE_EOF) return 0;
  return Failed(std::int64_t{-1});
}

std::int64_t WriteSome(const File& f, const void* buf, std::size_t n, std::int64_t offset) {
  DWORD put = 0;
  OVERLAPPED o = At(offset);
  // Without an OVERLAPPED the write goes to the current position, or to the end for a kAppend
  // handle.
  if (WriteFile(Handle(f), buf, Chunk(n), &put, offset < 0 ? nullptr : &o)) return put;
  return Failed(std::int64_t{-1});
}

std::int64_t FileSize(const File& f) {
  LARGE_INTEGER size;
  if (!GetFileSizeEx(Handle(f), &size)) return Failed(std::int64_t{-1});
  return size.QuadPart;
}

bool Truncate(const File& f, std::int64_t size) {
  // Sets the end directly, without moving the file position as the SetEndOfFile way would need.
  FILE_END_OF_FILE_INFO info{};
  info.EndOfFile.QuadPart = size;
  return SetFileInformationByHandle(Handle(f), FileEndOfFileInfo, &info, sizeof info) || Failed(false);
}

bool Sync(const File& f) { return FlushFileBuffers(Handle(f)) || Failed(false); }

std::int64_t DataBeforeFirstHole(const File&, std::int64_t size) { return size; }  // we make no sparse files

bool LockExclusive(const File& f) {
  OVERLAPPED o = At(kLockOffset);
  // Waits until the lock is free, since LOCKFILE_FAIL_IMMEDIATELY is not given. Locking a byte
  // past the end is allowed and does not grow the file. Unlock must name the same offset and
  // length, or it releases nothing.
  return LockFileEx(Handle(f), LOCKFILE_EXCLUSIVE_LOCK, 0, 1, 0, &o) || Failed(false);
}

void Unlock(const File& f) {
  OVERLAPPED o = At(kLockOffset);
  UnlockFileEx(Handle(f), 0, 1, 0, &o);
}

bool Identify(const File& f, FileIdentity* out) {
  BY_HANDLE_FILE_INFORMATION info;
  if (!GetFileInformationByHandle(Handle(f), &info)) return Failed(false);
  out->volume = info.dwVolumeSerialNumber;
  out->index = (static_cast<std::uint64_t>(info.nFileIndexHigh) << 32) | info.nFileIndexLow;
  return true;
}

bool PathExists(const std::string& path) {
  return GetFileAttributesW(Wide(path).c_str()) != INVALID_FILE_ATTRIBUTES || Failed(false);
}

bool IsDirectory(const std::string& path) {
  const DWORD a = GetFileAttributesW(Wide(path).c_str());
  return a != INVALID_FILE_ATTRIBUTES && (a & FILE_ATTRIBUTE_DIRECTORY) != 0;
}

bool MakeDirectory(const std::string& path) {
  // An existing folder must come out as EEXIST in errno: CreateDirectories goes on after that
  // value and gives up on others.
  return CreateDirectoryW(Wide(path).c_str(), PrivateSecurity::ForFolder()) || Failed(false);
}

// Access lists decide on Windows, and only trying would tell; a folder is taken as usable and a
// file that cannot be made there fails on its own.
bool DirectoryWritable(const std::string& path) { return IsDirectory(path); }

bool RemoveFile(const std::string& path) { return DeleteFileW(Wide(path).c_str()) || Failed(false); }

// The target's name stays taken while anyone holds it open, even shared for deletion.
bool ReplacesOpenFiles() { return false; }

bool RenameOver(const std::string& from, const std::string& to) {
  const std::wstring a = Wide(from), b = Wide(to);
  // A scanner or indexer may hold the target for a moment: a few tries before giving up.
  for (int attempt = 0;; ++attempt) {
    // Write-through holds the call back until the move has reached the disk.
    if (MoveFileExW(a.c_str(), b.c_str(), MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH)) return true;
    const DWORD error = GetLastError();
    // Attempts 0 to 9 make ten tries with nine pauses of 10 ms between them, all on the calling
    // thread. Errors other than these two will not pass by waiting, so they end the loop at once.
    if (attempt == 9 || (error != ERROR_ACCESS_DENIED && error != ERROR_SHARING_VIOLATION)) return Failed(false);
    Sleep(10);
  }
}

bool LinkFile(const std::string& existing, const std::string& link) {
  // The new name comes first here, the reverse of link on POSIX.
  return CreateHardLinkW(Wide(link).c_str(), Wide(existing).c_str(), nullptr) || Failed(false);
}

void SyncDirectoryOf(const std::string&) {}  // the file system journals renames itself

int ProcessId() { return static_cast<int>(GetCurrentProcessId()); }

SharedMapping::~SharedMapping() {
  if (data_ != nullptr) UnmapViewOfFile(data_);
  if (mapping_ != -1) CloseHandle(reinterpret_cast<HANDLE>(mapping_));
}

namespace {
// Takes over `file` and closes it whether or not the mapping succeeds, so callers must not touch
// it afterwards. The mapping object keeps the file open by itself. `data` and `mapping` are
// written only on success, which leaves a failed SharedMapping empty for another try.
bool MapView(HANDLE file, std::size_t size, void** data, std::intptr_t* mapping) {
  const auto big = static_cast<std::uint64_t>(size);
  HANDLE m = CreateFileMappingW(file, nullptr, PAGE_READWRITE, static_cast<DWORD>(big >> 32), static_cast<DWORD>(big),
                                nullptr);
  CloseHandle(file);
  if (m == nullptr) return false;
  void* p = MapViewOfFile(m, FILE_MAP_ALL_ACCESS, 0, 0, size);
  if (p == nullptr) {
    CloseHandle(m);
    return false;
  }
  *data = p;
  *mapping = reinterpret_cast<std::intptr_t>(m);
  return true;
}

HANDLE OpenForMapping(const std::string& path, DWORD disposition) {
  return CreateFileW(Wide(path).c_str(), GENERIC_READ | GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE,
                     disposition == OPEN_EXISTING ? nullptr : PrivateSecurity::ForFile(), disposition,
                     FILE_ATTRIBUTE_NORMAL, nullptr);
}
}  // namespace

bool SharedMapping::Create(const std::string& path, std::size_t size) {
  if (data_ != nullptr) return false;
  // CREATE_ALWAYS empties a file already there, so nothing of an earlier trace shows through the
  // zeros.
  HANDLE f = OpenForMapping(path, CREATE_ALWAYS);
  if (f == INVALID_HANDLE_VALUE) return false;
  size_ = size;
  return MapView(f, size, &data_, &mapping_);  // the mapping extends the new file with zeros
}

bool SharedMapping::Attach(const std::string& path, std::size_t size) {
  if (data_ != nullptr) return false;
  HANDLE f = OpenForMapping(path, OPEN_EXISTING);
  if (f == INVALID_HANDLE_VALUE) return false;
  // The exact size matters because CreateFileMappingW would silently extend a shorter file to the
  // size asked for.
  LARGE_INTEGER have;
  // The file's access list keeps other users out; a file of another size is not a trace.
  if (!GetFileSizeEx(f, &have) || static_cast<std::uint64_t>(have.QuadPart) != size ||
      GetFileType(f) != FILE_TYPE_DISK) {
    CloseHandle(f);
    return false;
  }
  size_ = size;
  return MapView(f, size, &data_, &mapping_);
}

}  // namespace orvex::platform
