// Helpers of the client core tests: records as the library packs them, and a view that
// records what reaches the window side.
#pragma once

#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <string>
#include <utility>
#include <vector>

#include "demo/core/client_view.h"
#include "demo/core/gbk.h"
#include "demo/core/rows.h"
#include "trader/records/byte_record.h"

namespace orvex::client::test {

// Fills a fixed-size text field of a record from UTF-8. The whole field is cleared first and at
// most N - 1 bytes are copied, so the text always ends in a zero byte and longer text is cut. The
// limit counts GBK bytes, not characters: "纯碱" takes 4 bytes, so it needs a field of at least 5.
template <std::size_t N>
void Set(char (&field)[N], const std::string& utf8) {
  const std::string gbk = Utf8ToGbk(utf8);
  std::memset(field, 0, N);
  std::memcpy(field, gbk.data(), std::min(gbk.size(), N - 1));
}

// The buffer has the size of the packed form, which need not equal sizeof(S), so tests must pass
// these bytes and not the address of the struct.
template <class S>
std::vector<std::uint8_t> Pack(const S& record) {
  std::vector<std::uint8_t> bytes(records::kByteRecordSize<S>);
  records::PackByteRecord(record, bytes.data());
  return bytes;
}

// A byte-mode market data block as the library hands it over (the receiver releases it).
inline void* MarketBlock(const CThostFtdcDepthMarketDataField& market) {
  // Allocated with malloc because the fake library's ReleaseBlock gives it back with std::free.
  void* block = std::malloc(records::kByteRecordSize<CThostFtdcDepthMarketDataField>);
  records::PackByteRecord(market, static_cast<std::uint8_t*>(block));
  return block;
}

// One call of the view, reduced to a label and one telling value, so tests can compare calls as
// plain strings.
struct Seen {
  std::string what;  // "put 103", "status", ...
  std::string text;
};

class RecordingView : public ClientView {
 public:
  void ShowStatus(const std::string& text) override { Add("status", text); }
  void ShowMessage(const std::string& text, const std::string& title) override { Add("message " + title, text); }
  void LoginRefused(const std::string& text) override { Add("login refused", text); }
  void LoggedIn(const CThostFtdcRspUserLoginField& login) override { Add("logged in", login.TradingDay); }
  void Disconnected() override { Add("disconnected", ""); }
  void LoggedOut() override { Add("logged out", ""); }
  void DetailsArrived() override { Add("details arrived", ""); }
  void TradeArrived(const CThostFtdcTradeField& t) override { Add("trade", t.InstrumentID); }
  void ShowSettlement(const std::string& text, int) override { Add("settlement", text); }
  void OrderArrived(const CThostFtdcOrderField& o) override { Add("order", o.InstrumentID); }
  void RefusedRecordArrived(const RefusedRecord& r) override {
    Add("refused " + std::to_string(r.code),
        std::to_string(r.errorId) + "|" + r.orderRef + "|" + r.exchange + "|" + r.orderSysId + "|" +
            std::to_string(r.sessionId) + "|" + r.description);
  }
  void TakeSurveyMarket(const CThostFtdcDepthMarketDataField& m) override { Add("survey market", m.InstrumentID); }
  void Reported(std::int32_t code, const std::string& text) override {
    Add("reported " + std::to_string(code), text);
  }
  void ErrorReported(int number, const std::string& text) override {
    Add("error " + std::to_string(number), text);
  }
  void TakeInvestor(const InvestorInfo& investor) override { Add("investor", investor.name); }
  void TakeAccount(const CThostFtdcTradingAccountField& a) override { Add("account", TwoDecimals(a.Balance)); }
  void TakeInstrument(const CThostFtdcInstrumentField& i) override { Add("instrument", i.InstrumentID); }
  void TakeMarket(const CThostFtdcDepthMarketDataField& m) override { Add("market", TwoDecimals(m.LastPrice)); }
  void TakeClosingMarket(const CThostFtdcDepthMarketDataField& m) override {
    Add("closing market", TwoDecimals(m.LastPrice));
  }
  void TakeCommission(const CThostFtdcInstrumentCommissionRateField& r) override { Add("commission", r.InstrumentID); }
  void TakeMaxVolume(const CThostFtdcQryMaxOrderVolumeField& v) override {
    Add("max volume", std::to_string(v.MaxVolume));
  }
  void TakeMarginRate(const CThostFtdcInstrumentMarginRateField& r) override { Add("margin rate", r.InstrumentID); }
  void LoginPasswordChanged(const std::string& password) override { Add("password changed", password); }
  void ReferenceFilesUpdated() override { Add("files updated", ""); }

  std::vector<Seen> seen;
  // Keeps order and repeats but drops the texts, so a single comparison checks which callbacks
  // ran, how often and in what sequence.
  std::vector<std::string> What() const {
    std::vector<std::string> out;
    for (const auto& s : seen) out.push_back(s.what);
    return out;
  }

 private:
  void Add(std::string what, std::string text) { seen.push_back({std::move(what), std::move(text)}); }
};

}  // namespace orvex::client::test
