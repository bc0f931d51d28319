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

class FlowJournal {
 public:
  ~FlowJournal();
  FlowJournal(const FlowJournal&) = delete;
  FlowJournal& operator=(const FlowJournal&) = delete;

  // Opens or creates the file; null with a message on failure.
  static std::unique_ptr<FlowJournal> Open(const std::string& path, std::string* error);

  // Every whole row in the file, in order; a torn or damaged tail is left out.
  std::vector<FlowRow> ReadAll() const;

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
  FlowJournal(int fd, std::uint64_t size) : fd_(fd), size_(size) {}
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

}  // namespace orvex::sim
