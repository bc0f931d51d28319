/*
 * Builds the pages of the trading tabs over one shared context and order area, then passes on to
 * them a change of tab and, by list number, the events of their lists.
 */
#include "demo/ui/trading_tabs.h"

namespace orvex::client::ui {

// The pages start without a parent; addTab gives them to this widget, which then deletes them. The
// addTab order must match the enum Page, since ShowUnseen uses kMessages as a tab index.
TradingTabs::TradingTabs(ClientContext& ctx, OrderEntry& entry, QWidget* parent)
    : QTabWidget(parent),
      positions_(new PositionsPage(ctx, entry)),
      details_(new DetailsPage(ctx, entry)),
      pending_(new PendingPage(ctx, entry)),
      conditional_(new ConditionalPage(ctx, entry)),
      parked_(new ParkedPage(ctx, entry)),
      settlement_(new SettlementPage(ctx, entry)),
      config_(new ConfigPage(ctx, entry)),
      messages_(new MessagesPage(ctx, entry)) {
  setObjectName("选择夹_期货交易");
  positions_->Build();
  details_->Build();
  pending_->Build();
  conditional_->Build();
  parked_->Build();
  settlement_->Build();
  config_->Build();
  messages_->Build();
  addTab(positions_, "账户持仓");
  addTab(details_, "持仓明细");
  addTab(pending_, "限价挂单");
  addTab(conditional_, "条件挂单");
  addTab(parked_, "预埋单");
  addTab(settlement_, "结算单");
  addTab(config_, "交易配置");
  addTab(messages_, "消息");
  // Connected only after the tabs are in, because adding the first one already changes the current
  // index and would call Shown during construction.
  connect(this, &QTabWidget::currentChanged, this, [this](int page) {
    if (auto* shown = qobject_cast<TradingPage*>(widget(page))) shown->Shown();
  });
}

void TradingTabs::ShowUnseen(int refusals) {
  setTabText(kMessages, refusals > 0 ? QString("消息(%1)").arg(refusals) : QString("消息"));
}

// A list without a page here gives nullptr, and OnListEvent then drops the event.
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
