#include "platform/files.h"
#include "trader/storage/settlement_file.h"

#include <cstdlib>

#include "trader/storage/tests/storage_test_util.h"

namespace orvex::storage {
namespace {

using ::testing::internal::CaptureStderr;
using ::testing::internal::GetCapturedStderr;
using testing::ReadFile;
using testing::TempDir;
using testing::WriteFile;

// Splits "[<17-character time>] \n<rest>" and checks the time line.
std::string AfterTimeLine(const std::string& file) {
  // The 21 bytes are one bracket, 17 time characters, one bracket, a space and a line feed. EXPECT
  // does not leave the function, so the early return keeps the substr calls below from throwing on
  // a short file.
  EXPECT_GE(file.size(), 21u);
  if (file.size() < 21) return {};
  EXPECT_TRUE(testing::HasShape(file.substr(0, 21), "[##############000] \n")) << file.substr(0, 21);
  return file.substr(21);
}

// The text goes in with three line feeds and lands on disk with four, because the writer appends
// one of its own.
TEST(SettlementFileTest, StoresThreePiecesByteForByteAndReadsThemBackAsCrLf) {
  TempDir dir;
  ASSERT_TRUE(WriteSettlementFile(dir.path(), "20260105", "P 结算单\nQ\nR\n"));
  const std::string file = ReadFile(dir.Sub("DSS_20260105.dat"));
  EXPECT_EQ(AfterTimeLine(file), "P 结算单\nQ\nR\n\n");

  // Putting a CR before every LF is a sufficient model here because the file as written holds no
  // CR.
  std::string expected;
  for (char ch : file) {
    if (ch == '\n') expected += '\r';
    expected += ch;
  }
  EXPECT_EQ(ReadSettlementFile(dir.path(), "20260105"), expected);

  // A non-null start value shows that the call really stores a pointer. The tests that expect null
  // use it the same way.
  char* text = reinterpret_cast<char*>(0x1);
  ASSERT_TRUE(GetSettlementText(dir.path(), "20260105", &text));
  ASSERT_NE(text, nullptr);
  EXPECT_EQ(std::string(text), expected);
  // The text belongs to the caller and is released with free, not delete.
  std::free(text);
  // Exactly one entry also shows that the write leaves no temporary file behind.
  EXPECT_EQ(dir.Entries(), std::vector<std::string>{"DSS_20260105.dat"});
}

TEST(SettlementFileTest, TwoEmptyPiecesGiveThreeLineFeeds) {
  TempDir dir;
  ASSERT_TRUE(WriteSettlementFile(dir.path(), "20260105", "\n\n"));
  EXPECT_EQ(AfterTimeLine(ReadFile(dir.Sub("DSS_20260105.dat"))), "\n\n\n");
  char* text = nullptr;
  ASSERT_TRUE(GetSettlementText(dir.path(), "20260105", &text));
  // Offset 19 is just past the closing bracket. What follows is the space and CR LF of the time
  // line, then three converted line feeds.
  EXPECT_EQ(std::string(text).substr(19), " \r\n\r\n\r\n\r\n");
  std::free(text);
}

// The first text is the longer one, so bytes left over from it would show up after the second.
TEST(SettlementFileTest, LaterWriteReplacesTheDay) {
  TempDir dir;
  ASSERT_TRUE(WriteSettlementFile(dir.path(), "20260105", "first version, longer than the second\n"));
  ASSERT_TRUE(WriteSettlementFile(dir.path(), "20260105", "second\n"));
  EXPECT_EQ(AfterTimeLine(ReadFile(dir.Sub("DSS_20260105.dat"))), "second\n\n");
}

// A CR LF pair counts as one line end, and a lone CR or LF as one each. So "\r\r\n" is a lone CR
// plus a pair and gives two line ends, as does "\n\r". Text without a final line end gains none.
TEST(SettlementFileTest, LineEndsBecomeCrLf) {
  struct Case {
    const char* raw;
    const char* read;
  } cases[] = {
      {"x\r\ny\rz\n", "x\r\ny\r\nz\r\n"},
      {"\r\r\n", "\r\n\r\n"},
      {"\n\r", "\r\n\r\n"},
      {"\n\n", "\r\n\r\n"},
      {"\r\n\r\n", "\r\n\r\n"},
      {"no line end", "no line end"},
      {"end\r", "end\r\n"},
  };
  TempDir dir;
  for (const auto& c : cases) {
    // Writing the file directly bypasses the time line and the added line feed, so the reader sees
    // just the raw bytes of the case.
    WriteFile(dir.Sub("DSS_20260107.dat"), c.raw);
    EXPECT_EQ(ReadSettlementFile(dir.path(), "20260107"), c.read) << ::testing::PrintToString(std::string(c.raw));
  }
}

TEST(SettlementFileTest, CreatesMissingDirectoriesOwnerOnly) {
  TempDir dir;
  const std::string nested = dir.Sub("a/b");
  testing::OthersMayRead umask;
  CaptureStderr();
  ASSERT_TRUE(WriteSettlementFile(nested + "/", "20260105", "x\n"));
  EXPECT_EQ(GetCapturedStderr(), "[结算文件] 创建目录：" + nested + "\n");
  EXPECT_TRUE(testing::OwnerOnly(dir.Sub("a")));
  EXPECT_TRUE(testing::OwnerOnly(nested));
  EXPECT_TRUE(testing::OwnerOnly(nested + "/DSS_20260105.dat")) << "a statement is the investor's alone";
}

TEST(SettlementFileTest, DirectoryEndingInBackslashGetsNoSecondSeparator) {
  TempDir dir;
  ASSERT_TRUE(WriteSettlementFile(dir.Sub("data\\"), "20260105", "x\n"));
  // On POSIX a backslash is an ordinary name character, so the result is a single file named
  // "data\DSS_20260105.dat" in the scratch directory, not a file in a subdirectory.
  EXPECT_TRUE(std::filesystem::exists(dir.Sub("data\\DSS_20260105.dat")));
  // As read, the time line takes 22 characters: 19 up to the bracket, a space and CR LF.
  EXPECT_EQ(ReadSettlementFile(dir.Sub("data\\"), "20260105").substr(22), "x\r\n\r\n");
}

// A day must be exactly eight ASCII digits. The cases miss by length, by a letter, by a space, by
// an embedded NUL that still makes eight characters, and by full-width digits.
TEST(SettlementFileTest, WriteRefusesEmptyOrMalformedInput) {
  struct Case {
    std::string day;
    std::string text;
    std::string message;
  } cases[] = {
      {"", "statement\n", "[结算文件] 交易日或内容为空，写入失败\n"},
      {"20260105", "", "[结算文件] 交易日或内容为空，写入失败\n"},
      {"../x", "statement\n", "[结算文件] 交易日无效，写入失败\n"},
      {"/../../escape", "statement\n", "[结算文件] 交易日无效，写入失败\n"},
      {"2026010", "statement\n", "[结算文件] 交易日无效，写入失败\n"},
      {"2026010a", "statement\n", "[结算文件] 交易日无效，写入失败\n"},
      {"202601051", "statement\n", "[结算文件] 交易日无效，写入失败\n"},
      {"2026 105", "statement\n", "[结算文件] 交易日无效，写入失败\n"},
      {std::string("2026010") + '\0', "statement\n", "[结算文件] 交易日无效，写入失败\n"},
      {"２０２６0105", "statement\n", "[结算文件] 交易日无效，写入失败\n"},
  };
  // The data directory sits one level down so that an escape is visible: "/../../escape" after the
  // "DSS_" prefix would resolve to a path beside "data". Both levels are checked after each case.
  TempDir outer;
  const std::string dataDir = outer.Sub("data");
  std::filesystem::create_directory(dataDir);
  for (const auto& c : cases) {
    SCOPED_TRACE(::testing::PrintToString(c.day));
    CaptureStderr();
    EXPECT_FALSE(WriteSettlementFile(dataDir, c.day, c.text));
    EXPECT_EQ(GetCapturedStderr(), c.message);
    EXPECT_EQ(outer.Entries(), std::vector<std::string>{"data"});
    EXPECT_TRUE(std::filesystem::is_empty(dataDir));
  }
}

TEST(SettlementFileTest, ReadRefusesMalformedDayEvenWhenSuchFileExists) {
  TempDir dir;
  // No file is planted for "../x", since its path would need a directory named "DSS_..".
  for (const char* day : {"2026010a", "2026010", "../x"}) {
    SCOPED_TRACE(day);
    // A file that a careless reader would find.
    if (std::string_view(day) != "../x") WriteFile(dir.Sub("DSS_" + std::string(day) + ".dat"), "secret");
    char* text = reinterpret_cast<char*>(0x1);
    CaptureStderr();
    EXPECT_FALSE(GetSettlementText(dir.path(), day, &text));
    EXPECT_EQ(GetCapturedStderr(), "[结算文件] 交易日无效，读取失败\n");
    EXPECT_EQ(text, nullptr);
    EXPECT_EQ(ReadSettlementFile(dir.path(), day), "");
  }
}

TEST(SettlementFileTest, GetTextWithoutDayOrFile) {
  TempDir dir;
  char* text = reinterpret_cast<char*>(0x1);
  CaptureStderr();
  EXPECT_FALSE(GetSettlementText(dir.path(), "", &text));
  EXPECT_EQ(text, nullptr);
  // Set again because the previous call has already nulled it, which would hide a missing store.
  text = reinterpret_cast<char*>(0x1);
  EXPECT_FALSE(GetSettlementText(dir.path(), nullptr, &text));
  EXPECT_EQ(text, nullptr);
  EXPECT_EQ(GetCapturedStderr(), "") << "an empty day must not reach the disk";

  CaptureStderr();
  EXPECT_FALSE(GetSettlementText(dir.path(), "20260105", &text));
  EXPECT_EQ(GetCapturedStderr(), "[结算文件] 文件不存在：" + (dir.Sub("DSS_20260105.dat")) + "\n");
  EXPECT_EQ(text, nullptr);

  // A null output pointer is tolerated and yields false.
  EXPECT_FALSE(GetSettlementText(dir.path(), "20260105", nullptr));
}

TEST(SettlementFileTest, UnreadableFileHandsOutTheNotice) {
  TempDir dir;
  std::filesystem::create_directory(dir.Sub("DSS_20260105.dat"));  // exists, but cannot be read as a file
  // POSIX opens a folder and then fails to read it; Windows refuses to open it.
  const bool opens = static_cast<bool>(platform::Open(dir.Sub("DSS_20260105.dat"), platform::OpenMode::kRead));
  const std::string printed = opens ? "[结算文件] 读取异常：" : "[结算文件] 读取失败：";
  const std::string notice = opens ? "[结算文件] 读取异常!" : "[结算文件] 读取失败!";
  char* text = nullptr;
  CaptureStderr();
  ASSERT_TRUE(GetSettlementText(dir.path(), "20260105", &text));
  EXPECT_EQ(GetCapturedStderr().rfind(printed, 0), 0u);
  EXPECT_EQ(std::string(text), notice);
  std::free(text);
}

}  // namespace
}  // namespace orvex::storage
