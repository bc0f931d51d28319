/*
 * Times a single TCP connection attempt, blocking the calling thread meanwhile. The address is
 * split into host and port and resolved by getaddrinfo, and the first result is connected on a
 * non-blocking socket so that poll can limit the wait. The clock starts before the name lookup, so
 * the lookup counts in the result.
 */
#include "demo/core/front_probe.h"

#include <fcntl.h>
#include <netdb.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <memory>

namespace orvex::client {
namespace {

constexpr std::string_view kScheme = "tcp://";

struct AddrInfoFree {
  void operator()(addrinfo* p) const { freeaddrinfo(p); }
};

class Socket {
 public:
  explicit Socket(int fd) : fd_(fd) {}
  ~Socket() {
    if (fd_ >= 0) close(fd_);
  }
  Socket(const Socket&) = delete;
  Socket& operator=(const Socket&) = delete;
  int fd() const { return fd_; }

 private:
  int fd_;
};

bool ConnectWithin(const addrinfo& target, int timeoutMs) {
  Socket s(socket(target.ai_family, target.ai_socktype | SOCK_NONBLOCK | SOCK_CLOEXEC, target.ai_protocol));
  if (s.fd() < 0) return false;
  if (connect(s.fd(), target.ai_addr, target.ai_addrlen) == 0) return true;
  if (errno != EINPROGRESS) return false;
  pollfd p{s.fd(), POLLOUT, 0};
  if (poll(&p, 1, timeoutMs) != 1) return false;
  int error = 0;
  socklen_t len = sizeof error;
  // A refused connection also ends the poll wait; SO_ERROR tells the two apart, 0 meaning
  // connected.
  return getsockopt(s.fd(), SOL_SOCKET, SO_ERROR, &error, &len) == 0 && error == 0;
}

}  // namespace

FrontAddress ParseFrontAddress(const std::string& address) {
  std::string rest = address.rfind(kScheme, 0) == 0 ? address.substr(kScheme.size()) : address;
  const std::size_t colon = rest.rfind(':');
  if (colon == std::string::npos) return {rest, ""};
  return {rest.substr(0, colon), rest.substr(colon + 1)};
}

long long ConnectMillis(const std::string& address, int timeoutMs) {
  const FrontAddress front = ParseFrontAddress(address);
  if (front.host.empty() || front.port.empty()) return -1;
  const auto start = std::chrono::steady_clock::now();
  addrinfo hints{};
  hints.ai_socktype = SOCK_STREAM;
  addrinfo* found = nullptr;
  if (getaddrinfo(front.host.c_str(), front.port.c_str(), &hints, &found) != 0) return -1;
  const std::unique_ptr<addrinfo, AddrInfoFree> list(found);
  if (!ConnectWithin(*found, timeoutMs)) return -1;
  return std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - start).count();
}

}  // namespace orvex::client
