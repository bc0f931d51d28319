#include "demo/ui/trading_actions.h"

#include "ThostFtdcUserApiDataType.h"
#include "demo/core/close_plan.h"
#include "demo/core/gbk.h"
#include "demo/core/rows.h"

namespace orvex::client::ui {

TradingActions::TradingActions(ClientContext& ctx, QObject* parent) : QObject(parent), ctx_(ctx) {
  pollTimer_.setInterval(kPollMs);
  connect(&pollTimer_, &QTimer::timeout, this, &TradingActions::Poll);
}

void TradingActions::Open(const std::string& instrument, bool buy, double price, int volume, bool immediate) {
  const std::string ref = ctx_.core.Refs().Next(kRefSuffix);
  const int flag = immediate ? 1 : 0;
  ctx_.core.Order(buy ? "买开仓" : "卖开仓", [=](LibraryWrapper& lib) {
    return buy ? lib.BuyOpen(instrument, "", ref, kInvestUnit, price, volume, flag)
               : lib.SellOpen(instrument, "", ref, kInvestUnit, price, volume, flag);
  });
}

void TradingActions::Close(const std::string& instrument, bool closeLong, double price, int volume, bool immediate,
                           std::optional<int> todayLots) {
  const std::string exchange = ExchangeOf(instrument);
  const int direction = closeLong ? THOST_FTDC_D_Sell : THOST_FTDC_D_Buy;
  const int flag = immediate ? 1 : 0;
  for (const CloseLeg& leg : PlanClose(exchange, volume, todayLots.value_or(TodayLots(instrument, closeLong)))) {
    const std::string ref = ctx_.core.Refs().Next(kRefSuffix);
    ctx_.core.Order(closeLong ? "卖平仓" : "买平仓", [=](LibraryWrapper& lib) {
      return lib.CloseWithOffset(instrument, "", ref, kInvestUnit, direction, leg.offset, price, leg.volume, flag);
    });
  }
}

// Positions rows are keyed instrument_date_direction (date '1' today, '2' older; direction
// '2' long, '3' short), quantity in the fifth cell.
int TradingActions::TodayLots(const std::string& instrument, bool closeLong) const {
  const ListGrid* positions = ctx_.List(kPositionsList);
  if (positions == nullptr) return 0;
  const std::string wanted = instrument + "_" + std::to_string(THOST_FTDC_PSD_Today) + "_" +
                             std::to_string(closeLong ? THOST_FTDC_PD_Long : THOST_FTDC_PD_Short);
  for (const std::string& row : positions->AllRows()) {
    if (RowKey(row) != wanted) continue;
    const auto cells = RowCells(row);
    return cells.size() > 4 ? std::atoi(cells[4].c_str()) : 0;
  }
  return 0;
}

std::string TradingActions::ExchangeOf(const std::string& instrument) const {
  const auto& current = ctx_.quote->Instrument();
  if (FieldText(current.InstrumentID) == instrument) return FieldText(current.ExchangeID);
  const auto record = FindInstrument(ctx_.core.Lib(), instrument);
  return record ? FieldText(record->ExchangeID) : std::string();
}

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
    closing_ = CThostFtdcDepthMarketDataField{};
    waiting_ = true;
    // The polls count from the moment the query is sent, not from when it was queued.
    ctx_.core.Query("查询平仓行情", [this, instrument](LibraryWrapper& lib) {
      const std::int32_t r = lib.ReqQryDepthMarketData(instrument);
      QMetaObject::invokeMethod(this, [this] { StartPolls(); }, Qt::QueuedConnection);
      return r;
    });
  }
}

void TradingActions::StartPolls() {
  pollsLeft_ = kPolls;
  pollTimer_.start();
}

// The current instrument's market reaches the quote board, any other's the closing record.
std::optional<OppositePrices> TradingActions::Known(const std::string& instrument) const {
  for (const auto* m : {&ctx_.quote->Market(), &closing_}) {
    if (m->LastPrice != 0 && FieldText(m->InstrumentID) == instrument) return OppositePrices{m->BidPrice1, m->AskPrice1};
  }
  return std::nullopt;
}

void TradingActions::Poll() {
  if (auto known = Known(waits_.front().instrument)) {
    FinishWait(*known);
  } else if (--pollsLeft_ <= 0) {
    FinishWait({0, 0});
  } else {
    return;
  }
  StartNextWait();
}

void TradingActions::FinishWait(OppositePrices prices) {
  pollTimer_.stop();
  waiting_ = false;
  Wait wait = std::move(waits_.front());
  waits_.pop_front();
  wait.then(prices);
}

void TradingActions::TakeClosingMarket(const CThostFtdcDepthMarketDataField& market) {
  if (waiting_ && !waits_.empty() && FieldText(market.InstrumentID) == waits_.front().instrument) closing_ = market;
}

}  // namespace orvex::client::ui
