// The instrument desk: what the configuration, statement and parked-order pages send.
#include "demo/core/gbk.h"
#include "demo/core/instrument_desk.h"

namespace orvex::client {
namespace {

struct ConfigRow {
  ConfigQuery query;
  std::optional<OutputKind> columns;  // the list is left as it is for the account query
  const char* name;
  std::int32_t (*call)(LibraryWrapper&);
};

const ConfigRow kConfigRows[] = {
    {ConfigQuery::Exchanges, OutputKind::Exchanges, "查询交易所", [](LibraryWrapper& l) { return l.ReqQryExchange(""); }},
    {ConfigQuery::BrokerParams, OutputKind::BrokerParams, "查询经纪交易参数",
     [](LibraryWrapper& l) { return l.ReqQryBrokerTradingParams(); }},
    {ConfigQuery::BrokerAlgos, OutputKind::BrokerAlgos, "查询经纪交易算法",
     [](LibraryWrapper& l) { return l.ReqQryBrokerTradingAlgos(""); }},
    {ConfigQuery::TradingCodes, OutputKind::TradingCodes, "查询交易编码",
     [](LibraryWrapper& l) { return l.ReqQryTradingCode(0, 0); }},
    {ConfigQuery::AgentAccount, std::nullopt, "查询资金账户",
     [](LibraryWrapper& l) { return l.ReqQrySecAgentTradingAccount(); }},
};

}  // namespace

void InstrumentDesk::AskConfig(ConfigQuery query) {
  for (const ConfigRow& row : kConfigRows) {
    if (row.query != query) continue;
    if (row.columns) lists_.output.Show(*row.columns);
    sink_.Post({Step(row.name, row.call)}, false);
    return;
  }
}

// Password changes go ahead of waiting queries, as orders do.
void InstrumentDesk::ChangeAccountPassword(const std::string& oldPassword, const std::string& newPassword) {
  sink_.Post({Step("修改资金账户密码", [oldPassword, newPassword](LibraryWrapper& l) {
                return l.ReqTradingAccountPasswordUpdate(oldPassword, newPassword);
              })},
             true);
}

void InstrumentDesk::ChangeLoginPassword(const std::string& newPassword) {
  state_.SetPendingPassword(newPassword);
  sink_.Post({Step("修改交易账户密码", [current = state_.Password(), newPassword](LibraryWrapper& l) {
                return l.ReqUserPasswordUpdate(current, newPassword);
              })},
             true);
}

std::optional<std::string> InstrumentDesk::StatementOfDay(const std::string& dayText) {
  const std::string day(Trimmed(dayText));
  if (day.empty()) {
    if (status) status("请输入要查看的结算单交易日");
    return std::nullopt;
  }
  settings_.Write(setting::kSettlementDay, day);
  std::string text;
  if (!lib_.SettlementText(day, &text)) return std::string("没有找到指定交易日的结算单信息！");
  return text;
}

void InstrumentDesk::AskStatement() {
  sink_.Post({Step("请求结算单", [](LibraryWrapper& l) { return l.ReqQrySettlementInfo(); })}, false);
}

void InstrumentDesk::AskStatementToReview() {
  state_.confirmOnStatement.store(false);
  sink_.Post({Step("请求结算单", [](LibraryWrapper& l) { return l.ReqQrySettlementInfo(); })}, false);
}

void InstrumentDesk::ConfirmStatement() {
  lists_.output.Show(OutputKind::Confirmation);
  ConfirmReviewed(0);
}

void InstrumentDesk::ConfirmReviewed(int settlementId) {
  sink_.Post({Step("结算单确认", [settlementId](LibraryWrapper& l) { return l.ReqSettlementInfoConfirm(settlementId); })},
             true);
}

std::optional<ParkedRemoval> InstrumentDesk::RemovalOf(const ParkedRecord& row) const {
  if (row.parked.ParkedOrderID[0] == '\0') return std::nullopt;
  const std::string id = FieldText(row.parked.ParkedOrderID);
  return ParkedRemoval{id, "是否立即删除预埋单？\r\n" + FieldText(row.parked.InstrumentID) + " 预埋单 " + id};
}

// The list is asked again once the front has the deletion.
void InstrumentDesk::RemoveParked(const ParkedRemoval& removal) {
  sink_.Post({Step("删除预埋单", [id = removal.parkedOrderId](LibraryWrapper& l) { return l.ReqRemoveParkedOrder(id); },
                   kPauseMs),
              Step("查询预埋单", [](LibraryWrapper& l) { return l.ReqQryParkedOrder(""); })},
             true);
}

bool InstrumentDesk::Logout() {
  if (stopPolling) stopPolling();
  sink_.DropWaiting();
  if (!state_.frontReady.load()) {
    LoggedOut();
    return false;
  }
  sink_.Post({Step("用户登出", [](LibraryWrapper& l) { return l.ReqUserLogout(); })}, true);
  return true;
}

}  // namespace orvex::client
