#include <windows.h>

#include "platform/message_box.h"
#include "platform/win32_text.h"

namespace orvex::platform {

void ShowMessageBox(std::string_view textGbk, std::string_view captionGbk) {
  const std::wstring text = win32::GbkToWide(textGbk);
  const std::wstring caption = win32::GbkToWide(captionGbk);
  // No owner window: modal to the whole task, in front, so that it is not lost behind the host.
  MessageBoxW(nullptr, text.c_str(), caption.c_str(), MB_OK | MB_TASKMODAL | MB_SETFOREGROUND);
}

}  // namespace orvex::platform
