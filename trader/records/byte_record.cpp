/*
 * Turns CTP structures into byte records written to a buffer the caller supplies. Each public
 * overload accepts one structure type and forwards to a single private template, which uses that
 * type to select the matching layout and lets it write the bytes. The overloads differ only in
 * their parameter type, so the compiler picks the layout from the static type of the argument.
 * Nothing is kept between calls, and no size is checked or returned here, so the caller must know
 * how large the record for that type is before calling.
 */
#include "trader/records/byte_record.h"

namespace orvex::records {
namespace {

// ByteLayout maps the structure type to its layout at compile time, so a structure without a
// usable mapping fails to build instead of producing wrong bytes at run time. The out pointer must
// lead to enough writable space for that layout's whole record.
template <class S>
inline void Pack(const S& record, std::uint8_t* out) {
  // The call is qualified with the layout type, so it reaches the layout's static Pack and does
  // not recurse into this template.
  ByteLayout<S>::type::Pack(record, out);
}

}  // namespace

// These are ordinary functions, not a public template, so the packing code is instantiated here
// and callers just link to it. A further record type needs its layout, a declaration and a line in
// this list.
void PackByteRecord(const CThostFtdcOrderField& r, std::uint8_t* out) { Pack(r, out); }
void PackByteRecord(const CThostFtdcTradeField& r, std::uint8_t* out) { Pack(r, out); }
void PackByteRecord(const CThostFtdcInputOrderField& r, std::uint8_t* out) { Pack(r, out); }
void PackByteRecord(const CThostFtdcInputOrderActionField& r, std::uint8_t* out) { Pack(r, out); }
void PackByteRecord(const CThostFtdcOrderActionField& r, std::uint8_t* out) { Pack(r, out); }
void PackByteRecord(const CThostFtdcInputBatchOrderActionField& r, std::uint8_t* out) { Pack(r, out); }
void PackByteRecord(const CThostFtdcErrorConditionalOrderField& r, std::uint8_t* out) { Pack(r, out); }
void PackByteRecord(const CThostFtdcParkedOrderField& r, std::uint8_t* out) { Pack(r, out); }
void PackByteRecord(const CThostFtdcParkedOrderActionField& r, std::uint8_t* out) { Pack(r, out); }
void PackByteRecord(const CThostFtdcRemoveParkedOrderField& r, std::uint8_t* out) { Pack(r, out); }
void PackByteRecord(const CThostFtdcRemoveParkedOrderActionField& r, std::uint8_t* out) { Pack(r, out); }
// CTP uses this structure for the request as well as the answer, so the type alone does not tell
// which of the two a packed record came from.
void PackByteRecord(const CThostFtdcQryMaxOrderVolumeField& r, std::uint8_t* out) { Pack(r, out); }
void PackByteRecord(const CThostFtdcInvestorPositionField& r, std::uint8_t* out) { Pack(r, out); }
void PackByteRecord(const CThostFtdcInvestorPositionDetailField& r, std::uint8_t* out) { Pack(r, out); }
void PackByteRecord(const CThostFtdcInvestorPositionCombineDetailField& r, std::uint8_t* out) { Pack(r, out); }
void PackByteRecord(const CThostFtdcTradingAccountField& r, std::uint8_t* out) { Pack(r, out); }
void PackByteRecord(const CThostFtdcRspUserLoginField& r, std::uint8_t* out) { Pack(r, out); }
void PackByteRecord(const CThostFtdcUserLogoutField& r, std::uint8_t* out) { Pack(r, out); }
void PackByteRecord(const CThostFtdcSettlementInfoField& r, std::uint8_t* out) { Pack(r, out); }
void PackByteRecord(const CThostFtdcSettlementInfoConfirmField& r, std::uint8_t* out) { Pack(r, out); }
void PackByteRecord(const CThostFtdcUserPasswordUpdateField& r, std::uint8_t* out) { Pack(r, out); }
void PackByteRecord(const CThostFtdcTradingAccountPasswordUpdateField& r, std::uint8_t* out) { Pack(r, out); }
void PackByteRecord(const CThostFtdcInvestorField& r, std::uint8_t* out) { Pack(r, out); }
void PackByteRecord(const CThostFtdcTradingCodeField& r, std::uint8_t* out) { Pack(r, out); }
void PackByteRecord(const CThostFtdcExchangeField& r, std::uint8_t* out) { Pack(r, out); }
void PackByteRecord(const CThostFtdcProductField& r, std::uint8_t* out) { Pack(r, out); }
void PackByteRecord(const CThostFtdcInstrumentField& r, std::uint8_t* out) { Pack(r, out); }
void PackByteRecord(const CThostFtdcDepthMarketDataField& r, std::uint8_t* out) { Pack(r, out); }
void PackByteRecord(const CThostFtdcInstrumentMarginRateField& r, std::uint8_t* out) { Pack(r, out); }
void PackByteRecord(const CThostFtdcInstrumentCommissionRateField& r, std::uint8_t* out) { Pack(r, out); }
void PackByteRecord(const CThostFtdcExchangeMarginRateField& r, std::uint8_t* out) { Pack(r, out); }
void PackByteRecord(const CThostFtdcExchangeMarginRateAdjustField& r, std::uint8_t* out) { Pack(r, out); }
void PackByteRecord(const CThostFtdcInstrumentOrderCommRateField& r, std::uint8_t* out) { Pack(r, out); }
void PackByteRecord(const CThostFtdcBrokerTradingParamsField& r, std::uint8_t* out) { Pack(r, out); }
void PackByteRecord(const CThostFtdcBrokerTradingAlgosField& r, std::uint8_t* out) { Pack(r, out); }
void PackByteRecord(const CThostFtdcTradingNoticeField& r, std::uint8_t* out) { Pack(r, out); }
void PackByteRecord(const CThostFtdcTradingNoticeInfoField& r, std::uint8_t* out) { Pack(r, out); }
void PackByteRecord(const CThostFtdcInstrumentStatusField& r, std::uint8_t* out) { Pack(r, out); }
void PackByteRecord(const CThostFtdcBulletinField& r, std::uint8_t* out) { Pack(r, out); }
void PackByteRecord(const CThostFtdcTransferBankField& r, std::uint8_t* out) { Pack(r, out); }
void PackByteRecord(const CThostFtdcTransferSerialField& r, std::uint8_t* out) { Pack(r, out); }
void PackByteRecord(const CThostFtdcAccountregisterField& r, std::uint8_t* out) { Pack(r, out); }
void PackByteRecord(const CThostFtdcContractBankField& r, std::uint8_t* out) { Pack(r, out); }
// CTP reports transfers in both directions with this one structure, so one overload serves both
// and the direction has to be known from elsewhere than the type.
void PackByteRecord(const CThostFtdcRspTransferField& r, std::uint8_t* out) { Pack(r, out); }
void PackByteRecord(const CThostFtdcNotifyQueryAccountField& r, std::uint8_t* out) { Pack(r, out); }

}  // namespace orvex::records
