/*
 * Builds seven pages from the same context, actions and order entry and shows them as tabs. After
 * construction, control reaches a page in two ways: a tab change calls its Shown, and a list's
 * event goes through PageOfList to its OnListEvent. Events of a list without a page are dropped.
 */
#include "demo/ui/trading_tabs.h"

namespace orvex::client::ui {

TradingTabs::TradingTabs(ClientContext& ctx, TradingActions& actions, OrderEntry& entry, QWidget* parent)
    : QTabWidget(parent),
      positions_(new PositionsPage(ctx, actions, entry)),
      details_(new DetailsPage(ctx, actions, entry)),
      pending_(new PendingPage(ctx, actions, entry)),
      conditional_(new ConditionalPage(ctx, actions, entry)),
      parked_(new ParkedPage(ctx, actions, entry)),
      settlement_(new SettlementPage(ctx, actions, entry)),
      config_(new ConfigPage(ctx, actions, entry)) {
  setObjectName("选择夹_期货交易");
  positions_->Build();
  details_->Build();
  pending_->Build();
  conditional_->Build();
  parked_->Build();
  settlement_->Build();
  config_->Build();
  // The order of these calls gives the indexes that Page names: kPositions is 0, kConfig 6.
  addTab(positions_, "账户持仓");
  addTab(details_, "持仓明细");
  addTab(pending_, "限价挂单");
  addTab(conditional_, "条件挂单");
  addTab(parked_, "预埋单");
  addTab(settlement_, "结算单");
  addTab(config_, "交易配置");
  // Connected after the tabs are added, since the first addTab already emits currentChanged and
  // would run Shown during construction.
  connect(this, &QTabWidget::currentChanged, this, [this](int page) {
    if (auto* shown = qobject_cast<TradingPage*>(widget(page))) shown->Shown();
  });
}

TradingPage* TradingTabs::PageOfList(int list) const {
  switch (list) {
    case kPositionsList:
      return positions_;
    case kDetailsList:
      return details_;
    case kPendingList:
      return pending_;
    case kConditionalList:
      return conditional_;
    case kParkedList:
      return parked_;
    default:
      return nullptr;
  }
}

void TradingTabs::OnListEvent(int list, int event, int row) {
  if (TradingPage* page = PageOfList(list)) page->OnListEvent(event, row);
}

}  // namespace orvex::client::ui
