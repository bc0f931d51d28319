// Copies the store's write-ahead log into the database file on a thread of its own. SQLite would
// do it inside a commit once the log passes a size: on the event loop, with its disk syncs, tens
// of milliseconds during which no session is served. Thread: Nudge is called from the event loop
// (the commit hook); the checkpoints run on the checkpointer's own thread, with its own
// connection.
#pragma once

#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <memory>
#include <mutex>
#include <string>
#include <thread>

struct sqlite3;

namespace orvex::sim {

class Checkpointer {
 public:
  // Opens a second connection to the database at `path` (already in WAL mode) with the same
  // synchronous level; null with a message on failure.
  static std::unique_ptr<Checkpointer> Open(const std::string& path, const char* synchronous, std::string* error);
  ~Checkpointer();
  Checkpointer(const Checkpointer&) = delete;
  Checkpointer& operator=(const Checkpointer&) = delete;

  // Asks for a checkpoint; returns at once.
  void Nudge();
  // Held while a checkpoint copies: whoever copies the log on another connection holds it too,
  // so that its copy is not refused as busy and ends with the whole log copied.
  std::mutex& copying() { return copying_; }
  // Checkpoints that ran on the thread.
  std::uint64_t done() const;

  // Commits of the serving connection so far (its commit hook counts them), and how many of the
  // first of them are known to be in the database file: a copy found the whole log copied that
  // held them. Until then the log holds the only copy of their pages.
  void Committed() { commits_.fetch_add(1, std::memory_order_acq_rel); }
  std::uint64_t commits() const { return commits_.load(std::memory_order_acquire); }
  std::uint64_t copied() const { return copied_.load(std::memory_order_acquire); }
  // After a copy on any connection: `through` commits were counted before it began, and the copy
  // reported `copied` of the log's `frames` (false: it did not run).
  void Copied(std::uint64_t through, bool ran, int frames, int copied);

 private:
  explicit Checkpointer(sqlite3* db);
  void Loop();

  sqlite3* db_;
  mutable std::mutex mutex_;
  std::mutex copying_;
  std::condition_variable wake_;
  bool wanted_ = false;
  bool stop_ = false;
  std::uint64_t done_ = 0;
  std::atomic<std::uint64_t> commits_{0};
  std::atomic<std::uint64_t> copied_{0};
  std::thread thread_;
};

}  // namespace orvex::sim
