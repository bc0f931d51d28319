// The keyed rows and the scroll window of a list.
#include "demo/core/row_store.h"

#include <gtest/gtest.h>

namespace orvex::client {
namespace {

TEST(RowStore, KeyedRowsReplaceUnkeyedRowsAppend) {
  RowStore rows;
  rows.Put("a|1@_K1");
  rows.Put("same");
  rows.Put("same");
  EXPECT_EQ(rows.Put("b|2@_K1"), RowStore::PutResult::Replaced);
  ASSERT_EQ(rows.Count(), 3);
  EXPECT_EQ(rows.At(1), "b|2@_K1");
  // An exact key: K1 does not match K10.
  EXPECT_EQ(rows.Put("c@_K10"), RowStore::PutResult::Appended);
  EXPECT_EQ(rows.Count(), 4);
}

TEST(RowStore, SelectedRowFollowsReplaceAndRemove) {
  RowStore rows;
  for (const char* r : {"x@_A", "y@_B", "z@_C"}) rows.Put(r);
  rows.Select(3);
  rows.Put("z2@_C");
  EXPECT_EQ(rows.SelectedText(), "z2@_C");
  EXPECT_TRUE(rows.Remove("A"));
  EXPECT_EQ(rows.Selected(), 2);
  EXPECT_EQ(rows.SelectedText(), "z2@_C");
  rows.Put("y2@_B");  // keys still find their rows after the shift
  EXPECT_EQ(rows.At(1), "y2@_B");
  EXPECT_FALSE(rows.Remove("A"));
  rows.Clear();
  EXPECT_EQ(rows.Selected(), -1);
  EXPECT_EQ(rows.SelectedText(), "");
  // After a clear a key is appended again, then replaced.
  rows.Put("n@_B");
  rows.Put("m@_B");
  EXPECT_EQ(rows.Count(), 1);
}

TEST(RowStore, SetRowsScrollsToTheEndAndClearsTheSelection) {
  RowStore rows;
  rows.Put("old@_A");
  rows.Select(1);
  rows.SetRows({"a@_A", "b@_B", "c"});
  EXPECT_EQ(rows.Selected(), -1);
  EXPECT_EQ(rows.Position(), 3);
  rows.Put("a2@_A");
  EXPECT_EQ(rows.Count(), 3);
  rows.SetRows({});
  EXPECT_EQ(rows.Position(), 1);
}

TEST(RowStore, WheelStopsAtThePageAndTheLastRow) {
  RowStore rows;
  rows.SetPageSize(10);
  for (int i = 1; i <= 30; ++i) rows.Put("r" + std::to_string(i));
  EXPECT_EQ(rows.Position(), 30);
  EXPECT_FALSE(rows.ScrollTo(31));
  for (int i = 0; i < 40; ++i) rows.ScrollTo(rows.Position() - 1);
  EXPECT_EQ(rows.Position(), 10);
  EXPECT_EQ(rows.FirstShown(), 1);
  for (int i = 0; i < 40; ++i) rows.ScrollTo(rows.Position() + 1);
  EXPECT_EQ(rows.Position(), 30);
  EXPECT_EQ(rows.FirstShown(), 21);
  // Below the last row there is no row.
  EXPECT_EQ(rows.RowAt(0, 20), 21);
  EXPECT_EQ(rows.RowAt(10 * 20, 20), -1);
}

}  // namespace
}  // namespace orvex::client
