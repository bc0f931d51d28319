#include "demo/core/row_store.h"

#include <algorithm>

#include "demo/core/rows.h"

namespace orvex::client {

namespace {
const std::string kNoRow;
}  // namespace

RowStore::PutResult RowStore::Put(std::string row) {
  std::string key(RowKey(row));
  if (!key.empty()) {
    if (auto it = byKey_.find(key); it != byKey_.end()) {
      rows_[it->second] = std::move(row);
      return PutResult::Replaced;
    }
    byKey_.emplace(key, rows_.size());
  }
  rows_.push_back(std::move(row));
  keys_.push_back(std::move(key));
  position_ = Count();
  return PutResult::Appended;
}

bool RowStore::Remove(std::string_view key) {
  auto it = byKey_.find(std::string(key));
  if (it == byKey_.end()) return false;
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
  return true;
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

void RowStore::SetRows(std::vector<std::string> rows) {
  Clear();
  rows_ = std::move(rows);
  keys_.reserve(rows_.size());
  for (std::size_t i = 0; i < rows_.size(); ++i) {
    keys_.emplace_back(RowKey(rows_[i]));
    if (!keys_.back().empty()) byKey_.emplace(keys_.back(), i);
  }
  position_ = rows_.empty() ? 1 : Count();
}

const std::string& RowStore::At(int number) const {
  return number >= 1 && number <= Count() ? rows_[number - 1] : kNoRow;
}

void RowStore::Select(int number) { selected_ = number >= 1 && number <= Count() ? number : -1; }

void RowStore::SetPageSize(int rows) { page_ = std::max(0, rows); }

int RowStore::FirstShown() const { return std::max(1, position_ - page_ + 1); }

bool RowStore::ScrollTo(int position) {
  const int hi = Count();
  const int lo = std::min(page_, hi);
  const int clamped = std::clamp(position, lo, hi);
  if (clamped == position_) return false;
  position_ = clamped;
  return true;
}

int RowStore::RowAt(int bodyY, int rowHeight) const {
  if (bodyY < 0 || rowHeight <= 0) return -1;
  const int number = FirstShown() + bodyY / rowHeight;
  return number >= 1 && number <= Count() ? number : -1;
}

}  // namespace orvex::client
