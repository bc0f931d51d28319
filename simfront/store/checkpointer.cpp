#include "simfront/store/checkpointer.h"

#include <pthread.h>
#include <sched.h>
#include <sqlite3.h>

namespace orvex::sim {

std::unique_ptr<Checkpointer> Checkpointer::Open(const std::string& path, const char* synchronous,
                                                 std::string* error) {
  sqlite3* db = nullptr;
  if (sqlite3_open_v2(path.c_str(), &db, SQLITE_OPEN_READWRITE | SQLITE_OPEN_NOMUTEX, nullptr) != SQLITE_OK) {
    *error = "checkpoint connection: " + std::string(db ? sqlite3_errmsg(db) : "cannot open database");
    sqlite3_close(db);
    return nullptr;
  }
  sqlite3_busy_timeout(db, 5000);
  // The level decides the syncs of a checkpoint, as it would on the serving connection.
  const std::string pragma = std::string("PRAGMA synchronous=") + synchronous;
  if (sqlite3_exec(db, pragma.c_str(), nullptr, nullptr, nullptr) != SQLITE_OK) {
    *error = "checkpoint connection: " + std::string(sqlite3_errmsg(db));
    sqlite3_close(db);
    return nullptr;
  }
  return std::unique_ptr<Checkpointer>(new Checkpointer(db));
}

Checkpointer::Checkpointer(sqlite3* db) : db_(db), thread_([this] { Loop(); }) {}

Checkpointer::~Checkpointer() {
  {
    std::lock_guard lock(mutex_);
    stop_ = true;
  }
  wake_.notify_all();
  thread_.join();
  sqlite3_close(db_);
}

void Checkpointer::Nudge() {
  {
    std::lock_guard lock(mutex_);
    if (wanted_) return;
    wanted_ = true;
  }
  wake_.notify_one();
}

std::uint64_t Checkpointer::done() const {
  std::lock_guard lock(mutex_);
  return done_;
}

void Checkpointer::Copied(std::uint64_t through, bool ran, int frames, int copied) {
  if (!ran || frames < 0 || copied != frames) return;
  std::uint64_t was = copied_.load(std::memory_order_acquire);
  while (was < through && !copied_.compare_exchange_weak(was, through, std::memory_order_acq_rel)) {
  }
}

// Passive: copies what no reader still needs and never makes the writer wait. A commit during
// the copy leaves the rest for the next nudge; the log starts again only after a copy that no
// commit overtook, which under steady traffic the commit's own copy provides (Store::AfterCommit).
void Checkpointer::Loop() {
  // Copies run when the CPU has nothing else to do: on a front pinned to one CPU they would
  // otherwise take turns with the event loop. Starved for too long, the log grows until a
  // commit copies it (Store::AfterCommit).
  sched_param idle{};
  pthread_setschedparam(pthread_self(), SCHED_IDLE, &idle);
  std::unique_lock lock(mutex_);
  for (;;) {
    wake_.wait(lock, [this] { return wanted_ || stop_; });
    if (stop_) return;
    wanted_ = false;
    lock.unlock();
    {
      std::lock_guard copy(copying_);
      // The commits counted now are in the log this copy sees.
      const std::uint64_t through = commits();
      int frames = -1, copied = -1;
      const bool ran = sqlite3_wal_checkpoint_v2(db_, nullptr, SQLITE_CHECKPOINT_PASSIVE, &frames, &copied) == SQLITE_OK;
      Copied(through, ran, frames, copied);
    }
    lock.lock();
    ++done_;
  }
}

}  // namespace orvex::sim
