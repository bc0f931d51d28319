// Checks a text against a shape: 'a' a lower-case letter, 'A' an upper-case letter, '9' a digit,
// '+' one or more digits up to the end; any other character stands for itself.
// (Tests use this instead of <regex>, which trips -Wmaybe-uninitialized in sanitizer builds.)
#pragma once

#include <cctype>
#include <string>

namespace orvex::test {

inline bool Shaped(const std::string& text, const std::string& shape) {
  std::size_t i = 0;
  for (std::size_t k = 0; k < shape.size(); ++k) {
    const char want = shape[k];
    if (want == '+') {
      if (i == text.size()) return false;
      for (; i < text.size(); ++i)
        if (!std::isdigit(static_cast<unsigned char>(text[i]))) return false;
      return true;
    }
    if (i == text.size()) return false;
    const unsigned char c = static_cast<unsigned char>(text[i++]);
    const bool ok = want == 'a' ? std::islower(c) != 0
                  : want == 'A' ? std::isupper(c) != 0
                  : want == '9' ? std::isdigit(c) != 0
                                : c == static_cast<unsigned char>(want);
    if (!ok) return false;
  }
  return i == text.size();
}

}  // namespace orvex::test
