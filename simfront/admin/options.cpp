#include "simfront/admin/options.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <cerrno>

namespace orvex::sim {
namespace {

// Digits only: strtoul alone would accept leading blanks and a sign, and stop quietly at trailing
// text. Overflow is reported through errno, hence the reset before the call. On failure *out keeps
// its old value.
bool ParseUnsigned(const std::string& s, unsigned long max, unsigned long* out) {
  if (s.empty() || s.find_first_not_of("0123456789") != std::string::npos) return false;
  errno = 0;
  unsigned long v = std::strtoul(s.c_str(), nullptr, 10);
  if (errno != 0 || v > max) return false;
  *out = v;
  return true;
}

// "N,A": failures and distinct addresses, both at least 1.
bool ParseAccountLock(const std::string& s, Options* o) {
  // "50,3" gives 50 failures and 3 addresses. A missing half is refused as an empty number, and a
  // second comma lands in the second half, where it is refused as a non-digit.
  const std::size_t comma = s.find(',');
  unsigned long n = 0, a = 0;
  if (comma == std::string::npos || !ParseUnsigned(s.substr(0, comma), 1000000, &n) ||
      !ParseUnsigned(s.substr(comma + 1), 1000, &a) || n == 0 || a == 0)
    return false;
  // Stored once both halves have passed, so a refused value changes neither.
  o->account_lock_failures = static_cast<unsigned>(n);
  o->account_lock_addresses = static_cast<unsigned>(a);
  return true;
}

// The end pointer must reach the terminator, so "5s" is refused. The range test is a negated
// "inside the range", which also refuses NaN, since its comparisons are false. The upper bound is
// one day.
bool ParseSeconds(const std::string& s, double* out) {
  char* end = nullptr;
  const double d = std::strtod(s.c_str(), &end);
  if (s.empty() || end == s.c_str() || *end != '\0' || !(d >= 0 && d <= 86400)) return false;
  *out = d;
  return true;
}

// Empty items are dropped: "a,,b," gives "a" and "b". Without a further comma min() turns npos
// into the string's size, and the next start lies past the end, which stops the loop.
std::vector<std::string> SplitList(const std::string& s) {
  std::vector<std::string> out;
  for (std::size_t at = 0; at < s.size();) {
    const std::size_t comma = std::min(s.find(',', at), s.size());
    if (comma > at) out.push_back(s.substr(at, comma - at));
    at = comma + 1;
  }
  return out;
}

}  // namespace

std::vector<ListenAddress> DefaultListenAddresses() {
  std::vector<ListenAddress> v;
  for (int port : {10130, 40001, 30001, 30002, 30003}) v.push_back({"127.0.0.1", port});
  return v;
}

const char* UsageText() {
  return "usage: orvex_simfront [options]\n"
         "       orvex_simfront ctl --data DIR COMMAND [ARGS]   (see: orvex_simfront ctl help)\n"
         "\n"
         "  --data DIR             state folder (default ./simfront-data)\n"
         "  --listen HOST:PORT     listen address, repeatable; replaces the defaults\n"
         "                         (127.0.0.1 on 10130, 40001, 30001, 30002, 30003); port 0 = any\n"
         "  --seed N               seed of everything random (default 20260101)\n"
         "  --demo-password PW     password of the demo account 9999/100001 when the data folder\n"
         "                         is new (else $ORVEX_SIM_PASSWORD, else orvex-sim-2026)\n"
         "  --heartbeat SEC        heartbeat interval; a link silent 4x as long is closed (default 5)\n"
         "  --client-rate N        requests per second a client's SDK may send (default 100; 0 = no limit)\n"
         "  --query-rate N         queries per second per session before error 90 (default 50; 0 = no limit)\n"
         "  --max-login-failures N failed logins (or authentication codes) from one address before\n"
         "                         that address is locked out of the account (or application) (default 5)\n"
         "  --lockout SEC          how long a lock lasts (default 300)\n"
         "  --account-lock N,A     failed logins of an account, since its last success, from at least\n"
         "                         A addresses, before it is locked for every address (default 50,3)\n"
         "  --login-timeout SEC    a connection not logged in this long after its start (or its\n"
         "                         logout) is closed (default 30; 0 = never)\n"
         "  --connections-per-address N\n"
         "                         connections one address may hold at once (default 64; 0 = no share)\n"
         "  --exempt-addresses LIST\n"
         "                         comma-separated addresses without a share (default 127.0.0.1,::1;\n"
         "                         none = every address has its share)\n"
         "  --kdf-iterations N     PBKDF2 cost of newly stored passwords (default 100000)\n"
         "  --sync normal|full     normal (default): each batch of changes is written to the system\n"
         "                         before any client sees it, surviving a kill -9 of the front; full:\n"
         "                         also synced to the disk, surviving a power cut, a disk sync per batch\n"
         "  --tick-ms N            interval of the market's random walk (default 500; 0 = prices move\n"
         "                         only with trades and the ctl quote command)\n"
         "  --max-connections N    client connections served at once (default 512); more are closed\n"
         "                         as they come\n"
         "  --max-backlog-kb N     output waiting for one client before it is cut off as one that\n"
         "                         does not read (default 32768 KiB; it resumes from its flow position)\n"
         "  --max-output-kb N      output waiting for all clients together before the ones with the most\n"
         "                         waiting are cut off (default 262144 KiB)\n";
}

bool ParseOptions(int argc, char** argv, Options* o, std::string* error, bool* help) {
  *help = false;
  for (int i = 1; i < argc; ++i) {
    std::string a = argv[i];
    if (a == "-h" || a == "--help") {
      *help = true;
      return true;
    }
    if (i + 1 >= argc) {
      *error = "missing value after " + a;
      return false;
    }
    std::string v = argv[++i];
    unsigned long n = 0;
    if (a == "--data") {
      o->data_dir = v;
    } else if (a == "--listen") {
      std::size_t colon = v.rfind(':');
      if (colon == std::string::npos || colon == 0 || !ParseUnsigned(v.substr(colon + 1), 65535, &n)) {
        *error = "--listen wants HOST:PORT, got " + v;
        return false;
      }
      std::string host = v.substr(0, colon);
      if (host.size() > 2 && host.front() == '[' && host.back() == ']') host = host.substr(1, host.size() - 2);
      o->listen.push_back({host, static_cast<int>(n)});
    } else if (a == "--seed") {
      if (v.empty() || v.find_first_not_of("0123456789") != std::string::npos) {
        *error = "--seed wants a number";
        return false;
      }
      o->seed = std::strtoull(v.c_str(), nullptr, 10);
    } else if (a == "--demo-password") {
      o->demo_password = v;
    } else if (a == "--heartbeat") {
      char* end = nullptr;
      double d = std::strtod(v.c_str(), &end);
      if (end == v.c_str() || *end != '\0' || !(d >= 0.05 && d <= 3600)) {
        *error = "--heartbeat wants seconds between 0.05 and 3600";
        return false;
      }
      o->heartbeat_sec = d;
    } else if (a == "--client-rate" && ParseUnsigned(v, 1000000, &n)) {
      o->client_rate = static_cast<unsigned>(n);
    } else if (a == "--query-rate" && ParseUnsigned(v, 1000000, &n)) {
      o->query_rate = static_cast<unsigned>(n);
    } else if (a == "--max-login-failures" && ParseUnsigned(v, 1000, &n) && n > 0) {
      o->max_login_failures = static_cast<unsigned>(n);
    } else if (a == "--lockout" && ParseUnsigned(v, 86400 * 365, &n)) {
      o->lockout_sec = static_cast<unsigned>(n);
    } else if (a == "--account-lock" && ParseAccountLock(v, o)) {
    } else if (a == "--login-timeout" && ParseSeconds(v, &o->login_timeout_sec)) {
    } else if (a == "--connections-per-address" && ParseUnsigned(v, 1000000, &n)) {
      o->connections_per_address = static_cast<unsigned>(n);
    } else if (a == "--exempt-addresses") {
      o->exempt_addresses = SplitList(v == "none" ? std::string() : v);
    } else if (a == "--sync" && (v == "full" || v == "normal")) {
      o->sync_full = v == "full";
    } else if (a == "--max-backlog-kb" && ParseUnsigned(v, 4u << 20, &n) && n >= 16) {
      o->max_backlog = static_cast<std::size_t>(n) << 10;
    } else if (a == "--max-output-kb" && ParseUnsigned(v, 1ul << 30, &n) && n >= 16) {
      o->max_output = static_cast<std::size_t>(n) << 10;
    } else if (a == "--max-connections" && ParseUnsigned(v, 1000000, &n) && n > 0) {
      o->max_connections = static_cast<unsigned>(n);
    } else if (a == "--tick-ms" && ParseUnsigned(v, 3600000, &n)) {
      o->tick_ms = static_cast<unsigned>(n);
    } else if (a == "--kdf-iterations" && ParseUnsigned(v, 10000000, &n) && n >= 1000) {
      o->kdf_iterations = static_cast<unsigned>(n);
    } else {
      *error = "unknown option or bad value: " + a + " " + v;
      return false;
    }
  }
  if (o->listen.empty()) o->listen = DefaultListenAddresses();
  if (o->demo_password.empty()) {
    const char* env = std::getenv(kDemoPasswordEnv);
    o->demo_password = (env != nullptr && *env != '\0') ? env : kDefaultDemoPassword;
  }
  return true;
}

}  // namespace orvex::sim
