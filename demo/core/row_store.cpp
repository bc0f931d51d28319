#include "demo/core/row_store.h"

#include <algorithm>

namespace orvex::client {

namespace {
const std::string kNoKey;
const Cells kNoRow;
}  // namespace

RowStore::Placed RowStore::Put(std::string key, Cells cells) {
  if (!key.empty()) {
    if (auto it = byKey_.find(key); it != byKey_.end()) {
      rows_[it->second] = std::move(cells);
      return {PutResult::Replaced, it->second};
    }
    byKey_.emplace(key, rows_.size());
  }
  rows_.push_back(std::move(cells));
  keys_.push_back(std::move(key));
  position_ = Count();
  return {PutResult::Appended, rows_.size() - 1};
}

void RowStore::PutFirst(Cells cells) {
  rows_.insert(rows_.begin(), std::move(cells));
  keys_.insert(keys_.begin(), std::string());
  for (auto& entry : byKey_) ++entry.second;
  if (selected_ > 0) ++selected_;
  position_ = std::min(page_, Count());
}

std::ptrdiff_t RowStore::Remove(const std::string& key) {
  auto it = byKey_.find(key);
  if (it == byKey_.end()) return -1;
  const std::size_t index = it->second;
  byKey_.erase(it);
  rows_.erase(rows_.begin() + static_cast<std::ptrdiff_t>(index));
  keys_.erase(keys_.begin() + static_cast<std::ptrdiff_t>(index));
  Reindex(index);
  const int number = static_cast<int>(index) + 1;
  if (selected_ == number) {
    selected_ = -1;
  } else if (selected_ > number) {
    --selected_;
  }
  position_ = std::min(position_, Count());
  return static_cast<std::ptrdiff_t>(index);
}

std::ptrdiff_t RowStore::IndexOf(const std::string& key) const {
  auto it = byKey_.find(key);
  return it == byKey_.end() ? -1 : static_cast<std::ptrdiff_t>(it->second);
}

// Rows after a removed one moved up by one.
void RowStore::Reindex(std::size_t from) {
  for (std::size_t i = from; i < keys_.size(); ++i) {
    if (keys_[i].empty()) continue;
    auto it = byKey_.find(keys_[i]);
    if (it != byKey_.end() && it->second == i + 1) it->second = i;
  }
}

void RowStore::Clear() {
  rows_.clear();
  keys_.clear();
  byKey_.clear();
  selected_ = -1;
  position_ = 0;
}

// A key met twice keeps its first row and takes the later text, as putting them one by one would.
void RowStore::SetRows(std::vector<KeyedCells> rows) {
  Clear();
  rows_.reserve(rows.size());
  keys_.reserve(rows.size());
  for (KeyedCells& row : rows) Put(std::move(row.key), std::move(row.cells));
  position_ = rows_.empty() ? 1 : Count();
}

const Cells& RowStore::At(int number) const {
  return number >= 1 && number <= Count() ? rows_[number - 1] : kNoRow;
}

const std::string& RowStore::KeyAt(int number) const {
  return number >= 1 && number <= Count() ? keys_[number - 1] : kNoKey;
}

void RowStore::Select(int number) { selected_ = number >= 1 && number <= Count() ? number : -1; }

void RowStore::SetPageSize(int rows) { page_ = std::max(0, rows); }

// With 10 rows to a page and position 25, the first row shown is 16.
int RowStore::FirstShown() const { return std::max(1, position_ - page_ + 1); }

bool RowStore::ScrollTo(int position) {
  const int hi = Count();
  // Capping the lower bound at the row count keeps lo <= hi, which std::clamp requires; 3 rows on
  // a page of 10 give 3 for both.
  const int lo = std::min(page_, hi);
  const int clamped = std::clamp(position, lo, hi);
  if (clamped == position_) return false;
  position_ = clamped;
  return true;
}

int RowStore::RowAt(int bodyY, int rowHeight) const {
  if (bodyY < 0 || rowHeight <= 0) return -1;
  // If row 16 is first and rows are 20 pixels high, offset 45 gives 16 + 2 = 18.
  const int number = FirstShown() + bodyY / rowHeight;
  return number >= 1 && number <= Count() ? number : -1;
}

}  // namespace orvex::client
