/*
 * Splits a close into the order legs its exchange accepts.
 */
#include "demo/core/close_plan.h"

#include <algorithm>

#include "ThostFtdcUserApiDataType.h"

namespace orvex::client {

bool SeparatesTodayAndYesterday(const std::string& exchange) { return exchange == "SHFE" || exchange == "INE"; }

std::vector<CloseLeg> PlanClose(const std::string& exchange, int volume, int today) {
  if (volume <= 0) return {};
  if (!SeparatesTodayAndYesterday(exchange)) return {{THOST_FTDC_OF_Close, volume}};
  std::vector<CloseLeg> legs;
  // On SHFE, volume 5 with today 3 gives CloseToday 3 and Close 2; today 8 is cut to 5 and leaves
  // no second leg.
  const int fromToday = std::clamp(today, 0, volume);
  if (fromToday > 0) legs.push_back({THOST_FTDC_OF_CloseToday, fromToday});
  const int rest = volume - fromToday;
  if (rest > 0) legs.push_back({THOST_FTDC_OF_Close, rest});
  return legs;
}

}  // namespace orvex::client
