// The front's session logic: the Hello, the dispatch of requests from the wire message table,
// and the flows (publishing, pushing, replaying). The handlers are in access.cpp and
// requests.cpp. Compiled with GBK narrow literals: texts sent to clients are GBK.
#include "simfront/front/front.h"

#include <openssl/crypto.h>

#include <algorithm>
#include <cstring>

#include "sdk/protocol/errors.h"
#include "simfront/base/secrets.h"
#include "simfront/front/parts.h"

namespace orvex::sim {

using wire::GetText;
using wire::SetText;

// ---- Reply ------------------------------------------------------------------------------------

void Reply::Error(int error_id, const void* body, std::size_t size) {
  CThostFtdcRspInfoField info = wire::MakeRspInfo(error_id);
  // As on brokers' fronts, a refusal still carries a structure (zero-filled when there is
  // nothing to echo): hosts commonly look at the error only when the structure is present.
  alignas(std::max_align_t) char zero[wire::kMaxPayload] = {};
  if (body == nullptr) {
    body = zero;
    size = wire::FindMessage(type_)->body_size;
  }
  wire::AppendFrame(s_.out, type_, wire::kLast, request_id_, ref_, &info, body, size);
}

void Reply::Emit(const void* body, std::size_t size, bool last, bool info) {
  CThostFtdcRspInfoField ok = wire::MakeRspInfo(wire::kErrNone);
  wire::AppendFrame(s_.out, type_, last ? wire::kLast : 0, request_id_, ref_, info ? &ok : nullptr, body, size);
}

void Reply::Flush(bool last) {
  if (has_pending_) {
    Emit(pending_.data(), pending_.size(), last, false);
    has_pending_ = false;
  } else if (last) {
    Emit(nullptr, 0, true, false);
  }
}


// ---- Front ------------------------------------------------------------------------------------

Front::Front(const Options& options, Store& store, const Universe& universe, Log& log, Engine& engine)
    : options_(options),
      store_(store),
      accounts_(store.accounts()),
      universe_(universe),
      log_(log),
      engine_(engine),
      kdf_iterations_(options.kdf_iterations ? options.kdf_iterations : kDefaultKdfIterations),
      dummy_hash_(HashSecret("no such user or application", kdf_iterations_)) {}

bool Front::OnHello(Session& s, const wire::Frame& f) {
  if (f.header.type != wire::kHello) return false;
  std::memcpy(&s.hello, f.body, sizeof(s.hello));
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
  ack.heartbeat_timeout_ms = ack.heartbeat_ms * 4;
  ack.max_requests_per_sec = options_.client_rate;
  SetText(ack.trading_day, trading_day());
  SetText(ack.front_name, kSystemName);
  wire::AppendFrame(s.out, wire::kHelloAck, 0, 0, 0, nullptr, &ack, sizeof(ack));
  s.hello_done = true;
  return true;
}


bool Front::QueryAllowed(Session& s) {
  if (options_.query_rate == 0) return true;
  const std::int64_t now = NowMs();
  while (!s.recent_queries.empty() && now - s.recent_queries.front() >= 1000)
    s.recent_queries.pop_front();
  if (s.recent_queries.size() >= options_.query_rate) return false;
  s.recent_queries.push_back(now);
  return true;
}

bool Front::Own(const Session& s, const char* broker, const char* investor, Reply& r, int error) {
  const bool ok = (broker == nullptr || Empty(broker) || s.broker == broker) &&
                  (investor == nullptr || Empty(investor) || s.investor == investor);
  if (!ok) r.Error(error);
  return ok;
}


std::optional<InvestorRow> Front::InvestorOf(const Session& s, Reply& r) {
  std::optional<InvestorRow> inv = accounts_.FindInvestor(s.broker, s.investor);
  if (!inv) r.Error(wire::kErrInvestorNotFound);
  return inv;
}

void Front::OnRequest(Session& s, const wire::Frame& f) {
  const wire::MessageInfo* m = wire::FindMessage(f.header.type);
  Reply r(s, wire::ResponseFor(f.header.type), f.header.request_id, f.header.ref);
  if (f.unterminated != nullptr) {
    log_.Warn("%s from %s refused: field %s has no terminator", m->name, s.peer.c_str(), f.unterminated);
    return r.Error(wire::kErrBadField);
  }
  if (m->is_query && !QueryAllowed(s)) {
    CThostFtdcRspInfoField info = wire::MakeRspInfo(wire::kErrQueryNotReady);
    wire::AppendFrame(s.out, wire::kRspError, wire::kLast, f.header.request_id, f.header.ref, &info, nullptr, 0);
    return;
  }
  const std::uint16_t type = f.header.type;
  if (!s.logged_in && type != wire::kReqAuthenticate && type != wire::kReqUserLogin)
    return r.Error(wire::kErrNotLoggedIn);
  // Structures are copied out of the read buffer, which is not aligned for them; the copy may
  // hold a secret and is wiped once handled.
  alignas(std::max_align_t) char body[wire::kMaxPayload];
  std::memcpy(body, f.body, f.body_size);
  Dispatch(s, type, body, r);
  OPENSSL_cleanse(body, f.body_size);
}

// One case per request of the message table (sdk/protocol/messages.h), each to its handler.
void Front::Dispatch(Session& s, std::uint16_t type, char* body, Reply& r) {
  switch (type) {
#define ORVEX_DISPATCH(n, Name, ReqT, RspT, IsQuery) \
  case wire::kReq##Name:                             \
    return Req##Name(s, *reinterpret_cast<ReqT*>(body), r);
    ORVEX_WIRE_REQUESTS(ORVEX_DISPATCH)
#undef ORVEX_DISPATCH
    default: return r.Error(wire::kErrNotSupported);
  }
}

// ---- flows ------------------------------------------------------------------------------------

bool Front::Subscribed(const Session& s, Topic topic, const std::string& broker, const std::string& investor) const {
  if (!s.logged_in || s.replay[static_cast<int>(topic)].pending) return false;
  const auto resume = topic == Topic::kPrivate ? s.hello.private_resume : s.hello.public_resume;
  if (resume == THOST_TERT_NONE) return false;
  if (topic == Topic::kPublic) return true;
  return s.broker == broker && (investor.empty() || investor == s.investor);
}

void Front::SendPush(Session& s, Topic topic, int type, std::int64_t seq, std::string_view body) {
  const std::uint16_t flow = topic == Topic::kPrivate ? wire::kPrivateTopic : wire::kPublicTopic;
  const wire::MessageInfo* m = wire::FindMessage(static_cast<std::uint16_t>(type));
  // An error return is kept as its error block followed by its structure.
  if (m != nullptr && m->kind == wire::Kind::kErrorReturn && body.size() > sizeof(CThostFtdcRspInfoField)) {
    CThostFtdcRspInfoField info;
    std::memcpy(&info, body.data(), sizeof(info));
    wire::AppendFrame(s.out, static_cast<std::uint16_t>(type), flow, 0, static_cast<std::uint32_t>(seq), &info,
                      body.data() + sizeof(info), body.size() - sizeof(info));
    return;
  }
  wire::AppendFrame(s.out, static_cast<std::uint16_t>(type), flow, 0, static_cast<std::uint32_t>(seq), nullptr,
                    body.data(), body.size());
}

void Front::Replay(Session& s) {
  for (Topic topic : {Topic::kPublic, Topic::kPrivate}) {
    const bool priv = topic == Topic::kPrivate;
    const auto resume = priv ? s.hello.private_resume : s.hello.public_resume;
    if (resume != THOST_TERT_RESTART && resume != THOST_TERT_RESUME) continue;  // QUICK and NONE: no history
    std::int64_t after = 0;
    if (resume == THOST_TERT_RESUME) {
      if (priv && GetText(s.hello.private_broker) == s.broker && GetText(s.hello.private_investor) == s.investor &&
          GetText(s.hello.private_day) == trading_day())
        after = s.hello.private_seq;
      if (!priv && GetText(s.hello.public_day) == trading_day()) after = s.hello.public_seq;
    }
    s.replay[static_cast<int>(topic)] = {true, after};
  }
  s.caught_up_owed = (s.hello.features & wire::kFeatureCaughtUp) != 0;
  ContinueReplay(s);
}

std::size_t Front::replay_water() const { return std::min<std::size_t>(1u << 20, options_.max_backlog / 4); }

// A day of any size replays in bounded memory: rows are read a chunk at a time, and only while
// the socket keeps up. The public flow goes first, then the private one.
bool Front::ContinueReplay(Session& s) {
  constexpr std::size_t kChunk = 256;
  if (!s.logged_in) {
    s.replay[0].pending = s.replay[1].pending = false;
    s.caught_up_owed = false;
  }
  for (Topic topic : {Topic::kPublic, Topic::kPrivate}) {
    Session::ReplayCursor& c = s.replay[static_cast<int>(topic)];
    while (c.pending && s.backlog() < replay_water()) {
      const Rows<FlowRow> rows = store_.flow().Read(topic, s.broker, s.investor, trading_day(), c.after, kChunk);
      std::size_t sent = 0;
      for (; sent < rows.size() && s.backlog() < replay_water(); ++sent) {
        SendPush(s, rows[sent]);
        c.after = rows[sent].seq;
      }
      if (sent == rows.size() && rows.size() < kChunk) c.pending = false;
    }
    if (c.pending) return true;
  }
  if (s.caught_up_owed) {
    s.caught_up_owed = false;
    wire::AppendFrame(s.out, wire::kCaughtUp, 0, 0, 0, nullptr, nullptr, 0);
  }
  return false;
}

// One piece a turn of the event loop: a big answer costs the loop a piece's time at once, never
// the time to fill the backlog up to the water.
bool Front::ContinueAnswer(Session& s) {
  if (s.answer && s.backlog() < replay_water() && !s.answer()) s.answer = nullptr;
  return Answering(s);
}

bool Front::PieceRoom(const Session& s, std::size_t start) const {
  constexpr std::size_t kAnswerPiece = 64u << 10;
  return s.backlog() < replay_water() && s.out.size() - start < kAnswerPiece;
}

void Front::Publish(Topic topic, const std::string& broker, const std::string& investor, std::uint16_t type,
                    const void* body, std::size_t size, const CThostFtdcRspInfoField* info) {
  std::string joined;  // an error return: its error block, then its structure
  std::string_view kept(static_cast<const char*>(body), size);
  if (info != nullptr) {
    joined.reserve(sizeof(*info) + size);
    joined.assign(reinterpret_cast<const char*>(info), sizeof(*info)).append(kept);
    kept = joined;
  }
  const std::int64_t seq = store_.flow().Append({topic, broker, investor, trading_day(), type, kept});
  if (seq == 0 || sessions_ == nullptr) return;
  const auto push = [&](Session& s) {
    if (Subscribed(s, topic, broker, investor)) SendPush(s, topic, type, seq, kept);
  };
  // A row of one investor goes to that investor's sessions only: a return is not a look at
  // every connection.
  if (topic == Topic::kPrivate && !investor.empty()) return sessions_->ForEachOf(broker, investor, push);
  sessions_->ForEach(push);
}

void Front::PublishRefusal(const Session& s, std::uint16_t type, int error, const void* body, std::size_t size) {
  const CThostFtdcRspInfoField info = wire::MakeRspInfo(error);
  Publish(Topic::kPrivate, s.broker, s.investor, type, body, size, &info);
}


}  // namespace orvex::sim
