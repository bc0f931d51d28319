// How a close is sent: SHFE and INE close today's lots only with close-today and yesterday's
// with close; the other exchanges take one close for both.
#pragma once

#include <string>
#include <vector>

namespace orvex::client {

struct CloseLeg {
  char offset;
  int volume;
};

bool SeparatesTodayAndYesterday(const std::string& exchange);

// Legs closing `volume` lots of a position that holds `today` lots opened today: today's lots
// go first, the rest goes out as close.
std::vector<CloseLeg> PlanClose(const std::string& exchange, int volume, int today);

}  // namespace orvex::client
