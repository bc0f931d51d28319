// Text records: one line of GBK text per CTP record, fields in a fixed order joined by the
// record's separator. The tables are in text_layouts.h.
#pragma once

#include <cstddef>
#include <string>

#include "ThostFtdcUserApiStruct.h"
#include "trader/records/record_types.h"
#include "trader/records/text_layouts.h"

namespace orvex::records {

// Size of the buffer a record of type S is delivered in, terminator included. Text that does
// not fit is the caller's to cut (the batch order-action record is cut to kTextCapacity - 1).
template <class S>
inline constexpr std::size_t kTextCapacity = TextLayout<S>::type::kCapacity;

// The text record as an owned string.
std::string FormatTextRecord(const CThostFtdcOrderField& record);
// The overload is chosen by the structure's type alone. The CTP structures are unrelated to each
// other and do not convert, so passing one that has no overload is a compile error and never ends
// in another record's layout.
std::string FormatTextRecord(const CThostFtdcTradeField& record);
// The order as it was entered. It is a different structure from CThostFtdcOrderField, which
// describes the order as the exchange side reports it, so the two have separate layouts and their
// texts are not interchangeable.
std::string FormatTextRecord(const CThostFtdcInputOrderField& record);
// The action as requested; the next overload takes the structure CTP uses for the action as
// recorded.
std::string FormatTextRecord(const CThostFtdcInputOrderActionField& record);
std::string FormatTextRecord(const CThostFtdcOrderActionField& record);
// The returned string is uncut. To deliver it, compare size() + 1 with kTextCapacity: if the
// capacity were 100, a text of 99 characters would fit with its terminator and one of 100 would
// have to lose its last character.
std::string FormatTextRecord(const CThostFtdcInputBatchOrderActionField& record);
std::string FormatTextRecord(const CThostFtdcErrorConditionalOrderField& record);
std::string FormatTextRecord(const CThostFtdcParkedOrderField& record);
std::string FormatTextRecord(const CThostFtdcParkedOrderActionField& record);
// A removal names the parked order by its ID and does not repeat price or volume, so its text
// cannot stand in for that of the parked order.
std::string FormatTextRecord(const CThostFtdcRemoveParkedOrderField& record);
std::string FormatTextRecord(const CThostFtdcRemoveParkedOrderActionField& record);
// Despite the Qry in its name this is also an answer: CTP uses the one structure for the question
// and for the reply that carries the maximum volume.
std::string FormatTextRecord(const CThostFtdcQryMaxOrderVolumeField& record);
// Position totals. The detail overload below takes the single opened lots behind such totals, and
// the combine detail one takes the legs of combined positions.
std::string FormatTextRecord(const CThostFtdcInvestorPositionField& record);
std::string FormatTextRecord(const CThostFtdcInvestorPositionDetailField& record);
std::string FormatTextRecord(const CThostFtdcInvestorPositionCombineDetailField& record);
std::string FormatTextRecord(const CThostFtdcTradingAccountField& record);
std::string FormatTextRecord(const CThostFtdcRspUserLoginField& record);
std::string FormatTextRecord(const CThostFtdcUserLogoutField& record);
// CTP sends a settlement statement as a series of these structures, each with a piece of the
// content. One call renders one piece, so putting the statement together is up to the caller.
std::string FormatTextRecord(const CThostFtdcSettlementInfoField& record);
std::string FormatTextRecord(const CThostFtdcSettlementInfoConfirmField& record);
// Differs from the trading account variant below in the field that names the owner: UserID here,
// AccountID there.
std::string FormatTextRecord(const CThostFtdcUserPasswordUpdateField& record);
std::string FormatTextRecord(const CThostFtdcTradingAccountPasswordUpdateField& record);
std::string FormatTextRecord(const CThostFtdcInvestorField& record);
std::string FormatTextRecord(const CThostFtdcTradingCodeField& record);
std::string FormatTextRecord(const CThostFtdcExchangeField& record);
std::string FormatTextRecord(const CThostFtdcProductField& record);
std::string FormatTextRecord(const CThostFtdcInstrumentField& record);
std::string FormatTextRecord(const CThostFtdcDepthMarketDataField& record);
std::string FormatTextRecord(const CThostFtdcInstrumentMarginRateField& record);
std::string FormatTextRecord(const CThostFtdcInstrumentCommissionRateField& record);
std::string FormatTextRecord(const CThostFtdcExchangeMarginRateField& record);
std::string FormatTextRecord(const CThostFtdcExchangeMarginRateAdjustField& record);
std::string FormatTextRecord(const CThostFtdcInstrumentOrderCommRateField& record);
std::string FormatTextRecord(const CThostFtdcBrokerTradingParamsField& record);
std::string FormatTextRecord(const CThostFtdcBrokerTradingAlgosField& record);
std::string FormatTextRecord(const CThostFtdcTradingNoticeField& record);
std::string FormatTextRecord(const CThostFtdcTradingNoticeInfoField& record);
std::string FormatTextRecord(const CThostFtdcInstrumentStatusField& record);
std::string FormatTextRecord(const CThostFtdcBulletinField& record);
std::string FormatTextRecord(const CThostFtdcTransferBankField& record);
std::string FormatTextRecord(const CThostFtdcTransferSerialField& record);
std::string FormatTextRecord(const CThostFtdcAccountregisterField& record);
std::string FormatTextRecord(const CThostFtdcContractBankField& record);
std::string FormatTextRecord(const CThostFtdcRspTransferField& record);
std::string FormatTextRecord(const CThostFtdcNotifyQueryAccountField& record);

// Appends the text record to `out` (no terminator); with a reused string the delivery path
// renders without allocating.
void AppendTextRecord(const CThostFtdcOrderField& record, std::string& out);
// Text already in out is kept. A caller that reuses one string for separate records has to clear
// it before each call, or the second result will begin with the first.
void AppendTextRecord(const CThostFtdcTradeField& record, std::string& out);
void AppendTextRecord(const CThostFtdcInputOrderField& record, std::string& out);
void AppendTextRecord(const CThostFtdcInputOrderActionField& record, std::string& out);
void AppendTextRecord(const CThostFtdcOrderActionField& record, std::string& out);
// Because out may already hold other text, a cut to kTextCapacity - 1 has to be counted from where
// this record starts. If out held 20 characters before the call, the record begins at index 20.
void AppendTextRecord(const CThostFtdcInputBatchOrderActionField& record, std::string& out);
void AppendTextRecord(const CThostFtdcErrorConditionalOrderField& record, std::string& out);
void AppendTextRecord(const CThostFtdcParkedOrderField& record, std::string& out);
void AppendTextRecord(const CThostFtdcParkedOrderActionField& record, std::string& out);
void AppendTextRecord(const CThostFtdcRemoveParkedOrderField& record, std::string& out);
void AppendTextRecord(const CThostFtdcRemoveParkedOrderActionField& record, std::string& out);
void AppendTextRecord(const CThostFtdcQryMaxOrderVolumeField& record, std::string& out);
void AppendTextRecord(const CThostFtdcInvestorPositionField& record, std::string& out);
void AppendTextRecord(const CThostFtdcInvestorPositionDetailField& record, std::string& out);
void AppendTextRecord(const CThostFtdcInvestorPositionCombineDetailField& record, std::string& out);
void AppendTextRecord(const CThostFtdcTradingAccountField& record, std::string& out);
void AppendTextRecord(const CThostFtdcRspUserLoginField& record, std::string& out);
void AppendTextRecord(const CThostFtdcUserLogoutField& record, std::string& out);
// The string allocates only when the old length plus the new text exceeds its capacity. With 300
// characters held and room for 1000, a text of up to 700 goes in without an allocation.
void AppendTextRecord(const CThostFtdcSettlementInfoField& record, std::string& out);
void AppendTextRecord(const CThostFtdcSettlementInfoConfirmField& record, std::string& out);
void AppendTextRecord(const CThostFtdcUserPasswordUpdateField& record, std::string& out);
void AppendTextRecord(const CThostFtdcTradingAccountPasswordUpdateField& record, std::string& out);
void AppendTextRecord(const CThostFtdcInvestorField& record, std::string& out);
void AppendTextRecord(const CThostFtdcTradingCodeField& record, std::string& out);
void AppendTextRecord(const CThostFtdcExchangeField& record, std::string& out);
void AppendTextRecord(const CThostFtdcProductField& record, std::string& out);
void AppendTextRecord(const CThostFtdcInstrumentField& record, std::string& out);
// Nothing is put between two records appended in a row beyond what their layouts write, so a
// caller that collects several in one string adds its own divider.
void AppendTextRecord(const CThostFtdcDepthMarketDataField& record, std::string& out);
void AppendTextRecord(const CThostFtdcInstrumentMarginRateField& record, std::string& out);
void AppendTextRecord(const CThostFtdcInstrumentCommissionRateField& record, std::string& out);
void AppendTextRecord(const CThostFtdcExchangeMarginRateField& record, std::string& out);
void AppendTextRecord(const CThostFtdcExchangeMarginRateAdjustField& record, std::string& out);
void AppendTextRecord(const CThostFtdcInstrumentOrderCommRateField& record, std::string& out);
void AppendTextRecord(const CThostFtdcBrokerTradingParamsField& record, std::string& out);
void AppendTextRecord(const CThostFtdcBrokerTradingAlgosField& record, std::string& out);
void AppendTextRecord(const CThostFtdcTradingNoticeField& record, std::string& out);
void AppendTextRecord(const CThostFtdcTradingNoticeInfoField& record, std::string& out);
void AppendTextRecord(const CThostFtdcInstrumentStatusField& record, std::string& out);
void AppendTextRecord(const CThostFtdcBulletinField& record, std::string& out);
void AppendTextRecord(const CThostFtdcTransferBankField& record, std::string& out);
void AppendTextRecord(const CThostFtdcTransferSerialField& record, std::string& out);
void AppendTextRecord(const CThostFtdcAccountregisterField& record, std::string& out);
void AppendTextRecord(const CThostFtdcContractBankField& record, std::string& out);
void AppendTextRecord(const CThostFtdcRspTransferField& record, std::string& out);
// If the string cannot grow, append throws and leaves out as it was, so a caller that catches the
// exception finds no half-written record.
void AppendTextRecord(const CThostFtdcNotifyQueryAccountField& record, std::string& out);

}  // namespace orvex::records
