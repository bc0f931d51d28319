// Load on one orvex_simfront: N sessions, each of its own account, each placing orders one after
// another (the next as soon as the last one's first return arrives) for a few seconds. Measured
// in the same run for 1 session and for 200: the front's throughput (first returns per second),
// the median and 99th percentile first-return latency, and the front's resident memory per
// logged-in connection. Ratios of 200 sessions to 1 are printed at the end.
//
// Client and front share the machine: with two cores, the 200 sessions' own threads compete
// with the front, which the figures include.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <cstring>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "ThostFtdcTraderApi.h"
#include "bench/common/bench_front.h"
#include "bench/common/figures.h"
#include "sdk/protocol/wire.h"
#include "simfront/market/calendar.h"
#include "simfront/market/refdata.h"

namespace {

namespace wire = orvex::wire;
namespace sim = orvex::sim;
using orvex::bench::Percentile;
using orvex::bench::Rebar;
using Clock = std::chrono::steady_clock;

constexpr std::uint64_t kSeed = 20260101;
constexpr auto kRun = std::chrono::seconds(3);
constexpr const char* kPassword = "load-pass-1";


// One session: set-up answers are waited for; orders go out one after another from its callback
// thread, each as soon as the previous one's first return arrives.
class Session : public CThostFtdcTraderSpi {
 public:
  Session(std::string investor, const sim::Instrument& rb) : investor_(std::move(investor)), rb_(rb) {}
  ~Session() override {
    if (api_ != nullptr) api_->Release();
  }

  // Connects, authenticates, logs in and confirms; false on any failure.
  bool Open(const std::string& address, const std::string& flow_dir) {
    api_ = CThostFtdcTraderApi::CreateFtdcTraderApi(flow_dir.c_str(), true);
    api_->RegisterSpi(this);
    api_->SubscribePrivateTopic(THOST_TERT_QUICK);
    api_->SubscribePublicTopic(THOST_TERT_QUICK);
    std::string addr = address;
    api_->RegisterFront(addr.data());
    api_->Init();
    if (!Await(1)) return false;
    CThostFtdcReqAuthenticateField auth{};
    wire::SetText(auth.BrokerID, "9999");
    wire::SetText(auth.AppID, "retfcz_isvbbp_vhwx");
    wire::SetText(auth.AuthCode, "5829173640281937");
    CThostFtdcReqUserLoginField login{};
    wire::SetText(login.BrokerID, "9999");
    wire::SetText(login.UserID, investor_);
    wire::SetText(login.Password, kPassword);
    CThostFtdcSettlementInfoConfirmField confirm{};
    return api_->ReqAuthenticate(&auth, 1) == 0 && Await(2) && api_->ReqUserLogin(&login, 2) == 0 && Await(3) &&
           api_->ReqSettlementInfoConfirm(&confirm, 3) == 0 && Await(4) && error_ == 0;
  }

  void Start() {
    running_ = true;
    SendNext();
  }
  void Stop() { running_ = false; }
  // Latencies in microseconds, once stopped and quiet.
  std::vector<double> latencies() {
    std::lock_guard<std::mutex> lock(mu_);
    return us_;
  }
  bool failed() const { return failed_; }

  void OnFrontConnected() override { Bump(); }
  void OnRspAuthenticate(CThostFtdcRspAuthenticateField*, CThostFtdcRspInfoField* i, int, bool) override { Answer(i); }
  void OnRspUserLogin(CThostFtdcRspUserLoginField*, CThostFtdcRspInfoField* i, int, bool) override { Answer(i); }
  void OnRspSettlementInfoConfirm(CThostFtdcSettlementInfoConfirmField*, CThostFtdcRspInfoField* i, int,
                                  bool) override {
    Answer(i);
  }
  void OnRspOrderInsert(CThostFtdcInputOrderField*, CThostFtdcRspInfoField*, int, bool) override { failed_ = true; }
  void OnRtnOrder(CThostFtdcOrderField* o) override {
    if (o->OrderStatus != THOST_FTDC_OST_Unknown || std::atoll(o->OrderRef) != ref_) return;
    const double us = std::chrono::duration<double, std::micro>(Clock::now() - sent_at_).count();
    {
      std::lock_guard<std::mutex> lock(mu_);
      us_.push_back(us);
    }
    if (running_) SendNext();
  }

 private:
  void Bump() {
    {
      std::lock_guard<std::mutex> lock(mu_);
      ++answers_;
    }
    cv_.notify_all();
  }
  void Answer(CThostFtdcRspInfoField* i) {
    if (i != nullptr && i->ErrorID != 0) error_ = i->ErrorID;
    Bump();
  }
  bool Await(int n) {
    std::unique_lock<std::mutex> lock(mu_);
    return cv_.wait_for(lock, std::chrono::seconds(30), [&] { return answers_ >= n; });
  }
  void SendNext() {
    CThostFtdcInputOrderField q = orvex::bench::Unfilled(rb_, ++ref_, investor_);
    sent_at_ = Clock::now();
    if (api_->ReqOrderInsert(&q, 0) != 0) failed_ = true;
  }

  std::string investor_;
  const sim::Instrument& rb_;
  CThostFtdcTraderApi* api_ = nullptr;
  std::mutex mu_;
  std::condition_variable cv_;
  int answers_ = 0;
  std::atomic<int> error_{0};
  std::atomic<bool> running_{false};
  std::atomic<bool> failed_{false};
  long long ref_ = 0;  // callback thread only, once started
  Clock::time_point sent_at_;
  std::vector<double> us_;
};


// Argument: number of sessions.
void ConcurrentSessions(benchmark::State& state) {
  const int n = static_cast<int>(state.range(0));
  orvex::bench::BenchFront front({"--tick-ms", "0", "--kdf-iterations", "1000", "--max-connections", "1024"});
  const sim::Universe universe = sim::BuildUniverse(sim::TradingDayAt(std::time(nullptr)), kSeed);
  const sim::Instrument* rb = Rebar(universe);
  if (front.address().empty() || rb == nullptr) {
    state.SkipWithError("the front did not start");
    return;
  }
  std::vector<std::unique_ptr<Session>> sessions;
  long rss_one = 0;
  for (int k = 0; k < n; ++k) {
    const std::string investor = std::to_string(500001 + k);
    if (!front.Ctl({"add-account", "--investor", investor}, kPassword)) {
      state.SkipWithError("cannot add an account");
      return;
    }
    sessions.push_back(std::make_unique<Session>(investor, *rb));
    if (!sessions.back()->Open(front.address(), front.dir() + "/flow" + std::to_string(k))) {
      state.SkipWithError(("cannot open session " + investor).c_str());
      return;
    }
    if (k == 0) rss_one = front.ResidentKiB();
  }
  const long rss_all = front.ResidentKiB();
  std::vector<double> us;
  for (auto _ : state) {
    const auto t0 = Clock::now();
    for (auto& s : sessions) s->Start();
    std::this_thread::sleep_for(kRun);
    for (auto& s : sessions) s->Stop();
    const double seconds = std::chrono::duration<double>(Clock::now() - t0).count();
    std::this_thread::sleep_for(std::chrono::milliseconds(300));  // the last returns come in
    for (auto& s : sessions) {
      if (s->failed()) state.SkipWithError("an order was refused");
      const auto v = s->latencies();
      us.insert(us.end(), v.begin(), v.end());
    }
    state.SetIterationTime(seconds);
    state.counters["orders_per_s"] = static_cast<double>(us.size()) / seconds;
  }
  state.counters["median_us"] = Percentile(us, 0.5);
  state.counters["p99_us"] = Percentile(us, 0.99);
  if (n > 1 && rss_one > 0 && rss_all > 0)
    state.counters["front_kib_per_session"] = static_cast<double>(rss_all - rss_one) / (n - 1);
  sessions.clear();
}
BENCHMARK(ConcurrentSessions)->Arg(1)->Arg(200)->Iterations(1)->UseManualTime()->Unit(benchmark::kMillisecond);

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
    const double one = get("1/orders_per_s"), many = get("200/orders_per_s");
    if (one <= 0 || many <= 0) return;
    std::printf("200 sessions / 1 session: throughput %.0f / %.0f first returns per second = %.2fx\n", many, one,
                many / one);
    std::printf("200 sessions / 1 session: median first return %.0f / %.0f us = %.2fx, p99 %.0f / %.0f us = %.2fx\n",
                get("200/median_us"), get("1/median_us"), get("200/median_us") / get("1/median_us"),
                get("200/p99_us"), get("1/p99_us"), get("200/p99_us") / get("1/p99_us"));
    std::printf("front resident memory per logged-in session: %.0f KiB\n", get("200/front_kib_per_session"));
  }

 private:
  std::map<std::string, double> counters_;
};

}  // namespace

int main(int argc, char** argv) { return orvex::bench::RunWithReporter<RatioReporter>(argc, argv); }
