#include "demo/ui/context.h"

#include <QTimer>

namespace orvex::client::ui {

// `owner` is a page of the window, which outlives the request lane.
void ClientContext::AskAndWatch(QObject* owner, std::string name, int list,
                                std::function<std::int32_t(LibraryWrapper&)> call) {
  // The wait starts when the query leaves, not when it was queued behind others.
  core.Query(name, [this, owner, name, list, call = std::move(call)](LibraryWrapper& lib) {
    const std::int32_t sent = call(lib);
    if (sent != 0) return sent;  // the lane reports a request that was not sent
    QMetaObject::invokeMethod(
        owner,
        [this, owner, name, list] {
          QTimer::singleShot(kAnswerWaitMs, owner, [this, name, list] {
            const ListGrid* grid = List(list);
            if (grid != nullptr && grid->Count() == 0) showStatus(QString::fromStdString("查询没有返回记录：" + name));
          });
        },
        Qt::QueuedConnection);
    return sent;
  });
}

}  // namespace orvex::client::ui
