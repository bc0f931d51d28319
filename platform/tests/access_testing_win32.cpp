#include <windows.h>
#include <aclapi.h>
#include <sddl.h>

#include <cstdio>
#include <string>

#include "platform/tests/access_testing.h"
#include "platform/win32_text.h"

namespace orvex::platform::testing {
namespace {

std::string SidText(PSID sid) {
  wchar_t* text = nullptr;
  if (!ConvertSidToStringSidW(sid, &text)) return "?";
  std::string s = win32::FromWide(text, win32::kUtf8CodePage);
  LocalFree(text);
  return s;
}

std::string UserSid() {
  HANDLE token = nullptr;
  if (!OpenProcessToken(GetCurrentProcess(), TOKEN_QUERY, &token)) return {};
  union {
    TOKEN_USER user;
    unsigned char bytes[sizeof(TOKEN_USER) + SECURITY_MAX_SID_SIZE];
  } info;
  DWORD size = 0;
  std::string sid = GetTokenInformation(token, TokenUser, &info, sizeof info, &size) ? SidText(info.user.User.Sid) : "";
  CloseHandle(token);
  return sid;
}

// Wine keeps no reliable access lists (only some ways of creating a file keep the one given):
// there the lists cannot be checked, and the check says so once.
bool UnderWine() {
  static const bool wine = [] {
    HMODULE ntdll = GetModuleHandleW(L"ntdll.dll");
    const bool found = ntdll != nullptr && GetProcAddress(ntdll, "wine_get_version") != nullptr;
    if (found) std::fprintf(stderr, "note: access lists are not checked under Wine, which does not keep them\n");
    return found;
  }();
  return wine;
}

}  // namespace

::testing::AssertionResult OwnerOnly(const std::string& path) {
  if (UnderWine()) return ::testing::AssertionSuccess() << "not checked under Wine";
  PACL dacl = nullptr;
  PSECURITY_DESCRIPTOR descriptor = nullptr;
  const std::wstring wide = win32::GbkToWide(path);
  if (GetNamedSecurityInfoW(wide.c_str(), SE_FILE_OBJECT, DACL_SECURITY_INFORMATION, nullptr, nullptr, &dacl, nullptr,
                            &descriptor) != ERROR_SUCCESS)
    return ::testing::AssertionFailure() << "no access list for " << path;
  ::testing::AssertionResult result = ::testing::AssertionSuccess();
  SECURITY_DESCRIPTOR_CONTROL control = 0;
  DWORD revision = 0;
  GetSecurityDescriptorControl(descriptor, &control, &revision);
  const std::string user = UserSid();
  bool userAdmitted = false;
  if ((control & SE_DACL_PROTECTED) == 0) result = ::testing::AssertionFailure() << path << " inherits its folder's list";
  for (DWORD i = 0; dacl != nullptr && result && i < dacl->AceCount; ++i) {
    ACE_HEADER* ace = nullptr;
    if (!GetAce(dacl, i, reinterpret_cast<void**>(&ace)) || ace->AceType != ACCESS_ALLOWED_ACE_TYPE) {
      result = ::testing::AssertionFailure() << path << ": an entry that is not a plain grant";
      break;
    }
    const auto* allowed = reinterpret_cast<ACCESS_ALLOWED_ACE*>(ace);
    const std::string sid = SidText(const_cast<DWORD*>(&allowed->SidStart));
    // The user, SYSTEM (S-1-5-18) and the Administrators (S-1-5-32-544).
    if (sid != user && sid != "S-1-5-18" && sid != "S-1-5-32-544")
      result = ::testing::AssertionFailure() << path << " admits " << sid;
    userAdmitted = userAdmitted || sid == user;
  }
  if (result && !userAdmitted) result = ::testing::AssertionFailure() << path << " does not admit its user " << user;
  LocalFree(descriptor);
  return result;
}

std::string AsCaptured(std::string written) {
  std::string out;
  for (std::size_t i = 0; i < written.size(); ++i)
    if (!(written[i] == '\r' && i + 1 < written.size() && written[i + 1] == '\n')) out += written[i];
  return out;
}

OthersMayRead::OthersMayRead() = default;
OthersMayRead::~OthersMayRead() = default;

}  // namespace orvex::platform::testing
