// The record files as the lookups and the appends meet them: arbitrary bytes as the file. The
// first byte picks the kind, the filter and whether an append follows. A lookup may only hand
// out whole records the file holds; an append either refuses and leaves the file as it was, or
// leaves a file whose header counts exactly the records it holds.
#include <unistd.h>

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <iterator>
#include <string>

#include "trader/storage/lookups.h"
#include "trader/storage/record_file.h"

namespace storage = orvex::storage;

namespace {

const std::string& Dir() {
  static const std::string dir = [] {
    char pattern[] = "/tmp/orvex-record-fuzz-XXXXXX";
    const char* made = mkdtemp(pattern);
    if (made == nullptr) std::abort();
    return std::string(made);
  }();
  return dir;
}

std::string ReadAll(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

void WriteAll(const std::string& path, const std::uint8_t* data, std::size_t size) {
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out.write(reinterpret_cast<const char*>(data), static_cast<std::streamsize>(size));
}

int Lookup(storage::RecordKind kind, int filter, void** out) {
  // Filters: everything, by prefix or whole field, and the first match.
  const char* none = "";
  const char* a = filter == 1 ? "SH" : none;
  const char* b = filter == 2 ? "rb" : none;
  const char* c = filter == 3 ? "1001" : none;
  const std::string& dir = Dir();
  switch (kind) {
    case storage::RecordKind::Product:
      return storage::LookupProducts(dir, a, b, out);
    case storage::RecordKind::Instrument:
      return storage::LookupInstruments(dir, a, b, c, out);
    case storage::RecordKind::Order:
      return storage::LookupOrders(dir, filter == 1 ? "20260101" : none, b, c, out);
    case storage::RecordKind::Trade:
      return storage::LookupTrades(dir, filter == 1 ? "20260101" : none, b, c, out);
  }
  return 0;
}

void CheckCounted(const std::string& file, const storage::RecordKindInfo& info) {
  if (file.size() < storage::kHeaderSize) std::abort();
  const auto h = storage::ParseHeader(reinterpret_cast<const std::uint8_t*>(file.data()));
  if (h.headerSize != static_cast<std::int64_t>(storage::kHeaderSize) || h.recordSize != info.recordSize) std::abort();
  if (file.size() != storage::kHeaderSize + static_cast<std::size_t>(h.count) * info.recordSize) std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size < 1) return 0;
  const auto kind = static_cast<storage::RecordKind>(data[0] & 3);
  const int filter = (data[0] >> 2) & 3;
  const bool append = (data[0] & 16) != 0;
  const storage::RecordKindInfo& info = storage::KindInfo(kind);
  const std::string path = storage::RecordFilePath(Dir(), kind);
  WriteAll(path, data + 1, size - 1);

  void* out = nullptr;
  const int n = Lookup(kind, filter, &out);
  if (n < 0 || (n == 0) != (out == nullptr)) std::abort();
  if (n > 0) {
    const std::size_t bytes = static_cast<std::size_t>(n) * info.recordSize;
    if (bytes + storage::kHeaderSize > size - 1) std::abort();
    unsigned sum = 0;
    for (std::size_t i = 0; i < bytes; ++i) sum += static_cast<const unsigned char*>(out)[i];
    if (sum == 0xFFFFFFFFu) std::abort();
    std::free(out);
  }

  if (append && (kind == storage::RecordKind::Order || kind == storage::RecordKind::Trade)) {
    std::string record(static_cast<std::size_t>(info.recordSize), '\0');
    // A record of today's file day, with the numbers that make it new to the file.
    std::memcpy(record.data() + (kind == storage::RecordKind::Order ? 267 : 294), "20260101", 8);
    std::memcpy(record.data() + (kind == storage::RecordKind::Order ? 280 : 93), "fz", 2);
    const std::string before = ReadAll(path);
    const auto* r = reinterpret_cast<const std::uint8_t*>(record.data());
    const bool appended =
        kind == storage::RecordKind::Order ? storage::AppendOrderRecord(Dir(), r) : storage::AppendTradeRecord(Dir(), r);
    const std::string after = ReadAll(path);
    if (appended) {
      CheckCounted(after, info);
    } else if (after != before) {
      std::abort();
    }
  }
  return 0;
}
