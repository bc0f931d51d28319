#include "demo/core/instrument_desk.h"

#include <algorithm>
#include <memory>
#include <utility>

#include "ThostFtdcUserApiDataType.h"
#include "demo/core/gbk.h"
#include "demo/core/lists.h"
#include "demo/core/rows.h"
#include "trader/orvex_ctp.h"

namespace orvex::client {
namespace {

namespace s = setting;

std::size_t Index(Refresh kind) { return static_cast<std::size_t>(kind); }

bool HasBook(const CThostFtdcDepthMarketDataField& m) {
  const Quote q = Quote::Of(m, 0);
  return q.bid.has_value() || q.ask.has_value();
}

bool IsClose(char offset) { return offset != THOST_FTDC_OF_Open; }

bool Finished(char status) {
  return status == THOST_FTDC_OST_Canceled || status == THOST_FTDC_OST_AllTraded ||
         status == THOST_FTDC_OST_PartTradedNotQueueing || status == THOST_FTDC_OST_NoTradeNotQueueing;
}

std::string SysKey(const char* exchange, const char* sysId) { return std::string(exchange) + "_" + sysId; }

}  // namespace

InstrumentDesk::InstrumentDesk(Deps d)
    : lib_(d.lib),
      sink_(d.sink),
      clock_(d.clock),
      queue_(d.queue),
      state_(d.state),
      lists_(d.lists),
      names_(d.names),
      refs_(d.refs),
      settings_(d.settings),
      messages_(d.messages) {
  // Until the files confirm it, the stored code is the current contract's name.
  currentId_ = settings_.Read(s::kOrderCode);
  currentId_.copy(board_.instrument.InstrumentID, sizeof board_.instrument.InstrumentID - 1);
  state_.SetCurrentInstrument(currentId_);
  state_.showOptions.store(settings_.Flag(s::kIsViewContract));
}

// ---- steps ------------------------------------------------------------------------------------

LaneStep InstrumentDesk::Step(std::string name, std::function<std::int32_t(LibraryWrapper&)> call, int pauseAfterMs) {
  return LaneStep{std::move(name), [&lib = lib_, call = std::move(call)] { return call(lib); }, pauseAfterMs};
}

LaneStep InstrumentDesk::SentStep(std::string name, std::function<std::int32_t(LibraryWrapper&)> call,
                                  std::function<void()> onSent, int pauseAfterMs) {
  return LaneStep{std::move(name),
                  [&lib = lib_, &queue = queue_, call = std::move(call), onSent = std::move(onSent)] {
                    const std::int32_t r = call(lib);
                    queue.Push(onSent);
                    return r;
                  },
                  pauseAfterMs};
}

// Empties a list in the order of the notifications around it: after every answer that came
// before the query sent next.
LaneStep InstrumentDesk::ClearStep(int list) {
  return LaneStep{"清空列表", [&queue = queue_, &lists = lists_, list] {
                    queue.Push([&lists, list] { lists.Find(list)->Clear(); });
                    return 0;
                  }};
}

std::vector<LaneStep> InstrumentDesk::RefreshSteps(Refresh kind) {
  using L = LibraryWrapper;
  switch (kind) {
    case Refresh::CloseLimits: {
      std::vector<LaneStep> steps;
      if (currentId_.empty()) return steps;
      for (Request& r : CloseLimitQueries(Current())) steps.push_back(Step(std::move(r.name), std::move(r.call)));
      return steps;
    }
    case Refresh::Account:
      return {Step("查询资金", [](L& l) { return l.ReqQryTradingAccount(); })};
    case Refresh::Positions:
      return {Step("查询持仓", [](L& l) { return l.ReqQryInvestorPosition(""); })};
    case Refresh::Details:
      return {ClearStep(kDetailsList),
              Step("查询持仓明细", [](L& l) { return l.ReqQryInvestorPositionDetail(""); })};
    case Refresh::Orders:
      return {Step("查询报单", [](L& l) { return l.ReqQryOrder("", "", "", ""); })};
    case Refresh::Parked:
      return {Step("查询预埋单", [](L& l) { return l.ReqQryParkedOrder(""); })};
    case Refresh::Exchanges:
      return {Step("查询交易所", [](L& l) { return l.ReqQryExchange(""); })};
  }
  return {};
}

void InstrumentDesk::Ask(Refresh kind) {
  std::atomic<bool>& waiting = waitingRefresh_[Index(kind)];
  if (waiting.exchange(true)) return;
  std::vector<LaneStep> steps = RefreshSteps(kind);
  if (steps.empty()) {
    waiting.store(false);
    return;
  }
  // From the moment it is sent, a new reason to refresh asks again. The lane calls a step
  // again while the SDK turns it away as busy: only the first call frees the kind, or a retry
  // of this job would free the next one's and let a burst pile refreshes up behind each other.
  steps.front().call = [&waiting, first = std::make_shared<bool>(true), call = std::move(steps.front().call)] {
    if (std::exchange(*first, false)) waiting.store(false);
    return call();
  };
  // The close limits (answered at once, never paced by the library) are what a trader closing
  // waits for: they go ahead of the money and positions, whose queries the library paces.
  sink_.Post(std::move(steps), kind == Refresh::CloseLimits);
}

void InstrumentDesk::AskForList(const std::string& name, int list, std::function<std::int32_t(LibraryWrapper&)> call) {
  sink_.Post({SentStep(name, std::move(call),
                       [this, name, list] {
                         clock_.After(kAnswerWaitMs, [this, name, list] {
                           if (lists_.Find(list)->Count() == 0 && status) status("查询没有返回记录：" + name);
                         });
                       })},
             false);
}

// ---- the current contract -----------------------------------------------------------------------

void InstrumentDesk::Changed() {
  if (boardChanged) boardChanged();
}

void InstrumentDesk::ResetBoard(const CThostFtdcInstrumentField& instrument) {
  board_.instrument = instrument;
  board_.market = CThostFtdcDepthMarketDataField{};
  board_.commission = CThostFtdcInstrumentCommissionRateField{};
  board_.marginRate.reset();
  board_.closeLimits.Reset();
  lastMarketAt_.clear();
}

bool InstrumentDesk::SetCurrent(const std::string& code) {
  const auto record = FindListedInstrument(lib_, code);
  if (!record) return false;
  const std::string id = FieldText(record->InstrumentID);
  const bool other = id != currentId_;
  if (other) {
    ResetBoard(*record);
  } else {
    board_.instrument = *record;
  }
  productName_ = names_.OfProduct(FieldText(record->ProductID));
  currentId_ = id;
  state_.SetCurrentInstrument(id);
  settings_.Write(s::kOrderCode, id);
  std::vector<LaneStep> steps;
  for (Request& r : InstrumentQueries(InstrumentFacts::Of(*record))) {
    steps.push_back(Step(std::move(r.name), std::move(r.call), kPauseMs));
  }
  steps.back().pauseAfterMs = 0;
  sink_.Post(std::move(steps), false);
  if (other && contractChanged) contractChanged(id);
  Changed();
  return true;
}

BoardFigures InstrumentDesk::Figures() const {
  BoardFigures f = QuoteBoardFigures(board_, productName_);
  if (!Live()) GreyOut(f);
  return f;
}

std::optional<InstrumentFacts> InstrumentDesk::Facts(const std::string& instrument) const {
  if (!instrument.empty() && instrument == currentId_ && board_.instrument.ExchangeID[0] != '\0') {
    return InstrumentFacts::Of(board_.instrument);
  }
  const auto record = FindInstrument(lib_, instrument);
  if (!record) return std::nullopt;
  return InstrumentFacts::Of(*record);
}

InstrumentFacts InstrumentDesk::FactsOrCode(const std::string& instrument) const {
  if (auto facts = Facts(instrument)) return *facts;
  InstrumentFacts bare;
  bare.id = instrument;
  return bare;
}

Holding InstrumentDesk::HoldingOf(const std::string& instrument, bool positionLong) const {
  return client::HoldingOf(lists_.positions.Records(), instrument, positionLong);
}

// ---- records ----------------------------------------------------------------------------------

void InstrumentDesk::TakeInstrument(const CThostFtdcInstrumentField& instrument) {
  if (FieldText(instrument.InstrumentID) != currentId_) return;
  board_.instrument = instrument;
  Changed();
}

void InstrumentDesk::TakeMarket(const CThostFtdcDepthMarketDataField& market) {
  // An answer still on its way when the contract changed is not the current one's.
  if (FieldText(market.InstrumentID) != currentId_) return;
  board_.market = market;
  board_.marginPriceType = state_.marginPriceType.load();
  lastMarketAt_ = messages_.Now();
  Changed();
  if (waiting_ && !waits_.empty() && waits_.front().instrument == currentId_ && HasBook(market)) {
    FinishWait(*Known(currentId_));
  }
}

void InstrumentDesk::TakeClosingMarket(const CThostFtdcDepthMarketDataField& market) {
  if (!waiting_ || waits_.empty() || FieldText(market.InstrumentID) != waits_.front().instrument) return;
  closing_ = market;
  // An empty book will not fill by waiting: the action says there is no opposite price.
  FinishWait(Quote::Of(market, FactsOrCode(waits_.front().instrument).tick));
}

void InstrumentDesk::TakeCommission(const CThostFtdcInstrumentCommissionRateField& rate) {
  board_.commission = rate;
  Changed();
}

void InstrumentDesk::TakeMaxVolume(const CThostFtdcQryMaxOrderVolumeField& volume) {
  if (FieldText(volume.InstrumentID) != currentId_) return;
  board_.closeLimits.Take(volume);
  Changed();
}

void InstrumentDesk::TakeMarginRate(const CThostFtdcInstrumentMarginRateField& rate) {
  board_.marginRate = rate;
  Changed();
}

void InstrumentDesk::TakeAccount(const CThostFtdcTradingAccountField& account) {
  board_.account = account;
  Changed();
}

bool InstrumentDesk::IsOwn(const CThostFtdcOrderField& order) const {
  if (frontId_ == 0 && sessionId_ == 0) return true;
  return order.FrontID == frontId_ && order.SessionID == sessionId_;
}

// A trade changes what may be closed, the money and the positions: each is asked again, once.
void InstrumentDesk::TradeArrived(const CThostFtdcTradeField& trade) {
  if (status) status(TradeText(trade));
  if (!activated_) return;
  if (FieldText(trade.InstrumentID) == currentId_) Ask(Refresh::CloseLimits);
  Ask(Refresh::Account);
  Ask(Refresh::Positions);

  // The open of a reversal follows its close's fills.
  const std::string key = SysKey(trade.ExchangeID, trade.OrderSysID);
  for (auto it = reversals_.begin(); it != reversals_.end(); ++it) {
    Reversal& r = it->second;
    const bool mine = r.sysKey.empty() ? it->first == FieldText(trade.OrderRef) : r.sysKey == key;
    if (!mine) continue;
    if (!r.fills.insert(FieldText(trade.TradeID) + " " + trade.Direction).second) return;
    const int lots = std::min(trade.Volume, r.closeVolume - r.opened);
    if (lots > 0) {
      Ticket open = r.open;
      open.volume = lots;
      r.opened += lots;
      SendTicket(open);
    }
    if (r.opened >= r.closeVolume) reversals_.erase(it);
    return;
  }
}

void InstrumentDesk::OrderArrived(const CThostFtdcOrderField& order) {
  const std::string ref = FieldText(order.OrderRef);
  const bool own = IsOwn(order);
  if (own) {
    auto answered = std::find_if(sent_.begin(), sent_.end(), [&](const Sent& s) { return !s.cancel && s.ref == ref; });
    if (answered != sent_.end()) sent_.erase(answered);
    if (status) status(OrderReturnText(order));
    // An exchange that refuses an order says so in its return: as prominent as the front's refusal.
    if (order.OrderSubmitStatus == THOST_FTDC_OSS_InsertRejected && refusedOrders_.insert(ref).second) {
      const auto named = ownOrders_.find(ref);
      messages_.Post("报单", 0,
                     "报单被拒：" + (named != ownOrders_.end() ? named->second : Describe(TicketOf(order))) + " —— " +
                         FieldText(order.StatusMsg),
                     MessageKind::Refusal);
    }
  }
  if (own) {
    if (auto it = reversals_.find(ref); it != reversals_.end()) {
      Reversal& r = it->second;
      if (order.OrderSysID[0] != '\0') r.sysKey = SysKey(order.ExchangeID, order.OrderSysID);
      // A close that ends without filling opens nothing for the lots it did not close.
      if (order.OrderStatus == THOST_FTDC_OST_Canceled || order.OrderStatus == THOST_FTDC_OST_NoTradeNotQueueing ||
          order.OrderStatus == THOST_FTDC_OST_PartTradedNotQueueing) {
        const int unfilled = r.closeVolume - order.VolumeTraded;
        if (unfilled > 0) {
          messages_.Post("反手", 0,
                         "反手的平仓 " + std::to_string(unfilled) + " 手未成交（" + FieldText(order.StatusMsg) +
                             "），这些手数不开反向仓：" + FieldText(order.InstrumentID),
                         MessageKind::Refusal);
        }
        r.closeVolume = order.VolumeTraded;
        if (r.opened >= r.closeVolume) reversals_.erase(it);
      }
    }
  }
  if (FieldText(order.InstrumentID) == currentId_ && IsClose(order.CombOffsetFlag[0]) && activated_) {
    Ask(Refresh::CloseLimits);
  }
  if (Finished(order.OrderStatus) && activated_) Ask(Refresh::Account);
}

// ---- refusals -----------------------------------------------------------------------------------

namespace {

bool IsCancelReport(std::int32_t code) { return code == NOTIFY_ORDER_ACTION || code == NOTIFY_ORDER_ACTION_ERROR; }

// The answer to this session's own request; the error returns travel the account's private flow.
bool IsAnswer(std::int32_t code) { return code == NOTIFY_ORDER_INSERT || code == NOTIFY_ORDER_ACTION; }

// Whether `record` is the refused request the library raises after the report `code`.
bool Follows(std::int32_t code, std::int32_t record) {
  switch (record) {
    case NOTIFY_REFUSED_ORDER:
      return code == NOTIFY_ORDER_INSERT || code == NOTIFY_ORDER_INSERT_ERROR;
    case NOTIFY_REFUSED_ACTION:
      return code == NOTIFY_ORDER_ACTION;
    case NOTIFY_REFUSED_ACTION_RETURN:
      return code == NOTIFY_ORDER_ACTION_ERROR;
    default:
      return false;
  }
}

// The report a record stands for when no report of its own came (a triggered conditional
// order's refusal has none).
std::int32_t ReportOf(std::int32_t record) {
  switch (record) {
    case NOTIFY_REFUSED_ACTION:
      return NOTIFY_ORDER_ACTION;
    case NOTIFY_REFUSED_ACTION_RETURN:
      return NOTIFY_ORDER_ACTION_ERROR;
    case NOTIFY_CONDITIONAL_ORDER_ERROR:
      return NOTIFY_CONDITIONAL_ORDER_ERROR;
    default:
      return NOTIFY_ORDER_INSERT_ERROR;
  }
}

// A cancel's order: by exchange and number, or, before the exchange numbered it, by reference.
std::string CancelKey(const RefusedRecord& r) {
  return r.orderSysId.empty() ? r.instrument + " " + r.orderRef : r.exchange + " " + r.orderSysId;
}

bool Cancels(const CancelTicket& t, const RefusedRecord& r) {
  if (t.sessionId != 0) return t.second == r.orderRef && (r.sessionId == 0 || r.sessionId == t.sessionId);
  return t.first == r.exchange && t.second == r.orderSysId;
}

}  // namespace

void InstrumentDesk::RequestRefused(std::int32_t code, const std::string& text) {
  if (code == NOTIFY_PARKED_ORDER_INSERT || code == NOTIFY_PARKED_ORDER_ACTION || code == NOTIFY_REMOVE_PARKED_ORDER) {
    messages_.Post("预埋单", ErrorNumberIn(text), "预埋单请求被拒：" + ErrorReasonIn(text), MessageKind::Refusal);
    return;
  }
  FlushReport();
  report_ = Report{code, text};
  const std::uint64_t generation = ++reportGeneration_;
  clock_.After(kRecordWaitMs, [this, generation] {
    if (generation == reportGeneration_) FlushReport();
  });
}

void InstrumentDesk::RefusedRecordArrived(const RefusedRecord& record) {
  if (report_ && Follows(report_->code, record.code)) {
    const Report report = std::move(*report_);
    report_.reset();
    ++reportGeneration_;
    Refused(report, &record);
    return;
  }
  FlushReport();
  Refused(Report{ReportOf(record.code), ""}, &record);
}

// A report whose record did not come.
void InstrumentDesk::FlushReport() {
  if (!report_) return;
  const Report report = std::move(*report_);
  report_.reset();
  ++reportGeneration_;
  Refused(report, nullptr);
}

void InstrumentDesk::Refused(const Report& report, const RefusedRecord* record) {
  const int number = report.text.empty() && record != nullptr ? record->errorId : ErrorNumberIn(report.text);
  std::string reason = ErrorReasonIn(report.text);
  if (report.text.empty()) reason = record != nullptr && !record->reason.empty() ? record->reason : "错误 " + std::to_string(number);
  const bool cancel = IsCancelReport(report.code);
  if (record == nullptr) {
    RefusedByKind(report, cancel, number, reason);
  } else if (cancel) {
    CancelRefused(*record, number, reason);
  } else {
    OrderRefused(report.code, *record, number, reason);
  }
}

// The reference names the order. Each refusal is told once: the front both answers the request
// and pushes the refusal to every session of the account, and replays the day's at each login.
void InstrumentDesk::OrderRefused(std::int32_t code, const RefusedRecord& r, int number, const std::string& reason) {
  const std::string lead = code == NOTIFY_CONDITIONAL_ORDER_ERROR ? "触发后被拒" : "报单被拒";
  if (const auto own = ownOrders_.find(r.orderRef); own != ownOrders_.end()) {
    if (!refusedOrders_.insert(r.orderRef).second) return;
    std::erase_if(sent_, [&](const Sent& s) { return !s.cancel && s.ref == r.orderRef; });
    reversals_.erase(r.orderRef);
    messages_.Post("报单", number, lead + "：" + own->second + " —— " + reason, MessageKind::Refusal);
    return;
  }
  // Not one of this client's orders of the day (another session's, or an earlier run's).
  if (!refusedOrders_.insert(r.orderRef + " " + r.description).second) return;
  if (IsAnswer(code)) {
    messages_.Post("报单", number, lead + "：" + r.description + " —— " + reason, MessageKind::Refusal);
  } else {
    const std::string what = code == NOTIFY_CONDITIONAL_ORDER_ERROR ? "条件单触发后被拒" : "报单被拒";
    messages_.Post("报单", number,
                   "其他会话或此前的" + what + "：" + r.description + "（报单引用 " + r.orderRef + "）—— " + reason,
                   MessageKind::Note);
  }
}

// Only this session's cancels are reported, each twice (the answer and the error return): the
// first names the cancel, the second is its echo.
void InstrumentDesk::CancelRefused(const RefusedRecord& r, int number, const std::string& reason) {
  const std::string key = CancelKey(r);
  if (int& echoes = cancelEchoes_[key]; echoes > 0) {
    --echoes;
    return;
  }
  ++cancelEchoes_[key];
  auto it = std::find_if(sent_.begin(), sent_.end(), [&](const Sent& s) { return s.cancel && Cancels(s.ticket, r); });
  std::string what = key;
  if (it != sent_.end()) {
    what = it->what;
    sent_.erase(it);
  }
  messages_.Post("撤单", number, "撤单被拒：" + what + " —— " + reason, MessageKind::Refusal);
}

// Without a record the front's order of answers has to do: a refusal is the oldest unanswered
// request's of its kind. An error return, which may be another session's, only joins the list.
void InstrumentDesk::RefusedByKind(const Report& report, bool cancel, int number, const std::string& reason) {
  if (!IsAnswer(report.code)) {
    messages_.Post(cancel ? "撤单" : "报单", number, report.text, MessageKind::Note);
    return;
  }
  auto it = std::find_if(sent_.begin(), sent_.end(), [&](const Sent& s) { return s.cancel == cancel; });
  std::string what;
  if (it != sent_.end()) {
    what = it->what;
    if (!cancel) refusedOrders_.insert(it->ref);
    reversals_.erase(it->ref);
    sent_.erase(it);
  }
  const std::string lead = cancel ? "撤单被拒" : "报单被拒";
  messages_.Post(cancel ? "撤单" : "报单", number, what.empty() ? lead + "：" + reason : lead + "：" + what + " —— " + reason,
                 MessageKind::Refusal);
}

// ---- the session --------------------------------------------------------------------------------

void InstrumentDesk::LoggedIn(const CThostFtdcRspUserLoginField& login) {
  frontId_ = login.FrontID;
  sessionId_ = login.SessionID;
  const std::string day = FieldText(login.TradingDay);
  messages_.StartDay(day);
  // The references of a day are the front's for that day only.
  if (day != refusalsDay_) {
    refusalsDay_ = day;
    ownOrders_.clear();
    refusedOrders_.clear();
    cancelEchoes_.clear();
  }
  link_ = Link::Live;
  // A login (also after a reconnection) starts from what the front says now: a position that
  // ended with the last trading day is in no answer, so its row would stay.
  lists_.positions.Clear();
  lists_.details.Clear();
  if (day != lastTradingDay_) {
    for (ListModelBase* list : std::initializer_list<ListModelBase*>{
             &lists_.pending, &lists_.conditional, &lists_.parked, &lists_.todayOrders, &lists_.todayTrades}) {
      list->Clear();
    }
    if (!lastTradingDay_.empty()) {
      const std::string text = "新交易日 " + day + "：已自动重新登录，今日结算单需要确认。";
      messages_.Post("登录", 0, text, MessageKind::Note);
      if (status) status(text);
    }
    lastTradingDay_ = day;
  }
  if (!activated_) {
    activated_ = true;
    FirstActivation();
  }
  // The confirmation query goes out two seconds after the login; its answer needs a moment.
  const std::uint64_t login_ = ++loginGeneration_;
  clock_.After(kStatementHintMs, [this, login_] {
    if (login_ == loginGeneration_ && link_ == Link::Live && !Confirmed() && statementUnconfirmed) {
      statementUnconfirmed();
    }
  });
  Changed();
}

void InstrumentDesk::FirstActivation() {
  using L = LibraryWrapper;
  // A new data folder has no product or instrument file yet: fetch them once.
  const bool haveProducts = !CachedProducts(lib_, "", "").empty();
  const bool haveInstruments = !CachedInstruments(lib_, "", "", "").empty();
  if (!haveProducts) sink_.Post({Step("查询品种", [](L& l) { return l.ReqQryProduct("", 0, ""); })}, false);
  if (!haveInstruments) sink_.Post({Step("查询合约", [](L& l) { return l.ReqQryInstrument("", "", ""); })}, false);
  sink_.Post({Step("查询投资者", [](L& l) { return l.ReqQryInvestor(); }, kPauseMs),
              Step("查询资金", [](L& l) { return l.ReqQryTradingAccount(); }, kPauseMs),
              Step("查询持仓", [](L& l) { return l.ReqQryInvestorPosition(""); }, kPauseMs),
              // The margin price type prices the quote board's margins.
              Step("查询经纪交易参数", [](L& l) { return l.ReqQryBrokerTradingParams(); })},
             false);
  resolvePending_ = true;
  if (haveInstruments) Resolve();
}

void InstrumentDesk::Resolved() {
  resolvePending_ = false;
  if (startPolling) startPolling();
}

// The stored contract when the files list it; otherwise the most active listed future of its
// product, by the open interest the front answers for each.
void InstrumentDesk::Resolve() {
  const std::string stored = settings_.Read(s::kOrderCode);
  if (SetCurrent(stored)) {
    Resolved();
    return;
  }
  const std::vector<CThostFtdcInstrumentField> candidates = ListedFutures(lib_, stored, TradingDay());
  if (candidates.empty()) return;  // no files yet: asked again when they are written
  storedWasSet_ = settings_.Has(s::kOrderCode);
  if (candidates.size() == 1) {
    Chosen(candidates.front());
    return;
  }
  Survey(candidates);
}

void InstrumentDesk::Survey(const std::vector<CThostFtdcInstrumentField>& candidates) {
  const std::uint64_t generation = ++surveyGeneration_;
  surveyed_.clear();
  openInterest_.clear();
  std::set<std::string> ids;
  for (const auto& c : candidates) {
    surveyed_[FieldText(c.InstrumentID)] = c;
    ids.insert(FieldText(c.InstrumentID));
  }
  state_.SetSurvey(ids);
  std::vector<LaneStep> steps;
  for (const std::string& id : ids) {
    steps.push_back(Step("查询行情", [id](LibraryWrapper& l) { return l.ReqQryDepthMarketData(id); }, kSurveyPauseMs));
  }
  steps.back() = SentStep(steps.back().name, [id = *ids.rbegin()](LibraryWrapper& l) {
    return l.ReqQryDepthMarketData(id);
  }, [this, generation] {
    clock_.After(kSurveyWaitMs, [this, generation] {
      if (generation == surveyGeneration_) FinishSurvey();
    });
  });
  sink_.Post(std::move(steps), false);
}

void InstrumentDesk::TakeSurveyMarket(const CThostFtdcDepthMarketDataField& market) {
  const std::string id = FieldText(market.InstrumentID);
  if (surveyed_.count(id) == 0) return;
  openInterest_[id] = market.OpenInterest;
  if (openInterest_.size() == surveyed_.size()) FinishSurvey();
}

void InstrumentDesk::FinishSurvey() {
  if (surveyed_.empty()) return;
  ++surveyGeneration_;
  state_.SetSurvey({});
  std::vector<CThostFtdcInstrumentField> ranked;
  for (const auto& [id, record] : surveyed_) ranked.push_back(record);
  // The largest open interest; between equals (or without answers) the nearest expiry.
  auto interest = [this](const CThostFtdcInstrumentField& i) {
    auto it = openInterest_.find(FieldText(i.InstrumentID));
    return it == openInterest_.end() ? -1.0 : it->second;
  };
  std::stable_sort(ranked.begin(), ranked.end(), [&](const auto& a, const auto& b) {
    if (interest(a) != interest(b)) return interest(a) > interest(b);
    return FieldText(a.ExpireDate) < FieldText(b.ExpireDate);
  });
  surveyed_.clear();
  openInterest_.clear();
  Chosen(ranked.front());
}

void InstrumentDesk::Chosen(const CThostFtdcInstrumentField& instrument) {
  const std::string stored = settings_.Read(s::kOrderCode);
  const std::string chosen = FieldText(instrument.InstrumentID);
  if (!SetCurrent(chosen)) return;
  // A new settings file names no contract: nothing to tell the user then.
  if (storedWasSet_ && status) status("合约 " + stored + " 不在合约文件中，已改用持仓量最大的 " + chosen);
  Resolved();
}

void InstrumentDesk::ReferenceFilesUpdated() {
  if (activated_ && resolvePending_ && surveyed_.empty()) Resolve();
}

void InstrumentDesk::Disconnected() {
  if (link_ == Link::LoggedOut) return;
  link_ = Link::Reconnecting;
  Changed();
}

void InstrumentDesk::LoggedOut() {
  link_ = Link::LoggedOut;
  ++loginGeneration_;
  for (ListModelBase* list :
       std::initializer_list<ListModelBase*>{&lists_.positions, &lists_.details, &lists_.pending, &lists_.conditional,
                                             &lists_.parked, &lists_.todayOrders, &lists_.todayTrades}) {
    list->Clear();
  }
  lastTradingDay_.clear();
  board_.account = CThostFtdcTradingAccountField{};
  activated_ = false;
  resolvePending_ = false;
  reversals_.clear();
  sent_.clear();
  // The refreshes that waited were dropped with the session's other requests; left set, their
  // kinds would never be asked again in the next session.
  for (std::atomic<bool>& waiting : waitingRefresh_) waiting.store(false);
  Changed();
}

void InstrumentDesk::PageShown(DeskPage page) {
  switch (page) {
    case DeskPage::Positions:
      lists_.positions.Clear();
      Ask(Refresh::Positions);
      return;
    case DeskPage::Details:
      Ask(Refresh::Details);
      return;
    case DeskPage::Pending:
    case DeskPage::Conditional:
      Ask(Refresh::Orders);
      return;
    case DeskPage::Parked:
      Ask(Refresh::Parked);
      return;
    case DeskPage::Config:
      lists_.output.Show(OutputKind::Exchanges);
      Ask(Refresh::Exchanges);
      return;
    case DeskPage::Settlement:
      return;
  }
}

// ---- waiting for a market -----------------------------------------------------------------------

void InstrumentDesk::WhenQuote(const std::string& instrument, std::function<void(const Quote&)> then) {
  waits_.push_back({instrument, std::move(then)});
  StartNextWait();
}

std::optional<Quote> InstrumentDesk::Known(const std::string& instrument) const {
  if (instrument == currentId_ && HasBook(board_.market)) return CurrentQuote();
  if (FieldText(closing_.InstrumentID) == instrument && HasBook(closing_)) {
    return Quote::Of(closing_, FactsOrCode(instrument).tick);
  }
  return std::nullopt;
}

// Serves the waits in order; a wait's continuation may queue further waits.
void InstrumentDesk::StartNextWait() {
  while (!waiting_ && !waits_.empty()) {
    const std::string instrument = waits_.front().instrument;
    if (instrument == currentId_) {
      if (auto known = Known(instrument)) {
        FinishWait(*known);
        continue;
      }
    } else {
      state_.SetClosingInstrument(instrument);
    }
    closing_ = CThostFtdcDepthMarketDataField{};
    waiting_ = true;
    const std::uint64_t generation = ++waitGeneration_;
    // The wait counts from the moment the query is sent, not from when it was queued.
    sink_.Post({SentStep(
                   "查询平仓行情", [instrument](LibraryWrapper& l) { return l.ReqQryDepthMarketData(instrument); },
                   [this, generation] {
                     clock_.After(kQuoteWaitMs, [this, generation] {
                       if (waiting_ && generation == waitGeneration_) FinishWait(Quote{});
                     });
                   })},
               true);
  }
}

void InstrumentDesk::FinishWait(const Quote& quote) {
  waiting_ = false;
  ++waitGeneration_;
  Wait wait = std::move(waits_.front());
  waits_.pop_front();
  wait.then(quote);
  StartNextWait();
}

// ---- sending ----------------------------------------------------------------------------------

std::string InstrumentDesk::SendTicket(const Ticket& ticket) {
  const std::string ref = refs_.Next(kRefSuffix);
  const std::string what = Describe(ticket);
  if (ticket.kind != Ticket::Kind::Parked) {
    sent_.push_back({ref, what, false, {}});
    ownOrders_[ref] = what;
  }
  // Only the final result counts: one turned away by the rate limit is sent again by the lane.
  sink_.Post({LaneStep{TicketName(ticket), [this, ticket, ref] { return Send(lib_, ticket, ref); }, 0,
                       [this, ref, what](std::int32_t r) {
                         queue_.Push([this, ref, what, r] {
                           std::erase_if(sent_, [&](const Sent& s) { return !s.cancel && s.ref == ref; });
                           reversals_.erase(ref);
                           messages_.Post("报单", 0, "报单未发出：" + what + "（返回值 " + std::to_string(r) + "）",
                                          MessageKind::Refusal);
                         });
                       }}},
             true);
  return ref;
}

bool InstrumentDesk::Execute(const Decision& decision) {
  if (decision.refusal) {
    if (refused) refused(*decision.refusal);
    return false;
  }
  for (const Ticket& ticket : decision.tickets) SendTicket(ticket);
  return !decision.tickets.empty();
}

bool InstrumentDesk::ExecuteReverse(const Decision& decision) {
  if (decision.refusal) {
    if (refused) refused(*decision.refusal);
    return false;
  }
  const auto open = std::find_if(decision.tickets.begin(), decision.tickets.end(),
                                 [](const Ticket& t) { return t.offset == Offset::Open; });
  if (open == decision.tickets.end()) return Execute(decision);
  for (const Ticket& close : decision.tickets) {
    if (close.offset == Offset::Open) continue;
    const std::string ref = SendTicket(close);
    reversals_[ref] = Reversal{*open, close.volume, 0, "", {}};
  }
  if (status) status("反手：平仓已发出，按平仓成交的手数开反向仓");
  return true;
}

void InstrumentDesk::Cancel(const std::vector<CancelTicket>& tickets, std::optional<int> relist) {
  if (tickets.empty()) return;
  std::vector<LaneStep> steps;
  for (const CancelTicket& ticket : tickets) {
    const std::string what = ticket.first + " " + ticket.second;
    sent_.push_back({"", what, true, ticket});
    LaneStep step = Step("撤单", [ticket](LibraryWrapper& l) { return Send(l, ticket); }, kPauseMs);
    // A cancel that never went out leaves the order working: the trader must know.
    step.failed = [this, ticket, what](std::int32_t r) {
      queue_.Push([this, ticket, what, r] {
        auto it = std::find_if(sent_.begin(), sent_.end(), [&](const Sent& s) {
          return s.cancel && s.ticket.first == ticket.first && s.ticket.second == ticket.second;
        });
        if (it != sent_.end()) sent_.erase(it);
        messages_.Post("撤单", 0, "撤单未发出：" + what + "（返回值 " + std::to_string(r) + "），报单仍在委托中",
                       MessageKind::Refusal);
      });
    };
    steps.push_back(std::move(step));
  }
  if (relist) {
    steps.push_back(ClearStep(*relist));
    steps.push_back(Step("查询报单", [](LibraryWrapper& l) { return l.ReqQryOrder("", "", "", ""); }));
  }
  sink_.Post(std::move(steps), true);
}

}  // namespace orvex::client
