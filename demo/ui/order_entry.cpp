/*
 * Lays out the order work area at fixed positions and turns its boxes into an EntryInput that
 * prices the three buttons and builds the orders. The contract and its quote are read from the
 * desk at each use; the area itself keeps just the reference volume for sizing and the
 * limitPriceDue_ flag. ContractChanged sets that flag, and the first quote with a price, or a
 * price typed or stepped by the trader, clears it. Contract, market and input changes that affect
 * a price end in ShowButtonPrices, after the price box has been settled.
 */
#include "demo/ui/order_entry.h"

#include <QButtonGroup>
#include <QLabel>
#include <QStyleOptionButton>
#include <QStylePainter>
#include <optional>
#include <utility>

#include "demo/core/gbk.h"
#include "demo/ui/style.h"

namespace orvex::client::ui {
namespace {

namespace s = setting;

// Each item carries its enum value as data, and that value is what gets stored, so rows can move
// without changing a saved choice. Row 0 is the exception: Restore falls back to it.
constexpr struct {
  const char* text;
  PriceType type;
} kPriceTypes[] = {{"限价", PriceType::Limit},     {"最新价", PriceType::Last},  {"对手价", PriceType::Opposite},
                   {"超一价", PriceType::OverOne}, {"涨停价", PriceType::Upper}, {"跌停价", PriceType::Lower}};
constexpr struct {
  const char* text;
  CloseType type;
} kCloseTypes[] = {{"平空", CloseType::Short}, {"平多", CloseType::Long}};

int Value(PriceType t) { return static_cast<int>(t); }
int Value(CloseType t) { return static_cast<int>(t); }

QString Q(const std::string& text) { return QString::fromStdString(text); }

}  // namespace

// ---- PriceButton --------------------------------------------------------------------------------

PriceButton::PriceButton(const QString& caption, const QColor& color, QWidget* parent)
    : QPushButton(caption, parent), caption_(caption), color_(color) {}

// Runs for all three buttons on each market update, so an unchanged text returns before a repaint
// is asked for.
void PriceButton::SetPrice(const QString& price) {
  if (price == price_) return;
  price_ = price;
  update();
}

void PriceButton::paintEvent(QPaintEvent*) {
  QStylePainter p(this);
  QStyleOptionButton option;
  initStyleOption(&option);
  option.text.clear();
  p.drawControl(QStyle::CE_PushButtonBevel, option);
  const QRect area = rect().adjusted(2, 1, -2, -1);
  const bool enabled = isEnabled();
  p.setPen(enabled ? color_ : palette().color(QPalette::Disabled, QPalette::ButtonText));
  p.setFont(UiFont(10, true));
  // With a price the caption gets three fifths of the height. A button 30 high has an area of 28:
  // the caption takes 28 * 3 / 5 = 16, and the price gets the other 12 plus an overlap of 2, which
  // ends exactly at the area's bottom.
  const int captionHeight = price_.isEmpty() ? area.height() : area.height() * 3 / 5;
  p.drawText(QRect(area.left(), area.top(), area.width(), captionHeight), Qt::AlignCenter, caption_);
  if (price_.isEmpty()) return;
  p.setFont(UiFont(8));
  p.setPen(enabled ? palette().color(QPalette::ButtonText) : palette().color(QPalette::Disabled, QPalette::ButtonText));
  p.drawText(QRect(area.left(), area.top() + captionHeight - 2, area.width(), area.height() - captionHeight + 2),
             Qt::AlignCenter, price_);
}

// ---- OrderEntry ---------------------------------------------------------------------------------

OrderEntry::OrderEntry(ClientContext& ctx, QWidget* parent) : QWidget(parent), ctx_(ctx) {
  setObjectName("外形框_限价报单工作区");
  setFixedSize(352, 215);
  Build();
  Restore();
}

void OrderEntry::Build() {
  // The quote board sits at the left of this area.
  ctx_.quote->setParent(this);
  // As a child the board now moves with this widget and is deleted with it. The controls below
  // start at x = 180 to leave it room.
  ctx_.quote->move(0, 0);
  code_ = Place(this, "编辑框_限价名称代码", 180, 3, 111, 25, new QLineEdit);
  auto* set = Place(this, "按钮_报限价合约设定", 299, 3, 48, 25, new QPushButton("设定"));
  priceType_ = Place(this, "组合框_限价价格类别", 180, 35, 98, 25, new QComboBox);
  for (const auto& t : kPriceTypes) priceType_->addItem(t.text, Value(t.type));
  closeType_ = Place(this, "组合框_限价平仓类型", 289, 35, 59, 25, new QComboBox);
  for (const auto& t : kCloseTypes) closeType_->addItem(t.text, Value(t.type));
  goodForDay_ = Place(this, "单选框_报单当日有效", 184, 65, 80, 18, new QRadioButton("当日有效"));
  immediate_ = Place(this, "单选框_报单即报即撤", 268, 65, 80, 18, new QRadioButton("即报即撤"));
  immediate_->setToolTip("立即成交剩余撤销（FAK）：能成交的部分立即成交，其余立即撤单");
  // Radio buttons under one parent exclude each other. Without the two groups, choosing a sizing
  // would uncheck the validity.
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
  buyOpen_ = Place(this, "报单_开多", 180, 150, 80, 30, new PriceButton("开 多", QColor(254, 48, 47)));
  sellOpen_ = Place(this, "报单_开空", 180, 182, 80, 30, new PriceButton("开 空", QColor(0, 150, 60)));
  close_ = Place(this, "报单_平仓", 267, 150, 80, 62, new PriceButton("平 仓", QColor(40, 40, 40)));

  connect(set, &QPushButton::clicked, this, [this] { SetCurrentInstrument(code_->text().trimmed()); });
  // activated comes from the trader's choice and not from setCurrentIndex, so Restore and
  // PrepareClose must refresh the display themselves.
  connect(priceType_, &QComboBox::activated, this, &OrderEntry::OnPriceType);
  connect(closeType_, &QComboBox::activated, this, [this] {
    ApplyDerivedPrice();
    ShowButtonPrices();
  });
  connect(priceUp_, &QPushButton::clicked, this, [this] { StepPrice(true); });
  connect(priceDown_, &QPushButton::clicked, this, [this] { StepPrice(false); });
  // A price the trader types or steps after 设定 stands: the new contract's market does not replace it.
  connect(price_, &QLineEdit::textEdited, this, [this] {
    // textEdited is not emitted by setText, so prices written by this class do not pass for typed
    // ones.
    limitPriceDue_ = false;
    ShowButtonPrices();
  });
  // A volume that cannot be read counts as 0 before a step up and as 1 before a step down.
  connect(volumeUp, &QPushButton::clicked, this,
          [this] { SetVolume(VolumeStepUp(ReadVolume(VolumeText()).value_or(0))); });
  connect(volumeDown, &QPushButton::clicked, this,
          [this] { SetVolume(VolumeStepDown(ReadVolume(VolumeText()).value_or(1))); });
  // clicked also fires on the button already checked, so the trader can get the sized volume back
  // after typing another.
  connect(full_, &QRadioButton::clicked, this, [this] { OnSizing(Sizing::Full); });
  connect(half_, &QRadioButton::clicked, this, [this] { OnSizing(Sizing::Half); });
  connect(third_, &QRadioButton::clicked, this, [this] { OnSizing(Sizing::Third); });
  connect(buyOpen_, &QPushButton::clicked, this, [this] { OnOrder(EntryButton::BuyOpen); });
  connect(sellOpen_, &QPushButton::clicked, this, [this] { OnOrder(EntryButton::SellOpen); });
  connect(close_, &QPushButton::clicked, this, [this] { OnOrder(EntryButton::Close); });
}

void OrderEntry::Restore() {
  // The stored type selects its item; a value of no item (the default "1") selects 限价.
  const int stored = priceType_->findData(ctx_.settings.Number(s::kOrderType));
  priceType_->setCurrentIndex(stored < 0 ? 0 : stored);
  EnablePriceBox();
  code_->setText(Q(ctx_.Desk().CurrentId()));
  ShowButtonPrices();
}

// Inside the class the bare name PriceType finds this function, so the enum type is written
// client::PriceType. PriceType::Limit still works, because lookup before :: ignores functions. The
// same goes for CloseType.
client::PriceType OrderEntry::PriceType() const {
  return static_cast<client::PriceType>(priceType_->currentData().toInt());
}
client::CloseType OrderEntry::CloseType() const {
  return static_cast<client::CloseType>(closeType_->currentData().toInt());
}
bool OrderEntry::Immediate() const { return !goodForDay_->isChecked(); }
std::string OrderEntry::PriceText() const { return price_->text().toStdString(); }
std::string OrderEntry::VolumeText() const { return volume_->text().toStdString(); }

void OrderEntry::SetVolume(int volume) { volume_->setText(QString::number(volume)); }

// The group is exclusive and starts with full_ checked, so neither of the first two being checked
// means a third.
Sizing OrderEntry::CheckedSizing() const {
  return full_->isChecked() ? Sizing::Full : half_->isChecked() ? Sizing::Half : Sizing::Third;
}

// The values are positional and must follow the member order of EntryInput.
EntryInput OrderEntry::Input() const {
  return {PriceType(), CloseType(), PriceText(), VolumeText(), Immediate(), ctx_.Desk().Confirmed()};
}

bool OrderEntry::SetCurrentInstrument(const QString& code) {
  const bool set = ctx_.Desk().SetCurrent(code.trimmed().toStdString());
  // Read back from the desk on success and failure alike, so a refused code does not stay in the
  // box.
  code_->setText(Q(ctx_.Desk().CurrentId()));
  if (set) return true;
  ctx_.Inform("查询指定的合约信息失败！\r\n请重新输入合约代码或更新合约信息缓存数据文件。", "提示：",
              Prompts::Icon::Error);
  return false;
}

// A derived price is refreshed at once. A limit price stays in the box until MarketUpdated finds a
// price for the new contract.
void OrderEntry::ContractChanged(const std::string& code) {
  limitPriceDue_ = true;
  code_->setText(Q(code));
  ApplyDerivedPrice();
  ShowButtonPrices();
}

void OrderEntry::EnablePriceBox() {
  const bool limit = PriceType() == PriceType::Limit;
  price_->setEnabled(limit);
  priceUp_->setEnabled(limit);
  priceDown_->setEnabled(limit);
}

// Going back to 限价 leaves the last derived price in the box as a start, since ApplyDerivedPrice
// does nothing for that type.
void OrderEntry::OnPriceType(int index) {
  ctx_.settings.Write(s::kOrderType, std::to_string(priceType_->itemData(index).toInt()));
  EnablePriceBox();
  ApplyDerivedPrice();
  ShowButtonPrices();
}

// A market-following type shows the price for the close type's side in the box; each button
// shows its own side's price.
void OrderEntry::ApplyDerivedPrice() {
  if (PriceType() == PriceType::Limit) return;
  const Quote q = ctx_.Desk().CurrentQuote();
  const auto price = BoxPrice(PriceType(), CloseType(), q);
  // client:: selects the formatting function; the member PriceText reads the box.
  price_->setText(price ? Q(client::PriceText(*price, q.tick)) : QString("--"));
}

QString OrderEntry::ButtonPrice(EntryButton button) const {
  const InstrumentDesk& desk = ctx_.Desk();
  const auto price = EntryPrice(button, Input(), desk.Current(), desk.CurrentQuote());
  return price && *price > 0 ? Q(client::PriceText(*price, desk.Current().tick)) : QString("--");
}

void OrderEntry::ShowButtonPrices() {
  buyOpen_->SetPrice(ButtonPrice(EntryButton::BuyOpen));
  sellOpen_->SetPrice(ButtonPrice(EntryButton::SellOpen));
  // Closing a long position sells and closing a short one buys, so the caption names the side that
  // will be sent.
  close_->SetPrice((CloseType() == CloseType::Long ? "卖 " : "买 ") + ButtonPrice(EntryButton::Close));
}

void OrderEntry::StepPrice(bool up) {
  limitPriceDue_ = false;
  const auto typed = ReadPrice(PriceText());
  if (!typed) return;
  const Quote q = ctx_.Desk().CurrentQuote();
  const double price = up ? PriceStepUp(*typed, q) : PriceStepDown(*typed, q);
  price_->setText(Q(client::PriceText(price, q.tick)));
  // Needed here because setText does not trigger the textEdited handler.
  ShowButtonPrices();
}

// The first two calls act on different price types, so at most one of them writes the box. The
// buttons come last because their prices are computed from the box's text.
void OrderEntry::MarketUpdated() {
  ApplyStartingLimitPrice();
  ApplyDerivedPrice();
  ShowButtonPrices();
}

// A limit price typed for the previous contract means nothing for this one: the box starts from
// the new contract's last price (its bid or ask before a first trade).
void OrderEntry::ApplyStartingLimitPrice() {
  // Under another price type the flag stays set, so a later switch to 限价 still gets its starting
  // price from the next update.
  if (!limitPriceDue_ || PriceType() != PriceType::Limit) return;
  const Quote q = ctx_.Desk().CurrentQuote();
  // With no last price, a bid of 3500 and an ask of 3501, the box starts at 3500. With none of the
  // three the flag stays set and the next update tries again.
  const std::optional<double> start = q.last ? q.last : q.bid ? q.bid : q.ask;
  if (!start) return;
  limitPriceDue_ = false;
  price_->setText(Q(client::PriceText(*start, q.tick)));
}

void OrderEntry::OnSizing(Sizing sizing) { SetVolume(SizedVolume(referenceVolume_, sizing)); }

// The reference volume is kept so that a later click on another sizing starts from the full
// position again, not from the volume already reduced.
void OrderEntry::PrepareClose(bool closeLong, int referenceVolume) {
  closeType_->setCurrentIndex(closeType_->findData(Value(closeLong ? CloseType::Long : CloseType::Short)));
  referenceVolume_ = referenceVolume;
  SetVolume(SizedVolume(referenceVolume_, CheckedSizing()));
  ApplyDerivedPrice();
  ShowButtonPrices();
}

void OrderEntry::OnOrder(EntryButton button) {
  InstrumentDesk& desk = ctx_.Desk();
  const InstrumentFacts current = desk.Current();
  // The holding on the side chosen in the close box, looked up for the two opening buttons as
  // well.
  const Holding closable = desk.HoldingOf(current.id, CloseType() == CloseType::Long);
  desk.Execute(EntryOrder(button, Input(), current, desk.CurrentQuote(), closable));
}

}  // namespace orvex::client::ui
