// orvex_simfront: the simulated CTP trading front, and `orvex_simfront ctl` to administer it.
//
// Threads (the front's one map; the headers named say more of each):
//   event loop     this thread, Server::Run (net/server.h). Owns what the front serves from: the
//                  connections and their sessions, Front, Engine, the control socket, the Store
//                  with its serving connection, the flow journals and the spool. Signals reach it
//                  as a descriptor: they are blocked here before any other thread starts.
//   hash workers   2, HashPool (front/hash_pool.h), at nice 10: the slow hashes of passwords and
//                  codes (authentication, login, password changes, a ctl account). A job owns
//                  copies of what it hashes; its completion runs on the loop, inside a batch, once
//                  the pool's eventfd is readable. The connection's next frames wait for it.
//   commit thread  1, CommitThread (store/commit_thread.h), SCHED_BATCH at nice 19: borrows the
//                  serving connection for one group commit of journaled flow rows at a time (an
//                  investor's returns of the group in blocks, store/flow_rows.h), and empties a
//                  retired journal whose rows the database file holds. The loop's next use of
//                  the database waits for the job and takes back the rows of a failed one
//                  (Store::Use, Store::Settle).
//   checkpointer   1, Checkpointer (store/checkpointer.h), SCHED_IDLE, on a connection of its
//                  own: copies the write-ahead log into the database when a commit nudges it
//                  (4 MiB of log); past 64 MiB the committing thread finishes the copy itself,
//                  the two kept apart by Checkpointer::copying. Counts the commits a copy has
//                  put into the database file (Checkpointer::copied).
//
// A turn of the loop is one batch, and what a batch sends is durable before it is sent:
//   1. Store::Begin opens the transaction, or goes on with the one the batches before left open.
//   2. The batch's events (requests, hash completions, ctl commands, timers, the engine's tick)
//      run. Answers and pushes are appended to the sessions' output and none is sent (a refused
//      Hello aside, which changes nothing). The flows' returns (orders, trades, refusals,
//      notices) are flow rows, numbered, packed and encoded for the journal as they are appended
//      (FlowRows::Append); other changes go into the transaction.
//   3. Store::Secure (from EndBatch) makes the batch durable:
//        --sync normal, flow rows only: their records are copied into the mapped spool, which the
//          page cache keeps through a kill -9 (a batch too large for it is written to the journal);
//        --sync normal, other changes: the journal is written and the transaction committed;
//        --sync full: the journal is written and synced, other changes committed with a sync.
//      Secure failing, the connections with output are closed: nothing of the batch goes out.
//   4. Every session the batch touched is flushed: the batch is sent, and only now.
//   5. Store::WriteSpooled: a spooled batch is written to the journal and the spool is free.
//   6. Store::CommitIfDue: when the loop is idle, or the transaction holds 8,192 rows or is 50 ms
//      old, it is committed: on the commit thread when it holds journaled flow rows alone (the
//      loop goes on), on the loop otherwise. Until then a read of the flow first inserts the
//      rows into the open transaction, so it sees every row appended.
// From step 3 on each row is in the spool or a journal until the database file holds it: a
// journal is emptied only once its rows are committed and copied out of the write-ahead log,
// where a damaged frame would lose them. A start puts the rows of the journals and the spool that
// the database lacks back into it before anything is served, and refuses a damaged file (a
// journal, the spool, a write-ahead log that lost commits), saying what may be lost
// (store/recovery.cpp, store/wal_check.h).
#include <fcntl.h>
#include <signal.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <string>

#include "sdk/protocol/stage_trace.h"
#include "simfront/admin/control.h"
#include "simfront/admin/control_socket.h"
#include "simfront/admin/state.h"
#include "simfront/base/log.h"
#include "simfront/base/options.h"
#include "simfront/base/private_files.h"
#include "simfront/engine/engine.h"
#include "simfront/front/front.h"
#include "simfront/front/hash_pool.h"
#include "simfront/market/refdata.h"
#include "simfront/net/server.h"
#include "simfront/store/store.h"

using namespace orvex::sim;

namespace {

// Signals are read from a descriptor by the event loop; SIGPIPE never kills us.
void BlockSignals() {
  sigset_t mask;
  sigemptyset(&mask);
  sigaddset(&mask, SIGINT);
  sigaddset(&mask, SIGTERM);
  sigprocmask(SIG_BLOCK, &mask, nullptr);
  signal(SIGPIPE, SIG_IGN);
}

// The data folder, for its owner only, locked for this front. False when refused (said).
bool TakeDataFolder(const Options& options) {
  // Hashes, statements and the control socket are for the data folder's owner only.
  umask(0077);
  const std::string& dir = options.data_dir;
  std::error_code ec;
  std::filesystem::create_directories(dir, ec);
  if (ec) {
    std::fprintf(stderr, "orvex_simfront: cannot create %s: %s\n", dir.c_str(), ec.message().c_str());
    return false;
  }
  // One front per data folder, whatever is deleted in it: the lock is the folder's own, held
  // until the process ends.
  const int folder = ::open(dir.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (folder < 0 || flock(folder, LOCK_EX | LOCK_NB) != 0) {
    std::fprintf(stderr, "orvex_simfront: %s is used by another running front\n", dir.c_str());
    return false;
  }
  if (const std::string problem = CheckDataFolder(dir); !problem.empty()) {
    std::fprintf(stderr, "orvex_simfront: refusing the data folder: %s\n", problem.c_str());
    return false;
  }
  // Fronts from before the folder's lock take this file's: it keeps them out too.
  const int lock = ::open((dir + "/simfront.lock").c_str(), O_RDWR | O_CREAT | O_NOFOLLOW | O_CLOEXEC, 0600);
  if (lock < 0) {
    std::fprintf(stderr, "orvex_simfront: cannot open %s/simfront.lock: %s\n", dir.c_str(), std::strerror(errno));
    return false;
  }
  if (flock(lock, LOCK_EX | LOCK_NB) != 0) {
    std::fprintf(stderr, "orvex_simfront: %s is used by another running front\n", dir.c_str());
    return false;
  }
  return true;
}

int Refuse(Log& log, const std::string& why) {
  log.Warn("not started: %s", why.c_str());
  std::fprintf(stderr, "orvex_simfront: %s\n", why.c_str());
  return 1;
}

// The store, the day and the engine over it, the front and its server, until a signal or a failure.
int Serve(const Options& options, Log& log) {
  std::string error;
  std::unique_ptr<Store> store = Store::Open(options.data_dir + "/simfront.db", &error, options.sync_full);
  if (!store) return Refuse(log, "state store: " + error);
  FrontState state;
  if (!PrepareState(*store, options, log, &state, &error)) return Refuse(log, error);
  const Universe universe = BuildUniverse(state.universe_day, state.seed);
  log.Info("starting: trading day %s, %zu products, %zu instruments", state.trading_day.c_str(),
           universe.products.size(), universe.instruments.size());

  Engine engine(*store, universe, log, state.seed, state.trading_day);
  engine.set_tick_ms(options.tick_ms);
  if (!engine.Load(&error)) return Refuse(log, error);
  Front front(options, *store, universe, log, engine);
  engine.SetSink(&front);
  // Two workers: hashes for several clients at once, still leaving the loop a core of its own.
  HashPool hashes(2);
  front.SetHashPool(&hashes);
  Server server(options, *store, front, log);
  ControlSocket control(options, *store, front, server, log);
  if (!control.Open(&error) || !server.Start(&error)) return Refuse(log, error);
  orvex::trace::FrontTrace().AttachFromEnvironment();
  if (!server.Run()) {
    log.Warn("stopped on a failure");
    std::fprintf(stderr, "orvex_simfront: stopped on a failure; see %s/simfront.log\n", options.data_dir.c_str());
    return 1;
  }
  log.Info("stopped");
  return 0;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc > 1 && std::string(argv[1]) == "ctl") return RunCtl(argc - 1, argv + 1);

  Options options;
  std::string error;
  bool help = false;
  if (!ParseOptions(argc, argv, &options, &error, &help)) {
    std::fprintf(stderr, "orvex_simfront: %s\n\n%s", error.c_str(), UsageText());
    return 2;
  }
  if (help) {
    std::fputs(UsageText(), stdout);
    return 0;
  }
  BlockSignals();
  if (!TakeDataFolder(options)) return 1;
  Log log;
  if (std::string why; !log.Open(options.data_dir + "/simfront.log", &why)) {
    std::fprintf(stderr, "orvex_simfront: cannot write the log: %s\n", why.c_str());
    return 1;
  }
  return Serve(options, log);
}
