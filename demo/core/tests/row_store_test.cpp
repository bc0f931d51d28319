// The keyed rows and the scroll window of a list.
#include "demo/core/row_store.h"

#include <gtest/gtest.h>

namespace orvex::client {
namespace {

// One cell per "|"-separated part: "a|1" is the row of cells "a" and "1".
Cells Row(const std::string& text) {
  Cells cells;
  std::size_t start = 0;
  for (;;) {
    const std::size_t bar = text.find('|', start);
    cells.push_back(Cell{text.substr(start, bar == std::string::npos ? std::string::npos : bar - start)});
    if (bar == std::string::npos) return cells;
    start = bar + 1;
  }
}
std::string TextAt(const RowStore& rows, int number) { return JoinedText(rows.At(number)); }

TEST(RowStore, KeyedRowsReplaceUnkeyedRowsAppend) {
  RowStore rows;
  rows.Put("K1", Row("a|1"));
  rows.Put("", Row("same"));
  rows.Put("", Row("same"));
  const auto placed = rows.Put("K1", Row("b|2"));
  EXPECT_EQ(placed.result, RowStore::PutResult::Replaced);
  EXPECT_EQ(placed.index, 0u);
  ASSERT_EQ(rows.Count(), 3);
  EXPECT_EQ(TextAt(rows, 1), "b|2");
  // An exact key: K1 does not match K10, and a key is compared as it was given.
  EXPECT_EQ(rows.Put("K10", Row("c")).result, RowStore::PutResult::Appended);
  EXPECT_EQ(rows.Put("a|b@c", Row("d")).result, RowStore::PutResult::Appended);
  EXPECT_EQ(rows.Remove("a|b@c"), 4);
  EXPECT_EQ(rows.Count(), 4);
}

TEST(RowStore, SelectedRowFollowsReplaceAndRemove) {
  RowStore rows;
  for (const char* k : {"A", "B", "C"}) rows.Put(k, Row(std::string("row ") + k));
  rows.Select(3);
  rows.Put("C", Row("z2"));
  EXPECT_EQ(rows.SelectedText(), "z2");
  EXPECT_EQ(rows.Remove("A"), 0);
  EXPECT_EQ(rows.Selected(), 2);
  EXPECT_EQ(rows.SelectedText(), "z2");
  rows.Put("B", Row("y2"));  // keys still find their rows after the shift
  EXPECT_EQ(TextAt(rows, 1), "y2");
  EXPECT_EQ(rows.KeyAt(2), "C");
  EXPECT_EQ(rows.Remove("A"), -1);
  rows.Clear();
  EXPECT_EQ(rows.Selected(), -1);
  EXPECT_EQ(rows.SelectedText(), "");
  // After a clear a key is appended again, then replaced.
  rows.Put("B", Row("n"));
  rows.Put("B", Row("m"));
  EXPECT_EQ(rows.Count(), 1);
}

TEST(RowStore, SetRowsScrollsToTheEndAndClearsTheSelection) {
  RowStore rows;
  rows.Put("A", Row("old"));
  rows.Select(1);
  rows.SetRows({{"A", Row("a")}, {"B", Row("b")}, {"", Row("c")}, {"A", Row("a again")}});
  EXPECT_EQ(rows.Selected(), -1);
  EXPECT_EQ(rows.Position(), 3);
  EXPECT_EQ(TextAt(rows, 1), "a again");  // a key met twice keeps one row, with the later text
  rows.Put("A", Row("a2"));
  EXPECT_EQ(rows.Count(), 3);
  rows.SetRows({});
  EXPECT_EQ(rows.Position(), 1);
}

// A newest-first list puts its rows at the top: keys, the selection and the view follow.
TEST(RowStore, RowsPutFirstGoToTheTop) {
  RowStore rows;
  rows.SetPageSize(2);
  rows.Put("K", Row("keyed"));
  rows.Select(1);
  for (const char* t : {"old", "new", "newest"}) rows.PutFirst(Row(t));
  EXPECT_EQ(TextAt(rows, 1), "newest");
  EXPECT_EQ(TextAt(rows, 4), "keyed");
  EXPECT_EQ(rows.Selected(), 4);
  EXPECT_EQ(rows.IndexOf("K"), 3);
  rows.Put("K", Row("keyed again"));
  EXPECT_EQ(TextAt(rows, 4), "keyed again");
  EXPECT_EQ(rows.FirstShown(), 1);  // the top is in view
}

TEST(RowStore, WheelStopsAtThePageAndTheLastRow) {
  RowStore rows;
  rows.SetPageSize(10);
  for (int i = 1; i <= 30; ++i) rows.Put("", Row("r" + std::to_string(i)));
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
