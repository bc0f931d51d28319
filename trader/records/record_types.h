// The CTP structures that reach hosts as records, as a type list for code that handles
// every record alike (the tests walk it to check each table).
#pragma once

#include "ThostFtdcUserApiStruct.h"

namespace orvex::records {

// Carries types only in its parameter pack; it has no members and needs no object. Code unpacks
// the list by matching on TypeList<Ts...>, as the typed tests do to run once for each structure. A
// structure added to RecordTypes is therefore checked for stale bytes, overruns, member values and
// round trip without a new test, while one left out can still be packed but misses those checks.
// The order has no effect on any layout, but it sets the index under which GoogleTest reports each
// type.
template <class... Ts>
struct TypeList {};

using RecordTypes = TypeList<
    CThostFtdcOrderField,
    CThostFtdcTradeField,
    CThostFtdcInputOrderField,
    CThostFtdcInputOrderActionField,
    CThostFtdcOrderActionField,
    CThostFtdcInputBatchOrderActionField,
    CThostFtdcErrorConditionalOrderField,
    CThostFtdcParkedOrderField,
    CThostFtdcParkedOrderActionField,
    CThostFtdcRemoveParkedOrderField,
    CThostFtdcRemoveParkedOrderActionField,
    CThostFtdcQryMaxOrderVolumeField,
    CThostFtdcInvestorPositionField,
    CThostFtdcInvestorPositionDetailField,
    CThostFtdcInvestorPositionCombineDetailField,
    CThostFtdcTradingAccountField,
    CThostFtdcRspUserLoginField,
    CThostFtdcUserLogoutField,
    CThostFtdcSettlementInfoField,
    CThostFtdcSettlementInfoConfirmField,
    CThostFtdcUserPasswordUpdateField,
    CThostFtdcTradingAccountPasswordUpdateField,
    CThostFtdcInvestorField,
    CThostFtdcTradingCodeField,
    CThostFtdcExchangeField,
    CThostFtdcProductField,
    CThostFtdcInstrumentField,
    CThostFtdcDepthMarketDataField,
    CThostFtdcInstrumentMarginRateField,
    CThostFtdcInstrumentCommissionRateField,
    CThostFtdcExchangeMarginRateField,
    CThostFtdcExchangeMarginRateAdjustField,
    CThostFtdcInstrumentOrderCommRateField,
    CThostFtdcBrokerTradingParamsField,
    CThostFtdcBrokerTradingAlgosField,
    CThostFtdcTradingNoticeField,
    CThostFtdcTradingNoticeInfoField,
    CThostFtdcInstrumentStatusField,
    CThostFtdcBulletinField,
    CThostFtdcTransferBankField,
    CThostFtdcTransferSerialField,
    CThostFtdcAccountregisterField,
    CThostFtdcContractBankField,
    CThostFtdcRspTransferField,
    CThostFtdcNotifyQueryAccountField>;

}  // namespace orvex::records
