// The settlement statement and trading configuration pages.
#include <QComboBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QVBoxLayout>

#include "demo/ui/style.h"
#include "demo/ui/trading_pages.h"

namespace orvex::client::ui {
namespace {

namespace s = setting;

}  // namespace

// ---- SettlementPage ----------------------------------------------------------------------------

void SettlementPage::Build() {
  // The row has no parent yet; LayOutListPage at the end of this method wraps it in a bar and
  // places that on the page, which then owns the controls.
  auto* row = new QHBoxLayout;
  row->addWidget(new QLabel("输入预查看的交易日结算单："));
  row->addWidget(
      day_ = MakeEdit("编辑框_查询结算单交易日", QString::fromStdString(ctx_.settings.Read(s::kSettlementDay)), 80));
  auto* fromFile = MakeButton("按钮_取交易日结算单", "取文件交易日结算单");
  auto* fromFront = MakeButton("按钮_请求接口结算单", "请求接口结算单");
  auto* confirm = MakeButton("按钮_结算单确认", "结算单确认");
  for (auto* b : {fromFile, fromFront, confirm}) row->addWidget(b);
  row->addStretch();
  text_ = new QPlainTextEdit("\r\n   结算单信息");
  text_->setObjectName("编辑框_结算单信息");
  text_->setReadOnly(true);
  text_->setLineWrapMode(QPlainTextEdit::NoWrap);
  QFont mono = UiFont(9);
  mono.setFamilies({"Noto Sans Mono CJK SC", "Noto Sans CJK SC", "monospace"});
  text_->setFont(mono);

  connect(fromFile, &QPushButton::clicked, this, [this] {
    // The waiting text goes in first because StatementOfDay may hand back a text at once, which
    // then replaces it. When it returns none, the box keeps the waiting text until something else
    // sets it.
    text_->setPlainText("正在查询交易日结算单……");
    if (const auto text = Desk().StatementOfDay(day_->text().toStdString())) text_->setPlainText(QString::fromStdString(*text));
  });
  connect(fromFront, &QPushButton::clicked, this, [this] {
    text_->setPlainText("正在请求结算单……");
    // Nothing is taken back from this call here; ShowSettlement is the way a text can later
    // replace the waiting one.
    Desk().AskStatement();
  });
  connect(confirm, &QPushButton::clicked, this, [this] { Desk().ConfirmStatement(); });
  LayOutListPage(this, row, text_);
}

void SettlementPage::ShowSettlement(const QString& text) { text_->setPlainText(text); }

// A stored day wins over the trading day. Nothing is written to the settings here, so as long as
// the key is absent each call replaces whatever the box holds.
void SettlementPage::FillUnsetDay(const std::string& tradingDay) {
  if (!ctx_.settings.Has(s::kSettlementDay)) day_->setText(QString::fromStdString(tradingDay));
}

// ---- ConfigPage --------------------------------------------------------------------------------

namespace {

// The buttons of the configuration page, each with what it does.
struct ConfigButton {
  const char* name;
  const char* caption;
  // A plain function pointer, so the table's lambdas can't capture anything; the page arrives as
  // the argument, and what they call on it must be accessible from outside the class.
  void (*action)(ConfigPage&);
};

// Build adds the buttons in this order, the first entry at the top of the column.
const ConfigButton kConfigButtons[] = {
    {"按钮_取交易所信息", "取交易所信息", [](ConfigPage& p) { p.AskConfig(ConfigQuery::Exchanges); }},
    {"按钮_经纪交易参数", "经纪交易参数", [](ConfigPage& p) { p.AskConfig(ConfigQuery::BrokerParams); }},
    {"按钮_经纪交易算法", "经纪交易算法", [](ConfigPage& p) { p.AskConfig(ConfigQuery::BrokerAlgos); }},
    {"按钮_取交易编码", "取交易编码", [](ConfigPage& p) { p.AskConfig(ConfigQuery::TradingCodes); }},
    {"按钮_修改资金密码", "修改资金密码", [](ConfigPage& p) { p.ChangeAccountPassword(); }},
    {"按钮_修改账户密码", "修改账户密码", [](ConfigPage& p) { p.ChangeLoginPassword(); }},
    {"按钮_退出登录", "退出登录", [](ConfigPage& p) { p.Logout(); }},
    {"按钮_取账户行情", "取账户行情", [](ConfigPage& p) { p.AskConfig(ConfigQuery::AgentAccount); }},
};

// The option boxes of the page and the settings they keep.
struct ConfigFlag {
  const char* name;
  const char* caption;
  const SettingKey& key;
};
// The order decides the place in the grid, filled left to right and then down.
const ConfigFlag kConfigFlags[] = {
    {"选择框_写报单成交", "报单成交记录写文件", s::kIfCacheOrderTrades},
    {"选择框_写交易日志", "写ORVEX接口交易日志", s::kIfCacheTradeLog},
    {"选择框_AI自动交易", "启用Steerwise自动交易（未接入）", s::kIfSteerwise},
    {"选择框_AI平仓托管", "仅启用Steerwise平仓托管（未接入）", s::kIfSteerwiseAOutOrder},
};

}  // namespace

void ConfigPage::Build() {
  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(2, 0, 2, 2);
  // Two a row: the four captions side by side are wider than the page at the window's least width.
  auto* boxes = new QGridLayout;
  int at = 0;
  for (const ConfigFlag& f : kConfigFlags) {
    auto* box = new QCheckBox(f.caption);
    box->setObjectName(f.name);
    box->setChecked(ctx_.settings.Flag(f.key));
    // This names the key the table entry refers to, not a copy local to the loop, so the slot's
    // reference capture stays good after Build returns.
    const SettingKey& key = f.key;
    // The clicked signal comes from a click and not from setChecked, so showing the stored value
    // never writes it back.
    connect(box, &QCheckBox::clicked, this, [this, &key](bool on) { ctx_.settings.WriteFlag(key, on); });
    // Index 3, the fourth box, lands in row 1, column 1.
    boxes->addWidget(box, at / 2, at % 2);
    ++at;
  }
  // The empty third column takes the spare width and keeps both columns of boxes at the left.
  boxes->setColumnStretch(2, 1);
  boxes->setContentsMargins(0, 4, 0, 4);
  boxes->setVerticalSpacing(2);
  QWidget* bar = Bar(boxes);
  // Bar has set the layout's own margins to zero, so the space above and below comes from the
  // widget.
  bar->setContentsMargins(0, 4, 0, 4);
  bar->setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
  layout->addWidget(bar);

  // How far a triggered stop-loss goes to fill.
  auto* slipRow = new QHBoxLayout;
  slipRow->addWidget(new QLabel("止损触发后委托价："));
  stopSlip_ = new QComboBox;
  stopSlip_->setObjectName("组合框_止损委托价");
  constexpr struct {
    const char* text;
    int ticks;
  } kSlips[] = {{"涨跌停价（必成交）", 0}, {"止损价超1跳", 1}, {"止损价超2跳", 2},
                {"止损价超3跳", 3},      {"止损价超5跳", 5}, {"止损价超10跳", 10}};
  // The tick count travels as item data, so the captions and their order can change without
  // altering the meaning of a stored setting.
  for (const auto& slip : kSlips) stopSlip_->addItem(slip.text, slip.ticks);
  const int stored = stopSlip_->findData(ctx_.settings.Number(s::kStopLossSlip));
  // findData gives -1 for a number not on the list, and the first entry is shown instead: a stored
  // 5 selects index 4, a stored 4 selects index 0. The setting itself stays as it was until the
  // user picks an entry.
  stopSlip_->setCurrentIndex(std::max(0, stored));
  connect(stopSlip_, &QComboBox::activated, this, [this](int index) {
    // Writes the ticks and not the index: picking the last entry, index 5, stores "10".
    ctx_.settings.Write(s::kStopLossSlip, std::to_string(stopSlip_->itemData(index).toInt()));
  });
  slipRow->addWidget(stopSlip_);
  slipRow->addStretch();
  // The four option boxes fill rows 0 and 1, so this row takes row 2 across both columns. A fifth
  // option would land in the same cell, and the row number would have to move with it.
  boxes->addLayout(slipRow, 2, 0, 1, 2);

  auto* body = new QHBoxLayout;
  body->addWidget(ctx_.List(kConfigOutputList), 1);
  auto* column = new QVBoxLayout;
  for (const ConfigButton& b : kConfigButtons) {
    auto* button = MakeButton(b.name, b.caption);
    button->setFixedWidth(108);
    column->addWidget(button);
    // The function pointer is copied into the slot, which calls it with this page when the button
    // is pressed.
    connect(button, &QPushButton::clicked, this, [this, action = b.action] { action(*this); });
  }
  column->addStretch();
  body->addLayout(column);
  layout->addLayout(body, 1);
}

void ConfigPage::Shown() { Desk().PageShown(DeskPage::Config); }

// ---- MessagesPage ------------------------------------------------------------------------------

void MessagesPage::Build() {
  auto* row = new QHBoxLayout;
  row->addWidget(new QLabel("今日消息（最新在上）：错误、流控与被拒的报单和撤单"));
  row->addStretch();
  LayOutListPage(this, row, ctx_.List(kMessagesList));
}

// Seen: the banner of refusals may go.
void MessagesPage::Shown() { ctx_.core.Messages().MarkSeen(); }

// Cancelling either question ends the change with nothing sent. Only a missing answer counts as
// cancelling; an empty text is passed on. The second box opens filled with the old password just
// typed.
void ConfigPage::ChangeAccountPassword() {
  const auto old = ctx_.prompts.AskText(ctx_.window, "修改资金账号密码：", "请输入旧的资金账号密码：", "", true);
  if (!old) return;
  const auto fresh = ctx_.prompts.AskText(ctx_.window, "修改资金账号密码：", "请输入新的资金账号密码：", *old, true);
  if (!fresh) return;
  Desk().ChangeAccountPassword(old->toStdString(), fresh->toStdString());
}

// The box opens with the password the desk holds, so accepting it untouched sends that same
// password as the new one.
void ConfigPage::ChangeLoginPassword() {
  const auto fresh = ctx_.prompts.AskText(ctx_.window, "修改交易账户密码：", "请输入新的交易账户密码：",
                                          QString::fromStdString(Desk().LoginPassword()), true);
  if (fresh) Desk().ChangeLoginPassword(fresh->toStdString());
}

// The answer to the logout brings the login window back; without a front, the session is over
// at once.
void ConfigPage::Logout() {
  if (!ctx_.Confirm("是否退出登录？", "退出登录：")) return;
  // The callback runs here only when Logout returns false, and it may be unset, hence the test
  // before the call.
  if (!Desk().Logout() && ctx_.sessionEnded) ctx_.sessionEnded();
}

}  // namespace orvex::client::ui
