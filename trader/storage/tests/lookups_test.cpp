#include "trader/storage/lookups.h"

#if __has_include(<sys/resource.h>)
#include <sys/resource.h>
#endif

#include <cstdio>
#include <cstdlib>
#include <map>
#include <random>

#include "trader/storage/tests/storage_test_util.h"

namespace orvex::storage {
namespace {

using testing::AsString;
using testing::Bytes;
using testing::MakeRecord;
using testing::Product;
using testing::RawFile;
using testing::TempDir;
using testing::WriteFile;

// Sets only the three fields that instrument filters compare; the tag tells records with equal
// fields apart.
Bytes Instrument(std::string_view exchange, std::string_view product, std::string_view instrument, std::uint8_t tag) {
  return MakeRecord(RecordKind::Instrument,
                    {{field::kInstrumentExchangeId, exchange},
                     {field::kInstrumentProductId, product},
                     {field::kInstrumentInstrumentId, instrument}},
                    tag);
}

// Leaves exchange and status unset, since order lookups filter by day, instrument and system ID
// only.
Bytes Order(std::string_view day, std::string_view instrument, std::string_view sysId, std::uint8_t tag) {
  return MakeRecord(RecordKind::Order,
                    {{field::kOrderTradingDay, day}, {field::kOrderInstrumentId, instrument}, {field::kOrderOrderSysId, sysId}},
                    tag);
}

Bytes Trade(std::string_view day, std::string_view instrument, std::string_view tradeId, std::uint8_t tag) {
  return MakeRecord(RecordKind::Trade,
                    {{field::kTradeTradingDay, day}, {field::kTradeInstrumentId, instrument}, {field::kTradeTradeId, tradeId}},
                    tag);
}

// Gives the four lookups one signature so that tests can be driven by kind. Products take two
// filters, so c is ignored for them.
int RunLookup(RecordKind kind, std::string_view dir, const char* a, const char* b, const char* c, void** out) {
  switch (kind) {
    case RecordKind::Product: return LookupProducts(dir, a, b, out);
    case RecordKind::Instrument: return LookupInstruments(dir, a, b, c, out);
    case RecordKind::Order: return LookupOrders(dir, a, b, c, out);
    case RecordKind::Trade: return LookupTrades(dir, a, b, c, out);
  }
  // Not a possible record count, so a kind without a case fails the count checks.
  return -1;
}

// Copies the handed-out array and releases it the way the host does.
std::vector<Bytes> TakeResult(RecordKind kind, int n, void* out) {
  std::vector<Bytes> records;
  const auto rs = static_cast<std::size_t>(KindInfo(kind).recordSize);
  const auto* p = static_cast<const std::uint8_t*>(out);
  // The records lie back to back, record i starting at i * rs. With n of zero nothing is read, and
  // free accepts the null pointer.
  for (int i = 0; i < n; ++i) records.emplace_back(p + i * rs, p + (i + 1) * rs);
  std::free(out);
  return records;
}

// Fixture files: each record's tag is its position + 1.
std::map<RecordKind, std::vector<Bytes>> FixtureRecords() {
  Bytes odd = Product("ABCDEFGHI", "odd", 6);  // exchange fills its whole field, no NUL
  // Offset 52 + 9 = 61 is the first byte after the exchange field. A comparison running past the
  // field would see "ABCDEFGHIZ", which one filter case asks for and must not find.
  odd[field::kProductExchangeId.offset + field::kProductExchangeId.width] = 'Z';
  // Values repeat on purpose: cu appears as a product on two exchanges, cu2601 as an instrument in
  // records 1 and 4, and one order and one trade ID on two days. This separates filters that
  // return every match from those that stop at the first.
  return {
      {RecordKind::Product,
       {Product("SHFE", "cu", 1), Product("SHFE", "al", 2), Product("SH", "zz", 3), Product("DCE", "cu", 4),
        Product("CZCE", "SR", 5), odd}},
      {RecordKind::Instrument,
       {Instrument("SHFE", "cu", "cu2601", 1), Instrument("SHFE", "cu", "cu2602", 2),
        Instrument("DCE", "m", "m2601", 3), Instrument("DCE", "m", "cu2601", 4)}},
      {RecordKind::Order,
       {Order("20260105", "cu2601", "  1001", 1), Order("20260105", "m2601", "  1002", 2),
        Order("20260106", "cu2601", "  1001", 3)}},
      {RecordKind::Trade,
       {Trade("20260105", "cu2601", "   77", 1), Trade("20260106", "cu2601", "   78", 2),
        Trade("20260106", "m2601", "   77", 3)}},
  };
}

// The meaning of a, b and c depends on the kind: exchange and product ID for products; exchange,
// product and instrument for instruments; day, instrument and order or trade ID for the others.
struct FilterCase {
  const char* name;
  RecordKind kind;
  const char* a;
  const char* b;
  const char* c;
  std::vector<int> tags;  // expected records, by tag
};

// GoogleTest finds this by argument type and prints the case name in failure messages instead of
// the struct's raw bytes.
void PrintTo(const FilterCase& c, std::ostream* os) { *os << c.name; }

class LookupFilterTest : public ::testing::TestWithParam<FilterCase> {
 protected:
  // Runs once for the suite. The cases can share the files because they only read them.
  static void SetUpTestSuite() {
    dir_ = new TempDir;
    for (const auto& [kind, records] : FixtureRecords()) WriteFile(dir_->Sub(KindInfo(kind).fileName), RawFile(kind, records));
  }
  static void TearDownTestSuite() {
    delete dir_;
    dir_ = nullptr;
  }
  static TempDir* dir_;
};
TempDir* LookupFilterTest::dir_ = nullptr;

// The count is asserted first because it sets how many records TakeResult reads from the array. An
// empty result must also reset the pointer, which starts with a non-null value.
TEST_P(LookupFilterTest, SelectsExpectedRecordsInFileOrder) {
  const FilterCase& c = GetParam();
  void* out = reinterpret_cast<void*>(0x1);  // must be overwritten
  int n = RunLookup(c.kind, dir_->path(), c.a, c.b, c.c, &out);
  ASSERT_EQ(n, static_cast<int>(c.tags.size()));
  if (n == 0) {
    EXPECT_EQ(out, nullptr);
    return;
  }
  const auto fixture = FixtureRecords().at(c.kind);
  std::vector<Bytes> expected;
  // Tags start at 1 and the vector at 0.
  for (int t : c.tags) expected.push_back(fixture.at(static_cast<std::size_t>(t - 1)));
  EXPECT_EQ(TakeResult(c.kind, n, out), expected);
}

constexpr auto P = RecordKind::Product;
constexpr auto I = RecordKind::Instrument;
constexpr auto O = RecordKind::Order;
constexpr auto T = RecordKind::Trade;

// The first argument that is neither null nor empty decides alone and later ones are ignored:
// "CZCE" with "cu" gives record 5, although no CZCE record has that ID. Exchanges match as
// prefixes, so "SH" finds 1, 2 and 3, while the other fields must match in full. The last filter
// of each kind returns only the first match.
INSTANTIATE_TEST_SUITE_P(
    Filters, LookupFilterTest,
    ::testing::Values(
        FilterCase{"ProductsAllOnNull", P, nullptr, nullptr, nullptr, {1, 2, 3, 4, 5, 6}},
        FilterCase{"ProductsAllOnEmpty", P, "", "", nullptr, {1, 2, 3, 4, 5, 6}},
        FilterCase{"ProductsExchangePrefixTwoLetters", P, "SH", nullptr, nullptr, {1, 2, 3}},
        FilterCase{"ProductsExchangeShorterFieldNeverMatches", P, "SHF", nullptr, nullptr, {1, 2}},
        FilterCase{"ProductsExchangeLongerThanAnyStored", P, "SHFEX", nullptr, nullptr, {}},
        FilterCase{"ProductsExchangeCaseSensitive", P, "shfe", nullptr, nullptr, {}},
        FilterCase{"ProductsExchangeFullWidthFieldWithoutNul", P, "ABCDEFGHI", nullptr, nullptr, {6}},
        FilterCase{"ProductsExchangeNeverReadsPastField", P, "ABCDEFGHIZ", nullptr, nullptr, {}},
        FilterCase{"ProductsIdFirstMatchOnly", P, nullptr, "cu", nullptr, {1}},
        FilterCase{"ProductsIdAfterEmptyExchange", P, "", "SR", nullptr, {5}},
        FilterCase{"ProductsIdIsNotPrefix", P, nullptr, "c", nullptr, {}},
        FilterCase{"ProductsExchangeWinsOverId", P, "CZCE", "cu", nullptr, {5}},
        FilterCase{"InstrumentsAll", I, nullptr, nullptr, nullptr, {1, 2, 3, 4}},
        FilterCase{"InstrumentsExchangePrefix", I, "D", nullptr, nullptr, {3, 4}},
        FilterCase{"InstrumentsEveryOfProduct", I, nullptr, "cu", nullptr, {1, 2}},
        FilterCase{"InstrumentsProductWinsOverInstrument", I, nullptr, "m", "cu2602", {3, 4}},
        FilterCase{"InstrumentsFirstOfInstrumentId", I, nullptr, "", "cu2601", {1}},
        FilterCase{"InstrumentsInstrumentIdIsNotPrefix", I, nullptr, nullptr, "cu260", {}},
        FilterCase{"InstrumentsExchangeWinsOverAll", I, "SHFE", "m", "m2601", {1, 2}},
        FilterCase{"OrdersAll", O, nullptr, nullptr, nullptr, {1, 2, 3}},
        FilterCase{"OrdersOfDay", O, "20260105", nullptr, nullptr, {1, 2}},
        FilterCase{"OrdersDayIsNotPrefix", O, "2026010", nullptr, nullptr, {}},
        FilterCase{"OrdersDayWinsOverInstrument", O, "20260106", "m2601", nullptr, {3}},
        FilterCase{"OrdersEveryOfInstrument", O, "", "cu2601", "  1002", {1, 3}},
        FilterCase{"OrdersSysIdTwiceGivesFirst", O, nullptr, nullptr, "  1001", {1}},
        FilterCase{"OrdersSysIdComparedWithItsSpaces", O, nullptr, nullptr, "1001", {}},
        FilterCase{"TradesAll", T, "", "", "", {1, 2, 3}},
        FilterCase{"TradesOfDay", T, "20260106", nullptr, nullptr, {2, 3}},
        FilterCase{"TradesEveryOfInstrument", T, nullptr, "cu2601", nullptr, {1, 2}},
        FilterCase{"TradesTradeIdFirstMatch", T, nullptr, nullptr, "   77", {1}},
        FilterCase{"TradesNoMatch", T, "20991231", nullptr, nullptr, {}}),
    [](const auto& info) { return std::string(info.param.name); });

// ---- files that must yield nothing ----

struct Damage {
  const char* name;
  // Takes the file by value, so each damage alters its own copy. Lambdas without captures convert
  // to this plain function pointer.
  std::string (*apply)(std::string file);
};

// Offsets 48, 56 and 60 are the header's size, record size and count. The file under test holds
// two records, so a count of 1 gives the state an interrupted append leaves: lookups refuse it,
// while the next append would recover it.
const Damage kDamages[] = {
    {"WrongName", [](std::string f) { f[0] = 'X'; return f; }},
    {"CountZeroWithRecords", [](std::string f) { testing::PutLe(f, 60, 0, 4); return f; }},
    {"CountNegative", [](std::string f) { testing::PutLe(f, 60, 0xFFFFFFFFu, 4); return f; }},
    {"OneByteLong", [](std::string f) { return f + "x"; }},
    {"OneByteShort", [](std::string f) { f.pop_back(); return f; }},
    {"RecordWrittenHeaderNot", [](std::string f) { testing::PutLe(f, 60, 1, 4); return f; }},
    {"HeaderCut", [](std::string f) { return f.substr(0, 83); }},
    // Records would be read at the wrong offsets or of the wrong size.
    {"HeaderSizeNot84", [](std::string f) { testing::PutLe(f, 48, 80, 8); return f; }},
    {"RecordSizeOfAnotherKind", [](std::string f) { testing::PutLe(f, 56, testing::GetLe(f, 56, 4) + 1, 4); return f; }},
    {"CountTheFileCannotHold", [](std::string f) { testing::PutLe(f, 60, 0x7FFFFFFF, 4); return f; }},
    {"Empty", [](std::string) { return std::string(); }},
};

void PrintTo(const Damage& d, std::ostream* os) { *os << d.name; }

// Pairs each of the four kinds with each of the eleven damages, 44 tests in all.
class LookupInvalidFileTest : public ::testing::TestWithParam<std::tuple<RecordKind, Damage>> {};

// The undamaged file is looked up first with the same arguments. Without that, an empty result
// could come from a filter that matches nothing and would prove nothing about the damage.
TEST_P(LookupInvalidFileTest, YieldsNothing) {
  auto [kind, damage] = GetParam();
  TempDir dir;
  auto records = FixtureRecords().at(kind);
  // Two records let the damage that sets the count to 1 leave exactly one record uncounted.
  records.resize(2);
  const std::string path = dir.Sub(KindInfo(kind).fileName);
  // A filter that matches the first record of each fixture.
  const char* filter = kind == RecordKind::Product || kind == RecordKind::Instrument ? "cu" : "cu2601";
  // The filter goes in second place, which is the product ID for products, the product for
  // instruments and the instrument for orders and trades.
  auto lookup = [&](const char* second, void** out) { return RunLookup(kind, dir.path(), nullptr, second, nullptr, out); };

  WriteFile(path, RawFile(kind, records));
  // Both ways of asking are tried, all records and filtered ones.
  for (const char* second : {static_cast<const char*>(nullptr), filter}) {
    void* out = nullptr;
    int n = lookup(second, &out);
    ASSERT_GT(n, 0) << "the undamaged file must match";
    std::free(out);
  }

  WriteFile(path, damage.apply(RawFile(kind, records)));
  for (const char* second : {static_cast<const char*>(nullptr), filter}) {
    void* out = reinterpret_cast<void*>(0x1);
    EXPECT_EQ(lookup(second, &out), 0);
    EXPECT_EQ(out, nullptr);
  }
}

INSTANTIATE_TEST_SUITE_P(Files, LookupInvalidFileTest,
                         ::testing::Combine(::testing::Values(P, I, O, T), ::testing::ValuesIn(kDamages)),
                         [](const auto& info) {
                           // Skips the six characters of "ORVEX_", giving names such as
                           // "ProductsWrongName" without an underscore, which GoogleTest reserves
                           // in test names.
                           return std::string(KindInfo(std::get<0>(info.param)).headerName + 6) +
                                  std::get<1>(info.param).name;
                         });

// A header that claims far more records than the file holds data for is refused before anything
// is allocated for them: whether the size disagrees, or a sparse file is sized to the claim.
TEST(LookupTest, AClaimTheFileHoldsNoDataForAllocatesNothing) {
#if !__has_include(<sys/resource.h>)
  GTEST_SKIP() << "this system reports no peak memory figure (getrusage)";
#else
  constexpr std::int32_t kClaimed = 400000;  // 240 MB of instruments
  const auto rs = static_cast<std::uintmax_t>(KindInfo(I).recordSize);
  const struct {
    const char* what;
    std::uintmax_t size;
  } cases[] = {
      {"sparse, sized to the claim", kHeaderSize + kClaimed * rs},
      {"small", 0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    TempDir dir;
    const std::string path = dir.Sub("instrument_info.dat");
    std::string file = RawFile(I, FixtureRecords().at(I));
    testing::PutLe(file, 60, kClaimed, 4);
    WriteFile(path, file);
    if (c.size != 0) std::filesystem::resize_file(path, c.size);
    rusage before{};
    ::getrusage(RUSAGE_SELF, &before);
    for (const char* product : {static_cast<const char*>(nullptr), "cu"}) {
      void* out = reinterpret_cast<void*>(0x1);
      EXPECT_EQ(LookupInstruments(dir.path(), nullptr, product, nullptr, &out), 0);
      EXPECT_EQ(out, nullptr);
    }
    rusage after{};
    ::getrusage(RUSAGE_SELF, &after);
    EXPECT_LT(after.ru_maxrss - before.ru_maxrss, 32 * 1024) << "KB more at the peak";
  }
#endif
}

TEST(LookupTest, HeaderNameComparedOnItsOwnLengthOnly) {
  // Readers compare the name's own bytes; what follows in the 32-byte field is not looked at.
  TempDir dir;
  auto records = FixtureRecords().at(RecordKind::Order);
  std::string file = RawFile(RecordKind::Order, records);
  // "ORVEX_Orders" fills bytes 0 to 11, so this overwrites the first three padding bytes right
  // after the name.
  file.replace(12, 3, "_v2");
  WriteFile(dir.Sub("order_record.dat"), file);
  void* out = nullptr;
  int n = LookupOrders(dir.path(), nullptr, nullptr, nullptr, &out);
  EXPECT_EQ(TakeResult(RecordKind::Order, n, out), records);
}

TEST(LookupTest, MissingFileBadDirAndNullOutAreRefused) {
  TempDir dir;
  void* out = reinterpret_cast<void*>(0x1);
  EXPECT_EQ(LookupTrades(dir.path(), nullptr, nullptr, nullptr, &out), 0);
  EXPECT_EQ(out, nullptr);
  // From here on a valid file exists, so the refusals that follow come from the arguments and not
  // from a missing file.
  WriteFile(dir.Sub("trade_record.dat"), RawFile(RecordKind::Trade, FixtureRecords().at(RecordKind::Trade)));
  EXPECT_EQ(LookupTrades(dir.path(), nullptr, nullptr, nullptr, nullptr), 0);
  out = reinterpret_cast<void*>(0x1);
  EXPECT_EQ(LookupTrades("", nullptr, nullptr, nullptr, &out), 0);
  EXPECT_EQ(out, nullptr);
  // As a C string this path would end at the embedded NUL and name something else than the caller
  // passed. The temporary string lives until the call has returned, so the view stays valid.
  EXPECT_EQ(LookupTrades(std::string_view(dir.path() + std::string(1, '\0') + "x"), nullptr, nullptr, nullptr, &out), 0);
}

TEST(LookupTest, SuccessiveCallsHandOutDistinctArrays) {
  TempDir dir;
  const auto records = FixtureRecords().at(RecordKind::Product);
  WriteFile(dir.Sub("product_info.dat"), RawFile(RecordKind::Product, records));
  void* first = nullptr;
  void* second = nullptr;
  ASSERT_EQ(LookupProducts(dir.path(), "SH", nullptr, &first), 3);
  ASSERT_EQ(LookupProducts(dir.path(), "SH", nullptr, &second), 3);
  // Compared while both arrays are still held, because malloc may hand out an address again once
  // it is freed.
  EXPECT_NE(first, second);
  auto a = TakeResult(RecordKind::Product, 3, first);
  EXPECT_EQ(a, TakeResult(RecordKind::Product, 3, second));
}

TEST(LookupTest, FindsFilesWrittenByTheWritersUnderEitherDirectoryEnding) {
  TempDir dir;
  std::filesystem::create_directory(dir.Sub("d"));
  std::filesystem::create_directory(dir.Sub("e"));  // on Windows "e\" is this folder
  for (const std::string& dataDir : {dir.Sub("d/"), dir.Sub("e\\")}) {
    SCOPED_TRACE(dataDir);
    Bytes order = Order("20260105", "cu2601", "  1", 1);
    ASSERT_TRUE(AppendOrderRecord(dataDir, order.data()));
    void* out = nullptr;
    int n = LookupOrders(dataDir, "20260105", nullptr, nullptr, &out);
    EXPECT_EQ(TakeResult(RecordKind::Order, n, out), std::vector<Bytes>{order});
  }
}

// Reference: the record-by-record reading the lookups must agree with.
std::vector<Bytes> ReferenceLookup(const std::string& path, RecordKind kind, const char* args[3]) {
  // Kept simple rather than fast, so that it can be checked by eye: one record is read at a time
  // and compared as strings. A file whose name or length does not fit yields nothing.
  const auto& info = KindInfo(kind);
  const auto rs = static_cast<std::size_t>(info.recordSize);
  std::FILE* f = std::fopen(path.c_str(), "rb");
  if (!f) return {};
  std::string header(84, '\0');
  std::vector<Bytes> kept;
  if (std::fread(header.data(), 1, 84, f) == 84 && header.compare(0, info.headerNameBytes, info.headerName) == 0) {
    std::int32_t count = testing::HeaderCount(header);
    std::fseek(f, 0, SEEK_END);
    // The length must fit the count exactly; a torn tail or an uncounted record makes the whole
    // file yield nothing.
    if (count > 0 && std::ftell(f) == static_cast<long>(84 + rs * static_cast<std::size_t>(count))) {
      struct Rule {
        FieldSpec field;
        bool prefix;
        bool firstOnly;
      };
      // Listed in the order of the arguments, so the index of the first argument in use is also
      // the index of its rule.
      std::vector<Rule> rules;
      switch (kind) {
        case RecordKind::Product:
          rules = {{field::kProductExchangeId, true, false}, {field::kProductProductId, false, true}};
          break;
        case RecordKind::Instrument:
          rules = {{field::kInstrumentExchangeId, true, false},
                   {field::kInstrumentProductId, false, false},
                   {field::kInstrumentInstrumentId, false, true}};
          break;
        case RecordKind::Order:
          rules = {{field::kOrderTradingDay, false, false},
                   {field::kOrderInstrumentId, false, false},
                   {field::kOrderOrderSysId, false, true}};
          break;
        case RecordKind::Trade:
          rules = {{field::kTradeTradingDay, false, false},
                   {field::kTradeInstrumentId, false, false},
                   {field::kTradeTradeId, false, true}};
          break;
      }
      int which = -1;
      for (std::size_t i = 0; i < rules.size(); ++i)
        if (args[i] && *args[i]) {
          which = static_cast<int>(i);
          break;
        }
      std::fseek(f, 84, SEEK_SET);
      Bytes rec(rs);
      for (std::int32_t i = 0; i < count && std::fread(rec.data(), 1, rs, f) == rs; ++i) {
        // No filter in use means every record is kept.
        if (which < 0) {
          kept.push_back(rec);
          continue;
        }
        const Rule& r = rules[static_cast<std::size_t>(which)];
        std::string value(reinterpret_cast<const char*>(rec.data() + r.field.offset), r.field.width);
        // Cuts at the first NUL. A field without one keeps its full width, because c_str() ends
        // the string after it.
        value.resize(std::strlen(value.c_str()));
        std::string arg = args[which];
        // A stored value shorter than the prefix never matches: "SH" is not found by "SHF".
        bool match = r.prefix ? value.size() >= arg.size() && value.compare(0, arg.size(), arg) == 0 : value == arg;
        if (!match) continue;
        kept.push_back(rec);
        if (r.firstOnly) break;
      }
    }
  }
  std::fclose(f);
  return kept;
}

TEST(LookupTest, AgreesWithRecordByRecordReadingOnRandomData) {
  // The fixed seed repeats the same data on each run with the same standard library, so a failure
  // can be reproduced.
  std::mt19937 rng(20260215);
  auto pick = [&](std::initializer_list<const char*> options) {
    return *(options.begin() + std::uniform_int_distribution<std::size_t>(0, options.size() - 1)(rng));
  };
  // Values are chosen to be prefixes of one another, such as SH and SHFE or c, cu and cu2601, so
  // that mixing up prefix and full comparison shows. The nine-letter exchange fills its field
  // without a NUL.
  const auto exch = {"SHFE", "SH", "DCE", "CZCE", "INE", "ABCDEFGHI"};
  const auto ids = {"cu", "c", "cu2601", "m2601", "al", ""};
  const auto days = {"20260105", "20260106", "2026010", ""};
  TempDir dir;
  for (RecordKind kind : {P, I, O, T}) {
    std::vector<Bytes> records;
    for (int i = 0; i < 400; ++i) {
      // Wraps after 255, so tags repeat among the 400 records; the comparison rests on content and
      // order, not on unique tags.
      auto tag = static_cast<std::uint8_t>(i);
      switch (kind) {
        case P: records.push_back(Product(pick(exch), pick(ids), tag)); break;
        case I: records.push_back(Instrument(pick(exch), pick(ids), pick(ids), tag)); break;
        case O: records.push_back(Order(pick(days), pick(ids), pick(ids), tag)); break;
        case T: records.push_back(Trade(pick(days), pick(ids), pick(ids), tag)); break;
      }
    }
    const std::string path = dir.Sub(KindInfo(kind).fileName);
    WriteFile(path, RawFile(kind, records));
    const auto firsts = kind == P || kind == I ? exch : days;
    for (int q = 0; q < 150; ++q) {
      // Null and empty are drawn often, at least two times in five for the first argument and two
      // in three for the others, so that the later filters get their turn too. "S" and "D" test
      // exchange prefixes and match no day.
      const char* args[3] = {pick({nullptr, "", "S", "D", pick(firsts)}), pick({nullptr, "", pick(ids)}),
                             pick({nullptr, "", pick(ids)})};
      // Products have no third filter; clearing it keeps the failure message to arguments that
      // count.
      if (kind == P) args[2] = nullptr;
      void* out = nullptr;
      int n = RunLookup(kind, dir.path(), args[0], args[1], args[2], &out);
      ASSERT_EQ(TakeResult(kind, n, out), ReferenceLookup(path, kind, args))
          << "kind " << KindInfo(kind).fileName << " args " << (args[0] ? args[0] : "(null)") << ","
          << (args[1] ? args[1] : "(null)") << "," << (args[2] ? args[2] : "(null)");
    }
  }
}

}  // namespace
}  // namespace orvex::storage
