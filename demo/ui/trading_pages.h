// The pages of the trading tabs under the quote board, one widget each: positions, position
// details, working, conditional and parked orders (with what each lets the user do), the
// settlement statement and the trading configuration. What an order button sends is decided by
// the trading model; a page reads its boxes and its list's records and shows the outcome.
#pragma once

#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QWidget>
#include <optional>
#include <string>

#include "demo/core/trading_model.h"
#include "demo/ui/context.h"
#include "demo/ui/order_entry.h"

namespace orvex::client::ui {

// What the pages share: the session (with the instrument desk, which sends) and the order area.
class TradingPage : public QWidget {
  Q_OBJECT
 public:
  TradingPage(ClientContext& ctx, OrderEntry& entry);
  // The page came into view.
  virtual void Shown() {}
  // A click (513) or double click (515) on this page's list.
  virtual void OnListEvent(int /*event*/, int /*row*/) {}

 protected:
  ClientLists& Lists() { return ctx_.core.Lists(); }
  InstrumentDesk& Desk() { return ctx_.Desk(); }
  Session TheSession() const { return {ctx_.Desk().TradingDay(), ctx_.Desk().Confirmed()}; }
  // Cancels orders of a list, then empties it and lists the orders again.
  void CancelThenList(const std::vector<CancelTicket>& tickets, int list);
  // Cancels the selected order of a list (after `question`, when given).
  void CancelSelected(ListModel<OrderRecord>& list, const QString& question = {});

  ClientContext& ctx_;
  OrderEntry& entry_;
};

class PositionsPage : public TradingPage {
  Q_OBJECT
 public:
  using TradingPage::TradingPage;
  void Build();
  void Shown() override;
  void OnListEvent(int event, int row) override;
  // A double click on a row: its lots at the opposite price, once the user confirms.
  void QuickClose(const PositionRecord& row);
};

class DetailsPage : public TradingPage {
  Q_OBJECT
 public:
  using TradingPage::TradingPage;
  void Build();
  void Shown() override;
  void OnListEvent(int event, int row) override;
  // Lot rows arrived: "清仓" may act again.
  void DetailsArrived();
  // The buttons' actions on the clicked lot (public for the scripted session).
  void CloseTagged();
  void ReverseTagged();
  void CloseAll();
  void StopOrderOnTagged();

 private:
  void QuickClose(const DetailRecord& lot);
  void Tag(const DetailRecord* lot);
  void QueryDetails();
  StopSlip Slip() const;

  QLineEdit* stopPrice_ = nullptr;
  QLineEdit* stopVolume_ = nullptr;
  QComboBox* stopKind_ = nullptr;
  QPushButton* stopButton_ = nullptr;
  QPushButton* closeButton_ = nullptr;
  QPushButton* reverseButton_ = nullptr;
  QPushButton* closeAllButton_ = nullptr;
  std::optional<DetailRecord> tagged_;
};

class PendingPage : public TradingPage {
  Q_OBJECT
 public:
  using TradingPage::TradingPage;
  void Build();
  void Shown() override;
  void OnListEvent(int event, int row) override;

 private:
  void CancelAll();
};

class ConditionalPage : public TradingPage {
  Q_OBJECT
 public:
  using TradingPage::TradingPage;
  void Build();
  void Shown() override;
  // The desk has a new current contract: the form's contract follows.
  void ContractChanged(const std::string& code);

 private:
  void Send();
  void PricingChanged();

  QLineEdit* code_ = nullptr;
  QComboBox* condition_ = nullptr;
  QLineEdit* triggerPrice_ = nullptr;
  QComboBox* pricing_ = nullptr;
  QLineEdit* price_ = nullptr;
  QLineEdit* volume_ = nullptr;
  QComboBox* offset_ = nullptr;
  QComboBox* side_ = nullptr;
};

class ParkedPage : public TradingPage {
  Q_OBJECT
 public:
  using TradingPage::TradingPage;
  void Build();
  void Shown() override;
  void OnListEvent(int event, int row) override;

 private:
  void Send();
  // Deletes the parked order of the selected row once the user confirms.
  void RemoveSelected();

  QLineEdit* code_ = nullptr;
  QLineEdit* price_ = nullptr;
  QLineEdit* volume_ = nullptr;
  QComboBox* offset_ = nullptr;
  QComboBox* side_ = nullptr;
  QPushButton* removeButton_ = nullptr;
};

class SettlementPage : public TradingPage {
  Q_OBJECT
 public:
  using TradingPage::TradingPage;
  void Build();
  void ShowSettlement(const QString& text);
  QString Text() const { return text_->toPlainText(); }
  // A new settings file names no day: the login's trading day, whose statement the library
  // stores once it is asked for.
  void FillUnsetDay(const std::string& tradingDay);

 private:
  QLineEdit* day_ = nullptr;
  QPlainTextEdit* text_ = nullptr;
};

class ConfigPage : public TradingPage {
  Q_OBJECT
 public:
  using TradingPage::TradingPage;
  void Build();
  void Shown() override;
  void AskConfig(ConfigQuery query) { Desk().AskConfig(query); }
  void ChangeAccountPassword();
  void ChangeLoginPassword();
  void Logout();

 private:
  QComboBox* stopSlip_ = nullptr;
};

// The trading tabs' 消息 page: the day's messages, newest first.
class MessagesPage : public TradingPage {
  Q_OBJECT
 public:
  using TradingPage::TradingPage;
  void Build();
  void Shown() override;
};

}  // namespace orvex::client::ui
