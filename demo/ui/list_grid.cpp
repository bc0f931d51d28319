#include "demo/ui/list_grid.h"

#include <QMouseEvent>
#include <QPainter>
#include <QWheelEvent>
#include <algorithm>
#include <charconv>

#include "demo/core/rows.h"
#include "demo/ui/style.h"

namespace orvex::client::ui {
namespace {

const QColor kHeaderFill(64, 64, 64);
const QColor kHeaderText(220, 220, 220);
const QColor kHeaderLine(128, 128, 128);
const QColor kGridLine(96, 96, 96);
const QColor kSelectedFill(0, 80, 160);
const QColor kEvenFill(32, 32, 32);
const QColor kRowText(223, 186, 9);

QStringList SplitBars(const QString& text) { return text.split('|'); }

std::vector<int> ParseWidths(const QString& widths) {
  std::vector<int> out;
  for (const QString& w : SplitBars(widths)) out.push_back(w.trimmed().toInt());
  return out;
}

// A cell's text and colour: "text@colour" or plain text.
struct Cell {
  QString text;
  std::optional<QColor> color;
};

Cell ParseCell(std::string_view field) {
  const std::size_t at = field.find('@');
  if (at == std::string_view::npos) return {QString::fromUtf8(field.data(), static_cast<qsizetype>(field.size())), {}};
  std::uint32_t value = 0;
  const std::string_view digits = field.substr(at + 1);
  const auto [end, error] = std::from_chars(digits.data(), digits.data() + digits.size(), value);
  Cell cell{QString::fromUtf8(field.data(), static_cast<qsizetype>(at)), {}};
  if (error == std::errc()) cell.color = RowColor(value);
  (void)end;
  return cell;
}

}  // namespace

ListGrid::ListGrid(const ListSpec& spec, QWidget* parent)
    : QWidget(parent),
      id_(spec.id),
      emptyText_(QString::fromUtf8(spec.emptyText.data(), static_cast<qsizetype>(spec.emptyText.size()))),
      indexColumn_(spec.indexColumn),
      scrollBar_(new QScrollBar(Qt::Vertical, this)) {
  setObjectName(QString::fromUtf8(spec.container.data(), static_cast<qsizetype>(spec.container.size())));
  setAttribute(Qt::WA_OpaquePaintEvent);
  setMinimumSize(kScrollBarWidth + 40, kHeaderHeight + kRowHeight);
  SetColumns(std::string(spec.titles), std::string(spec.widths));
  connect(scrollBar_, &QScrollBar::valueChanged, this, &ListGrid::OnScrollBar);
}

void ListGrid::Clear() {
  rows_.Clear();
  SyncScrollBar();
  update();
}

void ListGrid::SetColumns(const std::string& titles, const std::string& widths) {
  QString t = QString::fromStdString(titles);
  QString w = QString::fromStdString(widths);
  if (indexColumn_) {
    t = "序号|" + t;
    w = "40|" + w;
  }
  titles_ = SplitBars(t);
  widths_ = ParseWidths(w);
  Clear();
}

void ListGrid::SetRows(std::vector<std::string> rows) {
  rows_.SetRows(std::move(rows));
  SyncScrollBar();
  update();
}

void ListGrid::PutRow(const std::string& row) {
  if (rows_.Put(row) == RowStore::PutResult::Appended) SyncScrollBar();
  update();
}

void ListGrid::RemoveRow(const std::string& key) {
  if (rows_.Remove(key)) {
    SyncScrollBar();
    update();
  }
}

void ListGrid::SelectRow(int number) {
  rows_.Select(number);
  update();
}

void ListGrid::SyncScrollBar() {
  syncing_ = true;
  const int page = rows_.PageSize();
  const int hidden = std::max(0, rows_.Count() - page);
  scrollBar_->setRange(0, hidden);
  scrollBar_->setPageStep(std::max(1, page));
  scrollBar_->setSingleStep(1);
  scrollBar_->setValue(std::clamp(rows_.Position() - page, 0, hidden));
  syncing_ = false;
}

void ListGrid::OnScrollBar(int value) {
  if (syncing_) return;
  if (rows_.ScrollTo(value + rows_.PageSize())) update();
}

void ListGrid::resizeEvent(QResizeEvent*) {
  scrollBar_->setGeometry(width() - kScrollBarWidth, 0, kScrollBarWidth, height());
  rows_.SetPageSize(std::max(0, BodyHeight() / kRowHeight));
  SyncScrollBar();
}

void ListGrid::paintEvent(QPaintEvent*) {
  QPainter p(this);
  p.fillRect(QRect(0, 0, CanvasWidth(), height()), Qt::black);
  DrawHeader(p);
  if (rows_.Count() > 0) {
    DrawRows(p);
  } else {
    p.setFont(UiFont(9));
    p.setPen(kRowText);
    const int textHeight = p.fontMetrics().height();
    p.drawText(QRect(0, kHeaderHeight + (BodyHeight() - textHeight) / 2, CanvasWidth(), textHeight), Qt::AlignHCenter,
               emptyText_);
  }
}

void ListGrid::DrawHeader(QPainter& p) {
  const int w = CanvasWidth();
  p.fillRect(QRect(0, 0, w, kHeaderHeight), kHeaderFill);
  p.setFont(UiFont(9, true));
  int x = 0;
  for (std::size_t k = 0; k < widths_.size(); ++k) {
    if (k < static_cast<std::size_t>(titles_.size())) {
      p.setPen(kHeaderText);
      p.drawText(QRect(x + 5, 0, std::max(0, widths_[k] - 5), kHeaderHeight), Qt::AlignVCenter | Qt::AlignLeft,
                 titles_[static_cast<qsizetype>(k)]);
    }
    x += widths_[k];
    p.setPen(kHeaderLine);
    p.drawLine(x, 0, x, kHeaderHeight);
  }
  p.setPen(kHeaderLine);
  p.drawLine(0, kHeaderHeight, w, kHeaderHeight);
}

void ListGrid::DrawRows(QPainter& p) {
  const int w = CanvasWidth();
  p.setFont(UiFont(9));
  const std::size_t columns = std::min(widths_.size(), static_cast<std::size_t>(titles_.size()));
  int y = kHeaderHeight;
  const int first = rows_.FirstShown();
  for (int i = 0; i < rows_.PageSize() && first + i <= rows_.Count(); ++i) {
    const int number = first + i;
    std::string text = rows_.At(number);
    if (indexColumn_) text = std::to_string(number) + "|" + text;
    const std::vector<std::string_view> fields = RowFields(text);
    const bool selected = number == rows_.Selected();
    const QColor fill = selected ? kSelectedFill : (i % 2 == 0 ? QColor(Qt::black) : kEvenFill);
    p.fillRect(QRect(0, y, w, kRowHeight), fill);
    int x = 0;
    for (std::size_t k = 0; k < columns; ++k) {
      if (k < fields.size()) {
        const Cell cell = ParseCell(fields[k]);
        p.setPen(cell.color ? *cell.color : (selected ? QColor(Qt::white) : kRowText));
        p.drawText(QRect(x + 5, y, std::max(0, widths_[k] - 7), kRowHeight), Qt::AlignVCenter | Qt::AlignLeft,
                   cell.text);
      }
      x += widths_[k];
      p.setPen(kGridLine);
      p.drawLine(x, y, x, y + kRowHeight);
    }
    p.setPen(kGridLine);
    p.drawLine(0, y + kRowHeight, w, y + kRowHeight);
    y += kRowHeight;
  }
  p.setPen(kGridLine);
  p.drawLine(0, y, w, y);
}

void ListGrid::mousePressEvent(QMouseEvent* event) {
  if (event->button() != Qt::LeftButton) return;
  const int y = static_cast<int>(event->position().y());
  if (y < kHeaderHeight) {
    rows_.Select(-1);
    update();
    return;
  }
  rows_.Select(rows_.RowAt(y - kHeaderHeight, kRowHeight));
  const int number = rows_.Selected();
  const std::string text = rows_.SelectedText();
  update();
  if (callback_) callback_(id_, kClick, number, text);
}

void ListGrid::mouseDoubleClickEvent(QMouseEvent* event) {
  if (event->button() != Qt::LeftButton) return;
  if (callback_) callback_(id_, kDoubleClick, rows_.Selected(), rows_.SelectedText());
}

void ListGrid::wheelEvent(QWheelEvent* event) {
  const int delta = event->angleDelta().y();
  if (delta == 0) return;
  if (rows_.ScrollTo(rows_.Position() + (delta > 0 ? -1 : 1))) {
    SyncScrollBar();
    update();
  }
  event->accept();
}

}  // namespace orvex::client::ui
