// The working, conditional and parked orders pages.
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>

#include "demo/core/gbk.h"
#include "demo/ui/style.h"
#include "demo/ui/trading_pages.h"

namespace orvex::client::ui {
namespace {

namespace s = setting;

// Items carry no data: the row number is the only link back to the table, so the combo must keep
// the table's order and gain no extra rows. The combo has no parent until its layout is installed
// on a page.
template <class Choices>
QComboBox* ChoiceCombo(const char* name, const Choices& choices, int width) {
  auto* combo = new QComboBox;
  combo->setObjectName(name);
  for (const auto& c : choices) combo->addItem(c.text);
  combo->setFixedWidth(width);
  return combo;
}

// currentIndex is -1 when nothing is selected. Unclamped, the cast to size_t would turn that into
// a huge index; clamped, it means the first row.
Side SideAt(const QComboBox* combo) {
  return kSideChoices[static_cast<std::size_t>(std::max(0, combo->currentIndex()))].side;
}
Offset OffsetAt(const QComboBox* combo) {
  return kOffsetChoices[static_cast<std::size_t>(std::max(0, combo->currentIndex()))].offset;
}

}  // namespace

// ---- PendingPage -------------------------------------------------------------------------------

void PendingPage::Build() {
  auto* row = new QHBoxLayout;
  row->addWidget(new QLabel("当前挂单列表："));
  row->addStretch();
  auto* cancel = MakeButton("按钮_选中撤单", "选中撤单");
  auto* cancelAll = MakeButton("按钮_全部撤单", "全部撤单");
  auto* refresh = MakeButton("按钮_挂单刷新", "刷新");
  for (auto* b : {cancel, cancelAll, refresh}) row->addWidget(b);
  connect(cancel, &QPushButton::clicked, this, [this] { CancelSelected(Lists().pending); });
  connect(cancelAll, &QPushButton::clicked, this, &PendingPage::CancelAll);
  connect(refresh, &QPushButton::clicked, this, [this] { Desk().Ask(Refresh::Orders); });
  LayOutListPage(this, row, ctx_.List(kPendingList));
}

void PendingPage::Shown() { Desk().PageShown(DeskPage::Pending); }

void PendingPage::OnListEvent(int event, int /*row*/) {
  // The double click passes a question along, which the button's call does not.
  if (event == ListGrid::kDoubleClick) CancelSelected(Lists().pending, "是否立即撤单？");
}

// All tickets are gathered before any is handed on, so the loop has finished with the records by
// the time cancelling can change them. Rows for which CancelOf gives no ticket are skipped.
void PendingPage::CancelAll() {
  std::vector<CancelTicket> tickets;
  for (const OrderRecord& row : Lists().pending.Records()) {
    if (auto cancel = CancelOf(row)) tickets.push_back(*cancel);
  }
  CancelThenList(tickets, kPendingList);
}

// ---- ConditionalPage ---------------------------------------------------------------------------

// Two rows: what triggers the order, then the order itself (its own price and volume).
void ConditionalPage::Build() {
  auto* grid = new QGridLayout;
  grid->setHorizontalSpacing(4);
  grid->setVerticalSpacing(2);
  auto* trigger = new QHBoxLayout;
  trigger->addWidget(new QLabel("合约："));
  trigger->addWidget(code_ = MakeEdit("编辑框_条件单合约代码", QString::fromStdString(Desk().CurrentId()), 70));
  trigger->addWidget(new QLabel("触发条件："));
  trigger->addWidget(condition_ = ChoiceCombo("组合框_条件单触发条件", kTriggerConditions, 150));
  trigger->addWidget(new QLabel("条件价："));
  trigger->addWidget(triggerPrice_ = MakeEdit("编辑框_条件单触发价", "0", 60));
  auto* send = MakeButton("按钮_条件单委托", "条件单委托");
  auto* remove = MakeButton("按钮_删除条件单", "删除条件单");
  trigger->addWidget(send);
  trigger->addWidget(remove);
  trigger->addStretch();
  auto* order = new QHBoxLayout;
  order->addWidget(new QLabel("委托价："));
  order->addWidget(pricing_ = ChoiceCombo("组合框_条件单委托价类型", kConditionalPrices, 96));
  order->addWidget(price_ = MakeEdit("编辑框_条件单委托价", "0", 70));
  order->addWidget(new QLabel("数量："));
  order->addWidget(volume_ = MakeEdit("编辑框_条件单数量", "1", 40));
  order->addWidget(offset_ = ChoiceCombo("组合框_条件单开平", kOffsetChoices, 58));
  order->addWidget(side_ = ChoiceCombo("组合框_条件单买卖", kSideChoices, 44));
  order->addStretch();
  grid->addLayout(trigger, 0, 0);
  grid->addLayout(order, 1, 0);
  // The setting holds the condition's exchange code.
  const int stored = ctx_.settings.Number(s::kOrderIfType);
  // Stays 0, the first condition, when the stored number matches no row.
  int index = 0;
  for (std::size_t i = 0; i < kTriggerConditions.size(); ++i) {
    // The code is compared as an unsigned number, the same form in which the handler below writes
    // it: a character '5' is stored as "53". Change both sides together or saved choices are lost.
    if (static_cast<unsigned char>(kTriggerConditions[i].code) == stored) index = static_cast<int>(i);
  }
  condition_->setCurrentIndex(index);
  connect(condition_, &QComboBox::activated, this, [this](int i) {
    const auto code = static_cast<unsigned char>(kTriggerConditions[static_cast<std::size_t>(i)].code);
    ctx_.settings.Write(s::kOrderIfType, std::to_string(code));
  });
  connect(pricing_, &QComboBox::activated, this, &ConditionalPage::PricingChanged);
  connect(send, &QPushButton::clicked, this, &ConditionalPage::Send);
  // Conditional orders are withdrawn through the same call as working ones, only with their own
  // list.
  connect(remove, &QPushButton::clicked, this, [this] { CancelSelected(Lists().conditional); });
  LayOutListPage(this, grid, ctx_.List(kConditionalList), 62);
}

void ConditionalPage::Shown() { Desk().PageShown(DeskPage::Conditional); }

// Replaces whatever code was typed here; the prices, volume and choices stay as they are.
void ConditionalPage::ContractChanged(const std::string& code) { code_->setText(QString::fromStdString(code)); }

// The typed price only where the price is typed.
void ConditionalPage::PricingChanged() {
  // A negative ticks marks the pricing whose price is typed. Send tests the same mark to decide
  // whether it needs a quote.
  price_->setEnabled(kConditionalPrices[static_cast<std::size_t>(std::max(0, pricing_->currentIndex()))].ticks < 0);
}

// For the instrument of this form's box, at this form's price and volume.
void ConditionalPage::Send() {
  // The form is copied once, at the click. If a quote has to be awaited, later edits to the boxes
  // do not alter this order.
  ConditionalInput in;
  in.instrument = code_->text().trimmed().toStdString();
  in.priceText = price_->text().toStdString();
  in.volumeText = volume_->text().toStdString();
  in.triggerText = triggerPrice_->text().toStdString();
  in.condition = condition_->currentIndex();
  in.pricing = pricing_->currentIndex();
  in.side = SideAt(side_);
  in.offset = OffsetAt(offset_);
  in.confirmed = Desk().Confirmed();
  const auto facts = Desk().Facts(in.instrument);
  // A closing sell reduces a long position and a closing buy a short one, so Sell looks up the
  // long holding.
  const Holding closable = Desk().HoldingOf(in.instrument, in.side == Side::Sell);
  // A typed price needs no market, so an empty quote will do. An unknown instrument also goes this
  // way, with empty facts for ConditionalOrders to deal with, which keeps facts->id below from
  // being read without a value.
  if (!facts || kConditionalPrices[static_cast<std::size_t>(std::max(0, in.pricing))].ticks < 0) {
    Desk().Execute(ConditionalOrders(in, facts, closable, Quote{}));
    return;
  }
  // The callback may run after Send has returned, so it holds copies of the input, facts and
  // holding. Only the page is held by pointer and has to outlive the wait.
  Desk().WhenQuote(facts->id, [this, in, facts, closable](const Quote& q) {
    Desk().Execute(ConditionalOrders(in, facts, closable, q));
  });
}

// ---- ParkedPage --------------------------------------------------------------------------------

void ParkedPage::Build() {
  auto* row = new QHBoxLayout;
  row->addWidget(code_ = MakeEdit("编辑框_预埋单合约代码", "", 70));
  row->addWidget(new QLabel("委托价："));
  row->addWidget(price_ = MakeEdit("编辑框_预埋单委托价", "0", 70));
  row->addWidget(new QLabel("数量："));
  row->addWidget(volume_ = MakeEdit("编辑框_预埋单数量", "1", 40));
  row->addWidget(offset_ = ChoiceCombo("组合框_预埋单开平", kOffsetChoices, 58));
  row->addWidget(side_ = ChoiceCombo("组合框_预埋单买卖", kSideChoices, 44));
  auto* send = MakeButton("按钮_预埋单委托", "预埋单委托");
  row->addWidget(send);
  row->addWidget(removeButton_ = MakeButton("按钮_删除预埋单", "删除预埋单"));
  row->addStretch();
  // No row is selected yet; OnListEvent enables the button once one is clicked.
  removeButton_->setEnabled(false);
  connect(send, &QPushButton::clicked, this, &ParkedPage::Send);
  connect(removeButton_, &QPushButton::clicked, this, &ParkedPage::RemoveSelected);
  LayOutListPage(this, row, ctx_.List(kParkedList));
}

// The current instrument and its last price as a starting point.
void ParkedPage::Shown() {
  // Happens each time the page is shown and overwrites a code and price typed earlier, while
  // volume, offset and side are kept. Without a last price the box gets "0"; bid and ask are not
  // tried.
  code_->setText(QString::fromStdString(Desk().CurrentId()));
  const Quote q = Desk().CurrentQuote();
  price_->setText(q.last ? QString::fromStdString(PriceText(*q.last, q.tick)) : QString("0"));
  Desk().PageShown(DeskPage::Parked);
}

void ParkedPage::OnListEvent(int event, int row) {
  if (event == ListGrid::kClick) {
    // Row -1 is a click that hit no row, which disables the button again.
    removeButton_->setEnabled(row != -1);
  } else if (event == ListGrid::kDoubleClick) {
    RemoveSelected();
  }
}

// The price here is always the typed one, so the order is built at once without waiting for a
// quote. Facts may be empty for an unknown code and is passed on as it is.
void ParkedPage::Send() {
  ParkedInput in;
  in.instrument = code_->text().trimmed().toStdString();
  in.priceText = price_->text().toStdString();
  in.volumeText = volume_->text().toStdString();
  in.side = SideAt(side_);
  in.offset = OffsetAt(offset_);
  in.confirmed = Desk().Confirmed();
  Desk().Execute(ParkedOrder(in, Desk().Facts(in.instrument), Desk().HoldingOf(in.instrument, in.side == Side::Sell)));
}

void ParkedPage::RemoveSelected() {
  // A double click gets here without the button's enabled state, so a missing selection is handled
  // here too.
  const ParkedRecord* row = Lists().parked.Selected();
  const auto removal = row != nullptr ? Desk().RemovalOf(*row) : std::nullopt;
  // The question appears only if the desk offers a removal for the row. That removal is a value of
  // its own, so the row pointer is no longer needed once the box is open and the list may change.
  if (removal && ctx_.Confirm(QString::fromStdString(removal->question), "预埋单删除提示：")) Desk().RemoveParked(*removal);
}

}  // namespace orvex::client::ui
