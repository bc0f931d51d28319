// The client's one way to the trading library: loads liborvex_ctp.so, creates the service
// object and calls its operations by slot. Without the library (or its factory) every method
// works on the null service: it does nothing and returns 0 or the empty text.
//
// Texts are the client's UTF-8; they reach the library as NUL-terminated GBK strings, an empty
// text as "" (never null). Methods hold no changing state and may be called from any thread;
// the library's own rules apply.
#pragma once

#include <cstdint>
#include <string>

#include "trader/orvex_ctp.h"

namespace orvex::client {

class LibraryWrapper {
 public:
  // Loads the library file at `path` and binds it; the null service when that fails.
  explicit LibraryWrapper(const std::string& path);
  // Binds an object that has the service object's operation table, without a library to load
  // or unload (tests give a recording table here). Null gives the null service.
  explicit LibraryWrapper(void* serviceObject);
  // Releases the service object (DeleteTuObject), then unloads the library.
  ~LibraryWrapper();
  LibraryWrapper(const LibraryWrapper&) = delete;
  LibraryWrapper& operator=(const LibraryWrapper&) = delete;

  bool Bound() const { return object_ != nullptr; }
  // The library's message handler export, when it has one (null otherwise).
  using SetMessageHandlerFn = void (*)(OrvexMessageHandler);
  SetMessageHandlerFn MessageHandlerExport() const { return setMessageHandler_; }

  using Text = std::string;
  std::int32_t Initialize(const Text& flowDir, const Text& dataDir, NotificationCallback callback, int recordFiles,
                          int textMode, int tradeLog);
  std::int32_t Connect(const Text& front, const Text& appId, const Text& authCode, const Text& brokerId,
                       const Text& investorId);
  std::int32_t ReqUserLogin(const Text& password);
  std::int32_t ReqQrySettlementInfoConfirm();
  std::int32_t ReqQrySettlementInfo();
  std::int32_t ReqSettlementInfoConfirm(int settlementId);
  std::int32_t ReqUserLogout();
  std::int32_t ReqQryInvestor();
  std::int32_t ReqQryTradingCode();
  std::int32_t ReqQryTradingAccount();
  std::int32_t ReqQryInvestorPosition(const Text& instrument);
  std::int32_t ReqQryInvestorPositionDetail(const Text& instrument);
  std::int32_t ReqQryInvestorPositionCombineDetail(const Text& combInstrument);
  std::int32_t ReqQryOrder(const Text& instrument, const Text& orderSysId, const Text& start, const Text& end);
  std::int32_t ReqQryTrade(const Text& instrument, const Text& tradeId, const Text& start, const Text& end);
  std::int32_t ReqQryParkedOrder(const Text& instrument);
  std::int32_t ReqQryParkedOrderAction(const Text& instrument);
  std::int32_t ReqQrySecAgentTradingAccount();
  std::int32_t ReqQryTransferBank();
  std::int32_t ReqQryTransferSerial();
  std::int32_t ReqQryAccountregister();
  std::int32_t ReqQryContractBank();
  std::int32_t ReqQryBrokerTradingParams();
  std::int32_t ReqQryBrokerTradingAlgos(const Text& instrument);
  std::int32_t ReqUserPasswordUpdate(const Text& oldPassword, const Text& newPassword);
  std::int32_t ReqTradingAccountPasswordUpdate(const Text& oldPassword, const Text& newPassword);
  std::int32_t ReqFromBankToFutureByFuture();
  std::int32_t ReqFromFutureToBankByFuture();
  std::int32_t ReqQueryBankAccountMoneyByFuture();
  std::int32_t ReqQryMaxOrderVolume(const Text& instrument, const Text& exchange, int direction, int offsetFlag);
  std::int32_t ReqOrderInsert(const Text& instrument, const Text& exchange, const Text& orderRef,
                              const Text& investUnit, int direction, double limitPrice, int volume, int offsetFlag,
                              int goodForDay, int priceType, int contingentCondition);
  std::int32_t ReqOrderAction(const Text& key1, const Text& key2, int sessionId);
  std::int32_t Reserved34();
  std::int32_t ReqParkedOrderAction(const Text& key1, const Text& key2, int byExchange);
  std::int32_t ReqRemoveParkedOrder(const Text& parkedOrderId);
  std::int32_t ReqRemoveParkedOrderAction(const Text& parkedOrderActionId);
  std::int32_t ReqQryExchange(const Text& exchange);
  std::int32_t ReqQryProduct(const Text& exchange, int productClass, const Text& product);
  std::int32_t ReqQryInstrument(const Text& exchange, const Text& product, const Text& instrument);
  std::int32_t ReqQryDepthMarketData(const Text& instrument);
  std::int32_t ReqQryInstrumentMarginRate(const Text& instrument);
  std::int32_t ReqQryInstrumentCommissionRate(const Text& instrument);
  std::int32_t ReqQryExchangeMarginRate(const Text& instrument);
  std::int32_t ReqQryExchangeMarginRateAdjust(const Text& instrument);
  std::int32_t ReqQryInstrumentOrderCommRate(const Text& instrument);
  std::string GetTradingDay();
  std::string GetApiVersion();
  std::string GetLibraryVersion();

  // The seven order forms of the client's buttons; `immediate` 1 sends good-for-day 0.
  std::int32_t BuyOpen(const Text& instrument, const Text& exchange, const Text& orderRef, const Text& investUnit,
                       double price, int volume, int immediate);
  std::int32_t SellOpen(const Text& instrument, const Text& exchange, const Text& orderRef, const Text& investUnit,
                        double price, int volume, int immediate);
  std::int32_t BuyClose(const Text& instrument, const Text& exchange, const Text& orderRef, const Text& investUnit,
                        double price, int volume, int immediate);
  std::int32_t SellClose(const Text& instrument, const Text& exchange, const Text& orderRef, const Text& investUnit,
                         double price, int volume, int immediate);
  // Close at the exchange's close-today or close-yesterday flag (SHFE and INE keep them apart).
  std::int32_t CloseWithOffset(const Text& instrument, const Text& exchange, const Text& orderRef,
                               const Text& investUnit, int direction, int offsetFlag, double price, int volume,
                               int immediate);
  std::int32_t StopLossOrder(const Text& instrument, const Text& exchange, const Text& orderRef,
                             const Text& investUnit, double price, int volume, int direction);
  std::int32_t TakeProfitOrder(const Text& instrument, const Text& exchange, const Text& orderRef,
                               const Text& investUnit, double price, int volume, int direction);
  std::int32_t ConditionalOrder(const Text& instrument, const Text& exchange, const Text& orderRef,
                                const Text& investUnit, double limitPrice, int volume, int direction, int offsetFlag,
                                int contingentCondition, double stopPrice);
  std::int32_t ReqParkedOrderInsert(const Text& instrument, const Text& exchange, const Text& businessUnit,
                                    double limitPrice, int volume, int direction, int offsetFlag);

  // Lookups in the library's files: the count of records; `*result` receives a block the
  // caller gives back with ReleaseBlock (null when the count is 0).
  std::int32_t GetCachedProducts(const Text& exchange, const Text& product, void** result);
  std::int32_t GetCachedInstruments(const Text& exchange, const Text& product, const Text& instrument,
                                    void** result);
  std::int32_t GetCachedOrders(const Text& tradingDay, const Text& instrument, const Text& orderSysId,
                               void** result);
  std::int32_t GetCachedTrades(const Text& tradingDay, const Text& instrument, const Text& tradeId, void** result);
  // The stored statement of a trading day; false when there is none.
  bool File_GetSettlementText(const Text& tradingDay, std::string* text);
  // Gives back a block the library handed over (market data, lookup arrays, settlement text).
  void ReleaseBlock(void* block);

 private:
  template <class R, class... A>
  R Call(int slot, A... args);
  std::int32_t OrderInsert(const Text& instrument, const Text& exchange, const Text& orderRef, const Text& investUnit,
                           int direction, double limitPrice, int volume, int offsetFlag, int goodForDay,
                           int priceType, int contingentCondition, double stopPrice);

  void* handle_ = nullptr;  // dlopen handle, null without a loaded library
  void* object_ = nullptr;  // the service object, null for the null service
  void (*deleteObject_)(void*) = nullptr;
  SetMessageHandlerFn setMessageHandler_ = nullptr;
};

}  // namespace orvex::client
