// The trading engine of the simulated front: validation of order requests, matching against
// the simulated market and between our clients' orders, conditional and parked orders,
// positions and funds, and the end-of-day settlement.
//
// Its only outputs are the returns it pushes into investors' private flows (EngineSink) and
// the results of the calls. The private flow is also its journal: every order and trade
// return is stored before any client sees it (the server commits each batch before it
// writes), and Load() rebuilds the day's orders, trades, positions and funds by replaying
// those returns over the positions carried from the last settlement.
#pragma once

#include <cstdint>
#include <deque>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

#include "ThostFtdcUserApiStruct.h"
#include "simfront/ledger.h"
#include "simfront/log.h"
#include "simfront/market.h"
#include "simfront/refdata.h"
#include "simfront/store.h"

namespace orvex::sim {

// Who sends a request.
struct Caller {
  int front_id = 0;
  int session_id = 0;
  std::string broker;
  std::string investor;
};

class EngineSink {
 public:
  virtual ~EngineSink() = default;
  // A return for the private flow of `investor`; `info` is set for error returns.
  virtual void Push(const std::string& broker, const std::string& investor, std::uint16_t type,
                    const CThostFtdcRspInfoField* info, const void* body, std::size_t size) = 0;
};

class Engine {
 public:
  Engine(Store& store, const Universe& universe, Log& log, std::uint64_t seed, std::string trading_day);
  ~Engine();

  void SetSink(EngineSink* sink) { sink_ = sink; }
  // Restores the day from the store. False with a message when the store cannot be read.
  bool Load(std::string* error);
  const std::string& trading_day() const { return trading_day_; }

  // ---- requests: 0 when accepted (the returns are pushed), else the refusal's error ID ----
  // An empty OrderRef is given the session's next reference.
  int Insert(const Caller& c, CThostFtdcInputOrderField& q);
  // Pushes OnErrRtnOrderInsert for a refused insert.
  void PushInsertError(const Caller& c, const CThostFtdcInputOrderField& q, int error);
  // `refused` receives the order action of a refusal (for OnErrRtnOrderAction).
  int Action(const Caller& c, const CThostFtdcInputOrderActionField& q, CThostFtdcOrderActionField* refused);
  void PushActionError(const Caller& c, const CThostFtdcOrderActionField& a, int error);
  int BatchAction(const Caller& c, const CThostFtdcInputBatchOrderActionField& q);
  int ParkedInsert(const Caller& c, CThostFtdcParkedOrderField& q);
  int ParkedAction(const Caller& c, CThostFtdcParkedOrderActionField& q);
  int RemoveParked(const Caller& c, const CThostFtdcRemoveParkedOrderField& q);
  int RemoveParkedAction(const Caller& c, const CThostFtdcRemoveParkedOrderActionField& q);
  int MaxOrderVolume(const Caller& c, CThostFtdcQryMaxOrderVolumeField* q);

  // ---- queries: one call of `out` per record, in time order ----
  void Orders(const Caller& c, const CThostFtdcQryOrderField& q, const std::function<void(const CThostFtdcOrderField&)>& out);
  void Trades(const Caller& c, const CThostFtdcQryTradeField& q, const std::function<void(const CThostFtdcTradeField&)>& out);
  void Positions(const Caller& c, const CThostFtdcQryInvestorPositionField& q,
                 const std::function<void(const CThostFtdcInvestorPositionField&)>& out);
  void PositionDetails(const Caller& c, const CThostFtdcQryInvestorPositionDetailField& q,
                       const std::function<void(const CThostFtdcInvestorPositionDetailField&)>& out);
  void ParkedOrders(const Caller& c, const CThostFtdcQryParkedOrderField& q,
                    const std::function<void(const CThostFtdcParkedOrderField&)>& out);
  void ParkedActions(const Caller& c, const CThostFtdcQryParkedOrderActionField& q,
                     const std::function<void(const CThostFtdcParkedOrderActionField&)>& out);
  // Null when the investor is unknown.
  bool TradingAccount(const std::string& broker, const std::string& investor, CThostFtdcTradingAccountField* out);
  const CThostFtdcDepthMarketDataField& Quote(std::size_t instrument) const { return market_.at(instrument).md; }
  // MaxOrderRef for a new login of the investor: one above every reference it used today,
  // 12 characters right-aligned.
  std::string MaxOrderRef(const std::string& broker, const std::string& investor);

  // ---- time and administration ----
  void Tick(std::int64_t now_ms);
  // Stores the instruments whose market changed, so that a restart opens the day where it was:
  // when the front is idle and the last snapshot is older than a moment, or when it is older
  // than a few seconds. SaveMarket stores them now.
  void SaveMarketIfDue(std::int64_t now_ms, bool idle);
  void SaveMarket();
  void set_tick_ms(unsigned ms) { tick_ms_ = ms; }
  Market& market() { return market_; }
  // Sets a quote (see Market::Set) and lets resting and conditional orders react.
  std::string SetQuote(std::size_t instrument, double last, double bid, double ask, int volume);
  // Status of an instrument or of every instrument of a product. Continuous trading releases
  // the parked orders of those instruments.
  void SetStatus(const std::string& instrument_or_product, char status);
  // Sends the parked orders and cancels still waiting (of one instrument, or all); their count.
  int ReleaseParked(const std::string& instrument);
  // Deposits and withdrawals changed in the store.
  void FundsChanged(const std::string& broker, const std::string& investor);
  // Ends the trading day: settlement, statements, carried positions, the next day. Empty on
  // success, else the reason (nothing changed then).
  std::string Settle(std::string* next_day);

 private:
  struct Order;
  struct Parked;
  using Side = std::map<std::int64_t, std::deque<std::size_t>>;
  struct Book {
    Side bids;  // by -ticks, so that the best comes first
    Side asks;  // by ticks
  };

  Account& AccountOf(const std::string& broker, const std::string& investor);
  Account* FindAccount(const std::string& broker, const std::string& investor);
  // The caller's positions in instruments that match the query's instrument and exchange.
  void EachQueriedPosition(const Caller& c, const TThostFtdcInstrumentIDType& instrument,
                           const TThostFtdcExchangeIDType& exchange,
                           const std::function<void(const Position&, std::size_t instrument)>& fn);
  Funds FundsOf(const Account& a) const;
  const ProductRates& Rates(std::size_t i) const;
  int Multiple(std::size_t i) const;
  bool UsesHistory(std::size_t i) const;
  char StatusOf(std::size_t i) const;

  int Validate(const Caller& c, const CThostFtdcInputOrderField& q, std::size_t inst, bool for_trigger,
               std::int64_t* limit_ticks);
  bool ResolvePrice(const CThostFtdcInputOrderField& q, std::size_t inst, double* price, bool* immediate) const;
  void Submit(Order& o);   // a new or triggered order reaches the book
  void Match(Order& o);
  void Cross(std::size_t inst);
  void Trigger(std::size_t inst);
  void Fill(Order& o, int volume, double price);
  void Cancel(Order& o, const char* message);
  void Reserve(Order& o);  // re-books the order's frozen funds and held positions
  void Rest(Order& o);
  void Unrest(Order& o);
  void PushOrder(Order& o);
  // The trade's commission and close profit, booked into the account.
  std::pair<double, double> ApplyTrade(Account& a, const CThostFtdcTradeField& t);
  Order* FindOrder(const Caller& c, const CThostFtdcInputOrderActionField& q);
  void SaveParked(const Parked& p);
  // A new parked order ('o') or cancel ('a') of the caller, kept in `parked_`, and its number.
  Parked& AddParked(char kind, const Caller& c);
  std::string NextParkedId();
  std::string Stamp() const;  // HH:MM:SS now

  Store& store_;
  const Universe& universe_;
  Log& log_;
  EngineSink* sink_ = nullptr;
  std::string trading_day_;
  Market market_;
  unsigned tick_ms_ = 0;
  std::int64_t last_step_ms_ = 0;
  std::int64_t last_market_save_ms_ = 0;

  std::map<std::string, std::unique_ptr<Account>> accounts_;
  std::deque<Order> orders_;  // index = BrokerOrderSeq - 1
  std::vector<CThostFtdcTradeField> trades_;
  std::vector<std::pair<double, double>> trade_costs_;  // commission and close profit of each trade
  std::vector<Book> books_;
  std::vector<std::vector<std::size_t>> waiting_;  // conditional orders per instrument
  std::unordered_map<std::string, std::size_t> by_ref_;  // front/session/ref
  std::unordered_map<std::string, std::size_t> by_sys_;  // exchange/sysid
  std::unordered_map<std::string, long long> session_refs_;  // highest ref per front/session
  std::map<std::string, char> statuses_;  // instrument or product -> status
  std::vector<std::unique_ptr<Parked>> parked_;
  long long next_sys_ = 1;
  long long next_trade_ = 1;
  long long next_parked_ = 1;
};

}  // namespace orvex::sim
