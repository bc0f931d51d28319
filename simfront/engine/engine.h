// The trading engine of the simulated front: the façade over its parts.
//   engine/book     resting orders and matching (no store, no flows)
//   engine/risk     validation, price resolution, holds, maximum volume, funds, trade booking
//   engine/parked   parked orders and cancels
//   engine.cpp      order lifecycle: insert, trigger, fill, cancel; the market's ticks
//   engine/queries  orders, trades, positions, the account
//   engine/replay   Load: the day rebuilt from the store
//   engine/settlement  the end of the day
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
#include "simfront/base/log.h"
#include "simfront/engine/book.h"
#include "simfront/engine/ledger.h"
#include "simfront/engine/order.h"
#include "simfront/engine/parked.h"
#include "simfront/engine/risk.h"
#include "simfront/engine/statement.h"
#include "simfront/market/market.h"
#include "simfront/market/refdata.h"
#include "simfront/store/store.h"

namespace orvex::sim {

class EngineSink {
 public:
  virtual ~EngineSink() = default;
  // A return for the private flow of `investor`; `info` is set for error returns.
  virtual void Push(const std::string& broker, const std::string& investor, std::uint16_t type,
                    const CThostFtdcRspInfoField* info, const void* body, std::size_t size) = 0;
};

// How far a query's answer has got: an answer goes out a piece at a time as its connection
// drains. It covers the records there were when it began; a new trading day ends it.
struct QueryCursor {
  std::string day;  // empty until it begins
  std::size_t next = 0;
  std::size_t end = 0;
  PositionKey position{};  // position details: the position `next` counts the lots of
};

// Threads: the event loop's only; nothing in it locks.
class Engine {
 public:
  Engine(Store& store, const Universe& universe, Log& log, std::uint64_t seed, std::string trading_day);
  ~Engine();

  void SetSink(EngineSink* sink) { sink_ = sink; }
  // Restores the day from the store: the market from the last settlement and as stored today,
  // the accounts, the carried positions, the day's orders and trades (replayed from the private
  // flow) and the parked orders. Call it once before anything else. False, with the store's
  // message, when the store cannot be read: the engine must not serve then.
  bool Load(std::string* error);
  const std::string& trading_day() const { return trading_day_; }

  // ---- requests: 0 when accepted (the returns are pushed), else the refusal's error ID ----
  // An empty OrderRef is given the session's next reference.
  int Insert(const Caller& c, CThostFtdcInputOrderField& q);
  // Pushes OnErrRtnOrderInsert for a refused insert (released parked orders; the front
  // publishes the refusals of its own requests).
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
  // Orders, trades and position details go on from `at` for as long as `out` returns true; true
  // once the answer is complete. They cost the caller's records, however many the day holds.
  bool Orders(const Caller& c, const CThostFtdcQryOrderField& q, QueryCursor& at,
              const std::function<bool(const CThostFtdcOrderField&)>& out);
  bool Trades(const Caller& c, const CThostFtdcQryTradeField& q, QueryCursor& at,
              const std::function<bool(const CThostFtdcTradeField&)>& out);
  void Positions(const Caller& c, const CThostFtdcQryInvestorPositionField& q,
                 const std::function<void(const CThostFtdcInvestorPositionField&)>& out);
  bool PositionDetails(const Caller& c, const CThostFtdcQryInvestorPositionDetailField& q, QueryCursor& at,
                       const std::function<bool(const CThostFtdcInvestorPositionDetailField&)>& out);
  void ParkedOrders(const Caller& c, const CThostFtdcQryParkedOrderField& q,
                    const std::function<void(const CThostFtdcParkedOrderField&)>& out);
  void ParkedActions(const Caller& c, const CThostFtdcQryParkedOrderActionField& q,
                     const std::function<void(const CThostFtdcParkedOrderActionField&)>& out);
  // False when the investor is unknown.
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
  // An investor added to the store while the front runs.
  void AccountAdded(const std::string& broker, const std::string& investor);
  // Ends the trading day: settlement, statements, carried positions, the next day. Empty on
  // success, else the reason (nothing changed then).
  std::string Settle(std::string* next_day);

 private:
  // ---- accounts (engine.cpp) ----
  Account* FindAccount(const std::string& broker, const std::string& investor);
  // The account, made empty when missing: returns of an account removed from the store still
  // replay into an account of their own.
  Account& AccountOf(const std::string& broker, const std::string& investor);
  void PutAccount(const InvestorRow& row);
  char StatusOf(std::size_t i) const;

  // ---- order lifecycle (engine.cpp) ----
  Order& NewOrder(const Caller& c, const CThostFtdcInputOrderField& q, std::size_t inst, std::int64_t ticks);
  void Accept(Order& o);  // the exchange's number
  void Submit(Order& o);  // a new or triggered order reaches the book
  void Fill(Order& o, int volume, double price);
  CThostFtdcTradeField TradeOf(const Order& o, int volume, double price);
  void Cancel(Order& o, const char* message);
  void Cross(std::size_t inst);
  void Trigger(std::size_t inst);
  bool Touched(const Order& o, const MarketState& m) const;
  void Fire(Order& o);  // a touched conditional order goes in, or is refused
  void Forget(std::vector<std::size_t>& ids, std::size_t id);
  void PushOrder(Order& o);
  Order* FindOrder(const Caller& c, const CThostFtdcInputOrderActionField& q);
  CThostFtdcOrderActionField RefusedAction(const Caller& c, const CThostFtdcInputOrderActionField& q,
                                           const Order* o, int error) const;

  // ---- parked orders (engine/parked.cpp) ----
  const Order* OwnOrderBySys(const Caller& c, const CThostFtdcParkedOrderActionField& q) const;
  bool ReleaseOrder(Parked& p);  // false while its market is not open
  void ReleaseAction(Parked& p);

  // ---- queries (engine/queries.cpp) ----
  // Starts `at` on `count` records, or false once the day it began on is over.
  bool Resume(QueryCursor& at, std::size_t count) const;
  CThostFtdcInvestorPositionDetailField PositionDetail(const Caller& c, const Position& p, const Lot& l) const;
  // The caller's positions in instruments that match the query's instrument and exchange.
  void EachQueriedPosition(const Caller& c, const TThostFtdcInstrumentIDType& instrument,
                           const TThostFtdcExchangeIDType& exchange, const std::function<void(const Position&)>& fn);

  // ---- restoring the day (engine/replay.cpp) ----
  bool OpenFromSettlement(std::string* error);
  bool LoadDay(std::string* error);
  bool LoadStatuses();
  bool LoadMarket();
  bool LoadAccounts();
  bool LoadLots();
  bool ReplayFlow();
  void ReplayOrder(const CThostFtdcOrderField& f);
  Order& ReplayedOrder(const CThostFtdcOrderField& f, std::size_t inst);
  void ReplayTrade(const CThostFtdcTradeField& t);

  // ---- settlement (engine/settlement.cpp) ----
  StatementInput StatementOf(const InvestorRow& inv, const Account& a, std::vector<LotRow>* carried) const;
  StatementPosition SettledPosition(const Account& a, const Position& p, StatementInput* in,
                                    std::vector<LotRow>* carried) const;
  std::vector<StatementTrade> StatementTrades(const Account& a) const;
  bool StoreSettlement(const std::string& day, const std::string& next);
  void StartDay(const std::string& next);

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
  Risk risk_;
  OrderBook book_;
  ParkedBook parked_;
  std::vector<std::vector<std::size_t>> waiting_;  // conditional orders per instrument
  KeyIndex<RefKey, std::size_t> by_ref_;
  KeyIndex<SysKey, std::size_t> by_sys_;
  KeyIndex<SessionKey, long long> session_refs_;  // highest reference per session
  std::map<std::string, char> statuses_;  // instrument or product -> status
  long long next_sys_ = 1;
  long long next_trade_ = 1;
};

}  // namespace orvex::sim
