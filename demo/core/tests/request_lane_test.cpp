// The serial request path: busy answers are retried, refusals reported, orders go first; and
// the market poller that runs its rounds through it.
#include "demo/core/request_lane.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <functional>
#include <mutex>
#include <thread>
#include <vector>

#include "demo/core/client_core.h"
#include "demo/core/tests/fake_service.h"

namespace orvex::client {
namespace {

using namespace std::chrono_literals;

struct Reports {
  std::mutex mutex;
  std::vector<std::pair<std::string, std::int32_t>> seen;
  RequestLane::FailureReport Fn() {
    return [this](const std::string& name, std::int32_t r) {
      std::lock_guard lock(mutex);
      seen.emplace_back(name, r);
    };
  }
};

// The names of the steps that ran, in order.
struct StepLog {
  std::mutex mutex;
  std::vector<std::string> order;
  std::function<std::int32_t()> Note(std::string s) {
    return [this, s] {
      std::lock_guard lock(mutex);
      order.push_back(s);
      return 0;
    };
  }
  std::vector<std::string> Order() {
    std::lock_guard lock(mutex);
    return order;
  }
  bool Ran(const std::string& s) {
    const std::vector<std::string> now = Order();
    return std::find(now.begin(), now.end(), s) != now.end();
  }
};

LaneSettings Fast() { return LaneSettings{1, 4, 200}; }

TEST(RequestLane, BusyResultsAreSentAgainUntilAccepted) {
  Reports reports;
  RequestLane lane(reports.Fn(), Fast());
  std::vector<std::int32_t> answers = {-2, -3, -2, 0};
  std::atomic<int> calls = 0;
  auto result = lane.Run({"q", [&] { return answers[static_cast<std::size_t>(calls++)]; }});
  EXPECT_EQ(result.get(), 0);
  EXPECT_EQ(calls.load(), 4);
  EXPECT_TRUE(reports.seen.empty());
}

TEST(RequestLane, RefusalsAreReportedOnceAndBusyGivesUpInTheEnd) {
  Reports reports;
  RequestLane lane(reports.Fn(), Fast());
  std::atomic<int> refused = 0;
  EXPECT_EQ(lane.Run({"not logged in", [&] { return ++refused, -1; }}).get(), -1);
  EXPECT_EQ(refused.load(), 1);
  EXPECT_EQ(lane.Run({"always busy", [] { return -2; }}).get(), -2);
  ASSERT_EQ(reports.seen.size(), 2u);
  EXPECT_EQ(reports.seen[0], std::make_pair(std::string("not logged in"), -1));
  EXPECT_EQ(reports.seen[1], std::make_pair(std::string("always busy"), -2));
}

// A step that tells its own failure hears the final result only, and the lane reports nothing.
TEST(RequestLane, AStepsOwnFailureHandlerHearsTheFinalResultOnly) {
  Reports reports;
  RequestLane lane(reports.Fn(), Fast());
  std::vector<std::int32_t> answers = {-3, -3, 0, -1};
  std::atomic<int> calls = 0;
  std::mutex mutex;
  std::vector<std::int32_t> failures;
  const auto step = [&] {
    return LaneStep{"order", [&] { return answers[static_cast<std::size_t>(calls++)]; }, 0, [&](std::int32_t r) {
                      std::lock_guard lock(mutex);
                      failures.push_back(r);
                    }};
  };
  EXPECT_EQ(lane.Run(step()).get(), 0);  // turned away by the rate limit twice, then sent
  EXPECT_EQ(lane.Run(step()).get(), -1);
  std::lock_guard lock(mutex);
  EXPECT_EQ(failures, (std::vector<std::int32_t>{-1}));
  EXPECT_TRUE(reports.seen.empty());
}

TEST(RequestLane, StepsRunInOrderWithTheirPausesAndUrgentJobsFirst) {
  RequestLane lane(nullptr, Fast());
  StepLog log;
  auto note = [&](std::string s) { return log.Note(std::move(s)); };
  // The first job holds the lane while the rest are posted.
  lane.Post({LaneStep{"a1", note("a1"), 100}, LaneStep{"a2", note("a2")}});
  std::this_thread::sleep_for(20ms);
  lane.Post(LaneStep{"query", note("query")});
  lane.Post(LaneStep{"later", note("later")}, false, 1000);
  lane.Post(LaneStep{"order", note("order")}, true);
  lane.Run({"last", note("last")}).get();
  EXPECT_EQ(log.Order(), (std::vector<std::string>{"a1", "a2", "order", "query", "last"}));
  // A delayed job holds back no one, and runs when due.
  for (int i = 0; i < 200 && log.Order().size() < 6; ++i) std::this_thread::sleep_for(10ms);
  EXPECT_EQ(log.Order().back(), "later");
}

TEST(RequestLane, StopCancelsWhatWaitsAndInterruptsPauses) {
  RequestLane lane(nullptr, Fast());
  lane.Post(LaneStep{"long pause", [] { return 0; }, 60000});
  std::this_thread::sleep_for(20ms);
  auto waiting = lane.Run({"never", [] { return 0; }});
  const auto start = std::chrono::steady_clock::now();
  lane.Stop();
  EXPECT_LT(std::chrono::steady_clock::now() - start, 5s);
  EXPECT_EQ(waiting.get(), RequestLane::kCancelled);
  EXPECT_EQ(lane.Run({"after stop", [] { return 0; }}).get(), RequestLane::kCancelled);
}

// What was asked of an ending session is dropped: the waiting jobs and the rest of the running
// one, whose pause is cut short; what is posted after runs.
TEST(RequestLane, DroppedJobsNeverRunAndTheLaneGoesOn) {
  RequestLane lane(nullptr, Fast());
  StepLog log;
  auto note = [&](std::string s) { return log.Note(std::move(s)); };
  auto ran = [&](const std::string& s) { return log.Ran(s); };
  lane.Post({LaneStep{"a1", note("a1"), 60000}, LaneStep{"a2", note("a2")}});
  for (int i = 0; i < 500 && !ran("a1"); ++i) std::this_thread::sleep_for(2ms);
  ASSERT_TRUE(ran("a1"));
  auto waiting = lane.Run({"query", note("query")});
  lane.Post(LaneStep{"later", note("later")}, false, 50);
  lane.DropWaiting();
  EXPECT_EQ(waiting.get(), RequestLane::kCancelled);
  EXPECT_EQ(lane.Run({"logout", note("logout")}).get(), 0);
  std::this_thread::sleep_for(100ms);  // "later" would have been due
  EXPECT_EQ(log.Order(), (std::vector<std::string>{"a1", "logout"}));
}

// Each round asks for the market; the account or positions only while the desk has no
// refresh of that kind waiting, which would answer as fresh.
TEST(MarketPoller, LeavesOutWhatTheDeskAsksForAnyway) {
  test::FakeService fake;
  LibraryWrapper lib(fake.Object());
  RequestLane lane(nullptr, Fast());
  SessionState state;
  state.SetCurrentInstrument("SA701");
  std::atomic<bool> accountWaits = true;
  MarketPoller poller(lib, lane, state, [&](Refresh kind) { return kind == Refresh::Account && accountWaits; }, 1);
  poller.Start();
  const auto waitFor = [&](const std::string& call, std::size_t n) {
    for (int i = 0; i < 2500 && fake.Library().Count(call) < n; ++i) std::this_thread::sleep_for(2ms);
    return fake.Library().Count(call) >= n;
  };
  ASSERT_TRUE(waitFor("ReqQryDepthMarketData SA701", 3));
  EXPECT_EQ(fake.Library().Count("ReqQryTradingAccount"), 0u);
  EXPECT_GE(fake.Library().Count("ReqQryInvestorPosition"), 2u);
  accountWaits = false;
  EXPECT_TRUE(waitFor("ReqQryTradingAccount", 1));
  poller.Stop();
  EXPECT_FALSE(poller.Running());
}

}  // namespace
}  // namespace orvex::client
