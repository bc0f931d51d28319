// The service object's boundary against the recording fake API: the shared session, the
// label table, the operations that answer locally, refusals of overlong arguments and the
// request numbering.
#include <gtest/gtest.h>

#include <atomic>
#include <functional>
#include <set>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "platform/tests/access_testing.h"
#include "trader/notify_codes.h"
#include "trader/tests/ctp_fields.h"
#include "trader/tests/session_fixture.h"

namespace orvex::testing {
namespace {

// Drives the service object through its public operations while a fake CTP API records what would
// have been sent, so a test can check both the return code and the outgoing request. Service
// objects hold no session of their own: they act on the one behind trader::TheSession(), which the
// tests also read and alter directly to set login state, counters or the broker ID. InitializeFake
// has to run before an operation that is expected to send; without an API instance requests return
// -1. The two label table tests need neither session nor API.
TEST(LabelTable, HoldsEveryCodeButTheConditionalOrderError) {
  const auto table = trader::LabelTable();
  // Adding or removing a labelled code changes this count on purpose. The set below holds the same
  // number only when no code occurs twice.
  EXPECT_EQ(table.size(), 58u);
  std::set<int> codes;
  for (const auto& e : table) {
    codes.insert(e.code);
    EXPECT_NE(e.label, nullptr);
  }
  EXPECT_EQ(codes.size(), 58u) << "codes are unique";
  // A null label is the answer both for a real code that has no entry and for a number that is no
  // code, so callers must be ready for null.
  EXPECT_EQ(trader::LabelOf(NOTIFY_CONDITIONAL_ORDER_ERROR), nullptr);
  EXPECT_EQ(trader::LabelOf(12345), nullptr);
}

// The expected labels are spelled as hex bytes so that the check does not depend on the character
// set the compiler uses for string literals. Each Chinese character takes two bytes in GBK, so the
// first label is 8 bytes long.
TEST(LabelTable, LabelsAreGbkBytes) {
  struct Case {
    int code;
    const char* gbk;
  } cases[] = {
      {NOTIFY_FRONT_READY, "\xD7\xBC\xB1\xB8\xBE\xCD\xD0\xF7"},  // 准备就绪
      {NOTIFY_ORDER_INSERT, "\xB1\xA8\xB5\xA5\xC2\xBC\xC8\xEB"},  // 报单录入
      {NOTIFY_STATUS, "ORVEX\xCD\xA8\xD6\xAA"},                   // ORVEX通知
  };
  for (const auto& c : cases) EXPECT_STREQ(trader::LabelOf(c.code), c.gbk) << c.code;
}

using Boundary = SessionFixture;

// Connect goes through one object and the query through another. The query carries broker 8888 and
// investor 222333, which object_ was never given, so the values can only come from the shared
// session.
TEST_F(Boundary, ObjectsShareTheOneSession) {
  FakeTraderApi* api = InitializeFake();
  TraderServiceObject other;
  ASSERT_EQ(other.Connect(nullptr, nullptr, nullptr, "8888", "222333"), 0);
  ASSERT_EQ(object_->ReqQryInvestor(), 0);
  const auto sent = api->RequestsNamed("ReqQryInvestor");
  ASSERT_EQ(sent.size(), 1u);
  const auto f = sent[0].As<CThostFtdcQryInvestorField>();
  EXPECT_STREQ(f.BrokerID, "8888");
  EXPECT_STREQ(f.InvestorID, "222333");
}

// Null means "keep what the session holds", not "clear it", so the default front and broker
// survive. The API's Init is counted once here because Connect starts it; Initialize alone does
// not.
TEST_F(Boundary, ConnectWithNullArgumentsKeepsTheDefaultsAndStartsTheApi) {
  FakeTraderApi* api = InitializeFake();
  ASSERT_EQ(object_->Connect(nullptr, nullptr, nullptr, nullptr, nullptr), 0);
  ASSERT_EQ(api->fronts.size(), 1u);
  EXPECT_EQ(api->fronts[0], "tcp://127.0.0.1:10130");
  EXPECT_EQ(api->initCalls, 1);
  EXPECT_STREQ(trader::TheSession().brokerId, "9999");
}

// Separates what works without an API instance from what needs one: the two version texts are
// available at once, the trading day is null and requests are refused with -1.
TEST_F(Boundary, LocalOperationsBeforeAndAfterInitialize) {
  EXPECT_EQ(object_->GetTradingDay(), nullptr);
  EXPECT_EQ(object_->ReqQryInvestor(), -1) << "no API instance: refused, not a crash";
  EXPECT_EQ(object_->ReqQryExchangeMarginRateAdjust("rb2605"), -1);
  EXPECT_STREQ(object_->GetApiVersion(), "fake-api-1.0");
  const char* version = object_->GetLibraryVersion();
  EXPECT_STREQ(version, "V2.19.8088 20260308");
  // Compares addresses, not text: repeated calls must return the same storage.
  EXPECT_EQ(object_->GetLibraryVersion(), version);

  FakeTraderApi* api = InitializeFake();
  api->tradingDay = "20260309";
  EXPECT_STREQ(object_->GetTradingDay(), "20260309");
  EXPECT_EQ(object_->Reserved34(7, 8), 0);
  // The trading day and the reserved slot are answered without a request, so the fake must have
  // recorded nothing.
  EXPECT_TRUE(api->Requests().empty());
}

// Deleting any object releases the API of the shared session, even though object_ still exists.
// Afterwards object_ answers as it did before Initialize: null trading day and -1 for a query.
// Deleting null must leave the instance alone.
TEST_F(Boundary, DeleteTuObjectReleasesTheApiAndIgnoresNull) {
  InitializeFake();
  ASSERT_EQ(FakeTraderApi::Alive(), 1);
  DeleteTuObject(nullptr);
  EXPECT_EQ(FakeTraderApi::Alive(), 1);
  DeleteTuObject(CreateTuObject());
  EXPECT_EQ(FakeTraderApi::Alive(), 0);
  EXPECT_EQ(object_->GetTradingDay(), nullptr);
  EXPECT_EQ(object_->ReqQryInvestor(), -1);
}

// The first instance is gone once the second Initialize returns, so its pointer is only compared
// and never followed. The query must arrive at the second one.
TEST_F(Boundary, SecondInitializeReplacesTheFirstInstance) {
  FakeTraderApi* first = InitializeFake();
  FakeTraderApi* second = InitializeFake();
  EXPECT_NE(first, second);
  EXPECT_EQ(FakeTraderApi::Alive(), 1);
  ASSERT_EQ(object_->ReqQryInvestor(), 0);
  EXPECT_EQ(second->Requests().size(), 1u);
}

// Each Initialize releases the instance before it and stores its own: two at once must not both
// release the same earlier one and leave one of theirs behind, never released (with its
// handler: LeakSanitizer names both).
TEST_F(Boundary, ConcurrentInitializeLeavesExactlyOneInstance) {
  const std::string flow = dir_ + "/flow";
  const std::string data = dir_ + "/data";
  FakeTraderApi::SlowRegisterSpi(true);
  // Whether the two calls overlap badly is a matter of chance, hence many rounds. From the second
  // round on, both threads also find an instance left by the round before, which must be released
  // exactly once.
  for (int round = 0; round < 50; ++round) {
    std::atomic<int> ready{0};
    // Each thread counts itself in and spins until the count is 2, so both enter Initialize at
    // nearly the same moment. Without this the first thread could finish before the second has
    // started.
    auto initialize = [&] {
      ++ready;
      while (ready.load() < 2) {
      }
      object_->Initialize(flow.c_str(), data.c_str(), &Notifications::Callback, 1, 0, 0);
    };
    std::thread first(initialize), second(initialize);
    first.join();
    second.join();
    EXPECT_EQ(FakeTraderApi::Alive(), 1) << "round " << round;
    // A leftover instance would make every later round fail as well, so one failure is enough.
    // Leaving by break still reaches the reset below, which matters because the switch is static
    // and would carry over to later tests.
    if (FakeTraderApi::Alive() != 1) break;
  }
  FakeTraderApi::SlowRegisterSpi(false);
  // The survivor must also be the one the session points to, not merely the only one alive.
  EXPECT_EQ(trader::TheSession().api.load(), FakeTraderApi::Current());
}

TEST_F(Boundary, InitializeReportsAnApiThatCannotBeCreated) {
  FakeTraderApi::FailNextCreate(true);
  const std::string flow = dir_ + "/flow";
  // The last argument turns the trade log on, which the log check below needs. A failed creation
  // gives -2, distinct from the -1 of a refused call, and the session must not count as
  // initialised.
  EXPECT_EQ(object_->Initialize(flow.c_str(), nullptr, &Notifications::Callback, 0, 0, 1), -2);
  EXPECT_FALSE(trader::TheSession().initialised.load());
  EXPECT_NE(LogText().find(U8(u8"|通用错误 | 错误类型：创建CTP TradeApi失败 | 错误详情：交易接口流水路径错误。")),
            std::string::npos);
}

TEST_F(Boundary, InitializeWithoutAFlowPathUsesTheCurrentDirectory) {
  const int32_t r = object_->Initialize(nullptr, (dir_ + "/data").c_str(), &Notifications::Callback, 0, 0, 0);
  // Success is reported as a value other than 0, -1 and -2 rather than as one fixed number, so the
  // test can only exclude those three.
  EXPECT_TRUE(r != 0 && r != -1 && r != -2) << r;
  EXPECT_EQ(FakeTraderApi::LastFlowPath(), ".");
}

// Arguments that do not fit their fields are refused whole: nothing is stored or sent.
TEST_F(Boundary, OverlongArgumentsAreRefusedNotCut) {
  FakeTraderApi* api = InitializeFake();
  // The prefix has 17 characters, so this address has 27 and the next one 28. The longest value
  // that fits and the first that does not are tested as a pair, as are 80 and 81 for the
  // instrument ID.
  const std::string front27 = "tcp://127.0.0.1:1" + std::string(10, '0');
  const std::string front28 = front27 + "0";
  const std::string instrument80(80, 'a');
  const std::string instrument81(81, 'a');

  // Broker "1" is valid by itself but comes with a front that is too long. It must not be stored,
  // so every argument has to be checked before the first one is copied.
  EXPECT_EQ(object_->Connect(front28.c_str(), nullptr, nullptr, "1", nullptr), -1);
  EXPECT_STREQ(trader::TheSession().brokerId, "9999") << "a refused Connect stores nothing";
  EXPECT_EQ(api->initCalls, 0);
  EXPECT_EQ(object_->Connect(front27.c_str(), nullptr, nullptr, nullptr, nullptr), 0);
  EXPECT_STREQ(trader::TheSession().frontAddress, front27.c_str());

  EXPECT_EQ(object_->ReqQryInvestorPosition(instrument81.c_str()), -1);
  EXPECT_TRUE(api->RequestsNamed("ReqQryInvestorPosition").empty());
  EXPECT_EQ(object_->ReqQryDepthMarketData(instrument80.c_str()), 0);
  ASSERT_EQ(api->RequestsNamed("ReqQryDepthMarketData").size(), 1u);
  EXPECT_EQ(std::string(api->RequestsNamed("ReqQryDepthMarketData")[0].As<CThostFtdcQryDepthMarketDataField>().InstrumentID),
            instrument80);

  // Set by hand because no login response arrives in this test; a missing login can then not be
  // the reason for the refusals below.
  trader::TheSession().loggedIn = true;
  EXPECT_EQ(object_->ReqOrderInsert(instrument81.c_str(), nullptr, "1", nullptr, '0', 1.0, 1, '0', 1, '2', '1', 0.0),
            -1);
  // CTP's order system ID holds 20 characters and its password 40, each plus the terminator, so 21
  // and 41 are the shortest lengths that do not fit.
  EXPECT_EQ(object_->ReqOrderAction("SHFE", std::string(21, '9').c_str(), 0), -1);
  EXPECT_EQ(object_->ReqUserPasswordUpdate(std::string(41, 'p').c_str(), "new"), -1);
  EXPECT_TRUE(api->RequestsNamed("ReqOrderInsert").empty());
  EXPECT_TRUE(api->RequestsNamed("ReqOrderAction").empty());
  EXPECT_TRUE(api->RequestsNamed("ReqUserPasswordUpdate").empty());
}

// Queries write no trade-log lines, refusals included; the adjusted margin rate query keeps its
// documented cut of the instrument ID.
TEST_F(Boundary, OverlongQueryArgumentsAreRefusedWithoutALogLineButTheAdjustQueryCuts) {
  FakeTraderApi* api = InitializeFake();
  // Taken after InitializeFake, so lines written during setup do not count; only growth caused by
  // the calls below would show.
  const std::string before = LogText();
  const std::string instrument81(81, 'b');
  struct Case {
    const char* name;
    std::function<std::int32_t()> send;
  } refused[] = {
      {"position", [&] { return object_->ReqQryInvestorPosition(instrument81.c_str()); }},
      {"order", [&] { return object_->ReqQryOrder(nullptr, std::string(21, '9').c_str(), nullptr, nullptr); }},
      {"instrument", [&] { return object_->ReqQryInstrument(nullptr, nullptr, instrument81.c_str()); }},
      {"password", [&] { return object_->ReqUserPasswordUpdate(std::string(41, 'p').c_str(), "new"); }},
  };
  for (const auto& c : refused) EXPECT_EQ(c.send(), -1) << c.name;
  EXPECT_TRUE(api->Requests().empty());
  EXPECT_EQ(LogText(), before);

  // This one query accepts 81 characters, returns 0 and sends the first 80.
  ASSERT_EQ(object_->ReqQryExchangeMarginRateAdjust(instrument81.c_str()), 0);
  const auto sent = api->RequestsNamed("ReqQryExchangeMarginRateAdjust");
  ASSERT_EQ(sent.size(), 1u);
  EXPECT_EQ(std::string(sent[0].As<CThostFtdcQryExchangeMarginRateAdjustField>().InstrumentID), std::string(80, 'b'));
}

// Investor and exchange queries count separately, each from 1, so the exchange query gets 1
// although two investor queries went before it. Logout and the transfer bank query send 0 every
// time.
TEST_F(Boundary, RequestIdsFollowEachOperationsOwnRule) {
  FakeTraderApi* api = InitializeFake();
  object_->ReqQryInvestor();
  object_->ReqQryInvestor();
  object_->ReqQryExchange(nullptr);
  object_->ReqUserLogout();
  object_->ReqUserLogout();
  object_->ReqQryTransferBank();
  std::vector<int> investor, exchange, logout, bank;
  for (const auto& r : api->Requests()) {
    if (r.name == "ReqQryInvestor") investor.push_back(r.requestId);
    if (r.name == "ReqQryExchange") exchange.push_back(r.requestId);
    if (r.name == "ReqUserLogout") logout.push_back(r.requestId);
    if (r.name == "ReqQryTransferBank") bank.push_back(r.requestId);
  }
  EXPECT_EQ(investor, (std::vector<int>{1, 2}));
  EXPECT_EQ(exchange, (std::vector<int>{1}));
  EXPECT_EQ(logout, (std::vector<int>{0, 0}));
  EXPECT_EQ(bank, (std::vector<int>{0}));
}

TEST_F(Boundary, MarginRateAdjustIdsWrapAfter99999) {
  FakeTraderApi* api = InitializeFake();
  // The counter holds the last ID used. From 99998 the next IDs are 99999, 1 and 2: the wrap goes
  // to 1 and skips 0.
  trader::TheSession().counters[static_cast<int>(trader::Counter::QryExchangeMarginRateAdjust)] = 99998;
  object_->ReqQryExchangeMarginRateAdjust("rb2605");
  object_->ReqQryExchangeMarginRateAdjust("rb2605");
  object_->ReqQryExchangeMarginRateAdjust("rb2605");
  const auto sent = api->RequestsNamed("ReqQryExchangeMarginRateAdjust");
  ASSERT_EQ(sent.size(), 3u);
  EXPECT_EQ(sent[0].requestId, 99999);
  EXPECT_EQ(sent[1].requestId, 1);
  EXPECT_EQ(sent[2].requestId, 2);
  trader::TheSession().brokerId[0] = '\0';
  // An empty broker ID gives -2 here, so a caller can tell it from the -1 of a missing API.
  EXPECT_EQ(object_->ReqQryExchangeMarginRateAdjust("rb2605"), -2);
}

}  // namespace
}  // namespace orvex::testing

namespace orvex::testing {
namespace {

// Runs `body` with the current directory switched to `dir`.
template <class Body>
void InDirectory(const std::string& dir, Body body) {
  char previous[4096];
  ASSERT_NE(getcwd(previous, sizeof previous), nullptr);
  ASSERT_EQ(chdir(dir.c_str()), 0);
  // A failed ASSERT inside the body leaves only the body's lambda, so the change back below still
  // runs. Otherwise later tests would work in the wrong directory.
  body();
  ASSERT_EQ(chdir(previous), 0);
}

TEST_F(Boundary, InitializeWithoutADataDirectoryUsesTraderDataInTheCurrentDirectory) {
  InDirectory(dir_, [&] {
    ASSERT_NE(object_->Initialize("flow", nullptr, &Notifications::Callback, 0, 0, 0), -1);
  });
  // The doubled slash is part of the stored text and names the same directory. The checks below
  // use full paths because the current directory has been changed back by then.
  EXPECT_STREQ(trader::TheSession().dataDir, ".//TraderData");
  EXPECT_TRUE(std::filesystem::is_directory(dir_ + "/TraderData"));
  EXPECT_TRUE(std::filesystem::is_directory(dir_ + "/flow"));
}

TEST_F(Boundary, InitializeCreatesItsFoldersOwnerOnly) {
  int32_t r;
  {
    platform::testing::OthersMayRead umask;
    r = object_->Initialize((dir_ + "/flow").c_str(), (dir_ + "/data").c_str(), &Notifications::Callback, 1, 0, 0);
  }
  ASSERT_NE(r, -1);
  for (const char* name : {"/flow", "/data"})
    EXPECT_TRUE(platform::testing::OwnerOnly(dir_ + name)) << name << ": the investor's orders, trades and statements";
}

TEST_F(Boundary, TradeLogSwitchesOfInitialize) {
  const std::string flow = dir_ + "/flow";
  ASSERT_NE(object_->Initialize(flow.c_str(), nullptr, &Notifications::Callback, 0, 0, 0), -1);
  EXPECT_EQ(LogText(), "") << "trade log off: not even the success line";

  ::testing::internal::CaptureStdout();
  ASSERT_NE(object_->Initialize(flow.c_str(), nullptr, &Notifications::Callback, 0, 1, 1), -1);
  const std::string echoed = ::testing::internal::GetCapturedStdout();
  const std::string line = U8(u8"|接口配置 | 交易服务初始化成功\r\n");
  EXPECT_NE(LogText().find(line), std::string::npos);
  EXPECT_NE(echoed.find(platform::testing::AsCaptured(line)), std::string::npos)
      << "text mode echoes the log to standard output";
}

TEST_F(Boundary, InitializeWithoutACallbackStillCreatesTheApiAndTellsTheUser) {
  // Static because the handler is passed as a plain function pointer, so its lambda can capture
  // nothing.
  static std::string shown;
  OrvexSetMessageHandler([](const char* text, const char* caption) { shown = std::string(caption) + text; });
  const std::string flow = dir_ + "/flow";
  const int32_t r = object_->Initialize(flow.c_str(), nullptr, nullptr, 0, 0, 0);
  // Removed before the checks so that later tests do not write into this string.
  OrvexSetMessageHandler(nullptr);
  EXPECT_TRUE(r != 0 && r != -1 && r != -2);
  EXPECT_EQ(shown, std::string("提示：请正确设置ORVEX应用实例的回调函数！"));
  EXPECT_EQ(object_->Connect(nullptr, nullptr, nullptr, nullptr, nullptr), 0);
}

// Each line the file code and the messages write reaches the console handler a host installed,
// whole and in GBK, with nothing left on the console; without a handler the console shows it.
TEST_F(Boundary, ConsoleLinesReachTheHostsHandlerInsteadOfTheConsole) {
  static std::vector<std::pair<int32_t, std::string>> taken;
  const OrvexConsoleHandler keep = [](int32_t stream, const char* line) { taken.emplace_back(stream, line); };
  FakeTraderApi* api = InitializeFake(false);
  const std::string data = dir_ + "/data";
  const auto answerProducts = [&] {
    object_->ReqQryProduct(nullptr, '1', nullptr);
    auto product = Zero<CThostFtdcProductField>();
    Set(product.ProductID, "rb");
    api->spi->OnRspQryProduct(&product, nullptr, 1, true);
  };
  ::testing::internal::CaptureStdout();
  answerProducts();  // the file made: from now on each answer is merged into it
  ::testing::internal::GetCapturedStdout();
  struct Case {
    const char* what;
    int32_t stream;
    std::string line;
    std::function<void()> run;
  } cases[] = {
      {"products merged", ORVEX_CONSOLE_STDOUT, "[品种文件] 处理完成：替换 1 条，新增 0 条，总计 1 条", answerProducts},
      {"instruments written", ORVEX_CONSOLE_STDOUT, "[合约文件] 覆盖写入完成：总计写入 1 条合约信息",
       [&] {
         object_->ReqQryInstrument(nullptr, nullptr, nullptr);
         auto instrument = Zero<CThostFtdcInstrumentField>();
         Set(instrument.InstrumentID, "rb2605");
         api->spi->OnRspQryInstrument(&instrument, nullptr, 1, true);
       }},
      {"a statement not stored", ORVEX_CONSOLE_STDERR, "[结算文件] 文件不存在：" + data + "/DSS_20260310.dat",
       [&] {
         char* text = nullptr;
         EXPECT_FALSE(object_->File_GetSettlementText("20260310", &text));
       }},
      {"a message for the user", ORVEX_CONSOLE_STDERR, "[提示：] 请正确设置ORVEX应用实例的回调函数！",
       [&] {
         // Last: the session goes on without a callback.
         object_->Initialize((dir_ + "/flow").c_str(), data.c_str(), nullptr, 0, 0, 0);
         api = FakeTraderApi::Current();
       }},
  };
  for (const auto& c : cases) {
    for (const bool handled : {true, false}) {
      SCOPED_TRACE(std::string(c.what) + (handled ? ", handled" : ", on the console"));
      taken.clear();
      OrvexSetConsoleHandler(handled ? keep : nullptr);
      ::testing::internal::CaptureStdout();
      ::testing::internal::CaptureStderr();
      c.run();
      const std::string out = ::testing::internal::GetCapturedStdout();
      const std::string err = ::testing::internal::GetCapturedStderr();
      OrvexSetConsoleHandler(nullptr);
      const std::string shown = platform::testing::AsCaptured(c.line + "\n");
      if (handled) {
        EXPECT_EQ(taken, (std::vector<std::pair<int32_t, std::string>>{{c.stream, c.line}}));
        EXPECT_EQ(out + err, "");
      } else {
        EXPECT_TRUE(taken.empty());
        EXPECT_EQ(out, c.stream == ORVEX_CONSOLE_STDOUT ? shown : "");
        EXPECT_EQ(err, c.stream == ORVEX_CONSOLE_STDERR ? shown : "");
      }
    }
  }
}

}  // namespace
}  // namespace orvex::testing
