// Load on one orvex_simfront: N sessions, each of its own account. Measured in the same run for
// 1, 200 and 1,000 sessions, all logged in at once (a login storm: its duration and the front's
// peak memory), then each placing orders one after another (the next as soon as the last one's
// first return arrives) for a few seconds: the front's throughput (first returns per second), the
// median and 99th percentile first return, the front's CPU time (user + system, from
// /proc/<pid>/stat) per order answered and its resident memory per logged-in connection. With
// 1,000 sessions a steady phase follows: one order per second per session, spread evenly over the
// second, for the first returns of a lightly loaded front and whether any session starves: each
// session's own 99th percentile (over one sample a second of the phase) against the median of
// all returns and against the median of the sessions' own 99th percentiles, and each session's
// count of slow returns against what chance alone gives the unluckiest of them. First, the floor
// under one session's CPU per order: a bare epoll echo of the same bytes on the same CPUs.
//
// The sessions are raw protocol clients (sdk/tests/crowd.h) driven from one thread, as a front
// sees them from as many separate machines: a thousand SDK instances would put two thousand
// client threads on the front's two cores, and the latencies would measure their scheduling.
// Placement: the front (event loop and hashing workers) pinned to the first CPU allowed, the
// driving thread to the second (both unpinned on a single CPU).
//
//   orvex_load_bench [--steady-seconds=N] [--dump-steady=FILE]
//     N seconds of steady phase (default 40: 40 samples per session); FILE gets every sample of
//     it as "session,sent_ms,us" (to see whether slow returns come together, i.e. the front
//     stalled, or one session at a time); benchmark flags as usual
#include <arpa/inet.h>
#include <benchmark/benchmark.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <sys/epoll.h>
#include <sys/resource.h>
#include <sys/socket.h>
#include <time.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <map>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "bench/common/bench_front.h"
#include "bench/common/figures.h"
#include "bench/common/placement.h"
#include "sdk/protocol/wire.h"
#include "sdk/tests/crowd.h"
#include "simfront/market/calendar.h"
#include "simfront/market/refdata.h"

namespace {

namespace wire = orvex::wire;
namespace sim = orvex::sim;
using orvex::bench::Percentile;
using orvex::bench::Rebar;
using orvex::test::Crowd;
using Clock = std::chrono::steady_clock;

constexpr std::uint64_t kSeed = 20260101;
constexpr auto kRun = std::chrono::seconds(3);
constexpr auto kStormLimit = std::chrono::seconds(120);
constexpr const char* kPassword = "load-pass-1";
// Logins kept in flight during the storm: the front queues checks beyond its two hashing workers,
// so more in flight only lengthens the queue, not the storm.
constexpr std::size_t kLoginsInFlight = 16;
int steady_seconds = 40;
std::string steady_dump;  // --dump-steady=FILE: every steady sample as "session,sent_ms,us"

std::string InvestorOf(std::size_t k) { return std::to_string(500001 + k); }

// The sessions' orders: one in flight per session at most, each timed from its send to its
// first return (OnRtnOrder, status unknown).
class Orders {
 public:
  Orders(Crowd& crowd, const sim::Instrument& rb) : crowd_(crowd), rb_(rb), links_(crowd.size()) {}

  void Send(std::size_t k) {
    Link& l = links_[k];
    if (l.outstanding) return;
    l.outstanding = true;
    l.sent_at = Clock::now();
    if (!crowd_.Send(k, wire::kReqOrderInsert, orvex::bench::Unfilled(rb_, ++l.ref, InvestorOf(k)), 0))
      failed_ = true;
  }
  void OnFrame(std::size_t k, const wire::Frame& f) {
    if (f.header.type == wire::kRspOrderInsert || f.header.type == wire::kOnErrRtnOrderInsert) failed_ = true;
    if (f.header.type != wire::kOnRtnOrder) return;
    const auto* o = reinterpret_cast<const CThostFtdcOrderField*>(f.body);
    Link& l = links_[k];
    if (o->OrderStatus != THOST_FTDC_OST_Unknown || !l.outstanding || std::atoll(o->OrderRef) != l.ref) return;
    l.us.push_back(std::chrono::duration<double, std::micro>(Clock::now() - l.sent_at).count());
    l.sent.push_back(l.sent_at);
    l.outstanding = false;
    if (pipelining_) Send(k);
  }
  // Pumps for `d`, every session sending its next order as soon as the last is answered.
  void Pipeline(Clock::duration d) {
    pipelining_ = true;
    for (std::size_t k = 0; k < links_.size(); ++k) Send(k);
    PumpFor(d);
    pipelining_ = false;
  }
  // One order a second per session, the sessions spread evenly over the second.
  void Steady(std::chrono::seconds d) {
    const auto t0 = Clock::now();
    const auto gap = std::chrono::duration_cast<Clock::duration>(std::chrono::seconds(1)) / links_.size();
    const auto on = [this](std::size_t k, const wire::Frame& f) { OnFrame(k, f); };
    for (auto round = t0; round < t0 + d; round += std::chrono::seconds(1)) {
      for (std::size_t k = 0; k < links_.size();) {
        const auto due = round + gap * k;
        const auto now = Clock::now();
        if (now >= due) {
          Send(k++);
          continue;
        }
        crowd_.Pump(due - now >= std::chrono::milliseconds(1) ? 1 : 0, on);
      }
    }
  }
  void PumpFor(Clock::duration d) {
    const auto until = Clock::now() + d;
    while (Clock::now() < until) crowd_.Pump(1, [this](std::size_t k, const wire::Frame& f) { OnFrame(k, f); });
  }
  // Latencies in microseconds per session since the last call.
  std::vector<std::vector<double>> Take() {
    std::vector<std::vector<double>> v;
    for (Link& l : links_) {
      v.push_back(std::exchange(l.us, {}));
      l.sent.clear();
    }
    return v;
  }
  // Writes the samples not yet taken as "session,sent_ms,us", sent_ms from `t0`.
  void Dump(const std::string& path, Clock::time_point t0) {
    FILE* f = std::fopen(path.c_str(), "w");
    for (std::size_t k = 0; f != nullptr && k < links_.size(); ++k)
      for (std::size_t i = 0; i < links_[k].us.size(); ++i)
        std::fprintf(f, "%zu,%.3f,%.1f\n", k,
                     std::chrono::duration<double, std::milli>(links_[k].sent[i] - t0).count(), links_[k].us[i]);
    if (f != nullptr) std::fclose(f);
    for (Link& l : links_) l.sent.clear();
  }
  bool failed() const { return failed_; }

 private:
  struct Link {
    long long ref = 0;
    bool outstanding = false;
    Clock::time_point sent_at;
    std::vector<double> us;
    std::vector<Clock::time_point> sent;  // of each of `us`
  };
  Crowd& crowd_;
  const sim::Instrument& rb_;
  std::vector<Link> links_;
  bool pipelining_ = false;
  bool failed_ = false;
};

// The most slow returns any of `sessions` sessions of `samples` orders each gets by chance alone,
// 19 times in 20, when every return is slow with the same probability `share`: the least k with
// P(Binomial(samples, share) <= k) ^ sessions >= 0.95. A session served worse than the others
// gets more than that.
std::size_t ChanceBound(std::size_t sessions, std::size_t samples, double share) {
  if (share <= 0) return 0;
  if (share >= 1) return samples;
  double pmf = std::pow(1 - share, static_cast<double>(samples)), cdf = pmf;
  for (std::size_t k = 0; k < samples; ++k) {
    if (std::pow(cdf, static_cast<double>(sessions)) >= 0.95) return k;
    pmf *= static_cast<double>(samples - k) / static_cast<double>(k + 1) * share / (1 - share);
    cdf += pmf;
  }
  return samples;
}

std::vector<double> Flatten(const std::vector<std::vector<double>>& per) {
  std::vector<double> all;
  for (const auto& v : per) all.insert(all.end(), v.begin(), v.end());
  return all;
}

// The machine's own pauses: a thread on each of the two CPUs, alone (the front and the crowd idle),
// notes every gap of over 50 us in reading the clock. A virtual machine's CPU is taken away now
// and then; an order sent meanwhile is late whatever the front does.
std::vector<double> MachinePauses(int cpu_a, int cpu_b, std::chrono::seconds span) {
  std::vector<double> gaps[2];
  auto spin = [span](int cpu, std::vector<double>* out) {
    orvex::bench::PinCallingThread(cpu);
    const auto end = Clock::now() + span;
    for (auto last = Clock::now(); last < end;) {
      const auto now = Clock::now();
      const double us = std::chrono::duration<double, std::micro>(now - last).count();
      if (us > 50) out->push_back(us);
      last = now;
    }
  };
  std::thread a(spin, cpu_a, &gaps[0]), b(spin, cpu_b, &gaps[1]);
  a.join();
  b.join();
  gaps[0].insert(gaps[0].end(), gaps[1].begin(), gaps[1].end());
  return gaps[0];
}

// What the kernel alone costs one pipelining session's order, without the front: a thread on the
// front's CPU serving one loopback connection as the front's loop does (epoll_wait, one recv, one
// send), answering each request of an order's size with the bytes of its three returns. Its own
// CPU per round trip is the floor under the front's CPU per order at one session.
void EchoFloor(benchmark::State& state) {
  int echo_cpu = -1, driver_cpu = -1;
  orvex::bench::CpusFor(orvex::bench::Placement::kCrossCpu, &echo_cpu, &driver_cpu);
  const CThostFtdcInputOrderField order{};
  const CThostFtdcOrderField ret{};
  std::string request, answer;
  wire::AppendFrame(request, wire::kReqOrderInsert, 0, 1, 1, nullptr, &order, sizeof(order));
  for (int k = 0; k < 3; ++k) wire::AppendFrame(answer, wire::kOnRtnOrder, wire::kPrivateTopic, 0, 1, nullptr, &ret, sizeof(ret));
  const int listener = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
  sockaddr_in a{};
  a.sin_family = AF_INET;
  a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  socklen_t len = sizeof(a);
  if (::bind(listener, reinterpret_cast<sockaddr*>(&a), sizeof(a)) != 0 || ::listen(listener, 1) != 0 ||
      ::getsockname(listener, reinterpret_cast<sockaddr*>(&a), &len) != 0) {
    state.SkipWithError("no loopback listener");
    return;
  }
  std::atomic<double> echo_cpu_ms{0};
  std::thread echo([&] {
    orvex::bench::PinCallingThread(echo_cpu);
    const int fd = ::accept4(listener, nullptr, nullptr, SOCK_NONBLOCK | SOCK_CLOEXEC);
    if (fd < 0) return;
    const int one = 1;
    ::setsockopt(fd, IPPROTO_TCP, TCP_NODELAY, &one, sizeof(one));
    const int ep = ::epoll_create1(EPOLL_CLOEXEC);
    epoll_event ev{};
    ev.events = EPOLLIN;
    ::epoll_ctl(ep, EPOLL_CTL_ADD, fd, &ev);
    std::vector<char> in(64 * 1024);
    std::size_t pending = 0;
    timespec t0{}, t1{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t0);
    for (;;) {
      if (::epoll_wait(ep, &ev, 1, 2) <= 0) continue;  // the front's loop waits 2 ms in a transaction
      const ssize_t n = ::recv(fd, in.data(), in.size(), 0);
      if (n == 0 || (n < 0 && errno != EAGAIN && errno != EINTR)) break;
      if (n < 0) continue;
      pending += static_cast<std::size_t>(n);
      for (; pending >= request.size(); pending -= request.size())
        if (::send(fd, answer.data(), answer.size(), MSG_NOSIGNAL) != static_cast<ssize_t>(answer.size())) break;
    }
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t1);
    echo_cpu_ms = (t1.tv_sec - t0.tv_sec) * 1e3 + (t1.tv_nsec - t0.tv_nsec) / 1e6;
    ::close(ep);
    ::close(fd);
  });
  orvex::bench::PinnedThread pinned(driver_cpu);
  const int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
  const int one = 1;
  ::setsockopt(fd, IPPROTO_TCP, TCP_NODELAY, &one, sizeof(one));
  std::size_t round_trips = 0;
  if (::connect(fd, reinterpret_cast<sockaddr*>(&a), sizeof(a)) == 0) {
    std::vector<char> back(answer.size());
    for (auto _ : state) {
      const auto t0 = Clock::now();
      while (Clock::now() - t0 < kRun) {
        if (::send(fd, request.data(), request.size(), MSG_NOSIGNAL) != static_cast<ssize_t>(request.size())) break;
        std::size_t got = 0;
        while (got < back.size()) {
          const ssize_t n = ::recv(fd, back.data() + got, back.size() - got, 0);
          if (n <= 0) break;
          got += static_cast<std::size_t>(n);
        }
        if (got < back.size()) break;
        ++round_trips;
      }
      state.SetIterationTime(std::chrono::duration<double>(Clock::now() - t0).count());
    }
  }
  ::close(fd);
  echo.join();
  ::close(listener);
  if (round_trips == 0) {
    state.SkipWithError("no round trip");
    return;
  }
  state.counters["echo_cpu_us_per_round_trip"] = echo_cpu_ms * 1000.0 / static_cast<double>(round_trips);
  state.counters["round_trips_per_s"] = static_cast<double>(round_trips) / std::chrono::duration<double>(kRun).count();
}
BENCHMARK(EchoFloor)->Iterations(1)->UseManualTime()->Unit(benchmark::kMillisecond);

// Arguments: number of sessions; 1 = a steady phase after the pipelined one.
void ConcurrentSessions(benchmark::State& state) {
  const auto n = static_cast<std::size_t>(state.range(0));
  int front_cpu = -1, driver_cpu = -1;
  orvex::bench::CpusFor(orvex::bench::Placement::kCrossCpu, &front_cpu, &driver_cpu);
  orvex::bench::BenchFront front({"--tick-ms", "0", "--kdf-iterations", "1000", "--max-connections", "1100"},
                                 front_cpu);
  orvex::bench::PinnedThread pinned(driver_cpu);
  const sim::Universe universe = sim::BuildUniverse(sim::TradingDayAt(std::time(nullptr)), kSeed);
  const sim::Instrument* rb = Rebar(universe);
  if (front.address().empty() || rb == nullptr) {
    state.SkipWithError("the front did not start");
    return;
  }
  for (std::size_t k = 0; k < n; ++k) {
    if (!front.Ctl({"add-account", "--investor", InvestorOf(k)}, kPassword)) {
      state.SkipWithError("cannot add an account");
      return;
    }
  }
  const long rss_none = front.ResidentKiB();
  Crowd crowd(std::atoi(front.address().substr(front.address().rfind(':') + 1).c_str()));
  const auto storm_start = Clock::now();
  std::string why;
  if (!crowd.Connect(n) || !crowd.LogIn(0, n, InvestorOf, kPassword, kLoginsInFlight, kStormLimit, &why)) {
    state.SkipWithError(("login storm: " + (why.empty() ? std::string("cannot connect") : why)).c_str());
    return;
  }
  state.counters["storm_ms"] = std::chrono::duration<double, std::milli>(Clock::now() - storm_start).count();
  const long rss_all = front.ResidentKiB();
  Orders orders(crowd, *rb);
  std::vector<double> us;
  for (auto _ : state) {
    const double cpu0 = front.CpuMs();
    const auto t0 = Clock::now();
    orders.Pipeline(kRun);
    const double seconds = std::chrono::duration<double>(Clock::now() - t0).count();
    orders.PumpFor(std::chrono::milliseconds(300));  // the last returns come in
    const double cpu1 = front.CpuMs();
    us = Flatten(orders.Take());
    if (orders.failed()) state.SkipWithError("an order was refused");
    state.SetIterationTime(seconds);
    state.counters["orders_per_s"] = static_cast<double>(us.size()) / seconds;
    if (cpu0 >= 0 && cpu1 >= 0 && !us.empty())
      state.counters["front_cpu_us_per_order"] = (cpu1 - cpu0) * 1000.0 / static_cast<double>(us.size());
  }
  state.counters["median_us"] = Percentile(us, 0.5);
  state.counters["p99_us"] = Percentile(us, 0.99);
  if (rss_none > 0 && rss_all > 0)
    state.counters["front_kib_per_session"] = static_cast<double>(rss_all - rss_none) / static_cast<double>(n);
  if (state.range(1) != 0) {
    // Two spinning threads on one CPU would count each other's turns: only with two CPUs.
    constexpr auto kProbe = std::chrono::seconds(5);
    const bool probed = front_cpu >= 0 && driver_cpu >= 0 && front_cpu != driver_cpu;
    const std::vector<double> pauses = probed ? MachinePauses(front_cpu, driver_cpu, kProbe) : std::vector<double>{};
    const auto steady_start = Clock::now();
    const double steady_cpu0 = front.CpuMs();
    orders.Steady(std::chrono::seconds(steady_seconds));
    orders.PumpFor(std::chrono::milliseconds(300));
    const double steady_cpu1 = front.CpuMs();
    if (!steady_dump.empty()) orders.Dump(steady_dump, steady_start);
    const auto per = orders.Take();
    const std::vector<double> all = Flatten(per);
    std::vector<double> own_p99, own_median;
    std::size_t fewest = all.size();
    for (const auto& v : per) {
      own_p99.push_back(Percentile(v, 0.99));
      own_median.push_back(Percentile(v, 0.5));
      fewest = std::min(fewest, v.size());
    }
    const double median = Percentile(all, 0.5);
    state.counters["steady_orders"] = static_cast<double>(all.size());
    if (steady_cpu0 >= 0 && steady_cpu1 >= 0 && !all.empty())
      state.counters["steady_front_cpu_us_per_order"] =
          (steady_cpu1 - steady_cpu0) * 1000.0 / static_cast<double>(all.size());
    state.counters["steady_fewest_per_session"] = static_cast<double>(fewest);
    state.counters["steady_median_us"] = median;
    state.counters["steady_p99_us"] = Percentile(all, 0.99);
    state.counters["worst_session_median_us"] = *std::max_element(own_median.begin(), own_median.end());
    state.counters["worst_session_p99_us"] = *std::max_element(own_p99.begin(), own_p99.end());
    state.counters["sessions_over_3x"] =
        static_cast<double>(std::count_if(own_p99.begin(), own_p99.end(), [&](double p) { return p > 3 * median; }));
    // Served worse than the others: a session's own p99 against the typical session's own p99,
    // which carries the machine's pauses as much as any session's.
    const double typical_p99 = Percentile(own_p99, 0.5);
    state.counters["typical_session_p99_us"] = typical_p99;
    state.counters["sessions_over_3x_typical_p99"] = static_cast<double>(
        std::count_if(own_p99.begin(), own_p99.end(), [&](double p) { return p > 3 * typical_p99; }));
    // Whether slow returns fall on some sessions more than on others: each session's count of
    // returns over 3x the median against what chance alone would give the unluckiest one.
    std::vector<std::size_t> slow_counts, sizes;
    std::size_t slow_total = 0;
    for (const auto& v : per) {
      slow_counts.push_back(static_cast<std::size_t>(std::count_if(v.begin(), v.end(), [&](double u) { return u > 3 * median; })));
      slow_total += slow_counts.back();
      sizes.push_back(v.size());
    }
    if (!per.empty() && !all.empty()) {
      std::nth_element(sizes.begin(), sizes.begin() + static_cast<std::ptrdiff_t>(sizes.size() / 2), sizes.end());
      const std::size_t bound = ChanceBound(per.size(), sizes[sizes.size() / 2],
                                            static_cast<double>(slow_total) / static_cast<double>(all.size()));
      state.counters["most_slow_in_a_session"] = static_cast<double>(*std::max_element(slow_counts.begin(), slow_counts.end()));
      state.counters["chance_bound_95"] = static_cast<double>(bound);
      state.counters["sessions_over_chance"] = static_cast<double>(
          std::count_if(slow_counts.begin(), slow_counts.end(), [&](std::size_t c) { return c > bound; }));
    }
    // A return over 3x the median was held up by over 2x the median: the machine alone holds a
    // thread up that long this often.
    state.counters["steady_over_3x_per_s"] = static_cast<double>(slow_total) / steady_seconds;
    state.counters["steady_over_3x_pct"] =
        100.0 * static_cast<double>(slow_total) / static_cast<double>(std::max<std::size_t>(all.size(), 1));
    if (probed) {
      const double probe_s = std::chrono::duration<double>(kProbe).count();
      double paused_us = 0;
      std::size_t long_pauses = 0;
      for (double u : pauses) {
        if (u <= 2 * median) continue;
        ++long_pauses;
        paused_us += u;
      }
      state.counters["machine_pauses_over_2x_per_s"] = static_cast<double>(long_pauses) / probe_s;
      // An order sent at a random moment is late by that much about as often as one CPU or the
      // other is paused: the share of the time in such pauses, the two CPUs' added.
      state.counters["machine_paused_pct"] = 100.0 * paused_us / (probe_s * 1e6);
    }
  }
  if (orders.failed()) state.SkipWithError("an order was refused");
  state.counters["front_peak_kib"] = static_cast<double>(front.PeakResidentKiB());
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
    if (get("/echo_cpu_us_per_round_trip") > 0 && get("1/front_cpu_us_per_order") > 0)
      std::printf("1 session: front CPU per order %.1f us; an epoll echo of the same bytes on the same CPUs, "
                  "%.1f us per round trip (%.0f%% of it)\n",
                  get("1/front_cpu_us_per_order"), get("/echo_cpu_us_per_round_trip"),
                  100.0 * get("/echo_cpu_us_per_round_trip") / get("1/front_cpu_us_per_order"));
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
      std::printf("1000 sessions, 1 order/s each: %.0f orders (at least %.0f per session), first return median "
                  "%.0f us, p99 %.0f us; worst session's own median %.0f us, own p99 %.0f us = %.2fx the median "
                  "of all (sessions over 3x: %.0f)\n",
                  get("1000/steady_orders"), get("1000/steady_fewest_per_session"), get("1000/steady_median_us"),
                  get("1000/steady_p99_us"), get("1000/worst_session_median_us"), get("1000/worst_session_p99_us"),
                  get("1000/worst_session_p99_us") / get("1000/steady_median_us"), get("1000/sessions_over_3x"));
    if (get("1000/steady_front_cpu_us_per_order") > 0)
      std::printf("1000 sessions, 1 order/s each: front CPU per order %.1f us\n",
                  get("1000/steady_front_cpu_us_per_order"));
    if (get("1000/typical_session_p99_us") > 0)
      std::printf("1000 sessions, 1 order/s each: the median of the sessions' own p99s %.0f us; sessions whose own "
                  "p99 is over 3x that: %.0f\n",
                  get("1000/typical_session_p99_us"), get("1000/sessions_over_3x_typical_p99"));
    if (counters_.count("1000/chance_bound_95"))
      std::printf("1000 sessions, 1 order/s each: returns over 3x the median, the most in one session %.0f; by "
                  "chance alone the unluckiest session would have at most %.0f, 19 times in 20; sessions over "
                  "that: %.0f\n",
                  get("1000/most_slow_in_a_session"), get("1000/chance_bound_95"), get("1000/sessions_over_chance"));
    if (counters_.count("1000/machine_pauses_over_2x_per_s"))
      std::printf("1000 sessions, 1 order/s each: %.1f returns a second over 3x the median (%.2f%% of them); the "
                  "machine alone, idle, paused a thread for over 2x the median %.1f times a second, %.2f%% of the "
                  "time (both CPUs)\n",
                  get("1000/steady_over_3x_per_s"), get("1000/steady_over_3x_pct"),
                  get("1000/machine_pauses_over_2x_per_s"), get("1000/machine_paused_pct"));
  }

 private:
  std::map<std::string, double> counters_;
};

// A socket per session: the soft limit goes up to the hard one.
void RaiseDescriptorLimit() {
  rlimit fds{};
  if (getrlimit(RLIMIT_NOFILE, &fds) != 0 || fds.rlim_cur >= fds.rlim_max) return;
  fds.rlim_cur = fds.rlim_max;
  setrlimit(RLIMIT_NOFILE, &fds);
}

}  // namespace

int main(int argc, char** argv) {
  RaiseDescriptorLimit();
  // Our own flag, taken out before the benchmark library reads the rest.
  int kept = 1;
  for (int i = 1; i < argc; ++i) {
    if (std::strncmp(argv[i], "--steady-seconds=", 17) == 0) {
      steady_seconds = std::max(1, std::atoi(argv[i] + 17));
    } else if (std::strncmp(argv[i], "--dump-steady=", 14) == 0) {
      steady_dump = argv[i] + 14;
    } else {
      argv[kept++] = argv[i];
    }
  }
  argc = kept;
  return orvex::bench::RunWithReporter<RatioReporter>(argc, argv);
}
