/*
 * Paints one list model as a scrolling table and turns mouse input into selection, scrolling and
 * callbacks. The rows, the selection and the scroll position live in the model's row store; the
 * grid keeps the column titles, the widths and the sideways offset. Model changes come in through
 * two handlers set in the constructor and lead to a repaint, with the scroll bar brought up to
 * date afterwards. Painting itself measures the rows in view and may widen columns, so layout
 * depends on painting and is redone on a later turn of the event loop when the total width has
 * changed.
 */
#include "demo/ui/list_grid.h"

#include <QMouseEvent>
#include <QPainter>
#include <QPointer>
#include <QWheelEvent>
#include <algorithm>
#include <numeric>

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

// Body text starts 5 pixels in and its rectangle is 7 narrower than the column, so 12 is exactly
// what it needs: text 50 wide gives a column of 62 and a rectangle of 55.
constexpr int kCellPadding = 12;  // 5 before the text, a little after it

}  // namespace

ListGrid::ListGrid(ListModelBase& model, QWidget* parent)
    : QWidget(parent),
      model_(model),
      emptyText_(
          QString::fromUtf8(model.Spec().emptyText.data(), static_cast<qsizetype>(model.Spec().emptyText.size()))),
      indexColumn_(model.Spec().indexColumn),
      scrollBar_(new QScrollBar(Qt::Vertical, this)),
      hScrollBar_(new QScrollBar(Qt::Horizontal, this)) {
  setObjectName(
      QString::fromUtf8(model.Spec().container.data(), static_cast<qsizetype>(model.Spec().container.size())));
  // Qt does not clear the background with this attribute set, so paintEvent has to fill the area
  // the scroll bars leave open.
  setAttribute(Qt::WA_OpaquePaintEvent);
  setMinimumSize(kScrollBarWidth + 40, kHeaderHeight + kRowHeight);
  TakeColumns();
  // The model may outlive the grid and the grid the model (a window's children go after the
  // session that owns the lists): neither touches the other once it is gone.
  const QPointer<ListGrid> self(this);
  model_.changed = [self] {
    if (self) self->RowsChanged();
  };
  model_.columnsChanged = [self] {
    if (self) self->TakeColumns();
  };
  connect(scrollBar_, &QScrollBar::valueChanged, this, &ListGrid::OnScrollBar);
  // The sideways step in pixels; wheelEvent multiplies it by three for a wheel notch.
  hScrollBar_->setSingleStep(20);
  connect(hScrollBar_, &QScrollBar::valueChanged, this, [this](int value) {
    xOffset_ = value;
    update();
  });
}

// Starts again from the table's widths, so any growth from earlier content is dropped and regained
// by FitColumns at the next paint. The row number column has no entry in the model's columns and
// is put in front here, which is why CellOf shifts its index.
void ListGrid::TakeColumns() {
  const ColumnTexts& columns = model_.Columns();
  titles_.clear();
  widths_.clear();
  if (indexColumn_) {
    titles_ << "序号";
    widths_.push_back(40);
  }
  for (const std::string& t : columns.titles) titles_ << QString::fromStdString(t);
  widths_.insert(widths_.end(), columns.widths.begin(), columns.widths.end());
  LayoutBars();
  update();
}

int ListGrid::TotalWidth() const { return std::accumulate(widths_.begin(), widths_.end(), 0); }

// The order matters: hShown_ must be settled before BodyHeight() is used, since the bottom bar
// takes 17 pixels from the rows. A grid 124 high has a body of 100 and a page of 5 rows; with the
// bar shown the body is 83 and the page 4.
void ListGrid::LayoutBars() {
  laidOutWidth_ = TotalWidth();
  const int hidden = std::max(0, laidOutWidth_ - CanvasWidth());
  hShown_ = hidden > 0;
  // True when the bar's state differs from the wanted one: hidden but needed, or present but not
  // needed.
  if (hScrollBar_->isHidden() == hShown_) hScrollBar_->setVisible(hShown_);
  scrollBar_->setGeometry(width() - kScrollBarWidth, 0, kScrollBarWidth, height() - (hShown_ ? kScrollBarWidth : 0));
  hScrollBar_->setGeometry(0, height() - kScrollBarWidth, CanvasWidth(), kScrollBarWidth);
  hScrollBar_->setRange(0, hidden);
  hScrollBar_->setPageStep(std::max(1, CanvasWidth()));
  // setRange may have pulled the value back into a smaller range, so the offset is read again
  // rather than kept.
  xOffset_ = hScrollBar_->value();
  model_.Rows().SetPageSize(std::max(0, BodyHeight() / kRowHeight));
  SyncScrollBar();
}

// A burst of rows costs one scroll bar update, on the next turn of the event loop.
void ListGrid::RowsChanged() {
  update();
  if (syncPending_) return;
  syncPending_ = true;
  QMetaObject::invokeMethod(
      this,
      [this] {
        // Cleared before the update, so a change reported from here on can queue the next one.
        syncPending_ = false;
        SyncScrollBar();
      },
      Qt::QueuedConnection);
}

void ListGrid::SelectRow(int number) {
  model_.Rows().Select(number);
  update();
}

// The store's position counts to the end of the page, while the bar counts rows hidden above it,
// so the two differ by one page. With 100 rows and a page of 20 the range is 0 to 80, and position
// 50 puts the bar at 30; OnScrollBar adds the page back.
void ListGrid::SyncScrollBar() {
  const RowStore& rows = model_.Rows();
  // setRange and setValue emit valueChanged; the flag keeps OnScrollBar from taking that for a
  // move by the user and scrolling the store again.
  syncing_ = true;
  const int page = rows.PageSize();
  const int hidden = std::max(0, rows.Count() - page);
  scrollBar_->setRange(0, hidden);
  scrollBar_->setPageStep(std::max(1, page));
  scrollBar_->setSingleStep(1);
  scrollBar_->setValue(std::clamp(rows.Position() - page, 0, hidden));
  syncing_ = false;
}

void ListGrid::OnScrollBar(int value) {
  if (syncing_) return;
  RowStore& rows = model_.Rows();
  if (rows.ScrollTo(value + rows.PageSize())) update();
}

// The result points either into the model's row or at `scratch`, so a row number cell lasts only
// until the next call with the same `scratch`. With the number column present, k = 1 is the row's
// cell 0.
const Cell* ListGrid::CellOf(int number, std::size_t k, Cell& scratch) const {
  if (indexColumn_) {
    if (k == 0) {
      scratch = Cell{std::to_string(number)};
      return &scratch;
    }
    --k;
  }
  const Cells& cells = model_.Rows().At(number);
  return k < cells.size() ? &cells[k] : nullptr;
}

void ListGrid::resizeEvent(QResizeEvent*) { LayoutBars(); }

void ListGrid::paintEvent(QPaintEvent*) {
  QPainter p(this);
  p.fillRect(QRect(0, 0, CanvasWidth(), height()), Qt::black);
  // Must come before any drawing, because the header and the rows take their positions from these
  // widths.
  FitColumns();
  // Columns grown by what this frame shows may need the bottom bar: placed after the frame.
  if (TotalWidth() != laidOutWidth_) QMetaObject::invokeMethod(this, [this] { LayoutBars(); }, Qt::QueuedConnection);
  if (hShown_) p.fillRect(QRect(CanvasWidth(), height() - kScrollBarWidth, kScrollBarWidth, kScrollBarWidth), kHeaderFill);
  // Keeps rows and grid lines out of the bottom bar's strip.
  p.setClipRect(0, 0, CanvasWidth(), kHeaderHeight + BodyHeight());
  DrawHeader(p);
  if (model_.Count() > 0) {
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
  // Starting at minus the offset shifts the columns left; DrawRows does the same, which keeps
  // titles above their cells.
  int x = -xOffset_;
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

// Widths grow here and never shrink, so columns do not jump back when wide rows scroll out of
// view. Titles are measured in the bold font they are drawn with.
void ListGrid::FitColumns() {
  const QFontMetrics header(UiFont(9, true));
  const QFontMetrics body(UiFont(9));
  for (std::size_t k = 0; k < widths_.size() && k < static_cast<std::size_t>(titles_.size()); ++k) {
    widths_[k] = std::max(widths_[k], header.horizontalAdvance(titles_[static_cast<qsizetype>(k)]) + kCellPadding);
  }
  const RowStore& rows = model_.Rows();
  const int first = rows.FirstShown();
  Cell scratch;
  for (int i = 0; i < rows.PageSize() && first + i <= rows.Count(); ++i) {
    for (std::size_t k = 0; k < widths_.size(); ++k) {
      const Cell* cell = CellOf(first + i, k, scratch);
      // A row may have fewer cells than there are columns; the rest have nothing to measure.
      if (cell == nullptr) break;
      widths_[k] = std::max(widths_[k], body.horizontalAdvance(QString::fromStdString(cell->text)) + kCellPadding);
    }
  }
}

void ListGrid::DrawRows(QPainter& p) {
  const RowStore& rows = model_.Rows();
  const int w = CanvasWidth();
  p.setFont(UiFont(9));
  const std::size_t columns = std::min(widths_.size(), static_cast<std::size_t>(titles_.size()));
  int y = kHeaderHeight;
  const int first = rows.FirstShown();
  Cell scratch;
  for (int i = 0; i < rows.PageSize() && first + i <= rows.Count(); ++i) {
    const int number = first + i;
    const bool selected = number == rows.Selected();
    // Shading goes by the place on screen, not the row number, so the stripes stand still while
    // rows scroll.
    const QColor fill = selected ? kSelectedFill : (i % 2 == 0 ? QColor(Qt::black) : kEvenFill);
    p.fillRect(QRect(0, y, w, kRowHeight), fill);
    int x = -xOffset_;
    for (std::size_t k = 0; k < columns; ++k) {
      if (const Cell* cell = CellOf(number, k, scratch)) {
        // A colour given by the cell wins even in the selected row; white applies just to cells
        // without one.
        p.setPen(cell->color != kNoColor ? RowColor(cell->color) : (selected ? QColor(Qt::white) : kRowText));
        p.drawText(QRect(x + 5, y, std::max(0, widths_[k] - 7), kRowHeight), Qt::AlignVCenter | Qt::AlignLeft,
                   QString::fromStdString(cell->text));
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
  RowStore& rows = model_.Rows();
  const int y = static_cast<int>(event->position().y());
  if (y < kHeaderHeight) {
    // A press on the header clears the selection and reports nothing to the callback.
    rows.Select(-1);
    update();
    return;
  }
  rows.Select(rows.RowAt(y - kHeaderHeight, kRowHeight));
  // Number and text are taken before the callback runs, since it may lead to changes in the rows.
  const int number = rows.Selected();
  const std::string text = rows.SelectedText();
  update();
  if (callback_) callback_(Id(), kClick, number, text);
}

void ListGrid::mouseDoubleClickEvent(QMouseEvent* event) {
  if (event->button() != Qt::LeftButton) return;
  // Reports the selection made by the press that Qt delivers ahead of the double click.
  if (callback_) callback_(Id(), kDoubleClick, Selected(), SelectedText());
}

void ListGrid::wheelEvent(QWheelEvent* event) {
  // A sideways wheel, or the wheel with Shift, moves the columns.
  const QPoint angle = event->angleDelta();
  const int across = angle.x() != 0 ? angle.x() : (event->modifiers() & Qt::ShiftModifier) ? angle.y() : 0;
  if (across != 0) {
    // A notch is 120 units: 120 * 3 * 20 / 120 moves the columns by 60 pixels.
    if (hShown_) hScrollBar_->setValue(hScrollBar_->value() - across * 3 * hScrollBar_->singleStep() / 120);
    event->accept();
    return;
  }
  const int delta = angle.y();
  if (delta == 0) return;
  RowStore& rows = model_.Rows();
  // One row per event, whatever the size of the turn. The bar is synchronised by hand because the
  // store moved without it.
  if (rows.ScrollTo(rows.Position() + (delta > 0 ? -1 : 1))) {
    SyncScrollBar();
    update();
  }
  event->accept();
}

}  // namespace orvex::client::ui
