// The exported entry points: the only symbols a host can see.
#include <memory>

#include "ThostFtdcTraderApi.h"
#include "trader/lifecycle.h"
#include "trader/orvex_ctp.h"
#include "trader/service_object.h"
#include "trader/storage/message_box.h"

// Hands out and takes back host handles; they all share one session, so deleting any one of them
// releases the API instance for the others too.
extern "C" ORVEX_EXPORT void* CreateTuObject(void) {
  return new (std::nothrow) TraderServiceObject();
}

extern "C" ORVEX_EXPORT void DeleteTuObject(void* object) {
  // A null handle returns before the release, so the session keeps running.
  if (object == nullptr) return;
  orvex::trader::ReleaseApiAndHandler();
  delete static_cast<TraderServiceObject*>(object);
}

extern "C" ORVEX_EXPORT void OrvexSetMessageHandler(OrvexMessageHandler handler) {
  orvex::storage::SetMessageHandler(handler);
}
