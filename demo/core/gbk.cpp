/*
 * Forwards both conversions to the platform layer, so gbk.h needs no platform header.
 */
#include "demo/core/gbk.h"

#include "platform/text.h"

namespace orvex::client {

std::string GbkToUtf8(std::string_view gbk) { return platform::GbkToUtf8(gbk); }

std::string Utf8ToGbk(std::string_view utf8) { return platform::Utf8ToGbk(utf8); }

}  // namespace orvex::client
