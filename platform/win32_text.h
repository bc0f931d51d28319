// UTF-16 for the Win32 calls: the library's narrow texts, paths included, are GBK (code page
// 936), whatever the system's ANSI code page.
#pragma once

#include <string>
#include <string_view>

namespace orvex::platform::win32 {

inline constexpr unsigned kGbkCodePage = 936;
inline constexpr unsigned kUtf8CodePage = 65001;

// Undecodable bytes become U+FFFD, one per byte.
std::wstring ToWide(std::string_view text, unsigned codePage);
// Characters the code page lacks become '?'.
std::string FromWide(std::wstring_view text, unsigned codePage);

inline std::wstring GbkToWide(std::string_view gbk) { return ToWide(gbk, kGbkCodePage); }

}  // namespace orvex::platform::win32
