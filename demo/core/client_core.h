// The client's session machinery without any window: the library, the request lane, the
// dispatcher, the lists, the instrument desk, the message list and the market polling thread,
// wired together.
//
// The client's threads, what each owns, and how work passes between them:
//  - window thread: every widget, the lists (ClientLists), the instrument desk (the current and
//    closing contracts, what the session asks and when, the order decisions it sends), the
//    message list and the settings file. It receives everything else through the event queue
//    (EventQueue::Drain, a few milliseconds at a time) and asks for everything through the
//    request lane; it never calls the library's request operations itself.
//  - library callback thread (the SDK's): runs the dispatcher for each notification. It copies
//    and decodes the record, prepares list rows, updates SessionState, posts follow-up requests
//    (login, settlement confirmation) to the lane and pushes the rest onto the event queue. It
//    never waits and never touches a widget or a list.
//  - request lane thread: the only caller of the library's request operations; one request at
//    a time with the pauses the front expects between them (request_lane.h). Its results that
//    mean "not sent" reach the window through the event queue.
//  - market poller thread: loops market data, account and position queries through the lane
//    while a current instrument is set; it owns nothing else.
//  - keychain job (SecretStore): reads and writes the saved password over D-Bus; it is started
//    from the window thread, which waits for it in a local event loop (at most 10 s) and so
//    keeps drawing meanwhile; nothing else is shared with it.
// SessionState is the one piece shared by all of them; its fields are atomics or locked.
//
// The library calls one C function for every notification and knows no context, so the
// process has one active core, registered in one place (ActiveCore in client_core.cpp) while
// it lives. Shutdown order: polling, request lane, library; the windows go after the core.
#pragma once

#include <QObject>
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
#include "demo/core/instrument_desk.h"
#include "demo/core/library_wrapper.h"
#include "demo/core/list_models.h"
#include "demo/core/messages.h"
#include "demo/core/order_ref.h"
#include "demo/core/request_lane.h"
#include "demo/core/session_state.h"
#include "demo/core/settings.h"

namespace orvex::client {

// Repeats the market data, account and position queries with 200 ms pauses while a current
// instrument is set; each round goes through the request lane and waits for it. On a busy day
// the desk's refreshes keep the lane full, so the market query (answered at once, never paced
// by the library) goes ahead of waiting queries, and the account or positions query is left
// out of a round while the desk has a refresh of its kind waiting: that one goes later and
// answers as fresh.
class MarketPoller {
 public:
  static constexpr int kPauseMs = 200;
  // `waiting`: whether a refresh of a kind waits on the lane (asked from the poller's thread).
  MarketPoller(LibraryWrapper& lib, RequestLane& lane, SessionState& state, std::function<bool(Refresh)> waiting,
               int pauseMs = kPauseMs);
  ~MarketPoller() { Stop(); }
  MarketPoller(const MarketPoller&) = delete;
  MarketPoller& operator=(const MarketPoller&) = delete;

  void Start();
  void Stop();  // interrupts the pauses and joins
  bool Running() const { return running_.load(); }

 private:
  void Loop();
  bool Wait(int ms);
  bool RunStep(LaneStep step, bool urgent = false);

  LibraryWrapper& lib_;
  RequestLane& lane_;
  SessionState& state_;
  std::function<bool(Refresh)> waiting_;
  const int pauseMs_;
  std::mutex mutex_;
  std::condition_variable wake_;
  bool stop_ = false;
  std::atomic<bool> running_{false};
  std::thread thread_;
};

// The window thread's timers, for the desk's waits.
class TimerClock : public DeskClock {
 public:
  TimerClock();
  ~TimerClock() override;
  void After(int ms, std::function<void()> fn) override;

 private:
  std::unique_ptr<QObject> context_;  // timers die with it
};

class ClientCore : private RequestSink {
 public:
  // `view`: the window side; the records of the current and closing contracts go to the desk.
  ClientCore(std::unique_ptr<LibraryWrapper> lib, ClientView& view, Settings& settings);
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
  // The twelve lists; window thread only.
  ClientLists& Lists() { return lists_; }
  OrderRefGenerator& Refs() { return refs_; }
  MarketPoller& Poller() { return poller_; }
  InstrumentDesk& Desk() { return desk_; }
  MessageLog& Messages() { return messages_; }

  // Entry points the library calls (any thread).
  static void OnNotification(std::int32_t code, std::int32_t isLast, intptr_t info, void* data);
  static void OnLibraryMessage(const char* text, const char* caption);

 private:
  // The dispatcher's view: contract records to the desk, the rest to the window.
  class Router;
  void Post(std::vector<LaneStep> steps, bool urgent) override { lane_.Post(std::move(steps), urgent); }
  void DropWaiting() override { lane_.DropWaiting(); }
  void ReportNotSent(const std::string& name, std::int32_t result);

  ClientView& view_;
  std::unique_ptr<Router> router_;
  SessionState state_;
  EventQueue queue_;
  std::unique_ptr<LibraryWrapper> lib_;
  ProductNames names_;
  ClientLists lists_;
  RequestLane lane_;
  Dispatcher dispatcher_;
  OrderRefGenerator refs_;
  MarketPoller poller_;
  TimerClock clock_;
  MessageLog messages_;
  InstrumentDesk desk_;
};

}  // namespace orvex::client
