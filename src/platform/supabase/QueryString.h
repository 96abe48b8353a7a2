#pragma once

#include <QByteArray>
#include <QList>
#include <QString>
#include <QStringList>

#include <utility>

/// A query string in the form encoding the backend's servers decode.
///
/// Letters, digits and "*-._" stay as they are, a space becomes "+", and
/// every other byte of the UTF-8 text is percent-encoded, a literal "+"
/// included (the servers read "+" as a space; Qt's own query class would let
/// a time-zone offset such as "+00:00" arrive as " 00:00").
class QueryString {
public:
    void add(const QString& key, const QString& value);
    [[nodiscard]] bool isEmpty() const { return _items.isEmpty(); }
    /// "k1=v1&k2=v2", fully encoded.
    [[nodiscard]] QByteArray encoded() const;

    /// One key or value in form encoding.
    static QByteArray encode(const QString& text);
    /// Decodes one form-encoded key or value ("+" is a space).
    static QString decode(const QByteArray& text);
    /// Splits "a=1&b=2" into decoded pairs, in order.
    static QList<std::pair<QString, QString>> parse(const QByteArray& text);

    /// The list literal of an "in" filter: "(e1,e2,...)" with every element
    /// in double quotes and each backslash and double quote inside escaped,
    /// so commas, quotes and parentheses in values keep their meaning.
    static QString inList(const QStringList& values);

private:
    QList<std::pair<QString, QString>> _items;
};
