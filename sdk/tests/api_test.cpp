// The SDK stand-in against a scripted front: threads, request results, multi-part answers,
// connection faults and their reason codes, Release.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <condition_variable>
#include <cstring>
#include <fstream>
#include <functional>
#include <future>
#include <mutex>
#include <stdexcept>
#include <thread>

#include "ThostFtdcTraderApi.h"
#include "sdk/src/flow_file.h"
#include "sdk/tests/fake_front.h"
#include "sdk/tests/recording_spi.h"
#include "sdk/tests/temp_dir.h"

namespace wire = orvex::wire;
using orvex::test::Callback;
using orvex::test::FakeFront;
using orvex::test::RecordingSpi;
using orvex::test::TempDir;

namespace {

// Each case meets a different step of the folder check: a missing last level is created, mkdir
// fails when its parent is missing too, a plain file exists but is no directory, and an existing
// folder goes straight to the access check.
TEST(ApiCreate, RefusesUnusableFlowFolders) {
  TempDir dir;
  std::ofstream(dir.Sub("plain_file")) << "x";
  struct Case {
    std::string path;
    bool usable;
  } cases[] = {
      {dir.Sub("new_folder"), true},                  // created, one level
      {dir.Sub("missing/and/deeper"), false},         // more than one level missing
      {dir.Sub("plain_file"), false},                 // not a folder
      {dir.path(), true},
  };
  for (const auto& c : cases) {
    CThostFtdcTraderApi* api = CThostFtdcTraderApi::CreateFtdcTraderApi(c.path.c_str(), true);
    EXPECT_EQ(api != nullptr, c.usable) << c.path;
    // These instances were never started, so Release has no thread to join and destroys them
    // directly.
    if (api) api->Release();
  }
  if (geteuid() != 0) {  // root may write anywhere
    const std::string ro = dir.Sub("read_only");
    // Mode 0555 leaves even the owner without write permission, so the folder exists but fails the
    // access check.
    ASSERT_EQ(mkdir(ro.c_str(), 0555), 0);
    EXPECT_EQ(CThostFtdcTraderApi::CreateFtdcTraderApi(ro.c_str(), true), nullptr);
  }
}

mode_t ModeOf(const std::string& path) {
  struct stat st {};
  // The mask removes the file type bits. A path that cannot be examined gives 0 as well, so a
  // check for absent bits also needs proof that the file exists.
  return stat(path.c_str(), &st) == 0 ? st.st_mode & 07777 : 0;
}

// Flow files tell which orders an investor has seen: the folder the API creates for them is
// its owner's only, even under the usual umask 022.
TEST(ApiCreate, AFlowFolderItCreatesIsOwnerOnly) {
  TempDir dir;
  // The umask belongs to the whole process, so it is put back before the first assertion that
  // could leave the test.
  const mode_t previous = umask(022);
  CThostFtdcTraderApi* api = CThostFtdcTraderApi::CreateFtdcTraderApi(dir.Sub("flow").c_str(), true);
  umask(previous);
  ASSERT_NE(api, nullptr);
  api->Release();
  // The umask 022 would turn a mode of 0777 into 0755; the requested 0700 passes through it
  // unchanged.
  EXPECT_EQ(ModeOf(dir.Sub("flow")), 0700u);
}

TEST(ApiCreate, RequestsBeforeConnectionAreRefusedAndReleaseIsSafeWithoutInit) {
  TempDir dir;
  CThostFtdcTraderApi* api = CThostFtdcTraderApi::CreateFtdcTraderApi(dir.path().c_str(), true);
  ASSERT_NE(api, nullptr);
  CThostFtdcReqUserLoginField login{};
  CThostFtdcQryInstrumentField qry{};
  // Without Init the handshake never happens, so ready_ stays false and both calls stop there,
  // before the query slot is looked at.
  EXPECT_EQ(api->ReqUserLogin(&login, 1), -1);
  EXPECT_EQ(api->ReqQryInstrument(&qry, 2), -1);
  // The day is an empty text until a login has supplied one.
  EXPECT_STREQ(api->GetTradingDay(), "");
  api->Release();
}

// An API instance connected to a scripted front.
// Holds the callback thread inside one callback until released.
class CallbackGate {
 public:
  // The returned hook keeps a pointer to this gate, so the gate must outlive the callbacks of that
  // name. Callbacks with other names pass straight through.
  std::function<void(const Callback&)> Hold(std::string name) {
    return [this, name](const Callback& c) {
      if (c.name != name) return;
      std::unique_lock<std::mutex> lock(mu_);
      entered_ = true;
      cv_.notify_all();
      // released_ is never reset: once the gate is open, later callbacks of the same name do not
      // stop here.
      cv_.wait(lock, [&] { return released_; });
    };
  }
  bool WaitEntered() {
    std::unique_lock<std::mutex> lock(mu_);
    // The limit turns a callback that never comes into a failed assertion instead of a hanging
    // test.
    return cv_.wait_for(lock, std::chrono::seconds(30), [&] { return entered_; });
  }
  // This must come before the API's own Release, which joins the callback thread and would wait
  // for the held callback.
  void Release() {
    {
      std::lock_guard<std::mutex> lock(mu_);
      released_ = true;
    }
    cv_.notify_all();
  }

 private:
  std::mutex mu_;
  std::condition_variable cv_;
  bool entered_ = false;
  bool released_ = false;
};

// SetUp creates and registers but does not start the API, so a test can still set its hook and
// topics before Connect. TearDown releases the instance while the SPI object still exists, and a
// test that releases it itself must set api_ to null. The SPI is held by pointer so that a test
// can destroy it early.
class ApiWithFakeFront : public ::testing::Test {
 protected:
  void SetUp() override {
    api_ = CThostFtdcTraderApi::CreateFtdcTraderApi(dir_.path().c_str(), true);
    ASSERT_NE(api_, nullptr);
    api_->RegisterSpi(spi_.get());
    std::string addr = front_.Address();
    api_->RegisterFront(addr.data());
  }
  void TearDown() override {
    if (api_) api_->Release();
  }
  // On return the connection callback has been recorded, so it is the first entry of the SPI's
  // record. A failed assertion in here leaves only this helper and not the test that called it.
  void Connect(std::uint32_t heartbeat_ms = 5000, std::uint32_t timeout_ms = 20000, std::uint32_t per_sec = 0) {
    api_->Init();
    ASSERT_TRUE(front_.Handshake(heartbeat_ms, timeout_ms, per_sec));
    ASSERT_TRUE(spi_->WaitCount("OnFrontConnected", 1));
  }

  // The front's answer to a login of 9999/100001 on `day`.
  void LoginAnswer(const char* day) {
    CThostFtdcRspUserLoginField login{};
    wire::SetText(login.TradingDay, day);
    wire::SetText(login.BrokerID, "9999");
    wire::SetText(login.UserID, "100001");
    CThostFtdcRspInfoField ok{};
    // No login request comes before this: the answer alone gives the API the trading day and the
    // investor that its flow positions belong to.
    front_.Frame(wire::kRspUserLogin, wire::kLast, 1, 0, &ok, &login, sizeof(login));
  }
  // The flow positions in the flow folder once `done` holds for them (or after two seconds).
  orvex::sdk::FlowPositions StoredPositions(const std::function<bool(const orvex::sdk::FlowPositions&)>& done) {
    auto saved = orvex::sdk::LoadFlowPositions(dir_.path());
    // The callback thread writes the file after the callback has returned, so seeing the callback
    // does not prove the file is there. Up to 200 rounds of 10 ms wait for it, and the last state
    // read is returned even if done never held, so the caller's checks show the real values.
    for (int i = 0; i < 200 && !done(saved); ++i) {
      std::this_thread::sleep_for(std::chrono::milliseconds(10));
      saved = orvex::sdk::LoadFlowPositions(dir_.path());
    }
    return saved;
  }

  TempDir dir_;
  FakeFront front_;
  std::unique_ptr<RecordingSpi> spi_ = std::make_unique<RecordingSpi>();
  CThostFtdcTraderApi* api_ = nullptr;
};

TEST_F(ApiWithFakeFront, MultiPartAnswerArrivesInOrderOnTheCallbackThreadAndOneQueryWaitsAtATime) {
  Connect();
  CThostFtdcQryInstrumentField qry{};
  wire::SetText(qry.ProductID, "rb");
  ASSERT_EQ(api_->ReqQryInstrument(&qry, 5), 0);
  CThostFtdcQryExchangeField ex{};
  // The front has not answered anything yet, so the slot is certainly taken, whatever the timing
  // of the threads.
  EXPECT_EQ(api_->ReqQryExchange(&ex, 6), -2) << "a second query while the first waits";
  CThostFtdcSettlementInfoConfirmField confirm{};
  EXPECT_EQ(api_->ReqSettlementInfoConfirm(&confirm, 7), 0) << "non-query requests are not held back";

  auto req = front_.Read();
  ASSERT_TRUE(req);
  EXPECT_EQ(req->header.type, wire::kReqQryInstrument);
  EXPECT_EQ(req->header.request_id, 5);
  // The structure crosses the wire byte for byte.
  EXPECT_EQ(std::memcmp(req->body.data(), &qry, sizeof(qry)), 0);

  const char* ids[] = {"rb2601", "rb2602", "rb2603"};
  for (int i = 0; i < 3; ++i) {
    CThostFtdcInstrumentField inst{};
    wire::SetText(inst.InstrumentID, ids[i]);
    // Only the third part carries kLast. The ref is the one read from the request, the number the
    // API stored in waitingQuery_.
    front_.Frame(wire::kRspQryInstrument, i == 2 ? wire::kLast : 0, 5, req->header.ref, nullptr, &inst, sizeof(inst));
  }
  auto answer = spi_->WaitAnswer("OnRspQryInstrument", 5);
  ASSERT_TRUE(answer);
  ASSERT_EQ(answer->size(), 3u);
  for (int i = 0; i < 3; ++i) {
    EXPECT_STREQ(answer->at(i).As<CThostFtdcInstrumentField>().InstrumentID, ids[i]);
    EXPECT_EQ(answer->at(i).last, i == 2);
    EXPECT_NE(answer->at(i).thread, std::this_thread::get_id());
    // One thread delivers all the parts, and by the check above it is not the thread that made the
    // request.
    EXPECT_EQ(answer->at(i).thread, answer->at(0).thread);
  }
  EXPECT_EQ(api_->ReqQryExchange(&ex, 8), 0) << "the answer's last part frees the query slot";
}

TEST_F(ApiWithFakeFront, RequestsOverThePerSecondLimitReturnMinusThree) {
  // The first three requests fill the window and the fourth finds three entries against a limit of
  // 3. Logouts are used because a second query would get -2 before the rate is looked at. All four
  // calls have to fall within one second.
  Connect(5000, 20000, 3);
  CThostFtdcUserLogoutField logout{};
  EXPECT_EQ(api_->ReqUserLogout(&logout, 1), 0);
  EXPECT_EQ(api_->ReqUserLogout(&logout, 2), 0);
  EXPECT_EQ(api_->ReqUserLogout(&logout, 3), 0);
  EXPECT_EQ(api_->ReqUserLogout(&logout, 4), -3);
}

TEST_F(ApiWithFakeFront, ErrorAnswerAndPushesReachTheirCallbacks) {
  Connect();
  CThostFtdcQryDepthMarketDataField q{};
  ASSERT_EQ(api_->ReqQryDepthMarketData(&q, 11), 0);
  auto req = front_.Read();
  ASSERT_TRUE(req);
  CThostFtdcRspInfoField info{};
  info.ErrorID = 90;
  wire::SetText(info.ErrorMsg, "busy");
  // An error answer has only the info part: no structure follows it.
  front_.Frame(wire::kRspError, wire::kLast, 11, req->header.ref, &info, nullptr, 0);
  CThostFtdcBulletinField b{};
  wire::SetText(b.ExchangeID, "SHFE");
  front_.Frame(wire::kOnRtnBulletin, wire::kPublicTopic, 0, 17, nullptr, &b, sizeof(b));
  // Events keep their order of arrival, so once the bulletin is recorded the error before it is
  // too. The record then starts with the connection, the error and the bulletin, at positions 0, 1
  // and 2.
  ASSERT_TRUE(spi_->WaitCount("OnRtnBulletin", 1));
  auto calls = spi_->Snapshot();
  ASSERT_GE(calls.size(), 3u);
  EXPECT_EQ(calls[1].name, "OnRspError");
  EXPECT_EQ(calls[1].error_id, 90);
  EXPECT_EQ(calls[1].error_msg, "busy");
  EXPECT_EQ(calls[1].request_id, 11);
  EXPECT_STREQ(calls[2].As<CThostFtdcBulletinField>().ExchangeID, "SHFE");
  EXPECT_EQ(api_->ReqQryDepthMarketData(&q, 12), 0) << "an error answer ends the query";
}

// An exception from the host's handler must not end the host's process: it is written to standard
// error with the callback's name, and the callbacks after it arrive as usual.
TEST_F(ApiWithFakeFront, AHandlersExceptionIsLoggedAndTheNextCallbacksFollow) {
  int bulletins = 0;
  spi_->hook = [&bulletins](const Callback& c) {
    // The counter moves only for bulletins, so the first one throws and the second returns
    // normally.
    if (c.name == "OnRtnBulletin" && ++bulletins == 1) throw std::runtime_error("bulletin handler failed");
    // An int is not a std::exception, so this takes the path that has no message to print.
    if (c.name == "OnRtnTradingNotice") throw 42;
  };
  Connect();
  ::testing::internal::CaptureStderr();
  CThostFtdcBulletinField b{};
  CThostFtdcTradingNoticeInfoField notice{};
  front_.Frame(wire::kOnRtnBulletin, 0, 0, 0, nullptr, &b, sizeof(b));
  front_.Frame(wire::kOnRtnTradingNotice, 0, 0, 0, nullptr, &notice, sizeof(notice));
  front_.Frame(wire::kOnRtnBulletin, 0, 0, 0, nullptr, &b, sizeof(b));
  // The second bulletin is dispatched only once the notice's exception was reported.
  const bool allArrived = spi_->WaitCount("OnRtnBulletin", 2);
  // The capture is ended before the assertion below, so a failure there does not leave standard
  // error redirected.
  const std::string err = ::testing::internal::GetCapturedStderr();
  ASSERT_TRUE(allArrived);
  EXPECT_EQ(spi_->Count("OnRtnTradingNotice"), 1u);
  EXPECT_NE(err.find("OnRtnBulletin threw: bulletin handler failed"), std::string::npos) << err;
  EXPECT_NE(err.find("OnRtnTradingNotice threw an exception of unknown type"), std::string::npos) << err;
  CThostFtdcQryExchangeField q{};
  EXPECT_EQ(api_->ReqQryExchange(&q, 1), 0) << "still connected";
}

// One way of breaking the link: what the front does, and the reason code the SPI must then
// receive.
struct Fault {
  const char* name;
  std::function<void(FakeFront&)> act;
  int reason;
};

TEST_F(ApiWithFakeFront, EachFaultDisconnectsWithItsReasonAndTheApiReconnects) {
  const Fault faults[] = {
      {"front closes", [](FakeFront& f) { f.CloseClient(); }, 0x1001},
      {"garbage bytes", [](FakeFront& f) { f.Send(std::string(64, 'z')); }, 0x2003},
      {"request type from a front",
       [](FakeFront& f) {
         CThostFtdcQryExchangeField q{};
         f.Frame(wire::kReqQryExchange, 0, 0, 0, nullptr, &q, sizeof(q));
       },
       0x2003},
      {"silence", [](FakeFront&) {}, 0x2001},
  };
  // Short heartbeats so that silence is noticed quickly; the other faults happen well before.
  Connect(200, 1500);
  std::size_t n = 0;
  for (const auto& f : faults) {
    ++n;
    // With the record emptied first, the counts of 1 awaited below belong to this fault and its
    // reconnection, not to earlier rounds.
    spi_->Clear();
    f.act(front_);
    ASSERT_TRUE(spi_->WaitCount("OnFrontDisconnected", 1)) << f.name;
    auto calls = spi_->Snapshot();
    // The disconnection need not be the first entry, since a heartbeat warning may come before it.
    auto it = std::find_if(calls.begin(), calls.end(), [](const Callback& c) { return c.name == "OnFrontDisconnected"; });
    EXPECT_EQ(it->value, f.reason) << f.name;
    if (f.reason == 0x2001) {
      // At 200 ms heartbeats the warning falls due after 400 ms of silence, well ahead of the drop
      // at 1500 ms.
      EXPECT_EQ(calls.front().name, "OnHeartBeatWarning") << "warning first, then the timeout";
    }
    CThostFtdcQryExchangeField q{};
    // The connection is closed before its loss is posted, and a new one takes no requests until
    // the front has done the handshake below, so -1 does not depend on timing.
    EXPECT_EQ(api_->ReqQryExchange(&q, 1), -1) << "not connected after " << f.name;
    ASSERT_TRUE(front_.Handshake(200, 1500)) << "reconnect after " << f.name;
    ASSERT_TRUE(spi_->WaitCount("OnFrontConnected", 1)) << f.name;
  }
  EXPECT_EQ(n, std::size(faults));
}

TEST_F(ApiWithFakeFront, HeartbeatsBothWaysKeepAnIdleLinkAlive) {
  Connect(100, 3000);
  // Idle for longer than the timeout: only heartbeats cross, in both directions.
  const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(60);
  // The API waits at least 100 ms between heartbeats, so 40 of them take about 4 s, longer than
  // the 3 s timeout. The limit of 60 s only stops a link that has gone quiet.
  while (front_.heartbeats() < 40 && std::chrono::steady_clock::now() < until) {
    // The front has to send as well: the API judges silence by what it receives, not by its own
    // heartbeats.
    front_.Frame(wire::kHeartbeat, 0, 0, 0, nullptr, nullptr, 0);
    EXPECT_FALSE(front_.Read(std::chrono::milliseconds(100))) << "nothing but heartbeats expected";
  }
  EXPECT_GE(front_.heartbeats(), 40);
  EXPECT_EQ(spi_->Count("OnFrontDisconnected"), 0u);
}

TEST_F(ApiWithFakeFront, PushPositionsAreKeptInTheFlowFolderAndSentOnReconnect) {
  // The topics are set before the connection starts, because the hello reads them when it is
  // built.
  api_->SubscribePrivateTopic(THOST_TERT_RESUME);
  api_->SubscribePublicTopic(THOST_TERT_QUICK);
  Connect();
  LoginAnswer("20260105");
  CThostFtdcTradingNoticeInfoField notice{};
  // For a topic push the ref argument carries its position in the flow: the 7 here is the
  // private_seq expected below, and the bulletin's 3 is the public_seq.
  front_.Frame(wire::kOnRtnTradingNotice, wire::kPrivateTopic, 0, 7, nullptr, &notice, sizeof(notice));
  CThostFtdcBulletinField b{};
  front_.Frame(wire::kOnRtnBulletin, wire::kPublicTopic, 0, 3, nullptr, &b, sizeof(b));
  ASSERT_TRUE(spi_->WaitCount("OnRtnBulletin", 1));
  EXPECT_STREQ(api_->GetTradingDay(), "20260105");

  // Stored once the read's last callback has returned, readable by its owner only.
  auto saved = StoredPositions([](const auto& p) { return p.public_seq == 3; });
  EXPECT_EQ(ModeOf(dir_.path() + "/" + orvex::sdk::kFlowFileName) & 077, 0u);
  EXPECT_EQ(saved.private_investor, "100001");
  EXPECT_EQ(saved.private_seq, 7u);
  EXPECT_EQ(saved.public_seq, 3u);

  front_.CloseClient();
  // The API reconnects by itself after its retry pause. The second hello takes its positions from
  // flow_ in memory, not from the file.
  ASSERT_TRUE(front_.Handshake());
  const auto& h = front_.hello();
  EXPECT_EQ(h.private_resume, THOST_TERT_RESUME);
  EXPECT_EQ(h.public_resume, THOST_TERT_QUICK);
  EXPECT_EQ(h.private_seq, 7u);
  EXPECT_STREQ(h.private_investor, "100001");
  EXPECT_STREQ(h.private_day, "20260105");
}

// A push is marked received only once its callback returned: a crash while the SPI still had
// it replays it on RESUME instead of losing it.
TEST_F(ApiWithFakeFront, APushIsMarkedReceivedOnlyAfterItsCallbackReturned) {
  CallbackGate gate;
  spi_->hook = gate.Hold("OnRtnTradingNotice");
  api_->SubscribePrivateTopic(THOST_TERT_RESUME);
  Connect();
  LoginAnswer("20260105");
  CThostFtdcTradingNoticeInfoField notice{};
  front_.Frame(wire::kOnRtnTradingNotice, wire::kPrivateTopic, 0, 7, nullptr, &notice, sizeof(notice));
  ASSERT_TRUE(gate.WaitEntered());
  // The pause gives a position stored too early time to show up in the file.
  std::this_thread::sleep_for(std::chrono::milliseconds(50));
  // The file is read once, without StoredPositions, because here the position must be absent.
  EXPECT_EQ(orvex::sdk::LoadFlowPositions(dir_.path()).private_seq, 0u) << "stored while the SPI had it";
  gate.Release();
  auto saved = StoredPositions([](const auto& p) { return p.private_seq == 7; });
  EXPECT_EQ(saved.private_seq, 7u);
}

// The callback thread reads the connection while it has nothing to deliver; a callback that
// runs long must not stop the reading: the network thread takes over, so what arrives meanwhile
// is read (here: a query's last part frees the query slot) and delivered in order afterwards.
TEST_F(ApiWithFakeFront, ALongCallbackDoesNotStopTheConnectionBeingRead) {
  CallbackGate gate;
  spi_->hook = gate.Hold("OnRtnTradingNotice");
  Connect();
  CThostFtdcQryInstrumentField qry{};
  ASSERT_EQ(api_->ReqQryInstrument(&qry, 5), 0);
  auto req = front_.Read();
  ASSERT_TRUE(req);
  CThostFtdcTradingNoticeInfoField notice{};
  front_.Frame(wire::kOnRtnTradingNotice, 0, 0, 0, nullptr, &notice, sizeof(notice));
  ASSERT_TRUE(gate.WaitEntered());
  CThostFtdcInstrumentField inst{};
  // The callback thread is held by the gate, so only the network thread can read this, once the
  // delivery has run for kTakeover, 20 ms.
  front_.Frame(wire::kRspQryInstrument, wire::kLast, 5, req->header.ref, nullptr, &inst, sizeof(inst));
  CThostFtdcQryExchangeField ex{};
  int result = -2;
  // A refused query changes nothing in the API, so it can be repeated until the slot is free, for
  // about 3 s at most.
  for (int i = 0; i < 300 && result == -2; ++i) {
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
    result = api_->ReqQryExchange(&ex, 6);
  }
  EXPECT_EQ(result, 0) << "the answer was read while the callback ran";
  EXPECT_EQ(spi_->Count("OnRspQryInstrument"), 0u) << "and waits for the callback before it";
  // The answer was queued behind the held notice, and opening the gate lets it through.
  gate.Release();
  ASSERT_TRUE(spi_->WaitCount("OnRspQryInstrument", 1));
}

TEST_F(ApiWithFakeFront, NoCallbackAfterReleaseReturnsEvenWhileCallbacksAreFlowing) {
  std::atomic<int> seen{0};
  spi_->hook = [&](const Callback&) {  // set before the callback thread runs, which reads it
    ++seen;
    std::this_thread::sleep_for(std::chrono::microseconds(200));  // keep the callback thread busy
  };
  Connect();
  std::string burst;
  CThostFtdcBulletinField b{};
  // The bulletins go out as one block. At 200 microseconds or more each, 2000 of them keep the
  // callback thread busy for at least 0.4 s, so Release arrives while many are still undelivered.
  for (int i = 0; i < 2000; ++i) wire::AppendFrame(burst, wire::kOnRtnBulletin, 0, 0, 0, nullptr, &b, sizeof(b));
  front_.Send(burst);
  ASSERT_TRUE(spi_->WaitCount("OnRtnBulletin", 10));
  api_->Release();
  api_ = nullptr;
  // Release has joined the callback thread by now, so the count is final.
  const int atRelease = seen.load();
  // The SPI goes away now: a late callback would touch freed memory (the sanitizer build catches it).
  spi_.reset();
  // The full number would be 2001, the 2000 bulletins and the connection callback, so a smaller
  // count shows that queued events were dropped.
  EXPECT_LT(atRelease, 2001);
  EXPECT_TRUE(front_.WaitClosed()) << "Release closes the connection";
}

TEST_F(ApiWithFakeFront, ReleaseFromInsideACallbackDoesNotDeadlock) {
  std::promise<void> released;
  // The hook uses this copy because api_ is set to null before Init, which also keeps TearDown
  // from releasing the instance a second time.
  CThostFtdcTraderApi* api = api_;
  spi_->hook = [&](const Callback& c) {
    if (c.name != "OnFrontConnected") return;
    // The instance still exists after this returns: the callback thread destroys it once the hook
    // is done.
    api->Release();
    released.set_value();
  };
  api_ = nullptr;  // released by the callback
  api->Init();
  ASSERT_TRUE(front_.Handshake());
  // A wait with a limit reports a deadlock as a failure, where a plain get would hang.
  ASSERT_EQ(released.get_future().wait_for(std::chrono::seconds(30)), std::future_status::ready);
  EXPECT_TRUE(front_.WaitClosed()) << "the network thread is gone";
  CThostFtdcBulletinField b{};
  // The API has closed its side already, so this push has no connection left to arrive on.
  front_.Frame(wire::kOnRtnBulletin, 0, 0, 0, nullptr, &b, sizeof(b));
  EXPECT_EQ(spi_->Count("OnRtnBulletin"), 0u);
}

}  // namespace
