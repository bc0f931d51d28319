// Rows of the lists as the decoders build them from records.
#include "demo/core/rows.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <map>

#include "ThostFtdcUserApiDataType.h"
#include "demo/core/lists.h"
#include "demo/core/row_store.h"
#include "demo/core/tests/core_testing.h"

namespace orvex::client {
namespace {

using test::Set;

// Rows put into each list, applied to stores as the lists apply them.
class ListsSink : public RowSink {
 public:
  // The row text carries its own key at the end, so the store needs no separate key here.
  void Put(int list, const std::string& row) override { lists[list].Put(row); }
  void Remove(int list, const std::string& key) override { lists[list].Remove(key); }
  // operator[] creates an empty store for a list not yet touched, so a list that was never written
  // to counts 0.
  int Count(int list) { return lists[list].Count(); }
  std::map<int, RowStore> lists;
};

// Calls with the same sysId give rows with the same key, CZCE_ followed by the ID; the tests rely
// on this to replace rows and to keep them apart.
CThostFtdcOrderField Order(char status, char condition, const char* sysId = "1001") {
  CThostFtdcOrderField o{};
  Set(o.InstrumentID, "SA609");
  Set(o.ExchangeID, "CZCE");
  Set(o.OrderSysID, sysId);
  Set(o.OrderRef, "342150188888");
  Set(o.InsertTime, "09:30:15");
  Set(o.StatusMsg, "未成交");
  o.CombOffsetFlag[0] = THOST_FTDC_OF_Open;
  o.Direction = THOST_FTDC_D_Buy;
  o.LimitPrice = 3512.5;
  o.VolumeTotalOriginal = 3;
  o.OrderStatus = status;
  o.ContingentCondition = condition;
  return o;
}

TEST(OrderRows, StatusDecidesTheListsARowIsIn) {
  struct Case {
    char status;
    char condition;
    int inToday, inPending, inConditional;
  };
  // Each row gives the status, the condition and the expected count in each list. The cancelled
  // order with a Touch condition is not conditional: the status decides.
  const Case cases[] = {
      {THOST_FTDC_OST_Unknown, THOST_FTDC_CC_Immediately, 0, 0, 0},
      {THOST_FTDC_OST_NoTradeQueueing, THOST_FTDC_CC_Immediately, 1, 1, 0},
      {THOST_FTDC_OST_PartTradedQueueing, THOST_FTDC_CC_Immediately, 1, 1, 0},
      {THOST_FTDC_OST_NotTouched, THOST_FTDC_CC_LastPriceGreaterThanStopPrice, 1, 0, 1},
      {THOST_FTDC_OST_AllTraded, THOST_FTDC_CC_Immediately, 1, 0, 0},
      {THOST_FTDC_OST_Canceled, THOST_FTDC_CC_Touch, 1, 0, 0},
  };
  for (const Case& c : cases) {
    ListsSink sink;
    // DecodeOrder returns nothing; its result is the Put and Remove calls it makes on the sink, so
    // the test reads the stores afterwards.
    DecodeOrder(Order(c.status, c.condition), "纯碱", sink);
    EXPECT_EQ(sink.Count(kTodayOrdersList), c.inToday) << c.status;
    EXPECT_EQ(sink.Count(kPendingList), c.inPending) << c.status;
    EXPECT_EQ(sink.Count(kConditionalList), c.inConditional) << c.status;
  }
}

TEST(OrderRows, LaterReturnReplacesTheRowAndAFinalStatusLeavesThePendingList) {
  ListsSink sink;
  DecodeOrder(Order(THOST_FTDC_OST_NoTradeQueueing, THOST_FTDC_CC_Immediately), "纯碱", sink);
  // The same order with a final status. Decoding it has to replace the row among today's orders
  // and also send a Remove for the pending list.
  CThostFtdcOrderField done = Order(THOST_FTDC_OST_Canceled, THOST_FTDC_CC_Immediately);
  Set(done.StatusMsg, "已撤单");
  DecodeOrder(done, "纯碱", sink);
  ASSERT_EQ(sink.Count(kTodayOrdersList), 1);
  EXPECT_EQ(RowCells(sink.lists[kTodayOrdersList].At(1)).back(), "已撤单");
  EXPECT_EQ(sink.Count(kPendingList), 0);
  // The key of order 1001 must not match the row of order 10011.
  DecodeOrder(Order(THOST_FTDC_OST_NoTradeQueueing, THOST_FTDC_CC_Immediately, "10011"), "纯碱", sink);
  // Replaces the cancelled row of 1001 among today's orders, which keeps that count at 2, and puts
  // the order back among the pending ones beside 10011.
  DecodeOrder(Order(THOST_FTDC_OST_NoTradeQueueing, THOST_FTDC_CC_Immediately, "1001"), "纯碱", sink);
  EXPECT_EQ(sink.Count(kTodayOrdersList), 2);
  EXPECT_EQ(sink.Count(kPendingList), 2);
}

TEST(OrderRows, CellsColoursAndKey) {
  const std::string row = OrderRow(Order(THOST_FTDC_OST_NoTradeQueueing, THOST_FTDC_CC_Immediately), "纯碱");
  // After the last cell, "@_" opens the key, whose parts are joined by '_'. RowKeyParts takes it
  // apart again into exchange and system ID.
  EXPECT_EQ(row, "纯碱|SA609|09:30:15|开@3092734|买@3092734|3512.5|3|0|1001|342150188888|未成交@_CZCE_1001");
  EXPECT_EQ(RowKeyParts(row), (std::vector<std::string>{"CZCE", "1001"}));
}

TEST(OrderRows, OutsideTextsCannotForgeCellsOrKeys) {
  CThostFtdcOrderField o = Order(THOST_FTDC_OST_NoTradeQueueing, THOST_FTDC_CC_Immediately);
  // Holds the cell marker and a whole key ending. Taken raw, it would add a cell and could have
  // the row filed under X and Y instead of its own key.
  Set(o.StatusMsg, "a|b@_X_Y");
  const std::string row = OrderRow(o, "纯碱");
  EXPECT_EQ(RowCells(row).size(), 11u);
  EXPECT_EQ(RowKeyParts(row), (std::vector<std::string>{"CZCE", "1001"}));
}

// As in the account's own data, cost is the total of all lots and not a price.
CThostFtdcInvestorPositionField Position(int lots, double cost, double profit) {
  CThostFtdcInvestorPositionField p{};
  Set(p.InstrumentID, "SA609");
  p.PosiDirection = THOST_FTDC_PD_Long;
  p.PositionDate = THOST_FTDC_PSD_Today;
  p.Position = lots;
  p.PositionCost = cost;
  p.PositionProfit = profit;
  return p;
}

TEST(PositionRows, CostPriceAndSignColours) {
  struct Case {
    double profit;
    int multiple;
    std::string cost, profitCell;
  };
  // 72000 over 2 lots times a multiple of 10 gives 3600.00. With a multiple of 0 there is no price
  // to work out, and the cell shows "--", while the profit is still shown.
  const Case cases[] = {
      {-150, 10, "3600.00", "150.00@6413128"},
      {0, 10, "3600.00", "0.00@10263708"},
      {150.004, 10, "3600.00", "150.00@3092734"},
      {1, 0, "--", "1.00@3092734"},  // unknown instrument: no multiple to divide by
  };
  for (const Case& c : cases) {
    ListsSink sink;
    DecodePosition(Position(2, 72000, c.profit), "纯碱", c.multiple, sink);
    const auto cells = RowCells(sink.lists[kPositionsList].At(1));
    ASSERT_GE(cells.size(), 6u);
    EXPECT_EQ(cells[3], c.cost);
    // Searches the raw row text, where the colour number still follows the '@', so text and colour
    // are checked together. It matches part of the row, so characters before the digits do not
    // matter.
    EXPECT_EQ(sink.lists[kPositionsList].At(1).find(c.profitCell) != std::string::npos, true) << c.profitCell;
  }
}

TEST(PositionRows, ClosedPositionLeavesTheList) {
  ListsSink sink;
  DecodePosition(Position(2, 72000, 0), "纯碱", 10, sink);
  // Same instrument, direction and date with no lots left: the decoder must remove the row under
  // the same key that the first call stored.
  DecodePosition(Position(0, 0, 0), "纯碱", 10, sink);
  EXPECT_EQ(sink.Count(kPositionsList), 0);
  // The same for a lot of the details.
  CThostFtdcInvestorPositionDetailField d{};
  Set(d.OpenDate, "20260612");
  Set(d.TradeID, "77");
  d.Volume = 1;
  DecodeDetail(d, "", sink);
  EXPECT_EQ(sink.Count(kDetailsList), 1);
  // Only the volume changes, so the lot keeps its key and the second call finds the row to remove.
  d.Volume = 0;
  DecodeDetail(d, "", sink);
  EXPECT_EQ(sink.Count(kDetailsList), 0);
}

TEST(TradeRows, TypeTextAndNoDuplicateOnReplay) {
  CThostFtdcTradeField t{};
  Set(t.ExchangeID, "CZCE");
  Set(t.TradeID, "5");
  t.TradeType = THOST_FTDC_TRDT_Common;
  EXPECT_EQ(RowCells(TradeRow(t, ""))[8], "普通");
  RowStore trades;
  trades.Put(TradeRow(t, ""));
  // The type is shown in the row but is no part of its key, so the replayed trade replaces the row
  // and its type text changes from "普通" to "其他".
  t.TradeType = THOST_FTDC_TRDT_OptionsExecution;
  trades.Put(TradeRow(t, ""));
  EXPECT_EQ(trades.Count(), 1);
  EXPECT_EQ(RowCells(trades.At(1))[8], "其他");
}

TEST(InstrumentRows, OptionsShownOnlyWithTheFlag) {
  struct Case {
    char productClass;
    bool showOptions;
    bool listed;
  };
  const Case cases[] = {{THOST_FTDC_PC_Options, false, false}, {THOST_FTDC_PC_Options, true, true},
                        {THOST_FTDC_PC_Futures, false, true},  {THOST_FTDC_PC_Combination, false, true}};
  for (const Case& c : cases) {
    CThostFtdcInstrumentField i{};
    i.ProductClass = c.productClass;
    i.LongMarginRatio = 0.12;
    i.ShortMarginRatio = 0.1;
    // An instrument that is not to be listed gives an empty optional, so the row may be read only
    // after the check below.
    const auto row = InstrumentRow(i, c.showOptions);
    EXPECT_EQ(row.has_value(), c.listed) << c.productClass;
    if (row) {
      EXPECT_NE(row->find("0.12/0.1"), std::string::npos);
    }
  }
}

TEST(NumberTexts, Forms) {
  const double nan = std::numeric_limits<double>::quiet_NaN();
  struct Case {
    std::string got, want;
  };
  // PlainNumber gives the shortest text that fits, which turns to exponent form for a large value
  // such as 1e20. The product 1e300 * 1e300 overflows to infinity and shows "--" as NaN does. A
  // small negative rounds to zero without a minus sign.
  const Case cases[] = {
      {PlainNumber(3512.5), "3512.5"},        {PlainNumber(0.12), "0.12"},
      {PlainNumber(100), "100"},              {PlainNumber(3512.2), "3512.2"},
      {PlainNumber(1e20), "1e+20"},           {PlainNumber(nan), "--"},
      {TwoDecimals(3600), "3600.00"},         {TwoDecimals(-0.001), "0.00"},
      {TwoDecimals(1e300 * 1e300), "--"},     {NoDecimals(72000.6), "72001"},
      {NoDecimals(-0.2), "0"},
  };
  for (const Case& c : cases) EXPECT_EQ(c.got, c.want);
}

}  // namespace
}  // namespace orvex::client
