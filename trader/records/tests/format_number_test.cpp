// The number writers against the C library's printf, which is what hosts have always parsed.
#include "trader/records/format_number.h"

#include <gtest/gtest.h>

#include <cfloat>
#include <climits>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <limits>
#include <random>
#include <string>

namespace orvex::records {
namespace {

// Renders through the C library to give the expected text. The longest result here is "%f" of
// -DBL_MAX at 317 characters, so 512 bytes never truncate and n is the real length.
std::string Printf(const char* format, double v) {
  char buf[512];
  const int n = std::snprintf(buf, sizeof buf, format, v);
  return std::string(buf, static_cast<std::size_t>(n));
}

// The buffer has exactly kFixed6MaxChars bytes, with no slack. The writer's result marks where the
// text ends, so no terminating NUL is needed.
std::string Fixed6(double v) {
  char buf[kFixed6MaxChars];
  return std::string(buf, WriteFixed6(v, buf));
}

// Sixteen bytes are enough for the longest int text, "-2147483648", at 11 characters.
std::string Decimal(int v) {
  char buf[16];
  return std::string(buf, WriteInt(v, buf));
}

// Copying the bytes reinterprets them without breaking the aliasing rules, and NaN payloads are
// kept as drawn.
double FromBits(std::uint64_t bits) {
  double v;
  std::memcpy(&v, &bits, sizeof v);
  return v;
}

// Expected texts are literals here, so these cases hold independently of the host's printf. A
// negative value that rounds to zero keeps its minus sign, and so does a NaN with the sign bit
// set.
TEST(Fixed6, KnownRenderings) {
  const struct {
    double value;
    const char* text;
  } cases[] = {
      {3512.5, "3512.500000"},
      {0.0, "0.000000"},
      {-0.0, "-0.000000"},
      {-0.25, "-0.250000"},
      {1.0 / 128, "0.007812"},   // exact tie: half to even
      {3.0 / 128, "0.023438"},   // exact tie: half to even, upwards
      {-1e-9, "-0.000000"},
      {0.9999996, "1.000000"},   // carry into the integer part
      {std::numeric_limits<double>::infinity(), "inf"},
      {-std::numeric_limits<double>::infinity(), "-inf"},
      {std::numeric_limits<double>::quiet_NaN(), "nan"},
      {-std::numeric_limits<double>::quiet_NaN(), "-nan"},
  };
  for (const auto& c : cases) EXPECT_EQ(Fixed6(c.value), c.text) << c.text;
}

TEST(Fixed6, LargestDoubleKeepsAllDigits) {
  const std::string text = Fixed6(DBL_MAX);
  ASSERT_EQ(text.size(), 309u + 1 + 6);
  EXPECT_EQ(text.substr(0, 17), "17976931348623157");
  EXPECT_EQ(text.substr(309), ".000000");
  EXPECT_EQ(Fixed6(-DBL_MAX), "-" + text);
  // The limit counts the minus sign but no NUL: 1 + 309 + 1 + 6 = 317.
  EXPECT_EQ(text.size() + 1, kFixed6MaxChars);
}

TEST(Fixed6, MatchesPrintfOnBoundaryValues) {
  // Doubles just above 2^43 are 1/512 apart, so adding 1/128 or 3/128 below is exact and really
  // produces a tie.
  const double two43 = std::ldexp(1.0, 43);  // where the fast path hands over
  const double values[] = {
      1.0,           0.1,           0.3,           2.675,          1e-6,
      5e-7,          4.9999999999999996e-7,        1.5e-6,         2.5e-6,
      0.0000005,     0.9999995,     999999.9999995, 123456789.123456789,
      two43,         std::nextafter(two43, 0.0),   std::nextafter(two43, 1e300),
      two43 + 1.0 / 128,            two43 + 3.0 / 128,             // ties past the fast path
      std::ldexp(1.0, 46) + 1.0 / 128,             std::ldexp(1.0, 53),
      1e15 + 0.5,    9007199254740993.0,           1e21,           1e22,
      1e300,         DBL_MIN,       std::numeric_limits<double>::denorm_min(),
      4294967295.5,  18446744073709551615.0,       9223372036854775807.0,
      std::ldexp(1.0, -10),         std::ldexp(1.0, -20),          std::ldexp(3.0, -21),
  };
  for (double v : values) {
    // Seventeen significant digits in the failure message identify the double exactly, where "%f"
    // could hide the difference.
    EXPECT_EQ(Fixed6(v), Printf("%f", v)) << Printf("%.17g", v);
    EXPECT_EQ(Fixed6(-v), Printf("%f", -v)) << Printf("%.17g", -v);
  }
}

// Random bit patterns cover every magnitude, subnormals, NaN payloads and infinities;
// the other draws concentrate on prices and on values a hair away from a rounding tie.
TEST(Fixed6, MatchesPrintfOnRandomDoubles) {
  std::mt19937_64 rng(20240611);
  std::uniform_real_distribution<double> price(-1e7, 1e7);
  std::uniform_int_distribution<int> scale(-30, 60);
  std::uniform_int_distribution<std::int64_t> micro(-10'000'000'000'000, 10'000'000'000'000);
  int mismatches = 0;
  for (int i = 0; i < 400'000 && mismatches < 10; ++i) {
    double v = 0;
    switch (i % 4) {
      case 0:
        v = FromBits(rng());
        break;
      case 1:
        v = price(rng);
        break;
      case 2:
        v = std::ldexp(static_cast<double>(rng() >> 11), scale(rng) - 53);
        break;
      case 3: {
        // n + 0.5 millionths, and its neighbours.
        const double tie = (static_cast<double>(micro(rng)) + 0.5) / 1e6;
        const int step = static_cast<int>(rng() % 3);
        v = step == 0 ? tie : std::nextafter(tie, step == 1 ? -INFINITY : INFINITY);
        break;
      }
    }
    const std::string got = Fixed6(v);
    // A NaN's sign as glibc prints it, on every system (MinGW's printf drops it): records are
    // the same bytes on Linux and Windows.
    const std::string want = std::isnan(v) ? (std::signbit(v) ? "-nan" : "nan") : Printf("%f", v);
    if (got != want) {
      ++mismatches;
      ADD_FAILURE() << Printf("%.17g", v) << ": " << got << " != " << want;
    }
  }
}

// The list sits on both sides of changes in digit count and includes INT_MIN, whose magnitude does
// not fit in an int.
TEST(WriteInt, MatchesPrintf) {
  const int values[] = {0,      1,      -1,      9,        10,        99,      100,
                        999,    1000,   9999,    10000,    99999,     100000,  999999,
                        1000000, 9999999, 10000000, 99999999, 100000000, 999999999,
                        1000000000, INT_MAX, INT_MIN, INT_MIN + 1, -10, -100000};
  for (int v : values) EXPECT_EQ(Decimal(v), std::to_string(v));
  std::mt19937 rng(7);
  for (int i = 0; i < 100'000; ++i) {
    // The shift of 0 to 30 bits varies the digit count and keeps the sign. Unshifted draws would
    // nearly all have nine or ten digits.
    const int v = static_cast<int>(rng()) >> (rng() % 31);
    ASSERT_EQ(Decimal(v), std::to_string(v));
  }
}

}  // namespace
}  // namespace orvex::records
