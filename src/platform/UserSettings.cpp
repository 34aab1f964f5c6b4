/*
 * Keeps text settings in a per-user INI file, with a new QSettings object for each call. Keys and
 * values are converted from Windows bytes to UTF-8 on the way in, and values back on the way out.
 * SetUserSettingsFolder has to come first, as a path affects only objects made after it.
 */
#include "platform/UserSettings.h"

#include <QSettings>
#include <QString>

#include "platform/Encoding.h"

namespace zevo::platform {

namespace {

QSettings OpenSettings() { return QSettings(QSettings::IniFormat, QSettings::UserScope, "ZEVO", "ZEVO"); }

QString Key(const std::string& key) { return QString::fromStdString(WindowsToUtf8(key)); }

}  // namespace

bool ReadUserSetting(const std::string& key, std::string& value) {
    value.clear();
    const QSettings settings = OpenSettings();
    const QVariant v = settings.value(Key(key));
    // Tells a missing key from a stored empty text, which returns true.
    if (!v.isValid()) return false;
    value = Utf8ToWindows(v.toString().toStdString());
    return true;
}

void WriteUserSetting(const std::string& key, const std::string& value) {
    QSettings settings = OpenSettings();
    settings.setValue(Key(key), QString::fromStdString(WindowsToUtf8(value)));
    settings.sync();
}

void RemoveUserSetting(const std::string& key) {
    QSettings settings = OpenSettings();
    settings.remove(Key(key));
    settings.sync();
}

void SetUserSettingsFolder(const std::string& folder) {
    QSettings::setPath(QSettings::IniFormat, QSettings::UserScope, QString::fromStdString(folder));
}

}  // namespace zevo::platform
