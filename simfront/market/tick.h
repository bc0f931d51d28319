// Prices on an instrument's tick grid. Prices compare as whole ticks, never as doubles.
#pragma once

#include <cmath>
#include <cstdint>

namespace orvex::sim {

// Whole ticks of a price.
inline std::int64_t Ticks(double price, double tick) { return std::llround(price / tick); }

inline bool OnGrid(double price, double tick) {
  const double t = price / tick;
  return std::fabs(t - std::round(t)) < 1e-6;
}

inline double RoundToTick(double price, double tick) {
  // Rounded twice: the multiple of an inexact tick (0.2, 0.005) printed back with 6 decimals.
  return std::round(std::round(price / tick) * tick * 1e6) / 1e6;
}

}  // namespace orvex::sim
