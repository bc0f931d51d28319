// The front's durable state in SQLite (WAL journal), with a flow journal beside it for the
// returns of each batch: a change acknowledged to a client survives a kill -9 of the front, and
// with `power_safe` a power cut as well. One Store per process, used from the event loop.
//   Store       the connection, its batches and their commits, meta, starting from what a kill left
//   Accounts    investors, lockouts, applications, statements, confirmations (accounts.h)
//   FlowRows    the flows' rows, appended by the batches and read back (flow_rows.h)
//   DayState    settled prices, the market, statuses, parked orders, lots (day_state.h)
// The three are rows of the one connection, written inside the store's batches. Its Checkpointer
// copies the write-ahead log into the database on a thread of its own, and its CommitThread
// commits groups of journaled flow rows on another (the front's threads: main.cpp).
#pragma once

#include <atomic>
#include <cstdint>
#include <memory>
#include <optional>
#include <unordered_map>
#include <string>
#include <vector>

#include "simfront/store/accounts.h"
#include "simfront/store/checkpointer.h"
#include "simfront/store/commit_thread.h"
#include "simfront/store/connection.h"
#include "simfront/store/day_state.h"
#include "simfront/store/flow_journal.h"
#include "simfront/store/flow_row.h"
#include "simfront/store/flow_rows.h"
#include "simfront/store/wal_check.h"

struct sqlite3;

namespace orvex::sim {

class Store final : private Connection, private FlowRows::Batch {
 public:
  // Opens or creates the database; null with a message on failure, also when SQLite's quick
  // check finds the database damaged. `power_safe`: every commit
  // is synced to the disk (survives a power cut); otherwise it is handed to the system (survives
  // a kill -9 of the front, costs no disk sync per commit).
  static std::unique_ptr<Store> Open(const std::string& path, std::string* error, bool power_safe = true);
  ~Store();
  Store(const Store&) = delete;
  Store& operator=(const Store&) = delete;

  // The rows by job, all in this store's database and its batches.
  Accounts& accounts() { return accounts_; }
  FlowRows& flow() { return flow_; }
  DayState& day() { return day_; }

  std::optional<std::string> GetMeta(const std::string& key);
  bool SetMeta(const std::string& key, const std::string& value);
  // Atomically increments an integer kept in meta and returns the new value.
  std::int64_t NextCounter(const std::string& key, std::int64_t first);

  // A batch of changes: Begin, the changes, Secure before anything of the batch is sent to a
  // client, then CommitIfDue. Secure makes the batch durable: its flow rows are written to the
  // flow journal (one write; under --sync normal a batch of flow rows only is held in the flow
  // spool and written after it is sent); a batch that only added flow rows keeps its transaction open for
  // the batches after it, any other batch is committed there and then. Flow rows reach the
  // database after the batch is sent (reads of the flow see them at once). Begin continues an
  // open transaction. The steps of a batch, with the event loop's: main.cpp.
  bool Begin();
  bool Secure();
  // After the batch is sent: a batch Secure held in the flow spool goes to the journal.
  bool WriteSpooled();
  // Commits when `idle` (no work waiting) or when the open transaction has grown or aged enough:
  // a group of journaled flow rows on the commit thread (the loop goes on; the next use of the
  // database waits for it), anything else here. False when this commit, or the last one on the
  // commit thread, failed; the rows of a failed commit are inserted again by the next.
  bool CommitIfDue(bool idle);
  bool Commit();
  bool InTransaction() const override { return open_; }
  // Commits handed to the commit thread so far.
  std::uint64_t background_commits() const { return background_commits_; }

  // Changes that stand or fall together inside the batch: undone when the scope ends without Keep.
  // Not for flow rows: they are sent as soon as the batch is secured.
  class AllOrNothing {
   public:
    explicit AllOrNothing(Store& store);
    ~AllOrNothing();
    AllOrNothing(const AllOrNothing&) = delete;
    AllOrNothing& operator=(const AllOrNothing&) = delete;
    bool ok() const { return open_; }
    bool Keep();

   private:
    Store& store_;
    bool open_;
  };

  // Checkpoints of the write-ahead log: run by the checkpointer's thread, and run inside a commit
  // because the log outgrew what the thread keeps up with.
  struct CheckpointCounts {
    std::uint64_t background = 0;
    std::uint64_t in_commit = 0;
    std::int64_t log_bytes = 0;  // in the log after the last commit
  };
  CheckpointCounts checkpoints() const;

  const std::string& last_error() const { return error_; }
  // SQLite found the database damaged ("malformed"): nothing more may be served from it.
  bool damaged() const { return damaged_; }

 private:
  Store(sqlite3* db, bool power_safe) : db_(db), power_safe_(power_safe) {}
  // The connection, for the parts.
  Statement Prepared(const char* sql) override;
  bool Exec(const char* sql) override;
  int Changes() override;
  // The batch, for the flow rows.
  void Journal(const FlowRow& row) override;
  void Settle() override;

  static bool ExecOn(sqlite3* db, const char* sql, std::string* error, bool* damaged);
  static bool CopyFile(const std::string& from, const std::string& to, std::string* error);
  // Why the start is refused when the write-ahead log lost commits, with what may be lost.
  std::string BehindItsLog(const WalScan& scan, const std::string& wal, const std::string& aside);
  // SQLite's quick check; false with its findings, or the error that stopped it.
  bool QuickCheck(std::string* problems);
  bool RecoverJournal();
  // False, with the refusal in error_, when the spool at `path` cannot say what it held.
  bool SpoolCanSay(const std::string& path);
  // Before the loop touches the connection: the commit thread's job is over and its outcome
  // taken, and a transaction Begin left to its first use is begun.
  void Use();
  bool BeginSql();
  bool SqlOpen() const;
  std::int64_t OtherChanges() const;
  // Hands the open transaction and its rows to the commit thread, which empties `empty` (if
  // given, a journal whose rows are in the database file) once they are committed; `retiring`,
  // a journal whose last rows are in this group, is known to be all committed after it.
  void CommitInBackground(FlowJournal* empty, FlowJournal* retiring);
  // The journal holds rows, all of them committed and copied out of the write-ahead log.
  bool Copied(const FlowJournal& journal) const;
  // Copies the whole write-ahead log into the database file, here and now; false when some of
  // it is left.
  bool CopyLog();
  // What a commit on the commit thread did; read by the loop after CommitThread::Wait.
  struct BackgroundCommit {
    sqlite3_stmt* insert = nullptr;
    sqlite3_stmt* insert_block = nullptr;
    FlowJournal* empty = nullptr;     // a retired journal whose rows are in the database file
    FlowJournal* retiring = nullptr;  // a journal just retired, whose last rows are in this commit
    bool begun = false;             // the transaction is open (rows of reads inserted in it)
    std::vector<FlowRow> inserted;  // already in it
    std::vector<FlowRow> rows;      // to insert
    bool ok = false;
    std::string error;
    bool damaged = false;
  };
  static void RunBackgroundCommit(sqlite3* db, BackgroundCommit* job);
  // After each commit, with the pages in the write-ahead log.
  static int AfterCommit(void* store, sqlite3* db, const char* name, int pages);

  sqlite3* db_;
  const bool power_safe_;
  std::unordered_map<const char*, sqlite3_stmt*> statements_;
  std::string error_;
  bool damaged_ = false;
  std::unique_ptr<FlowJournal> journal_;  // the loop writes this one
  std::unique_ptr<FlowJournal> retired_;  // the other: empty, or full and emptied by the commit thread
  std::unique_ptr<FlowSpool> spool_;
  std::unique_ptr<Checkpointer> checkpointer_;  // closed before db_
  // Written by whichever thread commits (the hook runs in the commit).
  std::atomic<std::uint64_t> checkpoints_in_commit_{0};
  std::atomic<std::int64_t> log_bytes_{0};
  std::int64_t page_bytes_ = 4096;  // the database's page size
  std::unique_ptr<CommitThread> commit_thread_;  // stopped before db_ closes
  BackgroundCommit background_;
  std::uint64_t background_commits_ = 0;
  bool background_failed_ = false;  // to report at the next CommitIfDue
  bool open_ = false;               // between Begin and the commit
  bool begin_wanted_ = false;       // Begin found the commit thread busy: begun on first use
  bool spooled_batch_ = false;  // this batch is held by the spool, not yet in the journal
  std::int64_t began_ms_ = 0;
  std::int64_t changes_at_begin_ = 0;  // database changes counted at BEGIN
  Accounts accounts_{*this};
  FlowRows flow_{*this, *this};
  DayState day_{*this};
};

}  // namespace orvex::sim
