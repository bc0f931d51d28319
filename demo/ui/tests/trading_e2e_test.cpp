// Trading from the client's screens against the simulated front: orders at the price types,
// cancels, reverse, close-all, stop orders, parked orders, the statement and password changes.
#include <QElapsedTimer>
#include <QLineEdit>
#include <QTimer>
#include <optional>

#include "demo/ui/tests/e2e_fixture.h"

namespace orvex::client::ui {
namespace {

using testing::Choose;
using testing::Click;
using testing::Type;
using testing::WaitFor;

class TradingE2E : public ClientOnFront {
 protected:
  void SetUp() override {
    StartClient();
    LogInAndConfirm();
  }
  // Clicks a row of a list as the user does (selection and the list's callback).
  void ClickRow(int list, int number) {
    ListGrid& grid = List(list);
    grid.SelectRow(number);
    W().Tabs()->OnListEvent(list, ListGrid::kClick, number);
  }
  void DoubleClickRow(int list, int number) {
    List(list).SelectRow(number);
    W().Tabs()->OnListEvent(list, ListGrid::kDoubleClick, number);
  }
  const ClientLists& Lists() { return W().Core().Lists(); }
  // The last trade of the account, once `n` trades arrived.
  std::optional<CThostFtdcTradeField> NthTrade(std::size_t n) {
    if (!WaitFor([&] { return Lists().todayTrades.Records().size() >= n; })) return std::nullopt;
    return Lists().todayTrades.Records()[n - 1].trade;
  }
  // The row of the positions list of `instrument` dated `date`, 0 when there is none.
  int PositionRow(const std::string& instrument, char date) {
    const auto& rows = Lists().positions.Records();
    for (std::size_t i = 0; i < rows.size(); ++i) {
      if (FieldText(rows[i].position.InstrumentID) == instrument && rows[i].position.PositionDate == date) {
        return static_cast<int>(i) + 1;
      }
    }
    return 0;
  }
  // A stop-loss of one lot on the only lot of the details list; true once it is working.
  bool SetStopLoss(double stop) {
    W().Tabs()->setCurrentIndex(TradingTabs::kDetails);
    if (!WaitFor([this] { return List(kDetailsList).Count() == 1; })) return false;
    ClickRow(kDetailsList, 1);
    Choose(&W(), "组合框_持仓止损止盈", "止损");
    Type(&W(), "编辑框_持仓止损止盈价", QString::number(stop));
    Type(&W(), "编辑框_持仓止损止盈量", "1");
    return Click(&W(), "按钮_止损止盈") && WaitFor([this] { return List(kConditionalList).Count() == 1; });
  }
  // Ends the trading day; the client logs in again by itself and confirms the new statement.
  bool Settle() {
    const std::string day = W().Core().State().CurrentLogin().tradingDay;
    if (front_.Ctl({"settle"}).exit_code != 0) return false;
    if (!WaitFor([&] { return W().Core().State().CurrentLogin().tradingDay != day && W().Core().State().frontReady; },
                 30000)) {
      return false;
    }
    return client_->ConfirmSettlement();
  }
};

// With "平空" selected, 开多 at 对手价 still buys at the ask and 开空 sells at the bid: both fill
// against the book at once.
TEST_F(TradingE2E, OppositePriceIsTheOtherSideOfTheButtonsOrder) {
  const std::string code = client_->Current();
  Choose(&W(), "组合框_限价价格类别", "对手价");
  Choose(&W(), "组合框_限价平仓类型", "平空");
  const double ask = W().Core().Desk().Board().market.AskPrice1;
  const double bid = W().Core().Desk().Board().market.BidPrice1;
  Type(&W(), "编辑框_限价报单数量", "1");
  Click(&W(), "报单_开多");
  const auto bought = NthTrade(1);
  ASSERT_TRUE(bought);
  EXPECT_EQ(bought->Direction, '0');
  EXPECT_DOUBLE_EQ(bought->Price, ask);
  // The trade refreshes what may be closed: one lot long.
  EXPECT_TRUE(WaitFor([&] { return W().Quote()->Figures().trading[3].value == "≤1"; }))
      << W().Quote()->Figures().trading[3].value;
  Click(&W(), "报单_开空");
  const auto sold = NthTrade(2);
  ASSERT_TRUE(sold);
  EXPECT_DOUBLE_EQ(sold->Price, bid);
  EXPECT_EQ(List(kPendingList).Count(), 0);
}

// SHFE keeps today's lots apart: the older row's double click closes the older lots, and a stop
// on a lot opened today goes out with close-today, which the front takes.
TEST_F(TradingE2E, ShfeRowsAndStopsCloseTheLotsTheyShow) {
  const std::string rb = Listed("rb");
  ASSERT_TRUE(BuyAtOpposite(rb, 2));
  ASSERT_TRUE(Settle());
  ASSERT_TRUE(client_->WaitMarket());
  ASSERT_TRUE(BuyAtOpposite(rb, 1));
  ASSERT_TRUE(WaitFor([&] { return PositionRow(rb, '1') > 0 && PositionRow(rb, '2') > 0; }));
  // The older row holds 2 lots: a double click closes those, with the sizing at 全仓.
  DoubleClickRow(kPositionsList, PositionRow(rb, '2'));
  EXPECT_TRUE(WaitFor([&] {
    const Holding h = HoldingOf(Lists().positions.Records(), rb, true);
    return h.older == 0 && h.today == 1;
  })) << "lots left: "
      << Lots(rb, true);

  // A stop-loss on today's lot: close-today, accepted, and it closes the lot when touched.
  W().Tabs()->setCurrentIndex(TradingTabs::kDetails);
  ASSERT_TRUE(WaitFor([this] { return List(kDetailsList).Count() == 1; }));
  ClickRow(kDetailsList, 1);
  const double last = W().Core().Desk().Board().market.LastPrice;
  const double tick = W().Core().Desk().Board().instrument.PriceTick;
  Choose(&W(), "组合框_持仓止损止盈", "止损");
  Type(&W(), "编辑框_持仓止损止盈价", QString::number(last - 5 * tick));
  ASSERT_TRUE(Click(&W(), "按钮_止损止盈"));
  ASSERT_TRUE(WaitFor([this] { return List(kConditionalList).Count() == 1; }));
  EXPECT_EQ(Lists().conditional.At(1)->order.CombOffsetFlag[0], '3');
  const auto price = [&](double ticks) { return PlainNumber(last + ticks * tick); };
  ASSERT_EQ(
      front_.Ctl({"quote", "--instrument", rb, "--last", price(-5), "--bid", price(-5), "--ask", price(-4)}).exit_code,
      0);
  EXPECT_TRUE(WaitFor([&] { return Lots(rb, true) == 0; }));
  EXPECT_TRUE(client_->Prompts().informs.empty());
}

// A limit price typed for one contract is not carried to the next: 设定 gives the box the new
// contract's price, unless the trader types one before its market arrives.
TEST_F(TradingE2E, ANewContractStartsTheLimitBoxAtItsOwnPrice) {
  const std::string current = client_->Current();
  const std::string other = Listed("FG");
  ASSERT_NE(other, current);
  Choose(&W(), "组合框_限价价格类别", "限价");
  Type(&W(), "编辑框_限价报单价格", "1.5");
  Type(&W(), "编辑框_限价名称代码", QString::fromStdString(other));
  Click(&W(), "按钮_报限价合约设定");
  ASSERT_TRUE(WaitFor([&] { return FieldText(W().Core().Desk().Board().market.InstrumentID) == other; }));
  const auto& market = W().Core().Desk().Board().market;
  const double tick = W().Core().Desk().Board().instrument.PriceTick;
  EXPECT_EQ(testing::Find<QLineEdit>(&W(), "编辑框_限价报单价格")->text().toStdString(),
            client::PriceText(market.LastPrice, tick));

  Type(&W(), "编辑框_限价名称代码", QString::fromStdString(current));
  Click(&W(), "按钮_报限价合约设定");
  Type(&W(), "编辑框_限价报单价格", "2.5");
  ASSERT_TRUE(WaitFor([&] { return FieldText(W().Core().Desk().Board().market.InstrumentID) == current; }));
  EXPECT_EQ(testing::Find<QLineEdit>(&W(), "编辑框_限价报单价格")->text(), "2.5") << "the typed price stands";
}

// The conditional form sends for the contract in its own box, not the current one.
TEST_F(TradingE2E, ConditionalOrderGoesOutForItsOwnContract) {
  const std::string current = client_->Current();
  const std::string other = Listed("FG");
  ASSERT_NE(other, current);
  // The other contract's price, read from the quote board, then back to the current one.
  double otherLast = 0;
  for (const std::string& code : {other, current}) {
    Type(&W(), "编辑框_限价名称代码", QString::fromStdString(code));
    Click(&W(), "按钮_报限价合约设定");
    ASSERT_TRUE(WaitFor([&] { return FieldText(W().Core().Desk().Board().market.InstrumentID) == code; }));
    if (code == other) otherLast = W().Core().Desk().Board().market.LastPrice;
  }
  Type(&W(), "编辑框_条件单委托价", QString::number(otherLast));
  Type(&W(), "编辑框_条件单合约代码", QString::fromStdString(other));
  Type(&W(), "编辑框_条件单触发价", QString::number(otherLast * 2));
  Choose(&W(), "组合框_条件单开平", "开仓");
  ASSERT_TRUE(Click(&W(), "按钮_条件单委托"));
  ASSERT_TRUE(WaitFor([this] { return List(kConditionalList).Count() == 1; }));
  EXPECT_EQ(FieldText(Lists().conditional.At(1)->order.InstrumentID), other);
  // A half lot is no volume: refused with a reason, nothing sent.
  Type(&W(), "编辑框_条件单数量", "0.5");
  Click(&W(), "按钮_条件单委托");
  ASSERT_FALSE(client_->Prompts().informs.empty());
  EXPECT_EQ(client_->Prompts().informs.back().text, "条件单数量须为大于0的整数！");
}

TEST_F(TradingE2E, OppositePriceFillsAndRestingOrderIsCancelled) {
  const std::string code = client_->Current();
  ASSERT_TRUE(BuyAtOpposite(code, 1));
  EXPECT_TRUE(WaitFor([this] { return List(kTodayTradesList).Count() == 1; }));
  EXPECT_EQ(RowsWith(kTodayOrdersList, 10, "全部成交"), 1);

  // A limit order well below the market rests, shows as pending and is cancelled from there.
  const double last = W().Core().Desk().Board().market.LastPrice;
  const double tick = W().Core().Desk().Board().instrument.PriceTick;
  Choose(&W(), "组合框_限价价格类别", "限价");
  Type(&W(), "编辑框_限价报单价格", QString::number(last - 10 * tick + 0.2 * tick));  // off the tick: rounded
  Click(&W(), "报单_开多");
  ASSERT_TRUE(WaitFor([this] { return List(kPendingList).Count() == 1; }));
  EXPECT_EQ(Cell(kPendingList, 1, 5), PlainNumber(last - 10 * tick));
  List(kPendingList).SelectRow(1);
  ASSERT_TRUE(Click(&W(), "按钮_选中撤单"));
  EXPECT_TRUE(
      WaitFor([this] { return List(kPendingList).Count() == 0 && RowsWith(kTodayOrdersList, 10, "已撤单") == 1; }));
  EXPECT_TRUE(client_->Prompts().informs.empty());
}

TEST_F(TradingE2E, ReverseLeavesTheOppositePosition) {
  const std::string code = client_->Current();
  ASSERT_TRUE(BuyAtOpposite(code, 2));
  W().Tabs()->setCurrentIndex(TradingTabs::kDetails);
  ASSERT_TRUE(WaitFor([this] { return List(kDetailsList).Count() == 1; }));
  ClickRow(kDetailsList, 1);
  ASSERT_TRUE(Click(&W(), "按钮_持仓反手"));
  EXPECT_TRUE(WaitFor([&] { return Lots(code, false) == 2 && Lots(code, true) == 0; }));
}

// Two instruments, neither of them current, one of them on an exchange that closes today's
// lots apart: both close, and the window keeps answering while their markets are awaited.
TEST_F(TradingE2E, CloseAllClosesEveryInstrumentWithoutHoldingTheWindow) {
  const std::string shfe = Listed("rb");
  const std::string czce = Listed("FG");
  ASSERT_FALSE(shfe.empty());
  ASSERT_FALSE(czce.empty());
  ASSERT_TRUE(BuyAtOpposite(shfe, 2));
  ASSERT_TRUE(BuyAtOpposite(czce, 1));
  const std::string third = Listed("SA", 1);
  Type(&W(), "编辑框_限价名称代码", QString::fromStdString(third));
  Click(&W(), "按钮_报限价合约设定");
  ASSERT_EQ(client_->Current(), third);

  W().Tabs()->setCurrentIndex(TradingTabs::kDetails);
  ASSERT_TRUE(WaitFor([this] { return List(kDetailsList).Count() == 2; }));
  QElapsedTimer clock;
  qint64 last = 0, longest = 0;
  QTimer ticker;
  ticker.setInterval(5);
  QObject::connect(&ticker, &QTimer::timeout, [&] {
    longest = std::max(longest, clock.elapsed() - last);
    last = clock.elapsed();
  });
  clock.start();
  ticker.start();
  ASSERT_TRUE(Click(&W(), "按钮_持仓清空"));
  EXPECT_TRUE(WaitFor([&] { return Lots(shfe, true) == 0 && Lots(czce, true) == 0; }));
  ticker.stop();
  EXPECT_LT(longest, 250) << "the window thread was held for " << longest << " ms";
  EXPECT_TRUE(client_->Prompts().informs.empty());
}

TEST_F(TradingE2E, StopLossWaitsAndTriggersWhenTheMarketFalls) {
  const std::string code = client_->Current();
  ASSERT_TRUE(BuyAtOpposite(code, 1));
  const double last = client_->Market().LastPrice;
  const double tick = client_->Instrument().PriceTick;
  ASSERT_TRUE(SetStopLoss(last - 5 * tick));
  const int tradesBefore = List(kTodayTradesList).Count();
  const auto price = [&](double ticks) { return PlainNumber(last + ticks * tick); };
  // The market touches the stop price, with a buyer there for the stop's limit price.
  const auto moved =
      front_.Ctl({"quote", "--instrument", code, "--last", price(-5), "--bid", price(-5), "--ask", price(-4)});
  ASSERT_EQ(moved.exit_code, 0) << moved.err;
  EXPECT_TRUE(WaitFor([&] {
    return List(kConditionalList).Count() == 0 && List(kTodayTradesList).Count() > tradesBefore &&
           Lots(code, true) == 0;
  })) << List(kConditionalList).Count()
      << " conditional, " << List(kTodayTradesList).Count() << " trades, " << Lots(code, true) << " lots";
}

// A stop-loss whose stop the market jumps past still fills: it goes out at the day's limit once
// triggered, and the exchange fills it at the book (a limit at the stop price would rest).
TEST_F(TradingE2E, StopLossFillsThroughAGap) {
  const std::string code = client_->Current();
  ASSERT_TRUE(BuyAtOpposite(code, 1));
  const double last = client_->Market().LastPrice;
  const double tick = client_->Instrument().PriceTick;
  ASSERT_TRUE(SetStopLoss(last - 5 * tick));
  // The confirmation named what goes out.
  EXPECT_TRUE(client_->Prompts().confirms.back().text.contains(QString::fromStdString(code)));
  const auto price = [&](double ticks) { return PlainNumber(last + ticks * tick); };
  ASSERT_EQ(
      front_.Ctl({"market", "--pause"}).exit_code, 0);
  const auto moved =
      front_.Ctl({"quote", "--instrument", code, "--last", price(-15), "--bid", price(-15), "--ask", price(-14)});
  ASSERT_EQ(moved.exit_code, 0) << moved.err;
  EXPECT_TRUE(WaitFor([&] { return Lots(code, true) == 0; })) << Lots(code, true) << " lots left";
  const auto fill = NthTrade(2);
  ASSERT_TRUE(fill);
  EXPECT_DOUBLE_EQ(fill->Price, last - 15 * tick);
}

// A refusal names its own order, once, also among orders in flight; a stop-loss the front
// refuses when it triggers (its lot was closed by hand) is shown as prominently as one refused
// at once.
TEST_F(TradingE2E, ARefusalNamesItsOrderOnce) {
  const std::string code = client_->Current();
  ASSERT_TRUE(BuyAtOpposite(code, 1));
  const double last = client_->Market().LastPrice;
  const double tick = client_->Instrument().PriceTick;
  ASSERT_EQ(front_.Ctl({"market", "--pause"}).exit_code, 0);
  MessageLog& messages = W().Core().Messages();
  const int listed = W().Core().Lists().messages.Count();
  // Three orders at once; the middle one closes more than is held.
  const double low = last - 10 * tick;
  const Ticket rest{Ticket::Kind::Limit, code, "", Side::Buy, Offset::Open, low, 1};
  const Ticket tooMany{Ticket::Kind::Limit, code, "", Side::Sell, Offset::Close, last + 10 * tick, 5};
  ASSERT_TRUE(W().Core().Desk().Execute(Decision{{rest, tooMany, rest}, std::nullopt}));
  ASSERT_TRUE(WaitFor([&] { return messages.Unseen().size() == 1 && List(kPendingList).Count() == 2; }));
  testing::Pump(500);
  ASSERT_EQ(messages.Unseen().size(), 1u);
  EXPECT_NE(messages.Unseen()[0].text.find(Describe(tooMany)), std::string::npos) << messages.Unseen()[0].text;
  EXPECT_EQ(W().Core().Lists().messages.Count(), listed + 1) << "one entry for the refusal";
  messages.MarkSeen();

  ASSERT_TRUE(SetStopLoss(last - 5 * tick));
  // The lot is closed by hand; the stop stays working until it triggers.
  const Ticket byHand{Ticket::Kind::Limit, code, "", Side::Sell, Offset::Close, client_->Market().BidPrice1, 1};
  const auto price = [&](double ticks) { return PlainNumber(last + ticks * tick); };
  ASSERT_EQ(
      front_.Ctl({"quote", "--instrument", code, "--last", price(0), "--bid", price(0), "--ask", price(1)}).exit_code, 0);
  ASSERT_TRUE(W().Core().Desk().Execute(Decision{{byHand}, std::nullopt}));
  ASSERT_TRUE(WaitFor([&] { return Lots(code, true) == 0; }));
  ASSERT_EQ(
      front_.Ctl({"quote", "--instrument", code, "--last", price(-6), "--bid", price(-6), "--ask", price(-5)}).exit_code,
      0);
  ASSERT_TRUE(WaitFor([&] { return !messages.Unseen().empty(); }))
      << "the stop's refusal is not in the banner; list: " << W().Core().Lists().messages.Records().front().text;
  EXPECT_NE(messages.Unseen()[0].text.find("止损单"), std::string::npos) << messages.Unseen()[0].text;
}

// 反手 opens only what its close fills: a close that rests opens nothing; once it fills, as
// many lots open the other way.
TEST_F(TradingE2E, AReversalWhoseCloseRestsOpensNothing) {
  const std::string code = client_->Current();
  ASSERT_TRUE(BuyAtOpposite(code, 2));
  const double last = client_->Market().LastPrice;
  const double tick = client_->Instrument().PriceTick;
  ASSERT_EQ(front_.Ctl({"market", "--pause"}).exit_code, 0);
  // A close above the book: it rests.
  const double high = last + 10 * tick;
  const Ticket close{Ticket::Kind::Limit, code, "", Side::Sell, Offset::Close, high, 2};
  const Ticket open{Ticket::Kind::Limit, code, "", Side::Sell, Offset::Open, high, 2};
  ASSERT_TRUE(W().Core().Desk().ExecuteReverse(Decision{{close, open}, std::nullopt}));
  ASSERT_TRUE(WaitFor([this] { return List(kPendingList).Count() == 1; }));
  testing::Pump(1500);
  EXPECT_EQ(Lots(code, false), 0) << "the close rests: nothing opened";
  EXPECT_EQ(List(kPendingList).Count(), 1);
  // The market comes up to it: the close fills, and two lots open short.
  const auto price = [&](double ticks) { return PlainNumber(last + ticks * tick); };
  ASSERT_EQ(
      front_.Ctl({"quote", "--instrument", code, "--last", price(10), "--bid", price(10), "--ask", price(11)}).exit_code,
      0);
  EXPECT_TRUE(WaitFor([&] { return Lots(code, true) == 0 && Lots(code, false) == 2; }))
      << Lots(code, true) << " long, " << Lots(code, false) << " short";
}

// The conditional order takes open/close and side from its own boxes, whatever the order area
// says; a take-profit on a short position buys.
TEST_F(TradingE2E, ConditionalAndTakeProfitOrdersTakeTheirSides) {
  const std::string code = client_->Current();
  ASSERT_TRUE(BuyAtOpposite(code, 1));
  const double last = W().Core().Desk().Board().market.LastPrice;
  const double tick = W().Core().Desk().Board().instrument.PriceTick;
  // A conditional close of the long position; the order area says "平空" and that must not count.
  Choose(&W(), "组合框_限价价格类别", "限价");
  Choose(&W(), "组合框_限价平仓类型", "平空");
  Type(&W(), "编辑框_条件单委托价", QString::number(last + 30 * tick));
  Type(&W(), "编辑框_条件单触发价", QString::number(last + 30 * tick));
  Choose(&W(), "组合框_条件单触发条件", "最新价大于等于条件价");
  Choose(&W(), "组合框_条件单开平", "平仓");
  Choose(&W(), "组合框_条件单买卖", "卖");
  ASSERT_TRUE(Click(&W(), "按钮_条件单委托"));
  ASSERT_TRUE(WaitFor([this] { return List(kConditionalList).Count() == 1; }));
  EXPECT_EQ(Cell(kConditionalList, 1, 3), "平");
  EXPECT_EQ(Cell(kConditionalList, 1, 4), "卖");

  // A short position, then a take-profit on its detail row: it buys.
  Choose(&W(), "组合框_限价价格类别", "对手价");
  Type(&W(), "编辑框_限价报单数量", "1");
  Click(&W(), "报单_开空");
  ASSERT_TRUE(WaitFor([&] { return Lots(code, false) == 1; }));
  W().Tabs()->setCurrentIndex(TradingTabs::kDetails);
  ASSERT_TRUE(WaitFor([this] { return List(kDetailsList).Count() == 2; }));
  const int shortRow = Cell(kDetailsList, 1, 3) == "卖" ? 1 : 2;
  ClickRow(kDetailsList, shortRow);
  Choose(&W(), "组合框_持仓止损止盈", "止盈");
  Type(&W(), "编辑框_持仓止损止盈价", QString::number(last - 30 * tick));
  ASSERT_TRUE(Click(&W(), "按钮_止损止盈"));
  ASSERT_TRUE(WaitFor([this] { return List(kConditionalList).Count() == 2; }));
  EXPECT_EQ(Cell(kConditionalList, 2, 3), "平");
  EXPECT_EQ(Cell(kConditionalList, 2, 4), "买");
  EXPECT_EQ(client_->Prompts().confirms.back().text.toStdString().rfind("您是否确定对当前持仓设置止盈？", 0), 0u);
}

TEST_F(TradingE2E, ParkedOrderIsListedAndDeleted) {
  W().Tabs()->setCurrentIndex(TradingTabs::kParked);
  const auto* code = testing::Find<QLineEdit>(&W(), "编辑框_预埋单合约代码");
  EXPECT_EQ(code->text().toStdString(), client_->Current());
  ASSERT_TRUE(Click(&W(), "按钮_预埋单委托"));
  ASSERT_TRUE(WaitFor([this] { return List(kParkedList).Count() == 1; }));
  ClickRow(kParkedList, 1);
  ASSERT_TRUE(Click(&W(), "按钮_删除预埋单"));
  // The front keeps a deleted parked order, marked deleted ('3').
  EXPECT_TRUE(WaitFor([this] { return Cell(kParkedList, 1, 10) == "已删除(3)"; })) << Cell(kParkedList, 1, 10);
}

TEST_F(TradingE2E, StatementFromTheFrontIsStoredAndReadBackFromTheFile) {
  W().Tabs()->setCurrentIndex(TradingTabs::kSettlement);
  auto* text = testing::Find<QPlainTextEdit>(&W(), "编辑框_结算单信息");
  ASSERT_TRUE(Click(&W(), "按钮_请求接口结算单"));
  ASSERT_TRUE(WaitFor([&] { return text->toPlainText().contains("Settlement Statement"); }));
  const QString fromFront = text->toPlainText();
  std::string day;
  ASSERT_TRUE(WaitFor([&] {
    for (const QString& name : QDir(QDir(work_.path()).filePath("UserTardeingData")).entryList({"DSS_*.dat"})) {
      day = name.mid(4, 8).toStdString();
    }
    return !day.empty();
  }));
  Type(&W(), "编辑框_查询结算单交易日", QString::fromStdString(day));
  ASSERT_TRUE(Click(&W(), "按钮_取交易日结算单"));
  EXPECT_TRUE(text->toPlainText().contains("Settlement Statement"));
  Type(&W(), "编辑框_查询结算单交易日", "19990101");
  Click(&W(), "按钮_取交易日结算单");
  EXPECT_EQ(text->toPlainText(), "没有找到指定交易日的结算单信息！");
}

TEST_F(TradingE2E, ChangedLoginPasswordIsTheOneThatLogsIn) {
  auto& prompts = client_->Prompts();
  // Two seconds after the login the client asks again whether the day's statement is confirmed,
  // and that answer writes the status bar too: it must be in before this test reads the bar.
  ASSERT_TRUE(WaitFor([&] { return List(kConfigOutputList).Count() >= 2 || !prompts.informs.empty(); }));
  prompts.answers.push_back({true, "NewPass-2468"});
  ASSERT_TRUE(Click(&W(), "按钮_修改账户密码"));
  ASSERT_EQ(prompts.asked.size(), 1u);
  EXPECT_TRUE(prompts.askedMasked[0]);
  EXPECT_EQ(prompts.askedInitial[0], orvex::test::kDemoPassword);
  ASSERT_TRUE(WaitFor([this] { return W().StatusText() == "交易账户密码修改成功"; }))
      << "status: " << W().StatusText().toStdString();
  EXPECT_EQ(W().Core().State().Password(), "NewPass-2468");

  // Another program logging in now needs the new password.
  QTemporaryDir flow;
  orvex::test::Client other(front_.address(), flow.path().toStdString() + "/");
  ASSERT_TRUE(other.WaitConnected());
  ASSERT_EQ(other.Authenticate(), 0);
  EXPECT_NE(other.Login("100001", orvex::test::kDemoPassword), 0);
  EXPECT_EQ(other.Login("100001", "NewPass-2468"), 0);

  // Cancelling the first box of the funds password change sends nothing.
  prompts.answers.push_back({false, ""});
  Click(&W(), "按钮_修改资金密码");
  EXPECT_EQ(prompts.asked.size(), 2u);
}

}  // namespace
}  // namespace orvex::client::ui
