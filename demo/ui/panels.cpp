#include "demo/ui/panels.h"

#include <QPainter>
#include <algorithm>
#include <cmath>

#include "demo/core/gbk.h"
#include "demo/core/rows.h"
#include "demo/core/trading_math.h"
#include "demo/ui/style.h"

namespace orvex::client::ui {
namespace {

QString Price(double v) { return QString::fromStdString(TwoDecimals(v)); }

template <std::size_t N>
QString Text(const char (&field)[N]) {
  return QString::fromStdString(FieldText(field));
}

void RightText(QPainter& p, int right, int y, int height, const QString& text, const QColor& color) {
  p.setPen(color);
  p.drawText(QRect(0, y, right, height), Qt::AlignRight | Qt::AlignVCenter, text);
}

void LeftText(QPainter& p, int left, int y, int height, const QString& text, const QColor& color) {
  p.setPen(color);
  p.drawText(QRect(left, y, 400, height), Qt::AlignLeft | Qt::AlignVCenter, text);
}

QString Limit(std::optional<long long> lots) {
  return "≤" + (lots ? QString::number(*lots) : QString("--"));
}

}  // namespace

// ---- QuoteBoard -------------------------------------------------------------------------------

QuoteBoard::QuoteBoard(QWidget* parent) : QWidget(parent) {
  setObjectName("画板_行情报价");
  setFixedSize(kWidth, kHeight);
  setAttribute(Qt::WA_OpaquePaintEvent);
}

void QuoteBoard::SetInstrument(const CThostFtdcInstrumentField& instrument, const QString& productName) {
  instrument_ = instrument;
  displayName_ = productName.isEmpty() ? QString("未知") : productName;
  if (Text(market_.InstrumentID) != Text(instrument.InstrumentID)) {
    market_ = CThostFtdcDepthMarketDataField{};
    commission_ = CThostFtdcInstrumentCommissionRateField{};
    closeLong_ = closeShort_ = 0;
  }
  update();
}

void QuoteBoard::TakeInstrument(const CThostFtdcInstrumentField& instrument) {
  instrument_ = instrument;
  update();
}

void QuoteBoard::TakeMarket(const CThostFtdcDepthMarketDataField& market) {
  market_ = market;
  update();
}

void QuoteBoard::TakeCommission(const CThostFtdcInstrumentCommissionRateField& rate) {
  commission_ = rate;
  update();
}

void QuoteBoard::TakeMaxVolume(const CThostFtdcQryMaxOrderVolumeField& volume) {
  if (volume.OffsetFlag == THOST_FTDC_OF_Open) return;
  if (volume.Direction == THOST_FTDC_D_Buy) {
    closeShort_ = volume.MaxVolume;
  } else {
    closeLong_ = volume.MaxVolume;
  }
  update();
}

void QuoteBoard::TakeAccount(const CThostFtdcTradingAccountField& account) {
  account_ = account;
  update();
}

QString QuoteBoard::Title() const {
  const QString id = market_.InstrumentID[0] != '\0' ? Text(market_.InstrumentID) : Text(instrument_.InstrumentID);
  return displayName_ + "[" + id + "]";
}

double QuoteBoard::MarginPerLot() const {
  return client::MarginPerLot(market_.LastPrice, instrument_.VolumeMultiple, instrument_.LongMarginRatio);
}

double QuoteBoard::CommissionPerLot() const {
  return client::CommissionPerLot(commission_.OpenRatioByMoney, commission_.OpenRatioByVolume, market_.LastPrice,
                                  instrument_.VolumeMultiple);
}

void QuoteBoard::paintEvent(QPaintEvent*) {
  QPainter p(this);
  const int w = width();
  const auto& m = market_;
  const double ref = m.PreSettlementPrice;
  p.fillRect(rect(), Qt::black);

  // Title row.
  p.setFont(UiFont(10));
  LeftText(p, 2, 4, 18, Title(), colors::kGold);
  RightText(p, 5 * w / 7, 4, 18, Price(m.LastPrice), CompareColor(m.LastPrice, ref));
  p.setFont(UiFont(8));
  const double change = ref == 0 ? 0 : std::fabs((m.LastPrice / ref - 1) * 100);
  RightText(p, w - 2, 8, 14, Price(change) + "%", CompareColor(m.LastPrice, ref));

  // Depth.
  p.setFont(UiFont(10));
  int y = 30;
  const struct {
    const char* label;
    double price;
    int volume;
  } depth[] = {{"卖出", m.AskPrice1, m.AskVolume1}, {"买入", m.BidPrice1, m.BidVolume1}};
  for (const auto& level : depth) {
    LeftText(p, 2, y, 22, level.label, colors::kGrey);
    RightText(p, 2 * w / 3, y, 22, Price(level.price), CompareColor(level.price, ref));
    RightText(p, w - 2, y, 22, QString::number(level.volume), colors::kGold);
    y += 22;
  }
  y += 2;
  p.setPen(colors::kLine.lighter(200));
  p.drawLine(1, y, w - 1, y);

  // Price block: two columns, four rows.
  p.setFont(UiFont(9));
  const double increase = m.OpenInterest - m.PreOpenInterest;
  const struct {
    const char* label;
    QString value;
    QColor color;
  } cells[8] = {
      {"今开", Price(m.OpenPrice), CompareColor(m.OpenPrice, ref)},
      {"昨收", Price(m.PreClosePrice), colors::kGrey},
      {"最高", Price(m.HighestPrice), CompareColor(m.HighestPrice, ref)},
      {"最低", Price(m.LowestPrice), CompareColor(m.LowestPrice, ref)},
      {"涨停", Price(m.UpperLimitPrice), colors::kRed},
      {"跌停", Price(m.LowerLimitPrice), colors::kGreen},
      {"增仓", QString::number(static_cast<long long>(increase)), CompareColor(m.OpenInterest, m.PreOpenInterest)},
      {"持仓", QString::number(static_cast<long long>(m.OpenInterest)), colors::kGrey},
  };
  y += 2;
  for (int row = 0; row < 4; ++row) {
    for (int col = 0; col < 2; ++col) {
      const auto& cell = cells[row * 2 + col];
      const int left = col * w / 2;
      const int right = col == 0 ? w / 2 - 3 : w - 2;
      LeftText(p, left + 2, y, 18, cell.label, colors::kGrey);
      RightText(p, right, y, 18, cell.value, cell.color);
    }
    y += 18;
  }
  y += 2;
  p.setPen(colors::kLine.lighter(200));
  p.drawLine(1, y, w - 1, y);

  // Trading block: two rows, three columns; a column is too narrow for label and value side
  // by side, so each value sits under its label.
  y += 2;
  const double margin = MarginPerLot();
  const double commission = CommissionPerLot();
  const auto openLimit = OpenLimit(account_.Available, margin, commission);
  const int decimals = TickDecimals(instrument_.PriceTick);
  const struct {
    const char* label;
    QString value;
    QColor color;
  } trade[6] = {
      {"开多", Limit(openLimit), colors::kRed},
      {"开空", Limit(openLimit), colors::kGreen},
      {"保证金", QString::number(margin, 'f', decimals), colors::kWhite},
      {"平多", Limit(closeLong_), colors::kGreen},
      {"平空", Limit(closeShort_), colors::kRed},
      {"手续费", Price(commission), colors::kWhite},
  };
  for (int row = 0; row < 2; ++row) {
    for (int col = 0; col < 3; ++col) {
      const auto& cell = trade[row * 3 + col];
      const int left = col * w / 3;
      p.setFont(UiFont(8));
      LeftText(p, left + 2, y, 15, cell.label, colors::kGrey);
      RightText(p, left + w / 3 - 2, y + 14, 15, cell.value, cell.color);
    }
    y += 30;
  }
}

// ---- AccountPanel ------------------------------------------------------------------------------

AccountPanel::AccountPanel(QWidget* parent) : QWidget(parent) {
  setObjectName("画板_账户信息");
  setFixedSize(kWidth, kHeight);
  setAttribute(Qt::WA_OpaquePaintEvent);
}

void AccountPanel::TakeInvestor(const InvestorInfo& investor) {
  investor_ = investor;
  update();
}

void AccountPanel::TakeLogin(const CThostFtdcRspUserLoginField& login) {
  tradingDay_ = Text(login.TradingDay);
  update();
}

void AccountPanel::TakeAccount(const CThostFtdcTradingAccountField& account) {
  account_ = account;
  update();
}

void AccountPanel::paintEvent(QPaintEvent*) {
  QPainter p(this);
  const int w = width();
  const auto& a = account_;
  p.fillRect(rect(), Qt::black);
  p.setPen(colors::kLine);
  p.drawLine(0, 36, w, 36);

  // Identity band; a long name pushes the IDs right rather than running under them.
  p.setFont(UiFont(14));
  const QString name = QString::fromStdString(investor_.name);
  LeftText(p, 5, 5, 26, name, colors::kGold);
  const int nameEnd = 5 + p.fontMetrics().horizontalAdvance(name);
  p.setFont(UiFont(9));
  const QString iid = "IID：" + QString::fromStdString(investor_.investorId);
  const int iidX = std::max(80, nameEnd + 6);
  LeftText(p, iidX, 14, 18, iid, colors::kCyan);
  const int bidX = std::max(165, iidX + p.fontMetrics().horizontalAdvance(iid) + 8);
  LeftText(p, bidX, 14, 18, "BID：" + QString::fromStdString(investor_.brokerId), colors::kLight);
  LeftText(p, w - 110, 14, 18, "TDay：" + tradingDay_, colors::kSilver);

  // Summary band.
  p.setFont(UiFont(10));
  const int quarter = w / 4;
  LeftText(p, 5, 42, 20, "动态权益", colors::kGrey);
  RightText(p, 2 * quarter - 4, 42, 20, QString::fromStdString(TwoDecimals(DynamicEquity(a))), colors::kGold);
  LeftText(p, 2 * quarter + 5, 42, 20, "风险度", colors::kGrey);
  const auto risk = RiskPercent(a);
  RightText(p, w - 4, 42, 20, risk ? QString::fromStdString(TwoDecimals(*risk)) + "%" : QString("--"),
            risk ? CompareColor(*risk, 90) : colors::kGrey);
  p.setPen(colors::kLine);
  p.drawLine(0, 66, w, 66);

  // Table.
  p.setFont(UiFont(9));
  const auto table = AccountTable(a);
  const int rows = std::min<int>(6, (height() - 66) / 20);
  const auto rate = ProfitRatePercent(a);
  for (int r = 0; r < rows; ++r) {
    const int y = 68 + r * 20;
    for (int half = 0; half < 2; ++half) {
      const AccountCell& cell = table[static_cast<std::size_t>(r)][static_cast<std::size_t>(half)];
      QColor color = colors::kGrey;
      if (r == 0 && half == 1 && rate) color = CompareColor(*rate, 0);
      if (r == 1 && half == 0) color = CompareColor(a.PositionProfit, 0);
      if (r == 1 && half == 1) color = CompareColor(a.CloseProfit, 0);
      const int left = half * 2 * quarter;
      LeftText(p, left + 5, y, 20, QString::fromStdString(cell.label), colors::kGrey);
      RightText(p, left + 2 * quarter - 4, y, 20, QString::fromStdString(cell.value), color);
    }
    p.setPen(colors::kLine);
    p.drawLine(0, y + 20, w, y + 20);
  }
}

}  // namespace orvex::client::ui
