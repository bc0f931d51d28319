// The callback handler driven directly, as the CTP thread would: delivery in both modes, error
// reports, pacing, own orders and their record files, the settlement statement, the product and
// instrument batches, authentication and disconnection.
#include <gtest/gtest.h>

#include <time.h>

#include <cstring>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "trader/records/byte_record.h"
#include "trader/records/text_record.h"
#include "trader/spi/custom_trade_spi.h"
#include "trader/spi/gbk_text.h"
#include "trader/storage/record_file.h"
#include "trader/tests/session_fixture.h"
#include "trader/tests/ctp_fields.h"

namespace orvex::testing {
namespace {

// An ErrorID of 0 stands for success, so a test that wants a refusal must pass a nonzero id. The
// whole structure is zeroed first, so the message is followed by NUL bytes.
CThostFtdcRspInfoField Error(int id, const std::string& message) {
  auto e = Zero<CThostFtdcRspInfoField>();
  e.ErrorID = id;
  Set(e.ErrorMsg, message);
  return e;
}

// Front 1 and session 77 are the values Start logs in with, so an order built here belongs to the
// first session unless the test changes SessionID. The parameters are the fields the handler's
// decisions turn on: reference, trading day, status and exchange order number.
CThostFtdcOrderField Order(const std::string& ref, const std::string& day, char status, const std::string& sysId) {
  auto o = Zero<CThostFtdcOrderField>();
  Set(o.BrokerID, "9999");
  Set(o.InvestorID, "100001");
  Set(o.InstrumentID, "rb2605");
  Set(o.ExchangeID, "SHFE");
  Set(o.OrderRef, ref);
  Set(o.TradingDay, day);
  Set(o.OrderSysID, sysId);
  o.OrderStatus = status;
  o.Direction = THOST_FTDC_D_Buy;
  o.LimitPrice = 3512.5;
  o.VolumeTotalOriginal = 3;
  o.FrontID = 1;
  o.SessionID = 77;
  return o;
}

// A fill of the order with exchange order number `sysId`.
CThostFtdcTradeField Trade(const std::string& ref, const std::string& tradeId, const std::string& sysId = "") {
  auto t = Zero<CThostFtdcTradeField>();
  Set(t.BrokerID, "9999");
  Set(t.InvestorID, "100001");
  Set(t.InstrumentID, "rb2605");
  Set(t.ExchangeID, "SHFE");
  // A CTP trade carries no front or session number. The reference and this number are all that can
  // tie a fill to its order, so tests about ownership must pass the number used in the matching
  // Order. The tests of plain delivery leave it empty.
  Set(t.OrderSysID, sysId);
  Set(t.OrderRef, ref);
  t.Direction = THOST_FTDC_D_Buy;
  Set(t.TradeID, tradeId);
  Set(t.TradingDay, "20260309");
  t.Price = 3512.0;
  t.Volume = 1;
  return t;
}

// Reads the record count straight from the file, without the storage code. A result of -1 means
// that the file is absent or shorter than its 84-byte header, which keeps "never written" apart
// from a stored count of 0.
std::int32_t StoredCount(const std::string& path) {
  FILE* f = fopen(path.c_str(), "rb");
  if (f == nullptr) return -1;
  unsigned char header[84];
  const size_t n = fread(header, 1, sizeof header, f);
  fclose(f);
  if (n != sizeof header) return -1;
  std::int32_t count;
  // The count is the 4-byte integer at offset 60 of the header. It is copied out because the byte
  // buffer need not be aligned for an int32.
  std::memcpy(&count, header + 60, 4);
  return count;
}

// Each test plays the CTP thread by calling the callbacks on api_->spi itself, so a callback has
// returned before its results are checked. What the host would have received is collected in the
// single Notifications instance, and the files are read back from the data folder.
class Delivery : public SessionFixture {
 protected:
  // Initialize (text or byte mode) and log in as front 1, session 77, trading day 20260309.
  CThostFtdcTraderSpi* Start(bool textMode) {
    // Must run before Reconnect or Play, which both go through api_. It may run twice in one test
    // to change the mode.
    api_ = InitializeFake(textMode);
    auto login = Zero<CThostFtdcRspUserLoginField>();
    Set(login.TradingDay, "20260309");
    Set(login.BrokerID, "9999");
    Set(login.UserID, "100001");
    Set(login.MaxOrderRef, "100");
    login.FrontID = 1;
    login.SessionID = 77;
    api_->spi->OnRspUserLogin(&login, nullptr, 1, true);
    // The login raises notifications of its own. Dropping them here lets a test count from zero
    // and compare the complete list.
    Notifications::Instance().Clear();
    return api_->spi;
  }
  // The folder handed to Initialize as the data path; the record files and the statement lie
  // directly in it.
  std::string DataFile(const std::string& name) const { return dir_ + "/data/" + name; }

  // The front drops the line; the API reconnects, the library authenticates again and the host
  // logs in on 97101 into a new session of the same trading day.
  void Reconnect(int sessionId) {
    // The steps must keep this order, because ReqUserLogin is refused until the new connection has
    // been authenticated. Notifications are not cleared, so counts taken afterwards include those
    // from before the break.
    CThostFtdcTraderSpi* spi = api_->spi;
    spi->OnFrontDisconnected(0x1001);
    spi->OnFrontConnected();
    auto auth = Zero<CThostFtdcRspAuthenticateField>();
    spi->OnRspAuthenticate(&auth, nullptr, 2, true);
    // An ASSERT inside a helper leaves only the helper. The calling test goes on, with the failure
    // already recorded.
    ASSERT_EQ(object_->ReqUserLogin("pw"), 0);
    auto login = Zero<CThostFtdcRspUserLoginField>();
    // The same day as in Start, so replayed orders of 20260309 still belong to the current trading
    // day. Only the session number and the highest reference differ.
    Set(login.TradingDay, "20260309");
    Set(login.MaxOrderRef, "200");
    login.FrontID = 1;
    login.SessionID = sessionId;
    spi->OnRspUserLogin(&login, nullptr, 2, true);
  }

  // A private flow as the front keeps it: order and trade returns in the order they happened.
  struct Push {
    // Either part may be absent. When both are set, Play sends the order return first, as the
    // order's exchange number has to be known before its fill is matched.
    std::optional<CThostFtdcOrderField> order;
    std::optional<CThostFtdcTradeField> trade;
  };
  void Play(const std::vector<Push>& flow) {
    // Taken by value because the callbacks want pointers to non-const structures while the flow is
    // const. The same flow can then be played several times from unchanged data.
    for (auto p : flow) {
      if (p.order) api_->spi->OnRtnOrder(&*p.order);
      if (p.trade) api_->spi->OnRtnTrade(&*p.trade);
    }
  }
  // Counts the cached records of one kind, with empty filters selecting all of them. The block
  // that comes with the count is the caller's to release, so it is given back here and only the
  // number leaves.
  int Cached(bool trades) {
    void* records = nullptr;
    const int n = trades ? object_->GetCachedTrades("", "", "", &records) : object_->GetCachedOrders("", "", "", &records);
    object_->ReleaseBlock(records);
    return n;
  }

  // Null until Start or InitializeFake has run. Tests that need a state before login set it
  // themselves instead of calling Start.
  FakeTraderApi* api_ = nullptr;
};

// Neither record has a reference and no order was sent, so this shows delivery alone, without the
// recording of own orders. The key in the info argument depends on the kind: the instrument for an
// order, the investor for a trade.
TEST_F(Delivery, TextModeDeliversTheTextRecordUnderItsCodeWithItsKey) {
  CThostFtdcTraderSpi* spi = Start(true);
  const auto order = Order("", "20260309", THOST_FTDC_OST_NoTradeQueueing, "123");
  spi->OnRtnOrder(const_cast<CThostFtdcOrderField*>(&order));
  auto trade = Trade("", "T1");
  spi->OnRtnTrade(&trade);

  const auto orders = Notifications::Instance().WithCode(NOTIFY_RTN_ORDER);
  ASSERT_EQ(orders.size(), 1u);
  EXPECT_EQ(orders[0].isLast, 1);
  EXPECT_EQ(orders[0].infoText, "rb2605");
  // The expected text comes from the same formatter, so this checks that the record arrives whole
  // under its code, not the layout of the text.
  EXPECT_EQ(orders[0].data, records::FormatTextRecord(order));
  const auto trades = Notifications::Instance().WithCode(NOTIFY_RTN_TRADE);
  ASSERT_EQ(trades.size(), 1u);
  EXPECT_EQ(trades[0].infoText, "100001") << "trades are keyed by investor";
  EXPECT_EQ(trades[0].data, records::FormatTextRecord(trade));
}

TEST_F(Delivery, ByteModeDeliversThePackedRecord) {
  CThostFtdcTraderSpi* spi = Start(false);
  // A byte record contains NUL bytes and its pointer carries no length, so the size expected under
  // this code is stated before the callback runs.
  Notifications::Instance().ExpectBytes(NOTIFY_RTN_TRADE, 491);
  auto trade = Trade("", "T42");
  spi->OnRtnTrade(&trade);
  const auto trades = Notifications::Instance().WithCode(NOTIFY_RTN_TRADE);
  ASSERT_EQ(trades.size(), 1u);
  // Fields sit at fixed offsets, the trade number at 93 and the instrument at 329. Building a
  // string from the pointer stops at the NUL that ends the field.
  EXPECT_EQ(std::string(trades[0].data.c_str() + 93), "T42");
  EXPECT_EQ(std::string(trades[0].data.c_str() + 329), "rb2605");
}

// Start is not used here because it clears the login's own notification, which is the one under
// test.
TEST_F(Delivery, LoginRecordCarriesTheCtpStructureAsInfo) {
  api_ = InitializeFake(true);
  auto login = Zero<CThostFtdcRspUserLoginField>();
  Set(login.TradingDay, "20260309");
  login.FrontID = 3;
  login.SessionID = 9;
  api_->spi->OnRspUserLogin(&login, nullptr, 1, true);
  const auto n = Notifications::Instance().WithCode(NOTIFY_LOGIN);
  ASSERT_EQ(n.size(), 1u);
  // The info value is the address of the structure passed to the callback, not of a copy. CTP's
  // structures last only for the duration of the callback, so a host must read it before
  // returning.
  EXPECT_EQ(n[0].info, reinterpret_cast<intptr_t>(&login));
  // A position of 0 means the record begins with the trading day, directly followed by the
  // separator.
  EXPECT_EQ(n[0].data.find("20260309\t "), 0u) << "login fields are joined by TAB and a space";
  EXPECT_TRUE(trader::TheSession().loggedIn.load());
  EXPECT_EQ(trader::TheSession().Login().sessionId, 9);
}

// One refusal gives two notifications in a fixed order. The readable report comes first with info
// 0, then the refused record with the error number, here 22, as info. A host can therefore act on
// the number without parsing the text.
TEST_F(Delivery, AnErrorIsReportedWithItsLabelAndLoggedInFull) {
  CThostFtdcTraderSpi* spi = Start(true);
  auto order = Zero<CThostFtdcInputOrderField>();
  Set(order.InstrumentID, "rb2605");
  auto error = Error(22, "重复的报单");
  spi->OnRspOrderInsert(&order, &error, 1, true);

  const auto all = Notifications::Instance().All();
  ASSERT_EQ(all.size(), 2u) << "the error report and the refused order: no debug note, no record under 97802";
  EXPECT_EQ(all[0].code, NOTIFY_ORDER_INSERT);
  EXPECT_EQ(all[0].isLast, 1);
  EXPECT_EQ(all[0].info, 0);
  EXPECT_EQ(all[0].data, std::string("报单录入错误：22 原因：重复的报单"));
  EXPECT_EQ(all[1].code, NOTIFY_REFUSED_ORDER);
  EXPECT_EQ(all[1].info, 22);
  EXPECT_EQ(all[1].data, records::FormatTextRecord(order));
  EXPECT_NE(LogText().find(U8(u8"|CTP错误-报单录入 | 错误码：22，错误信息：重复的报单\r\n")), std::string::npos);
}

// Builds the block that byte mode should deliver for a record. The size is a compile-time constant
// of the structure type, so the buffer always fits what PackByteRecord writes for that type.
template <class S>
std::string Packed(const S& record) {
  std::string bytes(records::kByteRecordSize<S>, '\0');
  records::PackByteRecord(record, reinterpret_cast<std::uint8_t*>(bytes.data()));
  return bytes;
}

// A refusal's error report names no order; the refused record that follows it carries the
// reference (and, for actions, the session) that ties it to one.
TEST_F(Delivery, ARefusalIsFollowedByTheRefusedRecord) {
  CThostFtdcTraderSpi* spi = Start(false);
  // This order was never sent through ReqOrderInsert. Refused inserts are passed on all the same,
  // whereas refused cancels are filtered by the front and session they carry.
  auto input = Zero<CThostFtdcInputOrderField>();
  Set(input.InstrumentID, "rb2605");
  Set(input.OrderRef, "          12");
  auto cancel = Zero<CThostFtdcInputOrderActionField>();
  Set(cancel.OrderRef, "          12");
  auto action = Zero<CThostFtdcOrderActionField>();
  Set(action.OrderRef, "          12");
  auto error = Error(31, "资金不足");
  // Each case calls one callback and names the two codes expected from it. The lambdas hold the
  // structures by reference, so a session number written by the cancel cases is visible when the
  // expected bytes are packed later.
  struct Case {
    const char* name;
    std::function<void(int session)> refuse;
    int reportCode;
    int refusalCode;  // 0: nothing follows
    std::string refused;
  } cases[] = {
      {"insert answer", [&](int) { spi->OnRspOrderInsert(&input, &error, 1, true); }, NOTIFY_ORDER_INSERT,
       NOTIFY_REFUSED_ORDER, Packed(input)},
      {"insert return", [&](int) { spi->OnErrRtnOrderInsert(&input, &error); }, NOTIFY_ORDER_INSERT_ERROR,
       NOTIFY_REFUSED_ORDER, Packed(input)},
      {"cancel answer",
       [&](int session) {
         cancel.FrontID = 1;
         cancel.SessionID = session;
         spi->OnRspOrderAction(&cancel, &error, 1, true);
       },
       NOTIFY_ORDER_ACTION, NOTIFY_REFUSED_ACTION, ""},
      {"cancel return",
       [&](int session) {
         action.FrontID = 1;
         action.SessionID = session;
         spi->OnErrRtnOrderAction(&action, &error);
       },
       NOTIFY_ORDER_ACTION_ERROR, NOTIFY_REFUSED_ACTION_RETURN, ""},
  };
  // The refused insert, the refused cancel answer and the refused cancel return are three
  // different structures, hence three sizes. The two cancel kinds also need separate codes for the
  // host to know which layout it gets.
  Notifications::Instance().ExpectBytes(NOTIFY_REFUSED_ORDER, 392);
  Notifications::Instance().ExpectBytes(NOTIFY_REFUSED_ACTION, 328);
  Notifications::Instance().ExpectBytes(NOTIFY_REFUSED_ACTION_RETURN, 531);
  for (Case& c : cases) {
    SCOPED_TRACE(c.name);
    for (const int session : {77, 78}) {  // this session's, then another's
      c.refuse(session);
      // The cancel cases can be packed only after refuse has written the session number. This
      // happens in the first round, with session 77; in the second round the value is already
      // filled, but nothing is compared with it.
      if (c.refused.empty()) c.refused = c.refusalCode == NOTIFY_REFUSED_ACTION ? Packed(cancel) : Packed(action);
      auto seen = Notifications::Instance().All();
      // Status notes accompany some of the callbacks and are not part of this check, so they are
      // removed before the size is compared.
      std::erase_if(seen, [](const Notification& n) { return n.code == NOTIFY_STATUS; });
      // True only for session 78 in the two cancel cases. An insert refusal has no session to
      // compare, so its two notifications are expected in both rounds.
      const bool others = session != 77 && c.reportCode != NOTIFY_ORDER_INSERT && c.reportCode != NOTIFY_ORDER_INSERT_ERROR;
      if (others) {
        EXPECT_TRUE(seen.empty()) << "another session's refused cancel shows only the debug note";
      } else {
        ASSERT_EQ(seen.size(), 2u);
        EXPECT_EQ(seen[0].code, c.reportCode);
        EXPECT_EQ(seen[0].info, 0);
        EXPECT_EQ(seen[1].code, c.refusalCode);
        EXPECT_EQ(seen[1].info, 31);
        EXPECT_EQ(seen[1].data, c.refused);
      }
      // Without this the second round would still see the first round's notifications. The
      // expected sizes are stated again after each clearing.
      Notifications::Instance().Clear();
      Notifications::Instance().ExpectBytes(NOTIFY_REFUSED_ORDER, 392);
      Notifications::Instance().ExpectBytes(NOTIFY_REFUSED_ACTION, 328);
      Notifications::Instance().ExpectBytes(NOTIFY_REFUSED_ACTION_RETURN, 531);
    }
  }
}

// Our SDK marks the end of a login's replay; the host hears it only while logged in.
TEST_F(Delivery, TheReplaysEndIsNotifiedAfterALogin) {
  // The same callback is made twice, and only the state of the session differs. The disconnection
  // in between ends the login, and Clear removes the first mark so that the second check can find
  // only a new one.
  CThostFtdcTraderSpi* spi = Start(false);
  spi->OnRtnFlowCaughtUp();
  const auto marked = Notifications::Instance().WithCode(NOTIFY_CAUGHT_UP);
  ASSERT_EQ(marked.size(), 1u);
  EXPECT_EQ(marked[0].info, 1);
  EXPECT_EQ(marked[0].data, std::string("私有流回放完毕"));
  spi->OnFrontDisconnected(0x1001);
  Notifications::Instance().Clear();
  spi->OnRtnFlowCaughtUp();
  EXPECT_TRUE(Notifications::Instance().WithCode(NOTIFY_CAUGHT_UP).empty());
}

// An error text never reaches 255 bytes with CTP's 81-byte messages, but the cut must still
// never split a two-byte character.
TEST(GbkCut, NeverSplitsACharacter) {
  // With a limit of 255, "ab" and 126 characters take 2 + 2 * 126 = 254 bytes, and byte 255 would
  // be the first half of the next character. One more letter in front gives 3 + 2 * 126 = 255,
  // which ends on a whole character.
  std::string text = "ab";
  for (int i = 0; i < 150; ++i) text += "汉";
  EXPECT_EQ(trader::GbkPrefixLength(text, 255), 254u);
  EXPECT_EQ(trader::GbkPrefixLength("a" + text, 255), 255u);
  // Both bytes of this character have the same value, so a byte alone does not show whether it
  // opens or closes a pair. The cut has to be found by walking from the start: a limit of 3 gives
  // 2, a limit of 4 keeps all.
  EXPECT_EQ(trader::GbkPrefixLength("ab\xBA\xBA", 3), 2u);
  EXPECT_EQ(trader::GbkPrefixLength("ab\xBA\xBA", 4), 4u);
  EXPECT_EQ(trader::GbkPrefixLength("short", 255), 5u);
}

// A code without a label is still reported, with a general label, so that no error is lost. The
// result tells the caller whether there was an error: true for id 5 after notifying, false for id
// 0.
TEST_F(Delivery, UnknownCodesAreLabelledUnknownOperation) {
  Start(true);
  auto error = Error(5, "x");
  EXPECT_TRUE(trader::TheSession().spi.load()->ReportRspError(&error, 12345));
  const auto n = Notifications::Instance().WithCode(12345);
  ASSERT_EQ(n.size(), 1u);
  EXPECT_EQ(n[0].data, std::string("未知操作错误：5 原因：x"));
  auto ok = Error(0, "");
  EXPECT_FALSE(trader::TheSession().spi.load()->ReportRspError(&ok, 12345));
}

TEST_F(Delivery, WithoutACallbackNothingIsNotifiedOrLogged) {
  const std::string flow = dir_ + "/flow";
  // The null argument is the callback, and initializing must succeed without it. InitializeFake is
  // not used, so api_ stays null and the handler is reached through FakeTraderApi::Current().
  ASSERT_NE(object_->Initialize(flow.c_str(), (dir_ + "/data").c_str(), nullptr, 1, 1, 1), -1);
  CThostFtdcTraderSpi* spi = FakeTraderApi::Current()->spi;
  // Taken after Initialize, so that anything logged during start-up does not count against the
  // comparison.
  const std::string before = LogText();
  auto order = Zero<CThostFtdcInputOrderField>();
  auto error = Error(22, "dup");
  spi->OnRspOrderInsert(&order, &error, 1, true);
  auto o = Order("", "", THOST_FTDC_OST_Canceled, "1");
  spi->OnRtnOrder(&o);
  EXPECT_TRUE(Notifications::Instance().All().empty());
  EXPECT_EQ(LogText(), before);
}

// Non-last byte records of a paced kind are followed by a 1 ms pause; text records are not.
TEST_F(Delivery, PacingShowsOnlyInByteMode) {
  // Start runs again for the second mode and clears the notifications, so each run counts its own
  // 40 records.
  auto elapsedFor = [this](bool textMode) {
    CThostFtdcTraderSpi* spi = Start(textMode);
    if (!textMode) Notifications::Instance().ExpectBytes(NOTIFY_QRY_POSITION, 442);
    auto position = Zero<CThostFtdcInvestorPositionField>();
    const double start = NowMs();
    // Only i == 39 is marked last, which leaves 39 records followed by a pause. Byte mode
    // therefore needs at least 39 ms, and more if a pause runs longer.
    for (int i = 0; i < 40; ++i) spi->OnRspQryInvestorPosition(&position, nullptr, 1, i == 39);
    const double elapsed = NowMs() - start;
    EXPECT_EQ(Notifications::Instance().WithCode(NOTIFY_QRY_POSITION).size(), 40u);
    return elapsed;
  };
  EXPECT_GE(elapsedFor(false), 39.0);
  EXPECT_LT(elapsedFor(true), 39.0);
}

TEST_F(Delivery, OwnOrderIsRecordedOnceAndOnlyItsFirstFill) {
  CThostFtdcTraderSpi* spi = Start(false);
  Notifications::Instance().ExpectBytes(NOTIFY_RTN_ORDER, 847);
  Notifications::Instance().ExpectBytes(NOTIFY_RTN_TRADE, 491);
  // Sending the order is what makes reference 42 of front 1, session 77 the library's own. Without
  // it the returns below would still be delivered but not recorded.
  ASSERT_EQ(object_->ReqOrderInsert("rb2605", "SHFE", "42", nullptr, '0', 3512.5, 3, '0', 1, '2', '1', 0.0), 0);

  // The first return brings exchange number 9001, which the fills below repeat. Its queued status
  // does not qualify for the order file, so the file does not exist yet and StoredCount gives -1.
  auto accepted = Order("42", "20260309", THOST_FTDC_OST_NoTradeQueueing, "9001");
  spi->OnRtnOrder(&accepted);
  EXPECT_EQ(StoredCount(DataFile("order_record.dat")), -1) << "a queued order is not recorded";
  auto unknown = Order("42", "20260309", THOST_FTDC_OST_Unknown, "9001");
  spi->OnRtnOrder(&unknown);
  EXPECT_EQ(StoredCount(DataFile("order_record.dat")), 1);

  // Three different fills of one order. All three reach the host, but only T1 goes into the trade
  // file and the log.
  for (const char* id : {"T1", "T2", "T3"}) {
    auto fill = Trade("42", id, "9001");
    spi->OnRtnTrade(&fill);
  }
  EXPECT_EQ(Notifications::Instance().WithCode(NOTIFY_RTN_TRADE).size(), 3u);
  EXPECT_EQ(StoredCount(DataFile("trade_record.dat")), 1);
  const std::string log = LogText();
  size_t fills = 0;
  // Each search starts one character after the last hit, so the loop counts every such line and
  // ends when none is left.
  for (size_t at = log.find(U8(u8"|成交记录 | ")); at != std::string::npos; at = log.find(U8(u8"|成交记录 | "), at + 1)) {
    ++fills;
  }
  EXPECT_EQ(fills, 1u);
}

// After a reconnection the front sends the whole day's private flow again. The host sees it all
// again; the record files keep each own order's qualifying return and first fill once, and a
// cancellation that happened while the library was away is recorded when it arrives.
TEST_F(Delivery, AReplayedFlowIsDeliveredAgainButRecordedOnce) {
  Start(true);
  for (const char* ref : {"51", "52", "53"})
    ASSERT_EQ(object_->ReqOrderInsert("rb2605", "SHFE", ref, nullptr, '0', 3512.5, 2, '0', 1, '2', '1', 0.0), 0);
  // Order 51 qualifies for the order file by its cancellation. Order 52 is filled in two parts, T1
  // and T2, and its statuses add no order record. Order 53 is only queued. After the first pass
  // this makes one stored order and one stored trade.
  std::vector<Push> flow = {
      {Order("51", "20260309", THOST_FTDC_OST_NoTradeQueueing, "801"), {}},
      {Order("51", "20260309", THOST_FTDC_OST_Canceled, "801"), {}},
      {Order("52", "20260309", THOST_FTDC_OST_PartTradedQueueing, "802"), Trade("52", "T1", "802")},
      {Order("52", "20260309", THOST_FTDC_OST_AllTraded, "802"), Trade("52", "T2", "802")},
      {Order("53", "20260309", THOST_FTDC_OST_NoTradeQueueing, "803"), {}},
  };
  Play(flow);
  ASSERT_EQ(Cached(false), 1);
  ASSERT_EQ(Cached(true), 1);

  // Order 53 is cancelled by another session while this one is away.
  flow.push_back({Order("53", "20260309", THOST_FTDC_OST_Canceled, "803"), {}});
  for (int round = 0; round < 3; ++round) {
    SCOPED_TRACE(round);
    // The sessions are 78, 79 and 80, while the replayed orders keep session 77. Ownership must
    // therefore outlast the session in which an order was sent, or the cancellation of 53 would
    // not be recorded.
    Reconnect(78 + round);
    Play(flow);
    EXPECT_EQ(Cached(false), 2) << "51 and 53 cancelled, each once";
    EXPECT_EQ(Cached(true), 1) << "the first fill of 52 once";
    EXPECT_EQ(StoredCount(DataFile("order_record.dat")), 2);
    EXPECT_EQ(StoredCount(DataFile("trade_record.dat")), 1);
  }
  // The first pass has 5 order returns and each of the three replays has 6, since the cancellation
  // of 53 was added: 23 in all. The fills come to 2 + 3 * 2 = 8. Reconnect clears nothing, so all
  // passes are counted together.
  EXPECT_EQ(Notifications::Instance().WithCode(NOTIFY_RTN_ORDER).size(), 5u + 3 * 6u) << "every return reaches the host";
  EXPECT_EQ(Notifications::Instance().WithCode(NOTIFY_RTN_TRADE).size(), 2u + 3 * 2u);
  void* found = nullptr;
  // The third filter is the exchange order number. It picks the record of 53, whose status byte
  // must be that of the cancellation and not of the queued return seen earlier.
  ASSERT_EQ(object_->GetCachedOrders("", "", "803", &found), 1);
  EXPECT_EQ(static_cast<const char*>(found)[storage::field::kOrderStatusOffset], THOST_FTDC_OST_Canceled);
  object_->ReleaseBlock(found);
}

// References are unique per session only. A host that numbers its orders from 101 again in a
// new session (after a reconnection or a restart) has a new order 101 while the front replays
// the earlier 101's returns and fills: those are not the new order's.
TEST_F(Delivery, AReferenceUsedAgainInANewSessionIsAnotherOrder) {
  Start(true);
  ASSERT_EQ(object_->ReqOrderInsert("rb2605", "SHFE", "101", nullptr, '0', 3512.5, 2, '0', 1, '2', '1', 0.0), 0);
  // Both returns carry session 77 and exchange number 901. The first pass records T1 as the first
  // fill of this order; T2 adds nothing.
  const std::vector<Push> earlier = {
      {Order("101", "20260309", THOST_FTDC_OST_PartTradedQueueing, "901"), Trade("101", "T1", "901")},
      {Order("101", "20260309", THOST_FTDC_OST_AllTraded, "901"), Trade("101", "T2", "901")},
  };
  Play(earlier);

  Reconnect(78);
  ASSERT_EQ(object_->ReqOrderInsert("rb2605", "SHFE", "101", nullptr, '0', 3512.5, 1, '0', 1, '2', '1', 0.0), 0);
  // Played after the new 101 has been sent, which is the difficult moment. If fills were matched
  // by reference alone, the old T1 or T2 would count as the new order's first fill, and T3 would
  // then be left out.
  Play(earlier);
  auto again = Order("101", "20260309", THOST_FTDC_OST_AllTraded, "902");
  // Order fills in session 77, so the new session is set by hand. This return is the link between
  // session 78 and number 902; the fill after it has only the reference and that number.
  again.SessionID = 78;
  api_->spi->OnRtnOrder(&again);
  auto fill = Trade("101", "T3", "902");
  api_->spi->OnRtnTrade(&fill);

  void* records = nullptr;
  ASSERT_EQ(object_->GetCachedTrades("", "", "", &records), 2);
  const auto* bytes = static_cast<const char*>(records);
  EXPECT_STREQ(bytes + storage::field::kTradeTradeId.offset, "T1");
  // Records lie one after another in the block, each 491 bytes long, so this reads the trade
  // number of the second one.
  EXPECT_STREQ(bytes + 491 + storage::field::kTradeTradeId.offset, "T3") << "the new order's first fill";
  object_->ReleaseBlock(records);
}

// An answer cut off by a disconnection is never continued; what arrived of it must not be put
// in front of the next answer.
TEST_F(Delivery, AnAnswerCutByADisconnectionIsNotPrefixedToTheNext) {
  CThostFtdcTraderSpi* spi = Start(true);
  // All filters are null. An unfiltered query is what lets the answer replace the instrument file,
  // so it is made again before the second answer.
  object_->ReqQryInstrument(nullptr, nullptr, nullptr);
  // Sends a statement and an instrument list piece by piece. The last piece is marked as last only
  // if `complete` is true; otherwise both answers stay open, as they would when the line drops.
  auto answer = [&](const std::vector<std::string>& contents, const std::vector<std::string>& instruments,
                    bool complete) {
    for (std::size_t i = 0; i < contents.size(); ++i) {
      auto piece = Zero<CThostFtdcSettlementInfoField>();
      Set(piece.Content, contents[i]);
      spi->OnRspQrySettlementInfo(&piece, nullptr, 1, complete && i + 1 == contents.size());
    }
    for (std::size_t i = 0; i < instruments.size(); ++i) {
      auto instrument = Zero<CThostFtdcInstrumentField>();
      Set(instrument.InstrumentID, instruments[i]);
      spi->OnRspQryInstrument(&instrument, nullptr, 1, complete && i + 1 == instruments.size());
    }
  };
  answer({"part one", "part two"}, {"rb2605", "rb2606"}, false);
  Reconnect(78);
  object_->ReqQryInstrument(nullptr, nullptr, nullptr);
  answer({"part one", "part two", "part three"}, {"rb2605", "rb2606", "rb2607"}, true);

  char* text = nullptr;
  // The pieces carry no date of their own. The statement is found under 20260309, the trading day
  // of the login.
  ASSERT_TRUE(object_->File_GetSettlementText("20260309", &text));
  const std::string stored(text);
  object_->ReleaseBlock(text);
  // The end of the heading is part of the search, so the text must start directly with the first
  // piece. Left-over pieces would put "part one" again after "part two" and the search would fail.
  EXPECT_NE(stored.find("] \r\npart one\r\npart two\r\npart three\r\n\r\n"), std::string::npos) << stored;
  EXPECT_EQ(StoredCount(DataFile("instrument_info.dat")), 3);
}

// The storage code says on standard error why a file could not be written; the handler keeps in
// the trade log that it was not, for each file it writes. A folder in the file's place makes the
// write fail even for root.
TEST_F(Delivery, AFileThatCannotBeWrittenIsLogged) {
  // `write` makes the handler write the named file once. Its round number gives the order and
  // trade cases new references and numbers, because a repeat of a recorded order or fill would not
  // be written again and the second round would prove nothing.
  struct Case {
    const char* file;
    const char8_t* title;
    std::function<void(int round)> write;
  } cases[] = {
      {"order_record.dat", u8"报单文件写入失败",
       [this](int round) {
         const std::string ref = std::to_string(60 + round);
         ASSERT_EQ(object_->ReqOrderInsert("rb2605", "SHFE", ref.c_str(), nullptr, '0', 1, 1, '0', 1, '2', '1', 0), 0);
         auto cancelled = Order(ref, "20260309", THOST_FTDC_OST_Canceled, "70" + std::to_string(round));
         api_->spi->OnRtnOrder(&cancelled);
       }},
      {"trade_record.dat", u8"成交文件写入失败",
       [this](int round) {
         const std::string ref = std::to_string(80 + round);
         const std::string sysId = "90" + std::to_string(round);
         ASSERT_EQ(object_->ReqOrderInsert("rb2605", "SHFE", ref.c_str(), nullptr, '0', 1, 1, '0', 1, '2', '1', 0), 0);
         // The queued return ties the exchange number to the reference before the fill arrives.
         // With this status it writes no order record, so only the trade file is involved here.
         auto queued = Order(ref, "20260309", THOST_FTDC_OST_NoTradeQueueing, sysId);
         api_->spi->OnRtnOrder(&queued);
         auto fill = Trade(ref, "T" + std::to_string(round), sysId);
         api_->spi->OnRtnTrade(&fill);
       }},
      {"product_info.dat", u8"品种文件写入失败",
       [this](int) {
         // The exchange filter is null, since the answer to a filtered query does not touch the
         // product file.
         object_->ReqQryProduct(nullptr, '1', nullptr);
         auto product = Zero<CThostFtdcProductField>();
         Set(product.ProductID, "rb");
         api_->spi->OnRspQryProduct(&product, nullptr, 1, true);
       }},
      {"instrument_info.dat", u8"合约文件写入失败",
       [this](int) {
         object_->ReqQryInstrument(nullptr, nullptr, nullptr);
         auto instrument = Zero<CThostFtdcInstrumentField>();
         Set(instrument.InstrumentID, "rb2605");
         api_->spi->OnRspQryInstrument(&instrument, nullptr, 1, true);
       }},
      {"DSS_20260309.dat", u8"结算文件写入失败",
       [this](int) {
         auto piece = Zero<CThostFtdcSettlementInfoField>();
         Set(piece.Content, "statement");
         api_->spi->OnRspQrySettlementInfo(&piece, nullptr, 1, true);
       }},
  };
  // May follow the table because the lambdas hold `this` and read api_ only when they are called.
  Start(false);
  for (const auto& c : cases) {
    SCOPED_TRACE(c.file);
    const std::string path = DataFile(c.file);
    const std::string line = U8(u8"|通用错误 | 错误类型：") + U8(c.title) + U8(u8" | 错误详情：") + path + "\r\n";
    // Round 0 must succeed. It shows that the callback really writes this file and that a
    // successful write logs no failure, so the line found after round 1 can come only from the
    // failed write.
    c.write(0);
    ASSERT_TRUE(std::filesystem::is_regular_file(path));
    EXPECT_EQ(LogText().find(line), std::string::npos) << "written: nothing to say";

    std::filesystem::remove(path);
    std::filesystem::create_directory(path);
    c.write(1);
    EXPECT_NE(LogText().find(line), std::string::npos) << LogText();
  }
}

TEST_F(Delivery, CancelAnswersOfOtherSessionsRaiseOnlyTheDebugNote) {
  CThostFtdcTraderSpi* spi = Start(true);
  ASSERT_EQ(object_->ReqOrderInsert("rb2605", "SHFE", "44", nullptr, '0', 3512.5, 1, '0', 1, '2', '1', 0.0), 0);
  auto action = Zero<CThostFtdcInputOrderActionField>();
  Set(action.OrderRef, "44");
  action.FrontID = 1;
  // Each of the two callbacks differs from the login in one number: this one has front 1 with
  // session 78, the next has front 2 with session 77. Front and session must both match for an
  // action to count as this session's.
  action.SessionID = 78;  // not ours (77)
  auto error = Error(25, "no such order");
  spi->OnRspOrderAction(&action, &error, 1, true);
  auto errorReturn = Zero<CThostFtdcOrderActionField>();
  errorReturn.FrontID = 2;
  errorReturn.SessionID = 77;
  spi->OnErrRtnOrderAction(&errorReturn, &error);
  const auto all = Notifications::Instance().All();
  ASSERT_EQ(all.size(), 2u);
  for (const auto& n : all) EXPECT_EQ(n.code, NOTIFY_STATUS) << "debug notes only";
  // The failed cancels of others must leave order 44 known as own. Losing it here would keep its
  // later returns and fills out of the record files.
  EXPECT_TRUE(trader::TheSession().IsOwnOrder(1, 77, "44", {}, {}, {}));

  action.SessionID = 77;
  // A null error structure means success. The same structure, now with session 77, passes the
  // filter.
  spi->OnRspOrderAction(&action, nullptr, 1, true);
  EXPECT_EQ(Notifications::Instance().WithCode(NOTIFY_ORDER_ACTION).size(), 1u);
  EXPECT_FALSE(trader::TheSession().IsOwnOrder(1, 77, "44", {}, {}, {})) << "an accepted action of this session ends the reference";
}

// The return is dated 20260306 while the login says 20260309, so the host does not get it. The
// order was sent from here and its status is cancelled, so it is still logged and stored.
TEST_F(Delivery, OrdersOfAnotherTradingDayAreNotDeliveredButOwnOnesAreLogged) {
  CThostFtdcTraderSpi* spi = Start(true);
  ASSERT_EQ(object_->ReqOrderInsert("rb2605", "SHFE", "43", nullptr, '0', 3512.5, 1, '0', 1, '2', '1', 0.0), 0);
  auto old = Order("43", "20260306", THOST_FTDC_OST_Canceled, "7");
  spi->OnRtnOrder(&old);
  EXPECT_TRUE(Notifications::Instance().WithCode(NOTIFY_RTN_ORDER).empty());
  EXPECT_NE(LogText().find(U8(u8"|报单记录 | rb2605")), std::string::npos);
  EXPECT_EQ(StoredCount(DataFile("order_record.dat")), 1);
}

TEST_F(Delivery, SettlementPiecesAreDeliveredAndStored) {
  CThostFtdcTraderSpi* spi = Start(true);
  const char* pieces[] = {"第一部分", "second", "third"};
  for (int i = 0; i < 3; ++i) {
    auto piece = Zero<CThostFtdcSettlementInfoField>();
    Set(piece.Content, pieces[i]);
    spi->OnRspQrySettlementInfo(&piece, nullptr, 1, i == 2);
  }
  const auto n = Notifications::Instance().WithCode(NOTIFY_SETTLEMENT_INFO);
  ASSERT_EQ(n.size(), 3u);
  EXPECT_EQ(n[0].isLast, 0);
  EXPECT_EQ(n[2].isLast, 1);
  // The pieces name no trading day; the key is the day of the login, which is also the day the
  // statement is stored under.
  EXPECT_EQ(n[0].infoText, "20260309");

  char* text = nullptr;
  ASSERT_TRUE(object_->File_GetSettlementText("20260309", &text));
  const std::string stored(text);
  object_->ReleaseBlock(text);
  // Every piece is followed by a line break and the whole statement by one more, which gives the
  // empty line at the end.
  EXPECT_NE(stored.find("] \r\n第一部分\r\nsecond\r\nthird\r\n\r\n"), std::string::npos) << stored;
  // The day becomes part of a file name, so a value containing a path is refused. `text` still
  // holds the released block at this point; the failed call must set it to null so that the host
  // does not release it a second time.
  EXPECT_FALSE(object_->File_GetSettlementText("../20260309", &text));
  EXPECT_EQ(text, nullptr);
}

TEST_F(Delivery, OnlyAnUnfilteredProductQueryRefreshesTheProductFile) {
  CThostFtdcTraderSpi* spi = Start(true);
  // Answers with n products, p0 to p(n-1), and marks the last one, which is what completes the
  // batch.
  auto answer = [&](int n) {
    for (int i = 0; i < n; ++i) {
      auto product = Zero<CThostFtdcProductField>();
      Set(product.ProductID, "p" + std::to_string(i));
      Set(product.ExchangeID, "SHFE");
      spi->OnRspQryProduct(&product, nullptr, 1, i == n - 1);
    }
  };
  // This query names an exchange, so its answer is only part of the products. Writing it would
  // replace the full list with three entries, and the file must therefore stay absent.
  object_->ReqQryProduct("SHFE", '1', nullptr);
  answer(3);
  EXPECT_EQ(StoredCount(DataFile("product_info.dat")), -1);

  object_->ReqQryProduct(nullptr, '1', nullptr);
  answer(5);
  EXPECT_EQ(StoredCount(DataFile("product_info.dat")), 5);
  const auto notes = Notifications::Instance().WithCode(NOTIFY_STATUS);
  ASSERT_FALSE(notes.empty());
  EXPECT_EQ(notes.back().data, std::string("批量写入品种信息： 5 条"));
  void* records = nullptr;
  // The products were stored with exchange "SHFE" and are found with "SH", so the filter does not
  // need the full exchange name.
  EXPECT_EQ(object_->GetCachedProducts("SH", nullptr, &records), 5);
  object_->ReleaseBlock(records);
}

TEST_F(Delivery, InstrumentErrorEmptiesTheBatch) {
  CThostFtdcTraderSpi* spi = Start(true);
  object_->ReqQryInstrument(nullptr, nullptr, nullptr);
  auto instrument = Zero<CThostFtdcInstrumentField>();
  Set(instrument.InstrumentID, "rb2605");
  spi->OnRspQryInstrument(&instrument, nullptr, 1, false);
  auto error = Error(90, "busy");
  // The error arrives with isLast false, so the batch stays open. What was collected before it is
  // dropped, the record that comes with the error is not kept, and the record after it is the only
  // one written.
  spi->OnRspQryInstrument(&instrument, &error, 1, false);
  spi->OnRspQryInstrument(&instrument, nullptr, 1, true);
  EXPECT_EQ(StoredCount(DataFile("instrument_info.dat")), 1) << "only the record after the error";
  EXPECT_NE(LogText().find(U8(u8"|合约信息 | 查询响应出错，已清空合约缓存")), std::string::npos);
}

// Both notifications are kept until the end, as a host might do. The second quote must come in a
// block of its own and leave the first unchanged, and the host releases each block itself.
TEST_F(Delivery, MarketDataBlocksBelongToTheHost) {
  CThostFtdcTraderSpi* spi = Start(false);
  Notifications::Instance().ExpectBytes(NOTIFY_QRY_DEPTH_MARKET_DATA, 470);
  auto quote = Zero<CThostFtdcDepthMarketDataField>();
  Set(quote.InstrumentID, "rb2605");
  quote.LastPrice = 3500;
  spi->OnRspQryDepthMarketData(&quote, nullptr, 1, false);
  quote.LastPrice = 3501;
  spi->OnRspQryDepthMarketData(&quote, nullptr, 1, true);
  const auto n = Notifications::Instance().WithCode(NOTIFY_QRY_DEPTH_MARKET_DATA);
  ASSERT_EQ(n.size(), 2u);
  EXPECT_NE(n[0].rawData, n[1].rawData);
  double first = 0;
  // The last price is the double at offset 202. It is copied out because that offset is not a
  // multiple of 8.
  std::memcpy(&first, static_cast<const char*>(n[0].rawData) + 202, 8);
  EXPECT_EQ(first, 3500.0) << "the first block keeps its content";
  for (const auto& x : n) object_->ReleaseBlock(x.rawData);
}

TEST_F(Delivery, LoginWaitsForAuthenticationOnEveryConnection) {
  api_ = InitializeFake(true);
  // The identifiers are handed over here, before there is a connection. The authentication request
  // goes out from OnFrontConnected and is filled from them.
  ASSERT_EQ(object_->Connect(nullptr, "app", "code", "9999", "100001"), 0);
  api_->spi->OnFrontConnected();
  const auto auth = api_->RequestsNamed("ReqAuthenticate");
  ASSERT_EQ(auth.size(), 1u);
  const auto req = auth[0].As<CThostFtdcReqAuthenticateField>();
  EXPECT_STREQ(req.AppID, "app");
  EXPECT_STREQ(req.AuthCode, "code");
  EXPECT_STREQ(req.UserID, "100001");
  EXPECT_TRUE(Notifications::Instance().WithCode(NOTIFY_FRONT_READY).empty()) << "ready only once authenticated";
  EXPECT_EQ(object_->ReqUserLogin("pw"), -1);

  auto refused = Error(63, "认证失败");
  auto answer = Zero<CThostFtdcRspAuthenticateField>();
  api_->spi->OnRspAuthenticate(&answer, &refused, 1, true);
  EXPECT_EQ(Notifications::Instance().WithCode(NOTIFY_AUTHENTICATE).at(0).data,
            std::string("认证响应错误：63 原因：认证失败"));
  // A refused authentication must leave login blocked, just as an outstanding one does.
  EXPECT_EQ(object_->ReqUserLogin("pw"), -1);

  // A new connection starts the sequence again with the identifiers stored by Connect, so the host
  // does not have to supply them a second time.
  api_->spi->OnFrontConnected();
  api_->spi->OnRspAuthenticate(&answer, nullptr, 2, true);
  const auto all = Notifications::Instance().All();
  ASSERT_GE(all.size(), 2u);
  // Earlier notifications are still in the list, so only the last two are checked. The
  // authentication record must come before the ready signal, because a host may log in as soon as
  // it sees that signal.
  EXPECT_EQ(all[all.size() - 2].code, NOTIFY_AUTHENTICATE);
  EXPECT_EQ(all.back().code, NOTIFY_FRONT_READY);
  EXPECT_EQ(object_->ReqUserLogin("pw"), 0);
  EXPECT_STREQ(api_->RequestsNamed("ReqUserLogin").at(0).As<CThostFtdcReqUserLoginField>().Password, "pw");
  EXPECT_EQ(LogText().find("pw"), std::string::npos) << "no password in the log";
}

// The same order is tried in three states: logged in, disconnected, and connected again without a
// login. Only the first is accepted. A restored connection alone is not enough, because a new
// login has to open a session first.
TEST_F(Delivery, OrdersAreRefusedFromDisconnectionToTheNextLogin) {
  CThostFtdcTraderSpi* spi = Start(true);
  ASSERT_EQ(object_->ReqOrderInsert("rb2605", nullptr, nullptr, nullptr, '0', 1, 1, '0', 1, '2', '1', 0), 0);
  spi->OnFrontDisconnected(0x1001);
  EXPECT_EQ(object_->ReqOrderInsert("rb2605", nullptr, nullptr, nullptr, '0', 1, 1, '0', 1, '2', '1', 0), -1);
  spi->OnFrontConnected();
  EXPECT_EQ(object_->ReqOrderInsert("rb2605", nullptr, nullptr, nullptr, '0', 1, 1, '0', 1, '2', '1', 0), -1);
  // The reason 0x1001 is logged as a decimal number, 4097.
  EXPECT_NE(LogText().find(U8(u8"前置机断开连接，原因码：4097")), std::string::npos);
  const auto notes = Notifications::Instance().WithCode(NOTIFY_STATUS);
  bool disconnectedNote = false;
  // The note may stand anywhere among the status notes, so the loop looks through all of them
  // instead of relying on a position.
  for (const auto& n : notes) disconnectedNote |= n.data == std::string("CTP连接已断开!");
  EXPECT_TRUE(disconnectedNote);
}

}  // namespace
}  // namespace orvex::testing
