#include <iconv.h>

#include <cerrno>

#include "platform/text.h"

namespace orvex::platform {
namespace {

bool IsAscii(std::string_view text) {
  for (char c : text)
    if (static_cast<unsigned char>(c) >= 0x80) return false;
  return true;
}

// The bytes of the UTF-8 character starting at `p` (1 when it is not one), so that one
// character GBK lacks becomes one '?'.
std::size_t Utf8Length(const unsigned char* p, std::size_t left) {
  const unsigned c = p[0];
  const std::size_t n = c >= 0xF0 && c <= 0xF4 ? 4 : c >= 0xE0 ? 3 : c >= 0xC2 && c < 0xE0 ? 2 : 1;
  if (n > left) return 1;
  for (std::size_t i = 1; i < n; ++i)
    if ((p[i] & 0xC0) != 0x80) return 1;
  return n;
}

// One converter per direction and thread: iconv handles keep state and are not shared.
class Converter {
 public:
  Converter(const char* to, const char* from, std::string_view replacement, bool fromUtf8)
      : cd_(iconv_open(to, from)), replacement_(replacement), fromUtf8_(fromUtf8) {}
  ~Converter() {
    if (cd_ != kInvalid) iconv_close(cd_);
  }
  Converter(const Converter&) = delete;
  Converter& operator=(const Converter&) = delete;

  std::string Run(std::string_view in) {
    if (cd_ == kInvalid) return std::string(in);
    iconv(cd_, nullptr, nullptr, nullptr, nullptr);
    std::string out(in.size() * 2 + 8, '\0');
    char* src = const_cast<char*>(in.data());
    std::size_t left = in.size();
    std::size_t used = 0;
    while (left > 0) {
      char* dst = out.data() + used;
      std::size_t room = out.size() - used;
      const std::size_t r = iconv(cd_, &src, &left, &dst, &room);
      used = out.size() - room;
      if (r != static_cast<std::size_t>(-1)) break;
      if (errno == E2BIG) {
        out.resize(out.size() * 2);
        continue;
      }
      // EILSEQ, or EINVAL for a character cut at the end: replace it and go on.
      const std::size_t skip = fromUtf8_ ? Utf8Length(reinterpret_cast<unsigned char*>(src), left) : 1;
      out.resize(used);
      out += replacement_;
      used = out.size();
      out.resize(used + left * 2 + 8);
      src += skip;
      left -= skip;
      iconv(cd_, nullptr, nullptr, nullptr, nullptr);
    }
    out.resize(used);
    return out;
  }

 private:
  static inline const iconv_t kInvalid = reinterpret_cast<iconv_t>(-1);
  iconv_t cd_;
  std::string_view replacement_;
  bool fromUtf8_;
};

}  // namespace

std::string GbkToUtf8(std::string_view gbk) {
  if (IsAscii(gbk)) return std::string(gbk);
  thread_local Converter converter("UTF-8", "GBK", "\xEF\xBF\xBD", false);
  return converter.Run(gbk);
}

std::string Utf8ToGbk(std::string_view utf8) {
  if (IsAscii(utf8)) return std::string(utf8);
  thread_local Converter converter("GBK", "UTF-8", "?", true);
  return converter.Run(utf8);
}

}  // namespace orvex::platform
