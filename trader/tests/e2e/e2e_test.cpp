// The library end to end: liborvex_ctp.so loaded as a host loads it, our SDK stand-in, and a
// real simulated front.
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <vector>

#include "simfront/tests/harness.h"
#include "trader/tests/e2e/library_host.h"

namespace orvex::e2e {
namespace {

std::string ReadFile(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

// A short heartbeat so that a silent front is noticed within a second.
const std::vector<std::string> kFrontArgs = {"--heartbeat", "0.25"};

bool HasStatusNote(const std::vector<Event>& all, const std::string& message) {
  for (const auto& e : all) {
    if (e.code == NOTIFY_STATUS && e.data == message) return true;
  }
  return false;
}

class EndToEnd : public ::testing::Test {
 protected:
  void SetUp() override {
    dir_ = std::make_unique<test::TempDir>();
    ASSERT_TRUE(front_.Start(kFrontArgs));
    // The trade log lives in the current directory.
    ASSERT_NE(getcwd(previousDir_, sizeof previousDir_), nullptr);
    ASSERT_EQ(chdir(dir_->path().c_str()), 0);
    Events::Instance().Clear();
    ASSERT_TRUE(lib_.loaded());
    const int32_t r = lib_.Initialize("flow", "data/", &Events::Callback, 1, 1, 1);
    ASSERT_TRUE(r != 0 && r != -1 && r != -2);
  }
  void TearDown() override { ASSERT_EQ(chdir(previousDir_), 0); }

  // Every argument is given: the library keeps what an earlier Connect in this process stored.
  void ConnectAndWaitReady(const char* authCode = test::kAuthCode) {
    ASSERT_EQ(lib_.Connect(front_.address().c_str(), test::kAppId, authCode, "9999", "100001"), 0);
  }
  void LogIn() {
    ConnectAndWaitReady();
    ASSERT_TRUE(Events::Instance().WaitCode(NOTIFY_FRONT_READY));
    const std::size_t mark = Events::Instance().Size();
    ASSERT_EQ(lib_.ReqUserLogin(test::kDemoPassword), 0);
    ASSERT_TRUE(Events::Instance().WaitCode(NOTIFY_LOGIN, mark));
  }
  std::string Path(const std::string& name) const { return dir_->path() + "/" + name; }

  // The first listed contract of `product`: contract months follow the front's trading day.
  std::string FirstInstrument(const char* product) {
    const std::size_t mark = Events::Instance().Size();
    if (lib_.ReqQryInstrument(nullptr, product, nullptr) != 0) return {};
    if (!Events::Instance().WaitCode(NOTIFY_QRY_INSTRUMENT, mark, true)) return {};
    const auto found = Events::Instance().WithCode(NOTIFY_QRY_INSTRUMENT);
    return found.empty() ? std::string() : found.front().infoText;
  }

  // Files are written right after the notification that announces them: poll briefly.
  static bool WaitForFile(const std::string& path) {
    for (int i = 0; i < 500 && !std::filesystem::exists(path); ++i) usleep(10 * 1000);
    return std::filesystem::exists(path);
  }

  std::unique_ptr<test::TempDir> dir_;
  test::TempDir frontDir_;
  test::SimFront front_{frontDir_.path()};
  LibraryHost lib_{ORVEX_CTP_LIBRARY};
  char previousDir_[4096] = {};
};

TEST_F(EndToEnd, LoginFollowsAuthenticationAndChecksThePassword) {
  ConnectAndWaitReady();
  EXPECT_EQ(lib_.ReqUserLogin(test::kDemoPassword), -1) << "refused until the front has authenticated us";
  ASSERT_TRUE(Events::Instance().WaitCode(NOTIFY_FRONT_READY));
  ASSERT_EQ(Events::Instance().WithCode(NOTIFY_AUTHENTICATE).size(), 1u);

  std::size_t mark = Events::Instance().Size();
  ASSERT_EQ(lib_.ReqUserLogin("wrong-password"), 0);
  ASSERT_TRUE(Events::Instance().WaitCode(NOTIFY_LOGIN, mark));
  const auto refused = Events::Instance().WithCode(NOTIFY_LOGIN);
  EXPECT_EQ(refused.back().info, 0);
  EXPECT_EQ(refused.back().data.rfind(Gbk(u8"登录响应错误：3 原因："), 0), 0u) << refused.back().data;

  mark = Events::Instance().Size();
  ASSERT_EQ(lib_.ReqUserLogin(test::kDemoPassword), 0);
  ASSERT_TRUE(Events::Instance().WaitCode(NOTIFY_LOGIN, mark));
  const auto login = Events::Instance().WithCode(NOTIFY_LOGIN).back();
  ASSERT_NE(login.info, 0);
  const auto fields = Fields(login.data, "\t ");
  ASSERT_EQ(fields.size(), 13u);
  EXPECT_EQ(fields[2], "9999");
  EXPECT_EQ(fields[3], "100001");
  EXPECT_STREQ(lib_.GetTradingDay(), fields[0].c_str());
  EXPECT_EQ(ReadFile("UserTradelog.log").find(test::kDemoPassword), std::string::npos);
}

TEST_F(EndToEnd, AWrongAuthenticationCodeIsReportedAndBlocksLogin) {
  ConnectAndWaitReady("0000000000000000");
  ASSERT_TRUE(Events::Instance().WaitCode(NOTIFY_AUTHENTICATE));
  const auto auth = Events::Instance().WithCode(NOTIFY_AUTHENTICATE);
  EXPECT_EQ(auth[0].data.rfind(Gbk(u8"认证响应错误：63"), 0), 0u) << auth[0].data;
  EXPECT_TRUE(Events::Instance().WithCode(NOTIFY_FRONT_READY).empty());
  EXPECT_EQ(lib_.ReqUserLogin(test::kDemoPassword), -1);
}

TEST_F(EndToEnd, TheStatementIsStoredAndConfirmed) {
  LogIn();
  std::size_t mark = Events::Instance().Size();
  ASSERT_EQ(lib_.ReqQrySettlementInfo(), 0);
  ASSERT_TRUE(Events::Instance().WaitCode(NOTIFY_SETTLEMENT_INFO, mark, true));
  const auto pieces = Events::Instance().WithCode(NOTIFY_SETTLEMENT_INFO);
  ASSERT_GE(pieces.size(), 2u) << "a statement longer than one piece";
  const std::string day = lib_.GetTradingDay();
  EXPECT_EQ(pieces[0].infoText, day);
  EXPECT_TRUE(WaitForFile(Path("data/DSS_" + day + ".dat")));

  char* text = nullptr;
  ASSERT_TRUE(lib_.File_GetSettlementText(day.c_str(), &text));
  const std::string stored(text);
  lib_.ReleaseBlock(text);
  const auto firstFields = Fields(pieces[0].data);
  ASSERT_EQ(firstFields.size(), 8u);
  const std::string firstContent = firstFields[5];
  EXPECT_NE(stored.find(firstContent.substr(0, 40)), std::string::npos);

  const int settlementId = std::stoi(firstFields[1]);
  mark = Events::Instance().Size();
  ASSERT_EQ(lib_.ReqSettlementInfoConfirm(settlementId), 0);
  ASSERT_TRUE(Events::Instance().WaitCode(NOTIFY_SETTLEMENT_CONFIRM, mark));
  mark = Events::Instance().Size();
  ASSERT_EQ(lib_.ReqQrySettlementInfoConfirm(), 0);
  ASSERT_TRUE(Events::Instance().WaitCode(NOTIFY_QRY_SETTLEMENT_CONFIRM, mark));
}

TEST_F(EndToEnd, EveryQueryIsAnsweredUnderItsCode) {
  LogIn();
  const std::string instrument = FirstInstrument("rb");
  ASSERT_FALSE(instrument.empty());
  const char* id = instrument.c_str();
  struct Case {
    const char* name;
    std::function<int32_t(LibraryHost&)> send;
    int code;
  } cases[] = {
      {"investor", [](auto& o) { return o.NoArgs(ORVEX_SLOT_REQ_QRY_INVESTOR); }, NOTIFY_QRY_INVESTOR},
      {"trading code", [](auto& o) { return o.ReqQryTradingCode(); }, NOTIFY_QRY_TRADING_CODE},
      {"account", [](auto& o) { return o.NoArgs(ORVEX_SLOT_REQ_QRY_TRADING_ACCOUNT); }, NOTIFY_QRY_TRADING_ACCOUNT},
      {"exchange", [](auto& o) { return o.OneText(ORVEX_SLOT_REQ_QRY_EXCHANGE, nullptr); }, NOTIFY_QRY_EXCHANGE},
      {"product", [](auto& o) { return o.ReqQryProduct("SHFE", '1', nullptr); }, NOTIFY_QRY_PRODUCT},
      {"instrument", [](auto& o) { return o.ReqQryInstrument(nullptr, "rb", nullptr); }, NOTIFY_QRY_INSTRUMENT},
      {"market data", [id](auto& o) { return o.OneText(ORVEX_SLOT_REQ_QRY_DEPTH_MARKET_DATA, id); }, NOTIFY_QRY_DEPTH_MARKET_DATA},
      {"margin rate", [id](auto& o) { return o.OneText(ORVEX_SLOT_REQ_QRY_INSTRUMENT_MARGIN_RATE, id); }, NOTIFY_QRY_MARGIN_RATE},
      {"commission", [id](auto& o) { return o.OneText(ORVEX_SLOT_REQ_QRY_INSTRUMENT_COMMISSION_RATE, id); }, NOTIFY_QRY_COMMISSION_RATE},
      {"exchange margin", [id](auto& o) { return o.OneText(ORVEX_SLOT_REQ_QRY_EXCHANGE_MARGIN_RATE, id); },
       NOTIFY_QRY_EXCHANGE_MARGIN_RATE},
      {"broker params", [](auto& o) { return o.NoArgs(ORVEX_SLOT_REQ_QRY_BROKER_TRADING_PARAMS); }, NOTIFY_QRY_BROKER_TRADING_PARAMS},
      {"transfer bank", [](auto& o) { return o.NoArgs(ORVEX_SLOT_REQ_QRY_TRANSFER_BANK); }, NOTIFY_QRY_TRANSFER_BANK},
      {"contract bank", [](auto& o) { return o.NoArgs(ORVEX_SLOT_REQ_QRY_CONTRACT_BANK); }, NOTIFY_QRY_CONTRACT_BANK},
  };
  for (const auto& c : cases) {
    const std::size_t mark = Events::Instance().Size();
    ASSERT_EQ(c.send(lib_), 0) << c.name;
    EXPECT_TRUE(Events::Instance().WaitCode(c.code, mark, true)) << c.name;
  }
  for (const auto& e : Events::Instance().WithCode(NOTIFY_QRY_PRODUCT)) EXPECT_EQ(Fields(e.data).at(2), "SHFE");
  for (const auto& e : Events::Instance().WithCode(NOTIFY_QRY_INSTRUMENT)) EXPECT_EQ(Fields(e.data).at(4), "rb");
  const auto quotes = Events::Instance().WithCode(NOTIFY_QRY_DEPTH_MARKET_DATA);
  ASSERT_FALSE(quotes.empty());
  EXPECT_EQ(quotes.back().infoText, instrument);
  EXPECT_FALSE(std::filesystem::exists(Path("data/product_info.dat"))) << "filtered answers leave the files";
  EXPECT_FALSE(std::filesystem::exists(Path("data/instrument_info.dat")));
}

TEST_F(EndToEnd, UnfilteredReferenceQueriesRefreshTheInformationFiles) {
  LogIn();
  std::size_t mark = Events::Instance().Size();
  ASSERT_EQ(lib_.ReqQryProduct(nullptr, '1', nullptr), 0);
  ASSERT_TRUE(Events::Instance().WaitCode(NOTIFY_QRY_PRODUCT, mark, true));
  mark = Events::Instance().Size();
  ASSERT_EQ(lib_.ReqQryInstrument(nullptr, nullptr, nullptr), 0);
  ASSERT_TRUE(Events::Instance().WaitCode(NOTIFY_QRY_INSTRUMENT, mark, true, 60));

  const auto products = Events::Instance().WithCode(NOTIFY_QRY_PRODUCT).size();
  const auto instruments = Events::Instance().WithCode(NOTIFY_QRY_INSTRUMENT).size();
  EXPECT_GE(instruments, 300u);
  // The file is written after the last record's notification; the status note follows it.
  const std::string written = Gbk(u8"批量写入合约信息完成，共处理 ") + std::to_string(instruments) + Gbk(u8" 条");
  ASSERT_TRUE(Events::Instance().WaitFor([&](const std::vector<Event>& all) {
    for (const auto& e : all) {
      if (e.code == NOTIFY_STATUS && e.data == written) return true;
    }
    return false;
  }));
  void* records = nullptr;
  EXPECT_EQ(lib_.GetCachedProducts(nullptr, nullptr, &records), static_cast<int32_t>(products));
  lib_.ReleaseBlock(records);
  EXPECT_EQ(lib_.GetCachedInstruments(nullptr, nullptr, nullptr, &records), static_cast<int32_t>(instruments));
  lib_.ReleaseBlock(records);
  EXPECT_EQ(std::filesystem::file_size(Path("data/instrument_info.dat")), 84 + 599 * instruments);
  EXPECT_GT(lib_.GetCachedInstruments(nullptr, "rb", nullptr, &records), 0);
  lib_.ReleaseBlock(records);
}

TEST_F(EndToEnd, ADisconnectionEndsTheLoginUntilTheNextOne) {
  LogIn();
  front_.Kill9();
  ASSERT_TRUE(Events::Instance().WaitFor(
      [](const std::vector<Event>& all) { return HasStatusNote(all, Gbk(u8"CTP连接已断开!")); }));
  EXPECT_EQ(lib_.ReqOrderInsert("rb2701", "SHFE", "9", nullptr, '0', 3500, 1, '0', 1, '2', '1', 0), -1);

  const std::size_t mark = Events::Instance().Size();
  ASSERT_TRUE(front_.Start(kFrontArgs, front_.port()));
  ASSERT_TRUE(Events::Instance().WaitCode(NOTIFY_FRONT_READY, mark, false, 30)) << "re-authenticated";
  EXPECT_EQ(lib_.ReqOrderInsert("rb2701", "SHFE", "9", nullptr, '0', 3500, 1, '0', 1, '2', '1', 0), -1)
      << "still refused before the new login";
  const std::size_t loginMark = Events::Instance().Size();
  ASSERT_EQ(lib_.ReqUserLogin(nullptr), 0) << "the stored password is used again";
  ASSERT_TRUE(Events::Instance().WaitCode(NOTIFY_LOGIN, loginMark));
  EXPECT_NE(Events::Instance().WithCode(NOTIFY_LOGIN).back().info, 0);
}

TEST_F(EndToEnd, ASilentFrontRaisesTheHeartbeatWarning) {
  LogIn();
  front_.Pause();
  const bool warned = Events::Instance().WaitFor(
      [](const std::vector<Event>& all) { return HasStatusNote(all, Gbk(u8"CTP心跳超时警告!")); });
  front_.Resume();
  EXPECT_TRUE(warned);
  const auto notes = Events::Instance().WithCode(NOTIFY_STATUS);
  bool tagged = false;
  for (const auto& n : notes) tagged |= n.infoText == Gbk(u8"心跳警告连接");
  EXPECT_TRUE(tagged);
}

}  // namespace
}  // namespace orvex::e2e
