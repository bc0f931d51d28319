// Compile-time checks of the packed record sizes and of the offsets that the record files,
// the lookups and the hosts' decoders rely on. A wrong field list fails the build here.
#include "trader/records/plain_layouts.h"

namespace orvex::records {
namespace {

template <class S>
constexpr std::size_t kPacked = PlainLayout<S>::type::kSize;

template <class S, auto M>
constexpr std::size_t kOffset = PlainLayout<S>::type::template OffsetOf<M>();

static_assert(kPacked<CThostFtdcOrderField> == 847);
static_assert(kPacked<CThostFtdcTradeField> == 491);
static_assert(kPacked<CThostFtdcInputOrderField> == 392);
static_assert(kPacked<CThostFtdcInputOrderActionField> == 328);
static_assert(kPacked<CThostFtdcOrderActionField> == 531);
static_assert(kPacked<CThostFtdcInputBatchOrderActionField> == 152);
static_assert(kPacked<CThostFtdcErrorConditionalOrderField> == 915);
static_assert(kPacked<CThostFtdcParkedOrderField> == 475);
static_assert(kPacked<CThostFtdcParkedOrderActionField> == 411);
static_assert(kPacked<CThostFtdcRemoveParkedOrderField> == 54);
static_assert(kPacked<CThostFtdcRemoveParkedOrderActionField> == 54);
static_assert(kPacked<CThostFtdcQryMaxOrderVolumeField> == 169);
static_assert(kPacked<CThostFtdcInvestorPositionField> == 442);
static_assert(kPacked<CThostFtdcInvestorPositionDetailField> == 429);
static_assert(kPacked<CThostFtdcInvestorPositionCombineDetailField> == 388);
static_assert(kPacked<CThostFtdcUserLogoutField> == 27);
static_assert(kPacked<CThostFtdcSettlementInfoField> == 559);
static_assert(kPacked<CThostFtdcSettlementInfoConfirmField> == 63);
static_assert(kPacked<CThostFtdcUserPasswordUpdateField> == 109);
static_assert(kPacked<CThostFtdcTradingAccountPasswordUpdateField> == 110);
static_assert(kPacked<CThostFtdcInvestorField> == 394);
static_assert(kPacked<CThostFtdcTradingCodeField> == 76);
static_assert(kPacked<CThostFtdcExchangeField> == 71);
static_assert(kPacked<CThostFtdcProductField> == 301);
static_assert(kPacked<CThostFtdcInstrumentField> == 602);
static_assert(kPacked<CThostFtdcInstrumentMarginRateField> == 200);
static_assert(kPacked<CThostFtdcInstrumentCommissionRateField> == 212);
static_assert(kPacked<CThostFtdcExchangeMarginRateField> == 165);
static_assert(kPacked<CThostFtdcExchangeMarginRateAdjustField> == 220);
static_assert(kPacked<CThostFtdcInstrumentOrderCommRateField> == 196);
static_assert(kPacked<CThostFtdcBrokerTradingParamsField> == 45);
static_assert(kPacked<CThostFtdcBrokerTradingAlgosField> == 135);
static_assert(kPacked<CThostFtdcTradingNoticeField> == 574);
static_assert(kPacked<CThostFtdcTradingNoticeInfoField> == 557);
static_assert(kPacked<CThostFtdcInstrumentStatusField> == 257);
static_assert(kPacked<CThostFtdcBulletinField> == 874);
static_assert(kPacked<CThostFtdcTransferBankField> == 114);
static_assert(kPacked<CThostFtdcTransferSerialField> == 403);
static_assert(kPacked<CThostFtdcAccountregisterField> == 407);
static_assert(kPacked<CThostFtdcContractBankField> == 121);
static_assert(kPacked<CThostFtdcRspTransferField> == 927);
static_assert(kPacked<CThostFtdcNotifyQueryAccountField> == 780);

// Offsets read by the record-file lookups and by hosts that decode byte records.
static_assert(kOffset<CThostFtdcOrderField, &CThostFtdcOrderField::LimitPrice> == 96);
static_assert(kOffset<CThostFtdcOrderField, &CThostFtdcOrderField::VolumeTotalOriginal> == 104);
static_assert(kOffset<CThostFtdcOrderField, &CThostFtdcOrderField::TradingDay> == 267);
static_assert(kOffset<CThostFtdcOrderField, &CThostFtdcOrderField::OrderSysID> == 280);
static_assert(kOffset<CThostFtdcOrderField, &CThostFtdcOrderField::InstrumentID> == 635);
static_assert(kOffset<CThostFtdcOrderField, &CThostFtdcOrderField::OrderMemo> == 830);
static_assert(kOffset<CThostFtdcTradeField, &CThostFtdcTradeField::TradeID> == 93);
static_assert(kOffset<CThostFtdcTradeField, &CThostFtdcTradeField::TradingDay> == 294);
static_assert(kOffset<CThostFtdcTradeField, &CThostFtdcTradeField::InstrumentID> == 329);
static_assert(kOffset<CThostFtdcProductField, &CThostFtdcProductField::ExchangeID> == 52);
static_assert(kOffset<CThostFtdcProductField, &CThostFtdcProductField::ProductID> == 137);
static_assert(kOffset<CThostFtdcSettlementInfoConfirmField, &CThostFtdcSettlementInfoConfirmField::SettlementID> == 42);
static_assert(kOffset<CThostFtdcInstrumentField, &CThostFtdcInstrumentField::ExchangeID> == 31);
static_assert(kOffset<CThostFtdcInstrumentField, &CThostFtdcInstrumentField::IsTrading> == 206);

}  // namespace
}  // namespace orvex::records
