// What the main window's parts share: the session machinery, the settings, the user prompts,
// the drawn panels and the twelve lists. Window thread only.
#pragma once

#include <QString>
#include <functional>
#include <map>
#include <string>

#include "demo/core/client_core.h"
#include "demo/core/settings.h"
#include "demo/ui/list_grid.h"
#include "demo/ui/panels.h"
#include "demo/ui/prompts.h"

namespace orvex::client::ui {

struct ClientContext {
  ClientContext(ClientCore& c, Settings& s, Prompts& p) : core(c), settings(s), prompts(p) {}
  ClientCore& core;
  Settings& settings;
  Prompts& prompts;
  QWidget* window = nullptr;  // parent of message boxes
  QuoteBoard* quote = nullptr;
  AccountPanel* account = nullptr;
  std::map<int, ListGrid*> lists;
  std::function<void(const QString&)> showStatus;
  // The session ended without a logout answer (no front to give one).
  std::function<void()> sessionEnded;

  ListGrid* List(int id) const {
    auto it = lists.find(id);
    return it == lists.end() ? nullptr : it->second;
  }
  void Inform(const QString& text, const QString& title, Prompts::Icon icon = Prompts::Icon::Information) const {
    prompts.Inform(window, text, title, icon);
  }
  bool Confirm(const QString& text, const QString& title) const { return prompts.Confirm(window, text, title); }

  // Sends a query whose answers fill `list`, and says in the status bar when none came.
  void AskAndWatch(QObject* owner, std::string name, int list, std::function<std::int32_t(LibraryWrapper&)> call);
  // How long answers may take before the query counts as answered with nothing.
  static constexpr int kAnswerWaitMs = 1500;
};

}  // namespace orvex::client::ui
