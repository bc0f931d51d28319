// Reading the connection, from either thread under readMu_, and the events made of its frames.
#include "sdk/src/trader_api.h"

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <exception>

namespace orvex::sdk {

// Reads what the connection has and queues its events; either thread may call it. 0, or why the
// connection failed (the network thread drops it).
int TraderApi::ReadConnection(net::Socket fd, std::uint64_t gen) {
  std::lock_guard<std::mutex> read(readMu_);
  if (gen != connGen_) return 0;  // dropped meanwhile: the descriptor may be another's now
  if (readFailure_ != 0) return readFailure_;
  char* at = reader_.Reserve(64 * 1024);
  const std::int64_t n = net::Receive(fd, at, 64 * 1024);
  if (n == net::kWouldBlock) return 0;  // the other thread had it
  if (n <= 0) return FailRead(kReadFailure);
  reader_.Commit(static_cast<std::size_t>(n));
  lastRecv_ = Clock::now();
  warned_ = false;
  if (trace_.on()) readNs_ = orvex::trace::Now();
  wire::Frame f;
  wire::Check c;
  // Flow positions are stored once per read, after its last callback returned: a burst of
  // pushes costs one file update, and a push is never marked received before the SPI had it
  // (a crash in between replays it on RESUME instead of losing it).
  bool good = true;
  while (good && (c = reader_.Next(&f)) == wire::Check::kOk) good = HandleFrame(f);
  if (flowDirty_) {
    if (batch_.empty()) batch_.emplace_back().kind = Event::kPositions;
    batch_.back().positions = std::make_unique<orvex::sdk::FlowPositions>(flow_);
    flowDirty_ = false;
  }
  for (Event& e : batch_) Post(std::move(e));
  batch_.clear();
  if (!good || c != wire::Check::kNeedMore) return FailRead(kBadPacket);
  return 0;
}

// Under readMu_: nothing more is read from the connection until the network thread drops it.
int TraderApi::FailRead(int reason) {
  readFailure_ = reason;
  watchFd_ = net::kNoSocket;
  return reason;
}

bool TraderApi::HandleFrame(const wire::Frame& f) {
  const wire::Header& h = f.header;
  if (h.type == wire::kHeartbeat) return true;
  if (h.type == wire::kHelloAck) return HandleHelloAck(f);
  if (!handshakeDone_) return false;
  if (h.type == wire::kCaughtUp) {
    batch_.emplace_back().kind = Event::kCaughtUp;
    return true;
  }
  NoteAnswerEnd(h);
  if (h.type == wire::kRspUserLogin && h.error_id == 0 && f.body != nullptr) NoteLogin(f.body);
  if (h.flags & (wire::kPrivateTopic | wire::kPublicTopic)) AdvanceFlowPositions(h);
  if (trace_.on() && h.type == wire::kOnRtnOrder && f.body != nullptr)
    trace_.Stamp(orvex::trace::kReturnRead, OrderKey(f.body, offsetof(CThostFtdcOrderField, OrderRef)), readNs_);
  batch_.push_back(FrameEvent(f));
  return true;
}

bool TraderApi::HandleHelloAck(const wire::Frame& f) {
  if (handshakeDone_ || f.body == nullptr) return false;  // a second ack, or the front refused us
  wire::HelloAckBody ack;
  std::memcpy(&ack, f.body, sizeof(ack));
  if (ack.version != wire::kProtocolVersion) return false;
  heartbeat_ = Ms(std::max<std::uint32_t>(ack.heartbeat_ms, 50));
  heartbeatTimeout_ = Ms(std::max<std::uint32_t>(ack.heartbeat_timeout_ms, 2 * ack.heartbeat_ms));
  {
    std::lock_guard<std::mutex> lock(connMu_);
    ready_ = true;
    maxPerSecond_ = ack.max_requests_per_sec;
    watchFd_ = fd_;
  }
  handshakeDone_ = true;
  announced_ = true;
  Event e;
  e.kind = Event::kConnected;
  batch_.push_back(std::move(e));
  return true;
}

// The last part of a query's answer lets the next query go.
void TraderApi::NoteAnswerEnd(const wire::Header& h) {
  const wire::MessageInfo* m = wire::FindMessage(h.type);
  if ((h.flags & wire::kLast) == 0 || (m->kind != wire::Kind::kResponse && m->kind != wire::Kind::kRspError)) return;
  std::lock_guard<std::mutex> lock(connMu_);
  if (h.ref == waitingQuery_) waitingQuery_ = 0;
}

// The trading day for GetTradingDay, and the login the flow positions belong to.
void TraderApi::NoteLogin(const void* body) {
  CThostFtdcRspUserLoginField login;
  std::memcpy(&login, body, sizeof(login));
  {
    std::lock_guard<std::mutex> lock(dayMu_);
    std::memcpy(tradingDay_, login.TradingDay, sizeof(tradingDay_));
    tradingDay_[sizeof(tradingDay_) - 1] = '\0';
  }
  loginBroker_ = wire::GetText(login.BrokerID);
  loginInvestor_ = wire::GetText(login.UserID);
  loginDay_ = wire::GetText(login.TradingDay);
}

// A flow's position restarts when the login (broker, investor, day) it belongs to changes.
void TraderApi::AdvanceFlowPositions(const wire::Header& h) {
  if (h.flags & wire::kPrivateTopic) {
    if (flow_.private_broker != loginBroker_ || flow_.private_investor != loginInvestor_ ||
        flow_.private_day != loginDay_) {
      flow_.private_broker = loginBroker_;
      flow_.private_investor = loginInvestor_;
      flow_.private_day = loginDay_;
      flow_.private_seq = 0;
    }
    flow_.private_seq = std::max(flow_.private_seq, h.ref);
  } else {
    if (flow_.public_day != loginDay_) {
      flow_.public_day = loginDay_;
      flow_.public_seq = 0;
    }
    flow_.public_seq = std::max(flow_.public_seq, h.ref);
  }
  flowDirty_ = true;
}

Event TraderApi::FrameEvent(const wire::Frame& f) {
  const wire::Header& h = f.header;
  Event e;
  e.kind = Event::kFrame;
  e.type = h.type;
  e.request_id = h.request_id;
  e.last = (h.flags & wire::kLast) != 0;
  if (f.info != nullptr) {
    e.has_info = true;
    e.info.ErrorID = h.error_id;
    std::memcpy(e.info.ErrorMsg, f.info, sizeof(e.info.ErrorMsg));
    e.info.ErrorMsg[sizeof(e.info.ErrorMsg) - 1] = '\0';
  }
  if (f.body != nullptr) {
    const std::size_t cells = (f.body_size + sizeof(std::max_align_t) - 1) / sizeof(std::max_align_t);
    e.body = std::make_unique_for_overwrite<std::max_align_t[]>(cells);
    std::memcpy(e.body.get(), f.body, f.body_size);
  }
  return e;
}

}  // namespace orvex::sdk
