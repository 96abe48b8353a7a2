/*
 * Tests SelectionProvider by replaying short textual steps through apply, then checking the ids,
 * count, selecting flag, per-id membership and number of change signals. startSelection turns the
 * mode on. toggle adds or removes an id without turning it on. selectAll appends missing ids. The
 * mode ends when the set empties or on clear. A last test checks that instance() tracks the first
 * live provider.
 */
#include "app/providers/SelectionProvider.h"

#include <QSignalSpy>
#include <QTest>

using namespace Qt::StringLiterals;

/// The selection's rules, each as a run of operations and what it leaves:
/// "start a" (long press), "toggle a" (tap), "all a,b" ("Tudo"), "clear".
class TstSelectionProvider : public QObject {
    Q_OBJECT

    static void apply(SelectionProvider& selection, const QString& step) {
        // The word before the first space names the operation.
        const QString operation = step.section(u' ', 0, 0);
        // Everything after the first space. It is empty for "start " and "all", and an empty "all"
        // passes an empty list rather than split's list of one empty string.
        const QString argument = step.section(u' ', 1);
        if (operation == u"start")
            selection.startSelection(argument);
        else if (operation == u"toggle")
            selection.toggle(argument);
        else if (operation == u"all")
            selection.selectAll(argument.isEmpty() ? QStringList() : argument.split(u','));
        else if (operation == u"clear")
            selection.clear();
        else
            QFAIL(qPrintable(u"unknown step "_s + step));
    }

private slots:
    void rules_data() {
        QTest::addColumn<QStringList>("steps");
        QTest::addColumn<QStringList>("selected");
        QTest::addColumn<bool>("selecting");

        // A new provider selects nothing and is not selecting.
        QTest::newRow("nothing yet") << QStringList() << QStringList() << false;
        QTest::newRow("long press selects")
            << QStringList{u"start a"_s} << QStringList{u"a"_s} << true;
        QTest::newRow("taps add in order")
            << QStringList{u"start b"_s, u"toggle a"_s, u"toggle c"_s}
            << QStringList{u"b"_s, u"a"_s, u"c"_s} << true;
        QTest::newRow("untapping all ends the mode")
            << QStringList{u"start a"_s, u"toggle b"_s, u"toggle a"_s, u"toggle b"_s}
            << QStringList() << false;
        // The id is selected, yet the mode stays off without a long press.
        QTest::newRow("a tap alone never starts it")
            << QStringList{u"toggle a"_s} << QStringList{u"a"_s} << false;
        // The repeated long press leaves one copy of a but still emits a change.
        QTest::newRow("a second long press adds no copy")
            << QStringList{u"start a"_s, u"start a"_s} << QStringList{u"a"_s} << true;
        // An empty id is ignored and emits no change, which is why the signal count below skips
        // "start " steps.
        QTest::newRow("an empty id starts nothing")
            << QStringList{u"start "_s} << QStringList() << false;
        // b stays first, and a and c are appended after it with b not repeated.
        QTest::newRow("all keeps the first ones first, once each")
            << QStringList{u"start b"_s, u"all a,b,c"_s} << QStringList{u"b"_s, u"a"_s, u"c"_s}
            << true;
        QTest::newRow("all turns the mode on")
            << QStringList{u"all a,b"_s} << QStringList{u"a"_s, u"b"_s} << true;
        QTest::newRow("all of nothing leaves it off")
            << QStringList{u"all"_s} << QStringList() << false;
        // An empty select-all keeps the existing selection and the mode.
        QTest::newRow("all of nothing keeps a selection")
            << QStringList{u"start a"_s, u"all"_s} << QStringList{u"a"_s} << true;
        // Emptying the set ends the mode whether it was started by select-all or by a long press.
        QTest::newRow("untapping the last after all ends it")
            << QStringList{u"all a"_s, u"toggle a"_s} << QStringList() << false;
        QTest::newRow("clear ends it")
            << QStringList{u"start a"_s, u"toggle b"_s, u"clear"_s} << QStringList() << false;
        QTest::newRow("selecting again after clear")
            << QStringList{u"all a,b"_s, u"clear"_s, u"start c"_s} << QStringList{u"c"_s} << true;
    }

    void rules() {
        QFETCH(QStringList, steps);
        QFETCH(QStringList, selected);
        QFETCH(bool, selecting);

        SelectionProvider selection(nullptr);
        QSignalSpy changed(&selection, &SelectionProvider::changed);
        for (const QString& step : steps)
            apply(selection, step);

        QCOMPARE(selection.selectedIds(), selected);
        QCOMPARE(selection.count(), selected.size());
        QCOMPARE(selection.isSelecting(), selecting);
        // Membership must agree with the list for each id the rows use.
        for (const QString& id : {u"a"_s, u"b"_s, u"c"_s})
            QCOMPARE(selection.isSelected(id), selected.contains(id));
        // Every operation that does something tells the listeners once.
        const qsizetype ignored = steps.count(u"start "_s);
        // Every step except an empty-id start emits changed exactly once, even one that adds
        // nothing.
        QCOMPARE(changed.count(), steps.size() - ignored);
    }

    // instance() is null with no provider. It stays on the first one constructed while a second
    // exists, and returns to null once both are destroyed.
    void firstProviderIsTheInstance() {
        QCOMPARE(SelectionProvider::instance(), nullptr);
        {
            SelectionProvider first(nullptr);
            SelectionProvider second(nullptr);
            QCOMPARE(SelectionProvider::instance(), &first);
        }
        QCOMPARE(SelectionProvider::instance(), nullptr);
    }
};

QTEST_GUILESS_MAIN(TstSelectionProvider)
#include "tst_selection_provider.moc"
