// The front's access control: authentication, login and logout, password changes, and the
// limits on attempts at a secret. Compiled with GBK narrow literals: texts sent to clients are GBK.
#include <openssl/crypto.h>

#include <atomic>
#include <cmath>
#include <cstring>
#include <ctime>

#include "sdk/protocol/errors.h"
#include "simfront/base/secrets.h"
#include "simfront/front/front.h"
#include "simfront/front/parts.h"
#include "simfront/market/calendar.h"

namespace orvex::sim {
namespace {

using wire::GetText;
using wire::SetText;

constexpr const char* kSysVersion = "orvex_simfront 1.0";
// Authentications, logins and old passwords: a peer address may fail this many, then one a
// second more; a connection is closed at its fifth failure. Checks are never refused for
// their number: beyond the workers they queue, and the addresses take turns (see HashPool).
constexpr double kPeerFailures = 20;
constexpr std::int64_t kPeerFailureRefillMs = 1000;
constexpr int kConnectionFailures = 5;
// Lock kinds and their keys: "funds" broker/investor; "app" app@address; "login"
// broker/investor@address. The account's own count and lock (every address) are its row's.
constexpr const char* kFundsLock = "funds";
constexpr const char* kAppLock = "app";
constexpr const char* kLoginLock = "login";
// Per-address rows kept for one account or application: the addresses that failed last. Older
// rows go unless locked, so that guessers from ever new addresses cannot grow the store without
// end; the account-wide count (the investor's row) still counts every failure.
constexpr int kKeptAddresses = 64;

std::string AccountKey(const std::string& broker, const std::string& user) { return broker + "/" + user; }
// A lock of one address only: what a guesser elsewhere does cannot lock the owner out. On a shared
// address the key is the connection's, and counts without locking: the connection is closed at
// its fifth failure, and a later one on the same port is someone else.
std::string PairKey(const std::string& what, const Session& s) { return what + "@" + s.origin; }
bool Locked(const Accounts::Lockout& l) { return l.locked_until > std::time(nullptr); }

}  // namespace

// ---- secrets ----------------------------------------------------------------------------------

void Front::VerifyOffLoop(Session& s, const Reply& r, std::string secret, std::string stored, std::string fresh,
                          Verified then) {
  struct Job {
    std::string secret, stored, fresh, fresh_hash;
    bool match = false;
  };
  auto job = std::make_shared<Job>();
  job->secret = std::move(secret);
  job->stored = std::move(stored);
  job->fresh = std::move(fresh);
  const int fd = s.fd;
  const std::uint64_t serial = s.serial;
  const std::uint16_t type = r.type();
  const int request_id = r.request_id();
  const std::uint32_t ref = r.ref();
  const unsigned kdf = kdf_iterations_;
  const std::string host = s.origin;
  std::shared_ptr<const std::atomic<bool>> alive = s.alive;
  s.waiting = true;
  auto work = [job, kdf, alive] {
    // A connection gone before its turn costs no hash: a flood of short connections costs nothing.
    if (alive->load()) job->match = VerifySecret(job->secret, job->stored);
    if (job->match && !job->fresh.empty()) job->fresh_hash = HashSecret(job->fresh, kdf);
    OPENSSL_cleanse(job->secret.data(), job->secret.size());
    OPENSSL_cleanse(job->fresh.data(), job->fresh.size());
  };
  auto done = [this, job, fd, serial, type, request_id, ref, then, host] {
    AttemptDone(host, !job->match);
    Session* found = sessions_ != nullptr ? sessions_->Find(fd, serial) : nullptr;
    if (found == nullptr) return;  // the connection went away meanwhile
    found->waiting = false;
    Reply answer(*found, type, request_id, ref);
    then(*found, answer, job->match, job->fresh_hash);
  };
  if (pool_ != nullptr) return pool_->Submit(host, std::move(work), std::move(done));
  work();
  AttemptDone(host, !job->match);
  s.waiting = false;
  Reply answer(s, type, request_id, ref);
  then(s, answer, job->match, job->fresh_hash);
}

bool Front::TakeAttempt(const Session& s) {
  const std::int64_t now = NowMs();
  // Addresses with nothing in flight and a whole allowance are forgotten: the map stays small.
  if (peers_.size() > 4096) {
    for (auto it = peers_.begin(); it != peers_.end();)
      it = it->second.in_flight == 0 && Refilled(it->second, now) >= kPeerFailures ? peers_.erase(it) : std::next(it);
  }
  auto [it, fresh] = peers_.try_emplace(s.origin, PeerAllowance{kPeerFailures, now, 0});
  PeerAllowance& a = it->second;
  if (Refilled(a, now) < 1) {
    log_.Warn("attempt from %s refused: too many failed attempts from that address", s.peer.c_str());
    return false;
  }
  ++a.in_flight;
  return true;
}

double Front::Refilled(PeerAllowance& a, std::int64_t now) {
  a.failures_left = std::min(kPeerFailures, a.failures_left + static_cast<double>(now - a.at_ms) / kPeerFailureRefillMs);
  a.at_ms = now;
  return a.failures_left;
}

void Front::AttemptDone(const std::string& host, bool failed) {
  auto it = peers_.find(host);
  if (it == peers_.end()) return;
  if (it->second.in_flight > 0) --it->second.in_flight;
  if (failed) it->second.failures_left = std::max(0.0, Refilled(it->second, NowMs()) - 1);
}

void Front::Failed(Session& s, const char* what) {
  if (++s.failures >= kConnectionFailures && !s.closing) {
    log_.Warn("connection from %s closed after %d failed attempts (last: %s)", s.peer.c_str(), s.failures, what);
    s.closing = true;
  }
}

Accounts::Lockout Front::NextFailure(int failures) const {
  if (failures + 1 >= static_cast<int>(options_.max_login_failures))
    return {0, static_cast<std::int64_t>(std::time(nullptr)) + options_.lockout_sec};
  return {failures + 1, 0};
}

std::vector<Front::SpentAddress> Front::SpentAddresses() {
  std::vector<SpentAddress> out;
  const std::int64_t now = NowMs();
  for (auto& [host, a] : peers_) {
    const double left = Refilled(a, now);
    if (left >= kPeerFailures) continue;
    const auto refused = left < 1 ? static_cast<std::int64_t>(std::ceil((1 - left) * kPeerFailureRefillMs)) : 0;
    out.push_back({host, static_cast<int>(std::ceil(kPeerFailures - left)), refused});
  }
  return out;
}

bool Front::ForgiveAddress(const std::string& host) {
  auto it = peers_.find(host);
  if (it == peers_.end()) return false;
  it->second.failures_left = kPeerFailures;
  return true;
}

bool Front::LoginLocked(const Session& s, const std::string& broker, const std::string& user,
                        const std::optional<InvestorRow>& inv) {
  if (!inv) return false;
  if (inv->locked_until > std::time(nullptr)) return true;
  return !s.shared && Locked(accounts_.FindLockout(kLoginLock, PairKey(AccountKey(broker, user), s)));
}

// A wrong login password from the session's address: the (account, address) pair is locked
// at --max-login-failures; the account for every address only at a much higher count coming
// from several addresses. True when the attempt locked anything.
bool Front::CountLoginFailure(Session& s, const InvestorRow& inv) {
  const std::string account = AccountKey(inv.broker, inv.investor);
  const int before = accounts_.FindLockout(kLoginLock, PairKey(account, s)).failures;
  const Accounts::Lockout pair = s.shared ? Accounts::Lockout{before + 1, 0} : NextFailure(before);
  accounts_.SetLockout(kLoginLock, PairKey(account, s), pair);
  if (before == 0) accounts_.TrimLockouts(kLoginLock, account + "@", kKeptAddresses, std::time(nullptr));
  const int failures = inv.failed_logins + 1;
  const int addresses = accounts_.CountLockouts(kLoginLock, account + "@");
  const bool all = failures >= static_cast<int>(options_.account_lock_failures) &&
                   addresses >= static_cast<int>(options_.account_lock_addresses);
  const std::int64_t until = all ? static_cast<std::int64_t>(std::time(nullptr)) + options_.lockout_sec : 0;
  accounts_.SetLoginFailures(inv.broker, inv.investor, all ? 0 : failures, all ? until : inv.locked_until);
  log_.Warn("wrong login password for %s from %s (%d from that address, %d from %d address(es))%s", account.c_str(),
            s.peer.c_str(), before + 1, failures, addresses,
            all ? ", account locked for every address" : pair.locked_until ? ", locked for that address" : "");
  Failed(s, "login password");
  return all || pair.locked_until != 0;
}

void Front::LoginSucceeded(const Session& s, const InvestorRow& inv) {
  const std::string pair = PairKey(AccountKey(inv.broker, inv.investor), s);
  if (accounts_.FindLockout(kLoginLock, pair).failures != 0) accounts_.SetLockout(kLoginLock, pair, {});
  if (inv.failed_logins != 0 || inv.locked_until != 0) accounts_.SetLoginFailures(inv.broker, inv.investor, 0, 0);
}


// ---- sessions ---------------------------------------------------------------------------------

void Front::ReqAuthenticate(Session& s, CThostFtdcReqAuthenticateField& q, Reply& r) {
  const std::string app = GetText(q.AppID);
  if (!s.shared && Locked(accounts_.FindLockout(kAppLock, PairKey(app, s)))) {
    log_.Warn("authentication refused: app '%s' is locked (from %s)", app.c_str(), s.peer.c_str());
    return r.Error(wire::kErrTooManyLoginFailures);
  }
  if (!TakeAttempt(s)) {
    Failed(s, "refused at once");
    return r.Error(wire::kErrTooManyLoginFailures);
  }
  // An unknown application costs the same hash as a wrong code: the answer's time tells nothing.
  const std::optional<std::string> hash = accounts_.FindAppAuthHash(app);
  CThostFtdcRspAuthenticateField a{};
  std::memcpy(a.BrokerID, q.BrokerID, sizeof(a.BrokerID));
  std::memcpy(a.UserID, q.UserID, sizeof(a.UserID));
  std::memcpy(a.UserProductInfo, q.UserProductInfo, sizeof(a.UserProductInfo));
  std::memcpy(a.AppID, q.AppID, sizeof(a.AppID));
  a.AppType = THOST_FTDC_APP_TYPE_Investor;
  VerifyOffLoop(s, r, GetText(q.AuthCode), hash.value_or(dummy_hash_), "",
                [this, app, known = hash.has_value(), a](Session& s, Reply& r, bool match, const std::string&) {
                  const std::string key = PairKey(app, s);
                  Accounts::Lockout lock = accounts_.FindLockout(kAppLock, key);
                  if (!match || !known) {
                    // A shared address's connection counts its own failures (Failed) and locks nothing.
                    if (known && !s.shared) {
                      const bool first = lock.failures == 0;
                      lock = NextFailure(lock.failures);
                      accounts_.SetLockout(kAppLock, key, lock);
                      if (first) accounts_.TrimLockouts(kAppLock, app + "@", kKeptAddresses, std::time(nullptr));
                    }
                    Failed(s, "authentication");
                    log_.Warn("authentication refused: app '%s' from %s%s", app.c_str(), s.peer.c_str(),
                              lock.locked_until ? ", app locked for that address" : "");
                    return r.Error(lock.locked_until ? wire::kErrTooManyLoginFailures : wire::kErrAuthFailed);
                  }
                  if (lock.failures != 0) accounts_.SetLockout(kAppLock, key, {});
                  s.authenticated = true;
                  s.app_id = app;
                  r.Ok(a);
                });
}

void Front::ReqUserLogin(Session& s, CThostFtdcReqUserLoginField& q, Reply& r) {
  if (!s.authenticated) return r.Error(wire::kErrNotAuthenticated);
  if (s.logged_in) return r.Error(wire::kErrDuplicateLogin);
  const std::string broker = GetText(q.BrokerID), user = GetText(q.UserID);
  std::optional<InvestorRow> inv = accounts_.FindInvestor(broker, user);
  if (LoginLocked(s, broker, user, inv)) {
    log_.Warn("login refused: %s/%s is locked (from %s)", broker.c_str(), user.c_str(), s.peer.c_str());
    return r.Error(wire::kErrTooManyLoginFailures);
  }
  if (!TakeAttempt(s)) {
    Failed(s, "refused at once");
    return r.Error(wire::kErrTooManyLoginFailures);
  }
  // An unknown user costs the same hash as a wrong password: the answer's time tells nothing.
  const std::string stored = inv ? inv->password_hash : dummy_hash_;
  VerifyOffLoop(s, r, GetText(q.Password), stored, "",
                [this, broker, user, stored](Session& s, Reply& r, bool match, const std::string&) {
                  FinishLogin(s, r, broker, user, stored, match);
                });
}

void Front::FinishLogin(Session& s, Reply& r, const std::string& broker, const std::string& user,
                        const std::string& verified_hash, bool match) {
  const std::int64_t now = std::time(nullptr);
  std::optional<InvestorRow> inv = accounts_.FindInvestor(broker, user);
  // The password may have been reset while it was checked: only the hash checked counts.
  if (!inv || !match || inv->password_hash != verified_hash) {
    if (inv) return r.Error(CountLoginFailure(s, *inv) ? wire::kErrTooManyLoginFailures : wire::kErrInvalidLogin);
    log_.Warn("login refused: unknown user %s/%s from %s", broker.c_str(), user.c_str(), s.peer.c_str());
    Failed(s, "login");
    return r.Error(wire::kErrInvalidLogin);
  }
  LoginSucceeded(s, *inv);
  s.logged_in = true;
  s.broker = broker;
  s.investor = user;
  s.confirmed_day.clear();
  s.session_id = static_cast<int>(store_.NextCounter("last_session_id", 10001) % 2000000000);
  s.login_time = LocalTime(now);
  CThostFtdcRspUserLoginField a{};
  SetText(a.TradingDay, trading_day());
  SetText(a.LoginTime, s.login_time);
  SetText(a.BrokerID, broker);
  SetText(a.UserID, user);
  SetText(a.SystemName, kSystemName);
  a.FrontID = s.front_id;
  a.SessionID = s.session_id;
  SetText(a.MaxOrderRef, engine_.MaxOrderRef(broker, user));
  const std::string t = LocalTime(now);
  SetText(a.SHFETime, t);
  SetText(a.DCETime, t);
  SetText(a.CZCETime, t);
  SetText(a.FFEXTime, t);
  SetText(a.INETime, t);
  SetText(a.GFEXTime, t);
  SetText(a.SysVersion, kSysVersion);
  log_.Info("login %s/%s from %s: front %d session %d", broker.c_str(), user.c_str(), s.peer.c_str(), s.front_id,
            s.session_id);
  r.Ok(a);
  Replay(s);
}

void Front::ReqUserLogout(Session& s, CThostFtdcUserLogoutField& q, Reply& r) {
  if (!Own(s, q.BrokerID, q.UserID, r)) return;
  log_.Info("logout %s/%s session %d", s.broker.c_str(), s.investor.c_str(), s.session_id);
  CThostFtdcUserLogoutField a{};
  SetText(a.BrokerID, s.broker);
  SetText(a.UserID, s.investor);
  s.logged_in = false;
  s.anonymous_since_ms = NowMs();
  s.replay[0].pending = s.replay[1].pending = false;
  s.broker.clear();
  s.investor.clear();
  r.Ok(a);
}

void Front::ReqUserPasswordUpdate(Session& s, CThostFtdcUserPasswordUpdateField& q, Reply& r) {
  ChangePassword(s, r, q, q.UserID, Secret::kLogin);
}

void Front::ReqTradingAccountPasswordUpdate(Session& s, CThostFtdcTradingAccountPasswordUpdateField& q, Reply& r) {
  ChangePassword(s, r, q, q.AccountID, Secret::kFunds);
}

// Either password of the session's own investor. The old one is checked on a hash worker; wrong
// old funds passwords are counted like failed logins and lock the funds password; wrong old
// login passwords count as failed logins, with their locks.
template <class Q>
void Front::ChangePassword(Session& s, Reply& r, Q& q, const char* owner, Secret secret) {
  if (!Own(s, q.BrokerID, nullptr, r)) return;
  if (owner != s.investor) return r.Error(wire::kErrChangeOtherPassword);
  const std::optional<InvestorRow> inv = InvestorOf(s, r);
  if (!inv) return;
  const bool funds = secret == Secret::kFunds;
  const std::string key = s.broker + "/" + s.investor;
  std::string oldPw = GetText(q.OldPassword), newPw = GetText(q.NewPassword);
  Wipe(q.OldPassword);
  Wipe(q.NewPassword);
  if (funds ? Locked(accounts_.FindLockout(kFundsLock, key)) : LoginLocked(s, s.broker, s.investor, inv)) {
    log_.Warn("%s change refused for %s: locked", funds ? "funds password" : "password", key.c_str());
    return r.Error(wire::kErrTooManyLoginFailures, &q, sizeof(q));
  }
  if (!TakeAttempt(s)) {
    Failed(s, "refused at once");
    return r.Error(wire::kErrTooManyLoginFailures, &q, sizeof(q));
  }
  const int rule = !PasswordAcceptable(newPw) ? wire::kErrWeakPassword
                   : newPw == oldPw           ? wire::kErrSamePassword
                                              : wire::kErrNone;
  VerifyOffLoop(s, r, oldPw, funds ? inv->fund_password_hash : inv->password_hash,
                rule == wire::kErrNone ? newPw : std::string(),
                [this, q, rule, key, funds](Session& s, Reply& r, bool match, const std::string& fresh) {
                  const bool locked = funds ? CountFundsAttempt(s, key, match).locked_until != 0
                                            : CountOldLoginPassword(s, match);
                  int error = match ? rule : locked ? wire::kErrTooManyLoginFailures : wire::kErrOldPasswordMismatch;
                  if (error == wire::kErrNone && !StorePasswordHash(s, funds, fresh)) error = wire::kErrBadField;
                  const char* what = funds ? "funds password" : "password";
                  if (error != wire::kErrNone) {
                    log_.Warn("%s change refused for %s: error %d%s", what, key.c_str(), error,
                              locked ? ", locked" : "");
                    return r.Error(error, &q, sizeof(q));
                  }
                  log_.Info("%s changed for %s", what, key.c_str());
                  r.Ok(q);
                });
  OPENSSL_cleanse(oldPw.data(), oldPw.size());
  OPENSSL_cleanse(newPw.data(), newPw.size());
}

bool Front::StorePasswordHash(const Session& s, bool funds, const std::string& hash) {
  if (hash.empty()) return false;
  return funds ? accounts_.SetFundPasswordHash(s.broker, s.investor, hash)
               : accounts_.SetPasswordHash(s.broker, s.investor, hash);
}

// A checked old login password: a wrong one is a failed login. True when it locked anything.
bool Front::CountOldLoginPassword(Session& s, bool match) {
  const std::optional<InvestorRow> inv = accounts_.FindInvestor(s.broker, s.investor);
  if (!inv) return false;
  if (match) {
    LoginSucceeded(s, *inv);
    return false;
  }
  return CountLoginFailure(s, *inv);
}

// A checked old funds password: a wrong one counts towards the lock, a right one clears the count.
Accounts::Lockout Front::CountFundsAttempt(Session& s, const std::string& key, bool match) {
  Accounts::Lockout lock = accounts_.FindLockout(kFundsLock, key);
  if (match) {
    if (lock.failures != 0) accounts_.SetLockout(kFundsLock, key, {});
    return lock;
  }
  lock = NextFailure(lock.failures);
  accounts_.SetLockout(kFundsLock, key, lock);
  Failed(s, "funds password");
  return lock;
}

}  // namespace orvex::sim
