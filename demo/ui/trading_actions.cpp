/*
 * Queues orders and cancels from the trading pages on the core, and finds an instrument's opposite
 * prices for callers that need them first. Price requests wait in a queue and are served one at a
 * time: each is answered from a known book, or by a market query that a timer then polls until a
 * bid or ask arrives or the polls run out. The queue, waiting_ and closing_ are shared by these
 * steps.
 */
#include "demo/ui/trading_actions.h"

#include "demo/core/cached_files.h"
#include "demo/core/gbk.h"

namespace orvex::client::ui {

TradingActions::TradingActions(ClientContext& ctx, QObject* parent) : QObject(parent), ctx_(ctx) {
  pollTimer_.setInterval(kPollMs);
  connect(&pollTimer_, &QTimer::timeout, this, &TradingActions::Poll);
}

// True means at least one ticket was queued, not that the front accepted it. A refusal is shown
// and nothing is sent.
bool TradingActions::Execute(const Decision& decision) {
  if (decision.refusal) {
    const Refusal& r = *decision.refusal;
    ctx_.Inform(QString::fromStdString(r.text), QString::fromStdString(r.title),
                r.error ? Prompts::Icon::Error : Prompts::Icon::Information);
    return false;
  }
  for (const Ticket& ticket : decision.tickets) {
    // Drawn here, in ticket order, and captured by value because the order runs later.
    const std::string ref = ctx_.core.Refs().Next(kRefSuffix);
    ctx_.core.Order(TicketName(ticket), [ticket, ref](LibraryWrapper& lib) { return Send(lib, ticket, ref); });
  }
  return !decision.tickets.empty();
}

void TradingActions::Cancel(const CancelTicket& ticket, int pauseAfterMs) {
  ctx_.core.Order(
      "撤单", [ticket](LibraryWrapper& lib) { return Send(lib, ticket); }, pauseAfterMs);
}

std::optional<InstrumentFacts> TradingActions::Facts(const std::string& instrument) const {
  const auto& current = ctx_.quote->Instrument();
  // An empty code must not match a board that has no instrument yet.
  if (!instrument.empty() && FieldText(current.InstrumentID) == instrument) return InstrumentFacts::Of(current);
  const auto record = FindInstrument(ctx_.core.Lib(), instrument);
  if (!record) return std::nullopt;
  return InstrumentFacts::Of(*record);
}

InstrumentFacts TradingActions::FactsOrCode(const std::string& instrument) const {
  if (auto facts = Facts(instrument)) return *facts;
  InstrumentFacts bare;
  bare.id = instrument;
  return bare;
}

Holding TradingActions::HoldingOf(const std::string& instrument, bool positionLong) const {
  return client::HoldingOf(ctx_.core.Lists().positions.Records(), instrument, positionLong);
}

// `then` can run before this returns, if the prices are already known.
void TradingActions::WhenOppositePrices(const std::string& instrument, std::function<void(OppositePrices)> then) {
  waits_.push_back({instrument, std::move(then)});
  StartNextWait();
}

// Serves the waits in order; a wait's continuation may queue further waits.
void TradingActions::StartNextWait() {
  while (!waiting_ && !waits_.empty()) {
    const std::string instrument = waits_.front().instrument;
    const bool current = instrument == ctx_.core.State().CurrentInstrument();
    if (current) {
      if (auto known = Known(instrument)) {
        FinishWait(*known);
        continue;
      }
    } else {
      ctx_.core.State().SetClosingInstrument(instrument);
    }
    // Cleared so that an earlier answer for the same instrument cannot pass for the new one.
    closing_ = CThostFtdcDepthMarketDataField{};
    waiting_ = true;
    // The polls count from the moment the query is sent, not from when it was queued.
    ctx_.core.Query("查询平仓行情", [this, instrument](LibraryWrapper& lib) {
      const std::int32_t r = lib.ReqQryDepthMarketData(instrument);
      // Queued to this object's thread, because a QTimer must be started from the thread it lives
      // in.
      QMetaObject::invokeMethod(
          this, [this] { StartPolls(); }, Qt::QueuedConnection);
      return r;
    });
  }
}

void TradingActions::StartPolls() {
  pollsLeft_ = kPolls;
  pollTimer_.start();
}

// The current instrument's market reaches the quote board, any other's the closing record. A
// book with a bid or an ask is enough: nothing may have traded yet today.
std::optional<OppositePrices> TradingActions::Known(const std::string& instrument) const {
  for (const auto* m : {&ctx_.quote->Market(), &closing_}) {
    if (FieldText(m->InstrumentID) != instrument) continue;
    const OppositePrices prices = OppositePrices::Of(Quote::Of(*m, 0));
    if (prices.bid || prices.ask) return prices;
  }
  return std::nullopt;
}

void TradingActions::Poll() {
  if (auto known = Known(waits_.front().instrument)) {
    FinishWait(*known);
  } else if (--pollsLeft_ <= 0) {
    // Out of polls: the caller still gets its answer, with neither bid nor ask.
    FinishWait({});
  } else {
    return;
  }
  StartNextWait();
}

void TradingActions::FinishWait(OppositePrices prices) {
  pollTimer_.stop();
  waiting_ = false;
  // Taken off the queue before it is called, since `then` may queue another wait and enter
  // StartNextWait again.
  Wait wait = std::move(waits_.front());
  waits_.pop_front();
  wait.then(prices);
}

void TradingActions::TakeClosingMarket(const CThostFtdcDepthMarketDataField& market) {
  // Late answers for an instrument no longer waited for are dropped.
  if (waiting_ && !waits_.empty() && FieldText(market.InstrumentID) == waits_.front().instrument) closing_ = market;
}

}  // namespace orvex::client::ui
