/*
 * Works out weekday trading days and formats local dates and times. Day strings are parsed into a
 * std::tm, moved by Step and formatted back, while the clock functions depend on the process's
 * time zone.
 */
#include "simfront/market/calendar.h"

#include <cstdio>

namespace orvex::sim {
namespace {

std::tm Parse(const std::string& day) {
  std::tm tm{};
  int y = 1970, m = 1, d = 1;
  std::sscanf(day.c_str(), "%4d%2d%2d", &y, &m, &d);
  tm.tm_year = y - 1900;
  tm.tm_mon = m - 1;
  tm.tm_mday = d;
  tm.tm_hour = 12;  // clear of daylight-saving edges
  return tm;
}

std::string Format(const std::tm& tm) {
  char buf[48];
  std::snprintf(buf, sizeof(buf), "%04d%02d%02d", tm.tm_year + 1900, tm.tm_mon + 1, tm.tm_mday);
  return buf;
}

std::string Step(const std::string& day, int dir) {
  std::tm tm = Parse(day);
  do {
    // The day may run to 0 or 32; mktime carries it into the neighbouring month and fills in
    // tm_wday for the loop test. From Friday 20240531 forward this passes 1 and 2 June and stops
    // at 20240603. At least one day is always moved.
    tm.tm_mday += dir;
    std::mktime(&tm);
  } while (tm.tm_wday == 0 || tm.tm_wday == 6);
  return Format(tm);
}

}  // namespace

std::string NextTradingDay(const std::string& day) { return Step(day, 1); }
std::string PreviousTradingDay(const std::string& day) { return Step(day, -1); }

std::string TradingDayAt(std::time_t now) {
  std::tm tm{};
  localtime_r(&now, &tm);
  std::string today = Format(tm);
  // Friday 20:30 and Saturday 01:00 both give Monday, while Tuesday 01:00 stays Tuesday.
  if (tm.tm_wday == 0 || tm.tm_wday == 6 || tm.tm_hour >= 20) return NextTradingDay(today);
  return today;
}

std::string LocalDate(std::time_t now) {
  std::tm tm{};
  localtime_r(&now, &tm);
  return Format(tm);
}

std::string LocalTime(std::time_t now) {
  std::tm tm{};
  localtime_r(&now, &tm);
  char buf[48];
  std::snprintf(buf, sizeof(buf), "%02d:%02d:%02d", tm.tm_hour, tm.tm_min, tm.tm_sec);
  return buf;
}

}  // namespace orvex::sim
