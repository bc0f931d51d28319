// Every record callback of the handler against what the host must see: its code, the info it
// passes, where its error block is examined, the text of an empty answer, its debug note and its
// pacing. The expectations are written here on their own, not read from the handler's table.
#include <gtest/gtest.h>
#include <time.h>

#include <atomic>
#include <cerrno>
#include <functional>
#include <string>
#include <type_traits>
#include <vector>

#include "trader/notify_codes.h"
#include "platform/clock.h"
#include "trader/records/layout.h"
#include "trader/tests/ctp_fields.h"
#include "trader/tests/session_fixture.h"

namespace {

// Fires each CTP callback in a hand-written table at the real handler and compares what the host's
// callback recorded with what the row promises. Rows() wraps the three callback shapes in one
// uniform Call and lists the traits expected of each. For a row, a test begins a fresh logged-in
// session with Start, runs the Call with or without a record and an error block, and collects the
// outcome with Take. Pauses are counted by the nanosleep replacement in a process-wide counter,
// which is atomic because any thread may sleep and is only meaningful as a difference between two
// readings.
std::atomic<int> g_shortPauses{0};

}  // namespace

// Takes the C library's place in this test program so that the handler's 1 ms pauses can be
// counted instead of timed; it still sleeps. (POSIX: the platform layer sleeps with nanosleep;
// Windows sleeps with Sleep, and the pauses cannot be counted there.)
extern "C" int nanosleep(const struct timespec* request, struct timespec* remaining) {
  // Only a request of exactly 1,000,000 ns, which is 1 ms, is counted. Sleeps of other lengths
  // pass through uncounted, so a change to the handler's pause length has to be made here too.
  if (request->tv_sec == 0 && request->tv_nsec == 1000 * 1000) ++g_shortPauses;
  // Goes through clock_nanosleep because calling nanosleep from here would call this function
  // again. Flags of 0 make the time relative.
  const int error = clock_nanosleep(CLOCK_MONOTONIC, 0, request, remaining);
  if (error == 0) return 0;
  // clock_nanosleep returns the error number itself, while callers of nanosleep expect -1 and
  // errno, for instance after a signal cut the sleep short.
  errno = error;
  return -1;
}

namespace orvex::testing {
namespace {

using Spi = CThostFtdcTraderSpi;
// Drives one callback: with or without its record, with an error block or none, and bIsLast.
using Call = std::function<void(Spi&, bool withRecord, CThostFtdcRspInfoField* error, bool last)>;

// Puts "KEY" into the one field whose text the handler should pass as info. Naming the field as a
// template argument fixes the record type as well, and because the rest of the record stays zero,
// a handler that reads another field shows up as a mismatch.
template <auto Key>
void KeyIs(typename records::MemberOf<Key>::Struct& record) {
  Set(record.*Key, "KEY");
}

// Keeps the second parameter out of template deduction, so S is taken from the callback alone.
// That lets a row pass the bare template Nothing and have it resolved to the right record type.
template <class S>
using Prepare = std::type_identity_t<void (*)(S&)>;

// Wraps the answer callbacks, the only shape that receives both an error block and bIsLast. The
// record is built anew for each call and lives only until the callback returns. It is prepared
// even when a null pointer is passed in its place, so one Call serves both cases.
template <class S>
Call Response(void (Spi::*callback)(S*, CThostFtdcRspInfoField*, int, bool), Prepare<S> prepare) {
  return [=](Spi& spi, bool withRecord, CThostFtdcRspInfoField* error, bool last) {
    auto record = Zero<S>();
    prepare(record);
    (spi.*callback)(withRecord ? &record : nullptr, error, 1, last);
  };
}

// Wraps the error returns, which have an error block but no last flag. The flag given to the Call
// is dropped, so the rows that deliver a record this way set alwaysLast.
template <class S>
Call ErrorReturn(void (Spi::*callback)(S*, CThostFtdcRspInfoField*), Prepare<S> prepare) {
  return [=](Spi& spi, bool withRecord, CThostFtdcRspInfoField* error, bool) {
    auto record = Zero<S>();
    prepare(record);
    (spi.*callback)(withRecord ? &record : nullptr, error);
  };
}

// Wraps the plain returns. They have neither error block nor last flag, so both arguments are
// ignored; rows built with this must say Errors::NoBlock, or the error test would wait for a
// report that cannot come.
template <class S>
Call Return(void (Spi::*callback)(S*), Prepare<S> prepare) {
  return [=](Spi& spi, bool withRecord, CThostFtdcRspInfoField*, bool) {
    auto record = Zero<S>();
    prepare(record);
    (spi.*callback)(withRecord ? &record : nullptr);
  };
}

// Where the handler looks at the error block in relation to its null check on the record.
// AfterRecord and BeforeRecord behave alike while a record is present: the error is reported and
// the record withheld. They differ only when the record is null, where the first stays silent and
// the second still reports.
enum class Errors {
  AfterRecord,   // a null record ends the callback, error block and all
  BeforeRecord,  // reported with or without a record
  NotExamined,   // the record is delivered whatever the block says
  NoBlock,       // a return: CTP sends none
};
// Whether the debug note goes out before or after the error block is examined. With BeforeErrors
// the note appears even if the answer is an error; with AfterErrors an error suppresses it.
// Without an error the two look the same, so only the error test reads this.
enum class Note { None, BeforeErrors, AfterErrors };
// What the host finds in the info argument: the text of the record's key field, the number 1, the
// trading day remembered from the login, or the address of a record. Nothing means that a record
// without an error produces no notification at all.
enum class Info { Key, One, LoginDay, RecordAddress, Nothing };
// Which records are followed by a 1 ms pause. NonLastByte pauses in byte mode while more records
// follow, EveryByte also after the last byte record, and NonLastBothModes extends the first rule
// to text mode.
enum class Paced { No, NonLastByte, EveryByte, NonLastBothModes };

// Rows are filled by position, so the members cannot be reordered or extended in the middle
// without touching the table. A row that needs a late member has to spell out the ones before it,
// while a plain single-record query gets by with the first three.
struct Row {
  const char* callback;
  int code;
  Call call;
  Info info = Info::Key;
  Errors errors = Errors::AfterRecord;
  Paced paced = Paced::No;
  // Null means that the host hears nothing when the answer carries no record.
  const char* emptyAnswer = nullptr;
  // Set together with noteAt. A note whose position stays None passes the record test but is
  // treated by the error test as one that an error suppresses.
  const char* note = nullptr;
  Note noteAt = Note::None;
  bool alwaysLast = false;  // isLast 1 whatever bIsLast says
};

// Front 1 and session 77 are the values that Start logs in with, so the record appears to belong
// to this very session. Change them in both places or in neither.
void FromSession77(CThostFtdcInputOrderActionField& r) {
  KeyIs<&CThostFtdcInputOrderActionField::InstrumentID>(r);
  r.FrontID = 1;
  r.SessionID = 77;
}

// The overload for the error return expects the order reference as info, not the instrument ID
// that the response above uses, although both concern order actions.
void FromSession77(CThostFtdcOrderActionField& r) {
  KeyIs<&CThostFtdcOrderActionField::OrderRef>(r);
  r.FrontID = 1;
  r.SessionID = 77;
}

// Carries the same trading day as the login in Start, so the order belongs to the current day. The
// info is still the instrument ID.
void OfTheLoginDay(CThostFtdcOrderField& r) {
  KeyIs<&CThostFtdcOrderField::InstrumentID>(r);
  Set(r.TradingDay, "20260309");
}

// For callbacks whose info does not come from a field of the record; the record stays all zero.
template <class S>
void Nothing(S&) {}

// Returns the whole table anew for each test, so no test can disturb another's rows. A callback
// that is missing here is not tested at all, so a new record callback in the handler needs its own
// row. The field named in KeyIs is the expectation itself: it states which field the host receives
// as info.
std::vector<Row> Rows() {
  using F = Spi;
  return {
      // Session
      {"OnRspUserLogin", NOTIFY_LOGIN, Response(&F::OnRspUserLogin, Nothing), Info::RecordAddress},
      {"OnRspUserLogout", NOTIFY_LOGOUT, Response(&F::OnRspUserLogout, Nothing), Info::One},
      {"OnRspQrySettlementInfoConfirm", NOTIFY_QRY_SETTLEMENT_CONFIRM,
       Response(&F::OnRspQrySettlementInfoConfirm, Nothing), Info::One},
      {"OnRspQrySettlementInfo", NOTIFY_SETTLEMENT_INFO, Response(&F::OnRspQrySettlementInfo, Nothing),
       Info::LoginDay, Errors::AfterRecord, Paced::NonLastBothModes},
      {"OnRspSettlementInfoConfirm", NOTIFY_SETTLEMENT_CONFIRM, Response(&F::OnRspSettlementInfoConfirm, Nothing),
       Info::One},
      {"OnRtnBulletin", NOTIFY_BULLETIN, Return(&F::OnRtnBulletin, KeyIs<&CThostFtdcBulletinField::TradingDay>),
       Info::Key, Errors::NoBlock, Paced::No, nullptr, nullptr, Note::None, true},
      // Orders and trades
      {"OnRspOrderInsert", NOTIFY_ORDER_INSERT,
       Response(&F::OnRspOrderInsert, KeyIs<&CThostFtdcInputOrderField::InstrumentID>), Info::Key,
       Errors::AfterRecord, Paced::NonLastByte, nullptr, "报单录入请求响应", Note::AfterErrors},
      {"OnErrRtnOrderInsert", NOTIFY_ORDER_INSERT_ERROR,
       ErrorReturn(&F::OnErrRtnOrderInsert, KeyIs<&CThostFtdcInputOrderField::InstrumentID>), Info::Key,
       Errors::AfterRecord, Paced::No, nullptr, "报单录入错误响应", Note::AfterErrors, true},
      {"OnRtnOrder", NOTIFY_RTN_ORDER, Return(&F::OnRtnOrder, OfTheLoginDay), Info::Key, Errors::NoBlock, Paced::No,
       nullptr, "报单录入和撤单响应", Note::BeforeErrors, true},
      {"OnRtnTrade", NOTIFY_RTN_TRADE, Return(&F::OnRtnTrade, KeyIs<&CThostFtdcTradeField::InvestorID>), Info::Key,
       Errors::NoBlock, Paced::No, nullptr, "成交通知响应", Note::BeforeErrors, true},
      {"OnRspOrderAction", NOTIFY_ORDER_ACTION, Response<CThostFtdcInputOrderActionField>(&F::OnRspOrderAction, FromSession77),
       Info::Key, Errors::AfterRecord, Paced::NonLastByte, nullptr, "报单操作请求响应", Note::BeforeErrors},
      {"OnErrRtnOrderAction", NOTIFY_ORDER_ACTION_ERROR,
       ErrorReturn<CThostFtdcOrderActionField>(&F::OnErrRtnOrderAction, FromSession77), Info::Key,
       Errors::AfterRecord, Paced::No, nullptr, "报单操作错误回报", Note::BeforeErrors, true},
      {"OnRspQryOrder", NOTIFY_QRY_ORDER, Response(&F::OnRspQryOrder, KeyIs<&CThostFtdcOrderField::InstrumentID>),
       Info::Key, Errors::BeforeRecord, Paced::NonLastByte, "投资者该合约未报单!"},
      {"OnRspQryTrade", NOTIFY_QRY_TRADE, Response(&F::OnRspQryTrade, KeyIs<&CThostFtdcTradeField::InstrumentID>),
       Info::Key, Errors::BeforeRecord, Paced::NonLastByte, "投资者该合约没有成交记录!"},
      {"OnRspQryMaxOrderVolume", NOTIFY_QRY_MAX_ORDER_VOLUME,
       Response(&F::OnRspQryMaxOrderVolume, KeyIs<&CThostFtdcQryMaxOrderVolumeField::InstrumentID>)},
      // Parked, conditional and batch orders
      {"OnRspParkedOrderInsert", NOTIFY_PARKED_ORDER_INSERT,
       Response(&F::OnRspParkedOrderInsert, KeyIs<&CThostFtdcParkedOrderField::InstrumentID>), Info::Key,
       Errors::AfterRecord, Paced::NonLastByte, nullptr, "预埋单录入请求响应", Note::BeforeErrors},
      {"OnRspParkedOrderAction", NOTIFY_PARKED_ORDER_ACTION,
       Response(&F::OnRspParkedOrderAction, KeyIs<&CThostFtdcParkedOrderActionField::InstrumentID>), Info::Key,
       Errors::AfterRecord, Paced::NonLastByte, nullptr, "预埋单操作录入请求响应", Note::BeforeErrors},
      {"OnRspRemoveParkedOrder", NOTIFY_REMOVE_PARKED_ORDER,
       Response(&F::OnRspRemoveParkedOrder, KeyIs<&CThostFtdcRemoveParkedOrderField::ParkedOrderID>), Info::Key,
       Errors::AfterRecord, Paced::NonLastByte, nullptr, "删除预埋单响应", Note::BeforeErrors},
      {"OnRspRemoveParkedOrderAction", NOTIFY_REMOVE_PARKED_ORDER_ACTION,
       Response(&F::OnRspRemoveParkedOrderAction,
                KeyIs<&CThostFtdcRemoveParkedOrderActionField::ParkedOrderActionID>),
       Info::Key, Errors::AfterRecord, Paced::NonLastByte, nullptr, "删除预埋撤单响应", Note::BeforeErrors},
      {"OnRspQryParkedOrder", NOTIFY_QRY_PARKED_ORDER,
       Response(&F::OnRspQryParkedOrder, KeyIs<&CThostFtdcParkedOrderField::InstrumentID>), Info::Key,
       Errors::BeforeRecord, Paced::NonLastByte, "投资者该合约没有预埋单!"},
      {"OnRspQryParkedOrderAction", NOTIFY_QRY_PARKED_ORDER_ACTION,
       Response(&F::OnRspQryParkedOrderAction, KeyIs<&CThostFtdcParkedOrderActionField::InstrumentID>), Info::Key,
       Errors::AfterRecord, Paced::NonLastByte},
      {"OnRtnErrorConditionalOrder", NOTIFY_CONDITIONAL_ORDER_ERROR,
       Return(&F::OnRtnErrorConditionalOrder, KeyIs<&CThostFtdcErrorConditionalOrderField::InstrumentID>),
       Info::Key, Errors::NoBlock, Paced::No, nullptr, "条件单效验错误响应", Note::BeforeErrors, true},
      // In byte mode the batch action is always the last; its text is cut, not refused.
      {"OnRspBatchOrderAction", NOTIFY_BATCH_ORDER_ACTION,
       Response(&F::OnRspBatchOrderAction, KeyIs<&CThostFtdcInputBatchOrderActionField::InvestorID>), Info::Key,
       Errors::AfterRecord, Paced::No, nullptr, "批量报单操作请求响应", Note::AfterErrors},
      // Positions, funds, banks, passwords
      {"OnRspQryInvestorPosition", NOTIFY_QRY_POSITION,
       Response(&F::OnRspQryInvestorPosition, KeyIs<&CThostFtdcInvestorPositionField::InstrumentID>), Info::Key,
       Errors::AfterRecord, Paced::NonLastByte},
      {"OnRspQryInvestorPositionDetail", NOTIFY_QRY_POSITION_DETAIL,
       Response(&F::OnRspQryInvestorPositionDetail, KeyIs<&CThostFtdcInvestorPositionDetailField::InstrumentID>),
       Info::Key, Errors::AfterRecord, Paced::NonLastByte},
      {"OnRspQryInvestorPositionCombineDetail", NOTIFY_QRY_COMBINED_POSITION_DETAIL,
       Response(&F::OnRspQryInvestorPositionCombineDetail,
                KeyIs<&CThostFtdcInvestorPositionCombineDetailField::InstrumentID>),
       Info::Key, Errors::AfterRecord, Paced::NonLastByte},
      {"OnRspQryTradingAccount", NOTIFY_QRY_TRADING_ACCOUNT,
       Response(&F::OnRspQryTradingAccount, KeyIs<&CThostFtdcTradingAccountField::AccountID>)},
      {"OnRspQrySecAgentTradingAccount", NOTIFY_QRY_SEC_AGENT_ACCOUNT,
       Response(&F::OnRspQrySecAgentTradingAccount, KeyIs<&CThostFtdcTradingAccountField::AccountID>), Info::Key,
       Errors::BeforeRecord, Paced::No, "资金账号信息为空！"},
      {"OnRspQryTransferBank", NOTIFY_QRY_TRANSFER_BANK,
       Response(&F::OnRspQryTransferBank, KeyIs<&CThostFtdcTransferBankField::BankID>), Info::Key,
       Errors::AfterRecord, Paced::EveryByte},
      {"OnRspQryTransferSerial", NOTIFY_QRY_TRANSFER_SERIAL,
       Response(&F::OnRspQryTransferSerial, KeyIs<&CThostFtdcTransferSerialField::InvestorID>), Info::Key,
       Errors::AfterRecord, Paced::NonLastByte},
      {"OnRspQryAccountregister", NOTIFY_QRY_ACCOUNT_REGISTER,
       Response(&F::OnRspQryAccountregister, KeyIs<&CThostFtdcAccountregisterField::AccountID>), Info::Key,
       Errors::AfterRecord, Paced::NonLastByte},
      {"OnRspQryContractBank", NOTIFY_QRY_CONTRACT_BANK,
       Response(&F::OnRspQryContractBank, KeyIs<&CThostFtdcContractBankField::BankID>), Info::Key,
       Errors::AfterRecord, Paced::NonLastByte},
      {"OnRtnFromBankToFutureByBank", NOTIFY_BANK_TO_FUTURE,
       Return(&F::OnRtnFromBankToFutureByBank, KeyIs<&CThostFtdcRspTransferField::AccountID>), Info::Key,
       Errors::NoBlock, Paced::No, nullptr, nullptr, Note::None, true},
      {"OnRtnFromFutureToBankByBank", NOTIFY_FUTURE_TO_BANK,
       Return(&F::OnRtnFromFutureToBankByBank, KeyIs<&CThostFtdcRspTransferField::AccountID>), Info::Key,
       Errors::NoBlock, Paced::No, nullptr, nullptr, Note::None, true},
      {"OnRtnQueryBankBalanceByFuture", NOTIFY_BANK_BALANCE,
       Return(&F::OnRtnQueryBankBalanceByFuture, KeyIs<&CThostFtdcNotifyQueryAccountField::BankID>), Info::Key,
       Errors::NoBlock, Paced::No, nullptr, nullptr, Note::None, true},
      // Only its error is reported, on the bank balance code.
      {"OnErrRtnQueryBankBalanceByFuture", NOTIFY_BANK_BALANCE,
       ErrorReturn(&F::OnErrRtnQueryBankBalanceByFuture, Nothing), Info::Nothing},
      {"OnRspUserPasswordUpdate", NOTIFY_USER_PASSWORD_UPDATE,
       Response(&F::OnRspUserPasswordUpdate, KeyIs<&CThostFtdcUserPasswordUpdateField::BrokerID>)},
      {"OnRspTradingAccountPasswordUpdate", NOTIFY_ACCOUNT_PASSWORD_UPDATE,
       Response(&F::OnRspTradingAccountPasswordUpdate, KeyIs<&CThostFtdcTradingAccountPasswordUpdateField::AccountID>)},
      // Reference data
      {"OnRspQryExchange", NOTIFY_QRY_EXCHANGE, Response(&F::OnRspQryExchange, KeyIs<&CThostFtdcExchangeField::ExchangeID>),
       Info::Key, Errors::AfterRecord, Paced::NonLastByte},
      {"OnRspQryProduct", NOTIFY_QRY_PRODUCT, Response(&F::OnRspQryProduct, KeyIs<&CThostFtdcProductField::ProductID>),
       Info::Key, Errors::AfterRecord, Paced::NonLastBothModes},
      {"OnRspQryInstrument", NOTIFY_QRY_INSTRUMENT,
       Response(&F::OnRspQryInstrument, KeyIs<&CThostFtdcInstrumentField::InstrumentID>), Info::Key,
       Errors::AfterRecord, Paced::NonLastBothModes},
      {"OnRspQryDepthMarketData", NOTIFY_QRY_DEPTH_MARKET_DATA,
       Response(&F::OnRspQryDepthMarketData, KeyIs<&CThostFtdcDepthMarketDataField::InstrumentID>)},
      {"OnRspQryInstrumentMarginRate", NOTIFY_QRY_MARGIN_RATE,
       Response(&F::OnRspQryInstrumentMarginRate, KeyIs<&CThostFtdcInstrumentMarginRateField::InstrumentID>),
       Info::Key, Errors::AfterRecord, Paced::NonLastByte},
      {"OnRspQryInstrumentCommissionRate", NOTIFY_QRY_COMMISSION_RATE,
       Response(&F::OnRspQryInstrumentCommissionRate, KeyIs<&CThostFtdcInstrumentCommissionRateField::InstrumentID>),
       Info::Key, Errors::AfterRecord, Paced::NonLastByte},
      {"OnRspQryExchangeMarginRate", NOTIFY_QRY_EXCHANGE_MARGIN_RATE,
       Response(&F::OnRspQryExchangeMarginRate, KeyIs<&CThostFtdcExchangeMarginRateField::InstrumentID>),
       Info::Key, Errors::AfterRecord, Paced::NonLastByte},
      {"OnRspQryExchangeMarginRateAdjust", NOTIFY_QRY_EXCHANGE_MARGIN_RATE_ADJUST,
       Response(&F::OnRspQryExchangeMarginRateAdjust, KeyIs<&CThostFtdcExchangeMarginRateAdjustField::InstrumentID>),
       Info::Key, Errors::AfterRecord, Paced::NonLastByte},
      {"OnRspQryInstrumentOrderCommRate", NOTIFY_QRY_ORDER_COMM_RATE,
       Response(&F::OnRspQryInstrumentOrderCommRate, KeyIs<&CThostFtdcInstrumentOrderCommRateField::InstrumentID>)},
      {"OnRspQryInvestor", NOTIFY_QRY_INVESTOR, Response(&F::OnRspQryInvestor, KeyIs<&CThostFtdcInvestorField::InvestorID>)},
      {"OnRspQryTradingCode", NOTIFY_QRY_TRADING_CODE,
       Response(&F::OnRspQryTradingCode, KeyIs<&CThostFtdcTradingCodeField::InvestorID>), Info::Key,
       Errors::AfterRecord, Paced::NonLastByte},
      {"OnRspQryBrokerTradingParams", NOTIFY_QRY_BROKER_TRADING_PARAMS,
       Response(&F::OnRspQryBrokerTradingParams, KeyIs<&CThostFtdcBrokerTradingParamsField::BrokerID>)},
      {"OnRspQryBrokerTradingAlgos", NOTIFY_QRY_BROKER_TRADING_ALGOS,
       Response(&F::OnRspQryBrokerTradingAlgos, KeyIs<&CThostFtdcBrokerTradingAlgosField::BrokerID>)},
      {"OnRspQryTradingNotice", NOTIFY_QRY_TRADING_NOTICE,
       Response(&F::OnRspQryTradingNotice, KeyIs<&CThostFtdcTradingNoticeField::InvestorID>), Info::Key,
       Errors::NotExamined, Paced::NonLastByte},
      {"OnRtnTradingNotice", NOTIFY_TRADING_NOTICE,
       Return(&F::OnRtnTradingNotice, KeyIs<&CThostFtdcTradingNoticeInfoField::InvestorID>), Info::Key,
       Errors::NoBlock, Paced::No, nullptr, nullptr, Note::None, true},
      {"OnRtnInstrumentStatus", NOTIFY_INSTRUMENT_STATUS,
       Return(&F::OnRtnInstrumentStatus, KeyIs<&CThostFtdcInstrumentStatusField::InstrumentID>), Info::Key,
       Errors::NoBlock, Paced::EveryByte, nullptr, nullptr, Note::None, true},
  };
}

// The code alone does not identify a debug note; the info text must match as well. The other
// helpers rely on this to keep notes apart from records and reports.
bool IsDebugNote(const Notification& n) { return n.code == NOTIFY_STATUS && n.infoText == "调试："; }

// Keeps the order of arrival and leaves debug notes out, so a test can demand exactly one record
// even where a note accompanies it.
std::vector<Notification> Of(const std::vector<Notification>& all, int code) {
  std::vector<Notification> out;
  for (const auto& n : all) {
    if (n.code == code && !IsDebugNote(n)) out.push_back(n);
  }
  return out;
}

// Returns only the texts, whatever callback caused them, so an unexpected second note shows up in
// the count.
std::vector<std::string> DebugNotes(const std::vector<Notification>& all) {
  std::vector<std::string> out;
  for (const auto& n : all) {
    if (IsDebugNote(n)) out.push_back(n.data);
  }
  return out;
}

// Index of the first notification with `code` that is not a debug note; -1 when none.
int FirstOf(const std::vector<Notification>& all, int code) {
  // The index is the position among all notifications, notes included. A result above 0 therefore
  // proves that something arrived earlier.
  for (std::size_t i = 0; i < all.size(); ++i) {
    if (all[i].code == code && !IsDebugNote(all[i])) return static_cast<int>(i);
  }
  return -1;
}

// Adds a logged-in start and a way to take what was recorded. The recorder is one instance for the
// whole program, so it has to be emptied between steps or a row would see the notifications of the
// one before.
class DeliveryRows : public SessionFixture {
 protected:
  // Initialize (text or byte mode) and log in as front 1, session 77, trading day 20260309.
  Spi& Start(bool textMode) {
    // Each call replaces the previous API instance, so a Spi reference from an earlier Start must
    // not be used again.
    FakeTraderApi* api = InitializeFake(textMode);
    auto login = Zero<CThostFtdcRspUserLoginField>();
    Set(login.TradingDay, "20260309");
    login.FrontID = 1;
    login.SessionID = 77;
    // The login goes in through the handler, as CTP would deliver it, so the session learns the
    // day, front and session number by its normal path.
    api->spi->OnRspUserLogin(&login, nullptr, 1, true);
    // The login produces notifications of its own. They are dropped here so that the first Take
    // returns only what the row caused.
    Notifications::Instance().Clear();
    return *api->spi;
  }

  // Copies first and then clears, so consecutive calls return separate batches. This relies on the
  // handler having notified the host by the time the callback returns.
  static std::vector<Notification> Take() {
    auto all = Notifications::Instance().All();
    Notifications::Instance().Clear();
    return all;
  }
};

TEST_F(DeliveryRows, ARecordReachesTheHostUnderItsCodeWithItsInfo) {
  for (const Row& row : Rows()) {
    SCOPED_TRACE(row.callback);
    // Started again for each row because some rows alter the session: OnRspUserLogin, for one,
    // feeds in an all-zero login, which must not reach the rows after it.
    Spi& spi = Start(true);
    // bIsLast is false, so an isLast of 1 below can only come from a callback that always reports
    // its record as the last.
    row.call(spi, true, nullptr, false);
    const auto all = Take();
    const auto records = Of(all, row.code);
    // This callback passes on errors only, so a record without one must leave the host with no
    // notification, not even a note.
    if (row.info == Info::Nothing) {
      EXPECT_TRUE(all.empty());
      continue;
    }
    ASSERT_EQ(records.size(), 1u);
    const Notification& n = records[0];
    EXPECT_EQ(n.isLast, row.alwaysLast ? 1 : 0);
    EXPECT_FALSE(n.data.empty());
    switch (row.info) {
      case Info::Key: EXPECT_EQ(n.infoText, "KEY"); break;
      case Info::One: EXPECT_EQ(n.info, 1); break;
      // The record's own trading day is zero in this row, so the text can only have come from the
      // login.
      case Info::LoginDay: EXPECT_EQ(n.infoText, "20260309"); break;
      // The exact address is not known to the test. Requiring more than 65535 is enough to tell a
      // pointer from a small number such as the 1 of Info::One.
      case Info::RecordAddress: EXPECT_GT(n.info, 0xFFFF); break;
      case Info::Nothing: break;
    }
    const auto notes = DebugNotes(all);
    if (row.note == nullptr) {
      EXPECT_TRUE(notes.empty());
    } else {
      ASSERT_EQ(notes.size(), 1u);
      EXPECT_EQ(notes[0], row.note);
      // Being first in the whole list also means that nothing else was sent ahead of the note.
      EXPECT_TRUE(IsDebugNote(all[0])) << "the note comes before the record";
    }
  }
}

TEST_F(DeliveryRows, AnEmptyAnswerIsAnnouncedOnlyWhereItHasAText) {
  for (const Row& row : Rows()) {
    SCOPED_TRACE(row.callback);
    Spi& spi = Start(true);
    // A null record with no error and bIsLast true is how CTP says that a query found nothing.
    row.call(spi, false, nullptr, true);
    const auto all = Take();
    if (row.emptyAnswer == nullptr) {
      // Silence covers debug notes too: a callback that has a note must not send it when there is
      // no record.
      EXPECT_TRUE(all.empty());
      continue;
    }
    ASSERT_EQ(all.size(), 1u);
    EXPECT_EQ(all[0].code, row.code);
    // With no record there is nothing to take info from, so the host gets 0, and the announcement
    // counts as the last of its answer.
    EXPECT_EQ(all[0].info, 0);
    EXPECT_EQ(all[0].isLast, 1);
    EXPECT_EQ(all[0].data, row.emptyAnswer);
  }
}

TEST_F(DeliveryRows, AnErrorBlockIsReportedWhereTheRowExaminesIt) {
  for (const Row& row : Rows()) {
    // Returns have no parameter for an error block. Skipping them also keeps out the conditional
    // order error, whose code has no label and would fail the check below.
    if (row.errors == Errors::NoBlock) continue;
    SCOPED_TRACE(row.callback);
    const char* label = trader::LabelOf(row.code);
    ASSERT_NE(label, nullptr);
    // The report is built from the label of the row's code, the error number and the message. An
    // error block whose ErrorID is 31 and whose message is "refused" must produce exactly this
    // text.
    const std::string report = std::string(label) + "错误：31 原因：refused";
    auto error = Zero<CThostFtdcRspInfoField>();
    error.ErrorID = 31;
    Set(error.ErrorMsg, "refused");

    Spi& spi = Start(true);
    // The record is present and bIsLast is false, yet the report must still arrive with isLast 1:
    // an error ends the answer for the host.
    row.call(spi, true, &error, false);
    auto all = Take();
    if (row.errors == Errors::NotExamined) {
      const auto records = Of(all, row.code);
      ASSERT_EQ(records.size(), 1u);
      EXPECT_EQ(records[0].infoText, "KEY") << "delivered as if no error came";
    } else {
      // The report travels under the same code as the record would have. Finding exactly one
      // notification with that code shows that the record was held back.
      const auto reports = Of(all, row.code);
      ASSERT_EQ(reports.size(), 1u) << "the report only, no record";
      EXPECT_EQ(reports[0].data, report);
      EXPECT_EQ(reports[0].info, 0);
      EXPECT_EQ(reports[0].isLast, 1);
      const auto notes = DebugNotes(all);
      if (row.noteAt == Note::BeforeErrors) {
        ASSERT_EQ(notes.size(), 1u);
        // The list may hold the note and the report only in this order, so the report cannot be at
        // index 0.
        EXPECT_LT(0, FirstOf(all, row.code)) << "the note comes before the report";
      } else {
        EXPECT_TRUE(notes.empty()) << "no note once an error is reported";
      }
    }

    // The same error without a record, on the same session. Only the rows that examine the block
    // first may speak, and then with the report alone; in particular their text for an empty
    // answer must not follow it.
    row.call(spi, false, &error, true);
    all = Take();
    if (row.errors == Errors::BeforeRecord) {
      ASSERT_EQ(all.size(), 1u);
      EXPECT_EQ(all[0].data, report);
    } else {
      // Rows that ignore the block altogether end here as well, since they have no record to
      // deliver.
      EXPECT_TRUE(all.empty()) << "without a record the error block is not looked at";
    }
  }
}

// Counted over three answers of several records each: byte records that are not the last, the
// last byte records, and text records that are not the last.
TEST_F(DeliveryRows, PausesFollowTheRecordsTheRowPaces) {
  const int probe = g_shortPauses.load();
  platform::SleepMilliseconds(1);
  if (g_shortPauses.load() == probe) GTEST_SKIP() << "this system's 1 ms pause is not nanosleep: it cannot be counted";
  constexpr int kRecords = 3;
  auto pausesFor = [&](const Row& row, bool textMode, bool last) {
    Spi& spi = Start(textMode);
    const int before = g_shortPauses.load();
    for (int i = 0; i < kRecords; ++i) row.call(spi, true, nullptr, last);
    const int pauses = g_shortPauses.load() - before;
    for (const auto& n : Take()) {
      // The byte-mode market data record is the host's to release.
      if (!textMode && n.code == NOTIFY_QRY_DEPTH_MARKET_DATA) object_->ReleaseBlock(n.rawData);
    }
    return pauses;
  };
  for (const Row& row : Rows()) {
    SCOPED_TRACE(row.callback);
    const bool pacedByte = row.paced != Paced::No;
    EXPECT_EQ(pausesFor(row, false, false), pacedByte ? kRecords : 0) << "byte records, not the last";
    EXPECT_EQ(pausesFor(row, false, true), row.paced == Paced::EveryByte ? kRecords : 0) << "last byte records";
    EXPECT_EQ(pausesFor(row, true, false), row.paced == Paced::NonLastBothModes ? kRecords : 0)
        << "text records, not the last";
  }
}

}  // namespace
}  // namespace orvex::testing
