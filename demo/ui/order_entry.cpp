#include "demo/ui/order_entry.h"

#include <QButtonGroup>
#include <QLabel>

#include "ThostFtdcUserApiDataType.h"
#include "demo/core/gbk.h"
#include "demo/core/rows.h"
#include "demo/ui/style.h"

namespace orvex::client::ui {
namespace {

namespace s = setting;
constexpr double kZero = 1e-7;
enum Button { kBuyOpen, kSellOpen, kClose };

QString PriceText(double v) { return QString::fromStdString(PlainNumber(v)); }

}  // namespace

OrderEntry::OrderEntry(ClientContext& ctx, TradingActions& actions, QWidget* parent)
    : QWidget(parent), ctx_(ctx), actions_(actions) {
  setObjectName("外形框_限价报单工作区");
  setFixedSize(352, 215);
  Build();
  Restore();
}

void OrderEntry::Build() {
  // The quote board sits at the left of this area.
  ctx_.quote->setParent(this);
  ctx_.quote->move(0, 0);
  code_ = Place(this, "编辑框_限价名称代码", 180, 3, 111, 25, new QLineEdit);
  auto* set = Place(this, "按钮_报限价合约设定", 299, 3, 48, 25, new QPushButton("设定"));
  priceType_ = Place(this, "组合框_限价价格类别", 180, 35, 98, 25, new QComboBox);
  const char* types[] = {"限价", "最新价", "对手价", "超一价", "涨停价", "跌停价"};
  for (int i = 0; i < 6; ++i) priceType_->addItem(types[i], kPriceLimit + i);
  closeType_ = Place(this, "组合框_限价平仓类型", 289, 35, 59, 25, new QComboBox);
  closeType_->addItem("平空", kCloseShort);
  closeType_->addItem("平多", kCloseLong);
  goodForDay_ = Place(this, "单选框_报单当日有效", 184, 65, 80, 18, new QRadioButton("当日有效"));
  immediate_ = Place(this, "单选框_报单即报即撤", 268, 65, 80, 18, new QRadioButton("即报即撤"));
  auto* validity = new QButtonGroup(this);
  validity->addButton(goodForDay_);
  validity->addButton(immediate_);
  goodForDay_->setChecked(true);
  priceDown_ = Place(this, "按钮_报单价格减", 180, 93, 16, 24, new QPushButton("-"));
  price_ = Place(this, "编辑框_限价报单价格", 195, 93, 56, 24, new QLineEdit("0"));
  priceUp_ = Place(this, "按钮_报单价格加", 251, 93, 16, 24, new QPushButton("+"));
  auto* volumeDown = Place(this, "按钮_报单数量减", 275, 92, 16, 25, new QPushButton("-"));
  volume_ = Place(this, "编辑框_限价报单数量", 290, 92, 42, 25, new QLineEdit("1"));
  auto* volumeUp = Place(this, "按钮_报单数量加", 332, 92, 16, 25, new QPushButton("+"));
  full_ = Place(this, "单选框_报单全仓", 182, 125, 52, 16, new QRadioButton("全仓"));
  half_ = Place(this, "单选框_报单半仓", 237, 125, 52, 16, new QRadioButton("半仓"));
  third_ = Place(this, "单选框_报单三分之一仓", 293, 125, 52, 16, new QRadioButton("1/3"));
  auto* sizing = new QButtonGroup(this);
  for (QRadioButton* b : {full_, half_, third_}) sizing->addButton(b);
  full_->setChecked(true);
  auto* buyOpen = Place(this, "报单_开多", 180, 150, 80, 28, new QPushButton("开 多"));
  auto* sellOpen = Place(this, "报单_开空", 180, 182, 80, 28, new QPushButton("开 空"));
  auto* close = Place(this, "报单_平仓", 267, 150, 80, 60, new QPushButton("平 仓"));
  for (QPushButton* b : {buyOpen, sellOpen, close}) b->setFont(UiFont(11, true));
  buyOpen->setStyleSheet("color: rgb(254,48,47);");
  sellOpen->setStyleSheet("color: rgb(0,150,60);");

  connect(set, &QPushButton::clicked, this, [this] { SetCurrentInstrument(code_->text().trimmed(), true); });
  connect(priceType_, &QComboBox::activated, this, &OrderEntry::OnPriceType);
  connect(closeType_, &QComboBox::activated, this, [this] { ApplyDerivedPrice(); });
  connect(priceUp_, &QPushButton::clicked, this, [this] {
    if (auto p = Price()) price_->setText(PriceText(PriceStepUp(*p, Quote())));
  });
  connect(priceDown_, &QPushButton::clicked, this, [this] {
    if (auto p = Price()) price_->setText(PriceText(PriceStepDown(*p, Quote())));
  });
  connect(volumeUp, &QPushButton::clicked, this, [this] { SetVolume(VolumeStepUp(Volume().value_or(0))); });
  connect(volumeDown, &QPushButton::clicked, this, [this] { SetVolume(VolumeStepDown(Volume().value_or(1))); });
  connect(full_, &QRadioButton::clicked, this, [this] { OnSizing(Sizing::Full); });
  connect(half_, &QRadioButton::clicked, this, [this] { OnSizing(Sizing::Half); });
  connect(third_, &QRadioButton::clicked, this, [this] { OnSizing(Sizing::Third); });
  connect(buyOpen, &QPushButton::clicked, this, [this] { OnOrder(kBuyOpen); });
  connect(sellOpen, &QPushButton::clicked, this, [this] { OnOrder(kSellOpen); });
  connect(close, &QPushButton::clicked, this, [this] { OnOrder(kClose); });
}

void OrderEntry::Restore() {
  // The stored type selects its item; a value of no item (the default "1") selects 限价.
  const int stored = priceType_->findData(ctx_.settings.Number(s::kOrderType));
  priceType_->setCurrentIndex(stored < 0 ? 0 : stored);
  const bool limit = PriceType() == kPriceLimit;
  price_->setEnabled(limit);
  priceUp_->setEnabled(limit);
  priceDown_->setEnabled(limit);
  code_->setText(QString::fromStdString(ctx_.settings.Read(s::kOrderCode)));
  ctx_.core.State().SetCurrentInstrument(code_->text().toStdString());
}

int OrderEntry::PriceType() const { return priceType_->currentData().toInt(); }
int OrderEntry::CloseType() const { return closeType_->currentData().toInt(); }
bool OrderEntry::Immediate() const { return !goodForDay_->isChecked(); }

QuoteValues OrderEntry::Quote() const { return QuoteOf(ctx_.quote->Market(), ctx_.quote->Instrument().PriceTick); }

std::optional<double> OrderEntry::Price() const {
  bool ok = false;
  const double v = price_->text().trimmed().toDouble(&ok);
  if (!ok) return std::nullopt;
  return RoundToTick(v, ctx_.quote->Instrument().PriceTick);
}

std::optional<int> OrderEntry::Volume() const {
  bool ok = false;
  const int v = volume_->text().trimmed().toInt(&ok);
  if (!ok) return std::nullopt;
  return v;
}

void OrderEntry::SetVolume(int volume) { volume_->setText(QString::number(volume)); }

Sizing OrderEntry::CheckedSizing() const {
  return full_->isChecked() ? Sizing::Full : half_->isChecked() ? Sizing::Half : Sizing::Third;
}

bool OrderEntry::SetCurrentInstrument(const QString& code, bool interactive) {
  const std::string id = code.toStdString();
  const auto record = FindInstrument(ctx_.core.Lib(), id);
  SessionState& state = ctx_.core.State();
  if (!record) {
    if (interactive) {
      code_->setText(QString::fromStdString(state.CurrentInstrument()));
      ctx_.Inform("查询指定的合约信息失败！\r\n请重写输入合约代码或更新合约信息缓存数据文件。", "提示：",
                  Prompts::Icon::Error);
    }
    return false;
  }
  state.SetCurrentInstrument(id);
  code_->setText(code);
  ctx_.quote->SetInstrument(*record, QString::fromStdString(ctx_.core.Names().OfProduct(FieldText(record->ProductID))));
  ctx_.settings.Write(s::kOrderCode, id);
  if (auto* conditional = window()->findChild<QLineEdit*>("编辑框_条件单合约代码")) conditional->setText(code);
  constexpr int kPause = 200;
  auto step = [](std::string name, std::function<std::int32_t(LibraryWrapper&)> call, LibraryWrapper& lib,
                 int pause) { return LaneStep{std::move(name), [call, &lib] { return call(lib); }, pause}; };
  LibraryWrapper& lib = ctx_.core.Lib();
  ctx_.core.Lane().Post({
      step("查询合约", [id](LibraryWrapper& l) { return l.ReqQryInstrument("", "", id); }, lib, kPause),
      step("查询最大报单量",
           [id](LibraryWrapper& l) { return l.ReqQryMaxOrderVolume(id, "", THOST_FTDC_D_Buy, THOST_FTDC_OF_Open); },
           lib, kPause),
      step("查询最大报单量",
           [id](LibraryWrapper& l) { return l.ReqQryMaxOrderVolume(id, "", THOST_FTDC_D_Buy, THOST_FTDC_OF_Close); },
           lib, kPause),
      step("查询最大报单量",
           [id](LibraryWrapper& l) { return l.ReqQryMaxOrderVolume(id, "", THOST_FTDC_D_Sell, THOST_FTDC_OF_Close); },
           lib, kPause),
      step("查询手续费率", [id](LibraryWrapper& l) { return l.ReqQryInstrumentCommissionRate(id); }, lib, kPause),
      step("查询行情", [id](LibraryWrapper& l) { return l.ReqQryDepthMarketData(id); }, lib, 0),
  });
  return true;
}

void OrderEntry::OnPriceType(int index) {
  const int type = priceType_->itemData(index).toInt();
  ctx_.settings.Write(s::kOrderType, std::to_string(type));
  const bool limit = type == kPriceLimit;
  price_->setEnabled(limit);
  priceUp_->setEnabled(limit);
  priceDown_->setEnabled(limit);
  ApplyDerivedPrice();
}

void OrderEntry::ApplyDerivedPrice() {
  if (auto derived = DerivedPrice(PriceType(), CloseType(), Quote())) price_->setText(PriceText(*derived));
}

void OrderEntry::MarketUpdated() { ApplyDerivedPrice(); }

void OrderEntry::OnSizing(Sizing sizing) { SetVolume(SizedVolume(referenceVolume_, sizing)); }

void OrderEntry::PrepareClose(bool closeLong, int referenceVolume) {
  closeType_->setCurrentIndex(closeType_->findData(closeLong ? kCloseLong : kCloseShort));
  referenceVolume_ = referenceVolume;
  SetVolume(SizedVolume(referenceVolume_, CheckedSizing()));
  ApplyDerivedPrice();
}

void OrderEntry::OnOrder(int button) {
  if (!ctx_.core.State().settlementConfirmed.load()) {
    ctx_.Inform("未进行结算确认，不能报单！", "提示：");
    return;
  }
  const auto price = Price();
  const auto volume = Volume();
  if (!price || std::fabs(*price) <= kZero || !volume || *volume <= 0) {
    ctx_.Inform("请输入报单价格或报单数量！", "错误提示：", Prompts::Icon::Error);
    return;
  }
  const std::string instrument = ctx_.core.State().CurrentInstrument();
  switch (button) {
    case kBuyOpen:
      actions_.Open(instrument, true, *price, *volume, Immediate());
      break;
    case kSellOpen:
      actions_.Open(instrument, false, *price, *volume, Immediate());
      break;
    default:
      actions_.Close(instrument, CloseType() == kCloseLong, *price, *volume, Immediate());
      break;
  }
}

}  // namespace orvex::client::ui
