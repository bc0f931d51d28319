// Durability rounds: sessions pipeline orders into a front, which is killed (SIGKILL) at a moment
// of each round's choosing: with groups on the commit thread, with the write-ahead log past the
// checkpointer's mark, with both journals holding rows (the switch), at random. After each kill
// the front starts again on the same folder; every return any session received in any round is
// then in the store, byte for byte, and the flow is numbered 1..N with no gap and no repeat.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <chrono>
#include <cstddef>
#include <cstdio>
#include <cstring>
#include <ctime>
#include <functional>
#include <map>
#include <optional>
#include <random>
#include <string>
#include <vector>

#include "sdk/tests/crowd.h"
#include "simfront/market/calendar.h"
#include "simfront/market/refdata.h"
#include "simfront/store/store.h"
#include "simfront/tests/front_fixture.h"

namespace orvex::test {
namespace {

constexpr std::size_t kLinks = 8;
constexpr int kInFlight = 4;  // orders a link keeps going
constexpr const char* kPassword = "rounds-pass-1";
using Clock = std::chrono::steady_clock;

std::string InvestorOf(std::size_t link) { return std::to_string(700001 + link); }

std::uint64_t SizeOf(const std::string& path) {
  struct stat st {};
  return ::stat(path.c_str(), &st) == 0 ? static_cast<std::uint64_t>(st.st_size) : 0;
}

class KillRoundsTest : public FrontTest {
 protected:
  void SetUp() override {
    FrontTest::SetUp();
    const sim::Universe u = sim::BuildUniverse(sim::TradingDayAt(std::time(nullptr)), 20260101);
    for (const auto& i : u.instruments)
      if (std::string(i.field.ProductID) == "rb") rb_ = i.field.InstrumentID, lower_ = i.market.LowerLimitPrice;
    ASSERT_FALSE(rb_.empty());
    for (std::size_t k = 0; k < kLinks; ++k) ASSERT_NO_FATAL_FAILURE(AddAccount(InvestorOf(k), kPassword));
  }
  std::vector<std::string> FrontArgs() const override { return {"--tick-ms", "0"}; }

  // An order that never trades (a buy at the lower limit, immediate or cancel: three returns),
  // or every eighth one refused (an instrument that does not exist: an error return).
  CThostFtdcInputOrderField Order(std::size_t link, int ref) const {
    CThostFtdcInputOrderField q{};
    wire::SetText(q.BrokerID, "9999");
    wire::SetText(q.InvestorID, InvestorOf(link));
    wire::SetText(q.InstrumentID, ref % 8 == 0 ? "no-such" : rb_);
    wire::SetText(q.OrderRef, std::to_string(ref));
    q.OrderPriceType = THOST_FTDC_OPT_LimitPrice;
    q.Direction = THOST_FTDC_D_Buy;
    q.CombOffsetFlag[0] = THOST_FTDC_OF_Open;
    q.CombHedgeFlag[0] = THOST_FTDC_HF_Speculation;
    q.LimitPrice = lower_;
    q.VolumeTotalOriginal = 1;
    q.TimeCondition = THOST_FTDC_TC_IOC;
    q.VolumeCondition = THOST_FTDC_VC_AV;
    q.ContingentCondition = THOST_FTDC_CC_Immediately;
    return q;
  }

  // Orders flow until `due()` (or a limit of time), then the front is killed; the private
  // returns received go into `seen` by sequence number. False when `due` never came.
  bool RunUntilKilled(const std::function<bool(std::size_t)>& due) {
    Crowd crowd(front_.port());
    std::string why;
    if (!crowd.Connect(kLinks) || !crowd.LogIn(0, kLinks, InvestorOf, kPassword, 8, std::chrono::seconds(60), &why)) {
      ADD_FAILURE() << "login: " << why;
      return false;
    }
    std::vector<int> refs(kLinks, 0), going(kLinks, 0);
    const auto send = [&](std::size_t k) {
      while (going[k] < kInFlight && crowd.Send(k, wire::kReqOrderInsert, Order(k, ++refs[k]), refs[k])) ++going[k];
    };
    std::size_t received = 0;
    const auto on = [&](std::size_t k, const wire::Frame& f) {
      // A refused order is answered, and the next one goes.
      if (f.header.type == wire::kRspOrderInsert && f.header.error_id != 0 && --going[k] >= 0) send(k);
      if ((f.header.flags & wire::kPrivateTopic) == 0 || f.body == nullptr) return;
      ++received;
      std::string body(f.body, f.body_size);
      if (f.header.type == wire::kOnErrRtnOrderInsert) {
        // Kept as its error block, then its structure.
        CThostFtdcRspInfoField info{};
        info.ErrorID = f.header.error_id;
        if (f.info != nullptr) std::memcpy(info.ErrorMsg, f.info, wire::kInfoSize);
        body.insert(0, reinterpret_cast<const char*>(&info), sizeof(info));
      }
      // The structure sits in the read buffer without its alignment: its status is copied out.
      char status = 0;
      if (f.header.type == wire::kOnRtnOrder && f.body_size == sizeof(CThostFtdcOrderField))
        std::memcpy(&status, f.body + offsetof(CThostFtdcOrderField, OrderStatus), 1);
      if (status == THOST_FTDC_OST_Canceled) --going[k];
      const auto [it, fresh] = seen_.emplace(f.header.ref, body);
      if (!fresh) ADD_FAILURE() << "return " << f.header.ref << " received twice";
      send(k);
    };
    for (std::size_t k = 0; k < kLinks; ++k) send(k);
    const auto until = Clock::now() + std::chrono::seconds(60);
    bool came = false;
    while (!(came = due(received)) && Clock::now() < until) crowd.Pump(1, on);
    front_.Kill9();
    for (int i = 0; i < 20; ++i) crowd.Pump(1, on);  // what was already on its way
    return came;
  }

  // Starts the front on the killed one's folder and stops it; every return seen is in its store.
  void ExpectEverySeenReturnStored() {
    ASSERT_TRUE(front_.Start(FrontArgs())) << "the start after the kill: " << front_.LogText();
    front_.Stop();
    std::string error;
    auto store = sim::Store::Open(front_.data_dir() + "/simfront.db", &error, false);
    ASSERT_TRUE(store) << error;
    const auto rows = store->flow().ReadPrivateDay(store->GetMeta("trading_day").value_or(""));
    ASSERT_TRUE(rows.ok) << store->last_error();
    std::map<std::int64_t, const sim::FlowRow*> stored;
    for (std::size_t i = 0; i < rows.size(); ++i) {
      ASSERT_EQ(rows[i].seq, static_cast<std::int64_t>(i + 1)) << "the flow numbered with a gap or a repeat";
      stored[rows[i].seq] = &rows[i];
    }
    std::size_t missing = 0, differ = 0;
    for (const auto& [seq, body] : seen_) {
      auto it = stored.find(seq);
      if (it == stored.end()) ++missing;
      else if (it->second->body != body) ++differ;
    }
    EXPECT_EQ(missing, 0u) << "of " << seen_.size() << " returns received";
    EXPECT_EQ(differ, 0u) << "of " << seen_.size() << " returns received";
    std::printf("  %zu returns received so far, %zu rows stored\n", seen_.size(), rows.size());
  }

  std::string rb_;
  double lower_ = 0;
  std::map<std::int64_t, std::string> seen_;  // by sequence number, over all rounds
};

TEST_F(KillRoundsTest, EveryReturnReceivedSurvivesAKillAtAnyMoment) {
  const std::string db = front_.data_dir() + "/simfront.db";
  const auto seed = static_cast<unsigned>(std::time(nullptr));
  std::printf("moments drawn from seed %u\n", seed);
  std::mt19937 random(seed);
  // A moment drawn from [lo, hi] ms after `from` first holds.
  const auto after_ms = [&](int lo, int hi, std::function<bool(std::size_t)> from) {
    const auto wait = std::chrono::milliseconds(std::uniform_int_distribution<int>(lo, hi)(random));
    return [wait, from, at = std::optional<Clock::time_point>()](std::size_t received) mutable {
      if (!at && from(received)) at = Clock::now() + wait;
      return at && Clock::now() >= *at;
    };
  };
  const auto returns = [](std::size_t received) { return received > 0; };
  const struct {
    const char* what;
    std::function<bool(std::size_t)> due;
  } rounds[] = {
      {"after the first returns", [](std::size_t received) { return received >= 200; }},
      {"soon after the log reached the checkpointer's mark",
       after_ms(0, 300, [&](std::size_t) { return SizeOf(db + "-wal") >= (4u << 20); })},
      {"with both journals holding rows: the switch", [&](std::size_t) {
         return SizeOf(db + ".flow") > 0 && SizeOf(db + ".flow.2") > 0;
       }},
      {"at a random moment", after_ms(50, 800, returns)},
      {"at a random moment", after_ms(50, 800, returns)},
  };
  for (std::size_t r = 0; r < std::size(rounds); ++r) {
    SCOPED_TRACE(rounds[r].what);
    std::printf("round %zu: killed %s\n", r + 1, rounds[r].what);
    if (r > 0) {
      ASSERT_TRUE(front_.Start(FrontArgs()));
    }
    const bool came = RunUntilKilled(rounds[r].due);
    if (!came) std::printf("  (the moment did not come in time: killed at the limit)\n");
    ASSERT_NO_FATAL_FAILURE(ExpectEverySeenReturnStored());
  }
}

}  // namespace
}  // namespace orvex::test
