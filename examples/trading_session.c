/* A whole trading session through liborvex_ctp.so (orvex_ctp.dll on Windows) from C: loads the
 * library with dlopen (LoadLibrary), drives the operation table by slot number and prints every
 * notification as it comes (text mode): connect, log in, wait for the end of the day's replay,
 * confirm the settlement statement, query the account, the positions, the products and the
 * contracts (unfiltered: the library's product and instrument files are refreshed), place a limit
 * order that fills and one that rests, cancel the resting one, log out.
 *
 *   trading_session LIBRARY FRONT PASSWORD [PRODUCT [WORKDIR]]
 *
 * It trades the first listed contract of PRODUCT (default rb). The library's flow and data
 * folders are WORKDIR's "flow" and "data" (a new temporary folder without WORKDIR), each given
 * with a separator at its end, as the Windows client gives its data folder ("...\data\"); the
 * trade log lands in the current folder.
 */
#include <stdio.h>
#include <stdlib.h>
#include <string.h>

#include "host_os.h"
#include "orvex_ctp.h"

/* ---- the operation table ------------------------------------------------------------------ */

typedef int32_t (*InitializeFn)(void*, const char*, const char*, NotificationCallback, uint8_t, uint8_t, uint8_t);
typedef int32_t (*ConnectFn)(void*, const char*, const char*, const char*, const char*, const char*);
typedef int32_t (*TextArgFn)(void*, const char*);
typedef int32_t (*NoArgFn)(void*);
typedef int32_t (*IntArgFn)(void*, int32_t);
typedef int32_t (*OrderInsertFn)(void*, const char*, const char*, const char*, const char*, int32_t, double, int32_t,
                                 int32_t, int32_t, int32_t, int32_t, double);
typedef int32_t (*OrderActionFn)(void*, const char*, const char*, int32_t);
typedef int32_t (*QryInstrumentFn)(void*, const char*, const char*, const char*);
typedef int32_t (*QryProductFn)(void*, const char*, int32_t, const char*);
typedef const char* (*TextResultFn)(void*);

static void* g_object;
/* The object's first word points to its table of functions. The caller casts entry n to that
   operation's type and passes the object as first argument; the compiler can't check that the cast
   fits the slot. */
static void* Slot(int n) { return (*(void***)g_object)[n]; }

/* ---- notifications, handed from the CTP thread to the main thread --------------------------- */

#define MAX_EVENTS 4096
#define MAX_TEXT 2048

typedef struct {
  int code;
  int isLast;
  char text[MAX_TEXT];
} Event;

static Event g_events[MAX_EVENTS];
static int g_head, g_tail;
static Monitor g_monitor;
/* When the first order was sent, and when its first return came (microseconds). */
static volatile unsigned long long g_orderSent, g_firstReturn;

static void OnNotification(int32_t code, int32_t isLast, intptr_t info, void* data) {
  if (code == NOTIFY_RTN_ORDER && g_orderSent != 0 && g_firstReturn == 0) g_firstReturn = NowUs();
  const char* text = data != NULL ? (const char*)data : "";
  if (code == NOTIFY_STATUS && info != 0) {
    printf("[%d] %s %s\n", code, (const char*)info, text);
  } else {
    printf("[%d] %s\n", code, text);
  }
  fflush(stdout);
  MonitorLock(&g_monitor);
  if ((g_tail + 1) % MAX_EVENTS != g_head) {
    Event* e = &g_events[g_tail];
    e->code = code;
    e->isLast = isLast;
    snprintf(e->text, sizeof e->text, "%s", text);
    g_tail = (g_tail + 1) % MAX_EVENTS;
    MonitorNotify(&g_monitor);
  }
  MonitorUnlock(&g_monitor);
}

/* The n-th (from 0) TAB-separated field of a text record. */
static void Field(const char* record, int n, char* out, size_t size) {
  /* Skips n tabs: for "a\tb\tc" and n = 1, p stops at "b" and the next tab ends it, giving length
     1. A record with too few fields leaves p NULL and the result empty. size must be at least 1,
     for the NUL. */
  const char* p = record;
  for (int i = 0; i < n && p != NULL; ++i) {
    p = strchr(p, '\t');
    if (p != NULL) ++p;
  }
  size_t len = 0;
  if (p != NULL) {
    const char* end = strchr(p, '\t');
    len = end != NULL ? (size_t)(end - p) : strlen(p);
  }
  if (len >= size) len = size - 1;
  if (p != NULL) memcpy(out, p, len);
  out[len] = '\0';
}

typedef int (*Accept)(const Event*);
static int AnyEvent(const Event* e) { (void)e; return 1; }
static int LastEvent(const Event* e) { return e->isLast; }

/* Waits for a notification with one of the codes (0-terminated list) that `accept` takes. */
static int Wait(const int* codes, Accept accept, double seconds, Event* out) {
  const unsigned long long deadline = NowMs() + (unsigned long long)(seconds * 1000);
  MonitorLock(&g_monitor);
  for (;;) {
    while (g_head != g_tail) {
      Event* e = &g_events[g_head];
      g_head = (g_head + 1) % MAX_EVENTS;
      for (const int* c = codes; *c != 0; ++c) {
        if (e->code == *c && accept(e)) {
          *out = *e;
          MonitorUnlock(&g_monitor);
          return 1;
        }
      }
    }
    if (!MonitorWait(&g_monitor, deadline)) break;
  }
  MonitorUnlock(&g_monitor);
  return 0;
}

/* Checks only the return value of the request itself; its outcome comes later as a notification,
   which Wait picks up. A non-zero result ends the process. */
static void Step(const char* name, int32_t result) {
  printf("-> %s: %d\n", name, result);
  fflush(stdout);
  if (result != 0) {
    fprintf(stderr, "%s failed with %d\n", name, result);
    exit(1);
  }
}

/* Field 38 carries the status character as a decimal number, so '3' reads as "51". Codes other
   than NOTIFY_RTN_ORDER pass at once, which lets an insert notification end the wait early; the
   caller then checks e.code. */
static int Queued(const Event* e) {
  char status[8];
  Field(e->text, 38, status, sizeof status);
  return e->code != NOTIFY_RTN_ORDER || strcmp(status, "51") == 0; /* '3' */
}

static int Cancelled(const Event* e) {
  char status[8];
  Field(e->text, 38, status, sizeof status);
  return strcmp(status, "53") == 0; /* '5' */
}

int main(int argc, char** argv) {
  if (argc < 4) {
    fprintf(stderr, "usage: %s LIBRARY FRONT PASSWORD [PRODUCT [WORKDIR]]\n", argv[0]);
    return 2;
  }
  const char* product = argc > 4 ? argv[4] : "rb";
  char instrument[81] = "";
  char exchange[9] = "";
  MonitorInit(&g_monitor);
  BytesOut();
  void* lib = LoadOrvex(argv[1]);
  if (lib == NULL) return 1;
  void* (*create)(void) = (void* (*)(void))FindEntry(lib, "CreateTuObject");
  void (*destroy)(void*) = (void (*)(void*))FindEntry(lib, "DeleteTuObject");
  if (create == NULL || destroy == NULL) return 1;
  g_object = create();
  printf("library %s, sdk %s\n", ((TextResultFn)Slot(ORVEX_SLOT_GET_LIBRARY_VERSION))(g_object),
         ((TextResultFn)Slot(ORVEX_SLOT_GET_API_VERSION))(g_object));

  char workdir[64];
  if (argc > 5) {
    snprintf(workdir, sizeof workdir, "%s", argv[5]);
  } else if (!TemporaryFolder(workdir, sizeof workdir)) {
    return 1;
  }
  char flow[100], data[100];
  snprintf(flow, sizeof flow, "%s" PATH_SEPARATOR "flow" PATH_SEPARATOR, workdir);
  snprintf(data, sizeof data, "%s" PATH_SEPARATOR "data" PATH_SEPARATOR, workdir);
  int32_t init = ((InitializeFn)Slot(ORVEX_SLOT_INITIALIZE))(g_object, flow, data, OnNotification, 1, 1, 1);
  if (init == -1 || init == -2) return 1;

  Event e;
  Step("Connect", ((ConnectFn)Slot(ORVEX_SLOT_CONNECT))(g_object, argv[2], NULL, NULL, "9999", "100001"));
  const int ready[] = {NOTIFY_FRONT_READY, 0};
  if (!Wait(ready, AnyEvent, 30, &e)) return 1;
  Step("ReqUserLogin", ((TextArgFn)Slot(ORVEX_SLOT_REQ_USER_LOGIN))(g_object, argv[3]));
  const int login[] = {NOTIFY_LOGIN, 0};
  if (!Wait(login, AnyEvent, 10, &e)) return 1;
  /* The front replays the day's returns after the login, however many: wait for their end
   * (97817) rather than for a fixed time, then the answers below come right after the requests. */
  const int caughtUp[] = {NOTIFY_CAUGHT_UP, 0};
  if (!Wait(caughtUp, AnyEvent, 3600, &e)) return 1;

  Step("ReqQrySettlementInfoConfirm", ((NoArgFn)Slot(ORVEX_SLOT_REQ_QRY_SETTLEMENT_INFO_CONFIRM))(g_object));
  const int confirmQuery[] = {NOTIFY_QRY_SETTLEMENT_CONFIRM, 0};
  if (!Wait(confirmQuery, AnyEvent, 3, &e)) {
    Step("ReqQrySettlementInfo", ((NoArgFn)Slot(ORVEX_SLOT_REQ_QRY_SETTLEMENT_INFO))(g_object));
    const int statement[] = {NOTIFY_SETTLEMENT_INFO, 0};
    char id[16] = "0";
    if (Wait(statement, LastEvent, 15, &e)) Field(e.text, 1, id, sizeof id);
    Step("ReqSettlementInfoConfirm", ((IntArgFn)Slot(ORVEX_SLOT_REQ_SETTLEMENT_INFO_CONFIRM))(g_object, atoi(id)));
    const int confirm[] = {NOTIFY_SETTLEMENT_CONFIRM, 0};
    Wait(confirm, AnyEvent, 10, &e);
  }

  Step("ReqQryTradingAccount", ((NoArgFn)Slot(ORVEX_SLOT_REQ_QRY_TRADING_ACCOUNT))(g_object));
  const int account[] = {NOTIFY_QRY_TRADING_ACCOUNT, 0};
  Wait(account, LastEvent, 10, &e);
  Step("ReqQryInvestorPosition", ((TextArgFn)Slot(ORVEX_SLOT_REQ_QRY_INVESTOR_POSITION))(g_object, NULL));
  const int positions[] = {NOTIFY_QRY_POSITION, 0};
  Wait(positions, LastEvent, 3, &e);

  /* Unfiltered, the answers also refresh the library's product and instrument files. */
  Step("ReqQryProduct", ((QryProductFn)Slot(ORVEX_SLOT_REQ_QRY_PRODUCT))(g_object, NULL, 0, NULL));
  const int products[] = {NOTIFY_QRY_PRODUCT, 0};
  Wait(products, LastEvent, 10, &e);
  Step("ReqQryInstrument", ((QryInstrumentFn)Slot(ORVEX_SLOT_REQ_QRY_INSTRUMENT))(g_object, NULL, NULL, NULL));
  const int contracts[] = {NOTIFY_QRY_INSTRUMENT, 0};
  int more = Wait(contracts, AnyEvent, 10, &e);
  while (more) {
    char of[32];
    Field(e.text, 4, of, sizeof of);
    if (instrument[0] == '\0' && strcmp(of, product) == 0) {
      Field(e.text, 0, instrument, sizeof instrument);
      Field(e.text, 2, exchange, sizeof exchange);
    }
    more = !e.isLast && Wait(contracts, AnyEvent, 10, &e);
  }
  if (instrument[0] == '\0') {
    fprintf(stderr, "no contract of product %s\n", product);
    return 1;
  }

  Step("ReqQryDepthMarketData", ((TextArgFn)Slot(ORVEX_SLOT_REQ_QRY_DEPTH_MARKET_DATA))(g_object, instrument));
  const int quote[] = {NOTIFY_QRY_DEPTH_MARKET_DATA, 0};
  if (Wait(quote, LastEvent, 10, &e)) {
    char bidText[32], askText[32], lowerText[32];
    Field(e.text, 8, bidText, sizeof bidText);
    Field(e.text, 10, askText, sizeof askText);
    Field(e.text, 21, lowerText, sizeof lowerText);
    const double bid = atof(bidText), ask = atof(askText), lower = atof(lowerText);
    OrderInsertFn insert = (OrderInsertFn)Slot(ORVEX_SLOT_REQ_ORDER_INSERT);
    /* A buy at the ask fills; a buy far below the bid rests. */
    g_orderSent = NowUs();
    Step("ReqOrderInsert (fills)", insert(g_object, instrument, exchange, "2001", NULL, '0', ask, 1, '0', 1, '2', '1', 0.0));
    const int filled[] = {NOTIFY_RTN_TRADE, NOTIFY_ORDER_INSERT, 0};
    Wait(filled, AnyEvent, 5, &e);
    if (g_firstReturn != 0)
      printf("-> first OnRtnOrder %.3f ms after ReqOrderInsert\n", (double)(g_firstReturn - g_orderSent) / 1000.0);
    double resting = bid - 50 * (ask > bid ? ask - bid : 1.0);
    if (resting < lower) resting = lower;
    Step("ReqOrderInsert (rests)", insert(g_object, instrument, exchange, "2002", NULL, '0', resting, 1, '0', 1, '2', '1', 0.0));
    const int queued[] = {NOTIFY_RTN_ORDER, NOTIFY_ORDER_INSERT, 0};
    if (Wait(queued, Queued, 5, &e) && e.code == NOTIFY_RTN_ORDER) {
      char exch[16], sysId[32];
      Field(e.text, 2, exch, sizeof exch);
      Field(e.text, 16, sysId, sizeof sysId);
      Step("ReqOrderAction", ((OrderActionFn)Slot(ORVEX_SLOT_REQ_ORDER_ACTION))(g_object, exch, sysId, 0));
      const int order[] = {NOTIFY_RTN_ORDER, 0};
      Wait(order, Cancelled, 5, &e);
    }
  }

  Step("ReqUserLogout", ((NoArgFn)Slot(ORVEX_SLOT_REQ_USER_LOGOUT))(g_object));
  const int logout[] = {NOTIFY_LOGOUT, 0};
  Wait(logout, AnyEvent, 10, &e);
  destroy(g_object);
  UnloadOrvex(lib);
  printf("session done\n");
  return 0;
}
