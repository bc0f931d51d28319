#include <windows.h>

#include "platform/text.h"
#include "platform/win32_text.h"

namespace orvex::platform {
namespace win32 {
namespace {

constexpr wchar_t kReplacement = 0xFFFD;

// Bytes of the character at `p`: a GBK lead byte takes the next byte with it; UTF-8 by its
// lead byte. A wrong guess only makes that character fail, and it is then taken byte by byte.
std::size_t CharacterLength(const unsigned char* p, std::size_t left, unsigned codePage) {
  std::size_t n = 1;
  if (codePage == kUtf8CodePage) {
    n = p[0] >= 0xF0 ? 4 : p[0] >= 0xE0 ? 3 : p[0] >= 0xC0 ? 2 : 1;
  } else if (IsDBCSLeadByteEx(codePage, p[0])) {
    n = 2;
  }
  return n <= left ? n : 1;
}

int Decode(const char* p, std::size_t n, unsigned codePage, wchar_t* out, int room) {
  return MultiByteToWideChar(codePage, MB_ERR_INVALID_CHARS, p, static_cast<int>(n), out, room);
}

}  // namespace

std::wstring ToWide(std::string_view text, unsigned codePage) {
  std::wstring out;
  if (text.empty()) return out;
  // The whole text at once, the usual case; character by character only when it has bad bytes.
  if (const int n = Decode(text.data(), text.size(), codePage, nullptr, 0); n > 0) {
    out.resize(static_cast<std::size_t>(n));
    Decode(text.data(), text.size(), codePage, out.data(), n);
    return out;
  }
  out.reserve(text.size());
  const auto* p = reinterpret_cast<const unsigned char*>(text.data());
  std::size_t left = text.size();
  while (left > 0) {
    std::size_t len = CharacterLength(p, left, codePage);
    wchar_t buf[4];
    int n = Decode(reinterpret_cast<const char*>(p), len, codePage, buf, 4);
    if (n <= 0 && len > 1) {
      len = 1;
      n = Decode(reinterpret_cast<const char*>(p), 1, codePage, buf, 4);
    }
    if (n > 0) out.append(buf, static_cast<std::size_t>(n));
    else out += kReplacement;
    p += len;
    left -= len;
  }
  return out;
}

std::string FromWide(std::wstring_view input, unsigned codePage) {
  std::string out;
  if (input.empty()) return out;
  // No code page but UTF-8 holds what lies beyond U+FFFF: such a character (a surrogate pair,
  // or a lone surrogate) is one '?', as iconv makes it.
  std::wstring single;
  if (codePage != kUtf8CodePage) {
    single.reserve(input.size());
    for (std::size_t i = 0; i < input.size(); ++i) {
      const wchar_t c = input[i];
      const bool high = c >= 0xD800 && c <= 0xDBFF, surrogate = c >= 0xD800 && c <= 0xDFFF;
      if (high && i + 1 < input.size() && input[i + 1] >= 0xDC00 && input[i + 1] <= 0xDFFF) ++i;
      single += surrogate ? L'?' : c;
    }
    input = single;
  }
  const std::wstring_view text = input;
  const int size = static_cast<int>(text.size());
  // UTF-8 takes no default character (a lone surrogate becomes U+FFFD). Elsewhere no "best
  // fit" either: a character the code page lacks is '?', never a look-alike.
  const bool utf8 = codePage == kUtf8CodePage;
  const char* defaultChar = utf8 ? nullptr : "?";
  const DWORD flags = utf8 ? 0 : WC_NO_BEST_FIT_CHARS;
  const int n = WideCharToMultiByte(codePage, flags, text.data(), size, nullptr, 0, defaultChar, nullptr);
  if (n <= 0) return out;
  out.resize(static_cast<std::size_t>(n));
  WideCharToMultiByte(codePage, flags, text.data(), size, out.data(), n, defaultChar, nullptr);
  return out;
}

}  // namespace win32

namespace {
bool IsAscii(std::string_view text) {
  for (char c : text)
    if (static_cast<unsigned char>(c) >= 0x80) return false;
  return true;
}
}  // namespace

std::string GbkToUtf8(std::string_view gbk) {
  if (IsAscii(gbk)) return std::string(gbk);
  return win32::FromWide(win32::ToWide(gbk, win32::kGbkCodePage), win32::kUtf8CodePage);
}

std::string Utf8ToGbk(std::string_view utf8) {
  if (IsAscii(utf8)) return std::string(utf8);
  // Bad UTF-8 bytes decode to U+FFFD, which GBK lacks: '?' as on POSIX.
  return win32::FromWide(win32::ToWide(utf8, win32::kUtf8CodePage), win32::kGbkCodePage);
}

}  // namespace orvex::platform
