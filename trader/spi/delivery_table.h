// How each record callback of CustomTradeSpi reaches the host: one row per callback. Every row
// names its code, what goes to the host as info, its pacing and where its error block is
// examined; the other columns stay at their defaults unless the callback deviates, so each
// deviation shows here rather than in the middle of a handler. The handlers read their row;
// CustomTradeSpi::Admit applies the columns in one order for all of them.
//
// Not rows: the link events without a record (OnFrontConnected, OnFrontDisconnected,
// OnHeartBeatWarning), OnRspAuthenticate, whose answer is a message, and OnRspError.
#pragma once

#include <cstddef>
#include <cstdint>

#include "ThostFtdcUserApiStruct.h"
#include "trader/orvex_ctp.h"
#include "trader/records/layout.h"
#include "trader/session_state.h"
#include "trader/text_copy.h"

namespace orvex::trader::delivery {

// When a record is followed by the 1 ms pause that spreads long answers over time.
enum class Pace {
  None,
  NonLastByteRecord,  // after a byte record that is not the last of its answer
  EveryByteRecord,    // after every byte record, the last included
  NonLastRecord,      // after a record that is not the last, in both modes
};

// Where the error block of a response is examined.
enum class Errors {
  AfterRecordCheck,   // a null record ends the callback unseen, error block and all
  BeforeRecordCheck,  // reported with or without a record; a null record is then an empty answer
  NotExamined,        // every record is delivered whatever the block says
  NoBlock,            // a return: CTP sends none
};

// The debug note ("调试：") of a callback: raised before the error check, so that a refused
// request still shows it, or only once no error was reported.
enum class NoteAt { None, BeforeErrorCheck, AfterErrorCheck };
struct Note {
  NoteAt at = NoteAt::None;
  const char* event = nullptr;
};

// What the handler writes to the data directory besides the trade log.
enum class Writes { Nothing, OrderRecordFile, TradeRecordFile, ProductFile, InstrumentFile, SettlementFile };

// Records delivered in another form than the usual one (the text record in the reused text
// buffer, the byte record valid during the call).
enum class Form {
  Usual,
  CutTextAlwaysLastBytes,  // the text is cut to its buffer, never refused; a byte record is always the last
  HostOwnedBlock,          // a byte record in a block of its own, which the host keeps and releases
};

// A NUL-terminated copy of a key field, which may fill its whole width.
class KeyText {
 public:
  static constexpr std::size_t kCapacity = 81;  // the widest key: an instrument or product ID

  template <std::size_t N>
  std::intptr_t Hold(const char (&field)[N]) {
    static_assert(N <= kCapacity);
    CopyFieldCut(text_, field, N - 1);
    return reinterpret_cast<std::intptr_t>(text_);
  }

 private:
  char text_[kCapacity] = {};
};

// What a record's notification carries as info.
template <class S>
using InfoOf = std::intptr_t (*)(const S& record, KeyText& key);

template <auto Field>
std::intptr_t KeyField(const typename records::MemberOf<Field>::Struct& record, KeyText& key) {
  return key.Hold(record.*Field);
}
// One field of the record.
template <auto Field>
inline constexpr InfoOf<typename records::MemberOf<Field>::Struct> Key = &KeyField<Field>;

// The CTP structure itself.
template <class S>
std::intptr_t RecordAddress(const S& record, KeyText&) {
  return reinterpret_cast<std::intptr_t>(&record);
}

// The success marker 1.
template <class S>
std::intptr_t Success(const S&, KeyText&) {
  return 1;
}

// The trading day of the login.
template <class S>
std::intptr_t LoginTradingDay(const S&, KeyText& key) {
  return key.Hold(TheSession().Login().tradingDay);
}

template <class S>
struct Row {
  std::int32_t code;
  InfoOf<S> info;  // null for a callback that never delivers its record
  Pace pace;
  Errors errors;
  const char* emptyAnswer = nullptr;  // sent (info null) for a null record without error
  Note note = {};
  bool ownSessionOnly = false;  // an answer about another session's request raises only the note
  Writes writes = Writes::Nothing;
  Form form = Form::Usual;
};

template <class S>
constexpr bool Coherent(const Row<S>& r) {
  constexpr bool kHasSession = requires(const S& s) {
    s.FrontID;
    s.SessionID;
  };
  const bool needsRecord = r.ownSessionOnly || r.note.at == NoteAt::BeforeErrorCheck;
  return (r.emptyAnswer != nullptr) == (r.errors == Errors::BeforeRecordCheck) &&
         (r.note.event != nullptr) == (r.note.at != NoteAt::None) && (!r.ownSessionOnly || kHasSession) &&
         !(needsRecord && r.errors == Errors::BeforeRecordCheck);
}

// ---- Session -------------------------------------------------------------------------------

inline constexpr Row kRspUserLogin{.code = NOTIFY_LOGIN,
                                   .info = RecordAddress<CThostFtdcRspUserLoginField>,
                                   .pace = Pace::None,
                                   .errors = Errors::AfterRecordCheck};
inline constexpr Row kRspUserLogout{.code = NOTIFY_LOGOUT,
                                    .info = Success<CThostFtdcUserLogoutField>,
                                    .pace = Pace::None,
                                    .errors = Errors::AfterRecordCheck};
inline constexpr Row kRspQrySettlementInfoConfirm{.code = NOTIFY_QRY_SETTLEMENT_CONFIRM,
                                                  .info = Success<CThostFtdcSettlementInfoConfirmField>,
                                                  .pace = Pace::None,
                                                  .errors = Errors::AfterRecordCheck};
// Pieces of one statement, collected and stored as the login day's statement at the last.
inline constexpr Row kRspQrySettlementInfo{.code = NOTIFY_SETTLEMENT_INFO,
                                           .info = LoginTradingDay<CThostFtdcSettlementInfoField>,
                                           .pace = Pace::NonLastRecord,
                                           .errors = Errors::AfterRecordCheck,
                                           .writes = Writes::SettlementFile};
inline constexpr Row kRspSettlementInfoConfirm{.code = NOTIFY_SETTLEMENT_CONFIRM,
                                               .info = Success<CThostFtdcSettlementInfoConfirmField>,
                                               .pace = Pace::None,
                                               .errors = Errors::AfterRecordCheck};
inline constexpr Row kRtnBulletin{.code = NOTIFY_BULLETIN,
                                  .info = Key<&CThostFtdcBulletinField::TradingDay>,
                                  .pace = Pace::None,
                                  .errors = Errors::NoBlock};

// ---- Orders and trades ---------------------------------------------------------------------

inline constexpr Row kRspOrderInsert{.code = NOTIFY_ORDER_INSERT,
                                     .info = Key<&CThostFtdcInputOrderField::InstrumentID>,
                                     .pace = Pace::NonLastByteRecord,
                                     .errors = Errors::AfterRecordCheck,
                                     .note = {NoteAt::AfterErrorCheck, "报单录入请求响应"}};
inline constexpr Row kErrRtnOrderInsert{.code = NOTIFY_ORDER_INSERT_ERROR,
                                        .info = Key<&CThostFtdcInputOrderField::InstrumentID>,
                                        .pace = Pace::None,
                                        .errors = Errors::AfterRecordCheck,
                                        .note = {NoteAt::AfterErrorCheck, "报单录入错误响应"}};
// Delivered only when of the login's trading day; own orders are logged and recorded whatever
// their day.
inline constexpr Row kRtnOrder{.code = NOTIFY_RTN_ORDER,
                               .info = Key<&CThostFtdcOrderField::InstrumentID>,
                               .pace = Pace::None,
                               .errors = Errors::NoBlock,
                               .note = {NoteAt::BeforeErrorCheck, "报单录入和撤单响应"},
                               .writes = Writes::OrderRecordFile};
// Keyed by investor; the first fill of an own order is recorded before the host hears of it.
inline constexpr Row kRtnTrade{.code = NOTIFY_RTN_TRADE,
                               .info = Key<&CThostFtdcTradeField::InvestorID>,
                               .pace = Pace::None,
                               .errors = Errors::NoBlock,
                               .note = {NoteAt::BeforeErrorCheck, "成交通知响应"},
                               .writes = Writes::TradeRecordFile};
inline constexpr Row kRspOrderAction{.code = NOTIFY_ORDER_ACTION,
                                     .info = Key<&CThostFtdcInputOrderActionField::InstrumentID>,
                                     .pace = Pace::NonLastByteRecord,
                                     .errors = Errors::AfterRecordCheck,
                                     .note = {NoteAt::BeforeErrorCheck, "报单操作请求响应"},
                                     .ownSessionOnly = true};
inline constexpr Row kErrRtnOrderAction{.code = NOTIFY_ORDER_ACTION_ERROR,
                                        .info = Key<&CThostFtdcOrderActionField::OrderRef>,
                                        .pace = Pace::None,
                                        .errors = Errors::AfterRecordCheck,
                                        .note = {NoteAt::BeforeErrorCheck, "报单操作错误回报"},
                                        .ownSessionOnly = true};
inline constexpr Row kRspQryOrder{.code = NOTIFY_QRY_ORDER,
                                  .info = Key<&CThostFtdcOrderField::InstrumentID>,
                                  .pace = Pace::NonLastByteRecord,
                                  .errors = Errors::BeforeRecordCheck,
                                  .emptyAnswer = "投资者该合约未报单!"};
inline constexpr Row kRspQryTrade{.code = NOTIFY_QRY_TRADE,
                                  .info = Key<&CThostFtdcTradeField::InstrumentID>,
                                  .pace = Pace::NonLastByteRecord,
                                  .errors = Errors::BeforeRecordCheck,
                                  .emptyAnswer = "投资者该合约没有成交记录!"};
inline constexpr Row kRspQryMaxOrderVolume{.code = NOTIFY_QRY_MAX_ORDER_VOLUME,
                                           .info = Key<&CThostFtdcQryMaxOrderVolumeField::InstrumentID>,
                                           .pace = Pace::None,
                                           .errors = Errors::AfterRecordCheck};

// ---- Parked, conditional and batch orders --------------------------------------------------

inline constexpr Row kRspParkedOrderInsert{.code = NOTIFY_PARKED_ORDER_INSERT,
                                           .info = Key<&CThostFtdcParkedOrderField::InstrumentID>,
                                           .pace = Pace::NonLastByteRecord,
                                           .errors = Errors::AfterRecordCheck,
                                           .note = {NoteAt::BeforeErrorCheck, "预埋单录入请求响应"}};
inline constexpr Row kRspParkedOrderAction{.code = NOTIFY_PARKED_ORDER_ACTION,
                                           .info = Key<&CThostFtdcParkedOrderActionField::InstrumentID>,
                                           .pace = Pace::NonLastByteRecord,
                                           .errors = Errors::AfterRecordCheck,
                                           .note = {NoteAt::BeforeErrorCheck, "预埋单操作录入请求响应"}};
inline constexpr Row kRspRemoveParkedOrder{.code = NOTIFY_REMOVE_PARKED_ORDER,
                                           .info = Key<&CThostFtdcRemoveParkedOrderField::ParkedOrderID>,
                                           .pace = Pace::NonLastByteRecord,
                                           .errors = Errors::AfterRecordCheck,
                                           .note = {NoteAt::BeforeErrorCheck, "删除预埋单响应"}};
inline constexpr Row kRspRemoveParkedOrderAction{
    .code = NOTIFY_REMOVE_PARKED_ORDER_ACTION,
    .info = Key<&CThostFtdcRemoveParkedOrderActionField::ParkedOrderActionID>,
    .pace = Pace::NonLastByteRecord,
    .errors = Errors::AfterRecordCheck,
    .note = {NoteAt::BeforeErrorCheck, "删除预埋撤单响应"}};
inline constexpr Row kRspQryParkedOrder{.code = NOTIFY_QRY_PARKED_ORDER,
                                        .info = Key<&CThostFtdcParkedOrderField::InstrumentID>,
                                        .pace = Pace::NonLastByteRecord,
                                        .errors = Errors::BeforeRecordCheck,
                                        .emptyAnswer = "投资者该合约没有预埋单!"};
inline constexpr Row kRspQryParkedOrderAction{.code = NOTIFY_QRY_PARKED_ORDER_ACTION,
                                              .info = Key<&CThostFtdcParkedOrderActionField::InstrumentID>,
                                              .pace = Pace::NonLastByteRecord,
                                              .errors = Errors::AfterRecordCheck};
// The record carries CTP's error itself; it is delivered, not reported.
inline constexpr Row kRtnErrorConditionalOrder{.code = NOTIFY_CONDITIONAL_ORDER_ERROR,
                                               .info = Key<&CThostFtdcErrorConditionalOrderField::InstrumentID>,
                                               .pace = Pace::None,
                                               .errors = Errors::NoBlock,
                                               .note = {NoteAt::BeforeErrorCheck, "条件单效验错误响应"}};
inline constexpr Row kRspBatchOrderAction{.code = NOTIFY_BATCH_ORDER_ACTION,
                                          .info = Key<&CThostFtdcInputBatchOrderActionField::InvestorID>,
                                          .pace = Pace::None,
                                          .errors = Errors::AfterRecordCheck,
                                          .note = {NoteAt::AfterErrorCheck, "批量报单操作请求响应"},
                                          .form = Form::CutTextAlwaysLastBytes};

// ---- Positions, funds, banks, passwords ----------------------------------------------------

inline constexpr Row kRspQryInvestorPosition{.code = NOTIFY_QRY_POSITION,
                                             .info = Key<&CThostFtdcInvestorPositionField::InstrumentID>,
                                             .pace = Pace::NonLastByteRecord,
                                             .errors = Errors::AfterRecordCheck};
inline constexpr Row kRspQryInvestorPositionDetail{.code = NOTIFY_QRY_POSITION_DETAIL,
                                                   .info = Key<&CThostFtdcInvestorPositionDetailField::InstrumentID>,
                                                   .pace = Pace::NonLastByteRecord,
                                                   .errors = Errors::AfterRecordCheck};
inline constexpr Row kRspQryInvestorPositionCombineDetail{
    .code = NOTIFY_QRY_COMBINED_POSITION_DETAIL,
    .info = Key<&CThostFtdcInvestorPositionCombineDetailField::InstrumentID>,
    .pace = Pace::NonLastByteRecord,
    .errors = Errors::AfterRecordCheck};
inline constexpr Row kRspQryTradingAccount{.code = NOTIFY_QRY_TRADING_ACCOUNT,
                                           .info = Key<&CThostFtdcTradingAccountField::AccountID>,
                                           .pace = Pace::None,
                                           .errors = Errors::AfterRecordCheck};
inline constexpr Row kRspQrySecAgentTradingAccount{.code = NOTIFY_QRY_SEC_AGENT_ACCOUNT,
                                                   .info = Key<&CThostFtdcTradingAccountField::AccountID>,
                                                   .pace = Pace::None,
                                                   .errors = Errors::BeforeRecordCheck,
                                                   .emptyAnswer = "资金账号信息为空！"};
inline constexpr Row kRspQryTransferBank{.code = NOTIFY_QRY_TRANSFER_BANK,
                                         .info = Key<&CThostFtdcTransferBankField::BankID>,
                                         .pace = Pace::EveryByteRecord,
                                         .errors = Errors::AfterRecordCheck};
inline constexpr Row kRspQryTransferSerial{.code = NOTIFY_QRY_TRANSFER_SERIAL,
                                           .info = Key<&CThostFtdcTransferSerialField::InvestorID>,
                                           .pace = Pace::NonLastByteRecord,
                                           .errors = Errors::AfterRecordCheck};
inline constexpr Row kRspQryAccountregister{.code = NOTIFY_QRY_ACCOUNT_REGISTER,
                                            .info = Key<&CThostFtdcAccountregisterField::AccountID>,
                                            .pace = Pace::NonLastByteRecord,
                                            .errors = Errors::AfterRecordCheck};
inline constexpr Row kRspQryContractBank{.code = NOTIFY_QRY_CONTRACT_BANK,
                                         .info = Key<&CThostFtdcContractBankField::BankID>,
                                         .pace = Pace::NonLastByteRecord,
                                         .errors = Errors::AfterRecordCheck};
// Bank-initiated transfers: the account identifies the transfer.
inline constexpr Row kRtnFromBankToFutureByBank{.code = NOTIFY_BANK_TO_FUTURE,
                                                .info = Key<&CThostFtdcRspTransferField::AccountID>,
                                                .pace = Pace::None,
                                                .errors = Errors::NoBlock};
inline constexpr Row kRtnFromFutureToBankByBank{.code = NOTIFY_FUTURE_TO_BANK,
                                                .info = Key<&CThostFtdcRspTransferField::AccountID>,
                                                .pace = Pace::None,
                                                .errors = Errors::NoBlock};
inline constexpr Row kRtnQueryBankBalanceByFuture{.code = NOTIFY_BANK_BALANCE,
                                                  .info = Key<&CThostFtdcNotifyQueryAccountField::BankID>,
                                                  .pace = Pace::None,
                                                  .errors = Errors::NoBlock};
// A refused bank balance query: its error is reported on the bank balance code, nothing else.
inline constexpr Row kErrRtnQueryBankBalanceByFuture{.code = NOTIFY_BANK_BALANCE,
                                                     .info = InfoOf<CThostFtdcReqQueryAccountField>{nullptr},
                                                     .pace = Pace::None,
                                                     .errors = Errors::AfterRecordCheck};
inline constexpr Row kRspUserPasswordUpdate{.code = NOTIFY_USER_PASSWORD_UPDATE,
                                            .info = Key<&CThostFtdcUserPasswordUpdateField::BrokerID>,
                                            .pace = Pace::None,
                                            .errors = Errors::AfterRecordCheck};
inline constexpr Row kRspTradingAccountPasswordUpdate{
    .code = NOTIFY_ACCOUNT_PASSWORD_UPDATE,
    .info = Key<&CThostFtdcTradingAccountPasswordUpdateField::AccountID>,
    .pace = Pace::None,
    .errors = Errors::AfterRecordCheck};

// ---- Reference data ------------------------------------------------------------------------

inline constexpr Row kRspQryExchange{.code = NOTIFY_QRY_EXCHANGE,
                                     .info = Key<&CThostFtdcExchangeField::ExchangeID>,
                                     .pace = Pace::NonLastByteRecord,
                                     .errors = Errors::AfterRecordCheck};
// Products and instruments are collected into a batch; an unfiltered answer's batch replaces
// the information file at its last record. In byte mode the host receives the file record.
inline constexpr Row kRspQryProduct{.code = NOTIFY_QRY_PRODUCT,
                                    .info = Key<&CThostFtdcProductField::ProductID>,
                                    .pace = Pace::NonLastRecord,
                                    .errors = Errors::AfterRecordCheck,
                                    .writes = Writes::ProductFile};
inline constexpr Row kRspQryInstrument{.code = NOTIFY_QRY_INSTRUMENT,
                                       .info = Key<&CThostFtdcInstrumentField::InstrumentID>,
                                       .pace = Pace::NonLastRecord,
                                       .errors = Errors::AfterRecordCheck,
                                       .writes = Writes::InstrumentFile};
inline constexpr Row kRspQryDepthMarketData{.code = NOTIFY_QRY_DEPTH_MARKET_DATA,
                                            .info = Key<&CThostFtdcDepthMarketDataField::InstrumentID>,
                                            .pace = Pace::None,
                                            .errors = Errors::AfterRecordCheck,
                                            .form = Form::HostOwnedBlock};
inline constexpr Row kRspQryInstrumentMarginRate{.code = NOTIFY_QRY_MARGIN_RATE,
                                                 .info = Key<&CThostFtdcInstrumentMarginRateField::InstrumentID>,
                                                 .pace = Pace::NonLastByteRecord,
                                                 .errors = Errors::AfterRecordCheck};
inline constexpr Row kRspQryInstrumentCommissionRate{
    .code = NOTIFY_QRY_COMMISSION_RATE,
    .info = Key<&CThostFtdcInstrumentCommissionRateField::InstrumentID>,
    .pace = Pace::NonLastByteRecord,
    .errors = Errors::AfterRecordCheck};
inline constexpr Row kRspQryExchangeMarginRate{.code = NOTIFY_QRY_EXCHANGE_MARGIN_RATE,
                                               .info = Key<&CThostFtdcExchangeMarginRateField::InstrumentID>,
                                               .pace = Pace::NonLastByteRecord,
                                               .errors = Errors::AfterRecordCheck};
inline constexpr Row kRspQryExchangeMarginRateAdjust{
    .code = NOTIFY_QRY_EXCHANGE_MARGIN_RATE_ADJUST,
    .info = Key<&CThostFtdcExchangeMarginRateAdjustField::InstrumentID>,
    .pace = Pace::NonLastByteRecord,
    .errors = Errors::AfterRecordCheck};
inline constexpr Row kRspQryInstrumentOrderCommRate{.code = NOTIFY_QRY_ORDER_COMM_RATE,
                                                    .info = Key<&CThostFtdcInstrumentOrderCommRateField::InstrumentID>,
                                                    .pace = Pace::None,
                                                    .errors = Errors::AfterRecordCheck};
inline constexpr Row kRspQryInvestor{.code = NOTIFY_QRY_INVESTOR,
                                     .info = Key<&CThostFtdcInvestorField::InvestorID>,
                                     .pace = Pace::None,
                                     .errors = Errors::AfterRecordCheck};
inline constexpr Row kRspQryTradingCode{.code = NOTIFY_QRY_TRADING_CODE,
                                        .info = Key<&CThostFtdcTradingCodeField::InvestorID>,
                                        .pace = Pace::NonLastByteRecord,
                                        .errors = Errors::AfterRecordCheck};
inline constexpr Row kRspQryBrokerTradingParams{.code = NOTIFY_QRY_BROKER_TRADING_PARAMS,
                                                .info = Key<&CThostFtdcBrokerTradingParamsField::BrokerID>,
                                                .pace = Pace::None,
                                                .errors = Errors::AfterRecordCheck};
inline constexpr Row kRspQryBrokerTradingAlgos{.code = NOTIFY_QRY_BROKER_TRADING_ALGOS,
                                               .info = Key<&CThostFtdcBrokerTradingAlgosField::BrokerID>,
                                               .pace = Pace::None,
                                               .errors = Errors::AfterRecordCheck};
inline constexpr Row kRspQryTradingNotice{.code = NOTIFY_QRY_TRADING_NOTICE,
                                          .info = Key<&CThostFtdcTradingNoticeField::InvestorID>,
                                          .pace = Pace::NonLastByteRecord,
                                          .errors = Errors::NotExamined};
inline constexpr Row kRtnTradingNotice{.code = NOTIFY_TRADING_NOTICE,
                                       .info = Key<&CThostFtdcTradingNoticeInfoField::InvestorID>,
                                       .pace = Pace::None,
                                       .errors = Errors::NoBlock};
inline constexpr Row kRtnInstrumentStatus{.code = NOTIFY_INSTRUMENT_STATUS,
                                          .info = Key<&CThostFtdcInstrumentStatusField::InstrumentID>,
                                          .pace = Pace::EveryByteRecord,
                                          .errors = Errors::NoBlock};

// Calls f with every row: the one list for code that walks the table (the check below, the
// tables printed for the Python package).
template <class F>
constexpr auto WithRows(F&& f) {
  return f(kRspUserLogin, kRspUserLogout, kRspQrySettlementInfoConfirm, kRspQrySettlementInfo,
           kRspSettlementInfoConfirm, kRtnBulletin, kRspOrderInsert, kErrRtnOrderInsert, kRtnOrder,
           kRtnTrade, kRspOrderAction, kErrRtnOrderAction, kRspQryOrder, kRspQryTrade,
           kRspQryMaxOrderVolume, kRspParkedOrderInsert, kRspParkedOrderAction, kRspRemoveParkedOrder,
           kRspRemoveParkedOrderAction, kRspQryParkedOrder, kRspQryParkedOrderAction,
           kRtnErrorConditionalOrder, kRspBatchOrderAction, kRspQryInvestorPosition,
           kRspQryInvestorPositionDetail, kRspQryInvestorPositionCombineDetail, kRspQryTradingAccount,
           kRspQrySecAgentTradingAccount, kRspQryTransferBank, kRspQryTransferSerial,
           kRspQryAccountregister, kRspQryContractBank, kRtnFromBankToFutureByBank,
           kRtnFromFutureToBankByBank, kRtnQueryBankBalanceByFuture, kErrRtnQueryBankBalanceByFuture,
           kRspUserPasswordUpdate, kRspTradingAccountPasswordUpdate, kRspQryExchange, kRspQryProduct,
           kRspQryInstrument, kRspQryDepthMarketData, kRspQryInstrumentMarginRate,
           kRspQryInstrumentCommissionRate, kRspQryExchangeMarginRate, kRspQryExchangeMarginRateAdjust,
           kRspQryInstrumentOrderCommRate, kRspQryInvestor, kRspQryTradingCode,
           kRspQryBrokerTradingParams, kRspQryBrokerTradingAlgos, kRspQryTradingNotice,
           kRtnTradingNotice, kRtnInstrumentStatus);
}

template <class... S>
constexpr bool AllCoherent(const Row<S>&... rows) {
  return (Coherent(rows) && ...);
}
static_assert(WithRows([](const auto&... rows) { return AllCoherent(rows...); }),
              "a row's columns contradict each other");

}  // namespace orvex::trader::delivery
