// The flows' rows: appended by batches, read back for replays and queries.
#include "simfront/store/flow_rows.h"

#include <sqlite3.h>

#include <algorithm>
#include <cstring>
#include <iterator>
#include <unordered_map>
#include <utility>

#include "simfront/store/flow_body.h"
#include "simfront/store/flow_journal.h"
#include "simfront/store/sql.h"

namespace orvex::sim {

using store_sql::Stmt;

bool FlowRows::Insert(const FlowRow& r, bool if_missing) {
  return InsertWith(db_.Prepared(if_missing ? store_sql::kInsertFlowIfMissing : store_sql::kInsertFlow), r);
}

namespace {

// Returns of one investor, the bulk of a flow; the trading notices keep an index of their own.
bool InBlock(const FlowRow& r) {
  return r.topic == Topic::kPrivate && !r.investor.empty() && r.type != wire::kOnRtnTradingNotice;
}

// Rows a block holds at most: a replay reads a chunk of rows at a time, and the blocks it
// decodes for one are not much more than the chunk.
constexpr std::size_t kBlockRows = 256;

bool InsertBlock(Connection::Statement block, const std::vector<const FlowRow*>& rows, std::size_t from,
                 std::size_t to, std::string& records) {
  records.clear();
  for (std::size_t i = from; i < to; ++i) AppendFlowRecord(records, *rows[i]);
  const FlowRow& first = *rows[from];
  Stmt s(block);
  return s.Int(rows[to - 1]->seq).Int(first.seq).TextKept(first.trading_day).TextKept(first.broker)
      .TextKept(first.investor).BlobKept(records).Run();
}

}  // namespace

bool FlowRows::InsertGrouped(Connection::Statement insert, Connection::Statement block,
                             const std::vector<FlowRow>& rows) {
  std::unordered_map<std::string, std::vector<const FlowRow*>> of;
  std::vector<const std::vector<const FlowRow*>*> order;  // the investors as they came
  for (const FlowRow& r : rows) {
    if (!InBlock(r)) {
      if (!InsertWith(insert, r)) return false;
      continue;
    }
    auto& mine = of[r.trading_day + '\n' + r.broker + '\n' + r.investor];
    if (mine.empty()) order.push_back(&mine);
    mine.push_back(&r);
  }
  std::string records;
  for (const auto* mine : order)
    for (std::size_t from = 0; from < mine->size(); from += kBlockRows)
      if (!InsertBlock(block, *mine, from, std::min(mine->size(), from + kBlockRows), records)) return false;
  return true;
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

// The rows of the blocks `s` reads (their records first), with seq > after: the first `limit` of
// them (0: all) when the blocks come in order. A block that does not decode whole fails the read.
void ReadBlocks(Stmt& s, std::int64_t after, std::size_t limit, Rows<FlowRow>* out) {
  while ((limit == 0 || out->size() < limit) && s.Row()) {
    const std::string records = s.ColText(0);
    JournalScan scan = ScanFlowRecords(records);
    if (scan.bad_at != records.size()) out->ok = false;
    scan.rows.resize(scan.rows.size() - scan.records_after);
    for (FlowRow& r : scan.rows) {
      if (r.seq <= after) continue;
      r.body = UnpackFlowBody(r.type, std::move(r.body));
      out->push_back(std::move(r));
    }
  }
  out->ok = out->ok && s.Complete();
  if (limit != 0 && out->size() > limit) out->resize(limit);
}

// Two reads in order of sequence, as one (its first `limit`, 0: all).
Rows<FlowRow> Merged(Rows<FlowRow> a, Rows<FlowRow> b, std::size_t limit) {
  if (b.empty() && b.ok) return a;
  Rows<FlowRow> v;
  v.ok = a.ok && b.ok;
  v.reserve(a.size() + b.size());
  std::merge(std::make_move_iterator(a.begin()), std::make_move_iterator(a.end()), std::make_move_iterator(b.begin()),
             std::make_move_iterator(b.end()), std::back_inserter(v),
             [](const FlowRow& x, const FlowRow& y) { return x.seq < y.seq; });
  if (limit != 0 && v.size() > limit) v.resize(limit);
  return v;
}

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
  Rows<FlowRow> rows;
  {
    Stmt s(db_.Prepared("SELECT seq, topic, broker, investor, trading_day, type, body FROM flow INDEXED BY flow_investor "
                    "WHERE trading_day = ?1 AND topic = 1 AND broker = ?2 AND investor = '' AND seq > ?3 "
                    "UNION ALL "
                    "SELECT seq, topic, broker, investor, trading_day, type, body FROM flow INDEXED BY flow_investor "
                    "WHERE trading_day = ?1 AND topic = 1 AND broker = ?2 AND investor = ?4 AND ?4 <> '' AND seq > ?3 "
                    "ORDER BY seq LIMIT ?5"));
    s.Text(day).Text(broker).Int(after).Text(investor).Int(most);
    rows = ReadRows(s);
  }
  if (investor.empty()) return rows;
  Rows<FlowRow> blocked;
  Stmt b(db_.Prepared("SELECT records FROM flow_blocks INDEXED BY flow_blocks_investor "
                      "WHERE trading_day = ?1 AND broker = ?2 AND investor = ?3 AND last_seq > ?4 ORDER BY last_seq"));
  b.Text(day).Text(broker).Text(investor).Int(after);
  ReadBlocks(b, after, limit, &blocked);
  return Merged(std::move(rows), std::move(blocked), limit);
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
  Rows<FlowRow> blocked;
  Stmt b(db_.Prepared("SELECT records FROM flow_blocks INDEXED BY flow_blocks_investor WHERE trading_day = ?"));
  b.Text(day);
  ReadBlocks(b, 0, 0, &blocked);
  std::sort(blocked.begin(), blocked.end(), [](const FlowRow& x, const FlowRow& y) { return x.seq < y.seq; });
  return Merged(std::move(v), std::move(blocked), 0);
}

std::int64_t FlowRows::LastSeq() {
  InsertPending();
  Stmt s(db_.Prepared("SELECT COALESCE(MAX(seq), 0) FROM flow"));
  return std::max(s.Row() ? s.ColInt(0) : 0, LastSeqInBlocks());
}

std::int64_t FlowRows::LastSeqInBlocks() {
  Stmt s(db_.Prepared("SELECT COALESCE(MAX(last_seq), 0) FROM flow_blocks"));
  return s.Row() ? s.ColInt(0) : 0;
}

}  // namespace orvex::sim
