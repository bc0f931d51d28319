#include "trader/storage/lookups.h"

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <initializer_list>
#include <utility>

#include "trader/storage/file_io.h"
#include "trader/storage/record_file.h"

namespace orvex::storage {

namespace {

enum class Match { All, StartsWith, Equals, FirstEqual };

struct Filter {
  Match match = Match::All;
  FieldSpec field{0, 0};
  std::string_view arg;
};

// The first non-empty argument decides.
Filter Pick(std::initializer_list<std::pair<const char*, Filter>> choices) {
  for (const auto& [text, filter] : choices) {
    if (text != nullptr && text[0] != '\0') {
      Filter f = filter;
      f.arg = text;
      return f;
    }
  }
  return {};
}

// The argument never holds a NUL, so a field that equals it over its length has no NUL there
// either: it is at least as long as the argument.
bool Matches(const std::uint8_t* record, const Filter& f) {
  const std::size_t n = f.arg.size();
  if (n > f.field.width) return false;
  const std::uint8_t* value = record + f.field.offset;
  if (std::memcmp(value, f.arg.data(), n) != 0) return false;
  return f.match == Match::StartsWith || n == f.field.width || value[n] == 0;
}

struct MallocBuffer {
  std::uint8_t* data = nullptr;
  ~MallocBuffer() { std::free(data); }
  std::uint8_t* release() { return std::exchange(data, nullptr); }
};

// Hands `n` leading records of `buf` to the caller, giving back the unused tail.
int HandOut(MallocBuffer& buf, std::size_t n, std::size_t recordSize, std::size_t allocated, void** out) {
  if (n == 0) return 0;
  if (n * recordSize < allocated)
    if (void* shrunk = std::realloc(buf.data, n * recordSize)) buf.data = static_cast<std::uint8_t*>(shrunk);
  *out = buf.release();
  return static_cast<int>(n);
}

int Lookup(std::string_view dataDir, RecordKind kind, const Filter& filter, void** out) {
  if (out == nullptr) return 0;
  *out = nullptr;
  if (!io::UsablePath(dataDir)) return 0;
  const RecordKindInfo& info = KindInfo(kind);
  const auto rs = static_cast<std::size_t>(info.recordSize);
  try {
    io::Fd fd = io::OpenRead(RecordFilePath(dataDir, kind));
    if (!fd) return 0;
    std::uint8_t header[kHeaderSize];
    if (io::ReadAt(fd, header, kHeaderSize, 0) != kHeaderSize) return 0;
    if (std::memcmp(header, info.headerName, info.headerNameBytes) != 0) return 0;
    // Records are read at the kind's own offsets and size: a header that states others
    // describes some other file.
    const HeaderFields h = ParseHeader(header);
    if (h.headerSize != static_cast<std::int64_t>(kHeaderSize) || h.recordSize != info.recordSize) return 0;
    const std::int32_t count = h.count;
    if (count <= 0) return 0;
    // A file whose length disagrees with its header is torn or padded: it yields nothing.
    const std::int64_t expected =
        static_cast<std::int64_t>(kHeaderSize) + static_cast<std::int64_t>(count) * static_cast<std::int64_t>(rs);
    if (io::FileSize(fd) != expected) return 0;
    // A sparse file's size costs nothing: records are allocated for only when the file holds
    // data for all of them, up to its first hole.
    if (platform::DataBeforeFirstHole(fd, expected) < expected) return 0;
    const std::size_t total = static_cast<std::size_t>(count) * rs;

    MallocBuffer buf;
    buf.data = static_cast<std::uint8_t*>(std::malloc(total));
    if (buf.data == nullptr) return 0;
    if (filter.match == Match::All) {
      const std::size_t whole = io::ReadAt(fd, buf.data, total, kHeaderSize) / rs;
      return HandOut(buf, whole, rs, total, out);
    }

    // Slices small enough to stay in cache are read straight behind the records kept so far
    // and matches are moved down in place, so the result is built without a second buffer.
    const std::size_t slice = std::max<std::size_t>(1, (1024 * 1024) / rs) * rs;
    std::size_t kept = 0;
    for (std::size_t at = 0; at < total;) {
      const std::size_t want = std::min(slice, total - at);
      std::uint8_t* dst = buf.data + kept * rs;  // kept * rs <= at, so the slice fits
      const std::size_t got = io::ReadAt(fd, dst, want, static_cast<std::int64_t>(kHeaderSize + at));
      for (std::size_t off = 0; off + rs <= got; off += rs) {
        const std::uint8_t* rec = dst + off;
        if (!Matches(rec, filter)) continue;
        std::uint8_t* slot = buf.data + kept * rs;
        if (slot != rec) std::memcpy(slot, rec, rs);
        ++kept;
        if (filter.match == Match::FirstEqual) return HandOut(buf, kept, rs, total, out);
      }
      if (got < want) break;
      at += want;
    }
    return HandOut(buf, kept, rs, total, out);
  } catch (...) {
    return 0;
  }
}

}  // namespace

int LookupProducts(std::string_view dataDir, const char* exchangeId, const char* productId,
                   void** out) {
  Filter f = Pick({{exchangeId, {Match::StartsWith, field::kProductExchangeId, {}}},
                   {productId, {Match::FirstEqual, field::kProductProductId, {}}}});
  return Lookup(dataDir, RecordKind::Product, f, out);
}

int LookupInstruments(std::string_view dataDir, const char* exchangeId, const char* productId,
                      const char* instrumentId, void** out) {
  Filter f = Pick({{exchangeId, {Match::StartsWith, field::kInstrumentExchangeId, {}}},
                   {productId, {Match::Equals, field::kInstrumentProductId, {}}},
                   {instrumentId, {Match::FirstEqual, field::kInstrumentInstrumentId, {}}}});
  return Lookup(dataDir, RecordKind::Instrument, f, out);
}

int LookupOrders(std::string_view dataDir, const char* tradingDay, const char* instrumentId,
                 const char* orderSysId, void** out) {
  Filter f = Pick({{tradingDay, {Match::Equals, field::kOrderTradingDay, {}}},
                   {instrumentId, {Match::Equals, field::kOrderInstrumentId, {}}},
                   {orderSysId, {Match::FirstEqual, field::kOrderOrderSysId, {}}}});
  return Lookup(dataDir, RecordKind::Order, f, out);
}

int LookupTrades(std::string_view dataDir, const char* tradingDay, const char* instrumentId,
                 const char* tradeId, void** out) {
  Filter f = Pick({{tradingDay, {Match::Equals, field::kTradeTradingDay, {}}},
                   {instrumentId, {Match::Equals, field::kTradeInstrumentId, {}}},
                   {tradeId, {Match::FirstEqual, field::kTradeTradeId, {}}}});
  return Lookup(dataDir, RecordKind::Trade, f, out);
}

}  // namespace orvex::storage
