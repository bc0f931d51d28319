// A user starts the client, logs in against the simulated front and watches the account, the
// quote board and the lists follow what happens on the account.
#include <cstdlib>

#include "demo/ui/tests/e2e_fixture.h"

namespace orvex::client::ui {
namespace {

// The example host trades the same account in another process: it confirms the statement,
// places a filled and a resting order and cancels the resting one.
bool RunExampleHost(const std::string& front, const QString& dir) {
  const std::string command = "cd '" + dir.toStdString() + "' && timeout 120 '" ORVEX_EXAMPLE_HOST "' '" +
                              ORVEX_CTP_LIBRARY "' " + front + " " + orvex::test::kDemoPassword + " > host.out 2>&1";
  return std::system(command.c_str()) == 0;
}

class SessionE2E : public ClientOnFront {};

TEST_F(SessionE2E, LoggedInClientFollowsTheAccount) {
  StartClient({"--tick-ms", "50"});
  QTemporaryDir hostDir;
  ASSERT_TRUE(RunExampleHost(front_.address(), hostDir.path()));

  ASSERT_TRUE(client_->LogIn(orvex::test::kDemoPassword));
  EXPECT_EQ(W().Login(), nullptr);
  EXPECT_FALSE(client_->Ended());  // a login window closed by success does not end the program
  // The host confirmed today's statement: the query after login finds the confirmation.
  EXPECT_TRUE(testing::WaitFor([this] { return client_->Confirmed(); }));
  EXPECT_TRUE(testing::WaitFor([this] { return W().Account()->Account().Balance > 900000; }));

  // The quote board shows a listed contract, and its prices move.
  ASSERT_TRUE(client_->WaitMarket());
  const std::string current = client_->Current();
  EXPECT_FALSE(FindInstrument(W().Core().Lib(), current) == std::nullopt);
  const std::string firstUpdate = W().Core().Desk().Board().market.UpdateTime;
  const double firstPrice = W().Core().Desk().Board().market.LastPrice;
  EXPECT_TRUE(testing::WaitFor([&] {
    const auto& m = W().Core().Desk().Board().market;
    return std::string(m.UpdateTime) != firstUpdate && m.LastPrice != firstPrice;
  }));

  // Orders placed by the other process reach today's orders; its fills the positions.
  ASSERT_TRUE(testing::WaitFor([this] { return List(kTodayOrdersList).Count() >= 2; }));
  const int ordersBefore = List(kTodayOrdersList).Count();
  ASSERT_TRUE(RunExampleHost(front_.address(), hostDir.path()));
  EXPECT_TRUE(testing::WaitFor([&] { return List(kTodayOrdersList).Count() >= ordersBefore + 2; }));
  EXPECT_TRUE(testing::WaitFor([this] { return List(kPositionsList).Count() > 0; }));
  EXPECT_TRUE(client_->Prompts().informs.empty());
}

}  // namespace
}  // namespace orvex::client::ui
