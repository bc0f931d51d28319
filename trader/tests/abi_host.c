/* Our ABI check: a host written in C loads the library, resolves the two exports, calls
 * slots through the object's table with the object as first argument, and cleans up. */
#include <dlfcn.h>
#include <stdio.h>
#include <string.h>

#include "trader/orvex_ctp.h"

typedef void* (*CreateFn)(void);
typedef void (*DeleteFn)(void*);
typedef const char* (*TextSlot)(void* self);
typedef int32_t (*Reserved34Slot)(void* self, int32_t, int32_t);

static void* Slot(void* object, int n) {
  void** table = *(void***)object;
  return table[n];
}

#define CHECK(cond)                                              \
  do {                                                           \
    if (!(cond)) {                                               \
      fprintf(stderr, "%s:%d: failed: %s\n", __FILE__, __LINE__, #cond); \
      return 1;                                                  \
    }                                                            \
  } while (0)

int main(int argc, char** argv) {
  CHECK(argc == 2);
  void* lib = dlopen(argv[1], RTLD_NOW | RTLD_LOCAL);
  if (lib == NULL) fprintf(stderr, "%s\n", dlerror());
  CHECK(lib != NULL);

  CreateFn create = (CreateFn)dlsym(lib, "CreateTuObject");
  DeleteFn destroy = (DeleteFn)dlsym(lib, "DeleteTuObject");
  CHECK(create != NULL && destroy != NULL);
  CHECK(dlsym(lib, "OrvexSetMessageHandler") != NULL);
  /* Internal names stay hidden. */
  CHECK(dlsym(lib, "_ZN5orvex6trader10TheSessionEv") == NULL);
  CHECK(dlsym(lib, "_ZN5orvex7storage8TradeLog8InstanceEv") == NULL);

  void* object = create();
  CHECK(object != NULL);
  void* second = create();
  CHECK(second != NULL && second != object);

  const char* day = ((TextSlot)Slot(object, ORVEX_SLOT_GET_TRADING_DAY))(object);
  CHECK(day == NULL);
  const char* api = ((TextSlot)Slot(object, ORVEX_SLOT_GET_API_VERSION))(object);
  CHECK(api != NULL && api[0] != '\0');
  const char* version = ((TextSlot)Slot(object, ORVEX_SLOT_GET_LIBRARY_VERSION))(object);
  CHECK(version != NULL && strcmp(version, "V2.19.8088 20260308") == 0);
  CHECK(((Reserved34Slot)Slot(object, ORVEX_SLOT_RESERVED34))(object, 1, 2) == 0);
  printf("api %s, library %s\n", api, version);

  destroy(NULL);
  destroy(second);
  destroy(object);
  CHECK(dlclose(lib) == 0);
  return 0;
}
