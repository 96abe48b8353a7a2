/*
 * Runs data-driven Qt Test cases against the shared controls inside one real root window, which
 * initTestCase opens and cleanupTestCase closes. Each picker or navigation case starts a coroutine
 * through store, drives it with text steps that perform turns into clicks, keys and drags, then
 * polls until the outer optional is filled and compares the inner answer. The clock and theme are
 * fixed before the window opens so dates, headlines and colours are reproducible. cleanup closes
 * leftover popups and the snack bar so a failing case does not leak into the next.
 */
#include "app/main/AppEntry.h"
#include "app/main/Messenger.h"
#include "app/main/Navigator.h"
#include "app/main/Theme.h"
#include "app/widgets/Pickers.h"
#include "common/QuickDriver.h"
#include "platform/Clock.h"
#include "ui/kit/KitWindow.h"

#include <QAccessible>
#include <QQmlComponent>
#include <QQmlContext>
#include <QStandardPaths>
#include <QTest>

#include <optional>

using namespace std::chrono_literals;

namespace {

// Keeps a coroutine's value where the test can look at it once it is done.
template <typename T> QCoro::Task<> store(QCoro::Task<T> task, std::optional<T>* out) {
    *out = co_await std::move(task);
}

} // namespace

// Drives the shared controls in the real root window: pickers, navigation
// results, the snack bar and the bottom sheet.
class TestKit : public QObject {
    Q_OBJECT

private:
    // One window is shared by every case; it is opened once in initTestCase.
    KitWindow _kit;

    QQuickWindow* window() const { return _kit.window(); }

    // Performs one user step: "click <accessible name>", "key <key sequence>",
    // "outside" (a click beside any dialog) or "drag <pixels down> <name>".
    void perform(const QString& step) {
        // section splits on spaces, so "drag 120 Fechar painel" gives the verb "drag" and the
        // argument "120 Fechar painel", which the drag branch splits again into distance and name.
        const QString verb = step.section(' ', 0, 0);
        const QString argument = step.section(' ', 1);
        if (verb == "click") {
            QQuickItem* item = _kit.waitForName(argument);
            QVERIFY2(item, qPrintable("no item named " + argument));
            QuickDriver::click(item);
        } else if (verb == "key") {
            QTest::keySequence(window(), QKeySequence(argument));
        } else if (verb == "outside") {
            // The point (5, 5) is the window's top-left corner, which the steps use as a spot
            // beside the dialog.
            QTest::mouseClick(window(), Qt::LeftButton, {}, QPoint(5, 5));
        } else if (verb == "drag") {
            const int distance = argument.section(' ', 0, 0).toInt();
            QQuickItem* item = _kit.waitForName(argument.section(' ', 1));
            QVERIFY(item);
            // The press starts at the item's centre, mapped into window coordinates.
            QPoint at = item->mapToScene(QPointF(item->width() / 2, item->height() / 2)).toPoint();
            QTest::mousePress(window(), Qt::LeftButton, {}, at);
            // The pointer moves down in 10-pixel steps: 120 gives 12 moves ending 120 px lower, 20
            // gives 2 moves. A distance that is not a multiple of 10 is rounded up, so 25 moves 30
            // px.
            for (int moved = 0; moved < distance; moved += 10) {
                at.ry() += 10;
                QTest::mouseMove(window(), at);
            }
            QTest::mouseRelease(window(), Qt::LeftButton, {}, at);
        } else {
            QFAIL(qPrintable("unknown step " + step));
        }
    }

    void performAll(const QStringList& steps) {
        for (const QString& step : steps) {
            perform(step);
            // A failed QVERIFY inside perform only returns from perform, so the loop checks for a
            // recorded failure and stops before the next step.
            if (QTest::currentTestFailed())
                return;
        }
    }

private slots:
    void initTestCase() {
        // Test mode sends the standard paths to test locations, away from the user's real data.
        QStandardPaths::setTestModeEnabled(true);
        // Enabled before the window opens, because every lookup in these cases goes by accessible
        // name.
        QAccessible::setActive(true);
        AppEntry::prepareProcess();
        // Friday 14 March 2025, 10:00 becomes the fixed "now". It gives the pickers their today
        // and the headline "sex., 14 de mar.", and it makes the snack bar timers advance only by
        // hand.
        Clock::instance().freeze(QDateTime(QDate(2025, 3, 14), QTime(10, 0)));
        Theme::instance()->setMode(Theme::Mode::Light);
        QVERIFY(_kit.open());
    }

    void cleanupTestCase() { _kit.close(); }

    void cleanup() {
        // A failed test may leave a dialog open; the next one starts clean.
        for (int tries = 0; tries < 3 && _kit.anyPopupVisible(); ++tries) {
            QTest::keyClick(window(), Qt::Key_Escape);
            _kit.waitForNoPopup();
        }
        Messenger::instance()->dismiss();
    }

    void qtTextsArePortuguese() {
        // Qt numbers Monday as 1, so this checks that the default locale gives Portuguese day
        // names.
        QCOMPARE(QLocale().dayName(1), QString("segunda-feira"));

        // A standard button box and a plain button as any screen would make them.
        QQmlComponent component(qmlEngine(window()));
        component.setData(R"(
            import QtQuick
            import QtQuick.Controls
            Item {
                property alias dialog: dialog
                Button { text: "Salvar alterações" }
                Dialog { id: dialog; standardButtons: Dialog.Ok | Dialog.Cancel }
            })",
                          QUrl("qrc:/kittest/inline.qml"));
        // The window's content item is passed as parent in the initial properties so the button is
        // shown and can be found. The unique_ptr deletes the inline tree when the case returns.
        std::unique_ptr<QObject> holder(component.createWithInitialProperties(
            {{"parent", QVariant::fromValue(window()->contentItem())}}));
        QVERIFY2(holder, qPrintable(component.errorString()));
        auto* button = _kit.waitForName("Salvar alterações");
        QVERIFY(button);
        // MixedCase means the style does not turn the button text into capitals.
        QCOMPARE(button->property("font").value<QFont>().capitalization(), QFont::MixedCase);

        auto* dialog = holder->property("dialog").value<QObject*>();
        QVERIFY(QMetaObject::invokeMethod(dialog, "open"));
        QTRY_VERIFY(dialog->property("opened").toBool());
        // The standard Cancel button appears as "Cancelar", so Qt's own dialog texts are
        // translated.
        QVERIFY(_kit.waitForName("Cancelar"));
        QTest::keyClick(window(), Qt::Key_Escape);
        QVERIFY(_kit.waitForNoPopup());
    }

    void pickDate_data() {
        QTest::addColumn<QDate>("initial");
        QTest::addColumn<QDate>("first");
        QTest::addColumn<QDate>("last");
        QTest::addColumn<QStringList>("steps");
        QTest::addColumn<QDate>("expected"); // invalid: nothing comes back

        const QDate mar14(2025, 3, 14);
        const QDate from2020(2020, 1, 1);
        const QDate to2100(2100, 1, 1);
        QTest::newRow("initial day")
            << mar14 << from2020 << to2100 << QStringList{"click OK"} << mar14;
        QTest::newRow("clicked day")
            << mar14 << from2020 << to2100 << QStringList{"click 20 de março de 2025", "click OK"}
            << QDate(2025, 3, 20);
        QTest::newRow("next month")
            << mar14 << from2020 << to2100
            << QStringList{"click Próximo mês", "click 2 de abril de 2025", "key Return"}
            << QDate(2025, 4, 2);
        // Right moves one day and Down one week: 14 → 15 → 16 → 23 March.
        QTest::newRow("arrow keys")
            << mar14 << from2020 << to2100
            << QStringList{"key Right", "key Right", "key Down", "key Return"}
            << QDate(2025, 3, 23);
        QTest::newRow("other year") << mar14 << from2020 << to2100
                                    << QStringList{"click Escolher ano", "click 2031",
                                                   "click 5 de março de 2031", "click OK"}
                                    << QDate(2031, 3, 5);
        QTest::newRow("cancel button")
            << mar14 << from2020 << to2100
            << QStringList{"click 20 de março de 2025", "click Cancelar"} << QDate();
        QTest::newRow("escape") << mar14 << from2020 << to2100 << QStringList{"key Escape"}
                                << QDate();
        QTest::newRow("click outside")
            << mar14 << from2020 << to2100 << QStringList{"outside"} << QDate();

        const QDate mar10(2025, 3, 10);
        const QDate apr5(2025, 4, 5);
        // 9 March is before the first allowed day, 10 March, so the click selects nothing and OK
        // returns the initial 14 March.
        QTest::newRow("day before the range")
            << mar14 << mar10 << apr5 << QStringList{"click 9 de março de 2025", "click OK"}
            << mar14;
        // Five weeks down from 14 March would reach 18 April, past 5 April, so the selection stops
        // at the last allowed day.
        QTest::newRow("keys stop at the last day")
            << mar14 << mar10 << apr5
            << QStringList{"key Down", "key Down", "key Down", "key Down", "key Down", "key Return"}
            << apr5;
        // An initial day after the range is clamped to its last day.
        QTest::newRow("initial after the range")
            << QDate(2030, 1, 1) << mar10 << apr5 << QStringList{"click OK"} << apr5;
        // The bounds are swapped into 10 March to 5 April; the initial 1 March lies before that
        // range and is clamped to 10 March.
        QTest::newRow("bounds given reversed")
            << QDate(2025, 3, 1) << apr5 << mar10 << QStringList{"click OK"} << mar10;
    }

    void pickDate() {
        QFETCH(QDate, initial);
        QFETCH(QDate, first);
        QFETCH(QDate, last);
        QFETCH(QStringList, steps);
        QFETCH(QDate, expected);

        // The outer optional tells whether the coroutine has finished. The inner one is the
        // picker's answer and is empty when the pick is cancelled.
        std::optional<std::optional<QDate>> result;
        auto task = store(Pickers::pickDate(initial, first, last, "Selecionar prazo"), &result);
        QVERIFY(_kit.waitForOpenPopup("datePicker"));
        QVERIFY(_kit.waitForName("Selecionar prazo"));
        performAll(steps);
        QTRY_VERIFY(result.has_value());
        // value_or turns a cancelled pick into an invalid QDate, which matches the data's invalid
        // expected value.
        QCOMPARE(result->value_or(QDate()), expected);
        QVERIFY(_kit.waitForNoPopup());
    }

    void datePickerShowsTheRangeInPortuguese() {
        std::optional<std::optional<QDate>> result;
        auto task =
            store(Pickers::pickDate(QDate(2025, 3, 14), QDate(2025, 3, 10), QDate(2025, 4, 5), {}),
                  &result);
        QVERIFY(_kit.waitForOpenPopup("datePicker"));
        // An empty title falls back to "Selecionar data".
        QVERIFY(_kit.waitForName("Selecionar data"));
        QCOMPARE(QuickDriver::byObjectName(window(), "datePickerHeadline")->property("text"),
                 QVariant("sex., 14 de mar."));
        QCOMPARE(QuickDriver::byObjectName(window(), "datePickerMonthTitle")->property("text"),
                 QVariant("março de 2025"));

        // With the range 10 March to 5 April, days outside it are disabled, and so is any month
        // arrow that would leave the range.
        QVERIFY(!_kit.waitForName("9 de março de 2025")->isEnabled());
        QVERIFY(_kit.waitForName("10 de março de 2025")->isEnabled());
        QVERIFY(!_kit.waitForName("Mês anterior")->isEnabled());
        perform("click Próximo mês");
        QCOMPARE(QuickDriver::byObjectName(window(), "datePickerMonthTitle")->property("text"),
                 QVariant("abril de 2025"));
        QVERIFY(_kit.waitForName("5 de abril de 2025")->isEnabled());
        QVERIFY(!_kit.waitForName("6 de abril de 2025")->isEnabled());
        QVERIFY(!_kit.waitForName("Próximo mês")->isEnabled());

        perform("key Escape");
        QTRY_VERIFY(result.has_value());
        // Escape finishes the coroutine with an empty answer, not a date.
        QVERIFY(!result->has_value());
    }

    void pickTime_data() {
        QTest::addColumn<QTime>("initial");
        QTest::addColumn<QString>("cancelText");
        QTest::addColumn<QStringList>("steps");
        QTest::addColumn<QTime>("expected"); // invalid: nothing comes back

        QTest::newRow("initial time")
            << QTime(23, 59) << "Sem horário" << QStringList{"click OK"} << QTime(23, 59);
        QTest::newRow("hours wheel")
            << QTime(23, 59) << "Sem horário" << QStringList{"key Up", "key Up", "click OK"}
            << QTime(21, 59);
        QTest::newRow("minutes wheel wraps")
            << QTime(23, 59) << "Sem horário"
            << QStringList{"key Tab", "key Down", "key Down", "key Return"} << QTime(23, 1);
        QTest::newRow("custom cancel text")
            << QTime(23, 59) << "Sem horário" << QStringList{"click Sem horário"} << QTime();
        // An empty cancel text gives the default "Cancelar" button.
        QTest::newRow("default cancel text")
            << QTime(8, 30) << QString() << QStringList{"click Cancelar"} << QTime();
        QTest::newRow("escape") << QTime(8, 30) << "Sem horário" << QStringList{"key Escape"}
                                << QTime();
        QTest::newRow("invalid initial is midnight")
            << QTime() << "Sem horário" << QStringList{"click OK"} << QTime(0, 0);
    }

    void pickTime() {
        QFETCH(QTime, initial);
        QFETCH(QString, cancelText);
        QFETCH(QStringList, steps);
        QFETCH(QTime, expected);

        std::optional<std::optional<QTime>> result;
        auto task =
            store(Pickers::pickTime(initial, "Horário do prazo (opcional)", cancelText), &result);
        QVERIFY(_kit.waitForOpenPopup("timePicker"));
        QVERIFY(_kit.waitForName("Horário do prazo (opcional)"));
        performAll(steps);
        QTRY_VERIFY(result.has_value());
        QCOMPARE(result->value_or(QTime()), expected);
        QVERIFY(_kit.waitForNoPopup());
    }

    void pushForResult_data() {
        QTest::addColumn<QString>("step");
        QTest::addColumn<QVariant>("expected");

        QTest::newRow("page answers") << "click Responder" << QVariant("feito");
        QTest::newRow("back key") << "key Alt+Left" << QVariant();
    }

    void pushForResult() {
        QFETCH(QString, step);
        QFETCH(QVariant, expected);

        // Depths are compared relative to the current depth, so earlier pushes in the run do not
        // matter.
        const int depth = Navigator::instance()->depth();
        std::optional<QVariant> result;
        auto task = store(
            Navigator::instance()->pushForResult("kittest/KitTestPage.qml", {{"answer", "feito"}}),
            &result);
        QTRY_COMPARE(Navigator::instance()->depth(), depth + 1);
        QVERIFY(_kit.waitForStackIdle());
        perform(step);
        QTRY_VERIFY(result.has_value());
        QCOMPARE(*result, expected);
        // Either way the page is popped again, back to the depth before the push.
        QTRY_COMPARE(Navigator::instance()->depth(), depth);
        QVERIFY(_kit.waitForStackIdle());
    }

    void snackBarColours_data() {
        QTest::addColumn<bool>("isError");
        QTest::addColumn<QColor>("expected");

        // Data functions run after initTestCase, so these are the Light theme's colours.
        QTest::newRow("plain") << false << Theme::instance()->text();
        QTest::newRow("error") << true << Theme::instance()->error();
    }

    void snackBarColours() {
        QFETCH(bool, isError);
        QFETCH(QColor, expected);

        Messenger::instance()->show("Tarefa salva", Messenger::defaultDurationMs, isError);
        // The snack bar's accessible name is its message, which is how it is found here.
        QQuickItem* bar = _kit.waitForName("Tarefa salva");
        QVERIFY(bar);
        QCOMPARE(bar->objectName(), QString("snackBar"));
        QCOMPARE(bar->property("fillColor").value<QColor>(), expected);
        QCOMPARE(QuickDriver::byObjectName(window(), "snackBarText")->property("text"),
                 QVariant("Tarefa salva"));
    }

    void snackBarReplacesAndHides() {
        Messenger& messenger = *Messenger::instance();
        messenger.show("Primeira", 4000);
        QVERIFY(_kit.waitForName("Primeira"));
        // The frozen clock moves only by hand: this puts the first message 3000 ms into its 4000
        // ms.
        Clock::instance().advance(3000ms);
        messenger.show("Segunda", 4000);
        QVERIFY(_kit.waitForName("Segunda"));

        // The first message's time runs out; the second keeps its own.
        Clock::instance().advance(1500ms);
        // At 4500 ms the first message's time is over, but the second has run only 1500 of its
        // 4000 ms.
        QVERIFY(messenger.isShown());
        QCOMPARE(QuickDriver::byObjectName(window(), "snackBarText")->property("text"),
                 QVariant("Segunda"));

        // 1500 + 2600 = 4100 ms, past the second message's 4000 ms.
        Clock::instance().advance(2600ms);
        QVERIFY(!messenger.isShown());
        // The item's removal is polled rather than checked once.
        QTRY_VERIFY(!QuickDriver::byObjectName(window(), "snackBar"));

        // Clicking hides it early; an empty message shows nothing.
        messenger.show("Terceira", 4000);
        perform("click Terceira");
        QVERIFY(!messenger.isShown());
        messenger.show(QString());
        QVERIFY(!messenger.isShown());
    }

    void bottomSheet_data() {
        QTest::addColumn<QString>("closeStep");
        QTest::addColumn<bool>("closes");

        QTest::newRow("escape") << "key Escape" << true;
        QTest::newRow("click outside") << "outside" << true;
        // Both drags start on the sheet's handle. The longer pull closes the sheet; the short
        // nudge leaves it open.
        QTest::newRow("handle pulled down") << "drag 120 Fechar painel" << true;
        QTest::newRow("handle nudged") << "drag 20 Fechar painel" << false;
    }

    void bottomSheet() {
        QFETCH(QString, closeStep);
        QFETCH(bool, closes);

        perform("click Abrir painel");
        QObject* sheet = _kit.waitForOpenPopup("kitSheet");
        QVERIFY(sheet);
        QVERIFY(_kit.waitForName("Mover para categoria"));
        QVERIFY(_kit.waitForName("Trabalho"));

        perform(closeStep);
        if (closes) {
            QVERIFY(_kit.waitForNoPopup());
        } else {
            // Springs back into place.
            QTRY_COMPARE(sheet->property("dragOffset").toReal(), 0.0);
            QVERIFY(sheet->property("opened").toBool());
            perform("key Escape");
            QVERIFY(_kit.waitForNoPopup());
        }
    }
};

QTEST_MAIN(TestKit)
#include "tst_kit.moc"
