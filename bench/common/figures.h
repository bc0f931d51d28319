// Small pieces shared by the order benchmarks: percentiles of latencies, the contract they
// trade and the order they send, and a main whose reporter prints ratios at the end.
#pragma once

#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

#include "sdk/protocol/wire.h"
#include "simfront/market/refdata.h"

namespace orvex::bench {

// The q-quantile (0..1) of `v`, nearest rank below; 0 for none.
inline double Percentile(std::vector<double> v, double q) {
  if (v.empty()) return 0;
  std::sort(v.begin(), v.end());
  return v[static_cast<std::size_t>(q * static_cast<double>(v.size() - 1))];
}

// The first listed rebar contract of a universe.
inline const sim::Instrument* Rebar(const sim::Universe& u) {
  for (const auto& i : u.instruments)
    if (std::string(i.field.ProductID) == "rb") return &i;
  return nullptr;
}

// A buy of one lot at the lower limit, immediate or cancel: it never trades and freezes nothing
// for long, so that any number of them fit the account.
inline CThostFtdcInputOrderField Unfilled(const sim::Instrument& rb, long long ref,
                                          const std::string& investor = "100001") {
  CThostFtdcInputOrderField q{};
  wire::SetText(q.BrokerID, "9999");
  wire::SetText(q.InvestorID, investor);
  std::memcpy(q.InstrumentID, rb.field.InstrumentID, sizeof(q.InstrumentID));
  wire::SetText(q.OrderRef, std::to_string(ref));
  q.OrderPriceType = THOST_FTDC_OPT_LimitPrice;
  q.Direction = THOST_FTDC_D_Buy;
  q.CombOffsetFlag[0] = THOST_FTDC_OF_Open;
  q.CombHedgeFlag[0] = THOST_FTDC_HF_Speculation;
  q.LimitPrice = rb.market.LowerLimitPrice;
  q.VolumeTotalOriginal = 1;
  q.TimeCondition = THOST_FTDC_TC_IOC;
  q.VolumeCondition = THOST_FTDC_VC_AV;
  q.ContingentCondition = THOST_FTDC_CC_Immediately;
  return q;
}

// main() of a benchmark program whose reporter prints its ratios when the runs are done.
template <class Reporter>
int RunWithReporter(int argc, char** argv) {
  benchmark::Initialize(&argc, argv);
  Reporter reporter;
  benchmark::RunSpecifiedBenchmarks(&reporter);
  benchmark::Shutdown();
  return 0;
}

}  // namespace orvex::bench
