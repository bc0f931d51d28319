// Compiled with GBK narrow literals: the messages below reach clients as GBK bytes.
#include "sdk/protocol/errors.h"

#include <cstring>
#include <iterator>
#include <string>

namespace orvex::wire {
namespace {

// FindError returns the first row whose id matches, so ids must stay unique; row order has no
// other effect. An ErrorId without a row here still compiles, but its clients get the generic
// unknown-error text.
constexpr ErrorEntry kErrors[] = {
    {kErrNone, "CTP:正确", "no error"},
    {kErrInvalidLogin, "CTP:不合法的登录", "invalid login (unknown user or wrong password)"},
    {kErrDuplicateLogin, "CTP:重复的登录", "this session is already logged in"},
    {kErrNotLoggedIn, "CTP:还没有登录", "not logged in"},
    {kErrNoPrivilege, "CTP:无此权限", "no privilege: the request names another investor"},
    {kErrChangeOtherPassword, "CTP:修改别人的口令", "changing another user's password"},
    {kErrInvestorNotFound, "CTP:找不到投资者", "investor not found"},
    {kErrOldPasswordMismatch, "CTP:原口令不匹配", "old password does not match"},
    {kErrInstrumentNotFound, "CTP:找不到合约", "instrument not found"},
    {kErrInstrumentNotTrading, "CTP:合约不能交易", "the instrument is not trading (closed)"},
    {kErrDuplicateOrderRef, "CTP:报单重复", "duplicate order reference"},
    {kErrBadActionField, "CTP:报单操作字段有误", "order action field is malformed (only deletion is served)"},
    {kErrOrderNotFound, "CTP:撤单找不到相应报单", "no such order to cancel"},
    {kErrUnsuitableOrderStatus, "CTP:报单已全成交或已撤销，不能再撤", "the order is already filled or cancelled"},
    {kErrUnsupportedFunction, "CTP:不支持的功能", "unsupported order type or time condition"},
    {kErrOverClosePosition, "CTP:平仓量超过持仓量", "closing more than the closable position"},
    {kErrInsufficientMoney, "CTP:资金不足", "insufficient funds (margin plus commission)"},
    {kErrSettlementNotConfirmed, "CTP:结算结果未确认", "settlement statement not confirmed"},
    {kErrParkedOrderNotFound, "CTP:找不到预埋报单", "no such parked order or parked cancel"},
    {kErrParkedOrderSent, "CTP:预埋报单已经发送", "the parked order was already sent"},
    {kErrParkedOrderDeleted, "CTP:预埋报单已经删除", "the parked order was already removed"},
    {kErrOverCloseTodayPosition, "CTP:平今仓位不足", "closing more than today's closable position"},
    {kErrOverCloseYesterdayPosition, "CTP:平昨仓位不足", "closing more than yesterday's closable position"},
    {kErrAuthFailed, "CTP:客户端认证失败", "client authentication failed"},
    {kErrTooManyLoginFailures, "CTP:连续登录失败次数超限，暂时禁止登录",
     "too many failed logins: login locked for a while"},
    {kErrQueryNotReady, "CTP:查询未就绪，请稍后重试", "query not ready (query rate limit), retry later"},
    {kErrNotAuthenticated, "CTP:客户端未认证，请先认证", "login before client authentication"},
    {kErrNotSupported, "CTP:仿真前置不支持该请求", "request not served by the simulated front"},
    {kErrWeakPassword, "CTP:新口令须为6至40位且同时含字母和数字",
     "new password must have 6 to 40 characters with letters and digits"},
    {kErrSamePassword, "CTP:新口令不能与原口令相同", "new password equals the old one"},
    {kErrBadField, "CTP:请求字段有误", "a request field is empty or malformed"},
    {kErrNoStatement, "CTP:没有可确认的结算单", "no settlement statement to confirm"},
    {kErrTransferNotSupported, "CTP:仿真前置暂不支持银期转账", "bank transfers not yet supported"},
    {kErrPriceNotOnTick, "CTP:报单价格不是最小变动价位的整数倍", "price is not a multiple of the tick"},
    {kErrPriceOutsideLimits, "CTP:报单价格超出涨跌停板", "price outside the daily limits"},
    {kErrVolumeOutOfRange, "CTP:报单数量超出合约的下单量限制", "volume outside the instrument's minimum and maximum"},
    {kErrMarketOrderNotAllowed, "CTP:该交易所不支持市价报单", "market orders are not taken by this exchange"},
};

// Measures bytes, not characters, because the error block is a byte array. In GBK a Chinese
// character takes two bytes, so "CTP:正确" counts as 4 + 4 = 8. The comparison is >= because a
// message exactly as long as the array would leave no room for its NUL.
constexpr bool AllMessagesFit() {
  for (const auto& e : kErrors)
    if (std::char_traits<char>::length(e.message) >= sizeof(TThostFtdcErrorMsgType)) return false;
  return true;
}
static_assert(AllMessagesFit(), "every message must fit the error block with its NUL");

}  // namespace

// Scans the table and returns the entry by value. Both text pointers refer to string literals, so
// they stay valid after the returned copy is gone. An id without a row, say 9999, comes back as
// 9999 with the generic text, so the number still reaches the client.
ErrorEntry FindError(int id) {
  for (const auto& e : kErrors)
    if (e.id == id) return e;
  return ErrorEntry{id, "CTP:未知错误", "unknown error"};
}

// The count must point to writable storage, since it is written without a test. The returned array
// has static lifetime and must not be freed.
const ErrorEntry* ErrorTable(std::size_t* count) {
  *count = std::size(kErrors);
  return kErrors;
}

CThostFtdcRspInfoField MakeRspInfo(int id) {
  // Zeroing the whole block first supplies the final NUL, because the copy below stops one byte
  // short of the array.
  CThostFtdcRspInfoField info{};
  info.ErrorID = id;
  // The entry is a temporary that dies at the end of this statement; keeping its message pointer
  // works only because it refers to a literal.
  const char* msg = FindError(id).message;
  std::strncpy(info.ErrorMsg, msg, sizeof(info.ErrorMsg) - 1);
  return info;
}

}  // namespace orvex::wire
