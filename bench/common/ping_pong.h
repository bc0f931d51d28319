// A raw loopback TCP ping-pong, the baseline of the network benchmarks: one request of
// `request_bytes` out, one answer of `answer_bytes` back from an echo thread, Nagle off.
// On a small machine the scheduler may keep both threads on one CPU, where a round trip costs
// about half of one across CPUs; `SameCpuShare` says how often that happened. The echo thread
// can be pinned to a CPU (the caller pins its own thread, see placement.h).
#pragma once

#include <arpa/inet.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <pthread.h>
#include <sched.h>
#include <sys/socket.h>
#include <unistd.h>

#include <atomic>
#include <cstddef>
#include <thread>
#include <vector>

namespace orvex::bench {

class LoopbackPingPong {
 public:
  // `echo_cpu` -1: the echo thread runs where the scheduler puts it.
  LoopbackPingPong(std::size_t request_bytes, std::size_t answer_bytes, int echo_cpu = -1)
      : request_(request_bytes), answer_(answer_bytes) {
    listener_ = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t len = sizeof(a);
    if (::bind(listener_, reinterpret_cast<sockaddr*>(&a), sizeof(a)) != 0 || ::listen(listener_, 1) != 0 ||
        ::getsockname(listener_, reinterpret_cast<sockaddr*>(&a), &len) != 0)
      return;
    echo_ = std::thread([this] {
      int fd = ::accept(listener_, nullptr, nullptr);
      if (fd < 0) return;
      NoDelay(fd);
      std::vector<char> in(request_.size()), out(answer_.size());
      while (ReadFull(fd, in.data(), in.size())) {
        echo_cpu_.store(sched_getcpu(), std::memory_order_relaxed);
        if (!WriteFull(fd, out.data(), out.size())) break;
      }
      ::close(fd);
    });
    if (echo_cpu >= 0) {
      cpu_set_t set;
      CPU_ZERO(&set);
      CPU_SET(echo_cpu, &set);
      if (pthread_setaffinity_np(echo_.native_handle(), sizeof(set), &set) != 0) {
        ::shutdown(listener_, SHUT_RDWR);  // not the placement asked for: no ping-pong
        return;
      }
    }
    fd_ = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (::connect(fd_, reinterpret_cast<sockaddr*>(&a), sizeof(a)) == 0) {
      NoDelay(fd_);
      ok_ = true;
    }
  }
  ~LoopbackPingPong() {
    if (fd_ >= 0) ::close(fd_);  // the echo thread sees the end and leaves
    if (!ok_ && listener_ >= 0) ::shutdown(listener_, SHUT_RDWR);
    if (echo_.joinable()) echo_.join();
    if (listener_ >= 0) ::close(listener_);
  }
  LoopbackPingPong(const LoopbackPingPong&) = delete;
  LoopbackPingPong& operator=(const LoopbackPingPong&) = delete;

  bool ok() const { return ok_; }
  bool RoundTrip() {
    if (!WriteFull(fd_, request_.data(), request_.size()) || !ReadFull(fd_, answer_.data(), answer_.size())) return false;
    ++round_trips_;
    // The echo thread stored its CPU before answering; the answer's arrival orders that store.
    same_cpu_ += sched_getcpu() == echo_cpu_.load(std::memory_order_relaxed);
    return true;
  }
  // The share of round trips whose answer was read on the CPU the echo thread answered from.
  double SameCpuShare() const { return round_trips_ == 0 ? 0 : static_cast<double>(same_cpu_) / round_trips_; }

 private:
  static bool ReadFull(int fd, char* p, std::size_t n) {
    while (n > 0) {
      ssize_t r = ::recv(fd, p, n, 0);
      if (r <= 0) return false;
      p += r;
      n -= static_cast<std::size_t>(r);
    }
    return true;
  }
  static bool WriteFull(int fd, const char* p, std::size_t n) {
    while (n > 0) {
      ssize_t r = ::send(fd, p, n, MSG_NOSIGNAL);
      if (r <= 0) return false;
      p += r;
      n -= static_cast<std::size_t>(r);
    }
    return true;
  }
  static void NoDelay(int fd) {
    int one = 1;
    ::setsockopt(fd, IPPROTO_TCP, TCP_NODELAY, &one, sizeof(one));
  }

  std::vector<char> request_;
  std::vector<char> answer_;
  int listener_ = -1;
  int fd_ = -1;
  bool ok_ = false;
  std::atomic<int> echo_cpu_{-1};
  std::size_t round_trips_ = 0;
  std::size_t same_cpu_ = 0;
  std::thread echo_;
};

}  // namespace orvex::bench
