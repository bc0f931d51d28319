// The library's product, instrument, order and trade files, read through its lookups. Every
// block a lookup hands over is given back at once, after its records are copied out.
#pragma once

#include <mutex>
#include <optional>
#include <string>
#include <unordered_map>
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
// The record of the instrument a trader typed: exactly `code`, else the one listed under it with
// its letters in another case ("RB2701" finds rb2701, "sa701" SA701).
std::optional<CThostFtdcInstrumentField> FindListedInstrument(LibraryWrapper& lib, const std::string& code);
// The futures that may stand in for `code`: those of its product (the letters before its month)
// not yet expired on `tradingDay`; when it has none, those of the product whose future expires
// next. Empty when the file is.
std::vector<CThostFtdcInstrumentField> ListedFutures(LibraryWrapper& lib, const std::string& code,
                                                     const std::string& tradingDay);

// Product names and volume multiples of the instruments in the library's files, read once and
// then looked up in memory (the decoders ask for every row, on the callback thread). Read again
// after the library rewrote its files. Safe to use from any thread.
class ProductNames {
 public:
  explicit ProductNames(LibraryWrapper& lib) : lib_(lib) {}
  // "" when the product is not in the product file.
  std::string OfProduct(const std::string& productId);
  // "" when the instrument or its product is not in the files.
  std::string OfInstrument(const std::string& instrumentId);
  // The instrument's volume multiple from the instrument file, 0 when unknown.
  int VolumeMultiple(const std::string& instrumentId);
  // The files changed: the next lookup reads them again.
  void Forget();
  // How often the files were read (each read takes both files whole).
  int Loads() const;

 private:
  struct InstrumentFacts {
    std::string productId;
    int volumeMultiple = 0;
  };
  // Reads both files when nothing is loaded; call with the lock held.
  void LoadLocked();

  LibraryWrapper& lib_;
  mutable std::mutex mutex_;
  bool loaded_ = false;
  int loads_ = 0;
  std::unordered_map<std::string, std::string> products_;
  std::unordered_map<std::string, InstrumentFacts> instruments_;
};

}  // namespace orvex::client
