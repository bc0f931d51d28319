// The wire frame decoder fed arbitrary streams: the first byte picks the side it reads for and
// the size of the pieces the stream arrives in; the rest is the stream. Every frame it accepts
// must be exactly what its header and the message table say, and its text check must stay
// inside the body.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>

#include "sdk/protocol/wire.h"

namespace wire = orvex::wire;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size < 1) return 0;
  const wire::Sender peer = (data[0] & 1) ? wire::Sender::kFront : wire::Sender::kClient;
  const std::size_t piece = 1 + (data[0] >> 1);  // 1 to 128 bytes a read
  data += 1;
  size -= 1;
  wire::FrameReader reader(peer);
  std::size_t at = 0;
  while (at < size) {
    const std::size_t n = size - at < piece ? size - at : piece;
    std::memcpy(reader.Reserve(n), data + at, n);
    reader.Commit(n);
    at += n;
    wire::Frame f;
    wire::Check c;
    while ((c = reader.Next(&f)) == wire::Check::kOk) {
      const wire::MessageInfo* m = wire::FindMessage(f.header.type);
      if (m == nullptr || wire::Validate(f.header, peer) != wire::Check::kOk) std::abort();
      const std::size_t info = f.info != nullptr ? wire::kInfoSize : 0;
      if (info + f.body_size != f.header.length) std::abort();
      if (f.body != nullptr && f.body_size != m->body_size) std::abort();
      // Touch every byte handed out: ASan reports any that lie outside the reader's buffer.
      unsigned sum = 0;
      for (std::size_t i = 0; i < info; ++i) sum += static_cast<unsigned char>(f.info[i]);
      for (std::size_t i = 0; i < f.body_size; ++i) sum += static_cast<unsigned char>(f.body[i]);
      if (f.unterminated != nullptr && wire::FirstUnterminated(*m, f.body) != f.unterminated) std::abort();
      if (sum == 0xFFFFFFFFu) std::abort();  // keeps the loop from being optimised away
    }
    if (c != wire::Check::kNeedMore) break;  // the link would be given up here
  }
  return 0;
}
