#include "simfront/admin/control_socket.h"

#include <sys/epoll.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

#include <openssl/crypto.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <memory>
#include <utility>

#include "simfront/base/private_files.h"
#include "simfront/base/secrets.h"

namespace orvex::sim {
namespace {

constexpr std::size_t kMaxControlRequest = 256u << 10;

}  // namespace

ControlSocket::ControlSocket(const Options& options, Store& store, Front& front, Server& server, Log& log)
    : options_(options), store_(store), front_(front), server_(server), log_(log) {}

ControlSocket::~ControlSocket() {
  for (auto& [fd, c] : controls_) ::close(fd);
  if (control_ >= 0) {
    ::close(control_);
    ::unlink(control_path_.c_str());
  }
}

bool ControlSocket::Open(std::string* error) {
  if (!MakePrivateFolder(ControlFolder(options_.data_dir), error)) return false;
  control_path_ = ControlSocketPath(options_.data_dir);
  sockaddr_un addr{};
  addr.sun_family = AF_UNIX;
  if (control_path_.size() >= sizeof(addr.sun_path)) {
    *error = "data folder path too long for the control socket: " + control_path_;
    return false;
  }
  std::memcpy(addr.sun_path, control_path_.c_str(), control_path_.size() + 1);
  // A stale socket of a killed front goes (the data lock is ours); anything else there is refused.
  if (struct stat st {}; ::lstat(control_path_.c_str(), &st) == 0) {
    std::string problem = NotOursAlone(control_path_, st);
    if (problem.empty() && !S_ISSOCK(st.st_mode)) problem = control_path_ + " is not a socket: remove it, then start again";
    if (!problem.empty()) {
      *error = problem;
      return false;
    }
    ::unlink(control_path_.c_str());
  }
  control_ = ::socket(AF_UNIX, SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0);
  const mode_t old = umask(0077);
  const bool bound = control_ >= 0 && ::bind(control_, reinterpret_cast<sockaddr*>(&addr), sizeof(addr)) == 0;
  umask(old);
  if (!bound || ::chmod(control_path_.c_str(), 0600) != 0 || ::listen(control_, 16) != 0) {
    *error = "cannot open the control socket " + control_path_ + ": " + std::strerror(errno);
    return false;
  }
  server_.WatchFor(control_, EPOLLIN, this, true);
  return true;
}

void ControlSocket::OnEvent(int fd, std::uint32_t events) {
  if (fd == control_) return AcceptControl();
  if (controls_.count(fd)) OnControlEvent(fd, events);
}

void ControlSocket::AcceptControl() {
  for (;;) {
    sockaddr_storage peer{};
    int fd = server_.AcceptOrShed(control_, &peer);
    if (fd < 0) return;
    // Only the front's own user administers it, whatever the socket's mode became, and root,
    // which can do anything to the front's process and files anyway (a service's own user).
    ucred who{};
    socklen_t len = sizeof(who);
    if (::getsockopt(fd, SOL_SOCKET, SO_PEERCRED, &who, &len) != 0 || (who.uid != ::geteuid() && who.uid != 0)) {
      log_.Warn("control connection of uid %u refused: not the front's user", static_cast<unsigned>(who.uid));
      ::close(fd);
      continue;
    }
    server_.WatchFor(fd, EPOLLIN, this);
    controls_[fd] = ControlConn{};
    controls_[fd].serial = ++next_serial_;
  }
}

void ControlSocket::CloseControl(int fd) {
  server_.Unwatch(fd);
  ::close(fd);
  controls_.erase(fd);
}

void ControlSocket::OnControlEvent(int fd, std::uint32_t events) {
  ControlConn& c = controls_[fd];
  if (!c.out.empty() || (events & EPOLLOUT)) {
    while (c.out_sent < c.out.size()) {
      ssize_t n = ::send(fd, c.out.data() + c.out_sent, c.out.size() - c.out_sent, MSG_NOSIGNAL | MSG_DONTWAIT);
      if (n > 0) {
        c.out_sent += static_cast<std::size_t>(n);
      } else if (n < 0 && (errno == EAGAIN || errno == EINTR)) {
        return;
      } else {
        break;
      }
    }
    return CloseControl(fd);
  }
  char buf[4096];
  ssize_t n = ::recv(fd, buf, sizeof(buf), 0);
  if (n <= 0) {
    if (n < 0 && (errno == EAGAIN || errno == EINTR)) return;
    return CloseControl(fd);
  }
  c.in.append(buf, static_cast<std::size_t>(n));
  std::vector<std::string> args;
  const Decode d = DecodeControlRequest(c.in, &args);
  if (d == Decode::kNeedMore && c.in.size() < kMaxControlRequest) return;
  // The request may hold a password: wiped before the buffer is freed.
  std::fill(c.in.begin(), c.in.end(), '\0');
  c.in.clear();
  server_.Rewatch(fd, 0);  // nothing more is read from it
  if (d != Decode::kComplete) {
    log_.Warn("malformed control request");
    return AnswerControl(fd, {false, "malformed request"});
  }
  // A new password is hashed by the pool, as a client's are, then the command runs on the loop.
  std::string password;
  const std::size_t hashes = HashesForCommand(args, &password);
  if (hashes == 0 || front_.hash_pool() == nullptr || !PasswordAcceptable(password)) {
    OPENSSL_cleanse(password.data(), password.size());
    return RunControl(fd, std::move(args), {});
  }
  auto job = std::make_shared<std::vector<std::string>>();
  const unsigned kdf = options_.kdf_iterations ? options_.kdf_iterations : kDefaultKdfIterations;
  const std::uint64_t serial = c.serial;
  front_.hash_pool()->Submit(
      "control", [job, password, hashes, kdf]() mutable {
        for (std::size_t i = 0; i < hashes; ++i) job->push_back(HashSecret(password, kdf));
        OPENSSL_cleanse(password.data(), password.size());
      },
      [this, job, fd, serial, args]() mutable {
        auto it = controls_.find(fd);
        if (it != controls_.end() && it->second.serial == serial) RunControl(fd, std::move(args), std::move(*job));
        for (auto& a : args) OPENSSL_cleanse(a.data(), a.size());
      });
  OPENSSL_cleanse(password.data(), password.size());
  for (auto& a : args) OPENSSL_cleanse(a.data(), a.size());
}

void ControlSocket::RunControl(int fd, std::vector<std::string> args, std::vector<std::string> hashes) {
  ControlEnv env{store_, front_, server_.sessions(), options_, log_,
                 [this](Session& s) { server_.Disconnect(s, "disconnected by ctl"); }, std::move(hashes)};
  const CommandResult result = ExecuteCommand(args, env);
  for (auto& a : args) OPENSSL_cleanse(a.data(), a.size());
  AnswerControl(fd, result);
}

void ControlSocket::AnswerControl(int fd, const CommandResult& result) {
  ControlConn& c = controls_[fd];
  c.out = std::string(result.ok ? "OK\n" : "ERROR\n") + result.text;
  server_.Rewatch(fd, EPOLLOUT);
}

}  // namespace orvex::sim
