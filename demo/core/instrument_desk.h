// The instrument desk: the one owner of the current contract (its instrument, rates, market,
// the account figures the quote board shows) and of the closing contract a quick action waits
// for, and the one place that decides which requests the session sends, and when.
//
// Window thread only. What it asks for goes to a request sink (the request lane); what it waits
// for runs on a clock (the window thread's timers, or a test's hand). Refreshes are coalesced:
// of each kind at most one waits on the lane, so a burst of a thousand trade returns asks for
// the close limits once more, not a thousand times. A refresh counts as waiting until the lane
// sends it; a trade after that asks again, so the last answer is never older than the last trade.
#pragma once

#include <array>
#include <atomic>
#include <cstdint>
#include <deque>
#include <functional>
#include <map>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "ThostFtdcUserApiStruct.h"
#include "demo/core/cached_files.h"
#include "demo/core/client_view.h"
#include "demo/core/event_queue.h"
#include "demo/core/library_wrapper.h"
#include "demo/core/list_models.h"
#include "demo/core/messages.h"
#include "demo/core/order_ref.h"
#include "demo/core/request_lane.h"
#include "demo/core/session_state.h"
#include "demo/core/settings.h"
#include "demo/core/trading_math.h"
#include "demo/core/trading_model.h"

namespace orvex::client {

// Runs a function on the window thread after a pause.
class DeskClock {
 public:
  virtual ~DeskClock() = default;
  virtual void After(int ms, std::function<void()> fn) = 0;
};

// Where the desk's requests go, as jobs of steps run in order (the request lane).
class RequestSink {
 public:
  virtual ~RequestSink() = default;
  virtual void Post(std::vector<LaneStep> steps, bool urgent) = 0;
  // Drops what waits, and the rest of the running job: the session is ending.
  virtual void DropWaiting() = 0;
};

// The kinds of refresh of which at most one waits at a time.
enum class Refresh { CloseLimits, Account, Positions, Details, Orders, Parked, Exchanges };
inline constexpr std::size_t kRefreshKinds = 7;

// The trading tabs whose showing asks the front for their list.
enum class DeskPage { Positions, Details, Pending, Conditional, Parked, Settlement, Config };

// Where the connection stands, as the indicator shows it.
enum class Link { LoggedOut, Live, Reconnecting };

// The queries of the configuration page's buttons.
enum class ConfigQuery { Exchanges, BrokerParams, BrokerAlgos, TradingCodes, AgentAccount };

// What a query page's box holds for a lookup; All reads no box.
enum class LookupBy { All, Number, Instrument, Product, Exchange, Day };

// The lists of the query pages' lookups.
enum class Lookup { TodayOrders, TodayTrades, Products, Instruments, CachedOrders, CachedTrades };

// Deleting a parked order: what the trader is asked, and the order.
struct ParkedRemoval {
  std::string parkedOrderId;
  std::string question;
};

class InstrumentDesk {
 public:
  // Longest wait for another contract's market once its query has gone out (11 polls of 50 ms).
  static constexpr int kQuoteWaitMs = 550;
  // Pause between the queries of a new contract, and between the first session queries.
  static constexpr int kPauseMs = 200;
  // Longest wait for the answers of the default contract's survey once its last query went out.
  static constexpr int kSurveyWaitMs = 3000;
  // A query whose answers fill a list is taken as answered with nothing after this.
  static constexpr int kAnswerWaitMs = 1500;
  // Pause between the survey's market queries (the front answers at most 50 queries a second).
  static constexpr int kSurveyPauseMs = 30;
  // After a login, when the statement's confirmation has had time to be answered.
  static constexpr int kStatementHintMs = 6000;
  // Longest wait of a refusal's error report for the record the library raises right after it
  // (none comes when the SDK gave no record): then the refusal is matched by its kind.
  static constexpr int kRecordWaitMs = 100;

  struct Deps {
    LibraryWrapper& lib;
    RequestSink& sink;
    DeskClock& clock;
    EventQueue& queue;  // steps that act on the window thread in the order of the notifications
    SessionState& state;
    ClientLists& lists;
    ProductNames& names;
    OrderRefGenerator& refs;
    Settings& settings;
    MessageLog& messages;
  };
  explicit InstrumentDesk(Deps deps);
  InstrumentDesk(const InstrumentDesk&) = delete;
  InstrumentDesk& operator=(const InstrumentDesk&) = delete;

  // ---- what the window is told ----
  std::function<void()> boardChanged;                        // figures of the current contract
  std::function<void(const std::string&)> contractChanged;   // a new current contract (its code)
  std::function<void(const Refusal&)> refused;               // a decision that sends nothing
  std::function<void(const std::string&)> status;            // the status line
  std::function<void()> startPolling;                        // the current contract is known
  std::function<void()> stopPolling;                         // the session is ending
  std::function<void()> statementUnconfirmed;                // a login whose statement waits
  // Starts a fresh library session (the window knows its folders); its Initialize result.
  std::function<std::int32_t()> restartLibrary;

  // ---- the current contract ----
  // Makes `code` current when the instrument file lists it (letters in either case) and asks
  // the front for its details; false, and nothing changes, when it does not.
  bool SetCurrent(const std::string& code);
  const std::string& CurrentId() const { return currentId_; }
  InstrumentFacts Current() const { return InstrumentFacts::Of(board_.instrument); }
  Quote CurrentQuote() const { return Quote::Of(board_.market, board_.instrument.PriceTick); }
  const BoardInputs& Board() const { return board_; }
  const std::string& ProductName() const { return productName_; }
  // The quote board's figures; greyed while the connection is not live.
  BoardFigures Figures() const;
  // The facts of any instrument: the current one's as the desk holds them, others' from the file.
  std::optional<InstrumentFacts> Facts(const std::string& instrument) const;
  InstrumentFacts FactsOrCode(const std::string& instrument) const;
  // Today's and older lots of an instrument as the positions list holds them.
  Holding HoldingOf(const std::string& instrument, bool positionLong) const;
  bool Confirmed() const { return state_.settlementConfirmed.load(); }
  std::string TradingDay() const { return state_.CurrentLogin().tradingDay; }

  // ---- the connection ----
  Link LinkState() const { return link_; }
  bool Live() const { return link_ == Link::Live; }
  // Local time of the last market data of the current contract ("" before any).
  const std::string& LastMarketTime() const { return lastMarketAt_; }

  // ---- records the dispatcher hands over ----
  void TakeInstrument(const CThostFtdcInstrumentField& instrument);
  void TakeMarket(const CThostFtdcDepthMarketDataField& market);
  void TakeClosingMarket(const CThostFtdcDepthMarketDataField& market);
  void TakeSurveyMarket(const CThostFtdcDepthMarketDataField& market);
  void TakeCommission(const CThostFtdcInstrumentCommissionRateField& rate);
  void TakeMaxVolume(const CThostFtdcQryMaxOrderVolumeField& volume);
  void TakeMarginRate(const CThostFtdcInstrumentMarginRateField& rate);
  void TakeAccount(const CThostFtdcTradingAccountField& account);
  const CThostFtdcTradingAccountField& Account() const { return board_.account; }
  // A trade or order return (the lists hold it already).
  void TradeArrived(const CThostFtdcTradeField& trade);
  void OrderArrived(const CThostFtdcOrderField& order);
  // The error report of a refused request (`code`: the notification's). An order's or a
  // cancel's waits up to kRecordWaitMs for the refused record that names its request.
  void RequestRefused(std::int32_t code, const std::string& text);
  void RefusedRecordArrived(const RefusedRecord& record);

  // ---- the session ----
  void LoggedIn(const CThostFtdcRspUserLoginField& login);
  void Disconnected();
  void LoggedOut();
  bool Activated() const { return activated_; }
  // The library rewrote its product or instrument file.
  void ReferenceFilesUpdated();
  // A trading tab came into view, or its 刷新 was pressed.
  void PageShown(DeskPage page);
  void Ask(Refresh kind);
  // Whether a refresh of `kind` waits on the lane, not yet sent; any thread.
  bool RefreshWaiting(Refresh kind) const { return waitingRefresh_[static_cast<std::size_t>(kind)].load(); }

  // ---- the pages' buttons (desk_pages.cpp): what each sends ----
  // 交易配置: the list takes the query's columns, then the query goes out.
  void AskConfig(ConfigQuery query);
  // 修改资金密码 with the old and new passwords typed; 修改账户密码 from the login password, which
  // becomes the new one once the front accepts it.
  void ChangeAccountPassword(const std::string& oldPassword, const std::string& newPassword);
  void ChangeLoginPassword(const std::string& newPassword);
  std::string LoginPassword() const { return state_.Password(); }
  // 取文件交易日结算单: the statement of the day typed, from the library's files (or the text
  // that says there is none); nothing, and the status line says why, when no day is typed.
  std::optional<std::string> StatementOfDay(const std::string& dayText);
  // 请求接口结算单: the statement from the front, confirmed with its own ID once it is in.
  void AskStatement();
  // The statement asked for the trader to read first; confirmed by ConfirmStatement.
  void AskStatementToReview();
  // 结算单确认: the day's statement (ID 0); its confirmation shows in the configuration list.
  void ConfirmStatement();
  // The statement the trader read in its window, by its ID.
  void ConfirmReviewed(int settlementId);
  // 删除预埋单 of a row: nothing without an ID.
  std::optional<ParkedRemoval> RemovalOf(const ParkedRecord& row) const;
  void RemoveParked(const ParkedRemoval& removal);
  // The query pages: `typed` is the text of the box `by` names. An empty box asks for nothing
  // (a product or instrument query would list everything) and the status line says what is
  // missing; otherwise the text is kept as the box's setting. Lookups from the front empty
  // their list first and fill it as the answers come; those of the library's files at once.
  // 交易查询: today's orders or trades (Lookup::TodayOrders, TodayTrades).
  // 合约缓存: products of `productClass` and instruments from the front or the files, and the
  // record files' orders and trades.
  void LookUp(Lookup list, LookupBy by, const std::string& typed, bool fromFront = true, int productClass = 0);
  // 显示期权合约信息: whether the instrument lists show options.
  void ShowOptions(bool on);
  // 用户登录 with the front, account and password typed: the login alone goes again while the
  // connection to that front and account stands (it is authenticated); otherwise the library
  // connects, in a fresh session after an earlier connection, and the dispatcher sends the
  // login once the front is ready. The text that says why not, when the library refused.
  std::optional<std::string> LogIn(const std::string& front, const std::string& investor, const std::string& password);
  // 退出登录: polling stops and what waits is dropped (sent after the logout it would only be
  // refused). True when the logout went to the front, whose answer ends the session; false
  // when there is no front to answer and the session ended at once.
  bool Logout();

  // ---- waiting for a contract's market ----
  // The market of `instrument`: at once for the current contract when it has a book, otherwise
  // once its market data arrived (an empty quote after kQuoteWaitMs). Served in order.
  void WhenQuote(const std::string& instrument, std::function<void(const Quote&)> then);
  bool Waiting() const { return waiting_ || !waits_.empty(); }

  // ---- sending ----
  // Says why nothing goes out, or sends every ticket with a reference of its own; true when
  // something was sent.
  bool Execute(const Decision& decision);
  // 反手: sends the close tickets now; each fill of a close opens as many lots the other way.
  bool ExecuteReverse(const Decision& decision);
  // Cancels, each with the pause the screens keep; then empties `relist` (an orders list) and
  // asks for the orders again.
  void Cancel(const std::vector<CancelTicket>& tickets, std::optional<int> relist = std::nullopt);

 private:
  // Steps that act on the window thread or a list, for jobs that also query.
  LaneStep Step(std::string name, std::function<std::int32_t(LibraryWrapper&)> call, int pauseAfterMs = 0);
  LaneStep ClearStep(int list);
  // A query whose answers fill `list`; the status line says so when none came.
  void AskForList(const std::string& name, int list, std::function<std::int32_t(LibraryWrapper&)> call);
  // The criteria of a lookup, from the box `by` names (and kept in its setting).
  struct Criteria {
    std::string exchange, product, instrument, number, day;
  };
  std::optional<Criteria> Typed(Lookup list, LookupBy by, const std::string& typed);
  // A lookup of the library's files: the list takes what it found, and nothing found says so.
  template <class R>
  void ShowFound(ListModel<R>& list, std::vector<R> records);
  struct Wait {
    std::string instrument;
    std::function<void(const Quote&)> then;
  };
  // A reversal's open, waiting for the fills of its close.
  struct Reversal {
    Ticket open;
    int closeVolume = 0;  // lots the close may still fill
    int opened = 0;
    std::string sysKey;  // exchange and number of the close, once the front numbered it
    std::set<std::string> fills;  // of the close, each counted once (a login replays the day's)
  };
  // An order or cancel sent and not yet answered.
  struct Sent {
    std::string ref;  // empty for a cancel
    std::string what;
    bool cancel = false;
    CancelTicket ticket;  // a cancel's
  };
  // An error report waiting for its refused record.
  struct Report {
    std::int32_t code = 0;
    std::string text;
  };

  void FirstActivation();
  void Resolve();
  void Resolved();
  void Chosen(const CThostFtdcInstrumentField& instrument);
  void Survey(const std::vector<CThostFtdcInstrumentField>& candidates);
  void FinishSurvey();
  void ResetBoard(const CThostFtdcInstrumentField& instrument);
  void Changed();
  bool IsOwn(const CThostFtdcOrderField& order) const;
  // A step whose sending starts `onSent` on the window thread.
  LaneStep SentStep(std::string name, std::function<std::int32_t(LibraryWrapper&)> call,
                    std::function<void()> onSent, int pauseAfterMs = 0);
  std::vector<LaneStep> RefreshSteps(Refresh kind);
  void StartNextWait();
  void FinishWait(const Quote& quote);
  std::optional<Quote> Known(const std::string& instrument) const;
  std::string SendTicket(const Ticket& ticket);
  void FlushReport();
  void Refused(const Report& report, const RefusedRecord* record);
  void OrderRefused(std::int32_t code, const RefusedRecord& record, int number, const std::string& reason);
  void CancelRefused(const RefusedRecord& record, int number, const std::string& reason);
  void RefusedByKind(const Report& report, bool cancel, int number, const std::string& reason);

  LibraryWrapper& lib_;
  RequestSink& sink_;
  DeskClock& clock_;
  EventQueue& queue_;
  SessionState& state_;
  ClientLists& lists_;
  ProductNames& names_;
  OrderRefGenerator& refs_;
  Settings& settings_;
  MessageLog& messages_;

  std::string currentId_;
  BoardInputs board_;
  std::string productName_;
  std::string lastMarketAt_;
  Link link_ = Link::LoggedOut;
  bool activated_ = false;
  bool resolvePending_ = false;
  bool storedWasSet_ = false;
  std::uint64_t loginGeneration_ = 0;
  std::string lastTradingDay_;
  int frontId_ = 0;
  int sessionId_ = 0;

  // The default contract's survey: candidates and the open interest answered so far.
  std::map<std::string, CThostFtdcInstrumentField> surveyed_;
  std::map<std::string, double> openInterest_;
  std::uint64_t surveyGeneration_ = 0;

  std::deque<Wait> waits_;
  bool waiting_ = false;
  std::uint64_t waitGeneration_ = 0;
  CThostFtdcDepthMarketDataField closing_{};

  // Set while a refresh of the kind waits on the lane; cleared by the lane as it sends it.
  std::array<std::atomic<bool>, kRefreshKinds> waitingRefresh_{};

  std::map<std::string, Reversal> reversals_;  // by the close's order reference
  std::deque<Sent> sent_;
  // Refusals, tied by reference: the day's own orders (reference → how the trader reads it),
  // the orders whose refusal was shown (its other report, or the flow's replay at a login, says
  // nothing new), and for each cancelled order the refusals of its cancels still to be heard
  // twice (the answer and the error return both report one).
  std::optional<Report> report_;
  std::uint64_t reportGeneration_ = 0;
  std::string refusalsDay_;
  std::map<std::string, std::string> ownOrders_;
  std::set<std::string> refusedOrders_;
  std::map<std::string, int> cancelEchoes_;
};

}  // namespace orvex::client
