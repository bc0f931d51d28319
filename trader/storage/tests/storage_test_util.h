// Helpers shared by the storage tests: scratch directories, raw file access and record builders
// that encode the on-disk format independently of the code under test.
#pragma once

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <stdexcept>
#include <string>
#include <utility>
#include <vector>

#include "platform/tests/access_testing.h"
#include "sdk/tests/temp_dir.h"
#include "trader/storage/record_file.h"
#include "trader/tests/test_clock_text.h"

namespace orvex::storage::testing {

using Bytes = std::vector<std::uint8_t>;

using orvex::test::TempDir;

using platform::testing::AsCaptured;
using platform::testing::OthersMayRead;
using platform::testing::OwnerOnly;

using orvex::test::ReadFile;

inline void WriteFile(const std::string& path, std::string_view content) {
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out.write(content.data(), static_cast<std::streamsize>(content.size()));
}

// True when `s` has the layout of `shape`: '#' stands for one ASCII digit, anything else for
// itself. (std::regex trips a false -Wmaybe-uninitialized under the sanitizers with g++ 12.)
inline bool HasShape(std::string_view s, std::string_view shape) {
  if (s.size() != shape.size()) return false;
  for (std::size_t i = 0; i < s.size(); ++i) {
    if (shape[i] == '#' ? (s[i] < '0' || s[i] > '9') : s[i] != shape[i]) return false;
  }
  return true;
}

// Seconds between a local time given by its fields and now.
inline double SecondsFromNow(int year, int month, int day, int hour, int minute, int second) {
  std::tm tm{};
  tm.tm_year = year - 1900;
  tm.tm_mon = month - 1;
  tm.tm_mday = day;
  tm.tm_hour = hour;
  tm.tm_min = minute;
  tm.tm_sec = second;
  tm.tm_isdst = -1;
  return std::abs(std::difftime(std::mktime(&tm), std::time(nullptr)));
}

using orvex::testing::U8;

inline std::string AsString(const Bytes& b) { return std::string(b.begin(), b.end()); }

// A record of `kind` with the given text fields; its last byte carries `tag` so that two
// versions of the same key can be told apart.
inline Bytes MakeRecord(RecordKind kind, std::initializer_list<std::pair<FieldSpec, std::string_view>> fields,
                        std::uint8_t tag) {
  Bytes r(static_cast<std::size_t>(KindInfo(kind).recordSize), 0);
  for (const auto& [f, text] : fields) std::memcpy(r.data() + f.offset, text.data(), std::min(text.size(), f.width));
  r.back() = tag;
  return r;
}

inline Bytes Product(std::string_view exchange, std::string_view productId, std::uint8_t tag) {
  return MakeRecord(RecordKind::Product, {{field::kProductExchangeId, exchange}, {field::kProductProductId, productId}},
                    tag);
}

inline Bytes Concat(const std::vector<Bytes>& records) {
  Bytes all;
  for (const auto& r : records) all.insert(all.end(), r.begin(), r.end());
  return all;
}

inline void PutLe(std::string& s, std::size_t at, std::uint64_t v, int bytes) {
  for (int i = 0; i < bytes; ++i) s[at + i] = static_cast<char>((v >> (8 * i)) & 0xFF);
}

inline std::uint64_t GetLe(const std::string& s, std::size_t at, int bytes) {
  std::uint64_t v = 0;
  for (int i = 0; i < bytes; ++i) v |= static_cast<std::uint64_t>(static_cast<std::uint8_t>(s[at + i])) << (8 * i);
  return v;
}

// The 84-byte header, spelled out field by field.
inline std::string RawHeader(std::string_view name, std::int32_t recordSize, std::int32_t count,
                             std::string_view time = "20260105093000000") {
  std::string h(84, '\0');
  h.replace(0, name.size(), name);
  h.replace(32, 10, "2026.02.15");
  PutLe(h, 48, 84, 8);
  PutLe(h, 56, static_cast<std::uint32_t>(recordSize), 4);
  PutLe(h, 60, static_cast<std::uint32_t>(count), 4);
  h.replace(64, time.size(), time);
  return h;
}

inline std::string RawFile(RecordKind kind, const std::vector<Bytes>& records) {
  const auto& info = KindInfo(kind);
  return RawHeader(info.headerName, info.recordSize, static_cast<std::int32_t>(records.size())) +
         AsString(Concat(records));
}

inline std::int32_t HeaderCount(const std::string& file) { return static_cast<std::int32_t>(GetLe(file, 60, 4)); }

// Checks a header written by the library: exact fields, and an update time of "now".
inline void ExpectHeader(const std::string& file, RecordKind kind, std::int32_t count) {
  const auto& info = KindInfo(kind);
  ASSERT_GE(file.size(), 84u);
  std::string name(32, '\0');
  name.replace(0, std::strlen(info.headerName), info.headerName);
  EXPECT_EQ(file.substr(0, 32), name);
  EXPECT_EQ(file.substr(32, 16), std::string("2026.02.15") + std::string(6, '\0'));
  EXPECT_EQ(GetLe(file, 48, 8), 84u);
  EXPECT_EQ(GetLe(file, 56, 4), static_cast<std::uint64_t>(info.recordSize));
  EXPECT_EQ(HeaderCount(file), count);
  std::string time = file.substr(64, 20);
  ASSERT_TRUE(HasShape(time.substr(0, 17), "##############000")) << time;
  EXPECT_EQ(time.substr(17), std::string(3, '\0'));
  auto num = [&](std::size_t at, std::size_t n) { return std::stoi(time.substr(at, n)); };
  EXPECT_LE(SecondsFromNow(num(0, 4), num(4, 2), num(6, 2), num(8, 2), num(10, 2), num(12, 2)), 5.0)
      << "update time " << time;
}

// The records of a file, split after its header.
inline std::vector<Bytes> Records(const std::string& file, RecordKind kind) {
  const auto rs = static_cast<std::size_t>(KindInfo(kind).recordSize);
  std::vector<Bytes> out;
  for (std::size_t at = 84; at + rs <= file.size(); at += rs) out.emplace_back(file.begin() + at, file.begin() + at + rs);
  return out;
}

}  // namespace orvex::storage::testing
