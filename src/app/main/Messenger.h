#pragma once

#include <QCoroTask>
#include <QObject>
#include <QString>
#include <qqmlintegration.h>

class QJSEngine;
class QQmlEngine;

/// Short messages at the bottom of the window (the snack bar).
///
/// Anyone, C++ or QML, calls `show`; the one snack bar of the root window
/// displays what this object holds. A new message replaces the current one at
/// once, and each message hides itself after its own duration, measured on
/// the process clock so tests can move time forward.
class Messenger : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_SINGLETON

    Q_PROPERTY(QString text READ text NOTIFY changed)
    Q_PROPERTY(bool error READ isError NOTIFY changed)
    Q_PROPERTY(bool shown READ isShown NOTIFY changed)
    /// Grows with every message, so the bar can tell a replacement apart
    /// from the same message.
    Q_PROPERTY(int serial READ serial NOTIFY changed)

public:
    static constexpr int defaultDurationMs = 4000;

    static Messenger* instance();
    static Messenger* create(QQmlEngine*, QJSEngine*);

    /// Shows `text` for `durationMs` (the default when not positive), in the
    /// error colours when `isError`. An empty text shows nothing.
    Q_INVOKABLE void show(const QString& text, int durationMs = defaultDurationMs,
                          bool isError = false);
    /// Hides the current message before its time, e.g. when it is clicked.
    Q_INVOKABLE void dismiss();

    [[nodiscard]] QString text() const { return _text; }
    [[nodiscard]] bool isError() const { return _error; }
    [[nodiscard]] bool isShown() const { return _shown; }
    [[nodiscard]] int serial() const { return _serial; }

signals:
    void changed();

private:
    Messenger() = default;
    QCoro::Task<> hideAfter(int serial, int durationMs);

    QString _text;
    bool _error = false;
    bool _shown = false;
    int _serial = 0;
};
