// The front's parts on their own: secrets, password rules, GBK cutting, the control request
// format, the command line, the trading calendar, the reference universe, the keys of the order indexes and the
// heap's prefaulting, who the output budget cuts first.
#include <gtest/gtest.h>
#include <linux/perf_event.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <cmath>
#include <functional>
#include <cstring>
#include <map>
#include <memory>
#include <set>

#include "simfront/admin/control.h"
#include "simfront/base/gbk.h"
#include "simfront/base/options.h"
#include "simfront/base/secrets.h"
#include "simfront/engine/ledger.h"
#include "simfront/engine/order.h"
#include "simfront/engine/statement.h"
#include "simfront/market/calendar.h"
#include "simfront/market/market.h"
#include "simfront/market/refdata.h"
#include "simfront/net/heap_prefault.h"
#include "simfront/net/output_budget.h"
#include "simfront/tests/shape.h"

namespace orvex::sim {
namespace {

// The stored form is text split by dollar signs: scheme, cost, salt, digest. Two hashes of one
// secret differ because their salts do, so a check has to go through VerifySecret; comparing
// stored strings would fail.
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
  // The prefix "pbkdf2-sha256$1000$" is 13 + 1 + 4 + 1 = 19 characters, so the salt starts at 19.
  // With a real salt in place, a malformed value below fails for its own defect and not for a bad
  // salt.
  const std::string salt = a.substr(19, 32);
  // In order: empty, no fields at all, another scheme, a cost of zero, a salt that is not hex, no
  // digest, and one field too many after a valid hash. Each must come back as a plain refusal.
  const std::vector<std::string> malformed = {"", "plain", "md5$1000$" + salt + "$00",
                                              "pbkdf2-sha256$0$" + salt + "$00", "pbkdf2-sha256$1000$zz$00",
                                              "pbkdf2-sha256$1000$" + salt, a + "$extra"};
  for (const std::string& bad : malformed)
    EXPECT_FALSE(VerifySecret("s3cret-pass", bad)) << bad;
}

TEST(Secrets, PasswordRule) {
  // The limits sit on both sides: six characters pass and five do not, 40 pass and 41 do not.
  // Letters alone, digits alone, a space and non-ASCII characters are refused.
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
  // Two bytes is the least that holds a Chinese character in GBK. The odd sizes make cuts fall
  // inside a character, and 500 is longer than the whole 46-byte text.
  for (std::size_t max : {2u, 3u, 5u, 7u, 500u}) {
    std::string joined;
    for (const std::string& p : SplitGbk(gbk, max)) {
      EXPECT_LE(p.size(), max);
      EXPECT_FALSE(p.empty());
      // The source text has no question mark, so one found here can only come from converting half
      // a character.
      EXPECT_EQ(GbkToUtf8(p).find('?'), std::string::npos) << "piece decodes on its own, max " << max;
      joined += p;
    }
    EXPECT_EQ(joined, gbk);
  }
  // The two characters take four bytes; a limit of 3 falls inside the second, so the cut steps
  // back to 2 bytes.
  EXPECT_EQ(CutGbk(Utf8ToGbk("白银"), 3), Utf8ToGbk("白"));
}

TEST(ControlRequest, RoundTripsAnyArgumentsAndWaitsForTheWholeRequest) {
  // The arguments hold what could be mistaken for framing: a colon, a newline, "3:x," which looks
  // like a length-prefixed item, an empty string and non-ASCII bytes. They survive only if the
  // decoder goes by lengths and does not search for separators.
  const std::vector<std::string> args = {"notice", "--content", "a,b:c\n3:x,", "", "结算"};
  const std::string wire = EncodeControlRequest(args);
  std::vector<std::string> out;
  // Every proper prefix, the empty one included, must ask for more. A reader may get the request
  // in pieces of any size, and kBad on one of them would refuse a good request.
  for (std::size_t n = 0; n < wire.size(); ++n)
    ASSERT_EQ(DecodeControlRequest(wire.substr(0, n), &out), Decode::kNeedMore) << "prefix " << n;
  ASSERT_EQ(DecodeControlRequest(wire, &out), Decode::kComplete);
  EXPECT_EQ(out, args);
  // Refused at once, not waited on: a wrong opening word, bytes after the end, a count of zero, an
  // argument whose three bytes "abc" are followed by "d", and a huge length that is turned down
  // before any of its bytes arrive.
  for (const std::string& bad : {std::string("HELLO"), wire + "x", std::string("ORVEX-CTL 1 0\n"),
                                 std::string("ORVEX-CTL 1 1\n3:abcd"), std::string("ORVEX-CTL 1 1\n99999999:")})
    EXPECT_EQ(DecodeControlRequest(bad, &out), Decode::kBad) << bad;
}

// Parts that run into each other as text ("1/12" + "3" and "11/2" + "3", "AB" + "C1" and
// "ABC" + "1") stay apart, and a key is the same however its parts came.
// The command line: a value is taken only when its option accepts it, with the option's own
// message where it has one.
TEST(CommandLine, ValuesAreCheckedByTheirOption) {
  struct Case {
    std::vector<std::string> args;
    bool accepted;
    std::string error;  // when refused: the whole message, or empty for the usual one
    // Called only for accepted cases; the refused ones leave it null, and calling an empty
    // std::function throws.
    std::function<bool(const Options&)> holds;
  };
  // Several values sit at or just past a limit, such as 999 iterations, a 15 KB backlog or a
  // heartbeat of 0.01. Sizes are given in KB and kept in bytes: 1024 becomes 1024 * 1024 = 1 <<
  // 20.
  const std::vector<Case> cases = {
      {{"--data", "/tmp/x", "--seed", "7"}, true, "",
       [](const Options& o) { return o.data_dir == "/tmp/x" && o.seed == 7; }},
      {{"--listen", "[::1]:0", "--listen", "127.0.0.1:1"}, true, "",
       [](const Options& o) { return o.listen.size() == 2 && o.listen[0].host == "::1" && o.listen[1].port == 1; }},
      {{"--listen", "nohost"}, false, "--listen wants HOST:PORT, got nohost", nullptr},
      {{"--seed", "-1"}, false, "--seed wants a number", nullptr},
      {{"--heartbeat", "0.01"}, false, "--heartbeat wants seconds between 0.05 and 3600", nullptr},
      {{"--heartbeat", "0.5"}, true, "", [](const Options& o) { return o.heartbeat_sec == 0.5; }},
      {{"--max-login-failures", "0"}, false, "", nullptr},
      {{"--kdf-iterations", "999"}, false, "", nullptr},
      {{"--max-connections", "1000"}, true, "", [](const Options& o) { return o.max_connections == 1000; }},
      {{"--max-backlog-kb", "15"}, false, "", nullptr},
      {{"--max-output-kb", "1024"}, true, "", [](const Options& o) { return o.max_output == (1u << 20); }},
      {{"--account-lock", "50"}, false, "", nullptr},
      {{"--account-lock", "9,2"}, true, "",
       [](const Options& o) { return o.account_lock_failures == 9 && o.account_lock_addresses == 2; }},
      {{"--exempt-addresses", "none"}, true, "", [](const Options& o) { return o.exempt_addresses.empty(); }},
      {{"--sync", "fast"}, false, "", nullptr},
      {{"--sync", "full", "--tick-ms", "0"}, true, "",
       [](const Options& o) { return o.sync_full && o.tick_ms == 0; }},
      {{"--no-such", "1"}, false, "", nullptr},
      {{"--data"}, false, "missing value after --data", nullptr},
  };
  for (const Case& c : cases) {
    std::vector<std::string> words = {"orvex_simfront"};
    words.insert(words.end(), c.args.begin(), c.args.end());
    // These pointers lead into the strings of words, so they are taken once words is complete;
    // adding a word afterwards could move the strings and leave them dangling.
    std::vector<char*> argv;
    for (std::string& w : words) argv.push_back(w.data());
    Options o;
    std::string error;
    bool help = false;
    // The usual message repeats the option and its value, as in "unknown option or bad value:
    // --sync fast". Taking the first two words is enough because no refused case has more than one
    // option.
    const std::string shown = words.size() > 1 ? words[1] + " " + (words.size() > 2 ? words[2] : "") : "";
    const bool ok = ParseOptions(static_cast<int>(argv.size()), argv.data(), &o, &error, &help);
    EXPECT_EQ(ok, c.accepted) << shown << ": " << error;
    // Both must hold: if parsing fails on a case that should pass, that is already reported above,
    // and the options may be only partly filled.
    if (c.accepted && ok) {
      EXPECT_TRUE(c.holds(o)) << shown;
      EXPECT_FALSE(o.listen.empty()) << "the defaults fill an empty listen list";
    } else if (!c.accepted) {
      EXPECT_EQ(error, c.error.empty() ? "unknown option or bad value: " + shown : c.error) << shown;
    }
  }
}

// Run together as text, (1, 12, "3") and (11, 2, "3") both read 1123, and "AB" + "C1" reads the
// same as "ABC" + "1". Two orders sharing a key would be taken for one another in an index.
TEST(OrderKeys, PartsKeepTheirPlaces) {
  EXPECT_NE(RefKey(1, 12, "3"), RefKey(11, 2, "3"));
  EXPECT_NE(RefKey(1, 2, "3"), RefKey(2, 1, "3"));
  EXPECT_NE(RefKey(1, 2, "13"), RefKey(1, 2, "1"));
  // A literal and a std::string with the same characters must give equal keys, since callers may
  // hold the text in either form.
  EXPECT_EQ(RefKey(1, 2, "000000000123"), RefKey(1, 2, std::string("000000000123")));
  EXPECT_NE(SysKey("AB", "C1"), SysKey("ABC", "1"));
  EXPECT_NE(SysKey("SHFE", "7"), SysKey("DCE", "7"));
  EXPECT_NE(SessionKey(-1, 0), SessionKey(0, -1));
  // The longest values their fields hold.
  EXPECT_NE(RefKey(1, 2, "999999999999"), RefKey(1, 2, "999999999998"));
  // The two 20-character numbers differ only in the last one, so a key that shortened its text
  // would make them equal.
  EXPECT_NE(SysKey("ABCDEFGH", "12345678901234567890"), SysKey("ABCDEFGH", "12345678901234567891"));
  KeyIndex<RefKey, int> index;
  index[RefKey(1, 2, "5")] = 7;
  EXPECT_EQ(index.count(RefKey(1, 2, "5")), 1u);
  // "5" is a prefix of "50"; a match on the leading characters alone would find it.
  EXPECT_EQ(index.count(RefKey(1, 2, "50")), 0u);
}

// Through many growths (and the slots keys share on the way): every key keeps its value, keys
// never put in are not found, entries come back in the order they were put in, and a cleared
// index starts over.
TEST(OrderKeys, TheIndexFindsEveryKeyItHoldsAndNoOther) {
  KeyIndex<RefKey, std::size_t> index;
  constexpr int kKeys = 20000;
  // The second round fills the index again after clear(), so leftovers of the first would show up
  // as a wrong size, value or order.
  for (int round = 0; round < 2; ++round) {
    for (int n = 0; n < kKeys; ++n) index[RefKey(1, n % 7, std::to_string(n))] = static_cast<std::size_t>(n);
    // Naming an existing key with [] must return its entry and not append one; the size stays
    // 20000 and the value stays 0.
    index[RefKey(1, 0, "0")] += 0;  // an existing key adds nothing
    ASSERT_EQ(index.size(), static_cast<std::size_t>(kKeys));
    for (int n = 0; n < kKeys; ++n) {
      const std::size_t* v = index.find(RefKey(1, n % 7, std::to_string(n)));
      ASSERT_NE(v, nullptr) << n;
      EXPECT_EQ(*v, static_cast<std::size_t>(n));
      // Near misses: the text n was stored only with 1 and n % 7, so the same text with the next
      // remainder, or with 2 in front, must not be found.
      EXPECT_EQ(index.count(RefKey(1, (n + 1) % 7, std::to_string(n))), 0u) << n;
      EXPECT_EQ(index.count(RefKey(2, n % 7, std::to_string(n))), 0u) << n;
    }
    std::size_t expected = 0;
    // Keys went in for n = 0, 1, 2 and so on with n as the value, so walking in insertion order
    // has to count up from zero.
    for (const auto& [key, value] : index) EXPECT_EQ(value, expected++);
    index.clear();
    EXPECT_EQ(index.count(RefKey(1, 0, "0")), 0u);
  }
}

// Page faults this thread takes from its creation on (not counting those a populate call makes).
class FaultCounter {
 public:
  // Opens a kernel counter for the calling thread (pid 0) on whatever CPU it runs (-1), in no
  // group. The raw syscall is used because glibc has no wrapper for it. On refusal fd_ holds -1
  // and ok() tells the caller.
  FaultCounter() {
    perf_event_attr attr{};
    // The kernel reads the structure's layout version from its size, so this has to be set before
    // the call.
    attr.size = sizeof(attr);
    attr.type = PERF_TYPE_SOFTWARE;
    attr.config = PERF_COUNT_SW_PAGE_FAULTS;
    attr.exclude_kernel = 1;  // what a user may count without privileges
    attr.exclude_hv = 1;
    fd_ = static_cast<int>(syscall(SYS_perf_event_open, &attr, 0, -1, -1, 0));
  }
  ~FaultCounter() {
    if (fd_ >= 0) ::close(fd_);
  }
  bool ok() const { return fd_ >= 0; }
  long long count() const {
    long long n = -1;
    // With the default read format the counter yields a single 64-bit number. Anything shorter
    // counts as a failure and gives -1.
    return ::read(fd_, &n, sizeof(n)) == sizeof(n) ? n : -1;
  }

 private:
  int fd_ = -1;
};

// Once the heap has grown and the prefault has run its slices, carving 4 MiB out of that growth
// takes no fault (without it: one a page, about a thousand). One slice is not the whole step.
TEST(HeapPrefault, TheHeapsGrowthIsFaultedInBeforeUse) {
  HeapPrefault prefault;
  // sbrk(0) returns the current end of the heap without moving it.
  const auto end = [] { return reinterpret_cast<std::uintptr_t>(sbrk(0)); };
  const std::uintptr_t before = end();
  // Holds every block until the test ends. Freed blocks would be handed out again, and the heap
  // would neither grow nor give fresh pages later.
  std::vector<std::unique_ptr<char[]>> blocks;
  while (end() == before && blocks.size() < 65536) blocks.push_back(std::make_unique_for_overwrite<char[]>(1024));
  if (end() == before) GTEST_SKIP() << "the heap does not grow by brk here (another allocator)";
  EXPECT_TRUE(prefault.Run());
  // Starts at 1 for the call just above. Run() returns true as long as it did a slice, so the loop
  // ends at the first call with nothing left to do.
  int slices = 1;
  while (prefault.Run()) ++slices;
  EXPECT_GT(slices, 4);
  // Opened only after the prefault is done, so that work stays out of the count.
  FaultCounter faults;
  if (!faults.ok()) GTEST_SKIP() << "page faults cannot be counted here";
  const long long at_start = faults.count();
  // 4096 blocks of 1 KiB make 4 MiB, or 1024 pages of 4 KiB. The allocation leaves the bytes
  // unwritten; the memset is what touches each page and would fault on one not yet present.
  for (int i = 0; i < 4096; ++i) {
    blocks.push_back(std::make_unique_for_overwrite<char[]>(1024));
    std::memset(blocks.back().get(), 1, 1024);
  }
  // A few faults are allowed for things other than the blocks, such as the vector moving to larger
  // storage.
  EXPECT_LT(faults.count() - at_start, 16);
}

// Sessions cut one after another until nothing is held: those that do not read first, by the
// owner their stalled sessions make the largest; then the rest by owner. A session's bytes move
// with its owner (a login).
TEST(OutputBudget, TheOwnerHoldingTheMostIsCutFirstAndReadersLast) {
  struct Held {
    const char* name;
    const char* owner;
    std::size_t bytes;
    bool stalled;
  };
  // In the first case A's stalled sessions hold 900 against C's 500, so a1 goes; 590 is still
  // more, so a2 goes; 290 is less, so c1 goes, then a3. With nobody stalled left, B's 900 comes
  // before C's 400.
  const struct {
    const char* what;
    std::vector<Held> sessions;
    std::vector<std::string> cuts;
  } cases[] = {
      {"many small stalled sessions of one account before a larger reader",
       {{"a1", "account A", 310, true}, {"a2", "account A", 300, true}, {"a3", "account A", 290, true},
        {"b", "account B", 900, false}, {"c1", "account C", 500, true}, {"c2", "account C", 400, false}},
       {"a1", "a2", "c1", "a3", "b", "c2"}},
      {"nobody stalled: the owner holding the most, its largest session first",
       {{"a1", "account A", 310, false}, {"a2", "account A", 300, false}, {"a3", "account A", 290, false},
        {"b", "account B", 800, false}, {"x", "address 10.0.0.9", 700, false}},
       {"a1", "b", "x", "a2", "a3"}},
      {"a session counted again under its login",
       {{"x", "address 10.0.0.9", 100, true}, {"y", "address 10.0.0.9", 150, true}, {"x", "account A", 400, true},
        {"b", "account B", 450, true}},
       {"b", "x", "y"}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    OutputBudget budget;
    std::map<std::string, bool> stalled;
    std::map<std::string, std::size_t> bytes;
    for (const Held& h : c.sessions) {
      budget.Set(h.name, h.owner, h.bytes);  // the names' storage stands for the sessions
      stalled[h.name] = h.stalled;
      bytes[h.name] = h.bytes;
    }
    std::size_t total = 0;
    for (const auto& [name, b] : bytes) total += b;
    EXPECT_EQ(budget.total(), total);
    std::vector<std::string> cuts;
    // Next() asks through the callback whether a session is stalled, and returns a null id once
    // nothing is held, which ends the loop.
    while (OutputBudget::Id id = budget.Next([&](OutputBudget::Id s) { return stalled[static_cast<const char*>(s)]; })) {
      const char* name = static_cast<const char*>(id);
      cuts.push_back(name);
      // Zero bytes take the session out of the budget. Without this Next() would go on choosing
      // the same one.
      budget.Set(id, "", 0);
      // Keeps a wrong Next() from looping forever: one cut more than there are sessions already
      // fails the comparison below.
      if (cuts.size() > c.sessions.size()) break;
    }
    EXPECT_EQ(cuts, c.cuts);
    EXPECT_EQ(budget.total(), 0u);
  }
}

TEST(Calendar, WeekendsAreSkipped) {
  EXPECT_EQ(NextTradingDay("20260102"), "20260105");      // Friday -> Monday
  EXPECT_EQ(PreviousTradingDay("20260105"), "20260102");
  // 1 January 2027 is a Friday and counts as a trading day: the calendar knows weekends, not
  // holidays.
  EXPECT_EQ(NextTradingDay("20261231"), "20270101");
  EXPECT_EQ(PreviousTradingDay("20260301"), "20260227");  // Sunday -> Friday
}

// GoogleTest builds a new fixture for each test, so every TEST_F gets its own universe from the
// same day and seed.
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
    // ASSERT and not EXPECT, as the lines below read through the pointer.
    ASSERT_NE(p, nullptr) << k.id;
    EXPECT_STREQ(p->ExchangeID, k.exchange) << k.id;
    // The field holds GBK while this source is UTF-8, so the name is converted before it is
    // compared.
    EXPECT_EQ(GbkToUtf8(p->ProductName), k.name) << k.id;
    EXPECT_EQ(p->VolumeMultiple, k.multiple) << k.id;
    EXPECT_DOUBLE_EQ(p->PriceTick, k.tick) << k.id;
    // The rates stand in the same order as the products; by_product gives the shared index, and
    // at() throws if the product is missing from it.
    const ProductRates& r = u_.rates[u_.by_product.at(k.id)];
    EXPECT_GT(r.exchange_margin, 0.0) << k.id;
    // The broker asks for strictly more than the exchange, not the same.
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
    // insert() reports false when the code is already there, which is how a duplicate shows.
    EXPECT_TRUE(ids.insert(f.InstrumentID).second) << "duplicate " << f.InstrumentID;
    ASSERT_NE(u_.FindProduct(f.ProductID), nullptr) << f.InstrumentID;
    if (f.ProductClass == THOST_FTDC_PC_Options) {
      ++options;
      // An option's underlying must itself be listed, or a client could not look it up.
      EXPECT_NE(u_.FindInstrument(f.UnderlyingInstrID), nullptr) << f.InstrumentID;
      EXPECT_GT(f.StrikePrice, 0) << f.InstrumentID;
    } else {
      bool coded = false;
      // One matching shape is enough: DCE and CFFEX have products of one letter and of two, such
      // as m and IF.
      for (const auto& shape : futureCode.at(f.ExchangeID)) coded |= orvex::test::Shaped(f.InstrumentID, shape);
      EXPECT_TRUE(coded) << f.InstrumentID;
    }
    // strlen must stay below the array size so that the terminating zero fits as well.
    EXPECT_LT(std::strlen(f.InstrumentName), sizeof(f.InstrumentName)) << f.InstrumentID;
    EXPECT_LE(m.LowerLimitPrice, m.LowestPrice) << f.InstrumentID;
    EXPECT_LE(m.LowestPrice, m.LastPrice) << f.InstrumentID;
    EXPECT_LE(m.LastPrice, m.HighestPrice) << f.InstrumentID;
    EXPECT_LE(m.HighestPrice, m.UpperLimitPrice) << f.InstrumentID;
    EXPECT_LE(m.BidPrice1, m.AskPrice1) << f.InstrumentID;
    EXPECT_GT(m.LastPrice, 0) << f.InstrumentID;
    const double ticks = m.LastPrice / f.PriceTick;
    // A tick such as 0.02 has no exact binary form, so the quotient may miss a whole number by a
    // rounding error.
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
    // The whole quote record is compared byte for byte, not just its prices.
    EXPECT_EQ(std::memcmp(&again.instruments[i].market, &u_.instruments[i].market, sizeof(u_.instruments[i].market)), 0);
    EXPECT_STREQ(other.instruments[i].field.InstrumentID, u_.instruments[i].field.InstrumentID);
    differ += other.instruments[i].market.LastPrice != u_.instruments[i].market.LastPrice;
  }
  // More than half and not all, since two seeds may land on the same price for an instrument.
  EXPECT_GT(differ, u_.instruments.size() / 2);
  // Months roll with the base day: mid-January lists February first.
  const Universe later = BuildUniverse("20260120", 7);
  EXPECT_EQ(later.FindInstrument("rb2601"), nullptr);
  EXPECT_NE(later.FindInstrument("rb2602"), nullptr);
  EXPECT_NE(u_.FindInstrument("SA601"), nullptr);
}

// A future is listed through its ExpireDate (its last trading day) and not after: a client that
// keeps yesterday's instrument file picks a contract by that date.
TEST(UniverseListing, AFutureIsListedThroughItsExpireDateOnly) {
  // The days lie on either side of the last one: rb2601 is still there on 15 January and gone on
  // the 16th. IF2603 ends on Friday 20 March, so the next day tried is Monday the 23rd.
  const struct {
    const char* day;
    const char* code;
    bool listed;
  } cases[] = {
      {"20260114", "rb2601", true},  {"20260115", "rb2601", true},  {"20260116", "rb2601", false},
      {"20261215", "SA612", true},   {"20261216", "SA612", false},  {"20260320", "IF2603", true},
      {"20260323", "IF2603", false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.day) + " " + c.code);
    const Universe u = BuildUniverse(c.day, 7);
    EXPECT_EQ(u.FindInstrument(c.code) != nullptr, c.listed);
    for (const auto& i : u.instruments) {
      if (i.field.ProductClass != THOST_FTDC_PC_Futures) continue;
      // Dates written as YYYYMMDD sort as text in calendar order, so comparing strings is enough.
      EXPECT_GE(std::string(i.field.ExpireDate), c.day) << i.field.InstrumentID;
    }
  }
}

TEST_F(UniverseTest, QuotesAreSetOnTheGridInsideTheLimitsAndTheWalkIsReproducible) {
  // Two markets with the same seed. Whatever is done to a is done to b as well, or their walks
  // could not be compared at the end.
  Market a(u_, 11, "20260105"), b(u_, 11, "20260105");
  std::size_t rb = 0;
  while (std::string(u_.instruments[rb].field.ProductID) != "rb") ++rb;
  // A reference into a, so the checks after the loop see the quote as the last accepted Set left
  // it; p and tick are copies and stay put.
  const auto& md = a.at(rb).md;
  const double tick = a.at(rb).tick;
  const double p = md.PreSettlementPrice;
  struct Case {
    const char* name;
    double last, bid, ask;
    bool ok;
  } cases[] = {
      {"inside", p, p - tick, p + tick, true},
      {"off the grid", p + tick / 2, 0, 0, false},
      {"above the upper limit", 0, md.UpperLimitPrice, md.UpperLimitPrice + tick, false},
      {"crossed", 0, p + tick, p, false},
      {"at the limit", md.UpperLimitPrice, md.UpperLimitPrice - tick, md.UpperLimitPrice, true},
  };
  for (const auto& k : cases) {
    // Set() returns the reason for a refusal, so an empty string means the quote was taken.
    EXPECT_EQ(a.Set(rb, k.last, k.bid, k.ask, 7).empty(), k.ok) << k.name;
    b.Set(rb, k.last, k.bid, k.ask, 7);
  }
  // The last accepted quote: the ask at the limit, nothing above it.
  EXPECT_DOUBLE_EQ(md.AskPrice1, md.UpperLimitPrice);
  EXPECT_EQ(md.AskVolume1, 7);
  EXPECT_EQ(md.AskVolume2, 0) << "no level beyond the limit";
  // The second bid lies one tick under the first, which was set at the limit less one tick: two
  // ticks in all.
  EXPECT_DOUBLE_EQ(md.BidPrice2, md.UpperLimitPrice - 2 * tick);

  // A new day opens without a price; the walk then sets the open, high, low and time.
  a.NewDay("20260106");
  b.NewDay("20260106");
  for (int step = 0; step < 50; ++step) {
    std::vector<std::size_t> ma, mb;
    a.Step(&ma, "09:00:01", 250);
    b.Step(&mb, "09:00:01", 250);
    ASSERT_EQ(ma, mb) << "same seed, same walk";
  }
  std::size_t opened = 0;
  for (std::size_t i = 0; i < a.size(); ++i) {
    const auto& s = a.at(i);
    // NewDay leaves the open at zero, so an instrument no step has moved has no high, low or time
    // to check yet.
    if (s.md.OpenPrice != 0) {  // moved at least once
      ++opened;
      EXPECT_LE(s.md.LowestPrice, s.md.LastPrice) << s.md.InstrumentID;
      EXPECT_GE(s.md.LowestPrice, s.md.LowerLimitPrice) << s.md.InstrumentID;
      EXPECT_GE(s.md.HighestPrice, s.md.LastPrice) << s.md.InstrumentID;
      EXPECT_STREQ(s.md.UpdateTime, "09:00:01") << s.md.InstrumentID;
      EXPECT_EQ(s.md.UpdateMillisec, 250);
    }
    EXPECT_TRUE(OnGrid(s.md.LastPrice, s.tick)) << s.md.InstrumentID;
    EXPECT_GE(s.md.LastPrice, s.md.LowerLimitPrice);
    EXPECT_LE(s.md.LastPrice, s.md.UpperLimitPrice);
    EXPECT_EQ(s.md.LastPrice, b.at(i).md.LastPrice);
    for (const Level& l : s.asks) {
      if (l.volume > 0) {
        // Half a tick of slack absorbs rounding in the level's price; a level truly beyond the
        // limit would be a whole tick over.
        EXPECT_LE(l.price, s.md.UpperLimitPrice + s.tick / 2) << s.md.InstrumentID;
      }
    }
  }
  EXPECT_GT(opened, a.size() / 2) << "fifty steps move most instruments";
}

TEST(Ledger, ClosingTakesTheChosenLotsFirstInFirstOutAndValuesThemFromTheirBasis) {
  Position p;
  p.direction = '1';  // short
  // Each lot gives its day, trade number, open price, basis price, volume and whether it was
  // opened today. Only yesterday's lot has a basis (104) that differs from its open (100).
  for (const Lot& l : {Lot{"20260102", "1", 100, 104, 2, false}, Lot{"20260105", "2", 101, 101, 3, true},
                       Lot{"20260105", "3", 99, 99, 1, true}})
    AddLot(p, l);
  // Four of today's lots bought back at 100: three from the first, one from the second.
  const double profit = CloseLots(p, true, 4, 100, 10);
  // A short gains when it buys back lower: 1 * 10 * 3 = 30 on the first lot and -1 * 10 = -10 on
  // the second, 20 in all.
  EXPECT_DOUBLE_EQ(profit, (101 - 100) * 10 * 3 + (99 - 100) * 10 * 1);
  EXPECT_EQ(p.lots[0].volume, 2) << "yesterday's lots untouched";
  // A lot closed in full stays in the list with volume 0, so the indexes of the others do not
  // shift.
  EXPECT_EQ(p.lots[1].volume, 0);
  EXPECT_EQ(p.lots[2].volume, 0);
  EXPECT_EQ(p.TodayVolume(), 0);
  EXPECT_EQ(p.YdVolume(), 2);
  EXPECT_EQ(p.Volume(), 2);
  EXPECT_DOUBLE_EQ(p.basis_value, 104 * 2) << "what the funds are figured from";
  // Yesterday's lot: profit by date from the settlement price it was carried at, by trade from its open.
  EXPECT_DOUBLE_EQ(CloseLots(p, false, 1, 102, 10), (104 - 102) * 10);
  // The same closing at 102 gives +20 against the basis of 104 and -20 against the open of 100;
  // the two figures must be kept apart.
  EXPECT_DOUBLE_EQ(p.lots[0].close_profit_by_trade, (100 - 102) * 10);
  // The flag chooses how fees are read: true makes them a share of the turnover, false an amount
  // per lot. Closing today costs 0.0003 * 3000 * 10 * 2 = 18 by turnover; opening two lots at 3
  // each costs 6 whatever the price.
  ProductRates money{0, 0.1, true, 0.0001, 0.0002, 0.0003, 0, 0};
  ProductRates lots{0, 0.1, false, 3, 2, 1, 0, 0};
  EXPECT_DOUBLE_EQ(Fee(money, FeeKind::kCloseToday, 3000, 2, 10), 0.0003 * 3000 * 10 * 2);
  EXPECT_DOUBLE_EQ(Fee(lots, FeeKind::kOpen, 3000, 2, 10), 6);
  EXPECT_DOUBLE_EQ(Margin(money, 3000, 2, 10), 6000);
}

TEST(Statement, TablesAreAlignedAndCarryTheDaysFigures) {
  StatementInput in;
  in.broker_name = Utf8ToGbk("经纪公司");
  in.investor = "100001";
  in.investor_name = Utf8ToGbk("模拟客户");
  in.trading_day = "20260105";
  in.creation_date = "20260105";
  in.balance_bf = 1000000;
  in.realized = 400;
  in.mtm = -150;
  in.commission = 12.5;
  in.margin = 20000;
  in.trades.push_back({"20260105", "SHFE", Utf8ToGbk("螺纹钢"), "rb2605", '0', '1', '0', 3150, 2, 63000, 6.3, 0});
  // The product name takes 22 bytes in GBK, long enough to push its row out of line if the column
  // did not hold it to its width. As a closing trade it also gives the row in the table of closed
  // positions.
  in.trades.push_back({"20260105", "DCE", Utf8ToGbk("集运指数(欧线)扩展名称"), "m2605", '1', '1', '1', 2950, 1, 29500, 3, 400});
  in.positions.push_back({Utf8ToGbk("螺纹钢"), "rb2605", 2, 3150, 0, 0, 3100, 3140, -150, 20000, '1'});
  const std::string text = BuildStatement(in);
  std::vector<std::string> lines;
  for (std::size_t at = 0, nl; (nl = text.find('\n', at)) != std::string::npos; at = nl + 1)
    lines.push_back(text.substr(at, nl - at));
  // Every row of a table is as wide (in bytes, the display width of GBK) as its header.
  std::size_t width = 0;
  int rows = 0;
  for (const std::string& l : lines) {
    if (l.empty() || l[0] != '|') {
      // A line outside a table forgets the width, so each table is measured by its own header.
      width = 0;
      continue;
    }
    if (width == 0) width = l.size();
    EXPECT_EQ(l.size(), width) << GbkToUtf8(l);
    ++rows;
  }
  EXPECT_EQ(rows, 3 * 2 + 2 + 1 + 1) << "two header lines per table, two trades, one close, one position";
  const std::string utf8 = GbkToUtf8(text);
  // 1000000 + 400 - 150 - 12.5 = 1000237.50, and less the margin of 20000 that leaves 980237.50.
  EXPECT_NE(utf8.find("1000237.50"), std::string::npos) << "balance c/f = b/f + realized + MTM - commission";
  EXPECT_NE(utf8.find("980237.50"), std::string::npos) << "available = balance - margin";
  EXPECT_NE(utf8.find("rb2605"), std::string::npos);
}

}  // namespace
}  // namespace orvex::sim
