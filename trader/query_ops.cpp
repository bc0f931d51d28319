// Query operations: fill one query structure from the session and the host's filters, pause
// where the query is paced, send, and return the API's result. Filters that do not fit their
// field are refused (-1) instead of being cut into a different filter.
#include <atomic>
#include <cstdint>
#include <optional>

#include "trader/request_util.h"
#include "trader/service_object.h"
#include "trader/spi/custom_trade_spi.h"

using namespace orvex::trader;

namespace {

// Chooses which session identifiers FillIds writes into a query structure. Both flags default to
// false, so an identifier is sent only where it is asked for. The constants below initialise it by
// position, broker first and investor second, so reordering the members would silently swap their
// meaning.
struct Ids {
  bool broker = false;
  bool investor = false;
};

// Copies the chosen session identifiers into whichever query structure it is given. The requires
// checks run at compile time for each F, so a structure without BrokerID or InvestorID still
// compiles and that copy is dropped. A flag set for a member the structure lacks therefore has no
// effect and raises no error.
template <class F>
void FillIds(F& f, Ids ids) {
  SessionState& s = TheSession();
  if constexpr (requires { f.BrokerID; }) {
    if (ids.broker) CopyField(f.BrokerID, s.brokerId);
  }
  if constexpr (requires { f.InvestorID; }) {
    if (ids.investor) CopyField(f.InvestorID, s.investorId);
  }
}

// Sends a query whose filters are already in `f`; `filtersFit` is false when a filter was refused.
// Whether it pauses first is the slot list's word (the public header tells hosts).
template <class F>
std::int32_t Query(int (CThostFtdcTraderApi::*request)(F*, int), F& f, bool filtersFit, OrvexSlot slot,
                   std::optional<Counter> counter) {
  // Refusal comes before the pause, so a query that cannot be sent returns at once instead of
  // waiting first. A null API pointer gives the same result as a filter that did not fit, and the
  // caller cannot tell the two apart from the return value.
  if (!filtersFit || TheSession().api.load() == nullptr) return kRefused;
  // The pause must come before Send, since its purpose is to space this request from earlier ones.
  // The decision is looked up by slot, so passing another method's slot would give this query that
  // method's pacing.
  if (RunsOf(slot) == Runs::Sleeps200ms) QueryPause();
  return Send(request, f, counter);
}

// Read as broker, investor: kBroker fills BrokerID alone, kBrokerInvestor fills both, and kNone
// leaves the structure without session identifiers.
constexpr Ids kBroker{true, false};
constexpr Ids kBrokerInvestor{true, true};
constexpr Ids kNone{false, false};

// For queries that take no filter from the host. F is deduced from the request pointer, so the
// structure created here always matches the one the API method expects. Nothing can be refused for
// its length, hence the literal true for filtersFit.
template <class F>
std::int32_t SimpleQuery(int (CThostFtdcTraderApi::*request)(F*, int), Ids ids, OrvexSlot slot,
                         std::optional<Counter> counter) {
  auto f = Zeroed<F>();
  FillIds(f, ids);
  return Query(request, f, true, slot, counter);
}

// Queries filtered by one instrument (or combination instrument) identifier.
template <class F, std::size_t N>
std::int32_t InstrumentQuery(int (CThostFtdcTraderApi::*request)(F*, int), char (F::*field)[N],
                             const char* instrumentId, Ids ids, OrvexSlot slot, std::optional<Counter> counter) {
  // The structure starts zeroed, so every member other than the identifiers and this one filter
  // reaches the API as zero.
  auto f = Zeroed<F>();
  FillIds(f, ids);
  // The member pointer carries the array length N in its type, so f.*field is still a char[N] and
  // CopyField can judge the filter against the real size of that member. Its result goes to Query,
  // which does the refusing.
  const bool fits = CopyField(f.*field, instrumentId);
  return Query(request, f, fits, slot, counter);
}

// A host can leave a filter out either as null or as an empty string, and both count as no filter.
// The null test must come first, because s[0] is read only when it fails.
bool Empty(const char* s) { return s == nullptr || s[0] == '\0'; }

}  // namespace

std::int32_t TraderServiceObject::ReqQryInvestor() {
  return SimpleQuery(&CThostFtdcTraderApi::ReqQryInvestor, kBrokerInvestor, ORVEX_SLOT_REQ_QRY_INVESTOR,
                     Counter::QryInvestor);
}

// Both integer arguments are accepted but unnamed and unused: the query is filled from the
// session's broker and investor alone.
std::int32_t TraderServiceObject::ReqQryTradingCode(std::int32_t, std::int32_t) {
  return SimpleQuery(&CThostFtdcTraderApi::ReqQryTradingCode, kBrokerInvestor, ORVEX_SLOT_REQ_QRY_TRADING_CODE,
                     Counter::QryTradingCode);
}

std::int32_t TraderServiceObject::ReqQryTradingAccount() {
  return SimpleQuery(&CThostFtdcTraderApi::ReqQryTradingAccount, kBrokerInvestor, ORVEX_SLOT_REQ_QRY_TRADING_ACCOUNT,
                     Counter::QryTradingAccount);
}

std::int32_t TraderServiceObject::ReqQryInvestorPosition(const char* instrumentId) {
  return InstrumentQuery(&CThostFtdcTraderApi::ReqQryInvestorPosition,
                         &CThostFtdcQryInvestorPositionField::InstrumentID, instrumentId, kBrokerInvestor,
                         ORVEX_SLOT_REQ_QRY_INVESTOR_POSITION, Counter::QryInvestorPosition);
}

std::int32_t TraderServiceObject::ReqQryInvestorPositionDetail(const char* instrumentId) {
  return InstrumentQuery(&CThostFtdcTraderApi::ReqQryInvestorPositionDetail,
                         &CThostFtdcQryInvestorPositionDetailField::InstrumentID, instrumentId, kBrokerInvestor,
                         ORVEX_SLOT_REQ_QRY_INVESTOR_POSITION_DETAIL, Counter::QryInvestorPositionDetail);
}

std::int32_t TraderServiceObject::ReqQryInvestorPositionCombineDetail(const char* combInstrumentId) {
  return InstrumentQuery(&CThostFtdcTraderApi::ReqQryInvestorPositionCombineDetail,
                         &CThostFtdcQryInvestorPositionCombineDetailField::CombInstrumentID, combInstrumentId,
                         kBrokerInvestor, ORVEX_SLOT_REQ_QRY_INVESTOR_POSITION_COMBINE_DETAIL, std::nullopt);
}

// Combines four optional narrowing filters with the session's broker and investor, which is more
// than InstrumentQuery can carry, so the structure is filled here and handed to Query.
std::int32_t TraderServiceObject::ReqQryOrder(const char* instrumentId, const char* orderSysId,
                                              const char* insertTimeStart, const char* insertTimeEnd) {
  auto f = Zeroed<CThostFtdcQryOrderField>();
  FillIds(f, kBrokerInvestor);
  // The && chain stops at the first filter that does not fit. If orderSysId is refused, the two
  // time filters are never copied, which does no harm because Query then returns before the
  // half-filled structure is used.
  const bool fits = CopyField(f.InstrumentID, instrumentId) && CopyField(f.OrderSysID, orderSysId) &&
                    CopyField(f.InsertTimeStart, insertTimeStart) && CopyField(f.InsertTimeEnd, insertTimeEnd);
  return Query(&CThostFtdcTraderApi::ReqQryOrder, f, fits, ORVEX_SLOT_REQ_QRY_ORDER, Counter::QryOrder);
}

std::int32_t TraderServiceObject::ReqQryTrade(const char* instrumentId, const char* tradeId, const char* tradeTimeStart,
                                              const char* tradeTimeEnd) {
  auto f = Zeroed<CThostFtdcQryTradeField>();
  FillIds(f, kBrokerInvestor);
  // One filter that does not fit refuses the whole query. Sending the rest without it would return
  // trades the host did not ask for.
  const bool fits = CopyField(f.InstrumentID, instrumentId) && CopyField(f.TradeID, tradeId) &&
                    CopyField(f.TradeTimeStart, tradeTimeStart) && CopyField(f.TradeTimeEnd, tradeTimeEnd);
  return Query(&CThostFtdcTraderApi::ReqQryTrade, f, fits, ORVEX_SLOT_REQ_QRY_TRADE, std::nullopt);
}

std::int32_t TraderServiceObject::ReqQryParkedOrder(const char* instrumentId) {
  return InstrumentQuery(&CThostFtdcTraderApi::ReqQryParkedOrder, &CThostFtdcQryParkedOrderField::InstrumentID,
                         instrumentId, kBrokerInvestor, ORVEX_SLOT_REQ_QRY_PARKED_ORDER, Counter::QryParkedOrder);
}

std::int32_t TraderServiceObject::ReqQryParkedOrderAction(const char* instrumentId) {
  return InstrumentQuery(&CThostFtdcTraderApi::ReqQryParkedOrderAction,
                         &CThostFtdcQryParkedOrderActionField::InstrumentID, instrumentId, kBrokerInvestor,
                         ORVEX_SLOT_REQ_QRY_PARKED_ORDER_ACTION, Counter::QryParkedOrderAction);
}

std::int32_t TraderServiceObject::ReqQrySecAgentTradingAccount() {
  return SimpleQuery(&CThostFtdcTraderApi::ReqQrySecAgentTradingAccount, kBrokerInvestor,
                     ORVEX_SLOT_REQ_QRY_SEC_AGENT_TRADING_ACCOUNT, Counter::QrySecAgentTradingAccount);
}

std::int32_t TraderServiceObject::ReqQryTransferBank() {
  return SimpleQuery(&CThostFtdcTraderApi::ReqQryTransferBank, kNone, ORVEX_SLOT_REQ_QRY_TRANSFER_BANK, std::nullopt);
}

std::int32_t TraderServiceObject::ReqQryTransferSerial() {
  return SimpleQuery(&CThostFtdcTraderApi::ReqQryTransferSerial, kBroker, ORVEX_SLOT_REQ_QRY_TRANSFER_SERIAL,
                     std::nullopt);
}

std::int32_t TraderServiceObject::ReqQryAccountregister() {
  return SimpleQuery(&CThostFtdcTraderApi::ReqQryAccountregister, kBroker, ORVEX_SLOT_REQ_QRY_ACCOUNTREGISTER,
                     std::nullopt);
}

std::int32_t TraderServiceObject::ReqQryContractBank() {
  return SimpleQuery(&CThostFtdcTraderApi::ReqQryContractBank, kBroker, ORVEX_SLOT_REQ_QRY_CONTRACT_BANK, std::nullopt);
}

std::int32_t TraderServiceObject::ReqQryBrokerTradingParams() {
  return SimpleQuery(&CThostFtdcTraderApi::ReqQryBrokerTradingParams, kBrokerInvestor,
                     ORVEX_SLOT_REQ_QRY_BROKER_TRADING_PARAMS, std::nullopt);
}

std::int32_t TraderServiceObject::ReqQryBrokerTradingAlgos(const char* instrumentId) {
  return InstrumentQuery(&CThostFtdcTraderApi::ReqQryBrokerTradingAlgos,
                         &CThostFtdcQryBrokerTradingAlgosField::InstrumentID, instrumentId, kBroker,
                         ORVEX_SLOT_REQ_QRY_BROKER_TRADING_ALGOS, Counter::QryBrokerTradingAlgos);
}

std::int32_t TraderServiceObject::ReqFromBankToFutureByFuture() {
  return SimpleQuery(&CThostFtdcTraderApi::ReqFromBankToFutureByFuture, kBroker,
                     ORVEX_SLOT_REQ_FROM_BANK_TO_FUTURE_BY_FUTURE, std::nullopt);
}

std::int32_t TraderServiceObject::ReqFromFutureToBankByFuture() {
  return SimpleQuery(&CThostFtdcTraderApi::ReqFromFutureToBankByFuture, kBroker,
                     ORVEX_SLOT_REQ_FROM_FUTURE_TO_BANK_BY_FUTURE, std::nullopt);
}

std::int32_t TraderServiceObject::ReqQueryBankAccountMoneyByFuture() {
  return SimpleQuery(&CThostFtdcTraderApi::ReqQueryBankAccountMoneyByFuture, kBroker,
                     ORVEX_SLOT_REQ_QUERY_BANK_ACCOUNT_MONEY_BY_FUTURE, std::nullopt);
}

// InstrumentQuery needs only a char array member, so it serves an exchange identifier equally
// well. kNone is used because the query is not tied to a broker or investor.
std::int32_t TraderServiceObject::ReqQryExchange(const char* exchangeId) {
  return InstrumentQuery(&CThostFtdcTraderApi::ReqQryExchange, &CThostFtdcQryExchangeField::ExchangeID, exchangeId,
                         kNone, ORVEX_SLOT_REQ_QRY_EXCHANGE, Counter::QryExchange);
}

std::int32_t TraderServiceObject::ReqQryProduct(const char* exchangeId, std::int32_t productClass,
                                                const char* productId) {
  auto f = Zeroed<CThostFtdcQryProductField>();
  // The host passes the character code as an integer: 49, for example, becomes the character '1'.
  f.ProductClass = static_cast<char>(productClass);
  const bool fits = CopyField(f.ExchangeID, exchangeId) && CopyField(f.ProductID, productId);
  // The refresh flag is touched only when the filters fit, so a query refused for its length
  // leaves the previous setting alone. It is set before Query sends, so that it is already in
  // place when the answer reaches the callback object. Without a callback object the step is
  // skipped and the query still goes on.
  if (fits) {
    if (CustomTradeSpi* spi = TheSession().spi.load())
      spi->SetProductFileRefresh(Empty(exchangeId) && Empty(productId));
  }
  return Query(&CThostFtdcTraderApi::ReqQryProduct, f, fits, ORVEX_SLOT_REQ_QRY_PRODUCT, Counter::QryProduct);
}

std::int32_t TraderServiceObject::ReqQryInstrument(const char* exchangeId, const char* productId,
                                                   const char* instrumentId) {
  auto f = Zeroed<CThostFtdcQryInstrumentField>();
  const bool fits = CopyField(f.ExchangeID, exchangeId) && CopyField(f.ProductID, productId) &&
                    CopyField(f.InstrumentID, instrumentId);
  if (fits) {
    if (CustomTradeSpi* spi = TheSession().spi.load()) {
      // True only when all three filters are absent, meaning the answer covers the full instrument
      // list. With just an exchange given, the first test fails and the flag becomes false, so a
      // partial answer is not treated as a full one.
      spi->SetInstrumentFileRefresh(Empty(exchangeId) && Empty(productId) && Empty(instrumentId));
    }
  }
  return Query(&CThostFtdcTraderApi::ReqQryInstrument, f, fits, ORVEX_SLOT_REQ_QRY_INSTRUMENT, Counter::QryInstrument);
}

std::int32_t TraderServiceObject::ReqQryDepthMarketData(const char* instrumentId) {
  return InstrumentQuery(&CThostFtdcTraderApi::ReqQryDepthMarketData, &CThostFtdcQryDepthMarketDataField::InstrumentID,
                         instrumentId, kNone, ORVEX_SLOT_REQ_QRY_DEPTH_MARKET_DATA, Counter::QryDepthMarketData);
}

std::int32_t TraderServiceObject::ReqQryInstrumentMarginRate(const char* instrumentId) {
  auto f = Zeroed<CThostFtdcQryInstrumentMarginRateField>();
  FillIds(f, kBrokerInvestor);
  // The hedge flag is fixed to speculation, so the host cannot ask for another kind of rate
  // through this method. This extra member is why the structure is filled here instead of in
  // InstrumentQuery.
  f.HedgeFlag = THOST_FTDC_HF_Speculation;
  const bool fits = CopyField(f.InstrumentID, instrumentId);
  return Query(&CThostFtdcTraderApi::ReqQryInstrumentMarginRate, f, fits, ORVEX_SLOT_REQ_QRY_INSTRUMENT_MARGIN_RATE,
               Counter::QryInstrumentMarginRate);
}

std::int32_t TraderServiceObject::ReqQryInstrumentCommissionRate(const char* instrumentId) {
  return InstrumentQuery(&CThostFtdcTraderApi::ReqQryInstrumentCommissionRate,
                         &CThostFtdcQryInstrumentCommissionRateField::InstrumentID, instrumentId, kBrokerInvestor,
                         ORVEX_SLOT_REQ_QRY_INSTRUMENT_COMMISSION_RATE, Counter::QryInstrumentCommissionRate);
}

std::int32_t TraderServiceObject::ReqQryExchangeMarginRate(const char* instrumentId) {
  auto f = Zeroed<CThostFtdcQryExchangeMarginRateField>();
  FillIds(f, kBroker);
  f.HedgeFlag = THOST_FTDC_HF_Speculation;
  const bool fits = CopyField(f.InstrumentID, instrumentId);
  return Query(&CThostFtdcTraderApi::ReqQryExchangeMarginRate, f, fits, ORVEX_SLOT_REQ_QRY_EXCHANGE_MARGIN_RATE,
               Counter::QryExchangeMarginRate);
}

namespace {

// 1, 2, ..., 99999, 1, ...
int NextWrappingAdjustId() {
  // The reference goes to the shared atomic in the session, so all callers draw from one sequence.
  std::atomic<int>& last = TheSession().counters[static_cast<int>(Counter::QryExchangeMarginRateAdjust)];
  int prev = last.load();
  int next = 0;
  do {
    // With prev 41 the result is 42; with prev 99999 the sum 100000 exceeds the limit and the
    // result is 1. If two threads both read 41, one stores 42; the other's exchange fails and
    // reloads prev with 42, so it recomputes and returns 43. The weak exchange may also fail for
    // no reason, which the loop absorbs.
    next = prev + 1 > 99999 ? 1 : prev + 1;
  } while (!last.compare_exchange_weak(prev, next));
  return next;
}

}  // namespace

// Goes to the API directly instead of through Query, so it has its own checks, its own request
// numbering and no pause. It returns -1 when there is no API object and -2 when the session has no
// broker identifier; otherwise the API's own result comes back.
std::int32_t TraderServiceObject::ReqQryExchangeMarginRateAdjust(const char* instrumentId) {
  SessionState& s = TheSession();
  // Loaded once into a local, so the pointer that is tested is the same one used for the call.
  CThostFtdcTraderApi* api = s.api.load();
  if (api == nullptr) return -1;
  if (s.brokerId[0] == '\0') return -2;
  auto f = Zeroed<CThostFtdcQryExchangeMarginRateAdjustField>();
  CopyFieldCut(f.BrokerID, s.brokerId, 10);
  f.HedgeFlag = THOST_FTDC_HF_Speculation;
  CopyFieldCut(f.InstrumentID, instrumentId, 80);
  // The number is drawn only here, after both checks, so a refused call does not use one up.
  return api->ReqQryExchangeMarginRateAdjust(&f, NextWrappingAdjustId());
}

std::int32_t TraderServiceObject::ReqQryInstrumentOrderCommRate(const char* instrumentId) {
  return InstrumentQuery(&CThostFtdcTraderApi::ReqQryInstrumentOrderCommRate,
                         &CThostFtdcQryInstrumentOrderCommRateField::InstrumentID, instrumentId, kBrokerInvestor,
                         ORVEX_SLOT_REQ_QRY_INSTRUMENT_ORDER_COMM_RATE, Counter::QryInstrumentOrderCommRate);
}
