#include "demo/core/messages.h"

#include <cctype>
#include <cstdio>
#include <ctime>

namespace orvex::client {
namespace {

// The library writes an error as label + "错误：" + number + " 原因：" + CTP's message.
constexpr std::string_view kNumberLead = "错误：";
constexpr std::string_view kReasonLead = " 原因：";

std::string LocalTime() {
  const std::time_t now = std::time(nullptr);
  std::tm local{};
  localtime_r(&now, &local);
  char text[16];
  std::snprintf(text, sizeof text, "%02d:%02d:%02d", local.tm_hour, local.tm_min, local.tm_sec);
  return text;
}

}  // namespace

int ErrorNumberIn(const std::string& text) {
  const std::size_t lead = text.find(kNumberLead);
  if (lead == std::string::npos) return 0;
  std::size_t at = lead + kNumberLead.size();
  int number = 0;
  bool digits = false;
  while (at < text.size() && std::isdigit(static_cast<unsigned char>(text[at])) && number < 100000000) {
    number = number * 10 + (text[at++] - '0');
    digits = true;
  }
  return digits ? number : 0;
}

std::string ErrorReasonIn(const std::string& text) {
  const std::size_t lead = text.find(kReasonLead);
  return lead == std::string::npos ? text : text.substr(lead + kReasonLead.size());
}

MessageLog::MessageLog(ListModel<Message>& list, Clock clock)
    : list_(list), clock_(clock ? std::move(clock) : Clock(LocalTime)) {}

void MessageLog::Post(std::string source, int code, std::string text, MessageKind kind) {
  Message m{clock_(), std::move(source), code, std::move(text), kind};
  if (kind == MessageKind::Refusal) unseen_.push_back(m);
  const bool box = kind == MessageKind::Error && !boxOpen_ && openBox;
  if (box) boxOpen_ = true;
  list_.PutFirst(m);
  if (changed) changed();
  if (box) openBox(m);
}

void MessageLog::BoxClosed() { boxOpen_ = false; }

void MessageLog::MarkSeen() {
  unseen_.clear();
  if (changed) changed();
}

void MessageLog::StartDay(const std::string& tradingDay) {
  if (tradingDay == day_) return;
  const bool first = day_.empty();
  day_ = tradingDay;
  if (first) return;  // what came before the first login belongs to this day
  list_.Clear();
  unseen_.clear();
  if (changed) changed();
}

}  // namespace orvex::client
