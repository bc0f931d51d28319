// How each record callback of CustomTradeSpi reaches the host: one row per callback. The row's
// code comes from the callback list (record_callbacks.h); its other columns are written here:
// what goes to the host as info, its pacing and where its error block is examined, the rest
// staying at their defaults unless the callback deviates, so each deviation shows here rather
// than in the middle of a handler. The handlers read their row; CustomTradeSpi::Admit applies the
// columns in one order for all of them.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <type_traits>

#include "ThostFtdcUserApiStruct.h"
#include "trader/orvex_ctp.h"
#include "trader/records/layout.h"
#include "trader/session_state.h"
#include "trader/spi/record_callbacks.h"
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

// A row's columns but its code.
template <class S>
struct Columns {
  InfoOf<S> info;  // null for a callback that never delivers its record
  Pace pace;
  Errors errors;
  const char* emptyAnswer = nullptr;  // sent (info null) for a null record without error
  Note note = {};
  bool ownSessionOnly = false;  // an answer about another session's request raises only the note
  Writes writes = Writes::Nothing;
  Form form = Form::Usual;
  // After the error report of a refused request, the refused record follows under this code
  // (info = the ErrorID), so that the host can tie the refusal to its order; 0 for none.
  std::int32_t refusal = 0;
};

// A callback's row: its columns and the code the callback list gives it.
template <class S>
struct Row : Columns<S> {
  std::int32_t code;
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
         !(needsRecord && r.errors == Errors::BeforeRecordCheck) &&
         (r.refusal == 0 || r.errors == Errors::AfterRecordCheck);
}

// Each callback's columns, under its row's name; the rows themselves are made below from the list.
namespace columns {

// ---- Session -------------------------------------------------------------------------------

inline constexpr Columns kRspUserLogin{.info = RecordAddress<CThostFtdcRspUserLoginField>,
                                       .pace = Pace::None,
                                       .errors = Errors::AfterRecordCheck};
inline constexpr Columns kRspUserLogout{.info = Success<CThostFtdcUserLogoutField>,
                                        .pace = Pace::None,
                                        .errors = Errors::AfterRecordCheck};
inline constexpr Columns kRspQrySettlementInfoConfirm{.info = Success<CThostFtdcSettlementInfoConfirmField>,
                                                      .pace = Pace::None,
                                                      .errors = Errors::AfterRecordCheck};
// Pieces of one statement, collected and stored as the login day's statement at the last.
inline constexpr Columns kRspQrySettlementInfo{.info = LoginTradingDay<CThostFtdcSettlementInfoField>,
                                               .pace = Pace::NonLastRecord,
                                               .errors = Errors::AfterRecordCheck,
                                               .writes = Writes::SettlementFile};
inline constexpr Columns kRspSettlementInfoConfirm{.info = Success<CThostFtdcSettlementInfoConfirmField>,
                                                   .pace = Pace::None,
                                                   .errors = Errors::AfterRecordCheck};
inline constexpr Columns kRtnBulletin{.info = Key<&CThostFtdcBulletinField::TradingDay>,
                                      .pace = Pace::None,
                                      .errors = Errors::NoBlock};

// ---- Orders and trades ---------------------------------------------------------------------

inline constexpr Columns kRspOrderInsert{.info = Key<&CThostFtdcInputOrderField::InstrumentID>,
                                         .pace = Pace::NonLastByteRecord,
                                         .errors = Errors::AfterRecordCheck,
                                         .note = {NoteAt::AfterErrorCheck, "报单录入请求响应"},
                                         .refusal = NOTIFY_REFUSED_ORDER};
inline constexpr Columns kErrRtnOrderInsert{.info = Key<&CThostFtdcInputOrderField::InstrumentID>,
                                            .pace = Pace::None,
                                            .errors = Errors::AfterRecordCheck,
                                            .note = {NoteAt::AfterErrorCheck, "报单录入错误响应"},
                                            .refusal = NOTIFY_REFUSED_ORDER};
// Delivered only when of the login's trading day; own orders are logged and recorded whatever
// their day.
inline constexpr Columns kRtnOrder{.info = Key<&CThostFtdcOrderField::InstrumentID>,
                                   .pace = Pace::None,
                                   .errors = Errors::NoBlock,
                                   .note = {NoteAt::BeforeErrorCheck, "报单录入和撤单响应"},
                                   .writes = Writes::OrderRecordFile};
// Keyed by investor; the first fill of an own order is recorded before the host hears of it.
inline constexpr Columns kRtnTrade{.info = Key<&CThostFtdcTradeField::InvestorID>,
                                   .pace = Pace::None,
                                   .errors = Errors::NoBlock,
                                   .note = {NoteAt::BeforeErrorCheck, "成交通知响应"},
                                   .writes = Writes::TradeRecordFile};
inline constexpr Columns kRspOrderAction{.info = Key<&CThostFtdcInputOrderActionField::InstrumentID>,
                                         .pace = Pace::NonLastByteRecord,
                                         .errors = Errors::AfterRecordCheck,
                                         .note = {NoteAt::BeforeErrorCheck, "报单操作请求响应"},
                                         .ownSessionOnly = true,
                                         .refusal = NOTIFY_REFUSED_ACTION};
inline constexpr Columns kErrRtnOrderAction{.info = Key<&CThostFtdcOrderActionField::OrderRef>,
                                            .pace = Pace::None,
                                            .errors = Errors::AfterRecordCheck,
                                            .note = {NoteAt::BeforeErrorCheck, "报单操作错误回报"},
                                            .ownSessionOnly = true,
                                            .refusal = NOTIFY_REFUSED_ACTION_RETURN};
inline constexpr Columns kRspQryOrder{.info = Key<&CThostFtdcOrderField::InstrumentID>,
                                      .pace = Pace::NonLastByteRecord,
                                      .errors = Errors::BeforeRecordCheck,
                                      .emptyAnswer = "投资者该合约未报单!"};
inline constexpr Columns kRspQryTrade{.info = Key<&CThostFtdcTradeField::InstrumentID>,
                                      .pace = Pace::NonLastByteRecord,
                                      .errors = Errors::BeforeRecordCheck,
                                      .emptyAnswer = "投资者该合约没有成交记录!"};
inline constexpr Columns kRspQryMaxOrderVolume{.info = Key<&CThostFtdcQryMaxOrderVolumeField::InstrumentID>,
                                               .pace = Pace::None,
                                               .errors = Errors::AfterRecordCheck};

// ---- Parked, conditional and batch orders --------------------------------------------------

inline constexpr Columns kRspParkedOrderInsert{.info = Key<&CThostFtdcParkedOrderField::InstrumentID>,
                                               .pace = Pace::NonLastByteRecord,
                                               .errors = Errors::AfterRecordCheck,
                                               .note = {NoteAt::BeforeErrorCheck, "预埋单录入请求响应"}};
inline constexpr Columns kRspParkedOrderAction{.info = Key<&CThostFtdcParkedOrderActionField::InstrumentID>,
                                               .pace = Pace::NonLastByteRecord,
                                               .errors = Errors::AfterRecordCheck,
                                               .note = {NoteAt::BeforeErrorCheck, "预埋单操作录入请求响应"}};
inline constexpr Columns kRspRemoveParkedOrder{.info = Key<&CThostFtdcRemoveParkedOrderField::ParkedOrderID>,
                                               .pace = Pace::NonLastByteRecord,
                                               .errors = Errors::AfterRecordCheck,
                                               .note = {NoteAt::BeforeErrorCheck, "删除预埋单响应"}};
inline constexpr Columns kRspRemoveParkedOrderAction{
    .info = Key<&CThostFtdcRemoveParkedOrderActionField::ParkedOrderActionID>,
    .pace = Pace::NonLastByteRecord,
    .errors = Errors::AfterRecordCheck,
    .note = {NoteAt::BeforeErrorCheck, "删除预埋撤单响应"}};
inline constexpr Columns kRspQryParkedOrder{.info = Key<&CThostFtdcParkedOrderField::InstrumentID>,
                                            .pace = Pace::NonLastByteRecord,
                                            .errors = Errors::BeforeRecordCheck,
                                            .emptyAnswer = "投资者该合约没有预埋单!"};
inline constexpr Columns kRspQryParkedOrderAction{.info = Key<&CThostFtdcParkedOrderActionField::InstrumentID>,
                                                  .pace = Pace::NonLastByteRecord,
                                                  .errors = Errors::AfterRecordCheck};
// The record carries CTP's error itself; it is delivered, not reported.
inline constexpr Columns kRtnErrorConditionalOrder{.info = Key<&CThostFtdcErrorConditionalOrderField::InstrumentID>,
                                                   .pace = Pace::None,
                                                   .errors = Errors::NoBlock,
                                                   .note = {NoteAt::BeforeErrorCheck, "条件单效验错误响应"}};
inline constexpr Columns kRspBatchOrderAction{.info = Key<&CThostFtdcInputBatchOrderActionField::InvestorID>,
                                              .pace = Pace::None,
                                              .errors = Errors::AfterRecordCheck,
                                              .note = {NoteAt::AfterErrorCheck, "批量报单操作请求响应"},
                                              .form = Form::CutTextAlwaysLastBytes};

// ---- Positions, funds, banks, passwords ----------------------------------------------------

inline constexpr Columns kRspQryInvestorPosition{.info = Key<&CThostFtdcInvestorPositionField::InstrumentID>,
                                                 .pace = Pace::NonLastByteRecord,
                                                 .errors = Errors::AfterRecordCheck};
inline constexpr Columns kRspQryInvestorPositionDetail{
    .info = Key<&CThostFtdcInvestorPositionDetailField::InstrumentID>,
    .pace = Pace::NonLastByteRecord,
    .errors = Errors::AfterRecordCheck};
inline constexpr Columns kRspQryInvestorPositionCombineDetail{
    .info = Key<&CThostFtdcInvestorPositionCombineDetailField::InstrumentID>,
    .pace = Pace::NonLastByteRecord,
    .errors = Errors::AfterRecordCheck};
inline constexpr Columns kRspQryTradingAccount{.info = Key<&CThostFtdcTradingAccountField::AccountID>,
                                               .pace = Pace::None,
                                               .errors = Errors::AfterRecordCheck};
inline constexpr Columns kRspQrySecAgentTradingAccount{.info = Key<&CThostFtdcTradingAccountField::AccountID>,
                                                       .pace = Pace::None,
                                                       .errors = Errors::BeforeRecordCheck,
                                                       .emptyAnswer = "资金账号信息为空！"};
inline constexpr Columns kRspQryTransferBank{.info = Key<&CThostFtdcTransferBankField::BankID>,
                                             .pace = Pace::EveryByteRecord,
                                             .errors = Errors::AfterRecordCheck};
inline constexpr Columns kRspQryTransferSerial{.info = Key<&CThostFtdcTransferSerialField::InvestorID>,
                                               .pace = Pace::NonLastByteRecord,
                                               .errors = Errors::AfterRecordCheck};
inline constexpr Columns kRspQryAccountregister{.info = Key<&CThostFtdcAccountregisterField::AccountID>,
                                                .pace = Pace::NonLastByteRecord,
                                                .errors = Errors::AfterRecordCheck};
inline constexpr Columns kRspQryContractBank{.info = Key<&CThostFtdcContractBankField::BankID>,
                                             .pace = Pace::NonLastByteRecord,
                                             .errors = Errors::AfterRecordCheck};
// Bank-initiated transfers: the account identifies the transfer.
inline constexpr Columns kRtnFromBankToFutureByBank{.info = Key<&CThostFtdcRspTransferField::AccountID>,
                                                    .pace = Pace::None,
                                                    .errors = Errors::NoBlock};
inline constexpr Columns kRtnFromFutureToBankByBank{.info = Key<&CThostFtdcRspTransferField::AccountID>,
                                                    .pace = Pace::None,
                                                    .errors = Errors::NoBlock};
inline constexpr Columns kRtnQueryBankBalanceByFuture{.info = Key<&CThostFtdcNotifyQueryAccountField::BankID>,
                                                      .pace = Pace::None,
                                                      .errors = Errors::NoBlock};
// A refused bank balance query: its error is reported on the bank balance code, nothing else.
inline constexpr Columns kErrRtnQueryBankBalanceByFuture{.info = InfoOf<CThostFtdcReqQueryAccountField>{nullptr},
                                                         .pace = Pace::None,
                                                         .errors = Errors::AfterRecordCheck};
inline constexpr Columns kRspUserPasswordUpdate{.info = Key<&CThostFtdcUserPasswordUpdateField::BrokerID>,
                                                .pace = Pace::None,
                                                .errors = Errors::AfterRecordCheck};
inline constexpr Columns kRspTradingAccountPasswordUpdate{
    .info = Key<&CThostFtdcTradingAccountPasswordUpdateField::AccountID>,
    .pace = Pace::None,
    .errors = Errors::AfterRecordCheck};

// ---- Reference data ------------------------------------------------------------------------

inline constexpr Columns kRspQryExchange{.info = Key<&CThostFtdcExchangeField::ExchangeID>,
                                         .pace = Pace::NonLastByteRecord,
                                         .errors = Errors::AfterRecordCheck};
// Products and instruments are collected into a batch; an unfiltered answer's batch replaces
// the information file at its last record. In byte mode the host receives the file record.
inline constexpr Columns kRspQryProduct{.info = Key<&CThostFtdcProductField::ProductID>,
                                        .pace = Pace::NonLastRecord,
                                        .errors = Errors::AfterRecordCheck,
                                        .writes = Writes::ProductFile};
inline constexpr Columns kRspQryInstrument{.info = Key<&CThostFtdcInstrumentField::InstrumentID>,
                                           .pace = Pace::NonLastRecord,
                                           .errors = Errors::AfterRecordCheck,
                                           .writes = Writes::InstrumentFile};
inline constexpr Columns kRspQryDepthMarketData{.info = Key<&CThostFtdcDepthMarketDataField::InstrumentID>,
                                                .pace = Pace::None,
                                                .errors = Errors::AfterRecordCheck,
                                                .form = Form::HostOwnedBlock};
inline constexpr Columns kRspQryInstrumentMarginRate{.info = Key<&CThostFtdcInstrumentMarginRateField::InstrumentID>,
                                                     .pace = Pace::NonLastByteRecord,
                                                     .errors = Errors::AfterRecordCheck};
inline constexpr Columns kRspQryInstrumentCommissionRate{
    .info = Key<&CThostFtdcInstrumentCommissionRateField::InstrumentID>,
    .pace = Pace::NonLastByteRecord,
    .errors = Errors::AfterRecordCheck};
inline constexpr Columns kRspQryExchangeMarginRate{.info = Key<&CThostFtdcExchangeMarginRateField::InstrumentID>,
                                                   .pace = Pace::NonLastByteRecord,
                                                   .errors = Errors::AfterRecordCheck};
inline constexpr Columns kRspQryExchangeMarginRateAdjust{
    .info = Key<&CThostFtdcExchangeMarginRateAdjustField::InstrumentID>,
    .pace = Pace::NonLastByteRecord,
    .errors = Errors::AfterRecordCheck};
inline constexpr Columns kRspQryInstrumentOrderCommRate{
    .info = Key<&CThostFtdcInstrumentOrderCommRateField::InstrumentID>,
    .pace = Pace::None,
    .errors = Errors::AfterRecordCheck};
inline constexpr Columns kRspQryInvestor{.info = Key<&CThostFtdcInvestorField::InvestorID>,
                                         .pace = Pace::None,
                                         .errors = Errors::AfterRecordCheck};
inline constexpr Columns kRspQryTradingCode{.info = Key<&CThostFtdcTradingCodeField::InvestorID>,
                                            .pace = Pace::NonLastByteRecord,
                                            .errors = Errors::AfterRecordCheck};
inline constexpr Columns kRspQryBrokerTradingParams{.info = Key<&CThostFtdcBrokerTradingParamsField::BrokerID>,
                                                    .pace = Pace::None,
                                                    .errors = Errors::AfterRecordCheck};
inline constexpr Columns kRspQryBrokerTradingAlgos{.info = Key<&CThostFtdcBrokerTradingAlgosField::BrokerID>,
                                                   .pace = Pace::None,
                                                   .errors = Errors::AfterRecordCheck};
inline constexpr Columns kRspQryTradingNotice{.info = Key<&CThostFtdcTradingNoticeField::InvestorID>,
                                              .pace = Pace::NonLastByteRecord,
                                              .errors = Errors::NotExamined};
inline constexpr Columns kRtnTradingNotice{.info = Key<&CThostFtdcTradingNoticeInfoField::InvestorID>,
                                           .pace = Pace::None,
                                           .errors = Errors::NoBlock};
inline constexpr Columns kRtnInstrumentStatus{.info = Key<&CThostFtdcInstrumentStatusField::InstrumentID>,
                                              .pace = Pace::EveryByteRecord,
                                              .errors = Errors::NoBlock};

}  // namespace columns

// The list's words for a callback's shape and body.
enum class Shape { Rsp, Rtn, ErrRtn };
enum class Body { Forwards, Handwritten };
namespace words {
inline constexpr Shape RSP = Shape::Rsp;
inline constexpr Shape RTN = Shape::Rtn;
inline constexpr Shape ERR_RTN = Shape::ErrRtn;
inline constexpr Body FORWARDS = Body::Forwards;
inline constexpr Body HANDWRITTEN = Body::Handwritten;
}  // namespace words

// Passes a label through, so that a literal and nullptr compare alike.
constexpr const char* LabelText(const char* label) { return label; }

// Whether some entry of the list labels `code`.
constexpr bool Labelled(std::int32_t code) {
#define ORVEX_LABELLED(callback, Record, shape, row, Code, label, body) \
  if (Code == code && LabelText(label) != nullptr) return true;
  ORVEX_RECORD_CALLBACKS(ORVEX_LABELLED)
#undef ORVEX_LABELLED
  return false;
}

// Where the error block is examined, a refusal is reported under the code's label.
template <class S>
constexpr bool ReportsUnderALabel(const Row<S>& r) {
  return (r.errors != Errors::AfterRecordCheck && r.errors != Errors::BeforeRecordCheck) || Labelled(r.code);
}

// A plain forwarder admits and delivers, nothing else: its row writes no file. (That it delivers
// a record, a non-null info, is the rows test's: with the sanitizers on, the compiler cannot
// compare a function's address with null in a constant expression.)
template <class S>
constexpr bool Forwardable(const Row<S>& r) {
  return r.writes == Writes::Nothing;
}

// The rows, each the list's code on its columns, with what the list and the columns must agree on.
#define ORVEX_DELIVERY_ROW(callback, Record, shape, row, Code, label, body)                                            \
  static_assert(std::is_same_v<decltype(columns::row), const Columns<Record>>,                                         \
                #callback ": its row's columns are of another record than the callback's");                            \
  static_assert(std::is_same_v<decltype(Code), OrvexNotification>, #callback ": its code is not one of the header's"); \
  inline constexpr Row<Record> row{columns::row, Code};                                                                \
  static_assert((words::shape == Shape::Rtn) == (row.errors == Errors::NoBlock),                                       \
                #callback ": a return has no error block; a response or an error return has one");                     \
  static_assert(words::body == Body::Handwritten || Forwardable(row),                                                  \
                #callback ": a row that writes a file needs a handler written by hand");                               \
  static_assert(ReportsUnderALabel(row), #callback ": reports errors under a code that no entry labels");
ORVEX_RECORD_CALLBACKS(ORVEX_DELIVERY_ROW)
#undef ORVEX_DELIVERY_ROW

// Calls f with every row, in the list's order: the one list for code that walks the table (the
// check below, the tables printed for the Python package).
template <class F>
constexpr auto WithRows(F&& f) {
#define ORVEX_AND_ROW(callback, Record, shape, row, Code, label, body) , row
  return std::invoke(f ORVEX_RECORD_CALLBACKS(ORVEX_AND_ROW));
#undef ORVEX_AND_ROW
}

template <class... S>
constexpr bool AllCoherent(const Row<S>&... rows) {
  return (Coherent(rows) && ...);
}
static_assert(WithRows([](const auto&... rows) { return AllCoherent(rows...); }),
              "a row's columns contradict each other");

}  // namespace orvex::trader::delivery
