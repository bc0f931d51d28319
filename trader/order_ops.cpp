// Order operations. A missing or overlong required argument is refused (-1 and an error line):
// a cut instrument ID or order reference would act on a different order.
#include <cstdint>

#include "trader/request_util.h"
#include "trader/service_object.h"
#include "trader/storage/trade_log.h"

using namespace orvex::trader;
using orvex::storage::TradeLog;

namespace {

// Each operation fills a zeroed CTP structure with the session's broker and investor and the
// host's arguments, then passes it to Send with a counter of its own. Send's result goes straight
// back to the host, while CTP's answer arrives later through the callback handler. Inserting and
// cancelling, parked or not, first require a login; removing parked entries and the volume query
// do not check it. A refusal writes an error line and returns before anything is sent. Cancels
// name their order either by exchange and OrderSysID or by front, session, instrument and
// OrderRef.
constexpr const char* kBadArgument = "参数为空或超过字段长度";

// Null and the empty string count alike as not given; null is tested first because the second test
// reads the text.
bool Missing(const char* s) { return s == nullptr || s[0] == '\0'; }

// Copies a required field: present and fitting.
template <std::size_t N>
bool CopyRequired(char (&dst)[N], const char* src) {
  // Missing runs first, so CopyField is reached only with a non-empty text, and its result then
  // decides whether the text fitted.
  return !Missing(src) && CopyField(dst, src);
}

std::int32_t RefuseNotLoggedIn(const char* type, const char* detail) {
  TradeLog::Instance().WriteError(type, detail);
  return kRefused;
}

std::int32_t RefuseBadArgument(const char* type) {
  TradeLog::Instance().WriteError(type, kBadArgument);
  return kRefused;
}

// A template because the CTP request structures have no common base, only fields of the same name.
template <class F>
void FillBrokerInvestor(F& f) {
  SessionState& s = TheSession();
  CopyField(f.BrokerID, s.brokerId);
  CopyField(f.InvestorID, s.investorId);
}

}  // namespace

std::int32_t TraderServiceObject::ReqOrderInsert(const char* instrumentId, const char* exchangeId, const char* orderRef,
                                                 const char* investUnitId, std::int32_t direction, double limitPrice,
                                                 std::int32_t volume, std::int32_t offsetFlag, std::int32_t goodForDay,
                                                 std::int32_t priceType, std::int32_t contingentCondition,
                                                 double stopPrice) {
  SessionState& s = TheSession();
  if (!s.loggedIn.load()) return RefuseNotLoggedIn("报单录入", "未登录，报单失败");

  auto f = Zeroed<CThostFtdcInputOrderField>();
  FillBrokerInvestor(f);
  CopyField(f.UserID, s.investorId);
  const bool hostRef = !Missing(orderRef);
  const bool argsOk = CopyRequired(f.InstrumentID, instrumentId) && CopyField(f.ExchangeID, exchangeId) &&
                      CopyField(f.InvestUnitID, investUnitId) && (!hostRef || CopyField(f.OrderRef, orderRef));
  if (!argsOk) return RefuseBadArgument("报单录入");
  // Without a reference of the host's, each order takes the next free one of the login: the
  // login's MaxOrderRef itself, sent for every order, made the second a duplicate.
  if (hostRef) s.NoteOrderRef(f.OrderRef);
  else if (!CopyField(f.OrderRef, s.NextOrderRef().c_str())) return RefuseBadArgument("报单录入");

  f.OrderPriceType = static_cast<char>(priceType);
  f.Direction = static_cast<char>(direction);
  f.CombOffsetFlag[0] = static_cast<char>(offsetFlag);
  f.CombHedgeFlag[0] = THOST_FTDC_HF_Speculation;
  f.LimitPrice = limitPrice;
  f.VolumeTotalOriginal = volume;
  // A zero good-for-day flag makes the order fill-or-kill, ORVEX_FILL_AND_KILL fill-and-kill.
  const bool dayOrder = goodForDay != 0 && goodForDay != ORVEX_FILL_AND_KILL;
  f.TimeCondition = dayOrder ? THOST_FTDC_TC_GFD : THOST_FTDC_TC_IOC;
  f.VolumeCondition = goodForDay == 0 ? THOST_FTDC_VC_CV : THOST_FTDC_VC_AV;
  f.ContingentCondition = static_cast<char>(contingentCondition);
  f.StopPrice = stopPrice != 0.0 ? stopPrice : 0.0;
  f.ForceCloseReason = THOST_FTDC_FCC_NotForceClose;

  // Recorded before sending so that an answer arriving at once is already recognised as own.
  if (hostRef) {
    const LoginResults login = s.Login();
    s.AddOwnOrder(login.frontId, login.sessionId, f.OrderRef);
  }
  const std::int32_t result = Send(&CThostFtdcTraderApi::ReqOrderInsert, f, Counter::OrderInsert);
  TradeLog::Instance().Write("报单操作", "投资者下单请求。");
  return result;
}

// The meaning of the two keys depends on sessionId: exchange and OrderSysID when it is zero,
// instrument and OrderRef otherwise. Both keys are required either way.
std::int32_t TraderServiceObject::ReqOrderAction(const char* firstKey, const char* secondKey, std::int32_t sessionId) {
  SessionState& s = TheSession();
  if (!s.loggedIn.load()) return RefuseNotLoggedIn("报单操作", "未登录，撤单失败");

  auto f = Zeroed<CThostFtdcInputOrderActionField>();
  FillBrokerInvestor(f);
  CopyField(f.UserID, s.investorId);
  f.ActionFlag = THOST_FTDC_AF_Delete;
  bool argsOk = false;
  if (sessionId == 0) {
    argsOk = CopyRequired(f.ExchangeID, firstKey) && CopyRequired(f.OrderSysID, secondKey);
  } else {
    // The front comes from the current login while the session comes from the host, so an order of
    // another session is looked for on this login's front.
    f.FrontID = s.Login().frontId;
    f.SessionID = sessionId;
    argsOk = CopyRequired(f.InstrumentID, firstKey) && CopyRequired(f.OrderRef, secondKey);
  }
  if (!argsOk) return RefuseBadArgument("报单操作");

  const std::int32_t result = Send(&CThostFtdcTraderApi::ReqOrderAction, f, Counter::OrderAction);
  TradeLog::Instance().Write("报单操作", "投资者撤单请求。");
  return result;
}

// The host chooses instrument, price, volume, direction and offset; the remaining terms are fixed
// below. OrderRef is taken from the login, as there is no parameter for it.
std::int32_t TraderServiceObject::ReqParkedOrderInsert(const char* instrumentId, const char* exchangeId,
                                                       const char* businessUnit, double limitPrice, std::int32_t volume,
                                                       std::int32_t direction, std::int32_t offsetFlag) {
  SessionState& s = TheSession();
  if (!s.loggedIn.load()) return RefuseNotLoggedIn("预埋单录入", "未登录，预埋单录入失败！");

  auto f = Zeroed<CThostFtdcParkedOrderField>();
  FillBrokerInvestor(f);
  const bool argsOk = CopyRequired(f.InstrumentID, instrumentId) && CopyField(f.ExchangeID, exchangeId) &&
                      CopyField(f.BusinessUnit, businessUnit) && CopyField(f.OrderRef, s.Login().maxOrderRef);
  if (!argsOk) return RefuseBadArgument("预埋单录入");

  f.LimitPrice = limitPrice;
  f.VolumeTotalOriginal = volume;
  f.Direction = static_cast<char>(direction);
  f.CombOffsetFlag[0] = static_cast<char>(offsetFlag);
  // Fixed terms: a limit order, good for the day, with any volume accepted from one lot up and no
  // trigger condition.
  f.OrderPriceType = THOST_FTDC_OPT_LimitPrice;
  f.TimeCondition = THOST_FTDC_TC_GFD;
  f.VolumeCondition = THOST_FTDC_VC_AV;
  f.ContingentCondition = THOST_FTDC_CC_Immediately;
  f.MinVolume = 1;
  f.CombHedgeFlag[0] = THOST_FTDC_HF_Speculation;
  f.ForceCloseReason = THOST_FTDC_FCC_NotForceClose;

  const std::int32_t result = Send(&CThostFtdcTraderApi::ReqParkedOrderInsert, f, Counter::ParkedOrderInsert);
  TradeLog::Instance().Write("预埋单录入", "投资者预埋单录入请求。");
  return result;
}

// Selects its keys by byExchange instead of a session number, so without exchange keys it can name
// only orders of the current login.
std::int32_t TraderServiceObject::ReqParkedOrderAction(const char* firstKey, const char* secondKey,
                                                       std::int32_t byExchange) {
  SessionState& s = TheSession();
  if (!s.loggedIn.load()) return RefuseNotLoggedIn("预埋单操作", "未登录，预埋单撤单失败");

  auto f = Zeroed<CThostFtdcParkedOrderActionField>();
  FillBrokerInvestor(f);
  f.ActionFlag = THOST_FTDC_AF_Delete;
  bool argsOk = false;
  // Only the low byte counts: 1 and 0x101 both select the exchange keys, while 0, 2 and 0x100
  // select instrument and OrderRef.
  if ((byExchange & 0xFF) == 1) {
    argsOk = CopyRequired(f.ExchangeID, firstKey) && CopyRequired(f.OrderSysID, secondKey);
  } else {
    // Front and session are read from one login result, so the two belong together.
    const LoginResults login = s.Login();
    f.FrontID = login.frontId;
    f.SessionID = login.sessionId;
    argsOk = CopyRequired(f.InstrumentID, firstKey) && CopyRequired(f.OrderRef, secondKey);
  }
  if (!argsOk) return RefuseBadArgument("预埋单操作");

  const std::int32_t result = Send(&CThostFtdcTraderApi::ReqParkedOrderAction, f, Counter::ParkedOrderAction);
  TradeLog::Instance().Write("预埋单撤单", "投资者预埋单撤单请求。");
  return result;
}

// Takes the ID of the parked order itself, not an exchange number or OrderRef, and goes to Send
// whatever the login state.
std::int32_t TraderServiceObject::ReqRemoveParkedOrder(const char* parkedOrderId) {
  auto f = Zeroed<CThostFtdcRemoveParkedOrderField>();
  FillBrokerInvestor(f);
  if (!CopyRequired(f.ParkedOrderID, parkedOrderId)) return RefuseBadArgument("删除预埋单");
  return Send(&CThostFtdcTraderApi::ReqRemoveParkedOrder, f, Counter::RemoveParkedOrder);
}

// The counterpart for a parked cancel: it removes the waiting cancel request, identified by its
// own ID, and not the order which that request targets.
std::int32_t TraderServiceObject::ReqRemoveParkedOrderAction(const char* parkedOrderActionId) {
  auto f = Zeroed<CThostFtdcRemoveParkedOrderActionField>();
  FillBrokerInvestor(f);
  if (!CopyRequired(f.ParkedOrderActionID, parkedOrderActionId)) return RefuseBadArgument("删除预埋撤单");
  return Send(&CThostFtdcTraderApi::ReqRemoveParkedOrderAction, f, Counter::RemoveParkedOrderAction);
}

// Returns only whether the query was handed over; the volume itself comes with the answer. An
// exchange ID that does not fit refuses the query, just as a missing instrument does.
std::int32_t TraderServiceObject::ReqQryMaxOrderVolume(const char* instrumentId, const char* exchangeId,
                                                       std::int32_t direction, std::int32_t offsetFlag) {
  auto f = Zeroed<CThostFtdcQryMaxOrderVolumeField>();
  FillBrokerInvestor(f);
  if (!CopyRequired(f.InstrumentID, instrumentId) || !CopyField(f.ExchangeID, exchangeId)) {
    return RefuseBadArgument("查询最大报单数量");
  }
  f.Direction = static_cast<char>(direction);
  f.OffsetFlag = static_cast<char>(offsetFlag);
  // Matches the hedge flag that both insert operations set, so the limit asked for applies to the
  // kind of order sent here.
  f.HedgeFlag = THOST_FTDC_HF_Speculation;
  return Send(&CThostFtdcTraderApi::ReqQryMaxOrderVolume, f, Counter::QryMaxOrderVolume);
}
