// An append-only file of flow rows that makes a batch of returns durable with one write, ahead
// of the database commit: the rows are sent to clients once they are in this file, and the
// database takes them after. Opening the store puts every row the database lacks back into it.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "simfront/flow_row.h"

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
  void DropPending() { pending_.clear(); }
  bool Write(bool sync);

  // Empties the file once the database holds every row of it.
  bool Clear();
  std::uint64_t size() const { return size_; }

 private:
  FlowJournal(std::string path, int fd, std::uint64_t size) : path_(std::move(path)), fd_(fd), size_(size) {}
  std::string path_;
  int fd_;
  std::uint64_t size_;
  std::string pending_;
  bool broken_ = false;
};

// Record codec, shared with the tests. Records are checked with the IEEE CRC-32.
std::uint32_t JournalCrc32(const char* p, std::size_t n);
std::string EncodeFlowRecord(const FlowRow& row);
// Decodes the records of `bytes` up to the first incomplete or damaged one.
std::vector<FlowRow> DecodeFlowRecords(const std::string& bytes);
// Decodes every whole record of `bytes`: up to the first bad byte, then whatever whole records
// can be found past it.
JournalScan ScanFlowRecords(const std::string& bytes);

}  // namespace orvex::sim
