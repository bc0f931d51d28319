// Loading a shared library at run time and finding its entry points by name: dlopen on POSIX,
// LoadLibrary on Windows.
#pragma once

#include <string>
#include <string_view>

namespace orvex::platform {

// The file name of library `name` on this system: "lib<name>.so" or "<name>.dll".
std::string SharedLibraryFileName(std::string_view name);

// `path` is UTF-8. On Windows the libraries it depends on are looked for beside it first.
// Null on failure, with the system's reason in `error` when given.
void* LoadSharedLibrary(const std::string& path, std::string* error = nullptr);
void* FindSymbol(void* library, const char* name);
void UnloadSharedLibrary(void* library);

// Keeps the library that holds `address` loaded until the process ends, whatever its users
// unload: threads it started may still run its code. False when the system refused.
bool KeepLoaded(const void* address);

}  // namespace orvex::platform
