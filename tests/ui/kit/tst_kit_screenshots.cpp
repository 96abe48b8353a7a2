/*
 * Captures the date picker, its year list, the time picker, both kinds of snack bar and the bottom
 * sheet with Screenshots::save, once per theme. Each data row sets the theme, opens a fresh
 * KitWindow and closes it at the end, so the rows do not share a window. Each picker coroutine is
 * ended with Escape and awaited before the next control opens.
 */
#include "app/main/AppEntry.h"
#include "app/main/Messenger.h"
#include "app/main/Theme.h"
#include "app/widgets/Pickers.h"
#include "common/QuickDriver.h"
#include "common/Screenshots.h"
#include "platform/Clock.h"
#include "ui/kit/KitWindow.h"

#include <QDir>
#include <QTest>

#include <optional>

namespace {

template <typename T> QCoro::Task<> store(QCoro::Task<T> task, std::optional<T>* out) {
    *out = co_await std::move(task);
}

} // namespace

// Pictures of the shared controls in the real window, in both themes, saved
// into the build folder so they can be looked at.
class TestKitScreenshots : public QObject {
    Q_OBJECT

private:
    KitWindow _kit;

    // A failed save returns only from save, so the case still goes on to the next picture.
    void save(const QString& name) { QVERIFY(Screenshots::save(_kit.window(), name)); }

private slots:
    void initTestCase() {
        AppEntry::prepareProcess();
        // A fixed "now" keeps the pickers' today and the dates in the pictures the same on every
        // run.
        Clock::instance().freeze(QDateTime(QDate(2025, 3, 14), QTime(10, 0)));
    }

    void controls_data() {
        QTest::addColumn<bool>("dark");
        QTest::newRow("light") << false;
        QTest::newRow("dark") << true;
    }

    void controls() {
        QFETCH(bool, dark);
        const QString theme = dark ? "dark" : "light";
        Theme::instance()->setMode(dark ? Theme::Mode::Dark : Theme::Mode::Light);
        QVERIFY(_kit.open());
        // Past the 200 ms blend between the themes, with the pointer where it
        // highlights nothing.
        QTest::qWait(Theme::transitionMs + 100);
        // Moving the pointer to the corner keeps hover highlights out of the picture; this is
        // repeated after each click.
        QTest::mouseMove(_kit.window(), QPoint(2, 2));

        std::optional<std::optional<QDate>> date;
        auto dateTask = store(Pickers::pickDate(QDate(2025, 3, 20), QDate(2020, 1, 1),
                                                QDate(2100, 1, 1), "Selecionar prazo"),
                              &date);
        QVERIFY(_kit.waitForOpenPopup("datePicker"));
        save("datepicker-" + theme);
        QQuickItem* yearButton = _kit.waitForName("Escolher ano");
        QVERIFY(yearButton);
        QuickDriver::click(yearButton);
        QVERIFY(_kit.waitForName("2031"));
        QTest::mouseMove(_kit.window(), QPoint(2, 2));
        save("datepicker-years-" + theme);
        QTest::keyClick(_kit.window(), Qt::Key_Escape);
        QTRY_VERIFY(date.has_value());
        QVERIFY(_kit.waitForNoPopup());

        std::optional<std::optional<QTime>> time;
        auto timeTask = store(
            Pickers::pickTime(QTime(23, 59), "Horário do prazo (opcional)", "Sem horário"), &time);
        QVERIFY(_kit.waitForOpenPopup("timePicker"));
        save("timepicker-" + theme);
        QTest::keyClick(_kit.window(), Qt::Key_Escape);
        QTRY_VERIFY(time.has_value());
        QVERIFY(_kit.waitForNoPopup());

        Messenger::instance()->show("Tarefa salva");
        // The 300 ms wait gives the snack bar time to appear before the picture is taken.
        QTest::qWait(300);
        save("snackbar-" + theme);
        Messenger::instance()->show("Erro ao salvar tarefa: sem conexão com o servidor",
                                    Messenger::defaultDurationMs, true);
        QTest::qWait(300);
        save("snackbar-error-" + theme);
        // Dismissed so the snack bar does not show in the bottom sheet picture.
        Messenger::instance()->dismiss();

        QQuickItem* openButton = _kit.waitForName("Abrir painel");
        QVERIFY(openButton);
        QuickDriver::click(openButton);
        QTest::mouseMove(_kit.window(), QPoint(2, 2));
        QVERIFY(_kit.waitForOpenPopup("kitSheet"));
        save("bottomsheet-" + theme);
        QTest::keyClick(_kit.window(), Qt::Key_Escape);
        QVERIFY(_kit.waitForNoPopup());
        // Closing here lets the next row open a new window in the other theme.
        _kit.close();
    }
};

QTEST_MAIN(TestKitScreenshots)
#include "tst_kit_screenshots.moc"
