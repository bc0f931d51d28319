#include "simfront/base/options.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <cerrno>

namespace orvex::sim {
namespace {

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
  const std::size_t comma = s.find(',');
  unsigned long n = 0, a = 0;
  if (comma == std::string::npos || !ParseUnsigned(s.substr(0, comma), 1000000, &n) ||
      !ParseUnsigned(s.substr(comma + 1), 1000, &a) || n == 0 || a == 0)
    return false;
  o->account_lock_failures = static_cast<unsigned>(n);
  o->account_lock_addresses = static_cast<unsigned>(a);
  return true;
}

bool ParseSeconds(const std::string& s, double* out) {
  char* end = nullptr;
  const double d = std::strtod(s.c_str(), &end);
  if (s.empty() || end == s.c_str() || *end != '\0' || !(d >= 0 && d <= 86400)) return false;
  *out = d;
  return true;
}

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

namespace {

// Sets the option from its value; false when the value is refused, with `error` left empty for
// the usual message or set to a better one.
using Setter = bool (*)(const std::string& v, Options* o, std::string* error);

// A number within [least, max] stored as T.
template <unsigned long least, unsigned long max, class T>
bool Within(const std::string& v, T* out) {
  unsigned long n = 0;
  if (!ParseUnsigned(v, max, &n) || n < least) return false;
  *out = static_cast<T>(n);
  return true;
}

bool SetListen(const std::string& v, Options* o, std::string* error) {
  const std::size_t colon = v.rfind(':');
  unsigned long port = 0;
  if (colon == std::string::npos || colon == 0 || !ParseUnsigned(v.substr(colon + 1), 65535, &port)) {
    *error = "--listen wants HOST:PORT, got " + v;
    return false;
  }
  std::string host = v.substr(0, colon);
  if (host.size() > 2 && host.front() == '[' && host.back() == ']') host = host.substr(1, host.size() - 2);
  o->listen.push_back({host, static_cast<int>(port)});
  return true;
}

bool SetSeed(const std::string& v, Options* o, std::string* error) {
  if (v.empty() || v.find_first_not_of("0123456789") != std::string::npos) {
    *error = "--seed wants a number";
    return false;
  }
  o->seed = std::strtoull(v.c_str(), nullptr, 10);
  return true;
}

bool SetHeartbeat(const std::string& v, Options* o, std::string* error) {
  char* end = nullptr;
  const double d = std::strtod(v.c_str(), &end);
  if (end == v.c_str() || *end != '\0' || !(d >= 0.05 && d <= 3600)) {
    *error = "--heartbeat wants seconds between 0.05 and 3600";
    return false;
  }
  o->heartbeat_sec = d;
  return true;
}

bool SetKilobytes(const std::string& v, std::size_t* out, unsigned long max) {
  unsigned long n = 0;
  if (!ParseUnsigned(v, max, &n) || n < 16) return false;
  *out = static_cast<std::size_t>(n) << 10;
  return true;
}

struct OptionRow {
  const char* name;
  const char* value;  // the value's placeholder in the usage
  const char* help;   // the usage's lines, '\n' between them
  Setter set;
};

// One row per option: its usage and how its value is taken.
constexpr OptionRow kOptionRows[] = {
    {"--data", "DIR", "state folder (default ./simfront-data)",
     [](const std::string& v, Options* o, std::string*) {
       o->data_dir = v;
       return true;
     }},
    {"--listen", "HOST:PORT",
     "listen address, repeatable; replaces the defaults\n"
     "(127.0.0.1 on 10130, 40001, 30001, 30002, 30003); port 0 = any",
     SetListen},
    {"--seed", "N", "seed of everything random (default 20260101)", SetSeed},
    {"--demo-password", "PW",
     "password of the demo account 9999/100001 when the data folder\n"
     "is new (else $ORVEX_SIM_PASSWORD, else orvex-sim-2026)",
     [](const std::string& v, Options* o, std::string*) {
       o->demo_password = v;
       return true;
     }},
    {"--heartbeat", "SEC", "heartbeat interval; a link silent 4x as long is closed (default 5)", SetHeartbeat},
    {"--client-rate", "N", "requests per second a client's SDK may send (default 100; 0 = no limit)",
     [](const std::string& v, Options* o, std::string*) { return Within<0, 1000000>(v, &o->client_rate); }},
    {"--query-rate", "N", "queries per second per session before error 90 (default 50; 0 = no limit)",
     [](const std::string& v, Options* o, std::string*) { return Within<0, 1000000>(v, &o->query_rate); }},
    {"--max-login-failures", "N",
     "failed logins (or authentication codes) from one address before\n"
     "that address is locked out of the account (or application) (default 5)",
     [](const std::string& v, Options* o, std::string*) { return Within<1, 1000>(v, &o->max_login_failures); }},
    {"--lockout", "SEC", "how long a lock lasts (default 300)",
     [](const std::string& v, Options* o, std::string*) { return Within<0, 86400 * 365>(v, &o->lockout_sec); }},
    {"--account-lock", "N,A",
     "failed logins of an account, since its last success, from at least\n"
     "A addresses, before it is locked for every address (default 50,3)",
     [](const std::string& v, Options* o, std::string*) { return ParseAccountLock(v, o); }},
    {"--login-timeout", "SEC",
     "a connection not logged in this long after its start (or its\n"
     "logout) is closed (default 30; 0 = never)",
     [](const std::string& v, Options* o, std::string*) { return ParseSeconds(v, &o->login_timeout_sec); }},
    {"--connections-per-address", "N", "connections one address may hold at once (default 64; 0 = no share)",
     [](const std::string& v, Options* o, std::string*) {
       return Within<0, 1000000>(v, &o->connections_per_address);
     }},
    {"--exempt-addresses", "LIST",
     "comma-separated addresses several clients share: no share, and\n"
     "failures counted per connection (default 127.0.0.1,::1;\n"
     "none = every address has its share and its counts)",
     [](const std::string& v, Options* o, std::string*) {
       o->exempt_addresses = SplitList(v == "none" ? std::string() : v);
       return true;
     }},
    {"--kdf-iterations", "N", "PBKDF2 cost of newly stored passwords (default 100000)",
     [](const std::string& v, Options* o, std::string*) { return Within<1000, 10000000>(v, &o->kdf_iterations); }},
    {"--sync", "normal|full",
     "normal (default): each batch of changes is written to the system\n"
     "before any client sees it, surviving a kill -9 of the front; full:\n"
     "also synced to the disk, surviving a power cut, a disk sync per batch",
     [](const std::string& v, Options* o, std::string*) {
       if (v != "full" && v != "normal") return false;
       o->sync_full = v == "full";
       return true;
     }},
    {"--tick-ms", "N",
     "interval of the market's random walk (default 500; 0 = prices move\n"
     "only with trades and the ctl quote command)",
     [](const std::string& v, Options* o, std::string*) { return Within<0, 3600000>(v, &o->tick_ms); }},
    {"--max-connections", "N",
     "client connections served at once (default 512); more are closed\n"
     "as they come",
     [](const std::string& v, Options* o, std::string*) { return Within<1, 1000000>(v, &o->max_connections); }},
    {"--max-backlog-kb", "N",
     "output waiting for one client before it is cut off as one that\n"
     "does not read (default 32768 KiB; it resumes from its flow position)",
     [](const std::string& v, Options* o, std::string*) { return SetKilobytes(v, &o->max_backlog, 4u << 20); }},
    {"--max-output-kb", "N",
     "output waiting for all clients together before the ones with the most\n"
     "waiting are cut off (default 262144 KiB)",
     [](const std::string& v, Options* o, std::string*) { return SetKilobytes(v, &o->max_output, 1ul << 30); }},
};

// The usage's option lines: the help starts in one column, below the name when it is too long.
std::string OptionLines() {
  constexpr std::size_t kHelpColumn = 25;
  std::string out;
  for (const OptionRow& r : kOptionRows) {
    std::string lead = std::string("  ") + r.name + " " + r.value;
    lead += lead.size() < kHelpColumn ? std::string(kHelpColumn - lead.size(), ' ')
                                      : "\n" + std::string(kHelpColumn, ' ');
    std::string help = r.help;
    for (std::size_t at = 0; (at = help.find('\n', at)) != std::string::npos; at += kHelpColumn + 1)
      help.insert(at + 1, kHelpColumn, ' ');
    out += lead + help + "\n";
  }
  return out;
}

const OptionRow* FindOption(const std::string& name) {
  for (const OptionRow& r : kOptionRows)
    if (name == r.name) return &r;
  return nullptr;
}

}  // namespace

const char* UsageText() {
  static const std::string text =
      "usage: orvex_simfront [options]\n"
      "       orvex_simfront ctl --data DIR COMMAND [ARGS]   (see: orvex_simfront ctl help)\n"
      "\n" +
      OptionLines();
  return text.c_str();
}

bool ParseOptions(int argc, char** argv, Options* o, std::string* error, bool* help) {
  *help = false;
  for (int i = 1; i < argc; ++i) {
    const std::string a = argv[i];
    if (a == "-h" || a == "--help") {
      *help = true;
      return true;
    }
    if (i + 1 >= argc) {
      *error = "missing value after " + a;
      return false;
    }
    const std::string v = argv[++i];
    const OptionRow* row = FindOption(a);
    error->clear();
    if (row == nullptr || !row->set(v, o, error)) {
      if (error->empty()) *error = "unknown option or bad value: " + a + " " + v;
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
