// The texts of list cells and of the figures the panels show. A row is its cells, each a text
// and a colour (0x00BBGGRR, as the rows' colour values are written); a row's key is kept beside
// its cells.
#pragma once

#include <cstdint>
#include <string>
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

using Cells = std::vector<Cell>;

// The cells' texts joined by "|", as a row is handed to a list's callback.
std::string JoinedText(const Cells& cells);

}  // namespace orvex::client
