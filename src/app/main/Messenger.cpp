/*
 * Holds the single snack-bar message and hides it after its duration. The serial ties each timed
 * hide to the message that started it.
 */
#include "app/main/Messenger.h"

#include "platform/Clock.h"

#include <QPointer>
#include <QQmlEngine>

Messenger* Messenger::instance() {
    static Messenger* messenger = new Messenger();
    return messenger;
}

Messenger* Messenger::create(QQmlEngine*, QJSEngine*) {
    // C++ ownership stops the QML engine from deleting the shared instance.
    QQmlEngine::setObjectOwnership(instance(), QQmlEngine::CppOwnership);
    return instance();
}

void Messenger::show(const QString& text, int durationMs, bool isError) {
    if (text.isEmpty())
        return;
    _text = text;
    _error = isError;
    _shown = true;
    ++_serial;
    emit changed();
    // Not awaited; the wait runs on its own. If A (serial 1) is replaced by B (serial 2), A's wait
    // ends, sees 2 ≠ 1 and leaves B shown.
    hideAfter(_serial, durationMs > 0 ? durationMs : defaultDurationMs);
}

void Messenger::dismiss() {
    if (!_shown)
        return;
    _shown = false;
    emit changed();
}

QCoro::Task<> Messenger::hideAfter(int serial, int durationMs) {
    // Lets the resumed coroutine detect that the object was deleted during the wait.
    QPointer<Messenger> self(this);
    co_await Clock::instance().wait(std::chrono::milliseconds(durationMs));
    // A newer message has its own wait; this one only ends its own message.
    if (!self || self->_serial != serial)
        co_return;
    self->dismiss();
}
