// Orders as the trading screens send them: every order through the request lane with a
// reference of its own, closes split by today's and older lots where the exchange wants it,
// and the opposite prices of an instrument, waited for without holding the window thread.
#pragma once

#include <QObject>
#include <QTimer>
#include <deque>
#include <functional>
#include <optional>
#include <string>

#include "demo/ui/context.h"

namespace orvex::client::ui {

inline constexpr const char* kInvestUnit = "8888";
inline constexpr int kRefSuffix = 8888;

struct OppositePrices {
  double bid = 0;
  double ask = 0;
};

class TradingActions : public QObject {
  Q_OBJECT
 public:
  // Polls of the closing market: 11 of 50 ms, as long as the screens have always waited.
  static constexpr int kPolls = 11;
  static constexpr int kPollMs = 50;

  explicit TradingActions(ClientContext& ctx, QObject* parent = nullptr);

  // Sends an opening order; false when refused before sending (not confirmed).
  void Open(const std::string& instrument, bool buy, double price, int volume, bool immediate);
  // Closes a long (sell) or short (buy) position of `volume` lots; `todayLots` of them opened
  // today (by default what the positions list shows).
  void Close(const std::string& instrument, bool closeLong, double price, int volume, bool immediate,
             std::optional<int> todayLots = std::nullopt);
  // Close-today lots of the position as the positions list shows it.
  int TodayLots(const std::string& instrument, bool closeLong) const;
  std::string ExchangeOf(const std::string& instrument) const;

  // The bid and ask of an instrument: at once for the current one, otherwise once its market
  // data arrived (or 0 and 0 after the polls ran out). Requests queue and are served in order.
  void WhenOppositePrices(const std::string& instrument, std::function<void(OppositePrices)> then);
  // The dispatcher's closing-market record.
  void TakeClosingMarket(const CThostFtdcDepthMarketDataField& market);
  bool Waiting() const { return !waits_.empty(); }

 private:
  struct Wait {
    std::string instrument;
    std::function<void(OppositePrices)> then;
  };
  void StartNextWait();
  void StartPolls();
  void Poll();
  void FinishWait(OppositePrices prices);
  // The instrument's bid and ask once its market data is here.
  std::optional<OppositePrices> Known(const std::string& instrument) const;

  ClientContext& ctx_;
  std::deque<Wait> waits_;
  bool waiting_ = false;
  int pollsLeft_ = 0;
  CThostFtdcDepthMarketDataField closing_{};
  QTimer pollTimer_;
};

}  // namespace orvex::client::ui
