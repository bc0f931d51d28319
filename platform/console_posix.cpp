#include <stdio.h>
#include <strings.h>
#include <unistd.h>

#include <cstdlib>
#include <cstring>
#include <string>

#include "platform/console.h"
#include "platform/text.h"

namespace orvex::platform {
namespace {

// The terminal's encoding is the locale's, as the environment names it (the host may never
// have called setlocale).
bool LocaleIsUtf8() {
  for (const char* name : {"LC_ALL", "LC_CTYPE", "LANG"}) {
    const char* value = std::getenv(name);
    if (value == nullptr || value[0] == '\0') continue;
    const char* dot = std::strchr(value, '.');
    return dot != nullptr && (strncasecmp(dot + 1, "utf-8", 5) == 0 || strncasecmp(dot + 1, "utf8", 4) == 0);
  }
  return false;
}

std::FILE* File(Stream stream) { return stream == Stream::kOut ? stdout : stderr; }

void Put(std::FILE* f, std::string_view a, std::string_view b, bool newline) {
  fwrite_unlocked(a.data(), 1, a.size(), f);
  fwrite_unlocked(b.data(), 1, b.size(), f);
  if (newline) fputc_unlocked('\n', f);
}

}  // namespace

bool Converts(Stream stream, Encoding encoding) {
  return encoding == Encoding::kGbk && isatty(fileno(File(stream))) == 1 && LocaleIsUtf8();
}

void ConsoleWrite(Stream stream, Encoding encoding, std::string_view head, std::string_view tail,
                  bool newline) noexcept {
  std::FILE* f = File(stream);
  flockfile(f);
  bool written = false;
  if (Converts(stream, encoding)) {
    try {
      Put(f, GbkToUtf8(head), GbkToUtf8(tail), newline);
      written = true;
    } catch (...) {
      // Out of memory: the bytes as they are (no allocation on this path).
    }
  }
  if (!written) Put(f, head, tail, newline);
  fflush_unlocked(f);
  funlockfile(f);
}

}  // namespace orvex::platform
