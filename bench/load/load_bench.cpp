// Load on one orvex_simfront: N sessions, each of its own account. Measured in the same run for
// 1, 200 and 1,000 sessions, all logged in at once (a login storm: its duration and the front's
// peak memory), then each placing orders one after another (the next as soon as the last one's
// first return arrives) for a few seconds: the front's throughput (first returns per second), the
// median and 99th percentile first return, the front's CPU time (user + system, from
// /proc/<pid>/stat) per order answered and its resident memory per logged-in connection. With
// 1,000 sessions a steady phase follows: one order per second per session, spread evenly, for the
// first returns of a lightly loaded front and whether any session starves. Ratios to the
// one-session figures are printed at the end.
//
// Client and front share the machine, unpinned: with two cores, the sessions' own threads (two
// per session) compete with the front, which the latencies include.
#include <benchmark/benchmark.h>
#include <sys/resource.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <cstring>
#include <map>
#include <memory>
#include <mutex>
#include <semaphore>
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
constexpr auto kSteady = std::chrono::seconds(10);
constexpr auto kStormLimit = std::chrono::seconds(60);
constexpr const char* kPassword = "load-pass-1";
// The front checks at most 16 secrets at once for one address (more are refused with error 75);
// every session of the bench comes from 127.0.0.1.
constexpr int kLoginsInFlight = 16;
using LoginGate = std::counting_semaphore<kLoginsInFlight>;

// One session. It logs in by itself once started (each answer sends the next request); orders go
// out one after another from its callback thread when pipelining, or one at a time when asked.
class Session : public CThostFtdcTraderSpi {
 public:
  Session(std::string investor, const sim::Instrument& rb) : investor_(std::move(investor)), rb_(rb) {}
  ~Session() override {
    if (api_ != nullptr) api_->Release();
  }

  // Connects; authentication, login and confirmation follow from the callbacks, once the gate
  // lets this session in.
  void Open(const std::string& address, const std::string& flow_dir, LoginGate* gate) {
    gate_ = gate;
    api_ = CThostFtdcTraderApi::CreateFtdcTraderApi(flow_dir.c_str(), true);
    api_->RegisterSpi(this);
    api_->SubscribePrivateTopic(THOST_TERT_QUICK);
    api_->SubscribePublicTopic(THOST_TERT_QUICK);
    std::string addr = address;
    api_->RegisterFront(addr.data());
    api_->Init();
  }
  bool ready() const { return ready_; }
  int error() const { return error_; }

  void StartPipelining() {
    pipelining_ = true;
    SendNext();
  }
  void StopPipelining() { pipelining_ = false; }
  // One order, unless the last one is still unanswered.
  void SendOne() {
    {
      std::lock_guard<std::mutex> lock(mu_);
      if (outstanding_) return;
    }
    SendNext();
  }
  // Latencies in microseconds since the last call, once quiet.
  std::vector<double> TakeLatencies() {
    std::lock_guard<std::mutex> lock(mu_);
    return std::exchange(us_, {});
  }
  bool failed() const { return failed_; }

  void OnFrontConnected() override {
    if (ready_ || holding_) return;
    gate_->acquire();
    holding_ = true;
    CThostFtdcReqAuthenticateField auth{};
    wire::SetText(auth.BrokerID, "9999");
    wire::SetText(auth.AppID, "retfcz_isvbbp_vhwx");
    wire::SetText(auth.AuthCode, "5829173640281937");
    if (api_->ReqAuthenticate(&auth, 1) != 0) Fail(-1);
  }
  void OnRspAuthenticate(CThostFtdcRspAuthenticateField*, CThostFtdcRspInfoField* i, int, bool) override {
    if (!Passed(i)) return;
    CThostFtdcReqUserLoginField login{};
    wire::SetText(login.BrokerID, "9999");
    wire::SetText(login.UserID, investor_);
    wire::SetText(login.Password, kPassword);
    if (api_->ReqUserLogin(&login, 2) != 0) Fail(-1);
  }
  void OnRspUserLogin(CThostFtdcRspUserLoginField*, CThostFtdcRspInfoField* i, int, bool) override {
    if (!Passed(i)) return;
    LeaveGate();
    CThostFtdcSettlementInfoConfirmField confirm{};
    if (api_->ReqSettlementInfoConfirm(&confirm, 3) != 0) Fail(-1);
  }
  void OnRspSettlementInfoConfirm(CThostFtdcSettlementInfoConfirmField*, CThostFtdcRspInfoField* i, int,
                                  bool) override {
    if (Passed(i)) ready_ = true;
  }
  void OnRspOrderInsert(CThostFtdcInputOrderField*, CThostFtdcRspInfoField*, int, bool) override { failed_ = true; }
  void OnRtnOrder(CThostFtdcOrderField* o) override {
    if (o->OrderStatus != THOST_FTDC_OST_Unknown) return;
    {
      std::lock_guard<std::mutex> lock(mu_);
      if (std::atoll(o->OrderRef) != ref_) return;
      us_.push_back(std::chrono::duration<double, std::micro>(Clock::now() - sent_at_).count());
      outstanding_ = false;
    }
    if (pipelining_) SendNext();
  }

 private:
  bool Passed(CThostFtdcRspInfoField* i) {
    if (i != nullptr && i->ErrorID != 0) Fail(i->ErrorID);
    return error_ == 0;
  }
  void Fail(int error) {
    error_ = error;
    LeaveGate();
  }
  void LeaveGate() {
    if (holding_.exchange(false)) gate_->release();
  }
  void SendNext() {
    CThostFtdcInputOrderField q;
    {
      std::lock_guard<std::mutex> lock(mu_);
      q = orvex::bench::Unfilled(rb_, ++ref_, investor_);
      outstanding_ = true;
      sent_at_ = Clock::now();
    }
    if (api_->ReqOrderInsert(&q, 0) != 0) failed_ = true;
  }

  std::string investor_;
  const sim::Instrument& rb_;
  CThostFtdcTraderApi* api_ = nullptr;
  LoginGate* gate_ = nullptr;
  std::atomic<bool> holding_{false};  // a place at the gate
  std::atomic<bool> ready_{false};
  std::atomic<int> error_{0};
  std::atomic<bool> pipelining_{false};
  std::atomic<bool> failed_{false};
  std::mutex mu_;  // the order in flight and the latencies
  long long ref_ = 0;
  bool outstanding_ = false;
  Clock::time_point sent_at_;
  std::vector<double> us_;
};

using SessionList = std::vector<std::unique_ptr<Session>>;

// Every session connects at once; true when all are logged in and confirmed within the limit.
bool LoginStorm(SessionList& sessions, const orvex::bench::BenchFront& front, std::string* why) {
  static LoginGate gate(kLoginsInFlight);
  for (std::size_t k = 0; k < sessions.size(); ++k)
    sessions[k]->Open(front.address(), front.dir() + "/flow" + std::to_string(k), &gate);
  const auto deadline = Clock::now() + kStormLimit;
  for (auto& s : sessions) {
    while (!s->ready() && s->error() == 0 && Clock::now() < deadline)
      std::this_thread::sleep_for(std::chrono::milliseconds(1));
    if (!s->ready()) {
      *why = s->error() != 0 ? "a login failed with error " + std::to_string(s->error())
                             : "the login storm did not end in time";
      return false;
    }
  }
  return true;
}

// Each session sends one order a second, the sessions spread evenly over the second.
void SteadyOrders(SessionList& sessions) {
  const auto t0 = Clock::now();
  const auto gap = std::chrono::duration_cast<Clock::duration>(std::chrono::seconds(1)) / sessions.size();
  for (auto round = t0; round < t0 + kSteady; round += std::chrono::seconds(1)) {
    for (std::size_t k = 0; k < sessions.size(); ++k) {
      std::this_thread::sleep_until(round + gap * k);
      sessions[k]->SendOne();
    }
  }
}

// Arguments: number of sessions; 1 = a steady phase after the pipelined one.
void ConcurrentSessions(benchmark::State& state) {
  const int n = static_cast<int>(state.range(0));
  orvex::bench::BenchFront front({"--tick-ms", "0", "--kdf-iterations", "1000", "--max-connections", "1100"});
  const sim::Universe universe = sim::BuildUniverse(sim::TradingDayAt(std::time(nullptr)), kSeed);
  const sim::Instrument* rb = Rebar(universe);
  if (front.address().empty() || rb == nullptr) {
    state.SkipWithError("the front did not start");
    return;
  }
  SessionList sessions;
  for (int k = 0; k < n; ++k) {
    const std::string investor = std::to_string(500001 + k);
    if (!front.Ctl({"add-account", "--investor", investor}, kPassword)) {
      state.SkipWithError("cannot add an account");
      return;
    }
    sessions.push_back(std::make_unique<Session>(investor, *rb));
  }
  const long rss_none = front.ResidentKiB();
  const auto storm_start = Clock::now();
  std::string why;
  if (!LoginStorm(sessions, front, &why)) {
    state.SkipWithError(why.c_str());
    return;
  }
  state.counters["storm_ms"] = std::chrono::duration<double, std::milli>(Clock::now() - storm_start).count();
  const long rss_all = front.ResidentKiB();
  std::vector<double> us;
  for (auto _ : state) {
    const double cpu0 = front.CpuMs();
    const auto t0 = Clock::now();
    for (auto& s : sessions) s->StartPipelining();
    std::this_thread::sleep_for(kRun);
    for (auto& s : sessions) s->StopPipelining();
    const double seconds = std::chrono::duration<double>(Clock::now() - t0).count();
    std::this_thread::sleep_for(std::chrono::milliseconds(300));  // the last returns come in
    const double cpu1 = front.CpuMs();
    for (auto& s : sessions) {
      if (s->failed()) state.SkipWithError("an order was refused");
      const auto v = s->TakeLatencies();
      us.insert(us.end(), v.begin(), v.end());
    }
    state.SetIterationTime(seconds);
    state.counters["orders_per_s"] = static_cast<double>(us.size()) / seconds;
    if (cpu0 >= 0 && cpu1 >= 0 && !us.empty())
      state.counters["front_cpu_us_per_order"] = (cpu1 - cpu0) * 1000.0 / static_cast<double>(us.size());
  }
  state.counters["median_us"] = Percentile(us, 0.5);
  state.counters["p99_us"] = Percentile(us, 0.99);
  if (rss_none > 0 && rss_all > 0)
    state.counters["front_kib_per_session"] = static_cast<double>(rss_all - rss_none) / n;
  if (state.range(1) != 0) {
    SteadyOrders(sessions);
    std::this_thread::sleep_for(std::chrono::milliseconds(300));
    std::vector<double> all, own_p99;
    for (auto& s : sessions) {
      const auto v = s->TakeLatencies();
      all.insert(all.end(), v.begin(), v.end());
      own_p99.push_back(Percentile(v, 0.99));
    }
    const double median = Percentile(all, 0.5);
    state.counters["steady_orders"] = static_cast<double>(all.size());
    state.counters["steady_median_us"] = median;
    state.counters["steady_p99_us"] = Percentile(all, 0.99);
    state.counters["worst_session_p99_us"] = *std::max_element(own_p99.begin(), own_p99.end());
    state.counters["sessions_over_3x"] =
        static_cast<double>(std::count_if(own_p99.begin(), own_p99.end(), [&](double p) { return p > 3 * median; }));
  }
  state.counters["front_peak_kib"] = static_cast<double>(front.PeakResidentKiB());
  sessions.clear();
}
BENCHMARK(ConcurrentSessions)
    ->Args({1, 0})
    ->Args({200, 0})
    ->Args({1000, 1})
    ->Iterations(1)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond);

class RatioReporter : public benchmark::ConsoleReporter {
 public:
  void ReportRuns(const std::vector<Run>& runs) override {
    ConsoleReporter::ReportRuns(runs);
    for (const auto& r : runs)
      if (!r.error_occurred)
        for (const auto& [k, c] : r.counters) counters_[r.run_name.args.substr(0, r.run_name.args.find('/')) + "/" + k] = c.value;
  }
  void Finalize() override {
    ConsoleReporter::Finalize();
    auto get = [&](const std::string& k) { return counters_.count(k) ? counters_[k] : 0.0; };
    const double one = get("1/orders_per_s");
    if (one <= 0) return;
    for (const char* n : {"200", "1000"}) {
      const std::string m = n;
      if (get(m + "/orders_per_s") <= 0) continue;
      std::printf("%s sessions / 1 session: throughput %.0f / %.0f first returns per second = %.2fx\n", n,
                  get(m + "/orders_per_s"), one, get(m + "/orders_per_s") / one);
      std::printf("%s sessions / 1 session: median first return %.0f / %.0f us = %.2fx, p99 %.0f / %.0f us = %.2fx\n",
                  n, get(m + "/median_us"), get("1/median_us"), get(m + "/median_us") / get("1/median_us"),
                  get(m + "/p99_us"), get("1/p99_us"), get(m + "/p99_us") / get("1/p99_us"));
      if (get("1/front_cpu_us_per_order") > 0)
        std::printf("%s sessions / 1 session: front CPU per order %.1f / %.1f us = %.2fx\n", n,
                    get(m + "/front_cpu_us_per_order"), get("1/front_cpu_us_per_order"),
                    get(m + "/front_cpu_us_per_order") / get("1/front_cpu_us_per_order"));
      std::printf("%s sessions: login storm %.0f ms, front peak memory (VmHWM) %.0f KiB, %.0f KiB per logged-in "
                  "session\n",
                  n, get(m + "/storm_ms"), get(m + "/front_peak_kib"), get(m + "/front_kib_per_session"));
    }
    if (get("1000/steady_orders") > 0)
      std::printf("1000 sessions, 1 order/s each: %.0f orders, first return median %.0f us, p99 %.0f us; worst "
                  "session's own p99 %.0f us = %.2fx the median of all (sessions over 3x: %.0f)\n",
                  get("1000/steady_orders"), get("1000/steady_median_us"), get("1000/steady_p99_us"),
                  get("1000/worst_session_p99_us"), get("1000/worst_session_p99_us") / get("1000/steady_median_us"),
                  get("1000/sessions_over_3x"));
  }

 private:
  std::map<std::string, double> counters_;
};

// Two threads and a socket per session, and the front's descriptors: the soft limit goes up to
// the hard one.
void RaiseDescriptorLimit() {
  rlimit fds{};
  if (getrlimit(RLIMIT_NOFILE, &fds) != 0 || fds.rlim_cur >= fds.rlim_max) return;
  fds.rlim_cur = fds.rlim_max;
  setrlimit(RLIMIT_NOFILE, &fds);
}

}  // namespace

int main(int argc, char** argv) {
  RaiseDescriptorLimit();
  return orvex::bench::RunWithReporter<RatioReporter>(argc, argv);
}
