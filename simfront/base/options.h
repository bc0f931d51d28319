// Command line of orvex_simfront (the server side; `ctl` is handled in control.h).
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace orvex::sim {

inline constexpr const char* kDefaultDemoPassword = "orvex-sim-2026";
inline constexpr const char* kDemoPasswordEnv = "ORVEX_SIM_PASSWORD";

struct ListenAddress {
  std::string host;
  int port = 0;  // 0: the system chooses
};

struct Options {
  std::string data_dir = "simfront-data";
  std::vector<ListenAddress> listen;  // empty after parsing means the defaults
  std::uint64_t seed = 20260101;
  std::string demo_password;  // used only when the data folder is new
  double heartbeat_sec = 5.0;
  unsigned client_rate = 100;  // requests per second a client may send (its SDK answers -3 above)
  unsigned query_rate = 50;    // queries per second per session (error 90 above)
  unsigned max_login_failures = 5;  // from one address: that address is locked out of the account or app
  unsigned lockout_sec = 300;
  // An account is locked for every address only after this many failed logins since its last
  // success, coming from at least `account_lock_addresses` addresses.
  unsigned account_lock_failures = 50;
  unsigned account_lock_addresses = 3;
  double login_timeout_sec = 30;  // a connection not logged in this long after its start or logout is closed; 0 = never
  unsigned connections_per_address = 64;  // one address's share of --max-connections; 0 = no share
  std::vector<std::string> exempt_addresses = {"127.0.0.1", "::1"};  // without a share
  unsigned kdf_iterations = 0;  // 0: the default cost
  bool sync_full = false;       // --sync normal: survives a kill -9; full: a power cut too
  unsigned tick_ms = 500;       // step of the market's random walk; 0 = a still market
  unsigned max_connections = 512;  // client connections served at once; more are closed at once
  std::size_t max_backlog = 32u << 20;  // bytes queued for one connection before it is cut off
  std::size_t max_output = 256u << 20;  // bytes queued for all of them before the largest are cut off
};

// Defaults: 127.0.0.1 on these ports, one session store for all.
std::vector<ListenAddress> DefaultListenAddresses();

// False with a message for the user on a bad command line; `help` set for --help.
bool ParseOptions(int argc, char** argv, Options* out, std::string* error, bool* help);
const char* UsageText();

}  // namespace orvex::sim
