#include "demo/core/trading_math.h"

#include <cmath>

#include "demo/core/rows.h"

namespace orvex::client {
namespace {

constexpr double kTolerance = 1e-7;

double Round(double v, int decimals) {
  const double scale = std::pow(10.0, decimals);
  return std::round(v * scale) / scale;
}

std::string Money(std::optional<double> v) { return v ? TwoDecimals(*v) : std::string("--"); }

}  // namespace

QuoteValues QuoteOf(const CThostFtdcDepthMarketDataField& m, double priceTick) {
  return {m.LastPrice, m.BidPrice1, m.AskPrice1, m.UpperLimitPrice, m.LowerLimitPrice, priceTick};
}

std::optional<double> DerivedPrice(int priceType, int closeType, const QuoteValues& q) {
  const bool closeLong = closeType == kCloseLong;
  switch (priceType) {
    case kPriceLast:
      return q.last;
    case kPriceOpposite:
      return closeLong ? q.ask1 : q.bid1;
    case kPriceOverOne:
      return closeLong ? q.ask1 + q.tick : q.bid1 - q.tick;
    case kPriceUpper:
      return q.upper;
    case kPriceLower:
      return q.lower;
    default:
      return std::nullopt;
  }
}

double PriceStepUp(double price, const QuoteValues& q) {
  return price < q.upper - kTolerance ? price + q.tick : price;
}

double PriceStepDown(double price, const QuoteValues& q) {
  return price > q.lower + kTolerance ? price - q.tick : price;
}

int VolumeStepUp(int volume) { return volume + 1; }
int VolumeStepDown(int volume) { return volume >= 2 ? volume - 1 : volume; }

int SizedVolume(int reference, Sizing sizing) {
  const int share = sizing == Sizing::Full ? reference : sizing == Sizing::Half ? reference / 2 : reference / 3;
  return share == 0 ? 1 : share;
}

double RoundToTick(double price, double tick) {
  if (!(tick > 0) || !std::isfinite(price)) return price;
  const double ticks = std::round(price / tick);
  // Written with the tick's own decimals so that 3512.2 stays 3512.2 and not 3512.2000000000003.
  return Round(ticks * tick, TickDecimals(tick));
}

int TickDecimals(double tick) {
  for (int decimals = 0; decimals < 10; ++decimals) {
    const double scaled = tick * std::pow(10.0, decimals);
    if (std::fabs(scaled - std::round(scaled)) < 1e-6) return decimals;
  }
  return 10;
}

double CommissionPerLot(double byMoney, double byVolume, double price, int multiple) {
  if (price == 0 || multiple == 0) return 0;
  const double notional = price * multiple;
  return Round(byMoney * notional + byVolume, 4);
}

double MarginPerLot(double lastPrice, int multiple, double longMarginRatio) {
  return lastPrice * multiple * longMarginRatio;
}

std::optional<long long> OpenLimit(double available, double marginPerLot, double commissionPerLot) {
  const double perLot = marginPerLot + commissionPerLot;
  if (!(perLot > kTolerance) || !std::isfinite(available)) return std::nullopt;
  return static_cast<long long>(std::floor(available / perLot));
}

std::optional<double> ProfitRatePercent(const CThostFtdcTradingAccountField& a) {
  const double margin = a.CurrMargin + a.SpecProductMargin;
  if (std::fabs(margin) <= kTolerance) return std::nullopt;
  return Round((a.PositionProfit + a.SpecProductPositionProfit) / margin * 100, 2);
}

std::optional<double> RiskPercent(const CThostFtdcTradingAccountField& a) {
  if (std::fabs(a.Balance) <= kTolerance) return std::nullopt;
  return Round((a.CurrMargin + a.SpecProductMargin) / a.Balance * 100, 2);
}

double DynamicEquity(const CThostFtdcTradingAccountField& a) { return a.Balance + a.PositionProfit; }

std::array<std::array<AccountCell, 2>, 6> AccountTable(const CThostFtdcTradingAccountField& a) {
  // The 6.7-series account record carries no option market value; the simulated front keeps
  // no option premium either, so the cell shows 0.
  constexpr double kOptionMarketValue = 0;
  return {{
      {{{"静态权益", TwoDecimals(a.Balance)}, {"收益率%", Money(ProfitRatePercent(a))}}},
      {{{"持仓盈亏", TwoDecimals(a.PositionProfit + a.SpecProductPositionProfit)},
        {"平仓盈亏", TwoDecimals(a.CloseProfit + a.SpecProductCloseProfit)}}},
      {{{"可用资金", TwoDecimals(a.Available)}, {"可取资金", TwoDecimals(a.WithdrawQuota)}}},
      {{{"期权市值", TwoDecimals(kOptionMarketValue)}, {"冻结资金", TwoDecimals(a.FrozenCash)}}},
      {{{"手续费", TwoDecimals(a.Commission + a.SpecProductCommission)},
        {"冻结手续费", TwoDecimals(a.FrozenCommission)}}},
      {{{"当前保证金", TwoDecimals(a.CurrMargin + a.SpecProductMargin)},
        {"冻结保证金", TwoDecimals(a.FrozenMargin + a.SpecProductFrozenMargin)}}},
  }};
}

int FastestFront(const std::vector<long long>& millis) {
  int best = -1;
  for (std::size_t i = 0; i < millis.size(); ++i) {
    if (millis[i] < 0) continue;
    if (best < 0 || millis[i] < millis[static_cast<std::size_t>(best)]) best = static_cast<int>(i);
  }
  return best;
}

}  // namespace orvex::client
