// The desktop client's speed, each figure against a baseline measured in the same run:
//  - 100,000 keyed rows put into a list, then 100,000 updates of them, against the same work on
//    a std::unordered_map from key to cells;
//  - painting a frame of a 100,000-row list against a 100-row list;
//  - the longest stall of the window thread's event loop while 10,000 order returns arrive;
//  - "全部撤单" of 200 working orders and "清仓" of 20 positions against a simulated front: the
//    longest stall, and the wall time against the pauses the screens prescribe.
//
//   QT_QPA_PLATFORM=offscreen orvex_client_bench [benchmark flags]
#include <benchmark/benchmark.h>

#include <QApplication>
#include <QElapsedTimer>
#include <QImage>
#include <QPainter>
#include <QTemporaryDir>
#include <QTimer>
#include <atomic>
#include <cstdio>
#include <map>
#include <string>
#include <thread>
#include <unordered_map>
#include <vector>

#include "ThostFtdcUserApiDataType.h"
#include "bench/common/bench_front.h"
#include "demo/core/list_models.h"
#include "demo/core/lists.h"
#include "demo/ui/list_grid.h"
#include "demo/ui/testing/client_driver.h"
#include "trader/records/byte_record.h"

namespace {

using namespace orvex::client;
using namespace orvex::client::ui;

// Also PaintFrame's larger argument. Finalize looks that run up by the literal name
// "PaintFrame/100000/...", so a change here needs the same change there, or the ratio is silently
// not printed.
constexpr int kRows = 100000;

// Only the two identifiers depend on `i`: for i = 7, OrderSysID is "100007" and OrderRef
// "3421507". A second call with the same `i` and another status is therefore a later return of the
// same order, which the benchmarks rely on to turn it into an update instead of a new row.
CThostFtdcOrderField OrderReturn(int i, char status) {
  CThostFtdcOrderField o{};
  std::snprintf(o.InstrumentID, sizeof o.InstrumentID, "SA701");
  std::snprintf(o.ExchangeID, sizeof o.ExchangeID, "CZCE");
  std::snprintf(o.OrderSysID, sizeof o.OrderSysID, "%d", 100000 + i);
  std::snprintf(o.OrderRef, sizeof o.OrderRef, "%d", 3421500 + i);
  std::snprintf(o.InsertTime, sizeof o.InsertTime, "09:30:15");
  std::snprintf(o.StatusMsg, sizeof o.StatusMsg, "%s", status == THOST_FTDC_OST_AllTraded ? "全部成交" : "未成交");
  o.CombOffsetFlag[0] = THOST_FTDC_OF_Open;
  o.Direction = THOST_FTDC_D_Buy;
  o.LimitPrice = 1300;
  o.VolumeTotalOriginal = 1;
  o.OrderStatus = status;
  o.ContingentCondition = THOST_FTDC_CC_Immediately;
  return o;
}

// Order rows as the window thread receives them: record, key and text made on the callback thread.
std::vector<Prepared<OrderRecord>> Rows(char status) {
  std::vector<Prepared<OrderRecord>> rows;
  rows.reserve(kRows);
  // Rows go in by ascending index, so two calls with different statuses give vectors that match
  // position by position.
  for (int i = 0; i < kRows; ++i)
    rows.push_back(Prepare(OrdersTable(kTodayOrdersList), OrderRecord{OrderReturn(i, status), "纯碱"}));
  return rows;
}

void MapPutsAndUpdates(benchmark::State& state) {
  const auto first = Rows(THOST_FTDC_OST_NoTradeQueueing);
  const auto second = Rows(THOST_FTDC_OST_AllTraded);
  for (auto _ : state) {
    std::unordered_map<std::string, Cells> map;
    for (const auto& row : first) map[row.key] = row.cells;
    for (const auto& row : second) map[row.key] = row.cells;
    benchmark::DoNotOptimize(map.size());
  }
}
BENCHMARK(MapPutsAndUpdates)->Unit(benchmark::kMillisecond)->MinTime(2.0);

// The same rows through the list's model, which keeps each row's record beside its text, and a
// shown grid that follows it.
void ListGridPutsAndUpdates(benchmark::State& state) {
  const auto first = Rows(THOST_FTDC_OST_NoTradeQueueing);
  const auto second = Rows(THOST_FTDC_OST_AllTraded);
  for (auto _ : state) {
    // The model is declared before the grid that refers to it, so the grid is destroyed first.
    // Building, showing and destroying both is timed along with the puts.
    ListModel<OrderRecord> model(OrdersTable(kTodayOrdersList));
    ListGrid grid(model);
    grid.resize(700, 400);
    grid.show();
    for (const auto& row : first) model.Put(row);
    for (const auto& row : second) model.Put(row);
    benchmark::DoNotOptimize(grid.Count());
  }
}
BENCHMARK(ListGridPutsAndUpdates)->Unit(benchmark::kMillisecond)->MinTime(2.0);

// The argument is the number of rows. The list is filled before the loop and the grid keeps the
// same 700 x 400 size for both arguments, so a ratio near 1 means that painting does not slow down
// with the length of the list.
void PaintFrame(benchmark::State& state) {
  ListModel<OrderRecord> model(OrdersTable(kTodayOrdersList));
  ListGrid grid(model);
  grid.resize(700, 400);
  grid.show();
  std::vector<OrderRecord> rows;
  for (int i = 0; i < state.range(0); ++i) rows.push_back({OrderReturn(i, THOST_FTDC_OST_NoTradeQueueing), "纯碱"});
  model.SetAll(std::move(rows));
  QImage image(grid.size(), QImage::Format_ARGB32);
  for (auto _ : state) {
    // The painter ends with each pass of the loop. It has to, because an image can have only one
    // active painter at a time.
    QPainter painter(&image);
    grid.render(&painter);
  }
}
BENCHMARK(PaintFrame)->Arg(100)->Arg(kRows)->Unit(benchmark::kMicrosecond)->MinTime(2.0);

// Measures the longest gap between ticks of a 1 ms timer while `work` runs and `done` is not.
struct StallMeter {
  // The timer fires in the thread that creates the meter, and only while that thread's event loop
  // runs, so the meter belongs on the window thread. Ticks at 5 ms and 47 ms give a gap of 42 ms.
  // A gap counts once the tick that ends it has run, and an idle loop still shows the timer's own
  // interval of about 1 ms.
  QElapsedTimer clock;
  qint64 last = 0;
  qint64 longest = 0;
  QTimer ticker;
  StallMeter() {
    ticker.setInterval(1);
    // The lambda holds the meter's address, so a meter has to stay where it was built.
    QObject::connect(&ticker, &QTimer::timeout, [this] {
      longest = std::max(longest, clock.elapsed() - last);
      last = clock.elapsed();
    });
    // `last` is 0, so the first gap is counted from this start.
    clock.start();
    ticker.start();
  }
};

// 5,000 orders, each queued and then filled: 10,000 returns from the callback thread.
void OrderReturnBurst(benchmark::State& state) {
  QTemporaryDir work;
  // Nothing is sent to a front here: the returns are handed straight to ClientCore, so the library
  // path and the address need not lead anywhere. The folder is declared first and so outlives the
  // client that uses it.
  testing::ClientDriver client("/nonexistent/liborvex_ctp.so", work.path(), {"tcp://127.0.0.1:1"});
  std::vector<std::vector<std::uint8_t>> records;
  for (int i = 0; i < 5000; ++i) {
    // The queued return has to come before the fill of the same order, so that the row is added
    // first and then updated to its final state.
    for (char status : {THOST_FTDC_OST_NoTradeQueueing, THOST_FTDC_OST_AllTraded}) {
      std::vector<std::uint8_t> bytes(orvex::records::kByteRecordSize<CThostFtdcOrderField>);
      orvex::records::PackByteRecord(OrderReturn(i, status), bytes.data());
      records.push_back(std::move(bytes));
    }
  }
  const char* key = "SA701";
  for (auto _ : state) {
    // Without this, the 5,000 rows of the previous iteration would already satisfy the count
    // below.
    client.Window().Core().Lists().todayOrders.Clear();
    StallMeter meter;
    // The thread reads `records` and `key` by reference, so neither may change before the join.
    std::thread callbacks([&] {
      for (auto& r : records) {
        ClientCore::OnNotification(97810, 1, reinterpret_cast<intptr_t>(key), r.data());
      }
    });
    // The row count alone is not enough: 5,000 rows can be present while fills still wait in the
    // queue.
    testing::WaitFor(
        [&] {
          return client.Window().List(kTodayOrdersList)->Count() == 5000 &&
                 client.Window().Core().Queue().Pending() == 0;
        },
        60000);
    callbacks.join();
    state.counters["longest_stall_ms"] = static_cast<double>(meter.longest);
  }
}
BENCHMARK(OrderReturnBurst)->Unit(benchmark::kMillisecond)->Iterations(3);

// ---- against a front --------------------------------------------------------------------------

// A logged-in client with its statement confirmed, on a front of its own.
struct TradingClient {
  // Members are destroyed in reverse order, so the client goes while its folder and its front
  // still exist.
  orvex::bench::BenchFront front{{"--tick-ms", "0"}};
  QTemporaryDir work;
  std::unique_ptr<testing::ClientDriver> client;
  bool ok = false;
  TradingClient() {
    // `client` stays null on this path, so W() may be used only after `ok` has been checked.
    if (front.address().empty()) return;
    client = std::make_unique<testing::ClientDriver>(ORVEX_CTP_LIBRARY, work.path(),
                                                     QStringList{QString::fromStdString(front.address())});
    // The steps depend on each other and stop at the first failure. The password is the one
    // BenchFront passes as --demo-password.
    ok = client->LogIn("bench-pass-1", 30000) && client->ConfirmSettlement() && client->WaitMarket(30000);
  }
  MainWindow& W() { return client->Window(); }
};

void CancelAll200(benchmark::State& state) {
  TradingClient t;
  if (!t.ok) {
    state.SkipWithError("no logged-in client");
    return;
  }
  MainWindow& w = t.W();
  const double low = w.Core().Desk().Board().market.LowerLimitPrice;
  const double tick = w.Core().Desk().Board().instrument.PriceTick;
  for (auto _ : state) {
    state.PauseTiming();
    testing::Choose(&w, "组合框_限价价格类别", "限价");
    for (int i = 0; i < 200; ++i) {
      testing::Type(&w, "编辑框_限价报单价格", QString::number(low + (i % 20) * tick));
      testing::Click(&w, "报单_开多");
    }
    testing::WaitFor([&] { return w.List(kPendingList)->Count() == 200; }, 120000);
    w.Tabs()->setCurrentIndex(TradingTabs::kPending);
    state.ResumeTiming();
    StallMeter meter;
    QElapsedTimer wall;
    wall.start();
    testing::Click(&w, "按钮_全部撤单");
    testing::WaitFor([&] { return w.List(kPendingList)->Count() == 0; }, 300000);
    state.counters["longest_stall_ms"] = static_cast<double>(meter.longest);
    state.counters["wall_over_pauses"] = static_cast<double>(wall.elapsed()) / (200 * 200.0);
  }
}
BENCHMARK(CancelAll200)->Unit(benchmark::kMillisecond)->Iterations(1)->UseRealTime();

void CloseAll20(benchmark::State& state) {
  TradingClient t;
  if (!t.ok) {
    state.SkipWithError("no logged-in client");
    return;
  }
  MainWindow& w = t.W();
  std::vector<std::string> codes;
  for (const auto& i : CachedInstruments(w.Core().Lib(), "", "", "")) {
    if (i.ProductClass == THOST_FTDC_PC_Futures && codes.size() < 21) codes.push_back(FieldText(i.InstrumentID));
  }
  if (codes.size() < 21) {
    state.SkipWithError("fewer than 21 instruments");
    return;
  }
  for (auto _ : state) {
    state.PauseTiming();
    testing::Choose(&w, "组合框_限价价格类别", "对手价");
    testing::Choose(&w, "组合框_限价平仓类型", "平多");
    for (int i = 0; i < 20; ++i) {
      testing::Type(&w, "编辑框_限价名称代码", QString::fromStdString(codes[i]));
      testing::Click(&w, "按钮_报限价合约设定");
      testing::WaitFor([&] { return t.client->Current() == codes[i] && w.Core().Desk().Board().market.LastPrice != 0; });
      testing::Click(&w, "报单_开多");
    }
    testing::Type(&w, "编辑框_限价名称代码", QString::fromStdString(codes[20]));
    testing::Click(&w, "按钮_报限价合约设定");
    w.Tabs()->setCurrentIndex(TradingTabs::kDetails);
    testing::WaitFor([&] { return w.List(kDetailsList)->Count() == 20; }, 60000);
    state.ResumeTiming();
    StallMeter meter;
    QElapsedTimer wall;
    wall.start();
    testing::Click(&w, "按钮_持仓清空");
    testing::WaitFor([&] { return w.List(kDetailsList)->Count() == 0 && !w.Core().Desk().Waiting(); }, 120000);
    state.counters["longest_stall_ms"] = static_cast<double>(meter.longest);
    // The screens' own budget: up to 11 polls of 50 ms per instrument.
    state.counters["wall_over_poll_budget"] = static_cast<double>(wall.elapsed()) / (20 * 11 * 50.0);
  }
}
BENCHMARK(CloseAll20)->Unit(benchmark::kMillisecond)->Iterations(1)->UseRealTime();

// Prints the ratios of the benchmarks that have a baseline.
class RatioReporter : public benchmark::ConsoleReporter {
 public:
  void ReportRuns(const std::vector<Run>& runs) override {
    ConsoleReporter::ReportRuns(runs);
    for (const auto& r : runs) {
      // The key is the full name with its suffixes, such as "/min_time:2.000". The time is in the
      // benchmark's own unit, so the two sides of a ratio must be registered with the same one.
      if (!r.error_occurred) times_[r.benchmark_name()] = r.GetAdjustedRealTime();
    }
  }
  void Finalize() override {
    ConsoleReporter::Finalize();
    Ratio("ListGridPutsAndUpdates", "MapPutsAndUpdates", "list grid puts and updates / unordered_map");
    // The slash after 100 matters: names are matched by prefix, and "PaintFrame/100" would also
    // match the run with 100,000 rows.
    Ratio("PaintFrame/100000/min_time:2.000", "PaintFrame/100/min_time:2.000", "frame of 100,000 rows / 100 rows");
  }

 private:
  void Ratio(const std::string& a, const std::string& b, const char* what) {
    auto find = [&](const std::string& name) {
      for (const auto& [k, v] : times_) {
        if (k.rfind(name, 0) == 0) return v;
      }
      // A benchmark that was filtered out or failed has no entry. The zero makes the check below
      // skip the line and avoids dividing by it.
      return 0.0;
    };
    const double x = find(a), y = find(b);
    if (x > 0 && y > 0) std::printf("%s: %.2fx\n", what, x / y);
  }
  std::map<std::string, double> times_;
};

}  // namespace

int main(int argc, char** argv) {
  // Has to precede the QApplication, which picks its platform when constructed. A value set by the
  // caller is kept.
  if (std::getenv("QT_QPA_PLATFORM") == nullptr) setenv("QT_QPA_PLATFORM", "offscreen", 1);
  // Qt removes the arguments it knows from argv here, before the benchmark library parses the
  // rest.
  QApplication app(argc, argv);
  QApplication::setApplicationName("orvex_client_bench");
  benchmark::Initialize(&argc, argv);
  RatioReporter reporter;
  benchmark::RunSpecifiedBenchmarks(&reporter);
  benchmark::Shutdown();
  return 0;
}
