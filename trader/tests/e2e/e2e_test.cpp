// The library end to end: liborvex_ctp.so loaded as a host loads it, our SDK stand-in, and a
// real simulated front.
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "simfront/tests/harness.h"
#include "trader/tests/e2e/library_host.h"

namespace orvex::e2e {
namespace {

using test::ReadFile;

// A short heartbeat so that a silent front is noticed within a second.
// The market stands still: prices move only by trades and `ctl quote`.
const std::vector<std::string> kFrontArgs = {"--heartbeat", "0.25", "--tick-ms", "0"};

// Matches the whole status text, so `message` must already be in the bytes the library sends;
// callers get those from Gbk. It searches the full list it is given: a test that cares only about
// notes after some moment passes a slice, as the reconnection test does.
bool HasStatusNote(const std::vector<Event>& all, const std::string& message) {
  for (const auto& e : all) {
    if (e.code == NOTIFY_STATUS && e.data == message) return true;
  }
  return false;
}

// Gives a test its own front process, library object and scratch directory. Requests go out
// through lib_, and answers come back through Events::Callback into the one shared Events list.
// The usual pattern is to take Size() as a mark, send, then wait for a code from that mark on, so
// that an older answer with the same code can't satisfy the wait.
class EndToEnd : public ::testing::Test {
 protected:
  void SetUp() override {
    dir_ = std::make_unique<test::TempDir>();
    ASSERT_TRUE(front_.Start(kFrontArgs));
    // The trade log lives in the current directory.
    ASSERT_NE(getcwd(previousDir_, sizeof previousDir_), nullptr);
    // Must come before Initialize: "flow" and "data/" are relative paths, and Path() expects the
    // library's files under dir_.
    ASSERT_EQ(chdir(dir_->path().c_str()), 0);
    // The list is shared by the whole process, so events of the previous test would otherwise be
    // counted here. No later step clears it, which is why marks stay valid for the rest of a test.
    Events::Instance().Clear();
    ASSERT_TRUE(lib_.loaded());
    // Text or byte mode is fixed here through the virtual TextMode(), so a derived fixture changes
    // the form of the records by overriding that one method.
    const int32_t r = lib_.Initialize("flow", "data/", &Events::Callback, 1, TextMode() ? 1 : 0, 1);
    ASSERT_TRUE(r != 0 && r != -1 && r != -2);
  }
  // Leaves the scratch directory before dir_ is destroyed and takes it away.
  void TearDown() override { ASSERT_EQ(chdir(previousDir_), 0); }
  virtual bool TextMode() const { return true; }

  // Every argument is given: the library keeps what an earlier Connect in this process stored.
  void ConnectAndWaitReady(const char* authCode = test::kAuthCode) {
    // Returns as soon as the library accepts the request and waits for nothing. The login test
    // relies on this to try a login before authentication is through; other callers wait for
    // NOTIFY_FRONT_READY or NOTIFY_AUTHENTICATE themselves.
    ASSERT_EQ(lib_.Connect(front_.address().c_str(), test::kAppId, authCode, "9999", "100001"), 0);
  }
  // The front must have reported ready before the login is sent, since an earlier ReqUserLogin
  // returns -1. The last wait accepts a refusal as well as a success, because both arrive as
  // NOTIFY_LOGIN and differ in `info`.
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
    // ASSERT macros need a void function, so a failure here is told by an empty string, which
    // callers check.
    const std::size_t mark = Events::Instance().Size();
    if (lib_.ReqQryInstrument(nullptr, product, nullptr) != 0) return {};
    if (!Events::Instance().WaitCode(NOTIFY_QRY_INSTRUMENT, mark, true)) return {};
    // Reads from the start of the event list, not from the mark. Call it before any instrument
    // query for another product, or that product's first contract would be returned.
    const auto found = Events::Instance().WithCode(NOTIFY_QRY_INSTRUMENT);
    return found.empty() ? std::string() : found.front().infoText;
  }

  // Files are written right after the notification that announces them: poll briefly.
  static bool WaitForFile(const std::string& path) {
    // At most 500 waits of 10 ms, so about five seconds. The file is looked for once more after
    // the loop, so one that appears during the last sleep still counts.
    for (int i = 0; i < 500 && !std::filesystem::exists(path); ++i) usleep(10 * 1000);
    return std::filesystem::exists(path);
  }

  // Order matters: front_ is built from frontDir_'s path, so frontDir_ is declared first.
  // Destruction runs backwards, so lib_ goes before the front it is connected to, and the
  // directories go last.
  std::unique_ptr<test::TempDir> dir_;
  test::TempDir frontDir_;
  test::SimFront front_{frontDir_.path()};
  LibraryHost lib_{ORVEX_CTP_LIBRARY};
  char previousDir_[4096] = {};
};

TEST_F(EndToEnd, LoginFollowsAuthenticationAndChecksThePassword) {
  ConnectAndWaitReady();
  // Depends on no wait standing between Connect and this call.
  EXPECT_EQ(lib_.ReqUserLogin(test::kDemoPassword), -1) << "refused until the front has authenticated us";
  ASSERT_TRUE(Events::Instance().WaitCode(NOTIFY_FRONT_READY));
  ASSERT_EQ(Events::Instance().WithCode(NOTIFY_AUTHENTICATE).size(), 1u);

  // A fresh mark is taken for the second login further down too; without it, that wait would end
  // at once on this refusal.
  std::size_t mark = Events::Instance().Size();
  ASSERT_EQ(lib_.ReqUserLogin("wrong-password"), 0);
  ASSERT_TRUE(Events::Instance().WaitCode(NOTIFY_LOGIN, mark));
  const auto refused = Events::Instance().WithCode(NOTIFY_LOGIN);
  EXPECT_EQ(refused.back().info, 0);
  // rfind with position 0 can match only at the start, so this is a prefix test: the text after
  // the prefix may vary.
  EXPECT_EQ(refused.back().data.rfind(Gbk(u8"登录响应错误：3 原因："), 0), 0u) << refused.back().data;

  mark = Events::Instance().Size();
  ASSERT_EQ(lib_.ReqUserLogin(test::kDemoPassword), 0);
  ASSERT_TRUE(Events::Instance().WaitCode(NOTIFY_LOGIN, mark));
  const auto login = Events::Instance().WithCode(NOTIFY_LOGIN).back();
  ASSERT_NE(login.info, 0);
  // The login text is split at tabs and spaces. Field 0 is the trading day, 2 the broker, 3 the
  // investor, and the Orders fixture takes the session number from field 12.
  const auto fields = Fields(login.data, "\t ");
  ASSERT_EQ(fields.size(), 13u);
  EXPECT_EQ(fields[2], "9999");
  EXPECT_EQ(fields[3], "100001");
  EXPECT_STREQ(lib_.GetTradingDay(), fields[0].c_str());
  // Checked after both a refused and an accepted login, so neither path may write the password to
  // the trade log.
  EXPECT_EQ(ReadFile("UserTradelog.log").find(test::kDemoPassword), std::string::npos);
}

TEST_F(EndToEnd, AWrongAuthenticationCodeIsReportedAndBlocksLogin) {
  ConnectAndWaitReady("0000000000000000");
  ASSERT_TRUE(Events::Instance().WaitCode(NOTIFY_AUTHENTICATE));
  const auto auth = Events::Instance().WithCode(NOTIFY_AUTHENTICATE);
  EXPECT_EQ(auth[0].data.rfind(Gbk(u8"认证响应错误：63"), 0), 0u) << auth[0].data;
  // The wait for the authentication answer comes first, so the empty list is read after the
  // refusal and not merely before any answer.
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
  // The pieces carry the trading day in infoText, and the same day names the stored file, so the
  // two lookups below depend on it.
  EXPECT_EQ(pieces[0].infoText, day);
  EXPECT_TRUE(WaitForFile(Path("data/DSS_" + day + ".dat")));

  char* text = nullptr;
  ASSERT_TRUE(lib_.File_GetSettlementText(day.c_str(), &text));
  // Copied before the release, since `text` points into a block the library handed out and must
  // not be read afterwards.
  const std::string stored(text);
  lib_.ReleaseBlock(text);
  const auto firstFields = Fields(pieces[0].data);
  ASSERT_EQ(firstFields.size(), 8u);
  const std::string firstContent = firstFields[5];
  // Field 5 holds the piece's content. Only its first 40 bytes are looked for, and substr takes a
  // shorter content whole.
  EXPECT_NE(stored.find(firstContent.substr(0, 40)), std::string::npos);

  // Field 1 is the statement's number, which the confirmation has to name.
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
  // The lambdas below copy this pointer, not the text, so `instrument` must stay alive and
  // unchanged until the last case has run.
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
  // The queries run one after another, each waiting for its answer before the next is sent. The
  // mark is renewed in each turn because FirstInstrument has already left NOTIFY_QRY_INSTRUMENT
  // events in the list.
  for (const auto& c : cases) {
    const std::size_t mark = Events::Instance().Size();
    ASSERT_EQ(c.send(lib_), 0) << c.name;
    EXPECT_TRUE(Events::Instance().WaitCode(c.code, mark, true)) << c.name;
  }
  // These loops go through every answer received, not just the last, so one record outside the
  // filter fails the test. Field 2 of a product is its exchange, field 4 of an instrument its
  // product.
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

  // Counting from the start of the list is right only because nothing earlier in this test asked
  // for products or instruments. The counts then serve as the expected sizes of the cache and of
  // the file.
  const auto products = Events::Instance().WithCode(NOTIFY_QRY_PRODUCT).size();
  const auto instruments = Events::Instance().WithCode(NOTIFY_QRY_INSTRUMENT).size();
  EXPECT_GE(instruments, 300u);
  // The file is written after the last record's notification; the status note follows it.
  const std::string written = Gbk(u8"批量写入合约信息完成，共处理 ") + std::to_string(instruments) + Gbk(u8" 条");
  // Waiting for this note, not for the last instrument record, makes the size check below
  // meaningful: the note names the number handled and comes after the file is written.
  ASSERT_TRUE(Events::Instance().WaitFor([&](const std::vector<Event>& all) {
    for (const auto& e : all) {
      if (e.code == NOTIFY_STATUS && e.data == written) return true;
    }
    return false;
  }));
  // One pointer serves several calls, so each block is released before the next call overwrites
  // it.
  void* records = nullptr;
  EXPECT_EQ(lib_.GetCachedProducts(nullptr, nullptr, &records), static_cast<int32_t>(products));
  lib_.ReleaseBlock(records);
  EXPECT_EQ(lib_.GetCachedInstruments(nullptr, nullptr, nullptr, &records), static_cast<int32_t>(instruments));
  lib_.ReleaseBlock(records);
  // 84 bytes plus 599 for each instrument: 300 instruments would give 84 + 179700 = 179784 bytes.
  // A record missing or written twice changes the size.
  EXPECT_EQ(std::filesystem::file_size(Path("data/instrument_info.dat")), 84 + 599 * instruments);
  EXPECT_GT(lib_.GetCachedInstruments(nullptr, "rb", nullptr, &records), 0);
  lib_.ReleaseBlock(records);
}

TEST_F(EndToEnd, ADisconnectionEndsTheLoginUntilTheNextOne) {
  LogIn();
  // The front is killed, not told to disconnect, so the library has to notice the loss by itself.
  front_.Kill9();
  ASSERT_TRUE(Events::Instance().WaitFor(
      [](const std::vector<Event>& all) { return HasStatusNote(all, Gbk(u8"CTP连接已断开!")); }));
  EXPECT_EQ(lib_.ReqOrderInsert("rb2701", "SHFE", "9", nullptr, '0', 3500, 1, '0', 1, '2', '1', 0), -1);

  // Taken before the restart, so that the ready notice from the first login doesn't count as the
  // new one.
  const std::size_t mark = Events::Instance().Size();
  // The same port is needed because the library is not given an address again: it reconnects to
  // the one passed to Connect.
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
  // The result is kept and the front set running again before anything is checked, so the process
  // isn't left paused whatever the outcome.
  front_.Resume();
  EXPECT_TRUE(warned);
  const auto notes = Events::Instance().WithCode(NOTIFY_STATUS);
  bool tagged = false;
  // The warning carries its own tag in infoText. One tagged note is enough, as other status notes
  // are in the list too.
  for (const auto& n : notes) tagged |= n.infoText == Gbk(u8"心跳警告连接");
  EXPECT_TRUE(tagged);
}

// A host in byte mode receives the packed records; market data blocks are its own to release.
class ByteMode : public EndToEnd {
 protected:
  // SetUp runs on the finished object, so this override is the one it calls, and Initialize gets 0
  // in place of 1.
  bool TextMode() const override { return false; }
};

TEST_F(ByteMode, RecordsArriveInTheirPackedForm) {
  LogIn();
  const auto login = Events::Instance().WithCode(NOTIFY_LOGIN).back();
  EXPECT_EQ(login.data, lib_.GetTradingDay()) << "the login record starts with the trading day";

  // Works in byte mode as well, because FirstInstrument reads infoText and not the record's data.
  const std::string instrument = FirstInstrument("rb");
  ASSERT_FALSE(instrument.empty());
  const std::size_t mark = Events::Instance().Size();
  ASSERT_EQ(lib_.OneText(ORVEX_SLOT_REQ_QRY_DEPTH_MARKET_DATA, instrument.c_str()), 0);
  ASSERT_TRUE(Events::Instance().WaitCode(NOTIFY_QRY_DEPTH_MARKET_DATA, mark, true));
  for (const auto& quote : Events::Instance().WithCode(NOTIFY_QRY_DEPTH_MARKET_DATA)) {
    // The block belongs to the host from its delivery on. It is read in place and given back
    // exactly once, at the end of this turn of the loop.
    const auto* block = static_cast<const unsigned char*>(quote.raw);
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(block)), instrument);
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(block) + 162), "SHFE");
    double upper = 0, bid = 0;
    // Offsets 302 and 350 are not multiples of 8 (both leave 6), so the doubles may lie unaligned
    // in the packed record. memcpy reads them correctly, where a cast pointer would not be valid.
    std::memcpy(&upper, block + 302, 8);
    std::memcpy(&bid, block + 350, 8);
    EXPECT_GT(upper, 0);
    EXPECT_LE(bid, upper);
    lib_.ReleaseBlock(quote.raw);
  }
}

// Orders placed through the library against the front's matching engine.
class Orders : public EndToEnd {
 protected:
  // Brings the account to the point where it can trade: logged in, statement confirmed, and a
  // contract, session number and price level known. The confirmation precedes the orders because
  // CTP expects the day's statement to be confirmed before trading.
  void SetUp() override {
    EndToEnd::SetUp();
    LogIn();
    ConfirmStatement();
    instrument_ = FirstInstrument("rb");
    ASSERT_FALSE(instrument_.empty());
    day_ = lib_.GetTradingDay();
    const auto login = Fields(Events::Instance().WithCode(NOTIFY_LOGIN).back().data, "\t ");
    sessionId_ = std::stoi(login.at(12));

    // Prices of the tests sit around the middle of the day's limits (rb moves by whole yuan).
    const std::size_t mark = Events::Instance().Size();
    ASSERT_EQ(lib_.OneText(ORVEX_SLOT_REQ_QRY_DEPTH_MARKET_DATA, instrument_.c_str()), 0);
    ASSERT_TRUE(Events::Instance().WaitCode(NOTIFY_QRY_DEPTH_MARKET_DATA, mark, true));
    const auto quote = Fields(Events::Instance().WithCode(NOTIFY_QRY_DEPTH_MARKET_DATA).back().data);
    const double upper = std::stod(quote.at(20)), lower = std::stod(quote.at(21));
    // Fields 20 and 21 are the upper and lower limits. With limits of 3745 and 3240 the middle is
    // 3492.5, and floor makes it 3492, a whole yuan that the front can take as a price.
    base_ = std::floor((upper + lower) / 2);
    // The tests go down to base_ - 50 and up to base_ + 30, so more than 60 on either side keeps
    // their prices inside the limits. New tests should stay within that room.
    ASSERT_GT(upper - base_, 60);
    ASSERT_GT(base_ - lower, 60);
  }

  // The number is taken from the last piece received. The query must therefore be answered before
  // the confirmation can be built.
  void ConfirmStatement() {
    std::size_t mark = Events::Instance().Size();
    ASSERT_EQ(lib_.ReqQrySettlementInfo(), 0);
    ASSERT_TRUE(Events::Instance().WaitCode(NOTIFY_SETTLEMENT_INFO, mark, true));
    const int id = std::stoi(Fields(Events::Instance().WithCode(NOTIFY_SETTLEMENT_INFO).back().data).at(1));
    mark = Events::Instance().Size();
    ASSERT_EQ(lib_.ReqSettlementInfoConfirm(id), 0);
    ASSERT_TRUE(Events::Instance().WaitCode(NOTIFY_SETTLEMENT_CONFIRM, mark));
  }

  // Five ask levels from `ask` up and five bid levels from `bid` down, a tick apart, `lots` each.
  void Quote(double bid, double ask, int lots) {
    // Sent through the front's control command, not through the library, so the market changes
    // without any order of the account.
    auto r = front_.Ctl({"quote", "--instrument", instrument_, "--bid", std::to_string(bid), "--ask",
                         std::to_string(ask), "--volume", std::to_string(lots)});
    ASSERT_EQ(r.exit_code, 0) << r.err;
  }

  // The defaults make an order that is active at once and has no stop price. A result of 0 means
  // only that the request was sent: fills, queueing and refusals come later as notifications.
  std::int32_t Buy(const char* ref, double price, int volume, char condition = '1', double stop = 0) {
    return lib_.ReqOrderInsert(instrument_.c_str(), "SHFE", ref, nullptr, '0', price, volume, '0', 1, '2', condition,
                               stop);
  }

  // Order returns of `ref` delivered to the host (fields of the order text record).
  static std::vector<std::vector<std::string>> Returns(const std::string& ref, const std::vector<Event>& all) {
    std::vector<std::vector<std::string>> out;
    for (const auto& e : all) {
      if (e.code != NOTIFY_RTN_ORDER) continue;
      auto f = Fields(e.data);
      // The size is tested first, which keeps the indexes used on a return valid. Of its 63 fields
      // the tests use 2 (exchange), 16 (order number), 18 (reference), 25 (trading day) and 38
      // (status).
      if (f.size() == 63 && f[18] == ref) out.push_back(std::move(f));
    }
    return out;
  }
  // Works on a snapshot of what has arrived so far, so callers first wait for the status they need
  // and then take back() as the latest return.
  static std::vector<std::vector<std::string>> Returns(const std::string& ref) {
    return Returns(ref, Events::Instance().WithCode(NOTIFY_RTN_ORDER));
  }
  // The record text shows a status as the decimal code of its character: '5' is 53, so the result
  // is "53" and not "5".
  static std::string StatusCode(char status) { return std::to_string(static_cast<int>(status)); }
  // Looks through the whole event list, so a status seen at any earlier time ends the wait at
  // once. After a replay use WaitStatusFrom, which ignores what came before a mark.
  static bool WaitStatus(const std::string& ref, char status) {
    return Events::Instance().WaitFor([&](const std::vector<Event>& all) {
      for (const auto& f : Returns(ref, all)) {
        if (f[38] == StatusCode(status)) return true;
      }
      return false;
    });
  }
  // Only the count is wanted, but the call also hands out a block of records, which has to be
  // released each time, including when this is called in a polling loop.
  int Cached(bool trades) {
    void* records = nullptr;
    const int n = trades ? lib_.Call<std::int32_t>(ORVEX_SLOT_GET_CACHED_TRADES, "", "", "", &records)
                         : lib_.Call<std::int32_t>(ORVEX_SLOT_GET_CACHED_ORDERS, "", "", "", &records);
    lib_.ReleaseBlock(records);
    return n;
  }
  static std::size_t Count(const std::string& text, const std::string& what) {
    std::size_t n = 0;
    // The search goes on one byte after each hit, so overlapping matches count: "aa" is found
    // twice in "aaa".
    for (std::size_t at = text.find(what); at != std::string::npos; at = text.find(what, at + 1)) ++n;
    return n;
  }

  // Waits for a return of `ref` in `status` among the events from index `from` on.
  static bool WaitStatusFrom(const std::string& ref, char status, std::size_t from) {
    return Events::Instance().WaitFor([&](const std::vector<Event>& all) {
      // min keeps the start inside the list: from 12 with 10 events gives an empty slice instead
      // of an iterator past the end.
      const std::vector<Event> later(all.begin() + static_cast<std::ptrdiff_t>(std::min(from, all.size())), all.end());
      for (const auto& f : Returns(ref, later)) {
        if (f[38] == StatusCode(status)) return true;
      }
      return false;
    });
  }
  // Callbacks run one at a time: once the answer to a later query is in, every return before it
  // has been delivered and recorded.
  void WaitCallbacksDone() {
    const std::size_t mark = Events::Instance().Size();
    ASSERT_EQ(lib_.NoArgs(ORVEX_SLOT_REQ_QRY_INVESTOR), 0);
    ASSERT_TRUE(Events::Instance().WaitCode(NOTIFY_QRY_INVESTOR, mark, true));
  }

  // The day's own orders: 601 rests and is cancelled, 602 fills in two parts, 603 rests. Leaves
  // one order (601) and one fill (602's first) in the record files.
  void PlaceTheDaysOrders() {
    // With one lot at each ask from base_ + 1 up, 602's two lots at base_ + 2 take one at base_ +
    // 1 and one at base_ + 2, hence two fills. 601 and 603 bid 50 below the market and match
    // nothing.
    Quote(base_, base_ + 1, 1);
    ASSERT_EQ(Buy("601", base_ - 50, 1), 0);
    ASSERT_EQ(Buy("602", base_ + 2, 2), 0);
    ASSERT_EQ(Buy("603", base_ - 50, 1), 0);
    ASSERT_TRUE(WaitStatus("601", THOST_FTDC_OST_NoTradeQueueing));
    ASSERT_TRUE(WaitStatus("602", THOST_FTDC_OST_AllTraded));
    ASSERT_TRUE(WaitStatus("603", THOST_FTDC_OST_NoTradeQueueing));
    // Taken only after the order is known to be queued, because the cancel needs the exchange and
    // order number from its return.
    const auto queued = Returns("601").back();
    ASSERT_EQ(lib_.ReqOrderAction(queued[2].c_str(), queued[16].c_str(), 0), 0);
    ASSERT_TRUE(WaitStatus("601", THOST_FTDC_OST_Canceled));
    WaitCallbacksDone();
    ASSERT_EQ(Events::Instance().WithCode(NOTIFY_RTN_TRADE).size(), 2u) << "602 filled in two parts";
    // Of the three orders only the cancelled 601 has a record; 602 is filled and 603 still rests.
    // The reconnection and restart tests start from these two counts.
    ASSERT_EQ(Cached(false), 1);
    ASSERT_EQ(Cached(true), 1);
  }

  // A cancel of a queued order (fields of its return) by exchange and order number, as another
  // session of the account sends it.
  static CThostFtdcInputOrderActionField CancelOf(const std::vector<std::string>& queued) {
    // Starts from zeroes, so fields not set below stay zero and the strings end properly.
    CThostFtdcInputOrderActionField cancel{};
    std::strcpy(cancel.BrokerID, "9999");
    std::strcpy(cancel.InvestorID, "100001");
    std::strcpy(cancel.UserID, "100001");
    std::strcpy(cancel.ExchangeID, queued[2].c_str());
    std::strcpy(cancel.OrderSysID, queued[16].c_str());
    cancel.ActionFlag = THOST_FTDC_AF_Delete;
    return cancel;
  }

  // Another session of the account cancels `ref` (by exchange and order number) and waits until
  // the front has reported it cancelled.
  void CancelFromAnotherSession(const std::string& ref) {
    // Needs only the events already received, so it also works after lib_.Delete(), as the restart
    // test uses it.
    const auto queued = Returns(ref).back();
    // The second session gets its own flow directory, since CTP keeps files there and two sessions
    // must not share them.
    test::Client other(front_.address(), dir_->path() + "/other-flow");
    ASSERT_TRUE(other.WaitConnected());
    ASSERT_TRUE(other.Open());
    CThostFtdcInputOrderActionField cancel = CancelOf(queued);
    ASSERT_EQ(other.api()->ReqOrderAction(&cancel, 1), 0);
    ASSERT_TRUE(other.spi().WaitFor([&](const std::vector<test::Callback>& calls) {
      for (const auto& c : calls) {
        if (c.name != "OnRtnOrder") continue;
        const auto o = c.As<CThostFtdcOrderField>();
        // Compared by order number, not by reference: a reference can occur again in another
        // session, as the restart test's second 602 does.
        if (queued[16] == o.OrderSysID && o.OrderStatus == THOST_FTDC_OST_Canceled) return true;
      }
      return false;
    }));
  }

  std::string instrument_;
  std::string day_;
  int sessionId_ = 0;
  double base_ = 0;
};

TEST_F(Orders, AnOwnOrderFilledInThreePartsIsRecordedOnce) {
  // One lot at each level makes the three lots at base_ + 3 fill at base_ + 1, base_ + 2 and base_
  // + 3, one trade each.
  Quote(base_, base_ + 1, 1);
  ASSERT_EQ(Buy("101", base_ + 3, 3), 0);
  ASSERT_TRUE(Events::Instance().WaitFor([](const std::vector<Event>& all) {
    int trades = 0;
    for (const auto& e : all) trades += e.code == NOTIFY_RTN_TRADE;
    return trades == 3;
  }));
  ASSERT_TRUE(WaitStatus("101", '0'));
  for (const auto& t : Events::Instance().WithCode(NOTIFY_RTN_TRADE)) EXPECT_EQ(t.infoText, "100001");
  EXPECT_EQ(Cached(true), 1) << "only the first fill of an own order is recorded";
  EXPECT_EQ(Count(ReadFile("UserTradelog.log"), reinterpret_cast<const char*>(u8"|成交记录 | ")), 1u);
  for (const auto& f : Returns("101")) EXPECT_EQ(f[25], day_) << "returns carry the login's trading day";
}

TEST_F(Orders, RestingOrdersAreCancelledByEitherKey) {
  Quote(base_, base_ + 1, 5);
  ASSERT_EQ(Buy("201", base_ - 50, 1), 0);
  ASSERT_EQ(Buy("202", base_ - 50, 1), 0);
  ASSERT_TRUE(WaitStatus("201", THOST_FTDC_OST_NoTradeQueueing));
  ASSERT_TRUE(WaitStatus("202", THOST_FTDC_OST_NoTradeQueueing));

  const auto queued = Returns("201").back();
  ASSERT_EQ(lib_.ReqOrderAction(queued[2].c_str(), queued[16].c_str(), 0), 0);
  ASSERT_TRUE(WaitStatus("201", THOST_FTDC_OST_Canceled));
  // The second way to name an order: instrument, reference and session number. The call above
  // gives exchange and order number with 0 as the session.
  ASSERT_EQ(lib_.ReqOrderAction(instrument_.c_str(), "202", sessionId_), 0);
  ASSERT_TRUE(WaitStatus("202", THOST_FTDC_OST_Canceled));

  // Each own order is recorded when it is cancelled (and when reported with unknown status); the
  // record is appended right after the host has been told.
  for (int i = 0; i < 500 && Cached(false) < 2; ++i) usleep(10 * 1000);
  // At least two, not exactly two, because an order first reported with unknown status has a
  // record for that as well.
  EXPECT_GE(Cached(false), 2);
  void* found = nullptr;
  EXPECT_EQ(lib_.Call<std::int32_t>(ORVEX_SLOT_GET_CACHED_ORDERS, "", "", queued[16].c_str(), &found), 1);
  lib_.ReleaseBlock(found);
}

TEST_F(Orders, OrdersOfAnotherSessionOfTheAccountAreDeliveredButNotRecorded) {
  Quote(base_, base_ + 1, 5);
  test::Client other(front_.address(), dir_->path() + "/other-flow");
  ASSERT_TRUE(other.WaitConnected());
  ASSERT_TRUE(other.Open());
  CThostFtdcInputOrderField order{};
  std::strcpy(order.BrokerID, "9999");
  std::strcpy(order.InvestorID, "100001");
  std::strcpy(order.UserID, "100001");
  std::strcpy(order.InstrumentID, instrument_.c_str());
  std::strcpy(order.ExchangeID, "SHFE");
  std::strcpy(order.OrderRef, "777");
  order.OrderPriceType = THOST_FTDC_OPT_LimitPrice;
  order.Direction = THOST_FTDC_D_Buy;
  order.CombOffsetFlag[0] = THOST_FTDC_OF_Open;
  order.CombHedgeFlag[0] = THOST_FTDC_HF_Speculation;
  // Below all five bid levels, so the order rests and can be cancelled further down.
  order.LimitPrice = base_ - 50;
  order.VolumeTotalOriginal = 1;
  order.TimeCondition = THOST_FTDC_TC_GFD;
  order.VolumeCondition = THOST_FTDC_VC_AV;
  order.ContingentCondition = THOST_FTDC_CC_Immediately;
  order.ForceCloseReason = THOST_FTDC_FCC_NotForceClose;
  ASSERT_EQ(other.api()->ReqOrderInsert(&order, 1), 0);
  ASSERT_TRUE(WaitStatus("777", THOST_FTDC_OST_NoTradeQueueing)) << "the other session's order reaches this host";

  // The wait above has to come first: CancelOf reads the exchange and order number from the queued
  // return.
  CThostFtdcInputOrderActionField cancel = CancelOf(Returns("777").back());
  ASSERT_EQ(other.api()->ReqOrderAction(&cancel, 2), 0);
  ASSERT_TRUE(WaitStatus("777", THOST_FTDC_OST_Canceled));
  // A cancellation is what puts an own order into the record file, so the count is checked after
  // one. The order reached the host, yet it left no record.
  EXPECT_EQ(Cached(false), 0) << "not this library's order";
  EXPECT_EQ(ReadFile("UserTradelog.log").find(reinterpret_cast<const char*>(u8"|报单记录 | ")), std::string::npos);
}

TEST_F(Orders, ARefusedCancelIsReportedToThisSession) {
  const std::size_t mark = Events::Instance().Size();
  // Returns 0 although no such order exists: the refusal is the front's and arrives as events.
  // Both codes are awaited from the same mark, so either may come first.
  ASSERT_EQ(lib_.ReqOrderAction("SHFE", "99999999", 0), 0);
  ASSERT_TRUE(Events::Instance().WaitCode(NOTIFY_ORDER_ACTION, mark));
  const auto refused = Events::Instance().WithCode(NOTIFY_ORDER_ACTION).back();
  EXPECT_EQ(refused.info, 0);
  EXPECT_EQ(refused.data.rfind(Gbk(u8"报单操作请求响应错误："), 0), 0u) << refused.data;
  EXPECT_TRUE(Events::Instance().WaitCode(NOTIFY_ORDER_ACTION_ERROR, mark, false, 5));
}

TEST_F(Orders, ARefusedOrderIsReportedOnTheInsertCodes) {
  const std::size_t mark = Events::Instance().Size();
  ASSERT_EQ(lib_.ReqOrderInsert("xx9999", "SHFE", "301", nullptr, '0', 1, 1, '0', 1, '2', '1', 0), 0);
  // Waits for the later of the two events, so the NOTIFY_ORDER_INSERT read next is already in the
  // list.
  ASSERT_TRUE(Events::Instance().WaitCode(NOTIFY_REFUSED_ORDER, mark));
  EXPECT_EQ(Events::Instance().WithCode(NOTIFY_ORDER_INSERT).back().data.rfind(Gbk(u8"报单录入错误：16"), 0), 0u);
  // The refused order follows its report: its reference ties the refusal to the order.
  const auto refused = Events::Instance().WithCode(NOTIFY_REFUSED_ORDER).back();
  EXPECT_EQ(refused.info, 16);
  const auto fields = Fields(refused.data);
  ASSERT_GT(fields.size(), 4u);
  EXPECT_EQ(fields[0], "xx9999");
  EXPECT_NE(std::find(fields.begin(), fields.end(), "301"), fields.end()) << refused.data;
}

TEST_F(Orders, AConditionalOrderWaitsForItsPrice) {
  Quote(base_, base_ + 1, 5);
  // With base_ at 3500 the stop is 3520 and the limit 3530. The order stays untouched until the
  // last price is above 3520.
  ASSERT_EQ(Buy("401", base_ + 30, 1, THOST_FTDC_CC_LastPriceGreaterThanStopPrice, base_ + 20), 0);
  ASSERT_TRUE(WaitStatus("401", THOST_FTDC_OST_NotTouched));
  // The last price of base_ + 25 passes the stop of base_ + 20, and the ask of base_ + 25 is
  // within the limit of base_ + 30, so the order is triggered and filled by the same quote.
  auto r = front_.Ctl({"quote", "--instrument", instrument_, "--last", std::to_string(base_ + 25), "--bid",
                       std::to_string(base_ + 24), "--ask", std::to_string(base_ + 25), "--volume", "5"});
  ASSERT_EQ(r.exit_code, 0) << r.err;
  EXPECT_TRUE(WaitStatus("401", THOST_FTDC_OST_AllTraded));
}

TEST_F(Orders, ParkedOrdersAreAnsweredAndListed) {
  std::size_t mark = Events::Instance().Size();
  ASSERT_EQ(lib_.Call<std::int32_t>(ORVEX_SLOT_REQ_PARKED_ORDER_INSERT, instrument_.c_str(), "SHFE", "", base_ - 50,
                                    std::int32_t{1}, std::int32_t{'0'}, std::int32_t{'0'}),
            0);
  ASSERT_TRUE(Events::Instance().WaitCode(NOTIFY_PARKED_ORDER_INSERT, mark));
  const auto parked = Fields(Events::Instance().WithCode(NOTIFY_PARKED_ORDER_INSERT).back().data);
  ASSERT_EQ(parked.size(), 31u);
  EXPECT_FALSE(parked[13].empty()) << "the front assigns a parked order ID";

  mark = Events::Instance().Size();
  ASSERT_EQ(lib_.OneText(ORVEX_SLOT_REQ_QRY_PARKED_ORDER, nullptr), 0);
  ASSERT_TRUE(Events::Instance().WaitCode(NOTIFY_QRY_PARKED_ORDER, mark, true));
  // The listed order is tied to the answer of the insert by its ID in field 13.
  EXPECT_EQ(Fields(Events::Instance().WithCode(NOTIFY_QRY_PARKED_ORDER).back().data).at(13), parked[13]);
}

// The front drops the line three times. After each re-login on 97101 the day's private flow
// arrives again from its start: the host hears every return again, including a cancellation
// made by another session while this one was away, and the record files keep each order and
// fill once.
TEST_F(Orders, ReconnectionsLeaveEachOrderAndFillRecordedOnce) {
  PlaceTheDaysOrders();
  for (int round = 0; round < 3; ++round) {
    SCOPED_TRACE(round);
    const std::size_t mark = Events::Instance().Size();
    const auto cut = front_.Ctl({"disconnect", "--investor", "100001"});
    ASSERT_EQ(cut.exit_code, 0) << cut.err;
    ASSERT_TRUE(Events::Instance().WaitFor([&](const std::vector<Event>& all) {
      // Only events after the mark are searched. From the second round on, the note of an earlier
      // cut would otherwise end the wait.
      return HasStatusNote(std::vector<Event>(all.begin() + static_cast<std::ptrdiff_t>(mark), all.end()),
                           Gbk(u8"CTP连接已断开!"));
    }));
    // Falls in the gap: the connection is cut and the library doesn't log in until ReqUserLogin
    // below, so it can learn of this cancellation only from the replay.
    if (round == 0) CancelFromAnotherSession("603");
    ASSERT_TRUE(Events::Instance().WaitCode(NOTIFY_FRONT_READY, mark, false, 30));
    const std::size_t login = Events::Instance().Size();
    ASSERT_EQ(lib_.ReqUserLogin(nullptr), 0);
    ASSERT_TRUE(Events::Instance().WaitCode(NOTIFY_LOGIN, login));
    // Counted from the login on, because in later rounds both orders already have cancelled
    // returns in the list.
    EXPECT_TRUE(WaitStatusFrom("601", THOST_FTDC_OST_Canceled, login));
    EXPECT_TRUE(WaitStatusFrom("603", THOST_FTDC_OST_Canceled, login)) << "the gap's cancellation reaches the host";
    ASSERT_TRUE(Events::Instance().WaitCode(NOTIFY_CAUGHT_UP, login));
    WaitCallbacksDone();
    // Once per login, after the whole replay: nothing happened since the login, so every order
    // return that came is replayed and came before the mark.
    const auto all = Events::Instance().All();
    std::size_t before = 0, after = 0, marks = 0;
    for (std::size_t i = login; i < all.size(); ++i) {
      if (all[i].code == NOTIFY_CAUGHT_UP) {
        ++marks;
        EXPECT_EQ(all[i].info, 1);
      }
      // The conditional picks which counter to raise: `before` until the first caught-up mark is
      // met, `after` from then on.
      if (all[i].code == NOTIFY_RTN_ORDER) ++(marks == 0 ? before : after);
    }
    EXPECT_EQ(marks, 1u);
    EXPECT_GE(before, 9u) << "601, 602 and 603 from their first return on";
    EXPECT_EQ(after, 0u);

    EXPECT_EQ(Cached(false), 2) << "601 and 603, each cancelled once";
    EXPECT_EQ(Cached(true), 1) << "602's first fill";
    // 84 + 2 * 847 = 1778 bytes, the same in all three rounds, so a replayed cancellation that was
    // appended again would show here as well as in the count.
    EXPECT_EQ(std::filesystem::file_size(Path("data/order_record.dat")), 84u + 2 * 847);
    EXPECT_EQ(std::filesystem::file_size(Path("data/trade_record.dat")), 84u + 491);
    // The events pile up over the rounds: two original fills plus two per replay, so 4, 6 and 8.
    EXPECT_EQ(Events::Instance().WithCode(NOTIFY_RTN_TRADE).size(), 2u * (round + 2)) << "fills are replayed too";
  }
  void* found = nullptr;
  ASSERT_EQ(lib_.Call<std::int32_t>(ORVEX_SLOT_GET_CACHED_ORDERS, "", "", Returns("603").back()[16].c_str(), &found),
            1);
  lib_.ReleaseBlock(found);
}

// What a new process of the host tells and records: the lines of e2e_replay_host.
struct ReplayRun {
  // The -1 values stand until the host has exited normally and printed its "cached" line, so a run
  // that failed early can't pass for one with empty records.
  int exitCode = -1;
  std::vector<std::vector<std::string>> orders;  // fields of each order return received
  int trades = 0;                                // trade returns received
  int cachedOrders = -1, cachedTrades = -1;
};

// `order`: instrument, price and reference of a buy placed as soon as the login is answered.
ReplayRun RunReplayHost(const std::string& front, const std::string& workDir, const std::string& order) {
  // popen hands this line to the shell, which splits it at spaces. That is how `order` becomes
  // three arguments, and why the paths must contain no spaces.
  const std::string command = std::string(ORVEX_REPLAY_HOST) + " " + ORVEX_CTP_LIBRARY + " " + front + " " +
                              workDir + " " + test::kDemoPassword + " " + order;
  ReplayRun run;
  FILE* out = popen(command.c_str(), "r");
  if (out == nullptr) return run;
  std::string text;
  char buf[4096];
  // Reads until the output ends before pclose is called, so the child can't be left blocked on a
  // full pipe while it is waited for.
  for (std::size_t n; (n = fread(buf, 1, sizeof buf, out)) > 0;) text.append(buf, n);
  const int status = pclose(out);
  // A host ended by a signal has no exit status and is reported as -1, which fails the check for
  // 0.
  run.exitCode = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  for (const auto& line : Fields(text, "\n")) {
    const auto f = Fields(line);
    // The leading code is dropped, so the fields have the same indexes as in Returns: 18 is the
    // reference and 38 the status.
    if (f[0] == std::to_string(NOTIFY_RTN_ORDER)) run.orders.emplace_back(f.begin() + 1, f.end());
    if (f[0] == std::to_string(NOTIFY_RTN_TRADE)) ++run.trades;
    if (f[0] == "cached" && f.size() == 3) {
      run.cachedOrders = std::stoi(f[1]);
      run.cachedTrades = std::stoi(f[2]);
    }
  }
  return run;
}

// The host's process ends and a new one starts on the same folder, three times in the day. Each
// new process hears the whole day's flow, including a cancellation made while no process ran;
// nothing already recorded is recorded again. Each new process numbers its orders from the start
// again: its own order 602, placed before the earlier 602's returns and fills come in again, is
// another order (it rests, so records nothing).
TEST_F(Orders, RestartsWithinTheDayLeaveEachOrderAndFillRecordedOnce) {
  PlaceTheDaysOrders();
  // Taken before the library is deleted and any new process starts, as the reference for the byte
  // comparison in each round.
  const std::string orders = ReadFile(Path("data/order_record.dat"));
  const std::string trades = ReadFile(Path("data/trade_record.dat"));
  // Has to come before the cancellation. A library still connected would hear it as the end of its
  // own order and record it, as in the reconnection test.
  lib_.Delete();
  CancelFromAnotherSession("603");

  for (int round = 0; round < 3; ++round) {
    SCOPED_TRACE(round);
    // The price is 50 below the middle, so the new 602 rests and adds no fill; the trade count
    // stays at the two fills of the first 602 in every round.
    const ReplayRun run = RunReplayHost(front_.address(), dir_->path(),
                                        instrument_ + " " + std::to_string(base_ - 50) + " 602");
    ASSERT_EQ(run.exitCode, 0);
    bool cancelled603 = false;
    for (const auto& f : run.orders) cancelled603 |= f.size() == 63 && f[18] == "603" && f[38] == StatusCode('5');
    EXPECT_TRUE(cancelled603) << "the cancellation made while no process ran reaches the new one";
    EXPECT_EQ(run.trades, 2);
    // Still only 601: the new process hears 603's cancellation but adds no record for it.
    EXPECT_EQ(run.cachedOrders, 1);
    EXPECT_EQ(run.cachedTrades, 1);
    // Byte for byte: not even a header is rewritten.
    EXPECT_TRUE(ReadFile(Path("data/order_record.dat")) == orders) << ReadFile(Path("data/order_record.dat")).size();
    EXPECT_TRUE(ReadFile(Path("data/trade_record.dat")) == trades) << ReadFile(Path("data/trade_record.dat")).size();
  }
}

}  // namespace
}  // namespace orvex::e2e
