#include "demo/core/cached_files.h"

#include <algorithm>
#include <cctype>

#include "ThostFtdcUserApiDataType.h"
#include "demo/core/gbk.h"
#include "demo/core/records.h"
#include "demo/core/trading_model.h"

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

namespace {

std::string Lower(std::string text) {
  for (char& c : text) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return text;
}

std::string ProductOf(const std::string& code) {
  std::string product;
  for (char c : code) {
    if (!std::isalpha(static_cast<unsigned char>(c))) break;
    product += c;
  }
  return product;
}

}  // namespace

std::optional<CThostFtdcInstrumentField> FindListedInstrument(LibraryWrapper& lib, const std::string& code) {
  const std::string typed(Trimmed(code));
  if (auto exact = FindInstrument(lib, typed)) return exact;
  if (typed.empty()) return std::nullopt;
  std::optional<CThostFtdcInstrumentField> found;
  for (const auto& record : CachedInstruments(lib, "", "", "")) {
    if (Lower(FieldText(record.InstrumentID)) != Lower(typed)) continue;
    if (found) return std::nullopt;  // two listed under the same letters: the case decides
    found = record;
  }
  return found;
}

std::vector<CThostFtdcInstrumentField> ListedFutures(LibraryWrapper& lib, const std::string& code,
                                                     const std::string& tradingDay) {
  auto live = [&](const CThostFtdcInstrumentField& i) {
    return i.ProductClass == THOST_FTDC_PC_Futures && FieldText(i.ExpireDate) >= tradingDay;
  };
  std::vector<CThostFtdcInstrumentField> found;
  const std::string product = ProductOf(code);
  if (!product.empty()) {
    for (const auto& i : CachedInstruments(lib, "", "", "")) {
      if (live(i) && Lower(FieldText(i.ProductID)) == Lower(product)) found.push_back(i);
    }
  }
  if (!found.empty()) return found;
  std::optional<CThostFtdcInstrumentField> next;
  const auto all = CachedInstruments(lib, "", "", "");
  for (const auto& i : all) {
    if (live(i) && (!next || FieldText(i.ExpireDate) < FieldText(next->ExpireDate))) next = i;
  }
  if (!next) return found;
  for (const auto& i : all) {
    if (live(i) && FieldText(i.ProductID) == FieldText(next->ProductID)) found.push_back(i);
  }
  return found;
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
