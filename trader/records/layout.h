// Packed record layouts described as tables of member pointers.
//
// A layout lists the fields of a CTP structure in the order they are packed; sizes, offsets and
// the packing itself are all derived from that one list, so the byte records, the record files
// and the checks of their sizes can never disagree. Works unchanged with the vendor's headers.
#pragma once

#include <bit>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <limits>
#include <type_traits>

namespace orvex::records {

template <auto M>
struct MemberOf;
template <class S, class T, T S::*M>
struct MemberOf<M> {
  using Struct = S;
  using Type = T;
};

template <auto A, auto B>
constexpr bool SameMember() {
  if constexpr (std::is_same_v<decltype(A), decltype(B)>) {
    return A == B;
  } else {
    return false;
  }
}

// Value rule that keeps the value as it is.
struct Unchanged {
  template <class T>
  static T Apply(T v) { return v; }
};

// Copies a fixed-width text field up to its NUL; a text that fills the whole field is cut so
// that the field's last byte is NUL. The destination is zero-filled beforehand.
//
// Works a word at a time: text fields are short and many (an order has about forty), and a
// byte loop or a memchr call per field costs several times the copy itself.
static_assert(std::endian::native == std::endian::little, "records are little-endian images");

template <std::size_t N>
inline void PackText(const char (&text)[N], std::uint8_t* out) {
  constexpr std::uint64_t kOnes = 0x0101010101010101ull;
  constexpr std::uint64_t kHighs = 0x8080808080808080ull;
  // Stores the bytes of w before its first zero byte and tells whether there was one.
  auto store = [](std::uint64_t w, std::uint8_t* to, std::size_t width) {
    // The lowest flagged byte is the first zero byte (flags above it may be false).
    const std::uint64_t zeros = (w - kOnes) & ~w & kHighs;
    if (zeros != 0) {
      const int keep = std::countr_zero(zeros) & ~7;
      w = keep == 0 ? 0 : w & (~std::uint64_t{0} >> (64 - keep));
    }
    std::memcpy(to, &w, width);
    return zeros != 0;
  };
  std::size_t i = 0;
  for (; i + 8 <= N; i += 8) {
    std::uint64_t w;
    std::memcpy(&w, text + i, 8);
    if (store(w, out + i, 8)) break;
  }
  if constexpr (N % 8 != 0) {
    if (i + 8 > N) {
      std::uint64_t w = 0;
      std::memcpy(&w, text + i, N % 8);
      store(w, out + i, N % 8);
    }
  }
  out[N - 1] = 0;
}

// One field packed with its own width, little-endian, through a value rule.
template <auto M, class Rule = Unchanged>
struct Field {
  using Struct = typename MemberOf<M>::Struct;
  using Type = typename MemberOf<M>::Type;
  static constexpr auto kMember = M;
  static constexpr std::size_t kSize = sizeof(Type);

  static void Pack(const Struct& s, std::uint8_t* out) {
    if constexpr (std::is_array_v<Type>) {
      PackText(s.*M, out);
    } else {
      const Type v = Rule::Apply(s.*M);
      std::memcpy(out, &v, sizeof v);
    }
  }
  // A text read back is NUL-terminated within its field whatever the bytes say.
  static void Unpack(const std::uint8_t* in, Struct& s) {
    std::memcpy(&(s.*M), in, kSize);
    if constexpr (std::is_array_v<Type>) (s.*M)[kSize - 1] = '\0';
  }
};

// An integer field carried in one byte (its low byte).
template <auto M>
struct LowByteField {
  using Struct = typename MemberOf<M>::Struct;
  static constexpr auto kMember = M;
  static constexpr std::size_t kSize = 1;
  static void Pack(const Struct& s, std::uint8_t* out) {
    out[0] = static_cast<std::uint8_t>(static_cast<unsigned>(s.*M) & 0xFFu);
  }
  static void Unpack(const std::uint8_t* in, Struct& s) { s.*M = in[0]; }
};

// A floating-point count carried as a signed 64-bit integer, fraction truncated toward zero.
// Values outside the int64 range (and NaN) saturate instead of invoking undefined behaviour.
template <auto M>
struct Int64Field {
  using Struct = typename MemberOf<M>::Struct;
  static constexpr auto kMember = M;
  static constexpr std::size_t kSize = 8;
  static void Pack(const Struct& s, std::uint8_t* out) {
    const double v = s.*M;
    std::int64_t n = 0;
    if (v != v) {
      n = 0;
    } else if (v >= 9223372036854775807.0) {
      n = std::numeric_limits<std::int64_t>::max();
    } else if (v <= -9223372036854775808.0) {
      n = std::numeric_limits<std::int64_t>::min();
    } else {
      n = static_cast<std::int64_t>(v);
    }
    std::memcpy(out, &n, sizeof n);
  }
  static void Unpack(const std::uint8_t* in, Struct& s) {
    std::int64_t n = 0;
    std::memcpy(&n, in, sizeof n);
    s.*M = static_cast<double>(n);
  }
};

template <class First, class... Rest>
struct FirstOf {
  using type = First;
};

template <class... Fs>
struct Layout {
  using Struct = typename FirstOf<Fs...>::type::Struct;
  static constexpr std::size_t kSize = (Fs::kSize + ... + 0);
  static constexpr std::size_t kFieldCount = sizeof...(Fs);
  static constexpr std::size_t kNotFound = static_cast<std::size_t>(-1);

  // Zero-fills `out` (kSize bytes) and packs every field in list order.
  static void Pack(const Struct& s, std::uint8_t* out) {
    std::memset(out, 0, kSize);
    std::size_t offset = 0;
    ((Fs::Pack(s, out + offset), offset += Fs::kSize), ...);
  }

  // Reads a record packed by Pack back into a value-initialised structure (what a host does
  // that overlays the record); members the layout does not carry stay zero.
  static void Unpack(const std::uint8_t* in, Struct& s) {
    s = Struct{};
    std::size_t offset = 0;
    ((Fs::Unpack(in + offset, s), offset += Fs::kSize), ...);
  }

  // Offset of the first field that carries member M, or kNotFound.
  template <auto M>
  static constexpr std::size_t OffsetOf() {
    std::size_t offset = 0;
    std::size_t found = kNotFound;
    ((found == kNotFound && SameMember<Fs::kMember, M>() ? (found = offset) : 0, offset += Fs::kSize), ...);
    return found;
  }
};

// Picks the override that carries the same member as F, or F itself.
template <class F, class... Overrides>
struct PickField {
  using type = F;
};
template <class F, class O, class... Rest>
struct PickField<F, O, Rest...> {
  using type = std::conditional_t<SameMember<F::kMember, O::kMember>(), O,
                                  typename PickField<F, Rest...>::type>;
};

template <class L, class... Overrides>
struct Override;

// Layout L with each field replaced by the override that carries the same member; keeps one
// field list per structure while a record changes how a few of its fields are packed.
template <class... Fs, class... Overrides>
struct Override<Layout<Fs...>, Overrides...> {
  static_assert(((Layout<Fs...>::template OffsetOf<Overrides::kMember>() !=
                  Layout<Fs...>::kNotFound) && ...),
                "an override names a member that the layout does not carry");
  using type = Layout<typename PickField<Fs, Overrides...>::type...>;
};

}  // namespace orvex::records
