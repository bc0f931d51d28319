// An order of the day as the engine keeps it, who sends requests, and the records made from
// orders (input order, trade, parked order, error of a conditional order).
#pragma once

#include <algorithm>
#include <array>
#include <cstdint>
#include <cstring>
#include <functional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "ThostFtdcUserApiStruct.h"
#include "simfront/engine/ledger.h"

namespace orvex::sim {

// Who sends a request.
struct Caller {
  int front_id = 0;
  int session_id = 0;
  std::string broker;
  std::string investor;
};

struct Order {
  CThostFtdcOrderField f{};
  std::size_t inst = 0;
  Account* acct = nullptr;
  std::int64_t limit_ticks = 0;  // the price it trades at or better
  bool buy = true;
  char offset = THOST_FTDC_OF_Open;
  bool immediate = false;  // IOC, or a market order: what does not trade at once is cancelled
  bool resting = false;
  bool waiting = false;  // conditional, not yet touched
  double frozen_margin = 0;
  double frozen_fee = 0;
  int held = 0;  // closing volume held in its position
  bool held_today = false;
  Position* held_in = nullptr;

  int Remaining() const { return f.VolumeTotal; }
  // Where it stands in the day's orders.
  std::size_t Id() const { return static_cast<std::size_t>(f.BrokerOrderSeq - 1); }
};

inline bool IsOpen(char offset) { return offset == THOST_FTDC_OF_Open; }
inline bool ValidOffset(char c) { return c >= THOST_FTDC_OF_Open && c <= THOST_FTDC_OF_LocalForceClose; }

// Still working: it may trade or be cancelled.
inline bool ActiveStatus(char s) {
  return s == THOST_FTDC_OST_Unknown || s == THOST_FTDC_OST_NoTradeQueueing || s == THOST_FTDC_OST_PartTradedQueueing ||
         s == THOST_FTDC_OST_NotTouched;
}

// The direction of the position an order or trade of `direction` closes.
inline char ClosedDirection(char direction) {
  return direction == THOST_FTDC_D_Buy ? THOST_FTDC_D_Sell : THOST_FTDC_D_Buy;
}

std::string Stamp();  // HH:MM:SS now
std::string Today();  // YYYYMMDD now
std::string Trim(const char* text);
// A reference or number as an integer; 0 when it is not one.
long long Number(const std::string& s);
std::string Key(const std::string& a, const std::string& b);

// Keys of the order indexes: each part has a fixed room (the size of the field it comes from),
// zero-padded, so that an order is looked up without allocating or building text.
template <std::size_t N>
struct FixedKey {
  std::array<char, N> bytes{};
  bool operator==(const FixedKey&) const = default;

 protected:
  std::size_t Put(std::size_t at, const void* part, std::size_t size, std::size_t room) {
    std::memcpy(bytes.data() + at, part, std::min(size, room));
    return at + room;
  }
};
struct FixedKeyHash {
  template <std::size_t N>
  std::size_t operator()(const FixedKey<N>& k) const {
    return std::hash<std::string_view>{}(std::string_view(k.bytes.data(), N));
  }
};

// An insert-only index of fixed-size keys: entries in insertion order, found through an open-
// addressed table (linear probing, at most half full) of entry numbers with their hashes. A
// lookup reads one slot and at most one entry, where a node-based map follows three or four
// pointers, each a likely cache miss on a day of many orders.
template <class Key, class Value>
class KeyIndex {
 public:
  using Entry = std::pair<Key, Value>;
  const Value* find(const Key& k) const {
    if (slots_.empty()) return nullptr;
    const Slot& s = slots_[SlotOf(k, Hash(k))];
    return s.entry == 0 ? nullptr : &entries_[s.entry - 1].second;
  }
  std::size_t count(const Key& k) const { return find(k) != nullptr ? 1 : 0; }
  // A new key's value starts value-initialised.
  Value& operator[](const Key& k) {
    if (2 * (entries_.size() + 1) > slots_.size()) Grow();
    const std::uint32_t h = Hash(k);
    Slot& s = slots_[SlotOf(k, h)];
    if (s.entry == 0) {
      entries_.emplace_back(k, Value{});
      s = {static_cast<std::uint32_t>(entries_.size()), h};
    }
    return entries_[s.entry - 1].second;
  }
  void clear() {
    entries_.clear();
    slots_.clear();
  }
  std::size_t size() const { return entries_.size(); }
  typename std::vector<Entry>::const_iterator begin() const { return entries_.begin(); }
  typename std::vector<Entry>::const_iterator end() const { return entries_.end(); }

 private:
  struct Slot {
    std::uint32_t entry = 0;  // its number + 1; 0: empty
    std::uint32_t hash = 0;
  };
  static std::uint32_t Hash(const Key& k) { return static_cast<std::uint32_t>(FixedKeyHash{}(k)); }
  // The slot that holds `k`, or the empty one where it goes.
  std::size_t SlotOf(const Key& k, std::uint32_t h) const {
    const std::size_t mask = slots_.size() - 1;
    for (std::size_t i = h & mask;; i = (i + 1) & mask) {
      const Slot& s = slots_[i];
      if (s.entry == 0 || (s.hash == h && entries_[s.entry - 1].first == k)) return i;
    }
  }
  void Grow() {
    std::vector<Slot> old(std::max<std::size_t>(16, 2 * slots_.size()));
    old.swap(slots_);
    const std::size_t mask = slots_.size() - 1;
    for (const Slot& s : old) {
      if (s.entry == 0) continue;
      std::size_t i = s.hash & mask;
      while (slots_[i].entry != 0) i = (i + 1) & mask;
      slots_[i] = s;
    }
  }
  std::vector<Entry> entries_;
  std::vector<Slot> slots_;
};

struct SessionKey : FixedKey<2 * sizeof(int)> {
  SessionKey(int front, int session) { Put(Put(0, &front, sizeof(int), sizeof(int)), &session, sizeof(int), sizeof(int)); }
};
// An order reference within its session.
struct RefKey : FixedKey<2 * sizeof(int) + sizeof(TThostFtdcOrderRefType)> {
  RefKey(int front, int session, std::string_view ref) {
    const SessionKey s(front, session);
    Put(Put(0, s.bytes.data(), s.bytes.size(), s.bytes.size()), ref.data(), ref.size(), sizeof(TThostFtdcOrderRefType));
  }
};
// An exchange's order number.
struct SysKey : FixedKey<sizeof(TThostFtdcExchangeIDType) + sizeof(TThostFtdcOrderSysIDType)> {
  SysKey(std::string_view exchange, std::string_view sys) {
    Put(Put(0, exchange.data(), exchange.size(), sizeof(TThostFtdcExchangeIDType)), sys.data(), sys.size(),
        sizeof(TThostFtdcOrderSysIDType));
  }
};
// "%12lld": order references, local order numbers and parked IDs are right-aligned.
std::string Aligned12(long long n);

// The order field mirrors the input order's leading fields.
void CopyInput(const CThostFtdcInputOrderField& from, CThostFtdcOrderField& to);
// What is left of an order, as a new immediate order (a triggered conditional order).
CThostFtdcInputOrderField InputOf(const CThostFtdcOrderField& from);
// A parked order as the order it becomes when released.
CThostFtdcInputOrderField InputOf(const CThostFtdcParkedOrderField& from);
// A parked cancel as the cancel it becomes when released.
CThostFtdcInputOrderActionField ActionOf(const CThostFtdcParkedOrderActionField& from);
// The fields of a trade that come from its order.
void CopyOrderToTrade(const CThostFtdcOrderField& from, CThostFtdcTradeField& to);
// Who placed a new order, on what, and where it stands in the day.
struct NewOrderFacts {
  int front_id;
  int session_id;
  const std::string& broker;
  const std::string& investor;
  const CThostFtdcInstrumentField& instrument;
  const std::string& trading_day;
  int sequence;  // BrokerOrderSeq, from 1
};
// The order as the broker takes it in: status unknown, no exchange number yet.
void FillNewOrder(const NewOrderFacts& facts, const CThostFtdcInputOrderField& q, CThostFtdcOrderField& f);
// The trade record of `volume` lots of `o` at `price`, numbered `trade_id`.
CThostFtdcTradeField TradeRecordOf(const Order& o, int volume, double price, int trade_id,
                                   const std::string& trading_day);
// A conditional order refused when triggered, as its error return.
CThostFtdcErrorConditionalOrderField ConditionalErrorOf(const CThostFtdcOrderField& from, int error);

}  // namespace orvex::sim
