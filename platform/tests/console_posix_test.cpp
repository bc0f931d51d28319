// GBK lines reach a terminal in its locale's encoding; files and pipes get the bytes as they are.
#include <gtest/gtest.h>
#include <pty.h>
#include <stdlib.h>
#include <termios.h>
#include <unistd.h>

#include <cstdio>
#include <string>

#include "platform/console.h"

namespace orvex::platform {
namespace {

const std::string kGbk = "[\xC6\xB7\xD6\xD6\xCE\xC4\xBC\xFE] ok";  // [品种文件] in GBK
const std::string kUtf8 = reinterpret_cast<const char*>(u8"[品种文件] ok");

// What standard output shows of one GBK line when it is a terminal, with `lang` as LANG.
std::string OnATerminal(const char* lang) {
  int master = -1, slave = -1;
  termios raw{};
  cfmakeraw(&raw);  // no CR added to the line feed
  if (openpty(&master, &slave, nullptr, &raw, nullptr) != 0) return "no terminal";
  for (const char* name : {"LC_ALL", "LC_CTYPE"}) unsetenv(name);
  setenv("LANG", lang, 1);
  std::fflush(stdout);
  const int saved = dup(1);
  dup2(slave, 1);
  ConsoleWrite(Stream::kOut, Encoding::kGbk, kGbk);
  dup2(saved, 1);
  close(saved);
  close(slave);
  char buf[256];
  const ssize_t n = read(master, buf, sizeof buf);
  close(master);
  return n > 0 ? std::string(buf, static_cast<std::size_t>(n)) : std::string();
}

TEST(Console, ATerminalGetsItsLocalesEncoding) {
  const char* previous = getenv("LANG");
  const std::string keep = previous != nullptr ? previous : "";
  const struct {
    const char* lang;
    const std::string& shown;
  } cases[] = {
      {"C.UTF-8", kUtf8},
      {"zh_CN.utf8", kUtf8},
      {"zh_CN.GBK", kGbk},  // takes GBK as it is
      {"C", kGbk},
  };
  for (const auto& c : cases) EXPECT_EQ(OnATerminal(c.lang), c.shown + "\n") << c.lang;
  setenv("LANG", keep.c_str(), 1);
}

TEST(Console, APipeGetsTheBytesAsTheyAre) {
  int ends[2];
  ASSERT_EQ(pipe(ends), 0);
  const char* previous = getenv("LANG");
  const std::string keep = previous != nullptr ? previous : "";
  setenv("LANG", "C.UTF-8", 1);
  std::fflush(stderr);
  const int saved = dup(2);
  dup2(ends[1], 2);
  ConsoleWrite(Stream::kErr, Encoding::kGbk, kGbk, " tail");
  dup2(saved, 2);
  close(saved);
  close(ends[1]);
  char buf[256];
  const ssize_t n = read(ends[0], buf, sizeof buf);
  close(ends[0]);
  setenv("LANG", keep.c_str(), 1);
  EXPECT_EQ(std::string(buf, n > 0 ? static_cast<std::size_t>(n) : 0), kGbk + " tail\n");
}

}  // namespace
}  // namespace orvex::platform
