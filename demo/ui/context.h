// What the main window's parts share: the session machinery (with the instrument desk), the
// settings, the user prompts, the drawn panels and the lists. Window thread only.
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

  InstrumentDesk& Desk() const { return core.Desk(); }
  ListGrid* List(int id) const {
    auto it = lists.find(id);
    return it == lists.end() ? nullptr : it->second;
  }
  void Inform(const QString& text, const QString& title, Prompts::Icon icon = Prompts::Icon::Information) const {
    prompts.Inform(window, text, title, icon);
  }
  bool Confirm(const QString& text, const QString& title) const { return prompts.Confirm(window, text, title); }
  // Shows the decision's refusal, or asks the trader to confirm what it would send (`question`
  // leads), then sends it; true when something went out.
  bool ConfirmAndSend(const Decision& decision, const QString& question, const QString& title, bool reverse = false);
};

}  // namespace orvex::client::ui
