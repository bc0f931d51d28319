// What a query costs the front's event loop on a small day against a large one. One investor
// always has the same records (its orders, trades, positions and notices); the other investors'
// orders and trades make up the day: 1,000 orders, then 100,000. Each query goes through
// Front::OnRequest on one in-process session, as the loop runs it; its answer is dropped. The
// ratio of the large day's time to the small day's is printed at the end, per query.
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <cstdio>
#include <cstring>
#include <ctime>
#include <filesystem>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "bench/common/figures.h"
#include "sdk/protocol/wire.h"
#include "simfront/admin/state.h"
#include "simfront/base/log.h"
#include "simfront/base/options.h"
#include "simfront/engine/engine.h"
#include "simfront/front/front.h"
#include "simfront/market/calendar.h"
#include "simfront/market/refdata.h"
#include "simfront/store/store.h"

namespace {

namespace wire = orvex::wire;
namespace sim = orvex::sim;

constexpr std::uint64_t kSeed = 20260101;
constexpr int kOwnOrders = 100;   // the querying investor's, on either day
constexpr int kOwnNotices = 5;
constexpr int kOthers = 50;       // investors who make up the rest of the day
constexpr long kSmallDay = 1000;
constexpr long kLargeDay = 100000;

// A day of `orders` orders in a store of its own, with the front and engine over it.
class Day {
 public:
  explicit Day(long orders) {
    char pattern[] = "/tmp/orvex-queries-bench-XXXXXX";
    dir_ = mkdtemp(pattern) != nullptr ? pattern : "";
    std::string error;
    store_ = sim::Store::Open(dir_ + "/bench.db", &error, false);
    day_ = sim::TradingDayAt(std::time(nullptr));
    universe_ = sim::BuildUniverse(day_, kSeed);
    options_.query_rate = 0;
    for (int k = 0; k <= kOthers; ++k) {
      const sim::NewAccount a{"9999", Investor(k), "bench", "bench-pass-1", 1e12, {}, {}};
      if (!store_ || !sim::CreateAccount(*store_, a, day_, 1000, &error)) return;
    }
    engine_ = std::make_unique<sim::Engine>(*store_, universe_, log_, kSeed, day_);
    if (!engine_->Load(&error)) return;
    front_ = std::make_unique<sim::Front>(options_, *store_, universe_, log_, *engine_);
    engine_->SetSink(front_.get());
    rb_ = orvex::bench::Rebar(universe_);
    if (!store_->Begin()) return;
    // Others trade with each other in pairs at the previous settlement; ours are spread
    // through the day, each bought at the lower limit and cancelled at once.
    const long every = orders / kOwnOrders;
    long own = 0, ref = 0;
    for (long n = 0; n < orders; ++n) {
      if (n % every == 0 && own < kOwnOrders) {
        ++own;
        Insert(0, orvex::bench::Unfilled(*rb_, ++ref, Investor(0)));
        if (own <= kOwnNotices) Notice(own);
        continue;
      }
      const int who = 1 + static_cast<int>(n % kOthers);
      CThostFtdcInputOrderField q = orvex::bench::Unfilled(*rb_, ++ref, Investor(who));
      q.LimitPrice = rb_->market.PreSettlementPrice;
      q.TimeCondition = THOST_FTDC_TC_GFD;
      q.Direction = n % 2 ? THOST_FTDC_D_Sell : THOST_FTDC_D_Buy;
      Insert(who, q);
      if (n % 2000 == 0) store_->Commit(), store_->Begin();
    }
    // Ours trades too, once, so that it has a position and a trade of its own.
    CThostFtdcInputOrderField q = orvex::bench::Unfilled(*rb_, ++ref, Investor(0));
    q.LimitPrice = rb_->market.UpperLimitPrice;
    Insert(0, q);
    ok_ = store_->Commit();
    session_.logged_in = session_.hello_done = true;
    session_.broker = "9999";
    session_.investor = Investor(0);
    session_.front_id = session_.session_id = 1;
  }
  ~Day() {
    front_.reset();
    engine_.reset();
    store_.reset();
    std::error_code ec;
    std::filesystem::remove_all(dir_, ec);
  }
  bool ok() const { return ok_; }

  // One request of the session, answered whole; the bytes of its answer.
  template <class Q>
  std::size_t Ask(std::uint16_t type, const Q& q) {
    std::string frame;
    wire::AppendFrame(frame, type, 0, 1, 1, nullptr, &q, sizeof(q));
    wire::FrameReader reader{wire::Sender::kClient};
    std::memcpy(reader.Reserve(frame.size()), frame.data(), frame.size());
    reader.Commit(frame.size());
    wire::Frame f;
    if (reader.Next(&f) != wire::Check::kOk) return 0;
    front_->OnRequest(session_, f);
    while (front_->ContinueAnswer(session_)) session_.out.clear();
    const std::size_t bytes = session_.out.size();
    session_.out.clear();
    return bytes;
  }

 private:
  static std::string Investor(int k) { return std::to_string(100001 + k); }
  void Insert(int who, CThostFtdcInputOrderField q) {
    engine_->Insert(sim::Caller{1, 1 + who, "9999", Investor(who)}, q);
  }
  void Notice(int n) {
    CThostFtdcTradingNoticeInfoField t{};
    wire::SetText(t.BrokerID, "9999");
    wire::SetText(t.InvestorID, Investor(0));
    wire::SetText(t.FieldContent, "notice " + std::to_string(n));
    t.SequenceNo = n;
    front_->Publish(sim::Topic::kPrivate, "9999", Investor(0), wire::kOnRtnTradingNotice, &t, sizeof(t));
  }

  std::string dir_;
  std::string day_;
  sim::Options options_;
  sim::Log log_;
  sim::Universe universe_;
  std::unique_ptr<sim::Store> store_;
  std::unique_ptr<sim::Engine> engine_;
  std::unique_ptr<sim::Front> front_;
  const sim::Instrument* rb_ = nullptr;
  sim::Session session_;
  bool ok_ = false;
};

Day& DayOf(long orders) {
  static std::map<long, std::unique_ptr<Day>> days;
  auto& d = days[orders];
  if (!d) d = std::make_unique<Day>(orders);
  return *d;
}

template <class Q>
void Query(benchmark::State& state, std::uint16_t type) {
  Day& day = DayOf(state.range(0));
  if (!day.ok()) {
    state.SkipWithError("the day could not be built");
    return;
  }
  const Q q{};
  std::size_t bytes = 0;
  for (auto _ : state) bytes = day.Ask(type, q);
  state.counters["answer_bytes"] = static_cast<double>(bytes);
}

#define QUERY(Name, Field)                                                                                 \
  void Qry##Name(benchmark::State& state) { Query<Field>(state, wire::kReqQry##Name); }                    \
  BENCHMARK(Qry##Name)->Arg(kSmallDay)->Arg(kLargeDay)->Unit(benchmark::kMicrosecond)->MinTime(0.5);
QUERY(TradingNotice, CThostFtdcQryTradingNoticeField)
QUERY(Order, CThostFtdcQryOrderField)
QUERY(Trade, CThostFtdcQryTradeField)
QUERY(InvestorPosition, CThostFtdcQryInvestorPositionField)
QUERY(InvestorPositionDetail, CThostFtdcQryInvestorPositionDetailField)
QUERY(TradingAccount, CThostFtdcQryTradingAccountField)
QUERY(ParkedOrder, CThostFtdcQryParkedOrderField)
#undef QUERY

class RatioReporter : public benchmark::ConsoleReporter {
 public:
  void ReportRuns(const std::vector<Run>& runs) override {
    ConsoleReporter::ReportRuns(runs);
    for (const auto& r : runs)
      if (!r.error_occurred && r.run_type == Run::RT_Iteration)
        times_[r.run_name.function_name][std::stol(r.run_name.args)] = r.GetAdjustedRealTime();
  }
  void Finalize() override {
    ConsoleReporter::Finalize();
    std::printf("query time on a day of %ld orders / on a day of %ld (same investor, same records):\n", kLargeDay,
                kSmallDay);
    for (auto& [name, t] : times_)
      if (t.count(kSmallDay) && t.count(kLargeDay) && t[kSmallDay] > 0)
        std::printf("  %-28s %8.2f us / %8.2f us = %.2fx\n", name.c_str(), t[kLargeDay], t[kSmallDay],
                    t[kLargeDay] / t[kSmallDay]);
  }

 private:
  std::map<std::string, std::map<long, double>> times_;
};

}  // namespace

int main(int argc, char** argv) { return orvex::bench::RunWithReporter<RatioReporter>(argc, argv); }
