// The instrument desk: what the login window and the configuration, statement, parked-order and
// query pages send.
#include "demo/core/gbk.h"
#include "demo/core/instrument_desk.h"
#include "demo/core/lists.h"

namespace orvex::client {
namespace {

// One configuration query. `call` is a plain function pointer, so the lambdas in the table can't
// capture anything and their arguments are fixed.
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

namespace s = setting;

// The query pages' boxes: the setting each keeps, and what its empty box says. A row without
// `by` is the one box of its list.
struct QueryBox {
  Lookup list;
  std::optional<LookupBy> by;
  const SettingKey* key;
  const char* missing;
};

const QueryBox kQueryBoxes[] = {
    {Lookup::TodayOrders, std::nullopt, &s::kOrderIf, "请先输入报单编号或合约代码"},
    {Lookup::TodayTrades, std::nullopt, &s::kTradeIf, "请先输入成交编号或合约代码"},
    {Lookup::Products, LookupBy::Exchange, &s::kProductMarket, "请先输入市场标识"},
    {Lookup::Products, LookupBy::Product, &s::kProductCode, "请先输入品种代码"},
    {Lookup::Instruments, LookupBy::Instrument, &s::kInstrumentCode, "请先输入合约标识"},
    {Lookup::Instruments, LookupBy::Product, &s::kInstrumentProduct, "请先输入品种标识"},
    {Lookup::Instruments, LookupBy::Exchange, &s::kExchangeId, "请先输入市场标识"},
    {Lookup::CachedOrders, std::nullopt, &s::kCacheOrderIf, "请先输入报单编号、合约代码或交易日"},
    {Lookup::CachedTrades, std::nullopt, &s::kCacheTradeIf, "请先输入报单编号、合约代码或交易日"},
};

// Finds the box that a lookup reads. A row without `by` matches whatever the caller passes:
// today's orders by instrument finds the single box of that list, while products by day finds
// nothing and gives null.
const QueryBox* BoxOf(Lookup list, LookupBy by) {
  for (const QueryBox& box : kQueryBoxes) {
    if (box.list == list && (!box.by || *box.by == by)) return &box;
  }
  return nullptr;
}

}  // namespace

void InstrumentDesk::AskConfig(ConfigQuery query) {
  for (const ConfigRow& row : kConfigRows) {
    if (row.query != query) continue;
    // The output list takes only answers of the kind it shows, so it is switched before the query
    // goes out; otherwise early answers could be turned away.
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
  // Kept apart from the session's password until the front accepts the change; the dispatcher's
  // UserPasswordUpdate then takes it over. It is stored before the request is posted because the
  // answer arrives on another thread.
  state_.SetPendingPassword(newPassword);
  // The current password is read now and travels with the step, whatever the session's password is
  // when the lane runs it.
  sink_.Post({Step("修改交易账户密码", [current = state_.Password(), newPassword](LibraryWrapper& l) {
                return l.ReqUserPasswordUpdate(current, newPassword);
              })},
             true);
}

// Gives the text to show, or nothing when no day was typed. A day without a statement also gives a
// text, the message that none was found, so the caller can't tell the two apart by the optional.
std::optional<std::string> InstrumentDesk::StatementOfDay(const std::string& dayText) {
  const std::string day(Trimmed(dayText));
  if (day.empty()) {
    if (status) status("请输入要查看的结算单交易日");
    return std::nullopt;
  }
  // Saved before the lookup, so a day that has no statement is remembered too.
  settings_.Write(setting::kSettlementDay, day);
  std::string text;
  if (!lib_.SettlementText(day, &text)) return std::string("没有找到指定交易日的结算单信息！");
  return text;
}

// Leaves confirmOnStatement as it is: while it is true, the dispatcher confirms the statement as
// soon as its last piece arrives.
void InstrumentDesk::AskStatement() {
  sink_.Post({Step("请求结算单", [](LibraryWrapper& l) { return l.ReqQrySettlementInfo(); })}, false);
}

void InstrumentDesk::AskStatementToReview() {
  // Must be cleared before the request is posted. The dispatcher sets it back to true with the
  // last piece, so this holds back the confirmation of one statement only.
  state_.confirmOnStatement.store(false);
  sink_.Post({Step("请求结算单", [](LibraryWrapper& l) { return l.ReqQrySettlementInfo(); })}, false);
}

void InstrumentDesk::ConfirmStatement() {
  // Switched first, so that the record answering the confirmation is accepted by the list.
  lists_.output.Show(OutputKind::Confirmation);
  ConfirmReviewed(0);
}

// Urgent, so it goes ahead of waiting queries. The ID is the one that ShowSettlement hands to the
// view with the statement.
void InstrumentDesk::ConfirmReviewed(int settlementId) {
  sink_.Post({Step("结算单确认", [settlementId](LibraryWrapper& l) { return l.ReqSettlementInfoConfirm(settlementId); })},
             true);
}

// Sends nothing: it builds the question for the trader and the ID that RemoveParked needs after a
// yes. A row without an ID can't be named to the front and gives no removal.
std::optional<ParkedRemoval> InstrumentDesk::RemovalOf(const ParkedRecord& row) const {
  if (row.parked.ParkedOrderID[0] == '\0') return std::nullopt;
  const std::string id = FieldText(row.parked.ParkedOrderID);
  return ParkedRemoval{id, "是否立即删除预埋单？\r\n" + FieldText(row.parked.InstrumentID) + " 预埋单 " + id};
}

// The list is asked again once the front has the deletion.
void InstrumentDesk::RemoveParked(const ParkedRemoval& removal) {
  // The deletion stands first in the list of steps; a query sent ahead of it would bring the
  // deleted row back.
  sink_.Post({Step("删除预埋单", [id = removal.parkedOrderId](LibraryWrapper& l) { return l.ReqRemoveParkedOrder(id); },
                   kPauseMs),
              Step("查询预埋单", [](LibraryWrapper& l) { return l.ReqQryParkedOrder(""); })},
             true);
}

// Turns what was typed into search conditions and fills one field at most: " rb2410 " by
// instrument gives instrument "rb2410" and leaves the others empty. No result means that the
// lookup must not run.
std::optional<InstrumentDesk::Criteria> InstrumentDesk::Typed(Lookup list, LookupBy by, const std::string& typed) {
  Criteria criteria;
  // Asking for everything reads no box and changes no setting; the empty conditions restrict
  // nothing.
  if (by == LookupBy::All) return criteria;
  const QueryBox* box = BoxOf(list, by);
  if (box == nullptr) return std::nullopt;  // no such box on the page
  const std::string text(Trimmed(typed));
  if (text.empty()) {
    if (status) status(box->missing);
    return std::nullopt;
  }
  // Written only when there is text, so an empty box doesn't wipe the saved value.
  settings_.Write(*box->key, text);
  switch (by) {
    case LookupBy::Number: criteria.number = text; break;
    case LookupBy::Instrument: criteria.instrument = text; break;
    case LookupBy::Product: criteria.product = text; break;
    case LookupBy::Exchange: criteria.exchange = text; break;
    case LookupBy::Day: criteria.day = text; break;
    case LookupBy::All: break;
  }
  return criteria;
}

// Replaces the whole list even when nothing was found, so rows of an earlier search don't stay
// under the new conditions.
template <class R>
void InstrumentDesk::ShowFound(ListModel<R>& list, std::vector<R> records) {
  if (records.empty() && status) status("缓存中没有符合条件的记录");
  list.SetAll(std::move(records));
}

// `fromFront` matters for products and instruments only: today's orders and trades are always
// asked from the front, the cached lists always read from the cache. `productClass` is used only
// when products are asked from the front.
void InstrumentDesk::LookUp(Lookup list, LookupBy by, const std::string& typed, bool fromFront, int productClass) {
  const std::optional<Criteria> found = Typed(list, by, typed);
  if (!found) return;
  const Criteria& c = *found;
  switch (list) {
    case Lookup::TodayOrders:
    case Lookup::TodayTrades: {
      const bool orders = list == Lookup::TodayOrders;
      const int id = orders ? kTodayOrdersList : kTodayTradesList;
      // Answers are added row by row as they arrive, so the old rows have to go before the query
      // is sent.
      lists_.Find(id)->Clear();
      // Orders and trades are asked the same way: (instrument, number) with empty times.
      AskForList(orders ? "查询报单" : "查询成交", id, [orders, c](LibraryWrapper& l) {
        return orders ? l.ReqQryOrder(c.instrument, c.number, "", "") : l.ReqQryTrade(c.instrument, c.number, "", "");
      });
      return;
    }
    case Lookup::Products:
      lists_.products.Clear();
      if (fromFront) {
        AskForList("查询品种", kProductsList,
                   [c, productClass](LibraryWrapper& l) { return l.ReqQryProduct(c.exchange, productClass, c.product); });
      } else {
        ShowFound(lists_.products, CachedProducts(lib_, c.exchange, c.product));
      }
      return;
    case Lookup::Instruments: {
      lists_.instruments.Clear();
      if (fromFront) {
        AskForList("查询合约", kInstrumentsList,
                   [c](LibraryWrapper& l) { return l.ReqQryInstrument(c.exchange, c.product, c.instrument); });
        return;
      }
      std::vector<InstrumentRecord> shown;
      for (auto& record : CachedInstruments(lib_, c.exchange, c.product, c.instrument)) {
        // The dispatcher applies the same test to instruments from the front, so both sources
        // follow the options switch alike.
        if (ShowsInstrument(record, state_.showOptions.load())) shown.push_back(record);
      }
      ShowFound(lists_.instruments, std::move(shown));
      return;
    }
    case Lookup::CachedOrders: {
      std::vector<OrderRecord> records;
      for (const auto& o : CachedOrders(lib_, c.day, c.instrument, c.number)) {
        records.push_back({o, names_.OfInstrument(FieldText(o.InstrumentID))});
      }
      ShowFound(lists_.cachedOrders, std::move(records));
      return;
    }
    case Lookup::CachedTrades: {
      std::vector<TradeRecord> records;
      for (const auto& t : CachedTrades(lib_, c.day, c.instrument, c.number)) {
        records.push_back({t, names_.OfInstrument(FieldText(t.InstrumentID))});
      }
      ShowFound(lists_.cachedTrades, std::move(records));
      return;
    }
  }
}

// The setting keeps the choice, and the atomic flag carries it to the callback thread. Lists
// already filled are not filtered again.
void InstrumentDesk::ShowOptions(bool on) {
  settings_.WriteFlag(s::kIsViewContract, on);
  state_.showOptions.store(on);
}

// Gives an error text, or nothing when the login is under way. With the same front and investor
// still connected it only posts the login; otherwise it connects, and the dispatcher's FrontReady
// posts the login later.
std::optional<std::string> InstrumentDesk::LogIn(const std::string& front, const std::string& investor,
                                                 const std::string& password) {
  // Stored first, because FrontReady's login step reads the password from the session state.
  state_.SetPassword(password);
  const SessionState::Connection connected = state_.CurrentConnection();
  if (state_.frontReady.load() && front == connected.front && investor == connected.investor) {
    sink_.Post({Step("用户登录", [password](LibraryWrapper& l) { return l.ReqUserLogin(password); })}, true);
    return std::nullopt;
  }
  // A recorded front means that the library has been connected before and must be restarted for
  // another connection. Without a restart callback the result counts as 0.
  if (!connected.front.empty()) {
    const std::int32_t r = restartLibrary ? restartLibrary() : 0;
    if (r == -1 || r == -2) return "交易接口初始化失败，返回值：" + std::to_string(r);
    // The restarted library has no ready front yet; a flag left true could send a later attempt
    // down the short path above.
    state_.frontReady.store(false);
  }
  const std::int32_t r = lib_.Connect(front, settings_.Read(s::kAppId), settings_.Read(s::kAuthCode),
                                      settings_.Read(s::kBrokerId), investor);
  if (r != 0) return "连接交易前置失败，返回值：" + std::to_string(r);
  // Recorded only after Connect has succeeded, so a failed attempt is never taken for the current
  // connection.
  state_.SetConnection({front, investor});
  return std::nullopt;
}

// True when a logout request was posted and its answer will end the session; false when no front
// was ready and the session was ended here.
bool InstrumentDesk::Logout() {
  // Polling stops before the waiting requests are dropped, or the poller could put a new query on
  // the emptied lane.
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
