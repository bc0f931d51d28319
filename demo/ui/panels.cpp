/*
 * Paints two fixed-size trading panels directly with QPainter. Each repaint calls the panel's
 * source for current figures and lays them out from top to bottom: on the quote board every
 * section returns the y where the next one starts, while the account panel works from fixed bands.
 * Figures arrive as text with a tone, so only placing and colour are settled here. A change in the
 * source does not repaint a panel by itself; someone has to request an update. The account panel
 * also keeps the investor and trading day handed to it and repaints when either is replaced.
 */
#include "demo/ui/panels.h"

#include <QPainter>
#include <algorithm>
#include <cstring>
#include <utility>

#include "demo/ui/style.h"

namespace orvex::client::ui {
namespace {

QString Q(const std::string& text) { return QString::fromStdString(text); }

// The box reaches from the widget's left edge to `right`, so a long value grows leftwards over
// what is already drawn there. The font is the one the caller has set on the painter.
void RightText(QPainter& p, int right, int y, int height, const QString& text, const QColor& color) {
  p.setPen(color);
  p.drawText(QRect(0, y, right, height), Qt::AlignRight | Qt::AlignVCenter, text);
}

// 400 is wider than either panel, so the widget's edge ends a long text, not this box.
void LeftText(QPainter& p, int left, int y, int height, const QString& text, const QColor& color) {
  p.setPen(color);
  p.drawText(QRect(left, y, 400, height), Qt::AlignLeft | Qt::AlignVCenter, text);
}

void Separator(QPainter& p, int y, int w) {
  p.setPen(colors::kLine.lighter(200));
  p.drawLine(1, y, w - 1, y);
}

}  // namespace

// ---- QuoteBoard -------------------------------------------------------------------------------

QuoteBoard::QuoteBoard(Source figures, QWidget* parent) : QWidget(parent), figures_(std::move(figures)) {
  setObjectName("画板_行情报价");
  setFixedSize(kWidth, kHeight);
  // Qt no longer clears the background with this set, so paintEvent must cover the whole
  // rectangle; the black fill does that.
  setAttribute(Qt::WA_OpaquePaintEvent);
}

void QuoteBoard::paintEvent(QPaintEvent*) {
  QPainter p(this);
  p.fillRect(rect(), Qt::black);
  // One snapshot per repaint, so all sections show the same moment.
  const BoardFigures f = Figures();
  DrawTitle(p, f);
  // The sections just fit. With two depth rows: 30 + 2*22 + 4 = 78, prices end at 78 + 4*18 + 4 =
  // 154, trading at 154 + 2*30 = 214, inside the height of 215.
  int y = DrawDepth(p, f, 30);
  y = DrawPrices(p, f, y);
  DrawTrading(p, f, y);
}

// The code and the last price are never covered; the change goes before them, the name first.
void QuoteBoard::DrawTitle(QPainter& p, const BoardFigures& f) {
  const int w = width();
  const QFont titleFont = UiFont(10);
  const QFont changeFont = UiFont(8);
  const QFontMetrics title(titleFont);
  const QString last = Q(f.last.value);
  const QString code = "[" + Q(f.code) + "]";
  const QString change = Q(f.change.value);
  const TitlePlan plan = PlanTitle(w, title.horizontalAdvance(code), title.horizontalAdvance(last),
                                   QFontMetrics(changeFont).horizontalAdvance(change));
  // elidedText returns a name that fits unchanged. The comparison below therefore spares a whole
  // two-character name, while one character plus the ellipsis, also of size 2, is cleared.
  QString name = title.elidedText(Q(f.name), Qt::ElideRight, plan.nameRoom);
  // A name cut to one character and "…" says nothing.
  if (name != Q(f.name) && name.size() < 3) name.clear();
  drawnTitle_ = name + code;
  p.setFont(titleFont);
  LeftText(p, 2, 4, 18, drawnTitle_, colors::kGold);
  RightText(p, plan.lastRight, 4, 18, last, ToneColor(f.last.tone));
  if (!plan.change) return;
  p.setFont(changeFont);
  RightText(p, w - 2, 8, 14, change, ToneColor(f.change.tone));
}

// Depth and depthVolumes are read with the same index, so there must be a volume for each depth
// row.
int QuoteBoard::DrawDepth(QPainter& p, const BoardFigures& f, int y) {
  const int w = width();
  p.setFont(UiFont(10));
  for (std::size_t i = 0; i < f.depth.size(); ++i) {
    LeftText(p, 2, y, 22, Q(f.depth[i].label), colors::kGrey);
    RightText(p, 2 * w / 3, y, 22, Q(f.depth[i].value), ToneColor(f.depth[i].tone));
    RightText(p, w - 2, y, 22, Q(f.depthVolumes[i]), colors::kGold);
    y += 22;
  }
  Separator(p, y + 2, w);
  return y + 4;
}

// Two columns, four rows.
int QuoteBoard::DrawPrices(QPainter& p, const BoardFigures& f, int y) {
  const int w = width();
  p.setFont(UiFont(9));
  for (int row = 0; row < 4; ++row) {
    for (int col = 0; col < 2; ++col) {
      // Cells run row by row, so `prices` needs eight. At width 175 the left column's values end
      // at 84 and the right column's labels start at 89.
      const Figure& cell = f.prices[static_cast<std::size_t>(row * 2 + col)];
      const int left = col * w / 2;
      const int right = col == 0 ? w / 2 - 3 : w - 2;
      LeftText(p, left + 2, y, 18, Q(cell.label), colors::kGrey);
      RightText(p, right, y, 18, Q(cell.value), ToneColor(cell.tone));
    }
    y += 18;
  }
  Separator(p, y + 2, w);
  return y + 4;
}

// Two rows, three columns; a column is too narrow for label and value side by side, so each
// value sits under its label.
void QuoteBoard::DrawTrading(QPainter& p, const BoardFigures& f, int y) {
  const int w = width();
  p.setFont(UiFont(8));
  for (int row = 0; row < 2; ++row) {
    for (int col = 0; col < 3; ++col) {
      const Figure& cell = f.trading[static_cast<std::size_t>(row * 3 + col)];
      // Multiplying before dividing gives column starts of 0, 58 and 116 at width 175, with values
      // ending at 56, 114 and 172.
      const int left = col * w / 3;
      LeftText(p, left + 2, y, 15, Q(cell.label), colors::kGrey);
      RightText(p, left + w / 3 - 2, y + 14, 15, Q(cell.value), ToneColor(cell.tone));
    }
    y += 30;
  }
}

// ---- AccountPanel ------------------------------------------------------------------------------

AccountPanel::AccountPanel(Source account, QWidget* parent) : QWidget(parent), account_(std::move(account)) {
  setObjectName("画板_账户信息");
  setFixedSize(kWidth, kHeight);
  setAttribute(Qt::WA_OpaquePaintEvent);
}

void AccountPanel::TakeInvestor(const InvestorInfo& investor) {
  investor_ = investor;
  update();
}

void AccountPanel::TakeLogin(const CThostFtdcRspUserLoginField& login) {
  // strnlen stops at the end of the array, so a field without a terminating zero is not read past
  // its size.
  tradingDay_ =
      QString::fromStdString(std::string(login.TradingDay, strnlen(login.TradingDay, sizeof login.TradingDay)));
  update();
}

void AccountPanel::paintEvent(QPaintEvent*) {
  QPainter p(this);
  const int w = width();
  const AccountFigures f = Figures();
  p.fillRect(rect(), Qt::black);
  p.setPen(colors::kLine);
  p.drawLine(0, 36, w, 36);

  // Identity band; a long name pushes the IDs right rather than running under them.
  p.setFont(UiFont(14));
  const QString name = Q(investor_.name);
  LeftText(p, 5, 5, 26, name, colors::kGold);
  // Measured before the font changes, because fontMetrics follows the painter's current font.
  const int nameEnd = 5 + p.fontMetrics().horizontalAdvance(name);
  p.setFont(UiFont(9));
  const QString iid = "IID：" + Q(investor_.investorId);
  // A name ending at 65 leaves the ID at its usual 80; one ending at 105 moves it to 111.
  const int iidX = std::max(80, nameEnd + 6);
  LeftText(p, iidX, 14, 18, iid, colors::kCyan);
  const int bidX = std::max(165, iidX + p.fontMetrics().horizontalAdvance(iid) + 8);
  LeftText(p, bidX, 14, 18, "BID：" + Q(investor_.brokerId), colors::kLight);
  LeftText(p, w - 110, 14, 18, "TDay：" + tradingDay_, colors::kSilver);

  // Summary band.
  p.setFont(UiFont(10));
  const int quarter = w / 4;
  LeftText(p, 5, 42, 20, Q(f.dynamicEquity.label), colors::kGrey);
  RightText(p, 2 * quarter - 4, 42, 20, Q(f.dynamicEquity.value), ToneColor(f.dynamicEquity.tone));
  LeftText(p, 2 * quarter + 5, 42, 20, Q(f.risk.label), colors::kGrey);
  RightText(p, w - 4, 42, 20, Q(f.risk.value), ToneColor(f.risk.tone));
  p.setPen(colors::kLine);
  p.drawLine(0, 66, w, 66);

  // Table.
  p.setFont(UiFont(9));
  // At height 215, (215 - 66) / 20 gives 7, which is capped at the 6 rows read from the table. A
  // lower panel would draw fewer rows instead of running over its bottom edge.
  const int rows = std::min<int>(6, (height() - 66) / 20);
  for (int r = 0; r < rows; ++r) {
    const int y = 68 + r * 20;
    for (int half = 0; half < 2; ++half) {
      const Figure& cell = f.table[static_cast<std::size_t>(r)][static_cast<std::size_t>(half)];
      const int left = half * 2 * quarter;
      LeftText(p, left + 5, y, 20, Q(cell.label), colors::kGrey);
      RightText(p, left + 2 * quarter - 4, y, 20, Q(cell.value), ToneColor(cell.tone));
    }
    p.setPen(colors::kLine);
    p.drawLine(0, y + 20, w, y + 20);
  }
}

}  // namespace orvex::client::ui
