// The rows of one list and the window onto them: keyed rows replace the row with the same
// key (exact match; the key is kept apart from the cells), unkeyed rows (empty key) are
// appended; a new row scrolls to the end.
//
// Row numbers are 1-based as the lists report them; the scroll position is the number of the
// last row shown. Used from the window thread only.
#pragma once

#include <cstddef>
#include <string>
#include <unordered_map>
#include <vector>

#include "demo/core/rows.h"

namespace orvex::client {

class RowStore {
 public:
  enum class PutResult { Appended, Replaced };
  struct Placed {
    PutResult result;
    std::size_t index;  // 0-based place of the row
  };
  struct KeyedCells {
    std::string key;
    Cells cells;
  };

  Placed Put(std::string key, Cells cells);
  // An unkeyed row at the top (newest-first lists); the list shows its top.
  void PutFirst(Cells cells);
  // Removes the row with this key; its 0-based place, or -1 when there is none.
  std::ptrdiff_t Remove(const std::string& key);
  void Clear();
  void SetRows(std::vector<KeyedCells> rows);
  // 0-based place of the row with this key, or -1.
  std::ptrdiff_t IndexOf(const std::string& key) const;

  int Count() const { return static_cast<int>(rows_.size()); }
  // Row `number` (1-based); no cells when out of range.
  const Cells& At(int number) const;
  const std::string& KeyAt(int number) const;

  // Selection: -1 (none) or a row number; out-of-range numbers clear it.
  void Select(int number);
  int Selected() const { return selected_; }
  std::string SelectedText() const { return selected_ > 0 ? JoinedText(rows_[selected_ - 1]) : std::string(); }

  // Scrolling: rows that fit in the body, last row shown, first row shown.
  void SetPageSize(int rows);
  int PageSize() const { return page_; }
  int Position() const { return position_; }
  int FirstShown() const;
  // Moves the last row shown, kept between the page size and the row count; true on change.
  bool ScrollTo(int position);
  // Row number under body offset y (pixels below the header), or -1.
  int RowAt(int bodyY, int rowHeight) const;

 private:
  void Reindex(std::size_t from);

  std::vector<Cells> rows_;
  std::vector<std::string> keys_;  // key of each row, empty for unkeyed rows
  std::unordered_map<std::string, std::size_t> byKey_;
  int selected_ = -1;
  int page_ = 0;
  int position_ = 0;
};

}  // namespace orvex::client
