// The figures of the quote board and the account panel, as texts with the tone they are drawn
// in; the panels only draw them. A figure whose divisor is 0 has no value (shown "--").
#pragma once

#include <array>
#include <optional>
#include <string>
#include <vector>

#include "ThostFtdcUserApiStruct.h"

namespace orvex::client {

// How a figure is coloured: by comparison with its reference (up red, down green, flat grey),
// or in a fixed colour.
enum class Tone { Up, Down, Flat, Red, Green, White, Grey, Gold };
Tone Compare(double value, double reference);

struct Figure {
  std::string label;
  std::string value;
  Tone tone = Tone::Grey;
};

// Commission of one lot at price p with volume multiple m: by money on the notional plus by
// volume per lot; 0 when p or m is 0; rounded to 4 decimals.
double CommissionPerLot(double byMoney, double byVolume, double price, int multiple);
// Lots the available money opens, at most `maxVolume` (the instrument's largest order); 0
// when nothing is available, none when a lot costs nothing known.
std::optional<long long> OpenLimit(double available, double perLot, int maxVolume);

// The close limits of the current instrument as the order-volume answers give them: close, and
// close-today where the exchange keeps today's lots apart.
class CloseLimits {
 public:
  void Take(const CThostFtdcQryMaxOrderVolumeField& answer);
  void Reset() { *this = CloseLimits{}; }
  int Long() const { return sellClose_ + sellCloseToday_; }  // 平多: sells
  int Short() const { return buyClose_ + buyCloseToday_; }   // 平空: buys

 private:
  int buyClose_ = 0, sellClose_ = 0, buyCloseToday_ = 0, sellCloseToday_ = 0;
};

// Everything the quote board shows, from the records it keeps.
struct BoardInputs {
  CThostFtdcInstrumentField instrument{};
  CThostFtdcDepthMarketDataField market{};
  CThostFtdcInstrumentCommissionRateField commission{};
  std::optional<CThostFtdcInstrumentMarginRateField> marginRate;  // the broker's, once answered
  CThostFtdcTradingAccountField account{};
  CloseLimits closeLimits;
  char marginPriceType = 0;  // of the broker trading parameters; 0 before they are known
};

struct BoardFigures {
  std::string name;  // the product's display name, "未知" when not found
  std::string code;
  Figure last;                  // value and tone only
  Figure change;                // "1.25%", signed
  std::array<Figure, 2> depth;  // 卖出 and 买入: label, price, tone
  std::array<std::string, 2> depthVolumes;
  std::array<Figure, 8> prices;   // 今开 昨收 最高 最低 涨停 跌停 增仓 持仓
  std::array<Figure, 6> trading;  // 开多 开空 保证金 平多 平空 手续费
  // The numbers behind the trading block.
  double longMarginPerLot = 0;
  double shortMarginPerLot = 0;
  double commissionPerLot = 0;
  std::optional<long long> openLongLimit;
  std::optional<long long> openShortLimit;
};

// The price the broker margins on: by the broker trading parameters' margin price type; the
// previous settlement when that is not known. The exchanges but CZCE give the average price
// times the volume multiple (turnover over volume).
double MarginPrice(char marginPriceType, const CThostFtdcDepthMarketDataField& market,
                   const CThostFtdcInstrumentField& instrument);
BoardFigures QuoteBoardFigures(const BoardInputs& in, const std::string& productName);
// The quote board's title row of `width` pixels: the code and the last price always, the change
// at the right edge while the three fit, and the name before the code in the room left
// (`nameRoom`, which may be less than the name needs: the board shortens it or leaves it out).
struct TitlePlan {
  int nameRoom = 0;
  bool change = true;
  int lastRight = 0;  // the last price is right-aligned here
};
TitlePlan PlanTitle(int width, int codeWidth, int lastWidth, int changeWidth);

// Prices of a connection that is not live are not prices to act on: every figure in grey.
void GreyOut(BoardFigures& figures);

// The account panel's figures.
double DynamicEquity(const CThostFtdcTradingAccountField& a);  // 动态权益: the balance
// 静态权益: what the day started with, with today's deposits and withdrawals.
double StaticEquity(const CThostFtdcTradingAccountField& a);
std::optional<double> ProfitRatePercent(const CThostFtdcTradingAccountField& a);  // 收益率%
std::optional<double> RiskPercent(const CThostFtdcTradingAccountField& a);        // 风险度

struct AccountFigures {
  Figure dynamicEquity;
  Figure risk;
  std::array<std::array<Figure, 2>, 6> table;  // label/value, label/value per row
};
AccountFigures AccountPanelFigures(const CThostFtdcTradingAccountField& a);

// The latency test's pick: the entry with the smallest time among those that answered; the
// first on ties; -1 when none answered (the selection then stays).
int FastestFront(const std::vector<long long>& millis);

}  // namespace orvex::client
