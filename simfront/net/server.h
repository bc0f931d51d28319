// The front's event loop: one thread, epoll over the listeners, the client connections, a signal
// descriptor and the descriptors a part above it hands it (the administration socket). Every
// frame is checked before the session logic sees it; a malformed frame closes only its own
// connection.
// The front's threads and the path of a batch from its requests to the wire: main.cpp.
#pragma once

#include <sys/socket.h>

#include <map>
#include <memory>
#include <set>
#include <string>
#include <unordered_map>
#include <utility>
#include <vector>

#include "simfront/base/log.h"
#include "simfront/base/options.h"
#include "simfront/front/front.h"
#include "simfront/net/heap_prefault.h"
#include "simfront/net/output_budget.h"
#include "simfront/store/store.h"

namespace orvex::sim {

using SessionMap = std::map<int, std::unique_ptr<Session>>;

class Server : private Sessions {
 public:
  Server(const Options& options, Store& store, Front& front, Log& log);
  ~Server();
  Server(const Server&) = delete;
  Server& operator=(const Server&) = delete;

  // Binds every listener, then prints one "listening tcp://HOST:PORT" line per listener on
  // standard output and flushes it.
  bool Start(std::string* error);
  // Serves until SIGINT or SIGTERM (true), or until it must stop: the database is damaged or
  // the event loop failed (false, with the reason in the log).
  bool Run();

  // For a part above the loop (the administration socket): descriptors watched for it, their
  // events handed to it inside the batch, like a session's.
  class Watcher {
   public:
    virtual void OnEvent(int fd, std::uint32_t events) = 0;

   protected:
    ~Watcher() = default;
  };
  // `listener`: left unwatched with the front's own listeners while descriptors run out.
  bool WatchFor(int fd, std::uint32_t events, Watcher* watcher, bool listener = false);
  void Rewatch(int fd, std::uint32_t events);
  void Unwatch(int fd);  // before it is closed
  // accept4 that never leaves a connection pending for want of a descriptor (see server.cpp).
  int AcceptOrShed(int listen_fd, sockaddr_storage* peer);
  Sessions& sessions() { return *this; }
  void Disconnect(Session& s, const char* why) { Close(s, why); }

 private:
  Session* Find(int fd, std::uint64_t serial) override;
  void ForEach(const std::function<void(Session&)>& fn) override;
  void ForEachOf(const std::string& broker, const std::string& investor,
                 const std::function<void(Session&)>& fn) override;

  struct Listener {
    int fd = -1;
    int front_id = 0;
    std::string url;
  };
  struct Watched {
    Watcher* watcher;
    bool listener;
  };

  void RaiseDescriptorLimit();
  bool Watch(int fd, std::uint32_t events);
  bool OpenListeners(std::string* error);
  void Dispatch(int fd, std::uint32_t events);
  void EndBatch(bool txn, bool idle);
  void DropDoomed();
  void Accept(const Listener& l);
  void SetAccepting(bool on);
  // One warning a second at most: a flood must not flood the log.
  void WarnShed(const char* why);
  void OnSessionEvent(Session& s, std::uint32_t events);
  void ReadSession(Session& s);
  // Hands the session's buffered frames to the front, until one of them waits for a hash.
  void ProcessFrames(Session& s);
  // Epoll interest of a session: reads unless paused, writes while output waits.
  void UpdateInterest(Session& s);
  void RunHashCompletions();
  // Takes the frames of sessions whose reads were held and may go on now.
  void ResumeReads();
  void Flush(Session& s);
  void Close(Session& s, const char* why);
  bool IsDoomed(const Session& s) const;
  // The timers of the share of sessions due since the last call (all of them after kTickMs).
  void Tick(std::int64_t now);
  void CheckTimers(Session& s, std::int64_t now);
  void LeaveTickRound(Session& s);
  void WatchWrites(Session& s, bool on);
  // A connection of `address` within its share (see --connections-per-address); ReleaseSlot
  // when it is closed.
  bool TakeSlot(const std::string& address);
  void ReleaseSlot(const std::string& address);
  bool Exempt(const std::string& address) const;  // one of --exempt-addresses
  bool MakeRoom(const std::string* address);
  // To be flushed and checked when the batch ends.
  void Touch(Session& s);
  // The sessions the batch must look at: the ones touched, or all of them after a ForEach.
  std::vector<Session*> TakeBatch();
  void Reindex(Session& s);
  void Unindex(Session& s);
  void IndexPending();
  // Brings the memory held for the session's output into the front-wide budget, giving back a
  // large buffer it has drained.
  void Count(Session& s);
  // Cuts sessions until the memory held for all of them fits the budget (see OutputBudget).
  void KeepOutputBudget();

  const Options& options_;
  Store& store_;
  Front& front_;
  Log& log_;
  HeapPrefault heap_;
  int epoll_ = -1;
  int signals_ = -1;
  std::vector<Listener> listeners_;
  SessionMap sessions_;
  std::map<int, Watched> watched_;  // descriptors watched for a part above the loop
  std::map<std::string, unsigned> slots_;  // connections held per address
  std::vector<int> doomed_;  // sessions to close at the end of the current batch
  std::int64_t last_tick_ms_ = 0;
  std::vector<Session*> tick_round_;  // every session, in the order the timer checks them
  std::size_t tick_next_ = 0;         // the next one to check
  int spare_fd_ = -1;        // given up to take a connection when descriptors run out
  bool accepting_ = true;    // listeners watched; off while out of descriptors with no spare
  std::int64_t last_shed_warning_ms_ = 0;
  std::size_t shed_since_warning_ = 0;
  std::uint64_t next_serial_ = 0;
  bool replay_ready_ = false;  // a replay can go on without waiting for the socket
  bool answered_ = false;      // an answer has gone out: requests held behind it can be taken
  std::vector<Session*> batch_;    // touched since the last batch ended
  bool touch_all_ = false;         // something may have written to any session
  std::vector<Session*> reindex_;  // sessions whose login may have changed
  std::unordered_map<std::string, std::vector<Session*>> by_investor_;
  OutputBudget output_;            // memory held for every session's output, by owner
};

}  // namespace orvex::sim
