// The library's modal message box. The text always reaches standard error (or the host's console
// handler); then a handler the host installed shows it, or else the platform's own box
// (MessageBoxW on Windows).
#pragma once

#include <string_view>

namespace orvex::storage {

using MessageHandler = void (*)(const char* text, const char* caption);

// Installs the host's handler (null removes it). Safe to call from any thread.
void SetMessageHandler(MessageHandler handler);

// Writes "[caption] text" as a standard error line (io::PrintErr) and passes both, NUL-terminated, to the handler
// (or the platform's box).
void ShowMessageBox(std::string_view textGbk, std::string_view captionGbk);

}  // namespace orvex::storage
