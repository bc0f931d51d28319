// The rows of one list and the window onto them: keyed rows replace the row with the same
// key (exact match), others are appended; a new row scrolls to the end.
//
// Row numbers are 1-based as the lists report them; the scroll position is the number of the
// last row shown. Used from the window thread only.
#pragma once

#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

namespace orvex::client {

class RowStore {
 public:
  enum class PutResult { Appended, Replaced };

  PutResult Put(std::string row);
  // Removes the row with this key (the text after the row's "@_"); false when there is none.
  bool Remove(std::string_view key);
  void Clear();
  void SetRows(std::vector<std::string> rows);

  int Count() const { return static_cast<int>(rows_.size()); }
  // Row `number` (1-based); empty when out of range.
  const std::string& At(int number) const;
  const std::vector<std::string>& Rows() const { return rows_; }

  // Selection: -1 (none) or a row number; out-of-range numbers clear it.
  void Select(int number);
  int Selected() const { return selected_; }
  std::string SelectedText() const { return selected_ > 0 ? rows_[selected_ - 1] : std::string(); }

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

  std::vector<std::string> rows_;
  std::vector<std::string> keys_;  // key of each row, empty for unkeyed rows
  std::unordered_map<std::string, std::size_t> byKey_;
  int selected_ = -1;
  int page_ = 0;
  int position_ = 0;
};

}  // namespace orvex::client
