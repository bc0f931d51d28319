// The flows' rows: numbered from memory, appended by the store's batches, inserted into the
// database once their batch is sent, read back for replays and queries. A read sees every row
// appended, whether inserted yet or not. Rows held here, in the journals and in the database
// keep their bodies packed; reads give them back as sent.
// The database keeps a row in `flow`, or, for an investor's own returns committed by the commit
// thread, in a block of `flow_blocks` with that investor's other returns of the same commit: a
// commit writes one database row a block, not one a return. Reads merge the two by sequence.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "simfront/store/connection.h"
#include "simfront/store/flow_row.h"

namespace orvex::sim {

class FlowRows {
 public:
  // What the rows ask of the batch they are appended in (the store).
  class Batch {
   public:
    // A batch is open: a row appended now is journaled, and inserted after the batch is sent.
    virtual bool InTransaction() const = 0;
    virtual void Journal(const FlowRow& row) = 0;
    // The commit thread's last job is over; the rows it could not commit are given back (GiveBack).
    virtual void Settle() = 0;

   protected:
    ~Batch() = default;
  };

  FlowRows(Connection& db, Batch& batch) : db_(db), batch_(batch) {}

  // The new sequence number, 0 on failure. Its body is kept packed (flow_body.h) and read back
  // as it was given; a FlowRow's seq is not read.
  std::int64_t Append(const FlowRowView& row);
  std::int64_t Append(const FlowRow& row) {
    return Append({row.topic, row.broker, row.investor, row.trading_day, row.type, row.body});
  }
  // Rows of `topic` for `day` with seq > after (the first `limit` of them; 0: all); private rows
  // of the broker addressed to the investor or to all its investors.
  Rows<FlowRow> Read(Topic topic, const std::string& broker, const std::string& investor, const std::string& day,
                     std::int64_t after, std::size_t limit = 0);
  // The trading notices of `day` to the investor and to every investor of its broker, in order.
  Rows<FlowRow> ReadNotices(const std::string& broker, const std::string& investor, const std::string& day);
  std::int64_t LastSeq();
  // Every private row of `day`, all investors, in order.
  Rows<FlowRow> ReadPrivateDay(const std::string& day);

 private:
  // The batch's side of the rows, for the store alone.
  friend class Store;

  bool Insert(const FlowRow& row, bool if_missing);
  static bool InsertWith(Connection::Statement insert, const FlowRow& row);
  // Inserts `rows` (in order): an investor's own returns in blocks with `block`, others with
  // `insert`. Every row up to a block's last is in the database once this commits.
  static bool InsertGrouped(Connection::Statement insert, Connection::Statement block, const std::vector<FlowRow>& rows);
  // The highest sequence number kept in a block: every row up to it is in the database.
  std::int64_t LastSeqInBlocks();
  // Puts the rows appended in this transaction, and journaled rows whose commit failed, into the
  // database; rows it cannot insert wait for the next call.
  void InsertPending();
  void BatchBegun();
  // Rows inserted since the batch began (the batch's other changes are the rest).
  std::int64_t inserted_in_batch() const { return inserts_in_batch_; }
  // Rows of the open transaction, inserted or not.
  std::size_t in_batch() const { return pending_rows_.size() + txn_rows_.size(); }
  // No journaled row waits to be inserted again after a failed commit.
  bool all_saved() const { return unsaved_rows_.empty(); }
  // The open transaction's rows, for the commit thread: those inserted and those to insert.
  void HandOver(std::vector<FlowRow>* inserted, std::vector<FlowRow>* to_insert);
  void Committed() { txn_rows_.clear(); }
  // Journaled rows may have reached clients: kept for the next transaction.
  void CommitFailed();
  // Rows of a failed commit on the commit thread, inserted again by the next transaction.
  void GiveBack(std::vector<FlowRow>& rows);
  // After the journals' rows are in the database: numbering goes on from the last one.
  void Recovered() { last_seq_ = LastSeq(); }

  Connection& db_;
  Batch& batch_;
  std::int64_t last_seq_ = 0;
  std::int64_t inserts_in_batch_ = 0;
  std::vector<FlowRow> pending_rows_;  // appended in this transaction, not yet inserted
  std::vector<FlowRow> txn_rows_;      // inserted in the open transaction
  std::vector<FlowRow> unsaved_rows_;  // journaled, their insert or commit failed: inserted again
};

}  // namespace orvex::sim
