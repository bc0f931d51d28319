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
#include <unordered_map>

#include "ThostFtdcUserApiStruct.h"
#include "simfront/ledger.h"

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
template <class Key, class Value>
using KeyIndex = std::unordered_map<Key, Value, FixedKeyHash>;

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
// A conditional order refused when triggered, as its error return.
CThostFtdcErrorConditionalOrderField ConditionalErrorOf(const CThostFtdcOrderField& from, int error);

}  // namespace orvex::sim
