// Restoring the day from the store: the market as the last settlement left it and as stored
// today, the accounts and their carried positions, then the day's orders and trades replayed
// from the private flow, and the parked orders.
#include <algorithm>
#include <cstring>

#include "sdk/protocol/wire.h"
#include "simfront/engine/engine.h"

namespace orvex::sim {

using wire::GetText;

bool Engine::Load(std::string* error) { return OpenFromSettlement(error) && LoadDay(error); }

// After a settlement the market opens from its prices, not from the universe's snapshot.
bool Engine::OpenFromSettlement(std::string* error) {
  const Rows<DayState::SettledPrice> settled = store_.day().ListSettledPrices();
  if (!settled.ok) {
    *error = "cannot read the settlement prices: " + store_.last_error();
    return false;
  }
  if (settled.empty()) return true;
  for (const auto& p : settled) {
    const std::optional<std::size_t> i = universe_.IndexOf(p.instrument);
    if (!i) continue;
    auto& md = market_.at(*i).md;
    md.SettlementPrice = p.settlement;
    md.ClosePrice = p.close;
    md.OpenInterest = p.open_interest;
  }
  market_.NewDay(trading_day_);
  return true;
}

bool Engine::LoadDay(std::string* error) {
  const struct {
    const char* what;
    bool (Engine::*load)();
  } steps[] = {
      {"instrument statuses", &Engine::LoadStatuses}, {"market", &Engine::LoadMarket},
      {"investors", &Engine::LoadAccounts},           {"carried positions", &Engine::LoadLots},
      {"private flow", &Engine::ReplayFlow},
  };
  for (const auto& step : steps) {
    if ((this->*step.load)()) continue;
    *error = std::string("cannot read the ") + step.what + ": " + store_.last_error();
    return false;
  }
  if (!parked_.Load()) {
    *error = "cannot read the parked orders: " + store_.last_error();
    return false;
  }
  return true;
}

bool Engine::LoadStatuses() {
  const auto rows = store_.day().InstrumentStatuses();
  for (const auto& [id, status] : rows) statuses_[id] = status;
  return rows.ok;
}

bool Engine::LoadMarket() {
  const Rows<DayState::MarketRow> rows = store_.day().ListMarket(trading_day_);
  for (const DayState::MarketRow& row : rows) {
    const std::optional<std::size_t> i = universe_.IndexOf(row.instrument);
    if (!i || row.body.size() != sizeof(CThostFtdcDepthMarketDataField)) continue;
    CThostFtdcDepthMarketDataField md;
    std::memcpy(&md, row.body.data(), sizeof(md));
    market_.Restore(*i, md);
  }
  return rows.ok;
}

bool Engine::LoadAccounts() {
  const Rows<InvestorRow> rows = store_.accounts().ListInvestors("");
  for (const InvestorRow& row : rows) PutAccount(row);
  return rows.ok;
}

bool Engine::LoadLots() {
  const Rows<LotRow> rows = store_.day().ListLots();
  for (const LotRow& r : rows) {
    const std::optional<std::size_t> i = universe_.IndexOf(r.instrument);
    if (!i || r.volume <= 0) continue;
    Position& p = AccountOf(r.broker, r.investor).positions[{*i, r.direction, r.hedge}];
    p.instrument = *i;
    p.direction = r.direction;
    p.hedge = r.hedge;
    p.yd_start += r.volume;
    Lot l;
    l.open_date = r.open_date;
    l.trade_id = r.trade_id;
    l.open_price = r.open_price;
    l.basis = r.settlement;
    l.volume = r.volume;
    AddLot(p, l);
  }
  return rows.ok;
}

// Every order and trade return of the day, in the order they were pushed; then what the
// working orders hold.
bool Engine::ReplayFlow() {
  const Rows<FlowRow> rows = store_.flow().ReadPrivateDay(trading_day_);
  for (const FlowRow& row : rows) {
    if (row.type == wire::kOnRtnOrder && row.body.size() == sizeof(CThostFtdcOrderField)) {
      CThostFtdcOrderField f;
      std::memcpy(&f, row.body.data(), sizeof(f));
      ReplayOrder(f);
    } else if (row.type == wire::kOnRtnTrade && row.body.size() == sizeof(CThostFtdcTradeField)) {
      CThostFtdcTradeField t;
      std::memcpy(&t, row.body.data(), sizeof(t));
      ReplayTrade(t);
    }
  }
  for (Order& o : orders_)
    if (o.acct != nullptr) risk_.Hold(o);
  return rows.ok;
}

// The order of a return, made at its first return: its account, its keys, its references.
Order& Engine::ReplayedOrder(const CThostFtdcOrderField& f, std::size_t inst) {
  const std::size_t id = static_cast<std::size_t>(f.BrokerOrderSeq - 1);
  while (orders_.size() <= id) orders_.emplace_back();
  Order& o = orders_[id];
  if (o.acct != nullptr) return o;
  o.inst = inst;
  o.acct = &AccountOf(GetText(f.BrokerID), GetText(f.InvestorID));
  std::vector<std::size_t>& ids = o.acct->orders;  // in number order, whatever order they come back in
  ids.insert(std::upper_bound(ids.begin(), ids.end(), id), id);
  o.buy = f.Direction == THOST_FTDC_D_Buy;
  o.offset = f.CombOffsetFlag[0];
  const std::string ref = Trim(f.OrderRef);
  by_ref_[RefKey(f.FrontID, f.SessionID, ref)] = id;
  const long long n = Number(ref);
  o.acct->max_order_ref = std::max(o.acct->max_order_ref, n);
  auto& sr = session_refs_[SessionKey(f.FrontID, f.SessionID)];
  sr = std::max(sr, n);
  return o;
}

void Engine::ReplayOrder(const CThostFtdcOrderField& f) {
  if (f.BrokerOrderSeq <= 0) return;
  const std::optional<std::size_t> inst = universe_.IndexOf(GetText(f.InstrumentID));
  if (!inst) return;
  Order& o = ReplayedOrder(f, *inst);
  o.f = f;
  const std::size_t id = o.Id();
  if (f.OrderSysID[0] != '\0') {
    by_sys_[SysKey(GetText(f.ExchangeID), GetText(f.OrderSysID))] = id;
    next_sys_ = std::max(next_sys_, Number(GetText(f.OrderSysID)) + 1);
  }
  const bool wasWaiting = o.waiting;
  o.waiting = f.OrderStatus == THOST_FTDC_OST_NotTouched;
  if (o.waiting && !wasWaiting) waiting_[o.inst].push_back(id);
  if (!o.waiting && wasWaiting) Forget(waiting_[o.inst], id);
  const double tick = market_.at(o.inst).tick;
  if (!o.waiting && ActiveStatus(f.OrderStatus) && f.OrderStatus != THOST_FTDC_OST_Unknown) {
    // The price it rests at: a limit order's own, other kinds at the price they were given.
    double price = f.LimitPrice;
    bool immediate = false;
    if (f.OrderPriceType != THOST_FTDC_OPT_LimitPrice) risk_.ResolvePrice(InputOf(f), o.inst, &price, &immediate);
    o.limit_ticks = Ticks(price, tick);
    book_.Rest(o);
  } else {
    book_.Unrest(o);
  }
  if (o.limit_ticks == 0) o.limit_ticks = Ticks(f.LimitPrice, tick);
}

void Engine::ReplayTrade(const CThostFtdcTradeField& t) {
  // Holds of the order come off before its lots close, as when it traded.
  if (t.BrokerOrderSeq > 0 && static_cast<std::size_t>(t.BrokerOrderSeq) <= orders_.size())
    Risk::ReleaseHeld(orders_[static_cast<std::size_t>(t.BrokerOrderSeq - 1)]);
  Account& a = AccountOf(GetText(t.BrokerID), GetText(t.InvestorID));
  trade_costs_.push_back(risk_.BookTrade(a, t));
  trades_.push_back(t);
  a.trades.push_back(trades_.size() - 1);
  next_trade_ = std::max(next_trade_, Number(GetText(t.TradeID)) + 1);
}

}  // namespace orvex::sim
