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
//
// trader_api.cpp     the instance: life cycle, requests, creation
// network_thread.cpp connecting, the handshake, heartbeats, reconnection, dropping a connection
// frame_reading.cpp  reading the connection (either thread) and turning frames into events
// callback_thread.cpp delivering events to the SPI
#pragma once

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstddef>
#include <cstdint>
#include <deque>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "ThostFtdcTraderApi.h"
#include "platform/net.h"
#include "sdk/protocol/messages.h"
#include "sdk/protocol/stage_trace.h"
#include "sdk/protocol/wire.h"
#include "sdk/src/flow_file.h"

namespace orvex::sdk {

using Clock = std::chrono::steady_clock;
using Ms = std::chrono::milliseconds;
namespace wire = orvex::wire;
namespace net = orvex::platform::net;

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

struct FrontAddress {
  std::string host;
  std::string port;
};

// "tcp://host:port"; the scheme may be left out. IPv6 hosts go in brackets.
bool ParseFront(const char* text, FrontAddress* out);

// The stage trace's key of the order whose OrderRef is at `offset` of `body` (which may not be
// aligned for the structure).
std::uint32_t OrderKey(const void* body, std::size_t offset);

// One thing for the callback thread to do.
struct Event {
  enum Kind : std::uint8_t { kConnected, kDisconnected, kHeartbeatWarning, kFrame, kPositions, kCaughtUp } kind = kFrame;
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
  explicit TraderApi(std::string flowPath);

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
  ~TraderApi();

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
  int ReadConnection(net::Socket fd, std::uint64_t gen);
  int FailRead(int reason);
  bool HandleFrame(const wire::Frame& f);
  bool HandleHelloAck(const wire::Frame& f);
  void NoteAnswerEnd(const wire::Header& h);
  void NoteLogin(const void* body);
  void AdvanceFlowPositions(const wire::Header& h);
  static Event FrameEvent(const wire::Frame& f);

  // Callback thread.
  void CallbackMain();
  void WatchConnection(net::Socket fd, std::uint64_t gen);
  void Post(Event e);
  void Dispatch(Event& e);
  void Call(CThostFtdcTraderSpi& spi, Event& e);
  void StopCallbacks();

  // Closes the connection and ends every read of it. Under readMu_ and connMu_.
  void CloseConnectionLocked();
  // Marks the instance released, waits for Join's callers to leave, and destroys it: the last
  // step of Release on whichever thread ends it.
  void FinishRelease();

  const std::string flowPath_;
  orvex::trace::StageTrace trace_;  // off unless a benchmark asks
  orvex::sdk::FlowPositionsWriter flowWriter_{flowPath_};  // callback thread only
  net::Waker wake_;  // interrupts the network thread's waits
  std::atomic<CThostFtdcTraderSpi*> spi_{nullptr};
  std::atomic<THOST_TE_RESUME_TYPE> privateResume_{THOST_TERT_RESTART};
  std::atomic<THOST_TE_RESUME_TYPE> publicResume_{THOST_TERT_RESTART};

  std::mutex frontsMu_;
  std::vector<FrontAddress> fronts_;

  // Connection state shared with requesting threads.
  std::mutex connMu_;
  net::Socket fd_ = net::kNoSocket;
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
  net::Socket watchFd_ = net::kNoSocket;  // the connection the callback thread may read: handshake done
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
  net::Waker callbackWake_;  // interrupts a watch
  bool deleteOnExit_ = false;
};

// The SPI callback an event is for, by name.
const char* CallbackName(const Event& e);

}  // namespace orvex::sdk
