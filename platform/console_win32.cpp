#include <windows.h>

#include <cstdio>
#include <string>

#include "platform/console.h"
#include "platform/win32_text.h"

namespace orvex::platform {
namespace {

std::FILE* File(Stream stream) { return stream == Stream::kOut ? stdout : stderr; }

HANDLE ConsoleOf(Stream stream) {
  HANDLE h = GetStdHandle(stream == Stream::kOut ? STD_OUTPUT_HANDLE : STD_ERROR_HANDLE);
  DWORD mode = 0;
  return h != nullptr && h != INVALID_HANDLE_VALUE && GetConsoleMode(h, &mode) ? h : nullptr;
}

unsigned CodePage(Encoding encoding) {
  return encoding == Encoding::kGbk ? win32::kGbkCodePage : win32::kUtf8CodePage;
}

bool WriteWide(HANDLE console, const std::wstring& text) {
  const wchar_t* p = text.data();
  std::size_t left = text.size();
  while (left > 0) {
    DWORD put = 0;
    const DWORD n = left > 8192 ? 8192 : static_cast<DWORD>(left);
    if (!WriteConsoleW(console, p, n, &put, nullptr) || put == 0) return false;
    p += put;
    left -= put;
  }
  return true;
}

}  // namespace

// A console is written in UTF-16, which shows GBK and UTF-8 alike without touching the
// console's code page (the user's setting, shared with every program in it).
bool Converts(Stream stream, Encoding) { return ConsoleOf(stream) != nullptr; }

void ConsoleWrite(Stream stream, Encoding encoding, std::string_view head, std::string_view tail,
                  bool newline) noexcept {
  std::FILE* f = File(stream);
  _lock_file(f);
  bool written = false;
  if (HANDLE console = ConsoleOf(stream)) {
    try {
      std::string line(head);
      line += tail;
      if (newline) line += '\n';
      std::fflush(f);  // what the C runtime holds goes first
      written = WriteWide(console, win32::ToWide(line, CodePage(encoding)));
    } catch (...) {
      // Out of memory: the bytes as they are.
    }
  }
  if (!written) {
    std::fwrite(head.data(), 1, head.size(), f);  // the stream's lock is recursive
    std::fwrite(tail.data(), 1, tail.size(), f);
    if (newline) std::fputc('\n', f);
  }
  std::fflush(f);
  _unlock_file(f);
}

}  // namespace orvex::platform
