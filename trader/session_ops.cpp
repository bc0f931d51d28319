// Session operations: connect, login and logout, the settlement statement cycle and the
// password changes. None of them waits for an answer.
#include <cstdint>
#include <exception>
#include <string>

#include "trader/request_util.h"
#include "trader/service_object.h"
#include "trader/storage/message_box.h"
#include "trader/storage/trade_log.h"

using namespace orvex::trader;
using orvex::storage::TradeLog;

namespace {

// Tests all five values before Connect copies the first one, so a value that is too long leaves
// the session's stored parameters as they were. The limits come from the size of the session
// fields and follow them if those change.
bool AllFit(const char* front, const char* appId, const char* authCode, const char* brokerId,
            const char* investorId) {
  SessionState& s = TheSession();
  return Fits<sizeof s.frontAddress>(front) && Fits<sizeof s.appId>(appId) && Fits<sizeof s.authCode>(authCode) &&
         Fits<sizeof s.brokerId>(brokerId) && Fits<sizeof s.investorId>(investorId);
}

// Null means "keep what the session has", so a host can connect again and pass only what changed.
// The result of CopyField is not looked at, because AllFit has already checked the length.
template <std::size_t N>
void KeepOrCopy(char (&field)[N], const char* value) {
  if (value != nullptr) CopyField(field, value);
}

}  // namespace

// Returns 0 once the client is started, -1 when there is no initialised API or a value is too
// long, and -3 after an exception. A 0 does not mean connected or authenticated; that comes later
// through the handler.
std::int32_t TraderServiceObject::Connect(const char* frontAddress, const char* appId, const char* authCode,
                                          const char* brokerId, const char* investorId) {
  SessionState& s = TheSession();
  TradeLog& log = TradeLog::Instance();
  try {
    // Loaded once into a local, so the pointer tested for null is the same one used below.
    CThostFtdcTraderApi* api = s.api.load();
    if (!s.initialised.load() || api == nullptr) {
      log.Write("客户端认证", "未创建TradeApi实例，认证失败");
      return -1;
    }
    if (!AllFit(frontAddress, appId, authCode, brokerId, investorId)) {
      log.WriteError("客户端认证异常", "异常信息：连接参数超过字段长度");
      return -1;
    }
    KeepOrCopy(s.frontAddress, frontAddress);
    KeepOrCopy(s.appId, appId);
    KeepOrCopy(s.authCode, authCode);
    KeepOrCopy(s.brokerId, brokerId);
    KeepOrCopy(s.investorId, investorId);

    // The front must see a successful ReqAuthenticate before it accepts a login: the handler
    // authenticates on every connection and raises the authenticated flag on its answer.
    s.authenticated.store(false);
    // RegisterFront takes a non-const char pointer, so it gets a copy and not the session's own
    // field.
    char front[sizeof s.frontAddress];
    CopyField(front, s.frontAddress);
    api->RegisterFront(front);
    // Init comes last. It starts the API's own thread, and callbacks may run from then on, so the
    // address must be registered, the session fields filled and the flag cleared beforehand.
    // Clearing the flag after Init could wipe out an answer that had already arrived.
    api->Init();
    log.Write("客户端认证", "CTP客户端已启动，等待前置机连接后认证");
    return 0;
  } catch (const std::exception& e) {
    log.WriteError("客户端认证异常", std::string("异常信息：") + e.what());
    return -3;
  } catch (...) {
    log.WriteError("客户端认证异常", "异常信息：未知异常");
    return -3;
  }
}

// A null password means the one stored by an earlier call is used. A new one is stored before the
// authentication check, so it is kept even if this login is refused.
std::int32_t TraderServiceObject::ReqUserLogin(const char* password) {
  SessionState& s = TheSession();
  TradeLog& log = TradeLog::Instance();
  if (password != nullptr && !CopyField(s.loginPassword, password)) {
    log.WriteError("用户登录", "密码超过字段长度，登录请求未发送");
    return kRefused;
  }
  if (!s.authenticated.load()) {
    log.Write("用户登录", "用户登录请求失败！客户端未认证确认。");
    orvex::storage::ShowMessageBox("客户端认证没有确认！", "提示：");
    return kRefused;
  }
  auto f = Zeroed<CThostFtdcReqUserLoginField>();
  CopyField(f.BrokerID, s.brokerId);
  CopyField(f.UserID, s.investorId);
  CopyField(f.Password, s.loginPassword);
  // The log line below is written whatever the result, so it records the attempt; only the
  // returned value tells whether the request went out.
  const std::int32_t result = Send(&CThostFtdcTraderApi::ReqUserLogin, f, Counter::UserLogin);
  log.Write("用户登录", "用户登录请求！");
  return result;
}

std::int32_t TraderServiceObject::ReqUserLogout() {
  SessionState& s = TheSession();
  TradeLog::Instance().Write("用户登出", "用户登出请求。");
  auto f = Zeroed<CThostFtdcUserLogoutField>();
  CopyField(f.BrokerID, s.brokerId);
  CopyField(f.UserID, s.investorId);
  // Without a counter the request goes out with number 0.
  return Send(&CThostFtdcTraderApi::ReqUserLogout, f, std::nullopt);
}

std::int32_t TraderServiceObject::ReqQrySettlementInfoConfirm() {
  SessionState& s = TheSession();
  auto f = Zeroed<CThostFtdcQrySettlementInfoConfirmField>();
  CopyField(f.BrokerID, s.brokerId);
  CopyField(f.InvestorID, s.investorId);
  const std::int32_t result = Send(&CThostFtdcTraderApi::ReqQrySettlementInfoConfirm, f,
                                   Counter::QrySettlementInfoConfirm);
  TradeLog::Instance().Write("结算确认", "查询投资者结算确认请求。");
  return result;
}

std::int32_t TraderServiceObject::ReqQrySettlementInfo() {
  SessionState& s = TheSession();
  auto f = Zeroed<CThostFtdcQrySettlementInfoField>();
  CopyField(f.BrokerID, s.brokerId);
  CopyField(f.InvestorID, s.investorId);
  const std::int32_t result = Send(&CThostFtdcTraderApi::ReqQrySettlementInfo, f, Counter::QrySettlementInfo);
  TradeLog::Instance().Write("结算信息", "查询投资者结算信息请求。");
  return result;
}

// The ID is passed on unchecked, and the confirm date and time stay empty from the zeroing.
std::int32_t TraderServiceObject::ReqSettlementInfoConfirm(std::int32_t settlementId) {
  SessionState& s = TheSession();
  auto f = Zeroed<CThostFtdcSettlementInfoConfirmField>();
  CopyField(f.BrokerID, s.brokerId);
  CopyField(f.InvestorID, s.investorId);
  f.SettlementID = settlementId;
  const std::int32_t result = Send(&CThostFtdcTraderApi::ReqSettlementInfoConfirm, f, std::nullopt);
  TradeLog::Instance().Write("结算确认", "投资者结算确认请求。");
  return result;
}

namespace {

// Both password changes: refused without sending when an argument is missing or too long.
// The log line never carries a password.
template <class F, std::size_t N>
std::int32_t PasswordUpdate(int (CThostFtdcTraderApi::*request)(F*, int), char (F::*userField)[N],
                            const char* oldPassword, const char* newPassword) {
  // Only null is refused here; an empty string goes on to the copy.
  if (oldPassword == nullptr || newPassword == nullptr) return kRefused;
  SessionState& s = TheSession();
  auto f = Zeroed<F>();
  CopyField(f.BrokerID, s.brokerId);
  // The member pointer lets one body serve both structures, whose owner fields have different
  // names.
  CopyField(f.*userField, s.investorId);
  // Both copies must succeed before Send is reached, so a shortened password is never sent. The
  // half-filled structure is local and simply dropped.
  if (!CopyField(f.OldPassword, oldPassword) || !CopyField(f.NewPassword, newPassword)) return kRefused;
  const std::int32_t result = Send(request, f, std::nullopt);
  TradeLog::Instance().Write("密码修改", "用户口令更新请求。");
  return result;
}

}  // namespace

std::int32_t TraderServiceObject::ReqUserPasswordUpdate(const char* oldPassword, const char* newPassword) {
  return PasswordUpdate(&CThostFtdcTraderApi::ReqUserPasswordUpdate, &CThostFtdcUserPasswordUpdateField::UserID,
                        oldPassword, newPassword);
}

// The session's investor ID is sent as the AccountID.
std::int32_t TraderServiceObject::ReqTradingAccountPasswordUpdate(const char* oldPassword, const char* newPassword) {
  return PasswordUpdate(&CThostFtdcTraderApi::ReqTradingAccountPasswordUpdate,
                        &CThostFtdcTradingAccountPasswordUpdateField::AccountID, oldPassword, newPassword);
}
