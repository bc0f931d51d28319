// The front's answers to the requests of a logged-in session: orders and the engine's queries,
// the settlement statement, the investor, reference data and banks. Compiled with GBK narrow
// literals: texts sent to clients are GBK.
#include <algorithm>
#include <cstring>
#include <ctime>

#include "sdk/protocol/errors.h"
#include "sdk/protocol/stage_trace.h"
#include "simfront/base/gbk.h"
#include "simfront/front/front.h"
#include "simfront/front/parts.h"
#include "simfront/market/calendar.h"

namespace orvex::sim {
namespace {

using wire::GetText;
using wire::SetText;

// Statement text is cut into pieces of this size, one per record. In the CTP API the Content field
// is 501 bytes long, so 500 bytes and the closing zero fill it; a larger piece would not fit.
constexpr std::size_t kStatementPiece = 500;

// An investor's code at an exchange is computed, not stored: a 32-bit FNV-1a hash of
// "broker/investor/exchange", cut to eight decimal digits. The same three names give the same code
// after a restart. Two investors may share a code, so it must not serve as a key.
// ReqQryAccountregister passes "bank" as the exchange to get digits for an account number.
std::string ClientId(const std::string& broker, const std::string& investor, const std::string& exchange) {
  std::uint32_t h = 2166136261u;
  // The cast keeps bytes above 127 from being sign-extended where char is signed, which would flip
  // the upper bits of the hash and make the code depend on the platform.
  for (char c : broker + "/" + investor + "/" + exchange) h = (h ^ static_cast<unsigned char>(c)) * 16777619u;
  char buf[16];
  // The remainder has at most eight digits and zeros pad a shorter one: a hash of 4294967295 gives
  // "94967295", one of 100001234 gives "00001234". Callers may rely on exactly eight characters.
  std::snprintf(buf, sizeof(buf), "%08u", h % 100000000u);
  return buf;
}

// The masked identity card number shown for an investor.
std::string IdCardNo(const std::string& investor) {
  // Ends with the investor's last four characters: "80001" gives "0001". An ID of four characters
  // or fewer is shown whole; without the size test the unsigned subtraction would wrap round and
  // substr would throw.
  return "110105********" + investor.substr(investor.size() > 4 ? investor.size() - 4 : 0);
}

// Both members point at string literals, so a Bank can be copied freely and owns nothing.
struct Bank {
  const char* id;
  const char* name;
};
// The order here is the order of the records in both bank queries. The IDs are compared as text
// with those of kContractBanks.
constexpr Bank kBanks[] = {{"1", "中国工商银行"}, {"2", "中国农业银行"}, {"3", "中国银行"},
                           {"4", "中国建设银行"}, {"5", "交通银行"},     {"6", "招商银行"}};
// The banks that have a contract with the broker, by their ID in kBanks. ReqQryContractBank walks
// kBanks and looks each ID up here, so an ID missing from kBanks would yield no record.
constexpr const char* kContractBanks[] = {"1", "3", "4", "6"};
// Reported to each investor as both the usable and the withdrawable balance; nothing in these
// handlers changes it.
constexpr double kBankBalance = 500000.00;

}  // namespace

// ---- orders -----------------------------------------------------------------------------------

// A confirmation is never withdrawn during its day: the session remembers it instead of asking
// the store on every order, and forgets it with the day.
bool Front::Confirmed(Session& s) {
  if (s.confirmed_day == trading_day()) return true;
  if (!accounts_.FindConfirmation(s.broker, s.investor, trading_day())) return false;
  s.confirmed_day = trading_day();
  return true;
}

// The queries the engine answers for the session's own investor: the investor checked, a part
// per record, then the end.
template <class Q, class R>
void Front::OwnedQuery(Session& s, const Q& q, Reply& r,
                       void (Engine::*query)(const Caller&, const Q&, const std::function<void(const R&)>&)) {
  // Own has already answered when it returns false. Going on to Done() would send a second answer
  // to the same request.
  if (!Own(s, q.BrokerID, q.InvestorID, r)) return;
  (engine_.*query)(CallerOf(s), q, [&](const R& x) { r.Part(x); });
  r.Done();
}

// An answer of any size goes out in bounded memory: records are taken from the engine a piece at
// a time while the session's backlog is under the replay water, the rest when it has drained. Most answers
// end within the request.
template <class Q, class R>
void Front::StreamedQuery(Session& s, const Q& q, Reply& r,
                          bool (Engine::*query)(const Caller&, const Q&, QueryCursor&,
                                                const std::function<bool(const R&)>&)) {
  // The check is made once, before the first piece; later pieces run with the caller captured
  // below.
  if (!Own(s, q.BrokerID, q.InvestorID, r)) return;
  // The engine and the front are captured as plain pointers: with `this` captured, GCC 12's vptr
  // check takes the nested lambda's access for one on the closure and stops a sanitized build.
  Engine* engine = &engine_;
  const Front* front = this;
  // The closure may outlive this call, so the request, the reply and the caller are copied into
  // it. The session is held by reference, since the closure is stored in that session. It is
  // mutable because the cursor moves on and the copied reply holds a record back between pieces.
  auto more = [engine, front, &s, q, r, query, caller = CallerOf(s), at = QueryCursor{}]() mutable {
    // Measured anew on each run, so a piece is judged by what it adds itself and not by output
    // already waiting.
    const std::size_t start = s.out.size();
    // The callback takes the record first and then says whether another may follow, so a piece
    // that finds a record always makes progress. The cursor keeps the place for the next run.
    const bool done = (engine->*query)(caller, q, at, [&](const R& x) {
      r.Part(x);
      return front->PieceRoom(s, start);
    });
    // The end goes out when the engine reports that the query is complete. After a pause the reply
    // still holds its latest record, which must not be flagged as the last.
    if (done) r.Done();
    return !done;
  };
  // The first piece is produced at once. If it was the whole answer nothing is stored; otherwise
  // the closure moves into the session with its cursor, and ContinueAnswer goes on from there.
  if (more()) s.answer = std::move(more);
}

// The commands the engine carries out for the session's own investor: the investor checked,
// then the request echoed with the engine's verdict.
template <class Q, class Run>
void Front::OwnedCommand(Session& s, Q& q, Reply& r, Run run) {
  // As in the queries, Own has answered a refusal itself and the command is not run.
  if (!Own(s, q.BrokerID, q.InvestorID, r)) return;
  // The engine gets the caller built from the session's own identity, front and session IDs, not
  // from fields the client filled in.
  const int e = run(CallerOf(s));
  // A refusal carries the request back, so the client can tell which command failed. It goes to
  // this session alone; unlike order inserts and actions, nothing is put on the private flow.
  if (e != wire::kErrNone) return r.Error(e, &q, sizeof(q));
  r.Ok(q);
}

// Refusals answer the request and also travel the private flow, as brokers' fronts do.
void Front::ReqOrderInsert(Session& s, CThostFtdcInputOrderField& q, Reply& r) {
  // Stamped before any check, with the time the session's data was read, so refused orders are
  // traced too and the time spent in checks is not hidden.
  trace::FrontTrace().Stamp(trace::kFrontRead, trace::KeyOf(q.OrderRef), s.read_ns);
  if (!Own(s, q.BrokerID, q.InvestorID, r)) return;
  // The confirmation is checked first: without it the engine never sees the order.
  const int e = Confirmed(s) ? engine_.Insert(CallerOf(s), q) : wire::kErrSettlementNotConfirmed;
  // An accepted order gets no answer here. In the CTP API the insert response reports refusals,
  // and an order's progress arrives as pushes, which the engine sends through Push.
  if (e == wire::kErrNone) return;
  r.Error(e, &q, sizeof(q));
  // The answer reaches the asking session; this copy is stored in the investor's private flow and
  // reaches its other subscribed sessions as well.
  PublishRefusal(s, wire::kOnErrRtnOrderInsert, e, &q, sizeof(q));
}

// Cancelling does not ask for a settlement confirmation, unlike inserting. The two refusals differ
// in content: the answer echoes the request, while the private flow carries the action record that
// the engine was given to fill.
void Front::ReqOrderAction(Session& s, CThostFtdcInputOrderActionField& q, Reply& r) {
  if (!Own(s, q.BrokerID, q.InvestorID, r)) return;
  // Zeroed, so fields the engine leaves alone go out as zeros and not as stack contents.
  CThostFtdcOrderActionField refused{};
  const int e = engine_.Action(CallerOf(s), q, &refused);
  if (e == wire::kErrNone) return;
  CThostFtdcInputOrderActionField echo = q;
  // The echo names the session that sent the action, whatever IDs the client put in. The change is
  // made on a copy, so the request stays as it came.
  echo.FrontID = s.front_id;
  echo.SessionID = s.session_id;
  r.Error(e, &echo, sizeof(echo));
  PublishRefusal(s, wire::kOnErrRtnOrderAction, e, &refused, sizeof(refused));
}

void Front::ReqBatchOrderAction(Session& s, CThostFtdcInputBatchOrderActionField& q, Reply& r) {
  OwnedCommand(s, q, r, [&](const Caller& c) { return engine_.BatchAction(c, q); });
}

// Parking an order needs the day's confirmation, as a direct insert does. The test sits inside the
// command, so it runs after the ownership check and its refusal is echoed like one from the
// engine.
void Front::ReqParkedOrderInsert(Session& s, CThostFtdcParkedOrderField& q, Reply& r) {
  OwnedCommand(s, q, r, [&](const Caller& c) {
    return Confirmed(s) ? engine_.ParkedInsert(c, q) : wire::kErrSettlementNotConfirmed;
  });
}

// Like a direct action, a parked one needs no confirmation.
void Front::ReqParkedOrderAction(Session& s, CThostFtdcParkedOrderActionField& q, Reply& r) {
  OwnedCommand(s, q, r, [&](const Caller& c) { return engine_.ParkedAction(c, q); });
}

void Front::ReqRemoveParkedOrder(Session& s, CThostFtdcRemoveParkedOrderField& q, Reply& r) {
  OwnedCommand(s, q, r, [&](const Caller& c) { return engine_.RemoveParked(c, q); });
}

void Front::ReqRemoveParkedOrderAction(Session& s, CThostFtdcRemoveParkedOrderActionField& q, Reply& r) {
  OwnedCommand(s, q, r, [&](const Caller& c) { return engine_.RemoveParkedAction(c, q); });
}

// The engine gets the request by pointer, and OwnedCommand sends the same structure back
// afterwards, so what the engine writes into it is what the client receives.
void Front::ReqQryMaxOrderVolume(Session& s, CThostFtdcQryMaxOrderVolumeField& q, Reply& r) {
  OwnedCommand(s, q, r, [&](const Caller& c) { return engine_.MaxOrderVolume(c, &q); });
}

// Orders, like trades and position details, can pile up during a day, so they are sent in pieces.
// The filters in the request are left to the engine.
void Front::ReqQryOrder(Session& s, CThostFtdcQryOrderField& q, Reply& r) {
  StreamedQuery(s, q, r, &Engine::Orders);
}

void Front::ReqQryTrade(Session& s, CThostFtdcQryTradeField& q, Reply& r) {
  StreamedQuery(s, q, r, &Engine::Trades);
}

// Positions are answered in one go within the request, as are the parked orders and actions below.
void Front::ReqQryInvestorPosition(Session& s, CThostFtdcQryInvestorPositionField& q, Reply& r) {
  OwnedQuery(s, q, r, &Engine::Positions);
}

void Front::ReqQryInvestorPositionDetail(Session& s, CThostFtdcQryInvestorPositionDetailField& q, Reply& r) {
  StreamedQuery(s, q, r, &Engine::PositionDetails);
}

void Front::ReqQryParkedOrder(Session& s, CThostFtdcQryParkedOrderField& q, Reply& r) {
  OwnedQuery(s, q, r, &Engine::ParkedOrders);
}

void Front::ReqQryParkedOrderAction(Session& s, CThostFtdcQryParkedOrderActionField& q, Reply& r) {
  OwnedQuery(s, q, r, &Engine::ParkedActions);
}

void Front::ReqQryInvestorPositionCombineDetail(Session& s, CThostFtdcQryInvestorPositionCombineDetailField& q,
                                                Reply& r) {
  // Still checked although there is nothing to send: a query for another investor gets a refusal
  // and not an empty answer.
  if (!Own(s, q.BrokerID, q.InvestorID, r)) return;
  r.Done();  // no combinations are formed
}

void Front::ReqQryTradingNotice(Session& s, CThostFtdcQryTradingNoticeField& q, Reply& r) {
  if (!Own(s, q.BrokerID, q.InvestorID, r)) return;
  for (const FlowRow& row : store_.flow().ReadNotices(s.broker, s.investor, trading_day())) {
    if (row.body.size() != sizeof(CThostFtdcTradingNoticeInfoField)) continue;
    CThostFtdcTradingNoticeInfoField n;
    std::memcpy(&n, row.body.data(), sizeof(n));
    CThostFtdcTradingNoticeField a{};
    SetText(a.BrokerID, s.broker);
    a.InvestorRange = Empty(n.InvestorID) ? THOST_FTDC_IR_All : THOST_FTDC_IR_Single;
    std::memcpy(a.InvestorID, n.InvestorID, sizeof(a.InvestorID));
    a.SequenceSeries = n.SequenceSeries;
    std::memcpy(a.SendTime, n.SendTime, sizeof(a.SendTime));
    a.SequenceNo = n.SequenceNo;
    std::memcpy(a.FieldContent, n.FieldContent, sizeof(a.FieldContent));
    r.Part(a);
  }
  r.Done();
}

// ---- settlement -------------------------------------------------------------------------------

void Front::ReqSettlementInfoConfirm(Session& s, CThostFtdcSettlementInfoConfirmField& q, Reply& r) {
  if (!Own(s, q.BrokerID, q.InvestorID, r)) return;
  std::optional<StatementRow> st = accounts_.FindStatement(s.broker, s.investor, "");
  if (!st) return r.Error(wire::kErrNoStatement);
  const std::time_t now = std::time(nullptr);
  ConfirmRow row{trading_day(), LocalDate(now), LocalTime(now), st->settlement_id};
  if (std::optional<ConfirmRow> old = accounts_.FindConfirmation(s.broker, s.investor, trading_day())) row = *old;
  else accounts_.PutConfirmation(s.broker, s.investor, row);
  CThostFtdcSettlementInfoConfirmField a{};
  SetText(a.BrokerID, s.broker);
  SetText(a.InvestorID, s.investor);
  SetText(a.ConfirmDate, row.confirm_date);
  SetText(a.ConfirmTime, row.confirm_time);
  a.SettlementID = row.settlement_id;
  SetText(a.AccountID, s.investor);
  SetText(a.CurrencyID, "CNY");
  log_.Info("settlement confirmed by %s/%s for %s", s.broker.c_str(), s.investor.c_str(), trading_day().c_str());
  r.Ok(a);
}

void Front::ReqQrySettlementInfoConfirm(Session& s, CThostFtdcQrySettlementInfoConfirmField& q, Reply& r) {
  if (!Own(s, q.BrokerID, q.InvestorID, r)) return;
  if (std::optional<ConfirmRow> c = accounts_.FindConfirmation(s.broker, s.investor, trading_day())) {
    CThostFtdcSettlementInfoConfirmField a{};
    SetText(a.BrokerID, s.broker);
    SetText(a.InvestorID, s.investor);
    SetText(a.ConfirmDate, c->confirm_date);
    SetText(a.ConfirmTime, c->confirm_time);
    a.SettlementID = c->settlement_id;
    SetText(a.AccountID, s.investor);
    SetText(a.CurrencyID, "CNY");
    r.Part(a);
  }
  r.Done();
}

// A statement holds a line per trade of its day: its pieces go out as the socket drains.
void Front::ReqQrySettlementInfo(Session& s, CThostFtdcQrySettlementInfoField& q, Reply& r) {
  if (!Own(s, q.BrokerID, q.InvestorID, r)) return;
  std::optional<StatementRow> st = accounts_.FindStatement(s.broker, s.investor, GetText(q.TradingDay));
  if (!st) return r.Done();
  CThostFtdcSettlementInfoField a{};
  SetText(a.TradingDay, st->trading_day);
  a.SettlementID = st->settlement_id;
  SetText(a.BrokerID, s.broker);
  SetText(a.InvestorID, s.investor);
  SetText(a.AccountID, s.investor);
  SetText(a.CurrencyID, "CNY");
  const Front* front = this;  // as in StreamedQuery
  auto more = [front, &s, r, a, pieces = SplitGbk(st->content, kStatementPiece), at = std::size_t{0}]() mutable {
    const std::size_t start = s.out.size();
    while (at < pieces.size() && front->PieceRoom(s, start)) {
      CThostFtdcSettlementInfoField piece = a;
      piece.SequenceNo = static_cast<int>(at + 1);
      SetText(piece.Content, pieces[at++]);
      r.Part(piece);
    }
    if (at == pieces.size()) r.Done();
    return at < pieces.size();
  };
  if (more()) s.answer = std::move(more);
}

// ---- investor ---------------------------------------------------------------------------------

void Front::ReqQryInvestor(Session& s, CThostFtdcQryInvestorField& q, Reply& r) {
  if (!Own(s, q.BrokerID, q.InvestorID, r)) return;
  const std::optional<InvestorRow> inv = InvestorOf(s, r);
  // InvestorOf has already sent the refusal.
  if (!inv) return;
  CThostFtdcInvestorField a{};
  SetText(a.InvestorID, s.investor);
  SetText(a.BrokerID, s.broker);
  SetText(a.InvestorGroupID, "1");
  SetText(a.InvestorName, inv->name);
  a.IdentifiedCardType = THOST_FTDC_ICT_IDCard;
  SetText(a.IdentifiedCardNo, IdCardNo(s.investor));
  a.IsActive = 1;
  SetText(a.Telephone, "010-0000****");
  SetText(a.Address, "北京市模拟区仿真路1号");
  SetText(a.OpenDate, inv->open_date);
  SetText(a.Mobile, "138****0000");
  SetText(a.CommModelID, "1");
  SetText(a.MarginModelID, "1");
  a.IsOrderFreq = THOST_FTDC_EBL_False;
  a.IsOpenVolLimit = THOST_FTDC_EBL_False;
  r.Part(a);
  r.Done();
}

// One code per exchange, worked out from the investor's identity on each query, so nothing has to
// be stored when an investor or an exchange is added.
void Front::ReqQryTradingCode(Session& s, CThostFtdcQryTradingCodeField& q, Reply& r) {
  if (!Own(s, q.BrokerID, q.InvestorID, r)) return;
  for (const auto& ex : universe_.exchanges) {
    if (!Match(q.ExchangeID, ex.ExchangeID)) continue;
    CThostFtdcTradingCodeField a{};
    SetText(a.InvestorID, s.investor);
    SetText(a.BrokerID, s.broker);
    std::memcpy(a.ExchangeID, ex.ExchangeID, sizeof(a.ExchangeID));
    SetText(a.ClientID, ClientId(s.broker, s.investor, ex.ExchangeID));
    // The code exists only once computed, so this filter has to come after it, while the exchange
    // filter above spares the work.
    if (!Match(q.ClientID, a.ClientID)) continue;
    a.IsActive = 1;
    a.ClientIDType = THOST_FTDC_CIDT_Speculation;
    a.BizType = THOST_FTDC_BZTP_Future;
    r.Part(a);
  }
  r.Done();
}

void Front::ReqQryTradingAccount(Session& s, CThostFtdcQryTradingAccountField& q, Reply& r) {
  if (!Own(s, q.BrokerID, q.InvestorID, r)) return;
  // Accounts are kept in CNY. Asking for another currency is a valid question with no matching
  // record, so it gets an empty answer and not an error.
  if (!Empty(q.CurrencyID) && GetText(q.CurrencyID) != "CNY") return r.Done();
  CThostFtdcTradingAccountField a{};
  // Returns without Done(), since the error is itself the final answer.
  if (!engine_.TradingAccount(s.broker, s.investor, &a)) return r.Error(wire::kErrInvestorNotFound);
  r.Part(a);
  r.Done();
}

// The same settings for each investor: margin at the pre-settlement price, and closing profit
// counted as available. Clients use them to work out funds themselves, so they have to agree with
// the engine's own sums.
void Front::ReqQryBrokerTradingParams(Session& s, CThostFtdcQryBrokerTradingParamsField& q, Reply& r) {
  if (!Own(s, q.BrokerID, q.InvestorID, r)) return;
  CThostFtdcBrokerTradingParamsField a{};
  SetText(a.BrokerID, s.broker);
  SetText(a.InvestorID, s.investor);
  a.MarginPriceType = THOST_FTDC_MPT_PreSettlementPrice;
  a.Algorithm = THOST_FTDC_AG_All;
  a.AvailIncludeCloseProfit = THOST_FTDC_ICP_Include;
  SetText(a.CurrencyID, "CNY");
  a.OptionRoyaltyPriceType = THOST_FTDC_ORPT_PreSettlementPrice;
  SetText(a.AccountID, s.investor);
  r.Part(a);
  r.Done();
}

// The reply already carries this request's response type, so the shared handler's records go out
// as the agent account's answer.
void Front::ReqQrySecAgentTradingAccount(Session& s, CThostFtdcQryTradingAccountField& q, Reply& r) {
  ReqQryTradingAccount(s, q, r);
}

// Algorithms are set per exchange. An instrument in the query merely picks its exchange, and an
// unknown one gives an empty answer.
void Front::ReqQryBrokerTradingAlgos(Session&, CThostFtdcQryBrokerTradingAlgosField& q, Reply& r) {
  std::string exchangeOfInstrument;
  if (!Empty(q.InstrumentID)) {
    const Instrument* inst = universe_.FindInstrument(GetText(q.InstrumentID));
    if (inst == nullptr) return r.Done();
    exchangeOfInstrument = inst->field.ExchangeID;
  }
  for (const auto& ex : universe_.exchanges) {
    if (!Match(q.ExchangeID, ex.ExchangeID)) continue;
    // Applied on top of the exchange filter: an instrument of DCE asked for together with exchange
    // CZCE matches nothing.
    if (!exchangeOfInstrument.empty() && exchangeOfInstrument != ex.ExchangeID) continue;
    CThostFtdcBrokerTradingAlgosField a{};
    SetText(a.BrokerID, "9999");
    std::memcpy(a.ExchangeID, ex.ExchangeID, sizeof(a.ExchangeID));
    // Echoes the instrument asked for, and stays empty when the query named none.
    std::memcpy(a.InstrumentID, q.InstrumentID, sizeof(a.InstrumentID));
    const std::string id = ex.ExchangeID;
    // DCE and CZCE have algorithms of their own and the others share the base one, so SHFE gets
    // THOST_FTDC_HPA_Base. The ID is a std::string because == on a char array would compare
    // addresses.
    const char algo = id == "DCE" ? THOST_FTDC_HPA_DCE : id == "CZCE" ? THOST_FTDC_HPA_CZCE : THOST_FTDC_HPA_Base;
    a.HandlePositionAlgoID = algo;
    a.FindMarginRateAlgoID = algo;
    a.HandleTradingAccountAlgoID = algo;
    r.Part(a);
  }
  r.Done();
}

// ---- reference data ---------------------------------------------------------------------------

void Front::ReqQryExchange(Session&, CThostFtdcQryExchangeField& q, Reply& r) {
  for (const auto& ex : universe_.exchanges)
    if (Match(q.ExchangeID, ex.ExchangeID)) r.Part(ex);
  r.Done();
}

void Front::ReqQryProduct(Session&, CThostFtdcQryProductField& q, Reply& r) {
  for (const auto& p : universe_.products) {
    // The class is a single character, not text, so Match does not apply; zero stands for no
    // filter.
    if (q.ProductClass != '\0' && q.ProductClass != p.ProductClass) continue;
    if (!Match(q.ExchangeID, p.ExchangeID) || !Match(q.ProductID, p.ProductID)) continue;
    r.Part(p);
  }
  r.Done();
}

void Front::ReqQryInstrument(Session&, CThostFtdcQryInstrumentField& q, Reply& r) {
  if (!Empty(q.InstrumentID)) {  // the common case: one instrument by its ID
    const Instrument* i = universe_.FindInstrument(GetText(q.InstrumentID));
    // The other filters still count: the right ID with the wrong exchange gives an empty answer,
    // as does an unknown ID.
    if (i != nullptr && Match(q.ExchangeID, i->field.ExchangeID) && Match(q.ProductID, i->field.ProductID))
      r.Part(i->field);
    return r.Done();
  }
  for (const auto& i : universe_.instruments) {
    const auto& f = i.field;
    if (!Match(q.ExchangeID, f.ExchangeID) || !Match(q.ProductID, f.ProductID) ||
        !Match(q.ExchangeInstID, f.ExchangeInstID))
      continue;
    r.Part(f);
  }
  r.Done();
}

void Front::ReqQryDepthMarketData(Session&, CThostFtdcQryDepthMarketDataField& q, Reply& r) {
  if (!Empty(q.InstrumentID)) {  // the common case: one instrument
    // The index is looked up, not the instrument, because the engine's quotes are numbered in the
    // order of universe_.instruments. The two must stay in step.
    const std::optional<std::size_t> k = universe_.IndexOf(GetText(q.InstrumentID));
    const auto* i = k ? &universe_.instruments[*k] : nullptr;
    if (i != nullptr && Match(q.ExchangeID, i->field.ExchangeID) &&
        (q.ProductClass == '\0' || q.ProductClass == i->field.ProductClass))
      r.Part(engine_.Quote(*k));
    return r.Done();
  }
  for (std::size_t k = 0; k < universe_.instruments.size(); ++k) {
    const auto& i = universe_.instruments[k];
    if (!Match(q.ExchangeID, i.field.ExchangeID)) continue;
    if (q.ProductClass != '\0' && q.ProductClass != i.field.ProductClass) continue;
    r.Part(engine_.Quote(k));
  }
  r.Done();
}

// Margins are kept per product, so instruments of one product show equal rates, the same for long
// and short. The ratios by volume stay zero: margin is a share of the contract's value.
void Front::ReqQryInstrumentMarginRate(Session& s, CThostFtdcQryInstrumentMarginRateField& q, Reply& r) {
  if (!Own(s, q.BrokerID, q.InvestorID, r)) return;
  for (const auto& i : universe_.instruments) {
    if (!Match(q.InstrumentID, i.field.InstrumentID) || !Match(q.ExchangeID, i.field.ExchangeID)) continue;
    const ProductRates& rate = universe_.rates[i.product];
    CThostFtdcInstrumentMarginRateField a{};
    a.InvestorRange = THOST_FTDC_IR_Single;
    SetText(a.BrokerID, s.broker);
    SetText(a.InvestorID, s.investor);
    // The rate does not depend on the flag. The one asked for is returned so that the client can
    // match the record to its query, with speculation when none was given.
    a.HedgeFlag = q.HedgeFlag ? q.HedgeFlag : THOST_FTDC_HF_Speculation;
    a.LongMarginRatioByMoney = rate.broker_margin;
    a.ShortMarginRatioByMoney = rate.broker_margin;
    std::memcpy(a.ExchangeID, i.field.ExchangeID, sizeof(a.ExchangeID));
    std::memcpy(a.InstrumentID, i.field.InstrumentID, sizeof(a.InstrumentID));
    r.Part(a);
  }
  r.Done();
}

void Front::ReqQryInstrumentCommissionRate(Session& s, CThostFtdcQryInstrumentCommissionRateField& q, Reply& r) {
  if (!Own(s, q.BrokerID, q.InvestorID, r)) return;
  // Writes one product's fees under the given ID, which may be an instrument's or the product's
  // own. One switch decides for the three fees whether they are a share of turnover or an amount
  // per lot: with fee_by_money false and open_fee 3, OpenRatioByVolume is 3 and OpenRatioByMoney
  // stays 0.
  auto record = [&](std::size_t product, const char* id) {
    const ProductRates& rate = universe_.rates[product];
    CThostFtdcInstrumentCommissionRateField a{};
    a.InvestorRange = THOST_FTDC_IR_All;
    SetText(a.BrokerID, s.broker);
    SetText(a.InvestorID, s.investor);
    (rate.fee_by_money ? a.OpenRatioByMoney : a.OpenRatioByVolume) = rate.open_fee;
    (rate.fee_by_money ? a.CloseRatioByMoney : a.CloseRatioByVolume) = rate.close_fee;
    (rate.fee_by_money ? a.CloseTodayRatioByMoney : a.CloseTodayRatioByVolume) = rate.close_today_fee;
    std::memcpy(a.ExchangeID, universe_.products[product].ExchangeID, sizeof(a.ExchangeID));
    a.BizType = THOST_FTDC_BZTP_Future;
    SetText(a.InstrumentID, id);
    r.Part(a);
  };
  // Three cases follow: an instrument's ID gives one record under that ID, a product's ID gives
  // one under the product's, and an empty ID gives one per product, not per instrument. An ID that
  // is neither gives an empty answer.
  const std::string id = GetText(q.InstrumentID);
  if (const Instrument* i = universe_.FindInstrument(id)) {
    if (Match(q.ExchangeID, i->field.ExchangeID)) record(i->product, i->field.InstrumentID);
  } else if (!id.empty()) {
    // The value found is an index that serves both the products and the rates, which run in the
    // same order.
    auto it = universe_.by_product.find(id);
    if (it != universe_.by_product.end() && Match(q.ExchangeID, universe_.products[it->second].ExchangeID))
      record(it->second, universe_.products[it->second].ProductID);
  } else {
    for (std::size_t p = 0; p < universe_.products.size(); ++p)
      if (Match(q.ExchangeID, universe_.products[p].ExchangeID)) record(p, universe_.products[p].ProductID);
  }
  r.Done();
}

// The exchange's own rates, without the broker's surcharge shown by ReqQryInstrumentMarginRate.
// They belong to no investor, so ownership is not checked.
void Front::ReqQryExchangeMarginRate(Session&, CThostFtdcQryExchangeMarginRateField& q, Reply& r) {
  for (const auto& i : universe_.instruments) {
    if (!Match(q.InstrumentID, i.field.InstrumentID) || !Match(q.ExchangeID, i.field.ExchangeID)) continue;
    const ProductRates& rate = universe_.rates[i.product];
    CThostFtdcExchangeMarginRateField a{};
    SetText(a.BrokerID, "9999");
    a.HedgeFlag = q.HedgeFlag ? q.HedgeFlag : THOST_FTDC_HF_Speculation;
    a.LongMarginRatioByMoney = rate.exchange_margin;
    a.ShortMarginRatioByMoney = rate.exchange_margin;
    std::memcpy(a.ExchangeID, i.field.ExchangeID, sizeof(a.ExchangeID));
    std::memcpy(a.InstrumentID, i.field.InstrumentID, sizeof(a.InstrumentID));
    r.Part(a);
  }
  r.Done();
}

void Front::ReqQryExchangeMarginRateAdjust(Session&, CThostFtdcQryExchangeMarginRateAdjustField& q, Reply& r) {
  for (const auto& i : universe_.instruments) {
    if (!Match(q.InstrumentID, i.field.InstrumentID)) continue;
    const ProductRates& rate = universe_.rates[i.product];
    CThostFtdcExchangeMarginRateAdjustField a{};
    SetText(a.BrokerID, "9999");
    a.HedgeFlag = q.HedgeFlag ? q.HedgeFlag : THOST_FTDC_HF_Speculation;
    // This pair holds what the broker charges an investor; the two pairs below both hold the
    // exchange's rate.
    a.LongMarginRatioByMoney = a.ShortMarginRatioByMoney = rate.broker_margin;
    a.ExchLongMarginRatioByMoney = a.ExchShortMarginRatioByMoney = rate.exchange_margin;
    a.NoLongMarginRatioByMoney = a.NoShortMarginRatioByMoney = rate.exchange_margin;
    std::memcpy(a.InstrumentID, i.field.InstrumentID, sizeof(a.InstrumentID));
    r.Part(a);
  }
  r.Done();
}

void Front::ReqQryInstrumentOrderCommRate(Session& s, CThostFtdcQryInstrumentOrderCommRateField& q, Reply& r) {
  if (!Own(s, q.BrokerID, q.InvestorID, r)) return;
  for (const auto& i : universe_.instruments) {
    if (!Match(q.InstrumentID, i.field.InstrumentID)) continue;
    const ProductRates& rate = universe_.rates[i.product];
    if (rate.order_fee == 0) continue;  // only products that charge for orders have a record
    CThostFtdcInstrumentOrderCommRateField a{};
    a.InvestorRange = THOST_FTDC_IR_All;
    SetText(a.BrokerID, s.broker);
    SetText(a.InvestorID, s.investor);
    a.HedgeFlag = THOST_FTDC_HF_Speculation;
    // Placing and cancelling are charged alike, so one fee fills both fields.
    a.OrderCommByVolume = rate.order_fee;
    a.OrderActionCommByVolume = rate.order_fee;
    std::memcpy(a.ExchangeID, i.field.ExchangeID, sizeof(a.ExchangeID));
    std::memcpy(a.InstrumentID, i.field.InstrumentID, sizeof(a.InstrumentID));
    r.Part(a);
  }
  r.Done();
}

// ---- banks ------------------------------------------------------------------------------------

void Front::ReqQryTransferBank(Session&, CThostFtdcQryTransferBankField& q, Reply& r) {
  for (const auto& b : kBanks) {
    CThostFtdcTransferBankField a{};
    SetText(a.BankID, b.id);
    SetText(a.BankBrchID, "0000");
    SetText(a.BankName, b.name);
    a.IsActive = 1;
    // The filters are tried on the finished record because Match takes char arrays, whose lengths
    // it needs, and the table holds pointers.
    if (Match(q.BankID, a.BankID) && Match(q.BankBrchID, a.BankBrchID)) r.Part(a);
  }
  r.Done();
}

void Front::ReqQryContractBank(Session& s, CThostFtdcQryContractBankField& q, Reply& r) {
  // This request has no investor field, so null is passed in its place.
  if (!Own(s, q.BrokerID, nullptr, r)) return;
  for (const auto& b : kBanks) {
    // Compared by content, since equal literals need not share an address. Banks 2 and 5 are
    // dropped, and 1, 3, 4 and 6 go out in the order of kBanks.
    if (std::find_if(std::begin(kContractBanks), std::end(kContractBanks),
                     [&](const char* id) { return std::strcmp(id, b.id) == 0; }) == std::end(kContractBanks))
      continue;
    CThostFtdcContractBankField a{};
    SetText(a.BrokerID, s.broker);
    SetText(a.BankID, b.id);
    SetText(a.BankBrchID, "0000");
    SetText(a.BankName, b.name);
    if (Match(q.BankID, a.BankID) && Match(q.BankBrchID, a.BankBrchID)) r.Part(a);
  }
  r.Done();
}

void Front::ReqQryAccountregister(Session& s, CThostFtdcQryAccountregisterField& q, Reply& r) {
  // An account has the same ID as its investor, so the account named here is checked as the
  // investor would be.
  if (!Own(s, q.BrokerID, q.AccountID, r)) return;
  const std::optional<InvestorRow> inv = InvestorOf(s, r);
  if (!inv) return;
  CThostFtdcAccountregisterField a{};
  SetText(a.TradeDay, trading_day());
  SetText(a.BankID, "1");
  SetText(a.BankBranchID, "0000");
  // The last four of ClientId's eight digits end the number: "01234567" gives "6222********4567".
  // substr(4) relies on that fixed length.
  SetText(a.BankAccount, "6222********" + ClientId(s.broker, s.investor, "bank").substr(4));
  SetText(a.BrokerID, s.broker);
  SetText(a.AccountID, s.investor);
  a.IdCardType = THOST_FTDC_ICT_IDCard;
  SetText(a.IdentifiedCardNo, IdCardNo(s.investor));
  SetText(a.CustomerName, inv->name);
  SetText(a.CurrencyID, "CNY");
  a.OpenOrDestroy = THOST_FTDC_OOD_Open;
  SetText(a.RegDate, inv->open_date);
  a.CustType = THOST_FTDC_CUSTT_Person;
  a.BankAccType = THOST_FTDC_BAT_BankBook;
  // There is a single registration, at bank 1 and branch 0000. A filter for another bank leaves
  // the answer empty.
  if (Match(q.BankID, a.BankID) && Match(q.BankBranchID, a.BankBranchID)) r.Part(a);
  r.Done();
}

// Answered in two steps, as with a real bank: the request is acknowledged first, then the balance
// arrives as a notification. The order of the two in the output buffer is the order the client
// sees.
void Front::ReqQueryBankAccountMoneyByFuture(Session& s, CThostFtdcReqQueryAccountField& q, Reply& r) {
  if (!Own(s, q.BrokerID, q.AccountID, r)) return;
  CThostFtdcReqQueryAccountField echo = q;
  // Both passwords are cleared in the copy before it is sent, so the acknowledgement does not
  // carry them back over the network.
  Wipe(echo.Password);
  Wipe(echo.BankPassWord);
  r.Ok(echo);
  const std::time_t now = std::time(nullptr);
  CThostFtdcNotifyQueryAccountField n{};
  SetText(n.TradeCode, "204002");
  // Without a bank in the request the first one is assumed, the same that ReqQryAccountregister
  // shows as registered.
  SetText(n.BankID, Empty(q.BankID) ? std::string("1") : GetText(q.BankID));
  SetText(n.BankBranchID, "0000");
  SetText(n.BrokerID, s.broker);
  SetText(n.TradeDate, LocalDate(now));
  SetText(n.TradeTime, LocalTime(now));
  SetText(n.TradingDay, trading_day());
  n.SessionID = s.session_id;
  SetText(n.AccountID, s.investor);
  SetText(n.CurrencyID, "CNY");
  // Taken from the request's body, so the client can tie the notification to its question; the
  // frame itself is sent with request ID 0.
  n.RequestID = q.RequestID;
  n.BankUseAmount = kBankBalance;
  n.BankFetchAmount = kBankBalance;
  // Written straight to this session and not through Publish: the balance is not stored in a flow,
  // not replayed at a later login and not seen by the investor's other sessions.
  wire::AppendFrame(s.out, wire::kOnRtnQueryBankBalanceByFuture, 0, 0, 0, nullptr, &n, sizeof(n));
}

void Front::ReqQryTransferSerial(Session& s, CThostFtdcQryTransferSerialField& q, Reply& r) {
  if (!Own(s, q.BrokerID, q.AccountID, r)) return;
  r.Done();  // no transfers yet
}

// Refused in both directions with the request echoed. No money can move, so whose account it names
// is not looked at.
void Front::ReqFromBankToFutureByFuture(Session&, CThostFtdcReqTransferField& q, Reply& r) {
  r.Error(wire::kErrTransferNotSupported, &q, sizeof(q));
}

void Front::ReqFromFutureToBankByFuture(Session&, CThostFtdcReqTransferField& q, Reply& r) {
  r.Error(wire::kErrTransferNotSupported, &q, sizeof(q));
}

}  // namespace orvex::sim
