// Compiled with GBK narrow literals: texts sent to clients are GBK.
#include "simfront/front.h"

#include <openssl/crypto.h>

#include <algorithm>
#include <atomic>
#include <cstring>
#include <ctime>

#include "sdk/protocol/errors.h"
#include "simfront/calendar.h"
#include "simfront/gbk.h"
#include "simfront/secrets.h"

namespace orvex::sim {
namespace {

using wire::GetText;
using wire::SetText;

constexpr const char* kSystemName = "Orvex仿真交易前置";
constexpr const char* kSysVersion = "orvex_simfront 1.0";
// Bytes per statement piece; with the terminator a piece fills the API's 501-byte Content field.
constexpr std::size_t kStatementPiece = 500;
// Authentications, logins and funds passwords: a peer address may fail this many, then one a
// second more, with this many at most being checked at once; a connection is closed at its
// fifth failure.
constexpr double kPeerFailures = 20;
constexpr int kPeerInFlight = 16;
// Milliseconds that win back one failure: an address quiet for 5000 ms may fail five times more.
constexpr std::int64_t kPeerFailureRefillMs = 1000;
constexpr int kConnectionFailures = 5;
// Kinds of lockout in the store. The kind is looked up together with the key, so a funds password
// and an application with the same key text stay apart.
constexpr const char* kFundsLock = "funds";
constexpr const char* kAppLock = "app";

// The address of "host:port" or "[host]:port".
std::string HostOf(const std::string& peer) { return peer.substr(0, peer.rfind(':')); }

bool Empty(const char* field) { return field[0] == '\0'; }

// A filter field matches when empty or equal.
template <std::size_t N, std::size_t M>
bool Match(const char (&filter)[N], const char (&value)[M]) {
  // The comparison ends at the smaller of the two arrays, so it reads past neither when their
  // sizes differ.
  return filter[0] == '\0' || std::strncmp(filter, value, std::min(N, M)) == 0;
}

// Takes the field by reference so that sizeof covers the whole array; a pointer would clear only a
// few bytes. OPENSSL_cleanse is used because an optimizer may drop a plain memset of memory that
// is not read again.
template <class T>
void Wipe(T& field) {
  OPENSSL_cleanse(&field, sizeof(field));
}

// A made-up but stable code: the 32-bit FNV-1a hash of "broker/investor/exchange", cut to its last
// eight decimal digits. The same three inputs give the same code, so nothing is stored; different
// inputs may collide. A hash of 4200000017 gives "00000017".
std::string ClientId(const std::string& broker, const std::string& investor, const std::string& exchange) {
  std::uint32_t h = 2166136261u;
  for (char c : broker + "/" + investor + "/" + exchange) h = (h ^ static_cast<unsigned char>(c)) * 16777619u;
  char buf[16];
  std::snprintf(buf, sizeof(buf), "%08u", h % 100000000u);
  return buf;
}

struct Bank {
  const char* id;
  const char* name;
};
constexpr Bank kBanks[] = {{"1", "中国工商银行"}, {"2", "中国农业银行"}, {"3", "中国银行"},
                           {"4", "中国建设银行"}, {"5", "交通银行"},     {"6", "招商银行"}};
// IDs of the banks QueryContractBank lists. Each must also stand in kBanks, which supplies the
// name; an ID missing there is passed over.
constexpr const char* kContractBanks[] = {"1", "3", "4", "6"};
// One balance for all investors, reported by QueryBankBalance as both the usable and the
// withdrawable amount.
constexpr double kBankBalance = 500000.00;

}  // namespace

// ---- Reply ------------------------------------------------------------------------------------

void Reply::Error(int error_id, const void* body, std::size_t size) {
  CThostFtdcRspInfoField info = wire::MakeRspInfo(error_id);
  // As on brokers' fronts, a refusal still carries a structure (zero-filled when there is
  // nothing to echo): hosts commonly look at the error only when the structure is present.
  alignas(std::max_align_t) char zero[wire::kMaxPayload] = {};
  // The zero body takes its size from the message table, so it has the length the client expects
  // for this response type.
  if (body == nullptr) {
    body = zero;
    size = wire::FindMessage(type_)->body_size;
  }
  // The frame is marked last and so ends the answer: a handler must return after an error and add
  // no more records.
  wire::AppendFrame(s_.out, type_, wire::kLast, request_id_, ref_, &info, body, size);
}

// The OK block goes out only when `info` is set. Flush leaves it out, so records of a query carry
// their body alone.
void Reply::Emit(const void* body, std::size_t size, bool last, bool info) {
  CThostFtdcRspInfoField ok = wire::MakeRspInfo(wire::kErrNone);
  wire::AppendFrame(s_.out, type_, last ? wire::kLast : 0, request_id_, ref_, info ? &ok : nullptr, body, size);
}

// Sends the record held back, if there is one. Holding one record until it is known whether
// another follows is what lets the final record itself carry the last flag. Flush(false) with
// nothing held sends nothing.
void Reply::Flush(bool last) {
  if (has_pending_) {
    Emit(pending_.data(), pending_.size(), last, false);
    has_pending_ = false;
  } else if (last) {
    // A query that matched nothing is still answered, by one empty last frame; without it the
    // client would wait for an end that does not come.
    Emit(nullptr, 0, true, false);
  }
}

// ---- Front ------------------------------------------------------------------------------------

Front::Front(const Options& options, Store& store, const Universe& universe, Log& log, Engine& engine)
    : options_(options),
      store_(store),
      universe_(universe),
      log_(log),
      engine_(engine),
      kdf_iterations_(options.kdf_iterations ? options.kdf_iterations : kDefaultKdfIterations),
      dummy_hash_(HashSecret("no such user or application", kdf_iterations_)) {}

// ---- secrets ----------------------------------------------------------------------------------

void Front::VerifyOffLoop(Session& s, const Reply& r, std::string secret, std::string stored, std::string fresh,
                          Verified then) {
  // Carries one check from `work` to `done`. `work` fills `match` and `fresh_hash`, `done` reads
  // them, and the shared pointer keeps the job alive until both closures are gone.
  struct Job {
    std::string secret, stored, fresh, fresh_hash;
    bool match = false;
  };
  auto job = std::make_shared<Job>();
  job->secret = std::move(secret);
  job->stored = std::move(stored);
  job->fresh = std::move(fresh);
  // The session is remembered by descriptor and serial, not by pointer, since it may be destroyed
  // while the check runs. The descriptor alone is not enough: the system may have given it to a
  // new connection by then, and that one has another serial.
  const int fd = s.fd;
  const std::uint64_t serial = s.serial;
  const std::uint16_t type = r.type();
  const int request_id = r.request_id();
  const std::uint32_t ref = r.ref();
  const unsigned kdf = kdf_iterations_;
  const std::string host = HostOf(s.peer);
  // A shared flag of its own, so the worker can read it even when the session object is already
  // gone; it is atomic because another thread may change it meanwhile.
  std::shared_ptr<const std::atomic<bool>> alive = s.alive;
  // Stays set while the check is under way and is cleared before `then` runs, on both the pooled
  // and the direct path.
  s.waiting = true;
  auto work = [job, kdf, alive] {
    // A connection gone before its turn costs no hash: a flood of short connections costs nothing.
    if (alive->load()) job->match = VerifySecret(job->secret, job->stored);
    // The new secret is hashed only after the old one matched, so a wrong guess does not cost a
    // second slow hash.
    if (job->match && !job->fresh.empty()) job->fresh_hash = HashSecret(job->fresh, kdf);
    // Both plain secrets end here, whether or not the check ran. What `done` receives is the
    // verdict and the new hash.
    OPENSSL_cleanse(job->secret.data(), job->secret.size());
    OPENSSL_cleanse(job->fresh.data(), job->fresh.size());
  };
  auto done = [this, job, fd, serial, type, request_id, ref, then, host] {
    // Comes before the session lookup so that the address gets its in-flight place back even when
    // the connection is gone. A check skipped for a dead connection leaves `match` false and
    // counts as a failure.
    AttemptDone(host, !job->match);
    Session* found = nullptr;
    if (sessions_ != nullptr) {
      // The same connection is still there only if the descriptor is known, the serial agrees and
      // it is not marked gone.
      auto it = sessions_->find(fd);
      if (it != sessions_->end() && it->second->serial == serial && !it->second->gone) found = it->second.get();
    }
    if (found == nullptr) return;  // the connection went away meanwhile
    found->waiting = false;
    // A new Reply is built from the saved type, request ID and reference, because the caller's
    // Reply does not outlive the request.
    Reply answer(*found, type, request_id, ref);
    then(*found, answer, job->match, job->fresh_hash);
  };
  // `done` changes sessions_ and peers_ without a lock, so the pool has to run it on the thread
  // that owns the sessions; only `work` may run elsewhere.
  if (pool_ != nullptr) return pool_->Submit(std::move(work), std::move(done));
  // Without a pool the same steps run at once. The caller still holds the session, so no lookup is
  // needed.
  work();
  AttemptDone(host, !job->match);
  s.waiting = false;
  Reply answer(s, type, request_id, ref);
  then(s, answer, job->match, job->fresh_hash);
}

// Admits one password or code check for the peer's address. Each true must be followed by one
// AttemptDone, which VerifyOffLoop calls; an early return between the two would keep the in-flight
// place taken, and after 16 such losses the address would be refused for good.
bool Front::TakeAttempt(const Session& s) {
  const std::int64_t now = NowMs();
  // Addresses with nothing in flight and a whole allowance are forgotten: the map stays small.
  if (peers_.size() > 4096) {
    // Forgetting such an entry loses nothing, since try_emplace below gives a newcomer the same
    // full allowance. erase returns the next iterator, which keeps the loop valid.
    for (auto it = peers_.begin(); it != peers_.end();)
      it = it->second.in_flight == 0 && Refilled(it->second, now) >= kPeerFailures ? peers_.erase(it) : std::next(it);
  }
  // An address already known keeps its entry; only a new one starts with 20 failures and nothing
  // in flight.
  auto [it, fresh] = peers_.try_emplace(HostOf(s.peer), PeerAllowance{kPeerFailures, now, 0});
  PeerAllowance& a = it->second;
  // Failures are charged when a check ends, so the in-flight limit is what bounds a burst: with 20
  // failures left and 16 checks running, a 17th is refused. At least one whole failure must be
  // left, so 0.9 is not enough.
  if (Refilled(a, now) < 1 || a.in_flight >= kPeerInFlight) {
    log_.Warn("attempt from %s refused: too many failed attempts from that address", s.peer.c_str());
    return false;
  }
  ++a.in_flight;
  return true;
}

// Credits the time since the last call and returns the allowance. It changes the entry, so it is
// more than a getter.
double Front::Refilled(PeerAllowance& a, std::int64_t now) {
  // Fractions count: 0.5 left and 1500 ms later gives 2.0. The cap of 20 keeps a long quiet spell
  // from building up more.
  a.failures_left = std::min(kPeerFailures, a.failures_left + static_cast<double>(now - a.at_ms) / kPeerFailureRefillMs);
  // Moved on with every credit, or the same milliseconds would be counted again at the next call.
  a.at_ms = now;
  return a.failures_left;
}

// Ends an attempt begun by TakeAttempt: frees its place and charges a failure.
void Front::AttemptDone(const std::string& host, bool failed) {
  auto it = peers_.find(host);
  if (it == peers_.end()) return;
  if (it->second.in_flight > 0) --it->second.in_flight;
  // The refill comes first, so time already passed is credited before one is taken off. The floor
  // of 0 keeps many checks failing together from pushing the allowance into debt: 0.4 left becomes
  // 0, not -0.6.
  if (failed) it->second.failures_left = std::max(0.0, Refilled(it->second, NowMs()) - 1);
}

// Counts a failure against the connection, apart from the address's allowance and any account
// lock. The fifth marks it for closing; testing `closing` keeps later failures from logging that
// again.
void Front::Failed(Session& s, const char* what) {
  if (++s.failures >= kConnectionFailures && !s.closing) {
    log_.Warn("connection from %s closed after %d failed attempts (last: %s)", s.peer.c_str(), s.failures, what);
    s.closing = true;
  }
}

// The lockout state after one more failure, given the count so far. With a limit of 5, a count of
// 3 gives {4, 0}, and a count of 4 gives a count of 0 with a lock until now plus lockout_sec. The
// count restarts with the lock, so once it expires the full number of tries is open again.
Store::Lockout Front::NextFailure(int failures) const {
  if (failures + 1 >= static_cast<int>(options_.max_login_failures))
    return {0, static_cast<std::int64_t>(std::time(nullptr)) + options_.lockout_sec};
  return {failures + 1, 0};
}

// The first message of a connection has to be a Hello. False means the session cannot go on; a
// version or field error has then been written to the output, while a frame of another type gets
// no answer.
bool Front::OnHello(Session& s, const wire::Frame& f) {
  if (f.header.type != wire::kHello) return false;
  std::memcpy(&s.hello, f.body, sizeof(s.hello));
  // The client names a range and the front speaks one version, which must lie inside it: a client
  // of 1 to 3 fits version 2, a client of 3 to 4 does not.
  const bool versions = s.hello.min_version <= wire::kProtocolVersion && s.hello.max_version >= wire::kProtocolVersion;
  if (!versions || f.unterminated != nullptr) {
    CThostFtdcRspInfoField info = wire::MakeRspInfo(wire::kErrBadField);
    wire::AppendFrame(s.out, wire::kHelloAck, wire::kLast, 0, 0, &info, nullptr, 0);
    if (!versions)
      log_.Warn("session from %s: no common protocol version (client %u-%u)", s.peer.c_str(),
                s.hello.min_version, s.hello.max_version);
    else
      log_.Warn("session from %s: Hello refused, field %s has no terminator", s.peer.c_str(), f.unterminated);
    return false;
  }
  wire::HelloAckBody ack{};
  ack.version = wire::kProtocolVersion;
  ack.front_id = s.front_id;
  ack.heartbeat_ms = static_cast<std::uint32_t>(options_.heartbeat_sec * 1000);
  // Four heartbeat intervals: heartbeats every 10 s give 10000 ms and a timeout of 40000 ms.
  ack.heartbeat_timeout_ms = ack.heartbeat_ms * 4;
  ack.max_requests_per_sec = options_.client_rate;
  SetText(ack.trading_day, trading_day());
  SetText(ack.front_name, kSystemName);
  wire::AppendFrame(s.out, wire::kHelloAck, 0, 0, 0, nullptr, &ack, sizeof(ack));
  s.hello_done = true;
  return true;
}

// Limits queries per session in a sliding window of 1000 ms; a rate of 0 means no limit. With a
// rate of 2 and queries at 0 and 300 ms, one at 900 is refused and one at 1000 passes, since the
// first has then left the window.
bool Front::QueryAllowed(Session& s) {
  if (options_.query_rate == 0) return true;
  const std::int64_t now = NowMs();
  while (!s.recent_queries.empty() && now - s.recent_queries.front() >= 1000)
    s.recent_queries.pop_front();
  // A refused query is not recorded, so retrying too early does not lengthen the wait.
  if (s.recent_queries.size() >= options_.query_rate) return false;
  s.recent_queries.push_back(now);
  return true;
}

// Checks that a request names the session's own broker and investor. An empty field stands for the
// session's own, and a null pointer skips that check. On a mismatch the error has already been
// sent, so the caller just returns.
bool Front::Own(const Session& s, const char* broker, const char* investor, Reply& r, int error) {
  const bool ok = (broker == nullptr || Empty(broker) || s.broker == broker) &&
                  (investor == nullptr || Empty(investor) || s.investor == investor);
  if (!ok) r.Error(error);
  return ok;
}

static Caller CallerOf(const Session& s) { return Caller{s.front_id, s.session_id, s.broker, s.investor}; }

// Views the frame's body as a request structure. It relies on the aligned copy that OnRequest
// makes, and the reference dies with that buffer: a handler whose answer comes later must capture
// copies, not this reference.
template <class T>
static const T& As(const wire::Frame& f) {
  return *reinterpret_cast<const T*>(f.body);
}

void Front::OnRequest(Session& s, const wire::Frame& f) {
  const wire::MessageInfo* m = wire::FindMessage(f.header.type);
  // The reply is bound to the request's ID and reference, which is how the client matches an
  // answer to its question.
  Reply r(s, wire::ResponseFor(f.header.type), f.header.request_id, f.header.ref);
  if (f.unterminated != nullptr) {
    log_.Warn("%s from %s refused: field %s has no terminator", m->name, s.peer.c_str(), f.unterminated);
    return r.Error(wire::kErrBadField);
  }
  // Structures are copied out of the read buffer: it is not aligned for them.
  alignas(std::max_align_t) char body[wire::kMaxPayload];
  // The buffer has kMaxPayload bytes, so the frame reader must not let a longer body through.
  std::memcpy(body, f.body, f.body_size);
  wire::Frame copy = f;
  copy.body = body;

  // The limit comes before the login check, so a query from a session not logged in counts too.
  // The refusal goes out as the general error message, not as the query's own response type.
  if (m->is_query && !QueryAllowed(s)) {
    CThostFtdcRspInfoField info = wire::MakeRspInfo(wire::kErrQueryNotReady);
    wire::AppendFrame(s.out, wire::kRspError, wire::kLast, f.header.request_id, f.header.ref, &info, nullptr, 0);
    return;
  }
  const std::uint16_t type = f.header.type;
  // Authentication and login are handled ahead of the login check, because they are the steps that
  // lead up to it.
  if (type == wire::kReqAuthenticate) return Authenticate(s, As<CThostFtdcReqAuthenticateField>(copy), r);
  if (type == wire::kReqUserLogin) {
    Login(s, As<CThostFtdcReqUserLoginField>(copy), r);
    // Login works on its own copy of the request and clears that; the password in this buffer has
    // to be cleared as well. The password changes below do the same.
    OPENSSL_cleanse(body, f.body_size);
    return;
  }
  // Everything below may rely on s.broker and s.investor being set.
  if (!s.logged_in) return r.Error(wire::kErrNotLoggedIn);

  switch (type) {
    case wire::kReqUserLogout: return Logout(s, As<CThostFtdcUserLogoutField>(copy), r);
    case wire::kReqUserPasswordUpdate:
      UserPassword(s, As<CThostFtdcUserPasswordUpdateField>(copy), r);
      OPENSSL_cleanse(body, f.body_size);
      return;
    case wire::kReqTradingAccountPasswordUpdate:
      AccountPassword(s, As<CThostFtdcTradingAccountPasswordUpdateField>(copy), r);
      OPENSSL_cleanse(body, f.body_size);
      return;
    case wire::kReqSettlementInfoConfirm:
      return ConfirmSettlement(s, As<CThostFtdcSettlementInfoConfirmField>(copy), r);
    case wire::kReqQrySettlementInfoConfirm:
      return QueryConfirmation(s, As<CThostFtdcQrySettlementInfoConfirmField>(copy), r);
    case wire::kReqQrySettlementInfo: return QueryStatement(s, As<CThostFtdcQrySettlementInfoField>(copy), r);
    case wire::kReqQryInvestor: return QueryInvestor(s, As<CThostFtdcQryInvestorField>(copy), r);
    case wire::kReqQryTradingCode: return QueryTradingCode(s, As<CThostFtdcQryTradingCodeField>(copy), r);
    // Both requests share one structure and handler; the response type already set in `r` is what
    // tells the answers apart.
    case wire::kReqQryTradingAccount:
    case wire::kReqQrySecAgentTradingAccount:
      return QueryAccount(s, As<CThostFtdcQryTradingAccountField>(copy), r);
    case wire::kReqQryExchange: return QueryExchange(As<CThostFtdcQryExchangeField>(copy), r);
    case wire::kReqQryProduct: return QueryProduct(As<CThostFtdcQryProductField>(copy), r);
    case wire::kReqQryInstrument: return QueryInstrument(As<CThostFtdcQryInstrumentField>(copy), r);
    case wire::kReqQryDepthMarketData: return QueryMarket(As<CThostFtdcQryDepthMarketDataField>(copy), r);
    case wire::kReqQryInstrumentMarginRate:
      return QueryMarginRate(s, As<CThostFtdcQryInstrumentMarginRateField>(copy), r);
    case wire::kReqQryInstrumentCommissionRate:
      return QueryCommission(s, As<CThostFtdcQryInstrumentCommissionRateField>(copy), r);
    case wire::kReqQryExchangeMarginRate:
      return QueryExchangeMargin(As<CThostFtdcQryExchangeMarginRateField>(copy), r);
    case wire::kReqQryExchangeMarginRateAdjust:
      return QueryExchangeMarginAdjust(As<CThostFtdcQryExchangeMarginRateAdjustField>(copy), r);
    case wire::kReqQryInstrumentOrderCommRate:
      return QueryOrderCommRate(s, As<CThostFtdcQryInstrumentOrderCommRateField>(copy), r);
    case wire::kReqQryBrokerTradingParams:
      return QueryTradingParams(s, As<CThostFtdcQryBrokerTradingParamsField>(copy), r);
    case wire::kReqQryBrokerTradingAlgos: return QueryTradingAlgos(As<CThostFtdcQryBrokerTradingAlgosField>(copy), r);
    case wire::kReqQryTransferBank: return QueryTransferBank(As<CThostFtdcQryTransferBankField>(copy), r);
    case wire::kReqQryContractBank: return QueryContractBank(s, As<CThostFtdcQryContractBankField>(copy), r);
    case wire::kReqQryAccountregister:
      return QueryAccountRegister(s, As<CThostFtdcQryAccountregisterField>(copy), r);
    case wire::kReqQryTradingNotice: return QueryTradingNotice(s, As<CThostFtdcQryTradingNoticeField>(copy), r);
    case wire::kReqQueryBankAccountMoneyByFuture:
      return QueryBankBalance(s, As<CThostFtdcReqQueryAccountField>(copy), r);
    case wire::kReqQryTransferSerial: {
      const auto& q = As<CThostFtdcQryTransferSerialField>(copy);
      if (!Own(s, q.BrokerID, q.AccountID, r)) return;
      return r.Done();  // no transfers yet
    }
    // The refusal echoes the request's own body, since the two transfer requests are not told
    // apart here.
    case wire::kReqFromBankToFutureByFuture:
    case wire::kReqFromFutureToBankByFuture:
      return r.Error(wire::kErrTransferNotSupported, body, f.body_size);
    case wire::kReqOrderInsert: return InsertOrder(s, As<CThostFtdcInputOrderField>(copy), r);
    case wire::kReqOrderAction: return OrderAction(s, As<CThostFtdcInputOrderActionField>(copy), r);
    case wire::kReqBatchOrderAction: {
      const auto& q = As<CThostFtdcInputBatchOrderActionField>(copy);
      if (!Own(s, q.BrokerID, q.InvestorID, r)) return;
      const int e = engine_.BatchAction(CallerOf(s), q);
      return e ? r.Error(e, &q, sizeof(q)) : r.Ok(q);
    }
    case wire::kReqParkedOrderInsert: {
      auto q = As<CThostFtdcParkedOrderField>(copy);
      if (!Own(s, q.BrokerID, q.InvestorID, r)) return;
      // A parked order needs the day's settlement confirmed just as a direct one in InsertOrder
      // does; cancelling, parked or not, is not held to that.
      if (!Confirmed(s)) return r.Error(wire::kErrSettlementNotConfirmed, &q, sizeof(q));
      const int e = engine_.ParkedInsert(CallerOf(s), q);
      return e ? r.Error(e, &q, sizeof(q)) : r.Ok(q);
    }
    case wire::kReqParkedOrderAction: {
      auto q = As<CThostFtdcParkedOrderActionField>(copy);
      if (!Own(s, q.BrokerID, q.InvestorID, r)) return;
      const int e = engine_.ParkedAction(CallerOf(s), q);
      return e ? r.Error(e, &q, sizeof(q)) : r.Ok(q);
    }
    case wire::kReqRemoveParkedOrder: {
      const auto& q = As<CThostFtdcRemoveParkedOrderField>(copy);
      if (!Own(s, q.BrokerID, q.InvestorID, r)) return;
      const int e = engine_.RemoveParked(CallerOf(s), q);
      return e ? r.Error(e, &q, sizeof(q)) : r.Ok(q);
    }
    case wire::kReqRemoveParkedOrderAction: {
      const auto& q = As<CThostFtdcRemoveParkedOrderActionField>(copy);
      if (!Own(s, q.BrokerID, q.InvestorID, r)) return;
      const int e = engine_.RemoveParkedAction(CallerOf(s), q);
      return e ? r.Error(e, &q, sizeof(q)) : r.Ok(q);
    }
    case wire::kReqQryMaxOrderVolume: {
      auto q = As<CThostFtdcQryMaxOrderVolumeField>(copy);
      if (!Own(s, q.BrokerID, q.InvestorID, r)) return;
      // The engine writes its result into q, so the request structure is itself the answer.
      const int e = engine_.MaxOrderVolume(CallerOf(s), &q);
      return e ? r.Error(e, &q, sizeof(q)) : r.Ok(q);
    }
    case wire::kReqQryOrder: {
      const auto& q = As<CThostFtdcQryOrderField>(copy);
      if (!Own(s, q.BrokerID, q.InvestorID, r)) return;
      // The engine calls back once per matching order and each becomes one record; Done then
      // closes the answer, also when nothing matched. The engine queries below work the same way.
      engine_.Orders(CallerOf(s), q, [&](const CThostFtdcOrderField& x) { r.Part(x); });
      return r.Done();
    }
    case wire::kReqQryTrade: {
      const auto& q = As<CThostFtdcQryTradeField>(copy);
      if (!Own(s, q.BrokerID, q.InvestorID, r)) return;
      engine_.Trades(CallerOf(s), q, [&](const CThostFtdcTradeField& x) { r.Part(x); });
      return r.Done();
    }
    case wire::kReqQryInvestorPosition: {
      const auto& q = As<CThostFtdcQryInvestorPositionField>(copy);
      if (!Own(s, q.BrokerID, q.InvestorID, r)) return;
      engine_.Positions(CallerOf(s), q, [&](const CThostFtdcInvestorPositionField& x) { r.Part(x); });
      return r.Done();
    }
    case wire::kReqQryInvestorPositionDetail: {
      const auto& q = As<CThostFtdcQryInvestorPositionDetailField>(copy);
      if (!Own(s, q.BrokerID, q.InvestorID, r)) return;
      engine_.PositionDetails(CallerOf(s), q, [&](const CThostFtdcInvestorPositionDetailField& x) { r.Part(x); });
      return r.Done();
    }
    case wire::kReqQryParkedOrder: {
      const auto& q = As<CThostFtdcQryParkedOrderField>(copy);
      if (!Own(s, q.BrokerID, q.InvestorID, r)) return;
      engine_.ParkedOrders(CallerOf(s), q, [&](const CThostFtdcParkedOrderField& x) { r.Part(x); });
      return r.Done();
    }
    case wire::kReqQryParkedOrderAction: {
      const auto& q = As<CThostFtdcQryParkedOrderActionField>(copy);
      if (!Own(s, q.BrokerID, q.InvestorID, r)) return;
      engine_.ParkedActions(CallerOf(s), q, [&](const CThostFtdcParkedOrderActionField& x) { r.Part(x); });
      return r.Done();
    }
    case wire::kReqQryInvestorPositionCombineDetail: {
      const auto& q = As<CThostFtdcQryInvestorPositionCombineDetailField>(copy);
      if (!Own(s, q.BrokerID, q.InvestorID, r)) return;
      return r.Done();  // no combinations are formed
    }
    default: return r.Error(wire::kErrNotSupported);
  }
}

// ---- sessions ---------------------------------------------------------------------------------

void Front::Authenticate(Session& s, const CThostFtdcReqAuthenticateField& q, Reply& r) {
  const std::string app = GetText(q.AppID);
  // Tested before TakeAttempt: a return from here after an attempt was taken would not give its
  // place back.
  if (store_.FindLockout(kAppLock, app).locked_until > std::time(nullptr)) {
    log_.Warn("authentication refused: app '%s' is locked (from %s)", app.c_str(), s.peer.c_str());
    return r.Error(wire::kErrTooManyLoginFailures);
  }
  if (!TakeAttempt(s)) {
    // A refusal for too many attempts is itself a failure of the connection, so a client that
    // keeps hammering is closed at its fifth.
    Failed(s, "refused at once");
    return r.Error(wire::kErrTooManyLoginFailures);
  }
  // An unknown application costs the same hash as a wrong code: the answer's time tells nothing.
  const std::optional<std::string> hash = store_.FindAppAuthHash(app);
  CThostFtdcRspAuthenticateField a{};
  std::memcpy(a.BrokerID, q.BrokerID, sizeof(a.BrokerID));
  std::memcpy(a.UserID, q.UserID, sizeof(a.UserID));
  std::memcpy(a.UserProductInfo, q.UserProductInfo, sizeof(a.UserProductInfo));
  std::memcpy(a.AppID, q.AppID, sizeof(a.AppID));
  a.AppType = THOST_FTDC_APP_TYPE_Investor;
  // The answer is kept ready in `a` because the request will be gone when the check ends. `known`
  // is kept apart from the hash: a match against dummy_hash_ must not authenticate an unknown
  // application.
  VerifyOffLoop(s, r, GetText(q.AuthCode), hash.value_or(dummy_hash_), "",
                [this, app, known = hash.has_value(), a](Session& s, Reply& r, bool match, const std::string&) {
                  // Read again, since other checks of the same application may have finished in
                  // the meantime and changed the count.
                  Store::Lockout lock = store_.FindLockout(kAppLock, app);
                  if (!match || !known) {
                    if (known) lock = NextFailure(lock.failures);
                    // Failures are stored for known applications only, so made-up names leave no
                    // rows in the store.
                    if (known) store_.SetLockout(kAppLock, app, lock);
                    Failed(s, "authentication");
                    log_.Warn("authentication refused: app '%s' from %s%s", app.c_str(), s.peer.c_str(),
                              lock.locked_until ? ", app locked" : "");
                    return r.Error(lock.locked_until ? wire::kErrTooManyLoginFailures : wire::kErrAuthFailed);
                  }
                  // Written only when there is something to reset, which spares a store write on
                  // the usual success.
                  if (lock.failures != 0) store_.SetLockout(kAppLock, app, {});
                  s.authenticated = true;
                  s.app_id = app;
                  r.Ok(a);
                });
}

void Front::Login(Session& s, CThostFtdcReqUserLoginField q, Reply& r) {
  // Clears this copy of the request, password included, on every way out. It is declared first so
  // that the early refusals below are covered too.
  struct Scrub {
    CThostFtdcReqUserLoginField& q;
    ~Scrub() { OPENSSL_cleanse(&q, sizeof(q)); }
  } scrub{q};
  // The order of calls is authenticate, then log in, and one login at a time; another user on the
  // same connection needs a logout first.
  if (!s.authenticated) return r.Error(wire::kErrNotAuthenticated);
  if (s.logged_in) return r.Error(wire::kErrDuplicateLogin);
  const std::string broker = GetText(q.BrokerID), user = GetText(q.UserID);
  std::optional<InvestorRow> inv = store_.FindInvestor(broker, user);
  // As in Authenticate, the lock is tested before an attempt is taken.
  if (inv && inv->locked_until > std::time(nullptr)) {
    log_.Warn("login refused: %s/%s is locked", broker.c_str(), user.c_str());
    return r.Error(wire::kErrTooManyLoginFailures);
  }
  if (!TakeAttempt(s)) {
    Failed(s, "refused at once");
    return r.Error(wire::kErrTooManyLoginFailures);
  }
  // An unknown user costs the same hash as a wrong password: the answer's time tells nothing.
  const std::string stored = inv ? inv->password_hash : dummy_hash_;
  // `stored` goes along into the callback so that FinishLogin can tell whether the hash that was
  // checked is still the current one.
  VerifyOffLoop(s, r, GetText(q.Password), stored, "",
                [this, broker, user, stored](Session& s, Reply& r, bool match, const std::string&) {
                  FinishLogin(s, r, broker, user, stored, match);
                });
}

void Front::FinishLogin(Session& s, Reply& r, const std::string& broker, const std::string& user,
                        const std::string& verified_hash, bool match) {
  const std::int64_t now = std::time(nullptr);
  // Read again: the row seen by Login may be out of date by the time the check ends.
  std::optional<InvestorRow> inv = store_.FindInvestor(broker, user);
  // The password may have been reset while it was checked: only the hash checked counts.
  if (!inv || !match || inv->password_hash != verified_hash) {
    bool lock = false;
    if (inv) {
      // An investor's failures live in the investor row, unlike those of applications and funds
      // passwords, which use the lockout records.
      const Store::Lockout next = NextFailure(inv->failed_logins);
      lock = next.locked_until != 0;
      store_.SetLoginFailures(broker, user, next.failures, next.locked_until);
      // The row still holds the count from before this failure, hence the + 1.
      log_.Warn("login refused: wrong password for %s/%s from %s (failure %d)%s", broker.c_str(), user.c_str(),
                s.peer.c_str(), inv->failed_logins + 1, lock ? ", account locked" : "");
    } else {
      log_.Warn("login refused: unknown user %s/%s from %s", broker.c_str(), user.c_str(), s.peer.c_str());
    }
    Failed(s, "login");
    // An unknown user and a wrong password get the same error, so the answer does not tell which
    // it was. The failure that sets the lock reports the lock instead.
    return r.Error(lock ? wire::kErrTooManyLoginFailures : wire::kErrInvalidLogin);
  }
  if (inv->failed_logins != 0 || inv->locked_until != 0) store_.SetLoginFailures(broker, user, 0, 0);
  s.logged_in = true;
  s.broker = broker;
  s.investor = user;
  // The counter comes from the store, and the remainder keeps the ID below 2000000000, which fits
  // a 32-bit int however far the counter runs.
  s.session_id = static_cast<int>(store_.NextCounter("last_session_id", 10001) % 2000000000);
  s.login_time = LocalTime(now);
  CThostFtdcRspUserLoginField a{};
  SetText(a.TradingDay, trading_day());
  SetText(a.LoginTime, s.login_time);
  SetText(a.BrokerID, broker);
  SetText(a.UserID, user);
  SetText(a.SystemName, kSystemName);
  a.FrontID = s.front_id;
  a.SessionID = s.session_id;
  // Lets the host go on numbering its orders above the references it has already used.
  SetText(a.MaxOrderRef, engine_.MaxOrderRef(broker, user));
  const std::string t = LocalTime(now);
  // All the exchange times are the front's own clock at login.
  SetText(a.SHFETime, t);
  SetText(a.DCETime, t);
  SetText(a.CZCETime, t);
  SetText(a.FFEXTime, t);
  SetText(a.INETime, t);
  SetText(a.GFEXTime, t);
  SetText(a.SysVersion, kSysVersion);
  log_.Info("login %s/%s from %s: front %d session %d", broker.c_str(), user.c_str(), s.peer.c_str(), s.front_id,
            s.session_id);
  r.Ok(a);
  // Comes after the answer so that the client sees its login succeed before any flow rows. It also
  // needs broker and investor set, as they select the rows to read.
  Replay(s);
}

// Ends the login but keeps the connection authenticated, so the client may log in again without a
// new Authenticate.
void Front::Logout(Session& s, const CThostFtdcUserLogoutField& q, Reply& r) {
  if (!Own(s, q.BrokerID, q.UserID, r)) return;
  log_.Info("logout %s/%s session %d", s.broker.c_str(), s.investor.c_str(), s.session_id);
  CThostFtdcUserLogoutField a{};
  // Filled before the session's broker and investor are cleared below.
  SetText(a.BrokerID, s.broker);
  SetText(a.UserID, s.investor);
  s.logged_in = false;
  // A replay under way belongs to the investor who leaves; it must not go on for whoever logs in
  // next.
  s.replay[0].pending = s.replay[1].pending = false;
  s.broker.clear();
  s.investor.clear();
  r.Ok(a);
}

void Front::UserPassword(Session& s, CThostFtdcUserPasswordUpdateField q, Reply& r) {
  if (!Own(s, q.BrokerID, nullptr, r)) return;
  // Must name the user exactly; unlike in Own, an empty user is refused. The broker may be left
  // empty.
  if (GetText(q.UserID) != s.investor) return r.Error(wire::kErrChangeOtherPassword);
  std::optional<InvestorRow> inv = store_.FindInvestor(s.broker, s.investor);
  if (!inv) return r.Error(wire::kErrInvestorNotFound);
  std::string oldPw = GetText(q.OldPassword), newPw = GetText(q.NewPassword);
  // The new password is judged now, but a broken rule is reported only once the old password has
  // been proved right.
  const int rule = !PasswordAcceptable(newPw) ? wire::kErrWeakPassword
                   : newPw == oldPw           ? wire::kErrSamePassword
                                              : wire::kErrNone;
  // Cleared before q is captured below, because q is echoed in the answer and must not carry the
  // passwords back.
  Wipe(q.OldPassword);
  Wipe(q.NewPassword);
  // With a broken rule the new password is passed empty, so no hash is made of one that will be
  // refused.
  VerifyOffLoop(s, r, oldPw, inv->password_hash, rule == wire::kErrNone ? newPw : std::string(),
                [this, q, rule](Session& s, Reply& r, bool match, const std::string& fresh) {
                  int error = !match ? wire::kErrOldPasswordMismatch : rule;
                  // Saved only with a hash in hand; a missing hash or a failed store write ends in
                  // an error, not in a false success.
                  if (error == wire::kErrNone && (fresh.empty() || !store_.SetPasswordHash(s.broker, s.investor, fresh)))
                    error = wire::kErrBadField;
                  if (error != wire::kErrNone) {
                    log_.Warn("password change refused for %s/%s: error %d", s.broker.c_str(), s.investor.c_str(), error);
                    return r.Error(error, &q, sizeof(q));
                  }
                  log_.Info("password changed for %s/%s", s.broker.c_str(), s.investor.c_str());
                  r.Ok(q);
                });
  // VerifyOffLoop took its own copies and clears those itself; these two are the caller's.
  OPENSSL_cleanse(oldPw.data(), oldPw.size());
  OPENSSL_cleanse(newPw.data(), newPw.size());
}

// Wrong old funds passwords are counted like failed logins and lock the funds password.
void Front::AccountPassword(Session& s, CThostFtdcTradingAccountPasswordUpdateField q, Reply& r) {
  if (!Own(s, q.BrokerID, nullptr, r)) return;
  if (GetText(q.AccountID) != s.investor) return r.Error(wire::kErrChangeOtherPassword);
  std::optional<InvestorRow> inv = store_.FindInvestor(s.broker, s.investor);
  if (!inv) return r.Error(wire::kErrInvestorNotFound);
  // One lock per account, counted apart from failed logins, so a locked funds password does not
  // stop the investor from logging in.
  const std::string key = s.broker + "/" + s.investor;
  // Tested before TakeAttempt, so that this early return leaves no place taken.
  if (store_.FindLockout(kFundsLock, key).locked_until > std::time(nullptr)) {
    Wipe(q.OldPassword);
    Wipe(q.NewPassword);
    log_.Warn("funds password change refused for %s: locked", key.c_str());
    return r.Error(wire::kErrTooManyLoginFailures, &q, sizeof(q));
  }
  if (!TakeAttempt(s)) {
    Failed(s, "refused at once");
    Wipe(q.OldPassword);
    Wipe(q.NewPassword);
    return r.Error(wire::kErrTooManyLoginFailures, &q, sizeof(q));
  }
  std::string oldPw = GetText(q.OldPassword), newPw = GetText(q.NewPassword);
  const int rule = !PasswordAcceptable(newPw) ? wire::kErrWeakPassword
                   : newPw == oldPw           ? wire::kErrSamePassword
                                              : wire::kErrNone;
  // As in UserPassword: q is captured and echoed, so it has to be free of passwords from here on.
  Wipe(q.OldPassword);
  Wipe(q.NewPassword);
  VerifyOffLoop(s, r, oldPw, inv->fund_password_hash, rule == wire::kErrNone ? newPw : std::string(),
                [this, q, rule, key](Session& s, Reply& r, bool match, const std::string& fresh) {
                  // Read again, as another check of this funds password may have ended since.
                  Store::Lockout lock = store_.FindLockout(kFundsLock, key);
                  int error = rule;
                  if (!match) {
                    lock = NextFailure(lock.failures);
                    store_.SetLockout(kFundsLock, key, lock);
                    Failed(s, "funds password");
                    // The failure that reaches the limit reports the lock, the ones before it the
                    // mismatch. Either replaces a broken rule, so a wrong old password learns
                    // nothing about the new one.
                    error = lock.locked_until ? wire::kErrTooManyLoginFailures : wire::kErrOldPasswordMismatch;
                  } else {
                      // A right old password clears the count even if the new one is then refused
                      // by a rule: the count is of wrong guesses.
                      if (lock.failures != 0) store_.SetLockout(kFundsLock, key, {});
                  }
                  if (error == wire::kErrNone &&
                      (fresh.empty() || !store_.SetFundPasswordHash(s.broker, s.investor, fresh)))
                    error = wire::kErrBadField;
                  if (error != wire::kErrNone) {
                    log_.Warn("funds password change refused for %s: error %d%s", key.c_str(), error,
                              lock.locked_until ? ", funds password locked" : "");
                    return r.Error(error, &q, sizeof(q));
                  }
                  log_.Info("funds password changed for %s", key.c_str());
                  r.Ok(q);
                });
  OPENSSL_cleanse(oldPw.data(), oldPw.size());
  OPENSSL_cleanse(newPw.data(), newPw.size());
}

// ---- settlement -------------------------------------------------------------------------------

void Front::ConfirmSettlement(Session& s, const CThostFtdcSettlementInfoConfirmField& q, Reply& r) {
  if (!Own(s, q.BrokerID, q.InvestorID, r)) return;
  std::optional<StatementRow> st = store_.FindStatement(s.broker, s.investor, "");
  // Without a statement there is nothing to confirm, and no order can be entered.
  // Engine::StoreSettlement therefore writes one for every investor, also for those without
  // activity.
  if (!st) return r.Error(wire::kErrNoStatement);
  const std::time_t now = std::time(nullptr);
  ConfirmRow row{trading_day(), LocalDate(now), LocalTime(now), st->settlement_id};
  // The first confirmation of the day stands: confirming again returns its date, time and
  // settlement ID and writes nothing.
  if (std::optional<ConfirmRow> old = store_.FindConfirmation(s.broker, s.investor, trading_day())) row = *old;
  else store_.PutConfirmation(s.broker, s.investor, row);
  CThostFtdcSettlementInfoConfirmField a{};
  SetText(a.BrokerID, s.broker);
  SetText(a.InvestorID, s.investor);
  SetText(a.ConfirmDate, row.confirm_date);
  SetText(a.ConfirmTime, row.confirm_time);
  a.SettlementID = row.settlement_id;
  SetText(a.AccountID, s.investor);
  SetText(a.CurrencyID, "CNY");
  log_.Info("settlement confirmed by %s/%s for %s", s.broker.c_str(), s.investor.c_str(), trading_day().c_str());
  r.Ok(a);
}

void Front::QueryConfirmation(Session& s, const CThostFtdcQrySettlementInfoConfirmField& q, Reply& r) {
  if (!Own(s, q.BrokerID, q.InvestorID, r)) return;
  // An unconfirmed day gives an empty answer, not an error; that is how a host learns that it
  // still has to confirm.
  if (std::optional<ConfirmRow> c = store_.FindConfirmation(s.broker, s.investor, trading_day())) {
    CThostFtdcSettlementInfoConfirmField a{};
    SetText(a.BrokerID, s.broker);
    SetText(a.InvestorID, s.investor);
    SetText(a.ConfirmDate, c->confirm_date);
    SetText(a.ConfirmTime, c->confirm_time);
    a.SettlementID = c->settlement_id;
    SetText(a.AccountID, s.investor);
    SetText(a.CurrencyID, "CNY");
    r.Part(a);
  }
  r.Done();
}

void Front::QueryStatement(Session& s, const CThostFtdcQrySettlementInfoField& q, Reply& r) {
  if (!Own(s, q.BrokerID, q.InvestorID, r)) return;
  std::optional<StatementRow> st = store_.FindStatement(s.broker, s.investor, GetText(q.TradingDay));
  if (st) {
    int seq = 0;
    // GBK characters take two bytes, so the text is split by SplitGbk and not at fixed offsets,
    // where half a character could be left behind.
    for (const std::string& piece : SplitGbk(st->content, kStatementPiece)) {
      CThostFtdcSettlementInfoField a{};
      SetText(a.TradingDay, st->trading_day);
      a.SettlementID = st->settlement_id;
      SetText(a.BrokerID, s.broker);
      SetText(a.InvestorID, s.investor);
      // Counted from 1 in the order of the text, so the client can join the pieces again.
      a.SequenceNo = ++seq;
      SetText(a.Content, piece);
      SetText(a.AccountID, s.investor);
      SetText(a.CurrencyID, "CNY");
      r.Part(a);
    }
  }
  r.Done();
}

// ---- investor ---------------------------------------------------------------------------------

void Front::QueryInvestor(Session& s, const CThostFtdcQryInvestorField& q, Reply& r) {
  if (!Own(s, q.BrokerID, q.InvestorID, r)) return;
  std::optional<InvestorRow> inv = store_.FindInvestor(s.broker, s.investor);
  if (!inv) return r.Error(wire::kErrInvestorNotFound);
  CThostFtdcInvestorField a{};
  SetText(a.InvestorID, s.investor);
  SetText(a.BrokerID, s.broker);
  SetText(a.InvestorGroupID, "1");
  SetText(a.InvestorName, inv->name);
  a.IdentifiedCardType = THOST_FTDC_ICT_IDCard;
  // Shows at most the last four characters of the investor ID; the test keeps substr from starting
  // at a wrapped offset when the ID is shorter.
  SetText(a.IdentifiedCardNo, "110105********" + s.investor.substr(s.investor.size() > 4 ? s.investor.size() - 4 : 0));
  a.IsActive = 1;
  SetText(a.Telephone, "010-0000****");
  SetText(a.Address, "北京市模拟区仿真路1号");
  SetText(a.OpenDate, inv->open_date);
  SetText(a.Mobile, "138****0000");
  SetText(a.CommModelID, "1");
  SetText(a.MarginModelID, "1");
  a.IsOrderFreq = THOST_FTDC_EBL_False;
  a.IsOpenVolLimit = THOST_FTDC_EBL_False;
  r.Part(a);
  r.Done();
}

void Front::QueryTradingCode(Session& s, const CThostFtdcQryTradingCodeField& q, Reply& r) {
  if (!Own(s, q.BrokerID, q.InvestorID, r)) return;
  for (const auto& ex : universe_.exchanges) {
    if (!Match(q.ExchangeID, ex.ExchangeID)) continue;
    CThostFtdcTradingCodeField a{};
    SetText(a.InvestorID, s.investor);
    SetText(a.BrokerID, s.broker);
    std::memcpy(a.ExchangeID, ex.ExchangeID, sizeof(a.ExchangeID));
    SetText(a.ClientID, ClientId(s.broker, s.investor, ex.ExchangeID));
    // The code is computed, not stored, so this filter can be applied only after it has been
    // worked out.
    if (!Match(q.ClientID, a.ClientID)) continue;
    a.IsActive = 1;
    a.ClientIDType = THOST_FTDC_CIDT_Speculation;
    a.BizType = THOST_FTDC_BZTP_Future;
    r.Part(a);
  }
  r.Done();
}

void Front::QueryAccount(Session& s, const CThostFtdcQryTradingAccountField& q, Reply& r) {
  if (!Own(s, q.BrokerID, q.InvestorID, r)) return;
  // Accounts are kept in CNY; a question about another currency gets an empty answer.
  if (!Empty(q.CurrencyID) && GetText(q.CurrencyID) != "CNY") return r.Done();
  CThostFtdcTradingAccountField a{};
  if (!engine_.TradingAccount(s.broker, s.investor, &a)) return r.Error(wire::kErrInvestorNotFound);
  r.Part(a);
  r.Done();
}

void Front::QueryTradingParams(Session& s, const CThostFtdcQryBrokerTradingParamsField& q, Reply& r) {
  if (!Own(s, q.BrokerID, q.InvestorID, r)) return;
  CThostFtdcBrokerTradingParamsField a{};
  SetText(a.BrokerID, s.broker);
  SetText(a.InvestorID, s.investor);
  a.MarginPriceType = THOST_FTDC_MPT_PreSettlementPrice;
  a.Algorithm = THOST_FTDC_AG_All;
  a.AvailIncludeCloseProfit = THOST_FTDC_ICP_Include;
  SetText(a.CurrencyID, "CNY");
  a.OptionRoyaltyPriceType = THOST_FTDC_ORPT_PreSettlementPrice;
  SetText(a.AccountID, s.investor);
  r.Part(a);
  r.Done();
}

void Front::QueryTradingAlgos(const CThostFtdcQryBrokerTradingAlgosField& q, Reply& r) {
  std::string exchangeOfInstrument;
  // An instrument narrows the answer to its own exchange; an unknown one gives an empty answer.
  // Without one, every exchange passing the filter is listed.
  if (!Empty(q.InstrumentID)) {
    const Instrument* inst = universe_.FindInstrument(GetText(q.InstrumentID));
    if (inst == nullptr) return r.Done();
    exchangeOfInstrument = inst->field.ExchangeID;
  }
  for (const auto& ex : universe_.exchanges) {
    if (!Match(q.ExchangeID, ex.ExchangeID)) continue;
    if (!exchangeOfInstrument.empty() && exchangeOfInstrument != ex.ExchangeID) continue;
    CThostFtdcBrokerTradingAlgosField a{};
    SetText(a.BrokerID, "9999");
    std::memcpy(a.ExchangeID, ex.ExchangeID, sizeof(a.ExchangeID));
    std::memcpy(a.InstrumentID, q.InstrumentID, sizeof(a.InstrumentID));
    const std::string id = ex.ExchangeID;
    // DCE and CZCE have algorithm codes of their own; the other exchanges report the base one. The
    // same code serves position, margin and account handling.
    const char algo = id == "DCE" ? THOST_FTDC_HPA_DCE : id == "CZCE" ? THOST_FTDC_HPA_CZCE : THOST_FTDC_HPA_Base;
    a.HandlePositionAlgoID = algo;
    a.FindMarginRateAlgoID = algo;
    a.HandleTradingAccountAlgoID = algo;
    r.Part(a);
  }
  r.Done();
}

// ---- reference data ---------------------------------------------------------------------------

void Front::QueryExchange(const CThostFtdcQryExchangeField& q, Reply& r) {
  for (const auto& ex : universe_.exchanges)
    if (Match(q.ExchangeID, ex.ExchangeID)) r.Part(ex);
  r.Done();
}

void Front::QueryProduct(const CThostFtdcQryProductField& q, Reply& r) {
  for (const auto& p : universe_.products) {
    // A zero class in the query means any class.
    if (q.ProductClass != '\0' && q.ProductClass != p.ProductClass) continue;
    if (!Match(q.ExchangeID, p.ExchangeID) || !Match(q.ProductID, p.ProductID)) continue;
    r.Part(p);
  }
  r.Done();
}

void Front::QueryInstrument(const CThostFtdcQryInstrumentField& q, Reply& r) {
  if (!Empty(q.InstrumentID)) {  // the common case: one instrument by its ID
    const Instrument* i = universe_.FindInstrument(GetText(q.InstrumentID));
    if (i != nullptr && Match(q.ExchangeID, i->field.ExchangeID) && Match(q.ProductID, i->field.ProductID))
      r.Part(i->field);
    return r.Done();
  }
  for (const auto& i : universe_.instruments) {
    const auto& f = i.field;
    if (!Match(q.ExchangeID, f.ExchangeID) || !Match(q.ProductID, f.ProductID) ||
        !Match(q.ExchangeInstID, f.ExchangeInstID))
      continue;
    r.Part(f);
  }
  r.Done();
}

void Front::QueryMarket(const CThostFtdcQryDepthMarketDataField& q, Reply& r) {
  if (!Empty(q.InstrumentID)) {  // the common case: one instrument
    const std::optional<std::size_t> k = universe_.IndexOf(GetText(q.InstrumentID));
    // Tests whether an index was found, not its value: index 0 is a valid instrument.
    const auto* i = k ? &universe_.instruments[*k] : nullptr;
    if (i != nullptr && Match(q.ExchangeID, i->field.ExchangeID) &&
        (q.ProductClass == '\0' || q.ProductClass == i->field.ProductClass))
      r.Part(engine_.Quote(*k));
    return r.Done();
  }
  // Runs by index because Quote is asked by the instrument's position in the universe.
  for (std::size_t k = 0; k < universe_.instruments.size(); ++k) {
    const auto& i = universe_.instruments[k];
    if (!Match(q.ExchangeID, i.field.ExchangeID)) continue;
    if (q.ProductClass != '\0' && q.ProductClass != i.field.ProductClass) continue;
    r.Part(engine_.Quote(k));
  }
  r.Done();
}

void Front::QueryMarginRate(Session& s, const CThostFtdcQryInstrumentMarginRateField& q, Reply& r) {
  if (!Own(s, q.BrokerID, q.InvestorID, r)) return;
  for (const auto& i : universe_.instruments) {
    if (!Match(q.InstrumentID, i.field.InstrumentID) || !Match(q.ExchangeID, i.field.ExchangeID)) continue;
    const ProductRates& rate = universe_.rates[i.product];
    CThostFtdcInstrumentMarginRateField a{};
    a.InvestorRange = THOST_FTDC_IR_Single;
    SetText(a.BrokerID, s.broker);
    SetText(a.InvestorID, s.investor);
    // The flag asked for is echoed, speculation when none is given; it has no effect on the rates.
    a.HedgeFlag = q.HedgeFlag ? q.HedgeFlag : THOST_FTDC_HF_Speculation;
    // Long and short sides share the broker's rate. The per-lot fields stay 0 from the
    // initializer, so a host that adds both kinds gets the right margin.
    a.LongMarginRatioByMoney = rate.broker_margin;
    a.ShortMarginRatioByMoney = rate.broker_margin;
    std::memcpy(a.ExchangeID, i.field.ExchangeID, sizeof(a.ExchangeID));
    std::memcpy(a.InstrumentID, i.field.InstrumentID, sizeof(a.InstrumentID));
    r.Part(a);
  }
  r.Done();
}

void Front::QueryCommission(Session& s, const CThostFtdcQryInstrumentCommissionRateField& q, Reply& r) {
  if (!Own(s, q.BrokerID, q.InvestorID, r)) return;
  auto record = [&](std::size_t product, const char* id) {
    // A product's fees are either a share of the turnover or an amount per lot, and fee_by_money
    // picks which set of fields takes them. The other set stays 0: a fee of 3 per lot gives
    // OpenRatioByVolume 3 and OpenRatioByMoney 0.
    const ProductRates& rate = universe_.rates[product];
    CThostFtdcInstrumentCommissionRateField a{};
    a.InvestorRange = THOST_FTDC_IR_All;
    SetText(a.BrokerID, s.broker);
    SetText(a.InvestorID, s.investor);
    (rate.fee_by_money ? a.OpenRatioByMoney : a.OpenRatioByVolume) = rate.open_fee;
    (rate.fee_by_money ? a.CloseRatioByMoney : a.CloseRatioByVolume) = rate.close_fee;
    (rate.fee_by_money ? a.CloseTodayRatioByMoney : a.CloseTodayRatioByVolume) = rate.close_today_fee;
    std::memcpy(a.ExchangeID, universe_.products[product].ExchangeID, sizeof(a.ExchangeID));
    a.BizType = THOST_FTDC_BZTP_Future;
    SetText(a.InstrumentID, id);
    r.Part(a);
  };
  const std::string id = GetText(q.InstrumentID);
  // The ID is tried as an instrument first, then as a product. The record carries the ID that
  // matched: an instrument's own, or the product's for a rate common to all its contracts.
  if (const Instrument* i = universe_.FindInstrument(id)) {
    if (Match(q.ExchangeID, i->field.ExchangeID)) record(i->product, i->field.InstrumentID);
  } else if (!id.empty()) {
    auto it = universe_.by_product.find(id);
    if (it != universe_.by_product.end() && Match(q.ExchangeID, universe_.products[it->second].ExchangeID))
      record(it->second, universe_.products[it->second].ProductID);
  } else {
    // No ID at all gives one record per product, not one per instrument.
    for (std::size_t p = 0; p < universe_.products.size(); ++p)
      if (Match(q.ExchangeID, universe_.products[p].ExchangeID)) record(p, universe_.products[p].ProductID);
  }
  r.Done();
}

void Front::QueryExchangeMargin(const CThostFtdcQryExchangeMarginRateField& q, Reply& r) {
  for (const auto& i : universe_.instruments) {
    if (!Match(q.InstrumentID, i.field.InstrumentID) || !Match(q.ExchangeID, i.field.ExchangeID)) continue;
    const ProductRates& rate = universe_.rates[i.product];
    CThostFtdcExchangeMarginRateField a{};
    SetText(a.BrokerID, "9999");
    a.HedgeFlag = q.HedgeFlag ? q.HedgeFlag : THOST_FTDC_HF_Speculation;
    // The exchange's own rate; QueryMarginRate reports the broker's, which is the one charged to
    // the investor.
    a.LongMarginRatioByMoney = rate.exchange_margin;
    a.ShortMarginRatioByMoney = rate.exchange_margin;
    std::memcpy(a.ExchangeID, i.field.ExchangeID, sizeof(a.ExchangeID));
    std::memcpy(a.InstrumentID, i.field.InstrumentID, sizeof(a.InstrumentID));
    r.Part(a);
  }
  r.Done();
}

void Front::QueryExchangeMarginAdjust(const CThostFtdcQryExchangeMarginRateAdjustField& q, Reply& r) {
  for (const auto& i : universe_.instruments) {
    if (!Match(q.InstrumentID, i.field.InstrumentID)) continue;
    const ProductRates& rate = universe_.rates[i.product];
    CThostFtdcExchangeMarginRateAdjustField a{};
    SetText(a.BrokerID, "9999");
    a.HedgeFlag = q.HedgeFlag ? q.HedgeFlag : THOST_FTDC_HF_Speculation;
    // The plain fields carry the broker's rate, the Exch and No fields the exchange's.
    a.LongMarginRatioByMoney = a.ShortMarginRatioByMoney = rate.broker_margin;
    a.ExchLongMarginRatioByMoney = a.ExchShortMarginRatioByMoney = rate.exchange_margin;
    a.NoLongMarginRatioByMoney = a.NoShortMarginRatioByMoney = rate.exchange_margin;
    std::memcpy(a.InstrumentID, i.field.InstrumentID, sizeof(a.InstrumentID));
    r.Part(a);
  }
  r.Done();
}

void Front::QueryOrderCommRate(Session& s, const CThostFtdcQryInstrumentOrderCommRateField& q, Reply& r) {
  if (!Own(s, q.BrokerID, q.InvestorID, r)) return;
  for (const auto& i : universe_.instruments) {
    if (!Match(q.InstrumentID, i.field.InstrumentID)) continue;
    const ProductRates& rate = universe_.rates[i.product];
    if (rate.order_fee == 0) continue;  // only products that charge for orders have a record
    CThostFtdcInstrumentOrderCommRateField a{};
    a.InvestorRange = THOST_FTDC_IR_All;
    SetText(a.BrokerID, s.broker);
    SetText(a.InvestorID, s.investor);
    a.HedgeFlag = THOST_FTDC_HF_Speculation;
    a.OrderCommByVolume = rate.order_fee;
    // Entering and cancelling an order are charged the same fee.
    a.OrderActionCommByVolume = rate.order_fee;
    std::memcpy(a.ExchangeID, i.field.ExchangeID, sizeof(a.ExchangeID));
    std::memcpy(a.InstrumentID, i.field.InstrumentID, sizeof(a.InstrumentID));
    r.Part(a);
  }
  r.Done();
}

// ---- banks ------------------------------------------------------------------------------------

void Front::QueryTransferBank(const CThostFtdcQryTransferBankField& q, Reply& r) {
  for (const auto& b : kBanks) {
    CThostFtdcTransferBankField a{};
    SetText(a.BankID, b.id);
    SetText(a.BankBrchID, "0000");
    SetText(a.BankName, b.name);
    a.IsActive = 1;
    if (Match(q.BankID, a.BankID) && Match(q.BankBrchID, a.BankBrchID)) r.Part(a);
  }
  r.Done();
}

void Front::QueryContractBank(Session& s, const CThostFtdcQryContractBankField& q, Reply& r) {
  if (!Own(s, q.BrokerID, nullptr, r)) return;
  for (const auto& b : kBanks) {
    // Walks kBanks rather than the list of IDs because the names are kept there.
    if (std::find_if(std::begin(kContractBanks), std::end(kContractBanks),
                     [&](const char* id) { return std::strcmp(id, b.id) == 0; }) == std::end(kContractBanks))
      continue;
    CThostFtdcContractBankField a{};
    SetText(a.BrokerID, s.broker);
    SetText(a.BankID, b.id);
    SetText(a.BankBrchID, "0000");
    SetText(a.BankName, b.name);
    if (Match(q.BankID, a.BankID) && Match(q.BankBrchID, a.BankBrchID)) r.Part(a);
  }
  r.Done();
}

void Front::QueryAccountRegister(Session& s, const CThostFtdcQryAccountregisterField& q, Reply& r) {
  if (!Own(s, q.BrokerID, q.AccountID, r)) return;
  std::optional<InvestorRow> inv = store_.FindInvestor(s.broker, s.investor);
  if (!inv) return r.Error(wire::kErrInvestorNotFound);
  CThostFtdcAccountregisterField a{};
  SetText(a.TradeDay, trading_day());
  SetText(a.BankID, "1");
  SetText(a.BankBranchID, "0000");
  // ClientId with "bank" in the exchange's place gives eight digits, of which the last four are
  // shown: 12345678 ends the account number in 5678. The result stays the same from query to
  // query.
  SetText(a.BankAccount, "6222********" + ClientId(s.broker, s.investor, "bank").substr(4));
  SetText(a.BrokerID, s.broker);
  SetText(a.AccountID, s.investor);
  a.IdCardType = THOST_FTDC_ICT_IDCard;
  SetText(a.IdentifiedCardNo, "110105********" + s.investor.substr(s.investor.size() > 4 ? s.investor.size() - 4 : 0));
  SetText(a.CustomerName, inv->name);
  SetText(a.CurrencyID, "CNY");
  a.OpenOrDestroy = THOST_FTDC_OOD_Open;
  SetText(a.RegDate, inv->open_date);
  a.CustType = THOST_FTDC_CUSTT_Person;
  a.BankAccType = THOST_FTDC_BAT_BankBook;
  if (Match(q.BankID, a.BankID) && Match(q.BankBranchID, a.BankBranchID)) r.Part(a);
  r.Done();
}

// Answers twice: first the echo that accepts the request, then the notice that carries the
// balance. Hosts take the figures from the second.
void Front::QueryBankBalance(Session& s, const CThostFtdcReqQueryAccountField& q, Reply& r) {
  if (!Own(s, q.BrokerID, q.AccountID, r)) return;
  CThostFtdcReqQueryAccountField echo = q;
  // The echo would otherwise send both passwords back to the client.
  Wipe(echo.Password);
  Wipe(echo.BankPassWord);
  r.Ok(echo);
  const std::time_t now = std::time(nullptr);
  CThostFtdcNotifyQueryAccountField n{};
  SetText(n.TradeCode, "204002");
  SetText(n.BankID, Empty(q.BankID) ? std::string("1") : GetText(q.BankID));
  SetText(n.BankBranchID, "0000");
  SetText(n.BrokerID, s.broker);
  SetText(n.TradeDate, LocalDate(now));
  SetText(n.TradeTime, LocalTime(now));
  SetText(n.TradingDay, trading_day());
  n.SessionID = s.session_id;
  SetText(n.AccountID, s.investor);
  SetText(n.CurrencyID, "CNY");
  // The request's own number, by which the host matches this notice to its query.
  n.RequestID = q.RequestID;
  n.BankUseAmount = kBankBalance;
  n.BankFetchAmount = kBankBalance;
  // Written straight to the session with no topic and sequence number 0: the notice is not part of
  // a flow, so it is neither stored nor replayed.
  wire::AppendFrame(s.out, wire::kOnRtnQueryBankBalanceByFuture, 0, 0, 0, nullptr, &n, sizeof(n));
}

// ---- orders -----------------------------------------------------------------------------------

bool Front::Confirmed(const Session& s) {
  return store_.FindConfirmation(s.broker, s.investor, trading_day()).has_value();
}

// Refusals answer the request and also travel the private flow, as brokers' fronts do.
void Front::InsertOrder(Session& s, CThostFtdcInputOrderField q, Reply& r) {
  if (!Own(s, q.BrokerID, q.InvestorID, r)) return;
  // An unconfirmed day stops the order before it reaches the engine.
  const int e = Confirmed(s) ? engine_.Insert(CallerOf(s), q) : wire::kErrSettlementNotConfirmed;
  // An accepted order gets no answer from this method; only refusals are answered.
  if (e == wire::kErrNone) return;
  r.Error(e, &q, sizeof(q));
  engine_.PushInsertError(CallerOf(s), q, e);
}

void Front::OrderAction(Session& s, const CThostFtdcInputOrderActionField& q, Reply& r) {
  if (!Own(s, q.BrokerID, q.InvestorID, r)) return;
  // Filled by the engine with what the refused action was about, then handed back to it for the
  // private flow.
  CThostFtdcOrderActionField refused{};
  const int e = engine_.Action(CallerOf(s), q, &refused);
  if (e == wire::kErrNone) return;
  CThostFtdcInputOrderActionField echo = q;
  // The echo names the session that asked; the request's own two fields may name the session that
  // placed the order.
  echo.FrontID = s.front_id;
  echo.SessionID = s.session_id;
  r.Error(e, &echo, sizeof(echo));
  engine_.PushActionError(CallerOf(s), refused, e);
}

void Front::QueryTradingNotice(Session& s, const CThostFtdcQryTradingNoticeField& q, Reply& r) {
  if (!Own(s, q.BrokerID, q.InvestorID, r)) return;
  // Notices have no store of their own: they are picked out of the day's private flow, read from
  // its beginning.
  for (const FlowRow& row : store_.ReadFlow(Topic::kPrivate, s.broker, s.investor, trading_day(), 0)) {
    // The size test ensures that the copy below fills the whole structure and does not read past
    // the row.
    if (row.type != wire::kOnRtnTradingNotice || row.body.size() != sizeof(CThostFtdcTradingNoticeInfoField)) continue;
    CThostFtdcTradingNoticeInfoField n;
    std::memcpy(&n, row.body.data(), sizeof(n));
    CThostFtdcTradingNoticeField a{};
    SetText(a.BrokerID, s.broker);
    // A notice without an investor was addressed to all of them.
    a.InvestorRange = Empty(n.InvestorID) ? THOST_FTDC_IR_All : THOST_FTDC_IR_Single;
    std::memcpy(a.InvestorID, n.InvestorID, sizeof(a.InvestorID));
    a.SequenceSeries = n.SequenceSeries;
    std::memcpy(a.SendTime, n.SendTime, sizeof(a.SendTime));
    a.SequenceNo = n.SequenceNo;
    std::memcpy(a.FieldContent, n.FieldContent, sizeof(a.FieldContent));
    r.Part(a);
  }
  r.Done();
}

// ---- flows ------------------------------------------------------------------------------------

bool Front::Subscribed(const Session& s, const FlowRow& row) const {
  // A session still replaying gets the row from the store when ContinueReplay reaches it. Sending
  // it now would put it ahead of older rows and deliver it twice.
  if (!s.logged_in || s.replay[static_cast<int>(row.topic)].pending) return false;
  const auto resume = row.topic == Topic::kPrivate ? s.hello.private_resume : s.hello.public_resume;
  if (resume == THOST_TERT_NONE) return false;
  if (row.topic == Topic::kPublic) return true;
  // A private row with an empty investor goes to all of the broker's investors.
  return s.broker == row.broker && (row.investor.empty() || row.investor == s.investor);
}

void Front::SendPush(Session& s, const FlowRow& row) {
  const std::uint16_t topic = row.topic == Topic::kPrivate ? wire::kPrivateTopic : wire::kPublicTopic;
  const wire::MessageInfo* m = wire::FindMessage(static_cast<std::uint16_t>(row.type));
  // An error return is kept as its error block followed by its structure.
  if (m != nullptr && m->kind == wire::Kind::kErrorReturn && row.body.size() > sizeof(CThostFtdcRspInfoField)) {
    // Copied out because the bytes of a string need not be aligned for the structure. The layout
    // is the one Publish writes.
    CThostFtdcRspInfoField info;
    std::memcpy(&info, row.body.data(), sizeof(info));
    // The row's sequence number goes along with each push; a client that reconnects names the last
    // one it saw, and Replay starts after it.
    wire::AppendFrame(s.out, static_cast<std::uint16_t>(row.type), topic, 0, static_cast<std::uint32_t>(row.seq),
                      &info, row.body.data() + sizeof(info), row.body.size() - sizeof(info));
    return;
  }
  wire::AppendFrame(s.out, static_cast<std::uint16_t>(row.type), topic, 0, static_cast<std::uint32_t>(row.seq),
                    nullptr, row.body.data(), row.body.size());
}

// Sets where each flow starts, from the resume modes given in the Hello, and sends the first part.
void Front::Replay(Session& s) {
  for (Topic topic : {Topic::kPublic, Topic::kPrivate}) {
    const bool priv = topic == Topic::kPrivate;
    const auto resume = priv ? s.hello.private_resume : s.hello.public_resume;
    if (resume != THOST_TERT_RESTART && resume != THOST_TERT_RESUME) continue;  // QUICK and NONE: no history
    std::int64_t after = 0;
    // A sequence number means something only within its own day, and in the private flow only for
    // the same investor. Otherwise the replay starts from 0: applying yesterday's number 500 today
    // would skip today's first 500 rows.
    if (resume == THOST_TERT_RESUME) {
      if (priv && GetText(s.hello.private_broker) == s.broker && GetText(s.hello.private_investor) == s.investor &&
          GetText(s.hello.private_day) == trading_day())
        after = s.hello.private_seq;
      if (!priv && GetText(s.hello.public_day) == trading_day()) after = s.hello.public_seq;
    }
    s.replay[static_cast<int>(topic)] = {true, after};
  }
  ContinueReplay(s);
}

// The backlog at which a replay pauses: a quarter of the limit, at most 1 MiB. A limit of 2 MiB
// gives 512 KiB, one of 8 MiB gives 1 MiB. The rest stays free for answers and live pushes.
std::size_t Front::replay_water() const { return std::min<std::size_t>(1u << 20, options_.max_backlog / 4); }

// A day of any size replays in bounded memory: rows are read a chunk at a time, and only while
// the socket keeps up. The public flow goes first, then the private one.
bool Front::ContinueReplay(Session& s) {
  constexpr std::size_t kChunk = 256;
  // After a logout there is no investor to read rows for.
  if (!s.logged_in) s.replay[0].pending = s.replay[1].pending = false;
  for (Topic topic : {Topic::kPublic, Topic::kPrivate}) {
    Session::ReplayCursor& c = s.replay[static_cast<int>(topic)];
    while (c.pending && s.backlog() < replay_water()) {
      const std::vector<FlowRow> rows = store_.ReadFlow(topic, s.broker, s.investor, trading_day(), c.after, kChunk);
      std::size_t sent = 0;
      // The backlog is tested again before each row, so a chunk may stop half-way; its unsent rows
      // are read again on the next call.
      for (; sent < rows.size() && s.backlog() < replay_water(); ++sent) {
        SendPush(s, rows[sent]);
        // Moved on row by row, so a pause in the middle of a chunk neither repeats nor skips one.
        c.after = rows[sent].seq;
      }
      // A short chunk sent in full means the end is reached, and live rows may flow. 300 rows take
      // two reads, 256 and 44; exactly 256 take a second, empty one.
      if (sent == rows.size() && rows.size() < kChunk) c.pending = false;
    }
    // True asks to be called again once the socket has drained. Returning here also keeps the
    // private flow waiting until the public one is through.
    if (c.pending) return true;
  }
  return false;
}

// Stores a row in its flow, then sends it to the sessions that follow it. Sessions that are absent
// or still replaying find it in the store later.
void Front::Publish(Topic topic, const std::string& broker, const std::string& investor, std::uint16_t type,
                    const void* body, std::size_t size, const CThostFtdcRspInfoField* info) {
  FlowRow row;
  row.topic = topic;
  row.broker = broker;
  row.investor = investor;
  row.trading_day = trading_day();
  row.type = type;
  // For an error return the error block comes first and the structure after it, which is the order
  // SendPush takes them apart in.
  if (info != nullptr) row.body.assign(reinterpret_cast<const char*>(info), sizeof(*info));
  row.body.append(static_cast<const char*>(body), size);
  // The store numbers the row, so it has to be stored before it can be sent.
  row.seq = store_.AppendFlow(row);
  // A sequence number of 0 means the row was not stored. It is then not sent either, or clients
  // would see an event that no replay could repeat.
  if (row.seq == 0 || sessions_ == nullptr) return;
  for (auto& [fd, s] : *sessions_)
    if (Subscribed(*s, row)) SendPush(*s, row);
}

}  // namespace orvex::sim
