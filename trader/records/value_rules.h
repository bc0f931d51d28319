// Value rules applied while packing byte records.
//
// Every rule is written as "keep when the value passes, else replace", so a NaN never passes
// and always comes out as the replacement; no rule converts a double to an integer type.
#pragma once

namespace orvex::records {

// Limits a value to [Lo, Hi]; NaN becomes Lo.
template <auto Lo, auto Hi>
struct Clamp {
  template <class T>
  static T Apply(T v) {
    if (!(v >= static_cast<T>(Lo))) return static_cast<T>(Lo);
    return v <= static_cast<T>(Hi) ? v : static_cast<T>(Hi);
  }
};

// Negative values (and NaN) become 0; -0.0 passes as it is.
struct NotNegative {
  static double Apply(double v) { return v >= 0.0 ? v : 0.0; }
};

// A ratio outside [0, 1] (or NaN) becomes 0.
struct UnitRatio {
  static double Apply(double v) { return v >= 0.0 && v <= 1.0 ? v : 0.0; }
};

// Exchange margin ratios: only a positive ratio of at least one millionth is meaningful;
// anything smaller is rounding noise from the exchange and is carried as 0.
struct SignificantRatio {
  static double Apply(double v) { return v >= 0.000001 ? v : 0.0; }
};

}  // namespace orvex::records
