#include "demo/ui/trading_tabs.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QVBoxLayout>
#include <cmath>

#include "ThostFtdcUserApiDataType.h"
#include "demo/core/gbk.h"
#include "demo/core/rows.h"
#include "demo/ui/style.h"

namespace orvex::client::ui {
namespace {

namespace s = setting;
constexpr double kZero = 1e-7;
constexpr int kPause = 200;

struct Choice {
  const char* text;
  char value;
};

// The exchange's trigger conditions, in the order of the combo.
constexpr Choice kTriggerConditions[] = {
    {"最新价大于条件价", THOST_FTDC_CC_LastPriceGreaterThanStopPrice},
    {"最新价大于等于条件价", THOST_FTDC_CC_LastPriceGreaterEqualStopPrice},
    {"最新价小于条件价", THOST_FTDC_CC_LastPriceLesserThanStopPrice},
    {"最新价小于等于条件价", THOST_FTDC_CC_LastPriceLesserEqualStopPrice},
    {"卖一价大于条件价", THOST_FTDC_CC_AskPriceGreaterThanStopPrice},
    {"卖一价大于等于条件价", THOST_FTDC_CC_AskPriceGreaterEqualStopPrice},
    {"卖一价小于条件价", THOST_FTDC_CC_AskPriceLesserThanStopPrice},
    {"卖一价小于等于条件价", THOST_FTDC_CC_AskPriceLesserEqualStopPrice},
    {"买一价大于条件价", THOST_FTDC_CC_BidPriceGreaterThanStopPrice},
    {"买一价大于等于条件价", THOST_FTDC_CC_BidPriceGreaterEqualStopPrice},
    {"买一价小于条件价", THOST_FTDC_CC_BidPriceLesserThanStopPrice},
    {"买一价小于等于条件价", THOST_FTDC_CC_BidPriceLesserEqualStopPrice},
};
constexpr Choice kOffsets[] = {{"开仓", THOST_FTDC_OF_Open}, {"平仓", THOST_FTDC_OF_Close}};
constexpr Choice kDirections[] = {{"买", THOST_FTDC_D_Buy}, {"卖", THOST_FTDC_D_Sell}};

template <std::size_t N>
QComboBox* Combo(const char* name, const Choice (&choices)[N], int width) {
  auto* combo = new QComboBox;
  combo->setObjectName(name);
  for (const Choice& c : choices) combo->addItem(c.text, static_cast<int>(c.value));
  combo->setFixedWidth(width);
  return combo;
}

QPushButton* Button(const char* name, const char* caption) {
  auto* b = new QPushButton(caption);
  b->setObjectName(name);
  return b;
}

QLineEdit* Edit(const char* name, const char* text, int width) {
  auto* e = new QLineEdit(text);
  e->setObjectName(name);
  e->setFixedWidth(width);
  return e;
}

// A page: a row of controls 34 pixels high above its list.
QWidget* ListPage(QHBoxLayout* controls, QWidget* list) {
  auto* page = new QWidget;
  auto* layout = new QVBoxLayout(page);
  layout->setContentsMargins(2, 0, 2, 2);
  layout->setSpacing(0);
  if (controls != nullptr) {
    auto* bar = new QWidget;
    bar->setFixedHeight(34);
    controls->setContentsMargins(0, 0, 0, 0);
    bar->setLayout(controls);
    layout->addWidget(bar);
  }
  layout->addWidget(list, 1);
  return page;
}

bool StartsWith(const std::string& text, const char* prefix) { return text.rfind(prefix, 0) == 0; }

int ToInt(const std::string& text) { return std::atoi(text.c_str()); }

// A row of the details list as the closing actions read it.
struct DetailLot {
  std::string instrument;
  int volume;
  bool isLong;
  int todayLots;  // the whole lot when it was opened on the trading day, else none
};

std::optional<DetailLot> ReadDetail(const std::string& row, const QString& tradingDay) {
  const auto cells = RowCells(row);
  if (cells.size() <= 5) return std::nullopt;
  const int volume = ToInt(cells[5]);
  return DetailLot{cells[1], volume, StartsWith(cells[3], "买"), cells[2] == tradingDay.toStdString() ? volume : 0};
}

std::optional<double> ReadNumber(const QLineEdit* box) {
  bool ok = false;
  const double v = box->text().trimmed().toDouble(&ok);
  return ok ? std::optional<double>(v) : std::nullopt;
}

}  // namespace

TradingTabs::TradingTabs(ClientContext& ctx, TradingActions& actions, OrderEntry& entry, QWidget* parent)
    : QTabWidget(parent), ctx_(ctx), actions_(actions), entry_(entry) {
  setObjectName("选择夹_期货交易");
  addTab(PositionsPage(), "账户持仓");
  addTab(DetailsPage(), "持仓明细");
  addTab(PendingPage(), "限价挂单");
  addTab(ConditionalPage(), "条件挂单");
  addTab(ParkedPage(), "预埋单");
  addTab(SettlementPage(), "结算单");
  addTab(ConfigPage(), "交易配置");
  connect(this, &QTabWidget::currentChanged, this, &TradingTabs::OnPageShown);
}

LaneStep TradingTabs::Step(const char* name, std::function<std::int32_t(LibraryWrapper&)> call, int pauseAfterMs) {
  LibraryWrapper& lib = ctx_.core.Lib();
  return LaneStep{name, [call = std::move(call), &lib] { return call(lib); }, pauseAfterMs};
}

LaneStep TradingTabs::ClearStep(int list) {
  return LaneStep{"清空列表", [this, list] {
                    ctx_.core.Queue().Push([this, list] { ctx_.List(list)->Clear(); });
                    return 0;
                  }};
}

void TradingTabs::QueryDetails() {
  ctx_.core.Lane().Post({ClearStep(kDetailsList),
                         Step("查询持仓明细", [](LibraryWrapper& l) { return l.ReqQryInvestorPositionDetail(""); })});
}

// ---- pages -----------------------------------------------------------------------------------

QWidget* TradingTabs::PositionsPage() { return ListPage(nullptr, ctx_.List(kPositionsList)); }

QWidget* TradingTabs::DetailsPage() {
  auto* row = new QHBoxLayout;
  row->addWidget(new QLabel("止损/止盈价："));
  row->addWidget(stopPrice_ = Edit("编辑框_持仓止损止盈价", "0", 70));
  row->addWidget(new QLabel("数量："));
  row->addWidget(stopVolume_ = Edit("编辑框_持仓止损止盈量", "1", 40));
  stopKind_ = new QComboBox;
  stopKind_->setObjectName("组合框_持仓止损止盈");
  stopKind_->addItems({"止盈", "止损"});
  row->addWidget(stopKind_);
  row->addWidget(stopButton_ = Button("按钮_止损止盈", "止损止盈"));
  row->addWidget(closeButton_ = Button("按钮_持仓平仓", "平仓"));
  row->addWidget(reverseButton_ = Button("按钮_持仓反手", "反手"));
  row->addWidget(closeAllButton_ = Button("按钮_持仓清空", "清仓"));
  auto* refresh = Button("按钮_持仓明细刷新", "刷新");
  row->addWidget(refresh);
  row->addStretch();
  SetDetailButtons(false, "");
  connect(stopButton_, &QPushButton::clicked, this, &TradingTabs::StopOrderOnTagged);
  connect(closeButton_, &QPushButton::clicked, this, &TradingTabs::CloseTagged);
  connect(reverseButton_, &QPushButton::clicked, this, &TradingTabs::ReverseTagged);
  connect(closeAllButton_, &QPushButton::clicked, this, &TradingTabs::CloseAll);
  connect(refresh, &QPushButton::clicked, this, &TradingTabs::QueryDetails);
  return ListPage(row, ctx_.List(kDetailsList));
}

QWidget* TradingTabs::PendingPage() {
  auto* row = new QHBoxLayout;
  row->addWidget(new QLabel("当前挂单列表："));
  row->addStretch();
  auto* cancel = Button("按钮_选中撤单", "选中撤单");
  auto* cancelAll = Button("按钮_全部撤单", "全部撤单");
  auto* refresh = Button("按钮_挂单刷新", "刷新");
  for (auto* b : {cancel, cancelAll, refresh}) row->addWidget(b);
  connect(cancel, &QPushButton::clicked, this, [this] { CancelSelected(kPendingList); });
  connect(cancelAll, &QPushButton::clicked, this, &TradingTabs::CancelAll);
  connect(refresh, &QPushButton::clicked, this, [this] {
    ctx_.core.Query("查询报单", [](LibraryWrapper& l) { return l.ReqQryOrder("", "", "", ""); });
  });
  return ListPage(row, ctx_.List(kPendingList));
}

QWidget* TradingTabs::ConditionalPage() {
  auto* row = new QHBoxLayout;
  row->addWidget(conditionalCode_ = Edit("编辑框_条件单合约代码", "", 60));
  conditionalCode_->setText(QString::fromStdString(ctx_.core.State().CurrentInstrument()));
  row->addWidget(new QLabel("触发条件："));
  row->addWidget(condition_ = Combo("组合框_条件单触发条件", kTriggerConditions, 150));
  row->addWidget(new QLabel("条件价："));
  row->addWidget(triggerPrice_ = Edit("编辑框_条件单触发价", "0", 60));
  row->addWidget(conditionalOffset_ = Combo("组合框_条件单开平", kOffsets, 58));
  row->addWidget(conditionalDirection_ = Combo("组合框_条件单买卖", kDirections, 44));
  auto* send = Button("按钮_条件单委托", "条件单委托");
  auto* remove = Button("按钮_删除条件单", "删除条件单");
  row->addWidget(send);
  row->addWidget(remove);
  row->addStretch();
  const int stored = condition_->findData(ctx_.settings.Number(s::kOrderIfType));
  condition_->setCurrentIndex(stored < 0 ? 0 : stored);
  connect(condition_, &QComboBox::activated, this, [this](int index) {
    ctx_.settings.Write(s::kOrderIfType, std::to_string(condition_->itemData(index).toInt()));
  });
  connect(send, &QPushButton::clicked, this, &TradingTabs::SendConditional);
  connect(remove, &QPushButton::clicked, this, [this] { CancelSelected(kConditionalList); });
  return ListPage(row, ctx_.List(kConditionalList));
}

QWidget* TradingTabs::ParkedPage() {
  auto* row = new QHBoxLayout;
  row->addWidget(parkedCode_ = Edit("编辑框_预埋单合约代码", "", 70));
  row->addWidget(new QLabel("委托价："));
  row->addWidget(parkedPrice_ = Edit("编辑框_预埋单委托价", "0", 70));
  row->addWidget(new QLabel("数量："));
  row->addWidget(parkedVolume_ = Edit("编辑框_预埋单数量", "1", 40));
  row->addWidget(parkedOffset_ = Combo("组合框_预埋单开平", kOffsets, 58));
  row->addWidget(parkedDirection_ = Combo("组合框_预埋单买卖", kDirections, 44));
  auto* send = Button("按钮_预埋单委托", "预埋单委托");
  row->addWidget(send);
  row->addWidget(removeParkedButton_ = Button("按钮_删除预埋单", "删除预埋单"));
  row->addStretch();
  removeParkedButton_->setEnabled(false);
  connect(send, &QPushButton::clicked, this, &TradingTabs::SendParked);
  connect(removeParkedButton_, &QPushButton::clicked, this,
          [this] { RemoveParked(ctx_.List(kParkedList)->SelectedText()); });
  return ListPage(row, ctx_.List(kParkedList));
}

QWidget* TradingTabs::SettlementPage() {
  auto* row = new QHBoxLayout;
  row->addWidget(new QLabel("输入预查看的交易日结算单："));
  row->addWidget(settlementDay_ = Edit("编辑框_查询结算单交易日", "", 80));
  settlementDay_->setText(QString::fromStdString(ctx_.settings.Read(s::kSettlementDay)));
  auto* fromFile = Button("按钮_取交易日结算单", "取文件交易日结算单");
  auto* fromFront = Button("按钮_请求接口结算单", "请求接口结算单");
  auto* confirm = Button("按钮_结算单确认", "结算单确认");
  for (auto* b : {fromFile, fromFront, confirm}) row->addWidget(b);
  row->addStretch();
  settlementText_ = new QPlainTextEdit("\r\n   结算单信息");
  settlementText_->setObjectName("编辑框_结算单信息");
  settlementText_->setReadOnly(true);
  settlementText_->setLineWrapMode(QPlainTextEdit::NoWrap);
  QFont mono = UiFont(9);
  mono.setFamilies({"Noto Sans Mono CJK SC", "Noto Sans CJK SC", "monospace"});
  settlementText_->setFont(mono);

  connect(fromFile, &QPushButton::clicked, this, [this] {
    settlementText_->setPlainText("正在查询交易日结算单……");
    const QString day = settlementDay_->text().trimmed();
    if (day.isEmpty()) return;
    ctx_.settings.Write(s::kSettlementDay, day.toStdString());
    std::string text;
    if (ctx_.core.Lib().File_GetSettlementText(day.toStdString(), &text)) {
      settlementText_->setPlainText(QString::fromStdString(text));
    } else {
      settlementText_->setPlainText("没有找到指定交易日的结算单信息！");
    }
  });
  connect(fromFront, &QPushButton::clicked, this, [this] {
    settlementText_->setPlainText("正在请求结算单……");
    ctx_.core.Query("请求结算单", [](LibraryWrapper& l) { return l.ReqQrySettlementInfo(); });
  });
  connect(confirm, &QPushButton::clicked, this, [this] {
    ListGrid* output = ctx_.List(kConfigOutputList);
    output->Clear();
    output->SetColumns("投资者代码|经纪公司|结算日期|结算时间|结算编号", "120|80|80|80|80");
    ctx_.core.Order("结算单确认", [](LibraryWrapper& l) { return l.ReqSettlementInfoConfirm(0); });
  });
  return ListPage(row, settlementText_);
}

void TradingTabs::ShowSettlement(const QString& text) { settlementText_->setPlainText(text); }

QWidget* TradingTabs::ConfigPage() {
  auto* page = new QWidget;
  auto* layout = new QVBoxLayout(page);
  layout->setContentsMargins(2, 0, 2, 2);
  // Two a row: the four captions side by side are wider than the page at the window's least width.
  auto* boxes = new QGridLayout;
  const struct {
    const char* name;
    const char* caption;
    const SettingKey& key;
  } flags[] = {
      {"选择框_写报单成交", "报单成交记录写文件", s::kIfCacheOrderTrades},
      {"选择框_写交易日志", "写ORVEX接口交易日志", s::kIfCacheTradeLog},
      {"选择框_AI自动交易", "启用Steerwise自动交易（未接入）", s::kIfSteerwise},
      {"选择框_AI平仓托管", "仅启用Steerwise平仓托管（未接入）", s::kIfSteerwiseAOutOrder},
  };
  int at = 0;
  for (const auto& f : flags) {
    auto* box = new QCheckBox(f.caption);
    box->setObjectName(f.name);
    box->setChecked(ctx_.settings.Flag(f.key));
    const SettingKey& key = f.key;
    connect(box, &QCheckBox::clicked, this, [this, &key](bool on) { ctx_.settings.WriteFlag(key, on); });
    boxes->addWidget(box, at / 2, at % 2);
    ++at;
  }
  boxes->setColumnStretch(2, 1);
  auto* bar = new QWidget;
  bar->setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
  boxes->setContentsMargins(0, 4, 0, 4);
  boxes->setVerticalSpacing(2);
  bar->setLayout(boxes);
  layout->addWidget(bar);

  auto* body = new QHBoxLayout;
  body->addWidget(ctx_.List(kConfigOutputList), 1);
  auto* column = new QVBoxLayout;
  const struct {
    const char* name;
    const char* caption;
  } buttons[] = {{"按钮_取交易所信息", "取交易所信息"}, {"按钮_经纪交易参数", "经纪交易参数"},
                 {"按钮_经纪交易算法", "经纪交易算法"}, {"按钮_取交易编码", "取交易编码"},
                 {"按钮_修改资金密码", "修改资金密码"}, {"按钮_修改账户密码", "修改账户密码"},
                 {"按钮_退出登录", "退出登录"},         {"按钮_取账户行情", "取账户行情"}};
  std::map<std::string, QPushButton*> made;
  for (const auto& b : buttons) {
    auto* button = Button(b.name, b.caption);
    button->setFixedWidth(108);
    column->addWidget(button);
    made[b.name] = button;
  }
  column->addStretch();
  body->addLayout(column);
  layout->addLayout(body, 1);

  connect(made["按钮_取交易所信息"], &QPushButton::clicked, this, [this] {
    ConfigQuery("交易所名称|交易所代码|属性", "240|120|120", "查询交易所",
                [](LibraryWrapper& l) { return l.ReqQryExchange(""); });
  });
  connect(made["按钮_经纪交易参数"], &QPushButton::clicked, this, [this] {
    ConfigQuery("投资者代码|经纪公司|保证金类型|盈亏算法|期权权益金类型|是否包含平仓盈亏", "100|80|70|70|100|100",
                "查询经纪交易参数", [](LibraryWrapper& l) { return l.ReqQryBrokerTradingParams(); });
  });
  connect(made["按钮_经纪交易算法"], &QPushButton::clicked, this, [this] {
    ConfigQuery("经纪公司|交易所代码|合约代码|持仓处理算法|资金处理算法|寻找保证金率", "80|80|70|80|80|100",
                "查询经纪交易算法", [](LibraryWrapper& l) { return l.ReqQryBrokerTradingAlgos(""); });
  });
  connect(made["按钮_取交易编码"], &QPushButton::clicked, this, [this] {
    ConfigQuery("投资者代码|经纪公司|交易所代码|客户代码|营业部编号|交易编码类型|是否活跃",
                "100|80|80|80|80|80|55", "查询交易编码", [](LibraryWrapper& l) { return l.ReqQryTradingCode(); });
  });
  connect(made["按钮_修改资金密码"], &QPushButton::clicked, this, &TradingTabs::ChangeAccountPassword);
  connect(made["按钮_修改账户密码"], &QPushButton::clicked, this, &TradingTabs::ChangeLoginPassword);
  connect(made["按钮_取账户行情"], &QPushButton::clicked, this, [this] {
    ctx_.core.Query("查询资金账户", [](LibraryWrapper& l) { return l.ReqQrySecAgentTradingAccount(); });
  });
  return page;
}

void TradingTabs::ConfigQuery(const char* titles, const char* widths, const char* name,
                              std::function<std::int32_t(LibraryWrapper&)> query) {
  ListGrid* output = ctx_.List(kConfigOutputList);
  output->Clear();
  output->SetColumns(titles, widths);
  ctx_.core.Query(name, std::move(query));
}

void TradingTabs::ChangeAccountPassword() {
  const auto old = ctx_.prompts.AskText(ctx_.window, "修改资金账号密码：", "请输入旧的资金账号密码：", "", true);
  if (!old) return;
  const auto fresh = ctx_.prompts.AskText(ctx_.window, "修改资金账号密码：", "请输入新的资金账号密码：", *old, true);
  if (!fresh) return;
  ctx_.core.Order("修改资金账户密码", [o = old->toStdString(), n = fresh->toStdString()](LibraryWrapper& l) {
    return l.ReqTradingAccountPasswordUpdate(o, n);
  });
}

void TradingTabs::ChangeLoginPassword() {
  const std::string current = ctx_.core.State().Password();
  const auto fresh = ctx_.prompts.AskText(ctx_.window, "修改交易账户密码：", "请输入新的交易账户密码：",
                                          QString::fromStdString(current), true);
  if (!fresh) return;
  ctx_.core.State().SetPendingPassword(fresh->toStdString());
  ctx_.core.Order("修改交易账户密码", [o = current, n = fresh->toStdString()](LibraryWrapper& l) {
    return l.ReqUserPasswordUpdate(o, n);
  });
}

void TradingTabs::OnPageShown(int page) {
  switch (page) {
    case kPositions:
      ctx_.List(kPositionsList)->Clear();
      ctx_.core.Query("查询持仓", [](LibraryWrapper& l) { return l.ReqQryInvestorPosition(""); });
      break;
    case kDetails:
      closeAllButton_->setEnabled(false);
      QueryDetails();
      break;
    case kPending:
    case kConditional:
      ctx_.core.Query("查询报单", [](LibraryWrapper& l) { return l.ReqQryOrder("", "", "", ""); });
      break;
    case kParked:
      parkedCode_->setText(QString::fromStdString(ctx_.core.State().CurrentInstrument()));
      parkedPrice_->setText(QString::fromStdString(PlainNumber(ctx_.quote->Market().LastPrice)));
      ctx_.core.Query("查询预埋单", [](LibraryWrapper& l) { return l.ReqQryParkedOrder(""); });
      break;
    case kConfig:
      ConfigQuery("交易所名称|交易所代码|属性", "240|120|120", "查询交易所",
                  [](LibraryWrapper& l) { return l.ReqQryExchange(""); });
      break;
    default:
      break;
  }
}

// ---- list events ------------------------------------------------------------------------------

void TradingTabs::SetDetailButtons(bool enabled, const std::string& tag) {
  for (QPushButton* b : {stopButton_, closeButton_, reverseButton_}) b->setEnabled(enabled);
  detailTag_ = tag;
}

void TradingTabs::DetailRowsArrived() { closeAllButton_->setEnabled(true); }

void TradingTabs::OnListEvent(int list, int event, int row, const std::string& text) {
  if (event == ListGrid::kClick) {
    if (list == kDetailsList) {
      if (row == -1) {
        SetDetailButtons(false, "");
        return;
      }
      const auto cells = RowCells(text);
      SetDetailButtons(true, "");
      if (cells.size() > 5) {
        stopVolume_->setText(QString::fromStdString(cells[5]));
        stopPrice_->setText(QString::fromStdString(cells[4]));
        detailTag_ = text;
      }
    } else if (list == kParkedList) {
      removeParkedButton_->setEnabled(row != -1);
    }
    return;
  }
  if (event != ListGrid::kDoubleClick) return;
  if (list == kPositionsList || list == kDetailsList) {
    QuickClose(list, text);
  } else if (list == kPendingList) {
    if (ctx_.Confirm("是否立即撤单？", "撤单提示：")) CancelSelected(kPendingList);
  } else if (list == kParkedList) {
    RemoveParked(text);
  }
}

// ---- closing ----------------------------------------------------------------------------------

void TradingTabs::QuickClose(int list, const std::string& row) {
  const auto cells = RowCells(row);
  if (cells.size() <= 5) return;
  const std::string instrument = cells[1];
  const bool isLong = list == kPositionsList ? StartsWith(cells[2], "多头") : StartsWith(cells[3], "买");
  const int quantity = ToInt(list == kPositionsList ? cells[4] : cells[5]);
  if (instrument != ctx_.core.State().CurrentInstrument() &&
      !entry_.SetCurrentInstrument(QString::fromStdString(instrument), true)) {
    return;
  }
  entry_.PrepareClose(isLong, quantity);
  if (!ctx_.Confirm("是否对手价快速平仓？", "平仓提示：")) return;
  const int volume = entry_.Volume().value_or(0);
  const bool immediate = entry_.Immediate();
  // A detail row is one lot of a known day; a position row closes what the positions list holds.
  std::optional<int> today;
  if (list == kDetailsList) today = cells[2] == ctx_.tradingDay.toStdString() ? volume : 0;
  actions_.WhenOppositePrices(instrument, [this, instrument, isLong, volume, immediate, today](OppositePrices p) {
    const double price = isLong ? p.bid : p.ask;
    if (price > kZero && volume > 0) actions_.Close(instrument, isLong, price, volume, immediate, today);
  });
}

void TradingTabs::CloseTagged() {
  if (detailTag_.empty() || !ctx_.Confirm("是否对手价快速平仓？", "平仓提示：")) return;
  const auto lot = ReadDetail(detailTag_, ctx_.tradingDay);
  if (!lot) return;
  actions_.WhenOppositePrices(lot->instrument, [this, lot = *lot](OppositePrices p) {
    const double price = lot.isLong ? p.bid : p.ask;
    if (price > kZero && lot.volume > 0) {
      actions_.Close(lot.instrument, lot.isLong, price, lot.volume, false, lot.todayLots);
    }
    QueryDetails();
  });
}

void TradingTabs::ReverseTagged() {
  if (detailTag_.empty() ||
      !ctx_.Confirm("是否对手价快速反手当前持仓？\r\n提示：反手可能造成平仓或开仓不成功，请注意观察委托状态！",
                    "反手提示：")) {
    return;
  }
  const auto lot = ReadDetail(detailTag_, ctx_.tradingDay);
  if (!lot) return;
  actions_.WhenOppositePrices(lot->instrument, [this, lot = *lot](OppositePrices p) {
    if (p.bid > kZero && p.ask > kZero && lot.volume > 0) {
      const double price = lot.isLong ? p.bid : p.ask;
      actions_.Close(lot.instrument, lot.isLong, price, lot.volume, false, lot.todayLots);
      actions_.Open(lot.instrument, !lot.isLong, price, lot.volume, false);
    }
    QueryDetails();
  });
}

void TradingTabs::CloseAll() {
  const std::vector<std::string> rows = ctx_.List(kDetailsList)->AllRows();
  if (rows.empty() || !ctx_.Confirm("是否对手价全部平仓交易账户持仓？", "清仓提示：")) return;
  std::vector<DetailLot> lots;
  for (const std::string& row : rows) {
    if (auto lot = ReadDetail(row, ctx_.tradingDay)) lots.push_back(std::move(*lot));
  }
  if (lots.empty()) return;
  auto left = std::make_shared<std::size_t>(lots.size());
  for (const DetailLot& lot : lots) {
    // Each instrument waits for its own market; the waits are served in list order.
    actions_.WhenOppositePrices(lot.instrument, [this, lot, left](OppositePrices p) {
      if (p.bid > kZero && p.ask > kZero && lot.volume > 0) {
        actions_.Close(lot.instrument, lot.isLong, lot.isLong ? p.bid : p.ask, lot.volume, false, lot.todayLots);
      }
      if (--*left == 0) QueryDetails();
    });
  }
}

void TradingTabs::StopOrderOnTagged() {
  if (detailTag_.empty()) return;
  const auto cells = RowCells(detailTag_);
  if (cells.size() <= 5) return;
  const std::string instrument = cells[1];
  const auto record = FindInstrument(ctx_.core.Lib(), instrument);
  const std::string exchange = record ? FieldText(record->ExchangeID) : std::string();
  const bool isLong = StartsWith(cells[3], "买");
  const auto typed = ReadNumber(stopPrice_);
  const auto volume = ReadNumber(stopVolume_);
  if (!typed || !volume || *typed <= 0 || *volume <= 0) return;
  const double price = RoundToTick(*typed, record ? record->PriceTick : 0);
  const int lots = static_cast<int>(*volume);
  const bool stopLoss = stopKind_->currentIndex() == 1;
  const QString kind = stopLoss ? "止损" : "止盈";
  const QString question = "您是否确定对当前持仓设置" + kind + "？\r\n合约代码：" + QString::fromStdString(instrument) +
                           "\r\n" + kind + "价格：" + QString::fromStdString(PlainNumber(price)) + "\r\n" + kind +
                           "数量：" + QString::number(lots);
  if (!ctx_.Confirm(question, "止损止盈：")) return;
  const std::string ref = ctx_.core.Refs().Next(kRefSuffix);
  const int direction = isLong ? THOST_FTDC_D_Sell : THOST_FTDC_D_Buy;
  ctx_.core.Order(stopLoss ? "止损单" : "止盈单", [=](LibraryWrapper& l) {
    return stopLoss ? l.StopLossOrder(instrument, exchange, ref, kInvestUnit, price, lots, direction)
                    : l.TakeProfitOrder(instrument, exchange, ref, kInvestUnit, price, lots, direction);
  });
}

// ---- cancels, conditional and parked orders ------------------------------------------------------

void TradingTabs::CancelSelected(int list) {
  const auto parts = RowKeyParts(ctx_.List(list)->SelectedText());
  if (parts.size() < 2) return;
  const std::string exchange = parts[0];
  const std::string sysId = parts[1];
  ctx_.core.Lane().Post(
      {Step("撤单", [exchange, sysId](LibraryWrapper& l) { return l.ReqOrderAction(exchange, sysId, 0); }, kPause),
       ClearStep(list), Step("查询报单", [](LibraryWrapper& l) { return l.ReqQryOrder("", "", "", ""); })},
      true);
}

void TradingTabs::CancelAll() {
  std::vector<LaneStep> steps;
  for (const std::string& row : ctx_.List(kPendingList)->AllRows()) {
    const auto parts = RowKeyParts(row);
    if (parts.size() < 2) continue;
    steps.push_back(Step("撤单", [e = parts[0], id = parts[1]](LibraryWrapper& l) { return l.ReqOrderAction(e, id, 0); },
                         kPause));
  }
  steps.push_back(ClearStep(kPendingList));
  steps.push_back(Step("查询报单", [](LibraryWrapper& l) { return l.ReqQryOrder("", "", "", ""); }));
  ctx_.core.Lane().Post(std::move(steps), true);
}

void TradingTabs::RemoveParked(const std::string& row) {
  if (!ctx_.Confirm("是否立即删除预埋单？", "预埋单删除提示：")) return;
  const auto parts = RowKeyParts(row);
  if (parts.size() < 2) return;
  const std::string id = parts[1];
  ctx_.core.Lane().Post({Step("删除预埋单", [id](LibraryWrapper& l) { return l.ReqRemoveParkedOrder(id); }, kPause),
                         Step("查询预埋单", [](LibraryWrapper& l) { return l.ReqQryParkedOrder(""); })},
                        true);
}

void TradingTabs::SendConditional() {
  const auto price = entry_.Price();
  if (!price || std::fabs(*price) <= kZero) {
    ctx_.Inform("请在报价区中设置条件单的委托成交价格！", "提示：");
    return;
  }
  const int volume = entry_.Volume().value_or(0);
  const auto trigger = ReadNumber(triggerPrice_);
  const std::string instrument = ctx_.core.State().CurrentInstrument();
  if (instrument.empty() || volume <= 0 || !trigger || *trigger <= 0 || condition_->currentIndex() < 0) return;
  const double stop = RoundToTick(*trigger, ctx_.quote->Instrument().PriceTick);
  const int direction = conditionalDirection_->currentData().toInt();
  const int offset = conditionalOffset_->currentData().toInt();
  const int condition = condition_->currentData().toInt();
  const std::string ref = ctx_.core.Refs().Next(kRefSuffix);
  const double limit = *price;
  ctx_.core.Order("条件单", [=](LibraryWrapper& l) {
    return l.ConditionalOrder(instrument, "", ref, kInvestUnit, limit, volume, direction, offset, condition, stop);
  });
}

void TradingTabs::SendParked() {
  if (!ctx_.core.State().settlementConfirmed.load()) {
    ctx_.Inform("未进行结算确认，不能报单！", "提示：");
    return;
  }
  const std::string instrument = parkedCode_->text().trimmed().toStdString();
  const auto typed = ReadNumber(parkedPrice_);
  bool volumeOk = false;
  const int volume = parkedVolume_->text().trimmed().toInt(&volumeOk);
  if (!typed || std::fabs(*typed) <= kZero || !volumeOk || volume <= 0) {
    ctx_.Inform("请输入预埋单报单价格或报单数量！", "错误提示：", Prompts::Icon::Error);
    return;
  }
  const auto record = FindInstrument(ctx_.core.Lib(), instrument);
  const double price = RoundToTick(*typed, record ? record->PriceTick : 0);
  const int direction = parkedDirection_->currentData().toInt();
  const int offset = parkedOffset_->currentData().toInt();
  ctx_.core.Order("预埋单", [=](LibraryWrapper& l) {
    return l.ReqParkedOrderInsert(instrument, "", kInvestUnit, price, volume, direction, offset);
  });
}

}  // namespace orvex::client::ui
