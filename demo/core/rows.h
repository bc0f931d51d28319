// Row texts of the client's lists, built from CTP records.
//
// A row is cells joined by "|"; a cell may end with "@" and a colour (0x00BBGGRR, decimal);
// a row may end with "@_" and a key, which makes a later row with the same key replace it.
// Texts from outside never carry those markers: their "|" and "@" become full-width forms.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "ThostFtdcUserApiStruct.h"

namespace orvex::client {

inline constexpr std::uint32_t kRowRed = 3092734;         // opening, buying, long, positive
inline constexpr std::uint32_t kRowGreen = 6413128;       // closing, selling, short, negative
inline constexpr std::uint32_t kRowGrey = 10263708;       // amounts within 1e-7 of zero
inline constexpr std::uint32_t kRowLightGrey = 15527148;  // exchange and trade ID cells

std::uint32_t SignColor(double v);
// "3512.50"; "--" for a value that is not a number.
std::string TwoDecimals(double v);
// Rounded to an integer text; "--" for a value that is not a number.
std::string NoDecimals(double v);
// Shortest decimal text: 3512.5, 0.12, 100; exponent form beyond 1e15.
std::string PlainNumber(double v);

// Builds one row text.
class Row {
 public:
  Row& Cell(std::string_view text);
  Row& Cell(long long value);
  Row& Colored(std::string_view text, std::uint32_t color);
  Row& Key(std::string_view key);
  std::string Text() const { return text_; }

 private:
  void Separate();
  std::string text_;
  bool first_ = true;
};

// Where decoded rows go: put (add, or replace the row with the same key) and remove by key.
class RowSink {
 public:
  virtual ~RowSink() = default;
  virtual void Put(int list, const std::string& row) = 0;
  virtual void Remove(int list, const std::string& key) = 0;
};

// Row keys (without the "@_" marker), as the rows carry them.
std::string OrderKey(const CThostFtdcOrderField& order);
std::string TradeKey(const CThostFtdcTradeField& trade);
std::string PositionKey(const CThostFtdcInvestorPositionField& position);
std::string DetailKey(const CThostFtdcInvestorPositionDetailField& detail);

std::string OrderRow(const CThostFtdcOrderField& order, const std::string& productName);
std::string TradeRow(const CThostFtdcTradeField& trade, const std::string& productName);
std::string ParkedOrderRow(const CThostFtdcParkedOrderField& parked, const std::string& productName);
std::string ProductRow(const CThostFtdcProductField& product);
// Empty when the instrument is an option and options are not shown.
std::optional<std::string> InstrumentRow(const CThostFtdcInstrumentField& instrument, bool showOptions);
std::string ExchangeRow(const CThostFtdcExchangeField& exchange);
std::string TradingCodeRow(const CThostFtdcTradingCodeField& code);
std::string BrokerParamsRow(const CThostFtdcBrokerTradingParamsField& params);
std::string BrokerAlgosRow(const CThostFtdcBrokerTradingAlgosField& algos);
std::string ConfirmRow(const CThostFtdcSettlementInfoConfirmField& confirm);

// Today's orders; the working ones also in the pending or conditional list, the others out
// of both. A return of unknown status shows nowhere.
void DecodeOrder(const CThostFtdcOrderField& order, const std::string& productName, RowSink& sink);
// A closed position (0 lots) leaves the list; `volumeMultiple` 0 (unknown instrument) shows
// the cost price as "--".
void DecodePosition(const CThostFtdcInvestorPositionField& position, const std::string& productName,
                    int volumeMultiple, RowSink& sink);
// A closed lot (volume 0) leaves the list.
void DecodeDetail(const CThostFtdcInvestorPositionDetailField& detail, const std::string& productName,
                  RowSink& sink);

// Reading rows back: the fields before the key marker, as they stand (colour suffixes kept)...
std::vector<std::string_view> RowFields(std::string_view row);
// ... and as cells, each without its colour suffix.
std::vector<std::string> RowCells(std::string_view row);
// The key's parts, split at "_" (empty without a key).
std::vector<std::string> RowKeyParts(std::string_view row);
// The row's key (the text after the "@" of its first "@_"), empty without one.
std::string_view RowKey(std::string_view row);

}  // namespace orvex::client
