// Order references, derived prices, steps, sizing and the panels' figures.
#include "demo/core/trading_math.h"

#include <gtest/gtest.h>

#include <set>

#include "demo/core/order_ref.h"

namespace orvex::client {
namespace {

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

TEST(DerivedPrices, SixTypesBothCloseTypes) {
  const QuoteValues q{3500, 3499, 3501, 3675, 3325, 1};
  struct Case {
    int type;
    int close;
    std::optional<double> want;
  };
  const Case cases[] = {
      {kPriceLimit, kCloseLong, std::nullopt}, {kPriceLast, kCloseLong, 3500},  {kPriceOpposite, kCloseLong, 3501},
      {kPriceOpposite, kCloseShort, 3499},     {kPriceOverOne, kCloseLong, 3502}, {kPriceOverOne, kCloseShort, 3498},
      {kPriceUpper, kCloseShort, 3675},        {kPriceLower, kCloseLong, 3325},
  };
  for (const Case& c : cases) EXPECT_EQ(DerivedPrice(c.type, c.close, q), c.want) << c.type << " " << c.close;
  // Before any market data every derived price is 0.
  EXPECT_EQ(DerivedPrice(kPriceUpper, kCloseLong, QuoteValues{}), 0.0);
}

TEST(PriceSteps, StopAtTheLimitsWithinTheTolerance) {
  const QuoteValues q{0, 0, 0, 3675, 3325, 1};
  EXPECT_EQ(PriceStepUp(3674, q), 3675);
  EXPECT_EQ(PriceStepUp(3675, q), 3675);
  EXPECT_EQ(PriceStepUp(3675 - 5e-8, q), 3675 - 5e-8);  // within 1e-7 counts as at the limit
  EXPECT_EQ(PriceStepDown(3326, q), 3325);
  EXPECT_EQ(PriceStepDown(3325, q), 3325);
  EXPECT_EQ(PriceStepUp(0, QuoteValues{}), 0);  // no market yet: "+" does nothing
  EXPECT_EQ(VolumeStepDown(1), 1);
  EXPECT_EQ(VolumeStepDown(2), 1);
  EXPECT_EQ(VolumeStepUp(1), 2);
}

TEST(Sizing, SharesOfTheReference) {
  struct Case {
    int reference;
    Sizing sizing;
    int want;
  };
  const Case cases[] = {{1, Sizing::Half, 1}, {7, Sizing::Half, 3}, {7, Sizing::Third, 2},
                        {2, Sizing::Third, 1}, {0, Sizing::Full, 1}, {9, Sizing::Full, 9}};
  for (const Case& c : cases) EXPECT_EQ(SizedVolume(c.reference, c.sizing), c.want);
}

TEST(Prices, TypedPricesGoOutOnTheTick) {
  EXPECT_EQ(RoundToTick(3512.2, 0.2), 3512.2);
  EXPECT_EQ(RoundToTick(static_cast<float>(3512.2), 0.2), 3512.2);  // a float-read box value is mended
  EXPECT_EQ(RoundToTick(3512.3, 0.2), 3512.4);
  EXPECT_EQ(RoundToTick(101.0051, 0.005), 101.005);
  EXPECT_EQ(RoundToTick(7.5, 0), 7.5);
  EXPECT_EQ(TickDecimals(0.2), 1);
  EXPECT_EQ(TickDecimals(1), 0);
  EXPECT_EQ(TickDecimals(0.005), 3);
}

TEST(PerLotFigures, CommissionByVolumeIsPerLot) {
  // 3.5 per lot on a 3500 x 20 contract: 3.5, not 3.5 x 70000.
  EXPECT_DOUBLE_EQ(CommissionPerLot(0, 3.5, 3500, 20), 3.5);
  EXPECT_DOUBLE_EQ(CommissionPerLot(0.0001, 0, 3500, 20), 7.0);
  EXPECT_DOUBLE_EQ(CommissionPerLot(0.0001, 1, 3500, 20), 8.0);
  EXPECT_EQ(CommissionPerLot(0.0001, 3.5, 0, 20), 0);
  EXPECT_DOUBLE_EQ(MarginPerLot(3500, 20, 0.1), 7000);
  EXPECT_EQ(OpenLimit(100000, 7000, 3.5), 14);
  EXPECT_EQ(OpenLimit(100000, 0, 0), std::nullopt);  // before any market data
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
  EXPECT_EQ(AccountTable(a)[0][1].value, "--");
  EXPECT_EQ(AccountTable(a)[1][0].value, "500.00");
}

TEST(LatencyTest, UnreachableFrontsNeverWin) {
  EXPECT_EQ(FastestFront({-1, 12, 7, 7}), 2);
  EXPECT_EQ(FastestFront({-1, -1, -1, -1}), -1);
  EXPECT_EQ(FastestFront({0, -1}), 0);
}

}  // namespace
}  // namespace orvex::client

#include "demo/core/close_plan.h"

namespace orvex::client {
namespace {

TEST(ClosePlan, TodayAndYesterdayApartOnlyWhereTheExchangeKeepsThem) {
  struct Case {
    std::string exchange;
    int volume, today;
    std::vector<std::pair<char, int>> want;
  };
  const Case cases[] = {
      {"CZCE", 5, 3, {{'1', 5}}},
      {"SHFE", 5, 3, {{'3', 3}, {'1', 2}}},
      {"INE", 2, 3, {{'3', 2}}},
      {"SHFE", 2, 0, {{'1', 2}}},
      {"SHFE", 0, 1, {}},
  };
  for (const Case& c : cases) {
    std::vector<std::pair<char, int>> got;
    for (const CloseLeg& leg : PlanClose(c.exchange, c.volume, c.today)) got.emplace_back(leg.offset, leg.volume);
    EXPECT_EQ(got, c.want) << c.exchange << " " << c.volume;
  }
}

}  // namespace
}  // namespace orvex::client
