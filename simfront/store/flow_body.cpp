#include "simfront/store/flow_body.h"

#include <algorithm>
#include <cstdint>
#include <cstring>

#include "sdk/protocol/wire.h"

namespace orvex::sim {
namespace {

// A packed body: this mark, then runs. A run's head n below 0x80 is followed by n + 1 bytes as
// they are; a head of 0x80 or more stands for n - 0x7F zero bytes. It is always shorter than the
// structure, which is how a kept body of the structure's size is known to be one as sent (all
// rows kept before bodies were packed).
constexpr unsigned char kPacked = 0xFE;
constexpr std::size_t kRun = 128;

// Writes runs at `out`, which has room for them (a packed body is shorter than its structure).
char* PutZeros(char* out, std::size_t n) {
  for (; n > 0; n -= std::min(n, kRun)) *out++ = static_cast<char>(0x7F + std::min(n, kRun));
  return out;
}

char* PutBytes(char* out, const char* p, std::size_t n) {
  while (n > 0) {
    const std::size_t m = std::min(n, kRun);
    *out++ = static_cast<char>(m - 1);
    std::memcpy(out, p, m);
    out += m;
    p += m;
    n -= m;
  }
  return out;
}

bool IsZeroWord(const char* p) {
  std::uint64_t w;
  std::memcpy(&w, p, sizeof(w));
  return w == 0;
}

// The end of the bytes run from `i`: the first of two zero bytes, or a zero ending the body.
std::size_t BytesEnd(const char* p, std::size_t i, std::size_t size) {
  for (std::size_t j = i + 1;;) {
    const void* zero = std::memchr(p + j, 0, size - j);
    if (zero == nullptr) return size;
    j = static_cast<std::size_t>(static_cast<const char*>(zero) - p);
    if (j + 1 == size || p[j + 1] == 0) return j;
    j += 2;
    if (j >= size) return size;
  }
}

}  // namespace

std::size_t FlowBodySize(int type) {
  if (type < 0 || type > 0xFFFF) return 0;
  const wire::MessageInfo* m = wire::FindMessage(static_cast<std::uint16_t>(type));
  if (m == nullptr) return 0;
  // An error return is kept as its error block followed by its structure.
  return m->body_size + (m->kind == wire::Kind::kErrorReturn ? sizeof(CThostFtdcRspInfoField) : 0);
}

std::string PackFlowBody(int type, std::string_view body) {
  const std::size_t size = FlowBodySize(type);
  if (size == 0 || body.size() != size) return std::string(body);
  const char* p = body.data();
  // Runs are written while what is written is shorter than the structure: a run of bytes only
  // when it keeps it so, and a run of zeros (never longer than the zeros) past it by at most
  // its heads, one for every 128.
  char room[wire::kMaxPayload + sizeof(CThostFtdcRspInfoField) + kRun];
  if (size + kRun > sizeof(room)) return std::string(body);
  char* out = room;
  *out++ = static_cast<char>(kPacked);
  for (std::size_t i = 0; i < size;) {
    if (static_cast<std::size_t>(out - room) >= size) return std::string(body);
    std::size_t z = i;
    while (z + 8 <= size && IsZeroWord(p + z)) z += 8;
    while (z < size && p[z] == 0) ++z;
    // Two zero bytes or more, or the last ones, make a run; a single one stays with its bytes.
    if (z - i >= 2 || (z > i && z == size)) {
      out = PutZeros(out, z - i);
      i = z;
      continue;
    }
    const std::size_t j = BytesEnd(p, i, size);
    if (static_cast<std::size_t>(out - room) + (j - i) + (j - i) / kRun + 1 >= size) return std::string(body);
    out = PutBytes(out, p + i, j - i);
    i = j;
  }
  const auto n = static_cast<std::size_t>(out - room);
  return n < size ? std::string(room, n) : std::string(body);
}

std::string UnpackFlowBody(int type, std::string kept) {
  const std::size_t size = FlowBodySize(type);
  if (kept.empty() || kept.size() >= size || static_cast<unsigned char>(kept[0]) != kPacked) return kept;
  std::string body(size, '\0');
  std::size_t at = 0;
  for (std::size_t i = 1; i < kept.size();) {
    const auto head = static_cast<unsigned char>(kept[i++]);
    const std::size_t n = head < 0x80 ? head + 1u : head - 0x7Fu;
    if (n > size - at || (head < 0x80 && n > kept.size() - i)) return kept;
    if (head < 0x80) {
      std::memcpy(body.data() + at, kept.data() + i, n);
      i += n;
    }
    at += n;
  }
  return at == size ? body : kept;
}

}  // namespace orvex::sim
