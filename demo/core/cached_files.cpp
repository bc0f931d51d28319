/*
 * Turns the record blocks returned by the library's lookups into vectors of SDK structs and
 * answers small questions from them. The Cached functions fetch a block and a count and hand both
 * to TakeRecords, which unpacks the records and releases the block. FindInstrument and
 * NearestContract search such vectors afresh on each call. ProductNames instead keeps two maps
 * behind a mutex, filled by the first lookup and refilled by the first one after Forget.
 */
#include "demo/core/cached_files.h"

#include <algorithm>
#include <cctype>

#include "ThostFtdcUserApiDataType.h"
#include "demo/core/gbk.h"
#include "demo/core/records.h"

namespace orvex::client {
namespace {

// Copies `count` file records out of `block`, then gives the block back.
template <class S>
std::vector<S> TakeRecords(LibraryWrapper& lib, std::int32_t count, void* block) {
  std::vector<S> out;
  // A zero or negative count gives an empty vector, and so does a null block.
  if (block != nullptr && count > 0) {
    out.reserve(static_cast<std::size_t>(count));
    const auto* bytes = static_cast<const std::uint8_t*>(block);
    // Steps by the record's size in the file, which need not equal sizeof(S); Unpack builds the
    // struct from those bytes.
    for (std::int32_t i = 0; i < count; ++i) out.push_back(Unpack<S>(bytes + i * kRecordSize<S>));
  }
  lib.ReleaseBlock(block);
  return out;
}

}  // namespace

std::vector<CThostFtdcProductField> CachedProducts(LibraryWrapper& lib, const std::string& exchange,
                                                   const std::string& product) {
  void* block = nullptr;
  const std::int32_t n = lib.GetCachedProducts(exchange, product, &block);
  return TakeRecords<CThostFtdcProductField>(lib, n, block);
}

std::vector<CThostFtdcInstrumentField> CachedInstruments(LibraryWrapper& lib, const std::string& exchange,
                                                         const std::string& product, const std::string& instrument) {
  void* block = nullptr;
  const std::int32_t n = lib.GetCachedInstruments(exchange, product, instrument, &block);
  return TakeRecords<CThostFtdcInstrumentField>(lib, n, block);
}

std::vector<CThostFtdcOrderField> CachedOrders(LibraryWrapper& lib, const std::string& tradingDay,
                                               const std::string& instrument, const std::string& orderSysId) {
  void* block = nullptr;
  const std::int32_t n = lib.GetCachedOrders(tradingDay, instrument, orderSysId, &block);
  return TakeRecords<CThostFtdcOrderField>(lib, n, block);
}

std::vector<CThostFtdcTradeField> CachedTrades(LibraryWrapper& lib, const std::string& tradingDay,
                                               const std::string& instrument, const std::string& tradeId) {
  void* block = nullptr;
  const std::int32_t n = lib.GetCachedTrades(tradingDay, instrument, tradeId, &block);
  return TakeRecords<CThostFtdcTradeField>(lib, n, block);
}

std::optional<CThostFtdcInstrumentField> FindInstrument(LibraryWrapper& lib, const std::string& instrument) {
  // An empty id would act as no filter and fetch the whole instrument file.
  if (instrument.empty()) return std::nullopt;
  for (const auto& record : CachedInstruments(lib, "", "", instrument)) {
    // The lookup may return more than the exact id, so the full text is compared before a record
    // is accepted.
    if (FieldText(record.InstrumentID) == instrument) return record;
  }
  return std::nullopt;
}

std::string NearestContract(LibraryWrapper& lib, const std::string& code, const std::string& tradingDay) {
  std::string product;
  // Takes the leading letters: rb2605 gives rb. A code that starts with a digit gives an empty
  // product, which lists every instrument.
  for (char c : code) {
    if (!std::isalpha(static_cast<unsigned char>(c))) break;
    product += c;
  }
  auto listed = CachedInstruments(lib, "", product, "");
  // Other products are considered just when this one has no record at all.
  if (listed.empty()) listed = CachedInstruments(lib, "", "", "");
  if (listed.empty()) return {};
  // Expiry dates are year, month, day digits, so text order is date order and the first match
  // below is the nearest.
  std::sort(listed.begin(), listed.end(),
            [](const auto& a, const auto& b) { return FieldText(a.ExpireDate) < FieldText(b.ExpireDate); });
  const auto pick = std::find_if(listed.begin(), listed.end(), [&](const auto& i) {
    // A contract expiring on the trading day itself still counts.
    return i.ProductClass == THOST_FTDC_PC_Futures && FieldText(i.ExpireDate) >= tradingDay;
  });
  // With no such future, the earliest expiring record is used, whatever its class.
  return FieldText((pick != listed.end() ? *pick : listed.front()).InstrumentID);
}

void ProductNames::LoadLocked() {
  if (loaded_) return;
  // Set before reading, so empty files are not read again on each lookup; it takes Forget to
  // trigger another read.
  loaded_ = true;
  ++loads_;
  products_.clear();
  instruments_.clear();
  for (const auto& p : CachedProducts(lib_, "", "")) products_[FieldText(p.ProductID)] = FieldText(p.ProductName);
  for (const auto& i : CachedInstruments(lib_, "", "", "")) {
    instruments_[FieldText(i.InstrumentID)] = InstrumentFacts{FieldText(i.ProductID), i.VolumeMultiple};
  }
}

std::string ProductNames::OfProduct(const std::string& productId) {
  std::lock_guard lock(mutex_);
  LoadLocked();
  auto it = products_.find(productId);
  return it == products_.end() ? std::string() : it->second;
}

std::string ProductNames::OfInstrument(const std::string& instrumentId) {
  std::lock_guard lock(mutex_);
  LoadLocked();
  auto it = instruments_.find(instrumentId);
  // The name takes two steps: instrument to product id, then product id to name. A gap in either
  // gives an empty string.
  if (it == instruments_.end()) return {};
  auto product = products_.find(it->second.productId);
  return product == products_.end() ? std::string() : product->second;
}

int ProductNames::VolumeMultiple(const std::string& instrumentId) {
  std::lock_guard lock(mutex_);
  LoadLocked();
  auto it = instruments_.find(instrumentId);
  return it == instruments_.end() ? 0 : it->second.volumeMultiple;
}

// Clears just the flag. The old entries stay in memory until the next lookup, which replaces them
// while holding the lock.
void ProductNames::Forget() {
  std::lock_guard lock(mutex_);
  loaded_ = false;
}

int ProductNames::Loads() const {
  std::lock_guard lock(mutex_);
  return loads_;
}

}  // namespace orvex::client
