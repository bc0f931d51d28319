/* Our ABI check: a host written in C loads the library, resolves the two exports, calls
 * slots through the object's table with the object as first argument, and cleans up. */
#include <dlfcn.h>
#include <elf.h>
#include <stdio.h>
#include <stdlib.h>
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

/* The names the library exports, read from its dynamic symbol table: exactly the four entry
 * points. A C++ template instance exported by mistake would let a host with another C++ runtime
 * bind to ours. Returns the number of unexpected names (printed), or -1 when the file is no
 * ELF64 shared library. */
static int UnexpectedExports(const char* path, int* expectedFound) {
  static const char* const kExpected[] = {"CreateTuObject", "DeleteTuObject", "OrvexSetMessageHandler",
                                            "OrvexSetConsoleHandler"};
  FILE* f = fopen(path, "rb");
  if (f == NULL) return -1;
  fseek(f, 0, SEEK_END);
  long size = ftell(f);
  fseek(f, 0, SEEK_SET);
  unsigned char* image = size > 0 ? malloc((size_t)size) : NULL;
  int bad = -1;
  *expectedFound = 0;
  if (image != NULL && fread(image, 1, (size_t)size, f) == (size_t)size && size >= (long)sizeof(Elf64_Ehdr) &&
      memcmp(image, ELFMAG, SELFMAG) == 0 && image[EI_CLASS] == ELFCLASS64) {
    const Elf64_Ehdr* eh = (const Elf64_Ehdr*)image;
    const Elf64_Shdr* sections = (const Elf64_Shdr*)(image + eh->e_shoff);
    bad = 0;
    for (int i = 0; i < eh->e_shnum; ++i) {
      if (sections[i].sh_type != SHT_DYNSYM) continue;
      const Elf64_Sym* syms = (const Elf64_Sym*)(image + sections[i].sh_offset);
      const char* names = (const char*)(image + sections[sections[i].sh_link].sh_offset);
      size_t n = sections[i].sh_size / sizeof(Elf64_Sym);
      for (size_t k = 0; k < n; ++k) {
        int bind = ELF64_ST_BIND(syms[k].st_info);
        if (syms[k].st_shndx == SHN_UNDEF || (bind != STB_GLOBAL && bind != STB_WEAK && bind != STB_GNU_UNIQUE))
          continue;
        const char* name = names + syms[k].st_name;
        int known = 0;
        for (size_t e = 0; e < sizeof kExpected / sizeof kExpected[0]; ++e) known |= strcmp(name, kExpected[e]) == 0;
        if (known) {
          ++*expectedFound;
        } else {
          fprintf(stderr, "unexpected export: %s\n", name);
          ++bad;
        }
      }
    }
  }
  free(image);
  fclose(f);
  return bad;
}

int main(int argc, char** argv) {
  CHECK(argc == 2);
  int expectedFound = 0;
  CHECK(UnexpectedExports(argv[1], &expectedFound) == 0);
  CHECK(expectedFound == 4);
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
