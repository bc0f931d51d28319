// How the six exchanges differ in what the front checks and books: one row each.
#pragma once

#include <cstring>

namespace orvex::sim {

struct ExchangeRules {
  const char* id;
  // Today's and older positions are closed apart (close-today '3', close-yesterday '4') and
  // answered as two position records; elsewhere a close takes the older lots first.
  bool closes_today_apart;
  // Market price types (any price, best price, five levels) are taken.
  bool takes_market_orders;
};

inline constexpr ExchangeRules kExchangeRules[] = {
    {"SHFE", true, false}, {"DCE", false, true},  {"CZCE", false, true},
    {"CFFEX", false, true}, {"INE", true, false}, {"GFEX", false, true},
};

// An exchange we do not list.
inline constexpr ExchangeRules kCommonRules{"", false, true};

inline const ExchangeRules& RulesOf(const char* exchange) {
  for (const ExchangeRules& r : kExchangeRules)
    if (std::strcmp(r.id, exchange) == 0) return r;
  return kCommonRules;
}

}  // namespace orvex::sim
