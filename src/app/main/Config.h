#pragma once

#include <QHash>
#include <QProcessEnvironment>
#include <QString>
#include <QStringList>

/// The settings supplied at start. Each comes, in this order of precedence,
/// from an environment variable, from the file named by VELMAR_CONFIG, and
/// from velmar.ini in the user's config folder. Nothing is built in.
class Config {
public:
    enum class Key {
        BackendUrl,
        BackendKey,
        AiUrl,
        AiKey,
        WebAppUrl,
        UpdateManifestUrl,
        GoogleClientId,
        GoogleClientSecret,
        Theme,
    };

    /// Reads the three sources. Problems with a file are collected in
    /// `problems()`; the remaining sources are still used.
    static Config load(const QProcessEnvironment& env, const QString& userIniPath);
    /// The default location of velmar.ini.
    static QString userIniPath();

    /// The settings of this process, loaded once by the entry point.
    static const Config& current();
    static void setCurrent(const Config& config);

    [[nodiscard]] QString value(Key key) const;
    [[nodiscard]] bool has(Key key) const { return !value(key).isEmpty(); }
    /// "<file>:<line>: <problem>" for every line of a settings file that was not understood.
    [[nodiscard]] const QStringList& problems() const { return _problems; }

    static QString environmentName(Key key);
    static QString fileKey(Key key);

private:
    QHash<Key, QString> _values;
    QStringList _problems;
};
