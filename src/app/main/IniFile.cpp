/*
 * Turns a settings file into a flat key-to-value map and collects one message per problem instead
 * of stopping at the first. `read` handles the file system cases (missing or unreadable) and
 * `parse` walks the text line by line, using the current section to prefix keys.
 */
#include "app/main/IniFile.h"

#include <QFile>

IniFile IniFile::read(const QString& path) {
    QFile file(path);
    // A missing file yields a default result: `exists()` is false and there are no errors.
    if (!file.exists())
        return {};
    if (!file.open(QIODevice::ReadOnly)) {
        IniFile result;
        result._exists = true;
        result._errors << QStringLiteral("%1: cannot be read (%2)").arg(path, file.errorString());
        return result;
    }
    return parse(file.readAll(), path);
}

IniFile IniFile::parse(const QByteArray& text, const QString& origin) {
    IniFile result;
    result._exists = true;
    const QString content = QString::fromUtf8(text);
    // Invalid UTF-8 bytes decode to the replacement character, so its presence rejects the whole
    // file and no values are kept.
    if (content.contains(QChar::ReplacementCharacter)) {
        result._errors << QStringLiteral("%1: is not UTF-8 text").arg(origin);
        return result;
    }
    QString section;
    // Splits on '\n' only; the trim below removes the '\r' of CRLF endings. `lineNo` is 1-based
    // for messages.
    const QStringList lines = content.split(QLatin1Char('\n'));
    for (int i = 0; i < lines.size(); ++i) {
        const QString line = lines[i].trimmed();
        const int lineNo = i + 1;
        // A comment is recognised only when the trimmed line starts with ';' or '#'. Text after a
        // value stays part of the value.
        if (line.isEmpty() || line.startsWith(QLatin1Char(';')) ||
            line.startsWith(QLatin1Char('#')))
            continue;
        if (line.startsWith(QLatin1Char('['))) {
            // The size check rejects "[]". A malformed header leaves the previous section in
            // force.
            if (!line.endsWith(QLatin1Char(']')) || line.size() < 3) {
                result._errors << QStringLiteral("%1:%2: malformed section header \"%3\"")
                                      .arg(origin)
                                      .arg(lineNo)
                                      .arg(line);
                continue;
            }
            section = line.mid(1, line.size() - 2).trimmed();
            // [General], in any case, means no section, so its keys are stored bare.
            if (section.compare(QLatin1String("General"), Qt::CaseInsensitive) == 0)
                section.clear();
            continue;
        }
        const int eq = line.indexOf(QLatin1Char('='));
        // Rejects lines without '=' and lines whose key is empty, such as "= x" (its '=' is at
        // index 0).
        if (eq <= 0) {
            result._errors << QStringLiteral("%1:%2: expected \"key = value\", found \"%3\"")
                                  .arg(origin)
                                  .arg(lineNo)
                                  .arg(line);
            continue;
        }
        const QString key = line.left(eq).trimmed();
        QString value = line.mid(eq + 1).trimmed();
        // Strips one pair of surrounding double quotes, so name = "a b" gives a b. A lone `"` is
        // kept as it is.
        if (value.size() >= 2 && value.startsWith(QLatin1Char('"')) &&
            value.endsWith(QLatin1Char('"')))
            value = value.mid(1, value.size() - 2);
        // A repeated key overwrites the earlier value. For example, url under [Server] is stored
        // as "Server/url".
        result._values.insert(section.isEmpty() ? key : section + QLatin1Char('/') + key, value);
    }
    return result;
}
