/*
 * Resolves every setting key to a single string by checking the environment, then the file named
 * by VELMAR_CONFIG, then the user's velmar.ini, and keeping the first non-empty value. File key
 * names are derived from the environment names. A function-local static holds the process-wide
 * copy: `setCurrent` replaces it and `current` reads it.
 */
#include "app/main/Config.h"

#include "app/main/IniFile.h"

#include <QStandardPaths>

namespace {

// `load` iterates this list, so a key left out of it is never read from any source.
constexpr Config::Key allKeys[] = {
    Config::Key::BackendUrl,     Config::Key::BackendKey,         Config::Key::AiUrl,
    Config::Key::AiKey,          Config::Key::WebAppUrl,          Config::Key::UpdateManifestUrl,
    Config::Key::GoogleClientId, Config::Key::GoogleClientSecret, Config::Key::Theme,
};

// Built empty on first use. It stays empty until `setCurrent` copies a loaded configuration into
// it.
Config& currentConfig() {
    static Config config;
    return config;
}

} // namespace

QString Config::environmentName(Key key) {
    switch (key) {
    case Key::BackendUrl:
        return QStringLiteral("VELMAR_BACKEND_URL");
    case Key::BackendKey:
        return QStringLiteral("VELMAR_BACKEND_KEY");
    case Key::AiUrl:
        return QStringLiteral("VELMAR_AI_URL");
    case Key::AiKey:
        return QStringLiteral("VELMAR_AI_KEY");
    case Key::WebAppUrl:
        return QStringLiteral("VELMAR_WEB_APP_URL");
    case Key::UpdateManifestUrl:
        return QStringLiteral("VELMAR_UPDATE_MANIFEST_URL");
    case Key::GoogleClientId:
        return QStringLiteral("VELMAR_GOOGLE_CLIENT_ID");
    case Key::GoogleClientSecret:
        return QStringLiteral("VELMAR_GOOGLE_CLIENT_SECRET");
    case Key::Theme:
        return QStringLiteral("VELMAR_THEME");
    }
    // Reached only for a value outside the enum, which gets an empty name.
    return {};
}

// `mid(7)` drops the seven characters of "VELMAR_", so VELMAR_THEME becomes "theme".
QString Config::fileKey(Key key) {
    // The file uses the environment names without the prefix, in lower case:
    // backend_url, ai_key, web_app_url...
    return environmentName(key).mid(7).toLower();
}

QString Config::userIniPath() {
    return QStandardPaths::writableLocation(QStandardPaths::AppConfigLocation) +
           QStringLiteral("/velmar.ini");
}

Config Config::load(const QProcessEnvironment& env, const QString& userIniPath) {
    Config config;
    QList<IniFile> files;
    // The named file is read only when the variable is non-empty. A missing named file adds a
    // problem but is still appended, contributing no values.
    const QString named = env.value(QStringLiteral("VELMAR_CONFIG"));
    if (!named.isEmpty()) {
        IniFile file = IniFile::read(named);
        if (!file.exists())
            config._problems
                << QStringLiteral("%1: file named by VELMAR_CONFIG does not exist").arg(named);
        files << file;
    }
    // The user file is always read. A missing one yields an empty result with no errors, so an
    // absent velmar.ini is not reported.
    files << IniFile::read(userIniPath);
    for (const IniFile& file : files)
        config._problems << file.errors();

    // For each key the environment wins, and the inner loop stops at the first non-empty value. An
    // empty variable falls through to the files: with VELMAR_THEME="" and theme = dark in
    // velmar.ini, the result is dark.
    for (Key key : allKeys) {
        QString v = env.value(environmentName(key));
        for (const IniFile& file : files) {
            if (!v.isEmpty())
                break;
            // Looks up the bare key, so values under a section header (stored as "section/key")
            // never match.
            v = file.values().value(fileKey(key));
        }
        // Keys with no non-empty value are left out, so `value` returns an empty string and `has`
        // returns false.
        if (!v.isEmpty())
            config._values.insert(key, v);
    }
    return config;
}

const Config& Config::current() {
    return currentConfig();
}

void Config::setCurrent(const Config& config) {
    currentConfig() = config;
}

QString Config::value(Key key) const {
    return _values.value(key);
}
