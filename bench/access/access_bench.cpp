// A fresh login (authentication and login: two hashes at the default cost) from a quiet
// address, timed from the connection to the login's answer, while 32 connections of one other
// address send correct authentications back to back, each the next as soon as the last is
// answered. Measured in the same run: without the flood (the baseline), with the flood from
// another address, and with the flood from the quiet client's own address (its jobs then wait
// in that address's queue, as every job waited in one queue before the addresses took turns).
//
// Front (event loop and its two hash workers), flood thread and timed client all share the
// machine's cores.
#include <arpa/inet.h>
#include <benchmark/benchmark.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <map>
#include <numeric>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "bench/common/bench_front.h"
#include "bench/common/figures.h"
#include "sdk/protocol/wire.h"

namespace {

namespace wire = orvex::wire;
using orvex::bench::Percentile;
using Clock = std::chrono::steady_clock;

constexpr const char* kAppId = "retfcz_isvbbp_vhwx";
constexpr const char* kAuthCode = "5829173640281937";
constexpr const char* kPassword = "bench-pass-1";
constexpr int kFloodConnections = 32;
constexpr int kLogins = 5;
constexpr const char* kFloodAddress = "127.0.0.2";
constexpr const char* kQuietAddress = "127.0.0.3";

std::string Frame(std::uint16_t type, std::uint32_t ref, const void* body, std::size_t size) {
  std::string s;
  wire::AppendFrame(s, type, 0, static_cast<std::int32_t>(ref), ref, nullptr, body, size);
  return s;
}

std::string AuthFrame(std::uint32_t ref) {
  CThostFtdcReqAuthenticateField a{};
  wire::SetText(a.BrokerID, "9999");
  wire::SetText(a.AppID, kAppId);
  wire::SetText(a.AuthCode, kAuthCode);
  return Frame(wire::kReqAuthenticate, ref, &a, sizeof(a));
}

std::string LoginFrame(std::uint32_t ref) {
  CThostFtdcReqUserLoginField l{};
  wire::SetText(l.BrokerID, "9999");
  wire::SetText(l.UserID, "100001");
  wire::SetText(l.Password, kPassword);
  return Frame(wire::kReqUserLogin, ref, &l, sizeof(l));
}

// A connection from `address`, its Hello sent.
class Link {
 public:
  Link(const char* address, int port) {
    fd_ = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_in from{};
    from.sin_family = AF_INET;
    inet_pton(AF_INET, address, &from.sin_addr);
    sockaddr_in to{};
    to.sin_family = AF_INET;
    to.sin_port = htons(static_cast<std::uint16_t>(port));
    inet_pton(AF_INET, "127.0.0.1", &to.sin_addr);
    ok_ = ::bind(fd_, reinterpret_cast<sockaddr*>(&from), sizeof(from)) == 0 &&
          ::connect(fd_, reinterpret_cast<sockaddr*>(&to), sizeof(to)) == 0;
    wire::HelloBody h{};
    h.min_version = h.max_version = wire::kProtocolVersion;
    Send(Frame(wire::kHello, 0, &h, sizeof(h)));
  }
  ~Link() { ::close(fd_); }
  Link(const Link&) = delete;
  Link& operator=(const Link&) = delete;
  int fd() const { return fd_; }
  bool ok() const { return ok_; }
  void Send(const std::string& bytes) { ok_ &= ::send(fd_, bytes.data(), bytes.size(), MSG_NOSIGNAL) > 0; }
  // Reads what is there; the error IDs of the last frames of answers to requests.
  std::vector<int> Answers() {
    std::vector<int> out;
    char* at = reader_.Reserve(65536);
    const ssize_t n = ::recv(fd_, at, 65536, MSG_DONTWAIT);
    if (n == 0) ok_ = false;
    if (n <= 0) return out;
    reader_.Commit(static_cast<std::size_t>(n));
    wire::Frame f;
    while (reader_.Next(&f) == wire::Check::kOk)
      if (f.header.ref != 0 && (f.header.flags & wire::kLast)) out.push_back(f.header.error_id);
    return out;
  }
  // Waits for the answer to the request just sent: its error ID, -1000 on silence or a close.
  int Await() {
    for (;;) {
      pollfd p{fd_, POLLIN, 0};
      if (::poll(&p, 1, 30000) <= 0) return -1000;
      const std::vector<int> got = Answers();
      if (!got.empty()) return got.back();
      if (!ok_) return -1000;
    }
  }

 private:
  int fd_ = -1;
  bool ok_ = false;
  wire::FrameReader reader_{wire::Sender::kFront};
};

// Connections of one address, each sending a correct authentication as soon as the last is answered.
class Flood {
 public:
  Flood(const char* address, int port) {
    for (int i = 0; i < kFloodConnections; ++i) links_.push_back(std::make_unique<Link>(address, port));
    for (auto& l : links_) l->Send(AuthFrame(1));
    thread_ = std::thread([this] { Run(); });
  }
  ~Flood() {
    stop_ = true;
    thread_.join();
  }
  long answered() const { return answered_; }
  long refused() const { return refused_; }

 private:
  void Run() {
    std::vector<pollfd> p;
    for (auto& l : links_) p.push_back({l->fd(), POLLIN, 0});
    std::uint32_t ref = 1;
    while (!stop_) {
      if (::poll(p.data(), p.size(), 100) <= 0) continue;
      for (std::size_t i = 0; i < p.size(); ++i) {
        if (!(p[i].revents & POLLIN)) continue;
        for (int error : links_[i]->Answers()) {
          ++answered_;
          refused_ += error != 0;
          links_[i]->Send(AuthFrame(++ref));
        }
      }
    }
  }
  std::vector<std::unique_ptr<Link>> links_;
  std::thread thread_;
  std::atomic<bool> stop_{false};
  std::atomic<long> answered_{0}, refused_{0};
};

int PortOf(const std::string& address) { return std::atoi(address.substr(address.rfind(':') + 1).c_str()); }

// Arg 0: no flood; 1: a flood from another address; 2: a flood from the client's own address.
void QuietLogin(benchmark::State& state) {
  orvex::bench::BenchFront front;
  if (front.address().empty()) return state.SkipWithError("the front did not start");
  const int port = PortOf(front.address());
  const int mode = static_cast<int>(state.range(0));
  std::unique_ptr<Flood> flood;
  if (mode != 0) flood = std::make_unique<Flood>(mode == 1 ? kFloodAddress : kQuietAddress, port);
  std::this_thread::sleep_for(std::chrono::milliseconds(500));  // the flood's queue fills
  std::vector<double> ms;
  for (auto _ : state) {
    for (int i = 0; i < kLogins; ++i) {
      const auto t0 = Clock::now();
      Link c(kQuietAddress, port);
      c.Send(AuthFrame(1));  // after the Hello: the front answers in order
      const int auth = c.Await();
      c.Send(LoginFrame(2));
      const int login = c.Await();
      if (auth != 0 || login != 0) {
        std::fprintf(stderr, "authentication %d, login %d\n", auth, login);
        return state.SkipWithError("the quiet login was refused");
      }
      ms.push_back(std::chrono::duration<double, std::milli>(Clock::now() - t0).count());
    }
    state.SetIterationTime(std::accumulate(ms.begin(), ms.end(), 0.0) / 1000);
  }
  state.counters["median_ms"] = Percentile(ms, 0.5);
  state.counters["max_ms"] = Percentile(ms, 1.0);
  if (flood) {
    state.counters["flood_answers"] = static_cast<double>(flood->answered());
    state.counters["flood_refused"] = static_cast<double>(flood->refused());
  }
}
BENCHMARK(QuietLogin)->Arg(0)->Arg(1)->Arg(2)->Iterations(1)->UseManualTime()->Unit(benchmark::kMillisecond);

class RatioReporter : public benchmark::ConsoleReporter {
 public:
  void ReportRuns(const std::vector<Run>& runs) override {
    ConsoleReporter::ReportRuns(runs);
    for (const auto& r : runs)
      if (!r.error_occurred)
        for (const auto& [k, c] : r.counters) counters_[r.run_name.args + "/" + k] = c.value;
  }
  void Finalize() override {
    ConsoleReporter::Finalize();
    auto get = [&](const std::string& k) { return counters_.count(k) ? counters_[k] : 0.0; };
    const double idle = get("0/median_ms");
    if (idle <= 0) return;
    std::printf("quiet login, flood from another address / no flood: median %.0f / %.0f ms = %.2fx, max %.0f ms\n",
                get("1/median_ms"), idle, get("1/median_ms") / idle, get("1/max_ms"));
    std::printf("quiet login, flood from its own address / no flood: median %.0f / %.0f ms = %.2fx, max %.0f ms\n",
                get("2/median_ms"), idle, get("2/median_ms") / idle, get("2/max_ms"));
  }

 private:
  std::map<std::string, double> counters_;
};

}  // namespace

int main(int argc, char** argv) { return orvex::bench::RunWithReporter<RatioReporter>(argc, argv); }
