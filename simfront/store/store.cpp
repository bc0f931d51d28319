#include "simfront/store/store.h"

#include <sqlite3.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#include <time.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <utility>

#include "sdk/protocol/wire.h"
#include "simfront/net/clock.h"

namespace orvex::sim {
namespace {

constexpr const char* kSchema = R"sql(
CREATE TABLE IF NOT EXISTS meta (key TEXT PRIMARY KEY, value TEXT NOT NULL);
CREATE TABLE IF NOT EXISTS investors (
  broker TEXT NOT NULL, investor TEXT NOT NULL, name BLOB NOT NULL,
  password_hash TEXT NOT NULL, fund_password_hash TEXT NOT NULL,
  failed_logins INTEGER NOT NULL DEFAULT 0, locked_until INTEGER NOT NULL DEFAULT 0,
  pre_balance REAL NOT NULL, deposit REAL NOT NULL DEFAULT 0, withdraw REAL NOT NULL DEFAULT 0,
  open_date TEXT NOT NULL,
  PRIMARY KEY (broker, investor));
CREATE TABLE IF NOT EXISTS app_auth (app_id TEXT PRIMARY KEY, auth_code_hash TEXT NOT NULL);
CREATE TABLE IF NOT EXISTS lockouts (
  kind TEXT NOT NULL, key TEXT NOT NULL, failures INTEGER NOT NULL, locked_until INTEGER NOT NULL,
  PRIMARY KEY (kind, key));
CREATE TABLE IF NOT EXISTS statements (
  broker TEXT NOT NULL, investor TEXT NOT NULL, trading_day TEXT NOT NULL,
  settlement_id INTEGER NOT NULL, content BLOB NOT NULL,
  PRIMARY KEY (broker, investor, trading_day));
CREATE TABLE IF NOT EXISTS confirmations (
  broker TEXT NOT NULL, investor TEXT NOT NULL, trading_day TEXT NOT NULL,
  confirm_date TEXT NOT NULL, confirm_time TEXT NOT NULL, settlement_id INTEGER NOT NULL,
  PRIMARY KEY (broker, investor, trading_day));
CREATE TABLE IF NOT EXISTS flow (
  seq INTEGER PRIMARY KEY, topic INTEGER NOT NULL, broker TEXT NOT NULL,
  investor TEXT NOT NULL, trading_day TEXT NOT NULL, type INTEGER NOT NULL, body BLOB NOT NULL);
CREATE INDEX IF NOT EXISTS flow_day ON flow (trading_day, topic, seq);
CREATE INDEX IF NOT EXISTS flow_investor ON flow (trading_day, topic, broker, investor, seq);
CREATE TABLE IF NOT EXISTS parked (
  kind TEXT NOT NULL, id TEXT NOT NULL, broker TEXT NOT NULL, investor TEXT NOT NULL,
  front_id INTEGER NOT NULL, session_id INTEGER NOT NULL, body BLOB NOT NULL, PRIMARY KEY (kind, id));
CREATE TABLE IF NOT EXISTS lots (
  broker TEXT NOT NULL, investor TEXT NOT NULL, instrument TEXT NOT NULL, direction TEXT NOT NULL,
  hedge TEXT NOT NULL, open_date TEXT NOT NULL, trade_id TEXT NOT NULL, open_price REAL NOT NULL,
  settlement REAL NOT NULL, volume INTEGER NOT NULL);
CREATE TABLE IF NOT EXISTS settled_prices (
  instrument TEXT PRIMARY KEY, settlement REAL NOT NULL, close REAL NOT NULL, open_interest REAL NOT NULL);
CREATE TABLE IF NOT EXISTS market (
  instrument TEXT PRIMARY KEY, trading_day TEXT NOT NULL, body BLOB NOT NULL);
CREATE TABLE IF NOT EXISTS instrument_status (
  instrument TEXT PRIMARY KEY, status TEXT NOT NULL, enter_time TEXT NOT NULL);
)sql";

// Past this size the journal is emptied after a commit that left nothing unsaved.
constexpr std::uint64_t kJournalClearBytes = 16u << 20;
// Journal-secured rows are committed in groups: when the loop is idle, or at these bounds. A
// commit holds the loop about 2 us a row; under steady traffic the request that arrives during
// it waits, so groups are large enough for that to be one request in several hundred.
constexpr std::size_t kRowsPerCommit = 2048;
constexpr std::int64_t kCommitAgeMs = 200;

// Trading notices have an index of their own, so that asking for them costs the notices, not
// the investor's whole flow. The planner takes a partial index only for a query that names its
// condition literally, hence the type spelled out in both.
const std::string kNoticeCondition = "topic = 1 AND type = " + std::to_string(wire::kOnRtnTradingNotice);
const std::string kNoticeIndex =
    "CREATE INDEX IF NOT EXISTS flow_notice ON flow (trading_day, broker, investor, seq) WHERE " + kNoticeCondition;
const std::string kNoticeArm =
    "SELECT seq, topic, broker, investor, trading_day, type, body FROM flow INDEXED BY flow_notice "
    "WHERE trading_day = ?1 AND broker = ?2 AND " + kNoticeCondition;
const std::string kNoticeQuery = kNoticeArm + " AND investor = '' UNION ALL " + kNoticeArm +
                                 " AND investor = ?3 AND ?3 <> '' ORDER BY seq";

}  // namespace

bool IsDamage(int result) {
  const int primary = result & 0xff;
  return primary == SQLITE_CORRUPT || primary == SQLITE_NOTADB;
}

// Prepared statements are kept per SQL text: preparing costs more than running these queries.
Store::PreparedStatement Store::Prepared(const char* sql) {
  auto it = statements_.find(sql);
  if (it != statements_.end()) return {it->second, &error_, &damaged_};
  sqlite3_stmt* s = nullptr;
  const int r = sqlite3_prepare_v2(db_, sql, -1, &s, nullptr);
  if (r != SQLITE_OK) {
    error_ = sqlite3_errmsg(db_);
    damaged_ |= IsDamage(r);
    return {nullptr, &error_, &damaged_};
  }
  statements_.emplace(sql, s);
  return {s, &error_, &damaged_};
}

namespace {

// A cached prepared statement with positional binding, reset for its next use on scope exit.
class Stmt {
 public:
  Stmt(Store::PreparedStatement p) : s_(p.stmt), error_(p.error), damaged_(p.damaged) {}
  ~Stmt() {
    if (s_ != nullptr) {
      sqlite3_reset(s_);
      sqlite3_clear_bindings(s_);
    }
  }
  Stmt(const Stmt&) = delete;
  Stmt& operator=(const Stmt&) = delete;
  bool ok() const { return s_ != nullptr; }
  Stmt& Text(const std::string& v) {
    sqlite3_bind_text(s_, ++n_, v.data(), static_cast<int>(v.size()), SQLITE_TRANSIENT);
    return *this;
  }
  Stmt& Blob(const std::string& v) {
    sqlite3_bind_blob(s_, ++n_, v.data(), static_cast<int>(v.size()), SQLITE_TRANSIENT);
    return *this;
  }
  Stmt& Int(std::int64_t v) {
    sqlite3_bind_int64(s_, ++n_, v);
    return *this;
  }
  Stmt& Real(double v) {
    sqlite3_bind_double(s_, ++n_, v);
    return *this;
  }
  bool Row() { return s_ != nullptr && Step() == SQLITE_ROW; }
  // Every row was read: the statement was prepared and no step failed.
  bool Complete() const { return s_ != nullptr && !failed_; }
  bool Run() {
    if (s_ == nullptr) return false;
    int r = Step();
    return r == SQLITE_DONE || r == SQLITE_ROW;
  }
  std::string ColText(int i) {
    const void* p = sqlite3_column_blob(s_, i);
    int n = sqlite3_column_bytes(s_, i);
    return p ? std::string(static_cast<const char*>(p), static_cast<std::size_t>(n)) : std::string();
  }
  std::int64_t ColInt(int i) { return sqlite3_column_int64(s_, i); }
  double ColReal(int i) { return sqlite3_column_double(s_, i); }

 private:
  int Step() {
    const int r = sqlite3_step(s_);
    if (r != SQLITE_DONE && r != SQLITE_ROW) {
      failed_ = true;
      *error_ = sqlite3_errmsg(sqlite3_db_handle(s_));
      *damaged_ |= IsDamage(r);
    }
    return r;
  }

  sqlite3_stmt* s_ = nullptr;
  bool failed_ = false;
  std::string* error_;
  bool* damaged_;
  int n_ = 0;
};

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

constexpr const char* kInvestorColumns =
    "broker, investor, name, password_hash, fund_password_hash, failed_logins, locked_until, "
    "pre_balance, deposit, withdraw, open_date";

}  // namespace

std::unique_ptr<Store> Store::Open(const std::string& path, std::string* error, bool power_safe) {
  sqlite3* db = nullptr;
  if (sqlite3_open_v2(path.c_str(), &db, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE | SQLITE_OPEN_FULLMUTEX,
                      nullptr) != SQLITE_OK) {
    *error = db ? sqlite3_errmsg(db) : "cannot open database";
    sqlite3_close(db);
    return nullptr;
  }
  std::unique_ptr<Store> s(new Store(db, power_safe));
  sqlite3_busy_timeout(db, 5000);
  // Only this process opens the database (the data folder is locked), so it holds the file lock
  // for good instead of taking and dropping it around every transaction.
  if (!s->Exec("PRAGMA locking_mode=EXCLUSIVE") || !s->Exec("PRAGMA journal_mode=WAL") ||
      !s->Exec(power_safe ? "PRAGMA synchronous=FULL" : "PRAGMA synchronous=NORMAL")) {
    *error = s->error_;
    return nullptr;
  }
  // A damaged page would be served as missing rows: check every page before serving any.
  std::string problems;
  if (!s->QuickCheck(&problems)) {
    *error = "the database " + path + " is damaged (" + problems + "): refusing to start";
    return nullptr;
  }
  // The check read the whole file into the cache; what serving needs is read again as needed.
  sqlite3_db_release_memory(db);
  if (!s->Exec(kSchema) || !s->Exec(kNoticeIndex.c_str())) {
    *error = s->error_;
    return nullptr;
  }
  s->journal_ = FlowJournal::Open(path + ".flow", error);
  if (!s->journal_) return nullptr;
  const std::string spool = path + ".flow.spool";
  if (!s->SpoolCanSay(spool)) {
    *error = "flow journal: " + s->error_;
    return nullptr;
  }
  s->spool_ = FlowSpool::Open(spool, error);
  if (!s->spool_ || !s->RecoverJournal()) {
    if (s->spool_) *error = "flow journal: " + s->error_;
    return nullptr;
  }
  return s;
}

namespace {
// Meta key: the store has kept batches in a spool with a head, or refused the start over it.
constexpr const char* kSpoolMeta = "flow_spool";
constexpr const char* kSpoolInUse = "in use";
constexpr const char* kSpoolRefused = "refused";
}  // namespace

// A spool the store has used that is gone, empty or without its head cannot tell whether it
// held a sent batch: the start is refused, as for a damaged one, until the operator moves the
// file away (a missing one gets an empty stand-in to move). A missing spool after such a
// refusal is the operator's doing; a spool from before the head is taken as it is.
bool Store::SpoolCanSay(const std::string& path) {
  const std::optional<std::string> meta = GetMeta(kSpoolMeta);
  if (!meta) return true;
  const FlowSpool::Found found = FlowSpool::Inspect(path);
  if (found == FlowSpool::Found::kWithHead || (found == FlowSpool::Found::kMissing && *meta == kSpoolRefused))
    return true;
  std::int64_t last = LastFlowSeq();
  for (const FlowRow& r : journal_->ReadAll().rows) last = std::max(last, r.seq);
  static constexpr struct {
    FlowSpool::Found found;
    const char* what;
  } kWhat[] = {
      {FlowSpool::Found::kMissing, "is missing"},
      {FlowSpool::Found::kEmpty, "is empty"},
      {FlowSpool::Found::kHeadless, "has lost its head (cut short or overwritten)"},
  };
  const char* what = "";
  for (const auto& w : kWhat) if (w.found == found) what = w.what;
  error_ = path + " " + what + ", where this store kept sent batches on their way to the journal: flow rows after " +
           std::to_string(last) + " may be lost. ";
  if (found == FlowSpool::Found::kMissing) {
    const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
    if (fd >= 0) ::close(fd);
    error_ += fd >= 0 ? "An empty file now stands in its place: move it away to start without it."
                      : "No empty file could stand in its place (" + std::string(std::strerror(errno)) + ").";
  } else {
    error_ += "Inspect it, then move it away to start without it.";
  }
  SetMeta(kSpoolMeta, kSpoolRefused);
  return false;
}

namespace {
// What damage at `scan.bad_at` may have cost, for the operator.
std::string LostRows(const JournalScan& scan) {
  std::string lost = "flow rows after " + std::to_string(scan.last_seq_before);
  if (scan.damaged()) lost += " and before " + std::to_string(scan.first_seq_after);
  return lost + " may be lost (every whole record is now in the database). ";
}
}  // namespace

// Rows of the journal the database lacks were sent to clients but their commit never happened:
// they go into the database before anything else runs. Only a torn last write may be dropped:
// whole records after bad bytes mean the bytes between held returns clients may have seen, so
// the front does not start; the journal is moved aside, never emptied, for the operator. The
// spool's batch, when it holds one, goes in with them.
bool Store::RecoverJournal() {
  const std::string aside = journal_->path() + ".damaged";
  struct stat st {};
  if (::stat(aside.c_str(), &st) == 0) {
    error_ = aside + " holds a damaged flow journal (see the log of the start that found it): inspect it, then move it away to start without it";
    return false;
  }
  const JournalScan scan = journal_->ReadAll();
  // A batch held by the spool was sent; the journal may hold it too (a row goes in once).
  const std::string& held = spool_->HeldAtOpen();
  const JournalScan spooled = ScanFlowRecords(held, [this](std::int64_t seq) { return spool_->HeldAtOpenHas(seq); });
  if (!scan.rows.empty() || !spooled.rows.empty()) {
    if (!Exec("BEGIN IMMEDIATE")) return false;
    for (const JournalScan* rows : {&scan, &spooled}) {
      for (const FlowRow& r : rows->rows) {
        if (!InsertFlow(r, true)) {
          error_ = sqlite3_errmsg(db_);
          Exec("ROLLBACK");
          return false;
        }
      }
    }
    if (!Exec("COMMIT")) return false;
  }
  if (scan.damaged()) {
    error_ = journal_->path() + " is damaged at byte " + std::to_string(scan.bad_at) + " with " +
             std::to_string(scan.records_after) + " whole record(s) after it: " + LostRows(scan);
    if (::rename(journal_->path().c_str(), aside.c_str()) == 0)
      error_ += "The journal was moved to " + aside + " for inspection; the front starts once it is moved away.";
    else
      error_ += "It could not be moved to " + aside + " (" + std::strerror(errno) + "): it is left as it is.";
    return false;
  }
  // Its records were whole before it was marked held: anything less is damage, never a torn write.
  if (spooled.bad_at != held.size()) {
    // A length past the batch's end: the batch is whole, the bytes after it are older batches'.
    const bool whole = !spooled.damaged() && spool_->held_last_seq() != 0 &&
                       spooled.last_seq_before == spool_->held_last_seq();
    error_ = spool_->path() + " is damaged at byte " + std::to_string(spooled.bad_at) + " of the " +
             std::to_string(held.size()) + " it holds: " +
             (whole ? "its length is wrong: the batch it held (flow rows up to " + std::to_string(spooled.last_seq_before) +
                          ") is whole and now in the database. "
                    : LostRows(spooled)) +
             "Inspect it, then move it away to start without it.";
    SetMeta(kSpoolMeta, kSpoolRefused);
    return false;
  }
  last_seq_ = LastFlowSeq();
  if (!journal_->Clear()) {
    error_ = "cannot empty the flow journal";
    return false;
  }
  spool_->Release();
  // Under --sync full no batch is ever held: a spool lost there loses nothing.
  if (!power_safe_ && GetMeta(kSpoolMeta) != kSpoolInUse && !SetMeta(kSpoolMeta, kSpoolInUse)) return false;
  return true;
}

Store::~Store() {
  for (auto& [sql, stmt] : statements_) sqlite3_finalize(stmt);
  sqlite3_close(db_);
}

bool Store::QuickCheck(std::string* problems) {
  sqlite3_stmt* st = nullptr;
  int r = sqlite3_prepare_v2(db_, "PRAGMA quick_check(20)", -1, &st, nullptr);
  bool ok = r == SQLITE_OK;
  while (ok && (r = sqlite3_step(st)) == SQLITE_ROW) {
    const char* line = reinterpret_cast<const char*>(sqlite3_column_text(st, 0));
    if (line != nullptr && std::strcmp(line, "ok") == 0) continue;
    if (!problems->empty()) *problems += "; ";
    *problems += line != nullptr ? line : "?";
  }
  if (r != SQLITE_DONE && r != SQLITE_ROW) {
    *problems = sqlite3_errmsg(db_);
    ok = false;
  }
  sqlite3_finalize(st);
  return ok && problems->empty();
}

bool Store::Exec(const char* sql) {
  char* msg = nullptr;
  const int r = sqlite3_exec(db_, sql, nullptr, nullptr, &msg);
  if (r != SQLITE_OK) {
    damaged_ |= IsDamage(r);
    error_ = msg ? msg : "sqlite error";
    sqlite3_free(msg);
    return false;
  }
  return true;
}

bool Store::InTransaction() const { return sqlite3_get_autocommit(db_) == 0; }

bool Store::Begin() {
  if (InTransaction()) return true;  // journal-secured batches still to commit
  if (!Exec("BEGIN IMMEDIATE")) return false;
  began_ms_ = NowMs();
  changes_at_begin_ = sqlite3_total_changes64(db_);
  flow_inserts_ = 0;
  txn_rows_.clear();
  journal_->DropPending();
  return true;
}

void Store::InsertPending() {
  if (!InTransaction() || (pending_rows_.empty() && unsaved_rows_.empty())) return;
  std::vector<FlowRow> still;
  for (std::vector<FlowRow>* rows : {&unsaved_rows_, &pending_rows_}) {
    for (FlowRow& r : *rows) {
      if (!InsertFlow(r, false)) {
        still.push_back(std::move(r));
        continue;
      }
      ++flow_inserts_;
      txn_rows_.push_back(std::move(r));
    }
  }
  pending_rows_.clear();
  unsaved_rows_ = std::move(still);
}

// Every appended row goes to the journal; a batch with any other change is committed as well.
bool Store::Secure() {
  if (!InTransaction()) return true;
  const std::int64_t others = sqlite3_total_changes64(db_) - changes_at_begin_ - flow_inserts_;
  // Flow rows only: held by the spool now, written to the journal once sent (WriteSpooled).
  if (others == 0 && !power_safe_ && journal_->has_pending() && spool_->Hold(journal_->pending(), journal_->pending_first_seq(), journal_->pending_last_seq())) {
    spooled_batch_ = true;
    return true;
  }
  const bool journaled = !journal_->has_pending() || journal_->Write(power_safe_);
  if (others == 0 && journaled) return true;
  if (!Commit()) return false;
  return journaled || unsaved_rows_.empty();  // rows neither journaled nor stored must not be sent
}

// The spool keeps the batch until the journal or, when the journal cannot take it, the database
// holds it; until then the batches after it are written to the journal before they are sent.
bool Store::WriteSpooled() {
  if (!std::exchange(spooled_batch_, false)) return true;
  if (journal_->Write(false)) {
    spool_->Release();
    return true;
  }
  return Commit();
}

// Rows appended before the scope are inserted first, so that undoing the scope cannot take them.
Store::AllOrNothing::AllOrNothing(Store& store) : store_(store), open_(false) {
  store_.InsertPending();
  open_ = store_.Exec("SAVEPOINT all_or_nothing");
}

Store::AllOrNothing::~AllOrNothing() {
  if (!open_) return;
  const std::string why = store_.error_;  // the failure that undoes the scope stays reported
  store_.Exec("ROLLBACK TO all_or_nothing");
  store_.Exec("RELEASE all_or_nothing");
  store_.error_ = why;
}

bool Store::AllOrNothing::Keep() {
  if (!open_) return false;
  open_ = false;
  return store_.Exec("RELEASE all_or_nothing");
}

bool Store::CommitIfDue(bool idle) {
  if (!InTransaction()) return true;
  InsertPending();
  if (!idle && txn_rows_.size() < kRowsPerCommit && NowMs() - began_ms_ < kCommitAgeMs) return true;
  return Commit();
}

bool Store::Commit() {
  if (!InTransaction()) return true;
  InsertPending();
  journal_->DropPending();
  if (Exec("COMMIT")) {
    txn_rows_.clear();
    // The database now holds every journaled and spooled row.
    if (unsaved_rows_.empty() && journal_->size() > kJournalClearBytes) journal_->Clear();
    if (unsaved_rows_.empty()) spool_->Release();
    return true;
  }
  const std::string why = error_;
  if (InTransaction()) Exec("ROLLBACK");
  error_ = why;
  // Journaled rows may have reached clients: kept for the next transaction (and the journal
  // keeps them for a restart).
  for (FlowRow& r : txn_rows_) unsaved_rows_.push_back(std::move(r));
  txn_rows_.clear();
  return false;
}

std::optional<std::string> Store::GetMeta(const std::string& key) {
  Stmt s(Prepared("SELECT value FROM meta WHERE key = ?"));
  s.Text(key);
  if (!s.Row()) return std::nullopt;
  return s.ColText(0);
}

bool Store::SetMeta(const std::string& key, const std::string& value) {
  Stmt s(Prepared("INSERT INTO meta (key, value) VALUES (?, ?) ON CONFLICT(key) DO UPDATE SET value = excluded.value"));
  return s.Text(key).Text(value).Run();
}

std::int64_t Store::NextCounter(const std::string& key, std::int64_t first) {
  std::optional<std::string> v = GetMeta(key);
  std::int64_t next = v ? std::stoll(*v) + 1 : first;
  SetMeta(key, std::to_string(next));
  return next;
}

std::optional<InvestorRow> Store::FindInvestor(const std::string& broker, const std::string& investor) {
  // Statements are cached by the address of their text: built once, kept for the process.
  static const std::string sql =
      std::string("SELECT ") + kInvestorColumns + " FROM investors WHERE broker = ? AND investor = ?";
  Stmt s(Prepared(sql.c_str()));
  s.Text(broker).Text(investor);
  if (!s.Row()) return std::nullopt;
  return ReadInvestor(s);
}

Rows<InvestorRow> Store::ListInvestors(const std::string& broker) {
  static const std::string sql = std::string("SELECT ") + kInvestorColumns +
                    " FROM investors WHERE ? = '' OR broker = ? ORDER BY broker, investor";
  Stmt s(Prepared(sql.c_str()));
  s.Text(broker).Text(broker);
  Rows<InvestorRow> v;
  while (s.Row()) v.push_back(ReadInvestor(s));
  v.ok = s.Complete();
  return v;
}

bool Store::AddInvestor(const InvestorRow& r) {
  static const std::string sql =
      std::string("INSERT INTO investors (") + kInvestorColumns + ") VALUES (?,?,?,?,?,?,?,?,?,?,?)";
  Stmt s(Prepared(sql.c_str()));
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

bool Store::SetPasswordHash(const std::string& broker, const std::string& investor, const std::string& hash) {
  Stmt s(Prepared("UPDATE investors SET password_hash = ?, failed_logins = 0, locked_until = 0 "
         "WHERE broker = ? AND investor = ?"));
  return s.Text(hash).Text(broker).Text(investor).Run() && sqlite3_changes(db_) == 1;
}

bool Store::SetFundPasswordHash(const std::string& broker, const std::string& investor, const std::string& hash) {
  Stmt s(Prepared("UPDATE investors SET fund_password_hash = ? WHERE broker = ? AND investor = ?"));
  return s.Text(hash).Text(broker).Text(investor).Run() && sqlite3_changes(db_) == 1;
}

bool Store::SetLoginFailures(const std::string& broker, const std::string& investor, int failures,
                             std::int64_t locked_until) {
  Stmt s(Prepared("UPDATE investors SET failed_logins = ?, locked_until = ? WHERE broker = ? AND investor = ?"));
  return s.Int(failures).Int(locked_until).Text(broker).Text(investor).Run();
}

bool Store::AddFunds(const std::string& broker, const std::string& investor, double deposit, double withdraw) {
  Stmt s(Prepared("UPDATE investors SET deposit = deposit + ?, withdraw = withdraw + ? WHERE broker = ? AND investor = ?"));
  return s.Real(deposit).Real(withdraw).Text(broker).Text(investor).Run() && sqlite3_changes(db_) == 1;
}

Store::Lockout Store::FindLockout(const std::string& kind, const std::string& key) {
  Stmt s(Prepared("SELECT failures, locked_until FROM lockouts WHERE kind = ? AND key = ?"));
  s.Text(kind).Text(key);
  if (!s.Row()) return {};
  return {static_cast<int>(s.ColInt(0)), s.ColInt(1)};
}

bool Store::SetLockout(const std::string& kind, const std::string& key, const Lockout& l) {
  if (l.failures == 0 && l.locked_until == 0) {
    Stmt s(Prepared("DELETE FROM lockouts WHERE kind = ? AND key = ?"));
    return s.Text(kind).Text(key).Run();
  }
  Stmt s(Prepared("INSERT INTO lockouts (kind, key, failures, locked_until) VALUES (?, ?, ?, ?) "
                  "ON CONFLICT(kind, key) DO UPDATE SET failures = excluded.failures, locked_until = excluded.locked_until"));
  return s.Text(kind).Text(key).Int(l.failures).Int(l.locked_until).Run();
}

int Store::CountLockouts(const std::string& kind, const std::string& prefix) {
  Stmt s(Prepared("SELECT count(*) FROM lockouts WHERE kind = ? AND substr(key, 1, length(?)) = ?"));
  s.Text(kind).Text(prefix).Text(prefix);
  return s.Row() ? static_cast<int>(s.ColInt(0)) : 0;
}

int Store::DeleteLockouts(const std::string& kind, const std::string& prefix, const std::string& suffix) {
  Stmt s(Prepared("DELETE FROM lockouts WHERE (?1 = '' OR kind = ?1) AND substr(key, 1, length(?2)) = ?2 "
                  "AND (?3 = '' OR substr(key, -length(?3)) = ?3)"));
  return s.Text(kind).Text(prefix).Text(suffix).Run() ? sqlite3_changes(db_) : -1;
}

Rows<Store::LockRow> Store::ListLocks() {
  Stmt s(Prepared("SELECT kind, key, failures, locked_until FROM lockouts "
                  "UNION ALL SELECT 'account', broker || '/' || investor, failed_logins, locked_until "
                  "FROM investors WHERE failed_logins != 0 OR locked_until != 0 ORDER BY 1, 2"));
  Rows<LockRow> v;
  while (s.Row()) v.push_back({s.ColText(0), s.ColText(1), {static_cast<int>(s.ColInt(2)), s.ColInt(3)}});
  v.ok = s.Complete();
  return v;
}

std::optional<std::string> Store::FindAppAuthHash(const std::string& app_id) {
  Stmt s(Prepared("SELECT auth_code_hash FROM app_auth WHERE app_id = ?"));
  s.Text(app_id);
  if (!s.Row()) return std::nullopt;
  return s.ColText(0);
}

bool Store::SetAppAuth(const std::string& app_id, const std::string& hash) {
  Stmt s(Prepared("INSERT INTO app_auth (app_id, auth_code_hash) VALUES (?, ?) "
         "ON CONFLICT(app_id) DO UPDATE SET auth_code_hash = excluded.auth_code_hash"));
  return s.Text(app_id).Text(hash).Run();
}

bool Store::PutStatement(const std::string& broker, const std::string& investor, const StatementRow& r) {
  Stmt s(Prepared("INSERT OR REPLACE INTO statements VALUES (?, ?, ?, ?, ?)"));
  return s.Text(broker).Text(investor).Text(r.trading_day).Int(r.settlement_id).Blob(r.content).Run();
}

std::optional<StatementRow> Store::FindStatement(const std::string& broker, const std::string& investor,
                                                 const std::string& day) {
  Stmt s(Prepared("SELECT trading_day, settlement_id, content FROM statements WHERE broker = ? AND investor = ? "
         "AND (? = '' OR trading_day = ?) ORDER BY trading_day DESC LIMIT 1"));
  s.Text(broker).Text(investor).Text(day).Text(day);
  if (!s.Row()) return std::nullopt;
  return StatementRow{s.ColText(0), static_cast<int>(s.ColInt(1)), s.ColText(2)};
}

bool Store::PutConfirmation(const std::string& broker, const std::string& investor, const ConfirmRow& r) {
  Stmt s(Prepared("INSERT OR REPLACE INTO confirmations VALUES (?, ?, ?, ?, ?, ?)"));
  return s.Text(broker).Text(investor).Text(r.trading_day).Text(r.confirm_date).Text(r.confirm_time)
      .Int(r.settlement_id).Run();
}

std::optional<ConfirmRow> Store::FindConfirmation(const std::string& broker, const std::string& investor,
                                                  const std::string& day) {
  Stmt s(Prepared("SELECT trading_day, confirm_date, confirm_time, settlement_id FROM confirmations "
         "WHERE broker = ? AND investor = ? AND trading_day = ?"));
  s.Text(broker).Text(investor).Text(day);
  if (!s.Row()) return std::nullopt;
  return ConfirmRow{s.ColText(0), s.ColText(1), s.ColText(2), static_cast<int>(s.ColInt(3))};
}

bool Store::InsertFlow(const FlowRow& r, bool if_missing) {
  Stmt s(Prepared(if_missing ? "INSERT OR IGNORE INTO flow (seq, topic, broker, investor, trading_day, type, body) "
                               "VALUES (?, ?, ?, ?, ?, ?, ?)"
                             : "INSERT INTO flow (seq, topic, broker, investor, trading_day, type, body) "
                               "VALUES (?, ?, ?, ?, ?, ?, ?)"));
  return s.Int(r.seq).Int(static_cast<int>(r.topic)).Text(r.broker).Text(r.investor).Text(r.trading_day)
      .Int(r.type).Blob(r.body).Run();
}

// Sequence numbers come from memory, not the database, so that rows whose commit is still to
// come never share a number.
std::int64_t Store::AppendFlow(FlowRow r, const FlowRow** stored) {
  r.seq = last_seq_ + 1;
  if (!InTransaction()) {
    if (!InsertFlow(r, false)) return 0;
    inserted_ = std::move(r);
    if (stored != nullptr) *stored = &inserted_;
    return last_seq_ = inserted_.seq;
  }
  // In a batch the row goes to the journal now and to the database after the batch is sent.
  last_seq_ = r.seq;
  journal_->Add(r);
  pending_rows_.push_back(std::move(r));
  if (stored != nullptr) *stored = &pending_rows_.back();
  return last_seq_;
}

namespace {

Rows<FlowRow> FlowRows(Stmt& s) {
  Rows<FlowRow> v;
  while (s.Row()) {
    FlowRow r;
    r.seq = s.ColInt(0);
    r.topic = static_cast<Topic>(s.ColInt(1));
    r.broker = s.ColText(2);
    r.investor = s.ColText(3);
    r.trading_day = s.ColText(4);
    r.type = static_cast<int>(s.ColInt(5));
    r.body = s.ColText(6);
    v.push_back(std::move(r));
  }
  v.ok = s.Complete();
  return v;
}

}  // namespace

// A private flow is read as two ranges of the investor index merged in order, the broker's rows
// to all its investors and the investor's own: reading it costs the investor's rows, whatever
// the other investors did today.
Rows<FlowRow> Store::ReadFlow(Topic topic, const std::string& broker, const std::string& investor,
                                     const std::string& day, std::int64_t after, std::size_t limit) {
  InsertPending();
  const std::int64_t most = limit == 0 ? -1 : static_cast<std::int64_t>(limit);
  if (topic == Topic::kPublic) {
    Stmt s(Prepared("SELECT seq, topic, broker, investor, trading_day, type, body FROM flow "
                    "WHERE trading_day = ? AND topic = 0 AND seq > ? ORDER BY seq LIMIT ?"));
    s.Text(day).Int(after).Int(most);
    return FlowRows(s);
  }
  Stmt s(Prepared("SELECT seq, topic, broker, investor, trading_day, type, body FROM flow INDEXED BY flow_investor "
                  "WHERE trading_day = ?1 AND topic = 1 AND broker = ?2 AND investor = '' AND seq > ?3 "
                  "UNION ALL "
                  "SELECT seq, topic, broker, investor, trading_day, type, body FROM flow INDEXED BY flow_investor "
                  "WHERE trading_day = ?1 AND topic = 1 AND broker = ?2 AND investor = ?4 AND ?4 <> '' AND seq > ?3 "
                  "ORDER BY seq LIMIT ?5"));
  s.Text(day).Text(broker).Int(after).Text(investor).Int(most);
  return FlowRows(s);
}

Rows<FlowRow> Store::ReadNotices(const std::string& broker, const std::string& investor, const std::string& day) {
  InsertPending();
  Stmt s(Prepared(kNoticeQuery.c_str()));
  s.Text(day).Text(broker).Text(investor);
  return FlowRows(s);
}

Rows<FlowRow> Store::ReadPrivateDay(const std::string& day) {
  InsertPending();
  Stmt s(Prepared("SELECT seq, broker, investor, type, body FROM flow WHERE trading_day = ? AND topic = 1 ORDER BY seq"));
  s.Text(day);
  Rows<FlowRow> v;
  while (s.Row()) {
    FlowRow r;
    r.seq = s.ColInt(0);
    r.topic = Topic::kPrivate;
    r.broker = s.ColText(1);
    r.investor = s.ColText(2);
    r.trading_day = day;
    r.type = static_cast<int>(s.ColInt(3));
    r.body = s.ColText(4);
    v.push_back(std::move(r));
  }
  v.ok = s.Complete();
  return v;
}

std::int64_t Store::LastFlowSeq() {
  InsertPending();
  Stmt s(Prepared("SELECT COALESCE(MAX(seq), 0) FROM flow"));
  return s.Row() ? s.ColInt(0) : 0;
}

bool Store::PutSettledPrices(const std::vector<SettledPrice>& prices) {
  if (!Exec("DELETE FROM settled_prices")) return false;
  for (const SettledPrice& p : prices) {
    Stmt s(Prepared("INSERT INTO settled_prices VALUES (?, ?, ?, ?)"));
    if (!s.Text(p.instrument).Real(p.settlement).Real(p.close).Real(p.open_interest).Run()) return false;
  }
  return true;
}

Rows<Store::SettledPrice> Store::ListSettledPrices() {
  Stmt s(Prepared("SELECT instrument, settlement, close, open_interest FROM settled_prices"));
  Rows<SettledPrice> v;
  while (s.Row()) v.push_back({s.ColText(0), s.ColReal(1), s.ColReal(2), s.ColReal(3)});
  v.ok = s.Complete();
  return v;
}

bool Store::ClearMarket() { return Exec("DELETE FROM market"); }

bool Store::PutMarket(const std::string& day, const std::vector<MarketRow>& rows) {
  for (const MarketRow& r : rows) {
    Stmt s(Prepared("INSERT OR REPLACE INTO market VALUES (?, ?, ?)"));
    if (!s.Text(r.instrument).Text(day).Blob(r.body).Run()) return false;
  }
  return true;
}

Rows<Store::MarketRow> Store::ListMarket(const std::string& day) {
  Stmt s(Prepared("SELECT instrument, body FROM market WHERE trading_day = ?"));
  s.Text(day);
  Rows<MarketRow> v;
  while (s.Row()) v.push_back({s.ColText(0), s.ColText(1)});
  v.ok = s.Complete();
  return v;
}

bool Store::SetInstrumentStatus(const std::string& instrument, char status, const std::string& enter_time) {
  Stmt s(Prepared("INSERT OR REPLACE INTO instrument_status VALUES (?, ?, ?)"));
  return s.Text(instrument).Text(std::string(1, status)).Text(enter_time).Run();
}

Rows<std::pair<std::string, char>> Store::InstrumentStatuses() {
  Stmt s(Prepared("SELECT instrument, status FROM instrument_status ORDER BY instrument"));
  Rows<std::pair<std::string, char>> v;
  while (s.Row()) {
    std::string st = s.ColText(1);
    v.emplace_back(s.ColText(0), st.empty() ? '2' : st[0]);
  }
  v.ok = s.Complete();
  return v;
}

bool Store::PutParked(const ParkedRow& r) {
  Stmt s(Prepared("INSERT OR REPLACE INTO parked VALUES (?, ?, ?, ?, ?, ?, ?)"));
  return s.Text(std::string(1, r.kind)).Text(r.id).Text(r.broker).Text(r.investor).Int(r.front_id).Int(r.session_id)
      .Blob(r.body).Run();
}

Rows<ParkedRow> Store::ListParked() {
  Stmt s(Prepared("SELECT kind, id, broker, investor, front_id, session_id, body FROM parked ORDER BY rowid"));
  Rows<ParkedRow> v;
  while (s.Row()) {
    ParkedRow r;
    const std::string kind = s.ColText(0);
    r.kind = kind.empty() ? 'o' : kind[0];
    r.id = s.ColText(1);
    r.broker = s.ColText(2);
    r.investor = s.ColText(3);
    r.front_id = static_cast<int>(s.ColInt(4));
    r.session_id = static_cast<int>(s.ColInt(5));
    r.body = s.ColText(6);
    v.push_back(std::move(r));
  }
  v.ok = s.Complete();
  return v;
}

bool Store::DeleteParked(char kind, const std::string& id) {
  Stmt s(Prepared("DELETE FROM parked WHERE kind = ? AND id = ?"));
  return s.Text(std::string(1, kind)).Text(id).Run();
}

bool Store::ReplaceLots(const std::vector<LotRow>& rows) {
  if (!Exec("DELETE FROM lots")) return false;
  for (const LotRow& r : rows) {
    Stmt s(Prepared("INSERT INTO lots VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?)"));
    if (!s.Text(r.broker).Text(r.investor).Text(r.instrument).Text(std::string(1, r.direction))
             .Text(std::string(1, r.hedge)).Text(r.open_date).Text(r.trade_id).Real(r.open_price).Real(r.settlement)
             .Int(r.volume).Run())
      return false;
  }
  return true;
}

Rows<LotRow> Store::ListLots() {
  Stmt s(Prepared("SELECT broker, investor, instrument, direction, hedge, open_date, trade_id, open_price, "
                  "settlement, volume FROM lots ORDER BY rowid"));
  Rows<LotRow> v;
  while (s.Row()) {
    LotRow r;
    r.broker = s.ColText(0);
    r.investor = s.ColText(1);
    r.instrument = s.ColText(2);
    const std::string d = s.ColText(3), h = s.ColText(4);
    r.direction = d.empty() ? '0' : d[0];
    r.hedge = h.empty() ? '1' : h[0];
    r.open_date = s.ColText(5);
    r.trade_id = s.ColText(6);
    r.open_price = s.ColReal(7);
    r.settlement = s.ColReal(8);
    r.volume = static_cast<int>(s.ColInt(9));
    v.push_back(std::move(r));
  }
  v.ok = s.Complete();
  return v;
}

bool Store::CarryBalance(const std::string& broker, const std::string& investor, double balance) {
  Stmt s(Prepared("UPDATE investors SET pre_balance = ?, deposit = 0, withdraw = 0 WHERE broker = ? AND investor = ?"));
  return s.Real(balance).Text(broker).Text(investor).Run();
}

}  // namespace orvex::sim
