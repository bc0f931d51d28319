// The client's main window: title bar, navigation column, the four pages, the status bar and
// the twelve lists. It creates the session machinery (library, request lane, dispatcher,
// polling), opens the login window, and is the window side of every notification.
#pragma once

#include <QLabel>
#include <QPointer>
#include <QPushButton>
#include <QStackedWidget>
#include <QWidget>
#include <functional>
#include <memory>

#include "demo/core/client_core.h"
#include "demo/core/secret_store.h"
#include "demo/core/settings.h"
#include "demo/ui/context.h"
#include "demo/ui/login_window.h"
#include "demo/ui/order_entry.h"
#include "demo/ui/prompts.h"
#include "demo/ui/query_pages.h"
#include "demo/ui/trading_pages.h"
#include "demo/ui/trading_tabs.h"

namespace orvex::client::ui {

// The left column with the four page entries, drawn.
class NavColumn : public QWidget {
  Q_OBJECT
 public:
  static constexpr int kEntryHeight = 50;
  explicit NavColumn(QWidget* parent = nullptr);
  void Select(int page);
  int Selected() const { return selected_; }
  void SetVersion(const QString& text);
  std::function<void(int)> onSelect;

 protected:
  void paintEvent(QPaintEvent* event) override;
  void mousePressEvent(QMouseEvent* event) override;

 private:
  int selected_ = 0;
  QLabel* version_;
};

struct MainWindowOptions {
  QString workDir;       // flow and data folders, settings unless given
  QString settingsPath;  // "OrvexSystem.ini"
  QString helpPage;
  QStringList fronts = DefaultFronts();
  std::unique_ptr<LibraryWrapper> library;
  std::unique_ptr<SecretStore> secrets;
  std::unique_ptr<Prompts> prompts;
  std::function<void()> endProgram;
};

class MainWindow : public QWidget, public ClientView {
  Q_OBJECT
 public:
  static constexpr int kMinWidth = 888;
  static constexpr int kMinHeight = 550;

  explicit MainWindow(MainWindowOptions options);
  ~MainWindow() override;

  // Opens the login window, modal over this one.
  void OpenLogin();
  LoginWindow* Login() const { return login_; }
  ListGrid* List(int id) const { return ctx_->List(id); }
  ClientCore& Core() { return *core_; }
  Settings& SettingsFile() { return settings_; }
  QuoteBoard* Quote() const { return ctx_->quote; }
  AccountPanel* Account() const { return ctx_->account; }
  OrderEntry* Entry() const { return entry_; }
  TradingTabs* Tabs() const { return tabs_; }
  NavColumn* Nav() const { return nav_; }
  QStackedWidget* Pages() const { return pages_; }
  CachePage* Cache() const { return cache_; }
  TradeQueryPage* TradeQueries() const { return tradeQueries_; }
  QString StatusText() const { return status_->text(); }
  bool FirstActivationDone() const { return core_->Desk().Activated(); }
  // The connection indicator and the refusal banner as shown.
  QString LinkText() const { return link_->text(); }
  QString BannerText() const { return banner_->isVisible() ? banner_->text() : QString(); }

  // ClientView (window thread, in notification order)
  void ShowStatus(const std::string& text) override;
  void ShowMessage(const std::string& text, const std::string& title) override;
  void LoginRefused(const std::string& text) override;
  void LoggedIn(const CThostFtdcRspUserLoginField& login) override;
  void Disconnected() override;
  void LoggedOut() override;
  void DetailsArrived() override;
  void ShowSettlement(const std::string& text, int settlementId) override;
  void TakeInvestor(const InvestorInfo& investor) override;
  void TakeAccount(const CThostFtdcTradingAccountField& account) override;
  void LoginPasswordChanged(const std::string& newPassword) override;
  void ReferenceFilesUpdated() override;

 protected:
  void changeEvent(QEvent* event) override;
  void closeEvent(QCloseEvent* event) override;
  void mousePressEvent(QMouseEvent* event) override;
  void mouseMoveEvent(QMouseEvent* event) override;
  void resizeEvent(QResizeEvent* event) override;

 private:
  // The library's session in the work folder's data folders; Initialize's result.
  std::int32_t StartLibrary();
  void InitializeLibrary();
  void BuildLists();
  void BuildFrame();
  QWidget* TradingPage();
  QWidget* AboutPage();
  void SelectPage(int page);
  void WireDesk();
  // A login whose statement is not confirmed: the statement is asked for and shown to be read
  // and confirmed in one window.
  void ReviewStatement();
  // Polling starts, and boxes a new settings file left unset take the instrument.
  void CurrentInstrumentResolved();
  // The indicator: connected (with the time of the last market data), reconnecting, logged out.
  void ShowLink();
  void ShowBanner();
  void DrainEvents();

  MainWindowOptions options_;
  Settings settings_;
  std::unique_ptr<ClientCore> core_;
  std::unique_ptr<ClientContext> ctx_;
  QObject* drainer_ = nullptr;
  QLabel* title_ = nullptr;
  QLabel* apiVersion_ = nullptr;
  QLabel* minimize_ = nullptr;
  QLabel* close_ = nullptr;
  QLabel* status_ = nullptr;
  QLabel* link_ = nullptr;
  QPushButton* banner_ = nullptr;
  NavColumn* nav_ = nullptr;
  QStackedWidget* pages_ = nullptr;
  OrderEntry* entry_ = nullptr;
  TradingTabs* tabs_ = nullptr;
  TradeQueryPage* tradeQueries_ = nullptr;
  CachePage* cache_ = nullptr;
  QPointer<LoginWindow> login_;
  bool reviewPending_ = false;  // the statement asked for is to be shown for confirmation
  bool ending_ = false;
  QPoint dragFrom_;
};

}  // namespace orvex::client::ui
