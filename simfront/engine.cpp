// Compiled with GBK narrow literals: status messages reach clients as GBK.
#include "simfront/engine.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>

#include "sdk/protocol/errors.h"
#include "sdk/protocol/wire.h"
#include "simfront/calendar.h"
#include "simfront/same_fields.h"
#include "simfront/statement.h"

namespace orvex::sim {

using wire::GetText;
using wire::SetText;

namespace {

constexpr const char* kParticipant = "0001";
constexpr const char* kTrader = "00010001";

// The control character between the parts keeps pairs apart that would otherwise join to the same
// text: "12" with "3" and "1" with "23" get different keys.
std::string Key(const std::string& a, const std::string& b) { return a + '\x1f' + b; }

// Strips blanks at both ends. References and ids made here are right-aligned in 12 columns, so
// they are trimmed before they are compared; a text of blanks alone gives an empty string.
std::string Trim(const char* text) {
  std::string s = text;
  const std::size_t b = s.find_first_not_of(' ');
  if (b == std::string::npos) return "";
  const std::size_t e = s.find_last_not_of(' ');
  return s.substr(b, e - b + 1);
}

// Anything but 1 to 15 digits counts as 0, which the std::max updates of the counters then pass
// over. Fifteen digits fit in a long long, so atoll cannot overflow.
long long Number(const std::string& s) {
  if (s.empty() || s.size() > 15 || s.find_first_not_of("0123456789") != std::string::npos) return 0;
  return std::atoll(s.c_str());
}

// An order reference is unique within one front and session, so both belong to the key. Callers
// pass the reference trimmed, so that a padded "7" and a bare "7" name the same order.
std::string RefKey(int front, int session, const std::string& ref) {
  return std::to_string(front) + "/" + std::to_string(session) + "/" + ref;
}

bool IsOpen(char offset) { return offset == THOST_FTDC_OF_Open; }

// The states in which an order can still trade or be cancelled. Reserve keeps funds and lots held
// in these states only, and an untouched conditional order is among them so that it can be
// cancelled.
bool ActiveStatus(char s) {
  return s == THOST_FTDC_OST_Unknown || s == THOST_FTDC_OST_NoTradeQueueing || s == THOST_FTDC_OST_PartTradedQueueing ||
         s == THOST_FTDC_OST_NotTouched;
}

// Relies on the offset flags being consecutive characters from open to local force close.
bool ValidOffset(char c) { return c >= THOST_FTDC_OF_Open && c <= THOST_FTDC_OF_LocalForceClose; }

// The parked-order condition is not accepted: InputOf turns it into an immediate one before a
// parked order reaches Insert. There is no condition 'G', hence the gap between 'F' and 'H'.
bool ValidContingent(char c) {
  return c == THOST_FTDC_CC_Immediately || c == THOST_FTDC_CC_Touch || c == THOST_FTDC_CC_TouchProfit ||
         (c >= THOST_FTDC_CC_LastPriceGreaterThanStopPrice && c <= '9') || (c >= 'A' && c <= 'F') || c == 'H';
}

// Validate holds these price types to the market order volume limits and refuses them on two
// exchanges.
bool MarketType(char price_type) {
  return price_type == THOST_FTDC_OPT_AnyPrice || price_type == THOST_FTDC_OPT_BestPrice ||
         price_type == THOST_FTDC_OPT_FiveLevelPrice;
}

// The order field mirrors the input order's leading fields.
void CopyInput(const CThostFtdcInputOrderField& from, CThostFtdcOrderField& to) {
  CopyOrderTerms(to, from);
#define ORVEX_FIELDS(X)                                                                                \
  X(OrderRef) X(VolumeTotalOriginal) X(GTDDate) X(ContingentCondition) X(IsAutoSuspend) X(BusinessUnit) \
  X(RequestID) X(UserForceClose) X(IsSwapOrder) X(InvestUnitID) X(AccountID) X(CurrencyID) X(MacAddress) \
  X(IPAddress) X(OrderMemo) X(SessionReqSeq)
  ORVEX_FIELDS(ORVEX_COPY_SAME_FIELD)
#undef ORVEX_FIELDS
}

// What is left of an order, as a new immediate order (a triggered conditional order).
CThostFtdcInputOrderField InputOf(const CThostFtdcOrderField& from) {
  // The volume is what is left, not the original: a 10-lot order with 4 lots traded comes out as
  // 6. Trigger validates this copy, and Load uses it to price restored orders.
  CThostFtdcInputOrderField to{};
  CopyOrderTerms(to, from);
#define ORVEX_FIELDS(X) X(OrderRef) X(ExchangeID) X(InstrumentID)
  ORVEX_FIELDS(ORVEX_COPY_SAME_FIELD)
#undef ORVEX_FIELDS
  to.VolumeTotalOriginal = from.VolumeTotal;
  to.ContingentCondition = THOST_FTDC_CC_Immediately;
  return to;
}

// A parked order as the order it becomes when released.
CThostFtdcInputOrderField InputOf(const CThostFtdcParkedOrderField& from) {
  // A condition of its own survives, so such an order enters Insert as a conditional one when
  // released. The plain parked condition becomes immediate, since ValidContingent would refuse it.
  CThostFtdcInputOrderField to{};
  CopyOrderTerms(to, from);
#define ORVEX_FIELDS(X) \
  X(OrderRef) X(VolumeTotalOriginal) X(BusinessUnit) X(RequestID) X(ExchangeID) X(InstrumentID)
  ORVEX_FIELDS(ORVEX_COPY_SAME_FIELD)
#undef ORVEX_FIELDS
  to.ContingentCondition = from.ContingentCondition == THOST_FTDC_CC_ParkedOrder ? THOST_FTDC_CC_Immediately
                                                                                 : from.ContingentCondition;
  return to;
}

// A parked cancel as the cancel it becomes when released.
CThostFtdcInputOrderActionField ActionOf(const CThostFtdcParkedOrderActionField& from) {
  // The action is set to delete rather than copied, which loses nothing: ParkedAction stores no
  // other kind and Action accepts no other.
  CThostFtdcInputOrderActionField to{};
#define ORVEX_FIELDS(X)                                                                               \
  X(BrokerID) X(InvestorID) X(OrderActionRef) X(OrderRef) X(RequestID) X(FrontID) X(SessionID) X(ExchangeID) \
  X(OrderSysID) X(InstrumentID)
  ORVEX_FIELDS(ORVEX_COPY_SAME_FIELD)
#undef ORVEX_FIELDS
  to.ActionFlag = THOST_FTDC_AF_Delete;
  return to;
}

// The fields of a trade that come from its order.
void CopyOrderToTrade(const CThostFtdcOrderField& from, CThostFtdcTradeField& to) {
#define ORVEX_FIELDS(X)                                                                                   \
  X(BrokerID) X(InvestorID) X(OrderRef) X(UserID) X(ExchangeID) X(Direction) X(OrderSysID) X(ClientID)   \
  X(OrderLocalID) X(BusinessUnit) X(BrokerOrderSeq) X(InvestUnitID) X(InstrumentID) X(ExchangeInstID)
  ORVEX_FIELDS(ORVEX_COPY_SAME_FIELD)
#undef ORVEX_FIELDS
}

// A conditional order refused when triggered, as its error return.
CThostFtdcErrorConditionalOrderField ConditionalErrorOf(const CThostFtdcOrderField& from, int error) {
  // Trigger builds this before it cancels the order, so the cancelled status is written here; the
  // order itself still says untouched at that point.
  CThostFtdcErrorConditionalOrderField to{};
  CopyOrderTerms(to, from);
#define ORVEX_FIELDS(X)                                                                                 \
  X(OrderRef) X(VolumeTotalOriginal) X(ContingentCondition) X(ExchangeID) X(TradingDay) X(OrderSysID)  \
  X(FrontID) X(SessionID) X(BrokerOrderSeq) X(InstrumentID) X(ExchangeInstID)
  ORVEX_FIELDS(ORVEX_COPY_SAME_FIELD)
#undef ORVEX_FIELDS
  to.OrderStatus = THOST_FTDC_OST_Canceled;
  to.ErrorID = error;
  SetText(to.ErrorMsg, wire::FindError(error).message);
  return to;
}

// An empty filter lets everything through. Otherwise the texts must be equal, not just begin
// alike, because strncmp compares the terminating zero too: "rb26" does not match "rb2605". The
// smaller array bounds the comparison.
template <std::size_t N, std::size_t M>
bool Filter(const char (&filter)[N], const char (&value)[M]) {
  return filter[0] == '\0' || std::strncmp(filter, value, std::min(N, M)) == 0;
}

}  // namespace

// An order of the day with its working state. Its index in orders_ is BrokerOrderSeq - 1, and the
// books, the waiting lists, by_ref_ and by_sys_ all refer to it by that index, so entries must not
// be removed or moved during a day. After Load there can be slots whose acct is null, which loops
// over orders_ have to skip.
struct Engine::Order {
  CThostFtdcOrderField f{};
  std::size_t inst = 0;
  Account* acct = nullptr;
  std::int64_t limit_ticks = 0;  // the price it trades at or better
  bool buy = true;
  char offset = THOST_FTDC_OF_Open;
  bool immediate = false;  // IOC, or a market order: what does not trade at once is cancelled
  // True exactly while the order's index is in a book queue; Rest and Unrest set it and do nothing
  // when it already has the wanted value.
  bool resting = false;
  bool waiting = false;  // conditional, not yet touched
  // This order's own part of the account's frozen totals. Reserve takes these amounts off the
  // account before it works out new ones, so they must not be changed elsewhere without adjusting
  // the account.
  double frozen_margin = 0;
  double frozen_fee = 0;
  // Lots counted in held_in's frozen_today or frozen_yd, as held_today says. Whoever subtracts
  // them must also clear held and held_in, or the next Reserve subtracts them again.
  int held = 0;  // closing volume held in its position
  bool held_today = false;
  Position* held_in = nullptr;

  int Remaining() const { return f.VolumeTotal; }
};

// A parked order (kind 'o') or a parked cancel (kind 'a'). Only the member that fits the kind is
// filled; Status and Id pick the right one, so shared code need not ask.
struct Engine::Parked {
  char kind = 'o';
  std::string broker, investor;
  int front_id = 0, session_id = 0;
  CThostFtdcParkedOrderField order{};
  CThostFtdcParkedOrderActionField action{};
  char& Status() { return kind == 'o' ? order.Status : action.Status; }
  std::string Id() const { return GetText(kind == 'o' ? order.ParkedOrderID : action.ParkedOrderActionID); }
};

// Books and waiting lists get one entry per instrument, in the universe's order, so the same index
// serves the universe, the market and both lists. Stored orders, lots and parked entries are not
// read here but by Load.
Engine::Engine(Store& store, const Universe& universe, Log& log, std::uint64_t seed, std::string trading_day)
    : store_(store),
      universe_(universe),
      log_(log),
      trading_day_(std::move(trading_day)),
      market_(universe, seed, trading_day_),
      books_(universe.instruments.size()),
      waiting_(universe.instruments.size()) {
  // After a settlement the market opens from its prices, not from the universe's snapshot.
  const auto settled = store_.ListSettledPrices();
  if (settled.empty()) return;
  for (const auto& p : settled) {
    const Instrument* ins = universe_.FindInstrument(p.instrument);
    // A stored price of an instrument the universe no longer has is passed over.
    if (ins == nullptr) continue;
    auto& md = market_.at(static_cast<std::size_t>(ins - universe_.instruments.data())).md;
    md.SettlementPrice = p.settlement;
    md.ClosePrice = p.close;
    md.OpenInterest = p.open_interest;
  }
  // Comes after the stored prices are in place, since the new day is to start from them.
  market_.NewDay(trading_day_);
}

Engine::~Engine() = default;

std::string Engine::Stamp() const { return LocalTime(std::time(nullptr)); }

const ProductRates& Engine::Rates(std::size_t i) const { return universe_.rates[universe_.instruments[i].product]; }
int Engine::Multiple(std::size_t i) const { return universe_.instruments[i].field.VolumeMultiple; }
bool Engine::UsesHistory(std::size_t i) const {
  return universe_.instruments[i].field.PositionDateType == THOST_FTDC_PDT_UseHistory;
}

// The instrument's own status wins over its product's. Without either the instrument counts as
// trading continuously, so a front with no statuses set is simply open.
char Engine::StatusOf(std::size_t i) const {
  const auto& f = universe_.instruments[i].field;
  auto it = statuses_.find(f.InstrumentID);
  if (it == statuses_.end()) it = statuses_.find(f.ProductID);
  return it == statuses_.end() ? THOST_FTDC_IS_Continous : it->second;
}

// ---- accounts -------------------------------------------------------------------------------

Account* Engine::FindAccount(const std::string& broker, const std::string& investor) {
  // Accounts are loaded on first use: a known one comes from the map, another is created from its
  // store row. Null means that the store has no such investor either.
  auto it = accounts_.find(Key(broker, investor));
  if (it != accounts_.end()) return it->second.get();
  std::optional<InvestorRow> row = store_.FindInvestor(broker, investor);
  if (!row) return nullptr;
  auto a = std::make_unique<Account>();
  a->broker = broker;
  a->investor = investor;
  a->pre_balance = row->pre_balance;
  a->deposit = row->deposit;
  a->withdraw = row->withdraw;
  // The raw pointer is taken before the move. The Account stays at its address on the heap when
  // the map grows, which the acct pointers of orders rely on.
  Account* p = a.get();
  accounts_[Key(broker, investor)] = std::move(a);
  return p;
}

Account& Engine::AccountOf(const std::string& broker, const std::string& investor) {
  if (Account* a = FindAccount(broker, investor)) return *a;
  // Returns of an account removed from the store still replay into an account of their own.
  auto a = std::make_unique<Account>();
  // Such an account gets no balance, deposit or withdrawal from the store, as there is no row to
  // take them from.
  a->broker = broker;
  a->investor = investor;
  Account* p = a.get();
  accounts_[Key(broker, investor)] = std::move(a);
  return *p;
}

// Refreshes the three figures the store owns and leaves positions, profit, fees and frozen funds
// alone. An account not loaded yet needs nothing, because FindAccount will read the new row.
void Engine::FundsChanged(const std::string& broker, const std::string& investor) {
  auto it = accounts_.find(Key(broker, investor));
  if (it == accounts_.end()) return;
  if (std::optional<InvestorRow> row = store_.FindInvestor(broker, investor)) {
    it->second->pre_balance = row->pre_balance;
    it->second->deposit = row->deposit;
    it->second->withdraw = row->withdraw;
  }
}

// Worked out afresh from the positions on each call, so margin and floating profit follow the
// market without being stored. Frozen amounts and fees come from the account, where Reserve and
// ApplyTrade keep them.
Funds Engine::FundsOf(const Account& a) const {
  Funds f;
  for (const auto& [key, p] : a.positions) {
    const std::size_t i = p.instrument;
    const auto& md = market_.at(i).md;
    const int mult = Multiple(i);
    f.margin += Margin(Rates(i), md.PreSettlementPrice, p.live, mult);
    f.exchange_margin += ExchangeMargin(Rates(i), md.PreSettlementPrice, p.live, mult);
    // With 2 live long lots, a basis_value of 7000, a last price of 3510 and a multiple of 10, the
    // profit is (3510 * 2 - 7000) * 10 = 200.
    f.position_profit += (md.LastPrice * p.live - p.basis_value) * mult * p.Sign();
  }
  f.balance = a.pre_balance + a.deposit - a.withdraw + a.close_profit + f.position_profit - a.commission;
  f.available = f.balance - f.margin - a.frozen_margin - a.frozen_commission;
  // Floating gains cannot be withdrawn, while floating losses have already lowered the balance and
  // are not taken off twice: 1000 available with a gain of 300 leaves 700, with a loss of 300 it
  // stays 1000.
  f.withdraw_quota = std::max(0.0, f.available - std::max(0.0, f.position_profit));
  return f;
}

// Returns false, with *out untouched, for an unknown investor. Balance, margin and available funds
// come from FundsOf, the same figures Validate checks orders against.
bool Engine::TradingAccount(const std::string& broker, const std::string& investor, CThostFtdcTradingAccountField* out) {
  Account* a = FindAccount(broker, investor);
  if (a == nullptr) return false;
  const Funds f = FundsOf(*a);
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

// The result is one above the highest numeric reference seen, so it can be used for the next
// order: after 7 it is "8", right-aligned in 12 columns. An unknown investor gets 1.
std::string Engine::MaxOrderRef(const std::string& broker, const std::string& investor) {
  Account* a = FindAccount(broker, investor);
  char buf[24];
  std::snprintf(buf, sizeof(buf), "%12lld", (a ? a->max_order_ref : 0) + 1);
  return buf;
}

// ---- frozen funds and held positions ------------------------------------------------------

void Engine::Reserve(Order& o) {
  // Brings what an order freezes into line with its present state: first everything it froze
  // before is given back, then the need is worked out anew. It can therefore be called after each
  // change, and twice in a row does no harm. Status, waiting and VolumeTotal must be up to date
  // before the call.
  Account& a = *o.acct;
  a.frozen_margin -= o.frozen_margin;
  a.frozen_commission -= o.frozen_fee;
  if (o.held_in != nullptr) (o.held_today ? o.held_in->frozen_today : o.held_in->frozen_yd) -= o.held;
  o.frozen_margin = o.frozen_fee = 0;
  o.held = 0;
  o.held_in = nullptr;
  // Conditional orders freeze nothing until touched.
  if (!ActiveStatus(o.f.OrderStatus) || o.waiting) {
    // Repeated adding and subtracting of doubles leaves tiny remainders; they are set to zero so
    // that an account without working orders does not show a sliver of frozen money.
    if (std::fabs(a.frozen_margin) < 1e-6) a.frozen_margin = 0;
    if (std::fabs(a.frozen_commission) < 1e-6) a.frozen_commission = 0;
    return;
  }
  const std::size_t i = o.inst;
  // Only the untraded rest is covered: after 4 of 10 lots have traded, margin, fee or held lots
  // are those of 6.
  const int rest = o.Remaining();
  const int mult = Multiple(i);
  const double price = static_cast<double>(o.limit_ticks) * market_.at(i).tick;
  if (IsOpen(o.offset)) {
    // Margin is taken on the previous settlement price, as in Validate and FundsOf, and only the
    // fee on the order's own price. Using another price here would freeze a different amount than
    // was checked.
    o.frozen_margin = Margin(Rates(i), market_.at(i).md.PreSettlementPrice, rest, mult);
    o.frozen_fee = Fee(Rates(i), FeeKind::kOpen, price, rest, mult);
  } else {
    // A closing order needs no margin, just its fee and the lots it is going to close.
    o.frozen_fee = Fee(Rates(i), FeeKind::kClose, price, rest, mult);
    const char dir = o.buy ? THOST_FTDC_D_Sell : THOST_FTDC_D_Buy;  // the position it closes
    auto it = a.positions.find({i, dir, o.f.CombHedgeFlag[0]});
    // Without such a position there is nothing to hold and held_in stays null.
    if (it != a.positions.end()) {
      o.held_in = &it->second;
      // Today's lots are held apart only where the exchange tells them from older ones. For the
      // other instruments all holds go into frozen_yd, whatever the lots' age, and Validate and
      // MaxOrderVolume count on that.
      o.held_today = UsesHistory(i) && o.offset == THOST_FTDC_OF_CloseToday;
      o.held = rest;
      (o.held_today ? it->second.frozen_today : it->second.frozen_yd) += rest;
    }
  }
  a.frozen_margin += o.frozen_margin;
  a.frozen_commission += o.frozen_fee;
}

// ---- validation -----------------------------------------------------------------------------

bool Engine::ResolvePrice(const CThostFtdcInputOrderField& q, std::size_t inst, double* price, bool* immediate) const {
  // Turns a price type into a concrete price against the present market, and says whether the
  // unfilled part must be cancelled. Returns false for an unknown price type. Relative types give
  // another result once the market has moved, so Trigger resolves the price again.
  const MarketState& m = market_.at(inst);
  const auto& md = m.md;
  const bool buy = q.Direction == THOST_FTDC_D_Buy;
  const double up = md.UpperLimitPrice, lo = md.LowerLimitPrice;
  // Rounds to the tick first and then keeps the result inside the day's price limits, so a price
  // derived from the last or best price does not fall outside them.
  auto clamp = [&](double p) { return std::clamp(RoundToTick(p, m.tick), lo, up); };
  // The first level with volume counts, as emptied levels can precede it. An empty side yields the
  // fallback.
  auto best = [&](const Level* side, double none) {
    for (int k = 0; k < kLevels; ++k)
      if (side[k].volume > 0) return side[k].price;
    return none;
  };
  // Without asks the upper limit stands in for the best ask, without bids the lower limit for the
  // best bid.
  const double ask = best(m.asks, up), bid = best(m.bids, lo);
  *immediate = q.TimeCondition == THOST_FTDC_TC_IOC;
  switch (q.OrderPriceType) {
    case THOST_FTDC_OPT_LimitPrice: *price = q.LimitPrice; return true;
    // The far price limit lets the order cross the whole other side, while immediate makes Submit
    // cancel whatever finds no counterpart.
    case THOST_FTDC_OPT_AnyPrice: *price = buy ? up : lo; *immediate = true; return true;
    case THOST_FTDC_OPT_BestPrice: *price = buy ? ask : bid; *immediate = true; return true;
    case THOST_FTDC_OPT_FiveLevelPrice: {
      // Starts from the passive limit and ends at the price of the deepest level with volume, so
      // the order reaches through the visible levels and no further. With nothing on the other
      // side it keeps a price that crosses nothing.
      double p = buy ? lo : up;
      for (int k = 0; k < kLevels; ++k) {
        const Level& l = buy ? m.asks[k] : m.bids[k];
        if (l.volume > 0) p = l.price;
      }
      *price = p;
      *immediate = true;
      return true;
    }
    case THOST_FTDC_OPT_LastPrice: *price = md.LastPrice; return true;
    // The type codes are consecutive characters, so their distance from the last-price code is the
    // number of ticks. A buy goes up and a sell down: from 3500 with a tick of 1, two ticks give
    // 3502 for a buy and 3498 for a sell.
    case THOST_FTDC_OPT_LastPricePlusOneTicks:
    case THOST_FTDC_OPT_LastPricePlusTwoTicks:
    case THOST_FTDC_OPT_LastPricePlusThreeTicks:
      *price = clamp(md.LastPrice + (q.OrderPriceType - THOST_FTDC_OPT_LastPrice) * m.tick * (buy ? 1 : -1));
      return true;
    case THOST_FTDC_OPT_AskPrice1:
    case THOST_FTDC_OPT_AskPrice1PlusOneTicks:
    case THOST_FTDC_OPT_AskPrice1PlusTwoTicks:
    case THOST_FTDC_OPT_AskPrice1PlusThreeTicks: {
      // The codes run from '9' on to 'A', which are not neighbours in ASCII, so a subtraction as
      // used for the last price would give wrong tick counts.
      const int n = q.OrderPriceType == THOST_FTDC_OPT_AskPrice1 ? 0 : q.OrderPriceType == '9' ? 1 : q.OrderPriceType == 'A' ? 2 : 3;
      *price = clamp(ask + n * m.tick);
      return true;
    }
    // The bid codes are consecutive letters, so here the distance is the number of ticks again. It
    // is added for buys and sells alike.
    case THOST_FTDC_OPT_BidPrice1:
    case THOST_FTDC_OPT_BidPrice1PlusOneTicks:
    case THOST_FTDC_OPT_BidPrice1PlusTwoTicks:
    case THOST_FTDC_OPT_BidPrice1PlusThreeTicks:
      *price = clamp(bid + (q.OrderPriceType - THOST_FTDC_OPT_BidPrice1) * m.tick);
      return true;
    default: return false;
  }
}

// Checks an order without changing any order or position; the first failed check decides the
// error, and *limit_ticks is written only on success. It runs at insertion and, with for_trigger
// set, again when a conditional order is touched: the first run leaves funds aside for conditional
// orders, the second checks them.
int Engine::Validate(const Caller& c, const CThostFtdcInputOrderField& q, std::size_t inst, bool for_trigger,
                     std::int64_t* limit_ticks) {
  const auto& field = universe_.instruments[inst].field;
  if (q.VolumeTotalOriginal <= 0 || (q.Direction != THOST_FTDC_D_Buy && q.Direction != THOST_FTDC_D_Sell) ||
      !ValidOffset(q.CombOffsetFlag[0]) || !ValidContingent(q.ContingentCondition))
    return wire::kErrBadField;
  const char hedge = q.CombHedgeFlag[0];
  if (hedge != THOST_FTDC_HF_Speculation && hedge != THOST_FTDC_HF_Hedge && hedge != THOST_FTDC_HF_Arbitrage)
    return wire::kErrBadField;
  // Orders are good for the day or immediate-or-cancel; other time conditions are answered as
  // unsupported.
  if (q.TimeCondition != THOST_FTDC_TC_GFD && q.TimeCondition != THOST_FTDC_TC_IOC) return wire::kErrUnsupportedFunction;
  if (q.VolumeCondition != THOST_FTDC_VC_AV && q.VolumeCondition != THOST_FTDC_VC_MV &&
      q.VolumeCondition != THOST_FTDC_VC_CV)
    return wire::kErrBadField;
  // A minimum above the order's own volume could not be met, and zero or less would mean no
  // minimum.
  if (q.VolumeCondition == THOST_FTDC_VC_MV && (q.MinVolume <= 0 || q.MinVolume > q.VolumeTotalOriginal))
    return wire::kErrBadField;
  // Written as a negation so that a NaN stop price is refused along with zero and negative ones.
  if (!for_trigger && q.ContingentCondition != THOST_FTDC_CC_Immediately && !(q.StopPrice > 0)) return wire::kErrBadField;
  const char st = StatusOf(inst);
  // Orders are also taken while the auction collects them, but Submit matches only in continuous
  // trading, so until then they just rest.
  if (st != THOST_FTDC_IS_Continous && st != THOST_FTDC_IS_AuctionOrdering) return wire::kErrInstrumentNotTrading;
  const std::string exchange = field.ExchangeID;
  if (MarketType(q.OrderPriceType) && (exchange == "SHFE" || exchange == "INE")) return wire::kErrMarketOrderNotAllowed;
  double price = 0;
  bool immediate = false;
  if (!ResolvePrice(q, inst, &price, &immediate)) return wire::kErrBadField;
  const MarketState& m = market_.at(inst);
  // The grid check comes before the conversion to ticks, which would otherwise hide an off-grid
  // price by rounding it.
  if (!OnGrid(price, m.tick)) return wire::kErrPriceNotOnTick;
  // The half tick of slack absorbs floating-point error; a price on the grid that is really
  // outside is at least one whole tick away.
  if (price < m.md.LowerLimitPrice - m.tick / 2 || price > m.md.UpperLimitPrice + m.tick / 2)
    return wire::kErrPriceOutsideLimits;
  const bool market = MarketType(q.OrderPriceType);
  // Market and limit orders have separate volume bounds. A triggered order is measured by its
  // remaining volume, since InputOf passes that on.
  const int minVol = market ? field.MinMarketOrderVolume : field.MinLimitOrderVolume;
  const int maxVol = market ? field.MaxMarketOrderVolume : field.MaxLimitOrderVolume;
  if (q.VolumeTotalOriginal < minVol || q.VolumeTotalOriginal > maxVol) return wire::kErrVolumeOutOfRange;

  Account* a = FindAccount(c.broker, c.investor);
  if (a == nullptr) return wire::kErrInvestorNotFound;
  const int vol = q.VolumeTotalOriginal;
  const int mult = Multiple(inst);
  const char offset = q.CombOffsetFlag[0];
  if (IsOpen(offset)) {
    // A conditional order is checked for funds when it is touched.
    if (q.ContingentCondition == THOST_FTDC_CC_Immediately || for_trigger) {
      // What one opening order needs in full: margin on the previous settlement price plus the
      // opening fee at its price, the same sums Reserve then freezes. The tiny allowance keeps an
      // order that uses the money exactly from failing on rounding.
      const double need = Margin(Rates(inst), m.md.PreSettlementPrice, vol, mult) +
                          Fee(Rates(inst), FeeKind::kOpen, price, vol, mult);
      if (need > FundsOf(*a).available + 1e-6) return wire::kErrInsufficientMoney;
    }
  } else {
    // A closing buy works on the short position and a closing sell on the long one, hence the
    // reversed direction.
    const char dir = q.Direction == THOST_FTDC_D_Buy ? THOST_FTDC_D_Sell : THOST_FTDC_D_Buy;
    auto it = a->positions.find({inst, dir, hedge});
    const Position* p = it == a->positions.end() ? nullptr : &it->second;
    // Lots held by other working closing orders are not free: with 5 lots of today and 3 of them
    // held, 2 can still be closed. No position counts as zero.
    const int today = p ? p->TodayVolume() - p->frozen_today : 0;
    const int older = p ? p->YdVolume() - p->frozen_yd : 0;
    if (UsesHistory(inst)) {
      if (offset == THOST_FTDC_OF_CloseToday && vol > today) return wire::kErrOverCloseTodayPosition;
      if (offset == THOST_FTDC_OF_CloseYesterday && vol > older) return wire::kErrOverCloseYesterdayPosition;
      // Where today's and older lots are kept apart, every offset other than close-today draws on
      // the older lots, so a plain close cannot use lots opened today.
      if (offset != THOST_FTDC_OF_CloseToday && offset != THOST_FTDC_OF_CloseYesterday && vol > older)
        return wire::kErrOverClosePosition;
    } else if (vol > (p ? p->Volume() - p->frozen_yd : 0)) {
      // Elsewhere age does not matter for the limit: the whole volume counts, less frozen_yd,
      // where Reserve puts all holds of such instruments.
      return wire::kErrOverClosePosition;
    }
  }
  *limit_ticks = Ticks(price, m.tick);
  return wire::kErrNone;
}

// ---- orders ---------------------------------------------------------------------------------

int Engine::Insert(const Caller& c, CThostFtdcInputOrderField& q) {
  // Checks a new order, records it, and passes it on either to the waiting list or to the market.
  // A returned error means that no order was recorded and nothing pushed, so the caller has to
  // report it. Once Validate has passed, the result is kErrNone and later events reach the client
  // as order and trade returns.
  const Instrument* ins = universe_.FindInstrument(GetText(q.InstrumentID));
  if (ins == nullptr || (q.ExchangeID[0] != '\0' && GetText(q.ExchangeID) != ins->field.ExchangeID))
    return wire::kErrInstrumentNotFound;
  const std::size_t inst = static_cast<std::size_t>(ins - universe_.instruments.data());
  const std::string sessionKey = std::to_string(c.front_id) + "/" + std::to_string(c.session_id);
  std::string ref = Trim(q.OrderRef);
  // An order without a reference gets one above the session's highest. It is written back into q,
  // so the caller and the order returns carry the same one.
  if (ref.empty()) {
    char buf[24];
    std::snprintf(buf, sizeof(buf), "%12lld", session_refs_[sessionKey] + 1);
    SetText(q.OrderRef, buf);
    ref = Trim(q.OrderRef);
  }
  // Checked on the trimmed text, so different padding does not get round it. Orders that are
  // finished still count, because by_ref_ keeps the whole day.
  if (by_ref_.count(RefKey(c.front_id, c.session_id, ref))) return wire::kErrDuplicateOrderRef;
  std::int64_t ticks = 0;
  if (int e = Validate(c, q, inst, false, &ticks)) return e;

  Account& a = AccountOf(c.broker, c.investor);
  const long long n = Number(ref);
  // References that are not plain numbers count as 0 and leave both maxima as they are.
  a.max_order_ref = std::max(a.max_order_ref, n);
  session_refs_[sessionKey] = std::max(session_refs_[sessionKey], n);

  // Index, list entry and reference stay valid from here on because nothing is removed from
  // orders_ during the day.
  orders_.emplace_back();
  Order& o = orders_.back();
  const std::size_t id = orders_.size() - 1;
  o.inst = inst;
  o.acct = &a;
  o.limit_ticks = ticks;
  o.buy = q.Direction == THOST_FTDC_D_Buy;
  o.offset = q.CombOffsetFlag[0];
  double price = 0;
  // Validate has already given the price in ticks; this second call is for the immediate flag.
  ResolvePrice(q, inst, &price, &o.immediate);
  auto& f = o.f;
  CopyInput(q, f);
  SetText(f.BrokerID, c.broker);
  SetText(f.InvestorID, c.investor);
  if (f.UserID[0] == '\0') SetText(f.UserID, c.investor);
  // Instrument and exchange come from the universe, not from the request, whose exchange may be
  // empty.
  std::memcpy(f.InstrumentID, ins->field.InstrumentID, sizeof(f.InstrumentID));
  std::memcpy(f.ExchangeInstID, ins->field.ExchangeInstID, sizeof(f.ExchangeInstID));
  std::memcpy(f.ExchangeID, ins->field.ExchangeID, sizeof(f.ExchangeID));
  char local[24];
  std::snprintf(local, sizeof(local), "%12zu", id + 1);
  SetText(f.OrderLocalID, local);
  SetText(f.ParticipantID, kParticipant);
  SetText(f.TraderID, kTrader);
  SetText(f.ClearingPartID, kParticipant);
  f.InstallID = 1;
  SetText(f.TradingDay, trading_day_);
  f.SettlementID = 1;
  f.OrderSource = THOST_FTDC_OSRC_Participant;
  f.OrderType = '0';
  f.VolumeTraded = 0;
  f.VolumeTotal = q.VolumeTotalOriginal;
  SetText(f.InsertDate, LocalDate(std::time(nullptr)));
  SetText(f.InsertTime, Stamp());
  SetText(f.UpdateTime, Stamp());
  f.FrontID = c.front_id;
  f.SessionID = c.session_id;
  // Index plus one. Rest, Unrest, Cancel and Load get back to the order through this number, so it
  // must not be given another meaning.
  f.BrokerOrderSeq = static_cast<int>(id + 1);
  f.OrderSubmitStatus = THOST_FTDC_OSS_InsertSubmitted;
  f.OrderStatus = THOST_FTDC_OST_Unknown;
  SetText(f.StatusMsg, "报单已提交");
  by_ref_[RefKey(c.front_id, c.session_id, ref)] = id;
  PushOrder(o);  // accepted by the broker, not yet by the exchange

  char sys[24];
  // The exchange's number is assigned only after the first return has gone out, so that return
  // carries none. Load allows for an empty OrderSysID for this reason.
  std::snprintf(sys, sizeof(sys), "%lld", next_sys_++);
  SetText(f.OrderSysID, sys);
  f.SequenceNo = static_cast<int>(next_sys_ - 1);
  by_sys_[Key(f.ExchangeID, sys)] = id;
  f.OrderSubmitStatus = THOST_FTDC_OSS_Accepted;
  if (q.ContingentCondition != THOST_FTDC_CC_Immediately) {
    // Must be set before Reserve, which freezes nothing for a waiting order; otherwise funds would
    // be tied up before the condition is met.
    o.waiting = true;
    f.OrderStatus = THOST_FTDC_OST_NotTouched;
    SetText(f.StatusMsg, "尚未触发");
    waiting_[inst].push_back(id);
    Reserve(o);
    PushOrder(o);
    Trigger(inst);  // a condition met already fires at once
    return wire::kErrNone;
  }
  Submit(o);
  Trigger(inst);  // its trades may have moved the last price
  return wire::kErrNone;
}

// Sends an order to the exchange side: freeze, announce, trade what can trade, then cancel or rest
// the remainder. Insert uses it for immediate orders and Trigger for touched ones, so both go the
// same way.
void Engine::Submit(Order& o) {
  auto& f = o.f;
  f.OrderStatus = THOST_FTDC_OST_NoTradeQueueing;
  SetText(f.StatusMsg, "未成交");
  SetText(f.UpdateTime, Stamp());
  // Funds and lots are frozen before matching. Fill then gives them back bit by bit, as it expects
  // the order to hold its share.
  Reserve(o);
  PushOrder(o);
  if (StatusOf(o.inst) == THOST_FTDC_IS_Continous) Match(o);
  // Outside continuous trading Match is not run, so an immediate order is cancelled here without
  // having traded.
  if (ActiveStatus(f.OrderStatus) && o.immediate) {
    Cancel(o, "已撤单");
    return;
  }
  // A fully traded order is no longer active and must stay out of the book, where queues may hold
  // only orders with volume left.
  if (ActiveStatus(f.OrderStatus)) Rest(o);
}

// Sends the complete order field, the same structure Load copies back when it restores the day.
// Without a sink only the sequence number advances.
void Engine::PushOrder(Order& o) {
  ++o.f.NotifySequence;
  if (sink_ != nullptr) sink_->Push(o.acct->broker, o.acct->investor, wire::kOnRtnOrder, nullptr, &o.f, sizeof(o.f));
}

// Bids are filed under the negated price, so that begin() is the best price on both sides: bids at
// 3500 and 3501 have the keys -3500 and -3501, and -3501 sorts first. New orders go to the end of
// their price's queue, which gives earlier orders priority.
void Engine::Rest(Order& o) {
  if (o.resting) return;
  Book& b = books_[o.inst];
  const std::size_t id = static_cast<std::size_t>(o.f.BrokerOrderSeq - 1);
  if (o.buy) b.bids[-o.limit_ticks].push_back(id);
  else b.asks[o.limit_ticks].push_back(id);
  o.resting = true;
}

void Engine::Unrest(Order& o) {
  if (!o.resting) return;
  Book& b = books_[o.inst];
  Side& side = o.buy ? b.bids : b.asks;
  auto it = side.find(o.buy ? -o.limit_ticks : o.limit_ticks);
  if (it != side.end()) {
    const std::size_t id = static_cast<std::size_t>(o.f.BrokerOrderSeq - 1);
    auto& q = it->second;
    q.erase(std::remove(q.begin(), q.end(), id), q.end());
    // An emptied price has to go as well: Match and Cross take the front of the first queue
    // without asking whether there is one.
    if (q.empty()) side.erase(it);
  }
  o.resting = false;
}

// What an incoming order could trade right away at its price or better.
void Engine::Match(Order& o) {
  // Trades an incoming order against two sources at once, the market's own price levels and the
  // resting client orders in the book. Each round takes the better of the two until the order is
  // filled or neither reaches its price. Whatever is left stays with Submit.
  MarketState& m = market_.at(o.inst);
  Book& b = books_[o.inst];
  Side& other = o.buy ? b.asks : b.bids;
  Level* levels = o.buy ? m.asks : m.bids;
  // In ticks, so that comparisons are exact: a buy limited at 3500 crosses offers at 3500 and
  // below.
  auto crosses = [&](std::int64_t t) { return o.buy ? t <= o.limit_ticks : t >= o.limit_ticks; };
  // Fill-or-kill and minimum volume: enough on the other side first, or nothing at all.
  const int need = o.f.VolumeCondition == THOST_FTDC_VC_CV   ? o.Remaining()
                   : o.f.VolumeCondition == THOST_FTDC_VC_MV ? o.f.MinVolume
                                                             : 1;
  // Ordinary orders need just one lot and skip the count, since the loop below finds out by
  // itself.
  if (need > 1) {
    int there = 0;
    for (int k = 0; k < kLevels; ++k)
      if (levels[k].volume > 0 && crosses(Ticks(levels[k].price, m.tick))) there += levels[k].volume;
    for (auto& [key, ids] : other) {
      // The queues come best price first, so the first one out of reach ends the count. Bid keys
      // are negated, hence the sign change for a sell.
      if (!crosses(o.buy ? key : -key)) break;
      for (std::size_t id : ids) there += orders_[id].Remaining();
    }
    // Nothing has been touched so far. Back in Submit the order rests if it is good for the day
    // and is cancelled if it is immediate.
    if (there < need) return;
  }
  bool took = false;
  while (o.Remaining() > 0) {
    int level = -1;
    // Searched anew in each round, because a level used up by Take stays in place with no volume
    // until Compact runs.
    for (int k = 0; k < kLevels; ++k)
      if (levels[k].volume > 0) {
        level = k;
        break;
      }
    const std::int64_t levelTicks = level >= 0 ? Ticks(levels[level].price, m.tick) : 0;
    Order* resting = nullptr;
    std::int64_t restTicks = 0;
    if (!other.empty()) {
      resting = &orders_[other.begin()->second.front()];
      restTicks = resting->limit_ticks;
    }
    // A market level goes first only when its price is strictly better; at the same price the
    // resting client order is served. With a level and a resting sell both at 3500, a buy trades
    // with the resting order.
    const bool useLevel = level >= 0 && crosses(levelTicks) &&
                          (resting == nullptr || (o.buy ? levelTicks < restTicks : levelTicks > restTicks));
    if (!useLevel && (resting == nullptr || !crosses(restTicks))) break;
    const std::string now = Stamp();
    if (useLevel) {
      const int n = std::min(o.Remaining(), levels[level].volume);
      // Copied before Take, so the trade's price does not depend on what Take leaves in the level.
      const double px = levels[level].price;
      market_.Take(o.inst, o.buy, level, n);
      took = true;
      market_.Print(o.inst, px, n, IsOpen(o.offset) ? n : -n, now);
      Fill(o, n, px);
    } else {
      const int n = std::min(o.Remaining(), resting->Remaining());
      // The resting order sets the price: a buy limited at 3502 that meets a resting sell at 3500
      // trades at 3500.
      const double px = static_cast<double>(restTicks) * m.tick;
      market_.Print(o.inst, RoundToTick(px, m.tick), n, 0, now);
      // Both clients' orders are filled for the same volume and price, the resting one first, and
      // each fill gives its own trade.
      Fill(*resting, n, RoundToTick(px, m.tick));
      // A filled order has to leave the queue before the next round; otherwise it would be found
      // again with nothing left and the loop would not advance.
      if (resting->Remaining() == 0) Unrest(*resting);
      Fill(o, n, RoundToTick(px, m.tick));
    }
  }
  // Left until the end, since removing emptied levels earlier would shift the ones the loop is
  // reading.
  if (took) market_.Compact(o.inst);
}

// Resting orders against everyone else's depth after the market moved: they trade at their own price.
void Engine::Cross(std::size_t inst) {
  // Called after a move of the market, a new quote or an opening. Only the market's levels are
  // looked at here; client orders meet each other in Match.
  if (StatusOf(inst) != THOST_FTDC_IS_Continous) return;
  MarketState& m = market_.at(inst);
  Book& b = books_[inst];
  bool took = false;
  for (bool buy : {true, false}) {
    Side& side = buy ? b.bids : b.asks;
    Level* levels = buy ? m.asks : m.bids;
    while (!side.empty()) {
      // The oldest order at the best price goes first on each side. If it cannot trade, none
      // behind it can, so the side is done.
      Order& o = orders_[side.begin()->second.front()];
      int level = -1;
      for (int k = 0; k < kLevels; ++k)
        if (levels[k].volume > 0) {
          level = k;
          break;
        }
      if (level < 0) break;
      const std::int64_t t = Ticks(levels[level].price, m.tick);
      if (buy ? t > o.limit_ticks : t < o.limit_ticks) break;
      const int n = std::min(o.Remaining(), levels[level].volume);
      // A resting buy at 3500 that meets an ask fallen to 3498 trades at 3500, its own price and
      // not the better one.
      const double px = RoundToTick(static_cast<double>(o.limit_ticks) * m.tick, m.tick);
      market_.Take(inst, buy, level, n);
      took = true;
      market_.Print(inst, px, n, IsOpen(o.offset) ? n : -n, Stamp());
      Fill(o, n, px);
      // Each round either uses up the level or finishes the order, and a finished one must leave
      // the queue for the loop to end.
      if (o.Remaining() == 0) Unrest(o);
    }
  }
  if (took) market_.Compact(inst);
}

// Books one trade of an order. It updates the order, records the trade in the account, freezes
// anew for what is left, and then pushes the order return ahead of the trade return. The caller
// takes the order out of the book when nothing remains.
void Engine::Fill(Order& o, int volume, double price) {
  auto& f = o.f;
  f.VolumeTraded += volume;
  f.VolumeTotal -= volume;
  // Set before Reserve runs, which goes by it: a fully traded order gives everything back, a
  // partly traded one keeps what its rest needs.
  f.OrderStatus = f.VolumeTotal == 0 ? THOST_FTDC_OST_AllTraded : THOST_FTDC_OST_PartTradedQueueing;
  SetText(f.StatusMsg, f.VolumeTotal == 0 ? "全部成交" : "部分成交");
  const std::string now = Stamp();
  SetText(f.UpdateTime, now);

  CThostFtdcTradeField t{};
  CopyOrderToTrade(f, t);
  char id[24];
  std::snprintf(id, sizeof(id), "%lld", next_trade_++);
  SetText(t.TradeID, id);
  SetText(t.ParticipantID, kParticipant);
  t.TradingRole = THOST_FTDC_ER_Broker;
  t.OffsetFlag = o.offset;
  t.HedgeFlag = f.CombHedgeFlag[0];
  t.Price = price;
  t.Volume = volume;
  SetText(t.TradeDate, LocalDate(std::time(nullptr)));
  SetText(t.TradeTime, now);
  t.TradeType = THOST_FTDC_TRDT_Common;
  t.PriceSource = THOST_FTDC_PSRC_LastPrice;
  SetText(t.TraderID, kTrader);
  SetText(t.ClearingPartID, kParticipant);
  t.SequenceNo = static_cast<int>(next_trade_ - 1);
  SetText(t.TradingDay, trading_day_);
  t.SettlementID = 1;
  t.TradeSource = THOST_FTDC_TSRC_NORMAL;

  // Holds first come off the order, so that the closed lots are free to go.
  Position* heldIn = o.held_in;
  const bool heldToday = o.held_today;
  if (heldIn != nullptr) (heldToday ? heldIn->frozen_today : heldIn->frozen_yd) -= o.held;
  // Cleared because the lots were given back just above; Reserve below would take them off a
  // second time.
  o.held = 0;
  o.held_in = nullptr;
  // trade_costs_ runs parallel to trades_, and Settle reads both with the same index. Each trade
  // must therefore add exactly one entry to either list.
  trade_costs_.push_back(ApplyTrade(*o.acct, t));
  trades_.push_back(t);
  // Runs after the position has changed, so a closing order's rest is held against the position as
  // it now is.
  Reserve(o);
  PushOrder(o);
  if (sink_ != nullptr) sink_->Push(o.acct->broker, o.acct->investor, wire::kOnRtnTrade, nullptr, &t, sizeof(t));
}

// Applies a trade to the account's positions and returns its fee and realised profit. Fill uses it
// for new trades and Load for replayed ones, so a restored day ends with the same positions and
// fees. It leaves frozen amounts alone.
std::pair<double, double> Engine::ApplyTrade(Account& a, const CThostFtdcTradeField& t) {
  const Instrument* ins = universe_.FindInstrument(GetText(t.InstrumentID));
  // The zero pair still becomes an entry in trade_costs_, which keeps that list in step with
  // trades_.
  if (ins == nullptr) return {0, 0};
  const std::size_t i = static_cast<std::size_t>(ins - universe_.instruments.data());
  const int mult = Multiple(i);
  const ProductRates& r = Rates(i);
  const int n = t.Volume;
  double fee = 0, profit = 0;
  Position* p = nullptr;
  if (IsOpen(t.OffsetFlag)) {
    // Creates the position on its first opening trade, so the fields that repeat the key are
    // written each time.
    Position& pos = a.positions[{i, t.Direction, t.HedgeFlag}];
    pos.instrument = i;
    pos.direction = t.Direction;
    pos.hedge = t.HedgeFlag;
    Lot l;
    l.open_date = GetText(t.TradingDay);
    l.trade_id = GetText(t.TradeID);
    // The basis is the price that profit by date is counted from. It is the opening price on the
    // first day and the last settlement price for lots that Load brings over.
    l.open_price = l.basis = t.Price;
    l.volume = n;
    l.today = true;
    AddLot(pos, l);
    pos.open_volume += n;
    pos.open_amount += t.Price * mult * n;
    fee = Fee(r, FeeKind::kOpen, t.Price, n, mult);
    p = &pos;
  } else {
    const char dir = t.Direction == THOST_FTDC_D_Buy ? THOST_FTDC_D_Sell : THOST_FTDC_D_Buy;
    auto it = a.positions.find({i, dir, t.HedgeFlag});
    // With no position to close, neither volumes nor fees change.
    if (it == a.positions.end()) return {0, 0};
    Position& pos = it->second;
    if (UsesHistory(i)) {
      // The offset decides which lots are closed and which fee applies: close-today takes today's
      // lots, and the other closing offsets the older ones.
      const bool today = t.OffsetFlag == THOST_FTDC_OF_CloseToday;
      profit = CloseLots(pos, today, n, t.Price, mult);
      fee = Fee(r, today ? FeeKind::kCloseToday : FeeKind::kClose, t.Price, n, mult);
    } else {
      // Other exchanges close the older position first.
      const int older = std::min(n, pos.YdVolume());
      // Closing 5 lots with 3 older ones takes those 3 at the ordinary closing fee and the other 2
      // from today's lots at the close-today fee.
      profit = CloseLots(pos, false, older, t.Price, mult) + CloseLots(pos, true, n - older, t.Price, mult);
      fee = Fee(r, FeeKind::kClose, t.Price, older, mult) + Fee(r, FeeKind::kCloseToday, t.Price, n - older, mult);
    }
    pos.close_volume += n;
    pos.close_amount += t.Price * mult * n;
    a.close_profit += profit;
    p = &pos;
  }
  // The fee is counted in the position for position queries and in the account for the balance.
  p->commission += fee;
  a.commission += fee;
  return {fee, profit};
}

// Ends an order from whatever state it is in, resting, waiting or neither. The callers check that
// it is still active. The steps that do not apply do nothing.
void Engine::Cancel(Order& o, const char* message) {
  Unrest(o);
  if (o.waiting) {
    auto& w = waiting_[o.inst];
    // A cancelled order left in the list would still be found by Trigger and sent to the market.
    w.erase(std::remove(w.begin(), w.end(), static_cast<std::size_t>(o.f.BrokerOrderSeq - 1)), w.end());
    o.waiting = false;
  }
  auto& f = o.f;
  f.OrderStatus = THOST_FTDC_OST_Canceled;
  f.OrderSubmitStatus = THOST_FTDC_OSS_Accepted;
  SetText(f.StatusMsg, message);
  const std::string now = Stamp();
  SetText(f.UpdateTime, now);
  SetText(f.CancelTime, now);
  // Comes after the new status, which makes Reserve release funds and lots and freeze nothing
  // again.
  Reserve(o);
  PushOrder(o);
}

// Conditional orders of an instrument whose condition the market now meets.
void Engine::Trigger(std::size_t inst) {
  // First collects the orders whose condition is met at the present prices, then sends them off
  // one after another. The callers run it after whatever may have moved prices: an insertion, a
  // market step or a new quote.
  auto& w = waiting_[inst];
  if (w.empty()) return;
  const MarketState& m = market_.at(inst);
  // Zero means that side has no quote; the ask and bid conditions below test for it, since an
  // empty ask side would otherwise count as a price below every stop.
  auto best = [](const Level* side) {
    for (int k = 0; k < kLevels; ++k)
      if (side[k].volume > 0) return side[k].price;
    return 0.0;
  };
  const double last = m.md.LastPrice, ask = best(m.asks), bid = best(m.bids);
  std::vector<std::size_t> touched;
  for (std::size_t id : w) {
    const Order& o = orders_[id];
    const double stop = o.f.StopPrice;
    // Half a tick separates equal from different despite rounding errors: with a stop of 3500 and
    // a tick of 1, "above" asks for more than 3500.5 and "at or above" for 3499.5 or more.
    const double eps = m.tick / 2;
    bool hit = false;
    switch (o.f.ContingentCondition) {
      // Touch is a stop (loss side), touch-profit its mirror.
      case THOST_FTDC_CC_Touch: hit = o.buy ? last >= stop - eps : last <= stop + eps; break;
      // A buy with a stop of 3480 fires here when the price falls to 3480, while the plain touch
      // fires for a buy when the price has risen to its stop.
      case THOST_FTDC_CC_TouchProfit: hit = o.buy ? last <= stop + eps : last >= stop - eps; break;
      // The codes come in groups of four, each with above, at or above, below, and at or below:
      // '5' to '8' look at the last price, '9' to 'C' at the best ask, and 'D', 'E', 'F' and 'H'
      // at the best bid.
      case '5': hit = last > stop + eps; break;
      case '6': hit = last >= stop - eps; break;
      case '7': hit = last < stop - eps; break;
      case '8': hit = last <= stop + eps; break;
      case '9': hit = ask > 0 && ask > stop + eps; break;
      case 'A': hit = ask > 0 && ask >= stop - eps; break;
      case 'B': hit = ask > 0 && ask < stop - eps; break;
      case 'C': hit = ask > 0 && ask <= stop + eps; break;
      case 'D': hit = bid > 0 && bid > stop + eps; break;
      case 'E': hit = bid > 0 && bid >= stop - eps; break;
      case 'F': hit = bid > 0 && bid < stop - eps; break;
      case 'H': hit = bid > 0 && bid <= stop + eps; break;
      default: break;
    }
    if (hit) touched.push_back(id);
  }
  if (touched.empty()) return;
  // Taken off the list before the first one is submitted and outside the loop above, which was
  // still walking that list.
  for (std::size_t id : touched) w.erase(std::remove(w.begin(), w.end(), id), w.end());
  for (std::size_t id : touched) {
    Order& o = orders_[id];
    // From now on Reserve treats it as a working order, so Submit freezes its funds.
    o.waiting = false;
    const Caller c{o.f.FrontID, o.f.SessionID, o.acct->broker, o.acct->investor};
    CThostFtdcInputOrderField q = InputOf(o.f);
    std::int64_t ticks = 0;
    // The check made at insertion is repeated against today's funds, positions and prices as they
    // are now, and this time includes the money. The order has frozen nothing yet, so it does not
    // stand in its own way.
    const int e = Validate(c, q, inst, true, &ticks);
    if (e != wire::kErrNone) {
      const CThostFtdcErrorConditionalOrderField err = ConditionalErrorOf(o.f, e);
      if (sink_ != nullptr)
        sink_->Push(o.acct->broker, o.acct->investor, wire::kOnRtnErrorConditionalOrder, nullptr, &err, sizeof(err));
      // The error return has gone out by now; the cancel adds the order's final state with the
      // same message. The remaining touched orders are still handled.
      Cancel(o, wire::FindError(e).message);
      continue;
    }
    // Taken anew, because price types that follow the last or best price have moved since
    // insertion.
    o.limit_ticks = ticks;
    double price = 0;
    ResolvePrice(q, inst, &price, &o.immediate);
    // The same order goes on, with its reference, exchange number and place in orders_; no second
    // order is created.
    Submit(o);
  }
}

// Finds the order a cancel means, by exchange number if given and otherwise by front, session and
// reference. Null covers both an unknown order and one that does not fit the request.
Engine::Order* Engine::FindOrder(const Caller& c, const CThostFtdcInputOrderActionField& q) {
  std::unordered_map<std::string, std::size_t>::iterator it;
  if (q.OrderSysID[0] != '\0') {
    std::string exchange = GetText(q.ExchangeID);
    const std::string sys = Trim(q.OrderSysID);
    // Exchange numbers are filed together with the exchange, so when that is missing it is taken
    // from the instrument. Without a known instrument the lookup finds nothing.
    if (exchange.empty()) {
      if (const Instrument* i = universe_.FindInstrument(GetText(q.InstrumentID))) exchange = i->field.ExchangeID;
    }
    it = by_sys_.find(Key(exchange, sys));
    if (it == by_sys_.end()) return nullptr;
  } else {
    // A zero front or session stands for the caller's own, so a client can cancel its orders by
    // reference alone.
    const int front = q.FrontID != 0 ? q.FrontID : c.front_id;
    const int session = q.SessionID != 0 ? q.SessionID : c.session_id;
    it = by_ref_.find(RefKey(front, session, Trim(q.OrderRef)));
    if (it == by_ref_.end()) return nullptr;
  }
  Order& o = orders_[it->second];
  // Another investor's order gets the same answer as one that does not exist, so the reply does
  // not reveal that it is there.
  if (o.acct->broker != c.broker || o.acct->investor != c.investor) return nullptr;
  // An instrument in the request must agree with the order; an empty one is not checked.
  if (q.InstrumentID[0] != '\0' && GetText(q.InstrumentID) != GetText(o.f.InstrumentID)) return nullptr;
  return &o;
}

// Cancels one order. On success the result goes out as an order return and *refused is not
// touched. On an error *refused is filled in as a rejected action, ready for PushActionError,
// which the caller has to call.
int Engine::Action(const Caller& c, const CThostFtdcInputOrderActionField& q, CThostFtdcOrderActionField* refused) {
  Order* o = nullptr;
  int e = wire::kErrNone;
  // Cancelling is the sole action; a request to change an order is refused. The checks run in this
  // order, so o can be null in the first two cases.
  if (q.ActionFlag != THOST_FTDC_AF_Delete) e = wire::kErrBadActionField;
  else if ((o = FindOrder(c, q)) == nullptr) e = wire::kErrOrderNotFound;
  else if (!ActiveStatus(o->f.OrderStatus)) e = wire::kErrUnsuitableOrderStatus;
  if (e == wire::kErrNone) {
    Cancel(*o, "已撤单");
    return e;
  }
  CThostFtdcOrderActionField& a = *refused;
  a = CThostFtdcOrderActionField{};
  SetText(a.BrokerID, c.broker);
  SetText(a.InvestorID, c.investor);
  a.OrderActionRef = q.OrderActionRef;
  std::memcpy(a.OrderRef, q.OrderRef, sizeof(a.OrderRef));
  a.RequestID = q.RequestID;
  a.FrontID = c.front_id;  // the requesting session's, whatever key the request used
  a.SessionID = c.session_id;
  std::memcpy(a.ExchangeID, q.ExchangeID, sizeof(a.ExchangeID));
  std::memcpy(a.OrderSysID, q.OrderSysID, sizeof(a.OrderSysID));
  a.ActionFlag = q.ActionFlag;
  a.LimitPrice = q.LimitPrice;
  a.VolumeChange = q.VolumeChange;
  SetText(a.ActionDate, LocalDate(std::time(nullptr)));
  SetText(a.ActionTime, Stamp());
  a.OrderActionStatus = THOST_FTDC_OAS_Rejected;
  SetText(a.UserID, c.investor);
  SetText(a.StatusMsg, wire::FindError(e).message);
  std::memcpy(a.InstrumentID, q.InstrumentID, sizeof(a.InstrumentID));
  // The order was found but is already finished. Its own keys replace those of the request, which
  // may have named it by only one of them.
  if (o != nullptr) {
    std::memcpy(a.OrderRef, o->f.OrderRef, sizeof(a.OrderRef));
    std::memcpy(a.ExchangeID, o->f.ExchangeID, sizeof(a.ExchangeID));
    std::memcpy(a.OrderSysID, o->f.OrderSysID, sizeof(a.OrderSysID));
    std::memcpy(a.InstrumentID, o->f.InstrumentID, sizeof(a.InstrumentID));
  }
  return e;
}

// Insert merely returns its error code; this turns the code into the error return for the
// investor. ReleaseParked calls it for parked orders that are refused.
void Engine::PushInsertError(const Caller& c, const CThostFtdcInputOrderField& q, int error) {
  if (sink_ == nullptr) return;
  const CThostFtdcRspInfoField info = wire::MakeRspInfo(error);
  sink_->Push(c.broker, c.investor, wire::kOnErrRtnOrderInsert, &info, &q, sizeof(q));
}

// The counterpart for cancels, fed with the field that Action filled in.
void Engine::PushActionError(const Caller& c, const CThostFtdcOrderActionField& a, int error) {
  if (sink_ == nullptr) return;
  const CThostFtdcRspInfoField info = wire::MakeRspInfo(error);
  sink_->Push(c.broker, c.investor, wire::kOnErrRtnOrderAction, &info, &a, sizeof(a));
}

int Engine::BatchAction(const Caller& c, const CThostFtdcInputBatchOrderActionField& q) {
  const std::string exchange = GetText(q.ExchangeID);
  // Cancels the investor's active orders, waiting ones included. An exchange narrows the choice if
  // given, and a nonzero front limits it to that one front and session. Finding no order is not an
  // error.
  for (Order& o : orders_) {
    if (o.acct == nullptr || !ActiveStatus(o.f.OrderStatus) || o.acct->broker != c.broker || o.acct->investor != c.investor) continue;
    if (!exchange.empty() && exchange != GetText(o.f.ExchangeID)) continue;
    if (q.FrontID != 0 && (o.f.FrontID != q.FrontID || o.f.SessionID != q.SessionID)) continue;
    Cancel(o, "已撤单");
  }
  return wire::kErrNone;
}

// Writes into q->MaxVolume the most lots an order could have. An opening is limited by money and a
// closing by free lots, with the same holds taken off as in Validate.
int Engine::MaxOrderVolume(const Caller& c, CThostFtdcQryMaxOrderVolumeField* q) {
  const Instrument* ins = universe_.FindInstrument(GetText(q->InstrumentID));
  if (ins == nullptr || (q->ExchangeID[0] != '\0' && GetText(q->ExchangeID) != ins->field.ExchangeID))
    return wire::kErrInstrumentNotFound;
  Account* a = FindAccount(c.broker, c.investor);
  if (a == nullptr) return wire::kErrInvestorNotFound;
  const std::size_t i = static_cast<std::size_t>(ins - universe_.instruments.data());
  const char hedge = q->HedgeFlag ? q->HedgeFlag : THOST_FTDC_HF_Speculation;
  int most = 0;
  if (IsOpen(q->OffsetFlag)) {
    const auto& md = market_.at(i).md;
    // The price matters only for the fee, as margin goes by the previous settlement price. A buy
    // is reckoned at the upper limit, the most it could cost.
    const double price = q->Direction == THOST_FTDC_D_Buy ? md.UpperLimitPrice : md.LastPrice;
    const double unit = Margin(Rates(i), md.PreSettlementPrice, 1, Multiple(i)) +
                        Fee(Rates(i), FeeKind::kOpen, price, 1, Multiple(i));
    const double avail = FundsOf(*a).available;
    // 10000 available at 3000 per lot gives 3. The small addition keeps a quotient such as
    // 2.9999999999, which should be 3, from being cut to 2.
    most = unit > 0 && avail > 0 ? static_cast<int>(std::floor(avail / unit + 1e-9)) : 0;
  } else {
    const char dir = q->Direction == THOST_FTDC_D_Buy ? THOST_FTDC_D_Sell : THOST_FTDC_D_Buy;
    auto it = a->positions.find({i, dir, hedge});
    if (it != a->positions.end()) {
      const Position& p = it->second;
      if (!UsesHistory(i)) most = p.Volume() - p.frozen_yd;
      else if (q->OffsetFlag == THOST_FTDC_OF_CloseToday) most = p.TodayVolume() - p.frozen_today;
      else most = p.YdVolume() - p.frozen_yd;
    }
  }
  // Also brought within the exchange's bound for one limit order, and a negative number of free
  // lots becomes 0.
  q->MaxVolume = std::clamp(most, 0, ins->field.MaxLimitOrderVolume);
  return wire::kErrNone;
}

// ---- queries --------------------------------------------------------------------------------

void Engine::Orders(const Caller& c, const CThostFtdcQryOrderField& q,
                    const std::function<void(const CThostFtdcOrderField&)>& out) {
  for (const Order& o : orders_) {
    // Slots without an account are gaps left by Load and hold no order.
    if (o.acct == nullptr || o.acct->broker != c.broker || o.acct->investor != c.investor) continue;
    const auto& f = o.f;
    if (!Filter(q.InstrumentID, f.InstrumentID) || !Filter(q.ExchangeID, f.ExchangeID) ||
        (q.OrderSysID[0] && Trim(q.OrderSysID) != GetText(f.OrderSysID)))
      continue;
    // Both ends are inclusive. The times are compared as text, which follows the clock as long as
    // they have the same fixed-width form.
    if (q.InsertTimeStart[0] && std::strcmp(f.InsertTime, q.InsertTimeStart) < 0) continue;
    if (q.InsertTimeEnd[0] && std::strcmp(f.InsertTime, q.InsertTimeEnd) > 0) continue;
    out(f);
  }
}

void Engine::Trades(const Caller& c, const CThostFtdcQryTradeField& q,
                    const std::function<void(const CThostFtdcTradeField&)>& out) {
  for (const auto& t : trades_) {
    // trades_ holds the trades of all investors, so the owner is checked first.
    if (GetText(t.BrokerID) != c.broker || GetText(t.InvestorID) != c.investor) continue;
    if (!Filter(q.InstrumentID, t.InstrumentID) || !Filter(q.ExchangeID, t.ExchangeID) || !Filter(q.TradeID, t.TradeID))
      continue;
    if (q.TradeTimeStart[0] && std::strcmp(t.TradeTime, q.TradeTimeStart) < 0) continue;
    if (q.TradeTimeEnd[0] && std::strcmp(t.TradeTime, q.TradeTimeEnd) > 0) continue;
    out(t);
  }
}

// The selection shared by the position and detail queries. An unknown investor gives no rows, and
// an empty instrument or exchange matches all.
void Engine::EachQueriedPosition(const Caller& c, const TThostFtdcInstrumentIDType& instrument,
                                 const TThostFtdcExchangeIDType& exchange,
                                 const std::function<void(const Position&, std::size_t)>& fn) {
  Account* a = FindAccount(c.broker, c.investor);
  if (a == nullptr) return;
  for (const auto& [key, p] : a->positions) {
    const auto& field = universe_.instruments[p.instrument].field;
    if (Filter(instrument, field.InstrumentID) && Filter(exchange, field.ExchangeID)) fn(p, p.instrument);
  }
}

void Engine::Positions(const Caller& c, const CThostFtdcQryInvestorPositionField& q,
                       const std::function<void(const CThostFtdcInvestorPositionField&)>& out) {
  // The account is fetched here as well because the callback compares it with the owner of each
  // order. If it is null, EachQueriedPosition does not call back.
  Account* a = FindAccount(c.broker, c.investor);
  EachQueriedPosition(c, q.InstrumentID, q.ExchangeID, [&](const Position& p, std::size_t i) {
    const auto& field = universe_.instruments[i].field;
    const auto& md = market_.at(i).md;
    const int mult = Multiple(i);
    const ProductRates& r = Rates(i);
    // Frozen opening funds of this side.
    double frozenMargin = 0, frozenFee = 0;
    // Opening orders belong to the position they would add to, that is the one with the same
    // direction and hedge flag.
    for (const Order& o : orders_)
      if (o.inst == i && o.acct == a && IsOpen(o.offset) && (o.buy == (p.direction == THOST_FTDC_D_Buy)) &&
          o.f.CombHedgeFlag[0] == p.hedge) {
        frozenMargin += o.frozen_margin;
        frozenFee += o.frozen_fee;
      }
    // SHFE and INE report today's and older positions apart, the others in one record.
    const bool split = UsesHistory(i);
    // Split instruments give two records from the same lots, part 0 for today's and part 1 for the
    // older ones. Others give one record with both.
    for (int part = 0; part < (split ? 2 : 1); ++part) {
      const bool todayPart = split && part == 0;
      const bool olderPart = split && part == 1;
      CThostFtdcInvestorPositionField x{};
      SetText(x.BrokerID, c.broker);
      SetText(x.InvestorID, c.investor);
      x.PosiDirection = p.direction == THOST_FTDC_D_Buy ? THOST_FTDC_PD_Long : THOST_FTDC_PD_Short;
      x.HedgeFlag = p.hedge;
      x.PositionDate = olderPart ? THOST_FTDC_PSD_History : THOST_FTDC_PSD_Today;
      int volume = 0, today = 0;
      double cost = 0, openCost = 0, profit = 0, margin = 0, exMargin = 0;
      for (const Lot& l : p.lots) {
        // Fully closed lots are left out of the volume sums, but they stay in p.lots for their
        // closing figures, which are added up further down.
        if ((todayPart && !l.today) || (olderPart && l.today) || l.volume == 0) continue;
        volume += l.volume;
        today += l.today ? l.volume : 0;
        cost += l.basis * mult * l.volume;
        openCost += l.open_price * mult * l.volume;
        profit += (md.LastPrice - l.basis) * mult * l.volume * p.Sign();
        margin += Margin(r, md.PreSettlementPrice, l.volume, mult);
        exMargin += ExchangeMargin(r, md.PreSettlementPrice, l.volume, mult);
      }
      // The volume at the start of the day, which closing does not reduce: 5 lots brought over
      // with 2 closed give YdPosition 5 and Position 3.
      x.YdPosition = todayPart ? 0 : p.yd_start;
      x.Position = volume;
      x.TodayPosition = today;
      // Holds on a long position are reported as frozen on the short side, since the orders that
      // close it are sells, and the other way round for a short one.
      const int heldVol = todayPart ? p.frozen_today : olderPart ? p.frozen_yd : p.frozen_today + p.frozen_yd;
      (p.direction == THOST_FTDC_D_Buy ? x.ShortFrozen : x.LongFrozen) = heldVol;
      // Opening figures belong to today's record. Giving them in the older one too would count
      // them twice for a client that adds the two.
      if (!olderPart) {
        x.OpenVolume = p.open_volume;
        x.OpenAmount = p.open_amount;
        x.FrozenMargin = frozenMargin;
        x.FrozenCommission = frozenFee;
      }
      // Closing figures belong where the closed lots were.
      for (const Lot& l : p.lots) {
        if ((todayPart && !l.today) || (olderPart && l.today)) continue;
        x.CloseVolume += l.close_volume;
        x.CloseAmount += l.close_amount;
        x.CloseProfitByDate += l.close_profit_by_date;
        x.CloseProfitByTrade += l.close_profit_by_trade;
      }
      // A single record takes the position's own totals in place of the sums over its lots.
      if (!split) {
        x.CloseVolume = p.close_volume;
        x.CloseAmount = p.close_amount;
        x.CloseProfitByDate = p.close_profit_by_date;
        x.CloseProfitByTrade = p.close_profit_by_trade;
      }
      x.CloseProfit = x.CloseProfitByDate;
      x.PositionCost = cost;
      x.OpenCost = openCost;
      x.PreMargin = 0;
      x.UseMargin = margin;
      x.ExchangeMargin = exMargin;
      // The fee is kept per position and not per age, so it appears once, in the record that is
      // not the older part.
      x.Commission = olderPart ? 0 : p.commission;
      x.PositionProfit = profit;
      x.PreSettlementPrice = md.PreSettlementPrice;
      // Until a settlement price is known, the last price stands in for it.
      x.SettlementPrice = md.SettlementPrice > 0 ? md.SettlementPrice : md.LastPrice;
      SetText(x.TradingDay, trading_day_);
      x.SettlementID = 1;
      x.MarginRateByMoney = r.broker_margin;
      std::memcpy(x.ExchangeID, field.ExchangeID, sizeof(x.ExchangeID));
      std::memcpy(x.InstrumentID, field.InstrumentID, sizeof(x.InstrumentID));
      // A record is worth sending if it has volume, closings, openings or holds. An older part
      // that was there at the start of the day is reported even when it has been closed in full.
      const bool any = volume > 0 || x.CloseVolume > 0 || (!olderPart && (x.OpenVolume > 0 || heldVol > 0));
      if (!any && !(olderPart && p.yd_start > 0)) continue;
      out(x);
    }
  });
}

void Engine::PositionDetails(const Caller& c, const CThostFtdcQryInvestorPositionDetailField& q,
                             const std::function<void(const CThostFtdcInvestorPositionDetailField&)>& out) {
  EachQueriedPosition(c, q.InstrumentID, q.ExchangeID, [&](const Position& p, std::size_t i) {
    const auto& field = universe_.instruments[i].field;
    const auto& md = market_.at(i).md;
    const int mult = Multiple(i);
    for (const Lot& l : p.lots) {
      // A lot closed in full today still gives a record, with volume 0 and its closing figures.
      if (l.volume == 0 && l.close_volume == 0) continue;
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
      // By date counts from the basis, by trade from the opening price. A long lot opened at 3480,
      // settled at 3500 and now at 3510 shows 10 points by date and 30 by trade, each times the
      // multiple.
      d.PositionProfitByDate = (md.LastPrice - l.basis) * mult * l.volume * p.Sign();
      d.PositionProfitByTrade = (md.LastPrice - l.open_price) * mult * l.volume * p.Sign();
      d.Margin = Margin(Rates(i), md.PreSettlementPrice, l.volume, mult);
      d.ExchMargin = ExchangeMargin(Rates(i), md.PreSettlementPrice, l.volume, mult);
      d.MarginRateByMoney = Rates(i).broker_margin;
      d.LastSettlementPrice = md.PreSettlementPrice;
      d.SettlementPrice = md.SettlementPrice > 0 ? md.SettlementPrice : md.LastPrice;
      d.CloseVolume = l.close_volume;
      d.CloseAmount = l.close_amount;
      std::memcpy(d.InstrumentID, field.InstrumentID, sizeof(d.InstrumentID));
      out(d);
    }
  });
}

// ---- parked orders ----------------------------------------------------------------------------

void Engine::SaveParked(const Parked& p) {
  // Stores the entry under its kind and id with its present status. The body is the raw bytes of
  // the field, so Load can read it only while the structure keeps its size and layout. A failed
  // write is logged and the entry lives on in memory.
  ParkedRow row;
  row.kind = p.kind;
  row.id = p.Id();
  row.broker = p.broker;
  row.investor = p.investor;
  row.front_id = p.front_id;
  row.session_id = p.session_id;
  if (p.kind == 'o') row.body.assign(reinterpret_cast<const char*>(&p.order), sizeof(p.order));
  else row.body.assign(reinterpret_cast<const char*>(&p.action), sizeof(p.action));
  if (!store_.PutParked(row)) log_.Warn("parked order %s not stored: %s", row.id.c_str(), store_.last_error().c_str());
}

namespace {

// What a parked order or cancel gets when it is stored: its owner, and not sent yet.
template <class Q>
void StampParked(Q& q, const Caller& c) {
  // Written over whatever the request carried, so a client cannot park something for another
  // investor or hand in an entry already marked as sent.
  SetText(q.BrokerID, c.broker);
  SetText(q.InvestorID, c.investor);
  q.UserType = THOST_FTDC_UT_Investor;
  q.Status = THOST_FTDC_PAOS_NotSend;
  q.ErrorID = 0;
  q.ErrorMsg[0] = '\0';
}

}  // namespace

// The entries are on the heap, so the returned reference stays valid when the list grows. The
// caller still has to fill in order or action before SaveParked, which takes the id from there.
Engine::Parked& Engine::AddParked(char kind, const Caller& c) {
  auto p = std::make_unique<Parked>();
  p->kind = kind;
  p->broker = c.broker;
  p->investor = c.investor;
  p->front_id = c.front_id;
  p->session_id = c.session_id;
  parked_.push_back(std::move(p));
  return *parked_.back();
}

// Orders and cancels draw on one counter. The padding is removed again wherever an id is compared
// or read as a number.
std::string Engine::NextParkedId() {
  char id[24];
  std::snprintf(id, sizeof(id), "%12lld", next_parked_++);
  return id;
}

// Checks only what does not change until release: instrument, volume, direction, offset and
// investor. Price, funds and positions are left to Insert when ReleaseParked sends the order.
int Engine::ParkedInsert(const Caller& c, CThostFtdcParkedOrderField& q) {
  const Instrument* ins = universe_.FindInstrument(GetText(q.InstrumentID));
  if (ins == nullptr || (q.ExchangeID[0] != '\0' && GetText(q.ExchangeID) != ins->field.ExchangeID))
    return wire::kErrInstrumentNotFound;
  if (q.VolumeTotalOriginal <= 0 || (q.Direction != THOST_FTDC_D_Buy && q.Direction != THOST_FTDC_D_Sell) ||
      !ValidOffset(q.CombOffsetFlag[0]))
    return wire::kErrBadField;
  if (FindAccount(c.broker, c.investor) == nullptr) return wire::kErrInvestorNotFound;
  StampParked(q, c);
  // The stored order names its exchange even if the request did not.
  std::memcpy(q.ExchangeID, ins->field.ExchangeID, sizeof(q.ExchangeID));
  SetText(q.ParkedOrderID, NextParkedId());
  Parked& p = AddParked('o', c);
  p.order = q;
  SaveParked(p);
  return wire::kErrNone;
}

// Stores a cancel for later. A request by reference is taken without looking for the order,
// whereas one by exchange number must find it now.
int Engine::ParkedAction(const Caller& c, CThostFtdcParkedOrderActionField& q) {
  if (q.ActionFlag != THOST_FTDC_AF_Delete) return wire::kErrBadActionField;
  if (q.OrderSysID[0] == '\0' && q.OrderRef[0] == '\0') return wire::kErrBadActionField;
  if (FindAccount(c.broker, c.investor) == nullptr) return wire::kErrInvestorNotFound;
  // A cancel keyed by exchange number must name one of the investor's own orders (order numbers
  // are sequential: anything else would let others' orders be probed). It takes the order's
  // instrument when it names none, so that it goes out when that instrument opens.
  if (q.OrderSysID[0] != '\0') {
    const Order* own = nullptr;
    // Goes through all numbers instead of looking one up, because the key contains the exchange
    // and the request may leave that out.
    for (const auto& [key, n] : by_sys_) {
      const Order& o = orders_[n];
      if (Trim(q.OrderSysID) == GetText(o.f.OrderSysID) && o.acct->broker == c.broker &&
          o.acct->investor == c.investor &&
          (q.ExchangeID[0] == '\0' || GetText(q.ExchangeID) == GetText(o.f.ExchangeID)) &&
          (q.InstrumentID[0] == '\0' || GetText(q.InstrumentID) == GetText(o.f.InstrumentID))) {
        own = &o;
        break;
      }
    }
    if (own == nullptr) return wire::kErrOrderNotFound;
    std::memcpy(q.InstrumentID, own->f.InstrumentID, sizeof(q.InstrumentID));
  }
  StampParked(q, c);
  SetText(q.ParkedOrderActionID, NextParkedId());
  Parked& p = AddParked('a', c);
  p.action = q;
  SaveParked(p);
  return wire::kErrNone;
}

namespace {
// Marks an entry as deleted and hands it back for saving. It stays in the list, so a second
// removal is told that it is deleted and not that it is unknown. An entry of another investor is
// reported as not found.
template <class P>
int RemoveOne(std::vector<std::unique_ptr<P>>& all, char kind, const Caller& c, const std::string& id, P** found) {
  for (auto& p : all) {
    if (p->kind != kind || Trim(p->Id().c_str()) != id || p->broker != c.broker || p->investor != c.investor) continue;
    if (p->Status() == THOST_FTDC_PAOS_Send) return wire::kErrParkedOrderSent;
    if (p->Status() == THOST_FTDC_PAOS_Deleted) return wire::kErrParkedOrderDeleted;
    p->Status() = THOST_FTDC_PAOS_Deleted;
    *found = p.get();
    return wire::kErrNone;
  }
  return wire::kErrParkedOrderNotFound;
}
}  // namespace

int Engine::RemoveParked(const Caller& c, const CThostFtdcRemoveParkedOrderField& q) {
  Parked* p = nullptr;
  const int e = RemoveOne(parked_, 'o', c, Trim(q.ParkedOrderID), &p);
  // The pointer is set only when the status has just changed, so refused removals write nothing.
  if (p != nullptr) SaveParked(*p);
  return e;
}

int Engine::RemoveParkedAction(const Caller& c, const CThostFtdcRemoveParkedOrderActionField& q) {
  Parked* p = nullptr;
  const int e = RemoveOne(parked_, 'a', c, Trim(q.ParkedOrderActionID), &p);
  if (p != nullptr) SaveParked(*p);
  return e;
}

void Engine::ParkedOrders(const Caller& c, const CThostFtdcQryParkedOrderField& q,
                          const std::function<void(const CThostFtdcParkedOrderField&)>& out) {
  // Sent and deleted entries are listed as well, with their status, until the next settlement
  // drops them.
  for (const auto& p : parked_)
    if (p->kind == 'o' && p->broker == c.broker && p->investor == c.investor &&
        Filter(q.InstrumentID, p->order.InstrumentID) && Filter(q.ExchangeID, p->order.ExchangeID))
      out(p->order);
}

void Engine::ParkedActions(const Caller& c, const CThostFtdcQryParkedOrderActionField& q,
                           const std::function<void(const CThostFtdcParkedOrderActionField&)>& out) {
  for (const auto& p : parked_)
    if (p->kind == 'a' && p->broker == c.broker && p->investor == c.investor &&
        Filter(q.InstrumentID, p->action.InstrumentID) && Filter(q.ExchangeID, p->action.ExchangeID))
      out(p->action);
}

// Sends the unsent parked entries of one instrument, or of all when the name is empty, and returns
// how many went out. Each is tried once: whether accepted or refused it is marked as sent, with
// the error kept in it.
int Engine::ReleaseParked(const std::string& instrument) {
  int sent = 0;
  for (auto& p : parked_) {
    if (p->Status() != THOST_FTDC_PAOS_NotSend) continue;
    const std::string inst = GetText(p->kind == 'o' ? p->order.InstrumentID : p->action.InstrumentID);
    if (!instrument.empty() && inst != instrument) continue;
    // The entry acts for the session that parked it, so its returns carry that front and session.
    const Caller c{p->front_id, p->session_id, p->broker, p->investor};
    if (p->kind == 'o') {
      const Instrument* ins = universe_.FindInstrument(inst);
      if (ins == nullptr || StatusOf(static_cast<std::size_t>(ins - universe_.instruments.data())) != THOST_FTDC_IS_Continous)
        continue;  // waits for its market to open
      // A copy, so a reference that is cleared or assigned on the way into the market does not
      // alter the parked entry.
      CThostFtdcInputOrderField q = InputOf(p->order);
      // The parking session's reference, unless that session used it since: then a fresh one.
      if (by_ref_.count(RefKey(c.front_id, c.session_id, Trim(q.OrderRef)))) q.OrderRef[0] = '\0';
      const int e = Insert(c, q);
      p->order.Status = THOST_FTDC_PAOS_Send;
      p->order.ErrorID = e;
      SetText(p->order.ErrorMsg, e ? wire::FindError(e).message : "");
      if (e != wire::kErrNone) PushInsertError(c, q, e);
    } else {
      CThostFtdcInputOrderActionField q = ActionOf(p->action);
      CThostFtdcOrderActionField refused{};
      const int e = Action(c, q, &refused);
      p->action.Status = THOST_FTDC_PAOS_Send;
      p->action.ErrorID = e;
      SetText(p->action.ErrorMsg, e ? wire::FindError(e).message : "");
      if (e != wire::kErrNone) PushActionError(c, refused, e);
    }
    // Stored after the status has changed, so that a restart does not send the entry again.
    SaveParked(*p);
    ++sent;
  }
  if (sent > 0) log_.Info("released %d parked order(s)%s%s", sent, instrument.empty() ? "" : " of ", instrument.c_str());
  return sent;
}

// ---- market and administration --------------------------------------------------------------

void Engine::Tick(std::int64_t now_ms) {
  // A step of 0 ms means a still market. Calls that come sooner than the interval do nothing, so
  // the caller may call as often as it likes.
  if (tick_ms_ == 0 || market_.paused() || now_ms - last_step_ms_ < static_cast<std::int64_t>(tick_ms_)) return;
  last_step_ms_ = now_ms;
  std::vector<std::size_t> moved;
  timespec wall{};
  clock_gettime(CLOCK_REALTIME, &wall);
  market_.Step(&moved, LocalTime(wall.tv_sec), static_cast<int>(wall.tv_nsec / 1000000));
  for (std::size_t i : moved) {
    // Resting orders trade first, because their trades can move the last price that Trigger then
    // compares with the stops. Instruments without resting orders skip the first part.
    if (!books_[i].bids.empty() || !books_[i].asks.empty()) Cross(i);
    Trigger(i);
  }
}

// Spreads out the writing of market snapshots. After 500 ms an idle front saves and a busy one
// waits; from 2000 ms on it saves either way, and below 200 ms not at all.
void Engine::SaveMarketIfDue(std::int64_t now_ms, bool idle) {
  constexpr std::int64_t kIdleSaveMs = 200, kBusySaveMs = 2000;
  const std::int64_t age = now_ms - last_market_save_ms_;
  if (age < kIdleSaveMs || (!idle && age < kBusySaveMs)) return;
  // Set before the write, so a failing store is tried again after the usual wait and not on each
  // call.
  last_market_save_ms_ = now_ms;
  SaveMarket();
}

// Writes only the instruments that changed, as raw structures that Load accepts if their size
// fits. A failure is logged and does not stop the front.
void Engine::SaveMarket() {
  std::vector<Store::MarketRow> rows;
  for (std::size_t i : market_.TakeChanged()) {
    const auto& md = market_.at(i).md;
    rows.push_back({md.InstrumentID, std::string(reinterpret_cast<const char*>(&md), sizeof(md))});
  }
  if (!rows.empty() && !store_.PutMarket(trading_day_, rows))
    log_.Warn("market snapshot not stored: %s", store_.last_error().c_str());
}

// An empty result means success, otherwise it is the market's reason for refusing and nothing else
// happens. An accepted quote can fill resting orders and then set off conditional ones, in that
// order.
std::string Engine::SetQuote(std::size_t instrument, double last, double bid, double ask, int volume) {
  std::string why = market_.Set(instrument, last, bid, ask, volume);
  if (!why.empty()) return why;
  market_.Stamp(instrument, Stamp(), 0);
  Cross(instrument);
  Trigger(instrument);
  return "";
}

// The id names an instrument or a product. The change takes effect here at once; StatusOf looks it
// up for each order.
void Engine::SetStatus(const std::string& id, char status) {
  statuses_[id] = status;
  // A status set on an instrument overrides its product's; a product's clears its instruments'.
  if (universe_.FindInstrument(id) == nullptr) {
    for (const auto& ins : universe_.instruments)
      if (id == ins.field.ProductID) statuses_.erase(ins.field.InstrumentID);
  }
  // Only the start of continuous trading sets anything in motion. With other statuses, resting and
  // parked orders just stay where they are.
  if (status != THOST_FTDC_IS_Continous) return;
  for (std::size_t i = 0; i < universe_.instruments.size(); ++i) {
    const auto& f = universe_.instruments[i].field;
    if (id != f.InstrumentID && id != f.ProductID) continue;
    // Orders already resting meet the market before parked ones are released, so they keep their
    // priority.
    Cross(i);
    ReleaseParked(f.InstrumentID);
  }
}

// ---- restoring the day ----------------------------------------------------------------------

bool Engine::Load(std::string* error) {
  // Rebuilds the day from the store, and the order matters. Statuses and market come first, since
  // restoring orders can need prices; then the lots brought over; then the day's own returns in
  // sequence, which create orders and trades; then the frozen funds; and parked entries last. It
  // expects empty lists, as after construction or in Settle.
  for (const auto& [id, status] : store_.InstrumentStatuses()) statuses_[id] = status;
  for (const Store::MarketRow& row : store_.ListMarket(trading_day_)) {
    const Instrument* ins = universe_.FindInstrument(row.instrument);
    // Snapshots of unknown instruments, or of another size than the present structure, are left
    // out; the market then keeps what it had.
    if (ins == nullptr || row.body.size() != sizeof(CThostFtdcDepthMarketDataField)) continue;
    CThostFtdcDepthMarketDataField md;
    std::memcpy(&md, row.body.data(), sizeof(md));
    market_.Restore(static_cast<std::size_t>(ins - universe_.instruments.data()), md);
  }
  for (const LotRow& r : store_.ListLots()) {
    const Instrument* ins = universe_.FindInstrument(r.instrument);
    if (ins == nullptr || r.volume <= 0) continue;
    const std::size_t i = static_cast<std::size_t>(ins - universe_.instruments.data());
    Account& a = AccountOf(r.broker, r.investor);
    Position& p = a.positions[{i, r.direction, r.hedge}];
    p.instrument = i;
    p.direction = r.direction;
    p.hedge = r.hedge;
    // Added up over the lots, so that it is the volume at the start of the day before today's
    // trades are replayed.
    p.yd_start += r.volume;
    Lot l;
    l.open_date = r.open_date;
    l.trade_id = r.trade_id;
    l.open_price = r.open_price;
    // Profit by date starts from the settlement price the lot was carried at; the opening price is
    // kept beside it for profit by trade.
    l.basis = r.settlement;
    l.volume = r.volume;
    AddLot(p, l);
  }
  for (const FlowRow& row : store_.ReadPrivateDay(trading_day_)) {
    if (row.type == wire::kOnRtnOrder && row.body.size() == sizeof(CThostFtdcOrderField)) {
      CThostFtdcOrderField f;
      std::memcpy(&f, row.body.data(), sizeof(f));
      if (f.BrokerOrderSeq <= 0) continue;
      // The number in the return gives the slot back, so indexes are the same as before the
      // restart.
      const std::size_t id = static_cast<std::size_t>(f.BrokerOrderSeq - 1);
      const Instrument* ins = universe_.FindInstrument(GetText(f.InstrumentID));
      if (ins == nullptr) continue;
      while (orders_.size() <= id) orders_.emplace_back();
      Order& o = orders_[id];
      // Done at the first return of an order only: later ones have the same owner, reference and
      // session.
      if (o.acct == nullptr) {
        o.inst = static_cast<std::size_t>(ins - universe_.instruments.data());
        o.acct = &AccountOf(GetText(f.BrokerID), GetText(f.InvestorID));
        o.buy = f.Direction == THOST_FTDC_D_Buy;
        o.offset = f.CombOffsetFlag[0];
        const std::string ref = Trim(f.OrderRef);
        by_ref_[RefKey(f.FrontID, f.SessionID, ref)] = id;
        const long long n = Number(ref);
        o.acct->max_order_ref = std::max(o.acct->max_order_ref, n);
        auto& sr = session_refs_[std::to_string(f.FrontID) + "/" + std::to_string(f.SessionID)];
        sr = std::max(sr, n);
      }
      // Each return holds the whole order, so the last one in the flow leaves its final state.
      o.f = f;
      // The first return of an order comes before it has an exchange number. The counter is moved
      // past each number seen, so that new orders do not reuse one.
      if (f.OrderSysID[0] != '\0') {
        by_sys_[Key(f.ExchangeID, GetText(f.OrderSysID))] = id;
        next_sys_ = std::max(next_sys_, Number(GetText(f.OrderSysID)) + 1);
      }
      // Compared with the earlier state so that a repeated untouched return does not enter the
      // order twice, and a triggered or cancelled one leaves the list.
      const bool wasWaiting = o.waiting;
      o.waiting = f.OrderStatus == THOST_FTDC_OST_NotTouched;
      if (o.waiting && !wasWaiting) waiting_[o.inst].push_back(id);
      if (!o.waiting && wasWaiting) {
        auto& w = waiting_[o.inst];
        w.erase(std::remove(w.begin(), w.end(), id), w.end());
      }
      // Only orders the exchange has accepted go into the book. Going through the returns in
      // sequence files them in the order they came to rest.
      if (!o.waiting && ActiveStatus(f.OrderStatus) && f.OrderStatus != THOST_FTDC_OST_Unknown) {
        // The price it rests at: a limit order's own, other kinds at the price they were given.
        CThostFtdcInputOrderField q = InputOf(f);
        double price = f.LimitPrice;
        bool immediate = false;
        if (f.OrderPriceType != THOST_FTDC_OPT_LimitPrice) ResolvePrice(q, o.inst, &price, &immediate);
        o.limit_ticks = Ticks(price, market_.at(o.inst).tick);
        Rest(o);
      } else {
        // Finished orders leave the book here, as do partly restored ones whose later return says
        // cancelled or fully traded.
        Unrest(o);
      }
      if (o.limit_ticks == 0) o.limit_ticks = Ticks(f.LimitPrice, market_.at(o.inst).tick);
    } else if (row.type == wire::kOnRtnTrade && row.body.size() == sizeof(CThostFtdcTradeField)) {
      CThostFtdcTradeField t;
      std::memcpy(&t, row.body.data(), sizeof(t));
      // Holds of the order come off before its lots close, as when it traded.
      if (t.BrokerOrderSeq > 0 && static_cast<std::size_t>(t.BrokerOrderSeq) <= orders_.size()) {
        Order& o = orders_[static_cast<std::size_t>(t.BrokerOrderSeq - 1)];
        if (o.held_in != nullptr) (o.held_today ? o.held_in->frozen_today : o.held_in->frozen_yd) -= o.held;
        o.held = 0;
        o.held_in = nullptr;
      }
      // The same booking as on the live path, so fees and profit come out again without being
      // stored.
      trade_costs_.push_back(ApplyTrade(AccountOf(GetText(t.BrokerID), GetText(t.InvestorID)), t));
      trades_.push_back(t);
      next_trade_ = std::max(next_trade_, Number(GetText(t.TradeID)) + 1);
      continue;
    }
  }
  // Left until the whole flow has been replayed: what an order freezes depends on its final volume
  // and on positions that later trades still change.
  for (Order& o : orders_)
    if (o.acct != nullptr) Reserve(o);
  for (const ParkedRow& row : store_.ListParked()) {
    auto p = std::make_unique<Parked>();
    p->kind = row.kind;
    p->broker = row.broker;
    p->investor = row.investor;
    p->front_id = row.front_id;
    p->session_id = row.session_id;
    // The kind and the exact size must fit the structure, otherwise the row is skipped and the
    // entry is not loaded.
    if (row.kind == 'o' && row.body.size() == sizeof(p->order)) std::memcpy(&p->order, row.body.data(), sizeof(p->order));
    else if (row.kind == 'a' && row.body.size() == sizeof(p->action)) std::memcpy(&p->action, row.body.data(), sizeof(p->action));
    else continue;
    // Unsent entries outlive a settlement, so the counter has to start above their ids.
    next_parked_ = std::max(next_parked_, Number(Trim(p->Id().c_str())) + 1);
    parked_.push_back(std::move(p));
  }
  (void)error;
  return true;
}

// ---- settlement -----------------------------------------------------------------------------

std::string Engine::Settle(std::string* next_day) {
  // A store failure part-way leaves the day as it was: no balance carried twice by a retry.
  Store::AllOrNothing writes(store_);
  // Closes the trading day: values positions, writes statements and balances, carries lots over
  // and starts the next day. The first part writes to the store and to market_ only; orders,
  // trades and books are replaced once everything has been kept. It returns an empty text on
  // success.
  if (!writes.ok()) return "store: " + store_.last_error();
  const Market unsettled = market_;
  // The market is put back from the copy, and leaving without Keep is what gives up the writes
  // made so far.
  auto fail = [&] {
    market_ = unsettled;
    return "store: " + store_.last_error();
  };
  // Comes before the loops, which read the settlement prices it produces.
  market_.Settle();
  const std::string day = trading_day_;
  const std::string next = NextTradingDay(day);
  const std::time_t now = std::time(nullptr);
  std::vector<LotRow> carried;
  std::vector<InvestorRow> investors = store_.ListInvestors("");
  for (const InvestorRow& inv : investors) {
    Account* a = FindAccount(inv.broker, inv.investor);
    if (a == nullptr) continue;
    // Cancel nothing: orders of the day end with it; their funds are free again.
    StatementInput in;
    in.broker_name = "Orvex模拟期货有限公司";
    in.investor = inv.investor;
    in.investor_name = inv.name;
    in.trading_day = day;
    in.creation_date = LocalDate(now);
    in.balance_bf = a->pre_balance;
    in.deposit = a->deposit;
    in.withdraw = a->withdraw;
    in.realized = a->close_profit;
    in.commission = a->commission;
    double mtm = 0, margin = 0;
    for (auto& [key, p] : a->positions) {
      const std::size_t i = p.instrument;
      const auto& md = market_.at(i).md;
      const auto& field = universe_.instruments[i].field;
      const int mult = Multiple(i);
      const std::string product = GetText(universe_.products[universe_.instruments[i].product].ProductName);
      StatementPosition sp;
      sp.product = product;
      sp.instrument = field.InstrumentID;
      sp.hedge = p.hedge;
      sp.prev_settle = md.PreSettlementPrice;
      sp.settle = md.SettlementPrice;
      double amount = 0;
      int volume = 0;
      for (const Lot& l : p.lots) {
        if (l.volume == 0) continue;
        // The day's profit up to the settlement price: 2 short lots with a basis of 3500, settled
        // at 3520 with a multiple of 10, lose 400.
        const double profit = (md.SettlementPrice - l.basis) * mult * l.volume * p.Sign();
        mtm += profit;
        sp.mtm += profit;
        // Next day's margin is on today's settlement price.
        const double m = Margin(Rates(i), md.SettlementPrice, l.volume, mult);
        margin += m;
        sp.margin += m;
        amount += l.open_price * l.volume;
        volume += l.volume;
        // The lot keeps its opening date, id and price, and the settlement price becomes its new
        // basis. Its profit up to here goes into the balance, so counting from the old basis
        // tomorrow would credit it twice.
        carried.push_back(LotRow{a->broker, a->investor, field.InstrumentID, p.direction, p.hedge, l.open_date,
                                 l.trade_id, l.open_price, md.SettlementPrice, l.volume});
      }
      // A position closed during the day has no line in the statement, and the averages below
      // would divide by zero.
      if (volume == 0) continue;
      (p.direction == THOST_FTDC_D_Buy ? sp.long_volume : sp.short_volume) = volume;
      (p.direction == THOST_FTDC_D_Buy ? sp.long_price : sp.short_price) = amount / volume;
      in.positions.push_back(sp);
    }
    // Goes by index because the fee and profit of trade k are in trade_costs_[k].
    for (std::size_t k = 0; k < trades_.size(); ++k) {
      const auto& t = trades_[k];
      if (GetText(t.BrokerID) != a->broker || GetText(t.InvestorID) != a->investor) continue;
      const Instrument* ins = universe_.FindInstrument(GetText(t.InstrumentID));
      if (ins == nullptr) continue;
      const std::size_t i = static_cast<std::size_t>(ins - universe_.instruments.data());
      StatementTrade st;
      st.date = GetText(t.TradeDate);
      st.exchange = GetText(t.ExchangeID);
      st.product = GetText(universe_.products[ins->product].ProductName);
      st.instrument = GetText(t.InstrumentID);
      st.direction = t.Direction;
      st.hedge = t.HedgeFlag;
      st.offset = t.OffsetFlag;
      st.price = t.Price;
      st.volume = t.Volume;
      st.turnover = t.Price * t.Volume * Multiple(i);
      st.fee = trade_costs_[k].first;
      st.realized = trade_costs_[k].second;
      in.trades.push_back(st);
    }
    in.mtm = mtm;
    in.margin = margin;
    // Cash in and out, realised and floating profit, less fees. This becomes the opening balance
    // of the next day, and the positions start it without floating profit.
    const double balance = a->pre_balance + a->deposit - a->withdraw + a->close_profit + mtm - a->commission;
    StatementRow row{day, 1, BuildStatement(in)};
    if (!store_.PutStatement(a->broker, a->investor, row) || !store_.CarryBalance(a->broker, a->investor, balance))
      return fail();
  }
  // Investors without activity get a statement too, so that the new day can be confirmed.
  for (const InvestorRow& inv : investors) {
    if (accounts_.count(Key(inv.broker, inv.investor))) continue;
    StatementInput in;
    in.broker_name = "Orvex模拟期货有限公司";
    in.investor = inv.investor;
    in.investor_name = inv.name;
    in.trading_day = day;
    in.creation_date = LocalDate(now);
    in.balance_bf = inv.pre_balance;
    in.deposit = inv.deposit;
    in.withdraw = inv.withdraw;
    StatementRow row{day, 1, BuildStatement(in)};
    const double balance = inv.pre_balance + inv.deposit - inv.withdraw;
    if (!store_.PutStatement(inv.broker, inv.investor, row) || !store_.CarryBalance(inv.broker, inv.investor, balance))
      return fail();
  }
  std::vector<Store::SettledPrice> prices;
  for (std::size_t i = 0; i < market_.size(); ++i) {
    const auto& md = market_.at(i).md;
    prices.push_back({universe_.instruments[i].field.InstrumentID, md.SettlementPrice, md.ClosePrice, md.OpenInterest});
  }
  // The constructor reads these settlement prices after a restart, and the old day's snapshots go
  // because they no longer apply.
  if (!store_.ReplaceLots(carried) || !store_.PutSettledPrices(prices) || !store_.ClearMarket() ||
      !store_.SetMeta("trading_day", next))
    return fail();
  // Sent and deleted entries end with the day, while unsent ones stay in the store and are loaded
  // again below.
  for (auto& p : parked_)
    if (p->Status() != THOST_FTDC_PAOS_NotSend && !store_.DeleteParked(p->kind, p->Id())) return fail();
  // The dividing line: up to here a failure can be undone by restoring the market, and after it
  // the store already belongs to the new day.
  if (!writes.Keep()) return fail();

  // The new day: yesterday's orders and trades stay in yesterday's flow.
  trading_day_ = next;
  market_.NewDay(next);
  market_.TakeChanged();  // the new day opens from the settlement prices, as after a restart
  // Orders point to accounts, and books and indexes refer to orders by number, so they are all
  // emptied together before anything uses them again. Load then fills them from what was just
  // stored, just as a restart would.
  accounts_.clear();
  orders_.clear();
  trades_.clear();
  trade_costs_.clear();
  for (Book& b : books_) b = Book{};
  for (auto& w : waiting_) w.clear();
  by_ref_.clear();
  by_sys_.clear();
  session_refs_.clear();
  statuses_.clear();
  // Exchange and trade numbers begin again at 1 each day. The counter for parked entries runs on,
  // since some of them are still there.
  next_sys_ = next_trade_ = 1;
  parked_.clear();
  std::string ignored;
  Load(&ignored);
  *next_day = next;
  // Goes last, when the new day is complete. Parked orders whose instrument is already in
  // continuous trading are sent now; the others wait for SetStatus.
  ReleaseParked("");
  log_.Info("settled %s; trading day %s", day.c_str(), next.c_str());
  return "";
}

}  // namespace orvex::sim
