// The texts of list cells and of the figures the panels show.
//
// A row's text is its cells joined by "|"; a cell may end with "@" and a colour (0x00BBGGRR,
// decimal). Texts from outside never carry those markers: their "|" and "@" become full-width
// forms. A row's key is kept beside its text, never inside it.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace orvex::client {

inline constexpr std::uint32_t kRowRed = 3092734;         // opening, buying, long, positive
inline constexpr std::uint32_t kRowGreen = 6413128;       // closing, selling, short, negative
inline constexpr std::uint32_t kRowGrey = 10263708;       // amounts within 1e-7 of zero
inline constexpr std::uint32_t kRowLightGrey = 15527148;  // exchange and trade ID cells
inline constexpr std::uint32_t kNoColor = 0xFFFFFFFF;     // the list's own text colour

std::uint32_t SignColor(double v);

// CTP marks a price it does not have with the largest double; NaN and infinities are no price
// either. Such a value shows "--" wherever a number would stand.
bool IsAbsent(double v);

// "3512.50", "-150.00"; "--" for an absent value.
std::string TwoDecimals(double v);
// Rounded to an integer text; "--" for an absent value.
std::string NoDecimals(double v);
// Shortest decimal text: 3512.5, 0.12, 100; "--" for an absent value.
std::string PlainNumber(double v);
// With exactly `decimals` digits after the point (a price on its tick); "--" when absent.
std::string FixedNumber(double v, int decimals);

// One cell: its text and, unless kNoColor, its colour.
struct Cell {
  std::string text;
  std::uint32_t color = kNoColor;
};

// Builds one row text.
class Row {
 public:
  Row& Add(const Cell& cell);
  Row& Add(std::string_view text, std::uint32_t color = kNoColor);
  const std::string& Text() const { return text_; }

 private:
  std::string text_;
  bool first_ = true;
};

// A row text as the grid draws it: each cell's text and colour.
std::vector<Cell> ParseRow(std::string_view row);

}  // namespace orvex::client
