// The network thread: connecting to the fronts in turn, the handshake, heartbeats, reading while the callback thread cannot, and dropping a connection.
#include "sdk/src/trader_api.h"

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <exception>

namespace orvex::sdk {

// ---- network thread ---------------------------------------------------------------------------

bool TraderApi::WaitWake(Ms timeout) {
  // A wake that is not a stop does not shorten the wait: woken 30 ms into a 100 ms timeout, the
  // loop drains the signal and waits for the remaining 70 ms.
  net::WaitItem p{wake_.socket(), net::kReadable, 0};
  const auto until = Clock::now() + timeout;
  while (!stopping_.load()) {
    const auto left = std::chrono::duration_cast<Ms>(until - Clock::now());
    if (left.count() <= 0) return true;
    if (net::Wait(&p, 1, static_cast<int>(left.count())) > 0) wake_.Drain();
  }
  return false;
}

// Each pass tries one front, serves the connection until it ends, then waits. Failed passes wait
// 100, 200, 400, 800, 1600 and then 2000 ms each.
void TraderApi::NetworkMain() {
  Ms retry = kFirstRetry;
  std::size_t next = 0;
  while (!stopping_.load()) {
    FrontAddress front;
    {
      std::lock_guard<std::mutex> lock(frontsMu_);
      // The list is read anew on each pass, so fronts registered after Init are picked up. With
      // three fronts the order is 0, 1, 2, 0.
      if (!fronts_.empty()) front = fronts_[next++ % fronts_.size()];
    }
    if (!front.host.empty() && ConnectTo(front)) {
      ServeConnection();
      // Only a completed handshake resets the delay; a front that accepts connections but never
      // acknowledges keeps it growing. Clearing the flag also readies it for the next connection.
      if (announced_.exchange(false)) retry = kFirstRetry;
    }
    if (!WaitWake(retry)) break;
    retry = std::min(retry * 2, kMaxRetry);
  }
}

bool TraderApi::ConnectTo(const FrontAddress& f) {
  const net::Socket fd = net::Connect(f.host, f.port, static_cast<int>(kConnectTimeout.count()), wake_, stopping_);
  if (fd == net::kNoSocket) return false;
  {
    std::lock_guard<std::mutex> lock(connMu_);
    fd_ = fd;
    // Requests stay refused until the HelloAck sets this again, which keeps the hello the first
    // frame in the buffer.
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
  // readMu_ guards flow_ and connMu_ guards out_. Where both are held, readMu_ is taken first; the
  // opposite order could deadlock against a read that handles a HelloAck.
  std::lock_guard<std::mutex> read(readMu_);
  wire::HelloBody h{};
  h.min_version = wire::kProtocolVersion;
  h.max_version = wire::kProtocolVersion;
  h.private_resume = static_cast<std::uint8_t>(privateResume_.load());
  h.public_resume = static_cast<std::uint8_t>(publicResume_.load());
  h.features = wire::kFeatureCaughtUp;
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
    // Remembered for the life of this loop, so that a read asked for later can be told from one on
    // a newer connection.
    gen = connGen_;
  }
  for (;;) {
    if (stopping_.load()) return;
    bool wantOut, ready;
    net::Socket fd;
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
        // Posted while readMu_ is held, so the warning keeps its place among the events that reads
        // queue.
        Post(std::move(e));
      }
      // Requests move lastSend_ too, so a heartbeat goes out only after heartbeat_ without any
      // other frame.
      if (ready && now - lastSend >= heartbeat_) {
        std::lock_guard<std::mutex> lock(connMu_);
        wire::AppendFrame(out_, wire::kHeartbeat, 0, 0, 0, nullptr, nullptr, 0);
        lastSend_ = lastSend = now;
        FlushLocked();
        wantOut = outSent_ < out_.size();
      }
      // The nearest deadline wins. With a 5000 ms heartbeat, a 20000 ms timeout, the last send
      // 1200 ms ago and 4000 ms of silence, the candidates are 3800, 16000 and 6000 ms (the
      // warning), giving 3800, which the clamp below cuts to 100.
      due = heartbeat_ - std::chrono::duration_cast<Ms>(now - lastSend);
      due = std::min(due, heartbeatTimeout_ - silent);
      if (!warned_ && warnAfter > silent) due = std::min(due, warnAfter - silent);
      readHere = NetworkReads(now, &due);
    }
    if (drop != 0) return Drop(drop);
    due = std::clamp(due, Ms(1), kLongestNetworkSleep);

    // Without reading asked, a hang-up or error is still reported: then this thread reads too.
    const short events = static_cast<short>((readHere ? net::kReadable : 0) | (wantOut ? net::kWritable : 0));
    net::WaitItem p[2] = {{fd, events, 0}, {wake_.socket(), net::kReadable, 0}};
    const int r = net::Wait(p, 2, static_cast<int>(due.count()));
    if (r < 0) return Drop(kReadFailure);
    if (r == 0) continue;
    if (p[1].got & net::kReadable) wake_.Drain();
    if (p[0].got & net::kWritable) {
      std::lock_guard<std::mutex> lock(connMu_);
      FlushLocked();
    }
    if (p[0].got & (net::kReadable | net::kHangUp | net::kFailed)) {
      // The callback thread may have emptied the socket since the wait returned; the read then
      // finds nothing and returns 0.
      if (const int failure = ReadConnection(fd, gen)) return Drop(failure);
    }
  }
}

// Under readMu_. The network thread reads before the handshake is done, while the callback thread
// sleeps, and once a delivery has run for kTakeover; otherwise the callback thread reads, and
// this thread only sleeps short enough to notice a delivery that runs long.
bool TraderApi::NetworkReads(Clock::time_point now, Ms* due) {
  // No socket to watch means the handshake is still open or a read has failed, so the callback
  // thread is not reading.
  if (watchFd_ == net::kNoSocket) return true;
  switch (callbackState_.load()) {
    case kWatching:
      *due = std::min(*due, kLongestNetworkSleep);
      return false;
    case kDelivering: {
      // deliveringSince_ holds raw clock ticks. A delivery begun 5 ms ago leaves 15 ms, which
      // becomes the longest sleep; from 20 ms on this thread reads.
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

void TraderApi::Drop(int reason) {
  {
    std::lock_guard<std::mutex> read(readMu_);
    std::lock_guard<std::mutex> lock(connMu_);
    // Raises connGen_, so a callback thread still holding the old descriptor and generation
    // returns from ReadConnection without touching the socket.
    CloseConnectionLocked();
    writeFailed_ = false;
    out_.clear();
    outSent_ = 0;
    waitingQuery_ = 0;
    recentSends_.clear();
    reader_.Clear();
    handshakeDone_ = false;
    readFailure_ = 0;
  }
  WakeCallbacks();  // a watch of the closed descriptor ends
  // A connection that never finished its handshake was not announced, so its loss is not reported
  // either. The flag is left set here; NetworkMain still needs it to reset the retry delay.
  if (announced_.load() && !stopping_.load()) {
    Event e;
    e.kind = Event::kDisconnected;
    e.value = reason;
    Post(std::move(e));
  }
}

}  // namespace orvex::sdk
