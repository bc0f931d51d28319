#include <fcntl.h>
#include <netdb.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <poll.h>
#include <sys/eventfd.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cerrno>
#include <cstdint>

#include "platform/net.h"

namespace orvex::platform::net {

int Wait(WaitItem* items, std::size_t count, int timeoutMs) {
  pollfd p[8];
  if (count > 8) return -1;
  for (std::size_t i = 0; i < count; ++i) {
    const short want = items[i].want;
    p[i] = {static_cast<int>(items[i].socket),
            static_cast<short>(((want & kReadable) ? POLLIN : 0) | ((want & kWritable) ? POLLOUT : 0)), 0};
  }
  const int r = ::poll(p, count, timeoutMs);
  if (r < 0) return errno == EINTR ? 0 : -1;
  for (std::size_t i = 0; i < count; ++i) {
    const short e = p[i].revents;
    items[i].got = static_cast<short>(((e & POLLIN) ? kReadable : 0) | ((e & POLLOUT) ? kWritable : 0) |
                                      ((e & POLLHUP) ? kHangUp : 0) | ((e & (POLLERR | POLLNVAL)) ? kFailed : 0));
  }
  return r;
}

Waker::Waker() {
  const int fd = eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK);
  socket_ = fd < 0 ? kNoSocket : fd;
}

Waker::~Waker() {
  if (socket_ != kNoSocket) ::close(static_cast<int>(socket_));
}

void Waker::Signal() {
  if (socket_ == kNoSocket) return;
  std::uint64_t one = 1;
  [[maybe_unused]] ssize_t n = ::write(static_cast<int>(socket_), &one, sizeof(one));
}

void Waker::Drain() {
  if (socket_ == kNoSocket) return;
  std::uint64_t v;
  [[maybe_unused]] ssize_t n = ::read(static_cast<int>(socket_), &v, sizeof(v));
}

Socket Connect(const std::string& host, const std::string& port, int timeoutMs, const Waker& stop,
               const std::atomic<bool>& stopping) {
  addrinfo hints{};
  hints.ai_family = AF_UNSPEC;
  hints.ai_socktype = SOCK_STREAM;
  addrinfo* list = nullptr;
  if (getaddrinfo(host.c_str(), port.c_str(), &hints, &list) != 0) return kNoSocket;
  int fd = -1;
  for (addrinfo* a = list; a != nullptr && fd < 0 && !stopping.load(); a = a->ai_next) {
    fd = ::socket(a->ai_family, a->ai_socktype | SOCK_NONBLOCK | SOCK_CLOEXEC, a->ai_protocol);
    if (fd < 0) continue;
    int r = ::connect(fd, a->ai_addr, a->ai_addrlen);
    if (r != 0 && errno == EINPROGRESS) {
      pollfd p[2] = {{fd, POLLOUT, 0}, {static_cast<int>(stop.socket()), POLLIN, 0}};
      r = -1;
      if (::poll(p, 2, timeoutMs) > 0 && p[0].revents != 0) {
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
  if (fd < 0) return kNoSocket;
  int one = 1;
  setsockopt(fd, IPPROTO_TCP, TCP_NODELAY, &one, sizeof(one));
  return fd;
}

std::int64_t Send(Socket s, const void* data, std::size_t n) {
  for (;;) {
    const ssize_t r = ::send(static_cast<int>(s), data, n, MSG_NOSIGNAL | MSG_DONTWAIT);
    if (r >= 0) return r;
    if (errno == EINTR) continue;
    return errno == EAGAIN || errno == EWOULDBLOCK ? kWouldBlock : -1;
  }
}

std::int64_t Receive(Socket s, void* data, std::size_t n) {
  const ssize_t r = ::recv(static_cast<int>(s), data, n, MSG_DONTWAIT);
  if (r >= 0) return r;
  return errno == EAGAIN || errno == EWOULDBLOCK || errno == EINTR ? kWouldBlock : -1;
}

void Close(Socket s) {
  if (s != kNoSocket) ::close(static_cast<int>(s));
}

}  // namespace orvex::platform::net
