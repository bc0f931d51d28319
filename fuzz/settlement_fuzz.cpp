// The stored statement of a day read back from arbitrary file contents: the text handed to a
// host is always a NUL-terminated block it can release, whatever the file holds.
#include <unistd.h>

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <string>

#include "trader/storage/settlement_file.h"

namespace storage = orvex::storage;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  static const std::string dir = [] {
    char pattern[] = "/tmp/orvex-settlement-fuzz-XXXXXX";
    const char* made = mkdtemp(pattern);
    if (made == nullptr) std::abort();
    return std::string(made);
  }();
  {
    std::ofstream out(storage::SettlementFilePath(dir, "20260101"), std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(data), static_cast<std::streamsize>(size));
  }
  const std::string text = storage::ReadSettlementFile(dir, "20260101");
  char* copy = nullptr;
  const bool found = storage::GetSettlementText(dir, "20260101", &copy);
  if (found != (copy != nullptr)) std::abort();
  if (copy != nullptr) {
    // The host reads the copy up to its NUL: a NUL in the file ends the text early, nothing else.
    const std::size_t n = std::strlen(copy);
    if (n > text.size() || std::memcmp(copy, text.data(), n) != 0) std::abort();
    std::free(copy);
  }
  return 0;
}
