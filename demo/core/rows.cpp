#include "demo/core/rows.h"

#include <charconv>
#include <cmath>
#include <cstdio>

namespace orvex::client {
namespace {

constexpr double kZeroBand = 0.0000001;
// CTP's "no price" is DBL_MAX; anything this large is no price a market quotes.
constexpr double kAbsentFrom = 1e300;

// Under "%.2f", -0.004 prints as "-0.00" and becomes "0.00"; "-0.01" keeps its sign because of the
// 1.
std::string Printed(const char* format, double v) {
  char buf[64];
  std::snprintf(buf, sizeof buf, format, v);
  std::string s(buf);
  // A value that rounds to zero shows no sign.
  if (s.find_first_not_of("-0.") == std::string::npos && s[0] == '-') s.erase(0, 1);
  return s;
}

}  // namespace

std::uint32_t SignColor(double v) {
  if (v - 0 > kZeroBand) return kRowRed;
  if (v >= -kZeroBand && v <= kZeroBand) return kRowGrey;
  return kRowGreen;
}

bool IsAbsent(double v) { return !std::isfinite(v) || std::fabs(v) >= kAbsentFrom; }

std::string TwoDecimals(double v) { return IsAbsent(v) ? "--" : Printed("%.2f", v); }

// std::round takes halves away from zero, so 2.5 shows "3"; "%.0f" alone would normally round it
// to the even "2".
std::string NoDecimals(double v) { return IsAbsent(v) ? "--" : Printed("%.0f", std::round(v)); }

std::string FixedNumber(double v, int decimals) {
  if (IsAbsent(v)) return "--";
  char format[16];
  // Builds the format first: decimals 3 gives "%.3f". The limits 0 to 10 keep it valid and short.
  std::snprintf(format, sizeof format, "%%.%df", decimals < 0 ? 0 : decimals > 10 ? 10 : decimals);
  return Printed(format, v);
}

std::string PlainNumber(double v) {
  if (IsAbsent(v)) return "--";
  // Also catches negative zero, which to_chars would write as "-0".
  if (v == 0) return "0";
  char buf[64];
  const auto result = std::to_chars(buf, buf + sizeof buf, v, std::chars_format::fixed);
  return std::string(buf, result.ptr);
}

std::string JoinedText(const Cells& cells) {
  std::string text;
  for (std::size_t i = 0; i < cells.size(); ++i) {
    if (i > 0) text += '|';
    text += cells[i].text;
  }
  return text;
}

}  // namespace orvex::client
