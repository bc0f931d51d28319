/*
 * Converts between GBK and UTF-8 through iconv, replacing what cannot be converted instead of
 * failing. Pure ASCII is identical in both encodings and is copied directly. Other text goes
 * through a converter that each thread opens on first use, one per direction, and keeps for later
 * calls.
 */
#include "demo/core/gbk.h"

#include <iconv.h>

#include <cerrno>

namespace orvex::client {
namespace {

bool IsAscii(std::string_view text) {
  for (char c : text) {
    if (static_cast<unsigned char>(c) >= 0x80) return false;
  }
  return true;
}

// One converter per direction and thread: iconv handles keep state and are not shared.
class Converter {
 public:
  Converter(const char* to, const char* from, std::string_view replacement)
      : cd_(iconv_open(to, from)), replacement_(replacement) {}
  ~Converter() {
    if (cd_ != kInvalid) iconv_close(cd_);
  }
  Converter(const Converter&) = delete;
  Converter& operator=(const Converter&) = delete;

  std::string Run(std::string_view in) {
    if (cd_ == kInvalid) return std::string(in);
    // The handle is reused, so this clears any state the previous text left behind.
    iconv(cd_, nullptr, nullptr, nullptr, nullptr);
    // Ten GBK bytes holding five characters usually need 15 bytes of UTF-8; this gives 28.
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
        // Resizing may move the buffer, so dst is computed afresh from used on each pass, while
        // src and left already stand past the converted input.
        out.resize(out.size() * 2);
        continue;
      }
      // EILSEQ or EINVAL (a cut character at the end): replace one byte and go on.
      out.resize(used);
      out += replacement_;
      used = out.size();
      out.resize(used + left * 2 + 8);
      // Only one byte is skipped, so a three-byte UTF-8 character that iconv rejects becomes three
      // replacements.
      ++src;
      --left;
    }
    out.resize(used);
    return out;
  }

 private:
  static inline const iconv_t kInvalid = reinterpret_cast<iconv_t>(-1);
  iconv_t cd_;
  std::string_view replacement_;
};

}  // namespace

std::string GbkToUtf8(std::string_view gbk) {
  if (IsAscii(gbk)) return std::string(gbk);
  thread_local Converter converter("UTF-8", "GBK", "\xEF\xBF\xBD");
  return converter.Run(gbk);
}

std::string Utf8ToGbk(std::string_view utf8) {
  if (IsAscii(utf8)) return std::string(utf8);
  thread_local Converter converter("GBK", "UTF-8", "?");
  return converter.Run(utf8);
}

}  // namespace orvex::client
