// Decimal rendering of the numbers in text records, byte-for-byte what printf writes for
// "%d" and "%f", without printf's format parsing and locale lookups.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <type_traits>

namespace orvex::records {

inline constexpr char kDigitPairs[] =
    "00010203040506070809101112131415161718192021222324252627282930313233343536373839"
    "40414243444546474849505152535455565758596061626364656667686970717273747576777879"
    "8081828384858687888990919293949596979899";

template <class U>
inline unsigned DecimalDigits(U u) {
  unsigned n = 1;
  while (u >= 10000) {
    u /= 10000;
    n += 4;
  }
  return u >= 1000 ? n + 3 : u >= 100 ? n + 2 : u >= 10 ? n + 1 : n;
}

// Writes exactly `digits` digits of u, most significant first (leading zeros as needed).
template <class U>
inline void WriteDigits(U u, unsigned digits, char* p) {
  char* q = p + digits;
  while (q - p >= 2) {
    q -= 2;
    std::memcpy(q, kDigitPairs + 2 * static_cast<unsigned>(u % 100), 2);
    u /= 100;
  }
  if (q != p) *--q = static_cast<char>('0' + static_cast<unsigned>(u % 10));
}

template <class U>
inline char* WriteUnsigned(U u, char* p) {
  static_assert(std::is_unsigned_v<U>);
  const unsigned digits = DecimalDigits(u);
  WriteDigits(u, digits, p);
  return p + digits;
}

// "%d" of any value that fits in an int.
inline char* WriteInt(int v, char* p) {
  std::uint32_t u = static_cast<std::uint32_t>(v);
  if (v < 0) {
    *p++ = '-';
    u = 0u - u;
  }
  return WriteUnsigned(u, p);
}

// Longest "%f" output: "-", the 309 integer digits of the largest double, ".", six decimals.
inline constexpr std::size_t kFixed6MaxChars = 1 + 309 + 1 + 6;

namespace detail {
char* WriteFixed6Slow(double magnitude, char* p);
}

// Writes v as printf("%f") would (six decimals, round half to even on the exact binary value,
// "-" for every negative sign including -0.0, "inf"/"nan" with their sign) and returns the end.
// `p` must have room for kFixed6MaxChars bytes; no NUL is written.
inline char* WriteFixed6(double v, char* p) {
  std::uint64_t bits;
  std::memcpy(&bits, &v, sizeof bits);
  const bool negative = (bits >> 63) != 0;
  const unsigned biased = static_cast<unsigned>(bits >> 52) & 0x7FFu;
  const std::uint64_t fraction = bits & ((std::uint64_t{1} << 52) - 1);
  if (negative) *p++ = '-';
  if (biased == 0x7FF) {
    std::memcpy(p, fraction == 0 ? "inf" : "nan", 3);
    return p + 3;
  }
  // |v| = mantissa * 2^exponent exactly.
  const std::uint64_t mantissa = biased == 0 ? fraction : fraction | (std::uint64_t{1} << 52);
  const int exponent = biased == 0 ? -1074 : static_cast<int>(biased) - 1075;
  // Below 2^43 the value times 10^6 fits in 64 bits, which covers every price and amount; the
  // rest goes through the exact general conversion.
  if (exponent > -10) return detail::WriteFixed6Slow(v < 0 ? -v : v, p);

  // |v| * 10^6 = mantissa * 5^6 * 2^(exponent + 6), with exponent + 6 <= -4: a right shift.
  const unsigned __int128 scaled = static_cast<unsigned __int128>(mantissa) * 15625u;
  const int shift = -(exponent + 6);
  std::uint64_t units = 0;
  if (shift < 68) {  // scaled < 2^67, so longer shifts leave less than one half
    units = static_cast<std::uint64_t>(scaled >> shift);
    const unsigned __int128 rest = scaled & ((static_cast<unsigned __int128>(1) << shift) - 1);
    const unsigned __int128 half = static_cast<unsigned __int128>(1) << (shift - 1);
    if (rest > half || (rest == half && (units & 1) != 0)) ++units;
  }
  p = WriteUnsigned(units / 1000000, p);
  *p = '.';
  WriteDigits(units % 1000000, 6, p + 1);
  return p + 7;
}

}  // namespace orvex::records
