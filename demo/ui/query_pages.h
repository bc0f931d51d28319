// The trade query page (today's orders and trades from the front) and the cache page
// (products, instruments, order and trade records from the library's files or the front).
#pragma once

#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>
#include <QTabWidget>
#include <QWidget>
#include <string>
#include <utility>
#include <vector>

#include "demo/ui/context.h"

namespace orvex::client::ui {

class TradeQueryPage : public QWidget {
  Q_OBJECT
 public:
  explicit TradeQueryPage(ClientContext& ctx, QWidget* parent = nullptr);
  // Boxes a new settings file holds nothing for show the current instrument, a code that works.
  void FillUnsetBoxes(const std::string& instrument);

 private:
  struct Box {
    QLineEdit* edit;
    const SettingKey* key;
  };
  ClientContext& ctx_;
  std::vector<Box> boxes_;
};

class CachePage : public QTabWidget {
  Q_OBJECT
 public:
  explicit CachePage(ClientContext& ctx, QWidget* parent = nullptr);
  void FillUnsetBoxes(const std::string& instrument);

 private:
  QWidget* ProductsTab();
  QWidget* InstrumentsTab();
  QWidget* RecordsTab(bool orders);
  int ProductClass() const;

  ClientContext& ctx_;
  QComboBox* productClass_ = nullptr;
  QLineEdit* productCode_ = nullptr;
  QLineEdit* productMarket_ = nullptr;
  QLineEdit* instrumentCode_ = nullptr;
  QLineEdit* instrumentProduct_ = nullptr;
  QLineEdit* instrumentMarket_ = nullptr;
  QCheckBox* showOptions_ = nullptr;
  std::vector<std::pair<QLineEdit*, const SettingKey*>> recordBoxes_;
};

}  // namespace orvex::client::ui
