// errno for the Win32 error of the last call, so that callers test one set of codes.
#pragma once

#include <windows.h>

#include <cerrno>

namespace orvex::platform::win32 {

inline int ErrnoOf(DWORD error) {
  switch (error) {
    case ERROR_FILE_NOT_FOUND:
    case ERROR_PATH_NOT_FOUND:
    case ERROR_INVALID_DRIVE:
    case ERROR_BAD_NETPATH:
      return ENOENT;
    case ERROR_FILE_EXISTS:
    case ERROR_ALREADY_EXISTS:
      return EEXIST;
    case ERROR_ACCESS_DENIED:
    case ERROR_SHARING_VIOLATION:
    case ERROR_LOCK_VIOLATION:
    case ERROR_WRITE_PROTECT:
      return EACCES;
    case ERROR_DISK_FULL:
    case ERROR_HANDLE_DISK_FULL:
      return ENOSPC;
    case ERROR_INVALID_NAME:
    case ERROR_INVALID_PARAMETER:
    case ERROR_DIRECTORY:
      return EINVAL;
    default:
      return EIO;
  }
}

// Sets errno from GetLastError() and returns `result`.
template <class T>
T Failed(T result) {
  errno = ErrnoOf(GetLastError());
  return result;
}

}  // namespace orvex::platform::win32
