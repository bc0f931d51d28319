// The real client (main window, library, request lane) on a front of the caller's choice,
// with scripted prompts, driven as a user drives it.
#pragma once

#include <QDir>
#include <memory>
#include <string>

#include "demo/core/gbk.h"
#include "demo/core/library_wrapper.h"
#include "demo/ui/main_window.h"
#include "demo/ui/testing/ui_testing.h"

namespace orvex::client::ui::testing {

class ClientDriver {
 public:
  // `libraryPath`: the built liborvex_ctp.so; `workDir`: settings, flow and data folders.
  ClientDriver(const std::string& libraryPath, const QString& workDir, const QStringList& fronts) {
    MainWindowOptions options;
    options.workDir = workDir;
    options.settingsPath = QDir(workDir).filePath("OrvexSystem.ini");
    options.helpPage = QDir(workDir).filePath("register.html");
    options.fronts = fronts;
    options.library = std::make_unique<LibraryWrapper>(libraryPath);
    auto prompts = std::make_unique<ScriptedPrompts>();
    prompts_ = prompts.get();
    options.prompts = std::move(prompts);
    auto secrets = std::make_unique<MemorySecretStore>();
    secrets_ = secrets.get();
    options.secrets = std::move(secrets);
    options.endProgram = [this] { ended_ = true; };
    window_ = std::make_unique<MainWindow>(std::move(options));
    window_->show();
    window_->OpenLogin();
  }

  MainWindow& Window() { return *window_; }
  ScriptedPrompts& Prompts() { return *prompts_; }
  MemorySecretStore& Secrets() { return *secrets_; }
  bool Ended() const { return ended_; }

  // Types the password and presses "用户登录"; true once logged in and the first queries run.
  bool LogIn(const QString& password, int ms = 20000) {
    LoginWindow* login = window_->Login();
    if (login == nullptr) return false;
    Type(login, "编辑框_交易密码", password);
    if (!Click(login, "按钮_用户登录")) return false;
    return WaitFor([this] { return window_->Login() == nullptr && window_->FirstActivationDone(); }, ms);
  }

  bool Confirmed() { return window_->Core().State().settlementConfirmed.load(); }

  // Confirms the day's statement from the settlement page.
  bool ConfirmSettlement(int ms = 10000) {
    if (!Click(window_.get(), "按钮_结算单确认")) return false;
    return WaitFor([this] { return Confirmed(); }, ms);
  }

  bool WaitMarket(int ms = 15000) {
    return WaitFor([this] { return Market().LastPrice != 0; }, ms);
  }

  ListGrid& List(int id) { return *window_->List(id); }
  // The current contract as the desk holds it.
  const CThostFtdcDepthMarketDataField& Market() { return window_->Core().Desk().Board().market; }
  const CThostFtdcInstrumentField& Instrument() { return window_->Core().Desk().Board().instrument; }
  std::string Current() { return window_->Core().State().CurrentInstrument(); }

 private:
  ScriptedPrompts* prompts_ = nullptr;
  MemorySecretStore* secrets_ = nullptr;
  bool ended_ = false;
  std::unique_ptr<MainWindow> window_;
};

}  // namespace orvex::client::ui::testing
