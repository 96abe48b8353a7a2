/*
 * Builds and reads form-encoded query strings: `add` collects pairs in order, `encoded` joins them
 * through `encode`, and `parse` splits text back into pairs through `decode`. `inList` builds the
 * quoted list literal used by "in" filters.
 */
#include "platform/supabase/QueryString.h"

void QueryString::add(const QString& key, const QString& value) {
    _items.append({key, value});
}

QByteArray QueryString::encoded() const {
    QByteArray out;
    for (const auto& [key, value] : _items) {
        if (!out.isEmpty())
            out += '&';
        // Pairs are kept in insertion order and duplicates are all written; an empty value gives
        // "key=".
        out += encode(key) + '=' + encode(value);
    }
    return out;
}

// Example: "a+b c" becomes "a%2Bb+c", and "é" (UTF-8 bytes C3 A9) becomes "%C3%A9".
QByteArray QueryString::encode(const QString& text) {
    static constexpr char hex[] = "0123456789ABCDEF";
    QByteArray out;
    for (const char c : text.toUtf8()) {
        const auto byte = static_cast<unsigned char>(c);
        const bool plain = (byte >= 'a' && byte <= 'z') || (byte >= 'A' && byte <= 'Z') ||
                           (byte >= '0' && byte <= '9') || byte == '*' || byte == '-' ||
                           byte == '.' || byte == '_';
        if (plain) {
            out += c;
        } else if (byte == ' ') {
            out += '+';
        } else {
            out += '%';
            // High nibble first, then low, always as uppercase hex.
            out += hex[byte >> 4];
            out += hex[byte & 0x0F];
        }
    }
    return out;
}

QString QueryString::decode(const QByteArray& text) {
    QByteArray spaced = text;
    // Plus signs become spaces before percent decoding, so an encoded "%2B" still comes out as a
    // literal "+".
    spaced.replace('+', ' ');
    return QString::fromUtf8(QByteArray::fromPercentEncoding(spaced));
}

QList<std::pair<QString, QString>> QueryString::parse(const QByteArray& text) {
    QList<std::pair<QString, QString>> pairs;
    for (const QByteArray& part : text.split('&')) {
        // Empty parts from "&&" or a trailing "&" are skipped; a part without "=" yields a key
        // with an empty value.
        if (part.isEmpty())
            continue;
        const qsizetype equals = part.indexOf('=');
        if (equals < 0)
            pairs.append({decode(part), QString()});
        else
            pairs.append({decode(part.left(equals)), decode(part.mid(equals + 1))});
    }
    return pairs;
}

QString QueryString::inList(const QStringList& values) {
    QStringList quoted;
    quoted.reserve(values.size());
    // Taken by copy so it can be escaped in place. Backslashes are doubled before quotes are
    // escaped, so the added escape backslashes are not doubled again: a"b becomes "a\"b". An empty
    // list gives "()".
    for (QString value : values) {
        value.replace(QLatin1Char('\\'), QStringLiteral("\\\\"));
        value.replace(QLatin1Char('"'), QStringLiteral("\\\""));
        quoted.append(QLatin1Char('"') + value + QLatin1Char('"'));
    }
    return QLatin1Char('(') + quoted.join(QLatin1Char(',')) + QLatin1Char(')');
}
