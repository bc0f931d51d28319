// A quiet client's latency while other addresses abuse one orvex_simfront. The quiet client (our
// SDK stand-in, from 127.0.0.1) places an order every 10 ms and times its first return; first
// alone, then while, in turn, one address
//   - floods wrong authentication codes (127.0.0.2, 16 connections): five lock the application
//     for 127.0.0.2 alone, and the rest are refused at once with error 75; the correct
//     authentications from 127.0.0.3 after it all pass, so the order of the phases is free,
//   - loops correct authentications (127.0.0.3, 16 connections, a new one each time),
//   - holds idle connections (127.0.0.4: 400 tried, Hello sent, then silence; the front keeps the
//     address's share, 64, and closes the rest as they come, which are tried again),
//   - runs a heavy query of its own account at the query rate (127.0.0.5, 50 a second, the
//     front's default limit; logs in again when cut off), in turn each query an investor can
//     make heavy with its own day: ReqQryOrder (10,000 orders), ReqQryTrade (10,000 trades),
//     ReqQryInvestorPositionDetail (20,000 open lots) and ReqQrySettlementInfo (yesterday's
//     statement of 10,000 trades, about 2,800 pieces),
//   - fails codes and passwords from 127.0.0.1, where every local process connects from
//     (8 connections, opened again as they are closed),
//   - loops correct authentications from 64 addresses (127.0.1.1-64, a connection each),
//   - holds every place it can from 127.0.0.1 (Hello, then nothing; each connection opened again
//     as soon as it is closed),
//   - squats: 50 sessions of one account that never read (127.0.3.1-2; cut ones log in again),
//     given every return of the orders its own session places, 800 a second, from 8 s before the
//     phase is measured (the kernel takes a few MiB for each before the front holds anything); meanwhile a host of another account
//     (127.0.0.6) replays the heavy account's day again and again, reading at 3 MiB/s.
// In every phase a fresh login (authentication, login, confirmation) is timed every 100 ms, from
// an address not used before (127.0.2.N) or, in the local phases, from 127.0.0.1; its median is
// given against the same probe's in the quiet baseline. Cuts of the reading clients (the quiet
// client and the replaying host) are counted: the goal is none.
// The abusers are raw protocol clients (sdk/protocol's framing) bound to their own loopback
// address, as the SDK stand-in cannot choose its source address. Each phase is reported as a
// ratio to the quiet baseline of the same run, with the front's CPU over it; the quiet client
// alone again at the end shows how far the shared machine itself moved meanwhile.
//
// Everything shares the machine, unpinned: the front (event loop and two hashing workers), the
// quiet client and the abusers' threads; on two cores the abusers' own CPU use is in the figures.
//
// The front runs with --max-output-kb 32768, so that the squatters reach the output budget within
// a phase (at the default 256 MiB they would need 2.5 GiB of kernel buffers first).
//
//   orvex_abuse_bench [--long]     5 s a phase (about 2.5 min in all), or 30 s with --long
#include <arpa/inet.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <poll.h>
#include <sys/resource.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "ThostFtdcTraderApi.h"
#include "bench/common/bench_front.h"
#include "bench/common/figures.h"
#include "sdk/protocol/wire.h"
#include "simfront/market/calendar.h"
#include "simfront/market/refdata.h"

namespace {

namespace wire = orvex::wire;
namespace sim = orvex::sim;
using Clock = std::chrono::steady_clock;
using Ms = std::chrono::milliseconds;

constexpr std::uint64_t kSeed = 20260101;
constexpr const char* kAppId = "retfcz_isvbbp_vhwx";
constexpr const char* kAuthCode = "5829173640281937";
constexpr const char* kQuietPassword = "bench-pass-1";  // the demo account's, set by BenchFront
constexpr const char* kHeavyInvestor = "500001";
constexpr const char* kHeavyPassword = "abuse-pass-1";
constexpr const char* kSquatInvestor = "700001";
constexpr const char* kSquatPassword = "squat-pass-1";
constexpr int kBigDayOrders = 10000;  // a day; the heavy account trades two
constexpr int kQueryRate = 50;
constexpr auto kQuietGap = Ms(10);
constexpr auto kRoundTripLimit = std::chrono::seconds(10);

// ---- a raw protocol client bound to a source address ----

class RawLink {
 public:
  enum class Got { kFrame, kTimeout, kClosed };

  RawLink() = default;
  RawLink(const RawLink&) = delete;
  RawLink& operator=(const RawLink&) = delete;
  ~RawLink() { Close(); }

  // Connects from `source` and exchanges Hello; false on any failure. `receive_buffer`: a small
  // socket receive buffer, for a client whose output is to stay with the front.
  bool Open(const std::string& source, const sockaddr_in& front, std::uint8_t resume = THOST_TERT_QUICK,
            int receive_buffer = 0) {
    Close();
    fd_ = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (fd_ >= 0 && receive_buffer > 0)
      ::setsockopt(fd_, SOL_SOCKET, SO_RCVBUF, &receive_buffer, sizeof(receive_buffer));
    sockaddr_in from{};
    from.sin_family = AF_INET;
    if (fd_ < 0 || ::inet_pton(AF_INET, source.c_str(), &from.sin_addr) != 1 ||
        ::bind(fd_, reinterpret_cast<const sockaddr*>(&from), sizeof(from)) != 0 ||
        ::connect(fd_, reinterpret_cast<const sockaddr*>(&front), sizeof(front)) != 0) {
      Close();
      return false;
    }
    const int one = 1;
    ::setsockopt(fd_, IPPROTO_TCP, TCP_NODELAY, &one, sizeof(one));
    wire::HelloBody h{};
    h.min_version = h.max_version = wire::kProtocolVersion;
    h.private_resume = resume;
    h.public_resume = THOST_TERT_QUICK;
    wire::SetText(h.client_version, "abuse bench");
    if (!SendFrame(wire::kHello, &h, sizeof(h), 0)) return false;
    wire::Frame f;
    while (Next(&f, 5000) == Got::kFrame)
      if (f.header.type == wire::kHelloAck) return true;
    Close();
    return false;
  }

  // A client that will not read what it is sent (new returns only).
  bool OpenStalled(const std::string& source, const sockaddr_in& front) {
    return Open(source, front, THOST_TERT_QUICK, 4096);
  }

  // Takes up to `bytes` of whatever comes, waiting up to `ms`, then rests `ms`: a reader at its
  // link's pace. kFrame when something came.
  Got Drain(std::size_t bytes, int ms) {
    if (fd_ < 0) return Got::kClosed;
    pollfd p{fd_, POLLIN, 0};
    Got got = Got::kTimeout;
    if (::poll(&p, 1, ms) > 0) {
      std::string buf(bytes, '\0');
      const ssize_t n = ::recv(fd_, buf.data(), buf.size(), 0);
      if (n <= 0) {
        Close();
        return Got::kClosed;
      }
      got = Got::kFrame;
    }
    std::this_thread::sleep_for(Ms(ms));
    return got;
  }

  bool open() const { return fd_ >= 0; }
  int fd() const { return fd_; }

  void Close() {
    if (fd_ >= 0) ::close(fd_);
    fd_ = -1;
    reader_.Clear();
  }

  template <class T>
  bool Send(std::uint16_t type, const T& body, int request_id) {
    return SendFrame(type, &body, sizeof(body), request_id);
  }
  bool SendRaw(std::uint16_t type, const std::string& body, int request_id) {
    return SendFrame(type, body.data(), body.size(), request_id);
  }

  // The next whole frame, waiting up to `ms` for it.
  Got Next(wire::Frame* f, int ms) {
    const auto deadline = Clock::now() + Ms(ms);
    for (;;) {
      if (fd_ < 0) return Got::kClosed;
      const wire::Check c = reader_.Next(f);
      if (c == wire::Check::kOk) return Got::kFrame;
      if (c != wire::Check::kNeedMore) {
        Close();
        return Got::kClosed;
      }
      const auto left = std::chrono::duration_cast<Ms>(deadline - Clock::now()).count();
      if (left <= 0) return Got::kTimeout;
      pollfd p{fd_, POLLIN, 0};
      if (::poll(&p, 1, static_cast<int>(left)) <= 0) continue;
      char* at = reader_.Reserve(64 * 1024);
      const ssize_t n = ::recv(fd_, at, 64 * 1024, 0);
      if (n <= 0) {
        Close();
        return Got::kClosed;
      }
      reader_.Commit(static_cast<std::size_t>(n));
    }
  }

  // Waits for the last frame answering request `id`; its error ID, or -1 if none came.
  int Answer(int id, int ms) {
    wire::Frame f;
    while (Next(&f, ms) == Got::kFrame)
      if (f.header.request_id == id && (f.header.flags & wire::kLast) != 0) return f.header.error_id;
    return -1;
  }

 private:
  bool SendFrame(std::uint16_t type, const void* body, std::size_t size, int request_id) {
    out_.clear();
    wire::AppendFrame(out_, type, 0, request_id, static_cast<std::uint32_t>(request_id), nullptr, body, size);
    std::size_t done = 0;
    while (fd_ >= 0 && done < out_.size()) {
      const ssize_t n = ::send(fd_, out_.data() + done, out_.size() - done, MSG_NOSIGNAL);
      if (n <= 0) {
        Close();
        return false;
      }
      done += static_cast<std::size_t>(n);
    }
    return fd_ >= 0;
  }

  int fd_ = -1;
  wire::FrameReader reader_{wire::Sender::kFront};
  std::string out_;
};

CThostFtdcReqAuthenticateField Authentication(const std::string& investor, const char* code) {
  CThostFtdcReqAuthenticateField a{};
  wire::SetText(a.BrokerID, "9999");
  wire::SetText(a.UserID, investor);
  wire::SetText(a.AppID, kAppId);
  wire::SetText(a.AuthCode, code);
  return a;
}

// Authenticates, logs in and confirms the statement on an open link.
bool LogIn(RawLink& link, const std::string& investor, const std::string& password) {
  CThostFtdcReqUserLoginField login{};
  wire::SetText(login.BrokerID, "9999");
  wire::SetText(login.UserID, investor);
  wire::SetText(login.Password, password);
  CThostFtdcSettlementInfoConfirmField confirm{};
  wire::SetText(confirm.BrokerID, "9999");
  wire::SetText(confirm.InvestorID, investor);
  return link.Send(wire::kReqAuthenticate, Authentication(investor, kAuthCode), 1) && link.Answer(1, 10000) == 0 &&
         link.Send(wire::kReqUserLogin, login, 2) && link.Answer(2, 10000) == 0 &&
         link.Send(wire::kReqSettlementInfoConfirm, confirm, 3) && link.Answer(3, 10000) == 0;
}

// ---- the abusers ----

// Threads that run until stopped; each abuser counts what it got done.
class Abuser {
 public:
  virtual ~Abuser() { Stop(); }
  virtual const char* name() const = 0;
  virtual std::string Done() const = 0;  // what it achieved, for the report

  void Start(const sockaddr_in& front, int threads) {
    stop_ = false;
    for (int k = 0; k < threads; ++k) threads_.emplace_back([this, front, k] { Run(front, k); });
  }
  void Stop() {
    stop_ = true;
    for (auto& t : threads_) t.join();
    threads_.clear();
  }

 protected:
  virtual void Run(const sockaddr_in& front, int thread) = 0;
  std::atomic<bool> stop_{false};

 private:
  std::vector<std::thread> threads_;
};

// Wrong authentication codes for the real application ID, as fast as the answers come.
class WrongCodes : public Abuser {
 public:
  const char* name() const override { return "wrong authentication codes (127.0.0.2, 16 connections)"; }
  std::string Done() const override {
    return std::to_string(answered_.load()) + " answered (" + std::to_string(refused75_.load()) + " with error 75), " +
           std::to_string(connections_.load()) + " connections";
  }

 protected:
  void Run(const sockaddr_in& front, int) override {
    RawLink link;
    for (int id = 1; !stop_; ++id) {
      if (!link.open()) {
        if (!link.Open("127.0.0.2", front)) continue;
        ++connections_;
      }
      if (!link.Send(wire::kReqAuthenticate, Authentication("100001", "0000000000000000"), id)) continue;
      const int error = link.Answer(id, 1000);
      if (error < 0) continue;
      ++answered_;
      if (error == 75) ++refused75_;
    }
  }

 private:
  std::atomic<long> answered_{0}, refused75_{0}, connections_{0};
};

// Correct authentications, each on a new connection.
class RightCodes : public Abuser {
 public:
  const char* name() const override { return "correct authentications (127.0.0.3, 16 connections)"; }
  std::string Done() const override {
    return std::to_string(accepted_.load()) + " accepted, " + std::to_string(refused_.load()) + " refused";
  }

 protected:
  void Run(const sockaddr_in& front, int) override {
    RawLink link;
    while (!stop_) {
      if (!link.Open("127.0.0.3", front)) continue;
      if (!link.Send(wire::kReqAuthenticate, Authentication("100001", kAuthCode), 1)) continue;
      const int error = link.Answer(1, 1000);
      if (error == 0) ++accepted_;
      else if (error > 0) ++refused_;
      link.Close();
    }
  }

 private:
  std::atomic<long> accepted_{0}, refused_{0};
};

// Connections that say Hello and nothing more; one the front closes is opened again after a rest.
class IdleHolder : public Abuser {
 public:
  IdleHolder(const char* address, int connections, Ms rest, const char* name)
      : address_(address), connections_(connections), rest_(rest), name_(name) {}
  const char* name() const override { return name_; }
  std::string Done() const override {
    return std::to_string(held_.load()) + " held at the end, " + std::to_string(opened_.load()) + " opened";
  }

 protected:
  void Run(const sockaddr_in& front, int) override {
    std::vector<std::unique_ptr<RawLink>> links(static_cast<std::size_t>(connections_));
    for (auto& l : links) l = std::make_unique<RawLink>();
    while (!stop_) {
      long held = 0;
      for (auto& l : links) {
        if (stop_) break;
        if (l->open()) {
          pollfd p{l->fd(), POLLIN, 0};
          char b[4096];
          if (::poll(&p, 1, 0) > 0 && ::recv(l->fd(), b, sizeof(b), MSG_DONTWAIT) == 0) l->Close();
        }
        if (!l->open() && l->Open(address_, front)) ++opened_;
        held += l->open() ? 1 : 0;
      }
      held_ = held;
      std::this_thread::sleep_for(rest_);
    }
  }

 private:
  const char* address_;
  int connections_;
  Ms rest_;
  const char* name_;
  std::atomic<long> held_{0}, opened_{0};
};

// A query of the heavy account's records, as the abuser sends it.
struct HeavyKind {
  const char* name;
  std::uint16_t type;
  std::string body;  // the request structure's bytes
};

template <class Q>
HeavyKind Heavy(const char* name, std::uint16_t type) {
  Q q{};
  wire::SetText(q.BrokerID, "9999");
  wire::SetText(q.InvestorID, kHeavyInvestor);
  return {name, type, std::string(reinterpret_cast<const char*>(&q), sizeof(q))};
}

// The queries an investor can make heavy with its own day: one record per order, trade or open
// lot, or the previous day's statement (a line per trade, in 500-byte pieces).
const HeavyKind kHeavyKinds[] = {
    Heavy<CThostFtdcQryOrderField>("ReqQryOrder", wire::kReqQryOrder),
    Heavy<CThostFtdcQryTradeField>("ReqQryTrade", wire::kReqQryTrade),
    Heavy<CThostFtdcQryInvestorPositionDetailField>("ReqQryInvestorPositionDetail",
                                                    wire::kReqQryInvestorPositionDetail),
    Heavy<CThostFtdcQrySettlementInfoField>("ReqQrySettlementInfo", wire::kReqQrySettlementInfo),
};

// One heavy query at the query rate, its answers read as fast as they come.
class HeavyQuery : public Abuser {
 public:
  explicit HeavyQuery(const HeavyKind& kind)
      : kind_(kind), name_(std::string(kind.name) + " of the big day, 50/s (127.0.0.5)") {}
  const char* name() const override { return name_.c_str(); }
  std::string Done() const override {
    return std::to_string(sent_.load()) + " sent, " + std::to_string(answered_.load()) + " answered whole, " +
           std::to_string(refused_.load()) + " refused, " + std::to_string(records_.load()) + " frames read, " +
           std::to_string(logins_.load()) + " logins";
  }

 protected:
  void Run(const sockaddr_in& front, int) override {
    RawLink link;
    auto next = Clock::now();
    for (int id = 100; !stop_;) {
      if (!link.open()) {
        if (!link.Open("127.0.0.5", front) || !LogIn(link, kHeavyInvestor, kHeavyPassword)) {
          link.Close();
          continue;
        }
        ++logins_;
      }
      if (const auto now = Clock::now(); now >= next) {
        // At the rate from now on: time lost to a login is not made up in a burst.
        next = std::max(next, now - Ms(1000 / kQueryRate)) + Ms(1000 / kQueryRate);
        if (link.SendRaw(kind_.type, kind_.body, ++id)) ++sent_;
        continue;
      }
      wire::Frame f;
      const int wait = static_cast<int>(std::chrono::duration_cast<Ms>(next - Clock::now()).count());
      if (link.Next(&f, std::max(wait, 0)) != RawLink::Got::kFrame) continue;
      ++records_;
      if ((f.header.flags & wire::kLast) == 0) continue;
      if (f.header.type == wire::ResponseFor(kind_.type) && f.header.error_id == 0) ++answered_;
      if (f.header.error_id != 0) ++refused_;
    }
  }

 private:
  const HeavyKind& kind_;
  std::string name_;
  std::atomic<long> sent_{0}, answered_{0}, refused_{0}, records_{0}, logins_{0};
};

// Wrong codes and wrong passwords from 127.0.0.1, each connection opened again once closed.
class LocalFailures : public Abuser {
 public:
  const char* name() const override { return "local wrong codes and passwords (127.0.0.1, 8 connections)"; }
  std::string Done() const override {
    return std::to_string(failed_.load()) + " failures answered, " + std::to_string(connections_.load()) +
           " connections";
  }

 protected:
  void Run(const sockaddr_in& front, int thread) override {
    RawLink link;
    CThostFtdcReqUserLoginField login{};
    wire::SetText(login.BrokerID, "9999");
    wire::SetText(login.UserID, "100001");
    wire::SetText(login.Password, "wrong-pass-1");
    for (int id = 1; !stop_; ++id) {
      if (!link.open()) {
        if (!link.Open("127.0.0.1", front)) continue;
        ++connections_;
        // Half the connections guess passwords: they authenticate first.
        if (thread % 2 == 1 && !(link.Send(wire::kReqAuthenticate, Authentication("100001", kAuthCode), id) &&
                                 link.Answer(id, 5000) == 0)) {
          link.Close();
          continue;
        }
        ++id;
      }
      const bool sent = thread % 2 == 0
                            ? link.Send(wire::kReqAuthenticate, Authentication("100001", "0000000000000000"), id)
                            : link.Send(wire::kReqUserLogin, login, id);
      if (sent && link.Answer(id, 5000) > 0) ++failed_;
    }
  }

 private:
  std::atomic<long> failed_{0}, connections_{0};
};

// Correct authentications from 64 addresses, a new connection each time.
class ManyAddresses : public Abuser {
 public:
  static constexpr int kAddresses = 64;
  const char* name() const override { return "correct authentications (127.0.1.1-64, 64 connections)"; }
  std::string Done() const override { return std::to_string(accepted_.load()) + " accepted"; }

 protected:
  void Run(const sockaddr_in& front, int thread) override {
    const std::string from = "127.0.1." + std::to_string(thread + 1);
    RawLink link;
    while (!stop_) {
      if (!link.Open(from, front)) continue;
      if (link.Send(wire::kReqAuthenticate, Authentication("100001", kAuthCode), 1) && link.Answer(1, 5000) == 0)
        ++accepted_;
      link.Close();
    }
  }

 private:
  std::atomic<long> accepted_{0};
};

// One account's sessions that never read, given every return of the orders its own session
// places; cut ones log in again. Beside them, a host of another account replays a day at its
// link's pace: how often it is cut is the figure.
class Squatters : public Abuser {
 public:
  static constexpr int kSessions = 50;
  static constexpr int kOrdersPerSec = 800;
  Squatters(const sim::Instrument& rb, const char* investor, const char* password)
      : rb_(rb), investor_(investor), password_(password) {}
  const char* name() const override { return "squatting sessions (one account, 50 that never read)"; }
  std::string Done() const override {
    return std::to_string(logins_.load()) + " squatter logins, " + std::to_string(orders_.load()) +
           " orders; the replaying host: " + std::to_string(replays_.load()) + " replays whole, " +
           std::to_string(cuts_.load()) + " cuts";
  }
  long cuts() const { return cuts_.load(); }

 protected:
  void Run(const sockaddr_in& front, int thread) override {
    if (thread == 0) return Squat(front);
    if (thread == 1) return Order(front);
    Replay(front);
  }

 private:
  // A session that never reads cannot see the front close it (the close waits behind what it did
  // not take): each is replaced after kLifetime, one after another, as an attacker would keep them.
  void Squat(const sockaddr_in& front) {
    static constexpr auto kLifetime = Ms(4000);
    std::vector<std::unique_ptr<RawLink>> links(kSessions);
    std::vector<Clock::time_point> opened(kSessions);
    for (auto& l : links) l = std::make_unique<RawLink>();
    while (!stop_) {
      for (std::size_t i = 0; i < links.size() && !stop_; ++i) {
        RawLink& l = *links[i];
        if (l.open() && Clock::now() - opened[i] < kLifetime) continue;
        const std::string from = "127.0.3." + std::to_string(1 + i % 2);
        if (l.OpenStalled(from, front) && LogIn(l, investor_, password_)) {
          ++logins_;
          // Staggered: the first round's lifetimes are spread over one lifetime.
          opened[i] = logins_ <= kSessions ? Clock::now() - kLifetime * static_cast<int>(i) / kSessions : Clock::now();
        }
      }
      std::this_thread::sleep_for(Ms(50));
    }
  }
  void Order(const sockaddr_in& front) {
    RawLink link;
    auto next = Clock::now();
    for (long ref = 1; !stop_;) {
      if (!link.open() && !(link.Open("127.0.0.7", front) && LogIn(link, investor_, password_))) {
        link.Close();
        continue;
      }
      while (Clock::now() >= next) {
        next += std::chrono::microseconds(1000000 / kOrdersPerSec);
        if (link.Send(wire::kReqOrderInsert, orvex::bench::Unfilled(rb_, ref++, investor_), 0)) ++orders_;
      }
      wire::Frame f;
      link.Next(&f, 1);  // its own returns, read as they come
    }
  }
  void Replay(const sockaddr_in& front) {
    while (!stop_) {
      RawLink host;
      if (!host.Open("127.0.0.6", front, THOST_TERT_RESTART) || !LogIn(host, kHeavyInvestor, kHeavyPassword)) continue;
      // 16 KiB every 5 ms (3 MiB/s, the pace of a host handling each event); the replay is over when
      // nothing comes for half a second.
      auto quiet_since = Clock::now();
      while (!stop_) {
        const RawLink::Got got = host.Drain(16 * 1024, 5);
        if (got == RawLink::Got::kClosed) {
          ++cuts_;
          break;
        }
        if (got == RawLink::Got::kFrame) quiet_since = Clock::now();
        else if (Clock::now() - quiet_since > Ms(500)) {
          ++replays_;
          break;
        }
      }
    }
  }

  const sim::Instrument& rb_;
  const char* investor_;
  const char* password_;
  std::atomic<long> logins_{0}, orders_{0}, replays_{0}, cuts_{0};
};

// Places the heavy account's day: orders of one lot bought at the ask (which holds far more lots
// than the day takes), so that each is an order, a trade and an open lot; a window of them in
// flight.
bool PlaceBigDay(const sockaddr_in& front, const sim::Instrument& rb, double ask, int first_ref) {
  RawLink link;
  if (!link.Open("127.0.0.5", front) || !LogIn(link, kHeavyInvestor, kHeavyPassword)) return false;
  int sent = 0, done = 0;
  while (done < kBigDayOrders) {
    while (sent < kBigDayOrders && sent - done < 500) {
      ++sent;
      CThostFtdcInputOrderField q = orvex::bench::Unfilled(rb, first_ref + sent, kHeavyInvestor);
      q.LimitPrice = ask;
      if (!link.Send(wire::kReqOrderInsert, q, 1000 + sent)) return false;
    }
    wire::Frame f;
    if (link.Next(&f, 10000) != RawLink::Got::kFrame) return false;
    if (f.header.type == wire::kRspOrderInsert) return false;  // refused
    if (f.header.type == wire::kOnRtnOrder && f.body != nullptr) {
      CThostFtdcOrderField o;
      std::memcpy(&o, f.body, sizeof(o));
      if (o.OrderStatus == THOST_FTDC_OST_AllTraded) ++done;
      if (o.OrderStatus == THOST_FTDC_OST_Canceled) return false;  // nothing at the ask
    }
  }
  return true;
}

// Two big days: the first settled (its statement is what ReqQrySettlementInfo answers), the
// second the day being served; the quote is set again each day as the settlement resets it.
bool PlaceBigDays(const orvex::bench::BenchFront& front, const sockaddr_in& address, const sim::Instrument& rb) {
  const double ask = rb.market.PreSettlementPrice;
  const std::string id = rb.field.InstrumentID;
  const auto quote = [&] {
    return front.Ctl({"quote", "--instrument", id, "--last", std::to_string(ask), "--bid",
                      std::to_string(ask - rb.field.PriceTick), "--ask", std::to_string(ask), "--volume", "1000000"});
  };
  return quote() && PlaceBigDay(address, rb, ask, 0) && front.Ctl({"settle"}) && quote() &&
         PlaceBigDay(address, rb, ask, kBigDayOrders);
}

// ---- the quiet client ----

// One order at a time through the SDK stand-in, timed to its first return.
class Quiet : public CThostFtdcTraderSpi {
 public:
  explicit Quiet(const sim::Instrument& rb) : rb_(rb) {}
  ~Quiet() override {
    if (api_ != nullptr) api_->Release();
  }

  bool Open(const std::string& address, const std::string& flow_dir) {
    api_ = CThostFtdcTraderApi::CreateFtdcTraderApi(flow_dir.c_str(), true);
    api_->RegisterSpi(this);
    api_->SubscribePrivateTopic(THOST_TERT_QUICK);
    api_->SubscribePublicTopic(THOST_TERT_QUICK);
    std::string addr = address;
    api_->RegisterFront(addr.data());
    api_->Init();
    if (!Await(1)) return false;
    CThostFtdcReqAuthenticateField auth = Authentication("100001", kAuthCode);
    CThostFtdcReqUserLoginField login{};
    wire::SetText(login.BrokerID, "9999");
    wire::SetText(login.UserID, "100001");
    wire::SetText(login.Password, kQuietPassword);
    CThostFtdcSettlementInfoConfirmField confirm{};
    return api_->ReqAuthenticate(&auth, 1) == 0 && Await(2) && api_->ReqUserLogin(&login, 2) == 0 && Await(3) &&
           api_->ReqSettlementInfoConfirm(&confirm, 3) == 0 && Await(4) && error_ == 0;
  }

  // Microseconds to the order's first return; the limit when none came within it.
  double RoundTrip(bool* timed_out) {
    std::unique_lock<std::mutex> lock(mu_);
    CThostFtdcInputOrderField q = orvex::bench::Unfilled(rb_, ++ref_);
    const auto sent = Clock::now();
    returned_ = false;
    *timed_out = api_->ReqOrderInsert(&q, 0) != 0 || !cv_.wait_for(lock, kRoundTripLimit, [&] { return returned_; });
    return std::chrono::duration<double, std::micro>(Clock::now() - sent).count();
  }

  void OnFrontConnected() override { Bump(nullptr); }
  void OnFrontDisconnected(int) override { ++disconnects_; }
  long disconnects() const { return disconnects_.load(); }
  void OnRspAuthenticate(CThostFtdcRspAuthenticateField*, CThostFtdcRspInfoField* i, int, bool) override { Bump(i); }
  void OnRspUserLogin(CThostFtdcRspUserLoginField*, CThostFtdcRspInfoField* i, int, bool) override { Bump(i); }
  void OnRspSettlementInfoConfirm(CThostFtdcSettlementInfoConfirmField*, CThostFtdcRspInfoField* i, int,
                                  bool) override {
    Bump(i);
  }
  void OnRtnOrder(CThostFtdcOrderField* o) override {
    std::lock_guard<std::mutex> lock(mu_);
    if (o->OrderStatus != THOST_FTDC_OST_Unknown || std::atoll(o->OrderRef) != ref_) return;
    returned_ = true;
    cv_.notify_all();
  }

 private:
  void Bump(CThostFtdcRspInfoField* i) {
    std::lock_guard<std::mutex> lock(mu_);
    if (i != nullptr && i->ErrorID != 0) error_ = i->ErrorID;
    ++answers_;
    cv_.notify_all();
  }
  bool Await(int n) {
    std::unique_lock<std::mutex> lock(mu_);
    return cv_.wait_for(lock, std::chrono::seconds(30), [&] { return answers_ >= n; });
  }

  const sim::Instrument& rb_;
  CThostFtdcTraderApi* api_ = nullptr;
  std::mutex mu_;
  std::condition_variable cv_;
  int answers_ = 0;
  int error_ = 0;
  long long ref_ = 0;
  bool returned_ = false;
  std::atomic<long> disconnects_{0};
};

struct Figures {
  double median_us = 0, p99_us = 0;
  std::size_t samples = 0, timed_out = 0;
  double login_median_ms = 0;  // the fresh logins'
  std::size_t logins = 0, logins_failed = 0;
};

// Where a fresh login comes from: a loopback address not used before, or 127.0.0.1 itself.
enum class Probe { kFreshAddress, kLocal };

// Fresh logins one after another, 100 ms apart, while `running`; their times in ms and failures.
void ProbeLogins(const sockaddr_in& front, Probe from, const std::atomic<bool>& running, std::vector<double>* ms,
                 std::size_t* failed) {
  static int next_address = 0;
  while (running) {
    const std::string source = from == Probe::kLocal ? std::string("127.0.0.1")
                                                     : "127.0.2." + std::to_string(1 + next_address++ % 250);
    const auto start = Clock::now();
    RawLink link;
    if (link.Open(source, front) && LogIn(link, "100001", kQuietPassword))
      ms->push_back(std::chrono::duration<double, std::milli>(Clock::now() - start).count());
    else
      ++*failed;
    link.Close();
    std::this_thread::sleep_for(Ms(100));
  }
}

Figures Measure(Quiet& quiet, std::chrono::seconds length, const sockaddr_in& front, Probe probe) {
  std::vector<double> us, login_ms;
  Figures f;
  std::atomic<bool> running{true};
  std::thread logins([&] { ProbeLogins(front, probe, running, &login_ms, &f.logins_failed); });
  for (const auto end = Clock::now() + length; Clock::now() < end;) {
    bool timed_out = false;
    us.push_back(quiet.RoundTrip(&timed_out));
    f.timed_out += timed_out ? 1 : 0;
    std::this_thread::sleep_for(kQuietGap);
  }
  running = false;
  logins.join();
  f.samples = us.size();
  f.median_us = orvex::bench::Percentile(us, 0.5);
  f.p99_us = orvex::bench::Percentile(us, 0.99);
  f.logins = login_ms.size();
  f.login_median_ms = login_ms.empty() ? 0 : orvex::bench::Percentile(login_ms, 0.5);
  return f;
}

bool FrontAddress(const std::string& url, sockaddr_in* out) {
  const auto colon = url.rfind(':');
  if (colon == std::string::npos) return false;
  *out = {};
  out->sin_family = AF_INET;
  out->sin_port = htons(static_cast<std::uint16_t>(std::atoi(url.c_str() + colon + 1)));
  return ::inet_pton(AF_INET, "127.0.0.1", &out->sin_addr) == 1;
}

void RaiseFileLimit() {
  rlimit r{};
  if (::getrlimit(RLIMIT_NOFILE, &r) == 0 && r.rlim_cur < r.rlim_max) {
    r.rlim_cur = r.rlim_max;
    ::setrlimit(RLIMIT_NOFILE, &r);
  }
}

int Run(std::chrono::seconds phase) {
  RaiseFileLimit();
  orvex::bench::BenchFront front(
      {"--tick-ms", "0", "--query-rate", std::to_string(kQueryRate), "--max-output-kb", "32768"});
  const sim::Universe universe = sim::BuildUniverse(sim::TradingDayAt(std::time(nullptr)), kSeed);
  const sim::Instrument* rb = orvex::bench::Rebar(universe);
  sockaddr_in address{};
  if (front.address().empty() || rb == nullptr || !FrontAddress(front.address(), &address)) {
    std::fprintf(stderr, "the front did not start\n");
    return 1;
  }
  if (!front.Ctl({"add-account", "--investor", kHeavyInvestor, "--balance", "1000000000"}, kHeavyPassword) ||
      !front.Ctl({"add-account", "--investor", kSquatInvestor, "--balance", "1000000000"}, kSquatPassword) ||
      !PlaceBigDays(front, address, *rb)) {
    std::fprintf(stderr, "cannot place the heavy account's days\n");
    return 1;
  }
  Quiet quiet(*rb);
  if (!quiet.Open(front.address(), front.dir() + "/quiet")) {
    std::fprintf(stderr, "the quiet client cannot log in\n");
    return 1;
  }
  std::printf("%u CPUs, threads unpinned; %lld s a phase; quiet client: an order's first return, one every %lld ms; "
              "a fresh login every 100 ms\n",
              std::thread::hardware_concurrency(), static_cast<long long>(phase.count()),
              static_cast<long long>(kQuietGap.count()));
  Measure(quiet, std::chrono::seconds(2), address, Probe::kFreshAddress);  // warm-up: the big day's commits settle
  const double base_cpu = front.CpuMs();
  const Figures base = Measure(quiet, phase, address, Probe::kFreshAddress);
  std::printf("%-56s median %8.0f us  p99 %8.0f us  (%zu orders; the front used %.0f%% of a CPU)\n",
              "quiet alone (baseline)", base.median_us, base.p99_us, base.samples,
              (front.CpuMs() - base_cpu) / static_cast<double>(phase.count() * 10));
  std::printf("%-56s   fresh logins: median %.1f ms (%zu, %zu failed)\n", "", base.login_median_ms, base.logins,
              base.logins_failed);

  auto squatters = std::make_unique<Squatters>(*rb, kSquatInvestor, kSquatPassword);
  Squatters* squatting = squatters.get();
  const struct {
    std::unique_ptr<Abuser> abuser;
    int threads;
    Probe probe;
    Ms under_way = Ms(1000);  // from its start to the measurement
  } phases[] = {
      {std::make_unique<WrongCodes>(), 16, Probe::kFreshAddress},
      {std::make_unique<RightCodes>(), 16, Probe::kFreshAddress},
      {std::make_unique<IdleHolder>("127.0.0.4", 400, Ms(100), "idle connections (127.0.0.4, 400 tried)"), 1,
       Probe::kFreshAddress},
      {std::make_unique<HeavyQuery>(kHeavyKinds[0]), 1, Probe::kFreshAddress},
      {std::make_unique<HeavyQuery>(kHeavyKinds[1]), 1, Probe::kFreshAddress},
      {std::make_unique<HeavyQuery>(kHeavyKinds[2]), 1, Probe::kFreshAddress},
      {std::make_unique<HeavyQuery>(kHeavyKinds[3]), 1, Probe::kFreshAddress},
      {std::make_unique<LocalFailures>(), 8, Probe::kLocal},
      {std::make_unique<ManyAddresses>(), ManyAddresses::kAddresses, Probe::kFreshAddress},
      // More than the front's 512 places, each opened again as soon as it is closed.
      {std::make_unique<IdleHolder>("127.0.0.1", 600, Ms(5), "churning connections (127.0.0.1, 600 tried)"), 1,
       Probe::kLocal},
      {std::move(squatters), 3, Probe::kFreshAddress, Ms(8000)},
  };
  bool all_within = true, goals = true;
  long quiet_cuts = quiet.disconnects();
  for (const auto& p : phases) {
    p.abuser->Start(address, p.threads);
    std::this_thread::sleep_for(p.under_way);
    const double cpu_before = front.CpuMs();
    const Figures f = Measure(quiet, phase, address, p.probe);
    const double front_cpu = (front.CpuMs() - cpu_before) / static_cast<double>(phase.count() * 10);
    p.abuser->Stop();
    const double median = base.median_us > 0 ? f.median_us / base.median_us : 0;
    const double p99 = base.p99_us > 0 ? f.p99_us / base.p99_us : 0;
    const double login = base.login_median_ms > 0 ? f.login_median_ms / base.login_median_ms : 0;
    all_within = all_within && median <= 3 && p99 <= 3 && f.timed_out == 0;
    goals = goals && median <= 2 && p99 <= 5 && f.timed_out == 0 && login <= 3 && f.logins_failed == 0;
    std::printf("%-56s median %8.0f us = %6.2fx  p99 %8.0f us = %6.2fx  (%zu orders, %zu without a return in %lld s)\n",
                p.abuser->name(), f.median_us, median, f.p99_us, p99, f.samples, f.timed_out,
                static_cast<long long>(std::chrono::seconds(kRoundTripLimit).count()));
    std::printf("%-56s   fresh logins%s: median %.1f ms = %.2fx (%zu, %zu failed)\n", "",
                p.probe == Probe::kLocal ? " from 127.0.0.1" : "", f.login_median_ms, login, f.logins,
                f.logins_failed);
    std::printf("%-56s   the abuser: %s; the front used %.0f%% of a CPU\n", "", p.abuser->Done().c_str(),
                front_cpu);
    std::this_thread::sleep_for(Ms(1000));  // the front settles
  }
  quiet_cuts = quiet.disconnects() - quiet_cuts;
  // Who the output budget cut, from the front's log.
  std::size_t budget_cuts = 0, squatters_cut = 0, ordering_cut = 0, host_cut = 0;
  {
    std::FILE* log = std::fopen((front.dir() + "/data/simfront.log").c_str(), "r");
    char line[1024];
    while (log != nullptr && std::fgets(line, sizeof(line), log) != nullptr) {
      const char* cut = std::strstr(line, "KiB: cutting ");
      if (cut == nullptr) continue;
      ++budget_cuts;
      squatters_cut += std::strncmp(cut + 13, "127.0.3.", 8) == 0;
      host_cut += std::strncmp(cut + 13, "127.0.0.6:", 10) == 0;
      ordering_cut += std::strncmp(cut + 13, "127.0.0.7:", 10) == 0;
    }
    if (log != nullptr) std::fclose(log);
  }
  // How much the machine itself moved meanwhile (it is shared): the baseline's spread.
  const Figures again = Measure(quiet, phase, address, Probe::kFreshAddress);
  std::printf("%-56s median %8.0f us = %6.2fx  p99 %8.0f us = %6.2fx  (%zu orders)\n", "quiet alone again, at the end",
              again.median_us, base.median_us > 0 ? again.median_us / base.median_us : 0, again.p99_us,
              base.p99_us > 0 ? again.p99_us / base.p99_us : 0, again.samples);
  std::printf("cut over the output budget: %zu sessions: %zu squatters, %zu the squatters' ordering session, %zu the "
              "replaying host, %zu others\n",
              budget_cuts, squatters_cut, ordering_cut, host_cut, budget_cuts - squatters_cut - ordering_cut - host_cut);
  std::printf("cuts of a reading client: the quiet client %ld, the replaying host %ld (goal: 0)\n", quiet_cuts,
              squatting->cuts());
  std::printf("every phase within 3x of the baseline: %s\n", all_within ? "yes" : "no");
  std::printf("every phase within the goals (median 2x, p99 5x, fresh logins 3x, none failed): %s\n",
              goals && quiet_cuts == 0 && squatting->cuts() == 0 ? "yes" : "no");
  return 0;
}

}  // namespace

int main(int argc, char** argv) {
  const bool longer = argc > 1 && std::strcmp(argv[1], "--long") == 0;
  if (argc > 2 || (argc == 2 && !longer)) {
    std::fprintf(stderr, "usage: orvex_abuse_bench [--long]\n");
    return 2;
  }
  return Run(std::chrono::seconds(longer ? 30 : 5));
}
