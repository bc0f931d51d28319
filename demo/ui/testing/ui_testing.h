// Driving the client's windows from code: scripted answers to its questions, a secret store in
// memory, and waits that keep the window thread's event loop running. Used by the widget and
// end-to-end tests and by the screenshot tour.
#pragma once

#include <QAbstractButton>
#include <QApplication>
#include <QComboBox>
#include <QElapsedTimer>
#include <QLineEdit>
#include <QThread>
#include <QWidget>
#include <deque>
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "demo/core/secret_store.h"
#include "demo/ui/prompts.h"

namespace orvex::client::ui::testing {

struct Shown {
  QString title;
  QString text;
};

class ScriptedPrompts : public Prompts {
 public:
  // A box closes at once, unless `holdBoxes`: then it stays open until CloseBoxes.
  void Inform(QWidget*, const QString& text, const QString& title, Icon, std::function<void()> closed) override {
    informs.push_back({title, text});
    if (!closed) return;
    if (holdBoxes) {
      open.push_back(std::move(closed));
    } else {
      closed();
    }
  }
  void CloseBoxes() {
    auto closing = std::move(open);
    open.clear();
    for (auto& closed : closing) closed();
  }
  bool ReviewStatement(QWidget*, const QString& text) override {
    statements.push_back(text);
    return answerYes;
  }
  bool Confirm(QWidget*, const QString& text, const QString& title) override {
    confirms.push_back({title, text});
    return answerYes;
  }
  std::optional<QString> AskText(QWidget*, const QString& title, const QString& label, const QString& initial,
                                 bool masked) override {
    asked.push_back({title, label});
    askedMasked.push_back(masked);
    askedInitial.push_back(initial);
    if (answers.empty()) return std::nullopt;
    const Answer answer = answers.front();
    answers.pop_front();
    if (!answer.given) return std::nullopt;
    return answer.text;
  }

  // An input box's answer; `given` false cancels it.
  struct Answer {
    bool given;
    QString text;
  };

  bool answerYes = true;
  bool holdBoxes = false;
  std::vector<std::function<void()>> open;  // closers of the boxes still open
  std::vector<QString> statements;
  std::deque<Answer> answers;
  std::vector<Shown> informs, confirms, asked;
  std::vector<bool> askedMasked;
  std::vector<QString> askedInitial;
};

// A working secret store, or (available = false) one of a desktop without a secret service.
class MemorySecretStore : public SecretStore {
 public:
  bool Save(const std::string& account, const std::string& secret, std::string* error) override {
    if (!available) {
      if (error) *error = "没有可用的密钥服务";
      return false;
    }
    secrets[account] = secret;
    return true;
  }
  std::optional<std::string> Load(const std::string& account) override {
    auto it = secrets.find(account);
    if (it == secrets.end()) return std::nullopt;
    return it->second;
  }
  void Erase(const std::string& account) override { secrets.erase(account); }

  bool available = true;
  std::map<std::string, std::string> secrets;
};

// Runs the event loop until `done` holds or `ms` passed; tells whether it held.
inline bool WaitFor(const std::function<bool()>& done, int ms = 15000) {
  QElapsedTimer timer;
  timer.start();
  while (!done()) {
    if (timer.elapsed() > ms) return false;
    QApplication::processEvents(QEventLoop::AllEvents, 20);
    QThread::msleep(5);
  }
  return true;
}

inline void Pump(int ms) {
  WaitFor([] { return false; }, ms);
}

template <class T = QWidget>
T* Find(QWidget* root, const QString& name) {
  return root->findChild<T*>(name);
}

// Clicks the named button; false when there is none or it is disabled.
inline bool Click(QWidget* root, const QString& name) {
  auto* button = Find<QAbstractButton>(root, name);
  if (button == nullptr || !button->isEnabled()) return false;
  button->click();
  return true;
}

// Fills the named box as a user's typing does (the box reports the edit).
inline bool Type(QWidget* root, const QString& name, const QString& text) {
  auto* box = Find<QLineEdit>(root, name);
  if (box == nullptr) return false;
  box->setText(text);
  emit box->textEdited(text);
  return true;
}

// Selects the item with this text as a user does (the combo reports an activation).
inline bool Choose(QWidget* root, const QString& name, const QString& text) {
  auto* combo = Find<QComboBox>(root, name);
  if (combo == nullptr) return false;
  const int index = combo->findText(text);
  if (index < 0) return false;
  combo->setCurrentIndex(index);
  emit combo->activated(index);
  return true;
}

}  // namespace orvex::client::ui::testing
