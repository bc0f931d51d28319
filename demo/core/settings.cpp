/*
 * Stores each setting as text in one INI file held by a QSettings object. Every access goes
 * through Name, which turns a SettingKey into the path QSettings expects, and text passes in and
 * out as UTF-8. Reads fall back to the key's own default, while writes and removals sync at once.
 * SettingsPath chooses where the file lies.
 */
#include "demo/core/settings.h"

#include <QDir>
#include <QFileInfo>
#include <QStandardPaths>
#include <charconv>

namespace orvex::client {
namespace {

// QSettings takes the part before the slash as the INI section, so {"SystemSet", "APPID"} becomes
// "SystemSet/APPID".
QString Name(const SettingKey& key) {
  return QString::fromUtf8(key.section.data(), static_cast<qsizetype>(key.section.size())) + "/" +
         QString::fromUtf8(key.key.data(), static_cast<qsizetype>(key.key.size()));
}

}  // namespace

Settings::Settings(const QString& path) : path_(path), file_(std::make_unique<QSettings>(path, QSettings::IniFormat)) {}

std::string Settings::Read(const SettingKey& key) const {
  const QVariant value = file_->value(Name(key));
  // Only an absent key takes the default; a stored empty value is returned as empty text.
  if (!value.isValid()) return std::string(key.fallback);
  return value.toString().toStdString();
}

bool Settings::Has(const SettingKey& key) const { return file_->contains(Name(key)); }

int Settings::Number(const SettingKey& key) const {
  const std::string text = Read(key);
  int value = 0;
  // The whole text must parse: "53" gives 53, while "53x", " 53" and a number too large for int
  // give 0.
  const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
  return error == std::errc() && end == text.data() + text.size() ? value : 0;
}

void Settings::Write(const SettingKey& key, const std::string& value) {
  file_->setValue(Name(key), QString::fromStdString(value));
  file_->sync();
}

void Settings::Remove(const SettingKey& key) {
  file_->remove(Name(key));
  file_->sync();
}

QString SettingsPath(const QString& programDir) {
  const QFileInfo dir(programDir);
  if (dir.isDir() && dir.isWritable()) return QDir(programDir).filePath("OrvexSystem.ini");
  const QString config = QStandardPaths::writableLocation(QStandardPaths::AppConfigLocation);
  // The configuration folder may not exist yet on a first start.
  QDir().mkpath(config);
  return QDir(config).filePath("OrvexSystem.ini");
}

}  // namespace orvex::client
