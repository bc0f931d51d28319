#include "trader/session_state.h"

#include <cstring>
#include <new>

#include "trader/text_copy.h"

namespace orvex::trader {

SessionState::SessionState() { SetDefaultTexts(); }

void SessionState::SetDefaultTexts() {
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
  SetLogin({});
  std::lock_guard lock(ownRefsMutex_);
  ownOrderRefs_.clear();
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

void SessionState::SetLogin(const LoginResults& results) {
  std::lock_guard lock(loginMutex_);
  login_ = results;
}

void SessionState::AddOwnOrderRef(const char* ref) {
  if (ref == nullptr || ref[0] == '\0') return;
  std::lock_guard lock(ownRefsMutex_);
  ownOrderRefs_.emplace(ref);
}

bool SessionState::IsOwnOrderRef(const char* ref) const {
  if (ref == nullptr || ref[0] == '\0') return false;
  std::lock_guard lock(ownRefsMutex_);
  return ownOrderRefs_.find(std::string_view(ref)) != ownOrderRefs_.end();
}

void SessionState::EraseOwnOrderRef(const char* ref) {
  if (ref == nullptr) return;
  std::lock_guard lock(ownRefsMutex_);
  auto it = ownOrderRefs_.find(std::string_view(ref));
  if (it != ownOrderRefs_.end()) ownOrderRefs_.erase(it);
}

}  // namespace orvex::trader
