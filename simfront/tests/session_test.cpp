// Sessions through the SDK stand-in against a real front: authentication, login, logout,
// password changes, settlement, and that a session only reaches its own investor's data.
#include <gtest/gtest.h>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstring>
#include <functional>
#include <iterator>

#include "sdk/protocol/errors.h"
#include "sdk/protocol/wire.h"
#include "simfront/base/gbk.h"
#include "simfront/tests/front_fixture.h"
#include "simfront/tests/shape.h"

namespace orvex::test {
namespace {

using wire::SetText;

// Drives sessions against a front and checks the error code of refused steps as well as what still
// works afterwards. Most tests go through a Client in the order the front demands, which is
// connect, authenticate, log in, then ask, and ErrorOf reduces an answer to its code. The fixtures
// differ in the arguments they start the front with: a low failure limit, a costly hash, or short
// heartbeats. The flood test also writes frames to raw sockets, and the last test starts fronts of
// its own. Passwords and failure counts live in the front and outlast a connection, so the order
// of attempts within a test matters.
class SessionTest : public FrontTest {};

// Climbs the whole ladder on one connection: a refused step leaves the connection usable, so the
// next attempt can follow at once.
TEST_F(SessionTest, AuthenticationComesBeforeLoginAndLoginChecksThePassword) {
  auto c = NewClient();
  ASSERT_TRUE(c->WaitConnected());
  EXPECT_EQ(c->Login("100001", kDemoPassword), wire::kErrNotAuthenticated);
  EXPECT_EQ(c->Authenticate(kAppId, "0000000000000000"), wire::kErrAuthFailed);
  EXPECT_EQ(c->Authenticate("someone_else", kAuthCode), wire::kErrAuthFailed);
  // A failed authentication changes nothing: the right user and password still get the same
  // refusal as before it.
  EXPECT_EQ(c->Login("100001", kDemoPassword), wire::kErrNotAuthenticated);
  ASSERT_EQ(c->Authenticate(), 0);
  EXPECT_EQ(c->Login("100001", "wrong-pass-1"), wire::kErrInvalidLogin);
  // The code matches the one for a wrong password, so the answer does not reveal whether the user
  // exists.
  EXPECT_EQ(c->Login("999999", kDemoPassword), wire::kErrInvalidLogin) << "unknown users look the same";
  ASSERT_EQ(c->Login("100001", kDemoPassword), 0);

  // A copy, kept to compare with the second session's login further down.
  const CThostFtdcRspUserLoginField login = c->last_login();
  EXPECT_EQ(login.FrontID, 1);
  EXPECT_GT(login.SessionID, 0);
  // Eleven spaces and a 1. The padding on the left lets references sort as text in number order: a
  // padded 9 comes before a padded 10, while unpadded it would come after.
  EXPECT_STREQ(login.MaxOrderRef, "           1") << "no order yet today; twelve characters as brokers send";
  EXPECT_STREQ(login.BrokerID, "9999");
  EXPECT_STREQ(login.UserID, "100001");
  // In the pattern a 9 stands for a digit and other characters for themselves, so 20260105 fits.
  EXPECT_TRUE(Shaped(login.TradingDay, "20999999"));
  EXPECT_STREQ(c->api()->GetTradingDay(), login.TradingDay);
  EXPECT_GT(std::strlen(login.SystemName), 0u);
  for (const char* t : {login.LoginTime, login.SHFETime, login.DCETime, login.CZCETime, login.FFEXTime, login.INETime,
                        login.GFEXTime})
    EXPECT_TRUE(Shaped(t, "99:99:99")) << t;

  // Refused on the connection that is already logged in, and the first login stays valid: the
  // logout below still succeeds.
  EXPECT_EQ(c->Login("100001", kDemoPassword), wire::kErrDuplicateLogin);

  // A second session of the same investor gets its own session ID.
  auto other = LoggedIn();
  // An order is identified by front ID, session ID and order reference together, so two sessions
  // with the same ID could not tell their orders apart.
  EXPECT_NE(other->last_login().SessionID, login.SessionID);

  // Logging out ends the login but not the connection: the query after it is still answered, with
  // a refusal.
  CThostFtdcUserLogoutField out{};
  SetText(out.BrokerID, "9999");
  SetText(out.UserID, "100001");
  auto bye = c->Call([&](auto* api, int id) { return api->ReqUserLogout(&out, id); }, "OnRspUserLogout");
  ASSERT_TRUE(bye);
  EXPECT_EQ(bye->front().error_id, 0);
  CThostFtdcQryInvestorField q{};
  EXPECT_EQ(ErrorOf(c->Call([&](auto* api, int id) { return api->ReqQryInvestor(&q, id); }, "OnRspQryInvestor")),
            wire::kErrNotLoggedIn)
      << "after logout";
}

// The client is authenticated but not logged in, so the refusals below come from the missing login
// and not from an earlier step.
TEST_F(SessionTest, RequestsBeforeLoginAreRefusedOnTheirOwnCallback) {
  auto c = NewClient();
  ASSERT_TRUE(c->WaitConnected());
  ASSERT_EQ(c->Authenticate(), 0);
  CThostFtdcQryInvestorField investor{};
  CThostFtdcQryInstrumentField instrument{};
  CThostFtdcSettlementInfoConfirmField confirm{};
  // Left blank on purpose of the check order: an empty order is answered with the login error,
  // which shows that the login is looked at before the fields.
  CThostFtdcInputOrderField order{};
  CThostFtdcQryTradingAccountField account{};
  // Pairs a request with the callback its refusal must arrive on. The lambdas hold the structures
  // above by reference.
  struct Case {
    const char* rsp;
    std::function<int(CThostFtdcTraderApi*, int)> send;
  } cases[] = {
      {"OnRspQryInvestor", [&](auto* api, int id) { return api->ReqQryInvestor(&investor, id); }},
      {"OnRspQryInstrument", [&](auto* api, int id) { return api->ReqQryInstrument(&instrument, id); }},
      {"OnRspSettlementInfoConfirm", [&](auto* api, int id) { return api->ReqSettlementInfoConfirm(&confirm, id); }},
      {"OnRspOrderInsert", [&](auto* api, int id) { return api->ReqOrderInsert(&order, id); }},
      {"OnRspQryTradingAccount", [&](auto* api, int id) { return api->ReqQryTradingAccount(&account, id); }},
  };
  for (const auto& k : cases) {
    auto answer = c->Call(k.send, k.rsp);
    // Call waits for the named callback, so a refusal delivered on some other callback would leave
    // this empty and end the test.
    ASSERT_TRUE(answer) << k.rsp;
    EXPECT_EQ(answer->front().error_id, wire::kErrNotLoggedIn) << k.rsp;
    // The first callback is also the last, so the refusal is a complete answer and the caller does
    // not wait for more.
    EXPECT_TRUE(answer->front().last) << k.rsp;
    EXPECT_TRUE(answer->front().has_body()) << k.rsp << ": hosts read the error only beside a structure";
  }
}

// The SDK's clients come from 127.0.0.1: counted here as an ordinary address, whose locks are
// what is tested (a shared one counts per connection, see access_test.cpp).
class LockoutTest : public FrontTest {
  std::vector<std::string> FrontArgs() const override {
    return {"--max-login-failures", "3", "--lockout", "600", "--exempt-addresses", "none"};
  }
};

TEST_F(LockoutTest, RepeatedFailuresLockTheAccountUntilCtlResetsThePassword) {
  auto c = NewClient();
  ASSERT_TRUE(c->WaitConnected());
  ASSERT_EQ(c->Authenticate(), 0);
  EXPECT_EQ(c->Login("100001", "bad-pass-1"), wire::kErrInvalidLogin);
  EXPECT_EQ(c->Login("100001", "bad-pass-2"), wire::kErrInvalidLogin);
  // The third failure reaches the limit and already gets the lockout code itself: two answers of
  // invalid login, then the lock.
  EXPECT_EQ(c->Login("100001", "bad-pass-3"), wire::kErrTooManyLoginFailures);
  // The lock is checked ahead of the password, so a right one does not get through or clear it.
  EXPECT_EQ(c->Login("100001", kDemoPassword), wire::kErrTooManyLoginFailures) << "even the right password";
  // The new password is handed over apart from the arguments, as a line ending in a newline.
  CtlResult r = front_.Ctl({"reset-password", "--investor", "100001"}, "fresh-pass-9\n");
  ASSERT_EQ(r.exit_code, 0) << r.err;
  // The demo password is now merely wrong, no longer locked out. One answer shows both that the
  // reset lifted the lock and that it replaced the password.
  EXPECT_EQ(c->Login("100001", kDemoPassword), wire::kErrInvalidLogin);
  EXPECT_EQ(c->Login("100001", "fresh-pass-9"), 0);
}

// Wrong funds passwords and wrong authentication codes are counted like failed logins: at the
// limit the funds password, or the application, is locked, even against the right secret.
TEST_F(LockoutTest, WrongFundsPasswordsAndAuthenticationCodesLockLikeLogins) {
  // Has to log in before the wrong codes further down lock the application, since a new client
  // could not authenticate after that.
  auto c = LoggedIn();
  // Tries to change the funds password from old_pw to new_pw and returns the error code, 0 when it
  // was changed.
  auto funds = [&](const std::string& old_pw, const std::string& new_pw) {
    CThostFtdcTradingAccountPasswordUpdateField f{};
    SetText(f.BrokerID, "9999");
    SetText(f.AccountID, "100001");
    SetText(f.OldPassword, old_pw);
    SetText(f.NewPassword, new_pw);
    SetText(f.CurrencyID, "CNY");
    return ErrorOf(c->Call([&](auto* api, int id) { return api->ReqTradingAccountPasswordUpdate(&f, id); },
                           "OnRspTradingAccountPasswordUpdate"));
  };
  EXPECT_EQ(funds("guess-no-1", "fresh-funds-1"), wire::kErrOldPasswordMismatch);
  EXPECT_EQ(funds("guess-no-2", "fresh-funds-1"), wire::kErrOldPasswordMismatch);
  // The same count as for logins: the third wrong password is the one answered with the lock.
  EXPECT_EQ(funds("guess-no-3", "fresh-funds-1"), wire::kErrTooManyLoginFailures);
  EXPECT_EQ(funds(kDemoPassword, "fresh-funds-1"), wire::kErrTooManyLoginFailures) << "even the right one";
  CtlResult r = front_.Ctl({"reset-password", "--investor", "100001", "--funds"}, "reset-funds-2\n");
  ASSERT_EQ(r.exit_code, 0) << r.err;
  // The old password given here is the one just set by the reset, so success shows that the reset
  // took effect as well.
  EXPECT_EQ(funds("reset-funds-2", "fresh-funds-1"), 0) << "the reset clears the lock";

  // Each wrong code comes from a new connection, and the third still hits the limit: the failures
  // are counted for the application, not for the connection.
  for (const char* code : {"1111111111111111", "2222222222222222", "3333333333333333"}) {
    auto other = NewClient();
    ASSERT_TRUE(other->WaitConnected());
    // The expected code is chosen by the first digit: the codes starting with 1 and 2 are simply
    // wrong, the one starting with 3 is the third failure.
    EXPECT_EQ(other->Authenticate(kAppId, code), std::string(code)[0] == '3' ? wire::kErrTooManyLoginFailures
                                                                              : wire::kErrAuthFailed)
        << code;
  }
  // Authenticates with the default, correct application and code, so the refusal can come from the
  // lock alone.
  auto late = NewClient();
  ASSERT_TRUE(late->WaitConnected());
  EXPECT_EQ(late->Authenticate(), wire::kErrTooManyLoginFailures) << "the application is locked";
  EXPECT_EQ(c->spi().Count("OnFrontDisconnected"), 0u) << "sessions already in go on";
}

class TimingTest : public FrontTest {
  // A realistic hash cost, so that a refusal without a hash stands out.
  std::vector<std::string> FrontArgs() const override { return {"--kdf-iterations", "200000"}; }
};

// A refusal takes as long for a user or application that does not exist as for a wrong secret
// of one that does: the answer's time does not tell which accounts exist.
TEST_F(TimingTest, UnknownUsersAndApplicationsCostTheSameHashAsWrongSecrets) {
  using Clock = std::chrono::steady_clock;
  // Runs the attempt twice, each time on a new connection, and returns the shorter time in
  // milliseconds. Taking the minimum drops a run that was slowed by other work on the machine.
  auto timed = [&](const std::function<int(Client&)>& attempt, int expected) {
    double best = 1e9;
    for (int i = 0; i < 2; ++i) {
      auto c = NewClient();
      EXPECT_TRUE(c->WaitConnected());
      // The clock starts once the connection is up, so the time to connect does not blur the
      // difference.
      const auto start = Clock::now();
      // An attempt that ended with another code would have taken another path, and its time would
      // say nothing.
      EXPECT_EQ(attempt(*c), expected);
      best = std::min(best, std::chrono::duration<double, std::milli>(Clock::now() - start).count());
    }
    return best;
  };
  // Puts a correct authentication in front of a login. If it fails, -1 is returned, which matches
  // no expected code and fails the test.
  auto authenticated = [](const std::function<int(Client&)>& login) {
    return [login](Client& c) { return c.Authenticate() == 0 ? login(c) : -1; };
  };
  const double wrongCode = timed([](Client& c) { return c.Authenticate(kAppId, "0000000000000000"); }, wire::kErrAuthFailed);
  const double unknownApp = timed([](Client& c) { return c.Authenticate("no_such_app", kAuthCode); }, wire::kErrAuthFailed);
  // Unlike the two times above, the login times cover two steps: the authentication that succeeds
  // and the login that is refused.
  const double wrongPassword =
      timed(authenticated([](Client& c) { return c.Login("100001", "wrong-pass-1"); }), wire::kErrInvalidLogin);
  const double unknownUser =
      timed(authenticated([](Client& c) { return c.Login("999999", "wrong-pass-1"); }), wire::kErrInvalidLogin);
  // Each known-user refusal includes a hash; without one the unknown case would be far quicker.
  EXPECT_GT(unknownApp, 0.3 * wrongCode) << unknownApp << " ms against " << wrongCode << " ms";
  EXPECT_GT(unknownUser - 0.5 * wrongCode, 0.3 * (wrongPassword - 0.5 * wrongCode))
      << unknownUser << " ms against " << wrongPassword << " ms";
}

class AuthFloodTest : public FrontTest {
  std::vector<std::string> FrontArgs() const override {
    return {"--heartbeat", "0.25", "--kdf-iterations", "100000", "--query-rate", "0", "--client-rate", "0",
            "--exempt-addresses", "none"};  // 127.0.0.1 as an ordinary address, with its allowance
  }
};

// Wrong authentications sent back to back cost hashes on the worker pool, never on the event
// loop: a logged-in session keeps its heartbeats and answers while they come. The flooding
// connection is closed after a few failures, and its address is refused at once when it has
// spent its allowance.
TEST_F(AuthFloodTest, AFloodOfWrongAuthenticationsNeitherFreezesTheFrontNorGoesOnForever) {
  // Logs in before the flood starts: it shares the loopback address with the flooding connections
  // and would be refused once that address has spent its allowance.
  auto c = LoggedIn();
  std::string flood;
  {
    // The hello frame opens the connection; equal minimum and maximum offer exactly one protocol
    // version.
    wire::HelloBody h{};
    h.min_version = h.max_version = wire::kProtocolVersion;
    wire::AppendFrame(flood, wire::kHello, 0, 0, 0, nullptr, &h, sizeof(h));
    // An application nobody registered costs the same hash but cannot be locked: what stops the
    // flood is the address's allowance alone, not a lock of the application won in a race.
    CThostFtdcReqAuthenticateField a{};
    SetText(a.BrokerID, "9999");
    SetText(a.AppID, "flood_app_unknown");
    SetText(a.AuthCode, "0000000000000000");
    // Sixty attempts are added to the same buffer behind the hello, far more than the 5 after
    // which the front closes a connection.
    for (int i = 1; i <= 60; ++i) wire::AppendFrame(flood, wire::kReqAuthenticate, 0, i, i, nullptr, &a, sizeof(a));
  }
  // One flooding connection after another, each sending all of its attempts at once.
  auto floodOnce = [&] {
    // Returns the socket still open, even when the connect failed; closing it is up to the caller.
    const int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_in addr{};
    addr.sin_family = AF_INET;
    addr.sin_port = htons(static_cast<std::uint16_t>(front_.port()));
    addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    if (::connect(fd, reinterpret_cast<sockaddr*>(&addr), sizeof(addr)) == 0) {
      // The front may close the connection during the burst, so the result is ignored, and
      // MSG_NOSIGNAL keeps a send on a closed socket from ending the test process with SIGPIPE.
      [[maybe_unused]] ssize_t w = ::send(fd, flood.data(), flood.size(), MSG_NOSIGNAL);
    }
    return fd;
  };
  const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(3);
  // The sockets stay open until the loop is over, so that it is the front that ends these
  // connections and not the test.
  std::vector<int> connections;
  CThostFtdcQryInvestorField q{};
  while (std::chrono::steady_clock::now() < until) {
    const int fd = floodOnce();
    connections.push_back(fd);
    const auto start = std::chrono::steady_clock::now();
    EXPECT_EQ(ErrorOf(c->Call([&](auto* api, int id) { return api->ReqQryInvestor(&q, id); }, "OnRspQryInvestor")), 0);
    // The query is sent right behind a burst. If the hashes ran on the event loop, it would have
    // to wait for those queued ahead of it.
    EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::milliseconds(500)) << "a query answered late";
    // A pause of 50 ms keeps the three seconds to at most about 60 bursts and as many open
    // sockets.
    usleep(50000);
  }
  for (int fd : connections) ::close(fd);
  EXPECT_EQ(c->spi().Count("OnHeartBeatWarning"), 0u);
  EXPECT_EQ(c->spi().Count("OnFrontDisconnected"), 0u);
  // Two limits leave their own lines in the log: one for failures on a single connection, one for
  // failures from an address across connections.
  const std::string log = front_.LogText();
  EXPECT_NE(log.find("closed after 5 failed attempts"), std::string::npos);
  EXPECT_NE(log.find("too many failed attempts from that address"), std::string::npos) << log;
  // A valid client from that address is refused at once while the allowance is spent. The
  // allowance comes back by one attempt a second, continuously: a client that arrives just as
  // an attempt came back is rightly served, and then the flood goes on and the check is made again.
  int answer = 0;
  // Makes up to three rounds and stops at the first refusal, so one attempt that was rightly
  // served does not fail the test.
  for (int round = 0; round < 3 && answer != wire::kErrTooManyLoginFailures; ++round) {
    // Connects before the burst, so that what is tested is the answer to its authentication and
    // not whether it can connect.
    auto fresh = NewClient();
    ASSERT_TRUE(fresh->WaitConnected());
    // The front has taken the whole burst once it closes the flooding connection.
    const int fd = floodOnce();
    pollfd p{fd, POLLIN, 0};
    char sink[4096];
    // Reads and drops whatever the front sends until recv gives 0 for a close or -1 for an error.
    // The 5000 ms limit on each wait keeps the test from hanging if no close comes.
    while (::poll(&p, 1, 5000) > 0 && ::recv(fd, sink, sizeof(sink), 0) > 0) {
    }
    ::close(fd);
    // The credentials are right, so the lockout code can only be due to the address.
    answer = fresh->Authenticate();
  }
  EXPECT_EQ(answer, wire::kErrTooManyLoginFailures) << "the address has spent its allowance";
}

// Follows one investor from no confirmation to a confirmed statement, and sends an incomplete
// order at several stages to see which check stops it.
TEST_F(SessionTest, SettlementIsConfirmedPerInvestorAndTheStatementComesInPieces) {
  auto c = LoggedIn();
  CThostFtdcQrySettlementInfoConfirmField qc{};
  SetText(qc.BrokerID, "9999");
  SetText(qc.InvestorID, "100001");
  // Asked once before and once after the confirmation, with the same request.
  auto queryConfirm = [&] {
    return c->Call([&](auto* api, int id) { return api->ReqQrySettlementInfoConfirm(&qc, id); },
                   "OnRspQrySettlementInfoConfirm");
  };
  auto none = queryConfirm();
  ASSERT_TRUE(none);
  ASSERT_EQ(none->size(), 1u);
  EXPECT_FALSE(none->front().has_body()) << "no confirmation yet: an empty answer";

  // Contract months follow the trading day: take a listed rebar contract.
  CThostFtdcQryInstrumentField qi{};
  SetText(qi.ProductID, "rb");
  auto listed = c->Call([&](auto* api, int id) { return api->ReqQryInstrument(&qi, id); }, "OnRspQryInstrument");
  ASSERT_TRUE(listed && listed->front().has_body());
  CThostFtdcInputOrderField order{};
  SetText(order.BrokerID, "9999");
  SetText(order.InvestorID, "100001");
  std::memcpy(order.InstrumentID, listed->front().As<CThostFtdcInstrumentField>().InstrumentID, sizeof(order.InstrumentID));
  // Holds the order by reference, so a later change to its fields goes out with the next call.
  auto insert = [&] {
    return c->Call([&](auto* api, int id) { return api->ReqOrderInsert(&order, id); }, "OnRspOrderInsert");
  };
  // The order has no volume or price, yet the missing confirmation is what is reported: this check
  // comes before those on the order itself.
  EXPECT_EQ(ErrorOf(insert()), wire::kErrSettlementNotConfirmed);

  CThostFtdcQrySettlementInfoField qs{};
  SetText(qs.BrokerID, "9999");
  SetText(qs.InvestorID, "100001");
  auto pieces = c->Call([&](auto* api, int id) { return api->ReqQrySettlementInfo(&qs, id); }, "OnRspQrySettlementInfo");
  ASSERT_TRUE(pieces);
  ASSERT_GE(pieces->size(), 3u) << "a statement of a few kilobytes";
  std::string text;
  // Overwritten by each piece, so it ends with the ID from the last one; the confirmation below
  // names it.
  int settlementId = 0;
  for (std::size_t i = 0; i < pieces->size(); ++i) {
    const auto p = pieces->at(i).As<CThostFtdcSettlementInfoField>();
    EXPECT_EQ(pieces->at(i).last, i + 1 == pieces->size());
    // Sequence numbers start at 1 while the index starts at 0.
    EXPECT_EQ(p.SequenceNo, static_cast<int>(i + 1));
    EXPECT_LE(std::strlen(p.Content), 500u);
    EXPECT_STREQ(p.InvestorID, "100001");
    // A piece never ends inside a two-byte character: every GBK lead byte has its trail byte.
    std::size_t k = 0;
    // The walk steps over two bytes at a lead byte and one otherwise. For the bytes D6 D0 41 it
    // goes 0, 2, 3 and ends on n = 3; a piece cut after D6 has n = 1 but ends on 2.
    const std::size_t n = std::strlen(p.Content);
    while (k < n) k += static_cast<unsigned char>(p.Content[k]) >= 0x81 ? 2 : 1;
    EXPECT_EQ(k, n) << "piece " << i;
    // The pieces are joined as raw GBK bytes and converted once as a whole.
    text += p.Content;
    settlementId = p.SettlementID;
  }
  const std::string utf8 = sim::GbkToUtf8(text);
  EXPECT_NE(utf8.find("交易结算单"), std::string::npos);
  EXPECT_NE(utf8.find("客户号 Client ID：100001"), std::string::npos);
  // Searched in the unconverted text, which works because digits and the point are the same bytes
  // in GBK and in ASCII.
  EXPECT_NE(text.find("1000000.00"), std::string::npos);

  CThostFtdcSettlementInfoConfirmField confirm{};
  SetText(confirm.BrokerID, "9999");
  SetText(confirm.InvestorID, "100001");
  confirm.SettlementID = settlementId;
  auto confirmed =
      c->Call([&](auto* api, int id) { return api->ReqSettlementInfoConfirm(&confirm, id); }, "OnRspSettlementInfoConfirm");
  ASSERT_TRUE(confirmed);
  EXPECT_EQ(confirmed->front().error_id, 0);
  // The request left the date empty, so the one in the answer was filled in by the front.
  EXPECT_TRUE(Shaped(confirmed->front().As<CThostFtdcSettlementInfoConfirmField>().ConfirmDate, "20999999"));

  auto now = queryConfirm();
  ASSERT_TRUE(now);
  ASSERT_TRUE(now->front().has_body());
  EXPECT_EQ(now->front().As<CThostFtdcSettlementInfoConfirmField>().SettlementID, settlementId);
  EXPECT_EQ(ErrorOf(insert()), wire::kErrBadField) << "confirmed: the engine checks the order (no volume)";
  // The order still has no volume, but the answer is now about the contract: the contract is
  // looked up before the volume is checked.
  SetText(order.InstrumentID, "xx9999");
  EXPECT_EQ(ErrorOf(insert()), wire::kErrInstrumentNotFound);
}

// Both password changes share their rules; each case runs against the user and the funds password.
TEST_F(SessionTest, PasswordChangesCheckTheOldPasswordAndTheRulesForTheNewOne) {
  // The same session is used for all the changes; it stays logged in after its own password has
  // changed.
  auto c = LoggedIn();
  // The rows depend on their order. Those before the accepted one must leave the password alone,
  // as they give the demo password as the old one, and the last row relies on the change having
  // been made.
  struct Case {
    const char* name;
    const char* user;
    const char* old_pw;
    const char* new_pw;
    int error;
  } cases[] = {
      {"old password wrong", "100001", "not-the-pass-1", "new-pass-22", wire::kErrOldPasswordMismatch},
      {"too short", "100001", kDemoPassword, "ab1", wire::kErrWeakPassword},
      {"no digit", "100001", kDemoPassword, "only-letters", wire::kErrWeakPassword},
      {"no letter", "100001", kDemoPassword, "1234567890", wire::kErrWeakPassword},
      {"same as old", "100001", kDemoPassword, kDemoPassword, wire::kErrSamePassword},
      {"another user", "100002", kDemoPassword, "new-pass-22", wire::kErrChangeOtherPassword},
      {"accepted", "100001", kDemoPassword, "new-pass-22", 0},
      {"old one no longer valid", "100001", kDemoPassword, "new-pass-33", wire::kErrOldPasswordMismatch},
  };
  // A row is sent twice, to the user password and to the funds password. Both start as the demo
  // password and change in the same row, so one table of expected codes fits both.
  for (const auto& k : cases) {
    CThostFtdcUserPasswordUpdateField u{};
    SetText(u.BrokerID, "9999");
    SetText(u.UserID, k.user);
    SetText(u.OldPassword, k.old_pw);
    SetText(u.NewPassword, k.new_pw);
    auto a = c->Call([&](auto* api, int id) { return api->ReqUserPasswordUpdate(&u, id); }, "OnRspUserPasswordUpdate");
    EXPECT_EQ(ErrorOf(a), k.error) << "user password: " << k.name;
    // The body is looked at only if there is one; the answer to a refused change is held to the
    // same rule as an accepted one.
    if (a && a->front().has_body()) {
      EXPECT_STREQ(a->front().As<CThostFtdcUserPasswordUpdateField>().NewPassword, "") << "never echoed";
    }
    CThostFtdcTradingAccountPasswordUpdateField f{};
    SetText(f.BrokerID, "9999");
    SetText(f.AccountID, k.user);
    SetText(f.OldPassword, k.old_pw);
    SetText(f.NewPassword, k.new_pw);
    SetText(f.CurrencyID, "CNY");
    EXPECT_EQ(ErrorOf(c->Call([&](auto* api, int id) { return api->ReqTradingAccountPasswordUpdate(&f, id); },
                              "OnRspTradingAccountPasswordUpdate")),
              k.error)
        << "funds password: " << k.name;
  }
  // A new connection, because a login on the old one would be refused as a duplicate before the
  // password was looked at.
  auto fresh = NewClient();
  ASSERT_TRUE(fresh->WaitConnected());
  ASSERT_EQ(fresh->Authenticate(), 0);
  EXPECT_EQ(fresh->Login("100001", kDemoPassword), wire::kErrInvalidLogin);
  EXPECT_EQ(fresh->Login("100001", "new-pass-22"), 0);
}

TEST_F(SessionTest, EachSessionOnlyReachesItsOwnInvestor) {
  // The second account has to exist, so that the refusals below are about privilege and not about
  // an unknown investor.
  AddAccount("100002", "second-pass-2");
  auto a = LoggedIn("100001");
  auto b = LoggedIn("100002", "second-pass-2");

  // Naming the other investor is refused, whatever the request.
  CThostFtdcQryInvestorField qi{};
  SetText(qi.BrokerID, "9999");
  SetText(qi.InvestorID, "100002");
  EXPECT_EQ(ErrorOf(a->Call([&](auto* api, int id) { return api->ReqQryInvestor(&qi, id); }, "OnRspQryInvestor")),
            wire::kErrNoPrivilege);
  CThostFtdcQrySettlementInfoField qs{};
  // Only the investor is named here, and the broker ID stays empty; the refusal is the same as
  // with both filled in.
  SetText(qs.InvestorID, "100002");
  EXPECT_EQ(ErrorOf(a->Call([&](auto* api, int id) { return api->ReqQrySettlementInfo(&qs, id); },
                            "OnRspQrySettlementInfo")),
            wire::kErrNoPrivilege);
  CThostFtdcSettlementInfoConfirmField sc{};
  SetText(sc.InvestorID, "100002");
  EXPECT_EQ(ErrorOf(a->Call([&](auto* api, int id) { return api->ReqSettlementInfoConfirm(&sc, id); },
                            "OnRspSettlementInfoConfirm")),
            wire::kErrNoPrivilege);

  // Empty IDs mean one's own; funds are kept apart.
  ASSERT_EQ(front_.Ctl({"deposit", "--investor", "100002", "--amount", "2500.5"}).exit_code, 0);
  // Falls back to a zeroed structure when no answer came, so the comparisons below fail plainly
  // instead of reading an empty optional.
  auto balance = [](Client& c) {
    CThostFtdcQryTradingAccountField q{};
    auto r = c.Call([&](auto* api, int id) { return api->ReqQryTradingAccount(&q, id); }, "OnRspQryTradingAccount");
    return r && !r->empty() ? r->front().As<CThostFtdcTradingAccountField>() : CThostFtdcTradingAccountField{};
  };
  EXPECT_STREQ(balance(*a).AccountID, "100001");
  EXPECT_DOUBLE_EQ(balance(*a).Balance, 1000000.00);
  EXPECT_STREQ(balance(*b).AccountID, "100002");
  // The deposit is added to the opening 1000000.00, giving 1002500.50, while the first investor's
  // balance stays as it was. Halves are exact in binary, so no rounding enters.
  EXPECT_DOUBLE_EQ(balance(*b).Balance, 1002500.50);
  EXPECT_DOUBLE_EQ(balance(*b).Deposit, 2500.50);

  // A's confirmation is A's alone.
  SetText(sc.InvestorID, "");
  ASSERT_EQ(ErrorOf(a->Call([&](auto* api, int id) { return api->ReqSettlementInfoConfirm(&sc, id); },
                            "OnRspSettlementInfoConfirm")),
            0);
  CThostFtdcQrySettlementInfoConfirmField qc{};
  auto bConfirm = b->Call([&](auto* api, int id) { return api->ReqQrySettlementInfoConfirm(&qc, id); },
                          "OnRspQrySettlementInfoConfirm");
  ASSERT_TRUE(bConfirm);
  // The first investor has just confirmed, so a body here would mean that the confirmation was
  // stored for both.
  EXPECT_FALSE(bConfirm->front().has_body());

  // A private notice reaches only its investor.
  ASSERT_EQ(front_.Ctl({"notice", "--investor", "100002", "--content", "保证金调整通知"}).exit_code, 0);
  ASSERT_TRUE(b->spi().WaitCount("OnRtnTradingNotice", 1));
  ASSERT_EQ(front_.Ctl({"notice", "--investor", "100001", "--content", "to A"}).exit_code, 0);
  ASSERT_TRUE(a->spi().WaitCount("OnRtnTradingNotice", 1));
  // Counted after both notices have arrived. A notice that went to both investors would make one
  // of the counts 2.
  EXPECT_EQ(b->spi().Count("OnRtnTradingNotice"), 1u);
  EXPECT_EQ(a->spi().Count("OnRtnTradingNotice"), 1u);
}

// One way of giving the demo password: the front's arguments, its environment, and the password
// that must then work.
struct PasswordSource {
  const char* name;
  std::vector<std::string> args;
  std::map<std::string, std::string> env;
  const char* password;
};

TEST(DemoAccount, PasswordComesFromTheOptionTheEnvironmentOrTheDocumentedDefault) {
  // The third row sets both the option and the environment, with different passwords, to show
  // which one takes precedence.
  const PasswordSource sources[] = {
      {"default", {}, {}, "orvex-sim-2026"},
      {"environment", {}, {{"ORVEX_SIM_PASSWORD", "from-env-77"}}, "from-env-77"},
      {"option wins", {"--demo-password", "from-opt-88"}, {{"ORVEX_SIM_PASSWORD", "from-env-77"}}, "from-opt-88"},
  };
  for (const auto& src : sources) {
    // A new directory for each row, so that no account or password stored by the row before is
    // found.
    TempDir dir;
    SimFront front(dir.Sub("data"));
    ASSERT_TRUE(front.Start(src.args, 0, src.env, false)) << src.name;
    Client c(front.address(), dir.Sub("flow"));
    ASSERT_TRUE(c.WaitConnected());
    ASSERT_EQ(c.Authenticate(), 0);
    EXPECT_EQ(c.Login("100001", src.password), 0) << src.name;
    // The clear password is in neither the log nor the database.
    EXPECT_EQ(front.LogText().find(src.password), std::string::npos) << src.name;
    // Stopped before the database is read, so that the file is complete and no longer being
    // written.
    front.Stop();
    const std::string bytes = ReadFile(dir.Sub("data") + "/simfront.db");
    // An unreadable or missing file would give an empty string, in which the search below would
    // find nothing and pass without having checked anything.
    EXPECT_FALSE(bytes.empty());
    EXPECT_EQ(bytes.find(src.password), std::string::npos) << src.name;
  }
}

}  // namespace
}  // namespace orvex::test
