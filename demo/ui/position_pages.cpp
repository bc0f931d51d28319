// The positions and position details pages, and what the pages share.
#include <QHBoxLayout>
#include <QLabel>
#include <memory>

#include "demo/core/gbk.h"
#include "demo/ui/style.h"
#include "demo/ui/trading_pages.h"

namespace orvex::client::ui {
namespace {

// Milliseconds the lane is given as pause after a cancel, before the clear and the new query.
constexpr int kPause = 200;

QString Q(const std::string& text) { return QString::fromStdString(text); }

}  // namespace

// ---- TradingPage -------------------------------------------------------------------------------

TradingPage::TradingPage(ClientContext& ctx, TradingActions& actions, OrderEntry& entry)
    : ctx_(ctx), actions_(actions), entry_(entry) {}

// Binds a library call to the context's LibraryWrapper, giving the lane a step without arguments.
// The wrapper is held by reference, so it must outlive the posted steps; the call itself is moved
// into the step.
LaneStep TradingPage::Step(const char* name, std::function<std::int32_t(LibraryWrapper&)> call, int pauseAfterMs) {
  LibraryWrapper& lib = ctx_.core.Lib();
  return LaneStep{name, [call = std::move(call), &lib] { return call(lib); }, pauseAfterMs};
}

// The step does not touch the list itself: it pushes the clearing onto the core's queue, and the
// list empties when that queue is served. `list` must be an ID that Find knows, as the result is
// used unchecked. The 0 stands in for the result of a library call that was sent.
LaneStep TradingPage::ClearStep(int list) {
  return LaneStep{"清空列表", [this, list] {
                    ctx_.core.Queue().Push([this, list] { Lists().Find(list)->Clear(); });
                    return 0;
                  }};
}

void TradingPage::QueryOrders() {
  ctx_.core.Query("查询报单", [](LibraryWrapper& l) { return l.ReqQryOrder("", "", "", ""); });
}

// Serves both the pending and the conditional list. Without a selected row, or with one that
// CancelOf gives nothing for, it does nothing, not even a refresh. Otherwise it cancels, pauses,
// clears the list passed in and asks for the orders again.
void TradingPage::CancelSelected(ListModel<OrderRecord>& list) {
  const OrderRecord* row = list.Selected();
  const auto cancel = row ? CancelOf(*row) : std::nullopt;
  if (!cancel) return;
  ctx_.core.Lane().Post(
      {Step(
           "撤单", [c = *cancel](LibraryWrapper& l) { return Send(l, c); }, kPause),
       ClearStep(list.Id()), Step("查询报单", [](LibraryWrapper& l) { return l.ReqQryOrder("", "", "", ""); })},
      true);
}

// ---- PositionsPage -----------------------------------------------------------------------------

void PositionsPage::Build() { LayOutListPage(this, nullptr, ctx_.List(kPositionsList)); }

void PositionsPage::Shown() {
  // Cleared directly, since this already runs in the window's own code; the query's answers then
  // fill an empty list.
  Lists().positions.Clear();
  ctx_.core.Query("查询持仓", [](LibraryWrapper& l) { return l.ReqQryInvestorPosition(""); });
}

void PositionsPage::OnListEvent(int event, int row) {
  if (event != ListGrid::kDoubleClick) return;
  if (const PositionRecord* record = Lists().positions.At(row)) QuickClose(*record);
}

// Moves the order area to the row's contract, lets it size the volume, asks the user, and sends
// the close once opposite prices are there. Stopping at any step before that sends nothing.
void PositionsPage::QuickClose(const PositionRecord& rowRef) {
  const PositionRecord row = rowRef;  // the list may change while the user answers
  const std::string instrument = FieldText(row.position.InstrumentID);
  // The switch is tried only for another contract. It is interactive, so a failure has already
  // been shown to the user and returning quietly is enough.
  if (instrument != ctx_.core.State().CurrentInstrument() && !entry_.SetCurrentInstrument(Q(instrument), true)) return;
  // Has to come before the question and before VolumeText is read, because it puts the sized
  // volume in the box.
  entry_.PrepareClose(IsLong(row), row.position.Position);
  if (!ctx_.Confirm("是否对手价快速平仓？", "平仓提示：")) return;
  const auto volume = ReadVolume(entry_.VolumeText());
  if (!volume) {
    actions_.Execute(Decision::Refuse("请输入报单价格或报单数量！", "错误提示：", true));
    return;
  }
  // Taken now and captured by value, as are the row and volume: the prices may arrive later, and
  // changes in the form meanwhile must not alter the order the user agreed to.
  const bool immediate = entry_.Immediate();
  const InstrumentFacts facts = actions_.FactsOrCode(instrument);
  actions_.WhenOppositePrices(instrument, [this, row, facts, volume = *volume, immediate](OppositePrices p) {
    actions_.Execute(ClosePositionRow(row, facts, volume, p, immediate));
  });
}

// ---- DetailsPage -------------------------------------------------------------------------------

void DetailsPage::Build() {
  auto* row = new QHBoxLayout;
  row->addWidget(new QLabel("止损/止盈价："));
  row->addWidget(stopPrice_ = MakeEdit("编辑框_持仓止损止盈价", "0", 70));
  row->addWidget(new QLabel("数量："));
  row->addWidget(stopVolume_ = MakeEdit("编辑框_持仓止损止盈量", "1", 40));
  stopKind_ = new QComboBox;
  stopKind_->setObjectName("组合框_持仓止损止盈");
  stopKind_->addItems({"止盈", "止损"});  // in StopKind's order
  row->addWidget(stopKind_);
  row->addWidget(stopButton_ = MakeButton("按钮_止损止盈", "止损止盈"));
  row->addWidget(closeButton_ = MakeButton("按钮_持仓平仓", "平仓"));
  row->addWidget(reverseButton_ = MakeButton("按钮_持仓反手", "反手"));
  row->addWidget(closeAllButton_ = MakeButton("按钮_持仓清空", "清仓"));
  auto* refresh = MakeButton("按钮_持仓明细刷新", "刷新");
  row->addWidget(refresh);
  row->addStretch();
  // Starts with no lot and the three buttons disabled. It must follow their creation, since Tag
  // uses them without a check.
  Tag(nullptr);
  connect(stopButton_, &QPushButton::clicked, this, &DetailsPage::StopOrderOnTagged);
  connect(closeButton_, &QPushButton::clicked, this, &DetailsPage::CloseTagged);
  connect(reverseButton_, &QPushButton::clicked, this, &DetailsPage::ReverseTagged);
  connect(closeAllButton_, &QPushButton::clicked, this, &DetailsPage::CloseAll);
  connect(refresh, &QPushButton::clicked, this, &DetailsPage::QueryDetails);
  LayOutListPage(this, row, ctx_.List(kDetailsList));
}

void DetailsPage::Shown() {
  // Closing everything stays off until DetailsArrived, so that it is not started from a list that
  // is still being filled.
  closeAllButton_->setEnabled(false);
  QueryDetails();
}

// Clear and query are posted as one batch, so the old lots go before the new ones are asked for.
void DetailsPage::QueryDetails() {
  ctx_.core.Lane().Post({ClearStep(kDetailsList),
                         Step("查询持仓明细", [](LibraryWrapper& l) { return l.ReqQryInvestorPositionDetail(""); })});
}

void DetailsPage::DetailsArrived() { closeAllButton_->setEnabled(true); }

// The lot the three buttons act on; none disables them.
void DetailsPage::Tag(const DetailRecord* lot) {
  for (QPushButton* b : {stopButton_, closeButton_, reverseButton_}) b->setEnabled(lot != nullptr);
  tagged_.reset();
  if (lot == nullptr) return;
  // A copy and not a pointer, because QueryDetails clears and refills the list the lot came from.
  tagged_ = *lot;
  const InstrumentFacts facts = actions_.FactsOrCode(FieldText(lot->detail.InstrumentID));
  // The stop fields start from the lot's whole volume and its opening price, written with the
  // contract's tick; the user edits them from there.
  stopVolume_->setText(QString::number(lot->detail.Volume));
  stopPrice_->setText(Q(PriceText(lot->detail.OpenPrice, facts.tick)));
}

// A click passes on whatever At returns, so a null lot clears the tag and disables the buttons. A
// double click closes the lot under it without changing the tag.
void DetailsPage::OnListEvent(int event, int row) {
  const DetailRecord* lot = Lists().details.At(row);
  if (event == ListGrid::kClick) {
    Tag(lot);
  } else if (event == ListGrid::kDoubleClick && lot != nullptr) {
    QuickClose(*lot);
  }
}

// Follows the same path as PositionsPage::QuickClose, again on a copy of the record. CloseLot also
// needs the trading day, which is read before the wait for prices.
void DetailsPage::QuickClose(const DetailRecord& lotRef) {
  const DetailRecord lot = lotRef;
  const std::string instrument = FieldText(lot.detail.InstrumentID);
  if (instrument != ctx_.core.State().CurrentInstrument() && !entry_.SetCurrentInstrument(Q(instrument), true)) return;
  entry_.PrepareClose(IsLong(lot), lot.detail.Volume);
  if (!ctx_.Confirm("是否对手价快速平仓？", "平仓提示：")) return;
  const auto volume = ReadVolume(entry_.VolumeText());
  if (!volume) {
    actions_.Execute(Decision::Refuse("请输入报单价格或报单数量！", "错误提示：", true));
    return;
  }
  const bool immediate = entry_.Immediate();
  const InstrumentFacts facts = actions_.FactsOrCode(instrument);
  const std::string day = TradingDay();
  actions_.WhenOppositePrices(instrument, [this, lot, facts, volume = *volume, immediate, day](OppositePrices p) {
    actions_.Execute(CloseLot(lot, facts, volume, p, immediate, day));
  });
}

// Unlike QuickClose, this leaves the order area alone: it closes the lot's full volume, whatever
// the volume box says, and passes false for immediate. The details are queried again after
// Execute, also when the decision was a refusal.
void DetailsPage::CloseTagged() {
  if (!tagged_ || !ctx_.Confirm("是否对手价快速平仓？", "平仓提示：")) return;
  const DetailRecord lot = *tagged_;
  const std::string instrument = FieldText(lot.detail.InstrumentID);
  const InstrumentFacts facts = actions_.FactsOrCode(instrument);
  const std::string day = TradingDay();
  actions_.WhenOppositePrices(instrument, [this, lot, facts, day](OppositePrices p) {
    actions_.Execute(CloseLot(lot, facts, lot.detail.Volume, p, false, day));
    QueryDetails();
  });
}

// Works like CloseTagged but leaves the volume to ReverseLot, which gets the lot itself and no
// separate number.
void DetailsPage::ReverseTagged() {
  if (!tagged_ ||
      !ctx_.Confirm("是否对手价快速反手当前持仓？\r\n提示：反手可能造成平仓或开仓不成功，请注意观察委托状态！",
                    "反手提示：")) {
    return;
  }
  const DetailRecord lot = *tagged_;
  const std::string instrument = FieldText(lot.detail.InstrumentID);
  const InstrumentFacts facts = actions_.FactsOrCode(instrument);
  const std::string day = TradingDay();
  actions_.WhenOppositePrices(instrument, [this, lot, facts, day](OppositePrices p) {
    actions_.Execute(ReverseLot(lot, facts, p, day));
    QueryDetails();
  });
}

// Every lot at its instrument's opposite price; a lot whose price does not come is reported in
// the status bar (one box per lot would bury the screen).
void DetailsPage::CloseAll() {
  // Copied before the question, so the lots closed are those listed when the button was pressed,
  // even if the list changes during the answer or the waits.
  const std::vector<DetailRecord> lots(Lists().details.Records().begin(), Lists().details.Records().end());
  if (lots.empty() || !ctx_.Confirm("是否对手价全部平仓交易账户持仓？", "清仓提示：")) return;
  // Counts the lots still waiting. It is shared because the callbacks can run after this method
  // has returned. With three lots it goes 3, 2, 1, 0, and only the last callback queries the
  // details. That needs one callback per lot, including those whose price does not come, and all
  // on one thread, as the counter is not atomic.
  auto left = std::make_shared<std::size_t>(lots.size());
  const std::string day = TradingDay();
  for (const DetailRecord& lot : lots) {
    const std::string instrument = FieldText(lot.detail.InstrumentID);
    const InstrumentFacts facts = actions_.FactsOrCode(instrument);
    // Each instrument waits for its own market; the waits are served in list order.
    actions_.WhenOppositePrices(instrument, [this, lot, facts, day, left](OppositePrices p) {
      Decision d = CloseLot(lot, facts, lot.detail.Volume, p, false, day);
      if (d.refusal) {
        ctx_.showStatus(Q(d.refusal->text));
      } else {
        actions_.Execute(d);
      }
      if (--*left == 0) QueryDetails();
    });
  }
}

void DetailsPage::StopOrderOnTagged() {
  if (!tagged_) return;
  // Index 1 is the second item added in Build; anything else, including no selection, counts as
  // take profit.
  const StopKind kind = stopKind_->currentIndex() == 1 ? StopKind::StopLoss : StopKind::TakeProfit;
  const InstrumentFacts facts = actions_.FactsOrCode(FieldText(tagged_->detail.InstrumentID));
  // The decision is made before the question, so the box shows the price and volume as read from
  // the fields and not the raw text.
  const Decision d = StopOrder(kind, *tagged_, facts, stopPrice_->text().toStdString(),
                               stopVolume_->text().toStdString(), TradingDay());
  // A refusal goes straight to Execute with no question. The check for an empty list also
  // guarantees that front() below has a ticket.
  if (d.refusal || d.tickets.empty()) {
    actions_.Execute(d);
    return;
  }
  const Ticket& t = d.tickets.front();
  const QString what = kind == StopKind::StopLoss ? "止损" : "止盈";
  const QString question = "您是否确定对当前持仓设置" + what + "？\r\n合约代码：" + Q(t.instrument) + "\r\n" + what +
                           "价格：" + Q(PriceText(t.price, facts.tick)) + "\r\n" + what + "数量：" +
                           QString::number(t.volume);
  // Executes the very decision whose first ticket was shown; the fields are not read again after
  // the answer.
  if (ctx_.Confirm(question, "止损止盈：")) actions_.Execute(d);
}

}  // namespace orvex::client::ui
