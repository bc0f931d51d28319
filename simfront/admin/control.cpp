// Compiled with GBK narrow literals; texts for the user are converted from and to UTF-8.
#include "simfront/admin/control.h"

#include <openssl/crypto.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <termios.h>
#include <unistd.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <iostream>
#include <map>

#include "simfront/admin/state.h"
#include "simfront/base/gbk.h"
#include "simfront/base/private_files.h"
#include "simfront/base/secrets.h"
#include "simfront/market/calendar.h"

namespace orvex::sim {
namespace {

using wire::SetText;

// Bounds for DecodeControlRequest; EncodeControlRequest does not check them, so a request of 65
// arguments is sent and then judged bad by the decoder.
constexpr std::size_t kMaxArgs = 64;
constexpr std::size_t kMaxArg = 4096;

// "--name value" pairs and bare switches.
struct Flags {
  // A flag given twice keeps its last value.
  std::map<std::string, std::string> values;
  std::vector<std::string> switches;
  // Set when parsing stopped early; the values read until then are incomplete, so callers look
  // here first.
  std::string error;

  bool Has(const std::string& k) const { return values.count(k) != 0; }
  // The default stands in for a missing flag, not for an empty value: --broker "" gives an empty
  // string.
  std::string Get(const std::string& k, const std::string& def = "") const {
    auto it = values.find(k);
    return it == values.end() ? def : it->second;
  }
  bool Switch(const std::string& k) const {
    for (const auto& s : switches)
      if (s == k) return true;
    return false;
  }
};

// Starts at 1 because args[0] is the command. The caller names the switches, since the text alone
// does not tell a switch from a flag that lacks its value.
Flags ParseFlags(const std::vector<std::string>& args, const std::vector<std::string>& switches) {
  Flags f;
  for (std::size_t i = 1; i < args.size(); ++i) {
    const std::string& a = args[i];
    if (a.rfind("--", 0) != 0) {
      f.error = "unexpected argument: " + a;
      return f;
    }
    const std::string k = a.substr(2);
    bool isSwitch = false;
    for (const auto& s : switches) isSwitch |= s == k;
    // A switch takes no value. Other flags take the next argument unless it begins with two
    // dashes; a password may begin so and is taken as it stands. Thus "--name --balance 5" fails
    // on --name, while "--amount -5" parses and is refused later by ParseAmount.
    if (isSwitch) {
      f.switches.push_back(k);
    } else if (i + 1 < args.size() && (k == "password" || args[i + 1].rfind("--", 0) != 0)) {
      f.values[k] = args[++i];
    } else {
      // Never name what follows: it may be the secret the client appended.
      f.error = "missing value after " + a;
      return f;
    }
  }
  return f;
}

// Takes the whole string or nothing: "12abc", "nan" and "0" are refused and leave *out as it was.
// The result is rounded to cents, so 12.346 becomes 12.35.
bool ParseAmount(const std::string& s, double* out) {
  char* end = nullptr;
  double v = std::strtod(s.c_str(), &end);
  if (s.empty() || end == s.c_str() || *end != '\0' || !std::isfinite(v) || v <= 0 || v > 1e12) return false;
  *out = std::round(v * 100) / 100;
  return true;
}

bool ValidId(const std::string& s, std::size_t max) {
  if (s.empty() || s.size() > max) return false;
  // Unsigned, so that bytes from 0x80 up compare as large numbers and are refused with the control
  // characters and the space; what passes is 0x21 to 0x7e.
  for (unsigned char c : s)
    if (c <= 0x20 || c >= 0x7f) return false;
  return true;
}

CommandResult Fail(const std::string& text) { return {false, text}; }
CommandResult Done(const std::string& text) { return {true, text}; }

// Returns 0 for an unknown name. The digit '0' is a character with a nonzero code, so it is not
// mistaken for that.
char StatusCode(const std::string& name) {
  static const std::map<std::string, char> names = {
      {"before-trading", THOST_FTDC_IS_BeforeTrading}, {"no-trading", THOST_FTDC_IS_NoTrading},
      {"continuous", THOST_FTDC_IS_Continous},         {"auction-ordering", THOST_FTDC_IS_AuctionOrdering},
      {"auction-balance", THOST_FTDC_IS_AuctionBalance}, {"auction-match", THOST_FTDC_IS_AuctionMatch},
      {"closed", THOST_FTDC_IS_Closed}};
  auto it = names.find(name);
  if (it != names.end()) return it->second;
  if (name.size() == 1 && name[0] >= '0' && name[0] <= '6') return name[0];
  return 0;
}

// Runs four commands. add-account returns before the account is looked up, as it must not need
// one; the others require it. What gets past reset-password is a deposit or a withdrawal.
CommandResult AccountCommand(const std::string& cmd, const Flags& f, ControlEnv& env) {
  Accounts& accounts = env.store.accounts();
  const std::string broker = f.Get("broker", kDemoBroker);
  const std::string investor = f.Get("investor");
  if (!ValidId(broker, 10) || !ValidId(investor, 12)) return Fail(cmd + ": --investor (and --broker) required, no spaces");
  // Zero in the options means the default number of iterations.
  const unsigned kdf = env.options.kdf_iterations ? env.options.kdf_iterations : kDefaultKdfIterations;
  std::string error;
  if (cmd == "add-account") {
    const std::string password = f.Get("password");
    if (!PasswordAcceptable(password))
      return Fail("the password must have 6 to 40 characters with letters and digits");
    double balance = kDemoBalance;
    if (f.Has("balance") && !ParseAmount(f.Get("balance"), &balance)) return Fail("bad --balance");
    const std::string name = f.Has("name") ? Utf8ToGbk(f.Get("name")) : std::string("模拟客户");
    // Measured after conversion to GBK, in bytes; a name as long as the field would leave no room
    // for the closing zero.
    if (name.size() >= sizeof(TThostFtdcPartyNameType)) return Fail("--name too long");
    NewAccount a{broker, investor, name, password, balance, {}, {}};
    // HashesForCommand asks for two hashes here, login first and funds second, so the caller can
    // compute them beforehand. With another count the hash fields stay empty and CreateAccount
    // gets the password and the iterations.
    if (env.password_hashes.size() == 2) {
      a.password_hash = env.password_hashes[0];
      a.fund_password_hash = env.password_hashes[1];
    }
    // The engine hears of the account after the store has accepted it; a failed creation leaves
    // the engine as it was.
    if (!CreateAccount(env.store, a, env.front.trading_day(), kdf, &error)) return Fail(error);
    env.front.engine().AccountAdded(broker, investor);
    env.log.Info("ctl: account %s/%s added", broker.c_str(), investor.c_str());
    return Done("account " + broker + "/" + investor + " added");
  }
  if (!accounts.FindInvestor(broker, investor)) return Fail("no account " + broker + "/" + investor);
  if (cmd == "reset-password") {
    const std::string password = f.Get("password");
    if (!PasswordAcceptable(password))
      return Fail("the password must have 6 to 40 characters with letters and digits");
    // A hash made beforehand is used when there is exactly one; otherwise it is computed here,
    // which takes as long as the iterations make it. An empty hash counts as a failure below.
    const std::string hash = env.password_hashes.size() == 1 ? env.password_hashes[0] : HashSecret(password, kdf);
    const bool funds = f.Switch("funds");
    // The new hash is stored first, and locks are cleared only if that worked. With --funds the
    // account's one funds lock is emptied; without it the login locks of the account go, whatever
    // their address. DeleteLockouts may find none, so 0 is success and a negative result is the
    // failure.
    if (hash.empty() || !(funds ? accounts.SetFundPasswordHash(broker, investor, hash) &&
                                      accounts.SetLockout("funds", broker + "/" + investor, {})
                                : accounts.SetPasswordHash(broker, investor, hash) &&
                                      accounts.DeleteLockouts("login", broker + "/" + investor + "@", "") >= 0))
      return Fail("store: " + env.store.last_error());
    env.log.Info("ctl: %s password of %s/%s reset", funds ? "funds" : "login", broker.c_str(), investor.c_str());
    return Done(std::string(funds ? "funds" : "login") + " password of " + broker + "/" + investor +
                " reset" + (funds ? "; funds-password lock cleared" : "; failed-login locks cleared"));
  }
  double amount = 0;
  if (!ParseAmount(f.Get("amount"), &amount)) return Fail(cmd + ": --amount wants a positive number");
  CThostFtdcTradingAccountField acct{};
  if (cmd == "withdraw") {
    // The quota is asked of the engine, not the store, right before the check.
    env.front.engine().TradingAccount(broker, investor, &acct);
    // The small tolerance absorbs rounding in the quota: if it came out as 99.99999999999, a
    // withdrawal of 100.00 still passes.
    if (amount > acct.WithdrawQuota + 1e-9) {
      char buf[96];
      std::snprintf(buf, sizeof(buf), "withdrawal above the withdraw quota %.2f", acct.WithdrawQuota);
      return Fail(buf);
    }
  }
  // Deposit and withdrawal are separate arguments, one of them 0, so the amount stays positive in
  // both cases.
  if (!accounts.AddFunds(broker, investor, cmd == "deposit" ? amount : 0, cmd == "withdraw" ? amount : 0))
    return Fail("store: " + env.store.last_error());
  // The order matters: the store has the new sum, the engine is told, and the account is read
  // again so that the reply shows the balance after the change.
  env.front.engine().FundsChanged(broker, investor);
  env.front.engine().TradingAccount(broker, investor, &acct);
  char buf[160];
  std::snprintf(buf, sizeof(buf), "%s %.2f for %s/%s; balance %.2f", cmd == "deposit" ? "deposited" : "withdrew",
                amount, broker.c_str(), investor.c_str(), acct.Balance);
  env.log.Info("ctl: %s", buf);
  return Done(buf);
}

// Connections that have not logged in are listed too, with dashes for what they do not have yet.
CommandResult ListSessions(ControlEnv& env) {
  std::string out = "FRONT  SESSION  BROKER  INVESTOR      LOGIN     PEER\n";
  env.sessions.ForEach([&](const Session& s) {
    char line[256];
    std::snprintf(line, sizeof(line), "%-6d %-8d %-7s %-13s %-9s %s\n", s.front_id, s.session_id,
                  s.logged_in ? s.broker.c_str() : "-", s.logged_in ? s.investor.c_str() : "-",
                  s.logged_in ? s.login_time.c_str() : "-", s.peer.c_str());
    out += line;
  });
  return Done(out);
}

// "what@address" of the per-address locks; the others hold for every address ("*").
std::pair<std::string, std::string> SplitLockKey(const std::string& kind, const std::string& key) {
  // The last '@' splits the key, so one inside the name stays with the name: "a@b@c" gives "a@b"
  // and "c". Kinds other than app and login are not split at all.
  const std::size_t at = key.rfind('@');
  if ((kind != "app" && kind != "login") || at == std::string::npos) return {key, "*"};
  return {key.substr(0, at), key.substr(at + 1)};
}

// "-" when not locked.
std::string LockedUntil(std::int64_t until) {
  char when[32] = "-";
  const std::time_t t = static_cast<std::time_t>(until);
  tm local{};
  // A time already past, or one localtime_r cannot convert, leaves the dash in place.
  if (until > std::time(nullptr) && localtime_r(&t, &local) != nullptr)
    std::strftime(when, sizeof(when), "%Y-%m-%d %H:%M:%S", &local);
  return when;
}

// Makes the heading as well as the rows, which keeps the columns in line; hence failures and time
// come as text.
std::string LockLine(const std::string& kind, const std::string& what, const std::string& address,
                     const std::string& failures, const std::string& until) {
  char line[384];
  std::snprintf(line, sizeof(line), "%-8s %-24s %-24s %-9s %s\n", kind.c_str(), what.c_str(), address.c_str(),
                failures.c_str(), until.c_str());
  return line;
}

// A lock that has run out still counts, since its record is there to be cleared.
bool Counted(const Accounts::Lockout& l) { return l.failures != 0 || l.locked_until != 0; }

CommandResult ListLocks(ControlEnv& env) {
  const Rows<Accounts::LockRow> rows = env.store.accounts().ListLocks();
  if (!rows.ok) return Fail("store: " + env.store.last_error());
  std::string out = LockLine("KIND", "WHAT", "ADDRESS", "FAILURES", "LOCKED UNTIL");
  // One reading of the clock for the whole list. Refusals of addresses come as milliseconds left
  // and are added to it in seconds, rounded up: 1500 gives (1500 + 999) / 1000 = 2, so the time
  // shown is not too early.
  const std::int64_t now = std::time(nullptr);
  for (const Accounts::LockRow& r : rows) {
    if (r.lock.failures == 0 && r.lock.locked_until <= now) continue;  // kept only to count addresses
    if (r.kind == "app" && r.key.find('@') == std::string::npos) continue;  // an older front's, not honoured
    // Split after the two filters above, so each row that gets here yields one line; the kind
    // "login" is shown as "account", the word Unlock uses for it.
    const auto [what, address] = SplitLockKey(r.kind, r.key);
    out += LockLine(r.kind == "login" ? "account" : r.kind, what, address, std::to_string(r.lock.failures),
                    LockedUntil(r.lock.locked_until));
  }
  // An address is refused until its allowance of failures has one again.
  for (const Front::SpentAddress& a : env.front.SpentAddresses())
    out += LockLine("address", "-", a.host, std::to_string(a.failures),
                    LockedUntil(a.refused_ms > 0 ? now + (a.refused_ms + 999) / 1000 : 0));
  return Done(out);
}

// Addresses as the front writes them in its keys: IPv6 ones in brackets.
std::string LockAddress(const std::string& a) {
  // An empty address is returned as it is: without a colon, front() is not reached. "a:b" becomes
  // "[a:b]", and one already in brackets is not wrapped twice.
  return a.find(':') != std::string::npos && a.front() != '[' ? "[" + a + "]" : a;
}

// Picks what to clear from the first flag present: --app, then --investor, then --address alone.
// Each branch leaves a text for the reply in what and a count in cleared, where a negative count
// means that the store failed.
CommandResult Unlock(const Flags& f, ControlEnv& env) {
  Accounts& accounts = env.store.accounts();
  const std::string address = f.Has("address") ? LockAddress(f.Get("address")) : std::string();
  // Matches the end of the keys, "name@address"; left empty when no address was given, so that the
  // locks of every address are taken.
  const std::string suffix = address.empty() ? std::string() : "@" + address;
  int cleared = 0;
  std::string what;
  if (f.Has("app")) {
    const std::string app = f.Get("app");
    what = "application " + app;
    // The '@' closes the name, so that unlocking application "ab" does not reach the keys of
    // "abc".
    cleared = accounts.DeleteLockouts("app", app + "@", suffix);
    // This key has no address in it and holds for all of them, so it is left alone when one
    // address was named.
    if (address.empty() && Counted(accounts.FindLockout("app", app)))
      cleared += accounts.SetLockout("app", app, {}) ? 1 : 0;  // a lock of every address, from an older front
  } else if (f.Has("investor")) {
    const std::string broker = f.Get("broker", kDemoBroker), investor = f.Get("investor");
    const std::optional<InvestorRow> inv = accounts.FindInvestor(broker, investor);
    if (!inv) return Fail("no account " + broker + "/" + investor);
    const std::string account = broker + "/" + investor;
    if (f.Switch("funds")) {
      what = "funds password of " + account;
      // Looked up before it is emptied: SetLockout tells whether the store took the change, not
      // whether there was something to clear.
      cleared = Counted(accounts.FindLockout("funds", account)) ? 1 : 0;
      if (!accounts.SetLockout("funds", account, {})) cleared = -1;
    } else {
      what = "account " + account;
      cleared = accounts.DeleteLockouts("login", account + "@", suffix);
      // The investor's own row holds a count and a lock for every address, apart from the
      // per-address ones deleted above; it too stays when one address was named.
      if (address.empty() && (inv->failed_logins != 0 || inv->locked_until != 0))
        cleared += accounts.SetLoginFailures(broker, investor, 0, 0) ? 1 : 0;
    }
  } else if (!address.empty()) {
    what = "address " + address;
    // Empty kind and name leave the address as the sole condition, so counts of applications and
    // accounts go together.
    cleared = accounts.DeleteLockouts("", "", suffix);
    // The front keeps its own count per address outside these records. It is left alone after a
    // store failure, so the increment cannot turn -1 into 0 and hide the error.
    if (cleared >= 0 && env.front.ForgiveAddress(address)) ++cleared;
  } else {
    return Fail("unlock: --app ID, --investor ID [--broker 9999] [--funds], or --address A alone");
  }
  if (cleared < 0) return Fail("store: " + env.store.last_error());
  // Adds the address for an application or account; when the address was the target itself, the
  // text names it already.
  if (!address.empty() && what.rfind("address", 0) != 0) what += " from " + address;
  env.log.Info("ctl: unlocked %s (%d count(s) or lock(s))", what.c_str(), cleared);
  return Done(what + ": " + std::to_string(cleared) + " count(s) or lock(s) cleared");
}

CommandResult Disconnect(const Flags& f, ControlEnv& env) {
  const std::string broker = f.Get("broker", kDemoBroker);
  const std::string investor = f.Get("investor");
  if (investor.empty()) return Fail("disconnect: --investor required");
  // Collected first and disconnected afterwards, so that ending a session cannot change the
  // collection while ForEach walks through it. No match is a success with 0 sessions.
  std::vector<Session*> victims;
  env.sessions.ForEach([&](Session& s) {
    if (s.logged_in && s.broker == broker && s.investor == investor) victims.push_back(&s);
  });
  for (Session* s : victims) env.disconnect(*s);
  env.log.Info("ctl: disconnected %zu session(s) of %s/%s", victims.size(), broker.c_str(), investor.c_str());
  return Done("disconnected " + std::to_string(victims.size()) + " session(s)");
}

CommandResult Bulletin(const Flags& f, ControlEnv& env) {
  const std::string exchange = f.Get("exchange");
  bool known = false;
  // Checked against the exchanges of the loaded universe; the list in the message below is fixed
  // text.
  for (const auto& ex : env.front.universe().exchanges) known |= exchange == ex.ExchangeID;
  if (!known) return Fail("bulletin: --exchange must be one of SHFE DCE CZCE CFFEX INE GFEX");
  // Converted before it is cut, because the limit is in GBK bytes, less one for the closing zero.
  const std::string content = CutGbk(Utf8ToGbk(f.Get("content")), sizeof(TThostFtdcContentType) - 1);
  if (content.empty()) return Fail("bulletin: --content required");
  const std::time_t now = std::time(nullptr);
  CThostFtdcBulletinField b{};
  SetText(b.ExchangeID, exchange);
  SetText(b.TradingDay, env.front.trading_day());
  // Drawn once all checks have passed, so a refused bulletin uses up no number.
  b.BulletinID = static_cast<int>(env.store.NextCounter("last_bulletin_id", 1));
  b.SequenceNo = b.BulletinID;
  SetText(b.NewsType, "01");
  b.NewsUrgency = f.Switch("urgent") ? THOST_FTDC_NU_Urgent : THOST_FTDC_NU_Normal;
  SetText(b.SendTime, LocalTime(now));
  // Without --abstract the start of the content serves, cut to the size of this field.
  SetText(b.Abstract, CutGbk(f.Has("abstract") ? Utf8ToGbk(f.Get("abstract")) : content, sizeof(b.Abstract) - 1));
  SetText(b.ComeFrom, exchange);
  SetText(b.Content, content);
  // A public message: no broker or investor is named as its receiver.
  env.front.Publish(Topic::kPublic, "", "", wire::kOnRtnBulletin, &b, sizeof(b));
  env.log.Info("ctl: bulletin %d of %s published", b.BulletinID, exchange.c_str());
  return Done("bulletin " + std::to_string(b.BulletinID) + " published");
}

CommandResult Notice(const Flags& f, ControlEnv& env) {
  const std::string broker = f.Get("broker", kDemoBroker);
  const std::string investor = f.Get("investor");
  const std::string content = CutGbk(Utf8ToGbk(f.Get("content")), sizeof(TThostFtdcFieldContentType) - 1);
  if (content.empty()) return Fail("notice: --content required");
  // An empty investor is a valid choice, meaning all investors of the broker, and skips this
  // check. The broker itself is not looked up in that case.
  if (!investor.empty() && !env.store.accounts().FindInvestor(broker, investor))
    return Fail("no account " + broker + "/" + investor);
  CThostFtdcTradingNoticeInfoField n{};
  SetText(n.BrokerID, broker);
  SetText(n.InvestorID, investor);
  SetText(n.SendTime, LocalTime(std::time(nullptr)));
  SetText(n.FieldContent, content);
  n.SequenceNo = static_cast<int>(env.store.NextCounter("last_notice_seq", 1));
  // The same pair goes into the structure and the routing, with the investor left empty for the
  // whole broker.
  env.front.Publish(Topic::kPrivate, broker, investor, wire::kOnRtnTradingNotice, &n, sizeof(n));
  env.log.Info("ctl: trading notice %d for %s/%s", n.SequenceNo, broker.c_str(), investor.empty() ? "*" : investor.c_str());
  return Done("notice " + std::to_string(n.SequenceNo) + " sent");
}

CommandResult InstrumentStatus(const Flags& f, ControlEnv& env) {
  const std::string id = f.Get("instrument");
  const char status = StatusCode(f.Get("status"));
  if (status == 0)
    return Fail(
        "instrument-status: --status one of before-trading no-trading continuous auction-ordering "
        "auction-balance auction-match closed");
  const Universe& u = env.front.universe();
  std::string exchange;
  // An instrument is tried before a product, so an ID that is both counts as the instrument.
  // Either way the ID goes into both instrument fields of the message.
  if (const Instrument* i = u.FindInstrument(id)) exchange = i->field.ExchangeID;
  else if (const CThostFtdcProductField* p = u.FindProduct(id)) exchange = p->ExchangeID;
  else return Fail("instrument-status: no instrument or product " + id);
  // Read once, so that the time sent to clients and the one stored for the day are the same.
  const std::string now = LocalTime(std::time(nullptr));
  CThostFtdcInstrumentStatusField st{};
  SetText(st.ExchangeID, exchange);
  SetText(st.SettlementGroupID, "00000001");
  st.InstrumentStatus = status;
  st.TradingSegmentSN = static_cast<int>(env.store.NextCounter("last_segment_sn", 1));
  SetText(st.EnterTime, now);
  st.EnterReason = THOST_FTDC_IER_Manual;
  SetText(st.ExchangeInstID, id);
  SetText(st.InstrumentID, id);
  // Stored and applied in the engine before it is published: a client that reacts to the message
  // at once meets the new status.
  env.store.day().SetInstrumentStatus(id, status, now);
  env.front.engine().SetStatus(id, status);
  env.front.Publish(Topic::kPublic, "", "", wire::kOnRtnInstrumentStatus, &st, sizeof(st));
  env.log.Info("ctl: status of %s set to %c", id.c_str(), status);
  return Done("status of " + id + " set");
}

// An empty text is accepted and leaves *out alone, so callers preset the value that means "not
// given"; a 0 typed by the user is refused and cannot be confused with it.
bool ParsePrice(const std::string& s, double* out) {
  if (s.empty()) return true;
  char* end = nullptr;
  const double v = std::strtod(s.c_str(), &end);
  if (end == s.c_str() || *end != '\0' || !std::isfinite(v) || v <= 0) return false;
  *out = v;
  return true;
}

CommandResult Quote(const Flags& f, ControlEnv& env) {
  const std::string id = f.Get("instrument");
  const Universe& u = env.front.universe();
  const std::optional<std::size_t> i = u.IndexOf(id);
  if (!i) return Fail("quote: no instrument " + id);
  // Zero tells the engine that a price was not given.
  double last = 0, bid = 0, ask = 0;
  if (!ParsePrice(f.Get("last"), &last) || !ParsePrice(f.Get("bid"), &bid) || !ParsePrice(f.Get("ask"), &ask))
    return Fail("quote: --last, --bid and --ask want positive prices");
  int volume = 0;
  if (f.Has("volume")) {
    const std::string v = f.Get("volume");
    // Digits alone rule out a sign, and seven of them at most (9999999) keep atoi within the range
    // of int.
    if (v.empty() || v.size() > 7 || v.find_first_not_of("0123456789") != std::string::npos)
      return Fail("quote: --volume wants a number of lots");
    volume = std::atoi(v.c_str());
  }
  // The engine decides whether the prices go together and answers with a reason, or with an empty
  // text when the quote was set.
  const std::string why = env.front.engine().SetQuote(*i, last, bid, ask, volume);
  if (!why.empty()) return Fail("quote: " + why);
  // The reply shows what the engine now holds, including values the command did not give.
  const auto& md = env.front.engine().Quote(*i);
  char buf[200];
  std::snprintf(buf, sizeof(buf), "%s last %g bid %g x %d ask %g x %d", id.c_str(), md.LastPrice, md.BidPrice1,
                md.BidVolume1, md.AskPrice1, md.AskVolume1);
  env.log.Info("ctl: quote %s", buf);
  return Done(buf);
}

CommandResult MarketWalk(const Flags& f, ControlEnv& env) {
  const bool pause = f.Switch("pause"), resume = f.Switch("resume");
  // Equal means both or neither. Past this line exactly one is set, so pause alone decides.
  if (pause == resume) return Fail("market: --pause or --resume");
  env.front.engine().market().set_paused(pause);
  env.log.Info("ctl: market walk %s", pause ? "paused" : "resumed");
  return Done(pause ? "market walk paused" : "market walk resumed");
}

CommandResult Settle(ControlEnv& env) {
  // Copied before Settle, which moves the front to the next trading day; the reply names both
  // days.
  const std::string day = env.front.trading_day();
  std::string next;
  // On a refusal the sessions stay connected, as the return comes before they are collected.
  const std::string why = env.front.engine().Settle(&next);
  if (!why.empty()) return Fail("settle: " + why);
  // Sessions log in again to see the new trading day, as after a broker's end-of-day restart.
  std::vector<Session*> all;
  // Connections past their hello are ended even if not logged in. They are collected first for the
  // same reason as in Disconnect.
  env.sessions.ForEach([&](Session& s) {
    if (s.hello_done) all.push_back(&s);
  });
  for (Session* s : all) env.disconnect(*s);
  env.log.Info("ctl: settled %s, trading day now %s", day.c_str(), next.c_str());
  return Done("settled " + day + "; trading day " + next);
}

CommandResult ReleaseParked(const Flags& f, ControlEnv& env) {
  const std::string id = f.Get("instrument");
  // No instrument means the orders of all of them: the empty ID passes this check and goes to the
  // engine as it is.
  if (!id.empty() && env.front.universe().FindInstrument(id) == nullptr)
    return Fail("release-parked: no instrument " + id);
  const int n = env.front.engine().ReleaseParked(id);
  return Done("released " + std::to_string(n) + " parked order(s)");
}

}  // namespace

// Shared by RunCtl, which prints it, and ExecuteCommand, which sends it back with its errors.
const char* ControlUsage() {
  return "usage: orvex_simfront ctl [--data DIR] COMMAND [--flag value ...]\n"
         "  add-account --investor ID [--broker 9999] [--name NAME] [--balance 1000000]\n"
         "  reset-password --investor ID [--broker 9999] [--funds]\n"
         "      (the new password is read from $ORVEX_SIM_NEW_PASSWORD or the first line of standard input)\n"
         "  deposit --investor ID [--broker 9999] --amount N\n"
         "  withdraw --investor ID [--broker 9999] --amount N\n"
         "  list-sessions\n"
         "  locks                           (failures counted and locks: application and account per\n"
         "                                   address, account for every address, funds password, address)\n"
         "  unlock --app ID [--address A] | --investor ID [--broker 9999] [--funds | --address A]\n"
         "       | --address A              (--address alone: every count and lock of that address)\n"
         "  disconnect --investor ID [--broker 9999]\n"
         "  bulletin --exchange SHFE|DCE|CZCE|CFFEX|INE|GFEX --content TEXT [--abstract TEXT] [--urgent]\n"
         "  notice --content TEXT [--broker 9999] [--investor ID]   (no --investor: every investor of the broker)\n"
         "  instrument-status --instrument ID|PRODUCT --status before-trading|no-trading|continuous|\n"
         "                    auction-ordering|auction-balance|auction-match|closed\n"
         "  quote --instrument ID [--last P] [--bid P] [--ask P] [--volume N]\n"
         "      (five levels a tick apart from the bid and the ask, N lots each)\n"
         "  market --pause | --resume       (the random walk of prices)\n"
         "  release-parked [--instrument ID]\n"
         "  settle                          (ends the trading day; every session is disconnected)\n";
}

// The count first, then each argument with its length in bytes, so no content needs escaping:
// "deposit" and "a,b" become "ORVEX-CTL 1 2", a newline and "7:deposit,3:a,b,".
std::string EncodeControlRequest(const std::vector<std::string>& args) {
  std::string s = "ORVEX-CTL 1 " + std::to_string(args.size()) + "\n";
  for (const auto& a : args) s += std::to_string(a.size()) + ":" + a + ",";
  return s;
}

// Parses the buffer from its start on each call, so the caller just appends what arrives and tries
// again while the answer is kNeedMore. The arguments are complete with kComplete alone; other
// results may leave some of them in *args.
Decode DecodeControlRequest(const std::string& buf, std::vector<std::string>* args) {
  args->clear();
  const std::string magic = "ORVEX-CTL 1 ";
  // A short buffer may still become a request if it is a beginning of the prefix: "ORV" or nothing
  // waits for more, "GET" is refused at once.
  if (buf.size() < magic.size()) return buf == magic.substr(0, buf.size()) ? Decode::kNeedMore : Decode::kBad;
  if (buf.compare(0, magic.size(), magic) != 0) return Decode::kBad;
  std::size_t nl = buf.find('\n');
  // Prefix, count and newline take at most 12 + 3 + 1 = 16 bytes, so 32 without a newline cannot
  // be a request.
  if (nl == std::string::npos) return buf.size() > 32 ? Decode::kBad : Decode::kNeedMore;
  const std::string count = buf.substr(magic.size(), nl - magic.size());
  // Digits alone and at most three of them: stoul has nothing to throw on.
  if (count.empty() || count.size() > 3 || count.find_first_not_of("0123456789") != std::string::npos)
    return Decode::kBad;
  const std::size_t n = std::stoul(count);
  if (n == 0 || n > kMaxArgs) return Decode::kBad;
  std::size_t at = nl + 1;
  for (std::size_t i = 0; i < n; ++i) {
    std::size_t colon = buf.find(':', at);
    // A length has at most five digits, so a colon missing from more than 8 bytes will not come.
    // The subtraction cannot wrap, as at is at most the buffer's size here.
    if (colon == std::string::npos) return buf.size() - at > 8 ? Decode::kBad : Decode::kNeedMore;
    const std::string len = buf.substr(at, colon - at);
    if (len.empty() || len.size() > 5 || len.find_first_not_of("0123456789") != std::string::npos)
      return Decode::kBad;
    const std::size_t l = std::stoul(len);
    // Refused on the announced length, without waiting for the bytes to arrive.
    if (l > kMaxArg) return Decode::kBad;
    // The last 1 is for the comma, which the next line reads. In the example of
    // EncodeControlRequest the first colon is at 15, so 15 + 1 + 7 + 1 = 24 bytes are needed and
    // the comma is at 23.
    if (buf.size() < colon + 1 + l + 1) return Decode::kNeedMore;
    if (buf[colon + 1 + l] != ',') return Decode::kBad;
    args->push_back(buf.substr(colon + 1, l));
    at = colon + 1 + l + 1;
  }
  // Bytes after the last argument spoil the request: a connection carries one.
  return at == buf.size() ? Decode::kComplete : Decode::kBad;
}

// Tells the caller how many hashes to prepare for ControlEnv, and of which password: two for a new
// account, one for a reset. In other cases 0 comes back and *password is untouched; ExecuteCommand
// then reports what is wrong with the command.
std::size_t HashesForCommand(const std::vector<std::string>& args, std::string* password) {
  if (args.empty() || (args[0] != "add-account" && args[0] != "reset-password")) return 0;
  // The switches must be the same as in ExecuteCommand, or the two would read one request
  // differently: without "funds" here, --funds would look for a value.
  const Flags f = ParseFlags(args, {"urgent", "funds", "pause", "resume"});
  if (!f.error.empty() || !f.Has("password")) return 0;
  *password = f.Get("password");
  return args[0] == "add-account" ? 2 : 1;
}

// Runs a decoded request and turns its outcome into one result. Errors in the flags are answered
// before a command is chosen, so a handler gets flags that parsed to the end.
CommandResult ExecuteCommand(const std::vector<std::string>& args, ControlEnv& env) {
  if (args.empty()) return Fail(ControlUsage());
  const std::string& cmd = args[0];
  Flags f = ParseFlags(args, {"urgent", "funds", "pause", "resume"});
  if (!f.error.empty()) return Fail(f.error + "\n" + ControlUsage());
  if (cmd == "add-account" || cmd == "reset-password" || cmd == "deposit" || cmd == "withdraw")
    return AccountCommand(cmd, f, env);
  if (cmd == "list-sessions") return ListSessions(env);
  if (cmd == "locks") return ListLocks(env);
  if (cmd == "unlock") return Unlock(f, env);
  if (cmd == "disconnect") return Disconnect(f, env);
  if (cmd == "bulletin") return Bulletin(f, env);
  if (cmd == "notice") return Notice(f, env);
  if (cmd == "instrument-status") return InstrumentStatus(f, env);
  if (cmd == "quote") return Quote(f, env);
  if (cmd == "market") return MarketWalk(f, env);
  if (cmd == "settle") return Settle(env);
  if (cmd == "release-parked") return ReleaseParked(f, env);
  if (cmd == "help") return Done(ControlUsage());
  return Fail("unknown command " + cmd + "\n" + ControlUsage());
}

namespace {

// First line of standard input, without echo when it is a terminal.
std::string ReadPassword() {
  // The environment variable wins when it is set and not empty; standard input is then not read.
  if (const char* env = std::getenv(kNewPasswordEnv); env != nullptr && *env != '\0') return env;
  termios old{};
  // Echo is touched only if the present settings could be read, since they are needed to put it
  // back.
  const bool tty = isatty(STDIN_FILENO) && tcgetattr(STDIN_FILENO, &old) == 0;
  if (tty) {
    // Prompts go to standard error, leaving standard output to the answer.
    std::fprintf(stderr, "new password: ");
    termios quiet = old;
    quiet.c_lflag &= ~static_cast<tcflag_t>(ECHO);
    tcsetattr(STDIN_FILENO, TCSANOW, &quiet);
  }
  std::string line;
  std::getline(std::cin, line);
  if (tty) {
    tcsetattr(STDIN_FILENO, TCSANOW, &old);
    // The user's own newline was not echoed, so the cursor is moved on here.
    std::fprintf(stderr, "\n");
  }
  // Input with Windows line ends keeps a carriage return after getline, which would become part of
  // the password.
  if (!line.empty() && line.back() == '\r') line.pop_back();
  return line;
}

// The user whose front ctl may talk to on `dir`: its own, or, for root, the user who owns the
// front's folder when nothing above that folder is anybody's but root's (a service's own user
// under /var/lib/private): then only that user could have made the folder and the socket in it.
// Root can do anything to that user's front already; it must not trust a folder another user
// could have put in its way.
uid_t FrontUser(const std::string& dir) {
  const uid_t me = ::geteuid();
  struct stat st {};
  // For an ordinary user, or when the folder cannot be examined, the answer is the caller itself.
  if (me != 0 || ::stat(dir.c_str(), &st) != 0 || st.st_uid == me) return me;
  // Falling back to root is a refusal in effect: the folder belongs to another user, and the
  // ownership check in UntrustedSocket then reports it.
  return NotRootsAloneAbove(dir).empty() ? st.st_uid : me;
}

// Empty when the socket at `path` is one the front of `owner` made: a socket of that user's
// alone, in a folder of that user's that nobody else can enter. Else what is wrong: the password
// must not go to a socket another user planted.
std::string UntrustedSocket(uid_t owner, const std::string& folder, const std::string& path) {
  struct stat st {};
  // lstat does not follow links, so a symbolic link in the folder's place is seen as itself and
  // fails the next check.
  if (::lstat(folder.c_str(), &st) != 0) return {};  // nothing there: "no front is running" says it
  if (!S_ISDIR(st.st_mode)) return folder + " is not a folder";
  if (std::string problem = NotAloneOf(owner, folder, st); !problem.empty()) return problem;
  // Looks at the bits of group and others: 0755 & 077 is 055 and is refused, 0700 gives 0.
  if ((st.st_mode & 077) != 0) {
    char mode[8];
    std::snprintf(mode, sizeof(mode), "%04o", static_cast<unsigned>(st.st_mode & 07777));
    return folder + " is open to other users (mode " + mode + "), where the front makes it 0700";
  }
  // A missing socket passes, like a missing folder; connect then fails and RunCtl says that no
  // front is running.
  if (::lstat(path.c_str(), &st) != 0) return {};
  if (!S_ISSOCK(st.st_mode)) return path + " is not a socket";
  return NotAloneOf(owner, path, st);
}

// Empty when the process serving the connection runs as `owner`.
std::string UntrustedPeer(uid_t owner, int fd) {
  // The kernel fills this in for the other end of the connection, so it does not rest on anything
  // the process says. It completes the checks by path, which end before connect.
  ucred who{};
  socklen_t len = sizeof(who);
  if (::getsockopt(fd, SOL_SOCKET, SO_PEERCRED, &who, &len) != 0) return std::string("cannot tell who serves it: ") + std::strerror(errno);
  if (who.uid != owner)
    return "it is served by a process of uid " + std::to_string(who.uid) + " (pid " + std::to_string(who.pid) +
           "), not of uid " + std::to_string(owner);
  return {};
}

}  // namespace

// Sends one command to a running front and prints its answer. The password is read first, then
// folder and socket are checked, then the process behind the connection, and the request is sent
// last. Returns 0 when the front said OK, 2 for bad usage or a path that does not fit, and 1 for
// other failures.
int RunCtl(int argc, char** argv) {
  std::string dir = "simfront-data";
  std::vector<std::string> args;
  for (int i = 1; i < argc; ++i) {
    std::string a = argv[i];
    // Recognised before the command only; later it is passed on like the command's other flags.
    if (a == "--data" && i + 1 < argc && args.empty()) {
      dir = argv[++i];
    } else if (a == "--password") {
      std::fprintf(stderr, "ctl: passwords are not taken on the command line; use $%s or standard input\n",
                   kNewPasswordEnv);
      return 2;
    } else {
      args.push_back(a);
    }
  }
  // Help is answered here, so it needs no front. With no command the same text is an error and
  // goes to standard error.
  if (args.empty() || args[0] == "help" || args[0] == "--help") {
    std::fputs(ControlUsage(), args.empty() ? stderr : stdout);
    return args.empty() ? 2 : 0;
  }
  std::string password;
  if (args[0] == "add-account" || args[0] == "reset-password") {
    password = ReadPassword();
    // Right after the command: no flag of the user's can take it for its value.
    args.insert(args.begin() + 1, {"--password", password});
  }
  const std::string path = ControlSocketPath(dir);
  // The password goes nowhere else: wiped when ctl gives up.
  const auto refuse = [&](const std::string& problem) {
    // The arguments hold a copy of the password, so they are wiped along with it.
    for (auto& a : args) OPENSSL_cleanse(a.data(), a.size());
    OPENSSL_cleanse(password.data(), password.size());
    std::fprintf(stderr, "ctl: not talking to %s: %s; nothing was sent\n", path.c_str(), problem.c_str());
    return 1;
  };
  const uid_t owner = FrontUser(dir);
  if (const std::string problem = UntrustedSocket(owner, ControlFolder(dir), path); !problem.empty()) return refuse(problem);
  sockaddr_un addr{};
  addr.sun_family = AF_UNIX;
  // The path needs its closing zero inside sun_path, so one of exactly that size is too long
  // already; the copy below takes size() + 1 bytes.
  if (path.size() >= sizeof(addr.sun_path)) {
    std::fprintf(stderr, "ctl: socket path too long: %s\n", path.c_str());
    return 2;
  }
  std::memcpy(addr.sun_path, path.c_str(), path.size() + 1);
  int fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
  if (fd < 0 || ::connect(fd, reinterpret_cast<sockaddr*>(&addr), sizeof(addr)) != 0) {
    std::fprintf(stderr, "ctl: no front is running on %s (%s)\n", dir.c_str(), std::strerror(errno));
    if (fd >= 0) ::close(fd);
    return 1;
  }
  // This can be asked once connected, and must come before the first byte is sent.
  if (const std::string problem = UntrustedPeer(owner, fd); !problem.empty()) {
    ::close(fd);
    return refuse(problem);
  }
  std::string request = EncodeControlRequest(args);
  // The encoded request holds its own copy by now; that one is wiped after sending.
  for (auto& a : args) OPENSSL_cleanse(a.data(), a.size());
  std::size_t done = 0;
  while (done < request.size()) {
    // send may take a part, hence the loop. MSG_NOSIGNAL turns a closed connection into an error
    // instead of a signal that would end ctl; the answer is read even then, as the front may have
    // written one before closing.
    ssize_t n = ::send(fd, request.data() + done, request.size() - done, MSG_NOSIGNAL);
    if (n <= 0) break;
    done += static_cast<std::size_t>(n);
  }
  OPENSSL_cleanse(request.data(), request.size());
  std::string answer;
  char buf[4096];
  // The answer has no length: it ends when the front closes the connection.
  for (;;) {
    ssize_t n = ::recv(fd, buf, sizeof(buf), 0);
    if (n <= 0) break;
    answer.append(buf, static_cast<std::size_t>(n));
  }
  ::close(fd);
  // The first line is the verdict and the rest is for the user. Anything other than "OK" there
  // counts as failure, and an answer without a newline leaves no text to show.
  const bool ok = answer.rfind("OK\n", 0) == 0;
  std::size_t nl = answer.find('\n');
  std::string text = nl == std::string::npos ? std::string() : answer.substr(nl + 1);
  // Whatever the front says, the secret read here is never shown.
  if (!password.empty())
    for (std::size_t at; (at = text.find(password)) != std::string::npos;) text.replace(at, password.size(), "***");
  // Kept until now because the masking above has to search for it.
  OPENSSL_cleanse(password.data(), password.size());
  std::fputs(text.c_str(), ok ? stdout : stderr);
  if (!text.empty() && text.back() != '\n') std::fputc('\n', ok ? stdout : stderr);
  if (answer.empty()) std::fprintf(stderr, "ctl: the front closed the connection without an answer\n");
  return ok ? 0 : 1;
}

}  // namespace orvex::sim
