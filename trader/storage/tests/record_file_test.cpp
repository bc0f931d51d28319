#include <optional>
#include <ostream>

#include "platform/files.h"
#include "trader/storage/record_file.h"
#include "trader/storage/tests/storage_test_util.h"

namespace orvex::storage {
namespace {

using ::testing::internal::CaptureStderr;
using ::testing::internal::CaptureStdout;
using ::testing::internal::GetCapturedStderr;
using ::testing::internal::GetCapturedStdout;
using testing::AsString;
using testing::Bytes;
using testing::Product;
using testing::ReadFile;
using testing::Records;
using testing::TempDir;
using testing::WriteFile;

// Only the end of the directory decides whether a slash is added. A trailing backslash counts as a
// separator too, and the double slash inside ".//TraderData" is kept, so the path is joined but
// not normalised.
TEST(DataFilePathTest, AddsOneSeparatorUnlessPresent) {
  struct Case {
    const char* dir;
    const char* expected;
  } cases[] = {
      {"data", "data/x.dat"},
      {"data/", "data/x.dat"},
      {"data\\", "data\\x.dat"},
      {".//TraderData", ".//TraderData/x.dat"},
      {"/", "/x.dat"},
  };
  for (const auto& c : cases) EXPECT_EQ(DataFilePath(c.dir, "x.dat"), c.expected) << c.dir;
}

TEST(EnsureRecordFileTest, CreatesEmptyHeaderForEachKind) {
  for (const auto& info : kRecordKinds) {
    // A fresh directory for each kind lets the listing below be compared with exactly one name; a
    // shared one would collect the files of earlier rounds.
    TempDir dir;
    ASSERT_TRUE(EnsureRecordFile(dir.path(), info.kind)) << info.fileName;
    std::string file = ReadFile(dir.Sub(info.fileName));
    EXPECT_EQ(file.size(), 84u) << info.fileName;
    testing::ExpectHeader(file, info.kind, 0);
    EXPECT_EQ(dir.Entries(), std::vector<std::string>{info.fileName}) << "no temporary file left";
  }
}

// Ensuring checks existence, not validity: text that could never parse as a header still yields
// true and stays byte for byte. Rejecting bad content is left to the calls that write records.
TEST(EnsureRecordFileTest, LeavesAnyExistingFileAlone) {
  TempDir dir;
  WriteFile(dir.Sub("order_record.dat"), "not a record file");
  EXPECT_TRUE(EnsureRecordFile(dir.path(), RecordKind::Order));
  EXPECT_EQ(ReadFile(dir.Sub("order_record.dat")), "not a record file");
}

TEST(EnsureRecordFileTest, MissingDirectoryOrEmptyDataDirIsRefused) {
  TempDir dir;
  const std::string missing = dir.Sub("absent");
  // GoogleTest allows one stderr capture at a time, and GetCapturedStderr ends it. Each capture
  // must therefore be collected before the next one starts, which is why the two halves of the
  // test alternate.
  CaptureStderr();
  EXPECT_FALSE(EnsureRecordFile(missing, RecordKind::Trade));
  EXPECT_EQ(GetCapturedStderr(), "[成交文件] 初始化失败：" + missing + "/trade_record.dat\n");
  CaptureStderr();
  EXPECT_FALSE(EnsureRecordFile("", RecordKind::Trade));
  EXPECT_NE(GetCapturedStderr().find("[成交文件] 初始化失败："), std::string::npos);
  // Putting a separator after an empty directory name would aim at the filesystem root, so the
  // test also checks that nothing was created there.
  EXPECT_FALSE(std::filesystem::exists("/trade_record.dat"));
}

// ---- product merge ----

struct MergeCase {
  const char* name;
  std::optional<std::vector<Bytes>> stored;  // nullopt: no file yet
  // Passed to the merge as one contiguous block, in this order; the order decides which duplicate
  // wins and where new records land.
  std::vector<Bytes> incoming;
  // Compared in file order, so a replacement that moved its record would fail as well.
  std::vector<Bytes> expected;
  // Written without the line end, which the test adds when comparing.
  std::string message;
};

// GoogleTest finds this overload through the namespace of MergeCase, so it has to stay beside the
// type. Without it a failure would dump the raw bytes of the parameter.
void PrintTo(const MergeCase& c, std::ostream* os) { *os << c.name; }

class MergeProductFileTest : public ::testing::TestWithParam<MergeCase> {};

// Success must be silent on stderr and print one summary line on stdout. The file is then checked
// by header, exact length and record content, because a wrong count and a stray tail would each
// escape one of these checks.
TEST_P(MergeProductFileTest, MergesByProductId) {
  const MergeCase& c = GetParam();
  TempDir dir;
  const std::string path = dir.Sub("product_info.dat");
  // With nullopt nothing is written, so the merge has to create the file itself.
  if (c.stored) WriteFile(path, testing::RawFile(RecordKind::Product, *c.stored));
  Bytes list = testing::Concat(c.incoming);

  CaptureStdout();
  CaptureStderr();
  // The last argument counts records, not bytes. For the empty case it is 0, and the call must
  // still succeed.
  ASSERT_TRUE(MergeProductFile(dir.path(), list.data(), c.incoming.size()));
  EXPECT_EQ(GetCapturedStderr(), "");
  EXPECT_EQ(GetCapturedStdout(), c.message + "\n");

  std::string file = ReadFile(path);
  testing::ExpectHeader(file, RecordKind::Product, static_cast<std::int32_t>(c.expected.size()));
  // An exact length rules out leftover bytes that Records might not reveal: three products give 84
  // + 3 * 301 = 987.
  EXPECT_EQ(file.size(), 84 + 301 * c.expected.size());
  EXPECT_EQ(Records(file, RecordKind::Product), c.expected);
  EXPECT_EQ(dir.Entries(), std::vector<std::string>{"product_info.dat"}) << "no temporary file left";
}

// IDs run from p0 to p79 without repeats, and the exchange alternates between DCE for even and
// SHFE for odd numbers. Calls with different tags give the same keys with different content, which
// is what the replace-all case needs.
std::vector<Bytes> EightyProducts(std::uint8_t tag) {
  std::vector<Bytes> v;
  for (int i = 0; i < 80; ++i) v.push_back(Product(i % 2 ? "SHFE" : "DCE", "p" + std::to_string(i), tag));
  return v;
}

// The three numbers in each message are replaced, added and total. Records added earlier in the
// same call can be replaced too: cu, al, cu into a missing file gives 1 replaced, 2 added, 2 in
// total. The exchange is not part of the key, so INE cu overwrites the stored SHFE cu, while the
// second stored cu stays. The case names become test names, so they may hold only letters, digits
// and underscores, and must be unique.
INSTANTIATE_TEST_SUITE_P(
    Cases, MergeProductFileTest,
    ::testing::Values(
        MergeCase{"FirstCreation", std::nullopt, EightyProducts(1), EightyProducts(1),
                  "[品种文件] 处理完成：替换 0 条，新增 80 条，总计 80 条"},
        MergeCase{"SameListAgainReplacesAll", EightyProducts(1), EightyProducts(2), EightyProducts(2),
                  "[品种文件] 处理完成：替换 80 条，新增 0 条，总计 80 条"},
        MergeCase{"ReplaceInPlaceAppendNewKeepOthers",
                  std::vector<Bytes>{Product("SHFE", "cu", 1), Product("SHFE", "al", 1), Product("DCE", "m", 1)},
                  {Product("DCE", "m", 2), Product("CZCE", "SR", 2), Product("SHFE", "cu", 3)},
                  {Product("SHFE", "cu", 3), Product("SHFE", "al", 1), Product("DCE", "m", 2),
                   Product("CZCE", "SR", 2)},
                  "[品种文件] 处理完成：替换 2 条，新增 1 条，总计 4 条"},
        MergeCase{"DuplicateIdInOneListKeepsLaterContent", std::nullopt,
                  {Product("SHFE", "cu", 1), Product("SHFE", "al", 1), Product("SHFE", "cu", 2)},
                  {Product("SHFE", "cu", 2), Product("SHFE", "al", 1)},
                  "[品种文件] 处理完成：替换 1 条，新增 2 条，总计 2 条"},
        MergeCase{"DuplicateStoredIdsOnlyFirstIsReplaced",
                  std::vector<Bytes>{Product("SHFE", "cu", 1), Product("DCE", "cu", 1)},
                  {Product("INE", "cu", 2)},
                  {Product("INE", "cu", 2), Product("DCE", "cu", 1)},
                  "[品种文件] 处理完成：替换 1 条，新增 0 条，总计 2 条"},
        MergeCase{"IdsCompareUpToTheirNulOnly", std::vector<Bytes>{Product("SHFE", "cu", 1)},
                  {Product("SHFE", "c", 2), Product("SHFE", "cux", 2)},
                  {Product("SHFE", "cu", 1), Product("SHFE", "c", 2), Product("SHFE", "cux", 2)},
                  "[品种文件] 处理完成：替换 0 条，新增 2 条，总计 3 条"},
        MergeCase{"EmptyListRefreshesHeaderOnly", std::vector<Bytes>{Product("SHFE", "cu", 1)}, {},
                  {Product("SHFE", "cu", 1)}, "[品种文件] 处理完成：替换 0 条，新增 0 条，总计 1 条"}),
    [](const auto& info) { return std::string(info.param.name); });

// Pins the on-disk size as a literal: 84 + 80 * 301 = 24164. A change to the header or record
// layout then fails here even if the helpers change along with it.
TEST(MergeProductFileFaultTest, FirstMergeIntoMissingFileIs24164Bytes) {
  TempDir dir;
  auto list = testing::Concat(EightyProducts(7));
  CaptureStdout();
  ASSERT_TRUE(MergeProductFile(dir.path(), list.data(), 80));
  GetCapturedStdout();
  EXPECT_EQ(std::filesystem::file_size(dir.Sub("product_info.dat")), 24164u);
}

TEST(MergeProductFileFaultTest, WrongRecordSizeLeavesFileUntouched) {
  TempDir dir;
  const std::string path = dir.Sub("product_info.dat");
  // The file is consistent in itself, with one record of 300 bytes as its header says. Only the
  // difference from the expected 301 can cause the refusal.
  const std::string original = testing::RawHeader("ORVEX_Products", 300, 1) + std::string(300, 'x');
  WriteFile(path, original);
  Bytes one = Product("SHFE", "cu", 1);
  CaptureStderr();
  EXPECT_FALSE(MergeProductFile(dir.path(), one.data(), 1));
  EXPECT_EQ(GetCapturedStderr(), "[品种文件] 记录长度不匹配，文件损坏\n");
  EXPECT_EQ(ReadFile(path), original);
}

TEST(MergeProductFileFaultTest, ReplacesTheFileInsteadOfEditingIt) {
  // A reader that opened the file before the merge keeps seeing the complete old content. On
  // Windows, where an open file cannot be replaced, the merge fails instead, the file whole.
  TempDir dir;
  const std::string path = dir.Sub("product_info.dat");
  const std::string before = testing::RawFile(RecordKind::Product, {Product("SHFE", "cu", 1)});
  WriteFile(path, before);
  platform::File reader = platform::Open(path, platform::OpenMode::kRead);
  ASSERT_TRUE(reader);
  Bytes update = Product("SHFE", "cu", 2);
  CaptureStdout();
  CaptureStderr();
  const bool merged = MergeProductFile(dir.path(), update.data(), 1);
  GetCapturedStdout();
  const std::string complaint = GetCapturedStderr();
  EXPECT_EQ(merged, platform::ReplacesOpenFiles());
  std::string seen(before.size() + 1, '\0');
  const std::size_t n = platform::ReadAt(reader, seen.data(), seen.size(), 0);
  reader.Close();
  ASSERT_EQ(n, before.size());
  seen.resize(n);
  EXPECT_EQ(seen, before);
  if (!merged) {
    EXPECT_EQ(complaint, "[品种文件] 写入失败：" + path + "\n");
    EXPECT_EQ(ReadFile(path), before);
    EXPECT_EQ(dir.Entries(), std::vector<std::string>{"product_info.dat"}) << "no temporary file left";
    CaptureStdout();
    ASSERT_TRUE(MergeProductFile(dir.path(), update.data(), 1)) << "once the reader is gone";
    GetCapturedStdout();
  }
  EXPECT_EQ(Records(ReadFile(path), RecordKind::Product), std::vector<Bytes>{update});
}

TEST(MergeProductFileFaultTest, TornTailFromInterruptedWriteIsDropped) {
  TempDir dir;
  const std::string path = dir.Sub("product_info.dat");
  // The 150 extra bytes are less than one 301-byte record, making the file 535 bytes long. The new
  // record has to start at 385, right after the whole one, which gives 686 bytes in the end.
  WriteFile(path, testing::RawFile(RecordKind::Product, {Product("SHFE", "cu", 1)}) + std::string(150, 'z'));
  Bytes add = Product("DCE", "m", 1);
  CaptureStdout();
  ASSERT_TRUE(MergeProductFile(dir.path(), add.data(), 1));
  EXPECT_EQ(GetCapturedStdout(), "[品种文件] 处理完成：替换 0 条，新增 1 条，总计 2 条\n");
  std::string file = ReadFile(path);
  EXPECT_EQ(file.size(), 84u + 2 * 301);
  EXPECT_EQ(Records(file, RecordKind::Product), (std::vector<Bytes>{Product("SHFE", "cu", 1), add}));
}

TEST(MergeProductFileFaultTest, CountBeyondFileKeepsOnlyWholeRecords) {
  TempDir dir;
  const std::string path = dir.Sub("product_info.dat");
  // The header claims a billion records; only one is there.
  std::string file = testing::RawFile(RecordKind::Product, {Product("SHFE", "cu", 1)});
  // Overwrites the four-byte count at offset 60. Taken at its word, it would mean 301,000,000,000
  // bytes of records, so the merge has to limit the count by the real file length; it keeps one
  // record, adds one and writes 2.
  testing::PutLe(file, 60, 1000000000, 4);
  WriteFile(path, file);
  Bytes add = Product("DCE", "m", 1);
  CaptureStdout();
  ASSERT_TRUE(MergeProductFile(dir.path(), add.data(), 1));
  GetCapturedStdout();
  EXPECT_EQ(Records(ReadFile(path), RecordKind::Product), (std::vector<Bytes>{Product("SHFE", "cu", 1), add}));
  EXPECT_EQ(testing::HeaderCount(ReadFile(path)), 2);
}

TEST(MergeProductFileFaultTest, RefusesBadArguments) {
  TempDir dir;
  CaptureStderr();
  // A null list is refused when the count is not zero, and before anything is created: the
  // directory listing stays empty.
  EXPECT_FALSE(MergeProductFile(dir.path(), nullptr, 3));
  EXPECT_FALSE(GetCapturedStderr().empty());
  EXPECT_TRUE(dir.Entries().empty());

  // The parent directory is not created on demand; the merge fails and names the full path it
  // could not set up.
  const std::string missing = dir.Sub("absent");
  Bytes one = Product("SHFE", "cu", 1);
  CaptureStderr();
  EXPECT_FALSE(MergeProductFile(missing, one.data(), 1));
  EXPECT_EQ(GetCapturedStderr(), "[品种文件] 初始化失败：" + missing + "/product_info.dat\n");
}

// ---- instrument rewrite ----

Bytes Instrument(std::string_view exchange, std::string_view product, std::string_view instrument, std::uint8_t tag) {
  // Sets only the three ID fields; the tag tells apart records that would otherwise be equal.
  return testing::MakeRecord(RecordKind::Instrument,
                             {{field::kInstrumentExchangeId, exchange},
                              {field::kInstrumentProductId, product},
                              {field::kInstrumentInstrumentId, instrument}},
                             tag);
}

TEST(RewriteInstrumentFileTest, ReplacesWholeContent) {
  TempDir dir;
  const std::string path = dir.Sub("instrument_info.dat");
  std::vector<Bytes> first{Instrument("SHFE", "cu", "cu2601", 1), Instrument("SHFE", "cu", "cu2602", 1),
                           Instrument("DCE", "m", "m2601", 1)};
  Bytes firstList = testing::Concat(first);
  CaptureStdout();
  ASSERT_TRUE(RewriteInstrumentFile(dir.path(), firstList.data(), first.size()));
  EXPECT_EQ(GetCapturedStdout(), "[合约文件] 覆盖写入完成：总计写入 3 条合约信息\n");
  std::string file = ReadFile(path);
  testing::ExpectHeader(file, RecordKind::Instrument, 3);
  EXPECT_EQ(file.size(), 84u + 3 * 599);
  EXPECT_EQ(Records(file, RecordKind::Instrument), first);

  platform::File reader = platform::Open(path, platform::OpenMode::kRead);
  ASSERT_TRUE(reader);
  std::vector<Bytes> second{Instrument("INE", "sc", "sc2603", 2)};
  if (!platform::ReplacesOpenFiles()) {
    // Windows: the open file's name stays taken; the rewrite fails and leaves it whole.
    CaptureStderr();
    EXPECT_FALSE(RewriteInstrumentFile(dir.path(), second[0].data(), 1));
    EXPECT_EQ(GetCapturedStderr(), "[合约文件] 写入失败：" + path + "\n");
    EXPECT_EQ(ReadFile(path), file);
    reader.Close();
  }
  CaptureStdout();
  ASSERT_TRUE(RewriteInstrumentFile(dir.path(), second[0].data(), 1));
  EXPECT_EQ(GetCapturedStdout(), "[合约文件] 覆盖写入完成：总计写入 1 条合约信息\n");
  EXPECT_EQ(Records(ReadFile(path), RecordKind::Instrument), second);
  if (reader) {
    // The earlier reader still holds the complete earlier file.
    EXPECT_EQ(platform::FileSize(reader), static_cast<std::int64_t>(file.size()));
    reader.Close();
  }
  EXPECT_EQ(dir.Entries(), std::vector<std::string>{"instrument_info.dat"});
}

TEST(RewriteInstrumentFileTest, EmptyAnswerLeavesHeaderOnly) {
  TempDir dir;
  Bytes one = Instrument("SHFE", "cu", "cu2601", 1);
  CaptureStdout();
  ASSERT_TRUE(RewriteInstrumentFile(dir.path(), one.data(), 1));
  // Null is accepted together with a count of 0, and it clears the earlier record instead of
  // leaving the file alone. An empty merge, by contrast, keeps what is stored.
  ASSERT_TRUE(RewriteInstrumentFile(dir.path(), nullptr, 0));
  EXPECT_EQ(GetCapturedStdout(),
            "[合约文件] 覆盖写入完成：总计写入 1 条合约信息\n[合约文件] 覆盖写入完成：总计写入 0 条合约信息\n");
  std::string file = ReadFile(dir.Sub("instrument_info.dat"));
  EXPECT_EQ(file.size(), 84u);
  testing::ExpectHeader(file, RecordKind::Instrument, 0);
}

// Neither refusal may leave a trace: the final listing shows that the missing directory was not
// created and that no data or temporary file was left behind.
TEST(RewriteInstrumentFileTest, RefusesBadArguments) {
  TempDir dir;
  const std::string missing = dir.Sub("absent");
  Bytes one = Instrument("SHFE", "cu", "cu2601", 1);
  CaptureStderr();
  EXPECT_FALSE(RewriteInstrumentFile(missing, one.data(), 1));
  EXPECT_EQ(GetCapturedStderr(), "[合约文件] 初始化失败：" + missing + "/instrument_info.dat\n");
  CaptureStderr();
  EXPECT_FALSE(RewriteInstrumentFile(dir.path(), nullptr, 2));
  EXPECT_FALSE(GetCapturedStderr().empty());
  EXPECT_TRUE(dir.Entries().empty());
}

// ---- order and trade appends ----

struct AppendKind {
  RecordKind kind;
  // No length is passed, so the buffer must hold at least recordSize bytes of the matching kind.
  bool (*append)(std::string_view, const std::uint8_t*);
  // Tag that opens the kind's messages on stderr.
  const char* prefix;
};

void PrintTo(const AppendKind& k, std::ostream* os) { *os << KindInfo(k.kind).fileName; }

// Runs the same append tests for orders and trades. Sizes and file names come from KindInfo, so
// the tests hold no layout numbers for a single kind apart from the 84-byte header.
class AppendRecordTest : public ::testing::TestWithParam<AppendKind> {
 protected:
  std::size_t rs() const { return static_cast<std::size_t>(KindInfo(GetParam().kind).recordSize); }
  std::string FileOf(const TempDir& dir) const { return dir.Sub(KindInfo(GetParam().kind).fileName); }
  // Fills the whole record with a pattern that steps by 7 modulo 256: tag 1 gives 1, 8, 15 and so
  // on. Neighbouring bytes differ, and so do records with different tags at every position, so a
  // shifted or swapped record cannot compare equal.
  Bytes Rec(std::uint8_t tag) const {
    Bytes r(rs(), 0);
    for (std::size_t i = 0; i < r.size(); ++i) r[i] = static_cast<std::uint8_t>(tag + i * 7);
    return r;
  }
};

// Unlike the merge and the rewrite, a successful append prints nothing on either stream.
TEST_P(AppendRecordTest, FirstAppendCreatesFileWithOneRecord) {
  TempDir dir;
  Bytes r = Rec(1);
  CaptureStderr();
  CaptureStdout();
  ASSERT_TRUE(GetParam().append(dir.path(), r.data()));
  EXPECT_EQ(GetCapturedStdout(), "");
  EXPECT_EQ(GetCapturedStderr(), "");
  std::string file = ReadFile(FileOf(dir));
  EXPECT_EQ(file.size(), 84 + rs());
  testing::ExpectHeader(file, GetParam().kind, 1);
  EXPECT_EQ(Records(file, GetParam().kind), std::vector<Bytes>{r});
}

TEST_P(AppendRecordTest, TenAppendsGrowByOneRecordEach) {
  TempDir dir;
  std::vector<Bytes> all;
  for (int i = 0; i < 10; ++i) {
    all.push_back(Rec(static_cast<std::uint8_t>(i)));
    ASSERT_TRUE(GetParam().append(dir.path(), all.back().data()));
    // Checked after every append, not just at the end. For orders of 847 bytes the sizes run 931,
    // 1778, and so on.
    EXPECT_EQ(std::filesystem::file_size(FileOf(dir)), 84 + rs() * (i + 1));
  }
  std::string file = ReadFile(FileOf(dir));
  testing::ExpectHeader(file, GetParam().kind, 10);
  EXPECT_EQ(Records(file, GetParam().kind), all);
}

// What an append finds past the counted records decides what it may do: a torn record is cut,
// the one whole record an append interrupted before its header update leaves is counted, and
// anything else means the header is wrong: cutting by it would destroy records.
TEST_P(AppendRecordTest, RepairsOnlyWhatAnInterruptedAppendLeaves) {
  // In these cases the outcome follows from the whole records on disk minus the header count. A
  // difference of 0 allows an append even with a torn tail; a difference of 1 allows it only
  // without a tail; the rest are refused. So count 2 with 3 records passes, but the same with 5
  // stray bytes does not. A count damaged to one short looks just like an interrupted append and
  // is accepted as such.
  struct Case {
    const char* name;
    std::int32_t headerCount;
    std::size_t wholeRecords;  // on disk after the header
    std::size_t tail;          // then this many bytes of a torn record
    bool appends;
  } cases[] = {
      {"torn record", 2, 2, 100, true},
      {"torn record of one byte", 2, 2, 1, true},
      {"record written, header not", 2, 3, 0, true},
      {"count damaged one short", 1, 2, 0, true},
      {"two uncounted records", 2, 4, 0, false},
      {"uncounted record and a torn one", 2, 3, 5, false},
      {"count ahead of the data", 3, 2, 0, false},
      {"count ahead, torn tail", 4, 2, 10, false},
      {"count damaged to zero", 0, 2, 0, false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    TempDir dir;
    const auto& info = KindInfo(GetParam().kind);
    std::vector<Bytes> disk;
    for (std::size_t i = 0; i < c.wholeRecords; ++i) disk.push_back(Rec(static_cast<std::uint8_t>(1 + i)));
    // Built by hand because the append functions would not write a header that disagrees with the
    // data.
    const std::string content = testing::RawHeader(info.headerName, info.recordSize, c.headerCount) +
                                AsString(testing::Concat(disk)) + std::string(c.tail, 'T');
    WriteFile(FileOf(dir), content);

    Bytes next = Rec(9);
    CaptureStderr();
    EXPECT_EQ(GetParam().append(dir.path(), next.data()), c.appends);
    const std::string err = GetCapturedStderr();
    const std::string file = ReadFile(FileOf(dir));
    if (!c.appends) {
      // This wording is reserved for a header that parses but contradicts the file length; an
      // unreadable or foreign header gives a different message in the next test.
      EXPECT_EQ(err, std::string(GetParam().prefix) + " 文件头与文件长度不符，未追加：" + FileOf(dir) + "\n");
      EXPECT_EQ(file, content) << "the file is left as it is";
      continue;
    }
    EXPECT_EQ(err, "");
    // Starts from every whole record on disk, not from the header count. With count 2 and 3
    // records the new one becomes the fourth, and the header must say 4.
    std::vector<Bytes> expected = disk;
    expected.push_back(next);
    // Shows that the torn tail is gone: for orders, 2 records and 100 stray bytes make 1878 bytes,
    // and after the append exactly 2625.
    EXPECT_EQ(file.size(), 84 + rs() * expected.size());
    EXPECT_EQ(testing::HeaderCount(file), static_cast<std::int32_t>(expected.size()));
    EXPECT_EQ(Records(file, GetParam().kind), expected);
  }
}

TEST_P(AppendRecordTest, RefusesForeignOrDamagedHeaderAndLeavesFile) {
  const auto& info = KindInfo(GetParam().kind);
  // Each entry breaks one thing and leaves the rest valid, so each check is tested by itself. The
  // cut at 60 bytes ends just before the count field. The empty file shows that an existing file
  // without a header is refused, whereas a missing one is created.
  struct Case {
    const char* name;
    std::string content;
  } cases[] = {
      {"other kind's name", testing::RawHeader("ORVEX_Products", info.recordSize, 0)},
      {"other record size", testing::RawHeader(info.headerName, info.recordSize + 1, 0)},
      {"negative count", testing::RawHeader(info.headerName, info.recordSize, -1)},
      {"header cut short", testing::RawHeader(info.headerName, info.recordSize, 0).substr(0, 60)},
      {"empty file", ""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    TempDir dir;
    WriteFile(FileOf(dir), c.content);
    Bytes r = Rec(1);
    CaptureStderr();
    EXPECT_FALSE(GetParam().append(dir.path(), r.data()));
    EXPECT_EQ(GetCapturedStderr(), std::string(GetParam().prefix) + " 追加失败：" + FileOf(dir) + "\n");
    EXPECT_EQ(ReadFile(FileOf(dir)), c.content);
  }
}

// A null record is rejected before the file is created, so a failed call does not leave an empty
// header behind.
TEST_P(AppendRecordTest, RefusesNullRecordAndMissingDirectory) {
  TempDir dir;
  CaptureStderr();
  EXPECT_FALSE(GetParam().append(dir.path(), nullptr));
  EXPECT_FALSE(GetCapturedStderr().empty());
  EXPECT_TRUE(dir.Entries().empty());

  const std::string missing = dir.Sub("absent");
  Bytes r = Rec(1);
  CaptureStderr();
  EXPECT_FALSE(GetParam().append(missing, r.data()));
  EXPECT_EQ(GetCapturedStderr(), std::string(GetParam().prefix) + " 初始化失败：" + missing + "/" +
                                     KindInfo(GetParam().kind).fileName + "\n");
}

// Kind, function and prefix must belong together: the tests look for the file of the kind, and a
// mixed row would search for one the function never wrote.
INSTANTIATE_TEST_SUITE_P(Kinds, AppendRecordTest,
                         ::testing::Values(AppendKind{RecordKind::Order, &AppendOrderRecord, "[报单文件]"},
                                           AppendKind{RecordKind::Trade, &AppendTradeRecord, "[成交文件]"}),
                         [](const auto& info) { return info.param.kind == RecordKind::Order ? "Order" : "Trade"; });

// ---- appends at most once per key ----

// An order record (key: exchange, order number, status) or a trade record (key: exchange, trade
// ID, direction) of trading day `day`.
Bytes Keyed(RecordKind kind, std::string_view day, std::string_view exchange, std::string_view id, char flag,
            std::uint8_t tag) {
  // Both kinds share one builder; this flag only selects which set of field offsets is used.
  const bool order = kind == RecordKind::Order;
  Bytes r = testing::MakeRecord(kind,
                                {{order ? field::kOrderTradingDay : field::kTradeTradingDay, day},
                                 {order ? field::kOrderExchangeId : field::kTradeExchangeId, exchange},
                                 {order ? field::kOrderOrderSysId : field::kTradeTradeId, id}},
                                tag);
  // The flag is a single byte, not a string field. It is set after MakeRecord so that it overrides
  // whatever was placed at that offset, and since it is part of the key, a lost write would make
  // distinct records look like replays.
  r[order ? field::kOrderStatusOffset : field::kTradeDirectionOffset] = static_cast<std::uint8_t>(flag);
  return r;
}

// With the default tag, equal arguments describe the same record. Different tags give two records
// with the same key but different content.
Bytes OrderRec(std::string_view day, std::string_view exchange, std::string_view sysId, char status,
               std::uint8_t tag = 0) {
  return Keyed(RecordKind::Order, day, exchange, sysId, status, tag);
}

Bytes TradeRec(std::string_view day, std::string_view exchange, std::string_view tradeId, char direction,
               std::uint8_t tag = 0) {
  return Keyed(RecordKind::Trade, day, exchange, tradeId, direction, tag);
}

struct OnceCase {
  const char* name;
  RecordKind kind;
  // Offered in order to one appender and one directory, so each outcome depends on the entries
  // before it.
  std::vector<Bytes> offered;
  // Must be as long as offered, because the test indexes both with the same i.
  std::vector<bool> appended;  // per offered record
};

void PrintTo(const OnceCase& c, std::ostream* os) { *os << c.name; }

class RecordAppenderTest : public ::testing::TestWithParam<OnceCase> {};

// A replay must be reported as AlreadyRecorded, not as a failure, and must not replace the stored
// record. The expected list takes only the records marked as appended, so for two records with one
// key and tags 1 and 2 the file has to hold tag 1.
TEST_P(RecordAppenderTest, AppendsEachKeyOncePerTradingDay) {
  const OnceCase& c = GetParam();
  TempDir dir;
  RecordAppender appender(c.kind);
  std::vector<Bytes> expected;
  for (std::size_t i = 0; i < c.offered.size(); ++i) {
    SCOPED_TRACE(i);
    const AppendResult r = appender.Append(dir.path(), c.offered[i].data());
    EXPECT_EQ(r, c.appended[i] ? AppendResult::Appended : AppendResult::AlreadyRecorded);
    if (c.appended[i]) expected.push_back(c.offered[i]);
  }
  const std::string file = ReadFile(dir.Sub(KindInfo(c.kind).fileName));
  EXPECT_EQ(testing::HeaderCount(file), static_cast<std::int32_t>(expected.size()));
  EXPECT_EQ(Records(file, c.kind), expected);
}

// The status belongs to the order key, so 101 is stored once with 'a' and once with '5', and only
// then do both count as repeats. IDs compare in full: 1010 is not 101. In the case of alternating
// days, records of the 9th are still recognised after one of the 10th, so a change of day must not
// lose the earlier keys.
INSTANTIATE_TEST_SUITE_P(
    Keys, RecordAppenderTest,
    ::testing::Values(
        OnceCase{"OrderReplayedWithTheSameStatus",
                 RecordKind::Order,
                 {OrderRec("20260309", "SHFE", "101", '5', 1), OrderRec("20260309", "SHFE", "101", '5', 2)},
                 {true, false}},
        OnceCase{"OrderOnceUnknownThenCancelled",
                 RecordKind::Order,
                 {OrderRec("20260309", "SHFE", "101", 'a'), OrderRec("20260309", "SHFE", "101", '5'),
                  OrderRec("20260309", "SHFE", "101", 'a'), OrderRec("20260309", "SHFE", "101", '5')},
                 {true, true, false, false}},
        OnceCase{"SameOrderNumberOnAnotherExchangeOrDay",
                 RecordKind::Order,
                 {OrderRec("20260309", "SHFE", "101", '5'), OrderRec("20260309", "DCE", "101", '5'),
                  OrderRec("20260310", "SHFE", "101", '5'), OrderRec("20260309", "SHFE", "1010", '5')},
                 {true, true, true, true}},
        OnceCase{"DaysInTurnStillRecognised",
                 RecordKind::Order,
                 {OrderRec("20260309", "SHFE", "7", '5'), OrderRec("20260310", "SHFE", "7", '5'),
                  OrderRec("20260309", "SHFE", "7", '5'), OrderRec("20260310", "SHFE", "7", '5')},
                 {true, true, false, false}},
        OnceCase{"TradeReplayed",
                 RecordKind::Trade,
                 {TradeRec("20260309", "SHFE", "55", '0', 1), TradeRec("20260309", "SHFE", "55", '0', 2)},
                 {true, false}},
        OnceCase{"BothSidesOfOneTradeOfTheAccount",
                 RecordKind::Trade,
                 {TradeRec("20260309", "SHFE", "55", '0'), TradeRec("20260309", "SHFE", "55", '1'),
                  TradeRec("20260309", "INE", "55", '0'), TradeRec("20260309", "SHFE", "55", '1')},
                 {true, true, true, false}}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(RecordAppenderFileTest, RecordsAlreadyInTheFileCountForANewAppender) {
  // A new process: its appender has seen nothing yet, the file holds the day's records.
  TempDir dir;
  const Bytes cancelled = OrderRec("20260309", "SHFE", "101", '5');
  const Bytes yesterday = OrderRec("20260306", "SHFE", "102", '5');
  // Written with the plain append function, so the appender created below can learn of these
  // records only from the file.
  ASSERT_TRUE(AppendOrderRecord(dir.path(), yesterday.data()));
  ASSERT_TRUE(AppendOrderRecord(dir.path(), cancelled.data()));
  const std::string before = ReadFile(dir.Sub("order_record.dat"));

  RecordAppender restarted(RecordKind::Order);
  EXPECT_EQ(restarted.Append(dir.path(), cancelled.data()), AppendResult::AlreadyRecorded);
  // The older day's record stands first in the file and is asked for last, so recognition is not
  // limited to the latest day.
  EXPECT_EQ(restarted.Append(dir.path(), yesterday.data()), AppendResult::AlreadyRecorded);
  EXPECT_EQ(ReadFile(dir.Sub("order_record.dat")), before) << "not even the header is rewritten";
}

TEST(RecordAppenderFileTest, RecordsOtherWritersAddLaterAreSeen) {
  TempDir dir;
  RecordAppender first(RecordKind::Trade), second(RecordKind::Trade);
  const Bytes a = TradeRec("20260309", "SHFE", "1", '0'), b = TradeRec("20260309", "SHFE", "2", '0');
  ASSERT_EQ(first.Append(dir.path(), a.data()), AppendResult::Appended);
  ASSERT_EQ(second.Append(dir.path(), b.data()), AppendResult::Appended);
  // The first appender wrote only a, so it has to read what was added after its own write. Relying
  // on its memory alone, it would store b twice and the count would be 3.
  EXPECT_EQ(first.Append(dir.path(), b.data()), AppendResult::AlreadyRecorded);
  EXPECT_EQ(second.Append(dir.path(), a.data()), AppendResult::AlreadyRecorded);
  EXPECT_EQ(testing::HeaderCount(ReadFile(dir.Sub("trade_record.dat"))), 2);
}

TEST(RecordAppenderFileTest, AFileReplacedMeanwhileIsReadAgain) {
  TempDir dir;
  RecordAppender appender(RecordKind::Order);
  const Bytes a = OrderRec("20260309", "SHFE", "1", '5'), b = OrderRec("20260309", "SHFE", "2", '5');
  ASSERT_EQ(appender.Append(dir.path(), a.data()), AppendResult::Appended);
  ASSERT_EQ(appender.Append(dir.path(), b.data()), AppendResult::Appended);
  // The user moved the file away and put back one holding only the second record.
  std::filesystem::remove(dir.Sub("order_record.dat"));
  // The new file is also shorter than the old one, with one record instead of two, so a position
  // remembered from the earlier file would lie past its end.
  WriteFile(dir.Sub("order_record.dat"), testing::RawFile(RecordKind::Order, {b}));
  EXPECT_EQ(appender.Append(dir.path(), b.data()), AppendResult::AlreadyRecorded);
  // The appender wrote this record before, but the present file lacks it. Keys remembered from the
  // old file must be dropped, or the record would be reported as stored and be missing.
  EXPECT_EQ(appender.Append(dir.path(), a.data()), AppendResult::Appended);
  EXPECT_EQ(Records(ReadFile(dir.Sub("order_record.dat")), RecordKind::Order), (std::vector<Bytes>{b, a}));
}

TEST(RecordAppenderFileTest, ARefusedFileIsNotAppendedTo) {
  TempDir dir;
  // The header counts 5 records while only one follows. Name and record size are right, so the
  // refusal comes from the count alone.
  const std::string damaged = testing::RawHeader("ORVEX_Orders", 847, 5) + AsString(OrderRec("20260309", "SHFE", "1", '5'));
  WriteFile(dir.Sub("order_record.dat"), damaged);
  RecordAppender appender(RecordKind::Order);
  const Bytes a = OrderRec("20260309", "SHFE", "2", '5');
  CaptureStderr();
  // Failed is distinct from AlreadyRecorded, so a caller can tell a record that was not stored
  // from one that already was.
  EXPECT_EQ(appender.Append(dir.path(), a.data()), AppendResult::Failed);
  EXPECT_NE(GetCapturedStderr().find("文件头与文件长度不符"), std::string::npos);
  EXPECT_EQ(ReadFile(dir.Sub("order_record.dat")), damaged);
}

// ---- owner-only files and folders ----

TEST(PrivateFilesTest, EveryFileTheStorageCreatesIsOwnerOnly) {
  TempDir dir;
  {
    testing::OthersMayRead umask;
    const Bytes product = Product("SHFE", "cu", 1);
    Bytes instrument(599, 0);
    const Bytes order = OrderRec("20260309", "SHFE", "1", '5');
    const Bytes trade = TradeRec("20260309", "SHFE", "1", '0');
    CaptureStdout();
    ASSERT_TRUE(MergeProductFile(dir.path(), product.data(), 1));
    ASSERT_TRUE(RewriteInstrumentFile(dir.path(), instrument.data(), 1));
    GetCapturedStdout();
    ASSERT_TRUE(AppendOrderRecord(dir.path(), order.data()));
    ASSERT_TRUE(AppendTradeRecord(dir.path(), trade.data()));
  }
  for (const char* name : {"product_info.dat", "instrument_info.dat", "order_record.dat", "trade_record.dat"})
    EXPECT_TRUE(testing::OwnerOnly(dir.Sub(name)));
}

TEST(RecordFileDirTest, DirectoryEndingInSeparatorGetsNoSecondOne) {
  TempDir dir;
  Bytes rec(847, 0x5A);
  // Kept as written: on Linux the backslash becomes part of the file name beside the folder; on
  // Windows it ends the name of this folder.
  std::filesystem::create_directory(dir.Sub("data"));
  ASSERT_TRUE(AppendOrderRecord(dir.Sub("data\\"), rec.data()));
  EXPECT_TRUE(std::filesystem::exists(dir.Sub("data\\order_record.dat")));
  std::filesystem::create_directory(dir.Sub("sub"));
  ASSERT_TRUE(AppendOrderRecord(dir.Sub("sub/"), rec.data()));
  EXPECT_TRUE(std::filesystem::exists(dir.Sub("sub/order_record.dat")));
}

}  // namespace
}  // namespace orvex::storage
