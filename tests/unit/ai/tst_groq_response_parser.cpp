/*
 * Checks GroqResponseParser::parse by turning each response into one line with describe and
 * comparing it with a line from a table. The rows cover how tagged blocks are cut out of the reply
 * text, which malformed blocks are dropped, and the defaults and JSON types allowed for each
 * field. A second table passes deadline strings through a lone CREATE_TASK block to pin down which
 * date forms are read and how zones convert to local time.
 */
#include "app/services/GroqResponseParser.h"

#include <QTest>

namespace {

// Prints "-" only for an absent value, so an empty string present in the response stays visible:
// create(|...) differs from create(-|...).
QString orDash(const std::optional<QString>& value) {
    return value ? *value : QStringLiteral("-");
}

// Prints in local time down to the millisecond, so both zone conversion and fractional seconds
// show in the expected strings.
QString orDash(const std::optional<QDateTime>& value) {
    return value ? value->toLocalTime().toString(QStringLiteral("yyyy-MM-dd HH:mm:ss.zzz"))
                 : QStringLiteral("-");
}

// One line per response, so a table row states everything the parser produced.
QString describe(const GroqResponse& r) {
    // The text always comes first, even when it is empty ("text="). Actions follow grouped by kind
    // in a fixed order (create, delete, move, edit, subtasks), not in the order the blocks
    // appeared in the reply.
    QStringList parts{QStringLiteral("text=") + r.text};
    for (const TaskAction& a : r.taskActions)
        parts << QStringLiteral("create(") + a.name + u'|' + orDash(a.category) + u'|' +
                     orDash(a.notes) + u'|' + orDash(a.deadline) + u'|' +
                     QString::number(a.priority) + u')';
    for (const QString& id : r.deleteIds)
        parts << QStringLiteral("delete(") + id + u')';
    for (const MoveAction& a : r.moveActions)
        parts << QStringLiteral("move(") + a.id + u'>' + a.newCategory + u')';
    for (const EditAction& a : r.editActions)
        parts << QStringLiteral("edit(") + a.id + u'|' + orDash(a.name) + u'|' +
                     orDash(a.category) + u'|' + orDash(a.notes) + u'|' + orDash(a.deadline) +
                     (a.clearDeadline ? QStringLiteral("|clear|") : QStringLiteral("|keep|")) +
                     (a.priority ? QString::number(*a.priority) : QStringLiteral("-")) + u')';
    for (const SubtaskAction& a : r.subtaskActions)
        parts << QStringLiteral("subtasks(") + a.id + u'|' + a.subtasks.join(u',') + u')';
    return parts.join(QStringLiteral(" ; "));
}

} // namespace

class TestGroqResponseParser : public QObject {
    Q_OBJECT

private slots:
    void parse_data() {
        QTest::addColumn<QString>("reply");
        QTest::addColumn<QString>("expected");
        // Both strings are decoded from UTF-8, so the Portuguese letters in replies and
        // expectations compare intact.
        auto row = [](const char* name, const char* reply, const char* expected) {
            QTest::newRow(name) << QString::fromUtf8(reply) << QString::fromUtf8(expected);
        };

        // Text and block removal.
        row("plain text is trimmed", "  Olá!\n ", "text=Olá!");
        row("only a create block",
            R"(<CREATE_TASK>{"name":"Relatório","category":"Trabalho","notes":"PDF","deadline":"2025-03-06T14:30","priority":4}</CREATE_TASK>)",
            "text= ; create(Relatório|Trabalho|PDF|2025-03-06 14:30:00.000|4)");
        // Only the tagged block is cut out; the line feeds around it stay. "Claro!\n\n" plus
        // "\nFeito." leaves three line feeds in the text.
        row("text around a block keeps its inner line feeds",
            "Claro!\n\n<DELETE_TASK>\n{\"id\": \"a\"}\n</DELETE_TASK>\nFeito.",
            "text=Claro!\n\n\nFeito. ; delete(a)");
        // Each block is removed in place, so the spaces on both sides remain: "A " + " B " trims
        // to "A  B", with two spaces.
        row("two identical blocks count twice and both leave the text",
            "A <DELETE_TASK>{\"id\":\"a\"}</DELETE_TASK> B "
            "<DELETE_TASK>{\"id\":\"a\"}</DELETE_TASK>",
            "text=A  B ; delete(a) ; delete(a)");
        row("opening tag without closing tag stays visible",
            "Vou criar <CREATE_TASK>{\"name\":\"x\"}",
            "text=Vou criar <CREATE_TASK>{\"name\":\"x\"}");
        row("unknown and lower-case tags stay visible",
            "<OTHER>{}</OTHER> <create_task>{}</create_task>",
            "text=<OTHER>{}</OTHER> <create_task>{}</create_task>");
        // The code fence stops the content from parsing as JSON, so no action results, yet the
        // whole block still leaves the text.
        row("fenced JSON is dropped but removed",
            "Pronto.\n<CREATE_TASK>\n```json\n{\"name\":\"x\"}\n```\n</CREATE_TASK>",
            "text=Pronto.");
        row("content that is not an object is dropped", "<DELETE_TASK>[\"a\"]</DELETE_TASK>",
            "text=");
        // The block runs from the first opening tag to the nearest closing tag. Its content
        // therefore starts with the second opening tag, is not JSON, and yields nothing.
        row("shortest match: a doubled opening tag spoils one block",
            "<CREATE_TASK><CREATE_TASK>{}</CREATE_TASK>", "text=");
        row("lists follow block order within each kind",
            R"(<DELETE_TASK>{"id":"d1"}</DELETE_TASK><CREATE_TASK>{"name":"b"}</CREATE_TASK><DELETE_TASK>{"id":"d2"}</DELETE_TASK><CREATE_TASK>{"name":"c"}</CREATE_TASK>)",
            "text= ; create(b|-|-|-|3) ; create(c|-|-|-|3) ; delete(d1) ; delete(d2)");

        // CREATE_TASK fields.
        row("empty object gets the defaults", "<CREATE_TASK>{}</CREATE_TASK>",
            "text= ; create(Nova tarefa|-|-|-|3)");
        row("null name and fields read as absent",
            R"(<CREATE_TASK>{"name":null,"category":null,"notes":null,"deadline":null,"priority":null}</CREATE_TASK>)",
            "text= ; create(Nova tarefa|-|-|-|3)");
        row("empty name stays empty", R"(<CREATE_TASK>{"name":""}</CREATE_TASK>)",
            "text= ; create(|-|-|-|3)");
        row("extra keys are ignored", R"(<CREATE_TASK>{"name":"a","color":"red"}</CREATE_TASK>)",
            "text= ; create(a|-|-|-|3)");
        // Fractions are cut toward zero on both sides: 4.8 gives 4 and -2.7 gives -2.
        row("priority is cut toward zero", R"(<CREATE_TASK>{"priority":4.8}</CREATE_TASK>)",
            "text= ; create(Nova tarefa|-|-|-|4)");
        row("negative priority is cut toward zero",
            R"(<CREATE_TASK>{"priority":-2.7}</CREATE_TASK>)",
            "text= ; create(Nova tarefa|-|-|-|-2)");
        row("priority is not clamped", R"(<CREATE_TASK>{"priority":9}</CREATE_TASK>)",
            "text= ; create(Nova tarefa|-|-|-|9)");
        // Out-of-range numbers stop at the int limits: 1e300 gives 2147483647 and -99999999999
        // gives -2147483648.
        row("huge priority is held at the integer limit",
            R"(<CREATE_TASK>{"priority":1e300}</CREATE_TASK><CREATE_TASK>{"priority":-99999999999}</CREATE_TASK>)",
            "text= ; create(Nova tarefa|-|-|-|2147483647) ; create(Nova tarefa|-|-|-|-2147483648)");
        // A field of the wrong JSON type drops the whole block, not just that field.
        row("priority as text drops the block", R"(<CREATE_TASK>{"priority":"4"}</CREATE_TASK>)",
            "text=");
        row("name as number drops the block", R"(<CREATE_TASK>{"name":5}</CREATE_TASK>)", "text=");
        row("category as object drops the block",
            R"(<CREATE_TASK>{"category":{"n":"x"}}</CREATE_TASK>)", "text=");
        row("deadline as number drops the block",
            R"(<CREATE_TASK>{"deadline":20250305}</CREATE_TASK>)", "text=");

        // DELETE_TASK and MOVE_TASK.
        row("delete needs a non-empty text id",
            R"(<DELETE_TASK>{"id":""}</DELETE_TASK><DELETE_TASK>{}</DELETE_TASK><DELETE_TASK>{"id":7}</DELETE_TASK>)",
            "text=");
        row("move", R"(<MOVE_TASK>{"id":"a","newCategory":"Casa"}</MOVE_TASK>)",
            "text= ; move(a>Casa)");
        row("move needs both texts",
            R"(<MOVE_TASK>{"id":"a"}</MOVE_TASK><MOVE_TASK>{"id":"a","newCategory":""}</MOVE_TASK><MOVE_TASK>{"newCategory":"x"}</MOVE_TASK>)",
            "text=");

        // UPDATE_TASK.
        row("update with every field",
            R"(<UPDATE_TASK>{"id":"a","name":"N","category":"C","notes":"O","deadline":"2025-03-07","priority":3.9}</UPDATE_TASK>)",
            "text= ; edit(a|N|C|O|2025-03-07 00:00:00.000|keep|3)");
        // A JSON null sets the clear flag, while a missing deadline or one that cannot be read
        // leaves it on keep.
        row("null deadline removes it", R"(<UPDATE_TASK>{"id":"a","deadline":null}</UPDATE_TASK>)",
            "text= ; edit(a|-|-|-|-|clear|-)");
        row("absent deadline keeps it", R"(<UPDATE_TASK>{"id":"a","priority":1}</UPDATE_TASK>)",
            "text= ; edit(a|-|-|-|-|keep|1)");
        row("unreadable deadline keeps it",
            R"(<UPDATE_TASK>{"id":"a","deadline":"amanhã"}</UPDATE_TASK>)",
            "text= ; edit(a|-|-|-|-|keep|-)");
        row("update needs an id", R"(<UPDATE_TASK>{"name":"N"}</UPDATE_TASK>)", "text=");
        row("update priority as text drops it",
            R"(<UPDATE_TASK>{"id":"a","priority":"alta"}</UPDATE_TASK>)", "text=");

        // ADD_SUBTASKS.
        row("subtasks in order",
            R"(<ADD_SUBTASKS>{"id":"a","subtasks":["Um","Dois","Três"]}</ADD_SUBTASKS>)",
            "text= ; subtasks(a|Um,Dois,Três)");
        // A single entry that is not text drops the whole block, including the valid entries
        // beside it.
        row("a number among the subtasks drops the block",
            R"(<ADD_SUBTASKS>{"id":"a","subtasks":["Um",2]}</ADD_SUBTASKS>)", "text=");
        row("empty or missing subtask list drops the block",
            R"(<ADD_SUBTASKS>{"id":"a","subtasks":[]}</ADD_SUBTASKS><ADD_SUBTASKS>{"id":"a"}</ADD_SUBTASKS><ADD_SUBTASKS>{"id":"a","subtasks":"Um"}</ADD_SUBTASKS>)",
            "text=");
    }

    void parse() {
        QFETCH(QString, reply);
        QFETCH(QString, expected);
        QCOMPARE(describe(GroqResponseParser::parse(reply)), expected);
    }

    // Deadlines are read in local time unless they carry a zone (the tests run in São Paulo,
    // UTC-3).
    void deadline_data() {
        QTest::addColumn<QString>("deadline");
        QTest::addColumn<QString>("expected");
        auto row = [](const char* text, const char* expected) {
            QTest::newRow(text) << QString::fromUtf8(text) << QString::fromUtf8(expected);
        };
        row("2025-03-05", "2025-03-05 00:00:00.000");
        row("2025-03-05T09:07", "2025-03-05 09:07:00.000");
        row("2025-03-05 09:07:30.5", "2025-03-05 09:07:30.500");
        // A comma also marks the fraction, and the extra digits are cut to milliseconds: 30,123456
        // gives 30.123.
        row("2025-03-05T09:07:30,123456", "2025-03-05 09:07:30.123");
        row("2025-03-05T12", "2025-03-05 12:00:00.000");
        row("20250305T0907", "2025-03-05 09:07:00.000");
        // At UTC-3: 12:00Z is 09:00 local. 12:00+01:00 is 11:00 UTC, so 08:00 local. 12:00-0530 is
        // 17:30 UTC, so 14:30 local.
        row("2025-03-05T12:00:00Z", "2025-03-05 09:00:00.000");
        row("2025-03-05T12:00:00+01:00", "2025-03-05 08:00:00.000");
        row("2025-03-05T12:00-0530", "2025-03-05 14:30:00.000");
        row("", "-");
        row("amanhã", "-");
        row("05/03/2025", "-");
        // Impossible calendar and clock values are refused: February 30, hour 24 and minute 60.
        row("2025-02-30", "-");
        row("2025-03-05T24:00", "-");
        row("2025-03-05T09:60", "-");
        // A space before the zone, a zone attached to a date alone, and non-ASCII digits are all
        // refused.
        row("2025-03-05T09:07 Z", "-");
        row("2025-03-05Z", "-");
        row("٢٠٢٥-03-05", "-");
    }

    // The block carries no other field, so it always yields exactly one action. A deadline string
    // that cannot be read then shows as absent rather than dropping the block; a deadline of the
    // wrong JSON type does drop it, as the parse table shows.
    void deadline() {
        QFETCH(QString, deadline);
        QFETCH(QString, expected);
        const QString reply = QStringLiteral("<CREATE_TASK>{\"deadline\":\"") + deadline +
                              QStringLiteral("\"}</CREATE_TASK>");
        const GroqResponse response = GroqResponseParser::parse(reply);
        QCOMPARE(response.taskActions.size(), 1);
        QCOMPARE(orDash(response.taskActions.first().deadline), expected);
    }
};

QTEST_GUILESS_MAIN(TestGroqResponseParser)
#include "tst_groq_response_parser.moc"
