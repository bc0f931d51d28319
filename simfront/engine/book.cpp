/*
 * Matches orders against the simulated market's depth and against each other, keeping resting
 * orders by price and then arrival. Match works for an incoming order and Cross for orders already
 * resting when the market moves. The queues hold ids that index the shared order deque, so an
 * order's limit must stay fixed while it rests. Each fill goes out through the callback, and the
 * loops rely on it to lower the order's remaining volume.
 */
#include "simfront/engine/book.h"

#include <algorithm>
#include <utility>

namespace orvex::sim {
namespace {

// A limit equal to the price counts: a buy at 100 ticks crosses 100 and 99, but not 101.
bool Crosses(const Order& o, std::int64_t ticks) { return o.buy ? ticks <= o.limit_ticks : ticks >= o.limit_ticks; }

}  // namespace

OrderBook::OrderBook(Market& market, std::deque<Order>& orders, FillFn fill)
    : market_(market), orders_(orders), fill_(std::move(fill)), books_(market.size()) {}

void OrderBook::Rest(Order& o) {
  if (o.resting) return;
  Sides& b = books_[o.inst];
  // Bids are keyed by negated ticks so that begin() is the best price on either side: limits 100
  // and 101 become -100 and -101, and 101 comes first.
  if (o.buy) b.bids[-o.limit_ticks].push_back(o.Id());
  else b.asks[o.limit_ticks].push_back(o.Id());
  o.resting = true;
}

void OrderBook::Unrest(Order& o) {
  if (!o.resting) return;
  Sides& b = books_[o.inst];
  Side& side = o.buy ? b.bids : b.asks;
  auto it = side.find(o.buy ? -o.limit_ticks : o.limit_ticks);
  if (it != side.end()) {
    auto& q = it->second;
    q.erase(std::remove(q.begin(), q.end(), o.Id()), q.end());
    // Match and Cross take front() of the first queue unchecked, so an empty queue must not stay
    // in the map.
    if (q.empty()) side.erase(it);
  }
  o.resting = false;
}

void OrderBook::Clear() {
  for (Sides& b : books_) b = Sides{};
}

int OrderBook::VolumeWithin(const Order& o) const {
  const MarketState& m = market_.at(o.inst);
  const Level* levels = o.buy ? m.asks : m.bids;
  const Side& other = o.buy ? books_[o.inst].asks : books_[o.inst].bids;
  int there = 0;
  for (int k = 0; k < kLevels; ++k)
    if (levels[k].volume > 0 && Crosses(o, Ticks(levels[k].price, m.tick))) there += levels[k].volume;
  for (const auto& [key, ids] : other) {
    // Keys run from best to worst, so the first price out of reach ends the count.
    if (!Crosses(o, o.buy ? key : -key)) break;
    for (std::size_t id : ids) there += orders_[id].Remaining();
  }
  return there;
}

void OrderBook::Match(Order& o) {
  // Fill-or-kill and minimum volume: enough on the other side first, or nothing at all.
  const int need = o.f.VolumeCondition == THOST_FTDC_VC_CV   ? o.Remaining()
                   : o.f.VolumeCondition == THOST_FTDC_VC_MV ? o.f.MinVolume
                                                             : 1;
  // Checked before the first fill: with a minimum of 5 and only 4 within the limit, nothing
  // trades.
  if (need > 1 && VolumeWithin(o) < need) return;
  const MarketState& m = market_.at(o.inst);
  const Level* levels = o.buy ? m.asks : m.bids;
  Side& other = o.buy ? books_[o.inst].asks : books_[o.inst].bids;
  bool took = false;
  while (o.Remaining() > 0) {
    const int level = BestLevel(levels);
    const std::int64_t levelTicks = level >= 0 ? Ticks(levels[level].price, m.tick) : 0;
    Order* resting = other.empty() ? nullptr : &orders_[other.begin()->second.front()];
    const std::int64_t restTicks = resting != nullptr ? resting->limit_ticks : 0;
    // The comparison is strict, so a resting order goes first at an equal price. For a buy, a
    // market ask of 102 ticks loses to a resting ask of 102 but beats one of 103.
    const bool useLevel = level >= 0 && Crosses(o, levelTicks) &&
                          (resting == nullptr || (o.buy ? levelTicks < restTicks : levelTicks > restTicks));
    if (!useLevel && (resting == nullptr || !Crosses(o, restTicks))) break;
    if (useLevel) {
      TakeLevel(o, level);
      took = true;
    } else {
      TradeWithResting(o, *resting);
    }
  }
  if (took) market_.Compact(o.inst);
}

// At the level's price; the depth shrinks and the tape prints the trade.
void OrderBook::TakeLevel(Order& o, int level) {
  const Level& l = (o.buy ? market_.at(o.inst).asks : market_.at(o.inst).bids)[level];
  const int n = std::min(o.Remaining(), l.volume);
  // Copied before Take, because l refers to the live depth.
  const double px = l.price;
  market_.Take(o.inst, o.buy, level, n);
  market_.Print(o.inst, px, n, IsOpen(o.offset) ? n : -n, Stamp());
  fill_(o, n, px);
}

// At the resting order's price; both sides are ours.
void OrderBook::TradeWithResting(Order& o, Order& resting) {
  const double tick = market_.at(o.inst).tick;
  const int n = std::min(o.Remaining(), resting.Remaining());
  const double px = RoundToTick(static_cast<double>(resting.limit_ticks) * tick, tick);
  market_.Print(o.inst, px, n, 0, Stamp());
  fill_(resting, n, px);
  // Left at the front with nothing remaining, it would be chosen again with a volume of 0 and
  // Match would never finish.
  if (resting.Remaining() == 0) Unrest(resting);
  fill_(o, n, px);
}

void OrderBook::Cross(std::size_t inst) {
  const MarketState& m = market_.at(inst);
  bool took = false;
  for (bool buy : {true, false}) {
    Side& side = buy ? books_[inst].bids : books_[inst].asks;
    const Level* levels = buy ? m.asks : m.bids;
    while (!side.empty()) {
      Order& o = orders_[side.begin()->second.front()];
      const int level = BestLevel(levels);
      if (level < 0 || !Crosses(o, Ticks(levels[level].price, m.tick))) break;
      const int n = std::min(o.Remaining(), levels[level].volume);
      // Trades at the order's own limit, unlike TakeLevel: with a tick of 0.5, a bid resting at
      // 100 ticks fills at 50.0 even if the ask drops to 49.0.
      const double px = RoundToTick(static_cast<double>(o.limit_ticks) * m.tick, m.tick);
      market_.Take(inst, buy, level, n);
      took = true;
      market_.Print(inst, px, n, IsOpen(o.offset) ? n : -n, Stamp());
      fill_(o, n, px);
      if (o.Remaining() == 0) Unrest(o);
    }
  }
  if (took) market_.Compact(inst);
}

}  // namespace orvex::sim
