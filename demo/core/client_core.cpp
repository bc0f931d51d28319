/*
 * Runs the client's session: it joins library, request lane, dispatcher and poller, and feeds
 * library callbacks into them. The callbacks are static functions that find the running core
 * through one atomic pointer, set before the message handler is installed and cleared after the
 * library is gone. Notifications go on to the dispatcher, while messages and failed requests are
 * queued for the view. The poller has its own thread but sends its queries through the lane, one
 * at a time.
 */
#include "demo/core/client_core.h"

#include <chrono>

#include "demo/core/gbk.h"

namespace orvex::client {
namespace {

// The process's one active core (the library's callbacks carry no context).
std::atomic<ClientCore*> gActiveCore{nullptr};

}  // namespace

// ---- MarketPoller ---------------------------------------------------------------------------

MarketPoller::MarketPoller(LibraryWrapper& lib, RequestLane& lane, SessionState& state)
    : lib_(lib), lane_(lane), state_(state) {}

void MarketPoller::Start() {
  // A second Start while the loop runs does nothing.
  if (running_.exchange(true)) return;
  // A loop that ended by itself leaves a finished but joinable thread, and assigning over a
  // joinable std::thread terminates the process.
  if (thread_.joinable()) thread_.join();
  {
    std::lock_guard lock(mutex_);
    stop_ = false;
  }
  thread_ = std::thread([this] { Loop(); });
}

void MarketPoller::Stop() {
  {
    // Changed under the mutex so that Wait cannot miss the wake-up between testing stop_ and going
    // to sleep.
    std::lock_guard lock(mutex_);
    stop_ = true;
  }
  wake_.notify_all();
  if (thread_.joinable()) thread_.join();
  running_.store(false);
}

// True when the full pause has passed, false as soon as a stop is requested.
bool MarketPoller::Wait(int ms) {
  std::unique_lock lock(mutex_);
  return !wake_.wait_for(lock, std::chrono::milliseconds(ms), [this] { return stop_; });
}

// Sends one step through the lane and waits for it, giving up the wait when stopped.
bool MarketPoller::RunStep(LaneStep step) {
  std::future<std::int32_t> done = lane_.Run(std::move(step));
  // Waits in slices of 50 ms, so a stop is noticed soon even while the request is still pending.
  while (done.wait_for(std::chrono::milliseconds(50)) != std::future_status::ready) {
    std::lock_guard lock(mutex_);
    if (stop_) return false;
  }
  // Just a cancelled step ends the polling; a request that failed with another result does not.
  return done.get() != RequestLane::kCancelled;
}

void MarketPoller::Loop() {
  for (;;) {
    // Read anew each round, so a changed instrument is picked up on the next one and an empty one
    // ends the thread.
    const std::string instrument = state_.CurrentInstrument();
    if (instrument.empty()) break;
    if (!Wait(kPauseMs) ||
        !RunStep({"查询行情", [this, instrument] { return lib_.ReqQryDepthMarketData(instrument); }})) {
      break;
    }
    if (!Wait(kPauseMs) || !RunStep({"查询资金", [this] { return lib_.ReqQryTradingAccount(); }})) break;
    if (!Wait(kPauseMs) || !RunStep({"查询持仓", [this] { return lib_.ReqQryInvestorPosition(""); }})) break;
  }
  running_.store(false);
}

// ---- ClientCore -----------------------------------------------------------------------------

ClientCore::ClientCore(std::unique_ptr<LibraryWrapper> lib, ClientView& view)
    : view_(view),
      lib_(std::move(lib)),
      names_(*lib_),
      lane_([this](const std::string& name, std::int32_t result) { ReportNotSent(name, result); }),
      dispatcher_(*lib_, lane_, state_, names_, queue_, view, lists_),
      poller_(*lib_, lane_, state_) {
  // Stored before the handler is installed, since a message may arrive at once and is dropped
  // without a core.
  gActiveCore.store(this);
  if (auto install = lib_->MessageHandlerExport()) install(&ClientCore::OnLibraryMessage);
}

ClientCore::~ClientCore() {
  // The poller goes first because its steps run on the lane.
  poller_.Stop();
  lane_.Stop();
  if (auto install = lib_->MessageHandlerExport()) install(nullptr);
  // Releases the API instance: no callback runs after this.
  lib_.reset();
  gActiveCore.store(nullptr);
}

std::int32_t ClientCore::Initialize(const std::string& flowDir, const std::string& dataDir, bool recordFiles,
                                    bool tradeLog) {
  return lib_->Initialize(flowDir, dataDir, &ClientCore::OnNotification, recordFiles ? 1 : 0, 0, tradeLog ? 1 : 0);
}

void ClientCore::Query(std::string name, std::function<std::int32_t(LibraryWrapper&)> call, int pauseAfterMs) {
  lane_.Post(LaneStep{std::move(name), [this, call = std::move(call)] { return call(*lib_); }, pauseAfterMs});
}

void ClientCore::Order(std::string name, std::function<std::int32_t(LibraryWrapper&)> call, int pauseAfterMs) {
  lane_.Post(LaneStep{std::move(name), [this, call = std::move(call)] { return call(*lib_); }, pauseAfterMs}, true);
}

void ClientCore::ReportNotSent(const std::string& name, std::int32_t result) {
  // The closure holds the finished text and a reference to the view, so nothing of the lane's step
  // is needed when it runs.
  queue_.Push([&view = view_, text = "请求未发送：" + name + "（返回值 " + std::to_string(result) + "）"] {
    view.ShowStatus(text);
  });
}

void ClientCore::OnNotification(std::int32_t code, std::int32_t isLast, intptr_t info, void* data) {
  if (ClientCore* core = gActiveCore.load()) core->dispatcher_.OnNotification(Notification{code, isLast, info, data});
}

void ClientCore::OnLibraryMessage(const char* text, const char* caption) {
  ClientCore* core = gActiveCore.load();
  if (core == nullptr) return;
  // Converted to owned strings before returning, so the queued closure keeps no library pointer.
  std::string body = text == nullptr ? std::string() : GbkToUtf8(text);
  std::string title = caption == nullptr ? std::string() : GbkToUtf8(caption);
  core->queue_.Push(
      [&view = core->view_, body = std::move(body), title = std::move(title)] { view.ShowMessage(body, title); });
}

}  // namespace orvex::client
