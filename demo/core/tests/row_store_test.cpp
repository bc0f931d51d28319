// The keyed rows and the scroll window of a list.
#include "demo/core/row_store.h"

#include <gtest/gtest.h>

namespace orvex::client {
namespace {

TEST(RowStore, KeyedRowsReplaceUnkeyedRowsAppend) {
  RowStore rows;
  rows.Put("K1", "a|1");
  rows.Put("", "same");
  rows.Put("", "same");
  const auto placed = rows.Put("K1", "b|2");
  EXPECT_EQ(placed.result, RowStore::PutResult::Replaced);
  EXPECT_EQ(placed.index, 0u);
  ASSERT_EQ(rows.Count(), 3);
  EXPECT_EQ(rows.At(1), "b|2");
  // An exact key: K1 does not match K10, and a key is compared as it was given.
  EXPECT_EQ(rows.Put("K10", "c").result, RowStore::PutResult::Appended);
  EXPECT_EQ(rows.Put("a|b@c", "d").result, RowStore::PutResult::Appended);
  EXPECT_EQ(rows.Remove("a|b@c"), 4);
  EXPECT_EQ(rows.Count(), 4);
}

TEST(RowStore, SelectedRowFollowsReplaceAndRemove) {
  RowStore rows;
  for (const char* k : {"A", "B", "C"}) rows.Put(k, std::string("row ") + k);
  rows.Select(3);
  rows.Put("C", "z2");
  EXPECT_EQ(rows.SelectedText(), "z2");
  EXPECT_EQ(rows.Remove("A"), 0);
  EXPECT_EQ(rows.Selected(), 2);
  EXPECT_EQ(rows.SelectedText(), "z2");
  rows.Put("B", "y2");  // keys still find their rows after the shift
  EXPECT_EQ(rows.At(1), "y2");
  EXPECT_EQ(rows.KeyAt(2), "C");
  EXPECT_EQ(rows.Remove("A"), -1);
  rows.Clear();
  EXPECT_EQ(rows.Selected(), -1);
  EXPECT_EQ(rows.SelectedText(), "");
  // After a clear a key is appended again, then replaced.
  rows.Put("B", "n");
  rows.Put("B", "m");
  EXPECT_EQ(rows.Count(), 1);
}

TEST(RowStore, SetRowsScrollsToTheEndAndClearsTheSelection) {
  RowStore rows;
  rows.Put("A", "old");
  rows.Select(1);
  rows.SetRows({{"A", "a"}, {"B", "b"}, {"", "c"}, {"A", "a again"}});
  EXPECT_EQ(rows.Selected(), -1);
  EXPECT_EQ(rows.Position(), 3);
  EXPECT_EQ(rows.At(1), "a again");  // a key met twice keeps one row, with the later text
  rows.Put("A", "a2");
  EXPECT_EQ(rows.Count(), 3);
  rows.SetRows({});
  EXPECT_EQ(rows.Position(), 1);
}

TEST(RowStore, WheelStopsAtThePageAndTheLastRow) {
  RowStore rows;
  rows.SetPageSize(10);
  for (int i = 1; i <= 30; ++i) rows.Put("", "r" + std::to_string(i));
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
