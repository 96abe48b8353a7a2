/*
 * Tests Theme in two ways. Mode settings are parsed with trimming and without regard to case, and
 * anything unknown falls back to System. A mode change blends colours through in-between steps
 * before it reaches the new palette. This file runs under QTEST_MAIN, not the GUI-less main the
 * other tests use.
 */
#include "app/main/Theme.h"

#include <QGuiApplication>
#include <QSignalSpy>
#include <QTest>

class TestTheme : public QObject {
    Q_OBJECT

private slots:
    void modeFromSetting_data() {
        QTest::addColumn<QString>("setting");
        QTest::addColumn<int>("mode");
        // The padding and the capital letter check that the setting is trimmed and read without
        // regard to case.
        QTest::newRow("dark") << " Dark " << int(Theme::Mode::Dark);
        QTest::newRow("light") << "light" << int(Theme::Mode::Light);
        QTest::newRow("empty follows the system") << "" << int(Theme::Mode::System);
        QTest::newRow("unknown follows the system") << "purple" << int(Theme::Mode::System);
    }

    void modeFromSetting() {
        QFETCH(QString, setting);
        QFETCH(int, mode);
        QCOMPARE(int(Theme::modeFromSetting(setting)), mode);
    }

    void switchingBlendsColoursInsteadOfJumping() {
        Theme* theme = Theme::instance();
        theme->setMode(Theme::Mode::Light);
        // The theme may still be blending from an earlier mode, so the light primary is polled
        // for.
        QTRY_COMPARE(theme->primary(), QColor(0xFF0C5E33));
        QCOMPARE(theme->background(), QColor(0xFFF9F6EC));

        QSignalSpy colours(theme, &Theme::colorsChanged);
        theme->setMode(Theme::Mode::Dark);
        QVERIFY(theme->dark());
        // The switch starts from the light colours and moves through
        // in-between ones before arriving at the dark palette.
        QVERIFY(theme->primary() != QColor(0xFF6DBF92));
        QTRY_COMPARE(theme->primary(), QColor(0xFF6DBF92));
        // Two or more colorsChanged signals show the change went through in-between colours.
        QVERIFY(colours.count() >= 2);
        // Once primary has arrived, the other colours are checked directly at their dark values.
        QCOMPARE(theme->background(), QColor(0xFF081208));
        QCOMPARE(theme->topBar(), QColor(0xFF0C1F11));
        QCOMPARE(theme->error(), QColor(0xFFFF6B6B));
        QCOMPARE(theme->secondary(), QColor(0xFFB99954));
    }
};

QTEST_MAIN(TestTheme)
#include "tst_theme.moc"
