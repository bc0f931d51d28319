// Compiled with GBK narrow literals. Columns are padded by bytes, which matches the display
// width of GBK text (two bytes per Chinese character).
#include "simfront/engine/statement.h"

#include <cstdarg>
#include <cstdio>
#include <ctime>
#include <vector>

#include "simfront/base/gbk.h"
#include "simfront/engine/ledger.h"
#include "simfront/market/calendar.h"

namespace orvex::sim {
namespace {

// Formats with two decimals and no thousands separators: 1234.5 gives "1234.50". snprintf cuts at
// 31 characters, so an extreme value is shortened and cannot overrun the buffer.
std::string Money(double v) {
  char buf[32];
  std::snprintf(buf, sizeof(buf), "%.2f", v);
  return buf;
}

// A "label: value" pair padded to a fixed width, value right-aligned.
std::string Cell(const std::string& label, const std::string& value, int width) {
  // Lengths are in bytes, as in the table columns. A label of 27 bytes and a value of 9 in a width
  // of 48 get 12 spaces between them; a pair too long for the width keeps one space and pushes the
  // rest of the line right.
  int pad = width - static_cast<int>(label.size()) - static_cast<int>(value.size());
  return label + std::string(pad > 1 ? pad : 1, ' ') + value;
}

std::string Line(char c) { return std::string(100, c) + "\n"; }

std::string Centered(const std::string& text) {
  // Half of what the text leaves of the 100-byte line: 40 bytes of text get 30 spaces. A longer
  // text gives a negative pad, which must be cut to 0 because the string constructor takes an
  // unsigned count.
  int pad = (100 - static_cast<int>(text.size())) / 2;
  return std::string(pad > 0 ? pad : 0, ' ') + text + "\n";
}

// Widths of the cells of a table header line "|a|b|c|", in bytes.
std::vector<int> Widths(const std::string& header) {
  std::vector<int> w;
  // Starts behind the opening bar, so "|ab|cde|\n" gives {2, 3}; the newline after the last bar
  // makes no cell. The search is by bytes, and a GBK character may have the bar's code as its
  // second byte, so header words must not use such a character.
  std::size_t at = 1;
  for (std::size_t bar; (bar = header.find('|', at)) != std::string::npos; at = bar + 1)
    w.push_back(static_cast<int>(bar - at));
  return w;
}

// One table row; numbers right-aligned, text left-aligned, cut to the cell.
std::string Row(const std::vector<int>& widths, const std::vector<std::string>& cells, const std::string& right) {
  std::string s = "|";
  // Stops at the shorter list: a missing cell shortens the row and an extra one is dropped.
  for (std::size_t k = 0; k < widths.size() && k < cells.size(); ++k) {
    std::string v = CutGbk(cells[k], static_cast<std::size_t>(widths[k]));
    // The cut text must not exceed the width, or this unsigned subtraction would wrap round.
    const std::string pad(static_cast<std::size_t>(widths[k]) - v.size(), ' ');
    // `right` has one letter per column, 'r' for right-aligned; columns beyond its end are
    // left-aligned.
    s += (k < right.size() && right[k] == 'r') ? pad + v : v + pad;
    s += "|";
  }
  return s + "\n";
}

// Prints three decimals, then strips zeros from the end: 3500.000 becomes "3500" and 0.250 becomes
// "0.25". The point stops the stripping, so the zeros of 3500 itself stay.
std::string Price(double v) {
  char buf[32];
  std::snprintf(buf, sizeof(buf), "%.3f", v);
  std::string s = buf;
  while (s.back() == '0') s.pop_back();
  if (s.back() == '.') s.pop_back();
  return s;
}

// '0' is a buy; any other character prints as a sell.
const char* Side(char direction) { return direction == '0' ? "买" : "卖"; }
// Flags other than '2' and '3' print as speculation, which is also the default '1' of the
// statement structs.
const char* Hedge(char hedge) { return hedge == '3' ? "套保" : hedge == '2' ? "套利" : "投机"; }
const char* Offset(char offset) {
  switch (offset) {
    case '0': return "开";
    case '3': return "平今";
    case '4': return "平昨";
    default: return "平";
  }
}

// Declared apart from its definition because GCC accepts the attribute on a declaration only. It
// lets the compiler check the arguments against the format.
std::string Total(const char* format, ...) __attribute__((format(printf, 1, 2)));
std::string Total(const char* format, ...) {
  char line[160];
  va_list ap;
  va_start(ap, format);
  // Cuts the line at 159 bytes, newline included, so a wider total needs a larger buffer.
  std::vsnprintf(line, sizeof(line), format, ap);
  va_end(ap);
  return line;
}

// Balance, margin and their neighbours in two columns.
std::string Summary(const StatementInput& in, double balance) {
  const double available = balance - in.margin;
  std::string s = Centered("资金状况  币种：人民币  Account Summary  Currency：CNY");
  s += Line('-');
  // Two cells of 48 bytes and 4 spaces make 100, the width of the rules that Line draws.
  auto row = [&](const std::string& l1, double v1, const std::string& l2, double v2) {
    s += Cell(l1, Money(v1), 48) + "    " + Cell(l2, Money(v2), 48) + "\n";
  };
  // Margin as a percentage of the balance: 30000 of 120000 is 25. A zero or negative balance shows
  // 0 instead of dividing.
  const double risk = balance > 0 ? in.margin / balance * 100 : 0;
  row("期初结存 Balance b/f：", in.balance_bf, "基础保证金 Initial Margin：", 0);
  row("出 入 金 Deposit/Withdrawal：", in.deposit - in.withdraw, "期末结存 Balance c/f：", balance);
  row("平仓盈亏 Realized P/L：", in.realized, "质 押 金 Pledge Amount：", 0);
  row("持仓盯市盈亏 MTM P/L：", in.mtm, "客户权益 Client Equity：", balance);
  row("期权执行盈亏 Exercise P/L：", 0, "货币质押保证金占用 FX Pledge Occ.：", 0);
  row("手 续 费 Commission：", in.commission, "保证金占用 Margin Occupied：", in.margin);
  row("行权手续费 Exercise Fee：", 0, "交割保证金 Delivery Margin：", 0);
  row("交割手续费 Delivery Fee：", 0, "多头期权市值 Market value(long)：", 0);
  row("货币质入 New FX Pledge：", 0, "空头期权市值 Market value(short)：", 0);
  row("货币质出 FX Redemption：", 0, "市值权益 Market value(equity)：", balance);
  row("质押变化金额 Chg in Pledge Amt：", 0, "可用资金 Fund Avail.：", available);
  row("权利金收入 Premium received：", 0, "风 险 度 Risk Degree：", risk);
  // The shortfall as a positive amount: a balance of 100000 against a margin of 120000 asks for
  // 20000.
  row("权利金支出 Premium paid：", 0, "应追加资金 Margin Call：", available < 0 ? -available : 0);
  return s + Line('-');
}

// A titled table's head: its two header lines (Chinese, English) between rules.
std::string TableHead(const char* title, const std::string& head, const char* english) {
  return "\n" + Centered(title) + Line('-') + head + english + Line('-');
}

std::string Trades(const StatementInput& in) {
  const std::string head =
      "|成交日期| 交易所 |       品种       |      合约      |买/卖|   投/保    |  成交价  | 手数 |   成交额   |  开平  |  手续费  |  平仓盈亏  |\n";
  // The Chinese header sets the cell widths for all rows below it, so a change to a column there
  // needs the same change in the English header.
  const std::vector<int> widths = Widths(head);
  std::string s = TableHead("成交记录 Transaction Record", head,
                            "|  Date  |Exchange|     Product      |   Instrument   | B/S |    S/H     |   Price  | Lots |  Turnover  |  O/C   |   Fee    |Realized P/L|\n");
  int lots = 0;
  double turnover = 0, fees = 0, realized = 0;
  for (const StatementTrade& t : in.trades) {
    s += Row(widths, {t.date, t.exchange, t.product, t.instrument, Side(t.direction), Hedge(t.hedge), Price(t.price),
                      std::to_string(t.volume), Money(t.turnover), Offset(t.offset), Money(t.fee), Money(t.realized)},
             "llllllrrrlrr");
    lots += t.volume;
    turnover += t.turnover;
    fees += t.fee;
    realized += t.realized;
  }
  s += Line('-');
  s += Total("共%4zu条%40d%16s%20s%14s\n", in.trades.size(), lots, Money(turnover).c_str(), Money(fees).c_str(),
             Money(realized).c_str());
  return s + Line('-');
}

std::string ClosedPositions(const StatementInput& in) {
  const std::string head = "|平仓日期| 交易所 |       品种       |      合约      |买/卖|  成交价  | 手数 |  平仓盈亏  |\n";
  const std::vector<int> widths = Widths(head);
  std::string s = TableHead("平仓明细 Position Closed", head,
                            "|  Date  |Exchange|     Product      |   Instrument   | B/S |   Price  | Lots |Realized P/L|\n");
  std::size_t closed = 0;
  for (const StatementTrade& t : in.trades) {
    // Openings are left out, which is why the rows are counted apart from in.trades.size().
    if (t.offset == '0') continue;
    s += Row(widths, {t.date, t.exchange, t.product, t.instrument, Side(t.direction), Price(t.price),
                      std::to_string(t.volume), Money(t.realized)},
             "lllllrrr");
    ++closed;
  }
  s += Line('-');
  // The total is the account's realized profit from the input, not a sum of the rows above as in
  // Trades.
  s += Total("共%4zu条%62s\n", closed, Money(in.realized).c_str());
  return s + Line('-');
}

std::string Positions(const StatementInput& in) {
  const std::string head =
      "|       品种       |      合约      |    买持     |    买均价   |     卖持     |    卖均价    |  昨结算  |  今结算  |持仓盯市盈亏|  保证金占用   |  投/保   |\n";
  const std::vector<int> widths = Widths(head);
  std::string s = TableHead("持仓汇总 Positions", head,
                            "|      Product     |   Instrument   |  Long Pos.  |Avg Buy Price|  Short Pos.  |Avg Sell Price|Prev. Sttl|Sttl Today|  MTM P/L   |Margin Occupied|   S/H    |\n");
  int longs = 0, shorts = 0;
  // A position from Engine::SettledPosition has one side filled; the other prints as 0 lots at
  // 0.00.
  for (const StatementPosition& p : in.positions) {
    s += Row(widths, {p.product, p.instrument, std::to_string(p.long_volume), Money(p.long_price),
                      std::to_string(p.short_volume), Money(p.short_price), Price(p.prev_settle), Price(p.settle),
                      Money(p.mtm), Money(p.margin), Hedge(p.hedge)},
             "llrrrrrrrrl");
    longs += p.long_volume;
    shorts += p.short_volume;
  }
  s += Line('-');
  // Profit and margin come from the statement's own sums, which SettledPosition adds up lot by lot
  // together with each row's.
  s += Total("共%4zu条%26d%28d%36s%16s\n", in.positions.size(), longs, shorts, Money(in.mtm).c_str(),
             Money(in.margin).c_str());
  return s + Line('-');
}

constexpr const char* kFooter =
    "\n能源中心—上海国际能源交易中心 上期所—上海期货交易所 郑商所—郑州商品交易所\n"
    "大商所—大连商品交易所 中金所—中国金融期货交易所 广期所—广州期货交易所\n"
    "出入金---Deposit/Withdrawal  平仓盈亏---Realized Profit/Loss  持仓盯市盈亏---MTM Profit/Loss\n"
    "客户权益---Client Equity  可用资金---Fund Available  风险度---Risk Degree\n"
    "本结算单由仿真交易前置生成，仅供模拟交易使用。\n";

}  // namespace

StatementInput StatementHeading(const std::string& investor, const std::string& investor_name,
                                const std::string& trading_day) {
  StatementInput in;
  in.broker_name = "Orvex模拟期货有限公司";
  in.investor = investor;
  in.investor_name = investor_name;
  in.trading_day = trading_day;
  // The wall-clock date, which may differ from the trading day being settled.
  in.creation_date = LocalDate(std::time(nullptr));
  return in;
}

std::string BuildStatement(const StatementInput& in) {
  // The terms are passed by position, so their order matters. Engine::StoreSettlement carries a
  // balance figured with the same in.mtm into the next day; the two must agree, or the next
  // statement would open with another balance than this one closes with.
  const double balance = Balance({in.balance_bf, in.deposit, in.withdraw, in.realized, in.mtm, in.commission});
  std::string s = Centered(in.broker_name);
  s += std::string(64, ' ') + "制表时间 Creation Date：" + in.creation_date + "\n";
  s += Line('-');
  s += Centered("交易结算单(盯市) Settlement Statement(MTM)");
  s += "客户号 Client ID：" + in.investor + std::string(10, ' ') + "客户名称 Client Name：" + in.investor_name + "\n";
  s += "日期 Date：" + in.trading_day + "\n\n";
  s += Summary(in, balance);
  s += Trades(in);
  s += ClosedPositions(in);
  s += Positions(in);
  return s + kFooter;
}

}  // namespace orvex::sim
