// The front's parts on their own: secrets, password rules, GBK cutting, the control request
// format, the trading calendar and the reference universe.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <map>
#include <set>

#include "simfront/calendar.h"
#include "simfront/control.h"
#include "simfront/gbk.h"
#include "simfront/refdata.h"
#include "simfront/secrets.h"
#include "simfront/tests/shape.h"

namespace orvex::sim {
namespace {

TEST(Secrets, HashesAreSaltedSelfDescribingAndVerifiedExactly) {
  const std::string a = HashSecret("s3cret-pass", 1000);
  const std::string b = HashSecret("s3cret-pass", 1000);
  EXPECT_NE(a, b) << "a fresh salt each time";
  EXPECT_EQ(a.rfind("pbkdf2-sha256$1000$", 0), 0u);
  EXPECT_EQ(a.find("s3cret-pass"), std::string::npos);
  EXPECT_TRUE(VerifySecret("s3cret-pass", a));
  EXPECT_TRUE(VerifySecret("s3cret-pass", b));
  EXPECT_FALSE(VerifySecret("s3cret-pasS", a));
  EXPECT_FALSE(VerifySecret("", a));
  // The cost is read from the stored value: a hash made with another cost still verifies.
  EXPECT_TRUE(VerifySecret("x1", HashSecret("x1", 1500)));
  const std::string salt = a.substr(19, 32);
  const std::vector<std::string> malformed = {"", "plain", "md5$1000$" + salt + "$00",
                                              "pbkdf2-sha256$0$" + salt + "$00", "pbkdf2-sha256$1000$zz$00",
                                              "pbkdf2-sha256$1000$" + salt, a + "$extra"};
  for (const std::string& bad : malformed)
    EXPECT_FALSE(VerifySecret("s3cret-pass", bad)) << bad;
}

TEST(Secrets, PasswordRule) {
  struct Case {
    const char* pw;
    bool ok;
  } cases[] = {{"abc123", true},       {"abc12", false},  {"abcdef", false},          {"123456", false},
               {"abc 123", false},     {"密码abc123", false}, {"a1b2c3d4e5f6g7h8i9j0a1b2c3d4e5f6g7h8i9j0", true},
               {"a1b2c3d4e5f6g7h8i9j0a1b2c3d4e5f6g7h8i9j0x", false}};
  for (const auto& c : cases) EXPECT_EQ(PasswordAcceptable(c.pw), c.ok) << c.pw;
}

TEST(Gbk, PiecesNeverSplitACharacter) {
  const std::string gbk = Utf8ToGbk("结算单 Settlement 期初结存 1000000.00 客户权益");
  EXPECT_EQ(GbkToUtf8(gbk), "结算单 Settlement 期初结存 1000000.00 客户权益");
  for (std::size_t max : {2u, 3u, 5u, 7u, 500u}) {
    std::string joined;
    for (const std::string& p : SplitGbk(gbk, max)) {
      EXPECT_LE(p.size(), max);
      EXPECT_FALSE(p.empty());
      EXPECT_EQ(GbkToUtf8(p).find('?'), std::string::npos) << "piece decodes on its own, max " << max;
      joined += p;
    }
    EXPECT_EQ(joined, gbk);
  }
  EXPECT_EQ(CutGbk(Utf8ToGbk("白银"), 3), Utf8ToGbk("白"));
}

TEST(ControlRequest, RoundTripsAnyArgumentsAndWaitsForTheWholeRequest) {
  const std::vector<std::string> args = {"notice", "--content", "a,b:c\n3:x,", "", "结算"};
  const std::string wire = EncodeControlRequest(args);
  std::vector<std::string> out;
  for (std::size_t n = 0; n < wire.size(); ++n)
    ASSERT_EQ(DecodeControlRequest(wire.substr(0, n), &out), Decode::kNeedMore) << "prefix " << n;
  ASSERT_EQ(DecodeControlRequest(wire, &out), Decode::kComplete);
  EXPECT_EQ(out, args);
  for (const std::string& bad : {std::string("HELLO"), wire + "x", std::string("ORVEX-CTL 1 0\n"),
                                 std::string("ORVEX-CTL 1 1\n3:abcd"), std::string("ORVEX-CTL 1 1\n99999999:")})
    EXPECT_EQ(DecodeControlRequest(bad, &out), Decode::kBad) << bad;
}

TEST(Calendar, WeekendsAreSkipped) {
  EXPECT_EQ(NextTradingDay("20260102"), "20260105");      // Friday -> Monday
  EXPECT_EQ(PreviousTradingDay("20260105"), "20260102");
  EXPECT_EQ(NextTradingDay("20261231"), "20270101");
  EXPECT_EQ(PreviousTradingDay("20260301"), "20260227");  // Sunday -> Friday
}

class UniverseTest : public ::testing::Test {
 protected:
  const Universe u_ = BuildUniverse("20260105", 7);
};

TEST_F(UniverseTest, ProductsCarryTheirRealCodesAndContractSpecifications) {
  struct Known {
    const char* id;
    const char* exchange;
    const char* name;
    int multiple;
    double tick;
  } known[] = {
      {"SA", "CZCE", "纯碱", 20, 1},   {"SH", "CZCE", "烧碱", 30, 1},         {"rb", "SHFE", "螺纹钢", 10, 1},
      {"cu", "SHFE", "铜", 5, 10},     {"au", "SHFE", "黄金", 1000, 0.02},    {"ag", "SHFE", "白银", 15, 1},
      {"m", "DCE", "豆粕", 10, 1},     {"i", "DCE", "铁矿石", 100, 0.5},      {"IF", "CFFEX", "沪深300股指", 300, 0.2},
      {"sc", "INE", "原油", 1000, 0.1}, {"si", "GFEX", "工业硅", 5, 5},
  };
  for (const auto& k : known) {
    const CThostFtdcProductField* p = u_.FindProduct(k.id);
    ASSERT_NE(p, nullptr) << k.id;
    EXPECT_STREQ(p->ExchangeID, k.exchange) << k.id;
    EXPECT_EQ(GbkToUtf8(p->ProductName), k.name) << k.id;
    EXPECT_EQ(p->VolumeMultiple, k.multiple) << k.id;
    EXPECT_DOUBLE_EQ(p->PriceTick, k.tick) << k.id;
    const ProductRates& r = u_.rates[u_.by_product.at(k.id)];
    EXPECT_GT(r.exchange_margin, 0.0) << k.id;
    EXPECT_GT(r.broker_margin, r.exchange_margin) << k.id;
  }
  std::size_t futures = 0;
  for (const auto& p : u_.products) futures += p.ProductClass == THOST_FTDC_PC_Futures;
  EXPECT_GE(futures, 30u);
  EXPECT_EQ(u_.exchanges.size(), 6u);
}

TEST_F(UniverseTest, InstrumentsFollowEachExchangesCodingAndQuotesAreConsistent) {
  EXPECT_GE(u_.instruments.size(), 300u);
  std::set<std::string> ids;
  std::size_t options = 0;
  // Contract codes: CZCE upper case with three-digit months, CFFEX upper case, the others lower case.
  const std::map<std::string, std::vector<std::string>> futureCode = {
      {"CZCE", {"AA999"}},  {"SHFE", {"aa9999"}},         {"DCE", {"a9999", "aa9999"}},
      {"CFFEX", {"A9999", "AA9999"}}, {"INE", {"aa9999"}}, {"GFEX", {"aa9999"}}};
  for (const auto& i : u_.instruments) {
    const auto& f = i.field;
    const auto& m = i.market;
    EXPECT_TRUE(ids.insert(f.InstrumentID).second) << "duplicate " << f.InstrumentID;
    ASSERT_NE(u_.FindProduct(f.ProductID), nullptr) << f.InstrumentID;
    if (f.ProductClass == THOST_FTDC_PC_Options) {
      ++options;
      EXPECT_NE(u_.FindInstrument(f.UnderlyingInstrID), nullptr) << f.InstrumentID;
      EXPECT_GT(f.StrikePrice, 0) << f.InstrumentID;
    } else {
      bool coded = false;
      for (const auto& shape : futureCode.at(f.ExchangeID)) coded |= orvex::test::Shaped(f.InstrumentID, shape);
      EXPECT_TRUE(coded) << f.InstrumentID;
    }
    EXPECT_LT(std::strlen(f.InstrumentName), sizeof(f.InstrumentName)) << f.InstrumentID;
    EXPECT_LE(m.LowerLimitPrice, m.LowestPrice) << f.InstrumentID;
    EXPECT_LE(m.LowestPrice, m.LastPrice) << f.InstrumentID;
    EXPECT_LE(m.LastPrice, m.HighestPrice) << f.InstrumentID;
    EXPECT_LE(m.HighestPrice, m.UpperLimitPrice) << f.InstrumentID;
    EXPECT_LE(m.BidPrice1, m.AskPrice1) << f.InstrumentID;
    EXPECT_GT(m.LastPrice, 0) << f.InstrumentID;
    const double ticks = m.LastPrice / f.PriceTick;
    EXPECT_NEAR(ticks, std::round(ticks), 1e-6) << f.InstrumentID << " off its tick";
  }
  EXPECT_GE(options, 50u);
}

TEST_F(UniverseTest, SameDayAndSeedGiveTheSameUniverseAnotherSeedOtherPrices) {
  const Universe again = BuildUniverse("20260105", 7);
  const Universe other = BuildUniverse("20260105", 8);
  ASSERT_EQ(again.instruments.size(), u_.instruments.size());
  ASSERT_EQ(other.instruments.size(), u_.instruments.size());
  std::size_t differ = 0;
  for (std::size_t i = 0; i < u_.instruments.size(); ++i) {
    EXPECT_EQ(std::memcmp(&again.instruments[i].market, &u_.instruments[i].market, sizeof(u_.instruments[i].market)), 0);
    EXPECT_STREQ(other.instruments[i].field.InstrumentID, u_.instruments[i].field.InstrumentID);
    differ += other.instruments[i].market.LastPrice != u_.instruments[i].market.LastPrice;
  }
  EXPECT_GT(differ, u_.instruments.size() / 2);
  // Months roll with the base day: mid-January lists February first.
  const Universe later = BuildUniverse("20260120", 7);
  EXPECT_EQ(later.FindInstrument("rb2601"), nullptr);
  EXPECT_NE(later.FindInstrument("rb2602"), nullptr);
  EXPECT_NE(u_.FindInstrument("SA601"), nullptr);
}

}  // namespace
}  // namespace orvex::sim
