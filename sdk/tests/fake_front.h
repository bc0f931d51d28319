// A scripted front for the SDK stand-in's own tests: the test thread plays the front's part
// frame by frame, so each fault can be produced exactly when wanted.
#pragma once

#include <chrono>
#include <optional>
#include <string>

#include "sdk/protocol/wire.h"

namespace orvex::test {

struct ReceivedFrame {
  wire::Header header;
  std::string body;
};

class FakeFront {
 public:
  FakeFront();  // listens on 127.0.0.1, port chosen by the system
  ~FakeFront();
  FakeFront(const FakeFront&) = delete;
  FakeFront& operator=(const FakeFront&) = delete;

  std::string Address() const;
  // Waits for the client's connection; false on timeout.
  bool Accept(std::chrono::milliseconds timeout = std::chrono::seconds(30));
  // Accepts, reads the Hello and acknowledges it.
  bool Handshake(std::uint32_t heartbeat_ms = 5000, std::uint32_t timeout_ms = 20000,
                 std::uint32_t max_per_sec = 0);
  // Next frame other than a heartbeat; nullopt on timeout or end of stream.
  std::optional<ReceivedFrame> Read(std::chrono::milliseconds timeout = std::chrono::seconds(30));
  // True once the client has closed the connection (within the timeout).
  bool WaitClosed(std::chrono::milliseconds timeout = std::chrono::seconds(30));
  void Send(const std::string& bytes);
  void Frame(std::uint16_t type, std::uint16_t flags, std::int32_t request_id, std::uint32_t ref,
             const CThostFtdcRspInfoField* info, const void* body, std::size_t size);
  void CloseClient();

  const wire::HelloBody& hello() const { return hello_; }
  int heartbeats() const { return heartbeats_; }  // received from the client

 private:
  int listen_ = -1;
  int client_ = -1;
  int port_ = 0;
  wire::FrameReader reader_{wire::Sender::kClient};
  wire::HelloBody hello_{};
  int heartbeats_ = 0;
};

}  // namespace orvex::test
