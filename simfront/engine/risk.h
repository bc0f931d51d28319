// Risk and funds: whether an order may go in (its fields, its price, the money or the position
// it needs), the price a price type resolves to, what pending orders hold of the account, the
// most an investor may order, what a trade does to the account, and what the account is worth.
// Accounts are handed in: nothing here reads the store.
#pragma once

#include <cstdint>
#include <utility>

#include "ThostFtdcUserApiStruct.h"
#include "simfront/engine/order.h"
#include "simfront/engine/ledger.h"
#include "simfront/market/market.h"
#include "simfront/market/refdata.h"

namespace orvex::sim {

class Risk {
 public:
  Risk(const Universe& universe, const Market& market) : universe_(universe), market_(market) {}

  // The price an order of `q`'s price type goes in at, and whether what does not trade at once
  // is cancelled (IOC and market orders). False for an unknown price type.
  bool ResolvePrice(const CThostFtdcInputOrderField& q, std::size_t inst, double* price, bool* immediate) const;
  // 0 when the order may go in (`limit_ticks` then holds its price), else the refusal's error ID.
  // `status` is the instrument's trading status; a triggered conditional order (`for_trigger`)
  // is checked for funds only now.
  int Validate(const Account* a, const CThostFtdcInputOrderField& q, std::size_t inst, char status, bool for_trigger,
               std::int64_t* limit_ticks) const;
  // The most `a` may open or close as `q` asks (q.MaxVolume).
  void MaxOrderVolume(const Account& a, std::size_t inst, CThostFtdcQryMaxOrderVolumeField& q) const;

  Funds FundsOf(const Account& a) const;
  // Re-books what the order holds: frozen margin and commission, and the closing volume held in
  // its position. Done orders and untouched conditional orders hold nothing.
  void Hold(Order& o) const;
  // Gives back the closing volume the order holds in its position.
  static void ReleaseHeld(Order& o);
  // The trade's commission and close profit, booked into the account and its position.
  std::pair<double, double> BookTrade(Account& a, const CThostFtdcTradeField& t) const;

  const ProductRates& Rates(std::size_t i) const { return universe_.RatesOf(i); }
  int Multiple(std::size_t i) const { return universe_.instruments[i].field.VolumeMultiple; }
  bool ClosesTodayApart(std::size_t i) const { return universe_.instruments[i].rules.closes_today_apart; }

 private:
  int CheckTerms(const CThostFtdcInputOrderField& q, bool for_trigger) const;
  int CheckPrice(const CThostFtdcInputOrderField& q, std::size_t inst, double* price) const;
  int CheckFunds(const Account& a, const CThostFtdcInputOrderField& q, std::size_t inst, double price,
                 bool for_trigger) const;
  int CheckClosable(const Account& a, const CThostFtdcInputOrderField& q, std::size_t inst) const;
  double OpenTrade(Account& a, std::size_t inst, const CThostFtdcTradeField& t) const;
  std::pair<double, double> CloseTrade(Position& p, std::size_t inst, const CThostFtdcTradeField& t) const;

  const Universe& universe_;
  const Market& market_;
};

}  // namespace orvex::sim
