// A service object for tests: the library's operation table, with recording functions in the
// slots the client calls, bound to a LibraryWrapper without loading any library.
#pragma once

#include <array>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <map>
#include <mutex>
#include <string>
#include <vector>

#include "ThostFtdcUserApiStruct.h"
#include "demo/core/library_wrapper.h"
#include "trader/orvex_ctp.h"
#include "trader/records/byte_record.h"

namespace orvex::client::test {

// One order as it reached an insert slot. ReqOrderInsert and ReqParkedOrderInsert fill it by
// position, so the order of the fields is part of the contract: swapping two of the ints would
// still compile and put values under the wrong names.
struct OrderCall {
  std::string instrument, exchange, orderRef, investUnit;
  int direction = 0;
  double limitPrice = 0;
  int volume = 0, offset = 0, goodForDay = 0, priceType = 0, condition = 0;
  double stopPrice = 0;
};

// What the fake library saw. One per test (the fake's slots are plain functions).
struct FakeLibrary {
  // Slots may be called from another thread while a test looks on. The mutex is not recursive, and
  // Take, Calls and Count lock it themselves, so none of them may be called with it held.
  std::mutex mutex;
  std::vector<std::string> calls;  // slot names in call order, with their text arguments
  std::vector<OrderCall> orders;
  std::vector<void*> released;
  // What the file lookups find (every lookup answers all of them), and how often they ran.
  std::vector<CThostFtdcProductField> products;
  std::vector<CThostFtdcInstrumentField> instruments;
  int lookups = 0;
  std::map<std::string, std::string> statements;  // trading day → statement text (GBK)
  // Results the next calls of a slot return, consumed front first (then 0).
  std::array<std::vector<std::int32_t>, 57> results;

  // Records the call, then gives the slot's next queued result. With {-2, -3} queued, three calls
  // return -2, -3 and 0, and all three are in `calls`, so an attempt that was turned away counts
  // like one that succeeded.
  std::int32_t Take(int slot, std::string call) {
    std::lock_guard lock(mutex);
    calls.push_back(std::move(call));
    // The index is not checked: a slot number has to be from 0 to 56.
    auto& queued = results[static_cast<std::size_t>(slot)];
    if (queued.empty()) return 0;
    const std::int32_t r = queued.front();
    queued.erase(queued.begin());
    return r;
  }
  std::vector<std::string> Calls() {
    std::lock_guard lock(mutex);
    // A copy made under the lock, so the caller can walk through it while more calls come in.
    return calls;
  }
  std::size_t Count(const std::string& prefix) {
    std::lock_guard lock(mutex);
    std::size_t n = 0;
    // Position 0 makes `rfind` a starts-with test. A short prefix takes in longer names:
    // "ReqQryInvestor" also counts "ReqQryInvestorPosition" and "ReqQryInvestorPositionDetail".
    for (const auto& c : calls) n += c.rfind(prefix, 0) == 0 ? 1 : 0;
    return n;
  }

  // Returns a reference to the static pointer, so that FakeService can set and clear it. There is
  // one for the whole process: a second FakeService alive at the same time would take over the
  // calls of the first.
  static FakeLibrary*& Current() {
    static FakeLibrary* current = nullptr;
    return current;
  }
};

namespace fake_slots {
using I32 = std::int32_t;
using CStr = const char*;
// Dereferences without a check, so slots can be called only while a FakeService exists.
inline FakeLibrary& F() { return *FakeLibrary::Current(); }

// The unnamed first parameter, which every slot has, is unused; the state is reached through F().
// The call is recorded as the slot's name, a space and the text, for example "ReqUserLogin pw".
inline I32 ReqUserLogin(void*, CStr password) {
  return F().Take(ORVEX_SLOT_REQ_USER_LOGIN, std::string("ReqUserLogin ") + password);
}
inline I32 ReqQrySettlementInfoConfirm(void*) {
  return F().Take(ORVEX_SLOT_REQ_QRY_SETTLEMENT_INFO_CONFIRM, "ReqQrySettlementInfoConfirm");
}
inline I32 ReqSettlementInfoConfirm(void*, I32 id) {
  return F().Take(ORVEX_SLOT_REQ_SETTLEMENT_INFO_CONFIRM, "ReqSettlementInfoConfirm " + std::to_string(id));
}
inline I32 ReqQryTradingAccount(void*) { return F().Take(ORVEX_SLOT_REQ_QRY_TRADING_ACCOUNT, "ReqQryTradingAccount"); }
inline I32 ReqQryInvestorPosition(void*, CStr instrument) {
  return F().Take(ORVEX_SLOT_REQ_QRY_INVESTOR_POSITION, std::string("ReqQryInvestorPosition ") + instrument);
}
inline I32 ReqQryOrder(void*, CStr a, CStr b, CStr c, CStr d) {
  // Empty filters keep their commas, so a query for everything reads "ReqQryOrder ,,,".
  return F().Take(ORVEX_SLOT_REQ_QRY_ORDER, std::string("ReqQryOrder ") + a + "," + b + "," + c + "," + d);
}
inline I32 ReqQryDepthMarketData(void*, CStr instrument) {
  return F().Take(ORVEX_SLOT_REQ_QRY_DEPTH_MARKET_DATA, std::string("ReqQryDepthMarketData ") + instrument);
}
inline I32 ReqOrderInsert(void*, CStr instrument, CStr exchange, CStr ref, CStr unit, I32 direction, double price,
                          I32 volume, I32 offset, I32 gfd, I32 priceType, I32 condition, double stop) {
  {
    // The inner block ends the lock before Take locks the same mutex again; without it the call
    // would deadlock. The order is stored before the result is known, so with {-3, -3} queued, one
    // order that finally goes through leaves three entries.
    std::lock_guard lock(F().mutex);
    F().orders.push_back(
        {instrument, exchange, ref, unit, direction, price, volume, offset, gfd, priceType, condition, stop});
  }
  return F().Take(ORVEX_SLOT_REQ_ORDER_INSERT, std::string("ReqOrderInsert ") + instrument);
}
inline I32 ReqParkedOrderInsert(void*, CStr instrument, CStr exchange, CStr unit, double price, I32 volume,
                                I32 direction, I32 offset) {
  {
    std::lock_guard lock(F().mutex);
    // The parameters come in another order than in ReqOrderInsert, with the direction after the
    // volume, and are sorted back into the fields here. A parked order has no reference, and the 1
    // and the zeros fill the fields this slot receives no values for.
    F().orders.push_back({instrument, exchange, "", unit, direction, price, volume, offset, 1, 0, 0, 0});
  }
  return F().Take(ORVEX_SLOT_REQ_PARKED_ORDER_INSERT, std::string("ReqParkedOrderInsert ") + instrument);
}
inline I32 ReqOrderAction(void*, CStr first, CStr second, I32 session) {
  return F().Take(ORVEX_SLOT_REQ_ORDER_ACTION,
                  std::string("ReqOrderAction ") + first + "," + second + "," + std::to_string(session));
}
inline I32 ReqQryMaxOrderVolume(void*, CStr instrument, CStr, I32 direction, I32 offset) {
  // Direction and offset arrive as character codes and are written as characters: 48 and 49 for
  // SA701 give "ReqQryMaxOrderVolume SA701,01". The unnamed text parameter is left out of the
  // record.
  return F().Take(ORVEX_SLOT_REQ_QRY_MAX_ORDER_VOLUME, std::string("ReqQryMaxOrderVolume ") + instrument + "," +
                                                           static_cast<char>(direction) + static_cast<char>(offset));
}
inline I32 ReqUserLogout(void*) { return F().Take(ORVEX_SLOT_REQ_USER_LOGOUT, "ReqUserLogout"); }
// Queries recorded by name and texts: "ReqQryInstrument ,,SA701".
inline std::string Joined(std::initializer_list<std::string> parts) {
  std::string out;
  // A flag and not a test for an empty `out`, because leading parts may be empty: {"", "",
  // "SA701"} must give ",,SA701", and the other test would lose both commas.
  bool first = true;
  for (const std::string& p : parts) {
    out += (first ? "" : ",") + p;
    first = false;
  }
  return out;
}
inline I32 Connect(void*, CStr front, CStr appId, CStr authCode, CStr broker, CStr investor) {
  return F().Take(ORVEX_SLOT_CONNECT, "Connect " + Joined({front, appId, authCode, broker, investor}));
}
inline I32 ReqQryInvestor(void*) { return F().Take(ORVEX_SLOT_REQ_QRY_INVESTOR, "ReqQryInvestor"); }
inline I32 ReqQryBrokerTradingParams(void*) {
  return F().Take(ORVEX_SLOT_REQ_QRY_BROKER_TRADING_PARAMS, "ReqQryBrokerTradingParams");
}
inline I32 ReqQryInvestorPositionDetail(void*, CStr instrument) {
  return F().Take(ORVEX_SLOT_REQ_QRY_INVESTOR_POSITION_DETAIL, std::string("ReqQryInvestorPositionDetail ") + instrument);
}
inline I32 ReqQryParkedOrder(void*, CStr instrument) {
  return F().Take(ORVEX_SLOT_REQ_QRY_PARKED_ORDER, std::string("ReqQryParkedOrder ") + instrument);
}
inline I32 ReqQryExchange(void*, CStr exchange) {
  return F().Take(ORVEX_SLOT_REQ_QRY_EXCHANGE, std::string("ReqQryExchange ") + exchange);
}
inline I32 ReqQryTrade(void*, CStr a, CStr b, CStr c, CStr d) {
  return F().Take(ORVEX_SLOT_REQ_QRY_TRADE, "ReqQryTrade " + Joined({a, b, c, d}));
}
inline I32 ReqQryProduct(void*, CStr exchange, I32 productClass, CStr product) {
  // The class is written as its number, not as a character as in ReqQryMaxOrderVolume: '1' appears
  // as 49.
  return F().Take(ORVEX_SLOT_REQ_QRY_PRODUCT, "ReqQryProduct " + Joined({exchange, std::to_string(productClass), product}));
}
inline I32 ReqQryInstrument(void*, CStr exchange, CStr product, CStr instrument) {
  return F().Take(ORVEX_SLOT_REQ_QRY_INSTRUMENT, "ReqQryInstrument " + Joined({exchange, product, instrument}));
}
inline I32 ReqQryInstrumentCommissionRate(void*, CStr instrument) {
  return F().Take(ORVEX_SLOT_REQ_QRY_INSTRUMENT_COMMISSION_RATE, std::string("ReqQryInstrumentCommissionRate ") + instrument);
}
inline I32 ReqQryBrokerTradingAlgos(void*, CStr instrument) {
  return F().Take(ORVEX_SLOT_REQ_QRY_BROKER_TRADING_ALGOS, std::string("ReqQryBrokerTradingAlgos ") + instrument);
}
inline I32 ReqQryTradingCode(void*, I32 a, I32 b) {
  return F().Take(ORVEX_SLOT_REQ_QRY_TRADING_CODE, "ReqQryTradingCode " + Joined({std::to_string(a), std::to_string(b)}));
}
inline I32 ReqQrySecAgentTradingAccount(void*) {
  return F().Take(ORVEX_SLOT_REQ_QRY_SEC_AGENT_TRADING_ACCOUNT, "ReqQrySecAgentTradingAccount");
}
inline I32 ReqUserPasswordUpdate(void*, CStr old, CStr fresh) {
  return F().Take(ORVEX_SLOT_REQ_USER_PASSWORD_UPDATE, "ReqUserPasswordUpdate " + Joined({old, fresh}));
}
inline I32 ReqTradingAccountPasswordUpdate(void*, CStr old, CStr fresh) {
  return F().Take(ORVEX_SLOT_REQ_TRADING_ACCOUNT_PASSWORD_UPDATE, "ReqTradingAccountPasswordUpdate " + Joined({old, fresh}));
}
inline I32 ReqQrySettlementInfo(void*) { return F().Take(ORVEX_SLOT_REQ_QRY_SETTLEMENT_INFO, "ReqQrySettlementInfo"); }
inline I32 ReqRemoveParkedOrder(void*, CStr id) {
  return F().Take(ORVEX_SLOT_REQ_REMOVE_PARKED_ORDER, std::string("ReqRemoveParkedOrder ") + id);
}
// The statement files hold the days of `statements`; the text comes in a block the client frees.
inline bool SettlementText(void*, CStr day, char** out) {
  std::lock_guard lock(F().mutex);
  // Recorded before the search, so asking for a day without a statement counts too. Take is not
  // used, since this slot answers with a bool and not with a queued result.
  F().calls.push_back(std::string("File_GetSettlementText ") + day);
  const auto it = F().statements.find(day);
  if (it == F().statements.end()) {
    *out = nullptr;
    return false;
  }
  *out = static_cast<char*>(std::malloc(it->second.size() + 1));
  // The extra byte copies the terminating zero; the caller gets no length and has to find the end
  // by it.
  std::memcpy(*out, it->second.c_str(), it->second.size() + 1);
  return true;
}
inline I32 ReqQryInstrumentMarginRate(void*, CStr instrument) {
  return F().Take(ORVEX_SLOT_REQ_QRY_INSTRUMENT_MARGIN_RATE, std::string("ReqQryInstrumentMarginRate ") + instrument);
}
// Answers a file lookup the way the client reads it: one `malloc` block with the packed records
// end to end, record i starting at i times the packed size. The return value counts records, not
// bytes.
template <class S>
I32 Block(const std::vector<S>& records, void** out) {
  // Products and instruments share this counter, and a lookup that finds nothing counts too, so
  // reading each file once makes 2.
  ++F().lookups;
  if (records.empty()) {
    *out = nullptr;
    // No block is handed out here, so there is nothing for the client to release.
    return 0;
  }
  auto* block = static_cast<std::uint8_t*>(std::malloc(records.size() * records::kByteRecordSize<S>));
  for (std::size_t i = 0; i < records.size(); ++i) {
    records::PackByteRecord(records[i], block + i * records::kByteRecordSize<S>);
  }
  *out = block;
  return static_cast<I32>(records.size());
}
inline I32 GetCachedProducts(void*, CStr, CStr, void** out) { return Block(F().products, out); }
inline I32 GetCachedInstruments(void*, CStr, CStr, CStr, void** out) { return Block(F().instruments, out); }
inline I32 GetCachedNothing3(void*, CStr, CStr, void** out) {
  *out = nullptr;
  return 0;
}
// Stands in for both the order and the trade files, which are thus always empty; these lookups do
// not add to `lookups`.
inline I32 GetCachedNothing4(void*, CStr, CStr, CStr, void** out) {
  *out = nullptr;
  return 0;
}
inline void ReleaseBlock(void*, void* block) {
  {
    std::lock_guard lock(F().mutex);
    // The address is noted before the block is freed. It is good for comparing with the blocks a
    // test handed out, and must not be followed.
    F().released.push_back(block);
  }
  // Matches the `malloc` in Block; any other memory passed to this slot must come from `malloc`
  // too.
  std::free(block);
}
}  // namespace fake_slots

// The fake service object: its first word points to the table, as the library's object does.
class FakeService {
 public:
  // Makes this fake the current one and fills the table. Slots not named here stay null, so a
  // client that starts to use another one needs both a function above and a line here.
  FakeService() {
    FakeLibrary::Current() = &library_;
    Set(ORVEX_SLOT_CONNECT, &fake_slots::Connect);
    Set(ORVEX_SLOT_REQ_USER_LOGIN, &fake_slots::ReqUserLogin);
    Set(ORVEX_SLOT_REQ_QRY_SETTLEMENT_INFO_CONFIRM, &fake_slots::ReqQrySettlementInfoConfirm);
    Set(ORVEX_SLOT_REQ_SETTLEMENT_INFO_CONFIRM, &fake_slots::ReqSettlementInfoConfirm);
    Set(ORVEX_SLOT_REQ_QRY_TRADING_ACCOUNT, &fake_slots::ReqQryTradingAccount);
    Set(ORVEX_SLOT_REQ_QRY_INVESTOR_POSITION, &fake_slots::ReqQryInvestorPosition);
    Set(ORVEX_SLOT_REQ_QRY_ORDER, &fake_slots::ReqQryOrder);
    Set(ORVEX_SLOT_REQ_QRY_DEPTH_MARKET_DATA, &fake_slots::ReqQryDepthMarketData);
    Set(ORVEX_SLOT_REQ_ORDER_INSERT, &fake_slots::ReqOrderInsert);
    Set(ORVEX_SLOT_REQ_PARKED_ORDER_INSERT, &fake_slots::ReqParkedOrderInsert);
    Set(ORVEX_SLOT_REQ_ORDER_ACTION, &fake_slots::ReqOrderAction);
    Set(ORVEX_SLOT_REQ_QRY_MAX_ORDER_VOLUME, &fake_slots::ReqQryMaxOrderVolume);
    Set(ORVEX_SLOT_REQ_USER_LOGOUT, &fake_slots::ReqUserLogout);
    Set(ORVEX_SLOT_REQ_QRY_INVESTOR, &fake_slots::ReqQryInvestor);
    Set(ORVEX_SLOT_REQ_QRY_BROKER_TRADING_PARAMS, &fake_slots::ReqQryBrokerTradingParams);
    Set(ORVEX_SLOT_REQ_QRY_INVESTOR_POSITION_DETAIL, &fake_slots::ReqQryInvestorPositionDetail);
    Set(ORVEX_SLOT_REQ_QRY_PARKED_ORDER, &fake_slots::ReqQryParkedOrder);
    Set(ORVEX_SLOT_REQ_QRY_EXCHANGE, &fake_slots::ReqQryExchange);
    Set(ORVEX_SLOT_REQ_QRY_TRADE, &fake_slots::ReqQryTrade);
    Set(ORVEX_SLOT_REQ_QRY_PRODUCT, &fake_slots::ReqQryProduct);
    Set(ORVEX_SLOT_REQ_QRY_INSTRUMENT, &fake_slots::ReqQryInstrument);
    Set(ORVEX_SLOT_REQ_QRY_INSTRUMENT_COMMISSION_RATE, &fake_slots::ReqQryInstrumentCommissionRate);
    Set(ORVEX_SLOT_REQ_QRY_INSTRUMENT_MARGIN_RATE, &fake_slots::ReqQryInstrumentMarginRate);
    Set(ORVEX_SLOT_REQ_QRY_BROKER_TRADING_ALGOS, &fake_slots::ReqQryBrokerTradingAlgos);
    Set(ORVEX_SLOT_REQ_QRY_TRADING_CODE, &fake_slots::ReqQryTradingCode);
    Set(ORVEX_SLOT_REQ_QRY_SEC_AGENT_TRADING_ACCOUNT, &fake_slots::ReqQrySecAgentTradingAccount);
    Set(ORVEX_SLOT_REQ_USER_PASSWORD_UPDATE, &fake_slots::ReqUserPasswordUpdate);
    Set(ORVEX_SLOT_REQ_TRADING_ACCOUNT_PASSWORD_UPDATE, &fake_slots::ReqTradingAccountPasswordUpdate);
    Set(ORVEX_SLOT_REQ_QRY_SETTLEMENT_INFO, &fake_slots::ReqQrySettlementInfo);
    Set(ORVEX_SLOT_REQ_REMOVE_PARKED_ORDER, &fake_slots::ReqRemoveParkedOrder);
    Set(ORVEX_SLOT_FILE_GET_SETTLEMENT_TEXT, &fake_slots::SettlementText);
    Set(ORVEX_SLOT_GET_CACHED_PRODUCTS, &fake_slots::GetCachedProducts);
    Set(ORVEX_SLOT_GET_CACHED_INSTRUMENTS, &fake_slots::GetCachedInstruments);
    Set(ORVEX_SLOT_GET_CACHED_ORDERS, &fake_slots::GetCachedNothing4);
    Set(ORVEX_SLOT_GET_CACHED_TRADES, &fake_slots::GetCachedNothing4);
    Set(ORVEX_SLOT_RELEASE_BLOCK, &fake_slots::ReleaseBlock);
  }
  // Whatever can still call a slot, such as a lane with waiting requests, has to be gone before
  // this runs, since F() would then dereference null.
  ~FakeService() { FakeLibrary::Current() = nullptr; }
  // A copy would go wrong: its `object_` would still point to the table of the original, and the
  // current library would remain the original's.
  FakeService(const FakeService&) = delete;
  FakeService& operator=(const FakeService&) = delete;

  // The pointer stays owned by this fake and is valid as long as it lives.
  void* Object() { return &object_; }
  FakeLibrary& Library() { return library_; }

 private:
  template <class Fn>
  void Set(int slot, Fn fn) {
    // The cast drops the function's type, so the compiler can't notice a signature that differs
    // from what the client calls through the slot. Check the parameters by hand when adding one.
    table_[static_cast<std::size_t>(slot)] = reinterpret_cast<void*>(fn);
  }
  FakeLibrary library_;
  // As long as `results`, because both are indexed by the same slot numbers. It must stay declared
  // above `object_`, which takes its address while being initialised.
  std::array<void*, 57> table_{};
  struct {
    void** table;
  } object_{table_.data()};
};

}  // namespace orvex::client::test
