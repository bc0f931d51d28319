// The flows' rows: appended by batches, read back for replays and queries.
#include "simfront/store/store.h"

#include <sqlite3.h>

#include <algorithm>
#include <cstring>
#include <utility>

#include "simfront/store/sql.h"

namespace orvex::sim {

using store_sql::Stmt;

bool Store::InsertFlow(const FlowRow& r, bool if_missing) {
  return InsertFlowWith(Prepared(if_missing ? store_sql::kInsertFlowIfMissing : store_sql::kInsertFlow), r);
}

bool Store::InsertFlowWith(PreparedStatement insert, const FlowRow& r) {
  Stmt s(insert);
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
  Stmt s(Prepared(store_sql::kNoticeQuery.c_str()));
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

}  // namespace orvex::sim
