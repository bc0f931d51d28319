// The trading engine, measured two ways, each against a baseline of the same run:
//   EngineInsert      limit orders into the engine in-process (validation, matching, positions,
//                     funds, returns built) against PlainMapInsert, the same orders put into a
//                     plain std::map price -> queue book;
//   OrderFirstReturn  ReqOrderInsert through the SDK stand-in to the call of its first OnRtnOrder
//                     from a real orvex_simfront (median and 99th percentile) against RawPingPong,
//                     a loopback TCP ping-pong of the same sizes, with the median of each stage
//                     on the way (stamped by the SDK and the front through the stage trace);
//   OrderBurst        orders sent back to back, each stored before its returns, until every
//                     order's last return has arrived: persisted orders per second;
//   IdleSessionCpu    the CPU a logged-in host process spends per second without traffic.
// Ratios are printed at the end.
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <ctime>
#include <cstdio>
#include <cstring>
#include <deque>
#include <filesystem>
#include <condition_variable>
#include <map>
#include <mutex>
#include <random>
#include <string>
#include <thread>
#include <vector>

#include "ThostFtdcTraderApi.h"
#include "bench/common/bench_front.h"
#include "bench/common/figures.h"
#include "bench/common/ping_pong.h"
#include "bench/common/placement.h"
#include "sdk/protocol/stage_trace.h"
#include "sdk/protocol/wire.h"
#include "simfront/admin/state.h"
#include "simfront/base/log.h"
#include "simfront/engine/engine.h"
#include "simfront/market/calendar.h"
#include "simfront/market/refdata.h"
#include "simfront/store/store.h"

namespace {

namespace wire = orvex::wire;
namespace sim = orvex::sim;
using orvex::bench::Percentile;
using orvex::bench::Rebar;
using orvex::bench::Unfilled;
using Clock = std::chrono::steady_clock;

constexpr std::uint64_t kSeed = 20260101;

std::string TempDir() {
  char pattern[] = "/tmp/orvex-engine-bench-XXXXXX";
  return mkdtemp(pattern) != nullptr ? pattern : "";
}


struct Draft {
  bool buy;
  double price;
  int volume;
};

// Limit orders scattered around the price level: about half cross the other side.
std::vector<Draft> Drafts(std::size_t n, double level, double tick) {
  std::mt19937_64 rng(kSeed);
  std::vector<Draft> v;
  v.reserve(n);
  for (std::size_t k = 0; k < n; ++k) {
    const bool buy = rng() & 1;
    const int offset = static_cast<int>(rng() % 21) - 10;
    v.push_back({buy, level + offset * tick, 1 + static_cast<int>(rng() % 5)});
  }
  return v;
}

class CountingSink : public sim::EngineSink {
 public:
  std::size_t pushes = 0;
  void Push(const std::string&, const std::string&, std::uint16_t, const CThostFtdcRspInfoField*, const void*,
            std::size_t) override {
    ++pushes;
  }
};

constexpr std::size_t kBatch = 20000;

void EngineInsert(benchmark::State& state) {
  const std::string dir = TempDir();
  std::string error;
  auto store = sim::Store::Open(dir + "/bench.db", &error);
  sim::Log log;
  const std::string day = sim::TradingDayAt(std::time(nullptr));
  const sim::Universe universe = sim::BuildUniverse(day, kSeed);
  sim::NewAccount acct{"9999", "100001", "bench", "bench-pass-1", 1e12, {}, {}};
  if (!store || !sim::CreateAccount(*store, acct, day, 1000, &error)) {
    state.SkipWithError(error.c_str());
    return;
  }
  const sim::Instrument* rb = Rebar(universe);
  const auto drafts = Drafts(kBatch, rb->market.PreSettlementPrice, rb->field.PriceTick);
  const sim::Caller caller{1, 1, "9999", "100001"};
  std::size_t orders = 0, refused = 0, pushes = 0;
  long long ref = 0;
  for (auto _ : state) {
    state.PauseTiming();
    sim::Engine engine(*store, universe, log, kSeed, day);
    if (!engine.Load(&error)) {
      state.SkipWithError(error.c_str());
      return;
    }
    CountingSink sink;
    engine.SetSink(&sink);
    state.ResumeTiming();
    for (const Draft& d : drafts) {
      CThostFtdcInputOrderField q{};
      std::memcpy(q.InstrumentID, rb->field.InstrumentID, sizeof(q.InstrumentID));
      wire::SetText(q.OrderRef, std::to_string(++ref));
      q.OrderPriceType = THOST_FTDC_OPT_LimitPrice;
      q.Direction = d.buy ? THOST_FTDC_D_Buy : THOST_FTDC_D_Sell;
      q.CombOffsetFlag[0] = THOST_FTDC_OF_Open;
      q.CombHedgeFlag[0] = THOST_FTDC_HF_Speculation;
      q.LimitPrice = d.price;
      q.VolumeTotalOriginal = d.volume;
      q.TimeCondition = THOST_FTDC_TC_GFD;
      q.VolumeCondition = THOST_FTDC_VC_AV;
      q.ContingentCondition = THOST_FTDC_CC_Immediately;
      refused += engine.Insert(caller, q) != 0;
    }
    orders += drafts.size();
    pushes += sink.pushes;
  }
  state.SetItemsProcessed(static_cast<std::int64_t>(orders));
  state.counters["refused"] = static_cast<double>(refused);
  state.counters["returns_per_order"] = orders ? static_cast<double>(pushes) / static_cast<double>(orders) : 0;
  std::error_code ec;
  std::filesystem::remove_all(dir, ec);
}
BENCHMARK(EngineInsert)->Unit(benchmark::kMillisecond)->MinTime(2.0);

void PlainMapInsert(benchmark::State& state) {
  const std::string day = sim::TradingDayAt(std::time(nullptr));
  const sim::Universe universe = sim::BuildUniverse(day, kSeed);
  const sim::Instrument* rb = Rebar(universe);
  const auto drafts = Drafts(kBatch, rb->market.PreSettlementPrice, rb->field.PriceTick);
  std::size_t orders = 0;
  for (auto _ : state) {
    std::map<std::int64_t, std::deque<std::size_t>> bids, asks;
    std::size_t id = 0;
    for (const Draft& d : drafts) {
      const auto ticks = static_cast<std::int64_t>(d.price / rb->field.PriceTick + 0.5);
      (d.buy ? bids[-ticks] : asks[ticks]).push_back(++id);
    }
    benchmark::DoNotOptimize(bids);
    benchmark::DoNotOptimize(asks);
    orders += drafts.size();
  }
  state.SetItemsProcessed(static_cast<std::int64_t>(orders));
}
BENCHMARK(PlainMapInsert)->Unit(benchmark::kMillisecond)->MinTime(2.0);

// ---- raw loopback ping-pong -------------------------------------------------------------------

constexpr std::size_t kRequestBytes = wire::kHeaderSize + sizeof(CThostFtdcInputOrderField);
constexpr std::size_t kAnswerBytes = wire::kHeaderSize + sizeof(CThostFtdcOrderField);


// Argument: the Placement of the two threads (the benchmark's and the echo thread).
void RawPingPong(benchmark::State& state) {
  int near = -1, far = -1;
  if (!orvex::bench::CpusFor(static_cast<orvex::bench::Placement>(state.range(0)), &near, &far)) {
    state.SkipWithError("placement not available: too few CPUs allowed");
    return;
  }
  orvex::bench::PinnedThread pin(near);
  orvex::bench::LoopbackPingPong ping(kRequestBytes, kAnswerBytes, far);
  if (!pin.ok()) {
    state.SkipWithError("placement refused (sched_setaffinity)");
    return;
  }
  if (!ping.ok()) {
    state.SkipWithError("cannot set up the loopback ping-pong");
    return;
  }
  std::vector<double> us;
  for (auto _ : state) {
    const auto t0 = Clock::now();
    if (!ping.RoundTrip()) {
      state.SkipWithError("ping-pong broke");
      break;
    }
    us.push_back(std::chrono::duration<double, std::micro>(Clock::now() - t0).count());
  }
  state.counters["median_us"] = Percentile(us, 0.5);
  state.counters["p99_us"] = Percentile(us, 0.99);
  state.counters["one_cpu_pct"] = 100 * ping.SameCpuShare();
}
BENCHMARK(RawPingPong)->DenseRange(0, 2)->UseRealTime()->MinTime(1.0);

// ---- through the stand-in and the front -------------------------------------------------------

// A front with a still market, syncing its journal as asked ("full" or "normal").
class Front : public orvex::bench::BenchFront {
 public:
  explicit Front(const char* sync, int cpu = -1)
      : BenchFront({"--tick-ms", "0", "--kdf-iterations", "1000", "--sync", sync}, cpu) {}
};

// A counter the benchmark thread sleeps on until it passes a value.
class Counter {
 public:
  void Bump() {
    {
      std::lock_guard<std::mutex> lock(mu_);
      ++n_;
    }
    cv_.notify_all();
  }
  std::uint64_t load() {
    std::lock_guard<std::mutex> lock(mu_);
    return n_;
  }
  // False after 30 s without reaching `target`.
  bool WaitFor(std::uint64_t target) {
    std::unique_lock<std::mutex> lock(mu_);
    return cv_.wait_for(lock, std::chrono::seconds(30), [&] { return n_ >= target; });
  }

 private:
  std::mutex mu_;
  std::condition_variable cv_;
  std::uint64_t n_ = 0;
};

std::uint64_t Nanos(Clock::time_point t) {
  return static_cast<std::uint64_t>(std::chrono::duration_cast<std::chrono::nanoseconds>(t.time_since_epoch()).count());
}

class BenchSpi : public CThostFtdcTraderSpi {
 public:
  Counter done;    // answers to the set-up requests
  Counter ended;   // orders whose last return (cancelled) arrived
  Counter firsts;  // first returns of orders
  std::atomic<Clock::rep> first_at{0};  // when the latest first return was called
  orvex::trace::StageTrace* trace = nullptr;
  std::atomic<int> last_error{0};
  void OnFrontConnected() override { done.Bump(); }
  void OnRspAuthenticate(CThostFtdcRspAuthenticateField*, CThostFtdcRspInfoField* i, int, bool) override {
    last_error = i ? i->ErrorID : 0;
    done.Bump();
  }
  void OnRspUserLogin(CThostFtdcRspUserLoginField*, CThostFtdcRspInfoField* i, int, bool) override {
    last_error = i ? i->ErrorID : 0;
    done.Bump();
  }
  void OnRspSettlementInfoConfirm(CThostFtdcSettlementInfoConfirmField*, CThostFtdcRspInfoField* i, int, bool) override {
    last_error = i ? i->ErrorID : 0;
    done.Bump();
  }
  void OnRspOrderInsert(CThostFtdcInputOrderField*, CThostFtdcRspInfoField* i, int, bool) override {
    last_error = i ? i->ErrorID : -1;
  }
  void OnRtnOrder(CThostFtdcOrderField* o) override {
    if (o->OrderStatus == THOST_FTDC_OST_Unknown) {
      const auto now = Clock::now();
      if (trace != nullptr) trace->Stamp(orvex::trace::kCallbackEntered, orvex::trace::KeyOf(o->OrderRef), Nanos(now));
      first_at = now.time_since_epoch().count();
      firsts.Bump();
    }
    if (o->OrderStatus == THOST_FTDC_OST_Canceled) ended.Bump();
  }
};

bool Await(Counter& counter, std::uint64_t seen) { return counter.WaitFor(seen + 1); }

// A logged-in, confirmed session, or null.
CThostFtdcTraderApi* Open(const Front& front, BenchSpi& spi) {
  if (front.address().empty()) return nullptr;
  const std::string flow = front.dir() + "/flow";
  CThostFtdcTraderApi* api = CThostFtdcTraderApi::CreateFtdcTraderApi(flow.c_str(), true);
  api->RegisterSpi(&spi);
  api->SubscribePrivateTopic(THOST_TERT_QUICK);
  std::string addr = front.address();
  api->RegisterFront(addr.data());
  api->Init();
  bool ok = Await(spi.done, 0);
  CThostFtdcReqAuthenticateField auth{};
  wire::SetText(auth.BrokerID, "9999");
  wire::SetText(auth.AppID, "retfcz_isvbbp_vhwx");
  wire::SetText(auth.AuthCode, "5829173640281937");
  ok = ok && api->ReqAuthenticate(&auth, 1) == 0 && Await(spi.done, 1) && spi.last_error == 0;
  CThostFtdcReqUserLoginField login{};
  wire::SetText(login.BrokerID, "9999");
  wire::SetText(login.UserID, "100001");
  wire::SetText(login.Password, "bench-pass-1");
  ok = ok && api->ReqUserLogin(&login, 2) == 0 && Await(spi.done, 2) && spi.last_error == 0;
  CThostFtdcSettlementInfoConfirmField confirm{};
  ok = ok && api->ReqSettlementInfoConfirm(&confirm, 3) == 0 && Await(spi.done, 3) && spi.last_error == 0;
  if (!ok) {
    api->Release();
    return nullptr;
  }
  return api;
}

// Each stage of the orders the trace holds whole, from the one before: its median over all of
// them, and over the slowest 1% (where the 99th percentile comes from).
struct StageFigure {
  std::string stage;
  double median_us;
  double slowest_median_us;
};
using Breakdown = std::vector<StageFigure>;
std::map<std::string, Breakdown>& Breakdowns() {
  static std::map<std::string, Breakdown> by_sync;
  return by_sync;
}

Breakdown StageMedians(const orvex::trace::StageTrace& trace, long long orders) {
  namespace tr = orvex::trace;
  std::vector<std::vector<double>> rows;  // per order: the stages' times, then the total
  const long long first = std::max<long long>(1, orders - static_cast<long long>(tr::kRows) + 1);
  for (long long ref = first; ref <= orders; ++ref) {
    const auto key = static_cast<std::uint32_t>(ref);
    std::uint64_t at[tr::kStageCount];
    bool whole = true;
    for (int s = 0; s < tr::kStageCount; ++s) whole = (at[s] = trace.At(static_cast<tr::Stage>(s), key)) != 0 && whole;
    if (!whole) continue;
    std::vector<double>& row = rows.emplace_back();
    for (int s = 1; s < tr::kStageCount; ++s)
      row.push_back((static_cast<double>(at[s]) - static_cast<double>(at[s - 1])) / 1000.0);
    row.push_back((static_cast<double>(at[tr::kStageCount - 1]) - static_cast<double>(at[0])) / 1000.0);
  }
  std::vector<double> totals;
  for (const auto& row : rows) totals.push_back(row.back());
  const double slow = Percentile(totals, 0.99);
  Breakdown b;
  for (int s = 1; s < tr::kStageCount; ++s) {
    std::vector<double> all, slowest;
    for (const auto& row : rows) {
      all.push_back(row[s - 1]);
      if (row.back() >= slow) slowest.push_back(row[s - 1]);
    }
    b.push_back({tr::kStageNames[s], Percentile(all, 0.5), Percentile(slowest, 0.5)});
  }
  return b;
}

// The front and the SDK are told where to stamp through the environment, read when they start.
class TraceFile {
 public:
  explicit TraceFile(bool on) {
    if (!on) return;
    char pattern[] = "/tmp/orvex-stages-XXXXXX";
    const int fd = mkstemp(pattern);
    if (fd < 0) return;
    ::close(fd);
    path_ = pattern;
    if (trace_.Create(path_)) setenv(orvex::trace::kEnvironment, path_.c_str(), 1);
  }
  ~TraceFile() {
    if (!path_.empty()) ::unlink(path_.c_str());
  }
  // Whoever starts from now on stamps nowhere.
  void Close() { unsetenv(orvex::trace::kEnvironment); }
  orvex::trace::StageTrace& trace() { return trace_; }

 private:
  std::string path_;
  orvex::trace::StageTrace trace_;
};

// Arguments: 1 = --sync full, 0 = --sync normal; 1 = stamped through the stage trace; the
// Placement: the host process (this thread and the SDK threads it starts) on one CPU and the
// front on the other, or both on one. The ratios come from the runs without the trace (its
// stamps cost about a microsecond an order), each against the ping-pong of its own placement.
void OrderFirstReturn(benchmark::State& state) {
  const char* sync = state.range(0) ? "full" : "normal";
  const bool traced = state.range(1) != 0;
  int near = -1, far = -1;
  if (!orvex::bench::CpusFor(static_cast<orvex::bench::Placement>(state.range(2)), &near, &far)) {
    state.SkipWithError("placement not available: too few CPUs allowed");
    return;
  }
  orvex::bench::PinnedThread pin(near);
  if (!pin.ok()) {
    state.SkipWithError("placement refused (sched_setaffinity)");
    return;
  }
  TraceFile stages(traced);
  Front front(sync, far);
  BenchSpi spi;
  spi.trace = &stages.trace();
  CThostFtdcTraderApi* api = Open(front, spi);
  stages.Close();
  const sim::Universe universe = sim::BuildUniverse(sim::TradingDayAt(std::time(nullptr)), kSeed);
  if (api == nullptr) {
    state.SkipWithError("cannot log in");
    return;
  }
  std::vector<double> us;
  long long ref = 0;
  for (auto _ : state) {
    auto q = Unfilled(*Rebar(universe), ++ref);
    const std::uint64_t seen = spi.firsts.load();
    stages.trace().ClearRow(static_cast<std::uint32_t>(ref));
    const auto t0 = Clock::now();
    stages.trace().Stamp(orvex::trace::kRequested, static_cast<std::uint32_t>(ref), Nanos(t0));
    if (api->ReqOrderInsert(&q, 0) != 0) {
      state.SkipWithError("request refused");
      break;
    }
    if (!Await(spi.firsts, seen)) {
      state.SkipWithError(("no order return; error " + std::to_string(spi.last_error.load())).c_str());
      break;
    }
    const Clock::time_point t1{Clock::duration{spi.first_at.load()}};
    us.push_back(std::chrono::duration<double, std::micro>(t1 - t0).count());
  }
  api->Release();
  if (traced) {
    std::this_thread::sleep_for(std::chrono::milliseconds(20));  // the front's last stamps
    Breakdowns()[sync] = StageMedians(stages.trace(), ref);
  }
  state.counters["median_us"] = Percentile(us, 0.5);
  state.counters["p99_us"] = Percentile(us, 0.99);
}
BENCHMARK(OrderFirstReturn)
    ->ArgsProduct({{1, 0}, {0}, {0, 1, 2}})
    ->ArgsProduct({{1, 0}, {1}, {0}})
    ->UseRealTime()
    ->MinTime(2.0);

// Arguments: orders per burst; 1 = --sync full, 0 = --sync normal.
void OrderBurst(benchmark::State& state) {
  Front front(state.range(1) ? "full" : "normal");
  BenchSpi spi;
  CThostFtdcTraderApi* api = Open(front, spi);
  const sim::Universe universe = sim::BuildUniverse(sim::TradingDayAt(std::time(nullptr)), kSeed);
  if (api == nullptr) {
    state.SkipWithError("cannot log in");
    return;
  }
  const std::uint64_t burst = static_cast<std::uint64_t>(state.range(0));
  long long ref = 0;
  std::uint64_t sent = 0;
  for (auto _ : state) {
    const std::uint64_t base = spi.ended.load();
    for (std::uint64_t k = 0; k < burst; ++k) {
      auto q = Unfilled(*Rebar(universe), ++ref);
      if (api->ReqOrderInsert(&q, 0) != 0) {
        state.SkipWithError("request refused");
        break;
      }
      ++sent;
    }
    if (!spi.ended.WaitFor(base + burst)) {
      state.SkipWithError("returns missing");
      break;
    }
  }
  api->Release();
  state.SetItemsProcessed(static_cast<std::int64_t>(sent));
  state.counters["lost"] = static_cast<double>(sent - spi.ended.load());
  state.counters["orders_per_s"] =
      benchmark::Counter(static_cast<double>(sent), benchmark::Counter::kIsRate);
}
BENCHMARK(OrderBurst)->Args({10000, 1})->Args({10000, 0})->UseRealTime()->Unit(benchmark::kMillisecond)->Iterations(3);

// A logged-in session without traffic: the CPU time the host process spends per second of it
// (the SDK's threads wake for heartbeats and to look at each other; nothing may spin).
double ProcessCpuMs() {
  timespec t{};
  clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &t);
  return static_cast<double>(t.tv_sec) * 1e3 + static_cast<double>(t.tv_nsec) / 1e6;
}

void IdleSessionCpu(benchmark::State& state) {
  Front front("normal");
  BenchSpi spi;
  CThostFtdcTraderApi* api = Open(front, spi);
  if (api == nullptr) {
    state.SkipWithError("cannot log in");
    return;
  }
  std::this_thread::sleep_for(std::chrono::milliseconds(500));  // the login's traffic is over
  double cpu_ms = 0, wall_s = 0;
  for (auto _ : state) {
    const double c0 = ProcessCpuMs();
    const auto w0 = Clock::now();
    std::this_thread::sleep_for(std::chrono::seconds(5));
    cpu_ms += ProcessCpuMs() - c0;
    wall_s += std::chrono::duration<double>(Clock::now() - w0).count();
  }
  api->Release();
  state.counters["cpu_ms_per_s"] = wall_s > 0 ? cpu_ms / wall_s : 0;
}
BENCHMARK(IdleSessionCpu)->Iterations(1)->UseRealTime()->Unit(benchmark::kMillisecond);

class RatioReporter : public benchmark::ConsoleReporter {
 public:
  void ReportRuns(const std::vector<Run>& runs) override {
    ConsoleReporter::ReportRuns(runs);
    for (const auto& r : runs) {
      if (r.error_occurred) continue;
      if (r.run_type == Run::RT_Aggregate && r.aggregate_name != "mean") continue;
      const std::string name = r.run_name.function_name + (r.run_name.args.empty() ? "" : "/" + r.run_name.args);
      times_[name] = r.GetAdjustedRealTime();
      for (const auto& [k, c] : r.counters) counters_[name + "/" + k] = c.value;
    }
  }
  void Finalize() override {
    ConsoleReporter::Finalize();
    if (times_.count("EngineInsert") && times_.count("PlainMapInsert") && times_["PlainMapInsert"] > 0)
      std::printf("engine insert / plain std::map insert of %zu orders: %.1fx the time\n", kBatch,
                  times_["EngineInsert"] / times_["PlainMapInsert"]);
    if (counters_.count("IdleSessionCpu/cpu_ms_per_s"))
      std::printf("idle logged-in host process: %.3f ms of CPU per second (%.3f%% of a core)\n",
                  counters_["IdleSessionCpu/cpu_ms_per_s"], counters_["IdleSessionCpu/cpu_ms_per_s"] / 10.0);
    for (const char* sync : {"1", "0"}) {
      const char* name = sync[0] == '1' ? "full" : "normal";
      for (int p = 0; p < 3; ++p) {
        const std::string place = std::to_string(p);
        const std::string base = "RawPingPong/" + place;
        const std::string k = std::string("OrderFirstReturn/") + sync + "/0/" + place;
        const char* where = orvex::bench::PlacementName(static_cast<orvex::bench::Placement>(p));
        const double raw = counters_[base + "/median_us"], raw99 = counters_[base + "/p99_us"];
        const double ours = counters_[k + "/median_us"], ours99 = counters_[k + "/p99_us"];
        if (raw <= 0 || ours <= 0) {
          std::printf("--sync %s, %s: not measured (see the errors above)\n", name, where);
          continue;
        }
        std::printf("--sync %s, %s: first order return median %.1f us (p99 %.1f us) / ping-pong median %.1f us "
                    "(p99 %.1f us): median %.2fx, p99 %.2fx\n",
                    name, where, ours, ours99, raw, raw99, ours / raw, ours99 / raw99);
        if (p == 0)
          std::printf("    the unpinned ping-pong's two threads were on one CPU in %.0f%% of its round trips\n",
                      counters_[base + "/one_cpu_pct"]);
      }
      const auto b = Breakdowns().find(name);
      if (b == Breakdowns().end()) continue;
      std::printf("    stamped through the stage trace (unpinned): median %.1f us\n",
                  counters_[std::string("OrderFirstReturn/") + sync + "/1/0/median_us"]);
      std::printf("    %-32s %9s %14s\n", "stage (from the one before)", "median", "slowest 1%");
      for (const StageFigure& f : b->second)
        std::printf("    %-32s %6.1f us %11.1f us\n", f.stage.c_str(), f.median_us, f.slowest_median_us);
    }
  }

 private:
  std::map<std::string, double> times_;
  std::map<std::string, double> counters_;
};

}  // namespace

int main(int argc, char** argv) { return orvex::bench::RunWithReporter<RatioReporter>(argc, argv); }
