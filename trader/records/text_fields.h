// Field kinds of the text records and the record template that joins them.
//
// A text record is a table: capacity, separator and the list of fields, each naming its
// member and how it is written. Widths are known at compile time, so a record is rendered
// into one stack buffer of its longest possible length without any bounds checks.
#pragma once

#include <cstddef>
#include <cstring>
#include <string_view>
#include <type_traits>

#include "trader/records/format_number.h"
#include "trader/records/layout.h"
#include "trader/records/record_types.h"

namespace orvex::records {

enum class FieldKind { kText, kInt, kCode, kFixed, kFirstCode };

// Fixed-width character array up to its first NUL; one without a NUL is taken whole.
template <auto M>
struct Text {
  using Struct = typename MemberOf<M>::Struct;
  using Type = typename MemberOf<M>::Type;
  static_assert(std::is_same_v<std::remove_extent_t<Type>, char> && std::rank_v<Type> == 1);
  static constexpr auto kMember = M;
  static constexpr FieldKind kKind = FieldKind::kText;
  static constexpr std::size_t kMaxChars = std::extent_v<Type>;

  static char* Write(const Struct& s, char* p) {
    const char* text = s.*M;
    // Copying the whole width is one fixed-size move; the bytes after the NUL are then
    // overwritten by whatever follows.
    std::memcpy(p, text, kMaxChars);
    const void* nul = std::memchr(text, '\0', kMaxChars);
    return p + (nul ? static_cast<const char*>(nul) - text : kMaxChars);
  }
};

// 32-bit or 16-bit integer in decimal.
template <auto M>
struct Int {
  using Struct = typename MemberOf<M>::Struct;
  using Type = typename MemberOf<M>::Type;
  static_assert(std::is_same_v<Type, int> || std::is_same_v<Type, short>);
  static constexpr auto kMember = M;
  static constexpr FieldKind kKind = FieldKind::kInt;
  static constexpr std::size_t kMaxChars = std::is_same_v<Type, int> ? 11 : 6;

  static char* Write(const Struct& s, char* p) { return WriteInt(s.*M, p); }
};

// Single-character enumeration as the decimal value of the byte taken as signed.
template <auto M>
struct Code {
  using Struct = typename MemberOf<M>::Struct;
  using Type = typename MemberOf<M>::Type;
  static_assert(std::is_same_v<Type, char>);
  static constexpr auto kMember = M;
  static constexpr FieldKind kKind = FieldKind::kCode;
  static constexpr std::size_t kMaxChars = 4;

  static char* Write(const Struct& s, char* p) {
    return WriteInt(static_cast<signed char>(s.*M), p);
  }
};

// Only the first byte of a combined flag array (the flag of the first leg), as a code.
template <auto M>
struct FirstCode {
  using Struct = typename MemberOf<M>::Struct;
  using Type = typename MemberOf<M>::Type;
  static_assert(std::is_same_v<std::remove_extent_t<Type>, char> && std::rank_v<Type> == 1);
  static constexpr auto kMember = M;
  static constexpr FieldKind kKind = FieldKind::kFirstCode;
  static constexpr std::size_t kMaxChars = 4;

  static char* Write(const Struct& s, char* p) {
    return WriteInt(static_cast<signed char>((s.*M)[0]), p);
  }
};

// Double with six decimals.
template <auto M>
struct Fixed {
  using Struct = typename MemberOf<M>::Struct;
  using Type = typename MemberOf<M>::Type;
  static_assert(std::is_same_v<Type, double>);
  static constexpr auto kMember = M;
  static constexpr FieldKind kKind = FieldKind::kFixed;
  static constexpr std::size_t kMaxChars = kFixed6MaxChars;

  static char* Write(const Struct& s, char* p) { return WriteFixed6(s.*M, p); }
};

enum class Separator { kTab, kTabSpace, kSlashT };

constexpr std::string_view SeparatorText(Separator s) {
  switch (s) {
    case Separator::kTab:
      return "\t";
    case Separator::kTabSpace:
      return "\t ";
    case Separator::kSlashT:
      // Two characters, a slash and the letter t, as the hosts have always parsed it.
      return "/t";
  }
  return "\t";
}

template <std::size_t Capacity, Separator Sep, class... Fs>
struct TextRecord {
  using Struct = typename FirstOf<Fs...>::type::Struct;
  static_assert((std::is_same_v<typename Fs::Struct, Struct> && ...));
  using Fields = TypeList<Fs...>;

  // Size of the host's delivery buffer, terminator included.
  static constexpr std::size_t kCapacity = Capacity;
  static constexpr std::string_view kSeparator = SeparatorText(Sep);
  static constexpr std::size_t kFieldCount = sizeof...(Fs);
  static constexpr std::size_t kMaxChars =
      (Fs::kMaxChars + ... + 0) + (kFieldCount - 1) * kSeparator.size();

  // Writes the record into p (room for kMaxChars bytes, no NUL added); returns the end.
  static char* Write(const Struct& s, char* p) { return WriteAll<Fs...>(s, p); }

 private:
  template <class F>
  static char* WriteNext(const Struct& s, char* p) {
    std::memcpy(p, kSeparator.data(), kSeparator.size());
    return F::Write(s, p + kSeparator.size());
  }
  template <class First, class... Rest>
  static char* WriteAll(const Struct& s, char* p) {
    p = First::Write(s, p);
    ((p = WriteNext<Rest>(s, p)), ...);
    return p;
  }
};

}  // namespace orvex::records
