// Creation and release of the session's CTP API instance and callback handler.
#pragma once

namespace orvex::trader {

// Releases the API instance (its threads stop; no callback runs after this) and then destroys
// the callback handler. Safe when neither exists.
void ReleaseApiAndHandler();

}  // namespace orvex::trader
