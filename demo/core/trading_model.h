// The client's order decisions, without a display: each button of the order area and the
// position pages is a function from what the client knows (the market, the instrument, the
// positions and lots, the boxes' texts, the session) to the orders to send, or to the reason it
// sends none. The windows show what comes back and send the tickets through the request lane.
//
// The CTP codes the orders carry are written here and in the sender only.
#pragma once

#include <array>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "ThostFtdcUserApiStruct.h"
#include "demo/core/list_models.h"

namespace orvex::client {

class LibraryWrapper;

enum class Side { Buy, Sell };
enum class Offset { Open, Close, CloseToday };

// The order area's price types (item values of its combo) and close types.
enum class PriceType : int { Limit = 88, Last = 89, Opposite = 90, OverOne = 91, Upper = 92, Lower = 93 };
// "平空" buys back a short position, "平多" sells a long one (item values of the combo).
enum class CloseType : int { Short = 48, Long = 49 };
enum class Sizing { Full, Half, Third };
enum class EntryButton { BuyOpen, SellOpen, Close };
enum class StopKind { TakeProfit, StopLoss };  // the "止盈"/"止损" combo's order

Side SideOfClose(CloseType type);
Side Opposite(Side side);

// The market as the screens price from it; a price the market does not have is none.
struct Quote {
  std::optional<double> last, bid, ask, upper, lower;
  double tick = 0;
  static Quote Of(const CThostFtdcDepthMarketDataField& market, double tick);
};

// What ordering needs to know of an instrument.
struct InstrumentFacts {
  std::string id;
  std::string exchange;
  double tick = 0;
  int multiple = 0;
  int maxLimitVolume = 0;
  static InstrumentFacts Of(const CThostFtdcInstrumentField& instrument);
  // SHFE and INE close today's lots only with close-today and older lots with close.
  bool ClosesTodayApart() const;
};

// The lots of one instrument and side that a close may take.
struct Holding {
  int today = 0;
  int older = 0;
  int Total() const { return today + older; }
};
// Adds one position record's lots of `instrument` on the long side (closed by selling) or the
// short side.
void AddToHolding(Holding& holding, const PositionRecord& row, const std::string& instrument, bool positionLong);
template <class Rows>
Holding HoldingOf(const Rows& positions, const std::string& instrument, bool positionLong) {
  Holding h;
  for (const PositionRecord& row : positions) AddToHolding(h, row, instrument, positionLong);
  return h;
}

// The bid and ask an opposite-price close takes; none when the book has no such side.
struct OppositePrices {
  std::optional<double> bid;
  std::optional<double> ask;
  static OppositePrices Of(const Quote& q) { return {q.bid, q.ask}; }
};

// One order as it goes out.
struct Ticket {
  enum class Kind { Limit, StopLoss, TakeProfit, Conditional, Parked };
  Kind kind = Kind::Limit;
  std::string instrument;
  std::string exchange;
  Side side = Side::Buy;
  Offset offset = Offset::Open;
  double price = 0;
  int volume = 0;
  bool immediate = false;  // 即报即撤: not good for the day
  char condition = 0;      // conditional orders: the exchange's trigger code
  double stopPrice = 0;
};

// Why nothing goes out, as the user is told.
struct Refusal {
  std::string text;
  std::string title;
  bool error = false;  // shown with the error icon
};

// The orders to send, or a refusal; neither means the action quietly does nothing.
struct Decision {
  std::vector<Ticket> tickets;
  std::optional<Refusal> refusal;
  static Decision Refuse(std::string text, std::string title, bool error = false) {
    return {{}, Refusal{std::move(text), std::move(title), error}};
  }
};

// ---- reading the boxes ----

// A typed text without the blanks around it.
std::string_view Trimmed(std::string_view text);

// A price as typed: a finite decimal, nothing else.
std::optional<double> ReadPrice(const std::string& text);
// A volume as typed: a whole number above 0.
std::optional<int> ReadVolume(const std::string& text);
// The price on the instrument's tick (no tick: as it is), written with the tick's decimals.
double OnTick(double price, double tick);
// A typed price off the tick goes to the tick on the passive side: a buy never pays more, a
// sell never takes less than the trader typed.
double PassiveOnTick(double price, double tick, Side side);
int TickDecimals(double tick);
std::string PriceText(double price, double tick);

// ---- the order area ----

// The price a market-following type takes for an order on `side`: a buy at the ask (超一价 one
// tick above), a sell at the bid (one tick below); none for 限价 or when the market lacks it.
std::optional<double> MarketPrice(PriceType type, Side side, const Quote& q);
// What the price box shows: the price for the side the close type closes with.
std::optional<double> BoxPrice(PriceType type, CloseType close, const Quote& q);

// "+" only while below the upper limit, "-" only while above the lower limit (1e-7 tolerance).
double PriceStepUp(double price, const Quote& q);
double PriceStepDown(double price, const Quote& q);
int VolumeStepUp(int volume);
int VolumeStepDown(int volume);  // never below 1 by this step
// The share of the reference volume; 0 becomes 1.
int SizedVolume(int reference, Sizing sizing);

inline constexpr const char* kNotConfirmed = "未进行结算确认，不能报单！";

struct EntryInput {
  PriceType type = PriceType::Limit;
  CloseType close = CloseType::Short;
  std::string priceText;
  std::string volumeText;
  bool immediate = false;
  bool confirmed = false;  // the day's statement
};
// The price a button sends: the typed one (limit) on the passive tick, or its type's price for
// the button's side; none without one.
std::optional<double> EntryPrice(EntryButton button, const EntryInput& in, const InstrumentFacts& current,
                                 const Quote& q);
// "开 多", "开 空" and "平 仓" for the current instrument. A close of SHFE/INE lots takes
// today's lots with close-today first and the rest with close.
Decision EntryOrder(EntryButton button, const EntryInput& in, const InstrumentFacts& current, const Quote& q,
                    const Holding& closable);

// Close legs of `volume` lots: SHFE and INE take today's lots first with close-today.
std::vector<Ticket> CloseLegs(const InstrumentFacts& facts, const Holding& holding, Side side, double price, int volume,
                              bool immediate);

// ---- positions and lots ----

bool IsLong(const PositionRecord& row);
bool IsLong(const DetailRecord& row);
// A lot opened on the login's trading day.
bool OpenedToday(const DetailRecord& row, const std::string& tradingDay);

// What every quick action knows of the session: the login's trading day and whether its
// statement is confirmed (no order goes out before).
struct Session {
  std::string tradingDay;
  bool confirmed = false;
};

// A double click on a positions row: that row's lots, today's with close-today on SHFE/INE.
Decision ClosePositionRow(const PositionRecord& row, const InstrumentFacts& facts, int volume,
                          const OppositePrices& prices, bool immediate, const Session& session);
// A lot of the details list closed at the opposite price.
Decision CloseLot(const DetailRecord& lot, const InstrumentFacts& facts, int volume, const OppositePrices& prices,
                  bool immediate, const Session& session);
// 反手: the lot closed and as much opened the other way, both at the opposite price. The open is
// sent only for what the close fills (the instrument desk sends it on each fill).
Decision ReverseLot(const DetailRecord& lot, const InstrumentFacts& facts, const OppositePrices& prices,
                    const Session& session);
// How far a triggered stop-loss may go to fill: to the day's limit (0), or this many ticks
// through its stop price.
struct StopSlip {
  int ticks = 0;
};
// 止损止盈 on a lot: a touch order closing it. A take-profit is a limit at its price; a stop-loss
// triggers at its price and goes out marketable (at the day's limit, or `slip` ticks through),
// so that a gap through the stop still fills. `q`: the lot's market, for the day's limits.
Decision StopOrder(StopKind kind, const DetailRecord& lot, const InstrumentFacts& facts, const std::string& priceText,
                   const std::string& volumeText, const Session& session, const Quote& q, StopSlip slip);

// ---- conditional and parked orders ----

// The open/close and buy/sell combos of the conditional and parked forms.
struct OffsetChoice {
  const char* text;
  Offset offset;
};
struct SideChoice {
  const char* text;
  Side side;
};
inline constexpr std::array<OffsetChoice, 2> kOffsetChoices{{{"开仓", Offset::Open}, {"平仓", Offset::Close}}};
inline constexpr std::array<SideChoice, 2> kSideChoices{{{"买", Side::Buy}, {"卖", Side::Sell}}};

// How the conditional form prices its order: the typed price, or the opposite price now and
// some ticks through it (at most the day's limits).
struct ConditionalPrice {
  const char* text;
  int ticks;  // -1: the typed price
};
extern const std::array<ConditionalPrice, 4> kConditionalPrices;

struct ConditionalInput {
  std::string instrument;   // the form's own box
  std::string priceText;    // the form's own price box
  std::string volumeText;   // the form's own volume box
  std::string triggerText;  // 条件价
  int condition = -1;       // index into kTriggerConditions, -1 none
  int pricing = 0;          // index into kConditionalPrices
  Side side = Side::Buy;
  Offset offset = Offset::Open;
  bool confirmed = false;
};
// A conditional order for the instrument of the form's own box (`instrument`: its facts, none
// when the instrument file does not list it; `q`: its market, for the opposite price). A close
// of SHFE/INE lots takes today's with close-today.
Decision ConditionalOrders(const ConditionalInput& in, const std::optional<InstrumentFacts>& instrument,
                           const Holding& closable, const Quote& q);

struct ParkedInput {
  std::string instrument;
  std::string priceText;
  std::string volumeText;
  Side side = Side::Buy;
  Offset offset = Offset::Open;
  bool confirmed = false;
};
// A parked close of SHFE/INE lots takes today's with close-today, as an order now would.
Decision ParkedOrder(const ParkedInput& in, const std::optional<InstrumentFacts>& instrument,
                     const Holding& closable);

// A cancel of a working order: by exchange and order number, or, before the exchange numbered
// it, by instrument, reference and session.
struct CancelTicket {
  std::string first;
  std::string second;
  int sessionId = 0;
};
std::optional<CancelTicket> CancelOf(const OrderRecord& row);

// ---- sending ----

inline constexpr const char* kInvestUnit = "8888";
inline constexpr int kRefSuffix = 8888;

// The lane's name of a ticket ("买开仓", "止损单", ...).
std::string TicketName(const Ticket& t);
// A ticket as the trader reads it: "rb2701 卖平今 2手 @3539".
std::string Describe(const Ticket& t);
// An order read back as the ticket it was sent for (to name an order the front refused).
Ticket TicketOf(const CThostFtdcInputOrderField& order);
Ticket TicketOf(const CThostFtdcErrorConditionalOrderField& order);
Ticket TicketOf(const CThostFtdcOrderField& order);

// ---- telling the trader ----

// The status line's word on a return of one of the trader's orders:
// "报单 SA701 买开仓 2手 @1301：部分成交 1/2".
std::string OrderReturnText(const CThostFtdcOrderField& order);
// The status line's word on a trade: "成交：SA701 买开 1手 @1301  09:30:15".
std::string TradeText(const CThostFtdcTradeField& trade);
// Sends one ticket with its order reference.
std::int32_t Send(LibraryWrapper& lib, const Ticket& t, const std::string& orderRef);
std::int32_t Send(LibraryWrapper& lib, const CancelTicket& t);
// A query as the request lane runs it.
struct Request {
  std::string name;
  std::function<std::int32_t(LibraryWrapper&)> call;
};
// What the quote board needs once an instrument becomes current: the instrument, the order
// volumes, the commission and margin rates, the market.
std::vector<Request> InstrumentQueries(const InstrumentFacts& facts);
// The close limits of the quote board: close (and close-today on SHFE/INE) for both sides.
std::vector<Request> CloseLimitQueries(const InstrumentFacts& facts);

}  // namespace orvex::client
