#include <sys/stat.h>

#include <cstdio>

#include "platform/tests/access_testing.h"

namespace orvex::platform::testing {

::testing::AssertionResult OwnerOnly(const std::string& path) {
  struct stat st {};
  if (::stat(path.c_str(), &st) != 0) return ::testing::AssertionFailure() << path << " does not exist";
  const unsigned mode = st.st_mode & 07777;
  const unsigned want = S_ISDIR(st.st_mode) ? 0700 : 0600;
  char text[16];
  std::snprintf(text, sizeof text, "%04o", mode);
  if (mode != want) return ::testing::AssertionFailure() << path << " has mode " << text;
  return ::testing::AssertionSuccess();
}

std::string AsCaptured(std::string written) { return written; }

OthersMayRead::OthersMayRead() : previous_(::umask(022)) {}
OthersMayRead::~OthersMayRead() { ::umask(static_cast<mode_t>(previous_)); }

}  // namespace orvex::platform::testing
