// GBK text helpers.
#pragma once

#include <cstddef>
#include <string_view>

namespace orvex::trader {

// The longest prefix of `text` of at most `maxBytes` bytes that ends on a character boundary:
// a GBK lead byte (0x81..0xFE) starts a two-byte character, which is never split.
inline std::size_t GbkPrefixLength(std::string_view text, std::size_t maxBytes) {
  std::size_t i = 0;
  while (i < text.size()) {
    const auto c = static_cast<unsigned char>(text[i]);
    const std::size_t width = (c >= 0x81 && c <= 0xFE && i + 1 < text.size()) ? 2 : 1;
    if (i + width > maxBytes) break;
    i += width;
  }
  return i;
}

}  // namespace orvex::trader
