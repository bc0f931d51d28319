// The client's lists as typed records: for each list one table of columns (title, least
// width, how the cell is made from the record), and a model that keeps the records under their
// exact keys in the order the list shows them, with the cells the grid draws made from the
// table. Whatever acts on a row reads its record, never its cells.
//
// A record is prepared (key and cells) on any thread, as the dispatcher does on the library's
// callback thread; the models themselves live on the window thread.
#pragma once

#include <array>
#include <cstddef>
#include <deque>
#include <functional>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include "ThostFtdcUserApiStruct.h"
#include "demo/core/lists.h"
#include "demo/core/row_store.h"
#include "demo/core/rows.h"

namespace orvex::client {

// ---- records ---------------------------------------------------------------------------------

// Records that name an instrument carry its product's display name ("" when unknown).
struct OrderRecord {
  CThostFtdcOrderField order{};
  std::string product;
};
struct TradeRecord {
  CThostFtdcTradeField trade{};
  std::string product;
};
struct PositionRecord {
  CThostFtdcInvestorPositionField position{};
  std::string product;
  int volumeMultiple = 0;  // 0 when the instrument is unknown
};
struct DetailRecord {
  CThostFtdcInvestorPositionDetailField detail{};
  std::string product;
};
struct ParkedRecord {
  CThostFtdcParkedOrderField parked{};
  std::string product;
};
using ProductRecord = CThostFtdcProductField;
// One message of the session's message list (messages.h).
enum class MessageKind {
  Note,     // the list only
  Error,    // the list, and a box unless one is open
  Refusal,  // the list, and the banner until seen
};
struct Message {
  std::string time;    // local time, "09:30:15"
  std::string source;  // what it is about: "查询持仓", "报单", "接口"
  int code = 0;        // the CTP error number, 0 when there is none
  std::string text;
  MessageKind kind = MessageKind::Note;
};
using InstrumentRecord = CThostFtdcInstrumentField;
// The configuration page's one list shows the answer of the last query asked there.
using OutputRecord =
    std::variant<CThostFtdcExchangeField, CThostFtdcTradingCodeField, CThostFtdcBrokerTradingParamsField,
                 CThostFtdcBrokerTradingAlgosField, CThostFtdcSettlementInfoConfirmField>;
enum class OutputKind { Exchanges, TradingCodes, BrokerParams, BrokerAlgos, Confirmation };

// ---- keys ------------------------------------------------------------------------------------

std::string OrderKey(const CThostFtdcOrderField& order);
// Two orders of one account may trade with each other: the trade ID is the exchange's for both
// sides, the direction tells them apart.
std::string TradeKey(const CThostFtdcTradeField& trade);
// The record files span trading days and the front numbers orders and trades from 1 each day:
// their rows are told apart by the day too.
std::string RecordedOrderKey(const CThostFtdcOrderField& order);
std::string RecordedTradeKey(const CThostFtdcTradeField& trade);
std::string PositionKey(const CThostFtdcInvestorPositionField& position);
std::string DetailKey(const CThostFtdcInvestorPositionDetailField& detail);
std::string ParkedKey(const CThostFtdcParkedOrderField& parked);

// ---- columns ---------------------------------------------------------------------------------

template <class R>
struct Column {
  std::string_view title;
  int width;  // the least width; the grid widens a column to what it shows
  Cell (*cell)(const R&);
};

template <class R>
struct ListTable {
  ListId id;
  std::span<const Column<R>> columns;
  std::string (*key)(const R&);  // null: rows are appended, never replaced
  int spareWidth = 0;            // one more separator after the last column, where the list has it
};

const ListTable<PositionRecord>& PositionsTable();
const ListTable<DetailRecord>& DetailsTable();
const ListTable<OrderRecord>& OrdersTable(ListId id);  // 103, 104, 201 and 304
const ListTable<ParkedRecord>& ParkedTable();
const ListTable<TradeRecord>& TradesTable(ListId id);  // 202 and 305
const ListTable<ProductRecord>& ProductsTable();
const ListTable<InstrumentRecord>& InstrumentsTable();
const ListTable<OutputRecord>& OutputTable(OutputKind kind);
const ListTable<Message>& MessagesTable();

// What the grid draws a list with.
struct ColumnTexts {
  std::vector<std::string> titles;
  std::vector<int> widths;  // may hold one more than the titles (the spare separator)
};

template <class R>
ColumnTexts TextsOf(const ListTable<R>& table) {
  ColumnTexts t;
  for (const Column<R>& c : table.columns) {
    t.titles.emplace_back(c.title);
    t.widths.push_back(c.width);
  }
  if (table.spareWidth > 0) t.widths.push_back(table.spareWidth);
  return t;
}

// A record with its key and cells, ready to be put.
template <class R>
struct Prepared {
  R record;
  std::string key;
  Cells cells;
};

template <class R>
Cells RowCells(const ListTable<R>& table, const R& record) {
  Cells cells;
  cells.reserve(table.columns.size());
  for (const Column<R>& c : table.columns) cells.push_back(c.cell(record));
  return cells;
}

template <class R>
Prepared<R> Prepare(const ListTable<R>& table, R record) {
  std::string key = table.key != nullptr ? table.key(record) : std::string();
  Cells cells = RowCells(table, record);
  return {std::move(record), std::move(key), std::move(cells)};
}

// ---- models ----------------------------------------------------------------------------------

// What the grid of a list works with, whatever its record type.
class ListModelBase {
 public:
  explicit ListModelBase(const ListSpec& spec) : spec_(spec) {}
  virtual ~ListModelBase() = default;
  ListModelBase(const ListModelBase&) = delete;
  ListModelBase& operator=(const ListModelBase&) = delete;

  const ListSpec& Spec() const { return spec_; }
  ListId Id() const { return spec_.id; }
  const ColumnTexts& Columns() const { return columns_; }
  // The rows' cells, the selection and the scroll window, for the grid.
  RowStore& Rows() { return rows_; }
  const RowStore& Rows() const { return rows_; }
  int Count() const { return rows_.Count(); }
  virtual void Clear() = 0;

  // Called after every change of rows or columns (the grid redraws).
  std::function<void()> changed;
  // Called after a change of columns.
  std::function<void()> columnsChanged;

 protected:
  void SetColumns(ColumnTexts columns) {
    columns_ = std::move(columns);
    if (columnsChanged) columnsChanged();
  }
  void Changed() {
    if (changed) changed();
  }
  RowStore rows_;

 private:
  const ListSpec& spec_;
  ColumnTexts columns_;
};

template <class R>
class ListModel : public ListModelBase {
 public:
  explicit ListModel(const ListTable<R>& table) : ListModelBase(*FindListSpec(table.id)), table_(&table) {
    SetColumns(TextsOf(table));
  }

  const ListTable<R>& Table() const { return *table_; }

  void Put(Prepared<R> p) {
    const RowStore::Placed placed = rows_.Put(std::move(p.key), std::move(p.cells));
    if (placed.result == RowStore::PutResult::Replaced) {
      records_[placed.index] = std::move(p.record);
    } else {
      records_.push_back(std::move(p.record));
    }
    Changed();
  }
  void Put(R record) { Put(Prepare(*table_, std::move(record))); }
  // A row without a key at the top of the list.
  void PutFirst(R record) {
    rows_.PutFirst(RowCells(*table_, record));
    records_.push_front(std::move(record));
    Changed();
  }
  bool Remove(const std::string& key) {
    const std::ptrdiff_t at = rows_.Remove(key);
    if (at < 0) return false;
    records_.erase(records_.begin() + at);
    Changed();
    return true;
  }
  void Clear() override {
    rows_.Clear();
    records_.clear();
    Changed();
  }
  // Replaces every row at once (a lookup's result); the list scrolls to its end.
  void SetAll(std::vector<R> records) {
    std::vector<RowStore::KeyedCells> rows;
    rows.reserve(records.size());
    for (const R& r : records) {
      rows.push_back({table_->key != nullptr ? table_->key(r) : std::string(), RowCells(*table_, r)});
    }
    rows_.SetRows(std::move(rows));
    records_.clear();
    for (R& r : records) {
      const std::string key = table_->key != nullptr ? table_->key(r) : std::string();
      const std::ptrdiff_t at = key.empty() ? -1 : rows_.IndexOf(key);
      if (at >= 0 && static_cast<std::size_t>(at) < records_.size()) {
        records_[static_cast<std::size_t>(at)] = std::move(r);  // a repeated key holds the later record
      } else {
        records_.push_back(std::move(r));
      }
    }
    Changed();
  }

  // Row `number` (1-based) as the list shows it; null when out of range.
  const R* At(int number) const {
    return number >= 1 && number <= Count() ? &records_[static_cast<std::size_t>(number - 1)] : nullptr;
  }
  const R* Find(const std::string& key) const {
    const std::ptrdiff_t at = rows_.IndexOf(key);
    return at < 0 ? nullptr : &records_[static_cast<std::size_t>(at)];
  }
  const R* Selected() const { return At(rows_.Selected()); }
  const std::deque<R>& Records() const { return records_; }

 protected:
  void UseTable(const ListTable<R>& table) {
    table_ = &table;
    rows_.Clear();
    records_.clear();
    SetColumns(TextsOf(table));
    Changed();
  }

 private:
  const ListTable<R>* table_;
  // Parallel to the rows; a deque, so that a growing list never moves the records it holds.
  std::deque<R> records_;
};

// The configuration page's list: its columns follow the query asked last, and answers of any
// other kind are not shown.
class OutputModel : public ListModel<OutputRecord> {
 public:
  OutputModel() : ListModel<OutputRecord>(OutputTable(OutputKind::Exchanges)) {}
  void Show(OutputKind kind) {
    kind_ = kind;
    UseTable(OutputTable(kind));
  }
  OutputKind Kind() const { return kind_; }
  static OutputKind KindOf(const OutputRecord& record) { return static_cast<OutputKind>(record.index()); }
  // Puts the record when it is of the kind shown.
  bool Offer(Prepared<OutputRecord> p) {
    if (KindOf(p.record) != kind_) return false;
    Put(std::move(p));
    return true;
  }

 private:
  OutputKind kind_ = OutputKind::Exchanges;
};

// The lists of the client.
struct ClientLists {
  ListModel<PositionRecord> positions{PositionsTable()};
  ListModel<DetailRecord> details{DetailsTable()};
  ListModel<OrderRecord> pending{OrdersTable(kPendingList)};
  ListModel<OrderRecord> conditional{OrdersTable(kConditionalList)};
  ListModel<ParkedRecord> parked{ParkedTable()};
  OutputModel output;
  ListModel<OrderRecord> todayOrders{OrdersTable(kTodayOrdersList)};
  ListModel<TradeRecord> todayTrades{TradesTable(kTodayTradesList)};
  ListModel<ProductRecord> products{ProductsTable()};
  ListModel<InstrumentRecord> instruments{InstrumentsTable()};
  ListModel<OrderRecord> cachedOrders{OrdersTable(kCachedOrdersList)};
  ListModel<TradeRecord> cachedTrades{TradesTable(kCachedTradesList)};
  ListModel<Message> messages{MessagesTable()};

  ListModelBase* Find(int id);
};

// Where each kind of return goes. A return of unknown status shows nowhere; a working order
// is in the pending or conditional list, a finished one in neither.
void PutOrder(ClientLists& lists, const Prepared<OrderRecord>& order);
// A closed position or lot (no lots left) leaves its list.
void PutPosition(ClientLists& lists, Prepared<PositionRecord> position);
void PutDetail(ClientLists& lists, Prepared<DetailRecord> detail);
struct Choice {
  const char* text;
  char code;
};
// The exchange's trigger conditions, in the order of their combo.
extern const std::array<Choice, 12> kTriggerConditions;
// What a conditional order waits for, as its row says: "最新价大于等于条件价", "止损", ...
std::string ConditionText(char condition);

// The product classes a product query may ask for, in the order of their combo.
struct ProductClassChoice {
  const char* text;
  char code;
};
extern const std::array<ProductClassChoice, 8> kProductClasses;

// Options are listed only while `showOptions` is on.
bool ShowsInstrument(const InstrumentRecord& instrument, bool showOptions);

}  // namespace orvex::client
