/*
 * Runs Wait and Connect against real sockets: a waker's socket is polled before a signal, after it
 * and once drained, and Connect meets a refusal and an unresolvable name. Both Connect tests pass
 * an unsignalled waker and a false flag, so no stop request can explain kNoSocket.
 */
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>

#include "platform/net.h"

namespace orvex::platform::net {
namespace {

using Clock = std::chrono::steady_clock;

TEST(Waker, ASignalEndsAWaitUntilDrained) {
  Waker waker;
  ASSERT_TRUE(waker.ok());
  WaitItem item{waker.socket(), kReadable, 0};
  EXPECT_EQ(Wait(&item, 1, 0), 0) << "not signalled yet";
  waker.Signal();
  waker.Signal();  // two signals before a drain count once
  EXPECT_EQ(Wait(&item, 1, 1000), 1);
  EXPECT_TRUE(item.got & kReadable);
  waker.Drain();
  const auto start = Clock::now();
  EXPECT_EQ(Wait(&item, 1, 50), 0) << "drained";
  // The 10 ms below the requested 50 leave room for coarse system timers.
  EXPECT_GE(Clock::now() - start, std::chrono::milliseconds(40)) << "the wait lasted its timeout";
}

TEST(Connect, ARefusedConnectionFailsAtOnce) {
  // Port 1 of the loopback address: nothing listens there, the system refuses at once.
  Waker stop;
  const std::atomic<bool> stopping{false};
  const auto start = Clock::now();
  EXPECT_EQ(Connect("127.0.0.1", "1", 3000, stop, stopping), kNoSocket);
  // Returning kNoSocket after the full 3000 ms would pass the check above but fail here.
  EXPECT_LT(Clock::now() - start, std::chrono::milliseconds(2500)) << "not after the whole timeout";
}

TEST(Connect, AnUnknownHostFails) {
  Waker stop;
  const std::atomic<bool> stopping{false};
  // The .invalid domain is reserved and never resolves, so the port is irrelevant.
  EXPECT_EQ(Connect("no-such-host.invalid", "10130", 1000, stop, stopping), kNoSocket);
}

}  // namespace
}  // namespace orvex::platform::net
