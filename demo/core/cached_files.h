// The library's product, instrument, order and trade files, read through its lookups. Every
// block a lookup hands over is given back at once, after its records are copied out.
#pragma once

#include <map>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include "ThostFtdcUserApiStruct.h"
#include "demo/core/library_wrapper.h"

namespace orvex::client {

std::vector<CThostFtdcProductField> CachedProducts(LibraryWrapper& lib, const std::string& exchange,
                                                   const std::string& product);
std::vector<CThostFtdcInstrumentField> CachedInstruments(LibraryWrapper& lib, const std::string& exchange,
                                                         const std::string& product, const std::string& instrument);
std::vector<CThostFtdcOrderField> CachedOrders(LibraryWrapper& lib, const std::string& tradingDay,
                                               const std::string& instrument, const std::string& orderSysId);
std::vector<CThostFtdcTradeField> CachedTrades(LibraryWrapper& lib, const std::string& tradingDay,
                                               const std::string& instrument, const std::string& tradeId);

// The instrument file's record of exactly this instrument.
std::optional<CThostFtdcInstrumentField> FindInstrument(LibraryWrapper& lib, const std::string& instrument);

// Product names of instruments and products, from the files, remembered once found (the
// decoders ask for every row). Safe to use from any thread.
class ProductNames {
 public:
  explicit ProductNames(LibraryWrapper& lib) : lib_(lib) {}
  // "" when the product is not in the product file.
  std::string OfProduct(const std::string& productId);
  // "" when the instrument or its product is not in the files.
  std::string OfInstrument(const std::string& instrumentId);
  // The instrument's volume multiple from the instrument file, 0 when unknown.
  int VolumeMultiple(const std::string& instrumentId);
  // Drops what was remembered (after the files were refreshed).
  void Forget();

 private:
  struct InstrumentFacts {
    std::string productId;
    int volumeMultiple = 0;
  };
  std::optional<InstrumentFacts> Facts(const std::string& instrumentId);

  LibraryWrapper& lib_;
  std::mutex mutex_;
  std::map<std::string, std::string> products_;
  std::map<std::string, InstrumentFacts> instruments_;
};

}  // namespace orvex::client
