/*
 * Turns trading records into the rows of the client's lists. Column arrays make each cell's text
 * and colour, key functions name the row a record belongs to, and the ListTable objects join the
 * two for each list. The Put functions at the end then use a record's state and key to store its
 * row or take it away. The column arrays must stay above the tables built from them, because
 * objects in one source file are initialised from top to bottom.
 */
#include "demo/core/list_models.h"

#include <array>
#include <cstring>

#include "ThostFtdcUserApiDataType.h"
#include "demo/core/gbk.h"

namespace orvex::client {
namespace {

// The field is taken as a reference to an array, not as a pointer, so its size is not lost on the
// way to FieldText. One helper thus serves text fields of different lengths.
template <std::size_t N>
Cell Text(const char (&field)[N], std::uint32_t color = kNoColor) {
  return {FieldText(field), color};
}
Cell Number(long long v) { return {std::to_string(v)}; }
// Prices do not use the two decimals of Money, which would blur a price that moves in ticks of
// 0.005.
Cell Price(double v) { return {PlainNumber(v)}; }
Cell Money(double v) { return {TwoDecimals(v)}; }
// A profit or loss: its sign shown and its colour.
Cell Signed(double v) { return {TwoDecimals(v), SignColor(v)}; }

// Only the open flag counts as 开. The plain close, close-today, close-yesterday and forced-close
// flags all show as 平.
Cell OpenClose(char offset) { return offset == THOST_FTDC_OF_Open ? Cell{"开", kRowRed} : Cell{"平", kRowGreen}; }
Cell BuySell(char direction) { return direction == THOST_FTDC_D_Buy ? Cell{"买", kRowRed} : Cell{"卖", kRowGreen}; }
Cell ProductClass(char productClass) { return {productClass == THOST_FTDC_PC_Futures ? "期货" : "期权"}; }

// A code shown with what it means: "昨结算价(1)"; an unknown code as it is.
struct Meaning {
  // The character as the record carries it, such as '1', not the number 1.
  char code;
  // Points to a string literal, so the tables own nothing and can be constexpr.
  const char* text;
};
// Searches the table from the front. With kParkedStatuses the code '2' gives "已发送(2)", while a
// '9', which is not listed, gives just "9".
template <std::size_t N>
Cell Meant(char code, const Meaning (&meanings)[N]) {
  for (const Meaning& m : meanings) {
    // The std::string must come first: adding "(" to a bare const char* would not compile.
    if (m.code == code) return {std::string(m.text) + "(" + code + ")"};
  }
  // A zero byte is a field left unset. It gives an empty cell, since std::string(1, code) would
  // hold one invisible NUL.
  return {code == '\0' ? std::string() : std::string(1, code)};
}

constexpr Meaning kParkedStatuses[] = {
    {THOST_FTDC_PAOS_NotSend, "未发送"}, {THOST_FTDC_PAOS_Send, "已发送"}, {THOST_FTDC_PAOS_Deleted, "已删除"}};
// The texts follow the meaning of the codes, not the constants' names:
// THOST_FTDC_MPT_SettlementPrice stands for the latest price.
constexpr Meaning kMarginPriceTypes[] = {{THOST_FTDC_MPT_PreSettlementPrice, "昨结算价"},
                                         {THOST_FTDC_MPT_SettlementPrice, "最新价"},
                                         {THOST_FTDC_MPT_AveragePrice, "成交均价"},
                                         {THOST_FTDC_MPT_OpenPrice, "开仓价"}};
// 浮盈 is floating profit and 浮亏 floating loss; each text says which of the two is counted.
constexpr Meaning kAlgorithms[] = {{THOST_FTDC_AG_All, "浮盈浮亏都计算"},
                                   {THOST_FTDC_AG_OnlyLost, "浮盈不计浮亏计"},
                                   {THOST_FTDC_AG_OnlyGain, "浮盈计浮亏不计"},
                                   {THOST_FTDC_AG_None, "浮盈浮亏都不计"}};
constexpr Meaning kRoyaltyPriceTypes[] = {{THOST_FTDC_ORPT_PreSettlementPrice, "昨结算价"},
                                          {THOST_FTDC_ORPT_OpenPrice, "开仓价"},
                                          {THOST_FTDC_ORPT_MaxPreSettlementPrice, "昨结算价与开仓价较大者"}};
constexpr Meaning kCloseProfitInclusion[] = {{THOST_FTDC_ICP_Include, "包含"}, {THOST_FTDC_ICP_NotInclude, "不包含"}};
constexpr Meaning kClientIdTypes[] = {{THOST_FTDC_CIDT_Speculation, "投机"},
                                      {THOST_FTDC_CIDT_Arbitrage, "套利"},
                                      {THOST_FTDC_CIDT_Hedge, "套保"},
                                      {THOST_FTDC_CIDT_MarketMaker, "做市商"}};
// One table serves the position, funds and margin-rate columns of kAlgosColumns. That works
// because the three API types use the same characters for base, DCE and CZCE; a code added to just
// one of them would need a table of its own.
constexpr Meaning kExchangeAlgorithms[] = {
    {THOST_FTDC_HPA_Base, "基本"}, {THOST_FTDC_HPA_DCE, "大商所"}, {THOST_FTDC_HPA_CZCE, "郑商所"}};

// strnlen stops at the field's width, so a field filled to its last byte without a NUL is not read
// past its end. The bytes are copied unconverted, as they serve for keys and not for display.
std::string Part(const char* field, std::size_t width) { return std::string(field, strnlen(field, width)); }
// Supplies the width from the array's type, so callers cannot pass a wrong one.
template <std::size_t N>
std::string Part(const char (&field)[N]) {
  return Part(field, N);
}
// Writes the character's number, so '0' becomes "48" and an unset byte becomes "0" instead of a
// NUL inside the key. The cast keeps bytes above 127 from turning negative where char is signed.
std::string Code(char c) { return std::to_string(static_cast<unsigned char>(c)); }

// ---- positions (101) ----

using P = PositionRecord;
// Each entry is a title, a width and a function that makes the cell from the record. The functions
// capture nothing and depend on the record alone, so a value that a cell needs, such as the
// product name or the multiple, has to be in the record beforehand.
const Column<P> kPositionColumns[] = {
    {"名称", 45, [](const P& r) { return Cell{r.product}; }},
    {"代码", 50, [](const P& r) { return Text(r.position.InstrumentID); }},
    // SHFE and INE answer today's lots and older lots in rows of their own, which a double
    // click closes differently: the row says which it holds.
    {"多空", 40,
     [](const P& r) {
       // The text starts as the side and may get a suffix below: today's long lots on SHFE end as
       // "多头·今" and the older ones as "多头·昨", while a long row on another exchange stays "多头".
       Cell cell = r.position.PosiDirection == THOST_FTDC_PD_Long ? Cell{"多头", kRowRed} : Cell{"空头", kRowGreen};
       const std::string exchange = FieldText(r.position.ExchangeID);
       if (exchange == "SHFE" || exchange == "INE") {
         cell.text += r.position.PositionDate == THOST_FTDC_PSD_Today ? "·今" : "·昨";
       }
       return cell;
     }},
    {"成本价", 60,
     [](const P& r) {
       // Without the instrument's multiple there is no price per unit to show.
       if (r.volumeMultiple == 0 || r.position.Position == 0) return Cell{"--"};
       // The cost is for the whole position, so it is divided by lots and then by units per lot:
       // 700000 over 2 lots of 10 units gives 35000.00. The test above keeps both divisors from
       // being zero.
       return Money(r.position.PositionCost / r.position.Position / r.volumeMultiple);
     }},
    {"数量", 40, [](const P& r) { return Number(r.position.Position); }},
    {"持仓盈亏", 60, [](const P& r) { return Signed(r.position.PositionProfit); }},
    {"平仓盈亏", 60, [](const P& r) { return Signed(r.position.CloseProfit); }},
    {"开仓量", 45, [](const P& r) { return Number(r.position.OpenVolume); }},
    {"平仓量", 45, [](const P& r) { return Number(r.position.CloseVolume); }},
    // The investor's margin, which the account's 当前保证金 adds up; the exchange's is less by the
    // broker's add-on.
    {"占用保证金", 70, [](const P& r) { return Money(r.position.UseMargin); }},
    {"结算价", 60, [](const P& r) { return Money(r.position.SettlementPrice); }},
    {"开仓成本", 70, [](const P& r) { return Cell{NoDecimals(r.position.OpenCost)}; }},
};

// ---- position details (102) ----

using D = DetailRecord;
// The two profit columns read the ByTrade fields, which count from the lot's own open price. For a
// lot held overnight they can differ from the daily marked figures, which count from the previous
// settlement price.
const Column<D> kDetailColumns[] = {
    {"名称", 45, [](const D& r) { return Cell{r.product}; }},
    {"代码", 50, [](const D& r) { return Text(r.detail.InstrumentID); }},
    {"开仓日期", 65, [](const D& r) { return Text(r.detail.OpenDate); }},
    {"买卖", 40, [](const D& r) { return BuySell(r.detail.Direction); }},
    {"开仓价", 58, [](const D& r) { return Money(r.detail.OpenPrice); }},
    {"数量", 40, [](const D& r) { return Number(r.detail.Volume); }},
    {"持仓盈亏", 65, [](const D& r) { return Signed(r.detail.PositionProfitByTrade); }},
    {"平仓盈亏", 65, [](const D& r) { return Signed(r.detail.CloseProfitByTrade); }},
    {"平仓量", 45, [](const D& r) { return Number(r.detail.CloseVolume); }},
    {"结算价", 58, [](const D& r) { return Money(r.detail.SettlementPrice); }},
    {"昨结算价", 58, [](const D& r) { return Money(r.detail.LastSettlementPrice); }},
    {"占用保证金", 70, [](const D& r) { return Money(r.detail.Margin); }},
};

// ---- orders (103, 104, 201, 304) ----

using O = OrderRecord;
// The order cells are written once as named lambdas and shared by the four order lists. Having no
// captures, they convert to the plain function pointers that kOrderCells holds.
constexpr auto kOrderProduct = [](const O& r) { return Cell{r.product}; };
constexpr auto kOrderInstrument = [](const O& r) { return Text(r.order.InstrumentID); };
constexpr auto kOrderTime = [](const O& r) { return Text(r.order.InsertTime); };
// The field has one flag for each leg of a combination; the first one is shown.
constexpr auto kOrderOffset = [](const O& r) { return OpenClose(r.order.CombOffsetFlag[0]); };
constexpr auto kOrderSide = [](const O& r) { return BuySell(r.order.Direction); };
constexpr auto kOrderPrice = [](const O& r) { return Price(r.order.LimitPrice); };
// The volume first ordered, which does not shrink as trades come in; the next cell shows the part
// traded so far.
constexpr auto kOrderVolume = [](const O& r) { return Number(r.order.VolumeTotalOriginal); };
constexpr auto kOrderTraded = [](const O& r) { return Number(r.order.VolumeTraded); };
// Empty until the exchange has numbered the order; the reference in the next cell comes from the
// order's sender.
constexpr auto kOrderSysId = [](const O& r) { return Text(r.order.OrderSysID); };
constexpr auto kOrderRef = [](const O& r) { return Text(r.order.OrderRef); };
constexpr auto kOrderStatus = [](const O& r) { return Text(r.order.StatusMsg); };

// The same cells under each list's titles and widths.
constexpr std::array<std::string_view, 11> kOrderTitles{"名称", "代码", "报单时间", "开平",     "买卖", "价格",
                                                        "数量", "已成", "报单编号", "报单引用", "状态"};
// Differs from kOrderTitles in the first two titles only. The order has to stay the same, as both
// arrays are matched with kOrderCells by position.
constexpr std::array<std::string_view, 11> kCachedOrderTitles{
    "品种名称", "合约代码", "报单时间", "开平", "买卖", "价格", "数量", "已成", "报单编号", "报单引用", "状态"};
// Titles, widths and cells meet by index alone. A column put in here needs its title and width at
// the same place in each order list, and may move the point where kConditionalColumns splits the
// row.
constexpr std::array<Cell (*)(const O&), 11> kOrderCells{kOrderProduct, kOrderInstrument, kOrderTime,   kOrderOffset,
                                                         kOrderSide,    kOrderPrice,      kOrderVolume, kOrderTraded,
                                                         kOrderSysId,   kOrderRef,        kOrderStatus};

// N is deduced from the titles and the cells, which must therefore agree. The widths come as a
// braced list that is not used for the deduction: one number too many does not compile, but one
// too few compiles and leaves the last width 0.
template <class R, std::size_t N>
std::array<Column<R>, N> Zip(const std::array<std::string_view, N>& titles, const std::array<int, N>& widths,
                             const std::array<Cell (*)(const R&), N>& cells) {
  std::array<Column<R>, N> columns{};
  for (std::size_t i = 0; i < N; ++i) columns[i] = {titles[i], widths[i], cells[i]};
  return columns;
}

const auto kPendingColumns = Zip(kOrderTitles, {45, 50, 65, 36, 36, 55, 40, 40, 70, 100, 120}, kOrderCells);
// The conditional list also says what each order waits for, beside its side.
const std::array<Column<O>, 13> kConditionalColumns = [] {
  // Built from the eleven common columns, so the shared cells are not repeated; the two trigger
  // columns then go between them.
  const auto base = Zip(kOrderTitles, {45, 50, 65, 36, 36, 55, 40, 40, 80, 100, 110}, kOrderCells);
  std::array<Column<O>, 13> columns{};
  // The first five columns end with 买卖, at index 4.
  std::copy(base.begin(), base.begin() + 5, columns.begin());
  // Indices 5 and 6 are free for the trigger columns, because the second copy starts at 7.
  columns[5] = {"触发条件", 110, [](const O& r) { return Cell{ConditionText(r.order.ContingentCondition)}; }};
  columns[6] = {"条件价", 55, [](const O& r) { return Price(r.order.StopPrice); }};
  // The remaining six columns, from 价格 on, fill indices 7 to 12, the end of the array. If the
  // split moves, both copies, the two indices and the size 13 must change together.
  std::copy(base.begin() + 5, base.end(), columns.begin() + 7);
  return columns;
}();
const auto kTodayOrderColumns = Zip(kOrderTitles, {45, 50, 65, 36, 36, 55, 40, 40, 90, 90, 140}, kOrderCells);
const auto kCachedOrderColumns = Zip(kCachedOrderTitles, {65, 65, 65, 36, 36, 55, 40, 40, 70, 100, 120}, kOrderCells);

// ---- trades (202, 305) ----

using T = TradeRecord;
constexpr std::array<std::string_view, 11> kTradeTitles{"名称", "代码", "成交日期", "成交时间", "开平",    "买卖",
                                                        "价格", "数量", "类型",     "报单引用", "成交编号"};
// Must keep the order of kTradeTitles, as both go with kTradeCells.
constexpr std::array<std::string_view, 11> kCachedTradeTitles{
    "品种名称", "合约代码", "成交日期", "成交时间", "开平", "买卖", "价格", "数量", "类型", "报单引用", "成交编号"};
// Matched with titles and widths by position, as for the orders. Only the common trade type shows
// as 普通; other types, such as trades from an option exercise, show as 其他.
constexpr std::array<Cell (*)(const T&), 11> kTradeCells{
    [](const T& r) { return Cell{r.product}; },
    [](const T& r) { return Text(r.trade.InstrumentID); },
    [](const T& r) { return Text(r.trade.TradeDate); },
    [](const T& r) { return Text(r.trade.TradeTime); },
    [](const T& r) { return OpenClose(r.trade.OffsetFlag); },
    [](const T& r) { return BuySell(r.trade.Direction); },
    [](const T& r) { return Price(r.trade.Price); },
    [](const T& r) { return Number(r.trade.Volume); },
    [](const T& r) { return Cell{r.trade.TradeType == THOST_FTDC_TRDT_Common ? "普通" : "其他"}; },
    [](const T& r) { return Text(r.trade.OrderRef); },
    [](const T& r) { return Text(r.trade.TradeID, kRowLightGrey); },
};
const auto kTodayTradeColumns = Zip(kTradeTitles, {45, 50, 65, 65, 46, 46, 55, 50, 50, 90, 90}, kTradeCells);
const auto kCachedTradeColumns = Zip(kCachedTradeTitles, {65, 65, 65, 65, 36, 36, 55, 40, 50, 80, 120}, kTradeCells);

// ---- parked orders (105) ----

using K = ParkedRecord;
// The status is a one-character code here, so it goes through Meant, while an order brings its
// status as ready text. The number shown is that of the parked order, not an exchange's order
// number.
const Column<K> kParkedColumns[] = {
    {"名称", 45, [](const K& r) { return Cell{r.product}; }},
    {"代码", 50, [](const K& r) { return Text(r.parked.InstrumentID); }},
    {"报单时间", 65, [](const K& r) { return Text(r.parked.GTDDate); }},
    {"开平", 36, [](const K& r) { return OpenClose(r.parked.CombOffsetFlag[0]); }},
    {"买卖", 36, [](const K& r) { return BuySell(r.parked.Direction); }},
    {"价格", 55, [](const K& r) { return Price(r.parked.LimitPrice); }},
    {"数量", 40, [](const K& r) { return Number(r.parked.VolumeTotalOriginal); }},
    {"交易所", 40, [](const K& r) { return Text(r.parked.ExchangeID, kRowLightGrey); }},
    {"报单编号", 70, [](const K& r) { return Text(r.parked.ParkedOrderID); }},
    {"报单引用", 100, [](const K& r) { return Text(r.parked.OrderRef); }},
    {"状态", 120, [](const K& r) { return Meant(r.parked.Status, kParkedStatuses); }},
};

// ---- reference data (302, 303) ----

using PR = ProductRecord;
// 价格位数 shows the price tick itself, such as 0.2, and not a count of decimals.
const Column<PR> kProductColumns[] = {
    {"品种名称", 130, [](const PR& r) { return Text(r.ProductName); }},
    {"品种代码", 70, [](const PR& r) { return Text(r.ProductID); }},
    {"交易所", 60, [](const PR& r) { return Text(r.ExchangeID); }},
    {"合约乘数", 60, [](const PR& r) { return Number(r.VolumeMultiple); }},
    {"价格位数", 60, [](const PR& r) { return Price(r.PriceTick); }},
    {"最大下单量", 70, [](const PR& r) { return Number(r.MaxLimitOrderVolume); }},
    {"最小下单量", 70, [](const PR& r) { return Number(r.MinLimitOrderVolume); }},
    {"商品乘数", 70, [](const PR& r) { return Price(r.UnderlyingMultiple); }},
    {"品种类型", 60, [](const PR& r) { return ProductClass(r.ProductClass); }},
};

using IR = InstrumentRecord;
// In the margin column the long ratio comes before the slash and the short one after it. Both are
// fractions of the contract's value, so 0.1 means 10%.
const Column<IR> kInstrumentColumns[] = {
    {"合约名称", 90, [](const IR& r) { return Text(r.InstrumentName); }},
    {"合约代码", 90, [](const IR& r) { return Text(r.InstrumentID); }},
    {"交易所", 50, [](const IR& r) { return Text(r.ExchangeID); }},
    {"品种", 50, [](const IR& r) { return Text(r.ProductID); }},
    {"合约乘数", 60, [](const IR& r) { return Number(r.VolumeMultiple); }},
    {"最小价位", 60, [](const IR& r) { return Price(r.PriceTick); }},
    {"最大下单量", 70, [](const IR& r) { return Number(r.MaxLimitOrderVolume); }},
    {"最小下单量", 70, [](const IR& r) { return Number(r.MinLimitOrderVolume); }},
    {"多空保证金率", 80,
     [](const IR& r) { return Cell{PlainNumber(r.LongMarginRatio) + "/" + PlainNumber(r.ShortMarginRatio)}; }},
    {"类型", 50, [](const IR& r) { return ProductClass(r.ProductClass); }},
};

// ---- configuration output (106) ----

using OR = OutputRecord;
// std::get throws std::bad_variant_access when the record holds another type. Each column set
// below can therefore be used only with records of the type it names, which is what the choice by
// kind in OutputTable is for.
template <class F>
const F& As(const OR& r) {
  return std::get<F>(r);
}
using Exchange = CThostFtdcExchangeField;
using TradingCode = CThostFtdcTradingCodeField;
using Params = CThostFtdcBrokerTradingParamsField;
using Algos = CThostFtdcBrokerTradingAlgosField;
using Confirm = CThostFtdcSettlementInfoConfirmField;

// Only the property '1' gives the first text; any other value, an unset byte included, gives the
// second.
const Column<OR> kExchangeColumns[] = {
    {"交易所名称", 240, [](const OR& r) { return Text(As<Exchange>(r).ExchangeName); }},
    {"交易所代码", 120, [](const OR& r) { return Text(As<Exchange>(r).ExchangeID); }},
    {"属性", 120,
     [](const OR& r) { return Cell{As<Exchange>(r).ExchangeProperty == '1' ? "综合交易平台" : "普通交易平台"}; }},
};
const Column<OR> kTradingCodeColumns[] = {
    {"投资者代码", 100, [](const OR& r) { return Text(As<TradingCode>(r).InvestorID); }},
    {"经纪公司", 80, [](const OR& r) { return Text(As<TradingCode>(r).BrokerID); }},
    {"交易所代码", 80, [](const OR& r) { return Text(As<TradingCode>(r).ExchangeID); }},
    {"客户代码", 80, [](const OR& r) { return Text(As<TradingCode>(r).ClientID); }},
    {"营业部编号", 80, [](const OR& r) { return Text(As<TradingCode>(r).BranchID); }},
    {"交易编码类型", 80, [](const OR& r) { return Meant(As<TradingCode>(r).ClientIDType, kClientIdTypes); }},
    {"是否活跃", 55,
     [](const OR& r) {
       // Any nonzero value counts as active, and the number stays visible: 1 gives "是(1)" and 0
       // gives "否(0)".
       const int active = As<TradingCode>(r).IsActive;
       return Cell{std::string(active != 0 ? "是" : "否") + "(" + std::to_string(active) + ")"};
     }},
};
// Each code needs its own table, since the same character differs in meaning between columns: '1'
// is 昨结算价 as a margin price type but 浮盈浮亏都计算 as an algorithm.
const Column<OR> kParamsColumns[] = {
    {"投资者代码", 100, [](const OR& r) { return Text(As<Params>(r).InvestorID); }},
    {"经纪公司", 80, [](const OR& r) { return Text(As<Params>(r).BrokerID); }},
    {"保证金类型", 70, [](const OR& r) { return Meant(As<Params>(r).MarginPriceType, kMarginPriceTypes); }},
    {"盈亏算法", 70, [](const OR& r) { return Meant(As<Params>(r).Algorithm, kAlgorithms); }},
    {"期权权益金类型", 100,
     [](const OR& r) { return Meant(As<Params>(r).OptionRoyaltyPriceType, kRoyaltyPriceTypes); }},
    {"是否包含平仓盈亏", 100,
     [](const OR& r) { return Meant(As<Params>(r).AvailIncludeCloseProfit, kCloseProfitInclusion); }},
};
const Column<OR> kAlgosColumns[] = {
    {"经纪公司", 80, [](const OR& r) { return Text(As<Algos>(r).BrokerID); }},
    {"交易所代码", 80, [](const OR& r) { return Text(As<Algos>(r).ExchangeID); }},
    {"合约代码", 70, [](const OR& r) { return Text(As<Algos>(r).InstrumentID); }},
    {"持仓处理算法", 80, [](const OR& r) { return Meant(As<Algos>(r).HandlePositionAlgoID, kExchangeAlgorithms); }},
    {"资金处理算法", 80,
     [](const OR& r) { return Meant(As<Algos>(r).HandleTradingAccountAlgoID, kExchangeAlgorithms); }},
    {"寻找保证金率", 100, [](const OR& r) { return Meant(As<Algos>(r).FindMarginRateAlgoID, kExchangeAlgorithms); }},
};
// Date and time are those of the investor's confirmation.
const Column<OR> kConfirmColumns[] = {
    {"投资者代码", 120, [](const OR& r) { return Text(As<Confirm>(r).InvestorID); }},
    {"经纪公司", 80, [](const OR& r) { return Text(As<Confirm>(r).BrokerID); }},
    {"结算日期", 80, [](const OR& r) { return Text(As<Confirm>(r).ConfirmDate); }},
    {"结算时间", 80, [](const OR& r) { return Text(As<Confirm>(r).ConfirmTime); }},
    {"结算编号", 80, [](const OR& r) { return Number(As<Confirm>(r).SettlementID); }},
};

// ---- messages (107) ----

using M = Message;
// Code 0 leaves its cell empty, so a number in that column always means a nonzero code.
const Column<M> kMessageColumns[] = {
    {"时间", 60, [](const M& m) { return Cell{m.time}; }},
    {"来源", 90, [](const M& m) { return Cell{m.source}; }},
    {"代码", 40, [](const M& m) { return m.code == 0 ? Cell{""} : Cell{std::to_string(m.code)}; }},
    {"内容", 420,
     [](const M& m) {
       // Only notes keep the default colour; a message kind added later would be red until it is
       // named here.
       return Cell{m.text, m.kind == MessageKind::Note ? kNoColor : kRowRed};
     }},
};

// The pending, conditional and today lists must share this one key: PutOrder removes a finished
// order from two of them by the key it was prepared with.
std::string OrderKeyOf(const O& r) { return OrderKey(r.order); }
std::string TradeKeyOf(const T& r) { return TradeKey(r.trade); }

// Each table joins a list's id, its columns and the function that makes a record's key.
const ListTable<P> kPositionsTable{kPositionsList, kPositionColumns, [](const P& r) { return PositionKey(r.position); },
                                   45};
const ListTable<D> kDetailsTable{kDetailsList, kDetailColumns, [](const D& r) { return DetailKey(r.detail); }};
const ListTable<O> kPendingTable{kPendingList, kPendingColumns, OrderKeyOf};
const ListTable<O> kConditionalTable{kConditionalList, kConditionalColumns, OrderKeyOf};
const ListTable<O> kTodayOrdersTable{kTodayOrdersList, kTodayOrderColumns, OrderKeyOf};
// Uses the key with the trading day in front, unlike the lists of today's orders.
const ListTable<O> kCachedOrdersTable{kCachedOrdersList, kCachedOrderColumns,
                                     [](const O& r) { return RecordedOrderKey(r.order); }};
const ListTable<K> kParkedTable{kParkedList, kParkedColumns, [](const K& r) { return ParkedKey(r.parked); }};
const ListTable<T> kTodayTradesTable{kTodayTradesList, kTodayTradeColumns, TradeKeyOf};
const ListTable<T> kCachedTradesTable{kCachedTradesList, kCachedTradeColumns,
                                     [](const T& r) { return RecordedTradeKey(r.trade); }};
// This list gives no key function, and neither do the configuration output and message lists.
const ListTable<PR> kProductsTable{kProductsList, kProductColumns, nullptr, 60};
// An instrument answered again (each 设定 asks for the current one) replaces its row.
const ListTable<IR> kInstrumentsTable{kInstrumentsList, kInstrumentColumns,
                                      [](const IR& r) { return Part(r.ExchangeID) + "_" + Part(r.InstrumentID); }, 50};
// Five record types share one list on the screen, each with columns of its own. The entries must
// stand in the order of OutputKind, because OutputTable uses the kind as the index; an entry in
// the wrong place would make As throw.
const ListTable<OR> kOutputTables[] = {
    {kConfigOutputList, kExchangeColumns, nullptr}, {kConfigOutputList, kTradingCodeColumns, nullptr},
    {kConfigOutputList, kParamsColumns, nullptr},   {kConfigOutputList, kAlgosColumns, nullptr},
    {kConfigOutputList, kConfirmColumns, nullptr},
};
const ListTable<M> kMessagesTable{kMessagesList, kMessageColumns, nullptr};
// Stops the build when a record type is added without a table. It compares the counts only, so the
// order of the entries still has to be kept by hand.
static_assert(std::size(kOutputTables) == std::variant_size_v<OutputRecord>);

// True while an order can still trade or still waits for its trigger. A conditional order whose
// trigger was touched no longer counts, so PutOrder takes it off the conditional list; filled and
// cancelled orders fail the test too.
bool IsWorking(char status) {
  return status == THOST_FTDC_OST_PartTradedQueueing || status == THOST_FTDC_OST_NoTradeQueueing ||
         status == THOST_FTDC_OST_NotTouched;
}

}  // namespace

// Returns a pointer into kListSpecs, which the caller does not own, or null for an id that is not
// there.
const ListSpec* FindListSpec(int id) {
  for (const ListSpec& spec : kListSpecs) {
    if (spec.id == id) return &spec;
  }
  return nullptr;
}

// Names an order for as long as its exchange number stays the same. The exchange is part of the
// key because two exchanges can give out the same number.
std::string OrderKey(const CThostFtdcOrderField& order) {
  std::string key = Part(order.ExchangeID) + "_" + Part(order.OrderSysID);
  // Without an exchange number (refused before the exchange) the session's reference keeps
  // such orders apart.
  if (order.OrderSysID[0] == '\0') {
    // With front 1, session 55 and reference 7, an unnumbered SHFE order gets "SHFE__1_55_7". The
    // double underscore marks the empty number.
    key += "_" + std::to_string(order.FrontID) + "_" + std::to_string(order.SessionID) + "_" + Part(order.OrderRef);
  }
  return key;
}

// The direction is needed because both sides of a trade between two orders of the same account
// carry one trade ID. The buy gives "DCE_88_48" and the sell "DCE_88_49".
std::string TradeKey(const CThostFtdcTradeField& trade) {
  return Part(trade.ExchangeID) + "_" + Part(trade.TradeID) + "_" + Code(trade.Direction);
}

// Recorded orders can come from several trading days, and exchanges may use a number again on
// another day. The day in front keeps such orders from taking each other's row.
std::string RecordedOrderKey(const CThostFtdcOrderField& order) { return Part(order.TradingDay) + "_" + OrderKey(order); }

// The same holds for recorded trades, whose IDs are likewise only good within a day.
std::string RecordedTradeKey(const CThostFtdcTradeField& trade) { return Part(trade.TradingDay) + "_" + TradeKey(trade); }

// One contract can have up to four rows, long and short, each for today's and for older lots.
// Today's long lots of cu2501 give "cu2501_49_50", the numbers being the characters '1' and '2'.
std::string PositionKey(const CThostFtdcInvestorPositionField& p) {
  return Part(p.InstrumentID) + "_" + Code(p.PositionDate) + "_" + Code(p.PosiDirection);
}

// Both sides of a trade between two orders of the account open a lot under one trade ID.
std::string DetailKey(const CThostFtdcInvestorPositionDetailField& d) {
  // The open date is part of the key since a lot can be held for days, and a trade ID may come
  // again on a later day.
  return Part(d.OpenDate) + "_" + Part(d.TradeID) + "_" + Code(d.Direction);
}

std::string ParkedKey(const CThostFtdcParkedOrderField& p) { return Part(p.ExchangeID) + "_" + Part(p.ParkedOrderID); }

// The tables live as long as the program, so the references can be kept. They must not be used
// from the static initialisers of another source file, which may run before the tables are built.
const ListTable<PositionRecord>& PositionsTable() { return kPositionsTable; }
const ListTable<DetailRecord>& DetailsTable() { return kDetailsTable; }
const ListTable<ParkedRecord>& ParkedTable() { return kParkedTable; }
const ListTable<ProductRecord>& ProductsTable() { return kProductsTable; }
const ListTable<InstrumentRecord>& InstrumentsTable() { return kInstrumentsTable; }

// Gives the table that fits the list, as the four order lists differ in columns or key.
const ListTable<OrderRecord>& OrdersTable(ListId id) {
  switch (id) {
    case kPendingList:
      return kPendingTable;
    case kConditionalList:
      return kConditionalTable;
    case kCachedOrdersList:
      return kCachedOrdersTable;
    default:
      // Taken for kTodayOrdersList and also for any id that is no order list, so a wrong id is not
      // reported.
      return kTodayOrdersTable;
  }
}

// As above, an id other than the cached list's gets today's table.
const ListTable<TradeRecord>& TradesTable(ListId id) {
  return id == kCachedTradesList ? kCachedTradesTable : kTodayTradesTable;
}

const ListTable<Message>& MessagesTable() { return kMessagesTable; }

// The kind is used as an index without a range check, so the enumerators must run from 0 in the
// order of kOutputTables.
const ListTable<OutputRecord>& OutputTable(OutputKind kind) { return kOutputTables[static_cast<std::size_t>(kind)]; }

// Gives the lists' common base, so code that knows only a list's id can handle them alike. The
// pointer leads to a member and is good only as long as this ClientLists. A new list needs a case
// here, or it is answered with null like an unknown id.
ListModelBase* ClientLists::Find(int id) {
  switch (id) {
    case kPositionsList:
      return &positions;
    case kDetailsList:
      return &details;
    case kPendingList:
      return &pending;
    case kConditionalList:
      return &conditional;
    case kParkedList:
      return &parked;
    case kConfigOutputList:
      return &output;
    case kTodayOrdersList:
      return &todayOrders;
    case kTodayTradesList:
      return &todayTrades;
    case kProductsList:
      return &products;
    case kInstrumentsList:
      return &instruments;
    case kCachedOrdersList:
      return &cachedOrders;
    case kCachedTradesList:
      return &cachedTrades;
    case kMessagesList:
      return &messages;
    default:
      return nullptr;
  }
}

// Brings the order lists up to date with one report. Today's list takes the order whether it is
// working or finished, while the pending and conditional lists hold it only as long as it works.
void PutOrder(ClientLists& lists, const Prepared<OrderRecord>& p) {
  const CThostFtdcOrderField& o = p.record.order;
  // An order can be reported with this status before it has an exchange number. Its key would then
  // differ from that of the later reports, and a second row would stay behind.
  if (o.OrderStatus == THOST_FTDC_OST_Unknown) return;
  lists.todayOrders.Put(p);
  if (IsWorking(o.OrderStatus)) {
    // An order without a trigger belongs to the pending list, any other to the conditional list.
    if (o.ContingentCondition == THOST_FTDC_CC_Immediately) {
      lists.pending.Put(p);
    } else {
      // Passes the bare record, because p was prepared for the plain order columns.
      lists.conditional.Put(p.record);  // with its trigger columns
    }
  } else {
    // The order is removed from both lists without asking which one held it, so Remove has to
    // accept a key it does not have.
    lists.pending.Remove(p.key);
    lists.conditional.Remove(p.key);
  }
}

// A position that has been closed is still reported, with volume 0. Such a report removes the row
// instead of showing an empty position.
void PutPosition(ClientLists& lists, Prepared<PositionRecord> p) {
  if (p.record.position.Position == 0) {
    lists.positions.Remove(p.key);
  } else {
    // p is moved from here, so its key must not be used after this line.
    lists.positions.Put(std::move(p));
  }
}

// Volume is what is left of the lot, so a lot closed in part keeps its row and one closed in full
// loses it.
void PutDetail(ClientLists& lists, Prepared<DetailRecord> p) {
  if (p.record.detail.Volume == 0) {
    lists.details.Remove(p.key);
  } else {
    lists.details.Put(std::move(p));
  }
}

// Three prices, the last, best ask and best bid, each with four comparisons, make the twelve
// entries. ConditionText searches the same table, so a choice and the text shown for an order's
// trigger cannot drift apart.
const std::array<Choice, 12> kTriggerConditions{{
    {"最新价大于条件价", THOST_FTDC_CC_LastPriceGreaterThanStopPrice},
    {"最新价大于等于条件价", THOST_FTDC_CC_LastPriceGreaterEqualStopPrice},
    {"最新价小于条件价", THOST_FTDC_CC_LastPriceLesserThanStopPrice},
    {"最新价小于等于条件价", THOST_FTDC_CC_LastPriceLesserEqualStopPrice},
    {"卖一价大于条件价", THOST_FTDC_CC_AskPriceGreaterThanStopPrice},
    {"卖一价大于等于条件价", THOST_FTDC_CC_AskPriceGreaterEqualStopPrice},
    {"卖一价小于条件价", THOST_FTDC_CC_AskPriceLesserThanStopPrice},
    {"卖一价小于等于条件价", THOST_FTDC_CC_AskPriceLesserEqualStopPrice},
    {"买一价大于条件价", THOST_FTDC_CC_BidPriceGreaterThanStopPrice},
    {"买一价大于等于条件价", THOST_FTDC_CC_BidPriceGreaterEqualStopPrice},
    {"买一价小于条件价", THOST_FTDC_CC_BidPriceLesserThanStopPrice},
    {"买一价小于等于条件价", THOST_FTDC_CC_BidPriceLesserEqualStopPrice},
}};

// Stop loss and take profit are answered first because kTriggerConditions does not have them: they
// come from the wrapper's own order forms and compare no chosen price.
std::string ConditionText(char condition) {
  if (condition == THOST_FTDC_CC_Touch) return "止损";
  if (condition == THOST_FTDC_CC_TouchProfit) return "止盈";
  for (const Choice& c : kTriggerConditions) {
    if (c.code == condition) return c.text;
  }
  // A condition without a text is shown as its character, so THOST_FTDC_CC_Immediately gives "1";
  // an unset byte gives the empty text.
  return condition == '\0' ? std::string() : std::string(1, condition);
}

// Only the first two entries are product classes of the API. From '3' on the characters have the
// meaning of the text beside them, whereas the API's class '3' is a combination, so they must not
// be compared with a record's ProductClass.
const std::array<ProductClassChoice, 8> kProductClasses{{
    {"期货单一合约", THOST_FTDC_PC_Futures},
    {"期权单一合约", THOST_FTDC_PC_Options},
    {"可交易期货", '3'},
    {"可交易期权", '4'},
    {"可下单组合", '5'},
    {"可申请组合", '6'},
    {"所有可交易合约", '7'},
    {"所有合约（含退市）", '8'},
}};

// Hides only the class THOST_FTDC_PC_Options; instruments of other classes show whatever
// showOptions says.
bool ShowsInstrument(const InstrumentRecord& instrument, bool showOptions) {
  return showOptions || instrument.ProductClass != THOST_FTDC_PC_Options;
}

}  // namespace orvex::client
