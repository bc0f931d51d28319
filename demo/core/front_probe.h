// The login window's latency test: how long a TCP connection to a front takes.
#pragma once

#include <string>

namespace orvex::client {

struct FrontAddress {
  std::string host;
  std::string port;
};
// "tcp://host:port": the host after the scheme up to the last ":", the port after it.
FrontAddress ParseFrontAddress(const std::string& address);

// Milliseconds until a TCP connection to the front was open, -1 when it failed or took longer
// than `timeoutMs`.
long long ConnectMillis(const std::string& address, int timeoutMs);

}  // namespace orvex::client
