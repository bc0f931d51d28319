// The client's questions and messages to the user. The desktop form shows Qt's boxes; tests
// give a scripted form that answers on their behalf.
#pragma once

#include <QCoreApplication>
#include <QString>
#include <QWidget>
#include <functional>
#include <memory>
#include <optional>

namespace orvex::client::ui {

class Prompts {
 public:
  enum class Icon { Information, Error };
  virtual ~Prompts() = default;
  // A message box that does not hold the window thread; `closed` runs once it is closed.
  virtual void Inform(QWidget* parent, const QString& text, const QString& title, Icon icon,
                      std::function<void()> closed = {}) = 0;
  // Yes/no; true only for "yes".
  virtual bool Confirm(QWidget* parent, const QString& text, const QString& title) = 0;
  // The day's statement to read, with 确认 beside it; true when the trader confirms it.
  virtual bool ReviewStatement(QWidget* parent, const QString& text) = 0;
  // An input box; none when cancelled. `masked` hides what is typed (passwords).
  virtual std::optional<QString> AskText(QWidget* parent, const QString& title, const QString& label,
                                         const QString& initial, bool masked) = 0;
};

std::unique_ptr<Prompts> MakeDesktopPrompts();

// Qt's own texts (the standard boxes' 是/否/取消, the input box's 确定) in Chinese, from Qt's
// translations; false when they are not installed (the boxes then speak English).
bool SpeakChinese(QCoreApplication& app);

}  // namespace orvex::client::ui
