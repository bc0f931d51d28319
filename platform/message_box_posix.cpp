#include "platform/message_box.h"

namespace orvex::platform {

void ShowMessageBox(std::string_view, std::string_view) {}  // the standard error line is the box

}  // namespace orvex::platform
