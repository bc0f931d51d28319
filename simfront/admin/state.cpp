// Compiled with GBK narrow literals (account and broker names).
#include "simfront/admin/state.h"

#include <ctime>

#include "simfront/base/secrets.h"
#include "simfront/engine/statement.h"
#include "simfront/market/calendar.h"

namespace orvex::sim {

constexpr const char* kDemoName = "模拟客户";

bool CreateAccount(Store& store, const NewAccount& a, const std::string& trading_day, unsigned kdf,
                   std::string* error) {
  if (store.accounts().FindInvestor(a.broker, a.investor)) {
    *error = "account " + a.broker + "/" + a.investor + " exists";
    return false;
  }
  const std::time_t now = std::time(nullptr);
  InvestorRow row;
  row.broker = a.broker;
  row.investor = a.investor;
  row.name = a.name;
  row.password_hash = a.password_hash.empty() ? HashSecret(a.password, kdf) : a.password_hash;
  row.fund_password_hash = a.fund_password_hash.empty() ? HashSecret(a.password, kdf) : a.fund_password_hash;
  row.pre_balance = a.balance;
  row.open_date = LocalDate(now);
  if (row.password_hash.empty() || row.fund_password_hash.empty()) {
    *error = "cannot hash the password";
    return false;
  }
  StatementInput in = StatementHeading(a.investor, a.name, PreviousTradingDay(trading_day));
  in.balance_bf = a.balance;
  StatementRow st{in.trading_day, 1, BuildStatement(in)};
  if (!store.accounts().AddInvestor(row) || !store.accounts().PutStatement(a.broker, a.investor, st)) {
    *error = "store: " + store.last_error();
    return false;
  }
  return true;
}

bool PrepareState(Store& store, const Options& options, Log& log, FrontState* state, std::string* error) {
  std::optional<std::string> day = store.GetMeta("trading_day");
  if (day) {
    state->trading_day = *day;
    state->universe_day = store.GetMeta("universe_day").value_or(*day);
    state->seed = std::stoull(store.GetMeta("seed").value_or("0"));
    return true;
  }
  // A new data folder: everything in one transaction, so a crash leaves it new.
  state->trading_day = TradingDayAt(std::time(nullptr));
  state->universe_day = state->trading_day;
  state->seed = options.seed;
  const unsigned kdf = options.kdf_iterations ? options.kdf_iterations : kDefaultKdfIterations;
  if (!store.Begin()) {
    *error = store.last_error();
    return false;
  }
  NewAccount demo{kDemoBroker, kDemoInvestor, kDemoName, options.demo_password, kDemoBalance, {}, {}};
  const std::string authHash = HashSecret(kDefaultAuthCode, kdf);
  if (!CreateAccount(store, demo, state->trading_day, kdf, error) || authHash.empty() ||
      !store.accounts().SetAppAuth(kDefaultAppId, authHash) || !store.SetMeta("universe_day", state->universe_day) ||
      !store.SetMeta("seed", std::to_string(state->seed)) || !store.SetMeta("trading_day", state->trading_day) ||
      !store.Commit()) {
    if (error->empty()) *error = store.last_error();
    return false;
  }
  log.Info("new data folder: trading day %s, demo account %s/%s, client application %s registered",
           state->trading_day.c_str(), kDemoBroker, kDemoInvestor, kDefaultAppId);
  return true;
}

}  // namespace orvex::sim
