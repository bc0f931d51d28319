/*
 * Builds the pages for looking up today's orders and trades, and products, instruments and cached
 * records. Nothing is fetched or filtered here: a lookup button becomes one LookUp call on the
 * desk, naming the list, the key to search by and usually the text of a box, and the rows appear
 * in list widgets taken from the context. Boxes start from the settings, and some of those without
 * a stored value can be given an instrument later through FillUnsetBoxes.
 */
#include "demo/ui/query_pages.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

#include "demo/ui/style.h"

namespace orvex::client::ui {
namespace {

namespace s = setting;

// Surrounding blanks are dropped so that a pasted code still matches. The lambdas call this at the
// click, so they send what the box holds then.
std::string TextOf(const QLineEdit* box) { return box->text().trimmed().toStdString(); }

}  // namespace

// ---- today's orders and trades -------------------------------------------------------------------

TradeQueryPage::TradeQueryPage(ClientContext& ctx, QWidget* parent) : QWidget(parent), ctx_(ctx) {
  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(2, 2, 2, 2);
  // One entry describes one half of the page: its object names, captions, setting and list. Both
  // halves are then built by the same loop.
  struct Half {
    const char* all;
    const char* allCaption;
    const char* label;
    const char* box;
    const SettingKey& key;
    const char* byId;
    const char* byIdCaption;
    const char* byCode;
    const char* byCodeCaption;
    int list;
    bool orders;
  };
  const Half halves[] = {
      {"按钮_查询当日委托", "查询当日委托", "输入报单编号或合约代码：", "编辑框_取接口委托记录条件", s::kOrderIf,
       "按钮_报单编号取委托记录", "取报单编号记录", "按钮_合约代码取委托记录", "取合约报单记录", kTodayOrdersList,
       true},
      {"按钮_查询当日成交", "查询当日成交", "输入成交编号或合约代码：", "编辑框_取接口成交记录条件", s::kTradeIf,
       "按钮_成交编号取成交记录", "取成交编号记录", "按钮_合约代码取成交记录", "取合约成交记录", kTodayTradesList,
       false},
  };
  for (const Half& h : halves) {
    auto* row = new QHBoxLayout;
    auto* all = MakeButton(h.all, h.allCaption);
    auto* box = MakeEdit(h.box, QString::fromStdString(ctx_.settings.Read(h.key)), 110);
    auto* byId = MakeButton(h.byId, h.byIdCaption);
    auto* byCode = MakeButton(h.byCode, h.byCodeCaption);
    row->addWidget(all);
    row->addWidget(new QLabel(h.label));
    row->addWidget(box);
    row->addWidget(byId);
    row->addWidget(byCode);
    row->addStretch();
    layout->addWidget(Bar(row));
    layout->addWidget(ctx_.List(h.list), 1);
    // The address stays valid after `halves` is gone because Half holds a reference to the key.
    // Were the key copied into Half, boxes_ would keep dangling pointers.
    boxes_.push_back({box, &h.key});
    const Lookup list = h.orders ? Lookup::TodayOrders : Lookup::TodayTrades;
    // Passes an empty condition, whatever the box holds. The lambdas capture `list` and `box` by
    // value, since `h` does not outlive the constructor.
    connect(all, &QPushButton::clicked, this, [this, list] { ctx_.Desk().LookUp(list, LookupBy::All, ""); });
    connect(byId, &QPushButton::clicked, this,
            [this, list, box] { ctx_.Desk().LookUp(list, LookupBy::Number, TextOf(box)); });
    connect(byCode, &QPushButton::clicked, this,
            [this, list, box] { ctx_.Desk().LookUp(list, LookupBy::Instrument, TextOf(box)); });
  }
}

// The setting decides whether a box is unset, not its text. As long as nothing is stored, a later
// call replaces the instrument filled in earlier.
void TradeQueryPage::FillUnsetBoxes(const std::string& instrument) {
  for (const Box& b : boxes_) {
    if (!ctx_.settings.Has(*b.key)) b.edit->setText(QString::fromStdString(instrument));
  }
}

// ---- reference data and records --------------------------------------------------------------------

CachePage::CachePage(ClientContext& ctx, QWidget* parent) : QTabWidget(parent), ctx_(ctx) {
  setObjectName("选择夹_合约缓存");
  // The tabs are built here in the constructor, so the member boxes exist before a click or
  // FillUnsetBoxes can use them.
  addTab(ProductsTab(), "品种信息");
  addTab(InstrumentsTab(), "合约信息");
  addTab(RecordsTab(true), "缓存报单");
  addTab(RecordsTab(false), "缓存成交");
}

// Turns the position in the combo box into the class code LookUp expects. This works because the
// items are added in the order of kProductClasses. With nothing selected, the index -1 becomes 0,
// the first class.
int CachePage::ProductClass() const {
  return kProductClasses[static_cast<std::size_t>(std::max(0, productClass_->currentIndex()))].code;
}

QWidget* CachePage::ProductsTab() {
  auto* page = new QWidget;
  auto* layout = new QVBoxLayout(page);
  layout->setContentsMargins(2, 2, 2, 2);
  auto* grid = new QGridLayout;
  productClass_ = new QComboBox;
  productClass_->setObjectName("组合框_品种类型");
  for (const auto& c : kProductClasses) productClass_->addItem(c.text);
  // A new settings file starts with single futures, a class every front answers.
  const int storedClass = ctx_.settings.Has(s::kProductClassId) ? ctx_.settings.Number(s::kProductClassId) : 0;
  // A stored index outside the list is pulled to the nearest end: -3 selects the first class, and
  // one past the end selects the last.
  productClass_->setCurrentIndex(std::clamp(storedClass, 0, productClass_->count() - 1));
  productCode_ =
      MakeEdit("编辑框_查询品种信息品种代码", QString::fromStdString(ctx_.settings.Read(s::kProductCode)), 90);
  productMarket_ =
      MakeEdit("编辑框_查询品种信息市场标识", QString::fromStdString(ctx_.settings.Read(s::kProductMarket)), 90);
  grid->addWidget(new QLabel("品种类型："), 0, 0);
  grid->addWidget(productClass_, 0, 1);
  grid->addWidget(new QLabel("品种代码："), 0, 2);
  grid->addWidget(productCode_, 0, 3);
  grid->addWidget(new QLabel("市场标识："), 0, 4);
  grid->addWidget(productMarket_, 0, 5);
  // Each key has two buttons, one asking the front and one reading the cache. The table copies the
  // box pointers, so the boxes must be created above it.
  const struct {
    const char* caption;
    bool fromFront;
    LookupBy by;
    QLineEdit* box;
  } buttons[] = {{"接口取全部品种", true, LookupBy::All, nullptr},
                 {"缓存取全部品种", false, LookupBy::All, nullptr},
                 {"接口取市场品种", true, LookupBy::Exchange, productMarket_},
                 {"缓存取市场品种", false, LookupBy::Exchange, productMarket_},
                 {"接口取品种信息", true, LookupBy::Product, productCode_},
                 {"缓存取品种信息", false, LookupBy::Product, productCode_}};
  for (int i = 0; i < 6; ++i) {
    auto* b = MakeButton(buttons[i].caption, buttons[i].caption);
    grid->addWidget(b, 1, i);
    // The entry is copied into the lambda because the local table is gone by the time of a click;
    // the box it points to lives on with the page. Entries without a box send an empty text.
    connect(b, &QPushButton::clicked, this, [this, button = buttons[i]] {
      ctx_.Desk().LookUp(Lookup::Products, button.by, button.box ? TextOf(button.box) : "", button.fromFront,
                         ProductClass());
    });
  }
  // `activated` fires for the user's choice only, so restoring the index above writes nothing
  // back. The position is stored, not the code, so reordering kProductClasses would change what a
  // stored value means.
  connect(productClass_, &QComboBox::activated, this,
          [this](int index) { ctx_.settings.Write(s::kProductClassId, std::to_string(index)); });
  layout->addWidget(Bar(grid));
  layout->addWidget(new QLabel("品种信息列表："));
  // Adding the list to the layout makes this page its parent, so a list can sit on one page only.
  layout->addWidget(ctx_.List(kProductsList), 1);
  return page;
}

QWidget* CachePage::InstrumentsTab() {
  auto* page = new QWidget;
  auto* layout = new QVBoxLayout(page);
  layout->setContentsMargins(2, 2, 2, 2);
  auto* grid = new QGridLayout;
  instrumentCode_ =
      MakeEdit("编辑框_查询合约信息合约代码", QString::fromStdString(ctx_.settings.Read(s::kInstrumentCode)), 90);
  instrumentProduct_ =
      MakeEdit("编辑框_查询合约信息品种标识", QString::fromStdString(ctx_.settings.Read(s::kInstrumentProduct)), 90);
  instrumentMarket_ =
      MakeEdit("编辑框_查询合约信息市场标识", QString::fromStdString(ctx_.settings.Read(s::kExchangeId)), 90);
  showOptions_ = new QCheckBox("显示期权合约信息");
  showOptions_->setObjectName("选择框_合约信息显示期权");
  // setChecked does not emit `clicked`, so restoring the box does not call ShowOptions; only the
  // user's click does.
  showOptions_->setChecked(ctx_.settings.Flag(s::kIsViewContract));
  grid->addWidget(new QLabel("合约标识："), 0, 0);
  grid->addWidget(instrumentCode_, 0, 1);
  grid->addWidget(new QLabel("品种标识："), 0, 2);
  grid->addWidget(instrumentProduct_, 0, 3);
  grid->addWidget(new QLabel("市场标识："), 0, 4);
  grid->addWidget(instrumentMarket_, 0, 5);
  grid->addWidget(showOptions_, 0, 6);
  const struct {
    const char* caption;
    bool fromFront;
    LookupBy by;
    QLineEdit* box;
  } buttons[] = {{"接口取合约信息", true, LookupBy::Instrument, instrumentCode_},
                 {"缓存取合约信息", false, LookupBy::Instrument, instrumentCode_},
                 {"接口取品种合约", true, LookupBy::Product, instrumentProduct_},
                 {"缓存取品种合约", false, LookupBy::Product, instrumentProduct_},
                 {"接口取市场合约", true, LookupBy::Exchange, instrumentMarket_},
                 {"缓存取市场合约", false, LookupBy::Exchange, instrumentMarket_},
                 {"接口取全部合约", true, LookupBy::All, nullptr},
                 {"缓存取全部合约", false, LookupBy::All, nullptr}};
  for (int i = 0; i < 8; ++i) {
    auto* b = MakeButton(buttons[i].caption, buttons[i].caption);
    // Four buttons to a row, each two columns wide to line up with the label and box pairs above.
    // Button 5 goes to row 1 + 5 / 4 = 2, column (5 % 4) * 2 = 2.
    grid->addWidget(b, 1 + i / 4, (i % 4) * 2, 1, 2);
    connect(b, &QPushButton::clicked, this, [this, button = buttons[i]] {
      ctx_.Desk().LookUp(Lookup::Instruments, button.by, button.box ? TextOf(button.box) : "", button.fromFront);
    });
  }
  connect(showOptions_, &QCheckBox::clicked, this, [this](bool on) { ctx_.Desk().ShowOptions(on); });
  layout->addWidget(Bar(grid));
  layout->addWidget(new QLabel("合约信息列表："));
  layout->addWidget(ctx_.List(kInstrumentsList), 1);
  return page;
}

// Fills only the boxes that can take an instrument code; the product and market boxes keep their
// text.
void CachePage::FillUnsetBoxes(const std::string& instrument) {
  if (!ctx_.settings.Has(s::kInstrumentCode)) instrumentCode_->setText(QString::fromStdString(instrument));
  for (const auto& [box, key] : recordBoxes_) {
    if (!ctx_.settings.Has(*key)) box->setText(QString::fromStdString(instrument));
  }
}

// Builds the orders tab or the trades tab from one layout; `orders` picks the captions, setting,
// lookup and list, which have to stay matched.
QWidget* CachePage::RecordsTab(bool orders) {
  auto* page = new QWidget;
  auto* layout = new QVBoxLayout(page);
  layout->setContentsMargins(2, 2, 2, 2);
  auto* row = new QHBoxLayout;
  // Both choices are existing keys of the same type, so the reference binds to the key itself, not
  // a temporary. recordBoxes_ depends on this, as it keeps the key's address.
  const SettingKey& key = orders ? s::kCacheOrderIf : s::kCacheTradeIf;
  auto* box = MakeEdit(orders ? "编辑框_取缓存报单条件" : "编辑框_取缓存成交条件",
                       QString::fromStdString(ctx_.settings.Read(key)), 110);
  recordBoxes_.push_back({box, &key});
  row->addWidget(new QLabel("报单编号\\合约代码\\交易日："));
  row->addWidget(box);
  const struct {
    const char* caption;
    LookupBy by;
  } buttons[] = {{orders ? "取报单编号记录" : "取成交编号记录", LookupBy::Number},
                 {orders ? "取合约报单记录" : "取合约成交记录", LookupBy::Instrument},
                 {orders ? "取交易日报单" : "取交易日成交", LookupBy::Day},
                 {orders ? "取全部报单记录" : "取全部成交记录", LookupBy::All}};
  const Lookup list = orders ? Lookup::CachedOrders : Lookup::CachedTrades;
  // The one box serves as number, instrument code or trading day; the button pressed decides how
  // the desk is to read it. `by` is copied into the lambda because `b` refers to the local table.
  for (const auto& b : buttons) {
    auto* button = MakeButton(b.caption, b.caption);
    row->addWidget(button);
    connect(button, &QPushButton::clicked, this,
            [this, box, list, by = b.by] { ctx_.Desk().LookUp(list, by, TextOf(box)); });
  }
  row->addStretch();
  layout->addWidget(Bar(row));
  layout->addWidget(new QLabel(orders ? "缓存报单列表：" : "缓存成交列表："));
  layout->addWidget(ctx_.List(orders ? kCachedOrdersList : kCachedTradesList), 1);
  return page;
}

}  // namespace orvex::client::ui
