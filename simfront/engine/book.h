// Our clients' resting orders, instrument by instrument, and how an order trades against them
// and against everyone else's depth (the market's levels). The book decides who trades with whom,
// how much and at what price; booking each side of a trade is the caller's (FillFn). It knows
// neither the store nor the flows.
#pragma once

#include <cstdint>
#include <deque>
#include <functional>
#include <map>
#include <vector>

#include "simfront/engine/order.h"
#include "simfront/market/market.h"

namespace orvex::sim {

class OrderBook {
 public:
  // `o` traded `volume` at `price`.
  using FillFn = std::function<void(Order& o, int volume, double price)>;

  // `orders` holds every order of the day by its Id().
  OrderBook(Market& market, std::deque<Order>& orders, FillFn fill);

  void Rest(Order& o);
  void Unrest(Order& o);
  bool HasResting(std::size_t inst) const { return !books_[inst].bids.empty() || !books_[inst].asks.empty(); }
  // What an incoming order can trade right away at its price or better: the depth or a resting
  // order, whichever is better, level by level.
  void Match(Order& o);
  // Resting orders against everyone else's depth after the market moved: they trade at their
  // own price.
  void Cross(std::size_t inst);
  void Clear();

 private:
  using Side = std::map<std::int64_t, std::deque<std::size_t>>;
  struct Sides {
    Side bids;  // by -ticks, so that the best comes first
    Side asks;  // by ticks
  };
  // Volume on the other side within the order's price: the depth's and the resting orders'.
  int VolumeWithin(const Order& o) const;
  void TakeLevel(Order& o, int level);
  void TradeWithResting(Order& o, Order& resting);

  Market& market_;
  std::deque<Order>& orders_;
  FillFn fill_;
  std::vector<Sides> books_;
};

}  // namespace orvex::sim
