// GBK <-> UTF-8, the one conversion between the texts CTP and hosts exchange (GBK) and the
// texts of logs, consoles and the client (UTF-8). iconv on POSIX, code page 936 on Windows.
#pragma once

#include <string>
#include <string_view>

namespace orvex::platform {

// Bytes that are not GBK become U+FFFD, one per byte, and the rest of the text is kept.
std::string GbkToUtf8(std::string_view gbk);

// A character GBK cannot hold, or a byte that is not UTF-8, becomes '?'.
std::string Utf8ToGbk(std::string_view utf8);

}  // namespace orvex::platform
