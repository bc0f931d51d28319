// The owner-drawn list of every table of the client: a dark grid with a header band, the rows
// of one list model (each cell its text and colour), a scroll bar at the right, one at the
// bottom while the columns are wider than the grid, and clicks reported to one callback with the
// list's ID. A column is at least its table width and grows to what it shows. Used on the window
// thread only; only the rows in view are drawn.
#pragma once

#include <QScrollBar>
#include <QWidget>
#include <functional>
#include <string>
#include <vector>

#include "demo/core/list_models.h"

namespace orvex::client::ui {

class ListGrid : public QWidget {
  Q_OBJECT
 public:
  static constexpr int kClick = 513;
  static constexpr int kDoubleClick = 515;
  static constexpr int kHeaderHeight = 24;
  static constexpr int kRowHeight = 20;
  static constexpr int kScrollBarWidth = 17;

  // (list ID, event, row number or -1, the row's cell texts joined by "|")
  using Callback = std::function<void(int, int, int, const std::string&)>;

  // Draws `model`; the grid touches it only while both live.
  explicit ListGrid(ListModelBase& model, QWidget* parent = nullptr);

  int Id() const { return model_.Id(); }
  void SetCallback(Callback callback) { callback_ = std::move(callback); }
  ListModelBase& Model() { return model_; }

  int Count() const { return model_.Count(); }
  std::string SelectedText() const { return model_.Rows().SelectedText(); }
  int Selected() const { return model_.Rows().Selected(); }
  void SelectRow(int number);
  const RowStore& Store() const { return model_.Rows(); }
  QString EmptyText() const { return emptyText_; }
  QStringList Titles() const { return titles_; }
  // Current widths (after growing to the content drawn so far).
  const std::vector<int>& Widths() const { return widths_; }
  // How far the columns are scrolled to the left, in pixels (0 while they fit).
  int ScrolledAcross() const { return xOffset_; }
  QScrollBar* AcrossBar() const { return hScrollBar_; }

 protected:
  void paintEvent(QPaintEvent* event) override;
  void resizeEvent(QResizeEvent* event) override;
  void mousePressEvent(QMouseEvent* event) override;
  void mouseDoubleClickEvent(QMouseEvent* event) override;
  void wheelEvent(QWheelEvent* event) override;

 private:
  void TakeColumns();
  void RowsChanged();
  void SyncScrollBar();
  void OnScrollBar(int value);
  // Places both bars, shows the bottom one while the columns are wider than the grid, and sets
  // the page of rows that fits above it.
  void LayoutBars();
  int TotalWidth() const;
  int BodyHeight() const { return height() - kHeaderHeight - (hShown_ ? kScrollBarWidth : 0); }
  int CanvasWidth() const { return width() - kScrollBarWidth; }
  // Widens the columns to the titles and the rows in view.
  void FitColumns();
  void DrawHeader(QPainter& p);
  void DrawRows(QPainter& p);
  // Cell `k` of row `number` as drawn (the row number first where the list shows it, made in
  // `scratch`); null past the row's cells.
  const Cell* CellOf(int number, std::size_t k, Cell& scratch) const;

  ListModelBase& model_;
  Callback callback_;
  QString emptyText_;
  bool indexColumn_;
  QStringList titles_;
  std::vector<int> widths_;
  QScrollBar* scrollBar_;
  QScrollBar* hScrollBar_;
  bool hShown_ = false;
  int xOffset_ = 0;
  int laidOutWidth_ = 0;  // TotalWidth() at the last LayoutBars
  bool syncing_ = false;
  bool syncPending_ = false;
};

}  // namespace orvex::client::ui
