/*
 * Checks the packed images from two sides. Typed tests fill each structure in RecordTypes with
 * random data and test what must hold for any layout: full overwrite, no overrun, faithful plain
 * fields and a stable round trip. The remaining tests set chosen values and read them back, at
 * literal offsets where hosts depend on the position and through OffsetOf where just the value
 * matters. Literal offsets are the stronger check, since a changed layout would move OffsetOf
 * along with it.
 */
#include "trader/records/byte_record.h"

#include <gtest/gtest.h>

#include <cfloat>
#include <climits>
#include <cmath>
#include <cstring>
#include <limits>
#include <string>
#include <vector>

#include "trader/records/tests/record_testing.h"

namespace orvex::records {
namespace {

using testing::LayoutWalk;
using testing::PackToVector;
using testing::RandomRecord;
using testing::ReadAt;
using testing::Zeroed;

constexpr double kInf = std::numeric_limits<double>::infinity();
constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();

// Reads at most width bytes, so a field without a NUL yields its full width instead of running
// into the next one. That makes a missing terminator visible as one character too many.
std::string TextAt(const std::vector<std::uint8_t>& image, std::size_t offset, std::size_t width) {
  const char* p = reinterpret_cast<const char*>(image.data() + offset);
  return std::string(p, strnlen(p, width));
}

// ---- Properties every byte record has -------------------------------------------------

template <class S>
class EveryByteRecord : public ::testing::Test {};
// Creates one instance of every TYPED_TEST below for each structure in the list.
TYPED_TEST_SUITE(EveryByteRecord, testing::GTestTypes<RecordTypes>::type);

// Whatever the buffer held before, the record is the same, and nothing past it is written.
TYPED_TEST(EveryByteRecord, OverwritesStaleBufferAndStaysInside) {
  using S = TypeParam;
  constexpr std::size_t kSize = kByteRecordSize<S>;
  constexpr std::size_t kGuard = 32;
  // A fixed seed gives the same records on each run, so a failure can be repeated.
  std::mt19937_64 rng(1);
  for (int round = 0; round < 50; ++round) {
    const S record = RandomRecord<S>(rng);
    // The two fills differ on purpose. A byte the packer skips stays 0x00 in one buffer and 0xCD
    // in the other, and the comparison of the first kSize bytes fails.
    std::vector<std::uint8_t> clean(kSize + kGuard, 0x00);
    std::vector<std::uint8_t> stale(kSize + kGuard, 0xCD);
    PackByteRecord(record, clean.data());
    PackByteRecord(record, stale.data());
    ASSERT_TRUE(std::equal(clean.begin(), clean.begin() + kSize, stale.begin()));
    // The 32 guard bytes behind the record must still hold the fill; an overrun shows up as a
    // changed byte with its index.
    for (std::size_t i = kSize; i < kSize + kGuard; ++i) ASSERT_EQ(stale[i], 0xCD) << i;
  }
}

// Fields packed without a rule carry the member's value; text fields carry their text up
// to the NUL (cut to width - 1 when the member has none) followed by zeros only.
TYPED_TEST(EveryByteRecord, PlainFieldsCarryTheirMembers) {
  using S = TypeParam;
  std::mt19937_64 rng(2);
  for (int round = 0; round < 50; ++round) {
    const S record = RandomRecord<S>(rng);
    const std::vector<std::uint8_t> image = PackToVector(record);
    // The walk calls the lambda once per layout entry, passing the entry's type as F and its
    // offset in the image.
    LayoutWalk<typename ByteLayout<S>::type>::ForEach([&]<class F>(std::size_t offset) {
      // Matches only a Field without a rule. A Field with a rule, a LowByteField, a BookPriceField
      // or the settlement content is a different type even for the same member, so it is skipped
      // here and covered by its own test.
      if constexpr (std::is_same_v<F, Field<F::kMember>>) {
        const auto& member = record.*F::kMember;
        using T = std::remove_cvref_t<decltype(member)>;
        if constexpr (std::is_array_v<T>) {
          const std::size_t width = sizeof member;
          // Searching width - 1 bytes gives the length after the cut. A 13-byte member without a
          // NUL gives 12, and the loop below then requires byte 12 to be zero.
          const std::size_t len = strnlen(member, width - 1);
          EXPECT_EQ(TextAt(image, offset, width), std::string(member, len)) << offset;
          for (std::size_t i = offset + len; i < offset + width; ++i) ASSERT_EQ(image[i], 0) << i;
        } else {
          // Compares bits rather than values, so a NaN matches itself and 0.0 differs from -0.0.
          EXPECT_EQ(std::memcmp(image.data() + offset, &member, sizeof member), 0) << offset;
        }
      }
    });
  }
}

// A host that reads a record back into the structure (the desktop client does) and packs it
// again gets the same bytes: the reader follows the same table as the packer.
TYPED_TEST(EveryByteRecord, UnpackedRecordPacksToTheSameBytes) {
  using S = TypeParam;
  using L = typename ByteLayout<S>::type;
  std::mt19937_64 rng(3);
  for (int round = 0; round < 50; ++round) {
    const std::vector<std::uint8_t> image = PackToVector(RandomRecord<S>(rng));
    S back;
    // Garbage in the target exposes a member that Unpack fails to set, because it would be packed
    // again below. Members with no layout entry, such as the reserved market data fields, keep the
    // garbage without reaching the image.
    std::memset(&back, 0xCD, sizeof back);
    L::Unpack(image.data(), back);
    // Images are compared, not structures, because packing loses information: a millisecond value
    // of 1500 is packed as 999 and comes back as 999. For the second image to match, each rule
    // must leave its own result unchanged.
    EXPECT_EQ(PackToVector(back), image);
  }
}

// ---- Offsets hosts read ----------------------------------------------------------------

TEST(OrderByteRecord, FieldsAtTheirOffsets) {
  auto order = Zeroed<CThostFtdcOrderField>();
  order.LimitPrice = 3512.5;
  order.VolumeTotalOriginal = 7;
  // The literal has 13 letters and the copy stops at the member's size, so its terminating NUL is
  // left behind.
  std::memcpy(order.OrderMemo, "ABCDEFGHIJKLM", sizeof order.OrderMemo);  // no NUL
  order.SessionReqSeq = 0x01020304;
  const auto image = PackToVector(order);
  ASSERT_EQ(image.size(), 847u);
  EXPECT_EQ(ReadAt<double>(image, 96), 3512.5);
  EXPECT_EQ(ReadAt<int>(image, 104), 7);
  // TextAt may return 13 characters here, so 12 letters prove the cut. The NUL is at 830 + 12 =
  // 842 and the next field starts right behind it.
  EXPECT_EQ(TextAt(image, 830, 13), "ABCDEFGHIJKL");
  EXPECT_EQ(image[842], 0);
  // Four different byte values make a shift or a partial overwrite of this last field show up; it
  // ends at 843 + 4 = 847.
  EXPECT_EQ(ReadAt<int>(image, 843), 0x01020304);  // the cut text did not spill over
}

TEST(SettlementConfirmByteRecord, SettlementIdAt42) {
  auto confirm = Zeroed<CThostFtdcSettlementInfoConfirmField>();
  std::strcpy(confirm.ConfirmDate, "20240611");
  confirm.SettlementID = 3;
  const auto image = PackToVector(confirm);
  ASSERT_EQ(image.size(), 63u);
  // The date at 24 and the time behind it take 9 bytes each, so the id starts at 42. That is no
  // multiple of four: the image has no alignment padding.
  EXPECT_EQ(ReadAt<int>(image, 42), 3);
  EXPECT_EQ(TextAt(image, 24, 9), "20240611");
}

// ---- Market data: own layout and rules -------------------------------------------------

class MarketDataRecord : public ::testing::Test {
 protected:
  // Gives nearly every field a value of its own, so two swapped fields cannot pass unnoticed. The
  // book prices stay below the upper limit of 3900 and the other ruled fields within their ranges,
  // so no rule changes a value until a test asks for it.
  MarketDataRecord() : md(Zeroed<CThostFtdcDepthMarketDataField>()) {
    std::strcpy(md.InstrumentID, "rb2410");
    std::strcpy(md.ExchangeInstID, "rb2410x");
    std::strcpy(md.ExchangeID, "SHFE");
    std::strcpy(md.TradingDay, "20240611");
    std::strcpy(md.ActionDay, "20240610");
    std::strcpy(md.UpdateTime, "21:00:01");
    // A marker in a reserved field, which must not turn up anywhere in the image.
    std::strcpy(md.reserve1, "OLD");
    md.UpdateMillisec = 500;
    md.LastPrice = 3601;
    md.AveragePrice = 3602;
    md.PreClosePrice = 3603;
    md.OpenPrice = 3604;
    md.HighestPrice = 3605;
    md.LowestPrice = 3606;
    md.ClosePrice = 3607;
    md.Volume = 3608;
    md.Turnover = 3609;
    // The fractions tell truncation from other conversions: rounding would give 3611 and -3612,
    // and flooring would turn -3611.9 into -3612.
    md.OpenInterest = 3610.9;
    md.PreOpenInterest = -3611.9;
    md.PreSettlementPrice = 3612;
    md.SettlementPrice = 3613;
    md.UpperLimitPrice = 3900;
    md.LowerLimitPrice = 3300;
    md.PreDelta = 0.5;
    md.CurrDelta = 0.25;
    md.BandingUpperPrice = 3800;
    md.BandingLowerPrice = 3400;
    // The levels are separate members, so pointer arrays let one loop fill them. Bids fall from
    // 3500 to 3496 and asks rise from 3501 to 3505.
    double* bids[] = {&md.BidPrice1, &md.BidPrice2, &md.BidPrice3, &md.BidPrice4, &md.BidPrice5};
    double* asks[] = {&md.AskPrice1, &md.AskPrice2, &md.AskPrice3, &md.AskPrice4, &md.AskPrice5};
    int* bid_volumes[] = {&md.BidVolume1, &md.BidVolume2, &md.BidVolume3, &md.BidVolume4,
                          &md.BidVolume5};
    int* ask_volumes[] = {&md.AskVolume1, &md.AskVolume2, &md.AskVolume3, &md.AskVolume4,
                          &md.AskVolume5};
    for (int k = 0; k < 5; ++k) {
      *bids[k] = 3500 - k;
      *asks[k] = 3501 + k;
      *bid_volumes[k] = 10 + k;
      *ask_volumes[k] = 20 + k;
    }
  }
  // Packs md anew on each call, so a test can change a member and look at the result straight
  // away.
  std::vector<std::uint8_t> Image() const { return PackToVector(md); }

  CThostFtdcDepthMarketDataField md;
};

TEST_F(MarketDataRecord, EveryFieldAtItsOffset) {
  const auto image = Image();
  ASSERT_EQ(image.size(), 470u);
  EXPECT_EQ(TextAt(image, 0, 81), "rb2410");
  EXPECT_EQ(TextAt(image, 81, 81), "rb2410x");
  EXPECT_EQ(TextAt(image, 162, 9), "SHFE");
  EXPECT_EQ(TextAt(image, 171, 9), "20240611");
  EXPECT_EQ(TextAt(image, 180, 9), "20240610");
  EXPECT_EQ(TextAt(image, 189, 9), "21:00:01");
  EXPECT_EQ(ReadAt<int>(image, 198), 500);
  // The table leaves gaps at 258, 270 and 278, where the four-byte volume and the two 64-bit open
  // interests lie; they are read with their own types below.
  const struct {
    std::size_t offset;
    double value;
  } doubles[] = {{202, 3601}, {210, 3602}, {218, 3603}, {226, 3604}, {234, 3605},
                 {242, 3606}, {250, 3607}, {262, 3609}, {286, 3612}, {294, 3613},
                 {302, 3900}, {310, 3300}, {318, 0.5},  {326, 0.25}, {334, 3800},
                 {342, 3400}};
  for (const auto& d : doubles) EXPECT_EQ(ReadAt<double>(image, d.offset), d.value) << d.offset;
  EXPECT_EQ(ReadAt<int>(image, 258), 3608);
  EXPECT_EQ(ReadAt<std::int64_t>(image, 270), 3610);
  EXPECT_EQ(ReadAt<std::int64_t>(image, 278), -3611);
  // A level is price 8, volume 4, price 8, volume 4, hence the step of 24. The second bid price is
  // therefore at 374.
  for (std::size_t k = 0; k < 5; ++k) {
    EXPECT_EQ(ReadAt<double>(image, 350 + 24 * k), 3500.0 - k) << k;
    EXPECT_EQ(ReadAt<int>(image, 358 + 24 * k), static_cast<int>(10 + k)) << k;
    EXPECT_EQ(ReadAt<double>(image, 362 + 24 * k), 3501.0 + k) << k;
    EXPECT_EQ(ReadAt<int>(image, 370 + 24 * k), static_cast<int>(20 + k)) << k;
  }
  // The explicit length of 470 matters: the image is full of zero bytes, and a string built from
  // the pointer alone would end at the first one.
  EXPECT_EQ(std::string(reinterpret_cast<const char*>(image.data()), 470).find("OLD"),
            std::string::npos);
}

// Only the ten book prices are filtered; other prices keep even the largest double.
TEST_F(MarketDataRecord, BookPricesAboveUpperLimitBecomeZero) {
  md.BidPrice3 = DBL_MAX;
  md.AskPrice5 = kInf;
  // Just above the limit of 3900, to pin the strict comparison from the other side of the equal
  // case below.
  md.BidPrice1 = 3900.0001;
  md.AskPrice1 = 3900;  // equal to the limit: kept
  md.LastPrice = DBL_MAX;
  md.ClosePrice = DBL_MAX;
  md.SettlementPrice = DBL_MAX;
  const auto image = Image();
  // BidPrice3 is two levels in: 350 + 24 * 2 = 398.
  EXPECT_EQ(ReadAt<double>(image, 398), 0.0);
  EXPECT_EQ(ReadAt<double>(image, 362 + 24 * 4), 0.0);
  EXPECT_EQ(ReadAt<double>(image, 350), 0.0);
  EXPECT_EQ(ReadAt<double>(image, 362), 3900.0);
  // BidPrice2 was not touched, so it shows that zeroing one level leaves its neighbour alone.
  EXPECT_EQ(ReadAt<double>(image, 374), 3499.0);
  EXPECT_EQ(ReadAt<double>(image, 202), DBL_MAX);
  EXPECT_EQ(ReadAt<double>(image, 250), DBL_MAX);
  EXPECT_EQ(ReadAt<double>(image, 294), DBL_MAX);
}

TEST_F(MarketDataRecord, UpdateMillisecLimitedTo0To999) {
  // Covers both bounds, the values next to them and the extremes of int. Out-of-range values stop
  // at the nearer bound; they do not wrap, so 1500 gives 999 and not 500.
  const struct {
    int in, out;
  } cases[] = {{1500, 999}, {-1, 0}, {0, 0}, {999, 999}, {1000, 999}, {INT_MIN, 0}, {INT_MAX, 999}};
  for (const auto& c : cases) {
    md.UpdateMillisec = c.in;
    EXPECT_EQ(ReadAt<int>(Image(), 198), c.out) << c.in;
  }
}

TEST_F(MarketDataRecord, AveragePriceNegativeBecomesZero) {
  const struct {
    double in, out;
  } cases[] = {{-0.01, 0}, {-kInf, 0}, {12.5, 12.5}, {0, 0}, {kInf, kInf}};
  for (const auto& c : cases) {
    md.AveragePrice = c.in;
    EXPECT_EQ(ReadAt<double>(Image(), 210), c.out) << c.in;
  }
  // NaN compares false with everything, so a rule that only tested for less than zero would let it
  // through. The record must carry 0.
  md.AveragePrice = kNaN;
  EXPECT_EQ(ReadAt<double>(Image(), 210), 0.0);
}

// Converting a double outside the range of int64_t is undefined in C++, so large values must be
// caught before the cast: 1e300 gives the largest integer and NaN gives 0. The last row is 2 to
// the power 53, which a double holds exactly.
TEST_F(MarketDataRecord, OpenInterestTruncatedTowardZeroAndSaturated) {
  const struct {
    double in;
    std::int64_t out;
  } cases[] = {{12345.99, 12345},
               {-7.9, -7},
               {0.4, 0},
               {kNaN, 0},
               {1e300, INT64_MAX},
               {-kInf, INT64_MIN},
               {9007199254740992.0, 9007199254740992}};
  for (const auto& c : cases) {
    md.OpenInterest = c.in;
    // Both open interests are packed by the same kind of field, so each case must give the same
    // integer at both offsets.
    md.PreOpenInterest = c.in;
    const auto image = Image();
    EXPECT_EQ(ReadAt<std::int64_t>(image, 270), c.out) << c.in;
    EXPECT_EQ(ReadAt<std::int64_t>(image, 278), c.out) << c.in;
  }
}

// ---- Value rules -----------------------------------------------------------------------

struct RuleCase {
  double in, out;
};

template <class Rule>
void ExpectRule(std::initializer_list<RuleCase> cases) {
  for (const auto& c : cases) {
    const double got = Rule::Apply(c.in);
    // NaN is unequal even to itself, so a row that expects NaN needs the second half of the test.
    EXPECT_TRUE(got == c.out || (std::isnan(got) && std::isnan(c.out))) << c.in << " -> " << got;
  }
}

TEST(ValueRules, Table) {
  // The bounds belong to the range, and NaN goes to the lower one. 0.999 becomes 1, while 10.5
  // passes without being rounded.
  ExpectRule<Clamp<1.0, 2000.0>>({{0, 1}, {5000, 2000}, {1, 1}, {2000, 2000}, {10.5, 10.5},
                                   {-kInf, 1}, {kInf, 2000}, {kNaN, 1}, {0.999, 1}});
  ExpectRule<NotNegative>({{-1, 0}, {-1e-300, 0}, {-kInf, 0}, {kNaN, 0}, {0.5, 0.5}, {kInf, kInf}});
  // Unlike Clamp, this rule drops what it does not accept: 1.5 becomes 0, not 1. Both 0 and 1
  // themselves are accepted.
  ExpectRule<UnitRatio>({{1.5, 0}, {0.12, 0.12}, {0, 0}, {1, 1}, {-0.1, 0}, {kNaN, 0}, {kInf, 0}});
  // The threshold of 0.000001 is kept and half of it is not. Size is judged with the sign, so
  // -0.08 becomes 0 too.
  ExpectRule<SignificantRatio>({{0.0000005, 0}, {0.08, 0.08}, {0.000001, 0.000001},
                                 {-0.08, 0}, {0, 0}, {kNaN, 0}, {kInf, kInf}});
  using Millisec = Clamp<0, 999>;
  // With integer bounds the same template works on int, as the millisecond field uses it.
  EXPECT_EQ(Millisec::Apply(-5), 0);
  EXPECT_EQ(Millisec::Apply(1500), 999);
  EXPECT_EQ(Millisec::Apply(42), 42);
}

// The records apply the rules to the right fields, and only to them.
TEST(ProductByteRecord, UnderlyingMultipleLimited) {
  using S = CThostFtdcProductField;
  // Taken from the layout at compile time, so this test is about the value at the field and not
  // about where the field lies.
  constexpr std::size_t kAt = ByteLayout<S>::type::OffsetOf<&S::UnderlyingMultiple>();
  auto product = Zeroed<S>();
  // NotNegative would turn this into 0, as it does for the instrument's tick, so reading -1 back
  // proves that no such rule is applied here.
  product.PriceTick = -1;  // no rule on the product's tick
  for (const RuleCase c : {RuleCase{0, 1}, {5000, 2000}, {10, 10}}) {
    product.UnderlyingMultiple = c.in;
    const auto image = PackToVector(product);
    EXPECT_EQ(ReadAt<double>(image, kAt), c.out) << c.in;
    EXPECT_EQ(ReadAt<double>(image, ByteLayout<S>::type::OffsetOf<&S::PriceTick>()), -1.0);
  }
}

TEST(InstrumentMarginRateByteRecord, NegativeRatiosBecomeZero) {
  using S = CThostFtdcInstrumentMarginRateField;
  using L = ByteLayout<S>::type;
  auto rate = Zeroed<S>();
  // Each side has one ratio to be zeroed and one to be kept, in opposite positions, so a rule
  // missing from a field or a swap of fields fails.
  rate.LongMarginRatioByMoney = -0.1;
  rate.LongMarginRatioByVolume = 0.2;
  rate.ShortMarginRatioByMoney = 0.3;
  rate.ShortMarginRatioByVolume = -4;
  const auto image = PackToVector(rate);
  EXPECT_EQ(ReadAt<double>(image, L::OffsetOf<&S::LongMarginRatioByMoney>()), 0.0);
  EXPECT_EQ(ReadAt<double>(image, L::OffsetOf<&S::LongMarginRatioByVolume>()), 0.2);
  EXPECT_EQ(ReadAt<double>(image, L::OffsetOf<&S::ShortMarginRatioByMoney>()), 0.3);
  EXPECT_EQ(ReadAt<double>(image, L::OffsetOf<&S::ShortMarginRatioByVolume>()), 0.0);
}

// Takes the members to test as template arguments. One fold sets them all to the same input and
// another checks each at its own offset, so a member whose override is missing from the layout
// fails at its offset.
template <class S, auto... Ms>
void ExpectSignificantRatios() {
  using L = typename ByteLayout<S>::type;
  // The three inputs stand for a positive ratio too small to keep, an ordinary one and a negative
  // one.
  for (const RuleCase c : {RuleCase{0.0000005, 0}, {0.08, 0.08}, {-0.08, 0}}) {
    auto rate = Zeroed<S>();
    ((rate.*Ms = c.in), ...);
    const auto image = PackToVector(rate);
    auto expect_at = [&](std::size_t offset) {
      EXPECT_EQ(ReadAt<double>(image, offset), c.out) << c.in << " at " << offset;
    };
    (expect_at(L::template OffsetOf<Ms>()), ...);
  }
}

TEST(ExchangeMarginRateByteRecords, TinyOrNegativeRatiosBecomeZero) {
  using E = CThostFtdcExchangeMarginRateField;
  ExpectSignificantRatios<E, &E::LongMarginRatioByMoney, &E::LongMarginRatioByVolume,
                          &E::ShortMarginRatioByMoney, &E::ShortMarginRatioByVolume>();
  using A = CThostFtdcExchangeMarginRateAdjustField;
  // All twelve ratios of the adjust record carry the rule. A ratio added to its layout is tested
  // only once it is listed here as well.
  ExpectSignificantRatios<A, &A::LongMarginRatioByMoney, &A::LongMarginRatioByVolume,
                          &A::ShortMarginRatioByMoney, &A::ShortMarginRatioByVolume,
                          &A::ExchLongMarginRatioByMoney, &A::ExchLongMarginRatioByVolume,
                          &A::ExchShortMarginRatioByMoney, &A::ExchShortMarginRatioByVolume,
                          &A::NoLongMarginRatioByMoney, &A::NoLongMarginRatioByVolume,
                          &A::NoShortMarginRatioByMoney, &A::NoShortMarginRatioByVolume>();
}

// ---- Instrument: one-byte IsTrading and its rules --------------------------------------

class InstrumentRecord : public ::testing::Test {
 protected:
  // Starts from values the rules leave alone: a tick of 1 and ratios between 0 and 1. The ratios
  // differ so that long and short cannot be confused.
  InstrumentRecord() : inst(Zeroed<CThostFtdcInstrumentField>()) {
    std::strcpy(inst.InstrumentID, "rb2410");
    std::strcpy(inst.ProductID, "rb");
    inst.IsTrading = 1;
    inst.PositionType = '2';
    inst.PriceTick = 1;
    inst.LongMarginRatio = 0.12;
    inst.ShortMarginRatio = 0.13;
  }
  std::vector<std::uint8_t> Image() const { return PackToVector(inst); }

  CThostFtdcInstrumentField inst;
};

TEST_F(InstrumentRecord, IsTradingIsOneByteAndLaterFieldsMoveUp) {
  inst.IsTrading = 0x7701;  // only the low byte travels
  const auto image = Image();
  ASSERT_EQ(image.size(), 599u);
  // 0x7701 has the low byte 0x01. The position type follows directly at 207, where a four-byte int
  // would have pushed it to 210.
  EXPECT_EQ(image[206], 1);
  EXPECT_EQ(image[207], '2');
  EXPECT_EQ(TextAt(image, 275, 81), "rb2410");
  EXPECT_EQ(TextAt(image, 437, 81), "rb");
}

TEST_F(InstrumentRecord, MarginRatiosOutsideZeroToOneBecomeZero) {
  using L = ByteLayout<CThostFtdcInstrumentField>::type;
  constexpr std::size_t kLong = L::OffsetOf<&CThostFtdcInstrumentField::LongMarginRatio>();
  constexpr std::size_t kShort = L::OffsetOf<&CThostFtdcInstrumentField::ShortMarginRatio>();
  // Includes 1 as the upper bound that is kept. Both ratios get the same input, so each case
  // checks the rule on the long and the short field.
  for (const RuleCase c : {RuleCase{1.5, 0}, {0.12, 0.12}, {1, 1}, {-0.01, 0}, {kNaN, 0}}) {
    inst.LongMarginRatio = c.in;
    inst.ShortMarginRatio = c.in;
    const auto image = Image();
    EXPECT_EQ(ReadAt<double>(image, kLong), c.out) << c.in;
    EXPECT_EQ(ReadAt<double>(image, kShort), c.out) << c.in;
  }
}

TEST_F(InstrumentRecord, NegativePriceTickBecomesZero) {
  constexpr std::size_t kTick =
      ByteLayout<CThostFtdcInstrumentField>::type::OffsetOf<&CThostFtdcInstrumentField::PriceTick>();
  // A tick below zero is packed as 0; 0.2 afterwards shows that a fractional tick passes
  // unchanged.
  inst.PriceTick = -0.2;
  EXPECT_EQ(ReadAt<double>(Image(), kTick), 0.0);
  inst.PriceTick = 0.2;
  EXPECT_EQ(ReadAt<double>(Image(), kTick), 0.2);
}

// ---- Settlement content ----------------------------------------------------------------

TEST(SettlementByteRecord, Content) {
  using S = CThostFtdcSettlementInfoField;
  constexpr std::size_t kAt = ByteLayout<S>::type::OffsetOf<&S::Content>();
  auto piece = Zeroed<S>();
  piece.SequenceNo = 4;
  std::strcpy(piece.CurrencyID, "CNY");

  // Captures piece by reference and packs it on each call, so every check sees the content set
  // just before it.
  auto content = [&] { return TextAt(PackToVector(piece), kAt, 501); };
  // The expected literal has this unit's own charset, while the packed bytes are fixed as GBK. The
  // two match when this unit's string literals are encoded as GBK.
  EXPECT_EQ(content(), "无结算内容");

  const std::string long_text(600, 'x');
  std::memcpy(piece.Content, long_text.data(), sizeof piece.Content);  // 501 bytes, no NUL
  // The member is full, so its last character gives way to the terminator and 500 of the 501
  // remain.
  EXPECT_EQ(content(), long_text.substr(0, 500));

  // Clearing first puts a NUL into the last byte, which still held an x. The 500 characters then
  // fit exactly and none is cut.
  std::memset(piece.Content, 0, sizeof piece.Content);
  std::memset(piece.Content, 'y', 500);
  EXPECT_EQ(content(), std::string(500, 'y'));

  // Replaces only the start of the member: the old y characters stay behind the new NUL and must
  // not become part of the text.
  std::strcpy(piece.Content, "资金状况");
  const auto image = PackToVector(piece);
  EXPECT_EQ(TextAt(image, kAt, 501), "资金状况");
  // Fields other than the content must come through with their own values.
  EXPECT_EQ(ReadAt<int>(image, ByteLayout<S>::type::OffsetOf<&S::SequenceNo>()), 4);
  EXPECT_EQ(TextAt(image, ByteLayout<S>::type::OffsetOf<&S::CurrencyID>(), 4), "CNY");
}

}  // namespace
}  // namespace orvex::records
