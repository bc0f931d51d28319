/*
 * Turns what the trader typed or selected into order tickets, and tickets into library calls. The
 * decision functions check their input step by step and return tickets, a refusal to show, or
 * neither when there is nothing to do; they send nothing themselves. Send then picks the
 * LibraryWrapper method from the ticket's kind, side and offset. Rules for tick rounding and for
 * closing today's lots on SHFE and INE are shared helpers, so the ways of closing stay consistent.
 * CTP order records are mapped back to tickets to describe them in the same words. Nothing is kept
 * between calls: session, quotes and holdings are passed in each time.
 */
#include "demo/core/trading_model.h"

#include <algorithm>
#include <charconv>
#include <cmath>

#include "ThostFtdcUserApiDataType.h"
#include "demo/core/gbk.h"
#include "demo/core/library_wrapper.h"

namespace orvex::client {

// Strips spaces and tabs only. The result is a view into the caller's text and must not outlive
// it.
std::string_view Trimmed(std::string_view text) {
  const auto first = text.find_first_not_of(" \t");
  // A blank text gives an empty view, which the readers below refuse.
  if (first == std::string_view::npos) return {};
  const auto last = text.find_last_not_of(" \t");
  return text.substr(first, last - first + 1);
}

namespace {

constexpr double kZero = 1e-7;

// CTP has no price at 0 (nothing traded yet, an empty side of the book) or at its "absent" mark.
std::optional<double> Present(double v) {
  if (IsAbsent(v) || std::fabs(v) <= kZero) return std::nullopt;
  return v;
}

// False for no value as well as for 0 and negatives, so callers may dereference the price once
// this has passed.
bool Positive(const std::optional<double>& v) { return v && *v > kZero; }

char DirectionCode(Side side) { return side == Side::Buy ? THOST_FTDC_D_Buy : THOST_FTDC_D_Sell; }

char OffsetCode(Offset offset) {
  switch (offset) {
    case Offset::Open:
      return THOST_FTDC_OF_Open;
    case Offset::CloseToday:
      return THOST_FTDC_OF_CloseToday;
    default:
      return THOST_FTDC_OF_Close;
  }
}

// Fills the fields common to all tickets. Kind, exchange, condition and stop price keep their
// defaults, and callers building other kinds set them afterwards.
Ticket Limit(const std::string& instrument, Side side, Offset offset, double price, int volume, bool immediate) {
  Ticket t;
  t.instrument = instrument;
  t.side = side;
  t.offset = offset;
  t.price = price;
  t.volume = volume;
  t.immediate = immediate;
  return t;
}

// The opposite price of a closing order on `side`: a sell takes the bid, a buy the ask.
std::optional<double> OppositeFor(Side side, const OppositePrices& prices) {
  return side == Side::Sell ? prices.bid : prices.ask;
}

Refusal NoOppositePrice(const std::string& instrument, const char* title) {
  return {"没有取得合约 " + instrument + " 的对手价，委托未发出。", title, false};
}

// Close-today on SHFE and INE for lots opened today, close otherwise.
Offset LotOffset(const InstrumentFacts& facts, bool today) {
  return facts.ClosesTodayApart() && today ? Offset::CloseToday : Offset::Close;
}

}  // namespace

Side SideOfClose(CloseType type) { return type == CloseType::Short ? Side::Buy : Side::Sell; }
Side Opposite(Side side) { return side == Side::Buy ? Side::Sell : Side::Buy; }

// Zero and absent prices become empty here, so the pricing functions only have to test whether a
// value is there.
Quote Quote::Of(const CThostFtdcDepthMarketDataField& m, double tick) {
  return {Present(m.LastPrice),       Present(m.BidPrice1),       Present(m.AskPrice1),
          Present(m.UpperLimitPrice), Present(m.LowerLimitPrice), tick};
}

InstrumentFacts InstrumentFacts::Of(const CThostFtdcInstrumentField& i) {
  return {FieldText(i.InstrumentID), FieldText(i.ExchangeID), i.PriceTick, i.VolumeMultiple, i.MaxLimitOrderVolume};
}

// The one test behind LotOffset, CloseLegs and CloseLimitQueries. An empty or unknown exchange
// counts as not apart, so its closes go out with the plain close offset.
bool InstrumentFacts::ClosesTodayApart() const { return exchange == "SHFE" || exchange == "INE"; }

// SHFE and INE answer today's and older lots in two records (dated today and history); the
// other exchanges in one record dated today that counts both.
void AddToHolding(Holding& h, const PositionRecord& row, const std::string& instrument, bool positionLong) {
  const CThostFtdcInvestorPositionField& p = row.position;
  const char direction = positionLong ? THOST_FTDC_PD_Long : THOST_FTDC_PD_Short;
  // Rows of another instrument or the other direction are skipped, so a whole position list can be
  // fed through. The counts add to what h already holds, so it must start at zero.
  if (p.PosiDirection != direction || FieldText(p.InstrumentID) != instrument) return;
  if (p.PositionDate == THOST_FTDC_PSD_Today) {
    // Limiting today's count to the record's total keeps the older part from going negative: a
    // position of 5 with 2 from today adds 2 and 3.
    const int today = std::clamp(p.TodayPosition, 0, p.Position);
    h.today += today;
    h.older += p.Position - today;
  } else {
    h.older += p.Position;
  }
}

// ---- reading the boxes ----

std::optional<double> ReadPrice(const std::string& text) {
  const std::string_view t = Trimmed(text);
  double v = 0;
  // from_chars skips no leading blanks, hence the trimming before it, and it ignores the locale,
  // so the decimal mark is always a point.
  const auto [end, ec] = std::from_chars(t.data(), t.data() + t.size(), v);
  // Comparing the end refuses trailing text such as "3512x", and isfinite refuses "inf" and "nan",
  // which from_chars accepts. Zero and negative numbers pass; callers judge them.
  if (t.empty() || ec != std::errc() || end != t.data() + t.size() || !std::isfinite(v)) return std::nullopt;
  return v;
}

std::optional<int> ReadVolume(const std::string& text) {
  const std::string_view t = Trimmed(text);
  int v = 0;
  const auto [end, ec] = std::from_chars(t.data(), t.data() + t.size(), v);
  // "2.5" stops at the point and fails the end test, and a number too large for int sets an error
  // code. A returned volume is therefore at least 1.
  if (t.empty() || ec != std::errc() || end != t.data() + t.size() || v <= 0) return std::nullopt;
  return v;
}

// Finds the fewest decimals at which the tick is a whole number: 5 needs none, 0.2 needs one and
// 0.25 needs two. The tolerance allows for ticks without an exact binary form.
int TickDecimals(double tick) {
  for (int decimals = 0; decimals < 10; ++decimals) {
    const double scaled = tick * std::pow(10.0, decimals);
    if (std::fabs(scaled - std::round(scaled)) < 1e-6) return decimals;
  }
  return 10;
}

double OnTick(double price, double tick) {
  // A tick that is 0, negative or NaN means there is no grid, and the price passes through
  // unchanged.
  if (!(tick > 0) || !std::isfinite(price)) return price;
  // For example, 3512.27 at tick 0.2 is 17561.35 steps, which rounds to 17561 and comes out as
  // 3512.2.
  const double scale = std::pow(10.0, TickDecimals(tick));
  // Written with the tick's own decimals so that 3512.2 stays 3512.2, not 3512.2000000000003.
  return std::round(std::round(price / tick) * tick * scale) / scale;
}

double PassiveOnTick(double price, double tick, Side side) {
  if (!(tick > 0) || !std::isfinite(price)) return price;
  const double steps = price / tick;
  // Within a millionth of a tick a price is on it already (3512.2 / 0.2 is not quite 17561).
  const double near = std::round(steps);
  const double whole = std::fabs(steps - near) < 1e-6 ? near : side == Side::Buy ? std::floor(steps) : std::ceil(steps);
  const double scale = std::pow(10.0, TickDecimals(tick));
  return std::round(whole * tick * scale) / scale;
}

std::string PriceText(double price, double tick) {
  return tick > 0 ? FixedNumber(price, TickDecimals(tick)) : PlainNumber(price);
}

// ---- the order area ----

std::optional<double> MarketPrice(PriceType type, Side side, const Quote& q) {
  // Prices are taken from the order's side: a buy's opposite is the ask, a sell's the bid. A price
  // the quote lacks gives none, and so does a type not listed, such as Limit, whose price is
  // typed.
  const bool buy = side == Side::Buy;
  std::optional<double> price;
  switch (type) {
    case PriceType::Last:
      price = q.last;
      break;
    case PriceType::Opposite:
      price = buy ? q.ask : q.bid;
      break;
    case PriceType::OverOne:
      price = buy ? q.ask : q.bid;
      // With tick 0.2 a buy at ask 3512.4 goes to 3512.6, and a sell at bid 3512.2 to 3512.0.
      if (price) *price += buy ? q.tick : -q.tick;
      // One tick through the book, but never beyond the day's limits.
      if (price && q.upper) price = std::min(*price, *q.upper);
      if (price && q.lower) price = std::max(*price, *q.lower);
      break;
    case PriceType::Upper:
      price = q.upper;
      break;
    case PriceType::Lower:
      price = q.lower;
      break;
    default:
      return std::nullopt;
  }
  if (!price) return std::nullopt;
  // Also removes the binary residue left by adding or subtracting a tick.
  return OnTick(*price, q.tick);
}

std::optional<double> BoxPrice(PriceType type, CloseType close, const Quote& q) {
  return MarketPrice(type, SideOfClose(close), q);
}

double PriceStepUp(double price, const Quote& q) {
  // Without a known upper limit the price does not move. The tolerance treats a price that differs
  // from the limit only by rounding as already there.
  return q.upper && price < *q.upper - kZero ? OnTick(price + q.tick, q.tick) : price;
}

double PriceStepDown(double price, const Quote& q) {
  // The mirror of PriceStepUp: it needs the lower limit to be known.
  return q.lower && price > *q.lower + kZero ? OnTick(price - q.tick, q.tick) : price;
}

int VolumeStepUp(int volume) { return volume + 1; }
// Goes from 2 to 1 and stays there, since ReadVolume refuses 0.
int VolumeStepDown(int volume) { return volume >= 2 ? volume - 1 : volume; }

int SizedVolume(int reference, Sizing sizing) {
  // Integer division rounds down: a reference of 5 gives 5, 2 or 1.
  const int share = sizing == Sizing::Full ? reference : sizing == Sizing::Half ? reference / 2 : reference / 3;
  // A third of 2 is 0 and becomes 1, and so does any reference of 0 or less, so the box receives a
  // volume that ReadVolume accepts.
  return share <= 0 ? 1 : share;
}

namespace {
// The close button has no side of its own; the close type decides whether it buys or sells.
Side SideOf(EntryButton button, CloseType close) {
  return button == EntryButton::BuyOpen    ? Side::Buy
         : button == EntryButton::SellOpen ? Side::Sell
                                           : SideOfClose(close);
}
}  // namespace

std::optional<double> EntryPrice(EntryButton button, const EntryInput& in, const InstrumentFacts& current,
                                 const Quote& q) {
  const Side side = SideOf(button, in.close);
  // Market types are already rounded by MarketPrice with the quote's tick. Only a typed price
  // takes the path below, with the instrument's tick and the rounding that favours the trader.
  if (in.type != PriceType::Limit) return MarketPrice(in.type, side, q);
  const std::optional<double> typed = ReadPrice(in.priceText);
  if (!typed) return std::nullopt;
  return PassiveOnTick(*typed, current.tick, side);
}

// Confirmation is checked first, then price and volume, and the button is looked at last. Opening
// gives one ticket, while closing may give two.
Decision EntryOrder(EntryButton button, const EntryInput& in, const InstrumentFacts& current, const Quote& q,
                    const Holding& closable) {
  if (!in.confirmed) return Decision::Refuse(kNotConfirmed, "提示：");
  const Side side = SideOf(button, in.close);
  const std::optional<double> price = EntryPrice(button, in, current, q);
  const std::optional<int> volume = ReadVolume(in.volumeText);
  // Tests the absolute value, so a negative price passes here, unlike in the stop, conditional and
  // parked orders. An unreadable box arrives as no value and is refused with the same text.
  if (!price || std::fabs(*price) <= kZero || !volume) {
    return Decision::Refuse("请输入报单价格或报单数量！", "错误提示：", true);
  }
  if (button != EntryButton::Close) {
    return {{Limit(current.id, side, Offset::Open, *price, *volume, in.immediate)}, std::nullopt};
  }
  return {CloseLegs(current, closable, side, *price, *volume, in.immediate), std::nullopt};
}

// Splits a close into at most two tickets whose volumes add up to the request. On SHFE or INE with
// 3 lots of today held, closing 5 gives 3 as close-today and 2 as close; closing 2 gives
// close-today alone.
std::vector<Ticket> CloseLegs(const InstrumentFacts& facts, const Holding& holding, Side side, double price, int volume,
                              bool immediate) {
  std::vector<Ticket> legs;
  if (volume <= 0) return legs;
  if (!facts.ClosesTodayApart()) {
    legs.push_back(Limit(facts.id, side, Offset::Close, price, volume, immediate));
    return legs;
  }
  // The volume is at least 1 here, so the clamp bounds are in order. A negative count of today's
  // lots counts as none.
  const int fromToday = std::clamp(holding.today, 0, volume);
  if (fromToday > 0) legs.push_back(Limit(facts.id, side, Offset::CloseToday, price, fromToday, immediate));
  if (volume > fromToday) legs.push_back(Limit(facts.id, side, Offset::Close, price, volume - fromToday, immediate));
  return legs;
}

// ---- positions and lots ----

bool IsLong(const PositionRecord& row) { return row.position.PosiDirection == THOST_FTDC_PD_Long; }
// A lot records the direction of the trade that opened it, so a bought lot is long.
bool IsLong(const DetailRecord& row) { return row.detail.Direction == THOST_FTDC_D_Buy; }

bool OpenedToday(const DetailRecord& row, const std::string& tradingDay) {
  // An empty trading day means it is not known. Without this test a record with an empty open date
  // would match it and count as opened today.
  return !tradingDay.empty() && FieldText(row.detail.OpenDate) == tradingDay;
}

Decision ClosePositionRow(const PositionRecord& row, const InstrumentFacts& facts, int volume,
                          const OppositePrices& prices, bool immediate, const Session& session) {
  if (!session.confirmed) return Decision::Refuse(kNotConfirmed, "提示：");
  // A long position is closed by selling at the bid, a short one by buying at the ask.
  const Side side = IsLong(row) ? Side::Sell : Side::Buy;
  const std::optional<double> price = OppositeFor(side, prices);
  // Nothing to close yields neither ticket nor refusal. Testing this before the price avoids
  // complaining about a quote nobody needs.
  if (volume <= 0) return {};
  if (!Positive(price)) return {{}, NoOppositePrice(facts.id, "平仓提示：")};
  // On SHFE and INE a position row is dated either today or history, and the date picks the
  // offset; on other exchanges LotOffset ignores it.
  const bool today = row.position.PositionDate == THOST_FTDC_PSD_Today;
  return {{Limit(facts.id, side, LotOffset(facts, today), *price, volume, immediate)}, std::nullopt};
}

// Follows the same steps as ClosePositionRow, but a lot has no position date, so its open date is
// compared with the session's trading day to choose the offset.
Decision CloseLot(const DetailRecord& lot, const InstrumentFacts& facts, int volume, const OppositePrices& prices,
                  bool immediate, const Session& session) {
  if (!session.confirmed) return Decision::Refuse(kNotConfirmed, "提示：");
  const Side side = IsLong(lot) ? Side::Sell : Side::Buy;
  const std::optional<double> price = OppositeFor(side, prices);
  if (volume <= 0) return {};
  if (!Positive(price)) return {{}, NoOppositePrice(facts.id, "平仓提示：")};
  return {{Limit(facts.id, side, LotOffset(facts, OpenedToday(lot, session.tradingDay)), *price, volume, immediate)},
          std::nullopt};
}

// Closes the whole lot and opens the same volume on the other side. A long lot of 3 gives a
// sell-close of 3 and a sell-open of 3, both at the bid.
Decision ReverseLot(const DetailRecord& lot, const InstrumentFacts& facts, const OppositePrices& prices,
                    const Session& session) {
  if (!session.confirmed) return Decision::Refuse(kNotConfirmed, "提示：");
  const int volume = lot.detail.Volume;
  if (volume <= 0) return {};
  // These checks cover each case in which CloseLot would return no ticket, so front() below has an
  // element to refer to.
  if (!Positive(prices.bid) || !Positive(prices.ask)) return {{}, NoOppositePrice(facts.id, "反手提示：")};
  Decision d = CloseLot(lot, facts, volume, prices, false, session);
  const Ticket& close = d.tickets.front();
  // The new ticket is built from `close` before push_back can move the elements. The reference
  // must not be used after this call.
  d.tickets.push_back(Limit(facts.id, close.side, Offset::Open, close.price, volume, false));
  return d;
}

// The typed price becomes the trigger. A take-profit also uses it as its limit, while a stop-loss
// gets a limit further through the market.
Decision StopOrder(StopKind kind, const DetailRecord& lot, const InstrumentFacts& facts, const std::string& priceText,
                   const std::string& volumeText, const Session& session, const Quote& q, StopSlip slip) {
  if (!session.confirmed) return Decision::Refuse(kNotConfirmed, "提示：");
  const std::optional<double> price = ReadPrice(priceText);
  if (!Positive(price)) return Decision::Refuse("请输入大于0的止损止盈价格！", "止损止盈：");
  const std::optional<int> volume = ReadVolume(volumeText);
  if (!volume) return Decision::Refuse("止损止盈数量须为大于0的整数！", "止损止盈：");
  const Side side = IsLong(lot) ? Side::Sell : Side::Buy;
  const double stop = OnTick(*price, facts.tick);
  double limit = stop;
  if (kind == StopKind::StopLoss) {
    // Marketable once triggered: a limit at the stop price rests unfilled after a gap.
    const std::optional<double> bound = side == Side::Sell ? q.lower : q.upper;
    // Needed even when a slip is given, because the slipped price is bounded by it. A selling stop
    // uses the lower limit, a buying stop the upper.
    if (!bound) return {{}, Refusal{"没有取得合约 " + facts.id + " 的涨跌停价，止损单未发出。", "止损止盈：", false}};
    limit = *bound;
    // With no slip the limit stays at the day's limit price.
    if (slip.ticks > 0) {
      // A selling stop at 3500 with a slip of 5 ticks of 1 gets the limit 3495. If the day's lower
      // limit were 3498, the next step would raise it to 3498.
      const double through = OnTick(stop + (side == Side::Sell ? -1 : 1) * slip.ticks * facts.tick, facts.tick);
      limit = side == Side::Sell ? std::max(through, *bound) : std::min(through, *bound);
    }
  }
  Ticket t = Limit(facts.id, side, LotOffset(facts, OpenedToday(lot, session.tradingDay)), limit, *volume, false);
  t.kind = kind == StopKind::StopLoss ? Ticket::Kind::StopLoss : Ticket::Kind::TakeProfit;
  t.exchange = facts.exchange;
  // TicketOfFields reads these two codes back into the same kinds, so a change here has to be made
  // there as well.
  t.condition = kind == StopKind::StopLoss ? THOST_FTDC_CC_Touch : THOST_FTDC_CC_TouchProfit;
  t.stopPrice = stop;
  return {{t}, std::nullopt};
}

// ---- conditional and parked orders ----


const std::array<ConditionalPrice, 4> kConditionalPrices{{
    {"指定价", -1},
    {"对手价", 0},
    {"对手价+1跳", 1},
    {"对手价+2跳", 2},
}};

// Inputs are checked one after another and the first that fails decides the text: confirmation,
// instrument, price, volume, trigger, then condition.
Decision ConditionalOrders(const ConditionalInput& in, const std::optional<InstrumentFacts>& instrument,
                           const Holding& closable, const Quote& q) {
  if (!in.confirmed) return Decision::Refuse(kNotConfirmed, "提示：");
  if (!instrument) {
    return Decision::Refuse("条件单合约 " + in.instrument + " 不在合约信息中，请检查条件单合约代码。", "提示：");
  }
  // A choice outside the table is moved to its nearest row. The value -1 means the typed price;
  // others count ticks beyond the opposite price.
  const int ticks = kConditionalPrices[static_cast<std::size_t>(
                                           std::clamp(in.pricing, 0, static_cast<int>(kConditionalPrices.size()) - 1))]
                        .ticks;
  std::optional<double> price;
  if (ticks < 0) {
    // Rounded in the trader's favour. An unreadable text stays empty and is refused by the
    // Positive test further down.
    price = ReadPrice(in.priceText);
    if (price) price = PassiveOnTick(*price, instrument->tick, in.side);
  } else {
    // MarketPrice rounds with the quote's tick, so a copy carries the conditional instrument's own
    // tick and q stays as it is.
    Quote through = q;
    through.tick = instrument->tick;
    price = MarketPrice(PriceType::Opposite, in.side, through);
    // A buy at ask 3512.4 with two ticks of 0.2 goes to 3512.8; a sell subtracts them from the
    // bid. The day's limits then bound the result.
    if (price) price = *price + (in.side == Side::Buy ? 1 : -1) * ticks * instrument->tick;
    if (price && q.upper) price = std::min(*price, *q.upper);
    if (price && q.lower) price = std::max(*price, *q.lower);
    if (!price) return {{}, NoOppositePrice(instrument->id, "提示：")};
    price = OnTick(*price, instrument->tick);
  }
  if (!Positive(price)) return Decision::Refuse("条件单的委托价须大于0！", "提示：");
  const std::optional<int> volume = ReadVolume(in.volumeText);
  if (!volume) return Decision::Refuse("条件单数量须为大于0的整数！", "提示：");
  const std::optional<double> trigger = ReadPrice(in.triggerText);
  if (!Positive(trigger)) return Decision::Refuse("条件单的条件价须大于0！", "提示：");
  // Guards the index into kTriggerConditions used below. A wrong choice is refused, not moved to a
  // neighbour as with the pricing, because another condition would change when the order triggers.
  if (in.condition < 0 || in.condition >= static_cast<int>(kTriggerConditions.size())) {
    return Decision::Refuse("请选择条件单的触发条件！", "提示：");
  }
  const double limit = *price;
  std::vector<Ticket> tickets =
      in.offset == Offset::Open
          ? std::vector<Ticket>{Limit(instrument->id, in.side, Offset::Open, limit, *volume, false)}
          : CloseLegs(*instrument, closable, in.side, limit, *volume, false);
  // A close on SHFE or INE may have two legs; both wait for the same condition and trigger price.
  for (Ticket& t : tickets) {
    t.kind = Ticket::Kind::Conditional;
    t.condition = kTriggerConditions[static_cast<std::size_t>(in.condition)].code;
    t.stopPrice = OnTick(*trigger, instrument->tick);
  }
  return {std::move(tickets), std::nullopt};
}

// An instrument without known facts is accepted here, unlike in ConditionalOrders; only the
// rounding and the split into legs then fall away.
Decision ParkedOrder(const ParkedInput& in, const std::optional<InstrumentFacts>& instrument,
                     const Holding& closable) {
  if (!in.confirmed) return Decision::Refuse(kNotConfirmed, "提示：");
  const std::optional<double> price = ReadPrice(in.priceText);
  const std::optional<int> volume = ReadVolume(in.volumeText);
  if (!Positive(price) || !volume) {
    return Decision::Refuse("请输入预埋单报单价格或报单数量！", "错误提示：", true);
  }
  // The typed code goes into the ticket when there is a single leg, so surrounding blanks are
  // removed first.
  const std::string id(Trimmed(in.instrument));
  if (id.empty()) return Decision::Refuse("请输入预埋单合约代码！", "错误提示：", true);
  // A tick of 0 makes PassiveOnTick return the typed price unchanged when the instrument is
  // unknown.
  const double limit = PassiveOnTick(*price, instrument ? instrument->tick : 0, in.side);
  std::vector<Ticket> tickets;
  // Without facts the exchange is not known, so the chosen offset is kept. With them, CloseLegs
  // decides between close-today and close from the holding, whichever closing offset was chosen.
  if (in.offset == Offset::Open || !instrument) {
    tickets.push_back(Limit(id, in.side, in.offset, limit, *volume, false));
  } else {
    tickets = CloseLegs(*instrument, closable, in.side, limit, *volume, false);
  }
  for (Ticket& t : tickets) t.kind = Ticket::Kind::Parked;
  return {std::move(tickets), std::nullopt};
}

// An order can be named in two ways, and the exchange's order number is preferred, marked by
// session id 0. Without it, the instrument, the order reference and the session identify the
// order. If those are not filled in either, the order cannot be cancelled from this row.
std::optional<CancelTicket> CancelOf(const OrderRecord& row) {
  const CThostFtdcOrderField& o = row.order;
  if (o.OrderSysID[0] != '\0') return CancelTicket{FieldText(o.ExchangeID), FieldText(o.OrderSysID), 0};
  if (o.SessionID != 0 && o.OrderRef[0] != '\0') {
    return CancelTicket{FieldText(o.InstrumentID), FieldText(o.OrderRef), o.SessionID};
  }
  return std::nullopt;
}

// ---- sending ----

std::string TicketName(const Ticket& t) {
  switch (t.kind) {
    case Ticket::Kind::StopLoss:
      return "止损单";
    case Ticket::Kind::TakeProfit:
      return "止盈单";
    case Ticket::Kind::Conditional:
      return "条件单";
    case Ticket::Kind::Parked:
      return "预埋单";
    default:
      break;
  }
  // Only a plain limit ticket gets here; it is named by side and offset, such as 买开仓 or 卖平今.
  const char* offset = t.offset == Offset::Open ? "开仓" : t.offset == Offset::CloseToday ? "平今" : "平仓";
  return std::string(t.side == Side::Buy ? "买" : "卖") + offset;
}

std::string Describe(const Ticket& t) {
  Ticket plain = t;
  // With the kind set to Limit on a copy, TicketName gives side and offset, so a stop-loss reads
  // 止损单 followed by 卖平仓.
  plain.kind = Ticket::Kind::Limit;
  std::string text = t.instrument + " ";
  if (t.kind != Ticket::Kind::Limit) text += TicketName(t) + " ";
  text += TicketName(plain) + " " + std::to_string(t.volume) + "手 @" + PlainNumber(t.price);
  // Limit and parked tickets have no trigger to show.
  if (t.kind != Ticket::Kind::Limit && t.kind != Ticket::Kind::Parked) text += "，触发价 " + PlainNumber(t.stopPrice);
  return text;
}

namespace {

// One mapping for three CTP record types that share these field names. The kind comes from the
// contingent condition alone, so a parked order cannot be recognised here.
template <class OrderFields>
Ticket TicketOfFields(const OrderFields& o) {
  Ticket t;
  switch (o.ContingentCondition) {
    case THOST_FTDC_CC_Immediately:
      t.kind = Ticket::Kind::Limit;
      break;
    case THOST_FTDC_CC_Touch:
      t.kind = Ticket::Kind::StopLoss;
      break;
    case THOST_FTDC_CC_TouchProfit:
      t.kind = Ticket::Kind::TakeProfit;
      break;
    default:
      // Conditions without a kind of their own, such as a comparison of the last price, count as
      // conditional.
      t.kind = Ticket::Kind::Conditional;
  }
  t.instrument = FieldText(o.InstrumentID);
  t.exchange = FieldText(o.ExchangeID);
  t.side = o.Direction == THOST_FTDC_D_Buy ? Side::Buy : Side::Sell;
  // Only the first flag of the combination is read. Codes other than open and close-today become a
  // plain close.
  const char offset = o.CombOffsetFlag[0];
  t.offset = offset == THOST_FTDC_OF_Open        ? Offset::Open
             : offset == THOST_FTDC_OF_CloseToday ? Offset::CloseToday
                                                  : Offset::Close;
  t.price = o.LimitPrice;
  t.volume = o.VolumeTotalOriginal;
  t.immediate = o.TimeCondition == THOST_FTDC_TC_IOC;
  t.condition = o.ContingentCondition;
  t.stopPrice = o.StopPrice;
  return t;
}

}  // namespace

Ticket TicketOf(const CThostFtdcInputOrderField& o) { return TicketOfFields(o); }
Ticket TicketOf(const CThostFtdcErrorConditionalOrderField& o) { return TicketOfFields(o); }
Ticket TicketOf(const CThostFtdcOrderField& o) { return TicketOfFields(o); }

// ---- telling the trader ----

std::string OrderReturnText(const CThostFtdcOrderField& o) {
  // Traded lots over the ordered lots, such as 2/5.
  const std::string lots = std::to_string(o.VolumeTraded) + "/" + std::to_string(o.VolumeTotalOriginal);
  const std::string message = FieldText(o.StatusMsg);
  std::string state;
  switch (o.OrderStatus) {
    case THOST_FTDC_OST_AllTraded:
      state = "全部成交";
      break;
    case THOST_FTDC_OST_PartTradedQueueing:
      state = "部分成交 " + lots;
      break;
    case THOST_FTDC_OST_PartTradedNotQueueing:
      state = "部分成交 " + lots + "，其余已撤";
      break;
    case THOST_FTDC_OST_NoTradeQueueing:
      state = "已挂单，未成交";
      break;
    case THOST_FTDC_OST_NoTradeNotQueueing:
      state = "未成交，已撤";
      break;
    case THOST_FTDC_OST_Canceled:
      // A cancelled order may have traded in part, so the count is added then. The status message
      // follows only if it does not itself speak of 撤单, which would say the same twice.
      state = o.VolumeTraded > 0 ? "已撤单（成交 " + lots + "）" : "已撤单";
      // The front's reason, when it cancelled the order itself.
      if (!message.empty() && message.find("撤单") == std::string::npos) state += "：" + message;
      break;
    case THOST_FTDC_OST_NotTouched:
      state = "等待触发";
      break;
    case THOST_FTDC_OST_Touched:
      state = "已触发";
      break;
    default:
      // For other states the message is the best text at hand, with 已提交 when it is blank.
      state = message.empty() ? "已提交" : message;
  }
  return "报单 " + Describe(TicketOf(o)) + "：" + state;
}

std::string TradeText(const CThostFtdcTradeField& t) {
  // Every offset but open reads as 平, close-today included.
  return "成交：" + FieldText(t.InstrumentID) + " " + (t.Direction == THOST_FTDC_D_Buy ? "买" : "卖") +
         (t.OffsetFlag == THOST_FTDC_OF_Open ? "开" : "平") + " " + std::to_string(t.Volume) + "手 @" +
         PlainNumber(t.Price) + "  " + FieldText(t.TradeTime);
}

// Chooses the call by the ticket's kind and hands back the wrapper's result. Prices and volumes
// are passed on unchecked, so they must come from the decision functions or be checked before.
std::int32_t Send(LibraryWrapper& lib, const Ticket& t, const std::string& ref) {
  const int direction = DirectionCode(t.side);
  const int offset = OffsetCode(t.offset);
  const bool buy = t.side == Side::Buy;
  switch (t.kind) {
    case Ticket::Kind::Limit: {
      const int immediate = t.immediate ? 1 : 0;
      // Open and plain close have one method per side. Close-today has none, so it goes through
      // CloseWithOffset with direction and offset spelled out.
      if (t.offset == Offset::Open) {
        return buy ? lib.BuyOpen(t.instrument, t.exchange, ref, kInvestUnit, t.price, t.volume, immediate)
                   : lib.SellOpen(t.instrument, t.exchange, ref, kInvestUnit, t.price, t.volume, immediate);
      }
      if (t.offset == Offset::Close) {
        return buy ? lib.BuyClose(t.instrument, t.exchange, ref, kInvestUnit, t.price, t.volume, immediate)
                   : lib.SellClose(t.instrument, t.exchange, ref, kInvestUnit, t.price, t.volume, immediate);
      }
      return lib.CloseWithOffset(t.instrument, t.exchange, ref, kInvestUnit, direction, offset, t.price, t.volume,
                                 immediate);
    }
    case Ticket::Kind::TakeProfit:
      // TakeProfitOrder takes a single price and no offset. That is enough because StopOrder gives
      // a take-profit the same limit and stop price.
      if (t.offset == Offset::Close) {
        return lib.TakeProfitOrder(t.instrument, t.exchange, ref, kInvestUnit, t.price, t.volume, direction);
      }
      // Today's lots on SHFE/INE: the same touch order, with close-today.
      return lib.ConditionalOrder(t.instrument, t.exchange, ref, kInvestUnit, t.price, t.volume, direction, offset,
                                  t.condition, t.stopPrice);
    case Ticket::Kind::StopLoss:
      // Its limit is not its stop price: a touch order of its own.
      return lib.ConditionalOrder(t.instrument, t.exchange, ref, kInvestUnit, t.price, t.volume, direction, offset,
                                  t.condition, t.stopPrice);
    case Ticket::Kind::Conditional:
      return lib.ConditionalOrder(t.instrument, t.exchange, ref, kInvestUnit, t.price, t.volume, direction, offset,
                                  t.condition, t.stopPrice);
    case Ticket::Kind::Parked:
      // This call takes no order reference, so `ref` has no effect for parked tickets.
      return lib.ReqParkedOrderInsert(t.instrument, t.exchange, kInvestUnit, t.price, t.volume, direction, offset);
  }
  // Reached only if the kind is none of the enumerators handled above.
  return -1;
}

std::int32_t Send(LibraryWrapper& lib, const CancelTicket& t) {
  // CancelOf has already chosen which of the two ways names the order; the session id tells them
  // apart.
  return lib.ReqOrderAction(t.first, t.second, t.sessionId);
}

// Gives two queries, buy and sell, for most exchanges and four for SHFE and INE. The field answers
// to them are of the kind that CloseLimits::Take sorts into its slots.
std::vector<Request> CloseLimitQueries(const InstrumentFacts& facts) {
  std::vector<Request> queries;
  std::vector<char> offsets{THOST_FTDC_OF_Close};
  if (facts.ClosesTodayApart()) offsets.push_back(THOST_FTDC_OF_CloseToday);
  for (const char offset : offsets) {
    for (const char direction : {THOST_FTDC_D_Buy, THOST_FTDC_D_Sell}) {
      // The id is copied into the closure because the request may run after `facts` is gone.
      queries.push_back({"查询最大报单量", [id = facts.id, direction, offset](LibraryWrapper& l) {
                           return l.ReqQryMaxOrderVolume(id, "", direction, offset);
                         }});
    }
  }
  return queries;
}

// Lists what is asked about an instrument: seven requests, or nine on SHFE and INE, where the
// close limits take four instead of two.
std::vector<Request> InstrumentQueries(const InstrumentFacts& facts) {
  const std::string id = facts.id;
  std::vector<Request> queries{
      {"查询合约", [id](LibraryWrapper& l) { return l.ReqQryInstrument("", "", id); }},
      {"查询最大报单量",
       [id](LibraryWrapper& l) { return l.ReqQryMaxOrderVolume(id, "", THOST_FTDC_D_Buy, THOST_FTDC_OF_Open); }},
  };
  // The loop keeps the returned vector alive until it ends, so its elements can be moved out.
  for (Request& r : CloseLimitQueries(facts)) queries.push_back(std::move(r));
  queries.push_back({"查询手续费率", [id](LibraryWrapper& l) { return l.ReqQryInstrumentCommissionRate(id); }});
  queries.push_back({"查询保证金率", [id](LibraryWrapper& l) { return l.ReqQryInstrumentMarginRate(id); }});
  queries.push_back({"查询行情", [id](LibraryWrapper& l) { return l.ReqQryDepthMarketData(id); }});
  return queries;
}

}  // namespace orvex::client
