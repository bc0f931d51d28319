// Our stand-in for the vendor's thosttraderapi_se library: it speaks our own wire protocol
// (sdk/protocol) to the simulated front, orvex_simfront.
//
// Threads: Init starts a network thread (connect, handshake, heartbeats, reconnection) and a
// callback thread that calls the SPI in arrival order. Requests are framed and written on the
// caller's thread under the connection mutex; what the socket does not take at once is written
// by the network thread. No SPI call ever runs on a caller's thread.
// Reading: once the handshake is done, the callback thread reads the connection itself whenever
// it has nothing to deliver, so that an answer reaches the SPI without a hand-off between
// threads (a sleeping thread takes a good part of a loopback round trip to wake). The network
// thread reads while the callback thread is asleep, and takes over when a delivery has run for
// kTakeover: long callbacks never stop the connection being read. Reads, and the queueing of
// what they bring, happen under one mutex, so events keep the order they arrived in.
//
// Release from any thread but the callback thread stops both threads before it returns; events
// still queued are dropped. Release from inside a callback stops the network thread at once and
// lets the callback thread finish the current callback, drop the rest and destroy the instance.
// Join blocks until the instance is released (Release waits for such callers to leave).
// Flow positions (for RESUME) are stored by the callback thread once a read's last event was
// delivered, so dropped events are sent again by the front on the next RESUME.
// An exception thrown by an SPI callback stops at the callback thread: it is written to standard
// error with the callback's name, the event counts as delivered and the next one follows.
//
// Request results: 0 sent, -1 not connected (no completed handshake), -2 a query is still
// waiting for the last part of its answer, -3 over the per-second limit the front announced.
// Reconnection: after a drop the fronts are tried in turn, 100 ms after the loss, doubling up
// to 2 s between attempts.
#include <fcntl.h>
#include <netdb.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <poll.h>
#include <sys/eventfd.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <chrono>
#include <condition_variable>
#include <cstddef>
#include <cstdio>
#include <cstring>
#include <deque>
#include <exception>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "ThostFtdcTraderApi.h"
#include "sdk/protocol/messages.h"
#include "sdk/protocol/stage_trace.h"
#include "sdk/protocol/wire.h"
#include "sdk/src/flow_file.h"

namespace {

using Clock = std::chrono::steady_clock;
using Ms = std::chrono::milliseconds;
namespace wire = orvex::wire;

constexpr const char* kApiVersion = "v6.7.2_orvex_standin";

// Reasons given to OnFrontDisconnected, in the vendor's code style.
constexpr int kReadFailure = 0x1001;
constexpr int kWriteFailure = 0x1002;
constexpr int kHeartbeatTimeout = 0x2001;
constexpr int kBadPacket = 0x2003;

constexpr int kNotConnected = -1;
constexpr int kQueryWaiting = -2;
constexpr int kOverRate = -3;

constexpr Ms kConnectTimeout{3000};
// A delivery running this long has the network thread read the connection in its place.
constexpr Ms kTakeover{20};
// The network thread looks at the callback thread at least this often while it reads.
constexpr Ms kLongestNetworkSleep{100};
// A watching callback thread looks again after this long whatever happened (it is woken anyway).
constexpr int kWatchTimeoutMs = 1000;
constexpr Ms kFirstRetry{100};
constexpr Ms kMaxRetry{2000};
// Used until the front's HelloAck says otherwise.
constexpr Ms kHandshakeTimeout{5000};

// The flow folder must exist (it may be created, one level) and be writable.
bool UsableFlowPath(const std::string& path) {
  struct stat st {};
  if (stat(path.c_str(), &st) != 0) {
    if (mkdir(path.c_str(), 0700) != 0) return false;  // flow files are the investor's own
    if (stat(path.c_str(), &st) != 0) return false;
  }
  return S_ISDIR(st.st_mode) && access(path.c_str(), W_OK | X_OK) == 0;
}

struct FrontAddress {
  std::string host;
  std::string port;
};

// "tcp://host:port"; the scheme may be left out. IPv6 hosts go in brackets.
bool ParseFront(const char* text, FrontAddress* out) {
  if (text == nullptr) return false;
  std::string s = text;
  if (s.rfind("tcp://", 0) == 0) s = s.substr(6);
  else if (s.find("://") != std::string::npos) return false;
  std::size_t colon = s.rfind(':');
  if (colon == std::string::npos || colon == 0 || colon + 1 == s.size()) return false;
  out->host = s.substr(0, colon);
  out->port = s.substr(colon + 1);
  if (out->host.size() > 2 && out->host.front() == '[' && out->host.back() == ']')
    out->host = out->host.substr(1, out->host.size() - 2);
  return out->port.find_first_not_of("0123456789") == std::string::npos;
}

// The stage trace's key of the order whose OrderRef is at `offset` of `body` (which may not be
// aligned for the structure).
std::uint32_t OrderKey(const void* body, std::size_t offset) {
  return orvex::trace::KeyOf(static_cast<const char*>(body) + offset);
}

// One thing for the callback thread to do.
struct Event {
  enum Kind : std::uint8_t { kConnected, kDisconnected, kHeartbeatWarning, kFrame, kPositions } kind = kFrame;
  int value = 0;  // disconnect reason or seconds of silence
  std::uint16_t type = 0;
  std::int32_t request_id = 0;
  bool last = false;
  bool has_info = false;
  CThostFtdcRspInfoField info{};
  std::unique_ptr<std::max_align_t[]> body;  // aligned copy of the structure
  // Flow positions to store once this event is delivered.
  std::unique_ptr<orvex::sdk::FlowPositions> positions;

  void* Body() const { return body.get(); }
};

class TraderApi final : public CThostFtdcTraderApi {
 public:
  explicit TraderApi(std::string flowPath) : flowPath_(std::move(flowPath)) {
    wakeFd_ = eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK);
    callbackWakeFd_ = eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK);
  }

  void Release() override;
  void Init() override;
  int Join() override;
  const char* GetTradingDay() override {
    std::lock_guard<std::mutex> lock(dayMu_);
    return tradingDay_;
  }
  void RegisterFront(char* address) override {
    FrontAddress f;
    if (!ParseFront(address, &f)) return;
    std::lock_guard<std::mutex> lock(frontsMu_);
    fronts_.push_back(std::move(f));
  }
  void RegisterSpi(CThostFtdcTraderSpi* spi) override { spi_.store(spi); }
  void SubscribePrivateTopic(THOST_TE_RESUME_TYPE t) override { privateResume_.store(t); }
  void SubscribePublicTopic(THOST_TE_RESUME_TYPE t) override { publicResume_.store(t); }

#define ORVEX_REQ(n, Name, ReqT, RspT, IsQuery)                                         \
  int Req##Name(ReqT* field, int requestId) override {                                 \
    return Send(wire::kRequestBase + n, IsQuery, field, sizeof(ReqT), requestId);      \
  }
  ORVEX_WIRE_REQUESTS(ORVEX_REQ)
#undef ORVEX_REQ

 private:
  ~TraderApi() {
    if (wakeFd_ >= 0) ::close(wakeFd_);
    if (callbackWakeFd_ >= 0) ::close(callbackWakeFd_);
  }

  int Send(std::uint16_t type, bool isQuery, const void* body, std::size_t size, int requestId);
  bool FlushLocked();
  void Wake();
  void WakeCallbacks();

  // Network thread.
  void NetworkMain();
  bool ConnectTo(const FrontAddress& f);
  void SendHello();
  void ServeConnection();
  bool NetworkReads(Clock::time_point now, Ms* due);
  void Drop(int reason);
  bool WaitWake(Ms timeout);  // false when stopping

  // Either thread, under readMu_.
  int ReadConnection(int fd, std::uint64_t gen);
  int FailRead(int reason);
  bool HandleFrame(const wire::Frame& f);

  // Callback thread.
  void CallbackMain();
  void WatchConnection(int fd, std::uint64_t gen);
  void Post(Event e);
  void Dispatch(Event& e);
  void Call(CThostFtdcTraderSpi& spi, Event& e);
  void StopCallbacks();

  const std::string flowPath_;
  orvex::trace::StageTrace trace_;  // off unless a benchmark asks
  orvex::sdk::FlowPositionsWriter flowWriter_{flowPath_};  // callback thread only
  int wakeFd_ = -1;
  std::atomic<CThostFtdcTraderSpi*> spi_{nullptr};
  std::atomic<THOST_TE_RESUME_TYPE> privateResume_{THOST_TERT_RESTART};
  std::atomic<THOST_TE_RESUME_TYPE> publicResume_{THOST_TERT_RESTART};

  std::mutex frontsMu_;
  std::vector<FrontAddress> fronts_;

  // Connection state shared with requesting threads.
  std::mutex connMu_;
  int fd_ = -1;
  bool ready_ = false;        // handshake done: requests may be sent
  bool writeFailed_ = false;
  std::string out_;
  std::size_t outSent_ = 0;
  std::uint32_t nextRef_ = 0;
  std::uint32_t waitingQuery_ = 0;  // ref of the query waiting for its answer, 0 = none
  std::deque<Clock::time_point> recentSends_;
  std::uint32_t maxPerSecond_ = 0;
  Clock::time_point lastSend_{};

  std::atomic<bool> announced_{false};  // OnFrontConnected posted for this connection

  // The reading side, whichever thread reads.
  std::mutex readMu_;
  wire::FrameReader reader_{wire::Sender::kFront};
  bool handshakeDone_ = false;
  int watchFd_ = -1;             // the connection the callback thread may read: handshake done
  std::uint64_t connGen_ = 0;    // tells a connection from a later one on the same descriptor
  int readFailure_ = 0;          // why a read found the connection broken; the network thread drops it
  Clock::time_point lastRecv_{};
  bool warned_ = false;
  Ms heartbeat_{5000};
  Ms heartbeatTimeout_{20000};
  orvex::sdk::FlowPositions flow_;  // as received; the file follows as the callbacks deliver
  bool flowDirty_ = false;
  std::vector<Event> batch_;  // events of the current read; the last carries its flow positions
  std::uint64_t readNs_ = 0;  // when the current read returned, while the stage trace is on
  std::string loginBroker_, loginInvestor_, loginDay_;

  std::mutex dayMu_;
  char tradingDay_[9] = {};

  // Life cycle.
  std::mutex lifeMu_;
  std::condition_variable lifeCv_;
  bool started_ = false;
  bool released_ = false;
  int joiners_ = 0;
  std::atomic<bool> stopping_{false};
  std::thread network_;
  std::thread callbacks_;
  std::thread::id callbackId_;

  std::mutex queueMu_;
  std::condition_variable queueCv_;
  std::deque<Event> queue_;
  bool queueStop_ = false;
  // What the callback thread is doing; set under queueMu_, looked at by the network thread.
  enum CallbackState : int { kSleeping, kWatching, kDelivering };
  std::atomic<int> callbackState_{kSleeping};
  std::atomic<Clock::rep> deliveringSince_{0};
  int callbackWakeFd_ = -1;  // interrupts a watch
  bool deleteOnExit_ = false;
};

// ---- life cycle -------------------------------------------------------------------------------

void TraderApi::Init() {
  std::lock_guard<std::mutex> lock(lifeMu_);
  if (started_ || released_) return;
  started_ = true;
  trace_.AttachFromEnvironment();
  flow_ = orvex::sdk::LoadFlowPositions(flowPath_);
  callbacks_ = std::thread([this] { CallbackMain(); });
  callbackId_ = callbacks_.get_id();
  network_ = std::thread([this] { NetworkMain(); });
}

int TraderApi::Join() {
  std::unique_lock<std::mutex> lock(lifeMu_);
  ++joiners_;
  lifeCv_.wait(lock, [this] { return released_; });
  --joiners_;
  lifeCv_.notify_all();
  return 0;
}

void TraderApi::StopCallbacks() {
  std::lock_guard<std::mutex> lock(queueMu_);
  queueStop_ = true;
  queue_.clear();
  queueCv_.notify_all();
  WakeCallbacks();
}

void TraderApi::Release() {
  stopping_.store(true);
  Wake();
  if (network_.joinable()) network_.join();
  {
    std::lock_guard<std::mutex> read(readMu_);  // not while the callback thread reads it
    std::lock_guard<std::mutex> lock(connMu_);
    if (fd_ >= 0) ::close(fd_);
    fd_ = -1;
    ready_ = false;
    watchFd_ = -1;
    ++connGen_;
  }
  const bool onCallbackThread = callbacks_.joinable() && std::this_thread::get_id() == callbackId_;
  if (onCallbackThread) {
    // The callback thread finishes the callback that called us, then destroys the instance.
    std::lock_guard<std::mutex> lock(queueMu_);
    queueStop_ = true;
    queue_.clear();
    deleteOnExit_ = true;
    return;
  }
  StopCallbacks();
  if (callbacks_.joinable()) callbacks_.join();
  std::unique_lock<std::mutex> lock(lifeMu_);
  released_ = true;
  lifeCv_.notify_all();
  lifeCv_.wait(lock, [this] { return joiners_ == 0; });
  lock.unlock();
  delete this;
}

void Signal(int eventFd) {
  if (eventFd < 0) return;
  std::uint64_t one = 1;
  [[maybe_unused]] ssize_t n = ::write(eventFd, &one, sizeof(one));
}

void TraderApi::Wake() { Signal(wakeFd_); }

void TraderApi::WakeCallbacks() { Signal(callbackWakeFd_); }

void Drain(int eventFd) {
  std::uint64_t v;
  [[maybe_unused]] ssize_t n = ::read(eventFd, &v, sizeof(v));
}

// ---- requests ---------------------------------------------------------------------------------

int TraderApi::Send(std::uint16_t type, bool isQuery, const void* body, std::size_t size, int requestId) {
  if (body == nullptr) return kNotConnected;
  std::lock_guard<std::mutex> lock(connMu_);
  if (!ready_ || fd_ < 0) return kNotConnected;
  if (isQuery && waitingQuery_ != 0) return kQueryWaiting;
  const auto now = Clock::now();
  if (maxPerSecond_ > 0) {
    while (!recentSends_.empty() && now - recentSends_.front() >= std::chrono::seconds(1))
      recentSends_.pop_front();
    if (recentSends_.size() >= maxPerSecond_) return kOverRate;
    recentSends_.push_back(now);
  }
  if (++nextRef_ == 0) nextRef_ = 1;
  if (isQuery) waitingQuery_ = nextRef_;
  wire::AppendFrame(out_, type, 0, requestId, nextRef_, nullptr, body, size);
  lastSend_ = now;
  // A failed write is reported by the network thread as a disconnection; the request counts as sent.
  if (!FlushLocked() || outSent_ < out_.size()) Wake();
  if (trace_.on() && type == wire::kReqOrderInsert)
    trace_.Stamp(orvex::trace::kRequestSent, OrderKey(body, offsetof(CThostFtdcInputOrderField, OrderRef)));
  return 0;
}

// Writes what the socket takes now. False when the link failed.
bool TraderApi::FlushLocked() {
  while (outSent_ < out_.size() && !writeFailed_) {
    ssize_t n = ::send(fd_, out_.data() + outSent_, out_.size() - outSent_, MSG_NOSIGNAL | MSG_DONTWAIT);
    if (n > 0) {
      outSent_ += static_cast<std::size_t>(n);
    } else if (n < 0 && errno == EINTR) {
      continue;
    } else if (n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK)) {
      break;
    } else {
      writeFailed_ = true;
    }
  }
  if (outSent_ == out_.size()) {
    out_.clear();
    outSent_ = 0;
  }
  return !writeFailed_;
}

// ---- network thread ---------------------------------------------------------------------------

bool TraderApi::WaitWake(Ms timeout) {
  pollfd p{wakeFd_, POLLIN, 0};
  const auto until = Clock::now() + timeout;
  while (!stopping_.load()) {
    const auto left = std::chrono::duration_cast<Ms>(until - Clock::now());
    if (left.count() <= 0) return true;
    if (::poll(&p, 1, static_cast<int>(left.count())) > 0) Drain(wakeFd_);
  }
  return false;
}

void TraderApi::NetworkMain() {
  Ms retry = kFirstRetry;
  std::size_t next = 0;
  while (!stopping_.load()) {
    FrontAddress front;
    {
      std::lock_guard<std::mutex> lock(frontsMu_);
      if (!fronts_.empty()) front = fronts_[next++ % fronts_.size()];
    }
    if (!front.host.empty() && ConnectTo(front)) {
      ServeConnection();
      if (announced_.exchange(false)) retry = kFirstRetry;
    }
    if (!WaitWake(retry)) break;
    retry = std::min(retry * 2, kMaxRetry);
  }
}

bool TraderApi::ConnectTo(const FrontAddress& f) {
  addrinfo hints{};
  hints.ai_family = AF_UNSPEC;
  hints.ai_socktype = SOCK_STREAM;
  addrinfo* list = nullptr;
  if (getaddrinfo(f.host.c_str(), f.port.c_str(), &hints, &list) != 0) return false;
  int fd = -1;
  for (addrinfo* a = list; a != nullptr && fd < 0 && !stopping_.load(); a = a->ai_next) {
    fd = ::socket(a->ai_family, a->ai_socktype | SOCK_NONBLOCK | SOCK_CLOEXEC, a->ai_protocol);
    if (fd < 0) continue;
    int r = ::connect(fd, a->ai_addr, a->ai_addrlen);
    if (r != 0 && errno == EINPROGRESS) {
      pollfd p[2] = {{fd, POLLOUT, 0}, {wakeFd_, POLLIN, 0}};
      r = -1;
      if (::poll(p, 2, static_cast<int>(kConnectTimeout.count())) > 0 && (p[0].revents != 0)) {
        int err = 0;
        socklen_t len = sizeof(err);
        if (getsockopt(fd, SOL_SOCKET, SO_ERROR, &err, &len) == 0 && err == 0) r = 0;
      }
    }
    if (r != 0) {
      ::close(fd);
      fd = -1;
    }
  }
  freeaddrinfo(list);
  if (fd < 0) return false;
  int one = 1;
  setsockopt(fd, IPPROTO_TCP, TCP_NODELAY, &one, sizeof(one));
  {
    std::lock_guard<std::mutex> lock(connMu_);
    fd_ = fd;
    ready_ = false;
    writeFailed_ = false;
    out_.clear();
    outSent_ = 0;
    waitingQuery_ = 0;
    recentSends_.clear();
    lastSend_ = Clock::now();
  }
  {
    std::lock_guard<std::mutex> read(readMu_);
    reader_.Clear();
    handshakeDone_ = false;
    readFailure_ = 0;
    lastRecv_ = Clock::now();
    warned_ = false;
    heartbeat_ = Ms(5000);
    heartbeatTimeout_ = kHandshakeTimeout;
  }
  SendHello();
  return true;
}

void TraderApi::SendHello() {
  std::lock_guard<std::mutex> read(readMu_);
  wire::HelloBody h{};
  h.min_version = wire::kProtocolVersion;
  h.max_version = wire::kProtocolVersion;
  h.private_resume = static_cast<std::uint8_t>(privateResume_.load());
  h.public_resume = static_cast<std::uint8_t>(publicResume_.load());
  h.private_seq = flow_.private_seq;
  h.public_seq = flow_.public_seq;
  wire::SetText(h.private_broker, flow_.private_broker);
  wire::SetText(h.private_investor, flow_.private_investor);
  wire::SetText(h.private_day, flow_.private_day);
  wire::SetText(h.public_day, flow_.public_day);
  wire::SetText(h.client_version, kApiVersion);
  std::lock_guard<std::mutex> lock(connMu_);
  wire::AppendFrame(out_, wire::kHello, 0, 0, 0, nullptr, &h, sizeof(h));
  FlushLocked();
}

void TraderApi::ServeConnection() {
  std::uint64_t gen;
  {
    std::lock_guard<std::mutex> read(readMu_);
    gen = connGen_;
  }
  for (;;) {
    if (stopping_.load()) return;
    bool wantOut, ready;
    int fd;
    Clock::time_point lastSend;
    {
      std::lock_guard<std::mutex> lock(connMu_);
      if (writeFailed_) return Drop(kWriteFailure);
      wantOut = outSent_ < out_.size();
      ready = ready_;
      fd = fd_;
      lastSend = lastSend_;
    }
    const auto now = Clock::now();
    // Heartbeats out, silence in (a warning, then the drop); sleep until the next of them is due.
    Ms due;
    bool readHere;
    int drop = 0;
    {
      std::lock_guard<std::mutex> read(readMu_);
      const auto silent = std::chrono::duration_cast<Ms>(now - lastRecv_);
      const Ms warnAfter = heartbeat_ * 2;
      if (readFailure_ != 0) {
        drop = readFailure_;
      } else if (silent >= heartbeatTimeout_) {
        drop = kHeartbeatTimeout;
      } else if (ready && !warned_ && silent >= warnAfter && warnAfter < heartbeatTimeout_) {
        warned_ = true;
        Event e;
        e.kind = Event::kHeartbeatWarning;
        e.value = static_cast<int>(std::chrono::duration_cast<std::chrono::seconds>(silent).count());
        Post(std::move(e));
      }
      if (ready && now - lastSend >= heartbeat_) {
        std::lock_guard<std::mutex> lock(connMu_);
        wire::AppendFrame(out_, wire::kHeartbeat, 0, 0, 0, nullptr, nullptr, 0);
        lastSend_ = lastSend = now;
        FlushLocked();
        wantOut = outSent_ < out_.size();
      }
      due = heartbeat_ - std::chrono::duration_cast<Ms>(now - lastSend);
      due = std::min(due, heartbeatTimeout_ - silent);
      if (!warned_ && warnAfter > silent) due = std::min(due, warnAfter - silent);
      readHere = NetworkReads(now, &due);
    }
    if (drop != 0) return Drop(drop);
    due = std::clamp(due, Ms(1), kLongestNetworkSleep);

    // Without POLLIN asked, a hang-up or error is still reported: then this thread reads too.
    const short events = static_cast<short>((readHere ? POLLIN : 0) | (wantOut ? POLLOUT : 0));
    pollfd p[2] = {{fd, events, 0}, {wakeFd_, POLLIN, 0}};
    int r = ::poll(p, 2, static_cast<int>(due.count()));
    if (r < 0 && errno != EINTR) return Drop(kReadFailure);
    if (r <= 0) continue;
    if (p[1].revents & POLLIN) Drain(wakeFd_);
    if (p[0].revents & POLLOUT) {
      std::lock_guard<std::mutex> lock(connMu_);
      FlushLocked();
    }
    if (p[0].revents & (POLLIN | POLLHUP | POLLERR)) {
      if (const int failure = ReadConnection(fd, gen)) return Drop(failure);
    }
  }
}

// Under readMu_. The network thread reads before the handshake is done, while the callback thread
// sleeps, and once a delivery has run for kTakeover; otherwise the callback thread reads, and
// this thread only sleeps short enough to notice a delivery that runs long.
bool TraderApi::NetworkReads(Clock::time_point now, Ms* due) {
  if (watchFd_ < 0) return true;
  switch (callbackState_.load()) {
    case kWatching:
      *due = std::min(*due, kLongestNetworkSleep);
      return false;
    case kDelivering: {
      const Clock::time_point since{Clock::duration{deliveringSince_.load()}};
      const auto left = kTakeover - std::chrono::duration_cast<Ms>(now - since);
      if (left.count() <= 0) return true;
      *due = std::min(*due, left);
      return false;
    }
    default:
      return true;
  }
}

// Reads what the connection has and queues its events; either thread may call it. 0, or why the
// connection failed (the network thread drops it).
int TraderApi::ReadConnection(int fd, std::uint64_t gen) {
  std::lock_guard<std::mutex> read(readMu_);
  if (gen != connGen_) return 0;  // dropped meanwhile: the descriptor may be another's now
  if (readFailure_ != 0) return readFailure_;
  char* at = reader_.Reserve(64 * 1024);
  ssize_t n = ::recv(fd, at, 64 * 1024, MSG_DONTWAIT);
  if (n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK || errno == EINTR)) return 0;  // the other thread had it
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
  watchFd_ = -1;
  return reason;
}

bool TraderApi::HandleFrame(const wire::Frame& f) {
  const wire::Header& h = f.header;
  if (h.type == wire::kHeartbeat) return true;
  if (h.type == wire::kHelloAck) {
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
  if (!handshakeDone_) return false;
  const wire::MessageInfo* m = wire::FindMessage(h.type);
  if ((h.flags & wire::kLast) != 0 && (m->kind == wire::Kind::kResponse || m->kind == wire::Kind::kRspError)) {
    std::lock_guard<std::mutex> lock(connMu_);
    if (h.ref == waitingQuery_) waitingQuery_ = 0;
  }
  if (h.type == wire::kRspUserLogin && h.error_id == 0 && f.body != nullptr) {
    CThostFtdcRspUserLoginField login;
    std::memcpy(&login, f.body, sizeof(login));
    {
      std::lock_guard<std::mutex> lock(dayMu_);
      std::memcpy(tradingDay_, login.TradingDay, sizeof(tradingDay_));
      tradingDay_[sizeof(tradingDay_) - 1] = '\0';
    }
    loginBroker_ = wire::GetText(login.BrokerID);
    loginInvestor_ = wire::GetText(login.UserID);
    loginDay_ = wire::GetText(login.TradingDay);
  }
  if (h.flags & (wire::kPrivateTopic | wire::kPublicTopic)) {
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
  if (trace_.on() && h.type == wire::kOnRtnOrder && f.body != nullptr)
    trace_.Stamp(orvex::trace::kReturnRead, OrderKey(f.body, offsetof(CThostFtdcOrderField, OrderRef)), readNs_);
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
    e.body.reset(new std::max_align_t[cells]);
    std::memcpy(e.body.get(), f.body, f.body_size);
  }
  batch_.push_back(std::move(e));
  return true;
}

void TraderApi::Drop(int reason) {
  {
    std::lock_guard<std::mutex> read(readMu_);
    std::lock_guard<std::mutex> lock(connMu_);
    if (fd_ >= 0) ::close(fd_);
    fd_ = -1;
    ready_ = false;
    writeFailed_ = false;
    out_.clear();
    outSent_ = 0;
    waitingQuery_ = 0;
    recentSends_.clear();
    reader_.Clear();
    handshakeDone_ = false;
    watchFd_ = -1;
    ++connGen_;
    readFailure_ = 0;
  }
  WakeCallbacks();  // a watch of the closed descriptor ends
  if (announced_.load() && !stopping_.load()) {
    Event e;
    e.kind = Event::kDisconnected;
    e.value = reason;
    Post(std::move(e));
  }
}

// ---- callback thread --------------------------------------------------------------------------

void TraderApi::Post(Event e) {
  std::lock_guard<std::mutex> lock(queueMu_);
  if (queueStop_) return;
  queue_.push_back(std::move(e));
  if (std::this_thread::get_id() == callbackId_) return;  // it read them: it delivers them next
  const int state = callbackState_.load();
  if (state == kSleeping) queueCv_.notify_one();
  else if (state == kWatching) WakeCallbacks();
}

// Waits for the connection, a post or a stop, and reads what came.
void TraderApi::WatchConnection(int fd, std::uint64_t gen) {
  pollfd p[2] = {{fd, POLLIN, 0}, {callbackWakeFd_, POLLIN, 0}};
  if (::poll(p, 2, kWatchTimeoutMs) <= 0) return;
  if (p[1].revents & POLLIN) Drain(callbackWakeFd_);
  if ((p[0].revents & (POLLIN | POLLHUP | POLLERR)) && ReadConnection(fd, gen) != 0) Wake();
}

void TraderApi::CallbackMain() {
  for (;;) {
    int fd;
    std::uint64_t gen;
    {
      std::lock_guard<std::mutex> read(readMu_);
      fd = watchFd_;
      gen = connGen_;
    }
    Event e;
    {
      std::unique_lock<std::mutex> lock(queueMu_);
      if (queueStop_) break;
      if (queue_.empty() && fd >= 0) {
        callbackState_ = kWatching;
        lock.unlock();
        WatchConnection(fd, gen);
        continue;
      }
      if (queue_.empty()) {
        callbackState_ = kSleeping;
        queueCv_.wait(lock, [this] { return queueStop_ || !queue_.empty(); });
        if (queueStop_) break;
      }
      if (callbackState_ != kDelivering) {
        deliveringSince_ = Clock::now().time_since_epoch().count();
        callbackState_ = kDelivering;
      }
      e = std::move(queue_.front());
      queue_.pop_front();
    }
    if (trace_.on() && e.type == wire::kOnRtnOrder && e.body)
      trace_.Stamp(orvex::trace::kCallbackWoken, OrderKey(e.Body(), offsetof(CThostFtdcOrderField, OrderRef)));
    Dispatch(e);
    if (e.positions) flowWriter_.Save(*e.positions);
  }
  bool selfDelete;
  {
    std::lock_guard<std::mutex> lock(queueMu_);
    selfDelete = deleteOnExit_;
  }
  if (!selfDelete) return;
  // Release was called from a callback: nobody else will join or delete us.
  callbacks_.detach();
  std::unique_lock<std::mutex> lock(lifeMu_);
  released_ = true;
  lifeCv_.notify_all();
  lifeCv_.wait(lock, [this] { return joiners_ == 0; });
  lock.unlock();
  delete this;
}

// The SPI callback an event is for, by name.
const char* CallbackName(const Event& e) {
  switch (e.kind) {
    case Event::kConnected: return "OnFrontConnected";
    case Event::kDisconnected: return "OnFrontDisconnected";
    case Event::kHeartbeatWarning: return "OnHeartBeatWarning";
    case Event::kPositions: return "(flow positions)";
    case Event::kFrame: break;
  }
  const wire::MessageInfo* m = wire::FindMessage(e.type);
  return m != nullptr ? m->name : "(unknown message)";
}

// Nothing above the callback thread could catch what a handler throws: without this the host's
// process would end.
void TraderApi::Dispatch(Event& e) {
  CThostFtdcTraderSpi* spi = spi_.load();
  if (spi == nullptr) return;
  try {
    Call(*spi, e);
  } catch (const std::exception& ex) {
    std::fprintf(stderr, "thosttraderapi: %s threw: %s\n", CallbackName(e), ex.what());
  } catch (...) {
    std::fprintf(stderr, "thosttraderapi: %s threw an exception of unknown type\n", CallbackName(e));
  }
}

void TraderApi::Call(CThostFtdcTraderSpi& spi, Event& e) {
  switch (e.kind) {
    case Event::kConnected: spi.OnFrontConnected(); return;
    case Event::kDisconnected: spi.OnFrontDisconnected(e.value); return;
    case Event::kHeartbeatWarning: spi.OnHeartBeatWarning(e.value); return;
    case Event::kPositions: return;
    case Event::kFrame: break;
  }
  CThostFtdcRspInfoField* info = e.has_info ? &e.info : nullptr;
  switch (e.type) {
    case wire::kRspError: spi.OnRspError(info, e.request_id, e.last); return;
#define ORVEX_RSP(n, Name, ReqT, RspT, IsQuery)                                              \
  case wire::kResponseBase + n:                                                            \
    spi.OnRsp##Name(static_cast<RspT*>(e.Body()), info, e.request_id, e.last);             \
    return;
    ORVEX_WIRE_REQUESTS(ORVEX_RSP)
#undef ORVEX_RSP
#define ORVEX_RTN(n, Callback, Struct) \
  case wire::kReturnBase + n: spi.Callback(static_cast<Struct*>(e.Body())); return;
    ORVEX_WIRE_RETURNS(ORVEX_RTN)
#undef ORVEX_RTN
#define ORVEX_ERRRTN(n, Callback, Struct) \
  case wire::kReturnBase + n: spi.Callback(static_cast<Struct*>(e.Body()), info); return;
    ORVEX_WIRE_ERROR_RETURNS(ORVEX_ERRRTN)
#undef ORVEX_ERRRTN
    default: return;
  }
}

}  // namespace

CThostFtdcTraderApi* CThostFtdcTraderApi::CreateFtdcTraderApi(const char* pszFlowPath, const bool) {
  std::string path = (pszFlowPath != nullptr && pszFlowPath[0] != '\0') ? pszFlowPath : ".";
  if (!UsableFlowPath(path)) return nullptr;
  return new TraderApi(std::move(path));
}

const char* CThostFtdcTraderApi::GetApiVersion() { return kApiVersion; }
