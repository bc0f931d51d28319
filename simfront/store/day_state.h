// The day's state kept across restarts, as rows of the store's database: settled prices, the
// market, instrument statuses, parked orders, open lots, carried balances.
#pragma once

#include <string>
#include <utility>
#include <vector>

#include "simfront/store/connection.h"

namespace orvex::sim {

// A parked order ('o') or parked cancel ('a') with its structure and the session that sent it.
struct ParkedRow {
  char kind = 'o';
  std::string id;
  std::string broker;
  std::string investor;
  int front_id = 0;
  int session_id = 0;
  std::string body;
};

// What is left of an opening trade at a settlement.
struct LotRow {
  std::string broker;
  std::string investor;
  std::string instrument;
  char direction = '0';
  char hedge = '1';
  std::string open_date;
  std::string trade_id;
  double open_price = 0;
  double settlement = 0;  // settlement price it was carried at
  int volume = 0;
};

class DayState {
 public:
  explicit DayState(Connection& db) : db_(db) {}

  // Prices of the last settlement, which the next trading day opens from.
  struct SettledPrice {
    std::string instrument;
    double settlement = 0;
    double close = 0;
    double open_interest = 0;
  };
  bool PutSettledPrices(const std::vector<SettledPrice>& prices);
  Rows<SettledPrice> ListSettledPrices();

  // The intraday market of `day`, snapshot by instrument (a market data structure each), so that
  // a restart opens where the day was. ClearMarket drops every snapshot (a new day).
  struct MarketRow {
    std::string instrument;
    std::string body;
  };
  bool PutMarket(const std::string& day, const std::vector<MarketRow>& rows);
  bool ClearMarket();
  Rows<MarketRow> ListMarket(const std::string& day);

  bool SetInstrumentStatus(const std::string& instrument, char status, const std::string& enter_time);
  Rows<std::pair<std::string, char>> InstrumentStatuses();

  bool PutParked(const ParkedRow& row);
  Rows<ParkedRow> ListParked();
  bool DeleteParked(char kind, const std::string& id);

  // The positions carried into the current trading day.
  bool ReplaceLots(const std::vector<LotRow>& rows);
  Rows<LotRow> ListLots();
  // A settled account: the new balance carried forward, the day's cash movements cleared.
  bool CarryBalance(const std::string& broker, const std::string& investor, double balance);

 private:
  Connection& db_;
};

}  // namespace orvex::sim
