// The fields each request operation puts into its CTP structure, its refusals and its pause.
#include <gtest/gtest.h>
#include <time.h>

#include <cstring>
#include <functional>
#include <string>

#include "trader/tests/session_fixture.h"

namespace orvex::testing {
namespace {

// Each test starts connected but not logged in. Calls on object_ pass through the library's code
// and end in api_, where Last reads back the structure that was sent. Tests that need a login call
// LogIn themselves, which lets the others check what happens without one.
class Requests : public SessionFixture {
 protected:
  void SetUp() override {
    SessionFixture::SetUp();
    api_ = InitializeFake(true);
    // These two values are the source of the BrokerID, InvestorID, UserID and AccountID the tests
    // expect; no request takes them as arguments.
    object_->Connect(nullptr, nullptr, nullptr, "9999", "100001");
  }
  // Writes the login straight into the session instead of playing a login answer through the
  // handler. Front 3 and session 55 identify this session's orders, and maxOrderRef is the
  // reference used when an order brings none.
  void LogIn(int frontId = 3, int sessionId = 55, const char* maxOrderRef = "000000000007") {
    trader::LoginResults login;
    login.frontId = frontId;
    login.sessionId = sessionId;
    std::strcpy(login.maxOrderRef, maxOrderRef);
    std::strcpy(login.tradingDay, "20260309");
    trader::TheSession().SetLogin(login);
    // SetLogin receives only the results; the flag that the order operations depend on is set
    // separately.
    trader::TheSession().loggedIn = true;
  }
  template <class F>
  F Last(const std::string& name) {
    // Reads the newest request of that name. The check is an EXPECT because ASSERT cannot be used
    // in a function that returns a value; a missing request therefore yields a zeroed F, and the
    // caller's field checks fail too.
    const auto sent = api_->RequestsNamed(name);
    EXPECT_FALSE(sent.empty()) << name;
    return sent.empty() ? F{} : sent.back().As<F>();
  }

  FakeTraderApi* api_ = nullptr;
};

TEST_F(Requests, OrderInsertFillsTheInputOrder) {
  LogIn();
  struct Case {
    int goodForDay;
    double stopPrice;
    char time;
    char volume;
    double sentStop;
  } cases[] = {
      {1, 0.0, THOST_FTDC_TC_GFD, THOST_FTDC_VC_AV, 0.0},
      {0, 0.0, THOST_FTDC_TC_IOC, THOST_FTDC_VC_CV, 0.0},
      {ORVEX_FILL_AND_KILL, 0.0, THOST_FTDC_TC_IOC, THOST_FTDC_VC_AV, 0.0},
      {1, 3500.0, THOST_FTDC_TC_GFD, THOST_FTDC_VC_AV, 3500.0},
  };
  for (const auto& c : cases) {
    ASSERT_EQ(object_->ReqOrderInsert("SA609", "CZCE", "11", "unit", THOST_FTDC_D_Sell, 1234.0, 2,
                                      THOST_FTDC_OF_CloseToday, c.goodForDay, THOST_FTDC_OPT_LimitPrice,
                                      THOST_FTDC_CC_Immediately, c.stopPrice),
              0);
    const auto f = Last<CThostFtdcInputOrderField>("ReqOrderInsert");
    EXPECT_EQ(f.TimeCondition, c.time);
    EXPECT_EQ(f.VolumeCondition, c.volume);
    EXPECT_EQ(f.StopPrice, c.sentStop);
    EXPECT_STREQ(f.BrokerID, "9999");
    EXPECT_STREQ(f.InvestorID, "100001");
    EXPECT_STREQ(f.UserID, "100001");
    EXPECT_STREQ(f.InstrumentID, "SA609");
    EXPECT_STREQ(f.ExchangeID, "CZCE");
    EXPECT_STREQ(f.InvestUnitID, "unit");
    EXPECT_STREQ(f.OrderRef, "11");
    EXPECT_EQ(f.Direction, THOST_FTDC_D_Sell);
    EXPECT_EQ(f.CombOffsetFlag[0], THOST_FTDC_OF_CloseToday);
    EXPECT_EQ(f.CombHedgeFlag[0], THOST_FTDC_HF_Speculation);
    EXPECT_EQ(f.OrderPriceType, THOST_FTDC_OPT_LimitPrice);
    EXPECT_EQ(f.ForceCloseReason, THOST_FTDC_FCC_NotForceClose);
    EXPECT_EQ(f.LimitPrice, 1234.0);
    EXPECT_EQ(f.VolumeTotalOriginal, 2);
  }
  EXPECT_TRUE(trader::TheSession().IsOwnOrder(3, 55, "11", {}, {}, {})) << "own to the session that sent it";
  EXPECT_FALSE(trader::TheSession().IsOwnOrder(3, 56, "11", {}, {}, {})) << "another session's reference 11";
  const auto ids = api_->RequestsNamed("ReqOrderInsert");
  EXPECT_EQ(ids[0].requestId, 1);
  EXPECT_EQ(ids[2].requestId, 3);
}

// Each order without a reference takes the next after the last one used: sending the login's
// MaxOrderRef every time made the second order a duplicate.
TEST_F(Requests, OrdersWithoutReferenceTakeTheNextFreeOneAndAreNotOwn) {
  LogIn();  // MaxOrderRef 7
  auto sent = [this](const char* ref) {
    EXPECT_EQ(object_->ReqOrderInsert("rb2605", nullptr, ref, nullptr, '0', 1.0, 1, '0', 1, '2', '1', 0.0), 0);
    return std::string(Last<CThostFtdcInputOrderField>("ReqOrderInsert").OrderRef);
  };
  struct Case {
    const char* given;
    const char* sent;
  } cases[] = {
      {nullptr, "           8"},
      {"", "           9"},
      {"          20", "          20"},  // a host's numeric reference moves the next past it
      {nullptr, "          21"},
      {"A7", "A7"},                      // one that is no number moves nothing
      {"3", "3"},                        // nor one below the last
      {nullptr, "          22"},
  };
  for (const Case& c : cases) EXPECT_EQ(sent(c.given), c.sent) << (c.given ? c.given : "(null)");
  EXPECT_FALSE(trader::TheSession().IsOwnOrder(3, 55, "           8", {}, {}, {}));
  LogIn(3, 56, "40");
  EXPECT_EQ(sent(nullptr), "          41") << "a new login starts after its own MaxOrderRef";
}

// LogIn is deliberately not called. The four refused operations return -1, and the order insert is
// also shown never to reach the API. Removing a parked order goes through even so.
TEST_F(Requests, OrderOperationsBeforeLoginAreRefusedWithALogLine) {
  EXPECT_EQ(object_->ReqOrderInsert("rb2605", nullptr, "1", nullptr, '0', 1.0, 1, '0', 1, '2', '1', 0.0), -1);
  EXPECT_EQ(object_->ReqOrderAction("SHFE", "1", 0), -1);
  EXPECT_EQ(object_->ReqParkedOrderInsert("rb2605", nullptr, nullptr, 1.0, 1, '0', '0'), -1);
  EXPECT_EQ(object_->ReqParkedOrderAction("SHFE", "1", 1), -1);
  EXPECT_EQ(object_->ReqRemoveParkedOrder("P1"), 0) << "not checked against the login";
  EXPECT_TRUE(api_->RequestsNamed("ReqOrderInsert").empty());
  const std::string log = LogText();
  EXPECT_NE(log.find(U8(u8"|通用错误 | 错误类型：报单录入 | 错误详情：未登录，报单失败")), std::string::npos);
  EXPECT_NE(log.find(U8(u8"错误类型：预埋单录入 | 错误详情：未登录，预埋单录入失败！")), std::string::npos);
}

// An order can be named in two ways: by exchange and exchange order number, or by front, session
// and reference. The third argument chooses, with opposite meanings in the two operations: 0
// selects the exchange form in ReqOrderAction, but the session form in ReqParkedOrderAction.
TEST_F(Requests, OrderActionKeysByExchangeOrBySession) {
  LogIn(3, 55);
  ASSERT_EQ(object_->ReqOrderAction("SHFE", "  123456", 0), 0);
  auto byExchange = Last<CThostFtdcInputOrderActionField>("ReqOrderAction");
  EXPECT_STREQ(byExchange.ExchangeID, "SHFE");
  // The leading spaces are part of the order number and must not be trimmed.
  EXPECT_STREQ(byExchange.OrderSysID, "  123456");
  // Still zero although the login's front is 3: the exchange form leaves the session key unset.
  EXPECT_EQ(byExchange.FrontID, 0);
  EXPECT_EQ(byExchange.ActionFlag, THOST_FTDC_AF_Delete);

  ASSERT_EQ(object_->ReqOrderAction("rb2605", "42", 99), 0);
  auto bySession = Last<CThostFtdcInputOrderActionField>("ReqOrderAction");
  EXPECT_EQ(bySession.FrontID, 3) << "this library's front";
  EXPECT_EQ(bySession.SessionID, 99) << "the host's session";
  EXPECT_STREQ(bySession.InstrumentID, "rb2605");
  EXPECT_STREQ(bySession.OrderRef, "42");

  // 0x100 is 256, whose low byte is 0, so it acts like 0 and selects the session form. The host's
  // value is only a switch here and is not sent as the session, unlike in ReqOrderAction.
  ASSERT_EQ(object_->ReqParkedOrderAction("rb2605", "42", 0x100), 0) << "only the low byte selects";
  auto parked = Last<CThostFtdcParkedOrderActionField>("ReqParkedOrderAction");
  EXPECT_EQ(parked.FrontID, 3);
  EXPECT_EQ(parked.SessionID, 55) << "always this session's";
  // Refused although logged in: without the first text there is no instrument or exchange to name
  // the order by.
  EXPECT_EQ(object_->ReqOrderAction(nullptr, "42", 99), -1);
}

// Apart from the arguments, a parked order has fixed terms: a limit order for the day, any volume,
// active immediately. It takes no reference from the host, so it carries the login's.
TEST_F(Requests, ParkedOrderCarriesItsFixedTerms) {
  LogIn();
  ASSERT_EQ(object_->ReqParkedOrderInsert("au2606", "SHFE", "bu", 560.5, 4, '0', '1'), 0);
  const auto f = Last<CThostFtdcParkedOrderField>("ReqParkedOrderInsert");
  // Left empty here, while an ordinary order puts the investor number into this field.
  EXPECT_STREQ(f.UserID, "");
  EXPECT_STREQ(f.OrderRef, "000000000007");
  EXPECT_STREQ(f.BusinessUnit, "bu");
  EXPECT_EQ(f.OrderPriceType, THOST_FTDC_OPT_LimitPrice);
  EXPECT_EQ(f.TimeCondition, THOST_FTDC_TC_GFD);
  EXPECT_EQ(f.VolumeCondition, THOST_FTDC_VC_AV);
  EXPECT_EQ(f.ContingentCondition, THOST_FTDC_CC_Immediately);
  // Stays 1 although 4 lots are ordered.
  EXPECT_EQ(f.MinVolume, 1);
  EXPECT_EQ(f.CombHedgeFlag[0], THOST_FTDC_HF_Speculation);
  EXPECT_EQ(f.CombOffsetFlag[0], '1');
}

// Runs without a login, so these queries do not depend on one. Null and empty filters are both
// accepted.
TEST_F(Requests, ProductAndInstrumentQueriesCarryTheirFilters) {
  ASSERT_EQ(object_->ReqQryProduct("", '1', nullptr), 0);
  auto p = Last<CThostFtdcQryProductField>("ReqQryProduct");
  EXPECT_EQ(p.ProductClass, '1');
  ASSERT_EQ(object_->ReqQryInstrument(nullptr, "rb", nullptr), 0);
  EXPECT_STREQ(Last<CThostFtdcQryInstrumentField>("ReqQryInstrument").ProductID, "rb");
}

// The pause belongs to the operation and is not a minimum gap between requests: the commission
// rate query follows directly after a paced one and still goes out at once.
TEST_F(Requests, PacedQueriesWaitBeforeSending) {
  const double start = NowMs();
  ASSERT_EQ(object_->ReqQryTradingAccount(), 0);
  // The pause is 200 ms; 5 ms are allowed for clock differences. The 150 ms limit for unpaced
  // calls leaves room for a slow machine while staying clearly below a pause.
  EXPECT_GE(NowMs() - start, 195.0);
  const double unpaced = NowMs();
  ASSERT_EQ(object_->ReqQryInstrumentCommissionRate("rb2605"), 0);
  EXPECT_LT(NowMs() - unpaced, 150.0);
  const auto f = Last<CThostFtdcQryTradingAccountField>("ReqQryTradingAccount");
  EXPECT_STREQ(f.BrokerID, "9999");
  EXPECT_STREQ(f.InvestorID, "100001");
}

// The public header's slot list tells hosts which operations sleep before sending; these eleven
// queries do, and no other query does.
TEST_F(Requests, ExactlyTheQueriesTheSlotListMarksSleepBeforeSending) {
  // Each row pairs a slot with the method behind it and the expected pause. The pairing is made by
  // hand, and the loop tests just what is listed, so a new query needs a row of its own.
  struct Case {
    OrvexSlot slot;
    std::function<std::int32_t(TraderServiceObject&)> send;
    bool sleeps;
  } cases[] = {
      {ORVEX_SLOT_REQ_QRY_INVESTOR, [](auto& o) { return o.ReqQryInvestor(); }, false},
      {ORVEX_SLOT_REQ_QRY_TRADING_CODE, [](auto& o) { return o.ReqQryTradingCode(0, 0); }, false},
      {ORVEX_SLOT_REQ_QRY_TRADING_ACCOUNT, [](auto& o) { return o.ReqQryTradingAccount(); }, true},
      {ORVEX_SLOT_REQ_QRY_INVESTOR_POSITION, [](auto& o) { return o.ReqQryInvestorPosition("rb2605"); }, true},
      {ORVEX_SLOT_REQ_QRY_INVESTOR_POSITION_DETAIL, [](auto& o) { return o.ReqQryInvestorPositionDetail(""); },
       true},
      {ORVEX_SLOT_REQ_QRY_INVESTOR_POSITION_COMBINE_DETAIL,
       [](auto& o) { return o.ReqQryInvestorPositionCombineDetail(""); }, true},
      {ORVEX_SLOT_REQ_QRY_ORDER, [](auto& o) { return o.ReqQryOrder("", "", "", ""); }, true},
      {ORVEX_SLOT_REQ_QRY_TRADE, [](auto& o) { return o.ReqQryTrade("", "", "", ""); }, true},
      {ORVEX_SLOT_REQ_QRY_PARKED_ORDER, [](auto& o) { return o.ReqQryParkedOrder(""); }, true},
      {ORVEX_SLOT_REQ_QRY_PARKED_ORDER_ACTION, [](auto& o) { return o.ReqQryParkedOrderAction(""); }, true},
      {ORVEX_SLOT_REQ_QRY_SEC_AGENT_TRADING_ACCOUNT, [](auto& o) { return o.ReqQrySecAgentTradingAccount(); }, true},
      {ORVEX_SLOT_REQ_QRY_TRANSFER_BANK, [](auto& o) { return o.ReqQryTransferBank(); }, false},
      {ORVEX_SLOT_REQ_QRY_TRANSFER_SERIAL, [](auto& o) { return o.ReqQryTransferSerial(); }, false},
      {ORVEX_SLOT_REQ_QRY_ACCOUNTREGISTER, [](auto& o) { return o.ReqQryAccountregister(); }, false},
      {ORVEX_SLOT_REQ_QRY_CONTRACT_BANK, [](auto& o) { return o.ReqQryContractBank(); }, false},
      {ORVEX_SLOT_REQ_QRY_BROKER_TRADING_PARAMS, [](auto& o) { return o.ReqQryBrokerTradingParams(); }, true},
      {ORVEX_SLOT_REQ_QRY_BROKER_TRADING_ALGOS, [](auto& o) { return o.ReqQryBrokerTradingAlgos(""); }, true},
      {ORVEX_SLOT_REQ_FROM_BANK_TO_FUTURE_BY_FUTURE, [](auto& o) { return o.ReqFromBankToFutureByFuture(); }, false},
      {ORVEX_SLOT_REQ_FROM_FUTURE_TO_BANK_BY_FUTURE, [](auto& o) { return o.ReqFromFutureToBankByFuture(); }, false},
      {ORVEX_SLOT_REQ_QUERY_BANK_ACCOUNT_MONEY_BY_FUTURE,
       [](auto& o) { return o.ReqQueryBankAccountMoneyByFuture(); }, false},
      {ORVEX_SLOT_REQ_QRY_EXCHANGE, [](auto& o) { return o.ReqQryExchange(""); }, false},
      {ORVEX_SLOT_REQ_QRY_PRODUCT, [](auto& o) { return o.ReqQryProduct("", '1', ""); }, false},
      {ORVEX_SLOT_REQ_QRY_INSTRUMENT, [](auto& o) { return o.ReqQryInstrument("", "", ""); }, false},
      {ORVEX_SLOT_REQ_QRY_DEPTH_MARKET_DATA, [](auto& o) { return o.ReqQryDepthMarketData("rb2605"); }, false},
      {ORVEX_SLOT_REQ_QRY_INSTRUMENT_MARGIN_RATE, [](auto& o) { return o.ReqQryInstrumentMarginRate(""); }, false},
      {ORVEX_SLOT_REQ_QRY_INSTRUMENT_COMMISSION_RATE, [](auto& o) { return o.ReqQryInstrumentCommissionRate(""); },
       false},
      {ORVEX_SLOT_REQ_QRY_EXCHANGE_MARGIN_RATE, [](auto& o) { return o.ReqQryExchangeMarginRate(""); }, false},
      {ORVEX_SLOT_REQ_QRY_EXCHANGE_MARGIN_RATE_ADJUST, [](auto& o) { return o.ReqQryExchangeMarginRateAdjust(""); },
       false},
      {ORVEX_SLOT_REQ_QRY_INSTRUMENT_ORDER_COMM_RATE, [](auto& o) { return o.ReqQryInstrumentOrderCommRate(""); },
       false},
      {ORVEX_SLOT_REQ_QRY_MAX_ORDER_VOLUME, [](auto& o) { return o.ReqQryMaxOrderVolume("rb2605", "", '0', '0'); },
       false},
  };
  // Eleven rows sleep for 200 ms each, so the loop takes at least about 2.2 seconds.
  for (const auto& c : cases) {
    // All rows share the same checks; this adds the slot number to a failure message.
    SCOPED_TRACE(c.slot);
    // Two separate checks against the table: first what RunsOf declares for the slot, then the
    // time the call really takes. Changing the pause in one place without the other fails here.
    EXPECT_EQ(trader::RunsOf(c.slot) == trader::Runs::Sleeps200ms, c.sleeps) << "the header says otherwise";
    const double start = NowMs();
    // Fatal, because the timing of a query that was not sent would say nothing about its pause.
    ASSERT_EQ(c.send(*object_), 0);
    const double elapsed = NowMs() - start;
    if (c.sleeps) {
      EXPECT_GE(elapsed, 195.0);
    } else {
      EXPECT_LT(elapsed, 150.0);
    }
  }
}

// A null for either password is refused with -1 before anything is sent.
TEST_F(Requests, PasswordChangesNeedBothPasswordsAndNeverLogThem) {
  EXPECT_EQ(object_->ReqUserPasswordUpdate(nullptr, "new"), -1);
  EXPECT_EQ(object_->ReqTradingAccountPasswordUpdate("old", nullptr), -1);
  // Both passwords contain "Secret", so one search of the log below covers the old and the new.
  ASSERT_EQ(object_->ReqTradingAccountPasswordUpdate("oldSecret1", "newSecret2"), 0);
  const auto f = Last<CThostFtdcTradingAccountPasswordUpdateField>("ReqTradingAccountPasswordUpdate");
  // The account number is the investor number given to Connect.
  EXPECT_STREQ(f.AccountID, "100001");
  EXPECT_STREQ(f.OldPassword, "oldSecret1");
  const std::string log = LogText();
  // Finding the request's own line first proves that the log was written and read; otherwise an
  // empty log would pass the search for the passwords.
  EXPECT_NE(log.find(U8(u8"|密码修改 | 用户口令更新请求。")), std::string::npos);
  EXPECT_EQ(log.find("Secret"), std::string::npos);
}

}  // namespace
}  // namespace orvex::testing
