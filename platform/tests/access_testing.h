// Who may open a file, for the tests of what the library creates owner-only.
#pragma once

#include <gtest/gtest.h>

#include <string>

namespace orvex::platform::testing {

// Only the owner may open `path`: mode 0600 for a file and 0700 for a folder on POSIX; on
// Windows an access list of its own (nothing inherited) that lets in the user, SYSTEM and the
// Administrators, and no one else.
::testing::AssertionResult OwnerOnly(const std::string& path);

// For its lifetime, what the process creates without asking for more is readable by others
// (umask 022 on POSIX; Windows gives what the folder's inherited list gives), so that a file
// that is owner-only shows it was asked for.
class OthersMayRead {
 public:
  OthersMayRead();
  ~OthersMayRead();
  OthersMayRead(const OthersMayRead&) = delete;
  OthersMayRead& operator=(const OthersMayRead&) = delete;

 private:
  unsigned previous_ = 0;
};

// What GoogleTest's CaptureStdout gives back for `written`: the same bytes, or on Windows, where
// it reads the capture in text mode, with every CR LF as LF.
std::string AsCaptured(std::string written);

}  // namespace orvex::platform::testing
