/* A host that loaded the built library (orvex_ctp.dll or liborvex_ctp.so) and installed a message
 * handler is shown the missing-callback message of Initialize, in GBK (this file's literals are
 * GBK); without a handler the library's default box (MessageBoxW on Windows, standard error
 * elsewhere) shows it and Initialize goes on. A console handler takes the lines the library
 * would write to the console: the message's, and the file code's.
 *   message_host LIBRARY */
#include <stdio.h>
#include <string.h>

#include "examples/host_os.h"
#include "trader/orvex_ctp.h"

typedef void* (*CreateFn)(void);
typedef void (*DeleteFn)(void*);
typedef void (*SetHandlerFn)(OrvexMessageHandler);
typedef void (*SetConsoleFn)(OrvexConsoleHandler);
typedef bool (*SettlementTextFn)(void*, const char*, char**);
typedef int32_t (*InitializeFn)(void*, const char*, const char*, NotificationCallback, uint8_t, uint8_t, uint8_t);

static int g_shown;
static char g_text[256], g_caption[64];
static int g_lines, g_stream;
static char g_line[512];

static void Show(const char* text, const char* caption) {
  ++g_shown;
  snprintf(g_text, sizeof g_text, "%s", text);
  snprintf(g_caption, sizeof g_caption, "%s", caption);
}

static void Keep(int32_t stream, const char* line) {
  ++g_lines;
  g_stream = stream;
  snprintf(g_line, sizeof g_line, "%s", line);
}

#define CHECK(cond)                                                       \
  do {                                                                    \
    if (!(cond)) {                                                        \
      fprintf(stderr, "%s:%d: failed: %s\n", __FILE__, __LINE__, #cond); \
      return 1;                                                           \
    }                                                                     \
  } while (0)

int main(int argc, char** argv) {
  CHECK(argc == 2);
  void* lib = LoadOrvex(argv[1]);
  CHECK(lib != NULL);
  CreateFn create = (CreateFn)FindEntry(lib, "CreateTuObject");
  DeleteFn destroy = (DeleteFn)FindEntry(lib, "DeleteTuObject");
  SetHandlerFn setHandler = (SetHandlerFn)FindEntry(lib, "OrvexSetMessageHandler");
  SetConsoleFn setConsole = (SetConsoleFn)FindEntry(lib, "OrvexSetConsoleHandler");
  CHECK(create != NULL && destroy != NULL && setHandler != NULL && setConsole != NULL);
  char work[64], flow[100];
  CHECK(TemporaryFolder(work, sizeof work));
  snprintf(flow, sizeof flow, "%s" PATH_SEPARATOR "flow", work);

  void* object = create();
  CHECK(object != NULL);
  InitializeFn initialize = (InitializeFn)(*(void***)object)[ORVEX_SLOT_INITIALIZE];
  setHandler(Show);
  setConsole(Keep);
  int32_t r = initialize(object, flow, NULL, NULL, 0, 0, 0);
  CHECK(r != 0 && r != -1 && r != -2);
  CHECK(g_shown == 1);
  CHECK(strcmp(g_text, "请正确设置ORVEX应用实例的回调函数！") == 0);
  CHECK(strcmp(g_caption, "提示：") == 0);
  CHECK(g_lines == 1 && g_stream == ORVEX_CONSOLE_STDERR);
  CHECK(strcmp(g_line, "[提示：] 请正确设置ORVEX应用实例的回调函数！") == 0);

  char* text = NULL;
  SettlementTextFn settlementText = (SettlementTextFn)(*(void***)object)[ORVEX_SLOT_FILE_GET_SETTLEMENT_TEXT];
  CHECK(!settlementText(object, "20260310", &text) && text == NULL);
  static const char kMissing[] = "[结算文件] 文件不存在：";
  CHECK(g_lines == 2 && g_stream == ORVEX_CONSOLE_STDERR);
  CHECK(strncmp(g_line, kMissing, sizeof kMissing - 1) == 0);
  setConsole(NULL);

  /* The default box: the handler is no longer called, and Initialize still succeeds. */
  setHandler(NULL);
  r = initialize(object, flow, NULL, NULL, 0, 0, 0);
  CHECK(r != 0 && r != -1 && r != -2);
  CHECK(g_shown == 1 && g_lines == 2);

  destroy(object);
  UnloadOrvex(lib);
  printf("the missing callback reached the host's handlers\n");
  return 0;
}
