// The client's session machinery without any window: the library, the request lane, the
// dispatcher and the market polling thread, wired together.
//
// The library calls one C function for every notification and knows no context, so the
// process has one active core, registered in one place (ActiveCore in client_core.cpp) while
// it lives. Shutdown order: polling, request lane, library; the windows go after the core.
#pragma once

#include <atomic>
#include <condition_variable>
#include <memory>
#include <mutex>
#include <string>
#include <thread>

#include "demo/core/cached_files.h"
#include "demo/core/client_view.h"
#include "demo/core/dispatcher.h"
#include "demo/core/event_queue.h"
#include "demo/core/library_wrapper.h"
#include "demo/core/order_ref.h"
#include "demo/core/request_lane.h"
#include "demo/core/session_state.h"

namespace orvex::client {

// Repeats the market data, account and position queries with 200 ms pauses while a current
// instrument is set; each round goes through the request lane and waits for it.
class MarketPoller {
 public:
  static constexpr int kPauseMs = 200;
  MarketPoller(LibraryWrapper& lib, RequestLane& lane, SessionState& state);
  ~MarketPoller() { Stop(); }
  MarketPoller(const MarketPoller&) = delete;
  MarketPoller& operator=(const MarketPoller&) = delete;

  void Start();
  void Stop();  // interrupts the pauses and joins
  bool Running() const { return running_.load(); }

 private:
  void Loop();
  bool Wait(int ms);
  bool RunStep(LaneStep step);

  LibraryWrapper& lib_;
  RequestLane& lane_;
  SessionState& state_;
  std::mutex mutex_;
  std::condition_variable wake_;
  bool stop_ = false;
  std::atomic<bool> running_{false};
  std::thread thread_;
};

class ClientCore {
 public:
  ClientCore(std::unique_ptr<LibraryWrapper> lib, ClientView& view);
  ~ClientCore();
  ClientCore(const ClientCore&) = delete;
  ClientCore& operator=(const ClientCore&) = delete;

  // Initialises the library in byte-record mode with the client's callback.
  std::int32_t Initialize(const std::string& flowDir, const std::string& dataDir, bool recordFiles, bool tradeLog);

  LibraryWrapper& Lib() { return *lib_; }
  RequestLane& Lane() { return lane_; }
  SessionState& State() { return state_; }
  EventQueue& Queue() { return queue_; }
  ProductNames& Names() { return names_; }
  OrderRefGenerator& Refs() { return refs_; }
  MarketPoller& Poller() { return poller_; }

  // Posts one request on the lane (orders and cancels as urgent).
  void Query(std::string name, std::function<std::int32_t(LibraryWrapper&)> call, int pauseAfterMs = 0);
  void Order(std::string name, std::function<std::int32_t(LibraryWrapper&)> call, int pauseAfterMs = 0);

  // Entry points the library calls (any thread).
  static void OnNotification(std::int32_t code, std::int32_t isLast, intptr_t info, void* data);
  static void OnLibraryMessage(const char* text, const char* caption);

 private:
  void ReportNotSent(const std::string& name, std::int32_t result);

  ClientView& view_;
  SessionState state_;
  EventQueue queue_;
  std::unique_ptr<LibraryWrapper> lib_;
  ProductNames names_;
  RequestLane lane_;
  Dispatcher dispatcher_;
  OrderRefGenerator refs_;
  MarketPoller poller_;
};

}  // namespace orvex::client
