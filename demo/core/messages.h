// The day's messages of the session: what the library and the front reported that needs no
// answer (a query's error, flow control, a library note), the errors worth a box, and the order
// and cancel refusals a trader must not miss. Newest first; a new trading day starts afresh.
//
// At most one box is open at a time: an error that comes while one is open waits in the list.
// A refusal stays in the banner until the trader has seen it. Window thread only.
#pragma once

#include <deque>
#include <functional>
#include <string>
#include <vector>

#include "demo/core/list_models.h"

namespace orvex::client {

// The CTP error number in a library error text ("报单录入错误：50 原因：..." gives 50), else 0.
int ErrorNumberIn(const std::string& text);
// The library's error text without its label: "平今仓位不足" from "...错误：50 原因：平今仓位不足".
std::string ErrorReasonIn(const std::string& text);

class MessageLog {
 public:
  using Clock = std::function<std::string()>;
  explicit MessageLog(ListModel<Message>& list, Clock clock = {});

  // Adds a message at the top of the list; opens a box for an error while none is open.
  void Post(std::string source, int code, std::string text, MessageKind kind);
  void BoxClosed();
  // The local time as messages carry it.
  std::string Now() const { return clock_(); }
  bool BoxOpen() const { return boxOpen_; }
  // The refusals the trader has not seen yet, oldest first.
  const std::vector<Message>& Unseen() const { return unseen_; }
  void MarkSeen();
  // Messages of the day so far (the list's records, newest first).
  int Count() const { return list_.Count(); }
  // A login's trading day: another day empties the list.
  void StartDay(const std::string& tradingDay);

  std::function<void(const Message&)> openBox;
  std::function<void()> changed;

 private:
  ListModel<Message>& list_;
  Clock clock_;
  bool boxOpen_ = false;
  std::vector<Message> unseen_;
  std::string day_;
};

}  // namespace orvex::client
