// Copies of host texts into fixed-width fields. A value that does not fit (terminator included)
// is refused rather than cut: a cut identifier would name something else.
#pragma once

#include <cstddef>
#include <cstring>

namespace orvex::trader {

// Length of `src` if it fits a field of N bytes with its terminator, or N (= does not fit).
template <std::size_t N>
std::size_t FittingLength(const char* src) {
  return src == nullptr ? 0 : strnlen(src, N);
}

template <std::size_t N>
bool Fits(const char* src) {
  return FittingLength<N>(src) < N;
}

// Copies `src` (null = empty) into `dst`; returns false and leaves `dst` untouched when it
// does not fit.
template <std::size_t N>
bool CopyField(char (&dst)[N], const char* src) {
  const std::size_t len = FittingLength<N>(src);
  if (len >= N) return false;
  if (len > 0) std::memcpy(dst, src, len);
  dst[len] = '\0';
  return true;
}

// Copies at most `maxChars` characters of `src` and terminates; for the few fields whose
// format is a deliberate cut.
template <std::size_t N>
void CopyFieldCut(char (&dst)[N], const char* src, std::size_t maxChars = N - 1) {
  if (maxChars > N - 1) maxChars = N - 1;
  const std::size_t len = src == nullptr ? 0 : strnlen(src, maxChars);
  if (len > 0) std::memcpy(dst, src, len);
  dst[len] = '\0';
}

}  // namespace orvex::trader
