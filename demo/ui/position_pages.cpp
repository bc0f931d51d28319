// The positions and position details pages, and what the pages share.
#include <QHBoxLayout>
#include <QLabel>
#include <memory>

#include "demo/core/gbk.h"
#include "demo/ui/style.h"
#include "demo/ui/trading_pages.h"

namespace orvex::client::ui {
namespace {

QString Q(const std::string& text) { return QString::fromStdString(text); }

}  // namespace

// ---- TradingPage -------------------------------------------------------------------------------

TradingPage::TradingPage(ClientContext& ctx, OrderEntry& entry) : ctx_(ctx), entry_(entry) {}

void TradingPage::CancelThenList(const std::vector<CancelTicket>& tickets, int list) { Desk().Cancel(tickets, list); }

// Does nothing when no row is selected or CancelOf yields no ticket. The ticket is taken before
// the question appears and the row is not read after it, since the list may change while the box
// is open. An empty question cancels without asking.
void TradingPage::CancelSelected(ListModel<OrderRecord>& list, const QString& question) {
  const OrderRecord* row = list.Selected();
  const auto cancel = row ? CancelOf(*row) : std::nullopt;
  if (!cancel) return;
  if (!question.isEmpty()) {
    const auto& o = row->order;
    // Only '0' reads as 开; every other offset flag is shown as 平.
    const QString what = Q(FieldText(o.InstrumentID)) + " " + (o.Direction == '0' ? "买" : "卖") +
                         (o.CombOffsetFlag[0] == '0' ? "开" : "平") + " " + QString::number(o.VolumeTotalOriginal) +
                         "手 @" + Q(PlainNumber(o.LimitPrice));
    if (!ctx_.Confirm(question + "\r\n" + what, "撤单提示：")) return;
  }
  CancelThenList({*cancel}, list.Id());
}

// ---- PositionsPage -----------------------------------------------------------------------------

void PositionsPage::Build() { LayOutListPage(this, nullptr, ctx_.List(kPositionsList)); }

void PositionsPage::Shown() { Desk().PageShown(DeskPage::Positions); }

void PositionsPage::OnListEvent(int event, int row) {
  if (event != ListGrid::kDoubleClick) return;
  if (const PositionRecord* record = Lists().positions.At(row)) QuickClose(*record);
}

// The trader confirms the order itself, once its price is known.
void PositionsPage::QuickClose(const PositionRecord& rowRef) {
  const PositionRecord row = rowRef;  // the list may change while the user answers
  const std::string instrument = FieldText(row.position.InstrumentID);
  // The entry is switched only if it is on another instrument, and a failed switch ends the close
  // before anything is filled in.
  if (instrument != Desk().CurrentId() && !entry_.SetCurrentInstrument(Q(instrument))) return;
  entry_.PrepareClose(IsLong(row), row.position.Position);
  // Read back from the entry after PrepareClose, so the volume and the immediate choice sent are
  // those the entry holds, not the row's own position.
  const auto volume = ReadVolume(entry_.VolumeText());
  if (!volume) {
    Desk().Execute(Decision::Refuse("请输入报单价格或报单数量！", "错误提示：", true));
    return;
  }
  const bool immediate = entry_.Immediate();
  const InstrumentFacts facts = Desk().FactsOrCode(instrument);
  const Session session = TheSession();
  // The callback may run after this method has returned, so row, facts, volume and session are
  // copied in. Only the price comes from the quote. The page is captured as a pointer and has to
  // outlive the wait.
  Desk().WhenQuote(instrument, [this, row, facts, volume = *volume, immediate, session](const Quote& q) {
    ctx_.ConfirmAndSend(ClosePositionRow(row, facts, volume, OppositePrices::Of(q), immediate, session),
                        "是否对手价快速平仓？", "平仓提示：");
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
  // Comes after the three buttons exist, because Tag dereferences them. It starts the page with
  // nothing tagged and those buttons disabled.
  Tag(nullptr);
  connect(stopButton_, &QPushButton::clicked, this, &DetailsPage::StopOrderOnTagged);
  connect(closeButton_, &QPushButton::clicked, this, &DetailsPage::CloseTagged);
  connect(reverseButton_, &QPushButton::clicked, this, &DetailsPage::ReverseTagged);
  connect(closeAllButton_, &QPushButton::clicked, this, &DetailsPage::CloseAll);
  connect(refresh, &QPushButton::clicked, this, &DetailsPage::QueryDetails);
  LayOutListPage(this, row, ctx_.List(kDetailsList));
}

void DetailsPage::Shown() {
  // Stays disabled until DetailsArrived, so opening the page never offers 清仓 on the list of an
  // earlier visit while the new query is under way.
  closeAllButton_->setEnabled(false);
  QueryDetails();
}

void DetailsPage::QueryDetails() { Desk().PageShown(DeskPage::Details); }

void DetailsPage::DetailsArrived() { closeAllButton_->setEnabled(true); }

// A negative setting counts as no slip.
StopSlip DetailsPage::Slip() const { return StopSlip{std::max(0, ctx_.settings.Number(setting::kStopLossSlip))}; }

// The lot the three buttons act on; none disables them.
void DetailsPage::Tag(const DetailRecord* lot) {
  for (QPushButton* b : {stopButton_, closeButton_, reverseButton_}) b->setEnabled(lot != nullptr);
  tagged_.reset();
  if (lot == nullptr) return;
  // A copy, because a query can refill the list while the lot stays tagged. The buttons act on the
  // lot as it was when clicked.
  tagged_ = *lot;
  const InstrumentFacts facts = Desk().FactsOrCode(FieldText(lot->detail.InstrumentID));
  // The boxes start with the lot's full volume and its open price, written to the instrument's
  // tick.
  stopVolume_->setText(QString::number(lot->detail.Volume));
  stopPrice_->setText(Q(PriceText(lot->detail.OpenPrice, facts.tick)));
}

void DetailsPage::OnListEvent(int event, int row) {
  // With no lot at the row, a click clears the tag and disables the buttons, while a double click
  // is ignored.
  const DetailRecord* lot = Lists().details.At(row);
  if (event == ListGrid::kClick) {
    Tag(lot);
  } else if (event == ListGrid::kDoubleClick && lot != nullptr) {
    QuickClose(*lot);
  }
}

void DetailsPage::QuickClose(const DetailRecord& lotRef) {
  // Copied for the same reason as in PositionsPage::QuickClose: the reference points into the
  // list, which may change before the order goes out.
  const DetailRecord lot = lotRef;
  const std::string instrument = FieldText(lot.detail.InstrumentID);
  if (instrument != Desk().CurrentId() && !entry_.SetCurrentInstrument(Q(instrument))) return;
  entry_.PrepareClose(IsLong(lot), lot.detail.Volume);
  const auto volume = ReadVolume(entry_.VolumeText());
  if (!volume) {
    Desk().Execute(Decision::Refuse("请输入报单价格或报单数量！", "错误提示：", true));
    return;
  }
  const bool immediate = entry_.Immediate();
  const InstrumentFacts facts = Desk().FactsOrCode(instrument);
  const Session session = TheSession();
  Desk().WhenQuote(instrument, [this, lot, facts, volume = *volume, immediate, session](const Quote& q) {
    // Closes this one lot, where the positions page passes a whole position row to
    // ClosePositionRow.
    ctx_.ConfirmAndSend(CloseLot(lot, facts, volume, OppositePrices::Of(q), immediate, session),
                        "是否对手价快速平仓？", "平仓提示：");
  });
}

// Unlike QuickClose, this leaves the order entry alone: it takes the lot's whole volume and passes
// false where QuickClose passes the entry's immediate choice. The details are queried again only
// if ConfirmAndSend returns true.
void DetailsPage::CloseTagged() {
  if (!tagged_) return;
  const DetailRecord lot = *tagged_;
  const std::string instrument = FieldText(lot.detail.InstrumentID);
  const InstrumentFacts facts = Desk().FactsOrCode(instrument);
  const Session session = TheSession();
  Desk().WhenQuote(instrument, [this, lot, facts, session](const Quote& q) {
    if (ctx_.ConfirmAndSend(CloseLot(lot, facts, lot.detail.Volume, OppositePrices::Of(q), false, session),
                            "是否对手价快速平仓？", "平仓提示：")) {
      QueryDetails();
    }
  });
}

// The open follows the close's fills: a close that rests or is refused opens nothing.
void DetailsPage::ReverseTagged() {
  if (!tagged_) return;
  // The wait for the quote can outlast the tag, so the callback works on its own copy and another
  // click meanwhile does not change which lot is reversed.
  const DetailRecord lot = *tagged_;
  const std::string instrument = FieldText(lot.detail.InstrumentID);
  const InstrumentFacts facts = Desk().FactsOrCode(instrument);
  const Session session = TheSession();
  Desk().WhenQuote(instrument, [this, lot, facts, session](const Quote& q) {
    if (ctx_.ConfirmAndSend(ReverseLot(lot, facts, OppositePrices::Of(q), session),
                            "是否对手价快速反手当前持仓？\r\n反向开仓只按平仓成交的手数发出：",
                            "反手提示：", true)) {
      QueryDetails();
    }
  });
}

// Every lot at its instrument's opposite price; a lot whose price does not come is reported in
// the status bar (one box per lot would bury the screen).
void DetailsPage::CloseAll() {
  // Works on a copy, since the list may change during the question and the waits. The count and
  // volume shown are then those of the lots acted on.
  const std::vector<DetailRecord> lots(Lists().details.Records().begin(), Lists().details.Records().end());
  if (lots.empty()) return;
  if (!Desk().Confirmed()) {
    Desk().Execute(Decision::Refuse(kNotConfirmed, "提示："));  // once, not once a lot
    return;
  }
  int volume = 0;
  // Lots of 2, 1 and 3 are announced as 3 笔 and 6 手.
  for (const DetailRecord& lot : lots) volume += lot.detail.Volume;
  if (!ctx_.Confirm("是否对手价全部平仓交易账户持仓？\r\n共 " + QString::number(lots.size()) + " 笔持仓明细，" +
                        QString::number(volume) + " 手",
                    "清仓提示：")) {
    return;
  }
  // The callbacks share this count and may run after CloseAll has returned, so it lives on the
  // heap until the last one lets go. With three lots it goes 3, 2, 1, 0, and the details are
  // queried once, at 0.
  auto left = std::make_shared<std::size_t>(lots.size());
  const Session session = TheSession();
  for (const DetailRecord& lot : lots) {
    const std::string instrument = FieldText(lot.detail.InstrumentID);
    const InstrumentFacts facts = Desk().FactsOrCode(instrument);
    // Each instrument waits for its own market; the waits are served in list order.
    Desk().WhenQuote(instrument, [this, lot, facts, session, left](const Quote& q) {
      Decision d = CloseLot(lot, facts, lot.detail.Volume, OppositePrices::Of(q), false, session);
      if (d.refusal) {
        ctx_.showStatus(Q(d.refusal->text));
      } else {
        // Executed without another question, as the trader has already agreed to the whole set. A
        // refused lot does not stop the others, and it is counted below as well.
        Desk().Execute(d);
      }
      if (--*left == 0) QueryDetails();
    });
  }
}

void DetailsPage::StopOrderOnTagged() {
  if (!tagged_) return;
  const DetailRecord lot = *tagged_;
  // Index 1 is 止损; any other index, including -1 for no choice, gives take-profit.
  const StopKind kind = stopKind_->currentIndex() == 1 ? StopKind::StopLoss : StopKind::TakeProfit;
  const std::string instrument = FieldText(lot.detail.InstrumentID);
  const InstrumentFacts facts = Desk().FactsOrCode(instrument);
  // Both boxes are read at the click, so typing during the wait for the quote does not alter the
  // order. The raw text goes to StopOrder, which also receives the quote and the slip.
  const std::string priceText = stopPrice_->text().toStdString();
  const std::string volumeText = stopVolume_->text().toStdString();
  const Session session = TheSession();
  const StopSlip slip = Slip();
  // The stop-loss goes out at the day's limit: its market tells the limits.
  Desk().WhenQuote(instrument, [=, this](const Quote& q) {
    const Decision d = StopOrder(kind, lot, facts, priceText, volumeText, session, q, slip);
    const QString what = kind == StopKind::StopLoss ? "止损" : "止盈";
    ctx_.ConfirmAndSend(d, "您是否确定对当前持仓设置" + what + "？", "止损止盈：");
  });
}

}  // namespace orvex::client::ui
