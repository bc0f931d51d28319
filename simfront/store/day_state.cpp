// The day's state kept across restarts: settled prices, the market, instrument statuses, parked
// orders, open lots, carried balances.
#include "simfront/store/day_state.h"

#include <sqlite3.h>

#include <algorithm>
#include <cstring>
#include <utility>

#include "simfront/store/sql.h"

namespace orvex::sim {

using store_sql::Stmt;

// The table ends up holding exactly `prices`: the old rows go first, then one insert per price,
// and an empty vector leaves it empty. No transaction is opened here, so a false can come after
// the delete and some of the inserts have already run.
bool DayState::PutSettledPrices(const std::vector<SettledPrice>& prices) {
  if (!db_.Exec("DELETE FROM settled_prices")) return false;
  for (const SettledPrice& p : prices) {
    Stmt s(db_.Prepared("INSERT INTO settled_prices VALUES (?, ?, ?, ?)"));
    if (!s.Text(p.instrument).Real(p.settlement).Real(p.close).Real(p.open_interest).Run()) return false;
  }
  return true;
}

Rows<DayState::SettledPrice> DayState::ListSettledPrices() {
  Stmt s(db_.Prepared("SELECT instrument, settlement, close, open_interest FROM settled_prices"));
  Rows<SettledPrice> v;
  while (s.Row()) v.push_back({s.ColText(0), s.ColReal(1), s.ColReal(2), s.ColReal(3)});
  // Read after the loop, so `ok` speaks for the whole walk; an empty list means no prices only
  // when `ok` is true.
  v.ok = s.Complete();
  return v;
}

bool DayState::ClearMarket() { return db_.Exec("DELETE FROM market"); }

// Unlike the settled prices and the lots, nothing is deleted first: instruments absent from `rows`
// keep their last snapshot until ClearMarket.
bool DayState::PutMarket(const std::string& day, const std::vector<MarketRow>& rows) {
  for (const MarketRow& r : rows) {
    Stmt s(db_.Prepared("INSERT OR REPLACE INTO market VALUES (?, ?, ?)"));
    if (!s.Text(r.instrument).Text(day).Blob(r.body).Run()) return false;
  }
  return true;
}

Rows<DayState::MarketRow> DayState::ListMarket(const std::string& day) {
  // Filtering by day keeps snapshots left over from another trading day out of a restart.
  Stmt s(db_.Prepared("SELECT instrument, body FROM market WHERE trading_day = ?"));
  s.Text(day);
  Rows<MarketRow> v;
  while (s.Row()) v.push_back({s.ColText(0), s.ColText(1)});
  v.ok = s.Complete();
  return v;
}

bool DayState::SetInstrumentStatus(const std::string& instrument, char status, const std::string& enter_time) {
  Stmt s(db_.Prepared("INSERT OR REPLACE INTO instrument_status VALUES (?, ?, ?)"));
  return s.Text(instrument).Text(std::string(1, status)).Text(enter_time).Run();
}

Rows<std::pair<std::string, char>> DayState::InstrumentStatuses() {
  Stmt s(db_.Prepared("SELECT instrument, status FROM instrument_status ORDER BY instrument"));
  Rows<std::pair<std::string, char>> v;
  while (s.Row()) {
    std::string st = s.ColText(1);
    // Only the first character counts, as SetInstrumentStatus writes just one; an empty text reads
    // as '2', since st[0] would give a NUL status.
    v.emplace_back(s.ColText(0), st.empty() ? '2' : st[0]);
  }
  v.ok = s.Complete();
  return v;
}

bool DayState::PutParked(const ParkedRow& r) {
  Stmt s(db_.Prepared("INSERT OR REPLACE INTO parked VALUES (?, ?, ?, ?, ?, ?, ?)"));
  return s.Text(std::string(1, r.kind)).Text(r.id).Text(r.broker).Text(r.investor).Int(r.front_id).Int(r.session_id)
      .Blob(r.body).Run();
}

Rows<ParkedRow> DayState::ListParked() {
  // SQLite carries out a REPLACE as a delete and a new insert, so a row put again under the same
  // key gets a new rowid and is listed last.
  Stmt s(db_.Prepared("SELECT kind, id, broker, investor, front_id, session_id, body FROM parked ORDER BY rowid"));
  Rows<ParkedRow> v;
  while (s.Row()) {
    ParkedRow r;
    const std::string kind = s.ColText(0);
    r.kind = kind.empty() ? 'o' : kind[0];
    r.id = s.ColText(1);
    r.broker = s.ColText(2);
    r.investor = s.ColText(3);
    r.front_id = static_cast<int>(s.ColInt(4));
    r.session_id = static_cast<int>(s.ColInt(5));
    r.body = s.ColText(6);
    v.push_back(std::move(r));
  }
  v.ok = s.Complete();
  return v;
}

// Both parts are matched because an order and a cancel may share an id: deleting 'a' with id 7
// leaves 'o' with id 7.
bool DayState::DeleteParked(char kind, const std::string& id) {
  Stmt s(db_.Prepared("DELETE FROM parked WHERE kind = ? AND id = ?"));
  return s.Text(std::string(1, kind)).Text(id).Run();
}

bool DayState::ReplaceLots(const std::vector<LotRow>& rows) {
  if (!db_.Exec("DELETE FROM lots")) return false;
  for (const LotRow& r : rows) {
    // No columns are named, so values bind by table position; direction and hedge are both
    // one-character texts, and swapping them would raise no error.
    Stmt s(db_.Prepared("INSERT INTO lots VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?)"));
    if (!s.Text(r.broker).Text(r.investor).Text(r.instrument).Text(std::string(1, r.direction))
             .Text(std::string(1, r.hedge)).Text(r.open_date).Text(r.trade_id).Real(r.open_price).Real(r.settlement)
             .Int(r.volume).Run())
      return false;
  }
  return true;
}

Rows<LotRow> DayState::ListLots() {
  // Rowids grow in insertion order, so lots come back in the order ReplaceLots was given them.
  Stmt s(db_.Prepared("SELECT broker, investor, instrument, direction, hedge, open_date, trade_id, open_price, "
                  "settlement, volume FROM lots ORDER BY rowid"));
  Rows<LotRow> v;
  while (s.Row()) {
    LotRow r;
    r.broker = s.ColText(0);
    r.investor = s.ColText(1);
    r.instrument = s.ColText(2);
    const std::string d = s.ColText(3), h = s.ColText(4);
    r.direction = d.empty() ? '0' : d[0];
    r.hedge = h.empty() ? '1' : h[0];
    r.open_date = s.ColText(5);
    r.trade_id = s.ColText(6);
    r.open_price = s.ColReal(7);
    r.settlement = s.ColReal(8);
    r.volume = static_cast<int>(s.ColInt(9));
    v.push_back(std::move(r));
  }
  v.ok = s.Complete();
  return v;
}

bool DayState::CarryBalance(const std::string& broker, const std::string& investor, double balance) {
  // One statement changes all three columns together. If 1200 is carried with a deposit of 200
  // already in it, a deposit left standing would count that 200 again the next day.
  Stmt s(db_.Prepared(
      "UPDATE investors SET pre_balance = ?, deposit = 0, withdraw = 0 WHERE broker = ? AND investor = ?"));
  return s.Real(balance).Text(broker).Text(investor).Run();
}

}  // namespace orvex::sim
