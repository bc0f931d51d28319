// The login window: front, account and password, the latency test of the fronts, the saved
// account and password, and the start of the connect-and-login sequence (the dispatcher sends
// the login once the front is ready; a successful login closes this window).
#pragma once

#include <QCheckBox>
#include <QComboBox>
#include <QDialog>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <functional>
#include <thread>

#include "demo/core/client_core.h"
#include "demo/core/secret_store.h"
#include "demo/core/settings.h"
#include "demo/ui/prompts.h"

namespace orvex::client::ui {

// The simulated front's four trading listeners.
QStringList DefaultFronts();

struct LoginDeps {
  ClientCore& core;
  Settings& settings;
  SecretStore& secrets;
  Prompts& prompts;
  QStringList fronts;
  QString helpPage;                            // the registration help shipped with the client
  std::function<void()> endProgram;            // closing the window or "取消登录"
};

class LoginWindow : public QDialog {
  Q_OBJECT
 public:
  LoginWindow(LoginDeps deps, QWidget* parent = nullptr);
  ~LoginWindow() override;

  // The login was refused (or the authentication): the box, and the button back.
  void LoginRefused(const QString& text);
  QString StatusText() const { return status_->text(); }
  bool LatencyTestRunning() const { return latency_.joinable() && testing_; }

 protected:
  void closeEvent(QCloseEvent* event) override;
  void reject() override;

 private:
  void Build();
  void Restore();
  void OnLogin();
  void OnSaveInvestor(bool checked);
  void OnSavePassword(bool checked);
  void OnLatencyTest();
  void FinishLatencyTest(std::vector<long long> millis);
  void SetStatus(const QString& text) { status_->setText(text); }
  std::string SecretKey(const QString& investor) const;
  bool SavePassword(const QString& investor, const QString& password);

  LoginDeps deps_;
  QComboBox* fronts_ = nullptr;
  QPushButton* latencyButton_ = nullptr;
  QLineEdit* investor_ = nullptr;
  QLineEdit* password_ = nullptr;
  QCheckBox* saveInvestor_ = nullptr;
  QCheckBox* savePassword_ = nullptr;
  QPushButton* loginButton_ = nullptr;
  QLabel* status_ = nullptr;
  bool ending_ = false;
  bool testing_ = false;
  std::thread latency_;
};

}  // namespace orvex::client::ui
