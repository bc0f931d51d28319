// The service object: a handle whose table of operations is the library's API. Slot order is
// part of the interface (hosts call slot N directly), so never reorder or insert before 57.
// No virtual destructor: slots 0 and 1 are the reserved operations.
#pragma once

#include <cstdint>

#include "trader/orvex_ctp.h"

class TraderServiceObject final {
 public:
  virtual void Reserved0();
  virtual void Reserved1();
  virtual std::int32_t Initialize(const char* flowPath, const char* dataDir, NotificationCallback callback,
                                  std::uint8_t recordFiles, std::uint8_t textMode, std::uint8_t tradeLog);
  virtual std::int32_t Connect(const char* frontAddress, const char* appId, const char* authCode,
                               const char* brokerId, const char* investorId);
  virtual std::int32_t ReqUserLogin(const char* password);
  virtual std::int32_t ReqQrySettlementInfoConfirm();
  virtual std::int32_t ReqQrySettlementInfo();
  virtual std::int32_t ReqSettlementInfoConfirm(std::int32_t settlementId);
  virtual std::int32_t ReqUserLogout();
  virtual std::int32_t ReqQryInvestor();
  virtual std::int32_t ReqQryTradingCode(std::int32_t unused1, std::int32_t unused2);
  virtual std::int32_t ReqQryTradingAccount();
  virtual std::int32_t ReqQryInvestorPosition(const char* instrumentId);
  virtual std::int32_t ReqQryInvestorPositionDetail(const char* instrumentId);
  virtual std::int32_t ReqQryInvestorPositionCombineDetail(const char* combInstrumentId);
  virtual std::int32_t ReqQryOrder(const char* instrumentId, const char* orderSysId, const char* insertTimeStart,
                                   const char* insertTimeEnd);
  virtual std::int32_t ReqQryTrade(const char* instrumentId, const char* tradeId, const char* tradeTimeStart,
                                   const char* tradeTimeEnd);
  virtual std::int32_t ReqQryParkedOrder(const char* instrumentId);
  virtual std::int32_t ReqQryParkedOrderAction(const char* instrumentId);
  virtual std::int32_t ReqQrySecAgentTradingAccount();
  virtual std::int32_t ReqQryTransferBank();
  virtual std::int32_t ReqQryTransferSerial();
  virtual std::int32_t ReqQryAccountregister();
  virtual std::int32_t ReqQryContractBank();
  virtual std::int32_t ReqQryBrokerTradingParams();
  virtual std::int32_t ReqQryBrokerTradingAlgos(const char* instrumentId);
  virtual std::int32_t ReqUserPasswordUpdate(const char* oldPassword, const char* newPassword);
  virtual std::int32_t ReqTradingAccountPasswordUpdate(const char* oldPassword, const char* newPassword);
  virtual std::int32_t ReqFromBankToFutureByFuture();
  virtual std::int32_t ReqFromFutureToBankByFuture();
  virtual std::int32_t ReqQueryBankAccountMoneyByFuture();
  virtual std::int32_t ReqQryMaxOrderVolume(const char* instrumentId, const char* exchangeId, std::int32_t direction,
                                            std::int32_t offsetFlag);
  virtual std::int32_t ReqOrderInsert(const char* instrumentId, const char* exchangeId, const char* orderRef,
                                      const char* investUnitId, std::int32_t direction, double limitPrice,
                                      std::int32_t volume, std::int32_t offsetFlag, std::int32_t goodForDay,
                                      std::int32_t priceType, std::int32_t contingentCondition, double stopPrice);
  virtual std::int32_t ReqOrderAction(const char* firstKey, const char* secondKey, std::int32_t sessionId);
  virtual std::int32_t Reserved34(std::int32_t unused1, std::int32_t unused2);
  virtual std::int32_t ReqParkedOrderInsert(const char* instrumentId, const char* exchangeId, const char* businessUnit,
                                            double limitPrice, std::int32_t volume, std::int32_t direction,
                                            std::int32_t offsetFlag);
  virtual std::int32_t ReqParkedOrderAction(const char* firstKey, const char* secondKey, std::int32_t byExchange);
  virtual std::int32_t ReqRemoveParkedOrder(const char* parkedOrderId);
  virtual std::int32_t ReqRemoveParkedOrderAction(const char* parkedOrderActionId);
  virtual std::int32_t ReqQryExchange(const char* exchangeId);
  virtual std::int32_t ReqQryProduct(const char* exchangeId, std::int32_t productClass, const char* productId);
  virtual std::int32_t ReqQryInstrument(const char* exchangeId, const char* productId, const char* instrumentId);
  virtual std::int32_t ReqQryDepthMarketData(const char* instrumentId);
  virtual std::int32_t ReqQryInstrumentMarginRate(const char* instrumentId);
  virtual std::int32_t ReqQryInstrumentCommissionRate(const char* instrumentId);
  virtual std::int32_t ReqQryExchangeMarginRate(const char* instrumentId);
  virtual std::int32_t ReqQryExchangeMarginRateAdjust(const char* instrumentId);
  virtual std::int32_t ReqQryInstrumentOrderCommRate(const char* instrumentId);
  virtual std::int32_t GetCachedProducts(const char* exchangeId, const char* productId, void** result);
  virtual std::int32_t GetCachedInstruments(const char* exchangeId, const char* productId, const char* instrumentId,
                                            void** result);
  virtual std::int32_t GetCachedOrders(const char* tradingDay, const char* instrumentId, const char* orderSysId,
                                       void** result);
  virtual std::int32_t GetCachedTrades(const char* tradingDay, const char* instrumentId, const char* tradeId,
                                       void** result);
  virtual bool File_GetSettlementText(const char* tradingDay, char** result);
  virtual const char* GetTradingDay();
  virtual const char* GetApiVersion();
  virtual const char* GetLibraryVersion();
  virtual void ReleaseBlock(void* block);
};
