// The library wrapper: the null service, and the argument forms of the order methods.
#include "demo/core/library_wrapper.h"

#include <gtest/gtest.h>

#include "ThostFtdcUserApiDataType.h"
#include "demo/core/gbk.h"
#include "demo/core/tests/fake_service.h"

namespace orvex::client {
namespace {

// Constructing the wrapper with a path that cannot be loaded leaves it unbound. Callers may then
// rely on integer results of 0, empty texts and out-parameters that are still written.
TEST(LibraryWrapper, WithoutTheLibraryEveryMethodDoesNothing) {
  LibraryWrapper lib("/nonexistent/liborvex_ctp.so");
  EXPECT_FALSE(lib.Bound());
  EXPECT_EQ(lib.MessageHandlerExport(), nullptr);
  EXPECT_EQ(lib.Initialize("flow/", "data/", nullptr, 1, 0, 1), 0);
  EXPECT_EQ(lib.Connect("tcp://127.0.0.1:1", "a", "b", "9999", "100001"), 0);
  EXPECT_EQ(lib.BuyOpen("SA609", "", "1", "8888", 1, 1, 0), 0);
  EXPECT_EQ(lib.GetApiVersion(), "");
  EXPECT_EQ(lib.GetLibraryVersion(), "");
  // A non-null start value that is never dereferenced, so the nullptr check below proves that the
  // call wrote to it.
  void* block = reinterpret_cast<void*>(1);
  EXPECT_EQ(lib.GetCachedProducts("", "", &block), 0);
  EXPECT_EQ(block, nullptr);
  // Preset for the same reason: a failed call has to clear the text, not leave old content behind.
  std::string text = "x";
  EXPECT_FALSE(lib.SettlementText("20260612", &text));
  EXPECT_EQ(text, "");
  lib.ReleaseBlock(nullptr);
}

// A fake service records six orders, and the test compares attributes the callers did not spell
// out, such as price type, goodForDay and stop price.
TEST(LibraryWrapper, OrderMethodsFixTheCtpAttributes) {
  test::FakeService fake;
  LibraryWrapper lib(fake.Object());
  // The last argument asks for immediate execution: 1 here is expected as ORVEX_FILL_AND_KILL,
  // while 0 in the next call is expected as 1.
  lib.SellClose("SA609", "", "ref1", "8888", 3512.2, 2, 1);
  lib.BuyOpen("SA609", "", "ref2", "8888", 3512.2, 2, 0);
  lib.StopLossOrder("SA609", "CZCE", "ref3", "8888", 3120.0, 1, THOST_FTDC_D_Sell);
  lib.TakeProfitOrder("SA609", "CZCE", "ref4", "8888", 3300.0, 1, THOST_FTDC_D_Buy);
  lib.ConditionalOrder("SA609", "", "ref5", "8888", 3000, 1, THOST_FTDC_D_Buy, THOST_FTDC_OF_Close,
                       THOST_FTDC_CC_LastPriceGreaterThanStopPrice, 2990);
  lib.BuyOpen("纯碱", "", "", "", 1, 1, 0);  // texts go out as GBK, empty ones as ""
  const auto& o = fake.Library().orders;
  // ASSERT stops the test here, because the indexing below would run past the end if an order were
  // missing.
  ASSERT_EQ(o.size(), 6u);
  struct Want {
    int direction, offset, goodForDay, condition;
    double stop;
  };
  // Rows stand in the order of the calls above.
  const Want want[] = {
      // 即报即撤: fill-and-kill.
      {THOST_FTDC_D_Sell, THOST_FTDC_OF_Close, ORVEX_FILL_AND_KILL, THOST_FTDC_CC_Immediately, 0},
      {THOST_FTDC_D_Buy, THOST_FTDC_OF_Open, 1, THOST_FTDC_CC_Immediately, 0},
      {THOST_FTDC_D_Sell, THOST_FTDC_OF_Close, 1, THOST_FTDC_CC_Touch, 3120.0},
      {THOST_FTDC_D_Buy, THOST_FTDC_OF_Close, 1, THOST_FTDC_CC_TouchProfit, 3300.0},
      {THOST_FTDC_D_Buy, THOST_FTDC_OF_Close, 1, THOST_FTDC_CC_LastPriceGreaterThanStopPrice, 2990},
  };
  for (std::size_t i = 0; i < 5; ++i) {
    EXPECT_EQ(o[i].direction, want[i].direction) << i;
    EXPECT_EQ(o[i].offset, want[i].offset) << i;
    EXPECT_EQ(o[i].goodForDay, want[i].goodForDay) << i;
    EXPECT_EQ(o[i].condition, want[i].condition) << i;
    EXPECT_EQ(o[i].stopPrice, want[i].stop) << i;
    EXPECT_EQ(o[i].priceType, THOST_FTDC_OPT_LimitPrice) << i;
  }
  EXPECT_EQ(o[0].limitPrice, 3512.2);
  EXPECT_EQ(o[0].volume, 2);
  EXPECT_EQ(o[0].orderRef, "ref1");
  EXPECT_EQ(o[5].instrument, Utf8ToGbk("纯碱"));
  EXPECT_EQ(o[5].orderRef, "");
}

}  // namespace
}  // namespace orvex::client
