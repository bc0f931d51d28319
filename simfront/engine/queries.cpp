// The engine's answers to queries: orders, trades, positions, position details, the account.
#include <cstdio>
#include <cstring>
#include <map>

#include "sdk/protocol/wire.h"
#include "simfront/engine/engine.h"
#include "simfront/engine/query_filter.h"

namespace orvex::sim {

using wire::GetText;
using wire::SetText;

namespace {

// Which lots a position record covers: SHFE and INE answer today's and older lots in two
// records, the other exchanges in one.
enum class Part { kAll, kToday, kOlder };

bool Covers(Part part, const Lot& l) {
  // For the two split parts the comparison does both jobs: kToday needs l.today true, kOlder needs
  // it false.
  return part == Part::kAll || (part == Part::kToday) == l.today;
}

// Frozen margin and commission of the opening orders on a position's side.
struct Frozen {
  double margin = 0;
  double fee = 0;
};

// The figures a position record shares whatever part it covers.
struct PositionView {
  // The view holds references, so it is built for one position and used up within that position's
  // callback.
  const Position& p;
  const CThostFtdcInstrumentField& field;
  const CThostFtdcDepthMarketDataField& md;
  const ProductRates& rates;
  int multiple;
  Frozen frozen;
};

// The open lots' figures of one part of a position.
void AddLots(const PositionView& v, Part part, CThostFtdcInvestorPositionField& x) {
  const Position& p = v.p;
  for (const Lot& l : p.lots) {
    // A lot closed in full has no open figures, but it stays in the list, because AddClosed still
    // needs its closing figures.
    if (!Covers(part, l) || l.volume == 0) continue;
    x.Position += l.volume;
    x.TodayPosition += l.today ? l.volume : 0;
    x.PositionCost += l.basis * v.multiple * l.volume;
    x.OpenCost += l.open_price * v.multiple * l.volume;
    // Profit runs from the lot's basis, not its opening price. With basis 3500, last price 3520,
    // multiple 10, 2 lots and Sign() at 1 it is 20 * 10 * 2 = 400.
    x.PositionProfit += (v.md.LastPrice - l.basis) * v.multiple * l.volume * p.Sign();
    x.UseMargin += Margin(v.rates, v.md.PreSettlementPrice, l.volume, v.multiple);
    x.ExchangeMargin += ExchangeMargin(v.rates, v.md.PreSettlementPrice, l.volume, v.multiple);
  }
}

// Closing figures belong where the closed lots were.
void AddClosed(const PositionView& v, Part part, CThostFtdcInvestorPositionField& x) {
  const Position& p = v.p;
  // A single record takes the position's own totals; split records have to be summed from the
  // lots, as the totals do not say which part was closed.
  if (part == Part::kAll) {
    x.CloseVolume = p.close_volume;
    x.CloseAmount = p.close_amount;
    x.CloseProfitByDate = p.close_profit_by_date;
    x.CloseProfitByTrade = p.close_profit_by_trade;
    return;
  }
  for (const Lot& l : p.lots) {
    if (!Covers(part, l)) continue;
    x.CloseVolume += l.close_volume;
    x.CloseAmount += l.close_amount;
    x.CloseProfitByDate += l.close_profit_by_date;
    x.CloseProfitByTrade += l.close_profit_by_trade;
  }
}

// One record of a position, or none when the part holds nothing worth answering.
bool PositionRecord(const PositionView& v, Part part, CThostFtdcInvestorPositionField& x) {
  const Position& p = v.p;
  const bool older = part == Part::kOlder;
  x.PosiDirection = p.direction == THOST_FTDC_D_Buy ? THOST_FTDC_PD_Long : THOST_FTDC_PD_Short;
  x.HedgeFlag = p.hedge;
  x.PositionDate = older ? THOST_FTDC_PSD_History : THOST_FTDC_PSD_Today;
  AddLots(v, part, x);
  // This is the position's yd_start, not a count of the older lots still open, so it can differ
  // from what the lots add up to.
  x.YdPosition = part == Part::kToday ? 0 : p.yd_start;
  // Volume held for closing a long is held by sell orders, so it shows as ShortFrozen; for a short
  // it shows as LongFrozen.
  const int held = part == Part::kToday ? p.frozen_today : older ? p.frozen_yd : p.frozen_today + p.frozen_yd;
  (p.direction == THOST_FTDC_D_Buy ? x.ShortFrozen : x.LongFrozen) = held;
  // Opening figures and frozen funds go into the today or whole record only, so a client adding up
  // both records of a split position counts them once. Commission below follows the same rule.
  if (!older) {
    x.OpenVolume = p.open_volume;
    x.OpenAmount = p.open_amount;
    x.FrozenMargin = v.frozen.margin;
    x.FrozenCommission = v.frozen.fee;
  }
  AddClosed(v, part, x);
  // Must follow AddClosed, which fills CloseProfitByDate.
  x.CloseProfit = x.CloseProfitByDate;
  x.PreMargin = 0;
  x.Commission = older ? 0 : p.commission;
  x.PreSettlementPrice = v.md.PreSettlementPrice;
  // Until a settlement price is there, the last price stands in for it.
  x.SettlementPrice = v.md.SettlementPrice > 0 ? v.md.SettlementPrice : v.md.LastPrice;
  x.MarginRateByMoney = v.rates.broker_margin;
  std::memcpy(x.ExchangeID, v.field.ExchangeID, sizeof(x.ExchangeID));
  std::memcpy(x.InstrumentID, v.field.InstrumentID, sizeof(x.InstrumentID));
  // A part that is flat now is still answered if something happened in it: 3 older lots all closed
  // today give Position 0 and CloseVolume 3. Opening volume and held volume count only outside the
  // older part.
  const bool any = x.Position > 0 || x.CloseVolume > 0 || (!older && (x.OpenVolume > 0 || held > 0));
  return any || (older && p.yd_start > 0);
}

}  // namespace

bool Engine::TradingAccount(const std::string& broker, const std::string& investor, CThostFtdcTradingAccountField* out) {
  const Account* a = FindAccount(broker, investor);
  // `out` is left untouched when the account is not found.
  if (a == nullptr) return false;
  // Margin, position profit, balance and available funds are worked out by risk_ at the time of
  // the query; the other amounts are read from the account as kept.
  const Funds f = risk_.FundsOf(*a);
  CThostFtdcTradingAccountField& t = *out;
  t = CThostFtdcTradingAccountField{};
  SetText(t.BrokerID, broker);
  SetText(t.AccountID, investor);
  t.PreBalance = a->pre_balance;
  t.Deposit = a->deposit;
  t.Withdraw = a->withdraw;
  t.FrozenMargin = a->frozen_margin;
  t.FrozenCommission = a->frozen_commission;
  t.CurrMargin = f.margin;
  t.ExchangeMargin = f.exchange_margin;
  t.Commission = a->commission;
  t.CloseProfit = a->close_profit;
  t.PositionProfit = f.position_profit;
  t.Balance = f.balance;
  t.Available = f.available;
  t.WithdrawQuota = f.withdraw_quota;
  SetText(t.TradingDay, trading_day_);
  t.SettlementID = 1;
  SetText(t.CurrencyID, "CNY");
  t.BizType = THOST_FTDC_BZTP_Future;
  return true;
}

std::string Engine::MaxOrderRef(const std::string& broker, const std::string& investor) {
  const Account* a = FindAccount(broker, investor);
  // Despite the name, this is the next free reference: with 41 used it answers 42, and an unknown
  // account gets 1.
  return Aligned12((a ? a->max_order_ref : 0) + 1);
}

namespace {

bool Wanted(const CThostFtdcQryOrderField& q, const CThostFtdcOrderField& f) {
  if (!Match(q.InstrumentID, f.InstrumentID) || !Match(q.ExchangeID, f.ExchangeID) ||
      (q.OrderSysID[0] && Trim(q.OrderSysID) != GetText(f.OrderSysID)))
    return false;
  // Times are compared as text, which gives time order for zero-padded HH:MM:SS. Both ends are
  // inclusive, and an empty end is open.
  if (q.InsertTimeStart[0] && std::strcmp(f.InsertTime, q.InsertTimeStart) < 0) return false;
  return !q.InsertTimeEnd[0] || std::strcmp(f.InsertTime, q.InsertTimeEnd) <= 0;
}

bool Wanted(const CThostFtdcQryTradeField& q, const CThostFtdcTradeField& t) {
  if (!Match(q.InstrumentID, t.InstrumentID) || !Match(q.ExchangeID, t.ExchangeID) || !Match(q.TradeID, t.TradeID))
    return false;
  if (q.TradeTimeStart[0] && std::strcmp(t.TradeTime, q.TradeTimeStart) < 0) return false;
  return !q.TradeTimeEnd[0] || std::strcmp(t.TradeTime, q.TradeTimeEnd) <= 0;
}

}  // namespace

bool Engine::Resume(QueryCursor& at, std::size_t count) const {
  // The first call fixes the end. If 5 orders exist then and 2 more arrive between calls, the
  // query still ends after the fifth.
  if (at.day.empty()) {
    at.day = trading_day_;
    at.end = count;
  }
  // False when the trading day has changed or the list is shorter than the cursor's end; the
  // callers then report the query as finished instead of reading other records.
  return at.day == trading_day_ && at.end <= count;
}

bool Engine::Orders(const Caller& c, const CThostFtdcQryOrderField& q, QueryCursor& at,
                    const std::function<bool(const CThostFtdcOrderField&)>& out) {
  const Account* a = FindAccount(c.broker, c.investor);
  // With no account the count is 0, so either Resume fails or the loop has nothing to do, and `a`
  // is not dereferenced below.
  if (!Resume(at, a != nullptr ? a->orders.size() : 0)) return true;
  while (at.next < at.end) {
    // The cursor moves on before the record is handed out. When `out` returns false, the next call
    // starts with the record after it.
    const CThostFtdcOrderField& f = orders_[a->orders[at.next++]].f;
    if (Wanted(q, f) && !out(f)) break;
  }
  // True means nothing is left; a stop on the very last record also counts as finished.
  return at.next == at.end;
}

bool Engine::Trades(const Caller& c, const CThostFtdcQryTradeField& q, QueryCursor& at,
                    const std::function<bool(const CThostFtdcTradeField&)>& out) {
  const Account* a = FindAccount(c.broker, c.investor);
  if (!Resume(at, a != nullptr ? a->trades.size() : 0)) return true;
  while (at.next < at.end) {
    const CThostFtdcTradeField& t = trades_[a->trades[at.next++]];
    if (Wanted(q, t) && !out(t)) break;
  }
  return at.next == at.end;
}

void Engine::EachQueriedPosition(const Caller& c, const TThostFtdcInstrumentIDType& instrument,
                                 const TThostFtdcExchangeIDType& exchange,
                                 const std::function<void(const Position&)>& fn) {
  const Account* a = FindAccount(c.broker, c.investor);
  if (a == nullptr) return;
  for (const auto& [key, p] : a->positions) {
    const auto& field = universe_.instruments[p.instrument].field;
    if (Match(instrument, field.InstrumentID) && Match(exchange, field.ExchangeID)) fn(p);
  }
}

void Engine::Positions(const Caller& c, const CThostFtdcQryInvestorPositionField& q,
                       const std::function<void(const CThostFtdcInvestorPositionField&)>& out) {
  const Account* a = FindAccount(c.broker, c.investor);
  if (a == nullptr) return;
  // What the account's opening orders hold, by the position they open: one pass over its orders.
  std::map<PositionKey, Frozen> frozen;
  for (std::size_t id : a->orders) {
    const Order& o = orders_[id];
    // Orders that hold no funds are passed over, so the map gets entries only for positions with
    // something frozen.
    if (!IsOpen(o.offset) || (o.frozen_margin == 0 && o.frozen_fee == 0)) continue;
    // The key is built as a position's own key is looked up below: instrument, direction, hedge
    // flag. Several opening orders for one position add up in one entry.
    Frozen& f = frozen[{o.inst, o.buy ? THOST_FTDC_D_Buy : THOST_FTDC_D_Sell, o.f.CombHedgeFlag[0]}];
    f.margin += o.frozen_margin;
    f.fee += o.frozen_fee;
  }
  EachQueriedPosition(c, q.InstrumentID, q.ExchangeID, [&](const Position& p) {
    const std::size_t i = p.instrument;
    PositionView v{p, universe_.instruments[i].field, market_.at(i).md, risk_.Rates(i), risk_.Multiple(i), {}};
    // A position without opening orders keeps the zeros it was given above.
    if (auto it = frozen.find({i, p.direction, p.hedge}); it != frozen.end()) v.frozen = it->second;
    auto record = [&](Part part) {
      CThostFtdcInvestorPositionField x{};
      SetText(x.BrokerID, c.broker);
      SetText(x.InvestorID, c.investor);
      SetText(x.TradingDay, trading_day_);
      x.SettlementID = 1;
      // Either part may turn out empty, so a split position can give two records, one or none.
      if (PositionRecord(v, part, x)) out(x);
    };
    if (risk_.ClosesTodayApart(i)) {
      record(Part::kToday);
      record(Part::kOlder);
    } else {
      record(Part::kAll);
    }
  });
}

CThostFtdcInvestorPositionDetailField Engine::PositionDetail(const Caller& c, const Position& p, const Lot& l) const {
  const std::size_t i = p.instrument;
  const auto& field = universe_.instruments[i].field;
  const auto& md = market_.at(i).md;
  const int mult = risk_.Multiple(i);
  const ProductRates& rates = risk_.Rates(i);
  CThostFtdcInvestorPositionDetailField d{};
  SetText(d.BrokerID, c.broker);
  SetText(d.InvestorID, c.investor);
  d.HedgeFlag = p.hedge;
  d.Direction = p.direction;
  SetText(d.OpenDate, l.open_date);
  SetText(d.TradeID, l.trade_id);
  d.Volume = l.volume;
  d.OpenPrice = l.open_price;
  SetText(d.TradingDay, trading_day_);
  d.SettlementID = 1;
  d.TradeType = THOST_FTDC_TRDT_Common;
  std::memcpy(d.ExchangeID, field.ExchangeID, sizeof(d.ExchangeID));
  d.CloseProfitByDate = l.close_profit_by_date;
  d.CloseProfitByTrade = l.close_profit_by_trade;
  // Two measures of the same lot: by date from its basis, by trade from its opening price. Opened
  // at 3500, basis 3520, last price 3530, one lot, multiple 10, Sign() at 1: 100 by date, 300 by
  // trade.
  d.PositionProfitByDate = (md.LastPrice - l.basis) * mult * l.volume * p.Sign();
  d.PositionProfitByTrade = (md.LastPrice - l.open_price) * mult * l.volume * p.Sign();
  d.Margin = Margin(rates, md.PreSettlementPrice, l.volume, mult);
  d.ExchMargin = ExchangeMargin(rates, md.PreSettlementPrice, l.volume, mult);
  d.MarginRateByMoney = rates.broker_margin;
  d.LastSettlementPrice = md.PreSettlementPrice;
  d.SettlementPrice = md.SettlementPrice > 0 ? md.SettlementPrice : md.LastPrice;
  d.CloseVolume = l.close_volume;
  d.CloseAmount = l.close_amount;
  std::memcpy(d.InstrumentID, field.InstrumentID, sizeof(d.InstrumentID));
  return d;
}

// A lot per record, position by position: the cursor holds the position's key and the next lot,
// as a day's positions and lots are only ever added to.
bool Engine::PositionDetails(const Caller& c, const CThostFtdcQryInvestorPositionDetailField& q, QueryCursor& at,
                             const std::function<bool(const CThostFtdcInvestorPositionDetailField&)>& out) {
  const Account* a = FindAccount(c.broker, c.investor);
  // Positions are not counted, so the zero passed here leaves Resume checking only that the
  // trading day is the same.
  if (a == nullptr || !Resume(at, 0)) return true;
  // Starts at the cursor's position, or at the next key in order if that one is not there.
  for (auto it = a->positions.lower_bound(at.position); it != a->positions.end(); ++it) {
    // The lot number belongs to one position. It is kept when resuming in the same position and
    // reset on reaching another.
    if (it->first != at.position) at.next = 0;
    at.position = it->first;
    const Position& p = it->second;
    const auto& field = universe_.instruments[p.instrument].field;
    if (!Match(q.InstrumentID, field.InstrumentID) || !Match(q.ExchangeID, field.ExchangeID)) continue;
    while (at.next < p.lots.size()) {
      const Lot& l = p.lots[at.next++];
      // A lot with neither open nor closed volume is skipped. A stop returns false even after the
      // last lot; the next call then finds nothing more and returns true.
      if ((l.volume != 0 || l.close_volume != 0) && !out(PositionDetail(c, p, l))) return false;
    }
  }
  return true;
}

}  // namespace orvex::sim
