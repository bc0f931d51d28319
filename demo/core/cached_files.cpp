#include "demo/core/cached_files.h"

#include "demo/core/gbk.h"
#include "demo/core/records.h"

namespace orvex::client {
namespace {

// Copies `count` file records out of `block`, then gives the block back.
template <class S>
std::vector<S> TakeRecords(LibraryWrapper& lib, std::int32_t count, void* block) {
  std::vector<S> out;
  if (block != nullptr && count > 0) {
    out.reserve(static_cast<std::size_t>(count));
    const auto* bytes = static_cast<const std::uint8_t*>(block);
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
  if (instrument.empty()) return std::nullopt;
  for (const auto& record : CachedInstruments(lib, "", "", instrument)) {
    if (FieldText(record.InstrumentID) == instrument) return record;
  }
  return std::nullopt;
}

std::string ProductNames::OfProduct(const std::string& productId) {
  if (productId.empty()) return {};
  {
    std::lock_guard lock(mutex_);
    if (auto it = products_.find(productId); it != products_.end()) return it->second;
  }
  for (const auto& record : CachedProducts(lib_, "", productId)) {
    if (FieldText(record.ProductID) != productId) continue;
    std::string name = FieldText(record.ProductName);
    std::lock_guard lock(mutex_);
    products_[productId] = name;
    return name;
  }
  return {};
}

std::optional<ProductNames::InstrumentFacts> ProductNames::Facts(const std::string& instrumentId) {
  {
    std::lock_guard lock(mutex_);
    if (auto it = instruments_.find(instrumentId); it != instruments_.end()) return it->second;
  }
  const auto record = FindInstrument(lib_, instrumentId);
  if (!record) return std::nullopt;
  InstrumentFacts facts{FieldText(record->ProductID), record->VolumeMultiple};
  std::lock_guard lock(mutex_);
  instruments_[instrumentId] = facts;
  return facts;
}

std::string ProductNames::OfInstrument(const std::string& instrumentId) {
  const auto facts = Facts(instrumentId);
  return facts ? OfProduct(facts->productId) : std::string();
}

int ProductNames::VolumeMultiple(const std::string& instrumentId) {
  const auto facts = Facts(instrumentId);
  return facts ? facts->volumeMultiple : 0;
}

void ProductNames::Forget() {
  std::lock_guard lock(mutex_);
  products_.clear();
  instruments_.clear();
}

}  // namespace orvex::client
