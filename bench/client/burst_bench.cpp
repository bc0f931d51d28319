// A busy day seen by the desktop client: another session of the same account trades 2,000
// fills of the client's current contract, a pair of fills every `--pace-ms` (default 20: 100
// fills a second for 20 s; 0: as fast as the front takes them), while the client runs at its
// default settings against a front that limits queries as a broker's does (50 a second).
// Measured, each run:
//  - the longest stall of the window thread's event loop from the first order of the burst
//    until its last trade is on screen (a 1 ms timer's longest gap);
//  - the time from the last trade's arrival to fresh figures: 平多/平空 and the positions list
//    showing the lots the burst left, the money showing the commission the front has booked;
//  - the time from the last trade until the request lane first has nothing waiting (until
//    then the market polling queues behind the burst's refreshes);
//  - the error boxes the client opened meanwhile.
//
//   QT_QPA_PLATFORM=offscreen orvex_client_burst_bench [--runs N] [--pace-ms MS] [--wait-s S]
//
// A figure not fresh within --wait-s (default 180) of the last trade is printed as -1.
//
// Only the client's outside is used (its windows, lists and figures), so the same source
// measures an earlier client for a baseline.
#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QTemporaryDir>
#include <QTimer>
#include <algorithm>
#include <atomic>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <string>
#include <thread>
#include <vector>

#include "ThostFtdcUserApiDataType.h"
#include "bench/common/bench_front.h"
#include "demo/core/gbk.h"
#include "demo/core/lists.h"
#include "demo/core/trading_model.h"
#include "demo/ui/testing/client_driver.h"
#include "simfront/tests/harness.h"

namespace {

using namespace orvex::client;
using namespace orvex::client::ui;
namespace drive = orvex::client::ui::testing;

constexpr int kPairs = 1000;  // a sell and a buy of the other session trading with each other

double Number(const std::string& text) { return std::strtod(text.c_str(), nullptr); }

// The other session: pairs of orders at one price that trade with each other. The pairs open
// and close in turn and the last two open, so the burst ends with 2 lots long and 2 short, a
// state the board shows at no moment before the last trade.
class OtherSession {
 public:
  OtherSession(const std::string& front, const std::string& flow) : client_(front, flow) {}
  bool Open() { return client_.WaitConnected() && client_.Open("100001", "bench-pass-1"); }
  void Burst(const std::string& instrument, const std::string& exchange, double price, int paceMs) {
    for (int pair = 0; pair < kPairs; ++pair) {
      const bool open = pair % 2 == 0 || pair == kPairs - 1;
      Send(instrument, exchange, THOST_FTDC_D_Sell, open, price);
      Send(instrument, exchange, THOST_FTDC_D_Buy, open, price);
      if (paceMs > 0) std::this_thread::sleep_for(std::chrono::milliseconds(paceMs));
    }
  }
  // The commission the front has booked once every fill of the burst is in: the money the
  // client must end up showing. Negative when the front did not say.
  double BookedCommission() {
    if (!client_.spi().WaitCount("OnRtnTrade", 2 * kPairs, std::chrono::seconds(120))) return -1;
    for (int attempt = 0; attempt < 1000; ++attempt) {
      CThostFtdcQryTradingAccountField q{};
      auto a = client_.Call([&](CThostFtdcTraderApi* api, int id) { return api->ReqQryTradingAccount(&q, id); },
                            "OnRspQryTradingAccount");
      if (a && !a->empty()) return a->front().As<CThostFtdcTradingAccountField>().Commission;
      std::this_thread::sleep_for(std::chrono::milliseconds(10));  // turned away by the SDK's rate limit
    }
    return -1;
  }

 private:
  void Send(const std::string& instrument, const std::string& exchange, char direction, bool open, double price) {
    CThostFtdcInputOrderField o{};
    std::snprintf(o.BrokerID, sizeof o.BrokerID, "9999");
    std::snprintf(o.InvestorID, sizeof o.InvestorID, "100001");
    std::snprintf(o.UserID, sizeof o.UserID, "100001");
    std::snprintf(o.InstrumentID, sizeof o.InstrumentID, "%s", instrument.c_str());
    std::snprintf(o.ExchangeID, sizeof o.ExchangeID, "%s", exchange.c_str());
    std::snprintf(o.OrderRef, sizeof o.OrderRef, "%d", ++ref_);
    o.OrderPriceType = THOST_FTDC_OPT_LimitPrice;
    o.Direction = direction;
    o.CombOffsetFlag[0] = open ? THOST_FTDC_OF_Open : THOST_FTDC_OF_Close;
    o.CombHedgeFlag[0] = THOST_FTDC_HF_Speculation;
    o.LimitPrice = price;
    o.VolumeTotalOriginal = 1;
    o.TimeCondition = THOST_FTDC_TC_GFD;
    o.VolumeCondition = THOST_FTDC_VC_AV;
    o.MinVolume = 1;
    o.ContingentCondition = THOST_FTDC_CC_Immediately;
    o.ForceCloseReason = THOST_FTDC_FCC_NotForceClose;
    // The SDK turns a request away while its flow control is full: sent again a moment later.
    while (client_.api()->ReqOrderInsert(&o, ref_) != 0) std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }

  orvex::test::Client client_;
  int ref_ = 0;
};

struct Run {
  bool ok = false;
  long long stallMs = 0;
  long long burstMs = 0;
  long long freshMs = -1;  // from the last trade on screen to fresh figures
  long long positionsMs = -1;
  long long moneyMs = -1;
  long long idleMs = -1;  // until the request lane first has nothing waiting
  std::size_t boxes = 0;
};

Run OneRun(int paceMs, int waitS) {
  Run run;
  orvex::bench::BenchFront front({"--tick-ms", "0", "--query-rate", "50"});
  if (front.address().empty()) return run;
  QTemporaryDir work;
  drive::ClientDriver client(ORVEX_CTP_LIBRARY, work.path(), QStringList{QString::fromStdString(front.address())});
  MainWindow& w = client.Window();
  if (!client.LogIn("bench-pass-1", 30000) || !client.ConfirmSettlement()) return run;
  if (!drive::WaitFor([&] { return Number(w.Quote()->Figures().last.value) > 0; }, 30000)) return run;
  const BoardFigures f = w.Quote()->Figures();
  const std::string code = f.code;
  // The client's own instrument file says the exchange and the tick.
  std::string exchange;
  double tick = 0;
  for (const auto& i : CachedInstruments(w.Core().Lib(), "", "", code)) {
    exchange = FieldText(i.ExchangeID);
    tick = i.PriceTick;
  }
  const double last = Number(f.last.value);
  // A book wide open around the last price: the pairs trade with each other, not with it.
  const auto price = [&](int ticks) { return std::to_string(last + ticks * tick); };
  if (!front.Ctl({"market", "--pause"}) ||
      !front.Ctl({"quote", "--instrument", code, "--last", price(0), "--bid", price(-20), "--ask", price(20)})) {
    return run;
  }
  drive::Pump(1500);
  QTemporaryDir flow;
  OtherSession other(front.address(), flow.path().toStdString() + "/");
  if (!other.Open()) return run;
  const std::size_t boxesBefore = client.Prompts().informs.size();
  const int tradesBefore = w.Core().Lists().todayTrades.Count();

  QElapsedTimer clock;
  clock.start();
  long long lastTick = 0, tradesAt = -1, freshAt = -1, positionsAt = -1, idleAt = -1;
  // The money the client showed, each time it changed: (time, commission).
  std::vector<std::pair<long long, double>> money{{0, w.Core().Desk().Account().Commission}};
  std::atomic<double> booked{-2};  // -2 until the other session knows
  QTimer ticker;
  ticker.setInterval(1);
  QObject::connect(&ticker, &QTimer::timeout, [&] {
    const long long now = clock.elapsed();
    if (tradesAt < 0) run.stallMs = std::max(run.stallMs, now - lastTick);
    lastTick = now;
    if (tradesAt < 0 && w.Core().Lists().todayTrades.Count() >= tradesBefore + 2 * kPairs) tradesAt = now;
    const double commission = w.Core().Desk().Account().Commission;
    if (commission != money.back().second) money.emplace_back(now, commission);
    if (tradesAt < 0) return;
    if (idleAt < 0 && w.Core().Lane().Idle()) idleAt = now;
    const BoardFigures board = w.Quote()->Figures();
    if (freshAt < 0 && board.trading[3].value == "≤2" && board.trading[4].value == "≤2") freshAt = now;
    const auto& positions = w.Core().Lists().positions.Records();
    if (positionsAt < 0 && HoldingOf(positions, code, true).Total() == 2 && HoldingOf(positions, code, false).Total() == 2) {
      positionsAt = now;
    }
  });
  ticker.start();
  std::thread burst([&] {
    other.Burst(code, exchange, last, paceMs);
    booked = other.BookedCommission();
  });
  // The money is fresh from the first change after the last trade that shows what was booked
  // (or at the last trade, when it showed it already).
  const auto moneyAt = [&]() -> long long {
    if (tradesAt < 0 || booked.load() < 0) return -1;
    const auto shows = [&](double c) { return std::abs(c - booked.load()) < 0.005; };
    long long at = -1;
    for (const auto& [t, c] : money) {
      if (!shows(c)) {
        at = -1;
      } else if (at < 0) {
        at = std::max(t, tradesAt);
      }
    }
    return at;
  };
  drive::WaitFor([&] { return tradesAt >= 0; }, 600000);
  const bool done = drive::WaitFor(
      [&] { return tradesAt >= 0 && freshAt >= 0 && positionsAt >= 0 && idleAt >= 0 && moneyAt() >= 0; },
      waitS * 1000);
  burst.join();
  ticker.stop();
  run.ok = done;
  run.burstMs = tradesAt;
  run.freshMs = freshAt < 0 ? -1 : freshAt - tradesAt;
  run.positionsMs = positionsAt < 0 ? -1 : positionsAt - tradesAt;
  run.moneyMs = moneyAt() < 0 ? -1 : moneyAt() - tradesAt;
  run.idleMs = idleAt < 0 ? -1 : idleAt - tradesAt;
  run.boxes = client.Prompts().informs.size() - boxesBefore;
  return run;
}

}  // namespace

int main(int argc, char** argv) {
  if (std::getenv("QT_QPA_PLATFORM") == nullptr) setenv("QT_QPA_PLATFORM", "offscreen", 1);
  int runs = 3, paceMs = 20, waitS = 180;
  for (int i = 1; i + 1 < argc; ++i) {
    if (std::strcmp(argv[i], "--runs") == 0) runs = std::max(1, std::atoi(argv[i + 1]));
    if (std::strcmp(argv[i], "--pace-ms") == 0) paceMs = std::max(0, std::atoi(argv[i + 1]));
    if (std::strcmp(argv[i], "--wait-s") == 0) waitS = std::max(1, std::atoi(argv[i + 1]));
  }
  QApplication app(argc, argv);
  QApplication::setApplicationName("orvex_client_burst_bench");
  std::printf("%-4s %-9s %-9s %-15s %-14s %-15s %-13s %s\n", "run", "stall_ms", "burst_ms", "fresh_board_ms",
              "fresh_list_ms", "fresh_money_ms", "lane_idle_ms", "boxes");
  for (int r = 1; r <= runs; ++r) {
    const Run run = OneRun(paceMs, waitS);
    std::printf("%-4d %-9lld %-9lld %-15lld %-14lld %-15lld %-13lld %zu%s\n", r, run.stallMs, run.burstMs, run.freshMs,
                run.positionsMs, run.moneyMs, run.idleMs, run.boxes, run.ok ? "" : "  (not finished)");
    std::fflush(stdout);
  }
  return 0;
}
