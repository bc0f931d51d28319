// Administration through `orvex_simfront ctl` against a running front, and the private and
// public flows its pushes travel in (RESTART, RESUME and QUICK subscriptions).
#include <gtest/gtest.h>
#include <unistd.h>


#include "sdk/protocol/wire.h"
#include "simfront/base/gbk.h"
#include "simfront/tests/day_rows.h"
#include "simfront/tests/front_fixture.h"

namespace orvex::test {
namespace {

class AdminTest : public FrontTest {};

TEST_F(AdminTest, SessionsAreListedAndCanBeCutOff) {
  auto c = LoggedIn();
  CtlResult list = front_.Ctl({"list-sessions"});
  ASSERT_EQ(list.exit_code, 0) << list.err;
  EXPECT_NE(list.out.find("100001"), std::string::npos) << list.out;
  // The session number comes from this client's own login reply, so a match shows that the listing
  // holds this very login and not just the investor's name.
  EXPECT_NE(list.out.find(std::to_string(c->last_login().SessionID)), std::string::npos) << list.out;

  CtlResult cut = front_.Ctl({"disconnect", "--investor", "100001"});
  ASSERT_EQ(cut.exit_code, 0) << cut.err;
  EXPECT_NE(cut.out.find("disconnected 1 session"), std::string::npos) << cut.out;
  ASSERT_TRUE(c->spi().WaitCount("OnFrontDisconnected", 1));
  // The count runs over the client's whole life: the login in LoggedIn was connection 1, so 2
  // means it came back after the cut.
  ASSERT_TRUE(c->WaitConnected(2)) << "the API reconnects after being cut off";
  EXPECT_NE(front_.LogText().find("disconnected by ctl"), std::string::npos);
}

// The new password read from standard input never shows in what ctl prints, whatever the user
// left out on the command line.
TEST_F(AdminTest, AFlagWithoutItsValueNeverShowsTheSecret) {
  const std::string secret = "Hush-secret-42";
  // The cases differ in how parsing goes wrong: a flag at the end with nothing after it, a flag
  // followed by another flag that could be swallowed as its value, and a stray word that belongs
  // to no flag.
  const std::vector<std::string> cases[] = {
      {"add-account", "--investor", "200001", "--name"},
      {"add-account", "--name", "--investor", "200001"},
      {"reset-password", "--investor", "100001", "--broker"},
      {"reset-password", "--investor"},
      {"add-account", "--investor", "200001", "stray"},
  };
  for (const auto& args : cases) {
    // The secret is on standard input in each run, so a command that reads it before rejecting its
    // arguments has something to leak.
    CtlResult r = front_.Ctl(args, secret + "\n");
    const std::string shown = r.out + r.err;
    EXPECT_NE(r.exit_code, 0) << args.back();
    EXPECT_EQ(shown.find(secret), std::string::npos) << shown;
    // Looking for the first four letters as well catches a secret that is echoed cut short or
    // partly masked, which the full-text search above would miss.
    EXPECT_EQ(shown.find("Hush"), std::string::npos) << shown;
  }
  // One look after the loop covers all five runs, since they went to the same front.
  EXPECT_EQ(front_.LogText().find("Hush"), std::string::npos);
  // A password that starts like a flag is still a password.
  CtlResult r = front_.Ctl({"add-account", "--investor", "200002"}, "--dash-pass-7\n");
  ASSERT_EQ(r.exit_code, 0) << r.err;
  auto c = NewClient();
  ASSERT_TRUE(c->WaitConnected());
  ASSERT_EQ(c->Authenticate(), 0);
  // Logging in with the same text proves the password was stored whole, leading dashes included;
  // exit code 0 alone would not show that.
  EXPECT_EQ(c->Login("200002", "--dash-pass-7"), 0);
}

TEST_F(AdminTest, CommandsRefuseBadInputWithoutTouchingState) {
  // `input` is what ctl gets on standard input. A password given as an argument must exit with 2,
  // while the other refusals here exit with 1.
  struct Case {
    const char* name;
    std::vector<std::string> args;
    std::string input;
    int exit_code;
  } cases[] = {
      {"unknown command", {"reboot"}, "", 1},
      {"password on the command line", {"reset-password", "--investor", "100001", "--password", "x1y2z3w4"}, "", 2},
      {"weak password", {"add-account", "--investor", "100009"}, "short\n", 1},
      {"existing account", {"add-account", "--investor", "100001"}, "good-pass-1\n", 1},
      {"unknown account", {"deposit", "--investor", "424242", "--amount", "5"}, "", 1},
      {"negative amount", {"deposit", "--investor", "100001", "--amount", "-5"}, "", 1},
      {"withdrawal above the balance", {"withdraw", "--investor", "100001", "--amount", "1000000.01"}, "", 1},
      {"unknown exchange", {"bulletin", "--exchange", "NYSE", "--content", "x"}, "", 1},
      {"unknown instrument", {"instrument-status", "--instrument", "zz0000", "--status", "closed"}, "", 1},
      {"unknown status", {"instrument-status", "--instrument", "rb", "--status", "sleeping"}, "", 1},
      {"quote of an unknown instrument", {"quote", "--instrument", "zz0000", "--last", "1"}, "", 1},
      {"quote with a bad price", {"quote", "--instrument", "zz0000", "--bid", "abc"}, "", 1},
      {"walk neither paused nor resumed", {"market"}, "", 1},
      {"release of an unknown instrument", {"release-parked", "--instrument", "zz0000"}, "", 1},
  };
  for (const auto& k : cases) {
    CtlResult r = front_.Ctl(k.args, k.input);
    // EXPECT rather than ASSERT lets the loop go on after a mismatch, and the case name in the
    // message tells which row failed.
    EXPECT_EQ(r.exit_code, k.exit_code) << k.name << ": " << r.out << r.err;
    EXPECT_FALSE(r.err.empty()) << k.name;
  }
  auto c = LoggedIn();  // the demo password still works
  CThostFtdcQryTradingAccountField q{};
  auto a = c->Call([&](auto* api, int id) { return api->ReqQryTradingAccount(&q, id); }, "OnRspQryTradingAccount");
  ASSERT_TRUE(a);
  // An untouched balance shows that neither the deposit of -5 nor the withdrawal of 1000000.01,
  // one cent above the funds, was booked.
  EXPECT_DOUBLE_EQ(a->front().As<CThostFtdcTradingAccountField>().Balance, 1000000.00);
  // A valid withdrawal shows the account still works after the refusals: 1000000.00 - 0.5 leaves
  // 999999.50 available, and a Withdraw total of exactly 0.5 means no refused amount was added to
  // it.
  ASSERT_EQ(front_.Ctl({"withdraw", "--investor", "100001", "--amount", "0.5"}).exit_code, 0);
  a = c->Call([&](auto* api, int id) { return api->ReqQryTradingAccount(&q, id); }, "OnRspQryTradingAccount");
  ASSERT_TRUE(a);
  EXPECT_DOUBLE_EQ(a->front().As<CThostFtdcTradingAccountField>().Withdraw, 0.5);
  EXPECT_DOUBLE_EQ(a->front().As<CThostFtdcTradingAccountField>().Available, 999999.50);
}

TEST_F(AdminTest, PushesReachSubscribersAndReplayAccordingToTheirResumeType) {
  auto live = LoggedIn();
  ASSERT_EQ(front_.Ctl({"bulletin", "--exchange", "SHFE", "--content", "夜盘交易时间调整", "--urgent"}).exit_code, 0);
  ASSERT_EQ(front_.Ctl({"notice", "--content", "请及时确认结算单"}).exit_code, 0);  // every investor of 9999
  ASSERT_EQ(front_.Ctl({"instrument-status", "--instrument", "rb", "--status", "closed"}).exit_code, 0);
  // ctl returning does not mean the client's callbacks have run, so wait for one of each kind
  // before taking the snapshot; otherwise the loop below could pass by finding nothing to check.
  ASSERT_TRUE(live->spi().WaitCount("OnRtnInstrumentStatus", 1));
  ASSERT_TRUE(live->spi().WaitCount("OnRtnBulletin", 1));
  ASSERT_TRUE(live->spi().WaitCount("OnRtnTradingNotice", 1));
  for (const auto& k : live->spi().Snapshot()) {
    if (k.name == "OnRtnBulletin") {
      auto b = k.As<CThostFtdcBulletinField>();
      // The fields carry GBK while the literals here are UTF-8, so the text is converted before
      // comparing.
      EXPECT_EQ(sim::GbkToUtf8(b.Content), "夜盘交易时间调整");
      EXPECT_STREQ(b.ExchangeID, "SHFE");
      EXPECT_EQ(b.NewsUrgency, THOST_FTDC_NU_Urgent);
    } else if (k.name == "OnRtnTradingNotice") {
      EXPECT_EQ(sim::GbkToUtf8(k.As<CThostFtdcTradingNoticeInfoField>().FieldContent), "请及时确认结算单");
    } else if (k.name == "OnRtnInstrumentStatus") {
      auto s = k.As<CThostFtdcInstrumentStatusField>();
      EXPECT_STREQ(s.InstrumentID, "rb");
      // The command named just "rb"; the exchange in the push was filled in by the front.
      EXPECT_STREQ(s.ExchangeID, "SHFE");
      EXPECT_EQ(s.InstrumentStatus, THOST_FTDC_IS_Closed);
    }
  }
  // The same notice must also be found by query, which answers with a different structure from the
  // one pushed.
  CThostFtdcQryTradingNoticeField qn{};
  auto notices = live->Call([&](auto* api, int id) { return api->ReqQryTradingNotice(&qn, id); }, "OnRspQryTradingNotice");
  ASSERT_TRUE(notices);
  ASSERT_TRUE(notices->front().has_body());
  EXPECT_EQ(sim::GbkToUtf8(notices->front().As<CThostFtdcTradingNoticeField>().FieldContent), "请及时确认结算单");

  // Pushes among recorded callbacks (usable inside WaitFor, which holds the record's lock).
  auto pushesIn = [](const std::vector<Callback>& calls) {
    std::size_t n = 0;
    for (const auto& k : calls)
      n += k.name == "OnRtnBulletin" || k.name == "OnRtnTradingNotice" || k.name == "OnRtnInstrumentStatus";
    return n;
  };
  // Takes a snapshot of its own, so use it outside WaitFor; inside, call pushesIn on the list
  // handed to the predicate.
  auto pushes = [&](Client& c) { return pushesIn(c.spi().Snapshot()); };
  // RESTART: the whole day again. QUICK: nothing of the past.
  auto restart = LoggedIn();
  // Three is the bulletin, the notice and the instrument status sent before this login.
  ASSERT_TRUE(restart->spi().WaitFor([&](const auto& calls) { return pushesIn(calls) >= 3; }));
  const std::string resumeDir = dir_.Sub("resume-flow");
  {
    // The inner scope destroys this client before another opens the same folder. It must have
    // received all three pushes by then, because the position it leaves there decides what the
    // later client is sent.
    Client resume(front_.address(), resumeDir, THOST_TERT_RESUME, THOST_TERT_RESUME);
    ASSERT_TRUE(resume.Open());
    ASSERT_TRUE(resume.spi().WaitFor([&](const auto& calls) { return pushesIn(calls) >= 3; })) << "no position yet: all";
  }
  Client quick(front_.address(), dir_.Sub("quick-flow"), THOST_TERT_QUICK, THOST_TERT_QUICK);
  ASSERT_TRUE(quick.Open());

  // The order matters: `quick` is already logged in and gets this bulletin live, while `resumed`
  // opens afterwards and has to get it from the replay.
  ASSERT_EQ(front_.Ctl({"bulletin", "--exchange", "DCE", "--content", "new one"}).exit_code, 0);
  ASSERT_TRUE(quick.spi().WaitCount("OnRtnBulletin", 1));
  Client resumed(front_.address(), resumeDir, THOST_TERT_RESUME, THOST_TERT_RESUME);
  ASSERT_TRUE(resumed.Open());
  ASSERT_TRUE(resumed.spi().WaitCount("OnRtnBulletin", 1));
  // Each client has seen the new bulletin; a late old push would have come before it.
  EXPECT_EQ(pushes(quick), 1u) << "QUICK: only what was published after login";
  // Four pushes exist by now and the earlier client took three, so one is left; a replay from the
  // start would give 4.
  EXPECT_EQ(pushes(resumed), 1u) << "RESUME: only what came after the position kept in the flow folder";
  for (const auto& k : resumed.spi().Snapshot()) {
    if (k.name == "OnRtnBulletin") {
      // The old bulletin was for SHFE, so DCE proves that the single push is the new one and not a
      // repeat.
      EXPECT_STREQ(k.As<CThostFtdcBulletinField>().ExchangeID, "DCE");
    }
  }
}

class BusyDayTest : public FrontTest {
 protected:
  // The 2000 notices below hold at least 400 bytes of text each, 800,000 bytes in all, more than
  // twelve times this cap.
  std::vector<std::string> FrontArgs() const override { return {"--max-backlog-kb", "64"} ; }
};

// A login asking for the whole private flow of a day many times the backlog cap gets all of it,
// in order, at the pace its socket takes it, instead of being cut off as a client that does not
// read (on every reconnection).
TEST_F(BusyDayTest, ALoginReplaysADayOfAnySizeAtThePaceOfItsSocket) {
  constexpr int kNotices = 2000;
  // The front is started again with just the arguments passed here, so FrontArgs() must be handed
  // over or the small cap would be lost. The wrapper is needed because a fatal assertion inside
  // the helper returns from the helper alone, not from this test.
  ASSERT_NO_FATAL_FAILURE(RestartWithRows(front_, FrontArgs(), wire::kOnRtnTradingNotice, kNotices, [](int n, const std::string&) {
    CThostFtdcTradingNoticeInfoField t{};
    wire::SetText(t.BrokerID, "9999");
    wire::SetText(t.InvestorID, "100001");
    wire::SetText(t.FieldContent, "notice " + std::to_string(n) + std::string(400, '.'));
    // Rows are numbered from 1, which is what the order check below counts against.
    t.SequenceNo = n;
    return t;
  }));
  auto c = LoggedIn();
  ASSERT_TRUE(c->spi().WaitCount("OnRtnTradingNotice", kNotices));
  int expected = 1;
  for (const auto& k : c->spi().Snapshot())
    if (k.name == "OnRtnTradingNotice") {
      // Counting up on each notice catches gaps, repeats and swaps: were row 5 missing, row 6
      // would be compared with 5 and fail.
      EXPECT_EQ(k.As<CThostFtdcTradingNoticeInfoField>().SequenceNo, expected++);
    }
  // Without this, a client that was cut off and reconnected could still reach the total.
  EXPECT_EQ(c->spi().Count("OnFrontDisconnected"), 0u);

  // A push made while the replay runs comes after it, once.
  auto late = LoggedIn();
  ASSERT_EQ(front_.Ctl({"notice", "--investor", "100001", "--content", "late"}).exit_code, 0);
  ASSERT_TRUE(late->spi().WaitCount("OnRtnTradingNotice", kNotices + 1));
  ASSERT_TRUE(c->spi().WaitCount("OnRtnTradingNotice", kNotices + 1));
  // WaitCount is satisfied as soon as the number is reached, so a pause gives a duplicate time to
  // arrive before the exact count is checked.
  usleep(200000);
  EXPECT_EQ(late->spi().Count("OnRtnTradingNotice"), static_cast<std::size_t>(kNotices + 1));
  std::vector<std::string> contents;
  for (const auto& k : late->spi().Snapshot())
    if (k.name == "OnRtnTradingNotice") contents.push_back(k.As<CThostFtdcTradingNoticeInfoField>().FieldContent);
  // Fatal, because the lines below index into the list and need it to be full.
  ASSERT_EQ(contents.size(), static_cast<std::size_t>(kNotices + 1));
  EXPECT_EQ(contents.back(), "late");
  // Index 1999 is the last replayed row and index 2000 the late push. The first 11 characters are
  // "notice 2000", without the 400 dots of padding.
  EXPECT_EQ(contents[kNotices - 1].substr(0, 11), "notice 2000");
}

}  // namespace
}  // namespace orvex::test
