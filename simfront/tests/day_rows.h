// A front's day filled in its store while it is stopped: for tests of days too big to make with
// orders in a test's time.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "simfront/store/store.h"
#include "simfront/tests/harness.h"

namespace orvex::test {

// Stops `front`, adds `count` rows of `type` to investor 100001's private flow of the current day
// (row n's structure made by `make(n, day)`), and starts it again on its port with `args`. Call
// under ASSERT_NO_FATAL_FAILURE.
template <class Make>
void RestartWithRows(SimFront& front, const std::vector<std::string>& args, std::uint16_t type, int count,
                     const Make& make) {
  const int port = front.port();
  front.Stop();
  {
    std::string error;
    auto store = sim::Store::Open(front.data_dir() + "/simfront.db", &error, false);
    ASSERT_TRUE(store) << error;
    const std::string day = store->GetMeta("trading_day").value_or("");
    ASSERT_FALSE(day.empty());
    ASSERT_TRUE(store->Begin());
    for (int n = 1; n <= count; ++n) {
      const auto f = make(n, day);
      sim::FlowRow row;
      row.topic = sim::Topic::kPrivate;
      row.broker = "9999";
      row.investor = "100001";
      row.trading_day = day;
      row.type = type;
      row.body.assign(reinterpret_cast<const char*>(&f), sizeof(f));
      ASSERT_GT(store->flow().Append(row), 0);
    }
    ASSERT_TRUE(store->Commit());
  }
  ASSERT_TRUE(front.Start(args, port));
}

}  // namespace orvex::test
