/*
 * Turns CTP trade callbacks into calls of the host's callback, trade-log lines and records in the
 * data directory. A record callback hands its delivery row to Admit, which decides whether the
 * record goes on, and Deliver then sends it as text or as packed bytes. The handlers written out
 * here add session state, own-order checks and file writes around those two steps; the plain
 * forwarders are generated at the end from the callback list. Settlement text and product and
 * instrument records gather over the calls of one answer, each under a mutex, and are dropped on a
 * reported error or a disconnection.
 */
#include "trader/spi/custom_trade_spi.h"

#include "platform/clock.h"

#include <array>
#include <cstdlib>
#include <cstring>
#include <string>

#include "trader/notify_codes.h"
#include "trader/records/byte_record.h"
#include "trader/records/text_record.h"
#include "trader/session_state.h"
#include "trader/spi/delivery_table.h"
#include "trader/spi/gbk_text.h"
#include "trader/storage/record_file.h"
#include "trader/storage/settlement_file.h"
#include "trader/storage/trade_log.h"
#include "trader/text_copy.h"

namespace orvex::trader {

using delivery::Errors;
using delivery::Form;
using delivery::NoteAt;
using delivery::Pace;
using delivery::Row;
using delivery::Writes;
using records::AppendTextRecord;
using records::FormatTextRecord;
using records::kByteRecordSize;
using records::kTextCapacity;
using records::PackByteRecord;
using storage::TradeLog;

namespace {

void PauseOneMillisecond() { platform::SleepMilliseconds(1); }

// For a byte-mode answer of three records, NonLastByteRecord pauses twice and EveryByteRecord
// three times; in text mode neither pauses, while NonLastRecord still pauses twice.
bool PausesAfter(Pace pace, bool textMode, bool isLast) {
  switch (pace) {
    case Pace::None:
      return false;
    case Pace::NonLastByteRecord:
      return !textMode && !isLast;
    case Pace::EveryByteRecord:
      return !textMode;
    case Pace::NonLastRecord:
      return !isLast;
  }
  return false;
}

// For the other two values Admit never looks at the error block, so a record goes on to delivery
// even if info carries a nonzero ErrorID.
bool Examines(Errors errors) { return errors == Errors::AfterRecordCheck || errors == Errors::BeforeRecordCheck; }

template <class S>
bool FromThisSession(const S& record) {
  // Decided at compile time, so that Admit can be instantiated for records that have no FrontID
  // and SessionID. Where they exist, both must equal the stored login.
  if constexpr (requires { record.FrontID + record.SessionID; }) {
    const LoginResults login = TheSession().Login();
    return record.FrontID == login.frontId && record.SessionID == login.sessionId;
  } else {
    return true;  // no row asks this of a record without a session (delivery::Coherent)
  }
}

// The length is bounded by the field's width, so a field filled to its last byte without a
// terminator is not read past its end. A 13-byte field holding "42" gives a view of 2 characters.
// The view points into the record and must not outlive it.
template <std::size_t N>
std::string_view FieldView(const char (&field)[N]) {
  return {field, strnlen(field, N)};
}

intptr_t TextInfo(const char* text) { return reinterpret_cast<intptr_t>(text); }

constexpr intptr_t kSuccessInfo = 1;

// Title of the error line that LogIfNotWritten writes for a failed file. Nothing shares the
// general title after the switch.
const char* FileTitle(Writes what) {
  switch (what) {
    case Writes::OrderRecordFile:
      return "报单文件写入失败";
    case Writes::TradeRecordFile:
      return "成交文件写入失败";
    case Writes::ProductFile:
      return "品种文件写入失败";
    case Writes::InstrumentFile:
      return "合约文件写入失败";
    case Writes::SettlementFile:
      return "结算文件写入失败";
    case Writes::Nothing:
      break;
  }
  return "文件写入失败";
}

}  // namespace

// Calls the callback without a null check: every path to here must have passed Active(), directly
// or through Admit.
void CustomTradeSpi::Notify(std::int32_t code, bool isLast, intptr_t info, const void* data) const {
  settings_.callback(code, isLast ? 1 : 0, info, const_cast<void*>(data));
}

// The tag travels as an address in info and the message as data. Callers also pass the text of
// temporary strings, so the message can be counted on only during the call.
void CustomTradeSpi::NotifyStatus(const char* tag, const char* message) {
  if (!Active()) return;
  Notify(NOTIFY_STATUS, true, TextInfo(tag), message);
}

// Returns true exactly when info is present with a nonzero ErrorID; a null block counts as no
// error. The code serves twice, as the notification code and as the key to the label.
bool CustomTradeSpi::ReportRspError(const CThostFtdcRspInfoField* info, std::int32_t code) {
  if (info == nullptr || info->ErrorID == 0) return false;
  const char* label = LabelOf(code);
  // Building a std::string from a null pointer is undefined, so a code without a label needs this
  // fallback.
  if (label == nullptr) label = kUnknownLabel;
  const std::string id = std::to_string(info->ErrorID);
  const std::string_view message = FieldView(info->ErrorMsg);

  std::string text = std::string(label) + kErrorIdLead + id + kErrorMessageLead + std::string(message);
  char buffer[256];
  // The limit of 255 leaves the last byte of the buffer for the terminator. A Chinese character
  // takes two bytes in GBK, so a cut at a fixed byte could leave half of one at the end.
  const std::size_t len = GbkPrefixLength(text, sizeof buffer - 1);
  std::memcpy(buffer, text.data(), len);
  buffer[len] = '\0';
  if (Active()) Notify(code, true, 0, buffer);

  // The log gets the whole message, not the cut one, and gets it even when no callback is
  // registered.
  TradeLog::Instance().Write(std::string("CTP错误-") + label, "错误码：" + id + "，错误信息：" + std::string(message));
  return true;
}

// Callback registered; the record, unless the error block comes first; the note that shows even
// for a refused request; the own-session filter; the error block; the empty answer; the note
// raised only without error.
template <class S>
CustomTradeSpi::Admission CustomTradeSpi::Admit(const Row<S>& row, const S* record, const CThostFtdcRspInfoField* info,
                                                bool isLast) {
  if (!Active()) return Admission::Skip;
  // Past this line record can be null only for a BeforeRecordCheck row. The own-session filter
  // below dereferences it unchecked, which holds because delivery::Coherent forbids ownSessionOnly
  // on such a row.
  if (record == nullptr && row.errors != Errors::BeforeRecordCheck) return Admission::Skip;
  if (row.note.at == NoteAt::BeforeErrorCheck) DebugNote(row.note.event);
  if (row.ownSessionOnly && !FromThisSession(*record)) return Admission::Skip;
  if (Examines(row.errors) && ReportRspError(info, row.code)) {
    // Compiled only for records that PackByteRecord accepts, because DeliverRefused packs them in
    // byte mode.
    if constexpr (requires(const S& r, std::uint8_t* out) { PackByteRecord(r, out); }) {
      // info is not null here: ReportRspError returned true, which it does only for a present
      // block with a nonzero ErrorID. The record can still be null for a row that checks errors
      // first.
      if (row.refusal != 0 && record != nullptr) DeliverRefused(row.refusal, *record, info->ErrorID);
    }
    return Admission::ErrorReported;
  }
  // Coherent ties this case to a text: a row that lets a null record through has a non-null
  // emptyAnswer.
  if (record == nullptr) {
    Notify(row.code, isLast, 0, row.emptyAnswer);
    return Admission::EmptyAnswer;
  }
  if (row.note.at == NoteAt::AfterErrorCheck) DebugNote(row.note.event);
  return Admission::Deliver;
}

template <class S>
void CustomTradeSpi::Deliver(const Row<S>& row, const S& record, bool isLast, const std::uint8_t* packed) {
  // Holds the copied key field that info may point to. It lives until Deliver returns, so it has
  // to be declared here, outside the branches that call Notify.
  delivery::KeyText key;
  const intptr_t info = row.info(record, key);
  if (settings_.textMode) {
    // Clearing usually keeps the allocated memory, so a long answer does not allocate for each
    // record. The next text delivery overwrites the buffer, which ends the life of the pointer
    // given to the host.
    text_.clear();
    AppendTextRecord(record, text_);
    // Only this form is cut, to one byte less than the capacity so that the terminator fits: a
    // capacity of 100 would leave at most 99 characters. Other forms send the text at full length.
    if (row.form == Form::CutTextAlwaysLastBytes && text_.size() > kTextCapacity<S> - 1) {
      text_.resize(kTextCapacity<S> - 1);
    }
    Notify(row.code, isLast, info, text_.c_str());
  } else if (row.form == Form::HostOwnedBlock) {
    // Released by the host (slot 56).
    void* block = std::malloc(kByteRecordSize<S>);
    // Without a block there is nothing to hand over: the record is not announced and the pause is
    // skipped.
    if (block == nullptr) return;
    PackByteRecord(record, static_cast<std::uint8_t*>(block));
    Notify(row.code, isLast, info, block);
  } else {
    std::array<std::uint8_t, kByteRecordSize<S>> bytes;
    // A handler that already built the byte form passes it in, so the record is packed once. The
    // array sits outside this test because packed may point to it until Notify returns.
    if (packed == nullptr) {
      PackByteRecord(record, bytes.data());
      packed = bytes.data();
    }
    Notify(row.code, isLast || row.form == Form::CutTextAlwaysLastBytes, info, packed);
  }
  // Uses the caller's isLast, not the flag sent to the host, and runs after the host's callback
  // has returned. The sleep holds up the CTP callback thread.
  if (PausesAfter(row.pace, settings_.textMode, isLast)) PauseOneMillisecond();
}

// Here info is the ErrorID itself and not an address: a refusal with ErrorID 5 arrives with info
// 5. The notification is always marked last, and the row's form and pace are not applied.
template <class S>
void CustomTradeSpi::DeliverRefused(std::int32_t code, const S& record, std::int32_t errorId) {
  if (settings_.textMode) {
    text_.clear();
    AppendTextRecord(record, text_);
    Notify(code, true, errorId, text_.c_str());
    return;
  }
  std::array<std::uint8_t, kByteRecordSize<S>> bytes;
  PackByteRecord(record, bytes.data());
  Notify(code, true, errorId, bytes.data());
}

template <class S>
void CustomTradeSpi::Respond(const Row<S>& row, const S* record, const CThostFtdcRspInfoField* info, bool isLast) {
  // The dereference relies on Admit: with a null record it returns Skip, ErrorReported or
  // EmptyAnswer, never Deliver.
  if (Admit(row, record, info, isLast) == Admission::Deliver) Deliver(row, *record, isLast);
}

// Both callers come here only after Admit returned Deliver, so a block that is present has ErrorID
// 0 and its message is logged as CTP sent it.
void CustomTradeSpi::WriteOrderRequestLine(const CThostFtdcInputOrderField& order, const CThostFtdcRspInfoField* info) {
  std::string message = FormatTextRecord(order);
  message += " | 响应信息：";
  message += info != nullptr ? std::string(FieldView(info->ErrorMsg)) : std::string("无错误");
  TradeLog::Instance().Write("报单请求", message);
}

void CustomTradeSpi::LogIfNotWritten(Writes what, bool written, const std::string& path) {
  if (!written) TradeLog::Instance().WriteError(FileTitle(what), path);
}

// ---------------------------------------------------------------------------------------------
// Session

void CustomTradeSpi::OnFrontConnected() {
  TradeLog& log = TradeLog::Instance();
  log.Write("前置机连接", "CTP前置机连接成功，开始准备登录");
  // The front accepts a login only from an authenticated client: authenticate on every
  // connection; the host hears 97101 once the answer arrives (see OnRspAuthenticate).
  SessionState& s = TheSession();
  // Cleared before the request goes out, so that a flag left from an earlier connection cannot
  // stand for this one; OnRspAuthenticate sets it again.
  s.authenticated.store(false);
  CThostFtdcTraderApi* api = s.api.load();
  if (api == nullptr) return;
  CThostFtdcReqAuthenticateField req;
  // Fields not filled below are sent as zeros instead of stack contents.
  std::memset(&req, 0, sizeof req);
  CopyField(req.BrokerID, s.brokerId);
  CopyField(req.UserID, s.investorId);
  CopyField(req.AppID, s.appId);
  CopyField(req.AuthCode, s.authCode);
  const int result = api->ReqAuthenticate(&req, s.NextRequestId(Counter::Authenticate));
  // A nonzero result means the request was not sent, so no OnRspAuthenticate will follow from it.
  // The failure goes to the log only.
  if (result != 0) {
    log.WriteError("客户端认证", "客户端认证请求发送失败，返回值：" + std::to_string(result));
  }
}

void CustomTradeSpi::OnFrontDisconnected(int nReason) {
  SessionState& s = TheSession();
  TradeLog::Instance().Write("前置机断开", "前置机断开连接，原因码：" + std::to_string(nReason));
  // Both flags drop before the host is told at the end, so a host that reacts inside its callback
  // already meets the disconnected state.
  s.loggedIn.store(false);
  s.authenticated.store(false);
  // An answer cut off by the disconnection never continues (answers are not replayed): what was
  // collected of it would be prefixed to the next answer, doubling the statement's start or
  // instruments in the information file.
  {
    std::lock_guard lock(settlementMutex_);
    settlementText_.clear();
  }
  // Each batch is locked by itself. Its refresh flag is left alone, since it belongs to the query
  // and not to the collected records.
  for (Batch* batch : {&products_, &instruments_}) {
    std::lock_guard lock(batch->mutex);
    batch->records.clear();
  }
  NotifyStatus(kDisconnectedTag, "CTP连接已断开!");
}

void CustomTradeSpi::OnHeartBeatWarning(int) {
  // Without a callback the warning is not logged either, unlike a connection or disconnection.
  if (!Active()) return;
  TradeLog::Instance().Write("心跳警告", "CTP心跳超时警告!");
  NotifyStatus("心跳警告连接", "CTP心跳超时警告!");
}

void CustomTradeSpi::OnRspAuthenticate(CThostFtdcRspAuthenticateField* p, CThostFtdcRspInfoField* info, int,
                                       bool last) {
  SessionState& s = TheSession();
  TradeLog& log = TradeLog::Instance();
  // Null p counts as a failure too, even without an error. ReportRspError then finds nothing to
  // report, and only the log line records it.
  const bool failed = info != nullptr && info->ErrorID != 0;
  if (failed || p == nullptr) {
    s.authenticated.store(false);
    if (Active()) ReportRspError(info, NOTIFY_AUTHENTICATE);
    log.Write("客户端认证", "CTP客户端认证失败!");
    return;
  }
  s.authenticated.store(true);
  log.Write("客户端认证", "CTP客户端认证成功!");
  if (!Active()) return;
  // Two notifications follow a success: the answer itself with CTP's last flag, then the
  // front-ready one, always marked last.
  Notify(NOTIFY_AUTHENTICATE, last, kSuccessInfo, "客户端认证成功!");
  Notify(NOTIFY_FRONT_READY, true, kSuccessInfo, "CTP接口准备就绪，等待认证!");
}

void CustomTradeSpi::OnRspUserLogin(CThostFtdcRspUserLoginField* p, CThostFtdcRspInfoField* info, int, bool last) {
  SessionState& s = TheSession();
  const Admission admission = Admit(delivery::kRspUserLogin, p, info, last);
  // Only a reported error clears the flag. A skipped answer, such as one with a null record,
  // leaves the login state as it was.
  if (admission == Admission::ErrorReported) s.loggedIn.store(false);
  if (admission != Admission::Deliver) return;
  LoginResults login;
  login.frontId = p->FrontID;
  login.sessionId = p->SessionID;
  CopyFieldCut(login.maxOrderRef, p->MaxOrderRef);
  CopyFieldCut(login.tradingDay, p->TradingDay);
  // The login is stored before the flag is set and before the host is told, so whoever sees
  // loggedIn true, or reacts to the notification, finds this login's front, session and trading
  // day. OnRtnOrder compares against that day.
  s.SetLogin(login);
  s.loggedIn.store(true);
  Deliver(delivery::kRspUserLogin, *p, last);
  NotifyStatus("用户登录", "用户登录成功!");
  TradeLog::Instance().Write("用户登录", "用户登录成功!");
#ifndef ORVEX_STANDIN_FLOW_MARKS
  // This SDK does not say where the replay that follows a login ends: the host is told so.
  Notify(NOTIFY_CAUGHT_UP, true, 0, kCaughtUpUnknownText);
#endif
}

#ifdef ORVEX_STANDIN_FLOW_MARKS
void CustomTradeSpi::OnRtnFlowCaughtUp() {
  // The mark is passed on only while a login stands; after a disconnection or logout it is
  // dropped.
  if (Active() && TheSession().loggedIn.load()) Notify(NOTIFY_CAUGHT_UP, true, kSuccessInfo, kCaughtUpText);
}
#endif

void CustomTradeSpi::OnRspUserLogout(CThostFtdcUserLogoutField* p, CThostFtdcRspInfoField* info, int, bool last) {
  // A refused logout ends here and leaves loggedIn set.
  if (Admit(delivery::kRspUserLogout, p, info, last) != Admission::Deliver) return;
  Deliver(delivery::kRspUserLogout, *p, last);
  // Cleared after Deliver, so during the host's callback the session still counts as logged in.
  TheSession().loggedIn.store(false);
  TradeLog::Instance().Write("用户登出", "用户登出成功！");
}

void CustomTradeSpi::OnRspQrySettlementInfoConfirm(CThostFtdcSettlementInfoConfirmField* p,
                                                   CThostFtdcRspInfoField* info, int, bool last) {
  if (Admit(delivery::kRspQrySettlementInfoConfirm, p, info, last) != Admission::Deliver) return;
  Deliver(delivery::kRspQrySettlementInfoConfirm, *p, last);
  // The log line is written once per answer, while the status note below goes out for each
  // delivered record.
  if (last) TradeLog::Instance().Write("结算确认", "投资者结算确认!");
  NotifyStatus("结算确认", "CTP投资者结算确认!");
}

void CustomTradeSpi::OnRspQrySettlementInfo(CThostFtdcSettlementInfoField* p, CThostFtdcRspInfoField* info, int,
                                            bool last) {
  const Admission admission = Admit(delivery::kRspQrySettlementInfo, p, info, last);
  if (admission == Admission::ErrorReported) {
    {
      // The inner scope releases the mutex before NotifyStatus calls the host. Clearing keeps the
      // pieces of the failed answer out of the next statement.
      std::lock_guard lock(settlementMutex_);
      settlementText_.clear();
    }
    NotifyStatus("结算信息", "CTP投资者结算信息查询失败!");
  }
  if (admission != Admission::Deliver) return;
  {
    std::lock_guard lock(settlementMutex_);
    // Each piece gets a newline of its own, so "AB" and "CD" are stored as "AB", newline, "CD",
    // newline.
    settlementText_ += FieldView(p->Content);
    settlementText_ += '\n';
  }
  Deliver(delivery::kRspQrySettlementInfo, *p, last);
  // The host has already received the last piece when the file is written.
  if (!last) return;
  const SessionState& s = TheSession();
  const LoginResults login = s.Login();
  // Held from the write to the clear, so no piece can be appended between them and then lost.
  std::lock_guard lock(settlementMutex_);
  const bool written = storage::WriteSettlementFile(s.dataDir, login.tradingDay, settlementText_);
  LogIfNotWritten(delivery::kRspQrySettlementInfo.writes, written,
                  storage::SettlementFilePath(s.dataDir, login.tradingDay));
  TradeLog::Instance().Write("结算信息", "投资者结算信息查询成功！");
  // Cleared whether or not the write succeeded, so the next query starts from an empty statement.
  settlementText_.clear();
}

void CustomTradeSpi::OnRspSettlementInfoConfirm(CThostFtdcSettlementInfoConfirmField* p, CThostFtdcRspInfoField* info,
                                                int, bool last) {
  if (Admit(delivery::kRspSettlementInfoConfirm, p, info, last) != Admission::Deliver) return;
  Deliver(delivery::kRspSettlementInfoConfirm, *p, last);
  TradeLog::Instance().Write("结算确认", "投资者结算确认成功！");
  NotifyStatus("结算确认", "投资者结算确认成功！");
}

void CustomTradeSpi::OnRspError(CThostFtdcRspInfoField* info, int, bool last) {
  if (!Active() || info == nullptr) return;
  // The copy provides the terminator that the host's C string needs, as ErrorMsg may fill its
  // whole width.
  const std::string message(FieldView(info->ErrorMsg));
  // With ErrorID 0 only this notification is left out; the log line and the status note still
  // follow.
  if (info->ErrorID != 0) Notify(NOTIFY_ERROR, last, info->ErrorID, message.c_str());
  TradeLog::Instance().WriteError("错误应答", "错误信息：" + message);
  NotifyStatus("错误应答", ("错误信息：" + message).c_str());
}

// ---------------------------------------------------------------------------------------------
// Orders and trades

void CustomTradeSpi::OnRspOrderInsert(CThostFtdcInputOrderField* p, CThostFtdcRspInfoField* info, int, bool last) {
  if (Admit(delivery::kRspOrderInsert, p, info, last) != Admission::Deliver) return;
  Deliver(delivery::kRspOrderInsert, *p, last);
  // An insert response goes only to the session that sent the order.
  const LoginResults login = TheSession().Login();
  // The three empty arguments stand where OnRtnOrder passes the trading day, exchange ID and
  // system ID, so this test has only the session and OrderRef to go by.
  if (TheSession().IsOwnOrder(login.frontId, login.sessionId, FieldView(p->OrderRef), {}, {}, {}))
    WriteOrderRequestLine(*p, info);
}

void CustomTradeSpi::OnErrRtnOrderInsert(CThostFtdcInputOrderField* p, CThostFtdcRspInfoField* info) {
  if (Admit(delivery::kErrRtnOrderInsert, p, info, true) != Admission::Deliver) return;
  Deliver(delivery::kErrRtnOrderInsert, *p, true);
  WriteOrderRequestLine(*p, info);
}

void CustomTradeSpi::OnRtnOrder(CThostFtdcOrderField* p) {
  if (Admit(delivery::kRtnOrder, p, nullptr, true) != Admission::Deliver) return;
  SessionState& s = TheSession();
  const LoginResults login = s.Login();
  // Before a login the stored day is empty. Without the first test an order with an empty
  // TradingDay would match it and be delivered.
  if (login.tradingDay[0] != '\0' && FieldView(p->TradingDay) == login.tradingDay)
    Deliver(delivery::kRtnOrder, *p, true);
  // Reached whether or not the order was delivered: the day filter limits what the host hears,
  // this test what is recorded and logged.
  if (!s.IsOwnOrder(p->FrontID, p->SessionID, FieldView(p->OrderRef), FieldView(p->TradingDay),
                    FieldView(p->ExchangeID), FieldView(p->OrderSysID)))
    return;
  // Other states, such as a fully traded order, reach the log line below but not the file. An
  // Unknown order whose OrderSysID is still empty is not recorded either; a later return that
  // carries the ID can be.
  const bool recordable = p->OrderStatus == THOST_FTDC_OST_Unknown || p->OrderStatus == THOST_FTDC_OST_Canceled;
  if (settings_.recordFiles && p->OrderSysID[0] != '\0' && recordable) {
    std::array<std::uint8_t, kByteRecordSize<CThostFtdcOrderField>> bytes;
    PackByteRecord(*p, bytes.data());
    // Any result but Failed counts as written, so a record the appender leaves out for another
    // reason raises no error line.
    const bool written = orderRecords_.Append(s.dataDir, bytes.data()) != storage::AppendResult::Failed;
    LogIfNotWritten(delivery::kRtnOrder.writes, written,
                    storage::RecordFilePath(s.dataDir, storage::RecordKind::Order));
  }
  TradeLog::Instance().Write("报单记录", FormatTextRecord(*p));
}

void CustomTradeSpi::OnRtnTrade(CThostFtdcTradeField* p) {
  if (Admit(delivery::kRtnTrade, p, nullptr, true) != Admission::Deliver) return;
  SessionState& s = TheSession();
  std::array<std::uint8_t, kByteRecordSize<CThostFtdcTradeField>> bytes;
  // Packed once for two uses: the record file below and, in byte mode, the delivery at the end.
  PackByteRecord(*p, bytes.data());
  // Called even with record files off, because it also decides the log line. A trade it turns down
  // still goes to the host.
  if (s.TakeOwnFill(FieldView(p->TradingDay), FieldView(p->ExchangeID), FieldView(p->OrderSysID))) {
    if (settings_.recordFiles) {
      const bool written = tradeRecords_.Append(s.dataDir, bytes.data()) != storage::AppendResult::Failed;
      LogIfNotWritten(delivery::kRtnTrade.writes, written,
                      storage::RecordFilePath(s.dataDir, storage::RecordKind::Trade));
    }
    TradeLog::Instance().Write("成交记录", FormatTextRecord(*p));
  }
  Deliver(delivery::kRtnTrade, *p, true, bytes.data());
}

void CustomTradeSpi::OnRspOrderAction(CThostFtdcInputOrderActionField* p, CThostFtdcRspInfoField* info, int,
                                      bool last) {
  if (Admit(delivery::kRspOrderAction, p, info, last) != Admission::Deliver) return;
  Deliver(delivery::kRspOrderAction, *p, last);
  // Reached only for an action of this session that CTP answered without error; after a refusal
  // the order stays registered as own.
  TheSession().EraseOwnOrder(p->FrontID, p->SessionID, FieldView(p->OrderRef));
}

// ---------------------------------------------------------------------------------------------
// Banks

// Only a refusal is reported; no record reaches the host.
void CustomTradeSpi::OnErrRtnQueryBankBalanceByFuture(CThostFtdcReqQueryAccountField* p, CThostFtdcRspInfoField* info) {
  // The result can be ignored because Admit does the reporting itself. This row's info function is
  // null, so passing it to Deliver would call a null pointer.
  Admit(delivery::kErrRtnQueryBankBalanceByFuture, p, info, true);
}

// ---------------------------------------------------------------------------------------------
// Reference data

template <class S, class OnError, class OnComplete>
void CustomTradeSpi::CollectBatchRecord(const Row<S>& row, const S* record, const CThostFtdcRspInfoField* info,
                                        bool last, Batch& batch, OnError onError, OnComplete onComplete) {
  // Gathers the file records of one answer in the batch and hands them over together at the last
  // one.
  const Admission admission = Admit(row, record, info, last);
  if (admission == Admission::ErrorReported) {
    std::lock_guard lock(batch.mutex);
    batch.records.clear();
    // Runs with batch.mutex held, as onComplete does below. std::mutex is not recursive, so
    // neither may lead to code that locks the same batch, and that includes what the host does
    // when onComplete notifies it.
    onError();
  }
  if (admission != Admission::Deliver) return;
  // The file record is the record's byte form: collected, and in byte mode delivered too.
  std::array<std::uint8_t, kByteRecordSize<S>> bytes;
  PackByteRecord(*record, bytes.data());
  {
    // Released before Deliver, so the host's callback for a record does not run under the lock.
    std::lock_guard lock(batch.mutex);
    batch.records.insert(batch.records.end(), bytes.begin(), bytes.end());
  }
  Deliver(row, *record, last, bytes.data());
  if (!last) return;
  // With the flag off, as for a filtered query, the records were still delivered but are dropped
  // below without touching the file.
  if (batch.refresh.load()) {
    std::lock_guard lock(batch.mutex);
    // The vector holds whole records back to back, so the division is exact: three 301-byte
    // product records make 903 bytes, and 903 / 301 gives 3.
    onComplete(batch.records.data(), batch.records.size() / bytes.size());
  }
  std::lock_guard lock(batch.mutex);
  // Done after every completed answer, written or not, so the next one starts empty.
  batch.records.clear();
}

void CustomTradeSpi::OnRspQryProduct(CThostFtdcProductField* p, CThostFtdcRspInfoField* info, int, bool last) {
  CollectBatchRecord(
      delivery::kRspQryProduct, p, info, last, products_, [] {},
      [this](const std::uint8_t* records, std::size_t count) {
        const std::string& dataDir = TheSession().dataDir;
        LogIfNotWritten(delivery::kRspQryProduct.writes, storage::MergeProductFile(dataDir, records, count),
                        storage::RecordFilePath(dataDir, storage::RecordKind::Product));
        // The count is the number of records handed to the storage call, whatever that call
        // returned.
        const std::string message = "批量写入品种信息： " + std::to_string(count) + " 条";
        TradeLog::Instance().Write("品种信息", message);
        NotifyStatus("品种信息", message.c_str());
      });
}

void CustomTradeSpi::OnRspQryInstrument(CThostFtdcInstrumentField* p, CThostFtdcRspInfoField* info, int, bool last) {
  CollectBatchRecord(
      delivery::kRspQryInstrument, p, info, last, instruments_,
      [] { TradeLog::Instance().Write("合约信息", "查询响应出错，已清空合约缓存"); },
      [this](const std::uint8_t* records, std::size_t count) {
        const std::string& dataDir = TheSession().dataDir;
        LogIfNotWritten(delivery::kRspQryInstrument.writes, storage::RewriteInstrumentFile(dataDir, records, count),
                        storage::RecordFilePath(dataDir, storage::RecordKind::Instrument));
        const std::string n = std::to_string(count);
        NotifyStatus("合约信息", ("批量写入合约信息完成，共处理 " + n + " 条").c_str());
        TradeLog::Instance().Write("合约信息", "更新合约信息文件共： " + n + " 条");
      });
}

// ---------------------------------------------------------------------------------------------
// The callbacks that only deliver (FORWARDS in the list): admitted and delivered as their row says.

#define ORVEX_FORWARD_RSP info, last
// A return comes with neither an error block nor a last flag: null stands for no error, and each
// return counts as a whole answer.
#define ORVEX_FORWARD_RTN nullptr, true
#define ORVEX_FORWARD_ERR_RTN info, true
// The shape is pasted into two macro names, one giving the signature and one the closing
// arguments. An entry of shape RTN thus becomes Respond(delivery::row, p, nullptr, true), with row
// replaced by the entry's row name.
#define ORVEX_FORWARDER_FORWARDS(callback, Record, shape, row)         \
  ORVEX_CALLBACK_SIGNATURE_##shape(CustomTradeSpi::callback, Record) { \
    Respond(delivery::row, p, ORVEX_FORWARD_##shape);                  \
  }
// Expands to nothing, because these callbacks are defined above. A list entry and its handler must
// agree: FORWARDS beside a written handler defines it twice, and HANDWRITTEN without one leaves
// the declared override undefined.
#define ORVEX_FORWARDER_HANDWRITTEN(callback, Record, shape, row)
// Chooses between the two macros above by pasting the entry's body word.
#define ORVEX_FORWARDER(callback, Record, shape, row, code, label, body) \
  ORVEX_FORWARDER_##body(callback, Record, shape, row)
ORVEX_RECORD_CALLBACKS(ORVEX_FORWARDER)
#undef ORVEX_FORWARDER
#undef ORVEX_FORWARDER_HANDWRITTEN
#undef ORVEX_FORWARDER_FORWARDS
#undef ORVEX_FORWARD_ERR_RTN
#undef ORVEX_FORWARD_RTN
#undef ORVEX_FORWARD_RSP

}  // namespace orvex::trader
