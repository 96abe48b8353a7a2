/*
 * Keeps the bookkeeping for the window's page stack and turns each navigation request into a
 * signal that the root window carries out. A request opened for a result takes a fresh id from
 * _nextRequestId. waitFor parks a PendingResult under that id in _pending, and complete later
 * takes it out and emits on it to resume the waiting coroutine. Pages record their id in
 * _pageRequests, one entry per stack level, so pagePopped can tell whose result a pop answers.
 * Dialogs carry their id as a property and report back through closeDialog. Id 0 means nobody
 * waits.
 */
#include "app/main/Navigator.h"

#include <QCoroSignal>
#include <QQmlEngine>

namespace {

// Resumes the coroutine that waits for one page's or dialog's result.
class PendingResult : public QObject {
    Q_OBJECT
signals:
    void completed(const QVariant& result);
};

// Property under which showDialog hands a dialog its request id, which the dialog passes back to
// closeDialog.
const QString requestIdProperty = QStringLiteral("navigatorRequestId");

} // namespace

Navigator* Navigator::instance() {
    // Created on first use and never deleted; create marks it C++-owned so the QML engine does not
    // take and destroy it.
    static Navigator* navigator = new Navigator();
    return navigator;
}

Navigator* Navigator::create(QQmlEngine*, QJSEngine*) {
    QQmlEngine::setObjectOwnership(instance(), QQmlEngine::CppOwnership);
    return instance();
}

QUrl Navigator::pageUrl(const QString& page) {
    return QUrl(QStringLiteral("qrc:/Velmar/") + page);
}

void Navigator::push(const QString& page, const QVariantMap& properties) {
    pushPage(page, properties, 0);
}

void Navigator::pushPage(const QString& page, const QVariantMap& properties, int requestId) {
    _currentPage = page;
    // One entry per pushed page, so the list grows and shrinks with the stack and its last entry
    // belongs to the top page.
    _pageRequests.append(requestId);
    emit pushRequested(pageUrl(page), properties);
    emit navigated(page);
}

void Navigator::replace(const QString& page, const QVariantMap& properties) {
    _currentPage = page;
    // A page replaced while someone waits for its result gives them nothing.
    const int replacedRequest = _pageRequests.isEmpty() ? 0 : _pageRequests.takeLast();
    _pageRequests.append(0);
    emit replaceRequested(pageUrl(page), properties);
    emit navigated(page);
    // The replaced page's waiter is completed only after the stack state and signals are updated,
    // and it always receives an empty value; with id 0 nothing happens.
    complete(replacedRequest, {});
}

// Only asks the root window to pop; the result reaches a waiter when the window calls pagePopped
// after removing the page.
void Navigator::pop(const QVariant& result) {
    emit popRequested(result);
}

QCoro::Task<QVariant> Navigator::pushForResult(QString page, QVariantMap properties) {
    const int id = _nextRequestId++;
    // QCoro tasks run eagerly up to their first suspension, so waitFor has registered the id in
    // _pending before pushPage can lead to a completion.
    auto result = waitFor(id);
    pushPage(page, properties, id);
    co_return co_await std::move(result);
}

QCoro::Task<QVariant> Navigator::showDialog(QString dialog, QVariantMap properties) {
    const int id = _nextRequestId++;
    properties.insert(requestIdProperty, id);
    auto result = waitFor(id);
    emit dialogRequested(pageUrl(dialog), properties);
    co_return co_await std::move(result);
}

QCoro::Task<QVariant> Navigator::waitFor(int requestId) {
    auto* pending = new PendingResult();
    _pending.insert(requestId, pending);
    const QVariant result = co_await qCoro(pending, &PendingResult::completed);
    pending->deleteLater();
    co_return result;
}

void Navigator::closeDialog(int requestId, const QVariant& result) {
    complete(requestId, result);
}

void Navigator::pagePopped(const QVariant& result) {
    // The first entry is the splash screen, which never hands back a result; with one entry or
    // none there is nothing to complete.
    if (_pageRequests.size() <= 1)
        return;
    complete(_pageRequests.takeLast(), result);
}

void Navigator::complete(int requestId, const QVariant& result) {
    // take removes the entry, so a second completion for the same id, or id 0, finds nothing and
    // does nothing.
    QObject* pending = _pending.take(requestId);
    if (!pending)
        return;
    // Values from QML arrive wrapped as QJSValue; hand C++ plain variants.
    QVariant plain = result;
    if (plain.userType() == qMetaTypeId<QJSValue>())
        plain = plain.value<QJSValue>().toVariant();
    // The emit resumes the coroutine in waitFor, which then schedules this object for deletion.
    emit static_cast<PendingResult*>(pending)->completed(plain);
}

void Navigator::setDepth(int depth) {
    // Only a real change notifies QML bindings.
    if (depth == _depth)
        return;
    _depth = depth;
    emit depthChanged();
}

#include "Navigator.moc"
