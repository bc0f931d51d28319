/*
 * Wires one client session together and carries work between the library's C callbacks, the window
 * thread's queue and the request lane. A notification enters through a static function, finds the
 * core through the process-wide pointer and goes to the dispatcher, whose queued closures call the
 * router; the router splits the events between the desk and the window. The poller runs on its own
 * thread, sends its queries through the same lane and waits for each. Construction registers the
 * core before the message handler is installed; destruction stops polling, then the lane, then
 * releases the library, and clears the pointer last.
 */
#include "demo/core/client_core.h"

#include <QTimer>
#include <chrono>

#include "demo/core/gbk.h"
#include "trader/orvex_ctp.h"

namespace orvex::client {
namespace {

// The process's one active core (the library's callbacks carry no context).
std::atomic<ClientCore*> gActiveCore{nullptr};

}  // namespace

// ---- MarketPoller ---------------------------------------------------------------------------

MarketPoller::MarketPoller(LibraryWrapper& lib, RequestLane& lane, SessionState& state,
                           std::function<bool(Refresh)> waiting, int pauseMs)
    : lib_(lib), lane_(lane), state_(state), waiting_(std::move(waiting)), pauseMs_(pauseMs) {}

void MarketPoller::Start() {
  if (running_.exchange(true)) return;
  // A loop that ended by itself leaves a finished thread that is still joinable, and assigning to
  // a joinable std::thread ends the process.
  if (thread_.joinable()) thread_.join();
  {
    // After an earlier Stop the flag is still set, and the first Wait would end the new loop at
    // once.
    std::lock_guard lock(mutex_);
    stop_ = false;
  }
  thread_ = std::thread([this] { Loop(); });
}

// The flag changes under the mutex so that a Wait between its check and its sleep can't miss the
// wake-up. It joins the loop's thread, so it must not be called from a step's wait or from
// `waiting_`.
void MarketPoller::Stop() {
  {
    std::lock_guard lock(mutex_);
    stop_ = true;
  }
  wake_.notify_all();
  if (thread_.joinable()) thread_.join();
  running_.store(false);
}

// True when the whole pause has passed, false when stopped. The predicate keeps a spurious wake-up
// from cutting the pause short.
bool MarketPoller::Wait(int ms) {
  std::unique_lock lock(mutex_);
  return !wake_.wait_for(lock, std::chrono::milliseconds(ms), [this] { return stop_; });
}

// Sends one step through the lane and waits for it, giving up the wait when stopped.
bool MarketPoller::RunStep(LaneStep step, bool urgent) {
  std::future<std::int32_t> done = lane_.Run(std::move(step), urgent);
  // The condition variable can't wake a wait on a future, so the wait is cut into 50 ms slices and
  // a stop is noticed at the next one.
  while (done.wait_for(std::chrono::milliseconds(50)) != std::future_status::ready) {
    std::lock_guard lock(mutex_);
    if (stop_) return false;
  }
  // Only a cancelled step ends the polling. A request that came back with an error code counts as
  // done, and the loop goes on.
  return done.get() != RequestLane::kCancelled;
}

void MarketPoller::Loop() {
  const auto round = [this] {
    // Read once for each round: a contract chosen in mid-round is asked for from the next round
    // on, and an empty one ends the loop.
    const std::string instrument = state_.CurrentInstrument();
    if (instrument.empty() || !Wait(pauseMs_) ||
        !RunStep({"查询行情", [this, instrument] { return lib_.ReqQryDepthMarketData(instrument); }}, true)) {
      return false;
    }
    const std::pair<Refresh, LaneStep> rest[] = {
        {Refresh::Account, {"查询资金", [this] { return lib_.ReqQryTradingAccount(); }}},
        {Refresh::Positions, {"查询持仓", [this] { return lib_.ReqQryInvestorPosition(""); }}}};
    for (const auto& [kind, step] : rest) {
      // Checked before the pause, so a query left out costs no time: with 200 ms pauses a full
      // round waits at least 600 ms, one without the account query 400 ms.
      if (waiting_ && waiting_(kind)) continue;
      if (!Wait(pauseMs_) || !RunStep(step)) return false;
    }
    return true;
  };
  while (round()) {
  }
  // The loop can also end without Stop, for want of a contract or on a cancelled step; clearing
  // the flag here lets Start begin again.
  running_.store(false);
}

// ---- TimerClock -----------------------------------------------------------------------------

TimerClock::TimerClock() : context_(std::make_unique<QObject>()) {}
TimerClock::~TimerClock() = default;

// The callback runs in the thread the context object belongs to, which needs a running event loop.
void TimerClock::After(int ms, std::function<void()> fn) { QTimer::singleShot(ms, context_.get(), std::move(fn)); }

// ---- Router ---------------------------------------------------------------------------------

class ClientCore::Router : public ClientView {
 public:
  // Runs before the core's desk and message log are constructed, so it may bind the references but
  // not use them.
  Router(ClientView& window, InstrumentDesk& desk, MessageLog& messages)
      : window_(window), desk_(desk), messages_(messages) {}

  void ShowStatus(const std::string& text) override { window_.ShowStatus(text); }
  // Every box goes through the message list: at most one is open at a time.
  void ShowMessage(const std::string& text, const std::string& title) override {
    messages_.Post(title, ErrorNumberIn(text), text, MessageKind::Error);
  }
  void Reported(std::int32_t code, const std::string& text) override {
    // Answers about orders and parked orders go to the desk alone, with the code that tells it
    // which kind of request was refused.
    switch (code) {
      case NOTIFY_ORDER_INSERT:
      case NOTIFY_ORDER_INSERT_ERROR:
      case NOTIFY_ORDER_ACTION:
      case NOTIFY_ORDER_ACTION_ERROR:
      case NOTIFY_PARKED_ORDER_INSERT:
      case NOTIFY_PARKED_ORDER_ACTION:
      case NOTIFY_REMOVE_PARKED_ORDER:
        desk_.RequestRefused(code, text);
        return;
      default:
        messages_.Post(SourceOf(text), ErrorNumberIn(text), text, MessageKind::Note);
        window_.ShowStatus(text);
    }
  }
  void ErrorReported(int number, const std::string& text) override {
    messages_.Post("接口", number, text, MessageKind::Note);
  }
  void LoginRefused(const std::string& text) override { window_.LoginRefused(text); }
  // At login the window is told first. For disconnection, logout, orders, trades and accounts the
  // desk goes first, so the window's handler runs with the desk already told.
  void LoggedIn(const CThostFtdcRspUserLoginField& login) override {
    window_.LoggedIn(login);
    desk_.LoggedIn(login);
  }
  void Disconnected() override {
    desk_.Disconnected();
    window_.Disconnected();
  }
  void LoggedOut() override {
    desk_.LoggedOut();
    window_.LoggedOut();
  }
  void DetailsArrived() override { window_.DetailsArrived(); }
  void TradeArrived(const CThostFtdcTradeField& trade) override {
    desk_.TradeArrived(trade);
    window_.TradeArrived(trade);
  }
  void RefusedRecordArrived(const RefusedRecord& record) override { desk_.RefusedRecordArrived(record); }
  void OrderArrived(const CThostFtdcOrderField& order) override {
    desk_.OrderArrived(order);
    window_.OrderArrived(order);
  }
  void ShowSettlement(const std::string& text, int id) override { window_.ShowSettlement(text, id); }
  void TakeInvestor(const InvestorInfo& investor) override { window_.TakeInvestor(investor); }
  void TakeAccount(const CThostFtdcTradingAccountField& account) override {
    desk_.TakeAccount(account);
    window_.TakeAccount(account);
  }
  void TakeInstrument(const CThostFtdcInstrumentField& i) override { desk_.TakeInstrument(i); }
  void TakeMarket(const CThostFtdcDepthMarketDataField& m) override { desk_.TakeMarket(m); }
  void TakeClosingMarket(const CThostFtdcDepthMarketDataField& m) override { desk_.TakeClosingMarket(m); }
  void TakeSurveyMarket(const CThostFtdcDepthMarketDataField& m) override { desk_.TakeSurveyMarket(m); }
  void TakeCommission(const CThostFtdcInstrumentCommissionRateField& r) override { desk_.TakeCommission(r); }
  void TakeMaxVolume(const CThostFtdcQryMaxOrderVolumeField& v) override { desk_.TakeMaxVolume(v); }
  void TakeMarginRate(const CThostFtdcInstrumentMarginRateField& r) override { desk_.TakeMarginRate(r); }
  void LoginPasswordChanged(const std::string& password) override { window_.LoginPasswordChanged(password); }
  void ReferenceFilesUpdated() override {
    desk_.ReferenceFilesUpdated();
    window_.ReferenceFilesUpdated();
  }

 private:
  // The library's error texts begin with what they answer: "查询持仓错误：..." gives "查询持仓".
  static std::string SourceOf(const std::string& text) {
    const std::size_t at = text.find("错误：");
    // A text without the marker, or with nothing before it, gets the general source, so the title
    // is never empty.
    return at == std::string::npos || at == 0 ? std::string("接口") : text.substr(0, at);
  }

  ClientView& window_;
  InstrumentDesk& desk_;
  MessageLog& messages_;
};

// ---- ClientCore -----------------------------------------------------------------------------

ClientCore::ClientCore(std::unique_ptr<LibraryWrapper> lib, ClientView& view, Settings& settings)
    : view_(view),
      router_(std::make_unique<Router>(view, desk_, messages_)),
      lib_(std::move(lib)),
      names_(*lib_),
      lane_([this](const std::string& name, std::int32_t result) { ReportNotSent(name, result); }),
      dispatcher_(*lib_, lane_, state_, names_, queue_, *router_, lists_),
      poller_(*lib_, lane_, state_, [this](Refresh kind) { return desk_.RefreshWaiting(kind); }),
      messages_(lists_.messages),
      desk_(InstrumentDesk::Deps{*lib_, *this, clock_, queue_, state_, lists_, names_, refs_, settings, messages_}) {
  // The desk's Logout calls this before it drops the waiting requests.
  desk_.stopPolling = [this] { poller_.Stop(); };
  // Set before the handler is installed, so that the first message already finds a core.
  gActiveCore.store(this);
  if (auto install = lib_->MessageHandlerExport()) install(&ClientCore::OnLibraryMessage);
}

ClientCore::~ClientCore() {
  // The poller waits on the lane and the lane's steps use the library, so each is stopped before
  // what it depends on.
  poller_.Stop();
  lane_.Stop();
  if (auto install = lib_->MessageHandlerExport()) install(nullptr);
  // Releases the API instance: no callback runs after this.
  lib_.reset();
  // Cleared only after the release: a callback raised until then still finds a live dispatcher and
  // queue.
  gActiveCore.store(nullptr);
}

std::int32_t ClientCore::Initialize(const std::string& flowDir, const std::string& dataDir, bool recordFiles,
                                    bool tradeLog) {
  return lib_->Initialize(flowDir, dataDir, &ClientCore::OnNotification, recordFiles ? 1 : 0, 0, tradeLog ? 1 : 0);
}

// Kept in the message list too: the status line is overwritten by the next return.
void ClientCore::ReportNotSent(const std::string& name, std::int32_t result) {
  // The text is built at once and shown later from the queue: "查询资金" with result -3 reads
  // "请求未发送：查询资金（返回值 -3）".
  queue_.Push([this, name, result, text = "请求未发送：" + name + "（返回值 " + std::to_string(result) + "）"] {
    messages_.Post(name, 0, text, MessageKind::Note);
    view_.ShowStatus(text);
  });
}

void ClientCore::OnNotification(std::int32_t code, std::int32_t isLast, intptr_t info, void* data) {
  if (ClientCore* core = gActiveCore.load()) core->dispatcher_.OnNotification(Notification{code, isLast, info, data});
}

void ClientCore::OnLibraryMessage(const char* text, const char* caption) {
  ClientCore* core = gActiveCore.load();
  if (core == nullptr) return;
  // Both texts are converted and copied before the call returns, because the queued closure runs
  // later and can't rely on the library's pointers. A null pointer becomes an empty text.
  std::string body = text == nullptr ? std::string() : GbkToUtf8(text);
  std::string title = caption == nullptr ? std::string() : GbkToUtf8(caption);
  core->queue_.Push([&router = *core->router_, body = std::move(body), title = std::move(title)] {
    router.ShowMessage(body, title);
  });
}

}  // namespace orvex::client
