#include "trader/storage/message_box.h"

#include <atomic>
#include <string>

#include "platform/message_box.h"
#include "trader/storage/file_io.h"

namespace orvex::storage {

namespace {
std::atomic<MessageHandler> g_handler{nullptr};
}  // namespace

void SetMessageHandler(MessageHandler handler) {
  g_handler.store(handler, std::memory_order_release);
}

void ShowMessageBox(std::string_view textGbk, std::string_view captionGbk) {
  try {
    std::string caption(captionGbk);
    std::string text(textGbk);
    io::PrintErr("[" + caption + "] ", text);
    if (MessageHandler handler = g_handler.load(std::memory_order_acquire))
      handler(text.c_str(), caption.c_str());
    else
      platform::ShowMessageBox(text, caption);
  } catch (...) {
    // Out of memory while reporting a failure: nothing better to do than stay silent.
  }
}

}  // namespace orvex::storage
