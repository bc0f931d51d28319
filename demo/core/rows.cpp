/*
 * Formats numbers as cell text, joins cells into a row and splits a row back into cells. The
 * number functions test IsAbsent first, so Printed and to_chars get only finite values. Row::Add
 * passes text through AppendCellText before adding its own markers, which lets ParseRow treat each
 * "|" and "@" in such a row as structure.
 */
#include "demo/core/rows.h"

#include <charconv>
#include <cmath>
#include <cstdio>

namespace orvex::client {
namespace {

constexpr double kZeroBand = 0.0000001;
// CTP's "no price" is DBL_MAX; anything this large is no price a market quotes.
constexpr double kAbsentFrom = 1e300;

// "|" and "@" structure a row; texts from outside carry their full-width forms instead.
void AppendCellText(std::string& out, std::string_view text) {
  for (char c : text) {
    if (c == '|') {
      out += "\xEF\xBD\x9C";  // U+FF5C
    } else if (c == '@') {
      out += "\xEF\xBC\xA0";  // U+FF20
    } else {
      out += c;
    }
  }
}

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

Row& Row::Add(std::string_view text, std::uint32_t color) {
  // first_ is used because text_ may still be empty after an empty first cell; that cell followed
  // by "5" must give "|5".
  if (!first_) text_ += '|';
  first_ = false;
  AppendCellText(text_, text);
  if (color != kNoColor) {
    text_ += '@';
    text_ += std::to_string(color);
  }
  return *this;
}

Row& Row::Add(const Cell& cell) { return Add(cell.text, cell.color); }

std::vector<Cell> ParseRow(std::string_view row) {
  std::vector<Cell> cells;
  std::size_t start = 0;
  for (;;) {
    const std::size_t bar = row.find('|', start);
    std::string_view field = row.substr(start, bar == std::string_view::npos ? std::string_view::npos : bar - start);
    Cell cell;
    const std::size_t at = field.find('@');
    if (at != std::string_view::npos) {
      std::uint32_t value = 0;
      const std::string_view digits = field.substr(at + 1);
      // When no number can be read the cell keeps kNoColor, but the "@" part is still cut from its
      // text.
      if (std::from_chars(digits.data(), digits.data() + digits.size(), value).ec == std::errc()) cell.color = value;
      field = field.substr(0, at);
    }
    cell.text.assign(field);
    cells.push_back(std::move(cell));
    // The field after the last bar counts too: "a|" gives two cells, and an empty row gives one
    // empty cell.
    if (bar == std::string_view::npos) return cells;
    start = bar + 1;
  }
}

}  // namespace orvex::client
