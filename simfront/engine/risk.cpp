/*
 * Decides whether an order may enter, what it ties up while it works, and what its trades do to
 * the account. Validate turns the price type into a price and checks the order without changing
 * the account. Hold then reserves margin, commission or closable lots, replacing what the order
 * held before, so it has to run again when the order's status, remaining volume or price changes.
 * BookTrade turns a trade into opened or closed lots, commission and profit. FundsOf works out the
 * money from positions, holds and current prices, and both the funds check and the largest order
 * volume rest on it.
 */
#include "simfront/engine/risk.h"

#include <algorithm>
#include <cmath>

#include "sdk/protocol/errors.h"
#include "sdk/protocol/wire.h"

namespace orvex::sim {
namespace {

// The range tests rely on the SDK numbering its conditions with consecutive characters.
// THOST_FTDC_CC_ParkedOrder lies outside them and is refused.
bool ValidContingent(char c) {
  return c == THOST_FTDC_CC_Immediately || c == THOST_FTDC_CC_Touch || c == THOST_FTDC_CC_TouchProfit ||
         (c >= THOST_FTDC_CC_LastPriceGreaterThanStopPrice && c <= '9') || (c >= 'A' && c <= 'F') || c == 'H';
}

// These kinds need the exchange's leave and have volume bounds of their own in CheckPrice. The
// kinds priced from the last, ask or bid price count as limit orders.
bool MarketType(char price_type) {
  return price_type == THOST_FTDC_OPT_AnyPrice || price_type == THOST_FTDC_OPT_BestPrice ||
         price_type == THOST_FTDC_OPT_FiveLevelPrice;
}

// The deepest level of a side that holds volume (what a five-level order reaches), or `none`.
double DeepestPrice(const Level* side, double none) {
  double p = none;
  // There is no early exit, so an empty level in between does not end the search: volumes of 5, 0
  // and 3 give the third level's price.
  for (int k = 0; k < kLevels; ++k)
    if (side[k].volume > 0) p = side[k].price;
  return p;
}

}  // namespace

// False only for a price type it does not know, with `price` left unset. Also used by the replay,
// to find the price at which a returned order rests.
bool Risk::ResolvePrice(const CThostFtdcInputOrderField& q, std::size_t inst, double* price, bool* immediate) const {
  const MarketState& m = market_.at(inst);
  const auto& md = m.md;
  const bool buy = q.Direction == THOST_FTDC_D_Buy;
  const double up = md.UpperLimitPrice, lo = md.LowerLimitPrice;
  // Rounds to the grid first and then bounds the result, so a price some ticks beyond the best one
  // cannot leave the day's limits: 110 plus two ticks under an upper limit of 110 stays 110.
  auto clamp = [&](double p) { return std::clamp(RoundToTick(p, m.tick), lo, up); };
  const double ask = BestPrice(m.asks, up), bid = BestPrice(m.bids, lo);
  *immediate = q.TimeCondition == THOST_FTDC_TC_IOC;
  switch (q.OrderPriceType) {
    case THOST_FTDC_OPT_LimitPrice: *price = q.LimitPrice; return true;
    // The far limit crosses every opposite price inside the day's range, and being immediate keeps
    // the rest from staying in the book.
    case THOST_FTDC_OPT_AnyPrice: *price = buy ? up : lo; *immediate = true; return true;
    case THOST_FTDC_OPT_BestPrice: *price = buy ? ask : bid; *immediate = true; return true;
    // With the opposite side empty, a buy falls back to the lower limit and a sell to the upper
    // one, the least eager price and not the most eager as for AnyPrice.
    case THOST_FTDC_OPT_FiveLevelPrice:
      *price = buy ? DeepestPrice(m.asks, lo) : DeepestPrice(m.bids, up);
      *immediate = true;
      return true;
    case THOST_FTDC_OPT_LastPrice: *price = md.LastPrice; return true;
    // The number of ticks is the distance between the type codes, which follow LastPrice one by
    // one. With a last price of 100 and a tick of 0.5, plus two gives 101 for a buy and 99 for a
    // sell.
    case THOST_FTDC_OPT_LastPricePlusOneTicks:
    case THOST_FTDC_OPT_LastPricePlusTwoTicks:
    case THOST_FTDC_OPT_LastPricePlusThreeTicks:
      *price = clamp(md.LastPrice + (q.OrderPriceType - THOST_FTDC_OPT_LastPrice) * m.tick * (buy ? 1 : -1));
      return true;
    case THOST_FTDC_OPT_AskPrice1:
    case THOST_FTDC_OPT_AskPrice1PlusOneTicks:
    case THOST_FTDC_OPT_AskPrice1PlusTwoTicks:
    case THOST_FTDC_OPT_AskPrice1PlusThreeTicks: {
      // The codes run from digits into letters here, so a subtraction would give a wrong count and
      // each is matched by itself.
      const int n = q.OrderPriceType == THOST_FTDC_OPT_AskPrice1 ? 0 : q.OrderPriceType == '9' ? 1 : q.OrderPriceType == 'A' ? 2 : 3;
      *price = clamp(ask + n * m.tick);
      return true;
    }
    // These codes are consecutive letters, so subtracting gives 0 to 3 ticks, added for buys and
    // sells alike.
    case THOST_FTDC_OPT_BidPrice1:
    case THOST_FTDC_OPT_BidPrice1PlusOneTicks:
    case THOST_FTDC_OPT_BidPrice1PlusTwoTicks:
    case THOST_FTDC_OPT_BidPrice1PlusThreeTicks:
      *price = clamp(bid + (q.OrderPriceType - THOST_FTDC_OPT_BidPrice1) * m.tick);
      return true;
    default: return false;
  }
}

// Returns the first refusal, so the order of the checks decides which error the client sees: an
// unknown account is reported only once terms, status and price have passed. `limit_ticks` is
// written only on success. `for_trigger` marks a conditional order checked again when it is
// touched.
int Risk::Validate(const Account* a, const CThostFtdcInputOrderField& q, std::size_t inst, char status,
                   bool for_trigger, std::int64_t* limit_ticks) const {
  if (int e = CheckTerms(q, for_trigger)) return e;
  if (status != THOST_FTDC_IS_Continous && status != THOST_FTDC_IS_AuctionOrdering)
    return wire::kErrInstrumentNotTrading;
  double price = 0;
  if (int e = CheckPrice(q, inst, &price)) return e;
  if (a == nullptr) return wire::kErrInvestorNotFound;
  // An opening order needs money and a closing one needs lots; the commission of a close is not
  // checked against the funds.
  const int e = IsOpen(q.CombOffsetFlag[0]) ? CheckFunds(*a, q, inst, price, for_trigger) : CheckClosable(*a, q, inst);
  if (e != wire::kErrNone) return e;
  *limit_ticks = Ticks(price, market_.at(inst).tick);
  return wire::kErrNone;
}

// The order's own fields, whatever the market.
int Risk::CheckTerms(const CThostFtdcInputOrderField& q, bool for_trigger) const {
  if (q.VolumeTotalOriginal <= 0 || (q.Direction != THOST_FTDC_D_Buy && q.Direction != THOST_FTDC_D_Sell) ||
      !ValidOffset(q.CombOffsetFlag[0]) || !ValidContingent(q.ContingentCondition))
    return wire::kErrBadField;
  const char hedge = q.CombHedgeFlag[0];
  if (hedge != THOST_FTDC_HF_Speculation && hedge != THOST_FTDC_HF_Hedge && hedge != THOST_FTDC_HF_Arbitrage)
    return wire::kErrBadField;
  // Other time conditions are answered as unsupported, not as a bad field.
  if (q.TimeCondition != THOST_FTDC_TC_GFD && q.TimeCondition != THOST_FTDC_TC_IOC) return wire::kErrUnsupportedFunction;
  if (q.VolumeCondition != THOST_FTDC_VC_AV && q.VolumeCondition != THOST_FTDC_VC_MV &&
      q.VolumeCondition != THOST_FTDC_VC_CV)
    return wire::kErrBadField;
  // The minimum must lie between 1 and the order's volume: an order for 5 with a minimum of 6
  // could never trade.
  if (q.VolumeCondition == THOST_FTDC_VC_MV && (q.MinVolume <= 0 || q.MinVolume > q.VolumeTotalOriginal))
    return wire::kErrBadField;
  // Written as a negation so that a NaN stop price is refused too.
  if (!for_trigger && q.ContingentCondition != THOST_FTDC_CC_Immediately && !(q.StopPrice > 0)) return wire::kErrBadField;
  return wire::kErrNone;
}

// The price type on this exchange, the price on the grid inside the limits, and the volume
// inside the instrument's bounds for that kind of order.
int Risk::CheckPrice(const CThostFtdcInputOrderField& q, std::size_t inst, double* price) const {
  const auto& ins = universe_.instruments[inst];
  const bool market = MarketType(q.OrderPriceType);
  if (market && !ins.rules.takes_market_orders) return wire::kErrMarketOrderNotAllowed;
  bool immediate = false;
  if (!ResolvePrice(q, inst, price, &immediate)) return wire::kErrBadField;
  const MarketState& m = market_.at(inst);
  if (!OnGrid(*price, m.tick)) return wire::kErrPriceNotOnTick;
  // Half a tick of slack absorbs floating-point error without letting in another grid price: with
  // a tick of 0.2 and an upper limit of 110, 110 passes and 110.2 does not.
  if (*price < m.md.LowerLimitPrice - m.tick / 2 || *price > m.md.UpperLimitPrice + m.tick / 2)
    return wire::kErrPriceOutsideLimits;
  const int minVol = market ? ins.field.MinMarketOrderVolume : ins.field.MinLimitOrderVolume;
  const int maxVol = market ? ins.field.MaxMarketOrderVolume : ins.field.MaxLimitOrderVolume;
  if (q.VolumeTotalOriginal < minVol || q.VolumeTotalOriginal > maxVol) return wire::kErrVolumeOutOfRange;
  return wire::kErrNone;
}

// Margin and commission of an opening order within what is available. A conditional order is
// checked when it is touched.
int Risk::CheckFunds(const Account& a, const CThostFtdcInputOrderField& q, std::size_t inst, double price,
                     bool for_trigger) const {
  // Consistent with Hold, which reserves nothing for an order that is still waiting.
  if (q.ContingentCondition != THOST_FTDC_CC_Immediately && !for_trigger) return wire::kErrNone;
  const int vol = q.VolumeTotalOriginal;
  const int mult = Multiple(inst);
  const double need = Margin(Rates(inst), market_.at(inst).md.PreSettlementPrice, vol, mult) +
                      Fee(Rates(inst), FeeKind::kOpen, price, vol, mult);
  // The small tolerance lets through an order that needs exactly what is available. The order must
  // not be held yet, or its own margin would count against it.
  return need > FundsOf(a).available + 1e-6 ? wire::kErrInsufficientMoney : wire::kErrNone;
}

// A closing order within the position not yet held by other closing orders: today's and older
// lots apart where the exchange closes them apart.
int Risk::CheckClosable(const Account& a, const CThostFtdcInputOrderField& q, std::size_t inst) const {
  const int vol = q.VolumeTotalOriginal;
  const char offset = q.CombOffsetFlag[0];
  // The position looked for is on the other side: a sell closes a long one.
  auto it = a.positions.find({inst, ClosedDirection(q.Direction), q.CombHedgeFlag[0]});
  const Position* p = it == a.positions.end() ? nullptr : &it->second;
  // Without a position both counts are 0, so any volume is refused.
  const int today = p ? p->TodayVolume() - p->frozen_today : 0;
  const int older = p ? p->YdVolume() - p->frozen_yd : 0;
  // Where lots are not closed apart, Hold puts all closing orders under frozen_yd, so that alone
  // is taken from the whole volume.
  if (!ClosesTodayApart(inst)) return vol > (p ? p->Volume() - p->frozen_yd : 0) ? wire::kErrOverClosePosition : 0;
  if (offset == THOST_FTDC_OF_CloseToday) return vol > today ? wire::kErrOverCloseTodayPosition : 0;
  if (offset == THOST_FTDC_OF_CloseYesterday) return vol > older ? wire::kErrOverCloseYesterdayPosition : 0;
  // A plain close reaches only older lots here, just as CloseTrade books it.
  return vol > older ? wire::kErrOverClosePosition : wire::kErrNone;
}

void Risk::MaxOrderVolume(const Account& a, std::size_t i, CThostFtdcQryMaxOrderVolumeField& q) const {
  // An unset hedge flag is read as speculation.
  const char hedge = q.HedgeFlag ? q.HedgeFlag : THOST_FTDC_HF_Speculation;
  int most = 0;
  if (IsOpen(q.OffsetFlag)) {
    // Lots any order inside the day's limits may open: its commission by money is largest at the
    // upper limit, whichever side it takes.
    const auto& md = market_.at(i).md;
    const double unit = Margin(Rates(i), md.PreSettlementPrice, 1, Multiple(i)) +
                        Fee(Rates(i), FeeKind::kOpen, md.UpperLimitPrice, 1, Multiple(i));
    const double avail = FundsOf(a).available;
    // The tiny addition keeps rounding from costing a lot: 30000 available at 10000 a lot gives 3
    // even if the division comes out just below it.
    most = unit > 0 && avail > 0 ? static_cast<int>(std::floor(avail / unit + 1e-9)) : 0;
  } else {
    auto it = a.positions.find({i, ClosedDirection(q.Direction), hedge});
    if (it != a.positions.end()) {
      const Position& p = it->second;
      if (!ClosesTodayApart(i)) most = p.Volume() - p.frozen_yd;
      else if (q.OffsetFlag == THOST_FTDC_OF_CloseToday) most = p.TodayVolume() - p.frozen_today;
      else most = p.YdVolume() - p.frozen_yd;
    }
  }
  // Never below 0 nor above the largest limit order, so a larger position has to be closed in
  // several orders.
  q.MaxVolume = std::clamp(most, 0, universe_.instruments[i].field.MaxLimitOrderVolume);
}

Funds Risk::FundsOf(const Account& a) const {
  Funds f;
  for (const auto& [key, p] : a.positions) {
    const std::size_t i = p.instrument;
    const auto& md = market_.at(i).md;
    const int mult = Multiple(i);
    // Priced at the previous settlement, as in the check and the hold of an order, so that all
    // three agree on the margin of a lot.
    f.margin += Margin(Rates(i), md.PreSettlementPrice, p.live, mult);
    f.exchange_margin += ExchangeMargin(Rates(i), md.PreSettlementPrice, p.live, mult);
    f.position_profit += (md.LastPrice * p.live - p.basis_value) * mult * p.Sign();
  }
  f.balance = Balance(TermsOf(a, f.position_profit));
  // Holds come off here, so each working order lowers what the next one may use.
  f.available = f.balance - f.margin - a.frozen_margin - a.frozen_commission;
  // Open profit cannot be withdrawn, while a loss has already lowered the available money: 1000
  // available with a profit of 300 leaves 700, and with a loss of 300 it stays 1000.
  f.withdraw_quota = std::max(0.0, f.available - std::max(0.0, f.position_profit));
  return f;
}

// Gives back lots only; the frozen money stays until Hold runs. Clearing the pointer and the count
// makes a second call harmless, so Hold may follow it.
void Risk::ReleaseHeld(Order& o) {
  if (o.held_in != nullptr) (o.held_today ? o.held_in->frozen_today : o.held_in->frozen_yd) -= o.held;
  o.held = 0;
  o.held_in = nullptr;
}

// Takes off what the order held and reserves afresh, so repeated calls do not add up. The order
// must have an account.
void Risk::Hold(Order& o) const {
  Account& a = *o.acct;
  a.frozen_margin -= o.frozen_margin;
  a.frozen_commission -= o.frozen_fee;
  ReleaseHeld(o);
  o.frozen_margin = o.frozen_fee = 0;
  if (!ActiveStatus(o.f.OrderStatus) || o.waiting) {
    // Repeated adding and subtracting of doubles can leave a tiny remainder, which is set to zero
    // here.
    if (std::fabs(a.frozen_margin) < 1e-6) a.frozen_margin = 0;
    if (std::fabs(a.frozen_commission) < 1e-6) a.frozen_commission = 0;
    return;
  }
  const std::size_t i = o.inst;
  const int rest = o.Remaining();
  const int mult = Multiple(i);
  const double price = static_cast<double>(o.limit_ticks) * market_.at(i).tick;
  if (IsOpen(o.offset)) {
    o.frozen_margin = Margin(Rates(i), market_.at(i).md.PreSettlementPrice, rest, mult);
    o.frozen_fee = Fee(Rates(i), FeeKind::kOpen, price, rest, mult);
  } else {
    o.frozen_fee = Fee(Rates(i), FeeKind::kClose, price, rest, mult);
    // Without a matching position the commission is still frozen, but no lots are held.
    auto it = a.positions.find({i, ClosedDirection(o.buy ? THOST_FTDC_D_Buy : THOST_FTDC_D_Sell), o.f.CombHedgeFlag[0]});
    if (it != a.positions.end()) {
      // The pointer lasts only as long as the map entry, so a position must not be erased while an
      // order holds lots in it.
      o.held_in = &it->second;
      o.held_today = ClosesTodayApart(i) && o.offset == THOST_FTDC_OF_CloseToday;
      o.held = rest;
      (o.held_today ? it->second.frozen_today : it->second.frozen_yd) += rest;
    }
  }
  a.frozen_margin += o.frozen_margin;
  a.frozen_commission += o.frozen_fee;
}

// Returns the commission and the close profit, both 0 with nothing booked when the instrument is
// unknown or there is no position to close. The replay releases the order's held lots before
// calling this.
std::pair<double, double> Risk::BookTrade(Account& a, const CThostFtdcTradeField& t) const {
  const std::optional<std::size_t> i = universe_.IndexOf(wire::GetText(t.InstrumentID));
  if (!i) return {0, 0};
  if (IsOpen(t.OffsetFlag)) {
    const double fee = OpenTrade(a, *i, t);
    a.commission += fee;
    return {fee, 0};
  }
  auto it = a.positions.find({*i, ClosedDirection(t.Direction), t.HedgeFlag});
  if (it == a.positions.end()) return {0, 0};
  const auto [fee, profit] = CloseTrade(it->second, *i, t);
  a.close_profit += profit;
  a.commission += fee;
  return {fee, profit};
}

// A new lot of today; its commission.
double Risk::OpenTrade(Account& a, std::size_t i, const CThostFtdcTradeField& t) const {
  const int mult = Multiple(i);
  const int n = t.Volume;
  // Makes the position on its first trade; the three fields set next are the parts of its key.
  Position& pos = a.positions[{i, t.Direction, t.HedgeFlag}];
  pos.instrument = i;
  pos.direction = t.Direction;
  pos.hedge = t.HedgeFlag;
  Lot l;
  l.open_date = wire::GetText(t.TradingDay);
  l.trade_id = wire::GetText(t.TradeID);
  // A lot's profit by date starts from its own trade price on the day it is opened.
  l.open_price = l.basis = t.Price;
  l.volume = n;
  l.today = true;
  AddLot(pos, l);
  pos.open_volume += n;
  pos.open_amount += t.Price * mult * n;
  const double fee = Fee(Rates(i), FeeKind::kOpen, t.Price, n, mult);
  pos.commission += fee;
  return fee;
}

// Lots closed as the offset says, or older ones first where the exchange does not tell them
// apart; the commission and the close profit.
std::pair<double, double> Risk::CloseTrade(Position& pos, std::size_t i, const CThostFtdcTradeField& t) const {
  const int mult = Multiple(i);
  const ProductRates& r = Rates(i);
  const int n = t.Volume;
  double fee = 0, profit = 0;
  if (ClosesTodayApart(i)) {
    // Any offset but CloseToday closes older lots, matching what CheckClosable allowed.
    const bool today = t.OffsetFlag == THOST_FTDC_OF_CloseToday;
    profit = CloseLots(pos, today, n, t.Price, mult);
    fee = Fee(r, today ? FeeKind::kCloseToday : FeeKind::kClose, t.Price, n, mult);
  } else {
    // Taken before any lot is closed, as closing changes the older volume. With 3 older lots and a
    // close of 5, 3 are charged at the close rate and the other 2 at the close-today rate.
    const int older = std::min(n, pos.YdVolume());
    profit = CloseLots(pos, false, older, t.Price, mult) + CloseLots(pos, true, n - older, t.Price, mult);
    fee = Fee(r, FeeKind::kClose, t.Price, older, mult) + Fee(r, FeeKind::kCloseToday, t.Price, n - older, mult);
  }
  // Totals over both kinds of lots, which the position query answers as they are when it gives a
  // single record.
  pos.close_volume += n;
  pos.close_amount += t.Price * mult * n;
  pos.commission += fee;
  return {fee, profit};
}

}  // namespace orvex::sim
