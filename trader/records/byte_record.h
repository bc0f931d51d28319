// Byte records: the fixed-size binary image of a CTP record that hosts overlay with a
// byte-aligned structure. Sizes and offsets follow from the layouts in record_layouts.h.
#pragma once

#include <cstddef>
#include <cstdint>

#include "ThostFtdcUserApiStruct.h"
#include "trader/records/record_layouts.h"
#include "trader/records/record_types.h"

namespace orvex::records {

// Size in bytes of the byte record of S.
template <class S>
inline constexpr std::size_t kByteRecordSize = ByteLayout<S>::type::kSize;

// Zero-fills out[0, kByteRecordSize<S>) and packs the record into it.
void PackByteRecord(const CThostFtdcOrderField& record, std::uint8_t* out);
// The overload is chosen by the static type of the record, and that type also fixes the length:
// for a trade the caller must provide kByteRecordSize<CThostFtdcTradeField> bytes at out. The
// signature does not carry that length, so a buffer sized for a shorter structure would be
// overrun.
void PackByteRecord(const CThostFtdcTradeField& record, std::uint8_t* out);
void PackByteRecord(const CThostFtdcInputOrderField& record, std::uint8_t* out);
void PackByteRecord(const CThostFtdcInputOrderActionField& record, std::uint8_t* out);
void PackByteRecord(const CThostFtdcOrderActionField& record, std::uint8_t* out);
void PackByteRecord(const CThostFtdcInputBatchOrderActionField& record, std::uint8_t* out);
void PackByteRecord(const CThostFtdcErrorConditionalOrderField& record, std::uint8_t* out);
void PackByteRecord(const CThostFtdcParkedOrderField& record, std::uint8_t* out);
void PackByteRecord(const CThostFtdcParkedOrderActionField& record, std::uint8_t* out);
void PackByteRecord(const CThostFtdcRemoveParkedOrderField& record, std::uint8_t* out);
void PackByteRecord(const CThostFtdcRemoveParkedOrderActionField& record, std::uint8_t* out);
void PackByteRecord(const CThostFtdcQryMaxOrderVolumeField& record, std::uint8_t* out);
void PackByteRecord(const CThostFtdcInvestorPositionField& record, std::uint8_t* out);
void PackByteRecord(const CThostFtdcInvestorPositionDetailField& record, std::uint8_t* out);
void PackByteRecord(const CThostFtdcInvestorPositionCombineDetailField& record, std::uint8_t* out);
void PackByteRecord(const CThostFtdcTradingAccountField& record, std::uint8_t* out);
void PackByteRecord(const CThostFtdcRspUserLoginField& record, std::uint8_t* out);
void PackByteRecord(const CThostFtdcUserLogoutField& record, std::uint8_t* out);
// This record takes 559 bytes. layout_checks.cpp asserts that figure for the plain layout and for
// the byte layout alike, so the total size alone does not tell the two images apart.
void PackByteRecord(const CThostFtdcSettlementInfoField& record, std::uint8_t* out);
void PackByteRecord(const CThostFtdcSettlementInfoConfirmField& record, std::uint8_t* out);
void PackByteRecord(const CThostFtdcUserPasswordUpdateField& record, std::uint8_t* out);
void PackByteRecord(const CThostFtdcTradingAccountPasswordUpdateField& record, std::uint8_t* out);
void PackByteRecord(const CThostFtdcInvestorField& record, std::uint8_t* out);
void PackByteRecord(const CThostFtdcTradingCodeField& record, std::uint8_t* out);
void PackByteRecord(const CThostFtdcExchangeField& record, std::uint8_t* out);
void PackByteRecord(const CThostFtdcProductField& record, std::uint8_t* out);
// The byte record is 599 bytes against 602 in the plain layout: IsTrading takes one byte instead
// of four, so PositionType, InstrumentID and ProductID sit three bytes earlier than in
// PlainLayout. Buffers and decoders must go by this size, not by that of the plain image.
void PackByteRecord(const CThostFtdcInstrumentField& record, std::uint8_t* out);
// These 470 bytes follow an order of their own, starting with InstrumentID at offset 0, whereas
// the plain layout starts with TradingDay. Offsets taken from PlainLayout do not apply: LastPrice
// is at 202 here and at 80 there.
void PackByteRecord(const CThostFtdcDepthMarketDataField& record, std::uint8_t* out);
// A 200-byte record; the two exchange margin records below take 165 and 220 bytes. A buffer shared
// by the three must therefore hold 220, and only the first 200 bytes belong to this one.
void PackByteRecord(const CThostFtdcInstrumentMarginRateField& record, std::uint8_t* out);
void PackByteRecord(const CThostFtdcInstrumentCommissionRateField& record, std::uint8_t* out);
void PackByteRecord(const CThostFtdcExchangeMarginRateField& record, std::uint8_t* out);
void PackByteRecord(const CThostFtdcExchangeMarginRateAdjustField& record, std::uint8_t* out);
void PackByteRecord(const CThostFtdcInstrumentOrderCommRateField& record, std::uint8_t* out);
void PackByteRecord(const CThostFtdcBrokerTradingParamsField& record, std::uint8_t* out);
void PackByteRecord(const CThostFtdcBrokerTradingAlgosField& record, std::uint8_t* out);
void PackByteRecord(const CThostFtdcTradingNoticeField& record, std::uint8_t* out);
void PackByteRecord(const CThostFtdcTradingNoticeInfoField& record, std::uint8_t* out);
void PackByteRecord(const CThostFtdcInstrumentStatusField& record, std::uint8_t* out);
void PackByteRecord(const CThostFtdcBulletinField& record, std::uint8_t* out);
void PackByteRecord(const CThostFtdcTransferBankField& record, std::uint8_t* out);
void PackByteRecord(const CThostFtdcTransferSerialField& record, std::uint8_t* out);
void PackByteRecord(const CThostFtdcAccountregisterField& record, std::uint8_t* out);
void PackByteRecord(const CThostFtdcContractBankField& record, std::uint8_t* out);
void PackByteRecord(const CThostFtdcRspTransferField& record, std::uint8_t* out);
void PackByteRecord(const CThostFtdcNotifyQueryAccountField& record, std::uint8_t* out);

}  // namespace orvex::records
