// One request/answer round trip through the SDK stand-in and a real orvex_simfront on loopback
// (ReqQryInvestor -> OnRspQryInvestor, one record), against a raw loopback TCP ping-pong that
// moves the same bytes each way, measured in the same run; and the same round trip while other
// connections flood the front with wrong authentications (each a PBKDF2 of the default cost),
// against the quiet round trip. The ratios are printed at the end.
//
//   orvex_network_bench [benchmark flags]
#include <arpa/inet.h>
#include <benchmark/benchmark.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <map>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "ThostFtdcTraderApi.h"
#include "bench/common/bench_front.h"
#include "bench/common/figures.h"
#include "bench/common/ping_pong.h"
#include "sdk/protocol/errors.h"
#include "sdk/protocol/wire.h"

namespace {

namespace wire = orvex::wire;

constexpr std::size_t kRequestBytes = wire::kHeaderSize + sizeof(CThostFtdcQryInvestorField);
constexpr std::size_t kAnswerBytes = wire::kHeaderSize + sizeof(CThostFtdcInvestorField);

// ---- raw TCP ping-pong ------------------------------------------------------------------------

void RawPingPong(benchmark::State& state) {
  orvex::bench::LoopbackPingPong ping(kRequestBytes, kAnswerBytes);
  if (!ping.ok()) {
    state.SkipWithError("cannot set up the loopback ping-pong");
    return;
  }
  for (auto _ : state) {
    if (!ping.RoundTrip()) {
      state.SkipWithError("ping-pong broke");
      break;
    }
  }
  state.counters["bytes_each_way"] = benchmark::Counter(static_cast<double>(kRequestBytes));
}
BENCHMARK(RawPingPong)->UseRealTime()->MinTime(1.0);

// ---- through the stand-in and the front -------------------------------------------------------

using Front = orvex::bench::BenchFront;

// Counts finished answers; the benchmark thread sleeps on the counter, not spinning.
class BenchSpi : public CThostFtdcTraderSpi {
 public:
  std::atomic<std::uint64_t> done{0};
  std::atomic<int> last_error{0};
  void Bump() {
    done.fetch_add(1);
    done.notify_one();
  }
  void OnFrontConnected() override { Bump(); }
  void OnRspAuthenticate(CThostFtdcRspAuthenticateField*, CThostFtdcRspInfoField* i, int, bool) override {
    last_error = i ? i->ErrorID : 0;
    Bump();
  }
  void OnRspUserLogin(CThostFtdcRspUserLoginField*, CThostFtdcRspInfoField* i, int, bool) override {
    last_error = i ? i->ErrorID : 0;
    Bump();
  }
  void OnRspQryInvestor(CThostFtdcInvestorField*, CThostFtdcRspInfoField*, int, bool last) override {
    if (last) Bump();
  }
};

// Set-up only: waits until `spi.done` moves past `seen`, giving up after about 30 s
// (atomic wait has no timeout, so this polls).
bool Await(BenchSpi& spi, std::uint64_t seen) {
  for (int i = 0; i < 3000 && spi.done.load() == seen; ++i) std::this_thread::sleep_for(std::chrono::milliseconds(10));
  return spi.done.load() != seen;
}

// Connections that send a Hello and a burst of wrong authentications, one after another, until
// stopped: what an attacker guessing codes does. Each comes from the next loopback address
// (127.0.0.2 to 127.0.0.254), so that the front's allowance per address never runs out and the
// hashing goes on for the whole run.
class AuthFlood {
 public:
  explicit AuthFlood(const std::string& address) {
    const std::string hostport = address.substr(address.find("//") + 2);
    port_ = std::atoi(hostport.c_str() + hostport.rfind(':') + 1);
    wire::HelloBody h{};
    h.min_version = h.max_version = wire::kProtocolVersion;
    wire::AppendFrame(burst_, wire::kHello, 0, 0, 0, nullptr, &h, sizeof(h));
    CThostFtdcReqAuthenticateField a{};
    wire::SetText(a.BrokerID, "9999");
    wire::SetText(a.AppID, "retfcz_isvbbp_vhwx");
    wire::SetText(a.AuthCode, "0000000000000000");
    for (int i = 1; i <= 20; ++i) wire::AppendFrame(burst_, wire::kReqAuthenticate, 0, i, i, nullptr, &a, sizeof(a));
    for (int t = 0; t < kThreads; ++t) threads_.emplace_back([this, t] { Run(t); });
  }
  ~AuthFlood() {
    stop_ = true;
    for (auto& t : threads_) t.join();
  }
  std::uint64_t connections() const { return connections_; }
  // Refusals that cost the front a hash (wrong code), against those refused at once.
  std::uint64_t hashed() const { return hashed_; }

 private:
  static constexpr int kThreads = 8;  // connections flooding at once
  void Run(int t) {
    for (std::uint32_t k = static_cast<std::uint32_t>(t); !stop_; k += kThreads) {
      const int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
      sockaddr_in from{};
      from.sin_family = AF_INET;
      from.sin_addr.s_addr = htonl(0x7F000002u + k % 253);
      sockaddr_in a{};
      a.sin_family = AF_INET;
      a.sin_port = htons(static_cast<std::uint16_t>(port_));
      a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
      if (::bind(fd, reinterpret_cast<sockaddr*>(&from), sizeof(from)) == 0 &&
          ::connect(fd, reinterpret_cast<sockaddr*>(&a), sizeof(a)) == 0 &&
          ::send(fd, burst_.data(), burst_.size(), MSG_NOSIGNAL) > 0) {
        ++connections_;
        // Reads the refusals until the front closes the connection (or a while has passed).
        wire::FrameReader reader(wire::Sender::kFront);
        timeval tv{0, 200000};
        ::setsockopt(fd, SOL_SOCKET, SO_RCVTIMEO, &tv, sizeof(tv));
        for (ssize_t n; !stop_ && (n = ::recv(fd, reader.Reserve(4096), 4096, 0)) > 0;) {
          reader.Commit(static_cast<std::size_t>(n));
          wire::Frame f;
          while (reader.Next(&f) == wire::Check::kOk)
            if (f.header.type == wire::kRspAuthenticate && f.header.error_id == wire::kErrAuthFailed) ++hashed_;
        }
      }
      ::close(fd);
    }
  }
  int port_ = 0;
  std::string burst_;
  std::atomic<bool> stop_{false};
  std::atomic<std::uint64_t> connections_{0};
  std::atomic<std::uint64_t> hashed_{0};
  std::vector<std::thread> threads_;
};

// Argument: 1 = while wrong authentications flood the front.
void StandInRoundTrip(benchmark::State& state) {
  Front front;
  if (front.address().empty()) {
    state.SkipWithError("the front did not start");
    return;
  }
  const std::string flow = front.dir() + "/flow";
  CThostFtdcTraderApi* api = CThostFtdcTraderApi::CreateFtdcTraderApi(flow.c_str(), true);
  BenchSpi spi;
  api->RegisterSpi(&spi);
  std::string addr = front.address();
  api->RegisterFront(addr.data());
  api->Init();
  bool ok = Await(spi, 0);
  CThostFtdcReqAuthenticateField auth{};
  wire::SetText(auth.BrokerID, "9999");
  wire::SetText(auth.AppID, "retfcz_isvbbp_vhwx");
  wire::SetText(auth.AuthCode, "5829173640281937");
  ok = ok && api->ReqAuthenticate(&auth, 1) == 0 && Await(spi, 1) && spi.last_error == 0;
  CThostFtdcReqUserLoginField login{};
  wire::SetText(login.BrokerID, "9999");
  wire::SetText(login.UserID, "100001");
  wire::SetText(login.Password, "bench-pass-1");
  ok = ok && api->ReqUserLogin(&login, 2) == 0 && Await(spi, 2) && spi.last_error == 0;
  if (!ok) {
    state.SkipWithError("cannot log in");
    api->Release();
    return;
  }
  CThostFtdcQryInvestorField q{};
  wire::SetText(q.BrokerID, "9999");
  wire::SetText(q.InvestorID, "100001");
  std::unique_ptr<AuthFlood> flood;
  if (state.range(0) == 1) {
    flood = std::make_unique<AuthFlood>(front.address());
    std::this_thread::sleep_for(std::chrono::milliseconds(200));  // the flood is under way
  }
  int id = 10;
  for (auto _ : state) {
    const std::uint64_t seen = spi.done.load();
    if (api->ReqQryInvestor(&q, ++id) != 0) {
      state.SkipWithError("request refused");
      break;
    }
    spi.done.wait(seen);
  }
  if (flood) {
    state.counters["flood_connections"] = static_cast<double>(flood->connections());
    state.counters["wrong_codes_hashed"] = static_cast<double>(flood->hashed());
  }
  flood.reset();
  api->Release();
  state.counters["bytes_each_way"] = benchmark::Counter(static_cast<double>(kRequestBytes));
}
BENCHMARK(StandInRoundTrip)->Arg(0)->Arg(1)->UseRealTime()->MinTime(1.0);

// Remembers each benchmark's time per iteration to print their ratio.
class RatioReporter : public benchmark::ConsoleReporter {
 public:
  void ReportRuns(const std::vector<Run>& runs) override {
    ConsoleReporter::ReportRuns(runs);
    for (const auto& r : runs) {
      if (r.error_occurred) continue;
      // With repetitions the mean stands for the benchmark; otherwise its one run.
      if (r.run_type == Run::RT_Aggregate && r.aggregate_name != "mean") continue;
      times_[r.run_name.function_name + (r.run_name.args.empty() ? "" : "/" + r.run_name.args)] =
          r.GetAdjustedRealTime();
    }
  }
  void Finalize() override {
    ConsoleReporter::Finalize();
    double raw = 0, ours = 0;
    if (times_.count("RawPingPong")) raw = times_["RawPingPong"];
    if (times_.count("StandInRoundTrip/0")) ours = times_["StandInRoundTrip/0"];
    if (raw > 0 && ours > 0)
      std::printf("round trip through the stand-in and the front / raw loopback ping-pong of %zu+%zu bytes: %.2fx\n",
                  kRequestBytes, kAnswerBytes, ours / raw);
    if (ours > 0 && times_.count("StandInRoundTrip/1"))
      std::printf("round trip while wrong authentications flood the front / quiet round trip: %.2fx\n",
                  times_["StandInRoundTrip/1"] / ours);
  }

 private:
  std::map<std::string, double> times_;
};

}  // namespace

int main(int argc, char** argv) { return orvex::bench::RunWithReporter<RatioReporter>(argc, argv); }
