// The message table of our wire protocol, written once for the SDK stand-in, the simulated
// front and the tests. Each request of CThostFtdcTraderApi has a request type (kRequestBase + n)
// carrying the request structure and a response type (kResponseBase + n) carrying the structure
// that the matching OnRsp callback receives. Pushes (OnRtn / OnErrRtn) have types of their own.
// Numbers are part of the protocol: append, never renumber.
#pragma once

#include "ThostFtdcUserApiStruct.h"

// X(n, Name, RequestStruct, ResponseStruct, IsQuery)
//   -> CThostFtdcTraderApi::Req##Name and CThostFtdcTraderSpi::OnRsp##Name.
// IsQuery marks the requests that count as queries: one may wait for its answer per session.
#define ORVEX_WIRE_REQUESTS(X)                                                                         \
  X(1, Authenticate, CThostFtdcReqAuthenticateField, CThostFtdcRspAuthenticateField, false)            \
  X(2, UserLogin, CThostFtdcReqUserLoginField, CThostFtdcRspUserLoginField, false)                     \
  X(3, UserLogout, CThostFtdcUserLogoutField, CThostFtdcUserLogoutField, false)                        \
  X(4, UserPasswordUpdate, CThostFtdcUserPasswordUpdateField, CThostFtdcUserPasswordUpdateField, false) \
  X(5, TradingAccountPasswordUpdate, CThostFtdcTradingAccountPasswordUpdateField,                      \
    CThostFtdcTradingAccountPasswordUpdateField, false)                                                \
  X(6, OrderInsert, CThostFtdcInputOrderField, CThostFtdcInputOrderField, false)                       \
  X(7, ParkedOrderInsert, CThostFtdcParkedOrderField, CThostFtdcParkedOrderField, false)               \
  X(8, ParkedOrderAction, CThostFtdcParkedOrderActionField, CThostFtdcParkedOrderActionField, false)   \
  X(9, OrderAction, CThostFtdcInputOrderActionField, CThostFtdcInputOrderActionField, false)           \
  X(10, QryMaxOrderVolume, CThostFtdcQryMaxOrderVolumeField, CThostFtdcQryMaxOrderVolumeField, true)   \
  X(11, SettlementInfoConfirm, CThostFtdcSettlementInfoConfirmField,                                   \
    CThostFtdcSettlementInfoConfirmField, false)                                                       \
  X(12, RemoveParkedOrder, CThostFtdcRemoveParkedOrderField, CThostFtdcRemoveParkedOrderField, false)  \
  X(13, RemoveParkedOrderAction, CThostFtdcRemoveParkedOrderActionField,                               \
    CThostFtdcRemoveParkedOrderActionField, false)                                                     \
  X(14, BatchOrderAction, CThostFtdcInputBatchOrderActionField, CThostFtdcInputBatchOrderActionField,  \
    false)                                                                                             \
  X(15, QryOrder, CThostFtdcQryOrderField, CThostFtdcOrderField, true)                                 \
  X(16, QryTrade, CThostFtdcQryTradeField, CThostFtdcTradeField, true)                                 \
  X(17, QryInvestorPosition, CThostFtdcQryInvestorPositionField, CThostFtdcInvestorPositionField, true) \
  X(18, QryTradingAccount, CThostFtdcQryTradingAccountField, CThostFtdcTradingAccountField, true)      \
  X(19, QryInvestor, CThostFtdcQryInvestorField, CThostFtdcInvestorField, true)                        \
  X(20, QryTradingCode, CThostFtdcQryTradingCodeField, CThostFtdcTradingCodeField, true)               \
  X(21, QryInstrumentMarginRate, CThostFtdcQryInstrumentMarginRateField,                               \
    CThostFtdcInstrumentMarginRateField, true)                                                         \
  X(22, QryInstrumentCommissionRate, CThostFtdcQryInstrumentCommissionRateField,                       \
    CThostFtdcInstrumentCommissionRateField, true)                                                     \
  X(23, QryExchange, CThostFtdcQryExchangeField, CThostFtdcExchangeField, true)                        \
  X(24, QryProduct, CThostFtdcQryProductField, CThostFtdcProductField, true)                           \
  X(25, QryInstrument, CThostFtdcQryInstrumentField, CThostFtdcInstrumentField, true)                  \
  X(26, QryDepthMarketData, CThostFtdcQryDepthMarketDataField, CThostFtdcDepthMarketDataField, true)   \
  X(27, QrySettlementInfo, CThostFtdcQrySettlementInfoField, CThostFtdcSettlementInfoField, true)      \
  X(28, QryTransferBank, CThostFtdcQryTransferBankField, CThostFtdcTransferBankField, true)            \
  X(29, QryInvestorPositionDetail, CThostFtdcQryInvestorPositionDetailField,                           \
    CThostFtdcInvestorPositionDetailField, true)                                                       \
  X(30, QrySettlementInfoConfirm, CThostFtdcQrySettlementInfoConfirmField,                             \
    CThostFtdcSettlementInfoConfirmField, true)                                                        \
  X(31, QryInvestorPositionCombineDetail, CThostFtdcQryInvestorPositionCombineDetailField,             \
    CThostFtdcInvestorPositionCombineDetailField, true)                                                \
  X(32, QryExchangeMarginRate, CThostFtdcQryExchangeMarginRateField, CThostFtdcExchangeMarginRateField, \
    true)                                                                                              \
  X(33, QryExchangeMarginRateAdjust, CThostFtdcQryExchangeMarginRateAdjustField,                       \
    CThostFtdcExchangeMarginRateAdjustField, true)                                                     \
  X(34, QrySecAgentTradingAccount, CThostFtdcQryTradingAccountField, CThostFtdcTradingAccountField,    \
    true)                                                                                              \
  X(35, QryInstrumentOrderCommRate, CThostFtdcQryInstrumentOrderCommRateField,                         \
    CThostFtdcInstrumentOrderCommRateField, true)                                                      \
  X(36, QryTransferSerial, CThostFtdcQryTransferSerialField, CThostFtdcTransferSerialField, true)      \
  X(37, QryAccountregister, CThostFtdcQryAccountregisterField, CThostFtdcAccountregisterField, true)   \
  X(38, QryContractBank, CThostFtdcQryContractBankField, CThostFtdcContractBankField, true)            \
  X(39, QryParkedOrder, CThostFtdcQryParkedOrderField, CThostFtdcParkedOrderField, true)               \
  X(40, QryParkedOrderAction, CThostFtdcQryParkedOrderActionField, CThostFtdcParkedOrderActionField,   \
    true)                                                                                              \
  X(41, QryTradingNotice, CThostFtdcQryTradingNoticeField, CThostFtdcTradingNoticeField, true)         \
  X(42, QryBrokerTradingParams, CThostFtdcQryBrokerTradingParamsField,                                 \
    CThostFtdcBrokerTradingParamsField, true)                                                          \
  X(43, QryBrokerTradingAlgos, CThostFtdcQryBrokerTradingAlgosField, CThostFtdcBrokerTradingAlgosField, \
    true)                                                                                              \
  X(44, FromBankToFutureByFuture, CThostFtdcReqTransferField, CThostFtdcReqTransferField, false)       \
  X(45, FromFutureToBankByFuture, CThostFtdcReqTransferField, CThostFtdcReqTransferField, false)       \
  X(46, QueryBankAccountMoneyByFuture, CThostFtdcReqQueryAccountField, CThostFtdcReqQueryAccountField, \
    false)

// X(n, Callback, Struct): pushes without an error block, CThostFtdcTraderSpi::Callback(Struct*).
#define ORVEX_WIRE_RETURNS(X)                                                  \
  X(1, OnRtnOrder, CThostFtdcOrderField)                                       \
  X(2, OnRtnTrade, CThostFtdcTradeField)                                       \
  X(3, OnRtnInstrumentStatus, CThostFtdcInstrumentStatusField)                 \
  X(4, OnRtnBulletin, CThostFtdcBulletinField)                                 \
  X(5, OnRtnTradingNotice, CThostFtdcTradingNoticeInfoField)                   \
  X(6, OnRtnErrorConditionalOrder, CThostFtdcErrorConditionalOrderField)       \
  X(7, OnRtnFromBankToFutureByBank, CThostFtdcRspTransferField)                \
  X(8, OnRtnFromFutureToBankByBank, CThostFtdcRspTransferField)                \
  X(9, OnRtnFromBankToFutureByFuture, CThostFtdcRspTransferField)              \
  X(10, OnRtnFromFutureToBankByFuture, CThostFtdcRspTransferField)             \
  X(11, OnRtnQueryBankBalanceByFuture, CThostFtdcNotifyQueryAccountField)

// X(n, Callback, Struct): pushes that carry an error block, Callback(Struct*, CThostFtdcRspInfoField*).
#define ORVEX_WIRE_ERROR_RETURNS(X)                                            \
  X(20, OnErrRtnOrderInsert, CThostFtdcInputOrderField)                        \
  X(21, OnErrRtnOrderAction, CThostFtdcOrderActionField)                       \
  X(22, OnErrRtnBankToFutureByFuture, CThostFtdcReqTransferField)              \
  X(23, OnErrRtnFutureToBankByFuture, CThostFtdcReqTransferField)              \
  X(24, OnErrRtnQueryBankBalanceByFuture, CThostFtdcReqQueryAccountField)
