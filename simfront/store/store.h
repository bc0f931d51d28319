// The front's durable state in SQLite (WAL journal), with a flow journal beside it for the
// returns of each batch: a change acknowledged to a client survives a kill -9 of the front, and
// with `power_safe` a power cut as well. One Store per process, used from the event loop; its
// Checkpointer copies the write-ahead log into the database on a thread of its own, and its
// CommitThread commits groups of journaled flow rows on another.
#pragma once

#include <atomic>
#include <cstdint>
#include <memory>
#include <optional>
#include <unordered_map>
#include <string>
#include <vector>

#include "simfront/store/checkpointer.h"
#include "simfront/store/commit_thread.h"
#include "simfront/store/flow_journal.h"
#include "simfront/store/flow_row.h"

struct sqlite3;
struct sqlite3_stmt;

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

// A parked order ('o') or parked cancel ('a') with its structure and the session that sent it.
struct ParkedRow {
  char kind = 'o';
  std::string id;
  std::string broker;
  std::string investor;
  int front_id = 0;
  int session_id = 0;
  std::string body;
};

// What is left of an opening trade at a settlement.
struct LotRow {
  std::string broker;
  std::string investor;
  std::string instrument;
  char direction = '0';
  char hedge = '1';
  std::string open_date;
  std::string trade_id;
  double open_price = 0;
  double settlement = 0;  // settlement price it was carried at
  int volume = 0;
};

// The rows of a list read. `ok` is false when the read failed (the reason is the store's
// last_error()); the rows read before the failure are kept.
template <class T>
struct Rows : std::vector<T> {
  bool ok = true;
};

class Store {
 public:
  // A cached statement, and where its failures are written (used by the store's own code).
  struct PreparedStatement {
    sqlite3_stmt* stmt;
    std::string* error;
    bool* damaged;
  };
  // Opens or creates the database; null with a message on failure, also when SQLite's quick
  // check finds the database damaged. `power_safe`: every commit
  // is synced to the disk (survives a power cut); otherwise it is handed to the system (survives
  // a kill -9 of the front, costs no disk sync per commit).
  static std::unique_ptr<Store> Open(const std::string& path, std::string* error, bool power_safe = true);
  ~Store();
  Store(const Store&) = delete;
  Store& operator=(const Store&) = delete;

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
  // open transaction.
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
  bool InTransaction() const { return open_; }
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
  // Of the rows of `kind` whose key starts with `prefix`, deletes the least recently written until
  // `keep` are left, never one locked at `now` (unix seconds); false on a failure.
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

  // The new sequence number, 0 on failure; `stored`, if given, is pointed at the row as kept
  // (valid until the next append).
  std::int64_t AppendFlow(FlowRow row, const FlowRow** stored = nullptr);
  // Rows of `topic` for `day` with seq > after (the first `limit` of them; 0: all); private rows
  // of the broker addressed to the investor or to all its investors.
  Rows<FlowRow> ReadFlow(Topic topic, const std::string& broker, const std::string& investor,
                                const std::string& day, std::int64_t after, std::size_t limit = 0);
  // The trading notices of `day` to the investor and to every investor of its broker, in order.
  Rows<FlowRow> ReadNotices(const std::string& broker, const std::string& investor, const std::string& day);
  std::int64_t LastFlowSeq();
  // Every private row of `day`, all investors, in order.
  Rows<FlowRow> ReadPrivateDay(const std::string& day);

  // Prices of the last settlement, which the next trading day opens from.
  struct SettledPrice {
    std::string instrument;
    double settlement = 0;
    double close = 0;
    double open_interest = 0;
  };
  bool PutSettledPrices(const std::vector<SettledPrice>& prices);
  Rows<SettledPrice> ListSettledPrices();

  // The intraday market of `day`, snapshot by instrument (a market data structure each), so that
  // a restart opens where the day was. ClearMarket drops every snapshot (a new day).
  struct MarketRow {
    std::string instrument;
    std::string body;
  };
  bool PutMarket(const std::string& day, const std::vector<MarketRow>& rows);
  bool ClearMarket();
  Rows<MarketRow> ListMarket(const std::string& day);

  bool SetInstrumentStatus(const std::string& instrument, char status, const std::string& enter_time);
  Rows<std::pair<std::string, char>> InstrumentStatuses();

  bool PutParked(const ParkedRow& row);
  Rows<ParkedRow> ListParked();
  bool DeleteParked(char kind, const std::string& id);

  // The positions carried into the current trading day.
  bool ReplaceLots(const std::vector<LotRow>& rows);
  Rows<LotRow> ListLots();
  // A settled account: the new balance carried forward, the day's cash movements cleared.
  bool CarryBalance(const std::string& broker, const std::string& investor, double balance);

  // Checkpoints of the write-ahead log: run by the checkpointer's thread, and run inside a commit
  // because the log outgrew what the thread keeps up with.
  struct CheckpointCounts {
    std::uint64_t background = 0;
    std::uint64_t in_commit = 0;
    int log_pages = 0;  // in the log after the last commit
  };
  CheckpointCounts checkpoints() const;

  const std::string& last_error() const { return error_; }
  // SQLite found the database damaged ("malformed"): nothing more may be served from it.
  bool damaged() const { return damaged_; }

 private:
  Store(sqlite3* db, bool power_safe) : db_(db), power_safe_(power_safe) {}
  bool Exec(const char* sql);
  static bool ExecOn(sqlite3* db, const char* sql, std::string* error, bool* damaged);
  // SQLite's quick check; false with its findings, or the error that stopped it.
  bool QuickCheck(std::string* problems);
  PreparedStatement Prepared(const char* sql);  // keyed by the address of a constant SQL text
  bool InsertFlow(const FlowRow& row, bool if_missing);
  static bool InsertFlowWith(PreparedStatement insert, const FlowRow& row);
  bool RecoverJournal();
  // False, with the refusal in error_, when the spool at `path` cannot say what it held.
  bool SpoolCanSay(const std::string& path);
  // Puts the rows appended in this transaction, and journaled rows whose commit failed, into the
  // database; rows it cannot insert wait for the next call.
  void InsertPending();
  // Before the loop touches the connection: the commit thread's job is over and its outcome
  // taken, and a transaction Begin left to its first use is begun.
  void Use();
  void Settle();
  bool BeginSql();
  bool SqlOpen() const;
  std::int64_t OtherChanges() const;
  // Hands the open transaction and its rows to the commit thread, which empties `empty_after`
  // (if given) once they are committed.
  void CommitInBackground(FlowJournal* empty_after);
  // What a commit on the commit thread did; read by the loop after CommitThread::Wait.
  struct BackgroundCommit {
    sqlite3_stmt* insert = nullptr;
    FlowJournal* empty_after = nullptr;  // a retired journal, whose rows are all in this commit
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
  std::atomic<int> log_pages_{0};
  std::unique_ptr<CommitThread> commit_thread_;  // stopped before db_ closes
  BackgroundCommit background_;
  std::uint64_t background_commits_ = 0;
  bool background_failed_ = false;  // to report at the next CommitIfDue
  bool open_ = false;               // between Begin and the commit
  bool begin_wanted_ = false;       // Begin found the commit thread busy: begun on first use
  bool spooled_batch_ = false;  // this batch is held by the spool, not yet in the journal
  std::int64_t last_seq_ = 0;
  std::int64_t began_ms_ = 0;
  std::int64_t changes_at_begin_ = 0;  // database changes counted at BEGIN
  std::int64_t flow_inserts_ = 0;      // flow rows inserted since
  std::vector<FlowRow> pending_rows_;  // appended in this transaction, not yet inserted
  FlowRow inserted_;                   // the last row appended outside a transaction
  std::vector<FlowRow> txn_rows_;      // inserted in the open transaction
  std::vector<FlowRow> unsaved_rows_;  // journaled, their insert or commit failed: inserted again
};

}  // namespace orvex::sim
