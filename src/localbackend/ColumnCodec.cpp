/*
 * Translates column values between wire form and stored form. fromJson sends strings through
 * fromText and passes other JSON values on as their dumped text; fromText checks the text against
 * the column type and throws TableFailure with an SQLSTATE-style code and message; toJson turns a
 * stored QVariant back into JSON. Integers are stored as numbers and booleans as 1 or 0,
 * timestamps in the canonical form Timestamp::parse gives, and JSON as its compact dumped text.
 */
#include "localbackend/ColumnCodec.h"

#include "localbackend/RandomToken.h"
#include "localbackend/TableFailure.h"
#include "localbackend/Timestamp.h"

#include <QRegularExpression>

#include <limits>

namespace localbackend::ColumnCodec {

namespace {
// Every refusal here is a 400 with code 22P02, and the offending text is quoted as it arrived,
// untrimmed.
[[noreturn]] void refuse(const char* typeName, const QString& text) {
    throw TableFailure(400, QStringLiteral("22P02"),
                       QStringLiteral("invalid input syntax for type %1: \"%2\"")
                           .arg(QString::fromLatin1(typeName), text));
}

QVariant integerFromText(const QString& text) {
    // The pattern allows surrounding whitespace and one sign, but no decimal point or exponent, so
    // "1.0" and "1e3" are refused as syntax and never reach the range check.
    static const QRegularExpression digits(QStringLiteral("^\\s*[+-]?\\d+\\s*$"));
    if (!digits.match(text).hasMatch())
        refuse("integer", text);
    bool ok = false;
    const qint64 value = text.trimmed().toLongLong(&ok);
    // A value that fits qint64 but not 32 bits is refused with 22003: "3000000000" passes the
    // pattern and parses, then fails here; a value too long even for qint64 fails through `ok`.
    if (!ok || value < std::numeric_limits<qint32>::min() ||
        value > std::numeric_limits<qint32>::max())
        throw TableFailure(
            400, QStringLiteral("22003"),
            QStringLiteral("value \"%1\" is out of range for type integer").arg(text));
    return value;
}

QVariant booleanFromText(const QString& text) {
    const QString word = text.trimmed().toLower();
    // Matching happens after trimming and lowercasing, so " TRUE " stores 1 and "Off" stores 0.
    static const QStringList yes = {"t", "true", "y", "yes", "on", "1"};
    static const QStringList no = {"f", "false", "n", "no", "off", "0"};
    if (yes.contains(word))
        return 1;
    if (no.contains(word))
        return 0;
    refuse("boolean", text);
}
} // namespace

QVariant fromText(const Column& column, const QString& text) {
    switch (column.type) {
    case ColumnType::Uuid:
        if (!RandomToken::isUuid(text))
            refuse("uuid", text);
        // Lowercased so a uuid given in either case is stored in one form.
        return text.toLower();
    case ColumnType::Text:
        return text;
    case ColumnType::Integer:
        return integerFromText(text);
    case ColumnType::Boolean:
        return booleanFromText(text);
    case ColumnType::Timestamp:
        if (const auto canonical = Timestamp::parse(text))
            return *canonical;
        throw TableFailure(400, QStringLiteral("22007"),
                           QStringLiteral("invalid input syntax for type timestamp with time "
                                          "zone: \"%1\"")
                               .arg(text));
    case ColumnType::Jsonb:
        try {
            // Parsing with the depth limit and dumping again stores compact text, so `{ "a" : 1 }`
            // becomes `{"a":1}`; malformed or over-deep input becomes a 22P02 refusal.
            return QString::fromStdString(parseJsonLimited(text.toStdString()).dump());
        } catch (const Json::exception&) {
            refuse("json", text);
        }
    }
    return text;
}

QVariant fromJson(const Column& column, const Json& value) {
    if (value.is_null())
        return QVariant();
    // A JSON column keeps any value as its dumped text, so the string "x" is stored with its
    // quotes.
    if (column.type == ColumnType::Jsonb)
        return QString::fromStdString(value.dump());
    if (value.is_string())
        return fromText(column, QString::fromStdString(value.get<std::string>()));
    // Numbers, booleans and structures reach a typed column as their JSON text,
    // as the database reads a JSON document into a row.
    const QString text = QString::fromStdString(value.dump());
    // A text column takes a number or object as its JSON text, so 42 becomes "42"; other types
    // reparse that text, so `true` sent to an integer column is refused while `1` sent to a
    // boolean column stores 1.
    if (column.type == ColumnType::Text)
        return text;
    return fromText(column, text);
}

Json toJson(const Column& column, const QVariant& stored) {
    if (stored.isNull())
        return nullptr;
    switch (column.type) {
    case ColumnType::Uuid:
    case ColumnType::Text:
        return stored.toString().toStdString();
    case ColumnType::Integer:
        return stored.toLongLong();
    case ColumnType::Boolean:
        return stored.toLongLong() != 0;
    case ColumnType::Timestamp:
        return Timestamp::toWire(stored.toString()).toStdString();
    case ColumnType::Jsonb:
        try {
            return Json::parse(stored.toString().toStdString());
        } catch (const Json::exception&) {
            // Stored text that no longer parses as JSON comes back as a plain string instead of
            // failing the read.
            return stored.toString().toStdString();
        }
    }
    return nullptr;
}

} // namespace localbackend::ColumnCodec
