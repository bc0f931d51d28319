// The password store against a real Secret Service (the test script starts one in a private
// session bus), and against a desktop without one.
#include "demo/core/secret_store.h"

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <cstdlib>

namespace orvex::client {
namespace {

// with_secret_service.sh marks the private bus it starts; without it the test runs on a bus
// address that leads nowhere, as on a desktop without a secret service.
bool InPrivateBus() { return std::getenv("ORVEX_IN_PRIVATE_BUS") != nullptr; }

TEST(KeychainStore, SavesLoadsAndErasesInTheSecretService) {
  if (!InPrivateBus()) GTEST_SKIP() << "needs with_secret_service.sh";
  auto store = MakeKeychainStore("orvex_demo_test");
  std::string error;
  ASSERT_TRUE(store->Save("9999:100001", "pass-word-1", &error)) << error;
  EXPECT_EQ(store->Load("9999:100001"), "pass-word-1");
  ASSERT_TRUE(store->Save("9999:100001", "pass-word-2", &error)) << error;
  EXPECT_EQ(store->Load("9999:100001"), "pass-word-2");
  EXPECT_EQ(store->Load("9999:100002"), std::nullopt);
  store->Erase("9999:100001");
  EXPECT_EQ(store->Load("9999:100001"), std::nullopt);
}

TEST(KeychainStore, WithoutASecretServiceNothingIsSaved) {
  if (InPrivateBus()) GTEST_SKIP() << "runs without a secret service";
  auto store = MakeKeychainStore("orvex_demo_test_absent");
  std::string error;
  EXPECT_FALSE(store->Save("9999:100001", "pass-word-1", &error));
  EXPECT_FALSE(error.empty());
  EXPECT_EQ(store->Load("9999:100001"), std::nullopt);
}

}  // namespace
}  // namespace orvex::client

int main(int argc, char** argv) {
  QCoreApplication app(argc, argv);
  ::testing::InitGoogleTest(&argc, argv);
  return RUN_ALL_TESTS();
}
