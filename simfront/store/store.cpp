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
#include <filesystem>
#include <utility>

#include "sdk/protocol/wire.h"
#include "simfront/base/clock.h"
#include "simfront/store/sql.h"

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
CREATE TABLE IF NOT EXISTS flow_blocks (
  last_seq INTEGER PRIMARY KEY, first_seq INTEGER NOT NULL, trading_day TEXT NOT NULL,
  broker TEXT NOT NULL, investor TEXT NOT NULL, records BLOB NOT NULL);
CREATE INDEX IF NOT EXISTS flow_blocks_investor ON flow_blocks (trading_day, broker, investor);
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

// Past this size the journal is retired for the commit thread to empty once its rows are
// committed (the other journal takes the writes), or emptied after a commit that left nothing
// unsaved. Emptying it takes milliseconds (the file's blocks are freed).
constexpr std::uint64_t kJournalClearBytes = 16u << 20;
// Journal-secured rows are committed in groups: when the loop is idle, or at these bounds. A
// group writes each page it touched once, and an investor's rows share few pages of the
// investor index, so larger groups write fewer pages a row (with 1,000 investors, groups of
// 10 ms touched about a page of that index for every row). But the loop waits for the group's
// job when it next needs the database, and on a front pinned to one CPU the two take turns: the
// age bound keeps that wait short (at 1,000 orders a second, groups of 200 ms took 1.5-6 ms).
constexpr std::size_t kRowsPerCommit = 8192;
constexpr std::int64_t kCommitAgeMs = 50;
// The serving connection's page cache: the pages a group touches stay in it between commits
// (with SQLite's 2 MiB, a commit of a few thousand rows spilled pages to the log before it
// ended and read back index pages from it).
constexpr const char* kCacheSize = "PRAGMA cache_size=-32768";
// Pages of a new database: the write-ahead log takes a page in two writes (its head, then the
// page), so a group's rows, appended to the table, cost a quarter of the writes in pages four
// times SQLite's 4 KiB. A database keeps the size it was created with.
constexpr const char* kPageSize = "PRAGMA page_size=16384";
// Bytes of the write-ahead log at which the checkpointer is asked (SQLite's own default of 1,000
// pages of 4 KiB), and at which a commit finishes its copy.
constexpr std::int64_t kCheckpointBytes = 1000 * 4096;
constexpr std::int64_t kCheckpointInCommitBytes = 16 * kCheckpointBytes;

}  // namespace

bool IsDamage(int result) {
  const int primary = result & 0xff;
  return primary == SQLITE_CORRUPT || primary == SQLITE_NOTADB;
}

// Prepared statements are kept per SQL text: preparing costs more than running these queries.
Connection::Statement Store::Prepared(const char* sql) {
  Use();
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

using store_sql::Stmt;

std::unique_ptr<Store> Store::Open(const std::string& path, std::string* error, bool power_safe) {
  // No allocation statistics: they take a global lock on every allocation. Refused once SQLite
  // is in use in this process, which costs only speed.
  sqlite3_config(SQLITE_CONFIG_MEMSTATUS, 0);
  // The write-ahead log is read before SQLite does: it would take the log up to the damage as all
  // there is, and write over the rest.
  const std::string wal = path + "-wal", wal_aside = wal + ".damaged";
  struct stat st {};
  if (::stat(wal_aside.c_str(), &st) == 0) {
    *error = wal_aside + " holds a copy of a damaged write-ahead log (see the log of the start that found it): "
             "inspect it, then move it away to start";
    return nullptr;
  }
  const WalScan wal_scan = ScanWriteAheadLog(wal);
  if (wal_scan.damaged() && !CopyFile(wal, wal_aside, error)) return nullptr;
  sqlite3* db = nullptr;
  // The loop and the commit thread use the connection in turn, never at once (Store::Use waits
  // for the thread's job, and CommitThread orders what each wrote): no lock of its own.
  if (sqlite3_open_v2(path.c_str(), &db, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE | SQLITE_OPEN_NOMUTEX,
                      nullptr) != SQLITE_OK) {
    *error = db ? sqlite3_errmsg(db) : "cannot open database";
    sqlite3_close(db);
    return nullptr;
  }
  std::unique_ptr<Store> s(new Store(db, power_safe));
  s->commit_thread_ = std::make_unique<CommitThread>();
  sqlite3_busy_timeout(db, 5000);
  // Only this process opens the database (the data folder is locked); it does so twice, for
  // serving and for the checkpointer, so the locking mode stays the shared one.
  const char* synchronous = power_safe ? "FULL" : "NORMAL";
  if (!s->Exec(kPageSize) || !s->Exec("PRAGMA journal_mode=WAL") || !s->Exec((std::string("PRAGMA synchronous=") + synchronous).c_str()) ||
      !s->Exec(kCacheSize)) {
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
  if (!s->Exec(kSchema) || !s->Exec(store_sql::kNoticeIndex.c_str())) {
    *error = s->error_;
    return nullptr;
  }
  {
    Stmt page(s->Prepared("PRAGMA page_size"));
    if (page.Row()) s->page_bytes_ = page.ColInt(0);
  }
  s->checkpointer_ = Checkpointer::Open(path, synchronous, error);
  if (!s->checkpointer_) return nullptr;
  sqlite3_wal_hook(db, &Store::AfterCommit, s.get());
  s->journal_ = FlowJournal::Open(path + ".flow", error);
  if (!s->journal_) return nullptr;
  s->retired_ = FlowJournal::Open(path + ".flow.2", error);
  if (!s->retired_) return nullptr;
  if (wal_scan.damaged()) {
    *error = s->BehindItsLog(wal_scan, wal, wal_aside);
    return nullptr;  // closing copies what SQLite kept of the log into the database and removes it
  }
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

Store::~Store() {
  commit_thread_.reset();  // its job's rows are in the journal already
  sqlite3_wal_hook(db_, nullptr, nullptr);
  checkpointer_.reset();  // first: the serving connection, closed last, copies what is left
  for (auto& [sql, stmt] : statements_) sqlite3_finalize(stmt);
  sqlite3_close(db_);
}

bool Store::CopyFile(const std::string& from, const std::string& to, std::string* error) {
  std::error_code ec;
  if (std::filesystem::copy_file(from, to, ec)) return true;
  *error = "cannot keep a copy of the damaged write-ahead log " + from + " at " + to + ": " + ec.message();
  return false;
}

// The log lost commits: the flow rows of theirs that the journals keep (they keep every row until
// the database file holds it) go back in at a start after this one; anything else they changed
// is gone.
std::string Store::BehindItsLog(const WalScan& scan, const std::string& wal, const std::string& aside) {
  const std::int64_t last = flow_.LastSeq();
  std::int64_t first_kept = 0, last_kept = 0;
  for (FlowJournal* journal : {journal_.get(), retired_.get()}) {
    for (const FlowRow& r : journal->ReadAll().rows) {
      if (r.seq <= last) continue;
      first_kept = first_kept == 0 ? r.seq : std::min(first_kept, r.seq);
      last_kept = std::max(last_kept, r.seq);
    }
  }
  std::string why = wal + " (the database's write-ahead log) is damaged at byte " + std::to_string(scan.bad_at) +
                    " with " + std::to_string(scan.commits_after) +
                    " commit(s) after it: the database is behind what it committed (its flow rows end at " +
                    std::to_string(last) + "). ";
  if (last_kept == 0)
    why += "The flow journals hold no row after it: flow rows after " + std::to_string(last) + " may be lost. ";
  else if (first_kept > last + 1)
    why += "The flow journals hold rows " + std::to_string(first_kept) + " to " + std::to_string(last_kept) +
           ", which go back in at the next start; flow rows after " + std::to_string(last) + " and before " +
           std::to_string(first_kept) + " may be lost. ";
  else
    why += "Flow rows " + std::to_string(last + 1) + " to " + std::to_string(last_kept) +
           " are in the flow journals and go back in at the next start. ";
  return why +
         "Other changes in those commits (accounts, passwords, deposits, confirmations, parked orders, a "
         "settlement) may be lost. The log was copied to " +
         aside + " for inspection; the front starts once it is moved away.";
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
  Use();
  return ExecOn(db_, sql, &error_, &damaged_);
}

int Store::Changes() { return sqlite3_changes(db_); }

void Store::Journal(const FlowRow& row) { journal_->Add(row); }

bool Store::ExecOn(sqlite3* db, const char* sql, std::string* error, bool* damaged) {
  char* msg = nullptr;
  const int r = sqlite3_exec(db, sql, nullptr, nullptr, &msg);
  if (r == SQLITE_OK) return true;
  *damaged |= IsDamage(r);
  *error = msg ? msg : "sqlite error";
  sqlite3_free(msg);
  return false;
}

bool Store::SqlOpen() const { return sqlite3_get_autocommit(db_) == 0; }

bool Store::Begin() {
  if (open_) return true;  // journal-secured batches still to commit
  // While the commit thread has the connection, a batch that never touches the database (an
  // order's returns are flow rows only) does not wait for it.
  begin_wanted_ = commit_thread_->busy();
  if (!begin_wanted_ && !BeginSql()) return false;
  open_ = true;
  began_ms_ = NowMs();
  flow_.BatchBegun();
  journal_->DropPending();
  return true;
}

bool Store::BeginSql() {
  if (SqlOpen()) return true;
  if (!ExecOn(db_, "BEGIN IMMEDIATE", &error_, &damaged_)) return false;
  changes_at_begin_ = sqlite3_total_changes64(db_);
  return true;
}

// Changes of the open transaction other than flow rows; none while Begin left it to its first use.
std::int64_t Store::OtherChanges() const {
  return begin_wanted_ ? 0 : sqlite3_total_changes64(db_) - changes_at_begin_ - flow_.inserted_in_batch();
}

void Store::Use() {
  Settle();
  // Failing, the statements run on their own; the commit reports the failure.
  if (std::exchange(begin_wanted_, false)) BeginSql();
}

// The outcome of the commit thread's last job: rows it could not commit are inserted again by
// the next transaction (the journal keeps them for a restart meanwhile).
void Store::Settle() {
  if (!commit_thread_ || !commit_thread_->busy()) return;
  commit_thread_->Wait();
  if (background_.ok) {
    if (background_.retiring != nullptr) background_.retiring->AllCommittedBy(checkpointer_->commits());
    return;
  }
  flow_.GiveBack(background_.inserted);
  flow_.GiveBack(background_.rows);
  error_ = background_.error;
  damaged_ |= background_.damaged;
  background_failed_ = true;
}

// Every appended row goes to the journal; a batch with any other change is committed as well.
bool Store::Secure() {
  if (!InTransaction()) return true;
  const std::int64_t others = OtherChanges();
  // Flow rows only: held by the spool now, written to the journal once sent (WriteSpooled).
  if (others == 0 && !power_safe_ && journal_->has_pending() && spool_->Hold(journal_->pending(), journal_->pending_first_seq(), journal_->pending_last_seq())) {
    spooled_batch_ = true;
    return true;
  }
  const bool journaled = !journal_->has_pending() || journal_->Write(power_safe_);
  if (others == 0 && journaled) return true;
  if (!Commit()) return false;
  return journaled || flow_.all_saved();  // rows neither journaled nor stored must not be sent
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
  store_.flow_.InsertPending();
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
  if (!InTransaction()) return !std::exchange(background_failed_, false);
  if (!idle && flow_.in_batch() < kRowsPerCommit && NowMs() - began_ms_ < kCommitAgeMs)
    return !std::exchange(background_failed_, false);
  // Flow rows secured by the journal alone go to the commit thread. A full journal is retired
  // with the group holding its last rows when the other one is empty; the other one, once its
  // rows are copied into the database file, is emptied by the job. Rows of a failed commit, or a
  // batch the spool still holds, are committed here.
  Settle();
  const bool journaled = OtherChanges() == 0 && flow_.all_saved() && !spool_->held() && !journal_->has_pending();
  if (!journaled) {
    const bool earlier = !std::exchange(background_failed_, false);
    return Commit() && earlier;
  }
  const bool retire = journal_->size() > kJournalClearBytes && retired_->size() == 0;
  if (retire) {
    std::swap(journal_, retired_);
    retired_->AllCommittedBy(0);  // once this group is
  }
  CommitInBackground(!retire && Copied(*retired_) ? retired_.get() : nullptr, retire ? retired_.get() : nullptr);
  return !std::exchange(background_failed_, false);
}

bool Store::CopyLog() {
  std::lock_guard copy(checkpointer_->copying());
  const std::uint64_t through = checkpointer_->commits();
  int frames = -1, copied = -1;
  const bool ran = sqlite3_wal_checkpoint_v2(db_, nullptr, SQLITE_CHECKPOINT_PASSIVE, &frames, &copied) == SQLITE_OK;
  checkpointer_->Copied(through, ran, frames, copied);
  return ran && frames >= 0 && copied == frames;
}

bool Store::Copied(const FlowJournal& journal) const {
  return journal.size() > 0 && journal.committed_by() != 0 && checkpointer_->copied() >= journal.committed_by();
}

void Store::CommitInBackground(FlowJournal* empty, FlowJournal* retiring) {
  begin_wanted_ = false;  // the job begins it
  background_ = BackgroundCommit{};
  background_.empty = empty;
  background_.retiring = retiring;
  background_.insert = Prepared(store_sql::kInsertFlow).stmt;
  background_.insert_block = Prepared(store_sql::kInsertFlowBlock).stmt;
  background_.begun = SqlOpen();
  flow_.HandOver(&background_.inserted, &background_.rows);
  open_ = false;
  ++background_commits_;
  commit_thread_->Start([db = db_, job = &background_] { RunBackgroundCommit(db, job); });
}

// On the commit thread, alone on the connection.
void Store::RunBackgroundCommit(sqlite3* db, BackgroundCommit* job) {
  auto exec = [&](const char* sql) { return ExecOn(db, sql, &job->error, &job->damaged); };
  job->ok = (job->begun || exec("BEGIN IMMEDIATE")) && job->insert != nullptr && job->insert_block != nullptr;
  job->ok = job->ok && FlowRows::InsertGrouped({job->insert, &job->error, &job->damaged},
                                               {job->insert_block, &job->error, &job->damaged}, job->rows);
  job->ok = job->ok && exec("COMMIT");
  if (job->ok) {
    job->inserted.clear();  // freed here rather than on the loop
    job->rows.clear();
    // The retired journal's rows are in the database file; the loop writes the other one. Left
    // full when this fails, it is emptied by a later commit.
    if (job->empty != nullptr) job->empty->Clear();
    return;
  }
  if (sqlite3_get_autocommit(db) == 0) {
    const std::string why = job->error;
    exec("ROLLBACK");
    job->error = why;
  }
}

bool Store::Commit() {
  if (!InTransaction()) return true;
  Settle();
  flow_.InsertPending();
  journal_->DropPending();
  begin_wanted_ = false;  // nothing inserted: nothing to begin
  if (!SqlOpen() || Exec("COMMIT")) {
    open_ = false;
    flow_.Committed();
    // Every journaled and spooled row is committed: a full journal is retired, and the retired
    // one emptied once the database file holds its rows.
    if (flow_.all_saved()) {
      if (journal_->size() > kJournalClearBytes && retired_->size() == 0) {
        std::swap(journal_, retired_);
        retired_->AllCommittedBy(checkpointer_->commits());
      }
      if (retired_->size() > 0 && retired_->committed_by() == 0) retired_->AllCommittedBy(checkpointer_->commits());
      if (Copied(*retired_)) retired_->Clear();
      spool_->Release();
    }
    return true;
  }
  const std::string why = error_;
  if (SqlOpen()) Exec("ROLLBACK");
  error_ = why;
  open_ = false;
  // Journaled rows may have reached clients: kept for the next transaction (and the journal
  // keeps them for a restart).
  flow_.CommitFailed();
  return false;
}

// Replaces SQLite's own checkpoint in the commit. The thread is asked at SQLite's usual size and
// copies most of the log, but under steady traffic a commit overtakes every copy and the log
// never starts again. At a larger size the commit finishes the copy itself: it waits for the
// thread's copy in progress, then copies the rest with no other writer, so the log starts again
// at the next write. The wait and the rest are short: the thread has copied and synced the bulk.
int Store::AfterCommit(void* store, sqlite3* db, const char* name, int pages) {
  auto* self = static_cast<Store*>(store);
  const std::int64_t bytes = static_cast<std::int64_t>(pages) * self->page_bytes_;
  self->log_bytes_.store(bytes, std::memory_order_relaxed);
  Checkpointer* checkpointer = self->checkpointer_.get();
  if (checkpointer == nullptr) return SQLITE_OK;
  checkpointer->Committed();
  if (bytes >= kCheckpointInCommitBytes) {
    std::lock_guard copy(checkpointer->copying());
    const std::uint64_t through = checkpointer->commits();
    int frames = -1, copied = -1;
    const bool ran = sqlite3_wal_checkpoint_v2(db, name, SQLITE_CHECKPOINT_PASSIVE, &frames, &copied) == SQLITE_OK;
    if (ran) ++self->checkpoints_in_commit_;
    checkpointer->Copied(through, ran, frames, copied);
  } else if (bytes >= kCheckpointBytes) {
    checkpointer->Nudge();
  }
  return SQLITE_OK;
}

Store::CheckpointCounts Store::checkpoints() const {
  return {checkpointer_ ? checkpointer_->done() : 0, checkpoints_in_commit_, log_bytes_};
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


}  // namespace orvex::sim
