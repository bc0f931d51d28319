/*
 * Plays the server end of one TCP connection on loopback, driven step by step by the calling
 * thread. Accept or Handshake comes first, since Read, WaitClosed and Send work on the single
 * client socket it stores. Incoming bytes gather in a reader that is reused across connections and
 * leave it frame by frame; outgoing frames are built as strings and sent raw, so a caller can also
 * send malformed bytes.
 */
#include "sdk/tests/fake_front.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cstring>
#include <stdexcept>

namespace orvex::test {

using Clock = std::chrono::steady_clock;

FakeFront::FakeFront() {
  listen_ = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
  sockaddr_in a{};
  a.sin_family = AF_INET;
  a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  socklen_t len = sizeof(a);
  // The port is still zero at bind, so the system picks a free one; getsockname must follow to
  // write the chosen port back into a.
  if (listen_ < 0 || ::bind(listen_, reinterpret_cast<sockaddr*>(&a), sizeof(a)) != 0 ||
      ::listen(listen_, 8) != 0 || ::getsockname(listen_, reinterpret_cast<sockaddr*>(&a), &len) != 0)
    throw std::runtime_error("fake front cannot listen");
  port_ = ntohs(a.sin_port);
}

FakeFront::~FakeFront() {
  CloseClient();
  if (listen_ >= 0) ::close(listen_);
}

std::string FakeFront::Address() const { return "tcp://127.0.0.1:" + std::to_string(port_); }

bool FakeFront::Accept(std::chrono::milliseconds timeout) {
  // One client at a time: the current connection is dropped first, even if no new one arrives.
  CloseClient();
  pollfd p{listen_, POLLIN, 0};
  if (::poll(&p, 1, static_cast<int>(timeout.count())) <= 0) return false;
  client_ = ::accept4(listen_, nullptr, nullptr, SOCK_CLOEXEC);
  reader_.Clear();
  return client_ >= 0;
}

bool FakeFront::Handshake(std::uint32_t heartbeat_ms, std::uint32_t timeout_ms, std::uint32_t max_per_sec) {
  if (!Accept()) return false;
  auto hello = Read();
  if (!hello || hello->header.type != wire::kHello || hello->body.size() != sizeof(hello_)) return false;
  std::memcpy(&hello_, hello->body.data(), sizeof(hello_));
  wire::HelloAckBody ack{};
  ack.version = wire::kProtocolVersion;
  ack.front_id = 1;
  ack.heartbeat_ms = heartbeat_ms;
  ack.heartbeat_timeout_ms = timeout_ms;
  ack.max_requests_per_sec = max_per_sec;
  wire::SetText(ack.trading_day, "20260105");
  Frame(wire::kHelloAck, 0, 0, 0, nullptr, &ack, sizeof(ack));
  return true;
}

std::optional<ReceivedFrame> FakeFront::Read(std::chrono::milliseconds timeout) {
  const auto until = Clock::now() + timeout;
  for (;;) {
    wire::Frame f;
    wire::Check c;
    // Buffered frames are tried before the deadline, so one that arrived together with an earlier
    // frame is returned even with a zero timeout.
    while ((c = reader_.Next(&f)) == wire::Check::kOk) {
      if (f.header.type == wire::kHeartbeat) {
        ++heartbeats_;
        continue;
      }
      // The body is copied out because the frame's pointers don't outlast further reading; a
      // missing body becomes an empty string.
      ReceivedFrame r{f.header, f.body ? std::string(f.body, f.body_size) : std::string()};
      return r;
    }
    if (c != wire::Check::kNeedMore) return std::nullopt;
    const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(until - Clock::now());
    pollfd p{client_, POLLIN, 0};
    if (left.count() <= 0 || ::poll(&p, 1, static_cast<int>(left.count())) <= 0) return std::nullopt;
    char* at = reader_.Reserve(4096);
    ssize_t n = ::recv(client_, at, 4096, 0);
    if (n <= 0) return std::nullopt;
    reader_.Commit(static_cast<std::size_t>(n));
  }
}

bool FakeFront::WaitClosed(std::chrono::milliseconds timeout) {
  const auto until = Clock::now() + timeout;
  char buf[4096];
  for (;;) {
    const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(until - Clock::now());
    pollfd p{client_, POLLIN, 0};
    if (left.count() <= 0 || ::poll(&p, 1, static_cast<int>(left.count())) <= 0) return false;
    // Unread data is discarded here without passing through the reader, and a connection reset
    // counts as closed too.
    ssize_t n = ::recv(client_, buf, sizeof(buf), 0);
    if (n <= 0) return true;
  }
}

void FakeFront::Send(const std::string& bytes) {
  std::size_t done = 0;
  while (done < bytes.size()) {
    // One send may take only part of the bytes, so the loop resumes at done. MSG_NOSIGNAL makes a
    // closed peer an error instead of a SIGPIPE that would end the process.
    ssize_t n = ::send(client_, bytes.data() + done, bytes.size() - done, MSG_NOSIGNAL);
    if (n <= 0) return;
    done += static_cast<std::size_t>(n);
  }
}

void FakeFront::Frame(std::uint16_t type, std::uint16_t flags, std::int32_t request_id, std::uint32_t ref,
                      const CThostFtdcRspInfoField* info, const void* body, std::size_t size) {
  std::string out;
  wire::AppendFrame(out, type, flags, request_id, ref, info, body, size);
  Send(out);
}

void FakeFront::CloseClient() {
  if (client_ >= 0) ::close(client_);
  client_ = -1;
}

}  // namespace orvex::test
