/*
 * Renders CTP structures as text through two private templates, with a pair of public overloads
 * per structure type in front of them. The overload fixes the type, the type selects its
 * TextLayout, and that layout's Write fills a stack buffer whose used part is then added to a
 * string. The Format side runs through the Append side, so one record gives the same characters
 * either way. No state is kept here between calls. A new structure needs a layout, two
 * declarations in the header and two definitions here.
 */
#include "trader/records/text_record.h"

namespace orvex::records {
namespace {

// S is deduced from the argument, so a structure whose TextLayout has no nested type stops the
// build at the overload that uses it. The text goes to a local buffer first, and out is touched
// only once Write has returned.
template <class S>
inline void Append(const S& record, std::string& out) {
  using Record = typename TextLayout<S>::type;
  // kMaxChars has to cover the longest text Write can produce for this record, because nothing
  // here checks the length afterwards. It is a separate constant from kCapacity, the size of the
  // buffer a record is delivered in. The array is not initialised, and it takes its full size from
  // the calling thread's stack however short the text turns out.
  char buffer[Record::kMaxChars];
  // The result points one past the last character written. It has to lie inside buffer or at its
  // very end, otherwise the subtraction below is undefined.
  const char* end = Record::Write(record, buffer);
  // With end at buffer + 42, exactly 42 characters are added and the uninitialised rest is never
  // read. Passing the length also means that Write need not leave a terminator. The cast is there
  // because a pointer difference is signed while append takes an unsigned count.
  out.append(buffer, static_cast<std::size_t>(end - buffer));
}

// Builds the string by way of Append instead of calling Write itself, so a change in how the
// buffer is sized or copied has to be made in one place only.
template <class S>
inline std::string Format(const S& record) {
  // Starting from an empty string makes the result this record alone. The single append that
  // follows lets the string grow at most once.
  std::string text;
  Append(record, text);
  // A local returned by name is moved or built directly in the caller's object, so the text is not
  // copied again.
  return text;
}

}  // namespace

// The template must not share the name of these overloads. If both were called AppendTextRecord,
// the call in the body would prefer the exact non-template match, which is this very function, and
// recurse without end.
void AppendTextRecord(const CThostFtdcOrderField& r, std::string& out) { Append(r, out); }
void AppendTextRecord(const CThostFtdcTradeField& r, std::string& out) { Append(r, out); }
void AppendTextRecord(const CThostFtdcInputOrderField& r, std::string& out) { Append(r, out); }
void AppendTextRecord(const CThostFtdcInputOrderActionField& r, std::string& out) { Append(r, out); }
void AppendTextRecord(const CThostFtdcOrderActionField& r, std::string& out) { Append(r, out); }
// The whole text is appended here, even for this record, which is delivered cut. No limit from
// kTextCapacity is applied at this level.
void AppendTextRecord(const CThostFtdcInputBatchOrderActionField& r, std::string& out) { Append(r, out); }
void AppendTextRecord(const CThostFtdcErrorConditionalOrderField& r, std::string& out) { Append(r, out); }
void AppendTextRecord(const CThostFtdcParkedOrderField& r, std::string& out) { Append(r, out); }
void AppendTextRecord(const CThostFtdcParkedOrderActionField& r, std::string& out) { Append(r, out); }
void AppendTextRecord(const CThostFtdcRemoveParkedOrderField& r, std::string& out) { Append(r, out); }
void AppendTextRecord(const CThostFtdcRemoveParkedOrderActionField& r, std::string& out) { Append(r, out); }
void AppendTextRecord(const CThostFtdcQryMaxOrderVolumeField& r, std::string& out) { Append(r, out); }
void AppendTextRecord(const CThostFtdcInvestorPositionField& r, std::string& out) { Append(r, out); }
void AppendTextRecord(const CThostFtdcInvestorPositionDetailField& r, std::string& out) { Append(r, out); }
void AppendTextRecord(const CThostFtdcInvestorPositionCombineDetailField& r, std::string& out) { Append(r, out); }
void AppendTextRecord(const CThostFtdcTradingAccountField& r, std::string& out) { Append(r, out); }
void AppendTextRecord(const CThostFtdcRspUserLoginField& r, std::string& out) { Append(r, out); }
void AppendTextRecord(const CThostFtdcUserLogoutField& r, std::string& out) { Append(r, out); }
void AppendTextRecord(const CThostFtdcSettlementInfoField& r, std::string& out) { Append(r, out); }
void AppendTextRecord(const CThostFtdcSettlementInfoConfirmField& r, std::string& out) { Append(r, out); }
void AppendTextRecord(const CThostFtdcUserPasswordUpdateField& r, std::string& out) { Append(r, out); }
void AppendTextRecord(const CThostFtdcTradingAccountPasswordUpdateField& r, std::string& out) { Append(r, out); }
void AppendTextRecord(const CThostFtdcInvestorField& r, std::string& out) { Append(r, out); }
void AppendTextRecord(const CThostFtdcTradingCodeField& r, std::string& out) { Append(r, out); }
void AppendTextRecord(const CThostFtdcExchangeField& r, std::string& out) { Append(r, out); }
void AppendTextRecord(const CThostFtdcProductField& r, std::string& out) { Append(r, out); }
void AppendTextRecord(const CThostFtdcInstrumentField& r, std::string& out) { Append(r, out); }
// CTP marks prices it does not have with DBL_MAX. The record is handed on unchanged, so how such a
// value looks in the text is decided by the layout alone.
void AppendTextRecord(const CThostFtdcDepthMarketDataField& r, std::string& out) { Append(r, out); }
void AppendTextRecord(const CThostFtdcInstrumentMarginRateField& r, std::string& out) { Append(r, out); }
void AppendTextRecord(const CThostFtdcInstrumentCommissionRateField& r, std::string& out) { Append(r, out); }
void AppendTextRecord(const CThostFtdcExchangeMarginRateField& r, std::string& out) { Append(r, out); }
void AppendTextRecord(const CThostFtdcExchangeMarginRateAdjustField& r, std::string& out) { Append(r, out); }
void AppendTextRecord(const CThostFtdcInstrumentOrderCommRateField& r, std::string& out) { Append(r, out); }
void AppendTextRecord(const CThostFtdcBrokerTradingParamsField& r, std::string& out) { Append(r, out); }
void AppendTextRecord(const CThostFtdcBrokerTradingAlgosField& r, std::string& out) { Append(r, out); }
void AppendTextRecord(const CThostFtdcTradingNoticeField& r, std::string& out) { Append(r, out); }
void AppendTextRecord(const CThostFtdcTradingNoticeInfoField& r, std::string& out) { Append(r, out); }
void AppendTextRecord(const CThostFtdcInstrumentStatusField& r, std::string& out) { Append(r, out); }
void AppendTextRecord(const CThostFtdcBulletinField& r, std::string& out) { Append(r, out); }
void AppendTextRecord(const CThostFtdcTransferBankField& r, std::string& out) { Append(r, out); }
void AppendTextRecord(const CThostFtdcTransferSerialField& r, std::string& out) { Append(r, out); }
void AppendTextRecord(const CThostFtdcAccountregisterField& r, std::string& out) { Append(r, out); }
void AppendTextRecord(const CThostFtdcContractBankField& r, std::string& out) { Append(r, out); }
void AppendTextRecord(const CThostFtdcRspTransferField& r, std::string& out) { Append(r, out); }
void AppendTextRecord(const CThostFtdcNotifyQueryAccountField& r, std::string& out) { Append(r, out); }

// These follow the same types in the same order as the append overloads above. Keep the two lists
// level: a function declared in the header but not defined here shows up only when a program that
// uses it is linked.
std::string FormatTextRecord(const CThostFtdcOrderField& r) { return Format(r); }
std::string FormatTextRecord(const CThostFtdcTradeField& r) { return Format(r); }
std::string FormatTextRecord(const CThostFtdcInputOrderField& r) { return Format(r); }
std::string FormatTextRecord(const CThostFtdcInputOrderActionField& r) { return Format(r); }
std::string FormatTextRecord(const CThostFtdcOrderActionField& r) { return Format(r); }
std::string FormatTextRecord(const CThostFtdcInputBatchOrderActionField& r) { return Format(r); }
std::string FormatTextRecord(const CThostFtdcErrorConditionalOrderField& r) { return Format(r); }
std::string FormatTextRecord(const CThostFtdcParkedOrderField& r) { return Format(r); }
std::string FormatTextRecord(const CThostFtdcParkedOrderActionField& r) { return Format(r); }
std::string FormatTextRecord(const CThostFtdcRemoveParkedOrderField& r) { return Format(r); }
std::string FormatTextRecord(const CThostFtdcRemoveParkedOrderActionField& r) { return Format(r); }
std::string FormatTextRecord(const CThostFtdcQryMaxOrderVolumeField& r) { return Format(r); }
std::string FormatTextRecord(const CThostFtdcInvestorPositionField& r) { return Format(r); }
std::string FormatTextRecord(const CThostFtdcInvestorPositionDetailField& r) { return Format(r); }
std::string FormatTextRecord(const CThostFtdcInvestorPositionCombineDetailField& r) { return Format(r); }
std::string FormatTextRecord(const CThostFtdcTradingAccountField& r) { return Format(r); }
std::string FormatTextRecord(const CThostFtdcRspUserLoginField& r) { return Format(r); }
std::string FormatTextRecord(const CThostFtdcUserLogoutField& r) { return Format(r); }
std::string FormatTextRecord(const CThostFtdcSettlementInfoField& r) { return Format(r); }
std::string FormatTextRecord(const CThostFtdcSettlementInfoConfirmField& r) { return Format(r); }
std::string FormatTextRecord(const CThostFtdcUserPasswordUpdateField& r) { return Format(r); }
std::string FormatTextRecord(const CThostFtdcTradingAccountPasswordUpdateField& r) { return Format(r); }
std::string FormatTextRecord(const CThostFtdcInvestorField& r) { return Format(r); }
std::string FormatTextRecord(const CThostFtdcTradingCodeField& r) { return Format(r); }
std::string FormatTextRecord(const CThostFtdcExchangeField& r) { return Format(r); }
std::string FormatTextRecord(const CThostFtdcProductField& r) { return Format(r); }
std::string FormatTextRecord(const CThostFtdcInstrumentField& r) { return Format(r); }
std::string FormatTextRecord(const CThostFtdcDepthMarketDataField& r) { return Format(r); }
std::string FormatTextRecord(const CThostFtdcInstrumentMarginRateField& r) { return Format(r); }
std::string FormatTextRecord(const CThostFtdcInstrumentCommissionRateField& r) { return Format(r); }
std::string FormatTextRecord(const CThostFtdcExchangeMarginRateField& r) { return Format(r); }
std::string FormatTextRecord(const CThostFtdcExchangeMarginRateAdjustField& r) { return Format(r); }
std::string FormatTextRecord(const CThostFtdcInstrumentOrderCommRateField& r) { return Format(r); }
std::string FormatTextRecord(const CThostFtdcBrokerTradingParamsField& r) { return Format(r); }
std::string FormatTextRecord(const CThostFtdcBrokerTradingAlgosField& r) { return Format(r); }
std::string FormatTextRecord(const CThostFtdcTradingNoticeField& r) { return Format(r); }
std::string FormatTextRecord(const CThostFtdcTradingNoticeInfoField& r) { return Format(r); }
std::string FormatTextRecord(const CThostFtdcInstrumentStatusField& r) { return Format(r); }
std::string FormatTextRecord(const CThostFtdcBulletinField& r) { return Format(r); }
std::string FormatTextRecord(const CThostFtdcTransferBankField& r) { return Format(r); }
std::string FormatTextRecord(const CThostFtdcTransferSerialField& r) { return Format(r); }
std::string FormatTextRecord(const CThostFtdcAccountregisterField& r) { return Format(r); }
std::string FormatTextRecord(const CThostFtdcContractBankField& r) { return Format(r); }
std::string FormatTextRecord(const CThostFtdcRspTransferField& r) { return Format(r); }
// Closes the list with the same type as the last append overload, which makes a missing entry in
// either block easier to spot.
std::string FormatTextRecord(const CThostFtdcNotifyQueryAccountField& r) { return Format(r); }

}  // namespace orvex::records
