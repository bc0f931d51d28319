// The simulated market: one depth snapshot per instrument of the universe, moved by a seeded
// random walk and set by the administration command. Its five bid and ask levels are the
// liquidity of "everyone else": orders of our clients trade against them (and against each
// other, see engine/book.h). Prices always sit on the tick grid and inside the daily limits.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "ThostFtdcUserApiStruct.h"
#include "simfront/market/refdata.h"
#include "simfront/market/tick.h"

namespace orvex::sim {

inline constexpr int kLevels = 5;

struct Level {
  double price = 0;
  int volume = 0;  // 0: no liquidity at this level
};

struct MarketState {
  CThostFtdcDepthMarketDataField md{};  // the public view; depth mirrors `bids`/`asks`
  Level bids[kLevels];                   // best first
  Level asks[kLevels];
  double tick = 1;
  double limit_ratio = 0;
  int multiple = 1;
  bool czce = false;
};

// The best level of a side that holds volume (levels are best first), -1 when none does.
inline int BestLevel(const Level* side) {
  for (int k = 0; k < kLevels; ++k)
    if (side[k].volume > 0) return k;
  return -1;
}
// Its price, or `none`.
inline double BestPrice(const Level* side, double none) {
  const int k = BestLevel(side);
  return k < 0 ? none : side[k].price;
}

class Market {
 public:
  Market(const Universe& universe, std::uint64_t seed, const std::string& trading_day);

  std::size_t size() const { return states_.size(); }
  const MarketState& at(std::size_t i) const { return states_[i]; }
  MarketState& at(std::size_t i) { return states_[i]; }

  // Sets the last price and the depth: levels step by one tick from `bid`/`ask` outwards, each
  // with `volume` lots. Zero arguments keep the current value (bid and ask default around the
  // last price). Empty string on success, else the reason.
  std::string Set(std::size_t i, double last, double bid, double ask, int volume);

  // One step of the walk over every instrument at `time` (HH:MM:SS and milliseconds); `moved`
  // receives the indices that changed.
  void Step(std::vector<std::size_t>* moved, const std::string& time, int millisec);
  // The time of an instrument's latest change; the instrument counts as changed until TakeChanged.
  void Stamp(std::size_t i, const std::string& time, int millisec);
  // Instruments changed since the last call, in order.
  std::vector<std::size_t> TakeChanged();
  // Puts back an instrument's market as it was snapshot during the same trading day.
  void Restore(std::size_t i, const CThostFtdcDepthMarketDataField& md);
  bool paused() const { return paused_; }
  void set_paused(bool p) { paused_ = p; }

  // A trade of `volume` at `price` printed on the tape.
  void Print(std::size_t i, double price, int volume, int open_interest_change, const std::string& time);
  // Removes `volume` from a level of everyone else's depth.
  void Take(std::size_t i, bool ask_side, int level, int volume);
  // Closes levels that were taken empty and extends the depth beyond them.
  void Compact(std::size_t i);

  // End of the day: the settlement price (last price on the grid) of each instrument.
  void Settle();
  // A new trading day opens at the settlement prices.
  void NewDay(const std::string& trading_day);

 private:
  void Rebuild(MarketState& s, int volume);
  int RandomVolume();
  std::uint64_t Next();

  std::vector<MarketState> states_;
  std::vector<bool> changed_;
  std::uint64_t rng_;
  bool paused_ = false;
};

}  // namespace orvex::sim
