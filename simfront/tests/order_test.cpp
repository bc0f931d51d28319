// Orders through the SDK stand-in against a front with a still market: fills, queues, IOC and
// FOK, cancellation, refusals, and the figures of positions and funds they leave behind.
#include <gtest/gtest.h>

#include <map>

#include "simfront/tests/engine_fixture.h"

namespace orvex::test {
namespace {

class OrderTest : public EngineTest {};

TEST_F(OrderTest, ABuyFillsAtTheAskLevelByLevelAndTheRestQueuesUntilTheMarketComesToIt) {
  const Listed rb = First(*trader_, "rb");
  ASSERT_FALSE(rb.id.empty());
  const double p = rb.pre_settlement;
  Quote(rb, p - 1, p, 2);  // asks p, p+1, p+2 ... two lots each
  ASSERT_EQ(Send(*trader_, Order(rb, "1", THOST_FTDC_D_Buy, THOST_FTDC_OF_Open, p + 1, 5)), 0);
  ASSERT_TRUE(WaitStatus(*trader_, "1", THOST_FTDC_OST_PartTradedQueueing, 4));
  ASSERT_TRUE(WaitTrades(*trader_, "1", 2));

  auto calls = trader_->spi().Snapshot();
  auto orders = OrderReturns(calls, "1");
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
  EXPECT_NE(std::string(trades[0].TradeID), trades[1].TradeID);
  EXPECT_STREQ(trades[0].OrderSysID, orders[1].OrderSysID);
  EXPECT_EQ(trades[0].OffsetFlag, THOST_FTDC_OF_Open);
  EXPECT_EQ(trades[0].Direction, THOST_FTDC_D_Buy);
  // The order return of a fill comes before the fill.
  std::size_t lastOrder = 0, firstTrade = 0;
  for (std::size_t k = 0; k < calls.size(); ++k) {
    if (calls[k].name == "OnRtnOrder" && calls[k].As<CThostFtdcOrderField>().VolumeTraded == 2) lastOrder = k;
    if (calls[k].name == "OnRtnTrade" && firstTrade == 0) firstTrade = k;
  }
  EXPECT_LT(lastOrder, firstTrade);

  // The ask comes down to the order's price: the last lot trades there.
  Quote(rb, p - 2, p + 1, 3);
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
  EXPECT_NEAR(pos[0].OpenCost, (2 * p + 3 * (p + 1)) * rb.multiple, 1e-6);
  ExpectIdentities(Account(*trader_));
}

}  // namespace
}  // namespace orvex::test
