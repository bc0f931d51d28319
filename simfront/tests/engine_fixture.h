// A front with a still market (prices move only by trades and `ctl quote`) and a confirmed
// trader on it, with helpers to place orders and read the returns they cause.
#pragma once

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <string>
#include <vector>

#include "sdk/protocol/errors.h"
#include "sdk/protocol/wire.h"
#include "simfront/tests/front_fixture.h"

namespace orvex::test {

using wire::GetText;
using wire::SetText;

// Drives a running front through its client API and control tool, and reads back what the client
// was told. A test picks a contract with First, sets its market with Quote, builds a request with
// Order, hands it to Send, then waits in WaitStatus or WaitTrades for the callbacks. Those waits
// scan what the client's spi has recorded, through OrderReturns and TradeReturns, so an order is
// followed by its OrderRef alone. Account and PositionsOf query the outcome. The setup confirms
// the settlement for the shared trader before a test body runs.
struct Listed {
  std::string id;
  std::string exchange;
  double tick = 0;
  int multiple = 0;
  double pre_settlement = 0;
  double upper = 0;
  double lower = 0;
};

// Returns of one order, by OrderRef, as a client saw them.
inline std::vector<CThostFtdcOrderField> OrderReturns(const std::vector<Callback>& calls, const std::string& ref) {
  // Kept in callback order, so an order that changes state can appear more than once. Only the
  // OrderRef is compared: two orders with one ref in the same recording would mix.
  std::vector<CThostFtdcOrderField> v;
  for (const auto& k : calls)
    if (k.name == "OnRtnOrder" && GetText(k.As<CThostFtdcOrderField>().OrderRef) == ref)
      v.push_back(k.As<CThostFtdcOrderField>());
  return v;
}

inline std::vector<CThostFtdcTradeField> TradeReturns(const std::vector<Callback>& calls, const std::string& ref) {
  std::vector<CThostFtdcTradeField> v;
  for (const auto& k : calls)
    if (k.name == "OnRtnTrade" && GetText(k.As<CThostFtdcTradeField>().OrderRef) == ref)
      v.push_back(k.As<CThostFtdcTradeField>());
  return v;
}

class EngineTest : public FrontTest {
 protected:
  std::vector<std::string> FrontArgs() const override { return {"--tick-ms", "0"}; }

  void SetUp() override {
    FrontTest::SetUp();
    // The base setup has to come first, and Confirm needs the client that the login returns.
    trader_ = LoggedIn();
    Confirm(*trader_);
  }

  static void Confirm(Client& c) {
    CThostFtdcSettlementInfoConfirmField q{};
    auto a = c.Call([&](auto* api, int id) { return api->ReqSettlementInfoConfirm(&q, id); },
                    "OnRspSettlementInfoConfirm");
    ASSERT_EQ(ErrorOf(a), 0);
  }

  // The first listed contract of a product, with its quote.
  Listed First(Client& c, const std::string& product) {
    CThostFtdcQryInstrumentField qi{};
    SetText(qi.ProductID, product);
    auto list = c.Call([&](auto* api, int id) { return api->ReqQryInstrument(&qi, id); }, "OnRspQryInstrument");
    Listed l;
    // No answer, or a first callback without a body, gives a Listed with an empty id and zero
    // prices rather than a failed test.
    if (!list || !list->front().has_body()) return l;
    const auto f = list->front().As<CThostFtdcInstrumentField>();
    l.id = f.InstrumentID;
    l.exchange = f.ExchangeID;
    l.tick = f.PriceTick;
    l.multiple = f.VolumeMultiple;
    // The limits and the pre-settlement price come from the market data answer, so a second query
    // is needed.
    const auto md = MarketOf(c, l.id);
    l.pre_settlement = md.PreSettlementPrice;
    l.upper = md.UpperLimitPrice;
    l.lower = md.LowerLimitPrice;
    return l;
  }

  CThostFtdcDepthMarketDataField MarketOf(Client& c, const std::string& id) {
    CThostFtdcQryDepthMarketDataField q{};
    SetText(q.InstrumentID, id);
    auto a = c.Call([&](auto* api, int rid) { return api->ReqQryDepthMarketData(&q, rid); }, "OnRspQryDepthMarketData");
    return a && a->front().has_body() ? a->front().As<CThostFtdcDepthMarketDataField>() : CThostFtdcDepthMarketDataField{};
  }

  // Sets the quote; asserts that ctl took it.
  void Quote(const Listed& l, double bid, double ask, int volume, double last = 0) {
    std::vector<std::string> args = {"quote", "--instrument", l.id, "--bid", Num(bid), "--ask", Num(ask),
                                     "--volume", std::to_string(volume)};
    // The default of 0 means that no last price is passed to ctl.
    if (last > 0) {
      args.push_back("--last");
      args.push_back(Num(last));
    }
    CtlResult r = front_.Ctl(args);
    ASSERT_EQ(r.exit_code, 0) << r.err;
  }

  static std::string Num(double v) {
    char buf[32];
    // Six significant digits with trailing zeros dropped: 3500.0 becomes "3500" and 3512.5 becomes
    // "3512.5".
    std::snprintf(buf, sizeof(buf), "%.6g", v);
    return buf;
  }

  static CThostFtdcInputOrderField Order(const Listed& l, const std::string& ref, char direction, char offset,
                                         double price, int volume) {
    // Zeroed first, so the text fields not set below stay empty and the combined flags end after
    // their first character.
    CThostFtdcInputOrderField o{};
    SetText(o.BrokerID, "9999");
    SetText(o.InvestorID, "100001");
    SetText(o.UserID, "100001");
    SetText(o.InstrumentID, l.id);
    SetText(o.ExchangeID, l.exchange);
    SetText(o.OrderRef, ref);
    o.OrderPriceType = THOST_FTDC_OPT_LimitPrice;
    o.Direction = direction;
    o.CombOffsetFlag[0] = offset;
    o.CombHedgeFlag[0] = THOST_FTDC_HF_Speculation;
    o.LimitPrice = price;
    o.VolumeTotalOriginal = volume;
    o.TimeCondition = THOST_FTDC_TC_GFD;
    o.VolumeCondition = THOST_FTDC_VC_AV;
    o.MinVolume = 1;
    o.ContingentCondition = THOST_FTDC_CC_Immediately;
    o.ForceCloseReason = THOST_FTDC_FCC_NotForceClose;
    return o;
  }

  // Sends an order; the request result (0 when sent).
  int Send(Client& c, CThostFtdcInputOrderField o) {
    return c.api()->ReqOrderInsert(&o, 0);
  }

  // Waits until the order `ref` has a return in `status` (and `traded` lots traded, if >= 0).
  bool WaitStatus(Client& c, const std::string& ref, char status, int traded = -1) {
    // The whole recording is searched, so a return that came before the call counts, as does a
    // status the order has since left.
    return c.spi().WaitFor([&](const std::vector<Callback>& calls) {
      for (const auto& o : OrderReturns(calls, ref))
        if (o.OrderStatus == status && (traded < 0 || o.VolumeTraded == traded)) return true;
      return false;
    });
  }

  // Waits until the order `ref` has `n` trade returns.
  bool WaitTrades(Client& c, const std::string& ref, std::size_t n) {
    return c.spi().WaitFor([&](const std::vector<Callback>& calls) { return TradeReturns(calls, ref).size() >= n; });
  }

  CThostFtdcTradingAccountField Account(Client& c) {
    CThostFtdcQryTradingAccountField q{};
    auto a = c.Call([&](auto* api, int id) { return api->ReqQryTradingAccount(&q, id); }, "OnRspQryTradingAccount");
    return a && a->front().has_body() ? a->front().As<CThostFtdcTradingAccountField>() : CThostFtdcTradingAccountField{};
  }

  std::vector<CThostFtdcInvestorPositionField> PositionsOf(Client& c, const std::string& id = "") {
    CThostFtdcQryInvestorPositionField q{};
    SetText(q.InstrumentID, id);
    auto a = c.Call([&](auto* api, int rid) { return api->ReqQryInvestorPosition(&q, rid); }, "OnRspQryInvestorPosition");
    std::vector<CThostFtdcInvestorPositionField> v;
    // No answer and an answer without bodies both give an empty vector.
    if (a)
      for (const auto& k : *a)
        if (k.has_body()) v.push_back(k.As<CThostFtdcInvestorPositionField>());
    return v;
  }

  // The identities that tie the account's figures together.
  static void ExpectIdentities(const CThostFtdcTradingAccountField& a) {
    // For example, 1000000 brought forward, 200 closed profit, a 50 open loss and 10 commission
    // make a balance of 1000140.
    EXPECT_NEAR(a.Balance, a.PreBalance + a.Deposit - a.Withdraw + a.CloseProfit + a.PositionProfit - a.Commission, 1e-6);
    EXPECT_NEAR(a.Available, a.Balance - a.CurrMargin - a.FrozenMargin - a.FrozenCommission, 1e-6);
    // Open profit cannot be withdrawn, while an open loss is already inside Available. With 900000
    // available, a profit of 500 leaves 899500 and a loss of 500 leaves 900000.
    EXPECT_NEAR(a.WithdrawQuota, std::max(0.0, a.Available - std::max(0.0, a.PositionProfit)), 1e-6);
  }

  std::unique_ptr<Client> trader_;
};

}  // namespace orvex::test
