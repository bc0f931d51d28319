// Reference data, rates, investor, bank and empty order queries through the stand-in, with their
// filters; every multi-record answer flags only its last record.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <functional>
#include <set>

#include "sdk/protocol/errors.h"
#include "sdk/protocol/wire.h"
#include "simfront/base/gbk.h"
#include "simfront/tests/front_fixture.h"
#include "simfront/tests/shape.h"

namespace orvex::test {
namespace {

using wire::SetText;

// Sends queries from one logged-in client and checks how many records come back, what they hold
// and which callback is flagged last. SetUp logs the client in anew for each test; Call turns a
// request and a callback name into an optional list of callbacks, and Records narrows that list to
// typed bodies. The first test runs a table of requests through one loop, the second takes a
// contract ID from the option list and asks about it from several sides, and the third follows an
// answer that comes as a response and then a return. The rows that expect empty lists rely on
// nothing having been traded or transferred before them.
class RefDataTest : public FrontTest {
 protected:
  // gtest calls this override alone, so the base part has to be run by hand, and it comes first
  // because the login builds on it.
  void SetUp() override {
    FrontTest::SetUp();
    client_ = LoggedIn();
  }
  // Copies out the bodies as T and skips callbacks without one. An empty query is answered by a
  // callback with no body, so the answer can have size 1 while this returns an empty vector. The
  // caller must pick the T that belongs to the callback it waited for.
  template <class T>
  std::vector<T> Records(const std::vector<Callback>& answer) {
    std::vector<T> v;
    for (const auto& c : answer)
      if (c.has_body()) v.push_back(c.As<T>());
    return v;
  }
  // Being a member of the derived class, the client is destroyed before the base part of the
  // fixture.
  std::unique_ptr<Client> client_;
};

// One row of the query table. The two bounds count callbacks that carry a body: equal bounds ask
// for an exact number, 0 and 0 for an empty answer, and wide bounds leave room for lists whose
// length varies.
struct QueryCase {
  const char* name;
  const char* rsp;
  // Takes the API and the request ID that Call supplies; std::function gives the rows' different
  // lambdas one type.
  std::function<int(CThostFtdcTraderApi*, int)> send;
  std::size_t min_records;
  std::size_t max_records;
  // Left null when the count, the error code and the last flag are all a row checks.
  std::function<bool(const Callback&)> each;  // holds for every record
};

// The request structures are locals captured by reference in the table's lambdas, so they have to
// be filled before the loop and stay alive until it ends.
TEST_F(RefDataTest, QueriesHonourTheirFiltersAndFlagOnlyTheLastRecord) {
  // A zeroed filter field means no filter: exAll expects all 6 exchanges, while exCzce, with its
  // ID set, expects 1.
  CThostFtdcQryExchangeField exAll{}, exCzce{};
  SetText(exCzce.ExchangeID, "CZCE");
  CThostFtdcQryProductField prAll{}, prOptions{}, prCzce{}, prSa{};
  prOptions.ProductClass = THOST_FTDC_PC_Options;
  SetText(prCzce.ExchangeID, "CZCE");
  SetText(prSa.ProductID, "SA");
  CThostFtdcQryInstrumentField inAll{}, inSa{}, inCffex{}, inNone{};
  SetText(inSa.ProductID, "SA");
  SetText(inCffex.ExchangeID, "CFFEX");
  // Formed like a contract ID but matching nothing listed, to show that an unknown ID gives an
  // empty answer and not an error.
  SetText(inNone.InstrumentID, "zz0000");
  CThostFtdcQryTradingCodeField tcAll{}, tcShfe{};
  SetText(tcShfe.ExchangeID, "SHFE");
  CThostFtdcQryBrokerTradingAlgosField algDce{};
  SetText(algDce.ExchangeID, "DCE");
  CThostFtdcQryTransferBankField bankAll{}, bank3{};
  SetText(bank3.BankID, "3");
  CThostFtdcQryContractBankField contract{};
  CThostFtdcQryAccountregisterField reg{};
  CThostFtdcQryTransferSerialField serial{};
  CThostFtdcQryInvestorPositionField pos{};
  CThostFtdcQryOrderField orders{};
  CThostFtdcQryTradeField trades{};
  CThostFtdcQryInvestorField inv{};
  CThostFtdcQryBrokerTradingParamsField params{};
  // Two filters in one request, exchange and product class; a record has to satisfy both.
  CThostFtdcQryDepthMarketDataField mdCzceOptions{};
  SetText(mdCzceOptions.ExchangeID, "CZCE");
  mdCzceOptions.ProductClass = THOST_FTDC_PC_Options;

  // Hands its predicate back unchanged; the conversion to std::function happens when the row is
  // built.
  auto is = [](auto pred) { return pred; };
  const QueryCase cases[] = {
      {"all exchanges", "OnRspQryExchange", [&](auto* a, int id) { return a->ReqQryExchange(&exAll, id); }, 6, 6,
       is([](const Callback& c) { return std::strlen(c.As<CThostFtdcExchangeField>().ExchangeName) > 0; })},
      {"one exchange", "OnRspQryExchange", [&](auto* a, int id) { return a->ReqQryExchange(&exCzce, id); }, 1, 1,
       is([](const Callback& c) {
         // Names travel in GBK while the literal here is UTF-8, so the field is converted before
         // the comparison.
         return sim::GbkToUtf8(c.As<CThostFtdcExchangeField>().ExchangeName) == "郑州商品交易所";
       })},
      {"all products", "OnRspQryProduct", [&](auto* a, int id) { return a->ReqQryProduct(&prAll, id); }, 30, 1000,
       is([](const Callback& c) { return c.As<CThostFtdcProductField>().PriceTick > 0; })},
      {"option products", "OnRspQryProduct", [&](auto* a, int id) { return a->ReqQryProduct(&prOptions, id); }, 1, 100,
       is([](const Callback& c) { return c.As<CThostFtdcProductField>().ProductClass == THOST_FTDC_PC_Options; })},
      {"products of CZCE", "OnRspQryProduct", [&](auto* a, int id) { return a->ReqQryProduct(&prCzce, id); }, 5, 100,
       is([](const Callback& c) { return std::strcmp(c.As<CThostFtdcProductField>().ExchangeID, "CZCE") == 0; })},
      {"soda ash", "OnRspQryProduct", [&](auto* a, int id) { return a->ReqQryProduct(&prSa, id); }, 1, 1,
       is([](const Callback& c) {
         // With a multiplier of 20 and a tick of 1, one tick moves the value of a lot by 20. Both
         // numbers are whole, so comparing the doubles exactly works.
         auto p = c.As<CThostFtdcProductField>();
         return sim::GbkToUtf8(p.ProductName) == "纯碱" && p.VolumeMultiple == 20 && p.PriceTick == 1;
       })},
      {"all instruments", "OnRspQryInstrument", [&](auto* a, int id) { return a->ReqQryInstrument(&inAll, id); }, 300,
       5000, is([](const Callback& c) { return std::strlen(c.As<CThostFtdcInstrumentField>().InstrumentID) > 0; })},
      {"soda ash contracts have three-digit months", "OnRspQryInstrument",
       [&](auto* a, int id) { return a->ReqQryInstrument(&inSa, id); }, 6, 12, is([](const Callback& c) {
         // This exchange writes one digit for the year and two for the month, so the ID has three
         // digits after the product, as in SA609, where others use four.
         return Shaped(c.As<CThostFtdcInstrumentField>().InstrumentID, "SA999");
       })},
      {"CFFEX instruments", "OnRspQryInstrument", [&](auto* a, int id) { return a->ReqQryInstrument(&inCffex, id); },
       10, 1000,
       is([](const Callback& c) { return std::strcmp(c.As<CThostFtdcInstrumentField>().ExchangeID, "CFFEX") == 0; })},
      {"unknown instrument: empty answer", "OnRspQryInstrument",
       [&](auto* a, int id) { return a->ReqQryInstrument(&inNone, id); }, 0, 0, nullptr},
      {"CZCE option quotes", "OnRspQryDepthMarketData",
       [&](auto* a, int id) { return a->ReqQryDepthMarketData(&mdCzceOptions, id); }, 4, 1000,
       is([](const Callback& c) {
         auto m = c.As<CThostFtdcDepthMarketDataField>();
         // Accepts a call or a put on SR; a future would lack the C or P and fail, which shows
         // that the product class filter was applied along with the exchange.
         return Shaped(m.InstrumentID, "SR999C+") || Shaped(m.InstrumentID, "SR999P+");
       })},
      {"investor", "OnRspQryInvestor", [&](auto* a, int id) { return a->ReqQryInvestor(&inv, id); }, 1, 1,
       is([](const Callback& c) { return std::strcmp(c.As<CThostFtdcInvestorField>().InvestorID, "100001") == 0; })},
      {"trading codes", "OnRspQryTradingCode", [&](auto* a, int id) { return a->ReqQryTradingCode(&tcAll, id); }, 6, 6,
       is([](const Callback& c) { return std::strlen(c.As<CThostFtdcTradingCodeField>().ClientID) == 8; })},
      {"trading code of SHFE", "OnRspQryTradingCode",
       [&](auto* a, int id) { return a->ReqQryTradingCode(&tcShfe, id); }, 1, 1, nullptr},
      {"trading parameters", "OnRspQryBrokerTradingParams",
       [&](auto* a, int id) { return a->ReqQryBrokerTradingParams(&params, id); }, 1, 1,
       is([](const Callback& c) {
         return c.As<CThostFtdcBrokerTradingParamsField>().MarginPriceType == THOST_FTDC_MPT_PreSettlementPrice;
       })},
      {"algorithms of DCE", "OnRspQryBrokerTradingAlgos",
       [&](auto* a, int id) { return a->ReqQryBrokerTradingAlgos(&algDce, id); }, 1, 1,
       is([](const Callback& c) {
         // The expected value is the one belonging to DCE, so a record of another exchange
         // slipping through the filter would fail here and not just in the count.
         return c.As<CThostFtdcBrokerTradingAlgosField>().HandlePositionAlgoID == THOST_FTDC_HPA_DCE;
       })},
      {"transfer banks", "OnRspQryTransferBank", [&](auto* a, int id) { return a->ReqQryTransferBank(&bankAll, id); },
       4, 20, nullptr},
      {"one transfer bank", "OnRspQryTransferBank", [&](auto* a, int id) { return a->ReqQryTransferBank(&bank3, id); },
       1, 1, is([](const Callback& c) { return sim::GbkToUtf8(c.As<CThostFtdcTransferBankField>().BankName) == "中国银行"; })},
      {"contract banks", "OnRspQryContractBank", [&](auto* a, int id) { return a->ReqQryContractBank(&contract, id); },
       1, 20, nullptr},
      {"registered bank account", "OnRspQryAccountregister",
       [&](auto* a, int id) { return a->ReqQryAccountregister(&reg, id); }, 1, 1,
       is([](const Callback& c) { return std::strcmp(c.As<CThostFtdcAccountregisterField>().AccountID, "100001") == 0; })},
      {"transfer serials: none yet", "OnRspQryTransferSerial",
       [&](auto* a, int id) { return a->ReqQryTransferSerial(&serial, id); }, 0, 0, nullptr},
      {"positions: none yet", "OnRspQryInvestorPosition",
       [&](auto* a, int id) { return a->ReqQryInvestorPosition(&pos, id); }, 0, 0, nullptr},
      {"orders: none yet", "OnRspQryOrder", [&](auto* a, int id) { return a->ReqQryOrder(&orders, id); }, 0, 0, nullptr},
      {"trades: none yet", "OnRspQryTrade", [&](auto* a, int id) { return a->ReqQryTrade(&trades, id); }, 0, 0, nullptr},
  };
  // Rows run one after another on the same session; the next request is sent once the previous
  // answer is in.
  for (const auto& k : cases) {
    auto answer = client_->Call(k.send, k.rsp);
    ASSERT_TRUE(answer) << k.name;
    const auto& calls = *answer;
    // Counted apart from calls.size(), because an empty answer still has a callback: size 1,
    // records 0.
    std::size_t records = 0;
    for (std::size_t i = 0; i < calls.size(); ++i) {
      // With 6 exchanges only i = 5 may be flagged. For an empty answer the single callback at i =
      // 0 must be flagged too, or a caller would wait for more.
      EXPECT_EQ(calls[i].last, i + 1 == calls.size()) << k.name << " record " << i;
      EXPECT_EQ(calls[i].error_id, 0) << k.name;
      if (!calls[i].has_body()) continue;
      ++records;
      // Calling an empty std::function throws, so rows without a predicate have to be skipped.
      if (k.each) {
        EXPECT_TRUE(k.each(calls[i])) << k.name << " record " << i;
      }
    }
    EXPECT_GE(records, k.min_records) << k.name;
    EXPECT_LE(records, k.max_records) << k.name;
  }
}

// Starts from the copper options and takes the underlying future's ID from them, so no contract
// month is written into the test and it keeps working as contracts are listed and expire.
TEST_F(RefDataTest, OneInstrumentHasConsistentQuoteRatesAndOptions) {
  CThostFtdcQryInstrumentField qi{};
  SetText(qi.ProductID, "cu_o");
  auto options = client_->Call([&](auto* a, int id) { return a->ReqQryInstrument(&qi, id); }, "OnRspQryInstrument");
  ASSERT_TRUE(options);
  auto opts = Records<CThostFtdcInstrumentField>(*options);
  ASSERT_FALSE(opts.empty());
  // A set, so repeated kinds collapse; it must end up holding exactly calls and puts.
  std::set<char> kinds;
  for (const auto& o : opts) {
    EXPECT_EQ(o.ProductClass, THOST_FTDC_PC_Options);
    EXPECT_GT(o.StrikePrice, 0);
    kinds.insert(o.OptionsType);
    EXPECT_TRUE(Shaped(o.InstrumentID, "cu9999C+") || Shaped(o.InstrumentID, "cu9999P+")) << o.InstrumentID;
    // rfind from position 0 can only match at the start, which makes it a prefix test:
    // cu2609C80000 begins with cu2609.
    EXPECT_EQ(std::string(o.InstrumentID).rfind(o.UnderlyingInstrID, 0), 0u) << "named after its underlying";
  }
  EXPECT_EQ(kinds, (std::set<char>{THOST_FTDC_CP_CallOptions, THOST_FTDC_CP_PutOptions}));

  const std::string underlying = opts.front().UnderlyingInstrID;
  CThostFtdcQryDepthMarketDataField qm{};
  SetText(qm.InstrumentID, underlying);
  auto md = client_->Call([&](auto* a, int id) { return a->ReqQryDepthMarketData(&qm, id); }, "OnRspQryDepthMarketData");
  ASSERT_TRUE(md);
  auto quotes = Records<CThostFtdcDepthMarketDataField>(*md);
  ASSERT_EQ(quotes.size(), 1u);
  const auto& q = quotes[0];
  EXPECT_STREQ(q.TradingDay, client_->api()->GetTradingDay());
  // Four comparisons form one chain, from lower limit through low, last and high to upper limit,
  // so a price outside the day's range or limits breaks one of them.
  EXPECT_LE(q.LowerLimitPrice, q.LowestPrice);
  EXPECT_LE(q.LowestPrice, q.LastPrice);
  EXPECT_LE(q.LastPrice, q.HighestPrice);
  EXPECT_LE(q.HighestPrice, q.UpperLimitPrice);
  EXPECT_LT(q.BidPrice1, q.AskPrice1);
  // A price of 78450 leaves remainder 0 and 78455 leaves 5; whole numbers of this size are exact
  // in a double.
  EXPECT_DOUBLE_EQ(std::fmod(q.LastPrice, 10.0), 0.0) << "copper moves in ticks of 10";

  CThostFtdcQryInstrumentMarginRateField qmr{};
  SetText(qmr.InstrumentID, underlying);
  // Set the same in both margin requests, so that the broker's and the exchange's rates are
  // compared for the same kind of position.
  qmr.HedgeFlag = THOST_FTDC_HF_Speculation;
  auto margin = client_->Call([&](auto* a, int id) { return a->ReqQryInstrumentMarginRate(&qmr, id); },
                              "OnRspQryInstrumentMarginRate");
  CThostFtdcQryExchangeMarginRateField qem{};
  SetText(qem.InstrumentID, underlying);
  qem.HedgeFlag = THOST_FTDC_HF_Speculation;
  auto exMargin = client_->Call([&](auto* a, int id) { return a->ReqQryExchangeMarginRate(&qem, id); },
                                "OnRspQryExchangeMarginRate");
  ASSERT_TRUE(margin && exMargin);
  auto m = Records<CThostFtdcInstrumentMarginRateField>(*margin);
  auto e = Records<CThostFtdcExchangeMarginRateField>(*exMargin);
  ASSERT_EQ(m.size(), 1u);
  ASSERT_EQ(e.size(), 1u);
  EXPECT_GT(m[0].LongMarginRatioByMoney, e[0].LongMarginRatioByMoney) << "the broker adds to the exchange's margin";
  // Together with the line above this makes the broker's ratio positive as well.
  EXPECT_GT(e[0].LongMarginRatioByMoney, 0.0);

  // Commission asked by instrument and by product gives the product's rates.
  CThostFtdcQryInstrumentCommissionRateField qc{};
  SetText(qc.InstrumentID, underlying);
  auto byInstrument = client_->Call([&](auto* a, int id) { return a->ReqQryInstrumentCommissionRate(&qc, id); },
                                    "OnRspQryInstrumentCommissionRate");
  // Reuses the request structure, which is possible because the first Call has already returned.
  // The instrument field now carries a product ID instead of a contract.
  SetText(qc.InstrumentID, "cu");
  auto byProduct = client_->Call([&](auto* a, int id) { return a->ReqQryInstrumentCommissionRate(&qc, id); },
                                 "OnRspQryInstrumentCommissionRate");
  ASSERT_TRUE(byInstrument && byProduct);
  auto ci = Records<CThostFtdcInstrumentCommissionRateField>(*byInstrument);
  auto cp = Records<CThostFtdcInstrumentCommissionRateField>(*byProduct);
  ASSERT_EQ(ci.size(), 1u);
  ASSERT_EQ(cp.size(), 1u);
  EXPECT_GT(ci[0].OpenRatioByMoney, 0);
  EXPECT_EQ(ci[0].OpenRatioByMoney, cp[0].OpenRatioByMoney);
  // The answer names the product that was asked for, not one of its contracts.
  EXPECT_STREQ(cp[0].InstrumentID, "cu");

  // Order and cancellation fees exist for stock index futures only.
  CThostFtdcQryInstrumentOrderCommRateField qo{};
  SetText(qo.InstrumentID, underlying);
  auto none = client_->Call([&](auto* a, int id) { return a->ReqQryInstrumentOrderCommRate(&qo, id); },
                            "OnRspQryInstrumentOrderCommRate");
  ASSERT_TRUE(none);
  // Copper is no index future, so the query is answered, but with no record.
  EXPECT_TRUE(Records<CThostFtdcInstrumentOrderCommRateField>(*none).empty());
}

// The balance does not come in the response: OnRsp says that the request was accepted, and a
// separate OnRtn callback brings the amount.
TEST_F(RefDataTest, BankBalanceQueryIsAnsweredByItsReturn) {
  CThostFtdcReqQueryAccountField q{};
  SetText(q.BrokerID, "9999");
  auto rsp = client_->Call([&](auto* a, int id) { return a->ReqQueryBankAccountMoneyByFuture(&q, id); },
                           "OnRspQueryBankAccountMoneyByFuture");
  ASSERT_TRUE(rsp);
  EXPECT_EQ(rsp->front().error_id, 0);
  // The return may arrive after the response, so it has to be waited for before the callbacks are
  // searched.
  ASSERT_TRUE(client_->spi().WaitCount("OnRtnQueryBankBalanceByFuture", 1));
  for (const auto& c : client_->spi().Snapshot()) {
    // The snapshot also holds the callbacks of other requests, whose bodies are other structures
    // and must not be read as this one.
    if (c.name != "OnRtnQueryBankBalanceByFuture") continue;
    auto n = c.As<CThostFtdcNotifyQueryAccountField>();
    EXPECT_STREQ(n.AccountID, "100001");
    EXPECT_GT(n.BankUseAmount, 0);
  }
  // Asking for the balance works, but moving money does not: the transfer is refused with an error
  // code of its own.
  CThostFtdcReqTransferField t{};
  EXPECT_EQ(ErrorOf(client_->Call([&](auto* a, int id) { return a->ReqFromBankToFutureByFuture(&t, id); },
                                  "OnRspFromBankToFutureByFuture")),
            wire::kErrTransferNotSupported);
}

}  // namespace
}  // namespace orvex::test
