// A host process of its own for the restart tests: loads the library, logs in to the front with
// the given work folder (flow files, data directory, trade log) and lets the day's private flow
// arrive. Prints what it was told and what the record files hold, one line each:
//   97810 TAB <order text record>      every order return received
//   97811 TAB <trade text record>      every trade return received
//   cached TAB <orders> TAB <trades>   what GetCachedOrders and GetCachedTrades return
// Usage: e2e_replay_host LIBRARY FRONT WORKDIR PASSWORD [INSTRUMENT PRICE REF]. With the last
// three, a one-lot buy with reference REF is placed from within the login notification, before
// any of the day's flow is handled. Exits 0 once done, 1 on any failure.
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <string>

#include "trader/tests/e2e/library_host.h"

using orvex::e2e::Events;
using orvex::e2e::LibraryHost;

namespace {

constexpr const char* kAppId = "retfcz_isvbbp_vhwx";
constexpr const char* kAuthCode = "5829173640281937";

LibraryHost* g_lib = nullptr;
const char* const* g_order = nullptr;  // instrument, price, reference
int32_t g_orderResult = 1;

void Callback(int32_t code, int32_t isLast, intptr_t info, void* data) {
  if (code == NOTIFY_LOGIN && info != 0 && g_order != nullptr) {
    g_orderResult = g_lib->ReqOrderInsert(g_order[0], "SHFE", g_order[2], nullptr, '0', std::atof(g_order[1]), 1, '0',
                                          1, '2', '1', 0);
  }
  Events::Callback(code, isLast, info, data);
}

int Fail(const char* what) {
  std::fprintf(stderr, "e2e_replay_host: %s\n", what);
  return 1;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 5 && argc != 8) return Fail("usage: e2e_replay_host LIBRARY FRONT WORKDIR PASSWORD [INSTRUMENT PRICE REF]");
  if (argc == 8) g_order = argv + 5;
  if (chdir(argv[3]) != 0) return Fail("no work folder");
  Events& events = Events::Instance();
  int32_t cached[2] = {-1, -1};
  {
    LibraryHost lib(argv[1]);
    if (!lib.loaded()) return Fail("library not loaded");
    g_lib = &lib;
    const int32_t r = lib.Initialize("flow", "data/", &Callback, 1, 1, 1);
    if (r == 0 || r == -1 || r == -2) return Fail("Initialize");
    if (lib.Connect(argv[2], kAppId, kAuthCode, "9999", "100001") != 0) return Fail("Connect");
    if (!events.WaitCode(NOTIFY_FRONT_READY, 0, false, 30)) return Fail("no 97101");
    const std::size_t mark = events.Size();
    if (lib.ReqUserLogin(argv[4]) != 0 || !events.WaitCode(NOTIFY_LOGIN, mark, false, 30)) return Fail("login");
    if (g_orderResult != (g_order != nullptr ? 0 : 1)) return Fail("order not placed at login");

    // The day's flow follows the login; it is complete once it has been quiet for a while.
    std::size_t seen = 0;
    for (int quiet = 0; quiet < 10;) {
      usleep(100 * 1000);
      const std::size_t now = events.WithCode(NOTIFY_RTN_ORDER).size() + events.WithCode(NOTIFY_RTN_TRADE).size();
      quiet = now == seen ? quiet + 1 : 0;
      seen = now;
    }
    // Callbacks run one at a time: once a later answer is in, the appends before it are done.
    const std::size_t barrier = events.Size();
    if (lib.NoArgs(ORVEX_SLOT_REQ_QRY_INVESTOR) != 0 || !events.WaitCode(NOTIFY_QRY_INVESTOR, barrier, true, 30))
      return Fail("query");

    void* records = nullptr;
    cached[0] = lib.Call<std::int32_t>(ORVEX_SLOT_GET_CACHED_ORDERS, "", "", "", &records);
    lib.ReleaseBlock(records);
    records = nullptr;
    cached[1] = lib.Call<std::int32_t>(ORVEX_SLOT_GET_CACHED_TRADES, "", "", "", &records);
    lib.ReleaseBlock(records);
  }
  for (int code : {NOTIFY_RTN_ORDER, NOTIFY_RTN_TRADE}) {
    for (const auto& e : events.WithCode(code)) std::printf("%d\t%s\n", code, e.data.c_str());
  }
  std::printf("cached\t%d\t%d\n", cached[0], cached[1]);
  return 0;
}
