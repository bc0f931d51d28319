#include "trader/session_state.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <new>

#include "trader/text_copy.h"

namespace orvex::trader {

SessionState::SessionState() { SetDefaultTexts(); }

void SessionState::SetDefaultTexts() {
  // Emptying all fields first covers loginPassword and flowPath, which get no default below.
  for (char* field : {frontAddress, appId, authCode, brokerId, investorId, loginPassword, dataDir, flowPath}) {
    field[0] = '\0';
  }
  CopyField(frontAddress, config::kDefaultFrontAddress);
  CopyField(appId, config::kDefaultAppId);
  CopyField(authCode, config::kDefaultAuthCode);
  CopyField(brokerId, config::kDefaultBrokerId);
  CopyField(investorId, config::kDefaultInvestorId);
  CopyField(dataDir, config::kDefaultDataDir);
}

void SessionState::ResetForTesting() {
  SetDefaultTexts();
  initialised = false;
  authenticated = false;
  loggedIn = false;
  for (auto& c : counters) c = 0;
  // SetLogin locks and releases loginMutex_ itself, so it comes before ownMutex_ is taken.
  SetLogin({});
  std::lock_guard lock(ownMutex_);
  ownOrders_.clear();
  ownByNumber_.clear();
}

SessionState& TheSession() {
  // Never destroyed: the CTP callback thread may still touch it while the process exits.
  alignas(SessionState) static unsigned char storage[sizeof(SessionState)];
  static SessionState* const session = ::new (storage) SessionState();
  return *session;
}

LoginResults SessionState::Login() const {
  std::lock_guard lock(loginMutex_);
  return login_;
}

namespace {

// A reference's number: digits with spaces around them (twelve characters, right-aligned, as
// fronts write them); -1 for anything else.
long long RefNumber(std::string_view ref) {
  const std::size_t first = ref.find_first_not_of(' ');
  if (first == std::string_view::npos) return -1;
  const std::size_t last = ref.find_last_not_of(' ');
  const std::string_view digits = ref.substr(first, last - first + 1);
  if (digits.size() > 12) return -1;
  long long n = 0;
  for (const char c : digits) {
    if (c < '0' || c > '9') return -1;
    n = n * 10 + (c - '0');
  }
  return n;
}

}  // namespace

void SessionState::SetLogin(const LoginResults& results) {
  std::lock_guard lock(loginMutex_);
  login_ = results;
  lastOrderRef_ = std::max(0LL, RefNumber(std::string_view(results.maxOrderRef)));
}

std::string SessionState::NextOrderRef() {
  char text[32];
  std::lock_guard lock(loginMutex_);
  std::snprintf(text, sizeof text, "%12lld", ++lastOrderRef_);
  return text;
}

void SessionState::NoteOrderRef(std::string_view ref) {
  const long long n = RefNumber(ref);
  std::lock_guard lock(loginMutex_);
  lastOrderRef_ = std::max(lastOrderRef_, n);
}

namespace {

std::string SessionKey(int frontId, int sessionId, std::string_view ref) {
  // The colons keep the numbers apart: front 1, session 23, reference "7" gives "1:23:7", while
  // front 12, session 3 gives "12:3:7". The reference is used as it stands, so padding counts.
  std::string key = std::to_string(frontId);
  key += ':';
  key += std::to_string(sessionId);
  key += ':';
  key += ref;
  return key;
}

std::string NumberKey(std::string_view tradingDay, std::string_view exchangeId, std::string_view orderSysId) {
  std::string key(tradingDay);
  // A NUL separator cannot occur inside text taken from a C string, so different triples never run
  // together.
  key += '\0';
  key += exchangeId;
  key += '\0';
  key += orderSysId;
  return key;
}

}  // namespace

void SessionState::AddOwnOrder(int frontId, int sessionId, std::string_view ref) {
  if (ref.empty()) return;
  std::lock_guard lock(ownMutex_);
  // An existing entry is left alone, so adding an order twice keeps the number it has learned.
  ownOrders_.emplace(SessionKey(frontId, sessionId, ref), std::string());
}

bool SessionState::IsOwnOrder(int frontId, int sessionId, std::string_view ref, std::string_view tradingDay,
                              std::string_view exchangeId, std::string_view orderSysId) {
  if (ref.empty()) return false;
  std::lock_guard lock(ownMutex_);
  auto it = ownOrders_.find(SessionKey(frontId, sessionId, ref));
  if (it == ownOrders_.end()) return false;
  if (!orderSysId.empty()) {
    std::string number = NumberKey(tradingDay, exchangeId, orderSysId);
    if (it->second != number) {
      // The old number goes before it is overwritten. On the first return it is empty and matches
      // nothing, since a stored number holds at least two separators.
      DropNumberOf(it->first, it->second);
      it->second = std::move(number);
    }
    // The latest order to carry a number owns it: a number is unique within its day.
    ownByNumber_[it->second] = it->first;
  }
  return true;
}

bool SessionState::TakeOwnFill(std::string_view tradingDay, std::string_view exchangeId,
                               std::string_view orderSysId) {
  if (orderSysId.empty()) return false;
  std::lock_guard lock(ownMutex_);
  auto it = ownByNumber_.find(NumberKey(tradingDay, exchangeId, orderSysId));
  if (it == ownByNumber_.end()) return false;
  // The order is erased first because its key is read through the iterator that the next line
  // invalidates.
  ownOrders_.erase(it->second);
  ownByNumber_.erase(it);
  return true;
}

void SessionState::EraseOwnOrder(int frontId, int sessionId, std::string_view ref) {
  std::lock_guard lock(ownMutex_);
  auto it = ownOrders_.find(SessionKey(frontId, sessionId, ref));
  if (it == ownOrders_.end()) return;
  DropNumberOf(it->first, it->second);
  ownOrders_.erase(it);
}

void SessionState::DropNumberOf(const std::string& sessionKey, const std::string& number) {
  auto it = ownByNumber_.find(number);
  // The owner is compared because a later order may have taken over the number; its mapping must
  // stay.
  if (it != ownByNumber_.end() && it->second == sessionKey) ownByNumber_.erase(it);
}

}  // namespace orvex::trader
