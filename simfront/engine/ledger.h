// Positions and funds of an investor, and the formulas that tie them together.
//
// Mark-to-market by date, as brokers' statements are: a position opened today is valued from
// its open price, one carried from an earlier day from the previous settlement price.
//   margin (per lot)     = previous settlement × multiplier × volume × broker margin ratio
//   commission           = ratio × price × multiplier × volume (by money) or fee × volume (by volume),
//                          with the close-today rate for today's lots
//   close profit         = (close price − basis) × multiplier × volume, sign by direction
//   position profit      = (last price − basis) × multiplier × volume, sign by direction
//   balance              = pre-balance + deposit − withdraw + close profit + position profit − commission
//   available            = balance − current margin − frozen margin − frozen commission
//   withdraw quota       = max(0, available − max(0, position profit))
// Frozen margin and commission belong to pending opening orders (commission also to closing
// ones), for their remaining volume at their limit price.
#pragma once

#include <algorithm>
#include <map>
#include <string>
#include <tuple>
#include <vector>

#include "simfront/market/refdata.h"

namespace orvex::sim {

enum class FeeKind { kOpen, kClose, kCloseToday };

inline double Fee(const ProductRates& r, FeeKind kind, double price, int volume, int multiple) {
  const double rate = kind == FeeKind::kOpen ? r.open_fee : kind == FeeKind::kClose ? r.close_fee : r.close_today_fee;
  return r.fee_by_money ? rate * price * multiple * volume : rate * volume;
}

inline double Margin(const ProductRates& r, double pre_settlement, int volume, int multiple) {
  return pre_settlement * multiple * volume * r.broker_margin;
}

inline double ExchangeMargin(const ProductRates& r, double pre_settlement, int volume, int multiple) {
  return pre_settlement * multiple * volume * r.exchange_margin;
}

// One opening trade and what is left of it.
struct Lot {
  std::string open_date;  // trading day of the opening trade
  std::string trade_id;
  double open_price = 0;
  double basis = 0;  // open price today, previous settlement on later days
  int volume = 0;    // still open
  bool today = false;
  int close_volume = 0;  // closed today
  double close_amount = 0;
  double close_profit_by_date = 0;
  double close_profit_by_trade = 0;
};

// Long ('0' buy) or short ('1' sell) lots of one instrument and hedge flag.
struct Position {
  std::size_t instrument = 0;
  char direction = '0';
  char hedge = '1';
  int yd_start = 0;  // volume carried into the day
  std::vector<Lot> lots;  // in opening order: earlier days first
  int open_volume = 0;
  int close_volume = 0;
  double open_amount = 0;
  double close_amount = 0;
  double commission = 0;
  double close_profit_by_date = 0;
  double close_profit_by_trade = 0;
  int frozen_today = 0;  // volume held by pending closing orders
  int frozen_yd = 0;
  // Sums over the open lots, kept as lots open and close: funds are figured at every order.
  int live = 0;
  double basis_value = 0;  // basis x volume

  int Volume() const { return live; }
  int TodayVolume() const {
    int v = 0;
    for (const Lot& l : lots) v += l.today ? l.volume : 0;
    return v;
  }
  int YdVolume() const { return Volume() - TodayVolume(); }
  double Sign() const { return direction == '0' ? 1.0 : -1.0; }
};

inline void AddLot(Position& p, const Lot& l) {
  p.lots.push_back(l);
  p.live += l.volume;
  p.basis_value += l.basis * l.volume;
}

// Closes `volume` of `p` at `price`, today's or earlier lots as `today` says (first in, first
// out). Returns the close profit by date; the lots, volumes and profits of `p` are updated.
inline double CloseLots(Position& p, bool today, int volume, double price, int multiple) {
  double profit = 0;
  for (Lot& l : p.lots) {
    if (volume == 0) break;
    if (l.today != today || l.volume == 0) continue;
    const int n = std::min(volume, l.volume);
    const double byDate = (price - l.basis) * multiple * n * p.Sign();
    const double byTrade = (price - l.open_price) * multiple * n * p.Sign();
    l.volume -= n;
    p.live -= n;
    p.basis_value -= l.basis * n;
    l.close_volume += n;
    l.close_amount += price * multiple * n;
    l.close_profit_by_date += byDate;
    l.close_profit_by_trade += byTrade;
    p.close_profit_by_date += byDate;
    p.close_profit_by_trade += byTrade;
    profit += byDate;
    volume -= n;
  }
  return profit;
}

using PositionKey = std::tuple<std::size_t, char, char>;  // instrument, direction, hedge

struct Account {
  std::string broker;
  std::string investor;
  double pre_balance = 0;
  double deposit = 0;
  double withdraw = 0;
  double close_profit = 0;
  double commission = 0;
  double frozen_margin = 0;
  double frozen_commission = 0;
  long long max_order_ref = 0;  // highest numeric order reference of the day
  std::map<PositionKey, Position> positions;
  // The day's orders and trades of the account, as indexes into the engine's lists in time
  // order: its queries read these, so that their cost is the account's, not the day's.
  std::vector<std::size_t> orders;
  std::vector<std::size_t> trades;
};

// What an account's balance is made of: the one formula of the engine and the statement.
struct BalanceTerms {
  double pre_balance = 0;
  double deposit = 0;
  double withdraw = 0;
  double close_profit = 0;
  double position_profit = 0;
  double commission = 0;
};

inline double Balance(const BalanceTerms& t) {
  return t.pre_balance + t.deposit - t.withdraw + t.close_profit + t.position_profit - t.commission;
}

// The terms of an account's balance with `position_profit` at the prices it is valued at.
inline BalanceTerms TermsOf(const Account& a, double position_profit) {
  return {a.pre_balance, a.deposit, a.withdraw, a.close_profit, position_profit, a.commission};
}

// Figures of an account at the current prices.
struct Funds {
  double margin = 0;
  double exchange_margin = 0;
  double position_profit = 0;
  double balance = 0;
  double available = 0;
  double withdraw_quota = 0;
};

}  // namespace orvex::sim
