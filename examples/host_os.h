/* What an example host does differently on Windows and elsewhere: loading the library
 * (LoadLibrary / dlopen), one lock with a condition to wait on, and folder names. */
#ifndef ORVEX_EXAMPLES_HOST_OS_H
#define ORVEX_EXAMPLES_HOST_OS_H

#include <stdio.h>
#include <string.h>

#ifdef _WIN32
#include <fcntl.h>
#include <io.h>
#include <windows.h>

#define ORVEX_LIBRARY_FILE "orvex_ctp.dll"
#define PATH_SEPARATOR "\\"

/* By its full path, so that thosttraderapi_se.dll is found beside orvex_ctp.dll. */
static inline void* LoadOrvex(const char* path) {
  char full[MAX_PATH];
  /* The result is 0 on failure and the needed size when the buffer is too small, so both cases
     skip the load and return NULL. */
  DWORD n = GetFullPathNameA(path, sizeof full, full, NULL);
  HMODULE lib = n > 0 && n < sizeof full ? LoadLibraryExA(full, NULL, LOAD_WITH_ALTERED_SEARCH_PATH) : NULL;
  if (lib == NULL) fprintf(stderr, "cannot load %s: error %lu\n", path, (unsigned long)GetLastError());
  return (void*)lib;
}
static inline void* FindEntry(void* lib, const char* name) { return (void*)GetProcAddress((HMODULE)lib, name); }
/* Records go out as the bytes they are, without the C runtime's LF to CR LF: their statement
 * texts already end their lines with CR LF. */
static inline void BytesOut(void) { _setmode(_fileno(stdout), _O_BINARY); }
static inline void UnloadOrvex(void* lib) { FreeLibrary((HMODULE)lib); }

/* The lock guards the caller's data. MonitorWait must be called with it held: the wait releases it
   while asleep and holds it again on return. */
typedef struct {
  CRITICAL_SECTION section;
  CONDITION_VARIABLE changed;
} Monitor;
static inline void MonitorInit(Monitor* m) {
  InitializeCriticalSection(&m->section);
  InitializeConditionVariable(&m->changed);
}
static inline void MonitorLock(Monitor* m) { EnterCriticalSection(&m->section); }
static inline void MonitorUnlock(Monitor* m) { LeaveCriticalSection(&m->section); }
static inline void MonitorNotify(Monitor* m) { WakeAllConditionVariable(&m->changed); }
/* Microseconds of the monotonic clock. */
static inline unsigned long long NowUs(void) {
  LARGE_INTEGER now, frequency;
  QueryPerformanceCounter(&now);
  QueryPerformanceFrequency(&frequency);
  /* Whole seconds and the rest are scaled apart, so that a large counter times 1000000 does not
     overflow. A count of 25000000 at 10000000 per second gives 2000000 + 500000. */
  return (unsigned long long)(now.QuadPart / frequency.QuadPart * 1000000 +
                              now.QuadPart % frequency.QuadPart * 1000000 / frequency.QuadPart);
}
static inline unsigned long long NowMs(void) { return NowUs() / 1000u; }
/* Waits until notified or the deadline passed (0 then). */
static inline int MonitorWait(Monitor* m, unsigned long long deadline) {
  unsigned long long now = NowMs();
  /* Tested before the subtraction below, which is unsigned and would wrap to a huge wait once the
     deadline is past. */
  if (now >= deadline) return 0;
  /* 1 does not prove that anything changed, since a wait can wake by itself or time out a little
     early; the caller tests its own condition again in a loop. */
  return SleepConditionVariableCS(&m->changed, &m->section, (DWORD)(deadline - now)) ? 1 : NowMs() < deadline;
}
/* A new folder of this user's temporary folder. */
static inline int TemporaryFolder(char* out, size_t size) {
  char base[MAX_PATH];
  DWORD n = GetTempPathA(sizeof base, base);
  if (n == 0 || n >= sizeof base) return 0;
  for (unsigned attempt = 0; attempt < 100; ++attempt) {
    /* The temporary path already ends with a backslash. CreateDirectoryA fails on an existing
       name, so process 1234 tries 1234-0, then 1234-1, up to 1234-99. */
    snprintf(out, size, "%sorvex-c-example-%lu-%u", base, (unsigned long)GetCurrentProcessId(), attempt);
    if (CreateDirectoryA(out, NULL)) return 1;
  }
  return 0;
}

#else
#include <dlfcn.h>
#include <pthread.h>
#include <stdlib.h>
#include <time.h>

/* The slash makes dlopen take the file from the current folder instead of searching the library
   paths. */
#define ORVEX_LIBRARY_FILE "./liborvex_ctp.so"
#define PATH_SEPARATOR "/"

static inline void* LoadOrvex(const char* path) {
  /* RTLD_NOW resolves the symbols here, so a missing function is reported at load rather than at
     its first call. */
  void* lib = dlopen(path, RTLD_NOW);
  if (lib == NULL) fprintf(stderr, "cannot load %s: %s\n", path, dlerror());
  return lib;
}
static inline void* FindEntry(void* lib, const char* name) { return dlsym(lib, name); }
static inline void BytesOut(void) {}
static inline void UnloadOrvex(void* lib) { dlclose(lib); }

typedef struct {
  pthread_mutex_t mutex;
  pthread_cond_t changed;
} Monitor;
static inline void MonitorInit(Monitor* m) {
  pthread_condattr_t attr;
  pthread_condattr_init(&attr);
  /* Deadlines come from NowMs, which is monotonic, while a condition counts by the realtime clock
     by default; there such a deadline would be long past and waits would end at once. */
  pthread_condattr_setclock(&attr, CLOCK_MONOTONIC);
  pthread_mutex_init(&m->mutex, NULL);
  pthread_cond_init(&m->changed, &attr);
  pthread_condattr_destroy(&attr);
}
static inline void MonitorLock(Monitor* m) { pthread_mutex_lock(&m->mutex); }
static inline void MonitorUnlock(Monitor* m) { pthread_mutex_unlock(&m->mutex); }
static inline void MonitorNotify(Monitor* m) { pthread_cond_broadcast(&m->changed); }
static inline unsigned long long NowUs(void) {
  struct timespec t;
  clock_gettime(CLOCK_MONOTONIC, &t);
  return (unsigned long long)t.tv_sec * 1000000u + (unsigned long long)t.tv_nsec / 1000u;
}
static inline unsigned long long NowMs(void) { return NowUs() / 1000u; }
static inline int MonitorWait(Monitor* m, unsigned long long deadline) {
  /* The wait takes an absolute time, not a duration: 12345 ms becomes 12 s and 345000000 ns. */
  struct timespec until = {(time_t)(deadline / 1000u), (long)(deadline % 1000u) * 1000000L};
  return pthread_cond_timedwait(&m->changed, &m->mutex, &until) == 0 || NowMs() < deadline;
}
static inline int TemporaryFolder(char* out, size_t size) {
  /* mkdtemp replaces the six X in place. With fewer than 28 bytes in out the pattern is cut short,
     mkdtemp refuses it and the result is 0. */
  snprintf(out, size, "/tmp/orvex-c-example-XXXXXX");
  return mkdtemp(out) != NULL;
}
#endif

#endif
