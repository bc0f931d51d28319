// Administration of a running front over a Unix socket in a folder of its own in the data folder
// (DIR/control/control.sock, the folder 0700, the socket 0600): `orvex_simfront ctl --data DIR
// COMMAND ...`. Each side makes sure the other is its own user's: the front serves only ctl
// processes of its user, and ctl talks only to a socket of its user, in a folder only that user
// can reach, served by a process of that user.
//
// Request: "ORVEX-CTL 1 <argc>\n" then each argument as a netstring "<len>:<bytes>,".
// Answer: "OK\n" or "ERROR\n", then text for the user; the front closes the connection.
#pragma once

#include <functional>
#include <string>
#include <vector>

#include "simfront/base/log.h"
#include "simfront/base/options.h"
#include "simfront/front/front.h"
#include "simfront/store/store.h"

namespace orvex::sim {

inline constexpr const char* kControlFolderName = "control";
inline constexpr const char* kControlSocketName = "control.sock";
inline std::string ControlFolder(const std::string& data_dir) { return data_dir + "/" + kControlFolderName; }
inline std::string ControlSocketPath(const std::string& data_dir) {
  return ControlFolder(data_dir) + "/" + kControlSocketName;
}
inline constexpr const char* kNewPasswordEnv = "ORVEX_SIM_NEW_PASSWORD";

std::string EncodeControlRequest(const std::vector<std::string>& args);
enum class Decode { kComplete, kNeedMore, kBad };
Decode DecodeControlRequest(const std::string& buffer, std::vector<std::string>* args);

// Everything a command may act on.
struct ControlEnv {
  Store& store;
  Front& front;
  Sessions& sessions;
  const Options& options;
  Log& log;
  std::function<void(Session&)> disconnect;
  // Hashes of the command's new password made off the loop (see HashesForCommand); empty: the
  // command hashes it itself.
  std::vector<std::string> password_hashes;
};

// How many hashes of its new password a command needs (a login and a funds password for a new
// account), with that password; 0 for the others.
std::size_t HashesForCommand(const std::vector<std::string>& args, std::string* password);

struct CommandResult {
  bool ok = false;
  std::string text;  // UTF-8
};

CommandResult ExecuteCommand(const std::vector<std::string>& args, ControlEnv& env);
const char* ControlUsage();

// The `ctl` client: argv[0] is "ctl". Exit code 0 when the front answered OK.
int RunCtl(int argc, char** argv);

}  // namespace orvex::sim
