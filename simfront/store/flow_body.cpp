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

void PutZeros(std::string& out, std::size_t n) {
  for (; n > 0; n -= std::min(n, kRun)) out += static_cast<char>(0x7F + std::min(n, kRun));
}

void PutBytes(std::string& out, const char* p, std::size_t n) {
  while (n > 0) {
    const std::size_t m = std::min(n, kRun);
    out += static_cast<char>(m - 1);
    out.append(p, m);
    p += m;
    n -= m;
  }
}

bool IsZeroWord(const char* p) {
  std::uint64_t w;
  std::memcpy(&w, p, sizeof(w));
  return w == 0;
}

}  // namespace

std::size_t FlowBodySize(int type) {
  if (type < 0 || type > 0xFFFF) return 0;
  const wire::MessageInfo* m = wire::FindMessage(static_cast<std::uint16_t>(type));
  if (m == nullptr) return 0;
  // An error return is kept as its error block followed by its structure.
  return m->body_size + (m->kind == wire::Kind::kErrorReturn ? sizeof(CThostFtdcRspInfoField) : 0);
}

std::string PackFlowBody(int type, const std::string& body) {
  const std::size_t size = FlowBodySize(type);
  if (size == 0 || body.size() != size) return body;
  const char* p = body.data();
  std::string out;
  out.reserve(size / 2);
  out += static_cast<char>(kPacked);
  for (std::size_t i = 0; i < size && out.size() < size;) {
    std::size_t z = i;
    while (z + 8 <= size && IsZeroWord(p + z)) z += 8;
    while (z < size && p[z] == 0) ++z;
    // Two zero bytes or more, or the last ones, make a run; a single one stays with its bytes.
    if (z - i >= 2 || (z > i && z == size)) {
      PutZeros(out, z - i);
      i = z;
      continue;
    }
    std::size_t j = i + 1;
    while (j < size && !(p[j] == 0 && (j + 1 == size || p[j + 1] == 0))) ++j;
    PutBytes(out, p + i, j - i);
    i = j;
  }
  return out.size() < size ? out : body;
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
