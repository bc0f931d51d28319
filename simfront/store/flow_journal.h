// An append-only file of flow rows that makes a batch of returns durable with one write, ahead
// of the database commit: the rows are sent to clients once they are in this file, and the
// database takes them after. Opening the store puts every row the database lacks back into it.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "simfront/store/flow_row.h"

namespace orvex::sim {

// What a journal holds: the rows of its whole records, and where the first bad bytes are. Bad
// bytes that run to the end are a torn last write; whole records after bad bytes mean damage.
struct JournalScan {
  std::vector<FlowRow> rows;        // before the bad bytes, then those found after them
  std::size_t bad_at = 0;           // offset of the first bad byte; the file's size when none
  std::size_t records_after = 0;    // whole records found past bad_at (0: clean or torn tail)
  std::int64_t last_seq_before = 0;  // seq of the last record before bad_at
  std::int64_t first_seq_after = 0;  // seq of the first record past it
  bool damaged() const { return records_after > 0; }
};

class FlowJournal {
 public:
  ~FlowJournal();
  FlowJournal(const FlowJournal&) = delete;
  FlowJournal& operator=(const FlowJournal&) = delete;

  // Opens or creates the file; null with a message on failure.
  static std::unique_ptr<FlowJournal> Open(const std::string& path, std::string* error);

  // Every whole record in the file, in order (see ScanFlowRecords).
  JournalScan ReadAll() const;
  const std::string& path() const { return path_; }

  // Rows are gathered and written together by Write; `sync`: the data reaches the disk too.
  // False when not all of it is in the file; after a torn write that cannot be cut away, every
  // Write fails.
  void Add(const FlowRow& row);
  bool has_pending() const { return !pending_.empty(); }
  // Sequence numbers of the first and last pending rows.
  std::int64_t pending_first_seq() const { return pending_first_seq_; }
  std::int64_t pending_last_seq() const { return pending_last_seq_; }
  const std::string& pending() const { return pending_; }
  void DropPending() { pending_.clear(); }
  bool Write(bool sync);

  // Empties the file once the database file holds every row of it: committed, and copied out of
  // the write-ahead log (a damaged frame there would lose them, see wal_check.h).
  bool Clear();
  std::uint64_t size() const { return size_; }
  // Every row in the file was committed by the store's commit numbered `commit` (Checkpointer's
  // count); 0 while that is not known. Cleared with the file.
  void AllCommittedBy(std::uint64_t commit) { committed_by_ = commit; }
  std::uint64_t committed_by() const { return committed_by_; }

 private:
  FlowJournal(std::string path, int fd, std::uint64_t size) : path_(std::move(path)), fd_(fd), size_(size) {}
  std::string path_;
  int fd_;
  std::uint64_t size_;
  std::string pending_;
  std::int64_t pending_first_seq_ = 0;
  std::int64_t pending_last_seq_ = 0;
  std::uint64_t committed_by_ = 0;
  bool broken_ = false;
};

// The spool makes a batch durable ahead of the journal under --sync normal: the batch's records
// are copied into this small file, kept mapped and faulted in, before its returns are sent, and
// written to the journal after. A memory copy instead of a write() on every order's way; either
// way the records are in the page cache before a client sees them, so the death of the process
// loses none. The file holds one batch: a head (its length, the file's mark, the sequence numbers
// of its first and last rows), then its records.
class FlowSpool {
 public:
  static constexpr std::size_t kBytes = 1u << 20;
  static constexpr std::size_t kHeadBytes = 64;  // the head; the records from here

  // What is at a spool's path, before it is opened: a spool with its head, or one that cannot
  // say whether it held a batch.
  enum class Found { kWithHead, kMissing, kEmpty, kHeadless };
  static Found Inspect(const std::string& path);
  ~FlowSpool();
  FlowSpool(const FlowSpool&) = delete;
  FlowSpool& operator=(const FlowSpool&) = delete;

  // Opens or creates the file, its blocks allocated (a mapped write never meets a full disk);
  // null with a message on failure.
  static std::unique_ptr<FlowSpool> Open(const std::string& path, std::string* error);
  const std::string& path() const { return path_; }

  // Copies the records in, then marks them held. False when they do not fit, or when records
  // are held already (they are not in the journal or the database yet).
  bool Hold(const std::string& records, std::int64_t first_seq, std::int64_t last_seq);
  bool held() const { return held_; }
  // The held records are somewhere else now.
  void Release();
  // The records held when the file was opened: what a start must put back.
  const std::string& HeldAtOpen() const { return held_at_open_; }
  // Whether a row of that number can belong to the batch held at open: bytes past the batch's
  // end, counted in by a damaged length, hold rows of batches before it.
  bool HeldAtOpenHas(std::int64_t seq) const {
    return held_last_seq_ == 0 || (seq >= held_first_seq_ && seq <= held_last_seq_);
  }
  std::int64_t held_last_seq() const { return held_last_seq_; }
  // The head checked against the batch held at open: a batch's records are numbered one after
  // another from its first, so a run of whole records so numbered from the start of the records,
  // read past the head's length, is the batch. When exactly one field of the head (its length,
  // first or last sequence number) contradicts the run and the other two agree with it, that
  // field is damaged: its name, with the run's records. Empty when they agree, and when more than
  // one field disagrees (then the records are what is damaged).
  const char* wrong_head_field() const { return wrong_head_field_; }
  const std::string& held_run() const { return held_run_; }

 private:
  FlowSpool(std::string path, int fd, char* map);
  void CheckHead();
  std::string path_;
  int fd_;
  char* map_;
  bool held_ = false;
  std::string held_at_open_;
  std::int64_t held_first_seq_ = 0;  // 0: a head written before it kept them
  std::int64_t held_last_seq_ = 0;
  const char* wrong_head_field_ = "";
  std::string held_run_;
};

// Record codec, shared with the tests. Records are checked with the IEEE CRC-32.
std::uint32_t JournalCrc32(const char* p, std::size_t n);
std::string EncodeFlowRecord(const FlowRow& row);
void AppendFlowRecord(std::string& out, const FlowRow& row);
// Decodes the records of `bytes` up to the first incomplete or damaged one.
std::vector<FlowRow> DecodeFlowRecords(const std::string& bytes);
// Decodes every whole record of `bytes`: up to the first bad byte, then whatever whole records
// can be found past it. A record whose sequence number `belongs` refuses counts as bad bytes.
JournalScan ScanFlowRecords(const std::string& bytes, const std::function<bool(std::int64_t)>& belongs = {});

}  // namespace orvex::sim
