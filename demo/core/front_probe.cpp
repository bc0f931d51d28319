/*
 * Splits a front's address, then times one connect to it and closes the socket without sending
 * anything.
 */
#include "demo/core/front_probe.h"

#include <atomic>
#include <chrono>

#include "platform/net.h"

namespace orvex::client {
namespace {

constexpr std::string_view kScheme = "tcp://";

}  // namespace

FrontAddress ParseFrontAddress(const std::string& address) {
  std::string rest = address.rfind(kScheme, 0) == 0 ? address.substr(kScheme.size()) : address;
  const std::size_t colon = rest.rfind(':');
  // No colon leaves the port empty, which ConnectMillis turns into -1 without connecting.
  if (colon == std::string::npos) return {rest, ""};
  return {rest.substr(0, colon), rest.substr(colon + 1)};
}

long long ConnectMillis(const std::string& address, int timeoutMs) {
  const FrontAddress front = ParseFrontAddress(address);
  if (front.host.empty() || front.port.empty()) return -1;
  const auto start = std::chrono::steady_clock::now();
  // Nothing signals these two, so a caller cannot cancel the attempt early.
  const platform::net::Waker neverSignalled;
  const std::atomic<bool> notStopping{false};
  const platform::net::Socket s = platform::net::Connect(front.host, front.port, timeoutMs, neverSignalled, notStopping);
  if (s == platform::net::kNoSocket) return -1;
  platform::net::Close(s);
  return std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - start).count();
}

}  // namespace orvex::client
