/*
 * Runs the front's program as a child process for the tests and connects trading API clients to
 * it. A front is forked and executed, counts as started once it prints its listening line, and
 * from then on its process id is the state that the stop, kill, pause and wait calls share.
 * Control commands are separate short-lived processes on the same data folder, run to their end
 * with their output captured. Clients go through connect, authenticate and login in that order,
 * each step waiting for its callback.
 */
#include "simfront/tests/harness.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/prctl.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <sstream>

#include "sdk/protocol/wire.h"

namespace orvex::test {
namespace {

using Clock = std::chrono::steady_clock;

// The front under test; ORVEX_TEST_SIMFRONT runs the tests against another build of it.
std::string FrontBinary() {
  // A variable set to an empty string counts as unset.
  const char* other = std::getenv("ORVEX_TEST_SIMFRONT");
  return other != nullptr && *other != '\0' ? other : ORVEX_SIMFRONT_BIN;
}

// The pointers lead into the strings of args, so args must stay alive and unchanged until execv,
// which also needs the closing null.
std::vector<char*> Argv(std::vector<std::string>& args) {
  std::vector<char*> v;
  for (auto& a : args) v.push_back(a.data());
  v.push_back(nullptr);
  return v;
}

// Reaps the child when it exits. A waitpid error also gives true, since there is then nothing left
// to wait for; false means only that the limit passed.
bool WaitExit(pid_t pid, std::chrono::seconds limit) {
  const auto until = Clock::now() + limit;
  while (Clock::now() < until) {
    int status = 0;
    pid_t r = waitpid(pid, &status, WNOHANG);
    if (r == pid || r < 0) return true;
    usleep(10000);
  }
  return false;
}

// Reads everything a descriptor yields until its end.
std::string Drain(int fd) {
  std::string s;
  char buf[4096];
  ssize_t n;
  while ((n = ::read(fd, buf, sizeof(buf))) > 0) s.append(buf, static_cast<std::size_t>(n));
  return s;
}

}  // namespace

// A process paused with SIGSTOP does not act on SIGTERM until it is continued; without Resume,
// Stop would sit out its 30 seconds and then kill it.
SimFront::~SimFront() {
  if (pid_ > 0) {
    Resume();
    Stop();
  }
}

bool SimFront::Start(const std::vector<std::string>& extra, int port,
                     const std::map<std::string, std::string>& env, bool demo_password) {
  std::vector<std::string> args = {FrontBinary(), "--data", data_dir_, "--listen",
                                   "127.0.0.1:" + std::to_string(port), "--kdf-iterations", "2000"};
  if (demo_password) {
    args.push_back("--demo-password");
    args.push_back(kDemoPassword);
  }
  args.insert(args.end(), extra.begin(), extra.end());
  int out[2];
  // Close-on-exec leaves the front only the copy made by dup2, so the pipe ends when the front
  // exits and the wait below notices an early death.
  if (pipe2(out, O_CLOEXEC) != 0) return false;
  pid_t pid = fork();
  if (pid == 0) {
    prctl(PR_SET_PDEATHSIG, SIGKILL);  // never outlive a crashed test
    dup2(out[1], STDOUT_FILENO);
    // Truncated at each start, so ErrorText shows the latest run only. It lies beside the data
    // folder, not in it, and is opened before the change of user.
    const int err = ::open((data_dir_ + ".stderr").c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
    if (err >= 0) dup2(err, STDERR_FILENO);
    ::unsetenv("ORVEX_SIM_PASSWORD");
    for (const auto& [k, v] : env) ::setenv(k.c_str(), v.c_str(), 1);
    if (fd_limit_ > 0) {
      rlimit r{fd_limit_, fd_limit_};
      setrlimit(RLIMIT_NOFILE, &r);
    }
    // The group goes first: once setuid has given up root, setgid to another group would be
    // refused.
    if (user_ != static_cast<uid_t>(-1) && (setgid(user_) != 0 || setuid(user_) != 0)) _exit(126);
    auto argv = Argv(args);
    execv(argv[0], argv.data());
    // Reached only when execv fails. _exit keeps the child from running the exit handlers and
    // flushing the buffers it inherited from the test.
    _exit(127);
  }
  ::close(out[1]);
  if (pid < 0) {
    ::close(out[0]);
    return false;
  }
  pid_ = pid;
  // Wait for "listening tcp://127.0.0.1:PORT".
  std::string text;
  const auto until = Clock::now() + std::chrono::seconds(60);
  while (Clock::now() < until && text.find('\n') == std::string::npos) {
    pollfd p{out[0], POLLIN, 0};
    // Polling for a second at a time lets the loop recheck its 60-second deadline while the front
    // is silent.
    if (::poll(&p, 1, 1000) <= 0) continue;
    char buf[256];
    ssize_t n = ::read(out[0], buf, sizeof(buf));
    if (n <= 0) break;
    text.append(buf, static_cast<std::size_t>(n));
  }
  ::close(out[0]);
  const std::string prefix = "listening tcp://127.0.0.1:";
  // A front that refused to start leaves no such line; Kill9 then also reaps it and clears pid_.
  if (text.rfind(prefix, 0) != 0) {
    Kill9();
    return false;
  }
  port_ = std::atoi(text.c_str() + prefix.size());
  return port_ > 0;
}

void SimFront::Stop() {
  if (pid_ <= 0) return;
  ::kill(pid_, SIGTERM);
  if (!WaitExit(pid_, std::chrono::seconds(30))) Kill9();
  pid_ = -1;
}

void SimFront::Kill9() {
  if (pid_ <= 0) return;
  ::kill(pid_, SIGKILL);
  WaitExit(pid_, std::chrono::seconds(30));
  pid_ = -1;
}

// Sends no signal. -1 stands for no running front, death by a signal or a timeout; after a timeout
// pid_ is kept, so the front can still be stopped.
int SimFront::WaitStopped(int seconds) {
  if (pid_ <= 0) return -1;
  const auto until = Clock::now() + std::chrono::seconds(seconds);
  while (Clock::now() < until) {
    int status = 0;
    if (waitpid(pid_, &status, WNOHANG) == pid_) {
      pid_ = -1;
      return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    }
    usleep(10000);
  }
  return -1;
}

void SimFront::Pause() {
  if (pid_ > 0) ::kill(pid_, SIGSTOP);
}
void SimFront::Resume() {
  if (pid_ > 0) ::kill(pid_, SIGCONT);
}

std::string SimFront::LogText() const {
  std::ifstream in(data_dir_ + "/simfront.log");
  std::stringstream ss;
  ss << in.rdbuf();
  return ss.str();
}

std::string SimFront::ErrorText() const { return ReadFile(data_dir_ + ".stderr"); }

CtlResult SimFront::Ctl(const std::vector<std::string>& extra, const std::string& input) const {
  std::vector<std::string> args = {FrontBinary(), "ctl", "--data", data_dir_};
  args.insert(args.end(), extra.begin(), extra.end());
  int in[2], out[2], err[2];
  if (pipe2(in, O_CLOEXEC) != 0 || pipe2(out, O_CLOEXEC) != 0 || pipe2(err, O_CLOEXEC) != 0) return {};
  pid_t pid = fork();
  if (pid == 0) {
    dup2(in[0], STDIN_FILENO);
    dup2(out[1], STDOUT_FILENO);
    dup2(err[1], STDERR_FILENO);
    ::unsetenv("ORVEX_SIM_NEW_PASSWORD");
    alarm(120);  // kept across exec: a ctl waiting on a socket that never answers ends the test's wait
    auto argv = Argv(args);
    execv(argv[0], argv.data());
    _exit(127);
  }
  ::close(in[0]);
  ::close(out[1]);
  ::close(err[1]);
  [[maybe_unused]] ssize_t w = ::write(in[1], input.data(), input.size());
  ::close(in[1]);
  CtlResult r;
  // These reads end only when no write end is left open, which is why the parent closed its own
  // copies first.
  r.out = Drain(out[0]);
  r.err = Drain(err[0]);
  ::close(out[0]);
  ::close(err[0]);
  int status = 0;
  waitpid(pid, &status, 0);
  // A ctl ended by the alarm died from a signal, so it reports -1.
  r.exit_code = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  return r;
}

Client::Client(const std::string& front, const std::string& flow_dir, THOST_TE_RESUME_TYPE private_resume,
               THOST_TE_RESUME_TYPE public_resume) {
  api_ = CThostFtdcTraderApi::CreateFtdcTraderApi(flow_dir.c_str(), true);
  if (api_ == nullptr) return;
  // The callbacks and topic resume modes are set before Init, which starts the connection.
  api_->RegisterSpi(spi_.get());
  api_->SubscribePrivateTopic(private_resume);
  api_->SubscribePublicTopic(public_resume);
  std::string f = front;
  api_->RegisterFront(f.data());
  api_->Init();
}

Client::~Client() {
  if (api_ != nullptr) api_->Release();
}

bool Client::WaitConnected(std::size_t times) { return api_ != nullptr && spi_->WaitCount("OnFrontConnected", times); }

// -1000 marks a missing or empty answer, so silence is never mistaken for the 0 of success.
int ErrorOf(const std::optional<std::vector<Callback>>& answer) {
  if (!answer || answer->empty()) return -1000;
  return answer->front().error_id;
}

int Client::Authenticate(const std::string& app, const std::string& code) {
  CThostFtdcReqAuthenticateField a{};
  wire::SetText(a.BrokerID, "9999");
  wire::SetText(a.AppID, app);
  wire::SetText(a.AuthCode, code);
  return ErrorOf(Call([&](CThostFtdcTraderApi* api, int id) { return api->ReqAuthenticate(&a, id); },
                      "OnRspAuthenticate"));
}

int Client::Login(const std::string& investor, const std::string& password, const std::string& broker) {
  CThostFtdcReqUserLoginField l{};
  wire::SetText(l.BrokerID, broker);
  wire::SetText(l.UserID, investor);
  wire::SetText(l.Password, password);
  auto answer = Call([&](CThostFtdcTraderApi* api, int id) { return api->ReqUserLogin(&l, id); }, "OnRspUserLogin");
  // A failed login leaves the previous login_ as it was.
  if (answer && !answer->empty() && answer->front().error_id == 0)
    login_ = answer->front().As<CThostFtdcRspUserLoginField>();
  return ErrorOf(answer);
}

bool Client::Open(const std::string& investor, const std::string& password) {
  return WaitConnected() && Authenticate() == 0 && Login(investor, password) == 0;
}

}  // namespace orvex::test
