#include "demo/ui/query_pages.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

#include "ThostFtdcUserApiDataType.h"
#include "demo/core/cached_files.h"
#include "demo/core/gbk.h"
#include "demo/core/rows.h"

namespace orvex::client::ui {
namespace {

namespace s = setting;

QPushButton* Button(const char* name, const char* caption) {
  auto* b = new QPushButton(caption);
  b->setObjectName(name);
  return b;
}

QLineEdit* Edit(const char* name, const std::string& text, int width) {
  auto* e = new QLineEdit(QString::fromStdString(text));
  e->setObjectName(name);
  e->setFixedWidth(width);
  return e;
}

std::string TextOf(const QLineEdit* box) { return box->text().trimmed().toStdString(); }

QWidget* Bar(QLayout* controls) {
  auto* bar = new QWidget;
  controls->setContentsMargins(0, 0, 0, 0);
  bar->setLayout(controls);
  return bar;
}

// The product classes of the combo: caption and the class character sent.
constexpr struct {
  const char* text;
  char value;
} kProductClasses[] = {
    {"期货单一合约", THOST_FTDC_PC_Futures},     {"期权单一合约", THOST_FTDC_PC_Options},
    {"可交易期货", '3'},                          {"可交易期权", '4'},
    {"可下单组合", '5'},                          {"可申请组合", '6'},
    {"所有可交易合约", '7'},                      {"所有合约（含退市）", '8'},
};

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
       "按钮_报单编号取委托记录", "取报单编号记录", "按钮_合约代码取委托记录", "取合约报单记录", kTodayOrdersList, true},
      {"按钮_查询当日成交", "查询当日成交", "输入成交编号或合约代码：", "编辑框_取接口成交记录条件", s::kTradeIf,
       "按钮_成交编号取成交记录", "取成交编号记录", "按钮_合约代码取成交记录", "取合约成交记录", kTodayTradesList, false},
  };
  for (const Half& h : halves) {
    auto* row = new QHBoxLayout;
    auto* all = Button(h.all, h.allCaption);
    auto* box = Edit(h.box, ctx_.settings.Read(h.key), 110);
    auto* byId = Button(h.byId, h.byIdCaption);
    auto* byCode = Button(h.byCode, h.byCodeCaption);
    row->addWidget(all);
    row->addWidget(new QLabel(h.label));
    row->addWidget(box);
    row->addWidget(byId);
    row->addWidget(byCode);
    row->addStretch();
    layout->addWidget(Bar(row));
    layout->addWidget(ctx_.List(h.list), 1);
    (h.orders ? orderIf_ : tradeIf_) = box;
    const int list = h.list;
    const bool orders = h.orders;
    const SettingKey& key = h.key;
    // Orders and trades are asked the same way: (instrument, number) with empty times.
    auto query = [this, orders](std::string instrument, std::string id) {
      ctx_.core.Query(orders ? "查询报单" : "查询成交", [=](LibraryWrapper& l) {
        return orders ? l.ReqQryOrder(instrument, id, "", "") : l.ReqQryTrade(instrument, id, "", "");
      });
    };
    connect(all, &QPushButton::clicked, this, [this, list, query] {
      ctx_.List(list)->Clear();
      query("", "");
    });
    auto byBox = [this, list, box, &key, query](bool byNumber) {
      if (ctx_.List(list)) ctx_.List(list)->Clear();
      const std::string text = TextOf(box);
      if (text.empty()) return;
      ctx_.settings.Write(key, text);
      byNumber ? query("", text) : query(text, "");
    };
    connect(byId, &QPushButton::clicked, this, [byBox] { byBox(true); });
    connect(byCode, &QPushButton::clicked, this, [byBox] { byBox(false); });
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

int CachePage::ProductClass() const { return productClass_->currentData().toInt(); }

QWidget* CachePage::ProductsTab() {
  auto* page = new QWidget;
  auto* layout = new QVBoxLayout(page);
  layout->setContentsMargins(2, 2, 2, 2);
  auto* grid = new QGridLayout;
  productClass_ = new QComboBox;
  productClass_->setObjectName("组合框_品种类型");
  for (const auto& c : kProductClasses) productClass_->addItem(c.text, static_cast<int>(c.value));
  productClass_->setCurrentIndex(std::clamp(ctx_.settings.Number(s::kProductClassId), 0, productClass_->count() - 1));
  productCode_ = Edit("编辑框_查询品种信息品种代码", ctx_.settings.Read(s::kProductCode), 90);
  productMarket_ = Edit("编辑框_查询品种信息市场标识", ctx_.settings.Read(s::kProductMarket), 90);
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
  } buttons[] = {{"接口取全部品种", true, 0}, {"缓存取全部品种", false, 0}, {"接口取市场品种", true, 1},
                 {"缓存取市场品种", false, 1}, {"接口取品种信息", true, 2}, {"缓存取品种信息", false, 2}};
  for (int i = 0; i < 6; ++i) {
    auto* b = Button(buttons[i].caption, buttons[i].caption);
    grid->addWidget(b, 1, i);
    const bool fromFront = buttons[i].fromFront;
    const int criteria = buttons[i].criteria;
    connect(b, &QPushButton::clicked, this, [this, fromFront, criteria] {
      ctx_.List(kProductsList)->Clear();
      std::string exchange, product;
      if (criteria == 1) {
        exchange = TextOf(productMarket_);
        ctx_.settings.Write(s::kProductMarket, exchange);
      } else if (criteria == 2) {
        product = TextOf(productCode_);
        ctx_.settings.Write(s::kProductCode, product);
      }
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
    ctx_.core.Query("查询品种", [=](LibraryWrapper& l) { return l.ReqQryProduct(exchange, productClass, product); });
    return;
  }
  std::vector<std::string> rows;
  for (const auto& record : CachedProducts(ctx_.core.Lib(), exchange, product)) rows.push_back(ProductRow(record));
  ctx_.List(kProductsList)->SetRows(std::move(rows));
}

QWidget* CachePage::InstrumentsTab() {
  auto* page = new QWidget;
  auto* layout = new QVBoxLayout(page);
  layout->setContentsMargins(2, 2, 2, 2);
  auto* grid = new QGridLayout;
  instrumentCode_ = Edit("编辑框_查询合约信息合约代码", ctx_.settings.Read(s::kInstrumentCode), 90);
  instrumentProduct_ = Edit("编辑框_查询合约信息品种标识", ctx_.settings.Read(s::kInstrumentProduct), 90);
  instrumentMarket_ = Edit("编辑框_查询合约信息市场标识", ctx_.settings.Read(s::kExchangeId), 90);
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
  } buttons[] = {{"接口取合约信息", true, 0}, {"缓存取合约信息", false, 0}, {"接口取品种合约", true, 1},
                 {"缓存取品种合约", false, 1}, {"接口取市场合约", true, 2}, {"缓存取市场合约", false, 2},
                 {"接口取全部合约", true, 3}, {"缓存取全部合约", false, 3}};
  for (int i = 0; i < 8; ++i) {
    auto* b = Button(buttons[i].caption, buttons[i].caption);
    grid->addWidget(b, 1 + i / 4, (i % 4) * 2, 1, 2);
    const bool fromFront = buttons[i].fromFront;
    const int criteria = buttons[i].criteria;
    connect(b, &QPushButton::clicked, this, [this, fromFront, criteria] {
      ctx_.List(kInstrumentsList)->Clear();
      std::string exchange, product, instrument;
      if (criteria == 0) {
        instrument = TextOf(instrumentCode_);
        ctx_.settings.Write(s::kInstrumentCode, instrument);
      } else if (criteria == 1) {
        product = TextOf(instrumentProduct_);
        ctx_.settings.Write(s::kInstrumentProduct, product);
      } else if (criteria == 2) {
        exchange = TextOf(instrumentMarket_);
        ctx_.settings.Write(s::kExchangeId, exchange);
      }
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
    ctx_.core.Query("查询合约", [=](LibraryWrapper& l) { return l.ReqQryInstrument(exchange, product, instrument); });
    return;
  }
  std::vector<std::string> rows;
  const bool showOptions = showOptions_->isChecked();
  for (const auto& record : CachedInstruments(ctx_.core.Lib(), exchange, product, instrument)) {
    if (auto row = InstrumentRow(record, showOptions)) rows.push_back(std::move(*row));
  }
  ctx_.List(kInstrumentsList)->SetRows(std::move(rows));
}

QWidget* CachePage::RecordsTab(bool orders) {
  auto* page = new QWidget;
  auto* layout = new QVBoxLayout(page);
  layout->setContentsMargins(2, 2, 2, 2);
  auto* row = new QHBoxLayout;
  const SettingKey& key = orders ? s::kCacheOrderIf : s::kCacheTradeIf;
  auto* box = Edit(orders ? "编辑框_取缓存报单条件" : "编辑框_取缓存成交条件", ctx_.settings.Read(key), 110);
  row->addWidget(new QLabel("报单编号\\合约代码\\交易日："));
  row->addWidget(box);
  const int list = orders ? kCachedOrdersList : kCachedTradesList;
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
    auto* button = Button(b.caption, b.caption);
    row->addWidget(button);
    const By by = b.by;
    connect(button, &QPushButton::clicked, this, [this, box, &key, list, orders, by] {
      ctx_.List(list)->Clear();
      std::string day, instrument, number;
      if (by != kAll) {
        const std::string text = TextOf(box);
        if (text.empty()) return;
        ctx_.settings.Write(key, text);
        (by == kNumber ? number : by == kInstrument ? instrument : day) = text;
      }
      std::vector<std::string> rows;
      LibraryWrapper& lib = ctx_.core.Lib();
      ProductNames& names = ctx_.core.Names();
      if (orders) {
        for (const auto& o : CachedOrders(lib, day, instrument, number)) {
          rows.push_back(OrderRow(o, names.OfInstrument(FieldText(o.InstrumentID))));
        }
      } else {
        for (const auto& t : CachedTrades(lib, day, instrument, number)) {
          rows.push_back(TradeRow(t, names.OfInstrument(FieldText(t.InstrumentID))));
        }
      }
      ctx_.List(list)->SetRows(std::move(rows));
    });
  }
  row->addStretch();
  layout->addWidget(Bar(row));
  layout->addWidget(new QLabel(orders ? "缓存报单列表：" : "缓存成交列表："));
  layout->addWidget(ctx_.List(list), 1);
  return page;
}

}  // namespace orvex::client::ui
