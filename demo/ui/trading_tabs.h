// The trading tabs under the quote board: positions, position details, working, conditional
// and parked orders (with what each lets the user do), the settlement statement and the
// trading configuration.
#pragma once

#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTabWidget>
#include <string>

#include "demo/ui/context.h"
#include "demo/ui/order_entry.h"
#include "demo/ui/trading_actions.h"

namespace orvex::client::ui {

class TradingTabs : public QTabWidget {
  Q_OBJECT
 public:
  enum Page { kPositions, kDetails, kPending, kConditional, kParked, kSettlement, kConfig };

  TradingTabs(ClientContext& ctx, TradingActions& actions, OrderEntry& entry, QWidget* parent = nullptr);

  // The callback of every list.
  void OnListEvent(int list, int event, int row, const std::string& text);
  // Detail rows arrived: "清仓" may act again.
  void DetailRowsArrived();
  void ShowSettlement(const QString& text);

  // Details page actions (the tagged row), public for the scripted session.
  void CloseTagged();
  void ReverseTagged();
  void CloseAll();
  void StopOrderOnTagged();

 private:
  QWidget* PositionsPage();
  QWidget* DetailsPage();
  QWidget* PendingPage();
  QWidget* ConditionalPage();
  QWidget* ParkedPage();
  QWidget* SettlementPage();
  QWidget* ConfigPage();
  void OnPageShown(int page);
  void QuickClose(int list, const std::string& row);
  void CancelSelected(int list);
  void CancelAll();
  // Deletes the parked order of a row of list 105, once the user confirms.
  void RemoveParked(const std::string& row);
  void SendConditional();
  void SendParked();
  void SetDetailButtons(bool enabled, const std::string& tag);
  void ConfigQuery(const char* titles, const char* widths, const char* name,
                   std::function<std::int32_t(LibraryWrapper&)> query);
  void ChangeAccountPassword();
  void ChangeLoginPassword();
  // A lane step that empties a list in the order of the notifications around it.
  LaneStep ClearStep(int list);
  LaneStep Step(const char* name, std::function<std::int32_t(LibraryWrapper&)> call, int pauseAfterMs = 0);
  void QueryDetails();

  ClientContext& ctx_;
  TradingActions& actions_;
  OrderEntry& entry_;
  QLineEdit* stopPrice_ = nullptr;
  QLineEdit* stopVolume_ = nullptr;
  QComboBox* stopKind_ = nullptr;
  QPushButton* stopButton_ = nullptr;
  QPushButton* closeButton_ = nullptr;
  QPushButton* reverseButton_ = nullptr;
  QPushButton* closeAllButton_ = nullptr;
  std::string detailTag_;
  QLineEdit* conditionalCode_ = nullptr;
  QComboBox* condition_ = nullptr;
  QLineEdit* triggerPrice_ = nullptr;
  QComboBox* conditionalOffset_ = nullptr;
  QComboBox* conditionalDirection_ = nullptr;
  QLineEdit* parkedCode_ = nullptr;
  QLineEdit* parkedPrice_ = nullptr;
  QLineEdit* parkedVolume_ = nullptr;
  QComboBox* parkedOffset_ = nullptr;
  QComboBox* parkedDirection_ = nullptr;
  QPushButton* removeParkedButton_ = nullptr;
  QLineEdit* settlementDay_ = nullptr;
  QPlainTextEdit* settlementText_ = nullptr;
};

}  // namespace orvex::client::ui
