// The trading tabs under the quote board: one page widget each, in the tab order.
#pragma once

#include <QTabWidget>
#include <string>

#include "demo/ui/trading_pages.h"

namespace orvex::client::ui {

class TradingTabs : public QTabWidget {
  Q_OBJECT
 public:
  enum Page { kPositions, kDetails, kPending, kConditional, kParked, kSettlement, kConfig, kMessages };

  TradingTabs(ClientContext& ctx, OrderEntry& entry, QWidget* parent = nullptr);

  // The callback of every list: the page that shows the list takes its events.
  void OnListEvent(int list, int event, int row);

  PositionsPage* Positions() const { return positions_; }
  DetailsPage* Details() const { return details_; }
  SettlementPage* Settlement() const { return settlement_; }
  ConfigPage* Config() const { return config_; }
  ConditionalPage* Conditional() const { return conditional_; }
  // The 消息 tab's title tells how many refusals wait to be seen.
  void ShowUnseen(int refusals);

 private:
  TradingPage* PageOfList(int list) const;

  PositionsPage* positions_;
  DetailsPage* details_;
  PendingPage* pending_;
  ConditionalPage* conditional_;
  ParkedPage* parked_;
  SettlementPage* settlement_;
  ConfigPage* config_;
  MessagesPage* messages_;
};

}  // namespace orvex::client::ui
