// The engine in-process: a temporary store, a sink that records every return (and keeps it in the
// store's private flow, as the front does), and no front in between.
#include <gtest/gtest.h>
#include <sqlite3.h>

#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "sdk/protocol/errors.h"
#include "sdk/protocol/wire.h"
#include "sdk/tests/temp_dir.h"
#include "simfront/admin/state.h"
#include "simfront/engine/engine.h"
#include "simfront/market/calendar.h"

namespace orvex::sim {
namespace {

using wire::GetText;
using wire::SetText;

// The day for which the accounts are created and the universe is built, and in which SetUp starts
// the engine.
constexpr const char* kDay = "20260105";  // a Monday
// Goes into the universe and into every engine, so an engine started again in the same test works
// with the same seed as the one before.
constexpr std::uint64_t kSeed = 7;

// Every return the engine pushed, kept in the private flow of the store too.
class RecordingSink : public EngineSink {
 public:
  // One return split into its parts: error is 0 when the return came without an info block, and
  // body is the structure alone, without that block.
  struct Pushed {
    std::string investor;
    std::uint16_t type;
    int error;
    std::string body;
  };
  // The sink keeps a reference to the store and stamps one day on all its rows, so Start makes a
  // new sink with each engine.
  RecordingSink(Store& store, std::string day) : store_(store), day_(std::move(day)) {}

  // Does two jobs. The row goes to the store's private flow, from which a later Load rebuilds the
  // day, and a copy goes to pushes for the test to inspect. Without the row a restarted engine
  // would come up without the orders and trades of the day.
  void Push(const std::string& broker, const std::string& investor, std::uint16_t type,
            const CThostFtdcRspInfoField* info, const void* body, std::size_t size) override {
    FlowRow row;
    row.topic = Topic::kPrivate;
    row.broker = broker;
    row.investor = investor;
    row.trading_day = day_;
    row.type = type;
    // The info block goes in front of the structure and only when there is one, so a row with an
    // error is longer by the size of that block.
    if (info != nullptr) row.body.assign(reinterpret_cast<const char*>(info), sizeof(*info));
    row.body.append(static_cast<const char*>(body), size);
    store_.flow().Append(row);
    // The structure is copied, so the record stays readable after the call in which the engine
    // handed it over.
    pushes.push_back({investor, type, info ? info->ErrorID : 0, std::string(static_cast<const char*>(body), size)});
  }

  // The pushes of one type to one investor, as their structure.
  template <class T>
  std::vector<T> Of(std::uint16_t type, const std::string& investor) const {
    std::vector<T> v;
    for (const Pushed& p : pushes) {
      // The size must match exactly; a body of some other structure is skipped, not read as a T.
      if (p.type != type || p.investor != investor || p.body.size() != sizeof(T)) continue;
      T t;
      // Copied out because the characters of a string need not be aligned as a T requires.
      std::memcpy(&t, p.body.data(), sizeof(T));
      v.push_back(t);
    }
    return v;
  }

  // In the order of arrival, and empty again after each Start, which replaces the whole sink.
  std::vector<Pushed> pushes;

 private:
  Store& store_;
  std::string day_;
};

// index is the position in the universe's list of instruments, by which the engine's Quote and
// SetQuote address a contract; orders and SetStatus go by id.
struct Contract {
  std::size_t index = 0;
  std::string id;
  std::string exchange;
  double tick = 0;
};

// Builds a store, a sink and an engine for each test, with one investor and the first rb and m
// futures at hand. Start can be called again in the middle of a test to put a fresh engine on the
// same store, which stands for a restart of the front.
class EngineTest : public ::testing::Test {
 protected:
  void SetUp() override {
    std::string error;
    store_ = Store::Open(dir_.Sub("engine.db"), &error, false);
    ASSERT_TRUE(store_) << error;
    // The account is in the store before the engine loads, so this investor needs no AccountAdded;
    // those created later do.
    ASSERT_TRUE(AddInvestor("100001")) << error;
    ASSERT_TRUE(Start(kDay));
    rb_ = First("rb");
    m_ = First("m");
  }

  // Writes the account with a balance of 1000000 to the store only. An engine that is already
  // running learns of it through AccountAdded or by a new Start.
  bool AddInvestor(const std::string& investor) {
    std::string error;
    const NewAccount a{"9999", investor, "test", "test-pass-1", 1000000, {}, {}};
    const bool ok = CreateAccount(*store_, a, kDay, 1000, &error);
    EXPECT_TRUE(ok) << error;
    return ok;
  }

  // A new engine over the store, as a front started on it.
  bool Start(const std::string& day) {
    // The old engine goes first, because it still points to the sink that is replaced on the next
    // line.
    engine_.reset();
    sink_ = std::make_unique<RecordingSink>(*store_, day);
    engine_ = std::make_unique<Engine>(*store_, universe_, log_, kSeed, day);
    std::string error;
    // The engine loads before it is given the sink, so reading the private flow back cannot push
    // the same returns into it again.
    if (!engine_->Load(&error)) {
      ADD_FAILURE() << error;
      return false;
    }
    engine_->SetSink(sink_.get());
    return true;
  }

  // The first future of a product.
  Contract First(const std::string& product) const {
    for (std::size_t i = 0; i < universe_.instruments.size(); ++i) {
      const auto& f = universe_.instruments[i].field;
      if (product == f.ProductID && f.ProductClass == THOST_FTDC_PC_Futures)
        return {i, f.InstrumentID, f.ExchangeID, f.PriceTick};
    }
    return {};
  }

  // Everyone else's depth: five levels a tick apart from `bid` and from `ask`, `volume` lots each.
  void Quote(const Contract& c, double bid, double ask, int volume) {
    // The arguments after the index are last price, bid, ask and volume; the last price is passed
    // as 0, as only the depth is meant here. The answer is an error text, empty on success.
    ASSERT_EQ(engine_->SetQuote(c.index, 0, bid, ask, volume), "");
  }
  // Asked of the engine each time, so after a settlement it gives the price of the new day.
  double Pre(const Contract& c) const { return engine_->Quote(c.index).PreSettlementPrice; }

  // A plain limit order for the day that may fill in parts; tests change single fields of the copy
  // they get. Broker, investor and exchange stay empty, since the Caller given to the engine says
  // who is asking.
  static CThostFtdcInputOrderField Order(const Contract& c, const std::string& ref, char direction, char offset,
                                         double price, int volume) {
    CThostFtdcInputOrderField o{};
    SetText(o.InstrumentID, c.id);
    SetText(o.OrderRef, ref);
    o.OrderPriceType = THOST_FTDC_OPT_LimitPrice;
    o.Direction = direction;
    o.CombOffsetFlag[0] = offset;
    o.CombHedgeFlag[0] = THOST_FTDC_HF_Speculation;
    o.LimitPrice = price;
    o.VolumeTotalOriginal = volume;
    o.TimeCondition = THOST_FTDC_TC_GFD;
    o.VolumeCondition = THOST_FTDC_VC_AV;
    o.MinVolume = 1;
    o.ContingentCondition = THOST_FTDC_CC_Immediately;
    return o;
  }

  static Caller Of(const std::string& investor, int session = 1) { return Caller{1, session, "9999", investor}; }

  // Takes the order by value, so a test can use its own copy again whatever Insert writes into it.
  // Returns 0 or the error code.
  int Place(const Caller& who, CThostFtdcInputOrderField o) { return engine_->Insert(who, o); }

  CThostFtdcTradingAccountField AccountOf(const std::string& investor) {
    // Zeroed first, so an investor the engine does not know gives a failed test and empty figures,
    // not stray ones.
    CThostFtdcTradingAccountField a{};
    EXPECT_TRUE(engine_->TradingAccount("9999", investor, &a)) << investor;
    return a;
  }

  std::vector<CThostFtdcInvestorPositionField> PositionsOf(const std::string& investor) {
    std::vector<CThostFtdcInvestorPositionField> v;
    CThostFtdcQryInvestorPositionField q{};
    engine_->Positions(Of(investor), q, [&](const CThostFtdcInvestorPositionField& p) { v.push_back(p); });
    return v;
  }

  std::vector<CThostFtdcOrderField> OrdersOf(const std::string& investor) {
    std::vector<CThostFtdcOrderField> v;
    CThostFtdcQryOrderField q{};
    // A new cursor starts at the first order, and the callback always returns true, so one call
    // delivers the whole list.
    QueryCursor at;
    engine_->Orders(Of(investor), q, at, [&](const CThostFtdcOrderField& o) {
      v.push_back(o);
      return true;
    });
    return v;
  }

  // Ties the figures together whatever prices a test uses. With 1000000 carried over, 300 position
  // profit and 10 commission, the balance is 1000290; a margin of 50000 and nothing frozen leave
  // 950290 available.
  static void ExpectIdentities(const CThostFtdcTradingAccountField& a) {
    EXPECT_NEAR(a.Balance, a.PreBalance + a.Deposit - a.Withdraw + a.CloseProfit + a.PositionProfit - a.Commission, 1e-6);
    EXPECT_NEAR(a.Available, a.Balance - a.CurrMargin - a.FrozenMargin - a.FrozenCommission, 1e-6);
  }

  // Renames a column of a table, so that every read of it fails (the front is not running).
  void BreakColumn(const std::string& table, const std::string& column) {
    // The engine uses the store, so it goes first; then the store closes its file before a second
    // connection changes the schema.
    engine_.reset();
    store_.reset();
    sqlite3* db = nullptr;
    ASSERT_EQ(sqlite3_open(dir_.Sub("engine.db").c_str(), &db), SQLITE_OK);
    // The table and its data stay, only the name changes, so the store still opens and the failure
    // comes when the column is read.
    const std::string sql = "ALTER TABLE " + table + " RENAME COLUMN " + column + " TO broken_" + column;
    char* message = nullptr;
    const int r = sqlite3_exec(db, sql.c_str(), nullptr, nullptr, &message);
    // The text is copied before SQLite frees it, as it is needed for the assertion after the
    // close.
    const std::string why = message ? message : "";
    sqlite3_free(message);
    sqlite3_close(db);
    ASSERT_EQ(r, SQLITE_OK) << why;
    std::string error;
    store_ = Store::Open(dir_.Sub("engine.db"), &error, false);
    ASSERT_TRUE(store_) << error;
  }

  // Members are destroyed from the last to the first: the engine goes before the sink and the
  // store it uses, and the directory with the database file goes at the very end.
  test::TempDir dir_;
  Log log_;
  // Built once for kDay and kept when Start opens a later day, so a contract's index stays valid
  // throughout a test.
  const Universe universe_ = BuildUniverse(kDay, kSeed);
  std::unique_ptr<Store> store_;
  std::unique_ptr<RecordingSink> sink_;
  std::unique_ptr<Engine> engine_;
  Contract rb_, m_;
};

// Two of our investors trade with each other at the resting order's price, ahead of a worse
// depth; each hears of its own trade only, and both accounts follow. An investor added while the
// engine runs can trade at once.
TEST_F(EngineTest, OurOrdersTradeWithEachOtherAtTheRestingPriceAndBothAccountsFollow) {
  ASSERT_TRUE(AddInvestor("100002"));
  engine_->AccountAdded("9999", "100002");
  const double level = Pre(rb_), t = rb_.tick;
  // The depth offers at level + 5t, worse than the sell at level that follows, so the buy must
  // find our order and not the depth.
  Quote(rb_, level - 5 * t, level + 5 * t, 10);
  const int volumeBefore = engine_->Quote(rb_.index).Volume;

  // The best bid is level - 5t, so this sell has no buyer yet and rests with five lots.
  ASSERT_EQ(Place(Of("100002", 2), Order(rb_, "1", THOST_FTDC_D_Sell, THOST_FTDC_OF_Open, level, 5)), 0);
  // The limit of level + 2t reaches the resting sell at level but not the depth at level + 5t.
  // Both investors use reference 1, which does not collide between accounts.
  ASSERT_EQ(Place(Of("100001"), Order(rb_, "1", THOST_FTDC_D_Buy, THOST_FTDC_OF_Open, level + 2 * t, 3)), 0);

  const auto buys = sink_->Of<CThostFtdcTradeField>(wire::kOnRtnTrade, "100001");
  const auto sells = sink_->Of<CThostFtdcTradeField>(wire::kOnRtnTrade, "100002");
  ASSERT_EQ(buys.size(), 1u);
  ASSERT_EQ(sells.size(), 1u);
  EXPECT_DOUBLE_EQ(buys[0].Price, level) << "at the resting order's price";
  EXPECT_EQ(buys[0].Volume, 3);
  EXPECT_EQ(sells[0].Direction, THOST_FTDC_D_Sell);
  // One match gives two trade returns, and each side has a trade number of its own.
  EXPECT_STRNE(buys[0].TradeID, sells[0].TradeID);
  EXPECT_DOUBLE_EQ(engine_->Quote(rb_.index).LastPrice, level);
  // Three lots changed hands, so the volume grows by three, not by three for each side.
  EXPECT_EQ(engine_->Quote(rb_.index).Volume, volumeBefore + 3);

  const auto sellOrders = OrdersOf("100002");
  ASSERT_EQ(sellOrders.size(), 1u);
  EXPECT_EQ(sellOrders[0].OrderStatus, THOST_FTDC_OST_PartTradedQueueing);
  // Five lots offered less three sold.
  EXPECT_EQ(sellOrders[0].VolumeTotal, 2);

  for (const char* investor : {"100001", "100002"}) {
    const auto positions = PositionsOf(investor);
    ASSERT_EQ(positions.size(), 1u) << investor << ": SHFE answers today's part only when nothing is older";
    EXPECT_EQ(positions[0].Position, 3) << investor;
    EXPECT_EQ(positions[0].PositionDate, THOST_FTDC_PSD_Today) << investor;
    const auto a = AccountOf(investor);
    EXPECT_GT(a.Commission, 0) << investor;
    EXPECT_GT(a.CurrMargin, 0) << investor;
    ExpectIdentities(a);
  }
  // The margin for those two lots remains held, while the buyer, whose order is filled, has
  // nothing frozen.
  EXPECT_GT(AccountOf("100002").FrozenMargin, 0) << "the two lots still resting";
  EXPECT_DOUBLE_EQ(AccountOf("100001").FrozenMargin, 0);
}

// An investor's order and trade queries walk its own records, not the day's: an answer covers
// the records there were when it began, goes on from its cursor a piece at a time in time order,
// and ends with its day.
TEST_F(EngineTest, QueriesWalkTheInvestorsOwnRecordsFromTheirCursor) {
  ASSERT_TRUE(AddInvestor("100002"));
  engine_->AccountAdded("9999", "100002");
  const double level = Pre(rb_), t = rb_.tick;
  // With 100 lots at level + 5t there is enough for every buy at that limit to fill in full.
  Quote(rb_, level - 5 * t, level + 5 * t, 100);
  Quote(m_, Pre(m_) - 5 * m_.tick, Pre(m_) + 5 * m_.tick, 100);
  const Caller me = Of("100001"), other = Of("100002", 2);
  // The other investor's orders are placed before and between ours, so an answer that walked the
  // records of the whole day would show them or count them in the cursor.
  for (int n = 1; n <= 5; ++n)
    ASSERT_EQ(Place(other, Order(rb_, std::to_string(n), THOST_FTDC_D_Buy, THOST_FTDC_OF_Open, level + 5 * t, 1)), 0);
  ASSERT_EQ(Place(me, Order(rb_, "1", THOST_FTDC_D_Buy, THOST_FTDC_OF_Open, level - 9 * t, 1)), 0);  // rests
  ASSERT_EQ(Place(other, Order(rb_, "6", THOST_FTDC_D_Buy, THOST_FTDC_OF_Open, level - 9 * t, 1)), 0);
  ASSERT_EQ(Place(me, Order(rb_, "2", THOST_FTDC_D_Buy, THOST_FTDC_OF_Open, level + 5 * t, 2)), 0);  // trades
  ASSERT_EQ(Place(me, Order(m_, "3", THOST_FTDC_D_Buy, THOST_FTDC_OF_Open, Pre(m_) - 9 * m_.tick, 1)), 0);

  // One record a call: the answer stops whenever its consumer has no room and goes on after.
  QueryCursor at;
  CThostFtdcQryOrderField q{};
  std::vector<std::string> refs;
  // Returning false tells the engine that there is no room for more; the record just handed over
  // still counts as delivered, so the next call goes on behind it.
  auto one = [&](const CThostFtdcOrderField& o) {
    refs.push_back(GetText(o.OrderRef));
    EXPECT_STREQ(o.InvestorID, "100001");
    return false;
  };
  int calls = 1;
  // Traced: the first call gives order 1 and stops, the second gives 2 and stops, the third gives
  // 3, reaches the end and returns true. That makes three calls for three orders.
  while (!engine_->Orders(me, q, at, one)) {
    ++calls;
    if (calls == 2) {
      // Placed while the answer is under way. The end was set by the first call, so this order
      // must not appear in it.
      ASSERT_EQ(Place(me, Order(rb_, "4", THOST_FTDC_D_Buy, THOST_FTDC_OF_Open, level - 9 * t, 1)), 0);
    }
  }
  EXPECT_EQ(at.end, 3u) << "the investor's orders when the answer began, not the day's";
  EXPECT_EQ(calls, 3);
  EXPECT_EQ(refs, (std::vector<std::string>{"1", "2", "3"}));

  const struct {
    const char* what;
    std::string instrument;
    std::vector<std::string> refs;
  } filters[] = {{"all", "", {"1", "2", "3", "4"}}, {"by instrument", rb_.id, {"1", "2", "4"}}};
  // New cursors begin after order 4 was placed and therefore include it; the filter by rb leaves
  // out order 3, which is for m.
  for (const auto& f : filters) {
    CThostFtdcQryOrderField qf{};
    SetText(qf.InstrumentID, f.instrument);
    QueryCursor all;
    std::vector<std::string> got;
    EXPECT_TRUE(engine_->Orders(me, qf, all, [&](const CThostFtdcOrderField& o) {
      got.push_back(GetText(o.OrderRef));
      return true;
    }));
    EXPECT_EQ(got, f.refs) << f.what;
  }

  CThostFtdcQryTradeField qt{};
  QueryCursor trades;
  int mine = 0;
  EXPECT_TRUE(engine_->Trades(me, qt, trades, [&](const CThostFtdcTradeField& x) {
    EXPECT_STREQ(x.InvestorID, "100001");
    EXPECT_STREQ(x.OrderRef, "2");
    // Volumes are added up, so the result does not depend on how many trades the two lots took.
    mine += x.Volume;
    return true;
  }));
  EXPECT_EQ(mine, 2);

  // A new day ends an answer that began the day before.
  QueryCursor old;
  // Leaves the cursor in the middle of an answer, with one order delivered and more to come.
  EXPECT_FALSE(engine_->Orders(me, q, old, one));
  ASSERT_TRUE(Start("20260106"));
  refs.clear();
  // The unfinished answer is reported as complete and delivers nothing, so the old position is not
  // applied to the new day's records.
  EXPECT_TRUE(engine_->Orders(me, q, old, one));
  EXPECT_TRUE(refs.empty());
}

// Each rule refuses the order before anything is pushed or held.
TEST_F(EngineTest, EachRefusalComesBeforeAnyReturnOrHold) {
  const double level = Pre(rb_), t = rb_.tick;
  const double upper = engine_->Quote(rb_.index).UpperLimitPrice;
  // Starts from a valid buy of one lot and applies one change, so each row below breaks the single
  // rule it names. The reference is left empty, and the accepted orders at the end show that an
  // empty one may be used repeatedly.
  auto rb = [&](auto change) {
    CThostFtdcInputOrderField o = Order(rb_, "", THOST_FTDC_D_Buy, THOST_FTDC_OF_Open, level, 1);
    change(o);
    return o;
  };
  // The volumes 1001 and 1000 sit on the two sides of a limit: the first is refused for its size,
  // while the second passes that check and fails for lack of money. In the same way the price of
  // upper + t lies on the tick and breaks only the upper limit.
  struct Case {
    const char* what;
    CThostFtdcInputOrderField order;
    std::string investor;
    int error;
  } cases[] = {
      {"no volume", rb([](auto& o) { o.VolumeTotalOriginal = 0; }), "100001", wire::kErrBadField},
      {"a price off the tick", rb([&](auto& o) { o.LimitPrice = level + t / 2; }), "100001", wire::kErrPriceNotOnTick},
      {"above the upper limit", rb([&](auto& o) { o.LimitPrice = upper + t; }), "100001", wire::kErrPriceOutsideLimits},
      {"a market order on SHFE", rb([](auto& o) { o.OrderPriceType = THOST_FTDC_OPT_AnyPrice; }), "100001",
       wire::kErrMarketOrderNotAllowed},
      {"good till a date", rb([](auto& o) { o.TimeCondition = THOST_FTDC_TC_GTD; }), "100001",
       wire::kErrUnsupportedFunction},
      {"more lots than an order may have", rb([](auto& o) { o.VolumeTotalOriginal = 1001; }), "100001",
       wire::kErrVolumeOutOfRange},
      {"more than the account can pay", rb([](auto& o) { o.VolumeTotalOriginal = 1000; }), "100001",
       wire::kErrInsufficientMoney},
      {"closing today's lots on SHFE without any", rb([](auto& o) { o.CombOffsetFlag[0] = THOST_FTDC_OF_CloseToday; }),
       "100001", wire::kErrOverCloseTodayPosition},
      {"closing older lots on SHFE without any",
       rb([](auto& o) { o.CombOffsetFlag[0] = THOST_FTDC_OF_CloseYesterday; }), "100001",
       wire::kErrOverCloseYesterdayPosition},
      {"closing on DCE without a position", Order(m_, "", THOST_FTDC_D_Sell, THOST_FTDC_OF_Close, Pre(m_), 1),
       "100001", wire::kErrOverClosePosition},
      {"an unknown instrument", rb([](auto& o) { SetText(o.InstrumentID, "zz9999"); }), "100001",
       wire::kErrInstrumentNotFound},
      {"an instrument of another exchange", rb([](auto& o) { SetText(o.ExchangeID, "DCE"); }), "100001",
       wire::kErrInstrumentNotFound},
      {"an investor the engine does not know", rb([](auto&) {}), "199999", wire::kErrInvestorNotFound},
  };
  for (const Case& c : cases) {
    // The count before the order is compared with the count after it, so a return sent along with
    // the refusal would show.
    const std::size_t pushed = sink_->pushes.size();
    EXPECT_EQ(Place(Of(c.investor), c.order), c.error) << c.what;
    EXPECT_EQ(sink_->pushes.size(), pushed) << c.what << ": nothing pushed";
  }
  // After all the refusals nothing may be held and no order may be listed, not even a rejected
  // one.
  const auto a = AccountOf("100001");
  EXPECT_DOUBLE_EQ(a.FrozenMargin, 0);
  EXPECT_DOUBLE_EQ(a.FrozenCommission, 0);
  EXPECT_TRUE(OrdersOf("100001").empty());

  // DCE takes market orders.
  CThostFtdcInputOrderField market = Order(m_, "", THOST_FTDC_D_Buy, THOST_FTDC_OF_Open, 0, 1);
  market.OrderPriceType = THOST_FTDC_OPT_AnyPrice;
  EXPECT_EQ(Place(Of("100001"), market), 0);
  // A closed instrument takes nothing until it trades again.
  engine_->SetStatus(rb_.id, THOST_FTDC_IS_Closed);
  EXPECT_EQ(Place(Of("100001"), rb([](auto&) {})), wire::kErrInstrumentNotTrading);
  engine_->SetStatus(rb_.id, THOST_FTDC_IS_Continous);
  EXPECT_EQ(Place(Of("100001"), rb([](auto&) {})), 0);
}

// A restart replays the private flow: orders, trades, positions, holds and funds come back as
// they were, numbering goes on, and a resting order can still be cancelled by its reference.
TEST_F(EngineTest, ARestartRebuildsTheDayFromThePrivateFlow) {
  // The four orders bring one of each state through the restart: a filled one, a resting close
  // that holds a lot, a resting open that holds margin and a stop that has not been touched.
  const double level = Pre(rb_), t = rb_.tick;
  Quote(rb_, level - t, level, 10);
  const Caller me = Of("100001");
  ASSERT_EQ(Place(me, Order(rb_, "1", THOST_FTDC_D_Buy, THOST_FTDC_OF_Open, level, 3)), 0);  // fills at the ask
  ASSERT_EQ(Place(me, Order(rb_, "2", THOST_FTDC_D_Sell, THOST_FTDC_OF_CloseToday, level + 5 * t, 1)), 0);  // rests
  ASSERT_EQ(Place(me, Order(rb_, "3", THOST_FTDC_D_Buy, THOST_FTDC_OF_Open, level - 5 * t, 2)), 0);  // rests
  CThostFtdcInputOrderField stop = Order(rb_, "4", THOST_FTDC_D_Buy, THOST_FTDC_OF_Open, level + 9 * t, 1);
  stop.ContingentCondition = THOST_FTDC_CC_Touch;
  stop.StopPrice = level + 8 * t;
  ASSERT_EQ(Place(me, stop), 0);  // waits

  const auto account = AccountOf("100001");
  const auto positions = PositionsOf("100001");
  const auto orders = OrdersOf("100001");
  const std::string maxRef = engine_->MaxOrderRef("9999", "100001");
  ASSERT_EQ(positions.size(), 1u);
  ASSERT_EQ(orders.size(), 4u);

  // The market is stored apart from the private flow, so it has to be saved before the engine is
  // replaced, or the prices behind the account's figures would not come back with the orders.
  engine_->SaveMarket();  // as the front does at a stop
  ASSERT_TRUE(Start(kDay));
  const auto again = AccountOf("100001");
  // Compares the figures through member pointers, among them the holds, which must be worked out
  // again from the orders still open.
  for (auto figure : {&CThostFtdcTradingAccountField::Balance, &CThostFtdcTradingAccountField::Available,
                      &CThostFtdcTradingAccountField::FrozenMargin, &CThostFtdcTradingAccountField::FrozenCommission,
                      &CThostFtdcTradingAccountField::CurrMargin, &CThostFtdcTradingAccountField::Commission,
                      &CThostFtdcTradingAccountField::PositionProfit})
    EXPECT_NEAR(again.*figure, account.*figure, 1e-6);
  const auto positionsAgain = PositionsOf("100001");
  ASSERT_EQ(positionsAgain.size(), 1u);
  EXPECT_EQ(positionsAgain[0].Position, 3);
  EXPECT_EQ(positionsAgain[0].ShortFrozen, positions[0].ShortFrozen) << "the closing order still holds its lot";
  // Three lots are held and the resting sell asks to close one, so one is frozen. Checked as a
  // number too, since two equal zeros would pass the line above.
  EXPECT_EQ(positionsAgain[0].ShortFrozen, 1);
  const auto ordersAgain = OrdersOf("100001");
  ASSERT_EQ(ordersAgain.size(), orders.size());
  for (std::size_t k = 0; k < orders.size(); ++k) {
    EXPECT_EQ(ordersAgain[k].OrderStatus, orders[k].OrderStatus) << k;
    EXPECT_STREQ(ordersAgain[k].OrderSysID, orders[k].OrderSysID) << k;
  }
  EXPECT_EQ(engine_->MaxOrderRef("9999", "100001"), maxRef);

  // Numbering goes on after the replayed orders; the resting sell is still found by its reference.
  ASSERT_EQ(Place(me, Order(rb_, "5", THOST_FTDC_D_Buy, THOST_FTDC_OF_Open, level - 6 * t, 1)), 0);
  // The same caller may not use reference 5 twice in a day.
  EXPECT_EQ(Place(me, Order(rb_, "5", THOST_FTDC_D_Buy, THOST_FTDC_OF_Open, level - 6 * t, 1)),
            wire::kErrDuplicateOrderRef);
  const auto fifth = OrdersOf("100001").back();
  // The numbers are parsed, as they are text; the fifth order must directly follow the fourth,
  // which came from the flow.
  EXPECT_EQ(std::stoll(fifth.OrderSysID), std::stoll(orders.back().OrderSysID) + 1);
  CThostFtdcInputOrderActionField cancel{};
  // The request gives only the reference; who placed the order comes from the caller, the same one
  // as before the restart.
  SetText(cancel.OrderRef, "2");
  cancel.ActionFlag = THOST_FTDC_AF_Delete;
  CThostFtdcOrderActionField refused{};
  EXPECT_EQ(engine_->Action(me, cancel, &refused), 0);
  EXPECT_EQ(PositionsOf("100001")[0].ShortFrozen, 0);
  // The stop still waits for its touch, and fires on it.
  ASSERT_EQ(engine_->SetQuote(rb_.index, level + 8 * t, level + 7 * t, level + 8 * t, 10), "");
  EXPECT_EQ(OrdersOf("100001")[3].OrderStatus, THOST_FTDC_OST_AllTraded);
}

// The settlement writes every investor's statement (one with no activity and unknown to the
// engine too), carries the balance the statement shows and the open lots at the settlement
// price, and the next day opens from there.
TEST_F(EngineTest, SettlementCarriesBalancesAndPositionsIntoTheNextDay) {
  const double level = Pre(rb_), t = rb_.tick;
  Quote(rb_, level - t, level, 10);
  ASSERT_EQ(Place(Of("100001"), Order(rb_, "1", THOST_FTDC_D_Buy, THOST_FTDC_OF_Open, level, 2)), 0);
  // Moves only the last price, with no depth given. The two lots bought at level gain 3t each, and
  // before.Balance, read next, contains that gain.
  ASSERT_EQ(engine_->SetQuote(rb_.index, level + 3 * t, 0, 0, 0), "");  // settles 3 ticks up
  const auto before = AccountOf("100001");
  ASSERT_TRUE(AddInvestor("100003"));  // never told to the engine

  std::string next;
  // Returns an empty text on success and writes the new trading day into next; the engine itself
  // goes on in that day without a new Load.
  ASSERT_EQ(engine_->Settle(&next), "");
  EXPECT_EQ(next, NextTradingDay(kDay));
  EXPECT_EQ(engine_->trading_day(), next);
  for (const char* investor : {"100001", "100003"})
    EXPECT_TRUE(store_->accounts().FindStatement("9999", investor, kDay)) << investor;
  // Read from the store, not from the engine, because this row is what the next start will open
  // the account with.
  const std::optional<InvestorRow> carried = store_->accounts().FindInvestor("9999", "100001");
  ASSERT_TRUE(carried);
  EXPECT_NEAR(carried->pre_balance, before.Balance, 1e-6) << "the last price is the settlement price";

  // The first pass checks the engine that made the settlement; the Start at the end of the pass
  // builds a new one from the store, and the second pass asks the same of it.
  for (int restart = 0; restart < 2; ++restart) {
    SCOPED_TRACE(restart ? "after a restart" : "right after the settlement");
    const auto a = AccountOf("100001");
    EXPECT_NEAR(a.PreBalance, before.Balance, 1e-6);
    EXPECT_DOUBLE_EQ(a.Commission, 0);
    EXPECT_DOUBLE_EQ(engine_->Quote(rb_.index).PreSettlementPrice, level + 3 * t);
    const auto positions = PositionsOf("100001");
    ASSERT_EQ(positions.size(), 1u);
    EXPECT_EQ(positions[0].PositionDate, THOST_FTDC_PSD_History);
    EXPECT_EQ(positions[0].YdPosition, 2);
    // Lots keep the settlement price and not the price paid: two lots at level + 3t times the
    // multiplier, although they were bought at level.
    EXPECT_NEAR(positions[0].PositionCost, (level + 3 * t) * 2 * universe_.instruments[rb_.index].field.VolumeMultiple,
                1e-6)
        << "carried at the settlement price";
    EXPECT_TRUE(OrdersOf("100001").empty()) << "yesterday's orders stay in yesterday";
    ASSERT_TRUE(Start(next));
  }
  // The engine was restarted by the loop and now knows this account from the store; without
  // activity its balance is carried unchanged.
  EXPECT_NEAR(AccountOf("100003").PreBalance, 1000000, 1e-6);
}

// A store that cannot be read stops the load, naming what could not be read and why.
TEST_F(EngineTest, LoadReportsWhatTheStoreCouldNotRead) {
  // Each row breaks one column that Load reads and gives the words by which the error must name
  // that step.
  const struct {
    const char* table;
    const char* column;
    const char* what;
  } cases[] = {
      {"settled_prices", "close", "settlement prices"}, {"instrument_status", "status", "instrument statuses"},
      {"market", "body", "market"},                    {"investors", "open_date", "investors"},
      {"lots", "volume", "carried positions"},          {"flow", "body", "private flow"},
      {"parked", "body", "parked orders"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.table);
    BreakColumn(c.table, c.column);
    // Built directly and not through Start, which would count the failed load as a failure of the
    // test.
    Engine engine(*store_, universe_, log_, kSeed, kDay);
    std::string error;
    EXPECT_FALSE(engine.Load(&error));
    EXPECT_NE(error.find(c.what), std::string::npos) << error;
    // SQLite's own message has to be passed on as well, so the error tells both the step and the
    // cause.
    EXPECT_NE(error.find(std::string("no such column: ") + c.column), std::string::npos) << error;
    // Put it back for the next case.
    store_.reset();
    sqlite3* db = nullptr;
    ASSERT_EQ(sqlite3_open(dir_.Sub("engine.db").c_str(), &db), SQLITE_OK);
    // The rename has to be undone, or the next round would meet two broken columns and might
    // report the wrong one.
    const std::string sql =
        std::string("ALTER TABLE ") + c.table + " RENAME COLUMN broken_" + c.column + " TO " + c.column;
    EXPECT_EQ(sqlite3_exec(db, sql.c_str(), nullptr, nullptr, nullptr), SQLITE_OK);
    sqlite3_close(db);
    std::string reopen;
    // Opened again because the next round expects an open store, which BreakColumn then closes
    // itself.
    store_ = Store::Open(dir_.Sub("engine.db"), &reopen, false);
    ASSERT_TRUE(store_) << reopen;
  }
}

}  // namespace
}  // namespace orvex::sim
