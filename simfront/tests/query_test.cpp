// Queries of a logged-in session through a real front: each investor's answers hold its own
// records only, and an answer bigger than the backlog cap goes out whole as the socket drains.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "sdk/protocol/errors.h"
#include "simfront/base/gbk.h"
#include "simfront/tests/day_rows.h"
#include "simfront/tests/engine_fixture.h"

namespace orvex::test {
namespace {

constexpr const char* kOtherPassword = "other-pass-02";

// The bodies of an answer's callbacks.
template <class T>
std::vector<T> Bodies(const std::optional<std::vector<Callback>>& answer) {
  std::vector<T> v;
  if (answer)
    for (const auto& k : *answer)
      if (k.has_body()) v.push_back(k.As<T>());
  return v;
}

class QueryTest : public EngineTest {
 protected:
  std::vector<CThostFtdcOrderField> Orders(Client& c, const std::string& instrument = "") {
    CThostFtdcQryOrderField q{};
    SetText(q.InstrumentID, instrument);
    return Bodies<CThostFtdcOrderField>(c.Call([&](auto* api, int id) { return api->ReqQryOrder(&q, id); }, "OnRspQryOrder"));
  }
  std::vector<std::string> Refs(Client& c, const std::string& instrument = "") {
    std::vector<std::string> v;
    for (const auto& o : Orders(c, instrument)) v.push_back(GetText(o.OrderRef));
    return v;
  }
  std::vector<std::string> Notices(Client& c) {
    CThostFtdcQryTradingNoticeField q{};
    std::vector<std::string> v;
    for (const auto& n : Bodies<CThostFtdcTradingNoticeField>(
             c.Call([&](auto* api, int id) { return api->ReqQryTradingNotice(&q, id); }, "OnRspQryTradingNotice")))
      v.push_back(sim::GbkToUtf8(n.FieldContent));
    return v;
  }
  std::vector<CThostFtdcParkedOrderField> Parked(Client& c) {
    CThostFtdcQryParkedOrderField q{};
    return Bodies<CThostFtdcParkedOrderField>(
        c.Call([&](auto* api, int id) { return api->ReqQryParkedOrder(&q, id); }, "OnRspQryParkedOrder"));
  }
  int Park(Client& c, const Listed& l, const std::string& investor) {
    CThostFtdcParkedOrderField p{};
    SetText(p.BrokerID, "9999");
    SetText(p.InvestorID, investor);
    SetText(p.InstrumentID, l.id);
    p.OrderPriceType = THOST_FTDC_OPT_LimitPrice;
    p.Direction = THOST_FTDC_D_Buy;
    p.CombOffsetFlag[0] = THOST_FTDC_OF_Open;
    p.CombHedgeFlag[0] = THOST_FTDC_HF_Speculation;
    p.LimitPrice = l.lower;
    p.VolumeTotalOriginal = 1;
    p.TimeCondition = THOST_FTDC_TC_GFD;
    p.VolumeCondition = THOST_FTDC_VC_AV;
    p.ContingentCondition = THOST_FTDC_CC_Immediately;
    return ErrorOf(c.Call([&](auto* api, int id) { return api->ReqParkedOrderInsert(&p, id); }, "OnRspParkedOrderInsert"));
  }
  int ParkCancel(Client& c, const std::string& investor, const std::string& sys) {
    CThostFtdcParkedOrderActionField a{};
    SetText(a.BrokerID, "9999");
    SetText(a.InvestorID, investor);
    SetText(a.OrderSysID, sys);
    a.ActionFlag = THOST_FTDC_AF_Delete;
    return ErrorOf(c.Call([&](auto* api, int id) { return api->ReqParkedOrderAction(&a, id); }, "OnRspParkedOrderAction"));
  }
};

// Two investors trade, rest orders, park orders and get notices; each one's queries answer its
// own records (and the broker's notices to all), and the filters still hold.
TEST_F(QueryTest, EachInvestorsQueriesAnswerItsOwnRecordsAndFiltersHold) {
  AddAccount("100002", kOtherPassword);
  auto other = LoggedIn("100002", kOtherPassword);
  Confirm(*other);
  for (const std::vector<std::string>& args : {std::vector<std::string>{"--investor", "100001", "--content", "for one"},
                                               {"--investor", "100002", "--content", "for two"},
                                               {"--content", "for all"}}) {
    std::vector<std::string> cmd = {"notice"};
    cmd.insert(cmd.end(), args.begin(), args.end());
    ASSERT_EQ(front_.Ctl(cmd).exit_code, 0);
  }
  const Listed rb = First(*trader_, "rb"), m = First(*trader_, "m");
  Quote(rb, rb.pre_settlement - 5 * rb.tick, rb.pre_settlement + 5 * rb.tick, 100);
  Quote(m, m.pre_settlement - 5 * m.tick, m.pre_settlement + 5 * m.tick, 100);
  const double rbLow = rb.pre_settlement - 9 * rb.tick;
  ASSERT_EQ(Send(*trader_, Order(rb, "1", THOST_FTDC_D_Buy, THOST_FTDC_OF_Open, rb.pre_settlement + 5 * rb.tick, 1)), 0);
  ASSERT_EQ(Send(*trader_, Order(rb, "2", THOST_FTDC_D_Buy, THOST_FTDC_OF_Open, rbLow, 1)), 0);
  ASSERT_EQ(Send(*trader_, Order(m, "3", THOST_FTDC_D_Buy, THOST_FTDC_OF_Open, m.pre_settlement - 9 * m.tick, 1)), 0);
  CThostFtdcInputOrderField theirs = Order(rb, "1", THOST_FTDC_D_Buy, THOST_FTDC_OF_Open, rbLow, 1);
  SetText(theirs.InvestorID, "100002");
  SetText(theirs.UserID, "100002");
  ASSERT_EQ(Send(*other, theirs), 0);
  ASSERT_TRUE(WaitStatus(*trader_, "1", THOST_FTDC_OST_AllTraded));
  ASSERT_TRUE(WaitStatus(*trader_, "3", THOST_FTDC_OST_NoTradeQueueing));
  ASSERT_TRUE(WaitStatus(*other, "1", THOST_FTDC_OST_NoTradeQueueing));

  EXPECT_EQ(Notices(*trader_), (std::vector<std::string>{"for one", "for all"}));
  EXPECT_EQ(Notices(*other), (std::vector<std::string>{"for two", "for all"}));

  const struct {
    const char* what;
    Client* client;
    const char* investor;
    std::string instrument;
    std::vector<std::string> refs;
  } orderCases[] = {
      {"all of mine", trader_.get(), "100001", "", {"1", "2", "3"}},
      {"mine in rb", trader_.get(), "100001", rb.id, {"1", "2"}},
      {"mine in m", trader_.get(), "100001", m.id, {"3"}},
      {"theirs", other.get(), "100002", "", {"1"}},
  };
  for (const auto& c : orderCases) {
    EXPECT_EQ(Refs(*c.client, c.instrument), c.refs) << c.what;
    for (const auto& o : Orders(*c.client, c.instrument)) EXPECT_STREQ(o.InvestorID, c.investor) << c.what;
  }

  CThostFtdcQryTradeField qt{};
  const auto trades = Bodies<CThostFtdcTradeField>(
      trader_->Call([&](auto* api, int id) { return api->ReqQryTrade(&qt, id); }, "OnRspQryTrade"));
  ASSERT_EQ(trades.size(), 1u);
  EXPECT_STREQ(trades[0].OrderRef, "1");
  EXPECT_TRUE(Bodies<CThostFtdcTradeField>(
                  other->Call([&](auto* api, int id) { return api->ReqQryTrade(&qt, id); }, "OnRspQryTrade"))
                  .empty());

  // The long rb position holds what its own resting order freezes: the same as the other
  // investor's identical order, which is not counted in.
  const auto positions = PositionsOf(*trader_, rb.id);
  ASSERT_EQ(positions.size(), 1u);
  EXPECT_GT(positions[0].FrozenMargin, 0);
  EXPECT_NEAR(positions[0].FrozenMargin, Account(*other).FrozenMargin, 1e-6);

  ASSERT_EQ(Park(*trader_, rb, "100001"), 0);
  ASSERT_EQ(Park(*other, rb, "100002"), 0);
  for (auto [client, investor] : {std::pair{trader_.get(), "100001"}, std::pair{other.get(), "100002"}}) {
    const auto parked = Parked(*client);
    ASSERT_EQ(parked.size(), 1u) << investor;
    EXPECT_STREQ(parked[0].InvestorID, investor);
  }
  // A parked cancel by exchange number finds the investor's own order only.
  const std::string sys = GetText(OrderReturns(trader_->spi().Snapshot(), "2").back().OrderSysID);
  ASSERT_FALSE(sys.empty());
  EXPECT_EQ(ParkCancel(*other, "100002", sys), wire::kErrOrderNotFound);
  EXPECT_EQ(ParkCancel(*trader_, "100001", sys), 0);
}

class BigAnswerTest : public QueryTest {
 protected:
  std::vector<std::string> FrontArgs() const override { return {"--tick-ms", "0", "--max-backlog-kb", "64"}; }
  // The same after the test's own client is gone.
  template <class Make>
  void RestartWithRows(std::uint16_t type, int count, const Make& make) {
    trader_.reset();
    test::RestartWithRows(front_, FrontArgs(), type, count, make);
  }
};

// An order list many times the backlog cap goes out whole, each record once and in order, on a
// connection that stays up; a request sent behind it is answered after it, and another session
// is served.
TEST_F(BigAnswerTest, AnOrderListBiggerThanTheBacklogCapArrivesWholeAndInOrder) {
  constexpr int kOrders = 1500;  // about 14 times the 64 KiB cap
  const Listed rb = First(*trader_, "rb");
  ASSERT_NO_FATAL_FAILURE(RestartWithRows(wire::kOnRtnOrder, kOrders, [&](int n, const std::string& day) {
    CThostFtdcOrderField f{};
    SetText(f.BrokerID, "9999");
    SetText(f.InvestorID, "100001");
    SetText(f.InstrumentID, rb.id);
    SetText(f.ExchangeID, rb.exchange);
    SetText(f.OrderRef, std::to_string(n));
    SetText(f.OrderSysID, std::to_string(n));
    SetText(f.TradingDay, day);
    SetText(f.InsertTime, "09:00:00");
    f.FrontID = 1;
    f.SessionID = 1;
    f.BrokerOrderSeq = n;
    f.Direction = THOST_FTDC_D_Buy;
    f.CombOffsetFlag[0] = THOST_FTDC_OF_Open;
    f.CombHedgeFlag[0] = THOST_FTDC_HF_Speculation;
    f.LimitPrice = rb.lower;
    f.VolumeTotalOriginal = 1;
    f.OrderStatus = THOST_FTDC_OST_Canceled;
    return f;
  }));
  auto c = NewClient(THOST_TERT_QUICK, THOST_TERT_QUICK);
  ASSERT_TRUE(c->Open());
  auto bystander = LoggedIn();

  CThostFtdcQryOrderField qo{};
  CThostFtdcQryTradingAccountField qa{};
  CThostFtdcSettlementInfoConfirmField confirm{};
  ASSERT_EQ(c->api()->ReqQryOrder(&qo, 1001), 0);
  ASSERT_EQ(c->api()->ReqSettlementInfoConfirm(&confirm, 1002), 0);
  EXPECT_EQ(ErrorOf(bystander->Call([&](auto* api, int id) { return api->ReqQryTradingAccount(&qa, id); },
                                    "OnRspQryTradingAccount")),
            0);
  const auto orders = c->spi().WaitAnswer("OnRspQryOrder", 1001);
  ASSERT_TRUE(orders) << "the connection was cut or the answer stopped";
  ASSERT_TRUE(c->spi().WaitAnswer("OnRspSettlementInfoConfirm", 1002));
  ASSERT_EQ(orders->size(), static_cast<std::size_t>(kOrders));
  for (int n = 1; n <= kOrders; ++n) {
    const Callback& k = (*orders)[static_cast<std::size_t>(n - 1)];
    ASSERT_EQ(k.As<CThostFtdcOrderField>().BrokerOrderSeq, n);
    ASSERT_EQ(k.last, n == kOrders) << n;
  }
  // The confirmation sent behind the query is answered after the order list's last record.
  std::size_t lastOrder = 0, behind = 0;
  const auto calls = c->spi().Snapshot();
  for (std::size_t k = 0; k < calls.size(); ++k) {
    if (calls[k].name == "OnRspQryOrder" && calls[k].request_id == 1001 && calls[k].last) lastOrder = k;
    if (calls[k].name == "OnRspSettlementInfoConfirm" && calls[k].request_id == 1002) behind = k;
  }
  EXPECT_GT(behind, lastOrder);
  EXPECT_EQ(c->spi().Count("OnFrontDisconnected"), 0u);
  // The same again on the same connection: nothing is left over from the first answer.
  EXPECT_EQ(Orders(*c).size(), static_cast<std::size_t>(kOrders));
}

// Position details and a statement many times the backlog cap go out whole, each record once and
// in order, on a connection that stays up: a lot per trade of a big day, then a statement line
// per trade once the day is settled.
TEST_F(BigAnswerTest, PositionDetailsAndAStatementBiggerThanTheBacklogCapArriveWhole) {
  constexpr int kTrades = 1500;  // details of about 8 times the 64 KiB cap
  const Listed rb = First(*trader_, "rb");
  ASSERT_NO_FATAL_FAILURE(RestartWithRows(wire::kOnRtnTrade, kTrades, [&](int n, const std::string& day) {
    CThostFtdcTradeField t{};
    SetText(t.BrokerID, "9999");
    SetText(t.InvestorID, "100001");
    SetText(t.InstrumentID, rb.id);
    SetText(t.ExchangeID, rb.exchange);
    SetText(t.TradeID, std::to_string(n));
    SetText(t.OrderSysID, std::to_string(n));
    SetText(t.TradingDay, day);
    SetText(t.TradeDate, day);
    SetText(t.TradeTime, "09:00:00");
    t.Direction = THOST_FTDC_D_Buy;
    t.OffsetFlag = THOST_FTDC_OF_Open;
    t.HedgeFlag = THOST_FTDC_HF_Speculation;
    t.Price = rb.pre_settlement;
    t.Volume = 1;
    return t;
  }));
  auto c = NewClient(THOST_TERT_QUICK, THOST_TERT_QUICK);
  ASSERT_TRUE(c->Open());

  CThostFtdcQryInvestorPositionDetailField qd{};
  const auto details = c->Call([&](auto* api, int id) { return api->ReqQryInvestorPositionDetail(&qd, id); },
                               "OnRspQryInvestorPositionDetail");
  ASSERT_TRUE(details) << "the connection was cut or the answer stopped";
  ASSERT_EQ(details->size(), static_cast<std::size_t>(kTrades));
  for (int n = 1; n <= kTrades; ++n) {
    const Callback& k = (*details)[static_cast<std::size_t>(n - 1)];
    ASSERT_EQ(GetText(k.As<CThostFtdcInvestorPositionDetailField>().TradeID), std::to_string(n));
    ASSERT_EQ(k.last, n == kTrades) << n;
  }

  ASSERT_EQ(front_.Ctl({"settle"}).exit_code, 0);
  c = NewClient(THOST_TERT_QUICK, THOST_TERT_QUICK);
  ASSERT_TRUE(c->Open());
  CThostFtdcQrySettlementInfoField qs{};
  const auto statement = c->Call([&](auto* api, int id) { return api->ReqQrySettlementInfo(&qs, id); },
                                 "OnRspQrySettlementInfo");
  ASSERT_TRUE(statement) << "the connection was cut or the answer stopped";
  ASSERT_GT(statement->size() * sizeof(CThostFtdcSettlementInfoField), std::size_t{3} << 16);  // 3 times the cap
  std::string content;
  for (std::size_t k = 0; k < statement->size(); ++k) {
    const auto& piece = (*statement)[k].As<CThostFtdcSettlementInfoField>();
    ASSERT_EQ(piece.SequenceNo, static_cast<int>(k + 1));
    ASSERT_EQ((*statement)[k].last, k + 1 == statement->size()) << k;
    content += piece.Content;
  }
  EXPECT_NE(sim::GbkToUtf8(content).find("共" + std::to_string(kTrades) + "条"), std::string::npos)
      << "the statement's count of trades";
  EXPECT_EQ(c->spi().Count("OnFrontDisconnected"), 0u);
}

}  // namespace
}  // namespace orvex::test
