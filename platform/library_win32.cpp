#include <windows.h>

#include "platform/library.h"
#include "platform/win32_text.h"

namespace orvex::platform {

std::string SharedLibraryFileName(std::string_view name) { return std::string(name) + ".dll"; }

void* LoadSharedLibrary(const std::string& path, std::string* error) {
  const std::wstring wide = win32::ToWide(path, win32::kUtf8CodePage);
  // With a full path, the folder of the library replaces the program's in the search for its
  // own dependencies (orvex_ctp.dll finds thosttraderapi_se.dll beside it).
  HMODULE module = LoadLibraryExW(wide.c_str(), nullptr, LOAD_WITH_ALTERED_SEARCH_PATH);
  if (module == nullptr && error != nullptr) {
    const DWORD code = GetLastError();
    wchar_t* text = nullptr;
    FormatMessageW(FORMAT_MESSAGE_ALLOCATE_BUFFER | FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS, nullptr,
                   code, 0, reinterpret_cast<wchar_t*>(&text), 0, nullptr);
    *error = path + ": error " + std::to_string(code);
    if (text != nullptr) {
      *error += ": " + win32::FromWide(text, win32::kUtf8CodePage);
      LocalFree(text);
    }
  }
  return module;
}

void* FindSymbol(void* library, const char* name) {
  if (library == nullptr) return nullptr;
  return reinterpret_cast<void*>(GetProcAddress(static_cast<HMODULE>(library), name));
}

void UnloadSharedLibrary(void* library) {
  if (library != nullptr) FreeLibrary(static_cast<HMODULE>(library));
}

bool KeepLoaded(const void* address) {
  HMODULE module = nullptr;
  return GetModuleHandleExW(GET_MODULE_HANDLE_EX_FLAG_FROM_ADDRESS | GET_MODULE_HANDLE_EX_FLAG_PIN,
                            static_cast<const wchar_t*>(address), &module) != 0;
}

}  // namespace orvex::platform
