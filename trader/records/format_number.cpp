#include "trader/records/format_number.h"

#include <charconv>

namespace orvex::records::detail {

// Fixed notation with a precision is exact in std::to_chars (like glibc's printf), so large
// values keep all their digits and ties round the same way. The sign is already written.
char* WriteFixed6Slow(double magnitude, char* p) {
  return std::to_chars(p, p + kFixed6MaxChars - 1, magnitude, std::chars_format::fixed, 6).ptr;
}

}  // namespace orvex::records::detail
