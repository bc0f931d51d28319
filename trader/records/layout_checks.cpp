// Compile-time checks of the packed record sizes and of the offsets that the record files,
// the lookups and the hosts' decoders rely on. A wrong field list fails the build here.
#include "trader/records/plain_layouts.h"
#include "trader/records/record_layouts.h"
#include "trader/records/text_layouts.h"
#include "trader/storage/record_file.h"

namespace orvex::records {
namespace {

// Sum of the packed field widths, without the alignment padding that sizeof(S) may include. The
// primary PlainLayout template is only declared, so naming a structure that has no specialisation
// does not compile.
template <class S>
constexpr std::size_t kPacked = PlainLayout<S>::type::kSize;

// Offset of member M in the plain image, found by walking the list and adding widths until M turns
// up. If the list lacks M the result is kNotFound, the largest size_t, so a comparison with a real
// offset fails the build. The template keyword is needed because the layout type depends on S.
template <class S, auto M>
constexpr std::size_t kOffset = PlainLayout<S>::type::template OffsetOf<M>();

// 847 is the 830 bytes before OrderMemo, 13 for OrderMemo and 4 for SessionReqSeq. A total catches
// a missing, doubled or resized field but not two fields that changed places; the offset checks
// further down cover that for the members they name.
static_assert(kPacked<CThostFtdcOrderField> == 847);
static_assert(kPacked<CThostFtdcTradeField> == 491);
static_assert(kPacked<CThostFtdcInputOrderField> == 392);
static_assert(kPacked<CThostFtdcInputOrderActionField> == 328);
static_assert(kPacked<CThostFtdcOrderActionField> == 531);
static_assert(kPacked<CThostFtdcInputBatchOrderActionField> == 152);
// An order's 847 bytes, less OrderMemo and SessionReqSeq (13 + 4), plus ErrorID and ErrorMsg (4 +
// 81), give 915.
static_assert(kPacked<CThostFtdcErrorConditionalOrderField> == 915);
static_assert(kPacked<CThostFtdcParkedOrderField> == 475);
static_assert(kPacked<CThostFtdcParkedOrderActionField> == 411);
// Both removal records add up to 11 + 13 + 13 + 17 = 54; they differ only in which parked ID they
// carry.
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
// LimitPrice is an 8-byte double at 96, so the volume follows directly at 104, with no padding
// between them.
static_assert(kOffset<CThostFtdcOrderField, &CThostFtdcOrderField::VolumeTotalOriginal> == 104);
static_assert(kOffset<CThostFtdcOrderField, &CThostFtdcOrderField::TradingDay> == 267);
// TradingDay starts at 267 and takes 9 bytes, SettlementID takes 4 more, which puts OrderSysID at
// 280.
static_assert(kOffset<CThostFtdcOrderField, &CThostFtdcOrderField::OrderSysID> == 280);
static_assert(kOffset<CThostFtdcOrderField, &CThostFtdcOrderField::InstrumentID> == 635);
static_assert(kOffset<CThostFtdcOrderField, &CThostFtdcOrderField::OrderMemo> == 830);
static_assert(kOffset<CThostFtdcTradeField, &CThostFtdcTradeField::TradeID> == 93);
static_assert(kOffset<CThostFtdcTradeField, &CThostFtdcTradeField::TradingDay> == 294);
static_assert(kOffset<CThostFtdcTradeField, &CThostFtdcTradeField::InstrumentID> == 329);
// Fields the record files' keys are read from.
namespace sf = storage::field;
// Ties the constants of record_file.h to the layout: a field inserted ahead of a key moves the
// offset on the left, and the build stops instead of the lookups reading neighbouring bytes.
// ExchangeID comes out at 175 in an order and at 84 in a trade, so the two sets of constants are
// not interchangeable.
static_assert(kOffset<CThostFtdcOrderField, &CThostFtdcOrderField::ExchangeID> == sf::kOrderExchangeId.offset);
static_assert(kOffset<CThostFtdcOrderField, &CThostFtdcOrderField::OrderSysID> == sf::kOrderOrderSysId.offset);
static_assert(kOffset<CThostFtdcOrderField, &CThostFtdcOrderField::TradingDay> == sf::kOrderTradingDay.offset);
// OrderStatus is a single char, at 302, so its constant is a bare offset with no width beside it.
static_assert(kOffset<CThostFtdcOrderField, &CThostFtdcOrderField::OrderStatus> == sf::kOrderStatusOffset);
static_assert(kOffset<CThostFtdcTradeField, &CThostFtdcTradeField::ExchangeID> == sf::kTradeExchangeId.offset);
static_assert(kOffset<CThostFtdcTradeField, &CThostFtdcTradeField::TradeID> == sf::kTradeTradeId.offset);
static_assert(kOffset<CThostFtdcTradeField, &CThostFtdcTradeField::TradingDay> == sf::kTradeTradingDay.offset);
static_assert(kOffset<CThostFtdcTradeField, &CThostFtdcTradeField::Direction> == sf::kTradeDirectionOffset);
// An offset says nothing about length, so the 9-byte width of ExchangeID is compared as well,
// taken from the vendor's structure itself.
static_assert(sizeof(CThostFtdcOrderField::ExchangeID) == sf::kOrderExchangeId.width);
static_assert(sizeof(CThostFtdcTradeField::ExchangeID) == sf::kTradeExchangeId.width);
static_assert(kOffset<CThostFtdcProductField, &CThostFtdcProductField::ExchangeID> == 52);
static_assert(kOffset<CThostFtdcProductField, &CThostFtdcProductField::ProductID> == 137);
static_assert(kOffset<CThostFtdcSettlementInfoConfirmField, &CThostFtdcSettlementInfoConfirmField::SettlementID> == 42);
static_assert(kOffset<CThostFtdcInstrumentField, &CThostFtdcInstrumentField::ExchangeID> == 31);
// The int IsTrading begins at 206 in the plain image; the byte record keeps that offset but
// shortens the field.
static_assert(kOffset<CThostFtdcInstrumentField, &CThostFtdcInstrumentField::IsTrading> == 206);

// Byte records whose layout differs from the plain image.
template <class S>
constexpr std::size_t kRecord = ByteLayout<S>::type::kSize;

// The same lookup over ByteLayout, so overridden or reordered fields are measured as they are
// packed and not as the header declares them.
template <class S, auto M>
constexpr std::size_t kRecordOffset = ByteLayout<S>::type::template OffsetOf<M>();

using Md = CThostFtdcDepthMarketDataField;
using Inst = CThostFtdcInstrumentField;

// These five totals equal the kPacked ones above, so whatever sets these byte records apart leaves
// the sum of the widths unchanged.
static_assert(kRecord<CThostFtdcSettlementInfoField> == 559);
static_assert(kRecord<CThostFtdcProductField> == 301);
static_assert(kRecord<CThostFtdcInstrumentMarginRateField> == 200);
static_assert(kRecord<CThostFtdcExchangeMarginRateField> == 165);
static_assert(kRecord<CThostFtdcExchangeMarginRateAdjustField> == 220);

static_assert(kRecord<Inst> == 599);
static_assert(kRecordOffset<Inst, &Inst::IsTrading> == 206);
static_assert(kRecordOffset<Inst, &Inst::PositionType> == 207);
// In the plain image InstrumentID is at 278 and ProductID at 440. Both come out 3 lower here, the
// bytes saved by the one-byte IsTrading.
static_assert(kRecordOffset<Inst, &Inst::InstrumentID> == 275);
static_assert(kRecordOffset<Inst, &Inst::ProductID> == 437);

// The plain list adds up to 532 bytes. Without reserve1 and reserve2, 31 bytes each, 470 remain.
static_assert(kRecord<Md> == 470);
static_assert(kRecordOffset<Md, &Md::InstrumentID> == 0);
static_assert(kRecordOffset<Md, &Md::ExchangeInstID> == 81);
static_assert(kRecordOffset<Md, &Md::ExchangeID> == 162);
static_assert(kRecordOffset<Md, &Md::TradingDay> == 171);
static_assert(kRecordOffset<Md, &Md::ActionDay> == 180);
static_assert(kRecordOffset<Md, &Md::UpdateTime> == 189);
static_assert(kRecordOffset<Md, &Md::UpdateMillisec> == 198);
// UpdateMillisec is a 4-byte int at 198, so the first price lands on 202; from here to Volume each
// field is an 8-byte double.
static_assert(kRecordOffset<Md, &Md::LastPrice> == 202);
static_assert(kRecordOffset<Md, &Md::AveragePrice> == 210);
static_assert(kRecordOffset<Md, &Md::PreClosePrice> == 218);
static_assert(kRecordOffset<Md, &Md::OpenPrice> == 226);
static_assert(kRecordOffset<Md, &Md::HighestPrice> == 234);
static_assert(kRecordOffset<Md, &Md::LowestPrice> == 242);
static_assert(kRecordOffset<Md, &Md::ClosePrice> == 250);
static_assert(kRecordOffset<Md, &Md::Volume> == 258);
static_assert(kRecordOffset<Md, &Md::Turnover> == 262);
static_assert(kRecordOffset<Md, &Md::OpenInterest> == 270);
static_assert(kRecordOffset<Md, &Md::PreOpenInterest> == 278);
static_assert(kRecordOffset<Md, &Md::PreSettlementPrice> == 286);
static_assert(kRecordOffset<Md, &Md::SettlementPrice> == 294);
static_assert(kRecordOffset<Md, &Md::UpperLimitPrice> == 302);
static_assert(kRecordOffset<Md, &Md::LowerLimitPrice> == 310);
static_assert(kRecordOffset<Md, &Md::PreDelta> == 318);
static_assert(kRecordOffset<Md, &Md::CurrDelta> == 326);
static_assert(kRecordOffset<Md, &Md::BandingUpperPrice> == 334);
static_assert(kRecordOffset<Md, &Md::BandingLowerPrice> == 342);
// A depth level is bid price, bid volume, ask price, ask volume: 8 + 4 + 8 + 4 = 24 bytes. Level n
// starts at 350 + 24 * (n - 1), so level 3 is at 398, and AskVolume5 is at 446 + 20 = 466, which
// ends the record at 470.
static_assert(kRecordOffset<Md, &Md::BidPrice1> == 350);
static_assert(kRecordOffset<Md, &Md::BidVolume1> == 358);
static_assert(kRecordOffset<Md, &Md::AskPrice1> == 362);
static_assert(kRecordOffset<Md, &Md::AskVolume1> == 370);
static_assert(kRecordOffset<Md, &Md::BidPrice3> == 398);
static_assert(kRecordOffset<Md, &Md::AskVolume5> == 466);
// Confirms that reserve1 is not carried: OffsetOf went through the whole list without a match.
static_assert(kRecordOffset<Md, &Md::reserve1> == ByteLayout<Md>::type::kNotFound);

// Text records: a dropped or doubled line in a table shows here.
template <class S>
constexpr std::size_t kTextFields = TextLayout<S>::type::kFieldCount;

// Counts entries, not bytes. The plain order list has 68 entries against 63 here, so the two
// counts must not be expected to agree.
static_assert(kTextFields<CThostFtdcOrderField> == 63);
static_assert(kTextFields<CThostFtdcTradeField> == 31);
static_assert(kTextFields<CThostFtdcInputOrderField> == 30);
static_assert(kTextFields<CThostFtdcInputOrderActionField> == 17);
static_assert(kTextFields<CThostFtdcOrderActionField> == 27);
static_assert(kTextFields<CThostFtdcInputBatchOrderActionField> == 12);
static_assert(kTextFields<CThostFtdcErrorConditionalOrderField> == 64);
static_assert(kTextFields<CThostFtdcParkedOrderField> == 31);
static_assert(kTextFields<CThostFtdcParkedOrderActionField> == 21);
static_assert(kTextFields<CThostFtdcInvestorPositionField> == 49);
static_assert(kTextFields<CThostFtdcInvestorPositionDetailField> == 29);
static_assert(kTextFields<CThostFtdcInvestorPositionCombineDetailField> == 21);
static_assert(kTextFields<CThostFtdcTradingAccountField> == 27);
static_assert(kTextFields<CThostFtdcRspUserLoginField> == 13);
static_assert(kTextFields<CThostFtdcInstrumentField> == 29);
static_assert(kTextFields<CThostFtdcDepthMarketDataField> == 24);
// Here the count does equal the 28 entries of the plain list, while the transfer reply below has
// 45 against 46.
static_assert(kTextFields<CThostFtdcTransferSerialField> == 28);
static_assert(kTextFields<CThostFtdcRspTransferField> == 45);

}  // namespace
}  // namespace orvex::records
