// One client connection of the front and the trading session on it.
#pragma once

#include <atomic>
#include <cstdint>
#include <deque>
#include <functional>
#include <memory>
#include <string>

#include "sdk/protocol/wire.h"
#include "simfront/base/clock.h"

namespace orvex::sim {

struct Session {
  int fd = -1;
  std::uint64_t serial = 0;  // tells this connection from a later one on the same descriptor
  int front_id = 0;
  std::string peer;  // address of the client
  std::string address;  // the peer without its port
  // What failures at secrets are counted against: the address ("[...]" for IPv6), or on an
  // address several clients share (loopback: every local process) the connection itself.
  std::string origin;
  bool shared = false;  // its address is one of --exempt-addresses
  std::int64_t last_request_ms = 0;  // its last request after the Hello; 0: none
  std::string out;   // frames not yet written
  std::size_t out_sent = 0;
  bool watching_writes = false;  // EPOLLOUT asked for: the socket did not take everything
  wire::FrameReader reader{wire::Sender::kClient};
  std::int64_t accepted_ms = 0;
  std::int64_t last_recv_ms = 0;
  std::uint64_t read_ns = 0;  // when its last read returned, while the stage trace is on
  std::int64_t last_send_ms = 0;
  bool closing = false;  // too many failed attempts: nothing more is read, closed once `out` is written
  bool gone = false;     // closed: dropped at the end of the batch
  bool waiting = false;  // a hash for one of its requests is being computed: its next frames wait
  // Cleared when the connection closes: a hash still queued for it is skipped.
  std::shared_ptr<std::atomic<bool>> alive = std::make_shared<std::atomic<bool>>(true);
  bool reads_paused = false;
  int failures = 0;      // failed authentications, logins and funds passwords on this connection

  // Since the connection's start or its logout: closed when not logged in within --login-timeout.
  std::int64_t anonymous_since_ms = 0;
  bool hello_done = false;
  wire::HelloBody hello{};

  bool authenticated = false;
  std::string app_id;
  bool logged_in = false;
  std::string broker;
  std::string investor;
  int session_id = 0;
  std::string login_time;
  std::string confirmed_day;  // the trading day its investor is known to have confirmed
  std::deque<std::int64_t> recent_queries;  // ms of the queries of the last second

  // A flow replayed at login goes out as the socket drains; until it has caught up, its live
  // pushes wait in the store for the replay to reach them. Index: the Topic.
  struct ReplayCursor {
    bool pending = false;
    std::int64_t after = 0;  // last sequence number sent
  };
  ReplayCursor replay[2];
  bool caught_up_owed = false;  // the replay's end is to be marked (kCaughtUp) once reached
  // A query answer going out as the socket drains: asked for more while the backlog is small,
  // true while more is to come. The session's next requests wait for its end.
  std::function<bool()> answer;

  // The server's bookkeeping, so that no batch looks at every connection (see server.cpp).
  bool in_batch = false;     // to be looked at when the batch ends: it may have output
  bool reindex_due = false;  // its login may have changed since it was indexed
  std::string indexed_as;    // the investor it is found under; empty while not logged in
  std::size_t counted = 0;   // memory held for its output, as counted in the front-wide budget
  int counted_as = 0;        // the login it was counted under (its session ID), 0: its address
  std::size_t tick_slot = 0;  // its place in the server's round of timer checks

  std::size_t backlog() const { return out.size() - out_sent; }
};

// How the front reaches the server's sessions without holding them.
class Sessions {
 public:
  // The session of connection `fd` while it is still that connection (`serial`) and open.
  virtual Session* Find(int fd, std::uint64_t serial) = 0;
  // Every session, in the order of their descriptors.
  virtual void ForEach(const std::function<void(Session&)>& fn) = 0;
  // The sessions logged in as this investor.
  virtual void ForEachOf(const std::string& broker, const std::string& investor,
                         const std::function<void(Session&)>& fn) = 0;

 protected:
  ~Sessions() = default;
};

}  // namespace orvex::sim
