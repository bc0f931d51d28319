// What the store's source files share: the statement wrapper and SQL used by more than one.
// Included only by the store's own files.
#pragma once

#include <sqlite3.h>

#include <cstdint>
#include <string>

#include "sdk/protocol/wire.h"
#include "simfront/store/connection.h"

namespace orvex::sim {

// A result that means the database file is damaged (as opposed to busy, full or misused).
bool IsDamage(int result);

namespace store_sql {

inline constexpr const char* kInsertFlow =
    "INSERT INTO flow (seq, topic, broker, investor, trading_day, type, body) VALUES (?, ?, ?, ?, ?, ?, ?)";
// An investor's returns committed together, as flow records (flow_journal.h), keyed by the
// last one's sequence number (flow_rows.h).
inline constexpr const char* kInsertFlowBlock =
    "INSERT INTO flow_blocks (last_seq, first_seq, trading_day, broker, investor, records) VALUES (?, ?, ?, ?, ?, ?)";
inline constexpr const char* kInsertFlowIfMissing =
    "INSERT OR IGNORE INTO flow (seq, topic, broker, investor, trading_day, type, body) VALUES (?, ?, ?, ?, ?, ?, ?)";

// A cached prepared statement with positional binding, reset for its next use on scope exit.
class Stmt {
 public:
  explicit Stmt(Connection::Statement p) : s_(p.stmt), error_(p.error), damaged_(p.damaged) {}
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
  // Bound without a copy: `v` outlives this statement's use (its bindings are cleared with it).
  Stmt& TextKept(const std::string& v) {
    sqlite3_bind_text(s_, ++n_, v.data(), static_cast<int>(v.size()), SQLITE_STATIC);
    return *this;
  }
  Stmt& BlobKept(const std::string& v) {
    sqlite3_bind_blob(s_, ++n_, v.data(), static_cast<int>(v.size()), SQLITE_STATIC);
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

// Trading notices have an index of their own, so that asking for them costs the notices, not
// the investor's whole flow. The planner takes a partial index only for a query that names its
// condition literally, hence the type spelled out in both.
inline const std::string kNoticeCondition = "topic = 1 AND type = " + std::to_string(wire::kOnRtnTradingNotice);
inline const std::string kNoticeIndex =
    "CREATE INDEX IF NOT EXISTS flow_notice ON flow (trading_day, broker, investor, seq) WHERE " + kNoticeCondition;
inline const std::string kNoticeArm =
    "SELECT seq, topic, broker, investor, trading_day, type, body FROM flow INDEXED BY flow_notice "
    "WHERE trading_day = ?1 AND broker = ?2 AND " + kNoticeCondition;
inline const std::string kNoticeQuery = kNoticeArm + " AND investor = '' UNION ALL " + kNoticeArm +
                                        " AND investor = ?3 AND ?3 <> '' ORDER BY seq";

}  // namespace store_sql
}  // namespace orvex::sim
