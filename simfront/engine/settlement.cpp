// The end of the trading day: every investor's statement, the balances and positions carried
// into the next day, the settlement prices the next day opens from; then the new day.
#include "sdk/protocol/wire.h"
#include "simfront/engine/engine.h"
#include "simfront/market/calendar.h"

namespace orvex::sim {

using wire::GetText;

std::string Engine::Settle(std::string* next_day) {
  // A store failure part-way leaves the day as it was: no balance carried twice by a retry.
  Store::AllOrNothing writes(store_);
  if (!writes.ok()) return "store: " + store_.last_error();
  const Market unsettled = market_;
  market_.Settle();
  const std::string day = trading_day_;
  const std::string next = NextTradingDay(day);
  if (!StoreSettlement(day, next) || !writes.Keep()) {
    market_ = unsettled;
    return "store: " + store_.last_error();
  }
  StartDay(next);
  *next_day = next;
  ReleaseParked("");
  log_.Info("settled %s; trading day %s", day.c_str(), next.c_str());
  return "";
}

bool Engine::StoreSettlement(const std::string& day, const std::string& next) {
  const Rows<InvestorRow> investors = store_.accounts().ListInvestors("");
  if (!investors.ok) return false;
  std::vector<LotRow> carried;
  for (const InvestorRow& inv : investors) {
    // Orders of the day end with it, cancelling nothing: their funds are free again. An
    // investor without an account here has had no activity: a statement all the same, so that
    // the new day can be confirmed.
    const Account* a = FindAccount(inv.broker, inv.investor);
    Account idle;
    if (a == nullptr) {
      idle.broker = inv.broker;
      idle.investor = inv.investor;
      idle.pre_balance = inv.pre_balance;
      idle.deposit = inv.deposit;
      idle.withdraw = inv.withdraw;
      a = &idle;
    }
    const StatementInput in = StatementOf(inv, *a, &carried);
    const StatementRow row{day, 1, BuildStatement(in)};
    if (!store_.accounts().PutStatement(a->broker, a->investor, row) ||
        !store_.day().CarryBalance(a->broker, a->investor, Balance(TermsOf(*a, in.mtm))))
      return false;
  }
  std::vector<DayState::SettledPrice> prices;
  for (std::size_t i = 0; i < market_.size(); ++i) {
    const auto& md = market_.at(i).md;
    prices.push_back({universe_.instruments[i].field.InstrumentID, md.SettlementPrice, md.ClosePrice, md.OpenInterest});
  }
  return store_.day().ReplaceLots(carried) && store_.day().PutSettledPrices(prices) && store_.day().ClearMarket() &&
         store_.SetMeta("trading_day", next) && parked_.DropDone();
}

// The statement of an account: its cash, its positions at the settlement prices (the lots left
// are added to `carried`) and its trades of the day.
StatementInput Engine::StatementOf(const InvestorRow& inv, const Account& a, std::vector<LotRow>* carried) const {
  StatementInput in = StatementHeading(inv.investor, inv.name, trading_day_);
  in.balance_bf = a.pre_balance;
  in.deposit = a.deposit;
  in.withdraw = a.withdraw;
  in.realized = a.close_profit;
  in.commission = a.commission;
  for (const auto& [key, p] : a.positions) {
    StatementPosition sp = SettledPosition(a, p, &in, carried);
    if (sp.long_volume + sp.short_volume > 0) in.positions.push_back(sp);
  }
  in.trades = StatementTrades(a);
  return in;
}

// A position's row of the statement; its mark-to-market and next day's margin (on today's
// settlement price) are added to the statement's as they are figured, lot by lot.
StatementPosition Engine::SettledPosition(const Account& a, const Position& p, StatementInput* in,
                                          std::vector<LotRow>* carried) const {
  const std::size_t i = p.instrument;
  const auto& md = market_.at(i).md;
  const auto& field = universe_.instruments[i].field;
  const int mult = risk_.Multiple(i);
  StatementPosition sp;
  sp.product = GetText(universe_.products[universe_.instruments[i].product].ProductName);
  sp.instrument = field.InstrumentID;
  sp.hedge = p.hedge;
  sp.prev_settle = md.PreSettlementPrice;
  sp.settle = md.SettlementPrice;
  double amount = 0;
  int volume = 0;
  for (const Lot& l : p.lots) {
    if (l.volume == 0) continue;
    const double profit = (md.SettlementPrice - l.basis) * mult * l.volume * p.Sign();
    in->mtm += profit;
    sp.mtm += profit;
    const double m = Margin(risk_.Rates(i), md.SettlementPrice, l.volume, mult);
    in->margin += m;
    sp.margin += m;
    amount += l.open_price * l.volume;
    volume += l.volume;
    carried->push_back(LotRow{a.broker, a.investor, field.InstrumentID, p.direction, p.hedge, l.open_date, l.trade_id,
                              l.open_price, md.SettlementPrice, l.volume});
  }
  if (volume == 0) return sp;
  (p.direction == THOST_FTDC_D_Buy ? sp.long_volume : sp.short_volume) = volume;
  (p.direction == THOST_FTDC_D_Buy ? sp.long_price : sp.short_price) = amount / volume;
  return sp;
}

std::vector<StatementTrade> Engine::StatementTrades(const Account& a) const {
  std::vector<StatementTrade> v;
  for (std::size_t k : a.trades) {
    const auto& t = trades_[k];
    const std::optional<std::size_t> i = universe_.IndexOf(GetText(t.InstrumentID));
    if (!i) continue;
    StatementTrade st;
    st.date = GetText(t.TradeDate);
    st.exchange = GetText(t.ExchangeID);
    st.product = GetText(universe_.products[universe_.instruments[*i].product].ProductName);
    st.instrument = GetText(t.InstrumentID);
    st.direction = t.Direction;
    st.hedge = t.HedgeFlag;
    st.offset = t.OffsetFlag;
    st.price = t.Price;
    st.volume = t.Volume;
    st.turnover = t.Price * t.Volume * risk_.Multiple(*i);
    st.fee = trade_costs_[k].first;
    st.realized = trade_costs_[k].second;
    v.push_back(st);
  }
  return v;
}

// The new day: yesterday's orders and trades stay in yesterday's flow; the market opens from
// the settlement prices, as after a restart.
void Engine::StartDay(const std::string& next) {
  trading_day_ = next;
  market_.NewDay(next);
  market_.TakeChanged();
  accounts_.clear();
  orders_.clear();
  trades_.clear();
  trade_costs_.clear();
  book_.Clear();
  for (auto& w : waiting_) w.clear();
  by_ref_.clear();
  by_sys_.clear();
  session_refs_.clear();
  statuses_.clear();
  next_sys_ = next_trade_ = 1;
  parked_.Clear();
  std::string error;
  if (!LoadDay(&error)) log_.Warn("the new trading day %s is served incomplete: %s", next.c_str(), error.c_str());
}

}  // namespace orvex::sim
