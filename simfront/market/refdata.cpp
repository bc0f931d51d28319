// Compiled with GBK narrow literals: names below are GBK in the binary, as CTP sends them.
#include "simfront/market/refdata.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>

#include "sdk/protocol/wire.h"
#include "simfront/market/tick.h"

namespace orvex::sim {
namespace {

using wire::SetText;

// Builds the whole contract list with its static data and a first market snapshot from a base day
// and a seed. BuildUniverse walks the product table: each row becomes a product, then its futures,
// then, where the row names an option product, options on the nearest futures. Prices flow the
// same way, from the table level to a future's previous settlement price and from there into
// option premiums. Products, rates and instruments are appended to vectors and looked up by index,
// so the order of appending fixes every index. Random looking values are hashes of seed,
// instrument code and purpose, so changing one product leaves the numbers of the others alone.
enum class Months { kAll, kOdd, kEven, kIndex, kBond };

// One table row drives both the futures and the options of a product. A non-null `option_id`
// switches the options on, and then `option_name`, `option_short` and a non-zero `strike_step` are
// needed too, because the names are used as strings and the step is a divisor.
struct ProductSpec {
  const char* exchange;
  const char* id;
  const char* name;
  int multiple;
  double tick;
  double margin;  // exchange margin ratio
  double price;   // level of the static market
  Months months;
  // Decides the unit of `fee`: rows with true carry small ratios such as 0.00005, rows with false
  // carry amounts such as 3.
  bool fee_by_money;
  double fee;              // open and close
  // Zero makes closing today's positions free, as for au. For IF the factor 10 turns 0.000023 into
  // 0.00023.
  double close_today_x;    // close-today fee as a multiple of the close fee
  // Besides setting the limit prices, this scales the noise in FillMarket, so a wider limit also
  // gives a livelier snapshot.
  double limit;            // daily limit ratio
  const char* option_id;   // option product, or null
  const char* option_name;
  const char* option_short;  // used in option instrument names
  double strike_step;
};

// Levels and fees are plausible for the simulation, not a broker's current schedule.
constexpr ProductSpec kProducts[] = {
    // SHFE
    {"SHFE", "cu", "铜", 5, 10, 0.09, 78000, Months::kAll, true, 0.00005, 1, 0.07, "cu_o", "铜期权", "铜", 1000},
    {"SHFE", "al", "铝", 5, 5, 0.09, 20500, Months::kAll, false, 3, 1, 0.07, nullptr, nullptr, nullptr, 0},
    {"SHFE", "zn", "锌", 5, 5, 0.09, 22500, Months::kAll, false, 3, 1, 0.07, nullptr, nullptr, nullptr, 0},
    {"SHFE", "pb", "铅", 5, 5, 0.09, 17000, Months::kAll, true, 0.00004, 1, 0.07, nullptr, nullptr, nullptr, 0},
    {"SHFE", "ni", "镍", 1, 10, 0.12, 125000, Months::kAll, false, 3, 1, 0.10, nullptr, nullptr, nullptr, 0},
    {"SHFE", "sn", "锡", 1, 10, 0.12, 260000, Months::kAll, false, 3, 1, 0.10, nullptr, nullptr, nullptr, 0},
    {"SHFE", "au", "黄金", 1000, 0.02, 0.10, 780, Months::kEven, false, 2, 0, 0.08, nullptr, nullptr, nullptr, 0},
    {"SHFE", "ag", "白银", 15, 1, 0.12, 8500, Months::kAll, true, 0.00005, 1, 0.09, nullptr, nullptr, nullptr, 0},
    {"SHFE", "rb", "螺纹钢", 10, 1, 0.07, 3150, Months::kAll, true, 0.0001, 1, 0.06, nullptr, nullptr, nullptr, 0},
    {"SHFE", "hc", "热轧卷板", 10, 1, 0.07, 3300, Months::kAll, true, 0.0001, 1, 0.06, nullptr, nullptr, nullptr, 0},
    {"SHFE", "ss", "不锈钢", 5, 5, 0.07, 12800, Months::kAll, false, 2, 1, 0.06, nullptr, nullptr, nullptr, 0},
    {"SHFE", "ru", "天然橡胶", 10, 5, 0.08, 15500, Months::kOdd, false, 3, 1, 0.07, nullptr, nullptr, nullptr, 0},
    {"SHFE", "fu", "燃料油", 10, 1, 0.10, 2900, Months::kAll, true, 0.00005, 1, 0.08, nullptr, nullptr, nullptr, 0},
    {"SHFE", "bu", "石油沥青", 10, 1, 0.10, 3400, Months::kAll, true, 0.00005, 1, 0.08, nullptr, nullptr, nullptr, 0},
    {"SHFE", "sp", "纸浆", 10, 2, 0.08, 5600, Months::kAll, true, 0.00005, 1, 0.07, nullptr, nullptr, nullptr, 0},
    {"SHFE", "ao", "氧化铝", 20, 1, 0.09, 3200, Months::kAll, true, 0.0001, 1, 0.07, nullptr, nullptr, nullptr, 0},
    {"SHFE", "br", "丁二烯橡胶", 5, 5, 0.12, 12500, Months::kAll, true, 0.00002, 1, 0.09, nullptr, nullptr, nullptr, 0},
    // DCE
    {"DCE", "m", "豆粕", 10, 1, 0.07, 2950, Months::kOdd, false, 1.5, 1, 0.06, "m_o", "豆粕期权", "豆粕", 50},
    {"DCE", "y", "豆油", 10, 2, 0.07, 7900, Months::kOdd, false, 2.5, 1, 0.06, nullptr, nullptr, nullptr, 0},
    {"DCE", "a", "黄大豆1号", 10, 1, 0.08, 4100, Months::kOdd, false, 2, 1, 0.06, nullptr, nullptr, nullptr, 0},
    {"DCE", "b", "黄大豆2号", 10, 1, 0.08, 3600, Months::kAll, false, 1, 1, 0.06, nullptr, nullptr, nullptr, 0},
    {"DCE", "c", "玉米", 10, 1, 0.07, 2250, Months::kOdd, false, 1.2, 1, 0.05, nullptr, nullptr, nullptr, 0},
    {"DCE", "cs", "玉米淀粉", 10, 1, 0.07, 2600, Months::kOdd, false, 1.5, 1, 0.05, nullptr, nullptr, nullptr, 0},
    {"DCE", "p", "棕榈油", 10, 2, 0.08, 8800, Months::kAll, false, 2.5, 1, 0.07, nullptr, nullptr, nullptr, 0},
    {"DCE", "i", "铁矿石", 100, 0.5, 0.11, 780, Months::kAll, true, 0.0001, 1, 0.09, nullptr, nullptr, nullptr, 0},
    {"DCE", "j", "焦炭", 100, 0.5, 0.11, 1750, Months::kAll, true, 0.0001, 1, 0.09, nullptr, nullptr, nullptr, 0},
    {"DCE", "jm", "焦煤", 60, 0.5, 0.11, 1150, Months::kAll, true, 0.0001, 1, 0.09, nullptr, nullptr, nullptr, 0},
    {"DCE", "l", "聚乙烯", 5, 1, 0.07, 7300, Months::kAll, false, 1, 1, 0.06, nullptr, nullptr, nullptr, 0},
    {"DCE", "pp", "聚丙烯", 5, 1, 0.07, 7100, Months::kAll, false, 1, 1, 0.06, nullptr, nullptr, nullptr, 0},
    {"DCE", "v", "聚氯乙烯", 5, 1, 0.07, 5000, Months::kAll, false, 1, 1, 0.06, nullptr, nullptr, nullptr, 0},
    {"DCE", "eg", "乙二醇", 10, 1, 0.08, 4400, Months::kAll, false, 3, 1, 0.07, nullptr, nullptr, nullptr, 0},
    {"DCE", "eb", "苯乙烯", 5, 1, 0.08, 7200, Months::kAll, false, 3, 1, 0.07, nullptr, nullptr, nullptr, 0},
    {"DCE", "pg", "液化石油气", 20, 1, 0.08, 4300, Months::kAll, false, 6, 1, 0.07, nullptr, nullptr, nullptr, 0},
    {"DCE", "jd", "鸡蛋", 10, 1, 0.08, 3300, Months::kAll, true, 0.00015, 1, 0.06, nullptr, nullptr, nullptr, 0},
    {"DCE", "lh", "生猪", 16, 5, 0.12, 13500, Months::kOdd, true, 0.0001, 1, 0.08, nullptr, nullptr, nullptr, 0},
    // CZCE: three-digit contract months
    {"CZCE", "SA", "纯碱", 20, 1, 0.09, 1300, Months::kAll, false, 3.5, 1, 0.07, nullptr, nullptr, nullptr, 0},
    {"CZCE", "SH", "烧碱", 30, 1, 0.09, 2500, Months::kAll, true, 0.0001, 1, 0.07, nullptr, nullptr, nullptr, 0},
    {"CZCE", "MA", "甲醇", 10, 1, 0.08, 2450, Months::kAll, false, 2, 1, 0.07, nullptr, nullptr, nullptr, 0},
    {"CZCE", "TA", "PTA", 5, 2, 0.07, 4700, Months::kAll, false, 3, 1, 0.06, nullptr, nullptr, nullptr, 0},
    {"CZCE", "CF", "一号棉花", 5, 5, 0.07, 13800, Months::kOdd, false, 4.3, 1, 0.06, nullptr, nullptr, nullptr, 0},
    {"CZCE", "SR", "白砂糖", 10, 1, 0.07, 5600, Months::kOdd, false, 3, 1, 0.06, "SR_o", "白糖期权", "白糖", 100},
    {"CZCE", "FG", "玻璃", 20, 1, 0.09, 1200, Months::kAll, false, 6, 1, 0.07, nullptr, nullptr, nullptr, 0},
    {"CZCE", "RM", "菜籽粕", 10, 1, 0.08, 2500, Months::kOdd, false, 1.5, 1, 0.06, nullptr, nullptr, nullptr, 0},
    {"CZCE", "OI", "菜籽油", 10, 1, 0.08, 9200, Months::kOdd, false, 2, 1, 0.06, nullptr, nullptr, nullptr, 0},
    {"CZCE", "AP", "苹果", 10, 1, 0.10, 7800, Months::kOdd, false, 5, 4, 0.08, nullptr, nullptr, nullptr, 0},
    {"CZCE", "UR", "尿素", 20, 1, 0.08, 1750, Months::kAll, true, 0.0001, 1, 0.07, nullptr, nullptr, nullptr, 0},
    {"CZCE", "PK", "花生", 5, 2, 0.08, 8300, Months::kOdd, false, 4, 1, 0.06, nullptr, nullptr, nullptr, 0},
    {"CZCE", "SF", "硅铁", 5, 2, 0.09, 5900, Months::kAll, false, 3, 1, 0.07, nullptr, nullptr, nullptr, 0},
    {"CZCE", "SM", "锰硅", 5, 2, 0.09, 6000, Months::kAll, false, 3, 1, 0.07, nullptr, nullptr, nullptr, 0},
    {"CZCE", "PF", "短纤", 5, 2, 0.08, 6500, Months::kAll, false, 3, 1, 0.06, nullptr, nullptr, nullptr, 0},
    {"CZCE", "PX", "对二甲苯", 5, 2, 0.08, 6800, Months::kAll, true, 0.0001, 1, 0.07, nullptr, nullptr, nullptr, 0},
    // CFFEX
    {"CFFEX", "IF", "沪深300股指", 300, 0.2, 0.12, 3900, Months::kIndex, true, 0.000023, 10, 0.10, "IO",
     "沪深300股指期权", "沪深300", 50},
    {"CFFEX", "IC", "中证500股指", 200, 0.2, 0.12, 5900, Months::kIndex, true, 0.000023, 10, 0.10, nullptr, nullptr,
     nullptr, 0},
    {"CFFEX", "IH", "上证50股指", 300, 0.2, 0.12, 2700, Months::kIndex, true, 0.000023, 10, 0.10, nullptr, nullptr,
     nullptr, 0},
    {"CFFEX", "IM", "中证1000股指", 200, 0.2, 0.12, 6300, Months::kIndex, true, 0.000023, 10, 0.10, nullptr, nullptr,
     nullptr, 0},
    {"CFFEX", "T", "10年期国债", 10000, 0.005, 0.02, 108.5, Months::kBond, false, 3, 0, 0.02, nullptr, nullptr, nullptr, 0},
    {"CFFEX", "TF", "5年期国债", 10000, 0.005, 0.012, 106.0, Months::kBond, false, 3, 0, 0.012, nullptr, nullptr, nullptr,
     0},
    {"CFFEX", "TS", "2年期国债", 20000, 0.002, 0.005, 102.5, Months::kBond, false, 3, 0, 0.005, nullptr, nullptr, nullptr,
     0},
    {"CFFEX", "TL", "30年期国债", 10000, 0.01, 0.035, 118.0, Months::kBond, false, 3, 0, 0.035, nullptr, nullptr, nullptr,
     0},
    // INE
    {"INE", "sc", "原油", 1000, 0.1, 0.10, 520, Months::kAll, false, 20, 0, 0.08, nullptr, nullptr, nullptr, 0},
    {"INE", "lu", "低硫燃料油", 10, 1, 0.10, 3500, Months::kAll, true, 0.00005, 1, 0.08, nullptr, nullptr, nullptr, 0},
    {"INE", "nr", "20号胶", 10, 5, 0.08, 12500, Months::kAll, true, 0.00002, 1, 0.07, nullptr, nullptr, nullptr, 0},
    {"INE", "bc", "国际铜", 5, 10, 0.09, 70000, Months::kAll, true, 0.00001, 1, 0.07, nullptr, nullptr, nullptr, 0},
    {"INE", "ec", "集运指数(欧线)", 50, 0.1, 0.18, 1800, Months::kEven, true, 0.00006, 1, 0.16, nullptr, nullptr,
     nullptr, 0},
    // GFEX
    {"GFEX", "si", "工业硅", 5, 5, 0.09, 9000, Months::kAll, true, 0.0001, 1, 0.07, nullptr, nullptr, nullptr, 0},
    {"GFEX", "lc", "碳酸锂", 1, 20, 0.12, 75000, Months::kAll, true, 0.00008, 1, 0.09, nullptr, nullptr, nullptr, 0},
    {"GFEX", "ps", "多晶硅", 3, 5, 0.12, 50000, Months::kAll, true, 0.00005, 1, 0.09, nullptr, nullptr, nullptr, 0},
};

// The ids must be spelled as in the product table, since the code below picks exchange-specific
// behaviour by comparing these strings.
struct ExchangeSpec {
  const char* id;
  const char* name;
};
constexpr ExchangeSpec kExchanges[] = {
    {"SHFE", "上海期货交易所"},          {"DCE", "大连商品交易所"},
    {"CZCE", "郑州商品交易所"},          {"CFFEX", "中国金融期货交易所"},
    {"INE", "上海国际能源交易中心"},     {"GFEX", "广州期货交易所"},
};

struct Date {
  int y, m, d;
};

// Reads YYYYMMDD, so "20260315" gives 2026, 3, 15. Fields that sscanf can't match keep the default
// of 1 January 2026. Ranges are not checked here, and the month later indexes the table in
// Weekday, so callers must pass a real date.
Date ParseDay(const std::string& s) {
  Date d{2026, 1, 1};
  std::sscanf(s.c_str(), "%4d%2d%2d", &d.y, &d.m, &d.d);
  return d;
}

std::string DayText(int y, int m, int d) {
  char buf[16];
  std::snprintf(buf, sizeof(buf), "%04d%02d%02d", y, m, d);
  return buf;
}

// January and February count as months of the previous year, which puts the leap day at the end of
// the counted year. For 1 January 2026, y becomes 2025 and the sum is 2025 + 506 - 20 + 5 + 0 + 1
// = 2517, which leaves 4, a Thursday.
int Weekday(int y, int m, int d) {  // 0 = Sunday
  static const int t[] = {0, 3, 2, 5, 0, 3, 5, 1, 4, 6, 2, 4};
  if (m < 3) y -= 1;
  return (y + y / 4 - y / 100 + y / 400 + t[m - 1] + d) % 7;
}

// The added 7 keeps the remainder from going negative when the month starts on a Saturday. January
// 2026 starts on a Thursday (4), so the first Friday is the 2nd and the third is the 16th. Results
// lie between 15 and 21.
int ThirdFriday(int y, int m) {
  int first = Weekday(y, m, 1);
  int firstFriday = 1 + (5 - first + 7) % 7;
  return firstFriday + 14;
}

// Counts months from zero so that the carry into the year is a plain division. A negative `n`
// works too: January 2026 with -1 gives 24311, which is December 2025.
void AddMonths(int* y, int* m, int n) {
  int total = *y * 12 + (*m - 1) + n;
  *y = total / 12;
  *m = total % 12 + 1;
}

// The SplitMix64 step. Each operation can be undone, so different inputs give different outputs,
// and the unsigned arithmetic is meant to wrap. Changing a constant changes every generated price
// and volume.
std::uint64_t Mix(std::uint64_t x) {
  x += 0x9e3779b97f4a7c15ULL;
  x = (x ^ (x >> 30)) * 0xbf58476d1ce4e5b9ULL;
  x = (x ^ (x >> 27)) * 0x94d049bb133111ebULL;
  return x ^ (x >> 31);
}

// Deterministic number in [0, 1) for a name and a purpose.
double Unit(std::uint64_t seed, const std::string& name, int purpose) {
  // The purpose sits in the top byte, so purposes below 256 start from different states.
  // FillMarket uses 1 to 8, 10 to 14 and 20 to 24, and AddFutures uses 0. A new use needs a free
  // number, or it will repeat another value of the same instrument.
  std::uint64_t h = seed ^ (static_cast<std::uint64_t>(purpose) << 56);
  // Reading the bytes as unsigned keeps a byte above 127 from being sign-extended into the upper
  // bits of the hash.
  for (unsigned char c : name) h = Mix(h ^ c);
  // Dropping 11 bits leaves 53, which a double holds exactly. Dividing by 2^53 therefore stays
  // below 1 without rounding up to it.
  return static_cast<double>(Mix(h) >> 11) / 9007199254740992.0;
}

// Contract months (year, month) a product lists from the base day.
// A commodity future trades up to and including this day of its month (its ExpireDate).
constexpr int kCommodityExpireDay = 15;

// The months listed on `base`: a month's future is listed through its expiry day.
std::vector<std::pair<int, int>> ContractMonths(Months rule, const Date& base) {
  // The months come out in ascending order. AddFutures takes the position as distance from the
  // front month, and AddOptions takes the first two entries as the nearest futures.
  std::vector<std::pair<int, int>> v;
  int y = base.y, m = base.m;
  if (rule == Months::kIndex || rule == Months::kBond) {
    // The comparison is strict, so the expiry day itself still lists the month: on 16 January 2026
    // the January contract is there, on the 17th the list starts with February.
    if (base.d > ThirdFriday(y, m)) AddMonths(&y, &m, 1);
  } else if (base.d > kCommodityExpireDay) {
    AddMonths(&y, &m, 1);
  }
  // The current and the next month, then the two quarter months after them. From 10 January 2026
  // this gives January, February, March and June.
  if (rule == Months::kIndex) {
    v.push_back({y, m});
    AddMonths(&y, &m, 1);
    v.push_back({y, m});
    while (v.size() < 4) {
      AddMonths(&y, &m, 1);
      if (m % 3 == 0) v.push_back({y, m});
    }
    return v;
  }
  // The month is tested before it advances, so an unexpired quarter month is itself included. From
  // January the result is March, June and September.
  if (rule == Months::kBond) {
    while (v.size() < 3) {
      if (m % 3 == 0) v.push_back({y, m});
      AddMonths(&y, &m, 1);
    }
    return v;
  }
  // A window of twelve calendar months, which yields twelve contracts for kAll and six for kOdd or
  // kEven. A longer window would repeat month numbers and, with the one-digit year of CZCE, bring
  // codes closer to colliding.
  for (int i = 0; i < 12; ++i) {
    bool take = rule == Months::kAll || (rule == Months::kOdd && m % 2 == 1) || (rule == Months::kEven && m % 2 == 0);
    if (take) v.push_back({y, m});
    AddMonths(&y, &m, 1);
  }
  return v;
}

// January 2026 becomes "SA601" on CZCE and "rb2601" elsewhere. Future and Option cut the month
// part out again by skipping the length of the product id, so the id must stay the exact prefix.
std::string ContractCode(const ProductSpec& p, int y, int m) {
  char buf[32];
  if (std::strcmp(p.exchange, "CZCE") == 0)
    std::snprintf(buf, sizeof(buf), "%s%d%02d", p.id, y % 10, m);
  else
    std::snprintf(buf, sizeof(buf), "%s%02d%02d", p.id, y % 100, m);
  return buf;
}

// Black-76 price of an option on a future.
double Black76(double f, double k, double t, double vol, bool call) {
  // At or after expiry only the intrinsic value is left. Returning here also avoids dividing by an
  // `sd` of zero below.
  if (t <= 0) return std::max(0.0, call ? f - k : k - f);
  double sd = vol * std::sqrt(t);
  // The logarithm and the division need positive `f`, `k` and `vol`.
  double d1 = (std::log(f / k) + 0.5 * sd * sd) / sd;
  double d2 = d1 - sd;
  // The standard normal distribution function, written with erfc to stay accurate in the far tail.
  auto n = [](double x) { return 0.5 * std::erfc(-x / std::sqrt(2.0)); };
  // No discount factor is applied, so call minus put equals f - k. At the money with a volatility
  // of 0.22 and one month left, `sd` is about 0.0635 and the price about 2.5% of `f`, or roughly
  // 1976 for 78000.
  return call ? f * n(d1) - k * n(d2) : k * n(-d2) - f * n(-d1);
}

// Serves futures and options alike. The instrument id must already be set, because it feeds the
// hash, and the order of steps matters: limits first, since everything later is clamped to them,
// then open and last, then high and low, then the average and the turnover built on these.
void FillMarket(Instrument& inst, const ProductSpec& spec, double preSettle, std::uint64_t seed, double farness) {
  auto& md = inst.market;
  const std::string id = inst.field.InstrumentID;
  const double tick = spec.tick;
  SetText(md.ExchangeID, spec.exchange);
  SetText(md.InstrumentID, id);
  SetText(md.ExchangeInstID, id);
  md.PreSettlementPrice = preSettle;
  // For cu at 78000 with a limit of 0.07 and a tick of 10 the limits are 83460 and 72540.
  md.UpperLimitPrice = RoundToTick(preSettle * (1 + spec.limit), tick);
  // The floor of one tick keeps the lower limit positive even for a very cheap option.
  md.LowerLimitPrice = std::max(tick, RoundToTick(preSettle * (1 - spec.limit), tick));
  // Noise is a share of the daily limit so that every price stays inside the limits.
  auto within = [&](int purpose, double share) {
    // Half of limit times share is the largest move either way: with a limit of 0.07, a share of
    // 0.5 allows 1.75% and a share of 0.2 allows 0.7%. The clamp is still needed because rounding
    // to a coarse tick can step over a limit when the price is only a few ticks.
    double p = RoundToTick(preSettle * (1 + (Unit(seed, id, purpose) - 0.5) * spec.limit * share), tick);
    return std::clamp(p, md.LowerLimitPrice, md.UpperLimitPrice);
  };
  md.PreClosePrice = within(1, 0.2);
  md.OpenPrice = within(2, 0.2);
  md.LastPrice = within(3, 0.5);
  // Adds 0 to 19 ticks to the higher of open and last. Both are already within the limits, so
  // capping the result can't push the high below either of them.
  md.HighestPrice = std::min(md.UpperLimitPrice,
                             RoundToTick(std::max(md.OpenPrice, md.LastPrice) + tick * std::floor(Unit(seed, id, 4) * 20), tick));
  md.LowestPrice = std::max(md.LowerLimitPrice,
                            RoundToTick(std::min(md.OpenPrice, md.LastPrice) - tick * std::floor(Unit(seed, id, 5) * 20), tick));
  // Interest fades with distance: a farness of 0 gives 1, 1 gives 0.5, 2 gives 0.2 and 3 gives
  // 0.1. Volume, open interest and depth all shrink by this factor.
  const double activity = 1.0 / (1.0 + farness * farness);
  md.Volume = static_cast<int>(1000 + Unit(seed, id, 6) * 300000 * activity);
  md.PreOpenInterest = std::floor(5000 + Unit(seed, id, 7) * 600000 * activity);
  // Moves the open interest at most 2.5% away from the previous day's, in whole lots.
  md.OpenInterest = md.PreOpenInterest + std::floor((Unit(seed, id, 8) - 0.5) * 0.05 * md.PreOpenInterest);
  const double avg = RoundToTick((md.HighestPrice + md.LowestPrice + md.LastPrice) / 3, tick / 100);
  md.Turnover = avg * md.Volume * spec.multiple;
  // CZCE reports the plain average; the others the average times the multiplier.
  md.AveragePrice = std::strcmp(spec.exchange, "CZCE") == 0 ? avg : avg * spec.multiple;
  SetText(md.UpdateTime, "14:59:59");
  md.UpdateMillisec = 500;
  // The CTP struct has a separate field for each level, so these pointer arrays let one loop fill
  // all five. The order is best level first.
  double* bids[] = {&md.BidPrice1, &md.BidPrice2, &md.BidPrice3, &md.BidPrice4, &md.BidPrice5};
  double* asks[] = {&md.AskPrice1, &md.AskPrice2, &md.AskPrice3, &md.AskPrice4, &md.AskPrice5};
  int* bidVol[] = {&md.BidVolume1, &md.BidVolume2, &md.BidVolume3, &md.BidVolume4, &md.BidVolume5};
  int* askVol[] = {&md.AskVolume1, &md.AskVolume2, &md.AskVolume3, &md.AskVolume4, &md.AskVolume5};
  // The best ask sits at the last price and the best bid one tick below it, so the book opens with
  // a spread of one tick: last 78000 and tick 10 give bids from 77990 down and asks from 78000 up.
  // The added 1 means that no level starts empty.
  for (int i = 0; i < 5; ++i) {
    *bids[i] = std::max(md.LowerLimitPrice, RoundToTick(md.LastPrice - tick * (i + 1), tick));
    *asks[i] = std::min(md.UpperLimitPrice, RoundToTick(md.LastPrice + tick * i, tick));
    *bidVol[i] = 1 + static_cast<int>(Unit(seed, id, 10 + i) * 300 * activity);
    *askVol[i] = 1 + static_cast<int>(Unit(seed, id, 20 + i) * 300 * activity);
  }
}

// The index is stored before the push, while the size still equals the position the new element
// will take. Ids must be unique: a repeated one would redirect the lookup to the later instrument.
void AddInstrument(Universe& u, const Instrument& inst) {
  u.by_instrument[inst.field.InstrumentID] = u.instruments.size();
  u.instruments.push_back(inst);
}

// A product, or the option product on it; its index.
std::size_t AddProduct(Universe& u, const ProductSpec& p, bool option) {
  // The braces zero every field that isn't set below, so an unset text field reads as an empty
  // string.
  CThostFtdcProductField f{};
  SetText(f.ProductID, option ? p.option_id : p.id);
  SetText(f.ExchangeProductID, option ? p.option_id : p.id);
  SetText(f.ProductName, option ? p.option_name : p.name);
  SetText(f.ExchangeID, p.exchange);
  f.ProductClass = option ? THOST_FTDC_PC_Options : THOST_FTDC_PC_Futures;
  f.VolumeMultiple = p.multiple;
  // A default that the next three lines replace for SHFE, DCE and CZCE. In the present table it
  // decides only IO, where 0.2 / 5 = 0.04 is raised to 0.2.
  f.PriceTick = option ? std::max(p.tick / 5, 0.2) : p.tick;
  if (option && std::strcmp(p.exchange, "SHFE") == 0) f.PriceTick = 2;
  if (option && std::strcmp(p.exchange, "DCE") == 0) f.PriceTick = 0.5;
  if (option && std::strcmp(p.exchange, "CZCE") == 0) f.PriceTick = 0.5;
  const bool cffex = std::strcmp(p.exchange, "CFFEX") == 0;
  f.MaxMarketOrderVolume = cffex ? 10 : 1000;
  f.MinMarketOrderVolume = 1;
  f.MaxLimitOrderVolume = cffex ? 20 : 1000;
  f.MinLimitOrderVolume = 1;
  f.PositionType = THOST_FTDC_PT_Gross;
  // With UseHistory, positions of today and of earlier days are kept and closed separately, so
  // this must agree with the exchange rules that check closing orders.
  f.PositionDateType =
      RulesOf(p.exchange).closes_today_apart ? THOST_FTDC_PDT_UseHistory : THOST_FTDC_PDT_NoUseHistory;
  f.CloseDealType = THOST_FTDC_CDT_Normal;
  SetText(f.TradeCurrencyID, "CNY");
  f.MortgageFundUseRange = THOST_FTDC_MFUR_None;
  f.UnderlyingMultiple = option ? 1 : 0;
  f.OpenLimitControlLevel = THOST_FTDC_PLCL_None;
  f.OrderFreqControlLevel = THOST_FTDC_OFCL_None;
  ProductRates r;
  r.exchange_margin = p.margin;
  // The broker adds two points to the exchange margin, but half a point on CFFEX products below
  // 5%, which are the bond futures: T goes from 0.02 to 0.025, IF from 0.12 to 0.14.
  r.broker_margin = p.margin + (cffex && p.margin < 0.05 ? 0.005 : 0.02);
  r.fee_by_money = p.fee_by_money;
  r.open_fee = p.fee;
  r.close_fee = p.fee;
  r.close_today_fee = p.fee * p.close_today_x;
  // Options on an index product share the row of their future and so get this fee as well.
  r.order_fee = cffex && p.months == Months::kIndex ? 1 : 0;
  r.limit_ratio = p.limit;
  // `products` and `rates` are parallel: one index serves both, so each product needs exactly one
  // push to each, after the index has been stored.
  u.by_product[f.ProductID] = u.products.size();
  u.products.push_back(f);
  u.rates.push_back(r);
  return u.products.size() - 1;
}

// The future of product `pi` delivered in month m of year y.
Instrument Future(const Universe& u, std::size_t pi, const ProductSpec& p, int y, int m) {
  Instrument inst;
  inst.product = pi;
  inst.rules = RulesOf(p.exchange);
  auto& f = inst.field;
  const std::string code = ContractCode(p, y, m);
  SetText(f.InstrumentID, code);
  SetText(f.ExchangeInstID, code);
  SetText(f.ExchangeID, p.exchange);
  SetText(f.ProductID, p.id);
  SetText(f.UnderlyingInstrID, p.id);
  // Skipping the product id in the code leaves the month digits, so rb2601 is named by the Chinese
  // product name followed by 2601.
  SetText(f.InstrumentName, std::string(p.name) + (code.c_str() + std::strlen(p.id)));
  f.ProductClass = THOST_FTDC_PC_Futures;
  f.DeliveryYear = y;
  f.DeliveryMonth = m;
  const auto& prod = u.products[pi];
  f.MaxMarketOrderVolume = prod.MaxMarketOrderVolume;
  f.MinMarketOrderVolume = prod.MinMarketOrderVolume;
  f.MaxLimitOrderVolume = prod.MaxLimitOrderVolume;
  f.MinLimitOrderVolume = prod.MinLimitOrderVolume;
  f.VolumeMultiple = p.multiple;
  f.PriceTick = p.tick;
  const bool financial = p.months == Months::kIndex || p.months == Months::kBond;
  // Must follow the same rule as ContractMonths. If the two drifted apart, a future could be
  // listed after its own ExpireDate or vanish before it.
  const int expireDay = financial ? ThirdFriday(y, m) : kCommodityExpireDay;
  int cy = y, cm = m;
  AddMonths(&cy, &cm, -12);
  SetText(f.CreateDate, DayText(cy, cm, 1));
  SetText(f.OpenDate, DayText(cy, cm, 1));
  SetText(f.ExpireDate, DayText(y, m, expireDay));
  // The cap of 28 keeps the text a valid date in every month, February included. With expiry days
  // of at most 21, the latest sum is 26.
  SetText(f.StartDelivDate, DayText(y, m, std::min(expireDay + 1, 28)));
  SetText(f.EndDelivDate, DayText(y, m, std::min(expireDay + 5, 28)));
  f.InstLifePhase = THOST_FTDC_IP_Started;
  f.IsTrading = 1;
  f.PositionType = prod.PositionType;
  f.PositionDateType = prod.PositionDateType;
  // This is the exchange's ratio. The higher broker ratio is kept apart in the product's rates.
  f.LongMarginRatio = p.margin;
  f.ShortMarginRatio = p.margin;
  f.MaxMarginSideAlgorithm = THOST_FTDC_MMSA_YES;
  f.CombinationType = THOST_FTDC_COMBT_Future;
  return inst;
}

// The futures of a product, one per listed month; their indices.
std::vector<std::size_t> AddFutures(Universe& u, std::size_t pi, const ProductSpec& p, const Date& base,
                                    std::uint64_t seed) {
  const auto months = ContractMonths(p.months, base);
  std::vector<std::size_t> futures;
  for (std::size_t k = 0; k < months.size(); ++k) {
    Instrument inst = Future(u, pi, p, months[k].first, months[k].second);
    const std::string code = inst.field.InstrumentID;
    // Each later contract is 0.4% of the base price dearer, and the hash then shifts the level by
    // up to 1.5% either way. For cu, k = 2 gives 78624 before the shift.
    const double level = p.price * (1 + 0.004 * static_cast<double>(k)) * (1 + (Unit(seed, code, 0) - 0.5) * 0.03);
    FillMarket(inst, p, RoundToTick(level, p.tick), seed, static_cast<double>(k) / 3.0);
    // Has to come before AddInstrument, while the size is still the index this future will
    // receive.
    futures.push_back(u.instruments.size());
    AddInstrument(u, inst);
  }
  return futures;
}

// A call or put of option product `oi` on `under` at `strike`; `prefix` starts its code.
Instrument Option(const Universe& u, std::size_t oi, const ProductSpec& p, const Instrument& under,
                  const std::string& prefix, double strike, bool call) {
  Instrument inst;
  inst.product = oi;
  inst.rules = RulesOf(p.exchange);
  auto& f = inst.field;
  const std::string underCode = under.field.InstrumentID;
  // Whatever follows the product id, for example "2605" in m2605.
  const std::string monthPart = underCode.substr(std::strlen(p.id));
  // DCE and CFFEX codes look like m2605-C-2950 and IO2605-C-3900, the others like cu2605C78000.
  const bool dash = std::strcmp(p.exchange, "DCE") == 0 || std::strcmp(p.exchange, "CFFEX") == 0;
  char strikeText[32];
  // %g drops trailing zeros after the decimal point but keeps six significant digits, so a strike
  // of a million or more would appear in exponent form and spoil the code.
  std::snprintf(strikeText, sizeof(strikeText), "%g", strike);
  const std::string code = dash ? prefix + (call ? "-C-" : "-P-") + strikeText : prefix + (call ? "C" : "P") + strikeText;
  SetText(f.InstrumentID, code);
  SetText(f.ExchangeInstID, code);
  SetText(f.ExchangeID, p.exchange);
  SetText(f.ProductID, p.option_id);
  SetText(f.UnderlyingInstrID, underCode);
  SetText(f.InstrumentName, std::string(p.option_short) + monthPart + (call ? "购" : "沽") + strikeText);
  f.ProductClass = THOST_FTDC_PC_Options;
  f.DeliveryYear = under.field.DeliveryYear;
  f.DeliveryMonth = under.field.DeliveryMonth;
  const auto& prod = u.products[oi];
  f.MaxMarketOrderVolume = prod.MaxMarketOrderVolume;
  f.MinMarketOrderVolume = 1;
  f.MaxLimitOrderVolume = prod.MaxLimitOrderVolume;
  f.MinLimitOrderVolume = 1;
  f.VolumeMultiple = p.multiple;
  f.PriceTick = prod.PriceTick;
  std::memcpy(f.CreateDate, under.field.CreateDate, sizeof(f.CreateDate));
  std::memcpy(f.OpenDate, under.field.OpenDate, sizeof(f.OpenDate));
  int ey = under.field.DeliveryYear, em = under.field.DeliveryMonth;
  const bool cffex = std::strcmp(p.exchange, "CFFEX") == 0;
  // An option on a May 2026 commodity future expires on 20260407. CFFEX options keep the future's
  // own month and its third Friday.
  if (!cffex) AddMonths(&ey, &em, -1);  // commodity options expire the month before delivery
  SetText(f.ExpireDate, DayText(ey, em, cffex ? ThirdFriday(ey, em) : 7));
  // Start and end of delivery are both the expiry day, as an option has no delivery period of its
  // own here.
  std::memcpy(f.StartDelivDate, f.ExpireDate, sizeof(f.ExpireDate));
  std::memcpy(f.EndDelivDate, f.ExpireDate, sizeof(f.ExpireDate));
  f.InstLifePhase = THOST_FTDC_IP_Started;
  f.IsTrading = 1;
  f.PositionType = prod.PositionType;
  f.PositionDateType = prod.PositionDateType;
  f.MaxMarginSideAlgorithm = THOST_FTDC_MMSA_NO;
  f.StrikePrice = strike;
  f.OptionsType = call ? THOST_FTDC_CP_CallOptions : THOST_FTDC_CP_PutOptions;
  f.UnderlyingMultiple = 1;
  f.CombinationType = THOST_FTDC_COMBT_Future;
  return inst;
}

// Seven strikes a side on the product's first two futures.
void AddOptions(Universe& u, std::size_t oi, const ProductSpec& p, const std::vector<std::size_t>& futures,
                std::uint64_t seed) {
  const double tick = u.products[oi].PriceTick;
  for (std::size_t k = 0; k < 2 && k < futures.size(); ++k) {
    // A copy on purpose: AddInstrument below grows the same vector, and a reallocation would leave
    // a reference dangling.
    const Instrument under = u.instruments[futures[k]];
    // The premium is priced from the future's seeded settlement price, while the strikes are not,
    // so the middle strike need not be the one closest to this price.
    const double f0 = under.market.PreSettlementPrice;
    // Strikes come from the unseeded price level: the contract list depends on the day only.
    const double level = p.price * (1 + 0.004 * static_cast<double>(k));
    const std::string underCode = under.field.InstrumentID;
    // CFFEX options carry their own prefix (IO) on the future's month.
    const std::string prefix = std::strcmp(p.exchange, "CFFEX") == 0
                                   ? std::string(p.option_id) + underCode.substr(std::strlen(p.id))
                                   : underCode;
    // The multiple of the strike step nearest to the level. For the second cu month 78312 / 1000
    // rounds to 78, so the strikes run from 75000 to 81000.
    const double atm = std::round(level / p.strike_step) * p.strike_step;
    // A nominal one or two months by position, not the real distance to ExpireDate.
    const double years = (1.0 + static_cast<double>(k)) / 12.0;
    for (int s = -3; s <= 3; ++s) {
      const double strike = atm + s * p.strike_step;
      for (bool call : {true, false}) {
        Instrument inst = Option(u, oi, p, under, prefix, strike, call);
        const double premium = Black76(f0, strike, years, 0.22, call);
        // FillMarket takes its tick from the spec, so the copy carries the option's tick in place
        // of the future's.
        ProductSpec optSpec = p;
        optSpec.tick = tick;
        // An option far out of the money can round to zero, and the floor of one tick keeps its
        // settlement price positive. The distance from the middle strike serves as farness. The
        // limits set below must follow this call, because it writes its own from the premium.
        FillMarket(inst, optSpec, std::max(tick, RoundToTick(premium, tick)), seed, static_cast<double>(std::abs(s)));
        // An option's limits follow its underlying's move, not its own premium.
        inst.market.UpperLimitPrice = RoundToTick(inst.market.PreSettlementPrice + f0 * p.limit, tick);
        inst.market.LowerLimitPrice = tick;
        AddInstrument(u, inst);
      }
    }
  }
}

}  // namespace

// The pointer refers to an element of the vector and stays valid only while no instrument is
// added. Null means the id is unknown.
const Instrument* Universe::FindInstrument(const std::string& id) const {
  auto it = by_instrument.find(id);
  return it == by_instrument.end() ? nullptr : &instruments[it->second];
}

// An index, unlike the pointer from FindInstrument, survives growth of the vector.
std::optional<std::size_t> Universe::IndexOf(const std::string& id) const {
  auto it = by_instrument.find(id);
  if (it == by_instrument.end()) return std::nullopt;
  return it->second;
}

// Option products are found under their own id, such as "cu_o", not under that of the future.
const CThostFtdcProductField* Universe::FindProduct(const std::string& id) const {
  auto it = by_product.find(id);
  return it == by_product.end() ? nullptr : &products[it->second];
}

// The same day and seed give the same result. Instruments follow table order, with a product's
// futures directly before its options. The day alone decides which contracts exist, and the seed
// changes only their market data.
Universe BuildUniverse(const std::string& base_day, std::uint64_t seed) {
  Universe u;
  for (const auto& e : kExchanges) {
    CThostFtdcExchangeField f{};
    SetText(f.ExchangeID, e.id);
    SetText(f.ExchangeName, e.name);
    f.ExchangeProperty = THOST_FTDC_EXP_Normal;
    u.exchanges.push_back(f);
  }
  const Date base = ParseDay(base_day);
  for (const auto& p : kProducts) {
    const std::vector<std::size_t> futures = AddFutures(u, AddProduct(u, p, false), p, base, seed);
    // The null test must come first, since AddProduct copies the option strings. The futures must
    // exist by now, as their settlement prices feed the premiums.
    if (p.option_id != nullptr) AddOptions(u, AddProduct(u, p, true), p, futures, seed);
  }
  return u;
}

}  // namespace orvex::sim
