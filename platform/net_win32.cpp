#include <winsock2.h>
#include <ws2tcpip.h>

#include <climits>
#include <mutex>

#include "platform/net.h"

namespace orvex::platform::net {
namespace {

// Winsock is started once for the process and left running: sockets may live until it ends.
bool Started() {
  static const bool started = [] {
    WSADATA data;
    return WSAStartup(MAKEWORD(2, 2), &data) == 0;
  }();
  return started;
}

SOCKET Native(Socket s) { return static_cast<SOCKET>(s); }

SOCKET NewSocket(int family, int type, int protocol) {
  // Not inherited by child processes, as SOCK_CLOEXEC.
  SOCKET s = WSASocketW(family, type, protocol, nullptr, 0, WSA_FLAG_OVERLAPPED | WSA_FLAG_NO_HANDLE_INHERIT);
  if (s == INVALID_SOCKET) s = ::socket(family, type, protocol);
  if (s == INVALID_SOCKET) return s;
  u_long nonBlocking = 1;
  if (ioctlsocket(s, FIONBIO, &nonBlocking) != 0) {
    closesocket(s);
    return INVALID_SOCKET;
  }
  return s;
}

int Chunk(std::size_t n) { return n > INT_MAX ? INT_MAX : static_cast<int>(n); }

// Waits for a non-blocking connect, or a signal of the waker. select, unlike WSAPoll on older
// systems, reports a refused connection at once.
bool ConnectFinished(SOCKET s, SOCKET wake, int timeoutMs) {
  fd_set writable, failed, readable;
  FD_ZERO(&writable);
  FD_ZERO(&failed);
  FD_ZERO(&readable);
  FD_SET(s, &writable);
  FD_SET(s, &failed);
  if (wake != INVALID_SOCKET) FD_SET(wake, &readable);
  timeval t{timeoutMs / 1000, (timeoutMs % 1000) * 1000};
  if (select(0, &readable, &writable, &failed, &t) <= 0) return false;
  if (FD_ISSET(s, &failed) || !FD_ISSET(s, &writable)) return false;
  int err = 0;
  int len = sizeof(err);
  return getsockopt(s, SOL_SOCKET, SO_ERROR, reinterpret_cast<char*>(&err), &len) == 0 && err == 0;
}

}  // namespace

int Wait(WaitItem* items, std::size_t count, int timeoutMs) {
  WSAPOLLFD p[8];
  if (count > 8) return -1;
  for (std::size_t i = 0; i < count; ++i) {
    const short want = items[i].want;
    p[i].fd = Native(items[i].socket);
    p[i].events = static_cast<short>(((want & kReadable) ? POLLRDNORM : 0) | ((want & kWritable) ? POLLWRNORM : 0));
    p[i].revents = 0;
  }
  const int r = WSAPoll(p, static_cast<ULONG>(count), timeoutMs);
  if (r < 0) return WSAGetLastError() == WSAEINTR ? 0 : -1;
  for (std::size_t i = 0; i < count; ++i) {
    const short e = p[i].revents;
    items[i].got = static_cast<short>(((e & POLLRDNORM) ? kReadable : 0) | ((e & POLLWRNORM) ? kWritable : 0) |
                                      ((e & POLLHUP) ? kHangUp : 0) | ((e & (POLLERR | POLLNVAL)) ? kFailed : 0));
  }
  return r;
}

Waker::Waker() {
  if (!Started()) return;
  SOCKET s = NewSocket(AF_INET, SOCK_DGRAM, IPPROTO_UDP);
  if (s == INVALID_SOCKET) return;
  sockaddr_in self{};
  self.sin_family = AF_INET;
  self.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  int len = sizeof(self);
  // Bound to a port of its own and connected to it: what it sends, it receives.
  if (bind(s, reinterpret_cast<sockaddr*>(&self), sizeof(self)) != 0 ||
      getsockname(s, reinterpret_cast<sockaddr*>(&self), &len) != 0 ||
      connect(s, reinterpret_cast<sockaddr*>(&self), sizeof(self)) != 0) {
    closesocket(s);
    return;
  }
  socket_ = static_cast<Socket>(s);
}

Waker::~Waker() {
  if (socket_ != kNoSocket) closesocket(Native(socket_));
}

void Waker::Signal() {
  if (socket_ == kNoSocket) return;
  const char one = 1;
  ::send(Native(socket_), &one, 1, 0);  // a full buffer already holds a signal
}

void Waker::Drain() {
  if (socket_ == kNoSocket) return;
  char buf[64];
  while (::recv(Native(socket_), buf, sizeof buf, 0) > 0) {
  }
}

Socket Connect(const std::string& host, const std::string& port, int timeoutMs, const Waker& stop,
               const std::atomic<bool>& stopping) {
  if (!Started()) return kNoSocket;
  addrinfo hints{};
  hints.ai_family = AF_UNSPEC;
  hints.ai_socktype = SOCK_STREAM;
  addrinfo* list = nullptr;
  if (getaddrinfo(host.c_str(), port.c_str(), &hints, &list) != 0) return kNoSocket;
  SOCKET s = INVALID_SOCKET;
  for (addrinfo* a = list; a != nullptr && s == INVALID_SOCKET && !stopping.load(); a = a->ai_next) {
    s = NewSocket(a->ai_family, a->ai_socktype, a->ai_protocol);
    if (s == INVALID_SOCKET) continue;
    bool connected = ::connect(s, a->ai_addr, static_cast<int>(a->ai_addrlen)) == 0;
    if (!connected && WSAGetLastError() == WSAEWOULDBLOCK) connected = ConnectFinished(s, Native(stop.socket()), timeoutMs);
    if (!connected) {
      closesocket(s);
      s = INVALID_SOCKET;
    }
  }
  freeaddrinfo(list);
  if (s == INVALID_SOCKET) return kNoSocket;
  BOOL one = TRUE;
  setsockopt(s, IPPROTO_TCP, TCP_NODELAY, reinterpret_cast<const char*>(&one), sizeof(one));
  return static_cast<Socket>(s);
}

std::int64_t Send(Socket s, const void* data, std::size_t n) {
  const int r = ::send(Native(s), static_cast<const char*>(data), Chunk(n), 0);
  if (r >= 0) return r;
  return WSAGetLastError() == WSAEWOULDBLOCK ? kWouldBlock : -1;
}

std::int64_t Receive(Socket s, void* data, std::size_t n) {
  const int r = ::recv(Native(s), static_cast<char*>(data), Chunk(n), 0);
  if (r >= 0) return r;
  const int error = WSAGetLastError();
  return error == WSAEWOULDBLOCK || error == WSAEINTR ? kWouldBlock : -1;
}

void Close(Socket s) {
  if (s != kNoSocket) closesocket(Native(s));
}

}  // namespace orvex::platform::net
