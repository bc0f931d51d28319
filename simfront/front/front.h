// The trading front's session logic: what a broker's front answers to each request, seen
// through the SDK's callbacks. The server (server.h) owns the sockets and hands complete,
// checked frames to this class; answers are appended to the session's output buffer. The front
// reaches the server's sessions only through the Sessions it is given.
//   front.cpp           the Hello, dispatch from the wire message table, flows and replay
//   access.cpp          authentication, login, logout, password changes, attempt limits
//   requests.cpp        everything else a logged-in session asks
#pragma once

#include <functional>
#include <map>
#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

#include "sdk/protocol/errors.h"
#include "sdk/protocol/wire.h"
#include "simfront/base/log.h"
#include "simfront/base/options.h"
#include "simfront/engine/engine.h"
#include "simfront/front/hash_pool.h"
#include "simfront/front/session.h"
#include "simfront/market/refdata.h"
#include "simfront/store/store.h"

namespace orvex::sim {

// Answers one request: the response type, request ID and the client's serial number.
class Reply {
 public:
  Reply(Session& s, std::uint16_t type, int request_id, std::uint32_t ref)
      : s_(s), type_(type), request_id_(request_id), ref_(ref) {}
  // A refusal: the error block, optionally with the request's structure echoed.
  void Error(int error_id, const void* body = nullptr, std::size_t size = 0);
  // A single successful answer with an error block of ID 0.
  template <class T>
  void Ok(const T& body) {
    Emit(&body, sizeof(T), true, true);
  }
  // One record of a query answer; Done() sends the last one flagged, or an empty answer.
  template <class T>
  void Part(const T& body) {
    Flush(false);
    pending_.assign(reinterpret_cast<const char*>(&body), sizeof(T));
    has_pending_ = true;
  }
  void Done() { Flush(true); }
  std::uint16_t type() const { return type_; }
  int request_id() const { return request_id_; }
  std::uint32_t ref() const { return ref_; }

 private:
  void Emit(const void* body, std::size_t size, bool last, bool info);
  void Flush(bool last);
  Session& s_;
  std::uint16_t type_;
  int request_id_;
  std::uint32_t ref_;
  std::string pending_;
  bool has_pending_ = false;
};

// Threads: the event loop's only, like the engine it drives.
class Front : public EngineSink {
 public:
  Front(const Options& options, Store& store, const Universe& universe, Log& log, Engine& engine);

  void Attach(Sessions* sessions) { sessions_ = sessions; }
  // Where passwords and codes are hashed; without a pool, on the caller's thread.
  void SetHashPool(HashPool* pool) { pool_ = pool; }
  HashPool* hash_pool() const { return pool_; }

  // The first frame of a connection. False: refuse and close (the refusal is queued).
  bool OnHello(Session& s, const wire::Frame& f);
  void OnRequest(Session& s, const wire::Frame& f);

  // Stores a push in its flow and sends it to every logged-in session subscribed to it.
  // Private pushes go to `investor` of `broker`, or to all its investors when investor is empty.
  // Error returns carry their error block (`info`).
  void Publish(Topic topic, const std::string& broker, const std::string& investor, std::uint16_t type,
               const void* body, std::size_t size, const CThostFtdcRspInfoField* info = nullptr);
  void Push(const std::string& broker, const std::string& investor, std::uint16_t type,
            const CThostFtdcRspInfoField* info, const void* body, std::size_t size) override {
    Publish(Topic::kPrivate, broker, investor, type, body, size, info);
  }

  // Sends more of the flows a login replays while the session's backlog is small; false once
  // they have caught up.
  bool ContinueReplay(Session& s);
  static bool Replaying(const Session& s) { return s.replay[0].pending || s.replay[1].pending; }
  // Backlog under which a replaying session is given more of its flow.
  std::size_t replay_water() const;
  // Sends the next piece of the query answer in progress while the session's backlog is small;
  // false once it is complete (or there is none).
  bool ContinueAnswer(Session& s);
  // Whether a piece of an answer begun at `start` of the session's output may take one more
  // record: a piece is small, so that other sessions are served between pieces.
  bool PieceRoom(const Session& s, std::size_t start) const;
  static bool Answering(const Session& s) { return static_cast<bool>(s.answer); }

  // Addresses that have spent some of their allowance of failures: how many it counts, and for
  // how long the address is refused (0: not refused).
  struct SpentAddress {
    std::string host;
    int failures;
    std::int64_t refused_ms;
  };
  std::vector<SpentAddress> SpentAddresses();
  // Gives an address its whole allowance back; false when it had spent none.
  bool ForgiveAddress(const std::string& host);

  const std::string& trading_day() const { return engine_.trading_day(); }
  const Universe& universe() const { return universe_; }
  Engine& engine() { return engine_; }

 private:
  enum class Secret { kLogin, kFunds };

  void SendPush(Session& s, Topic topic, int type, std::int64_t seq, std::string_view body);
  void SendPush(Session& s, const FlowRow& row) { SendPush(s, row.topic, row.type, row.seq, row.body); }
  void Replay(Session& s);
  bool Subscribed(const Session& s, Topic topic, const std::string& broker, const std::string& investor) const;
  // A refusal of the session's request on its investor's private flow, with its error block.
  void PublishRefusal(const Session& s, std::uint16_t type, int error, const void* body, std::size_t size);
  // False (and the refusal answered) when the request names another investor than the session's.
  bool Own(const Session& s, const char* broker, const char* investor, Reply& r, int error = wire::kErrNoPrivilege);
  bool QueryAllowed(Session& s);
  // The row of the session's investor; none, and the refusal answered, when it is gone.
  std::optional<InvestorRow> InvestorOf(const Session& s, Reply& r);
  bool Confirmed(Session& s);

  // Checks `secret` against `stored` on a hash worker (and hashes `fresh` when it matches and
  // is not empty); `then` runs on the loop afterwards, if the connection is still there. The
  // connection's next frames wait until then.
  using Verified = std::function<void(Session& s, Reply& r, bool match, const std::string& fresh_hash)>;
  void VerifyOffLoop(Session& s, const Reply& r, std::string secret, std::string stored, std::string fresh,
                     Verified then);
  // An attempt at a secret from the session's address: false once the address has spent its
  // allowance of failures (it comes back with time) or has too many being checked. AttemptDone
  // when it is checked (VerifyOffLoop calls it).
  bool TakeAttempt(const Session& s);
  void AttemptDone(const std::string& host, bool failed);
  // A wrong secret on the connection: closed past a few.
  void Failed(Session& s, const char* what);
  // One more failure at a secret: the new count, or a lock when it reaches the limit.
  Accounts::Lockout NextFailure(int failures) const;
  void FinishLogin(Session& s, Reply& r, const std::string& broker, const std::string& user,
                   const std::string& verified_hash, bool match);
  template <class Q>
  void ChangePassword(Session& s, Reply& r, Q& q, const char* owner, Secret secret);
  Accounts::Lockout CountFundsAttempt(Session& s, const std::string& key, bool match);
  // Login locks: of the account for every address, and of the account for the session's address.
  bool LoginLocked(const Session& s, const std::string& broker, const std::string& user,
                   const std::optional<InvestorRow>& inv);
  bool CountLoginFailure(Session& s, const InvestorRow& inv);
  void LoginSucceeded(const Session& s, const InvestorRow& inv);
  bool CountOldLoginPassword(Session& s, bool match);
  bool StorePasswordHash(const Session& s, bool funds, const std::string& hash);

  template <class Q, class R>
  void OwnedQuery(Session& s, const Q& q, Reply& r,
                  void (Engine::*query)(const Caller&, const Q&, const std::function<void(const R&)>&));
  // A query of the session's own investor answered as the socket drains (see ContinueAnswer).
  template <class Q, class R>
  void StreamedQuery(Session& s, const Q& q, Reply& r,
                     bool (Engine::*query)(const Caller&, const Q&, QueryCursor&, const std::function<bool(const R&)>&));
  template <class Q, class Run>
  void OwnedCommand(Session& s, Q& q, Reply& r, Run run);

  void Dispatch(Session& s, std::uint16_t type, char* body, Reply& r);
  // One handler per request of the wire message table: ReqUserLogin, ReqQryOrder...
#define ORVEX_HANDLER(n, Name, ReqT, RspT, IsQuery) void Req##Name(Session& s, ReqT& q, Reply& r);
  ORVEX_WIRE_REQUESTS(ORVEX_HANDLER)
#undef ORVEX_HANDLER

  const Options& options_;
  Store& store_;
  Accounts& accounts_;  // the store's
  const Universe& universe_;
  Log& log_;
  Engine& engine_;
  Sessions* sessions_ = nullptr;
  unsigned kdf_iterations_;
  HashPool* pool_ = nullptr;
  std::string dummy_hash_;  // verified against for unknown users and applications
  struct PeerAllowance {
    double failures_left;
    std::int64_t at_ms;
    int in_flight;
  };
  static double Refilled(PeerAllowance& a, std::int64_t now);
  std::unordered_map<std::string, PeerAllowance> peers_;
};

}  // namespace orvex::sim
