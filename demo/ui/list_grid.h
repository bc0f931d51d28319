// The owner-drawn list of every table of the client: a dark grid with a header band, rows
// from pipe-separated texts (cell colours "@", row keys "@_"), a scroll bar at the right, and
// clicks reported to one callback with the list's ID. Used on the window thread only; only the
// rows in view are drawn.
#pragma once

#include <QScrollBar>
#include <QWidget>
#include <functional>
#include <string>
#include <vector>

#include "demo/core/lists.h"
#include "demo/core/row_store.h"

namespace orvex::client::ui {

class ListGrid : public QWidget {
  Q_OBJECT
 public:
  static constexpr int kClick = 513;
  static constexpr int kDoubleClick = 515;
  static constexpr int kHeaderHeight = 24;
  static constexpr int kRowHeight = 20;
  static constexpr int kScrollBarWidth = 17;

  // (list ID, event, row number or -1, row text)
  using Callback = std::function<void(int, int, int, const std::string&)>;

  ListGrid(const ListSpec& spec, QWidget* parent = nullptr);

  int Id() const { return id_; }
  void SetCallback(Callback callback) { callback_ = std::move(callback); }

  void Clear();
  void SetColumns(const std::string& titles, const std::string& widths);
  void SetRows(std::vector<std::string> rows);
  void PutRow(const std::string& row);
  void RemoveRow(const std::string& key);
  std::string SelectedText() const { return rows_.SelectedText(); }
  const std::vector<std::string>& AllRows() const { return rows_.Rows(); }
  int Count() const { return rows_.Count(); }
  void SelectRow(int number);
  const RowStore& Store() const { return rows_; }
  QString EmptyText() const { return emptyText_; }
  QStringList Titles() const { return titles_; }

 protected:
  void paintEvent(QPaintEvent* event) override;
  void resizeEvent(QResizeEvent* event) override;
  void mousePressEvent(QMouseEvent* event) override;
  void mouseDoubleClickEvent(QMouseEvent* event) override;
  void wheelEvent(QWheelEvent* event) override;

 private:
  void SyncScrollBar();
  void OnScrollBar(int value);
  int BodyHeight() const { return height() - kHeaderHeight; }
  int CanvasWidth() const { return width() - kScrollBarWidth; }
  void DrawHeader(QPainter& p);
  void DrawRows(QPainter& p);

  int id_;
  Callback callback_;
  QString emptyText_;
  bool indexColumn_;
  QStringList titles_;
  std::vector<int> widths_;
  RowStore rows_;
  QScrollBar* scrollBar_;
  bool syncing_ = false;
};

}  // namespace orvex::client::ui
