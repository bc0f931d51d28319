// What the client knows of its session, shared by the window thread, the request lane and
// the library's callback thread.
#pragma once

#include <atomic>
#include <mutex>
#include <set>
#include <string>
#include <utility>

namespace orvex::client {

class SessionState {
 public:
  // No order is sent while the day's statement is not confirmed; every login starts unconfirmed.
  std::atomic<bool> settlementConfirmed{false};
  // The front accepted the authentication and no disconnection was heard since.
  std::atomic<bool> frontReady{false};
  // Option instruments are listed (the "显示期权合约信息" box).
  std::atomic<bool> showOptions{true};
  // The broker's margin price type (broker trading parameters); 0 until answered.
  std::atomic<char> marginPriceType{0};
  // The last piece of a statement confirms it ("请求接口结算单"); off while the trader reads it
  // first and confirms by hand.
  std::atomic<bool> confirmOnStatement{true};

  // The front and account the library's session was connected to (empty before the first
  // Connect): a later login window sends only the login again while that connection stands.
  struct Connection {
    std::string front;
    std::string investor;
  };
  void SetConnection(Connection c) {
    std::lock_guard lock(mutex_);
    connection_ = std::move(c);
  }
  Connection CurrentConnection() const {
    std::lock_guard lock(mutex_);
    return connection_;
  }

  // Who is logged in, from the login answer: the kept password belongs to this account.
  struct Login {
    std::string brokerId;
    std::string investorId;
    std::string tradingDay;
  };
  void SetLogin(Login login) {
    std::lock_guard lock(mutex_);
    login_ = std::move(login);
  }
  Login CurrentLogin() const {
    std::lock_guard lock(mutex_);
    return login_;
  }

  // The login password: taken at login, sent on every front-ready (also after a reconnection),
  // replaced after a successful change. Never shown or logged.
  void SetPassword(std::string password) { Set(password_, std::move(password)); }
  std::string Password() const { return Get(password_); }
  // The new password of a change request waiting for its answer.
  void SetPendingPassword(std::string password) { Set(pending_, std::move(password)); }
  std::string TakePendingPassword() {
    std::lock_guard lock(mutex_);
    return std::exchange(pending_, std::string());
  }

  // The instrument the quote board, the order entry and the polling follow.
  void SetCurrentInstrument(std::string id) { Set(current_, std::move(id)); }
  std::string CurrentInstrument() const { return Get(current_); }
  // The other instrument whose market a closing action waits for.
  void SetClosingInstrument(std::string id) { Set(closing_, std::move(id)); }
  std::string ClosingInstrument() const { return Get(closing_); }
  // Contracts whose market the choice of a default contract waits for.
  void SetSurvey(std::set<std::string> ids) {
    std::lock_guard lock(mutex_);
    survey_ = std::move(ids);
  }
  bool InSurvey(const std::string& id) const {
    std::lock_guard lock(mutex_);
    return survey_.count(id) != 0;
  }

 private:
  void Set(std::string& field, std::string value) {
    std::lock_guard lock(mutex_);
    field = std::move(value);
  }
  std::string Get(const std::string& field) const {
    std::lock_guard lock(mutex_);
    return field;
  }

  mutable std::mutex mutex_;
  std::string password_;
  std::string pending_;
  std::string current_;
  std::string closing_;
  std::set<std::string> survey_;
  Login login_;
  Connection connection_;
};

}  // namespace orvex::client
