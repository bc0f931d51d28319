// The one CTP session of the process, shared by every service object.
#pragma once

#include <array>
#include <atomic>
#include <cstdint>
#include <mutex>
#include <string>
#include <string_view>
#include <unordered_map>

#include "trader/config.h"

class CThostFtdcTraderApi;

namespace orvex::trader {

class CustomTradeSpi;

// Request operations that number their requests with their own counter.
enum class Counter : int {
  UserLogin,
  QrySettlementInfoConfirm,
  QrySettlementInfo,
  QryInvestor,
  QryTradingCode,
  QryTradingAccount,
  QryInvestorPosition,
  QryInvestorPositionDetail,
  QryOrder,
  QryParkedOrder,
  QryParkedOrderAction,
  QrySecAgentTradingAccount,
  QryBrokerTradingAlgos,
  QryExchange,
  QryProduct,
  QryInstrument,
  QryDepthMarketData,
  QryInstrumentMarginRate,
  QryInstrumentCommissionRate,
  QryExchangeMarginRate,
  QryExchangeMarginRateAdjust,
  QryInstrumentOrderCommRate,
  QryMaxOrderVolume,
  OrderInsert,
  OrderAction,
  ParkedOrderInsert,
  ParkedOrderAction,
  RemoveParkedOrder,
  RemoveParkedOrderAction,
  Authenticate,
  kCount
};

// What a successful login told us; written on the callback thread, read by the host's thread.
struct LoginResults {
  int frontId = 0;
  int sessionId = 0;
  char maxOrderRef[13] = {};
  char tradingDay[9] = {};
};

struct SessionState {
  SessionState();
  SessionState(const SessionState&) = delete;
  SessionState& operator=(const SessionState&) = delete;

  // Written on the host's thread: the connection fields by Connect before the API starts, the
  // password by ReqUserLogin, the folders by Initialize.
  char frontAddress[28] = {};
  char appId[33] = {};
  char authCode[17] = {};
  char brokerId[11] = {};
  char investorId[13] = {};
  char loginPassword[41] = {};
  char dataDir[100] = {};
  char flowPath[100] = {};

  std::atomic<bool> initialised{false};
  std::atomic<bool> authenticated{false};
  std::atomic<bool> loggedIn{false};

  std::atomic<CThostFtdcTraderApi*> api{nullptr};
  std::atomic<CustomTradeSpi*> spi{nullptr};

  std::array<std::atomic<int>, static_cast<int>(Counter::kCount)> counters{};

  // Advances the operation's counter and returns the new value (first request 1).
  int NextRequestId(Counter c) { return counters[static_cast<int>(c)].fetch_add(1) + 1; }

  // Back to the values of a freshly loaded library (tests only; never while an API runs).
  void ResetForTesting();

  LoginResults Login() const;
  // Also starts the login's references: the next one given out follows its MaxOrderRef.
  void SetLogin(const LoginResults& results);

  // The reference of an order the host gave none: the next after the last of this login (its
  // MaxOrderRef, or a numeric host reference above it), right-aligned in twelve characters.
  std::string NextOrderRef();
  // A reference the host gave: a numeric one above the last moves the next one past it.
  void NoteOrderRef(std::string_view ref);

  // Own orders: those the host gave a reference to ReqOrderInsert for. References are unique
  // only within a session, and a reconnection (or a new process) starts another one while the
  // front replays the earlier sessions' returns: an order is therefore known by its session and
  // reference, and its fills, which name no session, by the exchange's order number that its
  // returns carry before any fill.
  void AddOwnOrder(int frontId, int sessionId, std::string_view ref);
  // Whether an order return is of an own order; learns the order number (unique per exchange and
  // trading day) it carries.
  bool IsOwnOrder(int frontId, int sessionId, std::string_view ref, std::string_view tradingDay,
                  std::string_view exchangeId, std::string_view orderSysId);
  // True for the first fill of an own order only: the order stops being own with it.
  bool TakeOwnFill(std::string_view tradingDay, std::string_view exchangeId, std::string_view orderSysId);
  void EraseOwnOrder(int frontId, int sessionId, std::string_view ref);

 private:
  void SetDefaultTexts();

  mutable std::mutex loginMutex_;
  LoginResults login_;
  long long lastOrderRef_ = 0;  // under loginMutex_
  // Removes the number's mapping if it still names this order (caller holds ownMutex_).
  void DropNumberOf(const std::string& sessionKey, const std::string& number);

  mutable std::mutex ownMutex_;
  std::unordered_map<std::string, std::string> ownOrders_;    // session and reference -> order number
  std::unordered_map<std::string, std::string> ownByNumber_;  // order number -> session and reference
};

// The process-wide session. The library's other process-wide state: the trade log, the message
// handler, the label table and the lock that serialises Initialize and DeleteTuObject.
SessionState& TheSession();

}  // namespace orvex::trader
