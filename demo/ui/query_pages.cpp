#include "demo/ui/query_pages.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

#include "demo/core/cached_files.h"
#include "demo/core/gbk.h"
#include "demo/ui/style.h"

namespace orvex::client::ui {
namespace {

namespace s = setting;

std::string TextOf(const QLineEdit* box) { return box->text().trimmed().toStdString(); }

// What a cache lookup found: the list takes it whole; nothing found says so.
template <class R>
void ShowFound(ClientContext& ctx, ListModel<R>& list, std::vector<R> records) {
  if (records.empty()) ctx.showStatus("缓存中没有符合条件的记录");
  list.SetAll(std::move(records));
}

}  // namespace

// ---- today's orders and trades -------------------------------------------------------------------

TradeQueryPage::TradeQueryPage(ClientContext& ctx, QWidget* parent) : QWidget(parent), ctx_(ctx) {
  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(2, 2, 2, 2);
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
    boxes_.push_back({box, &h.key});
    const int list = h.list;
    const bool orders = h.orders;
    const SettingKey& key = h.key;
    // Orders and trades are asked the same way: (instrument, number) with empty times.
    auto query = [this, orders, list](std::string instrument, std::string id) {
      ctx_.List(list)->Model().Clear();
      ctx_.Desk().AskForList(orders ? "查询报单" : "查询成交", list, [=](LibraryWrapper& l) {
        return orders ? l.ReqQryOrder(instrument, id, "", "") : l.ReqQryTrade(instrument, id, "", "");
      });
    };
    connect(all, &QPushButton::clicked, this, [query] { query("", ""); });
    const QString missing = h.label;
    auto byBox = [this, box, &key, query, missing](bool byNumber) {
      const std::string text = TextOf(box);
      if (text.empty()) {
        ctx_.showStatus("请先" + missing.chopped(1));
        return;
      }
      ctx_.settings.Write(key, text);
      byNumber ? query("", text) : query(text, "");
    };
    connect(byId, &QPushButton::clicked, this, [byBox] { byBox(true); });
    connect(byCode, &QPushButton::clicked, this, [byBox] { byBox(false); });
  }
}

void TradeQueryPage::FillUnsetBoxes(const std::string& instrument) {
  for (const Box& b : boxes_) {
    if (!ctx_.settings.Has(*b.key)) b.edit->setText(QString::fromStdString(instrument));
  }
}

// ---- reference data and records --------------------------------------------------------------------

CachePage::CachePage(ClientContext& ctx, QWidget* parent) : QTabWidget(parent), ctx_(ctx) {
  setObjectName("选择夹_合约缓存");
  addTab(ProductsTab(), "品种信息");
  addTab(InstrumentsTab(), "合约信息");
  addTab(RecordsTab(true), "缓存报单");
  addTab(RecordsTab(false), "缓存成交");
}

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
  const struct {
    const char* caption;
    bool fromFront;
    int criteria;  // 0 all, 1 market, 2 product
  } buttons[] = {{"接口取全部品种", true, 0},  {"缓存取全部品种", false, 0}, {"接口取市场品种", true, 1},
                 {"缓存取市场品种", false, 1}, {"接口取品种信息", true, 2},  {"缓存取品种信息", false, 2}};
  for (int i = 0; i < 6; ++i) {
    auto* b = MakeButton(buttons[i].caption, buttons[i].caption);
    grid->addWidget(b, 1, i);
    const bool fromFront = buttons[i].fromFront;
    const int criteria = buttons[i].criteria;
    connect(b, &QPushButton::clicked, this, [this, fromFront, criteria] {
      std::string exchange, product;
      // An empty box asks for nothing: it would list every product.
      if (criteria == 1) {
        exchange = TextOf(productMarket_);
        if (exchange.empty()) return ctx_.showStatus("请先输入市场标识");
        ctx_.settings.Write(s::kProductMarket, exchange);
      } else if (criteria == 2) {
        product = TextOf(productCode_);
        if (product.empty()) return ctx_.showStatus("请先输入品种代码");
        ctx_.settings.Write(s::kProductCode, product);
      }
      ctx_.core.Lists().products.Clear();
      Products(fromFront, exchange, product);
    });
  }
  connect(productClass_, &QComboBox::activated, this,
          [this](int index) { ctx_.settings.Write(s::kProductClassId, std::to_string(index)); });
  layout->addWidget(Bar(grid));
  layout->addWidget(new QLabel("品种信息列表："));
  layout->addWidget(ctx_.List(kProductsList), 1);
  return page;
}

void CachePage::Products(bool fromFront, const std::string& exchange, const std::string& product) {
  if (fromFront) {
    const int productClass = ProductClass();
    ctx_.Desk().AskForList("查询品种", kProductsList,
                           [=](LibraryWrapper& l) { return l.ReqQryProduct(exchange, productClass, product); });
    return;
  }
  ShowFound(ctx_, ctx_.core.Lists().products, CachedProducts(ctx_.core.Lib(), exchange, product));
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
  showOptions_->setChecked(ctx_.settings.Flag(s::kIsViewContract));
  ctx_.core.State().showOptions.store(showOptions_->isChecked());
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
    int criteria;  // 0 instrument, 1 product, 2 market, 3 all
  } buttons[] = {{"接口取合约信息", true, 0},  {"缓存取合约信息", false, 0}, {"接口取品种合约", true, 1},
                 {"缓存取品种合约", false, 1}, {"接口取市场合约", true, 2},  {"缓存取市场合约", false, 2},
                 {"接口取全部合约", true, 3},  {"缓存取全部合约", false, 3}};
  for (int i = 0; i < 8; ++i) {
    auto* b = MakeButton(buttons[i].caption, buttons[i].caption);
    grid->addWidget(b, 1 + i / 4, (i % 4) * 2, 1, 2);
    const bool fromFront = buttons[i].fromFront;
    const int criteria = buttons[i].criteria;
    connect(b, &QPushButton::clicked, this, [this, fromFront, criteria] {
      std::string exchange, product, instrument;
      // An empty box asks for nothing: it would list every instrument.
      if (criteria == 0) {
        instrument = TextOf(instrumentCode_);
        if (instrument.empty()) return ctx_.showStatus("请先输入合约标识");
        ctx_.settings.Write(s::kInstrumentCode, instrument);
      } else if (criteria == 1) {
        product = TextOf(instrumentProduct_);
        if (product.empty()) return ctx_.showStatus("请先输入品种标识");
        ctx_.settings.Write(s::kInstrumentProduct, product);
      } else if (criteria == 2) {
        exchange = TextOf(instrumentMarket_);
        if (exchange.empty()) return ctx_.showStatus("请先输入市场标识");
        ctx_.settings.Write(s::kExchangeId, exchange);
      }
      ctx_.core.Lists().instruments.Clear();
      Instruments(fromFront, exchange, product, instrument);
    });
  }
  connect(showOptions_, &QCheckBox::clicked, this, [this](bool on) {
    ctx_.settings.WriteFlag(s::kIsViewContract, on);
    ctx_.core.State().showOptions.store(on);
  });
  layout->addWidget(Bar(grid));
  layout->addWidget(new QLabel("合约信息列表："));
  layout->addWidget(ctx_.List(kInstrumentsList), 1);
  return page;
}

void CachePage::Instruments(bool fromFront, const std::string& exchange, const std::string& product,
                            const std::string& instrument) {
  if (fromFront) {
    ctx_.Desk().AskForList("查询合约", kInstrumentsList,
                           [=](LibraryWrapper& l) { return l.ReqQryInstrument(exchange, product, instrument); });
    return;
  }
  std::vector<InstrumentRecord> shown;
  const bool showOptions = showOptions_->isChecked();
  for (auto& record : CachedInstruments(ctx_.core.Lib(), exchange, product, instrument)) {
    if (ShowsInstrument(record, showOptions)) shown.push_back(record);
  }
  ShowFound(ctx_, ctx_.core.Lists().instruments, std::move(shown));
}

void CachePage::FillUnsetBoxes(const std::string& instrument) {
  if (!ctx_.settings.Has(s::kInstrumentCode)) instrumentCode_->setText(QString::fromStdString(instrument));
  for (const auto& [box, key] : recordBoxes_) {
    if (!ctx_.settings.Has(*key)) box->setText(QString::fromStdString(instrument));
  }
}

QWidget* CachePage::RecordsTab(bool orders) {
  auto* page = new QWidget;
  auto* layout = new QVBoxLayout(page);
  layout->setContentsMargins(2, 2, 2, 2);
  auto* row = new QHBoxLayout;
  const SettingKey& key = orders ? s::kCacheOrderIf : s::kCacheTradeIf;
  auto* box = MakeEdit(orders ? "编辑框_取缓存报单条件" : "编辑框_取缓存成交条件",
                       QString::fromStdString(ctx_.settings.Read(key)), 110);
  recordBoxes_.push_back({box, &key});
  row->addWidget(new QLabel("报单编号\\合约代码\\交易日："));
  row->addWidget(box);
  // Criteria order of the lookups: trading day, instrument, number.
  enum By { kNumber, kInstrument, kDay, kAll };
  const struct {
    const char* caption;
    By by;
  } buttons[] = {{orders ? "取报单编号记录" : "取成交编号记录", kNumber},
                 {orders ? "取合约报单记录" : "取合约成交记录", kInstrument},
                 {orders ? "取交易日报单" : "取交易日成交", kDay},
                 {orders ? "取全部报单记录" : "取全部成交记录", kAll}};
  for (const auto& b : buttons) {
    auto* button = MakeButton(b.caption, b.caption);
    row->addWidget(button);
    const By by = b.by;
    connect(button, &QPushButton::clicked, this, [this, box, &key, orders, by] {
      std::string day, instrument, number;
      if (by != kAll) {
        const std::string text = TextOf(box);
        if (text.empty()) {
          ctx_.showStatus("请先输入报单编号、合约代码或交易日");
          return;
        }
        ctx_.settings.Write(key, text);
        (by == kNumber ? number : by == kInstrument ? instrument : day) = text;
      }
      LibraryWrapper& lib = ctx_.core.Lib();
      ProductNames& names = ctx_.core.Names();
      ClientLists& lists = ctx_.core.Lists();
      if (orders) {
        std::vector<OrderRecord> records;
        for (const auto& o : CachedOrders(lib, day, instrument, number)) {
          records.push_back({o, names.OfInstrument(FieldText(o.InstrumentID))});
        }
        ShowFound(ctx_, lists.cachedOrders, std::move(records));
      } else {
        std::vector<TradeRecord> records;
        for (const auto& t : CachedTrades(lib, day, instrument, number)) {
          records.push_back({t, names.OfInstrument(FieldText(t.InstrumentID))});
        }
        ShowFound(ctx_, lists.cachedTrades, std::move(records));
      }
    });
  }
  row->addStretch();
  layout->addWidget(Bar(row));
  layout->addWidget(new QLabel(orders ? "缓存报单列表：" : "缓存成交列表："));
  layout->addWidget(ctx_.List(orders ? kCachedOrdersList : kCachedTradesList), 1);
  return page;
}

}  // namespace orvex::client::ui
