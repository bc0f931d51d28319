/*
 * Simulates the market: a five-level book and a public CTP depth record per instrument, moved by a
 * seeded random walk, by set prices or by trades. The index i is the instrument's position in the
 * Universe throughout. The book is the working copy and Mirror publishes it into the record, so
 * Take shows only after Compact. Stamp marks an instrument as changed and TakeChanged collects the
 * marks. At the day's end Settle comes before NewDay, which builds the new limits from the
 * settlement price.
 */
#include "simfront/market/market.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

#include "sdk/protocol/wire.h"

namespace orvex::sim {

namespace {

constexpr int kDefaultVolume = 20;

// The five levels a side of the public view, best first.
struct ViewLevels {
  double* bid_price[kLevels];
  int* bid_volume[kLevels];
  double* ask_price[kLevels];
  int* ask_volume[kLevels];
};
// The pointers lead into md itself, so they are valid only while that record stays in place.
ViewLevels LevelsOf(CThostFtdcDepthMarketDataField& md) {
  return {{&md.BidPrice1, &md.BidPrice2, &md.BidPrice3, &md.BidPrice4, &md.BidPrice5},
          {&md.BidVolume1, &md.BidVolume2, &md.BidVolume3, &md.BidVolume4, &md.BidVolume5},
          {&md.AskPrice1, &md.AskPrice2, &md.AskPrice3, &md.AskPrice4, &md.AskPrice5},
          {&md.AskVolume1, &md.AskVolume2, &md.AskVolume3, &md.AskVolume4, &md.AskVolume5}};
}

void Mirror(MarketState& s) {
  const ViewLevels v = LevelsOf(s.md);
  for (int k = 0; k < kLevels; ++k) {
    *v.bid_price[k] = s.bids[k].price;
    *v.bid_volume[k] = s.bids[k].volume;
    *v.ask_price[k] = s.asks[k].price;
    *v.ask_volume[k] = s.asks[k].volume;
  }
}

// Levels from a best price outwards, one tick apart; beyond the limit a level holds nothing.
void Ladder(Level* levels, double best, double step, double lower, double upper, int volume, double tick) {
  for (int k = 0; k < kLevels; ++k) {
    const double p = RoundToTick(best + step * k, tick);
    // Half a tick of tolerance keeps a price that sits on the limit despite floating-point noise.
    // Bids from 100 down with tick 1 and lower limit 98 give 100, 99, 98 and two empty levels.
    const bool inside = p >= lower - tick / 2 && p <= upper + tick / 2;
    levels[k] = inside ? Level{p, volume} : Level{0, 0};
  }
}

// Levels from the five of the public view; a price repeated at the limit is kept once.
void LevelsFromView(MarketState& s) {
  auto& md = s.md;
  const ViewLevels v = LevelsOf(md);
  // The ladders first lay out prices with no volume; the loop then fills in volumes where the view
  // has the same price at the same depth. A view of 99, 98, 98, 98, 98 at lower limit 98 becomes
  // 99, 98 and three empty levels.
  Ladder(s.bids, *v.bid_price[0], -s.tick, md.LowerLimitPrice, md.UpperLimitPrice, 0, s.tick);
  Ladder(s.asks, *v.ask_price[0], s.tick, md.LowerLimitPrice, md.UpperLimitPrice, 0, s.tick);
  for (int k = 0; k < kLevels; ++k) {
    if (s.bids[k].price != 0 && std::fabs(s.bids[k].price - *v.bid_price[k]) < s.tick / 2)
      s.bids[k].volume = *v.bid_volume[k];
    if (s.asks[k].price != 0 && std::fabs(s.asks[k].price - *v.ask_price[k]) < s.tick / 2)
      s.asks[k].volume = *v.ask_volume[k];
  }
  Mirror(s);
}

}  // namespace

// The same seed and the same sequence of calls replay the same market.
Market::Market(const Universe& u, std::uint64_t seed, const std::string& trading_day)
    : rng_(seed ^ 0x5a17c0ffeeULL) {
  states_.resize(u.instruments.size());
  changed_.assign(u.instruments.size(), false);
  for (std::size_t i = 0; i < u.instruments.size(); ++i) {
    MarketState& s = states_[i];
    s.md = u.instruments[i].market;
    s.tick = u.instruments[i].field.PriceTick;
    s.limit_ratio = u.rates[u.instruments[i].product].limit_ratio;
    s.multiple = u.instruments[i].field.VolumeMultiple;
    s.czce = wire::GetText(s.md.ExchangeID) == "CZCE";
    wire::SetText(s.md.TradingDay, trading_day);
    wire::SetText(s.md.ActionDay, trading_day);
    LevelsFromView(s);
  }
}

namespace {

// A new last price: the day's open, high and low follow it.
void MoveLast(CThostFtdcDepthMarketDataField& md, double price) {
  md.LastPrice = price;
  // Zero means no price yet today, as NewDay leaves it, so the first price sets high, low and open
  // together.
  md.HighestPrice = md.HighestPrice == 0 ? price : std::max(md.HighestPrice, price);
  md.LowestPrice = md.LowestPrice == 0 ? price : std::min(md.LowestPrice, price);
  if (md.OpenPrice == 0) md.OpenPrice = price;
}

}  // namespace

// SplitMix64: the state advances by a fixed odd constant and the shifts and multiplications
// scramble the result.
std::uint64_t Market::Next() {
  std::uint64_t z = (rng_ += 0x9e3779b97f4a7c15ULL);
  z = (z ^ (z >> 30)) * 0xbf58476d1ce4e5b9ULL;
  z = (z ^ (z >> 27)) * 0x94d049bb133111ebULL;
  return z ^ (z >> 31);
}

int Market::RandomVolume() { return 1 + static_cast<int>(Next() % 60); }

// Centres the book on the last price with a spread of one tick: last 100 and tick 1 give asks 100
// to 104 and bids 99 to 95. A volume of 0 asks for a random one on each level inside the limits.
void Market::Rebuild(MarketState& s, int volume) {
  const auto& md = s.md;
  Ladder(s.asks, md.LastPrice, s.tick, md.LowerLimitPrice, md.UpperLimitPrice, volume, s.tick);
  Ladder(s.bids, md.LastPrice - s.tick, -s.tick, md.LowerLimitPrice, md.UpperLimitPrice, volume, s.tick);
  if (volume == 0) {
    for (auto& l : s.asks) l.volume = l.price != 0 ? RandomVolume() : 0;
    for (auto& l : s.bids) l.volume = l.price != 0 ? RandomVolume() : 0;
  }
  Mirror(s);
}

// Zero for a price or the volume means not given. Returns an empty string on success, otherwise
// the reason for refusal. It does not mark the instrument as changed; that takes a Stamp.
std::string Market::Set(std::size_t i, double last, double bid, double ask, int volume) {
  MarketState& s = states_[i];
  auto& md = s.md;
  const double lo = md.LowerLimitPrice, hi = md.UpperLimitPrice;
  char why[160];
  for (double p : {last, bid, ask}) {
    if (p == 0) continue;
    if (!OnGrid(p, s.tick) || p < lo - s.tick / 2 || p > hi + s.tick / 2) {
      std::snprintf(why, sizeof(why), "price %g is off the tick %g or outside the limits %g..%g", p, s.tick, lo, hi);
      return why;
    }
  }
  if (volume < 0) return "volume must not be negative";
  if (volume == 0) volume = s.asks[0].volume > 0 ? s.asks[0].volume : kDefaultVolume;
  if (last != 0) MoveLast(md, RoundToTick(last, s.tick));
  if (bid == 0 && ask == 0) {
    Rebuild(s, volume);
    return "";
  }
  // A missing side is placed one tick from the given one, held within the limits: bid 100 alone
  // with tick 1 gives ask 101.
  if (bid == 0) bid = std::max(lo, RoundToTick(ask - s.tick, s.tick));
  if (ask == 0) ask = std::min(hi, RoundToTick(bid + s.tick, s.tick));
  if (Ticks(bid, s.tick) >= Ticks(ask, s.tick)) return "the bid must be below the ask";
  Ladder(s.bids, bid, -s.tick, lo, hi, volume, s.tick);
  Ladder(s.asks, ask, s.tick, lo, hi, volume, s.tick);
  Mirror(s);
  return "";
}

void Market::Stamp(std::size_t i, const std::string& time, int millisec) {
  wire::SetText(states_[i].md.UpdateTime, time);
  states_[i].md.UpdateMillisec = millisec;
  changed_[i] = true;
}

// Returns indices in ascending order, each once however often it was stamped, and clears the
// marks.
std::vector<std::size_t> Market::TakeChanged() {
  std::vector<std::size_t> v;
  for (std::size_t i = 0; i < changed_.size(); ++i)
    if (changed_[i]) {
      v.push_back(i);
      changed_[i] = false;
    }
  return v;
}

// Replaces the whole record, limits included, and derives the book from it. Tick, limit ratio and
// multiple stay as the constructor set them.
void Market::Restore(std::size_t i, const CThostFtdcDepthMarketDataField& md) {
  MarketState& s = states_[i];
  s.md = md;
  LevelsFromView(s);
}

void Market::Step(std::vector<std::size_t>* moved, const std::string& time, int millisec) {
  for (std::size_t i = 0; i < states_.size(); ++i) {
    MarketState& s = states_[i];
    const std::uint64_t r = Next();
    if (r % 4 != 0) continue;  // a quarter of the instruments move at each step
    // Direction comes from bit 8, apart from the two low bits that decided whether to move, so the
    // choices do not influence each other.
    const double step = (r & 0x100) ? s.tick : -s.tick;
    const double p = RoundToTick(s.md.LastPrice + step, s.tick);
    // A move beyond a limit is dropped, leaving the price where it was until a later step turns it
    // back.
    if (p < s.md.LowerLimitPrice || p > s.md.UpperLimitPrice) continue;
    MoveLast(s.md, p);
    Rebuild(s, 0);
    Stamp(i, time, millisec);
    moved->push_back(i);
  }
}

void Market::Print(std::size_t i, double price, int volume, int open_interest_change, const std::string& time) {
  MarketState& s = states_[i];
  auto& md = s.md;
  MoveLast(md, price);
  // Volume and turnover must be updated before the average, which divides one by the other. Two
  // lots at 3500 with multiple 10 add 70000 to turnover; as the day's first trade they average
  // 35000, or 3500 on CZCE.
  md.Volume += volume;
  md.OpenInterest += open_interest_change;
  md.Turnover += price * volume * s.multiple;
  // CZCE publishes the plain average price, the others the average contract value.
  md.AveragePrice = md.Turnover / md.Volume / (s.czce ? s.multiple : 1);
  Stamp(i, time, 0);
}

// Levels keep their positions while volume is taken, so a caller can go on using the same level
// numbers until Compact.
void Market::Take(std::size_t i, bool ask_side, int level, int volume) {
  MarketState& s = states_[i];
  Level& l = ask_side ? s.asks[level] : s.bids[level];
  l.volume = std::max(0, l.volume - volume);
}

// Drops used-up levels, moves the rest forward and extends the side outwards. Asks 100 to 104 with
// 100 used up become 101 to 105 at tick 1, the new level copying the volume at 104.
void Market::Compact(std::size_t i) {
  MarketState& s = states_[i];
  for (Level* side : {s.bids, s.asks}) {
    const double dir = side == s.asks ? s.tick : -s.tick;
    Level kept[kLevels];
    int n = 0;
    for (int k = 0; k < kLevels; ++k)
      if (side[k].volume > 0) kept[n++] = side[k];
    if (n == kLevels) continue;
    // An empty side starts one step before its first price, because the loop steps before it
    // stores. With last 100 and tick 1, asks begin at 99 and store 100; bids begin at 100 and
    // store 99.
    double far = n > 0 ? kept[n - 1].price : (side == s.asks ? s.md.LastPrice : s.md.LastPrice - s.tick) - dir;
    const int vol = n > 0 ? kept[n - 1].volume : kDefaultVolume;
    for (int k = n; k < kLevels; ++k) {
      far = RoundToTick(far + dir, s.tick);
      const bool inside = far >= s.md.LowerLimitPrice - s.tick / 2 && far <= s.md.UpperLimitPrice + s.tick / 2;
      kept[k] = inside ? Level{far, vol} : Level{0, 0};
    }
    for (int k = 0; k < kLevels; ++k) side[k] = kept[k];
  }
  Mirror(s);
}

void Market::Settle() {
  for (MarketState& s : states_) {
    s.md.SettlementPrice = RoundToTick(s.md.LastPrice, s.tick);
    s.md.ClosePrice = s.md.LastPrice;
  }
}

void Market::NewDay(const std::string& trading_day) {
  for (MarketState& s : states_) {
    auto& md = s.md;
    // Taken before the limits and the previous settlement are overwritten below.
    const double width = md.UpperLimitPrice - md.PreSettlementPrice;
    const double pre = md.SettlementPrice > 0 ? md.SettlementPrice : md.LastPrice;
    // An option is recognised by its limits: the lower one at a single tick and a band over 1.5
    // times the ratio's. With pre 50 and ratio 0.1 the threshold is 7.5, so a width of 40 counts
    // as an option and is carried over, giving an upper limit of 90.
    const bool option = md.LowerLimitPrice <= s.tick + 1e-9 && width > pre * s.limit_ratio * 1.5;
    // Without a Settle beforehand, the last price stands in for both the close and the settlement.
    md.PreClosePrice = md.ClosePrice > 0 ? md.ClosePrice : md.LastPrice;
    md.PreSettlementPrice = pre;
    md.PreOpenInterest = md.OpenInterest;
    if (option) {
      md.UpperLimitPrice = RoundToTick(pre + width, s.tick);
      md.LowerLimitPrice = s.tick;
    } else {
      md.UpperLimitPrice = RoundToTick(pre * (1 + s.limit_ratio), s.tick);
      md.LowerLimitPrice = std::max(s.tick, RoundToTick(pre * (1 - s.limit_ratio), s.tick));
    }
    md.LastPrice = pre;
    md.OpenPrice = md.HighestPrice = md.LowestPrice = 0;
    md.ClosePrice = md.SettlementPrice = 0;
    md.Volume = 0;
    md.Turnover = 0;
    md.AveragePrice = 0;
    wire::SetText(md.TradingDay, trading_day);
    wire::SetText(md.ActionDay, trading_day);
    // Comes last because the ladders start from the new last price and are cut at the new limits.
    Rebuild(s, 0);
  }
}

}  // namespace orvex::sim
