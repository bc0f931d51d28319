/*
 * Builds the order, trade, input and action records the engine works with by copying like-named
 * fields between API structs and then setting what differs. A request becomes an order through
 * CopyInput and FillNewOrder, and each fill of that order becomes a trade through CopyOrderToTrade
 * and TradeRecordOf. The InputOf and ActionOf conversions go the other way, turning stored or
 * parked records back into requests. Small text helpers supply the clock texts, keys and aligned
 * numbers; the only state kept between calls is each thread's last formatted time and date.
 */
#include "simfront/engine/order.h"

#include <cstdio>
#include <cstdlib>
#include <ctime>

#include "sdk/protocol/errors.h"
#include "sdk/protocol/wire.h"
#include "simfront/engine/same_fields.h"
#include "simfront/market/calendar.h"

namespace orvex::sim {

namespace {

// An order is stamped several times and the text changes once a second: the last one is kept
// (per thread, as engines of tests and benchmarks may run side by side).
struct SecondText {
  // No real clock reading equals -1, so the first call formats the text.
  std::time_t at = -1;
  std::string text;
  // The cache compares only the second, not `format`, so one SecondText must serve a single
  // format; Stamp and Today each hold their own for that reason. The reference is overwritten when
  // the second changes, and both callers return a copy.
  const std::string& Of(std::time_t now, std::string (*format)(std::time_t)) {
    if (now != at) {
      text = format(now);
      at = now;
    }
    return text;
  }
};

constexpr const char* kParticipant = "0001";
constexpr const char* kTrader = "00010001";

}  // namespace

std::string Stamp() {
  thread_local SecondText t;
  return t.Of(std::time(nullptr), LocalTime);
}

std::string Today() {
  thread_local SecondText t;
  return t.Of(std::time(nullptr), LocalDate);
}

// Strips spaces only, not tabs, and keeps inner ones; an all-blank or empty text gives "".
std::string Trim(const char* text) {
  std::string s = text;
  const std::size_t b = s.find_first_not_of(' ');
  if (b == std::string::npos) return "";
  const std::size_t e = s.find_last_not_of(' ');
  return s.substr(b, e - b + 1);
}

// Zero means "not a plain number" as well as zero itself. Signs and spaces are refused too, so an
// aligned reference such as "  42" must be trimmed first. The 15-digit limit keeps atoll from
// overflowing.
long long Number(const std::string& s) {
  if (s.empty() || s.size() > 15 || s.find_first_not_of("0123456789") != std::string::npos) return 0;
  return std::atoll(s.c_str());
}

// The separator keeps pairs apart that would join to the same text: ("ab", "c") and ("a", "bc")
// get different keys.
std::string Key(const std::string& a, const std::string& b) { return a + '\x1f' + b; }

// 42 becomes ten spaces and "42", so non-negative numbers of up to 12 digits sort as text in
// numeric order. A longer number is not cut, and the buffer holds any long long.
std::string Aligned12(long long n) {
  char buf[24];
  std::snprintf(buf, sizeof(buf), "%12lld", n);
  return buf;
}

void CopyInput(const CThostFtdcInputOrderField& from, CThostFtdcOrderField& to) {
  CopyOrderTerms(to, from);
#define ORVEX_FIELDS(X)                                                                                \
  X(OrderRef) X(VolumeTotalOriginal) X(GTDDate) X(ContingentCondition) X(IsAutoSuspend) X(BusinessUnit) \
  X(RequestID) X(UserForceClose) X(IsSwapOrder) X(InvestUnitID) X(AccountID) X(CurrencyID) X(MacAddress) \
  X(IPAddress) X(OrderMemo) X(SessionReqSeq)
  ORVEX_FIELDS(ORVEX_COPY_SAME_FIELD)
#undef ORVEX_FIELDS
}

// Describes what is left of an order as a fresh request: 10 lots with 4 traded give a
// VolumeTotalOriginal of 6. The condition is dropped, so a triggered order does not read as one
// still waiting.
CThostFtdcInputOrderField InputOf(const CThostFtdcOrderField& from) {
  CThostFtdcInputOrderField to{};
  CopyOrderTerms(to, from);
#define ORVEX_FIELDS(X) X(OrderRef) X(ExchangeID) X(InstrumentID)
  ORVEX_FIELDS(ORVEX_COPY_SAME_FIELD)
#undef ORVEX_FIELDS
  to.VolumeTotalOriginal = from.VolumeTotal;
  to.ContingentCondition = THOST_FTDC_CC_Immediately;
  return to;
}

// Only the parked condition is replaced by an immediate one; any other is kept, so a parked
// conditional order still waits for its trigger once released.
CThostFtdcInputOrderField InputOf(const CThostFtdcParkedOrderField& from) {
  CThostFtdcInputOrderField to{};
  CopyOrderTerms(to, from);
#define ORVEX_FIELDS(X) \
  X(OrderRef) X(VolumeTotalOriginal) X(BusinessUnit) X(RequestID) X(ExchangeID) X(InstrumentID)
  ORVEX_FIELDS(ORVEX_COPY_SAME_FIELD)
#undef ORVEX_FIELDS
  to.ContingentCondition = from.ContingentCondition == THOST_FTDC_CC_ParkedOrder ? THOST_FTDC_CC_Immediately
                                                                                 : from.ContingentCondition;
  return to;
}

CThostFtdcInputOrderActionField ActionOf(const CThostFtdcParkedOrderActionField& from) {
  CThostFtdcInputOrderActionField to{};
#define ORVEX_FIELDS(X)                                                                               \
  X(BrokerID) X(InvestorID) X(OrderActionRef) X(OrderRef) X(RequestID) X(FrontID) X(SessionID) X(ExchangeID) \
  X(OrderSysID) X(InstrumentID)
  ORVEX_FIELDS(ORVEX_COPY_SAME_FIELD)
#undef ORVEX_FIELDS
  to.ActionFlag = THOST_FTDC_AF_Delete;
  return to;
}

// Copies only what identifies the order. Price, volume, offset, hedge flag, trade ID and times
// belong to the single fill and are set by TradeRecordOf.
void CopyOrderToTrade(const CThostFtdcOrderField& from, CThostFtdcTradeField& to) {
#define ORVEX_FIELDS(X)                                                                                   \
  X(BrokerID) X(InvestorID) X(OrderRef) X(UserID) X(ExchangeID) X(Direction) X(OrderSysID) X(ClientID)   \
  X(OrderLocalID) X(BusinessUnit) X(BrokerOrderSeq) X(InvestUnitID) X(InstrumentID) X(ExchangeInstID)
  ORVEX_FIELDS(ORVEX_COPY_SAME_FIELD)
#undef ORVEX_FIELDS
}

CThostFtdcErrorConditionalOrderField ConditionalErrorOf(const CThostFtdcOrderField& from, int error) {
  CThostFtdcErrorConditionalOrderField to{};
  CopyOrderTerms(to, from);
#define ORVEX_FIELDS(X)                                                                                 \
  X(OrderRef) X(VolumeTotalOriginal) X(ContingentCondition) X(ExchangeID) X(TradingDay) X(OrderSysID)  \
  X(FrontID) X(SessionID) X(BrokerOrderSeq) X(InstrumentID) X(ExchangeInstID)
  ORVEX_FIELDS(ORVEX_COPY_SAME_FIELD)
#undef ORVEX_FIELDS
  to.OrderStatus = THOST_FTDC_OST_Canceled;
  to.ErrorID = error;
  wire::SetText(to.ErrorMsg, wire::FindError(error).message);
  return to;
}

void FillNewOrder(const NewOrderFacts& facts, const CThostFtdcInputOrderField& q, CThostFtdcOrderField& f) {
  using wire::SetText;
  // Must come first: the lines below overwrite copied values, so the broker and investor come from
  // `facts` and not from the request. Only a UserID that is already filled in is kept.
  CopyInput(q, f);
  SetText(f.BrokerID, facts.broker);
  SetText(f.InvestorID, facts.investor);
  if (f.UserID[0] == '\0') SetText(f.UserID, facts.investor);
  std::memcpy(f.InstrumentID, facts.instrument.InstrumentID, sizeof(f.InstrumentID));
  std::memcpy(f.ExchangeInstID, facts.instrument.ExchangeInstID, sizeof(f.ExchangeInstID));
  std::memcpy(f.ExchangeID, facts.instrument.ExchangeID, sizeof(f.ExchangeID));
  // The same sequence goes out as aligned text here and as a number in BrokerOrderSeq, which the
  // engine uses to find the order: sequence 7 is index 6 of its list.
  SetText(f.OrderLocalID, Aligned12(facts.sequence));
  SetText(f.ParticipantID, kParticipant);
  SetText(f.TraderID, kTrader);
  SetText(f.ClearingPartID, kParticipant);
  f.InstallID = 1;
  SetText(f.TradingDay, facts.trading_day);
  f.SettlementID = 1;
  f.OrderSource = THOST_FTDC_OSRC_Participant;
  f.OrderType = '0';
  f.VolumeTraded = 0;
  // Nothing is traded yet, so the remaining volume starts at the full original volume.
  f.VolumeTotal = q.VolumeTotalOriginal;
  SetText(f.InsertDate, Today());
  SetText(f.InsertTime, Stamp());
  SetText(f.UpdateTime, Stamp());
  f.FrontID = facts.front_id;
  f.SessionID = facts.session_id;
  f.BrokerOrderSeq = facts.sequence;
  f.OrderSubmitStatus = THOST_FTDC_OSS_InsertSubmitted;
  f.OrderStatus = THOST_FTDC_OST_Unknown;
  SetText(f.StatusMsg, "报单已提交");
}

CThostFtdcTradeField TradeRecordOf(const Order& o, int volume, double price, int trade_id,
                                   const std::string& trading_day) {
  using wire::SetText;
  CThostFtdcTradeField t{};
  CopyOrderToTrade(o.f, t);
  SetText(t.TradeID, std::to_string(trade_id));
  SetText(t.ParticipantID, kParticipant);
  t.TradingRole = THOST_FTDC_ER_Broker;
  // The offset comes from the engine's Order, not from the API record inside it, while the hedge
  // flag is the first character of the combined field.
  t.OffsetFlag = o.offset;
  t.HedgeFlag = o.f.CombHedgeFlag[0];
  t.Price = price;
  t.Volume = volume;
  // The date and time come from the clock, while TradingDay is passed in by the caller, so the two
  // dates can differ.
  SetText(t.TradeDate, Today());
  SetText(t.TradeTime, Stamp());
  t.TradeType = THOST_FTDC_TRDT_Common;
  t.PriceSource = THOST_FTDC_PSRC_LastPrice;
  SetText(t.TraderID, kTrader);
  SetText(t.ClearingPartID, kParticipant);
  t.SequenceNo = trade_id;
  SetText(t.TradingDay, trading_day);
  t.SettlementID = 1;
  t.TradeSource = THOST_FTDC_TSRC_NORMAL;
  return t;
}

}  // namespace orvex::sim
