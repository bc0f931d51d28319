// Small pieces shared by the order benchmarks: percentiles of latencies, and the contract they
// trade.
#pragma once

#include <algorithm>
#include <string>
#include <vector>

#include "simfront/refdata.h"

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

}  // namespace orvex::bench
