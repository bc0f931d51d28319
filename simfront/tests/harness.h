// Test harness: a real orvex_simfront process on a port the system chooses, with a temporary
// data folder, and clients driving it through our SDK stand-in.
#pragma once

#include <sys/types.h>

#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "ThostFtdcTraderApi.h"
#include "sdk/tests/recording_spi.h"
#include "sdk/tests/temp_dir.h"

namespace orvex::test {

inline constexpr const char* kDemoPassword = "demo-pass-01";
inline constexpr const char* kAppId = "retfcz_isvbbp_vhwx";
inline constexpr const char* kAuthCode = "5829173640281937";

struct CtlResult {
  int exit_code = -1;
  std::string out;
  std::string err;
};

class SimFront {
 public:
  explicit SimFront(std::string data_dir) : data_dir_(std::move(data_dir)) {}
  ~SimFront();
  SimFront(const SimFront&) = delete;
  SimFront& operator=(const SimFront&) = delete;

  // Starts the front with `args` added (the data folder, a port-0 listener unless `port` is
  // given, and the test demo password come first); waits for its "listening" line.
  bool Start(const std::vector<std::string>& args = {}, int port = 0,
             const std::map<std::string, std::string>& env = {}, bool demo_password = true);
  void Stop();   // SIGTERM and wait
  void Kill9();  // SIGKILL and wait
  void Pause();  // SIGSTOP: the front falls silent
  // Waits for the front to stop by itself: its exit code, or -1 when it still runs (or died
  // of a signal) after `seconds`.
  int WaitStopped(int seconds);
  // Descriptors the front may open (RLIMIT_NOFILE), for the next Start; 0 leaves it as it is.
  void set_fd_limit(unsigned limit) { fd_limit_ = limit; }
  // The user the next Start runs the front as (a test running as root); -1 for the test's own.
  void set_user(uid_t uid) { user_ = uid; }
  pid_t pid() const { return pid_; }
  void Resume();
  bool running() const { return pid_ > 0; }

  int port() const { return port_; }
  std::string address() const { return "tcp://127.0.0.1:" + std::to_string(port_); }
  const std::string& data_dir() const { return data_dir_; }
  std::string LogText() const;
  // What the front of the last Start wrote on its standard error (kept beside the data folder).
  std::string ErrorText() const;

  // Runs `orvex_simfront ctl --data DIR args...` with `input` on its standard input; killed
  // after two minutes.
  CtlResult Ctl(const std::vector<std::string>& args, const std::string& input = "") const;

 private:
  std::string data_dir_;
  pid_t pid_ = -1;
  int port_ = 0;
  unsigned fd_limit_ = 0;
  uid_t user_ = static_cast<uid_t>(-1);
};

// An API instance with a recording SPI, connected to a front.
class Client {
 public:
  Client(const std::string& front, const std::string& flow_dir, THOST_TE_RESUME_TYPE private_resume = THOST_TERT_RESTART,
         THOST_TE_RESUME_TYPE public_resume = THOST_TERT_RESTART);
  ~Client();
  Client(const Client&) = delete;
  Client& operator=(const Client&) = delete;

  CThostFtdcTraderApi* api() { return api_; }
  RecordingSpi& spi() { return *spi_; }
  bool WaitConnected(std::size_t times = 1);

  // Sends a request through `send(id)` and waits for every callback `rsp` of its answer.
  // Empty optional when the request was not sent (its result is kept in last_result()) or
  // when no answer came in time.
  template <class Send>
  std::optional<std::vector<Callback>> Call(Send send, const std::string& rsp) {
    const int id = ++next_id_;
    last_result_ = send(api_, id);
    if (last_result_ != 0) return std::nullopt;
    return spi_->WaitAnswer(rsp, id);
  }
  int last_result() const { return last_result_; }

  // Error ID of the answer (0 = accepted), or -1000 when none came.
  int Authenticate(const std::string& app = kAppId, const std::string& code = kAuthCode);
  int Login(const std::string& investor, const std::string& password, const std::string& broker = "9999");
  // Authenticates and logs in; false on any failure.
  bool Open(const std::string& investor = "100001", const std::string& password = kDemoPassword);
  CThostFtdcRspUserLoginField last_login() const { return login_; }

 private:
  std::unique_ptr<RecordingSpi> spi_ = std::make_unique<RecordingSpi>();
  CThostFtdcTraderApi* api_ = nullptr;
  int next_id_ = 0;
  int last_result_ = 0;
  CThostFtdcRspUserLoginField login_{};
};

// Error ID of an answer's first callback, -1000 when there is no answer.
int ErrorOf(const std::optional<std::vector<Callback>>& answer);

}  // namespace orvex::test
