// The administration socket (control.h) served on the event loop: the listener in the data folder
// and its connections, one request each, answered and closed. A new password is hashed by the
// front's workers, as a client's are, and the command then runs on the loop.
#pragma once

#include <cstdint>
#include <map>
#include <string>
#include <vector>

#include "simfront/admin/control.h"
#include "simfront/base/log.h"
#include "simfront/base/options.h"
#include "simfront/front/front.h"
#include "simfront/net/server.h"
#include "simfront/store/store.h"

namespace orvex::sim {

class ControlSocket : private Server::Watcher {
 public:
  ControlSocket(const Options& options, Store& store, Front& front, Server& server, Log& log);
  ~ControlSocket();  // closes the socket and its connections and removes its file
  ControlSocket(const ControlSocket&) = delete;
  ControlSocket& operator=(const ControlSocket&) = delete;

  // Binds DATA/control/control.sock (the folder 0700, the socket 0600) and has the loop watch it.
  bool Open(std::string* error);

 private:
  struct ControlConn {
    std::uint64_t serial = 0;
    std::string in;
    std::string out;
    std::size_t out_sent = 0;
  };

  void OnEvent(int fd, std::uint32_t events) override;
  void AcceptControl();
  void OnControlEvent(int fd, std::uint32_t events);
  void CloseControl(int fd);
  void RunControl(int fd, std::vector<std::string> args, std::vector<std::string> hashes);
  void AnswerControl(int fd, const CommandResult& result);

  const Options& options_;
  Store& store_;
  Front& front_;
  Server& server_;
  Log& log_;
  int control_ = -1;
  std::string control_path_;
  std::map<int, ControlConn> controls_;
  std::uint64_t next_serial_ = 0;
};

}  // namespace orvex::sim
