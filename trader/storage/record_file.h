// Record files of the data directory: an 84-byte header followed by fixed-size byte records.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <unordered_set>

#include "platform/files.h"

namespace orvex::storage {

enum class RecordKind { Product, Instrument, Order, Trade };

// A fixed-width text field inside a record, read up to its first NUL.
struct FieldSpec {
  std::size_t offset;
  std::size_t width;
};

struct RecordKindInfo {
  RecordKind kind;
  const char* fileName;
  const char* headerName;      // stored NUL-padded in the first 32 header bytes
  std::size_t headerNameBytes;  // how many leading bytes readers compare
  std::int32_t recordSize;
};

inline constexpr std::size_t kHeaderSize = 84;
inline constexpr const char* kFormatVersion = "2026.02.15";

// Header layout: offsets and widths.
inline constexpr std::size_t kHeaderNameOffset = 0, kHeaderNameWidth = 32;
inline constexpr std::size_t kHeaderVersionOffset = 32, kHeaderVersionWidth = 16;
inline constexpr std::size_t kHeaderSizeOffset = 48;    // int64
inline constexpr std::size_t kRecordSizeOffset = 56;    // int32
inline constexpr std::size_t kCountOffset = 60;         // int32
inline constexpr std::size_t kUpdateTimeOffset = 64, kUpdateTimeWidth = 20;

inline constexpr std::array<RecordKindInfo, 4> kRecordKinds{{
    {RecordKind::Product, "product_info.dat", "ORVEX_Products", 14, 301},
    {RecordKind::Instrument, "instrument_info.dat", "ORVEX_Instruments", 17, 599},
    {RecordKind::Order, "order_record.dat", "ORVEX_Orders", 12, 847},
    {RecordKind::Trade, "trade_record.dat", "ORVEX_Trades", 12, 491},
}};

constexpr const RecordKindInfo& KindInfo(RecordKind kind) {
  return kRecordKinds[static_cast<std::size_t>(kind)];
}

inline constexpr std::size_t kProductRecordSize = 301;
inline constexpr std::size_t kInstrumentRecordSize = 599;
inline constexpr std::size_t kOrderRecordSize = 847;
inline constexpr std::size_t kTradeRecordSize = 491;

namespace field {
inline constexpr FieldSpec kProductExchangeId{52, 9};
inline constexpr FieldSpec kProductProductId{137, 81};
inline constexpr FieldSpec kInstrumentExchangeId{31, 9};
inline constexpr FieldSpec kInstrumentInstrumentId{275, 81};
inline constexpr FieldSpec kInstrumentProductId{437, 81};
inline constexpr FieldSpec kOrderExchangeId{175, 9};
inline constexpr FieldSpec kOrderTradingDay{267, 9};
inline constexpr FieldSpec kOrderOrderSysId{280, 21};
inline constexpr std::size_t kOrderStatusOffset = 302;  // one character
inline constexpr FieldSpec kOrderInstrumentId{635, 81};
inline constexpr FieldSpec kTradeExchangeId{84, 9};
inline constexpr FieldSpec kTradeTradeId{93, 21};
inline constexpr std::size_t kTradeDirectionOffset = 114;  // one character
inline constexpr FieldSpec kTradeTradingDay{294, 9};
inline constexpr FieldSpec kTradeInstrumentId{329, 81};
}  // namespace field

// The text of a field: its bytes up to the first NUL, never past its width.
std::string_view FieldText(const std::uint8_t* record, FieldSpec field);

// Data directory, one "/" unless it already ends with "/" or "\", then the file name.
// A trailing backslash is kept as it is, so on Linux it becomes part of the file name.
std::string DataFilePath(std::string_view dataDir, std::string_view fileName);
std::string RecordFilePath(std::string_view dataDir, RecordKind kind);

// Local time as "%Y%m%d%H%M%S000".
std::string UpdateTimeNow();

// The header a writer stores: the kind's name and record size, the given count and time.
std::array<std::uint8_t, kHeaderSize> MakeHeader(RecordKind kind, std::int32_t count,
                                                 std::string_view updateTime);

struct HeaderFields {
  std::string name;  // up to the first NUL of the 32-byte field
  std::string version;
  std::int64_t headerSize;
  std::int32_t recordSize;
  std::int32_t count;
  std::string updateTime;
};
HeaderFields ParseHeader(const std::uint8_t* header84);

// Creates the kind's file with an empty header unless a file already exists at its path.
bool EnsureRecordFile(std::string_view dataDir, RecordKind kind);

// Merges `count` contiguous 301-byte product records by ProductID: a stored record with the
// same ProductID is replaced, any other is appended; a ProductID repeated in the list keeps
// its last content. The file is replaced as a whole, never edited in place.
bool MergeProductFile(std::string_view dataDir, const std::uint8_t* records, std::size_t count);

// Replaces the instrument file by `count` contiguous 599-byte records.
bool RewriteInstrumentFile(std::string_view dataDir, const std::uint8_t* records,
                           std::size_t count);

// Append one record. A torn tail (fewer bytes than one record past the counted ones) is cut
// off; exactly one whole uncounted record, which an append interrupted before its header
// update leaves, is counted. A header that disagrees with the file in any other way refuses
// the append and leaves the file as it is.
bool AppendOrderRecord(std::string_view dataDir, const std::uint8_t* record847);
bool AppendTradeRecord(std::string_view dataDir, const std::uint8_t* record491);

// What identifies a record within its trading day: exchange, order number and status for an
// order; exchange, trade ID and direction for a trade (both sides of a trade between two
// orders of one account carry the same trade ID).
std::string RecordKey(RecordKind kind, const std::uint8_t* record);
std::string_view RecordTradingDay(RecordKind kind, const std::uint8_t* record);

enum class AppendResult { Appended, AlreadyRecorded, Failed };

// Appends order or trade records at most once per key: the front sends a whole day's returns
// again after every reconnection, and a new process sees them again. The keys of the file's
// records of one trading day (the day of the latest record offered) are read at the first
// append and kept; records other writers add later are picked up from the header's count, so
// the file stays the reference. Memory is bounded by one day's records. One thread at a time.
class RecordAppender {
 public:
  explicit RecordAppender(RecordKind kind) : kind_(kind) {}
  RecordAppender(const RecordAppender&) = delete;
  RecordAppender& operator=(const RecordAppender&) = delete;

  AppendResult Append(std::string_view dataDir, const std::uint8_t* record);

  // The file and day the keys belong to and how many of its records were looked at.
  struct Index {
    std::string path;
    platform::FileIdentity file;
    std::string day;
    std::int64_t scanned = 0;
    std::unordered_set<std::string> keys;
  };

 private:
  RecordKind kind_;
  Index index_;
};

}  // namespace orvex::storage
