// Orders as the trading screens send them: the decisions come from the trading model; this
// shows their refusals, sends their tickets through the request lane with a reference each,
// and waits for the opposite prices of an instrument without holding the window thread.
#pragma once

#include <QObject>
#include <QTimer>
#include <deque>
#include <functional>
#include <optional>
#include <string>

#include "demo/core/trading_model.h"
#include "demo/ui/context.h"

namespace orvex::client::ui {

class TradingActions : public QObject {
  Q_OBJECT
 public:
  // Polls of the closing market: 11 of 50 ms, as long as the screens have always waited.
  static constexpr int kPolls = 11;
  static constexpr int kPollMs = 50;

  explicit TradingActions(ClientContext& ctx, QObject* parent = nullptr);

  // Shows the refusal, or sends every ticket; true when something was sent.
  bool Execute(const Decision& decision);
  void Cancel(const CancelTicket& ticket, int pauseAfterMs);

  // The current instrument's facts come from the quote board, others' from the instrument file.
  std::optional<InstrumentFacts> Facts(const std::string& instrument) const;
  // As Facts, or only the code when the files do not list it.
  InstrumentFacts FactsOrCode(const std::string& instrument) const;
  // Today's and older lots of an instrument as the positions list holds them.
  Holding HoldingOf(const std::string& instrument, bool positionLong) const;

  // The bid and ask of an instrument: at once for the current one, otherwise once its market
  // data arrived (none after the polls ran out). Requests queue and are served in order.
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
  // The instrument's bid or ask once its market data is here.
  std::optional<OppositePrices> Known(const std::string& instrument) const;

  ClientContext& ctx_;
  std::deque<Wait> waits_;
  bool waiting_ = false;
  int pollsLeft_ = 0;
  CThostFtdcDepthMarketDataField closing_{};
  QTimer pollTimer_;
};

}  // namespace orvex::client::ui
