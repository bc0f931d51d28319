#include "demo/core/rows.h"

#include <charconv>
#include <cmath>
#include <cstdio>

#include "ThostFtdcUserApiDataType.h"
#include "demo/core/gbk.h"
#include "demo/core/lists.h"

namespace orvex::client {
namespace {

constexpr double kZeroBand = 0.0000001;
constexpr std::string_view kKeyMarker = "@_";

// "|" and "@" structure a row; texts from outside carry their full-width forms instead.
std::string CellText(std::string_view text) {
  std::string out;
  out.reserve(text.size());
  for (char c : text) {
    if (c == '|') {
      out += "\xEF\xBD\x9C";  // U+FF5C
    } else if (c == '@') {
      out += "\xEF\xBC\xA0";  // U+FF20
    } else {
      out += c;
    }
  }
  return out;
}

template <std::size_t N>
std::string Text(const char (&field)[N]) {
  return FieldText(field);
}

std::string CharCode(char c) { return std::to_string(static_cast<unsigned char>(c)); }

void OpenClose(Row& row, char offset) {
  if (offset == THOST_FTDC_OF_Open) {
    row.Colored("开", kRowRed);
  } else {
    row.Colored("平", kRowGreen);
  }
}

void BuySell(Row& row, char direction) {
  if (direction == THOST_FTDC_D_Buy) {
    row.Colored("买", kRowRed);
  } else {
    row.Colored("卖", kRowGreen);
  }
}

void SignedAmount(Row& row, double v) { row.Colored(TwoDecimals(std::fabs(v)), SignColor(v)); }

const char* ProductClassText(char productClass) {
  return productClass == THOST_FTDC_PC_Futures ? "期货" : "期权";
}

bool IsWorking(char status) {
  return status == THOST_FTDC_OST_PartTradedQueueing || status == THOST_FTDC_OST_NoTradeQueueing ||
         status == THOST_FTDC_OST_NotTouched;
}

}  // namespace

std::uint32_t SignColor(double v) {
  if (v - 0 > kZeroBand) return kRowRed;
  if (v >= -kZeroBand && v <= kZeroBand) return kRowGrey;
  return kRowGreen;
}

std::string TwoDecimals(double v) {
  if (!std::isfinite(v)) return "--";
  char buf[400];
  std::snprintf(buf, sizeof buf, "%.2f", v);
  std::string s(buf);
  if (s == "-0.00") s = "0.00";
  return s;
}

std::string NoDecimals(double v) {
  if (!std::isfinite(v)) return "--";
  char buf[400];
  std::snprintf(buf, sizeof buf, "%.0f", std::round(v));
  std::string s(buf);
  if (s == "-0") s = "0";
  return s;
}

std::string PlainNumber(double v) {
  if (!std::isfinite(v)) return "--";
  if (v == 0) return "0";
  char buf[64];
  const auto format = std::fabs(v) < 1e15 ? std::chars_format::fixed : std::chars_format::general;
  const auto result = std::to_chars(buf, buf + sizeof buf, v, format);
  return std::string(buf, result.ptr);
}

void Row::Separate() {
  if (!first_) text_ += '|';
  first_ = false;
}

Row& Row::Cell(std::string_view text) {
  Separate();
  text_ += CellText(text);
  return *this;
}

Row& Row::Cell(long long value) {
  Separate();
  text_ += std::to_string(value);
  return *this;
}

Row& Row::Colored(std::string_view text, std::uint32_t color) {
  Cell(text);
  text_ += '@';
  text_ += std::to_string(color);
  return *this;
}

Row& Row::Key(std::string_view key) {
  text_ += kKeyMarker;
  text_ += CellText(key);
  return *this;
}

std::string OrderKey(const CThostFtdcOrderField& order) {
  std::string key = Text(order.ExchangeID) + "_" + Text(order.OrderSysID);
  // Without an exchange number (refused before the exchange) the session's reference keeps
  // such orders apart; they can never be cancelled by exchange key anyway.
  if (order.OrderSysID[0] == '\0') {
    key += "_" + std::to_string(order.FrontID) + "_" + std::to_string(order.SessionID) + "_" + Text(order.OrderRef);
  }
  return key;
}

std::string TradeKey(const CThostFtdcTradeField& trade) { return Text(trade.ExchangeID) + "_" + Text(trade.TradeID); }

std::string PositionKey(const CThostFtdcInvestorPositionField& position) {
  return Text(position.InstrumentID) + "_" + CharCode(position.PositionDate) + "_" + CharCode(position.PosiDirection);
}

std::string DetailKey(const CThostFtdcInvestorPositionDetailField& detail) {
  return Text(detail.OpenDate) + "_" + Text(detail.TradeID);
}

std::string OrderRow(const CThostFtdcOrderField& o, const std::string& productName) {
  Row row;
  row.Cell(productName).Cell(Text(o.InstrumentID)).Cell(Text(o.InsertTime));
  OpenClose(row, o.CombOffsetFlag[0]);
  BuySell(row, o.Direction);
  row.Cell(PlainNumber(o.LimitPrice)).Cell(o.VolumeTotalOriginal).Cell(o.VolumeTraded);
  row.Cell(Text(o.OrderSysID)).Cell(Text(o.OrderRef)).Cell(Text(o.StatusMsg));
  return row.Key(OrderKey(o)).Text();
}

std::string TradeRow(const CThostFtdcTradeField& t, const std::string& productName) {
  Row row;
  row.Cell(productName).Cell(Text(t.InstrumentID)).Cell(Text(t.TradeDate)).Cell(Text(t.TradeTime));
  OpenClose(row, t.OffsetFlag);
  BuySell(row, t.Direction);
  row.Cell(PlainNumber(t.Price)).Cell(t.Volume);
  row.Cell(t.TradeType == THOST_FTDC_TRDT_Common ? "普通" : "其他");
  row.Cell(Text(t.OrderRef)).Colored(Text(t.TradeID), kRowLightGrey);
  return row.Key(TradeKey(t)).Text();
}

std::string ParkedOrderRow(const CThostFtdcParkedOrderField& p, const std::string& productName) {
  Row row;
  row.Cell(productName).Cell(Text(p.InstrumentID)).Cell(Text(p.GTDDate));
  OpenClose(row, p.CombOffsetFlag[0]);
  BuySell(row, p.Direction);
  row.Cell(PlainNumber(p.LimitPrice)).Cell(p.VolumeTotalOriginal);
  row.Colored(Text(p.ExchangeID), kRowLightGrey).Cell(Text(p.ParkedOrderID)).Cell(Text(p.OrderRef));
  row.Cell(CharCode(p.Status));
  return row.Key(Text(p.ExchangeID) + "_" + Text(p.ParkedOrderID)).Text();
}

std::string ProductRow(const CThostFtdcProductField& p) {
  Row row;
  row.Cell(Text(p.ProductName)).Cell(Text(p.ProductID)).Cell(Text(p.ExchangeID)).Cell(p.VolumeMultiple);
  row.Cell(PlainNumber(p.PriceTick)).Cell(p.MaxLimitOrderVolume).Cell(p.MinLimitOrderVolume);
  row.Cell(PlainNumber(p.UnderlyingMultiple)).Cell(ProductClassText(p.ProductClass));
  return row.Text();
}

std::optional<std::string> InstrumentRow(const CThostFtdcInstrumentField& i, bool showOptions) {
  if (i.ProductClass == THOST_FTDC_PC_Options && !showOptions) return std::nullopt;
  Row row;
  row.Cell(Text(i.InstrumentName)).Cell(Text(i.InstrumentID)).Cell(Text(i.ExchangeID)).Cell(Text(i.ProductID));
  row.Cell(i.VolumeMultiple).Cell(PlainNumber(i.PriceTick)).Cell(i.MaxLimitOrderVolume).Cell(i.MinLimitOrderVolume);
  row.Cell(PlainNumber(i.LongMarginRatio) + "/" + PlainNumber(i.ShortMarginRatio));
  row.Cell(ProductClassText(i.ProductClass));
  return row.Text();
}

std::string ExchangeRow(const CThostFtdcExchangeField& e) {
  return Row()
      .Cell(Text(e.ExchangeName))
      .Cell(Text(e.ExchangeID))
      .Cell(e.ExchangeProperty == '1' ? "综合交易平台" : "普通交易平台")
      .Text();
}

std::string TradingCodeRow(const CThostFtdcTradingCodeField& c) {
  return Row()
      .Cell(Text(c.InvestorID))
      .Cell(Text(c.BrokerID))
      .Cell(Text(c.ExchangeID))
      .Cell(Text(c.ClientID))
      .Cell(Text(c.BranchID))
      .Cell(CharCode(c.ClientIDType))
      .Cell(c.IsActive)
      .Text();
}

std::string BrokerParamsRow(const CThostFtdcBrokerTradingParamsField& p) {
  return Row()
      .Cell(Text(p.InvestorID))
      .Cell(Text(p.BrokerID))
      .Cell(CharCode(p.MarginPriceType))
      .Cell(CharCode(p.Algorithm))
      .Cell(CharCode(p.OptionRoyaltyPriceType))
      .Cell(CharCode(p.AvailIncludeCloseProfit))
      .Text();
}

std::string BrokerAlgosRow(const CThostFtdcBrokerTradingAlgosField& a) {
  return Row()
      .Cell(Text(a.BrokerID))
      .Cell(Text(a.ExchangeID))
      .Cell(Text(a.InstrumentID))
      .Cell(CharCode(a.HandlePositionAlgoID))
      .Cell(CharCode(a.HandleTradingAccountAlgoID))
      .Cell(CharCode(a.FindMarginRateAlgoID))
      .Text();
}

std::string ConfirmRow(const CThostFtdcSettlementInfoConfirmField& c) {
  return Row()
      .Cell(Text(c.InvestorID))
      .Cell(Text(c.BrokerID))
      .Cell(Text(c.ConfirmDate))
      .Cell(Text(c.ConfirmTime))
      .Cell(c.SettlementID)
      .Text();
}

void DecodeOrder(const CThostFtdcOrderField& order, const std::string& productName, RowSink& sink) {
  if (order.OrderStatus == THOST_FTDC_OST_Unknown) return;
  const std::string row = OrderRow(order, productName);
  sink.Put(kTodayOrdersList, row);
  const bool immediate = order.ContingentCondition == THOST_FTDC_CC_Immediately;
  if (IsWorking(order.OrderStatus)) {
    sink.Put(immediate ? kPendingList : kConditionalList, row);
  } else {
    const std::string key = OrderKey(order);
    sink.Remove(kPendingList, key);
    sink.Remove(kConditionalList, key);
  }
}

void DecodePosition(const CThostFtdcInvestorPositionField& p, const std::string& productName, int volumeMultiple,
                    RowSink& sink) {
  if (p.Position == 0) {
    sink.Remove(kPositionsList, PositionKey(p));
    return;
  }
  Row row;
  row.Cell(productName).Cell(Text(p.InstrumentID));
  if (p.PosiDirection == THOST_FTDC_PD_Long) {
    row.Colored("多头", kRowRed);
  } else {
    row.Colored("空头", kRowGreen);
  }
  row.Cell(volumeMultiple == 0 ? "--" : TwoDecimals(p.PositionCost / p.Position / volumeMultiple));
  row.Cell(p.Position);
  SignedAmount(row, p.PositionProfit);
  SignedAmount(row, p.CloseProfit);
  row.Cell(p.OpenVolume).Cell(p.CloseVolume).Cell(TwoDecimals(p.ExchangeMargin));
  row.Cell(TwoDecimals(p.SettlementPrice)).Cell(NoDecimals(p.OpenCost));
  sink.Put(kPositionsList, row.Key(PositionKey(p)).Text());
}

void DecodeDetail(const CThostFtdcInvestorPositionDetailField& d, const std::string& productName, RowSink& sink) {
  if (d.Volume == 0) {
    sink.Remove(kDetailsList, DetailKey(d));
    return;
  }
  Row row;
  row.Cell(productName).Cell(Text(d.InstrumentID)).Cell(Text(d.OpenDate));
  BuySell(row, d.Direction);
  row.Cell(TwoDecimals(d.OpenPrice)).Cell(d.Volume);
  SignedAmount(row, d.PositionProfitByTrade);
  SignedAmount(row, d.CloseProfitByTrade);
  row.Cell(d.CloseVolume).Cell(TwoDecimals(d.SettlementPrice)).Cell(TwoDecimals(d.LastSettlementPrice));
  row.Cell(PlainNumber(d.ExchMargin));
  sink.Put(kDetailsList, row.Key(DetailKey(d)).Text());
}

std::string_view RowKey(std::string_view row) {
  const std::size_t at = row.find(kKeyMarker);
  return at == std::string_view::npos ? std::string_view() : row.substr(at + kKeyMarker.size());
}

std::vector<std::string_view> RowFields(std::string_view row) {
  const std::size_t at = row.find(kKeyMarker);
  if (at != std::string_view::npos) row = row.substr(0, at);
  std::vector<std::string_view> fields;
  std::size_t start = 0;
  for (;;) {
    const std::size_t bar = row.find('|', start);
    fields.push_back(row.substr(start, bar == std::string_view::npos ? std::string_view::npos : bar - start));
    if (bar == std::string_view::npos) return fields;
    start = bar + 1;
  }
}

std::vector<std::string> RowCells(std::string_view row) {
  std::vector<std::string> cells;
  for (std::string_view field : RowFields(row)) cells.emplace_back(field.substr(0, field.find('@')));
  return cells;
}

std::vector<std::string> RowKeyParts(std::string_view row) {
  std::vector<std::string> parts;
  const std::string_view key = RowKey(row);
  if (key.empty()) return parts;
  std::size_t start = 0;
  for (;;) {
    const std::size_t at = key.find('_', start);
    parts.emplace_back(key.substr(start, at == std::string_view::npos ? std::string_view::npos : at - start));
    if (at == std::string_view::npos) return parts;
    start = at + 1;
  }
}

}  // namespace orvex::client
