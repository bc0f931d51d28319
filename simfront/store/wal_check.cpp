#include "simfront/store/wal_check.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstring>
#include <vector>

namespace orvex::sim {
namespace {

// SQLite's log: a 32-byte head (magic, version, page size, checkpoint count, two salts and the
// head's checksum), then frames of a 24-byte head (page number, the database's size in pages
// for the frame that commits, the salts, the checksum so far) and a page. Head fields are big-
// endian; checksums run over the bytes as 32-bit words of the order the magic names.
constexpr std::size_t kHead = 32, kFrameHead = 24;
constexpr std::uint32_t kMagic = 0x377f0682;

std::uint32_t Big32(const unsigned char* p) {
  return static_cast<std::uint32_t>(p[0]) << 24 | static_cast<std::uint32_t>(p[1]) << 16 |
         static_cast<std::uint32_t>(p[2]) << 8 | p[3];
}

struct Checksum {
  std::uint32_t s0 = 0, s1 = 0;
  void Add(const unsigned char* p, std::size_t n, bool big) {
    for (std::size_t i = 0; i + 8 <= n; i += 8) {
      std::uint32_t a, b;
      if (big) {
        a = Big32(p + i);
        b = Big32(p + i + 4);
      } else {
        std::memcpy(&a, p + i, 4);
        std::memcpy(&b, p + i + 4, 4);
      }
      s0 += a + s1;
      s1 += b + s0;
    }
  }
};

std::vector<unsigned char> ReadWhole(const std::string& path) {
  std::vector<unsigned char> bytes;
  const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) return bytes;
  struct stat st {};
  if (::fstat(fd, &st) == 0 && st.st_size > 0) {
    bytes.resize(static_cast<std::size_t>(st.st_size));
    std::size_t got = 0;
    while (got < bytes.size()) {
      const ssize_t n = ::pread(fd, bytes.data() + got, bytes.size() - got, static_cast<off_t>(got));
      if (n <= 0) break;
      got += static_cast<std::size_t>(n);
    }
    bytes.resize(got);
  }
  ::close(fd);
  return bytes;
}

}  // namespace

WalScan ScanWriteAheadLog(const std::string& path) {
  WalScan scan;
  const std::vector<unsigned char> log = ReadWhole(path);
  if (log.size() < kHead) return scan;
  const unsigned char* h = log.data();
  const std::uint32_t magic = Big32(h), page = Big32(h + 8);
  const bool big = (magic & 1) != 0;
  Checksum sum;
  sum.Add(h, 24, big);
  const bool head_ok = (magic & ~1u) == kMagic && page >= 512 && page <= 65536 && (page & (page - 1)) == 0 &&
                       sum.s0 == Big32(h + 24) && sum.s1 == Big32(h + 28);
  // A head that fails its check hides the whole log; its salts still tell its frames.
  const std::size_t frame = kFrameHead + (head_ok ? page : 4096);
  std::size_t at = kHead;
  for (bool valid = head_ok; at + frame <= log.size(); at += frame) {
    const unsigned char* f = log.data() + at;
    const bool ours = std::memcmp(f + 8, h + 16, 8) == 0;
    if (valid) {
      Checksum next = sum;
      next.Add(f, 8, big);
      next.Add(f + kFrameHead, frame - kFrameHead, big);
      if (ours && Big32(f) != 0 && next.s0 == Big32(f + 16) && next.s1 == Big32(f + 20)) {
        sum = next;
        continue;
      }
      valid = false;
      scan.bad_at = at;
      continue;
    }
    if (ours && Big32(f + 4) != 0) ++scan.commits_after;
  }
  if (!head_ok && scan.commits_after > 0) scan.bad_at = 0;
  return scan;
}

}  // namespace orvex::sim
