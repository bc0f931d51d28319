// A thousand connections to one front: fifty investors with twenty sessions each, driven as raw
// protocol clients from the test's thread. Each session gets the answers to its own requests and
// the returns of its own investor, all of them and no others; closing half of the connections
// leaves the other half served.
#include <gtest/gtest.h>
#include <sys/resource.h>

#include <algorithm>
#include <cstring>
#include <ctime>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "sdk/tests/crowd.h"
#include "simfront/market/calendar.h"
#include "simfront/market/refdata.h"
#include "simfront/tests/front_fixture.h"

namespace orvex::test {
namespace {

// A frame's structure, copied out: a body sits in the read buffer without its structure's alignment.
template <class S>
S BodyOf(const wire::Frame& f) {
  S s{};
  std::memcpy(&s, f.body, std::min(sizeof(S), static_cast<std::size_t>(f.body_size)));
  return s;
}

constexpr std::size_t kInvestors = 50;
constexpr std::size_t kPerInvestor = 20;
constexpr std::size_t kLinks = kInvestors * kPerInvestor;
constexpr const char* kPassword = "crowd-pass-1";
// Order references: the round's base plus the link; refused orders another million up.
constexpr int kRefused = 1000000;

std::string InvestorOf(std::size_t link) { return std::to_string(600001 + link % kInvestors); }

// What one link was sent, by order reference.
struct Seen {
  std::set<std::string> orders;    // OnRtnOrder
  std::set<std::string> refusals;  // OnErrRtnOrderInsert
  std::multiset<std::string> answers;  // OnRspOrderInsert
  std::vector<std::string> foreign;    // returns of another investor
};

class ManySessionsTest : public FrontTest {
 protected:
  void SetUp() override {
    rlimit fds{};
    getrlimit(RLIMIT_NOFILE, &fds);
    fds.rlim_cur = fds.rlim_max;  // a descriptor per link
    setrlimit(RLIMIT_NOFILE, &fds);
    FrontTest::SetUp();
    const sim::Universe u = sim::BuildUniverse(sim::TradingDayAt(std::time(nullptr)), 20260101);
    for (const auto& i : u.instruments)
      if (std::string(i.field.ProductID) == "rb") rb_ = i.field.InstrumentID, lower_ = i.market.LowerLimitPrice;
    ASSERT_FALSE(rb_.empty());
    for (std::size_t i = 0; i < kInvestors; ++i) ASSERT_NO_FATAL_FAILURE(AddAccount(InvestorOf(i), kPassword));
    crowd_ = std::make_unique<Crowd>(front_.port());
    ASSERT_TRUE(crowd_->Connect(kLinks)) << "connections";
    std::string why;
    ASSERT_TRUE(crowd_->LogIn(0, kLinks, InvestorOf, kPassword, 16, std::chrono::seconds(120), &why)) << why;
  }
  std::vector<std::string> FrontArgs() const override { return {"--max-connections", "1100", "--tick-ms", "0"}; }

  // A buy at the lower limit, immediate or cancel: returns, never a trade.
  CThostFtdcInputOrderField Order(std::size_t link, int ref, bool refused) const {
    CThostFtdcInputOrderField q{};
    wire::SetText(q.BrokerID, "9999");
    wire::SetText(q.InvestorID, InvestorOf(link));
    wire::SetText(q.InstrumentID, refused ? "no-such" : rb_);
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

  // Each link of `placing` places an order that is taken and one that is refused; what every
  // link was sent, once each has what it should, and what came just after.
  std::vector<Seen> Round(int base, const std::vector<std::size_t>& placing) {
    std::vector<Seen> seen(crowd_->size());
    std::map<std::string, std::size_t> per_investor;
    for (std::size_t k : placing) {
      ++per_investor[InvestorOf(k)];
      EXPECT_TRUE(crowd_->Send(k, wire::kReqOrderInsert, Order(k, base + static_cast<int>(k), false), 10));
      EXPECT_TRUE(crowd_->Send(k, wire::kReqOrderInsert, Order(k, base + kRefused + static_cast<int>(k), true), 11));
    }
    const auto record = [&](std::size_t k, const wire::Frame& f) {
      Seen& s = seen[k];
      if (f.body == nullptr) return;
      if (f.header.type == wire::kRspOrderInsert) s.answers.insert(BodyOf<CThostFtdcInputOrderField>(f).OrderRef);
      if (f.header.type == wire::kOnRtnOrder) {
        const auto o = BodyOf<CThostFtdcOrderField>(f);
        s.orders.insert(o.OrderRef);
        if (o.InvestorID != InvestorOf(k)) s.foreign.push_back(std::string("order of ") + o.InvestorID);
      }
      if (f.header.type == wire::kOnErrRtnOrderInsert) {
        const auto o = BodyOf<CThostFtdcInputOrderField>(f);
        s.refusals.insert(o.OrderRef);
        if (o.InvestorID != InvestorOf(k)) s.foreign.push_back(std::string("refusal of ") + o.InvestorID);
      }
    };
    const auto complete = [&] {
      for (std::size_t k : placing) {
        const std::size_t want = per_investor[InvestorOf(k)];
        if (seen[k].orders.size() < want || seen[k].refusals.size() < want || seen[k].answers.empty()) return false;
      }
      return true;
    };
    EXPECT_TRUE(crowd_->PumpUntil(complete, std::chrono::seconds(30), record)) << "returns missing";
    for (int i = 0; i < 20; ++i) crowd_->Pump(10, record);  // anything misrouted comes with the rest
    return seen;
  }

  // Every link of `placing` got the answer to its own refused order, and the returns of every
  // order of its investor placed in the round, and nothing else.
  void ExpectOwn(int base, const std::vector<std::size_t>& placing, const std::vector<Seen>& seen) {
    std::map<std::string, Seen> due;  // per investor
    for (std::size_t k : placing) {
      due[InvestorOf(k)].orders.insert(std::to_string(base + static_cast<int>(k)));
      due[InvestorOf(k)].refusals.insert(std::to_string(base + kRefused + static_cast<int>(k)));
    }
    int wrong = 0;
    for (std::size_t k : placing) {
      const Seen& s = seen[k];
      const Seen& d = due[InvestorOf(k)];
      const bool ok = s.foreign.empty() && s.orders == d.orders && s.refusals == d.refusals &&
                      s.answers == std::multiset<std::string>{std::to_string(base + kRefused + static_cast<int>(k))};
      if (!ok && ++wrong <= 3)
        ADD_FAILURE() << "link " << k << " of " << InvestorOf(k) << ": " << s.orders.size()
                                     << " order returns of " << d.orders.size() << ", " << s.refusals.size()
                                     << " refusals of " << d.refusals.size() << ", " << s.answers.size()
                                     << " answers, " << s.foreign.size() << " of other investors"
                      << (s.foreign.empty() ? "" : " (" + s.foreign.front() + ")");
    }
    EXPECT_EQ(wrong, 0) << "links with returns not their own";
  }

  std::unique_ptr<Crowd> crowd_;
  std::string rb_;
  double lower_ = 0;
};

std::vector<std::size_t> AllLinks() {
  std::vector<std::size_t> v(kLinks);
  for (std::size_t k = 0; k < kLinks; ++k) v[k] = k;
  return v;
}

TEST_F(ManySessionsTest, EachSessionGetsItsOwnAnswersAndItsOwnInvestorsReturnsOnly) {
  const auto all = AllLinks();
  ExpectOwn(2000000, all, Round(2000000, all));
}

// Half of every investor's sessions closed, and every session of the first five investors: the
// rest still place orders and get their returns. Sessions that log in after them, in the place of
// those closed, get none of the closed ones' investors' returns but their own investor's.
TEST_F(ManySessionsTest, ClosingHalfTheConnectionsLeavesTheOtherHalfServed) {
  ExpectOwn(2000000, AllLinks(), Round(2000000, AllLinks()));
  std::vector<std::size_t> placing;
  for (std::size_t k = 0; k < kLinks; ++k) {
    if ((k / kInvestors) % 2 == 1 || k % kInvestors < 5) {
      crowd_->Close(k);
    } else {
      placing.push_back(k);
    }
  }
  ASSERT_GE(placing.size(), kLinks * 2 / 5);
  const std::size_t later = kInvestors * 4;
  ASSERT_TRUE(crowd_->Connect(later));
  std::string why;
  ASSERT_TRUE(crowd_->LogIn(kLinks, kLinks + later, InvestorOf, kPassword, 16, std::chrono::seconds(60), &why)) << why;
  for (std::size_t k = kLinks; k < kLinks + later; ++k) placing.push_back(k);
  ExpectOwn(4000000, placing, Round(4000000, placing));
  for (std::size_t k : placing) EXPECT_FALSE(crowd_->cut(k)) << "link " << k << " cut by the front";
}

}  // namespace
}  // namespace orvex::test
