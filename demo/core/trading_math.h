// The order entry's derived prices, steps and sizing, and the per-lot and account figures of
// the quote board and account panel. A figure whose divisor is 0 has no value (shown "--").
#pragma once

#include <array>
#include <optional>
#include <string>
#include <vector>

#include "ThostFtdcUserApiStruct.h"

namespace orvex::client {

// Item values of the price-type combo.
enum PriceType : int {
  kPriceLimit = 88,     // 限价: the box as typed
  kPriceLast = 89,      // 最新价
  kPriceOpposite = 90,  // 对手价
  kPriceOverOne = 91,   // 超一价
  kPriceUpper = 92,     // 涨停价
  kPriceLower = 93,     // 跌停价
};
// Item values of the close-type combo (the CTP direction of the closing order's position).
enum CloseType : int { kCloseShort = 48, kCloseLong = 49 };

struct QuoteValues {
  double last = 0, bid1 = 0, ask1 = 0, upper = 0, lower = 0, tick = 0;
};
QuoteValues QuoteOf(const CThostFtdcDepthMarketDataField& market, double priceTick);

// The price a market-following type puts into the box; none for 限价 (or an unknown type).
std::optional<double> DerivedPrice(int priceType, int closeType, const QuoteValues& q);

// "+" only while below the upper limit, "-" only while above the lower limit (1e-7 tolerance).
double PriceStepUp(double price, const QuoteValues& q);
double PriceStepDown(double price, const QuoteValues& q);
int VolumeStepUp(int volume);
int VolumeStepDown(int volume);  // never below 1 by this step

enum class Sizing { Full, Half, Third };
// The share of the reference volume; 0 becomes 1.
int SizedVolume(int reference, Sizing sizing);

// The price as it goes out: the typed decimal rounded to the nearest tick (no tick: as typed).
double RoundToTick(double price, double tick);
// Digits after the point of a price tick (0.2 -> 1, 0.005 -> 3, 1 -> 0).
int TickDecimals(double tick);

// Commission of one lot at price p with volume multiple m: by money on the notional plus by
// volume per lot; 0 when p or m is 0; rounded to 4 decimals.
double CommissionPerLot(double byMoney, double byVolume, double price, int multiple);
double MarginPerLot(double lastPrice, int multiple, double longMarginRatio);
// Lots the available money opens: none when margin plus commission per lot is not positive.
std::optional<long long> OpenLimit(double available, double marginPerLot, double commissionPerLot);

// The account panel's figures.
std::optional<double> ProfitRatePercent(const CThostFtdcTradingAccountField& a);  // 收益率%
std::optional<double> RiskPercent(const CThostFtdcTradingAccountField& a);        // 风险度
double DynamicEquity(const CThostFtdcTradingAccountField& a);                      // 动态权益

struct AccountCell {
  std::string label;
  std::string value;
};
// Six rows of label/value, label/value, values with two decimals ("--" without a value).
std::array<std::array<AccountCell, 2>, 6> AccountTable(const CThostFtdcTradingAccountField& a);

// The latency test's pick: the entry with the smallest time among those that answered; the
// first on ties; -1 when none answered (the selection then stays).
int FastestFront(const std::vector<long long>& millis);

}  // namespace orvex::client
