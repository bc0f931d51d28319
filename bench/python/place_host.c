/* The C side of the Python package's placing benchmark: a host in C, as the example hosts are,
 * that places COUNT fill-or-kill orders one after the other and times each from the call of
 * ReqOrderInsert to the first order return that carries the exchange's order number (the order
 * accepted), as seen by the host's callback.
 *
 *   place_host LIBRARY FRONT PASSWORD INSTRUMENT PRICE COUNT
 *
 * Byte records, no record files, no trade log. Waits for the end of the login's replay (97817)
 * before the first order. Prints "LATENCY us" once per order and "DONE" at the end. */
#include <dlfcn.h>
#include <pthread.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <time.h>

#include "trader/orvex_ctp.h"

typedef int32_t (*InitializeFn)(void*, const char*, const char*, NotificationCallback, uint8_t, uint8_t, uint8_t);
typedef int32_t (*ConnectFn)(void*, const char*, const char*, const char*, const char*, const char*);
typedef int32_t (*TextArgFn)(void*, const char*);
typedef int32_t (*OrderInsertFn)(void*, const char*, const char*, const char*, const char*, int32_t, double, int32_t,
                                 int32_t, int32_t, int32_t, int32_t, double);

/* Where the byte records keep the order's reference and exchange order number, and the login's
 * MaxOrderRef (python/orvex/_generated.py lists the layouts). */
enum { kOrderRefOffset = 55, kOrderSysIdOffset = 280, kMaxOrderRefOffset = 94 };

static void* g_object;
static void* Slot(int n) { return (*(void***)g_object)[n]; }

static pthread_mutex_t g_mutex = PTHREAD_MUTEX_INITIALIZER;
static pthread_cond_t g_cond = PTHREAD_COND_INITIALIZER;
static int g_ready, g_logged_in, g_caught_up, g_accepted;
static long g_max_ref;
static char g_waited_ref[13];

static void OnNotification(int32_t code, int32_t isLast, intptr_t info, void* data) {
  (void)isLast;
  pthread_mutex_lock(&g_mutex);
  if (code == NOTIFY_FRONT_READY) g_ready = 1;
  if (code == NOTIFY_LOGIN && info != 0 && data != NULL) {
    g_max_ref = atol((const char*)data + kMaxOrderRefOffset);
    g_logged_in = 1;
  }
  if (code == NOTIFY_CAUGHT_UP) g_caught_up = 1;
  if (code == NOTIFY_RTN_ORDER && data != NULL) {
    const char* record = (const char*)data;
    if (strncmp(record + kOrderRefOffset, g_waited_ref, sizeof g_waited_ref) == 0 && record[kOrderSysIdOffset] != 0)
      g_accepted = 1;
  }
  pthread_cond_broadcast(&g_cond);
  pthread_mutex_unlock(&g_mutex);
}

static int WaitFor(int* flag, int seconds) {
  struct timespec until;
  clock_gettime(CLOCK_REALTIME, &until);
  until.tv_sec += seconds;
  pthread_mutex_lock(&g_mutex);
  while (!*flag && pthread_cond_timedwait(&g_cond, &g_mutex, &until) == 0) {
  }
  const int got = *flag;
  pthread_mutex_unlock(&g_mutex);
  return got;
}

static double NowUs(void) {
  struct timespec t;
  clock_gettime(CLOCK_MONOTONIC, &t);
  return t.tv_sec * 1e6 + t.tv_nsec / 1e3;
}

int main(int argc, char** argv) {
  if (argc != 7) {
    fprintf(stderr, "usage: place_host LIBRARY FRONT PASSWORD INSTRUMENT PRICE COUNT\n");
    return 2;
  }
  void* lib = dlopen(argv[1], RTLD_NOW);
  if (lib == NULL) {
    fprintf(stderr, "cannot load %s: %s\n", argv[1], dlerror());
    return 1;
  }
  void* (*create)(void) = (void* (*)(void))dlsym(lib, "CreateTuObject");
  void (*destroy)(void*) = (void (*)(void*))dlsym(lib, "DeleteTuObject");
  if (create == NULL || destroy == NULL) return 1;
  g_object = create();
  ((InitializeFn)Slot(ORVEX_SLOT_INITIALIZE))(g_object, "flow/", "data", OnNotification, 0, 0, 0);
  ((ConnectFn)Slot(ORVEX_SLOT_CONNECT))(g_object, argv[2], NULL, NULL, "9999", "100001");
  if (!WaitFor(&g_ready, 30)) return 1;
  ((TextArgFn)Slot(ORVEX_SLOT_REQ_USER_LOGIN))(g_object, argv[3]);
  if (!WaitFor(&g_logged_in, 30) || !WaitFor(&g_caught_up, 120)) return 1;
  const int count = atoi(argv[6]);
  const double price = atof(argv[5]);
  for (int i = 1; i <= count; ++i) {
    char ref[32];
    snprintf(ref, sizeof ref, "%12ld", (g_max_ref + i) % 1000000000000L);
    pthread_mutex_lock(&g_mutex);
    memcpy(g_waited_ref, ref, sizeof g_waited_ref);
    g_accepted = 0;
    pthread_mutex_unlock(&g_mutex);
    const double start = NowUs();
    if (((OrderInsertFn)Slot(ORVEX_SLOT_REQ_ORDER_INSERT))(g_object, argv[4], NULL, ref, NULL, '0', price, 1, '0', 0,
                                                           '2', '1', 0.0) != 0)
      return 1;
    if (!WaitFor(&g_accepted, 10)) return 1;
    printf("LATENCY %.1f\n", NowUs() - start);
  }
  printf("DONE\n");
  fflush(stdout);
  destroy(g_object);
  return 0;
}
