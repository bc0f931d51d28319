/*
 * Shows the client's messages and questions as Qt boxes. The only implementation here is hidden in
 * the unnamed namespace and handed out by a factory as the interface. Messages return at once and
 * report their closing through a callback, while questions run a nested event loop and return the
 * answer, so other events are handled meanwhile. A separate function loads Qt's Chinese texts for
 * the standard buttons.
 */
#include "demo/ui/prompts.h"

#include <QDialog>
#include <QDialogButtonBox>
#include <QInputDialog>
#include <QLabel>
#include <QPlainTextEdit>
#include <QVBoxLayout>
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
  void Inform(QWidget* parent, const QString& text, const QString& title, Icon icon,
              std::function<void()> closed) override {
    // On the heap because open() returns at once; WA_DeleteOnClose frees it afterwards.
    auto* box = new QMessageBox(icon == Icon::Error ? QMessageBox::Critical : QMessageBox::Information, title,
                                Lines(text), QMessageBox::Ok, parent);
    box->setAttribute(Qt::WA_DeleteOnClose);
    if (closed) QObject::connect(box, &QMessageBox::finished, box, [closed](int) { closed(); });
    box->open();
  }
  // Two answers: 否 and 取消 would do the same.
  bool Confirm(QWidget* parent, const QString& text, const QString& title) override {
    // No is the default button, so pressing Enter without choosing declines.
    return QMessageBox::question(parent, title, Lines(text), QMessageBox::Yes | QMessageBox::No, QMessageBox::No) ==
           QMessageBox::Yes;
  }
  bool ReviewStatement(QWidget* parent, const QString& text) override {
    QDialog dialog(parent);
    dialog.setWindowTitle("今日结算单");
    dialog.resize(760, 520);
    auto* layout = new QVBoxLayout(&dialog);
    layout->addWidget(new QLabel("今日结算单尚未确认，确认之前不能报单。请阅读后点击“确认结算单”："));
    auto* view = new QPlainTextEdit(Lines(text));
    view->setReadOnly(true);
    view->setLineWrapMode(QPlainTextEdit::NoWrap);
    QFont mono("Noto Sans Mono CJK SC", 9);
    mono.setStyleHint(QFont::TypeWriter);
    view->setFont(mono);
    layout->addWidget(view, 1);
    auto* buttons = new QDialogButtonBox;
    buttons->addButton("确认结算单", QDialogButtonBox::AcceptRole);
    buttons->addButton("稍后", QDialogButtonBox::RejectRole);
    QObject::connect(buttons, &QDialogButtonBox::accepted, &dialog, &QDialog::accept);
    QObject::connect(buttons, &QDialogButtonBox::rejected, &dialog, &QDialog::reject);
    layout->addWidget(buttons);
    // Both 稍后 and closing the window leave the statement unconfirmed.
    return dialog.exec() == QDialog::Accepted;
  }
  std::optional<QString> AskText(QWidget* parent, const QString& title, const QString& label, const QString& initial,
                                 bool masked) override {
    bool ok = false;
    const QString text =
        QInputDialog::getText(parent, title, label, masked ? QLineEdit::Password : QLineEdit::Normal, initial, &ok);
    // `ok` tells a cancelled box from an accepted empty one, which returns an empty string.
    if (!ok) return std::nullopt;
    return text;
  }
};

}  // namespace

std::unique_ptr<Prompts> MakeDesktopPrompts() { return std::make_unique<DesktopPrompts>(); }

bool SpeakChinese(QCoreApplication& app) {
  // Held by a unique_ptr until loaded, so a failed load frees it. Once it has a parent, release()
  // hands it over without a second owner.
  auto translator = std::make_unique<QTranslator>();
  if (!translator->load(QLocale(QLocale::Chinese, QLocale::China), "qtbase", "_",
                        QLibraryInfo::path(QLibraryInfo::TranslationsPath))) {
    return false;
  }
  translator->setParent(&app);  // the application owns it from here
  return QCoreApplication::installTranslator(translator.release());
}

}  // namespace orvex::client::ui
