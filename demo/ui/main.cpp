// orvex_demo: the desktop client of the trading library.
#include <unistd.h>

#include <QApplication>
#include <QCommandLineParser>
#include <QDir>
#include <QFileInfo>
#include <QStandardPaths>

#include "demo/core/library_wrapper.h"
#include "demo/core/secret_store.h"
#include "demo/core/settings.h"
#include "demo/ui/main_window.h"
#include "demo/ui/prompts.h"

namespace {

// Where the flow and data folders and the trade log go: beside the program when its folder is
// writable, else the user's data folder.
QString WorkDir(const QString& programDir) {
  if (QFileInfo(programDir).isWritable()) return programDir;
  const QString data = QStandardPaths::writableLocation(QStandardPaths::AppDataLocation);
  QDir().mkpath(data);
  return data;
}

}  // namespace

int main(int argc, char** argv) {
  using namespace orvex::client;
  QApplication app(argc, argv);
  QApplication::setApplicationName("orvex_demo");
  ui::SpeakChinese(app);
  QCommandLineParser parser;
  parser.addHelpOption();
  QCommandLineOption fronts("fronts", "Front addresses of the login window, comma-separated.", "list");
  QCommandLineOption workDir("workdir", "Folder of the settings, flow and data files.", "dir");
  parser.addOption(fronts);
  parser.addOption(workDir);
  parser.process(app);

  const QString programDir = QCoreApplication::applicationDirPath();
  ui::MainWindowOptions options;
  options.workDir = parser.isSet(workDir) ? parser.value(workDir) : WorkDir(programDir);
  QDir().mkpath(options.workDir);
  options.settingsPath =
      parser.isSet(workDir) ? QDir(options.workDir).filePath("OrvexSystem.ini") : SettingsPath(programDir);
  options.helpPage = QDir(programDir).filePath("help/register.html");
  if (parser.isSet(fronts)) options.fronts = parser.value(fronts).split(',', Qt::SkipEmptyParts);
  // The trade log is written to the current directory.
  if (chdir(options.workDir.toLocal8Bit().constData()) != 0) return 1;
  options.library = std::make_unique<LibraryWrapper>(QDir(programDir).filePath(QString::fromStdString(LibraryWrapper::FileName())).toStdString());
  options.secrets = MakeKeychainStore("orvex_demo");
  options.prompts = ui::MakeDesktopPrompts();
  options.endProgram = [] { QCoreApplication::exit(0); };

  auto window = std::make_unique<ui::MainWindow>(std::move(options));
  window->show();
  window->OpenLogin();
  const int result = QApplication::exec();
  window.reset();  // the session stops before the windows go
  return result;
}
