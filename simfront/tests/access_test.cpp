// The front stays available when one client misbehaves: locks hold for one address, checks
// queue instead of being refused, the hash workers serve the addresses in turn, and idle or
// crowding connections do not hold the front. Other addresses are loopback ones (127.0.0.N).
#include <arpa/inet.h>
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/resource.h>
#include <sys/socket.h>
#include <unistd.h>

#include <atomic>
#include <functional>
#include <future>
#include <sstream>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "sdk/protocol/errors.h"
#include "sdk/protocol/wire.h"
#include "simfront/front/hash_pool.h"
#include "simfront/tests/front_fixture.h"

namespace orvex::test {
namespace {

using wire::SetText;

// A connection to the front from a loopback address of its own, speaking the wire by hand.
class From {
 public:
  From(const std::string& address, int port) {
    fd_ = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_in a{};
    a.sin_family = AF_INET;
    inet_pton(AF_INET, address.c_str(), &a.sin_addr);
    sockaddr_in to = a;
    to.sin_port = htons(static_cast<std::uint16_t>(port));
    inet_pton(AF_INET, "127.0.0.1", &to.sin_addr);
    if (::bind(fd_, reinterpret_cast<sockaddr*>(&a), sizeof(a)) != 0 ||
        ::connect(fd_, reinterpret_cast<sockaddr*>(&to), sizeof(to)) != 0)
      return;
    wire::HelloBody h{};
    h.min_version = h.max_version = wire::kProtocolVersion;
    std::string hello;
    wire::AppendFrame(hello, wire::kHello, 0, 0, 0, nullptr, &h, sizeof(h));
    Send(hello);
    wire::Frame f;
    ok_ = Next(&f, 5000) && f.header.type == wire::kHelloAck;
  }
  ~From() { ::close(fd_); }
  From(const From&) = delete;
  From& operator=(const From&) = delete;

  bool ok() const { return ok_; }
  // The error ID of the answer, -1000 when the link closed or nothing came in time.
  template <class T>
  int Request(std::uint16_t type, const T& body) {
    std::string frame;
    const std::uint32_t ref = ++ref_;
    wire::AppendFrame(frame, type, 0, static_cast<std::int32_t>(ref), ref, nullptr, &body, sizeof(body));
    Send(frame);
    wire::Frame f;
    while (Next(&f, 10000))
      if (f.header.ref == ref && (f.header.flags & wire::kLast) && f.header.type != wire::kHeartbeat)
        return f.header.error_id;
    return -1000;
  }
  int Authenticate(const std::string& code = kAuthCode) {
    CThostFtdcReqAuthenticateField a{};
    SetText(a.BrokerID, "9999");
    SetText(a.AppID, kAppId);
    SetText(a.AuthCode, code);
    return Request(wire::kReqAuthenticate, a);
  }
  int Login(const std::string& investor, const std::string& password) {
    CThostFtdcReqUserLoginField l{};
    SetText(l.BrokerID, "9999");
    SetText(l.UserID, investor);
    SetText(l.Password, password);
    return Request(wire::kReqUserLogin, l);
  }
  void Heartbeat() {
    std::string frame;
    wire::AppendFrame(frame, wire::kHeartbeat, 0, 0, 0, nullptr, nullptr, 0);
    Send(frame);
  }
  // True once the front has closed the link (what it sent before is skipped).
  bool Closed(int timeout_ms) {
    pollfd p{fd_, POLLIN, 0};
    char buf[4096];
    while (::poll(&p, 1, timeout_ms) > 0)
      if (::recv(fd_, buf, sizeof(buf), 0) <= 0) return true;
    return false;
  }

 private:
  void Send(const std::string& bytes) {
    [[maybe_unused]] ssize_t n = ::send(fd_, bytes.data(), bytes.size(), MSG_NOSIGNAL);
  }
  bool Next(wire::Frame* f, int timeout_ms) {
    for (;;) {
      const wire::Check c = reader_.Next(f);
      if (c == wire::Check::kOk) return true;
      if (c != wire::Check::kNeedMore) return false;
      pollfd p{fd_, POLLIN, 0};
      if (::poll(&p, 1, timeout_ms) <= 0) return false;
      char* at = reader_.Reserve(65536);
      const ssize_t n = ::recv(fd_, at, 65536, 0);
      if (n <= 0) return false;
      reader_.Commit(static_cast<std::size_t>(n));
    }
  }
  int fd_ = -1;
  bool ok_ = false;
  wire::FrameReader reader_{wire::Sender::kFront};
  std::uint32_t ref_ = 0;
};

// A line of ctl's answer that begins with these words.
bool HasLine(const std::string& text, const std::vector<std::string>& words) {
  std::istringstream lines(text);
  for (std::string line; std::getline(lines, line);) {
    std::istringstream in(line);
    std::vector<std::string> got(words.size());
    for (auto& w : got) in >> w;
    if (got == words) return true;
  }
  return false;
}

class LockTest : public FrontTest {
 protected:
  std::vector<std::string> FrontArgs() const override {
    // 127.0.0.1 (the SDK's clients) as an ordinary address, with its locks.
    return {"--max-login-failures", "3", "--lockout", "600", "--account-lock", "6,2", "--exempt-addresses", "none"};
  }
  // Three wrong passwords for `investor` from `address`: the last one locks that pair.
  void ThreeWrongPasswords(const std::string& address, const std::string& investor) {
    From c(address, front_.port());
    ASSERT_TRUE(c.ok() && c.Authenticate() == 0) << address;
    EXPECT_EQ(c.Login(investor, "wrong-pass-1"), wire::kErrInvalidLogin) << address;
    EXPECT_EQ(c.Login(investor, "wrong-pass-2"), wire::kErrInvalidLogin) << address;
    EXPECT_EQ(c.Login(investor, "wrong-pass-3"), wire::kErrTooManyLoginFailures) << address;
  }
  int LoginFrom(const std::string& address, const std::string& investor, const std::string& password) {
    From c(address, front_.port());
    return c.ok() && c.Authenticate() == 0 ? c.Login(investor, password) : -1000;
  }
};

// Wrong codes from one address lock the application for that address only; the lock is listed
// and cleared by ctl.
TEST_F(LockTest, WrongAuthenticationCodesLockTheApplicationForTheirAddressOnly) {
  {
    From guesser("127.0.0.2", front_.port());
    ASSERT_TRUE(guesser.ok());
    EXPECT_EQ(guesser.Authenticate("1111111111111111"), wire::kErrAuthFailed);
    EXPECT_EQ(guesser.Authenticate("2222222222222222"), wire::kErrAuthFailed);
    EXPECT_EQ(guesser.Authenticate("3333333333333333"), wire::kErrTooManyLoginFailures);
  }
  struct Case {
    const char* address;
    int expected;
  };
  const Case cases[] = {{"127.0.0.2", wire::kErrTooManyLoginFailures}, {"127.0.0.3", 0}, {"127.0.0.1", 0}};
  for (const Case& c : cases) {
    From client(c.address, front_.port());
    EXPECT_EQ(client.Authenticate(), c.expected) << c.address;
  }
  CtlResult locks = front_.Ctl({"locks"});
  ASSERT_EQ(locks.exit_code, 0) << locks.err;
  EXPECT_TRUE(HasLine(locks.out, {"app", kAppId, "127.0.0.2"})) << locks.out;
  CtlResult unlock = front_.Ctl({"unlock", "--app", kAppId, "--address", "127.0.0.2"});
  ASSERT_EQ(unlock.exit_code, 0) << unlock.err;
  From again("127.0.0.2", front_.port());
  EXPECT_EQ(again.Authenticate(), 0) << "unlocked";
}

// A guesser locks the account for its own address: the owner logs in from elsewhere. Failures
// from enough addresses lock it for all; ctl unlock clears both.
TEST_F(LockTest, WrongPasswordsLockTheAccountForTheirAddressThenForAllFromSeveral) {
  ThreeWrongPasswords("127.0.0.2", "100001");
  EXPECT_EQ(LoginFrom("127.0.0.2", "100001", kDemoPassword), wire::kErrTooManyLoginFailures) << "even the right one";
  EXPECT_EQ(LoginFrom("127.0.0.3", "100001", kDemoPassword), 0) << "the owner elsewhere";

  ThreeWrongPasswords("127.0.0.4", "100001");
  EXPECT_EQ(LoginFrom("127.0.0.6", "100001", kDemoPassword), 0) << "3 failures since the last success";
  ThreeWrongPasswords("127.0.0.5", "100001");
  ThreeWrongPasswords("127.0.0.7", "100001");
  EXPECT_EQ(LoginFrom("127.0.0.6", "100001", kDemoPassword), wire::kErrTooManyLoginFailures)
      << "6 failures from 2 addresses lock the account everywhere";
  CtlResult locks = front_.Ctl({"locks"});
  EXPECT_TRUE(HasLine(locks.out, {"account", "9999/100001", "*"})) << locks.out;
  EXPECT_TRUE(HasLine(locks.out, {"account", "9999/100001", "127.0.0.7"})) << locks.out;

  CtlResult unlock = front_.Ctl({"unlock", "--investor", "100001"});
  ASSERT_EQ(unlock.exit_code, 0) << unlock.err;
  for (const char* address : {"127.0.0.2", "127.0.0.7", "127.0.0.6"})
    EXPECT_EQ(LoginFrom(address, "100001", kDemoPassword), 0) << address;
  EXPECT_EQ(front_.Ctl({"locks"}).out.find("100001"), std::string::npos);
}

class ManyGuessersTest : public LockTest {
  std::vector<std::string> FrontArgs() const override { return {"--account-lock", "1000,2"}; }
};

// Guessers from ever new addresses do not grow the store without end: an account keeps the
// latest addresses' counts (64) and forgets the oldest.
TEST_F(ManyGuessersTest, AnAccountKeepsTheLatestAddressesFailures) {
  const auto address = [](int n) { return "127.0.1." + std::to_string(n); };
  for (int n = 1; n <= 70; ++n) {
    From c(address(n), front_.port());
    ASSERT_TRUE(c.ok() && c.Authenticate() == 0) << address(n);
    ASSERT_EQ(c.Login("100001", "wrong-pass"), wire::kErrInvalidLogin) << address(n);
  }
  const CtlResult locks = front_.Ctl({"locks"});
  ASSERT_EQ(locks.exit_code, 0) << locks.err;
  int listed = 0;
  for (int n = 1; n <= 70; ++n) listed += HasLine(locks.out, {"account", "9999/100001", address(n)}) ? 1 : 0;
  EXPECT_EQ(listed, 64) << locks.out;
  EXPECT_FALSE(HasLine(locks.out, {"account", "9999/100001", address(1)}));
  EXPECT_TRUE(HasLine(locks.out, {"account", "9999/100001", address(70)}));
  EXPECT_TRUE(HasLine(locks.out, {"account", "9999/100001", "*"})) << "the account's own count goes on";
}

// Changing the login password with a wrong old one is a failed login, with its locks.
TEST_F(LockTest, WrongOldLoginPasswordsCountAsFailedLogins) {
  auto c = LoggedIn();
  auto change = [&](const std::string& old_pw) {
    CThostFtdcUserPasswordUpdateField f{};
    SetText(f.BrokerID, "9999");
    SetText(f.UserID, "100001");
    SetText(f.OldPassword, old_pw);
    SetText(f.NewPassword, "fresh-pass-7");
    return ErrorOf(c->Call([&](auto* api, int id) { return api->ReqUserPasswordUpdate(&f, id); },
                           "OnRspUserPasswordUpdate"));
  };
  EXPECT_EQ(change("guess-no-1"), wire::kErrOldPasswordMismatch);
  EXPECT_EQ(change("guess-no-2"), wire::kErrOldPasswordMismatch);
  EXPECT_EQ(change("guess-no-3"), wire::kErrTooManyLoginFailures);
  EXPECT_EQ(change(kDemoPassword), wire::kErrTooManyLoginFailures) << "locked for this address";
  EXPECT_EQ(LoginFrom("127.0.0.3", "100001", kDemoPassword), 0) << "not for the others";
}

class ReconnectTest : public FrontTest {};

// After a settlement every host logs in again at once from the same address: none is refused.
TEST_F(ReconnectTest, TwoHundredHostsLogInAgainAtOnceAfterASettlement) {
  rlimit fds{};
  getrlimit(RLIMIT_NOFILE, &fds);
  fds.rlim_cur = fds.rlim_max;  // a few descriptors per host
  setrlimit(RLIMIT_NOFILE, &fds);
  constexpr int kHosts = 200;
  std::vector<std::unique_ptr<Client>> hosts;
  for (int i = 0; i < kHosts; ++i) {
    hosts.push_back(NewClient());
    ASSERT_TRUE(hosts.back()->Open()) << "host " << i;
  }
  CtlResult settle = front_.Ctl({"settle"});
  ASSERT_EQ(settle.exit_code, 0) << settle.err;
  for (auto& h : hosts) ASSERT_TRUE(h->WaitConnected(2));
  std::vector<std::future<std::pair<int, int>>> answers;
  for (auto& h : hosts) {
    Client* c = h.get();
    answers.push_back(std::async(std::launch::async, [c] {
      const int auth = c->Authenticate();
      return std::make_pair(auth, auth == 0 ? c->Login("100001", kDemoPassword) : -1);
    }));
  }
  int refused = 0;
  for (auto& a : answers) {
    const auto [auth, login] = a.get();
    refused += auth != 0 || login != 0;
  }
  EXPECT_EQ(refused, 0);
}

class SlotTest : public FrontTest {
 protected:
  std::vector<std::string> FrontArgs() const override {
    return {"--heartbeat", "0.25", "--login-timeout", "1", "--connections-per-address", "3",
            "--exempt-addresses", "none"};
  }
};

// A connection that only sends heartbeats is closed at the login deadline; a logged-in one stays.
TEST_F(SlotTest, AConnectionNotLoggedInIsClosedAtTheDeadline) {
  auto owner = LoggedIn();
  From idle("127.0.0.2", front_.port());
  ASSERT_TRUE(idle.ok());
  bool closed = false;
  for (int i = 0; i < 50 && !closed; ++i) {
    idle.Heartbeat();
    closed = idle.Closed(100);
  }
  EXPECT_TRUE(closed) << "heartbeats alone kept the connection";
  EXPECT_EQ(owner->spi().Count("OnFrontDisconnected"), 0u);
  EXPECT_NE(front_.LogText().find("not logged in in time"), std::string::npos);
}

// One address holds its share of the connections (logged in: none of them gives its place to a
// newcomer); others are still served.
TEST_F(SlotTest, AnAddressHoldsItsShareOfTheConnectionsAndNoMore) {
  std::vector<std::unique_ptr<From>> held;
  for (int i = 0; i < 3; ++i) {
    held.push_back(std::make_unique<From>("127.0.0.2", front_.port()));
    EXPECT_TRUE(held.back()->ok() && held.back()->Authenticate() == 0 &&
                held.back()->Login("100001", kDemoPassword) == 0) << i;
  }
  From over("127.0.0.2", front_.port());
  EXPECT_FALSE(over.ok());
  EXPECT_TRUE(From("127.0.0.3", front_.port()).ok());
  held.pop_back();
  bool served = false;  // the place is given back once the front has dropped the connection
  for (int i = 0; i < 50 && !served; ++i) {
    served = From("127.0.0.2", front_.port()).ok();
    if (!served) usleep(100000);
  }
  EXPECT_TRUE(served);
}

class LocalTest : public FrontTest {};

// Every local process connects from 127.0.0.1: there, each connection counts its own failures.
// One process's wrong codes or passwords lock no other local client out, whatever its address's
// allowance or locks would have said.
TEST_F(LocalTest, OneLocalProcesssFailuresLockNoOtherLocalClientOut) {
  const struct {
    const char* what;
    std::function<void()> fail;
  } cases[] = {
      {"five wrong authentication codes",
       [&] {
         From c("127.0.0.1", front_.port());
         for (int i = 0; i < 5; ++i) EXPECT_EQ(c.Authenticate("0000000000000000"), wire::kErrAuthFailed) << i;
       }},
      {"25 wrong passwords",
       [&] {
         for (int k = 0; k < 5; ++k) {
           From c("127.0.0.1", front_.port());
           ASSERT_TRUE(c.ok() && c.Authenticate() == 0);
           for (int i = 0; i < 5; ++i) EXPECT_EQ(c.Login("100001", "wrong-pass-" + std::to_string(i)), wire::kErrInvalidLogin);
         }
       }},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    c.fail();
    From other("127.0.0.1", front_.port());
    ASSERT_TRUE(other.ok());
    EXPECT_EQ(other.Authenticate(), 0);
    EXPECT_EQ(other.Login("100001", kDemoPassword), 0);
  }
}

class LocalGuessTest : public FrontTest {
  std::vector<std::string> FrontArgs() const override { return {"--account-lock", "6,2"}; }
};

// Guessing from local connections still ends: their failures count towards the lock of the
// account for every address, each connection as an address.
TEST_F(LocalGuessTest, LocalGuessingStillLocksTheAccountForEveryAddress) {
  for (int k = 0; k < 2; ++k) {
    From c("127.0.0.1", front_.port());
    ASSERT_TRUE(c.ok() && c.Authenticate() == 0);
    for (int i = 0; i < 3; ++i) c.Login("100001", "wrong-pass-" + std::to_string(i));
  }
  From owner("127.0.0.2", front_.port());
  ASSERT_TRUE(owner.ok() && owner.Authenticate() == 0);
  EXPECT_EQ(owner.Login("100001", kDemoPassword), wire::kErrTooManyLoginFailures);
}

// A client that keeps every place it can (Hello, then nothing, each connection opened again as
// soon as the front closes it) does not keep others out: a newcomer takes the place of one of its
// connections that asked nothing, and logs in.
TEST(ChurnTest, ConnectionsOpenedAgainAsTheyCloseKeepNobodyOut) {
  const struct {
    const char* what;
    std::vector<std::string> args;
    std::vector<std::string> churners;  // an address per connection
    const char* newcomer;
  } cases[] = {
      {"every place taken from loopback", {"--max-connections", "16"}, std::vector<std::string>(16, "127.0.0.1"),
       "127.0.0.1"},
      {"an address's share taken", {"--exempt-addresses", "none", "--connections-per-address", "4"},
       std::vector<std::string>(4, "127.0.0.2"), "127.0.0.2"},
      {"every place taken from several addresses",
       {"--max-connections", "16", "--exempt-addresses", "none", "--connections-per-address", "4"},
       [] {
         std::vector<std::string> v;
         for (int a = 2; a <= 5; ++a)
           for (int k = 0; k < 4; ++k) v.push_back("127.0.0." + std::to_string(a));
         return v;
       }(),
       "127.0.0.6"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    TempDir dir;
    SimFront front(dir.Sub("data"));
    std::vector<std::string> args = c.args;
    args.insert(args.end(), {"--login-timeout", "1", "--heartbeat", "0.25"});
    ASSERT_TRUE(front.Start(args));
    std::atomic<bool> stop{false};
    std::thread churner([&] {
      std::vector<std::unique_ptr<From>> held(c.churners.size());
      while (!stop) {
        for (std::size_t i = 0; i < held.size() && !stop; ++i)
          if (!held[i] || held[i]->Closed(0)) held[i] = std::make_unique<From>(c.churners[i], front.port());
        usleep(2000);
      }
    });
    usleep(300000);  // every place held
    int logged_in = 0;
    for (int i = 0; i < 10; ++i) {
      From newcomer(c.newcomer, front.port());
      logged_in += newcomer.ok() && newcomer.Authenticate() == 0 && newcomer.Login("100001", kDemoPassword) == 0;
    }
    stop = true;
    churner.join();
    EXPECT_EQ(logged_in, 10);
  }
}

class LogTest : public FrontTest {};

// Texts of a client reach the log with their control characters escaped: a newline in an
// application or user ID cannot start a line of its own.
TEST_F(LogTest, AClientsTextCannotForgeALineOfTheLog) {
  From c("127.0.0.2", front_.port());
  ASSERT_TRUE(c.ok());
  CThostFtdcReqAuthenticateField a{};
  SetText(a.BrokerID, "9999");
  SetText(a.AppID, "x\n2030-01-01 00:00:00.000 WARN y");
  SetText(a.AuthCode, kAuthCode);
  EXPECT_EQ(c.Request(wire::kReqAuthenticate, a), wire::kErrAuthFailed);
  ASSERT_EQ(c.Authenticate(), 0);
  EXPECT_EQ(c.Login("u\r\n2030-01-01", kDemoPassword), wire::kErrInvalidLogin);
  const std::string log = front_.LogText();
  EXPECT_EQ(log.find("\n2030-01-01"), std::string::npos) << log;
  EXPECT_EQ(log.find('\r'), std::string::npos) << log;
  EXPECT_NE(log.find("app 'x\\x0a2030-01-01 00:00:00.000 WARN y'"), std::string::npos) << log;
  EXPECT_NE(log.find("unknown user 9999/u\\x0d\\x0a2030-01-01"), std::string::npos) << log;
}

// With the only worker busy, a job of a quiet key is taken before the rest of a long queue.
TEST(HashPoolTest, KeysWithJobsWaitingAreServedInTurn) {
  sim::HashPool pool(1);
  std::promise<void> release;
  std::shared_future<void> released = release.get_future().share();
  std::mutex mu;
  std::vector<std::string> order;
  std::promise<void> all_done;
  int left = 8;
  auto job = [&](const std::string& name) {
    return [&, name] {
      std::lock_guard<std::mutex> lock(mu);
      order.push_back(name);
      if (--left == 0) all_done.set_value();
    };
  };
  pool.Submit("x", [released, work = job("x")] { released.wait(); work(); }, [] {});
  for (int i = 1; i <= 5; ++i) pool.Submit("flood", job("f" + std::to_string(i)), [] {});
  pool.Submit("quiet", job("q1"), [] {});
  pool.Submit("x", job("x2"), [] {});
  release.set_value();
  all_done.get_future().wait();
  EXPECT_EQ(order, (std::vector<std::string>{"x", "f1", "q1", "x2", "f2", "f3", "f4", "f5"}));
}

// Keys that have been hashing lately wait for a key that has not: with 64 of them queued (as 64
// addresses looping authentications would), a fresh key's job is the next one taken, and keys
// that have hashed as much take their turns.
TEST(HashPoolTest, AFreshKeyGoesBeforeKeysThatHaveBeenHashing) {
  sim::HashPool pool(1);
  constexpr int kKeys = 64;
  std::mutex mu;
  std::vector<std::string> order;
  std::promise<void> first_round;
  int left = kKeys;
  for (int k = 0; k < kKeys; ++k)
    pool.Submit("a" + std::to_string(k), [&] {
      std::lock_guard<std::mutex> lock(mu);
      if (--left == 0) first_round.set_value();
    }, [] {});
  first_round.get_future().wait();
  std::promise<void> release, all_done;
  std::shared_future<void> released = release.get_future().share();
  left = 2 * kKeys + 1;
  auto job = [&](const std::string& name) {
    return [&, name] {
      std::lock_guard<std::mutex> lock(mu);
      order.push_back(name);
      if (--left == 0) all_done.set_value();
    };
  };
  std::promise<void> holding;
  pool.Submit("a0", [&holding, released, work = job("a0")] {
    holding.set_value();
    released.wait();
    work();
  }, [] {});
  holding.get_future().wait();
  for (int k = 1; k < kKeys; ++k) pool.Submit("a" + std::to_string(k), job("a" + std::to_string(k)), [] {});
  for (int k = 0; k < kKeys; ++k) pool.Submit("a" + std::to_string(k), job("a" + std::to_string(k) + "'"), [] {});
  pool.Submit("fresh", job("fresh"), [] {});
  release.set_value();
  all_done.get_future().wait();
  ASSERT_EQ(order.size(), 2u * kKeys + 1);
  EXPECT_EQ(order[1], "fresh") << "behind the job that held the worker, before the rest";
  EXPECT_EQ(order[2], "a1");
}

}  // namespace
}  // namespace orvex::test
