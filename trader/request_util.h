// Shared steps of the request operations: session IDs into the structure, host filters,
// request numbering and the hand-over to the CTP API.
#pragma once

#include "platform/clock.h"

#include <cstdint>
#include <cstring>
#include <optional>

#include "ThostFtdcTraderApi.h"
#include "trader/session_state.h"
#include "trader/text_copy.h"

namespace orvex::trader {

inline constexpr std::int32_t kRefused = -1;

// The pause of the paced queries, which keeps a host's burst of queries under the front's limits.
inline void QueryPause() { platform::SleepMilliseconds(200); }

template <class F>
F Zeroed() {
  F f;
  std::memset(&f, 0, sizeof f);
  return f;
}

inline int RequestId(std::optional<Counter> counter) {
  return counter ? TheSession().NextRequestId(*counter) : 0;
}

// Hands a filled structure to the API; -1 when no API instance exists.
template <class F>
std::int32_t Send(int (CThostFtdcTraderApi::*request)(F*, int), F& field, std::optional<Counter> counter) {
  CThostFtdcTraderApi* api = TheSession().api.load();
  if (api == nullptr) return kRefused;
  return (api->*request)(&field, RequestId(counter));
}

}  // namespace orvex::trader
