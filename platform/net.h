// TCP for the SDK stand-in: non-blocking sockets, a waker that interrupts a wait, and waiting
// on several of them. BSD sockets with eventfd on POSIX; Winsock on Windows, where the waker is
// a UDP socket that sends to itself (WSAPoll waits on sockets only).
#pragma once

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <string>

namespace orvex::platform::net {

using Socket = std::intptr_t;
inline constexpr Socket kNoSocket = -1;  // -1 and INVALID_SOCKET alike

// What a wait asks for and what it found.
enum Ready : short { kReadable = 1, kWritable = 2, kHangUp = 4, kFailed = 8 };

struct WaitItem {
  Socket socket = kNoSocket;
  short want = 0;  // kReadable | kWritable; hang-ups and errors are always reported
  short got = 0;
};

// Waits until an item is ready or `timeoutMs` passed: the number of items ready, 0 on timeout or
// interruption, -1 on an error.
int Wait(WaitItem* items, std::size_t count, int timeoutMs);

// Interrupts a Wait from another thread. Signals between two drains count once.
class Waker {
 public:
  Waker();
  ~Waker();
  Waker(const Waker&) = delete;
  Waker& operator=(const Waker&) = delete;

  bool ok() const { return socket_ != kNoSocket; }
  Socket socket() const { return socket_; }  // readable while signalled
  void Signal();
  void Drain();

 private:
  Socket socket_ = kNoSocket;
};

// Connects to host:port (each address in turn, `timeoutMs` each) without blocking `stop`: a
// signal of `stop` while `stopping` is set ends the attempt. The socket is non-blocking, with
// Nagle's delay off. kNoSocket on failure.
Socket Connect(const std::string& host, const std::string& port, int timeoutMs, const Waker& stop,
               const std::atomic<bool>& stopping);

// One non-blocking send or receive: the bytes moved; kWouldBlock when nothing could move now;
// -1 when the connection failed (a receive also returns 0 when the peer closed it).
inline constexpr std::int64_t kWouldBlock = -2;
std::int64_t Send(Socket s, const void* data, std::size_t n);
std::int64_t Receive(Socket s, void* data, std::size_t n);

void Close(Socket s);

}  // namespace orvex::platform::net
