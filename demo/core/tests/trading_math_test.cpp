// Order references and the figures of the quote board and the account panel.
#include "demo/core/trading_math.h"

#include <gtest/gtest.h>

#include <cfloat>
#include <set>

#include "ThostFtdcUserApiDataType.h"
#include "demo/core/order_ref.h"
#include "demo/core/tests/core_testing.h"

namespace orvex::client {
namespace {

using test::Set;

TEST(OrderRef, CounterWithinASecondAndAcrossSeconds) {
  int now = 34215;
  OrderRefGenerator refs([&] { return now; });
  EXPECT_EQ(refs.Next(8888), "34215018888");
  EXPECT_EQ(refs.Next(8888), "34215028888");
  now = 34216;
  EXPECT_EQ(refs.Next(12345), "34216012345");
  now = 34210;  // a clock set back a little does not bring back old references
  EXPECT_EQ(refs.Next(8888), "34216028888");
  now = 86399;
  EXPECT_EQ(refs.Next(8888), "86399018888");
  now = 5;
  EXPECT_EQ(refs.Next(8888), "5018888");  // past midnight
}

TEST(OrderRef, NeverRepeatsPastAHundredInOneSecond) {
  int now = 34215;
  OrderRefGenerator refs([&] { return now; });
  std::set<std::string> seen;
  for (int i = 0; i < 250; ++i) ASSERT_TRUE(seen.insert(refs.Next(8888)).second) << i;
  // The borrowed seconds are not handed out again when the clock gets there.
  now = 34216;
  for (int i = 0; i < 250; ++i) ASSERT_TRUE(seen.insert(refs.Next(8888)).second) << i;
}

TEST(PerLotFigures, CommissionByVolumeIsPerLot) {
  // 3.5 per lot on a 3500 x 20 contract: 3.5, not 3.5 x 70000.
  EXPECT_DOUBLE_EQ(CommissionPerLot(0, 3.5, 3500, 20), 3.5);
  EXPECT_DOUBLE_EQ(CommissionPerLot(0.0001, 0, 3500, 20), 7.0);
  EXPECT_DOUBLE_EQ(CommissionPerLot(0.0001, 1, 3500, 20), 8.0);
  EXPECT_EQ(CommissionPerLot(0.0001, 3.5, 0, 20), 0);
  EXPECT_EQ(OpenLimit(100000, 7003.5, 1000), 14);
  EXPECT_EQ(OpenLimit(100000, 7003.5, 10), 10);  // never beyond the largest order
  EXPECT_EQ(OpenLimit(-5, 7003.5, 10), 0);
  EXPECT_EQ(OpenLimit(100000, 0, 10), std::nullopt);  // before any market data
}

// The quote board's margins are the broker's, on the price the broker margins on, and its
// limits are what an order may take.
TEST(BoardFigures, MarginsAndLimitsFromTheBrokersRates) {
  BoardInputs in;
  Set(in.instrument.InstrumentID, "IF2612");
  Set(in.instrument.ExchangeID, "CFFEX");
  in.instrument.VolumeMultiple = 300;
  in.instrument.PriceTick = 0.2;
  in.instrument.MaxLimitOrderVolume = 20;
  in.instrument.LongMarginRatio = 0.1;  // the exchange's: not what the broker holds
  Set(in.market.InstrumentID, "IF2612");
  in.market.PreSettlementPrice = 3800;
  in.market.LastPrice = 3810.4;
  in.market.UpperLimitPrice = 4180;
  in.market.LowerLimitPrice = 3420;
  in.commission.OpenRatioByMoney = 0.000023;
  CThostFtdcInstrumentMarginRateField rate{};
  rate.LongMarginRatioByMoney = 0.12;
  rate.ShortMarginRatioByMoney = 0.14;
  in.marginRate = rate;
  in.account.Available = 1000000;
  const BoardFigures f = QuoteBoardFigures(in, "沪深300股指");
  EXPECT_DOUBLE_EQ(f.longMarginPerLot, 3800 * 300 * 0.12);
  EXPECT_DOUBLE_EQ(f.shortMarginPerLot, 3800 * 300 * 0.14);
  // 1,000,000 / (136,800 + 4180 x 300 x 0.000023) = 7.3; short: 1,000,000 / 159,628.8 = 6.3.
  EXPECT_EQ(f.openLongLimit, 7);
  EXPECT_EQ(f.openShortLimit, 6);
  EXPECT_EQ(f.trading[0].value, "≤7");
  EXPECT_EQ(f.trading[2].value, "136800.00");  // money: two decimals, whatever the tick
  EXPECT_EQ(f.last.value, "3810.4");
  EXPECT_EQ(f.change.value, "0.27%");
  // A margin price type of the latest price margins on the last price.
  in.marginPriceType = THOST_FTDC_MPT_SettlementPrice;
  EXPECT_DOUBLE_EQ(QuoteBoardFigures(in, "").longMarginPerLot, 3810.4 * 300 * 0.12);
  // A cheap contract is held to the largest order.
  in.account.Available = 1e9;
  EXPECT_EQ(QuoteBoardFigures(in, "").openLongLimit, 20);
}

TEST(BoardFigures, AbsentPricesAndFallingMarkets) {
  BoardInputs in;
  in.instrument.PriceTick = 1;
  in.market.PreSettlementPrice = 3600;
  in.market.LastPrice = 3500;
  in.market.AskPrice1 = DBL_MAX;
  in.market.BidPrice1 = 3499;
  const BoardFigures f = QuoteBoardFigures(in, "");
  EXPECT_EQ(f.name, "未知");
  EXPECT_EQ(f.depth[0].value, "--");
  EXPECT_EQ(f.depth[1].value, "3499");
  EXPECT_EQ(f.change.value, "-2.78%");
  EXPECT_EQ(f.last.tone, Tone::Down);
  EXPECT_EQ(f.trading[0].value, "≤--");  // no margin rate, no market ratio: no limit to show
}

// The average price the exchanges but CZCE give is turnover over volume: the price times the
// volume multiple. The broker's average-price margins divide it back.
TEST(BoardFigures, AveragePriceMarginsArePerUnit) {
  struct Case {
    const char* exchange;
    int multiple;
    double averagePrice;
    double wantPrice;
  };
  const Case cases[] = {{"SHFE", 10, 35410, 3541}, {"CFFEX", 300, 3810.4 * 300, 3810.4}, {"CZCE", 20, 1314, 1314}};
  for (const Case& c : cases) {
    CThostFtdcInstrumentField i{};
    Set(i.ExchangeID, c.exchange);
    i.VolumeMultiple = c.multiple;
    CThostFtdcDepthMarketDataField m{};
    m.PreSettlementPrice = 1000;
    m.AveragePrice = c.averagePrice;
    EXPECT_DOUBLE_EQ(MarginPrice(THOST_FTDC_MPT_AveragePrice, m, i), c.wantPrice) << c.exchange;
    m.AveragePrice = 0;  // nothing traded yet: the previous settlement
    EXPECT_DOUBLE_EQ(MarginPrice(THOST_FTDC_MPT_AveragePrice, m, i), 1000) << c.exchange;
  }
}

// Money shows two decimals whatever the tick; a fee by volume shows before any market, one by
// money waits for a price.
TEST(BoardFigures, MarginAndFeeTexts) {
  BoardInputs in;
  Set(in.instrument.ExchangeID, "CZCE");
  in.instrument.VolumeMultiple = 20;
  in.instrument.PriceTick = 1;
  in.instrument.MaxLimitOrderVolume = 1000;
  CThostFtdcInstrumentMarginRateField rate{};
  rate.LongMarginRatioByMoney = 0.11;
  rate.ShortMarginRatioByMoney = 0.11;
  in.marginRate = rate;
  in.commission.OpenRatioByVolume = 3.5;
  EXPECT_EQ(QuoteBoardFigures(in, "").trading[5].value, "3.50");  // before the first market
  in.commission.OpenRatioByMoney = 0.0001;
  EXPECT_EQ(QuoteBoardFigures(in, "").trading[5].value, "--");
  in.commission.OpenRatioByMoney = 0;
  in.market.PreSettlementPrice = 1314;
  in.market.LastPrice = 1293;
  const BoardFigures f = QuoteBoardFigures(in, "");
  EXPECT_EQ(f.trading[2].value, "2890.80");  // 1314 x 20 x 11%, not 2891
  EXPECT_EQ(f.trading[5].value, "3.50");
}

// While the connection is not live every figure is grey: no price looks like a live one.
TEST(BoardFigures, GreyedWhenNotLive) {
  BoardInputs in;
  in.instrument.PriceTick = 1;
  in.market.PreSettlementPrice = 3600;
  in.market.LastPrice = 3650;
  in.market.AskPrice1 = 3651;
  BoardFigures f = QuoteBoardFigures(in, "");
  EXPECT_EQ(f.last.tone, Tone::Up);
  GreyOut(f);
  EXPECT_EQ(f.last.tone, Tone::Grey);
  EXPECT_EQ(f.depth[0].tone, Tone::Grey);
  EXPECT_EQ(f.trading[0].tone, Tone::Grey);
  EXPECT_EQ(f.last.value, "3650");  // the figures stay, only their colour goes
}

// The board's title: the code and the last price always; the change while they all fit; the
// name in what is left.
TEST(BoardFigures, TitleKeepsCodeAndLastPrice) {
  struct Case {
    int code, last, change;
    bool change_shown;
    int nameRoom;
  };
  const Case cases[] = {{55, 32, 35, true, 175 - 2 - 35 - 4 - 32 - 4 - 55 - 2},
                        {100, 40, 35, false, 175 - 2 - 40 - 4 - 100 - 2},
                        {140, 40, 35, false, 0}};
  for (const Case& c : cases) {
    const TitlePlan plan = PlanTitle(175, c.code, c.last, c.change);
    EXPECT_EQ(plan.change, c.change_shown) << c.code;
    EXPECT_EQ(plan.nameRoom, c.nameRoom) << c.code;
    if (c.nameRoom > 0) {
      EXPECT_LE(2 + plan.nameRoom + c.code, plan.lastRight - c.last) << c.code;
    }
  }
}

TEST(BoardFigures, CloseLimitsAddTodaysWhereTheyAreApart) {
  CloseLimits limits;
  CThostFtdcQryMaxOrderVolumeField a{};
  a.Direction = THOST_FTDC_D_Sell;
  a.OffsetFlag = THOST_FTDC_OF_Close;
  a.MaxVolume = 4;
  limits.Take(a);
  a.OffsetFlag = THOST_FTDC_OF_CloseToday;
  a.MaxVolume = 3;
  limits.Take(a);
  a.Direction = THOST_FTDC_D_Buy;
  a.OffsetFlag = THOST_FTDC_OF_Open;
  a.MaxVolume = 99;  // opening answers are no close limit
  limits.Take(a);
  EXPECT_EQ(limits.Long(), 7);
  EXPECT_EQ(limits.Short(), 0);
}

// CTP's balance already holds the position profit: the dynamic equity is the balance; the
// static equity is what the day started with, with today's money in and out.
TEST(AccountFigures, EquitiesAndSignedProfits) {
  CThostFtdcTradingAccountField a{};
  a.PreBalance = 1000000;
  a.PreCredit = 1000;
  a.PreMortgage = 2000;
  a.Mortgage = 500;
  a.Deposit = 30000;
  a.Withdraw = 10000;
  a.PositionProfit = -3120;
  a.CloseProfit = 800;
  a.Commission = 12.5;
  a.Balance = 1000000 + 30000 - 10000 - 3120 + 800 - 12.5;
  a.CurrMargin = 20000;
  const AccountFigures f = AccountPanelFigures(a);
  EXPECT_EQ(f.dynamicEquity.value, "1017667.50");
  EXPECT_EQ(f.table[0][0].label, "静态权益");
  EXPECT_EQ(f.table[0][0].value, "1017500.00");
  EXPECT_EQ(f.table[1][0].value, "-3120.00");
  EXPECT_EQ(f.table[1][0].tone, Tone::Down);
  EXPECT_EQ(f.table[1][1].value, "800.00");
  EXPECT_EQ(f.table[0][1].value, "-15.60");  // 收益率% = -3120 / 20000
  EXPECT_EQ(f.risk.value, "1.97%");
}

TEST(AccountFigures, NoQuotientWithoutADivisor) {
  CThostFtdcTradingAccountField a{};
  a.Balance = 1000000;
  a.PositionProfit = 500;
  EXPECT_EQ(ProfitRatePercent(a), std::nullopt);
  a.CurrMargin = 20000;
  EXPECT_EQ(ProfitRatePercent(a), 2.5);
  EXPECT_EQ(RiskPercent(a), 2.0);
  a.Balance = 0;
  EXPECT_EQ(RiskPercent(a), std::nullopt);
  a.CurrMargin = 0;
  EXPECT_EQ(AccountPanelFigures(a).table[0][1].value, "--");
  EXPECT_EQ(AccountPanelFigures(a).risk.value, "--");
}

TEST(LatencyTest, UnreachableFrontsNeverWin) {
  EXPECT_EQ(FastestFront({-1, 12, 7, 7}), 2);
  EXPECT_EQ(FastestFront({-1, -1, -1, -1}), -1);
  EXPECT_EQ(FastestFront({0, -1}), 0);
}

}  // namespace
}  // namespace orvex::client
