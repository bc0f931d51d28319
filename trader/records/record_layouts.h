// Byte-record layouts: ByteLayout<S>::type is the layout a record of type S is packed with.
//
// Most records are the plain header-order image. A few replace how some fields are packed
// (value rules, the one-byte IsTrading, the settlement content); the market data record has
// an order of its own that leaves out the reserved fields.
#pragma once

#include <cstdint>
#include <cstring>

#include "trader/records/layout.h"
#include "trader/records/plain_layouts.h"
#include "trader/records/value_rules.h"

namespace orvex::records {

// The primary template gives a record the plain layout by inheritance, so a structure without a
// specialization below still has a ByteLayout. A specialization replaces the whole struct, which
// is why each one defines type itself. It has to be visible before ByteLayout is first used for
// that structure.
template <class S>
struct ByteLayout : PlainLayout<S> {};

// "无结算内容" in GBK, carried when a settlement piece arrives without text. Written as bytes
// so the record is the same whatever charset the including unit is compiled with.
inline constexpr char kNoSettlementContent[] = "\xCE\xDE\xBD\xE1\xCB\xE3\xC4\xDA\xC8\xDD";

// Everything but Pack comes from the base field, including the reader. The static Pack hides the
// base's one by name, so it takes effect when the layout names this type. Substituted text reads
// back as ordinary content, is no longer empty, and so packs to the same bytes again.
struct SettlementContentField : Field<&CThostFtdcSettlementInfoField::Content> {
  static void Pack(const Struct& s, std::uint8_t* out) {
    // The first byte alone decides: a piece holding just spaces counts as text. The substitute
    // writes its ten bytes without a terminator and leaves the rest of the field as it was, so the
    // buffer must already be zeroed here.
    if (s.Content[0] == '\0') {
      std::memcpy(out, kNoSettlementContent, sizeof kNoSettlementContent - 1);
    } else {
      PackText(s.Content, out);
    }
  }
};

// A book price above the day's upper limit is a placeholder for an empty level, not a price.
template <auto M, auto Limit>
struct BookPriceField {
  using Struct = typename MemberOf<M>::Struct;
  // Names the member this entry stands for, so code walking a layout can tell it from a plain
  // Field of the same member.
  static constexpr auto kMember = M;
  static constexpr std::size_t kSize = sizeof(double);
  static void Pack(const Struct& s, std::uint8_t* out) {
    // The comparison is strict and reads both prices from the structure, not from the image. With
    // a limit of 3900, a bid of 3900 stays and 3900.0001 becomes 0. A NaN price compares false and
    // is kept.
    const double v = s.*M > s.*Limit ? 0.0 : s.*M;
    std::memcpy(out, &v, sizeof v);
  }
  // Reading back applies no rule. A level packed as 0 returns as 0 and packs as 0 again whatever
  // the limit is, so the round trip is stable. The copy goes through memcpy because packed offsets
  // need not be aligned for a double.
  static void Unpack(const std::uint8_t* in, Struct& s) { std::memcpy(&(s.*M), in, kSize); }
};

template <>
struct ByteLayout<CThostFtdcSettlementInfoField> {
  using type = Override<PlainLayout<CThostFtdcSettlementInfoField>::type,
                        SettlementContentField>::type;
};

// The multiple is held within 1 and 2000, so 0 is packed as 1 and 5000 as 2000. Other product
// fields, PriceTick among them, keep their values.
template <>
struct ByteLayout<CThostFtdcProductField> {
  using S = CThostFtdcProductField;
  using type = Override<PlainLayout<S>::type,
                        Field<&S::UnderlyingMultiple, Clamp<1.0, 2000.0>>>::type;
};

// Only the lower side is limited: -0.1 becomes 0, while a ratio by volume may exceed 1 and is
// kept.
template <>
struct ByteLayout<CThostFtdcInstrumentMarginRateField> {
  using S = CThostFtdcInstrumentMarginRateField;
  using type = Override<PlainLayout<S>::type,
                        Field<&S::LongMarginRatioByMoney, NotNegative>,
                        Field<&S::LongMarginRatioByVolume, NotNegative>,
                        Field<&S::ShortMarginRatioByMoney, NotNegative>,
                        Field<&S::ShortMarginRatioByVolume, NotNegative>>::type;
};

// Ratios under 0.000001, negative ones included, become 0. A value of exactly 0.000001 is kept,
// and there is no upper bound.
template <>
struct ByteLayout<CThostFtdcExchangeMarginRateField> {
  using S = CThostFtdcExchangeMarginRateField;
  using type = Override<PlainLayout<S>::type,
                        Field<&S::LongMarginRatioByMoney, SignificantRatio>,
                        Field<&S::LongMarginRatioByVolume, SignificantRatio>,
                        Field<&S::ShortMarginRatioByMoney, SignificantRatio>,
                        Field<&S::ShortMarginRatioByVolume, SignificantRatio>>::type;
};

template <>
struct ByteLayout<CThostFtdcExchangeMarginRateAdjustField> {
  using S = CThostFtdcExchangeMarginRateAdjustField;
  using type = Override<PlainLayout<S>::type,
                        Field<&S::LongMarginRatioByMoney, SignificantRatio>,
                        Field<&S::LongMarginRatioByVolume, SignificantRatio>,
                        Field<&S::ShortMarginRatioByMoney, SignificantRatio>,
                        Field<&S::ShortMarginRatioByVolume, SignificantRatio>,
                        Field<&S::ExchLongMarginRatioByMoney, SignificantRatio>,
                        Field<&S::ExchLongMarginRatioByVolume, SignificantRatio>,
                        Field<&S::ExchShortMarginRatioByMoney, SignificantRatio>,
                        Field<&S::ExchShortMarginRatioByVolume, SignificantRatio>,
                        Field<&S::NoLongMarginRatioByMoney, SignificantRatio>,
                        Field<&S::NoLongMarginRatioByVolume, SignificantRatio>,
                        Field<&S::NoShortMarginRatioByMoney, SignificantRatio>,
                        Field<&S::NoShortMarginRatioByVolume, SignificantRatio>>::type;
};

// IsTrading shrinks from an int to its low byte, so each later field sits three bytes earlier than
// its plain offset. A margin ratio outside 0 to 1 is replaced by 0 rather than pulled to the
// nearer bound: 1.5 gives 0, not 1.
template <>
struct ByteLayout<CThostFtdcInstrumentField> {
  using S = CThostFtdcInstrumentField;
  using type = Override<PlainLayout<S>::type,
                        LowByteField<&S::IsTrading>,
                        Field<&S::PriceTick, NotNegative>,
                        Field<&S::LongMarginRatio, UnitRatio>,
                        Field<&S::ShortMarginRatio, UnitRatio>>::type;
};

// The order of this list is the byte order, so inserting, removing or resizing an entry moves
// everything after it. The fields ahead of the book take 350 bytes and each of the five levels
// takes 24, which makes 470.
template <>
struct ByteLayout<CThostFtdcDepthMarketDataField> {
  using S = CThostFtdcDepthMarketDataField;
  // Ties each book price to the same day limit, so the ten entries below differ only in their
  // member.
  template <auto M>
  using Book = BookPriceField<M, &S::UpperLimitPrice>;
  using type = Layout<
      Field<&S::InstrumentID>,
      Field<&S::ExchangeInstID>,
      Field<&S::ExchangeID>,
      Field<&S::TradingDay>,
      Field<&S::ActionDay>,
      Field<&S::UpdateTime>,
      Field<&S::UpdateMillisec, Clamp<0, 999>>,
      Field<&S::LastPrice>,
      Field<&S::AveragePrice, NotNegative>,
      Field<&S::PreClosePrice>,
      Field<&S::OpenPrice>,
      Field<&S::HighestPrice>,
      Field<&S::LowestPrice>,
      Field<&S::ClosePrice>,
      Field<&S::Volume>,
      Field<&S::Turnover>,
      Int64Field<&S::OpenInterest>,
      Int64Field<&S::PreOpenInterest>,
      Field<&S::PreSettlementPrice>,
      Field<&S::SettlementPrice>,
      Field<&S::UpperLimitPrice>,
      Field<&S::LowerLimitPrice>,
      Field<&S::PreDelta>,
      Field<&S::CurrDelta>,
      Field<&S::BandingUpperPrice>,
      Field<&S::BandingLowerPrice>,
      Book<&S::BidPrice1>, Field<&S::BidVolume1>, Book<&S::AskPrice1>, Field<&S::AskVolume1>,
      Book<&S::BidPrice2>, Field<&S::BidVolume2>, Book<&S::AskPrice2>, Field<&S::AskVolume2>,
      Book<&S::BidPrice3>, Field<&S::BidVolume3>, Book<&S::AskPrice3>, Field<&S::AskVolume3>,
      Book<&S::BidPrice4>, Field<&S::BidVolume4>, Book<&S::AskPrice4>, Field<&S::AskVolume4>,
      Book<&S::BidPrice5>, Field<&S::BidVolume5>, Book<&S::AskPrice5>, Field<&S::AskVolume5>>;
};

}  // namespace orvex::records
