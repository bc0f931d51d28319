// The trading tabs under the quote board: one page widget each, in the tab order.
#pragma once

#include <QTabWidget>
#include <string>

#include "demo/ui/trading_pages.h"

namespace orvex::client::ui {

class TradingTabs : public QTabWidget {
  Q_OBJECT
 public:
  enum Page { kPositions, kDetails, kPending, kConditional, kParked, kSettlement, kConfig };

  TradingTabs(ClientContext& ctx, TradingActions& actions, OrderEntry& entry, QWidget* parent = nullptr);

  // The callback of every list: the page that shows the list takes its events.
  void OnListEvent(int list, int event, int row);

  PositionsPage* Positions() const { return positions_; }
  DetailsPage* Details() const { return details_; }
  SettlementPage* Settlement() const { return settlement_; }
  ConfigPage* Config() const { return config_; }

 private:
  TradingPage* PageOfList(int list) const;

  PositionsPage* positions_;
  DetailsPage* details_;
  PendingPage* pending_;
  ConditionalPage* conditional_;
  ParkedPage* parked_;
  SettlementPage* settlement_;
  ConfigPage* config_;
};

}  // namespace orvex::client::ui
