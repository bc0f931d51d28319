// The default way a message reaches the user when the host installed no handler of its own: a
// modal box (MessageBoxW) on Windows; on POSIX the standard error line every caller writes
// first is all there is, as a shared library has no window to show.
#pragma once

#include <string_view>

namespace orvex::platform {

// Text and caption in GBK. Blocks until the user closes the box, where there is one.
void ShowMessageBox(std::string_view textGbk, std::string_view captionGbk);

}  // namespace orvex::platform
