// The client's one boundary between the library's GBK texts and its own UTF-8 texts.
#pragma once

#include <cstddef>
#include <cstring>
#include <string>
#include <string_view>

namespace orvex::client {

// Undecodable bytes become U+FFFD (GBK to UTF-8) or '?' (UTF-8 to GBK); never throws.
std::string GbkToUtf8(std::string_view gbk);
std::string Utf8ToGbk(std::string_view utf8);

// A fixed-width GBK field of a CTP record, read up to its NUL, as UTF-8.
template <std::size_t N>
std::string FieldText(const char (&field)[N]) {
  return GbkToUtf8(std::string_view(field, strnlen(field, N)));
}

}  // namespace orvex::client
