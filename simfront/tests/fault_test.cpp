// Faults: malformed frames, a front killed and restarted (state kept across kill -9), a front
// that falls silent, and the request limits on both sides.
#include <arpa/inet.h>
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <sqlite3.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cstring>
#include <chrono>
#include <fstream>
#include <functional>
#include <iterator>
#include <memory>
#include <sstream>
#include <thread>
#include <atomic>

#include "sdk/protocol/errors.h"
#include "sdk/protocol/wire.h"
#include "simfront/tests/engine_fixture.h"

namespace orvex::test {
namespace {

using wire::SetText;

// A raw TCP connection to the front.
class RawConnection {
 public:
  // `receive_buffer`: a small socket receive buffer, so that what is not read stays with the front.
  explicit RawConnection(int port, int receive_buffer = 0) {
    fd_ = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (receive_buffer > 0) ::setsockopt(fd_, SOL_SOCKET, SO_RCVBUF, &receive_buffer, sizeof(receive_buffer));
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_port = htons(static_cast<std::uint16_t>(port));
    a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    connected_ = ::connect(fd_, reinterpret_cast<sockaddr*>(&a), sizeof(a)) == 0;
  }
  ~RawConnection() { ::close(fd_); }
  bool connected() const { return connected_; }
  int fd() const { return fd_; }
  // Bytes received within the timeout; 0 when the front closed the link, -1 on silence.
  ssize_t Receive(char* buf, std::size_t n, int timeout_ms) {
    pollfd p{fd_, POLLIN, 0};
    if (::poll(&p, 1, timeout_ms) <= 0) return -1;
    return ::recv(fd_, buf, n, 0);
  }
  void Send(const std::string& bytes) { [[maybe_unused]] ssize_t n = ::send(fd_, bytes.data(), bytes.size(), MSG_NOSIGNAL); }
  // True when the front closes the connection within the timeout (what it sent before is skipped).
  bool ClosedByFront(int timeout_ms = 30000) {
    char buf[4096];
    for (;;) {
      pollfd p{fd_, POLLIN, 0};
      if (::poll(&p, 1, timeout_ms) <= 0) return false;
      ssize_t n = ::recv(fd_, buf, sizeof(buf), 0);
      if (n <= 0) return true;
    }
  }

 private:
  int fd_ = -1;
  bool connected_ = false;
};

std::string Hello(std::uint8_t private_resume = THOST_TERT_RESTART) {
  wire::HelloBody h{};
  h.min_version = h.max_version = wire::kProtocolVersion;
  h.private_resume = private_resume;
  std::string s;
  wire::AppendFrame(s, wire::kHello, 0, 0, 0, nullptr, &h, sizeof(h));
  return s;
}

std::string RawHeader(std::uint16_t type, std::uint16_t flags, std::uint32_t length) {
  wire::Header h;
  h.type = type;
  h.flags = flags;
  h.length = length;
  std::string s(wire::kHeaderSize, '\0');
  wire::EncodeHeader(h, reinterpret_cast<unsigned char*>(s.data()));
  return s;
}

// A client speaking the wire protocol by hand: any bytes in any request.
class RawSession {
 public:
  explicit RawSession(int port, int receive_buffer = 0, std::uint8_t private_resume = THOST_TERT_RESTART)
      : conn_(port, receive_buffer) {
    if (!conn_.connected()) return;
    conn_.Send(Hello(private_resume));
    wire::Frame f;
    ok_ = Next(&f) && f.header.type == wire::kHelloAck && f.body != nullptr;
  }
  bool ok() const { return ok_; }
  // Sends a request with `body` (its type's size) and waits for the last frame answering it:
  // its error ID, or -1000 when the front closed the link or said nothing in time.
  int RequestBytes(std::uint16_t type, const void* body) {
    std::string frame;
    const std::uint32_t ref = ++ref_;
    wire::AppendFrame(frame, type, 0, static_cast<std::int32_t>(ref), ref, nullptr, body,
                      wire::FindMessage(type)->body_size);
    conn_.Send(frame);
    wire::Frame f;
    while (Next(&f))
      if (f.header.ref == ref && (f.header.flags & wire::kLast) && f.header.type != wire::kHeartbeat)
        return f.header.error_id;
    return -1000;
  }
  template <class T>
  int Request(std::uint16_t type, const T& body) {
    return RequestBytes(type, &body);
  }
  bool Open(const std::string& investor = "100001", const std::string& password = kDemoPassword) {
    CThostFtdcReqAuthenticateField a{};
    SetText(a.BrokerID, "9999");
    SetText(a.AppID, kAppId);
    SetText(a.AuthCode, kAuthCode);
    CThostFtdcReqUserLoginField l{};
    SetText(l.BrokerID, "9999");
    SetText(l.UserID, investor);
    SetText(l.Password, password);
    return Request(wire::kReqAuthenticate, a) == 0 && Request(wire::kReqUserLogin, l) == 0;
  }
  RawConnection& connection() { return conn_; }

 private:
  bool Next(wire::Frame* f) {
    for (;;) {
      const wire::Check c = reader_.Next(f);
      if (c == wire::Check::kOk) return true;
      if (c != wire::Check::kNeedMore) return false;
      char* at = reader_.Reserve(65536);
      const ssize_t n = conn_.Receive(at, 65536, 10000);
      if (n <= 0) return false;
      reader_.Commit(static_cast<std::size_t>(n));
    }
  }
  RawConnection conn_;
  wire::FrameReader reader_{wire::Sender::kFront};
  std::uint32_t ref_ = 0;
  bool ok_ = false;
};

// True when a new connection gets its Hello answered within five seconds (the front frees its
// places at the end of a batch).
bool ServedWithinFiveSeconds(int port) {
  for (int attempt = 0; attempt < 50; ++attempt) {
    if (RawSession(port).ok()) return true;
    usleep(100000);
  }
  return false;
}

class FaultTest : public FrontTest {};

TEST_F(FaultTest, MalformedFramesCloseOnlyTheirConnection) {
  auto good = LoggedIn();
  CThostFtdcQryInvestorField q{};
  const std::uint32_t login = sizeof(CThostFtdcReqUserLoginField);
  struct Case {
    const char* name;
    std::string bytes;
  } cases[] = {
      {"not our protocol", "GET / HTTP/1.1\r\nHost: x\r\n\r\n" + std::string(32, ' ')},
      {"request before hello", RawHeader(wire::kReqQryInvestor, wire::kHasBody, sizeof(q)) + std::string(sizeof(q), '\0')},
      {"length not that of the type", Hello() + RawHeader(wire::kReqUserLogin, wire::kHasBody, login - 1) +
                                          std::string(login - 1, '\0')},
      {"response type from a client", Hello() + RawHeader(wire::kRspQryInvestor, 0, 0)},
      {"unknown type", Hello() + RawHeader(777, 0, 0)},
      {"length above the limit", Hello() + RawHeader(wire::kReqUserLogin, wire::kHasBody, 1u << 30)},
      {"second hello", Hello() + Hello()},
  };
  for (const auto& k : cases) {
    RawConnection raw(front_.port());
    ASSERT_TRUE(raw.connected()) << k.name;
    raw.Send(k.bytes);
    EXPECT_TRUE(raw.ClosedByFront()) << k.name;
    // The logged-in session is untouched.
    auto answer = good->Call([&](auto* api, int id) { return api->ReqQryInvestor(&q, id); }, "OnRspQryInvestor");
    ASSERT_TRUE(answer) << "after " << k.name;
    EXPECT_EQ(answer->front().error_id, 0) << "after " << k.name;
  }
  EXPECT_EQ(good->spi().Count("OnFrontDisconnected"), 0u);
  const std::string log = front_.LogText();
  EXPECT_NE(log.find("malformed frame"), std::string::npos);
  EXPECT_NE(log.find("length does not match the message type"), std::string::npos);
}

// Every request type with no terminator in any text field (all its bytes non-zero) is refused
// with 9005 on its own answer, before any handler reads a field; the connection stays usable.
TEST_F(FaultTest, TextFieldsWithoutATerminatorAreRefusedForEveryRequestType) {
  RawSession raw(front_.port());
  ASSERT_TRUE(raw.ok());
  ASSERT_TRUE(raw.Open());
  std::vector<std::uint16_t> types;
#define ORVEX_TYPE(n, Name, ReqT, RspT, IsQuery) types.push_back(wire::kReq##Name);
  ORVEX_WIRE_REQUESTS(ORVEX_TYPE)
#undef ORVEX_TYPE
  for (std::uint16_t type : types) {
    const std::string body(wire::FindMessage(type)->body_size, 'A');
    EXPECT_EQ(raw.RequestBytes(type, body.data()), wire::kErrBadField) << wire::FindMessage(type)->name;
  }
  // A well-formed request on the same connection is still served.
  CThostFtdcQryInvestorField q{};
  EXPECT_EQ(raw.Request(wire::kReqQryInvestor, q), 0);

  // Only the investor field without its terminator, the rest as a client sends it.
  struct Case {
    const char* name;
    std::uint16_t type;
    std::string body;
  } cases[] = {
      {"order insert", wire::kReqOrderInsert, [] {
         CThostFtdcInputOrderField o{};
         SetText(o.BrokerID, "9999");
         std::memset(o.InvestorID, '1', sizeof(o.InvestorID));
         return std::string(reinterpret_cast<const char*>(&o), sizeof(o));
       }()},
      {"account query", wire::kReqQryTradingAccount, [] {
         CThostFtdcQryTradingAccountField a{};
         std::memset(a.BrokerID, '9', sizeof(a.BrokerID));
         return std::string(reinterpret_cast<const char*>(&a), sizeof(a));
       }()},
  };
  for (const auto& k : cases) EXPECT_EQ(raw.RequestBytes(k.type, k.body.data()), wire::kErrBadField) << k.name;
  EXPECT_NE(front_.LogText().find("has no terminator"), std::string::npos);

  // Before the session exists: the Hello itself.
  RawConnection hello(front_.port());
  wire::HelloBody h{};
  h.min_version = h.max_version = wire::kProtocolVersion;
  std::memset(h.client_version, 'v', sizeof(h.client_version));
  std::string frame;
  wire::AppendFrame(frame, wire::kHello, 0, 0, 0, nullptr, &h, sizeof(h));
  hello.Send(frame);
  EXPECT_TRUE(hello.ClosedByFront());
}

TEST_F(FaultTest, KilledFrontComesBackWithItsStateAndTheClientReconnects) {
  auto c = LoggedIn();
  CThostFtdcUserPasswordUpdateField pw{};
  SetText(pw.BrokerID, "9999");
  SetText(pw.UserID, "100001");
  SetText(pw.OldPassword, kDemoPassword);
  SetText(pw.NewPassword, "after-kill-1");
  ASSERT_EQ(ErrorOf(c->Call([&](auto* a, int id) { return a->ReqUserPasswordUpdate(&pw, id); },
                            "OnRspUserPasswordUpdate")),
            0);
  CThostFtdcSettlementInfoConfirmField confirm{};
  ASSERT_EQ(ErrorOf(c->Call([&](auto* a, int id) { return a->ReqSettlementInfoConfirm(&confirm, id); },
                            "OnRspSettlementInfoConfirm")),
            0);
  ASSERT_EQ(front_.Ctl({"deposit", "--investor", "100001", "--amount", "1234"}).exit_code, 0);
  const std::string day = c->api()->GetTradingDay();

  const int port = front_.port();
  front_.Kill9();
  ASSERT_TRUE(c->spi().WaitCount("OnFrontDisconnected", 1));
  for (const auto& k : c->spi().Snapshot()) {
    if (k.name == "OnFrontDisconnected") {
      EXPECT_EQ(k.value, 0x1001);
    }
  }
  CThostFtdcQryInvestorField qi{};
  EXPECT_EQ(c->api()->ReqQryInvestor(&qi, 99), -1) << "requests while the front is away";

  ASSERT_TRUE(front_.Start({}, port));
  ASSERT_TRUE(c->WaitConnected(2)) << "the API reconnects by itself";
  ASSERT_EQ(c->Authenticate(), 0);
  EXPECT_EQ(c->Login("100001", kDemoPassword), wire::kErrInvalidLogin);
  ASSERT_EQ(c->Login("100001", "after-kill-1"), 0);
  EXPECT_EQ(std::string(c->api()->GetTradingDay()), day);
  CThostFtdcQrySettlementInfoConfirmField qc{};
  auto confirmed = c->Call([&](auto* a, int id) { return a->ReqQrySettlementInfoConfirm(&qc, id); },
                           "OnRspQrySettlementInfoConfirm");
  ASSERT_TRUE(confirmed);
  EXPECT_TRUE(confirmed->front().has_body()) << "the confirmation survived";
  CThostFtdcQryTradingAccountField qa{};
  auto account = c->Call([&](auto* a, int id) { return a->ReqQryTradingAccount(&qa, id); }, "OnRspQryTradingAccount");
  ASSERT_TRUE(account);
  EXPECT_DOUBLE_EQ(account->front().As<CThostFtdcTradingAccountField>().Deposit, 1234.0);
}

// A page of the database damaged while the front runs: the request that meets it stops the
// front (fail-stop, with a clear line in its log) instead of an answer built on what is left;
// a start on the damaged file is refused.
TEST_F(FaultTest, ADatabasePageDamagedWhileRunningStopsTheFrontAndTheNextStartIsRefused) {
  const std::string marker = "QXZmarkerZXQ";
  CtlResult added = front_.Ctl({"add-account", "--investor", "300001", "--name", marker}, "marker-pass-3\n");
  ASSERT_EQ(added.exit_code, 0) << added.err;
  const int port = front_.port();
  front_.Stop();  // a clean stop leaves every page in the database file
  const std::string db = front_.data_dir() + "/simfront.db";
  const std::string bytes = ReadFile(db);
  const std::size_t page = (static_cast<unsigned char>(bytes[16]) << 8) | static_cast<unsigned char>(bytes[17]);
  std::vector<std::size_t> pages;
  for (std::size_t at = bytes.find(marker); at != std::string::npos; at = bytes.find(marker, at + 1))
    pages.push_back(at / page * page);
  ASSERT_FALSE(pages.empty());

  ASSERT_TRUE(front_.Start({}, port));
  {
    std::fstream f(db, std::ios::binary | std::ios::in | std::ios::out);
    for (std::size_t at : pages) {
      f.seekp(static_cast<std::streamoff>(at));
      const std::string junk(page, '\xA5');
      f.write(junk.data(), static_cast<std::streamsize>(junk.size()));
    }
  }
  RawSession raw(front_.port());
  ASSERT_TRUE(raw.ok());
  if (raw.Open("300001", "marker-pass-3")) {  // the login may already meet the damage
    CThostFtdcQrySettlementInfoField q{};
    EXPECT_EQ(raw.Request(wire::kReqQrySettlementInfo, q), -1000) << "no answer from a damaged database";
  }
  EXPECT_EQ(front_.WaitStopped(30), 1) << "the front stops on the damage";
  EXPECT_NE(front_.LogText().find("the database is damaged"), std::string::npos) << front_.LogText();

  EXPECT_FALSE(front_.Start({}, port)) << "a damaged database is not served";
  EXPECT_NE(front_.LogText().find("refusing to start"), std::string::npos);
}

// A store whose state cannot be read at the start (here: a table the front cannot read) is not
// served as an empty day: the front refuses to start and says why, with the store's own words.
TEST_F(FaultTest, AStartOnAStoreThatCannotBeReadIsRefusedWithTheStoresMessage) {
  const int port = front_.port();
  front_.Stop();
  sqlite3* db = nullptr;
  ASSERT_EQ(sqlite3_open((front_.data_dir() + "/simfront.db").c_str(), &db), SQLITE_OK);
  const int renamed = sqlite3_exec(db, "ALTER TABLE lots RENAME COLUMN volume TO lots", nullptr, nullptr, nullptr);
  sqlite3_close(db);
  ASSERT_EQ(renamed, SQLITE_OK);

  EXPECT_FALSE(front_.Start({}, port));
  const std::string log = front_.LogText();
  EXPECT_NE(log.find("not started: cannot read the carried positions: no such column: volume"), std::string::npos)
      << log;
}

class SilentFrontTest : public FrontTest {
  std::vector<std::string> FrontArgs() const override { return {"--heartbeat", "0.25"}; }
};

TEST_F(SilentFrontTest, AStoppedFrontGivesAWarningThenATimeoutThenAReconnection) {
  auto c = NewClient();
  ASSERT_TRUE(c->WaitConnected());
  front_.Pause();
  ASSERT_TRUE(c->spi().WaitCount("OnFrontDisconnected", 1));
  front_.Resume();
  auto calls = c->spi().Snapshot();
  std::vector<std::string> names;
  for (const auto& k : calls) {
    names.push_back(k.name);
    if (k.name == "OnFrontDisconnected") {
      EXPECT_EQ(k.value, 0x2001);
    }
  }
  ASSERT_GE(names.size(), 3u);
  EXPECT_EQ(names[1], "OnHeartBeatWarning");
  EXPECT_EQ(names[2], "OnFrontDisconnected");
  EXPECT_TRUE(c->WaitConnected(2));
}

class SlowHelloTest : public FrontTest {
  std::vector<std::string> FrontArgs() const override { return {"--heartbeat", "0.25"}; }
};

// A Hello trickling in a byte at a time does not keep a connection: its deadline runs from the
// connection's start.
TEST_F(SlowHelloTest, TheHelloIsDueWithinTheTimeoutHoweverSlowlyItComes) {
  RawConnection slow(front_.port());
  ASSERT_TRUE(slow.connected());
  const std::string hello = Hello();
  const auto start = std::chrono::steady_clock::now();
  bool closed = false;
  for (std::size_t i = 0; i < hello.size() - 1 && !closed; ++i) {
    slow.Send(hello.substr(i, 1));
    char buf[64];
    closed = slow.Receive(buf, sizeof(buf), 300) == 0;
  }
  EXPECT_TRUE(closed) << "still open after " << hello.size() - 1 << " bytes, one each 300 ms";
  EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(5));
}

class ConnectionLimitTest : public FrontTest {
  std::vector<std::string> FrontArgs() const override { return {"--max-connections", "3"}; }
};

// Logged in, the connections holding every place give none of them to a newcomer.
TEST_F(ConnectionLimitTest, ConnectionsAboveTheLimitAreClosedAtOnceAndServedAgainBelowIt) {
  std::vector<std::unique_ptr<RawSession>> held;
  for (int i = 0; i < 3; ++i) {
    held.push_back(std::make_unique<RawSession>(front_.port()));
    ASSERT_TRUE(held.back()->ok() && held.back()->Open()) << i;
  }
  RawSession over(front_.port());
  EXPECT_FALSE(over.ok());
  EXPECT_TRUE(over.connection().ClosedByFront(5000));
  held.pop_back();
  EXPECT_TRUE(ServedWithinFiveSeconds(front_.port())) << "a place freed is taken again";
  EXPECT_NE(front_.LogText().find("--max-connections reached"), std::string::npos);
}

// CPU time the process has used, in seconds.
double CpuSeconds(pid_t pid) {
  const std::string text = ReadFile("/proc/" + std::to_string(pid) + "/stat");
  std::istringstream rest(text.substr(text.rfind(')') + 2));
  std::vector<std::string> f;
  for (std::string w; rest >> w;) f.push_back(w);
  // After the name: state is field 3 of the file, utime and stime fields 14 and 15.
  return f.size() > 13 ? (std::stod(f[11]) + std::stod(f[12])) / static_cast<double>(sysconf(_SC_CLK_TCK)) : -1;
}

class DescriptorTest : public FrontTest {
 protected:
  void SetUp() override {
    front_.set_fd_limit(48);  // far below the default --max-connections
    FrontTest::SetUp();
  }
};

// With every descriptor in use the front neither spins on accept nor stops serving: connections
// it cannot hold are closed as they come, and it accepts again once descriptors are free.
TEST_F(DescriptorTest, RunningOutOfDescriptorsNeitherSpinsNorStopsTheFront) {
  auto c = LoggedIn();
  std::vector<std::unique_ptr<RawConnection>> flood;
  for (int i = 0; i < 80; ++i) {
    flood.push_back(std::make_unique<RawConnection>(front_.port()));
    flood.back()->Send(Hello());
  }
  usleep(300000);
  const double before = CpuSeconds(front_.pid());
  usleep(1000000);
  const double used = CpuSeconds(front_.pid()) - before;
  EXPECT_GE(used, 0);
  EXPECT_LT(used, 0.3) << "CPU seconds in one second with descriptors exhausted";
  EXPECT_NE(front_.LogText().find("out of file descriptors"), std::string::npos);

  CThostFtdcQryInvestorField q{};
  EXPECT_EQ(ErrorOf(c->Call([&](auto* api, int id) { return api->ReqQryInvestor(&q, id); }, "OnRspQryInvestor")), 0)
      << "sessions already served go on";
  flood.clear();
  EXPECT_TRUE(ServedWithinFiveSeconds(front_.port())) << "new connections are served once descriptors are free";
}

class StalledReaderTest : public EngineTest {
  std::vector<std::string> FrontArgs() const override {
    return {"--tick-ms", "0", "--client-rate", "0", "--max-backlog-kb", "1024"};
  }
};

// Pushes caused by other sessions count against a connection's backlog like its own answers: a
// logged-in client that stops reading is cut off at the cap, while the others go on.
TEST_F(StalledReaderTest, PushesToAClientThatNeverReadsStopAtTheCap) {
  // New returns only: a replay of the day that has not reached the live flow when the client
  // stops reading waits for it to read, and pushes nothing.
  RawSession stalled(front_.port(), 4096, THOST_TERT_QUICK);
  ASSERT_TRUE(stalled.ok());
  ASSERT_TRUE(stalled.Open());
  const Listed rb = First(*trader_, "rb");
  ASSERT_FALSE(rb.id.empty());
  bool cut = false;
  int sent = 0;
  // The kernel takes a few MiB for the stalled socket before the front has to queue anything.
  for (; sent < 20000 && !cut; ++sent) {
    ASSERT_EQ(Send(*trader_, Order(rb, std::to_string(1000 + sent), THOST_FTDC_D_Buy, THOST_FTDC_OF_Open,
                                   rb.lower, 1)),
              0);
    if (sent % 50 == 49) {
      const std::string ref = std::to_string(1000 + sent);
      ASSERT_TRUE(trader_->spi().WaitFor([&](const std::vector<Callback>& calls) {
        for (const auto& k : calls)
          if ((k.name == "OnRtnOrder" && GetText(k.As<CThostFtdcOrderField>().OrderRef) == ref) ||
              (k.name == "OnErrRtnOrderInsert" && GetText(k.As<CThostFtdcInputOrderField>().OrderRef) == ref))
            return true;
        return false;
      }));
      cut = front_.LogText().find("client does not read its answers") != std::string::npos;
    }
  }
  EXPECT_TRUE(cut) << "still queued for the stalled client after " << sent << " orders of another session";
  EXPECT_TRUE(stalled.connection().ClosedByFront(10000));
  EXPECT_EQ(trader_->spi().Count("OnFrontDisconnected"), 0u) << "the reading session is untouched";
}

class OutputBudgetTest : public EngineTest {
  std::vector<std::string> FrontArgs() const override {
    return {"--tick-ms", "0", "--client-rate", "0", "--max-output-kb", "1024"};
  }

 protected:
  // Orders of the reading session, 50 at a time, each 50 answered (placed or refused) before the
  // next, until `stop` holds.
  int PlaceOrders(int limit, const std::function<bool()>& stop) {
    const Listed rb = First(*trader_, "rb");
    int sent = 0;
    for (; sent < limit && !stop(); sent += 50) {
      for (int k = 0; k < 50; ++k)
        EXPECT_EQ(Send(*trader_, Order(rb, std::to_string(next_ref_++), THOST_FTDC_D_Buy, THOST_FTDC_OF_Open,
                                       rb.lower, 1)),
                  0);
      const std::string ref = std::to_string(next_ref_ - 1);
      EXPECT_TRUE(trader_->spi().WaitFor([&](const std::vector<Callback>& calls) {
        for (const auto& c : calls)
          if ((c.name == "OnRtnOrder" && GetText(c.As<CThostFtdcOrderField>().OrderRef) == ref) ||
              (c.name == "OnErrRtnOrderInsert" && GetText(c.As<CThostFtdcInputOrderField>().OrderRef) == ref))
            return true;
        return false;
      })) << ref;
    }
    return sent;
  }
  static std::string LocalAddress(const RawConnection& c) {
    sockaddr_in a{};
    socklen_t len = sizeof(a);
    getsockname(c.fd(), reinterpret_cast<sockaddr*>(&a), &len);
    return "127.0.0.1:" + std::to_string(ntohs(a.sin_port));
  }
  int next_ref_ = 1000;
};

// Clients that stop reading hold no more than the front-wide budget together, although each is
// under its own cap: the one with the most waiting is cut first, and the reading session goes on.
TEST_F(OutputBudgetTest, TheStalledReaderWithTheMostWaitingIsCutFirst) {
  RawSession early(front_.port(), 4096);
  ASSERT_TRUE(early.ok() && early.Open());
  // `early` has these pushes more than `late`, which asks for new ones only: a replay of the day
  // would give it the same.
  PlaceOrders(1000, [] { return false; });
  RawSession late(front_.port(), 4096, THOST_TERT_QUICK);
  ASSERT_TRUE(late.ok() && late.Open());
  const auto cut = [&] { return front_.LogText().find("front-wide output budget") != std::string::npos; };
  const int sent = PlaceOrders(20000, cut);
  ASSERT_TRUE(cut()) << "nothing cut after " << sent << " more orders";
  const std::string log = front_.LogText();
  const std::string cutting = "output waiting for all clients over 1024 KiB: cutting ";
  const std::size_t first = log.find(cutting);
  ASSERT_NE(first, std::string::npos) << log;
  const std::string early_address = LocalAddress(early.connection()) + ",";
  EXPECT_EQ(log.compare(first + cutting.size(), early_address.size(), early_address), 0)
      << log.substr(first, 120);
  EXPECT_TRUE(early.connection().ClosedByFront(10000));
  EXPECT_GT(log.find(cutting + LocalAddress(late.connection()) + ","), first) << "less waiting, cut later if at all";
  EXPECT_EQ(log.find("client does not read its answers\n"), std::string::npos) << "no connection reached its own cap";
  EXPECT_EQ(trader_->spi().Count("OnFrontDisconnected"), 0u) << "the reading session is untouched";
  EXPECT_EQ(PlaceOrders(50, [] { return false; }), 50);
}

// The budget is kept by owner: an account whose many sessions do not read is cut before another
// account's host that reads at its link's pace while it replays its day.
class FairBudgetTest : public OutputBudgetTest {
  std::vector<std::string> FrontArgs() const override {
    // A replaying host's buffer holds a few times the replay water (1 MiB): the sent part waits to
    // be dropped, and the buffer grows by doubling. It may look stalled on a loaded machine.
    return {"--tick-ms", "0", "--client-rate", "0", "--max-output-kb", "16384", "--max-backlog-kb", "4096"};
  }

 protected:
  // `n` orders of `investor` through `c`, 50 at a time, each 50 answered before the next.
  void PlaceDay(Client& c, const std::string& investor, int n) {
    const Listed rb = First(c, "rb");
    for (int sent = 0; sent < n; sent += 50) {
      for (int k = 0; k < 50; ++k) {
        CThostFtdcInputOrderField o = Order(rb, std::to_string(next_ref_++), THOST_FTDC_D_Buy, THOST_FTDC_OF_Open,
                                            rb.lower, 1);
        SetText(o.InvestorID, investor);
        SetText(o.UserID, investor);
        ASSERT_EQ(Send(c, o), 0);
      }
      const std::string ref = std::to_string(next_ref_ - 1);
      ASSERT_TRUE(c.spi().WaitFor([&](const std::vector<Callback>& calls) {
        for (const auto& k : calls)
          if ((k.name == "OnRtnOrder" && GetText(k.As<CThostFtdcOrderField>().OrderRef) == ref) ||
              (k.name == "OnErrRtnOrderInsert" && GetText(k.As<CThostFtdcInputOrderField>().OrderRef) == ref))
            return true;
        return false;
      })) << ref;
    }
  }
};

TEST_F(FairBudgetTest, AnAccountsStalledSessionsAreCutBeforeAnotherAccountsReplayingHost) {
  CtlResult added = front_.Ctl({"add-account", "--investor", "200001", "--balance", "1000000000"}, "victim-pass-2\n");
  ASSERT_EQ(added.exit_code, 0) << added.err;
  auto victim = LoggedIn("200001", "victim-pass-2");
  Confirm(*victim);
  PlaceDay(*victim, "200001", 6000);  // a day of several MiB to replay
  // The host replays it at its link's pace, 4 KiB every 4 ms.
  RawSession host(front_.port(), 4096);
  ASSERT_TRUE(host.ok() && host.Open("200001", "victim-pass-2"));
  const std::string host_address = LocalAddress(host.connection());
  std::atomic<bool> stop{false}, host_closed{false};
  std::thread reader([&] {
    char buf[4096];
    while (!stop) {
      if (host.connection().Receive(buf, sizeof(buf), 100) == 0) {
        host_closed = true;
        return;
      }
      std::this_thread::sleep_for(std::chrono::milliseconds(4));
    }
  });
  // Eight sessions of another account that never read, each given every return of its orders.
  std::vector<std::unique_ptr<RawSession>> stalled;
  for (int i = 0; i < 8; ++i) {
    stalled.push_back(std::make_unique<RawSession>(front_.port(), 4096, THOST_TERT_QUICK));
    ASSERT_TRUE(stalled.back()->ok() && stalled.back()->Open());
  }
  const auto cut = [&] { return front_.LogText().find("front-wide output budget") != std::string::npos; };
  const int sent = PlaceOrders(20000, cut);
  stop = true;
  reader.join();
  ASSERT_TRUE(cut()) << "nothing cut after " << sent << " orders";
  const std::string log = front_.LogText();
  EXPECT_EQ(log.find("cutting " + host_address + ","), std::string::npos) << log.substr(log.find("cutting"), 400);
  EXPECT_NE(log.find("held for it (account 9999/100001, "), std::string::npos) << log.substr(log.find("cutting"), 400);
  EXPECT_FALSE(host_closed) << "the replaying host was cut";
  EXPECT_EQ(trader_->spi().Count("OnFrontDisconnected"), 0u) << "the reading session is untouched";
}

class SilentReaderTest : public EngineTest {
  std::vector<std::string> FrontArgs() const override {
    return {"--tick-ms", "0", "--client-rate", "0", "--heartbeat", "0.25"};
  }
};

// A client that keeps its link alive with heartbeats but takes none of its output is closed once
// its output has waited for as long as a silent link would (four heartbeats), far below its cap.
TEST_F(SilentReaderTest, AClientThatTakesNoneOfItsOutputIsClosedHoweverItKeepsTheLinkAlive) {
  RawSession silent(front_.port(), 4096, THOST_TERT_QUICK);
  ASSERT_TRUE(silent.ok() && silent.Open());
  std::string beat;
  wire::AppendFrame(beat, wire::kHeartbeat, 0, 0, 0, nullptr, nullptr, 0);
  const Listed rb = First(*trader_, "rb");
  const auto closed = [&] { return front_.LogText().find("none taken in time") != std::string::npos; };
  // A few MiB of returns fill what the kernel takes for it, then wait with the front.
  for (int sent = 0; sent < 6000 && !closed(); ++sent) {
    ASSERT_EQ(Send(*trader_, Order(rb, std::to_string(1000 + sent), THOST_FTDC_D_Buy, THOST_FTDC_OF_Open, rb.lower,
                                   1)),
              0);
    if (sent % 100 == 99) {
      silent.connection().Send(beat);
      usleep(20000);
    }
  }
  for (int i = 0; i < 50 && !closed(); ++i) {
    silent.connection().Send(beat);
    usleep(100000);
  }
  EXPECT_TRUE(closed()) << "kept by its heartbeats";
  EXPECT_TRUE(silent.connection().ClosedByFront(10000));
  EXPECT_EQ(trader_->spi().Count("OnFrontDisconnected"), 0u);
}

class ClientRateTest : public FrontTest {
  std::vector<std::string> FrontArgs() const override { return {"--client-rate", "5"}; }
};

TEST_F(ClientRateTest, TheSdkRefusesRequestsAboveTheFrontsRateWithMinusThree) {
  auto c = NewClient();
  ASSERT_TRUE(c->WaitConnected());
  CThostFtdcReqAuthenticateField a{};
  std::vector<int> results;
  for (int i = 0; i < 6; ++i) results.push_back(c->api()->ReqAuthenticate(&a, i + 1));
  EXPECT_EQ(results, (std::vector<int>{0, 0, 0, 0, 0, -3}));
}

class QueryRateTest : public FrontTest {
  std::vector<std::string> FrontArgs() const override { return {"--query-rate", "3", "--client-rate", "0"}; }
};

TEST_F(QueryRateTest, TheFrontAnswersQueriesAboveItsRateWithErrorNinety) {
  auto c = LoggedIn();
  CThostFtdcQryExchangeField q{};
  int answered = 0;
  bool refused = false;
  for (int id = 100; id < 120 && !refused; ++id) {
    ASSERT_EQ(c->api()->ReqQryExchange(&q, id), 0) << "the slot is free once the previous answer is complete";
    ASSERT_TRUE(c->spi().WaitFor([&](const std::vector<Callback>& calls) {
      for (const auto& k : calls)
        if (k.request_id == id && k.last && (k.name == "OnRspQryExchange" || k.name == "OnRspError")) return true;
      return false;
    }));
    for (const auto& k : c->spi().Snapshot()) {
      if (k.request_id != id || !k.last) continue;
      if (k.name == "OnRspError") {
        EXPECT_EQ(k.error_id, wire::kErrQueryNotReady);
        refused = true;
      } else {
        ++answered;
      }
    }
  }
  EXPECT_TRUE(refused);
  EXPECT_GE(answered, 3);
}

}  // namespace
}  // namespace orvex::test
