// A simulated front started for a benchmark: a child process on a port the system chooses,
// with a temporary data folder, limits off, stopped with the benchmark.
#pragma once

#include <fcntl.h>
#include <poll.h>
#include <sched.h>
#include <signal.h>
#include <stdlib.h>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <cstring>
#include <filesystem>
#include <string>
#include <system_error>
#include <vector>

namespace orvex::bench {

class BenchFront {
 public:
  // `extra` is added to the options of every benchmark front; `cpu` >= 0 pins the front and
  // every thread it starts to that CPU (see pinned()).
  explicit BenchFront(const std::vector<std::string>& extra = {}, int cpu = -1) {
    char pattern[] = "/tmp/orvex-bench-XXXXXX";
    if (mkdtemp(pattern) == nullptr) return;
    dir_ = pattern;
    int out[2];
    if (pipe2(out, O_CLOEXEC) != 0) return;
    std::vector<std::string> args = {ORVEX_SIMFRONT_BIN, "--data",        dir_ + "/data", "--listen",
                                     "127.0.0.1:0",      "--demo-password", "bench-pass-1",  "--client-rate",
                                     "0",                "--query-rate",  "0"};
    args.insert(args.end(), extra.begin(), extra.end());
    std::vector<char*> argv;
    for (auto& a : args) argv.push_back(a.data());
    argv.push_back(nullptr);
    pid_ = fork();
    if (pid_ == 0) {
      prctl(PR_SET_PDEATHSIG, SIGKILL);
      if (cpu >= 0) {
        cpu_set_t set;
        CPU_ZERO(&set);
        CPU_SET(cpu, &set);
        if (sched_setaffinity(0, sizeof(set), &set) != 0) _exit(126);
      }
      dup2(out[1], STDOUT_FILENO);
      execv(ORVEX_SIMFRONT_BIN, argv.data());
      _exit(127);
    }
    ::close(out[1]);
    std::string text;
    char buf[256];
    pollfd p{out[0], POLLIN, 0};
    while (text.find('\n') == std::string::npos && ::poll(&p, 1, 60000) > 0) {
      const ssize_t n = ::read(out[0], buf, sizeof(buf));
      if (n <= 0) break;
      text.append(buf, static_cast<std::size_t>(n));
    }
    ::close(out[0]);
    const std::string prefix = "listening ";
    if (text.rfind(prefix, 0) == 0) address_ = text.substr(prefix.size(), text.find('\n') - prefix.size());
  }
  ~BenchFront() {
    if (pid_ > 0) {
      ::kill(pid_, SIGTERM);
      waitpid(pid_, nullptr, 0);
    }
    std::error_code ec;
    if (!dir_.empty()) std::filesystem::remove_all(dir_, ec);
  }
  BenchFront(const BenchFront&) = delete;
  BenchFront& operator=(const BenchFront&) = delete;

  const std::string& address() const { return address_; }
  const std::string& dir() const { return dir_; }
  pid_t pid() const { return pid_; }

  // The front's user + system CPU time so far in milliseconds (every thread of it), from
  // /proc/<pid>/stat; negative when unknown.
  double CpuMs() const {
    FILE* f = std::fopen(("/proc/" + std::to_string(pid_) + "/stat").c_str(), "r");
    if (f == nullptr) return -1;
    char buf[1024];
    const std::size_t n = std::fread(buf, 1, sizeof(buf) - 1, f);
    std::fclose(f);
    buf[n] = '\0';
    // Fields 14 and 15 (utime, stime) follow the command name, which may hold spaces.
    const char* p = std::strrchr(buf, ')');
    unsigned long long utime = 0, stime = 0;
    if (p == nullptr || std::sscanf(p + 2, "%*c %*d %*d %*d %*d %*d %*u %*u %*u %*u %*u %llu %llu", &utime,
                                    &stime) != 2)
      return -1;
    return static_cast<double>(utime + stime) * 1000.0 / static_cast<double>(sysconf(_SC_CLK_TCK));
  }

  // Peak resident memory of the front in KiB (VmHWM; 0 when unknown).
  long PeakResidentKiB() const { return StatusKiB("VmHWM: %ld kB"); }

  // Runs `orvex_simfront ctl` on this front's data folder, the new password (if any) in its
  // environment; true when it answered OK.
  bool Ctl(const std::vector<std::string>& args, const std::string& password = "") const {
    std::vector<std::string> all = {ORVEX_SIMFRONT_BIN, "ctl", "--data", dir_ + "/data"};
    all.insert(all.end(), args.begin(), args.end());
    std::vector<char*> argv;
    for (auto& a : all) argv.push_back(a.data());
    argv.push_back(nullptr);
    const pid_t pid = fork();
    if (pid == 0) {
      const int null = ::open("/dev/null", O_WRONLY);
      dup2(null, STDOUT_FILENO);
      if (!password.empty()) setenv("ORVEX_SIM_NEW_PASSWORD", password.c_str(), 1);
      execv(ORVEX_SIMFRONT_BIN, argv.data());
      _exit(127);
    }
    int status = 0;
    return pid > 0 && waitpid(pid, &status, 0) == pid && WIFEXITED(status) && WEXITSTATUS(status) == 0;
  }

  // Resident memory of the front in KiB (0 when unknown).
  long ResidentKiB() const { return StatusKiB("VmRSS: %ld kB"); }

 private:
  long StatusKiB(const char* format) const {
    FILE* f = std::fopen(("/proc/" + std::to_string(pid_) + "/status").c_str(), "r");
    if (f == nullptr) return 0;
    char line[256];
    long kib = 0;
    while (std::fgets(line, sizeof(line), f) != nullptr)
      if (std::sscanf(line, format, &kib) == 1) break;
    std::fclose(f);
    return kib;
  }

  pid_t pid_ = -1;
  std::string dir_;
  std::string address_;
};

}  // namespace orvex::bench
