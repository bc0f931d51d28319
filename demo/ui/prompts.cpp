/*
 * Shows the client's messages and questions as Qt boxes, and loads Qt's own texts in Chinese.
 * Callers reach the boxes only through the Prompts interface, from the factory near the end. A
 * message returns at once, while the two questions wait for the user and hand the answer back.
 */
#include "demo/ui/prompts.h"

#include <QInputDialog>
#include <QLibraryInfo>
#include <QLineEdit>
#include <QMessageBox>
#include <QTranslator>

namespace orvex::client::ui {
namespace {

// Texts of the library use "\r\n" line breaks.
QString Lines(const QString& text) {
  QString out = text;
  out.replace("\r\n", "\n");
  return out;
}

class DesktopPrompts : public Prompts {
 public:
  void Inform(QWidget* parent, const QString& text, const QString& title, Icon icon) override {
    auto* box = new QMessageBox(icon == Icon::Error ? QMessageBox::Critical : QMessageBox::Information, title,
                                Lines(text), QMessageBox::Ok, parent);
    // open() returns while the box is still on screen, so the box lives on the heap and deletes
    // itself when closed.
    box->setAttribute(Qt::WA_DeleteOnClose);
    box->open();
  }
  bool Confirm(QWidget* parent, const QString& text, const QString& title) override {
    // Cancel, or closing the box, counts as "no".
    return QMessageBox::question(parent, title, Lines(text),
                                 QMessageBox::Yes | QMessageBox::No | QMessageBox::Cancel) == QMessageBox::Yes;
  }
  std::optional<QString> AskText(QWidget* parent, const QString& title, const QString& label, const QString& initial,
                                 bool masked) override {
    bool ok = false;
    const QString text =
        QInputDialog::getText(parent, title, label, masked ? QLineEdit::Password : QLineEdit::Normal, initial, &ok);
    // An empty text accepted with OK is still an answer; only `ok` tells it from a cancel.
    if (!ok) return std::nullopt;
    return text;
  }
};

}  // namespace

std::unique_ptr<Prompts> MakeDesktopPrompts() { return std::make_unique<DesktopPrompts>(); }

bool SpeakChinese(QCoreApplication& app) {
  auto translator = std::make_unique<QTranslator>();
  if (!translator->load(QLocale(QLocale::Chinese, QLocale::China), "qtbase", "_",
                        QLibraryInfo::path(QLibraryInfo::TranslationsPath))) {
    return false;
  }
  translator->setParent(&app);  // the application owns it from here
  // installTranslator takes no ownership, so release() leaves the parent set above as the only
  // owner.
  return QCoreApplication::installTranslator(translator.release());
}

}  // namespace orvex::client::ui
