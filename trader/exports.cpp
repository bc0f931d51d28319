// The exported entry points: the only symbols a host can see.
#include <memory>

#include "ThostFtdcTraderApi.h"
#include "platform/library.h"
#include "trader/lifecycle.h"
#include "trader/orvex_ctp.h"
#include "trader/service_object.h"
#include "trader/storage/file_io.h"
#include "trader/storage/message_box.h"

extern "C" ORVEX_EXPORT void* CreateTuObject(void) {
  // The session and the SDK's threads outlive any one host's unloading of the library.
  static const bool kept = orvex::platform::KeepLoaded(reinterpret_cast<const void*>(&CreateTuObject));
  (void)kept;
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

extern "C" ORVEX_EXPORT void OrvexSetConsoleHandler(OrvexConsoleHandler handler) {
  orvex::storage::io::SetConsoleHandler(handler);
}
