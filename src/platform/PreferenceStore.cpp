/*
 * Wraps one INI file in the application's config folder behind typed getters and setters. Each
 * getter returns nothing when the key is missing or its value does not fit the type. Each setter
 * writes through to the file at once. The single instance is created on first use and lasts until
 * the program ends.
 */
#include "platform/PreferenceStore.h"

#include <QDir>
#include <QSettings>
#include <QStandardPaths>

PreferenceStore& PreferenceStore::instance() {
    static PreferenceStore store;
    return store;
}

PreferenceStore::PreferenceStore() {
    // mkpath ensures the folder exists before QSettings writes into it; its result is not checked.
    const QString dir = QStandardPaths::writableLocation(QStandardPaths::AppConfigLocation);
    QDir().mkpath(dir);
    _settings =
        std::make_unique<QSettings>(dir + QStringLiteral("/preferences.ini"), QSettings::IniFormat);
}

PreferenceStore::~PreferenceStore() = default;

std::optional<int> PreferenceStore::getInt(const QString& key) const {
    const QVariant v = _settings->value(key);
    bool ok = false;
    const int n = v.toInt(&ok);
    // A stored value that is not a number, such as "abc", gives nothing rather than 0.
    if (!v.isValid() || !ok)
        return std::nullopt;
    return n;
}

std::optional<QString> PreferenceStore::getString(const QString& key) const {
    const QVariant v = _settings->value(key);
    if (!v.isValid())
        return std::nullopt;
    return v.toString();
}

std::optional<bool> PreferenceStore::getBool(const QString& key) const {
    // Booleans are stored as the texts "true" and "false", and only those exact texts read back;
    // "1" or "True" give nothing.
    const QString v = _settings->value(key).toString();
    if (v == QLatin1String("true"))
        return true;
    if (v == QLatin1String("false"))
        return false;
    return std::nullopt;
}

void PreferenceStore::setInt(const QString& key, int value) {
    _settings->setValue(key, value);
    // sync writes the change to the file now instead of whenever QSettings would choose to.
    _settings->sync();
}

void PreferenceStore::setString(const QString& key, const QString& value) {
    _settings->setValue(key, value);
    _settings->sync();
}

void PreferenceStore::setBool(const QString& key, bool value) {
    _settings->setValue(key, value ? QStringLiteral("true") : QStringLiteral("false"));
    _settings->sync();
}

void PreferenceStore::remove(const QString& key) {
    _settings->remove(key);
    _settings->sync();
}

// Reports the key's presence whatever its type, so it can be true while a typed getter still gives
// nothing.
bool PreferenceStore::contains(const QString& key) const {
    return _settings->contains(key);
}

QString PreferenceStore::fileName() const {
    return _settings->fileName();
}
