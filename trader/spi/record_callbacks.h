// The record callbacks of CustomTradeSpi, each written once. Made from this list: the handler's
// override declarations and its plain forwarders (custom_trade_spi.{h,cpp}), the delivery rows
// with their codes and WithRows (delivery_table.h), and the labels of the callbacks' codes
// (notify_codes.cpp). A callback added here is declared, delivered and labelled with no other
// edit than its row's columns in delivery_table.h.
//
// X(Callback, Record, Shape, Row, Code, Label, Body)
//
//   Shape  RSP      (Record* p, CThostFtdcRspInfoField* info, int id, bool last)
//          RTN      (Record* p)
//          ERR_RTN  (Record* p, CThostFtdcRspInfoField* info)
//   Row    its delivery row, delivery::Row; the columns are delivery::columns::Row
//   Code   the notification the host receives (an OrvexNotification)
//   Label  the code's label in error reports; nullptr for none, or when another entry of the
//          same code gives it
//   Body   FORWARDS     nothing but delivery through the row: the definition is made here
//          HANDWRITTEN  does more (state, files, the trade log): written in custom_trade_spi.cpp
//
// Not listed: the link events without a record (OnFrontConnected, OnFrontDisconnected,
// OnHeartBeatWarning), OnRspAuthenticate, whose answer is a message, and OnRspError.
#pragma once

#include "ThostFtdcUserApiStruct.h"
#include "trader/orvex_ctp.h"

// Expands to one call of X per callback with nothing between the calls, so each X supplies its own
// separators: the class declaration ends every entry with a semicolon, while WithRows starts each
// with a comma to build an argument list. Entry order therefore becomes the order in which
// WithRows passes the rows. The entry for OnRspQryOrder, for example, yields an override taking a
// CThostFtdcOrderField*, and a row joining columns::kRspQryOrder to NOTIFY_QRY_ORDER. Static
// assertions in delivery_table.h check each entry against its columns. Notes inside the list must
// be block comments, because a line comment would swallow the entries joined after it by the
// backslashes.
#define ORVEX_RECORD_CALLBACKS(X)                                                                                      \
  /* ---- Session ---- */                                                                                              \
  X(OnRspUserLogin, CThostFtdcRspUserLoginField, RSP, kRspUserLogin, NOTIFY_LOGIN, "登录响应", HANDWRITTEN)            \
  X(OnRspUserLogout, CThostFtdcUserLogoutField, RSP, kRspUserLogout, NOTIFY_LOGOUT, "登出响应", HANDWRITTEN)           \
  X(OnRspQrySettlementInfoConfirm, CThostFtdcSettlementInfoConfirmField, RSP, kRspQrySettlementInfoConfirm,            \
    NOTIFY_QRY_SETTLEMENT_CONFIRM, "查询结算确认", HANDWRITTEN)                                                        \
  X(OnRspQrySettlementInfo, CThostFtdcSettlementInfoField, RSP, kRspQrySettlementInfo, NOTIFY_SETTLEMENT_INFO,         \
    "结算请求", HANDWRITTEN)                                                                                           \
  X(OnRspSettlementInfoConfirm, CThostFtdcSettlementInfoConfirmField, RSP, kRspSettlementInfoConfirm,                  \
    NOTIFY_SETTLEMENT_CONFIRM, "结算确认", HANDWRITTEN)                                                                \
  X(OnRtnBulletin, CThostFtdcBulletinField, RTN, kRtnBulletin, NOTIFY_BULLETIN, "交易所公告", FORWARDS)                \
  /* ---- Orders and trades ---- */                                                                                    \
  X(OnRspOrderInsert, CThostFtdcInputOrderField, RSP, kRspOrderInsert, NOTIFY_ORDER_INSERT, "报单录入", HANDWRITTEN)   \
  X(OnErrRtnOrderInsert, CThostFtdcInputOrderField, ERR_RTN, kErrRtnOrderInsert, NOTIFY_ORDER_INSERT_ERROR,            \
    "报单录入错误通知", HANDWRITTEN)                                                                                   \
  X(OnRtnOrder, CThostFtdcOrderField, RTN, kRtnOrder, NOTIFY_RTN_ORDER, "报单通知", HANDWRITTEN)                       \
  X(OnRtnTrade, CThostFtdcTradeField, RTN, kRtnTrade, NOTIFY_RTN_TRADE, "成交通知", HANDWRITTEN)                       \
  X(OnRspOrderAction, CThostFtdcInputOrderActionField, RSP, kRspOrderAction, NOTIFY_ORDER_ACTION, "报单操作请求响应",  \
    HANDWRITTEN)                                                                                                       \
  X(OnErrRtnOrderAction, CThostFtdcOrderActionField, ERR_RTN, kErrRtnOrderAction, NOTIFY_ORDER_ACTION_ERROR,           \
    "报单操作错误响应", FORWARDS)                                                                                      \
  X(OnRspQryOrder, CThostFtdcOrderField, RSP, kRspQryOrder, NOTIFY_QRY_ORDER, "查询委托", FORWARDS)                    \
  X(OnRspQryTrade, CThostFtdcTradeField, RSP, kRspQryTrade, NOTIFY_QRY_TRADE, "查询成交", FORWARDS)                    \
  X(OnRspQryMaxOrderVolume, CThostFtdcQryMaxOrderVolumeField, RSP, kRspQryMaxOrderVolume, NOTIFY_QRY_MAX_ORDER_VOLUME, \
    "查询最大报单数量", FORWARDS)                                                                                      \
  /* ---- Parked, conditional and batch orders ---- */                                                                 \
  X(OnRspParkedOrderInsert, CThostFtdcParkedOrderField, RSP, kRspParkedOrderInsert, NOTIFY_PARKED_ORDER_INSERT,        \
    "预埋单录入", FORWARDS)                                                                                            \
  X(OnRspParkedOrderAction, CThostFtdcParkedOrderActionField, RSP, kRspParkedOrderAction, NOTIFY_PARKED_ORDER_ACTION,  \
    "预埋撤单录入", FORWARDS)                                                                                          \
  X(OnRspRemoveParkedOrder, CThostFtdcRemoveParkedOrderField, RSP, kRspRemoveParkedOrder, NOTIFY_REMOVE_PARKED_ORDER,  \
    "删除预埋单", FORWARDS)                                                                                            \
  X(OnRspRemoveParkedOrderAction, CThostFtdcRemoveParkedOrderActionField, RSP, kRspRemoveParkedOrderAction,            \
    NOTIFY_REMOVE_PARKED_ORDER_ACTION, "删除预埋撤单", FORWARDS)                                                       \
  X(OnRspQryParkedOrder, CThostFtdcParkedOrderField, RSP, kRspQryParkedOrder, NOTIFY_QRY_PARKED_ORDER, "查询预埋单",   \
    FORWARDS)                                                                                                          \
  X(OnRspQryParkedOrderAction, CThostFtdcParkedOrderActionField, RSP, kRspQryParkedOrderAction,                        \
    NOTIFY_QRY_PARKED_ORDER_ACTION, "查询预埋撤单", FORWARDS)                                                          \
  /* A return, never reported as an error: it has no label. */                                                         \
  X(OnRtnErrorConditionalOrder, CThostFtdcErrorConditionalOrderField, RTN, kRtnErrorConditionalOrder,                  \
    NOTIFY_CONDITIONAL_ORDER_ERROR, nullptr, FORWARDS)                                                                 \
  X(OnRspBatchOrderAction, CThostFtdcInputBatchOrderActionField, RSP, kRspBatchOrderAction, NOTIFY_BATCH_ORDER_ACTION, \
    "批量报单操作", FORWARDS)                                                                                          \
  /* ---- Positions, funds, banks, passwords ---- */                                                                   \
  X(OnRspQryInvestorPosition, CThostFtdcInvestorPositionField, RSP, kRspQryInvestorPosition, NOTIFY_QRY_POSITION,      \
    "取投资者持仓", FORWARDS)                                                                                          \
  X(OnRspQryInvestorPositionDetail, CThostFtdcInvestorPositionDetailField, RSP, kRspQryInvestorPositionDetail,         \
    NOTIFY_QRY_POSITION_DETAIL, "取持仓明细", FORWARDS)                                                                \
  X(OnRspQryInvestorPositionCombineDetail, CThostFtdcInvestorPositionCombineDetailField, RSP,                          \
    kRspQryInvestorPositionCombineDetail, NOTIFY_QRY_COMBINED_POSITION_DETAIL, "取组合持仓明细", FORWARDS)             \
  X(OnRspQryTradingAccount, CThostFtdcTradingAccountField, RSP, kRspQryTradingAccount, NOTIFY_QRY_TRADING_ACCOUNT,     \
    "取资金状况", FORWARDS)                                                                                            \
  X(OnRspQrySecAgentTradingAccount, CThostFtdcTradingAccountField, RSP, kRspQrySecAgentTradingAccount,                 \
    NOTIFY_QRY_SEC_AGENT_ACCOUNT, "取资金账号", FORWARDS)                                                              \
  X(OnRspQryTransferBank, CThostFtdcTransferBankField, RSP, kRspQryTransferBank, NOTIFY_QRY_TRANSFER_BANK,             \
    "查询转帐银行", FORWARDS)                                                                                          \
  X(OnRspQryTransferSerial, CThostFtdcTransferSerialField, RSP, kRspQryTransferSerial, NOTIFY_QRY_TRANSFER_SERIAL,     \
    "查询转帐流水", FORWARDS)                                                                                          \
  X(OnRspQryAccountregister, CThostFtdcAccountregisterField, RSP, kRspQryAccountregister, NOTIFY_QRY_ACCOUNT_REGISTER, \
    "查询银期签约关系", FORWARDS)                                                                                      \
  X(OnRspQryContractBank, CThostFtdcContractBankField, RSP, kRspQryContractBank, NOTIFY_QRY_CONTRACT_BANK,             \
    "查询签约银行", FORWARDS)                                                                                          \
  X(OnRtnFromBankToFutureByBank, CThostFtdcRspTransferField, RTN, kRtnFromBankToFutureByBank, NOTIFY_BANK_TO_FUTURE,   \
    "银行资金转期货", FORWARDS)                                                                                        \
  X(OnRtnFromFutureToBankByBank, CThostFtdcRspTransferField, RTN, kRtnFromFutureToBankByBank, NOTIFY_FUTURE_TO_BANK,   \
    "期货资金转银行", FORWARDS)                                                                                        \
  X(OnRtnQueryBankBalanceByFuture, CThostFtdcNotifyQueryAccountField, RTN, kRtnQueryBankBalanceByFuture,               \
    NOTIFY_BANK_BALANCE, "查询银行余额", FORWARDS)                                                                     \
  /* Reports a refusal under the balance answer's code and label; delivers no record. */                               \
  X(OnErrRtnQueryBankBalanceByFuture, CThostFtdcReqQueryAccountField, ERR_RTN, kErrRtnQueryBankBalanceByFuture,        \
    NOTIFY_BANK_BALANCE, nullptr, HANDWRITTEN)                                                                         \
  X(OnRspUserPasswordUpdate, CThostFtdcUserPasswordUpdateField, RSP, kRspUserPasswordUpdate,                           \
    NOTIFY_USER_PASSWORD_UPDATE, "用户口令更新请求", FORWARDS)                                                         \
  X(OnRspTradingAccountPasswordUpdate, CThostFtdcTradingAccountPasswordUpdateField, RSP,                               \
    kRspTradingAccountPasswordUpdate, NOTIFY_ACCOUNT_PASSWORD_UPDATE, "资金账户口令更新", FORWARDS)                    \
  /* ---- Reference data ---- */                                                                                       \
  X(OnRspQryExchange, CThostFtdcExchangeField, RSP, kRspQryExchange, NOTIFY_QRY_EXCHANGE, "查询交易所", FORWARDS)      \
  X(OnRspQryProduct, CThostFtdcProductField, RSP, kRspQryProduct, NOTIFY_QRY_PRODUCT, "查询品种", HANDWRITTEN)         \
  X(OnRspQryInstrument, CThostFtdcInstrumentField, RSP, kRspQryInstrument, NOTIFY_QRY_INSTRUMENT, "查询合约",          \
    HANDWRITTEN)                                                                                                       \
  X(OnRspQryDepthMarketData, CThostFtdcDepthMarketDataField, RSP, kRspQryDepthMarketData,                              \
    NOTIFY_QRY_DEPTH_MARKET_DATA, "查询行情", FORWARDS)                                                                \
  X(OnRspQryInstrumentMarginRate, CThostFtdcInstrumentMarginRateField, RSP, kRspQryInstrumentMarginRate,               \
    NOTIFY_QRY_MARGIN_RATE, "查询合约保证金率", FORWARDS)                                                              \
  X(OnRspQryInstrumentCommissionRate, CThostFtdcInstrumentCommissionRateField, RSP, kRspQryInstrumentCommissionRate,   \
    NOTIFY_QRY_COMMISSION_RATE, "查询合约手续费率", FORWARDS)                                                          \
  X(OnRspQryExchangeMarginRate, CThostFtdcExchangeMarginRateField, RSP, kRspQryExchangeMarginRate,                     \
    NOTIFY_QRY_EXCHANGE_MARGIN_RATE, "查询交易所保证金率", FORWARDS)                                                   \
  X(OnRspQryExchangeMarginRateAdjust, CThostFtdcExchangeMarginRateAdjustField, RSP, kRspQryExchangeMarginRateAdjust,   \
    NOTIFY_QRY_EXCHANGE_MARGIN_RATE_ADJUST, "查询交易所调整保证金率", FORWARDS)                                        \
  X(OnRspQryInstrumentOrderCommRate, CThostFtdcInstrumentOrderCommRateField, RSP, kRspQryInstrumentOrderCommRate,      \
    NOTIFY_QRY_ORDER_COMM_RATE, "查询报单手续费", FORWARDS)                                                            \
  X(OnRspQryInvestor, CThostFtdcInvestorField, RSP, kRspQryInvestor, NOTIFY_QRY_INVESTOR, "查询投资者", FORWARDS)      \
  X(OnRspQryTradingCode, CThostFtdcTradingCodeField, RSP, kRspQryTradingCode, NOTIFY_QRY_TRADING_CODE, "取交易编码",   \
    FORWARDS)                                                                                                          \
  X(OnRspQryBrokerTradingParams, CThostFtdcBrokerTradingParamsField, RSP, kRspQryBrokerTradingParams,                  \
    NOTIFY_QRY_BROKER_TRADING_PARAMS, "查询经纪公司交易参数", FORWARDS)                                                \
  X(OnRspQryBrokerTradingAlgos, CThostFtdcBrokerTradingAlgosField, RSP, kRspQryBrokerTradingAlgos,                     \
    NOTIFY_QRY_BROKER_TRADING_ALGOS, "查询经纪公司交易算法", FORWARDS)                                                 \
  X(OnRspQryTradingNotice, CThostFtdcTradingNoticeField, RSP, kRspQryTradingNotice, NOTIFY_QRY_TRADING_NOTICE,         \
    "查询交易通知", FORWARDS)                                                                                          \
  X(OnRtnTradingNotice, CThostFtdcTradingNoticeInfoField, RTN, kRtnTradingNotice, NOTIFY_TRADING_NOTICE, "交易通知",   \
    FORWARDS)                                                                                                          \
  X(OnRtnInstrumentStatus, CThostFtdcInstrumentStatusField, RTN, kRtnInstrumentStatus, NOTIFY_INSTRUMENT_STATUS,       \
    "合约交易状态通知", FORWARDS)

// A callback's signature by its shape; the request id is never read.
#define ORVEX_CALLBACK_SIGNATURE_RSP(Callback, Record) \
  void Callback(Record* p, CThostFtdcRspInfoField* info, int, bool last)
// Chosen when the list's shape word RTN is pasted onto the macro name prefix, so the suffix here
// must match that word exactly. With neither an error block nor a last flag in the signature, the
// delivery table insists that an RTN entry's row says Errors::NoBlock, and that no other shape
// does. The text stops before any semicolon so that the user can finish it: for OnRtnTrade the
// class declaration appends override and gets "void OnRtnTrade(CThostFtdcTradeField* p)
// override;". Because of that override, a record type or shape that differs from the CTP base
// class's virtual function fails to compile.
#define ORVEX_CALLBACK_SIGNATURE_RTN(Callback, Record) void Callback(Record* p)
// An error return brings an error block but no last flag, so nothing in the call says whether more
// records follow; the rows of this shape all use Pace::None. OnErrRtnOrderAction, for example,
// becomes "void OnErrRtnOrderAction(CThostFtdcOrderActionField* p, CThostFtdcRspInfoField* info)".
// Its row may not say Errors::NoBlock, and if it examines the block, some entry in the list must
// label its code: OnErrRtnQueryBankBalanceByFuture has a null label and passes that check because
// OnRtnQueryBankBalanceByFuture labels the same NOTIFY_BANK_BALANCE. Removing the label there
// would stop the build here.
#define ORVEX_CALLBACK_SIGNATURE_ERR_RTN(Callback, Record) void Callback(Record* p, CThostFtdcRspInfoField* info)
