/*
 * Turns CTP market, instrument, rate and account records into display texts with a tone, together
 * with the per-lot numbers behind them. QuoteBoardFigures works from prices to money: it picks a
 * margin price, derives margin and commission per lot, and divides the available money by their
 * sum to get the opening limits. AccountPanelFigures builds the account table and leaves a ratio
 * empty when its divisor is about 0. CloseLimits collects query answers between calls, and GreyOut
 * recolours figures that were built before; the other functions depend on their arguments alone.
 */
#include "demo/core/trading_math.h"

#include <algorithm>
#include <cmath>
#include <string_view>

#include "ThostFtdcUserApiDataType.h"
#include "demo/core/gbk.h"
#include "demo/core/rows.h"
#include "demo/core/trading_model.h"

namespace orvex::client {
namespace {

// Differences up to this size count as equal and amounts up to it as zero, which absorbs binary
// rounding.
constexpr double kTolerance = 1e-7;

// Scales, rounds half away from zero and scales back: 3.14159 at 4 decimals becomes 31416 and then
// 3.1416.
double Round(double v, int decimals) {
  const double scale = std::pow(10.0, decimals);
  return std::round(v * scale) / scale;
}

// No value shows as "--", so it cannot be mistaken for a computed 0.
std::string Money(std::optional<double> v) { return v ? TwoDecimals(*v) : std::string("--"); }

// A price of the market: absent and 0 both show as no price.
bool Known(double v) { return !IsAbsent(v) && std::fabs(v) > kTolerance; }

std::string Limit(std::optional<long long> lots) { return "≤" + (lots ? std::to_string(*lots) : std::string("--")); }

// Margin of one lot at the broker's rate: by money on the margin price, plus by volume.
double MarginPerLot(double byMoney, double byVolume, double price, int multiple) {
  // The amount per lot is dropped too when price or multiple is unknown. QuoteBoardFigures reads
  // the resulting 0 as "margin unknown" and gives no opening limit.
  if (!Known(price) || multiple == 0) return 0;
  // A price of 3500, a multiple of 20 and a ratio of 0.09 give 6300, to which the amount per lot
  // is added.
  return price * multiple * byMoney + byVolume;
}

}  // namespace

Tone Compare(double value, double reference) {
  // An absent price on either side is neither a rise nor a fall.
  if (IsAbsent(value) || IsAbsent(reference)) return Tone::Flat;
  if (value - reference > kTolerance) return Tone::Up;
  if (reference - value > kTolerance) return Tone::Down;
  return Tone::Flat;
}

double CommissionPerLot(double byMoney, double byVolume, double price, int multiple) {
  if (!Known(price) || multiple == 0) return 0;
  // A rate of 0.0001 at price 3500 and multiple 20 is 7; with 1.5 per lot the commission is 8.5.
  return Round(byMoney * price * multiple + byVolume, 4);
}

std::optional<long long> OpenLimit(double available, double perLot, int maxVolume) {
  // The negated comparison also rejects a NaN cost, which a plain "<=" would let through.
  if (!(perLot > kTolerance) || IsAbsent(available)) return std::nullopt;
  if (available <= 0) return 0;
  // The small addition keeps an exact fit from losing a lot when the quotient lands just below a
  // whole number. 20000 available at 6303 per lot is about 3.17, so 3 lots.
  const long long lots = static_cast<long long>(std::floor(available / perLot + 1e-9));
  // A negative maxVolume is raised to 0, since clamp needs its bounds in order.
  return std::clamp<long long>(lots, 0, std::max(0, maxVolume));
}

// An answer replaces the slot chosen by its direction and offset, so a repeated answer does not
// add up. Answers for other offsets, such as the open query in InstrumentQueries, change nothing.
void CloseLimits::Take(const CThostFtdcQryMaxOrderVolumeField& a) {
  const bool buy = a.Direction == THOST_FTDC_D_Buy;
  if (a.OffsetFlag == THOST_FTDC_OF_Close || a.OffsetFlag == THOST_FTDC_OF_CloseYesterday) {
    (buy ? buyClose_ : sellClose_) = a.MaxVolume;
  } else if (a.OffsetFlag == THOST_FTDC_OF_CloseToday) {
    (buy ? buyCloseToday_ : sellCloseToday_) = a.MaxVolume;
  }
}

// Falls back to another price of the same record when the preferred one is unknown. The fallback
// itself may be 0 or absent; MarginPerLot then yields 0.
double MarginPrice(char marginPriceType, const CThostFtdcDepthMarketDataField& m, const CThostFtdcInstrumentField& i) {
  switch (marginPriceType) {
    case THOST_FTDC_MPT_SettlementPrice:
    case THOST_FTDC_MPT_OpenPrice:  // a new lot's open price is what the market trades at
      return Known(m.LastPrice) ? m.LastPrice : m.PreSettlementPrice;
    case THOST_FTDC_MPT_AveragePrice: {
      if (!Known(m.AveragePrice)) return m.PreSettlementPrice;
      // A multiple of 0 or less is treated as per unit as well, which avoids dividing by it.
      // Otherwise an average of 70000 with multiple 20 becomes 3500.
      const bool perUnit = std::string_view(i.ExchangeID) == "CZCE" || i.VolumeMultiple <= 0;
      return perUnit ? m.AveragePrice : m.AveragePrice / i.VolumeMultiple;
    }
    default:
      return Known(m.PreSettlementPrice) ? m.PreSettlementPrice : m.LastPrice;
  }
}

BoardFigures QuoteBoardFigures(const BoardInputs& in, const std::string& productName) {
  const auto& m = in.market;
  const auto& i = in.instrument;
  const double tick = i.PriceTick;
  const double ref = m.PreSettlementPrice;
  // Tells the two kinds of "no price" apart: the absent mark shows as "--", a zero as "0".
  auto price = [&](double v) { return Known(v) ? PriceText(v, tick) : std::string(IsAbsent(v) ? "--" : "0"); };

  BoardFigures f;
  f.name = productName.empty() ? "未知" : productName;
  // The market record starts out empty, so until it names an instrument the code comes from the
  // instrument record.
  f.code = FieldText(m.InstrumentID[0] != '\0' ? m.InstrumentID : i.InstrumentID);
  f.last = {"", price(m.LastPrice), Compare(m.LastPrice, ref)};
  // Percent against the previous settlement: 3570 against 3500 gives 2. It stays 0 unless both
  // prices are known.
  const double change = Known(ref) && Known(m.LastPrice) ? (m.LastPrice / ref - 1) * 100 : 0;
  f.change = {"", TwoDecimals(change) + "%", Compare(m.LastPrice, ref)};
  f.depth = {Figure{"卖出", price(m.AskPrice1), Compare(m.AskPrice1, ref)},
             Figure{"买入", price(m.BidPrice1), Compare(m.BidPrice1, ref)}};
  f.depthVolumes = {std::to_string(m.AskVolume1), std::to_string(m.BidVolume1)};
  const double increase = m.OpenInterest - m.PreOpenInterest;
  f.prices = {Figure{"今开", price(m.OpenPrice), Compare(m.OpenPrice, ref)},
              Figure{"昨收", price(m.PreClosePrice), Tone::Grey},
              Figure{"最高", price(m.HighestPrice), Compare(m.HighestPrice, ref)},
              Figure{"最低", price(m.LowestPrice), Compare(m.LowestPrice, ref)},
              Figure{"涨停", price(m.UpperLimitPrice), Tone::Red},
              Figure{"跌停", price(m.LowerLimitPrice), Tone::Green},
              Figure{"增仓", NoDecimals(increase), Compare(m.OpenInterest, m.PreOpenInterest)},
              Figure{"持仓", NoDecimals(m.OpenInterest), Tone::Grey}};

  // The broker's rates once answered; until then the exchange's ratios of the instrument.
  const double marginPrice = MarginPrice(in.marginPriceType, m, i);
  // The instrument's own ratios have no amount per lot, hence the 0 passed in the fallback
  // branches.
  const auto& r = in.marginRate;
  f.longMarginPerLot =
      r ? MarginPerLot(r->LongMarginRatioByMoney, r->LongMarginRatioByVolume, marginPrice, i.VolumeMultiple)
        : MarginPerLot(i.LongMarginRatio, 0, marginPrice, i.VolumeMultiple);
  f.shortMarginPerLot =
      r ? MarginPerLot(r->ShortMarginRatioByMoney, r->ShortMarginRatioByVolume, marginPrice, i.VolumeMultiple)
        : MarginPerLot(i.ShortMarginRatio, 0, marginPrice, i.VolumeMultiple);
  const auto& c = in.commission;
  f.commissionPerLot = CommissionPerLot(c.OpenRatioByMoney, c.OpenRatioByVolume, m.LastPrice, i.VolumeMultiple);
  // An order may carry any price up to the upper limit; its commission by money is largest there.
  const double worstFeePrice = Known(m.UpperLimitPrice) ? m.UpperLimitPrice : m.LastPrice;
  // Used only for the opening limits, not shown. With rate 0.0001 and multiple 20, a last price of
  // 3500 costs 7 but an upper limit of 3850 costs 7.7.
  const double worstFee = CommissionPerLot(c.OpenRatioByMoney, c.OpenRatioByVolume, worstFeePrice, i.VolumeMultiple);
  const double available = in.account.Available;
  // Tests the margin alone, because margin plus fee can be positive while the margin is unknown,
  // and dividing by the fee only would give a far too large limit.
  f.openLongLimit = f.longMarginPerLot > 0 ? OpenLimit(available, f.longMarginPerLot + worstFee, i.MaxLimitOrderVolume)
                                           : std::nullopt;
  f.openShortLimit = f.shortMarginPerLot > 0
                         ? OpenLimit(available, f.shortMarginPerLot + worstFee, i.MaxLimitOrderVolume)
                         : std::nullopt;
  // A fee by volume does not wait for a price; one by money does.
  std::string fee = TwoDecimals(f.commissionPerLot);
  // CommissionPerLot gives 0 without a last price, so that text is replaced by the fee per lot, or
  // by "--" when part of the fee depends on the price.
  if (!Known(m.LastPrice)) fee = c.OpenRatioByMoney > kTolerance ? "--" : TwoDecimals(c.OpenRatioByVolume);
  // Tones follow the side of the order, not of the position: closing a long sells and is green,
  // closing a short buys and is red.
  f.trading = {Figure{"开多", Limit(f.openLongLimit), Tone::Red},
               Figure{"开空", Limit(f.openShortLimit), Tone::Green},
               Figure{"保证金", TwoDecimals(f.longMarginPerLot), Tone::White},
               Figure{"平多", Limit(in.closeLimits.Long()), Tone::Green},
               Figure{"平空", Limit(in.closeLimits.Short()), Tone::Red},
               Figure{"手续费", fee, Tone::White}};
  return f;
}

// Works leftwards from the right edge. With widths 50 for the code, 60 for the last price and 50
// for the change, a row of 200 leaves 28 for the name. A row of 160 would leave -12, so the change
// is dropped and the name gets 42.
TitlePlan PlanTitle(int width, int codeWidth, int lastWidth, int changeWidth) {
  constexpr int kEdge = 2, kGap = 4;
  TitlePlan plan;
  plan.lastRight = width - kEdge - changeWidth - kGap;
  plan.nameRoom = plan.lastRight - lastWidth - kGap - codeWidth - kEdge;
  if (plan.nameRoom < 0) {
    plan.change = false;
    plan.lastRight = width - kEdge;
    plan.nameRoom = plan.lastRight - lastWidth - kGap - codeWidth - kEdge;
  }
  // Even without the change the room can be negative; callers get 0 instead.
  plan.nameRoom = std::max(0, plan.nameRoom);
  return plan;
}

// Touches tones only. It has to run after QuoteBoardFigures, which sets the tones anew each time.
void GreyOut(BoardFigures& f) {
  for (Figure* figure : {&f.last, &f.change}) figure->tone = Tone::Grey;
  for (Figure& figure : f.depth) figure.tone = Tone::Grey;
  for (Figure& figure : f.prices) figure.tone = Tone::Grey;
  for (Figure& figure : f.trading) figure.tone = Tone::Grey;
}

double DynamicEquity(const CThostFtdcTradingAccountField& a) { return a.Balance; }

double StaticEquity(const CThostFtdcTradingAccountField& a) {
  // Trading profit, fees and margin are not part of the sum. A previous balance of 100000 with
  // 5000 deposited and 2000 withdrawn gives 103000 when the credit and mortgage fields are 0.
  return a.PreBalance - a.PreCredit - a.PreMortgage + a.Mortgage - a.Withdraw + a.Deposit;
}

std::optional<double> ProfitRatePercent(const CThostFtdcTradingAccountField& a) {
  // Special products have fields of their own, so both sides of the ratio must include them:
  // profit 1500 on margin 30000 gives 5.
  const double margin = a.CurrMargin + a.SpecProductMargin;
  if (std::fabs(margin) <= kTolerance) return std::nullopt;
  return Round((a.PositionProfit + a.SpecProductPositionProfit) / margin * 100, 2);
}

std::optional<double> RiskPercent(const CThostFtdcTradingAccountField& a) {
  if (std::fabs(a.Balance) <= kTolerance) return std::nullopt;
  // A margin of 45000 on a balance of 50000 gives 90, the reference the panel colours against.
  return Round((a.CurrMargin + a.SpecProductMargin) / a.Balance * 100, 2);
}

AccountFigures AccountPanelFigures(const CThostFtdcTradingAccountField& a) {
  // The 6.7-series account record carries no option market value; the simulated front keeps
  // no option premium either, so the cell shows 0.
  constexpr double kOptionMarketValue = 0;
  const auto rate = ProfitRatePercent(a);
  const auto risk = RiskPercent(a);
  const double positionProfit = a.PositionProfit + a.SpecProductPositionProfit;
  const double closeProfit = a.CloseProfit + a.SpecProductCloseProfit;
  AccountFigures f;
  f.dynamicEquity = {"动态权益", TwoDecimals(DynamicEquity(a)), Tone::Gold};
  // The tone compares with 90 and not with 0: 95 is Up, 40 is Down and 90 itself Flat.
  f.risk = {"风险度", risk ? TwoDecimals(*risk) + "%" : std::string("--"), risk ? Compare(*risk, 90) : Tone::Grey};
  f.table = {{
      {{{"静态权益", TwoDecimals(StaticEquity(a)), Tone::Grey},
        {"收益率%", Money(rate), rate ? Compare(*rate, 0) : Tone::Grey}}},
      {{{"持仓盈亏", TwoDecimals(positionProfit), Compare(positionProfit, 0)},
        {"平仓盈亏", TwoDecimals(closeProfit), Compare(closeProfit, 0)}}},
      {{{"可用资金", TwoDecimals(a.Available), Tone::Grey}, {"可取资金", TwoDecimals(a.WithdrawQuota), Tone::Grey}}},
      {{{"期权市值", TwoDecimals(kOptionMarketValue), Tone::Grey},
        {"冻结资金", TwoDecimals(a.FrozenCash), Tone::Grey}}},
      {{{"手续费", TwoDecimals(a.Commission + a.SpecProductCommission), Tone::Grey},
        {"冻结手续费", TwoDecimals(a.FrozenCommission), Tone::Grey}}},
      {{{"当前保证金", TwoDecimals(a.CurrMargin + a.SpecProductMargin), Tone::Grey},
        {"冻结保证金", TwoDecimals(a.FrozenMargin + a.SpecProductFrozenMargin), Tone::Grey}}},
  }};
  return f;
}

int FastestFront(const std::vector<long long>& millis) {
  int best = -1;
  for (std::size_t i = 0; i < millis.size(); ++i) {
    if (millis[i] < 0) continue;
    // The test for best < 0 comes first, so -1 is never used as an index. The strict comparison
    // keeps the earlier entry on a tie: {-1, 30, 12, 12} gives 2.
    if (best < 0 || millis[i] < millis[static_cast<std::size_t>(best)]) best = static_cast<int>(i);
  }
  return best;
}

}  // namespace orvex::client
