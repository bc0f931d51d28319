// Compiled with GBK narrow literals. Columns are padded by bytes, which matches the display
// width of GBK text (two bytes per Chinese character).
#include "simfront/statement.h"

#include <cstdio>

namespace orvex::sim {
namespace {

// Builds the settlement statement as one string, appended strictly from top to bottom: title,
// account summary, then a trade table and a position table whose contents are fixed at zero
// records. BuildStatement does the arithmetic and the order, while the small helpers above it each
// return a finished piece of text and keep no state. Only the header fields and the three money
// inputs vary from one statement to the next. The layout assumes lines of 100 bytes, a width the
// ruler, the centring and the summary rows all share.
std::string Money(double v) {
  char buf[32];
  std::snprintf(buf, sizeof(buf), "%.2f", v);
  return buf;
}

// A "label: value" pair padded to a fixed width, value right-aligned.
std::string Cell(const std::string& label, const std::string& value, int width) {
  // The sizes are cast to int so that an oversized pair gives a negative pad instead of wrapping
  // around. A 22-byte label with "1000.00" in a width of 48 gets 19 spaces; a pair that does not
  // fit still gets one, so the cell grows and nothing is cut.
  int pad = width - static_cast<int>(label.size()) - static_cast<int>(value.size());
  return label + std::string(pad > 1 ? pad : 1, ' ') + value;
}

std::string Line(char c) { return std::string(100, c) + "\n"; }

std::string Centered(const std::string& text) {
  // Half of what is left of 100 bytes goes in front: a 20-byte text gets 40 spaces. Text longer
  // than the line starts at the left edge, uncut.
  int pad = (100 - static_cast<int>(text.size())) / 2;
  return std::string(pad > 0 ? pad : 0, ' ') + text + "\n";
}

}  // namespace

std::string BuildStatement(const StatementInput& in) {
  // With no trades or positions, cash is the whole account: 1000 brought forward, 500 in and 200
  // out give 1300, printed below as closing balance, client equity, market value equity and
  // available funds alike.
  const double balance = in.balance_bf + in.deposit - in.withdraw;
  std::string s;
  s += Centered(in.broker_name);
  s += std::string(64, ' ') + "制表时间 Creation Date：" + in.creation_date + "\n";
  s += Line('-');
  s += Centered("交易结算单(盯市) Settlement Statement(MTM)");
  s += "客户号 Client ID：" + in.investor + std::string(10, ' ') + "客户名称 Client Name：" + in.investor_name + "\n";
  s += "日期 Date：" + in.trading_day + "\n\n";
  s += Centered("资金状况  币种：人民币  Account Summary  Currency：CNY");
  s += Line('-');
  auto row = [&](const std::string& l1, double v1, const std::string& l2, double v2) {
    // Two cells of 48 and a gap of 4 fill the 100 bytes of the ruler.
    s += Cell(l1, Money(v1), 48) + "    " + Cell(l2, Money(v2), 48) + "\n";
  };
  row("期初结存 Balance b/f：", in.balance_bf, "基础保证金 Initial Margin：", 0);
  // Deposits and withdrawals are shown net, so 200 in and 500 out print as -300.00.
  row("出 入 金 Deposit/Withdrawal：", in.deposit - in.withdraw, "期末结存 Balance c/f：", balance);
  row("平仓盈亏 Realized P/L：", 0, "质 押 金 Pledge Amount：", 0);
  row("持仓盯市盈亏 MTM P/L：", 0, "客户权益 Client Equity：", balance);
  row("期权执行盈亏 Exercise P/L：", 0, "货币质押保证金占用 FX Pledge Occ.：", 0);
  row("手 续 费 Commission：", 0, "保证金占用 Margin Occupied：", 0);
  row("行权手续费 Exercise Fee：", 0, "交割保证金 Delivery Margin：", 0);
  row("交割手续费 Delivery Fee：", 0, "多头期权市值 Market value(long)：", 0);
  row("货币质入 New FX Pledge：", 0, "空头期权市值 Market value(short)：", 0);
  row("货币质出 FX Redemption：", 0, "市值权益 Market value(equity)：", balance);
  row("质押变化金额 Chg in Pledge Amt：", 0, "可用资金 Fund Avail.：", balance);
  row("权利金收入 Premium received：", 0, "风 险 度 Risk Degree：", 0);
  row("权利金支出 Premium paid：", 0, "应追加资金 Margin Call：", 0);
  s += Line('-');
  s += "\n" + Centered("成交记录 Transaction Record");
  s += Line('-');
  s += "|成交日期| 交易所 |       品种       |      合约      |买/卖|   投/保    |  成交价  | 手数 |   成交额   |  开平  |  手续费  |  平仓盈亏  |\n";
  s += "|  Date  |Exchange|     Product      |   Instrument   | B/S |    S/H     |   Price  | Lots |  Turnover  |  O/C   |   Fee    |Realized P/L|\n";
  s += Line('-');
  s += "共   0条" + std::string(40, ' ') + "0" + std::string(14, ' ') + "0.00" + std::string(20, ' ') + "0.00\n";
  s += Line('-');
  s += "\n" + Centered("持仓汇总 Positions");
  s += Line('-');
  s += "|       品种       |      合约      |    买持     |    买均价   |     卖持     |    卖均价    |  昨结算  |  今结算  |持仓盯市盈亏|  保证金占用  |  投/保   |\n";
  s += "|      Product     |   Instrument   |  Long Pos.  |Avg Buy Price|  Short Pos.  |Avg Sell Price|Prev. Sttl|Sttl Today|  MTM P/L   |Margin Occupied|   S/H    |\n";
  s += Line('-');
  s += "共   0条" + std::string(20, ' ') + "0" + std::string(26, ' ') + "0\n";
  s += Line('-');
  s += "\n能源中心—上海国际能源交易中心 上期所—上海期货交易所 郑商所—郑州商品交易所\n";
  s += "大商所—大连商品交易所 中金所—中国金融期货交易所 广期所—广州期货交易所\n";
  s += "出入金---Deposit/Withdrawal  平仓盈亏---Realized Profit/Loss  持仓盯市盈亏---MTM Profit/Loss\n";
  s += "客户权益---Client Equity  可用资金---Fund Available  风险度---Risk Degree\n";
  s += "本结算单由仿真交易前置生成，仅供模拟交易使用。\n";
  return s;
}

}  // namespace orvex::sim
