// The flows' rows: appended by batches, read back for replays and queries.
#include "simfront/store/flow_rows.h"

#include <sqlite3.h>

#include <algorithm>
#include <cstring>
#include <utility>

#include "simfront/store/flow_body.h"
#include "simfront/store/sql.h"

namespace orvex::sim {

using store_sql::Stmt;

bool FlowRows::Insert(const FlowRow& r, bool if_missing) {
  return InsertWith(db_.Prepared(if_missing ? store_sql::kInsertFlowIfMissing : store_sql::kInsertFlow), r);
}

bool FlowRows::InsertWith(Connection::Statement insert, const FlowRow& r) {
  Stmt s(insert);
  return s.Int(r.seq).Int(static_cast<int>(r.topic)).TextKept(r.broker).TextKept(r.investor).TextKept(r.trading_day)
      .Int(r.type).BlobKept(r.body).Run();
}

// Sequence numbers come from memory, not the database, so that rows whose commit is still to
// come never share a number.
std::int64_t FlowRows::Append(const FlowRowView& row) {
  FlowRow r{last_seq_ + 1, row.topic, row.broker, row.investor, row.trading_day, row.type,
            PackFlowBody(row.type, row.body)};
  if (!batch_.InTransaction()) {
    if (!Insert(r, false)) return 0;
    return last_seq_ = r.seq;
  }
  // In a batch the row goes to the journal now and to the database after the batch is sent.
  last_seq_ = r.seq;
  batch_.Journal(r);
  pending_rows_.push_back(std::move(r));
  return last_seq_;
}

void FlowRows::InsertPending() {
  batch_.Settle();  // a failed job's rows join unsaved_rows_ before they are walked
  if (!batch_.InTransaction() || (pending_rows_.empty() && unsaved_rows_.empty())) return;
  std::vector<FlowRow> still;
  for (std::vector<FlowRow>* rows : {&unsaved_rows_, &pending_rows_}) {
    for (FlowRow& r : *rows) {
      if (!Insert(r, false)) {
        still.push_back(std::move(r));
        continue;
      }
      ++inserts_in_batch_;
      txn_rows_.push_back(std::move(r));
    }
  }
  pending_rows_.clear();
  unsaved_rows_ = std::move(still);
}

void FlowRows::BatchBegun() {
  inserts_in_batch_ = 0;
  txn_rows_.clear();
}

void FlowRows::HandOver(std::vector<FlowRow>* inserted, std::vector<FlowRow>* to_insert) {
  *inserted = std::move(txn_rows_);
  *to_insert = std::move(pending_rows_);
  txn_rows_.clear();
  pending_rows_.clear();
}

void FlowRows::CommitFailed() {
  for (FlowRow& r : txn_rows_) unsaved_rows_.push_back(std::move(r));
  txn_rows_.clear();
}

void FlowRows::GiveBack(std::vector<FlowRow>& rows) {
  for (FlowRow& r : rows) unsaved_rows_.push_back(std::move(r));
  rows.clear();
}

namespace {

Rows<FlowRow> ReadRows(Stmt& s) {
  Rows<FlowRow> v;
  while (s.Row()) {
    FlowRow r;
    r.seq = s.ColInt(0);
    r.topic = static_cast<Topic>(s.ColInt(1));
    r.broker = s.ColText(2);
    r.investor = s.ColText(3);
    r.trading_day = s.ColText(4);
    r.type = static_cast<int>(s.ColInt(5));
    r.body = UnpackFlowBody(r.type, s.ColText(6));
    v.push_back(std::move(r));
  }
  v.ok = s.Complete();
  return v;
}

}  // namespace

// A private flow is read as two ranges of the investor index merged in order, the broker's rows
// to all its investors and the investor's own: reading it costs the investor's rows, whatever
// the other investors did today.
Rows<FlowRow> FlowRows::Read(Topic topic, const std::string& broker, const std::string& investor,
                             const std::string& day, std::int64_t after, std::size_t limit) {
  InsertPending();
  const std::int64_t most = limit == 0 ? -1 : static_cast<std::int64_t>(limit);
  if (topic == Topic::kPublic) {
    Stmt s(db_.Prepared("SELECT seq, topic, broker, investor, trading_day, type, body FROM flow "
                    "WHERE trading_day = ? AND topic = 0 AND seq > ? ORDER BY seq LIMIT ?"));
    s.Text(day).Int(after).Int(most);
    return ReadRows(s);
  }
  Stmt s(db_.Prepared("SELECT seq, topic, broker, investor, trading_day, type, body FROM flow INDEXED BY flow_investor "
                  "WHERE trading_day = ?1 AND topic = 1 AND broker = ?2 AND investor = '' AND seq > ?3 "
                  "UNION ALL "
                  "SELECT seq, topic, broker, investor, trading_day, type, body FROM flow INDEXED BY flow_investor "
                  "WHERE trading_day = ?1 AND topic = 1 AND broker = ?2 AND investor = ?4 AND ?4 <> '' AND seq > ?3 "
                  "ORDER BY seq LIMIT ?5"));
  s.Text(day).Text(broker).Int(after).Text(investor).Int(most);
  return ReadRows(s);
}

Rows<FlowRow> FlowRows::ReadNotices(const std::string& broker, const std::string& investor, const std::string& day) {
  InsertPending();
  Stmt s(db_.Prepared(store_sql::kNoticeQuery.c_str()));
  s.Text(day).Text(broker).Text(investor);
  return ReadRows(s);
}

Rows<FlowRow> FlowRows::ReadPrivateDay(const std::string& day) {
  InsertPending();
  Stmt s(db_.Prepared(
      "SELECT seq, broker, investor, type, body FROM flow WHERE trading_day = ? AND topic = 1 ORDER BY seq"));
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
    r.body = UnpackFlowBody(r.type, s.ColText(4));
    v.push_back(std::move(r));
  }
  v.ok = s.Complete();
  return v;
}

std::int64_t FlowRows::LastSeq() {
  InsertPending();
  Stmt s(db_.Prepared("SELECT COALESCE(MAX(seq), 0) FROM flow"));
  return s.Row() ? s.ColInt(0) : 0;
}

}  // namespace orvex::sim
