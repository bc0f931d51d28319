// The trading day around the orders: conditional and parked orders, returns shared by the
// sessions of an account and replayed at login, the end-of-day settlement and what survives a
// kill -9 of the front.
#include <gtest/gtest.h>
#include <sqlite3.h>

#include <functional>
#include <set>
#include <thread>
#include <chrono>

#include "simfront/base/gbk.h"
#include "simfront/tests/engine_fixture.h"

namespace orvex::test {
namespace {

// Adds nothing to EngineTest but the suite's name. Each test sets the depth with Quote before it
// sends an order, because the order trades or rests against that depth. It then waits for a return
// before it reads Snapshot, since returns arrive on their own time. After a stop or a kill the
// test starts the front again with FrontArgs() and judges the day through a new login.
class DayTest : public EngineTest {};

// Both orders are accepted at insert, since Send gives 0 for the 900 lots too; funds are looked at
// only when the condition fires. One price move to p + 5 then sets off both orders and shows the
// two outcomes side by side, a fill and a refusal.
TEST_F(DayTest, ConditionalOrdersWaitUntilTouchedAndThoseFailingValidationThenAreReported) {
  const Listed rb = First(*trader_, "rb");
  const double p = rb.pre_settlement;
  // The last price starts at p, five below the stop price of p + 5, so neither condition is met
  // when the orders come in.
  Quote(rb, p - 1, p, 10, p);
  // A buy stop above the market, and a touch that would need far more funds than there are.
  auto stop = Order(rb, "61", THOST_FTDC_D_Buy, THOST_FTDC_OF_Open, p + 6, 2);
  stop.ContingentCondition = THOST_FTDC_CC_Touch;
  stop.StopPrice = p + 5;
  auto big = Order(rb, "62", THOST_FTDC_D_Buy, THOST_FTDC_OF_Open, p + 6, 900);
  // This is another condition type than the first order's, with the same stop price, so both kinds
  // must fire on the same quote.
  big.ContingentCondition = THOST_FTDC_CC_LastPriceGreaterEqualStopPrice;
  big.StopPrice = p + 5;
  ASSERT_EQ(Send(*trader_, stop), 0);
  ASSERT_EQ(Send(*trader_, big), 0);
  ASSERT_TRUE(WaitStatus(*trader_, "61", THOST_FTDC_OST_NotTouched));
  ASSERT_TRUE(WaitStatus(*trader_, "62", THOST_FTDC_OST_NotTouched));
  // A waiting order already has its exchange number.
  EXPECT_STRNE(OrderReturns(trader_->spi().Snapshot(), "61").back().OrderSysID, "");
  // Had the 900 lots been checked or held at insert, this would be above zero or the order would
  // have been refused.
  EXPECT_NEAR(Account(*trader_).FrozenMargin, 0, 1e-9) << "nothing is frozen before the touch";

  Quote(rb, p + 3, p + 4, 10, p + 4);  // not yet
  // The ask is p + 5 and the limit p + 6, so the triggered buy can fill at once.
  Quote(rb, p + 4, p + 5, 10, p + 5);  // touched: the stop buys up to p + 6
  ASSERT_TRUE(WaitStatus(*trader_, "61", THOST_FTDC_OST_AllTraded));
  ASSERT_TRUE(WaitTrades(*trader_, "61", 1));
  // The fill is at the ask of p + 5, not at the order's limit of p + 6.
  EXPECT_DOUBLE_EQ(TradeReturns(trader_->spi().Snapshot(), "61")[0].Price, p + 5);

  // The wait has to come before the loop below: on a snapshot without this return the loop would
  // find nothing to check and pass.
  ASSERT_TRUE(trader_->spi().WaitCount("OnRtnErrorConditionalOrder", 1));
  ASSERT_TRUE(WaitStatus(*trader_, "62", THOST_FTDC_OST_Canceled));
  for (const auto& k : trader_->spi().Snapshot())
    if (k.name == "OnRtnErrorConditionalOrder") {
      const auto e = k.As<CThostFtdcErrorConditionalOrderField>();
      EXPECT_STREQ(e.OrderRef, "62");
      EXPECT_EQ(e.ErrorID, wire::kErrInsufficientMoney);
      EXPECT_STRNE(e.ErrorMsg, "");
    }
  EXPECT_EQ(TradeReturns(trader_->spi().Snapshot(), "62").size(), 0u);
  ExpectIdentities(Account(*trader_));
}

// Two orders are parked while the instrument is closed, and one is removed. After the opening only
// the other may turn into an order, and both records must still be listed with their final status.
// Removal is tried in four situations, each with its own result: waiting, already removed, unknown
// and already sent.
TEST_F(DayTest, ParkedOrdersWaitForTheMarketToOpenAndKeepTheirStatus) {
  const Listed rb = First(*trader_, "rb");
  const double p = rb.pre_settlement;
  // The depth is set before the close; the ask of p is what the parked buy at p trades against
  // once it is sent.
  Quote(rb, p - 1, p, 10);
  // The closing must come before the parking, as the records are expected to be still unsent when
  // they are answered.
  ASSERT_EQ(front_.Ctl({"instrument-status", "--instrument", rb.id, "--status", "closed"}).exit_code, 0);
  // Parks a one-price buy and returns the record as the front answered it, with its ParkedOrderID
  // and Status. Both calls send the same OrderRef, since the last login does not change between
  // them, so only the ParkedOrderID tells the two records apart.
  auto park = [&](int volume) {
    CThostFtdcParkedOrderField q{};
    SetText(q.BrokerID, "9999");
    SetText(q.InvestorID, "100001");
    SetText(q.InstrumentID, rb.id);
    SetText(q.OrderRef, trader_->last_login().MaxOrderRef);
    q.Direction = THOST_FTDC_D_Buy;
    q.CombOffsetFlag[0] = THOST_FTDC_OF_Open;
    q.CombHedgeFlag[0] = THOST_FTDC_HF_Speculation;
    q.OrderPriceType = THOST_FTDC_OPT_LimitPrice;
    q.LimitPrice = p;
    q.VolumeTotalOriginal = volume;
    q.TimeCondition = THOST_FTDC_TC_GFD;
    q.VolumeCondition = THOST_FTDC_VC_AV;
    q.ContingentCondition = THOST_FTDC_CC_Immediately;
    q.MinVolume = 1;
    q.ForceCloseReason = THOST_FTDC_FCC_NotForceClose;
    auto a = trader_->Call([&](auto* api, int id) { return api->ReqParkedOrderInsert(&q, id); }, "OnRspParkedOrderInsert");
    EXPECT_EQ(ErrorOf(a), 0);
    // Without an answer the caller gets a zeroed record, so the checks on its status and id fail
    // instead of reading through an empty result.
    return a ? a->front().As<CThostFtdcParkedOrderField>() : CThostFtdcParkedOrderField{};
  };
  const auto kept = park(2);
  const auto dropped = park(3);
  EXPECT_EQ(kept.Status, THOST_FTDC_PAOS_NotSend);
  EXPECT_STRNE(kept.ParkedOrderID, "");
  EXPECT_STRNE(kept.ParkedOrderID, dropped.ParkedOrderID);

  CThostFtdcRemoveParkedOrderField rm{};
  SetText(rm.BrokerID, "9999");
  SetText(rm.InvestorID, "100001");
  // Copied as the whole fixed-size field, so that the id goes back exactly as the front wrote it.
  std::memcpy(rm.ParkedOrderID, dropped.ParkedOrderID, sizeof(rm.ParkedOrderID));
  // The request is captured by reference: writing another id into rm aims the next call at another
  // record.
  auto remove = [&] {
    return ErrorOf(trader_->Call([&](auto* api, int id) { return api->ReqRemoveParkedOrder(&rm, id); },
                                 "OnRspRemoveParkedOrder"));
  };
  EXPECT_EQ(remove(), 0);
  // A removed record is remembered, so a second removal gets a different error from that for an id
  // that was never given out, as tried next.
  EXPECT_EQ(remove(), wire::kErrParkedOrderDeleted);
  SetText(rm.ParkedOrderID, "424242");
  EXPECT_EQ(remove(), wire::kErrParkedOrderNotFound);

  // Trading opens: the parked order becomes an order; the removed one stays removed.
  ASSERT_EQ(front_.Ctl({"instrument-status", "--instrument", rb.id, "--status", "continuous"}).exit_code, 0);
  // The order made from the parked one is found by the reference in the parked record.
  const std::string ref = kept.OrderRef;
  ASSERT_TRUE(WaitStatus(*trader_, ref, THOST_FTDC_OST_AllTraded));
  CThostFtdcQryParkedOrderField q{};
  auto list = trader_->Call([&](auto* api, int id) { return api->ReqQryParkedOrder(&q, id); }, "OnRspQryParkedOrder");
  ASSERT_TRUE(list);
  // Keyed by id because the order of the answer is not relied on. An id missing from the answer
  // reads as a zero char, which matches neither status below.
  std::map<std::string, char> status;
  for (const auto& k : *list) status[k.As<CThostFtdcParkedOrderField>().ParkedOrderID] = k.As<CThostFtdcParkedOrderField>().Status;
  EXPECT_EQ(status[kept.ParkedOrderID], THOST_FTDC_PAOS_Send);
  EXPECT_EQ(status[dropped.ParkedOrderID], THOST_FTDC_PAOS_Deleted);
  std::memcpy(rm.ParkedOrderID, kept.ParkedOrderID, sizeof(rm.ParkedOrderID));
  // Once sent, the record can no longer be removed; the order itself has to be cancelled in the
  // usual way.
  EXPECT_EQ(remove(), wire::kErrParkedOrderSent);
}

// A parked cancel names a resting order; it is sent when trading opens, and one naming an order
// that is gone by then is reported like any refused cancel.
TEST_F(DayTest, ParkedCancelsAreSentWhenTradingOpensAndBatchCancelTakesTheRest) {
  // Three buys rest: 81 is cancelled by a parked cancel that gives its exchange number, 82 by one
  // that gives front, session and reference, and 83 is left for the batch cancel. A third parked
  // cancel names no existing order and must fail only when it is sent.
  const Listed rb = First(*trader_, "rb");
  const double p = rb.pre_settlement;
  Quote(rb, p - 1, p, 10);
  // At 30 below the reference price, and under the bid of p - 1, the buys cannot trade and stay
  // queued until something cancels them.
  for (const char* ref : {"81", "82", "83"})
    ASSERT_EQ(Send(*trader_, Order(rb, ref, THOST_FTDC_D_Buy, THOST_FTDC_OF_Open, p - 30, 1)), 0);
  // Only the last of the three is waited for; reading 81 on the next line counts on its returns
  // having come before those of 83.
  ASSERT_TRUE(WaitStatus(*trader_, "83", THOST_FTDC_OST_NoTradeQueueing));
  const auto first = OrderReturns(trader_->spi().Snapshot(), "81").back();
  ASSERT_EQ(front_.Ctl({"instrument-status", "--instrument", rb.id, "--status", "closed"}).exit_code, 0);
  // Sets what the requests have in common and leaves it to fill to say which order is meant. Every
  // parking must be accepted here, the stale one included; the answered record is returned, or a
  // zeroed one if no answer came.
  auto parkCancel = [&](const std::function<void(CThostFtdcParkedOrderActionField&)>& fill) {
    CThostFtdcParkedOrderActionField q{};
    SetText(q.BrokerID, "9999");
    SetText(q.InvestorID, "100001");
    q.ActionFlag = THOST_FTDC_AF_Delete;
    fill(q);
    auto a = trader_->Call([&](auto* api, int id) { return api->ReqParkedOrderAction(&q, id); }, "OnRspParkedOrderAction");
    EXPECT_EQ(ErrorOf(a), 0);
    return a ? a->front().As<CThostFtdcParkedOrderActionField>() : CThostFtdcParkedOrderActionField{};
  };
  // The exchange and its number are enough to find the order; the front completes the record with
  // the order's instrument, which is checked below.
  const auto bySys = parkCancel([&](CThostFtdcParkedOrderActionField& q) {
    SetText(q.ExchangeID, "SHFE");
    std::memcpy(q.OrderSysID, first.OrderSysID, sizeof(q.OrderSysID));  // and no instrument, as hosts send it
  });
  // The second way to name an order: the front and session that placed it together with its
  // reference.
  const auto byRef = parkCancel([&](CThostFtdcParkedOrderActionField& q) {
    q.FrontID = trader_->last_login().FrontID;
    q.SessionID = trader_->last_login().SessionID;
    SetText(q.InstrumentID, rb.id);
    SetText(q.OrderRef, "82");
  });
  // A reference without an order is accepted when parked, unlike an unknown exchange number, which
  // is refused at once, as the last test of this suite shows.
  const auto stale = parkCancel([&](CThostFtdcParkedOrderActionField& q) {
    q.FrontID = trader_->last_login().FrontID;
    q.SessionID = trader_->last_login().SessionID;
    SetText(q.InstrumentID, rb.id);
    SetText(q.OrderRef, "89");  // no such order
  });
  EXPECT_EQ(bySys.Status, THOST_FTDC_PAOS_NotSend);
  EXPECT_STREQ(bySys.InstrumentID, rb.id.c_str()) << "the order's instrument";
  EXPECT_STRNE(bySys.ParkedOrderActionID, byRef.ParkedOrderActionID);
  EXPECT_EQ(OrderReturns(trader_->spi().Snapshot(), "81").back().OrderStatus, THOST_FTDC_OST_NoTradeQueueing)
      << "nothing is sent while the market is closed";

  // Reopening the instrument is what sends all three parked cancels; the test makes no other call
  // for it.
  ASSERT_EQ(front_.Ctl({"instrument-status", "--instrument", rb.id, "--status", "continuous"}).exit_code, 0);
  ASSERT_TRUE(WaitStatus(*trader_, "81", THOST_FTDC_OST_Canceled));
  ASSERT_TRUE(WaitStatus(*trader_, "82", THOST_FTDC_OST_Canceled));
  ASSERT_TRUE(trader_->spi().WaitCount("OnErrRtnOrderAction", 1)) << "the stale one is refused";
  CThostFtdcQryParkedOrderActionField q{};
  auto list = trader_->Call([&](auto* api, int id) { return api->ReqQryParkedOrderAction(&q, id); },
                            "OnRspQryParkedOrderAction");
  ASSERT_TRUE(list);
  ASSERT_EQ(list->size(), 3u);
  for (const auto& k : *list) {
    const auto a = k.As<CThostFtdcParkedOrderActionField>();
    // Send means that the request went out, not that it worked. The stale cancel has this status
    // too, and only its ErrorID tells that it was refused.
    EXPECT_EQ(a.Status, THOST_FTDC_PAOS_Send);
    const bool isStale = std::string(a.ParkedOrderActionID) == stale.ParkedOrderActionID;
    EXPECT_EQ(a.ErrorID, isStale ? wire::kErrOrderNotFound : 0) << a.ParkedOrderActionID;
  }

  // The third order is still there; a batch cancel of the session takes it.
  EXPECT_EQ(OrderReturns(trader_->spi().Snapshot(), "83").back().OrderStatus, THOST_FTDC_OST_NoTradeQueueing);
  // The batch request names no order, only a front and a session, so it reaches what that session
  // still has resting, here order 83.
  CThostFtdcInputBatchOrderActionField batch{};
  SetText(batch.BrokerID, "9999");
  SetText(batch.InvestorID, "100001");
  batch.FrontID = trader_->last_login().FrontID;
  batch.SessionID = trader_->last_login().SessionID;
  EXPECT_EQ(ErrorOf(trader_->Call([&](auto* api, int id) { return api->ReqBatchOrderAction(&batch, id); },
                                  "OnRspBatchOrderAction")),
            0);
  ASSERT_TRUE(WaitStatus(*trader_, "83", THOST_FTDC_OST_Canceled));
  // With 81, 82 and 83 all cancelled, the margin they held must have been released in full.
  EXPECT_NEAR(Account(*trader_).FrozenMargin, 0, 1e-6);
}

TEST_F(DayTest, EverySessionOfTheAccountGetsTheReturnsAndALaterRestartLoginReplaysThem) {
  // The second client logs in before the order and must hear of it live; the third logs in
  // afterwards and can have it only from the replay.
  auto second = LoggedIn();
  const Listed m = First(*trader_, "m");
  const double p = m.pre_settlement;
  // Three lots are offered at p and the order asks for five at that limit, so three trade and two
  // stay queued. That gives the order more than one kind of return to share and replay.
  Quote(m, p - 1, p, 3);
  ASSERT_EQ(Send(*trader_, Order(m, "71", THOST_FTDC_D_Buy, THOST_FTDC_OF_Open, p, 5)), 0);
  ASSERT_TRUE(WaitTrades(*trader_, "71", 1));
  ASSERT_TRUE(WaitTrades(*second, "71", 1)) << "orders of one session reach the others";
  ASSERT_TRUE(WaitStatus(*second, "71", THOST_FTDC_OST_PartTradedQueueing));
  // Counted after the trade and the queueing status have been seen; the replay to the third client
  // is measured against this number.
  const auto seen = OrderReturns(trader_->spi().Snapshot(), "71").size();

  // The other session's login saw the first session's order: its MaxOrderRef is fresh.
  auto third = LoggedIn();
  // The highest reference used so far is 71, so the login gives 72, right-aligned with spaces to
  // twelve characters.
  EXPECT_STREQ(third->last_login().MaxOrderRef, "          72");
  ASSERT_TRUE(WaitTrades(*third, "71", 1)) << "RESTART replays the day";
  // The replay must bring as many order returns as were seen live, so it goes through the order's
  // earlier states and not just the latest one.
  ASSERT_TRUE(third->spi().WaitFor(
      [&](const std::vector<Callback>& calls) { return OrderReturns(calls, "71").size() == seen; }));

  // Another investor sees none of it.
  AddAccount("100002", "second-pass-2");
  auto stranger = LoggedIn("100002", "second-pass-2");
  CThostFtdcQryOrderField qo{};
  auto none = stranger->Call([&](auto* api, int id) { return api->ReqQryOrder(&qo, id); }, "OnRspQryOrder");
  ASSERT_TRUE(none);
  // An empty result still arrives as one callback, only without a body, which is why front() may
  // be read here.
  EXPECT_FALSE(none->front().has_body());
  EXPECT_EQ(OrderReturns(stranger->spi().Snapshot(), "71").size(), 0u);
}

// Runs `sql` on the stopped front's database.
void OnStoppedDatabase(SimFront& front, const char* sql) {
  // This second connection writes straight to the file, so the front has to be stopped before and
  // started after it; the new process then reads the changed schema at its start.
  sqlite3* db = nullptr;
  const std::string path = front.data_dir() + "/simfront.db";
  ASSERT_EQ(sqlite3_open(path.c_str(), &db), SQLITE_OK);
  char* msg = nullptr;
  // SQLite fills msg only when the statement fails, and sqlite3_free accepts the null that is left
  // otherwise.
  EXPECT_EQ(sqlite3_exec(db, sql, nullptr, nullptr, &msg), SQLITE_OK) << (msg ? msg : "");
  sqlite3_free(msg);
  sqlite3_close(db);
}

// A store failure half-way through the settlement (the second account cannot be written) leaves
// the day unsettled: the first account's deposit is not carried into its balance, so that the
// settlement done once the store works again carries it exactly once.
TEST_F(DayTest, ASettlementThatFailsHalfWayChangesNothing) {
  AddAccount("100002", "second-pass-2");
  // The deposit is what would give away a half-done settlement: it would be in PreBalance and
  // still stand as Deposit, and the next settlement would carry it a second time.
  ASSERT_EQ(front_.Ctl({"deposit", "--investor", "100001", "--amount", "5000"}).exit_code, 0);
  const std::string day = trader_->last_login().TradingDay;
  // Read after the deposit, yet PreBalance does not include it; the amount moves there only when
  // the day is settled.
  const auto before = Account(*trader_);
  trader_.reset();
  front_.Stop();
  // The trigger lives in the database itself, so it outlasts the restart of the front. It aborts
  // just those updates that touch the opening balance of 100002, and its text must come out in the
  // error of the settle command.
  OnStoppedDatabase(front_,
                    "CREATE TRIGGER broken_disk BEFORE UPDATE OF pre_balance ON investors "
                    "WHEN NEW.investor = '100002' BEGIN SELECT RAISE(ABORT, 'disk trouble'); END");
  ASSERT_TRUE(front_.Start(FrontArgs()));
  CtlResult r = front_.Ctl({"settle"});
  EXPECT_NE(r.exit_code, 0);
  EXPECT_NE(r.err.find("disk trouble"), std::string::npos) << r.err;

  // The restart makes the checks that follow read what the store kept, not what the running front
  // had in memory.
  front_.Stop();
  OnStoppedDatabase(front_, "DROP TRIGGER broken_disk");
  ASSERT_TRUE(front_.Start(FrontArgs()));
  auto c = LoggedIn();
  EXPECT_EQ(std::string(c->last_login().TradingDay), day);
  const auto unsettled = Account(*c);
  // With an opening balance of B, the account must still show B and a deposit of 5000; a partly
  // kept settlement would show B + 5000 here.
  EXPECT_NEAR(unsettled.PreBalance, before.PreBalance, 1e-6);
  EXPECT_NEAR(unsettled.Deposit, 5000, 1e-6);

  r = front_.Ctl({"settle"});
  ASSERT_EQ(r.exit_code, 0) << r.err;
  // The old client is dropped first, and the new login brings the new trading day.
  c.reset();
  c = LoggedIn();
  // Trading days are texts of the form YYYYMMDD, so comparing them as strings compares the dates.
  EXPECT_GT(std::string(c->last_login().TradingDay), day);
  const auto settled = Account(*c);
  // Nothing was traded, so the deposit is the only difference: B becomes B + 5000 and the new
  // day's Deposit starts at zero.
  EXPECT_NEAR(settled.PreBalance, before.PreBalance + 5000, 1e-6);
  EXPECT_NEAR(settled.Deposit, 0, 1e-9);
}

// Opens on one day, settles, and trades the carried position on the next: SHFE closes today's
// and yesterday's lots apart, DCE closes the older lots first.
TEST_F(DayTest, SettlementWritesTheStatementCarriesPositionsAndOpensTheNextDay) {
  // The first day ends with three lots long in each product and one resting buy. The settlement
  // must carry the lots, drop the order and mark at the last price. The second day then checks the
  // login, the statement, a restart and the rules by which each exchange closes old and new lots.
  const Listed rb = First(*trader_, "rb");
  const Listed m = First(*trader_, "m");
  const double prb = rb.pre_settlement, pm = m.pre_settlement;
  Quote(rb, prb - 1, prb, 10);
  Quote(m, pm - 1, pm, 10);
  ASSERT_EQ(Send(*trader_, Order(rb, "1", THOST_FTDC_D_Buy, THOST_FTDC_OF_Open, prb, 3)), 0);
  ASSERT_EQ(Send(*trader_, Order(m, "2", THOST_FTDC_D_Buy, THOST_FTDC_OF_Open, pm, 3)), 0);
  ASSERT_EQ(Send(*trader_, Order(rb, "3", THOST_FTDC_D_Buy, THOST_FTDC_OF_Open, prb - 50, 1)), 0);  // never fills
  ASSERT_TRUE(WaitStatus(*trader_, "1", THOST_FTDC_OST_AllTraded));
  ASSERT_TRUE(WaitStatus(*trader_, "2", THOST_FTDC_OST_AllTraded));
  ASSERT_TRUE(WaitStatus(*trader_, "3", THOST_FTDC_OST_NoTradeQueueing));
  // Lifts the last price ten above the purchase price without trading, so the settled balance has
  // a profit of 3 x 10 x the contract's multiplier from rb.
  Quote(rb, prb + 9, prb + 10, 10, prb + 10);  // settles at prb + 10
  const std::string day = trader_->last_login().TradingDay;
  // Has to be read after the last quote, as the next day's PreBalance is compared with this
  // balance.
  const auto before = Account(*trader_);

  CtlResult r = front_.Ctl({"settle"});
  ASSERT_EQ(r.exit_code, 0) << r.err;
  // The settlement drops the connected sessions; the old client is released only after it has
  // noticed.
  ASSERT_TRUE(trader_->spi().WaitCount("OnFrontDisconnected", 1)) << "sessions log in again on the new day";
  trader_.reset();

  auto c = LoggedIn();
  const std::string next = c->last_login().TradingDay;
  EXPECT_GT(next, day);
  EXPECT_STREQ(c->api()->GetTradingDay(), next.c_str());
  // The statement of the settled day, in pieces.
  CThostFtdcQrySettlementInfoField qs{};
  auto pieces = c->Call([&](auto* api, int id) { return api->ReqQrySettlementInfo(&qs, id); }, "OnRspQrySettlementInfo");
  ASSERT_TRUE(pieces);
  std::string text;
  for (const auto& k : *pieces) {
    EXPECT_STREQ(k.As<CThostFtdcSettlementInfoField>().TradingDay, day.c_str());
    // The pieces are joined before the conversion, so a two-byte GBK character split between two
    // of them would still come out whole.
    text += k.As<CThostFtdcSettlementInfoField>().Content;
  }
  const std::string utf8 = sim::GbkToUtf8(text);
  for (const std::string& want : {std::string("成交记录"), std::string("持仓汇总"), std::string("平仓明细"), rb.id, m.id})
    EXPECT_NE(utf8.find(want), std::string::npos) << want;
  // The balance carried forward is the settled balance (marked at the settlement price).
  const auto after = Account(*c);
  // The profit of the day is now part of the opening balance, and the commission counter starts
  // again from zero.
  EXPECT_NEAR(after.PreBalance, before.Balance, 1e-6);
  EXPECT_NEAR(after.Commission, 0, 1e-9);
  ExpectIdentities(after);

  // Confirmation again for the new day; yesterday's order did not survive it.
  auto again = Order(rb, "1", THOST_FTDC_D_Sell, THOST_FTDC_OF_CloseYesterday, prb + 10, 1);
  EXPECT_EQ(ErrorOf(c->Call([&](auto* api, int id) { return api->ReqOrderInsert(&again, id); }, "OnRspOrderInsert")),
            wire::kErrSettlementNotConfirmed);
  Confirm(*c);
  CThostFtdcQryOrderField qo{};
  auto orders = c->Call([&](auto* api, int id) { return api->ReqQryOrder(&qo, id); }, "OnRspQryOrder");
  ASSERT_TRUE(orders);
  EXPECT_FALSE(orders->front().has_body()) << "orders belong to their trading day";

  auto pos = PositionsOf(*c, rb.id);
  // SHFE reports today's and older lots as separate records; with nothing bought yet today there
  // is only the older one.
  ASSERT_EQ(pos.size(), 1u);
  EXPECT_EQ(pos[0].PositionDate, THOST_FTDC_PSD_History);
  EXPECT_EQ(pos[0].YdPosition, 3);
  EXPECT_DOUBLE_EQ(pos[0].PreSettlementPrice, prb + 10);

  // A restart opens the day from the settlement prices as well.
  c.reset();
  front_.Stop();
  ASSERT_TRUE(front_.Start(FrontArgs()));
  c = LoggedIn();
  EXPECT_EQ(std::string(c->last_login().TradingDay), next);
  EXPECT_DOUBLE_EQ(MarketOf(*c, rb.id).PreSettlementPrice, prb + 10);
  pos = PositionsOf(*c, rb.id);
  ASSERT_EQ(pos.size(), 1u);
  EXPECT_EQ(pos[0].YdPosition, 3);
  ExpectIdentities(Account(*c));

  // SHFE: two more today, then each kind of close against its own lots.
  const Listed rb2 = First(*c, "rb");
  Quote(rb2, prb + 9, prb + 10, 10);
  ASSERT_EQ(Send(*c, Order(rb2, "11", THOST_FTDC_D_Buy, THOST_FTDC_OF_Open, prb + 10, 2)), 0);
  ASSERT_TRUE(WaitStatus(*c, "11", THOST_FTDC_OST_AllTraded));
  // Two lots are from today and three are older, five in all. The first two closes each ask for
  // one lot too many of their kind, three of two and four of three, and must fail although the
  // total would cover them. The last two then take exactly what is there, so the order of the rows
  // matters.
  struct Case {
    const char* ref;
    char offset;
    int volume;
    int error;
  } cases[] = {
      {"12", THOST_FTDC_OF_CloseToday, 3, wire::kErrOverCloseTodayPosition},
      {"13", THOST_FTDC_OF_CloseYesterday, 4, wire::kErrOverCloseYesterdayPosition},
      {"14", THOST_FTDC_OF_CloseToday, 2, 0},
      {"15", THOST_FTDC_OF_CloseYesterday, 3, 0},
  };
  // A refused order is judged by the error in its answer and an accepted one by its status, so the
  // two kinds take different paths through the loop.
  for (const auto& k : cases) {
    auto o = Order(rb2, k.ref, THOST_FTDC_D_Sell, k.offset, prb + 9, k.volume);
    if (k.error != 0) {
      EXPECT_EQ(ErrorOf(c->Call([&](auto* api, int id) { return api->ReqOrderInsert(&o, id); }, "OnRspOrderInsert")),
                k.error)
          << k.ref;
      continue;
    }
    ASSERT_EQ(Send(*c, o), 0);
    ASSERT_TRUE(WaitStatus(*c, k.ref, THOST_FTDC_OST_AllTraded)) << k.ref;
  }
  // The position may still be listed after it is closed, so the test asks for zero lots, not for
  // an empty answer.
  for (const auto& x : PositionsOf(*c, rb2.id)) EXPECT_EQ(x.Position, 0) << x.PositionDate;

  // DCE: the carried three and two new ones; a close of four takes the old three first.
  const Listed m2 = First(*c, "m");
  Quote(m2, m2.pre_settlement - 1, m2.pre_settlement, 10);
  ASSERT_EQ(Send(*c, Order(m2, "21", THOST_FTDC_D_Buy, THOST_FTDC_OF_Open, m2.pre_settlement, 2)), 0);
  ASSERT_TRUE(WaitStatus(*c, "21", THOST_FTDC_OST_AllTraded));
  // Four lots out of three old and two new leave one. Taking the old first leaves a new one and
  // TodayPosition 1; taking the new first would leave an old one and TodayPosition 0.
  ASSERT_EQ(Send(*c, Order(m2, "22", THOST_FTDC_D_Sell, THOST_FTDC_OF_Close, m2.pre_settlement - 1, 4)), 0);
  ASSERT_TRUE(WaitStatus(*c, "22", THOST_FTDC_OST_AllTraded));
  pos = PositionsOf(*c, m2.id);
  ASSERT_EQ(pos.size(), 1u) << "DCE reports one record";
  EXPECT_EQ(pos[0].Position, 1);
  EXPECT_EQ(pos[0].TodayPosition, 1) << "the older lots went first";
  ExpectIdentities(Account(*c));
}

// Orders in a burst; the front is killed in the middle and restarted on the same data.
// The day's market is snapshot as it changes: a killed front opens where the day was, not at
// the settlement prices.
TEST_F(DayTest, TheDaysMarketOpensWhereItWasAfterAKill) {
  const Listed rb = First(*trader_, "rb");
  const double p = rb.pre_settlement;
  // The prices differ from the pre-settlement price p, so a market reopened from the settlement
  // prices would be told apart from the stored one.
  Quote(rb, p + 2, p + 3, 10, p + 3);
  ASSERT_EQ(Send(*trader_, Order(rb, "1", THOST_FTDC_D_Buy, THOST_FTDC_OF_Open, p + 3, 2)), 0);
  ASSERT_TRUE(WaitStatus(*trader_, "1", THOST_FTDC_OST_AllTraded));
  // A second quote after the trade gives the day a last price that differs from the one our order
  // traded at, so high, last and ask must come from the latest snapshot.
  Quote(rb, p + 3, p + 4, 10, p + 4);
  const auto before = MarketOf(*trader_, rb.id);
  ASSERT_DOUBLE_EQ(before.LastPrice, p + 4);
  trader_.reset();
  // The market is written at intervals, and a killed process gets no chance to write it at the
  // end. The wait leaves room for several intervals of 200 ms, so the last quote is on disk before
  // the kill.
  std::this_thread::sleep_for(std::chrono::milliseconds(800));  // an idle front stores within 200 ms
  front_.Kill9();

  ASSERT_TRUE(front_.Start(FrontArgs()));
  auto c = LoggedIn();
  const auto after = MarketOf(*c, rb.id);
  EXPECT_DOUBLE_EQ(after.LastPrice, p + 4);
  EXPECT_DOUBLE_EQ(after.OpenPrice, before.OpenPrice);
  EXPECT_DOUBLE_EQ(after.HighestPrice, before.HighestPrice);
  EXPECT_EQ(after.Volume, before.Volume) << "the day's volume, our two lots included";
  EXPECT_DOUBLE_EQ(after.Turnover, before.Turnover);
  // The depth comes back too, not only the figures of the day.
  EXPECT_DOUBLE_EQ(after.AskPrice1, p + 4);
  EXPECT_EQ(after.AskVolume1, before.AskVolume1);
  EXPECT_STREQ(after.UpdateTime, before.UpdateTime);
}

TEST_F(DayTest, NothingAClientSawIsLostWhenTheFrontIsKilled) {
  const Listed m = First(*trader_, "m");
  const double p = m.pre_settlement;
  Quote(m, p - 1, p, 4);
  const int burst = 200;
  // The pattern repeats every three orders: 1 buys at p + 5 and trades, 2 sells at p - 5 and
  // closes that lot, 3 buys at p - 5 and rests. The loop is left at the hundredth order, when the
  // front is killed.
  for (int k = 1; k <= burst; ++k) {
    // Alternately a buy that trades, a sell that closes, and a buy that rests.
    const char dir = k % 3 == 2 ? THOST_FTDC_D_Sell : THOST_FTDC_D_Buy;
    const char offset = k % 3 == 2 ? THOST_FTDC_OF_Close : THOST_FTDC_OF_Open;
    const double price = k % 3 == 0 ? p - 5 : k % 3 == 1 ? p + 5 : p - 5;
    auto o = Order(m, std::to_string(k), dir, offset, price, 1);
    while (Send(*trader_, o) == -3) std::this_thread::yield();  // the front's request rate
    if (k == burst / 2) {
      // Some returns must have arrived before the kill, or there would be nothing to look for
      // afterwards.
      ASSERT_TRUE(trader_->spi().WaitCount("OnRtnOrder", 10));
      front_.Kill9();
      break;
    }
  }
  // Taken after the kill, this is everything the client will ever have heard from the dead
  // process.
  const auto seen = trader_->spi().Snapshot();
  std::set<std::string> seenOrders, seenTrades;
  for (const auto& k : seen) {
    // Returns without an exchange number are left out, because the orders are matched by that
    // number after the restart.
    if (k.name == "OnRtnOrder" && k.As<CThostFtdcOrderField>().OrderSysID[0] != '\0')
      seenOrders.insert(k.As<CThostFtdcOrderField>().OrderSysID);
    if (k.name == "OnRtnTrade") seenTrades.insert(k.As<CThostFtdcTradeField>().TradeID);
  }
  // With an empty set the comparison below would pass without checking anything.
  ASSERT_FALSE(seenOrders.empty());
  trader_.reset();

  ASSERT_TRUE(front_.Start(FrontArgs()));
  auto c = LoggedIn();
  CThostFtdcQryOrderField qo{};
  auto orders = c->Call([&](auto* api, int id) { return api->ReqQryOrder(&qo, id); }, "OnRspQryOrder");
  ASSERT_TRUE(orders);
  std::set<std::string> stored;
  for (const auto& k : *orders) stored.insert(k.As<CThostFtdcOrderField>().OrderSysID);
  // The check goes one way only: the store may know more than the client, as the kill can fall
  // between storing a return and delivering it, but never less.
  for (const auto& id : seenOrders) EXPECT_TRUE(stored.count(id)) << "order " << id;
  CThostFtdcQryTradeField qt{};
  auto trades = c->Call([&](auto* api, int id) { return api->ReqQryTrade(&qt, id); }, "OnRspQryTrade");
  ASSERT_TRUE(trades);
  std::set<std::string> storedTrades;
  int bought = 0, sold = 0;
  for (const auto& k : *trades) {
    // A query without results still gives one callback without a body, which must not be counted
    // as a trade.
    if (!k.has_body()) continue;
    const auto t = k.As<CThostFtdcTradeField>();
    storedTrades.insert(t.TradeID);
    (t.Direction == THOST_FTDC_D_Buy ? bought : sold) += t.Volume;
  }
  for (const auto& id : seenTrades) EXPECT_TRUE(storedTrades.count(id)) << "trade " << id;
  // Positions rebuilt from the stored trades, funds consistent with them.
  int held = 0;
  for (const auto& x : PositionsOf(*c, m.id)) held += x.Position;
  // Buys only open and sells only close in this burst, so the lots held are the difference; 34
  // bought and 33 sold would leave one.
  EXPECT_EQ(held, bought - sold);
  ExpectIdentities(Account(*c));
  // Orders keep their numbers: a new one gets the next exchange number.
  Confirm(*c);
  // The reference lies above all those of the burst, and the limit of p - 5 is meant to let the
  // order rest, so that its number can be read from a queued order.
  ASSERT_EQ(Send(*c, Order(m, "9000", THOST_FTDC_D_Buy, THOST_FTDC_OF_Open, p - 5, 1)), 0);
  ASSERT_TRUE(WaitStatus(*c, "9000", THOST_FTDC_OST_NoTradeQueueing));
  const std::string fresh = OrderReturns(c->spi().Snapshot(), "9000").back().OrderSysID;
  // If numbering began anew after the kill, the new order would get a number that a stored one
  // already has.
  EXPECT_EQ(stored.count(fresh), 0u);
}

// A parked cancel by exchange number reaches only the investor's own orders: another investor's
// number is refused like a number that does not exist, and nothing of that order comes back.
TEST_F(DayTest, AParkedCancelByExchangeNumberFindsOnlyTheInvestorsOwnOrders) {
  const Listed rb = First(*trader_, "rb");
  const double p = rb.pre_settlement;
  Quote(rb, p - 1, p, 10);
  ASSERT_EQ(Send(*trader_, Order(rb, "91", THOST_FTDC_D_Buy, THOST_FTDC_OF_Open, p - 30, 1)), 0);
  ASSERT_TRUE(WaitStatus(*trader_, "91", THOST_FTDC_OST_NoTradeQueueing));
  const auto victim = OrderReturns(trader_->spi().Snapshot(), "91").back();

  AddAccount("100002", "other-pass-2");
  auto other = LoggedIn("100002", "other-pass-2");
  // The refusals come first and the accepted cancel last; it uses the same number as the first two
  // rows, which shows that the number itself is good and that the investor decides. An unknown
  // number and another investor's number must give the same error.
  struct Case {
    const char* name;
    const char* investor_client;
    const char* exchange;
    const char* sys;
    int error;
  } cases[] = {
      {"another investor's order", "100002", "SHFE", victim.OrderSysID, wire::kErrOrderNotFound},
      {"another investor's order, no exchange", "100002", "", victim.OrderSysID, wire::kErrOrderNotFound},
      {"a number nobody has", "100001", "SHFE", "999999999", wire::kErrOrderNotFound},
      {"the investor's own order", "100001", "", victim.OrderSysID, 0},
  };
  for (const auto& k : cases) {
    // The investor of the row picks the session and also fills the request, so nobody asks in
    // another's name here.
    Client& c = std::string(k.investor_client) == "100001" ? *trader_ : *other;
    CThostFtdcParkedOrderActionField q{};
    SetText(q.BrokerID, "9999");
    SetText(q.InvestorID, k.investor_client);
    q.ActionFlag = THOST_FTDC_AF_Delete;
    SetText(q.ExchangeID, k.exchange);
    SetText(q.OrderSysID, k.sys);
    auto a = c.Call([&](auto* api, int id) { return api->ReqParkedOrderAction(&q, id); }, "OnRspParkedOrderAction");
    ASSERT_TRUE(a) << k.name;
    EXPECT_EQ(a->front().error_id, k.error) << k.name;
    // A refusal may echo the request. The instrument was not in it, so if one came back it would
    // have been taken from the other investor's order.
    if (k.error != 0 && a->front().has_body()) {
      EXPECT_STREQ(a->front().As<CThostFtdcParkedOrderActionField>().InstrumentID, "") << k.name;
    }
    if (k.error == 0) {
      EXPECT_STREQ(a->front().As<CThostFtdcParkedOrderActionField>().InstrumentID, rb.id.c_str()) << k.name;
    }
  }
  CThostFtdcQryParkedOrderActionField q{};
  auto list = other->Call([&](auto* api, int id) { return api->ReqQryParkedOrderAction(&q, id); },
                          "OnRspQryParkedOrderAction");
  ASSERT_TRUE(list);
  // The refused requests must leave no record behind; the one callback of an empty answer has no
  // body.
  for (const auto& k : *list) EXPECT_FALSE(k.has_body()) << "no parked cancel was kept for the other investor";
}

}  // namespace
}  // namespace orvex::test
