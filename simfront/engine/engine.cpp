// The engine's façade and the life of an order: insert, trigger, fill, cancel, and the
// market's ticks. Compiled with GBK narrow literals: status messages reach clients as GBK.
#include "simfront/engine/engine.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <ctime>

#include "sdk/protocol/errors.h"
#include "sdk/protocol/stage_trace.h"
#include "sdk/protocol/wire.h"
#include "simfront/market/calendar.h"

namespace orvex::sim {

using wire::GetText;
using wire::SetText;

namespace {


}  // namespace

// Members are initialised in declaration order, so trading_day_ has to be declared before market_,
// which reads the member and not the moved-from parameter. The book keeps a reference to orders_
// and its callback captures `this`, which ties both to this Engine object's address. waiting_ gets
// one list per instrument, indexed like universe_.instruments.
Engine::Engine(Store& store, const Universe& universe, Log& log, std::uint64_t seed, std::string trading_day)
    : store_(store),
      universe_(universe),
      log_(log),
      trading_day_(std::move(trading_day)),
      market_(universe, seed, trading_day_),
      risk_(universe_, market_),
      book_(market_, orders_, [this](Order& o, int volume, double price) { Fill(o, volume, price); }),
      parked_(store, log),
      waiting_(universe.instruments.size()) {}

Engine::~Engine() = default;

// An instrument's own status wins over its product's; with neither set, the instrument trades
// continuously.
char Engine::StatusOf(std::size_t i) const {
  const auto& f = universe_.instruments[i].field;
  auto it = statuses_.find(f.InstrumentID);
  if (it == statuses_.end()) it = statuses_.find(f.ProductID);
  return it == statuses_.end() ? THOST_FTDC_IS_Continous : it->second;
}

// ---- accounts -------------------------------------------------------------------------------

Account* Engine::FindAccount(const std::string& broker, const std::string& investor) {
  auto it = accounts_.find(Key(broker, investor));
  return it == accounts_.end() ? nullptr : it->second.get();
}

// Creates the account on first use. Accounts sit behind pointers in a map, so the raw `acct`
// pointer kept in each order survives later insertions.
Account& Engine::AccountOf(const std::string& broker, const std::string& investor) {
  std::unique_ptr<Account>& a = accounts_[Key(broker, investor)];
  if (a == nullptr) {
    a = std::make_unique<Account>();
    a->broker = broker;
    a->investor = investor;
  }
  return *a;
}

// Overwrites only the three funds figures, so the account's orders and trades stay as they are.
void Engine::PutAccount(const InvestorRow& row) {
  Account& a = AccountOf(row.broker, row.investor);
  a.pre_balance = row.pre_balance;
  a.deposit = row.deposit;
  a.withdraw = row.withdraw;
}

// Unlike AccountAdded, this does nothing for an investor the engine holds no account for.
void Engine::FundsChanged(const std::string& broker, const std::string& investor) {
  if (FindAccount(broker, investor) == nullptr) return;
  if (std::optional<InvestorRow> row = store_.accounts().FindInvestor(broker, investor)) PutAccount(*row);
}

void Engine::AccountAdded(const std::string& broker, const std::string& investor) {
  if (std::optional<InvestorRow> row = store_.accounts().FindInvestor(broker, investor)) PutAccount(*row);
}

// ---- orders ---------------------------------------------------------------------------------

int Engine::Insert(const Caller& c, CThostFtdcInputOrderField& q) {
  const std::optional<std::size_t> inst = universe_.IndexOf(GetText(q.InstrumentID));
  // An empty ExchangeID is accepted; a filled one has to match the instrument's.
  if (!inst || (q.ExchangeID[0] != '\0' && GetText(q.ExchangeID) != universe_.instruments[*inst].field.ExchangeID))
    return wire::kErrInstrumentNotFound;
  const SessionKey sessionKey(c.front_id, c.session_id);
  std::string ref = Trim(q.OrderRef);
  if (ref.empty()) {
    // Written back into the request so that the caller sees the reference used. If the session's
    // highest is 7, the order gets 8; a refusal below does not raise the highest, so the next
    // empty reference gets 8 again.
    SetText(q.OrderRef, Aligned12(session_refs_[sessionKey] + 1));
    ref = Trim(q.OrderRef);
  }
  if (by_ref_.count(RefKey(c.front_id, c.session_id, ref))) return wire::kErrDuplicateOrderRef;
  std::int64_t ticks = 0;
  // The last point of refusal: no order, account or reference entry has been made yet, so a
  // refused insert leaves nothing to undo.
  if (int e = risk_.Validate(FindAccount(c.broker, c.investor), q, *inst, StatusOf(*inst), false, &ticks)) return e;
  trace::FrontTrace().Stamp(trace::kValidated, trace::KeyOf(q.OrderRef));

  Order& o = NewOrder(c, q, *inst, ticks);
  const long long n = Number(ref);
  // Both maxima only grow: a reference of 5 sent after 9 leaves 9.
  o.acct->max_order_ref = std::max(o.acct->max_order_ref, n);
  session_refs_[sessionKey] = std::max(session_refs_[sessionKey], n);
  // Makes the reference findable for cancels and for the duplicate check. The entry stays after
  // the order ends, so a finished order's reference cannot be used again in that session.
  by_ref_[RefKey(c.front_id, c.session_id, ref)] = o.Id();
  PushOrder(o);  // accepted by the broker, not yet by the exchange
  Accept(o);
  if (q.ContingentCondition != THOST_FTDC_CC_Immediately) {
    o.waiting = true;
    o.f.OrderStatus = THOST_FTDC_OST_NotTouched;
    SetText(o.f.StatusMsg, "尚未触发");
    // Listed before Trigger runs, since Trigger looks only at this list.
    waiting_[*inst].push_back(o.Id());
    risk_.Hold(o);
    PushOrder(o);
    Trigger(*inst);  // a condition met already fires at once
    return wire::kErrNone;
  }
  Submit(o);
  Trigger(*inst);  // its trades may have moved the last price
  trace::FrontTrace().Stamp(trace::kMatched, trace::KeyOf(q.OrderRef));
  return wire::kErrNone;
}

// The order as the broker takes it in: status unknown, no exchange number yet.
Order& Engine::NewOrder(const Caller& c, const CThostFtdcInputOrderField& q, std::size_t inst, std::int64_t ticks) {
  // The id is the position in orders_, so orders must not be removed singly or reordered: the
  // books, indexes and account lists all refer to them by it. Appending to a deque leaves
  // references to earlier orders valid.
  orders_.emplace_back();
  Order& o = orders_.back();
  const std::size_t id = orders_.size() - 1;
  o.inst = inst;
  o.acct = &AccountOf(c.broker, c.investor);
  o.acct->orders.push_back(id);
  o.limit_ticks = ticks;
  // Any direction other than buy is handled as a sell, and only the first character of the
  // combined offset flag counts.
  o.buy = q.Direction == THOST_FTDC_D_Buy;
  o.offset = q.CombOffsetFlag[0];
  double price = 0;
  risk_.ResolvePrice(q, inst, &price, &o.immediate);
  // The sequence number handed over is one above the id: the first order has id 0 and number 1.
  FillNewOrder({c.front_id, c.session_id, c.broker, c.investor, universe_.instruments[inst].field, trading_day_,
                static_cast<int>(id + 1)},
               q, o.f);
  return o;
}

// Gives the order its exchange number and indexes it for FindOrder, but pushes nothing; the
// caller's next PushOrder carries the number to the client.
void Engine::Accept(Order& o) {
  const std::string sys = std::to_string(next_sys_++);
  SetText(o.f.OrderSysID, sys);
  // next_sys_ has already moved on, so subtracting one gives the number just used: an order with
  // system ID "1" gets SequenceNo 1.
  o.f.SequenceNo = static_cast<int>(next_sys_ - 1);
  by_sys_[SysKey(GetText(o.f.ExchangeID), sys)] = o.Id();
  o.f.OrderSubmitStatus = THOST_FTDC_OSS_Accepted;
}

// Shared by new orders and fired conditional ones. The queueing return goes out before matching,
// so clients see the order queued before its trades.
void Engine::Submit(Order& o) {
  auto& f = o.f;
  f.OrderStatus = THOST_FTDC_OST_NoTradeQueueing;
  SetText(f.StatusMsg, "未成交");
  SetText(f.UpdateTime, Stamp());
  risk_.Hold(o);
  PushOrder(o);
  // Outside continuous trading the order is not matched on arrival. It rests until Cross runs,
  // unless it is immediate.
  if (StatusOf(o.inst) == THOST_FTDC_IS_Continous) book_.Match(o);
  // Whatever an immediate order could not trade at once is cancelled instead of resting, including
  // the remainder of a partial fill.
  if (ActiveStatus(f.OrderStatus) && o.immediate) {
    Cancel(o, "已撤单");
    return;
  }
  // A fully traded order is no longer active and must not enter the book.
  if (ActiveStatus(f.OrderStatus)) book_.Rest(o);
}

void Engine::PushOrder(Order& o) {
  // Counts every return of the order, and goes up even when no sink is set.
  ++o.f.NotifySequence;
  if (sink_ != nullptr) sink_->Push(o.acct->broker, o.acct->investor, wire::kOnRtnOrder, nullptr, &o.f, sizeof(o.f));
}

// The status check belongs here because OrderBook knows nothing of statuses.
void Engine::Cross(std::size_t inst) {
  if (StatusOf(inst) == THOST_FTDC_IS_Continous) book_.Cross(inst);
}

// The book's callback for each side of a trade between clients, or for the single client side of a
// trade with the market's depth. An order for 5 that trades 2 shows 2 traded and 3 left, part
// traded; a further 3 makes it all traded.
void Engine::Fill(Order& o, int volume, double price) {
  auto& f = o.f;
  f.VolumeTraded += volume;
  f.VolumeTotal -= volume;
  f.OrderStatus = f.VolumeTotal == 0 ? THOST_FTDC_OST_AllTraded : THOST_FTDC_OST_PartTradedQueueing;
  SetText(f.StatusMsg, f.VolumeTotal == 0 ? "全部成交" : "部分成交");
  const CThostFtdcTradeField t = TradeOf(o, volume, price);
  SetText(f.UpdateTime, GetText(t.TradeTime));
  // Holds first come off the order, so that the closed lots are free to go.
  Risk::ReleaseHeld(o);
  // trade_costs_ and trades_ grow together, so one index serves both, and the account's list
  // stores that index.
  trade_costs_.push_back(risk_.BookTrade(*o.acct, t));
  trades_.push_back(t);
  o.acct->trades.push_back(trades_.size() - 1);
  // Holds are booked again for the volume still open, after the trade has changed the position.
  risk_.Hold(o);
  // The order return precedes the trade return, so the client sees the new traded volume first.
  PushOrder(o);
  if (sink_ != nullptr) sink_->Push(o.acct->broker, o.acct->investor, wire::kOnRtnTrade, nullptr, &t, sizeof(t));
}

// Each call uses up a trade number, so call it once per fill.
CThostFtdcTradeField Engine::TradeOf(const Order& o, int volume, double price) {
  return TradeRecordOf(o, volume, price, static_cast<int>(next_trade_++), trading_day_);
}

// Keeps the order of the remaining ids, and does nothing when the id is absent.
void Engine::Forget(std::vector<std::size_t>& ids, std::size_t id) {
  ids.erase(std::remove(ids.begin(), ids.end(), id), ids.end());
}

// Serves resting, waiting and immediate orders alike, so Unrest is also called for orders that
// never reached the book. Callers check that the order is still active.
void Engine::Cancel(Order& o, const char* message) {
  book_.Unrest(o);
  // Fire clears this flag first, because Trigger has already taken the order off the list.
  if (o.waiting) {
    Forget(waiting_[o.inst], o.Id());
    o.waiting = false;
  }
  auto& f = o.f;
  f.OrderStatus = THOST_FTDC_OST_Canceled;
  f.OrderSubmitStatus = THOST_FTDC_OSS_Accepted;
  SetText(f.StatusMsg, message);
  const std::string now = Stamp();
  SetText(f.UpdateTime, now);
  SetText(f.CancelTime, now);
  // Comes after the status change, so that the holds are worked out for a cancelled order.
  risk_.Hold(o);
  PushOrder(o);
}

// ---- conditional orders -----------------------------------------------------------------------

bool Engine::Touched(const Order& o, const MarketState& m) const {
  const double last = m.md.LastPrice, ask = BestPrice(m.asks, 0), bid = BestPrice(m.bids, 0);
  const double stop = o.f.StopPrice;
  const double eps = m.tick / 2;
  switch (o.f.ContingentCondition) {
    // Touch is a stop (loss side), touch-profit its mirror.
    case THOST_FTDC_CC_Touch: return o.buy ? last >= stop - eps : last <= stop + eps;
    case THOST_FTDC_CC_TouchProfit: return o.buy ? last <= stop + eps : last >= stop - eps;
    case '5': return last > stop + eps;
    case '6': return last >= stop - eps;
    case '7': return last < stop - eps;
    case '8': return last <= stop + eps;
    case '9': return ask > 0 && ask > stop + eps;
    case 'A': return ask > 0 && ask >= stop - eps;
    case 'B': return ask > 0 && ask < stop - eps;
    case 'C': return ask > 0 && ask <= stop + eps;
    case 'D': return bid > 0 && bid > stop + eps;
    case 'E': return bid > 0 && bid >= stop - eps;
    case 'F': return bid > 0 && bid < stop - eps;
    case 'H': return bid > 0 && bid <= stop + eps;
    default: return false;
  }
}

// Conditional orders of an instrument whose condition the market now meets.
void Engine::Trigger(std::size_t inst) {
  auto& w = waiting_[inst];
  if (w.empty()) return;
  // Ids are collected first, since Forget changes the list being walked. All touched orders leave
  // it before any fires, so a nested call cannot fire one twice.
  std::vector<std::size_t> touched;
  for (std::size_t id : w)
    if (Touched(orders_[id], market_.at(inst))) touched.push_back(id);
  for (std::size_t id : touched) Forget(w, id);
  for (std::size_t id : touched) Fire(orders_[id]);
}

// Rebuilds the request from the stored order and validates it again, because funds, positions or
// the instrument's status may have changed while it waited.
void Engine::Fire(Order& o) {
  o.waiting = false;
  CThostFtdcInputOrderField q = InputOf(o.f);
  std::int64_t ticks = 0;
  const int e = risk_.Validate(o.acct, q, o.inst, StatusOf(o.inst), true, &ticks);
  if (e != wire::kErrNone) {
    // A refused trigger sends two returns: the conditional-order error, then the order itself,
    // cancelled with the same error's message.
    const CThostFtdcErrorConditionalOrderField err = ConditionalErrorOf(o.f, e);
    if (sink_ != nullptr)
      sink_->Push(o.acct->broker, o.acct->investor, wire::kOnRtnErrorConditionalOrder, nullptr, &err, sizeof(err));
    Cancel(o, wire::FindError(e).message);
    return;
  }
  // Price and ticks are worked out from the market at the moment of firing, not kept from the
  // insert.
  o.limit_ticks = ticks;
  double price = 0;
  risk_.ResolvePrice(q, o.inst, &price, &o.immediate);
  Submit(o);
}

// ---- cancels --------------------------------------------------------------------------------

Order* Engine::FindOrder(const Caller& c, const CThostFtdcInputOrderActionField& q) {
  std::size_t id = 0;
  // The exchange number takes precedence; front, session and reference are used only when it is
  // empty.
  if (q.OrderSysID[0] != '\0') {
    std::string exchange = GetText(q.ExchangeID);
    // System numbers are indexed together with the exchange, so a request without one borrows it
    // from its instrument.
    if (exchange.empty()) {
      if (const Instrument* i = universe_.FindInstrument(GetText(q.InstrumentID))) exchange = i->field.ExchangeID;
    }
    const std::size_t* at = by_sys_.find(SysKey(exchange, Trim(q.OrderSysID)));
    if (at == nullptr) return nullptr;
    id = *at;
  } else {
    // Zero means the caller's own front or session. A client can thus cancel an order from another
    // of its sessions by naming both.
    const int front = q.FrontID != 0 ? q.FrontID : c.front_id;
    const int session = q.SessionID != 0 ? q.SessionID : c.session_id;
    const std::size_t* at = by_ref_.find(RefKey(front, session, Trim(q.OrderRef)));
    if (at == nullptr) return nullptr;
    id = *at;
  }
  Order& o = orders_[id];
  // Another investor's order is reported exactly like a missing one, so the answer does not reveal
  // that it exists.
  if (o.acct->broker != c.broker || o.acct->investor != c.investor) return nullptr;
  if (q.InstrumentID[0] != '\0' && GetText(q.InstrumentID) != GetText(o.f.InstrumentID)) return nullptr;
  return &o;
}

// A successful cancel pushes its own order return. On a refusal only `refused` is filled and
// nothing is pushed; PushActionError does that separately.
int Engine::Action(const Caller& c, const CThostFtdcInputOrderActionField& q, CThostFtdcOrderActionField* refused) {
  Order* o = nullptr;
  int e = wire::kErrNone;
  if (q.ActionFlag != THOST_FTDC_AF_Delete) e = wire::kErrBadActionField;
  else if ((o = FindOrder(c, q)) == nullptr) e = wire::kErrOrderNotFound;
  else if (!ActiveStatus(o->f.OrderStatus)) e = wire::kErrUnsuitableOrderStatus;
  if (e == wire::kErrNone) {
    Cancel(*o, "已撤单");
    return e;
  }
  *refused = RefusedAction(c, q, o, e);
  return e;
}

// The order action of a refused cancel, keyed by the order when it was found.
CThostFtdcOrderActionField Engine::RefusedAction(const Caller& c, const CThostFtdcInputOrderActionField& q,
                                                 const Order* o, int error) const {
  CThostFtdcOrderActionField a{};
  SetText(a.BrokerID, c.broker);
  SetText(a.InvestorID, c.investor);
  a.OrderActionRef = q.OrderActionRef;
  a.RequestID = q.RequestID;
  a.FrontID = c.front_id;  // the requesting session's, whatever key the request used
  a.SessionID = c.session_id;
  a.ActionFlag = q.ActionFlag;
  a.LimitPrice = q.LimitPrice;
  a.VolumeChange = q.VolumeChange;
  SetText(a.ActionDate, Today());
  SetText(a.ActionTime, Stamp());
  a.OrderActionStatus = THOST_FTDC_OAS_Rejected;
  SetText(a.UserID, c.investor);
  SetText(a.StatusMsg, wire::FindError(error).message);
  const bool found = o != nullptr;
  // The found order's keys replace the request's, so a cancel sent by system number alone still
  // comes back with the order's reference.
  std::memcpy(a.OrderRef, found ? o->f.OrderRef : q.OrderRef, sizeof(a.OrderRef));
  std::memcpy(a.ExchangeID, found ? o->f.ExchangeID : q.ExchangeID, sizeof(a.ExchangeID));
  std::memcpy(a.OrderSysID, found ? o->f.OrderSysID : q.OrderSysID, sizeof(a.OrderSysID));
  std::memcpy(a.InstrumentID, found ? o->f.InstrumentID : q.InstrumentID, sizeof(a.InstrumentID));
  return a;
}

// A refused insert has no stored order, so the request itself is sent back as the body, with the
// error beside it.
void Engine::PushInsertError(const Caller& c, const CThostFtdcInputOrderField& q, int error) {
  if (sink_ == nullptr) return;
  const CThostFtdcRspInfoField info = wire::MakeRspInfo(error);
  sink_->Push(c.broker, c.investor, wire::kOnErrRtnOrderInsert, &info, &q, sizeof(q));
}

void Engine::PushActionError(const Caller& c, const CThostFtdcOrderActionField& a, int error) {
  if (sink_ == nullptr) return;
  const CThostFtdcRspInfoField info = wire::MakeRspInfo(error);
  sink_->Push(c.broker, c.investor, wire::kOnErrRtnOrderAction, &info, &a, sizeof(a));
}

int Engine::BatchAction(const Caller& c, const CThostFtdcInputBatchOrderActionField& q) {
  const std::string exchange = GetText(q.ExchangeID);
  Account* a = FindAccount(c.broker, c.investor);
  // Nothing to cancel counts as success, here and when no order passes the filters.
  if (a == nullptr) return wire::kErrNone;
  // By index: a cancel may fire conditional orders, which join the list.
  const std::size_t count = a->orders.size();
  for (std::size_t k = 0; k < count; ++k) {
    Order& o = orders_[a->orders[k]];
    if (!ActiveStatus(o.f.OrderStatus)) continue;
    if (!exchange.empty() && exchange != GetText(o.f.ExchangeID)) continue;
    // A FrontID of zero covers all the investor's sessions; otherwise both front and session have
    // to match.
    if (q.FrontID != 0 && (o.f.FrontID != q.FrontID || o.f.SessionID != q.SessionID)) continue;
    Cancel(o, "已撤单");
  }
  return wire::kErrNone;
}

// The answer is written into the query record itself. An unknown investor is refused, and no
// account is created for the question.
int Engine::MaxOrderVolume(const Caller& c, CThostFtdcQryMaxOrderVolumeField* q) {
  const std::optional<std::size_t> i = universe_.IndexOf(GetText(q->InstrumentID));
  if (!i || (q->ExchangeID[0] != '\0' && GetText(q->ExchangeID) != universe_.instruments[*i].field.ExchangeID))
    return wire::kErrInstrumentNotFound;
  const Account* a = FindAccount(c.broker, c.investor);
  if (a == nullptr) return wire::kErrInvestorNotFound;
  risk_.MaxOrderVolume(*a, *i, *q);
  return wire::kErrNone;
}

// ---- market and administration --------------------------------------------------------------

void Engine::Tick(std::int64_t now_ms) {
  if (tick_ms_ == 0 || market_.paused() || now_ms - last_step_ms_ < static_cast<std::int64_t>(tick_ms_)) return;
  // Counts from now, not from when the step was due, so missed steps are not made up. With a tick
  // of 500 and a last step at 1000, a call at 1499 does nothing; one at 2700 makes a single step,
  // and the next can come at 3200.
  last_step_ms_ = now_ms;
  std::vector<std::size_t> moved;
  timespec wall{};
  clock_gettime(CLOCK_REALTIME, &wall);
  market_.Step(&moved, LocalTime(wall.tv_sec), static_cast<int>(wall.tv_nsec / 1000000));
  for (std::size_t i : moved) {
    // Resting orders trade before conditional ones fire, so triggered orders meet the depth that
    // is left. Trigger runs even with an empty book, since its orders wait elsewhere.
    if (book_.HasResting(i)) Cross(i);
    Trigger(i);
  }
}

void Engine::SaveMarketIfDue(std::int64_t now_ms, bool idle) {
  constexpr std::int64_t kIdleSaveMs = 200, kBusySaveMs = 2000;
  const std::int64_t age = now_ms - last_market_save_ms_;
  // Within 200 ms of the last save nothing is stored; from 200 to 1999 ms only when idle; from
  // 2000 ms on, also when busy.
  if (age < kIdleSaveMs || (!idle && age < kBusySaveMs)) return;
  last_market_save_ms_ = now_ms;
  SaveMarket();
}

void Engine::SaveMarket() {
  std::vector<DayState::MarketRow> rows;
  // Takes the set of changed instruments, so a quiet market writes no rows.
  for (std::size_t i : market_.TakeChanged()) {
    const auto& md = market_.at(i).md;
    // The row holds the quote struct's raw bytes, which ties stored snapshots to its layout.
    rows.push_back({md.InstrumentID, std::string(reinterpret_cast<const char*>(&md), sizeof(md))});
  }
  if (!rows.empty() && !store_.day().PutMarket(trading_day_, rows))
    log_.Warn("market snapshot not stored: %s", store_.last_error().c_str());
}

// Returns the market's reason and does nothing more when the quote is refused. The new quote is
// stamped before orders react to it.
std::string Engine::SetQuote(std::size_t instrument, double last, double bid, double ask, int volume) {
  std::string why = market_.Set(instrument, last, bid, ask, volume);
  if (!why.empty()) return why;
  market_.Stamp(instrument, Stamp(), 0);
  Cross(instrument);
  Trigger(instrument);
  return "";
}

void Engine::SetStatus(const std::string& id, char status) {
  statuses_[id] = status;
  // A status set on an instrument overrides its product's; a product's clears its instruments'.
  if (universe_.FindInstrument(id) == nullptr) {
    for (const auto& ins : universe_.instruments)
      if (id == ins.field.ProductID) statuses_.erase(ins.field.InstrumentID);
  }
  if (status != THOST_FTDC_IS_Continous) return;
  for (std::size_t i = 0; i < universe_.instruments.size(); ++i) {
    const auto& f = universe_.instruments[i].field;
    // The id may name one instrument or a whole product, so either match will do.
    if (id != f.InstrumentID && id != f.ProductID) continue;
    // Orders already resting trade against the depth before the parked ones are released to
    // compete for it.
    Cross(i);
    ReleaseParked(f.InstrumentID);
  }
}

}  // namespace orvex::sim
