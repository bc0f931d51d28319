/* A minimal host in C: loads liborvex_ctp.so (orvex_ctp.dll on Windows), creates the service
 * object, prints the library's and the CTP SDK's versions through the operation table, and
 * destroys it. */
#include <stdio.h>

#include "host_os.h"
#include "orvex_ctp.h"

typedef void* (*CreateFn)(void);
typedef void (*DeleteFn)(void*);
typedef const char* (*TextSlot)(void* self);

static void* Slot(void* object, int n) { return (*(void***)object)[n]; }

int main(int argc, char** argv) {
  const char* path = argc > 1 ? argv[1] : ORVEX_LIBRARY_FILE;
  void* lib = LoadOrvex(path);
  if (lib == NULL) return 1;
  CreateFn create = (CreateFn)FindEntry(lib, "CreateTuObject");
  DeleteFn destroy = (DeleteFn)FindEntry(lib, "DeleteTuObject");
  if (create == NULL || destroy == NULL) {
    fprintf(stderr, "%s does not export CreateTuObject/DeleteTuObject\n", path);
    return 1;
  }
  void* object = create();
  printf("orvex_ctp library version: %s\n", ((TextSlot)Slot(object, ORVEX_SLOT_GET_LIBRARY_VERSION))(object));
  printf("CTP trader SDK version:    %s\n", ((TextSlot)Slot(object, ORVEX_SLOT_GET_API_VERSION))(object));
  destroy(object);
  UnloadOrvex(lib);
  return 0;
}
