// A front started for one test, and clients connected to it.
#pragma once

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "simfront/tests/harness.h"

namespace orvex::test {

class FrontTest : public ::testing::Test {
 protected:
  void SetUp() override { ASSERT_TRUE(front_.Start(FrontArgs())) << "the front did not start"; }
  // Extra command-line options of the front under test.
  virtual std::vector<std::string> FrontArgs() const { return {}; }

  std::unique_ptr<Client> NewClient(THOST_TE_RESUME_TYPE priv = THOST_TERT_RESTART,
                                    THOST_TE_RESUME_TYPE pub = THOST_TERT_RESTART) {
    return std::make_unique<Client>(front_.address(), dir_.Sub("flow" + std::to_string(++clients_)), priv, pub);
  }
  // A logged-in client of `investor`.
  std::unique_ptr<Client> LoggedIn(const std::string& investor = "100001", const std::string& password = kDemoPassword) {
    auto c = NewClient();
    EXPECT_TRUE(c->Open(investor, password)) << "login of " << investor;
    return c;
  }
  // Adds an account through ctl.
  void AddAccount(const std::string& investor, const std::string& password) {
    CtlResult r = front_.Ctl({"add-account", "--investor", investor}, password + "\n");
    ASSERT_EQ(r.exit_code, 0) << r.err;
  }

  TempDir dir_;
  SimFront front_{dir_.Sub("data")};
  int clients_ = 0;
};

}  // namespace orvex::test
