// The order decisions: records and boxes in, orders out (instrument, side, offset, price,
// volume, flags), for each button family and each family of exchanges.
#include "demo/core/trading_model.h"

#include <gtest/gtest.h>

#include <cfloat>

#include "ThostFtdcUserApiDataType.h"
#include "demo/core/library_wrapper.h"
#include "demo/core/tests/core_testing.h"
#include "demo/core/tests/fake_service.h"

namespace orvex::client {
namespace {

using test::Set;

// A ticket as compared here: what goes out.
struct Out {
  std::string instrument;
  Side side;
  Offset offset;
  double price;
  int volume;
  // Memberwise and exact, prices included: an expected price has to be the very double the code
  // arrives at, not one close to it.
  bool operator==(const Out&) const = default;
};
// gtest finds this by argument-dependent lookup and prints a failing ticket, or a whole vector of
// them, in words. Whatever offset is neither Open nor Close prints as close-today.
std::ostream& operator<<(std::ostream& os, const Out& o) {
  return os << o.instrument << (o.side == Side::Buy ? " buy " : " sell ")
            << (o.offset == Offset::Open    ? "open"
                : o.offset == Offset::Close ? "close"
                                            : "close-today")
            << " " << o.price << " x" << o.volume;
}
// Keeps the tickets in the order they were decided, so comparing the result also fixes which goes
// out first. The kind, exchange, trigger and immediate flag are dropped here; tests that depend on
// those read d.tickets itself.
std::vector<Out> Outs(const Decision& d) {
  std::vector<Out> out;
  for (const Ticket& t : d.tickets) out.push_back({t.instrument, t.side, t.offset, t.price, t.volume});
  return out;
}

// Lots opened on this date count as today's; the tests use 20261211 for an older lot.
const Session kDay{"20261214", true};  // the statement confirmed
// The exchange is what sets the three apart: SHFE wants today's lots closed with close-today,
// while CZCE and CFFEX take a plain close whatever the lot's day. Only kIndex has a tick below 1,
// so a trigger rounded to 0.2 is checked with it.
const InstrumentFacts kSoda{"SA701", "CZCE", 1, 20, 1000};
const InstrumentFacts kRebar{"rb2701", "SHFE", 1, 10, 1000};
const InstrumentFacts kIndex{"IF2612", "CFFEX", 0.2, 300, 20};

// A 0 for last, bid or ask means that price is absent: MakeQuote(3540, 3539, 0, 1) is a book with
// no seller, its ask left empty. The day's limits are filled in whatever is passed, so a test that
// needs them missing has to use Quote{} instead.
Quote MakeQuote(double last, double bid, double ask, double tick) {
  Quote q;
  if (last) q.last = last;
  if (bid) q.bid = bid;
  if (ask) q.ask = ask;
  q.upper = 4000;
  q.lower = 3000;
  q.tick = tick;
  return q;
}

// ---- prices of the order area ----

TEST(MarketPrices, BuysTakeTheAskAndSellsTheBidWhateverTheCloseType) {
  // EXPECT_EQ compares doubles exactly, so one step of 0.2 over the ask of 3540.6 must give the
  // same double as the literal 3540.8, with no residue from the addition.
  const Quote q = MakeQuote(3540.4, 3540.2, 3540.6, 0.2);
  struct Case {
    PriceType type;
    Side side;
    std::optional<double> want;
  };
  // Limit has no market price for either side; the typed text supplies it later. Upper and Lower
  // ignore the side: a sell at Upper still gets 4000 and a buy at Lower 3000.
  const Case cases[] = {
      {PriceType::Limit, Side::Buy, std::nullopt}, {PriceType::Last, Side::Sell, 3540.4},
      {PriceType::Opposite, Side::Buy, 3540.6},    {PriceType::Opposite, Side::Sell, 3540.2},
      {PriceType::OverOne, Side::Buy, 3540.8},     {PriceType::OverOne, Side::Sell, 3540.0},
      {PriceType::Upper, Side::Sell, 4000},        {PriceType::Lower, Side::Buy, 3000},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(MarketPrice(c.type, c.side, q), c.want) << static_cast<int>(c.type);
  }
  // The box shows the price of the side its close type closes with: 平空 buys, 平多 sells.
  EXPECT_EQ(BoxPrice(PriceType::Opposite, CloseType::Short, q), 3540.6);
  EXPECT_EQ(BoxPrice(PriceType::Opposite, CloseType::Long, q), 3540.2);
  // One tick through the book stops at the day's limits; an empty side has no price.
  EXPECT_EQ(MarketPrice(PriceType::OverOne, Side::Buy, MakeQuote(3999, 3998, 4000, 1)), 4000);
  EXPECT_EQ(MarketPrice(PriceType::Opposite, Side::Buy, MakeQuote(3540, 3539, 0, 1)), std::nullopt);
  // Upper needs no book, but it does need the day's limits, and a default Quote has none.
  EXPECT_EQ(MarketPrice(PriceType::Upper, Side::Buy, Quote{}), std::nullopt);
  // CTP's absent price is no price.
  CThostFtdcDepthMarketDataField m{};
  // DBL_MAX is what CTP puts where it has no price. Quote::Of judges each field by itself: the ask
  // becomes empty while the bid of the same record stays 3539.
  m.AskPrice1 = DBL_MAX;
  m.BidPrice1 = 3539;
  EXPECT_EQ(Quote::Of(m, 1).ask, std::nullopt);
  EXPECT_EQ(Quote::Of(m, 1).bid, 3539);
}

TEST(MarketPrices, StepsStayInsideTheLimitsAndOnTheTick) {
  // Bid and ask are left out: a step needs only the tick and the day's limits.
  const Quote q = MakeQuote(3540, 0, 0, 0.2);
  EXPECT_EQ(PriceStepUp(3540.2, q), 3540.4);  // never 3540.3999999999996
  EXPECT_EQ(PriceStepUp(4000, q), 4000);
  // Within rounding noise of the limit a step has nowhere to go. The value comes back exactly as
  // it went in, neither a tick past 4000 nor pulled up onto it.
  EXPECT_EQ(PriceStepUp(4000 - 5e-8, q), 4000 - 5e-8);
  EXPECT_EQ(PriceStepDown(3000, q), 3000);
  EXPECT_EQ(PriceStepUp(0, Quote{}), 0);  // no market yet: "+" does nothing
  // The tick sets the number of decimals: 0.2 gives one, 0.005 gives three. The residue in
  // 3540.3999999999996 disappears in the rounding.
  EXPECT_EQ(PriceText(3540.3999999999996, 0.2), "3540.4");
  EXPECT_EQ(PriceText(101.005, 0.005), "101.005");
  // OnTick goes to the nearest tick and a half goes up: 3512.3 is 17561.5 ticks of 0.2, so it
  // becomes 17562 ticks, 3512.4.
  EXPECT_EQ(OnTick(3512.3, 0.2), 3512.4);
  // As a float 3512.2 is about 3512.19995; snapping to the tick brings back the exact double.
  EXPECT_EQ(OnTick(static_cast<float>(3512.2), 0.2), 3512.2);
  struct Passive {
    double typed, tick;
    Side side;
    double want;
  };
  // A buy is rounded down and a sell up, but a price already on the tick must stay for both. In
  // doubles 3512.2 / 0.2 may land a hair beside 17561, and a bare floor or ceil could then move it
  // a whole tick. 101.0051 is 20201.02 ticks of 0.005, so a buy goes down to 20201 ticks, 101.005.
  const Passive passive[] = {{3512.3, 0.2, Side::Buy, 3512.2}, {3512.3, 0.2, Side::Sell, 3512.4},
                             {3512.2, 0.2, Side::Buy, 3512.2}, {3512.2, 0.2, Side::Sell, 3512.2},
                             {3500.7, 1, Side::Buy, 3500},     {3500.1, 1, Side::Sell, 3501},
                             {101.0051, 0.005, Side::Buy, 101.005}};
  for (const Passive& p : passive) {
    EXPECT_EQ(PassiveOnTick(p.typed, p.tick, p.side), p.want) << p.typed << (p.side == Side::Buy ? " buy" : " sell");
  }
  // One lot is the floor for stepping down and for sizing: half of 1 would be 0 in whole lots and
  // is lifted to 1, while a third of 7 is cut down to 2.
  EXPECT_EQ(VolumeStepDown(1), 1);
  EXPECT_EQ(SizedVolume(1, Sizing::Half), 1);
  EXPECT_EQ(SizedVolume(7, Sizing::Third), 2);
}

TEST(BoxTexts, VolumesAreWholeNumbersAboveZero) {
  struct Case {
    const char* text;
    std::optional<int> want;
  };
  // The whole text must be a plain integer, with blanks around it allowed. "1e2" is refused
  // although it equals 100 as a number, and 99999999999, which does not fit an int, is refused too
  // instead of wrapping or being cut to the largest int.
  const Case cases[] = {{"3", 3},
                        {" 12 ", 12},
                        {"0", std::nullopt},
                        {"0.5", std::nullopt},
                        {"-1", std::nullopt},
                        {"1e2", std::nullopt},
                        {"", std::nullopt},
                        {"99999999999", std::nullopt}};
  for (const Case& c : cases) EXPECT_EQ(ReadVolume(c.text), c.want) << c.text;
  EXPECT_EQ(ReadPrice("3540.4"), 3540.4);
  // Trailing characters spoil the whole text; the readable 3540.4 at the front is not taken on its
  // own. "--" is what the quote board shows for an absent price, and it must not read as one.
  EXPECT_EQ(ReadPrice("3540.4x"), std::nullopt);
  EXPECT_EQ(ReadPrice("--"), std::nullopt);
}

// ---- the order area's buttons ----

TEST(EntryOrders, EachButtonAtThePriceItsTypePromises) {
  const Quote q = MakeQuote(3540, 3539, 3541, 1);
  struct Case {
    EntryButton button;
    PriceType type;
    CloseType close;
    std::vector<Out> want;
  };
  const Case cases[] = {
      // 开多 at 对手价 buys at the ask even with 平空 selected; 开空 sells at the bid.
      {EntryButton::BuyOpen, PriceType::Opposite, CloseType::Short, {{"SA701", Side::Buy, Offset::Open, 3541, 2}}},
      {EntryButton::BuyOpen, PriceType::Opposite, CloseType::Long, {{"SA701", Side::Buy, Offset::Open, 3541, 2}}},
      {EntryButton::SellOpen, PriceType::Opposite, CloseType::Short, {{"SA701", Side::Sell, Offset::Open, 3539, 2}}},
      {EntryButton::BuyOpen, PriceType::OverOne, CloseType::Long, {{"SA701", Side::Buy, Offset::Open, 3542, 2}}},
      {EntryButton::SellOpen, PriceType::OverOne, CloseType::Short, {{"SA701", Side::Sell, Offset::Open, 3538, 2}}},
      {EntryButton::SellOpen, PriceType::Last, CloseType::Short, {{"SA701", Side::Sell, Offset::Open, 3540, 2}}},
      {EntryButton::BuyOpen, PriceType::Limit, CloseType::Short, {{"SA701", Side::Buy, Offset::Open, 3500, 2}}},
      // A typed price off the tick: a buy goes down to it, a sell up; never past what was typed.
      {EntryButton::SellOpen, PriceType::Limit, CloseType::Short, {{"SA701", Side::Sell, Offset::Open, 3501, 2}}},
      {EntryButton::Close, PriceType::Limit, CloseType::Long, {{"SA701", Side::Sell, Offset::Close, 3501, 2}}},
      // 平仓 closes with the close type's side: 平多 sells at the bid, 平空 buys at the ask.
      {EntryButton::Close, PriceType::Opposite, CloseType::Long, {{"SA701", Side::Sell, Offset::Close, 3539, 2}}},
      {EntryButton::Close, PriceType::Opposite, CloseType::Short, {{"SA701", Side::Buy, Offset::Close, 3541, 2}}},
      {EntryButton::Close, PriceType::Upper, CloseType::Short, {{"SA701", Side::Buy, Offset::Close, 4000, 2}}},
  };
  for (const Case& c : cases) {
    // Every case has the same typed price, 3500.3, and 2 lots. The Limit cases turn it into 3500
    // for a buy and 3501 for a sell; the other price types must ignore it. The last two flags are
    // fill-and-kill and the confirmed statement.
    const EntryInput in{c.type, c.close, "3500.3", "2", false, true};
    // The holding is empty and the closes are still expected in full: on CZCE it neither caps the
    // volume nor causes a refusal.
    const Decision d = EntryOrder(c.button, in, kSoda, q, Holding{});
    EXPECT_FALSE(d.refusal) << static_cast<int>(c.button);
    EXPECT_EQ(Outs(d), c.want) << static_cast<int>(c.button) << " " << static_cast<int>(c.type);
  }
}

TEST(EntryOrders, ClosesOfShfeLotsTakeTodaysWithCloseTodayFirst) {
  const Quote q = MakeQuote(3540, 3539, 3541, 1);
  // The price text may stay empty because Opposite takes the bid. Five lots are asked for in each
  // case, against different holdings.
  const EntryInput in{PriceType::Opposite, CloseType::Long, "", "5", true, true};
  struct Case {
    InstrumentFacts facts;
    Holding holding;
    std::vector<Out> want;
  };
  // A holding is today's lots, then older ones. With 3 and 4, five lots become 3 close-today and 2
  // close. With 0 and 5 no ticket for zero lots appears, and with 9 and 0 today's part is held to
  // the 5 asked for, leaving no second ticket. The same 3 and 4 on CZCE stay one close of 5.
  const Case cases[] = {
      {kRebar,
       {3, 4},
       {{"rb2701", Side::Sell, Offset::CloseToday, 3539, 3}, {"rb2701", Side::Sell, Offset::Close, 3539, 2}}},
      {kRebar, {0, 5}, {{"rb2701", Side::Sell, Offset::Close, 3539, 5}}},
      {kRebar, {9, 0}, {{"rb2701", Side::Sell, Offset::CloseToday, 3539, 5}}},
      {kSoda, {3, 4}, {{"SA701", Side::Sell, Offset::Close, 3539, 5}}},
  };
  for (const Case& c : cases) {
    const Decision d = EntryOrder(EntryButton::Close, in, c.facts, q, c.holding);
    EXPECT_EQ(Outs(d), c.want) << c.facts.exchange << " " << c.holding.today;
    // The flag has to reach both halves of a split close; otherwise one half would be left resting
    // in the book.
    for (const Ticket& t : d.tickets) EXPECT_TRUE(t.immediate);
  }
}

TEST(EntryOrders, RefusalsSayWhy) {
  const Quote q = MakeQuote(3540, 3539, 3541, 1);
  struct Case {
    EntryInput in;
    Quote quote;
    std::string text;
  };
  // The first row is good but for the missing confirmation, so its own message must come from
  // that. A price of 0, text that is no number, half a lot and an absent market price all share
  // the other message.
  const Case cases[] = {
      {{PriceType::Limit, CloseType::Short, "3500", "1", false, false}, q, "未进行结算确认，不能报单！"},
      {{PriceType::Limit, CloseType::Short, "0", "1", false, true}, q, "请输入报单价格或报单数量！"},
      {{PriceType::Limit, CloseType::Short, "3500", "0.5", false, true}, q, "请输入报单价格或报单数量！"},
      {{PriceType::Limit, CloseType::Short, "abc", "1", false, true}, q, "请输入报单价格或报单数量！"},
      // 涨停价 before any market data: there is no price to send.
      {{PriceType::Upper, CloseType::Short, "0", "1", false, true}, Quote{}, "请输入报单价格或报单数量！"},
  };
  for (const Case& c : cases) {
    const Decision d = EntryOrder(EntryButton::BuyOpen, c.in, kSoda, c.quote, Holding{});
    // An ASSERT, since the next line dereferences the refusal.
    ASSERT_TRUE(d.refusal) << c.in.priceText;
    EXPECT_EQ(d.refusal->text, c.text);
    // A decision holds a refusal or tickets, not both: a refused order leaves nothing behind to
    // send.
    EXPECT_TRUE(d.tickets.empty());
  }
}

// ---- positions and lots ----

CThostFtdcInvestorPositionField PositionRow(const char* instrument, char direction, char date, int lots, int today) {
  CThostFtdcInvestorPositionField p{};
  Set(p.InstrumentID, instrument);
  p.PosiDirection = direction;
  p.PositionDate = date;
  // Position is the row's whole count and TodayPosition the part of it opened today, so a row of 5
  // with 2 of today's has 3 older lots.
  p.Position = lots;
  p.TodayPosition = today;
  return p;
}

TEST(Holdings, TodaysAndOlderLotsFromBothFormsOfPositionRecords) {
  // The rebar longs come as two rows, one per date, and are gathered into 3 and 4. The SA row
  // holds both kinds at once: 5 lots, 2 of them today's, give 2 and 3.
  const std::vector<PositionRecord> rows = {
      {PositionRow("rb2701", THOST_FTDC_PD_Long, THOST_FTDC_PSD_Today, 3, 3), "", 10},
      {PositionRow("rb2701", THOST_FTDC_PD_Long, THOST_FTDC_PSD_History, 4, 0), "", 10},
      {PositionRow("rb2701", THOST_FTDC_PD_Short, THOST_FTDC_PSD_Today, 1, 1), "", 10},
      {PositionRow("SA701", THOST_FTDC_PD_Long, THOST_FTDC_PSD_Today, 5, 2), "", 20},
  };
  const Holding rbLong = HoldingOf(rows, "rb2701", true);
  EXPECT_EQ(rbLong.today, 3);
  EXPECT_EQ(rbLong.older, 4);
  // The flag picks the side, true for long. The single short lot is counted without the 7 long
  // ones of the same instrument.
  EXPECT_EQ(HoldingOf(rows, "rb2701", false).Total(), 1);
  const Holding sa = HoldingOf(rows, "SA701", true);
  EXPECT_EQ(sa.today, 2);
  EXPECT_EQ(sa.older, 3);
  // No row for that side is an empty holding, not an error.
  EXPECT_EQ(HoldingOf(rows, "SA701", false).Total(), 0);
}

// A double click closes that row's lots: on SHFE the today row with close-today, the older
// row with close; anywhere a long row sells at the bid and a short row buys at the ask.
TEST(PositionCloses, TheRowClickedIsTheRowClosed) {
  // Bid first, then ask: a long row sells at 3539, a short one buys at 3541.
  const OppositePrices prices{3539, 3541};
  struct Case {
    InstrumentFacts facts;
    char direction;
    char date;
    Out want;
  };
  // On SHFE the row's date picks the offset, not its count of today's lots: the loop gives every
  // row TodayPosition 5, the history row included, and that row still closes with Close. On CZCE
  // and CFFEX a today row gets a plain Close as well.
  const Case cases[] = {
      {kRebar, THOST_FTDC_PD_Long, THOST_FTDC_PSD_Today, {"rb2701", Side::Sell, Offset::CloseToday, 3539, 2}},
      {kRebar, THOST_FTDC_PD_Long, THOST_FTDC_PSD_History, {"rb2701", Side::Sell, Offset::Close, 3539, 2}},
      {kRebar, THOST_FTDC_PD_Short, THOST_FTDC_PSD_Today, {"rb2701", Side::Buy, Offset::CloseToday, 3541, 2}},
      {kSoda, THOST_FTDC_PD_Short, THOST_FTDC_PSD_Today, {"SA701", Side::Buy, Offset::Close, 3541, 2}},
      {kIndex, THOST_FTDC_PD_Long, THOST_FTDC_PSD_Today, {"IF2612", Side::Sell, Offset::Close, 3539, 2}},
  };
  for (const Case& c : cases) {
    // The row holds 5 lots and 2 are asked for: the ticket carries the volume asked, not the whole
    // row.
    const PositionRecord row{PositionRow(c.facts.id.c_str(), c.direction, c.date, 5, 5), "", c.facts.multiple};
    EXPECT_EQ(Outs(ClosePositionRow(row, c.facts, 2, prices, false, kDay)), std::vector<Out>{c.want}) << c.want;
  }
  // Nothing traded yet today: the book's bid still closes a long row.
  const PositionRecord row{PositionRow("SA701", THOST_FTDC_PD_Long, THOST_FTDC_PSD_Today, 5, 0), "", 20};
  EXPECT_EQ(Outs(ClosePositionRow(row, kSoda, 1, OppositePrices::Of(MakeQuote(0, 3539, 3541, 1)), false, kDay)).size(),
            1u);
  // No bid at all: said, and nothing sent.
  const Decision none = ClosePositionRow(row, kSoda, 1, OppositePrices{std::nullopt, 3541}, false, kDay);
  EXPECT_TRUE(none.tickets.empty());
  ASSERT_TRUE(none.refusal);
  // The wording is left open; the message only has to name the instrument.
  EXPECT_NE(none.refusal->text.find("SA701"), std::string::npos);
}

// A detail record gives its side as a trade direction, so a long lot is THOST_FTDC_D_Buy, where a
// position row has THOST_FTDC_PD_Long. There is no today flag either: the lot's day follows from
// comparing OpenDate with the session's trading day.
DetailRecord Lot(const InstrumentFacts& facts, char direction, const char* openDate, int volume) {
  CThostFtdcInvestorPositionDetailField d{};
  Set(d.InstrumentID, facts.id);
  Set(d.OpenDate, openDate);
  d.Direction = direction;
  d.Volume = volume;
  return {d, ""};
}

TEST(LotActions, CloseReverseAndStopsTakeTheLotsDayOnShfe) {
  const Session day = kDay;
  const OppositePrices prices{3539, 3541};
  const Quote limits = MakeQuote(3540, 3539, 3541, 1);  // the day's limits 3000 to 4000
  struct Case {
    const char* what;
    Decision decision;
    std::vector<Out> want;
  };
  // The decisions are made while this table is built; the loop only compares them. For stops the
  // slip sets the order price: 3 ticks through a trigger of 3600 buys at 3603, and 5 ticks below
  // 3002 would be 2997, held at the lower limit of 3000. A default StopSlip goes straight to the
  // day's limit. A take profit keeps its own price, 3400.
  const Case cases[] = {
      {"close today's long rb",
       CloseLot(Lot(kRebar, THOST_FTDC_D_Buy, "20261214", 3), kRebar, 3, prices, false, day),
       {{"rb2701", Side::Sell, Offset::CloseToday, 3539, 3}}},
      {"close older long rb",
       CloseLot(Lot(kRebar, THOST_FTDC_D_Buy, "20261211", 3), kRebar, 3, prices, false, day),
       {{"rb2701", Side::Sell, Offset::Close, 3539, 3}}},
      {"close today's short SA",
       CloseLot(Lot(kSoda, THOST_FTDC_D_Sell, "20261214", 2), kSoda, 2, prices, false, day),
       {{"SA701", Side::Buy, Offset::Close, 3541, 2}}},
      {"reverse short SA",
       ReverseLot(Lot(kSoda, THOST_FTDC_D_Sell, "20261211", 3), kSoda, prices, day),
       {{"SA701", Side::Buy, Offset::Close, 3541, 3}, {"SA701", Side::Buy, Offset::Open, 3541, 3}}},
      {"reverse today's long rb",
       ReverseLot(Lot(kRebar, THOST_FTDC_D_Buy, "20261214", 1), kRebar, prices, day),
       {{"rb2701", Side::Sell, Offset::CloseToday, 3539, 1}, {"rb2701", Side::Sell, Offset::Open, 3539, 1}}},
      // A triggered stop-loss goes out at the day's limit, so that it fills through a gap.
      {"stop loss on today's long rb",
       StopOrder(StopKind::StopLoss, Lot(kRebar, THOST_FTDC_D_Buy, "20261214", 2), kRebar, "3500.4", "2", day, limits,
                 StopSlip{}),
       {{"rb2701", Side::Sell, Offset::CloseToday, 3000, 2}}},
      {"stop loss on a short SA, 3 ticks through",
       StopOrder(StopKind::StopLoss, Lot(kSoda, THOST_FTDC_D_Sell, "20261211", 2), kSoda, "3600", "2", day, limits,
                 StopSlip{3}),
       {{"SA701", Side::Buy, Offset::Close, 3603, 2}}},
      {"stop loss further through than the limit",
       StopOrder(StopKind::StopLoss, Lot(kSoda, THOST_FTDC_D_Buy, "20261211", 1), kSoda, "3002", "1", day, limits,
                 StopSlip{5}),
       {{"SA701", Side::Sell, Offset::Close, 3000, 1}}},
      {"take profit on older short SA",
       StopOrder(StopKind::TakeProfit, Lot(kSoda, THOST_FTDC_D_Sell, "20261211", 2), kSoda, "3400", "1", day, limits,
                 StopSlip{}),
       {{"SA701", Side::Buy, Offset::Close, 3400, 1}}},
  };
  for (const Case& c : cases) {
    EXPECT_FALSE(c.decision.refusal) << c.what;
    // The order counts for a reversal: first the close, then an opening order of the same side,
    // price and volume. A short of 3 is bought back and 3 more are bought, ending long 3.
    EXPECT_EQ(Outs(c.decision), c.want) << c.what;
  }
  // The trigger and the order price are separate values: 3850.3 is moved onto the 0.2 tick as the
  // trigger, 3850.4, while the order itself goes out at the lower limit of 3000.
  const Decision stop = StopOrder(StopKind::StopLoss, Lot(kIndex, THOST_FTDC_D_Buy, "20261214", 1), kIndex, "3850.3",
                                  "1", day, limits, StopSlip{});
  ASSERT_EQ(stop.tickets.size(), 1u);
  EXPECT_EQ(stop.tickets[0].kind, Ticket::Kind::StopLoss);
  EXPECT_EQ(stop.tickets[0].exchange, "CFFEX");
  EXPECT_EQ(stop.tickets[0].condition, THOST_FTDC_CC_Touch);
  EXPECT_EQ(stop.tickets[0].stopPrice, 3850.4);
  EXPECT_EQ(stop.tickets[0].price, 3000);
  // The trader reads what goes out: kind, side and offset, lots, price and trigger.
  EXPECT_EQ(Describe(stop.tickets[0]), "IF2612 止损单 卖平仓 1手 @3000，触发价 3850.4");
  // Without the day's limits there is no price that surely fills: said, nothing sent.
  const Decision blind = StopOrder(StopKind::StopLoss, Lot(kIndex, THOST_FTDC_D_Buy, "20261214", 1), kIndex, "3850",
                                   "1", day, Quote{}, StopSlip{});
  EXPECT_TRUE(blind.tickets.empty());
  EXPECT_TRUE(blind.refusal);
}

// Every quick action waits for the day's statement, as the order area's buttons do.
TEST(LotActions, QuickActionsNeedTheConfirmedStatement) {
  // Same day as kDay, with only the confirmation missing. Prices, volumes and the book below are
  // all usable, so nothing else can account for the refusals.
  const Session unconfirmed{"20261214", false};
  const OppositePrices prices{3539, 3541};
  const DetailRecord lot = Lot(kSoda, THOST_FTDC_D_Buy, "20261214", 2);
  const PositionRecord row{PositionRow("SA701", THOST_FTDC_PD_Long, THOST_FTDC_PSD_Today, 2, 2), "", 20};
  // This form carries the confirmation itself, as its last member, instead of taking a Session.
  ConditionalInput conditional{"SA701", "3600", "1", "3590", 1, 0, Side::Sell, Offset::Close, false};
  const Decision decisions[] = {
      ClosePositionRow(row, kSoda, 2, prices, false, unconfirmed),
      CloseLot(lot, kSoda, 2, prices, false, unconfirmed),
      ReverseLot(lot, kSoda, prices, unconfirmed),
      StopOrder(StopKind::StopLoss, lot, kSoda, "3500", "1", unconfirmed, MakeQuote(3540, 3539, 3541, 1), StopSlip{}),
      ConditionalOrders(conditional, kSoda, Holding{}, Quote{}),
  };
  for (const Decision& d : decisions) {
    EXPECT_TRUE(d.tickets.empty());
    ASSERT_TRUE(d.refusal);
    EXPECT_EQ(d.refusal->text, kNotConfirmed);
  }
}

TEST(LotActions, StopsRefuseWhatIsNotAPriceOrAWholeVolume) {
  const DetailRecord lot = Lot(kSoda, THOST_FTDC_D_Buy, "20261214", 2);
  // With the default slip the order price would be the day's limit whatever was typed, yet the
  // typed price is still the trigger and has to be a price above zero. The session is confirmed
  // and the book complete, so each pair fails on its text alone.
  for (const auto& [price, volume] : std::vector<std::pair<std::string, std::string>>{
           {"0", "1"}, {"3500", "0.5"}, {"3500", "0"}, {"-1", "1"}, {"", "1"}}) {
    const Decision d =
        StopOrder(StopKind::StopLoss, lot, kSoda, price, volume, kDay, MakeQuote(3540, 3539, 3541, 1), StopSlip{});
    EXPECT_TRUE(d.tickets.empty()) << price << " " << volume;
    EXPECT_TRUE(d.refusal) << price << " " << volume;
  }
  // 反手 wants both sides of the book.
  EXPECT_TRUE(ReverseLot(lot, kSoda, OppositePrices{3539, std::nullopt}, kDay).tickets.empty());
}

// ---- conditional and parked orders ----

TEST(ConditionalOrders, ForTheFormsInstrumentWithItsOwnSidesAndTodaysLotsApart) {
  // Pricing is left at its default, which uses the typed price; the condition is an index into
  // kTriggerConditions, not a CTP code.
  ConditionalInput in;
  in.instrument = "rb2701";
  in.priceText = "3600.4";
  in.volumeText = "3";
  in.triggerText = "3590";
  in.condition = 1;
  in.side = Side::Sell;
  in.offset = Offset::Close;
  in.confirmed = true;
  // A sell's typed price off the tick goes up to the tick: never less than typed.
  const Decision d = ConditionalOrders(in, kRebar, Holding{2, 5}, Quote{});
  // Three lots against 2 of today's and 5 older ones: 2 go with close-today, then 1 with close.
  EXPECT_EQ(Outs(d), (std::vector<Out>{{"rb2701", Side::Sell, Offset::CloseToday, 3601, 2},
                                       {"rb2701", Side::Sell, Offset::Close, 3601, 1}}));
  // Both parts of the split need the trigger. A part without it would go out as an ordinary order
  // at once.
  for (const Ticket& t : d.tickets) {
    EXPECT_EQ(t.kind, Ticket::Kind::Conditional);
    EXPECT_EQ(t.condition, kTriggerConditions[1].code);
    EXPECT_EQ(t.stopPrice, 3590);
  }
  // Turned into an opening buy, the same 3600.4 goes down to 3600 and nothing is split. The tables
  // below start from this state of the form.
  in.offset = Offset::Open;
  in.side = Side::Buy;
  EXPECT_EQ(Outs(ConditionalOrders(in, kRebar, Holding{}, Quote{})),
            (std::vector<Out>{{"rb2701", Side::Buy, Offset::Open, 3600, 3}}));
  // The form's own pricing: the opposite price now and ticks through it, within the limits.
  const Quote q = MakeQuote(3540, 3539, 3541, 1);
  struct Priced {
    int pricing;
    Side side;
    Quote quote;
    double want;
  };
  // Pricing 1 is the opposite price, 2 and 3 are one and two ticks through it: a sell goes from
  // the bid of 3539 to 3537. A buy two ticks over 3999 would be 4001 and stops at the upper limit
  // of 4000.
  const Priced priced[] = {{1, Side::Buy, q, 3541},
                           {2, Side::Buy, q, 3542},
                           {3, Side::Sell, q, 3537},
                           {3, Side::Buy, MakeQuote(3999, 3998, 3999, 1), 4000}};
  // The form still holds the typed 3600.4, which these pricings must not use.
  for (const Priced& p : priced) {
    ConditionalInput c = in;
    c.pricing = p.pricing;
    c.side = p.side;
    const Decision out = ConditionalOrders(c, kRebar, Holding{}, p.quote);
    ASSERT_EQ(out.tickets.size(), 1u) << p.pricing;
    EXPECT_EQ(out.tickets[0].price, p.want) << kConditionalPrices[static_cast<std::size_t>(p.pricing)].text;
  }

  struct Refused {
    const char* what;
    ConditionalInput input;
    std::optional<InstrumentFacts> facts;
  };
  // Spoils one field in a copy, so the form stays valid for the rows after it and each refusal has
  // a single cause.
  auto with = [&](auto change) {
    ConditionalInput c = in;
    change(c);
    return c;
  };
  // All rows run against an empty Quote: harmless for the typed price, but with pricing 1 there is
  // no opposite price to take. The unknown instrument has a good form and no facts, hence no tick
  // or exchange to work with. A condition of -1 means none was chosen and must be caught before it
  // serves as an index.
  const Refused refused[] = {
      {"no price", with([](auto& c) { c.priceText = "0"; }), kRebar},
      {"a price below 0", with([](auto& c) { c.priceText = "-5"; }), kRebar},
      {"no opposite price", with([](auto& c) { c.pricing = 1; }), kRebar},
      {"unknown instrument", in, std::nullopt},
      {"half a lot", with([](auto& c) { c.volumeText = "0.5"; }), kRebar},
      {"no trigger price", with([](auto& c) { c.triggerText = "0"; }), kRebar},
      {"no condition", with([](auto& c) { c.condition = -1; }), kRebar},
  };
  for (const Refused& r : refused) {
    const Decision no = ConditionalOrders(r.input, r.facts, Holding{}, Quote{});
    EXPECT_TRUE(no.refusal) << r.what;
    EXPECT_TRUE(no.tickets.empty()) << r.what;
  }
}

TEST(ParkedOrders, NeedTheConfirmationAPriceAndAWholeVolume) {
  // 1300.6 is sold at 1301, the next tick up. Both lots held are today's, yet on CZCE the close
  // stays a plain Close.
  ParkedInput in{"SA701", "1300.6", "2", Side::Sell, Offset::Close, true};
  const Decision d = ParkedOrder(in, kSoda, Holding{2, 0});
  ASSERT_EQ(d.tickets.size(), 1u);
  EXPECT_EQ(d.tickets[0].kind, Ticket::Kind::Parked);
  EXPECT_EQ(Outs(d), (std::vector<Out>{{"SA701", Side::Sell, Offset::Close, 1301, 2}}));
  // A parked close of SHFE lots opened today takes them with close-today, as the front wants.
  ParkedInput rb{"rb2701", "3539", "3", Side::Sell, Offset::Close, true};
  EXPECT_EQ(Outs(ParkedOrder(rb, kRebar, Holding{2, 5})),
            (std::vector<Out>{{"rb2701", Side::Sell, Offset::CloseToday, 3539, 2},
                              {"rb2701", Side::Sell, Offset::Close, 3539, 1}}));
  // The loop names a member of the returned Decision, which keeps that whole temporary alive until
  // the loop ends.
  for (const Ticket& t : ParkedOrder(rb, kRebar, Holding{2, 5}).tickets) EXPECT_EQ(t.kind, Ticket::Kind::Parked);
  // The form is reused from here on; each fault is put right before the next is set, so no refusal
  // can come from the one before.
  in.confirmed = false;
  EXPECT_EQ(ParkedOrder(in, kSoda, Holding{}).refusal->text, "未进行结算确认，不能报单！");
  in.confirmed = true;
  for (const char* volume : {"1.5", "0"}) {
    in.volumeText = volume;
    EXPECT_EQ(ParkedOrder(in, kSoda, Holding{}).refusal->text, "请输入预埋单报单价格或报单数量！") << volume;
  }
  in.volumeText = "1";
  in.priceText = "-1300";
  EXPECT_EQ(ParkedOrder(in, kSoda, Holding{}).refusal->text, "请输入预埋单报单价格或报单数量！");
}

TEST(Cancels, ByExchangeNumberOrBeforeItBySessionReference) {
  OrderRecord row;
  Set(row.order.InstrumentID, "SA701");
  Set(row.order.ExchangeID, "CZCE");
  Set(row.order.OrderRef, "342150188888");
  row.order.SessionID = 7;
  // Without an exchange number the order is named by instrument, order reference and session; a
  // reference alone could belong to another session.
  EXPECT_EQ(CancelOf(row)->first, "SA701");
  EXPECT_EQ(CancelOf(row)->second, "342150188888");
  EXPECT_EQ(CancelOf(row)->sessionId, 7);
  // Once the exchange number is there it takes over: the pair becomes exchange and number, and the
  // session goes out as 0 although the row still holds 7.
  Set(row.order.OrderSysID, "1001");
  EXPECT_EQ(CancelOf(row)->first, "CZCE");
  EXPECT_EQ(CancelOf(row)->second, "1001");
  EXPECT_EQ(CancelOf(row)->sessionId, 0);
  // With neither a reference nor a number there is nothing to name the order by, so there is no
  // cancel at all.
  EXPECT_FALSE(CancelOf(OrderRecord{}));
}

// ---- sending ----

TEST(Sending, EveryTicketKindCarriesItsCtpAttributes) {
  // Declared before the wrapper, so that it is destroyed after the object that calls into it.
  test::FakeService fake;
  LibraryWrapper lib(fake.Object());
  Ticket close{Ticket::Kind::Limit, "rb2701", "", Side::Sell, Offset::CloseToday, 3539, 2, true};
  Ticket open{Ticket::Kind::Limit, "SA701", "", Side::Buy, Offset::Open, 3541, 1, false};
  Ticket stopToday{Ticket::Kind::StopLoss, "rb2701", "SHFE", Side::Sell, Offset::CloseToday, 3500, 1, false,
                   THOST_FTDC_CC_Touch,    3500};
  Ticket profit{Ticket::Kind::TakeProfit,  "SA701", "CZCE", Side::Buy, Offset::Close, 3400, 1, false,
                THOST_FTDC_CC_TouchProfit, 3400};
  Ticket parked{Ticket::Kind::Parked, "SA701", "", Side::Sell, Offset::Open, 1301, 2};
  for (const Ticket* t : {&close, &open, &stopToday, &profit, &parked}) Send(lib, *t, "r");
  Send(lib, CancelTicket{"CZCE", "1001", 0});
  // The parked order is recorded among the orders too, as the fifth; the cancel is not.
  const auto& o = fake.Library().orders;
  ASSERT_EQ(o.size(), 5u);
  struct Want {
    int direction, offset, goodForDay, condition;
    double stop;
  };
  // goodForDay is more than a yes or no: it is 1 for an order that may rest and
  // ORVEX_FILL_AND_KILL for an immediate one. Ordinary orders go out with the condition
  // Immediately and a stop price of 0.
  const Want want[] = {
      // 即报即撤 is fill-and-kill: what fills at once fills, the rest is cancelled.
      {THOST_FTDC_D_Sell, THOST_FTDC_OF_CloseToday, ORVEX_FILL_AND_KILL, THOST_FTDC_CC_Immediately, 0},
      {THOST_FTDC_D_Buy, THOST_FTDC_OF_Open, 1, THOST_FTDC_CC_Immediately, 0},
      {THOST_FTDC_D_Sell, THOST_FTDC_OF_CloseToday, 1, THOST_FTDC_CC_Touch, 3500},
      {THOST_FTDC_D_Buy, THOST_FTDC_OF_Close, 1, THOST_FTDC_CC_TouchProfit, 3400},
  };
  // Only the first four; the parked order in the fifth place is checked by itself below.
  for (std::size_t i = 0; i < 4; ++i) {
    EXPECT_EQ(o[i].direction, want[i].direction) << i;
    EXPECT_EQ(o[i].offset, want[i].offset) << i;
    EXPECT_EQ(o[i].goodForDay, want[i].goodForDay) << i;
    EXPECT_EQ(o[i].condition, want[i].condition) << i;
    EXPECT_EQ(o[i].stopPrice, want[i].stop) << i;
  }
  EXPECT_EQ(o[4].direction, THOST_FTDC_D_Sell);
  EXPECT_EQ(o[4].investUnit, kInvestUnit);
  // The recorded call tells the two routes apart: a parked order has to leave through its own
  // request, not as a live order.
  EXPECT_EQ(fake.Library().Count("ReqParkedOrderInsert SA701"), 1u);
  EXPECT_EQ(fake.Library().Count("ReqOrderAction CZCE,1001,0"), 1u);
}

TEST(Sending, CloseLimitsAskCloseTodayOnlyWhereLotsAreApart) {
  test::FakeService fake;
  LibraryWrapper lib(fake.Object());
  // CloseLimitQueries only prepares the requests; nothing reaches the library until call runs.
  for (Request& r : CloseLimitQueries(kSoda)) r.call(lib);
  for (Request& r : CloseLimitQueries(kRebar)) r.call(lib);
  // After the comma stand CTP's codes for direction and offset: 0 buys and 1 sells, then 1 is
  // close and 3 close-today. SA needs two questions, rebar four, and the sequence is compared as
  // well.
  EXPECT_EQ(fake.Library().Calls(),
            (std::vector<std::string>{"ReqQryMaxOrderVolume SA701,01", "ReqQryMaxOrderVolume SA701,11",
                                      "ReqQryMaxOrderVolume rb2701,01", "ReqQryMaxOrderVolume rb2701,11",
                                      "ReqQryMaxOrderVolume rb2701,03", "ReqQryMaxOrderVolume rb2701,13"}));
}

// What the status line says of the trader's own order returns and of trades; a front that
// cancels an order itself gives its reason.
TEST(Telling, OrderReturnsAndTradesInTheStatusLine) {
  struct Case {
    char status;
    int traded;
    const char* message;
    const char* text;
  };
  // One order of 2 lots seen in different states. A cancel has three forms: the plain 已撤单 is not
  // repeated, a partial fill adds its count, and any other message is appended as the front's
  // reason. For an unknown status the front's message is itself the text.
  const Case cases[] = {
      {THOST_FTDC_OST_NoTradeQueueing, 0, "未成交", "报单 SA701 买开仓 2手 @1301：已挂单，未成交"},
      {THOST_FTDC_OST_PartTradedQueueing, 1, "部分成交", "报单 SA701 买开仓 2手 @1301：部分成交 1/2"},
      {THOST_FTDC_OST_AllTraded, 2, "全部成交", "报单 SA701 买开仓 2手 @1301：全部成交"},
      {THOST_FTDC_OST_PartTradedNotQueueing, 1, "部分成交", "报单 SA701 买开仓 2手 @1301：部分成交 1/2，其余已撤"},
      {THOST_FTDC_OST_NoTradeNotQueueing, 0, "已撤单", "报单 SA701 买开仓 2手 @1301：未成交，已撤"},
      {THOST_FTDC_OST_Canceled, 0, "已撤单", "报单 SA701 买开仓 2手 @1301：已撤单"},
      {THOST_FTDC_OST_Canceled, 1, "已撤单", "报单 SA701 买开仓 2手 @1301：已撤单（成交 1/2）"},
      {THOST_FTDC_OST_Canceled, 0, "CTP:平仓量超过持仓量", "报单 SA701 买开仓 2手 @1301：已撤单：CTP:平仓量超过持仓量"},
      {THOST_FTDC_OST_Unknown, 0, "报单已提交", "报单 SA701 买开仓 2手 @1301：报单已提交"},
  };
  for (const Case& c : cases) {
    CThostFtdcOrderField o{};
    Set(o.InstrumentID, "SA701");
    o.Direction = THOST_FTDC_D_Buy;
    // CTP holds one offset per leg in this array; a single instrument uses only the first.
    o.CombOffsetFlag[0] = THOST_FTDC_OF_Open;
    o.LimitPrice = 1301;
    o.VolumeTotalOriginal = 2;
    o.VolumeTraded = c.traded;
    // The condition decides the wording: Immediately adds no order kind, while Touch further down
    // brings in 止损单 and the trigger price.
    o.ContingentCondition = THOST_FTDC_CC_Immediately;
    o.OrderStatus = c.status;
    Set(o.StatusMsg, c.message);
    EXPECT_EQ(OrderReturnText(o), c.text) << c.status << " " << c.message;
  }
  // A stop waiting for its trigger names its trigger price.
  CThostFtdcOrderField stop{};
  Set(stop.InstrumentID, "rb2701");
  stop.Direction = THOST_FTDC_D_Sell;
  stop.CombOffsetFlag[0] = THOST_FTDC_OF_CloseToday;
  stop.LimitPrice = 3000;
  stop.StopPrice = 3500;
  stop.VolumeTotalOriginal = 1;
  stop.ContingentCondition = THOST_FTDC_CC_Touch;
  // StatusMsg stays empty here, so 等待触发 has to come from the status alone.
  stop.OrderStatus = THOST_FTDC_OST_NotTouched;
  EXPECT_EQ(OrderReturnText(stop), "报单 rb2701 止损单 卖平今 1手 @3000，触发价 3500：等待触发");

  CThostFtdcTradeField t{};
  Set(t.InstrumentID, "SA701");
  Set(t.TradeTime, "09:30:15");
  t.Direction = THOST_FTDC_D_Sell;
  t.OffsetFlag = THOST_FTDC_OF_Close;
  t.Volume = 3;
  // TradeText gets no tick, so the price is shown as it stands: 1299.5 keeps its decimal although
  // SA moves in whole steps in these tests.
  t.Price = 1299.5;
  EXPECT_EQ(TradeText(t), "成交：SA701 卖平 3手 @1299.5  09:30:15");
}

}  // namespace
}  // namespace orvex::client
