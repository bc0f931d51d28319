#include <dlfcn.h>

#include "platform/library.h"

namespace orvex::platform {

std::string SharedLibraryFileName(std::string_view name) { return "lib" + std::string(name) + ".so"; }

void* LoadSharedLibrary(const std::string& path, std::string* error) {
  void* handle = dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL);
  if (handle == nullptr && error != nullptr) {
    const char* why = dlerror();
    *error = why != nullptr ? why : "dlopen failed";
  }
  return handle;
}

void* FindSymbol(void* library, const char* name) { return library != nullptr ? dlsym(library, name) : nullptr; }

void UnloadSharedLibrary(void* library) {
  if (library != nullptr) dlclose(library);
}

bool KeepLoaded(const void* address) {
  Dl_info info{};
  if (dladdr(address, &info) == 0 || info.dli_fname == nullptr) return false;
  // A reference that is never dropped, on a library that is already loaded.
  return dlopen(info.dli_fname, RTLD_NOW | RTLD_NOLOAD | RTLD_NODELETE) != nullptr;
}

}  // namespace orvex::platform
