// Accounts and what guards them: investors, lockouts, client applications, statements and their confirmations.
#include "simfront/store/accounts.h"

#include <sqlite3.h>

#include <algorithm>
#include <cstring>
#include <utility>

#include "simfront/store/sql.h"

namespace orvex::sim {

using store_sql::Stmt;

namespace {

// Reads and writes the account tables through cached prepared statements: each method binds its
// values in placeholder order, then either steps through rows or runs the change. Single-row
// lookups give an empty optional when there is no row, and lists carry an ok flag beside their
// rows. Writes return whether they ran, and some also require that exactly one row changed.
// Failure counts and locks live in two places, on the investor's own row and in the lockouts
// table, and ListLocks joins the two views.
InvestorRow ReadInvestor(Stmt& s) {
  InvestorRow r;
  r.broker = s.ColText(0);
  r.investor = s.ColText(1);
  r.name = s.ColText(2);
  r.password_hash = s.ColText(3);
  r.fund_password_hash = s.ColText(4);
  r.failed_logins = static_cast<int>(s.ColInt(5));
  r.locked_until = s.ColInt(6);
  r.pre_balance = s.ColReal(7);
  r.deposit = s.ColReal(8);
  r.withdraw = s.ColReal(9);
  r.open_date = s.ColText(10);
  return r;
}

// The order is a contract: ReadInvestor reads these columns by index 0 to 10 and AddInvestor binds
// eleven values in the same sequence. A new column has to be added in all three places.
constexpr const char* kInvestorColumns =
    "broker, investor, name, password_hash, fund_password_hash, failed_logins, locked_until, "
    "pre_balance, deposit, withdraw, open_date";

}  // namespace

std::optional<InvestorRow> Accounts::FindInvestor(const std::string& broker, const std::string& investor) {
  // Statements are cached by the address of their text: built once, kept for the process.
  static const std::string sql =
      std::string("SELECT ") + kInvestorColumns + " FROM investors WHERE broker = ? AND investor = ?";
  Stmt s(db_.Prepared(sql.c_str()));
  s.Text(broker).Text(investor);
  if (!s.Row()) return std::nullopt;
  return ReadInvestor(s);
}

Rows<InvestorRow> Accounts::ListInvestors(const std::string& broker) {
  static const std::string sql = std::string("SELECT ") + kInvestorColumns +
                    " FROM investors WHERE ? = '' OR broker = ? ORDER BY broker, investor";
  Stmt s(db_.Prepared(sql.c_str()));
  s.Text(broker).Text(broker);
  Rows<InvestorRow> v;
  while (s.Row()) v.push_back(ReadInvestor(s));
  v.ok = s.Complete();
  return v;
}

bool Accounts::AddInvestor(const InvestorRow& r) {
  static const std::string sql =
      std::string("INSERT INTO investors (") + kInvestorColumns + ") VALUES (?,?,?,?,?,?,?,?,?,?,?)";
  Stmt s(db_.Prepared(sql.c_str()));
  return s.Text(r.broker)
      .Text(r.investor)
      .Blob(r.name)
      .Text(r.password_hash)
      .Text(r.fund_password_hash)
      .Int(r.failed_logins)
      .Int(r.locked_until)
      .Real(r.pre_balance)
      .Real(r.deposit)
      .Real(r.withdraw)
      .Text(r.open_date)
      .Run();
}

bool Accounts::SetPasswordHash(const std::string& broker, const std::string& investor, const std::string& hash) {
  Stmt s(db_.Prepared("UPDATE investors SET password_hash = ?, failed_logins = 0, locked_until = 0 "
         "WHERE broker = ? AND investor = ?"));
  return s.Text(hash).Text(broker).Text(investor).Run() && db_.Changes() == 1;
}

bool Accounts::SetFundPasswordHash(const std::string& broker, const std::string& investor, const std::string& hash) {
  Stmt s(db_.Prepared("UPDATE investors SET fund_password_hash = ? WHERE broker = ? AND investor = ?"));
  return s.Text(hash).Text(broker).Text(investor).Run() && db_.Changes() == 1;
}

bool Accounts::SetLoginFailures(const std::string& broker, const std::string& investor, int failures,
                             std::int64_t locked_until) {
  Stmt s(db_.Prepared("UPDATE investors SET failed_logins = ?, locked_until = ? WHERE broker = ? AND investor = ?"));
  return s.Int(failures).Int(locked_until).Text(broker).Text(investor).Run();
}

bool Accounts::AddFunds(const std::string& broker, const std::string& investor, double deposit, double withdraw) {
  Stmt s(db_.Prepared(
      "UPDATE investors SET deposit = deposit + ?, withdraw = withdraw + ? WHERE broker = ? AND investor = ?"));
  return s.Real(deposit).Real(withdraw).Text(broker).Text(investor).Run() && db_.Changes() == 1;
}

Accounts::Lockout Accounts::FindLockout(const std::string& kind, const std::string& key) {
  Stmt s(db_.Prepared("SELECT failures, locked_until FROM lockouts WHERE kind = ? AND key = ?"));
  s.Text(kind).Text(key);
  if (!s.Row()) return {};
  return {static_cast<int>(s.ColInt(0)), s.ColInt(1)};
}

bool Accounts::SetLockout(const std::string& kind, const std::string& key, const Lockout& l) {
  if (l.failures == 0 && l.locked_until == 0) {
    Stmt s(db_.Prepared("DELETE FROM lockouts WHERE kind = ? AND key = ?"));
    return s.Text(kind).Text(key).Run();
  }
  // Replaced, not updated: a row's rowid tells when it was last written (TrimLockouts).
  Stmt s(db_.Prepared("INSERT OR REPLACE INTO lockouts (kind, key, failures, locked_until) VALUES (?, ?, ?, ?)"));
  return s.Text(kind).Text(key).Int(l.failures).Int(l.locked_until).Run();
}

int Accounts::CountLockouts(const std::string& kind, const std::string& prefix) {
  Stmt s(db_.Prepared("SELECT count(*) FROM lockouts WHERE kind = ? AND substr(key, 1, length(?)) = ?"));
  s.Text(kind).Text(prefix).Text(prefix);
  return s.Row() ? static_cast<int>(s.ColInt(0)) : 0;
}

bool Accounts::TrimLockouts(const std::string& kind, const std::string& prefix, int keep, std::int64_t now) {
  Stmt s(db_.Prepared("DELETE FROM lockouts WHERE rowid IN (SELECT rowid FROM lockouts WHERE kind = ?1 "
                  "AND substr(key, 1, length(?2)) = ?2 AND locked_until <= ?3 ORDER BY failures, rowid LIMIT max(0, "
                  "(SELECT count(*) FROM lockouts WHERE kind = ?1 AND substr(key, 1, length(?2)) = ?2) - ?4))"));
  return s.Text(kind).Text(prefix).Int(now).Int(keep).Run();
}

int Accounts::DeleteLockouts(const std::string& kind, const std::string& prefix, const std::string& suffix) {
  Stmt s(db_.Prepared("DELETE FROM lockouts WHERE (?1 = '' OR kind = ?1) AND substr(key, 1, length(?2)) = ?2 "
                  "AND (?3 = '' OR substr(key, -length(?3)) = ?3)"));
  return s.Text(kind).Text(prefix).Text(suffix).Run() ? db_.Changes() : -1;
}

Rows<Accounts::LockRow> Accounts::ListLocks() {
  Stmt s(db_.Prepared("SELECT kind, key, failures, locked_until FROM lockouts "
                  "UNION ALL SELECT 'account', broker || '/' || investor, failed_logins, locked_until "
                  "FROM investors WHERE failed_logins != 0 OR locked_until != 0 ORDER BY 1, 2"));
  Rows<LockRow> v;
  while (s.Row()) v.push_back({s.ColText(0), s.ColText(1), {static_cast<int>(s.ColInt(2)), s.ColInt(3)}});
  v.ok = s.Complete();
  return v;
}

std::optional<std::string> Accounts::FindAppAuthHash(const std::string& app_id) {
  Stmt s(db_.Prepared("SELECT auth_code_hash FROM app_auth WHERE app_id = ?"));
  s.Text(app_id);
  if (!s.Row()) return std::nullopt;
  return s.ColText(0);
}

bool Accounts::SetAppAuth(const std::string& app_id, const std::string& hash) {
  Stmt s(db_.Prepared("INSERT INTO app_auth (app_id, auth_code_hash) VALUES (?, ?) "
         "ON CONFLICT(app_id) DO UPDATE SET auth_code_hash = excluded.auth_code_hash"));
  return s.Text(app_id).Text(hash).Run();
}

bool Accounts::PutStatement(const std::string& broker, const std::string& investor, const StatementRow& r) {
  Stmt s(db_.Prepared("INSERT OR REPLACE INTO statements VALUES (?, ?, ?, ?, ?)"));
  return s.Text(broker).Text(investor).Text(r.trading_day).Int(r.settlement_id).Blob(r.content).Run();
}

std::optional<StatementRow> Accounts::FindStatement(const std::string& broker, const std::string& investor,
                                                 const std::string& day) {
  Stmt s(db_.Prepared("SELECT trading_day, settlement_id, content FROM statements WHERE broker = ? AND investor = ? "
         "AND (? = '' OR trading_day = ?) ORDER BY trading_day DESC LIMIT 1"));
  s.Text(broker).Text(investor).Text(day).Text(day);
  if (!s.Row()) return std::nullopt;
  return StatementRow{s.ColText(0), static_cast<int>(s.ColInt(1)), s.ColText(2)};
}

bool Accounts::PutConfirmation(const std::string& broker, const std::string& investor, const ConfirmRow& r) {
  Stmt s(db_.Prepared("INSERT OR REPLACE INTO confirmations VALUES (?, ?, ?, ?, ?, ?)"));
  return s.Text(broker).Text(investor).Text(r.trading_day).Text(r.confirm_date).Text(r.confirm_time)
      .Int(r.settlement_id).Run();
}

std::optional<ConfirmRow> Accounts::FindConfirmation(const std::string& broker, const std::string& investor,
                                                  const std::string& day) {
  Stmt s(db_.Prepared("SELECT trading_day, confirm_date, confirm_time, settlement_id FROM confirmations "
         "WHERE broker = ? AND investor = ? AND trading_day = ?"));
  s.Text(broker).Text(investor).Text(day);
  if (!s.Row()) return std::nullopt;
  return ConfirmRow{s.ColText(0), s.ColText(1), s.ColText(2), static_cast<int>(s.ColInt(3))};
}

}  // namespace orvex::sim
