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

bool Matches(const std::uint8_t* record, const Filter& f) {
  std::string_view value = FieldText(record, f.field);
  if (f.match == Match::StartsWith)
    return value.size() >= f.arg.size() && value.substr(0, f.arg.size()) == f.arg;
  return value == f.arg;
}

struct MallocBuffer {
  std::uint8_t* data = nullptr;
  ~MallocBuffer() { std::free(data); }
  std::uint8_t* release() { return std::exchange(data, nullptr); }
};

// Hands `n` leading records of `buf` to the caller, giving back the unused tail.
int HandOut(MallocBuffer& buf, std::size_t n, std::size_t recordSize, void** out) {
  if (n == 0) return 0;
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
    if (io::ReadAt(fd.get(), header, kHeaderSize, 0) != kHeaderSize) return 0;
    if (std::memcmp(header, info.headerName, info.headerNameBytes) != 0) return 0;
    const std::int32_t count = ParseHeader(header).count;
    if (count <= 0) return 0;
    // A file whose length disagrees with its header is torn or padded: it yields nothing.
    const std::int64_t expected =
        static_cast<std::int64_t>(kHeaderSize) + static_cast<std::int64_t>(count) * static_cast<std::int64_t>(rs);
    if (io::FileSize(fd.get()) != expected) return 0;
    const std::size_t total = static_cast<std::size_t>(count) * rs;

    if (filter.match == Match::FirstEqual) {
      // Read in slices so that an early match stops the read.
      const std::size_t slice = std::max<std::size_t>(1, (256 * 1024) / rs) * rs;
      MallocBuffer chunk;
      chunk.data = static_cast<std::uint8_t*>(std::malloc(std::min(slice, total)));
      if (chunk.data == nullptr) return 0;
      for (std::size_t at = 0; at < total;) {
        const std::size_t want = std::min(slice, total - at);
        const std::size_t got = io::ReadAt(fd.get(), chunk.data, want, static_cast<std::int64_t>(kHeaderSize + at));
        for (std::size_t off = 0; off + rs <= got; off += rs) {
          if (!Matches(chunk.data + off, filter)) continue;
          MallocBuffer one;
          one.data = static_cast<std::uint8_t*>(std::malloc(rs));
          if (one.data == nullptr) return 0;
          std::memcpy(one.data, chunk.data + off, rs);
          return HandOut(one, 1, rs, out);
        }
        if (got < want) break;
        at += want;
      }
      return 0;
    }

    // All records in one read; a filter then keeps its matches in place, in file order.
    MallocBuffer buf;
    buf.data = static_cast<std::uint8_t*>(std::malloc(total));
    if (buf.data == nullptr) return 0;
    const std::size_t whole = io::ReadAt(fd.get(), buf.data, total, kHeaderSize) / rs;
    if (filter.match == Match::All) return HandOut(buf, whole, rs, out);
    std::size_t kept = 0;
    for (std::size_t i = 0; i < whole; ++i) {
      std::uint8_t* rec = buf.data + i * rs;
      if (!Matches(rec, filter)) continue;
      if (kept != i) std::memcpy(buf.data + kept * rs, rec, rs);
      ++kept;
    }
    return HandOut(buf, kept, rs, out);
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
