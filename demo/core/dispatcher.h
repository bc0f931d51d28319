// The client's notification callback: for each code, what the client does with it.
//
// Runs on the library's callback thread. It decodes records there (copying everything it
// keeps) and prepares their rows, hands them to the window thread through the event queue in
// arrival order (the lists are changed there), and sends the session's follow-up requests
// (login on front-ready, the settlement confirmation) through the request lane; it never waits
// and never touches a window or a list.
#pragma once

#include <cstdint>
#include <string>

#include "demo/core/cached_files.h"
#include "demo/core/client_view.h"
#include "demo/core/event_queue.h"
#include "demo/core/library_wrapper.h"
#include "demo/core/list_models.h"
#include "demo/core/request_lane.h"
#include "demo/core/session_state.h"

namespace orvex::client {

struct Notification {
  std::int32_t code;
  std::int32_t isLast;
  intptr_t info;
  void* data;
};

class Dispatcher {
 public:
  // Pause between a successful login and the settlement confirmation query.
  static constexpr int kConfirmQueryDelayMs = 2000;

  Dispatcher(LibraryWrapper& lib, RequestLane& lane, SessionState& state, ProductNames& names, EventQueue& queue,
             ClientView& view, ClientLists& lists, int confirmQueryDelayMs = kConfirmQueryDelayMs);

  void OnNotification(const Notification& n);

 private:
  // Record routes take records only: on them, info 0 carries an error report or a message.
  enum class Kind { Event, Record };
  struct Route {
    std::int32_t code;
    void (Dispatcher::*handler)(const Notification&);
    Kind kind;
  };
  static const Route kRoutes[];

  void Status(const Notification& n);
  void FrontReady(const Notification& n);
  void Authenticate(const Notification& n);
  void Login(const Notification& n);
  void SettlementInfo(const Notification& n);
  void SettlementConfirm(const Notification& n);
  void QrySettlementConfirm(const Notification& n);
  void Error(const Notification& n);
  void Logout(const Notification& n);
  void Investor(const Notification& n);
  void Account(const Notification& n);
  void Position(const Notification& n);
  void Detail(const Notification& n);
  void Order(const Notification& n);
  void Trade(const Notification& n);
  void Parked(const Notification& n);
  void Exchange(const Notification& n);
  void TradingCode(const Notification& n);
  void BrokerParams(const Notification& n);
  void BrokerAlgos(const Notification& n);
  void Product(const Notification& n);
  void Instrument(const Notification& n);
  void MarketData(const Notification& n);
  void Commission(const Notification& n);
  void MaxVolume(const Notification& n);
  void MarginRate(const Notification& n);
  void RefusedOrder(const Notification& n);
  void RefusedAction(const Notification& n);
  void RefusedActionReturn(const Notification& n);
  void ConditionalRefused(const Notification& n);
  void UserPasswordUpdate(const Notification& n);
  void AccountPasswordUpdate(const Notification& n);

  // An error report or message on a record code: shown in the status bar, never decoded.
  void ReportOnStatusBar(const Notification& n);
  void ShowMessage(std::string text, std::string title);
  void Offer(OutputRecord record);
  void PushRefused(RefusedRecord record);
  bool IsCurrent(const Notification& n) const;

  LibraryWrapper& lib_;
  RequestLane& lane_;
  SessionState& state_;
  ProductNames& names_;
  EventQueue& queue_;
  ClientView& view_;
  ClientLists& lists_;  // window thread only: changed through the queue
  const int confirmQueryDelayMs_;
  // Pieces of the statement being received (callback thread only).
  std::string settlementGbk_;
  int settlementId_ = 0;
};

}  // namespace orvex::client
