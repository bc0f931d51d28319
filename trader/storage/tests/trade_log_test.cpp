#include "trader/storage/trade_log.h"

#include <thread>

#include "trader/storage/message_box.h"
#include "trader/storage/tests/storage_test_util.h"

namespace orvex::storage {
namespace {

using ::testing::internal::CaptureStderr;
using ::testing::internal::CaptureStdout;
using ::testing::internal::GetCapturedStderr;
using ::testing::internal::GetCapturedStdout;
using testing::ReadFile;
using testing::TempDir;
using testing::U8;

// Owns copies of both strings, because the pointers given to the handler need not outlive the
// call.
struct Shown {
  std::string text, caption;
};
// Global because the handler is a plain function with no context argument. Tests that use it clear
// it first.
std::vector<Shown> g_shown;
void Record(const char* text, const char* caption) { g_shown.push_back({text, caption}); }

const std::string kBom = "\xEF\xBB\xBF";
// There is no space after the bar: the tag follows it directly.
constexpr std::string_view kStampShape = "[####-##-## ##:##:##.###] |";

class TradeLogTest : public ::testing::Test {
 protected:
  // Echo is off by default so that tests not concerned with it leave stdout alone.
  void SetUp() override {
    g_shown.clear();
    SetMessageHandler(&Record);
    log().SetFilePathForTesting(dir_.Sub("UserTradelog.log"));
    log().SetSwitches(true, false);
  }
  // Runs before dir_ is destroyed, so the log no longer points into the scratch directory when
  // that goes away.
  void TearDown() override {
    SetMessageHandler(nullptr);
    log().SetFilePathForTesting("UserTradelog.log");
    log().SetSwitches(true, true);
  }
  static TradeLog& log() { return TradeLog::Instance(); }
  std::string LogFile() const { return ReadFile(dir_.Sub("UserTradelog.log")); }

  // The lines of the file after the BOM, each checked for its timestamp and CR LF, with the
  // timestamp removed.
  std::vector<std::string> Lines() const {
    std::string file = LogFile();
    EXPECT_EQ(file.substr(0, 3), kBom);
    std::vector<std::string> lines;
    // Starts past the three BOM bytes.
    std::size_t at = 3;
    while (at < file.size()) {
      std::size_t end = file.find("\r\n", at);
      EXPECT_NE(end, std::string::npos) << "line without CR LF";
      // Needed to end the loop: npos + 2 wraps round to 1, and the scan would start over.
      if (end == std::string::npos) break;
      std::string line = file.substr(at, end - at);
      bool stamped = testing::HasShape(std::string_view(line).substr(0, kStampShape.size()), kStampShape);
      EXPECT_TRUE(stamped) << line;
      // A line without a valid stamp is kept whole, so the comparison in the caller shows what was
      // really there.
      lines.push_back(stamped ? line.substr(kStampShape.size()) : line);
      at = end + 2;
    }
    return lines;
  }

  TempDir dir_;
};

TEST_F(TradeLogTest, LinesAreUtf8WithOneBomAndCrLf) {
  log().Write("用户登录", "登录成功 id=42");
  log().WriteError("报单录入", "未登录，报单失败");
  std::string file = LogFile();
  // Searching from offset 1 skips the legitimate BOM at 0 and finds one repeated by the second
  // write.
  EXPECT_EQ(file.find(kBom, 1), std::string::npos) << "BOM only at the start";
  EXPECT_EQ(Lines(), (std::vector<std::string>{U8(u8"用户登录 | 登录成功 id=42"),
                                                U8(u8"通用错误 | 错误类型：报单录入 | 错误详情：未登录，报单失败")}));
}

TEST_F(TradeLogTest, ANewLogIsReadableByItsOwnerOnly) {
  {
    testing::OthersMayRead umask;
    log().Write("报单记录", "rb2605");
  }
  EXPECT_TRUE(testing::OwnerOnly(dir_.Sub("UserTradelog.log"))) << "it holds every order and trade of the investor";
}

TEST_F(TradeLogTest, TimestampIsLocalNowWithMilliseconds) {
  log().Write("t", "m");
  std::string file = LogFile();
  // At least 30 bytes: three for the BOM and 27 for the stamp.
  ASSERT_GE(file.size(), 3 + kStampShape.size());
  std::string stamp = file.substr(3, kStampShape.size());
  ASSERT_TRUE(testing::HasShape(stamp, kStampShape)) << stamp;
  auto num = [&](std::size_t at, std::size_t n) { return std::stoi(stamp.substr(at, n)); };
  // Offsets count the opening bracket, so the year starts at 1 and the month at 6. Five seconds of
  // slack allow for a slow run.
  EXPECT_LE(testing::SecondsFromNow(num(1, 4), num(6, 2), num(9, 2), num(12, 2), num(15, 2), num(18, 2)), 5.0)
      << stamp;
}

TEST_F(TradeLogTest, BomIsWrittenWhenTheFileIsEmptyNotWhenItHasContent) {
  // The file exists but is empty, which shows that size, not existence, decides about the BOM.
  testing::WriteFile(dir_.Sub("UserTradelog.log"), "");
  log().Write("a", "1");
  EXPECT_EQ(LogFile().substr(0, 3), kBom);
  EXPECT_EQ(Lines().size(), 1u);

  testing::WriteFile(dir_.Sub("UserTradelog.log"), "older content\r\n");
  log().Write("b", "2");
  // The bracket right after the old content proves that no BOM was put in between.
  EXPECT_EQ(LogFile().rfind("older content\r\n[", 0), 0u);
}

TEST_F(TradeLogTest, InvalidGbkBytesDoNotLoseTheLine) {
  // 0x81 starts a two-byte GBK character, but a space cannot complete it. Just that byte is
  // replaced, and the space survives.
  log().Write("tag", std::string("bad \x81 end"));
  EXPECT_EQ(Lines(), std::vector<std::string>{"tag | bad \xEF\xBF\xBD end"});
}

TEST_F(TradeLogTest, SwitchedOffWritesNothingAndShowsNothing) {
  // Echo is on, so the silence below comes from the main switch overriding it.
  log().SetSwitches(false, true);
  CaptureStdout();
  log().Write("t", "m");
  log().WriteError("x", "y");
  // With logging off, even a path that cannot be opened raises no message box, because the file is
  // not touched.
  log().SetFilePathForTesting(dir_.Sub("missing/dir/log"));
  log().Write("t", "m");
  EXPECT_EQ(GetCapturedStdout(), "");
  EXPECT_FALSE(std::filesystem::exists(dir_.Sub("UserTradelog.log")));
  EXPECT_TRUE(g_shown.empty());
}

TEST_F(TradeLogTest, EchoPrintsTheSameUtf8LineWithoutBom) {
  log().SetSwitches(true, true);
  CaptureStdout();
  log().Write("结算确认", "确认成功");
  log().Write("结算确认", "第二行");
  std::string echoed = GetCapturedStdout();
  EXPECT_EQ(kBom + echoed, testing::AsCaptured(LogFile()));
  EXPECT_NE(echoed.find(testing::AsCaptured(U8(u8"|结算确认 | 确认成功\r\n"))), std::string::npos);
}

TEST_F(TradeLogTest, OpenFailureShowsMessageBoxAndLaterLinesRetry) {
  // The parent directory is missing, and opening the log creates the file but no directories.
  const std::string bad = dir_.Sub("missing/UserTradelog.log");
  log().SetFilePathForTesting(bad);
  CaptureStderr();
  log().Write("t", "lost");
  std::string err = GetCapturedStderr();
  ASSERT_EQ(g_shown.size(), 1u);
  EXPECT_EQ(g_shown[0].text, "日志文件打开失败：" + bad);
  EXPECT_EQ(g_shown[0].caption, "错误");
  EXPECT_NE(err.find("日志文件打开失败：" + bad), std::string::npos);

  std::filesystem::create_directory(dir_.Sub("missing"));
  // The path is opened afresh for each line, so logging recovers without a reset. The failed line
  // is gone, and this one starts the file with its BOM.
  log().Write("t", "kept");
  EXPECT_EQ(ReadFile(bad).substr(0, 3), kBom);
  EXPECT_EQ(g_shown.size(), 1u);
}

TEST_F(TradeLogTest, WriteFailureShowsMessageBox) {
  // Opening /dev/full succeeds and writing to it fails for lack of space, which reaches the write
  // error path rather than the open error.
  if (!std::filesystem::exists("/dev/full")) GTEST_SKIP() << "no /dev/full";
  log().SetFilePathForTesting("/dev/full");
  CaptureStderr();
  log().Write("t", "m");
  // Captured just to keep the message box text out of the test output.
  GetCapturedStderr();
  ASSERT_EQ(g_shown.size(), 1u);
  EXPECT_EQ(g_shown[0].text.rfind("日志写入失败：", 0), 0u) << g_shown[0].text;
  EXPECT_GT(g_shown[0].text.size(), std::string("日志写入失败：").size()) << "carries the reason";
  EXPECT_EQ(g_shown[0].caption, "错误");
}

// Each thread has its own letter and line length, for example 90 times 'c' for thread 2, so a torn
// or mixed line fails the comparison.
TEST_F(TradeLogTest, ConcurrentWritersNeverInterleave) {
  constexpr int kThreads = 4, kLines = 100;
  std::vector<std::thread> threads;
  for (int t = 0; t < kThreads; ++t)
    threads.emplace_back([t] {
      for (int i = 0; i < kLines; ++i)
        TradeLog::Instance().Write("线程" + std::to_string(t), std::string(50 + t * 20, static_cast<char>('a' + t)));
    });
  for (auto& th : threads) th.join();
  std::vector<std::string> lines = Lines();
  ASSERT_EQ(lines.size(), static_cast<std::size_t>(kThreads * kLines));
  std::vector<int> perThread(kThreads, 0);
  for (const auto& line : lines) {
    const std::string head = U8(u8"线程");
    ASSERT_EQ(line.rfind(head, 0), 0u) << line;
    ASSERT_GT(line.size(), head.size());
    int t = line[head.size()] - '0';
    // Guards the index into perThread against a damaged line.
    ASSERT_TRUE(t >= 0 && t < kThreads) << line;
    EXPECT_EQ(line.substr(head.size() + 1), " | " + std::string(50 + t * 20, static_cast<char>('a' + t)));
    ++perThread[t];
  }
  EXPECT_EQ(perThread, std::vector<int>(kThreads, kLines));
}

TEST(MessageBoxTest, ReachesStderrAndTheInstalledHandlerVerbatim) {
  // This test has no fixture, so entries from earlier tests must be dropped here.
  g_shown.clear();
  CaptureStderr();
  ShowMessageBox("无处理器", "提示");
  EXPECT_EQ(GetCapturedStderr(), "[提示] 无处理器\n");
  EXPECT_TRUE(g_shown.empty());

  SetMessageHandler(&Record);
  CaptureStderr();
  ShowMessageBox("日志写入失败：磁盘已满", "错误");
  EXPECT_EQ(GetCapturedStderr(), "[错误] 日志写入失败：磁盘已满\n");
  // Removed before the ASSERT, which would otherwise leave the handler installed on failure.
  SetMessageHandler(nullptr);
  ASSERT_EQ(g_shown.size(), 1u);
  EXPECT_EQ(g_shown[0].text, "日志写入失败：磁盘已满");
  EXPECT_EQ(g_shown[0].caption, "错误");
}

}  // namespace
}  // namespace orvex::storage
