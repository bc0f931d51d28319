/*
 * Turns library notifications into work for the window thread. A table finds the handler for a
 * code; it runs on the library's callback thread, copies the record, decodes its texts, prepares
 * any list row and pushes a closure that fills a list or calls the view. The closures run later,
 * so they hold copies of the data, not the notification's pointers. SessionState is shared with
 * the other threads and is updated at once, ahead of the queued work. The handlers also move the
 * session on through the lane: a ready front posts the login, the login posts the confirmation
 * query, and a complete statement may post its confirmation.
 */
#include "demo/core/dispatcher.h"

#include <algorithm>
#include <array>
#include <cstring>

#include "demo/core/gbk.h"
#include "demo/core/lists.h"
#include "demo/core/records.h"
#include "demo/core/trading_model.h"
#include "trader/orvex_ctp.h"

namespace orvex::client {
namespace {

// Message texts from the library (GBK), empty for a null pointer.
std::string DataText(const Notification& n) {
  return n.data == nullptr ? std::string() : GbkToUtf8(static_cast<const char*>(n.data));
}

// Reads `info` as a pointer to text. Use it only for codes that carry one there, since for others
// the same field is a plain number.
std::string InfoText(const Notification& n) {
  return n.info == 0 ? std::string() : GbkToUtf8(reinterpret_cast<const char*>(n.info));
}

// Reads `info` as a number instead: 3 gives "错误编号：3", a line break and the text in `data`.
std::string ErrorNumberText(const Notification& n) {
  return "错误编号：" + std::to_string(n.info) + "\r\n" + DataText(n);
}

// Gives a market data block back to the library when the handling is done, whatever happens.
class BlockGuard {
 public:
  BlockGuard(LibraryWrapper& lib, void* block) : lib_(lib), block_(block) {}
  ~BlockGuard() { lib_.ReleaseBlock(block_); }
  // A copy would release the same block a second time.
  BlockGuard(const BlockGuard&) = delete;
  BlockGuard& operator=(const BlockGuard&) = delete;

 private:
  LibraryWrapper& lib_;
  void* block_;
};

}  // namespace

// Codes missing here (bank returns, rates the client does not show, parked actions, notices,
// statuses) are ignored, as are unknown codes.
#define ORVEX_ROUTE(code, handler, kind) {code, &Dispatcher::handler, Kind::kind}

// The first row with the code wins, and several codes may share a handler. The kind tells who
// checks the notification: for Record rows OnNotification does it before the handler runs, while
// Event handlers get it unchecked and must look at `info` and `data` themselves.
const Dispatcher::Route Dispatcher::kRoutes[] = {
    ORVEX_ROUTE(NOTIFY_STATUS, Status, Event),
    ORVEX_ROUTE(NOTIFY_FRONT_READY, FrontReady, Event),
    ORVEX_ROUTE(NOTIFY_AUTHENTICATE, Authenticate, Event),
    ORVEX_ROUTE(NOTIFY_LOGIN, Login, Event),
    ORVEX_ROUTE(NOTIFY_SETTLEMENT_INFO, SettlementInfo, Record),
    ORVEX_ROUTE(NOTIFY_SETTLEMENT_CONFIRM, SettlementConfirm, Event),
    ORVEX_ROUTE(NOTIFY_ERROR, Error, Event),
    ORVEX_ROUTE(NOTIFY_LOGOUT, Logout, Event),
    ORVEX_ROUTE(NOTIFY_QRY_SETTLEMENT_CONFIRM, QrySettlementConfirm, Event),
    ORVEX_ROUTE(NOTIFY_QRY_INVESTOR, Investor, Record),
    ORVEX_ROUTE(NOTIFY_QRY_TRADING_CODE, TradingCode, Record),
    ORVEX_ROUTE(NOTIFY_QRY_TRADING_ACCOUNT, Account, Record),
    ORVEX_ROUTE(NOTIFY_QRY_SEC_AGENT_ACCOUNT, Account, Record),
    ORVEX_ROUTE(NOTIFY_QRY_POSITION, Position, Record),
    ORVEX_ROUTE(NOTIFY_QRY_POSITION_DETAIL, Detail, Record),
    ORVEX_ROUTE(NOTIFY_QRY_ORDER, Order, Record),
    ORVEX_ROUTE(NOTIFY_QRY_TRADE, Trade, Record),
    ORVEX_ROUTE(NOTIFY_QRY_PARKED_ORDER, Parked, Record),
    ORVEX_ROUTE(NOTIFY_PARKED_ORDER_INSERT, Parked, Record),
    ORVEX_ROUTE(NOTIFY_QRY_BROKER_TRADING_PARAMS, BrokerParams, Record),
    ORVEX_ROUTE(NOTIFY_QRY_BROKER_TRADING_ALGOS, BrokerAlgos, Record),
    ORVEX_ROUTE(NOTIFY_USER_PASSWORD_UPDATE, UserPasswordUpdate, Record),
    ORVEX_ROUTE(NOTIFY_ACCOUNT_PASSWORD_UPDATE, AccountPasswordUpdate, Record),
    ORVEX_ROUTE(NOTIFY_QRY_EXCHANGE, Exchange, Record),
    ORVEX_ROUTE(NOTIFY_QRY_PRODUCT, Product, Record),
    ORVEX_ROUTE(NOTIFY_QRY_INSTRUMENT, Instrument, Record),
    ORVEX_ROUTE(NOTIFY_QRY_DEPTH_MARKET_DATA, MarketData, Record),
    ORVEX_ROUTE(NOTIFY_QRY_COMMISSION_RATE, Commission, Record),
    ORVEX_ROUTE(NOTIFY_QRY_MAX_ORDER_VOLUME, MaxVolume, Record),
    ORVEX_ROUTE(NOTIFY_QRY_MARGIN_RATE, MarginRate, Record),
    ORVEX_ROUTE(NOTIFY_RTN_ORDER, Order, Record),
    ORVEX_ROUTE(NOTIFY_RTN_TRADE, Trade, Record),
    // info is the ErrorID (never 0): the refused record after its error report.
    ORVEX_ROUTE(NOTIFY_REFUSED_ORDER, RefusedOrder, Record),
    ORVEX_ROUTE(NOTIFY_REFUSED_ACTION, RefusedAction, Record),
    ORVEX_ROUTE(NOTIFY_REFUSED_ACTION_RETURN, RefusedActionReturn, Record),
    ORVEX_ROUTE(NOTIFY_CONDITIONAL_ORDER_ERROR, ConditionalRefused, Record),
    // Answers the client keeps nothing of; their error reports still reach the status bar.
    ORVEX_ROUTE(NOTIFY_ORDER_INSERT, ReportOnStatusBar, Record),
    ORVEX_ROUTE(NOTIFY_ORDER_INSERT_ERROR, ReportOnStatusBar, Record),
    ORVEX_ROUTE(NOTIFY_ORDER_ACTION, ReportOnStatusBar, Record),
    ORVEX_ROUTE(NOTIFY_ORDER_ACTION_ERROR, ReportOnStatusBar, Record),
    ORVEX_ROUTE(NOTIFY_PARKED_ORDER_ACTION, ReportOnStatusBar, Record),
    ORVEX_ROUTE(NOTIFY_REMOVE_PARKED_ORDER, ReportOnStatusBar, Record),
};

#undef ORVEX_ROUTE

Dispatcher::Dispatcher(LibraryWrapper& lib, RequestLane& lane, SessionState& state, ProductNames& names,
                       EventQueue& queue, ClientView& view, ClientLists& lists, int confirmQueryDelayMs)
    : lib_(lib),
      lane_(lane),
      state_(state),
      names_(names),
      queue_(queue),
      view_(view),
      lists_(lists),
      confirmQueryDelayMs_(confirmQueryDelayMs) {}

// A position answer with `info` 0 is an error report and goes to the status bar path; with `info`
// set but no data it is dropped; otherwise it reaches Position. Record handlers rely on this and
// read `data` without a check of their own.
void Dispatcher::OnNotification(const Notification& n) {
  for (const Route& route : kRoutes) {
    if (route.code != n.code) continue;
    if (route.kind == Kind::Record) {
      if (n.info == 0) {
        ReportOnStatusBar(n);
        return;
      }
      if (n.data == nullptr) return;
    }
    (this->*route.handler)(n);
    return;
  }
}

void Dispatcher::ReportOnStatusBar(const Notification& n) {
  // This is also the handler of the order answers in the table. There a nonzero `info` means an
  // ordinary answer, of which nothing is shown.
  if (n.info != 0 || n.data == nullptr) return;
  // The text is decoded while the closure is built, when the pointer is still valid. The view is
  // captured by reference, here and below, so it must outlive the queued work.
  queue_.Push([&view = view_, code = n.code, text = DataText(n)] { view.Reported(code, text); });
}

void Dispatcher::ShowMessage(std::string text, std::string title) {
  queue_.Push([&view = view_, text = std::move(text), title = std::move(title)] { view.ShowMessage(text, title); });
}

// The configuration list shows answers of the kind its last query asked for.
void Dispatcher::Offer(OutputRecord record) {
  auto prepared = Prepare(OutputTable(OutputModel::KindOf(record)), std::move(record));
  // The closure is mutable so that the prepared row can be moved on; in a const closure std::move
  // would make a copy.
  queue_.Push([&lists = lists_, p = std::move(prepared)]() mutable { lists.output.Offer(std::move(p)); });
}

// Tells whether an answer belongs to the contract that is current now, not to the one that was
// current when the request was sent.
bool Dispatcher::IsCurrent(const Notification& n) const { return InfoText(n) == state_.CurrentInstrument(); }

// ---- session ---------------------------------------------------------------------------------

// The tags are compared as the library raises them (GBK).
void Dispatcher::Status(const Notification& n) {
  const char* tag = n.info == 0 ? "" : reinterpret_cast<const char*>(n.info);
  // The library's notes of each answer it handles say nothing to a trader.
  if (std::strcmp(tag, ORVEX_STATUS_TAG_DEBUG) == 0) return;
  if (std::strcmp(tag, ORVEX_STATUS_TAG_DISCONNECTED) == 0) {
    // Cleared here and not in the queued closure, so that LogIn stops taking the front for ready
    // before the window hears of the loss.
    state_.frontReady.store(false);
    queue_.Push([&view = view_] { view.Disconnected(); });
  } else if (std::strcmp(tag, ORVEX_STATUS_TAG_PRODUCTS) == 0 || std::strcmp(tag, ORVEX_STATUS_TAG_INSTRUMENTS) == 0) {
    // Names looked up from now on come from the rewritten files. It happens before the view is
    // told, so a view that reloads at once doesn't get the old ones.
    names_.Forget();
    queue_.Push([&view = view_] { view.ReferenceFilesUpdated(); });
  }
  // Disconnections and rewritten files come through here as well: their text is shown after the
  // view has been told. Only the debug notes stop earlier.
  queue_.Push([&view = view_, text = DataText(n)] { view.ShowStatus(text); });
}

void Dispatcher::FrontReady(const Notification& n) {
  queue_.Push([&view = view_, text = DataText(n)] { view.ShowStatus(text); });
  // Only the value 1 makes the front usable; for other values the text is all there is to pass on.
  if (n.info != 1) return;
  state_.frontReady.store(true);
  // The password is read when the step runs, not when it is posted. After a reconnection this logs
  // in again without the trader, with the latest password stored.
  lane_.Post(LaneStep{"用户登录", [this] { return lib_.ReqUserLogin(state_.Password()); }}, true);
}

void Dispatcher::Authenticate(const Notification& n) {
  if (n.info == 0) {
    // With the flag down, the next LogIn connects afresh, with the application and authorisation
    // codes from the settings, and doesn't just repeat the login request.
    state_.frontReady.store(false);
    queue_.Push([&view = view_, text = DataText(n)] { view.LoginRefused(text); });
    return;
  }
  queue_.Push([&view = view_, text = DataText(n)] { view.ShowStatus(text); });
}

void Dispatcher::Login(const Notification& n) {
  // For a refused login `data` holds the error text, not a login record, so this check must stay
  // ahead of Unpack.
  if (n.info < 1 || n.data == nullptr) {
    queue_.Push([&view = view_, text = DataText(n)] { view.LoginRefused(text); });
    return;
  }
  // A new login (also after a reconnection or on a new day) needs the day's confirmation.
  state_.settlementConfirmed.store(false);
  const auto login = Unpack<CThostFtdcRspUserLoginField>(n.data);
  // Stored before the view is told and before the next request is posted, so both find the new
  // login in place.
  state_.SetLogin({FieldText(login.BrokerID), FieldText(login.UserID), FieldText(login.TradingDay)});
  queue_.Push([&view = view_, login] { view.LoggedIn(login); });
  // Its answer comes to QrySettlementConfirm, which sets settlementConfirmed again if the day is
  // already confirmed.
  lane_.Post(LaneStep{"查询结算确认", [this] { return lib_.ReqQrySettlementInfoConfirm(); }}, false,
             confirmQueryDelayMs_);
}

// Pieces of one text cut at byte counts: joined as they came, converted once.
void Dispatcher::SettlementInfo(const Notification& n) {
  const auto piece = Unpack<CThostFtdcSettlementInfoField>(n.data);
  // A field filled to its last byte may have no terminator, hence the bounded length. A GBK
  // character takes two bytes and can be cut in half between pieces; converting each piece alone
  // would spoil both halves.
  settlementGbk_.append(piece.Content, strnlen(piece.Content, sizeof piece.Content));
  settlementId_ = piece.SettlementID;
  // Until the last piece arrives, the text collected so far stays in the member for the next call.
  if (n.isLast != 1) return;
  std::string text = GbkToUtf8(settlementGbk_);
  // Emptied for the next statement, which would otherwise be added to this one.
  settlementGbk_.clear();
  const int id = settlementId_;
  queue_.Push([&view = view_, text = std::move(text), id] { view.ShowSettlement(text, id); });
  // A statement asked for to be read first is confirmed by the trader.
  if (!state_.confirmOnStatement.exchange(true)) return;
  // Reached when the flag was true. The exchange above reads it and sets it to true in one step,
  // so a statement asked for review skips this once and later ones are confirmed again. The ID
  // comes from the last piece.
  lane_.Post(LaneStep{"结算单确认", [this, id] { return lib_.ReqSettlementInfoConfirm(id); }}, true);
}

// The answer to a confirmation that was sent. A failure takes the flag back, unlike a failed query
// in QrySettlementConfirm, which leaves it as it was.
void Dispatcher::SettlementConfirm(const Notification& n) {
  if (n.info == 1 && n.data != nullptr) {
    Offer(Unpack<CThostFtdcSettlementInfoConfirmField>(n.data));
    state_.settlementConfirmed.store(true);
    return;
  }
  state_.settlementConfirmed.store(false);
  ShowMessage(ErrorNumberText(n), "CTP错误通知");
}

void Dispatcher::QrySettlementConfirm(const Notification& n) {
  if (n.info != 1 || n.data == nullptr) {
    ShowMessage(ErrorNumberText(n), "CTP错误通知");
    return;
  }
  // Offered like a fresh confirmation; the output list takes it only while it shows that kind.
  Offer(Unpack<CThostFtdcSettlementInfoConfirmField>(n.data));
  state_.settlementConfirmed.store(true);
}

void Dispatcher::Error(const Notification& n) {
  queue_.Push([&view = view_, number = static_cast<int>(n.info), text = DataText(n)] { view.ErrorReported(number, text); });
}

// The value 1 means that the session is over. frontReady stays as it is, so a new LogIn with the
// same front and investor needs only the login request. Any other value is shown as an error, and
// the session state stays unchanged.
void Dispatcher::Logout(const Notification& n) {
  if (n.info == 1) {
    state_.settlementConfirmed.store(false);
    queue_.Push([&view = view_] { view.LoggedOut(); });
    return;
  }
  ShowMessage("登出错误：" + std::to_string(n.info) + "\r\n" + DataText(n), "CTP登出错误");
}

// ---- account, positions, orders ----------------------------------------------------------------

void Dispatcher::Investor(const Notification& n) {
  const auto record = Unpack<CThostFtdcInvestorField>(n.data);
  InvestorInfo investor{FieldText(record.InvestorID), FieldText(record.BrokerID), FieldText(record.InvestorName)};
  queue_.Push([&view = view_, investor = std::move(investor)] { view.TakeInvestor(investor); });
}

// Serves the investor's own account query and the agent account query; the view gets the same kind
// of record for both.
void Dispatcher::Account(const Notification& n) {
  const auto account = Unpack<CThostFtdcTradingAccountField>(n.data);
  queue_.Push([&view = view_, account] { view.TakeAccount(account); });
}

void Dispatcher::Position(const Notification& n) {
  const auto position = Unpack<CThostFtdcInvestorPositionField>(n.data);
  const std::string instrument = FieldText(position.InstrumentID);
  // The name and the volume multiple are looked up here, so the row is complete before it reaches
  // the window thread.
  auto p = Prepare(PositionsTable(),
                   PositionRecord{position, names_.OfInstrument(instrument), names_.VolumeMultiple(instrument)});
  queue_.Push([&lists = lists_, p = std::move(p)]() mutable { PutPosition(lists, std::move(p)); });
}

void Dispatcher::Detail(const Notification& n) {
  const auto detail = Unpack<CThostFtdcInvestorPositionDetailField>(n.data);
  auto p = Prepare(DetailsTable(), DetailRecord{detail, names_.OfInstrument(FieldText(detail.InstrumentID))});
  queue_.Push([&lists = lists_, &view = view_, p = std::move(p)]() mutable {
    // The row goes in first, because the view may read the list as soon as it is told.
    PutDetail(lists, std::move(p));
    view.DetailsArrived();
  });
}

void Dispatcher::Order(const Notification& n) {
  const auto order = Unpack<CThostFtdcOrderField>(n.data);
  auto p =
      Prepare(OrdersTable(kTodayOrdersList), OrderRecord{order, names_.OfInstrument(FieldText(order.InstrumentID))});
  // An answer to the trader's query is no news: only returns move the session on.
  queue_.Push([&lists = lists_, &view = view_, p = std::move(p), live = n.code == NOTIFY_RTN_ORDER] {
    // The row is passed on without a move, because its record is still needed for the view below.
    PutOrder(lists, p);
    if (live) view.OrderArrived(p.record.order);
  });
}

void Dispatcher::Trade(const Notification& n) {
  const auto trade = Unpack<CThostFtdcTradeField>(n.data);
  auto p =
      Prepare(TradesTable(kTodayTradesList), TradeRecord{trade, names_.OfInstrument(FieldText(trade.InstrumentID))});
  queue_.Push([&lists = lists_, &view = view_, p = std::move(p), live = n.code == NOTIFY_RTN_TRADE]() mutable {
    // Copied out before the row is moved into the list; afterwards `p` no longer holds a usable
    // record.
    const CThostFtdcTradeField trade = p.record.trade;
    lists.todayTrades.Put(std::move(p));
    // Rows that answer a query fill the list in silence. Only a trade return is passed on to the
    // view, and so to the desk.
    if (live) view.TradeArrived(trade);
  });
}

// Also handles the answer to a newly placed parked order, so its row appears without asking for
// the whole list again.
void Dispatcher::Parked(const Notification& n) {
  const auto parked = Unpack<CThostFtdcParkedOrderField>(n.data);
  auto p = Prepare(ParkedTable(), ParkedRecord{parked, names_.OfInstrument(FieldText(parked.InstrumentID))});
  queue_.Push([&lists = lists_, p = std::move(p)]() mutable { lists.parked.Put(std::move(p)); });
}

// ---- refused requests ----------------------------------------------------------------------------

namespace {

// A refused cancel (the input order action, or the order action of its error return).
template <class Action>
RefusedRecord RefusedCancel(const Notification& n) {
  const auto a = Unpack<Action>(n.data);
  // The values are matched to the members of RefusedRecord by position. Many of them are strings,
  // so a changed order in the struct would still compile and put texts in the wrong places.
  return {n.code,          static_cast<int>(n.info), FieldText(a.OrderRef), FieldText(a.InstrumentID),
          FieldText(a.ExchangeID), FieldText(a.OrderSysID), a.SessionID,   "", ""};
}

}  // namespace

void Dispatcher::RefusedOrder(const Notification& n) {
  const auto o = Unpack<CThostFtdcInputOrderField>(n.data);
  // The system number stays empty and the session 0 here, so the order reference and the contract
  // are what tie this refusal to its request. The description is built from the order itself,
  // which a refused cancel doesn't have.
  PushRefused({n.code, static_cast<int>(n.info), FieldText(o.OrderRef), FieldText(o.InstrumentID),
               FieldText(o.ExchangeID), "", 0, Describe(TicketOf(o)), ""});
}

void Dispatcher::RefusedAction(const Notification& n) {
  PushRefused(RefusedCancel<CThostFtdcInputOrderActionField>(n));
}

void Dispatcher::RefusedActionReturn(const Notification& n) {
  PushRefused(RefusedCancel<CThostFtdcOrderActionField>(n));
}

// A conditional order the front refused when it triggered (it cancels the order as well).
void Dispatcher::ConditionalRefused(const Notification& n) {
  const auto o = Unpack<CThostFtdcErrorConditionalOrderField>(n.data);
  // The error number comes from the record, not from `info` as in the other refusals, and this is
  // the one case that fills in the reason.
  PushRefused({n.code, o.ErrorID, FieldText(o.OrderRef), FieldText(o.InstrumentID), FieldText(o.ExchangeID),
               FieldText(o.OrderSysID), o.SessionID, Describe(TicketOf(o)), FieldText(o.ErrorMsg)});
}

// Pushed onto the same queue as the error report raised before it, so the view gets the report
// first and then the record that explains it.
void Dispatcher::PushRefused(RefusedRecord r) {
  queue_.Push([&view = view_, r = std::move(r)] { view.RefusedRecordArrived(r); });
}

// ---- configuration output ---------------------------------------------------------------------

void Dispatcher::Exchange(const Notification& n) { Offer(Unpack<CThostFtdcExchangeField>(n.data)); }

void Dispatcher::TradingCode(const Notification& n) { Offer(Unpack<CThostFtdcTradingCodeField>(n.data)); }

// The margin price type also prices the quote board's margins.
void Dispatcher::BrokerParams(const Notification& n) {
  const auto params = Unpack<CThostFtdcBrokerTradingParamsField>(n.data);
  // Set on the callback thread through an atomic, so the new type is in force before the window
  // handles the record.
  state_.marginPriceType.store(params.MarginPriceType);
  Offer(params);
}

void Dispatcher::BrokerAlgos(const Notification& n) { Offer(Unpack<CThostFtdcBrokerTradingAlgosField>(n.data)); }

// Runs only for an accepted change: an error report has `info` 0 and goes to the status bar path.
// The pending password is taken out of the state, so a further answer finds nothing and changes
// nothing.
void Dispatcher::UserPasswordUpdate(const Notification&) {
  std::string password = state_.TakePendingPassword();
  if (password.empty()) return;
  // From here on an automatic login after a reconnection uses the new password; the old one would
  // be refused.
  state_.SetPassword(password);
  queue_.Push([&view = view_, password = std::move(password)] { view.LoginPasswordChanged(password); });
}

void Dispatcher::AccountPasswordUpdate(const Notification&) {
  queue_.Push([&view = view_] { view.ShowStatus("资金账户密码修改成功"); });
}

// ---- reference data and market ------------------------------------------------------------------

void Dispatcher::Product(const Notification& n) {
  auto p = Prepare(ProductsTable(), Unpack<CThostFtdcProductField>(n.data));
  queue_.Push([&lists = lists_, p = std::move(p)]() mutable { lists.products.Put(std::move(p)); });
}

void Dispatcher::Instrument(const Notification& n) {
  const auto instrument = Unpack<CThostFtdcInstrumentField>(n.data);
  // Independent of the filter below: an option chosen as the current contract reaches the view
  // even while options are hidden from the list.
  if (IsCurrent(n)) queue_.Push([&view = view_, instrument] { view.TakeInstrument(instrument); });
  // Tested before the row is prepared, so a hidden instrument costs no formatting. The flag may
  // change while answers are coming in, and each record follows its value at that moment.
  if (!ShowsInstrument(instrument, state_.showOptions.load())) return;
  auto p = Prepare(InstrumentsTable(), instrument);
  queue_.Push([&lists = lists_, p = std::move(p)]() mutable { lists.instruments.Put(std::move(p)); });
}

void Dispatcher::MarketData(const Notification& n) {
  // Created first, so that the early return below and an unknown contract give the block back too.
  // The records are copied out of it, so nothing queued points into it after the release.
  const BlockGuard release(lib_, n.data);
  const std::string key = InfoText(n);
  // With no contract chosen the current instrument is empty as well, and an empty key would match
  // it.
  if (key.empty()) return;
  // At most one receiver gets the data, and the current contract comes first: one that is both
  // current and closing is delivered through TakeMarket only. Data for other contracts is dropped
  // without being copied.
  if (key == state_.CurrentInstrument()) {
    const auto market = Unpack<CThostFtdcDepthMarketDataField>(n.data);
    queue_.Push([&view = view_, market] { view.TakeMarket(market); });
  } else if (key == state_.ClosingInstrument()) {
    const auto market = Unpack<CThostFtdcDepthMarketDataField>(n.data);
    queue_.Push([&view = view_, market] { view.TakeClosingMarket(market); });
  } else if (state_.InSurvey(key)) {
    const auto market = Unpack<CThostFtdcDepthMarketDataField>(n.data);
    queue_.Push([&view = view_, market] { view.TakeSurveyMarket(market); });
  }
}

void Dispatcher::Commission(const Notification& n) {
  // Rates can arrive after the trader has moved on. If rb2410 was asked for and au2412 is current
  // by now, the answer is dropped, so it can't be applied to the wrong contract.
  if (!IsCurrent(n)) return;
  const auto rate = Unpack<CThostFtdcInstrumentCommissionRateField>(n.data);
  queue_.Push([&view = view_, rate] { view.TakeCommission(rate); });
}

void Dispatcher::MaxVolume(const Notification& n) {
  // The volume limit belongs to one contract; a late answer for the former one must not reach the
  // desk.
  if (!IsCurrent(n)) return;
  const auto volume = Unpack<CThostFtdcQryMaxOrderVolumeField>(n.data);
  queue_.Push([&view = view_, volume] { view.TakeMaxVolume(volume); });
}

void Dispatcher::MarginRate(const Notification& n) {
  if (!IsCurrent(n)) return;
  const auto rate = Unpack<CThostFtdcInstrumentMarginRateField>(n.data);
  queue_.Push([&view = view_, rate] { view.TakeMarginRate(rate); });
}

}  // namespace orvex::client
