// The lists as typed records: where each return goes, the keys that keep rows apart, the cells
// made from the column tables, and the numbers' texts.
#include "demo/core/list_models.h"

#include <gtest/gtest.h>

#include <cfloat>
#include <cmath>
#include <limits>

#include "ThostFtdcUserApiDataType.h"
#include "demo/core/tests/core_testing.h"

namespace orvex::client {
namespace {

using test::Set;

// Checks how CTP records become list rows by building zeroed structs, filling in a few fields and
// comparing the resulting cells, counts and keys. A record goes through Prepare with a column
// table, which yields its key and cells, and then through PutOrder or PutPosition into a
// ClientLists, or straight into one ListModel. The fixed values set in the helpers here are part
// of the expected results: CZCE and 1001 give the key CZCE_1001, and 3512.5 and 3 lots reappear as
// cell texts. Row numbers passed to At and Select start at 1, while cell indexes start at 0.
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

// One call stands for one order return. The record is prepared with the table of today's orders,
// and PutOrder then adds it to, replaces it in or removes it from the today, pending and
// conditional lists, so tests can send successive states of one order through here.
void Put(ClientLists& lists, const CThostFtdcOrderField& o) {
  PutOrder(lists, Prepare(OrdersTable(kTodayOrdersList), OrderRecord{o, "纯碱"}));
}

// Drops the colours, so a whole row can be compared with a plain list of strings. Unlike the
// joined text, this keeps the cell boundaries even if a cell contains a bar.
std::vector<std::string> Texts(const std::vector<Cell>& cells) {
  std::vector<std::string> out;
  for (const Cell& c : cells) out.push_back(c.text);
  return out;
}

TEST(OrderLists, StatusDecidesTheListsAnOrderIsIn) {
  struct Case {
    char status;
    char condition;
    int inToday, inPending, inConditional;
  };
  // An order with unknown status reaches none of the lists. The last row shows that the condition
  // alone does not make an order conditional: a cancelled Touch order stays among today's orders
  // and is in neither of the other two lists.
  const Case cases[] = {
      {THOST_FTDC_OST_Unknown, THOST_FTDC_CC_Immediately, 0, 0, 0},
      {THOST_FTDC_OST_NoTradeQueueing, THOST_FTDC_CC_Immediately, 1, 1, 0},
      {THOST_FTDC_OST_PartTradedQueueing, THOST_FTDC_CC_Immediately, 1, 1, 0},
      {THOST_FTDC_OST_NotTouched, THOST_FTDC_CC_LastPriceGreaterThanStopPrice, 1, 0, 1},
      {THOST_FTDC_OST_AllTraded, THOST_FTDC_CC_Immediately, 1, 0, 0},
      {THOST_FTDC_OST_Canceled, THOST_FTDC_CC_Touch, 1, 0, 0},
  };
  for (const Case& c : cases) {
    // The cases share the key CZCE_1001, so lists kept from one case to the next would mix
    // replacements and removals into the counts.
    ClientLists lists;
    Put(lists, Order(c.status, c.condition));
    EXPECT_EQ(lists.todayOrders.Count(), c.inToday) << c.status;
    EXPECT_EQ(lists.pending.Count(), c.inPending) << c.status;
    EXPECT_EQ(lists.conditional.Count(), c.inConditional) << c.status;
  }
}

TEST(OrderLists, LaterReturnReplacesTheRecordAndAFinishedOrderLeavesThePendingList) {
  ClientLists lists;
  Put(lists, Order(THOST_FTDC_OST_NoTradeQueueing, THOST_FTDC_CC_Immediately));
  CThostFtdcOrderField done = Order(THOST_FTDC_OST_Canceled, THOST_FTDC_CC_Immediately);
  Set(done.StatusMsg, "已撤单");
  // Same key as before, so today's row is replaced and the count stays 1, while the cancelled
  // status takes the order out of the pending list.
  Put(lists, done);
  ASSERT_EQ(lists.todayOrders.Count(), 1);
  EXPECT_EQ(lists.todayOrders.At(1)->order.OrderStatus, THOST_FTDC_OST_Canceled);
  EXPECT_EQ(lists.todayOrders.Rows().At(1).back().text, "已撤单");
  EXPECT_EQ(lists.pending.Count(), 0);
  // The key of order 1001 must not match the row of order 10011.
  Put(lists, Order(THOST_FTDC_OST_NoTradeQueueing, THOST_FTDC_CC_Immediately, "10011"));
  // Order 1001 was cancelled above and now queues again. Today's list still has its row and
  // replaces it, giving 2 rows with 10011. The pending list had dropped it, so it is appended
  // after 10011, which is why 10011 is expected at row 1 there.
  Put(lists, Order(THOST_FTDC_OST_NoTradeQueueing, THOST_FTDC_CC_Immediately, "1001"));
  EXPECT_EQ(lists.todayOrders.Count(), 2);
  // ASSERT rather than EXPECT, because the next lines dereference the records and must not run if
  // a row is absent.
  ASSERT_EQ(lists.pending.Count(), 2);
  // Records stay beside their rows, in the order shown.
  EXPECT_STREQ(lists.pending.At(1)->order.OrderSysID, "10011");
  EXPECT_STREQ(lists.pending.Find("CZCE_1001")->order.OrderSysID, "1001");
}

// A key holding the row text's markers is the key it was: the row leaves its list.
TEST(OrderLists, KeysWithMarkersAreComparedAsStored) {
  ClientLists lists;
  // The bar separates cells in the joined text, so it and the other marker must stay ordinary
  // characters inside a key. If the key were altered on the way in but not on removal, the
  // finished order would remain pending and the second count would be 1.
  for (const char* sysId : {"7|8", "7@_8", "@_"}) {
    Put(lists, Order(THOST_FTDC_OST_NoTradeQueueing, THOST_FTDC_CC_Immediately, sysId));
    EXPECT_EQ(lists.pending.Count(), 1) << sysId;
    Put(lists, Order(THOST_FTDC_OST_AllTraded, THOST_FTDC_CC_Immediately, sysId));
    EXPECT_EQ(lists.pending.Count(), 0) << sysId;
  }
  // Finished orders stay in today's list, so the three IDs must have produced three different
  // keys.
  EXPECT_EQ(lists.todayOrders.Count(), 3);
}

TEST(OrderLists, CellsAndOutsideTextsThatCannotForgeCells) {
  CThostFtdcOrderField o = Order(THOST_FTDC_OST_NoTradeQueueing, THOST_FTDC_CC_Immediately);
  const auto p = Prepare(OrdersTable(kPendingList), OrderRecord{o, "纯碱"});
  EXPECT_EQ(JoinedText(p.cells), "纯碱|SA609|09:30:15|开|买|3512.5|3|0|1001|342150188888|未成交");
  // Cells 3 and 4 are the open and buy texts, both red; the price in cell 5 carries no colour of
  // its own.
  EXPECT_EQ(p.cells[3].color, kRowRed);
  EXPECT_EQ(p.cells[4].color, kRowRed);
  EXPECT_EQ(p.cells[5].color, kNoColor);
  EXPECT_EQ(p.key, "CZCE_1001");
  // A text from outside is a cell's text, whatever it holds.
  Set(o.StatusMsg, "a|b@255");
  // Splitting a joined row at its bars would turn this message into an extra cell, 12 instead of
  // 11, and could take the tail for a colour. The checks therefore look at the cells themselves.
  const Cells cells = Prepare(OrdersTable(kPendingList), OrderRecord{o, "纯碱"}).cells;
  ASSERT_EQ(cells.size(), 11u);
  EXPECT_EQ(cells.back().text, "a|b@255");
  EXPECT_EQ(cells.back().color, kNoColor);
}

TEST(OrderLists, EveryOrderListHasElevenColumnsUnderItsOwnTitles) {
  for (ListId id : {kPendingList, kTodayOrdersList, kCachedOrdersList}) {
    const ColumnTexts t = TextsOf(OrdersTable(id));
    EXPECT_EQ(t.titles.size(), 11u) << id;
    EXPECT_EQ(t.widths.size(), 11u) << id;
  }
  // The conditional orders also show what they wait for.
  const ColumnTexts conditional = TextsOf(OrdersTable(kConditionalList));
  // Two columns more than the other order lists have. Cell indexes do not carry over between the
  // tables: index 5 is the price in a pending row but the trigger in a conditional one.
  ASSERT_EQ(conditional.titles.size(), 13u);
  EXPECT_EQ(conditional.titles[5], "触发条件");
  EXPECT_EQ(conditional.titles[6], "条件价");
  EXPECT_EQ(TextsOf(OrdersTable(kCachedOrdersList)).titles[0], "品种名称");
  EXPECT_EQ(TextsOf(OrdersTable(kTodayOrdersList)).titles[0], "名称");
}

// The cost is the total for the whole position, not a price per unit. The exchange is left empty,
// and zero lots stand for a closed position.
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

TEST(PositionList, CostPriceAndSignedProfit) {
  struct Case {
    double profit;
    int multiple;
    std::string cost;
    Cell profitCell;
  };
  // The cost price is total cost / (lots * multiple): 72000 / (2 * 10) = 3600.00. The colour
  // agrees with the rounded text, so -5e-8 prints as 0.00 without a minus sign and is grey, not
  // green. With multiple 0 the cost is "--", but the profit is still shown.
  const Case cases[] = {
      {-150, 10, "3600.00", {"-150.00", kRowGreen}},
      {0, 10, "3600.00", {"0.00", kRowGrey}},
      {-5e-8, 10, "3600.00", {"0.00", kRowGrey}},
      {150.004, 10, "3600.00", {"150.00", kRowRed}},
      {1, 0, "--", {"1.00", kRowRed}},  // unknown instrument: no multiple to divide by
  };
  for (const Case& c : cases) {
    const auto p = Prepare(PositionsTable(), PositionRecord{Position(2, 72000, c.profit), "纯碱", c.multiple});
    const Cells& cells = p.cells;
    ASSERT_EQ(cells.size(), 12u);
    EXPECT_EQ(cells[3].text, c.cost);
    EXPECT_EQ(cells[5].text, c.profitCell.text);
    EXPECT_EQ(cells[5].color, c.profitCell.color);
  }
}

TEST(PositionList, ClosedPositionsAndLotsLeaveTheirLists) {
  ClientLists lists;
  PutPosition(lists, Prepare(PositionsTable(), PositionRecord{Position(2, 72000, 0), "纯碱", 10}));
  EXPECT_EQ(lists.positions.Count(), 1);
  // Instrument, direction and position date are unchanged, so this return meets the row put above,
  // and its zero lots remove that row instead of replacing it with an empty one.
  PutPosition(lists, Prepare(PositionsTable(), PositionRecord{Position(0, 0, 0), "纯碱", 10}));
  EXPECT_EQ(lists.positions.Count(), 0);
  CThostFtdcInvestorPositionDetailField d{};
  Set(d.OpenDate, "20260612");
  Set(d.TradeID, "77");
  d.Volume = 1;
  PutDetail(lists, Prepare(DetailsTable(), DetailRecord{d, ""}));
  EXPECT_EQ(lists.details.Count(), 1);
  d.Volume = 0;
  // A lot follows the same rule through its Volume: the same lot returned with 0 left is taken out
  // of the list.
  PutDetail(lists, Prepare(DetailsTable(), DetailRecord{d, ""}));
  EXPECT_EQ(lists.details.Count(), 0);
}

// Two orders of one account that trade with each other share the exchange's trade ID.
TEST(TradeList, BothSidesOfATradeBetweenOwnOrdersAreKept) {
  ListModel<TradeRecord> trades(TradesTable(kTodayTradesList));
  CThostFtdcTradeField t{};
  Set(t.ExchangeID, "CZCE");
  Set(t.TradeID, "5");
  t.TradeType = THOST_FTDC_TRDT_Common;
  t.Direction = THOST_FTDC_D_Buy;
  trades.Put(TradeRecord{t, ""});
  t.Direction = THOST_FTDC_D_Sell;
  // Differs from the first trade in direction alone, so the direction has to be part of the key;
  // without it the sell side would overwrite the buy side.
  trades.Put(TradeRecord{t, ""});
  EXPECT_EQ(trades.Count(), 2);
  // The type is changed to make the replacement visible: it is not part of the key, so row 2, the
  // sell side, takes the new type and row 1 keeps the old one.
  t.TradeType = THOST_FTDC_TRDT_OptionsExecution;  // the same trade again (a replay) replaces its row
  trades.Put(TradeRecord{t, ""});
  ASSERT_EQ(trades.Count(), 2);
  EXPECT_EQ(trades.Rows().At(1)[8].text, "普通");
  EXPECT_EQ(trades.Rows().At(2)[8].text, "其他");

  ListModel<DetailRecord> details(DetailsTable());
  CThostFtdcInvestorPositionDetailField d{};
  Set(d.OpenDate, "20260612");
  Set(d.TradeID, "5");
  d.Volume = 1;
  d.Direction = THOST_FTDC_D_Buy;
  details.Put(DetailRecord{d, ""});
  // Lots need the direction in their key for the same reason: open date and trade ID are equal on
  // both sides.
  d.Direction = THOST_FTDC_D_Sell;
  details.Put(DetailRecord{d, ""});
  EXPECT_EQ(details.Count(), 2);
}

// The record files span trading days, and the front numbers orders and trades from 1 each day:
// the same number on two days is two rows. An instrument answered again is one row.
TEST(Rows, KeysThatKeepRowsApartOrTogether) {
  ClientLists lists;
  CThostFtdcOrderField o = Order(THOST_FTDC_OST_Canceled, THOST_FTDC_CC_Immediately);
  CThostFtdcTradeField t{};
  Set(t.ExchangeID, "CZCE");
  Set(t.TradeID, "1");
  // The second 20261214 plays the part of a record read twice. Three puts must leave two rows, one
  // per trading day, for orders and trades alike.
  for (const char* day : {"20261211", "20261214", "20261214"}) {
    Set(o.TradingDay, day);
    Set(t.TradingDay, day);
    lists.cachedOrders.Put(OrderRecord{o, ""});
    lists.cachedTrades.Put(TradeRecord{t, ""});
  }
  EXPECT_EQ(lists.cachedOrders.Count(), 2);
  EXPECT_EQ(lists.cachedTrades.Count(), 2);
  CThostFtdcInstrumentField i{};
  Set(i.ExchangeID, "CZCE");
  Set(i.InstrumentID, "SA701");
  lists.instruments.Put(i);
  lists.instruments.Put(i);
  EXPECT_EQ(lists.instruments.Count(), 1);
}

// SHFE and INE answer today's and older lots in rows of their own: the row says which.
TEST(PositionList, TodaysRowsMarkedWhereLotsAreApart) {
  struct Case {
    const char* exchange;
    char date;
    const char* direction;
  };
  // The suffix depends on the exchange as well as the date: CZCE with a today date gets the bare
  // direction, since the mark is meant for exchanges that report the two kinds of lots separately.
  const Case cases[] = {{"SHFE", THOST_FTDC_PSD_Today, "多头·今"},
                        {"INE", THOST_FTDC_PSD_History, "多头·昨"},
                        {"CZCE", THOST_FTDC_PSD_Today, "多头"}};
  for (const Case& c : cases) {
    CThostFtdcInvestorPositionField p = Position(2, 72000, 0);
    Set(p.ExchangeID, c.exchange);
    p.PositionDate = c.date;
    EXPECT_EQ(Prepare(PositionsTable(), PositionRecord{p, "", 10}).cells[2].text, c.direction) << c.exchange;
  }
}

// A conditional order's row says what it waits for.
TEST(OrderLists, ConditionalRowsShowTheirTrigger) {
  ClientLists lists;
  CThostFtdcOrderField o = Order(THOST_FTDC_OST_NotTouched, THOST_FTDC_CC_LastPriceGreaterEqualStopPrice);
  o.StopPrice = 3590;
  // Put prepares the order with the 11-column table of today's orders, yet the conditional row
  // must have the trigger in cell 5 and its price in cell 6. The cells of that list therefore have
  // to come from its own table.
  Put(lists, o);
  ASSERT_EQ(lists.conditional.Count(), 1);
  EXPECT_EQ(lists.conditional.Rows().At(1)[5].text, "最新价大于等于条件价");
  EXPECT_EQ(lists.conditional.Rows().At(1)[6].text, "3590");
  Set(o.OrderSysID, "1002");
  o.ContingentCondition = THOST_FTDC_CC_Touch;
  Put(lists, o);
  EXPECT_EQ(lists.conditional.Rows().At(2)[5].text, "止损");
}

TEST(InstrumentList, OptionsShownOnlyWithTheFlag) {
  struct Case {
    char productClass;
    bool showOptions;
    bool listed;
  };
  // The flag matters for options alone; futures and combinations are listed even when it is off.
  const Case cases[] = {{THOST_FTDC_PC_Options, false, false},
                        {THOST_FTDC_PC_Options, true, true},
                        {THOST_FTDC_PC_Futures, false, true},
                        {THOST_FTDC_PC_Combination, false, true}};
  for (const Case& c : cases) {
    CThostFtdcInstrumentField i{};
    i.ProductClass = c.productClass;
    EXPECT_EQ(ShowsInstrument(i, c.showOptions), c.listed) << c.productClass;
  }
  CThostFtdcInstrumentField i{};
  i.LongMarginRatio = 0.12;
  i.ShortMarginRatio = 0.1;
  // One cell holds both margin ratios, long before short.
  EXPECT_EQ(Prepare(InstrumentsTable(), i).cells[8].text, "0.12/0.1");
}

TEST(OutputList, ShowsOnlyTheKindAskedForWithCodesExplained) {
  OutputModel output;
  output.Show(OutputKind::BrokerParams);
  EXPECT_EQ(output.Columns().titles.size(), 6u);
  CThostFtdcExchangeField exchange{};
  // The output list is showing broker parameters, so a record of another kind is turned down. The
  // count of 1 further down confirms that it left no row behind.
  EXPECT_FALSE(output.Offer(Prepare(OutputTable(OutputKind::Exchanges), OutputRecord{exchange})));
  CThostFtdcBrokerTradingParamsField params{};
  Set(params.InvestorID, "100001");
  params.MarginPriceType = THOST_FTDC_MPT_PreSettlementPrice;
  params.Algorithm = THOST_FTDC_AG_All;
  params.AvailIncludeCloseProfit = THOST_FTDC_ICP_Include;
  params.OptionRoyaltyPriceType = 'Z';  // a code without a known meaning shows as it is
  EXPECT_TRUE(output.Offer(Prepare(OutputTable(OutputKind::BrokerParams), OutputRecord{params})));
  ASSERT_EQ(output.Count(), 1);
  // A known code is shown as its meaning with the raw code in brackets, so the (0) after the last
  // text is the code for "included", not a false value. The empty second text is a field the test
  // left blank.
  EXPECT_EQ(Texts(output.Rows().At(1)),
            (std::vector<std::string>{"100001", "", "昨结算价(1)", "浮盈浮亏都计算(1)", "Z", "包含(0)"}));
  CThostFtdcTradingCodeField code{};
  code.ClientIDType = THOST_FTDC_CIDT_Speculation;
  code.IsActive = 1;
  // Switching the kind empties the list, so rows made for one set of columns never appear under
  // the titles of another.
  output.Show(OutputKind::TradingCodes);
  EXPECT_EQ(output.Count(), 0);
  output.Offer(Prepare(OutputTable(OutputKind::TradingCodes), OutputRecord{code}));
  const Cells cells = output.Rows().At(1);
  EXPECT_EQ(cells[5].text, "投机(1)");
  EXPECT_EQ(cells[6].text, "是(1)");
}

TEST(Models, WholeResultsKeepRecordsBesideTheirRows) {
  ListModel<OrderRecord> cached(OrdersTable(kCachedOrdersList));
  auto a = Order(THOST_FTDC_OST_AllTraded, THOST_FTDC_CC_Immediately, "1");
  auto b = Order(THOST_FTDC_OST_AllTraded, THOST_FTDC_CC_Immediately, "2");
  auto a2 = a;
  Set(a2.StatusMsg, "全部成交");
  // a2 has the key of a, so the later record takes over the earlier one's place: the result is a2,
  // b, not b, a2. The record and its row must both be the later one.
  cached.SetAll({{a, ""}, {b, ""}, {a2, ""}});
  ASSERT_EQ(cached.Count(), 2);
  EXPECT_STREQ(cached.At(1)->order.OrderSysID, "1");
  EXPECT_EQ(FieldText(cached.At(1)->order.StatusMsg), "全部成交");
  EXPECT_STREQ(cached.At(2)->order.OrderSysID, "2");
  cached.Rows().Select(2);
  EXPECT_STREQ(cached.Selected()->order.OrderSysID, "2");
  // Removing row 1 moves order 2 up to row 1. The selection has to move with it from 2 to 1, or
  // Selected would point past the end or at another order.
  cached.Remove(RecordedOrderKey(a));
  EXPECT_STREQ(cached.At(1)->order.OrderSysID, "2");
  EXPECT_STREQ(cached.Selected()->order.OrderSysID, "2");
}

TEST(NumberTexts, FormsAndAbsentValues) {
  const double nan = std::numeric_limits<double>::quiet_NaN();
  const double inf = std::numeric_limits<double>::infinity();
  struct Case {
    std::string got, want;
  };
  // CTP sends DBL_MAX for a price that is absent, so it is shown as "--", like NaN and infinity.
  // Rounding comes before the sign is shown: -0.001 gives 0.00 and -0.2 gives 0, with no minus.
  // FixedNumber takes the number of decimals, so 3540.3999999999996 with 1 gives 3540.4.
  const Case cases[] = {
      {PlainNumber(3512.5), "3512.5"},
      {PlainNumber(0.12), "0.12"},
      {PlainNumber(100), "100"},
      {PlainNumber(3512.2), "3512.2"},
      {PlainNumber(nan), "--"},
      {PlainNumber(DBL_MAX), "--"},
      {PlainNumber(-inf), "--"},
      {TwoDecimals(3600), "3600.00"},
      {TwoDecimals(-0.001), "0.00"},
      {TwoDecimals(-150), "-150.00"},
      {TwoDecimals(DBL_MAX), "--"},
      {NoDecimals(72000.6), "72001"},
      {NoDecimals(-0.2), "0"},
      {NoDecimals(DBL_MAX), "--"},
      {FixedNumber(3540.3999999999996, 1), "3540.4"},
      {FixedNumber(DBL_MAX, 1), "--"},
      {FixedNumber(3512.25, 2), "3512.25"},
  };
  for (const Case& c : cases) EXPECT_EQ(c.got, c.want);
  // An absent price in a record shows "--" in its cell.
  CThostFtdcOrderField o = Order(THOST_FTDC_OST_NoTradeQueueing, THOST_FTDC_CC_Immediately);
  o.LimitPrice = DBL_MAX;
  EXPECT_EQ(Prepare(OrdersTable(kTodayOrdersList), OrderRecord{o, ""}).cells[5].text, "--");
}

}  // namespace
}  // namespace orvex::client
