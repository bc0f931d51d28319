// The notification callback: which code goes where, on a fake library.
#include "demo/core/dispatcher.h"

#include <gtest/gtest.h>

#include <chrono>
#include <map>
#include <thread>

#include "demo/core/lists.h"
#include "demo/core/tests/core_testing.h"
#include "demo/core/tests/fake_service.h"

namespace orvex::client {
namespace {

using test::Pack;
using test::Set;

// Fixture that plays the library's part: a test raises notifications on `dispatcher_` and then
// looks at three places, the calls recorded in `view_`, the rows in `lists_` and the requests
// recorded by `fake_`. What is bound for the window passes through `queue_`, so it has to be
// drained before it is checked. Requests may go out after the callback has returned, so they are
// waited for with WaitCalls.
class DispatcherTest : public ::testing::Test {
 public:
  // `isLast` defaults to 1, so a lone notification counts as a complete answer. The braces follow
  // the order of Notification's fields, where `isLast` comes second, not the order of these
  // parameters.
  void Notify(int code, intptr_t info, void* data, int isLast = 1) {
    dispatcher_.OnNotification(Notification{code, isLast, info, data});
  }
  void NotifyText(int code, intptr_t info, const std::string& utf8) {
    // A local, non-const string: `data()` has to yield a writable pointer, and the bytes are gone
    // when this helper returns. Text that the dispatcher shows later must therefore have been
    // copied during the callback.
    std::string gbk = Utf8ToGbk(utf8);
    Notify(code, info, gbk.data());
  }
  // Sends a record in its packed byte form, with the key's address as `info`. Even the default key
  // gives a non-zero `info`, which matters because zero marks the data as an error text on these
  // codes.
  template <class S>
  void NotifyRecord(int code, const S& record, const char* key = "k", int isLast = 1) {
    auto bytes = Pack(record);
    Notify(code, reinterpret_cast<intptr_t>(key), bytes.data(), isLast);
  }
  // What reached the window side so far.
  std::vector<test::Seen> Drain() {
    queue_.Drain(std::chrono::seconds(5));
    // Nothing is cleared here, so entries add up over a test. A test that wants just the newest
    // ones clears `view_.seen` first or looks at `back()`.
    return view_.seen;
  }
  // Gives the names without their texts; use Drain() where the text matters too.
  std::vector<std::string> Seen() {
    Drain();
    return view_.What();
  }
  // Waits until the lane has sent `prefix` `n` times.
  bool WaitCalls(const std::string& prefix, std::size_t n = 1) {
    // Up to 300 looks 10 ms apart, so a missing call fails after about three seconds. The match is
    // by prefix: "ReqUserLogin" also accepts "ReqUserLogin secret-1".
    for (int i = 0; i < 300; ++i) {
      if (fake_.Library().Count(prefix) >= n) return true;
      std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    return false;
  }

  // The order of these members matters. Each is built from ones above it, and destruction runs
  // backwards, so the dispatcher and the lane are gone before `fake_`, whose destructor clears the
  // pointer that the fake slots dereference.
  test::FakeService fake_;
  LibraryWrapper lib_{fake_.Object()};
  RequestLane lane_{nullptr};
  SessionState state_;
  ProductNames names_{lib_};
  EventQueue queue_;
  test::RecordingView view_;
  ClientLists lists_;
  Dispatcher dispatcher_{lib_, lane_, state_, names_, queue_, view_, lists_, 50};

  // Rows of every list, by ID.
  std::map<int, int> Counts() {
    std::map<int, int> counts;
    // Lists without rows get an entry of 0 too, so comparing two of these maps also reveals a row
    // that landed in an unexpected list.
    for (const ListSpec& spec : kListSpecs) counts[spec.id] = lists_.Find(spec.id)->Count();
    return counts;
  }
};

TEST_F(DispatcherTest, FrontReadyLogsInWithTheKeptPasswordOnlyWhenReady) {
  state_.SetPassword("secret-1");
  NotifyText(NOTIFY_FRONT_READY, 0, "未就绪");
  // The absence of a call can't be waited for, so a login sent by mistake gets 50 ms to show up
  // before the count is taken.
  std::this_thread::sleep_for(std::chrono::milliseconds(50));
  EXPECT_EQ(fake_.Library().Count("ReqUserLogin"), 0u);
  NotifyText(NOTIFY_FRONT_READY, 1, "CTP接口准备就绪，等待认证!");
  ASSERT_TRUE(WaitCalls("ReqUserLogin secret-1"));
  // Both notes reach the window as a status, whether or not the front was ready.
  EXPECT_EQ(Seen(), (std::vector<std::string>{"status", "status"}));
}

TEST_F(DispatcherTest, LoginFailureAndSuccess) {
  NotifyText(NOTIFY_LOGIN, 0, "登录响应错误：3 原因：CTP:不合法的登录");
  ASSERT_EQ(Seen(), (std::vector<std::string>{"login refused"}));
  // The text went in as GBK and must come out as the same UTF-8.
  EXPECT_EQ(view_.seen[0].text, "登录响应错误：3 原因：CTP:不合法的登录");

  // Starts as true, so that the false expected below can come from nothing but the login.
  state_.settlementConfirmed = true;
  CThostFtdcRspUserLoginField login{};
  Set(login.TradingDay, "20260612");
  auto bytes = Pack(login);
  Notify(NOTIFY_LOGIN, reinterpret_cast<intptr_t>(&login), bytes.data());
  EXPECT_FALSE(state_.settlementConfirmed.load());  // every login needs the day's confirmation
  // `back()`, because the refusal from the first half of the test is still the first entry.
  EXPECT_EQ(Seen().back(), "logged in");
  EXPECT_EQ(view_.seen.back().text, "20260612");
  // The confirmation query follows after the pause, without blocking the callback.
  ASSERT_TRUE(WaitCalls("ReqQrySettlementInfoConfirm"));
}

TEST_F(DispatcherTest, RefusedAuthenticationReachesTheLoginWindow) {
  NotifyText(NOTIFY_AUTHENTICATE, 0, "认证响应错误：63");
  // The window gets the same call as for a refused login, so the trader sees an authentication
  // failure in the same place.
  EXPECT_EQ(Seen(), (std::vector<std::string>{"login refused"}));
  EXPECT_FALSE(state_.frontReady.load());
}

TEST_F(DispatcherTest, StatementPiecesAreJoinedAndConfirmedWithTheirId) {
  CThostFtdcSettlementInfoField piece{};
  piece.SettlementID = 7;
  // A character cut between two pieces must come out whole.
  const std::string gbk = Utf8ToGbk("客户结算单");
  // Five characters make ten GBK bytes. The first three are one whole character and the lead byte
  // of the next; the other seven go into the second piece. Converting each piece by itself would
  // spoil the second character.
  std::memcpy(piece.Content, gbk.data(), 3);
  // `isLast` is 0, so this piece must be held back: one single "settlement" is expected after
  // both.
  NotifyRecord(NOTIFY_SETTLEMENT_INFO, piece, "20260612", 0);
  std::memset(piece.Content, 0, sizeof piece.Content);
  std::memcpy(piece.Content, gbk.data() + 3, gbk.size() - 3);
  NotifyRecord(NOTIFY_SETTLEMENT_INFO, piece, "20260612", 1);
  const auto seen = Drain();
  ASSERT_EQ(seen.size(), 1u);
  EXPECT_EQ(seen[0].what, "settlement");
  EXPECT_EQ(seen[0].text, "客户结算单");
  // The 7 is the SettlementID carried by the pieces.
  ASSERT_TRUE(WaitCalls("ReqSettlementInfoConfirm 7"));
}

TEST_F(DispatcherTest, ConfirmationSetsAndFailureClearsTheFlag) {
  CThostFtdcSettlementInfoConfirmField confirm{};
  Set(confirm.InvestorID, "100001");
  auto bytes = Pack(confirm);
  Notify(NOTIFY_SETTLEMENT_CONFIRM, 1, bytes.data());
  EXPECT_TRUE(state_.settlementConfirmed.load());
  NotifyText(NOTIFY_SETTLEMENT_CONFIRM, 0, "结算确认错误：9006");
  EXPECT_FALSE(state_.settlementConfirmed.load());
  const auto seen = Drain();
  // One entry for two notifications: the success sets the flag without a message, and the failure
  // alone is told.
  ASSERT_EQ(seen.size(), 1u);
  EXPECT_EQ(seen[0].what, "message CTP错误通知");
  // The number line shows 0, while the 9006 stays inside the library's own text below it.
  EXPECT_EQ(seen[0].text, "错误编号：0\r\n结算确认错误：9006");
  // A confirmation shows only while the configuration list shows confirmations.
  EXPECT_EQ(lists_.output.Count(), 0);
  lists_.output.Show(OutputKind::Confirmation);
  // The answer to the confirmation query sets the flag as well, after the failure above had
  // cleared it.
  Notify(NOTIFY_QRY_SETTLEMENT_CONFIRM, 1, bytes.data());
  EXPECT_TRUE(state_.settlementConfirmed.load());
  Drain();
  EXPECT_EQ(lists_.output.Count(), 1);
}

// The front's error answer keeps its number; the window puts it in the message list.
TEST_F(DispatcherTest, ErrorPushShowsItsNumber) {
  // On this code a non-zero `info` is the error's number and the data is still text, unlike the
  // record codes, where non-zero comes with a record.
  NotifyText(NOTIFY_ERROR, 90, "CTP:查询未就绪，请稍后重试");
  const auto seen = Drain();
  ASSERT_EQ(seen.size(), 1u);
  EXPECT_EQ(seen[0].what, "error 90");
  EXPECT_EQ(seen[0].text, "CTP:查询未就绪，请稍后重试");
}

// The status tags are the library's (in GBK); the library's note of each answer says nothing
// to a trader and reaches no one.
TEST_F(DispatcherTest, StatusTagsAsTheLibraryRaisesThem) {
  EXPECT_EQ(std::string(ORVEX_STATUS_TAG_DISCONNECTED), Utf8ToGbk("CTP连接"));
  EXPECT_EQ(std::string(ORVEX_STATUS_TAG_DEBUG), Utf8ToGbk("调试："));
  EXPECT_EQ(std::string(ORVEX_STATUS_TAG_PRODUCTS), Utf8ToGbk("品种信息"));
  EXPECT_EQ(std::string(ORVEX_STATUS_TAG_INSTRUMENTS), Utf8ToGbk("合约信息"));
  struct Case {
    const char* tag;
    std::vector<std::string> seen;
  };
  const Case cases[] = {{ORVEX_STATUS_TAG_DEBUG, {}},
                        {ORVEX_STATUS_TAG_DISCONNECTED, {"disconnected", "status"}},
                        {ORVEX_STATUS_TAG_INSTRUMENTS, {"files updated", "status"}},
                        {"", {"status"}}};
  for (const Case& c : cases) {
    // Drain() keeps old entries, so each case starts from an empty record.
    view_.seen.clear();
    // The text is the same in each case, so the tag that `info` points to is all that can make the
    // outcomes differ.
    NotifyText(NOTIFY_STATUS, reinterpret_cast<intptr_t>(c.tag), "成交通知响应");
    EXPECT_EQ(Seen(), c.seen) << c.tag;
  }
}

// An error report on a record code is text, not a record: never decoded.
TEST_F(DispatcherTest, InfoZeroOnRecordCodesIsNeverDecoded) {
  for (int code : {NOTIFY_QRY_ORDER, NOTIFY_RTN_ORDER, NOTIFY_QRY_POSITION, NOTIFY_QRY_INSTRUMENT,
                   NOTIFY_QRY_DEPTH_MARKET_DATA, NOTIFY_QRY_TRADING_ACCOUNT}) {
    NotifyText(code, 0, "投资者该合约未报单!");
  }
  const auto seen = Drain();
  // One report for each of the six codes above, none lost and none doubled.
  ASSERT_EQ(seen.size(), 6u);
  for (const auto& s : seen) {
    // `rfind` with position 0 tests whether the string starts with the prefix; the code number
    // after it is left unchecked.
    EXPECT_EQ(s.what.rfind("reported ", 0), 0u) << s.what;
    EXPECT_EQ(s.text, "投资者该合约未报单!");
  }
  // The text sits in a std::string's buffer, and handing that to the library's release would free
  // memory the string still owns.
  EXPECT_TRUE(fake_.Library().released.empty());  // an error text is not a block
}

// The refused request after a refusal's report (info: its ErrorID) reaches the window side with
// what ties it to its request.
TEST_F(DispatcherTest, RefusedRequestsCarryTheirReferences) {
  CThostFtdcInputOrderField order{};
  Set(order.InstrumentID, "rb2701");
  Set(order.ExchangeID, "SHFE");
  Set(order.OrderRef, "3421501");
  order.Direction = THOST_FTDC_D_Sell;
  order.CombOffsetFlag[0] = THOST_FTDC_OF_CloseToday;
  order.LimitPrice = 3539;
  order.VolumeTotalOriginal = 2;
  order.ContingentCondition = THOST_FTDC_CC_Immediately;
  CThostFtdcInputOrderActionField action{};
  Set(action.ExchangeID, "SHFE");
  Set(action.OrderSysID, "1001");
  action.SessionID = 7;
  CThostFtdcOrderActionField actionReturn{};
  Set(actionReturn.InstrumentID, "rb2701");
  Set(actionReturn.OrderRef, "3421502");
  actionReturn.SessionID = 7;
  auto orderBytes = Pack(order);
  auto actionBytes = Pack(action);
  auto returnBytes = Pack(actionReturn);
  Notify(NOTIFY_REFUSED_ORDER, 50, orderBytes.data());
  Notify(NOTIFY_REFUSED_ACTION, 26, actionBytes.data());
  Notify(NOTIFY_REFUSED_ACTION_RETURN, 26, returnBytes.data());
  const auto seen = Drain();
  ASSERT_EQ(seen.size(), 3u);
  EXPECT_EQ(seen[0].what, "refused " + std::to_string(NOTIFY_REFUSED_ORDER));
  // The fields are error number, order reference, exchange, exchange's order number, session and
  // description. Here the order number is empty and the session 0, as the record leaves them
  // unset, and the description joins instrument, sell with close-today, 2 lots and the price 3539.
  EXPECT_EQ(seen[0].text, "50|3421501|SHFE||0|rb2701 卖平今 2手 @3539");
  // A cancel request is tied by exchange and order number: SHFE, 1001 and session 7, with no
  // reference and no description.
  EXPECT_EQ(seen[1].text, "26||SHFE|1001|7|");
  EXPECT_EQ(seen[2].what, "refused " + std::to_string(NOTIFY_REFUSED_ACTION_RETURN));
  // This record is tied by reference and session. Its instrument is set above but does not show
  // up, as the description stays empty for cancels.
  EXPECT_EQ(seen[2].text, "26|3421502|||7|");
}

TEST_F(DispatcherTest, RecordsGoToTheirLists) {
  // One notification code with everything it should cause. `send` is given the code by the loop,
  // so a case pairs it with its record type in one place.
  struct Case {
    int code;
    std::function<void(DispatcherTest&, int)> send;
    std::vector<int> lists;         // lists that gained a row
    std::vector<std::string> seen;  // what else reached the window side
  };
  CThostFtdcOrderField order{};
  // An order that is still queueing is expected in two lists at once, 201 and 103.
  order.OrderStatus = THOST_FTDC_OST_NoTradeQueueing;
  order.ContingentCondition = THOST_FTDC_CC_Immediately;
  CThostFtdcInvestorPositionField position{};
  position.Position = 1;
  position.PositionCost = 1;
  CThostFtdcInvestorPositionDetailField detail{};
  detail.Volume = 1;
  CThostFtdcTradeField trade{};
  Set(trade.InstrumentID, "SA609");
  // Another order and trade, answered to a query: listed, and no news for the session.
  CThostFtdcOrderField queriedOrder = order;
  // A different number makes this a new row. With the first order's number it would replace that
  // row, and the counts would not grow.
  Set(queriedOrder.OrderSysID, "2");
  CThostFtdcTradeField queriedTrade = trade;
  Set(queriedTrade.TradeID, "2");
  const std::vector<Case> cases = {
      {NOTIFY_RTN_ORDER, [&](DispatcherTest& t, int c) { t.NotifyRecord(c, order); }, {201, 103}, {"order"}},
      {NOTIFY_RTN_TRADE, [&](DispatcherTest& t, int c) { t.NotifyRecord(c, trade); }, {202}, {"trade"}},
      {NOTIFY_QRY_ORDER, [&](DispatcherTest& t, int c) { t.NotifyRecord(c, queriedOrder); }, {201, 103}, {}},
      {NOTIFY_QRY_TRADE, [&](DispatcherTest& t, int c) { t.NotifyRecord(c, queriedTrade); }, {202}, {}},
      {NOTIFY_QRY_POSITION, [&](DispatcherTest& t, int c) { t.NotifyRecord(c, position); }, {101}, {}},
      {NOTIFY_QRY_POSITION_DETAIL,
       [&](DispatcherTest& t, int c) { t.NotifyRecord(c, detail); },
       {102},
       {"details arrived"}},
      {NOTIFY_PARKED_ORDER_INSERT,
       [](DispatcherTest& t, int c) { t.NotifyRecord(c, CThostFtdcParkedOrderField{}); },
       {105},
       {}},
      {NOTIFY_QRY_EXCHANGE, [](DispatcherTest& t, int c) { t.NotifyRecord(c, CThostFtdcExchangeField{}); }, {106}, {}},
      {NOTIFY_QRY_PRODUCT, [](DispatcherTest& t, int c) { t.NotifyRecord(c, CThostFtdcProductField{}); }, {302}, {}},
      {NOTIFY_QRY_TRADING_ACCOUNT,
       [](DispatcherTest& t, int c) { t.NotifyRecord(c, CThostFtdcTradingAccountField{}); },
       {},
       {"account"}},
      {NOTIFY_QRY_INVESTOR,
       [](DispatcherTest& t, int c) { t.NotifyRecord(c, CThostFtdcInvestorField{}); },
       {},
       {"investor"}},
      // Broker parameters are not of the kind the configuration list shows: kept, not listed.
      {NOTIFY_QRY_BROKER_TRADING_PARAMS,
       [](DispatcherTest& t, int c) {
         CThostFtdcBrokerTradingParamsField p{};
         // Nothing visible comes of this record; its effect is checked after the loop, in
         // `state_.marginPriceType`.
         p.MarginPriceType = THOST_FTDC_MPT_AveragePrice;
         t.NotifyRecord(c, p);
       },
       {},
       {}},
      {NOTIFY_BULLETIN, [](DispatcherTest& t, int c) { t.NotifyRecord(c, CThostFtdcBulletinField{}); }, {}, {}},
      {NOTIFY_QRY_TRANSFER_BANK,
       [](DispatcherTest& t, int c) { t.NotifyRecord(c, CThostFtdcTransferBankField{}); },
       {},
       {}},
      {99999, [](DispatcherTest& t, int c) { t.NotifyRecord(c, CThostFtdcTradeField{}); }, {}, {}},
  };
  for (const Case& c : cases) {
    view_.seen.clear();
    // The lists keep their rows from case to case, so each case is judged by what it adds and not
    // by totals.
    auto before = Counts();
    c.send(*this, c.code);
    // Seen() drains the queue, so it has to come before the second Counts(), or rows still on
    // their way would be missed.
    EXPECT_EQ(Seen(), c.seen) << c.code;
    // The expected gain is added to the old counts and whole maps are compared, so a row in a list
    // the case does not name fails too. For a case with no lists, such as the unknown code 99999,
    // nothing may change.
    for (int id : c.lists) ++before[id];
    EXPECT_EQ(Counts(), before) << c.code;
  }
  EXPECT_EQ(state_.marginPriceType.load(), THOST_FTDC_MPT_AveragePrice);
}

TEST_F(DispatcherTest, LogoutAnswerEndsTheSession) {
  state_.settlementConfirmed = true;
  auto bytes = Pack(CThostFtdcUserLogoutField{});
  Notify(NOTIFY_LOGOUT, 1, bytes.data());
  NotifyText(NOTIFY_LOGOUT, 0, "登出失败");
  EXPECT_FALSE(state_.settlementConfirmed.load());
  // A failed logout is told as a message of its own, not as a second "logged out".
  EXPECT_EQ(Seen(), (std::vector<std::string>{"logged out", "message CTP登出错误"}));
}

TEST_F(DispatcherTest, InstrumentOfTheCurrentContractAlsoReachesTheQuoteBoard) {
  state_.SetCurrentInstrument("SA609");
  CThostFtdcInstrumentField instrument{};
  Set(instrument.InstrumentID, "SA609");
  instrument.ProductClass = THOST_FTDC_PC_Futures;
  NotifyRecord(NOTIFY_QRY_INSTRUMENT, instrument, "SA609");
  Set(instrument.InstrumentID, "SA610");
  NotifyRecord(NOTIFY_QRY_INSTRUMENT, instrument, "SA610");
  // Both instruments are listed, but SA609 alone is the current contract and goes on to the window
  // side.
  EXPECT_EQ(Seen(), (std::vector<std::string>{"instrument"}));
  EXPECT_EQ(lists_.instruments.Count(), 2);
}

// Every market data block is given back exactly once, whoever takes its values.
TEST_F(DispatcherTest, MarketDataBlocksAreReleasedOnce) {
  state_.SetCurrentInstrument("SA609");
  state_.SetClosingInstrument("FG609");
  std::vector<void*> blocks;
  // One key for each outcome: the current contract, the one being closed, and one that nobody
  // waits for.
  for (const char* key : {"SA609", "FG609", "MA609"}) {
    CThostFtdcDepthMarketDataField market{};
    Set(market.InstrumentID, key);
    market.LastPrice = 1500;
    // The block ends in the fake's ReleaseBlock, which calls `free`, so it must not be a local
    // buffer like those of NotifyRecord.
    void* block = test::MarketBlock(market);
    blocks.push_back(block);
    Notify(NOTIFY_QRY_DEPTH_MARKET_DATA, reinterpret_cast<intptr_t>(key), block);
  }
  // Checked before the queue is drained, so the release must already have happened inside the
  // callback. Equal vectors mean each block once and in order, MA609's included, although nobody
  // takes its values. The addresses are compared, not followed.
  EXPECT_EQ(fake_.Library().released, blocks);
  EXPECT_EQ(Seen(), (std::vector<std::string>{"market", "closing market"}));
}

TEST_F(DispatcherTest, CommissionAndVolumeOnlyForTheCurrentContract) {
  state_.SetCurrentInstrument("SA609");
  // The records in this test are all zeros, so the contract can be told from the key alone. For
  // each kind, SA609 passes and FG609 is dropped.
  NotifyRecord(NOTIFY_QRY_COMMISSION_RATE, CThostFtdcInstrumentCommissionRateField{}, "SA609");
  NotifyRecord(NOTIFY_QRY_COMMISSION_RATE, CThostFtdcInstrumentCommissionRateField{}, "FG609");
  NotifyRecord(NOTIFY_QRY_MAX_ORDER_VOLUME, CThostFtdcQryMaxOrderVolumeField{}, "SA609");
  NotifyRecord(NOTIFY_QRY_MAX_ORDER_VOLUME, CThostFtdcQryMaxOrderVolumeField{}, "FG609");
  NotifyRecord(NOTIFY_QRY_MARGIN_RATE, CThostFtdcInstrumentMarginRateField{}, "SA609");
  NotifyRecord(NOTIFY_QRY_MARGIN_RATE, CThostFtdcInstrumentMarginRateField{}, "FG609");
  EXPECT_EQ(Seen(), (std::vector<std::string>{"commission", "max volume", "margin rate"}));
}

TEST_F(DispatcherTest, DisconnectionNoteClearsFrontReady) {
  state_.frontReady = true;
  // The converted tag is a temporary that lives until the end of this statement, which covers the
  // whole callback.
  NotifyText(NOTIFY_STATUS, reinterpret_cast<intptr_t>(Utf8ToGbk("CTP连接").c_str()), "CTP连接已断开!");
  EXPECT_FALSE(state_.frontReady.load());
  EXPECT_EQ(Seen(), (std::vector<std::string>{"disconnected", "status"}));
}

// Product names come from the files read once, not once per return; a rewrite of the files is
// read again once.
TEST_F(DispatcherTest, ProductNamesAreReadOncePerFileVersion) {
  CThostFtdcProductField product{};
  Set(product.ProductID, "SA");
  Set(product.ProductName, "纯碱");
  CThostFtdcInstrumentField instrument{};
  Set(instrument.InstrumentID, "SA609");
  Set(instrument.ProductID, "SA");
  instrument.VolumeMultiple = 20;
  fake_.Library().products = {product};
  fake_.Library().instruments = {instrument};
  CThostFtdcOrderField order{};
  order.OrderStatus = THOST_FTDC_OST_AllTraded;
  // The unknown XX999 comes twice, since a name that was not found must not cause another reading
  // of the files either.
  for (const char* id : {"SA609", "XX999", "XX999", "SA609"}) {
    Set(order.InstrumentID, id);
    Set(order.OrderSysID, id);
    NotifyRecord(NOTIFY_RTN_ORDER, order);
  }
  Drain();
  EXPECT_EQ(fake_.Library().lookups, 2);  // the product file and the instrument file, once
  // The key is the exchange, left empty here, then "_" and the order number. The name is reached
  // in two steps: instrument SA609 gives product SA, and product SA gives its name.
  EXPECT_EQ(lists_.todayOrders.Find("_SA609")->product, "纯碱");
  EXPECT_EQ(lists_.todayOrders.Find("_XX999")->product, "");
  NotifyText(NOTIFY_STATUS, reinterpret_cast<intptr_t>(Utf8ToGbk("合约信息").c_str()), "合约信息已更新");
  NotifyRecord(NOTIFY_RTN_ORDER, order);
  NotifyRecord(NOTIFY_RTN_ORDER, order);
  // The update makes the first of the two returns read both files again, 2 + 2 = 4, and the second
  // adds nothing.
  EXPECT_EQ(fake_.Library().lookups, 4);
  EXPECT_EQ(names_.VolumeMultiple("SA609"), 20);
}

TEST_F(DispatcherTest, ChangedLoginPasswordBecomesTheKeptOne) {
  state_.SetPassword("old-pass-1");
  state_.SetPendingPassword("new-pass-2");
  // A refusal must leave the pending password in place: the success below takes it without its
  // being set again.
  NotifyText(NOTIFY_USER_PASSWORD_UPDATE, 0, "用户口令更新请求错误");
  EXPECT_EQ(state_.Password(), "old-pass-1");
  NotifyRecord(NOTIFY_USER_PASSWORD_UPDATE, CThostFtdcUserPasswordUpdateField{});
  EXPECT_EQ(state_.Password(), "new-pass-2");
  EXPECT_EQ(Seen(), (std::vector<std::string>{"reported " + std::to_string(NOTIFY_USER_PASSWORD_UPDATE),
                                              "password changed"}));
}

}  // namespace
}  // namespace orvex::client
