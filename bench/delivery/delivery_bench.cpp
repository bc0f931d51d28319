// Cost of one notification through the library: from the CTP callback to the return of the
// host's callback, in byte mode and in text mode, for an order return and a position answer
// (the last of its answer, so no pause is included). Baseline: a host that only copies the
// record's bytes.
#include <benchmark/benchmark.h>
#include <stdlib.h>

#include <cstring>
#include <filesystem>
#include <string>

#include "trader/lifecycle.h"
#include "trader/service_object.h"
#include "trader/session_state.h"
#include "trader/storage/trade_log.h"
#include "trader/tests/fake_trader_api.h"
#include "trader/tests/ctp_fields.h"

namespace {

using orvex::testing::Set;

// Destination of the baseline copies as well as of HostCallback, so it must be large enough for a
// whole order or position record.
unsigned char g_sink[4096];

// Copies a fixed 64 bytes in either mode, which keeps the host's share of the cost constant.
// Whatever is delivered must therefore have at least 64 readable bytes.
void HostCallback(int32_t, int32_t, intptr_t, void* data) {
  std::memcpy(g_sink, data, 64);
  benchmark::DoNotOptimize(g_sink);
}

CThostFtdcOrderField SampleOrder() {
  auto o = orvex::testing::Zero<CThostFtdcOrderField>();
  Set(o.BrokerID, "9999");
  Set(o.InvestorID, "100001");
  Set(o.InstrumentID, "rb2605");
  Set(o.ExchangeID, "SHFE");
  Set(o.OrderRef, "000000000042");
  Set(o.OrderSysID, "      123456");
  Set(o.TradingDay, "20260309");
  Set(o.InsertTime, "09:30:01");
  Set(o.StatusMsg, "\xCE\xB4\xB3\xC9\xBD\xBB");
  o.Direction = '0';
  o.CombOffsetFlag[0] = '0';
  o.CombHedgeFlag[0] = '1';
  o.OrderStatus = '3';
  o.LimitPrice = 3512.5;
  o.VolumeTotalOriginal = 5;
  // The remaining volume equals the original 5, so nothing has traded, in keeping with status '3',
  // an order still queueing.
  o.VolumeTotal = 5;
  o.FrontID = 1;
  o.SessionID = 77;
  return o;
}

CThostFtdcInvestorPositionField SamplePosition() {
  auto p = orvex::testing::Zero<CThostFtdcInvestorPositionField>();
  Set(p.InstrumentID, "rb2605");
  Set(p.BrokerID, "9999");
  Set(p.InvestorID, "100001");
  Set(p.TradingDay, "20260309");
  p.PosiDirection = '2';
  p.Position = 12;
  p.PositionCost = 421230.0;
  // A tenth of the position cost above, so the figures agree with each other.
  p.UseMargin = 42123.0;
  p.PositionProfit = -1230.5;
  return p;
}

// Sets up one session (fake API, logged in) in the chosen mode.
class Session {
 public:
  // The trader session is shared by the whole process, so whatever an earlier benchmark left is
  // released and reset before Initialize. The login is then written straight into the session,
  // with no login exchange.
  explicit Session(bool textMode) {
    char pattern[] = "/tmp/orvex-bench-XXXXXX";
    dir_ = mkdtemp(pattern);
    // Both switches are off before the first notification, to keep the trade log out of the
    // measured cost.
    orvex::storage::TradeLog::Instance().SetSwitches(false, false);
    orvex::trader::ReleaseApiAndHandler();
    orvex::trader::TheSession().ResetForTesting();
    object_.Initialize((dir_ + "/flow").c_str(), (dir_ + "/data").c_str(), &HostCallback, 0, textMode ? 1 : 0, 0);
    orvex::trader::LoginResults login;
    std::strcpy(login.tradingDay, "20260309");
    orvex::trader::TheSession().SetLogin(login);
    // Can be read only after Initialize, which creates the fake API and registers the library's
    // handler with it. Calling this handler plays the part of CTP.
    spi_ = orvex::testing::FakeTraderApi::Current()->spi;
  }
  ~Session() {
    // Releases the API and its handler before their folders are deleted.
    orvex::trader::ReleaseApiAndHandler();
    std::filesystem::remove_all(dir_);
  }
  // Not owned by the caller, and not to be used once the Session is gone.
  CThostFtdcTraderSpi* Spi() const { return spi_; }

 private:
  std::string dir_;
  TraderServiceObject object_;
  CThostFtdcTraderSpi* spi_ = nullptr;
};

// The baseline for BM_OrderReturn: one copy of the full record, then the same host callback, with
// none of the library between them.
void BM_CopyOrderBytes(benchmark::State& state) {
  const auto order = SampleOrder();
  for (auto _ : state) {
    std::memcpy(g_sink, &order, sizeof order);
    HostCallback(0, 1, 0, g_sink);
  }
}
BENCHMARK(BM_CopyOrderBytes);

void BM_OrderReturn(benchmark::State& state) {
  Session session(state.range(0) != 0);
  auto order = SampleOrder();
  // The session is set up outside the loop, so an iteration is a single direct call into the
  // handler with the same order.
  for (auto _ : state) session.Spi()->OnRtnOrder(&order);
}
// Argument 0 is byte mode and 1 is text mode, shown as "text:0" and "text:1".
BENCHMARK(BM_OrderReturn)->Arg(0)->Arg(1)->ArgNames({"text"});

void BM_CopyPositionBytes(benchmark::State& state) {
  const auto position = SamplePosition();
  for (auto _ : state) {
    std::memcpy(g_sink, &position, sizeof position);
    HostCallback(0, 1, 0, g_sink);
  }
}
BENCHMARK(BM_CopyPositionBytes);

void BM_PositionAnswer(benchmark::State& state) {
  Session session(state.range(0) != 0);
  auto position = SamplePosition();
  // The null stands for no error information, and `true` marks the record as the last of its
  // answer.
  for (auto _ : state) session.Spi()->OnRspQryInvestorPosition(&position, nullptr, 1, true);
}
BENCHMARK(BM_PositionAnswer)->Arg(0)->Arg(1)->ArgNames({"text"});

}  // namespace

BENCHMARK_MAIN();
