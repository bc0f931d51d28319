#include <windows.h>

#include <cstdio>
#include <mutex>
#include <string>

#include "platform/console.h"
#include "platform/win32_text.h"

namespace orvex::platform {
namespace {

std::FILE* File(Stream stream) { return stream == Stream::kOut ? stdout : stderr; }

HANDLE HandleOf(Stream stream) {
  HANDLE h = GetStdHandle(stream == Stream::kOut ? STD_OUTPUT_HANDLE : STD_ERROR_HANDLE);
  return h == INVALID_HANDLE_VALUE ? nullptr : h;
}

HANDLE ConsoleOf(Stream stream) {
  HANDLE h = HandleOf(stream);
  DWORD mode = 0;
  return h != nullptr && GetConsoleMode(h, &mode) ? h : nullptr;
}

bool WriteBytes(HANDLE h, std::string_view bytes) {
  while (!bytes.empty()) {
    DWORD put = 0;
    const DWORD n = bytes.size() > (1u << 20) ? (1u << 20) : static_cast<DWORD>(bytes.size());
    if (!WriteFile(h, bytes.data(), n, &put, nullptr) || put == 0) return false;
    bytes.remove_prefix(put);
  }
  return true;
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

// A file or pipe gets the bytes as they are, written to the handle itself: the C runtime's
// text mode would turn every LF into CR LF (and a CR LF into CR CR LF), and the host's own C
// runtime may not be ours.
void ConsoleWrite(Stream stream, Encoding encoding, std::string_view head, std::string_view tail,
                  bool newline) noexcept {
  static std::mutex order;  // lines of several threads never mix
  std::FILE* f = File(stream);
  std::lock_guard<std::mutex> lock(order);
  std::fflush(f);  // what this runtime holds goes first
  HANDLE h = HandleOf(stream);
  if (h == nullptr) return;
  if (ConsoleOf(stream) != nullptr) {
    try {
      std::string line(head);
      line += tail;
      if (newline) line += '\n';
      if (WriteWide(h, win32::ToWide(line, CodePage(encoding)))) return;
    } catch (...) {
      // Out of memory: the bytes as they are.
    }
  }
  WriteBytes(h, head) && WriteBytes(h, tail) && (!newline || WriteBytes(h, "\n"));
}

}  // namespace orvex::platform
