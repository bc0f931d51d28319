#include "trader/spi/custom_trade_spi.h"

#include <time.h>

#include <array>
#include <cstdlib>
#include <cstring>
#include <string>

#include "trader/notify_codes.h"
#include "trader/records/byte_record.h"
#include "trader/records/text_record.h"
#include "trader/session_state.h"
#include "trader/spi/gbk_text.h"
#include "trader/storage/record_file.h"
#include "trader/storage/settlement_file.h"
#include "trader/storage/trade_log.h"
#include "trader/text_copy.h"

namespace orvex::trader {

using records::AppendTextRecord;
using records::FormatTextRecord;
using records::kByteRecordSize;
using records::kTextCapacity;
using records::PackByteRecord;
using storage::TradeLog;

namespace {

void PauseOneMillisecond() {
  timespec pause{0, 1000 * 1000};
  while (nanosleep(&pause, &pause) != 0) {
  }
}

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

// A NUL-terminated copy of a fixed-width CTP text field (which may fill its width).
template <std::size_t N>
struct Key {
  explicit Key(const char (&field)[N]) { CopyFieldCut(text, field); }
  intptr_t Info() const { return reinterpret_cast<intptr_t>(text); }
  char text[N];
};

template <std::size_t N>
std::string_view FieldView(const char (&field)[N]) {
  return {field, strnlen(field, N)};
}

intptr_t TextInfo(const char* text) { return reinterpret_cast<intptr_t>(text); }

constexpr intptr_t kSuccessInfo = 1;

}  // namespace

void CustomTradeSpi::Notify(std::int32_t code, bool isLast, intptr_t info, const void* data) const {
  settings_.callback(code, isLast ? 1 : 0, info, const_cast<void*>(data));
}

void CustomTradeSpi::NotifyStatus(const char* tag, const char* message) {
  if (!Active()) return;
  Notify(NOTIFY_STATUS, true, TextInfo(tag), message);
}

bool CustomTradeSpi::ReportRspError(const CThostFtdcRspInfoField* info, std::int32_t code) {
  if (info == nullptr || info->ErrorID == 0) return false;
  const char* label = LabelOf(code);
  if (label == nullptr) label = "未知操作";
  const std::string id = std::to_string(info->ErrorID);
  const std::string_view message = FieldView(info->ErrorMsg);

  std::string text = std::string(label) + "错误：" + id + " 原因：" + std::string(message);
  char buffer[256];
  const std::size_t len = GbkPrefixLength(text, sizeof buffer - 1);
  std::memcpy(buffer, text.data(), len);
  buffer[len] = '\0';
  if (Active()) Notify(code, true, 0, buffer);

  TradeLog::Instance().Write(std::string("CTP错误-") + label, "错误码：" + id + "，错误信息：" + std::string(message));
  return true;
}

template <class S>
void CustomTradeSpi::Deliver(std::int32_t code, const S& record, bool isLast, intptr_t key, Pace pace) {
  if (settings_.textMode) {
    text_.clear();
    AppendTextRecord(record, text_);
    Notify(code, isLast, key, text_.c_str());
  } else {
    std::array<std::uint8_t, kByteRecordSize<S>> bytes;
    PackByteRecord(record, bytes.data());
    Notify(code, isLast, key, bytes.data());
  }
  if (PausesAfter(pace, settings_.textMode, isLast)) PauseOneMillisecond();
}

template <class S, std::size_t N>
void CustomTradeSpi::Standard(std::int32_t code, const S* record, const CThostFtdcRspInfoField* info, bool isLast,
                              const char (S::*keyField)[N], Pace pace) {
  if (!Active() || record == nullptr) return;
  if (ReportRspError(info, code)) return;
  const Key<N> key(record->*keyField);
  Deliver(code, *record, isLast, key.Info(), pace);
}

void CustomTradeSpi::WriteOrderRequestLine(const CThostFtdcInputOrderField& order,
                                           const CThostFtdcRspInfoField* info) {
  std::string message = FormatTextRecord(order);
  message += " | 响应信息：";
  message += info != nullptr ? std::string(FieldView(info->ErrorMsg)) : std::string("无错误");
  TradeLog::Instance().Write("报单请求", message);
}

// ---------------------------------------------------------------------------------------------
// Session

void CustomTradeSpi::OnFrontConnected() {
  TradeLog& log = TradeLog::Instance();
  log.Write("前置机连接", "CTP前置机连接成功，开始准备登录");
  // The front accepts a login only from an authenticated client: authenticate on every
  // connection; the host hears 97101 once the answer arrives (see OnRspAuthenticate).
  SessionState& s = TheSession();
  s.authenticated.store(false);
  CThostFtdcTraderApi* api = s.api.load();
  if (api == nullptr) return;
  CThostFtdcReqAuthenticateField req;
  std::memset(&req, 0, sizeof req);
  CopyField(req.BrokerID, s.brokerId);
  CopyField(req.UserID, s.investorId);
  CopyField(req.AppID, s.appId);
  CopyField(req.AuthCode, s.authCode);
  const int result = api->ReqAuthenticate(&req, s.NextRequestId(Counter::Authenticate));
  if (result != 0) {
    log.WriteError("客户端认证", "客户端认证请求发送失败，返回值：" + std::to_string(result));
  }
}

void CustomTradeSpi::OnFrontDisconnected(int nReason) {
  SessionState& s = TheSession();
  TradeLog::Instance().Write("前置机断开", "前置机断开连接，原因码：" + std::to_string(nReason));
  s.loggedIn.store(false);
  s.authenticated.store(false);
  // An answer cut off by the disconnection never continues (answers are not replayed): what was
  // collected of it would be prefixed to the next answer, doubling the statement's start or
  // instruments in the information file.
  {
    std::lock_guard lock(settlementMutex_);
    settlementText_.clear();
  }
  for (Batch* batch : {&products_, &instruments_}) {
    std::lock_guard lock(batch->mutex);
    batch->records.clear();
  }
  NotifyStatus("CTP连接", "CTP连接已断开!");
}

void CustomTradeSpi::OnHeartBeatWarning(int) {
  if (!Active()) return;
  TradeLog::Instance().Write("心跳警告", "CTP心跳超时警告!");
  NotifyStatus("心跳警告连接", "CTP心跳超时警告!");
}

void CustomTradeSpi::OnRspAuthenticate(CThostFtdcRspAuthenticateField* p, CThostFtdcRspInfoField* info, int,
                                       bool last) {
  SessionState& s = TheSession();
  TradeLog& log = TradeLog::Instance();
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
  Notify(NOTIFY_AUTHENTICATE, last, kSuccessInfo, "客户端认证成功!");
  Notify(NOTIFY_FRONT_READY, true, kSuccessInfo, "CTP接口准备就绪，等待认证!");
}

void CustomTradeSpi::OnRspUserLogin(CThostFtdcRspUserLoginField* p, CThostFtdcRspInfoField* info, int, bool last) {
  if (!Active() || p == nullptr) return;
  SessionState& s = TheSession();
  if (ReportRspError(info, NOTIFY_LOGIN)) {
    s.loggedIn.store(false);
    return;
  }
  LoginResults login;
  login.frontId = p->FrontID;
  login.sessionId = p->SessionID;
  CopyFieldCut(login.maxOrderRef, p->MaxOrderRef);
  CopyFieldCut(login.tradingDay, p->TradingDay);
  s.SetLogin(login);
  s.loggedIn.store(true);
  Deliver(NOTIFY_LOGIN, *p, last, reinterpret_cast<intptr_t>(p), Pace::None);
  NotifyStatus("用户登录", "用户登录成功!");
  TradeLog::Instance().Write("用户登录", "用户登录成功!");
}

void CustomTradeSpi::OnRspUserLogout(CThostFtdcUserLogoutField* p, CThostFtdcRspInfoField* info, int, bool last) {
  if (!Active() || p == nullptr || ReportRspError(info, NOTIFY_LOGOUT)) return;
  Deliver(NOTIFY_LOGOUT, *p, last, kSuccessInfo, Pace::None);
  TheSession().loggedIn.store(false);
  TradeLog::Instance().Write("用户登出", "用户登出成功！");
}

void CustomTradeSpi::OnRspQrySettlementInfoConfirm(CThostFtdcSettlementInfoConfirmField* p,
                                                   CThostFtdcRspInfoField* info, int, bool last) {
  if (!Active() || p == nullptr || ReportRspError(info, NOTIFY_QRY_SETTLEMENT_CONFIRM)) return;
  Deliver(NOTIFY_QRY_SETTLEMENT_CONFIRM, *p, last, kSuccessInfo, Pace::None);
  if (last) TradeLog::Instance().Write("结算确认", "投资者结算确认!");
  NotifyStatus("结算确认", "CTP投资者结算确认!");
}

void CustomTradeSpi::OnRspQrySettlementInfo(CThostFtdcSettlementInfoField* p, CThostFtdcRspInfoField* info, int,
                                            bool last) {
  if (!Active() || p == nullptr) return;
  if (ReportRspError(info, NOTIFY_SETTLEMENT_INFO)) {
    {
      std::lock_guard lock(settlementMutex_);
      settlementText_.clear();
    }
    NotifyStatus("结算信息", "CTP投资者结算信息查询失败!");
    return;
  }
  {
    std::lock_guard lock(settlementMutex_);
    settlementText_ += FieldView(p->Content);
    settlementText_ += '\n';
  }
  const LoginResults login = TheSession().Login();
  Deliver(NOTIFY_SETTLEMENT_INFO, *p, last, TextInfo(login.tradingDay), Pace::None);
  if (!last) {
    PauseOneMillisecond();
    return;
  }
  std::lock_guard lock(settlementMutex_);
  storage::WriteSettlementFile(TheSession().dataDir, login.tradingDay, settlementText_);
  TradeLog::Instance().Write("结算信息", "投资者结算信息查询成功！");
  settlementText_.clear();
}

void CustomTradeSpi::OnRspSettlementInfoConfirm(CThostFtdcSettlementInfoConfirmField* p,
                                                CThostFtdcRspInfoField* info, int, bool last) {
  if (!Active() || p == nullptr || ReportRspError(info, NOTIFY_SETTLEMENT_CONFIRM)) return;
  Deliver(NOTIFY_SETTLEMENT_CONFIRM, *p, last, kSuccessInfo, Pace::None);
  TradeLog::Instance().Write("结算确认", "投资者结算确认成功！");
  NotifyStatus("结算确认", "投资者结算确认成功！");
}

void CustomTradeSpi::OnRspError(CThostFtdcRspInfoField* info, int, bool last) {
  if (!Active() || info == nullptr) return;
  const std::string message(FieldView(info->ErrorMsg));
  if (info->ErrorID != 0) Notify(NOTIFY_ERROR, last, info->ErrorID, message.c_str());
  TradeLog::Instance().WriteError("错误应答", "错误信息：" + message);
  NotifyStatus("错误应答", ("错误信息：" + message).c_str());
}

void CustomTradeSpi::OnRtnBulletin(CThostFtdcBulletinField* p) {
  if (!Active() || p == nullptr) return;
  const Key day(p->TradingDay);
  Deliver(NOTIFY_BULLETIN, *p, true, day.Info(), Pace::None);
}

// ---------------------------------------------------------------------------------------------
// Orders and trades

void CustomTradeSpi::OnRspOrderInsert(CThostFtdcInputOrderField* p, CThostFtdcRspInfoField* info, int, bool last) {
  if (!Active() || p == nullptr || ReportRspError(info, NOTIFY_ORDER_INSERT)) return;
  DebugNote("报单录入请求响应");
  const Key key(p->InstrumentID);
  Deliver(NOTIFY_ORDER_INSERT, *p, last, key.Info(), Pace::NonLastByteRecord);
  // An insert response goes only to the session that sent the order.
  const LoginResults login = TheSession().Login();
  if (TheSession().IsOwnOrder(login.frontId, login.sessionId, FieldView(p->OrderRef), {}, {}, {}))
    WriteOrderRequestLine(*p, info);
}

void CustomTradeSpi::OnErrRtnOrderInsert(CThostFtdcInputOrderField* p, CThostFtdcRspInfoField* info) {
  if (!Active() || p == nullptr || ReportRspError(info, NOTIFY_ORDER_INSERT_ERROR)) return;
  DebugNote("报单录入错误响应");
  const Key key(p->InstrumentID);
  Deliver(NOTIFY_ORDER_INSERT_ERROR, *p, true, key.Info(), Pace::None);
  WriteOrderRequestLine(*p, info);
}

void CustomTradeSpi::OnRtnOrder(CThostFtdcOrderField* p) {
  if (!Active() || p == nullptr) return;
  SessionState& s = TheSession();
  DebugNote("报单录入和撤单响应");
  const LoginResults login = s.Login();
  if (login.tradingDay[0] != '\0' && FieldView(p->TradingDay) == login.tradingDay) {
    const Key key(p->InstrumentID);
    Deliver(NOTIFY_RTN_ORDER, *p, true, key.Info(), Pace::None);
  }
  if (!s.IsOwnOrder(p->FrontID, p->SessionID, FieldView(p->OrderRef), FieldView(p->TradingDay),
                    FieldView(p->ExchangeID), FieldView(p->OrderSysID)))
    return;
  const bool recordable = p->OrderStatus == THOST_FTDC_OST_Unknown || p->OrderStatus == THOST_FTDC_OST_Canceled;
  if (settings_.recordFiles && p->OrderSysID[0] != '\0' && recordable) {
    std::array<std::uint8_t, kByteRecordSize<CThostFtdcOrderField>> bytes;
    PackByteRecord(*p, bytes.data());
    orderRecords_.Append(s.dataDir, bytes.data());
  }
  TradeLog::Instance().Write("报单记录", FormatTextRecord(*p));
}

void CustomTradeSpi::OnRtnTrade(CThostFtdcTradeField* p) {
  if (!Active() || p == nullptr) return;
  SessionState& s = TheSession();
  DebugNote("成交通知响应");
  const Key key(p->InvestorID);
  std::array<std::uint8_t, kByteRecordSize<CThostFtdcTradeField>> bytes;
  PackByteRecord(*p, bytes.data());
  if (s.TakeOwnFill(FieldView(p->TradingDay), FieldView(p->ExchangeID), FieldView(p->OrderSysID))) {
    if (settings_.recordFiles) tradeRecords_.Append(s.dataDir, bytes.data());
    TradeLog::Instance().Write("成交记录", FormatTextRecord(*p));
  }
  if (settings_.textMode) {
    Deliver(NOTIFY_RTN_TRADE, *p, true, key.Info(), Pace::None);
  } else {
    Notify(NOTIFY_RTN_TRADE, true, key.Info(), bytes.data());
  }
}

namespace {

template <class S>
bool FromThisSession(const S& action) {
  const LoginResults login = TheSession().Login();
  return action.FrontID == login.frontId && action.SessionID == login.sessionId;
}

}  // namespace

void CustomTradeSpi::OnRspOrderAction(CThostFtdcInputOrderActionField* p, CThostFtdcRspInfoField* info, int,
                                      bool last) {
  if (!Active() || p == nullptr) return;
  DebugNote("报单操作请求响应");
  if (!FromThisSession(*p) || ReportRspError(info, NOTIFY_ORDER_ACTION)) return;
  const Key key(p->InstrumentID);
  Deliver(NOTIFY_ORDER_ACTION, *p, last, key.Info(), Pace::NonLastByteRecord);
  TheSession().EraseOwnOrder(p->FrontID, p->SessionID, FieldView(p->OrderRef));
}

void CustomTradeSpi::OnErrRtnOrderAction(CThostFtdcOrderActionField* p, CThostFtdcRspInfoField* info) {
  if (!Active() || p == nullptr) return;
  DebugNote("报单操作错误回报");
  if (!FromThisSession(*p) || ReportRspError(info, NOTIFY_ORDER_ACTION_ERROR)) return;
  const Key key(p->OrderRef);
  Deliver(NOTIFY_ORDER_ACTION_ERROR, *p, true, key.Info(), Pace::None);
}

void CustomTradeSpi::OnRspQryOrder(CThostFtdcOrderField* p, CThostFtdcRspInfoField* info, int, bool last) {
  if (!Active() || ReportRspError(info, NOTIFY_QRY_ORDER)) return;
  if (p == nullptr) {
    Notify(NOTIFY_QRY_ORDER, last, 0, "投资者该合约未报单!");
    return;
  }
  const Key key(p->InstrumentID);
  Deliver(NOTIFY_QRY_ORDER, *p, last, key.Info(), Pace::NonLastByteRecord);
}

void CustomTradeSpi::OnRspQryTrade(CThostFtdcTradeField* p, CThostFtdcRspInfoField* info, int, bool last) {
  if (!Active() || ReportRspError(info, NOTIFY_QRY_TRADE)) return;
  if (p == nullptr) {
    Notify(NOTIFY_QRY_TRADE, last, 0, "投资者该合约没有成交记录!");
    return;
  }
  const Key key(p->InstrumentID);
  Deliver(NOTIFY_QRY_TRADE, *p, last, key.Info(), Pace::NonLastByteRecord);
}

void CustomTradeSpi::OnRspQryMaxOrderVolume(CThostFtdcQryMaxOrderVolumeField* p, CThostFtdcRspInfoField* info, int,
                                            bool last) {
  Standard(NOTIFY_QRY_MAX_ORDER_VOLUME, p, info, last, &CThostFtdcQryMaxOrderVolumeField::InstrumentID, Pace::None);
}

// ---------------------------------------------------------------------------------------------
// Parked, conditional and batch orders

void CustomTradeSpi::OnRspParkedOrderInsert(CThostFtdcParkedOrderField* p, CThostFtdcRspInfoField* info, int,
                                            bool last) {
  if (!Active() || p == nullptr) return;
  DebugNote("预埋单录入请求响应");
  if (ReportRspError(info, NOTIFY_PARKED_ORDER_INSERT)) return;
  const Key key(p->InstrumentID);
  Deliver(NOTIFY_PARKED_ORDER_INSERT, *p, last, key.Info(), Pace::NonLastByteRecord);
}

void CustomTradeSpi::OnRspParkedOrderAction(CThostFtdcParkedOrderActionField* p, CThostFtdcRspInfoField* info, int,
                                            bool last) {
  if (!Active() || p == nullptr) return;
  DebugNote("预埋单操作录入请求响应");
  if (ReportRspError(info, NOTIFY_PARKED_ORDER_ACTION)) return;
  const Key key(p->InstrumentID);
  Deliver(NOTIFY_PARKED_ORDER_ACTION, *p, last, key.Info(), Pace::NonLastByteRecord);
}

void CustomTradeSpi::OnRspRemoveParkedOrder(CThostFtdcRemoveParkedOrderField* p, CThostFtdcRspInfoField* info, int,
                                            bool last) {
  if (!Active() || p == nullptr) return;
  DebugNote("删除预埋单响应");
  if (ReportRspError(info, NOTIFY_REMOVE_PARKED_ORDER)) return;
  const Key key(p->ParkedOrderID);
  Deliver(NOTIFY_REMOVE_PARKED_ORDER, *p, last, key.Info(), Pace::NonLastByteRecord);
}

void CustomTradeSpi::OnRspRemoveParkedOrderAction(CThostFtdcRemoveParkedOrderActionField* p,
                                                  CThostFtdcRspInfoField* info, int, bool last) {
  if (!Active() || p == nullptr) return;
  DebugNote("删除预埋撤单响应");
  if (ReportRspError(info, NOTIFY_REMOVE_PARKED_ORDER_ACTION)) return;
  const Key key(p->ParkedOrderActionID);
  Deliver(NOTIFY_REMOVE_PARKED_ORDER_ACTION, *p, last, key.Info(), Pace::NonLastByteRecord);
}

void CustomTradeSpi::OnRspQryParkedOrder(CThostFtdcParkedOrderField* p, CThostFtdcRspInfoField* info, int,
                                         bool last) {
  if (!Active() || ReportRspError(info, NOTIFY_QRY_PARKED_ORDER)) return;
  if (p == nullptr) {
    Notify(NOTIFY_QRY_PARKED_ORDER, last, 0, "投资者该合约没有预埋单!");
    return;
  }
  const Key key(p->InstrumentID);
  Deliver(NOTIFY_QRY_PARKED_ORDER, *p, last, key.Info(), Pace::NonLastByteRecord);
}

void CustomTradeSpi::OnRspQryParkedOrderAction(CThostFtdcParkedOrderActionField* p, CThostFtdcRspInfoField* info,
                                               int, bool last) {
  Standard(NOTIFY_QRY_PARKED_ORDER_ACTION, p, info, last, &CThostFtdcParkedOrderActionField::InstrumentID,
           Pace::NonLastByteRecord);
}

void CustomTradeSpi::OnRtnErrorConditionalOrder(CThostFtdcErrorConditionalOrderField* p) {
  if (!Active() || p == nullptr) return;
  DebugNote("条件单效验错误响应");
  const Key key(p->InstrumentID);
  Deliver(NOTIFY_CONDITIONAL_ORDER_ERROR, *p, true, key.Info(), Pace::None);
}

void CustomTradeSpi::OnRspBatchOrderAction(CThostFtdcInputBatchOrderActionField* p, CThostFtdcRspInfoField* info,
                                           int, bool last) {
  if (!Active() || p == nullptr || ReportRspError(info, NOTIFY_BATCH_ORDER_ACTION)) return;
  DebugNote("批量报单操作请求响应");
  const Key key(p->InvestorID);
  if (settings_.textMode) {
    // The cut to the buffer's capacity is part of this record's format.
    text_.clear();
    AppendTextRecord(*p, text_);
    if (text_.size() > kTextCapacity<CThostFtdcInputBatchOrderActionField> - 1) {
      text_.resize(kTextCapacity<CThostFtdcInputBatchOrderActionField> - 1);
    }
    Notify(NOTIFY_BATCH_ORDER_ACTION, last, key.Info(), text_.c_str());
  } else {
    Deliver(NOTIFY_BATCH_ORDER_ACTION, *p, true, key.Info(), Pace::None);
  }
}

// ---------------------------------------------------------------------------------------------
// Positions, funds, banks, passwords

void CustomTradeSpi::OnRspQryInvestorPosition(CThostFtdcInvestorPositionField* p, CThostFtdcRspInfoField* info, int,
                                              bool last) {
  Standard(NOTIFY_QRY_POSITION, p, info, last, &CThostFtdcInvestorPositionField::InstrumentID,
           Pace::NonLastByteRecord);
}

void CustomTradeSpi::OnRspQryInvestorPositionDetail(CThostFtdcInvestorPositionDetailField* p,
                                                    CThostFtdcRspInfoField* info, int, bool last) {
  Standard(NOTIFY_QRY_POSITION_DETAIL, p, info, last, &CThostFtdcInvestorPositionDetailField::InstrumentID,
           Pace::NonLastByteRecord);
}

void CustomTradeSpi::OnRspQryInvestorPositionCombineDetail(CThostFtdcInvestorPositionCombineDetailField* p,
                                                           CThostFtdcRspInfoField* info, int, bool last) {
  Standard(NOTIFY_QRY_COMBINED_POSITION_DETAIL, p, info, last,
           &CThostFtdcInvestorPositionCombineDetailField::InstrumentID, Pace::NonLastByteRecord);
}

void CustomTradeSpi::OnRspQryTradingAccount(CThostFtdcTradingAccountField* p, CThostFtdcRspInfoField* info, int,
                                            bool last) {
  Standard(NOTIFY_QRY_TRADING_ACCOUNT, p, info, last, &CThostFtdcTradingAccountField::AccountID, Pace::None);
}

void CustomTradeSpi::OnRspQrySecAgentTradingAccount(CThostFtdcTradingAccountField* p, CThostFtdcRspInfoField* info,
                                                    int, bool last) {
  if (!Active() || ReportRspError(info, NOTIFY_QRY_SEC_AGENT_ACCOUNT)) return;
  if (p == nullptr) {
    Notify(NOTIFY_QRY_SEC_AGENT_ACCOUNT, last, 0, "资金账号信息为空！");
    return;
  }
  const Key key(p->AccountID);
  Deliver(NOTIFY_QRY_SEC_AGENT_ACCOUNT, *p, last, key.Info(), Pace::None);
}

void CustomTradeSpi::OnRspQryTransferBank(CThostFtdcTransferBankField* p, CThostFtdcRspInfoField* info, int,
                                          bool last) {
  Standard(NOTIFY_QRY_TRANSFER_BANK, p, info, last, &CThostFtdcTransferBankField::BankID, Pace::EveryByteRecord);
}

void CustomTradeSpi::OnRspQryTransferSerial(CThostFtdcTransferSerialField* p, CThostFtdcRspInfoField* info, int,
                                            bool last) {
  Standard(NOTIFY_QRY_TRANSFER_SERIAL, p, info, last, &CThostFtdcTransferSerialField::InvestorID,
           Pace::NonLastByteRecord);
}

void CustomTradeSpi::OnRspQryAccountregister(CThostFtdcAccountregisterField* p, CThostFtdcRspInfoField* info, int,
                                             bool last) {
  Standard(NOTIFY_QRY_ACCOUNT_REGISTER, p, info, last, &CThostFtdcAccountregisterField::AccountID,
           Pace::NonLastByteRecord);
}

void CustomTradeSpi::OnRspQryContractBank(CThostFtdcContractBankField* p, CThostFtdcRspInfoField* info, int,
                                          bool last) {
  Standard(NOTIFY_QRY_CONTRACT_BANK, p, info, last, &CThostFtdcContractBankField::BankID, Pace::NonLastByteRecord);
}

// Bank-initiated transfers carry no error block; the account identifies the transfer.
void CustomTradeSpi::OnRtnFromBankToFutureByBank(CThostFtdcRspTransferField* p) {
  if (!Active() || p == nullptr) return;
  const Key key(p->AccountID);
  Deliver(NOTIFY_BANK_TO_FUTURE, *p, true, key.Info(), Pace::None);
}

void CustomTradeSpi::OnRtnFromFutureToBankByBank(CThostFtdcRspTransferField* p) {
  if (!Active() || p == nullptr) return;
  const Key key(p->AccountID);
  Deliver(NOTIFY_FUTURE_TO_BANK, *p, true, key.Info(), Pace::None);
}

void CustomTradeSpi::OnRtnQueryBankBalanceByFuture(CThostFtdcNotifyQueryAccountField* p) {
  if (!Active() || p == nullptr) return;
  const Key key(p->BankID);
  Deliver(NOTIFY_BANK_BALANCE, *p, true, key.Info(), Pace::None);
}

// A refused bank balance query is reported on the bank balance code, like any response error.
void CustomTradeSpi::OnErrRtnQueryBankBalanceByFuture(CThostFtdcReqQueryAccountField* p,
                                                      CThostFtdcRspInfoField* info) {
  if (!Active() || p == nullptr) return;
  ReportRspError(info, NOTIFY_BANK_BALANCE);
}

void CustomTradeSpi::OnRspUserPasswordUpdate(CThostFtdcUserPasswordUpdateField* p, CThostFtdcRspInfoField* info, int,
                                             bool last) {
  Standard(NOTIFY_USER_PASSWORD_UPDATE, p, info, last, &CThostFtdcUserPasswordUpdateField::BrokerID, Pace::None);
}

void CustomTradeSpi::OnRspTradingAccountPasswordUpdate(CThostFtdcTradingAccountPasswordUpdateField* p,
                                                       CThostFtdcRspInfoField* info, int, bool last) {
  Standard(NOTIFY_ACCOUNT_PASSWORD_UPDATE, p, info, last, &CThostFtdcTradingAccountPasswordUpdateField::AccountID,
           Pace::None);
}

// ---------------------------------------------------------------------------------------------
// Reference data

void CustomTradeSpi::OnRspQryExchange(CThostFtdcExchangeField* p, CThostFtdcRspInfoField* info, int, bool last) {
  Standard(NOTIFY_QRY_EXCHANGE, p, info, last, &CThostFtdcExchangeField::ExchangeID, Pace::NonLastByteRecord);
}

template <class S, std::size_t N, class OnError, class OnComplete>
void CustomTradeSpi::DeliverBatchRecord(std::int32_t code, const S* record, const CThostFtdcRspInfoField* info,
                                        bool last, const char (S::*keyField)[N], Batch& batch, OnError onError,
                                        OnComplete onComplete) {
  if (!Active() || record == nullptr) return;
  if (ReportRspError(info, code)) {
    std::lock_guard lock(batch.mutex);
    batch.records.clear();
    onError();
    return;
  }
  const Key key(record->*keyField);
  std::array<std::uint8_t, kByteRecordSize<S>> bytes;
  PackByteRecord(*record, bytes.data());
  {
    std::lock_guard lock(batch.mutex);
    batch.records.insert(batch.records.end(), bytes.begin(), bytes.end());
  }
  // In byte mode the host receives the file record itself.
  if (settings_.textMode) {
    Deliver(code, *record, last, key.Info(), Pace::None);
  } else {
    Notify(code, last, key.Info(), bytes.data());
  }
  if (!last) {
    PauseOneMillisecond();
    return;
  }
  if (batch.refresh.load()) {
    std::lock_guard lock(batch.mutex);
    onComplete(batch.records.data(), batch.records.size() / bytes.size());
  }
  std::lock_guard lock(batch.mutex);
  batch.records.clear();
}

void CustomTradeSpi::OnRspQryProduct(CThostFtdcProductField* p, CThostFtdcRspInfoField* info, int, bool last) {
  DeliverBatchRecord(
      NOTIFY_QRY_PRODUCT, p, info, last, &CThostFtdcProductField::ProductID, products_, [] {},
      [this](const std::uint8_t* records, std::size_t count) {
        storage::MergeProductFile(TheSession().dataDir, records, count);
        const std::string message = "批量写入品种信息： " + std::to_string(count) + " 条";
        TradeLog::Instance().Write("品种信息", message);
        NotifyStatus("品种信息", message.c_str());
      });
}

void CustomTradeSpi::OnRspQryInstrument(CThostFtdcInstrumentField* p, CThostFtdcRspInfoField* info, int,
                                        bool last) {
  DeliverBatchRecord(
      NOTIFY_QRY_INSTRUMENT, p, info, last, &CThostFtdcInstrumentField::InstrumentID, instruments_,
      [] { TradeLog::Instance().Write("合约信息", "查询响应出错，已清空合约缓存"); },
      [this](const std::uint8_t* records, std::size_t count) {
        storage::RewriteInstrumentFile(TheSession().dataDir, records, count);
        const std::string n = std::to_string(count);
        NotifyStatus("合约信息", ("批量写入合约信息完成，共处理 " + n + " 条").c_str());
        TradeLog::Instance().Write("合约信息", "更新合约信息文件共： " + n + " 条");
      });
}

void CustomTradeSpi::OnRspQryDepthMarketData(CThostFtdcDepthMarketDataField* p, CThostFtdcRspInfoField* info, int,
                                             bool last) {
  if (!Active() || p == nullptr || ReportRspError(info, NOTIFY_QRY_DEPTH_MARKET_DATA)) return;
  const Key key(p->InstrumentID);
  if (settings_.textMode) {
    Deliver(NOTIFY_QRY_DEPTH_MARKET_DATA, *p, last, key.Info(), Pace::None);
    return;
  }
  // A block of its own per notification: the host keeps it and releases it (slot 56).
  void* block = std::malloc(kByteRecordSize<CThostFtdcDepthMarketDataField>);
  if (block == nullptr) return;
  PackByteRecord(*p, static_cast<std::uint8_t*>(block));
  Notify(NOTIFY_QRY_DEPTH_MARKET_DATA, last, key.Info(), block);
}

void CustomTradeSpi::OnRspQryInstrumentMarginRate(CThostFtdcInstrumentMarginRateField* p,
                                                  CThostFtdcRspInfoField* info, int, bool last) {
  Standard(NOTIFY_QRY_MARGIN_RATE, p, info, last, &CThostFtdcInstrumentMarginRateField::InstrumentID,
           Pace::NonLastByteRecord);
}

void CustomTradeSpi::OnRspQryInstrumentCommissionRate(CThostFtdcInstrumentCommissionRateField* p,
                                                      CThostFtdcRspInfoField* info, int, bool last) {
  Standard(NOTIFY_QRY_COMMISSION_RATE, p, info, last, &CThostFtdcInstrumentCommissionRateField::InstrumentID,
           Pace::NonLastByteRecord);
}

void CustomTradeSpi::OnRspQryExchangeMarginRate(CThostFtdcExchangeMarginRateField* p, CThostFtdcRspInfoField* info,
                                                int, bool last) {
  Standard(NOTIFY_QRY_EXCHANGE_MARGIN_RATE, p, info, last, &CThostFtdcExchangeMarginRateField::InstrumentID,
           Pace::NonLastByteRecord);
}

void CustomTradeSpi::OnRspQryExchangeMarginRateAdjust(CThostFtdcExchangeMarginRateAdjustField* p,
                                                      CThostFtdcRspInfoField* info, int, bool last) {
  Standard(NOTIFY_QRY_EXCHANGE_MARGIN_RATE_ADJUST, p, info, last,
           &CThostFtdcExchangeMarginRateAdjustField::InstrumentID, Pace::NonLastByteRecord);
}

void CustomTradeSpi::OnRspQryInstrumentOrderCommRate(CThostFtdcInstrumentOrderCommRateField* p,
                                                     CThostFtdcRspInfoField* info, int, bool last) {
  Standard(NOTIFY_QRY_ORDER_COMM_RATE, p, info, last, &CThostFtdcInstrumentOrderCommRateField::InstrumentID,
           Pace::None);
}

void CustomTradeSpi::OnRspQryInvestor(CThostFtdcInvestorField* p, CThostFtdcRspInfoField* info, int, bool last) {
  Standard(NOTIFY_QRY_INVESTOR, p, info, last, &CThostFtdcInvestorField::InvestorID, Pace::None);
}

void CustomTradeSpi::OnRspQryTradingCode(CThostFtdcTradingCodeField* p, CThostFtdcRspInfoField* info, int,
                                         bool last) {
  Standard(NOTIFY_QRY_TRADING_CODE, p, info, last, &CThostFtdcTradingCodeField::InvestorID, Pace::NonLastByteRecord);
}

void CustomTradeSpi::OnRspQryBrokerTradingParams(CThostFtdcBrokerTradingParamsField* p, CThostFtdcRspInfoField* info,
                                                 int, bool last) {
  Standard(NOTIFY_QRY_BROKER_TRADING_PARAMS, p, info, last, &CThostFtdcBrokerTradingParamsField::BrokerID,
           Pace::None);
}

void CustomTradeSpi::OnRspQryBrokerTradingAlgos(CThostFtdcBrokerTradingAlgosField* p, CThostFtdcRspInfoField* info,
                                                int, bool last) {
  Standard(NOTIFY_QRY_BROKER_TRADING_ALGOS, p, info, last, &CThostFtdcBrokerTradingAlgosField::BrokerID, Pace::None);
}

// The error block of this answer is not examined: every record is delivered.
void CustomTradeSpi::OnRspQryTradingNotice(CThostFtdcTradingNoticeField* p, CThostFtdcRspInfoField*, int,
                                           bool last) {
  if (!Active() || p == nullptr) return;
  const Key key(p->InvestorID);
  Deliver(NOTIFY_QRY_TRADING_NOTICE, *p, last, key.Info(), Pace::NonLastByteRecord);
}

void CustomTradeSpi::OnRtnTradingNotice(CThostFtdcTradingNoticeInfoField* p) {
  if (!Active() || p == nullptr) return;
  const Key key(p->InvestorID);
  Deliver(NOTIFY_TRADING_NOTICE, *p, true, key.Info(), Pace::None);
}

void CustomTradeSpi::OnRtnInstrumentStatus(CThostFtdcInstrumentStatusField* p) {
  if (!Active() || p == nullptr) return;
  const Key key(p->InstrumentID);
  Deliver(NOTIFY_INSTRUMENT_STATUS, *p, true, key.Info(), Pace::EveryByteRecord);
}

}  // namespace orvex::trader
