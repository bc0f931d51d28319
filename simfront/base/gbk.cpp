#include "simfront/base/gbk.h"

#include <iconv.h>

#include <cerrno>

namespace orvex::sim {
namespace {

std::string Convert(std::string_view in, const char* to, const char* from) {
  iconv_t cd = iconv_open(to, from);
  if (cd == reinterpret_cast<iconv_t>(-1)) return std::string(in);
  std::string out;
  std::string buf(in.size() * 2 + 16, '\0');
  char* src = const_cast<char*>(in.data());
  std::size_t left = in.size();
  while (left > 0) {
    char* dst = buf.data();
    std::size_t room = buf.size();
    std::size_t r = iconv(cd, &src, &left, &dst, &room);
    out.append(buf.data(), buf.size() - room);
    if (r == static_cast<std::size_t>(-1) && errno != E2BIG) {
      out += '?';  // skip one undecodable byte
      ++src;
      --left;
    }
  }
  iconv_close(cd);
  return out;
}

}  // namespace

std::string Utf8ToGbk(std::string_view utf8) { return Convert(utf8, "GBK", "UTF-8"); }
std::string GbkToUtf8(std::string_view gbk) { return Convert(gbk, "UTF-8", "GBK"); }

std::vector<std::string> SplitGbk(std::string_view gbk, std::size_t max_bytes) {
  std::vector<std::string> pieces;
  std::size_t i = 0;
  while (i < gbk.size()) {
    std::size_t start = i;
    while (i < gbk.size()) {
      // A lead byte (0x81-0xFE) starts a two-byte character.
      std::size_t w = (static_cast<unsigned char>(gbk[i]) >= 0x81 && i + 1 < gbk.size()) ? 2 : 1;
      if (i - start + w > max_bytes) break;
      i += w;
    }
    if (i == start) ++i;  // max_bytes below one character: never loop forever
    pieces.emplace_back(gbk.substr(start, i - start));
  }
  return pieces;
}

std::string CutGbk(std::string_view gbk, std::size_t max_bytes) {
  if (gbk.size() <= max_bytes) return std::string(gbk);
  std::vector<std::string> pieces = SplitGbk(gbk, max_bytes);
  return pieces.empty() ? std::string() : pieces.front();
}

}  // namespace orvex::sim
