// GBK text helpers: administration commands arrive in UTF-8, CTP fields are GBK.
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace orvex::sim {

// Invalid input bytes become '?'.
std::string Utf8ToGbk(std::string_view utf8);
std::string GbkToUtf8(std::string_view gbk);
// Cuts GBK text into pieces of at most max_bytes without splitting a two-byte character.
std::vector<std::string> SplitGbk(std::string_view gbk, std::size_t max_bytes);

// The longest prefix of at most max_bytes that ends on a character boundary.
std::string CutGbk(std::string_view gbk, std::size_t max_bytes);

}  // namespace orvex::sim
