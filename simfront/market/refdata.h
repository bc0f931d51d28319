// The simulated front's reference universe: the six Chinese futures exchanges, their products
// (real codes, names, multipliers, ticks, margin ratios, fees) and a contract list made from a
// base day, plus a static market state. Generation is deterministic in (base day, seed), so a
// restart rebuilds exactly the same universe from the two values kept in the store.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <unordered_map>
#include <vector>

#include "ThostFtdcUserApiStruct.h"
#include "simfront/market/exchange_rules.h"

namespace orvex::sim {

struct ProductRates {
  double exchange_margin = 0;  // ratio by money, both sides
  double broker_margin = 0;
  bool fee_by_money = false;
  double open_fee = 0;          // ratio by money or yuan per lot
  double close_fee = 0;
  double close_today_fee = 0;
  double order_fee = 0;         // per order and per cancellation (CFFEX index futures)
  double limit_ratio = 0;       // daily price limit
};

struct Instrument {
  CThostFtdcInstrumentField field{};
  CThostFtdcDepthMarketDataField market{};  // TradingDay/ActionDay filled when answered
  std::size_t product = 0;                  // index into Universe::products
  ExchangeRules rules = kCommonRules;        // of its exchange
};

struct Universe {
  std::vector<CThostFtdcExchangeField> exchanges;
  std::vector<CThostFtdcProductField> products;
  std::vector<ProductRates> rates;  // parallel to products
  std::vector<Instrument> instruments;
  std::unordered_map<std::string, std::size_t> by_instrument;
  std::unordered_map<std::string, std::size_t> by_product;

  const Instrument* FindInstrument(const std::string& id) const;
  // Where an instrument stands in `instruments` (and in the market, which follows that order).
  std::optional<std::size_t> IndexOf(const std::string& id) const;
  const CThostFtdcProductField* FindProduct(const std::string& id) const;
  const ProductRates& RatesOf(std::size_t instrument) const { return rates[instruments[instrument].product]; }
};

// base_day: YYYYMMDD the contract months count from.
Universe BuildUniverse(const std::string& base_day, std::uint64_t seed);

}  // namespace orvex::sim
