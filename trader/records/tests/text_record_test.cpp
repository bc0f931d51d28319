#include "trader/records/text_record.h"

#include <gtest/gtest.h>

#include <cfloat>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <string>
#include <string_view>
#include <vector>

#include "trader/records/tests/record_testing.h"

namespace orvex::records {
namespace {

using testing::RandomRecord;
using testing::Zeroed;

// Keeps empty pieces, so n separators give n + 1 parts: "a", two tabs and "b" split by a tab give
// "a", "" and "b". An empty text gives one empty part. The separator must not be empty, or the
// loop would never advance.
std::vector<std::string> Split(std::string_view text, std::string_view sep) {
  std::vector<std::string> parts;
  for (;;) {
    const std::size_t at = text.find(sep);
    parts.emplace_back(text.substr(0, at));
    if (at == std::string_view::npos) return parts;
    text.remove_prefix(at + sep.size());
  }
}

// Puts the separator between parts only, with none at the end. It undoes Split, and Split undoes
// it as long as no part contains the separator.
std::string Join(const std::vector<std::string>& parts, std::string_view sep) {
  std::string text;
  for (std::size_t i = 0; i < parts.size(); ++i) {
    if (i) text += sep;
    text += parts[i];
  }
  return text;
}

// ---- Every table against a printf rendering of the same fields -------------------------

template <class L>
struct Reference;
template <class... Fs>
struct Reference<TypeList<Fs...>> {
  template <class S>
  static std::vector<std::string> Fields(const S& s) {
    std::vector<std::string> out;
    (out.push_back(One<Fs>(s)), ...);
    return out;
  }
  template <class F, class S>
  static std::string One(const S& s) {
    const auto& m = s.*F::kMember;
    if constexpr (F::kKind == FieldKind::kText) {
      return std::string(m, strnlen(m, sizeof m));
    } else {
      char buf[400];
      int n = 0;
      if constexpr (F::kKind == FieldKind::kInt) n = std::snprintf(buf, sizeof buf, "%d", m);
      if constexpr (F::kKind == FieldKind::kCode)
        n = std::snprintf(buf, sizeof buf, "%d", static_cast<signed char>(m));
      if constexpr (F::kKind == FieldKind::kFirstCode)
        n = std::snprintf(buf, sizeof buf, "%d", static_cast<signed char>(m[0]));
      // A NaN's sign as glibc prints it, on every system (MinGW's printf drops it).
      if constexpr (F::kKind == FieldKind::kFixed)
        n = std::isnan(m) ? std::snprintf(buf, sizeof buf, "%s", std::signbit(m) ? "-nan" : "nan")
                          : std::snprintf(buf, sizeof buf, "%f", m);
      return std::string(buf, static_cast<std::size_t>(n));
    }
  }
};

template <class S>
class EveryTextRecord : public ::testing::Test {
 protected:
  using Table = typename TextLayout<S>::type;
};
// GoogleTest needs its own type list, so RecordTypes is unwrapped into ::testing::Types. A type
// added to RecordTypes joins these tests automatically and needs a TextLayout.
TYPED_TEST_SUITE(EveryTextRecord, testing::GTestTypes<RecordTypes>::type);

// Texts may contain the separator here, because whole strings are compared and nothing is split.
TYPED_TEST(EveryTextRecord, MatchesPrintfOfItsFields) {
  using Table = typename TestFixture::Table;
  std::mt19937_64 rng(3);
  for (int round = 0; round < 200; ++round) {
    const auto record = RandomRecord<TypeParam>(rng);
    const auto fields = Reference<typename Table::Fields>::Fields(record);
    ASSERT_EQ(FormatTextRecord(record), Join(fields, Table::kSeparator));
  }
}

// Splitting on the separator gives back exactly the table's fields when no text holds it.
TYPED_TEST(EveryTextRecord, SplitsIntoItsFields) {
  using Table = typename TestFixture::Table;
  std::mt19937_64 rng(4);
  for (int round = 0; round < 50; ++round) {
    // Tab and slash are kept out of the texts because the separators begin with one of them; a
    // stray one could otherwise add a field.
    const auto record = RandomRecord<TypeParam>(rng, "\t/");
    const std::string text = FormatTextRecord(record);
    EXPECT_EQ(Split(text, Table::kSeparator).size(), Table::kFieldCount);
    // The NUL that ends a text member must not be copied into the output.
    EXPECT_EQ(text.find('\0'), std::string::npos);
  }
}

// Appending must extend the caller's string, neither clearing it nor adding a separator after the
// existing text.
TYPED_TEST(EveryTextRecord, AppendKeepsWhatIsThere) {
  std::mt19937_64 rng(5);
  const auto record = RandomRecord<TypeParam>(rng);
  std::string out = "head|";
  AppendTextRecord(record, out);
  EXPECT_EQ(out, "head|" + FormatTextRecord(record));
}

// ---- Exact records ---------------------------------------------------------------------

class OrderText : public ::testing::Test {
 protected:
  // Most values spell their own one-based position in the output: "t17" is the seventeenth field
  // and VolumeTraded = 44 the forty-fourth. Two swapped fields therefore show up directly in a
  // failure. Codes and prices cannot follow this scheme and use ordinary values.
  OrderText() : o(Zeroed<CThostFtdcOrderField>()) {
    std::strcpy(o.InstrumentID, "t1");
    std::strcpy(o.ExchangeInstID, "t2");
    std::strcpy(o.ExchangeID, "t3");
    std::strcpy(o.InvestorID, "t4");
    std::strcpy(o.BrokerID, "t5");
    std::strcpy(o.BranchID, "t6");
    std::strcpy(o.CurrencyID, "t7");
    std::strcpy(o.AccountID, "t8");
    std::strcpy(o.UserID, "t9");
    std::strcpy(o.ParticipantID, "t10");
    std::strcpy(o.ClientID, "t11");
    std::strcpy(o.ActiveUserID, "t12");
    std::strcpy(o.TraderID, "t13");
    std::strcpy(o.ActiveTraderID, "t14");
    std::strcpy(o.ClearingPartID, "t15");
    std::strcpy(o.BusinessUnit, "t16");
    std::strcpy(o.OrderSysID, "t17");
    std::strcpy(o.OrderLocalID, "t18");
    std::strcpy(o.OrderRef, "t19");
    std::strcpy(o.InvestUnitID, "t20");
    std::strcpy(o.UserProductInfo, "t21");
    std::strcpy(o.MacAddress, "t22");
    std::strcpy(o.IPAddress, "t23");
    std::strcpy(o.StatusMsg, "全部成交");
    std::strcpy(o.RelativeOrderSysID, "t25");
    std::strcpy(o.TradingDay, "t26");
    std::strcpy(o.InsertDate, "t27");
    std::strcpy(o.GTDDate, "t28");
    std::strcpy(o.InsertTime, "t29");
    std::strcpy(o.ActiveTime, "t30");
    std::strcpy(o.SuspendTime, "t31");
    std::strcpy(o.CancelTime, "t32");
    std::strcpy(o.UpdateTime, "t33");
    // Two characters are set, but the order record writes only the first, as a number: '1' becomes
    // 49.
    std::strcpy(o.CombOffsetFlag, "13");
    std::strcpy(o.CombHedgeFlag, "2");
    o.SequenceNo = 36;
    o.BrokerOrderSeq = 37;
    o.OrderType = '0';
    o.OrderStatus = 'a';
    // A zero code is written as "0", not as an empty field.
    o.OrderSource = '\0';
    o.Direction = '0';
    o.LimitPrice = 3512.5;
    o.VolumeTotalOriginal = 43;
    o.VolumeTraded = 44;
    o.VolumeTotal = -45;
    o.ZCETotalTradedVolume = 46;
    o.TimeCondition = '3';
    o.VolumeCondition = '1';
    o.MinVolume = 49;
    o.OrderPriceType = '2';
    o.ContingentCondition = '1';
    o.StopPrice = -0.25;
    o.ForceCloseReason = '0';
    o.IsAutoSuspend = 54;
    o.OrderSubmitStatus = '3';
    o.NotifySequence = 56;
    o.UserForceClose = 57;
    o.IsSwapOrder = 58;
    o.SettlementID = 59;
    o.InstallID = 60;
    o.RequestID = 61;
    o.FrontID = 62;
    o.SessionID = -63;
    o.SessionReqSeq = 99;  // not in the text record
  }

  CThostFtdcOrderField o;
};

// Codes appear as decimal character values, so Direction '0' gives 48 and OrderStatus 'a' gives
// 97. SessionReqSeq was set to 99, and its absence confirms that it stays out.
TEST_F(OrderText, AllSixtyThreeFieldsInOrder) {
  const std::vector<std::string> expected = {
      "t1",  "t2",  "t3",  "t4",  "t5",  "t6",  "t7",  "t8",  "t9",  "t10", "t11",
      "t12", "t13", "t14", "t15", "t16", "t17", "t18", "t19", "t20", "t21", "t22",
      "t23", "全部成交", "t25", "t26", "t27", "t28", "t29", "t30", "t31", "t32", "t33",
      "49",  "50",  "36",  "37",  "48",  "97",  "0",   "48",  "3512.500000", "43", "44",
      "-45", "46",  "51",  "49",  "49",  "50",  "49",  "-0.250000", "48", "54", "51",
      "56",  "57",  "58",  "59",  "60",  "61",  "62",  "-63"};
  ASSERT_EQ(expected.size(), 63u);
  EXPECT_EQ(FormatTextRecord(o), Join(expected, "\t"));
}

// Bytes from 0x80 up come out negative: 0xB0 is 176 - 256 = -80 and 0xFF is -1, while 0x7F stays
// 127. Indexes are zero-based, so fields[40] is the forty-first field.
TEST_F(OrderText, CodesAreSignedBytes) {
  o.Direction = static_cast<char>(0xB0);
  o.CombOffsetFlag[0] = static_cast<char>(0xFF);
  o.OrderStatus = '\x7F';
  const auto fields = Split(FormatTextRecord(o), "\t");
  EXPECT_EQ(fields[40], "-80");
  EXPECT_EQ(fields[33], "-1");
  EXPECT_EQ(fields[38], "127");
}

// A text that fills its member without a NUL is taken within the member's width only.
TEST_F(OrderText, FullWidthTextStopsAtItsWidth) {
  // Filling the whole member overwrites the NUL left by zeroing. A read past the width would make
  // the field longer than expected.
  std::memset(o.InstrumentID, 'A', sizeof o.InstrumentID);
  std::memset(o.ExchangeInstID, 'B', sizeof o.ExchangeInstID);
  std::memset(o.IPAddress, 'C', sizeof o.IPAddress);
  const auto fields = Split(FormatTextRecord(o), "\t");
  ASSERT_EQ(fields.size(), 63u);
  EXPECT_EQ(fields[0], std::string(81, 'A'));
  EXPECT_EQ(fields[1], std::string(81, 'B'));
  EXPECT_EQ(fields[22], std::string(sizeof o.IPAddress, 'C'));
  EXPECT_EQ(fields[23], "全部成交");
}

// An empty text still takes its place between two separators, so later fields keep their
// positions. Leading spaces in the identifiers are kept too.
TEST(TradeText, EmptyInvestUnitIdLeavesTwoTabs) {
  auto t = Zeroed<CThostFtdcTradeField>();
  std::strcpy(t.TradeID, "     12345");
  std::strcpy(t.OrderSysID, "     67890");
  t.Price = 3600;
  t.Direction = '1';
  const std::string text = FormatTextRecord(t);
  EXPECT_NE(text.find("     12345\t\t     67890\t"), std::string::npos) << text;
  const auto fields = Split(text, "\t");
  ASSERT_EQ(fields.size(), 31u);
  EXPECT_EQ(fields[12], "");
  EXPECT_EQ(fields[24], "49");
  EXPECT_EQ(fields[26], "3600.000000");
}

// The separator is a tab followed by a space, and the last field has none after it. Comparing the
// full text also proves that GFEXTime is left out.
TEST(LoginText, FieldsJoinedByTabSpace) {
  auto l = Zeroed<CThostFtdcRspUserLoginField>();
  std::strcpy(l.TradingDay, "20240611");
  std::strcpy(l.LoginTime, "20:55:01");
  std::strcpy(l.BrokerID, "9999");
  std::strcpy(l.UserID, "123456");
  std::strcpy(l.SystemName, "TradingHosting");
  std::strcpy(l.SHFETime, "20:55:02");
  std::strcpy(l.DCETime, "20:55:03");
  std::strcpy(l.CZCETime, "20:55:04");
  std::strcpy(l.FFEXTime, "20:55:05");
  std::strcpy(l.INETime, "20:55:06");
  std::strcpy(l.GFEXTime, "20:55:07");  // not in the text record
  std::strcpy(l.MaxOrderRef, "1");
  l.FrontID = 1;
  l.SessionID = -1732573183;
  EXPECT_EQ(FormatTextRecord(l),
            "20240611\t 20:55:01\t 9999\t 123456\t TradingHosting\t 20:55:02\t 20:55:03\t "
            "20:55:04\t 20:55:05\t 20:55:06\t 1\t 1\t -1732573183");
}

// The separator is the two characters slash and t, not a tab, so a real tab in the content passes
// through unchanged. The doubled separators after InvestorID and BrokerID enclose empty fields.
TEST(TradingNoticeText, SlashTSeparatorAndTabInsideContentKept) {
  auto n = Zeroed<CThostFtdcTradingNoticeField>();
  std::strcpy(n.InvestorID, "123456");
  std::strcpy(n.BrokerID, "9999");
  std::strcpy(n.SendTime, "09:00:00");
  n.InvestorRange = '1';
  n.SequenceSeries = -2;
  n.SequenceNo = 7;
  std::strcpy(n.FieldContent, "保证金\t调整");
  EXPECT_EQ(FormatTextRecord(n), "123456/t/t9999/t/t09:00:00/t49/t-2/t7/t保证金\t调整");
}

// SessionID stands between two texts at index 12, while FrontID comes last at index 26. Distinct
// values in the neighbouring fields expose a shift by one place.
TEST(OrderActionErrorText, SessionIdIsFieldThirteen) {
  auto a = Zeroed<CThostFtdcOrderActionField>();
  std::strcpy(a.ActionLocalID, "L1");
  std::strcpy(a.BusinessUnit, "BU");
  std::strcpy(a.ExchangeID, "SHFE");  // not in the text record
  a.SessionID = 555;
  a.FrontID = 3;
  a.ActionFlag = '0';
  a.LimitPrice = 1.0;
  const auto fields = Split(FormatTextRecord(a), "/t");
  ASSERT_EQ(fields.size(), 27u);
  EXPECT_EQ(fields[11], "L1");
  EXPECT_EQ(fields[12], "555");
  EXPECT_EQ(fields[13], "BU");
  EXPECT_EQ(fields[20], "48");
  EXPECT_EQ(fields[21], "1.000000");
  EXPECT_EQ(fields[26], "3");
}

// Here the flag arrays are written as text, all of them, unlike in the order record.
TEST(ConditionalOrderErrorText, FlagArraysAreText) {
  // "13" must come out whole here, whereas the order record would reduce it to 49.
  auto e = Zeroed<CThostFtdcErrorConditionalOrderField>();
  std::strcpy(e.CombOffsetFlag, "13");
  std::strcpy(e.CombHedgeFlag, "1");
  e.ErrorID = 31;
  const auto fields = Split(FormatTextRecord(e), "/t");
  ASSERT_EQ(fields.size(), 64u);
  EXPECT_EQ(fields[13], "13");
  EXPECT_EQ(fields[18], "1");
  EXPECT_EQ(fields[62], "31");
}

// DBL_MAX gives the longest price text: 309 digits, the point and six decimals. The first
// non-digit at index 309 shows that no exponent form is used, and the final check keeps the record
// strictly below kTextCapacity.
TEST(MarketDataText, LargestDoubleWrittenInFullAndFits) {
  auto md = Zeroed<CThostFtdcDepthMarketDataField>();
  std::strcpy(md.TradingDay, "20240611");
  std::strcpy(md.InstrumentID, "rb2410");
  md.UpperLimitPrice = DBL_MAX;
  md.LastPrice = 3601.5;
  md.UpdateMillisec = 500;
  const std::string text = FormatTextRecord(md);
  const auto fields = Split(text, "\t");
  ASSERT_EQ(fields.size(), 24u);
  const std::string& upper = fields[20];
  ASSERT_EQ(upper.size(), 309u + 7);
  EXPECT_EQ(upper.find_first_not_of("0123456789"), 309u);
  EXPECT_EQ(upper.substr(309), ".000000");
  EXPECT_EQ(fields[6], "3601.500000");
  EXPECT_EQ(fields[5], "500");
  EXPECT_LT(text.size(), kTextCapacity<CThostFtdcDepthMarketDataField>);
}

// Comparing the whole text fixes all seven fields, including the empty sixth one between the
// settlement number and the currency.
TEST(SettlementConfirmText, DateAndTimeInFieldsThreeAndFour) {
  auto c = Zeroed<CThostFtdcSettlementInfoConfirmField>();
  std::strcpy(c.BrokerID, "9999");
  std::strcpy(c.InvestorID, "123456");
  std::strcpy(c.ConfirmDate, "20240611");
  std::strcpy(c.ConfirmTime, "08:30:00");
  c.SettlementID = 1;
  std::strcpy(c.CurrencyID, "CNY");
  EXPECT_EQ(FormatTextRecord(c), "9999\t123456\t20240611\t08:30:00\t1\t\tCNY");
}

}  // namespace
}  // namespace orvex::records
