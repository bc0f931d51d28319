// The callback thread: delivers events to the SPI in arrival order, and reads the connection itself while it has nothing to deliver.
#include "sdk/src/trader_api.h"

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <exception>

namespace orvex::sdk {

// ---- callback thread --------------------------------------------------------------------------

void TraderApi::Post(Event e) {
  std::lock_guard<std::mutex> lock(queueMu_);
  // Events posted after the stop are dropped, since the loop delivers nothing more once it sees
  // the flag.
  if (queueStop_) return;
  queue_.push_back(std::move(e));
  if (std::this_thread::get_id() == callbackId_) return;  // it read them: it delivers them next
  // The loop changes its state under queueMu_, so a post sees either the state that needs waking
  // or a loop that has yet to test the queue. kDelivering needs no wake, because the queue is
  // tested again before any wait.
  const int state = callbackState_.load();
  if (state == kSleeping) queueCv_.notify_one();
  else if (state == kWatching) WakeCallbacks();
}

// Waits for the connection, a post or a stop, and reads what came.
void TraderApi::WatchConnection(net::Socket fd, std::uint64_t gen) {
  net::WaitItem p[2] = {{fd, net::kReadable, 0}, {callbackWake_.socket(), net::kReadable, 0}};
  // On a timeout or an error the caller loops and fetches the socket afresh, so a replaced
  // connection is picked up even without a wake.
  if (net::Wait(p, 2, kWatchTimeoutMs) <= 0) return;
  // Left undrained, the wake socket would stay readable and each later wait would return at once.
  if (p[1].got & net::kReadable) callbackWake_.Drain();
  if ((p[0].got & (net::kReadable | net::kHangUp | net::kFailed)) && ReadConnection(fd, gen) != 0) Wake();
}

void TraderApi::CallbackMain() {
  for (;;) {
    net::Socket fd;
    std::uint64_t gen;
    {
      // Socket and generation are copied under one lock so that they belong to the same
      // connection.
      std::lock_guard<std::mutex> read(readMu_);
      fd = watchFd_;
      gen = connGen_;
    }
    Event e;
    {
      std::unique_lock<std::mutex> lock(queueMu_);
      // Tested before the queue, so events still waiting at the stop are not delivered.
      if (queueStop_) break;
      if (queue_.empty() && fd != net::kNoSocket) {
        callbackState_ = kWatching;
        // The lock must be released before the watch, or Post would block for as long as the
        // connection stays quiet.
        lock.unlock();
        WatchConnection(fd, gen);
        continue;
      }
      if (queue_.empty()) {
        callbackState_ = kSleeping;
        queueCv_.wait(lock, [this] { return queueStop_ || !queue_.empty(); });
        if (queueStop_) break;
      }
      // The time marks the start of a run of deliveries, not of each event: with three events
      // queued it is set at the first and kept for the other two.
      if (callbackState_ != kDelivering) {
        deliveringSince_ = Clock::now().time_since_epoch().count();
        callbackState_ = kDelivering;
      }
      // The event is moved out so that the handler runs without queueMu_ and may itself cause
      // posts.
      e = std::move(queue_.front());
      queue_.pop_front();
    }
    if (trace_.on() && e.type == wire::kOnRtnOrder && e.body)
      trace_.Stamp(orvex::trace::kCallbackWoken, OrderKey(e.Body(), offsetof(CThostFtdcOrderField, OrderRef)));
    Dispatch(e);
    // Saved only after the callback is over: if the process dies inside the handler, the stored
    // positions do not yet count this event as received.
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
  FinishRelease();
}

// The SPI callback an event is for, by name.
const char* CallbackName(const Event& e) {
  switch (e.kind) {
    case Event::kConnected: return "OnFrontConnected";
    case Event::kDisconnected: return "OnFrontDisconnected";
    case Event::kHeartbeatWarning: return "OnHeartBeatWarning";
    case Event::kPositions: return "(flow positions)";
    case Event::kCaughtUp: return "OnRtnFlowCaughtUp";
    case Event::kFrame: break;
  }
  const wire::MessageInfo* m = wire::FindMessage(e.type);
  return m != nullptr ? m->name : "(unknown message)";
}

// Nothing above the callback thread could catch what a handler throws: without this the host's
// process would end.
void TraderApi::Dispatch(Event& e) {
  CThostFtdcTraderSpi* spi = spi_.load();
  // Without an SPI the event is discarded, yet CallbackMain still saves its positions.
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
    // Has no callback; the positions it carries are saved by CallbackMain once Dispatch returns.
    case Event::kPositions: return;
    case Event::kCaughtUp: spi.OnRtnFlowCaughtUp(); return;
    case Event::kFrame: break;
  }
  CThostFtdcRspInfoField* info = e.has_info ? &e.info : nullptr;
  switch (e.type) {
    case wire::kRspError: spi.OnRspError(info, e.request_id, e.last); return;
// The type alone selects the structure for the cast. Returns and error returns share kReturnBase,
// so a number used in both lists gives a duplicate case label and does not compile.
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

}  // namespace orvex::sdk
