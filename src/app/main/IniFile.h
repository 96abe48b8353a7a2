#pragma once

#include <QHash>
#include <QString>
#include <QStringList>

/// A small, strict INI reader for the settings file. Unlike QSettings it
/// reports each line it cannot understand, so a typo in the file is explained
/// in the log instead of silently ignored.
class IniFile {
public:
    /// Reads `path`. Keys inside a section are stored as "section/key".
    static IniFile read(const QString& path);
    /// Parses text already read, `origin` names it in error messages.
    static IniFile parse(const QByteArray& text, const QString& origin);

    [[nodiscard]] bool exists() const { return _exists; }
    [[nodiscard]] const QHash<QString, QString>& values() const { return _values; }
    /// One entry per problem: "<file>:<line>: <what is wrong>".
    [[nodiscard]] const QStringList& errors() const { return _errors; }

private:
    bool _exists = false;
    QHash<QString, QString> _values;
    QStringList _errors;
};
