// Helpers shared by the record tests: random records and walks over the layout tables.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <random>
#include <type_traits>
#include <vector>

#include "trader/records/byte_record.h"
#include "trader/records/record_types.h"

namespace orvex::records::testing {

template <class L>
struct GTestTypes;
template <class... Ts>
struct GTestTypes<TypeList<Ts...>> {
  using type = ::testing::Types<Ts...>;
};

template <class L>
struct LayoutWalk;
template <class... Fs>
struct LayoutWalk<Layout<Fs...>> {
  // Calls fn.template operator()<F>(offset) for every field F in packing order.
  template <class Fn>
  static void ForEach(Fn&& fn) {
    std::size_t offset = 0;
    ((fn.template operator()<Fs>(offset), offset += Fs::kSize), ...);
  }
};

// A text of random length 0..N (N meaning no NUL at all), bytes 1..255 except those in
// `avoid`.
template <std::size_t N>
void RandomText(char (&text)[N], std::mt19937_64& rng, const char* avoid = "") {
  const std::size_t len = rng() % (N + 1);
  for (std::size_t i = 0; i < N; ++i) text[i] = static_cast<char>(rng());
  for (std::size_t i = 0; i < len; ++i) {
    char c;
    do {
      c = static_cast<char>(1 + rng() % 255);
    } while (std::strchr(avoid, c) != nullptr);
    text[i] = c;
  }
  if (len < N) text[len] = '\0';
}

inline double RandomDouble(std::mt19937_64& rng) {
  switch (rng() % 4) {
    case 0: {
      const std::uint64_t bits = rng();
      double v;
      std::memcpy(&v, &bits, sizeof v);
      return v;
    }
    case 1:
      return static_cast<double>(static_cast<std::int64_t>(rng() % 2000000000) - 1000000000) /
             1000.0;
    case 2:
      return std::uniform_real_distribution<double>(-1.0, 1.0)(rng);
    default:
      return 0.0;
  }
}

// Every byte random (padding included), then each field given a value of its kind.
template <class S>
S RandomRecord(std::mt19937_64& rng, const char* avoid_in_text = "") {
  S s;
  auto* bytes = reinterpret_cast<unsigned char*>(&s);
  for (std::size_t i = 0; i < sizeof s; ++i) bytes[i] = static_cast<unsigned char>(rng());
  LayoutWalk<typename PlainLayout<S>::type>::ForEach([&]<class F>(std::size_t) {
    auto& member = s.*F::kMember;
    using T = std::remove_reference_t<decltype(member)>;
    if constexpr (std::is_array_v<T>) {
      RandomText(member, rng, avoid_in_text);
    } else if constexpr (std::is_same_v<T, double>) {
      member = RandomDouble(rng);
    } else {
      member = static_cast<T>(rng());
    }
  });
  return s;
}

template <class S>
std::vector<std::uint8_t> PackToVector(const S& s) {
  std::vector<std::uint8_t> out(kByteRecordSize<S>);
  PackByteRecord(s, out.data());
  return out;
}

template <class T>
T ReadAt(const std::vector<std::uint8_t>& image, std::size_t offset) {
  T v;
  std::memcpy(&v, image.data() + offset, sizeof v);
  return v;
}

template <class S>
S Zeroed() {
  S s;
  std::memset(&s, 0, sizeof s);
  return s;
}

}  // namespace orvex::records::testing
