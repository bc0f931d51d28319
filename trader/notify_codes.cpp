#include "trader/notify_codes.h"

#include <algorithm>
#include <array>

#include "trader/orvex_ctp.h"

namespace orvex::trader {

namespace {

constexpr CodeLabel kLabels[] = {
    {NOTIFY_STATUS, "ORVEX通知"},
    {NOTIFY_FRONT_READY, "准备就绪"},
    {NOTIFY_AUTHENTICATE, "认证响应"},
    {NOTIFY_LOGIN, "登录响应"},
    {NOTIFY_SETTLEMENT_INFO, "结算请求"},
    {NOTIFY_SETTLEMENT_CONFIRM, "结算确认"},
    {NOTIFY_HEARTBEAT_WARNING, "心跳警告"},
    {NOTIFY_ERROR, "错误通知"},
    {NOTIFY_DISCONNECTED, "断开响应"},
    {NOTIFY_LOGOUT, "登出响应"},
    {NOTIFY_BULLETIN, "交易所公告"},
    {NOTIFY_QRY_SETTLEMENT_CONFIRM, "查询结算确认"},
    {NOTIFY_QRY_INVESTOR, "查询投资者"},
    {NOTIFY_QRY_TRADING_CODE, "取交易编码"},
    {NOTIFY_QRY_TRADING_ACCOUNT, "取资金状况"},
    {NOTIFY_QRY_POSITION, "取投资者持仓"},
    {NOTIFY_QRY_POSITION_DETAIL, "取持仓明细"},
    {NOTIFY_QRY_COMBINED_POSITION_DETAIL, "取组合持仓明细"},
    {NOTIFY_QRY_ORDER, "查询委托"},
    {NOTIFY_QRY_TRADE, "查询成交"},
    {NOTIFY_QRY_PARKED_ORDER, "查询预埋单"},
    {NOTIFY_QRY_PARKED_ORDER_ACTION, "查询预埋撤单"},
    {NOTIFY_QRY_SEC_AGENT_ACCOUNT, "取资金账号"},
    {NOTIFY_QRY_TRANSFER_BANK, "查询转帐银行"},
    {NOTIFY_QRY_TRANSFER_SERIAL, "查询转帐流水"},
    {NOTIFY_QRY_ACCOUNT_REGISTER, "查询银期签约关系"},
    {NOTIFY_QRY_CONTRACT_BANK, "查询签约银行"},
    {NOTIFY_QRY_BROKER_TRADING_PARAMS, "查询经纪公司交易参数"},
    {NOTIFY_QRY_BROKER_TRADING_ALGOS, "查询经纪公司交易算法"},
    {NOTIFY_USER_PASSWORD_UPDATE, "用户口令更新请求"},
    {NOTIFY_ACCOUNT_PASSWORD_UPDATE, "资金账户口令更新"},
    {NOTIFY_BANK_TO_FUTURE, "银行资金转期货"},
    {NOTIFY_FUTURE_TO_BANK, "期货资金转银行"},
    {NOTIFY_BANK_BALANCE, "查询银行余额"},
    {NOTIFY_QRY_EXCHANGE, "查询交易所"},
    {NOTIFY_QRY_PRODUCT, "查询品种"},
    {NOTIFY_QRY_INSTRUMENT, "查询合约"},
    {NOTIFY_QRY_DEPTH_MARKET_DATA, "查询行情"},
    {NOTIFY_QRY_MARGIN_RATE, "查询合约保证金率"},
    {NOTIFY_QRY_COMMISSION_RATE, "查询合约手续费率"},
    {NOTIFY_QRY_EXCHANGE_MARGIN_RATE, "查询交易所保证金率"},
    {NOTIFY_QRY_EXCHANGE_MARGIN_RATE_ADJUST, "查询交易所调整保证金率"},
    {NOTIFY_QRY_ORDER_COMM_RATE, "查询报单手续费"},
    {NOTIFY_QRY_MAX_ORDER_VOLUME, "查询最大报单数量"},
    {NOTIFY_ORDER_INSERT, "报单录入"},
    {NOTIFY_ORDER_ACTION, "报单操作请求响应"},
    {NOTIFY_ORDER_ACTION_ERROR, "报单操作错误响应"},
    {NOTIFY_BATCH_ORDER_ACTION, "批量报单操作"},
    {NOTIFY_PARKED_ORDER_INSERT, "预埋单录入"},
    {NOTIFY_PARKED_ORDER_ACTION, "预埋撤单录入"},
    {NOTIFY_REMOVE_PARKED_ORDER, "删除预埋单"},
    {NOTIFY_REMOVE_PARKED_ORDER_ACTION, "删除预埋撤单"},
    {NOTIFY_RTN_ORDER, "报单通知"},
    {NOTIFY_RTN_TRADE, "成交通知"},
    {NOTIFY_QRY_TRADING_NOTICE, "查询交易通知"},
    {NOTIFY_TRADING_NOTICE, "交易通知"},
    {NOTIFY_INSTRUMENT_STATUS, "合约交易状态通知"},
    {NOTIFY_ORDER_INSERT_ERROR, "报单录入错误通知"},
};

using SortedLabels = std::array<CodeLabel, std::size(kLabels)>;

// Sorted once, thread-safely (a function-local static), so lookups are a binary search.
const SortedLabels& Sorted() {
  static const SortedLabels sorted = [] {
    SortedLabels s{};
    std::copy(std::begin(kLabels), std::end(kLabels), s.begin());
    std::sort(s.begin(), s.end(), [](const CodeLabel& a, const CodeLabel& b) { return a.code < b.code; });
    return s;
  }();
  return sorted;
}

}  // namespace

std::span<const CodeLabel> LabelTable() { return Sorted(); }

const char* LabelOf(std::int32_t code) {
  const auto& s = Sorted();
  auto it = std::lower_bound(s.begin(), s.end(), code, [](const CodeLabel& e, std::int32_t c) { return e.code < c; });
  return (it != s.end() && it->code == code) ? it->label : nullptr;
}

}  // namespace orvex::trader
