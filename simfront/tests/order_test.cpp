// Orders through the SDK stand-in against a front with a still market: fills, queues, IOC and
// FOK, cancellation, refusals, and the figures of positions and funds they leave behind.
#include <gtest/gtest.h>

#include <map>

#include "simfront/tests/engine_fixture.h"

namespace orvex::test {
namespace {

// The suite adds nothing of its own: trader_, front_ and helpers such as Quote, Send and
// WaitStatus come from the base. GoogleTest builds a new fixture object for each test, so members
// set in one test do not reach the next.
class OrderTest : public EngineTest {};

// One order of five lots is followed through both ways of trading: it first takes what is on the
// book, then rests and is filled by a later quote. The expected figures build on each other, so a
// changed price or volume in the first quote moves nearly every number below.
TEST_F(OrderTest, ABuyFillsAtTheAskLevelByLevelAndTheRestQueuesUntilTheMarketComesToIt) {
  const Listed rb = First(*trader_, "rb");
  ASSERT_FALSE(rb.id.empty());
  const double p = rb.pre_settlement;
  Quote(rb, p - 1, p, 2);  // asks p, p+1, p+2 ... two lots each
  ASSERT_EQ(Send(*trader_, Order(rb, "1", THOST_FTDC_D_Buy, THOST_FTDC_OF_Open, p + 1, 5)), 0);
  // Two lots at p and two at p+1 are within the limit, p+2 is not: four trade and one lot queues.
  // Both waits are needed before the snapshot, because the order return that shows four traded
  // arrives ahead of the trade it reports.
  ASSERT_TRUE(WaitStatus(*trader_, "1", THOST_FTDC_OST_PartTradedQueueing, 4));
  ASSERT_TRUE(WaitTrades(*trader_, "1", 2));

  auto calls = trader_->spi().Snapshot();
  auto orders = OrderReturns(calls, "1");
  // Accepted, queued, and one return for each of the two fills make four. It is an ASSERT because
  // the fixed indexes below would read past the end of a shorter list.
  ASSERT_GE(orders.size(), 4u);
  // Taken by the broker first (no exchange number yet), then queued at the exchange.
  EXPECT_EQ(orders[0].OrderStatus, THOST_FTDC_OST_Unknown);
  EXPECT_STREQ(orders[0].OrderSysID, "");
  EXPECT_EQ(orders[1].OrderStatus, THOST_FTDC_OST_NoTradeQueueing);
  EXPECT_STRNE(orders[1].OrderSysID, "");
  for (const auto& o : orders) {
    EXPECT_STREQ(o.OrderRef, "1");
    EXPECT_EQ(o.FrontID, trader_->last_login().FrontID);
    EXPECT_EQ(o.SessionID, trader_->last_login().SessionID);
    EXPECT_STREQ(o.TradingDay, trader_->last_login().TradingDay);
    EXPECT_STREQ(o.ExchangeID, "SHFE");
    EXPECT_STREQ(o.InstrumentID, rb.id.c_str());
  }
  auto trades = TradeReturns(calls, "1");
  ASSERT_EQ(trades.size(), 2u);
  EXPECT_DOUBLE_EQ(trades[0].Price, p);
  EXPECT_EQ(trades[0].Volume, 2);
  EXPECT_DOUBLE_EQ(trades[1].Price, p + 1);
  EXPECT_EQ(trades[1].Volume, 2);
  // One side is made a std::string so that the texts are compared; two bare char arrays would
  // compare by address and differ even with equal IDs.
  EXPECT_NE(std::string(trades[0].TradeID), trades[1].TradeID);
  // The exchange number given in the second order return is what ties a trade to its order.
  EXPECT_STREQ(trades[0].OrderSysID, orders[1].OrderSysID);
  EXPECT_EQ(trades[0].OffsetFlag, THOST_FTDC_OF_Open);
  EXPECT_EQ(trades[0].Direction, THOST_FTDC_D_Buy);
  // The order return of a fill comes before the fill.
  std::size_t lastOrder = 0, firstTrade = 0;
  // VolumeTraded is cumulative, 2 after the level at p and 4 after p+1, so the value 2 picks out
  // the return of the first fill. In firstTrade, 0 means none found yet; if no trade is ever found
  // it stays 0 and the comparison below fails.
  for (std::size_t k = 0; k < calls.size(); ++k) {
    if (calls[k].name == "OnRtnOrder" && calls[k].As<CThostFtdcOrderField>().VolumeTraded == 2) lastOrder = k;
    if (calls[k].name == "OnRtnTrade" && firstTrade == 0) firstTrade = k;
  }
  EXPECT_LT(lastOrder, firstTrade);

  // The ask comes down to the order's price: the last lot trades there.
  Quote(rb, p - 2, p + 1, 3);
  // The 5 is again the running total, four from before and the last lot now, although the new ask
  // level offers three.
  ASSERT_TRUE(WaitStatus(*trader_, "1", THOST_FTDC_OST_AllTraded, 5));
  ASSERT_TRUE(WaitTrades(*trader_, "1", 3));
  trades = TradeReturns(trader_->spi().Snapshot(), "1");
  ASSERT_EQ(trades.size(), 3u);
  EXPECT_DOUBLE_EQ(trades[2].Price, p + 1);
  EXPECT_EQ(trades[2].Volume, 1);
  EXPECT_DOUBLE_EQ(MarketOf(*trader_, rb.id).LastPrice, p + 1) << "trades print on the tape";

  auto pos = PositionsOf(*trader_, rb.id);
  ASSERT_EQ(pos.size(), 1u) << "today's long only";
  EXPECT_EQ(pos[0].PosiDirection, THOST_FTDC_PD_Long);
  EXPECT_EQ(pos[0].PositionDate, THOST_FTDC_PSD_Today);
  EXPECT_EQ(pos[0].Position, 5);
  EXPECT_EQ(pos[0].TodayPosition, 5);
  EXPECT_EQ(pos[0].OpenVolume, 5);
  // Two lots were bought at p and three at p+1, the third being the one that waited. With p 3000
  // and a multiple of 10 the cost is (6000 + 9003) x 10 = 150030.
  EXPECT_NEAR(pos[0].OpenCost, (2 * p + 3 * (p + 1)) * rb.multiple, 1e-6);
  ExpectIdentities(Account(*trader_));
}

TEST_F(OrderTest, ImmediateOrdersCancelWhatDoesNotTradeAndFillOrKillTradesAllOrNothing) {
  const Listed m = First(*trader_, "m");  // DCE
  ASSERT_FALSE(m.id.empty());
  const double p = m.pre_settlement;
  Quote(m, p - 1, p, 2);  // asks p, p+1, p+2 ...
  // The cases share one book and run in order, each finding what the one before left. The first
  // empties p, the second must leave p+1 and p+2 untouched, and the third takes exactly those.
  // Reordering or adding a case changes the later results, including the market order's. Here
  // `traded` counts lots and `trades` counts trade returns.
  struct Case {
    const char* ref;
    char volume_condition;
    double price;
    int volume;
    int traded;
    std::size_t trades;
  } cases[] = {
      {"11", THOST_FTDC_VC_AV, p, 5, 2, 1},      // FAK: the two lots at p, the rest cancelled
      {"12", THOST_FTDC_VC_CV, p + 2, 5, 0, 0},  // FOK: only four lots left up to p+2
      {"13", THOST_FTDC_VC_CV, p + 2, 4, 4, 2},  // FOK: exactly those four, on two levels
  };
  for (const auto& k : cases) {
    auto o = Order(m, k.ref, THOST_FTDC_D_Buy, THOST_FTDC_OF_Open, k.price, k.volume);
    // Both kinds are immediate or cancel; the volume condition alone separates them. AV accepts
    // any part, CV demands the whole volume or nothing.
    o.TimeCondition = THOST_FTDC_TC_IOC;
    o.VolumeCondition = k.volume_condition;
    ASSERT_EQ(Send(*trader_, o), 0);
    // A partly filled immediate order also ends as cancelled: case 11 trades two of its five lots
    // and its final status is still Canceled.
    const char final = k.traded == k.volume ? THOST_FTDC_OST_AllTraded : THOST_FTDC_OST_Canceled;
    ASSERT_TRUE(WaitStatus(*trader_, k.ref, final)) << k.ref;
    ASSERT_TRUE(WaitTrades(*trader_, k.ref, k.trades)) << k.ref;
    const auto last = OrderReturns(trader_->spi().Snapshot(), k.ref).back();
    EXPECT_EQ(last.VolumeTraded, k.traded) << k.ref;
    // The lots are added up from the trade returns as well, so that the order's own figure and the
    // trades must agree. For case 12 both are zero.
    int traded = 0;
    for (const auto& t : TradeReturns(trader_->spi().Snapshot(), k.ref)) traded += t.Volume;
    EXPECT_EQ(traded, k.traded) << k.ref;
  }
  // DCE takes market orders: they trade what is there, up to the limit, and the rest is cancelled.
  auto market = Order(m, "14", THOST_FTDC_D_Buy, THOST_FTDC_OF_Open, 0, 30);
  // The zero passed as price is no bound for this type. Thirty lots are more than the ten still
  // displayed, so a remainder is certain and the final status has to be Canceled.
  market.OrderPriceType = THOST_FTDC_OPT_AnyPrice;
  market.TimeCondition = THOST_FTDC_TC_IOC;
  ASSERT_EQ(Send(*trader_, market), 0);
  ASSERT_TRUE(WaitStatus(*trader_, "14", THOST_FTDC_OST_Canceled));
  const auto md = MarketOf(*trader_, m.id);
  const auto done = OrderReturns(trader_->spi().Snapshot(), "14").back();
  EXPECT_EQ(done.VolumeTraded, 10) << "the five displayed levels of two lots";
  EXPECT_DOUBLE_EQ(md.LastPrice, p + 7) << "levels p+3 to p+7 were left after the cases above";

  const auto a = Account(*trader_);
  EXPECT_NEAR(a.FrozenMargin, 0, 1e-6) << "nothing is left waiting";
  ExpectIdentities(a);
}

// Two resting buys are cancelled, one by each key, and the funds are compared before and after.
// The same exchange-key request is then used again to provoke the refusals.
TEST_F(OrderTest, CancelsByEitherKeyReleaseFrozenFundsAndARefusedCancelIsAnsweredTwice) {
  const Listed rb = First(*trader_, "rb");
  const double p = rb.pre_settlement;
  Quote(rb, p - 1, p, 5);
  // Both prices lie under the ask at p, so neither order can trade and their margin stays frozen
  // until the cancel.
  ASSERT_EQ(Send(*trader_, Order(rb, "21", THOST_FTDC_D_Buy, THOST_FTDC_OF_Open, p - 10, 2)), 0);
  ASSERT_EQ(Send(*trader_, Order(rb, "22", THOST_FTDC_D_Buy, THOST_FTDC_OF_Open, p - 11, 3)), 0);
  // The queued status has to be seen before going on: the earlier return has an empty OrderSysID,
  // and the cancel by exchange key below needs the real one.
  ASSERT_TRUE(WaitStatus(*trader_, "21", THOST_FTDC_OST_NoTradeQueueing));
  ASSERT_TRUE(WaitStatus(*trader_, "22", THOST_FTDC_OST_NoTradeQueueing));
  // The starting point for the release check. With p 3000 and a multiple of 10, the five lots
  // freeze 3000 x 10 x 5 x 0.09 = 13500 of margin.
  const auto before = Account(*trader_);
  // Margin on the previous settlement price: 5 lots x multiple x 9%.
  EXPECT_NEAR(before.FrozenMargin, p * rb.multiple * 5 * 0.09, 1e-6);
  EXPECT_GT(before.FrozenCommission, 0);
  ExpectIdentities(before);

  const auto queued = OrderReturns(trader_->spi().Snapshot(), "21").back();
  // The first key is the exchange with its order number. FrontID and SessionID stay zero here,
  // which the check of the echoed answer relies on further down.
  CThostFtdcInputOrderActionField bySys{};
  SetText(bySys.BrokerID, "9999");
  SetText(bySys.InvestorID, "100001");
  SetText(bySys.ExchangeID, "SHFE");
  // The number is copied as raw bytes, so any padding in it reaches the front unchanged.
  std::memcpy(bySys.OrderSysID, queued.OrderSysID, sizeof(bySys.OrderSysID));
  bySys.ActionFlag = THOST_FTDC_AF_Delete;
  // Sent directly rather than through Call: the success of a cancel is read from the order's
  // return turning to Canceled, not from an answer to wait for.
  ASSERT_EQ(trader_->api()->ReqOrderAction(&bySys, 0), 0);
  // The second key is the session that placed the order with its own reference; no exchange number
  // is given.
  CThostFtdcInputOrderActionField byRef{};
  SetText(byRef.BrokerID, "9999");
  SetText(byRef.InvestorID, "100001");
  byRef.FrontID = trader_->last_login().FrontID;
  byRef.SessionID = trader_->last_login().SessionID;
  SetText(byRef.InstrumentID, rb.id);
  SetText(byRef.OrderRef, "22");
  byRef.ActionFlag = THOST_FTDC_AF_Delete;
  ASSERT_EQ(trader_->api()->ReqOrderAction(&byRef, 0), 0);
  ASSERT_TRUE(WaitStatus(*trader_, "21", THOST_FTDC_OST_Canceled));
  ASSERT_TRUE(WaitStatus(*trader_, "22", THOST_FTDC_OST_Canceled));
  const auto cancelled = OrderReturns(trader_->spi().Snapshot(), "21").back();
  EXPECT_STRNE(cancelled.CancelTime, "");
  EXPECT_STREQ(cancelled.OrderSysID, queued.OrderSysID);
  const auto after = Account(*trader_);
  EXPECT_NEAR(after.FrozenMargin, 0, 1e-6);
  EXPECT_NEAR(after.FrozenCommission, 0, 1e-6);
  // The whole frozen amount comes back, margin and commission alike: an order cancelled without a
  // trade costs nothing.
  EXPECT_NEAR(after.Available, before.Available + before.FrozenMargin + before.FrozenCommission, 1e-6);

  // Each case holds its own copy of the request. The first is sent as it was, for an order that is
  // cancelled by now; only the second copy gets another order number.
  struct Case {
    const char* name;
    CThostFtdcInputOrderActionField action;
    int error;
  } cases[] = {{"already cancelled", bySys, wire::kErrUnsuitableOrderStatus}, {"unknown", bySys, wire::kErrOrderNotFound}};
  SetText(cases[1].action.OrderSysID, "999999");
  for (auto& k : cases) {
    auto a = trader_->Call([&](auto* api, int id) { return api->ReqOrderAction(&k.action, id); }, "OnRspOrderAction");
    ASSERT_TRUE(a) << k.name;
    EXPECT_EQ(a->front().error_id, k.error) << k.name;
    // The request went out with both session fields zero, so the values found in the echo were
    // filled in on the way.
    const auto echo = a->front().As<CThostFtdcInputOrderActionField>();
    EXPECT_EQ(echo.FrontID, trader_->last_login().FrontID) << k.name << ": the requesting session's, even by exchange key";
    EXPECT_EQ(echo.SessionID, trader_->last_login().SessionID) << k.name;
  }
  // Call waits for the direct answer only, so the two returns on the private flow need a wait of
  // their own.
  ASSERT_TRUE(trader_->spi().WaitCount("OnErrRtnOrderAction", 2));
  for (const auto& k : trader_->spi().Snapshot()) {
    if (k.name != "OnErrRtnOrderAction") continue;
    const auto a = k.As<CThostFtdcOrderActionField>();
    EXPECT_EQ(a.FrontID, trader_->last_login().FrontID);
    EXPECT_EQ(a.SessionID, trader_->last_login().SessionID);
    EXPECT_EQ(a.OrderActionStatus, THOST_FTDC_OAS_Rejected);
    EXPECT_TRUE(k.error_id == wire::kErrUnsuitableOrderStatus || k.error_id == wire::kErrOrderNotFound) << k.error_id;
  }
}

// Every refusal answers the request (OnRspOrderInsert) and travels the private flow
// (OnErrRtnOrderInsert) with the same error; nothing is booked.
TEST_F(OrderTest, EachValidationErrorRefusesTheOrderOnBothCallbacks) {
  // Each case breaks one thing in an otherwise good order and expects the error for just that. The
  // account is compared at the start and the end to show that nothing was booked.
  const Listed rb = First(*trader_, "rb");
  const double p = rb.pre_settlement;
  Quote(rb, p - 1, p, 5);
  // This order rests far below the ask for the whole test. It makes reference "30" a used one for
  // the duplicate case, and its frozen margin is already part of the starting figures.
  ASSERT_EQ(Send(*trader_, Order(rb, "30", THOST_FTDC_D_Buy, THOST_FTDC_OF_Open, p - 20, 1)), 0);
  ASSERT_TRUE(WaitStatus(*trader_, "30", THOST_FTDC_OST_NoTradeQueueing));
  const auto start = Account(*trader_);

  // Unchanged, this order would trade at once against the ask at p, so one wrongly accepted would
  // show in the commission compared at the end.
  auto order = [&](const char* ref) { return Order(rb, ref, THOST_FTDC_D_Buy, THOST_FTDC_OF_Open, p, 1); };
  struct Case {
    const char* name;
    CThostFtdcInputOrderField order;
    int error;
  } cases[] = {
      {"unknown instrument", order("31"), wire::kErrInstrumentNotFound},
      {"wrong exchange", order("32"), wire::kErrInstrumentNotFound},
      {"off the tick", order("33"), wire::kErrPriceNotOnTick},
      {"above the limit", order("34"), wire::kErrPriceOutsideLimits},
      {"no volume", order("35"), wire::kErrBadField},
      {"above the maximum volume", order("36"), wire::kErrVolumeOutOfRange},
      {"funds", order("37"), wire::kErrInsufficientMoney},
      {"close without position", order("38"), wire::kErrOverClosePosition},
      {"close today without position", order("39"), wire::kErrOverCloseTodayPosition},
      {"duplicate reference", order("30"), wire::kErrDuplicateOrderRef},
      {"market order on SHFE", order("40"), wire::kErrMarketOrderNotAllowed},
      {"good till cancelled", order("41"), wire::kErrUnsupportedFunction},
  };
  // The changes go by position in the table, so a case inserted in the middle shifts them all.
  // Case 9 has none: its reuse of reference "30" is the error.
  SetText(cases[0].order.InstrumentID, "zz9999");
  SetText(cases[1].order.ExchangeID, "DCE");
  cases[2].order.LimitPrice = p + rb.tick / 2;
  // A full tick above, not a fraction, so that the price limit and not the tick rule is what
  // refuses it.
  cases[3].order.LimitPrice = rb.upper + rb.tick;
  cases[4].order.VolumeTotalOriginal = 0;
  // One lot separates this from the next case: 1001 fails on the volume, while 1000 passes that
  // rule and gets as far as the funds.
  cases[5].order.VolumeTotalOriginal = 1001;
  cases[6].order.VolumeTotalOriginal = 1000;  // 1000 lots of margin are far above a million
  cases[7].order.CombOffsetFlag[0] = THOST_FTDC_OF_Close;
  cases[8].order.CombOffsetFlag[0] = THOST_FTDC_OF_CloseToday;
  cases[10].order.OrderPriceType = THOST_FTDC_OPT_AnyPrice;
  // Immediate or cancel, like the market order DCE accepts in the test above, which leaves the
  // order type as the reason for refusal.
  cases[10].order.TimeCondition = THOST_FTDC_TC_IOC;
  cases[11].order.TimeCondition = THOST_FTDC_TC_GTC;
  for (auto& k : cases) {
    auto a = trader_->Call([&](auto* api, int id) { return api->ReqOrderInsert(&k.order, id); }, "OnRspOrderInsert");
    ASSERT_TRUE(a) << k.name;
    EXPECT_EQ(a->front().error_id, k.error) << k.name;
    EXPECT_STREQ(a->front().As<CThostFtdcInputOrderField>().OrderRef, k.order.OrderRef) << k.name;
    EXPECT_FALSE(a->front().error_msg.empty()) << k.name;
    const std::string ref = k.order.OrderRef;
    // The wait looks through everything recorded so far, so a private return that came before the
    // answer counts too. Reference and error must both match.
    ASSERT_TRUE(trader_->spi().WaitFor([&](const std::vector<Callback>& calls) {
      for (const auto& c : calls)
        if (c.name == "OnErrRtnOrderInsert" && GetText(c.As<CThostFtdcInputOrderField>().OrderRef) == ref &&
            c.error_id == k.error)
          return true;
      return false;
    })) << k.name;
  }
  // A closed instrument takes no orders.
  ASSERT_EQ(front_.Ctl({"instrument-status", "--instrument", rb.id, "--status", "closed"}).exit_code, 0);
  // The instrument is closed only after the table has run; earlier, its cases would meet a closed
  // instrument instead of the errors they are about.
  auto closed = order("42");
  EXPECT_EQ(ErrorOf(trader_->Call([&](auto* api, int id) { return api->ReqOrderInsert(&closed, id); }, "OnRspOrderInsert")),
            wire::kErrInstrumentNotTrading);
  // Nor does an investor who has not confirmed the day's statement.
  AddAccount("100002", "second-pass-2");
  auto other = LoggedIn("100002", "second-pass-2");
  // The instrument is still closed at this point, yet the missing confirmation is the error
  // expected: it takes precedence over the trading status.
  auto unconfirmed = order("43");
  SetText(unconfirmed.InvestorID, "100002");
  SetText(unconfirmed.ExchangeID, "");  // the library may leave it empty
  EXPECT_EQ(ErrorOf(other->Call([&](auto* api, int id) { return api->ReqOrderInsert(&unconfirmed, id); },
                                "OnRspOrderInsert")),
            wire::kErrSettlementNotConfirmed);

  const auto end = Account(*trader_);
  EXPECT_DOUBLE_EQ(end.FrozenMargin, start.FrozenMargin) << "refusals book nothing";
  EXPECT_DOUBLE_EQ(end.Commission, start.Commission);
  // A refused order leaves no order return at all, only the error return.
  EXPECT_EQ(OrderReturns(trader_->spi().Snapshot(), "31").size(), 0u);
}

// The front remembers a confirmation with the session: a logout and a login of another investor
// on the same connection must not carry it over.
TEST_F(OrderTest, AConfirmationStaysWithItsInvestorAcrossLoginsOnOneConnection) {
  const Listed rb = First(*trader_, "rb");
  ASSERT_FALSE(rb.id.empty());
  AddAccount("100002", "second-pass-2");
  auto order = [&](const std::string& investor, const std::string& ref) {
    auto o = Order(rb, ref, THOST_FTDC_D_Buy, THOST_FTDC_OF_Open, rb.pre_settlement, 1);
    SetText(o.InvestorID, investor);
    SetText(o.UserID, investor);
    o.TimeCondition = THOST_FTDC_TC_IOC;  // nothing rests
    return o;
  };
  // A client of its own, because the test logs it out.
  auto c = LoggedIn();
  ASSERT_EQ(Send(*c, order("100001", "61")), 0);
  // Any return will do, whatever its status: a refused order would have none.
  ASSERT_TRUE(c->spi().WaitFor([](const std::vector<Callback>& calls) { return !OrderReturns(calls, "61").empty(); }))
      << "100001 confirmed the day: its order is taken";

  CThostFtdcUserLogoutField out{};
  SetText(out.BrokerID, "9999");
  SetText(out.UserID, "100001");
  // The logout's answer is awaited so that the next login starts from a finished session on the
  // same connection.
  ASSERT_TRUE(c->Call([&](auto* api, int id) { return api->ReqUserLogout(&out, id); }, "OnRspUserLogout"));
  ASSERT_EQ(c->Login("100002", "second-pass-2"), 0);
  auto refused = order("100002", "62");
  EXPECT_EQ(ErrorOf(c->Call([&](auto* api, int id) { return api->ReqOrderInsert(&refused, id); }, "OnRspOrderInsert")),
            wire::kErrSettlementNotConfirmed);
}

// Four lots are bought at p, the market rises ten, then one lot and later three are closed at p +
// 10. The examples below take p 800 and a multiple of 100.
TEST_F(OrderTest, PositionAndAccountFiguresAfterOpenPartialCloseAndClose) {
  const Listed i = First(*trader_, "i");  // DCE iron ore: fees by money, tick 0.5, multiple 100
  ASSERT_FALSE(i.id.empty());
  const double p = i.pre_settlement;
  const double ratio = 0.0001, margin = 0.13;  // the product's fee ratio and broker margin
  Quote(i, p - i.tick, p, 10);
  ASSERT_EQ(Send(*trader_, Order(i, "51", THOST_FTDC_D_Buy, THOST_FTDC_OF_Open, p, 4)), 0);
  ASSERT_TRUE(WaitTrades(*trader_, "51", 1));
  // The last argument puts the last price at p + 10 too, from which the open position's profit is
  // worked out.
  Quote(i, p + 10, p + 10.5, 10, p + 10);  // the market rises ten
  auto a = Account(*trader_);
  ExpectIdentities(a);
  // Margin stays on p and does not follow the rise: 800 x 100 x 4 x 0.13 = 41600. The profit is 10
  // x 100 x 4 = 4000 and the fee 0.0001 x 800 x 100 x 4 = 32.
  EXPECT_NEAR(a.CurrMargin, p * i.multiple * 4 * margin, 1e-6);
  EXPECT_NEAR(a.PositionProfit, 10 * i.multiple * 4, 1e-6);
  EXPECT_NEAR(a.Commission, ratio * p * i.multiple * 4, 1e-6);
  EXPECT_NEAR(a.CloseProfit, 0, 1e-9);

  // Close one at the bid (p + 10), then the rest.
  ASSERT_EQ(Send(*trader_, Order(i, "52", THOST_FTDC_D_Sell, THOST_FTDC_OF_Close, p + 10, 1)), 0);
  ASSERT_TRUE(WaitTrades(*trader_, "52", 1));
  auto pos = PositionsOf(*trader_, i.id);
  ASSERT_EQ(pos.size(), 1u);
  EXPECT_EQ(pos[0].Position, 3);
  // OpenVolume and CloseVolume count the day's lots, so a close leaves the 4 standing and only
  // Position falls.
  EXPECT_EQ(pos[0].OpenVolume, 4);
  EXPECT_EQ(pos[0].CloseVolume, 1);
  EXPECT_NEAR(pos[0].CloseProfit, 10 * i.multiple, 1e-6);
  EXPECT_NEAR(pos[0].PositionProfit, 10 * i.multiple * 3, 1e-6);
  EXPECT_NEAR(pos[0].UseMargin, p * i.multiple * 3 * margin, 1e-6);
  // Profit moves from open to closed with the lot: 1000 realised, 3000 still open. The fee now
  // covers four lots at 800 and one at 810, 0.0001 x 100 x 4010 = 40.1.
  a = Account(*trader_);
  ExpectIdentities(a);
  EXPECT_NEAR(a.CloseProfit, 10 * i.multiple, 1e-6);
  // DCE charges today's closes at the close-today rate (the same ratio here).
  EXPECT_NEAR(a.Commission, ratio * i.multiple * (4 * p + (p + 10)), 1e-6);

  ASSERT_EQ(Send(*trader_, Order(i, "53", THOST_FTDC_D_Sell, THOST_FTDC_OF_Close, p + 10, 3)), 0);
  ASSERT_TRUE(WaitTrades(*trader_, "53", 1));
  ASSERT_TRUE(WaitStatus(*trader_, "53", THOST_FTDC_OST_AllTraded));
  pos = PositionsOf(*trader_, i.id);
  ASSERT_EQ(pos.size(), 1u) << "the closed position still reports the day's figures";
  EXPECT_EQ(pos[0].Position, 0);
  EXPECT_EQ(pos[0].CloseVolume, 4);
  a = Account(*trader_);
  ExpectIdentities(a);
  EXPECT_NEAR(a.CurrMargin, 0, 1e-6);
  EXPECT_NEAR(a.PositionProfit, 0, 1e-6);
  EXPECT_NEAR(a.CloseProfit, 40 * i.multiple, 1e-6);
  // With every lot closed the balance is the opening million plus the realised 4000 less fees.
  // These are 0.0001 x 100 x (4 x 800 + 4 x 810) = 64.4, giving 1003935.6.
  EXPECT_NEAR(a.Balance, 1000000 + 40 * i.multiple - a.Commission, 1e-6);

  // Closing more than is left is refused; the most that may be opened follows the funds.
  CThostFtdcQryMaxOrderVolumeField q{};
  SetText(q.InstrumentID, i.id);
  q.Direction = THOST_FTDC_D_Sell;
  q.OffsetFlag = THOST_FTDC_OF_Close;
  q.HedgeFlag = THOST_FTDC_HF_Speculation;
  auto most = trader_->Call([&](auto* api, int id) { return api->ReqQryMaxOrderVolume(&q, id); }, "OnRspQryMaxOrderVolume");
  ASSERT_TRUE(most);
  // No long lots are left, so a closing sell has nothing to work on.
  EXPECT_EQ(most->front().As<CThostFtdcQryMaxOrderVolumeField>().MaxVolume, 0);
  q.Direction = THOST_FTDC_D_Buy;
  q.OffsetFlag = THOST_FTDC_OF_Open;
  most = trader_->Call([&](auto* api, int id) { return api->ReqQryMaxOrderVolume(&q, id); }, "OnRspQryMaxOrderVolume");
  ASSERT_TRUE(most);
  const int maxOpen = most->front().As<CThostFtdcQryMaxOrderVolumeField>().MaxVolume;
  const double perLot = p * i.multiple * margin;
  EXPECT_GT(maxOpen, 0);
  // The answer is bracketed, not computed: the margin of that many lots must fit the funds, and
  // one lot more, with a fee at the upper limit price, must not. At 10400 a lot, 1003935.6 covers
  // 96 lots (998400) but not 97 (1008800 before fees).
  EXPECT_LE(maxOpen * perLot, a.Available);
  EXPECT_GT((maxOpen + 1) * (perLot + ratio * i.upper * i.multiple), a.Available);
}

}  // namespace
}  // namespace orvex::test
