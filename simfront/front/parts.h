// Small helpers shared by the front's source files. Include only from files compiled with GBK
// narrow literals.
#pragma once

#include <openssl/crypto.h>

#include "simfront/engine/engine.h"
#include "simfront/engine/query_filter.h"
#include "simfront/front/session.h"

namespace orvex::sim {

inline constexpr const char* kSystemName = "Orvex仿真交易前置";

inline bool Empty(const char* field) { return field[0] == '\0'; }

template <class T>
void Wipe(T& field) {
  OPENSSL_cleanse(&field, sizeof(field));
}

inline Caller CallerOf(const Session& s) { return Caller{s.front_id, s.session_id, s.broker, s.investor}; }

}  // namespace orvex::sim
