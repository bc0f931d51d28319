// Many raw protocol clients driven from one thread: each link is a socket speaking our framing
// (sdk/protocol/wire.h) with no SDK instance behind it, as a front sees from many separate
// machines. A thousand SDK instances would bring two thousand threads onto the front's cores.
// The caller sends on a link and pumps: every frame that arrives goes to its callback.
#pragma once

#include <arpa/inet.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <sys/epoll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "ThostFtdcUserApiStruct.h"
#include "sdk/protocol/wire.h"

namespace orvex::test {

class Crowd {
 public:
  using Clock = std::chrono::steady_clock;
  // Link index and a frame of it; the frame's pointers hold until the callback returns.
  using OnFrame = std::function<void(std::size_t, const wire::Frame&)>;

  explicit Crowd(int port) : epoll_(::epoll_create1(EPOLL_CLOEXEC)) {
    front_.sin_family = AF_INET;
    front_.sin_port = htons(static_cast<std::uint16_t>(port));
    ::inet_pton(AF_INET, "127.0.0.1", &front_.sin_addr);
  }
  ~Crowd() {
    for (std::size_t k = 0; k < links_.size(); ++k) Close(k);
    if (epoll_ >= 0) ::close(epoll_);
  }
  Crowd(const Crowd&) = delete;
  Crowd& operator=(const Crowd&) = delete;

  std::size_t size() const { return links_.size(); }
  bool open(std::size_t k) const { return links_[k].fd >= 0; }
  // Closed by the front rather than by Close.
  bool cut(std::size_t k) const { return links_[k].cut; }

  // Opens `n` more links; each says Hello (both flows QUICK: no history) and is acknowledged
  // within `limit`. False on any failure.
  bool Connect(std::size_t n, std::chrono::milliseconds limit = std::chrono::seconds(30)) {
    const std::size_t first = links_.size();
    for (std::size_t i = 0; i < n; ++i) {
      const std::size_t k = links_.size();
      links_.emplace_back();
      Link& l = links_.back();
      l.fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
      if (l.fd < 0 || ::connect(l.fd, reinterpret_cast<const sockaddr*>(&front_), sizeof(front_)) != 0) return false;
      const int one = 1;
      ::setsockopt(l.fd, IPPROTO_TCP, TCP_NODELAY, &one, sizeof(one));
      epoll_event ev{};
      ev.events = EPOLLIN;
      ev.data.u64 = k;
      if (::epoll_ctl(epoll_, EPOLL_CTL_ADD, l.fd, &ev) != 0) return false;
      wire::HelloBody h{};
      h.min_version = h.max_version = wire::kProtocolVersion;
      h.private_resume = h.public_resume = THOST_TERT_QUICK;
      wire::SetText(h.client_version, "crowd");
      if (!SendFrame(k, wire::kHello, &h, sizeof(h), 0)) return false;
    }
    const auto acked = [&] {
      for (std::size_t k = first; k < links_.size(); ++k)
        if (!links_[k].acked) return false;
      return true;
    };
    return PumpUntil(acked, limit, [](std::size_t, const wire::Frame&) {});
  }

  template <class T>
  bool Send(std::size_t k, std::uint16_t type, const T& body, int request_id) {
    return SendFrame(k, type, &body, sizeof(body), request_id);
  }

  void Close(std::size_t k) {
    Link& l = links_[k];
    if (l.fd < 0) return;
    ::epoll_ctl(epoll_, EPOLL_CTL_DEL, l.fd, nullptr);
    ::close(l.fd);
    l.fd = -1;
    l.out.clear();
  }

  // Reads what has arrived, waiting up to `ms` for something; heartbeats go out on links
  // silent for a second.
  void Pump(int ms, const OnFrame& on) {
    epoll_event ev[256];
    const int n = ::epoll_wait(epoll_, ev, 256, ms);
    for (int i = 0; i < n; ++i) {
      const std::size_t k = ev[i].data.u64;
      if (links_[k].fd < 0) continue;
      if (ev[i].events & EPOLLOUT) Flush(k);
      if (ev[i].events & (EPOLLIN | EPOLLHUP | EPOLLERR)) Read(k, on);
    }
    KeepAlive();
  }

  // Pumps until `done()` or `limit` has passed; whether it is done.
  bool PumpUntil(const std::function<bool()>& done, std::chrono::milliseconds limit, const OnFrame& on) {
    const auto until = Clock::now() + limit;
    while (!done()) {
      if (Clock::now() >= until) return false;
      Pump(10, on);
    }
    return true;
  }

  // Authenticates, logs in and confirms the statement on links [first, last), at most `window`
  // at a time (the front checks a bounded number of secrets at once for one address). False
  // with the reason when one fails or the logins take longer than `limit`.
  bool LogIn(std::size_t first, std::size_t last, const std::function<std::string(std::size_t)>& investor,
             const std::string& password, std::size_t window, std::chrono::milliseconds limit, std::string* why) {
    std::size_t next = first, busy = 0, done = 0;
    const auto step = [&](std::size_t k, int stage) {
      const std::string who = investor(k);
      links_[k].stage = stage;
      if (stage == kAuthenticating) {
        CThostFtdcReqAuthenticateField a{};
        wire::SetText(a.BrokerID, "9999");
        wire::SetText(a.UserID, who);
        wire::SetText(a.AppID, "retfcz_isvbbp_vhwx");
        wire::SetText(a.AuthCode, "5829173640281937");
        return Send(k, wire::kReqAuthenticate, a, stage);
      }
      if (stage == kLoggingIn) {
        CThostFtdcReqUserLoginField l{};
        wire::SetText(l.BrokerID, "9999");
        wire::SetText(l.UserID, who);
        wire::SetText(l.Password, password);
        return Send(k, wire::kReqUserLogin, l, stage);
      }
      CThostFtdcSettlementInfoConfirmField c{};
      wire::SetText(c.BrokerID, "9999");
      wire::SetText(c.InvestorID, who);
      return Send(k, wire::kReqSettlementInfoConfirm, c, stage);
    };
    const auto fill = [&] {
      for (; busy < window && next < last; ++next, ++busy)
        if (!step(next, kAuthenticating)) *why = "a link failed to send";
    };
    const auto answer = [&](std::size_t k, const wire::Frame& f) {
      const int stage = links_[k].stage;
      if (stage < kAuthenticating || stage > kConfirming || f.header.request_id != stage ||
          (f.header.flags & wire::kLast) == 0)
        return;
      if (f.header.error_id != 0) {
        *why = "link " + std::to_string(k) + ": error " + std::to_string(f.header.error_id) + " at step " +
               std::to_string(stage);
        return;
      }
      if (stage == kLoggingIn) --busy;  // past the secrets
      if (stage == kConfirming) {
        links_[k].stage = kReady;
        ++done;
      } else if (!step(k, stage + 1)) {
        *why = "a link failed to send";
      }
    };
    why->clear();
    fill();
    const bool ok = PumpUntil(
        [&] {
          fill();
          for (std::size_t k = first; k < last && why->empty(); ++k)
            if (links_[k].cut) *why = "link " + std::to_string(k) + " cut during its login";
          return done == last - first || !why->empty();
        },
        limit, answer);
    if (!ok && why->empty()) *why = "the logins did not end in time";
    return why->empty();
  }

 private:
  enum Stage { kAuthenticating = 1, kLoggingIn = 2, kConfirming = 3, kReady = 4 };
  struct Link {
    int fd = -1;
    wire::FrameReader reader{wire::Sender::kFront};
    std::string out;
    bool acked = false;
    bool cut = false;
    bool watching_writes = false;
    int stage = 0;
    Clock::time_point last_send = Clock::now();
  };

  bool SendFrame(std::size_t k, std::uint16_t type, const void* body, std::size_t size, int request_id) {
    Link& l = links_[k];
    if (l.fd < 0) return false;
    wire::AppendFrame(l.out, type, 0, request_id, static_cast<std::uint32_t>(request_id), nullptr, body, size);
    l.last_send = Clock::now();
    Flush(k);
    return true;
  }

  void Flush(std::size_t k) {
    Link& l = links_[k];
    while (l.fd >= 0 && !l.out.empty()) {
      const ssize_t n = ::send(l.fd, l.out.data(), l.out.size(), MSG_NOSIGNAL | MSG_DONTWAIT);
      if (n > 0) {
        l.out.erase(0, static_cast<std::size_t>(n));
        continue;
      }
      if (n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK)) break;
      if (n < 0 && errno == EINTR) continue;
      return Lost(k);
    }
    const bool want = !l.out.empty();
    if (l.fd < 0 || want == l.watching_writes) return;
    l.watching_writes = want;
    epoll_event ev{};
    ev.events = EPOLLIN | (want ? static_cast<std::uint32_t>(EPOLLOUT) : 0u);
    ev.data.u64 = k;
    ::epoll_ctl(epoll_, EPOLL_CTL_MOD, l.fd, &ev);
  }

  void Read(std::size_t k, const OnFrame& on) {
    Link& l = links_[k];
    for (;;) {
      char* at = l.reader.Reserve(64 * 1024);
      const ssize_t n = ::recv(l.fd, at, 64 * 1024, MSG_DONTWAIT);
      if (n == 0 || (n < 0 && errno != EAGAIN && errno != EWOULDBLOCK && errno != EINTR)) return Lost(k);
      if (n < 0) break;
      l.reader.Commit(static_cast<std::size_t>(n));
    }
    wire::Frame f;
    wire::Check c;
    while ((c = l.reader.Next(&f)) == wire::Check::kOk) {
      if (f.header.type == wire::kHelloAck) l.acked = f.header.error_id == 0;
      if (f.header.type != wire::kHelloAck && f.header.type != wire::kHeartbeat) on(k, f);
      if (l.fd < 0) return;  // the callback closed it
    }
    if (c != wire::Check::kNeedMore) Lost(k);
  }

  void Lost(std::size_t k) {
    links_[k].cut = true;
    Close(k);
  }

  void KeepAlive() {
    const auto now = Clock::now();
    if (now - last_keepalive_ < std::chrono::milliseconds(250)) return;
    last_keepalive_ = now;
    for (std::size_t k = 0; k < links_.size(); ++k)
      if (links_[k].fd >= 0 && now - links_[k].last_send >= std::chrono::seconds(1))
        SendFrame(k, wire::kHeartbeat, nullptr, 0, 0);
  }

  int epoll_ = -1;
  sockaddr_in front_{};
  std::vector<Link> links_;
  Clock::time_point last_keepalive_ = Clock::now();
};

}  // namespace orvex::test
