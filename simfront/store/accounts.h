// Accounts and what guards them: investors, lockouts, client applications, statements and their
// confirmations, as rows of the store's database.
#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include "simfront/store/connection.h"

namespace orvex::sim {

struct InvestorRow {
  std::string broker;
  std::string investor;
  std::string name;  // GBK
  std::string password_hash;
  std::string fund_password_hash;  // trading-account (funds) password
  int failed_logins = 0;
  std::int64_t locked_until = 0;  // unix seconds
  double pre_balance = 0;         // balance carried from the last settlement
  double deposit = 0;             // today's deposits
  double withdraw = 0;            // today's withdrawals
  std::string open_date;
};

struct StatementRow {
  std::string trading_day;
  int settlement_id = 0;
  std::string content;  // GBK
};

struct ConfirmRow {
  std::string trading_day;
  std::string confirm_date;
  std::string confirm_time;
  int settlement_id = 0;
};

class Accounts {
 public:
  explicit Accounts(Connection& db) : db_(db) {}

  std::optional<InvestorRow> FindInvestor(const std::string& broker, const std::string& investor);
  Rows<InvestorRow> ListInvestors(const std::string& broker);
  bool AddInvestor(const InvestorRow& row);
  bool SetPasswordHash(const std::string& broker, const std::string& investor, const std::string& hash);
  bool SetFundPasswordHash(const std::string& broker, const std::string& investor, const std::string& hash);
  bool SetLoginFailures(const std::string& broker, const std::string& investor, int failures,
                        std::int64_t locked_until);
  // Adds to today's deposit or withdrawal.
  bool AddFunds(const std::string& broker, const std::string& investor, double deposit, double withdraw);

  // Failed attempts at a secret other than the login password (kept with the investor): the
  // funds password ("funds", key broker/investor) and an application's code ("app", key app ID).
  struct Lockout {
    int failures = 0;
    std::int64_t locked_until = 0;  // unix seconds
  };
  Lockout FindLockout(const std::string& kind, const std::string& key);
  bool SetLockout(const std::string& kind, const std::string& key, const Lockout& l);
  // Rows of `kind` whose key starts with `prefix`.
  int CountLockouts(const std::string& kind, const std::string& prefix);
  // Of the rows of `kind` whose key starts with `prefix`, deletes those with the fewest failures,
  // the least recently written first, until `keep` are left, never one locked at `now` (unix
  // seconds): helpers failing once each from many addresses cannot wipe a guesser's count just
  // short of its lock. False on a failure.
  bool TrimLockouts(const std::string& kind, const std::string& prefix, int keep, std::int64_t now);
  // Deletes the rows of `kind` (empty: any) whose key starts with `prefix` and ends with
  // `suffix`; how many, or -1 on a failure.
  int DeleteLockouts(const std::string& kind, const std::string& prefix, const std::string& suffix);
  // Every count and lock: the lockouts, then the investors' failed logins (kind "account").
  struct LockRow {
    std::string kind;
    std::string key;
    Lockout lock;
  };
  Rows<LockRow> ListLocks();

  std::optional<std::string> FindAppAuthHash(const std::string& app_id);
  bool SetAppAuth(const std::string& app_id, const std::string& auth_code_hash);

  bool PutStatement(const std::string& broker, const std::string& investor, const StatementRow& row);
  // Empty day: the latest statement.
  std::optional<StatementRow> FindStatement(const std::string& broker, const std::string& investor,
                                            const std::string& day);
  bool PutConfirmation(const std::string& broker, const std::string& investor, const ConfirmRow& row);
  std::optional<ConfirmRow> FindConfirmation(const std::string& broker, const std::string& investor,
                                             const std::string& day);

 private:
  Connection& db_;
};

}  // namespace orvex::sim
