// Trading days: weekdays. Exchange holidays are not modelled.
#pragma once

#include <ctime>
#include <string>

namespace orvex::sim {

// "YYYYMMDD" dates.
std::string NextTradingDay(const std::string& day);
std::string PreviousTradingDay(const std::string& day);
// The trading day a front started at `now` serves: evening sessions (from 20:00) and weekends
// belong to the next weekday.
std::string TradingDayAt(std::time_t now);
std::string LocalDate(std::time_t now);      // YYYYMMDD
std::string LocalTime(std::time_t now);      // HH:MM:SS

}  // namespace orvex::sim
