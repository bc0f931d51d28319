// Stand-in for a modal message box: a shared library on Linux has no window to show. The text
// always reaches standard error, and a host that installed a handler receives it as well.
#pragma once

#include <string_view>

namespace orvex::storage {

using MessageHandler = void (*)(const char* text, const char* caption);

// Installs the host's handler (null removes it). Safe to call from any thread.
void SetMessageHandler(MessageHandler handler);

// Writes "[caption] text" to standard error and passes both, NUL-terminated, to the handler.
void ShowMessageBox(std::string_view textGbk, std::string_view captionGbk);

}  // namespace orvex::storage
