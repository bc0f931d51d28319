// Lines for standard output and standard error that reach a console in its own encoding. The
// library's file messages are GBK and its trade log echo UTF-8: a Windows console is written in
// UTF-16 (whatever its code page), a POSIX terminal whose locale is UTF-8 gets GBK converted;
// anything else (files, pipes, other terminals) gets the bytes as they are.
#pragma once

#include <string_view>

namespace orvex::platform {

enum class Stream { kOut, kErr };
enum class Encoding { kGbk, kUtf8 };

// `head` and `tail` (and a line feed when `newline`) in one piece: lines of several threads
// never mix. Never throws; when converting fails the bytes go out as they are.
void ConsoleWrite(Stream stream, Encoding encoding, std::string_view head, std::string_view tail = {},
                  bool newline = true) noexcept;

// Whether text for `stream` is converted (it is a console that takes another encoding).
bool Converts(Stream stream, Encoding encoding);

}  // namespace orvex::platform
